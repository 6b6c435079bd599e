/*
 * Tests of colour codes and of the colour record stCOULEUR. The first two tests check the free
 * functions against tables of codes. The others use a fake provider and palette that count
 * references and build their answers from the palette indices, so that a result shows which path
 * produced it. Both fakes live on the stack and are never deleted by a release, so their counters
 * can still be read afterwards.
 */
#include <gtest/gtest.h>

#include "foundation/couleur.h"
#include "platform/win/syscolor.h"

TEST(Couleur, SystemCodes) {
    // Compared with the live system colour, so this loop holds whatever the colours are; the table
    // below needs the default ones.
    for (const auto& k : gtabCouleursSysteme)
        EXPECT_EQ(dwResoutCouleurSysteme(k.dwCode), GetSysColor(k.nIndex)) << std::hex << k.dwCode;
    struct Cas {
        DWORD dwCouleur, dwAttendu;
    } const tab[] = {
        {0xF1000000, 0x00FFFFFF}, {0xF1800000, 0x00FFFFFF}, {0xF4000000, 0x00000000}, {0xF7900001, 0x00E1FFFF},
        {0xF5000000, 0x00D77800}, {0xF7900000, 0xF7900000}, {0x00123456, 0x00123456}, {0xFFFFFFFF, 0xFFFFFFFF},
        {0xFFFFFFFD, 0xFFFFFFFD}, {0xFBADC0DE, 0xFFFFFFFF}, {0xFF000000, 0xFFFFFFFF}, {0xFF000001, 0xFFFFFFFF},
        {0xF7000002, 0xF7000002}, {0x01000000, 0x01000000},
    };
    for (const auto& k : tab) EXPECT_EQ(dwResoutCouleurSysteme(k.dwCouleur), k.dwAttendu) << std::hex << k.dwCouleur;

    // The system's current colour, not a copy taken earlier.
    int nIndex = COLOR_BTNTEXT;
    // Unlike the default 0 expected in the table, so a stale value would show.
    COLORREF clr = 0x00102030;
    SetSysColors(1, &nIndex, &clr);
    EXPECT_EQ(dwResoutCouleurSysteme(0xF4000000), 0x00102030u);
    // System colours are shared by the whole process; without this, later checks would see the
    // changed one.
    vRestaureCouleursSysteme();
    EXPECT_EQ(dwResoutCouleurSysteme(0xF4000000), 0u);
}

// Being pure and being undefined are checked separately: 0xFFFFFFFD is neither, while 0xFFFFFFFF
// is undefined. Every code in the table that is not pure becomes white.
TEST(Couleur, Tests) {
    struct Cas {
        DWORD dwCouleur;
        bool bPure;
        DWORD dwOuBlanc;
        bool bIndefinie;
    } const tab[] = {
        {0x00000000, true, 0x00000000, false},  {0x00ABCDEF, true, 0x00ABCDEF, false},
        {0xF4000000, false, 0x00FFFFFF, false}, {0xFF000000, false, 0x00FFFFFF, true},
        {0xFFFFFFFF, false, 0x00FFFFFF, true},  {0xFFFFFFFD, false, 0x00FFFFFF, false},
        {0xFBADC0DE, false, 0x00FFFFFF, false}, {0xFF000001, false, 0x00FFFFFF, false},
    };
    for (const auto& k : tab) {
        EXPECT_EQ(bEstCouleurPure(k.dwCouleur), k.bPure) << std::hex << k.dwCouleur;
        EXPECT_EQ(dwCouleurOuBlanc(k.dwCouleur), k.dwOuBlanc) << std::hex << k.dwCouleur;
        EXPECT_EQ(bCouleurIndefinie(k.dwCouleur), k.bIndefinie) << std::hex << k.dwCouleur;
    }
    EXPECT_EQ(gclrDefaut, 0u);
}

namespace {

// A provider whose palette answers index1 * 0x10000 + index2, counting references.
struct CPalette : IPaletteCouleur {
    int nRefs = 0;
    // dwGetCouleur returns a reference, so its answer needs storage that outlives the call; the
    // next call overwrites it.
    DWORD dwDerniere = 0;
    LONG vAddRef() override { return ++nRefs; }
    LONG vRelease() override { return --nRefs; }
    const DWORD& dwGetCouleur(const stCOULEUR& c) override {
        dwDerniere = DWORD(c.nPalette1) << 16 | DWORD(c.nPalette2);
        return dwDerniere;
    }
    // Bit 24 tells this answer from dwGetCouleur's: indices 3 and 4 give 0x01030004 here and
    // 0x00030004 there.
    DWORD dwGetCouleurValeur(const stCOULEUR& c) override { return DWORD(c.nPalette1) << 16 | DWORD(c.nPalette2) | 1u << 24; }
};

struct CFournisseur : IFournisseurCouleur {
    int nRefs = 0;
    // Counts every request, including those answered with null, so a test can prove that the
    // provider was not asked.
    int nDemandes = 0;
    bool bAvecPalette = true;
    CPalette palette;
    int nGetVersion() override { return 1; }
    LONG vAddRef() override { return ++nRefs; }
    LONG vRelease() override { return --nRefs; }
    IPaletteCouleur* pGetPalette(int, int) override {
        nDemandes++;
        if (!bAvecPalette) return nullptr;
        // The reference is added for the caller, which has to release it.
        palette.vAddRef();
        return &palette;
    }
};

stCOULEUR clPalette(DWORD dwValeur, int n1, int n2, int nOpacite = 100) {
    stCOULEUR c(dwValeur);
    c.nPalette1 = n1;
    c.nPalette2 = n2;
    c.nOpacite = nOpacite;
    return c;
}

} // namespace

