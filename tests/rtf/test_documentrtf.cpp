// The logical RTF document and its elements: defaults, references, formats, counting,
// slicing, the plain text, fonts of runs and picture data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/texte.h"
#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/police.h"
#include "tests/common/test_support.h"
#include "tests/rtf/peintre_factice.h"

namespace {

// The element comes back with its single birth reference still unspent. The caller must hand it to
// vAjouteElement, which takes it over, or end it with dwRelease.
CElemLogiqueRTF_Texte* pTexte(CDocumentRTF& clDoc, const char16_t* psz) {
    auto* p = new CElemLogiqueRTF_Texte(&clDoc);
    p->vSetTexte(psz);
    return p;
}

std::u16string sTexte(const CElemLogiqueRTF_Texte* p) { return p->sTexte().pszGet(); }

TEST(DocumentRTF, Defauts) {
    CDocumentRTF clDoc;
    // Page measures are in twips, 1440 to the inch: 12240 is 8.5 inches, 15840 is 11 and a margin
    // of 1800 is 1.25.
    EXPECT_EQ(clDoc.m_nLargeurPage, 12240);
    EXPECT_EQ(clDoc.m_nHauteurPage, 15840);
    EXPECT_EQ(clDoc.m_nMargeGauche, 1800);
    EXPECT_EQ(clDoc.m_nMargeDroite, 1800);
    EXPECT_EQ(clDoc.m_nMargeHaut, 1440);
    EXPECT_EQ(clDoc.m_nMargeBas, 1440);
    EXPECT_EQ(clDoc.m_dwReglagesPage, 0u);
    EXPECT_EQ(clDoc.nGetNombre(), 0);

    CElemLogiqueRTF_Texte clTexte(&clDoc);
    // 116 and 188 are the sizes of CHARFORMAT2W and PARAFORMAT2, already filled in at birth. A
    // mask of 0 says that no format has been set yet.
    EXPECT_EQ(clTexte.stGetFormatCaractere().cbSize, 116u);
    EXPECT_EQ(clTexte.stGetFormatParagraphe().cbSize, 188u);
    EXPECT_EQ(clTexte.stGetFormatCaractere().dwMask, 0u);
    EXPECT_EQ(clTexte.pGetDocument(), &clDoc);
}

// Elements are born with one reference (paragraph markers with two); the document gives
// back the one it holds.
TEST(DocumentRTF, References) {
    auto* pDoc = new CDocumentRTF;
    CElemLogiqueRTF_Texte* p = pTexte(*pDoc, u"a");
    EXPECT_EQ(p->nGetCompteur(), 1);
    auto* pPar = new CElemLogiqueRTF_Paragraphe(pDoc, 3);
    EXPECT_EQ(pPar->nGetCompteur(), 2);
    EXPECT_EQ(pPar->nGetNumero(), 3);
    // The document will consume one reference, so the test takes a second to be able to read the
    // counter after the delete. The paragraph marker needs no such call, since it is born with
    // two.
    p->nAddRef();
    pDoc->vAjouteElement(p);
    pDoc->vAjouteElement(pPar);
    // A null element is ignored: the count below stays at 2.
    pDoc->vAjouteElement(nullptr);
    EXPECT_EQ(pDoc->nGetNombre(), 2);
    delete pDoc;
    EXPECT_EQ(p->nGetCompteur(), 1);
    EXPECT_EQ(pPar->nGetCompteur(), 1);
    p->dwRelease();
    pPar->dwRelease();
}

TEST(DocumentRTF, Genres) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte t(&clDoc);
    CElemLogiqueRTF_Tabulation tab(&clDoc);
    CElemLogiqueRTF_SautDePage s(&clDoc);
    CElemLogiqueRTF_Image i(&clDoc);
    CElemLogiqueRTF_Bookmark b(&clDoc, 1, u"signet");
    CElemLogiqueRTF_Paragraphe p(&clDoc, 0);
    // The rows of tabAttendu follow this order. The picture and the bookmark answer 0 to all four
    // questions, so a caller recognises them by pGetImage and pGetBookmark instead.
    CElemLogiqueRTF* tab6[] = {&t, &tab, &s, &i, &b, &p};
    // bEstTexte, bEstTabulation, bEstSautDePage, bEstParagraphe per kind.
    const int tabAttendu[6][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 1}};
    for (int k = 0; k < 6; k++) {
        CElemLogiqueRTF* e = tab6[k];
        EXPECT_EQ(e->bEstTexte(), tabAttendu[k][0]) << k;
        EXPECT_EQ(e->bEstTabulation(), tabAttendu[k][1]) << k;
        EXPECT_EQ(e->bEstSautDePage(), tabAttendu[k][2]) << k;
        EXPECT_EQ(e->bEstParagraphe(), tabAttendu[k][3]) << k;
        EXPECT_EQ(e->pGetCellules(), nullptr);
        EXPECT_EQ(e->pGetTable(), nullptr);
        EXPECT_EQ(e->bVisiteLignes(nullptr, 1), 1);
    }
    EXPECT_EQ(t.pGetTexte(), &t);
    // Tabulations and page breaks are text elements too: pGetTexte returns them although bEstTexte
    // answers 0. Code that wants plain runs alone has to ask bEstTexte.
    EXPECT_EQ(tab.pGetTexte(), &tab);
    EXPECT_EQ(s.pGetTexte(), &s);
    EXPECT_EQ(tab.pGetTabulation(), &tab);
    EXPECT_EQ(s.pGetSautDePage(), &s);
    EXPECT_EQ(i.pGetImage(), &i);
    EXPECT_EQ(i.pGetTexte(), nullptr);
    EXPECT_EQ(b.pGetBookmark(), &b);
    EXPECT_EQ(p.pGetParagraphe(), &p);
    EXPECT_EQ(t.pGetImage(), nullptr);
    // A page break carries a line feed as its text from construction, which is what the counting
    // and the plain text rely on.
    EXPECT_EQ(sTexte(&s), u"\n");
    EXPECT_EQ(b.bEstDebut(), 1);
    EXPECT_TRUE(*b.psGetNom() == u"signet");
    // Bookmarks and paragraph markers place nothing.
    int nConsomme = 9;
    // The count starts at 9, so the 0 read afterwards shows that the call writes it even when
    // nothing is placed.
    EXPECT_EQ(b.nMiseEnPage(nullptr, nullptr, &nConsomme), kMepRien);
    EXPECT_EQ(nConsomme, 0);
    EXPECT_EQ(p.nMiseEnPage(nullptr, nullptr, &nConsomme), kMepRien);
    // The base sub-element is the element itself with a new reference.
    auto* pSignet = new CElemLogiqueRTF_Bookmark(&clDoc, 0, u"s");
    CElemLogiqueRTF* pSous = pSignet->pGetSousElement(1, 1);
    EXPECT_EQ(pSous, pSignet);
    EXPECT_EQ(pSignet->nGetCompteur(), 2);
    EXPECT_EQ(pSignet->dwRelease(), 1);
    EXPECT_EQ(pSignet->dwRelease(), 0);
    // vSetDocument changes the owner.
    CDocumentRTF clAutre;
    t.vSetDocument(&clAutre);
    EXPECT_EQ(t.pGetDocument(), &clAutre);
}

