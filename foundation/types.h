// Windows-shaped scalar types used across the module (fixed widths, never `long`).
#pragma once
#include <cstddef>
#include <cstdint>

using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using WORD = uint16_t;
using BYTE = uint8_t;
using UINT = uint32_t;
using INT = int32_t;
using BOOL = int32_t;
using COLORREF = uint32_t;
using WCHAR = char16_t;
using INT64 = int64_t;
using UINT64 = uint64_t;

#ifndef TRUE
// Guarded, so a header that defined these names earlier keeps its own definition.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Exported entry points of the module and of the stand-ins.
#define QX_EXPORT extern "C" __attribute__((visibility("default")))

// Windows geometry records.
struct POINT {
    LONG x;
    LONG y;
};
// Same eight bytes as POINT but a distinct type, so an extent can't be passed where a position is
// expected.
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
// These hold because LONG is 32 bits here; with a 64-bit `long`, as on LP64 platforms, each record
// would double and its binary layout would no longer match.
static_assert(sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RECT) == 16);

// Windows logical font (92 bytes: 28 bytes of numbers, then the face).
constexpr int LF_FACESIZE = 32;
// Five LONGs (20 bytes) and eight BYTEs put the face at 28; 32 units of two bytes bring the total
// to 92, with no padding.
struct LOGFONTW {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    // The terminator takes one of the 32 units, which leaves 31 for the name.
    WCHAR lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONTW) == 92 && offsetof(LOGFONTW, lfFaceName) == 28);

// Rich Edit character format (116 bytes). The logical RTF model reads the dwMask bits as the
// values themselves; dwEffects is left at 0.
struct CHARFORMAT2W {
    UINT cbSize;
    DWORD dwMask;
    DWORD dwEffects;
    LONG yHeight;
    LONG yOffset;
    COLORREF crTextColor;
    BYTE bCharSet;
    BYTE bPitchAndFamily;
    // Six 4-byte fields and two bytes put the name at offset 26, which suits a 2-byte WCHAR, so no
    // padding comes before it.
    WCHAR szFaceName[LF_FACESIZE];
    WORD wWeight;
    int16_t sSpacing;
    // sSpacing ends at 94 and a COLORREF needs a multiple of 4, so the compiler leaves two bytes
    // unused and this field lands at 96.
    COLORREF crBackColor;
    DWORD lcid;
    DWORD dwReserved;
    int16_t sStyle;
    WORD wKerning;
    BYTE bUnderlineType;
    BYTE bAnimation;
    BYTE bRevAuthor;
    BYTE bUnderlineColor;
};
static_assert(sizeof(CHARFORMAT2W) == 116 && offsetof(CHARFORMAT2W, szFaceName) == 26 &&
              offsetof(CHARFORMAT2W, crBackColor) == 96 && offsetof(CHARFORMAT2W, bUnderlineColor) == 115);

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
// Two bits, 0x00010000 and 0x00020000. CFM_SUPERSCRIPT is the same value, so a test on this mask
// can't tell one from the other.
constexpr DWORD CFM_SUBSCRIPT = 0x00030000;
constexpr DWORD CFM_SUPERSCRIPT = CFM_SUBSCRIPT;
constexpr DWORD CFM_BACKCOLOR = 0x04000000;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;

// Rich Edit paragraph format (188 bytes).
constexpr int MAX_TAB_STOPS = 32;
// Field order and widths are the layout: 28 bytes come before the tabs, which take 32 * 4 = 128,
// so dySpaceBefore falls at 156. Inserting or widening a field breaks the assertions below.
struct PARAFORMAT2 {
    UINT cbSize;
    DWORD dwMask;
    WORD wNumbering;
    WORD wEffects;
    LONG dxStartIndent;
    LONG dxRightIndent;
    LONG dxOffset;
    WORD wAlignment;
    // Number of entries of rgxTabs in use, at most MAX_TAB_STOPS.
    int16_t cTabCount;
    LONG rgxTabs[MAX_TAB_STOPS];
    LONG dySpaceBefore;
    LONG dySpaceAfter;
    LONG dyLineSpacing;
    int16_t sStyle;
    BYTE bLineSpacingRule;
    BYTE bOutlineLevel;
    WORD wShadingWeight;
    WORD wShadingStyle;
    WORD wNumberingStart;
    WORD wNumberingStyle;
    WORD wNumberingTab;
    WORD wBorderSpace;
    WORD wBorderWidth;
    WORD wBorders;
};
static_assert(sizeof(PARAFORMAT2) == 188 && offsetof(PARAFORMAT2, wAlignment) == 24 &&
              offsetof(PARAFORMAT2, dySpaceBefore) == 156 && offsetof(PARAFORMAT2, bLineSpacingRule) == 170 &&
              offsetof(PARAFORMAT2, wBorders) == 186);

constexpr DWORD PFM_STARTINDENT = 0x00000001;
constexpr DWORD PFM_RIGHTINDENT = 0x00000002;
constexpr DWORD PFM_OFFSET = 0x00000004;
constexpr DWORD PFM_ALIGNMENT = 0x00000008;
constexpr DWORD PFM_NUMBERING = 0x00000020;
constexpr DWORD PFM_SPACEBEFORE = 0x00000040;
constexpr DWORD PFM_SPACEAFTER = 0x00000080;
constexpr DWORD PFM_LINESPACING = 0x00000100;
constexpr DWORD PFM_OFFSETINDENT = 0x80000000;

// Alignments are plain numbers, not bits: PFA_LEFT | PFA_RIGHT equals PFA_CENTER (1 | 2 = 3).
// Compare them with ==, unlike the PFM_ masks.
constexpr WORD PFA_LEFT = 1;
constexpr WORD PFA_RIGHT = 2;
constexpr WORD PFA_CENTER = 3;
constexpr WORD PFA_JUSTIFY = 4;
constexpr WORD PFN_BULLET = 1;

// Windows text metrics (60 bytes), as fonts answer them.
struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
// Eleven LONGs (44 bytes) and four WCHARs (8) put tmItalic at 52; the five BYTEs end at 57 and
// alignment pads the record to 60.
static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmItalic) == 52);
