// Free functions on NUL-terminated UTF-16 (char16_t) and 8-bit texts: lengths, bounded
// copies, heap duplicates, trimming, searching, comparisons and case mapping through the
// runtime's character service, code-page conversions and the length estimate of formats.
//
// Heap texts made here come from malloc and go back through vLibereMemoire.
// A code page of -1 (or CP_ACP) means the runtime's current ANSI code page.
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/types.h"

// Code page numbers the module names.
constexpr int kCodePageAnsi = -1; // the runtime's current ANSI code page
constexpr int kCodePage1252 = 1252;
constexpr int kCodePageUTF8 = 65001;

// A well-formed UTF-8 sequence's first byte: its length (0 for a byte that starts none), the
// value bits it carries, and the range the second byte must fall in (every later one is
// 0x80-0xBF). The ranges keep out overlong forms, surrogates and values past U+10FFFF.
struct stTETEUTF8 {
    uint32_t nLongueur;
    uint32_t nBits;
    uint32_t nMin;
    uint32_t nMax;
};
inline stTETEUTF8 stTeteUTF8(uint32_t b) {
    if (b < 0x80) return {1, b, 0x80, 0xBF};
    if (b >= 0xC2 && b <= 0xDF) return {2, b & 0x1F, 0x80, 0xBF};
    if (b >= 0xE0 && b <= 0xEF) return {3, b & 0x0F, b == 0xE0 ? 0xA0u : 0x80u, b == 0xED ? 0x9Fu : 0xBFu};
    if (b >= 0xF0 && b <= 0xF4) return {4, b & 0x07, b == 0xF0 ? 0x90u : 0x80u, b == 0xF4 ? 0x8Fu : 0xBFu};
    return {0, 0, 0, 0};
}

// Lengths and copies.
int nLongueurW(const char16_t* psz);
int nLongueurA(const char* psz);
int nLongueurMaxW(const char16_t* psz, int nMax);
// Copies min(source length, nTaille - 1) units and terminates (nLongueur -1: up to the NUL;
// any other value bounds the count at the first NUL). nTaille 0 copies nothing. Answers the count.
int nCopieW(char16_t* pszDest, int nTaille, const char16_t* pszSource, int nLongueur = -1);
// Appends into the room left after the destination's text; cut to fit, always terminated.
int nConcateneW(char16_t* pszDest, int nTaille, const char16_t* pszSource);
// Copies min(nLongueur, nTaille) units, adding nothing; nLongueur -1 counts the terminator too;
// nTaille 0 answers that length.
int nCopieTexteW(const char16_t* pszTexte, int nLongueur, char16_t* pszDest, int nTaille);

char16_t* pwszAlloue(int n); // room for n units and a terminator
char* pszAlloue(int n);
char16_t* pwszDuplique(const char16_t* psz);
char* pszDuplique(const char* psz);
char16_t* pwszDupliqueN(int n, const char16_t* psz); // exactly n units, terminator added
char* pszDupliqueN(int n, const char* psz);
// Frees the text held in *ppsz and stores a copy of psz; 1 when the copy was made.
BOOL bRemplaceCopieW(char16_t** ppsz, const char16_t* psz);
void vLibereMemoire(void* p);

// Space test of the wide texts, as the Windows one: U+00A0 and the other Unicode blanks count.
bool bEstEspaceW(char16_t c);

// Trimming in place; null is ignored.
void vSupprimeCaractereFinW(char16_t* psz, char16_t c);
void vSupprimeCaractereDebutW(char16_t* psz, char16_t c);
void vSupprimeCaractereW(char16_t* psz, char16_t c);
void vSupprimeEspacesFinW(char16_t* psz);
void vSupprimeEspacesDebutW(char16_t* psz);
void vSupprimeEspacesW(char16_t* psz);

