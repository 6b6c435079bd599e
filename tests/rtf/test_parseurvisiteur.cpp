// The model builder: runs and their formats, paragraph and line ends, tabulations, pictures
// and their goal sizes, bookmarks, page breaks, special characters and code pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtf/documentrtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/tablertf.h"
#include "tests/common/test_support.h"
#include "tests/rtf/construit_modele.h"

namespace {

std::u16string sTexte(CElemLogiqueRTF* p) {
    CTString s;
    return p != nullptr ? std::u16string(p->sGetTexteBrut(&s)) : u"<null>";
}

// The model as one line per element: kind and text.
std::u16string sModele(CDocumentRTF& clDoc) {
    std::u16string r;
    for (int i = 0; i < clDoc.nGetNombre(); i++) {
        CElemLogiqueRTF* p = clDoc.pElement(i);
        if (p->pGetTabulation() != nullptr)
            r += u"[tab" + std::u16string(1, char16_t(u'0' + p->pGetTabulation()->nGetNbTabulations())) + u"]";
        else if (p->bEstSautDePage())
            r += u"[page]";
        else if (p->pGetImage() != nullptr)
            r += u"[pict]";
        else if (p->pGetBookmark() != nullptr)
            r += p->pGetBookmark()->bEstDebut() ? u"[bkmk+]" : u"[bkmk-]";
        else
            r += u"\"" + sTexte(p) + u"\"";
    }
    return r;
}

const CHARFORMAT2W& stCar(CDocumentRTF& clDoc, int i) {
    return clDoc.pElement(i)->pGetTexte()->stGetFormatCaractere();
}

// A 2 x 3 pixel PNG.
constexpr const char* kPNG = "89504e470d0a1a0a0000000d4948445200000002000000030802000000368849d60000001049444154789c63f8"
                             "cfc000440c28140044d005fba4cfde800000000049454e44ae426082";

TEST(ModeleRTF, RunsDeFormat) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a{\\b gras}b{c}d}"), 1);
    // An opening brace leaves the run open; a closing one ends it.
    EXPECT_EQ(sModele(clDoc), u"\"a\"\"gras\"\"bc\"\"d\"");
    EXPECT_EQ(stCar(clDoc, 0).dwMask & CFM_BOLD, 0u);
    EXPECT_NE(stCar(clDoc, 1).dwMask & CFM_BOLD, 0u);
    EXPECT_EQ(stCar(clDoc, 2).dwMask & CFM_BOLD, 0u);
    EXPECT_EQ(stCar(clDoc, 0).yHeight, 200);
    EXPECT_EQ(std::u16string(stCar(clDoc, 0).szFaceName), u"Arial");
}

TEST(ModeleRTF, RunsDeMemeFormatPartagentLeursEnregistrements) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 a{\\b g}b{\\b h}c}"), 1);
    ASSERT_EQ(sModele(clDoc), u"\"a\"\"g\"\"b\"\"h\"\"c\"");
    // One block for the plain runs, one for the bold ones.
    EXPECT_EQ(&stCar(clDoc, 0), &stCar(clDoc, 2));
    EXPECT_EQ(&stCar(clDoc, 2), &stCar(clDoc, 4));
    EXPECT_EQ(&stCar(clDoc, 1), &stCar(clDoc, 3));
    EXPECT_NE(&stCar(clDoc, 0), &stCar(clDoc, 1));
    // A change to one run leaves the others as they were.
    clDoc.pElement(2)->pGetTexte()->vSetItalique(1);
    EXPECT_NE(stCar(clDoc, 2).dwMask & CFM_ITALIC, 0u);
    EXPECT_EQ(stCar(clDoc, 0).dwMask & CFM_ITALIC, 0u);
    EXPECT_EQ(stCar(clDoc, 4).dwMask & CFM_ITALIC, 0u);
    EXPECT_EQ(std::u16string(stCar(clDoc, 2).szFaceName), u"Arial");
}

