/*
 * Supplies the raw text helpers that the string classes build on: measuring, copying, trimming,
 * searching, case mapping, and code-page conversion. Case mapping and comparison go through the
 * global gpServiceCaracteres, which is read afresh at each call and may still be null, in which
 * case the mapping falls back to ASCII. The converters that answer a BOOL share one path: clear
 * the outputs, resolve the code page, ask for the room needed, allocate, convert, terminate. A
 * FALSE from them therefore leaves a null pointer and a zero count. Two different 8-bit code pages
 * are joined by way of UTF-16.
 */
#include "foundation/texte.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>

#include "foundation/services.h"
#include "platform/win/codepage.h"

namespace {

constexpr DWORD kLocaleUtilisateur = 0x400;
constexpr DWORD kLocaleFrancais = 0x40C;
constexpr DWORD kModeMajuscules = 1;
constexpr DWORD kModeMajusculesSansAccent = 3;
constexpr DWORD kModeMinuscules = 0x100;

// Maps a single unit on its own and gives back a single unit, so a text never changes length;
// vMajusculesW and vMinusculesW rely on that to work in place. bLocale selects the French locale
// instead of the locale-free conversion.
char16_t wcConvertitUn(DWORD dwMode, char16_t c, bool bLocale) {
    IServiceCaracteres* pService = gpServiceCaracteres;
    if (pService == nullptr) {
        // Before the link: ASCII only.
        if (dwMode == kModeMinuscules) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
        return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    }
    char16_t tab[2] = {c, 0};
    int n = bLocale ? pService->nConvertitLocale(kLocaleFrancais, dwMode, tab, 2, &c, 1)
                    : pService->nConvertit(dwMode, tab, 2, &c, 1);
    // A conversion that fails or yields nothing leaves the character as it was.
    return n > 0 ? tab[0] : c;
}

// The count excludes the terminator, for which one more unit is added. Only the first unit is set,
// so the block reads as an empty text until the caller fills it and writes its own terminator. A
// negative count gives null.
template <class T> T* pAlloueUnites(int64_t n) {
    if (n < 0) return nullptr;
    auto* p = static_cast<T*>(std::malloc(size_t(n + 1) * sizeof(T)));
    if (p != nullptr) p[0] = 0;
    return p;
}

// Copies n units without looking for a NUL, so psz must have n readable units and zeros inside the
// range are kept. A negative n is taken as 0 and gives an allocated empty text, not null.
template <class T> T* pDupliqueN(int n, const T* psz) {
    if (n < 0) n = 0;
    T* p = pAlloueUnites<T>(n);
    if (p == nullptr) return nullptr;
    if (n > 0 && psz != nullptr) std::memcpy(p, psz, size_t(n) * sizeof(T));
    p[n] = 0;
    return p;
}

// Good for equality only: memcmp works on bytes, and on a little-endian machine its sign would not
// follow the order of the units. Both sides must have n readable units.
bool bEgaleN(const char16_t* p1, const char16_t* p2, int n) {
    return std::memcmp(p1, p2, size_t(n) * sizeof(char16_t)) == 0;
}

// Format length estimate, one walk for both widths.
template <class T> int64_t nEstime(const T* pszFormat, va_list args) {
    if (pszFormat == nullptr) return 0;
    // A literal character counts 2 in a wide format and 1 in an 8-bit one, whereas a converted
    // argument adds its own length unscaled. For instance L"ab%5d" gives 2 + 2 + 32 = 36.
    constexpr bool bLarge = sizeof(T) == 2;
    constexpr int64_t nUnite = bLarge ? 2 : 1;
    constexpr int64_t kPlafond = int64_t(1) << 40; // digits of a width beyond this are absurd
    va_list ap;
    // The walk reads from a copy so that the caller can still use args for the real formatting.
    va_copy(ap, args);
    int64_t nTotal = 0;
    const T* p = pszFormat;
    auto nNombre = [&p]() {
        int64_t n = 0;
        while (*p >= T('0') && *p <= T('9')) {
            // Digits past the ceiling are consumed but no longer added. The last step taken starts
            // below 2^40, so n stays under about 10 * 2^40 and cannot overflow 64 bits.
            if (n < kPlafond) n = n * 10 + (*p - T('0'));
            p++;
        }
        return n;
    };
    while (*p != 0) {
        if (*p != T('%')) {
            nTotal += nUnite;
            p++;
            continue;
        }
        p++;
        if (*p == T('%')) {
            nTotal += nUnite;
            p++;
            continue;
        }
        int64_t nPart = 0;
        while (*p == T(' ') || *p == T('+') || *p == T('-') || *p == T('0') || *p == T('#')) {
            // The alternate form can put a prefix before the digits, so 2 units are added for it.
            if (*p == T('#')) nPart += 2;
            p++;
        }
        int64_t nLargeur = 0;
        if (*p == T('*')) {
            int n = va_arg(ap, int);
            // A negative width given by '*' means left-aligned in printf, so its size is what
            // counts. It is widened before the negation because -INT_MIN does not fit an int.
            nLargeur = n < 0 ? -int64_t(n) : n;
            p++;
        } else {
            nLargeur = nNombre();
        }
        int64_t nPrecision = 0;
        if (*p == T('.')) {
            p++;
            if (*p == T('*')) {
                int n = va_arg(ap, int);
                // printf treats a negative precision as absent, which 0 stands for here.
                nPrecision = n < 0 ? 0 : n;
                p++;
            } else {
                nPrecision = nNombre();
            }
        }
        // The size prefixes decide how wide an argument va_arg must take. Taking the wrong type
        // here would shift every argument read after it.
        bool bCourt = false, bLong = false, b64 = false, bMot = false;
        for (;;) {
            if (*p == T('h')) {
                bCourt = true, p++;
            } else if (*p == T('l')) {
                // The doubled letter is tested first; otherwise "ll" would be read as two separate
                // 'l' and the argument taken as an int.
                if (p[1] == T('l'))
                    b64 = true, p += 2;
                else
                    bLong = true, p++;
            } else if (*p == T('I')) {
                if (p[1] == T('3') && p[2] == T('2'))
                    p += 3;
                else if (p[1] == T('6') && p[2] == T('4'))
                    b64 = true, p += 3;
                else
                    bMot = true, p++; // pointer width
            } else if (*p == T('F') || *p == T('L') || *p == T('N')) {
                p++;
            } else {
                break;
            }
        }
        T c = *p;
        // The format ended inside a specification: the walk stops and the unfinished piece adds
        // nothing.
        if (c == 0) break;
        p++;
        if (c == T('c') || c == T('C') || c == T('s') || c == T('S')) {
            int64_t n = 2;
            if (c == T('s') || c == T('S')) {
                // A lower-case 's' follows the width of the format and an upper-case 'S' is the
                // opposite one. An explicit 'h' or 'l' then overrides this, and 'l' wins if both
                // are present.
                bool bArgLarge = (c == T('s')) == bLarge;
                if (bCourt) bArgLarge = false;
                if (bLong) bArgLarge = true;
                const void* pArg = va_arg(ap, const void*);
                if (pArg == nullptr)
                    n = 6;
                else
                    n = bArgLarge ? nLongueurW(static_cast<const char16_t*>(pArg))
                                  : nLongueurA(static_cast<const char*>(pArg));
                if (n < 1) n = 1;
            } else {
                (void)va_arg(ap, int);
            }
            // A precision of 0 is the same as none here, so "%.0s" still counts the whole text;
            // that makes the bound looser, not too small. With a 10-unit text, "%20.4s" goes 10,
            // then 4, then 20.
            if (nPrecision != 0 && nPrecision < n) n = nPrecision;
            if (nLargeur > n) n = nLargeur;
            nPart += n;
        } else if (c == T('n')) {
            (void)va_arg(ap, void*);
        } else if (c == T('d') || c == T('X') || c == T('o') || c == T('p') || (c >= T('h') && c <= T('m')) ||
                   c > T('p')) {
            if (c == T('p'))
                (void)va_arg(ap, void*);
            else if (b64)
                (void)va_arg(ap, long long);
            else if (bMot)
                (void)va_arg(ap, intptr_t);
            else
                (void)va_arg(ap, int);
            // An integer is given at least 32 units. "%30.10d" gives 30 + 10 = 40, while "%8d"
            // stays at 32. The sum is compared as a whole, since + binds tighter than > and ?:.
            nPart += nLargeur + nPrecision > 32 ? nLargeur + nPrecision : 32;
        } else {
            (void)va_arg(ap, double);
            // What reaches this branch is read as a double, with a floor of 512 units because a
            // large value in fixed notation has hundreds of digits.
            nPart += nLargeur + nPrecision > 512 ? nLargeur + nPrecision : 512;
        }
        nTotal += nPart;
    }
    va_end(ap);
    return nTotal;
}

} // namespace