// Counting takes a first unit and a number of units, where -1 means up to the end, and clips both
// to the text.
TEST(DocumentRTF, NombreDeCaracteres) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte t(&clDoc);
    t.vSetTexte(u"abc\n");
    // With the four units of the text, {2, 9} is cut to the 2 that remain, {9, 1} starts past the
    // end and gives 0, and {-3, 2} gives 2, as a start at 0 would.
    struct {
        int nPremier, nNombre, nAttendu;
    } tab[] = {{0, -1, 4}, {0, 2, 2}, {1, -1, 3}, {3, 1, 1}, {3, 5, 1}, {2, 9, 2}, {9, 1, 0}, {-3, 2, 2}};
    for (const auto& c : tab) EXPECT_EQ(t.nGetNbCaract(c.nPremier, c.nNombre), c.nAttendu) << c.nPremier;
    CElemLogiqueRTF_Texte clPuce(&clDoc);
    // A lone bullet is a list marker and counts for no character at all.
    clPuce.vSetTexte(u"\u2022");
    EXPECT_EQ(clPuce.nGetNbCaract(0, -1), 0);

    CElemLogiqueRTF_Tabulation tabu(&clDoc);
    // The text follows the number of tabs: 3 give three tab units, and from unit 1 to the end 3 -
    // 1 = 2 are left. A negative number becomes 0 and leaves the text empty.
    tabu.vSetNbTabulations(3);
    EXPECT_EQ(sTexte(&tabu), u"\t\t\t");
    EXPECT_EQ(tabu.nGetNbCaract(0, -1), 3);
    EXPECT_EQ(tabu.nGetNbCaract(1, 2), 2);
    EXPECT_EQ(tabu.nGetNbCaract(1, -1), 2);
    tabu.vSetNbTabulations(-4);
    EXPECT_EQ(tabu.nGetNbCaract(0, -1), 0);
    EXPECT_EQ(sTexte(&tabu), u"");

    CElemLogiqueRTF_SautDePage s(&clDoc);
    CElemLogiqueRTF_Image i(&clDoc);
    CElemLogiqueRTF_Bookmark b(&clDoc, 0, u"x");
    EXPECT_EQ(s.nGetNbCaract(0, -1), 1);
    // A picture counts as one character whatever range is asked for, even one that starts past it.
    EXPECT_EQ(i.nGetNbCaract(5, 7), 1);
    EXPECT_EQ(b.nGetNbCaract(0, -1), 0);
}

