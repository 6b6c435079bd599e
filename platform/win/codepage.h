// Code-page conversions in the shape of the Windows ones.
#pragma once
#include "foundation/types.h"

constexpr UINT CP_ACP = 0;       // the runtime's current ANSI code page
constexpr UINT CP_UTF8 = 65001;
constexpr DWORD MB_PRECOMPOSED = 0x01;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;

// 8-bit text in a code page to UTF-16. cbMultiByte -1: up to and including the NUL.
// cchWideChar 0: answers the units needed. Answers the units written, or 0 on failure
// (unknown code page, room too small, invalid input with MB_ERR_INVALID_CHARS).
// Invalid UTF-8 gives one U+FFFD per invalid sequence.
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, const char* lpMultiByteStr, int cbMultiByte,
                        char16_t* lpWideCharStr, int cchWideChar);

// UTF-16 to 8-bit text in a code page. cchWideChar -1: up to and including the NUL.
// cbMultiByte 0: answers the bytes needed. Characters the code page cannot hold become
// '?'; a lone surrogate becomes EF BF BD in UTF-8. Answers the bytes written, or 0.
int WideCharToMultiByte(UINT CodePage, DWORD dwFlags, const char16_t* lpWideCharStr, int cchWideChar,
                        char* lpMultiByteStr, int cbMultiByte, const char* lpDefaultChar, BOOL* lpUsedDefaultChar);

// True when the code page is one this layer converts.
bool bCodePageConnu(UINT CodePage);