TEST(ModeleRTF, FinsDeParagrapheEtDeLigne) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1\\sa120 a\\par b\\line c}"), 1);
    EXPECT_EQ(sModele(clDoc), u"\"a\n\"\"b\nc\"");
    const auto& p0 = clDoc.pElement(0)->pGetTexte()->stGetFormatParagraphe();
    const auto& p1 = clDoc.pElement(1)->pGetTexte()->stGetFormatParagraphe();
    EXPECT_EQ(p0.dySpaceAfter, 120);
    EXPECT_EQ(p1.dySpaceAfter, 0);
    CXYString<char16_t> s;
    clDoc.vGetTexteBrut(&s);
    EXPECT_EQ(std::u16string(s.psz()), u"a\r\nb\r\nc");
}

// A \u character, a symbol and a special character after a paragraph end open the next
// paragraph's run with their own formatting.
TEST(ModeleRTF, CaracteresApresFinDeParagraphe) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1 a\\par\\b\\u8364?x\\par\\{\\par\\emdash\\par\\'41}"), 1);
    EXPECT_EQ(sModele(clDoc), u"\"a\n\"\"\u20ACx\n\"\"{\n\"\"\u2014\n\"\"A\"");
    EXPECT_NE(stCar(clDoc, 1).dwMask & CFM_BOLD, 0u);
}

TEST(ModeleRTF, CaracteresSpeciaux) {
    const struct {
        const char* pszRTF;
        const char16_t* pszTexte;
    } tab[] = {
        {"{\\rtf1 \\emdash\\endash}", u"\u2014\u2013"},
        {"{\\rtf1 \\rquote\\lquote\\ldblquote\\rdblquote\\bullet}", u"'\u2018\u201C\u201D\u2022"},
        {"{\\rtf1 a\\~b\\-c\\_d\\\\\\{\\}}", u"a\u00A0b-c_d\\{}"},
        // The fallback of \u: bytes and symbols, line ends not counted.
        {"{\\rtf1\\uc2 \\u8364\r\n\\'80\\{z}", u"\u20ACz"},
        {"{\\rtf1\\uc1 \\u8364\\~z}", u"\u20ACz"},
        // A backslash before a line end is a paragraph mark.
        {"{\\rtf1 a\\\nb}", u"a\r\nb"},
    };
    for (const auto& c : tab) {
        CDocumentRTF clDoc;
        ASSERT_EQ(nConstruit(clDoc, c.pszRTF), 1) << c.pszRTF;
        CXYString<char16_t> s;
        clDoc.vGetTexteBrut(&s);
        EXPECT_EQ(std::u16string(s.psz()), std::u16string(c.pszTexte)) << c.pszRTF;
    }
}

// Text in a font without \fcharset is in the \ansicpg page; 0xA1 alone falls back to it.
TEST(ModeleRTF, PagesDeCode) {
    const struct {
        const char* pszRTF;
        const char16_t* pszTexte;
    } tab[] = {
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 \\'c0\\'e1}", u"\u0410\u0431"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'c0}", u"\u0410"},
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 \\'a1}", u"\u00A1"},
        // Baltic has no 0xA1: the document's page holds it, or a blank.
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset186 Arial;}}\\f0 \\'a1}", u"\u00A1"},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset186 Arial;}}\\f0 \\'a1}", u" "},
        {"{\\rtf1\\ansi\\ansicpg1257{\\fonttbl{\\f0\\fcharset186 Arial;}}\\f0 \\'a1x}", u" x"},
        // A lead byte of a double-byte page stays with its pair.
        {"{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 \\'a1\\'a2}", u"\u3001"},
    };
    for (const auto& c : tab) {
        CDocumentRTF clDoc;
        ASSERT_EQ(nConstruit(clDoc, c.pszRTF), 1) << c.pszRTF;
        CXYString<char16_t> s;
        clDoc.vGetTexteBrut(&s);
        EXPECT_EQ(std::u16string(s.psz()), std::u16string(c.pszTexte)) << c.pszRTF;
    }
}

