#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rtf/charset.h"
#include "rtf/police.h"

TEST(Charset, CodePages) {
    const struct {
        int nCharset, nCodePage;
    } tab[] = {
        {0, 1252},   {255, 1252}, {2, 42},     {128, 932},  {129, 949},  {130, 1361}, {134, 936},
        {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
        {204, 1251}, {222, 874},  {238, 1250}, {65001, 65001},
        {1, 0},      {77, 0},     {-1, 0},     {256, 0},
    };
    for (const auto& e : tab) EXPECT_EQ(nCodePageFromCharset(e.nCharset), e.nCodePage) << e.nCharset;
}

TEST(DescPolice, DefaultsAndLayout) {
    CDescPolice d;
    EXPECT_EQ(std::u16string(d.m_szNom), u"Arial");
    EXPECT_EQ(d.m_dwStyle, 1u);
    EXPECT_EQ(d.m_nTaille, 12);
    EXPECT_EQ(d.m_nAngle, 0);
    EXPECT_EQ(d.m_clrCouleur, 0xFFFFFFFDu);
    EXPECT_EQ(d.m_dwTailleDesc, 108u);
    EXPECT_EQ(d.m_nCharset, 1);
    EXPECT_EQ(d.nGetCompteur(), 0);

    CDescGlyphe g;
    EXPECT_EQ(g.m_dwTaille, 36u);
    EXPECT_EQ(g.m_clrCouleur, gclrDefaut);
    for (DWORD w : g.m_tabMots) EXPECT_EQ(w, 0u);
}

TEST(DescPolice, SetNomBounds) {
    CDescPolice d;
    d.vSetNom(u"0123456789012345678901234567890123456789");
    EXPECT_EQ(std::u16string(d.m_szNom), u"0123456789012345678901234567890");
    d.vSetNom(nullptr);
    EXPECT_EQ(d.m_szNom[0], 0);
}

TEST(DescPolice, ToLogFont) {
    CDescPolice d;
    d.vSetNom(u"Times New Roman");
    d.m_dwStyle = POLICE_GRAS | POLICE_SOULIGNE;
    d.m_nAngle = 45;
    LOGFONTW lf;
    std::memset(&lf, 0x5A, sizeof lf);
    d.vGetLogFont(&lf, 96);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, 450);
    EXPECT_EQ(lf.lfOrientation, 450);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 0);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 0);
    EXPECT_EQ(lf.lfCharSet, 1);
    EXPECT_EQ(lf.lfOutPrecision | lf.lfClipPrecision | lf.lfQuality | lf.lfPitchAndFamily, 0);
    EXPECT_EQ(std::u16string(lf.lfFaceName), u"Times New Roman");
    for (int i = 16; i < LF_FACESIZE; i++) EXPECT_EQ(lf.lfFaceName[i], 0); // zeroed whole

    d.m_nCharset = 0;
    d.vGetLogFont(&lf, 120);
    EXPECT_EQ(lf.lfCharSet, 0);
    EXPECT_EQ(lf.lfHeight, -20);
}

TEST(DescPolice, FromLogFont) {
    const struct {
        LONG nHauteur, nPoids;
        BYTE bItalique, bSouligne, bBarre;
        LONG nTaille;
        DWORD dwStyle;
    } tab[] = {
        {-16, 400, 0, 0, 0, 12, 0},
        {-13, 700, 0, 0, 0, 10, POLICE_GRAS}, // MulDiv rounds 9.75 to 10
        {-16, 600, 1, 0, 0, 12, POLICE_ITALIQUE}, // bold needs 700
        {-16, 900, 1, 1, 1, 12, POLICE_GRAS | POLICE_ITALIQUE | POLICE_SOULIGNE | POLICE_BARRE},
        {20, 400, 0, 0, 0, -15, 0},
    };
    for (const auto& e : tab) {
        LOGFONTW lf{};
        lf.lfHeight = e.nHauteur;
        lf.lfWeight = e.nPoids;
        lf.lfItalic = e.bItalique;
        lf.lfUnderline = e.bSouligne;
        lf.lfStrikeOut = e.bBarre;
        lf.lfCharSet = 204;
        lf.lfOrientation = 905;
        std::memcpy(lf.lfFaceName, u"Verdana", 16);
        CDescPolice d;
        d.vSetLogFont(&lf);
        EXPECT_EQ(d.m_nTaille, e.nTaille) << e.nHauteur;
        EXPECT_EQ(d.m_dwStyle, e.dwStyle) << e.nHauteur;
        EXPECT_EQ(d.m_clrCouleur, 0u);
        EXPECT_EQ(d.m_nCharset, 204);
        EXPECT_EQ(d.m_nAngle, 90);
        EXPECT_EQ(std::u16string(d.m_szNom), u"Verdana");
    }

    // A face that fills the whole record without a terminator keeps 31 units.
    LOGFONTW lf{};
    for (char16_t& c : lf.lfFaceName) c = u'x';
    CDescPolice d;
    d.vSetLogFont(&lf);
    EXPECT_EQ(std::u16string(d.m_szNom).size(), 31u);
}
