/*
 * Gives the owned byte block its storage handling and the drawing record its defaults. A move
 * hands over the pointer and size and empties the source, so one object frees each block. Both
 * copy operations go through vAffecte, which relies on vRedimensionne unless the source bytes lie
 * in the block being replaced.
 */
#include "foundation/records.h"

#include <cstring>

#include "foundation/heap.h"

CSimpleBuffer::CSimpleBuffer(CSimpleBuffer&& clAutre) noexcept {
    m_pDonnees = clAutre.m_pDonnees;
    m_nTaille = clAutre.m_nTaille;
    clAutre.m_pDonnees = nullptr;
    clAutre.m_nTaille = 0;
}

CSimpleBuffer& CSimpleBuffer::operator=(CSimpleBuffer&& clAutre) noexcept {
    if (&clAutre != this) {
        // The old block goes first; the self test above keeps this from freeing the very block
        // about to be taken.
        vLibereTas(m_pDonnees);
        m_pDonnees = clAutre.m_pDonnees;
        m_nTaille = clAutre.m_nTaille;
        clAutre.m_pDonnees = nullptr;
        clAutre.m_nTaille = 0;
    }
    return *this;
}

CSimpleBuffer::~CSimpleBuffer() { vLibereTas(m_pDonnees); }

void CSimpleBuffer::vRedimensionne(int n) {
    if (n < 0) n = 0;
    if (n == m_nTaille) return;
    vLibereTas(m_pDonnees);
    m_pDonnees = n > 0 ? pAlloueTas(size_t(n)) : nullptr;
    m_nTaille = m_pDonnees != nullptr ? n : 0;
}

void CSimpleBuffer::vAffecte(const void* p, int n) {
    if (n < 0) n = 0;
    auto a = reinterpret_cast<uintptr_t>(p), d = reinterpret_cast<uintptr_t>(m_pDonnees);
    bool bInterne = p != nullptr && m_pDonnees != nullptr && a >= d && a < d + size_t(m_nTaille);
    if (bInterne && n > 0 && n != m_nTaille) {
        // The source lies in the block about to be replaced: copy before letting it go.
        void* pNouveau = pAlloueTas(size_t(n));
        if (pNouveau != nullptr) std::memcpy(pNouveau, p, size_t(n));
        vLibereTas(m_pDonnees);
        m_pDonnees = pNouveau;
        m_nTaille = pNouveau != nullptr ? n : 0;
        return;
    }
    // A source inside the block gets here only when n is 0 or the current size, so the resize
    // never frees bytes still to be read.
    vRedimensionne(n);
    if (m_pDonnees != nullptr && p != nullptr) std::memmove(m_pDonnees, p, size_t(n));
}

void stPARAMDESSIN::vInitialise() {
    // 72 bytes, which vSetOpacite254 compares with 43 before it writes the opacity byte.
    dwTaille = sizeof(stPARAMDESSIN);
    n4 = n8 = n16 = n24 = n28 = 0;
    n12 = n20 = 1;
    clrTexte = gclrDefaut;
    byOpacite = 255;
    abyReserve[0] = abyReserve[1] = abyReserve[2] = 0;
    n40 = n44 = n52 = n56 = n68 = 0;
    n48 = n60 = n64 = -1;
}
