/*
 * Visitors that walk a finished layout, each getting one line and one portion per bVisite call and
 * answering 1 to go on or 0 to stop. Results stay in the visitor's members or go to an array the
 * caller supplied. What a visitor has counted or begun carries over from call to call, so portions
 * must arrive in reading order. Positions are added in 64 bits and then clamped by nSature.
 */
#include "rtf/visiteursrtf.h"

#include <cstdint>
#include <limits>

#include "rtf/elementparseur.h"
#include "rtf/elemlogiquertf.h"

namespace {

// The sum must already be 64-bit when it gets here: added as LONG, it could overflow before the
// clamp sees it.
LONG nSature(int64_t n) {
    if (n > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (n < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(n);
}

// Where a portion ends in its element.
int64_t nFinPortion(const STPortionElementRtf& st) {
    // The end is exclusive: nPremier 4 with nNombre 3 gives 7. An nNombre of -1 runs to the
    // element's end; with no element either, the portion is empty and ends where it starts.
    if (st.nNombre != -1) return int64_t(st.nPremier) + st.nNombre;
    return st.pElement != nullptr ? st.pElement->nGetNbCaract(0, -1) : st.nPremier;
}

} // namespace

int CVisitDessinRTF::bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) {
    RECT rc;
    pLigne->vGetRectPortion(pPortion, &rc, 1);
    rc.left = nSature(int64_t(rc.left) + m_nOrigineX);
    rc.right = nSature(int64_t(rc.right) + m_nOrigineX);
    rc.top = nSature(int64_t(rc.top) + m_nOrigineY);
    rc.bottom = nSature(int64_t(rc.bottom) + m_nOrigineY);
    // Stopping here relies on later portions not lying higher. A top equal to the clip's bottom is
    // still drawn.
    if (rc.top > m_rcClip.bottom) return 0;
    if (pPortion->pElement != nullptr)
        pPortion->pElement->vDessinePortionRtf(m_pDestination, rc, pPortion->nPremier, pPortion->nNombre);
    return 1;
}

int CVisit_vnGetNbCaractRTF::bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) {
    RECT rc;
    pLigne->vGetRectPortion(pPortion, &rc, 0);
    CElemLogiqueRTF* p = pPortion->pElement;
    const int n = p != nullptr ? p->nGetNbCaract(pPortion->nPremier, pPortion->nNombre) : 0;
    if (rc.bottom > m_nHauteur) {
        // The first portion that ends too low stops the count, but a lone line break is still
        // added when something was counted before it: with 5 characters counted, a break of 1
        // gives 6. With nothing counted the result stays 0.
        if (p != nullptr && p->bSautDeLigneSeul(pPortion) != 0 && m_nNbCaract > 0)
            m_nNbCaract = nSature(int64_t(m_nNbCaract) + n);
        return 0;
    }
    m_nNbCaract = nSature(int64_t(m_nNbCaract) + n);
    return 1;
}

int CVisitRechercheTexte::bVisite(CLigneRtfRendu*, STPortionElementRtf* pPortion) {
    CElemLogiqueRTF* p = pPortion->pElement;
    // bRechercheTexte searches the element, not the portion, so an element split over several
    // portions is searched only at the one that starts at 0.
    if (p == nullptr || pPortion->nPremier != 0 || m_pRecherche == nullptr) return 1;
    const int nLongueur = m_pRecherche->sTexte.nLongueur();
    // An empty text would never move the search start forward in the loop below.
    if (nLongueur <= 0) return 1;
    const int nVoulue = m_pRecherche->nOccurrence > 1 ? m_pRecherche->nOccurrence : 1;
    stPOSITIONRTF stDepuis{p, 0};
    for (;;) {
        stPOSITIONRTF stTrouve{p, 0};
        if (p->bRechercheTexte(m_pRecherche, &stDepuis, &stTrouve) == 0) return 1;
        m_nVues++;
        if (m_nVues < nVoulue) {
            // The next search starts behind the match, so matches do not overlap: "aa" in "aaaa"
            // is found at 0, then at 2. m_nVues keeps counting across elements.
            stDepuis.nCaractere = nSature(int64_t(stTrouve.nCaractere) + nLongueur);
            continue;
        }
        m_bTrouve = 1;
        m_stDebut = stTrouve;
        m_stFin = stTrouve;
        m_stFin.nCaractere = nSature(int64_t(stTrouve.nCaractere) + nLongueur);
        return 0;
    }
}

