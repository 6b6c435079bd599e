// Code-page conversions: our own Windows-1252, symbol and UTF-8 codecs; iconv for the rest,
// single-byte pages as a table built once, double-byte pages through iconv on each call.
#include "platform/win/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <type_traits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/services.h"

namespace {

constexpr int64_t kTropPetit = -1; // the output room is too small
constexpr int64_t kInvalide = -2;  // invalid input under a strict flag, or iconv unavailable

constexpr char16_t kRemplacement = 0xFFFD;

inline bool bHaut(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool bBas(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
inline bool bSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// ---------------------------------------------------------------------------------------
// Blocks of 16 (SSE2). A block loop converts whole blocks, and within a block the few
// other characters of mostly-ASCII text; a character that needs more care goes through the
// scalar path, and the block loop takes over again straight after it, so that text with an
// accent every few letters stays in blocks. A block loop writes whole blocks even where it
// keeps only some of the units: its room condition leaves space for that, and enough input
// follows every such store for the result to cover it, so that nothing is written past the
// result.

#if defined(__SSE2__)
inline __m128i vCharge(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void vRange(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
// One bit per unit of a then b where the lanes of a and b are all ones.
inline unsigned nMasque16(__m128i a, __m128i b) { return unsigned(_mm_movemask_epi8(_mm_packs_epi16(a, b))); }
// Units in whole all-ASCII blocks of 16 at the start of s[0, nMax); with bEcrit they are
// packed into d, and so is the first other block.
template <bool bEcrit>
inline size_t nBlocsAscii(const char16_t* s, size_t nMax, uint8_t* d) {
    const __m128i kFF80 = _mm_set1_epi16(static_cast<int16_t>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    size_t k = 0;
    for (; k + 16 <= nMax; k += 16) {
        __m128i a = vCharge(s + k), b = vCharge(s + k + 8);
        if constexpr (bEcrit) vRange(d + k, _mm_packus_epi16(a, b));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), kFF80), zero)) != 0xFFFF) break;
    }
    return k;
}
// The same for a single-byte table: units in whole blocks of 16 that the table keeps as
// they are (below U+0100, and their byte b not such that (b & kMasque) == 0x80).
template <bool bEcrit>
inline size_t nBlocsGardes(const char16_t* s, size_t nMax, uint8_t* d, __m128i kMasque) {
    const __m128i kFF00 = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
    const __m128i k80 = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i zero = _mm_setzero_si128();
    size_t k = 0;
    for (; k + 16 <= nMax; k += 16) {
        __m128i a = vCharge(s + k), b = vCharge(s + k + 8);
        __m128i p = _mm_packus_epi16(a, b);
        if constexpr (bEcrit) vRange(d + k, p);
        __m128i h = _mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), kFF00), zero);
        __m128i c = _mm_cmpeq_epi8(_mm_and_si128(p, kMasque), k80);
        if (_mm_movemask_epi8(_mm_andnot_si128(c, h)) != 0xFFFF) break;
    }
    return k;
}

// The four 32-bit lanes summed without overflow.
inline int64_t nSomme32(__m128i v) {
    return int64_t(_mm_cvtsi128_si32(v)) + _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 1)) +
           _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 2)) + _mm_cvtsi128_si32(_mm_shuffle_epi32(v, 3));
}
#endif

// ---------------------------------------------------------------------------------------
// UTF-8

// One character at s[i] by the scalar path. Well-formed sequences as the Unicode standard
// lists them; anything else is one U+FFFD per maximal subpart, never reading past n.
// Answers 0, or kTropPetit / kInvalide.
template <bool bEcrit>
inline int64_t nUtf8Un(const uint8_t* s, size_t n, size_t& i, char16_t* d, size_t nCap, size_t& o, bool bStrict) {
    uint8_t b = s[i];
    size_t nLong = 0;
    uint32_t cp = b;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b < 0x80) {
        nLong = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        nLong = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        nLong = 3;
        cp = b & 0x0F;
        if (b == 0xE0) lo = 0xA0;
        else if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        nLong = 4;
        cp = b & 0x07;
        if (b == 0xF0) lo = 0x90;
        else if (b == 0xF4) hi = 0x8F;
    }
    size_t k = 1;
    bool bValide = nLong != 0;
    for (; bValide && k < nLong; ++k) {
        if (i + k >= n || s[i + k] < lo || s[i + k] > hi) {
            bValide = false;
            break;
        }
        cp = (cp << 6) | (s[i + k] & 0x3F);
        lo = 0x80;
        hi = 0xBF;
    }
    if (!bValide) {
        if (bStrict) return kInvalide;
        cp = kRemplacement;
    }
    if (cp < 0x10000) {
        if constexpr (bEcrit) {
            if (o >= nCap) return kTropPetit;
            d[o] = static_cast<char16_t>(cp);
        }
        ++o;
    } else {
        if constexpr (bEcrit) {
            if (o + 2 > nCap) return kTropPetit;
            cp -= 0x10000;
            d[o] = static_cast<char16_t>(0xD800 + (cp >> 10));
            d[o + 1] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
        o += 2;
    }
    i += k;
    return 0;
}

