// The writers' texts converted in place at the end of the output against the road through a
// separate string: the same text and the same RTF over generated pages and the corpus.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/services.h"
#include "foundation/texte.h"
#include "foundation/xerror.h"
#include "foundation/xystring.h"
#include "html/analyseur.h"
#include "html/ecrivain_rtf.h"
#include "html/ecrivain_texte.h"
#include "html/exportrtfhtml.h"
#include "html/octets_rtf.h"
#include "platform/runtime/qxruntime.h"
#include "tests/common/test_support.h"

namespace {

std::u16string sTexte(CAnalyseurHTML& cl, int nMode, bool bEnPlace) {
    CHtmlVersTexteVisiteur v(nCodePageReel(cl.nGetCodePage()), nCodePageReel(kCodePageAnsi), nMode, cl.dwGetOptions());
    v.vFixeTexteEnPlace(bEnPlace);
    cl.pGetRacine()->nAccepte(&v);
    CXYStringW s;
    v.vGetResultat(&s);
    return std::u16string(s.psz(), size_t(s.nLongueur()));
}

std::string sRTF(CAnalyseurHTML& cl, int nCible, bool bEnPlace) {
    CHtmlVersRTFVisiteur v(nCodePageReel(cl.nGetCodePage()), nCodePageReel(nCible), cl.dwGetOptions());
    v.vFixeTexteEnPlace(bEnPlace);
    cl.pGetRacine()->nAccepte(&v);
    CXYStringA s;
    v.vGetResultat(&s);
    return std::string(s.psz(), size_t(s.nLongueur()));
}

void vCompare(const std::string& sHTML, int nCodePage, DWORD dwOptions) {
    CAnalyseurHTML cl(nullptr, dwOptions);
    if (!cl.bAnalyse(sHTML.data(), int(sHTML.size()), nCodePage) || cl.pGetRacine() == nullptr) return;
    for (int nMode = 0; nMode < 4; nMode++)
        EXPECT_EQ(sTexte(cl, nMode, true), sTexte(cl, nMode, false)) << "mode " << nMode << ": " << sHTML;
    for (int nCible : {-1, 65001})
        EXPECT_EQ(sRTF(cl, nCible, true), sRTF(cl, nCible, false)) << "target " << nCible << ": " << sHTML;
}

// Pieces of pages: tags that change the blank and break rules, raw elements, list levels,
// text-transform, a META charset, and texts with every kind of blank, references that read
// back as blanks, line ends, RTF characters or the end of the text, and bytes past ASCII.
const std::vector<std::string>& tabMorceaux() {
    static const std::vector<std::string> tab = {
        "<p>", "</p>", "<b>", "</b>", "<i>", "</i>", "<br>", "<div>", "</div>", "<pre>", "</pre>", "<ul><li>",
        "</li></ul>", "<ol><li>", "<dd>", "<td>", "<td>", "<table><tr><td>", "</td></tr></table>",
        "<span style=\"text-transform:uppercase\">", "<span style=\"color:red\">", "</span>", "<a href=\"x\">",
        "</a>", "<textarea>", "</textarea>", "<h1>", "</h1>", "<font face=\"Arial\">", "</font>", "<img>",
        "<meta charset=\"utf-8\">", "<script>s</script>", "<style>x</style>",
        "a", "mot", " ", "  ", "\t", "\r\n", "\n", " \r\n ", "&amp;", "&nbsp;", "&#32;", "&#13;&#10;", "&#92;",
        "&#123;", "&#125;", "&#0;", "&#9;", "&eacute;", "&lt;x&gt;", "&", "&#", "\\", "{", "}", "\xE9", "\xC3\xA9",
        "\x97", "\xA0", "\xE2\x82\xAC", "caf\xC3\xA9 cr\xC3\xA8me", "un texte \\ avec {des} accolades",
        "longue\tligne\r\nsur deux", "mot\xA0suivi d'un &amp; puis", "abcdefghijklmnopqrstuvwxyz",
    };
    return tab;
}

TEST(EcrivainsEnPlace, GeneratedPagesMatchTheSeparateRoad) {
    std::mt19937 g(31);
    const auto& tab = tabMorceaux();
    for (int k = 0; k < 600; k++) {
        std::string s;
        const size_t n = 1 + g() % 30;
        // One page in four is mostly text: runs past the short texts' first pass.
        const size_t nPremierTexte = k % 4 == 0 ? 34 : 0;
        for (size_t i = 0; i < n; i++) s += tab[nPremierTexte + g() % (tab.size() - nPremierTexte)];
        vCompare(s, k % 3 == 0 ? -1 : k % 3 == 1 ? 65001 : 1251, k % 2 == 0 ? 0 : 1);
    }
}

TEST(EcrivainsEnPlace, CorpusPagesMatchTheSeparateRoad) {
    const std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html");
    ASSERT_GT(tab.size(), 20u);
    for (const std::string& sFichier : tab) vCompare(qxtest::sLitFichier(sFichier), -1, 1);
}

} // namespace