// Texts run to tens of millions of units: past the first 16-byte boundary the NUL is found 8
// units at a time. An aligned load never crosses a page, so reading the rest of the block
// that holds the NUL is safe, though past the text: the address checker is told so.
__attribute__((no_sanitize("address"))) int nLongueurW(const char16_t* psz) {
    if (psz == nullptr) return 0;
    const char16_t* p = psz;
#if defined(__SSE2__)
    // The pointer advances by 2 bytes, so from an odd address it would never reach a multiple of
    // 16. Such a text goes to the plain loop below.
    if ((reinterpret_cast<uintptr_t>(p) & 1) == 0) {
        while ((reinterpret_cast<uintptr_t>(p) & 15) != 0) {
            if (*p == 0) return int(p - psz);
            p++;
        }
        const __m128i vZero = _mm_setzero_si128();
        for (;;) {
            const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
            const int nMasque = _mm_movemask_epi8(_mm_cmpeq_epi16(v, vZero));
            // The mask has one bit per byte, hence two per unit. A NUL in unit 3 sets bits 6 and
            // 7; the lowest set bit is 6, and 6 / 2 = 3.
            if (nMasque != 0) return int(p - psz) + __builtin_ctz(unsigned(nMasque)) / 2;
            p += 8;
        }
    }
#endif
    while (*p != 0) p++;
    return int(p - psz);
}