template <bool bEcrit>
int64_t nUtf8VersUtf16(const uint8_t* s, size_t n, char16_t* d, size_t nCap, bool bStrict) {
    size_t i = 0, o = 0;
    while (i < n) {
#if defined(__SSE2__)
        // Blocks of 16 bytes. One with other bytes is walked from one of them to the next:
        // each two- or three-byte character of mostly-ASCII text (accented letters,
        // typographic punctuation, the euro) is decoded here, and the ASCII run after it
        // widened from a load at its start, so that nothing waits on the walk but the mask.
        // Anything else goes to the scalar path. 16 bytes never give more than 16 units, and
        // no store reaches past 32 units from the block's start; 48 bytes after a store give
        // at least the 16 units it wrote.
        const __m128i zero = _mm_setzero_si128();
        bool bScalaire = false;
        while (i + (bEcrit ? 48 : 16) <= n && (!bEcrit || o + 32 <= nCap)) {
            __m128i v = vCharge(s + i);
            unsigned m = unsigned(_mm_movemask_epi8(v));
            if constexpr (bEcrit) {
                vRange(d + o, _mm_unpacklo_epi8(v, zero));
                vRange(d + o + 8, _mm_unpackhi_epi8(v, zero));
            }
            if (m == 0) {
                i += 16;
                o += 16;
                continue;
            }
            const size_t ib = i;
            unsigned j = unsigned(__builtin_ctz(m));
            o += j;
            for (;;) {
                const size_t p = ib + j;
                if (p + 2 >= n) {
                    i = p;
                    bScalaire = true;
                    break;
                }
                uint32_t b0 = s[p], b1 = s[p + 1], b2 = s[p + 2];
                uint32_t cp3 = ((b0 & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
                unsigned nLong;
                if (b0 - 0xC2 <= 0xDF - 0xC2 && (b1 & 0xC0) == 0x80) {
                    if constexpr (bEcrit) d[o] = static_cast<char16_t>(((b0 & 0x1F) << 6) | (b1 & 0x3F));
                    nLong = 2;
                } else if ((b0 & 0xF0) == 0xE0 && (b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80 && cp3 >= 0x800 &&
                           (cp3 & 0xF800) != 0xD800) {
                    if constexpr (bEcrit) d[o] = static_cast<char16_t>(cp3);
                    nLong = 3;
                } else {
                    i = p;
                    bScalaire = true;
                    break;
                }
                ++o;
                unsigned jFin = j + nLong; // at most 18
                if (jFin >= 16) {
                    i = ib + jFin;
                    break;
                }
                m &= ~0u << jFin;
                unsigned jSuivant = m != 0 ? unsigned(__builtin_ctz(m)) : 16;
                if constexpr (bEcrit) {
                    if (ib + jFin + 48 > n) {
                        i = ib + jFin;
                        bScalaire = true;
                        break;
                    }
                    __m128i r = vCharge(s + ib + jFin);
                    vRange(d + o, _mm_unpacklo_epi8(r, zero));
                    vRange(d + o + 8, _mm_unpackhi_epi8(r, zero));
                }
                o += jSuivant - jFin;
                j = jSuivant;
                if (j == 16) {
                    i = ib + 16;
                    break;
                }
            }
            if (bScalaire) break;
        }
        if (i >= n) break;
#endif
        int64_t r = nUtf8Un<bEcrit>(s, n, i, d, nCap, o, bStrict);
        if (r != 0) return r;
    }
    return static_cast<int64_t>(o);
}

// One character at s[i] by the scalar path (a surrogate pair is one). Answers 0, or
// kTropPetit / kInvalide.
template <bool bEcrit>
inline int64_t nUtf16Un(const char16_t* s, size_t n, size_t& i, uint8_t* d, size_t nCap, size_t& o, bool bStrict) {
    uint32_t c = s[i];
    size_t nLu = 1;
    uint8_t a[4];
    size_t k;
    if (c < 0x80) {
        a[0] = static_cast<uint8_t>(c);
        k = 1;
    } else if (c < 0x800) {
        a[0] = static_cast<uint8_t>(0xC0 | (c >> 6));
        a[1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        k = 2;
    } else if (bHaut(static_cast<char16_t>(c)) && i + 1 < n && bBas(s[i + 1])) {
        c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
        nLu = 2;
        a[0] = static_cast<uint8_t>(0xF0 | (c >> 18));
        a[1] = static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F));
        a[2] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        a[3] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        k = 4;
    } else {
        if (bSurrogate(static_cast<char16_t>(c))) {
            if (bStrict) return kInvalide;
            c = kRemplacement;
        }
        a[0] = static_cast<uint8_t>(0xE0 | (c >> 12));
        a[1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
        a[2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
        k = 3;
    }
    if constexpr (bEcrit) {
        if (o + k > nCap) return kTropPetit;
        for (size_t j = 0; j < k; ++j) d[o + j] = a[j];
    }
    o += k;
    i += nLu;
    return 0;
}

template <bool bEcrit>
int64_t nUtf16VersUtf8(const char16_t* s, size_t n, uint8_t* d, size_t nCap, bool bStrict) {
    size_t i = 0, o = 0;
    while (i < n) {
        size_t nJusque = i + 1; // where the scalar path hands back
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i kFF80 = _mm_set1_epi16(static_cast<int16_t>(0xFF80));
        const __m128i kF800 = _mm_set1_epi16(static_cast<int16_t>(0xF800));
        const __m128i kD800 = _mm_set1_epi16(static_cast<int16_t>(0xD800));
        if constexpr (bEcrit) {
            // Blocks of 16 units, walked from one non-ASCII unit to the next as in the
            // decoder: each is encoded here unless it is a surrogate, and the ASCII run after
            // it packed from a load at its start. No store reaches past 64 bytes from the
            // block's start, and 16 units or more follow each (a unit gives a byte at least).
            for (;;) {
                if (i + 16 > n || o + 64 > nCap) break;
                __m128i a = vCharge(s + i), b = vCharge(s + i + 8);
                vRange(d + o, _mm_packus_epi16(a, b));
                unsigned m = ~nMasque16(_mm_cmpeq_epi16(_mm_and_si128(a, kFF80), zero),
                                        _mm_cmpeq_epi16(_mm_and_si128(b, kFF80), zero)) & 0xFFFF;
                if (m == 0) {
                    // Into a run of ASCII blocks.
                    size_t k = 16 + nBlocsAscii<true>(s + i + 16, std::min(n - i, nCap - o - 48) - 16, d + o + 16);
                    i += k;
                    o += k;
                    continue;
                }
                const size_t ib = i;
                unsigned j = unsigned(__builtin_ctz(m));
                o += j;
                bool bScalaire = false;
                for (;;) {
                    uint32_t c = s[ib + j];
                    if (c < 0x800) {
                        d[o] = static_cast<uint8_t>(0xC0 | (c >> 6));
                        d[o + 1] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                        o += 2;
                    } else if ((c & 0xF800) != 0xD800) {
                        d[o] = static_cast<uint8_t>(0xE0 | (c >> 12));
                        d[o + 1] = static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F));
                        d[o + 2] = static_cast<uint8_t>(0x80 | (c & 0x3F));
                        o += 3;
                    } else {
                        i = ib + j;
                        bScalaire = true;
                        break;
                    }
                    m &= m - 1;
                    unsigned jSuivant = m != 0 ? unsigned(__builtin_ctz(m)) : 16;
                    if (ib + j + 17 > n) {
                        i = ib + j + 1;
                        bScalaire = true;
                        break;
                    }
                    vRange(d + o, _mm_packus_epi16(vCharge(s + ib + j + 1), vCharge(s + ib + j + 9)));
                    o += jSuivant - j - 1;
                    j = jSuivant;
                    if (j == 16) break;
                }
                if (bScalaire) break;
                i = ib + 16;
            }
        } else {
            // Counting: 3 bytes a unit, less 2 for ASCII and 1 below U+0800, summed in
            // 32-bit lanes (n < 2^31 keeps them in range); runs of ASCII blocks counted
            // apart, and a block with a surrogate through the scalar path.
            __m128i acc = zero;
            size_t nBlocs = 0;
            while (i + 16 <= n) {
                __m128i a = vCharge(s + i), b = vCharge(s + i + 8);
                if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), kFF80), zero)) == 0xFFFF) {
                    size_t k = 16 + nBlocsAscii<false>(s + i + 16, n - i - 16, nullptr);
                    i += k;
                    o += k;
                    continue;
                }
                __m128i ha = _mm_and_si128(a, kF800), hb = _mm_and_si128(b, kF800);
                if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(ha, kD800), _mm_cmpeq_epi16(hb, kD800))) != 0) {
                    nJusque = i + 16;
                    break;
                }
                __m128i t = _mm_add_epi16(
                    _mm_add_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, kFF80), zero), _mm_cmpeq_epi16(ha, zero)),
                    _mm_add_epi16(_mm_cmpeq_epi16(_mm_and_si128(b, kFF80), zero), _mm_cmpeq_epi16(hb, zero)));
                acc = _mm_add_epi32(acc, _mm_madd_epi16(t, _mm_set1_epi16(1)));
                i += 16;
                ++nBlocs;
            }
            o += static_cast<size_t>(static_cast<int64_t>(48 * nBlocs) + nSomme32(acc));
        }
        if (i >= n) break;