// The two arguments of pGetSousElement are units to take off the front and off the back, not a
// start and a count. On the four units used here, (0, 1) leaves abc and (1, 2) leaves b.
TEST(DocumentRTF, SousElements) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Tabulation t(&clDoc);
    t.vSetTexte(u"abc\n");
    t.vSetGras(1);
    // The slice is a new element with one reference, which the caller releases. It carries the
    // character format and the document of its source, but not its kind.
    auto* p = static_cast<CElemLogiqueRTF_Texte*>(t.pGetSousElement(0, 1));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sTexte(p), u"abc");
    EXPECT_EQ(p->bEstTabulation(), 0); // always a plain run
    EXPECT_EQ(p->bEstTexte(), 1);
    EXPECT_EQ(p->pGetDocument(), &clDoc);
    EXPECT_EQ(p->stGetFormatCaractere().dwMask, CFM_BOLD);
    EXPECT_EQ(p->nGetCompteur(), 1);
    p->dwRelease();
    EXPECT_EQ(t.pGetSousElement(3, 0), nullptr); // only the line feed is left
    p = static_cast<CElemLogiqueRTF_Texte*>(t.pGetSousElement(1, 2));
    EXPECT_EQ(sTexte(p), u"b");
    p->dwRelease();
    // Taking off more than there is gives an element with empty text, not null. Null is the answer
    // when a line feed is all that is left, so callers must be ready for both.
    p = static_cast<CElemLogiqueRTF_Texte*>(t.pGetSousElement(9, 9));
    EXPECT_EQ(sTexte(p), u"");
    p->dwRelease();
}

TEST(DocumentRTF, OperationsDeTexte) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte t(&clDoc);
    // Empty text passes as only line feeds and as only blanks. A bullet must be the sole unit: one
    // followed by a space is not a bullet. One right-to-left unit is enough, as in the x row;
    // U+0590, U+05FF and U+0600 do not count, while U+05D0 and U+06FE do.
    struct {
        const char16_t* psz;
        int bSauts, bBlancs, bPuce, bDroite;
    } tab[] = {
        {u"", 1, 1, 0, 0},        {u"\n", 1, 1, 0, 0},       {u"\n\n", 1, 1, 0, 0},     {u" \n ", 0, 1, 0, 0},
        {u"a\n", 0, 0, 0, 0},     {u"\u2022", 0, 0, 1, 0},   {u"\u2022 ", 0, 0, 0, 0},  {u"x\u05D0", 0, 0, 0, 1},
        {u"\u0590", 0, 0, 0, 0},  {u"\u05FF", 0, 0, 0, 0},   {u"\u0600", 0, 0, 0, 0},   {u"\u06FE", 0, 0, 0, 1},
    };
    for (const auto& c : tab) {
        t.vSetTexte(c.psz);
        EXPECT_EQ(t.bQueSautsDeLigne(), c.bSauts) << qxtest::sHex(c.psz);
        EXPECT_EQ(t.bQueBlancs(), c.bBlancs) << qxtest::sHex(c.psz);
        EXPECT_EQ(t.bEstPuce(), c.bPuce) << qxtest::sHex(c.psz);
        EXPECT_EQ(t.bDroiteAGauche(), c.bDroite) << qxtest::sHex(c.psz);
    }

    t.vSetTexte(u"ab\nc");
    t.vSetItalique(1);
    CTString s;
    // First unit and count, with -1 for the rest; line feeds are kept as they are, and a start
    // past the end gives empty text. Each result is copied before the same buffer is passed again.
    EXPECT_EQ(std::u16string(t.sGetTexte(1, 2, &s)), u"b\n");
    EXPECT_EQ(std::u16string(t.sGetTexte(2, -1, &s)), u"\nc");
    EXPECT_EQ(std::u16string(t.sGetTexte(7, 2, &s)), u"");
    EXPECT_EQ(std::u16string(t.sGetTexteBrut(&s)), u"ab\nc");
    // The portion covers one unit from unit 2, the line feed of the text. Moved to unit 1 it
    // covers the b, and at 9 it lies past the end, which answers 0.
    STPortionElementRtf stP{&t, 2, 1, 0, 0, 0, 0, 0};
    EXPECT_EQ(t.bSautDeLigneSeul(&stP), 1);
    stP.nPremier = 1;
    EXPECT_EQ(t.bSautDeLigneSeul(&stP), 0);
    stP.nPremier = 9;
    EXPECT_EQ(t.bSautDeLigneSeul(&stP), 0);

    // The bullet element is new and takes the character format of the run, here italic alone. The
    // caller releases it.
    CElemLogiqueRTF* pPuce = t.pCreePuce();
    ASSERT_NE(pPuce, nullptr);
    EXPECT_EQ(pPuce->bEstPuce(), 1);
    EXPECT_EQ(static_cast<CElemLogiqueRTF_Texte*>(pPuce)->stGetFormatCaractere().dwMask, CFM_ITALIC);
    pPuce->dwRelease();
}

