/*
 * Keeps elements as raw bytes in one heap block and tracks how many are used and how many fit.
 * Additions go through bPlace, which calls the virtual vAgrandit when the block is full. Growth
 * may move the block, so an element passed by address from inside the array is remembered as an
 * offset and located again afterwards. A null block goes with a count and capacity of 0.
 */
#include "foundation/tableau.h"

#include <climits>
#include <cstring>

#include "foundation/heap.h"

CTableauDeBuffer::CTableauDeBuffer(UINT nTailleElement, int nPas)
    : m_nTailleElement(nTailleElement), m_nPas(nPas < 1 ? 1 : nPas) {}

// The releasing arrays have already emptied themselves in their own destructor, so vLibere then
// finds a null block.
CTableauDeBuffer::~CTableauDeBuffer() { vLibere(); }

void CTableauDeBuffer::vLibere() {
    if (m_pDonnees == nullptr) return;
    vLibereTas(m_pDonnees);
    m_pDonnees = nullptr;
    m_nNombre = 0;
    m_nCapacite = 0;
}

void CTableauDeBuffer::vAgrandit() {
    int64_t nPas = m_nPas;
    // With a step of 1, capacity goes from 100 to 101, then from 101 to 121.
    if (nPas == 1 && m_nCapacite > 100 && m_nTailleElement <= 256) nPas = 20;
    int64_t nCapacite = int64_t(m_nCapacite) + nPas;
    if (nCapacite > INT_MAX) return;
    size_t nOctets = size_t(nCapacite) * m_nTailleElement;
    void* p = m_pDonnees == nullptr ? pAlloueTas(nOctets) : pRealloueTas(m_pDonnees, nOctets);
    // Refused: the old block, and with it the content, stays as it was.
    if (p == nullptr) return;
    m_pDonnees = p;
    m_nCapacite = LONG(nCapacite);
}

bool CTableauDeBuffer::bPlace() {
    if (m_nNombre >= m_nCapacite) vAgrandit();
    // vAgrandit reports nothing, so a refused growth shows only in this second test.
    return m_pDonnees != nullptr && m_nNombre < m_nCapacite;
}

int64_t CTableauDeBuffer::nDecalageInterne(const void* pElement) const {
    if (m_pDonnees == nullptr) return -1;
    auto a = reinterpret_cast<uintptr_t>(pElement), d = reinterpret_cast<uintptr_t>(m_pDonnees);
    // The range covers the whole capacity, not just the elements in use.
    if (a < d || a >= d + size_t(m_nCapacite) * m_nTailleElement) return -1;
    return int64_t(a - d);
}

void CTableauDeBuffer::vReserve(int n) {
    if (n <= 0 || int64_t(m_nCapacite) - m_nNombre >= n) return;
    int64_t nManque = int64_t(n) - (int64_t(m_nCapacite) - m_nNombre);
    // Rounds the shortage up to whole steps: with step 20, capacity 20, count 15 and n 30, 25
    // places are missing, so 40 are added.
    int64_t nPas = ((nManque - 1) / m_nPas + 1) * m_nPas;
    if (int64_t(m_nCapacite) + nPas > INT_MAX) return;
    LONG nPasNormal = m_nPas;
    // vAgrandit takes its increment from m_nPas, so the larger step is lent to it for one call and
    // then restored.
    m_nPas = LONG(nPas);
    vAgrandit();
    m_nPas = nPasNormal;
}

void CTableauDeBuffer::vAjoute(const void* pElement) {
    // The element may be one of ours: find it again after the storage moved.
    int64_t nDecalage = nDecalageInterne(pElement);
    if (!bPlace()) return;
    if (nDecalage >= 0) pElement = static_cast<BYTE*>(m_pDonnees) + nDecalage;
    std::memcpy(pOctet(m_nNombre), pElement, m_nTailleElement);
    m_nNombre++;
}

void CTableauDeBuffer::vInsere(const void* pElement, int nIndex) {
    if (nIndex < 0 || nIndex > m_nNombre) return;
    int64_t nDecalage = nDecalageInterne(pElement);
    if (!bPlace()) return;
    std::memmove(pOctet(nIndex + 1), pOctet(nIndex), size_t(m_nNombre - nIndex) * m_nTailleElement);
    if (nDecalage >= 0) {
        // The shift also moved a source at or after nIndex: with 8-byte elements, inserting
        // element 3 at index 1 turns offset 24 into 32.
        if (nDecalage >= int64_t(nIndex) * m_nTailleElement) nDecalage += m_nTailleElement;
        pElement = static_cast<BYTE*>(m_pDonnees) + nDecalage;
    }
    std::memcpy(pOctet(nIndex), pElement, m_nTailleElement);
    m_nNombre++;
}

void CTableauDeBuffer::vModifie(const void* pElement, int nIndex) {
    if (!bIndexValide(nIndex)) return;
    std::memmove(pOctet(nIndex), pElement, m_nTailleElement);
}

void CTableauDeBuffer::vSupprime(int nIndex) {
    if (!bIndexValide(nIndex)) return;
    if (nIndex < m_nNombre - 1)
        std::memmove(pOctet(nIndex), pOctet(nIndex + 1), size_t(m_nNombre - 1 - nIndex) * m_nTailleElement);
    m_nNombre--;
}

void CTableauDeBuffer::vRetireFin(int n) {
    if (n <= 0) return;
    m_nNombre = n >= m_nNombre ? 0 : m_nNombre - n;
}

void CTableauDeBuffer::vInitialise(const void* pElement, int n) {
    if (n <= 0) {
        vLibere();
        return;
    }
    // The new block is filled before the old one goes: the element may lie in it.
    auto* p = static_cast<BYTE*>(pAlloueTas(size_t(n) * m_nTailleElement));
    if (p == nullptr) return;
    for (int i = 0; i < n; i++) std::memcpy(p + size_t(i) * m_nTailleElement, pElement, m_nTailleElement);
    vLibereTas(m_pDonnees);
    m_pDonnees = p;
    m_nNombre = m_nCapacite = n;
}

// The qualified call skips virtual dispatch, so an override of vInitialise does not change
// vRemplit.
void CTableauDeBuffer::vRemplit(const void* pElement, int n) { CTableauDeBuffer::vInitialise(pElement, n); }

void CTableauDeBuffer::vAjuste() {
    if (m_nNombre == 0) {
        vLibere();
        return;
    }
    if (m_nCapacite == m_nNombre) return;
    void* p = pRealloueTas(m_pDonnees, size_t(m_nNombre) * m_nTailleElement);
    if (p == nullptr) return;
    m_pDonnees = p;
    m_nCapacite = m_nNombre;
}

void CTableauDeBuffer::vTransfere(CTableauDeBuffer& clAutre) {
    // A self transfer must stop here, since vLibere would discard the content being taken.
    if (&clAutre == this || clAutre.m_nTailleElement != m_nTailleElement) return;
    vLibere();
    m_pDonnees = clAutre.m_pDonnees;
    m_nNombre = clAutre.m_nNombre;
    m_nCapacite = clAutre.m_nCapacite;
    clAutre.m_pDonnees = nullptr;
    clAutre.m_nNombre = 0;
    clAutre.m_nCapacite = 0;
}
