// Pictures of a page as binary Windows metafiles: the picture draws itself into a memory
// bitmap, whose pixels become the device-independent bitmap of one StretchDIB record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "page/octetswmf.h"
#include "page/pagertf.h"
#include "platform/gdi/gdi.h"
#include "platform/paint/peinture.h"
#include "platform/win/fichiers.h"

namespace {

// Bitmap sides are 16-bit words in the metafile; the area bounds the memory a hostile size
// may ask for (64 MiB at 32 bits per pixel).
constexpr int64_t kCoteMax = 32767;
// For a square picture this allows 4096 by 4096 pixels.
constexpr int64_t kAireMax = int64_t(16) * 1024 * 1024;

// An empty buffer writes nothing, so data() is never passed on for a vector without storage.
void vEcrit(const COctetsWMF& o, CXFile& clFichier) {
    if (!o.m_tab.empty()) clFichier.bEcrit(o.m_tab.data(), DWORD(o.m_tab.size()), nullptr);
}

// Used to fill in a size once it is known. The file position is left after the patch and not
// restored, so the caller must seek back to the end; if the seek fails, nothing is written.
void vEcritDouble(CXFile& clFichier, int64_t nPosition, uint32_t n) {
    COctetsWMF o;
    o.vDouble(n);
    if (clFichier.bPositionne(nPosition, FILE_BEGIN)) vEcrit(o, clFichier);
}

// The bitmap's size, its ratio kept, within the metafile's sides and the bounded area.
void vBorneTaille(int64_t& nL, int64_t& nH) {
    // Sides of zero or less become 1, which also keeps the divisions below away from zero.
    nL = std::max<int64_t>(nL, 1);
    nH = std::max<int64_t>(nH, 1);
    double f = 1.0;
    if (nL > kCoteMax) f = std::min(f, double(kCoteMax) / double(nL));
    if (nH > kCoteMax) f = std::min(f, double(kCoteMax) / double(nH));
    const double dAire = double(nL) * double(nH) * f * f;
    // The area factor is taken from the unscaled size, so it replaces the side factor instead of
    // multiplying it. 10000 x 10000 gives 0.4096, hence 4096 x 4096.
    if (dAire > double(kAireMax)) f = std::min(f, std::sqrt(double(kAireMax) / (double(nL) * double(nH))));
    if (f < 1.0) {
        // The lower bound keeps a thin side from rounding to nothing: 1000000 x 1 becomes 32767 x
        // 1.
        nL = std::clamp<int64_t>(std::llround(double(nL) * f), 1, kCoteMax);
        nH = std::clamp<int64_t>(std::llround(double(nH) * f), 1, kCoteMax);
        // A very flat picture: its long side alone may still hold too many pixels.
        while (nL * nH > kAireMax) {
            // Rounding up can also leave the product just over the limit. Trimming the longer side
            // changes the ratio least, and each pass removes as many pixels as the shorter side
            // has.
            if (nL >= nH) nL--;
            else nH--;
        }
    }
}

} // namespace