#endif
        do {
            int64_t r = nUtf16Un<bEcrit>(s, n, i, d, nCap, o, bStrict);
            if (r != 0) return r;
        } while (i < nJusque && i < n);
    }
    return static_cast<int64_t>(o);
}

// Bytes among n whose signed value is below nLimite: -64 counts the continuation bytes of
// UTF-8 (0x80-0xBF), 0 every byte from 0x80.
size_t nOctetsSous(const uint8_t* s, size_t n, int8_t nLimite) {
    size_t i = 0, nCompte = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i kLimite = _mm_set1_epi8(nLimite);
    while (i + 16 <= n) {
        // Byte lanes count up to 255 blocks before they are summed.
        __m128i acc = zero;
        for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16)
            acc = _mm_sub_epi8(acc, _mm_cmplt_epi8(vCharge(s + i), kLimite));
        __m128i t = _mm_sad_epu8(acc, zero);
        nCompte += static_cast<size_t>(_mm_cvtsi128_si32(t) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(t, t)));
    }
#endif
    for (; i < n; ++i) nCompte += static_cast<int8_t>(s[i]) < nLimite;
    return nCompte;
}

// ---------------------------------------------------------------------------------------
// Single-byte code pages: a 256-entry table and its inverse in pages of 256.

// Windows-1252 as published for 0x80-0x9F; the five bytes it leaves undefined map to
// the code point of the same value, as on Windows.
constexpr char16_t kCp1252Haut[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
static_assert(kCp1252Haut[0x01] == 0x0081 && kCp1252Haut[0x1D] == 0x009D && kCp1252Haut[0x1F] == 0x0178);

struct CTableMonoOctet {
    char16_t aDecode[256] = {};  // '?' where the byte is undefined
    bool abValide[256] = {};
    bool bToutValide = true;
    bool bAscii = true;          // 0x00-0x7F are ASCII both ways
    bool bLatin1 = false;        // and 0xA0-0xFF are Latin-1 both ways (1252, 28591)
    uint8_t aPage[256] = {};     // high byte of a unit -> index in vPages (0: the empty page)
    std::vector<std::array<uint8_t, 256>> vPages;

    void vConstruitInverse() {
        vPages.assign(1, std::array<uint8_t, 256>{});
        for (int b = 255; b >= 0; --b) { // the lowest byte wins where two decode alike
            if (!abValide[b]) {
                bToutValide = false;
                continue;
            }
            char16_t c = aDecode[b];
            if (aPage[c >> 8] == 0) {
                aPage[c >> 8] = static_cast<uint8_t>(vPages.size());
                vPages.emplace_back();
            }
            vPages[aPage[c >> 8]][c & 0xFF] = static_cast<uint8_t>(b);
        }
        for (int b = 0; b < 0x80; ++b)
            if (!abValide[b] || aDecode[b] != b) bAscii = false;
        bLatin1 = bAscii;
        for (int b = 0xA0; b < 0x100; ++b) {
            uint8_t e;
            if (!abValide[b] || aDecode[b] != b || !bEncode(static_cast<char16_t>(b), e) || e != b) bLatin1 = false;
        }
    }
    bool bEncode(char16_t c, uint8_t& b) const {
        b = vPages[aPage[c >> 8]][c & 0xFF];
        return aDecode[b] == c && abValide[b];
    }
};

template <bool bEcrit>
int64_t nTableVersUtf16(const CTableMonoOctet& t, const uint8_t* s, size_t n, char16_t* d, size_t nCap,
                        bool bStrict) {
    if (bStrict && !t.bToutValide)
        for (size_t i = 0; i < n; ++i)
            if (!t.abValide[s[i]]) return kInvalide;
    if constexpr (!bEcrit) {
        return static_cast<int64_t>(n);
    } else {
        size_t i = 0;
        size_t nMax = n <= nCap ? n : nCap; // what fits is written, then the failure answered
#if defined(__SSE2__)
        if (t.bAscii) {
            // Bytes widened as they are, then those the table changes (0x80-0x9F for a
            // Latin-1 table, 0x80-0xFF for another) looked up in place.
            const __m128i zero = _mm_setzero_si128();
            const __m128i kMasque = _mm_set1_epi8(static_cast<char>(t.bLatin1 ? 0xE0 : 0x80));
            const __m128i k80 = _mm_set1_epi8(static_cast<char>(0x80));
            for (; i + 16 <= nMax; i += 16) {
                __m128i v = vCharge(s + i);
                vRange(d + i, _mm_unpacklo_epi8(v, zero));
                vRange(d + i + 8, _mm_unpackhi_epi8(v, zero));
                unsigned m = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, kMasque), k80)));
                if (m != 0) [[unlikely]] {
                    for (; m != 0; m &= m - 1) {
                        unsigned j = unsigned(__builtin_ctz(m));
                        d[i + j] = t.aDecode[s[i + j]];
                    }
                }
            }
        }
