/*
 * Implements a border line that can be reset, copied and compared through its interface, and an
 * image-drawing style whose setters clamp or ignore some values. Copy and comparison read the
 * other line through its getters, so it may be another implementation.
 */
#include "rtf/styles.h"

#include <algorithm>

CStyleTrait::CStyleTrait(DWORD dwCouleur, int nEpaisseur, eUNITCSS eUnite, int nStyle)
    : m_clEpaisseur(double(nEpaisseur), eUnite), m_nStyle(nStyle) {
    m_clCouleur.vInitialise(dwCouleur);
}

BOOL CStyleTrait::bEstVide() {
    return m_nStyle == 0 && !bEstCouleurRGB(m_clCouleur.dwResout()) && m_clEpaisseur.m_eUnite == eUNITCSS_AUCUNE;
}

int CStyleTrait::nGetEpaisseurVisible() {
    // The range test below is written negated so that NaN, which fails both comparisons, also
    // gives 0; a width of 2.9 gives 2.
    if (m_nStyle == 0 || m_nStyle == -1 || !bEstCouleurPure(m_clCouleur.dwResout())) return 0;
    double d = m_clEpaisseur.m_dValeur;
    // Truncation of a width from outside input: out-of-range values count as no line.
    if (!(d > -2147483648.0 && d < 2147483648.0)) return 0;
    return int(d);
}

void CStyleTrait::vRaz() {
    m_clEpaisseur.vSet(0.0, eUNITCSS_AUCUNE);
    m_nStyle = 0;
    stCOULEUR clVide;
    clVide.vInitialise(COULEUR_AUCUNE);
    m_clCouleur.vCopie(clVide);
}

// Where the other line hands out no width or colour record, the present one is kept; the style is
// taken over regardless.
void CStyleTrait::vCopie(IStyleTrait* pAutre) {
    if (!pAutre || pAutre == this) return;
    const CValeurUniteCSS* pE = pAutre->pGetEpaisseur();
    if (pE) m_clEpaisseur.vSet(pE->m_dValeur, pE->m_eUnite);
    m_nStyle = pAutre->nGetStyle();
    if (const stCOULEUR* pC = pAutre->pGetCouleur()) m_clCouleur.vCopie(*pC);
}

BOOL CStyleTrait::bEgal(IStyleTrait* pAutre) {
    if (!pAutre) return FALSE;
    const CValeurUniteCSS* pE = pAutre->pGetEpaisseur();
    const stCOULEUR* pC = pAutre->pGetCouleur();
    return pE && pC && m_clEpaisseur.bEgal(*pE) && m_nStyle == pAutre->nGetStyle() && !m_clCouleur.bDifferent(*pC);
}

CStyleImage::~CStyleImage() {
    if (m_nPossession <= -1 && m_pObjet) m_pObjet->vRelease();
}

void CStyleImage::vSetMode(int nMode) {
    if (unsigned(nMode) <= 6) m_nMode = nMode;
}

void CStyleImage::vSetTaille(int nLargeur, int nHauteur) {
    m_nLargeur = std::clamp(nLargeur, 1, 65535);
    m_nHauteur = std::clamp(nHauteur, 1, 65535);
    m_nIndice = 0;
}

// The argument and the result count from 1, the field from 0: 5 is stored as 4, and the next call
// returns 5.
int CStyleImage::nSetIndice(int n) {
    int nAncien = m_nIndice + 1;
    m_nIndice = n > 1 ? n - 1 : 0;
    return nAncien;
}

BOOL CStyleImage::bTestType() {
    // Type 1 passes when its upper 16 bits are not zero: 0x00010001 gives TRUE, plain 1 gives
    // FALSE.
    int t = m_nType & 0xFFFF;
    if (t == 1) return (unsigned(m_nType) >> 16) != 0;
    if (t == 4) return FALSE;
    return TRUE;
}

void CStyleImage::vSetCouleur(DWORD clr) {
    if (clr == COULEUR_INDEFINIE || clr == COULEUR_AUCUNE || clr == COULEUR_AUCUNE_DOC) return;
    m_clrCouleur = clr;
}

void CStyleImage::vSetEchelle(double dX, double dY) {
    m_dEchelleX = dX;
    m_dEchelleY = dY;
    m_bEchelle = (dX == 1.0 && dY == 1.0) ? FALSE : TRUE;
}