void CVisitGetRectSelection::vAjouteRect(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion, LONG nDe, LONG nA) {
    RECT rcEtendue{0, 0, 0, 0};
    // nDe and nA are positions in the element, nA exclusive, passed on as a start and a count. The
    // extent is relative to the portion's left edge: left 100 with an extent of 20 to 50 gives 120
    // to 150.
    pPortion->pElement->vGetEtendueX(m_pDestination, pPortion, nDe, nSature(int64_t(nA) - nDe), &rcEtendue);
    RECT rc;
    pLigne->vGetRectPortion(pPortion, &rc, 0);
    const RECT rcSelection{nSature(int64_t(rc.left) + rcEtendue.left), rc.top,
                           nSature(int64_t(rc.left) + rcEtendue.right), rc.bottom};
    if (m_pRectangles != nullptr) m_pRectangles->vAjoute(rcSelection);
}

int CVisitGetRectSelection::bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) {
    CElemLogiqueRTF* p = pPortion->pElement;
    if (p == nullptr) return m_bCommence == 0 ? 1 : 0;
    const int64_t nFin = nFinPortion(*pPortion);
    if (m_bCommence == 0) {
        if (p != m_stDebut.pElement) return 1;
        const LONG nDebut = m_stDebut.nCaractere;
        if (pPortion->nPremier > nDebut || nDebut >= nFin) return 1;
        // A range from 3 to 7 in a portion of 0 to 10 gives 3 to 7. If it ends at 15, this portion
        // gives 3 to 10 and the next one goes on from 10.
        const int64_t nA = m_stFin.pElement == p && m_stFin.nCaractere < nFin ? m_stFin.nCaractere : nFin;
        vAjouteRect(pLigne, pPortion, nDebut, nSature(nA));
        m_bCommence = 1;
        return 1;
    }
    if (p != m_stFin.pElement || pPortion->nPremier >= m_stFin.nCaractere) return 0;
    const int64_t nA = m_stFin.nCaractere < nFin ? m_stFin.nCaractere : nFin;
    vAjouteRect(pLigne, pPortion, pPortion->nPremier, nSature(nA));
    return 1;
}

int CVisitCreeTabInterface::bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) {
    RECT rc;
    pLigne->vGetRectPortion(pPortion, &rc, 0);
    // The portion's middle decides: with a height of 100, one from 80 to 110 (middle 95) is kept
    // and one from 90 to 120 (middle 105) ends the walk.
    if (m_nHauteur > 0 && int64_t(rc.top) + (int64_t(rc.bottom) - rc.top) / 2 >= m_nHauteur) return 0;
    CElemLogiqueRTF* p = pPortion->pElement;
    if (p == nullptr) return 1;
    // Only the horizontal origin: a cell's vertical centring has moved its lines already, and
    // its layout's origin with them.
    IElementParseur* pElement = p->pCreeElementParseur(pPortion, pLigne, m_pDestination, m_nOrigineX, 0);
    if (pElement != nullptr) {
        pElement->vAddRef();
        const int n = m_pElements->nGetNombre();
        m_pElements->vAjoute(pElement);
        // An unchanged count means the array did not take the element, so the reference just added
        // is given back.
        if (m_pElements->nGetNombre() == n) pElement->vRelease();
    }
    p->vAjoutTabSousElemInterfaceRendu(m_pDestination, m_pElements,
                                       POINT{nSature(int64_t(m_nOrigineX) + rc.left), nSature(int64_t(m_nOrigineY) + rc.top)});
    return 1;
}

void vRectanglesSelectionRTF(CMiseEnPageRtf& clMiseEnPage, const stPOSITIONRTF& stDebut, const stPOSITIONRTF& stFin,
                             CTTableau<RECT>* pRectangles) {
    // Emptied before the early returns, so that an empty range leaves no rectangles of an earlier
    // selection.
    if (pRectangles != nullptr) pRectangles->vLibere();
    if (stDebut.pElement == nullptr || (stDebut.pElement == stFin.pElement && stDebut.nCaractere == stFin.nCaractere))
        return;
    if (clMiseEnPage.pGetDestination() == nullptr) return;
    CVisitGetRectSelection clVisiteur(stDebut, stFin, clMiseEnPage.pGetDestination(), pRectangles);
    clMiseEnPage.bVisite(&clVisiteur, 1);
}
