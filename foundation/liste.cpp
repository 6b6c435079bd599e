/*
 * Keeps fixed-size elements in heap nodes, the bytes right behind the links, for a stack linked
 * downward and a list walked by a cursor. The list's end pointers, cursor, cursor index and count
 * change together, because pPositionne trusts the index to pick its shortest walk. A list filled
 * by vCopieEtat walks another list's nodes and refuses to insert or delete, so those nodes must
 * stay alive while it is in use.
 */
#include "foundation/liste.h"

#include <cstring>

#include "foundation/heap.h"

// --- CTPile

void* CTPile::pEmpile(const void* pElement) {
    // Header and element share one block, so a single free releases both and the stored copy keeps
    // its address until it is popped.
    auto* p = static_cast<stNoeud*>(pAlloueTas(sizeof(stNoeud) + m_nTailleElement));
    if (p == nullptr) return nullptr;
    std::memcpy(p->pDonnees(), pElement, m_nTailleElement);
    p->pDessous = m_pTete;
    m_pTete = p;
    m_nNombre++;
    return p->pDonnees();
}

BOOL CTPile::bDepile(void* pBuffer) {
    stNoeud* p = m_pTete;
    if (p == nullptr) return FALSE;
    if (pBuffer != nullptr) std::memcpy(pBuffer, p->pDonnees(), m_nTailleElement);
    m_pTete = p->pDessous;
    m_nNombre--;
    vLibereTas(p);
    return TRUE;
}

void CTPile::vLibere() {
    while (m_pTete != nullptr) {
        stNoeud* p = m_pTete;
        // The link is read before the free, since it lives in the block being released.
        m_pTete = p->pDessous;
        vLibereTas(p);
    }
    m_nNombre = 0;
}

// --- CListeDeBuffer

void CListeDeBuffer::vAvance() {
    if (m_pCourant == nullptr) return;
    // From the last of 3 nodes this leaves a null cursor with index 3, the state vInsere treats as
    // standing after the end.
    m_pCourant = m_pCourant->pSuivant;
    m_nIndexCourant++;
}

void* CListeDeBuffer::pSuivant() {
    if (m_pCourant == nullptr || m_pCourant->pSuivant == nullptr) return nullptr;
    m_pCourant = m_pCourant->pSuivant;
    m_nIndexCourant++;
    return m_pCourant->pDonnees();
}

void* CListeDeBuffer::pPositionne(int i) {
    if (i < 0 || i >= m_nNombre) return nullptr;
    int64_t nDepuisPremier = i;
    // With 10 nodes, the cursor at 6 and i = 8, the distances are 8 from the first, 1 from the
    // last and 2 from the cursor, so the walk starts at the last.
    int64_t nDepuisDernier = int64_t(m_nNombre) - 1 - i;
    // A cursor that ran off the end is no starting point.
    int64_t nDepuisCourant = m_pCourant != nullptr ? (m_nIndexCourant > i ? int64_t(m_nIndexCourant) - i
                                                                          : int64_t(i) - m_nIndexCourant)
                                                   : INT64_MAX;
    stNoeud* p;
    if (nDepuisPremier <= nDepuisDernier && nDepuisPremier <= nDepuisCourant) {
        p = m_pPremier;
        for (int64_t k = 0; k < nDepuisPremier; k++) p = p->pSuivant;
    } else if (nDepuisDernier <= nDepuisCourant) {
        p = m_pDernier;
        for (int64_t k = 0; k < nDepuisDernier; k++) p = p->pPrecedent;
    } else {
        p = m_pCourant;
        if (m_nIndexCourant < i)
            for (int64_t k = 0; k < nDepuisCourant; k++) p = p->pSuivant;
        else
            for (int64_t k = 0; k < nDepuisCourant; k++) p = p->pPrecedent;
    }
    m_pCourant = p;
    m_nIndexCourant = i;
    return p->pDonnees();
}

