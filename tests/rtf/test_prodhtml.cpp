#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/win/codepage.h"
#include "rtf/prodhtml.h"
#include "tests/common/mots_support.h"
#include "tests/common/test_support.h"
#include "tests/rtf/mots_voisins.h"
#include "rtf/lecteurrtf.h"
#include "rtf/motclertf.h"

namespace {

int nLitRTF(ITraiteRTF* pTraite, const std::string& sOctets) {
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(pTraite);
    if (!clLecteur.bSetBuffer(sOctets.data(), int(sOctets.size()))) return 0;
    return clLecteur.bLit();
}

std::string sUtf8(const char16_t* psz) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, psz, -1, nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n > 0 ? n : 1), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, psz, -1, s.data(), n, nullptr, nullptr);
    s.resize(s.size() - 1);
    return s;
}

std::string sConvertit(const std::string& sRTF) {
    CProdHTML::vReinitialiseDefauts();
    CProdHTMLEx clProd;
    nLitRTF(&clProd, sRTF);
    return sUtf8(clProd.psGetResultat());
}

} // namespace

namespace {

// The text a browser shows for the producer's HTML: tags dropped (block ends and line
// breaks as blanks), entities decoded, numeric references 128-159 read as Windows-1252
// as browsers do.
std::u16string sTexteHTML(const std::u16string& h) {
    static const struct {
        const char16_t* pszNom;
        char16_t c;
    } tabEntites[] = {{u"nbsp", 0xA0},   {u"quot", u'"'},   {u"amp", u'&'},    {u"lt", u'<'},
                      {u"gt", u'>'},     {u"trade", 0x2122}, {u"rsquo", 0x2019}, {u"deg", 0xB0},
                      {u"agrave", 0xE0}, {u"ccedil", 0xE7}, {u"egrave", 0xE8}, {u"eacute", 0xE9},
                      {u"ecirc", 0xEA},  {u"ugrave", 0xF9}};
    std::u16string r;
    for (size_t i = 0; i < h.size();) {
        if (h[i] == u'<') {
            size_t j = h.find(u'>', i);
            if (j == std::u16string::npos) j = h.size() - 1;
            const std::u16string t = h.substr(i, j - i + 1);
            if (t.rfind(u"<br", 0) == 0 || t.rfind(u"</div", 0) == 0 || t.rfind(u"<div", 0) == 0 || t.rfind(u"<li", 0) == 0)
                r += u' ';
            i = j + 1;
        } else if (h[i] == u'&') {
            const size_t j = h.find(u';', i);
            const std::u16string n = j == std::u16string::npos ? u"" : h.substr(i + 1, j - i - 1);
            char16_t c = 0;
            if (n.size() > 1 && n[0] == u'#') {
                unsigned v = 0;
                for (size_t k = 1; k < n.size(); k++) v = v * 10 + unsigned(n[k] - u'0');
                c = (v >= 0x80 && v < 0xA0) ? wcCp1252(BYTE(v)) : char16_t(v);
            } else {
                for (const auto& e : tabEntites)
                    if (n == e.pszNom) c = e.c;
            }
            if (c != 0) {
                r += c;
                i = j + 1;
            } else {
                r += h[i++];
            }
        } else {
            r += h[i++];
        }
    }
    return r;
}

using qxtest::sDepuisUtf8;
using qxtest::tabMots;

} // namespace

// Golden files: tests/data/oldhtml/NAME.rtf converts to exactly NAME.html (UTF-8, one
// final line end allowed in the file); where NAME.txt exists, the HTML's text is exactly
// that text, blanks aside. Every conversion starts from empty defaults.
class GoldenProdHTML : public testing::TestWithParam<std::string> {};

TEST_P(GoldenProdHTML, Convertit) {
    const std::string& s = GetParam();
    const std::string sNom = s.substr(s.rfind('/') + 1, s.size() - s.rfind('/') - 5);
    const std::string sObtenu = sConvertit(qxtest::sLitFichier(s));
    std::string sAttendu = qxtest::sLitFichier(s.substr(0, s.size() - 4) + ".html");
    if (!sAttendu.empty() && sAttendu.back() == '\n') sAttendu.pop_back();
    if (sObtenu != sAttendu)
        ADD_FAILURE() << sNom << ": output differs, actual in " << qxtest::sEcritSortie("oldhtml/" + sNom + ".html", sObtenu);
    // Documents in the style of word processors: no character of NAME.txt is lost.
    const std::string sTexte = qxtest::sLitFichier(s.substr(0, s.size() - 4) + ".txt");
    if (sTexte.empty()) return;
    std::u16string sVu, sVoulu;
    for (const auto& m : tabMots(sTexteHTML(sDepuisUtf8(sObtenu)))) sVu += (sVu.empty() ? u"" : u" ") + m;
    for (const auto& m : tabMots(sDepuisUtf8(sTexte))) sVoulu += (sVoulu.empty() ? u"" : u" ") + m;
    EXPECT_EQ(sUtf8(sVu.c_str()), sUtf8(sVoulu.c_str())) << sNom;
}

