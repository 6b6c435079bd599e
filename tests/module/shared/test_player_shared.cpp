// The VM player over the shared module, as the host plays it: nothing of the module is linked.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "host/vm_player.h"
#include "module/entry.h"
#include "platform/runtime/qxruntime.h"
#include "platform/vm/qxvm.h"

namespace {

// Gives a handle on the library that contains the symbol, provided it is already loaded, and null
// otherwise. Each handle is a reference the caller must close.
void* hDe(void* pSymbole) {
    Dl_info info{};
    if (dladdr(pSymbole, &info) == 0 || info.dli_fname == nullptr) return nullptr;
    return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
}

class PlayerShared : public ::testing::Test {
protected:
    void SetUp() override {
        qxrt_Reinitialise();
        m_hModule = dlopen(QX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_hModule, nullptr) << dlerror();
        m_hRuntime = hDe(reinterpret_cast<void*>(&qxrt_BlocsVivants));
        m_hVM = hDe(reinterpret_cast<void*>(&qxvm_NouveauContexte));
        ASSERT_NE(m_hRuntime, nullptr);
        ASSERT_NE(m_hVM, nullptr);
        auto pfnInit = reinterpret_cast<BOOL (*)()>(dlsym(m_hModule, "bExternalInitLibrary"));
        auto pfnExecution = reinterpret_cast<intptr_t (*)(intptr_t, intptr_t)>(dlsym(m_hModule, "Execution"));
        // Initialisation comes before the link, and TearDown undoes them in the opposite order:
        // unlink, terminate, unload.
        pfnInit();
        stLIENEXECUTION st{sizeof(stLIENEXECUTION), m_hRuntime, 0, 0,
                           static_cast<IServiceComposantes*>(qxrt_ServiceComposantes())};
        ASSERT_EQ(pfnExecution(EXEC_LIEN, reinterpret_cast<intptr_t>(&st)), 1);
    }
    // The module is closed before the VM and the runtime, and live blocks are counted last, when
    // nothing of the module can still hold one. The entries are looked up again because SetUp kept
    // them only in local variables.
    void TearDown() override {
        if (m_hModule != nullptr) {
            reinterpret_cast<intptr_t (*)(intptr_t, intptr_t)>(dlsym(m_hModule, "Execution"))(EXEC_FIN_LIEN, 0);
            reinterpret_cast<void (*)()>(dlsym(m_hModule, "ExternalTermLibrary"))();
            dlclose(m_hModule);
        }
        if (m_hVM != nullptr) dlclose(m_hVM);
        if (m_hRuntime != nullptr) dlclose(m_hRuntime);
        EXPECT_EQ(qxrt_BlocsVivants(), 0);
    }

    void* m_hModule = nullptr;
    void* m_hRuntime = nullptr;
    void* m_hVM = nullptr;
};

TEST_F(PlayerShared, PlaysTheFunctionTable) {
    qxvm::CJoueurVM clJoueur(qxvm::stENTREESMODULE::depuis(m_hModule), m_hVM);
    std::string sErreur;
    ASSERT_TRUE(clJoueur.bDemarre(&sErreur)) << sErreur;
    EXPECT_TRUE(clJoueur.bConversionsPrises());
    EXPECT_EQ(clJoueur.nFonctions(), 6);
    // Functions are called by number, not by position: the table has 6 entries, yet 5 and 14 are
    // both valid numbers.
    qxvm::stRESULTAT st = clJoueur.appelle(5, {qxvm::stARGUMENT::valeurW(u"<p>x</p>")});
    ASSERT_TRUE(st.bAppele) << st.sEchec;
    EXPECT_EQ(st.nType, 19);
    EXPECT_TRUE(st.bSucces());
    st = clJoueur.appelle(14, {qxvm::stARGUMENT::texteW(u"{\\rtf1 x}")});
    EXPECT_EQ(st.nType, 31);
    // The two type fields need not agree: this call gives 31 in nType and 16 in nTypeMot.
    EXPECT_EQ(st.nTypeMot, 16);
}

TEST_F(PlayerShared, ProxySixtyGivesALibraryObject) {
    auto pfnQueryProxy = reinterpret_cast<void* (*)(int)>(dlsym(m_hModule, "pQueryProxy"));
    auto* p = static_cast<IQSLibrary*>(pfnQueryProxy(60));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nGetVersion(), 7);
    ASSERT_NE(p->pGetErreur(), nullptr);
    // The error object is reached through the library object, so its state is read before vLibere
    // is called.
    EXPECT_EQ(p->pGetErreur()->nGetEtat(), kEtatSansErreur);
    EXPECT_EQ(p->vLibere(), 0);
}

TEST_F(PlayerShared, ModuleWithoutTheExportsIsRefused) {
    // The runtime is a valid loaded library but lacks the module's entries, so bDemarre must
    // return false and fill in the error text instead of calling a null pointer.
    qxvm::CJoueurVM clJoueur(qxvm::stENTREESMODULE::depuis(m_hRuntime), m_hVM);
    std::string sErreur;
    EXPECT_FALSE(clJoueur.bDemarre(&sErreur));
    EXPECT_FALSE(sErreur.empty());
}

} // namespace
