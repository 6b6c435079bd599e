/*
 * Builds, lays out, draws and reads back one table row. While the model is built, elements are
 * appended to the current cell, and a row definition then supplies the format, the resolved cell
 * definitions and the widths. Layout, drawing and the creation of interface elements share one
 * walk, vParcourtCellules, which computes two rectangles per cell and hands them to a small
 * visitor. Layout has to come before the others, because the row height is derived from the cells'
 * layouts and the visitors that draw or create elements reuse them. Geometry stays in twips in the
 * model and is converted to destination units during the walk.
 */
#include "rtf/tablelogiquertf.h"

#include <cstdint>
#include <limits>
#include <new>
#include <utility>

#include "foundation/xystring.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/elementrtf.h"
#include "rtf/imagebrosse.h"
#include "rtf/visiteursrtf.h"

namespace {

// Sums are formed in 64 bits and brought back here, so an overflow ends at the nearest LONG limit
// instead of wrapping to the other sign.
LONG nSature(int64_t n) {
    if (n > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (n < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(n);
}

// Widening comes before the negation, since the negated smallest LONG does not fit in a LONG.
int64_t nAbs64(LONG n) { return n < 0 ? -int64_t(n) : int64_t(n); }

} // namespace

// The arena places objects 8-aligned.
static_assert(alignof(CCellLogiqueRTF) <= 8 && alignof(CElemLogiqueRTF_Table) <= 8);
// A model holds a cell object per cell of every row.
static_assert(sizeof(void*) != 8 || sizeof(CCellLogiqueRTF) <= 64);

CCellLogiqueRTF::~CCellLogiqueRTF() {
    const int n = m_tabContenu.nGetNombre();
    // The layout goes first: its portions point at the contents.
    if (m_pMiseEnPage != nullptr) m_pMiseEnPage->vVide();
    for (int i = 0; i < n; i++)
        if (m_tabContenu.pElement(i) != nullptr) m_tabContenu.pElement(i)->dwRelease();
    m_tabContenu.vLibere();
}

CElemLogiqueRTF_Table::CElemLogiqueRTF_Table(CDocumentRTF* pDocument) : CElemLogiqueRTF(pDocument) {
    m_tabCellules.vSetArene(pDocument != nullptr ? pDocument->pGetArene() : nullptr);
}

CElemLogiqueRTF_Table::~CElemLogiqueRTF_Table() {
    const int n = m_tabCellules.nGetNombre();
    // The row owns its cells outright, unlike the reference-counted elements inside them; deleting
    // a cell gives back the references it holds.
    for (int i = 0; i < n; i++) delete m_tabCellules.pElement(i);
    m_tabCellules.vLibere();
}

// Returns the new cell, already owned by the row, or null when memory is refused.
CCellLogiqueRTF* CElemLogiqueRTF_Table::pAjouteCellule() {
    CAreneRTF* pArene = m_pDocument != nullptr ? m_pDocument->pGetArene() : nullptr;
    auto* p = new (pArene, std::nothrow) CCellLogiqueRTF;
    if (p == nullptr) return nullptr;
    p->m_tabContenu.vSetArene(pArene);
    const int n = m_tabCellules.nGetNombre();
    m_tabCellules.vAjoute(p);
    // The append returns no status, so an unchanged count is the sign that the array could not
    // grow; the cell would otherwise belong to nobody.
    if (m_tabCellules.nGetNombre() == n) {
        delete p;
        return nullptr;
    }
    return p;
}

void CElemLogiqueRTF_Table::vAjouteElementCellule(CElemLogiqueRTF* pElement) {
    if (pElement == nullptr) return;
    if (m_nCellule < 0) m_nCellule = 0;
    if (m_nCellule > CRTFTableHandler::kNbMaxCellulesRTF) m_nCellule = CRTFTableHandler::kNbMaxCellulesRTF;
    // Cells skipped by the builder are created empty. With current index 3 and one cell present, m
    // is 2: the loop adds cells 1 and 2, and the block after it adds cell 3 itself.
    const int m = m_nCellule - m_tabCellules.nGetNombre();
    for (int i = 0; i < m; i++)
        if (pAjouteCellule() == nullptr) break;
    if (m_nCellule == m_tabCellules.nGetNombre()) {
        CCellLogiqueRTF* p = pAjouteCellule();
        // The pending background goes to a cell created here without a gap before it. It is parked
        // in the cell until vFixeFormatLigne merges it into the definition.
        if (p != nullptr && m <= 0 && m_nFondEnAttente != -1) p->m_nFondEnAttente = m_nFondEnAttente;
    }
    m_nFondEnAttente = -1;
    CCellLogiqueRTF* pCellule = m_tabCellules.pElement(m_nCellule);
    // The caller's reference was handed over on entry, so it has to be dropped even when no cell
    // could be made to receive the element.
    if (pCellule == nullptr) {
        pElement->dwRelease();
        return;
    }
    const int n = pCellule->m_tabContenu.nGetNombre();
    // Small cells grow by the array's fixed step of 4; from 8 elements on, room is reserved in
    // proportion, so a long cell is not reallocated for every fourth element.
    if (n == pCellule->m_tabContenu.nGetCapacite() && n >= 8) pCellule->m_tabContenu.vReserve(n / 2);
    pCellule->m_tabContenu.vAjoute(pElement);
    if (pCellule->m_tabContenu.nGetNombre() == n) pElement->dwRelease();
}

void CElemLogiqueRTF_Table::vFixeFormatLigne(const CDefLigneRTF* pDefinition, const std::vector<LONG>& tabCouleurs,
                                             stPARTAGELIGNES* pPartage) {
    if (pDefinition == nullptr) return;
    // The last two formats are tried before a new block is made. For rows with formats A, B, A, B,
    // the third and fourth each find theirs in clFormatAvant, and the swap keeps the most recently
    // used one in front.
    if (pPartage != nullptr && pPartage->clFormat.bEgal(pDefinition->stFormat)) {
        m_clFormat = pPartage->clFormat;
    } else if (pPartage != nullptr && pPartage->clFormatAvant.bEgal(pDefinition->stFormat)) {
        m_clFormat = pPartage->clFormatAvant;
        std::swap(pPartage->clFormat, pPartage->clFormatAvant);
    } else {
        m_clFormat.vAffecte(pDefinition->stFormat);
        if (pPartage != nullptr) {
            // The older format drops out here; the move has to precede the assignment, which would
            // otherwise overwrite the format being kept.
            pPartage->clFormatAvant = std::move(pPartage->clFormat);
            pPartage->clFormat = m_clFormat;
        }
    }
    int64_t nBord = 0;
    const int n = pDefinition->nGetNbCellules();
    for (int i = 0; i < n; i++) {
        const CRTFCell* pDef = pDefinition->pGetCellule(i);
        if (pDef == nullptr) continue;
        if (i >= m_tabCellules.nGetNombre() && pAjouteCellule() == nullptr) break;
        CCellLogiqueRTF* pCellule = m_tabCellules.pElement(i);
        // A copy is needed because the background and the colours are changed per row, while the
        // row definition is const and stays as it was read.
        CRTFCell st = *pDef;
        if (pCellule->m_nFondEnAttente != -1) st.nFond = pCellule->m_nFondEnAttente;
        const CCellLogiqueRTF* pPrecedente = i > 0 ? m_tabCellules.pElement(i - 1) : nullptr;
        // The walk goes from left to right, so the previous cell already has its own resolved
        // definition when it is passed here.
        st.vResoutCouleurs(tabCouleurs, pPrecedente != nullptr ? &pPrecedente->clCellule() : nullptr);
        // The comparison comes after the colours are resolved: equal raw definitions may differ by
        // a pending background and must then not share a block.
        if (pPartage != nullptr && size_t(i) < pPartage->tabCellules.size() && pPartage->tabCellules[i].bEgal(st)) {
            pCellule->m_clCellule = pPartage->tabCellules[i];
        } else {
            pCellule->m_clCellule.vAffecte(st);
            if (pPartage != nullptr) {
                if (size_t(i) >= pPartage->tabCellules.size()) pPartage->tabCellules.resize(size_t(i) + 1);
                pPartage->tabCellules[i] = pCellule->m_clCellule;
            }
        }
        // Definitions store right edges, not widths: edges 1000 and 2500 give widths 1000 and
        // 1500. A skipped null definition leaves nBord alone, so the next width is measured from
        // the last known edge.
        pCellule->m_nLargeur = nSature(int64_t(pDef->nBordDroit) - nBord);
        nBord = pDef->nBordDroit;
    }
}

int CElemLogiqueRTF_Table::bEstVide() const {
    // A row in which the builder has set or advanced the cell index counts as filled, even if its
    // cells hold nothing.
    if (m_bMarqueCellule != 0) return 0;
    const int n = m_tabCellules.nGetNombre();
    for (int i = 0; i < n; i++)
        if (m_tabCellules.pElement(i)->m_tabContenu.nGetNombre() > 0) return 0;
    return 1;
}

// A non-zero nEcart replaces the left margin, and in nRetraitDroit the right one; it is not added
// to them.
LONG CElemLogiqueRTF_Table::nRetraitGauche() const {
    return stFormat().nEcart != 0 ? stFormat().nEcart : stFormat().nMargeGauche;
}

LONG CElemLogiqueRTF_Table::nRetraitDroit() const {
    return stFormat().nEcart != 0 ? stFormat().nEcart : stFormat().nMargeDroite;
}

LONG CElemLogiqueRTF_Table::nRetraitHaut() const {
    return nSature(int64_t(stFormat().nMargeHaut) + stFormat().tabBordures[0].nLargeur);
}

LONG CElemLogiqueRTF_Table::nRetraitBas() const {
    return nSature(int64_t(stFormat().nMargeBas) + stFormat().tabBordures[2].nLargeur);
}

LONG CElemLogiqueRTF_Table::nLargeurCellule(int i) const {
    const CCellLogiqueRTF* p = m_tabCellules.pElement(i);
    if (p == nullptr) return 0;
    int64_t n = p->m_nLargeur;
    // The first width is measured from 0, but the row starts at its left offset. With edge 1000
    // and offset 100 the cell is 900 wide, and the walk starts it at 100, so its right edge stays
    // at 1000.
    if (i == 0 && stFormat().nDecalageGauche != 0) n -= stFormat().nDecalageGauche;
    return nSature(n);
}

LONG CElemLogiqueRTF_Table::nLargeurContenu(int i) const {
    const LONG nCellule = nLargeurCellule(i);
    if (nCellule <= 0) return 0;
    return nSature(int64_t(nCellule) - nRetraitGauche() - nRetraitDroit());
}

// A negative format height is exact, a positive one is a minimum and zero follows the contents.
// For contents of 500 including insets, -400 gives 400, 400 gives 500 and 600 gives 600. A masked
// row, or one without cells, gives 0.
LONG CElemLogiqueRTF_Table::nGetHauteurTwips(IDestinationParseur* pDestination) const {
    const int n = m_tabCellules.nGetNombre();
    LONG nMax = 0;
    for (int i = 0; i < n; i++) {
        LONG h;
        if (m_bMasque != 0) {
            h = 0;
        } else if (stFormat().nHauteur < 0) {
            h = nSature(nAbs64(stFormat().nHauteur));
        } else {
            const int nUnites = m_tabCellules.pElement(i)->clMiseEnPage().nGetHauteur();
            const int64_t c = int64_t(pDestination != nullptr ? pDestination->nUnitesVersTwips(nUnites, 0) : 0) +
                              nRetraitHaut() + nRetraitBas();
            h = stFormat().nHauteur > 0 && c < stFormat().nHauteur ? stFormat().nHauteur : nSature(c);
        }
        // The first cell sets the maximum unconditionally, so a negative height is not silently
        // raised to the initial 0.
        if (i == 0 || h > nMax) nMax = h;
    }
    return nMax;
}

void CElemLogiqueRTF_Table::vParcourtCellules(IDestinationParseur* pDestination, IVisiteurCol* pVisiteur, int nFlags,
                                              LONG x, LONG y) {
    if (pDestination == nullptr || pVisiteur == nullptr) return;
    auto H = [pDestination](LONG n) { return pDestination->nTwipsVersUnites(n, 1); };
    auto V = [pDestination](LONG n) { return pDestination->nTwipsVersUnites(n, 0); };
    const LONG L = H(stFormat().nDecalageGauche);
    // During layout (flag 2) the height is not known yet, as it depends on the layouts this walk
    // is about to make. Both rectangles then get y as their bottom, and visitors must not rely on
    // it.
    const LONG R = (nFlags & 2) != 0 ? 0 : V(nGetHauteurTwips(pDestination));
    int64_t cx = 0;
    const int n = m_tabCellules.nGetNombre();
    for (int i = 0; i < n; i++) {
        const LONG w = H(nLargeurCellule(i));
        if (i == 0 && L != 0) {
            cx += L;
            // A negative offset does not push the row left of x; the first cell keeps the width
            // the offset added to it.
            if (cx < 0) cx = 0;
        }
        const int64_t nGaucheContenu = cx + H(nRetraitGauche());
        RECT rcCadre{nSature(cx + x), nSature(int64_t(y)), nSature(cx + w + x), nSature(int64_t(R) + y)};
        RECT rcContenu{nSature(nGaucheContenu + x), nSature(int64_t(V(nRetraitHaut())) + y),
                       nSature(nGaucheContenu + H(nLargeurContenu(i)) + x), nSature(int64_t(R) + y)};
        pVisiteur->vVisite(pDestination, i, &rcCadre, &rcContenu);
        // Positions advance by converted widths, so the next frame starts exactly where this one
        // ends, whatever the rounding.
        cx += w;
    }
}

namespace {

class CVisitColMiseEnPage final : public IVisiteurCol {
public:
    explicit CVisitColMiseEnPage(CElemLogiqueRTF_Table& clTable) : m_clTable(clTable) {}
    void vVisite(IDestinationParseur* pDestination, int nCellule, RECT*, RECT* prcContenu) override {
        CCellLogiqueRTF* p = m_clTable.pGetCellule(nCellule);
        if (p == nullptr) return;
        // The origin is recorded with the layout; CVisitCreeElemITF later measures its
        // displacement from it.
        p->clMiseEnPage().vSetOrigine(prcContenu->left, prcContenu->top);
        p->clMiseEnPage().vMiseEnPage(&p->m_tabContenu, pDestination,
                                      nSature(int64_t(prcContenu->right) - prcContenu->left));
    }

private:
    CElemLogiqueRTF_Table& m_clTable;
};

void vDessineCadre(IDestinationParseur* pDestination, const CRTFCell& clCellule, const RECT& rc) {
    IPeintre* pPeintre = pDestination->pGetPeintre();
    if (pPeintre == nullptr) return;
    CBrosse clBrosse;
    // The background is painted before the borders so that the lines end up on top. It starts one
    // unit inside the left and top edges: a frame from 10 to 50 is filled from 11 to 50.
    if (clCellule.bGetBrosseFond(&clBrosse) == 1) {
        stRECTANGLE st;
        st.vSetBords(nSature(int64_t(rc.left) + 1), nSature(int64_t(rc.top) + 1), rc.right, rc.bottom);
        pPeintre->vRectanglePlein(&clBrosse, nullptr, &st);
    }
    stDESCTRAIT stTrait;
    stTrait.vInitDefaut();
    // When the four borders are equal, one rectangle replaces four lines, and the right side's pen
    // serves for all of them.
    if (clCellule.bBorduresEgales() == 1) {
        clCellule.vGetTraitBordure(kCoteDroitRTF, &stTrait);
        stRECTANGLE st;
        st.vDepuisRECT(rc);
        pPeintre->vRectangle(&stTrait, &st);
        return;
    }
    const POINT ptHG{rc.left, rc.top}, ptHD{rc.right, rc.top}, ptBG{rc.left, rc.bottom}, ptBD{rc.right, rc.bottom};
    clCellule.vGetTraitBordure(kCoteHautRTF, &stTrait);
    pPeintre->vTraceLigne(&stTrait, &ptHG, &ptHD);
    clCellule.vGetTraitBordure(kCoteBasRTF, &stTrait);
    pPeintre->vTraceLigne(&stTrait, &ptBG, &ptBD);
    clCellule.vGetTraitBordure(kCoteGaucheRTF, &stTrait);
    pPeintre->vTraceLigne(&stTrait, &ptHG, &ptBG);
    clCellule.vGetTraitBordure(kCoteDroitRTF, &stTrait);
    pPeintre->vTraceLigne(&stTrait, &ptHD, &ptBD);
}

class CVisitColDessin final : public IVisiteurCol {
public:
    explicit CVisitColDessin(CElemLogiqueRTF_Table& clTable) : m_clTable(clTable) {}
    void vVisite(IDestinationParseur* pDestination, int nCellule, RECT* prcCadre, RECT* prcContenu) override {
        CCellLogiqueRTF* p = m_clTable.pGetCellule(nCellule);
        if (p == nullptr) return;
        vDessineCadre(pDestination, p->clCellule(), *prcCadre);
        // The frame is drawn in any case, but the contents are skipped unless their layout is
        // valid for this destination and width; nothing is laid out again while drawing.
        if (p->clMiseEnPage().bEstValide(pDestination, nSature(int64_t(prcContenu->right) - prcContenu->left)) == 0)
            return;
        CVisitDessinRTF clDessin(pDestination, prcContenu->left, prcContenu->top, *prcContenu);
        p->clMiseEnPage().bVisite(&clDessin, 0);
    }

private:
    CElemLogiqueRTF_Table& m_clTable;
};

class CVisitCreeElemITF final : public IVisiteurCol {
public:
    CVisitCreeElemITF(CElemLogiqueRTF_Table& clTable, CTTableauPtr<IElementParseur>* pElements)
        : m_clTable(clTable), m_pElements(pElements) {}
    void vVisite(IDestinationParseur* pDestination, int nCellule, RECT* prcCadre, RECT* prcContenu) override {
        CCellLogiqueRTF* p = m_clTable.pGetCellule(nCellule);
        if (p == nullptr) return;
        auto* pCadre = new (std::nothrow) CIElementRTFCadre(p->clCellule(), *prcCadre);
        if (pCadre != nullptr) {
            IElementParseur* pElement = pCadre;
            // The list keeps the reference taken here. An unchanged count means the append was
            // refused, and the reference is given back.
            pElement->vAddRef();
            const int n = m_pElements->nGetNombre();
            m_pElements->vAjoute(pElement);
            if (m_pElements->nGetNombre() == n) pElement->vRelease();
        }
        CMiseEnPageRtf& cl = p->clMiseEnPage();
        // The layout's portions are placed relative to its recorded origin, so the visitor
        // receives a displacement: an origin of 20 and a content left of 120 give 100.
        CVisitCreeTabInterface clCree(m_pElements, pDestination, nSature(int64_t(prcContenu->left) - cl.nGetOrigineX()),
                                      nSature(int64_t(prcContenu->top) - cl.nGetOrigineY()), 0);
        cl.bVisite(&clCree, 0);
    }

private:
    CElemLogiqueRTF_Table& m_clTable;
    CTTableauPtr<IElementParseur>* m_pElements;
};

} // namespace

// Three steps in a fixed order: lay out the cells, read the row height that results, then shift
// the centred cells. The height depends on the tallest cell, so centring cannot be done inside the
// walk.
void CElemLogiqueRTF_Table::vOnAjoutMiseEnPage(IDestinationParseur* pDestination, int, POINT pt) {
    if (pDestination == nullptr) return;
    CVisitColMiseEnPage clVisiteur(*this);
    vParcourtCellules(pDestination, &clVisiteur, 2, pt.x, pt.y);
    const int64_t R = pDestination->nTwipsVersUnites(nGetHauteurTwips(pDestination), 0);
    const int64_t nRetraits =
        pDestination->nTwipsVersUnites(nSature(int64_t(nRetraitHaut()) + nRetraitBas()), 0);
    const int n = m_tabCellules.nGetNombre();
    for (int i = 0; i < n; i++) {
        CCellLogiqueRTF* p = m_tabCellules.pElement(i);
        if (p->clCellule().nAlignementVertical != 1) continue;
        // Half of the free height goes above the contents: a row of 100 with a layout of 40 and
        // insets of 20 shifts by 20. Contents as tall as the row or taller stay at the top.
        const int64_t dy = (R - p->clMiseEnPage().nGetHauteur() - nRetraits) / 2;
        if (dy > 0) p->clMiseEnPage().vDecale(nSature(dy));
    }
}

// Reports the row's size without laying out its cells, so the height reflects their last layout.
// The width is the last cell's right edge, with a negative edge counted as 0. A row wider than the
// space left returns kMepSautApres; without a context it counts as fitting.
eMISEENPAGE CElemLogiqueRTF_Table::nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                               int* pnConsomme) {
    if (pnConsomme != nullptr) *pnConsomme = 0;
    STTailleElementRtf st{0, 0, 0};
    IDestinationParseur* pDestination = pContexte != nullptr ? pContexte->pDestination : nullptr;
    if (pDestination != nullptr) {
        const int n = m_tabCellules.nGetNombre();
        const LONG nBord = n > 0 ? m_tabCellules.pElement(n - 1)->clCellule().nBordDroit : 0;
        st.nLargeur = pDestination->nTwipsVersUnites(nBord > 0 ? nBord : 0, 1);
        st.nHauteur = pDestination->nTwipsVersUnites(nGetHauteurTwips(pDestination), 0);
    }
    if (pTaille != nullptr) *pTaille = st;
    return pContexte == nullptr || st.nLargeur <= pContexte->nPlace ? kMepSautFini : kMepSautApres;
}

void CElemLogiqueRTF_Table::vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int, int) {
    CVisitColDessin clVisiteur(*this);
    vParcourtCellules(pDestination, &clVisiteur, 1, rc.left, rc.top);
}