#endif
        for (; i < nMax; ++i) d[i] = t.aDecode[s[i]];
        return n <= nCap ? static_cast<int64_t>(n) : kTropPetit;
    }
}

template <bool bEcrit>
int64_t nUtf16VersTable(const CTableMonoOctet& t, const char16_t* s, size_t n, uint8_t* d, size_t nCap,
                        bool bStrict, uint8_t cDefaut, bool& bDefaut) {
    size_t i = 0, o = 0;
    while (i < n) {
        size_t nJusque = i + 1; // where the scalar path hands back
#if defined(__SSE2__)
        if (t.bAscii) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i kF800 = _mm_set1_epi16(static_cast<int16_t>(0xF800));
            const __m128i kD800 = _mm_set1_epi16(static_cast<int16_t>(0xD800));
            const __m128i kFF00 = _mm_set1_epi16(static_cast<int16_t>(0xFF00));
            const __m128i kMasque = _mm_set1_epi8(static_cast<char>(t.bLatin1 ? 0xE0 : 0x80));
            const __m128i k80 = _mm_set1_epi8(static_cast<char>(0x80));
            // A store is followed by 32 units at least, which give 16 bytes or more.
            while (i + (bEcrit ? 32 : 16) <= n && (!bEcrit || o + 16 <= nCap)) {
                // Units below U+0100 packed into bytes, of which the table keeps all but
                // 0x80-0x9F (Latin-1 tables) or 0x80-0xFF (others).
                __m128i a = vCharge(s + i), b = vCharge(s + i + 8);
                __m128i p = _mm_packus_epi16(a, b);
                if constexpr (bEcrit) vRange(d + o, p);
                unsigned mChange = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(p, kMasque), k80)));
                if (mChange == 0 &&
                    _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(_mm_or_si128(a, b), kFF00), zero)) == 0xFFFF) {
                    // Into a run of such blocks.
                    size_t nMax = bEcrit ? std::min(n - i - 32, nCap - o - 16) : n - i - 16;
                    size_t k = 16 + nBlocsGardes<bEcrit>(s + i + 16, nMax, bEcrit ? d + o + 16 : nullptr, kMasque);
                    i += k;
                    o += k;
                    continue;
                }
                unsigned m = nMasque16(_mm_cmpeq_epi16(_mm_and_si128(a, kFF00), zero),
                                       _mm_cmpeq_epi16(_mm_and_si128(b, kFF00), zero)) & ~mChange; // kept
                unsigned mSur = nMasque16(_mm_cmpeq_epi16(_mm_and_si128(a, kF800), kD800),
                                          _mm_cmpeq_epi16(_mm_and_si128(b, kF800), kD800));
                if (mSur != 0) {
                    // A pair makes one byte of two units: the scalar path up to the first surrogate.
                    unsigned k = unsigned(__builtin_ctz(~m));
                    nJusque = i + unsigned(__builtin_ctz(mSur)) + 1;
                    i += k;
                    o += k;
                    break;
                }
                // One byte a unit: the others looked up in place.
                for (unsigned mAutre = ~m & 0xFFFF; mAutre != 0; mAutre &= mAutre - 1) {
                    unsigned j = unsigned(__builtin_ctz(mAutre));
                    uint8_t c;
                    if (!t.bEncode(s[i + j], c)) {
                        c = cDefaut;
                        bDefaut = true;
                    }
                    if constexpr (bEcrit) d[o + j] = c;
                }
                i += 16;
                o += 16;
            }
            if (i >= n) break;
        }
