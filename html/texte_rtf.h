// Plain text straight to the RTF that the HTML writer gives for the text's HTML (the text
// escaped with 1252 entities, then parsed): a text of line breaks and runs, so the tree is
// only text pieces between <br /> tags, and each character's whole road (its HTML form, the
// decoding of that form, the RTF escapes, the 8-bit form) is worked out once and reused.
//
//   CXYStringA s;
//   if (!bTexteVersRTFDirect(psz, n, 65001, 65001, s)) /* take the HTML road */;
//
// Blanks follow the HTML road: a run of blanks alternates no-break spaces and blanks, tabs
// and blanks then collapse to one blank, none is kept at a line's start or end; every line end
// (CR LF, CR, LF, VT) is one \line.
#pragma once
#include <cstddef>

#include "foundation/xystring.h"

// The RTF of n units of text into s, for the HTML writer's source and target code pages
// (resolved, as the writer holds them) and the runtime's ANSI code page. False, with s empty,
// when the text holds a character whose road this writer does not follow (a character
// reference that reads back as a blank, a line end or the end of the text), when the ANSI
// code page is not of one byte a character, or when a size limit of the HTML road could be
// reached: the caller then takes the HTML road, which gives the same bytes. A refused block
// leaves s empty and answers true, as the HTML road's writer does.
bool bTexteVersRTFDirect(const char16_t* p, size_t n, int nCodePageSource, int nCodePageCible, CXYStringA& s);
