/*
 * Checks three services of the runtime: the string allocator with its block count and forced
 * failures, the character conversion and comparison, and the component registry. These services
 * keep their state for the whole process, so each test compares with a starting count or puts
 * things back: the allocator's failures are switched off again, and components are withdrawn by
 * registering null. The registry tests use numbers of their own so that they don't meet.
 */
#include <gtest/gtest.h>

#include "foundation/services.h"
#include "platform/runtime/qxruntime.h"

TEST(RuntimeAllocator, CountsAndFails) {
    void* p = nullptr;
    int64_t nAvant = qxrt_BlocsVivants();
    ASSERT_EQ(gpAllocateurChaine->nAlloue(&p, 10, 0), 0);
    EXPECT_EQ(qxrt_BlocsVivants(), nAvant + 1);
    // Four 32-bit words stand just before the address handed out, so the header is reached by
    // stepping back from it.
    auto* pEntete = static_cast<uint32_t*>(p) - 4;
    EXPECT_EQ(pEntete[1], 1u);  // count
    EXPECT_GE(pEntete[2], 10u); // capacity
    EXPECT_EQ(pEntete[3], 0u);  // length
    ASSERT_EQ(gpAllocateurChaine->nRealloue(&p, 1000, 0), 0);
    // This is the capacity word again, taken from p and not from pEntete: the reallocation may
    // have moved the block, which would leave pEntete pointing to freed memory.
    EXPECT_GE(static_cast<uint32_t*>(p)[-2], 1000u);
    // 0 lets no further allocation succeed; -1 below ends the failures.
    qxrt_EchecAllocationApres(0);
    void* q = nullptr;
    EXPECT_EQ(gpAllocateurChaine->nAlloue(&q, 10, 0), qxrt_CodeErreurAllocation());
    // A failed reallocation must leave the old block valid and owned by the caller: p is still
    // freed below, and the count returns to its start.
    EXPECT_EQ(gpAllocateurChaine->nRealloue(&p, 100000, 0), qxrt_CodeErreurAllocation());
    qxrt_EchecAllocationApres(-1);
    gpAllocateurChaine->vLibere(p);
    EXPECT_EQ(qxrt_BlocsVivants(), nAvant);
}

TEST(RuntimeCharacters, CaseAndAccents) {
    char16_t c = 0;
    struct Cas {
        char16_t cSource;
        DWORD dwMode;
        char16_t cAttendu;
    } const tab[] = {{u'a', 1, u'A'},     {u'\u00e9', 1, u'\u00c9'}, {u'\u00e9', 3, u'E'},
                     {u'\u00ff', 1, 0x178}, {u'\u0161', 1, u'\u0160'}, {u'\u0142', 3, u'L'},
                     {u'\u017e', 3, u'Z'}, {u'Z', 0x100, u'z'},      {u'\u00c0', 0x100, u'\u00e0'}};
    // Mode 1 gives capitals and keeps the accent, 3 gives capitals without it, and 0x100 gives
    // small letters. The capital of U+00FF is U+0178, outside Latin-1, so subtracting a fixed
    // offset would not do.
    for (const auto& k : tab) {
        ASSERT_EQ(gpServiceCaracteres->nConvertitLocale(0x40C, k.dwMode, &c, 2, &k.cSource, 1), 1);
        EXPECT_EQ(c, k.cAttendu) << int(k.cSource) << " mode " << k.dwMode;
    }
    // Flags 3 ignore both case and accents, while flag 1 below ignores case only. There the first
    // three letters are equal and the longer string comes after.
    EXPECT_EQ(gpServiceCaracteres->nCompareLocale(0x400, 3, u"\u00c9t\u00e9", -1, u"ete", -1), 0);
    EXPECT_LT(gpServiceCaracteres->nCompareLocale(0x400, 0, u"abc", -1, u"abd", -1), 0);
    EXPECT_GT(gpServiceCaracteres->nCompareLocale(0x400, 1, u"abcd", -1, u"ABC", -1), 0);
}