TEST(Couleur, RecordProviderReferences) {
    CFournisseur f, g;
    {
        stCOULEUR c;
        c.vInitialise(0x00112233);
        EXPECT_EQ(c.vSetFournisseur(&f), &f);
        EXPECT_EQ(f.nRefs, 1);
        c.vSetFournisseur(&f); // the same again: nothing
        EXPECT_EQ(f.nRefs, 1);
        {
            stCOULEUR copie(c);
            EXPECT_EQ(f.nRefs, 2);
            // Copying a record onto itself must neither lose nor add a reference.
            copie.vCopie(copie);
            EXPECT_EQ(f.nRefs, 2);
            // Replacing the provider releases the old one and takes the new one; the end of the
            // block then releases g through the destructor.
            copie.vSetFournisseur(&g);
            EXPECT_EQ(f.nRefs, 1);
            EXPECT_EQ(g.nRefs, 1);
        }
        EXPECT_EQ(g.nRefs, 0);
        c.vSetValeur(0x00445566); // provider and opacity stay
        c.nOpacite = 50;
        c.vSetValeur(0x00445567);
        EXPECT_EQ(c.pFournisseur, &f);
        EXPECT_EQ(c.nOpacite, 50);
        c.vInitialise(0); // a fresh record: the held reference goes
        EXPECT_EQ(f.nRefs, 0);
        EXPECT_EQ(c.pFournisseur, nullptr);
        EXPECT_EQ(c.nOpacite, 100);
        // Set again so that leaving the block tests the destructor with a reference held.
        c.vSetFournisseur(&f);
    }
    EXPECT_EQ(f.nRefs, 0);
}

TEST(Couleur, RecordResolution) {
    CFournisseur f;
    // The stored value differs from anything the palette answers for 3 and 4, so the expected
    // colour shows which source was used.
    stCOULEUR c = clPalette(0x00ABCDEF, 3, 4);
    c.nTroisieme = 9;
    EXPECT_EQ(c.dwResout(), 0x00ABCDEFu); // no provider
    c.vSetFournisseur(&f);
    EXPECT_EQ(c.dwResout(), 0x00030004u);
    EXPECT_EQ(c.dwResoutValeur(), 0x01030004u);
    EXPECT_EQ(f.palette.nRefs, 0); // each palette answer is released
    // One request for each of the two resolutions; the earlier call without a provider adds none.
    EXPECT_EQ(f.nDemandes, 2);

    f.bAvecPalette = false;
    // A provider that gives no palette falls back on the stored value.
    EXPECT_EQ(c.dwResout(), 0x00ABCDEFu);
    EXPECT_EQ(c.dwResoutValeur(), 0x00ABCDEFu);

    // Setting a value also drops the palette indices, so the provider stays attached but is not
    // consulted, even though it has a palette again.
    c.vSetValeur(0x00010203); // plain: the provider is not asked
    int nDemandes = f.nDemandes;
    f.bAvecPalette = true;
    EXPECT_EQ(c.dwResout(), 0x00010203u);
    EXPECT_EQ(c.dwResoutValeur(), 0x00010203u);
    EXPECT_EQ(f.nDemandes, nDemandes);
    EXPECT_TRUE(c.bEstSimple());
    EXPECT_EQ(c.nTroisieme, -1);
    c.vLibere();
    EXPECT_EQ(f.nRefs, 0);
}

// Palette records compare by indices and opacity, plain ones by value, and a plain record never
// equals a palette one here. The last row shows that a first index of -1 with a second of 4 still
// counts as a palette record: values 5 and 6 differ, yet the records are equal.
TEST(Couleur, RecordEquality) {
    struct Cas {
        stCOULEUR a, b;
        bool bEgal;
    } const tab[] = {
        {clPalette(1, 3, 4), clPalette(2, 3, 4), true}, // palette records: values ignored
        {clPalette(1, 3, 4), clPalette(1, 3, 5), false},
        {clPalette(1, 3, 4, 50), clPalette(1, 3, 4), false},
        {stCOULEUR(5), stCOULEUR(5), true},
        {stCOULEUR(5), stCOULEUR(6), false},
        {stCOULEUR(5), clPalette(5, 3, 4), false},
        {clPalette(5, -1, 4), clPalette(6, -1, 4), true},
    };
    for (const auto& k : tab) {
        EXPECT_EQ(k.a.bEgal(k.b), k.bEgal) << k.a.dwValeur << " " << k.a.nPalette2 << " vs " << k.b.dwValeur;
        // Checked on every row so that the two methods stay exact opposites.
        EXPECT_EQ(k.a.bDifferent(k.b), !k.bEgal);
    }
    stCOULEUR a(5), b(5);
    CFournisseur f;
    a.vSetFournisseur(&f);
    a.nTroisieme = 2;
    EXPECT_TRUE(a.bEgal(b)); // providers and third indices are not compared
    // f is declared after a and so is destroyed first; a has to give up its reference while f
    // still exists.
    a.vLibere();
}
