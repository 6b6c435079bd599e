// Layout steps of the element kinds, the line layout, alignment, and the walks over a layout,
// measured with the deterministic painter: a 12-point default font at 96 dots per inch is 16
// units high (ascent 12, descent 4) and every character advances 8.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/elementparseur.h"
#include "rtf/elementrtf.h"
#include "rtf/miseenpagertf.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/visiteursrtf.h"

namespace {

CDestinationDC* pNouvelleDestination(int nResolution) {
    HDC hdc = GetDC(nullptr);
    auto* p = new CDestinationDC(hdc, nResolution, nResolution, nullptr);
    ReleaseDC(nullptr, hdc);
    return p;
}

// A document and a destination; runs are added with their text.
struct CModele {
    CDocumentRTF clDoc;
    CDestinationDC* pDestination;
    explicit CModele(int nResolution = 96) : pDestination(pNouvelleDestination(nResolution)) {}
    ~CModele() { pDestination->vRelease(); }
    CElemLogiqueRTF_Texte* pTexte(const char16_t* psz, int nAlignement = -1) {
        auto* p = new CElemLogiqueRTF_Texte(&clDoc);
        p->vSetTexte(psz);
        if (nAlignement >= 0) p->vSetAlignement(nAlignement);
        clDoc.vAjouteElement(p);
        return p;
    }
};

struct stETAPE {
    eMISEENPAGE e;
    int n;
    STTailleElementRtf st;
};

stETAPE stEtape(CElemLogiqueRTF* p, IDestinationParseur* pDestination, int nPremier, int nPlace, int x = 0,
                int nFlags = kMepFlagMots, CElemLogiqueRTF* pSuivant = nullptr, CLigneRtfRendu* pLigne = nullptr) {
    STContexteMiseEnPageRtf c{pDestination, x, nPlace, nFlags, nPremier, -1, pSuivant, pLigne};
    stETAPE r{kMepRien, 0, {0, 0, 0}};
    r.e = p->nMiseEnPage(&c, &r.st, &r.n);
    return r;
}

std::u16string sPortion(const STPortionElementRtf& st) {
    CTString s;
    return st.pElement->sGetTexte(st.nPremier, st.nNombre, &s);
}

// Every line as its portions' texts between brackets.
std::string sLignes(const CMiseEnPageRtf& cl) {
    std::string r;
    for (int i = 0; i < cl.nGetNombre(); i++) {
        for (const STPortionElementRtf& st : *cl.pGetLigne(i)) {
            r += "[";
            for (char16_t c : sPortion(st)) r += c == u'\n' ? '~' : (c == 0x2022 ? '*' : char(c));
            r += "]";
        }
        r += "|";
    }
    return r;
}

TEST(MiseEnPageRTF, CodesDesEtapesDeTexte) {
    CModele m;
    CElemLogiqueRTF_Texte* pSaut = m.pTexte(u"\n");
    CElemLogiqueRTF_Texte* pFin = m.pTexte(u"ab\n");
    CElemLogiqueRTF_Texte* pDebut = m.pTexte(u"\nx");
    EXPECT_EQ(stEtape(pSaut, m.pDestination, 0, 1000).e, kMepSautSeul);
    const stETAPE s7 = stEtape(pFin, m.pDestination, 2, 1000);
    EXPECT_EQ(s7.e, kMepSautFin);
    EXPECT_EQ(s7.n, 1);
    EXPECT_EQ(s7.st.nHauteur, 16) << "the height of a blank";
    EXPECT_EQ(stEtape(pDebut, m.pDestination, 0, 1000).e, kMepSautDebut);
    // Up to the line feed first.
    const stETAPE s8 = stEtape(pFin, m.pDestination, 0, 1000);
    EXPECT_EQ(s8.e, kMepJusquAuSaut);
    EXPECT_EQ(s8.n, 2);
    EXPECT_EQ(s8.st.nLargeur, 16);
    EXPECT_EQ(s8.st.nDescente, 4);

    // Justified: word by word, the last word ends the run.
    CElemLogiqueRTF_Texte* pJ = m.pTexte(u"ab cd ef", 4);
    const stETAPE j1 = stEtape(pJ, m.pDestination, 0, 1000);
    const stETAPE j2 = stEtape(pJ, m.pDestination, 3, 1000);
    const stETAPE j3 = stEtape(pJ, m.pDestination, 6, 1000);
    EXPECT_EQ(j1.e, kMepSuite);
    EXPECT_EQ(j1.n, 3);
    EXPECT_EQ(j2.e, kMepSuite);
    EXPECT_EQ(j2.n, 3);
    EXPECT_EQ(j3.e, kMepFini);
    EXPECT_EQ(j3.st.nLargeur, 16);

    // A whole run that fits; a word that does not fit wraps at the blank.
    CElemLogiqueRTF_Texte* pMots = m.pTexte(u"aaaa bbbb");
    EXPECT_EQ(stEtape(pMots, m.pDestination, 0, 1000).e, kMepFini);
    const stETAPE c2 = stEtape(pMots, m.pDestination, 0, 60);
    EXPECT_EQ(c2.e, kMepSautApres);
    EXPECT_EQ(c2.n, 5) << "the blank goes with the first word";
    // A word longer than an empty line is cut between characters; on an occupied line it
    // does not fit at all.
    CElemLogiqueRTF_Texte* pLong = m.pTexte(u"abcdefghij");
    const stETAPE cCoupe = stEtape(pLong, m.pDestination, 0, 40);
    EXPECT_EQ(cCoupe.e, kMepSautApres);
    EXPECT_EQ(cCoupe.n, 5);
    EXPECT_EQ(stEtape(pLong, m.pDestination, 0, 40, 10, kMepFlagMots | kMepFlagLigneOccupee).e, kMepRienNeTient);
    // A hyphenated word on an occupied line is cut at the hyphen.
    CElemLogiqueRTF_Texte* pTiret = m.pTexte(u"abcde-fghij");
    const stETAPE cTiret = stEtape(pTiret, m.pDestination, 0, 60, 10, kMepFlagMots | kMepFlagLigneOccupee);
    EXPECT_EQ(cTiret.e, kMepSautApres);
    EXPECT_TRUE(cTiret.n == 5 || cTiret.n == 6) << cTiret.n;
}

// No room at all answers 4 at any character, with nothing consumed.
TEST(MiseEnPageRTF, SansPlaceRienNeTient) {
    CModele m;
    CElemLogiqueRTF_Texte* p = m.pTexte(u"abcdef");
    for (int nPlace : {0, -5}) {
        for (int nPremier : {0, 3}) {
            const stETAPE s = stEtape(p, m.pDestination, nPremier, nPlace);
            EXPECT_EQ(s.e, kMepRienNeTient) << nPlace << " " << nPremier;
            EXPECT_EQ(s.n, 0);
        }
    }
}

TEST(MiseEnPageRTF, InterligneMultiple) {
    CModele m;
    CElemLogiqueRTF_Texte* pSimple = m.pTexte(u"ab");
    pSimple->vSetEspacement(240, 1, 0, 0);
    CElemLogiqueRTF_Texte* pDemi = m.pTexte(u"ab");
    pDemi->vSetEspacement(360, 1, 0, 0);
    CElemLogiqueRTF_Texte* pExact = m.pTexte(u"ab");
    pExact->vSetEspacement(-600, 0, 0, 0);
    CElemLogiqueRTF_Texte* pAuMoins = m.pTexte(u"ab");
    pAuMoins->vSetEspacement(120, 0, 0, 0);
    const stETAPE s = stEtape(pSimple, m.pDestination, 0, 1000);
    EXPECT_EQ(s.st.nHauteur, 16);
    EXPECT_EQ(s.st.nDescente, 4);
    const stETAPE d = stEtape(pDemi, m.pDestination, 0, 1000);
    EXPECT_EQ(d.st.nHauteur, 24);
    EXPECT_EQ(d.st.nDescente, 12) << "the extra height goes below the baseline";
    EXPECT_EQ(stEtape(pExact, m.pDestination, 0, 1000).st.nHauteur, 40);
    EXPECT_EQ(stEtape(pAuMoins, m.pDestination, 0, 1000).st.nHauteur, 16);
}

TEST(MiseEnPageRTF, JustifiableEtEtendue) {
    CModele m;
    CElemLogiqueRTF_Texte* p = m.pTexte(u"ab cd ef\n", 4);
    CElemLogiqueRTF_Texte* pSaut = m.pTexte(u"ab\ncd ef", 4);
    CElemLogiqueRTF_Texte* pGauche = m.pTexte(u"ab cd ef\n", 0);
    struct {
        CElemLogiqueRTF_Texte* p;
        int nPremier, nNombre, bAttendu;
    } tab[] = {
        {p, 0, 3, 1},      {p, 3, 3, 1},      {p, 6, 2, 0},     {p, 0, -1, 0}, {p, 6, 3, 0},
        {pSaut, 0, 2, 0},  {pSaut, 3, 3, 1},  {pSaut, 0, 1, 0}, {pGauche, 0, 3, 0},
    };
    for (const auto& c : tab) EXPECT_EQ(c.p->bJustifiable(c.nPremier, c.nNombre), c.bAttendu) << c.nPremier;

    // The extent of a range inside a portion: the width before it, then its own.
    STPortionElementRtf st{p, 3, 5, 40, 16, 4, 0, 0};
    RECT rc;
    p->vGetEtendueX(m.pDestination, &st, 6, 2, &rc);
    EXPECT_EQ(rc.left, 24);
    EXPECT_EQ(rc.right, 40);
    EXPECT_EQ(rc.bottom, 16);
    // Raised or lowered text is smaller (10 points) and a third taller than its font.
    CElemLogiqueRTF_Texte* pExposant = m.pTexte(u"ab");
    pExposant->vSetTaille(240);
    pExposant->vSetExposant(1);
    const stETAPE e = stEtape(pExposant, m.pDestination, 0, 1000);
    EXPECT_EQ(e.st.nHauteur, 13 + 13 / 3);
    EXPECT_EQ(e.st.nLargeur, 13);
    // A format changed after a measure gives its own font; another document's run its own too.
    pExposant->vSetExposant(0);
    EXPECT_EQ(stEtape(pExposant, m.pDestination, 0, 1000).st.nLargeur, 16);
    pExposant->vSetTaille(480);
    EXPECT_EQ(stEtape(pExposant, m.pDestination, 0, 1000).st.nLargeur, 32);
    CModele mAutre(192);
    CElemLogiqueRTF_Texte* pAutre = mAutre.pTexte(u"ab");
    pAutre->vSetTaille(480);
    EXPECT_EQ(stEtape(pAutre, mAutre.pDestination, 0, 1000).st.nLargeur, 64);
}

TEST(MiseEnPageRTF, Tabulations) {
    CModele m(1440);
    auto* pTab = new CElemLogiqueRTF_Tabulation(&m.clDoc);
    m.clDoc.vAjouteElement(pTab);
    EXPECT_EQ(stEtape(pTab, m.pDestination, 0, 10000, 100).st.nLargeur, 620);
    pTab->vAjouteTaquet(1440);
    EXPECT_EQ(stEtape(pTab, m.pDestination, 0, 10000, 800).st.nLargeur, 640);
    // Beyond the last stop the default step comes back.
    EXPECT_EQ(stEtape(pTab, m.pDestination, 0, 10000, 1500).st.nLargeur, 660);
    // Too wide for the room: a new line follows.
    const stETAPE s = stEtape(pTab, m.pDestination, 0, 100, 800);
    EXPECT_EQ(s.e, kMepSautApres);
    EXPECT_EQ(s.n, 1);

    // A step of 0 or less never divides.
    for (int nPas : {0, -720}) {
        auto* p = new CElemLogiqueRTF_Tabulation(&m.clDoc);
        m.clDoc.vAjouteElement(p);
        p->vSetLargeurDefaut(nPas);
        EXPECT_EQ(stEtape(p, m.pDestination, 0, 10000, 100).st.nLargeur, 0) << nPas;
        p->vAjouteTaquet(1440);
        EXPECT_EQ(stEtape(p, m.pDestination, 0, 10000, 100).st.nLargeur, 1340) << nPas;
    }
    // After a lone "-" opening the line of a hanging paragraph, a tab is one blank wide.
    CModele m1;
    CElemLogiqueRTF_Texte* pTiret = m1.pTexte(u"-");
    auto* pTabTiret = new CElemLogiqueRTF_Tabulation(&m1.clDoc);
    m1.clDoc.vAjouteElement(pTabTiret);
    CLigneRtfRendu clLigne;
    clLigne.vAjoutePortion(pTiret, 0, STTailleElementRtf{8, 16, 4}, 0, -1, nullptr);
    EXPECT_EQ(stEtape(pTabTiret, m1.pDestination, 0, 1000, 8, kMepFlagMots, nullptr, &clLigne).st.nLargeur, 40);
    pTabTiret->vSetRetraitPremiereLigne(-360);
    EXPECT_EQ(stEtape(pTabTiret, m1.pDestination, 0, 1000, 8, kMepFlagMots, nullptr, &clLigne).st.nLargeur, 8);
    EXPECT_EQ(stEtape(pTabTiret, m1.pDestination, 0, 1000, 50, kMepFlagMots, nullptr, &clLigne).st.nLargeur, 46)
        << "beyond the step";

    CModele m0(0);
    auto* p0 = new CElemLogiqueRTF_Tabulation(&m0.clDoc);
    m0.clDoc.vAjouteElement(p0);
    EXPECT_EQ(stEtape(p0, m0.pDestination, 0, 10000, 100).st.nLargeur, 0);

    // A decimal tab stands back by the digits before the point.
    CModele m96;
    auto* pDec = new CElemLogiqueRTF_Tabulation(&m96.clDoc);
    m96.clDoc.vAjouteElement(pDec);
    pDec->vSetDecimal(1);
    CElemLogiqueRTF_Texte* pNombre = m96.pTexte(u"12.5");
    EXPECT_EQ(stEtape(pDec, m96.pDestination, 0, 1000, 0, kMepFlagMots, pNombre).st.nLargeur, 48 - 16);
}

TEST(MiseEnPageRTF, Image) {
    CModele m;
    auto* p = new CElemLogiqueRTF_Image(&m.clDoc);
    m.clDoc.vAjouteElement(p);
    p->vSetImage(1440, 720, nullptr, 0, 0, 0);
    const stETAPE s = stEtape(p, m.pDestination, 0, 50);
    EXPECT_EQ(s.st.nLargeur, 96);
    EXPECT_EQ(s.st.nHauteur, 49);
    EXPECT_EQ(s.e, kMepSautApres);
    EXPECT_EQ(stEtape(p, m.pDestination, 0, 96).e, kMepFini);
}

// A line of portions of the given widths over one element.
void vRemplitLigne(CLigneRtfRendu& cl, CElemLogiqueRTF* p, std::initializer_list<std::pair<int, int>> tabPortions,
                   int nLargeur) {
    LONG x = 0;
    for (auto [nPremier, nNombre] : tabPortions) {
        cl.vAjoutePortion(p, x, STTailleElementRtf{nLargeur, 16, 4}, nPremier, nNombre, nullptr);
        x += nLargeur;
    }
}

TEST(MiseEnPageRTF, Alignements) {
    CModele m;
    struct {
        int nCode;
        int nRetrait;
        LONG nX;
    } tab[] = {{1, 0, 700}, {3, 0, 350}, {0, 0, 0}, {1, 100, 600}, {3, 100, 300}, {1, 700, 0}, {1, 900, 0}};
    for (const auto& c : tab) {
        CElemLogiqueRTF_Texte* p = m.pTexte(u"abc", c.nCode);
        CLigneRtfRendu cl;
        vRemplitLigne(cl, p, {{0, -1}}, 300);
        cl.vSetRetraitMax(c.nRetrait);
        cl.vAligne(1000);
        EXPECT_EQ(cl[0].x, c.nX) << c.nCode << " " << c.nRetrait;
    }
    // A first portion of width 0 does not decide.
    CElemLogiqueRTF_Texte* pGauche = m.pTexte(u"x", 0);
    CElemLogiqueRTF_Texte* pDroite = m.pTexte(u"abc", 1);
    CLigneRtfRendu cl;
    cl.vAjoutePortion(pGauche, 0, STTailleElementRtf{0, 16, 4}, 0, -1, nullptr);
    cl.vAjoutePortion(pDroite, 0, STTailleElementRtf{300, 16, 4}, 0, -1, nullptr);
    cl.vAligne(1000);
    EXPECT_EQ(cl[1].x, 700);

    // Justified: four words of 175 in 1000 move by 0, 100, 200 and 300.
    CElemLogiqueRTF_Texte* pJ = m.pTexte(u"w1 w2 w3 w4 more\n", 4);
    CLigneRtfRendu clJ;
    vRemplitLigne(clJ, pJ, {{0, 3}, {3, 3}, {6, 3}, {9, 3}}, 175);
    clJ.vAligne(1000);
    EXPECT_EQ(clJ[0].x, 0);
    EXPECT_EQ(clJ[1].x, 275);
    EXPECT_EQ(clJ[2].x, 550);
    EXPECT_EQ(clJ[3].x, 825);
    // An indent that leaves no room moves nothing.
    CLigneRtfRendu clSansPlace;
    vRemplitLigne(clSansPlace, pJ, {{0, 3}, {3, 3}, {6, 3}, {9, 3}}, 175);
    clSansPlace.vSetRetraitMax(400);
    clSansPlace.vAligne(1000);
    EXPECT_EQ(clSansPlace[3].x, 525);
    // The paragraph's last line is not justified.
    CLigneRtfRendu clFin;
    vRemplitLigne(clFin, pJ, {{9, 3}, {12, -1}}, 175);
    clFin.vAligne(1000);
    EXPECT_EQ(clFin[1].x, 175);

    // Right to left mirrors the line.
    CElemLogiqueRTF_Texte* pHebreu = m.pTexte(u"\u05D0\u05D1");
    CLigneRtfRendu clR;
    clR.vAjoutePortion(pHebreu, 0, STTailleElementRtf{100, 16, 4}, 0, 1, nullptr);
    clR.vAjoutePortion(pHebreu, 100, STTailleElementRtf{50, 16, 4}, 1, 1, nullptr);
    clR.vAligne(1000);
    EXPECT_EQ(clR[0].x, 50);
    EXPECT_EQ(clR[1].x, 0);
}

TEST(MiseEnPageRTF, LignesEtHauteurs) {
    CModele m;
    CMiseEnPageRtf cl;
    m.pTexte(u"aaaa bbbb");
    cl.vMiseEnPage(&m.clDoc, m.pDestination, 60);
    EXPECT_EQ(sLignes(cl), "[aaaa][ ]|[bbbb]|");
    EXPECT_EQ(cl.pGetLigne(0)->nGetHauteur(), 16);
    EXPECT_EQ(cl.nGetHauteur(), 32);
    EXPECT_EQ(cl.nGetHauteurPremiereLigne(), 16);
    EXPECT_EQ(cl.bEstValide(m.pDestination, 60), 1);
    EXPECT_EQ(cl.bEstValide(m.pDestination, 61), 0);
    cl.vDecale(10);
    EXPECT_EQ(cl.nGetHauteur(), 42);

    // Width 0: one empty line.
    cl.vMiseEnPage(&m.clDoc, m.pDestination, 0);
    EXPECT_EQ(cl.nGetNombre(), 1);
    EXPECT_EQ(cl.nGetHauteur(), 0);

    // Three blanks before the line end become a zero-width portion, out of the alignment.
    CModele m2;
    m2.pTexte(u"ab   \nc", 1);
    CMiseEnPageRtf cl2;
    cl2.vMiseEnPage(&m2.clDoc, m2.pDestination, 100);
    EXPECT_EQ(sLignes(cl2), "[ab][   ]|[~][c]|");
    const CLigneRtfRendu& l0 = *cl2.pGetLigne(0);
    EXPECT_EQ(l0[0].x, 84);
    EXPECT_EQ(l0[1].nLargeur, 0);
    // A last line holding only a lone line feed does not count.
    CModele m3;
    m3.pTexte(u"ab");
    m3.pTexte(u"\n");
    m3.pTexte(u"\n");
    CMiseEnPageRtf cl3;
    cl3.vMiseEnPage(&m3.clDoc, m3.pDestination, 100);
    EXPECT_EQ(sLignes(cl3), "[ab]|[~]|[~]|");
    EXPECT_EQ(cl3.nGetHauteur(), 32);
}

// A picture wider than the line stays on its empty line; a word that does not fit after
// text retries on a new line.
TEST(MiseEnPageRTF, ImageTropLargeEtRetour) {
    CModele m;
    auto* p = new CElemLogiqueRTF_Image(&m.clDoc);
    m.clDoc.vAjouteElement(p);
    p->vSetImage(1440, 720, nullptr, 0, 0, 0);
    m.pTexte(u"abc");
    m.pTexte(u"defghij");
    CMiseEnPageRtf cl;
    cl.vMiseEnPage(&m.clDoc, m.pDestination, 60);
    EXPECT_EQ(sLignes(cl), "[]|[abc]|[defghij]|");
    EXPECT_EQ(cl.pGetLigne(0)->nGetHauteur(), 49);
}

// An indent wider than the line still makes progress: one character a line, with or without
// a bullet.
TEST(MiseEnPageRTF, RetraitPlusLargeQueLaLigne) {
    for (int bPuce : {0, 1}) {
        CModele m;
        CElemLogiqueRTF_Texte* p = m.pTexte(u"abc");
        p->vSetRetraitGauche(3000);
        if (bPuce) p->vSetPuce();
        CMiseEnPageRtf cl;
        cl.vMiseEnPage(&m.clDoc, m.pDestination, 100);
        EXPECT_EQ(sLignes(cl), bPuce ? "[*][a]|[*][b]|[*][c]||" : "[a]|[b]|[c]||") << bPuce;
        // The character placed alone keeps its own size.
        const CLigneRtfRendu& l0 = *cl.pGetLigne(0);
        EXPECT_EQ(l0[l0.nGetNombre() - 1].nLargeur, 8);
        EXPECT_EQ(l0.nGetHauteur(), 16);
    }
}

TEST(MiseEnPageRTF, Puces) {
    CModele m;
    CElemLogiqueRTF_Texte* p = m.pTexte(u"aa bb");
    p->vSetRetraitGauche(240);      // 16 units
    p->vSetRetraitPremiereLigne(-120);
    p->vSetPuce();
    CMiseEnPageRtf cl;
    cl.vMiseEnPage(&m.clDoc, m.pDestination, 60);
    ASSERT_EQ(cl.nGetNombre(), 2);
    const CLigneRtfRendu& l0 = *cl.pGetLigne(0);
    ASSERT_GE(l0.nGetNombre(), 2);
    EXPECT_EQ(l0[0].pElement->bEstPuce(), 1);
    EXPECT_EQ(l0[0].x, 8);
    EXPECT_EQ(l0[0].nLargeur, 16);
    EXPECT_EQ(l0[1].x, 24);
    const CLigneRtfRendu& l1 = *cl.pGetLigne(1);
    EXPECT_EQ(l1[0].pElement->bEstPuce(), 1) << "a continuation line gets a bullet too";
    EXPECT_EQ(l1[0].x, 8);

    // An empty bulleted paragraph is one line: its bullet and its line feed.
    CModele mVide;
    CElemLogiqueRTF_Texte* pVide = mVide.pTexte(u"\n");
    pVide->vSetPuce();
    mVide.pTexte(u"x");
    CMiseEnPageRtf clVide;
    clVide.vMiseEnPage(&mVide.clDoc, mVide.pDestination, 60);
    EXPECT_EQ(sLignes(clVide), "[*][~]|[x]|");
}

// A walk's visitor: counts lines and portions, stops after a number of portions.
class CCompteur final : public IVisiteurPortionRtfLigne {
public:
    int nPortions = 0;
    int nArret = -1;
    int bVisite(CLigneRtfRendu*, STPortionElementRtf*) override { return ++nPortions == nArret ? 0 : 1; }
};

TEST(MiseEnPageRTF, VisitesComptageEtRecherche) {
    CModele m;
    m.pTexte(u"the cat sat\n");
    m.pTexte(u"on the mat the end");
    CMiseEnPageRtf cl;
    cl.vMiseEnPage(&m.clDoc, m.pDestination, 1000);
    CCompteur clTous;
    EXPECT_EQ(cl.bVisite(&clTous, 1), 1);
    CCompteur clDeux;
    clDeux.nArret = 2;
    EXPECT_EQ(cl.bVisite(&clDeux, 0), 0);
    EXPECT_EQ(clDeux.nPortions, 2);

    // Above a height that cuts the second line: the first line's characters.
    CVisit_vnGetNbCaractRTF clNb(20);
    cl.bVisite(&clNb, 0);
    EXPECT_EQ(clNb.nGetNbCaract(), 12);

    // The n-th occurrence across runs.
    struct {
        const char16_t* psz;
        int n, bCasse, bMot, bTrouve;
        int nElement, nCaractere;
    } tab[] = {
        {u"the", 1, 1, 0, 1, 0, 0},  {u"the", 2, 1, 0, 1, 1, 3},  {u"the", 3, 1, 0, 1, 1, 11},
        {u"the", 4, 1, 0, 0, 0, 0},  {u"THE", 2, 0, 0, 1, 1, 3},  {u"THE", 1, 1, 0, 0, 0, 0},
        {u"at", 1, 0, 1, 0, 0, 0},   {u"he", 1, 0, 1, 0, 0, 0},   {u"mat", 0, 0, 1, 1, 1, 7},
    };
    for (const auto& c : tab) {
        stRECHERCHETEXTE st;
        st.sTexte.vAffecte(c.psz);
        st.nOccurrence = c.n;
        st.bCasse = c.bCasse;
        st.bMotEntier = c.bMot;
        CVisitRechercheTexte clR(&st, m.pDestination);
        cl.bVisite(&clR, 1);
        EXPECT_EQ(clR.bTrouve(), c.bTrouve) << std::string(c.psz, c.psz + 3) << c.n;
        if (!c.bTrouve) continue;
        EXPECT_EQ(clR.stGetDebut().pElement, m.clDoc.pElement(c.nElement));
        EXPECT_EQ(clR.stGetDebut().nCaractere, c.nCaractere);
        EXPECT_EQ(clR.stGetFin().nCaractere, c.nCaractere + st.sTexte.nLongueur());
    }
}

// A whole-word search goes on after an occurrence inside a longer word.
// A run can be a whole paragraph: each line's step reads only what the line needs, and gives
// what it gives on a run holding just the rest of the text (words, one long word, breaks,
// justified). What a step remembers of its run goes with the run's text.
TEST(MiseEnPageRTF, LongueRunLigneParLigne) {
    CModele m;
    std::u16string sMots, sMot(3000, u'x'), sSauts;
    for (int i = 0; i < 600; i++) sMots += i % 7 == 0 ? u"lengthy " : u"ab ";
    for (int i = 0; i < 300; i++) sSauts += i % 5 == 4 ? u"cd\n" : u"ef gh ";
    for (const std::u16string& sTexte : {sMots, sMot, sSauts}) {
        for (int nAlignement : {-1, 4}) {
            CElemLogiqueRTF_Texte* pLong = m.pTexte(sTexte.c_str(), nAlignement);
            int f = 0, nLignes = 0;
            while (f < int(sTexte.size())) {
                const stETAPE a = stEtape(pLong, m.pDestination, f, 100);
                CElemLogiqueRTF_Texte* pReste = m.pTexte(sTexte.c_str() + f, nAlignement);
                const stETAPE b = stEtape(pReste, m.pDestination, 0, 100);
                // A last line feed alone is a run's own kind of step.
                if (f + 1 < int(sTexte.size()) || sTexte[size_t(f)] != u'\n') {
                    ASSERT_EQ(a.e, b.e) << f;
                }
                ASSERT_EQ(a.n, b.n) << f;
                ASSERT_EQ(a.st.nLargeur, b.st.nLargeur) << f;
                ASSERT_GT(a.n, 0) << f;
                f += a.n;
                nLignes++;
            }
            EXPECT_GT(nLignes, 20);
            // Going back to an earlier unit, the same answer.
            EXPECT_EQ(stEtape(pLong, m.pDestination, 0, 100).n, stEtape(m.pTexte(sTexte.c_str(), nAlignement), m.pDestination, 0, 100).n);
        }
    }
    CElemLogiqueRTF_Texte* p = m.pTexte(u"abc def\nxyz");
    EXPECT_EQ(stEtape(p, m.pDestination, 0, 1000).e, kMepJusquAuSaut);
    EXPECT_EQ(p->bDroiteAGauche(), 0);
    p->vSetTexte(u"abc def xyz \u05D0");
    EXPECT_EQ(stEtape(p, m.pDestination, 0, 1000).e, kMepFini) << "no break left in the new text";
    EXPECT_EQ(p->bDroiteAGauche(), 1);
}

TEST(MiseEnPageRTF, MotEntierApresUnRejet) {
    CModele m;
    CElemLogiqueRTF_Texte* p = m.pTexte(u"combat bat");
    stRECHERCHETEXTE st;
    st.sTexte.vAffecte(u"bat");
    st.bMotEntier = 1;
    stPOSITIONRTF stDe{p, 0}, stTrouve{nullptr, 0};
    ASSERT_EQ(p->bRechercheTexte(&st, &stDe, &stTrouve), 1);
    EXPECT_EQ(stTrouve.nCaractere, 7);
    EXPECT_EQ(stTrouve.pElement, p);
}

TEST(MiseEnPageRTF, RectanglesDeSelection) {
    CModele m;
    CElemLogiqueRTF_Texte* p = m.pTexte(u"aaaa bbbb cccc");
    CMiseEnPageRtf cl;
    cl.vMiseEnPage(&m.clDoc, m.pDestination, 85);
    ASSERT_EQ(sLignes(cl), "[aaaa bbbb][ ]|[cccc]|");
    CTTableau<RECT> tab;
    // Inside one portion: one rectangle from the width before the match.
    vRectanglesSelectionRTF(cl, {p, 5}, {p, 7}, &tab);
    ASSERT_EQ(tab.nGetNombre(), 1);
    EXPECT_EQ(tab[0].left, 40);
    EXPECT_EQ(tab[0].right, 56);
    EXPECT_EQ(tab[0].top, 0);
    EXPECT_EQ(tab[0].bottom, 16);
    // Over two lines: the piece on each.
    vRectanglesSelectionRTF(cl, {p, 7}, {p, 12}, &tab);
    ASSERT_EQ(tab.nGetNombre(), 3);
    EXPECT_EQ(tab[0].left, 56);
    EXPECT_EQ(tab[0].right, 72);
    EXPECT_EQ(tab[1].left, 72) << "the blank that ends the line";
    EXPECT_EQ(tab[1].right, 80);
    EXPECT_EQ(tab[2].left, 0);
    EXPECT_EQ(tab[2].right, 16);
    EXPECT_EQ(tab[2].top, 16);
    // An empty range gives nothing.
    vRectanglesSelectionRTF(cl, {p, 3}, {p, 3}, &tab);
    EXPECT_EQ(tab.nGetNombre(), 0);
}

// Drawing: a background, then the text in its colour; the clip bottom stops the walk.
TEST(MiseEnPageRTF, Dessin) {
    CModele m;
    CElemLogiqueRTF_Texte* p = m.pTexte(u"ab\n");
    p->vSetCouleurTexte(0x0000FF);
    p->vSetCouleurFond(0x00FF00);
    m.pTexte(u"cd");
    CMiseEnPageRtf cl;
    cl.vMiseEnPage(&m.clDoc, m.pDestination, 100);
    qxpnt_RazJournal();
    CVisitDessinRTF clDessin(m.pDestination, 10, 20, RECT{0, 0, 100, 20});
    EXPECT_EQ(cl.bVisite(&clDessin, 0), 0);
    std::string s(size_t(qxpnt_LitJournal(nullptr, 0)), '\0');
    qxpnt_LitJournal(s.data(), int(s.size()) + 1);
    EXPECT_NE(s.find("rectangle_plein 0000FF00"), std::string::npos) << s;
    EXPECT_NE(s.find("chaine \"ab\""), std::string::npos) << s;
    EXPECT_NE(s.find("10,20,16,16"), std::string::npos) << s;
    EXPECT_EQ(s.find("\"cd\""), std::string::npos) << "below the clip" << s;
}

// Outline output kinds fill the text's path at its baseline; with a background the text is
// drawn as a string at opacity 254.
TEST(MiseEnPageRTF, DessinEnChemins) {
    qxpnt_FixeGenreSortie(2);
    {
        CModele m;
        m.pTexte(u"ab");
        CElemLogiqueRTF_Texte* pFond = m.pTexte(u"cd");
        pFond->vSetCouleurFond(0x00FF00);
        CMiseEnPageRtf cl;
        cl.vMiseEnPage(&m.clDoc, m.pDestination, 100);
        qxpnt_RazJournal();
        CVisitDessinRTF clDessin(m.pDestination, 0, 0, RECT{0, 0, 100, 100});
        cl.bVisite(&clDessin, 0);
        std::string s(size_t(qxpnt_LitJournal(nullptr, 0)), '\0');
        qxpnt_LitJournal(s.data(), int(s.size()) + 1);
        EXPECT_NE(s.find("chemin_texte \"ab\""), std::string::npos) << s;
        EXPECT_NE(s.find("remplit_chemin \"ab\" 00000000/254 0,12"), std::string::npos) << s;
        EXPECT_NE(s.find("chaine \"cd\" Arial/-16/400 00000000/254"), std::string::npos) << s;
    }
    qxpnt_FixeGenreSortie(0);
}

TEST(MiseEnPageRTF, ElementsInterface) {
    CModele m;
    CElemLogiqueRTF_Texte* p = m.pTexte(u"abcdefghijkl");
    p->vSetPosition(100);
    CLigneRtfRendu cl;
    cl.m_y = 90;
    cl.vAjoutePortion(p, 0, STTailleElementRtf{40, 30, 4}, 5, -1, nullptr);
    CTTableauPtr_vRelease<IElementParseur> tab;
    // The limit of 100 stops at an element spanning 90 to 120.
    CVisitCreeTabInterface clArret(&tab, m.pDestination, 0, 0, 100);
    EXPECT_EQ(clArret.bVisite(&cl, cl.pGet(0)), 0);
    EXPECT_EQ(tab.nGetNombre(), 0);
    cl.m_y = 80;
    CVisitCreeTabInterface clCree(&tab, m.pDestination, 3, 4, 100);
    EXPECT_EQ(clCree.bVisite(&cl, cl.pGet(0)), 1);
    ASSERT_EQ(tab.nGetNombre(), 1);
    IElementParseur* e = tab.pElement(0);
    EXPECT_EQ(e->nGetVersion(), 4);
    RECT rc;
    e->vGetRect(&rc);
    // The walk's horizontal origin moves the element; its vertical one is for inner elements.
    EXPECT_EQ(rc.left, 3);
    EXPECT_EQ(rc.top, 80);
    EXPECT_EQ(rc.right, 43);
    EXPECT_EQ(rc.bottom, 110);
    stPLAGECARACT st;
    e->vGetPlageCaract(&st);
    EXPECT_EQ(st.nDebut, 105);
    EXPECT_EQ(st.nNombre, 7);
    ASSERT_NE(e->pGetTexte(), nullptr);
    EXPECT_EQ(std::u16string(e->pGetTexte()->psGetTexte()), u"fghijkl");
    EXPECT_EQ(e->pGetImage(), nullptr);
    EXPECT_EQ(e->bEstSautDePage(), 0);
    IObjet* pChemin = e->pGetTexte()->vDessineTexte(m.pDestination, nullptr);
    ASSERT_NE(pChemin, nullptr);
    pChemin->vRelease();
    EXPECT_EQ(e->pGetTexte()->vDessineTexte(nullptr, nullptr), nullptr);

    // A tabulation without background leaves no element; with one, its colour.
    auto* pTab = new CElemLogiqueRTF_Tabulation(&m.clDoc);
    m.clDoc.vAjouteElement(pTab);
    STPortionElementRtf stTab{pTab, 0, -1, 10, 16, 4, 0, 0};
    EXPECT_EQ(pTab->pCreeElementParseur(&stTab, &cl, m.pDestination, 0, 0), nullptr);
    pTab->vSetCouleurFond(0x123456);
    IElementParseur* pT = pTab->pCreeElementParseur(&stTab, &cl, m.pDestination, 0, 0);
    ASSERT_NE(pT, nullptr);
    pT->vAddRef();
    ASSERT_NE(pT->pGetTab(), nullptr);
    EXPECT_EQ(pT->pGetTab()->dwGetCouleurFond(), 0x123456u);
    pT->vRelease();

    // A picture's source rectangle starts at (0, 0); a page break says so.
    auto* pImage = new CElemLogiqueRTF_Image(&m.clDoc);
    m.clDoc.vAjouteElement(pImage);
    CLigneRtfRendu clI;
    clI.m_y = 60;
    clI.vAjoutePortion(pImage, 40, STTailleElementRtf{96, 49, 0}, 0, -1, nullptr);
    IElementParseur* pI = pImage->pCreeElementParseur(clI.pGet(0), &clI, m.pDestination, 0, 0);
    pI->vAddRef();
    ASSERT_NE(pI->pGetImage(), nullptr);
    pI->pGetImage()->vGetRectSource(&rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 0);
    EXPECT_EQ(rc.right, 96);
    EXPECT_EQ(rc.bottom, 49);
    EXPECT_EQ(pI->pGetImage()->pGetImage(), nullptr);
    pI->vRelease();
    auto* pSaut = new CElemLogiqueRTF_SautDePage(&m.clDoc);
    m.clDoc.vAjouteElement(pSaut);
    IElementParseur* pS = pSaut->pCreeElementParseur(clI.pGet(0), &clI, m.pDestination, 0, 0);
    pS->vAddRef();
    EXPECT_EQ(pS->bEstSautDePage(), 1);
    pS->vRelease();
}

// An adapter keeps its element alive and reads nothing from the layout that made it.
TEST(MiseEnPageRTF, ElementSurvitASaMiseEnPage) {
    IElementParseur* e = nullptr;
    {
        CModele m;
        m.pTexte(u"abc def");
        auto* pCl = new CMiseEnPageRtf;
        pCl->vMiseEnPage(&m.clDoc, m.pDestination, 1000);
        CTTableauPtr<IElementParseur> tab;
        CVisitCreeTabInterface clCree(&tab, m.pDestination, 0, 0, 0);
        pCl->bVisite(&clCree, 0);
        ASSERT_EQ(tab.nGetNombre(), 1);
        e = tab.pElement(0);
        delete pCl;
    }
    RECT rc;
    e->vGetRect(&rc);
    EXPECT_EQ(rc.right, 56);
    EXPECT_EQ(std::u16string(e->pGetTexte()->psGetTexte()), u"abc def");
    stPLAGECARACT st;
    e->vGetPlageCaract(&st);
    EXPECT_EQ(st.nNombre, 7);
    EXPECT_EQ(e->vRelease(), 0);
}

} // namespace

