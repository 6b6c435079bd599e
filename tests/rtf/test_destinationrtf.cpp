// The drawing destination: conversions, equality, the caller's data block, the device
// context it makes or borrows and gives back, and its painter.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "tests/rtf/peintre_factice.h"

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

namespace {

// Over a painter: the resolution of its surface's device context, which goes back once.
TEST(DestinationRTF, FormePeintre) {
    HDC hdcEcran = GetDC(nullptr);
    qxtest::CPeintreFactice clPeintre;
    clPeintre.m_clSurface.m_hdc = CreateCompatibleDC(hdcEcran);
    ReleaseDC(nullptr, hdcEcran);
    auto* p = new CDestinationDC(&clPeintre);
    EXPECT_EQ(p->pGetPeintre(), &clPeintre);
    EXPECT_EQ(p->pGetPeintre(), &clPeintre);
    EXPECT_EQ(p->nGetResolution(), 96);
    EXPECT_EQ(p->hGetDC(), clPeintre.m_clSurface.m_hdc);
    EXPECT_EQ(p->pGetDonnees(), nullptr);
    EXPECT_EQ(clPeintre.m_clSurface.m_nPretes, 1);
    EXPECT_EQ(clPeintre.m_clSurface.m_nRendues, 0);
    EXPECT_EQ(clPeintre.m_clContexte.m_nReferences, 1); // the context was released
    // Not equal to a destination of another resolution over a device context.
    CDestinationDC* q = pDestination(120, 120);
    EXPECT_EQ(p->bEgal(q), 0);
    EXPECT_EQ(q->bEgal(p), 0);
    q->vRelease();
    p->vRelease();
    EXPECT_EQ(clPeintre.m_clSurface.m_nPretes, 1);
    EXPECT_EQ(clPeintre.m_clSurface.m_nRendues, 1);
    EXPECT_EQ(clPeintre.m_clSurface.m_nReferences, 1);
    EXPECT_EQ(clPeintre.m_nReferences, 1); // the painter was not the destination's
    DeleteDC(clPeintre.m_clSurface.m_hdc);

    // A painter without a surface: no device context, the default resolution.
    qxtest::CPeintreFactice clSansSurface;
    clSansSurface.m_clContexte.m_pSurface = nullptr;
    auto* r = new CDestinationDC(&clSansSurface);
    EXPECT_EQ(r->hGetDC(), nullptr);
    EXPECT_EQ(r->nGetResolution(), 96);
    EXPECT_EQ(r->pGetPeintre(), &clSansSurface);
    r->vRelease();
    auto* s = new CDestinationDC(static_cast<IPeintre*>(nullptr));
    EXPECT_EQ(s->pGetPeintre(), nullptr);
    s->vRelease();
}

// Over a device context: the painting component makes the painter on first use, and it goes
// with the destination.
TEST(DestinationRTF, PeintreSurContexte) {
    const int nPeinture = qxpnt_ObjetsVivants();
    const int nGdi = qxgdi_ObjetsVivants();
    CDestinationDC* p = pDestination(-1, -1);
    IPeintre* pPeintre = p->pGetPeintre();
    ASSERT_NE(pPeintre, nullptr);
    EXPECT_EQ(p->pGetPeintre(), pPeintre);
    EXPECT_GT(qxpnt_ObjetsVivants(), nPeinture);
    p->vRelease();
    EXPECT_EQ(qxpnt_ObjetsVivants(), nPeinture);
    EXPECT_EQ(qxgdi_ObjetsVivants(), nGdi);
}

} // namespace

namespace {

// Without the painting component: no painter, and pictures keep their bytes without a
// picture object.
TEST(DestinationRTF, SansComposantePeinture) {
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, nullptr);
    CDestinationDC* p = pDestination(-1, -1);
    EXPECT_EQ(p->pGetPeintre(), nullptr);
    EXPECT_EQ(p->nTwipsVersUnites(1440, 1), 96);
    p->vRelease();
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Image clImage(&clDoc);
    clImage.vSetImage(0, 0, "0a0b", 5, 0, 0);
    EXPECT_EQ(clImage.clGetDonnees().nGetTaille(), 2);
    EXPECT_EQ(clImage.pGetObjetImage(), nullptr);
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture,
                              qxpnt_ComposanteDeterministe());
}

} // namespace