namespace {

// The other converters' conventions, taken out of their texts for every file: striprtf writes
// "|" between table cells (the producer writes blanks) and appends ("target") to a hyperlink's
// text (the producer keeps the target in the A element).
std::u16string sSansConventions(std::u16string s) {
    std::u16string r;
    for (size_t i = 0; i < s.size(); i++) {
        const char16_t c = s[i];
        if (c == u'(' && i + 1 < s.size() && s[i + 1] == u'"') {
            const size_t j = s.find(u"\")", i + 2);
            if (j != std::u16string::npos) {
                i = j + 1;
                continue;
            }
        }
        r += c == u'|' ? u' ' : c;
    }
    return r;
}

// What the producer's rules make of these documents, file by file, against the other
// converter's rendering.
const std::vector<qxtest::stECART> gtabEcartsProdHTML = {
    {"encoding", "*Text2:*", "a file holding more than one document: the reader stops at the end of the first", true},
    {"sample", "·", "list bullets stand in \\pntext groups, which the producer skips"},
};

} // namespace

// Every corpus file converts; the words of the rendering that comes with it (striprtf's text,
// rtf.js's HTML) appear in the producer's HTML text in order, but for the listed differences.
class CorpusProdHTML : public testing::TestWithParam<std::string> {};

TEST_P(CorpusProdHTML, Convertit) {
    const std::string& s = GetParam();
    const std::string sHTML = sConvertit(qxtest::sLitFichier(s));
    std::string sNom, sAttendu;
    std::u16string sTexteAttendu;
    if (const size_t n = s.rfind("/striprtf/rtf/"); n != std::string::npos) {
        sNom = s.substr(n + 14, s.size() - n - 14 - 4);
        sAttendu = qxtest::sLitFichier(s.substr(0, n) + "/striprtf/text/" + sNom + ".txt");
        sTexteAttendu = sSansConventions(sDepuisUtf8(sAttendu));
    } else if (const size_t m = s.rfind("/rtfjs/"); m != std::string::npos) {
        sNom = s.substr(m + 7, s.rfind('/') - m - 7);
        sAttendu = qxtest::sLitFichier(s.substr(0, s.rfind('/')) + "/expected.html");
        // rtf.js draws metafile pictures as SVG, with the texts they hold; the producer skips
        // pictures.
        for (size_t k; (k = sAttendu.find("<svg")) != std::string::npos;) {
            const size_t f = sAttendu.find("</svg>", k);
            sAttendu.erase(k, f == std::string::npos ? std::string::npos : f + 6 - k);
        }
        sTexteAttendu = sTexteHTML(sDepuisUtf8(sAttendu));
    }
    if (sAttendu.empty()) return;
    const std::string sDefauts = qxtest::sCompareMots(sNom, sTexteAttendu, sTexteHTML(sDepuisUtf8(sHTML)), gtabEcartsProdHTML);
    if (!sDefauts.empty()) {
        qxtest::sEcritSortie("oldhtml/corpus/" + sNom + ".html", sHTML);
        ADD_FAILURE() << sNom << ":" << sDefauts;
    }
}

// The comparison itself: words run together on either side match, a lost word or a listed text
// that is not there fails.
TEST(CorpusProdHTML, ComparaisonDesMots) {
    const std::vector<qxtest::stECART> tabEcarts = {{"f", "(drop me)", "test"}, {"g", "absent", "test"}};
    struct {
        const char* pszFichier;
        const char16_t* pszAttendu;
        const char16_t* pszObtenu;
        bool bAccord;
    } const tab[] = {
        {"h", u"pro ject is  here", u"project is here and more", true},
        {"h", u"*TITLE x", u"* TITLE  x", true},
        {"f", u"a \u2019b\u2019 (drop me) c", u"a 'b' c", true},
        {"h", u"a b c", u"a c", false},
        {"h", u"a b c", u"c b a", false},
        {"h", u"b", u"ab", false},
        {"g", u"a", u"a", false},
    };
    for (const auto& c : tab)
        EXPECT_EQ(qxtest::sCompareMots(c.pszFichier, c.pszAttendu, c.pszObtenu, tabEcarts).empty(), c.bAccord)
            << sUtf8(c.pszAttendu);
}

std::string sNomFichier(const testing::TestParamInfo<std::string>& info) {
    const std::string& p = info.param;
    const std::string sDonnees = qxtest::sDonnees() + "/oldhtml/";
    std::string s = p.rfind(sDonnees, 0) == 0 ? p.substr(sDonnees.size()) : p.substr(qxtest::sCorpus().size() + 1);
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Fichiers, GoldenProdHTML,
                         testing::ValuesIn(qxtest::tabFichiers(qxtest::sDonnees() + "/oldhtml", ".rtf")), sNomFichier);