int nLongueurA(const char* psz) { return psz == nullptr ? 0 : int(std::strlen(psz)); }

// Does not read past psz[nMax - 1], so it suits buffers that may have no terminator. A zero or
// negative nMax gives 0.
int nLongueurMaxW(const char16_t* psz, int nMax) {
    if (psz == nullptr) return 0;
    int n = 0;
    while (n < nMax && psz[n] != 0) n++;
    return n;
}

int nCopieW(char16_t* pszDest, int nTaille, const char16_t* pszSource, int nLongueur) {
    if (nTaille <= 0 || pszDest == nullptr) return 0;
    int n = 0;
    if (pszSource != nullptr) {
        // One unit is kept back for the terminator. With nTaille 4 and "bonjour", nMax is 3, the
        // result is "bon" and 3 is returned.
        int nMax = nTaille - 1;
        if (nLongueur >= 0 && nLongueur < nMax) nMax = nLongueur;
        n = nLongueurMaxW(pszSource, nMax);
        std::memmove(pszDest, pszSource, size_t(n) * sizeof(char16_t));
    }
    pszDest[n] = 0;
    return n;
}

int nConcateneW(char16_t* pszDest, int nTaille, const char16_t* pszSource) {
    if (pszDest == nullptr || nTaille <= 0) return 0;
    // The search stops at nTaille - 1, so at least one unit of room remains for nCopieW to
    // terminate, even if the destination held no NUL. With nTaille 6, "abc" plus "xyz" leaves room
    // for 3, giving "abcxy" and 5.
    int n = nLongueurMaxW(pszDest, nTaille - 1);
    return n + nCopieW(pszDest + n, nTaille - n, pszSource);
}

