// The HTML display parser and its parts: the display elements, the collecting painter, the
// element cache, and the parser over the scripted engine and over litehtml.
#include <gtest/gtest.h>

#include <climits>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "foundation/xystring.h"
#include "html/cache_elements.h"
#include "html/elements_html.h"
#include "html/parseur_html.h"
#include "html/peintre_parse.h"
#include "html/tvr_adaptateurs.h"
#include "module/entry.h"
#include "module/load.h"
#include "module/webkit_config.h"
#include "platform/runtime/qxruntime.h"
#include "platform/web/qxweb.h"
#include "platform/win/muldiv.h"
#include "rtf/imagebrosse.h"
#include "tests/html/parseur_html_support.h"


namespace {

// Coordinates go in the first two slots of the call. The colour is ARGB, so the default 0xFF000000
// is opaque black.
qxweb::stAPPEL texte(float x, float y, const std::u16string& s, DWORD clr = 0xFF000000) {
    qxweb::stAPPEL a;
    a.eGenre = qxweb::stAPPEL::eTEXTE;
    a.a[0] = x;
    a.a[1] = y;
    a.sTexte = s;
    a.clr[0] = clr;
    return a;
}
// The last two numbers are a width and a height, not a right and bottom edge: remplit(0, 0, 100,
// 20, c) covers x 0 to 100 and y 0 to 20.
qxweb::stAPPEL remplit(float x, float y, float l, float h, DWORD clr) {
    qxweb::stAPPEL a;
    a.eGenre = qxweb::stAPPEL::eREMPLIT;
    a.a[0] = x;
    a.a[1] = y;
    a.a[2] = l;
    a.a[3] = h;
    a.clr[0] = clr;
    return a;
}

RECT rcDe(IElementParseur* p) {
    RECT rc{};
    p->vGetRect(&rc);
    return rc;
}

// Joins the texts in element order with nothing between them, so "bcd" followed by "ef" gives
// "bcdef". Frames and other elements without text are skipped.
std::u16string sTextes(IParseur* p) {
    std::u16string s;
    for (int i = 0; i < p->nGetNbElements(); ++i) {
        // pGetElement hands over a reference, so each one is released before the next is asked
        // for.
        IElementParseur* e = p->pGetElement(i);
        if (auto* t = e->pGetTexte()) s += t->psGetTexte();
        e->vRelease();
    }
    return s;
}

// ---- Elements

TEST(ElementsHTML, CadresEtLignes) {
    // One width and one colour given to the constructor apply to all four sides, which is why the
    // borders count as equal and even the unknown side 7 answers 2.
    auto* p = new CElementParseurHTML_Cadre(RECT{0, 0, 10, 10}, 0x112233, 2, 0x445566, 0);
    EXPECT_EQ(p->bBorduresEgales(), 1);
    EXPECT_EQ(p->nGetLargeurBordure(7), 2);
    p->vRelease();
    // A line is a frame with a single side drawn: side 3 (left) for a vertical line, side 0 (top)
    // for a horizontal one. The other sides have width 0, so the borders are no longer equal.
    CElementParseurHTML_Cadre* v = CElementParseurHTML_Cadre::pCreeLigne(RECT{5, 0, 5, 10}, 3, 4, 0x0000FF);
    EXPECT_EQ(v->nGetLargeurBordure(7), 4); // the left side, as any unknown side
    EXPECT_EQ(v->dwGetCouleurBordure(3), 0x0000FFu);
    for (int c : {0, 1, 2}) EXPECT_EQ(v->nGetLargeurBordure(c), 0) << c;
    EXPECT_EQ(v->bBorduresEgales(), 0);
    EXPECT_EQ(v->dwGetCouleurFond(), 0xFFFFFFFFu);
    // The copy comes back as the base type. The pGet... questions tell the kind of an element: the
    // matching one answers, the others return null.
    CElementParseurHTMLBase* c = v->pCopie();
    EXPECT_EQ(c->pGetCadre()->nGetLargeurBordure(3), 4);
    EXPECT_EQ(c->pGetTexte(), nullptr);
    EXPECT_EQ(c->pGetTab(), nullptr);
    c->vRelease();
    CElementParseurHTML_Cadre* h = CElementParseurHTML_Cadre::pCreeLigne(RECT{0, 5, 10, 5}, 0, 1, 0);
    EXPECT_EQ(h->nGetLargeurBordure(0), 1);
    EXPECT_EQ(h->nGetLargeurBordure(3), 0);
    h->vRelease();
    v->vRelease();
}

// A polygon has no rectangle of its own: it is derived from the points, here top 10 and bottom 30.
TEST(ElementsHTML, PolygoneDeplaceEtTexteTronque) {
    const POINT pts[] = {{0, 10}, {10, 20}, {4, 30}};
    CElementParseurHTMLBase* p = new CElementParseurHTML_Polygone(pts, 3, 1, 0xFF, 1, 0);
    EXPECT_EQ(rcDe(p).top, 10);
    EXPECT_EQ(rcDe(p).bottom, 30);
    // Only the origin of the new rectangle counts. The top goes from 10 to 0, so each y loses 10:
    // the first point moves to 0 and the last from 30 to 20.
    p->vSetRect(RECT{0, 0, 999, 999});
    const POINT* q = p->pGetPolygone()->pGetPoints();
    EXPECT_EQ(q[0].y, 0);
    EXPECT_EQ(q[2].y, 20);
    EXPECT_EQ(rcDe(p).bottom, 20); // the size stays
    EXPECT_EQ(p->pGetPolygone()->nGetVersion(), 1);
    // The element and its polygon interface number their versions separately, 4 and 1, so the
    // answer depends on which pointer is asked.
    EXPECT_EQ(p->nGetVersion(), 4);
    // Both interfaces share one reference count: a reference added through the polygon leaves 1
    // after a release through the element, and the second release ends the object.
    p->pGetPolygone()->vAddRef();
    EXPECT_EQ(p->vRelease(), 1);
    p->vRelease();
    // Without points the search for the bounds keeps its starting values, so left is INT_MAX and
    // right is INT_MIN. Subtracting them to get a width would overflow.
    CElementParseurHTMLBase* v = new CElementParseurHTML_Polygone(nullptr, 0, 0, 0, 1, 0);
    EXPECT_EQ(rcDe(v).left, INT_MAX);
    EXPECT_EQ(rcDe(v).right, INT_MIN);
    v->vRelease();

    LOGFONTW lf{};
    const int av[] = {3, 4, 5, 6};
    // Four advances are given for two characters; the second character still reads its own, 4.
    auto* t = new CElementParseurHTML_Texte(RECT{}, CXYStringW(u"ab"), 0x10, lf, av, 4);
    ASSERT_NE(t->pGetLargeursCaract(), nullptr);
    EXPECT_EQ(t->pGetLargeursCaract()[1], 4);
    t->vRelease();
    // Fewer advances than characters: the rest are 0.
    auto* u = new CElementParseurHTML_Texte(RECT{}, CXYStringW(u"abc"), 0x10, lf, av, 1);
    EXPECT_EQ(u->pGetLargeursCaract()[0], 3);
    EXPECT_EQ(u->pGetLargeursCaract()[2], 0);
    CElementParseurHTMLBase* c = u->pCopie();
    EXPECT_EQ(c->pGetTexte()->pGetLargeursCaract()[2], 0);
    EXPECT_EQ(c->pGetTexte()->dwGetCouleurFond(), 0xFFFFFFFFu);
    c->vRelease();
    u->vRelease();
    // Without text there is no advance array, even when advances are passed, so callers must test
    // the pointer before indexing. The text itself is an empty string, not null.
    auto* w = new CElementParseurHTML_Texte(RECT{}, CXYStringW(), 0x10, lf, av, 4);
    EXPECT_EQ(w->pGetLargeursCaract(), nullptr);
    EXPECT_EQ(std::u16string(w->psGetTexte()), u"");
    w->vRelease();
}

TEST(ElementsHTML, ImageSansImage) {
    IElementParseur* p = new CElementParseurHTML_Image(RECT{}, nullptr, CXYStringW(), RECT{1, 2, 3, 4});
    // The buffer starts with 4 bytes so that the test sees vGetDonnees empty it, and not merely
    // leave it alone.
    CSimpleBuffer b(u"xx", 4);
    p->pGetImage()->vGetDonnees(&b);
    EXPECT_EQ(b.nGetTaille(), 0);
    EXPECT_EQ(p->pGetImage()->pGetImage(), nullptr);
    EXPECT_EQ(std::u16string(p->pGetImage()->psGetNom()), u"");
    RECT rc;
    p->pGetImage()->vGetRectSource(&rc);
    EXPECT_EQ(rc.bottom, 4);
    p->vRelease();
}

// ---- The collecting painter

struct CPeintreTest {
    // The table and the destination are declared before the painter because members are built in
    // declaration order and the painter's constructor receives both. Destruction runs the other
    // way, so the painter goes first.
    CTTableauPtr_vRelease<IElementParseur> tab{20};
    qxtest::CDestTest* pDest = new qxtest::CDestTest;
    CPeintreParseHTMLLocal peintre;
    // The reference from new is given up once the painter is built. From then on the destination
    // lives by the painter's own reference and pDest must not be released again.
    CPeintreTest(int l, int h) : peintre(&tab, pDest, l, h) { pDest->vRelease(); }
    // Converts a length at 96 dpi to the painter's resolution. MulDiv rounds to nearest: 3 at 144
    // dpi is 4.5 and becomes 5.
    int dpi(int v) const { return MulDiv(v, peintre.nGetDpiX(), 96); }
    int dpiY(int v) const { return MulDiv(v, peintre.nGetDpiY(), 96); }
};

TEST(PeintreParseHTML, LignesEtCoupes) {
    CPeintreTest t(1000, 100);
    stDESCTRAIT tr;
    const DWORD clr = 0x0000FF;
    tr.vInit(0, 1, &clr);
    // The page is 100 high, so a horizontal line at y 150 has no visible part, while the vertical
    // one below from 50 to 150 keeps its upper half.
    POINT a{0, 150}, b{50, 150};
    t.peintre.vTraceLigne(&tr, &a, &b); // horizontal below the page: nothing
    EXPECT_EQ(t.tab.nGetNombre(), 0);
    a = {10, 50};
    b = {10, 150};
    t.peintre.vTraceLigne(&tr, &a, &b); // vertical: cut at the page height
    ASSERT_EQ(t.tab.nGetNombre(), 1);
    EXPECT_EQ(rcDe(t.tab[0]).bottom, 100);
    EXPECT_EQ(t.tab[0]->pGetCadre()->nGetLargeurBordure(3), 1);
    EXPECT_EQ(t.tab[0]->pGetCadre()->nGetLargeurBordure(0), 0);
    tr.vInit(0, 3, &clr);
    a = {0, 20};
    b = {40, 20};
    t.peintre.vTraceLigne(&tr, &a, &b);
    ASSERT_EQ(t.tab.nGetNombre(), 2);
    EXPECT_EQ(t.tab[1]->pGetCadre()->nGetLargeurBordure(0), t.dpi(3));
    tr.vInit(0, 0, &clr); // no width: nothing
    t.peintre.vTraceLigne(&tr, &a, &b);
    // In the painter's colours a top byte of FF means no colour, so nothing is added. The engine's
    // ARGB calls read the same byte the other way, as opaque.
    const DWORD aucune = 0xFF000000;
    tr.vInit(0, 1, &aucune);
    t.peintre.vTraceLigne(&tr, &a, &b);
    EXPECT_EQ(t.tab.nGetNombre(), 2);
    // A frame reaching past the page is clipped; one starting below it becomes empty at the bottom.
    stRECTANGLE r{0, 90, 2000, 40};
    tr.vInit(0, 1, &clr);
    t.peintre.vRectangle(&tr, &r);
    ASSERT_EQ(t.tab.nGetNombre(), 3);
    // The rectangle is given as position and size: its right edge 0 + 2000 is cut to 1000 and its
    // bottom edge 90 + 40 = 130 is cut to 100.
    EXPECT_EQ(rcDe(t.tab[2]).right, 1000);
    EXPECT_EQ(rcDe(t.tab[2]).bottom, 100);
    // A polygon without points is dropped.
    CBrosse br(&clr);
    // The point count decides, not the pointer: &a is valid but the count is 0.
    t.peintre.vPolygone(&br, nullptr, &a, 0);
    EXPECT_EQ(t.tab.nGetNombre(), 3);
}

TEST(PeintreParseHTML, CouleursParLeMoteur) {
    CPeintreTest t(1000, 1000);
    // The adapter stands between the engine's calls and the painter, and converts ARGB colours to
    // the painter's order on the way.
    TVRWebKit::CTVRPainterLocal p(&t.peintre, &t.peintre, 0, 0);
    p.vRemplitRectangleCouleur(0, 0, 10, 10, 0x00112233); // fully transparent: no frame
    EXPECT_EQ(t.tab.nGetNombre(), 0);
    p.vRemplitRectangleCouleur(0, 0, 10, 10, 0xFF112233);
    ASSERT_EQ(t.tab.nGetNombre(), 1);
    // Alpha is dropped and red and blue change places: ARGB FF 11 22 33 becomes 00 33 22 11.
    EXPECT_EQ(t.tab[0]->pGetCadre()->dwGetCouleurFond(), 0x00332211u);
    EXPECT_EQ(t.tab[0]->pGetCadre()->nGetLargeurBordure(0), 0);
    // Points are a flat list of x, y pairs, so three points take six numbers.
    const double pts[] = {0, 0, 10, 0, 10, 10};
    p.vPolygone(3, pts, 0, 1, 0xFF0000FF, 0, 0xFFFF0000);
    ASSERT_EQ(t.tab.nGetNombre(), 2);
    EXPECT_EQ(t.tab[1]->pGetPolygone()->bEstFerme(), 1);
    EXPECT_EQ(t.tab[1]->pGetPolygone()->nGetNbPoints(), 3);
    p.vPolygone(0, pts, 0, 1, 0xFF0000FF, 0, 0xFFFF0000);
    EXPECT_EQ(t.tab.nGetNombre(), 2);
}

TEST(PeintreParseHTML, TexteCoupeAuBord) {
    CPeintreTest t(20, 1000);
    // The font comes from the reference painter, which must already exist when this test runs. The
    // font is released at the end; pRef is only borrowed.
    IPeintre* pRef = pGetPeintreReference();
    ASSERT_NE(pRef, nullptr);
    IPolice* pPolice = pRef->pCreePolice();
    ASSERT_NE(pPolice, nullptr);
    LOGFONTW lf{};
    lf.lfHeight = -16;
    pPolice->vSetLogFont(&lf);
    const float av[] = {8, 8, 8, 8};
    POINT pt{0, 20};
    CDescGlypheTexte g(av, 4, u"abcd", 4, 0x000000);
    t.peintre.vDessineTexte(pPolice, &g, &pt, 0);
    ASSERT_EQ(t.tab.nGetNombre(), 1);
    // Counts the characters of 8 units that fit in 20. At 96 dpi two take 16 and a third would
    // reach 24, so 2 stay; at 144 dpi each takes 12 and two would need 24, so 1 stays.
    const int nFit = 8 * t.peintre.nGetDpiX() / 96 * 2 <= 20 ? 2 : 1;
    EXPECT_EQ(std::u16string(t.tab[0]->pGetTexte()->psGetTexte()).size(), size_t(nFit));
    // The height of the first line is learnt from the text drawn, so it is only meaningful after a
    // text call.
    EXPECT_GT(t.peintre.nGetHauteurPremiereLigne(), 0);
    pt = {30, 20}; // wholly beyond the page
    t.peintre.vDessineTexte(pPolice, &g, &pt, 0);
    CDescGlypheTexte blanc(av, 2, u" \n", 2, 0);
    pt = {0, 40};
    t.peintre.vDessineTexte(pPolice, &blanc, &pt, 0); // blanks only
    // More characters than advances: the element still has one advance per character.
    CDescGlypheTexte court(av, 1, u"xy", 2, 0);
    t.peintre.vDessineTexte(pPolice, &court, &pt, 0);
    // The count also covers the two calls before: the text beyond the page and the blanks added
    // nothing, so the second element is "xy".
    ASSERT_EQ(t.tab.nGetNombre(), 2);
    EXPECT_EQ(t.tab[1]->pGetTexte()->pGetLargeursCaract()[1], 0);
    pPolice->vRelease();
}

TEST(PeintreParseHTML, NomsDesImages) {
    CPeintreTest t(1000, 1000);
    IImage* pImage = pCreeImage(nullptr);
    ASSERT_NE(pImage, nullptr);
    stRECTANGLE src{0, 0, 5, 5}, dst{10, 10, 5, 5};
    // An announced name serves the next drawing of the image only. The second drawing of the same
    // image finds it used up and gets an empty name.
    t.peintre.vAnnonceImage(pImage, u"logo.png");
    t.peintre.vDessineImage(pImage, nullptr, &src, &dst);
    t.peintre.vDessineImage(pImage, nullptr, &src, &dst);
    ASSERT_EQ(t.tab.nGetNombre(), 2);
    EXPECT_EQ(std::u16string(t.tab[0]->pGetImage()->psGetNom()), u"logo.png");
    EXPECT_EQ(std::u16string(t.tab[1]->pGetImage()->psGetNom()), u"");
    EXPECT_EQ(rcDe(t.tab[1]).right, 15);
    // pGetImage on the image element hands over a reference, released separately from the one
    // pCreeImage gave.
    IImage* p = t.tab[0]->pGetImage()->pGetImage();
    EXPECT_EQ(p, pImage);
    p->vRelease();
    pImage->vRelease();
}

TEST(PeintreNotImplemented, Reponses) {
    // The object lives on the stack, so its reference counting is a constant that never deletes
    // it.
    struct CP final : CPeintreNotImplemented {
        LONG vAddRef() override { return 1; }
        LONG vRelease() override { return 1; }
    } p;
    EXPECT_EQ(p.dwConvertitCouleur(0x123), 0xFF0000u);
    EXPECT_EQ(p.byGetOpacite(), 0xFF);
    stRECTANGLE r{1, 2, 3, 4};
    p.vGetZoneClip(&r);
    // Or-ing the four fields gives 0 only if each is 0, so the rectangle filled with 1 to 4 has
    // been cleared entirely.
    EXPECT_EQ(r.x | r.y | r.nLargeur | r.nHauteur, 0);
}

// ---- The cache

TEST(CacheElements, CleEtEnregistrements) {
    // The key is the HTML text followed by the size in braces. An empty text leaves the size
    // alone.
    EXPECT_EQ(CElementParseurCache::sCleCache(CXYStringW(), SIZE{600, 10000000}), CXYStringW(u"{600,10000000}"));
    CElementParseurCache cache;
    CElementParseurCache* pAvant = gpCacheElements;
    // The local cache takes the place of the global one for the test. The previous pointer must be
    // put back before the end, or the global would point to a dead local.
    gpCacheElements = &cache;
    // Three resolutions give three records under one key: the key holds only text and size, and
    // the destination tells the records apart.
    qxtest::CDestTest* d[3] = {new qxtest::CDestTest(96), new qxtest::CDestTest(120), new qxtest::CDestTest(144)};
    CElementParseurCache::CEltCacheRef* r[3];
    const CXYStringW sHTML(u"<p>x</p>"), sBase(u"/b");
    for (int i = 0; i < 3; ++i) {
        CTTableauPtr_vRelease<IElementParseur> tab(20);
        tab.vAjoute(new CElementParseurHTML_Cadre(RECT{0, 0, i, i}, 0, 0, 0, 0));
        r[i] = cache.pAjoute(tab, 7, sHTML, SIZE{600, 100}, d[i], sBase, nullptr);
        ASSERT_NE(r[i], nullptr);
        // pAjoute takes the elements over and leaves the caller's table empty, so the table's
        // destructor has nothing to release.
        EXPECT_EQ(tab.nGetNombre(), 0);
    }
    const CXYStringW sCle = CElementParseurCache::sCleCache(sHTML, SIZE{600, 100});
    EXPECT_EQ(cache.nGetNbEnregistrements(sCle), 3);
    // A lookup takes its reference and copies the elements; another base path is no hit.
    CTTableauPtr_vRelease<IElementParseur> copie(20);
    int h = 0;
    auto* p = cache.pRecherche(sHTML, SIZE{600, 100}, d[2], sBase, &copie, &h);
    EXPECT_EQ(p, r[2]);
    // One reference comes from pAjoute and one from the lookup; each must be released. The 7 read
    // back below is the height stored with the record.
    EXPECT_EQ(p->nGetCompteur(), 2);
    EXPECT_EQ(h, 7);
    EXPECT_EQ(copie.nGetNombre(), 1);
    p->vRelease();
    EXPECT_EQ(cache.pRecherche(sHTML, SIZE{600, 100}, d[2], CXYStringW(u"/c"), nullptr, nullptr), nullptr);
    EXPECT_EQ(cache.pRecherche(sHTML, SIZE{601, 100}, d[2], sBase, nullptr, nullptr), nullptr);

    // Releasing the last reference removes the record from the cache, and those behind it move
    // down: indexes 1 and 2 become 0 and 1. The record pointers stay valid, and each keeps its
    // destination.
    r[0]->vRelease();
    EXPECT_EQ(cache.nGetNbEnregistrements(sCle), 2);
    EXPECT_EQ(r[1]->nGetIndex(), 0);
    EXPECT_EQ(r[2]->nGetIndex(), 1);
    EXPECT_EQ(cache.pDestinationDe(r[1]), d[1]);
    EXPECT_EQ(cache.pDestinationDe(r[2]), d[2]);
    r[2]->vRelease();
    r[1]->vRelease();
    EXPECT_EQ(cache.nGetNbEnregistrements(sCle), 0);
    // A count of 0 here shows that the cache gave back its reference on each destination when the
    // record went.
    for (qxtest::CDestTest* q : d) EXPECT_EQ(q->vRelease(), 0);
    gpCacheElements = pAvant;
}

TEST(CacheElements, ReferenceSurvitAuCache) {
    auto* pCache = new CElementParseurCache;
    CElementParseurCache* pAvant = gpCacheElements;
    gpCacheElements = pCache;
    auto* d = new qxtest::CDestTest;
    CTTableauPtr_vRelease<IElementParseur> tab(20);
    auto* r = pCache->pAjoute(tab, -1, CXYStringW(u"a"), SIZE{1, 1}, d, CXYStringW(), nullptr);
    ASSERT_NE(r, nullptr);
    // This ends the global cache, which is the one allocated above, so the test must not delete it
    // itself. The destination's reference is given back at the same time, hence the 0 below.
    qxtest::CEnvironnement::CRTF_Term();
    r->vRelease(); // the record is gone: nothing happens
    EXPECT_EQ(d->vRelease(), 0);
    gpCacheElements = pAvant;
}

// ---- The parser over the scripted engine

TEST(ParseurHTML, OrdreDesElements) {
    auto cadre = [](RECT rc) { return new CElementParseurHTML_Cadre(rc, 0, 0, 0, 0); };
    auto txt = [](RECT rc) { return new CElementParseurHTML_Texte(rc, CXYStringW(u"t"), 0, LOGFONTW{}, nullptr, 0); };
    IElementParseur* a = txt({50, 0, 60, 10});
    IElementParseur* b = txt({0, 0, 10, 10});
    IElementParseur* f = cadre({0, 0, 100, 100});
    IElementParseur* g = txt({10, 10, 20, 20});
    IElementParseur* big = txt({0, 0, 100, 100});
    // The sign follows the qsort convention: positive when the first argument comes after the
    // second.
    EXPECT_GT(CParseurHTMLWebKit::nCompareElements(a, b), 0); // same top, left to right
    EXPECT_LT(CParseurHTMLWebKit::nCompareElements(f, g), 0); // a frame before the text it holds
    EXPECT_GT(CParseurHTMLWebKit::nCompareElements(g, f), 0);
    EXPECT_LT(CParseurHTMLWebKit::nCompareElements(big, g), 0); // the containing text first
    EXPECT_GT(CParseurHTMLWebKit::nCompareElements(g, big), 0);
    // The tops are INT_MIN and INT_MAX - 1. Their difference does not fit in an int, so a
    // comparison by subtraction would give the wrong sign.
    IElementParseur* haut = txt({0, INT_MIN, 1, INT_MIN + 1});
    IElementParseur* bas = txt({0, INT_MAX - 1, 1, INT_MAX});
    EXPECT_EQ(CParseurHTMLWebKit::nCompareElements(haut, bas), -1); // no overflow
    EXPECT_EQ(CParseurHTMLWebKit::nCompareElements(bas, haut), 1);
    for (IElementParseur* p : {a, b, f, g, big, haut, bas}) p->vRelease();

    // Random overlapping elements: the sort ends with every element still there.
    std::mt19937 rng(7);
    // The fixed seed makes each run sort the same elements. One in three is a frame, and a width
    // or height may be 0.
    std::vector<IElementParseur*> tab;
    for (int i = 0; i < 3000; ++i) {
        LONG x = LONG(rng() % 50), y = LONG(rng() % 50);
        RECT rc{x, y, x + LONG(rng() % 30), y + LONG(rng() % 30)};
        if (i % 3)
            tab.push_back(txt(rc));
        else
            tab.push_back(cadre(rc));
    }
    std::vector<IElementParseur*> avant = tab;
    CParseurHTMLWebKit::vTrie(tab.data(), int(tab.size()));
    // Both lists are put in address order, so the comparison tells whether an element was lost or
    // doubled by the sort; it says nothing about the display order.
    std::sort(avant.begin(), avant.end());
    std::vector<IElementParseur*> apres = tab;
    std::sort(apres.begin(), apres.end());
    EXPECT_EQ(avant, apres);
    for (IElementParseur* p : tab) p->vRelease();
}

TEST(ParseurHTML, CasDeBase) {
    qxtest::CEnvironnement env(qxweb::pMoteurScript());
    auto* d = new qxtest::CDestTest;
    SIZE taille{600, 0};
    auto* p = new CParseurHTMLWebKit(CXYStringW(), CXYStringW());
    EXPECT_EQ(p->bParse(d, &taille), 1); // empty HTML: no elements
    EXPECT_EQ(p->nGetNbElements(), 0);
    // Questions at another width on an empty page end (they parse a sub-parser at that width).
    stRECHERCHETEXTE r;
    r.sTexte = u"x";
    SIZE autre{300, 0};
    EXPECT_EQ(p->bRechercheTexte(d, &autre, &r, nullptr), 0);
    EXPECT_EQ(p->nGetHauteur(d, 300), 0);
    p->vSetTexte(CXYStringW(u"<p>x</p>"));
    // A parse without destination fails but leaves the parser usable: its version and its error
    // can still be asked.
    EXPECT_EQ(p->bParse(nullptr, &taille), 0);
    EXPECT_EQ(p->nGetVersion(), 1);
    EXPECT_NE(p->pGetErreur(), nullptr);
    qxtest::CEnvironnement::CRTF_Term(); // no cache: the parse fails
    EXPECT_EQ(p->bParse(d, &taille), 0);
    p->vRelease();
    d->vRelease();
}

TEST(ParseurHTML, PartageEtNettoyages) {
    qxtest::CEnvironnement env(qxweb::pMoteurScript());
    // The script and its journal are shared by the whole process, so they are cleared before the
    // counts below are read and again at the end for the next test.
    qxweb::vRazScript();
    qxweb::vFixeScript({remplit(0, 0, 100, 20, 0xFF112233), texte(10, 40, u"Hello")});
    auto* d1 = new qxtest::CDestTest;
    auto* d2 = new qxtest::CDestTest;
    SIZE taille{600, 0};
    const CXYStringW sHTML(u"<p>Hello</p>");
    auto* p1 = new CParseurHTMLWebKit(sHTML, CXYStringW());
    auto* p2 = new CParseurHTMLWebKit(sHTML, CXYStringW());
    ASSERT_EQ(p1->bParse(d1, &taille), 1);
    ASSERT_EQ(p2->bParse(d2, &taille), 1);
    // Two parsers with the same HTML and size, on separate destinations built alike, cost one
    // painting: the second is served by the cache.
    EXPECT_EQ(qxweb::journalScript().nPeintures, 1);
    ASSERT_EQ(p1->nGetNbElements(), 2);
    ASSERT_EQ(p2->nGetNbElements(), 2);
    for (int i = 0; i < 2; ++i) {
        IElementParseur* a = p1->pGetElement(i);
        IElementParseur* b = p2->pGetElement(i);
        // The parsers share the very same element objects, so changing one in place would show
        // through both.
        EXPECT_EQ(a, b) << i;
        a->vRelease();
        b->vRelease();
    }
    EXPECT_EQ(sTextes(p1), u"Hello");
    EXPECT_GT(p1->nGetHauteurPremiereLigne(), 0);
    EXPECT_GT(p1->nGetHauteur(d1, 600), 0);
    EXPECT_EQ(qxweb::journalScript().nLargeur, 600);
    // A height of 0 in the size means no limit; the engine is then given 10000000.
    EXPECT_EQ(qxweb::journalScript().nHauteur, 10000000);
    p1->vRelease();
    // Cleanup belongs to the parser that rendered and runs when it is released, even though the
    // other one still uses the elements.
    EXPECT_EQ(qxweb::journalScript().nNettoyages, 1);
    EXPECT_EQ(qxweb::journalScript().nNettoyages2, 1);
    p2->vRelease(); // p2 rendered nothing: it has no view
    EXPECT_EQ(qxweb::journalScript().nNettoyages, 1);
    // Every parser gone: the next one renders again.
    auto* p3 = new CParseurHTMLWebKit(sHTML, CXYStringW());
    ASSERT_EQ(p3->bParse(d1, &taille), 1);
    EXPECT_EQ(qxweb::journalScript().nPeintures, 2);
    p3->vRelease();
    d1->vRelease();
    d2->vRelease();
    qxweb::vRazScript();
}

TEST(ParseurHTML, RechercheEtDecoupe) {
    qxtest::CEnvironnement env(qxweb::pMoteurScript());
    qxweb::vRazScript();
    qxweb::vFixeScript({texte(10, 20, u"aaa"), texte(10, 60, u"bcd"), texte(50, 60, u"ef")});
    auto* d = new qxtest::CDestTest;
    SIZE taille{600, 0};
    auto* p = new CParseurHTMLWebKit(CXYStringW(u"x"), CXYStringW());
    ASSERT_EQ(p->bParse(d, &taille), 1);
    ASSERT_EQ(p->nGetNbElements(), 3);
    IElementParseur* e = p->pGetElement(0);
    const RECT rcA = rcDe(e);
    EXPECT_EQ(rcA.top, 0); // moved up to the first content
    const int* av = e->pGetTexte()->pGetLargeursCaract();
    ASSERT_NE(av, nullptr);
    const int nAv = av[0];
    e->vRelease();

    stRECHERCHETEXTE r;
    r.sTexte = u"aa";
    // Matches may overlap: "aa" is found in "aaa" at positions 0 and 1. The second therefore
    // starts one advance to the right, and a third would need a character that is not there.
    r.nOccurrence = 2;
    CTTableau<RECT> rects;
    ASSERT_EQ(p->bRechercheTexte(d, &taille, &r, &rects), 1);
    ASSERT_EQ(rects.nGetNombre(), 1);
    EXPECT_EQ(rects[0].left, rcA.left + nAv); // the match that starts at the second character
    EXPECT_EQ(rects[0].right, rcA.right);
    r.nOccurrence = 3;
    EXPECT_EQ(p->bRechercheTexte(d, &taille, &r, &rects), 0);
    r.sTexte = u"";
    r.nOccurrence = 1;
    EXPECT_EQ(p->bRechercheTexte(d, &taille, &r, &rects), 0); // an empty text matches nothing
    // Across three elements, without case.
    r.sTexte = u"ABCDE";
    // Emptied first so that the three rectangles come from this search alone.
    rects.vLibere();
    ASSERT_EQ(p->bRechercheTexte(d, &taille, &r, &rects), 1);
    ASSERT_EQ(rects.nGetNombre(), 3);
    // The search runs over "aaabcdef" and matches from the third "a" to the "e", with one
    // rectangle for each element touched. The width check relies on "e" having the same advance as
    // "a".
    EXPECT_EQ(rects[2].right - rects[2].left, nAv); // only the "e" of "ef"
    r.bCasse = 1;
    EXPECT_EQ(p->bRechercheTexte(d, &taille, &r, &rects), 0);

    // A page of 30 units holds the first line only; the fit count pages through.
    SIZE page{600, 30};
    // The result counts elements, not characters: "aaa" is one. The next line lies 40 units lower,
    // past the page height of 30.
    EXPECT_EQ(p->vnGetNbCaractRTF(d, &page), 1);
    // A sub-parser covers the elements from the given index, and -1 means up to the last. Starting
    // at 1 leaves out "aaa".
    IParseur* s = p->pCreeSousParseur(1, -1);
    ASSERT_EQ(s->bParse(d, &taille), 1);
    EXPECT_EQ(s->nGetNbElements(), 2);
    EXPECT_EQ(sTextes(s), u"bcdef");
    s->vRelease();
    // Cut by the size's height and width.
    SIZE etroit{40, 0};
    // Parsing again at another size replaces the parser's elements. "aaa" and "bcd" start at 10
    // and stay.
    ASSERT_EQ(p->bParse(d, &etroit), 1);
    EXPECT_EQ(p->nGetNbElements(), 2); // "ef" starts beyond 40
    p->vRelease();
    d->vRelease();
    qxweb::vRazScript();
}

// ---- The parser over litehtml

TEST(ParseurHTML, Litehtml) {
    qxtest::CEnvironnement env(qxweb_MoteurLitehtml());
    auto* d = new qxtest::CDestTest;
    SIZE taille{600, 0};
    auto* p = new CParseurHTMLWebKit(
        CXYStringW(u"<p>Hello <b>world</b></p><table border=1><tr><td>x</td></tr></table>"), CXYStringW());
    ASSERT_EQ(p->bParse(d, &taille), 1);
    EXPECT_NE(sTextes(p).find(u"Hello world"), std::u16string::npos) << p->nGetNbElements();
    int nCadres = 0;
    for (int i = 0; i < p->nGetNbElements(); ++i) {
        IElementParseur* e = p->pGetElement(i);
        if (e->pGetCadre()) ++nCadres;
        e->vRelease();
    }
    EXPECT_GE(nCadres, 2);
    const int nHauteur = p->nGetHauteur(d, 600);
    EXPECT_GT(nHauteur, 0);
    EXPECT_GT(p->nGetHauteur(d, 300), 0);
    stRECHERCHETEXTE r;
    // The match crosses the change to bold, so it may touch one or two elements, depending on how
    // the engine splits the text.
    r.sTexte = u"o w";
    CTTableau<RECT> rects;
    ASSERT_EQ(p->bRechercheTexte(d, &taille, &r, &rects), 1);
    EXPECT_GE(rects.nGetNombre(), 1);
    EXPECT_LE(rects.nGetNombre(), 2);

    // Pages of a quarter of the height: the fit count reaches the end.
    const int nTotal = p->nGetNbElements();
    // The height is kept at 1 or more because 0 would mean a page without limit.
    SIZE page{600, std::max(nHauteur / 4, 1)};
    int nPremier = 0, nPages = 0;
    // The cap of 100 pages and the check that each page takes at least one element keep a wrong
    // count from looping forever.
    while (nPremier < nTotal && nPages < 100) {
        IParseur* s = p->pCreeSousParseur(nPremier, -1);
        ASSERT_EQ(s->bParse(d, &page), 1);
        const int n = s->vnGetNbCaractRTF(d, &page);
        s->vRelease();
        ASSERT_GT(n, 0);
        // The count is relative to the sub-parser, which starts at nPremier, so it is added to get
        // the first element of the next page.
        nPremier += n;
        ++nPages;
    }
    EXPECT_GE(nPremier, nTotal);
    // At least two pages shows that the height really cut the content; a fit count that ignored it
    // would finish in one.
    EXPECT_GE(nPages, 2);
    p->vRelease();
    d->vRelease();
}

} // namespace
