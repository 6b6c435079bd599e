// The conversion service as sibling modules get it (pQueryProxy 1): HTML and RTF conversions,
// and PNG pictures inside RTF rewritten as metafiles that libwmf reads.
#include <gtest/gtest.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

#include <cstdio>
#include <cstring>
#include <tuple>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/records.h"
#include "module/convertisseur.h"
#include "module/entry.h"
#include "platform/paint/qxpaint.h"
#include "tests/common/test_support.h"

namespace {

struct stSUPPRIME {
    void operator()(IConvertisseurHtmlRtf* p) const { delete p; }
};
using PConvertisseur = std::unique_ptr<IConvertisseurHtmlRtf, stSUPPRIME>;

PConvertisseur pConvertisseur() { return PConvertisseur(static_cast<IConvertisseurHtmlRtf*>(pQueryProxy(1))); }

std::string sImages(const std::string& sRTF) {
    CXYStringA s;
    pConvertisseur()->vConvertitImagesPNG(sRTF.c_str(), s);
    return std::string(s.psz(), size_t(s.nLongueur()));
}

std::string sUtf8(const CXYStringW& s) {
    std::string r;
    for (int i = 0; i < s.nLongueur(); i++) qxtest::vAjouteUtf8(r, s[i]);
    return r;
}

// A 24-bit BMP file of the size, red on the left half, blue on the right.
std::string sBMP(int nL, int nH) {
    const int nLigne = (nL * 3 + 3) / 4 * 4;
    std::string s;
    auto v16 = [&](uint32_t v) {
        s += char(v & 0xFF);
        s += char((v >> 8) & 0xFF);
    };
    auto v32 = [&](uint32_t v) {
        v16(v & 0xFFFF);
        v16(v >> 16);
    };
    s += "BM";
    v32(uint32_t(54 + nLigne * nH));
    v32(0);
    v32(54);
    v32(40);
    v32(uint32_t(nL));
    v32(uint32_t(nH));
    v16(1);
    v16(24);
    for (int i = 0; i < 6; i++) v32(0);
    for (int y = 0; y < nH; y++) {
        for (int x = 0; x < nL; x++) s += x < nL / 2 ? std::string("\x00\x00\xFF", 3) : std::string("\xFF\x00\x00", 3);
        s.append(size_t(nLigne - nL * 3), '\0');
    }
    return s;
}

// The PNG file of such a picture, as the painting component saves it.
std::string sPNG(int nL, int nH) {
    const std::string sB = sBMP(nL, nH);
    IImage* p = qxpnt_ComposanteDeterministe()->pChargeImageMemoire(sB.data(), DWORD(sB.size()), 0);
    if (p == nullptr) return "";
    CSimpleBuffer cl;
    stPARAMIMAGE st;
    st.nFormat = stPARAMIMAGE::FORMAT_PNG;
    st.pImage = p;
    const BOOL b = p->bSauve(&cl, &st, nullptr);
    st.pImage = nullptr;
    p->vRelease();
    return b ? std::string(static_cast<const char*>(cl.pGetDonnees()), size_t(cl.nGetTaille())) : "";
}

std::string sHexa(const std::string& s, size_t nParLigne = 64) {
    std::string r;
    char sz[3];
    for (size_t i = 0; i < s.size(); i++) {
        if (i != 0 && i % nParLigne == 0) r += "\n";
        std::snprintf(sz, sizeof sz, "%02x", unsigned(uint8_t(s[i])));
        r += sz;
    }
    return r;
}

std::string sOctetsHexa(const std::string& s) {
    std::string r;
    int nHaut = -1;
    for (char c : s) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0) continue;
        if (nHaut < 0) {
            nHaut = v;
        } else {
            r += char(nHaut * 16 + v);
            nHaut = -1;
        }
    }
    return r;
}

