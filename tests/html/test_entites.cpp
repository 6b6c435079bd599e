// The decoding of character references against a plain reading of its rules: the named rows
// tried one by one in table order, then the other HTML 4.01 names, then numbers, then the raw
// rows, over generated texts and the texts of the corpus pages.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "foundation/texte.h"
#include "html/entites.h"
#include "tests/common/test_support.h"

namespace {

// Strict byte order: a name that is a prefix of another comes first, since its closing 0 is the
// smaller byte. The unsigned casts keep bytes past 0x7F after ASCII even where char is signed.
bool bAvant(const char* a, const char* b) {
    for (; *a != 0 && *a == *b; a++, b++) {
    }
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// Takes p just after the '&' and wants one to eight ASCII letters or digits, then ';'. Returns 0
// when nothing matches, and sets *pnLongueur only on a match, counting neither '&' nor ';'.
char16_t wEntiteHTML4(const char16_t* p, int* pnLongueur) {
    char sz[9];
    int n = 0;
    for (; n <= 8; n++) {
        const char16_t c = p[n];
        if (c == u';') break;
        // The closing NUL fails the letter test, so the scan can't run past the text. At n == 8
        // only ';' is accepted, which leaves sz[8] free for the terminator: "thetasymx;" has nine
        // letters and gives 0.
        if (n == 8 || !((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return 0;
        sz[n] = char(c);
    }
    if (n == 0) return 0;
    sz[n] = 0;
    for (const stENTITEHTML4& e : gstEntiteHTML4)
        if (!bAvant(e.pszNom, sz) && !bAvant(sz, e.pszNom)) {
            *pnLongueur = n;
            return e.wValeur;
        }
    return 0;
}

// One reference at a time, into a separate text.
std::u16string sReference(const std::u16string& s, int nSource, int nCible) {
    // Without any '&' the raw rows aren't applied either: the text comes back whole.
    if (s.find(u'&') == std::u16string::npos) return s;
    const bool bSansBruts = nCodePageReel(nSource) == kCodePageUTF8;
    const bool bCibleUTF8 = nCodePageReel(nCible) == kCodePageUTF8;
    const char16_t* p = s.c_str();
    std::u16string t;
    char16_t a[4];
    for (size_t r = 0; r < s.size();) {
        if (p[r] == u'&') {
            int nRang = -1;
            size_t nNom = 0;
            // The last two rows are the raw characters, handled further down. The first row that
            // matches wins, so table order counts.
            for (int i = 0; i < kNombreEntitesHTML - 2 && nRang < 0; i++) {
                const size_t n = std::char_traits<char16_t>::length(gstEntiteHTML[i].szNom) > 10
                                     ? 10
                                     : std::char_traits<char16_t>::length(gstEntiteHTML[i].szNom);
                if (std::u16string_view(p + r).substr(0, n) == std::u16string_view(gstEntiteHTML[i].szNom, n)) nRang = i, nNom = n;
            }
            if (nRang >= 0) {
                // The call fills a and returns the number of units written; both happen before
                // append reads a.
                t.append(a, nEcritValeurEntite(a, gstEntiteHTML[nRang].wValeur, bCibleUTF8));
                r += nNom;
                continue;
            }
            int nNom4 = 0;
            if (const char16_t w4 = wEntiteHTML4(p + r + 1, &nNom4); w4 != 0) {
                t.append(a, nEcritValeurEntite(a, w4, bCibleUTF8));
                // The 2 covers the '&' and the ';' that nNom4 leaves out.
                r += size_t(nNom4) + 2;
                continue;
            }
            if (p[r + 1] == u'#') {
                const char16_t* q = p + r + 2;
                while (*q != 0 && bEstEspaceW(*q)) q++;
                bool bNegatif = false;
                if (*q == u'-' || *q == u'+') bNegatif = *q++ == u'-';
                uint32_t n = 0;
                // The value wraps at 16 bits: "&#65536;" comes to 0, and "&#-3;" to 0x10000 - 3 =
                // 65533.
                for (; *q >= u'0' && *q <= u'9'; q++) n = (n * 10 + uint32_t(*q - u'0')) & 0xFFFF;
                const char16_t w = char16_t(bNegatif ? (0x10000 - n) & 0xFFFF : n);
                // A zero value ends the whole text here. "&#x41;" does so too, as no decimal digit
                // follows the '#'.
                if (w == 0) return t;
                size_t nFin = r + 2;
                while (p[nFin] != 0 && p[nFin] != u';' && p[nFin] != u' ') nFin++;
                // The ';' or blank that closes the number is consumed, but not the final NUL, so r
                // never passes s.size().
                if (p[nFin] != 0) nFin++;
                t.append(a, nEcritValeurEntite(a, w, bCibleUTF8));
                r = nFin;
                continue;
            }
        } else if (!bSansBruts && (p[r] == gstEntiteHTML[kNombreEntitesHTML - 2].szNom[0] ||
                                   p[r] == gstEntiteHTML[kNombreEntitesHTML - 1].szNom[0])) {
            const int i = p[r] == gstEntiteHTML[kNombreEntitesHTML - 2].szNom[0] ? kNombreEntitesHTML - 2 : kNombreEntitesHTML - 1;
            t.append(a, nEcritValeurEntite(a, gstEntiteHTML[i].wValeur, bCibleUTF8));
            r++;
            continue;
        }
        // An '&' that opens no reference is copied as it stands.
        t += p[r++];
    }
    return t;
}

// Takes its own copy because the decoding is done in place. The pushed 0 gives the decoder a
// terminator inside the string, and the returned length must agree with where the first NUL then
// lies.
std::u16string sDecode(std::u16string s, int nSource, int nCible) {
    const size_t n0 = s.size();
    s.push_back(0);
    const size_t n = nDecodeEntitesHTML(s.data(), n0, nSource, nCible);
    EXPECT_EQ(n, std::u16string(s.c_str()).size());
    return std::u16string(s.c_str());
}

void vCompare(const std::u16string& s) {
    // A failed ASSERT_EQ leaves only this function; the caller's loop goes on to its next text.
    for (int nSource : {1252, 65001})
        for (int nCible : {1252, 65001}) ASSERT_EQ(sDecode(s, nSource, nCible), sReference(s, nSource, nCible)) << testing::PrintToString(s);
}

TEST(EntitesHTML, GeneratedTextsMatchTheRowByRowReading) {
    // Every name of both lists, whole, cut short, without its ';', with a letter changed,
    // beside numbers, raw characters and runs of plain text.
    std::vector<std::u16string> tab = {u"&", u";", u"&#", u"&#38;", u"&#x41;", u"&# 65", u"&#-3;", u"&#0;", u"&;",
                                       u"&&", u"\u0097", u"\u00A0", u"x", u" ", u"texte assez long pour un bloc ",
                                       u"&thetasymx;", u"&abcdefghi;", u"&amp", u"&AMP;", u"\u00e9", u"&#65536;"};
    for (int i = 0; i < kNombreEntitesHTML - 2; i++) {
        const std::u16string sNom(gstEntiteHTML[i].szNom, std::char_traits<char16_t>::length(gstEntiteHTML[i].szNom) > 10
                                                              ? 10
                                                              : std::char_traits<char16_t>::length(gstEntiteHTML[i].szNom));
        tab.push_back(sNom);
        tab.push_back(sNom.substr(0, sNom.size() - 1));
        // A row reading "&amp;" would give "&amz;" here, and "&amp" on the line before.
        tab.push_back(sNom.substr(0, sNom.size() - 2) + u"z;");
    }
    for (const stENTITEHTML4& e : gstEntiteHTML4) {
        std::u16string sNom = u"&";
        for (const char* p = e.pszNom; *p != 0; p++) sNom += char16_t(*p);
        tab.push_back(sNom + u";");
        tab.push_back(sNom);
        tab.push_back(sNom + u"1;");
    }
    // Each piece is tried alone first, so a failure shows on the shortest text.
    for (const std::u16string& s : tab) vCompare(s);
    std::mt19937 g(17);
    for (int k = 0; k < 20000; k++) {
        std::u16string s;
        const size_t n = 1 + g() % 12;
        // Joining pieces also makes references that no single piece holds, such as "&#" followed
        // by "x".
        for (size_t i = 0; i < n; i++) s += tab[g() % tab.size()];
        vCompare(s);
    }
}

TEST(EntitesHTML, CorpusPagesMatchTheRowByRowReading) {
    const std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html");
    // An empty corpus would otherwise pass without comparing anything.
    ASSERT_GT(tab.size(), 20u);
    for (const std::string& sFichier : tab) {
        const std::string s = qxtest::sLitFichier(sFichier);
        // The page's bytes as units, cut at NUL: its texts and attribute values with the rest.
        std::u16string t;
        // A NUL would end the decoding early, hence the blank. The unsigned cast keeps 0xE9 as
        // U+00E9 instead of a sign-extended 0xFFE9.
        for (char c : s) t += c == 0 ? u' ' : char16_t(static_cast<unsigned char>(c));
        vCompare(t);
    }
}

} // namespace
