#include "rtf/documentrtf.h"

#include <atomic>

CDocumentRTF::~CDocumentRTF() { vVideElements(); }

uint64_t CDocumentRTF::nNouvelIdentifiant() {
    static std::atomic<uint64_t> gnSuivant{1};
    return gnSuivant.fetch_add(1, std::memory_order_relaxed);
}

void CDocumentRTF::vAjouteElement(CElemLogiqueRTF* pElement) {
    if (pElement == nullptr) return;
    const int n = nGetNombre();
    // Large models grow by half their size, not by the fixed step: a builder appends
    // hundreds of thousands of elements.
    if (n == nGetCapacite() && n >= 256) vReserve(n / 2);
    vAjoute(pElement);
    if (nGetNombre() == n) pElement->dwRelease();
}

void CDocumentRTF::vVideElements() {
    CElemLogiqueRTF** pp = pDonnees();
    const int n = nGetNombre();
    // Emptied first, so that no element's destruction sees the array half cleared.
    CTTableauPtr<CElemLogiqueRTF> tabAncien;
    tabAncien.vTransfere(*this);
    for (int i = 0; i < n; i++)
        if (pp[i] != nullptr) pp[i]->dwRelease();
    // The next model starts a block of its own: this one goes with its last element.
    m_clArene.vFerme();
}

void vTexteBrutElementsRTF(const CTTableauPtr<CElemLogiqueRTF>& tabElements, CXYString<char16_t>* pSortie) {
    if (pSortie == nullptr) return;
    pSortie->vVide();
    const int n = tabElements.nGetNombre();
    CTString sTravail;
    for (int i = 0; i < n; i++) {
        CElemLogiqueRTF* pElement = tabElements.pElement(i);
        if (pElement == nullptr) continue;
        const char16_t* psz = pElement->sGetTexteBrut(&sTravail);
        if (psz == nullptr || psz[0] == 0) continue;
        if (psz[0] == u'\n' && psz[1] == 0 && (i == 0 || i == n - 1)) continue;
        const char16_t* pDebut = psz;
        for (const char16_t* p = psz;; p++) {
            if (*p == u'\n' || *p == 0) {
                // A row's text already ends its cells' lines with CR LF: converted once.
                const char16_t* pFin = *p == u'\n' && p > pDebut && p[-1] == u'\r' ? p - 1 : p;
                if (pFin > pDebut) pSortie->nAjouteN(pDebut, static_cast<int>(pFin - pDebut));
                if (*p == 0) break;
                pSortie->nAjouteN(u"\r\n", 2);
                pDebut = p + 1;
            }
        }
    }
}

IPolice* CDocumentRTF::pGetPolice(IPeintre* pPeintre, const LOGFONTW* pFont) {
    if (pPeintre == nullptr || pFont == nullptr) return nullptr;
    IPolice* pPolice = m_clPolices.pCherche(pFont);
    if (pPolice != nullptr) return pPolice;
    pPolice = pPeintre->pCreePolice();
    if (pPolice == nullptr) return nullptr;
    pPolice->vSetLogFont(pFont);
    if (!m_clPolices.bAjouteCopie(pFont, pPolice)) {
        pPolice->vRelease();
        return nullptr;
    }
    return pPolice;
}

void CDocumentRTF::vGetTexteBrut(CXYString<char16_t>* pSortie) { vTexteBrutElementsRTF(*this, pSortie); }