// The metafile text the service makes for a picture of these bytes.
std::string sMetafichier(const std::string& sOctets) {
    IImage* p = qxpnt_ComposanteDeterministe()->pChargeImageMemoire(sOctets.data(), DWORD(sOctets.size()), 0);
    std::string s;
    if (p != nullptr) {
        EXPECT_TRUE(bTexteMetafichier(p, s));
        p->vRelease();
    }
    return s;
}

// "" when libwmf reads the metafile through, else what failed.
std::string sErreurLibwmf(const std::string& sWMF) {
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
    wmf_api_destroy(pAPI);
    return sErreur;
}

// The data of each picture group of an RTF: what follows its words and inner groups, up to
// its brace.
std::vector<std::string> tabDonneesPict(const std::string& s) {
    std::vector<std::string> tab;
    for (size_t i = s.find("{\\pict"); i != std::string::npos; i = s.find("{\\pict", i + 1)) {
        size_t j = i + 1;
        while (j < s.size()) {
            if (s[j] == '\\') {
                j++;
                while (j < s.size() && (isalnum(uint8_t(s[j])) || s[j] == '-')) j++;
                if (j < s.size() && s[j] == ' ') j++;
            } else if (s[j] == '{') {
                j = s.find('}', j) + 1;
            } else if (s[j] == '\r' || s[j] == '\n') {
                j++;
            } else {
                break;
            }
        }
        const size_t nFin = s.find('}', j);
        if (nFin != std::string::npos) tab.push_back(s.substr(j, nFin - j));
    }
    return tab;
}

} // namespace

TEST(ConvertisseurImages, SansImagePNGLeTexteResteLeMeme) {
    for (const std::string& s : {std::string("{\\rtf1 Bonjour\\par}"), std::string("{\\rtf1 a{\\*\\x\\pngblip} b}"),
                                std::string("{\\rtf1 \\\\pngblip}")})
        EXPECT_EQ(sImages(s), s);
    EXPECT_EQ(sImages(""), "");
    CXYStringA sSortie("reste");
    pConvertisseur()->vConvertitImagesPNG(nullptr, sSortie);
    EXPECT_TRUE(sSortie.bVide());
}

TEST(ConvertisseurImages, UneImageJPEGResteLaMeme) {
    // The JPEG of a corpus document (there through \bin), given here as hexadecimal.
    const std::string sCorpus =
        qxtest::sLitFichier(qxtest::sCorpus() + "/rtf/striprtf/rtf/BVWGT_20241227_W258_2227269_1_00_01.rtf");
    const size_t nBin = sCorpus.find("\\bin", sCorpus.find("\\jpegblip"));
    ASSERT_NE(nBin, std::string::npos);
    const size_t nBlanc = sCorpus.find(' ', nBin);
    const std::string sJPEG = sCorpus.substr(nBlanc + 1, std::stoul(sCorpus.substr(nBin + 4, nBlanc - nBin - 4)));
    ASSERT_EQ(sJPEG.substr(0, 3), "\xFF\xD8\xFF");
    const std::string s = "{\\rtf1 a{\\pict\\jpegblip " + sHexa(sJPEG) + "}b}";
    EXPECT_EQ(sImages(s), s);
    // Beside a PNG, which changes.
    const std::string sPlus =
        "{\\rtf1 a{\\pict\\jpegblip " + sHexa(sJPEG) + "}{\\pict\\pngblip " + sHexa(sPNG(3, 2)) + "}b}";
    const std::string r = sImages(sPlus);
    const size_t nJPEG = sPlus.find("}{");
    EXPECT_EQ(r.substr(0, nJPEG + 2), sPlus.substr(0, nJPEG + 2));
    EXPECT_EQ(r.find("\\pngblip"), std::string::npos);
    EXPECT_NE(r.find("\\wmetafile8"), std::string::npos);
}

