/*
 * Checks the font descriptor, the charset table and the font cache without drawing text. The
 * descriptor is filled from a LOGFONTW or written out to one, so sizes, styles, angle and face
 * name are checked in both directions. The cache tests rebuild the hash by hand, then store
 * counted stub fonts under two keys of one bucket. The stubs report their own destruction, which
 * shows who owns the reference once the table goes out of scope.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rtf/cachepolice.h"
#include "rtf/charset.h"
#include "rtf/police.h"

// Charsets with no page of their own give 0, and so do values outside the byte range, such as -1
// and 256. 65001 is accepted as a charset and comes back unchanged.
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

// The 40-unit name is cut to 31 units, which leaves room for the terminator, and a null name
// empties the field instead of keeping the previous one.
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
    // The record starts as non-zero rubbish, so a field that vGetLogFont leaves unset fails the
    // checks below.
    std::memset(&lf, 0x5A, sizeof lf);
    d.vGetLogFont(&lf, 96);
    // Points become pixels with a minus sign, which in a LOGFONTW asks for character height: 12 *
    // 96 / 72 = 16, and at 120 dots per inch 12 * 120 / 72 = 20.
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWidth, 0);
    // LOGFONTW angles are in tenths of a degree, so 45 becomes 450.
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
    // A size is the negated height times 72 / 96, so -16 gives 12 and a positive height of 20
    // gives -15.
    for (const auto& e : tab) {
        LOGFONTW lf{};
        lf.lfHeight = e.nHauteur;
        lf.lfWeight = e.nPoids;
        lf.lfItalic = e.bItalique;
        lf.lfUnderline = e.bSouligne;
        lf.lfStrikeOut = e.bBarre;
        lf.lfCharSet = 204;
        lf.lfOrientation = 905;
        // Seven letters and the terminator make 8 units, hence 16 bytes.
        std::memcpy(lf.lfFaceName, u"Verdana", 16);
        CDescPolice d;
        d.vSetLogFont(&lf);
        EXPECT_EQ(d.m_nTaille, e.nTaille) << e.nHauteur;
        EXPECT_EQ(d.m_dwStyle, e.dwStyle) << e.nHauteur;
        // A LOGFONTW carries no colour, so the descriptor's default is replaced by 0.
        EXPECT_EQ(d.m_clrCouleur, 0u);
        EXPECT_EQ(d.m_nCharset, 204);
        // The angle is read from lfOrientation, as lfEscapement is 0 here; 905 tenths lose their
        // fraction and give 90.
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

namespace {

// Starts with one reference, its creator's, and counts its destruction through a pointer that must
// outlive it.
struct CPoliceTest : IPolice {
    int* pnLiberations;
    LONG nRefs = 1;
    explicit CPoliceTest(int* p) : pnLiberations(p) {}
    LONG vAddRef() override { return ++nRefs; }
    LONG vRelease() override {
        LONG n = --nRefs;
        if (n == 0) {
            ++*pnLiberations;
            delete this;
        }
        // The count is returned from a local because the object may already be deleted.
        return n;
    }
    void vSetLogFont(const LOGFONTW*) override {}
    void vGetLogFont(LOGFONTW*) override {}
    void vGetMetriques(stMETRIQUESPOLICE*, IContexteDessin*) override {}
    BOOL bMesureTexte(IContexteDessin*, const WCHAR*, int, SIZE*) override { return FALSE; }
    BOOL bMesureAvances(IContexteDessin*, const WCHAR*, int, double*) override { return FALSE; }
    BOOL bMesureEncre(IContexteDessin*, const WCHAR*, int, RECT*) override { return FALSE; }
    virtual ~CPoliceTest() = default;
};

LOGFONTW lfFace(const char16_t* psz, LONG nHauteur = -16) {
    LOGFONTW lf{};
    lf.lfHeight = nHauteur;
    lf.lfWeight = 400;
    // Stopping at 31 units keeps the last one zero, so the name is terminated whatever its length.
    for (int i = 0; psz[i] != 0 && i < 31; i++) lf.lfFaceName[i] = psz[i];
    return lf;
}

} // namespace

TEST(HashTableFont, HashOfBytes) {
    CHashTableFont t;
    EXPECT_EQ(t.nGetNbAlveoles(), 31u);
    LOGFONTW lf{};
    // All 28 leading bytes zero: h = 0 ^ 0 ^ 1 ... ^ 27 step by step.
    uint32_t h = 0;
    // Zero bytes still change the hash, since each step also mixes in the byte's index.
    for (uint32_t i = 0; i < 28; i++) h = (h + 0) ^ i;
    EXPECT_EQ(t.dwHash(&lf), h);
    lf.lfHeight = -16; // bytes F0 FF FF FF
    lf.lfFaceName[0] = u'A';
    h = 0;
    const uint8_t tab[] = {0xF0, 0xFF, 0xFF, 0xFF};
    uint32_t i = 0;
    for (uint8_t b : tab) h = (h + b) ^ i++;
    for (; i < 28; i++) h = h ^ i;
    // The face name starts at byte 28 and adds two bytes per unit, low byte first, up to its
    // terminator.
    h = (h + 0x41) ^ 28;
    h = (h + 0) ^ 29;
    EXPECT_EQ(t.dwHash(&lf), h);
}

TEST(HashTableFont, SameBucketStaysDistinct) {
    int nLiberations = 0;
    {
        CHashTableFont t;
        // Find two faces of one bucket.
        LOGFONTW a = lfFace(u"Arial");
        const DWORD nAlveole = t.dwHash(&a) % 31;
        LOGFONTW b{};
        bool bTrouve = false;
        for (int k = 0; k < 2000 && !bTrouve; k++) {
            std::u16string s = u"Arial Black " + std::u16string(1, char16_t(u'A' + k % 26)) +
                               std::u16string(1, char16_t(u'a' + k / 26 % 26));
            b = lfFace(s.c_str());
            bTrouve = t.dwHash(&b) % 31 == nAlveole && !t.bEgal(&a, &b);
        }
        ASSERT_TRUE(bTrouve);
        auto* pa = new CPoliceTest(&nLiberations);
        auto* pb = new CPoliceTest(&nLiberations);
        ASSERT_TRUE(t.bAjouteCopie(&a, pa));
        // The bucket already holds the first font, so a miss here proves that keys are compared
        // and not just their buckets.
        EXPECT_EQ(t.pCherche(&b), nullptr);
        ASSERT_TRUE(t.bAjouteCopie(&b, pb));
        EXPECT_EQ(t.pCherche(&a), pa);
        EXPECT_EQ(t.pCherche(&b), pb);
        // A different height or a face of another length is another key.
        LOGFONTW c = lfFace(u"Arial", -13);
        EXPECT_EQ(t.pCherche(&c), nullptr);
        LOGFONTW d = lfFace(u"Aria");
        EXPECT_EQ(t.pCherche(&d), nullptr);
        // Units after the terminator do not count.
        LOGFONTW e = a;
        e.lfFaceName[10] = u'z';
        // "Arial" ends at unit 5, so a stray letter at unit 10 changes neither the hash nor the
        // comparison.
        EXPECT_EQ(t.pCherche(&e), pa);
        EXPECT_EQ(nLiberations, 0);
    }
    // Each stub had one reference and nobody here releases it: bAjouteCopie takes it over, and
    // pCherche returns the pointer without adding one.
    EXPECT_EQ(nLiberations, 2); // the table released both
}