INSTANTIATE_TEST_SUITE_P(Corpus, CorpusProdHTML, testing::ValuesIn(qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf")),
                         sNomFichier);

namespace {

// A conversion that keeps whatever defaults earlier conversions left.
std::string sConvertitSansRemise(const std::string& sRTF, bool bCodePage1252 = false) {
    CProdHTMLEx clProd;
    clProd.vSetCodePage1252(bCodePage1252);
    nLitRTF(&clProd, sRTF);
    return sUtf8(clProd.psGetResultat());
}

} // namespace

TEST(ProdHTML, CodePage1252FlagDecodesCharsetTextAs1252) {
    CProdHTML::vReinitialiseDefauts();
    const std::string sRTF = "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Cyr;}}\\f0\\fs24 \\'cf\\'f0}";
    EXPECT_EQ(sConvertitSansRemise(sRTF), "<div><font Style=\"Font: 16px Cyr; color:#000000;\">Пр</font></div>");
    EXPECT_EQ(sConvertitSansRemise(sRTF, true), "<div><font Style=\"Font: 16px Cyr; color:#000000;\">Ïð</font></div>");
}

TEST(ProdHTML, DefaultFaceCarriesOver) {
    CProdHTML::vReinitialiseDefauts();
    sConvertitSansRemise("{\\rtf1{\\fonttbl{\\f0\\fcharset204 Verdana;}{\\f1 Other;}}x}");
    char16_t szFace[32];
    LONG nCharset = -1;
    CProdHTML::vLitDefauts(szFace, nCharset);
    EXPECT_EQ(std::u16string(szFace), u"Verdana");
    EXPECT_EQ(nCharset, 204);
    // A document without a font table takes the face and, after \plain, the charset.
    EXPECT_EQ(sConvertitSansRemise("{\\rtf1\\fs24 a}"), "<font Style=\"Font: 16px Verdana; color:#000000;\">a</font>");
    // A face longer than 31 units is cut for the defaults, not for the document's own use.
    sConvertitSansRemise("{\\rtf1{\\fonttbl{\\f0 0123456789012345678901234567890123456789;}}x}");
    CProdHTML::vLitDefauts(szFace, nCharset);
    EXPECT_EQ(std::u16string(szFace).size(), 31u);
    CProdHTML::vReinitialiseDefauts();
}

TEST(ProdHTML, DefaultsAreNeverTornBetweenThreads) {
    // Each conversion writes its own first face; a reader sees one of them whole.
    CProdHTML::vReinitialiseDefauts();
    const std::string a = "{\\rtf1{\\fonttbl{\\f0 Aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa;}}\\fs24 x}";
    const std::string b = "{\\rtf1{\\fonttbl{\\f0 Bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb;}}\\fs24 x}";
    std::atomic<bool> bTorn{false};
    auto fn = [&](const std::string& s) {
        for (int i = 0; i < 300; i++) {
            sConvertitSansRemise(s);
            char16_t szFace[32];
            LONG nCharset;
            CProdHTML::vLitDefauts(szFace, nCharset);
            const std::u16string f(szFace);
            if (f != u"A" + std::u16string(30, u'a') && f != u"B" + std::u16string(30, u'b'))
                bTorn = true;
        }
    };
    std::thread t1(fn, a), t2(fn, b);
    t1.join();
    t2.join();
    EXPECT_FALSE(bTorn);
    CProdHTML::vReinitialiseDefauts();
}

TEST(ProdHTML, BodyElementForTheConversionService) {
    CProdHTML::vReinitialiseDefauts();
    CProdHTMLEx clProd;
    clProd.vSetCorps(1);
    nLitRTF(&clProd, "{\\rtf1 x}");
    EXPECT_EQ(sUtf8(clProd.psGetResultat()), "<body topmargin=1 leftmargin=1 marginwidth=1 marginheight=1>x</body>");
    // Without a read there is no result.
    CProdHTMLEx clVide;
    EXPECT_EQ(sUtf8(clVide.psGetResultat()), "");
}

TEST(ProdHTML, FileProducerWritesAPage) {
    CProdHTML::vReinitialiseDefauts();
    const std::string sChemin = qxtest::sEcritSortie("oldhtml/page.html", "old content to be replaced");
    CProdHTML clProd;
    std::u16string sNom(sChemin.begin(), sChemin.end());
    clProd.vSetNomSortie(sNom.c_str());
    clProd.vSetTitre(u"T");
    clProd.vSetImageFond(u"a\"b.png");
    clProd.vSetCouleurFond(0x123456);
    ASSERT_EQ(nLitRTF(&clProd, "{\\rtf1 a&b}"), 1);
    const std::string s = qxtest::sLitFichier(sChemin);
    std::u16string u;
    for (size_t i = 0; i + 1 < s.size(); i += 2) u += char16_t(BYTE(s[i]) | (BYTE(s[i + 1]) << 8));
    EXPECT_EQ(sUtf8(u.c_str()),
              "<html><head><script type=\"text/javascript\" language=\"JavaScript1.2\" src=\"DynPopup.js\" "
              "x-save-method=\"compute-relative\"></script><title>T</title></head>"
              "<body bgcolor=\"123456\" background=\"a&quot;b.png\">a&amp;b</div></body></html>");
}

// Input that tries to exhaust or overflow: deep groups, huge parameters, many fonts and
// colours, long names, random bytes. Every one converts without a fault.
TEST(ProdHTML, HostileInput) {
    std::string sProfond = "{\\rtf1{\\fonttbl{\\f0 A;}}";
    for (int i = 0; i < 50000; i++) sProfond += "{\\b x";
    sProfond += "}";
    std::string sPolices = "{\\rtf1{\\fonttbl";
    for (int i = 0; i < 3000; i++) sPolices += "{\\f" + std::to_string(i) + "\\fcharset" + std::to_string(i % 256) + " F" + std::to_string(i) + ";}";
    sPolices += "}{\\colortbl;";
    for (int i = 0; i < 3000; i++) sPolices += "\\red" + std::to_string(i) + ";";
    sPolices += "}";
    for (int i = 0; i < 3000; i++) sPolices += "\\f" + std::to_string(2999 - i) + "\\cf" + std::to_string((i * 7) % 3001) + "\\highlight" + std::to_string(i) + " \\'e9";
    sPolices += "}";
    const std::string tab[] = {
        sProfond,
        sPolices,
        "{\\rtf1\\fs2147483647 a\\fs-2147483648 b\\li2147483647\\fi-2147483648\\ri2147483647 c\\par d}",
        "{\\rtf1\\uc2147483647\\u2147483647 abc}def\\u-2147483648 x}",
        "{\\rtf1{\\fonttbl{\\f0 " + std::string(5000, 'n') + "\\'e9\\u233?" + std::string(5000, 'm') + ";}}\\f0\\fs24 t}",
        "{\\rtf1{\\fonttbl{\\f0 A}{\\f1\\fcharset128 \\'82}}\\f1 \\'82}",
        "{\\rtf1{\\field{\\*\\fldinst{HYPERLINK \"" + std::string(100000, 'u') + "\"}}{\\fldrslt\\fs24 x}}}",
        "{\\rtf1" + std::string(200000, '}'),
        "{\\rtf1\\fs24" + std::string(100000, ' ') + "}",
        "{\\rtf1\\fs24" + [] {
            std::string s;
            for (int i = 0; i < 20000; i++) s += "\\tab\\cell\\par\\pard\\plain\\page";
            return s;
        }() + "}",
    };
    for (const std::string& s : tab) {
        const std::string r = sConvertit(s);
        EXPECT_LT(r.size(), 100u * 1024 * 1024);
    }
    // Random bytes around RTF syntax.
    uint32_t x = 12345;
    const char tabOctets[] = "{}\\\\'*~-_;\"abfuc0123456789 \r\n\x80\xe9";
    for (int n = 0; n < 300; n++) {
        std::string s = "{\\rtf1";
        for (int i = 0; i < 400; i++) {
            x = x * 1103515245 + 12345;
            const uint32_t k = (x >> 16) % 40;
            if (k < sizeof(tabOctets) - 1)
                s += tabOctets[k];
            else
                s += (k & 1) ? "\\u-4064" : "\\fonttbl{\\f1\\fcharset204 ";
        }
        sConvertit(s);
    }
}

TEST(ProdHTML, OneCallConversion) {
    CProdHTML::vReinitialiseDefauts();
    CTString s;
    EXPECT_EQ(nConvertitRTFEnHTMLAncien(u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 caf\u00e9 \\u8364?}", s, 0), 1);
    EXPECT_EQ(sUtf8(s.pszGet()), "<div><font Style=\"Font: 16px Arial; color:#000000;\">caf&eacute; €</font></div>");
    EXPECT_EQ(nConvertitRTFEnHTMLAncien(u"{\\rtf1 x}", s, 1), 1);
    EXPECT_EQ(sUtf8(s.pszGet()), "<body topmargin=1 leftmargin=1 marginwidth=1 marginheight=1>x</body>");
    CProdHTML::vReinitialiseDefauts();
}

// The runtime-string form gives the text form's units, and nothing after a failed read.
TEST(ProdHTML, OneCallConversionIntoARuntimeString) {
    const char16_t* const tab[] = {
        u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 caf\u00e9 {\\b gras}\\par \\u8364?}",
        u"{\\rtf1 x}",
        u"{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt lien}}}",
        u"{\\rtf1 \\binNotANumberButAVeryLongWordThatTheReaderRefuses}",
        u"",
    };
    for (const char16_t* psz : tab) {
        for (int bCorps : {0, 1}) {
            CProdHTML::vReinitialiseDefauts();
            CTString s;
            const int nTexte = nConvertitRTFEnHTMLAncien(psz, s, bCorps);
            CProdHTML::vReinitialiseDefauts();
            CXYStringW w(u"old");
            EXPECT_EQ(nConvertitRTFEnHTMLAncien(psz, w, bCorps), nTexte);
            EXPECT_EQ(std::u16string(w.psz(), size_t(w.nLongueur())), std::u16string(s.pszGet())) << sUtf8(psz);
        }
    }
    CProdHTML::vReinitialiseDefauts();
}

// \plain resets size and face too, in the state that group ends restore from: a heading's
// size and face do not come back on the body after the next group.
TEST(ProdHTML, PlainResetsSizeAndFace) {
    const std::string kPolices = "{\\rtf1{\\fonttbl{\\f0 Times;}{\\f1 Arial;}}";
    struct {
        const char* pszCorps;
        const char* pszAttendu;
    } const tab[] = {
        {"\\f1\\fs48\\b Heading\\par\\pard\\plain {\\b bold} normal}",
         "<div><font Style=\"Font: 32px Arial; color:#000000;\"><b>Heading<br /></b></font></div>"
         "<div><font face=\"Times\" color=\"000000\"><b>bold</b> normal</font></div>"},
        {"\\f1\\fs48 A\\plain {\\i b} c}",
         "<div><font Style=\"Font: 32px Arial; color:#000000;\">A</font><font face=\"Times\" color=\"000000\">"
         "<i>b</i> c</font></div>"},
        // The enclosing group keeps its own size and face.
        {"{\\f1\\fs48 A {\\plain b} c}}",
         "<div><font Style=\"Font: 32px Arial; color:#000000;\">A </font><font face=\"Times\" color=\"000000\"  >b"
         "</font><font Style=\"Font: 32px Arial; color:#000000;\"> c</font></div>"},
        // A font chosen again after \plain is taken.
        {"\\f1\\fs48 A\\plain\\f1 b}",
         "<div><font Style=\"Font: 32px Arial; color:#000000;\">A</font><font face=\"Arial\" color=\"000000\"  >b</font></div>"},
    };
    for (const auto& c : tab) EXPECT_EQ(sConvertit(kPolices + c.pszCorps), c.pszAttendu) << c.pszCorps;
}

// \ansicpgN is the code page of text in a font without \fcharset (or with charset 1) and in no
// font; a font's own \fcharset still wins. \mac without \ansicpg is code page 10000.
TEST(ProdHTML, AnsicpgDecodesDefaultCharsetText) {
    const std::string kE = "<div><font face=\"T\" color=\"000000\"  >";
    const std::string kF = "</font></div>";
    struct {
        const char* pszRTF;
        std::string sAttendu;
        LONG nCodePage; // as the producer keeps it
    } const tab[] = {
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 T;}}\\f0 \\'c0\\'e1}", kE + "Аб" + kF, 1251},
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset1 T;}}\\f0 \\'c0\\'e1}", kE + "Аб" + kF, 1251},
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset0 T;}}\\f0 \\'c0\\'e1}", kE + "&#192;&#225;" + kF, 1251},
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset204 T;}}\\f0 \\'c0\\'e1}", kE + "Аб" + kF, 1252},
        {"{\\rtf1\\ansi\\ansicpg1250{\\fonttbl{\\f0 T;}}\\f0 \\'b9 <\\'9c>}", kE + "ą &lt;ś&gt;" + kF, 1250},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'c0\\'e1}", "Аб", 1251},
        {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 T;}}\\f0 \\'c0\\'e9}", kE + "&#192;&eacute;" + kF, 1252},
        {"{\\rtf1\\ansi{\\fonttbl{\\f0 T;}}\\f0 \\'c0}", kE + "&#192;" + kF, 0},
        {"{\\rtf1\\mac{\\fonttbl{\\f0 T;}}\\f0 \\'8e\\'a5}", kE + "é•" + kF, 10000},
        {"{\\rtf1\\mac\\ansicpg1252{\\fonttbl{\\f0 T;}}\\f0 \\'8e}", kE + "&#142;" + kF, 1252},
        {"{\\rtf1\\ansicpg1252\\mac{\\fonttbl{\\f0 T;}}\\f0 \\'8e}", kE + "&#142;" + kF, 1252},
        // A face without \fcharset is read in the document's code page too.
        {"{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 \\'c0\\'e1;}}\\f0\\fs24 x}",
         "<div><font Style=\"Font: 16px Аб; color:#000000;\">x" + kF, 1251},
        // Back from a font with \fcharset0 to one without.
        {"{\\rtf1\\ansicpg1251{\\fonttbl{\\f0 T;}{\\f1\\fcharset0 L;}}\\f0 \\'c0{\\f1 \\'c0}\\'c0}",
         kE + "А</font><font face=\"L\" color=\"000000\"  >&#192;</font><font face=\"T\" color=\"000000\"  >А" + kF, 1251},
    };
    for (const auto& c : tab) {
        CProdHTML::vReinitialiseDefauts();
        CProdHTMLEx clProd;
        nLitRTF(&clProd, c.pszRTF);
        EXPECT_EQ(sUtf8(clProd.psGetResultat()), c.sAttendu) << c.pszRTF;
        EXPECT_EQ(clProd.nGetCodePageAnsi(), c.nCodePage) << c.pszRTF;
    }
    CProdHTML::vReinitialiseDefauts();
}