// Each PNG's data is replaced where it stands, its label too, and nothing else moves.
TEST(ConvertisseurImages, DeuxPNGDeviennentDeuxMetafichiers) {
    const std::string p1 = sPNG(4, 2), p2 = sPNG(2, 6);
    ASSERT_FALSE(p1.empty());
    const std::string s = "{\\rtf1 A{\\pict\\pngblip\\picw4\\pich2\r\n" + sHexa(p1) + "\r\n}B\\par {\\pict{\\*\\blipuid 1}\\pngblip " +
                          sHexa(p2) + "}C}";
    const std::string r = sImages(s);
    const std::string sAttendu = "{\\rtf1 A{\\pict\\wmetafile8\\picw4\\pich2\r\n" + sMetafichier(p1) +
                                 "}B\\par {\\pict{\\*\\blipuid 1}\\wmetafile8 " + sMetafichier(p2) + "}C}";
    EXPECT_EQ(r, sAttendu);
    const std::vector<std::string> tab = tabDonneesPict(r);
    ASSERT_EQ(tab.size(), 2u);
    for (const std::string& sPict : tab) EXPECT_EQ(sErreurLibwmf(sOctetsHexa(sPict)), "");
}

// The records of a 2 x 2 picture: 18-byte header, origin, extent, the StretchDIB record with
// its 40-byte bitmap header, the end; 40 bytes a line.
TEST(ConvertisseurImages, MetafichierDUneImageDeDeuxSurDeux) {
    const std::string r = sImages("{\\rtf1{\\pict\\pngblip " + sHexa(sPNG(2, 2)) + "}}");
    const std::vector<std::string> tab = tabDonneesPict(r);
    ASSERT_EQ(tab.size(), 1u);
    std::vector<std::string> tabLignes;
    for (size_t i = 0; i < tab[0].size();) {
        size_t j = tab[0].find("\r\n", i);
        ASSERT_NE(j, std::string::npos);
        tabLignes.push_back(tab[0].substr(i, j - i));
        i = j + 2;
    }
    ASSERT_GE(tabLignes.size(), 6u);
    // BMP of 54 + 2 rows of 8 bytes: the record is (70 + 14) / 2 = 42 words, the file 64.
    EXPECT_EQ(tabLignes[0], "010009000003400000000000" "2A0000000000");
    EXPECT_EQ(tabLignes[1], "050000000B0200000000");
    EXPECT_EQ(tabLignes[2], "050000000C0202000200");
    EXPECT_EQ(tabLignes[3].substr(0, 20), "2A000000430F2000CC00");
    EXPECT_EQ(tabLignes[4].substr(0, 8), "28000000");
    EXPECT_EQ(tabLignes.back(), "030000000000");
    for (const std::string& l : tabLignes) EXPECT_LE(l.size(), 80u);
    EXPECT_EQ(sErreurLibwmf(sOctetsHexa(tab[0])), "");
}

// A failed save keeps the picture as it was, label and bytes; so does a picture read through
// \bin and one whose group does not say PNG.
TEST(ConvertisseurImages, ImagesLaisseesTellesQuelles) {
    const std::string p = sPNG(2, 2);
    const std::string sHex = "{\\rtf1{\\pict\\pngblip " + sHexa(p) + "}}";
    qxpnt_FixeEchecsSauvegarde(1);
    EXPECT_EQ(sImages(sHex), sHex);
    qxpnt_FixeEchecsSauvegarde(0);
    EXPECT_NE(sImages(sHex), sHex);

    // Raw bytes reach the service up to their first NUL, and are never taken for hexadecimal.
    const std::string sBin = "{\\rtf1{\\pict\\pngblip\\bin" + std::to_string(p.size()) + " " + p + "}x}";
    EXPECT_EQ(sImages(sBin), std::string(sBin.c_str()));
    const std::string sBinHexa = "{\\rtf1{\\pict\\pngblip\\bin4 89504e470d}x}";
    EXPECT_EQ(sImages(sBinHexa), sBinHexa);
    const std::string sSansMot = "{\\rtf1 \\pngblip{\\pict " + sHexa(p) + "}}";
    EXPECT_EQ(sImages(sSansMot), sSansMot);
}