int nCopieTexteW(const char16_t* pszTexte, int nLongueur, char16_t* pszDest, int nTaille) {
    if (pszTexte == nullptr) return 0;
    if (nLongueur < 0) nLongueur = nLongueurW(pszTexte) + 1;
    if (nTaille <= 0 || pszDest == nullptr) return nLongueur;
    // The cut does not reserve a terminator. Copying "abc" with nLongueur -1 counts 4 units; with
    // nTaille 3 the destination receives a, b, c and no NUL.
    int n = nLongueur < nTaille ? nLongueur : nTaille;
    std::memmove(pszDest, pszTexte, size_t(n) * sizeof(char16_t));
    return n;
}

char16_t* pwszAlloue(int n) { return pAlloueUnites<char16_t>(n); }
char* pszAlloue(int n) { return pAlloueUnites<char>(n); }
char16_t* pwszDuplique(const char16_t* psz) { return psz == nullptr ? nullptr : pDupliqueN(nLongueurW(psz), psz); }
char* pszDuplique(const char* psz) { return psz == nullptr ? nullptr : pDupliqueN(nLongueurA(psz), psz); }
char16_t* pwszDupliqueN(int n, const char16_t* psz) { return pDupliqueN(n, psz); }
char* pszDupliqueN(int n, const char* psz) { return pDupliqueN(n, psz); }

// The old text is freed even when the copy fails, and *ppsz then becomes null. A null psz
// therefore serves to clear the text, with FALSE as the answer. *ppsz must be null or a malloc
// block.
BOOL bRemplaceCopieW(char16_t** ppsz, const char16_t* psz) {
    if (ppsz == nullptr) return FALSE;
    // Copy first: the new text may be the old one.
    char16_t* pCopie = psz != nullptr ? pwszDuplique(psz) : nullptr;
    std::free(*ppsz);
    *ppsz = pCopie;
    return pCopie != nullptr;
}

void vLibereMemoire(void* p) { std::free(p); }

bool bEstEspaceW(char16_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // Quick exit for the range 0x21 to 0x84, where most Latin text falls, before the longer list
    // of tests.
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 ||
           c == 0x202F || c == 0x205F || c == 0x3000;
}

namespace {

// Moves the end back while the predicate holds, then writes the new terminator. A text made up
// wholly of removed characters becomes empty.
template <class F> void vSupprimeFin(char16_t* psz, F bSupprime) {
    if (psz == nullptr) return;
    int n = nLongueurW(psz);
    while (n > 0 && bSupprime(psz[n - 1])) n--;
    psz[n] = 0;
}

template <class F> void vSupprimeDebut(char16_t* psz, F bSupprime) {
    if (psz == nullptr) return;
    int n = 0;
    while (psz[n] != 0 && bSupprime(psz[n])) n++;
    // The count includes the terminator, and memmove is needed because the two ranges overlap.
    // Trimming two units off "  abc" moves 4 units.
    if (n > 0) std::memmove(psz, psz + n, size_t(nLongueurW(psz + n) + 1) * sizeof(char16_t));
}

} // namespace

void vSupprimeCaractereFinW(char16_t* psz, char16_t c) {
    vSupprimeFin(psz, [c](char16_t x) { return x == c; });
}
void vSupprimeCaractereDebutW(char16_t* psz, char16_t c) {
    vSupprimeDebut(psz, [c](char16_t x) { return x == c; });
}
void vSupprimeCaractereW(char16_t* psz, char16_t c) {
    // Cutting the end first leaves fewer units to move when the start is trimmed.
    vSupprimeCaractereFinW(psz, c);
    vSupprimeCaractereDebutW(psz, c);
}
void vSupprimeEspacesFinW(char16_t* psz) { vSupprimeFin(psz, bEstEspaceW); }
void vSupprimeEspacesDebutW(char16_t* psz) { vSupprimeDebut(psz, bEstEspaceW); }
void vSupprimeEspacesW(char16_t* psz) {
    vSupprimeEspacesFinW(psz);
    vSupprimeEspacesDebutW(psz);
}

