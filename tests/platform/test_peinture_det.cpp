/*
 * Checks the painter component whose measures are plain arithmetic on the font height and whose
 * drawing calls are written as lines of text in a journal. One test compares measures and metrics;
 * the other clears the journal, draws through a painter and compares the whole journal at once.
 * The journal, the count of living objects and the output kind live outside the painters, so the
 * code clears the first, compares the second with a starting value and puts the third back to 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/paint/qxpaint.h"

namespace {

std::string sJournal() {
    // A first call without a buffer returns the length, which leaves out the terminator. The
    // second call therefore gets n + 1 bytes, and the extra one is cut off afterwards.
    int n = qxpnt_LitJournal(nullptr, 0);
    std::string s(size_t(n) + 1, '\0');
    qxpnt_LitJournal(s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

LOGFONTW lfArial(LONG nHauteur) {
    LOGFONTW lf{};
    lf.lfHeight = nHauteur;
    lf.lfWeight = 400;
    const char16_t* psz = u"Arial";
    // The terminator is not copied: it comes from the zero-initialised structure, so a name may
    // have at most 31 units.
    for (int i = 0; psz[i]; ++i) lf.lfFaceName[i] = psz[i];
    return lf;
}

} // namespace

TEST(PeintreDeterministe, SyntheticMetrics) {
    IComposantePeinture* c = qxpnt_ComposanteDeterministe();
    const SIZE taille{10, 10};
    IPeintre* p = c->pCreePeintre(&taille, 0, 0);
    ASSERT_NE(p, nullptr);
    IPolice* f = p->pCreePolice();
    LOGFONTW lf = lfArial(-20);
    f->vSetLogFont(&lf);
    SIZE s{};
    // A length of -1 means up to the terminating zero. With a height of 20, each unit is 10 wide:
    // 4 x 10 = 40.
    p->vMesureTexte(f, u"abcd", -1, &s);
    EXPECT_EQ(s.cx, 40); // half the cell per unit
    EXPECT_EQ(s.cy, 20);
    p->vMesureTexte(f, u"", -1, &s);
    EXPECT_EQ(s.cx, 0);
    IContexteDessin* ctx = p->hGetDC();
    stMETRIQUESPOLICE m{};
    f->vGetMetriques(&m, ctx);
    // The height of 20 is split into four fifths above the baseline and one fifth below, 16 + 4.
    EXPECT_EQ(m.dAscendante, 16.0);
    EXPECT_EQ(m.dDescendante, 4.0);
    EXPECT_EQ(m.dHauteur, 20.0);
    // A font of one painter measures with another's context the way that painter measures.
    f->vGetMetriques(&m, nullptr);
    EXPECT_EQ(m.dHauteur, 20.0);
    ctx->vRelease();
    f->vRelease();
    EXPECT_EQ(p->vRelease(), 0);
}

TEST(PeintreDeterministe, RecordsDrawingAndOutputKind) {
    const int nVivants = qxpnt_ObjetsVivants();
    IComposantePeinture* c = qxpnt_ComposanteDeterministe();
    const SIZE taille{100, 50};
    IPeintre* p = c->pCreePeintre(&taille, 2, 0);
    ASSERT_NE(p, nullptr);
    IContexteDessin* ctx = p->hGetDC();
    EXPECT_EQ(ctx->pGetSortie()->nGetGenre(), 2);
    ctx->vRelease();
    // Cleared after the painter and its context were used, so the expected text starts with the
    // rectangle.
    qxpnt_RazJournal();
    stDESCBROSSESOLIDE b{};
    b.dwTaille = kTailleBrosseSolide;
    b.clrCouleur = 0x000000FF;
    b.byOpacite = 255;
    stRECTANGLE r{1, 2, 30, 40};
    p->vRectanglePlein(&b, nullptr, &r);
    stDESCTRAIT t;
    t.vInitDefaut();
    POINT a{0, 0}, z{10, 0};
    p->vTraceLigne(&t, &a, &z);
    IPolice* f = p->pCreePolice();
    LOGFONTW lf = lfArial(-16);
    f->vSetLogFont(&lf);
    stPARAMDESSIN pd;
    pd.clrTexte = 0x00102030;
    p->vDessineChaine(f, &pd, u"\u00e9t\u00e9", -1, &r);
    IObjet* ch = p->pCreeCheminTexte(f, u"ab", 2, 1);
    ASSERT_NE(ch, nullptr);
    stPOINTD pt{1.5, 14};
    p->vRemplitChemin(ch, &b, &pt);
    ch->vRelease();
    // The journal is UTF-8: the three units of the string give five bytes. In the literal, the
    // letter t and the escaped quote end the hexadecimal escapes; a following hexadecimal digit
    // would be swallowed by them. The opacity of 255 after the text colour is the default of
    // stPARAMDESSIN, as only the colour was set.
    EXPECT_EQ(sJournal(), "rectangle_plein 000000FF/255 - 1,2,30,40\n"
                          "ligne 0/1/00000000 0,0 10,0\n"
                          "chaine \"\xC3\xA9t\xC3\xA9\" Arial/-16/400 00102030/255 1,2,30,40\n"
                          "chemin_texte \"ab\" Arial/-16/400 1\n"
                          "remplit_chemin \"ab\" 000000FF/255 1.5,14\n");
    f->vRelease();
    p->vRelease();
    EXPECT_EQ(qxpnt_ObjetsVivants(), nVivants);

    // Painters made from a device context take the kind set for them.
    HDC hdc = GetDC(nullptr);
    // The kind is read when the painter is made: it is put back to 0 at once, yet the painter
    // still answers 4.
    qxpnt_FixeGenreSortie(4);
    auto* p4 = static_cast<IPeintre*>(c->pChargeImage(hdc, 0));
    qxpnt_FixeGenreSortie(0);
    ASSERT_NE(p4, nullptr);
    ctx = p4->hGetDC();
    EXPECT_EQ(ctx->pGetSortie()->nGetGenre(), 4);
    ctx->vRelease();
    p4->vRelease();
    // The address of a SIZE is passed where a device context is expected, so the component has to
    // recognise its contexts and answer null for anything else.
    EXPECT_EQ(c->pChargeImage(&taille, 0), nullptr) << "not a device context";
    ReleaseDC(nullptr, hdc);
}