namespace {

// A page of one byte a character writes each unit on its own: the whole text gives what its
// units give one by one, across the runs of ASCII copied many at a time.
TEST(OctetsRTF, RunsMatchUnitByUnit) {
    std::mt19937 g(7);
    const char16_t kAutres[] = {u'\u00e9', u'\u20ac', u'\u0416', u'\xD800', u'\u0080', u'\u00ff', u'\x7f'};
    for (int nCodePage : {1252, 1251}) {
        const COctetsRTF cl(nCodePage);
        for (int k = 0; k < 200; k++) {
            std::u16string s;
            const size_t n = g() % 9000;
            for (size_t i = 0; i < n; i++)
                s += g() % 40 == 0 ? kAutres[g() % std::size(kAutres)] : char16_t(u' ' + g() % 95);
            std::string sTout, sParUnite;
            cl.vAjoute(s.data(), s.size(), sTout);
            for (char16_t c : s) cl.vAjoute(&c, 1, sParUnite);
            ASSERT_EQ(sTout, sParUnite);
        }
    }
}

} // namespace

namespace {

// The STYLE properties found in one pass are those found one by one.
TEST(StyleRTF, OnePassMatchesEachProperty) {
    std::mt19937 g(11);
    const char16_t* kMorceaux[] = {u"color", u"Color", u"background-color", u"Font", u"font", u"font-family",
                                   u"font-weight", u"font-style", u":", u" ", u";", u"red", u"bold", u"italic",
                                   u"Arial, sans", u"12px ", u"\t", u"-", u"x", u"#00ff00"};
    for (int k = 0; k < 3000; k++) {
        std::u16string s;
        const size_t n = g() % 14;
        for (size_t i = 0; i < n; i++) s += kMorceaux[g() % std::size(kMorceaux)];
        const char16_t* apDebut[CHtmlVersRTFVisiteur::kProprietesStyle];
        const char16_t* apFin[CHtmlVersRTFVisiteur::kProprietesStyle];
        CHtmlVersRTFVisiteur::vValeursStyle(s.c_str(), apDebut, apFin);
        for (int j = 0; j < CHtmlVersRTFVisiteur::kProprietesStyle; j++) {
            CTString v;
            const bool b = CHtmlVersRTFVisiteur::bValeurCSS(s.c_str(), CHtmlVersRTFVisiteur::kapszProprietesStyle[j], v);
            ASSERT_EQ(b, apDebut[j] != nullptr) << j << " in " << testing::PrintToString(s);
            if (b) {
                ASSERT_EQ(std::u16string(v.pszGet()), std::u16string(apDebut[j], apFin[j])) << testing::PrintToString(s);
            }
        }
    }
}

} // namespace

namespace {

// text-transform from a STYLE: "uppercase" anywhere wins, then "lowercase", then "capitalize".
TEST(TransformeStyle, WordsAnywhereInTheStyle) {
    std::mt19937 g(5);
    const char* kMorceaux[] = {"uppercase", "lowercase", "capitalize", "upper", "lower", "capital", "case", "x",
                               ";", ":", "text-transform", "mso-bidi-font", "l", "c", "u", " "};
    for (int k = 0; k < 2000; k++) {
        std::string sStyle;
        const size_t n = g() % 12;
        for (size_t i = 0; i < n; i++) sStyle += kMorceaux[g() % std::size(kMorceaux)];
        CAnalyseurHTML cl(nullptr, 0);
        const std::string sHTML = "<span style=\"" + sStyle + "\">aB cd</span>";
        ASSERT_TRUE(cl.bAnalyse(sHTML.data(), int(sHTML.size()), -1));
        const std::u16string sAttendu = sStyle.find("uppercase") != std::string::npos   ? u"AB CD"
                                        : sStyle.find("lowercase") != std::string::npos  ? u"ab cd"
                                        : sStyle.find("capitalize") != std::string::npos ? u"AB Cd"
                                                                                         : u"aB cd";
        ASSERT_EQ(sTexte(cl, 0, true), sAttendu) << sStyle;
    }
}

} // namespace

