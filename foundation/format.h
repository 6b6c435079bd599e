// The module's printf-style formatter, one for both widths. Output is measured exactly,
// so callers size their buffers from nLongueurFormat* and never fall short.
//
// Conventions: in the wide form %s and %c are wide and %S and %C 8-bit; in the 8-bit form
// the reverse; 'h' makes a string or character 8-bit and 'l' wide in either form. %ld and
// %lu are 32 bits; 'll' and 'I64' are 64 bits, 'I32' 32 bits, lone 'I' pointer width.
// Numbers use the "C" locale. A string of the other width is converted through the
// runtime's current ANSI code page. %p writes the pointer as 16 upper-case hex digits.
// A null string argument writes "(null)".
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Exact number of units the format produces (terminator not counted).
int64_t nLongueurFormatW(const char16_t* pszFormat, va_list args);
int64_t nLongueurFormatA(const char* pszFormat, va_list args);

// Formats into pszDest, which has room for nTaille units with the terminator; output past
// the room is cut, the text always terminated when nTaille > 0. Answers the full length.
int64_t nFormateW(char16_t* pszDest, size_t nTaille, const char16_t* pszFormat, va_list args);
int64_t nFormateA(char* pszDest, size_t nTaille, const char* pszFormat, va_list args);
