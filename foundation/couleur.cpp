#include "foundation/couleur.h"

#include "platform/win/syscolor.h"

DWORD dwResoutCouleurSysteme(const DWORD& clr) {
    if ((clr & 0xFF000000) == 0) return clr;
    for (const auto& k : gtabCouleursSysteme)
        if (k.dwCode == clr) return GetSysColor(k.nIndex);
    if (clr == COULEUR_AUCUNE_DOC || clr == COULEUR_INDEFINIE || clr == COULEUR_AUTO_DOC) return COULEUR_AUCUNE;
    return clr;
}

void stCOULEUR::vInitialise(DWORD dwCouleur) {
    // A record built here never holds garbage, so a held provider is a real reference.
    vLibere();
    dwValeur = dwCouleur;
    nPalette1 = nPalette2 = nTroisieme = -1;
    nOpacite = 100;
}

IFournisseurCouleur* stCOULEUR::vSetFournisseur(IFournisseurCouleur* pNouveau) {
    if (pNouveau == pFournisseur) return pNouveau;
    IFournisseurCouleur* pAncien = pFournisseur;
    pFournisseur = pNouveau;
    if (pNouveau != nullptr) pNouveau->vAddRef();
    if (pAncien != nullptr) pAncien->vRelease();
    return pNouveau;
}

const DWORD& stCOULEUR::dwResout() const {
    if (pFournisseur == nullptr || bEstSimple()) return dwValeur;
    IPaletteCouleur* pPalette = pFournisseur->pGetPalette(nPalette1, nPalette2);
    if (pPalette == nullptr) return dwValeur;
    const DWORD& clr = pPalette->dwGetCouleur(*this);
    pPalette->vRelease();
    return clr;
}

DWORD stCOULEUR::dwResoutValeur() const {
    if (pFournisseur == nullptr || bEstSimple()) return dwValeur;
    IPaletteCouleur* pPalette = pFournisseur->pGetPalette(nPalette1, nPalette2);
    if (pPalette == nullptr) return dwValeur;
    DWORD clr = pPalette->dwGetCouleurValeur(*this);
    pPalette->vRelease();
    return clr;
}

void stCOULEUR::vSetValeur(const DWORD& dwCouleur) {
    nPalette1 = nPalette2 = nTroisieme = -1;
    dwValeur = dwCouleur;
}

void stCOULEUR::vCopie(const stCOULEUR& clAutre) {
    if (&clAutre == this) return;
    vSetFournisseur(clAutre.pFournisseur);
    nPalette1 = clAutre.nPalette1;
    nPalette2 = clAutre.nPalette2;
    dwValeur = clAutre.dwValeur;
    nTroisieme = clAutre.nTroisieme;
    nOpacite = clAutre.nOpacite;
}

bool stCOULEUR::bEgal(const stCOULEUR& clAutre) const {
    if (nPalette1 != clAutre.nPalette1 || nPalette2 != clAutre.nPalette2 || nOpacite != clAutre.nOpacite)
        return false;
    return !bEstSimple() || dwValeur == clAutre.dwValeur;
}
