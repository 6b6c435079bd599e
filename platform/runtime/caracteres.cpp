/*
 * Compares and converts UTF-16 text one unit at a time, with case and accent rules for U+0000 to
 * U+017F; units above that range pass through unchanged. The comparison methods of the service
 * meet in nComparePlie, which folds both sides according to the flags and then orders them by code
 * unit. The conversion methods choose a mapping function and hand it to nMappe. The locale
 * arguments are ignored, so results do not depend on the language or code page settings.
 */
#include "platform/runtime/caracteres.h"

namespace qxrt {

namespace {

// Base letters of U+00C0..U+017F; letters without one stand for themselves.
constexpr char16_t kBases[] =
    u"AAAAAAÆCEEEEIIIIÐNOOOOO×OUUUUYÞßaaaaaaæceeeeiiiiðnooooo÷ouuuuyþy"
    u"AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiĲĳJjKkĸLlLlLlL"
    u"lLlNnNnNnŉŊŋOoOoOoŒœRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// 192 letters plus the terminator. A letter lost or added would shift each later entry, since
// wcSansAccent indexes by c - 0xC0.
static_assert(sizeof(kBases) / sizeof(char16_t) == 0x180 - 0xC0 + 1);

// A negative length means zero-terminated text; the terminator is not counted.
int nLongueur(const char16_t* p, int n) {
    if (n >= 0) return n;
    int i = 0;
    while (p[i] != 0) i++;
    return i;
}

char16_t wcPlie(char16_t c, unsigned dwFlags) {
    if (dwFlags & kIgnoreAccents) c = wcSansAccent(c);
    if (dwFlags & kIgnoreCasse) c = wcMajuscule(c);
    return c;
}

// Answers -1, 0 or 1. With both flags "Été" and "ete" fold to "ETE" and compare equal; with none,
// "é" (0xE9) sorts after "z" (0x7A). A null string counts as empty, whatever length comes with it.
int nComparePlie(unsigned dwFlags, const char16_t* psz1, int n1, const char16_t* psz2, int n2) {
    if (psz1 == nullptr) psz1 = u"", n1 = 0;
    if (psz2 == nullptr) psz2 = u"", n2 = 0;
    n1 = nLongueur(psz1, n1);
    n2 = nLongueur(psz2, n2);
    int n = n1 < n2 ? n1 : n2;
    for (int i = 0; i < n; i++) {
        char16_t a = wcPlie(psz1[i], dwFlags);
        char16_t b = wcPlie(psz2[i], dwFlags);
        if (a != b) return a < b ? -1 : 1;
    }
    // On a common prefix the shorter text comes first: "abc" before "abcd".
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

// Maps unit for unit, so the length does not change, and cuts at the destination's size: five
// units into room for three write three and answer 3. No terminator is added.
int nMappe(char16_t (*pfn)(char16_t), char16_t* pszDest, int nTailleDest, const char16_t* pszSource,
           int nSource) {
    if (pszSource == nullptr || pszDest == nullptr) return 0;
    nSource = nLongueur(pszSource, nSource);
    int n = nSource < nTailleDest ? nSource : nTailleDest;
    for (int i = 0; i < n; i++) pszDest[i] = pfn(pszSource[i]);
    return n;
}

char16_t wcMajusculeSansAccent(char16_t c) { return wcMajuscule(wcSansAccent(c)); }

} // namespace

char16_t wcSansAccent(char16_t c) {
    if (c >= 0xC0 && c < 0x180) return kBases[c - 0xC0];
    return c;
}

char16_t wcMajuscule(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
    if (c < 0x100) {
        // 0xF7 is the division sign, not a letter.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return char16_t(c - 32);
        if (c == 0xFF) return 0x178;
        return c;
    }
    if (c < 0x180) {
        if (c == 0x131) return u'I';
        if (c == 0x17F) return u'S';
        // In these ranges capitals are even and small letters odd (0x103 to 0x102); in the ranges
        // below it is the reverse (0x13A to 0x139). 0x138 and 0x149 lie in neither and stay as
        // they are.
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return char16_t(c & ~1u);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : char16_t(c - 1);
        return c;
    }
    return c;
}

char16_t wcMinuscule(char16_t c) {
    if (c < 0x80) return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
    if (c < 0x100) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 32);
        return c;
    }
    if (c < 0x180) {
        // Must come before the range rule, which would turn 0x130 into the dotless 0x131.
        if (c == 0x130) return u'i';
        if (c == 0x178) return 0xFF;
        if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return char16_t(c | 1u);
        if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? char16_t(c + 1) : c;
        return c;
    }
    return c;
}

int CServiceCaracteres::nCompare(DWORD dwFlags, const char16_t* psz1, int n1, const char16_t* psz2, int n2) {
    return nComparePlie(dwFlags, psz1, n1, psz2, n2);
}

int CServiceCaracteres::nCompareLocale(DWORD, DWORD dwFlags, const char16_t* psz1, int n1, const char16_t* psz2,
                                       int n2) {
    return nComparePlie(dwFlags, psz1, n1, psz2, n2);
}

int CServiceCaracteres::nConvertit(DWORD dwMode, char16_t* pszDest, int nTailleDest, const char16_t* pszSource,
                                   int nSource) {
    if (dwMode == 0x100) return nMappe(wcMinuscule, pszDest, nTailleDest, pszSource, nSource);
    return nMappe(wcMajuscule, pszDest, nTailleDest, pszSource, nSource);
}

int CServiceCaracteres::nConvertitLocale(DWORD, DWORD dwMode, char16_t* pszDest, int nTailleDest,
                                         const char16_t* pszSource, int nSource) {
    if (dwMode == 3) return nMappe(wcMajusculeSansAccent, pszDest, nTailleDest, pszSource, nSource);
    if (dwMode == 0x100) return nMappe(wcMinuscule, pszDest, nTailleDest, pszSource, nSource);
    return nMappe(wcMajuscule, pszDest, nTailleDest, pszSource, nSource);
}

CServiceCaracteres& clServiceCaracteres() {
    static CServiceCaracteres cl;
    return cl;
}

} // namespace qxrt