// A link target's bytes above 0x7F, written as escapes or raw, are read in the current font's
// code page and escaped for the attribute.
TEST(ProdHTML, LinkTargetBytesInTheFontCodePage) {
    const std::string kChamp = "{\\field{\\*\\fldinst{HYPERLINK \"";
    const std::string kResultat = "\"}}{\\fldrslt\\fs24 x}}}";
    struct {
        std::string sRTF;
        const char* pszCible;
    } const tab[] = {
        {"{\\rtf1" + kChamp + "http://x/caf\\'e9" + kResultat, "http://x/caf\xC3\xA9"},
        {"{\\rtf1" + kChamp + "http://x/caf\xE9" + kResultat, "http://x/caf\xC3\xA9"},
        {"{\\rtf1" + kChamp + "a&b<c>d" + kResultat, "a&amp;b&lt;c&gt;d"},
        {"{\\rtf1\\ansicpg1251" + kChamp + "http://x/\\'e4\\'e0" + kResultat, "http://x/\xD0\xB4\xD0\xB0"},
        {"{\\rtf1{\\fonttbl{\\f0\\fcharset204 T;}}\\f0" + kChamp + "\\'e4" + kResultat, "\xD0\xB4"},
        {"{\\rtf1\\ansicpg932{\\fonttbl{\\f0\\fcharset128 J;}}\\f0" + kChamp + "\\'82\\'a0" + kResultat, "\xE3\x81\x82"},
    };
    for (const auto& c : tab) {
        const std::string s = sConvertit(c.sRTF);
        const std::string sAttendu = std::string("<A HREF=\"") + c.pszCible + "\"";
        EXPECT_NE(s.find(sAttendu), std::string::npos) << c.sRTF << "\n" << s;
    }
}

