/*
 * Checks the value rules of line, image and stroke-description styles by setting values and
 * reading them back. The line styles are heap-made and reference counted, so their tests end by
 * releasing them; the image style and the description are locals. Those two tests reuse one object
 * throughout, so the order of their steps matters.
 */
#include <gtest/gtest.h>

#include "rtf/styles.h"

// Being set and being visible are separate: a width of 3 points without a colour is not empty yet
// shows 0, and black (0x00000000) alone makes a style non-empty.
TEST(StyleTrait, EmptinessAndVisibleWidth) {
    struct Cas {
        DWORD clr;
        int nEpaisseur;
        eUNITCSS eUnite;
        int nStyle;
        bool bVide;
        int nVisible;
    } const tab[] = {
        {0xFFFFFFFF, 0, eUNITCSS_AUCUNE, 0, true, 0},
        {0x000000FF, 2, eUNITCSS_PX, 1, false, 2},
        {0xFFFFFFFD, 2, eUNITCSS_PX, 1, false, 0}, // automatic: set, but not a plain colour
        {0x000000FF, 2, eUNITCSS_PX, -1, false, 0}, // marked style draws nothing
        {0xFFFFFFFF, 3, eUNITCSS_PT, 0, false, 0},
        {0x00000000, 0, eUNITCSS_AUCUNE, 0, false, 0},
    };
    for (const auto& k : tab) {
        auto* p = new CStyleTrait(k.clr, k.nEpaisseur, k.eUnite, k.nStyle);
        EXPECT_EQ(bool(p->bEstVide()), k.bVide) << std::hex << k.clr;
        EXPECT_EQ(p->nGetEpaisseurVisible(), k.nVisible) << std::hex << k.clr;
        EXPECT_EQ(p->vRelease(), 0);
    }
}

TEST(StyleTrait, ResetCopyAndEquality) {
    auto* a = new CStyleTrait(0x000000FF, 2, eUNITCSS_PX, 1);
    auto* b = new CStyleTrait(0x00FF0000, 0, eUNITCSS_PT, 3);
    EXPECT_FALSE(a->bEgal(b));
    b->vCopie(a);
    EXPECT_TRUE(a->bEgal(b));
    EXPECT_EQ(b->pGetCouleur()->dwValeur, 0x000000FFu);
    b->vRaz();
    EXPECT_TRUE(b->bEstVide());
    EXPECT_EQ(b->pGetCouleur()->dwValeur, 0xFFFFFFFFu);
    EXPECT_FALSE(a->bEgal(nullptr));
    EXPECT_EQ(a->nUn(), 1);
    a->vAddRef();
    // Two references less one: the return value is the count that remains.
    EXPECT_EQ(a->vRelease2(), 1);
    a->vRelease();
    b->vRelease();
}

TEST(StyleImage, StoresWithinBounds) {
    CStyleImageLocal s;
    EXPECT_EQ(s.nGetType(), 1);
    EXPECT_EQ(s.nGetMode(), 2);
    EXPECT_EQ(s.nGetMot5(), 10);
    EXPECT_EQ(s.nGetMot6(), 1);
    DWORD clr = 0;
    s.vGetCouleur(&clr);
    EXPECT_EQ(clr, 0x00FF00FFu);
    // Sizes are clamped to 1..65535, whereas an out-of-range mode is ignored and the old one
    // stays.
    s.vSetTaille(0, 70000);
    EXPECT_EQ(s.nGetLargeur(), 1);
    EXPECT_EQ(s.nGetHauteur(), 65535);
    s.vSetMode(7);
    EXPECT_EQ(s.nGetMode(), 2);
    s.vSetMode(-1);
    EXPECT_EQ(s.nGetMode(), 2);
    s.vSetMode(3);
    EXPECT_EQ(s.nGetMode(), 3);
    s.vSetCouleur(0xFBADC0DE);
    s.vGetCouleur(&clr);
    EXPECT_EQ(clr, 0x00FF00FFu);
    // The argument counts from 1 and the stored index from 0; the return is the previous index
    // plus one. So 5 stores 4 and returns 1, then 0 stores 0 and returns 5.
    EXPECT_EQ(s.nSetIndice(5), 1);
    EXPECT_EQ(s.nGetIndice(), 4);
    EXPECT_EQ(s.nSetIndice(0), 5);
    EXPECT_EQ(s.nGetIndice(), 0);
    EXPECT_EQ(s.nSetIndice(INT_MIN), 1);
    s.vSetTaille(10, 10);
    EXPECT_EQ(s.nGetIndice(), 0);
    s.vSetEchelle(1.0, 1.0);
    EXPECT_FALSE(s.bEstMiseAEchelle());
    s.vSetEchelle(1.0, 2.0);
    EXPECT_TRUE(s.bEstMiseAEchelle());
    EXPECT_EQ(s.pGetObjet(), static_cast<IObjet*>(&s));
    struct Cas {
        int nType;
        bool b;
    } const tab[] = {{1, false}, {0x10001, true}, {4, false}, {0x10004, false}, {2, true}, {0, true}};
    // Adding 0x10000 turns the answer for 1 to true but leaves 4 false.
    for (const auto& k : tab) {
        s.vSetType(k.nType);
        EXPECT_EQ(bool(s.bTestType()), k.b) << std::hex << k.nType;
    }
}

TEST(DescTrait, EffectiveStyle) {
    stDESCTRAIT t;
    t.vInitDefaut();
    EXPECT_EQ(t.dwTaille, 64u);
    EXPECT_EQ(t.nStyle, 0);
    EXPECT_EQ(t.nEpaisseur, 1);
    EXPECT_EQ(t.dwMot, 2u);
    EXPECT_EQ(t.dMot, 10.0);
    EXPECT_EQ(t.dEpaisseur, 1.0);
    EXPECT_EQ(t.nGetStyleEffectif(), 0);
    const DWORD clr = 0x00FF0000;
    // A zero width replaces style 2 by 6; the colour 0xFF000000 does so even at width 3.
    t.vInit(2, 0, &clr);
    EXPECT_EQ(t.nGetStyleEffectif(), 6);
    t.vInit(2, 3, &clr);
    EXPECT_EQ(t.nGetStyleEffectif(), 2);
    EXPECT_EQ(t.dEpaisseur, 3.0);
    const DWORD aucune = 0xFF000000;
    t.vInit(2, 3, &aucune);
    EXPECT_EQ(t.nGetStyleEffectif(), 6);
}
