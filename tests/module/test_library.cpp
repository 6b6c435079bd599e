// The library object as the VM holds it: made by the descriptor's factory or pQueryProxy 60.
#include <gtest/gtest.h>

#include "foundation/xerror.h"
#include "module/composante.h"
#include "module/entry.h"
#include "module/library.h"
#include "module/load.h"
#include "platform/runtime/qxruntime.h"
#include "tests/module/vm_aide.h"

namespace {

// Each test gets its own library object from the descriptor's factory and its own call context.
// SetUp does not install the context, so a test that needs it calls pSetContexteAppel itself. The
// object is released with vLibere, not delete, and a result other than 0 fails the test.
class Librairie : public ::testing::Test {
protected:
    void SetUp() override {
        auto* pst = reinterpret_cast<const stDESCRIPTEURCOMPOSANTE*>(InfoComposante(33, 0));
        ASSERT_NE(pst, nullptr);
        m_p = pst->pfnCreeLibrairie();
        ASSERT_NE(m_p, nullptr);
        m_pstContexte = qxvm_NouveauContexte();
    }
    void TearDown() override {
        // TearDown runs even when an assertion in SetUp has failed, so m_p can still be null here.
        if (m_p != nullptr) {
            EXPECT_EQ(m_p->vLibere(), 0);
        }
        // The context goes after the library, which may hold its pointer until then.
        qxvm_LibereContexte(m_pstContexte);
        qxrt_Reinitialise();
    }
    // An unchecked downcast, valid only because the factory makes a CRTF; it reaches accessors the
    // tests need beyond the interface.
    CRTF* pRTF() { return static_cast<CRTF*>(m_p); }