// pszCherche must not be null, as its first unit is read straight away. The first unit filters
// candidates, and the rest is compared only where it matches.
const char16_t* pwszCherche(const char16_t* psz, const char16_t* pszCherche) {
    if (psz == nullptr) return nullptr;
    const char16_t c0 = pszCherche[0];
    if (c0 == 0) return psz;
    // A text that ends first differs at its terminator.
    for (const char16_t* p = psz; *p != 0; p++) {
        if (*p != c0) continue;
        size_t i = 1;
        while (pszCherche[i] != 0 && p[i] == pszCherche[i]) i++;
        if (pszCherche[i] == 0) return p;
    }
    return nullptr;
}

const char16_t* pwszChercheN(const char16_t* psz, const char16_t* pszCherche, int n) {
    if (psz == nullptr) return nullptr;
    int nCherche = nLongueurW(pszCherche);
    if (nCherche == 0) return psz;
    if (n < nCherche) return nullptr;
    // The text may end before n.
    int nTexte = nLongueurMaxW(psz, n);
    // The bound keeps the whole comparison inside the text. With 5 units of text and 2 searched, i
    // runs from 0 to 3.
    for (int i = 0; i + nCherche <= nTexte; i++)
        if (psz[i] == pszCherche[0] && bEgaleN(psz + i, pszCherche, nCherche)) return psz + i;
    return nullptr;
}

// Both sides are put in upper case one unit at a time at every position tried, so each comparison
// can cost two calls to the character service. Keep it for short texts.
const char16_t* pwszChercheSansCasse(const char16_t* psz, const char16_t* pszCherche) {
    if (psz == nullptr) return nullptr;
    int nCherche = nLongueurW(pszCherche);
    if (nCherche == 0) return psz;
    for (const char16_t* p = psz; *p != 0; p++) {
        int i = 0;
        while (i < nCherche && p[i] != 0 && wcMajuscule(p[i]) == wcMajuscule(pszCherche[i])) i++;
        if (i == nCherche) return p;
        if (p[i] == 0) return nullptr; // the rest is shorter than the searched text
    }
    return nullptr;
}

int nCompareW(const char16_t* psz1, const char16_t* psz2, DWORD dwFlags) {
    IServiceCaracteres* pService = gpServiceCaracteres;
    if (pService == nullptr) return 0;
    // The selector bit belongs to this module, so it is removed before the flags are handed on.
    // The -1 lengths mean NUL-terminated texts.
    if (dwFlags & kCompareSansLocale) return pService->nCompare(dwFlags & ~kCompareSansLocale, psz1, -1, psz2, -1);
    return pService->nCompareLocale(kLocaleUtilisateur, dwFlags, psz1, -1, psz2, -1);
}

int nCompareNulW(const char16_t* psz1, const char16_t* psz2, DWORD dwFlags) {
    if (psz1 == nullptr) return psz2 == nullptr ? 0 : -1;
    if (psz2 == nullptr) return 1;
    return nCompareW(psz1, psz2, dwFlags);
}

// Flags 3 combine 1 and 2, so accents are ignored as well as case.
int nCompareSansCasseW(const char16_t* psz1, const char16_t* psz2) { return nCompareW(psz1, psz2, 3); }

int nCompareCaractereSansCasse(char16_t c1, char16_t c2) {
    IServiceCaracteres* pService = gpServiceCaracteres;
    // Without the service the units are compared by value, with case taken into account.
    if (pService == nullptr) return c1 == c2 ? 0 : (c1 < c2 ? -1 : 1);
    return pService->nCompareLocale(kLocaleUtilisateur, 3, &c1, 1, &c2, 1);
}

void vMajusculesW(char16_t* psz) {
    if (psz == nullptr) return;
    for (; *psz != 0; psz++) *psz = wcConvertitUn(kModeMajuscules, *psz, false);
}

void vMinusculesW(char16_t* psz) {
    if (psz == nullptr) return;
    for (; *psz != 0; psz++) *psz = wcConvertitUn(kModeMinuscules, *psz, false);
}

// Uses the French locale, unlike vMajusculesW, which maps without a locale. The optional pointer
// receives the same value as the return.
char16_t wcMajuscule(char16_t c, char16_t* pcResultat) {
    char16_t r = wcConvertitUn(kModeMajuscules, c, true);
    if (pcResultat != nullptr) *pcResultat = r;
    return r;
}

