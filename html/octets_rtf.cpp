/*
 * Turns UTF-16 RTF text into the bytes of one code page, with escapes for what the page lacks. The
 * constructor reads the upper half of a single-byte page once, and vAjoute then takes the table
 * path; UTF-8, double-byte pages and pages whose upper half could not be read go through
 * conversion calls instead. Both paths ask the sink for worst-case room with pPlace, write through
 * that pointer and report the bytes used with vAvance. A pointer from pPlace must not be kept
 * across the next pPlace, which may move the block.
 */
#include "html/octets_rtf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <new>

#include "platform/win/codepage.h"

namespace {

bool bDoubleOctet(int nCodePage) {
    return nCodePage == 932 || nCodePage == 936 || nCodePage == 949 || nCodePage == 950 || nCodePage == 1361;
}

bool bSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A high surrogate at i followed by a low one before n.
bool bPaire(const char16_t* p, size_t i, size_t n) {
    // The bound is tested before p[i + 1] is read, so a high surrogate in the last place counts as
    // alone and nothing past n is touched.
    return p[i] >= 0xD800 && p[i] <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF;
}

// The longest form of one unit: "\u-32768?".
constexpr size_t kMaxParUnite = 9;

// "\uN?" at q; answers the bytes written.
size_t nEcritU(char* q, char16_t c) {
    char sz[8];
    int n = int16_t(c);
    unsigned u = n < 0 ? unsigned(-n) : unsigned(n);
    int i = 8;
    do {
        // Digits come lowest first, so sz fills from its end; the longest case, "-32768", takes
        // six of its eight places.
        sz[--i] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) sz[--i] = '-';
    size_t k = 0;
    q[k++] = '\\';
    q[k++] = 'u';
    for (; i < 8; i++) q[k++] = sz[i];
    q[k++] = '?';
    return k;
}

} // namespace

char* CSortieOctetsXY::pPlace(size_t n) {
    if (m_n + n > m_nCapacite) {
        // Doubling keeps repeated small appends cheap: with 4000 bytes used of 4096, a request for
        // 200 grows the block to 8192. A single larger request gets exactly what it needs.
        size_t nCapacite = m_nCapacite < 4096 ? 4096 : m_nCapacite * 2;
        if (nCapacite < m_n + n) nCapacite = m_n + n;
        const size_t kMax = size_t(CXYStringA::kMaxUnites) - 1;
        if (nCapacite > kMax) nCapacite = kMax;
        if (m_n + n > nCapacite) throw std::bad_alloc();
        // The length covers what was written, so that a new block keeps it.
        m_s.vFixeLongueur(int(m_n));
        if (m_s.nReserve(int(nCapacite)) != 0 || m_s.pszBloc() == nullptr) throw std::bad_alloc();
        // The reserve may move the block, so the pointer and the capacity are both read again from
        // the string.
        m_p = m_s.pszBloc();
        m_nCapacite = size_t(m_s.nCapacite());
    }
    return m_p + m_n;
}

COctetsRTF::COctetsRTF(int nCodePage) : m_nCodePage(nCodePage) {
    if (nCodePage == 65001 || bDoubleOctet(nCodePage)) return;
    // A page of one byte a character: its upper half once, then a lookup per character.
    char szOctets[128];
    for (int i = 0; i < 128; i++) szOctets[i] = char(0x80 + i);
    char16_t szCaracteres[128];
    // Any other count leaves m_bTable false, and vAjoute then converts through the platform.
    if (MultiByteToWideChar(UINT(nCodePage), 0, szOctets, 128, szCaracteres, 128) != 128) return;
    m_bTable = true;
    for (int i = 0; i < 128; i++) {
        const char16_t c = szCaracteres[i];
        // ASCII never reaches the lookup, and c - 0x80 would fall outside the table for it.
        // Surrogates are skipped because the writer escapes them without asking.
        if (c < 0x80 || c == 0xFFFD || bSurrogate(c)) continue;
        if (c < 0x100) {
            // When two bytes give the same character, the lower byte wins. Zero can mean "absent"
            // because the stored bytes start at 0x80.
            if (m_tabLatin[c - 0x80] == 0) m_tabLatin[c - 0x80] = uint8_t(0x80 + i);
        } else {
            m_tabAutres.emplace_back(c, uint8_t(0x80 + i));
        }
    }
    // Stability keeps the lower byte first among equal characters, and lower_bound in bOctet lands
    // on that one.
    std::stable_sort(m_tabAutres.begin(), m_tabAutres.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

bool COctetsRTF::bOctet(char16_t c, uint8_t* pb) const {
    // The caller must pass c >= 0x80; a smaller value would index before the table.
    if (c < 0x100) {
        *pb = m_tabLatin[c - 0x80];
        return *pb != 0;
    }
    auto it = std::lower_bound(m_tabAutres.begin(), m_tabAutres.end(), c,
                               [](const auto& e, char16_t x) { return e.first < x; });
    if (it == m_tabAutres.end() || it->first != c) return false;
    *pb = it->second;
    return true;
}

void COctetsRTF::vAjoute(const char16_t* p, size_t n, CSortieOctets& clSortie) const {
    if (m_bTable)
        vAjouteParTable(p, n, clSortie);
    else
        vAjouteParConversion(p, n, clSortie);
}

void COctetsRTF::vAjouteParTable(const char16_t* p, size_t n, CSortieOctets& clSortie) const {
    constexpr size_t kMorceau = 4096;
    size_t i = 0;
    while (i < n) {
        const size_t nFin = n - i > kMorceau ? i + kMorceau : n;
        // Room is taken for the worst case, 4096 * 9 = 36864 bytes a chunk, so the loops below
        // write without checking.
        char* q = clSortie.pPlace((nFin - i) * kMaxParUnite);
        size_t k = 0;
        while (i < nFin) {
            // ASCII runs in a loop of their own.
            size_t j = i;
#if defined(__SSE2__)
            while (j + 16 <= nFin) {
                const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
                const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j + 8));
                // Units from U+0080 up: a bit outside the low seven. The sixteen bytes are
                // written whole, and the ASCII ones before the first such unit kept.
                const __m128i vMasque = _mm_set1_epi16(short(0xFF80));
                const unsigned nAscii =
                    unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v0, vMasque), _mm_setzero_si128()))) |
                    unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v1, vMasque), _mm_setzero_si128()))) << 16;
                // Storing all sixteen bytes stays within the room, since sixteen units remain in
                // the chunk and nine bytes are reserved for each.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q + k + (j - i)), _mm_packus_epi16(v0, v1));
                if (nAscii != 0xFFFFFFFFu) {
                    // The mask has two bits a unit: if the first non-ASCII unit is the fourth, the
                    // lowest clear bit is 6, and 6 / 2 = 3 units are kept. The bytes stored after
                    // them are overwritten later or not counted.
                    j += size_t(__builtin_ctz(~nAscii)) / 2;
                    break;
                }
                j += 16;
            }
