// The module as the runtime loads it: a fresh copy of qx230rtf.so for every test.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "module/convertisseur.h"
#include "module/entry.h"
#include "module/parseurfactory.h"
#include "html/webkit_vue.h"
#include "page/pagertf.h"
#include "platform/runtime/qxruntime.h"

namespace {

class ModuleShared : public ::testing::Test {
protected:
    void SetUp() override {
        qxrt_Reinitialise();
        m_hModule = dlopen(QX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_hModule, nullptr) << dlerror();
        Dl_info info{};
        // The path of the runtime is found from the address of one of its functions, so the handle
        // below names the very copy this test is linked with.
        ASSERT_NE(dladdr(reinterpret_cast<void*>(&qxrt_BlocsVivants), &info), 0);
        // RTLD_NOLOAD gives a handle only if the library is already loaded, and never maps a
        // second copy with its own counters. The handle still counts as a reference, which
        // TearDown gives back.
        m_hRuntime = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(m_hRuntime, nullptr);
        pfnCheckVersion = sym<int (*)()>("CheckVersion");
        pfnInit = sym<BOOL (*)()>("bExternalInitLibrary");
        pfnTerm = sym<void (*)()>("ExternalTermLibrary");
        pfnExecution = sym<intptr_t (*)(intptr_t, intptr_t)>("Execution");
        pfnQueryProxy = sym<void* (*)(int)>("pQueryProxy");
    }
    // The module goes first because its exit work may still call the runtime. Only then must the
    // count of live blocks be zero, so a block the module leaves behind fails the test that caused
    // it.
    void TearDown() override {
        if (m_hModule != nullptr) dlclose(m_hModule);
        if (m_hRuntime != nullptr) dlclose(m_hRuntime);
        EXPECT_EQ(qxrt_BlocsVivants(), 0);
        qxrt_Reinitialise();
    }
    template <typename T> T sym(const char* psz) {
        auto p = reinterpret_cast<T>(dlsym(m_hModule, psz));
        // A fatal assertion needs a function returning void, so a missing export is only recorded
        // here and the null pointer is returned.
        EXPECT_NE(p, nullptr) << psz;
        return p;
    }
    // The size goes into the record as its first field. A test can announce a shorter record than
    // it passes and see how the module reacts.
    stLIENEXECUTION stLien(intptr_t nTaille = sizeof(stLIENEXECUTION)) {
        return {nTaille, m_hRuntime, 0, 0, static_cast<IServiceComposantes*>(qxrt_ServiceComposantes())};
    }
    // The record is a by-value parameter, so the address handed to the module is good only until
    // this call returns.
    intptr_t nLie(stLIENEXECUTION st) { return pfnExecution(EXEC_LIEN, reinterpret_cast<intptr_t>(&st)); }
    std::vector<int> tabSousCodes() {
        std::vector<int> tab(64);
        // The table is cut to the number of sub-codes the runtime reports, so comparing it checks
        // both their order and their count.
        tab.resize(size_t(qxrt_SousCodes(tab.data(), 64)));
        return tab;
    }
    // Unloads the module now, running its exit work.
    void vDecharge() {
        dlclose(m_hModule);
        // A null handle keeps TearDown from closing the module a second time.
        m_hModule = nullptr;
    }