TEST(ModeleRTF, Tabulations) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1\\deftab360\\tx1000\\tx2000 a\\tab\\tab b}"), 1);
    EXPECT_EQ(sModele(clDoc), u"\"a\"[tab1][tab1]\"b\"");
    CElemLogiqueRTF_Tabulation* p = clDoc.pElement(1)->pGetTabulation();
    ASSERT_EQ(p->tabGetTaquets().nGetNombre(), 2);
    EXPECT_EQ(p->tabGetTaquets()[0], 1000);
    EXPECT_EQ(p->tabGetTaquets()[1], 2000);
    EXPECT_EQ(p->nGetLargeurDefaut(), 360);
    CXYString<char16_t> s;
    clDoc.vGetTexteBrut(&s);
    EXPECT_EQ(std::u16string(s.psz()), u"a\t\tb");
}

// Each tabulation has the stops its paragraph had when it came; the tabulations of a
// paragraph share one list while it only grows (a copy each cost the square of the stops).
TEST(ModeleRTF, TaquetsDesTabulations) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1\\tx1000\\tx2000 a\\tab b\\tab\\tx3000 c\\tab\\pard\\tx500 d\\tab\\pard e\\tab}"), 1);
    std::vector<std::vector<int>> taquets;
    for (int i = 0; i < clDoc.nGetNombre(); i++)
        if (CElemLogiqueRTF_Tabulation* p = clDoc.pElement(i)->pGetTabulation())
            taquets.emplace_back(p->tabGetTaquets().begin(), p->tabGetTaquets().end());
    const std::vector<std::vector<int>> attendus = {{1000, 2000}, {1000, 2000}, {1000, 2000, 3000}, {500}, {}};
    EXPECT_EQ(taquets, attendus);

    std::string sRTF = "{\\rtf1 ";
    for (int i = 1; i <= 3000; i++) sRTF += "\\tx" + std::to_string(i * 10) + "\\tab x";
    CDocumentRTF clGrand;
    ASSERT_EQ(nConstruit(clGrand, sRTF + "}"), 1);
    const int* pListe = nullptr;
    int nTabs = 0;
    for (int i = 0; i < clGrand.nGetNombre(); i++)
        if (CElemLogiqueRTF_Tabulation* p = clGrand.pElement(i)->pGetTabulation()) {
            ++nTabs;
            const auto t = p->tabGetTaquets();
            ASSERT_EQ(t.nGetNombre(), nTabs);
            EXPECT_EQ(t[nTabs - 1], nTabs * 10);
            if (pListe == nullptr) pListe = t.p;
            EXPECT_EQ(t.p, pListe);
        }
    EXPECT_EQ(nTabs, 3000);
}

TEST(ModeleRTF, Images) {
    const std::string sPNG = kPNG;
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1 a{\\pict\\pngblip\\picwgoal1440\\pichgoal720\\picscalex50 " + sPNG +
                                    "}{\\pict\\pngblip\\picwgoal1440\\pichgoal720 " + sPNG +
                                    "}{\\pict\\pngblip " + sPNG + "}{\\pict\\pngblip\\picscalex200 " + sPNG + "}b}"),
              1);
    EXPECT_EQ(sModele(clDoc), u"\"a\"[pict][pict][pict][pict]\"b\"");
    const int tabAttendu[4][2] = {{720, 720}, {1440, 720}, {30, 45}, {60, 45}};
    for (int i = 0; i < 4; i++) {
        CElemLogiqueRTF_Image* p = clDoc.pElement(1 + i)->pGetImage();
        EXPECT_EQ(p->nGetLargeurBut(), tabAttendu[i][0]) << i;
        EXPECT_EQ(p->nGetHauteurBut(), tabAttendu[i][1]) << i;
        IImage* pImage = p->pGetObjetImage();
        ASSERT_NE(pImage, nullptr);
        pImage->vRelease();
    }
}

TEST(ModeleRTF, CouleursEtRetraits) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\li100\\fi-50\\qc\\cf1 a}"), 1);
    ASSERT_EQ(clDoc.nGetNombre(), 1);
    CElemLogiqueRTF_Texte* p = clDoc.pElement(0)->pGetTexte();
    EXPECT_EQ(p->stGetFormatCaractere().crTextColor, 0x0000FFu);
    EXPECT_EQ(p->dwGetCouleurFond(), -1);
    // 100 twips pass through whole pixels at 96 dots per inch.
    EXPECT_EQ(p->stGetFormatParagraphe().dxOffset, 105);
    EXPECT_EQ(p->stGetFormatParagraphe().dxStartIndent, -45);
    EXPECT_EQ(p->stGetFormatParagraphe().wAlignment, PFA_CENTER);
}

