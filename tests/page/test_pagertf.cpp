/*
 * Writes small pages through CPilotePage and compares the finished RTF with the exact text
 * expected. Boxes go in as microns and come out as twips, so many expected strings hold numbers
 * worked out from the boxes above them. sFerme closes the page and answers the text of its file,
 * where the font and colour tables stand in front of the objects that needed them. The flowing
 * layout turns positions into empty paragraphs, tab stops and table rows, while the absolute one
 * writes position words before a text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "page/objetsruntime.h"
#include "page/pagertf.h"
#include "tests/page/pilote_page.h"

using qxtest::CPilotePage;
using qxtest::stOBJETPAGE;

namespace {

// Start of a page without styles. A test whose objects carry styles spells out its own start,
// because styles add \f entries.
const std::string kEntete = "{\\rtf{\\fonttbl{\\f0 }}{\\colortbl ;}";

// A named style whose record carries a text alignment (and optionally a colour).
struct CPolice {
    CStyleCSSLight& cl = *new CStyleCSSLight;
    // 0xFFFFFFFF and 0 mean not given: the setter is then not called and the record stays without
    // that property. Alignments 1, 2 and 3 come out as \ql, \qc and \qr below.
    explicit CPolice(LONG nAlignement, DWORD dwCouleur = 0xFFFFFFFF, LONG nVertical = 0) {
        cl.clCSS().vSetTextAlign(nAlignement);
        if (dwCouleur != 0xFFFFFFFF) cl.clCSS().vSetColor(dwCouleur);
        if (nVertical != 0) cl.clCSS().vSetVerticalAlign(nVertical);
    }
    ~CPolice() { cl.vRelease(); }
    IStyleCSS* p() { return &cl; }
};

} // namespace

TEST(PageRTF, OpenThenCloseInBothLayouts) {
    {
        CPilotePage pilote("vide_flux.rtf", false);
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\par \\pard}");
    }
    {
        CPilotePage pilote("vide_absolu.rtf", true);
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\viewkind1}");
    }
    {
        // Right to left: the direction word follows every paragraph start.
        CPilotePage pilote("vide_rtl.rtf", false, true);
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\par \\pard\\rtlpar}");
    }
}

TEST(PageRTF, InterfaceAnswers) {
    IPageHTML* p = static_cast<IPageHTML*>(pQueryProxy(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->nGetVersion(), 9);
    EXPECT_EQ(p->nGetSousVersion(), 1);
    EXPECT_EQ(p->nGetVersionStd(), 5);
    EXPECT_EQ(p->nExtensionHTML1(), 0);
    EXPECT_EQ(p->nExtensionHTML5(7), 0);
    EXPECT_EQ(p->bExtensionHTML7(7), TRUE);
    EXPECT_EQ(p->nExtensionHTML8(), 0);
    IParamPage* pPage = p->pCreeParamPage();
    EXPECT_EQ(pPage->pGetStructure()->nTaille, 468u);
    pPage->vRelease();
    // The kept object comes back reset once the caller has let it go; while held, a new one.
    IParamObjet* p1 = p->pGetParamObjet();
    p1->vSetX(77);
    IParamObjet* p2 = p->pCreeParamObjet();
    EXPECT_NE(p1, p2);
    p2->vRelease();
    p1->vRelease();
    IParamObjet* p3 = p->pGetParamObjet();
    // The released p1 may still be compared because the page keeps that object alive; its X of 77
    // is back to 0.
    EXPECT_EQ(p3, p1);
    EXPECT_EQ(p3->nGetX(), 0);
    p3->vRelease();
    EXPECT_EQ(p->nDetruit(), 0);
}

TEST(PageRTF, UnitConversions) {
    EXPECT_EQ(CPageRTF::nMicronsVersTwips(25400), 1440);
    EXPECT_EQ(CPageRTF::nMicronsVersTwips(-25400), -1440);
    EXPECT_EQ(CPageRTF::nMicronsVersPoints(10000), 28);
    // 10000 microns are about 56 half points, but this conversion serves the spacing lines and
    // answers 50, the value split up in the gap tests.
    EXPECT_EQ(CPageRTF::nMicronsVersDemiPointsLigne(10000), 50);
    // The result fits a factor of 0.0567 twips per micron, truncated: 2147483647 * 0.0567 =
    // 121762322.8. The exact 1440 / 25400 would give about 121747104. The same truncation turns
    // 1000 microns into 56 twips further down.
    EXPECT_EQ(CPageRTF::nMicronsVersTwips(INT32_MAX), 121762322);
    CPageRTF clPage;
    ASSERT_EQ(clPage.nGetResolution(), 96);
    EXPECT_EQ(clPage.nPixelsVersTwips(96), 1440);
    EXPECT_EQ(clPage.nPixelsVersPoints(96), 72);
    EXPECT_EQ(clPage.nPixelsVersDemiPoints(96), 144);
    EXPECT_EQ(clPage.nMicronsVersPixels(25400), 96);
    EXPECT_EQ(clPage.nMicronsVersPixels(12700), 48);
    // Multiplied by 15 the value leaves 32 bits, so it is held at the maximum.
    EXPECT_EQ(clPage.nPixelsVersTwips(INT32_MAX), INT32_MAX);
}

// Paper codes, orientation and margins, as the settings after the colour table.
TEST(PageRTF, DocumentSettings) {
    // Landscape swaps height and width but keeps the code. Codes 42 and 0 come out without a size.
    // With code 1 the height set by the runtime replaces the paper's own, 100000 microns being
    // 5670 twips, while the width stays.
    const struct {
        WORD nCode;
        bool bPaysage;
        LONG nHauteur; // set by the runtime when not 0
        const char* pszAttendu;
    } tab[] = {
        {9, false, 0, "\\psz9 \\paperh16839 \\paperw11907 "},
        {9, true, 0, "\\landscape \\psz9 \\paperh11907 \\paperw16839 "},
        {42, false, 0, "\\psz42 "},
        {0, false, 0, "\\psz0 "},
        {1, false, 100000, "\\psz1 \\paperh5670 \\paperw12241 "},
        {35, false, 0, "\\psz35 \\paperh7087 \\paperw9979 "},
    };
    for (const auto& e : tab) {
        CPilotePage pilote("format.rtf", false);
        stFORMATPAGE f{};
        f.nTaille = sizeof f;
        f.nVersion = 3;
        f.bCodePapier = 1;
        f.nCodePapier = e.nCode;
        f.bOrientation = e.bPaysage ? 1 : 0;
        // Set in each row, yet the portrait rows ignore it: bOrientation decides whether it
        // counts.
        f.nOrientation = 1;
        f.bHauteur = e.nHauteur != 0;
        f.nHauteur = e.nHauteur;
        EXPECT_TRUE(pilote.page().bSetFormatPage(&f));
        EXPECT_EQ(pilote.sFerme(), kEntete + e.pszAttendu + "\\par \\pard}") << e.nCode;
    }
    // A record of version 1 carries no paper code; margins are signed.
    CPilotePage pilote("format_marges.rtf", true);
    stFORMATPAGE f{};
    f.nVersion = 1;
    f.bCodePapier = 1;
    f.nCodePapier = 9;
    f.bMargeHaut = 7;
    f.nMargeHaut = 25400;
    f.bMargeGauche = 1;
    f.nMargeGauche = -25400;
    f.bMargeDroite = 1;
    // The most negative LONG has no positive counterpart, so a conversion that negated it first
    // would overflow.
    f.nMargeDroite = INT32_MIN;
    pilote.page().bSetFormatPage(&f);
    EXPECT_EQ(pilote.page().stGetFormatPage().bCodePapier, 0u);
    EXPECT_EQ(pilote.page().stGetFormatPage().bMargeHaut, 1u);
    EXPECT_EQ(pilote.sFerme(), kEntete + "\\viewkind1\\margt1440 \\margl-1440 \\margr-121762322 }");
}

TEST(PageRTF, AbsoluteObjects) {
    CPolice clGauche(1);
    CPilotePage pilote("absolu.rtf", true);
    // 10000 and 20000 microns become 567 and 1134 twips. The width is written one twip larger,
    // 2835 + 1, and the height with a minus sign, which in RTF means an exact height.
    EXPECT_TRUE(pilote.bTexte({10000, 20000, 50000, 5000}, u"Bonjour", clGauche.p()));
    // The same place again starts an empty paragraph first; a negative height writes no sign twice.
    EXPECT_TRUE(pilote.bTexte({10000, 20000, 25400, -5000}, u"50% {x}"));
    EXPECT_TRUE(pilote.page().bNouvellePage());
    stOBJETPAGE o;
    // Kinds 25 and 26 are accepted with TRUE yet leave nothing in the file, which ends right after
    // \page.
    o.nType = 25;
    EXPECT_TRUE(pilote.bAjoute(o));
    o.nType = 26;
    EXPECT_TRUE(pilote.bAjoute(o));
    EXPECT_EQ(pilote.sFerme(), "{\\rtf{\\fonttbl{\\f0 }{\\f1 }}{\\colortbl ;}\\viewkind1"
                               "\\par \\pard\\plain\\posx567\\posy1134\\absw2836\\absh-283\\ql \\f1 Bonjour"
                               "\\par \\pard"
                               "\\par \\pard\\plain\\posx567\\posy1134\\absw1441\\absh-0 50% \\{x\\}"
                               "\\par \\pard\\page}");
}

TEST(PageRTF, StylesAreSharedAndObjectsWithoutFontHaveNone) {
    // Two separate style objects with equal records: sharing goes by content, not by address.
    CPolice clA(2), clB(2);
    CPilotePage pilote("styles.rtf", true);
    pilote.bTexte({0, 0, 1000, 1000}, u"a", clA.p());
    pilote.bTexte({0, 2000, 1000, 1000}, u"b", clB.p());
    pilote.bTexte({0, 4000, 1000, 1000}, u"c");
    // The page's empty record and the one that a and b share; c adds none.
    EXPECT_EQ(pilote.page().nGetNombreStyles(), 2);
    const std::string s = pilote.sFerme();
    EXPECT_NE(s.find("\\qc \\f1 a"), std::string::npos) << s;
    EXPECT_NE(s.find("\\qc \\f1 b"), std::string::npos) << s;
    EXPECT_NE(s.find("\\absh-56 c}"), std::string::npos) << s;
}

// Vertical gaps become empty paragraphs of 20 half points, counted against 20.8.
TEST(PageRTF, FlowingGaps) {
    {
        CPilotePage pilote("ecart.rtf", false);
        pilote.bTexte({0, 0, 1000, 1000}, u"a");
        // a ends at 1000, so the gap is 10000 microns or 50 half points, written as 20 + 20 + 10.
        pilote.bTexte({0, 11000, 1000, 1000}, u"b");
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\plain a\\par \\pard\\fs20\\par \\pard\\fs20\\par \\pard\\fs10\\par \\pard"
                                             "\\plain b\\par \\pard}");
    }
    {
        // The first object's top is a gap of its own.
        CPilotePage pilote("ecart_premier.rtf", false);
        pilote.bTexte({0, 10000, 1000, 1000}, u"a");
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\fs20\\par \\pard\\fs20\\par \\pard\\fs10\\par \\pard\\plain a\\par \\pard}");
    }
}

TEST(PageRTF, SpacingLines) {
    // The rows agree with two counts: whole lines are the value divided by 20.8, and the last line
    // takes the value modulo 20. So 50 gives 2 lines and 10, 21 gives 1 line and 1, and 20, being
    // less than 20.8, gives no whole line and a last one of 0.
    const struct {
        LONG nDemiPoints;
        const char* pszAttendu;
    } tab[] = {
        {50, "\\fs20\\par \\pard\\fs20\\par \\pard\\fs10\\par \\pard"},
        {20, "\\fs0\\par \\pard"},
        {21, "\\fs20\\par \\pard\\fs1\\par \\pard"},
        {1, "\\fs1\\par \\pard"},
    };
    for (const auto& e : tab) {
        CPilotePage pilote("espacement.rtf", true);
        // Called directly, the spacing lands before the font table, which is not written until the
        // page closes.
        pilote.page().vEcritEspacement(e.nDemiPoints);
        EXPECT_EQ(pilote.sFerme(), "{\\rtf" + std::string(e.pszAttendu) + "{\\fonttbl{\\f0 }}{\\colortbl ;}\\viewkind1}")
            << e.nDemiPoints;
    }
}

TEST(PageRTF, PageBreaksInFlowingLayout) {
    CPilotePage pilote("sauts.rtf", false);
    // Breaks before the first object leave no \page; the one between a and b does.
    EXPECT_TRUE(pilote.page().bNouvellePage());
    EXPECT_TRUE(pilote.page().bNouvellePage());
    pilote.bTexte({0, 0, 1000, 1000}, u"a");
    pilote.page().bNouvellePage();
    pilote.bTexte({0, 0, 1000, 1000}, u"b");
    EXPECT_EQ(pilote.page().nGetNombreObjets(), 4);
    EXPECT_EQ(pilote.sFerme(), kEntete + "\\plain a\\par \\pard\\page\\plain b\\par \\pard}");
}

TEST(PageRTF, TabStopsOfALine) {
    {
        CPilotePage pilote("tabs.rtf", false);
        // Both texts have the same top and so share a line. Their left edges, 5000 and 20000
        // microns, become the stops 283 and 1134, each reached by a \tab.
        pilote.bTexte({5000, 0, 10000, 1000}, u"a");
        pilote.bTexte({20000, 0, 10000, 1000}, u"b");
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\tx283\\tx1134\\plain \\tab a\\plain \\tab b\\par \\pard}");
    }
    {
        CPilotePage pilote("tabs_zero.rtf", false);
        pilote.bTexte({0, 0, 10000, 1000}, u"a");
        pilote.bTexte({20000, 0, 10000, 1000}, u"b");
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\tx1134\\plain a\\plain \\tab b\\par \\pard}");
    }
    {
        // Centred and right-aligned objects take a centred or right tab stop, and line breaks
        // return to it.
        CPolice clCentre(2), clDroite(3);
        CPilotePage pilote("tabs_alignes.rtf", false);
        // The centred stop lies in the middle of the box, at 5000 microns or 283 twips, and the
        // right one at the right edge, at 30000 or 1701. The break inside the first text repeats
        // the \tab, so b is centred as well.
        pilote.bTexte({0, 0, 10000, 1000}, u"a\r\nb", clCentre.p());
        pilote.bTexte({20000, 0, 10000, 1000}, u"c", clDroite.p());
        EXPECT_EQ(pilote.sFerme(), "{\\rtf{\\fonttbl{\\f0 }{\\f1 }{\\f2 }}{\\colortbl ;}\\tqc\\tx283\\tqr\\tx1701"
                                   "\\plain \\tab \\f1 a\\par \\tab b\\plain \\tab \\f2 c\\par \\pard}");
    }
}

TEST(PageRTF, TableRows) {
    {
        // Two cells apart by more than a twip: the gap is an empty cell.
        CPilotePage pilote("tableau.rtf", false);
        // \cellx gives right edges: the first cell ends at 11000 microns or 623 twips, the gap at
        // 20000 or 1134, the second cell at 30000 or 1701. Without a \cell for the gap, b would
        // fall into the wrong column.
        pilote.bTexte({1000, 0, 10000, 5000}, u"a", nullptr, true);
        pilote.bTexte({20000, 0, 10000, 5000}, u"b", nullptr, true);
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\trowd\\trleft56\\trrh-283\\cellx623\\cellx1134\\cellx1701"
                                             "\\plain \\pard\\intbl a\\cell"
                                             "\\plain \\cell \\pard\\intbl b\\cell\\row\\pard}");
    }
    // The first row ends at 5000, so the second starts at 6000 or 6001, and one micron decides
    // whether a spacing paragraph stands between them.
    for (LONG nEcart : {1000, 1001}) {
        // Rows 1000 or less apart follow each other without spacing.
        CPilotePage pilote("tableau_rangees.rtf", false);
        pilote.bTexte({0, 0, 10000, 5000}, u"a", nullptr, true);
        pilote.bTexte({0, 5000 + nEcart, 10000, 5000}, u"b", nullptr, true);
        const std::string sRangee2 = nEcart == 1000 ? "\\trowd\\trleft0\\trrh-283\\cellx567"
                                                    : "\\fs3\\par \\pard\\trowd\\trleft0\\trrh-283\\cellx567";
        EXPECT_EQ(pilote.sFerme(), kEntete + "\\trowd\\trleft0\\trrh-283\\cellx567\\plain \\pard\\intbl a\\cell\\row\\pard" +
                                       sRangee2 + "\\plain \\pard\\intbl b\\cell\\row\\pard}")
            << nEcart;
    }
}

// Cell colours come from the container's style; colours without a table number write nothing.
namespace {
// One object plays all three links of the chain, so pGetElement and pGetStyle answer the object
// itself. It lives on the stack, and its fixed counts never reach 0.
struct CConteneurCouleurs : IObjetConteneur, IElementConteneur, IStyleConteneur {
    BYTE aBords[4][20] = {};
    DWORD dwFond;
    explicit CConteneurCouleurs(DWORD dwFondCellule, DWORD dwBord) : dwFond(dwFondCellule) {
        for (auto& b : aBords) std::memcpy(b + 16, &dwBord, 4);
    }
    LONG vAddRef() override { return 2; }
    LONG vRelease() override { return 1; }
    IElementConteneur* pGetElement() override { return this; }
    IStyleConteneur* pGetStyle() override { return this; }
    const void* pGetBordHaut() override { return aBords[0]; }
    const void* pGetBordGauche() override { return aBords[1]; }
    const void* pGetBordBas() override { return aBords[2]; }
    const void* pGetBordDroit() override { return aBords[3]; }
    const DWORD* pGetCouleurFond() override { return &dwFond; }
};
} // namespace

TEST(PageRTF, CellColours) {
    // Red is the low byte: 0x000000FF becomes \red255 and 0x00FF0000 becomes \blue255. The values
    // of the second container have a non-zero top byte and get no entry in the colour table.
    CConteneurCouleurs clRouge(0x000000FF, 0x00FF0000), clSysteme(0xFF000005, 0xFFFFFFFF);
    CPilotePage pilote("couleurs.rtf", false);
    stOBJETPAGE o;
    o.nType = 1; // kind 0 with a container would be a shifted object
    o.boite = {0, 0, 10000, 5000};
    o.pszTexte = u"a";
    o.bTableau = true;
    o.pConteneur = &clRouge;
    EXPECT_TRUE(pilote.bAjoute(o));
    o.boite = {10000, 0, 10000, 5000};
    o.pConteneur = &clSysteme;
    EXPECT_TRUE(pilote.bAjoute(o));
    EXPECT_EQ(pilote.sFerme(), "{\\rtf{\\fonttbl{\\f0 }{\\f1 }{\\f2 }{\\f3 }}{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                               "\\trowd\\trleft0\\trrh-283\\clcbpat1\\clbrdrt\\brdrs\\brdrcf2\\clbrdrb\\brdrs\\brdrcf2"
                               "\\clbrdrl\\brdrs\\brdrcf2\\clbrdrr\\brdrs\\brdrcf2\\cellx567\\cellx1134"
                               "\\plain \\pard\\intbl a\\cell\\plain \\pard\\intbl a\\cell\\row\\pard}");
}

// A shifted object (kind 0 inside a frame container) is added twice: once as given, once as
// the part past the container, carrying the container's text.
namespace {
struct CTexteCadre : IObjetTexteConteneur {
    const char16_t* psGetTexte() override { return u"dans le cadre"; }
};
struct CCadreRuntime : IObjetConteneur {
    LONG nType = kTypeObjetCadre;
    CTexteCadre clTexte;
    LONG nGetType() override { return nType; }
    IObjetTexteConteneur* pGetObjetTexte() override { return &clTexte; }
};
} // namespace

TEST(PageRTF, ShiftedObjects) {
    CCadreRuntime clCadre;
    CPolice clPolice2(3);
    {
        CPilotePage pilote("decale.rtf", true);
        // Filled here and not through bAjoute, because the caller's object is read again after the
        // call.
        IParamObjet* p = pilote.page().pGetParamObjet();
        p->vSetType(0);
        p->vSetX(1000);
        p->vSetY(2000);
        p->vSetLargeur(8000);
        p->vSetHauteur(3000);
        p->vSetMot64(5000); // a
        p->vSetMot68(1000); // b
        p->vSetPolice2(clPolice2.p());
        p->vSetConteneur(&clCadre);
        p->vSetTexte(u"x");
        EXPECT_TRUE(pilote.page().bAjouteObjet(p));
        // dx = 1000 + 8000 - 5000, dy = 2000 + 3000 - 1000; the width first became 8000 - dx.
        EXPECT_EQ(p->pGetConteneur(), nullptr);
        // The call turns the caller's object into the second part. It starts at (5000, 1000), the
        // values given to vSetMot64 and vSetMot68, and measures dx by dy, 4000 by 4000, so it ends
        // at the old right and bottom edges, 9000 and 5000.
        EXPECT_EQ(p->nGetX(), 5000);
        EXPECT_EQ(p->nGetY(), 1000);
        EXPECT_EQ(p->nGetLargeur(), 4000);
        EXPECT_EQ(p->nGetHauteur(), 4000);
        EXPECT_EQ(p->pGetPolice(), clPolice2.p());
        EXPECT_EQ(std::u16string(p->psGetTexte()), u"dans le cadre");
        // Released before the file is written: the page works from its own copies by now.
        p->vRelease();
        EXPECT_EQ(pilote.page().nGetNombreObjetsPage(), 2);
        EXPECT_EQ(pilote.sFerme(), "{\\rtf{\\fonttbl{\\f0 }{\\f1 }}{\\colortbl ;}\\viewkind1"
                                   "\\par \\pard\\plain\\posx56\\posy113\\absw227\\absh-170 x"
                                   "\\par \\pard\\plain\\posx283\\posy56\\absw227\\absh-226\\qr \\f1 dans le cadre}");
    }
    {
        // Any other container: the first part only, and the answer 0.
        clCadre.nType = 3;
        CPilotePage pilote("decale_autre.rtf", true);
        stOBJETPAGE o;
        o.boite = {1000, 2000, 8000, 3000};
        o.pszTexte = u"x";
        o.pConteneur = &clCadre;
        // FALSE does not mean that nothing was added, as the count of 1 shows.
        EXPECT_FALSE(pilote.bAjoute(o));
        EXPECT_EQ(pilote.page().nGetNombreObjetsPage(), 1);
    }
}

// A frame is not written; an object in a table inside it becomes the cell covering it.
TEST(PageRTF, FramesGiveTheirBoxToCells) {
    CPilotePage pilote("cadre.rtf", false);
    stOBJETPAGE o;
    o.nType = kTypeObjetCadre;
    o.boite = {1000, 1000, 20000, 10000};
    o.pszTexte = u"jamais";
    EXPECT_TRUE(pilote.bAjoute(o));
    EXPECT_EQ(pilote.page().nGetNombreObjetsPage(), 0);
    // The cell takes the frame's box: left 1000 or 56 twips, right 21000 or 1190, height 10000 or
    // 567. The text keeps its place through a tab stop at 3000 - 1000 = 2000 microns, 113 twips.
    // The 1000 microns above the frame give the \fs3 line.
    pilote.bTexte({3000, 2000, 5000, 1000}, u"a", nullptr, true);
    EXPECT_EQ(pilote.sFerme(), kEntete + "\\fs3\\par \\pard\\trowd\\trleft56\\trrh-567\\cellx1190"
                                         "\\plain \\pard\\intbl \\tx113\\tab a\\cell\\row\\pard}");
}

// Opening again forgets what an unfinished page held; destruction frees it (the sanitizer
// build sees leaks).
TEST(PageRTF, ReopeningEmptiesThePage) {
    CPilotePage pilote("reouvert.rtf", false);
    pilote.bTexte({0, 0, 1000, 1000}, u"perdu");
    EXPECT_EQ(pilote.page().nGetNombreObjetsPage(), 1);
    IParamPage* pPage = pilote.page().pCreeParamPage();
    // Widens byte by byte, which is right for ASCII paths. Both iterators must come from the same
    // string.
    const std::u16string sChemin(pilote.sChemin().begin(), pilote.sChemin().end());
    EXPECT_TRUE(pilote.page().bOuvre(sChemin.c_str(), pPage));
    pPage->vRelease();
    EXPECT_EQ(pilote.page().nGetNombreObjetsPage(), 0);
    EXPECT_EQ(pilote.sFerme(), kEntete + "\\par \\pard}");
    // Added after the close, so it is never written and is left for the page's destruction to
    // free.
    pilote.bTexte({0, 0, 1000, 1000}, u"jamais ecrit");
}

TEST(PageRTF, OpenFailures) {
    CPageRTF clPage;
    // The folder must not exist, so that creating the file fails; the close further down then has
    // no open page to write.
    EXPECT_FALSE(clPage.bOuvre(u"/nonexistent-folder/x.rtf", nullptr));
    EXPECT_FALSE(clPage.bAjouteObjet(nullptr));
    EXPECT_FALSE(clPage.bEcritEtFerme());
}

// Hostile geometry: edges at the ends of 32 bits, negative sizes, cells and alignments mixed;
// the sanitizer build watches the arithmetic, the file must still hold together.
TEST(PageRTF, ExtremeGeometry) {
    // The ends of the 32-bit range are mixed with small values, so sums such as left plus width
    // leave the range in some draws and not in others.
    const LONG tabValeurs[] = {INT32_MIN, -100000, -1, 0, 1, 999, 25400, 2000000, INT32_MAX};
    const int nValeurs = int(std::size(tabValeurs));
    CPolice clCentre(2, 0x00112233, 6), clDroite(3, 0xFFFFFFFF, 7), clJustifie(4);
    IStyleCSS* tabPolices[] = {nullptr, clCentre.p(), clDroite.p(), clJustifie.p()};
    // A fixed seed makes a failure repeat on the next run. It is declared outside the loop over
    // the layouts, so the second layout carries on the sequence and gets other objects.
    uint32_t nGraine = 12345;
    auto nHasard = [&nGraine](int n) {
        // Unsigned arithmetic wraps by definition; the same product in a signed type would
        // overflow.
        nGraine = nGraine * 1103515245u + 12345u;
        return int((nGraine >> 16) % uint32_t(n));
    };
    for (bool bAbsolu : {false, true}) {
        CPilotePage pilote(bAbsolu ? "extremes_absolu.rtf" : "extremes.rtf", bAbsolu);
        for (int i = 0; i < 300; i++) {
            stOBJETPAGE o;
            o.nType = nHasard(4) == 0 ? kTypeObjetCadre : nHasard(2);
            // Tops stay within a page or two, so that the gaps stay small files.
            o.boite = {tabValeurs[nHasard(nValeurs)], nHasard(3) * 20000 - 10000, tabValeurs[nHasard(nValeurs)],
                       nHasard(2) == 0 ? tabValeurs[nHasard(nValeurs)] : 5000};
            o.pszTexte = nHasard(3) == 0 ? nullptr : u"t\r\n%d\t\\";
            o.pPolice = tabPolices[nHasard(4)];
            o.bTableau = nHasard(2) == 0;
            // The answer is not checked: what counts here is that the finished file holds
            // together.
            pilote.bAjoute(o);
            if (nHasard(40) == 0) pilote.page().bNouvellePage();
        }
        const std::string s = pilote.sFerme();
        EXPECT_EQ(qxtest::sDefautStructure(s), "") << bAbsolu;
        // Two signs in a row would mean a negative number written after a word that brings its own
        // minus, such as \absh-.
        EXPECT_EQ(s.find("--"), std::string::npos) << bAbsolu;
        // The texts come through as written, never as formats.
        EXPECT_NE(s.find("%d\\tab \\\\"), std::string::npos) << bAbsolu;
        // A percent sign doubled for a printf-style format must be single again in the file.
        EXPECT_EQ(s.find("%%"), std::string::npos) << bAbsolu;
    }
}
