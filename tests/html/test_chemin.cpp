/*
 * Checks how vector paths are recorded, how transformation matrices are built and how URLs are
 * escaped, then draws through the real painter. The path tests build a CTVRPath, fetch its CPath
 * and compare two flat arrays: the command codes, and the numbers those commands consume in order.
 * The painter test sends such a path through a matrix and reads single pixels back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "html/chemin.h"
#include "platform/paint/qxpaint.h"
#include "rtf/imagebrosse.h"

namespace {

std::vector<double> valeurs(const CPath& p) {
    return std::vector<double>(p.pGetValeurs(), p.pGetValeurs() + p.nGetNbValeurs());
}

} // namespace

TEST(Matrice, ZeroIdentityTranslation) {
    const stMATRICE* z = stMATRICE::pGetNulle();
    const stMATRICE* i = stMATRICE::pGetIdentite();
    // Compared by address: repeated calls hand out one shared matrix.
    EXPECT_EQ(z, stMATRICE::pGetNulle());
    ASSERT_EQ(z->nDimension, 3);
    ASSERT_EQ(i->nDimension, 3);
    for (int l = 0; l < 3; ++l)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(z->pGetLigne(l)[c], 0.0);
            EXPECT_EQ(i->pGetLigne(l)[c], l == c ? 1.0 : 0.0);
        }
    stMATRICE t = stMATRICE::translation(5, -7);
    EXPECT_EQ(t.pGetLigne(0)[2], 5.0);
    EXPECT_EQ(t.pGetLigne(1)[2], -7.0);
    EXPECT_EQ(t.pGetLigne(2)[2], 1.0);
}

TEST(TVRPath, CommandsAndCurrentPoint) {
    auto* p = new TVRWebKit::CTVRPath;
    EXPECT_TRUE(p->bEstVide());
    p->vDeplaceVers(3, 4);
    EXPECT_TRUE(p->bEstVide()) << "a move records nothing";
    p->vAjouteRectangle(0.9f, 0.9f, 10.7f, 5.2f);
    CPath* c = TVRWebKit::CTVRPath::pGetPath(p);
    ASSERT_EQ(c->nGetNbCommandes(), 1);
    EXPECT_EQ(c->pGetCommandes()[0], 6);
    // A polygon is stored as its point count followed by its corners. Fractions are dropped: 0.9
    // becomes 0, 10.7 becomes 10 and 5.2 becomes 5.
    EXPECT_EQ(valeurs(*c), (std::vector<double>{4, 0, 0, 10, 0, 10, 5, 0, 5}));

    // c stays a live view of p: commands added from here on show up in it without another
    // pGetPath.
    p->vLigneVers(8, 9);
    p->vArc(1, 2, 3, 0.0f, 1.5f, true);
    float x = 0, y = 0;
    p->vGetPointCourant(&x, &y);
    EXPECT_EQ(x, 8.0f) << "an arc leaves the current point";
    EXPECT_EQ(y, 9.0f);
    p->vBezierVers(1, 1, 2, 2, 6, 7);
    p->vFerme();
    ASSERT_EQ(c->nGetNbCommandes(), 5);
    EXPECT_EQ(c->pGetCommandes()[1], 2);
    EXPECT_EQ(c->pGetCommandes()[2], 3);
    EXPECT_EQ(c->pGetCommandes()[3], 4);
    EXPECT_EQ(c->pGetCommandes()[4], 1);
    std::vector<double> v = valeurs(*c);
    ASSERT_EQ(v.size(), size_t(9 + 4 + 6 + 8));
    // The line carries its own start point, which is still (3, 4) from the move because the
    // rectangle left the current point alone.
    EXPECT_EQ(std::vector<double>(v.begin() + 9, v.begin() + 13), (std::vector<double>{3, 4, 8, 9}));
    // The radius is stored twice, and the last angle is negated when the flag is true; the arc
    // added further down with false keeps 1.5.
    EXPECT_EQ(std::vector<double>(v.begin() + 13, v.begin() + 19), (std::vector<double>{1, 2, 3, 3, 0, -1.5}));
    EXPECT_EQ(std::vector<double>(v.begin() + 19, v.end()), (std::vector<double>{8, 9, 1, 1, 2, 2, 6, 7}));
    EXPECT_EQ(c->nGetMot1(), 2);
    EXPECT_EQ(c->nGetMot2(), 0);
    EXPECT_EQ(c->pGetMatrice()->pGetLigne(1)[1], 1.0);
    EXPECT_EQ(TVRWebKit::CTVRPath::pGetPath(nullptr), nullptr);
    p->vArc(0, 0, 1, 0.0f, 1.5f, false);
    EXPECT_EQ(valeurs(*c).back(), 1.5);
    EXPECT_EQ(p->vRelease(), 0);
}

TEST(EncodeURL, KeptAndEscapedBytes) {
    struct Cas {
        const char16_t* pszEntree;
        const char16_t* pszSortie;
    } const tab[] = {
        {u"a b%c~", u"a%20b%25c%7E"},
        {u"\u00e9", u"%C3%A9"},
        {u"file:///tmp/a#b?c=d&e", u"file:///tmp/a#b?c=d&e"},
        {u"+[]", u"%2B%5B%5D"},
        {u"", u""},
    };
    for (const auto& k : tab) {
        CXYStringW s = sEncodeURL(CXYStringW(k.pszEntree));
        EXPECT_TRUE(s == k.pszSortie) << CXYStringA(s).psz();
    }
}

// Recorded paths as the real painter fills, strokes and clips them.
TEST(TVRPath, PaintedByTheRealPainter) {
    IComposantePeinture* c = qxpnt_ComposanteReelle();
    const SIZE taille{60, 40};
    IPeintre* p = c->pCreePeintre(&taille, 0, 0);
    auto* ch = new TVRWebKit::CTVRPath;
    ch->vAjouteRectangle(0, 0, 10, 10);
    CBrosseGenerique b(nullptr, 255); // black
    stMATRICE m = stMATRICE::translation(20, 5);
    p->vSauveContexte();
    p->vSetMatrice(&m);
    p->vPeintChemin(TVRWebKit::CTVRPath::pGetPath(ch), &b);
    p->vRestaureContexte();
    p->vRestaureContexte(); // one too many: ignored
    // The square 0..10 lands on x 20..30 and y 5..15, so (25, 10) is inside it; (5, 5) would be
    // black if the matrix were ignored.
    EXPECT_EQ(qxpnt_Pixel(p, 25, 10), 0x00000000u);
    EXPECT_EQ(qxpnt_Pixel(p, 5, 5), 0x00FFFFFFu) << "drawn where the matrix moved it";

    // Hostile coordinates and counts draw nothing and read nothing past the values.
    CPath hostile;
    hostile.vAjouteCommande(CPath::ePOLYGONE);
    // Announces a billion points with a single value behind it, so the count cannot be taken at
    // its word.
    hostile.vAjouteValeur(1e9);
    hostile.vAjouteValeur(1.0);
    hostile.vAjouteCommande(CPath::eLIGNE);
    hostile.vAjouteValeur(std::nan(""));
    hostile.vAjouteCommande(static_cast<CPath::eCMD>(5));
    p->vPeintChemin(&hostile, &b);
    stDESCTRAIT t;
    t.vInitDefaut();
    p->vTraceChemin(&hostile, &t);
    p->vClipChemin(&hostile, 0);
    ch->vRelease();
    p->vRelease();
}