#endif
        do {
            char16_t c = s[i++];
            uint8_t b;
            if (!t.bEncode(c, b)) {
                if (bHaut(c) && i < n && bBas(s[i])) ++i; // one default character for the pair
                else if (bSurrogate(c) && bStrict) return kInvalide;
                b = cDefaut;
                bDefaut = true;
            }
            if constexpr (bEcrit) {
                if (o >= nCap) return kTropPetit;
                d[o] = b;
            }
            ++o;
        } while (i < nJusque && i < n);
    }
    return static_cast<int64_t>(o);
}

// ---------------------------------------------------------------------------------------
// iconv

// Converters of one direction of one code page, kept for reuse: iconv_open is costly and
// a converter serves one thread at a time.
class CPoolIconv {
public:
    CPoolIconv(const char* pszVers, const char* pszDe) : m_pszVers(pszVers), m_pszDe(pszDe) {}
    CPoolIconv(const CPoolIconv&) = delete;
    CPoolIconv& operator=(const CPoolIconv&) = delete;
    ~CPoolIconv() {
        for (iconv_t cd : m_v) iconv_close(cd);
    }
    iconv_t cdPrend() {
        {
            std::lock_guard<std::mutex> verrou(m_mutex);
            if (!m_v.empty()) {
                iconv_t cd = m_v.back();
                m_v.pop_back();
                return cd;
            }
        }
        return iconv_open(m_pszVers, m_pszDe);
    }
    void vRend(iconv_t cd) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        std::lock_guard<std::mutex> verrou(m_mutex);
        m_v.push_back(cd);
    }

private:
    const char* m_pszVers;
    const char* m_pszDe;
    std::mutex m_mutex;
    std::vector<iconv_t> m_v;
};

const iconv_t kCdAucun = reinterpret_cast<iconv_t>(-1);

class CIconvPris {
public:
    explicit CIconvPris(CPoolIconv& pool) : m_pool(pool) {}
    ~CIconvPris() {
        if (m_cd != kCdAucun) m_pool.vRend(m_cd);
    }
    CIconvPris(const CIconvPris&) = delete;
    CIconvPris& operator=(const CIconvPris&) = delete;
    // Taken on first use, so that ASCII-only text never touches iconv.
    iconv_t cd() {
        if (m_cd == kCdAucun) m_cd = m_pool.cdPrend();
        return m_cd;
    }

private:
    CPoolIconv& m_pool;
    iconv_t m_cd = kCdAucun;
};

// Units written into room, or only counted.
template <typename T>
struct CSortie {
    T* p;
    size_t nCap;
    size_t n = 0;
    bool bDebord = false;
    void vAjoute(T c) {
        if (p != nullptr) {
            if (n >= nCap) {
                bDebord = true;
                return;
            }
            p[n] = c;
        }
        ++n;
    }
};

bool bTableParIconv(const char* pszNom, CTableMonoOctet& t) {
    iconv_t cd = iconv_open("UTF-16LE", pszNom);
    if (cd == kCdAucun) return false;
    for (int b = 0; b < 256; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char cOctet = static_cast<char>(b);
        char* pIn = &cOctet;
        size_t nIn = 1;
        char16_t a[4] = {};
        char* pOut = reinterpret_cast<char*>(a);
        size_t nOut = sizeof a;
        size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
        // Some pages hold a character back in case a combining mark follows: flush it.
        if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &pOut, &nOut);
        bool bUn = r != static_cast<size_t>(-1) && nIn == 0 && sizeof a - nOut == 2 && !bSurrogate(a[0]);
        t.abValide[b] = bUn;
        t.aDecode[b] = bUn ? a[0] : u'?';
    }
    iconv_close(cd);
    t.vConstruitInverse();
    return true;
}

