/*
 * Places small objects one after the other in blocks that count their users, with the heap as the
 * fallback. The word before each object decides how it is freed or resized: a block pointer leads
 * to that block's count, null to the heap. An arena holds one count on its current block, so the
 * block outlives moments when no object is left in it. When the arena has moved on and the last
 * object goes, the block is freed.
 */
#include "rtf/arenertf.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/heap.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The word before each object: its block, or null for a heap object.
constexpr size_t kEntete = sizeof(void*);

// Rounds up to a multiple of 8, so the next header and object stay aligned: 20 gives 24, 24 stays
// 24.
constexpr size_t nArrondi8(size_t n) { return (n + 7) & ~size_t(7); }

} // namespace

CAreneRTF::stBLOC* CAreneRTF::pNouveauBloc(size_t nTaille) noexcept {
    void* p = nullptr;
#if defined(__linux__)
    if (nTaille >= kTailleMappee) {
        // A block of whole large pages starts on a large-page edge and asks for large pages:
        // a large model is written once, page after page, and every small page would fault.
        const bool bGrand = nTaille % kGrandePage == 0;
        // One large page more than needed is mapped, so that an aligned run of nTaille bytes lies
        // somewhere inside. The unused parts before and after it are unmapped below, which lets
        // vLibereBloc unmap exactly nTaille bytes from the block's start.
        const size_t nMap = bGrand ? nTaille + kGrandePage : nTaille;
        void* pMap = mmap(nullptr, nMap, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (pMap == MAP_FAILED) return nullptr;
        p = pMap;
        if (bGrand) {
            char* pDebut = pDebutGrandePage(pMap);
            char* pFin = pDebut + nTaille;
            if (pDebut != pMap) munmap(pMap, size_t(pDebut - static_cast<char*>(pMap)));
            if (pFin != static_cast<char*>(pMap) + nMap) munmap(pFin, size_t(static_cast<char*>(pMap) + nMap - pFin));
            vConseilleGrandesPages(pDebut, nTaille);
            p = pDebut;
        }
    }
#endif
    if (p == nullptr) p = std::malloc(nTaille);
    if (p == nullptr) return nullptr;
    // The count starts at 1, the arena's own share, given back by vQuitteBloc.
    return new (p) stBLOC{{1}, nTaille};
}

void CAreneRTF::vLibereBloc(stBLOC* p) noexcept {
    // Read before the destructor, as the size lies in the block itself. It must select the same
    // branch as in pNouveauBloc: munmap for mapped blocks, free for the others.
    const size_t nTaille = p->nTaille;
    p->~stBLOC();
#if defined(__linux__)
    if (nTaille >= kTailleMappee) {
        munmap(p, nTaille);
        return;
    }
#endif
    std::free(p);
}

void* CAreneRTF::pAlloueTas(size_t n) noexcept {
    if (n > SIZE_MAX - 2 * kEntete) return nullptr;
    auto* p = static_cast<std::byte*>(std::malloc(kEntete + n));
    if (p == nullptr) return nullptr;
    *reinterpret_cast<stBLOC**>(p) = nullptr;
    return p + kEntete;
}

void* CAreneRTF::pAlloueBloc(size_t n) noexcept {
    static_assert(kEntete == sizeof(void*));
    if (n > kTailleMaxObjet) return pAlloueTas(n);
    // An object of 20 bytes takes 8 + 24 = 32 bytes; one of 0 bytes takes 16, so that it has an
    // address of its own.
    const size_t nPlace = kEntete + nArrondi8(n == 0 ? 1 : n);
    if (m_pBloc == nullptr || size_t(m_pFin - m_pLibre) < nPlace) {
        vQuitteBloc();
        stBLOC* pBloc = pNouveauBloc(m_nTailleSuivante);
        // The arena now has no block and its next size is unchanged, so the next small object
        // tries for a block again.
        if (pBloc == nullptr) return pAlloueTas(n);
        m_pBloc = pBloc;
        m_pLibre = reinterpret_cast<std::byte*>(pBloc) + sizeof(stBLOC);
        m_pFin = reinterpret_cast<std::byte*>(pBloc) + pBloc->nTaille;
        if (m_nTailleSuivante < kDernierBloc) m_nTailleSuivante *= 2;
    }
    std::byte* p = m_pLibre;
    m_pLibre += nPlace;
    *reinterpret_cast<stBLOC**>(p) = m_pBloc;
    m_pBloc->nVivants.fetch_add(1, std::memory_order_relaxed);
    return p + kEntete;
}

void CAreneRTF::vFerme() noexcept {
    vQuitteBloc();
    m_nTailleSuivante = kPremierBloc;
}

void CAreneRTF::vQuitteBloc() noexcept {
    stBLOC* p = m_pBloc;
    m_pBloc = nullptr;
    m_pLibre = m_pFin = nullptr;
    // Acquire-release makes what other threads wrote to their objects visible before the last one
    // out frees the block.
    if (p != nullptr && p->nVivants.fetch_sub(1, std::memory_order_acq_rel) == 1) vLibereBloc(p);
}

void CAreneRTF::vLibere(void* p) noexcept {
    if (p == nullptr) return;
    std::byte* pEntete = static_cast<std::byte*>(p) - kEntete;
    stBLOC* pBloc = *reinterpret_cast<stBLOC**>(pEntete);
    if (pBloc == nullptr) {
        std::free(pEntete);
        return;
    }
    if (pBloc->nVivants.fetch_sub(1, std::memory_order_acq_rel) == 1) vLibereBloc(pBloc);
}

void* CAreneRTF::pAgrandit(void* p, size_t nAvant, size_t nApres, CAreneRTF* pArene) noexcept {
    if (p == nullptr) return pArene != nullptr ? pArene->pAlloue(nApres) : pAlloueTas(nApres);
    std::byte* pEntete = static_cast<std::byte*>(p) - kEntete;
    if (*reinterpret_cast<stBLOC**>(pEntete) == nullptr) {
        // A heap object stays on the heap even when pArene is given. The header moves along with
        // it and keeps the size above zero, so realloc is not asked for an empty block when nApres
        // is 0.
        if (nApres > SIZE_MAX - 2 * kEntete) return nullptr;
        auto* q = static_cast<std::byte*>(std::realloc(pEntete, kEntete + nApres));
        return q != nullptr ? q + kEntete : nullptr;
    }
    void* q = pArene != nullptr ? pArene->pAlloue(nApres) : pAlloueTas(nApres);
    if (q == nullptr) return nullptr;
    // Bytes are copied without running constructors, so the content must bear being moved that
    // way.
    std::memcpy(q, p, nAvant < nApres ? nAvant : nApres);
    vLibere(p);
    return q;
}
