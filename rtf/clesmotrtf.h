// Control words found by the keys the reader hands on (stMOTLURTF: the word's first sixteen
// bytes as two little-endian keys, zeros past its letters): a fixed open-addressed table of
// ranks built at compile time, a quarter of it used at most, so that most words that are none
// of the consumer's find an empty slot at once and are never compared.
//
//   constexpr CTableClesMotsRTF<kNombre> gtab([](int i) { return tabNoms[i]; });
//   static_assert(gtab.bValide());
//   const int nRang = gtab.nRang(stMot.nBas, stMot.nHaut); // -1: none of them
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

// A name's two keys.
struct stCLEMOTRTF {
    uint64_t nBas = 0;
    uint64_t nHaut = 0;
};

// Names of 1 to 15 letters: a longer word's sixteen bytes are all letters, so it matches
// none of them and needs no length check.
template <size_t kNombre, int kBits = 11>
class CTableClesMotsRTF {
public:
    using Rang = std::conditional_t<(kNombre < 0xFF), uint8_t, uint16_t>;
    static constexpr size_t kCases = size_t(1) << kBits;
    static constexpr int kLongueurMax = 15;
    static_assert(kNombre * 4 <= kCases);

    // fnNom(i): the name of rank i (i from 0 to kNombre); a name met again keeps its first rank.
    template <class F>
    explicit constexpr CTableClesMotsRTF(F fnNom) {
        for (Rang& n : m_tabRangs) n = kVide;
        for (size_t i = 0; i < kNombre; i++) {
            const char* psz = fnNom(int(i));
            int n = 0;
            for (; psz[n] != 0; n++) {
                const uint64_t c = uint64_t(static_cast<unsigned char>(psz[n]));
                if (n < 8)
                    m_tabCles[i].nBas |= c << (8 * n);
                else if (n < 16)
                    m_tabCles[i].nHaut |= c << (8 * (n - 8));
            }
            if (n < 1 || n > kLongueurMax) m_bValide = false;
            size_t h = nHache(m_tabCles[i].nBas, m_tabCles[i].nHaut);
            bool bDeja = false;
            while (m_tabRangs[h] != kVide && !bDeja) {
                const stCLEMOTRTF& st = m_tabCles[m_tabRangs[h]];
                bDeja = st.nBas == m_tabCles[i].nBas && st.nHaut == m_tabCles[i].nHaut;
                h = (h + 1) & (kCases - 1);
            }
            if (!bDeja) m_tabRangs[h] = Rang(i);
        }
    }

    // Every name has 1 to 15 letters.
    constexpr bool bValide() const { return m_bValide; }
    // The keys of rank i.
    constexpr const stCLEMOTRTF& stCle(size_t i) const { return m_tabCles[i]; }

    // The rank of the name with these keys, -1 for none.
    [[gnu::always_inline]] constexpr int nRang(uint64_t nBas, uint64_t nHaut) const {
        size_t h = nHache(nBas, nHaut);
        for (;;) {
            const unsigned i = m_tabRangs[h];
            if (i == kVide) return -1;
            if (m_tabCles[i].nBas == nBas && m_tabCles[i].nHaut == nHaut) return int(i);
            h = (h + 1) & (kCases - 1);
        }
    }

private:
    static constexpr Rang kVide = Rang(~Rang(0));
    static constexpr size_t nHache(uint64_t nBas, uint64_t nHaut) {
        return size_t(((nBas ^ (nHaut * 0xC2B2AE3D27D4EB4Full)) * 0x9E3779B97F4A7C15ull) >> (64 - kBits));
    }

    std::array<stCLEMOTRTF, kNombre> m_tabCles{};
    std::array<Rang, kCases> m_tabRangs{};
    bool m_bValide = true;
};
