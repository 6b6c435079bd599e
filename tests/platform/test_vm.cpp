// The VM stand-in as the module meets it: call contexts, value records, its conversion entry.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "foundation/xystring.h"
#include "module/any.h"
#include "platform/vm/qxvm.h"

namespace {

TEST(VM, ContextsKeepACopyOfTheLastResult) {
    stCONTEXTEAPPEL* pst1 = qxvm_NouveauContexte();
    stCONTEXTEAPPEL* pst2 = qxvm_NouveauContexte();
    ASSERT_NE(pst1, nullptr);
    EXPECT_NE(pst1->hResultat, pst2->hResultat);
    // -1 as the type means that no result has been set.
    EXPECT_EQ(qxvm_TypeResultat(pst1), -1);
    EXPECT_EQ(pst1->pContexte->nGetModeTexte(), 0);
    qxvm_FixeModeTexte(pst1, 2);
    qxvm_FixeFlagContexte(pst1, 5);
    EXPECT_EQ(pst1->pContexte->nGetModeTexte(), 2);
    EXPECT_EQ(pst1->pContexte->nGetFlagContexte(), 5);
    {
        // The strings are destroyed at the end of this block, before the results are read, so a
        // context that kept only their address would fail.
        CXYStringW s(u"r\u00e9sultat");
        pst1->pContexte->vSetResultat(pst1->hResultat, &s, 130);
        CXYStringA a("rtf");
        // The handle is stored as given, even though 77 is not the one of this context.
        pst2->pContexte->vSetResultat(77, &a, 19);
    }
    int n = 0;
    EXPECT_EQ(std::u16string(qxvm_ResultatW(pst1, &n)), u"r\u00e9sultat");
    // The length is in characters, not bytes: 8 for a text of 16 bytes.
    EXPECT_EQ(n, 8);
    EXPECT_EQ(qxvm_TypeResultat(pst1), 130);
    EXPECT_EQ(qxvm_HandleResultat(pst1), pst1->hResultat);
    EXPECT_EQ(std::string(qxvm_ResultatA(pst2, &n)), "rtf");
    EXPECT_EQ(qxvm_HandleResultat(pst2), 77);
    {
        CAny cl;
        cl.vSetType(16);
        cl.pIntern()->nSetDepuisChaineW(u"any");
        pst2->pContexte->vSetResultat(pst2->hResultat, &cl, 31);
    }
    EXPECT_EQ(std::u16string(qxvm_ResultatW(pst2, &n)), u"any");
    EXPECT_EQ(qxvm_TypeMotResultat(pst2), 16);
    // Counts the results set since the last clearing, although only the latest can be read.
    EXPECT_EQ(qxvm_NbResultats(pst2), 2);
    qxvm_EffaceResultat(pst2);
    EXPECT_EQ(qxvm_NbResultats(pst2), 0);
    EXPECT_EQ(qxvm_TypeResultat(pst2), -1);
    qxvm_LibereContexte(pst1);
    qxvm_LibereContexte(pst2);
}

TEST(VM, ValueRecordsHoldStringBlocks) {
    stVALEURVM* pst = qxvm_NouvelleValeur(16, u"ab", 4);
    ASSERT_NE(pst, nullptr);
    EXPECT_EQ(pst->wType, 16);
    // A block's length is in bytes without the terminator: two units give 4. The text can still be
    // read as a terminated string.
    EXPECT_EQ(nLongueurBlocVM(pst->pValeur), 4);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(pst->pValeur)), u"ab");
    qxvm_LibereValeur(pst);
    pst = qxvm_NouvelleValeur(28, "", 0); // a block of 0 bytes
    // An empty block and no block are different values: a source of length 0 still gives an
    // address, while a null source gives none.
    ASSERT_NE(pst->pValeur, nullptr);
    EXPECT_EQ(nLongueurBlocVM(pst->pValeur), 0);
    qxvm_LibereValeur(pst);
    pst = qxvm_NouvelleValeur(28, nullptr, 0); // no block
    EXPECT_EQ(pst->pValeur, nullptr);
    qxvm_LibereValeur(pst);
}

TEST(VM, ConversionEntry) {
    // A null name opens the program itself, so the function is looked up by its exported name and
    // must be visible to the dynamic linker.
    void* h = dlopen(nullptr, RTLD_NOW);
    auto pfn = reinterpret_cast<PFNCONVERSIONDEPASSEMENTEXT>(dlsym(h, "nConversionDepassementExt"));
    ASSERT_NE(pfn, nullptr);
    qxvm_Reinitialise();
    // Below the 32-bit range, so a conversion that cut the value to 32 bits would show.
    int64_t n = -9000000000;
    CXYStringA s("old");
    EXPECT_EQ(pfn(&n, 9, &s, 19, 0, 3), 0);
    EXPECT_EQ(s, "-9000000000");
    EXPECT_EQ(pfn(&n, 30, &s, 19, 0, 0), 101); // no conversion for that type
    EXPECT_EQ(pfn(&n, 9, &s, 16, 0, 0), 101);  // only into 8-bit strings
    // A refused conversion leaves the target as it was.
    EXPECT_EQ(s, "-9000000000");
    // Refused conversions are counted too: one success and two refusals since the reset.
    EXPECT_EQ(qxvm_NbConversions(), 3);
    dlclose(h);
}

} // namespace
