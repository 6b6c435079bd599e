// Code-page conversions in the shape of the Windows ones.
//
// Known code pages: 1252 and 42 (symbol) from our own tables, 65001 from our own UTF-8
// codec; 874, 1250, 1251, 1253-1258 and a few single-byte pages more (437, 850, 866, 10000,
// 20127, 20866, 21866, 28591-28599, 28603, 28605) from tables built once through iconv;
// 932, 936, 949, 950 and 1361 through iconv on each call. Bytes 0x00-0x7F are ASCII in every
// one of them but 42. CP_ACP (0), CP_THREAD_ACP (3) and (UINT)-1 mean the runtime's
// current ANSI code page (gpServiceCaracteres->nGetCodePage(), 1252 without a service).
#pragma once
#include "foundation/types.h"

constexpr UINT CP_ACP = 0;       // the runtime's current ANSI code page
constexpr UINT CP_THREAD_ACP = 3; // the same here
constexpr UINT CP_SYMBOL = 42;
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x01;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// 8-bit text in a code page to UTF-16. cbMultiByte -1: up to and including the NUL.
// cchWideChar 0: answers the units needed. Answers the units written (nothing is written
// past them), or 0 on failure (unknown code page, null or empty input, room too small —
// what fitted may have been written —, invalid input with MB_ERR_INVALID_CHARS).
// Invalid UTF-8 gives one U+FFFD per maximal invalid subsequence (overlongs, encoded
// surrogates, values past U+10FFFF, truncated sequences); a byte the other code pages
// cannot decode gives '?' (U+003F, their default character). Flags other than
// MB_ERR_INVALID_CHARS have no effect.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, const char* lpMultiByteStr, int cbMultiByte,
                        char16_t* lpWideCharStr, int cchWideChar);

// UTF-16 to 8-bit text in a code page. cchWideChar -1: up to and including the NUL.
// cbMultiByte 0: answers the bytes needed. Characters the code page cannot hold become
// lpDefaultChar[0] ('?' when null), one per character (a surrogate pair is one), and set
// *lpUsedDefaultChar; in UTF-8 a lone surrogate becomes EF BF BD and the default character
// is never used. WC_ERR_INVALID_CHARS makes a lone surrogate a failure in every code page.
// Answers the bytes written (nothing past them), or 0 on failure as above.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, const char16_t* lpWideCharStr, int cchWideChar,
                        char* lpMultiByteStr, int cbMultiByte, const char* lpDefaultChar, BOOL* lpUsedDefaultChar);

// Room for MultiByteToWideChar(CodePage, flags, psz, n, ...) (n > 0, no -1), cheaper to get
// than its size query: never fewer units than it writes, and at most a quarter more (the
// exact count where a cheap bound would waste more). 0 for an unknown code page.
int nPlaceUtf16(UINT CodePage, const char* psz, int n);
// Room for WideCharToMultiByte(CodePage, flags, psz, n, ...), in bytes: n for a single-byte
// page (only a surrogate pair, one default character, takes less), the size query for the
// others (UTF-8's runs in blocks). 0 for an unknown code page.
int nPlaceMultiOctet(UINT CodePage, const char16_t* psz, int n);

// One Windows-1252 byte as UTF-16, from the table the 1252 conversions use.
char16_t wcCp1252(BYTE b);

// True when the code page (CP_ACP resolved) is one this layer converts on this system.
bool bCodePageConnu(UINT CodePage);