template <bool bEcrit>
int64_t nIconvVersUtf16(CPoolIconv& pool, bool bWon, const uint8_t* s, size_t n, char16_t* d, size_t nCap,
                        bool bStrict) {
    CIconvPris pris(pool);
    CSortie<char16_t> sortie{bEcrit ? d : nullptr, nCap};
    size_t i = 0;
    while (i < n && !sortie.bDebord) {
        if (s[i] < 0x80) {
            sortie.vAjoute(s[i++]);
            continue;
        }
        // A run to hand to iconv ends before a byte below 0x80 that follows another one:
        // such a byte can only be ASCII, never the trail byte of a pair.
        size_t j = i + 1;
        while (j < n && !(s[j] < 0x80 && s[j - 1] < 0x80)) ++j;
        iconv_t cd = pris.cd();
        if (cd == kCdAucun) return kInvalide;
        char* pIn = reinterpret_cast<char*>(const_cast<uint8_t*>(s + i));
        size_t nIn = j - i;
        while (nIn > 0 && !sortie.bDebord) {
            char16_t a[256];
            char* pOut = reinterpret_cast<char*>(a);
            size_t nOut = sizeof a;
            size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
            int nErr = errno;
            size_t k = (sizeof a - nOut) / 2;
            for (size_t u = 0; u < k; ++u) sortie.vAjoute(bWon && a[u] == 0x20A9 ? u'\\' : a[u]);
            if (r != static_cast<size_t>(-1)) break;
            if (nErr == E2BIG && k > 0) continue;
            // A byte the code page cannot decode (or a pair cut by the end of the input).
            if (bStrict) return kInvalide;
            sortie.vAjoute(u'?');
            ++pIn;
            --nIn;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        i = j;
    }
    return sortie.bDebord ? kTropPetit : static_cast<int64_t>(sortie.n);
}

template <bool bEcrit>
int64_t nUtf16VersIconv(CPoolIconv& pool, const char16_t* s, size_t n, uint8_t* d, size_t nCap, bool bStrict,
                        uint8_t cDefaut, bool& bDefaut) {
    CIconvPris pris(pool);
    CSortie<uint8_t> sortie{bEcrit ? d : nullptr, nCap};
    size_t i = 0;
    while (i < n && !sortie.bDebord) {
        if (s[i] < 0x80) {
            sortie.vAjoute(static_cast<uint8_t>(s[i++]));
            continue;
        }
        size_t j = i + 1;
        while (j < n && s[j] >= 0x80) ++j;
        iconv_t cd = pris.cd();
        if (cd == kCdAucun) return kInvalide;
        const char* pDebut = reinterpret_cast<const char*>(s + i);
        char* pIn = const_cast<char*>(pDebut);
        size_t nIn = (j - i) * 2;
        while (nIn > 0 && !sortie.bDebord) {
            uint8_t a[512];
            char* pOut = reinterpret_cast<char*>(a);
            size_t nOut = sizeof a;
            size_t r = iconv(cd, &pIn, &nIn, &pOut, &nOut);
            int nErr = errno;
            size_t k = sizeof a - nOut;
            for (size_t u = 0; u < k; ++u) sortie.vAjoute(a[u]);
            if (r != static_cast<size_t>(-1)) break;
            if (nErr == E2BIG && k > 0) continue;
            // A character the code page cannot hold, or a lone surrogate.
            size_t nPos = i + static_cast<size_t>(pIn - pDebut) / 2;
            size_t nSaut = 1;
            if (bHaut(s[nPos]) && nPos + 1 < j && bBas(s[nPos + 1])) nSaut = 2;
            else if (bSurrogate(s[nPos]) && bStrict) return kInvalide;
            sortie.vAjoute(cDefaut);
            bDefaut = true;
            pIn = const_cast<char*>(pDebut) + (nPos + nSaut - i) * 2;
            nIn = (j - nPos - nSaut) * 2;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        i = j;
    }
    return sortie.bDebord ? kTropPetit : static_cast<int64_t>(sortie.n);
}

// ---------------------------------------------------------------------------------------
// The code pages

enum class eGenre { Utf8, Cp1252, Symbole, TableIconv, Iconv };

struct stCODEPAGE {
    UINT nCodePage;
    eGenre eG;
    const char* pszIconv;
};

constexpr stCODEPAGE gaCodePages[] = {
    {65001, eGenre::Utf8, nullptr},           {1252, eGenre::Cp1252, nullptr},
    {42, eGenre::Symbole, nullptr},           {874, eGenre::TableIconv, "CP874"},
    {1250, eGenre::TableIconv, "CP1250"},     {1251, eGenre::TableIconv, "CP1251"},
    {1253, eGenre::TableIconv, "CP1253"},     {1254, eGenre::TableIconv, "CP1254"},
    {1255, eGenre::TableIconv, "CP1255"},     {1256, eGenre::TableIconv, "CP1256"},
    {1257, eGenre::TableIconv, "CP1257"},     {1258, eGenre::TableIconv, "CP1258"},
    {437, eGenre::TableIconv, "IBM437"},      {850, eGenre::TableIconv, "IBM850"},
    {866, eGenre::TableIconv, "IBM866"},      {10000, eGenre::TableIconv, "MACINTOSH"},
    {20127, eGenre::TableIconv, "ANSI_X3.4-1968"}, {20866, eGenre::TableIconv, "KOI8-R"},
    {21866, eGenre::TableIconv, "KOI8-U"},    {28591, eGenre::TableIconv, "ISO-8859-1"},
    {28592, eGenre::TableIconv, "ISO-8859-2"}, {28593, eGenre::TableIconv, "ISO-8859-3"},
    {28594, eGenre::TableIconv, "ISO-8859-4"}, {28595, eGenre::TableIconv, "ISO-8859-5"},
    {28596, eGenre::TableIconv, "ISO-8859-6"}, {28597, eGenre::TableIconv, "ISO-8859-7"},
    {28598, eGenre::TableIconv, "ISO-8859-8"}, {28599, eGenre::TableIconv, "ISO-8859-9"},
    {28603, eGenre::TableIconv, "ISO-8859-13"}, {28605, eGenre::TableIconv, "ISO-8859-15"},
    {932, eGenre::Iconv, "CP932"},            {936, eGenre::Iconv, "CP936"},
    {949, eGenre::Iconv, "CP949"},            {950, eGenre::Iconv, "CP950"},
    {1361, eGenre::Iconv, "CP1361"},
};
constexpr size_t kNbCodePages = std::size(gaCodePages);
static_assert(kNbCodePages == 35);

// What a code page needs at run time, made on first use.
struct CEtatCodePage {
    std::once_flag once;
    // Set once prepared: the C++ library's call_once goes through thread-local slots at
    // every call, and every conversion asks for its page.
    std::atomic<bool> bPret{false};
    const stCODEPAGE* pDesc = nullptr;
    bool bDispo = false;
    CTableMonoOctet* pTable = nullptr;
    CPoolIconv* pDecode = nullptr;
    CPoolIconv* pEncode = nullptr;
};

void vPrepare(CEtatCodePage& e) {
    switch (e.pDesc->eG) {
    case eGenre::Utf8:
        e.bDispo = true;
        break;
    case eGenre::Cp1252:
    case eGenre::Symbole: {
        auto* t = new CTableMonoOctet;
        for (int b = 0; b < 256; ++b) {
            t->abValide[b] = true;
            if (e.pDesc->eG == eGenre::Cp1252)
                t->aDecode[b] = wcCp1252(static_cast<BYTE>(b));
            else // symbol fonts: 0x20-0xFF live at U+F020-U+F0FF
                t->aDecode[b] = static_cast<char16_t>(b < 0x20 ? b : 0xF000 + b);
        }
        t->vConstruitInverse();
        e.pTable = t;
        e.bDispo = true;
        break;
    }
    case eGenre::TableIconv: {
        auto* t = new CTableMonoOctet;
        if (bTableParIconv(e.pDesc->pszIconv, *t)) {
            e.pTable = t;
            e.bDispo = true;
        } else {
            delete t;
        }
        break;
    }
    case eGenre::Iconv: {
        e.pDecode = new CPoolIconv("UTF-16LE", e.pDesc->pszIconv);
        e.pEncode = new CPoolIconv(e.pDesc->pszIconv, "UTF-16LE");
        iconv_t cdD = e.pDecode->cdPrend();
        iconv_t cdE = e.pEncode->cdPrend();
        e.bDispo = cdD != kCdAucun && cdE != kCdAucun;
        if (cdD != kCdAucun) e.pDecode->vRend(cdD);
        if (cdE != kCdAucun) e.pEncode->vRend(cdE);
        break;
    }
    }
}

UINT nResout(UINT nCodePage) {
    if (nCodePage != CP_ACP && nCodePage != CP_THREAD_ACP && nCodePage != static_cast<UINT>(-1)) return nCodePage;
    int n = gpServiceCaracteres != nullptr ? gpServiceCaracteres->nGetCodePage() : 1252;
    if (n <= 0 || n == static_cast<int>(CP_THREAD_ACP)) n = 1252;
    return static_cast<UINT>(n);
}

// Static storage with nothing to destroy, so that an unloaded module leaves no block behind.
static_assert(std::is_trivially_destructible_v<CEtatCodePage>);
CEtatCodePage gaEtats[kNbCodePages];
std::atomic<bool> gbEtatsLiberes{false};

// Frees the pages' tables and converters when the module goes (at process exit, or when it
// is unloaded), so that none of them outlives it. Made when the first page is prepared, so
// it goes before every static object made after that; a conversion asked later fails.
struct CLiberationEtats {
    CLiberationEtats() = default;
    CLiberationEtats(const CLiberationEtats&) = delete;
    CLiberationEtats& operator=(const CLiberationEtats&) = delete;
    ~CLiberationEtats() {
        gbEtatsLiberes = true;
        for (CEtatCodePage& e : gaEtats) {
            e.bDispo = false;
            delete e.pTable;
            delete e.pDecode;
            delete e.pEncode;
            e.pTable = nullptr;
            e.pDecode = e.pEncode = nullptr;
        }
    }
};

// The state of a known and available code page, or null.
const CEtatCodePage* pEtat(UINT nCodePage) {
    if (gbEtatsLiberes) return nullptr;
    nCodePage = nResout(nCodePage);
    for (size_t k = 0; k < kNbCodePages; ++k) {
        if (gaCodePages[k].nCodePage != nCodePage) continue;
        CEtatCodePage& e = gaEtats[k];
        if (!e.bPret.load(std::memory_order_acquire)) {
            std::call_once(e.once, [&e, k] {
                static CLiberationEtats clLiberation;
                e.pDesc = &gaCodePages[k];
                vPrepare(e);
                e.bPret.store(true, std::memory_order_release);
            });
        }
        return e.bDispo ? &e : nullptr;
    }
    return nullptr;
}

int nResultat(int64_t n) { return n < 0 || n > INT_MAX ? 0 : static_cast<int>(n); }

} // namespace

int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, const char* lpMultiByteStr, int cbMultiByte,
                        char16_t* lpWideCharStr, int cchWideChar) {
    if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0 ||
        (cchWideChar > 0 && lpWideCharStr == nullptr))
        return 0;
    const CEtatCodePage* e = pEtat(CodePage);
    if (e == nullptr) return 0;
    const auto* s = reinterpret_cast<const uint8_t*>(lpMultiByteStr);
    size_t n = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) + 1 : static_cast<size_t>(cbMultiByte);
    size_t nCap = static_cast<size_t>(cchWideChar);
    bool bStrict = (dwFlags & MB_ERR_INVALID_CHARS) != 0;
    bool bEcrit = cchWideChar > 0;
    int64_t r;
    switch (e->pDesc->eG) {
    case eGenre::Utf8:
        r = bEcrit ? nUtf8VersUtf16<true>(s, n, lpWideCharStr, nCap, bStrict)
                   : nUtf8VersUtf16<false>(s, n, nullptr, 0, bStrict);
        break;
    case eGenre::Iconv: {
        bool bWon = e->pDesc->nCodePage == 1361; // glibc reads 0x5C as the won sign there
        r = bEcrit ? nIconvVersUtf16<true>(*e->pDecode, bWon, s, n, lpWideCharStr, nCap, bStrict)
                   : nIconvVersUtf16<false>(*e->pDecode, bWon, s, n, nullptr, 0, bStrict);
        break;
    }
    default:
        r = bEcrit ? nTableVersUtf16<true>(*e->pTable, s, n, lpWideCharStr, nCap, bStrict)
                   : nTableVersUtf16<false>(*e->pTable, s, n, nullptr, 0, bStrict);
        break;
    }
    return nResultat(r);
}

