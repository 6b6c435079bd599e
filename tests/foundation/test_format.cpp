/*
 * Tests the printf-style formatter in its narrow and wide forms, partly against literal text and
 * partly against the C library's own output. The variadic helpers sA and sW pass their arguments
 * to sFormate, which measures, writes and cuts the text before returning it, so a case written
 * with them also checks the length contract. sC produces the C library's reference text. The ANSI
 * code page and the numeric locale are process-wide state: tests that change them put back 1252
 * and "C", which the other expectations rely on.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/format.h"
#include "platform/runtime/qxruntime.h"

namespace {

// Formats through both entry points and checks the exact-size property on the way: the
// measured length is what is written, into exact room and cut into smaller room.
template <typename T>
std::basic_string<T> sFormate(const T* pszFormat, va_list ap) {
    int64_t n;
    // The same ap is handed to each call below, so this helper relies on the entry points leaving
    // the caller's list unconsumed.
    if constexpr (std::is_same_v<T, char>) n = nLongueurFormatA(pszFormat, ap);
    else n = nLongueurFormatW(pszFormat, ap);
    // One unit more than measured, for the terminator. The '#' filler makes a unit that was never
    // written visible.
    std::basic_string<T> s(static_cast<size_t>(n) + 1, T('#'));
    int64_t m;
    if constexpr (std::is_same_v<T, char>) m = nFormateA(s.data(), s.size(), pszFormat, ap);
    else m = nFormateW(s.data(), s.size(), pszFormat, ap);
    EXPECT_EQ(m, n) << "measured and written lengths differ";
    EXPECT_EQ(s[static_cast<size_t>(n)], T(0));
    // A buffer of exactly n units has room for n - 1 characters and the terminator. An empty
    // result is left out because c.back() needs at least one element.
    if (n > 0) {
        std::basic_string<T> c(static_cast<size_t>(n), T('#'));
        if constexpr (std::is_same_v<T, char>) m = nFormateA(c.data(), c.size(), pszFormat, ap);
        else m = nFormateW(c.data(), c.size(), pszFormat, ap);
        // The return value stays the full length even though the text was cut.
        EXPECT_EQ(m, n);
        EXPECT_EQ(c.back(), T(0));
        EXPECT_EQ(c.substr(0, c.size() - 1), s.substr(0, c.size() - 1));
    }
    // Drops the terminator but keeps any NUL inside the text, since the size comes from the count
    // and not from a scan.
    s.resize(static_cast<size_t>(n));
    return s;
}

std::string sA(const char* pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    std::string s = sFormate(pszFormat, ap);
    va_end(ap);
    return s;
}

std::u16string sW(const char16_t* pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    std::u16string s = sFormate(pszFormat, ap);
    va_end(ap);
    return s;
}

// Widens char by char, which is right for ASCII only: where char is signed, a byte above 0x7F
// would be sign-extended.
std::u16string wAscii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::string sC(const char* pszFormat, ...) {
    va_list ap;
    va_start(ap, pszFormat);
    char a[4096];
    // vsnprintf returns the full length even when it cuts, so a result must stay under 4096
    // characters for the string built from n to be valid. The longest one requested here has 910.
    int n = std::vsnprintf(a, sizeof a, pszFormat, ap);
    va_end(ap);
    return std::string(a, static_cast<size_t>(n));
}

// Sets the runtime's ANSI code page for one scope. The destructor sets 1252 rather than the page
// found on entry, so nested scopes would not restore each other.
struct CCodePageRuntime {
    explicit CCodePageRuntime(int n) { qxrt_FixeCodePage(n); }
    ~CCodePageRuntime() { qxrt_FixeCodePage(1252); }
};

// One expected result, with the formatting already done when the table is initialised. pszAttendu
// is compared as a C string, so a text with a NUL inside cannot be checked through this table.
struct stCAS_A {
    std::string sObtenu;
    const char* pszAttendu;
    int nLigne;
};
struct stCAS_W {
    std::u16string sObtenu;
    const char16_t* pszAttendu;
    int nLigne;
};

// Records the line of the case, because a failure is raised in the shared loop and would otherwise
// point there for each of them.
#define CAS(expr, attendu) {expr, attendu, __LINE__}

} // namespace

TEST(Format, IntegersAndSizes) {
    int n = 7;
    // Sizes decide how much of an argument counts: %ld is 32 bits wide, and %hd of 70000 gives
    // 70000 - 65536 = 4464. A negative * width means left alignment, and a negative * precision
    // counts as none. An unknown conversion writes its own letter and takes no argument, so %Z%d
    // with 3 gives Z3. A specification broken off by the end of the format writes nothing.
    const stCAS_A tab[] = {
        CAS(sA("%d|%i|%u", 42, -42, 42u), "42|-42|42"),
        CAS(sA("%5d|%-5d|%05d|%+d|% d", 42, 42, -42, 42, 42), "   42|42   |-0042|+42| 42"),
        CAS(sA("%.3d|%.0d|%5.0d|%+.0d", 7, 0, 0, 0), "007||     |+"),
        CAS(sA("%x|%X|%#x|%#X|%#x", 255u, 255u, 255u, 255u, 0u), "ff|FF|0xff|0XFF|0"),
        CAS(sA("%o|%#o|%#o|%#.0o|%#5o", 8u, 8u, 0u, 0u, 8u), "10|010|0|0|  010"),
        CAS(sA("%#08x|%-#8x|", 255u, 255u), "0x0000ff|0xff    |"),
        CAS(sA("%ld|%lu|%lx", -1, -1, -1), "-1|4294967295|ffffffff"),
        CAS(sA("%lld|%llu", INT64_MIN, UINT64_MAX), "-9223372036854775808|18446744073709551615"),
        CAS(sA("%I64d|%I64X|%I32d|%I32u", INT64_C(-5000000000), UINT64_C(0xABCDEF0123), -1, -1),
            "-5000000000|ABCDEF0123|-1|4294967295"),
        CAS(sA("%Iu|%Id|%zu", size_t(1) << 40, -(intptr_t(1) << 33), size_t(3)), "1099511627776|-8589934592|3"),
        CAS(sA("%hd|%hu|%hhd|%hhu", 70000, 70000, 255, 257), "4464|4464|-1|1"),
        CAS(sA("%*d|%-*d|%*d|%.*d|%.*d", 5, 42, 5, 42, -5, 42, 3, 7, -1, 7), "   42|42   |42   |007|7"),
        CAS(sA("%p|%p", reinterpret_cast<void*>(0xABCDEF12), nullptr), "00000000ABCDEF12|0000000000000000"),
        CAS(sA("%20p|%-18p|", reinterpret_cast<void*>(1), reinterpret_cast<void*>(2)), "    0000000000000001|0000000000000002  |"),
        CAS(sA("a%nb%d", &n, 1), "ab1"),
        CAS(sA("100%%|%5%|%y|%Z%d", 3), "100%|%|y|Z3"),
        CAS(sA("%Lf|%lf|%Fs|%Ns", 1.5, 2.5, "x", "y"), "1.500000|2.500000|x|y"),
        CAS(sA("abc%"), "abc"),
        CAS(sA("abc%-08.3l"), "abc"),
        CAS(sA(""), ""),
    };
    for (const auto& k : tab) EXPECT_EQ(k.sObtenu, k.pszAttendu) << "line " << k.nLigne;
    // %n took its pointer, since the %d after it printed 1, but stored nothing through it.
    EXPECT_EQ(n, 7);
    // The wide form walks the same way.
    EXPECT_EQ(sW(u"%d|%05X|%+lld|%p|%%|%q", -3, 0xBEEFu, 1LL, reinterpret_cast<void*>(0xFF)),
              u"-3|0BEEF|+1|00000000000000FF|%|q");
}

TEST(Format, IntegersAgreeWithC) {
    const char* const aFormats[] = {"%d", "%5d", "%-7d|", "%07d", "%+d", "% d", "%.4d", "%+.0d", "%8.3d",
                                    "%-+8.3d|", "% 08d", "%x", "%#10x", "%#-10X|", "%#o", "%.5o", "%u", "%010u"};
    // Zero matters for the zero-precision format, which then prints no digit, and INT32_MIN has no
    // positive counterpart in 32 bits.
    const int aValeurs[] = {0, 1, -1, 42, -42, 123456, INT32_MAX, INT32_MIN};
    for (const char* f : aFormats)
        for (int v : aValeurs) {
            EXPECT_EQ(sA(f, v), sC(f, v)) << f << " " << v;
            std::string fW(f);
            EXPECT_EQ(sW(std::u16string(fW.begin(), fW.end()).c_str(), v), wAscii(sC(f, v))) << f << " " << v;
        }
    for (long long v : {0LL, -1LL, static_cast<long long>(INT64_MIN), static_cast<long long>(INT64_MAX), 1LL << 40})
        for (const char* f : {"%lld", "%25lld", "%-+25lld|", "%.20llx", "%#llo", "%llu"}) {
            EXPECT_EQ(sA(f, v), sC(f, v)) << f << " " << v;
            std::string fI64 = f;
            // I64 is not a standard C length, so the respelled format is compared with the C
            // result for ll: "%25lld" becomes "%25I64d" and must print the same.
            fI64.replace(fI64.find("ll"), 2, "I64");
            EXPECT_EQ(sA(fI64.c_str(), v), sC(f, v)) << fI64;
        }
}

TEST(Format, FloatingAgreesWithC) {
    const char* const aFormats[] = {
        "%f",    "%.0f",  "%.3f",   "%#.0f",  "%e",     "%.0e",     "%#.0e",    "%.10e", "%E",      "%g",
        "%.0g",  "%.1g",  "%#g",    "%#.3g",  "%.17g",  "%G",       "%a",       "%.0a",  "%.3a",    "%#.0a",
        "%A",    "%+f",   "% e",    "%010.3f", "%-12.4g|", "%+015.6e", "%012a", "%+.2E", "%20.10g", "%-#10.0e|",
        "%.30f", "%.25e", "%.40g",  "%.20a",  "%08.2f", "% 010.2g"};
    // Chosen for rounding and style limits: 0.5 and 2.5 are exact ties under %.0f, 1e-4 and 1e-5
    // lie on either side of %g's switch to an exponent, and 9.9999995 carries into a new digit
    // under %g. Signed zeros, the smallest subnormal, infinities and NaNs are included too.
    const double aValeurs[] = {0.0,      -0.0,     1.0,      -1.0,       0.1,        0.5,     1.5,
                               2.5,      123.456,  1e-5,     1e-4,       9.9999995,  123456789.0, 1e15,
                               1e16,     1e22,     1e100,    1e308,      DBL_MAX,    DBL_MIN, 5e-324,
                               999999.5, 0.000123456, 1.0 / 3, 2.0 / 3,  -7.25e-200, INFINITY, -INFINITY,
                               NAN,      -NAN,     1.96875,  0x1.fffffffffffffp-1};
    for (const char* f : aFormats)
        for (double v : aValeurs) {
            if (std::string(f) == "%#g" && v == 999999.5) continue; // below
            std::string sAttendu = sC(f, v);
            EXPECT_EQ(sA(f, v), sAttendu) << f << " " << v;
            std::string fW(f);
            EXPECT_EQ(sW(std::u16string(fW.begin(), fW.end()).c_str(), v), wAscii(sAttendu)) << f << " " << v;
        }
}

// glibc drops the zeros that '#' keeps when rounding carries %#g into the exponent style
// ("1.e+06"); the C standard keeps P - 1 digits after the point.
TEST(Format, AlternateGeneralRoundedToAPowerOfTen) {
    // The style follows the exponent after rounding. With six digits 999999.5 becomes 1.00000e+06,
    // and exponent 6 is not below the precision 6, so the exponent form is used.
    EXPECT_EQ(sA("%#g|%#.3g|%#.1g", 999999.5, 999.5, 9.5), "1.00000e+06|1.00e+03|1.e+01");
    // Here 99999.97 rounds to 100000 with exponent 5, below 6, so it stays in fixed form with no
    // decimals, and '#' keeps the bare point.
    EXPECT_EQ(sA("%#g|%#.3g", 99999.97, 99.97), "100000.|100.");
}

TEST(Format, LongFloatingOutput) {
    std::string s = sA("%.600f", 1e308);
    // 309 integer digits, the point and 600 decimals.
    EXPECT_EQ(s.size(), 910u);
    EXPECT_EQ(s, sC("%.600f", 1e308));
    EXPECT_EQ(sW(u"%.600f", 1e308), wAscii(s));
    // Precisions past the exact expansion of a double: the digits are zeros.
    struct {
        const char* f;
        double v;
    } const tab[] = {{"%.1500f", 0.1},   {"%.1200f", 5e-324}, {"%.1000e", 1.0 / 3}, {"%#.1000g", 0.1},
                     {"%.2000g", 0.1},   {"%.900e", DBL_MAX}, {"%.40a", 1.0 / 3}, {"%1200.3f", -2.5},
                     {"%-1200.3e|", 2.5}, {"%01200.3g", 2.5}};
    for (const auto& k : tab) {
        char a[8192];
        int n = std::snprintf(a, sizeof a, k.f, k.v);
        // Stops before the string is built from n characters if the reference text did not fit.
        ASSERT_LT(n, static_cast<int>(sizeof a));
        EXPECT_EQ(sA(k.f, k.v), std::string(a, static_cast<size_t>(n))) << k.f;
    }
    // Huge widths and precisions are measured without being built.
    EXPECT_EQ(sA("%*d", 100000, 1).size(), 100000u);
    // One digit, the point and 100000 zeros.
    EXPECT_EQ(sA("%.100000f", 1.0).size(), 100002u);
}

TEST(Format, StringsAndCharacters) {
    const char16_t* pwNul = nullptr;
    const char* pszNul = nullptr;
    // In the narrow form %s takes narrow text and %S wide text, while h forces narrow and l or w
    // force wide. Wide text is converted to code page 1252, where the euro sign is 0x80 and a
    // character without an equivalent becomes '?'. A null pointer prints as "(null)", still
    // subject to width and precision.
    const stCAS_A tabA[] = {
        CAS(sA("%s|%.2s|%5s|%-5s|%.0s|", "abc", "abc", "abc", "abc", "abc"), "abc|ab|  abc|abc  ||"),
        CAS(sA("%s|%.3s|%8s|%S", pszNul, pszNul, pszNul, pwNul), "(null)|(nu|  (null)|(null)"),
        CAS(sA("%c|%3c|%-3c|%hc", 'A', 'B', 'C', 'D'), "A|  B|C  |D"),
        CAS(sA("%S|%ls|%ws|%hs|%hS", u"\u00E9t\u00E9", u"x", u"y", "z", "w"), "\xE9t\xE9|x|y|z|w"),
        CAS(sA("%C|%lc|%C|%5C|", u'\u00E9', u'\u20AC', u'\u65E5', u'a'), "\xE9|\x80|?|    a|"),
        CAS(sA("%S|%.2S|%6S|", u"\u65E5\u672C", u"abc", u"\u00E9"), "??|ab|     \xE9|"),
        CAS(sA("%.3s", "ab\0cd"), "ab"),
    };
    for (const auto& k : tabA) EXPECT_EQ(k.sObtenu, k.pszAttendu) << "line " << k.nLigne;
    // In the wide form the roles of %s and %S are swapped, but the h, l and w prefixes keep their
    // meaning.
    const stCAS_W tabW[] = {
        CAS(sW(u"%s|%.2s|%5s|%-5s|", u"abc", u"abc", u"abc", u"abc"), u"abc|ab|  abc|abc  |"),
        CAS(sW(u"%s|%S|%.2s", pwNul, pszNul, pwNul), u"(null)|(null)|(n"),
        CAS(sW(u"%S|%hs|%ls|%ws|%lS", "\xE9t\xE9", "x", u"y", u"z", u"w"), u"\u00E9t\u00E9|x|y|z|w"),
        CAS(sW(u"%c|%C|%hc|%lc|%3C|", u'\u20AC', '\x80', '\xE9', u'\u65E5', 'a'), u"\u20AC|\u20AC|\u00E9|\u65E5|  a|"),
        CAS(sW(u"%.2S|%5S|", "abc", "\xE9"), u"ab|    \u00E9|"),
        CAS(sW(u"%s", u"\U0001F600"), u"\U0001F600"),
    };
    for (const auto& k : tabW) EXPECT_EQ(k.sObtenu, k.pszAttendu) << "line " << k.nLigne;
    // A NUL character is written as one.
    EXPECT_EQ(sA("a%cb", 0), std::string("a\0b", 3));
}

TEST(Format, OtherWidthFollowsTheAnsiCodePage) {
    {
        // Each block has its own object, so the page is back to 1252 before the next one is set.
        CCodePageRuntime cp(65001);
        EXPECT_EQ(sA("%S", u"\u00E9t\u00E9"), "\xC3\xA9t\xC3\xA9");
        // A precision counts bytes and never cuts a character.
        EXPECT_EQ(sA("%.3S|%.2S|%.1S|", u"\u00E9t\u00E9", u"\u00E9t\u00E9", u"\u00E9t\u00E9"), "\xC3\xA9t|\xC3\xA9||");
        // The two surrogates are joined into one four-byte sequence, not converted one by one.
        EXPECT_EQ(sA("%S", u"\U0001F600"), "\xF0\x9F\x98\x80");
        // In the wide form the precision counts UTF-16 units. The second character needs two, so a
        // precision of 1 leaves nothing.
        EXPECT_EQ(sW(u"%S|%.1S", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"), u"\u20AC|");
    }
    {
        CCodePageRuntime cp(1251);
        EXPECT_EQ(sA("%S", u"\u0416"), "\xC6");
        EXPECT_EQ(sW(u"%S", "\xC6"), u"\u0416");
    }
    {
        CCodePageRuntime cp(12345); // unknown: 1252 keeps the text
        EXPECT_EQ(sW(u"%S", "\xE9"), u"\u00E9");
    }
}

TEST(Format, CutToTheRoom) {
    // Calls the narrow entry point with a free choice of room, whereas sFormate only tries n + 1
    // and n.
    auto nA = [](char* p, size_t n, const char* f, ...) {
        va_list ap;
        va_start(ap, f);
        int64_t r = nFormateA(p, n, f, ap);
        va_end(ap);
        return r;
    };
    char a[8] = "zzzzzzz";
    // "abcdef-12" has 9 characters. Room for 4 leaves three of them and the terminator.
    EXPECT_EQ(nA(a, 4, "%s-%d", "abcdef", 12), 9);
    EXPECT_STREQ(a, "abc");
    EXPECT_EQ(nA(a, 1, "%d", 12345), 5);
    EXPECT_STREQ(a, "");
    // With no room not even a terminator may be written. The marker shows that the buffer is
    // untouched, while the length is still returned.
    a[0] = 'q';
    EXPECT_EQ(nA(a, 0, "%d", 12345), 5);
    EXPECT_EQ(a[0], 'q');
    EXPECT_EQ(nA(a, 0, nullptr), 0);
    EXPECT_EQ(nA(a, 8, "%.3f", 2.0), 5);
    EXPECT_STREQ(a, "2.000");
}

TEST(Format, NumbersIgnoreTheProcessLocale) {
    const char* const aLocales[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8", "ru_RU.UTF-8",
                                    "de_DE",       "fr_FR",       "it_IT.UTF-8", "es_ES.UTF-8", "nl_NL.UTF-8"};
    const char* pszLocale = nullptr;
    for (const char* l : aLocales) {
        // Installed locales differ between systems, so the first one that is accepted and really
        // uses a comma is taken.
        if (std::setlocale(LC_NUMERIC, l) != nullptr && std::localeconv()->decimal_point[0] == ',') {
            pszLocale = l;
            break;
        }
    }
    if (pszLocale == nullptr) {
        // A locale that was accepted but has no comma may still be active at this point.
        std::setlocale(LC_NUMERIC, "C");
        GTEST_SKIP() << "no locale with a decimal comma on this system";
    }
    std::string s = sA("%.2f|%g|%e|%a", 1.5, 0.25, 1e-7, 0.5);
    std::u16string w = sW(u"%.2f|%g", 1.5, 0.25);
    // Restored before the checks: the texts were already made under the comma locale, and later
    // tests compare with a C library that follows this setting.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(s, "1.50|0.25|1.000000e-07|0x1p-1") << pszLocale;
    EXPECT_EQ(w, u"1.50|0.25");
}