namespace {

// The same producer made to take every text byte on its own (a derived producer never writes
// runs at once): the reference for the run road.
class CProdHTMLParOctet : public CProdHTMLEx {};

template <class P> std::string sConvertitAvec(const std::string& sRTF) {
    CProdHTML::vReinitialiseDefauts();
    P clProd;
    nLitRTF(&clProd, sRTF);
    return sUtf8(clProd.psGetResultat());
}

// Word-processor-like RTF from a seed: text, blanks, escapes, bytes above 0x7F, NUL, line ends,
// \u with its skips, fonts of other charsets, formatting, tabs, paragraphs and groups.
std::string sRTFAleatoire(unsigned nGraine) {
    static const char* const tabMorceaux[] = {
        "abc", "Le caf", " ", "  ", "   ", "&", "<b>", ">", "\"", "\\'e9", "\xE9", "\x81", "\x99", "\xA0", "\r\n", "\n",
        "\t", "\\par ", "\\line ", "\\pard ", "\\b ", "\\b0 ", "\\i ", "\\ul ", "\\ulnone ", "\\super ", "\\nosupersub ",
        "{", "}", "{\\b ", "\\u8364?", "\\u8364 xy", "\\uc2 ", "\\uc0 ", "\\f0 ", "\\f1 ", "\\f2 ", "\\fs24 ", "\\fs40 ",
        "\\cf1 ", "\\cf2 ", "\\highlight1 ", "\\tab ", "\\cell ", "\\plain ", "\\qc ", "\\li720 ", "\\fi-360 ", "\\~",
        "\\-", "\\_", "\\{", "\\}", "\\\\", "\\emdash ", "\\rquote ", "\\fcharset204 ", "\\sb120 ", "\\sl240 ",
        "{\\field{\\*\\fldinst HYPERLINK \"http://x/\"}{\\fldrslt lien}}", "{\\*\\bkmkstart a}", "\\'8", "\\'",
        "\\page ", "\\bullet ", "\\ldblquote ",
    };
    constexpr size_t kMorceaux = sizeof(tabMorceaux) / sizeof(tabMorceaux[0]);
    std::string s = "{\\rtf1\\ansi";
    if (nGraine % 3 == 1) s += "\\ansicpg1251";
    s += "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\fcharset204 Cyr;}{\\f2\\fnil Sans;}}"
         "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n";
    unsigned x = nGraine * 2654435761u + 1;
    int nProfondeur = 0;
    for (int i = 0; i < 300; i++) {
        x = x * 1103515245u + 12345u;
        const char* p = tabMorceaux[(x >> 8) % kMorceaux];
        if (p[0] == '}' && p[1] == 0 && nProfondeur == 0) continue;
        if (p[0] == '{' && p[1] != '\\') nProfondeur++;
        if (p[0] == '{' && p[1] == '\\' && p[2] == 'b') nProfondeur++;
        if (p[0] == '}') nProfondeur--;
        s += p;
        if ((x >> 20) % 17 == 0) s += '\0';
    }
    for (; nProfondeur > 0; nProfondeur--) s += '}';
    return s + "}";
}

} // namespace