namespace {

// Hostile models: random texts of blanks, letters, hyphens and line feeds under random
// formats, tabs, pictures and rows, laid out at random widths; every layout ends, and its
// walks, drawing and elements stay within bounds.
struct CHasard {
    uint32_t n;
    uint32_t nSuivant() {
        n = n * 1664525u + 1013904223u;
        return n >> 8;
    }
    int nEntre(int a, int b) { return a + int(nSuivant() % uint32_t(b - a + 1)); }
};

TEST(MiseEnPageRTF, ModelesAuHasard) {
    CHasard h{12345};
    const int tabExtremes[] = {0, 1, -1, 720, -720, 100000, -100000, INT_MAX, INT_MIN};
    auto nValeur = [&] { return h.nEntre(0, 3) == 0 ? tabExtremes[h.nEntre(0, 8)] : h.nEntre(-400, 2000); };
    for (int nModele = 0; nModele < 300; nModele++) {
        CModele m(h.nEntre(0, 2) == 0 ? 0 : 96);
        const int nElements = h.nEntre(1, 12);
        for (int i = 0; i < nElements; i++) {
            const int nGenre = h.nEntre(0, 9);
            if (nGenre <= 5) {
                std::u16string s;
                const int n = h.nEntre(0, 30);
                for (int k = 0; k < n; k++) s += u"a -\n\u05D0b"[h.nEntre(0, 5)];
                CElemLogiqueRTF_Texte* p = m.pTexte(s.c_str(), h.nEntre(-1, 4));
                if (h.nEntre(0, 2) == 0) p->vSetRetraitGauche(nValeur());
                if (h.nEntre(0, 2) == 0) p->vSetRetraitPremiereLigne(nValeur());
                if (h.nEntre(0, 3) == 0) p->vSetPuce();
                if (h.nEntre(0, 3) == 0) p->vSetEspacement(nValeur(), h.nEntre(0, 1), nValeur(), nValeur());
                if (h.nEntre(0, 4) == 0) p->vSetTaille(nValeur());
            } else if (nGenre == 6) {
                auto* p = new CElemLogiqueRTF_Tabulation(&m.clDoc);
                m.clDoc.vAjouteElement(p);
                p->vSetNbTabulations(h.nEntre(0, 3));
                p->vSetLargeurDefaut(nValeur());
                for (int k = h.nEntre(0, 3); k > 0; k--) p->vAjouteTaquet(nValeur());
                p->vSetDecimal(h.nEntre(0, 1));
                p->vSetRetraitGauche(nValeur());
            } else if (nGenre == 7) {
                auto* p = new CElemLogiqueRTF_Image(&m.clDoc);
                m.clDoc.vAjouteElement(p);
                p->vSetImage(nValeur(), nValeur(), nullptr, 0, 0, 0);
            } else if (nGenre == 8) {
                m.clDoc.vAjouteElement(new CElemLogiqueRTF_SautDePage(&m.clDoc));
            } else {
                auto* pLigne = new CElemLogiqueRTF_Table(&m.clDoc);
                m.clDoc.vAjouteElement(pLigne);
                CDefLigneRTF d;
                for (int k = h.nEntre(0, 3); k > 0; k--) {
                    auto* pTexte = new CElemLogiqueRTF_Texte(&m.clDoc);
                    pTexte->vSetTexte(u"ab cd\nef");
                    pLigne->vAjouteElementCellule(pTexte);
                    pLigne->vCelluleSuivante();
                    auto* pDef = new CRTFCell;
                    pDef->vInitialise();
                    pDef->nBordDroit = nValeur();
                    pDef->nAlignementVertical = h.nEntre(-1, 2);
                    d.tabCellules.vAjoute(pDef);
                }
                d.stFormat.nHauteur = nValeur();
                d.stFormat.nDecalageGauche = nValeur();
                d.stFormat.nEcart = nValeur();
                d.stFormat.nMargeHaut = nValeur();
                d.stFormat.tabBordures[2].nLargeur = nValeur();
                pLigne->vFixeFormatLigne(&d, std::vector<LONG>{0});
            }
        }
        for (int nLargeur : {h.nEntre(-5, 5), h.nEntre(1, 40), h.nEntre(40, 400)}) {
            CMiseEnPageRtf cl;
            cl.vMiseEnPage(&m.clDoc, m.pDestination, nLargeur);
            (void)cl.nGetHauteur();
            CCompteur clTous;
            cl.bVisite(&clTous, 1);
            CVisit_vnGetNbCaractRTF clNb(h.nEntre(0, 200));
            cl.bVisite(&clNb, 0);
            CVisitDessinRTF clDessin(m.pDestination, 0, 0, RECT{0, 0, 400, 400});
            cl.bVisite(&clDessin, 0);
            stRECHERCHETEXTE st;
            st.sTexte.vAffecte(u"b");
            st.nOccurrence = h.nEntre(0, 3);
            CVisitRechercheTexte clR(&st, m.pDestination);
            cl.bVisite(&clR, 1);
            CTTableau<RECT> tabRects;
            if (clR.bTrouve()) vRectanglesSelectionRTF(cl, clR.stGetDebut(), clR.stGetFin(), &tabRects);
            CTTableauPtr_vRelease<IElementParseur> tab;
            CVisitCreeTabInterface clCree(&tab, m.pDestination, 0, 0, h.nEntre(0, 300));
            cl.bVisite(&clCree, 0);
            for (int i = 0; i < tab.nGetNombre(); i++) {
                RECT rc;
                tab.pElement(i)->vGetRect(&rc);
                stPLAGECARACT stPlage;
                tab.pElement(i)->vGetPlageCaract(&stPlage);
            }
        }
    }
}

} // namespace
