#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "foundation/decimal.h"

namespace {

std::string sTexte(const stDECIMAL& d) {
    char16_t sz[kTailleChaineDecimal];
    std::string s;
    for (const char16_t* p = d.sVersChaine(sz); *p != 0; p++) s += char(*p);
    return s;
}

stDECIMAL decimal(std::initializer_list<WORD> mots) {
    stDECIMAL d{};
    int i = 0;
    for (WORD w : mots) d.awMots[i++] = w;
    return d;
}

} // namespace

TEST(Decimal, FromText) {
    struct {
        const char16_t* psz;
        bool bOk;
        const char* pszAttendu;
    } cas[] = {
        {u"  -12.5", true, "-12.5"},
        {u"\uFF0B3", true, "3"},
        {u"\uFF0D3", true, "-3"},
        {u"+3", true, "3"},
        {u"1.2345678", true, "1.234567"}, // the seventh decimal is dropped, not rounded
        {u"1.2345679", true, "1.234567"},
        {u".5", true, "0.5"},
        {u"7.", true, "7"},
        {u"abc", true, "0"},
        {u"", true, "0"},
        {nullptr, true, "0"},
        {u"1.2.3", true, "1.2"},
        {u"3..5", true, "3"},
        {u"12abc", true, "12"},
        {u" - 5", true, "0"}, // a blank after the sign ends the reading
        {u"+-5", true, "0"},
        {u"\t5", true, "0"}, // only U+0020 is a blank
        {u"-0.000001", true, "-0.000001"},
        {u"-0.0000001", true, "0"},
        {u"0000000000000000000000000000000000012", true, "12"},
        {u"123.450000", true, "123.45"},
        {u"-1000000", true, "-1000000"},
        {u"604462909807314587.353087", true, "604462909807314587.353087"}, // 2^79 - 1
        {u"-604462909807314587.353087", true, "-604462909807314587.353087"},
        {u"604462909807314587.353088", false, "0"}, // reaches bit 79
        {u"604462909807314588", false, "0"},         // fails in the fill-up of the decimals
        {u"99999999999999999999999999999", false, "0"},
    };
    for (const auto& c : cas) {
        stDECIMAL d;
        std::memset(&d, 0x5A, sizeof(d));
        EXPECT_EQ(bool(d.bDepuisChaine(c.psz)), c.bOk) << c.pszAttendu;
        EXPECT_EQ(sTexte(d), c.pszAttendu);
    }
}

TEST(Decimal, FromDouble) {
    const double dInf = std::numeric_limits<double>::infinity();
    struct {
        double d;
        bool bOk;
        const char* pszAttendu;
    } cas[] = {
        {0.05, true, "0.05"},
        {1e17, true, "100000000000000000"},
        {-1e17, true, "-100000000000000000"},
        {6e17, true, "600000000000000000"},
        {1e18, false, "0"},
        {-1e18, false, "0"},
        {1e200, false, "0"}, // never its low digits
        {DBL_MAX, false, "0"},
        {dInf, false, "0"},
        {-dInf, false, "0"},
        {std::nan(""), false, "0"},
        {-2.5, true, "-2.5"},
        {0.0, true, "0"},
        {-0.0, true, "0"},
        {1e-7, true, "0"},
        {6e-7, true, "0.000001"}, // to the nearest millionth
        {123.4567894, true, "123.456789"},
        {123.4567896, true, "123.45679"},
        {-0.0000004, true, "0"},
        {DBL_MIN, true, "0"},
    };
    for (const auto& c : cas) {
        stDECIMAL d;
        EXPECT_EQ(bool(d.bDepuisDouble(c.d)), c.bOk) << c.d;
        EXPECT_EQ(sTexte(d), c.pszAttendu) << c.d;
    }
}

TEST(Decimal, ToText) {
    struct {
        stDECIMAL d;
        const char* pszAttendu;
    } cas[] = {
        {decimal({}), "0"},
        {decimal({1}), "0.000001"},
        {decimal({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}), "-0.000001"},
        {decimal({0x4240, 0x000F}), "1"},                    // 10^6
        {decimal({0xE360, 0x0016}), "1.5"},                  // 1500000
        {decimal({0xE240, 0x0001}), "0.123456"},             // 123456: six digits, then "0."
        {decimal({0, 0, 0, 0, 0x8000}), "-604462909807314587.353088"}, // -2^79, 26 characters
        {decimal({0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF}), "604462909807314587.353087"},
    };
    for (const auto& c : cas) EXPECT_EQ(sTexte(c.d), c.pszAttendu);
}

TEST(Decimal, Arithmetic) {
    stDECIMAL d = decimal({1});
    d.vOppose();
    EXPECT_TRUE(d.bNegatif());
    for (WORD w : d.awMots) EXPECT_EQ(w, 0xFFFF);
    d.vOppose();
    EXPECT_EQ(sTexte(d), "0.000001");
    stDECIMAL z = decimal({});
    z.vOppose();
    EXPECT_TRUE(z.bNul());

    stDECIMAL m = decimal({0xFFFF, 1}); // 0x1FFFF
    EXPECT_FALSE(m.bMultiplie10Ajoute(u'a'));
    EXPECT_EQ(m.awMots[0], 0xFFFF);
    EXPECT_TRUE(m.bMultiplie10Ajoute(u'7')); // 0x13FFFD: the carry runs up
    EXPECT_EQ(m.awMots[0], 0xFFFD);
    EXPECT_EQ(m.awMots[1], 0x13);
    // 2^79 / 10 rounded up, times 10, reaches bit 79: refused, value kept.
    stDECIMAL g = decimal({0xCCCD, 0xCCCC, 0xCCCC, 0xCCCC, 0x0CCC});
    stDECIMAL avant = g;
    EXPECT_FALSE(g.bMultiplie10Ajoute(u'0'));
    EXPECT_EQ(std::memcmp(&g, &avant, sizeof(g)), 0);
}

TEST(Decimal, ToDouble) {
    struct {
        const char16_t* psz;
        double d;
    } cas[] = {
        {u"-12.5", -12.5},
        {u"0.000001", 1e-6},
        {u"0", 0.0},
        {u"604462909807314587.353087", 604462909807314587.353087},
        {u"-1000000", -1e6},
    };
    for (const auto& c : cas) {
        stDECIMAL d;
        ASSERT_TRUE(d.bDepuisChaine(c.psz));
        EXPECT_EQ(d.dVersDouble(), c.d);
    }
    // Through a double and back.
    stDECIMAL d;
    ASSERT_TRUE(d.bDepuisDouble(-98765.4321));
    EXPECT_EQ(d.dVersDouble(), -98765.4321);
}
