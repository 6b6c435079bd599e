/*
 * Feeds pictures held in memory to the image loader and checks what is decoded, refused and saved.
 * Small builders write BMP and JPEG bytes, pCharge loads them through the deterministic component,
 * and dwPixel draws the result with a painter of the real component to read one colour back. A
 * loaded image belongs to the test, which releases it; a refused one is a null pointer. The last
 * test takes its pictures from the RTF corpus on disk instead, where imagesRTF extracts them.
 */
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/paint/qxpaint.h"

namespace {

using Octets = std::vector<uint8_t>;

// Least significant byte first, as BMP headers need; bits above the sixteenth are dropped.
void v16(Octets& v, uint32_t n) {
    v.push_back(uint8_t(n));
    v.push_back(uint8_t(n >> 8));
}
// Negative sizes pass through as two's complement: -2 is written FE FF FF FF.
void v32(Octets& v, uint32_t n) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(n >> (8 * i)));
}

// A BMP file around a DIB header, tables and pixels; the pixel offset follows the tables.
Octets bmp(int32_t nL, int32_t nH, int nBits, uint32_t nCompression, const Octets& tables, const Octets& pixels) {
    // The 14-byte file header comes first, then the 40-byte info header. With the 16-byte palette
    // the pixels start at 14 + 40 + 16 = 70.
    Octets v = {'B', 'M'};
    v32(v, uint32_t(14 + 40 + tables.size() + pixels.size()));
    v32(v, 0);
    v32(v, uint32_t(14 + 40 + tables.size()));
    v32(v, 40);
    v32(v, uint32_t(nL));
    // A negative height marks rows stored from the top down.
    v32(v, uint32_t(nH));
    v16(v, 1);
    v16(v, uint32_t(nBits));
    v32(v, nCompression);
    v32(v, uint32_t(pixels.size()));
    v32(v, 0);
    v32(v, 0);
    // Only indexed pictures count colours, 4 bytes each, so palette4 gives 4. Channel masks also
    // travel in tables but are not colours, hence 0 above 8 bits.
    v32(v, nBits <= 8 ? uint32_t(tables.size() / 4) : 0);
    v32(v, 0);
    v.insert(v.end(), tables.begin(), tables.end());
    v.insert(v.end(), pixels.begin(), pixels.end());
    return v;
}

Octets palette4() {
    Octets p;
    for (uint32_t c : {0x00000000u, 0x00FF0000u, 0x0000FF00u, 0x000000FFu}) v32(p, c); // BGRA words: black, red, green, blue
    return p;
}

// Colour at (x, y) of a decoded picture, drawn into a real painter of its size.
DWORD dwPixel(IImage* pImage, int x, int y) {
    // The picture is drawn at its own size, so a picture pixel falls on the painter pixel with the
    // same coordinates, y counted from the top. The painter is released here; the image stays with
    // the caller.
    IComposantePeinture* c = qxpnt_ComposanteReelle();
    const SIZE taille{pImage->nGetLargeur(), pImage->nGetHauteur()};
    IPeintre* p = c->pCreePeintre(&taille, 0, 0);
    stRECTANGLE r{0, 0, taille.cx, taille.cy};
    p->vDessineImageRect(pImage, &r);
    DWORD dw = qxpnt_Pixel(p, x, y);
    p->vRelease();
    return dw;
}

// Returns null when the bytes are refused; otherwise the caller must call vRelease on the image.
IImage* pCharge(const Octets& v) {
    return qxpnt_ComposanteDeterministe()->pChargeImageMemoire(v.data(), DWORD(v.size()), 0);
}

