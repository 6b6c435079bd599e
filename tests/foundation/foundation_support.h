// Shared by the foundation tests: a memory stream that records its writes, and a packer for
// hand-made LZW frames.
#pragma once
#include <utility>
#include <vector>

#include "foundation/memstream.h"

namespace qxtest {

// Records the size of every write it receives.
class CFluxTrace : public CMemoryStream {
public:
    std::vector<DWORD> tabEcritures;
    BOOL bEcrit(const void* p, DWORD n, DWORD* pn) override {
        tabEcritures.push_back(n);
        return CMemoryStream::bEcrit(p, n, pn);
    }
};

// LSB-first codes, each with its width in bits, behind an LZW header for nTotal unpacked bytes.
inline std::vector<BYTE> tabTrameLZW(const std::vector<std::pair<uint32_t, int>>& tabCodes, uint32_t nTotal) {
    std::vector<BYTE> tab(11, 0);
    uint32_t nAcc = 0;
    int nBits = 0;
    for (auto [nCode, nLargeur] : tabCodes) {
        nAcc |= nCode << nBits;
        nBits += nLargeur;
        while (nBits > 7) tab.push_back(BYTE(nAcc)), nAcc >>= 8, nBits -= 8;
    }
    if (nBits > 0) tab.push_back(BYTE(nAcc));
    uint32_t m = uint32_t(tab.size() - 11);
    tab[0] = 4;
    for (int i = 0; i < 4; i++) tab[1 + i] = BYTE(m >> (8 * i)), tab[5 + i] = BYTE(nTotal >> (8 * i));
    return tab;
}

} // namespace qxtest
