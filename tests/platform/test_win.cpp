/*
 * Compares integer scaling, system colours and screen resolution with fixed expected values.
 * Colours and resolution are state that outlives a call, so the tests that change them restore the
 * defaults at their end. EXPECT checks don't stop a test, hence the restoring line is reached even
 * after a mismatch.
 */
#include <gtest/gtest.h>

#include <climits>

#include "platform/win/muldiv.h"
#include "platform/win/screen.h"
#include "platform/win/syscolor.h"

// Halves round away from zero: 13 * 72 / 96 = 9.75 gives 10, and -1 * 1 / 2 gives -1. A zero
// divisor or a result outside int gives -1 as well, so -1 alone doesn't prove an error. 65536 *
// 65536 / 2 is one too large, while its negative is exactly INT_MIN and passes.
TEST(MulDiv, WindowsRounding) {
    struct Cas {
        int a, b, c, r;
    } const tab[] = {
        {12, 96, 72, 16},     {-13, 72, 96, -10},    {13, 72, 96, 10},      {1, 1, 2, 1},
        {-1, 1, 2, -1},       {1, -1, 2, -1},        {1, 1, -2, -1},        {-1, -1, -2, -1},
        {3, 1, 2, 2},         {-3, 1, 2, -2},        {5, 1, 4, 1},          {-5, 1, 4, -1},
        {7, 1, 4, 2},         {-7, 1, 4, -2},        {2, 1, 3, 1},          {-2, 1, 3, -1},
        {1, 1, 3, 0},         {-1, 1, 3, 0},         {100, 1440, 96, 1500}, {0, 5, 7, 0},
        {5, 7, 0, -1},        {0, 0, 0, -1},         {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MAX, 2, 1, -1},  {INT_MIN, 2, 1, -1},   {INT_MIN, 1, 1, INT_MIN}, {INT_MIN, 1, -1, -1},
        {INT_MIN, -1, 1, -1}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {65536, 65536, 1, -1}, {65536, 65536, 2, -1},
        {-65536, 65536, 2, INT_MIN},
        {-96, 12, 72, -16},   {-96, 7, 72, -9},      {1000, -3, 7, -429},   {-1000, -3, 7, 429},
    };
    for (const auto& k : tab) EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.r) << k.a << " * " << k.b << " / " << k.c;
}

TEST(SysColor, DefaultsAndChanges) {
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), 0u);
    EXPECT_EQ(GetSysColor(COLOR_3DFACE), 0x00F0F0F0u);
    EXPECT_EQ(GetSysColor(COLOR_3DDKSHADOW), 0x00696969u);
    // Indexes outside the table read as 0, the same value as black.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(NB_COULEURS_SYSTEME), 0u);
    // The unknown index 99 is passed over without stopping the entry after it, and the top byte of
    // 0xFF040506 is dropped.
    const int tabIndex[] = {COLOR_WINDOW, 99, COLOR_INFOBK};
    const COLORREF tabValeur[] = {0x00010203, 0x00AAAAAA, 0xFF040506};
    EXPECT_EQ(SetSysColors(3, tabIndex, tabValeur), TRUE);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00010203u);
    EXPECT_EQ(GetSysColor(COLOR_INFOBK), 0x00040506u);
    vRestaureCouleursSysteme();
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0x00FFFFFFu);
}

TEST(Screen, Resolution) {
    EXPECT_EQ(GetScreenDeviceCaps(LOGPIXELSX), 96);
    EXPECT_EQ(GetScreenDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(GetScreenDeviceCaps(0), 0);
    // Different values per axis would reveal a mix-up of the two.
    vFixeResolutionEcran(120, 144);
    EXPECT_EQ(GetScreenDeviceCaps(LOGPIXELSX), 120);
    EXPECT_EQ(GetScreenDeviceCaps(LOGPIXELSY), 144);
    vFixeResolutionEcran(96, 96);
}
