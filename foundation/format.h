// The module's printf-style formatter, one for both widths. Output is measured exactly,
// so callers size their buffers from nLongueurFormat* and never fall short.
//
// Conventions: in the wide form %s and %c are wide and %S and %C 8-bit; in the 8-bit form
// the reverse; 'h' makes a string or character 8-bit and 'l' (or 'w') wide in either form.
// %ld and %lu are 32 bits; 'll', 'I64', 'j', 'z', 't' are 64 bits, 'I32' 32 bits, lone 'I'
// pointer width; 'h' and 'hh' cut integers to 16 and 8 bits; 'L', 'F', 'N' have no effect
// (floating arguments are always double). Flags - + space # 0, width and precision with
// '*' as in C. Conversions d i u o x X c C s S p n e E f g G a A %: numbers are written
// exactly as C printf writes them in the "C" locale, whatever the process locale.
// A string or character of the other width is converted through the runtime's current
// ANSI code page (1252 when the layer does not know that page); such a string is read up
// to its terminator even with a precision, which then counts output units and never cuts
// a character. A null string argument writes "(null)" (cut by the precision). %p writes
// the pointer as 16 upper-case hex digits. %n takes its pointer and writes nothing there.
// Any other conversion character is written as it stands, without its '%'.
//
// The argument list is not consumed (each call works on a copy), so one va_list serves a
// nLongueurFormat* call and the nFormate* call after it.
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
