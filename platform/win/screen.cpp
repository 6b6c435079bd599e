/*
 * Keeps the two screen resolutions in atomics, 96 until set, and answers 0 for any other index.
 */
#include "platform/win/screen.h"

#include <atomic>

namespace {
std::atomic<int> gnResolutionX{96};
std::atomic<int> gnResolutionY{96};
} // namespace

int GetScreenDeviceCaps(int nIndex) {
    if (nIndex == LOGPIXELSX) return gnResolutionX.load(std::memory_order_relaxed);
    if (nIndex == LOGPIXELSY) return gnResolutionY.load(std::memory_order_relaxed);
    return 0;
}

// The stores are separate: a concurrent reader may pair the new horizontal value with the old
// vertical one.
void vFixeResolutionEcran(int nHorizontal, int nVertical) {
    gnResolutionX.store(nHorizontal, std::memory_order_relaxed);
    gnResolutionY.store(nVertical, std::memory_order_relaxed);
}
