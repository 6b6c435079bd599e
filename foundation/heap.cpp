/*
 * Puts one shared countdown in front of malloc and realloc: bAccorde spends a success or refuses,
 * and a refused caller answers null before the heap is touched.
 */
#include "foundation/heap.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<int> gnSuccesAvantEchec{-1};

// Consumes one success; false when the request is to be refused.
bool bAccorde() {
    int n = gnSuccesAvantEchec.load(std::memory_order_relaxed);
    while (n >= 0) {
        if (n == 0) return false;
        // A failed exchange reloads n, so two threads cannot spend the same success: with 1 left,
        // one gets it and the other then sees 0.
        if (gnSuccesAvantEchec.compare_exchange_weak(n, n - 1, std::memory_order_relaxed)) return true;
    }
    return true;
}

} // namespace

void* pAlloueTas(size_t nOctets) {
    if (!bAccorde()) return nullptr;
    return std::malloc(nOctets == 0 ? 1 : nOctets);
}

void* pRealloueTas(void* p, size_t nOctets) {
    if (!bAccorde()) return nullptr;
    vConseilleBlocEntier(p);
    return std::realloc(p, nOctets == 0 ? 1 : nOctets);
}

void vLibereTas(void* p) { std::free(p); }

void vEchecTasApres(int nSucces) { gnSuccesAvantEchec.store(nSucces < 0 ? -1 : nSucces, std::memory_order_relaxed); }

