/*
 * Drives the GDI layer through its Windows-style calls and checks device resolution, face
 * resolution, bitmaps and contexts made over a cairo surface. Handles pass from one call to the
 * next, and an object selected into a context has to be swapped out before it can be deleted. The
 * screen resolution and the list of faces outlive the call that sets them, so a test that changes
 * one sets it again before it ends. Each test finishes by comparing the count of live objects with
 * zero, so a handle left undeleted also fails the tests that run later in the same process.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <string>

#include "platform/gdi/gdi.h"

namespace {

// The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the face keeps
// its terminator and a longer one is cut.
LOGFONTW lfFace(const char16_t* pszFace, BYTE byFamille = 0) {
    LOGFONTW lf{};
    for (int i = 0; pszFace[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = pszFace[i];
    lf.lfPitchAndFamily = byFamille;
    return lf;
}

// Reads back the face the context reports for lf. The former font is selected again before the
// deletion, because a font still in a context is not deleted. The returned count excludes the
// terminator, so it serves directly as the string length.
std::u16string sFaceLue(HDC hdc, const LOGFONTW& lf) {
    HFONT hPolice = CreateFontIndirectW(&lf);
    HGDIOBJ hAncienne = SelectObject(hdc, hPolice);
    WCHAR sz[64] = {};
    int n = GetTextFaceW(hdc, 64, sz);
    SelectObject(hdc, hAncienne);
    EXPECT_TRUE(DeleteObject(hPolice));
    return std::u16string(sz, size_t(n));
}

} // namespace

TEST(Gdi, ScreenResolutionIsTheOneSetting) {
    HDC hEcran = GetDC(nullptr);
    HDC hMemoire = CreateCompatibleDC(hEcran);
    vFixeResolutionEcran(120, 144);
    EXPECT_EQ(GetDeviceCaps(hEcran, LOGPIXELSX), 120);
    EXPECT_EQ(GetDeviceCaps(hEcran, LOGPIXELSY), 144);
    // The memory context was created before the setting changed, so a resolution copied at
    // creation would fail here.
    EXPECT_EQ(GetDeviceCaps(hMemoire, LOGPIXELSY), 144);
    vFixeResolutionEcran(96, 96);
    EXPECT_EQ(GetDeviceCaps(hEcran, LOGPIXELSX), 96);
    EXPECT_TRUE(DeleteDC(hMemoire));
    EXPECT_EQ(ReleaseDC(nullptr, hEcran), 1);
    // Released handles are refused, not followed.
    EXPECT_EQ(GetDeviceCaps(hEcran, LOGPIXELSX), 0);
    EXPECT_FALSE(DeleteDC(hMemoire));
    EXPECT_EQ(qxgdi_ObjetsVivants(), 0);
}

TEST(Gdi, FacesResolveOverTheFixedList) {
    // Courier New is left out on purpose of the list: FF_MODERN must still give it below, so a
    // family's default does not depend on the list.
    const WCHAR* tabFaces[] = {u"Arial", u"Times New Roman", u"Wingdings"};
    qxgdi_FixeListeFaces(tabFaces, 3);
    HDC hdc = GetDC(nullptr);
    struct Cas {
        const char16_t* pszDemande;
        BYTE byFamille;
        const char16_t* pszLue;
    } const tab[] = {
        {u"arial", 0, u"Arial"},                     // installed: the face as installed
        {u"Wingdings", 0, u"Wingdings"},
        {u"Microsoft Sans Serif", 0, u"Arial"},      // not listed: the family's default
        {u"Nonesuch", FF_ROMAN, u"Times New Roman"},
        {u"Nonesuch", FF_MODERN, u"Courier New"},
        {u"", 0, u"Arial"},
    };
    for (const auto& k : tab) {
        std::u16string s = sFaceLue(hdc, lfFace(k.pszDemande, k.byFamille));
        EXPECT_TRUE(s == k.pszLue) << std::string(s.begin(), s.end());
    }
    // A null list ends the fixed one, and the lookups below go through fontconfig.
    qxgdi_FixeListeFaces(nullptr, 0);
    // Over fontconfig the common Windows faces stand for their Liberation twins.
    EXPECT_TRUE(sFaceLue(hdc, lfFace(u"Times New Roman")) == u"Times New Roman");
    // The match ignores case and, on the next line, surrounding spaces; the face comes back in its
    // usual spelling.
    EXPECT_TRUE(sFaceLue(hdc, lfFace(u"liberation mono")) == u"Liberation Mono");
    EXPECT_TRUE(sFaceLue(hdc, lfFace(u"  courier new ")) == u"Courier New");
    EXPECT_TRUE(sFaceLue(hdc, lfFace(u"No Such Face Anywhere")) == u"Arial");
    char szChemin[512];
    int nIndex = -1;
    LOGFONTW lf = lfFace(u"Arial");
    // The path is read only after the call succeeds, since szChemin starts uninitialised.
    ASSERT_TRUE(qxgdi_FichierPolice(&lf, szChemin, sizeof szChemin, &nIndex));
    EXPECT_NE(std::string(szChemin).find("LiberationSans-Regular"), std::string::npos) << szChemin;
    // Only the weight changes, so the different file comes from the weight alone.
    lf.lfWeight = FW_BOLD;
    ASSERT_TRUE(qxgdi_FichierPolice(&lf, szChemin, sizeof szChemin, &nIndex));
    EXPECT_NE(std::string(szChemin).find("LiberationSans-Bold"), std::string::npos) << szChemin;
    // A short buffer gets a truncated, terminated face.
    HFONT hPolice = CreateFontIndirectW(&lf);
    HGDIOBJ hAncienne = SelectObject(hdc, hPolice);
    // Filled with x so that the zero in sz[2] can only come from the call: two characters, then
    // the terminator.
    WCHAR sz[3] = {u'x', u'x', u'x'};
    EXPECT_EQ(GetTextFaceW(hdc, 3, sz), 2);
    EXPECT_EQ(sz[2], 0);
    // Still selected: not deleted.
    EXPECT_FALSE(DeleteObject(hPolice));
    SelectObject(hdc, hAncienne);
    EXPECT_TRUE(DeleteObject(hPolice));
    ReleaseDC(nullptr, hdc);
    EXPECT_EQ(qxgdi_ObjetsVivants(), 0);
}

TEST(Gdi, MemoryBitmapFillAndBottomUpRows) {
    HDC hEcran = GetDC(nullptr);
    HDC hMemoire = CreateCompatibleDC(hEcran);
    HBITMAP hBitmap = CreateCompatibleBitmap(hEcran, 3, 2);
    ASSERT_NE(hBitmap, nullptr);
    HGDIOBJ hAncien = SelectObject(hMemoire, hBitmap);
    ASSERT_NE(hAncien, nullptr);
    RECT rcTout{0, 0, 3, 2};
    EXPECT_TRUE(FillRect(hMemoire, &rcTout, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
    // A COLORREF is 0x00BBGGRR, so this is red, not blue.
    HBRUSH hRouge = CreateSolidBrush(0x000000FF);
    // Right and bottom are excluded, so the rectangle covers the single pixel (0, 0).
    RECT rcHaut{0, 0, 1, 1};
    EXPECT_TRUE(FillRect(hMemoire, &rcHaut, hRouge));
    EXPECT_TRUE(DeleteObject(hRouge));
    // A bitmap lives in one context at a time.
    HDC hAutre = CreateCompatibleDC(hEcran);
    EXPECT_EQ(SelectObject(hAutre, hBitmap), nullptr);
    DeleteDC(hAutre);
    EXPECT_FALSE(DeleteObject(hBitmap));
    // Puts the first bitmap back so that hBitmap is free to be read and later deleted.
    SelectObject(hMemoire, hAncien);
    DeleteDC(hMemoire);

    BITMAP bm{};
    ASSERT_EQ(GetObjectW(hBitmap, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    EXPECT_EQ(bm.bmPlanes * bm.bmBitsPixel, 32);

    for (int nBits : {24, 32}) {
        BITMAPINFO bmi{};
        bmi.bmiHeader = {40, 3, 2, 1, WORD(nBits), BI_RGB, 0, 0, 0, 0, 0};
        // Rows are rounded up to 4 bytes: 24 bits gives (72 + 31) / 32 = 3 words, and 32 bits
        // gives (96 + 31) / 32 = 3, so both take 12 bytes.
        const int nLigne = ((3 * nBits + 31) / 32) * 4;
        // The 0xAA filling makes a byte that GetDIBits does not write stand out.
        std::basic_string<unsigned char> pixels(size_t(nLigne) * 2, 0xAA);
        ASSERT_EQ(GetDIBits(hEcran, hBitmap, 0, 2, pixels.data(), &bmi, DIB_RGB_COLORS), 2);
        // Bottom-up: the red pixel at the top left is in the second row, blue-green-red order.
        const unsigned char* pHaut = pixels.data() + nLigne;
        EXPECT_EQ(pHaut[0], 0x00);
        EXPECT_EQ(pHaut[1], 0x00);
        EXPECT_EQ(pHaut[2], 0xFF);
        EXPECT_EQ(pixels[0], 0xFF);
        EXPECT_EQ(pixels[2], 0xFF);
        if (nBits == 24) {
            // Three pixels of 3 bytes end at index 8, so bytes 9 to 11 are padding.
            EXPECT_EQ(pixels[9], 0) << "row padding is cleared";
        }
    }
    BITMAPINFO bmiFaux{};
    // The header says 4 columns for a bitmap of 3, and the call must return 0 rows. The buffer
    // would hold the 32 bytes asked for, so size is not the reason.
    bmiFaux.bmiHeader = {40, 4, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    unsigned char tampon[64];
    EXPECT_EQ(GetDIBits(hEcran, hBitmap, 0, 2, tampon, &bmiFaux, DIB_RGB_COLORS), 0);
    EXPECT_TRUE(DeleteObject(hBitmap));
    EXPECT_EQ(CreateCompatibleBitmap(hEcran, 100000, 100000), nullptr);
    ReleaseDC(nullptr, hEcran);
    EXPECT_EQ(qxgdi_ObjetsVivants(), 0);
}

TEST(Gdi, CompatibleContextDrawsOnItsParentsSurface) {
    cairo_surface_t* pSurface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    HDC hParent = qxgdi_CreeDCSurface(pSurface, 150, 200);
    HDC hEnfant = CreateCompatibleDC(hParent);
    EXPECT_EQ(GetDeviceCaps(hEnfant, LOGPIXELSX), 150);
    EXPECT_EQ(GetDeviceCaps(hEnfant, LOGPIXELSY), 200);
    EXPECT_EQ(qxgdi_SurfaceDC(hEnfant), pSurface);
    HBRUSH hBrosse = CreateSolidBrush(0x00112233);
    // Covers only the pixel (1, 1).
    RECT rc{1, 1, 2, 2};
    FillRect(hEnfant, &rc, hBrosse);
    DeleteObject(hBrosse);
    DeleteDC(hEnfant);
    DeleteDC(hParent);
    // Cairo asks for a flush before its pixels are read directly.
    cairo_surface_flush(pSurface);
    // One stride past the start is row 1, so p[1] is the pixel at (1, 1).
    auto* p = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pSurface) +
                                                cairo_image_surface_get_stride(pSurface));
    // COLORREF 0x00112233 has red 0x33, green 0x22 and blue 0x11, which cairo stores as
    // 0x00332211. The top byte is unused in RGB24 and is masked off.
    EXPECT_EQ(p[1] & 0x00FFFFFF, 0x00332211u);
    // The surface is still the test's own after both contexts are gone.
    cairo_surface_destroy(pSurface);
    EXPECT_EQ(qxgdi_ObjetsVivants(), 0);
}