// Compresses a picture of one uniform colour, with pCouleur holding nComposantes bytes, so that a
// decoded pixel can be compared wherever it is taken.
Octets jpeg(int nL, int nH, int nComposantes, J_COLOR_SPACE e, const uint8_t* pCouleur) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* pSortie = nullptr;
    unsigned long nSortie = 0;
    // With a null buffer the library allocates the output itself and leaves it to the caller to
    // free.
    jpeg_mem_dest(&c, &pSortie, &nSortie);
    c.image_width = JDIMENSION(nL);
    c.image_height = JDIMENSION(nH);
    c.input_components = nComposantes;
    c.in_color_space = e;
    // The defaults depend on in_color_space, so that field is set before this call and the quality
    // after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> ligne(size_t(nL) * nComposantes);
    for (int x = 0; x < nL; ++x) std::memcpy(&ligne[size_t(x) * nComposantes], pCouleur, size_t(nComposantes));
    // jpeg_write_scanlines advances next_scanline, which ends the loop; the same row is sent each
    // time.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = ligne.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Pointer and size are final only after jpeg_finish_compress, and the bytes are copied before
    // the buffer is freed.
    Octets v(pSortie, pSortie + nSortie);
    std::free(pSortie);
    return v;
}

// Compares the three low bytes one by one and ignores the top one. JPEG is lossy, so a gap of up
// to 6 passes: 200 against 206 does, 200 against 207 does not.
bool bProche(DWORD a, DWORD b) {
    for (int k = 0; k < 24; k += 8)
        if (std::abs(int((a >> k) & 0xFF) - int((b >> k) & 0xFF)) > 6) return false;
    return true;
}

// The binary of every \pict group: hex digits at the group's own level (nested groups and
// control words skipped), or the bytes of \binN.
std::vector<Octets> imagesRTF(const std::string& s) {
    std::vector<Octets> images;
    // The search resumes just after the word, not after its group, so a \pict inside a skipped
    // nested group still gets its own entry.
    for (size_t nDebut = s.find("\\pict"); nDebut != std::string::npos; nDebut = s.find("\\pict", nDebut + 5)) {
        Octets v;
        // High half of a byte waiting for its second digit, or -1 when there is none.
        int nDemi = -1;
        size_t i = nDebut + 5;
        // The scan starts inside the group that holds \pict, so the first closing brace at this
        // level ends it.
        int nNiveau = 1;
        while (i < s.size() && nNiveau > 0) {
            char ch = s[i];
            if (ch == '{') {
                int n = 1;
                // Counts braces until the nested group closes, or stops at the end of the text if
                // it never does.
                for (++i; i < s.size() && n > 0; ++i) n += s[i] == '{' ? 1 : (s[i] == '}' ? -1 : 0);
                continue;
            }
            if (ch == '}') {
                --nNiveau;
                ++i;
                continue;
            }
            if (ch == '\\') {
                size_t j = i + 1;
                while (j < s.size() && std::isalpha(static_cast<unsigned char>(s[j]))) ++j;
                std::string sMot = s.substr(i + 1, j - i - 1);
                size_t k = j;
                while (k < s.size() && (std::isdigit(static_cast<unsigned char>(s[k])) || s[k] == '-')) ++k;
                long nParam = k > j ? std::atol(s.substr(j, k - j).c_str()) : 0;
                // A single space after a control word is its delimiter and belongs to it. Without
                // this step the data of \binN would start one byte early.
                if (k < s.size() && s[k] == ' ') ++k;
                // The length is checked against what remains of the text before the copy, so an
                // oversized count copies nothing.
                if (sMot == "bin" && nParam > 0 && size_t(nParam) <= s.size() - k) {
                    v.insert(v.end(), s.begin() + long(k), s.begin() + long(k) + nParam);
                    // Jumps over the raw bytes, so braces or backslashes among them are not read
                    // as RTF.
                    k += size_t(nParam);
                }
                // When no letter or digit follows the backslash, as in \*, the two characters are
                // skipped together, so the scan always moves on.
                i = k > i + 1 ? k : i + 2;
                continue;
            }
            // Line ends and other characters between the digits give -1 and are passed over
            // without losing the pending half: 8, line end, 9 still makes 0x89.
            int h = std::isxdigit(static_cast<unsigned char>(ch)) ? std::stoi(std::string(1, ch), nullptr, 16) : -1;
            if (h >= 0) {
                if (nDemi < 0) {
                    nDemi = h;
                } else {
                    v.push_back(uint8_t(nDemi * 16 + h));
                    nDemi = -1;
                }
            }
            ++i;
        }
        // A group without data is kept as an empty entry.
        images.push_back(std::move(v));
    }
    return images;
}

} // namespace