namespace {

// The runtime's ANSI code page as the parser and the writers see it, for one scope.
class CAnsiTest final : public IServiceCaracteres {
public:
    explicit CAnsiTest(int nCodePage) : m_nCodePage(nCodePage), m_pAvant(gpServiceCaracteres) { gpServiceCaracteres = this; }
    ~CAnsiTest() { gpServiceCaracteres = m_pAvant; }
    CAnsiTest(const CAnsiTest&) = delete;
    CAnsiTest& operator=(const CAnsiTest&) = delete;
    int nGetLangue() override { return m_pAvant != nullptr ? m_pAvant->nGetLangue() : 0; }
    int nGetCodePage() override { return m_nCodePage; }
    int nCompare(DWORD dwFlags, const char16_t* psz1, int n1, const char16_t* psz2, int n2) override {
        return m_pAvant != nullptr ? m_pAvant->nCompare(dwFlags, psz1, n1, psz2, n2) : 0;
    }
    int nCompareLocale(DWORD dwLocale, DWORD dwFlags, const char16_t* psz1, int n1, const char16_t* psz2, int n2) override {
        return m_pAvant != nullptr ? m_pAvant->nCompareLocale(dwLocale, dwFlags, psz1, n1, psz2, n2) : 0;
    }
    int nConvertit(DWORD dwMode, char16_t* pszDest, int nTailleDest, const char16_t* pszSource, int nSource) override {
        return m_pAvant != nullptr ? m_pAvant->nConvertit(dwMode, pszDest, nTailleDest, pszSource, nSource) : 0;
    }
    int nConvertitLocale(DWORD dwLocale, DWORD dwMode, char16_t* pszDest, int nTailleDest, const char16_t* pszSource,
                         int nSource) override {
        return m_pAvant != nullptr ? m_pAvant->nConvertitLocale(dwLocale, dwMode, pszDest, nTailleDest, pszSource, nSource)
                                   : 0;
    }

private:
    int m_nCodePage;
    IServiceCaracteres* m_pAvant;
};

// Where the document's code page is not the ANSI one, each text is given back as the bytes
// the scanner read and read again in the document's page: in place against the separate
// road, for several ANSI pages (single-byte, and one of two bytes where the in-place road
// stands aside) and documents in UTF-8 (invalid sequences too) and other pages.
TEST(EcrivainsEnPlace, TextsReadAgainInTheDocumentsPage) {
    const std::vector<std::string> tabAutres = {
        "\xE2\x80\x9C" "cit\xC3\xA9" "\xE2\x80\x9D", "\xF0\x9F\x98\x80", "\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80",
        "\xC0\xAF", "\x80\x81\x8D\x8F\x90\x9D", "\x83\x5C", "\x82\xA0\x82\xA2", "\xE9t\xE9 \xE0 Z\xFCrich",
        "un long texte sans balise, au-del\xC3\xA0 de huit unit\xC3\xA9s \xE2\x82\xAC, puis \xC2\xA0 &eacute;",
        "&#8364;\xE2\x82\xAC&amp;\xC3\xA9", "\xEF\xBB\xBF", "\xD0\x96\xD0\xB8\xD0\xB7\xD0\xBD\xD1\x8C",
    };
    std::vector<std::string> tab = tabMorceaux();
    tab.insert(tab.end(), tabAutres.begin(), tabAutres.end());
    std::mt19937 g(43);
    for (int nAnsi : {1252, 1251, 874, 932}) {
        const CAnsiTest clAnsi(nAnsi);
        for (int nSource : {65001, 1252, 1251, 1253, 932}) {
            for (int k = 0; k < 80; k++) {
                std::string s;
                const size_t n = 1 + g() % 30;
                for (size_t i = 0; i < n; i++) s += tab[g() % tab.size()];
                vCompare(s, nSource, k % 2 == 0 ? 0 : 1);
            }
        }
    }
}

TEST(EcrivainsEnPlace, CorpusPagesReadAgainMatchTheSeparateRoad) {
    const std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html");
    ASSERT_GT(tab.size(), 20u);
    for (const std::string& sFichier : tab) {
        const std::string s = qxtest::sLitFichier(sFichier);
        for (int nSource : {65001, 1251}) vCompare(s, nSource, 0);
    }
}

// The pages the RTF writer makes of the RTF corpus, read as UTF-8 (the RTF to text road).
TEST(EcrivainsEnPlace, HTML5PagesOfTheRTFCorpusMatchTheSeparateRoad) {
    const std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus(), ".rtf");
    ASSERT_GT(tab.size(), 20u);
    int nPages = 0;
    for (const std::string& sFichier : tab) {
        const std::string sRTF = qxtest::sLitFichier(sFichier);
        CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
        _CXErrorModule5 clErreur;
        if (!cl.bConvertitUTF8(&clErreur) || cl.nGetPageUTF8() <= 0) continue;
        vCompare(std::string(reinterpret_cast<const char*>(cl.pGetPageUTF8()), size_t(cl.nGetPageUTF8())), 65001, 0);
        nPages++;
    }
    EXPECT_GT(nPages, 20);
}

} // namespace