    IQSLibrary* m_p = nullptr;
    stCONTEXTEAPPEL* m_pstContexte = nullptr;
};

TEST_F(Librairie, FreshObject) {
    EXPECT_EQ(m_p->nGetVersion(), 7);
    EXPECT_EQ(m_p->nGetSousVersion(), 2);
    EXPECT_EQ(m_p->nGetVersionStd(), 5);
    ASSERT_NE(m_p->pGetErreur(), nullptr);
    EXPECT_EQ(m_p->pGetErreur()->nGetEtat(), kEtatSansErreur);
    EXPECT_EQ(m_p->pGetErreur()->nGetCompteur(), 1);
    EXPECT_EQ(m_p->pGetErreur()->nGetModule(), kModuleRTF);
    EXPECT_EQ(m_p->nRequete(12), 0);
    EXPECT_TRUE(m_p->bInit());
    EXPECT_EQ(pRTF()->pGetContexteAppel(), nullptr);
    // The owner thread is set at creation, while the calling thread stays 0 until a context is
    // installed.
    EXPECT_EQ(pRTF()->dwGetThreadProprietaire(), dwThreadCourant());
    EXPECT_EQ(pRTF()->dwGetThreadAppel(), 0u);
    m_p->vTerm();
}

TEST_F(Librairie, OwnerThreadOnlyThroughKindOne) {
    EXPECT_FALSE(m_p->bSetParametre(2, 1234));
    EXPECT_EQ(pRTF()->dwGetThreadProprietaire(), dwThreadCourant());
    // The value is stored as given: 1234 replaces the real thread id.
    EXPECT_TRUE(m_p->bSetParametre(1, 1234));
    EXPECT_EQ(pRTF()->dwGetThreadProprietaire(), 1234u);
}

TEST_F(Librairie, CallContextAndHooks) {
    // Returns the context that was installed before, null the first time, and records the calling
    // thread.
    EXPECT_EQ(m_p->pSetContexteAppel(m_pstContexte), nullptr);
    EXPECT_EQ(pRTF()->dwGetThreadAppel(), dwThreadCourant());
    stCONTEXTEAPPEL* pstAutre = qxvm_NouveauContexte();
    EXPECT_EQ(m_p->nAppelleCrochet1(pstAutre), 0);
    EXPECT_EQ(pRTF()->pGetContexteAppel(), m_pstContexte); // the one before the call again
    EXPECT_TRUE(m_p->bAppelleCrochet2(pstAutre));
    EXPECT_EQ(pRTF()->pGetContexteAppel(), m_pstContexte);
    // The returned pointer confirms again that both hooks put the earlier context back.
    EXPECT_EQ(m_p->pSetContexteAppel(pstAutre), m_pstContexte);
    m_p->vAppelleCrochet3(5);
    qxvm_LibereContexte(pstAutre);
}

TEST_F(Librairie, SecondHookReportsTheErrorState) {
    EXPECT_TRUE(m_p->bAppelleCrochet2(m_pstContexte));
    vLeveErreurModule(m_p->pGetErreur(), &gstDescripteurModule, kErreurAnalyseHTML, 3, u"bad");
    EXPECT_EQ(m_p->pGetErreur()->nGetEtat(), kEtatErreur);
    EXPECT_FALSE(m_p->bAppelleCrochet2(m_pstContexte));
    // Asked twice because reporting the error must not clear it; only the reset of the state below
    // makes the hook succeed again.
    EXPECT_FALSE(m_p->bAppelleCrochet2(m_pstContexte));
    m_p->pGetErreur()->vSetEtat(kEtatSansErreur);
    EXPECT_TRUE(m_p->bAppelleCrochet2(m_pstContexte));
}

TEST_F(Librairie, CodePageOfATextArgument) {
    stVALEURVM stW{nullptr, kTypeVMChaineW};
    stVALEURVM stA{nullptr, kTypeVMChaineA};
    m_p->pSetContexteAppel(m_pstContexte);
    struct Cas {
        const stVALEURVM* pst;
        int nCharset;
        int nModeTexte;
        int nLangue;
        // Expected both as the return value and in the first output; the next field is the second
        // output, -1 in every row but the UTF-8 ones.
        int nCodePage;
        int nCodePage2;
    } const tab[] = {
        {&stW, -1, 0, 0, 65001, 65001}, // a wide string read as UTF-8
        {&stW, -1, 3, 0, 65001, 65001},
        {&stW, -1, 1, 0, 1252, -1},     // text modes 1 and 2: the runtime's character set
        {&stW, -1, 2, 204, 1251, -1},
        {&stW, 0, 0, 0, 1252, -1},
        {&stW, 204, 0, 0, 1251, -1},
        {&stA, -1, 0, 0, 1252, -1},
        {&stA, -1, 0, 127, 1252, -1},   // 127 reads as 0
        {&stA, -1, 0, 238, 1250, -1},
        {&stA, 77, 0, 0, 0, -1},        // a set outside the map
        {nullptr, -1, 0, 0, 1252, -1},
    };
    // Mode and language are set anew for each row, so none inherits from the one before. With
    // character set -1, mode 2 and language 204, a wide string gives 1251 and -1; an explicit 204
    // gives the same in mode 0, so it overrides UTF-8.
    for (const auto& c : tab) {
        qxvm_FixeModeTexte(m_pstContexte, c.nModeTexte);
        qxrt_FixeLangue(c.nLangue);
        int n1 = 0, n2 = 0;
        EXPECT_EQ(pRTF()->nGetCodePageTexte(c.pst, c.nCharset, &n1, &n2), c.nCodePage);
        EXPECT_EQ(n1, c.nCodePage) << c.nCharset << " mode " << c.nModeTexte;
        EXPECT_EQ(n2, c.nCodePage2) << c.nCharset << " mode " << c.nModeTexte;
    }
    // Both outputs are optional; the code page is still returned.
    EXPECT_EQ(pRTF()->nGetCodePageTexte(&stA, 0, nullptr, nullptr), 1252);
}

TEST_F(Librairie, ContextObjectAnswersThroughTheLibrary) {
    EXPECT_EQ(pRTF()->nGetFlagContexte(), 0); // no context yet
    qxvm_FixeFlagContexte(m_pstContexte, 9);
    qxvm_FixeModeTexte(m_pstContexte, 2);
    // Flag and mode were written before this call, and are read back through the library after it.
    m_p->pSetContexteAppel(m_pstContexte);
    EXPECT_EQ(pRTF()->nGetFlagContexte(), 9);
    EXPECT_EQ(pRTF()->nGetModeTexte(), 2);
}

TEST(LibrairieProxy, KindSixtyMakesANewLibraryObject) {
    auto* p1 = static_cast<IQSLibrary*>(pQueryProxy(60));
    auto* p2 = static_cast<IQSLibrary*>(pQueryProxy(60));
    ASSERT_NE(p1, nullptr);
    ASSERT_NE(p2, nullptr);
    EXPECT_NE(p1, p2);
    // Separate error objects keep an error raised in one library out of the other.
    EXPECT_NE(p1->pGetErreur(), p2->pGetErreur());
    EXPECT_EQ(p1->nGetVersion(), 7);
    EXPECT_EQ(p1->vLibere(), 0);
    EXPECT_EQ(p2->vLibere(), 0);
}

} // namespace