TEST(Images, BmpVariantsDecode) {
    // 2 x 2 pictures; the bottom-left pixel is the first in a bottom-up file.
    struct Cas {
        const char* pszNom;
        Octets octets;
        int x, y;
        DWORD dwAttendu; // 0x00RRGGBB
    };
    // Values are palette indices: 1 red, 2 green, 3 blue, 0 black. Rows are padded to 4 bytes.
    Octets pix8 = {1, 2, 0, 0, 3, 0, 0, 0};          // rows: (red, green), (blue, black)
    // The high half is the left pixel: 0x12 is red then green, 0x30 blue then black.
    Octets pix4 = {0x12, 0, 0, 0, 0x30, 0, 0, 0};
    // The top bit is the left pixel: 0x80 is red then black, 0x40 black then red.
    Octets pix1 = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    // Each row is two blue-green-red triples and 2 bytes of padding.
    Octets pix24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    Octets pix16 = {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0x00, 0x00}; // 5-5-5: red, green / blue, black
    Octets masques;
    for (uint32_t m : {0x00FF0000u, 0x0000FF00u, 0x000000FFu}) v32(masques, m);
    Octets pix32 = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    Octets rle8 = {2, 1, 0, 0, 1, 3, 1, 2, 0, 1}; // red x2, end of line, blue, green, end of picture
    // Pixels are given from the top left, so the first stored row is y = 1. In the top-down case
    // it is y = 0, and (1, 0) is its second pixel, green.
    Cas tab[] = {
        {"8 bits", bmp(2, 2, 8, 0, palette4(), pix8), 0, 1, 0x00FF0000},
        {"8 bits top-down", bmp(2, -2, 8, 0, palette4(), pix8), 1, 0, 0x0000FF00},
        {"4 bits", bmp(2, 2, 4, 0, palette4(), pix4), 1, 1, 0x0000FF00},
        {"1 bit", bmp(2, 2, 1, 0, palette4(), pix1), 0, 1, 0x00FF0000},
        {"24 bits", bmp(2, 2, 24, 0, {}, pix24), 1, 1, 0x0000FF00},
        {"16 bits", bmp(2, 2, 16, 0, {}, pix16), 0, 0, 0x000000FF},
        {"32 bits, masks", bmp(2, 2, 32, 3, masques, pix32), 0, 1, 0x00FF0000},
        {"run lengths", bmp(2, 2, 8, 1, palette4(), rle8), 0, 0, 0x000000FF},
    };
    for (auto& k : tab) {
        IImage* p = pCharge(k.octets);
        ASSERT_NE(p, nullptr) << k.pszNom;
        EXPECT_EQ(p->nGetLargeur(), 2) << k.pszNom;
        EXPECT_EQ(std::u16string(p->pszGetFormat()), u"BMP");
        EXPECT_EQ(dwPixel(p, k.x, k.y), k.dwAttendu) << k.pszNom;
        p->vRelease();
        // The same without the file header is a bare DIB.
        Octets dib(k.octets.begin() + 14, k.octets.end());
        // Without the file header there is no pixel offset, so the start of the pixels has to
        // follow from the info header and tables: 40 + 16 with the palette, 40 + 12 with the
        // masks.
        p = pCharge(dib);
        ASSERT_NE(p, nullptr) << k.pszNom;
        EXPECT_EQ(std::u16string(p->pszGetFormat()), u"DIB");
        EXPECT_EQ(dwPixel(p, k.x, k.y), k.dwAttendu) << k.pszNom << " (DIB)";
        p->vRelease();
    }
}