    void* m_hModule = nullptr;
    void* m_hRuntime = nullptr;
    int (*pfnCheckVersion)() = nullptr;
    BOOL (*pfnInit)() = nullptr;
    void (*pfnTerm)() = nullptr;
    intptr_t (*pfnExecution)(intptr_t, intptr_t) = nullptr;
    void* (*pfnQueryProxy)(int) = nullptr;
};

TEST_F(ModuleShared, VersionBeforeAnyOtherCall) { EXPECT_EQ(pfnCheckVersion(), 23); }

TEST_F(ModuleShared, FullStartAndEnd) {
    EXPECT_EQ(pfnInit(), 1);
    EXPECT_EQ(nLie(stLien()), 1);
    // The order is part of the check: the thirteen sub-codes must be asked for in exactly this
    // sequence during the link.
    EXPECT_EQ(tabSousCodes(), (std::vector<int>{9, 10, 12, 13, 15, 14, 17, 1, 5, 2, 3, 4, 8}));
    EXPECT_EQ(pfnExecution(EXEC_FIN_LIEN, 0), 1);
    pfnTerm();
    vDecharge();
    EXPECT_EQ(qxrt_NbAvis3052(), 0); // 4875 ended the link first
}

TEST_F(ModuleShared, ShortRecordAsksForTheServiceObject) {
    pfnInit();
    // One byte less than the full size is enough to leave the end of the record uncovered. The
    // module then asks for sub-code 7 as well, between 17 and 1, although the pointer is filled
    // in.
    EXPECT_EQ(nLie(stLien(sizeof(stLIENEXECUTION) - 1)), 1);
    EXPECT_EQ(tabSousCodes(), (std::vector<int>{9, 10, 12, 13, 15, 14, 17, 7, 1, 5, 2, 3, 4, 8}));
    pfnExecution(EXEC_FIN_LIEN, 0);
    pfnTerm();
}

TEST_F(ModuleShared, TerminationWithoutUnlinkNotifiesOnce) {
    pfnInit();
    nLie(stLien());
    pfnTerm();
    EXPECT_EQ(qxrt_NbAvis3052(), 1);
    EXPECT_EQ(qxrt_DernierAvis3052(), 0);
    vDecharge(); // the detach notice finds no link any more
    EXPECT_EQ(qxrt_NbAvis3052(), 1);
}

// Neither the unlink nor the termination is called here, so the one notice must come from the
// unloading itself.
TEST_F(ModuleShared, DetachNotifiesWhileLinked) {
    pfnInit();
    nLie(stLien());
    vDecharge();
    EXPECT_EQ(qxrt_NbAvis3052(), 1);
}

TEST_F(ModuleShared, InitialisationsNest) {
    pfnInit();
    pfnInit();
    nLie(stLien());
    // Two initialisations need two terminations: this first one must leave both the configuration
    // and the link in place, hence still no notice further down.
    pfnTerm();
    auto* pConfig = static_cast<IWebKitConfiguration*>(pfnQueryProxy(42));
    ASSERT_NE(pConfig, nullptr); // still there after the first of two terminations
    EXPECT_EQ(pConfig->nGetVersionStd(), 5);
    // The reference obtained from the query is given back before the last termination, so TearDown
    // finds no live block.
    pConfig->vRelease();
    EXPECT_EQ(qxrt_NbAvis3052(), 0);
    pfnTerm();
    EXPECT_EQ(pfnQueryProxy(42), nullptr);
    EXPECT_EQ(qxrt_NbAvis3052(), 1);
}

// Links are counted: after two of them the first unlink leaves the version answer at 1, and only
// the second changes it to 2.
TEST_F(ModuleShared, LinksNest) {
    pfnInit();
    nLie(stLien());
    nLie(stLien());
    EXPECT_EQ(pfnExecution(EXEC_FIN_LIEN, 0), 1);
    EXPECT_EQ(pfnExecution(EXEC_VERSION, 0), 1); // link still there
    EXPECT_EQ(pfnExecution(EXEC_FIN_LIEN, 0), 1);
    EXPECT_EQ(pfnExecution(EXEC_VERSION, 0), 2); // version 2 without a link
    pfnTerm();
    EXPECT_EQ(qxrt_NbAvis3052(), 0);
}

TEST_F(ModuleShared, VersionQuery) {
    struct Cas {
        int nVersionHote;
        bool bLie;
        intptr_t nAttendu;
    } const tab[] = {{1, true, 1}, {0, true, 1}, {2, true, 1}, {2, false, 2}, {3, false, 2}, {1, false, 1}};
    // With a link the answer is 1 whatever the host version. Without one it follows the host
    // version up to 2, so 3 gives 2 and 1 gives 1.
    for (const auto& c : tab) {
        qxrt_FixeVersionHote(c.nVersionHote);
        ASSERT_EQ(nLie(stLien()), 1);
        // The unlinked cases drop the link before the query and the linked ones after it, so each
        // round ends with no link and the next starts level.
        if (!c.bLie) pfnExecution(EXEC_FIN_LIEN, 0);
        EXPECT_EQ(pfnExecution(EXEC_VERSION, 0), c.nAttendu) << c.nVersionHote << " " << c.bLie;
        if (c.bLie) pfnExecution(EXEC_FIN_LIEN, 0);
    }
}

TEST_F(ModuleShared, OtherCodes) {
    EXPECT_EQ(pfnExecution(0, 0), 0);
    EXPECT_EQ(pfnExecution(5000, 0), 0);
    EXPECT_EQ(pfnExecution(EXEC_5238, 0), 0);
    EXPECT_EQ(pfnExecution(EXEC_4879, 0), 1);
    EXPECT_EQ(pfnExecution(EXEC_5684, 0), 1);
    EXPECT_EQ(pfnExecution(EXEC_5864, 0), 1);
    // Request 42 is among the null answers because this test never calls pfnInit; the
    // configuration exists only between initialisation and the last termination.
    for (int n : {3, 42, 61, -1}) EXPECT_EQ(pfnQueryProxy(n), nullptr) << n;
    // Request 1: a conversion service, deleted through its interface; 2: a display-parser
    // factory of version 4, deleted by its first release.
    auto* pConvertisseur = static_cast<IConvertisseurHtmlRtf*>(pfnQueryProxy(1));
    ASSERT_NE(pConvertisseur, nullptr);
    delete pConvertisseur;
    auto* pFabrique = static_cast<IParseurFactory*>(pfnQueryProxy(2));
    ASSERT_NE(pFabrique, nullptr);
    EXPECT_EQ(pFabrique->nGetVersion(), 4);
    EXPECT_EQ(pFabrique->vRelease(), 0);
    // Request 0: a page generator, destroyed through its own operation.
    auto* pPage = static_cast<IPageHTML*>(pfnQueryProxy(0));
    ASSERT_NE(pPage, nullptr);
    EXPECT_EQ(pPage->nGetVersion(), 9);
    EXPECT_EQ(pPage->nDetruit(), 0);
}

TEST_F(ModuleShared, FailedLinksReportFailureAndRetry) {
    // No runtime handle.
    stLIENEXECUTION st = stLien();
    st.hModule = nullptr;
    EXPECT_EQ(nLie(st), 0);
    // A module without the protocol entry.
    void* hSansExecution = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(hSansExecution, nullptr);
    st.hModule = hSansExecution;
    EXPECT_EQ(nLie(st), 0);
    dlclose(hSansExecution);
    // Services missing.
    for (int nSousCode : {12, 13}) {
        // Sub-codes 12 and 13 come third and fourth in the sequence, so these links fail after
        // some services have already been obtained. The service is put back before the next round.
        qxrt_RetireService(nSousCode, 1);
        EXPECT_EQ(nLie(stLien()), 0) << nSousCode;
        qxrt_RetireService(nSousCode, 0);
    }
    // Nothing was kept: a later link is made afresh and a single 4875 ends it.
    qxrt_RazJournal();
    EXPECT_EQ(nLie(stLien()), 1);
    // The journal was emptied just before this link, so 13 counts its requests alone and not those
    // of the four failed attempts.
    EXPECT_EQ(tabSousCodes().size(), 13u);
    EXPECT_EQ(pfnExecution(EXEC_FIN_LIEN, 0), 1);
    EXPECT_EQ(pfnExecution(EXEC_VERSION, 0), 2);
}

TEST_F(ModuleShared, ExtraTerminationsNeverDoubleTheConfiguration) {
    pfnInit();
    pfnTerm();
    pfnTerm(); // counter -1
    pfnInit(); // counter 0: a configuration again
    auto* p1 = static_cast<IWebKitConfiguration*>(pfnQueryProxy(42));
    pfnInit(); // counter 1: the one that exists is kept
    auto* p2 = static_cast<IWebKitConfiguration*>(pfnQueryProxy(42));
    ASSERT_NE(p1, nullptr);
    // Both queries must give the same object, yet each is released separately. The two
    // terminations then take the counter from 1 to 0 and to -1, and the configuration is gone.
    EXPECT_EQ(p1, p2);
    p1->vRelease();
    p2->vRelease();
    pfnTerm();
    pfnTerm();
    EXPECT_EQ(pfnQueryProxy(42), nullptr);
}

} // namespace
