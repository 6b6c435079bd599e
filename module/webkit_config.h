// Shared web-engine configuration handed out by request 42: makes the engine once, hands it
// the module's host services and keeps the host's notification object.
#pragma once
#include <mutex>

#include "foundation/refcount.h"
#include "html/webkit_vue.h"

class CWebKitConfiguration final : public IWebKitConfiguration, public CAddRefRelease, public IFournisseurNotification {
public:
    CWebKitConfiguration();
    ~CWebKitConfiguration() override;

    int nGetVersion() override { return 1; }
    int nGetSousVersion() override { return 1; }
    int nGetVersionStd() override { return 5; }
    void vReserve1() override {}
    void vReserve2() override {}
    void vReserve3() override {}
    void vRelease() override { CAddRefRelease::vRelease(); }
    void vSetNotification(INotificationWebKit* pNotification) override;
    TVRWebKit::ITVRMoteur* pGetMoteur(CXError* pclErreur) override;

    INotificationWebKit* pGetNotification() override;

    void vAjouteReference() { CAddRefRelease::vAddRef(); }
    int nCompteur() const { return CAddRefRelease::nGetCompteur(); }

private:
    std::recursive_mutex m_mutex;
    TVRWebKit::ITVRMoteur* m_pMoteur = nullptr;
    INotificationWebKit* m_pNotification = nullptr;
};
