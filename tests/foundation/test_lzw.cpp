/*
 * Packs byte buffers with CCompresseur, decodes them again and checks the frames, some of them
 * byte for byte. The inputs come from two seeded generators, so a frame can be pinned by its size
 * and hash. One helper packs into a buffer of the largest size a frame may need; another decodes
 * in front of guard bytes, so a decode through it also checks for writes past the output. A stored
 * frame is a 5-byte header and the data; an LZW frame is an 11-byte header and codes packed low
 * bit first. Hand-built code streams reach the decoder's refusals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/lzw.h"
#include "tests/foundation/foundation_support.h"

namespace {

using Octets = std::vector<BYTE>;

// Deterministic inputs: words of a small vocabulary (compressible) and LCG noise.
Octets tabMots(size_t n, uint32_t x) {
    // The order and spelling of these words feed the sizes and hashes pinned further down, so a
    // change here needs new reference values there.
    static const char* const tabVocabulaire[16] = {"the ",  "rich ", "text ", "module ", "\\par ", "{\\b ",
                                                   "}",     "font ", "table ", "cell ",  "row ",   "12",
                                                   "34",    "\r\n",  "colour ", "page "};
    Octets tab;
    while (tab.size() < n) {
        // Unsigned 32-bit wrap-around keeps the sequence the same on each run. Bits 16 to 19
        // choose the word, because the low bits of such a generator repeat after short periods.
        x = x * 1103515245u + 12345u;
        const char* psz = tabVocabulaire[(x >> 16) & 15];
        tab.insert(tab.end(), psz, psz + std::strlen(psz));
        x = x * 1103515245u + 12345u;
        // About one time in eight a byte from 0x30 to 0x6F follows the word and breaks up the
        // repeated strings.
        if (((x >> 16) & 7) == 0) tab.push_back(BYTE(((x >> 20) & 0x3F) + 0x30));
    }
    // The loop can overshoot n by part of a word; the cut makes the length exact.
    tab.resize(n);
    return tab;
}

Octets tabBruit(size_t n, uint32_t x) {
    Octets tab(n);
    for (auto& b : tab) {
        x = x * 1103515245u + 12345u;
        b = BYTE(x >> 16);
    }
    return tab;
}

// 64-bit FNV-1a: XOR first, then multiply. Swapping the two steps would change the pinned hashes.
uint64_t nFnv(const BYTE* p, size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 0x100000001b3ull;
    return h;
}

Octets tabCompresse(const Octets& tabEntree) {
    CCompresseur clPacker;
    Octets tab(size_t(CZLWCompresseur::nTailleMax(int64_t(tabEntree.size()))));
    clPacker.vSetEntree(tabEntree.data(), tabEntree.size());
    clPacker.vSetSortie(tab.data(), tab.size());
    int64_t n = clPacker.nCompresse();
    EXPECT_GT(n, 0);
    // A negative count has already failed the expectation above; turning it into 0 keeps the cast
    // from asking for a huge vector.
    tab.resize(size_t(n < 0 ? 0 : n));
    return tab;
}

// Decodes into a block of the given capacity followed by guard bytes that must stay intact.
int64_t nDecompresse(const Octets& tabTrame, size_t nCapacite, Octets* pSortie = nullptr) {
    constexpr size_t nGarde = 64;
    Octets tab(nCapacite + nGarde, 0xA5);
    CCompresseur clPacker;
    clPacker.vSetEntree(tabTrame.data(), tabTrame.size());
    // The decoder is told of nCapacite bytes only, not of the 64 guard bytes behind them.
    clPacker.vSetSortie(tab.data(), nCapacite);
    int64_t n = clPacker.nDecompresse();
    for (size_t i = nCapacite; i < tab.size(); i++) EXPECT_EQ(tab[i], 0xA5) << "written past the output at " << i;
    // The output is empty after -1 just as after 0, so callers must look at the returned count
    // too.
    if (pSortie != nullptr) pSortie->assign(tab.begin(), tab.begin() + (n > 0 ? n : 0));
    return n;
}

std::string sHex(const Octets& tab) {
    std::string s;
    char sz[4];
    // Four chars hold two digits, the space and the terminator.
    for (BYTE b : tab) std::snprintf(sz, sizeof(sz), "%02x ", b), s += sz;
    if (!s.empty()) s.pop_back();
    return s;
}

using qxtest::tabTrameLZW;

} // namespace

TEST(Lzw, LoadedCodecServesTheFront) {
    ASSERT_NE(gpZLWCompresseur, nullptr);
    CCompresseur clPacker;
    EXPECT_EQ(clPacker.byGetMethode(), 4);
    clPacker.vSetMethode(0); // a codec is set: the stored method is never taken
    EXPECT_EQ(clPacker.byGetMethode(), 4);
    // Stored, 100 bytes take 105 with the header; the bound leaves two more.
    EXPECT_EQ(CZLWCompresseur::nTailleMax(100), 107);
}

TEST(Lzw, ShortInputsAreStored) {
    Octets tab19(19);
    for (size_t i = 0; i < tab19.size(); i++) tab19[i] = BYTE(i * 7);
    Octets tabTrame = tabCompresse(tab19);
    ASSERT_EQ(tabTrame.size(), 24u);
    // Method 0, then the length in four little-endian bytes: 19 is 0x13, and 5 + 19 gives the 24
    // above.
    EXPECT_EQ(sHex(Octets(tabTrame.begin(), tabTrame.begin() + 5)), "00 13 00 00 00");
    EXPECT_TRUE(std::equal(tab19.begin(), tab19.end(), tabTrame.begin() + 5));

    // An empty input still gives a whole header, and decoding it returns 0, which is a byte count
    // and not the error value -1.
    EXPECT_EQ(sHex(tabCompresse({})), "00 00 00 00 00");
    Octets tabSortie;
    EXPECT_EQ(nDecompresse(tabCompresse({}), 0), 0);
    EXPECT_EQ(nDecompresse(tabTrame, 19, &tabSortie), 19);
    EXPECT_EQ(tabSortie, tab19);
}

TEST(Lzw, RunOfOneByteGivesTheKnownFrame) {
    // Codes 98, 258..261, 261 (9 bits each), then 257.
    Octets tabTrame = tabCompresse(Octets(20, 'a'));
    // The six data codes stand for 1 + 2 + 3 + 4 + 5 + 5 = 20 bytes (0x14). With the end code that
    // is 7 x 9 = 63 bits, so 8 code bytes, and 19 in all against 25 stored.
    EXPECT_EQ(sHex(tabTrame), "04 08 00 00 00 14 00 00 00 00 00 62 04 0e 24 58 b0 60 40");
    for (BYTE by : {BYTE(0), BYTE(0x41), BYTE(0xFF)}) {
        Octets tab = tabCompresse(Octets(20, by));
        ASSERT_EQ(tab[0], 4);
        // A byte is coded as its value plus one, since code 0 means clear. 0xFF thus becomes 256
        // and needs the ninth bit, which lies in the next byte.
        EXPECT_EQ((tab[11] | tab[12] << 8) & 0x1FF, by + 1);
        Octets tabSortie;
        EXPECT_EQ(nDecompresse(tab, 20, &tabSortie), 20);
        EXPECT_EQ(tabSortie, Octets(20, by));
    }
}

// Twenty bytes without a repeated pair would need 21 codes of 9 bits, 24 bytes, plus the 11 of the
// header: 35 against 25 stored.
TEST(Lzw, IncompressibleInputFallsBackToStored) {
    for (size_t n : {20u, 21u, 1000u, 70000u}) {
        Octets tab = tabBruit(n, 3);
        Octets tabTrame = tabCompresse(tab);
        // Fatal, because the comparison below reads n bytes from offset 5 and a shorter frame
        // would not have them.
        ASSERT_EQ(tabTrame.size(), n + 5) << n;
        EXPECT_EQ(tabTrame[0], 0);
        EXPECT_TRUE(std::equal(tab.begin(), tab.end(), tabTrame.begin() + 5));
    }
}

// Frames pinned by an independent reference of the encoder: width changes, probe-overflow
// clears, and (last case) the gain rule once the dictionary is full.
TEST(Lzw, FramesMatchTheReference) {
    struct Cas {
        const char* pszNom;
        Octets tabEntree;
        size_t nTaille;
        uint64_t nHachage;
    };
    Octets tabMelange = tabMots(1200000, 7);
    Octets tabB = tabBruit(200000, 9), tabC = tabMots(300000, 11);
    tabMelange.insert(tabMelange.end(), tabB.begin(), tabB.end());
    tabMelange.insert(tabMelange.end(), tabC.begin(), tabC.end());
    const Cas tab[] = {
        {"words 4000", tabMots(4000, 1), 1393, 0x8bb48780724d69daull},
        {"words 1.5M", tabMots(1500000, 7), 368130, 0x26e49b5bd05baf9eull},
        {"words, noise, words", tabMelange, 657060, 0x29ab04e770e16c5full},
    };
    for (const auto& k : tab) {
        Octets tabTrame = tabCompresse(k.tabEntree);
        // These checks do not stop the case, so the decode below still tells an encoder that only
        // chose other codes from one that writes bad frames.
        EXPECT_EQ(tabTrame.size(), k.nTaille) << k.pszNom;
        EXPECT_EQ(nFnv(tabTrame.data(), tabTrame.size()), k.nHachage) << k.pszNom;
        Octets tabSortie;
        EXPECT_EQ(nDecompresse(tabTrame, k.tabEntree.size(), &tabSortie), int64_t(k.tabEntree.size())) << k.pszNom;
        EXPECT_TRUE(tabSortie == k.tabEntree) << k.pszNom;
    }
}

TEST(Lzw, RoundTrips) {
    // The parentheses matter: Octets(20, 0) is twenty zero bytes, while braces would make the two
    // bytes 20 and 0.
    std::vector<Octets> tabCas = {Octets(20, 0), Octets(100000, 0), tabMots(20, 5), tabMots(25, 5),
                                  tabMots(600, 2), tabMots(300000, 3)};
    // Few distinct bytes: long strings, many codes named just after they are made.
    Octets tabPeu = tabBruit(400000, 4);
    for (auto& b : tabPeu) b &= 3;
    tabCas.push_back(tabPeu);
    for (const auto& tab : tabCas) {
        Octets tabTrame = tabCompresse(tab);
        Octets tabSortie;
        EXPECT_EQ(nDecompresse(tabTrame, tab.size(), &tabSortie), int64_t(tab.size()));
        EXPECT_TRUE(tabSortie == tab) << tab.size();
        // The output may be larger than the data.
        EXPECT_EQ(nDecompresse(tabTrame, tab.size() + 100), int64_t(tab.size()));
    }
}

// The size queries read the header alone. tabLZW has no code bytes at all, yet it reports 11 + 9 =
// 20 for the frame and 0x2710 = 10000 for the data.
TEST(Lzw, HeaderSizes) {
    const CCompresseurBase& cl = *gpZLWCompresseur;
    Octets tabStocke = {0, 3, 0, 0, 0, 1, 2, 3};
    Octets tabLZW = {4, 9, 0, 0, 0, 0x10, 0x27, 0, 0, 0, 0};
    Octets tab2 = tabLZW;
    tab2[0] = 2;
    EXPECT_EQ(cl.nGetTailleTrame(tabStocke.data(), tabStocke.size()), 8);
    EXPECT_EQ(cl.nGetTailleOrigine(tabStocke.data(), tabStocke.size()), 3);
    EXPECT_EQ(cl.nGetTailleTrame(tabLZW.data(), tabLZW.size()), 20);
    EXPECT_EQ(cl.nGetTailleOrigine(tabLZW.data(), tabLZW.size()), 10000);
    EXPECT_EQ(cl.nGetTailleTrame(tab2.data(), tab2.size()), 20);
    EXPECT_EQ(cl.nGetTailleOrigine(tab2.data(), tab2.size()), 10000);
    // A method-2 frame reports its sizes but decodes to nothing.
    EXPECT_EQ(nDecompresse(tab2, 10000), 0);
    // Unknown methods and headers cut short.
    Octets tab7 = {7, 0, 0, 0, 0};
    EXPECT_EQ(cl.nGetTailleTrame(tab7.data(), tab7.size()), -1);
    EXPECT_EQ(cl.nGetTailleOrigine(tab7.data(), tab7.size()), -1);
    // One byte short of a header is refused: 5 bytes are needed for a stored frame, 11 for an LZW
    // one.
    EXPECT_EQ(cl.nGetTailleTrame(tabStocke.data(), 4), -1);
    EXPECT_EQ(cl.nGetTailleTrame(tabLZW.data(), 10), -1);
    EXPECT_EQ(cl.nGetTailleOrigine(tabLZW.data(), 10), -1);
    EXPECT_EQ(cl.nGetTailleTrame(tabLZW.data(), 0), -1);
    // A lying size is reported as read: the decoder is what refuses it.
    Octets tabGros = {0, 0xFF, 0xFF, 0xFF, 0xFF};
    // The sum, 4294967300, needs 64 bits; in 32 it would wrap to 4.
    EXPECT_EQ(cl.nGetTailleTrame(tabGros.data(), tabGros.size()), 0xFFFFFFFFll + 5);
}

TEST(Lzw, MalformedFramesFailCleanly) {
    // 'a' 'b' then the code for "ab" (258), as an encoder writes them.
    Octets tabBon = tabTrameLZW({{98, 9}, {99, 9}, {258, 9}, {257, 9}}, 4);
    ASSERT_EQ(nDecompresse(tabBon, 4), 4);
    Octets tabTronque = tabBon;
    // Four 9-bit codes take 36 bits, 5 bytes. Two of them go, while the header still announces all
    // five.
    tabTronque.resize(tabTronque.size() - 2);
    Octets tabMenteur = tabBon;
    tabMenteur[1] = BYTE(tabMenteur[1] + 1); // one code byte more than there is

    struct Cas {
        const char* pszNom;
        Octets tabTrame;
        size_t nCapacite;
    };
    // After the first code, 98, the next free code is 258 and may be named at once, so 259 is the
    // lowest bad one. A clear empties the dictionary, and 258 is then bad again.
    const Cas tab[] = {
        {"empty input", {}, 100},
        {"stored header cut short", {0, 3, 0}, 100},
        {"stored frame longer than its input", {0, 10, 0, 0, 0, 1, 2, 3, 4, 5}, 100},
        {"stored length near 4 GB", {0, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 100},
        {"stored data past the capacity", {0, 5, 0, 0, 0, 1, 2, 3, 4, 5}, 4},
        {"unknown method", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 100},
        {"LZW header cut short", {4, 0, 0, 0, 0, 4, 0, 0, 0, 0}, 100},
        {"packed length past the input", tabMenteur, 100},
        {"unpacked length past the capacity", tabBon, 3},
        {"code stream cut short", tabTronque, 100},
        {"code stream ends early", tabTrameLZW({{98, 9}, {257, 9}}, 4), 100},
        {"empty code stream", tabTrameLZW({}, 4), 100},
        {"first code clears", tabTrameLZW({{0, 9}, {98, 9}, {257, 9}}, 1), 100},
        {"first code ends", tabTrameLZW({{257, 9}}, 1), 100},
        {"first code names a string", tabTrameLZW({{300, 9}, {257, 9}}, 2), 100},
        {"code above the next code", tabTrameLZW({{98, 9}, {259, 9}, {257, 9}}, 3), 100},
        {"code beyond the dictionary after a clear", tabTrameLZW({{98, 9}, {0, 9}, {258, 9}}, 3), 100},
        {"two clears", tabTrameLZW({{98, 9}, {0, 9}, {0, 9}, {98, 9}}, 3), 100},
        {"string past the unpacked length", tabTrameLZW({{98, 9}, {99, 9}, {258, 9}, {257, 9}}, 3), 100},
        {"new code past the unpacked length", tabTrameLZW({{98, 9}, {258, 9}, {257, 9}}, 2), 100},
    };
    // The helper checks the guard bytes as well, so a refused frame must also leave the memory
    // past the capacity alone.
    for (const auto& k : tab) EXPECT_EQ(nDecompresse(k.tabTrame, k.nCapacite), -1) << k.pszNom;

    // Once the unpacked length is reached no end code is needed.
    Octets tabSortie;
    // Code 258 is named by the step that makes it: the previous string "a" plus its own first
    // byte, "aa". With the first "a" that makes the three bytes declared.
    EXPECT_EQ(nDecompresse(tabTrameLZW({{98, 9}, {258, 9}}, 3), 100, &tabSortie), 3);
    EXPECT_EQ(tabSortie, (Octets{'a', 'a', 'a'}));
}

TEST(Lzw, CompressionNeedsRoomForTheStoredFrame) {
    Octets tab = tabMots(1000, 1);
    Octets tabSortie(1004 + 16, 0xA5);
    CCompresseur clPacker;
    clPacker.vSetEntree(tab.data(), tab.size());
    // The limit is the stored size, 1000 + 5, whatever packing might gain, so 1004 is one byte
    // short and the output stays untouched.
    clPacker.vSetSortie(tabSortie.data(), 1004);
    EXPECT_EQ(clPacker.nCompresse(), -1);
    for (size_t i = 0; i < tabSortie.size(); i++) ASSERT_EQ(tabSortie[i], 0xA5) << i;
    // Room for the stored frame only: packing that would overrun falls back to storing.
    Octets tabBruitCourt = tabBruit(1000, 8);
    clPacker.vSetEntree(tabBruitCourt.data(), tabBruitCourt.size());
    // The refused call above left 0xA5 throughout the buffer, and the check after this one relies
    // on that.
    clPacker.vSetSortie(tabSortie.data(), 1005);
    EXPECT_EQ(clPacker.nCompresse(), 1005);
    for (size_t i = 1005; i < tabSortie.size(); i++) ASSERT_EQ(tabSortie[i], 0xA5) << i;
}

TEST(Lzw, ParallelRunsShareTheCodec) {
    std::vector<std::thread> tabFils;
    std::atomic<int> nEchecs{0};
    for (uint32_t nFil = 0; nFil < 4; nFil++) {
        // nFil is captured by value because the loop changes it. nEchecs can go by reference
        // because the threads are joined before it goes out of scope.
        tabFils.emplace_back([nFil, &nEchecs] {
            for (uint32_t i = 0; i < 20; i++) {
                // Sizes run from 5000 to 23943, and the seed differs for each thread and round.
                Octets tab = tabMots(5000 + 997 * i, nFil * 100 + i);
                CCompresseur clPacker;
                Octets tabTrame(tab.size() + 7), tabSortie(tab.size());
                clPacker.vSetEntree(tab.data(), tab.size());
                clPacker.vSetSortie(tabTrame.data(), tabTrame.size());
                int64_t n = clPacker.nCompresse();
                clPacker.vSetEntree(tabTrame.data(), size_t(n < 0 ? 0 : n));
                clPacker.vSetSortie(tabSortie.data(), tabSortie.size());
                // The order counts: with n at 0 or below, the decode is skipped. Failures are only
                // counted here and are reported after the joins, from the main thread.
                if (n <= 0 || clPacker.nDecompresse() != int64_t(tab.size()) || tabSortie != tab) nEchecs++;
            }
        });
    }
    for (auto& t : tabFils) t.join();
    EXPECT_EQ(nEchecs.load(), 0);
}
