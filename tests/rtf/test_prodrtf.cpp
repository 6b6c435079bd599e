#include <gtest/gtest.h>

#include <string>

#include "rtf/gencss_rtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/prodrtf.h"
#include "tests/common/test_support.h"

namespace {

// A page's style list: it owns its records, and begins as the page generator begins it, with
// one empty record (font 0, the automatic colour).
struct CListeStyles : CListeStylesRTF {
    CListeStyles() {
        CGestCSS clVide;
        CGenCSS_RTF::nRechercheOuAjoute(*this, &clVide, CGenCSS_RTF::kModeStyle);
    }
    ~CListeStyles() { CGenCSS_RTF::vVideListe(*this); }
};

struct stPLAGE {
    DWORD nDebut = 0;
    BOOL bUtilise = FALSE;
    LONG nLongueur = 0;
};

using qxtest::sUtf8;

// Re-emits the RTF as a page object's content is re-emitted.
std::string sReemet(const std::string& sRTF, CListeStylesRTF* pListe, stPLAGE stPlage = {}, int* pbLu = nullptr) {
    CProdRTF clProd;
    clProd.vReinitialise();
    clProd.vSetPlage(stPlage.nDebut, stPlage.bUtilise, stPlage.nLongueur);
    clProd.vSetListeStyles(pListe);
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clProd);
    clLecteur.bSetBuffer(sRTF.data(), int(sRTF.size()));
    const int bLu = clLecteur.bLit();
    if (pbLu != nullptr) *pbLu = bLu;
    return sUtf8(clProd.psGetTexte());
}

} // namespace

TEST(ProdRTF, BodyKeepsItsWordsAndRenumbersFontsAndColours) {
    CListeStyles lst;
    const std::string s = sReemet(
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\viewkind4\\f0\\cf1 Hello\\par}",
        &lst);
    // Arial joins the list after the page's empty record; the empty colour entry is the page's
    // automatic one and red the first set colour.
    EXPECT_EQ(s, "{\\ansi \\deff0 \\f1 \\cf1 Hello\\par }");
    ASSERT_EQ(lst.nGetNombre(), 3);
    EXPECT_EQ(std::u16string(lst.pPositionne(1)[0]->psGetFontFamily()), u"Arial;");
    EXPECT_EQ(lst.pPositionne(2)[0]->dwGetColor(), 0x000000FFu);
}

TEST(ProdRTF, EntriesAlreadyInTheListAreFoundAgain) {
    CListeStyles lst;
    sReemet("{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue255;}x}", &lst);
    const int nAvant = lst.nGetNombre();
    // The second fragment numbers its fonts and colours the other way round.
    const std::string s = sReemet(
        "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
        "\\f1\\cf2 a\\f0\\cf1 b\\highlight2 c}",
        &lst);
    EXPECT_EQ(lst.nGetNombre(), nAvant + 2);
    EXPECT_EQ(s, "{\\f1 \\cf1 a\\f3 \\cf2 b\\highlight1 c}");
}

TEST(ProdRTF, BytesBeyondASCIIAndEscapesStayEscapes) {
    CListeStyles lst;
    EXPECT_EQ(sReemet("{\\rtf1 caf\xe9 \\'41\\'e9}", &lst), "{caf\\'e9 \\'41\\'e9}");
    // Control symbols are copied; a backslash before a byte beyond ASCII means nothing.
    EXPECT_EQ(sReemet("{\\rtf1 a\\~b\\-c\\\\d\\{e\\}\\\xe9}", &lst), "{a\\~b\\-c\\\\d\\{e\\}}");
}

TEST(ProdRTF, KeptRangeCountsCharactersAndCharacterWords) {
    CListeStyles lst;
    const std::string sRTF = "{\\rtf1 ab\\par cd\\i efgh\\i0\\par ij{\\b k}\\~}";
    // a b \par c d | e f g | h ...: formatting before the range stays, after it goes; braces
    // and control symbols always stay.
    EXPECT_EQ(sReemet(sRTF, &lst, {5, TRUE, 3}), "{\\i efg{}\\~}");
    EXPECT_EQ(sReemet(sRTF, &lst, {5, FALSE, 3}), "{\\i efgh\\i0 \\par ij{\\b k}\\~}");
    EXPECT_EQ(sReemet(sRTF, &lst, {0, TRUE, 3}), "{ab\\par {}\\~}");
    EXPECT_EQ(sReemet(sRTF, &lst), "{ab\\par cd\\i efgh\\i0 \\par ij{\\b k}\\~}");
    // Line ends are not characters, and are copied where the range stands.
    EXPECT_EQ(sReemet("{\\rtf1 ab\r\ncdef}", &lst, {2, TRUE, 2}), "{\r\ncd}");
}