// Runs of text written at once give the very bytes of the byte-by-byte road, on the corpus and
// on generated documents.
TEST(ProdHTML, TextRunsAsByteByByte) {
    std::vector<std::string> tabRTF;
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf")) tabRTF.push_back(qxtest::sLitFichier(s));
    for (unsigned n = 0; n < 400; n++) tabRTF.push_back(sRTFAleatoire(n));
    for (size_t i = 0; i < tabRTF.size(); i++) {
        const std::string sRuns = sConvertitAvec<CProdHTMLEx>(tabRTF[i]);
        const std::string sOctets = sConvertitAvec<CProdHTMLParOctet>(tabRTF[i]);
        ASSERT_EQ(sRuns, sOctets) << "document " << i;
    }
    CProdHTML::vReinitialiseDefauts();
}

// A text read a slice at a time (its 8-bit copy never made whole) gives the very result of
// the read through the whole copy, whatever the slice: on the corpus, on generated documents,
// and on texts with characters outside the code page and surrogate pairs at every place.
TEST(ProdHTML, SlicedReadAsWholeCopy) {
    std::vector<std::u16string> tabRTF;
    auto vAjoute = [&tabRTF](const std::string& s) {
        std::u16string w(s.size() + 1, u'\0');
        const int n = s.empty() ? 0 : MultiByteToWideChar(1252, 0, s.data(), int(s.size()), w.data(), int(w.size()));
        w.resize(size_t(n > 0 ? n : 0));
        tabRTF.push_back(w);
    };
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf")) vAjoute(qxtest::sLitFichier(s));
    for (unsigned n = 0; n < 200; n++) vAjoute(sRTFAleatoire(n));
    for (int i = 0; i < 6; i++) {
        std::u16string w = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 ";
        w += std::u16string(size_t(i), u'a') + u"\U0001F600\U0001F600x\u0416\u20AC";
        w += char16_t(0xD800);
        w += u'y';
        w += char16_t(0xDC00);
        w += u"{\\b \u00E9}\\par}";
        tabRTF.push_back(w);
    }
    for (size_t i = 0; i < tabRTF.size(); i++) {
        CProdHTML::vReinitialiseDefauts();
        CXYStringW sEntier;
        const int nEntier = nConvertitRTFEnHTMLAncienTranches(tabRTF[i].c_str(), sEntier, int(i & 1), 0, -1);
        const std::u16string sAttendu(sEntier.psz(), size_t(sEntier.nLongueur()));
        for (int nTranche : {1, 2, 3, 7, 64, 4096}) {
            CProdHTML::vReinitialiseDefauts();
            CXYStringW s;
            EXPECT_EQ(nConvertitRTFEnHTMLAncienTranches(tabRTF[i].c_str(), s, int(i & 1), 0, nTranche), nEntier)
                << "document " << i << ", slices of " << nTranche;
            ASSERT_TRUE(std::u16string(s.psz(), size_t(s.nLongueur())) == sAttendu)
                << "document " << i << ", slices of " << nTranche;
        }
    }
    // A large text takes the slices by itself, of the reader's own size.
    std::u16string sGrand = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Cyr;}}\\f0\\fs24 ";
    for (unsigned n = 0; sGrand.size() < size_t(4 << 20) + 1000; n++) {
        sGrand += u"{\\b caf\u00E9} \u20AC \U0001F600 <&> \\'e9{\\f1 \\'cf\\'f0} \\par\r\n";
        sGrand += char16_t(u'a' + n % 26);
    }
    sGrand += u"}";
    CProdHTML::vReinitialiseDefauts();
    CXYStringW sEntier, sTranches;
    ASSERT_EQ(nConvertitRTFEnHTMLAncienTranches(sGrand.c_str(), sEntier, 0, 0, -1), 1);
    CProdHTML::vReinitialiseDefauts();
    ASSERT_EQ(nConvertitRTFEnHTMLAncien(sGrand.c_str(), sTranches, 0), 1);
    ASSERT_GT(sEntier.nLongueur(), 4 << 20);
    EXPECT_TRUE(std::u16string(sTranches.psz(), size_t(sTranches.nLongueur())) ==
                std::u16string(sEntier.psz(), size_t(sEntier.nLongueur())));
    CProdHTML::vReinitialiseDefauts();
}

