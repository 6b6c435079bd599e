// The drawing destination: conversions, equality, the caller's data block, and the device
// context it makes and gives back.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "rtf/destinationrtf.h"

namespace {

// A destination over the screen's device context.
CDestinationDC* pDestination(int nX, int nY, const void* pDonnees = nullptr) {
    HDC hdc = GetDC(nullptr);
    auto* p = new CDestinationDC(hdc, nX, nY, pDonnees);
    ReleaseDC(nullptr, hdc);
    return p;
}

TEST(DestinationRTF, Conversions) {
    CDestinationDC* p = pDestination(96, 120);
    struct {
        int nValeur, bHorizontal, nUnites;
    } tabTwips[] = {
        {1440, 1, 96}, {7, 1, 0}, {8, 1, 1}, {0, 1, 0}, {-7, 1, 0}, {-8, 1, 0}, {-1440, 1, -95},
        {1440, 0, 120}, {6, 0, 1}, {5, 0, 0}, {INT_MAX, 1, 143165576}, {INT_MIN, 1, -143165576},
    };
    for (const auto& c : tabTwips)
        EXPECT_EQ(p->nTwipsVersUnites(c.nValeur, c.bHorizontal), c.nUnites) << c.nValeur << " " << c.bHorizontal;
    struct {
        int nUnites, bHorizontal, nTwips;
    } tabUnites[] = {
        {96, 1, 1440}, {1, 1, 15}, {0, 1, 0}, {-1, 1, -14}, {120, 0, 1440}, {1, 0, 12},
        {INT_MAX, 1, INT_MAX}, {INT_MIN, 1, INT_MIN},
    };
    for (const auto& c : tabUnites)
        EXPECT_EQ(p->nUnitesVersTwips(c.nUnites, c.bHorizontal), c.nTwips) << c.nUnites << " " << c.bHorizontal;
    EXPECT_EQ(p->nGetResolution(), 96);
    EXPECT_EQ(p->nGetVersion(), 2);
    EXPECT_EQ(p->pGetAdaptateurPolice(), nullptr);
    p->vRelease();

    // A resolution of 0 makes every conversion 0; a huge one saturates.
    CDestinationDC* p0 = pDestination(0, 0);
    EXPECT_EQ(p0->nTwipsVersUnites(1440, 1), 0);
    EXPECT_EQ(p0->nUnitesVersTwips(96, 0), 0);
    EXPECT_EQ(p0->nEcranVersDC(1000, 1), 0);
    p0->vRelease();
    CDestinationDC* pGrand = pDestination(INT_MAX, INT_MIN);
    EXPECT_EQ(pGrand->nTwipsVersUnites(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(pGrand->nTwipsVersUnites(INT_MAX, 0), INT_MIN);
    EXPECT_EQ(pGrand->nUnitesVersTwips(INT_MAX, 0), -1439);
    pGrand->vRelease();
}

// -1 reads the resolution of the device context; the screen answers 96.
TEST(DestinationRTF, ResolutionLueEtEcran) {
    CDestinationDC* p = pDestination(-1, -1);
    EXPECT_EQ(p->nGetResolution(), 96);
    EXPECT_EQ(p->nGetResolutionY(), 96);
    ASSERT_NE(p->hGetDC(), nullptr);
    EXPECT_EQ(p->pGetDestinationDC(), static_cast<IDestinationDC*>(p));
    EXPECT_EQ(p->nEcranVersDC(1000, 1), 1000);
    p->vRelease();
    CDestinationDC* p2 = pDestination(192, 48);
    EXPECT_EQ(p2->nEcranVersDC(1000, 1), 2000);
    EXPECT_EQ(p2->nEcranVersDC(1000, 0), 500);
    EXPECT_EQ(p2->nDCVersEcran(2000, 1), 1000);
    EXPECT_EQ(p2->nDCVersEcran(500, 0), 1000);
    p2->vRelease();
}

TEST(DestinationRTF, Egalite) {
    CDestinationDC* a = pDestination(-1, -1);
    CDestinationDC* b = pDestination(-1, -1);
    CDestinationDC* c = pDestination(96, 120);
    CDestinationDC* d = pDestination(120, 120);
    EXPECT_EQ(a->bEgal(b), 1);
    EXPECT_EQ(a->bEgal(a), 1);
    EXPECT_EQ(a->bEgal(nullptr), 0);
    EXPECT_EQ(a->bEgal(c), 0); // same horizontal resolution, another vertical scaling
    EXPECT_EQ(a->bEgal(d), 0);
    for (CDestinationDC* p : {a, b, c, d}) p->vRelease();
}

TEST(DestinationRTF, DonneesDeLAppelant) {
    const DWORD tabBloc[3] = {12, 0xDEADBEEF, 7};
    CDestinationDC* p = pDestination(96, 96, tabBloc);
    const void* pCopie = p->pGetDonnees();
    ASSERT_NE(pCopie, nullptr);
    EXPECT_NE(pCopie, static_cast<const void*>(tabBloc));
    EXPECT_EQ(std::memcmp(pCopie, tabBloc, 12), 0);
    p->vRelease();
    CDestinationDC* q = pDestination(96, 96);
    EXPECT_EQ(q->pGetDonnees(), nullptr);
    q->vRelease();
    // A size word below its own size copies the word alone.
    const DWORD dwCourt = 1;
    CDestinationDC* r = pDestination(96, 96, &dwCourt);
    ASSERT_NE(r->pGetDonnees(), nullptr);
    EXPECT_EQ(*static_cast<const DWORD*>(r->pGetDonnees()), 1u);
    r->vRelease();
}

// The destination's own device context lives as long as its last reference.
TEST(DestinationRTF, ContexteRendu) {
    const int nAvant = qxgdi_ObjetsVivants();
    CDestinationDC* p = pDestination(-1, -1);
    EXPECT_EQ(qxgdi_ObjetsVivants(), nAvant + 1);
    EXPECT_EQ(p->vAddRef(), 2);
    EXPECT_EQ(p->vRelease(), 1);
    EXPECT_EQ(qxgdi_ObjetsVivants(), nAvant + 1);
    EXPECT_EQ(p->vRelease(), 0);
    EXPECT_EQ(qxgdi_ObjetsVivants(), nAvant);
}

} // namespace
