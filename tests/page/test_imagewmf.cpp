// Pictures of a page as binary metafiles: the bytes after "\bin", checked field by field and
// read back by libwmf.
#include <gtest/gtest.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "tests/page/pilote_page.h"

using qxtest::CPilotePage;
using qxtest::stOBJETPAGE;

namespace {

uint32_t n16(const std::string& s, size_t i) { return uint8_t(s[i]) | uint32_t(uint8_t(s[i + 1])) << 8; }
uint32_t n32(const std::string& s, size_t i) { return n16(s, i) | n16(s, i + 2) << 16; }

struct stPICT {
    std::string sTexte;   // from "{\pict" to the blank after the \bin word
    std::string sWMF;     // the metafile bytes
    std::string sApres;   // what follows them
};

// The first picture group of a written file; empty when there is none.
stPICT stPict(const std::string& s) {
    stPICT r;
    const size_t nDebut = s.find("{\\pict");
    if (nDebut == std::string::npos) return r;
    const size_t nBin = s.find("\\bin", nDebut);
    if (nBin == std::string::npos || nBin + 15 > s.size()) return r;
    r.sTexte = s.substr(nDebut, nBin + 15 - nDebut);
    const size_t nOctets = std::stoul(s.substr(nBin + 4, 10));
    r.sWMF = s.substr(nBin + 15, nOctets);
    r.sApres = s.substr(std::min(s.size(), nBin + 15 + nOctets));
    return r;
}

// libwmf reads the metafile (scan, then plays it into SVG with the bitmap inline): "" when
// it holds together, else what failed. The SVG goes to the test output.
std::string sErreurLibwmf(const std::string& sWMF, const std::string& sNomSVG = "") {
    wmfAPI* pAPI = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    if (wmf_api_create(&pAPI, WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL, &options) != wmf_E_None) return "no API";
    std::vector<unsigned char> tab(sWMF.begin(), sWMF.end());
    std::string sErreur;
    wmfD_Rect rect{};
    float fL = 0, fH = 0;
    if (wmf_mem_open(pAPI, tab.data(), long(tab.size())) != wmf_E_None) sErreur = "open";
    else if (wmf_scan(pAPI, 0, &rect) != wmf_E_None) sErreur = "scan";
    else if (wmf_size(pAPI, &fL, &fH) != wmf_E_None || fL <= 0 || fH <= 0) sErreur = "size";
    // Playing the big bitmaps of the size cases adds nothing but time.
    if (sErreur.empty() && !sNomSVG.empty()) {
        wmf_svg_t* pSVG = WMF_SVG_GetData(pAPI);
        pSVG->out = wmf_stream_create(pAPI, nullptr);
        pSVG->bbox = rect;
        pSVG->width = unsigned(fL);
        pSVG->height = unsigned(fH);
        pSVG->flags |= WMF_SVG_INLINE_IMAGES;
        if (wmf_play(pAPI, 0, &rect) != wmf_E_None) sErreur = "play";
        char* pszSVG = nullptr;
        unsigned long nSVG = 0;
        wmf_stream_destroy(pAPI, pSVG->out, &pszSVG, &nSVG);
        if (pszSVG != nullptr) {
            const std::string sSVG(pszSVG, nSVG);
            if (sErreur.empty() && sSVG.find("<image") == std::string::npos) sErreur = "no image";
            qxtest::sEcritSortie("page/" + sNomSVG, sSVG);
            wmf_free(pAPI, pszSVG);
        }
    }
    wmf_api_destroy(pAPI);
    return sErreur;
}

std::string sImage(const std::string& sNom, stOBJETPAGE o) {
    CPilotePage pilote(sNom, false);
    EXPECT_TRUE(pilote.bAjoute(o));
    return pilote.sFerme();
}

} // namespace

