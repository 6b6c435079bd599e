// Helpers of the HTML display parser tests: a destination of a given resolution, and the
// process-wide cache and a shared engine configuration for one test.
#pragma once
#include <mutex>

#include "html/cache_elements.h"
#include "module/entry.h"
#include "module/load.h"
#include "module/webkit_config.h"
#include "platform/runtime/qxruntime.h"
#include "platform/web/qxweb.h"
#include "rtf/destinationrtf.h"

namespace qxtest {

// A destination of a given resolution without a device-context side.
class CDestTest final : public CDestinationParseurBase {
public:
    explicit CDestTest(int n = 96) : m_n(n) {}
    int nTwipsVersUnites(int t, int) override { return (m_n * t + 720) / 1440; }
    int nUnitesVersTwips(int u, int) override { return (u * 1440 + m_n / 2) / m_n; }
    int nGetResolution() override { return m_n; }
    IPeintre* pGetPeintre() override { return nullptr; }
    IAdaptateurPolice* pGetAdaptateurPolice() override { return nullptr; }

private:
    int m_n;
};

inline CWebKitConfiguration* gpConfigurationTest = nullptr;
// Object 42 is the test's own configuration; every other object the module's.
inline void* pFournisseurTest(int nType) {
    if (nType == 42 && gpConfigurationTest) {
        gpConfigurationTest->vAjouteReference();
        return static_cast<IWebKitConfiguration*>(gpConfigurationTest);
    }
    return pQueryProxy(nType);
}

// The process-wide cache for one test, and a shared configuration whose engine is the one
// registered now.
class CEnvironnement {
public:
    explicit CEnvironnement(TVRWebKit::ITVRMoteur* pMoteur, bool bCache = true) {
        qxrt_EnregistreComposanteComptee(TVRWebKit::kNumeroMoteur, TVRWebKit::kVersionMoteur, TVRWebKit::kNomMoteur,
                                         pMoteur);
        gpConfigurationTest = new CWebKitConfiguration;
        qxrt_EnregistreFournisseurObjets(&pFournisseurTest);
        if (bCache) gpCacheElements = new CElementParseurCache;
    }
    ~CEnvironnement() {
        CRTF_Term();
        qxrt_EnregistreFournisseurObjets(&pQueryProxy);
        gpConfigurationTest->vRelease();
        gpConfigurationTest = nullptr;
        qxrt_EnregistreComposanteComptee(TVRWebKit::kNumeroMoteur, TVRWebKit::kVersionMoteur, TVRWebKit::kNomMoteur,
                                         qxweb::pMoteurScript());
    }
    static void CRTF_Term() {
        std::lock_guard<std::recursive_mutex> v(*gpVerrouCacheElements);
        delete gpCacheElements;
        gpCacheElements = nullptr;
    }
};

} // namespace qxtest
