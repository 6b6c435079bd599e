/*
 * Free functions on UTF-16 and 8-bit text are tested: bounded copies, trimming in place,
 * searching, comparing, case mapping, code page conversion and format length estimates. Many cases
 * turn on whether a count includes the terminator, which depends on the function and on whether a
 * length of -1 was passed. Functions that return heap text hand over ownership, and the tests free
 * it with vLibereMemoire. Language and code page are shared state in the runtime, so the fixture
 * restores them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "foundation/texte.h"
#include "platform/runtime/qxruntime.h"

namespace {

using std::u16string;

// Turns variable arguments into a va_list for the estimator, so that each table row can be one
// expression.
int64_t nEstimeW(const char16_t* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int64_t n = nEstimeLongueurFormatW(pszFormat, args);
    va_end(args);
    return n;
}

int64_t nEstimeA(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int64_t n = nEstimeLongueurFormatA(pszFormat, args);
    va_end(args);
    return n;
}

// Same forwarding, but to the function that measures the real length; the last test compares the
// two.
int64_t nExactW(const char16_t* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int64_t n = nLongueurFormatW(pszFormat, args);
    va_end(args);
    return n;
}

class Texte : public ::testing::Test {
protected:
    // One test changes the active code page and language. Left in place, they would alter later
    // tests that pass -1 and expect 1252.
    void TearDown() override { qxrt_Reinitialise(); }
};

} // namespace

TEST_F(Texte, LengthsAndBoundedCopies) {
    EXPECT_EQ(nLongueurW(nullptr), 0);
    EXPECT_EQ(nLongueurW(u""), 0);
    EXPECT_EQ(nLongueurA(nullptr), 0);
    // The limit stops the count at 4 even though the text goes on; a shorter text stops at its
    // terminator.
    EXPECT_EQ(nLongueurMaxW(u"abcdef", 4), 4);
    EXPECT_EQ(nLongueurMaxW(u"ab", 4), 2);

    char16_t tab[8];
    struct Cas {
        int nTaille;
        const char16_t* pszSource;
        int nLongueur;
        int nAttendu;
        const char16_t* pszAttendu;
    } const tabCas[] = {
        {1, u"abc", -1, 0, u""},        // only the terminator
        {8, u"abc", -1, 3, u"abc"},     //
        {3, u"abcdef", -1, 2, u"ab"},   // cut to size - 1
        {8, u"abcdef", 4, 4, u"abcd"},  // bounded by the length
        {8, u"ab\0cd", 5, 2, u"ab"},    // and by the first NUL
        {8, nullptr, -1, 0, u""},       //
    };
    for (const auto& k : tabCas) {
        // Refilled for each row so that text left by the previous one cannot make a missing
        // terminator look right.
        std::fill(std::begin(tab), std::end(tab), u'#');
        EXPECT_EQ(nCopieW(tab, k.nTaille, k.pszSource, k.nLongueur), k.nAttendu);
        EXPECT_EQ(u16string(tab), k.pszAttendu);
    }
    tab[0] = u'#';
    // With a size of 0 there is no room even for the terminator, so the buffer must stay
    // untouched.
    EXPECT_EQ(nCopieW(tab, 0, u"abc", -1), 0);
    EXPECT_EQ(tab[0], u'#');

    nCopieW(tab, 8, u"abc");
    // The size is that of the whole buffer, not the room left: 6 units hold "abc", two more and
    // the terminator, so the result is 5.
    EXPECT_EQ(nConcateneW(tab, 6, u"defgh"), 5);
    EXPECT_EQ(u16string(tab), u"abcde");

    EXPECT_EQ(nCopieTexteW(u"abc", -1, nullptr, 0), 4); // size query counts the terminator
    std::fill(std::begin(tab), std::end(tab), u'#');
    // The terminator is only part of the source count here. Two units of room take "ab" and leave
    // it unterminated, unlike nCopieW, which would cut to one and terminate.
    EXPECT_EQ(nCopieTexteW(u"abc", -1, tab, 2), 2);
    EXPECT_EQ(tab[2], u'#'); // nothing added
}

TEST_F(Texte, HeapCopies) {
    char16_t* p = pwszDupliqueN(2, u"abc");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(u16string(p), u"ab");
    // Replacing a held text by itself keeps a valid copy.
    EXPECT_TRUE(bRemplaceCopieW(&p, p));
    EXPECT_EQ(u16string(p), u"ab");
    EXPECT_TRUE(bRemplaceCopieW(&p, u"xyz"));
    EXPECT_EQ(u16string(p), u"xyz");
    // A null source returns false but still drops the held text, and the pointer is cleared so
    // that it cannot be used or freed again.
    EXPECT_FALSE(bRemplaceCopieW(&p, nullptr));
    EXPECT_EQ(p, nullptr);
    vLibereMemoire(nullptr);
    char* q = pszDuplique("abc");
    ASSERT_NE(q, nullptr);
    EXPECT_STREQ(q, "abc");
    vLibereMemoire(q);
}

TEST_F(Texte, SpacesAsWindows) {
    for (char16_t c : {u' ', u'\t', u'\n', u'\v', u'\f', u'\r', char16_t(0x85), char16_t(0xA0), char16_t(0x2000),
                       char16_t(0x200A), char16_t(0x2028), char16_t(0x3000)})
        EXPECT_TRUE(bEstEspaceW(c)) << int(c);
    // U+200B and U+FEFF have no width but are not spaces here. The NUL must not count as one
    // either, or a trim could run past the end of the text.
    for (char16_t c : {char16_t(0), u'a', u'_', char16_t(0x1F), char16_t(0xAD), char16_t(0x200B), char16_t(0xFEFF)})
        EXPECT_FALSE(bEstEspaceW(c)) << int(c);
}

TEST_F(Texte, TrimmingInPlace) {
    char16_t tab[16];
    nCopieW(tab, 16, u"xxxx");
    // Text made up only of the trimmed character must end empty, without the scan from the end
    // going back past the start.
    vSupprimeCaractereW(tab, u'x');
    EXPECT_EQ(u16string(tab), u"");
    nCopieW(tab, 16, u"xxabxx");
    vSupprimeCaractereDebutW(tab, u'x');
    EXPECT_EQ(u16string(tab), u"abxx");
    vSupprimeCaractereFinW(tab, u'x');
    EXPECT_EQ(u16string(tab), u"ab");
    nCopieW(tab, 16, u"xxx");
    vSupprimeCaractereFinW(tab, u'x');
    EXPECT_EQ(u16string(tab), u"");
    nCopieW(tab, 16, u"\u00a0 a b\t\r\n");
    // The no-break space in front and the tab and line end behind all go; the space between a and
    // b stays.
    vSupprimeEspacesW(tab);
    EXPECT_EQ(u16string(tab), u"a b");
    vSupprimeEspacesW(nullptr);
}

TEST_F(Texte, Searching) {
    const char16_t* psz = u"abcabc";
    EXPECT_EQ(pwszCherche(psz, u""), psz);
    EXPECT_EQ(pwszCherche(psz, u"ca"), psz + 2);
    EXPECT_EQ(pwszCherche(psz, u"cab_"), nullptr);
    EXPECT_EQ(pwszCherche(psz, u"abcabcd"), nullptr);
    EXPECT_EQ(pwszChercheN(psz, u"", 0), psz);
    EXPECT_EQ(pwszChercheN(psz, nullptr, 3), psz);
    // A match must end within the first n units: "bc" covers units 1 and 2 and fits in 3, while
    // "ca" would need unit 4.
    EXPECT_EQ(pwszChercheN(psz, u"bc", 3), psz + 1);
    EXPECT_EQ(pwszChercheN(psz, u"ca", 3), nullptr); // would end past n
    EXPECT_EQ(pwszChercheN(psz, u"abc", 2), nullptr);
    const char16_t* pszCourt = u"ab";
    EXPECT_EQ(pwszChercheN(pszCourt, u"b", 100), pszCourt + 1); // the text ends before n
    const char16_t* pszAccents = u"l'\u00e9t\u00e9 est l\u00e0";
    EXPECT_EQ(pwszChercheSansCasse(pszAccents, u"\u00c9T\u00c9"), pszAccents + 2);
    EXPECT_EQ(pwszChercheSansCasse(pszAccents, u"ETE"), nullptr); // case, not accents
    // The text is l'été est là, so the last l is at index 10. Adding "!" must fail at the
    // terminator without reading on.
    EXPECT_EQ(pwszChercheSansCasse(pszAccents, u"L\u00c0"), pszAccents + 10);
    EXPECT_EQ(pwszChercheSansCasse(pszAccents, u"L\u00c0!"), nullptr);
}

TEST_F(Texte, ComparingThroughTheService) {
    // Null sorts before any text, and two nulls are equal.
    EXPECT_LT(nCompareNulW(nullptr, u"a", 0), 0);
    EXPECT_EQ(nCompareNulW(u"a", nullptr, 0), 1);
    EXPECT_EQ(nCompareNulW(nullptr, nullptr, 0), 0);
    // This comparison ignores accents as well as case, unlike pwszChercheSansCasse, which does not
    // find ETE in the accented text.
    EXPECT_EQ(nCompareSansCasseW(u"\u00c9t\u00c9", u"ete"), 0);
    // As the cases show, flag 1 ignores case only and flag 2 ignores accents; with 0 both count.
    EXPECT_EQ(nCompareW(u"ABC", u"abc", 1), 0);
    EXPECT_NE(nCompareW(u"ABC", u"abc", 0), 0);
    EXPECT_NE(nCompareW(u"\u00e9", u"e", 1), 0);
    EXPECT_EQ(nCompareW(u"\u00e9", u"e", 2), 0);
    EXPECT_EQ(nCompareW(u"ABC", u"abc", kCompareSansLocale | 1), 0);
    EXPECT_LT(nCompareW(u"abc", u"abd", kCompareSansLocale), 0);
    EXPECT_EQ(nCompareCaractereSansCasse(u'\u0161', u'S'), 0);
    EXPECT_NE(nCompareCaractereSansCasse(u'a', u'b'), 0);
}

TEST_F(Texte, CaseMapping) {
    char16_t tab[16];
    nCopieW(tab, 16, u"\u00e9t\u00e9 \u0153 \u00ff");
    vMajusculesW(tab);
    // U+0153 becomes U+0152 and U+00FF becomes U+0178, so subtracting 0x20, as for ASCII letters,
    // would be wrong for them.
    EXPECT_EQ(u16string(tab), u"\u00c9T\u00c9 \u0152 \u0178");
    vMinusculesW(tab);
    EXPECT_EQ(u16string(tab), u"\u00e9t\u00e9 \u0153 \u00ff");
    char16_t c = 0;
    EXPECT_EQ(wcMajuscule(u'\u00e0', &c), u'\u00c0');
    EXPECT_EQ(c, u'\u00c0');
    EXPECT_EQ(wcMajusculeSansAccent(u'\u00e0'), u'A');
    // U+0142 has no Unicode decomposition into a base letter and an accent, so removing combining
    // marks alone would not give L.
    EXPECT_EQ(wcMajusculeSansAccent(u'\u0142'), u'L');
    EXPECT_EQ(wcMajuscule(u'1'), u'1');
}

TEST_F(Texte, LanguageAndCodePageOfTheService) {
    EXPECT_EQ(nCodePageReel(-1), 1252);
    qxrt_FixeCodePage(1250);
    // Both -1 and 0 stand for the active code page and follow its changes; an explicit number
    // comes back as it is.
    EXPECT_EQ(nCodePageReel(-1), 1250);
    EXPECT_EQ(nCodePageReel(0), 1250);
    EXPECT_EQ(nCodePageReel(65001), 65001);
    EXPECT_EQ(wcOctetVersUnicode(0x8A, -1), u'\u0160');
    // A value of 127 reads back as 0, while 12 is kept.
    qxrt_FixeLangue(127);
    EXPECT_EQ(nGetLangueCourante(), 0);
    qxrt_FixeLangue(12);
    EXPECT_EQ(nGetLangueCourante(), 12);
}

TEST_F(Texte, Cp1252Bytes) {
    // Windows-1252 leaves 0x81, 0x8D, 0x8F, 0x90 and 0x9D undefined; they map to the control code
    // of the same number. Outside 0x80 to 0x9F a byte equals its code point.
    struct Cas {
        uint8_t c;
        char16_t w;
    } const tabCas[] = {{0x00, 0},        {0x41, u'A'},     {0x80, 0x20AC}, {0x81, 0x0081}, {0x8D, 0x008D},
                        {0x8F, 0x008F},   {0x90, 0x0090},   {0x9D, 0x009D}, {0x83, 0x0192}, {0x9F, 0x0178},
                        {0xA0, 0x00A0},   {0xE9, 0x00E9},   {0xFF, 0x00FF}};
    for (const auto& k : tabCas) {
        EXPECT_EQ(wcCp1252VersUnicode(k.c), k.w) << int(k.c);
        EXPECT_EQ(wcOctetVersUnicode(k.c, 1252), k.w) << int(k.c);
    }
}

TEST_F(Texte, Cp1252ToUnicodeBlocks) {
    EXPECT_EQ(nCp1252VersUnicode("abc", -1, nullptr, 0), 4);
    // A null destination makes this a size query even with a nonzero capacity. An explicit length
    // of 3 counts no terminator, while -1 above gives 4.
    EXPECT_EQ(nCp1252VersUnicode("abc", 3, nullptr, 5), 3);
    // Every byte at every place of a 16-byte run, against the table.
    std::string s;
    // 37 is odd, so i * 37 goes through all 256 byte values before repeating, and 600 bytes
    // include each at least twice.
    for (int i = 0; i < 600; i++) s += char((i * 37 + 0x61) & 0xFF);
    for (int nDecalage : {0, 1, 15, 16, 17}) {
        std::string t = s.substr(size_t(nDecalage));
        // One unit more than the output needs, as a guard that shows a write past the count.
        std::vector<char16_t> tab(t.size() + 1, u'#');
        ASSERT_EQ(nCp1252VersUnicode(t.data(), int(t.size()), tab.data(), int(t.size())), int(t.size()));
        for (size_t i = 0; i < t.size(); i++) ASSERT_EQ(tab[i], wcCp1252VersUnicode(uint8_t(t[i]))) << i;
        EXPECT_EQ(tab[t.size()], u'#'); // no terminator beyond the count
    }
    char16_t tab[4] = {u'#', u'#', u'#', u'#'};
    // The source is 6 bytes with its terminator and the room is 3, so the output is cut and gets
    // no terminator; the fourth unit must keep its '#'.
    EXPECT_EQ(nCp1252VersUnicode("\x80\x81xyz", -1, tab, 3), 3);
    EXPECT_EQ(u16string(tab, 4), u16string(u"\u20ac\u0081x#"));
}

TEST_F(Texte, MultiByteToUnicodeOnTheHeap) {
    char16_t* p = nullptr;
    // A value no result could have, so the check shows that the length was really written.
    int n = -5;
    ASSERT_TRUE(bMultiOctetVersUnicode("caf\xc3\xa9", 65001, &p, &n));
    EXPECT_EQ(n, 5); // terminator counted
    EXPECT_EQ(u16string(p), u"caf\u00e9");
    vLibereMemoire(p);
    ASSERT_TRUE(bMultiOctetVersUnicode("caf\xe9", -1, &p, &n));
    EXPECT_EQ(u16string(p), u"caf\u00e9");
    vLibereMemoire(p);
    // Invalid UTF-8: one U+FFFD per invalid sequence.
    ASSERT_TRUE(bMultiOctetVersUnicode("a\xff" "b\xc3", 65001, &p, &n));
    EXPECT_EQ(u16string(p), u"a\ufffdb\ufffd");
    vLibereMemoire(p);
    // p still holds the address just freed; a failure must clear both outputs so that the caller
    // is not left with it.
    EXPECT_FALSE(bMultiOctetVersUnicode(nullptr, 65001, &p, &n));
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(Texte, UnicodeToMultiByteAndBetweenCodePages) {
    char* p = nullptr;
    int n = 0;
    const char16_t tabSeul[] = {u'a', char16_t(0xD800), u'b', 0};
    ASSERT_TRUE(bUnicodeVersMultiOctet(tabSeul, 3, &p, &n, 65001));
    // An explicit length gives a count without the terminator, though one is written after it: 1 +
    // 3 + 1 = 5 bytes, the lone surrogate becoming U+FFFD. The literal is split because "b" would
    // otherwise be read as part of the hex escape.
    EXPECT_EQ(std::string(p, size_t(n)), "a\xef\xbf\xbd" "b");
    EXPECT_EQ(p[n], 0);
    vLibereMemoire(p);
    // With -1 the terminator is converted and counted too, so n is 3. The character missing from
    // 1252 becomes '?'.
    ASSERT_TRUE(bUnicodeVersMultiOctet(u"\u20ac\u4e00", -1, &p, &n, 1252));
    EXPECT_EQ(std::string(p, size_t(n)), std::string("\x80?", 3)); // the NUL is written too
    vLibereMemoire(p);

    ASSERT_TRUE(bConvertitCodePage("\xe9t\xe9", 1252, &p, &n, 1252));
    EXPECT_EQ(n, 3);
    EXPECT_STREQ(p, "\xe9t\xe9");
    vLibereMemoire(p);
    ASSERT_TRUE(bConvertitCodePage("\xe9t\xe9", 1252, &p, &n, 65001));
    // Each accented letter takes two bytes in UTF-8, 2 + 1 + 2 = 5. The terminator is not counted
    // here although the source was read up to it.
    EXPECT_EQ(n, 5);
    EXPECT_STREQ(p, "\xc3\xa9t\xc3\xa9");
    vLibereMemoire(p);
    // Empty input succeeds with an allocated empty text, which still has to be freed.
    ASSERT_TRUE(bConvertitCodePage("", 1252, &p, &n, 65001));
    EXPECT_EQ(n, 0);
    EXPECT_STREQ(p, "");
    vLibereMemoire(p);
}

TEST_F(Texte, MultiByteToUnicodeReadsNoFurtherThanTheCount) {
    // Exactly sized, unterminated inputs; a sanitizer build catches a read past them.
    struct Cas {
        std::vector<char> tab;
        u16string sAttendu;
    } const tabCas[] = {
        {{'\xc3', '\xa9', '\xe2', '\x82'}, u"\u00e9\ufffd"}, // truncated three-byte sequence
        {{'\xf0', '\x9f', '\x98', '\x80'}, u"\U0001F600"},   // 4 bytes, 2 units
        {{'\xed', '\xa0', '\x80'}, u"\ufffd\ufffd\ufffd"},   // encoded surrogate
        {{'\xc3'}, u"\ufffd"},
    };
    for (const auto& k : tabCas) {
        // Copied to a block of exactly the input size, so that a read one byte too far leaves the
        // allocation. A string literal would hide it behind its terminator.
        auto pBloc = std::make_unique<char[]>(k.tab.size());
        std::memcpy(pBloc.get(), k.tab.data(), k.tab.size());
        char16_t* p = pwszMultiOctetVersUnicode(pBloc.get(), int(k.tab.size()), 65001);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(u16string(p), k.sAttendu);
        vLibereMemoire(p);
    }
    char16_t* p = pwszMultiOctetVersUnicode("", -1, 65001);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 0);
    vLibereMemoire(p);
}

TEST_F(Texte, FormatEstimate) {
    const char16_t* psz20 = u"abcdefghijklmnopqrst";
    struct Cas {
        // Integers count 32 and floats at least 512. For a string the precision cuts first and the
        // width then raises: "%10.3s" on 20 units gives 3, then 10. The "%s" after a number shows
        // that its argument was consumed at the right size, since "%I64d%s" is 32 + 3 = 35 only if
        // the next pointer is found. "%n" takes its argument and adds nothing.
        int64_t nEstime;
        int64_t nAttendu;
        const char* pszCas;
    } const tabCas[] = {
        {nEstimeW(u"ab"), 4, "literals count 2 each in the wide form"},
        {nEstimeA("ab"), 2, "and 1 in the 8-bit one"},
        {nEstimeW(u"%%"), 2, "doubled percent"},
        {nEstimeW(u"%10.3s", psz20), 10, "precision limits, width replaces"},
        {nEstimeW(u"%.3s", psz20), 3, ""},
        {nEstimeW(u"%s", u""), 1, "at least 1"},
        {nEstimeW(u"%s", static_cast<const char16_t*>(nullptr)), 6, "null"},
        {nEstimeW(u"%S", "abcd"), 4, "8-bit string in the wide form"},
        {nEstimeA("%S", u"abcdef"), 6, "wide string in the 8-bit form"},
        {nEstimeA("%ls", u"abcdef"), 6, ""},
        {nEstimeW(u"%hs", "abc"), 3, ""},
        {nEstimeW(u"%c", u'x'), 2, ""},
        {nEstimeW(u"%5c", u'x'), 5, ""},
        {nEstimeW(u"%.2f", 1.0), 512, ""},
        {nEstimeW(u"%400.200e", 1.0), 600, ""},
        {nEstimeW(u"%I64d%s", int64_t(1) << 40, u"abc"), 35, "I64 takes its 64-bit word"},
        {nEstimeW(u"%lld%s", int64_t(7), u"abc"), 35, ""},
        {nEstimeW(u"%Iux", size_t(1)), 34, "lone I: the u is the conversion"},
        {nEstimeW(u"%I32d", 1), 32, ""},
        {nEstimeW(u"%*d", 40, 1), 40, "width from the arguments"},
        {nEstimeW(u"%-*.*d", -50, 2, 1), 52, "negative width counts its size"},
        {nEstimeW(u"%#x", 1), 34, "'#' adds 2"},
        {nEstimeW(u"%p%s", static_cast<void*>(nullptr), u"ab"), 34, ""},
        {nEstimeW(u"%n%s", static_cast<int*>(nullptr), u"ab"), 2, ""},
        {nEstimeW(u"ab%"), 4, "the walk stops at the terminator"},
        {nEstimeW(u"ab%-0"), 4, ""},
        {nEstimeW(u"ab%5.3l"), 4, ""},
        {nEstimeW(nullptr), 0, ""},
    };
    for (const auto& k : tabCas) EXPECT_EQ(k.nEstime, k.nAttendu) << k.pszCas;
}

TEST_F(Texte, EstimateFallsShortWhereTheFormatterMeasuresExactly) {
    EXPECT_EQ(nEstimeW(u"%.600f", 1e308), 600);
    // 1e308 has 309 digits before the point, then the point and 600 decimals: 910. The estimate
    // only sees the 600, so a buffer sized from it would be too short.
    EXPECT_EQ(nExactW(u"%.600f", 1e308), 910);
}