// Every failure up to the colour table returns before anything is written. Once the \pict group is
// opened there is no early return, so its closing brace is reached.
void CPageRTF::vEcritImage(CObjetRTF* pObjet) {
    IImage* pImage = pObjet != nullptr ? pObjet->pGetImage() : nullptr;
    if (pImage == nullptr) return;

    HDC hdcEcran = GetDC(nullptr);
    if (hdcEcran == nullptr) return;
    HDC hdcMemoire = CreateCompatibleDC(hdcEcran);
    if (hdcMemoire == nullptr) {
        ReleaseDC(nullptr, hdcEcran);
        return;
    }

    IStyleImage* pStyle = pImage->pGetStyle();
    int64_t nL = nMicronsVersPixels(pObjet->nGetLargeur());
    int64_t nH = nMicronsVersPixels(pObjet->nGetHauteur());
    // For this style type the picture's own size counts when it is larger than the object's, each
    // side on its own.
    if (pStyle != nullptr && (pStyle->nGetType() & 0xFFFF) == 1) {
        nL = std::max<int64_t>(nL, pImage->nGetLargeur());
        nH = std::max<int64_t>(nH, pImage->nGetHauteur());
    }
    vBorneTaille(nL, nH);

    // The bitmap is made from the screen's context: a new memory context holds a monochrome
    // bitmap, and one compatible with it would lose the colours.
    HBITMAP hBitmap = CreateCompatibleBitmap(hdcEcran, int(nL), int(nH));
    if (hBitmap == nullptr) {
        DeleteDC(hdcMemoire);
        ReleaseDC(nullptr, hdcEcran);
        return;
    }
    HGDIOBJ hAncien = SelectObject(hdcMemoire, hBitmap);
    const RECT rc{0, 0, LONG(nL), LONG(nH)};
    // A new bitmap's pixels are undefined, so whatever the picture leaves unpainted would
    // otherwise be noise.
    FillRect(hdcMemoire, &rc, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const stRECTANGLE rect{0, 0, LONG(nL), LONG(nH)};
    pImage->vSetRectangle(&rect);
    if (pStyle != nullptr) {
        pStyle->vSetEchelle(1.0, 1.0);
        pStyle->nMetAJour();
    }
    pImage->vDessine(hdcMemoire);
    // GetDIBits requires a bitmap that is not selected into a context, and DeleteObject fails on a
    // selected one.
    if (hAncien != nullptr) SelectObject(hdcMemoire, hAncien);
    DeleteDC(hdcMemoire);
    ReleaseDC(nullptr, hdcEcran);

    BITMAP bm{};
    // The depth follows the screen, so the real format is read back from the bitmap.
    if (GetObjectW(hBitmap, int(sizeof bm), &bm) == 0 || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        DeleteObject(hBitmap);
        return;
    }
    const int nBits = int(bm.bmPlanes) * int(bm.bmBitsPixel);
    const int nProfondeur = nBits <= 1 ? 1 : nBits <= 4 ? 4 : nBits <= 8 ? 8 : nBits <= 16 ? 16 : nBits <= 24 ? 24 : 32;
    // Direct colours carry no table.
    const int nCouleurs = nProfondeur <= 8 ? 1 << nProfondeur : 0;
    // Rows are padded to 32 bits: 5 pixels at 24 bits are 120 bits, stored in 16 bytes.
    const int64_t nTailleImage = ((int64_t(nProfondeur) * bm.bmWidth + 31) / 32 * 4) * bm.bmHeight;

    std::vector<BYTE> tabInfo;
    try {
        // Room for the header and its table: 40 + 4 * 256 = 1064 bytes at 8 bits. The zero fill
        // also sets the header fields not assigned below.
        tabInfo.assign(std::max(sizeof(BITMAPINFO), sizeof(BITMAPINFOHEADER) + 4 * size_t(nCouleurs)), 0);
    } catch (const std::bad_alloc&) {
        DeleteObject(hBitmap);
        return;
    }
    BITMAPINFO* pInfo = reinterpret_cast<BITMAPINFO*>(tabInfo.data());
    BITMAPINFOHEADER& bih = pInfo->bmiHeader;
    bih.biSize = sizeof(BITMAPINFOHEADER);
    bih.biWidth = bm.bmWidth;
    // A positive height asks for the rows bottom-up.
    bih.biHeight = bm.bmHeight;
    bih.biPlanes = bm.bmPlanes;
    bih.biBitCount = bm.bmBitsPixel;
    bih.biCompression = BI_RGB;
    bih.biSizeImage = DWORD(nTailleImage);
    bih.biClrUsed = DWORD(nCouleurs);
    const uint32_t nHauteur = uint32_t(bih.biHeight) & 0xFFFF;
    const uint32_t nLargeur = uint32_t(bih.biWidth) & 0xFFFF;

    // \picw and \pich are in hundredths of a millimetre, so 21000 micrometres give 2100; the goal
    // sizes are in twips.
    m_clFichier.nPrintfW(u"{\\pict\\wmetafile8\\picw%ld\\pich%ld\\picwgoal%ld\\pichgoal%ld \r\n",
                         pObjet->nGetLargeur() / 10, pObjet->nGetHauteur() / 10,
                         nMicronsVersTwips(pObjet->nGetLargeur()), nMicronsVersTwips(pObjet->nGetHauteur()));
    const int64_t nP1 = m_clFichier.nGetPosition();
    // Ten digits hold the place of the byte count, so the real count can overwrite them without
    // moving the data that follows.
    m_clFichier.nPrintfW(u"\\bin0000000000 ");
    const int64_t nP2 = m_clFichier.nGetPosition();

    COctetsWMF o;
    o.vEnTete(0, 0); // sizes written once known
    o.vOrigineFenetre();
    // The window extent is the bitmap's size, so one logical unit is one pixel.
    o.vEtendueFenetre(nHauteur, nLargeur);
    // Record sizes count 16-bit words: two for the size, one for the function, two for the colour.
    o.vDouble(5); // text colour
    o.vMot(0x0209);
    o.vDouble(0x00000000);
    o.vDouble(5); // background colour
    o.vMot(0x0201);
    o.vDouble(0x00FFFFFF);
    o.vDouble(4); // stretch mode
    o.vMot(0x0107);
    o.vMot(3);
    vEcrit(o, m_clFichier);

    // Start of the bitmap record, written with size 0 and patched at the end.
    const int64_t nP3 = m_clFichier.nGetPosition();
    COctetsWMF r;
    r.vStretchDIB(0, nHauteur, nLargeur);
    vEcrit(r, m_clFichier);

    std::vector<BYTE> tabPixels;
    try {
        tabPixels.resize(size_t(nTailleImage));
    } catch (const std::bad_alloc&) {
        tabPixels.clear();
    }
    if (!tabPixels.empty()) {
        HDC hdc = GetDC(nullptr);
        if (hdc != nullptr) {
            // The call also fills the colour table behind the header, so the table is copied out
            // only afterwards.
            if (GetDIBits(hdc, hBitmap, 0, UINT(bih.biHeight), tabPixels.data(), pInfo, DIB_RGB_COLORS) != 0) {
                COctetsWMF i;
                i.vDouble(bih.biSize);
                i.vDouble(uint32_t(bih.biWidth));
                i.vDouble(uint32_t(bih.biHeight));
                i.vMot(bih.biPlanes);
                i.vMot(bih.biBitCount);
                i.vDouble(bih.biCompression);
                i.vDouble(bih.biSizeImage);
                i.vDouble(uint32_t(bih.biXPelsPerMeter));
                i.vDouble(uint32_t(bih.biYPelsPerMeter));
                i.vDouble(bih.biClrUsed);
                i.vDouble(bih.biClrImportant);
                const BYTE* pTable = tabInfo.data() + sizeof(BITMAPINFOHEADER);
                i.m_tab.insert(i.m_tab.end(), pTable, pTable + 4 * size_t(nCouleurs));
                vEcrit(i, m_clFichier);
                m_clFichier.bEcrit(tabPixels.data(), DWORD(tabPixels.size()), nullptr);
            }
            ReleaseDC(nullptr, hdc);
        }
    }
    DeleteObject(hBitmap);

    const int64_t nP4 = m_clFichier.nGetPosition();
    COctetsWMF f;
    f.vFin();
    vEcrit(f, m_clFichier);
    const int64_t nP5 = m_clFichier.nGetPosition();

    // A negative position means the sizes cannot be located, and the placeholders then stay.
    if (nP1 >= 0 && nP2 >= 0 && nP3 >= 0 && nP4 >= 0 && nP5 >= 0) {
        if (m_clFichier.bPositionne(nP1 + 4, FILE_BEGIN)) m_clFichier.nPrintfW(u"%010lld", (long long)(nP5 - nP2));
        // Offsets 6 and 12 of the metafile header hold the total size and the largest record, in
        // words rounded up: 1001 bytes count as 501. The bitmap record is taken as the largest.
        vEcritDouble(m_clFichier, nP2 + 6, uint32_t((nP5 - nP2 + 1) / 2));
        const uint32_t nEnregistrement = uint32_t((nP4 - nP3 + 1) / 2);
        vEcritDouble(m_clFichier, nP2 + 12, nEnregistrement);
        vEcritDouble(m_clFichier, nP3, nEnregistrement);
        // Back to the end, or the closing brace would overwrite the record just patched.
        m_clFichier.bPositionne(nP5, FILE_BEGIN);
    }
    m_clFichier.nPrintfW(u"}");
}