TEST(ConvertisseurImages, ImagesDeSimplepng) {
    const std::string s = qxtest::sLitFichier(qxtest::sCorpus() + "/rtf/rtfjs/simplepng/source.rtf");
    ASSERT_NE(s.find("\\pngblip"), std::string::npos);
    const std::string r = sImages(s);
    EXPECT_EQ(r.find("\\pngblip"), std::string::npos);
    const std::vector<std::string> tab = tabDonneesPict(r);
    ASSERT_FALSE(tab.empty());
    for (const std::string& sPict : tab) EXPECT_EQ(sErreurLibwmf(sOctetsHexa(sPict)), "");
    qxtest::sEcritSortie("module/simplepng_wmf.rtf", r);
}

// A picture of any size that counts its saves.
class CImageFactice final : public IImage {
public:
    CImageFactice(int nL, int nH) : m_nL(nL), m_nH(nH) {}
    int m_nL, m_nH, m_nSauvegardes = 0;
    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return 1; }
    int nReserve2() override { return 0; }
    int nReserve3() override { return 0; }
    int nReserve4() override { return 0; }
    int nReserve5() override { return 0; }
    void vSetRectangle(const stRECTANGLE*) override {}
    void vGetRectangle(stRECTANGLE*) override {}
    int nGetLargeur() override { return m_nL; }
    int nGetHauteur() override { return m_nH; }
    BOOL bEstVide() override { return FALSE; }
    void vDessine(HDC) override {}
    const WCHAR* pszGetFormat() override { return u"PNG"; }
    BOOL bChargeFichier(const WCHAR*, int, int, CXError*) override { return FALSE; }
    IStyleImage* pGetStyle() override { return nullptr; }
    int nReserve15() override { return 0; }
    int nReserve16() override { return 0; }
    int nReserve17() override { return 0; }
    int nReserve18() override { return 0; }
    int nReserve19() override { return 0; }
    int nReserve20() override { return 0; }
    int nReserve21() override { return 0; }
    int nReserve22() override { return 0; }
    int nReserve23() override { return 0; }
    int nReserve24() override { return 0; }
    int nReserve25() override { return 0; }
    int nGetFormatSauvegarde(int, int) override { return stPARAMIMAGE::FORMAT_PNG; }
    // A 1 x 1 BMP whatever the size: only the sides are under test.
    BOOL bSauve(CSimpleBufferBase* pBuffer, stPARAMIMAGE* pParam, CXError*) override {
        m_nSauvegardes++;
        if (pParam->nFormat != stPARAMIMAGE::FORMAT_BMP) return FALSE;
        const std::string s = sBMP(1, 1);
        pBuffer->vRedimensionne(int(s.size()));
        std::memcpy(pBuffer->pGetDonnees(), s.data(), s.size());
        return TRUE;
    }
    BOOL bCharge(const CSimpleConstBufferBase*, int, CXError*) override { return FALSE; }
};

// A side that does not fit the metafile's 16-bit words keeps the picture as it is, unsaved.
TEST(ConvertisseurImages, CotesDuMetafichier) {
    for (const auto& [nL, nH, bAttendu] : {std::tuple{32767, 1, true}, std::tuple{1, 32767, true},
                                          std::tuple{32768, 1, false}, std::tuple{1, 32768, false},
                                          std::tuple{0, 5, false}, std::tuple{-3, 5, false}}) {
        CImageFactice cl(nL, nH);
        std::string s;
        EXPECT_EQ(bTexteMetafichier(&cl, s), bAttendu) << nL << " x " << nH;
        EXPECT_EQ(cl.m_nSauvegardes, bAttendu ? 1 : 0);
        EXPECT_EQ(s.empty(), !bAttendu);
    }
    std::string s;
    EXPECT_FALSE(bTexteMetafichier(nullptr, s));
}

