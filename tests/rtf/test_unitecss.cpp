#include <gtest/gtest.h>

#include "rtf/unitecss.h"

TEST(ValeurUniteCSS, EqualityAndUndefinedUnits) {
    struct Cas {
        double d1;
        eUNITCSS e1;
        double d2;
        eUNITCSS e2;
        bool bEgal;
    } const tab[] = {
        {0.0, eUNITCSS_PX, 0.0, eUNITCSS_PT, true},       // two defined zeros, whatever the units
        {0.0, eUNITCSS_AUCUNE, 0.0, eUNITCSS_PT, false},  // not set against set
        {0.0, eUNITCSS_MARQUE, 0.0, eUNITCSS_PX, false},
        {0.0, eUNITCSS_AUCUNE, 0.0, eUNITCSS_AUCUNE, true},
        {2.0, eUNITCSS_PX, 2.0, eUNITCSS_PX, true},
        {2.0, eUNITCSS_PX, 2.0, eUNITCSS_PT, false},
        {2.0, eUNITCSS_PX, 3.0, eUNITCSS_PX, false},
    };
    for (const auto& k : tab) {
        CValeurUniteCSS a(k.d1, k.e1), b(k.d2, k.e2);
        EXPECT_EQ(bool(a.bEgal(b)), k.bEgal) << k.d1 << "/" << k.e1 << " vs " << k.d2 << "/" << k.e2;
        EXPECT_EQ(bool(b.bEgal(a)), k.bEgal);
    }
}

TEST(ValeurUniteCSS, SetColour) {
    EXPECT_TRUE(bEstCouleurRGB(0x00000000));
    EXPECT_TRUE(bEstCouleurRGB(0x00FFFFFF));
    EXPECT_TRUE(bEstCouleurRGB(0xFFFFFFFD));
    EXPECT_FALSE(bEstCouleurRGB(0xFFFFFFFF));
    EXPECT_FALSE(bEstCouleurRGB(0xFF000000));
    EXPECT_FALSE(bEstCouleurRGB(0xF4800000));
    EXPECT_FALSE(bEstCouleurRGB(0x01000000));
}