void CElemLogiqueRTF_Table::vAjoutTabSousElemInterfaceRendu(IDestinationParseur* pDestination,
                                                             CTTableauPtr<IElementParseur>* pElements, POINT pt) {
    if (pElements == nullptr) return;
    CVisitCreeElemITF clVisiteur(*this, pElements);
    vParcourtCellules(pDestination, &clVisiteur, 1, pt.x, pt.y);
}

int CElemLogiqueRTF_Table::nGetNbCaract(int, int) {
    int64_t nSomme = 0;
    const int n = m_tabCellules.nGetNombre();
    for (int i = 0; i < n; i++) {
        const CTTableauPtr<CElemLogiqueRTF>& tab = m_tabCellules.pElement(i)->m_tabContenu;
        for (int j = 0; j < tab.nGetNombre(); j++)
            if (tab.pElement(j) != nullptr) nSomme += tab.pElement(j)->nGetNbCaract(0, -1);
    }
    // An empty row still counts as one character, so it keeps a position of its own.
    return nSomme == 0 ? 1 : nSature(nSomme);
}

// A visitor that returns 0 in one cell ends the walk for the whole row, and the 0 is passed on to
// the caller.
int CElemLogiqueRTF_Table::bVisiteLignes(IVisiteurPortionRtfLigne* pVisiteur, int bProfond) {
    const int n = m_tabCellules.nGetNombre();
    for (int i = 0; i < n; i++)
        if (m_tabCellules.pElement(i)->clMiseEnPage().bVisite(pVisiteur, bProfond) == 0) return 0;
    return 1;
}

