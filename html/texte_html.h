// Plain 8-bit text escaped as HTML that shows the same characters, blanks and line breaks:
// runs of blanks alternate "&nbsp;" and blank, CR, LF, CR LF and VT become one "<br />" each,
// markup characters and bytes from 0x80 up become entities (bytes 0x80-0x9F named by their
// Windows-1252 character).
//
//   CXYStringA s;
//   vTexteVersHTML(s, "a  b\r\n");         // s == "a&nbsp; b<br />"
#pragma once
#include <cstdint>

#include "foundation/types.h"
#include "foundation/xystring.h"

// Room nEntiteHTML needs (the longest form, "&agrave;", and its terminator fit).
constexpr int kTailleEntiteHTML = 10;
// Room nEntiteHTMLCaractere needs ("&#1114111;" and its terminator).
constexpr int kTailleEntiteHTMLCaractere = 11;

// The HTML form of one byte, NUL-terminated, into pszSortie (kTailleEntiteHTML bytes at
// least); answers its length.
int nEntiteHTML(BYTE c, char* pszSortie);

// The named form that nEntiteHTML writes for the byte ("&eacute;" for 0xE9, "<br />" for LF),
// null for a byte written as itself or as a numeric reference.
const char* pszEntiteNommeeHTML(BYTE c);

// The HTML form of one Unicode character as the 1252 road would give it without losing it:
// below U+0080 as nEntiteHTML; above, the named entity of its Windows-1252 byte when that
// byte has one (U+00E9 "&eacute;", U+20AC "&euro;"), else "&#N;" with the character's own
// value. pszSortie holds kTailleEntiteHTMLCaractere bytes at least; answers the length.
int nEntiteHTMLCaractere(char32_t c, char* pszSortie);

// The form nTexteVersHTML gives a run of units below U+0080 (taken as their bytes), as
// UTF-16 units: from unit i of a text of n units, up to nFin or the first unit from U+0080
// up, where i stops. A run may be formed in slices: nBlancs, 0 at the run's start, carries
// the blank count from one slice to the next. pSortie has room for kFormeMaxHTML units per
// unit formed; answers the units written.
constexpr int kFormeMaxHTML = 6;
int64_t nFormeTexteAsciiW(const char16_t* p, int64_t n, int64_t& i, int64_t nFin, int& nBlancs, char16_t* pSortie);

// Appends the HTML form of the text (NUL-terminated) to s; an empty or null text appends
// nothing. The whole form is appended in one piece: when memory is refused, none of it is.
void vTexteVersHTML(CXYStringA& s, const char* psz);
// The same over n bytes (-1: up to the NUL); the blank runs and CR LF pairs are judged
// within those bytes only. Answers 0 or the string's error code.
int nTexteVersHTML(CXYStringA& s, const char* p, int n);
