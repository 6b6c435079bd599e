// Test entry: links the module (static library) to the runtime stand-in for the whole run,
// and fails the run when a test leaves string blocks live.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>

#include "foundation/heap.h"
#include "module/entry.h"
#include "platform/pagehtml/qxpagehtml.h"
#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "platform/vm/qxvm.h"
#include "platform/web/qxweb.h"

namespace {

void* hRuntime() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&qxrt_BlocsVivants), &info) == 0 || info.dli_fname == nullptr)
        return nullptr;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

class CEnvironnementModule : public ::testing::Environment {
public:
    void SetUp() override {
        m_hRuntime = hRuntime();
        ASSERT_NE(m_hRuntime, nullptr);
        // The deterministic painting stand-in answers for "MainPnt" unless a test says otherwise.
        qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture,
                                  qxpnt_ComposanteDeterministe());
        // The scripted engine answers for "TVRWebKit" unless a test says otherwise; the module's
        // own objects (the engine configuration) come back through its pQueryProxy.
        qxrt_EnregistreComposanteComptee(TVRWebKit::kNumeroMoteur, TVRWebKit::kVersionMoteur, TVRWebKit::kNomMoteur,
                                         qxweb::pMoteurScript());
        qxrt_EnregistreComposanteComptee(kNumeroComposanteVM, kVersionComposanteVM, kNomComposanteVM,
                                         qxvm_ComposanteVM());
        qxrt_EnregistreFournisseurObjets(&pQueryProxy);
        qxrt_EnregistreComposante(kNumeroComposantePageHTML, kVersionComposantePageHTML, kNomComposantePageHTML,
                                  qxphtml_Composante());
        bExternalInitLibrary();
        stLIENEXECUTION stLien{sizeof(stLIENEXECUTION), m_hRuntime, 0, 0,
                               static_cast<IServiceComposantes*>(qxrt_ServiceComposantes())};
        ASSERT_EQ(Execution(EXEC_LIEN, reinterpret_cast<intptr_t>(&stLien)), 1);
    }
    void TearDown() override {
        Execution(EXEC_FIN_LIEN, 0);
        ExternalTermLibrary();
        if (m_hRuntime != nullptr) dlclose(m_hRuntime);
    }

private:
    void* m_hRuntime = nullptr;
};

class CControleBlocs : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_nAvant = qxrt_BlocsVivants(); }
    void OnTestEnd(const ::testing::TestInfo& info) override {
        int64_t n = qxrt_BlocsVivants() - m_nAvant;
        qxrt_EchecAllocationApres(-1);
        vEchecTasApres(-1);
        if (n != 0) {
            std::printf("[  LEAK    ] %s.%s left %lld string blocks live\n", info.test_suite_name(), info.name(),
                        static_cast<long long>(n));
            m_bFuite = true;
        }
    }
    bool bFuite() const { return m_bFuite; }

private:
    int64_t m_nAvant = 0;
    bool m_bFuite = false;
};

} // namespace

// gumbo 0.10, under the web-engine stand-in, loses a few bytes on some malformed inputs; that
// is the library's, not ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libgumbo.so\n";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new CEnvironnementModule);
    auto* pControle = new CControleBlocs;
    ::testing::UnitTest::GetInstance()->listeners().Append(pControle);
    int n = RUN_ALL_TESTS();
    if (n == 0 && pControle->bFuite()) n = 1;
    return n;
}
