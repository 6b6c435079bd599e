/*
 * These tests drive a heap-owning byte buffer, a rectangle kept as origin plus size, and a fixed
 * 72-byte drawing record. The buffer is taken through resizing, self-assignment, copy, move and a
 * refused allocation, while the rectangle goes from edges to sizes and back. The record is read
 * byte by byte, because its layout and its size field matter as much as its values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "foundation/heap.h"
#include "foundation/records.h"

TEST(SimpleBuffer, ResizeAndAssign) {
    CSimpleBuffer b("abcdef", 6);
    ASSERT_EQ(b.nGetTaille(), 6);
    EXPECT_EQ(std::memcmp(b.pGetDonnees(), "abcdef", 6), 0);
    b.vRedimensionne(6); // same size: the bytes stay
    EXPECT_EQ(std::memcmp(b.pGetDonnees(), "abcdef", 6), 0);
    b.vRedimensionne(3);
    EXPECT_EQ(b.nGetTaille(), 3);
    ASSERT_NE(b.pGetDonnees(), nullptr);
    b.vAffecte("xyz", 0);
    EXPECT_EQ(b.pGetDonnees(), nullptr);
    EXPECT_EQ(b.nGetTaille(), 0);

    // Assigning part of its own bytes.
    b.vAffecte("0123456789", 10);
    // The source lies inside the block being replaced, so its bytes must be read before that block
    // goes: offset 4 plus 6 bytes reaches the end of the 10.
    b.vAffecte(static_cast<const char*>(b.pGetDonnees()) + 4, 6);
    EXPECT_EQ(std::memcmp(b.pGetDonnees(), "456789", 6), 0);
    b.vAffecte(static_cast<const char*>(b.pGetDonnees()) + 1, 3);
    EXPECT_EQ(std::memcmp(b.pGetDonnees(), "567", 3), 0);

    CSimpleBuffer c(b);
    EXPECT_NE(c.pGetDonnees(), b.pGetDonnees());
    EXPECT_EQ(std::memcmp(c.pGetDonnees(), "567", 3), 0);
    CSimpleBuffer d(std::move(c));
    EXPECT_EQ(c.nGetTaille(), 0);
    EXPECT_EQ(d.nGetTaille(), 3);

    // From here to the end of the test allocations are refused; the 3 bytes d held are lost, not
    // kept.
    CEchecTasApres echec(0);
    d.vAffecte("abcd", 4); // no block: no data, size 0
    EXPECT_EQ(d.pGetDonnees(), nullptr);
    EXPECT_EQ(d.nGetTaille(), 0);
    CSimpleBuffer e;
    EXPECT_EQ(e.pGetDonnees(), nullptr);
}

TEST(Rectangle, Conversions) {
    struct Cas {
        RECT rc;
        stRECTANGLE r;
    } const tab[] = {
        {{10, 20, 110, 70}, {10, 20, 100, 50}},
        {{50, 5, 40, 0}, {50, 5, -10, -5}}, // right left of left, unchanged
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{-2147483647 - 1, 0, 2147483647, 1}, {-2147483647 - 1, 0, -1, 1}}, // wraps, round trip intact
    };
    // Width is right minus left: 110 - 10 = 100. In the last row 2147483647 + 2147483648 wraps to
    // -1, and adding -1 to left wraps back.
    for (const auto& k : tab) {
        stRECTANGLE r;
        r.vDepuisRECT(k.rc);
        EXPECT_EQ(r.x, k.r.x);
        EXPECT_EQ(r.y, k.r.y);
        EXPECT_EQ(r.nLargeur, k.r.nLargeur);
        EXPECT_EQ(r.nHauteur, k.r.nHauteur);
        RECT rc;
        r.vVersRECT(rc);
        EXPECT_EQ(std::memcmp(&rc, &k.rc, sizeof(RECT)), 0) << k.rc.left << " " << k.rc.right;
    }
    stRECTANGLE r;
    r.vSet(POINT{3, 4}, 5, 6);
    r.vDecale(-3, 10);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 14);
    EXPECT_EQ(r.nLargeur, 5);
    r.vVide();
    EXPECT_EQ(r.x | r.y | r.nLargeur | r.nHauteur, 0);
}

TEST(ParamDessin, Defaults) {
    stPARAMDESSIN p;
    unsigned char ab[72];
    std::memcpy(ab, &p, sizeof(ab));
    // Rebuilds a little-endian word; the top byte is widened to unsigned first so that its shift
    // cannot overflow a signed int.
    auto nMot = [&](int o) { return int32_t(ab[o] | ab[o + 1] << 8 | ab[o + 2] << 16 | uint32_t(ab[o + 3]) << 24); };
    const int32_t tabAttendu[] = {72, 0, 0, 1, 0, 1, 0, 0, int32_t(gclrDefaut), 255, 0, 0, -1, 0, 0, -1, -1, 0};
    for (int i = 0; i < 18; i++) EXPECT_EQ(nMot(4 * i), tabAttendu[i]) << "offset " << 4 * i;

    p.vSetOpacite254();
    EXPECT_EQ(p.byOpacite, 254);
    stPARAMDESSIN court;
    // The size field gates the setter: 40 leaves the byte at 255, 44 lets it be written.
    court.dwTaille = 40; // an older, shorter record keeps its byte
    court.vSetOpacite254();
    EXPECT_EQ(court.byOpacite, 255);
    court.dwTaille = 44;
    court.vSetOpacite254();
    EXPECT_EQ(court.byOpacite, 254);
}
