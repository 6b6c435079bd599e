// The six conversions as the VM calls them: through the function table's entries, with a
// call context and argument records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/xerror.h"
#include "foundation/xystring.h"
#include "host/vm_player.h"
#include "html/texte_html.h"
#include "platform/win/codepage.h"
#include "platform/runtime/qxruntime.h"
#include "tests/module/vm_aide.h"

namespace {

using A = qxvm::stARGUMENT;

std::string sUtf8(const std::u16string& s) {
    CXYStringA a(CXYStringW(s.c_str()));
    return std::string(a.psz(), size_t(a.nLongueur()));
}

class Conversions : public qxtest::CAvecJoueur {
protected:
    qxvm::stRESULTAT texteVersHTML(const char16_t* psz, int nCharset) {
        if (nCharset == -1) return appelle(3, {A::texteW(psz)});
        return appelle(3, {A::texteW(psz), A::entier(nCharset)});
    }
};

TEST_F(Conversions, TextToHTML) {
    struct Cas {
        const char16_t* psz;
        int nCharset; // -1: the one-argument overload
        const char* pszAttendu;
    } const tab[] = {
        {u"a  b", -1, "a&nbsp; b"},
        {u"a b\tc", -1, "a b\tc"},
        {u"a\r\nb\rc\nd", -1, "a<br />b<br />c<br />d"},
        {u"<a & \"b\">", -1, "&lt;a &amp; &quot;b&quot;&gt;"},
        {u"\u00e9", 0, "&eacute;"},
        {u"caf\u00e9 \u20ac\u2019", -1, "caf&eacute; &euro;&#8217;"},
        {u"\u0416\u0437", 204, "\u0416\u0437"},
        {u"\u0416  \u0437", 204, "\u0416&nbsp; \u0437"},
        {u"\u00e9", 255, "\u00e9"},
        // Characters no 8-bit form holds are kept as references, never lost as '?'.
        {u"\u03a9", 0, "&#937;"},
        {u"\u0416", 0, "&#1046;"},
        {u"\u00e9\u0416", 204, "&#233;\u0416"},
        {u"\u0416\u00e9", 238, "&#1046;\u00e9"},
        {u"\U0001F600", 0, "&#128512;"},
        {u"\U0001F600", 204, "&#128512;"},
        {u"\U0001F600", 65001, "\U0001F600"},
        {u"x\xd800y", 0, "x&#55296;y"},
        // A character set outside the map: the runtime's code page (1252).
        {u"\u00e9\u0416", 77, "\u00e9&#1046;"},
        {u"", -1, ""},
        {u"", 204, ""},
    };
    for (const auto& c : tab) {
        qxvm::stRESULTAT st = texteVersHTML(c.psz, c.nCharset);
        EXPECT_EQ(sUtf8(st.sTexteW), c.pszAttendu) << sUtf8(c.psz) << " / " << c.nCharset;
        EXPECT_EQ(st.nEtat, kEtatSansErreur);
    }
    EXPECT_TRUE(appelle(3, {A::texteNul()}).sTexteW.empty());
}

// With the runtime's code page 1252, character set 0 gives what escaping the text's 1252
// bytes gives, for every byte.
TEST_F(Conversions, TextToHTMLMatchesTheBytesEscapedIn1252) {
    std::u16string sTexte;
    std::string sOctets;
    for (int b = 1; b < 256; b++) {
        sOctets += char(b);
        sTexte += wcCp1252(BYTE(b));
    }
    CXYStringA sAttendu;
    vTexteVersHTML(sAttendu, sOctets.c_str());
    qxvm::stRESULTAT st = texteVersHTML(sTexte.c_str(), 0);
    EXPECT_EQ(sUtf8(st.sTexteW), std::string(sAttendu.psz()));
}

// Long generated texts give, piece by piece, the byte form of each ASCII run and each wider
// character's form (character set 0: its entity; others: itself or its reference): the forms
// the road keeps by character (more characters than it has places for, surrogate pairs, lone
// surrogates) change nothing.
TEST_F(Conversions, TextToHTMLMatchesThePieces) {
    uint32_t nGraine = 4242;
    auto nHasard = [&nGraine](uint32_t m) {
        nGraine = nGraine * 1103515245u + 12345u;
        return (nGraine >> 8) % m;
    };
    const char kAscii[] = {' ', ' ', 'a', 'Z', '\r', '\n', '\t', '&', '<', '"', '.'};
    // The form of a wider character: with character set 0 its entity; else itself when the
    // set's code page holds it (there and back unchanged), else its numeric reference.
    struct stJEU {
        int nCharset;
        UINT nCodePage;
    };
    const auto sForme = [](const stJEU& j, char32_t c, const std::u16string& w) {
        if (j.nCharset == 0) {
            char sz[kTailleEntiteHTMLCaractere];
            return std::string(sz, size_t(nEntiteHTMLCaractere(c, sz)));
        }
        char ab[16];
        BOOL bDefaut = FALSE;
        const int n = WideCharToMultiByte(j.nCodePage, 0, w.data(), int(w.size()), ab, int(sizeof ab), nullptr,
                                          j.nCodePage == 65001 ? nullptr : &bDefaut);
        char16_t aw[4];
        if (n > 0 && !bDefaut && MultiByteToWideChar(j.nCodePage, 0, ab, n, aw, 4) == int(w.size()) &&
            std::u16string(aw, w.size()) == w)
            return sUtf8(w);
        return "&#" + std::to_string(uint32_t(c)) + ";";
    };
    const stJEU kJeux[] = {{0, 1252}, {204, 1251}, {238, 1250}, {0, 1252}, {204, 1251}, {238, 1250}, {0, 1252}, {204, 1251}};
    for (int nEssai = 0; nEssai < 8; nEssai++) {
        const stJEU& j = kJeux[nEssai];
        std::u16string w;
        std::string sAttendu;
        std::string sRun;
        auto vFinRun = [&] {
            CXYStringA a;
            ASSERT_EQ(nTexteVersHTML(a, sRun.data(), int(sRun.size())), 0);
            sAttendu.append(a.psz(), size_t(a.nLongueur()));
            sRun.clear();
        };
        while (w.size() < 20000) {
            const uint32_t k = nHasard(12);
            if (k < 6) {
                const size_t n = nHasard(30);
                for (size_t j = 0; j < n; j++) {
                    const char c = nHasard(4) == 0 ? kAscii[nHasard(sizeof(kAscii))] : char('a' + nHasard(26));
                    w += char16_t(c);
                    sRun += c;
                }
                continue;
            }
            // A wider character: a few common ones, many rare ones, astral ones and lone halves.
            char32_t c;
            const uint32_t t = nHasard(10);
            if (t < 4) c = U"\u00e9\u00e8\u20ac\u2019\u00e0\u0416\u0437\u0151"[nHasard(8)];
            else if (t < 7) c = char32_t(0x80 + nHasard(0xD800 - 0x80));
            else if (t < 8) c = char32_t(0xE000 + nHasard(0x2000));
            else if (t < 9) c = char32_t(0x10000 + nHasard(0x100000));
            else c = char32_t(0xD800 + nHasard(0x800));
            vFinRun();
            std::u16string u;
            if (c >= 0x10000) {
                u += char16_t(0xD800 + ((c - 0x10000) >> 10));
                u += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                // A lone high half before a low half would make a pair: it goes last.
                if (c >= 0xD800 && c <= 0xDBFF) c += 0x400;
                u += char16_t(c);
            }
            w += u;
            sAttendu += sForme(j, c, u);
        }
        vFinRun();
        EXPECT_EQ(sUtf8(texteVersHTML(w.c_str(), j.nCharset).sTexteW), sAttendu) << "trial " << nEssai;
    }
}

// The runtime's character set and code page: -1 takes the current set; set 0 escapes by
// character whatever the runtime's code page is.
TEST_F(Conversions, TextToHTMLFollowsTheRuntime) {
    qxrt_FixeLangue(204);
    EXPECT_EQ(sUtf8(texteVersHTML(u"\u0416\u00e9", -1).sTexteW), "\u0416&#233;");
    qxrt_FixeLangue(127); // read as 0
    EXPECT_EQ(sUtf8(texteVersHTML(u"\u00e9", -1).sTexteW), "&eacute;");
    qxrt_FixeLangue(0);
    qxrt_FixeCodePage(1251);
    EXPECT_EQ(sUtf8(texteVersHTML(u"\u0416\u00e9", 0).sTexteW), "&#1046;&eacute;");
}

TEST_F(Conversions, HTMLThatCannotBeParsed) {
    qxvm::stRESULTAT st = appelle(4, {A::valeur(19, "\n\n<a")});
    EXPECT_TRUE(st.sTexteW.empty());
    EXPECT_EQ(st.nEtat, kEtatErreur);
    EXPECT_EQ(st.nIdentifiant, kErreurAnalyseHTML);
    EXPECT_EQ(sUtf8(st.sMessage).rfind("HTML parse error at line 3: ", 0), 0u) << sUtf8(st.sMessage);
    EXPECT_GT(st.sMessage.size(), std::u16string(u"HTML parse error at line 3: ").size());
    // The library reports it too, until the error object is reset.
    EXPECT_FALSE(m_clJoueur.pLibrairie()->bAppelleCrochet2(m_clJoueur.pContexte()));

    st = appelle(5, {A::valeurW(u"<p>x</p>\n<a"), A::entier(0)});
    EXPECT_TRUE(st.sOctets.empty());
    EXPECT_EQ(st.nIdentifiant, kErreurAnalyseHTML);
    EXPECT_EQ(sUtf8(st.sMessage).rfind("HTML parse error at line 2: ", 0), 0u) << sUtf8(st.sMessage);
}

// An empty binary buffer is parsed, and an empty input fails with line -1 and no text; an
// empty string, a missing block or a value of another type is not parsed at all.
TEST_F(Conversions, HTMLValuesByType) {
    for (int nFonction : {4, 5}) {
        qxvm::stRESULTAT st = appelle(nFonction, {A::valeur(28, "")});
        EXPECT_TRUE(st.sTexteW.empty() && st.sOctets.empty());
        EXPECT_EQ(st.nEtat, kEtatErreur);
        EXPECT_EQ(st.nIdentifiant, kErreurAnalyseHTML);
        EXPECT_EQ(sUtf8(st.sMessage), "HTML parse error at line -1: ");

        for (const A& a : {A::valeur(19, ""), A::valeurW(u""), A::valeurSansDonnees(19), A::valeurSansDonnees(28),
                           A::valeur(8, "abcd"), A::valeur(31, "<p>x</p>")}) {
            st = appelle(nFonction, {a});
            EXPECT_TRUE(st.sTexteW.empty() && st.sOctets.empty()) << nFonction << " type " << a.nTypeValeur;
            EXPECT_EQ(st.nEtat, kEtatSansErreur) << nFonction << " type " << a.nTypeValeur;
        }
    }
}

// HTML values are read in the code page of their character set; a wide string with no set
// is read as UTF-8 unless the VM's text mode says otherwise.
TEST_F(Conversions, HTMLToText) {
    struct Cas {
        A clValeur;
        int nCharset; // -1: the one-argument overload
        int nModeTexte;
        const char16_t* pszAttendu;
    } const tab[] = {
        {A::valeur(19, "<p>a <b>b</b></p>"), -1, 0, u"a b"},
        {A::valeur(28, "<p>a &amp; b</p>"), -1, 0, u"a & b"},
        {A::valeur(19, "<p>\xC6</p>"), 204, 0, u"\u0416"},
        {A::valeur(19, "<p>\xC6</p>"), -1, 0, u"\u00C6"},
        {A::valeurW(u"<p>\u0416</p>"), -1, 0, u"\u0416"},
        {A::valeurW(u"<p>\u00e9</p>"), -1, 1, u"\u00e9"},
        {A::valeurW(u"<p>\u0416</p>"), -1, 2, u"?"},
        {A::valeurW(u"<p>\u0416</p>"), 204, 0, u"\u0416"},
    };
    for (const auto& c : tab) {
        m_clJoueur.vFixeModeTexte(c.nModeTexte);
        qxvm::stRESULTAT st = c.nCharset == -1 ? appelle(4, {c.clValeur}) : appelle(4, {c.clValeur, A::entier(c.nCharset)});
        EXPECT_EQ(st.nEtat, kEtatSansErreur);
        EXPECT_NE(st.sTexteW.find(c.pszAttendu), std::u16string::npos)
            << sUtf8(st.sTexteW) << " / " << sUtf8(c.pszAttendu) << " / " << c.nCharset;
    }
}

TEST_F(Conversions, HTMLToRTF) {
    qxvm::stRESULTAT st = appelle(5, {A::valeur(19, "<p>a <b>b</b></p>")});
    EXPECT_EQ(st.nEtat, kEtatSansErreur);
    EXPECT_EQ(st.sOctets.rfind("{\\rtf1", 0), 0u) << st.sOctets;
    EXPECT_NE(st.sOctets.find("\\ansicpg1252"), std::string::npos) << st.sOctets;
    EXPECT_NE(st.sOctets.find("{\\b"), std::string::npos) << st.sOctets;
    // In the set's code page, written for the runtime's.
    st = appelle(5, {A::valeur(19, "<p>\xC6</p>"), A::entier(204)});
    EXPECT_NE(st.sOctets.find("\\u1046"), std::string::npos) << st.sOctets;
    // A wide string read as UTF-8 is written as UTF-8.
    st = appelle(5, {A::valeurW(u"<p>\u0416</p>")});
    EXPECT_NE(st.sOctets.find("\\ansicpg65001"), std::string::npos) << st.sOctets;
    EXPECT_NE(st.sOctets.find("\xD0\x96"), std::string::npos) << st.sOctets;
}

// Text to RTF goes through text to HTML and HTML to RTF: blanks, breaks and markup characters
// come through as text.
TEST_F(Conversions, TextToRTF) {
    qxvm::stRESULTAT st = appelle(13, {A::texteW(u"a <b> & c\r\nd")});
    EXPECT_EQ(st.nEtat, kEtatSansErreur);
    EXPECT_EQ(st.sOctets.rfind("{\\rtf1", 0), 0u) << st.sOctets;
    EXPECT_NE(st.sOctets.find("a <b> & c\\line d"), std::string::npos) << st.sOctets;
    for (const A& a : {A::texteW(u""), A::texteNul()}) {
        st = appelle(13, {a});
        EXPECT_TRUE(st.sOctets.empty());
        EXPECT_EQ(st.nEtat, kEtatSansErreur);
    }
}

TEST_F(Conversions, RTFToOlderHTML) {
    for (int nOption : {1, 3, -1}) {
        qxvm::stRESULTAT st = appelle(2, {A::texteW(u"{\\rtf1 Hello {\\b bold}\\par}"), A::entier(nOption)});
        EXPECT_EQ(st.nEtat, kEtatSansErreur);
        std::string s = sUtf8(st.sTexteW);
        EXPECT_NE(s.find("Hello"), std::string::npos) << s;
        EXPECT_NE(s.find("<b>bold</b>"), std::string::npos) << s;
    }
    // The context flag reaches the producer as its code-page-1252 flag.
    const char16_t* pszCyrillique = u"{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial;}}\\f0 \\'c6}";
    EXPECT_NE(appelle(2, {A::texteW(pszCyrillique), A::entier(1)}).sTexteW.find(u"\u0416"), std::u16string::npos);
    m_clJoueur.vFixeFlagContexte(1);
    std::u16string s = appelle(2, {A::texteW(pszCyrillique), A::entier(1)}).sTexteW;
    EXPECT_EQ(s.find(u"\u0416"), std::u16string::npos) << sUtf8(s);
    m_clJoueur.vFixeFlagContexte(0);
    for (const A& a : {A::texteW(u""), A::texteNul()}) {
        qxvm::stRESULTAT st = appelle(2, {a, A::entier(1)});
        EXPECT_TRUE(st.sTexteW.empty());
        EXPECT_EQ(st.nEtat, kEtatSansErreur);
    }
}

// The default road is the HTML5 export; option 2 (no older-HTML bit) takes it too. RTF to
// text runs through it and the HTML text writer.
TEST_F(Conversions, HTML5RoadsAndRTFToText) {
    const char16_t* pszRTF = u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 caf\\'e9 {\\b fort}\\par "
                             u"\\trowd\\cellx1440\\cellx2880\\pard\\intbl A\\cell B\\cell\\row\\pard fin\\par}";
    for (const auto& tabArguments : std::vector<std::vector<A>>{
             {A::texteW(pszRTF)}, {A::texteW(pszRTF), A::entier(0)}, {A::texteW(pszRTF), A::entier(2)}}) {
        qxvm::stRESULTAT st = appelle(2, tabArguments);
        EXPECT_EQ(st.nEtat, kEtatSansErreur);
        const std::string s = sUtf8(st.sTexteW);
        EXPECT_NE(s.find("<p style=\"margin:0;\"><span style=\"font-family:Arial;font-size:12pt\">caf\xc3\xa9 </span>"),
                  std::string::npos)
            << s;
        EXPECT_NE(s.find("font-weight:bold\">fort</span></p>\r\n<table"), std::string::npos) << s;
        EXPECT_NE(s.find("<tr style=\"height:auto\">\r\n<td"), std::string::npos) << s;
        EXPECT_EQ(s.find("<body"), std::string::npos) << s;
    }
    qxvm::stRESULTAT st = appelle(14, {A::texteW(pszRTF)});
    EXPECT_EQ(st.nType, 31);
    EXPECT_EQ(st.nTypeMot, 16);
    EXPECT_EQ(st.nEtat, kEtatSansErreur);
    const std::string s = sUtf8(st.sTexteW);
    // Paragraphs and cells in order, the cells apart.
    const size_t a = s.find("caf\xc3\xa9 fort"), b = s.find('A'), c = s.find('B'), d = s.find("fin");
    ASSERT_NE(a, std::string::npos) << s;
    ASSERT_NE(d, std::string::npos) << s;
    EXPECT_TRUE(a < b && b < c && c < d) << s;
    EXPECT_EQ(s.find("AB"), std::string::npos) << s;
    // Nothing to convert: nothing fails.
    st = appelle(14, {A::texteW(u"")});
    EXPECT_EQ(st.nTypeMot, 16);
    EXPECT_EQ(st.nEtat, kEtatSansErreur);
    EXPECT_EQ(appelle(2, {A::texteNul()}).nEtat, kEtatSansErreur);
}

} // namespace