// Searching: first occurrence, null when absent; an empty searched text matches at the start.
const char16_t* pwszCherche(const char16_t* psz, const char16_t* pszCherche);
// Inside the first n units of the text.
const char16_t* pwszChercheN(const char16_t* psz, const char16_t* pszCherche, int n);
const char16_t* pwszChercheSansCasse(const char16_t* psz, const char16_t* pszCherche);
inline char16_t* pwszCherche(char16_t* psz, const char16_t* pszCherche) {
    return const_cast<char16_t*>(pwszCherche(static_cast<const char16_t*>(psz), pszCherche));
}

// Exact comparisons, unit by unit, without the character service (neither text may be null).
inline bool bEgalW(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) a++, b++;
    return *a == *b;
}
// The C library's case-insensitive wide comparison in the "C" locale: ASCII letters folded
// to lower case, then the units compared (neither text may be null).
inline int nCompareAsciiSansCasse(const char16_t* p1, const char16_t* p2) {
    auto plie = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    for (;; p1++, p2++) {
        char16_t a = plie(*p1), b = plie(*p2);
        if (a != b) return a < b ? -1 : 1;
        if (a == 0) return 0;
    }
}
inline bool bCommenceParW(const char16_t* psz, const char16_t* pszDebut) {
    for (; *pszDebut != 0; psz++, pszDebut++)
        if (*psz != *pszDebut) return false;
    return true;
}

// Comparisons through the character service (flags of the Windows string comparison:
// 1 ignore case, 2 ignore accents; bit 0x10000000 selects the non-locale comparison).
constexpr DWORD kCompareSansLocale = 0x10000000;
int nCompareW(const char16_t* psz1, const char16_t* psz2, DWORD dwFlags);
int nCompareNulW(const char16_t* psz1, const char16_t* psz2, DWORD dwFlags);
int nCompareSansCasseW(const char16_t* psz1, const char16_t* psz2);
int nCompareCaractereSansCasse(char16_t c1, char16_t c2);

// Case mapping, one character per call of the character service.
void vMajusculesW(char16_t* psz);
void vMinusculesW(char16_t* psz);
char16_t wcMajuscule(char16_t c, char16_t* pcResultat = nullptr);
char16_t wcMajusculeSansAccent(char16_t c, char16_t* pcResultat = nullptr);
int nGetLangueCourante();
// -1 and CP_ACP become the runtime's current ANSI code page.
int nCodePageReel(int nCodePage);

// Code pages.
char16_t wcOctetVersUnicode(uint8_t c, int nCodePage);
char16_t wcCp1252VersUnicode(uint8_t c);
// nOctets -1: up to and including the NUL. No destination or nTaille 0: the count produced.
int nCp1252VersUnicode(const char* pszOctets, int nOctets, char16_t* pszDest, int nTaille);
// Whole NUL-terminated text to a new heap text; *pnSortie counts its terminator.
BOOL bMultiOctetVersUnicodeEx(const char* psz, int nCodePage, char16_t** ppszSortie, int* pnSortie, DWORD dwFlags);
BOOL bMultiOctetVersUnicode(const char* psz, int nCodePage, char16_t** ppszSortie, int* pnSortie);
// nLongueur units (-1: with the NUL) to a new terminated heap text; *pnSortie = bytes written.
BOOL bUnicodeVersMultiOctet(const char16_t* psz, int nLongueur, char** ppszSortie, int* pnSortie, int nCodePage);
// NUL-terminated text from one code page to another; *pnSortie = bytes of the text.
BOOL bConvertitCodePage(const char* psz, int nCodePageSource, char** ppszSortie, int* pnSortie, int nCodePageCible);
// nOctets -1: strlen. Never null unless the allocation fails; empty input gives "".
char16_t* pwszMultiOctetVersUnicode(const char* pszOctets, int nOctets, int nCodePage);

// Upper bound of a printf-style format's output, in the estimate's own units. Kept for
// callers that want a quick bound; the strings size their output with nLongueurFormat*.
// The argument list is copied, not consumed.
int64_t nEstimeLongueurFormatW(const char16_t* pszFormat, va_list args);
int64_t nEstimeLongueurFormatA(const char* pszFormat, va_list args);
