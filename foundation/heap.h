// The module's standard heap (every buffer that is not a runtime string block), behind one
// seam so that tests can make a request fail without exhausting memory.
#pragma once
#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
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