TEST(ModeleRTF, SignetsEtSautsDePage) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1 a{\\*\\bkmkstart nom}b{\\*\\bkmkend nom}c\\page d}"), 1);
    EXPECT_EQ(sModele(clDoc), u"\"a\"[bkmk+]\"b\"[bkmk-]\"c\"[page]\"d\"");
    EXPECT_EQ(std::u16string(clDoc.pElement(1)->pGetBookmark()->psGetNom()->psz()), u"nom");
}

// A bookmark's name is decoded in the page of the text around it, through the units the page
// gives each byte, or through the page itself: both give the same names.
TEST(ModeleRTF, NomsDeSignets) {
    struct stCAS {
        const char* pszTete; // fonts and the text before the name
        const char* pszNom;
        std::u16string sAttendu;
    };
    const std::string sLong(70, 'n');
    const stCAS tabCas[] = {
        {"\\ansi x", "nom", u"nom"},
        {"\\ansi x", "caf\\'e9", u"caf\u00e9"},
        {"\\ansi", "caf\\'e9", u"caf\u00e9"}, // no text decoded yet
        {"\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 x", "\\'e0\\'e9", u"\u0430\u0439"},
        {"{\\fonttbl{\\f0\\fcharset128 MS Mincho;}}\\f0 x", "a\\'82\\'a0", u"a\u3042"},
        {"{\\fonttbl{\\f0\\fcharset2 Symbol;}}\\f0 x", "caf\\'e9", u"caf\u00e9"},
        {"\\ansi x", sLong.c_str(), std::u16string(70, u'n')},
        {"\\ansi x", "", u""},
    };
    for (const stCAS& c : tabCas)
        for (bool bRuns : {true, false}) {
            CParseurRtfVisteur::vActiveTexteParRun(bRuns);
            CDocumentRTF clDoc;
            const int bLu = nConstruit(clDoc, std::string("{\\rtf1") + c.pszTete + "{\\*\\bkmkstart " + c.pszNom + "}y}");
            CParseurRtfVisteur::vActiveTexteParRun(true);
            ASSERT_EQ(bLu, 1) << c.pszNom;
            const CElemLogiqueRTF_Bookmark* pSignet = nullptr;
            for (int i = 0; i < clDoc.nGetNombre() && pSignet == nullptr; i++) pSignet = clDoc.pElement(i)->pGetBookmark();
            ASSERT_NE(pSignet, nullptr) << c.pszNom;
            EXPECT_EQ(std::u16string(pSignet->psGetNom()->psz()), c.sAttendu) << c.pszTete << " " << c.pszNom << " " << bRuns;
        }
}

// Text of an in-table paragraph that no row holds stays in the document.
TEST(ModeleRTF, TexteEnTableauSansLigne) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1 \\intbl a\\pard b}"), 1);
    EXPECT_EQ(sModele(clDoc), u"\"a\"\"b\"");
}

// A quotation mark in italic Times New Roman is measured on its own: it ends a run.
TEST(ModeleRTF, GuillemetItalique) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}\\f0\\i a\"b{\\f1 c\"d}}"), 1);
    EXPECT_EQ(sModele(clDoc), u"\"a\"\"\"\"\"b\"\"c\"d\"");
}

TEST(ModeleRTF, TexteAvantToutePolice) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1{\\fonttbl{\\f0 Courier New;}}a}"), 1);
    ASSERT_EQ(clDoc.nGetNombre(), 1);
    EXPECT_EQ(std::u16string(stCar(clDoc, 0).szFaceName), u"Courier New");
    EXPECT_EQ(stCar(clDoc, 0).yHeight, 240);
}

} // namespace

