/*
 * Turns one portion of a laid-out line into the element that consumers of a display parser query.
 * Construction takes the portion and the line's rectangle data and holds a reference on the
 * logical element. Rectangles are worked out on each call from that data plus the origin, while a
 * text element fetches its characters once, when built. Frame colours and border widths are asked
 * of the cell each time.
 */
#include "rtf/elementrtf.h"

#include <cstdint>
#include <limits>

#include "foundation/couleur.h"
#include "rtf/imagebrosse.h"

namespace {

LONG nSature(int64_t n) {
    // Clamps instead of wrapping: 2147483647 + 10 stays 2147483647.
    if (n > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (n < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(n);
}

} // namespace

CElementRTF::CElementRTF(const STPortionElementRtf& stPortion, const CLigneRtfRendu& clLigne, int nOrigineX,
                         int nOrigineY)
    : m_stPortion(stPortion), m_stLigne(stLIGNERECTRTF::stDe(clLigne)), m_nOrigineX(nOrigineX), m_nOrigineY(nOrigineY) {
    // Keeps the logical element alive as long as this portion points to it; the destructor gives
    // the reference back.
    if (m_stPortion.pElement != nullptr) m_stPortion.pElement->nAddRef();
}

CElementRTF::~CElementRTF() {
    if (m_stPortion.pElement != nullptr) m_stPortion.pElement->dwRelease();
}

void CElementRTF::vGetRect(RECT* prc) {
    if (prc == nullptr) return;
    m_stLigne.vGetRectPortion(m_stPortion, prc, 0);
    // Added in 64 bits, since a far-off line plus the origin can pass the range of LONG.
    prc->left = nSature(int64_t(prc->left) + m_nOrigineX);
    prc->right = nSature(int64_t(prc->right) + m_nOrigineX);
    prc->top = nSature(int64_t(prc->top) + m_nOrigineY);
    prc->bottom = nSature(int64_t(prc->bottom) + m_nOrigineY);
}

void CElementRTF::vGetPlageCaract(stPLAGECARACT* pPlage) {
    if (pPlage == nullptr) return;
    CElemLogiqueRTF* p = m_stPortion.pElement;
    if (p == nullptr) {
        *pPlage = {-1, 0};
        return;
    }
    pPlage->nDebut = nSature(int64_t(p->nGetPosition()) + m_stPortion.nPremier);
    // A count of -1 means up to the element's end: 10 characters with nPremier 4 give 6.
    pPlage->nNombre = m_stPortion.nNombre != -1 ? m_stPortion.nNombre
                                                : nSature(int64_t(p->nGetNbCaract(0, -1)) - m_stPortion.nPremier);
}

CElementRTFTexte::CElementRTFTexte(const STPortionElementRtf& stPortion, const CLigneRtfRendu& clLigne,
                                   int nOrigineX, int nOrigineY, CElemLogiqueRTF_Texte* pTexte)
    : CElementRTF(stPortion, clLigne, nOrigineX, nOrigineY), m_pTexte(pTexte) {
    CTString sTravail;
    // The text may lie in sTravail, which dies with this constructor, so it is stored now. pTexte
    // must not be null.
    m_sTexte.vAffecte(pTexte->sGetTexte(stPortion.nPremier, stPortion.nNombre, &sTravail));
}

void CElementRTFImage::vGetRectSource(RECT* prc) {
    if (prc == nullptr) return;
    RECT rc;
    vGetRect(&rc);
    *prc = {0, 0, nSature(int64_t(rc.right) - rc.left), nSature(int64_t(rc.bottom) - rc.top)};
}

void CElementRTFImage::vGetPlageSource(int64_t* pnPosition, int* pnLongueur) {
    if (pnPosition != nullptr) *pnPosition = m_pImage->nGetPositionSource();
    if (pnLongueur != nullptr) *pnLongueur = m_pImage->nGetLongueurHexa();
}

DWORD CIElementRTFCadre::dwGetCouleurFond() {
    CBrosse clBrosse;
    if (m_clCellule.bGetBrosseFond(&clBrosse) == 0) return COULEUR_AUCUNE;
    return dwResoutCouleurSysteme(clBrosse.clrCouleur);
}

int CIElementRTFCadre::nGetLargeurBordure(int nCote) {
    stDESCTRAIT stTrait;
    // Defaults come first, so a field the cell leaves untouched still has a defined value.
    stTrait.vInitDefaut();
    m_clCellule.vGetTraitBordure(nCote, &stTrait);
    return stTrait.nEpaisseur;
}

DWORD CIElementRTFCadre::dwGetCouleurBordure(int nCote) {
    stDESCTRAIT stTrait;
    stTrait.vInitDefaut();
    m_clCellule.vGetTraitBordure(nCote, &stTrait);
    return dwResoutCouleurSysteme(stTrait.clrCouleur);
}