// Each word of a portion becomes a portion of its own; blanks are skipped.
TEST(DocumentRTF, DecoupeBlancs) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte t(&clDoc);
    // The words start at units 1, 5 and 8, which are the starts expected below; leading, doubled
    // and trailing blanks yield no portion.
    t.vSetTexte(u" ab  cd e ");
    CLigneRtfRendu clLigne;
    // A count of -1 runs to the end of the text. The element and the height, 6, are carried over
    // to every word's portion.
    STPortionElementRtf stP{&t, 0, -1, 5, 6, 7, 8, 0};
    t.vDecoupeBlancs(&stP, &clLigne);
    ASSERT_EQ(clLigne.nGetNombre(), 3);
    EXPECT_EQ(clLigne[0].nPremier, 1);
    EXPECT_EQ(clLigne[0].nNombre, 2);
    EXPECT_EQ(clLigne[1].nPremier, 5);
    EXPECT_EQ(clLigne[1].nNombre, 2);
    EXPECT_EQ(clLigne[2].nPremier, 8);
    EXPECT_EQ(clLigne[2].nNombre, 1);
    EXPECT_EQ(clLigne[2].nHauteur, 6);
    EXPECT_EQ(clLigne[2].pElement, &t);
    // A portion inside the text stops at its count.
    CLigneRtfRendu clLigne2;
    // Units 2 to 5 hold b, two blanks and c, so both words are cut at the edges of the portion and
    // the d at unit 6 stays out.
    STPortionElementRtf stP2{&t, 2, 4, 0, 0, 0, 0, 0};
    t.vDecoupeBlancs(&stP2, &clLigne2);
    ASSERT_EQ(clLigne2.nGetNombre(), 2);
    EXPECT_EQ(clLigne2[0].nPremier, 2);
    EXPECT_EQ(clLigne2[0].nNombre, 1);
    EXPECT_EQ(clLigne2[1].nPremier, 5);
    EXPECT_EQ(clLigne2[1].nNombre, 1);
}

TEST(DocumentRTF, FormatsDeParagraphe) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte t(&clDoc);
    // Read again after each change: a change may give the element records of its own.
    const auto pf = [&t]() -> const PARAFORMAT2& { return t.stGetFormatParagraphe(); };
    // The codes are not the PFA_ values: 0 and 2 both mean left (1), 1 means right (2), while 3
    // and 4 are centred and justified in both numberings.
    const struct {
        int nCode;
        WORD wAttendu;
    } tab[] = {{0, 1}, {1, 2}, {2, 1}, {3, 3}, {4, 4}};
    for (const auto& c : tab) {
        t.vSetAlignement(c.nCode);
        EXPECT_EQ(pf().wAlignment, c.wAttendu) << c.nCode;
    }
    // Codes outside 0 to 4 are ignored, so the 4 set last by the loop remains.
    t.vSetAlignement(5);
    t.vSetAlignement(-1);
    EXPECT_EQ(pf().wAlignment, 4);
    EXPECT_EQ(pf().dwMask, PFM_ALIGNMENT);
    // With the flag set, the spacing is a multiple of a 240-twip line and is stored under rule 5
    // in twentieths of a line: 480 / 240 = 2 lines, and 2 * 20 = 40.
    t.vSetEspacement(480, 1, 120, 240);
    EXPECT_EQ(pf().bLineSpacingRule, 5);
    EXPECT_EQ(pf().dyLineSpacing, 40);
    EXPECT_EQ(pf().dySpaceBefore, 120);
    EXPECT_EQ(pf().dySpaceAfter, 240);
    // Without the flag the value is stored unchanged, sign included, under rule 3. Spaces of 0
    // still count as set: 0x1C0 joins the bits of line spacing, space before and space after.
    t.vSetEspacement(-300, 0, 0, 0);
    EXPECT_EQ(pf().bLineSpacingRule, 3);
    EXPECT_EQ(pf().dyLineSpacing, -300);
    EXPECT_EQ(pf().dwMask, PFM_ALIGNMENT | 0x1C0u);
    t.vSetRetraitPremiereLigne(-360);
    t.vSetRetraitGauche(720);
    t.vSetPuce();
    EXPECT_EQ(t.bAvecPuce(), 1);
    EXPECT_EQ(pf().dwMask, PFM_ALIGNMENT | 0x1C0u | 0x1u | 0x4u | 0x20u);

    // Conversions through a destination; 0 without one.
    HDC hdc = GetDC(nullptr);
    // The two resolutions differ so that a conversion along the wrong axis shows: indents use 96,
    // spaces above and below use 192.
    auto* pDest = new CDestinationDC(hdc, 96, 192, nullptr);
    ReleaseDC(nullptr, hdc);
    t.vSetTexte(u"ab");
    t.vSetEspacement(0, 0, 1440, 720);
    EXPECT_EQ(t.nGetRetraitGauche(pDest, 0), 24); // 720 - 360 twips
    // Past the start of the text the first-line indent no longer applies: 720 * 96 / 1440 = 48.
    EXPECT_EQ(t.nGetRetraitGauche(pDest, 1), 48);
    EXPECT_EQ(t.nGetRetraitGauche(nullptr, 0), 0);
    // The space before belongs to the portion that starts the text: 1440 * 192 / 1440 = 192 from
    // unit 0, and 0 from unit 1.
    EXPECT_EQ(t.nGetEspaceAvant(pDest, 0, 1), 192);
    EXPECT_EQ(t.nGetEspaceAvant(pDest, 1, 1), 0);
    // The space after belongs to the portion that reaches the end. Of the two units, (0, 1) stops
    // short and gets 0; (1, 1) and (0, -1) reach it and get 720 * 192 / 1440 = 96.
    EXPECT_EQ(t.nGetEspaceApres(pDest, 0, 1), 0);
    EXPECT_EQ(t.nGetEspaceApres(pDest, 1, 1), 96);
    EXPECT_EQ(t.nGetEspaceApres(pDest, 0, -1), 96);
    EXPECT_EQ(t.nGetEspaceAvantUnites(pDest), 192);
    EXPECT_EQ(t.nGetEspaceApresUnites(nullptr), 0);
    EXPECT_EQ(t.nGetAlignement(), 4);
    // With a line feed in front of the text the answer is 0, although the paragraph record still
    // holds 4.
    t.vSetTexte(u"\nab");
    EXPECT_EQ(t.nGetAlignement(), 0);
    CElemLogiqueRTF_Image i(&clDoc);
    i.vSetAlignement(3);
    i.vSetEspacement(0, 0, 720, 0);
    EXPECT_EQ(i.nGetAlignement(), 3);
    // A picture gives its space before whatever the first unit, here 3.
    EXPECT_EQ(i.nGetEspaceAvant(pDest, 3, 1), 96);
    pDest->vRelease();
}