TEST(ConvertisseurTextes, HTMLEtRTF) {
    PConvertisseur p = pConvertisseur();
    CXYStringW s;
    p->vHTMLVersTexte(u"\n\n<a", -1, 0, s);
    EXPECT_TRUE(s.bVide());
    p->vHTMLVersRTF(u"\n\n<a", -1, 0, s);
    EXPECT_TRUE(s.bVide());
    p->vRTFVersHTML(u"", 0, s);
    EXPECT_TRUE(s.bVide());
    p->vRTFVersHTML(nullptr, 0, s);
    EXPECT_TRUE(s.bVide());

    p->vHTMLVersTexte(u"<p>un</p><p>deux \u00e9</p>", 65001, 0, s);
    EXPECT_NE(sUtf8(s).find("deux \u00e9"), std::string::npos) << sUtf8(s);
    p->vHTMLVersRTF(u"<b>gras</b>", -1, 0, s);
    EXPECT_EQ(sUtf8(s).rfind("{\\rtf1", 0), 0u) << sUtf8(s);
    EXPECT_NE(sUtf8(s).find("gras"), std::string::npos);
    p->vRTFVersHTML(u"{\\rtf1 Bonjour\\par}", 0, s);
    EXPECT_NE(sUtf8(s).find("Bonjour"), std::string::npos);
    EXPECT_NE(sUtf8(s).find("<body"), std::string::npos) << sUtf8(s);
    p->vRTFVersTexte(u"{\\rtf1 un\\par deux}", s);
    EXPECT_EQ(sUtf8(s).substr(0, 7), "un\r\ndeu") << sUtf8(s);
    p->vRTFVersTexte(u"", s);
    EXPECT_TRUE(s.bVide());
}

// The label is the picture group's own word: one in an inner group, an escaped one or one with
// a parameter labels nothing; an escaped brace closes no group; a picture group behind deep
// nesting is still found.
TEST(ConvertisseurImages, MotDuGroupe) {
    const std::string h = sHexa(sPNG(2, 2));
    struct stCAS {
        std::string sRTF;
        bool bReecrit;
    };
    const std::vector<stCAS> tabCas = {
        {"{\\rtf1{\\pict\\pngblip " + h + "}}", true},
        {"{\\rtf1{\\pict{\\*\\x\\pngblip}" + h + "}}", false},
        {"{\\rtf1{\\pict\\\\pngblip " + h + "}}", false},
        {"{\\rtf1{\\pict\\pngblip1 " + h + "}}", false},
        {"{\\rtf1{\\pict\\pngblipx " + h + "}}", false},
        {"{\\rtf1{\\pict\\pngblip\\}x " + h + "}}", true},
        {"{\\rtf1{\\pict\\pngblip{\\*\\blipuid 12}{\\*\\y{}}\r\n" + h + "\r\n}}", true},
        {std::string(200, '{') + "\\rtf1{\\pict\\pngblip " + h + "}" + std::string(200, '}'), true},
    };
    for (const stCAS& c : tabCas) {
        const std::string r = sImages(c.sRTF);
        EXPECT_EQ(r != c.sRTF, c.bReecrit) << c.sRTF.substr(0, 60);
        if (c.bReecrit) {
            EXPECT_EQ(r.find("\\pngblip"), std::string::npos);
            EXPECT_EQ(qxtest::sDefautStructure(r), qxtest::sDefautStructure(c.sRTF));
        }
    }
}

// Pictures in table cells and far down the page are rewritten too.
TEST(ConvertisseurImages, ImagesDansUnTableauEtPlusBas) {
    const std::string h = sHexa(sPNG(2, 2));
    std::string s = "{\\rtf1\\trowd\\cellx2000\\cellx4000 a\\cell{\\pict\\pngblip " + h + "}\\cell\\row ";
    for (int i = 0; i < 200; i++) s += "ligne\\par ";
    s += "{\\pict\\pngblip " + h + "}}";
    const std::string r = sImages(s);
    EXPECT_EQ(r.find("\\pngblip"), std::string::npos);
    EXPECT_EQ(tabDonneesPict(r).size(), 2u);
    for (const std::string& sPict : tabDonneesPict(r)) EXPECT_EQ(sErreurLibwmf(sOctetsHexa(sPict)), "");
}