char16_t wcMajusculeSansAccent(char16_t c, char16_t* pcResultat) {
    char16_t r = wcConvertitUn(kModeMajusculesSansAccent, c, true);
    if (pcResultat != nullptr) *pcResultat = r;
    return r;
}

int nGetLangueCourante() {
    IServiceCaracteres* pService = gpServiceCaracteres;
    if (pService == nullptr) return 0;
    int n = pService->nGetLangue();
    // A language of 127 is reported as 0, the same answer as when there is no service.
    return n == 127 ? 0 : n;
}

int nCodePageReel(int nCodePage) {
    if (nCodePage == kCodePageAnsi || nCodePage == int(CP_ACP)) {
        IServiceCaracteres* pService = gpServiceCaracteres;
        return pService != nullptr ? pService->nGetCodePage() : kCodePage1252;
    }
    return nCodePage;
}

char16_t wcOctetVersUnicode(uint8_t c, int nCodePage) {
    nCodePage = nCodePageReel(nCodePage);
    // Code page 1252 is answered from the table, without a conversion call.
    if (nCodePage == kCodePage1252) return wcCp1252VersUnicode(c);
    char cOctet = char(c);
    char16_t w = 0;
    // A byte that does not give exactly one unit by itself becomes '?'.
    if (MultiByteToWideChar(UINT(nCodePage), 0, &cOctet, 1, &w, 1) != 1) return u'?';
    return w;
}

// The table of the code-page layer; the five bytes 1252 leaves undefined stand for themselves.
char16_t wcCp1252VersUnicode(uint8_t c) { return c < 0x80 ? char16_t(c) : wcCp1252(c); }

int nCp1252VersUnicode(const char* pszOctets, int nOctets, char16_t* pszDest, int nTaille) {
    if (pszOctets == nullptr) return 0;
    // The terminator is counted, so the output ends with a NUL only if nTaille has room for all of
    // it.
    if (nOctets < 0) nOctets = nLongueurA(pszOctets) + 1;
    if (pszDest == nullptr || nTaille <= 0) return nOctets;
    int n = nOctets < nTaille ? nOctets : nTaille;
    // One unit a byte: the code-page layer's conversion fills exactly n.
    if (n > 0) MultiByteToWideChar(UINT(kCodePage1252), 0, pszOctets, n, pszDest, n);
    return n;
}

BOOL bMultiOctetVersUnicodeEx(const char* psz, int nCodePage, char16_t** ppszSortie, int* pnSortie, DWORD dwFlags) {
    if (ppszSortie != nullptr) *ppszSortie = nullptr;
    if (pnSortie != nullptr) *pnSortie = 0;
    if (psz == nullptr || ppszSortie == nullptr) return FALSE;
    UINT nCp = UINT(nCodePageReel(nCodePage));
    int nOctets = nLongueurA(psz) + 1; // with the terminator
    int n = nPlaceUtf16(nCp, psz, nOctets);
    if (n <= 0) return FALSE;
    char16_t* p = pwszAlloue(n);
    if (p == nullptr) return FALSE;
    int nEcrit = MultiByteToWideChar(nCp, dwFlags, psz, nOctets, p, n);
    if (nEcrit <= 0) {
        std::free(p);
        return FALSE;
    }
    // The block has n + 1 units, so this index is in range even when all n were written. nEcrit
    // already includes the converted terminator.
    p[nEcrit] = 0;
    *ppszSortie = p;
    if (pnSortie != nullptr) *pnSortie = nEcrit;
    return TRUE;
}

BOOL bMultiOctetVersUnicode(const char* psz, int nCodePage, char16_t** ppszSortie, int* pnSortie) {
    // Resolved before the flags are chosen, so that an ANSI code page that turns out to be UTF-8
    // gets flags 0; the Windows conversion does not accept MB_PRECOMPOSED with UTF-8.
    int nCp = nCodePageReel(nCodePage);
    return bMultiOctetVersUnicodeEx(psz, nCp, ppszSortie, pnSortie, nCp == kCodePageUTF8 ? 0 : MB_PRECOMPOSED);
}