namespace {

// Every tag whose code the writers pass by for breaks: the tree's rules give it no break
// and leave the line start as it was, wherever it stands, in generated pages and the corpus.
void vVerifieSansSaut(const std::string& sHTML, int nCodePage) {
    CAnalyseurHTML cl(nullptr, 0);
    if (!cl.bAnalyse(sHTML.data(), int(sHTML.size()), nCodePage) || cl.pGetRacine() == nullptr) return;
    std::vector<CHtmlElement*> tabPile = {cl.pGetRacine()};
    while (!tabPile.empty()) {
        CHtmlElement* p = tabPile.back();
        tabPile.pop_back();
        for (; p != nullptr; p = p->pGetSuivant()) {
            if (CHtmlBaliseOuvrante* pOuvrante = p->pGetBaliseOuvrante(); pOuvrante != nullptr && pOuvrante->pGetPremier() != nullptr)
                tabPile.push_back(pOuvrante->pGetPremier());
            const int n = p->nType();
            if (n != HTML_OUVRANTE && n != HTML_FERMANTE && n != HTML_SOLITAIRE) continue;
            CHtmlBalise* pBalise = static_cast<CHtmlBalise*>(p);
            if (!CHtmlVersTexteVisiteur::bCodeSansSaut(pBalise->nGetCode())) continue;
            for (BOOL bAvant : {FALSE, TRUE}) {
                BOOL bSaut = bAvant;
                ASSERT_EQ(pBalise->vGetTypeSaut(&bSaut, 0), 0) << testing::PrintToString(std::u16string(pBalise->psGetNom()));
                ASSERT_EQ(bSaut, bAvant) << testing::PrintToString(std::u16string(pBalise->psGetNom()));
            }
        }
    }
}

TEST(EcrivainsSauts, TagsPassedByHaveNoBreak) {
    std::mt19937 g(43);
    const auto& tab = tabMorceaux();
    // Every known tag name beside the others, open, closed and alone.
    std::string sNoms;
    for (const char* psz : {"table", "tr", "td", "th", "p", "br", "div", "pre", "h1", "h2", "h3", "h4", "h5", "h6", "ul",
                            "ol", "li", "dl", "dt", "dd", "hr", "img", "meta", "link", "button", "input", "select",
                            "option", "optgroup", "textarea", "title", "body", "html", "a", "b", "i", "u", "font",
                            "span", "blockquote", "foo", "em"})
        sNoms += std::string("<") + psz + ">x</" + psz + "><" + psz + "/>";
    vVerifieSansSaut(sNoms, -1);
    for (int k = 0; k < 300; k++) {
        std::string s;
        const size_t n = 1 + g() % 30;
        for (size_t i = 0; i < n; i++) s += tab[g() % tab.size()];
        vVerifieSansSaut(s, -1);
    }
    for (const std::string& sFichier : qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html"))
        vVerifieSansSaut(qxtest::sLitFichier(sFichier), -1);
}

} // namespace

// The finished text leaves in the buffer's own block unless that block is much larger than
// it; a trimmed start moves down within it.
TEST(TamponW, HandsItsBlockOver) {
    struct Cas {
        size_t nPrevus;   // room asked for first
        size_t nUnites;   // units written
        size_t nDebut;    // units trimmed at the start
        bool bMemeBloc;   // the result is the buffer's block
    } const tab[] = {{0, 5, 2, true}, {0, 300000, 0, true}, {0, 300000, 7, true}, {size_t(1) << 20, 3, 0, false},
                     {size_t(1) << 20, 600000, 1, true}, {0, 0, 0, false}};
    for (const auto& k : tab) {
        CTamponW cl;
        cl.vPrevoit(k.nPrevus);
        std::u16string sAttendu;
        for (size_t i = 0; i < k.nUnites; i++) {
            const char16_t c = char16_t(u'a' + i % 26);
            cl.vAjouteCaractere(c);
            if (i >= k.nDebut) sAttendu += c;
        }
        const char16_t* pBloc = cl.pDonnees();
        CXYStringW s(u"old");
        cl.vCede(&s, k.nDebut, k.nUnites);
        EXPECT_EQ(std::u16string(s.psz(), size_t(s.nLongueur())), sAttendu) << k.nUnites;
        EXPECT_EQ(s.psz()[s.nLongueur()], u'\0');
        if (k.bMemeBloc) {
            EXPECT_EQ(s.pszBloc(), pBloc) << k.nUnites;
        } else if (k.nUnites > 0) {
            EXPECT_NE(s.pszBloc(), pBloc) << k.nUnites;
        }
        EXPECT_TRUE(cl.bVide());
        cl.vAjouteLitteral("ok"); // the buffer starts afresh
        EXPECT_EQ(std::u16string(cl.pDonnees(), cl.nLongueur()), u"ok");
    }
}