void CListeDeBuffer::vInsere(const void* pElement, BOOL bAvant) {
    // A view returns silently, as does a failed allocation; a caller that must know compares
    // nGetNombre before and after.
    if (!m_bProprietaire) return;
    auto* p = static_cast<stNoeud*>(pAlloueTas(sizeof(stNoeud) + m_nTailleElement));
    if (p == nullptr) return;
    std::memcpy(p->pDonnees(), pElement, m_nTailleElement);
    if (m_pPremier == nullptr) {
        p->pSuivant = p->pPrecedent = nullptr;
        m_pPremier = m_pDernier = p;
        m_nIndexCourant = 0;
    } else if (m_pCourant == nullptr) {
        // Off the end: the new node goes after the last one, whichever side was asked.
        p->pSuivant = nullptr;
        p->pPrecedent = m_pDernier;
        m_pDernier->pSuivant = p;
        m_pDernier = p;
        // The count does not include the new node yet, so it is that node's index: 3 when three
        // nodes were there.
        m_nIndexCourant = m_nNombre;
    } else if (bAvant) {
        // The new node takes over the cursor's index and pushes the old node up by one, so
        // m_nIndexCourant stays as it is.
        p->pSuivant = m_pCourant;
        p->pPrecedent = m_pCourant->pPrecedent;
        if (p->pPrecedent != nullptr)
            p->pPrecedent->pSuivant = p;
        else
            m_pPremier = p;
        m_pCourant->pPrecedent = p;
    } else {
        p->pPrecedent = m_pCourant;
        p->pSuivant = m_pCourant->pSuivant;
        if (p->pSuivant != nullptr)
            p->pSuivant->pPrecedent = p;
        else
            m_pDernier = p;
        m_pCourant->pSuivant = p;
        m_nIndexCourant++;
    }
    m_pCourant = p;
    m_nNombre++;
}

void CListeDeBuffer::vSupprimeCourant() {
    stNoeud* p = m_pCourant;
    if (p == nullptr || !m_bProprietaire) return;
    if (p->pPrecedent != nullptr)
        p->pPrecedent->pSuivant = p->pSuivant;
    else
        m_pPremier = p->pSuivant;
    if (p->pSuivant != nullptr)
        p->pSuivant->pPrecedent = p->pPrecedent;
    else
        m_pDernier = p->pPrecedent;
    if (p->pPrecedent != nullptr) {
        // Deleting index 2 leaves the cursor at 1, so vAvance then reaches the node that followed
        // the deleted one.
        m_pCourant = p->pPrecedent;
        m_nIndexCourant--;
    } else {
        // The new first node inherits index 0, so the index stays; here vAvance would step past
        // that node. In a list now empty the cursor becomes null.
        m_pCourant = m_pPremier;
    }
    m_nNombre--;
    if (m_nNombre == 0) m_nIndexCourant = -1;
    vLibereTas(p);
}

void CListeDeBuffer::vVide() {
    if (m_nNombre == 0 && m_pPremier == nullptr) return;
    if (m_bProprietaire) {
        stNoeud* p = m_pPremier;
        while (p != nullptr) {
            stNoeud* s = p->pSuivant;
            vLibereTas(p);
            p = s;
        }
    }
    m_pPremier = m_pDernier = m_pCourant = nullptr;
    m_nNombre = 0;
    m_nIndexCourant = -1;
    // A view that lets go of its nodes becomes an ordinary empty list, able to insert again.
    m_bProprietaire = true;
}

void CListeDeBuffer::vCopieEtat(const CListeDeBuffer& clAutre) {
    if (&clAutre == this) return;
    // Restoring a saved position keeps the owner the owner; anything else makes a view,
    // after freeing nodes of its own that would otherwise be lost.
    bool bMemesNoeuds = m_pPremier == clAutre.m_pPremier;
    // Two empty lists also compare equal here, so copying an empty state into an empty list leaves
    // its ownership alone. A saved state carries its own count and last node, so it has to be
    // copied back before the owner adds or deletes nodes.
    if (!bMemesNoeuds) vVide();
    bool bProprietaire = bMemesNoeuds ? m_bProprietaire : false;
    m_pPremier = clAutre.m_pPremier;
    m_pDernier = clAutre.m_pDernier;
    m_pCourant = clAutre.m_pCourant;
    m_nTailleElement = clAutre.m_nTailleElement;
    m_nNombre = clAutre.m_nNombre;
    m_nIndexCourant = clAutre.m_nIndexCourant;
    m_bProprietaire = bProprietaire;
}