TEST(DocumentRTF, FormatsCopiesSontIndependants) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte a(&clDoc), b(&clDoc), c(&clDoc);
    a.vSetGras(1);
    a.vSetTaille(240);
    a.vSetAlignement(3);
    // After the copy neither element may see the other's changes: b gains italic without touching
    // a, and keeps 240 when a goes to 480.
    b.vCopieFormats(a);
    b.vSetItalique(1);
    a.vSetTaille(480);
    EXPECT_EQ(a.stGetFormatCaractere().dwMask, CFM_BOLD | CFM_SIZE);
    EXPECT_EQ(a.stGetFormatCaractere().yHeight, 480);
    EXPECT_EQ(b.stGetFormatCaractere().dwMask, CFM_BOLD | CFM_SIZE | CFM_ITALIC);
    EXPECT_EQ(b.stGetFormatCaractere().yHeight, 240);
    EXPECT_EQ(b.stGetFormatParagraphe().wAlignment, PFA_CENTER);
    // A new element still starts from empty records.
    EXPECT_EQ(c.stGetFormatCaractere().dwMask, 0u);
    EXPECT_EQ(c.stGetFormatCaractere().cbSize, 116u);
    EXPECT_EQ(c.stGetFormatParagraphe().dwMask, 0u);
    // A setter on a fresh element must not write into the records that new elements start from.
    // The element made right after this one would otherwise be born with a bullet.
    c.vSetPuce();
    CElemLogiqueRTF_Texte d(&clDoc);
    EXPECT_EQ(d.stGetFormatParagraphe().wNumbering, 0);
}

TEST(DocumentRTF, FormatsDeCaractere) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte t(&clDoc);
    const auto cf = [&t]() -> const CHARFORMAT2W& { return t.stGetFormatCaractere(); };
    // The offset is assigned, not added, so a second call leaves it at 6. Switching superscript
    // off puts it back to 0 and clears its mask bits.
    t.vSetExposant(1);
    t.vSetExposant(1);
    EXPECT_EQ(cf().yOffset, 6);
    EXPECT_EQ(cf().dwMask, 0x00030000u);
    t.vSetExposant(0);
    EXPECT_EQ(cf().yOffset, 0);
    EXPECT_EQ(cf().dwMask, 0u);
    t.vSetCouleurTexte(0x0000FF);
    EXPECT_EQ(t.dwGetCouleurTexte(), 0x0000FF);
    // -1 stands for no colour: it clears the mask bit, and the getter then answers -1 instead of
    // the colour stored before.
    t.vSetCouleurTexte(-1);
    EXPECT_EQ(t.dwGetCouleurTexte(), -1);
    EXPECT_EQ(cf().dwMask, 0u);
    t.vSetCouleurFond(0x123456);
    EXPECT_EQ(t.dwGetCouleurFond(), 0x123456);
    EXPECT_EQ(cf().dwMask, CFM_BACKCOLOR);
    t.vSetCouleurFond(-1);
    EXPECT_EQ(t.dwGetCouleurFond(), -1);
    t.vSetBarre(1);
    t.vSetSouligne(1);
    // Switching an attribute off clears its mask bit, so the mask alone tells which attributes are
    // on. Only strikeout is left.
    t.vSetSouligne(0);
    EXPECT_EQ(cf().dwMask, CFM_STRIKEOUT);

    // A face of 32 units or more keeps 31 and its terminator.
    const std::u16string sLong(33, u'x');
    t.vSetPolice(sLong.c_str());
    EXPECT_EQ(std::u16string(cf().szFaceName), std::u16string(31, u'x'));
    EXPECT_TRUE((cf().dwMask & CFM_FACE) != 0);
    // An empty face still counts as set, unlike a colour of -1: the mask bit stays.
    t.vSetPolice(u"");
    EXPECT_EQ(cf().szFaceName[0], 0);
    EXPECT_TRUE((cf().dwMask & CFM_FACE) != 0);
}

