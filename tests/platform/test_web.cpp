// The web-engine stand-in: litehtml layout painted through the painter interface, the scripted
// engine, and reading files only below the base folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/web/html_brut.h"
#include "platform/web/selecteurs.h"
#include "platform/web/qxweb.h"
#include "tests/platform/painter_enregistreur.h"

using namespace TVRWebKit;
using qxtest::CPainterEnregistreur;

namespace {

// Lays the HTML out at the width (no host interface: synthetic font measures) and paints it.
CPainterEnregistreur peint(const std::u16string& sHTML, int nLargeur = 600, const std::u16string& sBase = u"") {
    CPainterEnregistreur p;
    ITVRVue* pVue = qxweb_MoteurLitehtml()->pCreeVue();
    pVue->vSetTaille(nLargeur, 100000);
    EXPECT_TRUE(pVue->bChargeHTML(sHTML.c_str(), -1, sBase.c_str()));
    pVue->vPeint(&p, 0, 0, nLargeur, 100000);
    pVue->vRelease();
    return p;
}

// The number of cells "a" laid out beside the first text (runs on one line may be merged):
// the nested tables kept as tables.
long cote(const CPainterEnregistreur& p) {
    long n = 0;
    for (const auto& t : p.textes)
        if (t.y == p.textes[0].y) n += std::count(t.s.begin(), t.s.end(), u'a');
    return n;
}

TEST(MoteurLitehtml, TexteEtTableau) {
    auto p = peint(u"<p>Hello <b>world</b></p><table border=1><tr><td>x</td></tr></table>");
    ASSERT_GE(p.textes.size(), 3u);
    // "Hello " is one run with its space; the bold word is another font.
    EXPECT_EQ(p.textes[0].s, u"Hello ");
    EXPECT_EQ(p.textes[1].s, u"world");
    EXPECT_NE(p.sTextes().find(u"Hello world"), std::u16string::npos);
    for (const auto& t : p.textes) {
        EXPECT_EQ(t.avances.size(), t.s.size());
        EXPECT_EQ(t.clr, 0xFF000000u); // opaque black
    }
    // The table and its cell: four sides each.
    EXPECT_EQ(p.nAppels("ligne"), 8);
    EXPECT_GT(p.fBasMax, 0.0f);
    // The second run starts where the first one's advances end.
    float fSomme = 0;
    for (float f : p.textes[0].avances) fSomme += f;
    EXPECT_FLOAT_EQ(p.textes[0].x + fSomme, p.textes[1].x);
}

TEST(MoteurLitehtml, MotsFusionnesSurUneLigne) {
    auto p = peint(u"<p>one two three</p><p style='color:#112233'>four</p>");
    ASSERT_EQ(p.textes.size(), 2u);
    EXPECT_EQ(p.textes[0].s, u"one two three");
    EXPECT_EQ(p.textes[1].s, u"four");
    EXPECT_EQ(p.textes[1].clr, 0xFF112233u);
    EXPECT_GT(p.textes[1].y, p.textes[0].y);
}

TEST(MoteurLitehtml, LargeurEtroiteCoupeLesLignes) {
    auto p = peint(u"<p>alpha beta gamma delta epsilon</p>", 60);
    EXPECT_GT(p.textes.size(), 2u);
    for (size_t i = 1; i < p.textes.size(); ++i) EXPECT_GT(p.textes[i].y, p.textes[i - 1].y);
}

TEST(MoteurLitehtml, FondsListesEtSoulignement) {
    auto p = peint(u"<div style='background:#ff0000;height:20px'></div><ul><li>a</li></ul><ol><li>b</li></ol>"
                   u"<u>s</u>");
    EXPECT_GE(p.nAppels("remplit"), 1);
    EXPECT_EQ(p.nAppels("forme"), 1); // the disc
    EXPECT_NE(p.sTextes().find(u"1."), std::u16string::npos);
    EXPECT_EQ(p.nAppels("trait"), 1);
}

TEST(MoteurLitehtml, EntreeHostile) {
    // Deep nesting is flattened before the layout; every shape of broken input paints.
    std::u16string sProfond;
    for (int i = 0; i < 20000; ++i) sProfond += u"<div>";
    sProfond += u"deep";
    for (const std::u16string& s :
         {sProfond, std::u16string(u"<table><tr><td><table><td>"), std::u16string(u"\xD800<p>\xFFFF"),
          std::u16string(u""), std::u16string(u"<img src=http://x/y.png><link rel=stylesheet href=/etc/passwd>")}) {
        auto p = peint(s);
        (void)p;
    }
    auto p = peint(sProfond);
    EXPECT_NE(p.sTextes().find(u"deep"), std::u16string::npos);
    // Table grids that grow faster than the input: spans are bounded, a huge grid is laid out
    // as blocks, and both still show their text.
    std::u16string sGrille = u"<table><tr>";
    for (int i = 0; i < 3000; ++i) sGrille += u"<td>x";
    for (int i = 0; i < 3000; ++i) sGrille += u"<tr><td>y";
    p = peint(u"<table><tr><td colspan=99999999>wide<td rowspan=-3>z</table>");
    EXPECT_NE(p.sTextes().find(u"wide"), std::u16string::npos);
    p = peint(sGrille);
    EXPECT_EQ(p.textes.size(), 6000u);
    p = peint(u"<table border=1><tr><td colspan=2>a<tr><td>b<td>c</table>");
    EXPECT_EQ(p.nAppels("ligne"), 16); // a small table keeps its cells
}

// Each nesting level of tables lays its cells out again: a page of tables nested deeply keeps
// its outer tables, and its deepest ones are laid out as blocks (16 levels cost about a minute
// otherwise), whether they are TABLE elements or made tables by their own style or by the
// page's style sheet. A page nested a few levels keeps every table.
TEST(MoteurLitehtml, TablesImbriquees) {
    enum { kElements, kStyles, kFeuille };
    const auto imbrique = [](int n, int nGenre) {
        std::u16string s = nGenre == kFeuille ? u"<style>.t { display: table } .c { display: table-cell }</style>" : u"";
        for (int i = 0; i < n; ++i)
            s += nGenre == kElements ? u"<table><tr><td>a</td><td>"
                 : nGenre == kStyles ? u"<div style='color:red; display : Table !important'><i style='display:table-cell'>a</i>"
                                       u"<span style='display:table-cell'>"
                                     : u"<div class=t><i class=c>a</i><span class=c>";
        s += u"x";
        for (int i = 0; i < n; ++i) s += nGenre == kElements ? u"</td></tr></table>" : u"</span></div>";
        return s;
    };
    for (int nGenre : {kElements, kStyles, kFeuille}) {
        SCOPED_TRACE(nGenre);
        auto p = peint(imbrique(6, nGenre));
        EXPECT_EQ(p.sTextes(), u"aaaaaax");
        EXPECT_EQ(cote(p), 6);
        p = peint(imbrique(16, nGenre));
        EXPECT_EQ(p.sTextes(), u"aaaaaaaaaaaaaaaax");
        EXPECT_GE(cote(p), 5);
        EXPECT_LT(cote(p), 16);
    }
}

// Placing a word asks every block above it, up to its cell, for the line's edges: words deep
// in blocks inside four tables keep the tables only when the blocks are few (2,000 words 160
// blocks deep cost about 2 s a page otherwise, 100,000 words over a minute).
TEST(MoteurLitehtml, BlocsProfondsDansLesTables) {
    std::u16string sMots;
    for (int i = 0; i < 2000; ++i) sMots += u" w";
    const auto page = [&](int nBlocs) {
        std::u16string s;
        for (int i = 0; i < 4; ++i) s += u"<table><tr><td>a</td><td>";
        for (int i = 0; i < nBlocs; ++i) s += u"<div>";
        s += u"x" + sMots;
        for (int i = 0; i < nBlocs; ++i) s += u"</div>";
        for (int i = 0; i < 4; ++i) s += u"</td></tr></table>";
        return s;
    };
    auto p = peint(page(4));
    EXPECT_EQ(cote(p), 4);
    p = peint(page(160));
    const std::u16string s = p.sTextes();
    EXPECT_EQ(s.substr(0, 5), u"aaaax");
    EXPECT_EQ(std::count(s.begin(), s.end(), u'w'), 2000);
    EXPECT_GE(cote(p), 1);
    EXPECT_LT(cote(p), 4);
}

// The colour each text was painted in, by its text.
std::map<std::u16string, DWORD> couleurs(const CPainterEnregistreur& p) {
    std::map<std::u16string, DWORD> r;
    for (const auto& t : p.textes) r[t.s] = t.clr;
    return r;
}

// litehtml tries every ancestor again for the rest of a selector at each descendant
// combinator: a selector whose worst case over the page passes the bound is dropped (the one
// below, over sixty blocks, would take hours), as is one of too many compounds (thousands take
// seconds to read). Ordinary selectors, and long ones over a shallow page, keep their styles.
TEST(MoteurLitehtml, SelecteursBornes) {
    std::u16string sProfond;
    for (int i = 0; i < 60; ++i) sProfond += u"<div>";
    sProfond += u"<span class=x>x</span> <b>b</b>";
    for (int i = 0; i < 60; ++i) sProfond += u"</div>";
    std::u16string sLong;
    for (int i = 0; i < 5000; ++i) sLong += u"div ";
    const std::u16string sFeuille = u"<style>p div div div div div div div div div div { color: #ff0000 }\n"
                                    u"span.x, p div div div div div div div div div div { color: #0000ff }\n" +
                                    sLong + u"{ color: #ff0000 } b { color: #00ff00 }</style>";
    auto c = couleurs(peint(sFeuille + sProfond));
    EXPECT_EQ(c[u"x"], 0xFF0000FFu);
    EXPECT_EQ(c[u"b"], 0xFF00FF00u);
    // Over a shallow page the long selector costs little: it stays.
    c = couleurs(peint(u"<style>div div div span { color: #ff0000 } div > div + div ~ p b { color: #0000ff }</style>"
                       u"<div><div><div><span>r</span></div><div></div><p><b>b</b></p></div></div>"));
    EXPECT_EQ(c[u"r"], 0xFFFF0000u);
    EXPECT_EQ(c[u"b"], 0xFF0000FFu);
}

// Numbered list items count the items before them from their list's start, nested lists on
// their own; a long list is numbered in one pass (litehtml's count for each item again took
// 17.7 s for 50,000 items).
TEST(MoteurLitehtml, ListesNumerotees) {
    // The markers, in the order they are painted.
    const auto marques = [](const CPainterEnregistreur& p) {
        std::u16string r;
        for (const auto& t : p.textes)
            if (!t.s.empty() && t.s.back() == u'.') r += t.s + u' ';
        return r;
    };
    auto p = peint(u"<ol start=5><li>a<li>b<p>x</p><li>c</ol>"
                   u"<ol><li>d<ol style='list-style-type:lower-roman'><li>e<li>f</ol><li>g</ol>");
    EXPECT_EQ(marques(p), u"5. 6. 7. 1. i. ii. 2. ");
    std::u16string s = u"<ol start=0>";
    for (int i = 0; i < 5000; ++i) s += u"<li>x";
    const std::u16string m = marques(peint(s));
    EXPECT_EQ(m.substr(0, 6), u"0. 1. ");
    EXPECT_EQ(m.substr(m.size() - 12), u"4998. 4999. ");
}

// A page written again before the layout (here for a span to bound) keeps its sheet as it is:
// "p > b" written "p &gt; b" would match nothing.
TEST(MoteurLitehtml, FeuilleGardeeQuandLaPageEstReecrite) {
    for (const char16_t* psz : {u"<td colspan=99999999>c", u""}) {
        SCOPED_TRACE(psz[0] != 0);
        auto c = couleurs(peint(u"<style>p > b { color: #00ff00 }</style><p><b>v</b></p><table><tr>" + std::u16string(psz)));
        EXPECT_EQ(c[u"v"], 0xFF00FF00u);
    }
}

// Each float is placed against those before it: past 2000, a page's floats are laid out in the
// flow (without the bound, 12,000 cost 16 s and 24,000 a minute or more).
TEST(MoteurLitehtml, FlottantsBornes) {
    std::u16string s;
    for (int i = 0; i < 2100; ++i) s += u"<div style='float:left;width:10px;height:10px'>f</div>";
    const auto p = peint(s);
    ASSERT_EQ(p.textes.size(), 2100u);
    // The first ones side by side, the last ones one under the other at the left edge.
    EXPECT_EQ(p.textes[0].y, p.textes[1].y);
    EXPECT_LT(p.textes[0].x, p.textes[1].x);
    EXPECT_EQ(p.textes[2098].x, p.textes[2099].x);
    EXPECT_LT(p.textes[2098].y, p.textes[2099].y);
}

TEST(MoteurLitehtml, UrlNeChargeRien) {
    CPainterEnregistreur p;
    ITVRVue* pVue = qxweb_MoteurLitehtml()->pCreeVue();
    pVue->vSetTaille(600, 1000);
    EXPECT_FALSE(pVue->bChargeURL(u"https://example.org/"));
    pVue->vPeint(&p, 0, 0, 600, 1000);
    EXPECT_TRUE(p.appels.empty());
    pVue->vRelease();
}

class DossierTemp : public ::testing::Test {
protected:
    void SetUp() override {
        char sz[] = "/tmp/qxweb_XXXXXX";
        ASSERT_NE(mkdtemp(sz), nullptr);
        m_sRacine = sz;
        std::filesystem::create_directories(m_sRacine + "/base/sous");
        vEcrit(m_sRacine + "/base/a.css", "p{}");
        vEcrit(m_sRacine + "/base/sous/b c.txt", "bc");
        vEcrit(m_sRacine + "/secret.txt", "secret");
        std::filesystem::create_symlink(m_sRacine + "/secret.txt", m_sRacine + "/base/lien.txt");
        std::filesystem::create_directory_symlink(m_sRacine, m_sRacine + "/base/haut");
    }
    void TearDown() override { std::filesystem::remove_all(m_sRacine); }
    static void vEcrit(const std::string& s, const std::string& sContenu) { std::ofstream(s) << sContenu; }
    std::string m_sRacine;
};

TEST_F(DossierTemp, LectureConfineeAuDossierDeBase) {
    std::string sBase = qxweb::sDossierBase("file://" + m_sRacine + "/base/a.css");
    EXPECT_EQ(sBase, std::filesystem::canonical(m_sRacine + "/base").string());
    EXPECT_EQ(qxweb::sDossierBase("file://" + m_sRacine + "/base"), sBase);
    EXPECT_EQ(qxweb::sDossierBase("http://" + m_sRacine), "");
    EXPECT_EQ(qxweb::sDossierBase("file://" + m_sRacine + "/absent"), "");
    struct {
        std::string sNom;
        bool bLu;
        const char* pszContenu;
    } cas[] = {
        {"a.css", true, "p{}"},
        {"sous/b%20c.txt", true, "bc"},
        {"sous/b c.txt?x=1#y", true, "bc"},
        {"file://" + sBase + "/a.css", true, "p{}"},
        {sBase + "/sous/../a.css", true, "p{}"},
        {"../secret.txt", false, ""},
        {"sous/../../secret.txt", false, ""},
        {"%2E%2E/secret.txt", false, ""},
        {"lien.txt", false, ""},
        {"haut/secret.txt", false, ""},
        {m_sRacine + "/secret.txt", false, ""},
        {"file://" + m_sRacine + "/secret.txt", false, ""},
        {"http://example.org/a.css", false, ""},
        {"HTTPS://example.org/a.css", false, ""},
        {"//example.org/a.css", false, ""},
        {"data:text/css,p{}", false, ""},
        {"sous", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cas) {
        std::string s;
        EXPECT_EQ(qxweb::bLitRessource(sBase, c.sNom, s), c.bLu) << c.sNom;
        EXPECT_EQ(s, c.pszContenu) << c.sNom;
    }
    std::string s;
    EXPECT_FALSE(qxweb::bLitRessource("", "a.css", s));
    EXPECT_FALSE(qxweb::bLitRessource(sBase, "a.css", s, 2)); // above the size bound
}

TEST_F(DossierTemp, FeuilleLieeSousLaBase) {
    vEcrit(m_sRacine + "/base/rouge.css", "p { color: #ff0000 }");
    vEcrit(m_sRacine + "/vert.css", "p { color: #00ff00 }");
    std::u16string sBase;
    for (char c : "file://" + m_sRacine + "/base/") sBase += char16_t(c);
    auto p = peint(u"<link rel=stylesheet href=rouge.css><p>r</p>", 600, sBase);
    ASSERT_EQ(p.textes.size(), 1u);
    EXPECT_EQ(p.textes[0].clr, 0xFFFF0000u);
    p = peint(u"<link rel=stylesheet href=../vert.css><p>r</p>", 600, sBase);
    ASSERT_EQ(p.textes.size(), 1u);
    EXPECT_EQ(p.textes[0].clr, 0xFF000000u);
}

// Tags of too many attributes and tags opened too deep are taken out before the HTML5 parser
// (whose cost grows as their square); any other text goes unchanged, whatever it holds.
TEST(HTMLBrut, AttributsEtProfondeurBornes) {
    const auto repete = [](const std::string& s, size_t n) {
        std::string r;
        for (size_t i = 0; i < n; ++i) r += s;
        return r;
    };
    std::string sAttributs;
    for (size_t i = 0; i < qxweb::kAttributsMax; ++i) sAttributs += " a" + std::to_string(i) + "='x>y'";
    const size_t P = qxweb::kProfondeurBrute;
    const std::string sInchanges[] = {
        "<p>a<b>b</b></p>" + repete("<div>x</div>", 5000),
        "<p" + sAttributs + ">x",
        "<!--" + repete("<div>", 3000) + "-->" + "<script>" + repete("<div>", 3000) + "</script >",
        "<table>" + repete("<tr><td><font>x<td><font>y", 3000) + "</table>",
        "<ul>" + repete("<li><p>x", 3000) + "</ul><dl>" + repete("<dt>a<dd>b", 3000) + "</dl>",
        repete("<div>", P - 1) + "<br><img src=x><div>x" + repete("</div>", P),
        "a < b <3 </ > <!doctype html>",
    };
    for (const std::string& s : sInchanges) {
        std::string r;
        EXPECT_FALSE(qxweb::bBorneHTMLBrut(s, r)) << s.substr(0, 60);
    }
    std::string r;
    ASSERT_TRUE(qxweb::bBorneHTMLBrut("<p" + sAttributs + " b=1 c=\"2\">x</p>", r));
    EXPECT_EQ(r, "<p" + sAttributs + "  >x</p>");
    ASSERT_TRUE(qxweb::bBorneHTMLBrut(repete("<div>", P + 500) + "x" + repete("</div>", P + 500) + "<b>y</b>", r));
    EXPECT_EQ(r, repete("<div>", P) + "x" + repete("</div>", P) + "<b>y</b>");
    // Tags the parser reads where a comment ends early, or in SVG, where no text is raw.
    for (const std::string sAvant : {"<!-->", "<!--->", "<!-- a --!>", "<svg><title>", "<math><style>"}) {
        EXPECT_TRUE(qxweb::bBorneHTMLBrut(sAvant + repete("<div>", P + 10) + "x-->", r)) << sAvant;
    }
    // The page still paints its text, and its first attributes keep their style.
    std::u16string sPage = u"<p style='color:#00ff00'";
    for (int i = 0; i < 20000; ++i) sPage += u" x" + std::u16string(1, char16_t(u'a' + i % 26)) + u"=1";
    const auto p = peint(sPage + u">v");
    ASSERT_EQ(p.textes.size(), 1u);
    EXPECT_EQ(p.textes[0].clr, 0xFF00FF00u);
}

// The sheet as litehtml would read it, less what passes the bound: the selectors whose worst
// case over the page is too dear (combinators over deep blocks, sibling pseudo-classes over
// long lists, too many compounds), the rules left with none; a sheet that loses nothing is
// left as it is.
TEST(BorneSelecteurs, FeuillesBornees) {
    // A body of 30,000 B elements side by side, and one of 60 nested DIVs around an I.
    qxweb::CElementsSelecteurs large, profonde;
    large.vAjoute(-1, "html", "", "");
    large.vAjoute(0, "body", "", "");
    for (int i = 0; i < 30000; ++i) large.vAjoute(1, "b", "", i % 2 ? "impair x" : "x");
    profonde.vAjoute(-1, "html", "", "");
    for (int i = 1; i <= 60; ++i) profonde.vAjoute(i - 1, "DIV", i == 30 ? "m" : "", "");
    profonde.vAjoute(60, "i", "", "");
    std::string sLong = "a";
    for (int i = 0; i < 40; ++i) sLong += " a";
    struct {
        qxweb::CElementsSelecteurs* pPage;
        std::string sFeuille, sAttendue; // empty: unchanged
    } cas[] = {
        {&large, "b.x { color: red } b:nth-child(2n) { color: blue } body > b.impair, i { x: y }", "b.x { color: red }body > b.impair, i { x: y }"},
        {&large, "/* c */ b:first-child {a:b} @media print { b:Last-Child {c:d} i {e:f} } @import url(x);",
         "@media print {i {e:f}}@import url(x);"},
        {&profonde, "p div div div div div div div div i { c: d } div#m i, div > i {e:f}", "div#m i, div > i {e:f}"},
        {&profonde, "div div div i, p div div { a:b } " + sLong + " {c:d}", "div div div i, p div div { a:b }"},
        {&profonde, "div i { a: b } @font-face { x: y } i:hover { c: d }", ""},
    };
    for (auto& c : cas) {
        SCOPED_TRACE(c.sFeuille);
        qxweb::CBorneSelecteurs clBorne{qxweb::CElementsSelecteurs(*c.pPage)};
        std::string r;
        EXPECT_EQ(clBorne.bBorne(c.sFeuille, r), !c.sAttendue.empty());
        if (!c.sAttendue.empty()) {
            EXPECT_EQ(r, c.sAttendue);
        }
    }
}

// A linked sheet shares the page's bound with its STYLE elements.
TEST_F(DossierTemp, FeuilleLieeBornee) {
    vEcrit(m_sRacine + "/base/lourde.css",
           "p div div div div div div div div div div { color: #ff0000 } span, p div div div div div div div div div div"
           " { color: #0000ff }");
    std::u16string sBase;
    for (char c : "file://" + m_sRacine + "/base/") sBase += char16_t(c);
    std::u16string s = u"<link rel=stylesheet href=lourde.css>";
    for (int i = 0; i < 60; ++i) s += u"<div>";
    s += u"<span>s</span>";
    const auto p = peint(s, 600, sBase);
    ASSERT_EQ(p.textes.size(), 1u);
    EXPECT_EQ(p.textes[0].clr, 0xFF0000FFu);
}

TEST(MoteurScript, RejoueEtJournalise) {
    qxweb::vRazScript();
    qxweb::stAPPEL t;
    t.eGenre = qxweb::stAPPEL::eTEXTE;
    t.a[0] = 5;
    t.a[1] = 20;
    t.sTexte = u"abc";
    qxweb::stAPPEL r;
    r.eGenre = qxweb::stAPPEL::eREMPLIT;
    r.a[2] = r.a[3] = 10;
    qxweb::vFixeScript({t, r});
    ITVRMoteur* pM = qxweb::pMoteurScript();
    EXPECT_EQ(pM->nGetVersion(), 4);
    ITVRVue* pVue = pM->pCreeVue();
    pVue->vSetTaille(300, 400);
    pVue->bChargeHTML(u"<p>x</p>", -1, u"file:///tmp/");
    CPainterEnregistreur p;
    pVue->vPeint(&p, 0, 0, 300, 400);
    pVue->vPeint(&p, 0, 0, 300, 400);
    ASSERT_EQ(p.textes.size(), 2u);
    EXPECT_EQ(p.textes[0].s, u"abc");
    EXPECT_EQ(p.textes[0].avances, (std::vector<float>{8, 8, 8}));
    EXPECT_EQ(p.nAppels("remplit"), 2);
    pVue->bChargeURL(u"https://x");
    auto j = qxweb::journalScript();
    EXPECT_EQ(j.nPeintures, 2);
    EXPECT_EQ(j.nLargeur, 300);
    EXPECT_EQ(j.nHauteur, 400);
    EXPECT_EQ(j.sHTML, u"<p>x</p>");
    EXPECT_EQ(j.sURLBase, u"file:///tmp/");
    EXPECT_EQ(j.sURL, u"https://x");
    EXPECT_EQ(j.nVuesVivantes, 1);
    pVue->vRelease();
    EXPECT_EQ(qxweb::journalScript().nVuesVivantes, 0);
    qxweb::vRazScript();
}

} // namespace