int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, const char16_t* lpWideCharStr, int cchWideChar,
                        char* lpMultiByteStr, int cbMultiByte, const char* lpDefaultChar, BOOL* lpUsedDefaultChar) {
    if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = FALSE;
    if (lpWideCharStr == nullptr || cchWideChar == 0 || cchWideChar < -1 || cbMultiByte < 0 ||
        (cbMultiByte > 0 && lpMultiByteStr == nullptr))
        return 0;
    const CEtatCodePage* e = pEtat(CodePage);
    if (e == nullptr) return 0;
    size_t n;
    if (cchWideChar == -1) {
        n = 0;
        while (lpWideCharStr[n] != 0) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(cchWideChar);
    }
    auto* d = reinterpret_cast<uint8_t*>(lpMultiByteStr);
    size_t nCap = static_cast<size_t>(cbMultiByte);
    bool bStrict = (dwFlags & WC_ERR_INVALID_CHARS) != 0;
    bool bEcrit = cbMultiByte > 0;
    uint8_t cDefaut = lpDefaultChar != nullptr ? static_cast<uint8_t>(lpDefaultChar[0]) : '?';
    bool bDefaut = false;
    int64_t r;
    switch (e->pDesc->eG) {
    case eGenre::Utf8:
        r = bEcrit ? nUtf16VersUtf8<true>(lpWideCharStr, n, d, nCap, bStrict)
                   : nUtf16VersUtf8<false>(lpWideCharStr, n, nullptr, 0, bStrict);
        break;
    case eGenre::Iconv:
        r = bEcrit ? nUtf16VersIconv<true>(*e->pEncode, lpWideCharStr, n, d, nCap, bStrict, cDefaut, bDefaut)
                   : nUtf16VersIconv<false>(*e->pEncode, lpWideCharStr, n, nullptr, 0, bStrict, cDefaut, bDefaut);
        break;
    default:
        r = bEcrit ? nUtf16VersTable<true>(*e->pTable, lpWideCharStr, n, d, nCap, bStrict, cDefaut, bDefaut)
                   : nUtf16VersTable<false>(*e->pTable, lpWideCharStr, n, nullptr, 0, bStrict, cDefaut, bDefaut);
        break;
    }
    if (lpUsedDefaultChar != nullptr && bDefaut) *lpUsedDefaultChar = TRUE;
    return nResultat(r);
}