TEST(DocumentRTF, PoliceDUnTexte) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte t(&clDoc);
    CDescPolice clPolice;
    // A size that no rule below yields, so that a descriptor left untouched would show.
    clPolice.m_nTaille = 99;
    t.vGetPolice(&clPolice); // neither face nor size: the defaults
    EXPECT_EQ(std::u16string(clPolice.m_szNom), u"Arial");
    EXPECT_EQ(clPolice.m_nTaille, 12);
    EXPECT_EQ(clPolice.m_dwStyle, 1u);
    EXPECT_EQ(clPolice.m_clrCouleur, COULEUR_AUTO_POLICE);
    // The size is in twips, 20 to the point, so 240 is 12 points. Once a size is set the defaults
    // no longer step in: the name comes back empty, not Arial, and the style is 0.
    t.vSetTaille(240);
    t.vGetPolice(&clPolice);
    EXPECT_EQ(clPolice.m_nTaille, 12);
    EXPECT_EQ(clPolice.m_dwStyle, 0u);
    EXPECT_EQ(std::u16string(clPolice.m_szNom), u"");
    // Superscript brings the 12 points down to 10 and adds 0x800 to the style, next to the bits of
    // the other attributes.
    t.vSetExposant(1);
    t.vSetGras(1);
    t.vSetItalique(1);
    t.vSetSouligne(1);
    t.vSetBarre(1);
    t.vSetCouleurTexte(0x00FF00);
    t.vSetPolice(u"Times New Roman");
    t.vGetPolice(&clPolice);
    EXPECT_EQ(clPolice.m_nTaille, 10);
    EXPECT_EQ(clPolice.m_dwStyle, 0x800u | POLICE_GRAS | POLICE_ITALIQUE | POLICE_SOULIGNE | POLICE_BARRE);
    EXPECT_EQ(clPolice.m_clrCouleur, 0x00FF00u);
    EXPECT_EQ(std::u16string(clPolice.m_szNom), u"Times New Roman");
    t.vSetExposant(0);
    t.vSetTaille(250); // 12.5 points round up
    t.vGetPolice(&clPolice);
    EXPECT_EQ(clPolice.m_nTaille, 13);
}

TEST(DocumentRTF, TexteBrut) {
    auto tTexte = [](std::initializer_list<const char16_t*> tab) {
        CDocumentRTF clDoc;
        for (const char16_t* psz : tab) clDoc.vAjouteElement(pTexte(clDoc, psz));
        // The string starts with content to show that the plain text replaces it and is not
        // appended.
        CXYString<char16_t> s(u"old");
        clDoc.vGetTexteBrut(&s);
        return std::u16string(s.psz());
    };
    // Each line feed becomes a carriage return and line feed. An element that is nothing but a
    // line feed is dropped at the very start or end of the document, as in the next case, but kept
    // between others; the feed that ends b belongs to its text and stays.
    EXPECT_EQ(tTexte({u"a\n", u"\n", u"b\n"}), u"a\r\n\r\nb\r\n");
    EXPECT_EQ(tTexte({u"\n", u"a", u"\n"}), u"a");
    EXPECT_EQ(tTexte({u"\n"}), u"");
    EXPECT_EQ(tTexte({}), u"");
    EXPECT_EQ(tTexte({u"a\n\nb", u"", u"c"}), u"a\r\n\r\nbc");
    // Elements without text add nothing; a tabulation adds its tabs.
    CDocumentRTF clDoc;
    clDoc.vAjouteElement(pTexte(clDoc, u"x"));
    clDoc.vAjouteElement(new CElemLogiqueRTF_Bookmark(&clDoc, 1, u"b"));
    auto* pTab = new CElemLogiqueRTF_Tabulation(&clDoc);
    pTab->vSetNbTabulations(2);
    clDoc.vAjouteElement(pTab);
    clDoc.vAjouteElement(new CElemLogiqueRTF_Image(&clDoc));
    // The page break shows up as a line end, since its text is a line feed; the bookmark and the
    // picture leave no trace.
    clDoc.vAjouteElement(new CElemLogiqueRTF_SautDePage(&clDoc));
    clDoc.vAjouteElement(pTexte(clDoc, u"y"));
    CXYString<char16_t> s;
    clDoc.vGetTexteBrut(&s);
    EXPECT_EQ(std::u16string(s.psz()), u"x\t\t\r\ny");
}

