// String conversions size their block from a bound rather than a size query: the text
// must still be the conversion's, and the block not much larger than it.
#include <gtest/gtest.h>

#include <string>

#include "foundation/xystring.h"
#include "platform/win/codepage.h"

namespace {

using SW = CXYString<char16_t>;
using SA = CXYString<char>;

std::string sRepete(const std::string& s, size_t nFois) {
    std::string r;
    for (size_t k = 0; k < nFois; ++k) r += s;
    return r;
}
std::u16string wRepete(const std::u16string& w, size_t nFois) {
    std::u16string r;
    for (size_t k = 0; k < nFois; ++k) r += w;
    return r;
}

// Room a block of n units and nExtra more may take: a quarter over at most, and the
// allocator's rounding.
int nPlaceMax(int n, int nExtra, int nTailleUnite) { return n + n / 4 + nExtra + 1 + 16 / nTailleUnite; }

} // namespace

TEST(XYStringCodePage, BytesToUtf16) {
    struct {
        int nCp;
        std::string s;
    } const tab[] = {
        {65001, sRepete("le caf\xC3\xA9 cr\xC3\xA8me et l'\xE2\x82\xAC ", 300)}, // bound: bytes
        {65001, sRepete("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E ", 300)},          // exact: a third of them
        {65001, sRepete("\xF0\x9F\x98\x80 ", 300)},                               // pairs
        {65001, sRepete("\x80\xBF", 300)},                                        // one U+FFFD a byte
        {65001, sRepete("\xE2\x82 x", 300)},                                      // truncated sequences
        {1252, sRepete("caf\xE9 \x80\x81", 300)},
        {1251, sRepete("\xCF\xF0\xE8\xE2\xE5\xF2 ", 300)},
        {932, sRepete("\x93\xFA\x96\x7B a", 300)},
    };
    for (const auto& k : tab) {
        SCOPED_TRACE(k.nCp);
        int n = int(k.s.size());
        std::u16string wRef(size_t(MultiByteToWideChar(UINT(k.nCp), 0, k.s.data(), n, nullptr, 0)), u'\0');
        ASSERT_EQ(MultiByteToWideChar(UINT(k.nCp), 0, k.s.data(), n, wRef.data(), int(wRef.size())), int(wRef.size()));
        SW w;
        ASSERT_EQ(w.nAffecteCodePage(k.s.data(), n, 5, k.nCp), 0);
        EXPECT_EQ(std::u16string(w.psz(), size_t(w.nLongueur())), wRef);
        EXPECT_GE(w.nCapacite(), w.nLongueur() + 5);
        EXPECT_LE(w.nCapacite(), nPlaceMax(w.nLongueur(), 5, 2));
    }
}

TEST(XYStringCodePage, Utf16ToBytes) {
    struct {
        int nCp;
        std::u16string w;
    } const tab[] = {
        {65001, wRepete(u"le caf\u00E9 cr\u00E8me et l'\u20AC ", 300)},
        {65001, wRepete(u"\u65E5\u672C\u8A9E ", 300)},
        {65001, wRepete(u"\U0001F600 \xD800 \xDC00", 300)}, // pairs and lone surrogates
        {1252, wRepete(u"caf\u00E9 \u20AC\u4E00\U0001F600", 300)},
        {1251, wRepete(u"\u041F\u0440\u0438\u0432\u0435\u0442 ", 300)},
        {932, wRepete(u"\u65E5\u672C a", 300)},
    };
    for (const auto& k : tab) {
        SCOPED_TRACE(k.nCp);
        int n = int(k.w.size());
        std::string sRef(size_t(WideCharToMultiByte(UINT(k.nCp), 0, k.w.data(), n, nullptr, 0, nullptr, nullptr)), '\0');
        ASSERT_EQ(WideCharToMultiByte(UINT(k.nCp), 0, k.w.data(), n, sRef.data(), int(sRef.size()), nullptr, nullptr),
                  int(sRef.size()));
        SA a;
        ASSERT_EQ(a.nAffecteCodePage(k.w.data(), n, 5, k.nCp), 0);
        EXPECT_EQ(std::string(a.psz(), size_t(a.nLongueur())), sRef);
        EXPECT_GE(a.nCapacite(), a.nLongueur() + 5);
        EXPECT_LE(a.nCapacite(), nPlaceMax(a.nLongueur(), 5, 1));
    }
}
