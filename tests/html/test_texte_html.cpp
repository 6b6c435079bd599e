#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/heap.h"
#include "foundation/xystring.h"
#include "html/texte_html.h"
#include "platform/runtime/qxruntime.h"

namespace {

std::string sHTML(const char* psz) {
    CXYStringA s;
    vTexteVersHTML(s, psz);
    return s.psz();
}

std::string sEntite(BYTE c) {
    char sz[kTailleEntiteHTML];
    int n = nEntiteHTML(c, sz);
    EXPECT_EQ(sz[n], 0);
    return std::string(sz, size_t(n));
}

std::string sCaractere(char32_t c) {
    char sz[kTailleEntiteHTMLCaractere];
    int n = nEntiteHTMLCaractere(c, sz);
    EXPECT_EQ(n, int(std::strlen(sz)));
    return sz;
}

} // namespace

TEST(TexteVersHTML, Cases) {
    struct {
        const char* psz;
        const char* pszAttendu;
    } cas[] = {
        {"a b", "a b"},
        {"a  b", "a&nbsp; b"},
        {"a   b", "a&nbsp; &nbsp;b"},
        {"a    b", "a&nbsp; &nbsp; b"},
        {"  a", "&nbsp; a"},
        {"a ", "a "},
        {"a  ", "a&nbsp; "},
        {"a\r\nb", "a<br />b"},
        {"a\rb", "a<br />b"},
        {"a\nb", "a<br />b"},
        {"a\vb", "a<br />b"},
        {"\r\r\n\n", "<br /><br /><br />"},
        {"a  \r\n  b", "a&nbsp; <br />&nbsp; b"},
        {"a \r\nb", "a <br />b"},
        {"a\tb", "a\tb"},
        {"l'a", "l'a"},
        {"<a href=\"x\">&", "&lt;a href=&quot;x&quot;&gt;&amp;"},
        {"\x92", "&#8217;"},
        {"\x81", "&#129;"},
        {"\x80\x99\xB0", "&euro;&trade;&deg;"},
        {"\xE0\xE7\xE8\xE9\xEA\xF9", "&agrave;&ccedil;&egrave;&eacute;&ecirc;&ugrave;"},
        {"\xA0\xFF", "&#160;&#255;"},
        {"a \xE9", "a &eacute;"},
        {"\x01\x7F", "\x01\x7F"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cas) EXPECT_EQ(sHTML(c.psz), c.pszAttendu) << (c.psz != nullptr ? c.psz : "(null)");
}

TEST(TexteVersHTML, AppendsAndRuns) {
    CXYStringA s("<p>");
    vTexteVersHTML(s, "a  b");
    vTexteVersHTML(s, "");
    EXPECT_STREQ(s.psz(), "<p>a&nbsp; b");
    // A run is judged on its own bytes: the blank before the cut is lone, the CR before
    // the cut is a break of its own.
    CXYStringA t;
    EXPECT_EQ(nTexteVersHTML(t, "a  b", 2), 0);
    EXPECT_EQ(nTexteVersHTML(t, "x\r\n", 2), 0);
    EXPECT_STREQ(t.psz(), "a x<br />");
    // Bytes after a NUL within the count.
    CXYStringA u;
    EXPECT_EQ(nTexteVersHTML(u, "a\0<", 3), 0);
    ASSERT_EQ(u.nLongueur(), 6);
    EXPECT_EQ(std::string(u.psz(), 6), std::string("a\0&lt;", 6));
}

TEST(TexteVersHTML, RefusedMemoryAppendsNothing) {
    CXYStringA s("kept");
    {
        CEchecTasApres echec(0);
        EXPECT_NE(nTexteVersHTML(s, "a\xE9", -1), 0);
    }
    EXPECT_STREQ(s.psz(), "kept");
    qxrt_EchecAllocationApres(0);
    EXPECT_NE(nTexteVersHTML(s, "a  very long text that needs a larger block than the first one", -1), 0);
    qxrt_EchecAllocationApres(-1);
    EXPECT_STREQ(s.psz(), "kept");
}

TEST(EntiteHTML, EveryByte) {
    for (int c = 0; c < 256; c++) {
        std::string s = sEntite(BYTE(c));
        ASSERT_LT(s.size(), size_t(kTailleEntiteHTML));
        const char* pszNom = pszEntiteNommeeHTML(BYTE(c));
        if (pszNom != nullptr) {
            EXPECT_EQ(s, pszNom);
        } else if (c < 0x80) {
            EXPECT_EQ(s, std::string(1, char(c))) << c;
        } else {
            EXPECT_EQ(s.substr(0, 2), "&#") << c;
        }
    }
    EXPECT_EQ(sEntite(0), std::string(1, '\0'));
    EXPECT_EQ(sEntite(' '), " ");
    EXPECT_EQ(sEntite(0x9F), "&#376;");
    EXPECT_EQ(sEntite(0x8D), "&#141;");
    EXPECT_STREQ(pszEntiteNommeeHTML(0xE9), "&eacute;");
    EXPECT_STREQ(pszEntiteNommeeHTML('\n'), "<br />");
    EXPECT_EQ(pszEntiteNommeeHTML('A'), nullptr);
    EXPECT_EQ(pszEntiteNommeeHTML(0x92), nullptr);
}

TEST(EntiteHTML, Characters) {
    struct {
        char32_t c;
        const char* pszAttendu;
    } cas[] = {
        {U'A', "A"},          {U'<', "&lt;"},         {U'\n', "<br />"},      {U'\u00E9', "&eacute;"},
        {U'\u20AC', "&euro;"}, {U'\u2122', "&trade;"}, {U'\u00B0', "&deg;"},   {U'\u0080', "&#128;"},
        {U'\u0081', "&#129;"}, {U'\u2019', "&#8217;"}, {U'\u00FF', "&#255;"},  {U'\u0439', "&#1081;"},
        {U'\u00C9', "&#201;"}, {U'\U0001F600', "&#128512;"}, {U'\U0010FFFF', "&#1114111;"},
    };
    for (const auto& c : cas) EXPECT_EQ(sCaractere(c.c), c.pszAttendu) << uint32_t(c.c);
}

namespace {

// The wide form of a run, in slices of nTranche units, as the text-to-HTML road writes it.
std::u16string sFormeW(const std::u16string& w, int64_t nTranche) {
    std::u16string r(w.size() * kFormeMaxHTML, u'\0');
    int64_t i = 0, nEcrit = 0;
    int nBlancs = 0;
    while (i < int64_t(w.size())) {
        const int64_t nFin = std::min<int64_t>(int64_t(w.size()), i + nTranche);
        nEcrit += nFormeTexteAsciiW(w.data(), int64_t(w.size()), i, nFin, nBlancs, r.data() + nEcrit);
    }
    r.resize(size_t(nEcrit));
    return r;
}

// The wide form, whatever the slicing, gives the 8-bit form's units: blank runs, CR LF
// pairs and markup characters where the eight-unit steps meet and where slices cut.
TEST(TexteVersHTML, WideFormMatchesTheByteForm) {
    const char kAlphabet[] = {' ', ' ', ' ', 'a', 'b', '\r', '\n', '\t', '&', '<', '"', '\x0B', 'z', '.'};
    uint32_t nGraine = 12345;
    for (int nEssai = 0; nEssai < 400; nEssai++) {
        std::string s;
        const int n = 1 + nEssai % 53;
        for (int i = 0; i < n; i++) {
            nGraine = nGraine * 1103515245u + 12345u;
            // Long plain stretches now and then, so that the eight-unit steps run.
            s += (nGraine >> 16) % 3 == 0 ? 'x' : kAlphabet[(nGraine >> 8) % sizeof(kAlphabet)];
        }
        CXYStringA a;
        ASSERT_EQ(nTexteVersHTML(a, s.data(), int(s.size())), 0);
        const std::u16string w(s.begin(), s.end());
        const std::u16string sAttendu(a.psz(), a.psz() + a.nLongueur());
        for (int64_t nTranche : {int64_t(1), int64_t(3), int64_t(8), int64_t(1000)})
            EXPECT_EQ(sFormeW(w, nTranche), sAttendu) << "'" << s << "' in slices of " << nTranche;
    }
    // The form stops at the first unit from U+0080 up; the unit is not taken.
    const std::u16string w = u"a  \u00e9b";
    std::u16string r(w.size() * kFormeMaxHTML, u'\0');
    int64_t i = 0;
    int nBlancs = 0;
    r.resize(size_t(nFormeTexteAsciiW(w.data(), int64_t(w.size()), i, int64_t(w.size()), nBlancs, r.data())));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(r, u"a&nbsp; ");
}


// Longer texts with plain stretches of every length and units from U+0080 up (units that the
// sixteen-unit steps see as bytes 0x80-0xFF, 0xFF or 0) as the road meets them: each ASCII
// run formed as its bytes, each other unit left to the caller.
TEST(TexteVersHTML, WideFormStopsWhereTheRunStops) {
    const char16_t kAutres[] = {u'\u0080', u'\u00e9', u'\u00ff', u'\u0100', u'\u0120', u'\u7fff', u'\u8000', u'\u8020', u'\uffff'};
    const char kAlphabet[] = {' ', ' ', 'a', '\r', '\n', '\t', '&', '>', '"', '\x0B', '.'};
    uint32_t nGraine = 777;
    auto nHasard = [&nGraine](uint32_t m) {
        nGraine = nGraine * 1103515245u + 12345u;
        return (nGraine >> 8) % m;
    };
    // First every place of a blank run, a markup character or a wider unit against the
    // steps: a head, a plain stretch of each length, a tail; then random texts.
    const char16_t* const kTetes[] = {u"", u" ", u"  ", u"&", u"\u00e9 "};
    const char16_t* const kQueues[] = {u"  y", u" y", u"   ", u" ", u"\r\n", u"<", u"\u00e9", u" \u8000"};
    std::vector<std::u16string> tabTextes;
    for (const char16_t* pszTete : kTetes)
        for (int nPlat = 0; nPlat < 40; nPlat++)
            for (const char16_t* pszQueue : kQueues)
                tabTextes.push_back(pszTete + std::u16string(size_t(nPlat), u'x') + pszQueue + u"z");
    for (int nEssai = 0; nEssai < 600; nEssai++) {
        std::u16string w;
        const int n = 1 + int(nHasard(160));
        while (int(w.size()) < n) {
            const uint32_t k = nHasard(10);
            if (k < 4) w.append(size_t(nHasard(40)), u'x'); // a plain stretch
            else if (k < 5) w += kAutres[nHasard(std::size(kAutres))];
            else w += char16_t(kAlphabet[nHasard(sizeof(kAlphabet))]);
        }
        tabTextes.push_back(w);
    }
    for (size_t nEssai = 0; nEssai < tabTextes.size(); nEssai++) {
        const std::u16string& w = tabTextes[nEssai];
        std::u16string sAttendu, sObtenu(w.size() * kFormeMaxHTML, u'\0');
        int64_t nEcrit = 0;
        for (int64_t i = 0; i < int64_t(w.size());) {
            if (w[size_t(i)] >= 0x80) {
                sAttendu += u'#';
                sObtenu[size_t(nEcrit++)] = u'#';
                i++;
                continue;
            }
            int64_t j = i;
            while (j < int64_t(w.size()) && w[size_t(j)] < 0x80) j++;
            const std::string sOctets(w.begin() + i, w.begin() + j);
            CXYStringA a;
            ASSERT_EQ(nTexteVersHTML(a, sOctets.data(), int(sOctets.size())), 0);
            sAttendu.append(a.psz(), a.psz() + a.nLongueur());
            int nBlancs = 0;
            // Whole, or in slices that end inside the run.
            const int64_t nTranche = nEssai % 2 == 0 ? int64_t(w.size()) : 1 + int64_t(nHasard(40));
            while (i < j) {
                const int64_t nFin = std::min<int64_t>(int64_t(w.size()), i + nTranche);
                nEcrit += nFormeTexteAsciiW(w.data(), int64_t(w.size()), i, nFin, nBlancs, sObtenu.data() + nEcrit);
            }
            ASSERT_EQ(i, j);
        }
        sObtenu.resize(size_t(nEcrit));
        ASSERT_EQ(sObtenu, sAttendu) << "trial " << nEssai;
    }
}

} // namespace