TEST(RuntimeComponents, RegisteredByNumberNameAndVersion) {
    auto* pService = static_cast<IServiceComposantes*>(qxrt_ServiceComposantes());
    int a = 0, b = 0;
    EXPECT_EQ(pService->pGetComposante(901, 1, u"Essai", nullptr), nullptr);
    qxrt_EnregistreComposante(901, 5, u"Essai", &a);
    EXPECT_EQ(pService->pGetComposante(901, 5, u"Essai", nullptr), &a);
    // A request is served when its version is not above the registered one: 3 and 5 are, 6 is not.
    EXPECT_EQ(pService->pGetComposante(901, 3, u"Essai", nullptr), &a) << "an older version is served";
    EXPECT_EQ(pService->pGetComposante(901, 6, u"Essai", nullptr), nullptr) << "a newer one is not";
    EXPECT_EQ(pService->pGetComposante(901, 5, u"essai", nullptr), nullptr);
    EXPECT_EQ(pService->pGetComposante(902, 5, u"Essai", nullptr), nullptr);
    EXPECT_EQ(pService->pGetComposante(901, 5, nullptr, nullptr), nullptr);
    qxrt_EnregistreComposante(901, 5, u"Essai", &b);
    EXPECT_EQ(pService->pGetComposante(901, 5, u"Essai", nullptr), &b) << "replaced";
    // Registering null withdraws the entry. This is needed at the end, since the registry keeps
    // the address of a local variable.
    qxrt_EnregistreComposante(901, 5, u"Essai", nullptr);
    EXPECT_EQ(pService->pGetComposante(901, 5, u"Essai", nullptr), nullptr) << "withdrawn";
}

// A deferred component is made at the first request that matches it, once; a loader that
// fails is asked again next time, and a registration replaces a deferred one.
namespace {
// The loader is a plain function without arguments, so its count and its outcome have to be
// globals. The test resets both before use.
int gnChargements = 0;
bool gbChargeable = false;
int gnObjetDiffere = 0;
void* pChargeEssai() {
    gnChargements++;
    return gbChargeable ? &gnObjetDiffere : nullptr;
}
} // namespace

TEST(RuntimeComponents, DeferredUntilAskedFor) {
    auto* pService = static_cast<IServiceComposantes*>(qxrt_ServiceComposantes());
    gnChargements = 0;
    gbChargeable = false;
    qxrt_EnregistreComposanteDifferee(903, 2, u"Differee", pChargeEssai, 0);
    EXPECT_EQ(gnChargements, 0) << "nothing is loaded at registration";
    // The version is compared before the loader is called, so a request that can't be served costs
    // no load.
    EXPECT_EQ(pService->pGetComposante(903, 3, u"Differee", nullptr), nullptr) << "a newer version loads nothing";
    EXPECT_EQ(gnChargements, 0);
    EXPECT_EQ(pService->pGetComposante(903, 2, u"Differee", nullptr), nullptr) << "the loader failed";
    EXPECT_EQ(gnChargements, 1);
    gbChargeable = true;
    // The earlier failure was not remembered: this request calls the loader again, and the next
    // one gets the object kept from it.
    EXPECT_EQ(pService->pGetComposante(903, 1, u"Differee", nullptr), &gnObjetDiffere);
    EXPECT_EQ(pService->pGetComposante(903, 2, u"Differee", nullptr), &gnObjetDiffere);
    EXPECT_EQ(gnChargements, 2) << "loaded once it succeeded";
    int a = 0;
    qxrt_EnregistreComposante(903, 2, u"Differee", &a);
    EXPECT_EQ(pService->pGetComposante(903, 2, u"Differee", nullptr), &a);
    // Withdrawing removes the deferred entry as well: the next request answers null and the loader
    // count stays at 2.
    qxrt_EnregistreComposante(903, 2, u"Differee", nullptr);
    EXPECT_EQ(pService->pGetComposante(903, 2, u"Differee", nullptr), nullptr);
    EXPECT_EQ(gnChargements, 2);
}