namespace {

TEST(ModeleRTF, LignesDeTableau) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1 avant\\par\\trowd\\cellx1000\\cellx3000\\intbl a\\line b\\cell c\\cell\\row"
                                "\\pard apres}"),
              1);
    ASSERT_EQ(clDoc.nGetNombre(), 3);
    EXPECT_EQ(sTexte(clDoc.pElement(0)), u"avant\n");
    CElemLogiqueRTF_Table* pLigne = clDoc.pElement(1)->pGetTable();
    ASSERT_NE(pLigne, nullptr);
    ASSERT_EQ(pLigne->nGetNbCellules(), 2);
    EXPECT_EQ(pLigne->pGetCellule(0)->m_nLargeur, 1000);
    EXPECT_EQ(pLigne->pGetCellule(1)->m_nLargeur, 2000);
    EXPECT_EQ(sTexte(clDoc.pElement(2)), u"apres");
    // The cell's line break is converted to CR LF once.
    CXYString<char16_t> s;
    clDoc.vGetTexteBrut(&s);
    EXPECT_EQ(std::u16string(s.psz()), u"avant\r\na\r\nb\tc\t\r\napres");
}

// Rows of one definition share their format and their cells' records; a cell that differs has
// its own, and a change to one row leaves the others.
TEST(ModeleRTF, LignesDeMemeDefinitionPartagent) {
    CDocumentRTF clDoc;
    const std::string sLigne = "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw10 \\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row ";
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1" + sLigne + sLigne +
                                    "\\trowd\\trgaph108\\clbrdrt\\brdrs\\brdrw30 \\cellx1000\\cellx3000\\intbl a\\cell b\\cell\\row}"),
              1);
    ASSERT_EQ(clDoc.nGetNombre(), 3);
    CElemLogiqueRTF_Table* tab[3];
    for (int i = 0; i < 3; i++) {
        tab[i] = clDoc.pElement(i)->pGetTable();
        ASSERT_NE(tab[i], nullptr);
        ASSERT_EQ(tab[i]->nGetNbCellules(), 2);
    }
    EXPECT_EQ(&tab[0]->stFormat(), &tab[1]->stFormat());
    EXPECT_EQ(&tab[1]->stFormat(), &tab[2]->stFormat());
    EXPECT_EQ(tab[0]->stFormat().nEcart, 108);
    EXPECT_EQ(&tab[0]->pGetCellule(0)->clCellule(), &tab[1]->pGetCellule(0)->clCellule());
    EXPECT_EQ(&tab[0]->pGetCellule(1)->clCellule(), &tab[1]->pGetCellule(1)->clCellule());
    EXPECT_NE(&tab[1]->pGetCellule(0)->clCellule(), &tab[2]->pGetCellule(0)->clCellule());
    EXPECT_EQ(tab[1]->pGetCellule(0)->clCellule().tabBordures[0].nLargeur, 10);
    EXPECT_EQ(tab[2]->pGetCellule(0)->clCellule().tabBordures[0].nLargeur, 30);
    EXPECT_EQ(tab[2]->pGetCellule(1)->clCellule().nBordDroit, 3000);
    tab[1]->pGetCellule(0)->clModifieCellule().nFond = 5;
    EXPECT_EQ(tab[1]->pGetCellule(0)->clCellule().nFond, 5);
    EXPECT_EQ(tab[0]->pGetCellule(0)->clCellule().nFond, -1);
}

// A \trowd that ends a row that received nothing leaves it empty (hidden); a centred row is marked.
TEST(ModeleRTF, LignesVidesEtCentrees) {
    CDocumentRTF clDoc;
    ASSERT_EQ(nConstruit(clDoc, "{\\rtf1\\trowd\\trowd\\trqc\\cellx500\\intbl x\\cell\\row}"), 1);
    ASSERT_EQ(clDoc.nGetNombre(), 2);
    CElemLogiqueRTF_Table* pVide = clDoc.pElement(0)->pGetTable();
    CElemLogiqueRTF_Table* pLigne = clDoc.pElement(1)->pGetTable();
    ASSERT_NE(pVide, nullptr);
    ASSERT_NE(pLigne, nullptr);
    EXPECT_EQ(pVide->bEstVide(), 1);
    EXPECT_EQ(pLigne->m_bCentre, 1);
    EXPECT_EQ(pLigne->nGetNbCaract(0, -1), 1);
}

} // namespace