int nPlaceUtf16(UINT CodePage, const char* psz, int n) {
    const CEtatCodePage* e = pEtat(CodePage);
    if (e == nullptr || psz == nullptr || n <= 0) return 0;
    // Every code page here gives at most one unit a byte, and at least one a byte less one
    // for each continuation byte of UTF-8 (every other byte starts a character or a
    // maximal subpart) or each byte from 0x80 of a double-byte page (a lead byte takes one
    // trail byte). Where those are more than a fifth, the bound might waste more than a
    // quarter: the size query then.
    const auto* s = reinterpret_cast<const uint8_t*>(psz);
    size_t nMoins;
    switch (e->pDesc->eG) {
    case eGenre::Utf8: nMoins = nOctetsSous(s, size_t(n), -64); break;
    case eGenre::Iconv: nMoins = nOctetsSous(s, size_t(n), 0); break;
    default: return n;
    }
    return nMoins > size_t(n) / 5 ? MultiByteToWideChar(CodePage, 0, psz, n, nullptr, 0) : n;
}

int nPlaceMultiOctet(UINT CodePage, const char16_t* psz, int n) {
    const CEtatCodePage* e = pEtat(CodePage);
    if (e == nullptr || psz == nullptr || n <= 0) return 0;
    // A single-byte page gives at most one byte a unit; UTF-8's size query runs in blocks.
    if (e->pTable != nullptr) return n;
    return WideCharToMultiByte(CodePage, 0, psz, n, nullptr, 0, nullptr, nullptr);
}

bool bCodePageConnu(UINT CodePage) { return pEtat(CodePage) != nullptr; }

char16_t wcCp1252(BYTE b) { return b >= 0x80 && b < 0xA0 ? kCp1252Haut[b - 0x80] : static_cast<char16_t>(b); }
