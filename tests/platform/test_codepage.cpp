/*
 * Checks MultiByteToWideChar and WideCharToMultiByte on single-byte, double-byte and UTF-8 pages,
 * in both directions. Most tests go through bDecode and bEncode, which ask for the size first,
 * convert into exactly that room and require both answers to agree. Tables pair bytes with UTF-16
 * text; undefined or malformed input is tried with and without the strict flags. The runtime's
 * ANSI code page is shared state: a test that changes it does so through CCodePageRuntime, which
 * puts 1252 back at the end of its scope.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/qxruntime.h"
#include "platform/win/codepage.h"
#include "tests/common/test_support.h"

namespace {

// Decodes exactly the given bytes (in a heap block of that size, so that a read past the
// input shows under the sanitizers); nullopt-like empty + false on failure.
bool bDecode(UINT nCp, const std::string& s, std::u16string& sSortie, DWORD dwFlags = 0) {
    auto p = std::make_unique<char[]>(s.size());
    std::memcpy(p.get(), s.data(), s.size());
    // Null output with room 0 asks for the size alone. The length is passed explicitly, as the
    // block holds no terminator.
    int n = MultiByteToWideChar(nCp, dwFlags, p.get(), static_cast<int>(s.size()), nullptr, 0);
    sSortie.clear();
    // 0 is the failure answer of the conversion. sSortie has been cleared already, so a caller
    // never sees an earlier result.
    if (n == 0) return false;
    sSortie.resize(static_cast<size_t>(n));
    int m = MultiByteToWideChar(nCp, dwFlags, p.get(), static_cast<int>(s.size()), sSortie.data(), n);
    // EXPECT and not ASSERT: the fatal form returns without a value and cannot stand in a function
    // returning bool.
    EXPECT_EQ(m, n) << "size query and conversion differ";
    return m == n;
}

bool bEncode(UINT nCp, const std::u16string& s, std::string& sSortie, DWORD dwFlags = 0, BOOL* pbDefaut = nullptr,
             const char* pszDefaut = nullptr) {
    auto p = std::make_unique<char16_t[]>(s.size());
    std::copy(s.begin(), s.end(), p.get());
    // The replacement text is passed here too, because its length affects the size. The flag
    // pointer is not, so pbDefaut reports on the real conversion.
    int n = WideCharToMultiByte(nCp, dwFlags, p.get(), static_cast<int>(s.size()), nullptr, 0, pszDefaut, nullptr);
    sSortie.clear();
    if (n == 0) return false;
    sSortie.resize(static_cast<size_t>(n));
    int m = WideCharToMultiByte(nCp, dwFlags, p.get(), static_cast<int>(s.size()), sSortie.data(), n, pszDefaut,
                                pbDefaut);
    EXPECT_EQ(m, n) << "size query and conversion differ";
    return m == n;
}

using qxtest::sHex;

// Sets the runtime's ANSI code page for one test.
struct CCodePageRuntime {
    explicit CCodePageRuntime(int n) { qxrt_FixeCodePage(n); }
    // Runs even when an ASSERT leaves the test early. It sets 1252, not the former page, so two of
    // these must not be nested.
    ~CCodePageRuntime() { qxrt_FixeCodePage(1252); }
};

} // namespace

TEST(CodePage1252, EveryByteAndBack) {
    std::string s;
    // NUL is left out, so byte b lands at index b - 1: 0x80 is found at w[127].
    for (int b = 1; b < 256; ++b) s += static_cast<char>(b);
    std::u16string w;
    ASSERT_TRUE(bDecode(1252, s, w));
    ASSERT_EQ(w.size(), 255u);
    // The bytes 0x81, 0x8D, 0x8F, 0x90 and 0x9D decode to the control of the same number, which
    // lets all 255 bytes come back unchanged.
    struct {
        unsigned char b;
        char16_t c;
    } const tab[] = {{0x41, u'A'},     {0x7F, 0x7F},     {0x80, 0x20AC},   {0x81, 0x0081}, {0x8A, 0x0160},
                     {0x8D, 0x008D},   {0x8F, 0x008F},   {0x90, 0x0090},   {0x91, 0x2018}, {0x99, 0x2122},
                     {0x9D, 0x009D},   {0x9F, 0x0178},   {0xA0, 0x00A0},   {0xE9, 0x00E9}, {0xFF, 0x00FF}};
    for (const auto& k : tab) {
        EXPECT_EQ(w[k.b - 1], k.c) << std::hex << int(k.b);
        EXPECT_EQ(wcCp1252(k.b), k.c);
    }
    std::string r;
    // Starts as TRUE so that FALSE afterwards proves that the call wrote it.
    BOOL bDefaut = TRUE;
    ASSERT_TRUE(bEncode(1252, w, r, 0, &bDefaut));
    EXPECT_EQ(r, s);
    EXPECT_FALSE(bDefaut);
}

TEST(CodePage1252, UnmappableBecomesDefault) {
    // U+0080 has no byte here although 0x80 exists: that byte is the euro sign, as the last row
    // shows.
    struct {
        std::u16string w;
        std::string s;
    } const tab[] = {
        {u"a\u0100b", "a?b"},
        {u"\u0080\u009F", "??"},           // C1 controls other than the five undefined bytes
        {u"x\U0001F600y", "x?y"},          // a pair is one character
        {u"\xD800z\xDC00", "?z?"},         // lone surrogates
        {u"\u20AC\u0152\u017E", "\x80\x8C\x9E"},
    };
    for (const auto& k : tab) {
        std::string r;
        ASSERT_TRUE(bEncode(1252, k.w, r));
        EXPECT_EQ(r, k.s) << sHex(k.w);
    }
    std::string r;
    BOOL bDefaut = FALSE;
    // The caller's own replacement takes the place of the question mark, and the flag still
    // reports it.
    ASSERT_TRUE(bEncode(1252, u"\u4E00", r, 0, &bDefaut, "*"));
    EXPECT_EQ(r, "*");
    EXPECT_TRUE(bDefaut);
    // The strict flag refuses the whole text for its lone surrogate, even though the a before it
    // is convertible.
    EXPECT_FALSE(bEncode(1252, u"a\xD800", r, WC_ERR_INVALID_CHARS));
    EXPECT_TRUE(bEncode(1252, u"a\u4E00", r, WC_ERR_INVALID_CHARS)); // unmappable is not invalid
}

TEST(CodePageUtf8, InvalidSequencesEachGiveOneReplacement) {
    const std::u16string R = u"\uFFFD";
    // A cut but well-begun sequence gives one replacement: E2 82 gives 1. E0 80 80 gives 3,
    // because 80 may not follow E0 and each byte then stands alone. A byte that breaks a sequence
    // is decoded afresh, so F0 9F C3 A9 gives one replacement and é. Literals are split where a
    // following letter would be read as part of the hex escape.
    struct {
        std::string s;
        std::u16string w;
    } const tab[] = {
        {"\x80", R},
        {"\xBF\x80", R + R},
        {"\xC0\x80", R + R},             // overlong NUL
        {"\xC1\xBF", R + R},
        {"\xE0\x80\x80", R + R + R},     // overlong
        {"\xE0\x9F\xBF", R + R + R},
        {"\xED\xA0\x80", R + R + R},     // encoded surrogate
        {"\xED\xBF\xBF", R + R + R},
        {"\xF0\x80\x80\x80", R + R + R + R},
        {"\xF4\x90\x80\x80", R + R + R + R}, // past U+10FFFF
        {"\xF5\x80\x80\x80", R + R + R + R},
        {"\xFF", R},
        {"\xE2\x82", R},                 // truncated at the end: one for the sequence
        {"\xF0\x9F\x98", R},
        {"\xE2\x82" "A", R + u"A"},
        {"\xF0\x9F" "\xC3\xA9", R + u"\u00E9"},
        {"a\xFF" "b", u"a" + R + u"b"},
        {"0123456789abcdefghij\x80klmnopqrstuvwxyz0123456789", u"0123456789abcdefghij" + R + u"klmnopqrstuvwxyz0123456789"},
    };
    for (const auto& k : tab) {
        std::u16string w;
        ASSERT_TRUE(bDecode(CP_UTF8, k.s, w)) << k.s;
        EXPECT_EQ(sHex(w), sHex(k.w)) << "input of " << k.s.size() << " bytes";
        // The strict call comes last because bDecode clears w. Every row has to be refused as a
        // whole.
        EXPECT_FALSE(bDecode(CP_UTF8, k.s, w, MB_ERR_INVALID_CHARS));
    }
}

TEST(CodePageUtf8, ValidSequencesBothWays) {
    // The rows hold the limits of each length: U+0080 and U+07FF in two bytes, U+0800 and U+FFFF
    // in three, U+10000 and U+10FFFF in four, and the neighbours of the surrogate range. The last
    // row gives its length so that the inner NUL does not end it.
    struct {
        std::string s;
        std::u16string w;
    } const tab[] = {
        {"abc", u"abc"},
        {"\xC2\x80\xDF\xBF", u"\u0080\u07FF"},
        {"\xE0\xA0\x80\xEF\xBF\xBF", u"\u0800\uFFFF"},
        {"\xEF\xBB\xBF" "x", u"\uFEFFx"},  // a BOM is an ordinary character here
        {"\xED\x9F\xBF\xEE\x80\x80", u"\uD7FF\uE000"},
        {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", u"\U00010000\U0010FFFF"},
        {"Caf\xC3\xA9 cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e, et l'\xC3\xA9t\xC3\xA9 \xE2\x82\xAC",
         u"Café crème brûlée, et l'été €"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const auto& k : tab) {
        std::u16string w;
        // The strict flags in both directions show that valid text at these limits is not refused.
        ASSERT_TRUE(bDecode(CP_UTF8, k.s, w, MB_ERR_INVALID_CHARS));
        EXPECT_EQ(sHex(w), sHex(k.w));
        std::string s;
        ASSERT_TRUE(bEncode(CP_UTF8, k.w, s, WC_ERR_INVALID_CHARS));
        EXPECT_EQ(s, k.s);
    }
}

TEST(CodePageUtf8, LoneSurrogates) {
    // A high surrogate pairs only with a low one right after it. In D83D D83D DE00 the first is
    // replaced and the other two make one four-byte character.
    struct {
        std::u16string w;
        std::string s;
    } const tab[] = {
        {u"\xD800", "\xEF\xBF\xBD"},
        {u"\xDC00", "\xEF\xBF\xBD"},
        {u"a\xD83D" "b", "a\xEF\xBF\xBD" "b"},
        {u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // reversed pair
        {u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        {u"\xD83D\xD83D\xDE00", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
    };
    for (const auto& k : tab) {
        std::string s;
        ASSERT_TRUE(bEncode(CP_UTF8, k.w, s));
        EXPECT_EQ(s, k.s) << sHex(k.w);
        // Only the row that is exactly one pair passes the strict flag; the last row holds a pair
        // too, but its stray surrogate condemns the text.
        bool bPaire = k.w == u"\xD83D\xDE00";
        EXPECT_EQ(bEncode(CP_UTF8, k.w, s, WC_ERR_INVALID_CHARS), bPaire);
    }
}

TEST(CodePage, SizeQueriesAndRoom) {
    // Pages of different kinds share the same size rules. Characters a page lacks are replaced, so
    // the text has a size in each of them.
    const UINT acp[] = {1252, CP_UTF8, 1251, 932};
    const std::u16string w = u"long enough text, then \u0416 and \u65E5 at the end";
    for (UINT cp : acp) {
        SCOPED_TRACE(cp);
        // -1 counts the terminator.
        int nO = WideCharToMultiByte(cp, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
        ASSERT_GT(nO, 0);
        // Filled with x, so a NUL at the end can only come from the conversion.
        std::string s(static_cast<size_t>(nO), 'x');
        ASSERT_EQ(WideCharToMultiByte(cp, 0, w.c_str(), -1, s.data(), nO, nullptr, nullptr), nO);
        EXPECT_EQ(s.back(), '\0');
        // One unit too few gives 0, not a shortened text with a count.
        EXPECT_EQ(WideCharToMultiByte(cp, 0, w.c_str(), -1, s.data(), nO - 1, nullptr, nullptr), 0);
        int nU = MultiByteToWideChar(cp, 0, s.c_str(), -1, nullptr, 0);
        ASSERT_GT(nU, 0);
        std::u16string r(static_cast<size_t>(nU), u'x');
        ASSERT_EQ(MultiByteToWideChar(cp, 0, s.c_str(), -1, r.data(), nU), nU);
        EXPECT_EQ(r.back(), u'\0');
        EXPECT_EQ(MultiByteToWideChar(cp, 0, s.c_str(), -1, r.data(), nU - 1), 0);
        // An explicit count converts no terminator.
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "abc", 3, nullptr, 0), 3);
        char16_t a[2];
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "abc", 3, a, 2), 0);
    }
    int nUtf8 = MultiByteToWideChar(CP_UTF8, 0, "h\xC3\xA9\xF0\x9F\x98\x80", -1, nullptr, 0);
    EXPECT_EQ(nUtf8, 5); // h, é, a pair, NUL
    // 1 byte for h, 2 for é, 3 for the euro sign and 1 for the terminator make 7.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"h\u00E9\u20AC", -1, nullptr, 0, nullptr, nullptr), 7);
    char16_t a[2];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 4, a, 1), 0); // a pair does not fit in 1
}

TEST(CodePage, BadArgumentsAndUnknownCodePages) {
    char16_t w[8];
    char s[8];
    // Each bad argument answers 0: null input, a count of 0 or below -1, negative room, and null
    // output with room announced.
    EXPECT_EQ(MultiByteToWideChar(1252, 0, nullptr, 3, w, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 0, w, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", -2, w, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, w, -1), 0);
    EXPECT_EQ(MultiByteToWideChar(1252, 0, "abc", 3, nullptr, 8), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, nullptr, 3, s, 8, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", 0, s, 8, nullptr, nullptr), 0);
    EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", 3, nullptr, 8, nullptr, nullptr), 0);
    // bCodePageConnu and both conversions must agree on what is unknown. 0xFFFFFFFE is next to -1,
    // which is accepted as the runtime's page further down.
    for (UINT cp : {1u, 2u, 1200u, 12345u, 65000u, 0xFFFFFFFEu}) {
        EXPECT_FALSE(bCodePageConnu(cp)) << cp;
        EXPECT_EQ(MultiByteToWideChar(cp, 0, "abc", 3, w, 8), 0) << cp;
        EXPECT_EQ(WideCharToMultiByte(cp, 0, u"abc", 3, s, 8, nullptr, nullptr), 0) << cp;
    }
    for (UINT cp : {CP_ACP, 42u, 874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u, 1256u, 1257u,
                    1258u, 1361u, 28591u, CP_UTF8})
        EXPECT_TRUE(bCodePageConnu(cp)) << cp;
}

TEST(CodePage, AnsiCodePageOfTheRuntime) {
    std::u16string w;
    // 0xC0 tells the pages apart: À under 1252, the Cyrillic А under 1251.
    ASSERT_TRUE(bDecode(CP_ACP, "\xC0", w));
    EXPECT_EQ(w, u"\u00C0");
    {
        CCodePageRuntime cp(1251);
        ASSERT_TRUE(bDecode(CP_ACP, "\xC0", w));
        EXPECT_EQ(w, u"\u0410");
        // A page number of -1 follows the runtime's page just as CP_ACP does.
        ASSERT_TRUE(bDecode(static_cast<UINT>(-1), "\xC0", w));
        EXPECT_EQ(w, u"\u0410");
    }
    {
        // An unknown runtime page makes CP_ACP itself fail; there is no fallback to 1252.
        CCodePageRuntime cp(12345);
        EXPECT_FALSE(bDecode(CP_ACP, "a", w));
        EXPECT_FALSE(bCodePageConnu(CP_ACP));
    }
}

TEST(CodePageIconv, SingleBytePages) {
    // Page 42 moves 0x41 to U+F041 but leaves the control 0x1F as it is. All rows are reversible,
    // so one table serves both directions.
    struct {
        UINT cp;
        std::string s;
        std::u16string w;
    } const tab[] = {
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8", u"Привет, Ё"},
        {1250, "\x8A\xB9\xE8", u"\u0160\u0105\u010D"},
        {1253, "\xC5\xEB\xEB\xDC\xE4\xE1", u"Ελλάδα"},
        {874, "\x80\xA1\xE4", u"\u20AC\u0E01\u0E44"},
        {1255, "\xE0\xF9", u"\u05D0\u05E9"},
        {1258, "\xCC\xD2", u"\u0300\u0309"}, // combining marks stand alone
        {42, "\x41\x1F", u"\uF041\u001F"},
        {28591, "\x80\xE9", u"\u0080\u00E9"},
    };
    for (const auto& k : tab) {
        SCOPED_TRACE(k.cp);
        std::u16string w;
        ASSERT_TRUE(bDecode(k.cp, k.s, w, MB_ERR_INVALID_CHARS));
        EXPECT_EQ(sHex(w), sHex(k.w));
        std::string s;
        BOOL bDefaut = TRUE;
        ASSERT_TRUE(bEncode(k.cp, k.w, s, 0, &bDefaut));
        EXPECT_EQ(s, k.s);
        EXPECT_FALSE(bDefaut);
    }
    // Every defined byte of 1251 comes back.
    std::string s;
    // 0x98 is undefined in 1251 and would make the strict decoding below fail, which leaves 254
    // bytes.
    for (int b = 1; b < 256; ++b)
        if (b != 0x98) s += static_cast<char>(b);
    std::u16string w;
    std::string r;
    ASSERT_TRUE(bDecode(1251, s, w, MB_ERR_INVALID_CHARS));
    ASSERT_TRUE(bEncode(1251, w, r));
    EXPECT_EQ(r, s);
}

TEST(CodePageIconv, UndefinedBytesAndUnmappableCharacters) {
    std::u16string w;
    // On these pages an undefined byte becomes a question mark, not U+FFFD as in UTF-8, and the
    // text after it goes on.
    ASSERT_TRUE(bDecode(1253, "a\xAA" "b", w));
    EXPECT_EQ(w, u"a?b");
    EXPECT_FALSE(bDecode(1253, "a\xAA" "b", w, MB_ERR_INVALID_CHARS));
    ASSERT_TRUE(bDecode(1251, "\x98", w));
    EXPECT_EQ(w, u"?");
    // Each row has something its page cannot hold, so the flag must turn TRUE every time. A
    // surrogate pair costs one question mark, and the double-byte characters after it stay
    // aligned.
    struct {
        UINT cp;
        std::u16string w;
        std::string s;
    } const tab[] = {
        {1251, u"caf\u00E9", "caf?"},
        {1253, u"\u0416\U0001F600.", "??."},
        {932, u"\u65E5\u20AC\u672C", "\x93\xFA?\x96\x7B"},
        {936, u"\u4E2D\U0001F600\u6587", "\xD6\xD0?\xCE\xC4"},
        {949, u"\u00E9\uD55C", "?\xC7\xD1"},
        {932, u"a\xD800" "b", "a?b"},
    };
    for (const auto& k : tab) {
        std::string s;
        BOOL bDefaut = FALSE;
        ASSERT_TRUE(bEncode(k.cp, k.w, s, 0, &bDefaut)) << k.cp;
        EXPECT_EQ(s, k.s) << k.cp << " " << sHex(k.w);
        EXPECT_TRUE(bDefaut);
    }
}

TEST(CodePageIconv, DoubleBytePages) {
    // A trail byte may equal an ASCII character: in 83 5C the second byte is a backslash value but
    // belongs to ソ, while a 5C outside a pair is a real backslash.
    struct {
        UINT cp;
        std::string s;
        std::u16string w;
    } const tab[] = {
        {932, "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67", u"日本語テキスト"},
        {932, "a\x83\x5C" "b\x95\x5C\\", u"aソb表\\"}, // trail bytes in the ASCII range
        {932, "\xB1\xB2", u"\uFF71\uFF72"},            // half-width katakana are single bytes
        {936, "\xD6\xD0\xCE\xC4 ok", u"中文 ok"},
        {936, "\x80", u"\u20AC"},
        {949, "\xC7\xD1\xB1\xB9\xBE\xEE", u"한국어"},
        {950, "\xA4\xA4\xA4\xE5", u"中文"},
        {1361, "\xD0\x65\\", u"한\\"},
    };
    for (const auto& k : tab) {
        SCOPED_TRACE(k.cp);
        std::u16string w;
        ASSERT_TRUE(bDecode(k.cp, k.s, w, MB_ERR_INVALID_CHARS));
        EXPECT_EQ(sHex(w), sHex(k.w));
        std::string s;
        ASSERT_TRUE(bEncode(k.cp, k.w, s));
        EXPECT_EQ(s, k.s);
    }
    // Bytes that do not decode: a lone lead byte, a bad trail byte.
    struct {
        UINT cp;
        std::string s;
        std::u16string w;
    } const tabInvalide[] = {
        {932, "a\x82", u"a?"},
        {932, "\x82 b", u"? b"},
        {932, "\xFF" "a", u"?a"},
        {936, "\xD6", u"?"},
    };
    for (const auto& k : tabInvalide) {
        std::u16string w;
        ASSERT_TRUE(bDecode(k.cp, k.s, w));
        EXPECT_EQ(sHex(w), sHex(k.w)) << k.cp;
        EXPECT_FALSE(bDecode(k.cp, k.s, w, MB_ERR_INVALID_CHARS));
    }
    // A long text crosses iconv's chunks.
    std::u16string wLong;
    // 286 rounds add one byte and 1714 add four, 7142 bytes in all. The single letters shift the
    // alignment, so a chunk's edge can fall inside a double-byte character.
    for (int k = 0; k < 2000; ++k) wLong += k % 7 == 0 ? u"a" : u"日本";
    std::string s;
    std::u16string w;
    ASSERT_TRUE(bEncode(932, wLong, s));
    ASSERT_TRUE(bDecode(932, s, w));
    EXPECT_EQ(w, wLong);
}

TEST(CodePageIconv, FirstUseFromManyThreads) {
    std::vector<std::thread> v;
    // Sized before the threads start, so no element moves while they write. The elements are int
    // because vector<bool> packs its flags into shared words, which the threads would then race
    // on.
    std::vector<int> aOk(8, 0);
    for (int t = 0; t < 8; ++t)
        v.emplace_back([t, &aOk] {
            char16_t w[4];
            char s[4];
            int n1 = MultiByteToWideChar(1257, 0, "\xC0\xE0", 2, w, 4);
            int n2 = WideCharToMultiByte(949, 0, u"\uD55C", 1, s, 4, nullptr, nullptr);
            // Threads only note their outcome; the checks are made after the joins.
            aOk[static_cast<size_t>(t)] = n1 == 2 && w[0] == 0x0104 && n2 == 2 && s[0] == '\xC7';
        });
    // All joins come before aOk is read, and a thread still joinable when v is destroyed would
    // terminate the program.
    for (auto& t : v) t.join();
    for (int k : aOk) EXPECT_TRUE(k);
}