TEST(ProdRTF, DocumentPartsLeaveNoTrace) {
    CListeStyles lst;
    EXPECT_EQ(sReemet("{\\rtf1 a{\\pict\\wmetafile8\\picw10 0102ff}b}", &lst), "{ab}");
    EXPECT_EQ(sReemet("{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}}a}", &lst), "{a}");
}

// The output is balanced whatever the input's groups: a "}" only for a written "{", the tables'
// inner groups and escapes write nothing, and groups left open are closed.
// The page's font table reads an entry's text bytes in its character set: the set goes with
// it; associated fonts are renumbered as fonts are.
TEST(ProdRTF, FontCharsetJoinsTheStyleList) {
    CListeStyles lst;
    const int nAvant = lst.nGetNombre();
    EXPECT_EQ(sReemet("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset128 MS Gothic;}{\\f1 Arial;}{\\f2\\fcharset999 X;}}"
                      "\\f0 a\\f1 b\\af0\\af7 c}",
                      &lst),
              "{\\f" + std::to_string(nAvant) + " a\\f" + std::to_string(nAvant + 1) + " b\\af" +
                  std::to_string(nAvant) + " c}");
    ASSERT_EQ(lst.nGetNombre(), nAvant + 3);
    EXPECT_EQ((*lst.pPositionne(nAvant))->nGetCharset(), 128);
    EXPECT_EQ((*lst.pPositionne(nAvant + 1))->nGetCharset(), 1); // no set: the record's default
    EXPECT_EQ((*lst.pPositionne(nAvant + 2))->nGetCharset(), 1);
}

TEST(ProdRTF, OutputIsBalanced) {
    CListeStyles lst;
    const struct {
        const char* pszRTF;
        const char* pszAttendu;
    } tab[] = {
        {"{\\rtf1{\\fonttbl{\\f0{\\*\\panose 020b0604020202020204}Arial;}{\\f1{\\*\\falt Helv}Caf\\'e9;}}\\f1 x}",
         "{\\f2 x}"},
        {"{\\rtf1{\\colortbl;\\red1{\\*\\x}\\green2\\blue3;}\\cf1 x}", "{\\cf1 x}"},
        {"{\\rtf1 {{\\b x}}y}", "{{\\b x}y}"},
        {"{\\rtf1 {\\b abc", "{{\\b abc}}"},
        {"{\\rtf1 {\\*\\generator W;}x}", "{{\\*\\generator W;}x}"},
        {"{\\rtf1 {}{{}}x}", "{x}"},
    };
    for (const auto& e : tab) {
        const std::string s = sReemet(e.pszRTF, &lst);
        EXPECT_EQ(s, e.pszAttendu) << e.pszRTF;
        EXPECT_EQ(qxtest::sDefautStructure(s), "") << e.pszRTF;
    }
}

TEST(ProdRTF, NumbersOutsideTheirTablesAreDropped) {
    CListeStyles lst;
    EXPECT_EQ(sReemet("{\\rtf1 \\f3 a\\cf9 b\\highlight2 c\\f-1 d}", &lst), "{abcd}");
    EXPECT_EQ(sReemet("{\\rtf1{\\fonttbl{\\f0 A;}}{\\colortbl;}\\f1 a\\f0 b\\cf1 c\\cf0 d}", &lst),
              "{a\\f1 bc\\cf0 d}");
    // A table of thousands of entries numbers its first 4096 only.
    std::string sGrand = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 5000; i++) sGrand += "{\\f" + std::to_string(i) + " F" + std::to_string(i) + ";}";
    sGrand += "}\\f4095 a\\f4096 b}";
    CListeStyles lstGrand;
    EXPECT_EQ(sReemet(sGrand, &lstGrand), "{\\f4096 ab}");
    EXPECT_EQ(lstGrand.nGetNombre(), 4097);
    // Without a style list nothing has a number.
    EXPECT_EQ(sReemet("{\\rtf1{\\fonttbl{\\f0 A;}}\\f0 a\\fs20 b}", nullptr), "{a\\fs20 b}");
}

// Every corpus document re-emits to balanced ASCII.
TEST(ProdRTF, CorpusReemitsBalancedASCII) {
    const auto tabFichiers = qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf");
    ASSERT_FALSE(tabFichiers.empty());
    for (const std::string& sFichier : tabFichiers) {
        CListeStyles lst;
        const std::string s = sReemet(qxtest::sLitFichier(sFichier), &lst, {3, TRUE, 200});
        const std::string sTout = sReemet(qxtest::sLitFichier(sFichier), &lst);
        for (const std::string* p : {&s, &sTout}) {
            EXPECT_TRUE(p->empty() || qxtest::sDefautStructure(*p).empty()) << sFichier;
            for (char c : *p) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << sFichier;
        }
    }
}
