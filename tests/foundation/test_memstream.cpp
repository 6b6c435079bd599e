/*
 * Drives CMemoryStream through its two kinds of block: one of its own, made by CREATE_ALWAYS,
 * which grows with the writes, and one attached by the caller, which keeps its size. An attached
 * block must be given before an OPEN_EXISTING open. The tests move one position through reads,
 * writes, seeks, copies and line reads, and often compare the raw block with the expected text. A
 * rule seen throughout is that a read or write without a count pointer is all or nothing, while
 * one with a count may be cut short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/heap.h"
#include "foundation/memstream.h"
#include "foundation/refcount.h"
#include "tests/foundation/foundation_support.h"

namespace {

// A stream of our own for one test, released at the end of it.
struct CFlux {
    CTPtr_dwRelease<CMemoryStream> p{new CMemoryStream};
    // The reference taken here is the one given back when p goes away.
    CFlux() { p->nAddRef(); }
    CMemoryStream* operator->() const { return p.get(); }
};

// Opens a memory stream on a copy of the text (attached block, read and write).
struct CFluxTexte : CFlux {
    // The stream works directly on this string's storage, so writes show up in s. Do not resize or
    // reassign it while it is attached.
    std::string s;
    explicit CFluxTexte(std::string sTexte) : s(std::move(sTexte)) {
        // EXPECT and not ASSERT, because the fatal macros return from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(p->bAttacheBloc(s.data(), int64_t(s.size())));
        EXPECT_TRUE(p->bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    }
};

// Reads the block directly, so it moves no position and also works on a closed or write-only
// stream.
std::string sContenu(CMemoryStream* p) {
    return std::string(reinterpret_cast<const char*>(p->pGetBloc()), size_t(p->nGetTaille()));
}

TEST(MemoryStream, OwnBlockWriteReadBack) {
    CFlux cl;
    BOOL bCree = FALSE;
    ASSERT_TRUE(cl->bOuvre(u"m", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, &bCree));
    EXPECT_TRUE(bCree);
    EXPECT_EQ(cl->nGetEtat(), CMemoryStream::kOuvertPropre);
    EXPECT_EQ(cl->nGetAcces(), GENERIC_READ | GENERIC_WRITE);
    DWORD n = 0;
    ASSERT_TRUE(cl->bEcrit("0123456789", 10, &n));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(cl->nGetTaille(), 10);
    EXPECT_EQ(cl->nGetPosition(), 10);
    ASSERT_TRUE(cl->bPositionne(0, FILE_BEGIN));
    char sz[11] = {};
    ASSERT_TRUE(cl->bLit(sz, 10, nullptr));
    EXPECT_STREQ(sz, "0123456789");
    // The position is at 10 of 10, and without a count pointer a read that cannot be served in
    // full fails.
    EXPECT_FALSE(cl->bLit(sz, 1, nullptr)); // exact read past the end
    // Overwriting in the middle keeps the size; the bytes stay after closing.
    ASSERT_TRUE(cl->bEcritA(2, "ab", 2, nullptr));
    EXPECT_EQ(cl->nGetTaille(), 10);
    EXPECT_TRUE(cl->bFerme());
    EXPECT_FALSE(cl->bEstOuvert());
    EXPECT_EQ(sContenu(cl.p.get()), "01ab456789");
    // In little-endian, u"m" is the byte 'm' followed by zeros, so a narrow comparison covers the
    // whole name. It would stop after the first character of a longer one.
    EXPECT_STREQ(reinterpret_cast<const char*>(u"m"), reinterpret_cast<const char*>(cl->psGetNom()));
    // Closing kept the bytes; this is the step that drops the block and brings the size back to 0.
    cl->vLibereBloc();
    EXPECT_EQ(cl->pGetBloc(), nullptr);
    EXPECT_EQ(cl->nGetTaille(), 0);
}

TEST(MemoryStream, ManySmallWritesKeepExactSize) {
    CFlux cl;
    ASSERT_TRUE(cl->bOuvre(nullptr, GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    std::string sAttendu;
    for (int i = 0; i < 5000; i++) {
        char c = char('a' + i % 26);
        ASSERT_TRUE(cl->bEcrit(&c, 1, nullptr));
        sAttendu += c;
    }
    // The size must count the bytes written, whatever room the block has gained while growing.
    EXPECT_EQ(cl->nGetTaille(), 5000);
    EXPECT_EQ(sContenu(cl.p.get()), sAttendu);
    char c;
    EXPECT_FALSE(cl->bLit(&c, 1, nullptr)); // write-only
}

TEST(MemoryStream, AttachedBlockReadsAreCutWithACount) {
    CFluxTexte cl("abc");
    char sz[8] = {};
    DWORD n = 0;
    // Five bytes are asked for and three are there: with a count pointer the read succeeds and
    // reports 3.
    ASSERT_TRUE(cl->bLit(sz, 5, &n));
    EXPECT_EQ(n, 3u);
    EXPECT_STREQ(sz, "abc");
    ASSERT_TRUE(cl->bPositionne(0, FILE_BEGIN));
    EXPECT_FALSE(cl->bLit(sz, 5, nullptr));
    // The refused read has not moved the position.
    EXPECT_EQ(cl->nGetPosition(), 0);
    // Writes on the caller's block never grow it.
    ASSERT_TRUE(cl->bPositionne(1, FILE_BEGIN));
    // From position 1 only two of the three bytes fit. Without a count the write is refused; with
    // one it writes "XY" and reports 2.
    EXPECT_FALSE(cl->bEcrit("XYZ", 3, nullptr));
    ASSERT_TRUE(cl->bEcrit("XYZ", 3, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(cl.s, "aXY");
    EXPECT_EQ(cl->nGetTaille(), 3);
}

TEST(MemoryStream, StatesAndDispositions) {
    CFlux cl;
    char b[4] = {};
    // OPEN_EXISTING and OPEN_ALWAYS both need an attached block, and the third call fails on an
    // access bit other than the generic read and write ones.
    EXPECT_FALSE(cl->bOuvre(u"", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr)); // nothing attached
    EXPECT_FALSE(cl->bOuvre(u"", GENERIC_READ, 0, OPEN_ALWAYS, 0, nullptr));
    EXPECT_FALSE(cl->bOuvre(u"", GENERIC_READ | 0x1, 0, CREATE_ALWAYS, 0, nullptr));
    EXPECT_FALSE(cl->bEcrit("a", 1, nullptr)); // closed
    ASSERT_TRUE(cl->bAttacheBloc(b, 4));
    EXPECT_EQ(cl->nGetEtat(), CMemoryStream::kAttache);
    EXPECT_FALSE(cl->bEstOuvert());
    // Starts at TRUE so that the FALSE expected below can only come from bOuvre.
    BOOL bCree = TRUE;
    ASSERT_TRUE(cl->bOuvre(u"", GENERIC_READ, 0, OPEN_EXISTING, 0, &bCree));
    EXPECT_FALSE(bCree);
    EXPECT_EQ(cl->nGetEtat(), CMemoryStream::kOuvertAttache);
    EXPECT_EQ(cl->nGetAcces(), GENERIC_READ);
    // A block cannot be swapped under an open stream; the second attachment is accepted only once
    // the stream is closed.
    EXPECT_FALSE(cl->bAttacheBloc(b, 4)); // open
    EXPECT_FALSE(cl->bEcrit("a", 1, nullptr)); // read-only
    cl->vLibereBloc();                         // not its own: untouched
    EXPECT_EQ(cl->pGetBloc(), reinterpret_cast<BYTE*>(b));
    cl->bFerme();
    EXPECT_EQ(cl->nGetEtat(), CMemoryStream::kFerme);
    // An own block kept after closing is freed by a later attachment.
    ASSERT_TRUE(cl->bOuvre(u"", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(cl->bEcrit("xyz", 3, nullptr));
    cl->bFerme();
    ASSERT_TRUE(cl->bAttacheBloc(b, 2));
    EXPECT_EQ(cl->nGetTaille(), 2);
    // Operations without meaning for memory.
    EXPECT_TRUE(cl->bVerrouille(0, 1));
    EXPECT_TRUE(cl->bSetTaille(0, 0));
    EXPECT_TRUE(cl->vSetNomAffiche(u"x"));
    EXPECT_FALSE(cl->bGetCheminVolume(nullptr, 0));
    EXPECT_EQ(cl->psLitLigneSeparateur(nullptr, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(cl->pGetDiskFile(), nullptr);
}

TEST(MemoryStream, Seeks) {
    struct Cas {
        int64_t nDepart, nDeplacement;
        DWORD nOrigine;
        bool bReussi;
        int64_t nPosition;
    };
    // From FILE_END the sign of the move is ignored: 4 and -4 both give 10 - 4 = 6. Position 10,
    // just past the last byte, is allowed, but 11 is not. An unknown origin, 7 here, succeeds and
    // goes to 0. The two extreme values must be refused without overflowing: 3 + INT64_MAX does
    // not fit, and INT64_MIN has no positive counterpart.
    const Cas tabCas[] = {
        {0, 4, FILE_END, true, 6},         {0, -4, FILE_END, true, 6},       {3, 0, FILE_END, true, 10},
        {3, 10, FILE_BEGIN, true, 10},     {3, 11, FILE_BEGIN, false, 3},    {3, -1, FILE_BEGIN, false, 3},
        {3, 4, FILE_CURRENT, true, 7},     {3, -3, FILE_CURRENT, true, 0},   {3, -4, FILE_CURRENT, false, 3},
        {3, 8, FILE_CURRENT, false, 3},    {3, 11, FILE_END, false, 3},      {3, -11, FILE_END, false, 3},
        {3, 5, 7, true, 0},                {3, INT64_MAX, FILE_CURRENT, false, 3},
        {3, INT64_MIN, FILE_END, false, 3},
    };
    for (const Cas& c : tabCas) {
        CFluxTexte cl("0123456789");
        ASSERT_TRUE(cl->bPositionne(c.nDepart, FILE_BEGIN));
        EXPECT_EQ(bool(cl->bPositionne(c.nDeplacement, c.nOrigine)), c.bReussi)
            << c.nDepart << " " << c.nDeplacement << " " << c.nOrigine;
        // A refused seek leaves the position at nDepart. This check must come before nVaALaFin,
        // which moves to the end.
        EXPECT_EQ(cl->nGetPosition(), c.nPosition) << c.nDepart << " " << c.nDeplacement << " " << c.nOrigine;
        EXPECT_EQ(cl->nVaALaFin(), 10);
    }
}

using qxtest::CFluxTrace;

TEST(MemoryStream, Copies) {
    struct Cas {
        int nSource, nDepart;
        int64_t nCompte;
        std::vector<DWORD> tabEcritures;
        int64_t nPositionApres;
    };
    // Copies go in chunks of up to 512 bytes, so 1030 gives 512 + 512 + 6. A count of -1 means up
    // to the end, a count past the end stops there and still succeeds, and 0 writes nothing.
    const Cas tabCas[] = {
        {600, 0, 1000, {512, 88}, 600}, {600, 0, -1, {512, 88}, 600}, {600, 100, -1, {500}, 600},
        {600, 0, 0, {}, 0},             {600, 0, 100, {100}, 100},    {2000, 0, 1024, {512, 512}, 1024},
        {2000, 0, 1030, {512, 512, 6}, 1030},
    };
    for (const Cas& c : tabCas) {
        std::string s;
        // The pattern repeats every 23 bytes, which does not divide 512, so a chunk that is
        // skipped or copied twice shows in the comparison.
        for (int i = 0; i < c.nSource; i++) s += char('A' + i % 23);
        CFluxTexte clSource(s);
        ASSERT_TRUE(clSource->bPositionne(c.nDepart, FILE_BEGIN));
        CTPtr_dwRelease<CFluxTrace> pCible(new CFluxTrace);
        pCible->nAddRef();
        ASSERT_TRUE(pCible->bOuvre(u"", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(clSource->bCopieVers(pCible.get(), c.nCompte)) << c.nCompte;
        EXPECT_EQ(pCible->tabEcritures, c.tabEcritures) << c.nCompte;
        EXPECT_EQ(clSource->nGetPosition(), c.nPositionApres) << c.nCompte;
        // The position after the copy gives the length expected: from 100 to 600, the 500 bytes
        // starting at offset 100.
        EXPECT_EQ(sContenu(pCible.get()), s.substr(size_t(c.nDepart), size_t(c.nPositionApres - c.nDepart)));
    }
    // A failing write fails the copy.
    CFluxTexte clSource("abc");
    CTPtr_dwRelease<CMemoryStream> pCible(new CMemoryStream);
    pCible->nAddRef();
    EXPECT_FALSE(clSource->bCopieVers(pCible.get(), -1)); // target not open
    EXPECT_FALSE(clSource->bCopieVers(nullptr, -1));
}

// Every line of the text in order; "|" marks a line cut by the capacity.
std::vector<std::string> tabLignesA(const std::string& s, int nCapacite, DWORD dwFlags) {
    CFluxTexte cl(s);
    std::vector<std::string> tab;
    std::vector<char> tabBuffer(static_cast<size_t>(nCapacite));
    BOOL bCoupe = FALSE;
    // The limit of 1000 lines ends the loop if a read keeps succeeding without moving forward.
    while (cl->bLitLigneA(tabBuffer.data(), nCapacite, &bCoupe, dwFlags) && tab.size() < 1000)
        tab.push_back(std::string(tabBuffer.data()) + (bCoupe ? "|" : ""));
    return tab;
}

TEST(MemoryStream, LineReads) {
    using V = std::vector<std::string>;
    const std::string s80(80, 'x'), s79(79, 'y');
    struct Cas {
        std::string sTexte;
        int nCapacite;
        DWORD dwFlags;
        // With flags 0 a CR, an LF or a CR LF pair ends a line; with 1 only the pair does, and a
        // lone CR or LF stays in the text. The capacity includes the terminator: 5 leaves four
        // characters, so "abcdefgh" comes as "abcd", cut, then "efgh", not cut, its line end being
        // consumed with it. A line end that closes the text opens no further line.
        V tabLignes;
    } const tabCas[] = {
        {"a\r\nb", 100, 0, {"a", "b"}},
        {"a\nb\rc\r\n\r\nd\n", 100, 0, {"a", "b", "c", "", "d"}},
        {"a\n\n", 100, 0, {"a", ""}},
        {"a\r", 100, 0, {"a"}}, // a CR that ends the stream ends the line
        {"", 100, 0, {}},
        {"a\nb", 100, 1, {"a\nb"}},
        {"a\rb\r\nc", 100, 1, {"a\rb", "c"}},
        {"abcdefgh\r\n", 5, 0, {"abcd|", "efgh"}},
        {"abcdefghij\r\nk", 5, 0, {"abcd|", "efgh|", "ij", "k"}},
        {"abcd\r\n", 5, 0, {"abcd"}},
        // A CR closing a full chunk is decided with the next one.
        {s79 + "\r\nz", 200, 0, {s79, "z"}},
        {s79 + "\rz", 200, 0, {s79, "z"}},
        {s79 + "\r\nz", 200, 1, {s79, "z"}},
        {s79 + "\rz\r\n", 200, 1, {s79 + "\rz"}},
        {s79 + "\r", 200, 1, {s79 + "\r"}},
        // A last line that fills whole chunks without a line end is still a line.
        {s80, 200, 0, {s80}},
        {s80 + s80, 200, 0, {s80 + s80}},
        {s80 + "\n" + s80, 200, 0, {s80, s80}},
        {s80 + s80 + "ab\n", 100, 0, {std::string(99, 'x') + "|", std::string(61, 'x') + "ab"}},
    };
    for (const Cas& c : tabCas) EXPECT_EQ(tabLignesA(c.sTexte, c.nCapacite, c.dwFlags), c.tabLignes) << c.sTexte;
}

TEST(MemoryStream, WideLineReads) {
    std::u16string sTexte = u"\u00e9t\u00e9\r\nline two\n";
    sTexte += std::u16string(100, u'\u4e2d');
    std::string sOctets;
    for (char16_t c : sTexte) {
        // Low byte first, the order in which bLitLigneW expects its units.
        sOctets += char(c & 0xFF);
        sOctets += char(c >> 8);
    }
    CFluxTexte cl(sOctets);
    char16_t sz[200];
    // Starts at TRUE to prove that a line read whole sets it to FALSE.
    BOOL bCoupe = TRUE;
    ASSERT_TRUE(cl->bLitLigneW(sz, 200, &bCoupe, 0));
    EXPECT_EQ(std::u16string(sz), u"\u00e9t\u00e9");
    EXPECT_FALSE(bCoupe);
    ASSERT_TRUE(cl->bLitLigneW(sz, 200, &bCoupe, 0));
    EXPECT_EQ(std::u16string(sz), u"line two");
    // The capacity counts units, not bytes: 60 leaves 59 characters and the terminator, and the
    // other 41 of the 100 come with the next read.
    ASSERT_TRUE(cl->bLitLigneW(sz, 60, &bCoupe, 0));
    EXPECT_EQ(std::u16string(sz), std::u16string(59, u'\u4e2d'));
    EXPECT_TRUE(bCoupe);
    ASSERT_TRUE(cl->bLitLigneW(sz, 60, &bCoupe, 0));
    EXPECT_EQ(std::u16string(sz), std::u16string(41, u'\u4e2d'));
    EXPECT_FALSE(cl->bLitLigneW(sz, 60, &bCoupe, 0));
}

TEST(MemoryStream, FormattedWritesAreWhole) {
    CFlux cl;
    ASSERT_TRUE(cl->bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    std::string sLong(5000, 'q');
    // The result is a success flag and not a length: 5000 characters still give TRUE.
    EXPECT_EQ(cl->nPrintfA("%s", sLong.c_str()), TRUE);
    EXPECT_EQ(cl->nGetTaille(), 5000);
    // In a narrow format %S takes wide text, here turned into the single byte E9. The number is
    // padded to five places, " 3.14".
    EXPECT_EQ(cl->nPrintfA("[%d|%5.2f|%S]", -12, 3.14159, u"\u00e9"), TRUE);
    EXPECT_EQ(sContenu(cl.p.get()).substr(5000), "[-12| 3.14|\xe9]");
    // Wide text: two bytes per unit, little-endian, no byte-order mark.
    cl->vLibereBloc();
    ASSERT_TRUE(cl->bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    std::u16string sLongW(3000, u'\u20ac');
    EXPECT_EQ(cl->nPrintfW(u"%s%d", sLongW.c_str(), 7), TRUE);
    ASSERT_EQ(cl->nGetTaille(), 6002);
    const BYTE* p = cl->pGetBloc();
    EXPECT_EQ(p[0], 0xAC);
    EXPECT_EQ(p[1], 0x20);
    EXPECT_EQ(p[6000], '7');
    EXPECT_EQ(p[6001], 0);
    EXPECT_FALSE(cl->nPrintfA(nullptr));
    // The answer is the write's: a read-only stream refuses it.
    CFlux clLecture;
    char b[2];
    ASSERT_TRUE(clLecture->bAttacheBloc(b, 2));
    ASSERT_TRUE(clLecture->bOuvre(u"", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(clLecture->nPrintfA("x"), FALSE);
}

TEST(MemoryStream, RefusedGrowthKeepsTheBlock) {
    CFlux cl;
    ASSERT_TRUE(cl->bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(cl->bEcrit("abc", 3, nullptr));
    {
        // Heap allocations fail from the first one on until the closing brace, so the last write
        // of the test finds the heap working again.
        CEchecTasApres clEchec(0);
        EXPECT_FALSE(cl->bEcrit(std::string(100, 'x').data(), 100, nullptr));
        // The whole text is formatted aside: a refused buffer fails the write.
        EXPECT_FALSE(cl->nPrintfA("%s", std::string(3000, 'y').c_str()));
    }
    // Neither refused write has moved the position or lost the bytes, so the "d" lands right after
    // "abc".
    EXPECT_EQ(cl->nGetPosition(), 3);
    EXPECT_EQ(sContenu(cl.p.get()), "abc");
    ASSERT_TRUE(cl->bEcrit("d", 1, nullptr));
    EXPECT_EQ(sContenu(cl.p.get()), "abcd");
}

} // namespace