#endif
            // Units before nCopie are already in place from the vector loop; only the tail is
            // copied one by one.
            const size_t nCopie = j;
            while (j < nFin && p[j] < 0x80) j++;
            for (size_t u = nCopie; u < j; u++) q[k + u - i] = char(p[u]);
            k += j - i;
            i = j;
            for (; i < nFin && p[i] >= 0x80; i++) {
                uint8_t b;
                if (!bSurrogate(p[i]) && bOctet(p[i], &b))
                    q[k++] = char(b);
                else
                    k += nEcritU(q + k, p[i]);
            }
        }
        clSortie.vAvance(k);
    }
}

void COctetsRTF::vAjouteParConversion(const char16_t* p, size_t n, CSortieOctets& clSortie) const {
    const bool bUTF8 = m_nCodePage == 65001;
    const UINT nCodePage = UINT(m_nCodePage);
    size_t i = 0;
    while (i < n) {
        size_t j = i;
        while (j < n && p[j] < 0x80) j++;
        if (j > i) {
            char* q = clSortie.pPlace(j - i);
            for (size_t k = i; k < j; k++) q[k - i] = char(p[k]);
            clSortie.vAvance(j - i);
            i = j;
            if (i == n) break;
        }
        while (j < n && p[j] >= 0x80 && j - i < 4096) j++;
        // A run cut at 4096 units may end between two surrogates; taking one more unit keeps the
        // pair whole.
        if (j < n && j > i && p[j - 1] >= 0xD800 && p[j - 1] <= 0xDBFF && p[j] >= 0x80) j++;
        // UTF-8 without lone surrogates takes the run at once.
        bool bSeul = !bUTF8;
        for (size_t k = i; !bSeul && k < j; k++) {
            if (bPaire(p, k, j))
                k++;
            else if (bSurrogate(p[k]))
                bSeul = true;
        }
        if (!bSeul) {
            // Three bytes a unit is enough in UTF-8: a unit below U+10000 takes at most three, and
            // a pair takes four for its two units.
            const int nPlace = int((j - i) * 3);
            char* q = clSortie.pPlace(size_t(nPlace));
            // If the call fails, i has not moved, and the loop below writes the same run character
            // by character.
            const int nOctets = WideCharToMultiByte(nCodePage, 0, p + i, int(j - i), q, nPlace, nullptr, nullptr);
            if (nOctets > 0) {
                clSortie.vAvance(size_t(nOctets));
                i = j;
                continue;
            }
        }
        while (i < j) {
            const size_t nUnites = bPaire(p, i, j) ? 2 : 1;
            char sz[8];
            BOOL bDefaut = FALSE;
            const int nOctets = nUnites == 1 && bSurrogate(p[i])
                                    ? 0
                                    : WideCharToMultiByte(nCodePage, 0, p + i, int(nUnites), sz, int(sizeof sz), nullptr,
                                                          bUTF8 ? nullptr : &bDefaut);
            char* q = clSortie.pPlace(2 * kMaxParUnite);
            size_t k = 0;
            if (nOctets <= 0 || bDefaut) {
                for (size_t u = 0; u < nUnites; u++) k += nEcritU(q + k, p[i + u]);
            } else if (nOctets == 1 || bUTF8) {
                for (int u = 0; u < nOctets; u++) q[k++] = sz[u];
            } else {
                static const char kHex[] = "0123456789abcdef";
                // In page 932, U+30BD is the bytes 83 5C and comes out as \'83\'5c; written raw,
                // the 5C would read as a backslash.
                for (int u = 0; u < nOctets && u < 4; u++) {
                    const unsigned char b = static_cast<unsigned char>(sz[u]);
                    q[k++] = '\\';
                    q[k++] = '\'';
                    q[k++] = kHex[b >> 4];
                    q[k++] = kHex[b & 15];
                }
            }
            clSortie.vAvance(k);
            i += nUnites;
        }
    }
}