BOOL bUnicodeVersMultiOctet(const char16_t* psz, int nLongueur, char** ppszSortie, int* pnSortie, int nCodePage) {
    if (ppszSortie != nullptr) *ppszSortie = nullptr;
    if (pnSortie != nullptr) *pnSortie = 0;
    if (psz == nullptr || ppszSortie == nullptr) return FALSE;
    UINT nCp = UINT(nCodePageReel(nCodePage));
    if (nLongueur == -1) nLongueur = nLongueurW(psz) + 1; // with the terminator
    // A length of 0, or a negative one other than -1, ends in FALSE. bConvertitCodePage has to
    // treat the empty text itself for that reason.
    int n = nLongueur > 0 ? nPlaceMultiOctet(nCp, psz, nLongueur) : 0;
    if (n <= 0) return FALSE;
    char* p = pszAlloue(n);
    if (p == nullptr) return FALSE;
    int nEcrit = WideCharToMultiByte(nCp, 0, psz, nLongueur, p, n, nullptr, nullptr);
    if (nEcrit <= 0) {
        std::free(p);
        return FALSE;
    }
    p[nEcrit] = 0;
    *ppszSortie = p;
    if (pnSortie != nullptr) *pnSortie = nEcrit;
    return TRUE;
}

BOOL bConvertitCodePage(const char* psz, int nCodePageSource, char** ppszSortie, int* pnSortie,
                        int nCodePageCible) {
    if (ppszSortie != nullptr) *ppszSortie = nullptr;
    if (pnSortie != nullptr) *pnSortie = 0;
    if (psz == nullptr || ppszSortie == nullptr) return FALSE;
    nCodePageSource = nCodePageReel(nCodePageSource);
    nCodePageCible = nCodePageReel(nCodePageCible);
    int nOctets = nLongueurA(psz);
    // The code pages are compared after resolution, so -1 and its actual number count as equal and
    // the bytes are just copied, with no check that they are valid.
    if (nCodePageSource == nCodePageCible || nOctets == 0) {
        char* p = pszDupliqueN(nOctets, psz);
        if (p == nullptr) return FALSE;
        *ppszSortie = p;
        if (pnSortie != nullptr) *pnSortie = nOctets;
        return TRUE;
    }
    char16_t* pLarge = nullptr;
    int nLarge = 0;
    if (!bMultiOctetVersUnicode(psz, nCodePageSource, &pLarge, &nLarge)) return FALSE;
    // Without the terminator, so that the count is that of the text, as for equal code pages.
    BOOL b = FALSE;
    // nLarge includes the terminator: "abc" gives 4 and 3 units are converted. When nothing but
    // the terminator came out, an empty text is allocated here and *pnSortie keeps the 0 set at
    // the top.
    if (nLarge > 1) {
        b = bUnicodeVersMultiOctet(pLarge, nLarge - 1, ppszSortie, pnSortie, nCodePageCible);
    } else if (char* p = pszAlloue(0); p != nullptr) {
        *ppszSortie = p;
        b = TRUE;
    }
    std::free(pLarge);
    return b;
}

char16_t* pwszMultiOctetVersUnicode(const char* pszOctets, int nOctets, int nCodePage) {
    if (nOctets < 0) nOctets = nLongueurA(pszOctets);
    if (pszOctets == nullptr) nOctets = 0;
    // No code page gives more UTF-16 units than bytes.
    char16_t* p = pwszAlloue(nOctets);
    if (p == nullptr) return nullptr;
    int n = 0;
    if (nOctets > 0) {
        // The length excludes the terminator, so the conversion writes none and it is added below.
        // A failed conversion gives an empty text, not null.
        n = MultiByteToWideChar(UINT(nCodePageReel(nCodePage)), 0, pszOctets, nOctets, p, nOctets);
        if (n < 0) n = 0;
    }
    p[n] = 0;
    return p;
}

int64_t nEstimeLongueurFormatW(const char16_t* pszFormat, va_list args) { return nEstime(pszFormat, args); }
int64_t nEstimeLongueurFormatA(const char* pszFormat, va_list args) { return nEstime(pszFormat, args); }