const char16_t* CElemLogiqueRTF_Table::sGetTexteBrut(CTString* pTravail) {
    if (pTravail == nullptr) return u"";
    CTString sTexte;
    CXYString<char16_t> sCellule;
    const int n = m_tabCellules.nGetNombre();
    for (int i = 0; i < n; i++) {
        vTexteBrutElementsRTF(m_tabCellules.pElement(i)->m_tabContenu, &sCellule);
        sTexte.vAjouteN(sCellule.psz(), sCellule.nLongueur());
        // A tab follows every cell, the last one included, so the row's text ends with a tab and a
        // newline.
        sTexte.vAjouteCaractere(u'\t');
    }
    sTexte.vAjouteCaractere(u'\n');
    // The text is assembled in a local string and moved over at the end; the returned pointer
    // refers to pTravail and lasts no longer than its content.
    pTravail->vTransfere(sTexte);
    return pTravail->pszGet();
}

// The contents of the cells are told as well, since elements inside a cell are reached through
// their row.
void CElemLogiqueRTF_Table::vSetDocument(CDocumentRTF* pDocument) {
    CElemLogiqueRTF::vSetDocument(pDocument);
    const int n = m_tabCellules.nGetNombre();
    for (int i = 0; i < n; i++) {
        const CTTableauPtr<CElemLogiqueRTF>& tab = m_tabCellules.pElement(i)->m_tabContenu;
        for (int j = 0; j < tab.nGetNombre(); j++)
            if (tab.pElement(j) != nullptr) tab.pElement(j)->vSetDocument(pDocument);
    }
}
