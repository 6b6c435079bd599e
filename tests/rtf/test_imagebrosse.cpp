/*
 * Checks that brushes give back their colour and opacity, that an image reference turns its source
 * into a picture or painter, and that the reference painter is shared. Loads and live objects are
 * judged by qxpnt_ counters compared with values read at the start of the test, so absolute totals
 * do not matter. Pictures come through a component registered with the runtime; one test withdraws
 * it and must register it again before it ends.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "rtf/imagebrosse.h"

namespace {

// A 2 x 1 BMP file: a red pixel then a blue one.
std::vector<uint8_t> bmp2x1() {
    // The file size is 62: 54 bytes of headers plus one row of 8. At 24 bits the two pixels take 6
    // bytes, each stored blue, green, red, and two zero bytes pad the row to a multiple of four.
    std::vector<uint8_t> v = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                              40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0,
                              8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};
    return v;
}

void vEnregistre(IComposantePeinture* p) {
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, p);
}

} // namespace

TEST(Brosse, RecordsPaintersRead) {
    CBrosse b;
    EXPECT_EQ(b.dwTaille, 24u);
    EXPECT_EQ(b.dwMot, 0u);
    EXPECT_EQ(b.nStyle, 6);
    EXPECT_EQ(b.clrCouleur, gclrDefaut);
    EXPECT_EQ(b.byOpacite, 255);
    const DWORD clr = 0x00123456;
    CBrosse b2(&clr);
    DWORD lu = 0;
    BYTE by = 0;
    vLitBrosse(&b2, &lu, &by);
    EXPECT_EQ(lu, clr);
    EXPECT_EQ(by, 255);

    CBrosseGenerique g(&clr, 0x80);
    // The generic brush holds 0 where the plain one holds 24, yet vLitBrosse must read both.
    EXPECT_EQ(g.dwTaille, 0u);
    EXPECT_EQ(g.m_tabPoints.nGetNombre(), 0);
    EXPECT_EQ(g.m_tabPoints.nGetPas(), 1);
    EXPECT_EQ(g.m_matrice.nDimension, 3);
    // This element is on the diagonal, so 0.0 shows that the matrix does not start as an identity.
    EXPECT_EQ(g.m_matrice.pGetLigne(1)[1], 0.0);
    EXPECT_EQ(g.m_dwZero, 0u);
    EXPECT_EQ(g.m_dwUn, 1u);
    vLitBrosse(&g, &lu, &by);
    EXPECT_EQ(lu, clr);
    EXPECT_EQ(by, 0x80);
}

TEST(RefImage, LoadsOnceReleasesOnce) {
    std::vector<uint8_t> octets = bmp2x1();
    const int nVivants = qxpnt_ObjetsVivants();
    const int nChargements = qxpnt_NbChargements();
    const int nLiberations = qxpnt_NbLiberationsComposante();
    {
        stREFIMAGE ref(static_cast<const void*>(octets.data()));
        // The constructor receives only an address, so the byte count has to be set before the
        // first pGetImage.
        ref.dwTaille = DWORD(octets.size());
        IObjet* p = ref.pGetImage();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(ref.pGetImage(), p);
        EXPECT_EQ(qxpnt_NbChargements(), nChargements + 1);
        EXPECT_EQ(qxpnt_NbLiberationsComposante(), nLiberations + 1) << "the component is given back";
        auto* pImage = static_cast<IImage*>(p);
        EXPECT_EQ(pImage->nGetLargeur(), 2);
        EXPECT_EQ(pImage->nGetHauteur(), 1);
        EXPECT_EQ(std::u16string(pImage->pszGetFormat()), u"BMP");
        IObjet* pRef = ref.pGetImageRef();
        EXPECT_EQ(pRef, p);
        // pGetImageRef hands the caller a reference of its own. Giving it back leaves 1, the one
        // held by ref, which goes when the scope closes.
        EXPECT_EQ(pRef->vRelease(), 1);
        EXPECT_EQ(qxpnt_ObjetsVivants(), nVivants + 1);
    }
    EXPECT_EQ(qxpnt_ObjetsVivants(), nVivants);

    // A given picture is used first and never released by the reference.
    IImage* pDonnee = pCreeImage(nullptr);
    ASSERT_NE(pDonnee, nullptr);
    {
        stREFIMAGE ref(static_cast<IObjet*>(pDonnee));
        EXPECT_EQ(ref.pGetImage(), pDonnee);
    }
    // Reaching 0 here shows that ref left no reference behind on the picture it was given.
    EXPECT_EQ(pDonnee->vRelease(), 0);

    // Refused bytes leave no picture, and asking again tries again.
    std::vector<uint8_t> faux(40, 0x41);
    stREFIMAGE refFaux(static_cast<const void*>(faux.data()));
    refFaux.dwTaille = DWORD(faux.size());
    EXPECT_EQ(refFaux.pGetImage(), nullptr);
    EXPECT_EQ(qxpnt_ObjetsVivants(), nVivants);
}

TEST(RefImage, DeviceContextSourceGivesAPainter) {
    HDC hdc = GetDC(nullptr);
    {
        // A device context enters as an untyped pointer, like the bytes of a file, but the result
        // is a painter, hence the cast below.
        stREFIMAGE ref(static_cast<const void*>(hdc));
        auto* pPeintre = static_cast<IPeintre*>(ref.pGetImage());
        ASSERT_NE(pPeintre, nullptr);
        IContexteDessin* pContexte = pPeintre->hGetDC();
        ASSERT_NE(pContexte, nullptr);
        ASSERT_NE(pContexte->pGetSortie(), nullptr);
        EXPECT_EQ(pContexte->pGetSortie()->nGetGenre(), 0);
        HDC hSurface = pContexte->pGetSurface()->hGetDC();
        EXPECT_EQ(GetDeviceCaps(hSurface, LOGPIXELSX), 96);
        pContexte->pGetSurface()->vRendDC(hSurface);
        pContexte->vRelease();
    }
    // The device context is released only after the scope above has destroyed the reference built
    // on it.
    ReleaseDC(nullptr, hdc);
}

TEST(RefImage, NoComponentAnswersNull) {
    vEnregistre(nullptr);
    std::vector<uint8_t> octets = bmp2x1();
    stREFIMAGE ref(static_cast<const void*>(octets.data()));
    ref.dwTaille = DWORD(octets.size());
    EXPECT_EQ(ref.pGetImage(), nullptr);
    EXPECT_EQ(pGetComposantePeinture(), nullptr);
    const SIZE taille{1, 1};
    EXPECT_EQ(pCreePeintre(&taille, 0), nullptr);
    EXPECT_EQ(pCreeImage(nullptr), nullptr);
    // The checks above are EXPECT, not ASSERT, so a failed one still lets the component be put
    // back.
    vEnregistre(qxpnt_ComposanteDeterministe());
    // The same reference now succeeds: its earlier null answer was not kept.
    EXPECT_NE(ref.pGetImage(), nullptr);
}

TEST(RefImage, ReferencePainterIsMadeOnce) {
    IPeintre* p = pGetPeintreReference();
    ASSERT_NE(p, nullptr);
    vCreePeintreReference();
    EXPECT_EQ(pGetPeintreReference(), p);
    EXPECT_EQ(p->dwConvertitCouleur(0x00112233), 0x00112233u);
    EXPECT_EQ(p->dwConvertitCouleur(0xF4800000), 0x00FFFFFFu) << "window background";
}

TEST(RefImage, ReferencePainterUnderConcurrentUse) {
    std::vector<IPeintre*> vus(8, nullptr);
    std::vector<std::thread> fils;
    // Each thread writes only its own slot and the vector never changes size, so no lock is
    // needed; the joins come before any slot is read.
    for (size_t i = 0; i < vus.size(); ++i) fils.emplace_back([&vus, i] { vus[i] = pGetPeintreReference(); });
    for (auto& f : fils) f.join();
    for (IPeintre* p : vus) EXPECT_EQ(p, vus[0]);
    // Eight null pointers would pass the comparison above, so one slot is also checked against
    // null.
    EXPECT_NE(vus[0], nullptr);
}
