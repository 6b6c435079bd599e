// The module's standard heap (every buffer that is not a runtime string block), behind one
// seam so that tests can make a request fail without exhausting memory.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// malloc, realloc and free; a refused request answers null and leaves the old block alone.
// A size of 0 is served as 1 byte, so null always means failure.
void* pAlloueTas(size_t nOctets);
void* pRealloueTas(void* p, size_t nOctets);
void vLibereTas(void* p);

// Tests: every request after nSucces more successful ones fails; -1 (the default) never.
void vEchecTasApres(int nSucces);

// Arms the seam for a scope and disarms it on leaving.
class CEchecTasApres {
public:
    explicit CEchecTasApres(int nSucces) { vEchecTasApres(nSucces); }
    CEchecTasApres(const CEchecTasApres&) = delete;
    CEchecTasApres& operator=(const CEchecTasApres&) = delete;
    ~CEchecTasApres() { vEchecTasApres(-1); }
};

// Large pages (2 MB): memory written once, page after page, costs a fault per small page.
constexpr size_t kGrandePage = size_t(2) << 20;
// The first large-page boundary at or after p (a block asked for kGrandePage more holds it).
inline char* pDebutGrandePage(void* p) {
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + kGrandePage - 1) & ~uintptr_t(kGrandePage - 1));
}
// Asks the system (advice only) to back these bytes with large pages.
inline void vConseilleGrandesPages(void* p, size_t nOctets) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, nOctets, MADV_HUGEPAGE);
#else
    (void)p, (void)nOctets;
#endif
}
// The same for the whole large pages that lie inside a block about to be written once.
inline void vConseilleGrandesPagesDans(void* p, size_t nOctets) {
    const uintptr_t nPremiere = reinterpret_cast<uintptr_t>(pDebutGrandePage(p));
    const uintptr_t nDerniere = (reinterpret_cast<uintptr_t>(p) + nOctets) & ~uintptr_t(kGrandePage - 1);
    if (nDerniere > nPremiere) vConseilleGrandesPages(reinterpret_cast<void*>(nPremiere), nDerniere - nPremiere);
}

// Advice on part of a block that has a mapping of its own splits the mapping, and the C library
// can then no longer move it to grow it: realloc copies the whole block instead. This advises
// the whole of a large block of malloc (or realloc), which never splits its mapping and makes
// a split one whole again; called on a large block before it grows, or on a new one.
inline void vConseilleBlocEntier(void* pBloc) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (pBloc == nullptr) return;
    const size_t n = malloc_usable_size(pBloc);
    if (n < 4 * kGrandePage) return;
    const uintptr_t nPage = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t a = reinterpret_cast<uintptr_t>(pBloc) & ~(nPage - 1);
    const uintptr_t b = (reinterpret_cast<uintptr_t>(pBloc) + n + nPage - 1) & ~(nPage - 1);
    madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
#else
    (void)pBloc;
#endif
}