// Font elements of odd sizes, colours and backgrounds, with a face and a link target to escape.
TEST(ProdHTML, FontElementsOfOddValues) {
    const struct {
        const char* pszRTF;
        const char* pszAttendu;
    } tab[] = {
        {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;\\red255\\green0\\blue171;}\\fs-5\\cf1 x\\fs7 y\\highlight2 z\\fs0 w}",
         "<font Style=\"Font: -3px ; color:#010203;\">x</font><font Style=\"Font: 4px ; color:#010203;\">y</font>"
         "<font Style=\"Font: 4px ; color:#010203; background-color :#FF00AB;\">z</font>"
         "<font face=\"\" color=\"010203\"  >w</font>"},
        {"{\\rtf1{\\fonttbl{\\f0 A&B<\"c\">;}}\\f0\\fs24{\\field{\\*\\fldinst{HYPERLINK \"http://a/?x=1&y=<2>\"}}"
         "{\\fldrslt\\fs30 lien}} t}",
         "<div><A HREF=\"http://a/?x=1&amp;y=&lt;2&gt;\"  Style=\"Font: 20px A&amp;B&lt;&quot;c&quot;&gt;; "
         "color:#000000;\">lien</A><font Style=\"Font: 16px A&amp;B&lt;&quot;c&quot;&gt;; color:#000000;\"> t</font></div>"},
        {"{\\rtf1\\fs-2147483648 a\\fs2147483647 b\\fs-1 c\\fs1 d}",
         "<font Style=\"Font: -1431655765px ; color:#000000;\">a</font><font Style=\"Font: 1431655764px ; "
         "color:#000000;\">b</font><font Style=\"Font: 0px ; color:#000000;\">cd</font>"},
    };
    for (const auto& c : tab) EXPECT_EQ(sConvertit(c.pszRTF), c.pszAttendu) << c.pszRTF;
    CProdHTML::vReinitialiseDefauts();
}

