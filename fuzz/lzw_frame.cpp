// The frame decoder on hostile frames, and compression round trips of the same bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/lzw.h"
#include "fuzz/common/lien.h"

namespace {

// Decodes into a block of exactly the capacity, so that the sanitizer sees any write past it.
int64_t nDecode(const uint8_t* pby, size_t n, size_t nCapacite, BYTE byRemplissage, std::vector<BYTE>& tab) {
    tab.assign(nCapacite, byRemplissage);
    CCompresseur clPacker;
    clPacker.vSetEntree(pby, n);
    clPacker.vSetSortie(tab.data(), tab.size());
    int64_t nRes = clPacker.nDecompresse();
    if (nRes > int64_t(nCapacite) || nRes < -1) std::abort();
    return nRes;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    // As a frame: with the capacity its header asks for (bounded), and with one byte less.
    int64_t nOrigine = gpZLWCompresseur->nGetTailleOrigine(pby, n);
    size_t nCapacite = nOrigine >= 0 && nOrigine <= (1 << 20) ? size_t(nOrigine) : 4096;
    std::vector<BYTE> tab0, tabFF;
    int64_t n0 = nDecode(pby, n, nCapacite, 0x00, tab0);
    int64_t nFF = nDecode(pby, n, nCapacite, 0xFF, tabFF);
    if (n0 != nFF) std::abort();
    // Every byte answered as data was written by the decoder, whatever the block held.
    if (n0 > 0 && std::memcmp(tab0.data(), tabFF.data(), size_t(n0)) != 0) std::abort();
    if (n0 > 0 && (pby[0] == 0 || pby[0] == 4) && n0 != nOrigine) std::abort();
    if (nCapacite > 0 && n0 > 0 && nDecode(pby, n, nCapacite - 1, 0, tab0) != -1) std::abort();

    // As data: compress, then decode the frame back.
    std::vector<BYTE> tabTrame(static_cast<size_t>(CZLWCompresseur::nTailleMax(int64_t(n))));
    CCompresseur clPacker;
    clPacker.vSetEntree(pby, n);
    clPacker.vSetSortie(tabTrame.data(), tabTrame.size());
    int64_t nTrame = clPacker.nCompresse();
    if (nTrame < 5 || nTrame > int64_t(n) + 5) std::abort();
    std::vector<BYTE> tabRetour;
    if (nDecode(tabTrame.data(), size_t(nTrame), n, 0xA5, tabRetour) != int64_t(n)) std::abort();
    if (n > 0 && std::memcmp(tabRetour.data(), pby, n) != 0) std::abort();
    return 0;
}