// A run's text is its first n units up to a NUL among them, wherever the NUL lies (the search
// goes eight units at a time), on the heap and in the model's arena.
TEST(DocumentRTF, TexteJusquAuPremierNul) {
    CDocumentRTF clDoc;
    // Lengths up to 40 go through whole blocks of eight units and through every possible
    // remainder.
    for (int n = 0; n <= 40; n++)
        for (int nNul = -1; nNul <= n; nNul++) {
            std::u16string s;
            // Eight letters follow the n units, so a copy that runs past its count would show in
            // the text.
            for (int i = 0; i < n + 8; i++) s += char16_t(u'a' + i % 26);
            if (nNul >= 0) s[size_t(nNul)] = 0;
            // A NUL at unit n lies outside the count and cuts nothing: with n = 10, a NUL at 3
            // leaves 3 units and one at 10 leaves all 10.
            const std::u16string sAttendu = s.substr(0, size_t(nNul >= 0 && nNul < n ? nNul : n));
            // A null arena stands for the heap. Both kinds of element are given back through
            // dwRelease.
            for (CAreneRTF* pArene : {static_cast<CAreneRTF*>(nullptr), clDoc.pGetArene()}) {
                auto* p = new (pArene, std::nothrow) CElemLogiqueRTF_Texte(&clDoc);
                ASSERT_NE(p, nullptr);
                if (pArene == nullptr)
                    p->vSetTexteN(s.data(), n);
                else
                    p->vSetTexteN(s.data(), n, pArene);
                EXPECT_EQ(std::u16string(p->sTexte().pszGet()), sAttendu) << n << " " << nNul;
                EXPECT_EQ(p->nGetNbCaract(0, -1), int(sAttendu.size()));
                p->dwRelease();
            }
        }
}

std::string sOctets(const CSimpleBuffer& cl) {
    std::string s;
    // Two digits and the terminator fit. The digits come out in lower case whatever the case of
    // the source.
    char a[4];
    for (int i = 0; i < cl.nGetTaille(); i++) {
        std::snprintf(a, sizeof a, "%02x", static_cast<const BYTE*>(cl.pGetDonnees())[i]);
        s += a;
    }
    return s;
}

// The hexadecimal text is read within its length, two digits a byte, line ends skipped.
TEST(DocumentRTF, DonneesDImage) {
    struct {
        const char* pszHexa;
        const char* pszOctets;
    } tab[] = {
        {"0a1B2c3D", "0a1b2c3d"},      {"0a1B2c3", "0a1b2c"},          {"0a1\r\nb2c", "0a1b2c"},
        {"0a\r\n1b\n2c\r", "0a1b2c"},  {"", ""},                       {"f", ""},
        {"FF zz 00", "ff00"},
    };
    CDocumentRTF clDoc;
    for (const auto& c : tab) {
        // Exactly the text and its NUL, on the heap, so that a read past it shows.
        const size_t n = std::strlen(c.pszHexa) + 1;
        std::unique_ptr<char[]> p(new char[n]);
        std::memcpy(p.get(), c.pszHexa, n);
        CElemLogiqueRTF_Image clImage(&clDoc);
        clImage.vSetImage(1440, 720, p.get(), int(n), 5, 1);
        EXPECT_EQ(sOctets(clImage.clGetDonnees()), c.pszOctets) << c.pszHexa;
        // The length is that of the source text without its NUL, line ends and dropped digits
        // included: the third row has 8 units for 3 bytes.
        EXPECT_EQ(clImage.nGetLongueurHexa(), int(n) - 1);
        // The last two arguments of vSetImage are the low and the high half of a 64-bit position:
        // 5 and 1 give 2^32 + 5.
        EXPECT_EQ(clImage.nGetPositionSource(), (int64_t(1) << 32) + 5);
        EXPECT_EQ(clImage.nGetLargeurBut(), 1440);
        EXPECT_EQ(clImage.nGetHauteurBut(), 720);
        CSimpleBuffer clCopie;
        clImage.vGetDonnees(&clCopie);
        EXPECT_EQ(sOctets(clCopie), c.pszOctets);
        clImage.vGetDonnees(nullptr);
    }
    // Without the terminator: the length bounds the walk, a lone last digit is dropped.
    std::unique_ptr<char[]> p(new char[5]);
    std::memcpy(p.get(), "abcde", 5);
    CElemLogiqueRTF_Image clImage(&clDoc);
    clImage.vSetImage(0, 0, p.get(), 5, 0, 0);
    EXPECT_EQ(sOctets(clImage.clGetDonnees()), "abcd");
    // A null text, whatever its length, empties the data left by the call before; a negative
    // length also ends with none.
    clImage.vSetImage(0, 0, nullptr, 9, 0, 0);
    EXPECT_EQ(clImage.clGetDonnees().nGetTaille(), 0);
    clImage.vSetImage(0, 0, p.get(), -3, 0, 0);
    EXPECT_EQ(clImage.clGetDonnees().nGetTaille(), 0);
}

} // namespace

