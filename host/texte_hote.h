// The host's text forms: input bytes read as strict UTF-8, or as Windows-1252 when they are
// not UTF-8, and wide results written as UTF-8. Runs of ASCII go 16 bytes at a time. Header
// only, so that the tests read the corpus exactly as the host does.
#pragma once
#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <latch>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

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
// has room for nPlace units (n by default, as the result never has more units than the input
// has bytes): answers how many were written, or SIZE_MAX when the bytes are not UTF-8. Nothing
// is written past the room.
inline size_t nDepuisUTF8(const char* pOctets, size_t n, char16_t* q, size_t nPlace = SIZE_MAX) {
    const auto* p = reinterpret_cast<const unsigned char*>(pOctets);
    size_t j = 0;
    if (nPlace > n) nPlace = n;
    for (size_t i = 0; i < n;) {
        if (i + 16 <= n && j + 16 <= nPlace) {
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
        if (j + (c >= 0x10000 ? 2 : 1) > nPlace) return SIZE_MAX;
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

// The same bytes, made on several threads ahead of the caller's thread, which hands them out
// in order as soon as they are made: the encoding runs beside the writing. Blocks of about
// nUnitesBloc units, each in one of a few slots used in turn; fnEcrit(pv, n) takes the n
// blocks (n >= 1) of pv, all made and not yet handed out, in one call, and answers false to
// stop. A short text, or no thread to be had, goes through bVersUTF8ParBlocs. pnFils, when
// given, says how many encoding threads ran.
struct stBLOCUTF8 {
    const char* p;
    size_t n;
};
template <typename F>
bool bVersUTF8EnParallele(const char16_t* s, size_t n, F&& fnEcrit, size_t nUnitesBloc = size_t(1) << 16,
                          size_t nMinUnites = size_t(1) << 20, unsigned* pnFils = nullptr) {
    if (pnFils != nullptr) *pnFils = 0;
    const size_t nFilsMax = std::min<size_t>(4, std::thread::hardware_concurrency());
    nUnitesBloc = std::max<size_t>(nUnitesBloc, 2);
    auto fnUnBloc = [&](const char* p, size_t nOctets) {
        const stBLOCUTF8 st{p, nOctets};
        return fnEcrit(&st, size_t(1));
    };
    if (n < nMinUnites || n < 2 * nUnitesBloc || nFilsMax < 2) return bVersUTF8ParBlocs(s, n, fnUnBloc);
    const size_t nBlocs = (n + nUnitesBloc - 1) / nUnitesBloc;
    // Block b starts at b * nUnitesBloc, or one unit before when that unit is a high surrogate:
    // a pair is never split, whatever the text before it.
    auto nDebut = [&](size_t b) {
        if (b >= nBlocs) return n;
        const size_t i = b * nUnitesBloc;
        return i > 0 && s[i - 1] >= 0xD800 && s[i - 1] <= 0xDBFF ? i - 1 : i;
    };
    const size_t nSlots = 4 * nFilsMax;
    const size_t nOctetsSlot = (nUnitesBloc + 1) * 3 + 1;
    stUTF8 r;
    r.p = static_cast<char*>(std::malloc(nSlots * nOctetsSlot));
    if (r.p == nullptr) return false;
    std::vector<stBLOCUTF8> tabBlocs(nSlots, stBLOCUTF8{nullptr, 0});
    // tabPret[slot] holds the number of the block whose bytes are in it, plus one (0: none yet).
    std::unique_ptr<std::atomic<size_t>[]> tabPret(new std::atomic<size_t>[nSlots]);
    for (size_t k = 0; k < nSlots; k++) tabPret[k].store(0);
    std::atomic<size_t> nSuivant{0};
    std::atomic<size_t> nEcrits{0}; // blocks handed out; a slot is free once its block is
    std::atomic<bool> bArret{false};
    auto fnEncode = [&] {
        for (;;) {
            const size_t b = nSuivant.fetch_add(1);
            if (b >= nBlocs) return;
            // The slot's last block must have been handed out.
            for (size_t e = nEcrits.load(); e + nSlots <= b; e = nEcrits.load()) {
                if (bArret.load()) return;
                nEcrits.wait(e);
            }
            if (bArret.load()) return;
            const size_t k = b % nSlots, i = nDebut(b);
            char* p = r.p + k * nOctetsSlot;
            tabBlocs[k] = {p, nVersUTF8(s + i, nDebut(b + 1) - i, p)};
            tabPret[k].store(b + 1);
            tabPret[k].notify_one();
        }
    };
    std::vector<std::thread> tabFils;
    tabFils.reserve(nFilsMax);
    for (size_t t = 0; t < nFilsMax; t++) {
        try {
            tabFils.emplace_back(fnEncode);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (tabFils.empty()) return bVersUTF8ParBlocs(s, n, fnUnBloc);
    if (pnFils != nullptr) *pnFils = unsigned(tabFils.size());
    bool bOk = true;
    std::vector<stBLOCUTF8> tabSortie(nSlots, stBLOCUTF8{nullptr, 0});
    for (size_t b = 0; b < nBlocs && bOk;) {
        for (size_t v = tabPret[b % nSlots].load(); v != b + 1; v = tabPret[b % nSlots].load())
            tabPret[b % nSlots].wait(v);
        // With the blocks after it that are made already, up to a round of the slots.
        size_t e = b + 1;
        while (e < nBlocs && e < b + nSlots && tabPret[e % nSlots].load() == e + 1) e++;
        for (size_t j = b; j < e; j++) tabSortie[j - b] = tabBlocs[j % nSlots];
        bOk = fnEcrit(static_cast<const stBLOCUTF8*>(tabSortie.data()), e - b);
        if (!bOk) bArret.store(true);
        nEcrits.store(e);
        nEcrits.notify_all();
        b = e;
    }
    for (std::thread& f : tabFils) f.join();
    return bOk;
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

// nDecodeTexte over a large input in slices side by side: the wide buffer's pages are first
// touched by several threads, which is most of the cost. Each slice starts on a byte that
// begins a character and is written where its unit count puts it; a slice that is not UTF-8,
// or gives another count, sends the whole input to the one-thread decode (which then reads it
// as Windows-1252 or finds the same).
// pbTranches, when given, says whether the slices were kept.
inline size_t nDecodeTexteParTranches(const char* pOctets, size_t n, char16_t* q, size_t nMinTranche = size_t(1) << 20,
                                      bool* pbTranches = nullptr) {
    if (pbTranches != nullptr) *pbTranches = false;
    const size_t nMax = std::min<size_t>(8, std::max(1u, std::thread::hardware_concurrency()));
    const size_t nTranches = std::min(nMax, n / std::max<size_t>(nMinTranche, 16));
    if (nTranches < 2 || (n >= 3 && std::memcmp(pOctets, "\xEF\xBB\xBF", 3) == 0)) return nDecodeTexte(pOctets, n, q);
    const auto* p = reinterpret_cast<const unsigned char*>(pOctets);
    std::vector<size_t> tabDebut(nTranches + 1, n);
    // The first slice starts at the start, whatever byte is there (stray continuation bytes
    // there make the input not UTF-8, and were dropped when it moved past them).
    tabDebut[0] = 0;
    for (size_t t = 1; t < nTranches; t++) {
        size_t d = std::max(tabDebut[t - 1], n / nTranches * t);
        for (int k = 0; k < 3 && d < n && (p[d] & 0xC0) == 0x80; k++) d++;
        tabDebut[t] = d;
    }
    // Units of each slice: one per byte that is not a continuation, two for a four-byte form.
    std::vector<size_t> tabUnites(nTranches, 0), tabEcrits(nTranches, 0);
    auto fnCompte = [&](size_t t) {
        size_t u = 0, i = tabDebut[t];
        const size_t nFin = tabDebut[t + 1];
        const __m128i kSuite = _mm_set1_epi8(-65), kQuatre = _mm_set1_epi8(char(0xF0));
        // Byte lanes count up to 2 a step (a compare gives -1), summed before they can wrap.
        while (i + 16 <= nFin) {
            __m128i acc = _mm_setzero_si128();
            for (int k = 0; k < 127 && i + 16 <= nFin; k++, i += 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                acc = _mm_sub_epi8(acc, _mm_cmpgt_epi8(v, kSuite));
                acc = _mm_sub_epi8(acc, _mm_cmpeq_epi8(_mm_max_epu8(v, kQuatre), v));
            }
            const __m128i sommes = _mm_sad_epu8(acc, _mm_setzero_si128());
            u += size_t(_mm_cvtsi128_si64(sommes)) + size_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sommes, sommes)));
        }
        for (; i < nFin; i++) u += size_t((p[i] & 0xC0) != 0x80) + size_t(p[i] >= 0xF0);
        // UTF-8 never gives more units than bytes: a count past that is bytes that are not
        // UTF-8 (the decode then fails), and must not place the next slices past the buffer.
        tabUnites[t] = std::min(u, nFin - tabDebut[t]);
    };
    std::vector<size_t> tabPosition(nTranches, 0);
    auto fnDecode = [&](size_t t) {
        // Each slice writes within its own units only: the others are written at the same time.
        tabEcrits[t] = nDepuisUTF8(pOctets + tabDebut[t], tabDebut[t + 1] - tabDebut[t], q + tabPosition[t], tabUnites[t]);
    };
    // One thread a slice, made once: it counts its units, waits for the positions the counts
    // give, then decodes. This thread takes slice 0 and any slice no thread could be had for.
    std::latch clComptes{std::ptrdiff_t(nTranches)}, clPositions{1};
    auto fnTranche = [&](size_t t) {
        fnCompte(t);
        clComptes.count_down();
        clPositions.wait();
        fnDecode(t);
    };
    std::vector<size_t> tabIci;
    tabIci.reserve(nTranches);
    tabIci.push_back(0);
    std::vector<std::thread> tabFils;
    tabFils.reserve(nTranches);
    for (size_t t = 1; t < nTranches; t++) {
        try {
            tabFils.emplace_back(fnTranche, t);
        } catch (const std::system_error&) {
            tabIci.push_back(t);
        }
    }
    for (size_t t : tabIci) {
        fnCompte(t);
        clComptes.count_down();
    }
    clComptes.wait();
    for (size_t t = 1; t < nTranches; t++) tabPosition[t] = tabPosition[t - 1] + tabUnites[t - 1];
    clPositions.count_down();
    for (size_t t : tabIci) fnDecode(t);
    for (std::thread& f : tabFils) f.join();
    for (size_t t = 0; t < nTranches; t++)
        if (tabEcrits[t] != tabUnites[t]) return nDecodeTexte(pOctets, n, q);
    if (pbTranches != nullptr) *pbTranches = true;
    return tabPosition[nTranches - 1] + tabUnites[nTranches - 1];
}

inline std::u16string sDecodeTexte(const std::string& sOctets) {
    std::u16string w(sOctets.size(), u'\0');
    w.resize(nDecodeTexte(sOctets.data(), sOctets.size(), w.data()));
    return w;
}

} // namespace qxhote