TEST(Images, JpegDecodes) {
    const uint8_t rgb[3] = {200, 30, 60};
    IImage* p = pCharge(jpeg(16, 8, 3, JCS_RGB, rgb));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->pszGetFormat()), u"JPEG");
    EXPECT_EQ(p->nGetLargeur(), 16);
    EXPECT_EQ(p->nGetHauteur(), 8);
    // 0x00C81E3C is the source colour 200, 30, 60.
    EXPECT_TRUE(bProche(dwPixel(p, 5, 5), 0x00C81E3C)) << std::hex << dwPixel(p, 5, 5);
    p->vRelease();
    const uint8_t gris[1] = {100};
    p = pCharge(jpeg(8, 8, 1, JCS_GRAYSCALE, gris));
    ASSERT_NE(p, nullptr);
    // One grey component of 100, or 0x64, must come out equal in all three channels.
    EXPECT_TRUE(bProche(dwPixel(p, 3, 3), 0x00646464));
    p->vRelease();
}

TEST(Images, HostileBytesAreRefused) {
    Octets pix24(16, 0);
    struct Cas {
        const char* pszNom;
        Octets octets;
    };
    // The header promises 100000 x 100000 x 3 bytes, more than 32 bits can count, with only 16
    // present.
    Octets enorme = bmp(100000, 100000, 24, 0, {}, pix24);
    Octets large = bmp(30000, 30000, 24, 0, {}, pix24); // over the area bound
    // A row of two 24-bit pixels takes 8 bytes with padding, and only 4 are given.
    Octets courte = bmp(2, 2, 24, 0, {}, Octets(4, 0)); // not one whole row
    Octets bits = bmp(2, 2, 7, 0, {}, pix24);
    // Unlike a negative height, a negative width has no meaning in a BMP.
    Octets negatif = bmp(-2, 2, 24, 0, {}, pix24);
    Octets png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                  0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 8, 6, 0, 0, 0, 0, 0, 0, 0};
    const uint8_t rgb[3] = {1, 2, 3};
    Octets jpegCoupe = jpeg(64, 64, 3, JCS_RGB, rgb);
    // The tables of a JPEG alone run past 200 bytes, so the cut falls before any pixel data.
    jpegCoupe.resize(200);
    Cas tab[] = {{"huge BMP", enorme}, {"large BMP", large}, {"short BMP", courte}, {"7 bits", bits},
                 {"negative width", negatif}, {"PNG of 2^31 pixels", png}, {"empty", {}},
                 {"unknown", Octets(64, 0x5A)}, {"WMF", {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0, 0}}};
    // Taken before the loads and compared after them, so the check shows whether a refused load
    // leaves an object behind, whatever was alive already.
    const int nVivants = qxpnt_ObjetsVivants();
    for (auto& k : tab) EXPECT_EQ(pCharge(k.octets), nullptr) << k.pszNom;
    EXPECT_EQ(qxpnt_ObjetsVivants(), nVivants);
    // A JPEG cut short decodes what is there, or is refused; never more.
    IImage* p = pCharge(jpegCoupe);
    if (p) {
        EXPECT_EQ(p->nGetLargeur(), 64);
        p->vRelease();
    }
}