namespace {

LOGFONTW stFont(const char16_t* pszFace, LONG nHauteur) {
    LOGFONTW st{};
    // All other fields are zero, so two fonts made here differ in face and height alone.
    st.lfHeight = nHauteur;
    st.lfWeight = 400;
    nCopieW(st.lfFaceName, LF_FACESIZE, pszFace);
    return st;
}

// One font object per logical font for the document's life, whatever the painter.
TEST(DocumentRTF, CacheDePolices) {
    // Both painters are declared outside the block so that their counts of living fonts can be
    // read once the document is gone.
    qxtest::CPeintreFactice clPeintre;
    qxtest::CPeintreFactice clAutre;
    {
        CDocumentRTF clDoc;
        const LOGFONTW a = stFont(u"Arial", -16);
        const LOGFONTW b = stFont(u"Arial Black", -16);
        EXPECT_EQ(clDoc.pGetPolice(nullptr, &a), nullptr); // no painter: nothing stored
        EXPECT_EQ(clDoc.clGetCachePolices().pCherche(&a), nullptr);
        // A failure must not be remembered: the same logical font is asked for again below and
        // then has to succeed.
        clPeintre.m_bSansPolice = true;
        EXPECT_EQ(clDoc.pGetPolice(&clPeintre, &a), nullptr); // no font made: nothing stored
        EXPECT_EQ(clDoc.clGetCachePolices().pCherche(&a), nullptr);
        clPeintre.m_bSansPolice = false;
        IPolice* pA = clDoc.pGetPolice(&clPeintre, &a);
        ASSERT_NE(pA, nullptr);
        EXPECT_EQ(std::u16string(static_cast<qxtest::CPoliceFactice*>(pA)->m_stFont.lfFaceName), u"Arial");
        EXPECT_EQ(clDoc.pGetPolice(&clPeintre, &a), pA);
        EXPECT_EQ(clDoc.pGetPolice(&clAutre, &a), pA);
        // This face begins with the whole of the other one, so the lookup has to compare complete
        // names.
        IPolice* pB = clDoc.pGetPolice(&clAutre, &b);
        ASSERT_NE(pB, nullptr);
        EXPECT_NE(pB, pA);
        // Each painter made one font: the second was given the first's Arial and made only Arial
        // Black. The test releases neither, since the document owns them.
        EXPECT_EQ(clPeintre.m_nPolices, 1);
        EXPECT_EQ(clAutre.m_nPolices, 1);
        EXPECT_EQ(clDoc.pGetPolice(&clPeintre, nullptr), nullptr);
    }
    // The document released what it kept.
    EXPECT_EQ(clPeintre.m_nPolicesVivantes, 0);
    EXPECT_EQ(clAutre.m_nPolicesVivantes, 0);
}

// Decoded picture bytes load into a picture object of the painting component; bytes it
// refuses leave the element without one.
TEST(DocumentRTF, ObjetImage) {
    const int nVivants = qxpnt_ObjetsVivants();
    CDocumentRTF clDoc;
    {
        static const char szPNG[] =
            "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000d49444154789c63f8cf00\r\n"
            "04ff01070001ffe2239e590000000049454e44ae426082";
        CElemLogiqueRTF_Image clImage(&clDoc);
        clImage.vSetImage(1440, 720, szPNG, int(sizeof(szPNG)), 0, 0);
        // The line end inside the text adds no byte.
        EXPECT_EQ(clImage.clGetDonnees().nGetTaille(), 70);
        IImage* p = clImage.pGetObjetImage();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->nGetLargeur(), 2);
        EXPECT_EQ(p->nGetHauteur(), 1);
        // pGetObjetImage hands out a reference of the caller's own. Kept, it would hold the
        // picture alive past the element and upset the count of living objects at the end.
        p->vRelease();
        // A second picture replaces the first; refused bytes leave none.
        clImage.vSetImage(0, 0, "0a1b2c3d", 9, 0, 0);
        EXPECT_EQ(clImage.pGetObjetImage(), nullptr);
        // The four bytes are kept even though no picture object could be made from them.
        EXPECT_EQ(clImage.clGetDonnees().nGetTaille(), 4);
        clImage.vSetImage(0, 0, "", 1, 0, 0);
        EXPECT_EQ(clImage.pGetObjetImage(), nullptr);
    }
    EXPECT_EQ(qxpnt_ObjetsVivants(), nVivants);
}

} // namespace