TEST(PageImageWMF, MetafileOfAPicture) {
    IImage* pImage = qxtest::pImageBMP(40, 20);
    ASSERT_NE(pImage, nullptr);
    pImage->pGetStyle()->vSetType(0);
    stOBJETPAGE o;
    o.nType = kTypeObjetImage;
    o.boite = {0, 0, 25400, 12700};
    o.pImage = pImage;
    const int nObjets = qxgdi_ObjetsVivants();
    const std::string s = sImage("image.rtf", o);
    EXPECT_EQ(qxgdi_ObjetsVivants(), nObjets);
    pImage->vRelease();

    const stPICT p = stPict(s);
    EXPECT_EQ(p.sTexte, "{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 \r\n\\bin0000018572 ");
    ASSERT_EQ(p.sWMF.size(), 18572u);
    EXPECT_EQ(p.sApres, "}\\par \\pard}");
    const std::string& w = p.sWMF;
    // Header: type, size, version, file size in words, no objects, largest record.
    EXPECT_EQ(n16(w, 0), 1u);
    EXPECT_EQ(n16(w, 2), 9u);
    EXPECT_EQ(n16(w, 4), 0x0300u);
    EXPECT_EQ(n32(w, 6), 9286u);
    EXPECT_EQ(n16(w, 10), 0u);
    EXPECT_EQ(n32(w, 12), 9250u);
    // Window origin and extent (height, width), colours, stretch mode.
    EXPECT_EQ(w.substr(18, 10), std::string("\x05\0\0\0\x0B\x02\0\0\0\0", 10));
    EXPECT_EQ(w.substr(28, 10), std::string("\x05\0\0\0\x0C\x02\x30\0\x60\0", 10));
    EXPECT_EQ(w.substr(38, 10), std::string("\x05\0\0\0\x09\x02\0\0\0\0", 10));
    EXPECT_EQ(w.substr(48, 10), std::string("\x05\0\0\0\x01\x02\xFF\xFF\xFF\0", 10));
    EXPECT_EQ(w.substr(58, 8), std::string("\x04\0\0\0\x07\x01\x03\0", 8));
    // StretchDIB: its size, the raster operation, the sizes, then a 32-bit DIB without table.
    EXPECT_EQ(n32(w, 66), 9250u);
    EXPECT_EQ(n16(w, 70), 0x0F43u);
    EXPECT_EQ(n32(w, 72), 0x00CC0020u);
    EXPECT_EQ(n16(w, 78), 48u);
    EXPECT_EQ(n16(w, 80), 96u);
    EXPECT_EQ(n16(w, 86), 48u);
    EXPECT_EQ(n16(w, 88), 96u);
    EXPECT_EQ(n32(w, 94), 40u);
    EXPECT_EQ(n32(w, 98), 96u);
    EXPECT_EQ(n32(w, 102), 48u);
    EXPECT_EQ(n16(w, 106), 1u);
    EXPECT_EQ(n16(w, 108), 32u);
    EXPECT_EQ(n32(w, 114), 18432u);
    EXPECT_EQ(n32(w, 126), 0u); // colours
    // The picture was drawn over the bitmap: bottom-up rows, red left, blue right.
    const size_t nPixels = 94 + 40;
    EXPECT_EQ(n32(w, nPixels) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(n32(w, nPixels + 95 * 4) & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(w.substr(18566), std::string("\x03\0\0\0\0\0", 6));
    EXPECT_EQ(sErreurLibwmf(w, "image.svg"), "");
    qxtest::sEcritSortie("page/image.wmf", w);
}

TEST(PageImageWMF, SizeOfTheBitmap) {
    const struct {
        int nStyle;
        LONG nLargeur, nHauteur;
        uint32_t nAttenduL, nAttenduH;
    } tab[] = {
        {1, 25400, 12700, 200, 100},   // kind 1: the picture's own size when larger
        {1, 254000, 127000, 960, 480}, // or the object's
        {0, 25400, 12700, 96, 48},
        {0, INT32_MAX, 12700, 32767, 1}, // held to the metafile's sides, ratio kept
        {0, INT32_MAX, INT32_MAX, 4096, 4096},
        {0, 0, -5000, 1, 1},
    };
    for (const auto& e : tab) {
        IImage* pImage = qxtest::pImageBMP(200, 100);
        ASSERT_NE(pImage, nullptr);
        pImage->pGetStyle()->vSetType(e.nStyle);
        stOBJETPAGE o;
        o.nType = kTypeObjetImage;
        o.boite = {0, 0, e.nLargeur, e.nHauteur};
        o.pImage = pImage;
        const stPICT p = stPict(sImage("image_taille.rtf", o));
        pImage->vRelease();
        ASSERT_GT(p.sWMF.size(), 40u) << e.nLargeur;
        EXPECT_EQ(n16(p.sWMF, 36), e.nAttenduL) << e.nLargeur;
        EXPECT_EQ(n16(p.sWMF, 34), e.nAttenduH) << e.nLargeur;
        EXPECT_LE(uint64_t(n16(p.sWMF, 36)) * n16(p.sWMF, 34), 16u * 1024 * 1024);
        EXPECT_EQ(sErreurLibwmf(p.sWMF), "") << e.nLargeur;
    }
}

// No picture, no memory context, no bitmap: nothing of the picture is written.
TEST(PageImageWMF, NothingWithoutPictureOrBitmap) {
    stOBJETPAGE o;
    o.nType = kTypeObjetImage;
    o.boite = {0, 0, 25400, 12700};
    EXPECT_EQ(sImage("image_sans.rtf", o), "{\\rtf{\\fonttbl{\\f0 }}{\\colortbl ;}\\plain \\par \\pard}");
    IImage* pImage = qxtest::pImageBMP(20, 10);
    ASSERT_NE(pImage, nullptr);
    o.pImage = pImage;
    for (int nCas = 0; nCas < 2; nCas++) {
        const int nObjets = qxgdi_ObjetsVivants();
        qxgdi_FixeEchecs(nCas == 0 ? 1 : 0, nCas == 1 ? 1 : 0);
        EXPECT_EQ(sImage("image_echec.rtf", o), "{\\rtf{\\fonttbl{\\f0 }}{\\colortbl ;}\\plain \\par \\pard}") << nCas;
        qxgdi_FixeEchecs(0, 0);
        EXPECT_EQ(qxgdi_ObjetsVivants(), nObjets);
    }
    pImage->vRelease();
}

// An 8-bit screen: the DIB carries its 256-colour table.
TEST(PageImageWMF, EightBitScreenWritesAColourTable) {
    IImage* pImage = qxtest::pImageBMP(40, 20);
    ASSERT_NE(pImage, nullptr);
    pImage->pGetStyle()->vSetType(0);
    stOBJETPAGE o;
    o.nType = kTypeObjetImage;
    o.boite = {0, 0, 25400, 12700};
    o.pImage = pImage;
    vFixeProfondeurEcran(8);
    const stPICT p = stPict(sImage("image_8bits.rtf", o));
    vFixeProfondeurEcran(32);
    pImage->vRelease();
    // 96 pixels of one byte per row, 48 rows; 28 + 40 + 1024 + 4608 bytes of StretchDIB.
    EXPECT_NE(p.sTexte.find("\\bin0000005772 "), std::string::npos) << p.sTexte;
    ASSERT_EQ(p.sWMF.size(), 5772u);
    const std::string& w = p.sWMF;
    EXPECT_EQ(n32(w, 12), 2850u);
    EXPECT_EQ(n32(w, 66), 2850u);
    EXPECT_EQ(n16(w, 108), 8u);
    EXPECT_EQ(n32(w, 114), 4608u);
    EXPECT_EQ(n32(w, 126), 256u);
    // Entry 0xE0 of the table is pure red; the bottom-left pixel points at it.
    EXPECT_EQ(n32(w, 134 + 4 * 0xE0), 0x00FF0000u);
    EXPECT_EQ(uint8_t(w[134 + 1024]), 0xE0);
    EXPECT_EQ(sErreurLibwmf(w, "image_8bits.svg"), "");
}