TEST(Images, SavedAsPngAndBmp) {
    Octets pix24 = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    Octets source = bmp(2, 2, 24, 0, {}, pix24);
    IImage* p = pCharge(source);
    ASSERT_NE(p, nullptr);
    for (LONG nFormat : {stPARAMIMAGE::FORMAT_PNG, stPARAMIMAGE::FORMAT_BMP}) {
        CSimpleBuffer clTampon;
        stPARAMIMAGE st;
        st.nFormat = nFormat;
        ASSERT_TRUE(p->bSauve(&clTampon, &st, nullptr));
        const auto* q = static_cast<const uint8_t*>(clTampon.pGetDonnees());
        IImage* p2 = qxpnt_ComposanteDeterministe()->pChargeImageMemoire(q, DWORD(clTampon.nGetTaille()), 0);
        ASSERT_NE(p2, nullptr);
        EXPECT_EQ(std::u16string(p2->pszGetFormat()), nFormat == stPARAMIMAGE::FORMAT_PNG ? u"PNG" : u"BMP");
        // Red at the bottom left and blue at the top left show that the round trip keeps the row
        // order.
        EXPECT_EQ(dwPixel(p2, 0, 1), 0x00FF0000u);
        EXPECT_EQ(dwPixel(p2, 0, 0), 0x000000FFu);
        p2->vRelease();
        if (nFormat == stPARAMIMAGE::FORMAT_BMP) {
            // 14-byte file header, 40-byte info header, 24 bits, bottom-up rows of 8 bytes.
            ASSERT_EQ(clTampon.nGetTaille(), 14 + 40 + 16);
            // The bit count sits 14 bytes into the info header, itself at 14, hence 28.
            EXPECT_EQ(q[28], 24);
            // Third byte of the first pixel, which is red in blue-green-red order.
            EXPECT_EQ(q[54 + 2], 0xFF) << "bottom row first: red";
        }
    }
    CSimpleBuffer clTampon;
    stPARAMIMAGE st;
    // A format number that is not supported must make the save return false.
    st.nFormat = 7;
    EXPECT_FALSE(p->bSauve(&clTampon, &st, nullptr));
    p->vRelease();
    // An image with no picture in it cannot be saved. PNG worked above, so the format is not what
    // fails.
    IImage* pVide = qxpnt_ComposanteDeterministe()->pCreeImage(nullptr, 1, 0);
    st.nFormat = stPARAMIMAGE::FORMAT_PNG;
    EXPECT_FALSE(pVide->bSauve(&clTampon, &st, nullptr));
    pVide->vRelease();
}

// Every picture of the RTF corpus loads or is refused; none crashes, and the PNG ones load.
TEST(Images, CorpusPicturesLoadOrAreRefused) {
    int nImages = 0, nChargees = 0, nPNG = 0, nPNGChargees = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(QX_CORPUS_DIR) + "/rtf")) {
        if (!e.is_regular_file() || e.path().extension() != ".rtf") continue;
        // Binary mode keeps the bytes exact; a translated line end would shift the data counted by
        // \binN.
        std::ifstream f(e.path(), std::ios::binary);
        std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        for (const Octets& v : imagesRTF(s)) {
            ++nImages;
            // The size is tested first, so short or empty entries are never indexed.
            bool bPNG = v.size() >= 4 && v[0] == 0x89 && v[1] == 'P';
            nPNG += bPNG;
            IImage* p = qxpnt_ComposanteReelle()->pChargeImageMemoire(v.data(), DWORD(v.size()), 0);
            // A refusal is accepted here; for PNG the comparison of counts at the end turns it
            // into a failure.
            if (!p) continue;
            ++nChargees;
            nPNGChargees += bPNG;
            EXPECT_GT(p->nGetLargeur(), 0);
            CSimpleBuffer clTampon;
            stPARAMIMAGE st;
            // The parameters are left as constructed, so this checks the default save on whatever
            // format was loaded.
            EXPECT_TRUE(p->bSauve(&clTampon, &st, nullptr)) << e.path();
            p->vRelease();
        }
    }
    // Without this an empty corpus would pass, since both PNG counts would be 0.
    EXPECT_GT(nImages, 0);
    EXPECT_EQ(nPNGChargees, nPNG);
    std::printf("corpus pictures: %d, loaded %d (PNG %d of %d)\n", nImages, nChargees, nPNGChargees, nPNG);
}
