// The host's text forms: input bytes read as strict UTF-8, or as Windows-1252 when they are
// not UTF-8, and wide results written as UTF-8. Runs of ASCII go 16 bytes at a time. Header
// only, so that the tests read the corpus exactly as the host does.
#pragma once
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/utf.h"

namespace qxhote {

// Widening 16 bytes, and narrowing 8 units: answers how many of them, from the first, are
// below 0x80 (the 8 bytes are written whatever their count).
inline void vElargit16(const unsigned char* p, char16_t* pDest) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i z = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDest), _mm_unpacklo_epi8(v, z));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDest + 8), _mm_unpackhi_epi8(v, z));
}
inline size_t nRetrecitAscii8(const char16_t* p, char* pDest) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned nAscii =
        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x80)), _mm_setzero_si128())));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDest), _mm_packus_epi16(v, v));
    return nAscii == 0xFFFF ? 8 : size_t(__builtin_ctz(~nAscii & 0xFFFF)) / 2;
}

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF) to UTF-16 into q, which
// has room for n units: answers how many were written, or SIZE_MAX when the bytes are not UTF-8.
// The result never has more units than the input has bytes.
inline size_t nDepuisUTF8(const char* pOctets, size_t n, char16_t* q) {
    const auto* p = reinterpret_cast<const unsigned char*>(pOctets);
    size_t j = 0;
    for (size_t i = 0; i < n;) {
        if (i + 16 <= n) {
            // The 16 bytes widened whole (the output has the room: j <= i), kept up to the
            // first byte from 0x80 up.
            const unsigned nHaut = unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i))));
            vElargit16(p + i, q + j);
            const size_t k = nHaut == 0 ? 16 : size_t(__builtin_ctz(nHaut));
            i += k;
            j += k;
            if (k > 0) continue;
        }
        char32_t c;
        if (!qxutf::bLitUtf8(p, n, i, c)) return SIZE_MAX;
        j += qxutf::nEcritUtf16(c, q + j);
    }
    return j;
}

inline bool bDepuisUTF8(const char* pOctets, size_t n, std::u16string& sSortie) {
    sSortie.resize(n);
    const size_t j = nDepuisUTF8(pOctets, n, sSortie.data());
    if (j == SIZE_MAX) return false;
    sSortie.resize(j);
    return true;
}

// Windows-1252 to UTF-16 (0x81, 0x8D, 0x8F, 0x90 and 0x9D as U+0081... as Windows reads them),
// n units into q.
inline void vDepuis1252(const char* pOctets, size_t n, char16_t* q) {
    static constexpr char16_t kHaut[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    const auto* p = reinterpret_cast<const unsigned char*>(pOctets);
    for (size_t i = 0; i < n; i++) {
        unsigned char c = p[i];
        q[i] = c >= 0x80 && c < 0xA0 ? kHaut[c - 0x80] : char16_t(c);
    }
}

inline std::u16string sDepuis1252(const char* pOctets, size_t n) {
    std::u16string r(n, u'\0');
    vDepuis1252(pOctets, n, r.data());
    return r;
}

// UTF-8 bytes in a buffer of their own: sized for the worst case (3 bytes a unit), of which
// only the pages written become resident.
struct stUTF8 {
    char* p = nullptr;
    size_t n = 0;
    stUTF8() = default;
    stUTF8(const stUTF8&) = delete;
    stUTF8& operator=(const stUTF8&) = delete;
    ~stUTF8() { std::free(p); }
};

// UTF-16 to UTF-8 into q, which has room for 3 bytes a unit; a lone surrogate becomes U+FFFD.
// Answers the bytes written.
inline size_t nVersUTF8(const char16_t* s, size_t n, char* q) {
    char* const pDebut = q;
    for (size_t i = 0; i < n;) {
        if (i + 8 <= n) {
            // The 8 units narrowed whole (the buffer has the room), kept up to the first unit
            // from 0x80 up.
            const size_t k = nRetrecitAscii8(s + i, q);
            i += k;
            q += k;
            if (k > 0) continue;
        }
        const char32_t c = qxutf::cLitUtf16(s, n, i);
        q += qxutf::nEcritUtf8(qxutf::bSurrogate(c) ? qxutf::kRemplacement : c, q);
    }
    return size_t(q - pDebut);
}

inline bool bVersUTF8(const char16_t* s, size_t n, stUTF8& r) {
    r.p = static_cast<char*>(std::malloc(n * 3 + 1));
    if (r.p == nullptr) return false;
    r.n = nVersUTF8(s, n, r.p);
    return true;
}

// The same handed out in blocks of at most 3 MB, so that a large result is never held twice:
// fnEcrit(p, n) answers false to stop. A surrogate pair is never split between two blocks.
template <typename F> bool bVersUTF8ParBlocs(const char16_t* s, size_t n, F&& fnEcrit) {
    constexpr size_t kUnites = size_t(1) << 20;
    stUTF8 r;
    r.p = static_cast<char*>(std::malloc(std::min(kUnites, n) * 3 + 1));
    if (r.p == nullptr) return false;
    for (size_t i = 0; i < n;) {
        size_t k = std::min(kUnites, n - i);
        if (i + k < n && s[i + k - 1] >= 0xD800 && s[i + k - 1] <= 0xDBFF) k--;
        if (!fnEcrit(static_cast<const char*>(r.p), nVersUTF8(s + i, k, r.p))) return false;
        i += k;
    }
    return true;
}

inline std::string sVersUTF8(const std::u16string& s) {
    stUTF8 r;
    if (!bVersUTF8(s.data(), s.size(), r)) return {};
    return std::string(r.p, r.n);
}

// Text as the host reads it: a UTF-8 byte-order mark is dropped, then strict UTF-8, else
// Windows-1252. Into q, which has room for n units; answers the units written.
inline size_t nDecodeTexte(const char* pOctets, size_t n, char16_t* q) {
    const size_t nDebut = n >= 3 && std::memcmp(pOctets, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    const char* p = pOctets + nDebut;
    n -= nDebut;
    size_t j = nDepuisUTF8(p, n, q);
    if (j == SIZE_MAX) {
        vDepuis1252(p, n, q);
        j = n;
    }
    return j;
}

inline std::u16string sDecodeTexte(const std::string& sOctets) {
    std::u16string w(sOctets.size(), u'\0');
    w.resize(nDecodeTexte(sOctets.data(), sOctets.size(), w.data()));
    return w;
}

} // namespace qxhote
