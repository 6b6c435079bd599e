/*
 * Draws and measures with the painter that uses real fonts, then checks widths against FreeType
 * and drawings against single pixels. The helpers build a font description, a small BMP file in
 * memory and the reference width. Most tests read the pixels from a painter; one goes through a
 * PNG file written in QX_BIN_DIR and loaded back. Colours change form on the way: brushes and
 * lines take 0x00BBGGRR, while qxpnt_Pixel answers 0x00RRGGBB.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/paint/qxpaint.h"

namespace {

LOGFONTW lfFace(const char16_t* pszFace, LONG nHauteur) {
    LOGFONTW lf{};
    lf.lfHeight = nHauteur;
    lf.lfWeight = 400;
    // The name must leave at least one unit of lfFaceName at zero, since its terminator is not
    // copied.
    for (int i = 0; pszFace[i]; ++i) lf.lfFaceName[i] = pszFace[i];
    return lf;
}

// A 4 x 2 BMP file of one colour (0x00RRGGBB).
std::vector<uint8_t> bmpUni(uint32_t rgb) {
    std::vector<uint8_t> v = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 4, 0, 0, 0, 2, 0, 0, 0,
                              1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Pixels of a 24-bit BMP are stored blue first, so 0x0000FF is pushed as FF 00 00. A row is 4
    // x 3 = 12 bytes, already a multiple of 4; a width that breaks this would need padding bytes
    // after each row.
    for (int i = 0; i < 8; ++i) {
        v.push_back(uint8_t(rgb));
        v.push_back(uint8_t(rgb >> 8));
        v.push_back(uint8_t(rgb >> 16));
    }
    return v;
}

// The width FreeType gives the text in Liberation Sans at a 16-pixel em, hinted advances.
long nLargeurLiberationSans(const char* psz) {
    FT_Library ft = nullptr;
    FT_Face face = nullptr;
    char szChemin[512];
    int nIndex = 0;
    LOGFONTW lf = lfFace(u"Liberation Sans", -16);
    // The font file is looked up the way the platform resolves the name, so the reference uses the
    // same file as the painter. The -1 of a failure can't equal a measured width, so the
    // comparison fails too.
    if (!qxgdi_FichierPolice(&lf, szChemin, sizeof szChemin, &nIndex)) return -1;
    if (FT_Init_FreeType(&ft) != 0 || FT_New_Face(ft, szChemin, nIndex, &face) != 0) return -1;
    FT_Set_Pixel_Sizes(face, 0, 16);
    long n = 0;
    for (const char* p = psz; *p; ++p) {
        // Each byte is taken as a character code, so the text must be ASCII.
        FT_Load_Char(face, FT_ULong(*p), FT_LOAD_DEFAULT);
        // Advances are in 64ths of a pixel, and each glyph is rounded to a whole pixel before the
        // sum: 570 gives (570 + 32) >> 6 = 9. Rounding only the total could differ by several
        // pixels over a line.
        n += (face->glyph->advance.x + 32) >> 6;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(ft);
    return n;
}

// All three channels must be low, so pure red, pure blue and the light edges of smoothed letters
// are not dark. The red rectangle and the blue picture can therefore not be mistaken for text.
bool bSombre(DWORD rgb) { return ((rgb >> 16) & 0xFF) < 128 && ((rgb >> 8) & 0xFF) < 128 && (rgb & 0xFF) < 128; }

} // namespace

TEST(PeintreReel, ArialMeasuresAsLiberationSans) {
    IComposantePeinture* c = qxpnt_ComposanteReelle();
    const SIZE taille{1, 1};
    IPeintre* p = c->pCreePeintre(&taille, 0, 0);
    ASSERT_NE(p, nullptr);
    IPolice* fArial = p->pCreePolice();
    IPolice* fTimes = p->pCreePolice();
    LOGFONTW lf = lfFace(u"Arial", -16); // 12 points at 96 dots per inch
    fArial->vSetLogFont(&lf);
    lf = lfFace(u"Times New Roman", -16);
    fTimes->vSetLogFont(&lf);
    SIZE sArial{}, sTimes{};
    p->vMesureTexte(fArial, u"Hello, world", -1, &sArial);
    p->vMesureTexte(fTimes, u"Hello, world", -1, &sTimes);
    EXPECT_EQ(sArial.cx, nLargeurLiberationSans("Hello, world"));
    EXPECT_GT(sArial.cx, 60);
    // A different width for the second face shows that the face name matters and that not
    // everything falls back to one font.
    EXPECT_NE(sArial.cx, sTimes.cx);
    stMETRIQUESPOLICE m{};
    IContexteDessin* ctx = p->hGetDC();
    fArial->vGetMetriques(&m, ctx);
    // Liberation Sans: win ascent 1854, descent 434 per 2048 units.
    EXPECT_EQ(m.dAscendante, 14.0);
    EXPECT_EQ(m.dDescendante, 3.0);
    // The height is the sum of the rounded parts. At 16 pixels, 1854 units give 14.48 and 434 give
    // 3.39, hence 14 + 3 = 17, whereas rounding their sum of 17.875 would give 18.
    EXPECT_EQ(m.dHauteur, 17.0);
    EXPECT_EQ(sArial.cy, 17);
    ctx->vRelease();
    fArial->vRelease();
    fTimes->vRelease();
    p->vRelease();
}

TEST(PeintreReel, DrawsTextRectangleAndPicture) {
    const int nVivants = qxpnt_ObjetsVivants();
    IComposantePeinture* c = qxpnt_ComposanteReelle();
    const SIZE taille{200, 80};
    IPeintre* p = c->pCreePeintre(&taille, 0, 0);
    ASSERT_NE(p, nullptr);

    stDESCBROSSESOLIDE b{};
    b.dwTaille = kTailleBrosseSolide;
    b.nStyle = 6;
    b.clrCouleur = 0x000000FF; // red
    b.byOpacite = 255;
    // The rectangle is an origin and a size, not two corners: it covers x from 10 to 59 and y from
    // 40 to 69, with the pixel (35, 55) checked below at its middle.
    stRECTANGLE rcPlein{10, 40, 50, 30};
    p->vRectanglePlein(&b, nullptr, &rcPlein);

    IPolice* f = p->pCreePolice();
    LOGFONTW lf = lfFace(u"Arial", -16);
    f->vSetLogFont(&lf);
    stPARAMDESSIN pd;
    pd.clrTexte = 0x00000000;
    stRECTANGLE rcTexte{10, 5, 150, 20};
    p->vDessineChaine(f, &pd, u"Hello", -1, &rcTexte);
    SIZE sTexte{};
    p->vMesureTexte(f, u"Hello", -1, &sTexte);

    // A blue picture saved as PNG, loaded back as PNG, drawn stretched.
    std::vector<uint8_t> bmp = bmpUni(0x0000FF);
    IImage* pBmp = c->pChargeImageMemoire(bmp.data(), DWORD(bmp.size()), 0);
    ASSERT_NE(pBmp, nullptr);
    CSimpleBuffer clPNG;
    stPARAMIMAGE st;
    // The picture itself names the format it is to be saved in; the format read back further down
    // shows that this is PNG.
    st.nFormat = pBmp->nGetFormatSauvegarde(1, 1);
    ASSERT_TRUE(pBmp->bSauve(&clPNG, &st, nullptr));
    // The BMP picture can go now, as the buffer holds the saved bytes on its own.
    pBmp->vRelease();
    IImage* pPng = c->pCreeImage(nullptr, 1, 0);
    ASSERT_TRUE(pPng->bCharge(&clPNG, kFormatImageMemoire, nullptr));
    EXPECT_EQ(std::u16string(pPng->pszGetFormat()), u"PNG");
    stRECTANGLE rcImage{120, 40, 40, 30};
    p->vDessineImageRect(pPng, &rcImage);
    // Released before any pixel is read: what was drawn must not depend on the picture staying
    // alive.
    pPng->vRelease();

    const std::string sFichier = std::string(QX_BIN_DIR) + "/peintre_reel.png";
    ASSERT_TRUE(qxpnt_SauvePNG(p, sFichier.c_str()));
    // Read the saved file back, not the surface.
    std::FILE* pf = std::fopen(sFichier.c_str(), "rb");
    ASSERT_NE(pf, nullptr);
    std::vector<uint8_t> octets;
    uint8_t t[4096];
    for (size_t n; (n = std::fread(t, 1, sizeof t, pf)) > 0;) octets.insert(octets.end(), t, t + n);
    std::fclose(pf);
    IImage* pLu = c->pChargeImageMemoire(octets.data(), DWORD(octets.size()), 0);
    ASSERT_NE(pLu, nullptr);
    EXPECT_EQ(pLu->nGetLargeur(), 200);
    EXPECT_EQ(pLu->nGetHauteur(), 80);
    // A second, blank painter of the same size receives the loaded file without scaling, so pixel
    // positions match those of the first and nothing can come from its surface.
    IPeintre* pLecteur = c->pCreePeintre(&taille, 0, 0);
    stRECTANGLE rcTout{0, 0, 200, 80};
    pLecteur->vDessineImageRect(pLu, &rcTout);
    pLu->vRelease();

    EXPECT_EQ(qxpnt_Pixel(pLecteur, 35, 55), 0x00FF0000u) << "filled rectangle (RGB)";
    EXPECT_EQ(qxpnt_Pixel(pLecteur, 140, 55), 0x000000FFu) << "picture";
    EXPECT_EQ(qxpnt_Pixel(pLecteur, 190, 75), 0x00FFFFFFu) << "background";
    // This point lies inside the rectangle given for the text but after the word, so it also shows
    // that the text's background is not filled.
    EXPECT_EQ(qxpnt_Pixel(pLecteur, 100, 10), 0x00FFFFFFu) << "after the text";
    int nSombres = 0, nHors = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 200; ++x) {
            if (!bSombre(qxpnt_Pixel(pLecteur, x, y))) continue;
            // The allowed area is the measured size, plus one column on the right for a glyph that
            // reaches slightly past its advance. Any dark pixel elsewhere counts as a misplaced
            // drawing.
            bool bDansTexte = x >= 10 && x < 10 + sTexte.cx + 1 && y >= 5 && y < 5 + sTexte.cy;
            (bDansTexte ? nSombres : nHors)++;
        }
    EXPECT_GT(nSombres, 30) << "the text is drawn where it was measured";
    EXPECT_EQ(nHors, 0);
    pLecteur->vRelease();
    f->vRelease();
    p->vRelease();
    EXPECT_EQ(qxpnt_ObjetsVivants(), nVivants);
}

TEST(PeintreReel, OutlinePathsLinesAndFrames) {
    IComposantePeinture* c = qxpnt_ComposanteReelle();
    const SIZE taille{120, 60};
    IPeintre* p = c->pCreePeintre(&taille, 2, 0);
    IContexteDessin* ctx = p->hGetDC();
    EXPECT_EQ(ctx->pGetSortie()->nGetGenre(), 2);
    ctx->vRelease();
    IPolice* f = p->pCreePolice();
    LOGFONTW lf = lfFace(u"Arial", -40);
    lf.lfWeight = 700;
    f->vSetLogFont(&lf);
    IObjet* ch = p->pCreeCheminTexte(f, u"II", -1, 1);
    ASSERT_NE(ch, nullptr);
    stDESCBROSSESOLIDE b{};
    b.dwTaille = kTailleBrosseSolide;
    b.clrCouleur = 0x00008000; // green
    // The pixels counted below must be exactly 0x00008000. A real blend of 254/255 over white
    // would leave about 1 in red and blue, so this opacity has to be drawn as opaque.
    b.byOpacite = 0xFE;
    stPOINTD pt{5, 40}; // on the baseline
    p->vRemplitChemin(ch, &b, &pt);
    ch->vRelease();
    stDESCTRAIT t;
    const DWORD bleu = 0x00FF0000;
    // The second argument is the line width and the colour is passed by address. Three pixels keep
    // the points checked below inside the stroke, whichever way its edges are rounded.
    t.vInit(0, 3, &bleu);
    POINT a{60, 50}, z{110, 50};
    p->vTraceLigne(&t, &a, &z);
    stRECTANGLE r{70, 5, 40, 30};
    p->vRectangle(&t, &r);
    // GDI pens draw one pixel for a width of 0; here such a line must leave no trace. It is placed
    // at y = 56, clear of the three-pixel line at y = 50.
    t.vInit(0, 0, &bleu); // no width: nothing drawn
    POINT a2{60, 56}, z2{110, 56};
    p->vTraceLigne(&t, &a2, &z2);
    qxpnt_SauvePNG(p, (std::string(QX_BIN_DIR) + "/peintre_reel_chemins.png").c_str());

    int nVerts = 0;
    // The area stops at x = 59, left of the line and the frame, so only the filled letters can be
    // counted.
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 60; ++x) nVerts += qxpnt_Pixel(p, x, y) == 0x00008000u;
    EXPECT_GT(nVerts, 50) << "the outline is filled above its baseline";
    EXPECT_EQ(qxpnt_Pixel(p, 5, 45), 0x00FFFFFFu) << "nothing below the baseline";
    EXPECT_EQ(qxpnt_Pixel(p, 80, 50), 0x000000FFu) << "line, 0x00RRGGBB";
    EXPECT_EQ(qxpnt_Pixel(p, 80, 56), 0x00FFFFFFu);
    EXPECT_EQ(qxpnt_Pixel(p, 71, 20), 0x000000FFu) << "frame side";
    // A frame draws its sides only: the middle keeps the background.
    EXPECT_EQ(qxpnt_Pixel(p, 90, 20), 0x00FFFFFFu) << "frame inside";
    f->vRelease();
    p->vRelease();
}

// The module's road for a drawing destination: a memory context compatible with the painter's
// device context draws on the painter's surface through a painter made from it.
TEST(PeintreReel, CompatibleContextOfAPainterDrawsOnItsSurface) {
    IComposantePeinture* c = qxpnt_ComposanteReelle();
    const SIZE taille{40, 20};
    IPeintre* p = c->pCreePeintre(&taille, 0, 0);
    IContexteDessin* ctx = p->hGetDC();
    ISurfacePeinture* s = ctx->pGetSurface();
    HDC hdc = s->hGetDC();
    EXPECT_EQ(GetDeviceCaps(hdc, LOGPIXELSX), 96);
    HDC hMem = CreateCompatibleDC(hdc);
    // The context is handed back while the object that gave its surface is still held. The memory
    // context made from it must go on working after both are gone.
    s->vRendDC(hdc);
    ctx->vRelease();
    // For a device context pChargeImage answers a painter instead of a picture, hence the cast.
    auto* q = static_cast<IPeintre*>(c->pChargeImage(hMem, 0));
    ASSERT_NE(q, nullptr);
    stDESCBROSSESOLIDE b{};
    b.dwTaille = kTailleBrosseSolide;
    b.clrCouleur = 0x000000FF;
    b.byOpacite = 255;
    stRECTANGLE r{0, 0, 10, 10};
    q->vRectanglePlein(&b, nullptr, &r);
    // The painter goes before the context it draws through is deleted.
    q->vRelease();
    DeleteDC(hMem);
    // Read through the first painter although the second one drew, which proves that they share
    // one surface.
    EXPECT_EQ(qxpnt_Pixel(p, 5, 5), 0x00FF0000u);
    EXPECT_EQ(qxpnt_Pixel(p, 15, 5), 0x00FFFFFFu);
    p->vRelease();
}

// A picture draws itself into a memory bitmap (position 11), read back bottom-up.
TEST(PeintreReel, PictureDrawsIntoAMemoryBitmap) {
    std::vector<uint8_t> bmp = bmpUni(0x00FF00);
    IImage* pImage = qxpnt_ComposanteReelle()->pChargeImageMemoire(bmp.data(), DWORD(bmp.size()), 0);
    ASSERT_NE(pImage, nullptr);
    HDC hEcran = GetDC(nullptr);
    HDC hMem = CreateCompatibleDC(hEcran);
    // Made from the screen context on purpose: in GDI a new memory context holds a one-colour
    // bitmap, and a bitmap compatible with it would be monochrome.
    HBITMAP hBitmap = CreateCompatibleBitmap(hEcran, 8, 4);
    HGDIOBJ hAncien = SelectObject(hMem, hBitmap);
    RECT rc{0, 0, 8, 4};
    // Gives every pixel a known value, so the part the picture leaves alone can be checked as
    // white.
    FillRect(hMem, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    stRECTANGLE r{0, 0, 4, 4};
    // vDessine takes only the context, so the place and the scale must be set before it.
    pImage->vSetRectangle(&r);
    pImage->pGetStyle()->vSetEchelle(1.0, 1.0);
    pImage->vDessine(hMem);
    // The bitmap must be out of the context before GetDIBits reads it and before it is deleted.
    SelectObject(hMem, hAncien);
    DeleteDC(hMem);
    BITMAPINFO bmi{};
    // A positive height asks for the rows bottom-up. At 32 bits there is no padding: 8 x 4 x 4 =
    // 128 bytes, each pixel stored as blue, green, red and an unused byte.
    bmi.bmiHeader = {40, 8, 4, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    std::vector<uint8_t> pixels(8 * 4 * 4);
    ASSERT_EQ(GetDIBits(hEcran, hBitmap, 0, 4, pixels.data(), &bmi, DIB_RGB_COLORS), 4);
    // Bottom row, first pixel: green; its last pixel: white.
    EXPECT_EQ(pixels[0], 0x00);
    EXPECT_EQ(pixels[1], 0xFF);
    EXPECT_EQ(pixels[2], 0x00);
    // The eighth pixel starts at byte 28, in the right half, which the 4-wide picture does not
    // cover.
    EXPECT_EQ(pixels[7 * 4], 0xFF);
    EXPECT_EQ(pixels[7 * 4 + 1], 0xFF);
    DeleteObject(hBitmap);
    ReleaseDC(nullptr, hEcran);
    pImage->vRelease();
}

// Painters of several threads measure and draw with the shared faces.
TEST(PeintreReel, ThreadsShareTheFaces) {
    IComposantePeinture* c = qxpnt_ComposanteReelle();
    // Sized before the threads start and never resized, so each thread writes its own element
    // without a lock.
    std::vector<LONG> largeurs(4, 0);
    std::vector<std::thread> fils;
    for (size_t i = 0; i < largeurs.size(); ++i) {
        // The index is captured by value because the loop goes on changing it. The component is
        // shared, but each thread makes its own painter and font.
        fils.emplace_back([c, &largeurs, i] {
            const SIZE taille{80, 20};
            IPeintre* p = c->pCreePeintre(&taille, 0, 0);
            IPolice* f = p->pCreePolice();
            LOGFONTW lf = lfFace(u"Arial", -16);
            f->vSetLogFont(&lf);
            stPARAMDESSIN pd;
            stRECTANGLE r{0, 0, 80, 20};
            // Repeated so that the threads overlap while they use the faces.
            for (int k = 0; k < 50; ++k) {
                SIZE s{};
                p->vMesureTexte(f, u"Bonjour", -1, &s);
                largeurs[i] = s.cx;
                p->vDessineChaine(f, &pd, u"Bonjour", -1, &r);
            }
            f->vRelease();
            p->vRelease();
        });
    }
    // All threads must have ended before the widths are read, and before the vector they refer to
    // goes away.
    for (auto& t : fils) t.join();
    for (LONG n : largeurs) EXPECT_EQ(n, largeurs[0]);
    EXPECT_GT(largeurs[0], 0);
}
