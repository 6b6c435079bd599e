// Shared web-engine configuration handed out by request 42.
#pragma once
#include <atomic>

#include "foundation/types.h"
#include "module/stdversion.h"

struct IWebKitConfiguration : IStdVersion {
    virtual void vRelease() = 0;
    virtual void vSetNotification(void* pNotification) = 0;
    virtual void* pGetMoteur(class CXError* pclErreur) = 0;
};

// Placeholder until the web engine exists: answers the versions, keeps the count, has no engine.
class CWebKitConfigurationPlaceholder final : public IWebKitConfiguration {
public:
    int nGetVersion() override { return 1; }
    int nGetSousVersion() override { return 1; }
    int nGetVersionStd() override { return 5; }
    void vReserve1() override {}
    void vReserve2() override {}
    void vReserve3() override {}
    void vRelease() override {
        if (--m_nCompteur == 0) delete this;
    }
    void vSetNotification(void*) override {}
    void* pGetMoteur(class CXError*) override { return nullptr; }

    void vAjouteReference() { ++m_nCompteur; }
    int nCompteur() const { return m_nCompteur.load(); }

private:
    std::atomic<int> m_nCompteur{1};
};
