#include "rtf/arenertf.h"

#include <cstdlib>

namespace {

// The word before each object: its block, or null for a heap object.
constexpr size_t kEntete = sizeof(void*);

constexpr size_t nArrondi8(size_t n) { return (n + 7) & ~size_t(7); }

} // namespace

void* CAreneRTF::pAlloueTas(size_t n) noexcept {
    if (n > SIZE_MAX - 2 * kEntete) return nullptr;
    auto* p = static_cast<std::byte*>(std::malloc(kEntete + n));
    if (p == nullptr) return nullptr;
    *reinterpret_cast<stBLOC**>(p) = nullptr;
    return p + kEntete;
}

void* CAreneRTF::pAlloue(size_t n) noexcept {
    if (n > kTailleMaxObjet) return pAlloueTas(n);
    const size_t nPlace = kEntete + nArrondi8(n == 0 ? 1 : n);
    if (m_pBloc == nullptr || size_t(m_pFin - m_pLibre) < nPlace) {
        vFerme();
        auto* pBloc = static_cast<std::byte*>(std::malloc(kTailleBloc));
        if (pBloc == nullptr) return pAlloueTas(n);
        m_pBloc = new (pBloc) stBLOC{{1}, 0};
        m_pLibre = pBloc + sizeof(stBLOC);
        m_pFin = pBloc + kTailleBloc;
    }
    std::byte* p = m_pLibre;
    m_pLibre += nPlace;
    *reinterpret_cast<stBLOC**>(p) = m_pBloc;
    m_pBloc->nVivants.fetch_add(1, std::memory_order_relaxed);
    return p + kEntete;
}

void CAreneRTF::vFerme() noexcept {
    stBLOC* p = m_pBloc;
    m_pBloc = nullptr;
    m_pLibre = m_pFin = nullptr;
    if (p != nullptr && p->nVivants.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        p->~stBLOC();
        std::free(p);
    }
}

void CAreneRTF::vLibere(void* p) noexcept {
    if (p == nullptr) return;
    std::byte* pEntete = static_cast<std::byte*>(p) - kEntete;
    stBLOC* pBloc = *reinterpret_cast<stBLOC**>(pEntete);
    if (pBloc == nullptr) {
        std::free(pEntete);
        return;
    }
    if (pBloc->nVivants.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        pBloc->~stBLOC();
        std::free(pBloc);
    }
}
