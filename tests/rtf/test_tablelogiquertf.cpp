// Table rows of the logical model: cells from the row definition, geometry, row height,
// vertical centring, frames, plain text, and the interface elements of a laid-out row. At
// 1440 dots per inch a device unit is a twip.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/elementparseur.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/visiteursrtf.h"

namespace {

CDestinationDC* pNouvelleDestination(int nResolution) {
    HDC hdc = GetDC(nullptr);
    auto* p = new CDestinationDC(hdc, nResolution, nResolution, nullptr);
    ReleaseDC(nullptr, hdc);
    return p;
}

// A row definition with cells at these right edges.
void vDefinition(CDefLigneRTF& d, std::initializer_list<LONG> tabBords) {
    for (LONG n : tabBords) {
        auto* p = new CRTFCell;
        p->vInitialise();
        p->nBordDroit = n;
        d.tabCellules.vAjoute(p);
    }
}

CElemLogiqueRTF_Texte* pTexte(CDocumentRTF& clDoc, const char16_t* psz) {
    auto* p = new CElemLogiqueRTF_Texte(&clDoc);
    p->vSetTexte(psz);
    return p;
}

// A picture element of the goal size (twips), laid out one unit taller.
CElemLogiqueRTF_Image* pImage(CDocumentRTF& clDoc, int nLargeur, int nHauteur) {
    auto* p = new CElemLogiqueRTF_Image(&clDoc);
    p->vSetImage(nLargeur, nHauteur, nullptr, 0, 0, 0);
    return p;
}

// A frame's or a cell's rectangles as the walks give them.
class CReleve final : public IVisiteurCol {
public:
    std::vector<RECT> tabCadres, tabContenus;
    void vVisite(IDestinationParseur*, int, RECT* prcCadre, RECT* prcContenu) override {
        tabCadres.push_back(*prcCadre);
        tabContenus.push_back(*prcContenu);
    }
};

const std::vector<LONG> kCouleurs{0x000000, 0xFF0000, 0x00FF00};

TEST(TableLogiqueRTF, CellulesEtGeometrie) {
    CDocumentRTF clDoc;
    CDestinationDC* pDest = pNouvelleDestination(1440);
    auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
    clDoc.vAjouteElement(pLigne);
    pLigne->vAjouteElementCellule(pTexte(clDoc, u"a"));
    pLigne->vCelluleSuivante();
    pLigne->vAjouteElementCellule(pTexte(clDoc, u"b"));
    CDefLigneRTF d;
    vDefinition(d, {1000, 3000});
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    ASSERT_EQ(pLigne->nGetNbCellules(), 2);
    EXPECT_EQ(pLigne->pGetCellule(0)->m_nLargeur, 1000);
    EXPECT_EQ(pLigne->pGetCellule(1)->m_nLargeur, 2000);
    STContexteMiseEnPageRtf c{pDest, 0, 5000, kMepFlagMots, 0, -1, nullptr, nullptr};
    STTailleElementRtf st{0, 0, 0};
    int n = 7;
    EXPECT_EQ(pLigne->nMiseEnPage(&c, &st, &n), kMepSautFini);
    EXPECT_EQ(st.nLargeur, 3000);
    EXPECT_EQ(n, 0);
    c.nPlace = 2999;
    EXPECT_EQ(pLigne->nMiseEnPage(&c, &st, &n), kMepSautApres);

    // \trleft 200: cell 0 is 800 wide and starts 200 to the right.
    d.stFormat.nDecalageGauche = 200;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    EXPECT_EQ(pLigne->nLargeurCellule(0), 800);
    CReleve clRel;
    pLigne->vParcourtCellules(pDest, &clRel, 2, 10, 20);
    ASSERT_EQ(clRel.tabCadres.size(), 2u);
    EXPECT_EQ(clRel.tabCadres[0].left, 210);
    EXPECT_EQ(clRel.tabCadres[0].right, 1010);
    EXPECT_EQ(clRel.tabCadres[1].left, 1010);
    EXPECT_EQ(clRel.tabCadres[0].top, 20);
    // A negative offset starts at the row's position.
    d.stFormat.nDecalageGauche = -300;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    CReleve clNeg;
    pLigne->vParcourtCellules(pDest, &clNeg, 2, 0, 0);
    EXPECT_EQ(clNeg.tabCadres[0].left, 0);

    // Insets from the gap, or from the row's paddings and border widths.
    d.stFormat.nDecalageGauche = 0;
    d.stFormat.nEcart = 100;
    d.stFormat.nMargeHaut = 30;
    d.stFormat.tabBordures[0].nLargeur = 15;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    CReleve clIns;
    pLigne->vParcourtCellules(pDest, &clIns, 2, 0, 0);
    EXPECT_EQ(clIns.tabContenus[0].left, 100);
    EXPECT_EQ(clIns.tabContenus[0].right, 900);
    EXPECT_EQ(clIns.tabContenus[0].top, 45);

    // Two cells a and b.
    CTString s;
    EXPECT_EQ(std::u16string(pLigne->sGetTexteBrut(&s)), u"a\tb\t\n");
    EXPECT_EQ(pLigne->nGetNbCaract(0, -1), 2);
    pDest->vRelease();
}

TEST(TableLogiqueRTF, CellulesVidesEtFondEnAttente) {
    CDocumentRTF clDoc;
    auto* pVide = new CElemLogiqueRTF_Table(&clDoc);
    clDoc.vAjouteElement(pVide);
    EXPECT_EQ(pVide->bEstVide(), 1);
    EXPECT_EQ(pVide->nGetNbCaract(0, -1), 1);
    CTString s;
    EXPECT_EQ(std::u16string(pVide->sGetTexteBrut(&s)), u"\n");

    auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
    clDoc.vAjouteElement(pLigne);
    pLigne->vSetFondCellule(2);
    pLigne->vAjouteElementCellule(pTexte(clDoc, u"x"));
    // A later cell made for an element far on drops the pending index.
    pLigne->vSetFondCellule(1);
    pLigne->vSetCellule(2);
    pLigne->vAjouteElementCellule(pTexte(clDoc, u"y"));
    EXPECT_EQ(pLigne->bEstVide(), 0);
    CDefLigneRTF d;
    vDefinition(d, {1000, 2000, 3000});
    d.pGetCellule(0)->nFond = 1;
    d.pGetCellule(2)->nFond = 1;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    EXPECT_EQ(pLigne->pGetCellule(0)->clCellule().nFond, 2);
    EXPECT_EQ(pLigne->pGetCellule(0)->clCellule().nGetCouleurFond(), 0x00FF00);
    EXPECT_EQ(pLigne->pGetCellule(2)->clCellule().nFond, 1);
    EXPECT_EQ(std::u16string(pLigne->sGetTexteBrut(&s)), u"x\t\ty\t\n");
    // The row reaches the cells' elements when it changes documents.
    CDocumentRTF clAutre;
    pLigne->vSetDocument(&clAutre);
    EXPECT_EQ(pLigne->pGetCellule(2)->m_tabContenu.pElement(0)->pGetDocument(), &clAutre);
    pLigne->vSetDocument(&clDoc);
}

TEST(TableLogiqueRTF, HauteurDeLigne) {
    CDocumentRTF clDoc;
    CDestinationDC* pDest = pNouvelleDestination(1440);
    auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
    clDoc.vAjouteElement(pLigne);
    pLigne->vAjouteElementCellule(pImage(clDoc, 500, 299)); // 300 high
    CDefLigneRTF d;
    vDefinition(d, {1000});
    struct {
        LONG nTrrh;
        LONG nAttendu;
    } tab[] = {{0, 300}, {-500, 500}, {500, 500}, {200, 300}, {INT_MIN, INT_MAX}};
    for (const auto& c : tab) {
        d.stFormat.nHauteur = c.nTrrh;
        pLigne->vFixeFormatLigne(&d, kCouleurs);
        pLigne->vOnAjoutMiseEnPage(pDest, 0, POINT{0, 0});
        EXPECT_EQ(pLigne->nGetHauteurTwips(pDest), c.nAttendu) << c.nTrrh;
    }
    // Insets add to the contents.
    d.stFormat.nHauteur = 0;
    d.stFormat.nMargeHaut = 20;
    d.stFormat.nMargeBas = 30;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    pLigne->vOnAjoutMiseEnPage(pDest, 0, POINT{0, 0});
    EXPECT_EQ(pLigne->nGetHauteurTwips(pDest), 350);
    pLigne->vMasque();
    EXPECT_EQ(pLigne->nGetHauteurTwips(pDest), 0);
    pDest->vRelease();
}

TEST(TableLogiqueRTF, CentrageVertical) {
    CDocumentRTF clDoc;
    CDestinationDC* pDest = pNouvelleDestination(1440);
    auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
    clDoc.vAjouteElement(pLigne);
    pLigne->vAjouteElementCellule(pImage(clDoc, 500, 39)); // 40 high
    pLigne->vCelluleSuivante();
    pLigne->vAjouteElementCellule(pImage(clDoc, 500, 39));
    pLigne->vCelluleSuivante();
    pLigne->vAjouteElementCellule(pImage(clDoc, 500, 199)); // taller than the row
    CDefLigneRTF d;
    vDefinition(d, {1000, 2000, 3000});
    d.pGetCellule(0)->nAlignementVertical = 1;
    d.pGetCellule(2)->nAlignementVertical = 1;
    d.stFormat.nHauteur = -100;
    d.stFormat.nMargeHaut = 5;
    d.stFormat.nMargeBas = 5;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    pLigne->vOnAjoutMiseEnPage(pDest, 0, POINT{0, 0});
    EXPECT_EQ(pLigne->pGetCellule(0)->clMiseEnPage().pGetLigne(0)->m_y, 25);
    EXPECT_EQ(pLigne->pGetCellule(0)->clMiseEnPage().nGetOrigineY(), 30);
    EXPECT_EQ(pLigne->pGetCellule(1)->clMiseEnPage().pGetLigne(0)->m_y, 0) << "top aligned";
    EXPECT_EQ(pLigne->pGetCellule(2)->clMiseEnPage().pGetLigne(0)->m_y, 0) << "too tall to move";
    // The centred contents' element lies 25 below the top inset of its frame, moved once.
    CTTableauPtr_vRelease<IElementParseur> tab;
    pLigne->vAjoutTabSousElemInterfaceRendu(pDest, &tab, POINT{0, 0});
    ASSERT_GE(tab.nGetNombre(), 2);
    RECT rcCadre, rcContenu;
    tab.pElement(0)->vGetRect(&rcCadre);
    tab.pElement(1)->vGetRect(&rcContenu);
    EXPECT_EQ(rcCadre.top, 0);
    EXPECT_EQ(rcCadre.bottom, 100);
    EXPECT_EQ(rcContenu.top, 5 + 25);
    EXPECT_EQ(rcContenu.bottom, 5 + 25 + 40);
    pDest->vRelease();
}

std::string sJournal() {
    std::string s(size_t(qxpnt_LitJournal(nullptr, 0)), '\0');
    qxpnt_LitJournal(s.data(), int(s.size()) + 1);
    return s;
}

TEST(TableLogiqueRTF, Cadres) {
    CDocumentRTF clDoc;
    CDestinationDC* pDest = pNouvelleDestination(1440);
    auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
    clDoc.vAjouteElement(pLigne);
    pLigne->vAjouteElementCellule(pTexte(clDoc, u"a"));
    CDefLigneRTF d;
    vDefinition(d, {1000, 2000});
    d.stFormat.nHauteur = -400;
    d.pGetCellule(0)->nFond = 1;
    d.pGetCellule(1)->tabBordures[CRTFCell::kBordureHaut].nLargeur = 10;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    CMiseEnPageRtf cl;
    cl.vMiseEnPage(&clDoc, pDest, 5000);
    qxpnt_RazJournal();
    pLigne->vDessinePortionRtf(pDest, RECT{100, 200, 3100, 600}, 0, -1);
    const std::string s = sJournal();
    // Cell 0: its background inside the frame, then one outline; cell 1: four sides.
    const size_t nFond = s.find("rectangle_plein 000000FF/255 - 101,201,999,399");
    const size_t nCadre = s.find("rectangle ", nFond + 1);
    EXPECT_NE(nFond, std::string::npos) << s;
    EXPECT_NE(nCadre, std::string::npos) << s;
    EXPECT_NE(s.find("chaine \"a\""), std::string::npos) << s;
    const size_t nHaut = s.find("ligne 0/1/00000000 1100,200 2100,200");
    const size_t nBas = s.find("ligne", nHaut + 1);
    EXPECT_NE(nHaut, std::string::npos) << s;
    EXPECT_NE(s.find("1100,600 2100,600", nBas), std::string::npos) << s;
    EXPECT_NE(s.find("1100,200 1100,600", nBas), std::string::npos) << s;
    EXPECT_NE(s.find("2100,200 2100,600", nBas), std::string::npos) << s;
    // A cell laid out for another width draws only its frame.
    cl.vMiseEnPage(&clDoc, pDest, 4000);
    pLigne->vOnAjoutMiseEnPage(pDest, 0, POINT{0, 0});
    static_cast<CCellLogiqueRTF*>(pLigne->pGetCellule(0))->clMiseEnPage().vMiseEnPage(
        &pLigne->pGetCellule(0)->m_tabContenu, pDest, 10);
    qxpnt_RazJournal();
    pLigne->vDessinePortionRtf(pDest, RECT{0, 0, 3000, 400}, 0, -1);
    EXPECT_EQ(sJournal().find("chaine"), std::string::npos);
    pDest->vRelease();
}

// The row's elements: a frame per cell and the cells' contents; every one stays readable
// after the model is laid out for another width.
TEST(TableLogiqueRTF, ElementsInterfaceApresUneAutreMiseEnPage) {
    CDocumentRTF clDoc;
    CDestinationDC* pDest = pNouvelleDestination(96);
    auto* pAvant = new CElemLogiqueRTF_Texte(&clDoc);
    pAvant->vSetTexte(u"avant\n");
    clDoc.vAjouteElement(pAvant);
    auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
    clDoc.vAjouteElement(pLigne);
    pLigne->vAjouteElementCellule(pTexte(clDoc, u"un deux trois"));
    pLigne->vCelluleSuivante();
    pLigne->vAjouteElementCellule(pTexte(clDoc, u"b"));
    CDefLigneRTF d;
    vDefinition(d, {1440, 2880});
    d.stFormat.nEcart = 15;
    d.pGetCellule(1)->nFond = 2;
    pLigne->vFixeFormatLigne(&d, kCouleurs);
    auto* pCl = new CMiseEnPageRtf;
    pCl->vMiseEnPage(&clDoc, pDest, 400);
    CTTableauPtr_vRelease<IElementParseur> tab;
    CVisitCreeTabInterface clCree(&tab, pDest, 0, 0, 0);
    pCl->bVisite(&clCree, 0);
    // "avant", its line feed, frame 0, "un deux", its blank, "trois", frame 1, "b".
    ASSERT_EQ(tab.nGetNombre(), 8);
    ASSERT_NE(tab.pElement(2)->pGetCadre(), nullptr);
    ASSERT_NE(tab.pElement(6)->pGetCadre(), nullptr);
    RECT rc;
    tab.pElement(2)->vGetRect(&rc);
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.top, 16);
    EXPECT_EQ(rc.right, 96);
    EXPECT_EQ(rc.bottom, 48);
    EXPECT_EQ(tab.pElement(2)->pGetCadre()->dwGetCouleurFond(), COULEUR_AUCUNE);
    EXPECT_EQ(tab.pElement(6)->pGetCadre()->dwGetCouleurFond(), 0x00FF00u);
    EXPECT_EQ(tab.pElement(6)->pGetCadre()->nGetLargeurBordure(7), 1);
    stPLAGECARACT st;
    tab.pElement(2)->vGetPlageCaract(&st);
    EXPECT_EQ(st.nDebut, -1);
    EXPECT_EQ(st.nNombre, 0);
    EXPECT_EQ(tab.pElement(2)->bEstSautDePage(), 0);
    // Laid out again for another width, then the model goes: the elements still answer.
    pCl->vMiseEnPage(&clDoc, pDest, 60);
    delete pCl;
    std::vector<RECT> tabRects;
    for (int i = 0; i < tab.nGetNombre(); i++) {
        tab.pElement(i)->vGetRect(&rc);
        tabRects.push_back(rc);
    }
    EXPECT_EQ(tabRects[3].left, 1);
    EXPECT_EQ(tabRects[3].top, 16);
    pDest->vRelease();
}

} // namespace
