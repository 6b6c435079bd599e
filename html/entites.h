// Character references of the HTML reader: the entity table and their decoding in place.
#pragma once
#include <cstddef>

#include "foundation/types.h"

// A row: the name with its '&' and ';' (or a single raw character), NUL-padded, and the
// character it stands for (several are single-byte approximations).
struct stENTITEHTML {
    char16_t szNom[10];
    char16_t wValeur;
};

// 127 rows and an end row of zeros.
constexpr int kNombreEntitesHTML = 127;
extern const stENTITEHTML gstEntiteHTML[kNombreEntitesHTML + 1];

// The names of HTML 4.01 (and &apos;) that the table lacks, without '&' and ';', in byte order,
// each with the character it stands for.
struct stENTITEHTML4 {
    const char* pszNom;
    char16_t wValeur;
};
constexpr int kNombreEntitesHTML4 = 128;
extern const stENTITEHTML4 gstEntiteHTML4[kNombreEntitesHTML4];

// Writes one referenced value at p as the target wants it (the character, or with bCibleUTF8
// its UTF-8 bytes, each as the character the runtime's ANSI code page gives it); answers the
// characters written, 1 to 3.
int nEcritValeurEntite(char16_t* p, char16_t wValeur, bool bCibleUTF8);

// Decodes the character references of a NUL-terminated text in place (the result is never
// longer): named rows first, in table order, then the other HTML 4.01 names (their character
// takes the road of the numeric reference to it), then "&#" and a decimal number (low 16 bits).
// With target code page 65001 a value is written as its UTF-8 bytes, each byte as the
// character the runtime's ANSI code page gives it. With source code page 65001 the raw
// rows (U+0097, U+00A0) are skipped. A text without '&' is left alone. Answers 1.
int vDecodeEntitesHTML(char16_t* psz, int nCodePageSource, int nCodePageCible);
// The same over a text whose length is known (n units before its terminator).
int vDecodeEntitesHTML(char16_t* psz, size_t n, int nCodePageSource, int nCodePageCible);
// The same, answering the text's length once decoded (0 for a null text).
size_t nDecodeEntitesHTML(char16_t* psz, size_t n, int nCodePageSource, int nCodePageCible);