// A text large enough for the reader's own large-page block gives the bytes of the runtime
// string's conversion: characters of the code page, characters outside it, surrogate pairs.
TEST(ProdHTML, LargeTextAsConvertedText) {
    std::u16string sRTF = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ";
    const std::u16string sMorceau = u"{\\b caf\u00E9} \u20AC 12 \u0416 \U0001F600 <&> \\'e9\\par\r\n";
    while (sRTF.size() < size_t(4 << 20) + 1000) sRTF += sMorceau;
    sRTF += u"}";
    CProdHTML::vReinitialiseDefauts();
    CTString sGrand;
    ASSERT_EQ(nConvertitRTFEnHTMLAncien(sRTF.c_str(), sGrand, 0), 1);
    CXYString<char> s8;
    ASSERT_EQ(s8.nAffecteAnsi(sRTF.c_str()), 0);
    const std::string sAttendu = sConvertit(std::string(s8.psz(), size_t(s8.nLongueur()) + 1));
    ASSERT_GT(sAttendu.size(), sRTF.size() / 2);
    EXPECT_TRUE(sUtf8(sGrand.pszGet()) == sAttendu);
    CProdHTML::vReinitialiseDefauts();
}

// The producer's lookup of a measured word finds the row the table's search finds, for every
// row and its near misses (cut, lengthened, a letter changed or upper-cased), reading within
// the word's letters only.
TEST(ProdHTML, MeasuredWordsFindTheirRows) {
    std::vector<std::string> tabEssais = {"a", "{", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", "ullthdashddx"};
    for (const stMOTCLERTF& st : gstMotCleRTF) vAjouteVoisins(tabEssais, st.szNom, true);
    for (const std::string& s : tabEssais) {
        // The reader's words start with a letter (rows such as "*" are no word of its).
        if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) continue;
        const std::vector<char> tabLettres(s.begin(), s.end());
        EXPECT_EQ(nIdMotMesureRTF(tabLettres.data(), s.size()), nIdMotCleRTF(s.c_str())) << s;
    }
}

namespace {

// The reader's keys of a word: its first sixteen bytes, zeros past its letters.
std::pair<uint64_t, uint64_t> stClesLecteur(const std::string& s) {
    char tabCle[16] = {};
    std::memcpy(tabCle, s.data(), std::min<size_t>(s.size(), 16));
    uint64_t nBas, nHaut;
    std::memcpy(&nBas, tabCle, 8);
    std::memcpy(&nHaut, tabCle + 8, 8);
    return {nBas, nHaut};
}

} // namespace

// The producer finds a word by the reader's keys as by its measured letters, for every word it
// knows (rows and words known by name alone) and their near misses (cut, lengthened, a letter
// changed or upper-cased); and a read with the keys writes what the measured road writes.
TEST(ProdHTML, KeyedWordsAsMeasured) {
    const char* const tabSansLigne[] = {"stylesheet", "info", "lquote", "bullet", "ldblquote", "rdblquote", "mac"};
    std::vector<std::string> tabMots;
    for (const stMOTCLERTF& st : gstMotCleRTF) tabMots.emplace_back(st.szNom);
    for (const char* psz : tabSansLigne) tabMots.emplace_back(psz);
    std::vector<std::string> tabEssais = {"a", "z", "zzzzzzzzzzzzzzzz", "zzzzzzzzzzzzzzzzz", "ullthdashddx"};
    for (const std::string& s : tabMots) vAjouteVoisins(tabEssais, s, true);
    for (const std::string& s : tabEssais) {
        if (s.empty() || !std::isalpha(static_cast<unsigned char>(s[0]))) continue;
        int nAttendu = nIdMotCleRTF(s.c_str());
        for (int i = 0; i < int(std::size(tabSansLigne)) && nAttendu < 0; i++)
            if (s == tabSansLigne[i]) nAttendu = kNombreMotsCleRTF + i;
        const std::vector<char> tabLettres(s.begin(), s.end());
        EXPECT_EQ(nRangMotProdRTF(tabLettres.data(), s.size()), nAttendu) << s;
        const auto [nBas, nHaut] = stClesLecteur(s);
        EXPECT_EQ(nRangMotProdRTFCle(nBas, nHaut), nAttendu) << s;
    }

    // Every word in a document, plain and after \*, beside the generated documents.
    std::string sTous = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red1\\green2\\blue3;}";
    for (const std::string& s : tabMots) {
        if (s == "pict" || s == "fonttbl" || s == "colortbl") continue;
        sTous += "{\\" + s + "1 a}{\\*\\" + s + " b}\\" + s + " c\\" + s + "0 d ";
    }
    sTous += "}";
    std::vector<std::string> tabRTF = {sTous, "{\\rtf1\\mac\\ansicpg1252 \\'e9}", "{\\rtf1\\ansicpg1252\\mac \\'e9}"};
    for (unsigned n = 0; n < 200; n++) tabRTF.push_back(sRTFAleatoire(n));
    for (size_t i = 0; i < tabRTF.size(); i++) {
        const std::string sCles = sConvertitAvec<CProdHTMLEx>(tabRTF[i]);
        CProdHTML::vActiveVoiesMesurees(false);
        const std::string sMesure = sConvertitAvec<CProdHTMLEx>(tabRTF[i]);
        CProdHTML::vActiveVoiesMesurees(true);
        ASSERT_EQ(sCles, sMesure) << "document " << i;
    }
    CProdHTML::vReinitialiseDefauts();
}
