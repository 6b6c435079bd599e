// The GDI-shaped layer: device contexts, fonts, brushes and memory bitmaps over cairo,
// FreeType and fontconfig. One shared library, linked by the module and by the painting
// stand-in, so that a handle made on one side is valid on the other.
#pragma once
#include <cstdint>

#include "foundation/types.h"

#define QXGDI_API __attribute__((visibility("default")))

typedef struct _cairo_surface cairo_surface_t;

struct HDC__;
struct HGDIOBJ__;
using HDC = HDC__*;
using HWND = void*;
using HGDIOBJ = HGDIOBJ__*;
using HFONT = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HBITMAP = HGDIOBJ;

// GetDeviceCaps indexes.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD BI_RGB = 0;

constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;
constexpr BYTE FIXED_PITCH = 1;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    void* bmBits;
};

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

// Screen resolution: 96 dots per inch on both axes unless a test sets another. The one
// setting behind every screen device context.
QXGDI_API int GetScreenDeviceCaps(int nIndex);
// Tests: sets the resolution; vFixeResolutionEcran(96, 96) restores the default.
QXGDI_API void vFixeResolutionEcran(int nHorizontal, int nVertical);
// The same by a plain name, for a host that loads this library itself rather than linking it.
extern "C" QXGDI_API void qxgdi_FixeResolutionEcran(int nHorizontal, int nVertical);
// Tests: the screen's colour depth, 32 (the default) or 8; bitmaps made afterwards take it, and
// an 8-bit bitmap reads out through a fixed 256-colour table (3 bits red, 3 green, 2 blue).
QXGDI_API void vFixeProfondeurEcran(int nBits);

// Device contexts. GetDC(null) is the screen's; a compatible context draws on its parent's
// surface until a bitmap is selected into it.
QXGDI_API HDC GetDC(HWND hWnd);
QXGDI_API int ReleaseDC(HWND hWnd, HDC hdc);
QXGDI_API HDC CreateCompatibleDC(HDC hdc);
QXGDI_API BOOL DeleteDC(HDC hdc);
QXGDI_API int GetDeviceCaps(HDC hdc, int nIndex);

// Objects.
QXGDI_API HFONT CreateFontIndirectW(const LOGFONTW* pFont);
QXGDI_API HBRUSH CreateSolidBrush(COLORREF clr);
QXGDI_API HGDIOBJ GetStockObject(int nObjet);
QXGDI_API HBITMAP CreateCompatibleBitmap(HDC hdc, int nLargeur, int nHauteur);
// The previous object of that kind, null on an invalid context or object.
QXGDI_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObjet);
// Stock objects and objects still selected somewhere are not deleted (FALSE).
QXGDI_API BOOL DeleteObject(HGDIOBJ hObjet);
// BITMAP for a bitmap, LOGFONTW for a font: bytes written, 0 on failure.
QXGDI_API int GetObjectW(HGDIOBJ hObjet, int nTaille, void* pTampon);

// The face of the selected font as resolved: the requested face when it is installed (or one
// of the common Windows faces that a metric-compatible face stands for), else the default
// face of its family. Copies at most nTaille - 1 units and a terminator; answers the count
// copied without it (the needed size with it when the buffer is null).
QXGDI_API int GetTextFaceW(HDC hdc, int nTaille, WCHAR* pszFace);

// Filling and reading pixels.
QXGDI_API int FillRect(HDC hdc, const RECT* pRect, HBRUSH hBrosse);
// Rows bottom-up (biHeight > 0) or top-down (< 0), each padded to 4 bytes, 24 or 32 bits per
// pixel, BGR order, or 8 bits with the colour table filled after the header (the caller's
// BITMAPINFO then holds 256 entries). With null bits only fills the header. Lines copied, 0 on
// failure.
QXGDI_API int GetDIBits(HDC hdc, HBITMAP hBitmap, UINT nDebut, UINT nLignes, void* pBits, BITMAPINFO* pInfo,
                        UINT nUsage);

// Outside the Windows shape, for the painting stand-in and the tests.
// A context drawing on a surface that stays the caller's (one reference is taken), with its
// own resolution.
QXGDI_API HDC qxgdi_CreeDCSurface(cairo_surface_t* pSurface, int nResolutionX, int nResolutionY);
// The surface drawing lands on (the selected bitmap, else the parent's, else its own); not a
// new reference. Null for the screen and an invalid context.
QXGDI_API cairo_surface_t* qxgdi_SurfaceDC(HDC hdc);
// The logical font selected into the context; FALSE when none.
QXGDI_API BOOL qxgdi_PoliceDC(HDC hdc, LOGFONTW* pFont);
// The surface of a bitmap; not a new reference.
QXGDI_API cairo_surface_t* qxgdi_SurfaceBitmap(HBITMAP hBitmap);
// The font file that draws a logical font (fontconfig match on the resolved face, weight and
// slant): UTF-8 path into pszChemin (terminated, at most nTaille bytes) and face index.
QXGDI_API BOOL qxgdi_FichierPolice(const LOGFONTW* pFont, char* pszChemin, int nTaille, int* pnIndex);
// The resolved face of a logical font, as GetTextFaceW answers it.
QXGDI_API int qxgdi_ResoutFace(const LOGFONTW* pFont, int nTaille, WCHAR* pszFace);
// Tests: the installed faces are the given list instead of what fontconfig knows (the common
// Windows faces keep their stand-ins only when listed); null restores fontconfig.
QXGDI_API void qxgdi_FixeListeFaces(const WCHAR* const* ppszFaces, int nFaces);
// Changes each time the face list does, so that what was resolved before can be dropped.
QXGDI_API unsigned qxgdi_GenerationFaces();
// Tests: the next nDC memory contexts and nBitmaps bitmaps cannot be made (0, 0 restores).
QXGDI_API void qxgdi_FixeEchecs(int nDC, int nBitmaps);
// Number of live device contexts and objects (stock objects not counted), for leak tests.
QXGDI_API int qxgdi_ObjetsVivants();
