/*
 * Checks CXYString for char and char16_t, and CXYBuffer, which keep their content in
 * reference-counted blocks with a header in front. Copies share a block until one of them changes,
 * sources may lie in the block being rewritten, and refused requests answer with an error code.
 * The fixture counts live blocks from the start of a test and resets the runtime at its end. Block
 * counts are exact, so an extra string or buffer still alive at a check changes the expected
 * number.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/xystring.h"
#include "platform/runtime/qxruntime.h"

namespace {

using std::u16string;
using SW = CXYString<char16_t>;
using SA = CXYString<char>;

// Goes by the stored length, not the terminator, so a wrong length or an embedded NUL shows up in
// the comparison.
u16string sDe(const SW& s) { return u16string(s.psz(), size_t(s.nLongueur())); }
std::string sDe(const SA& s) { return std::string(s.psz(), size_t(s.nLongueur())); }

// Blocks created by the test body, whatever the test leaves at its start.
class XYString : public ::testing::Test {
protected:
    void SetUp() override { m_nAvant = qxrt_BlocsVivants(); }
    // gtest runs this even when a failed ASSERT cuts the body short, so the reset doesn't depend
    // on reaching the end of the test.
    void TearDown() override { qxrt_Reinitialise(); }
    int64_t nBlocs() const { return qxrt_BlocsVivants() - m_nAvant; }
    static int nEchec() { return qxrt_CodeErreurAllocation(); }

private:
    int64_t m_nAvant = 0;
};

// Two zero bytes must follow the text whatever the unit size: two NULs for char, one for char16_t.
// The string must hold a block, since the address is computed from pszBloc().
template <class T> void vVerifieTerminateur(const CXYString<T>& s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.pszBloc() + s.nLongueur());
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
}

} // namespace

TEST_F(XYString, AssignmentAndTheBlockHeader) {
    SW s(u"abc");
    ASSERT_EQ(nBlocs(), 1);
    // The header lies directly before the text, so one step back from the text pointer reaches it.
    const auto* pEntete = reinterpret_cast<const stENTETECHAINE*>(s.pszBloc()) - 1;
    EXPECT_EQ(pEntete->nCompteur, 1);
    EXPECT_EQ(pEntete->nLongueur, 6u); // bytes
    EXPECT_GE(pEntete->nCapacite, 6u);
    EXPECT_EQ(pEntete->dwFlags, 0u);
    vVerifieTerminateur(s);

    struct Cas {
        const char16_t* psz;
        int n;
        u16string sAttendu;
    } const tabCas[] = {
        {nullptr, 5, u""}, {u"", -1, u""}, {u"xyz", 0, u""}, {u"xyz", -1, u"xyz"}, {u"xyz", 2, u"xy"},
    };
    // A count of -1 reads up to the terminator, and a null source gives an empty text whatever the
    // count. Starting from "old" makes the empty cases release an existing block.
    for (const auto& k : tabCas) {
        SW t(u"old");
        EXPECT_EQ(t.nAffecteN(k.psz, k.n), 0);
        EXPECT_EQ(sDe(t), k.sAttendu);
        EXPECT_EQ(t.pszBloc() == nullptr, k.sAttendu.empty()); // empty holds no block
    }
    SA a("bytes");
    EXPECT_EQ(a.nLongueur(), 5);
    vVerifieTerminateur(a);
    EXPECT_EQ(SA("").pszBloc(), nullptr);
    // psz() gives a readable empty text even without a block, where pszBloc() gives null.
    EXPECT_EQ(SA(static_cast<const char*>(nullptr)).psz()[0], 0);
    EXPECT_EQ(sDe(SW().sAffecte(u"abc")), u"abc");
}

TEST_F(XYString, UnsharedAssignmentReusesTheBlock) {
    SA s;
    ASSERT_EQ(s.nAssureCapacite(64), 0);
    EXPECT_EQ(s.nLongueur(), 0);
    const char* pBloc = s.pszBloc();
    // Ten characters fit the reserved room and nobody shares the block, so the text is written in
    // place and the pointer stays valid.
    ASSERT_EQ(s.nAffecte("0123456789"), 0);
    EXPECT_EQ(s.pszBloc(), pBloc);
    s.vSetMarqueurFin(true);
    ASSERT_EQ(s.nAffecte("new"), 0);
    EXPECT_FALSE(s.bMarqueurFin()); // a new text drops the old marker
    EXPECT_EQ(nBlocs(), 1);
}

TEST_F(XYString, CopiesShareAndChangesDetach) {
    SW s(u"abc");
    s.vSetMarqueurFin(true);
    SW t(s);
    SW u;
    u = t;
    EXPECT_EQ(nBlocs(), 1);
    EXPECT_EQ(s.nCompteur(), 3);
    EXPECT_EQ(u.pszBloc(), s.pszBloc());

    // t leaves the shared block before writing: a second block appears and s and u remain as the
    // two holders of the first.
    ASSERT_EQ(t.nAjoute(u"def"), 0);
    EXPECT_EQ(nBlocs(), 2);
    EXPECT_EQ(sDe(t), u"abcdef");
    EXPECT_FALSE(t.bMarqueurFin()); // raw append clears it
    EXPECT_EQ(sDe(s), u"abc");      // the other holders keep text and flags
    EXPECT_TRUE(s.bMarqueurFin());
    EXPECT_EQ(s.nCompteur(), 2);

    // The move hands the reference over without raising the count: v takes the place of u.
    SW v(std::move(u));
    EXPECT_EQ(u.pszBloc(), nullptr);
    EXPECT_EQ(s.nCompteur(), 2);
    const SW& r = v;
    v = r; // self assignment changes nothing
    EXPECT_EQ(s.nCompteur(), 2);
    // Now s, t and v have a block each, hence three blocks and a count of 1 for s.
    ASSERT_EQ(v.nDetache(), 0);
    EXPECT_EQ(nBlocs(), 3);
    EXPECT_EQ(s.nCompteur(), 1);
    EXPECT_TRUE(v.bMarqueurFin()); // a reservation that copies keeps the flags
}

TEST_F(XYString, AppendingWholeStringsAndMarkers) {
    SW vide;
    SW s(u"ab");
    ASSERT_EQ(s.nAjouteChaine(vide), 0);
    EXPECT_EQ(sDe(s), u"ab");
    SW marque(u"\uffff");
    marque.vSetMarqueurFin(true);
    ASSERT_EQ(vide.nAjouteChaine(marque), 0);
    EXPECT_EQ(vide.pszBloc(), marque.pszBloc()); // appending to empty shares
    // Unlike a raw append, appending a whole string carries its marker flag over.
    ASSERT_EQ(s.nAjouteChaine(marque), 0);
    EXPECT_EQ(sDe(s), u"ab\uffff");
    EXPECT_TRUE(s.bMarqueurFin());
    // Cuts off the marker unit, so the flag has to go with it.
    ASSERT_EQ(s.nTronque(2), 0);
    EXPECT_FALSE(s.bMarqueurFin());
    SA a("x");
    a.vSetMarqueurFin(true);
    ASSERT_EQ(a.nAjouteN("y", 1), 0);
    EXPECT_FALSE(a.bMarqueurFin());
    // A zero count or a null source adds nothing and still answers 0.
    EXPECT_EQ(a.nAjouteN("zz", 0), 0);
    EXPECT_EQ(a.nAjouteN(nullptr, 3), 0);
    EXPECT_EQ(sDe(a), "xy");
}

TEST_F(XYString, Truncating) {
    SW s(u"abcdef");
    SW t(s);
    // Gives up t's hold on the block and leaves s untouched.
    ASSERT_EQ(t.nTronque(0), 0);
    EXPECT_EQ(t.pszBloc(), nullptr);
    EXPECT_EQ(sDe(s), u"abcdef");
    t = s;
    // Cutting the shared block in place would shorten s as well, so t copies first.
    ASSERT_EQ(t.nTronque(3), 0);
    EXPECT_EQ(sDe(t), u"abc");
    EXPECT_EQ(sDe(s), u"abcdef");
    EXPECT_EQ(s.nTronque(6), 0); // n >= length: nothing
    EXPECT_EQ(s.nTronque(-1), 0);
    EXPECT_EQ(sDe(s), u"abcdef");
    // t has its own block by now, so s is the sole holder and its terminator must move to unit 4.
    ASSERT_EQ(s.nTronque(4), 0);
    EXPECT_EQ(sDe(s), u"abcd");
    vVerifieTerminateur(s);
}

TEST_F(XYString, TrimmingCharactersAndBlanks) {
    // With bGarde true the no-break space counts as text and shields the blanks behind it, so "x"
    // followed by a space and U+00A0 comes back whole. The ideographic space U+3000 is trimmed
    // like a tab.
    struct Cas {
        const char16_t* psz;
        bool bGarde;
        u16string sAttendu;
    } const tabCas[] = {
        {u"\u00a0 x ", true, u"\u00a0 x"},  // the no-break space stops the trimming
        {u"\u00a0 x ", false, u"x"},
        {u" \t\u3000 ", false, u""},
        {u"x \u00a0", true, u"x \u00a0"},
        {u"  x", false, u"x"},
    };
    for (const auto& k : tabCas) {
        SW s(k.psz);
        s.vSupprimeEspaces(k.bGarde);
        EXPECT_EQ(sDe(s), k.sAttendu) << int(k.bGarde);
    }
    SW s(u"--a-b--");
    SW t(s);
    // Trims both ends and keeps the inner dash; the variant used on t below touches the end alone.
    s.vSupprimeCaractere(u'-');
    EXPECT_EQ(sDe(s), u"a-b");
    EXPECT_EQ(sDe(t), u"--a-b--");
    s = SW(u"----");
    s.vSupprimeCaractere(u'-');
    EXPECT_EQ(s.pszBloc(), nullptr);
    t.vSupprimeCaractereFin(u'-');
    EXPECT_EQ(sDe(t), u"--a-b");
    // A text made only of the trimmed character empties, alone or sharing its block.
    for (const char16_t* psz : {u"-", u"----"}) {
        SW u(psz);
        // Each unit matches, so the backward scan has to stop at the start of the text instead of
        // reading before it.
        u.vSupprimeCaractereFin(u'-');
        EXPECT_TRUE(u.bVide()) << SA(psz).psz();
        SW v(psz);
        SW w(v);
        v.vSupprimeCaractereFin(u'-');
        EXPECT_TRUE(v.bVide());
        EXPECT_EQ(sDe(w), std::u16string(psz));
    }
}

TEST_F(XYString, EndsAndLines) {
    SW s(u"a\nb\n");
    struct Cas {
        int n;
        BOOL bAttendu;
        u16string sAttendu;
    } const tabCas[] = {{0, TRUE, u"a"}, {1, TRUE, u"b"}, {2, TRUE, u""}, {3, FALSE, u""}, {-1, FALSE, u""}};
    for (const auto& k : tabCas) {
        SW t;
        EXPECT_EQ(s.bExtraitLigne(k.n, t), k.bAttendu) << k.n;
        EXPECT_EQ(sDe(t), k.sAttendu) << k.n;
    }
    SW crlf(u"x\r\ny");
    SW t;
    // Lines are split at the line feed alone, so the carriage return stays in the result.
    EXPECT_TRUE(crlf.bExtraitLigne(0, t));
    EXPECT_EQ(sDe(t), u"x\r");
    EXPECT_FALSE(SW().bExtraitLigne(0, t));

    EXPECT_EQ(sDe(s.sFin(2)), u"b\n");
    // An offset equal to the length, or a negative one, gives an empty string without a block.
    EXPECT_EQ(s.sFin(4).pszBloc(), nullptr);
    EXPECT_EQ(s.sFin(-1).pszBloc(), nullptr);
    // Into the string itself.
    SW u(u"hello");
    // The 3 is an offset, not a count: "hello" from 3 is "lo". Source and target are one string,
    // so the tail must be taken before the old block is released.
    ASSERT_EQ(u.nExtraitFin(u, 3), 0);
    EXPECT_EQ(sDe(u), u"lo");
    SW lignes(u"one\ntwo");
    EXPECT_TRUE(lignes.bExtraitLigne(1, lignes));
    EXPECT_EQ(sDe(lignes), u"two");
}

TEST_F(XYString, SearchingAndComparing) {
    // The search may match at the start position itself: "abc" from 3 is found at 3. From 5 just
    // "c" is left, so "bc" fails. An empty pattern, a negative start and a start at the end all
    // give -1.
    SA s("abcabc");
    struct Cas {
        const char* psz;
        int n;
        int nDebut;
        int nAttendu;
    } const tabCas[] = {
        {"bc", 2, 0, 1}, {"bc", 2, 2, 4}, {"bc", 2, 5, -1}, {"abc", 3, 3, 3},
        {"x", 1, 0, -1}, {"ab", 0, 0, -1}, {"c", 1, 6, -1}, {"bc", 2, -1, -1},
    };
    for (const auto& k : tabCas) EXPECT_EQ(s.nCherche(k.psz, k.n, k.nDebut), k.nAttendu) << k.psz << k.nDebut;
    EXPECT_EQ(SW(u"\n").nCompare(u"\n"), 0);
    EXPECT_NE(SW(u"a").nCompare(u"\n"), 0);
    // A text that is a prefix of the other sorts before it, and an empty string sorts before any
    // text tested here.
    EXPECT_LT(SW(u"ab").nCompare(u"abc"), 0);
    EXPECT_GT(SW(u"abc").nCompare(u"ab"), 0);
    EXPECT_LT(SW().nCompare(u"\n"), 0);
    EXPECT_TRUE(SW(u"x") == u"x");
    EXPECT_TRUE(SW(u"x") == SW(u"x"));
    EXPECT_FALSE(SW(u"x") == SW(u"xy"));
}

TEST_F(XYString, ReplacingZones) {
    // A zero count inserts without removing, giving "ab--cdef", and a null replacement just
    // deletes. An offset equal to the length is refused, so this call can't be used to append.
    struct Cas {
        const char* psz;
        int nPosition;
        int nCompte;
        const char* pszNouveau;
        int n;
        std::string sAttendu;
    } const tabCas[] = {
        {"abcdef", 1, 2, "XYZ", -1, "aXYZdef"}, {"abcdef", 4, 99, "X", -1, "abcdX"}, // count cut to the end
        {"abcdef", 0, 6, "", 0, ""},            {"abcdef", 6, 1, "X", -1, "abcdef"}, // offset past the text
        {"abcdef", -1, 1, "X", -1, "abcdef"},   {"abcdef", 2, 0, "--", 2, "ab--cdef"},
        {"abcdef", 0, 3, nullptr, 5, "def"},
    };
    for (const auto& k : tabCas) {
        SA s(k.psz);
        // Shares the block, so a replacement made in place would show up here.
        SA t(s);
        s.vRemplaceZone(k.nPosition, k.nCompte, k.pszNouveau, k.n);
        EXPECT_EQ(sDe(s), k.sAttendu) << k.psz << " " << k.nPosition;
        EXPECT_EQ(sDe(t), k.psz);
        if (!s.bVide()) vVerifieTerminateur(s);
    }
    SA vide;
    // Offset 0 is already the end of an empty string, so nothing is inserted.
    vide.vRemplaceZone(0, 0, "x", 1);
    EXPECT_EQ(vide.pszBloc(), nullptr);
}

TEST_F(XYString, ReplacingAll) {
    struct Cas {
        const char16_t* psz;
        const char16_t* pszCherche;
        const char16_t* pszRemplace;
        u16string sAttendu;
    } const tabCas[] = {
        {u"aaa", u"aa", u"b", u"ba"},     {u"abc", u"abc", u"", u""},        {u"abc", u"x", u"y", u"abc"},
        {u"a.b.c", u".", u"--", u"a--b--c"}, {u"abc", u"", u"y", u"abc"}, {u"abab", u"ab", nullptr, u""},
    };
    for (const auto& k : tabCas) {
        SW s(k.psz);
        SW t(s);
        s.vRemplaceTout(k.pszCherche, k.pszRemplace);
        EXPECT_EQ(sDe(s), k.sAttendu);
        EXPECT_EQ(s.pszBloc() == nullptr, k.sAttendu.empty());
        EXPECT_EQ(sDe(t), k.psz);
    }
    SA a("x--y--");
    a.vRemplaceTout("--", "+");
    EXPECT_EQ(sDe(a), "x+y+");
    a.vRemplaceTout(nullptr, "+");
    EXPECT_EQ(sDe(a), "x+y+");
}

// Sources that lie in the string's own block: the block is reallocated or replaced while
// the source is read. The sanitizer build turns a stale read into a failure.
TEST_F(XYString, OwnTextAsSource) {
    SA s("0123456789abcdef"); // fills its rounded capacity: the next growth moves the block
    ASSERT_EQ(s.nAjouteN(s.psz(), s.nLongueur()), 0);
    EXPECT_EQ(sDe(s), "0123456789abcdef0123456789abcdef");
    // The text has 32 characters, so the source is its second half and the result has 48.
    ASSERT_EQ(s.nAjoute(s.psz() + 16), 0);
    EXPECT_EQ(sDe(s).size(), 48u);
    ASSERT_EQ(s.nAffecteN(s.psz() + 2, 3), 0);
    EXPECT_EQ(sDe(s), "234");

    SW w(u"abcdefgh");
    ASSERT_EQ(w.nAjouteChaine(w), 0);
    EXPECT_EQ(sDe(w), u"abcdefghabcdefgh");
    // One unit goes and the whole old text of 16 comes in, so 16 - 1 + 16 gives 31 units.
    w.vRemplaceZone(0, 1, w.psz(), -1);
    EXPECT_EQ(sDe(w), u"abcdefghabcdefghbcdefghabcdefgh");
    ASSERT_EQ(w.nAffecte(u"abc"), 0);
    // The pattern "abc" and the replacement "bc" both lie in the block being rewritten, so both
    // must stay readable until the result is built.
    w.vRemplaceTout(w.psz(), w.psz() + 1);
    EXPECT_EQ(sDe(w), u"bc");

    SW shared(u"xyz");
    SW autre(shared);
    ASSERT_EQ(shared.nAjouteN(autre.psz(), 3), 0); // source in the block shared with another
    EXPECT_EQ(sDe(shared), u"xyzxyz");
    ASSERT_EQ(shared.nAffecteN(shared.psz() + 1, -1), 0);
    EXPECT_EQ(sDe(shared), u"yzxyz");

    SA b("0123456789abcdef");
    // The arguments point into b's block, so the output must be complete before that block is
    // replaced: 16 + 1 + 16 gives 33, and the append below doubles it to 66.
    ASSERT_EQ(b.nFormate("%s|%s", b.psz(), b.psz()), 0);
    EXPECT_EQ(sDe(b), "0123456789abcdef|0123456789abcdef");
    ASSERT_EQ(b.nAjouteFormate("%s", b.psz()), 0);
    EXPECT_EQ(sDe(b).size(), 66u);
    SW f(u"ab");
    ASSERT_EQ(f.nAjouteFormate(u"<%s>", f.psz()), 0);
    EXPECT_EQ(sDe(f), u"ab<ab>");
}

TEST_F(XYString, SizeLimits) {
    static const char tab[4] = "abc";
    // Refused requests leave the string as it was; counts just below the limit pass the size
    // test and reach the allocator, here told to fail.
    SA a("keep");
    // tab holds 4 bytes, so a huge count must be refused before anything is read from it.
    EXPECT_EQ(a.nAffecteN(tab, 0x7FFFFF00), kErreurTaille);
    EXPECT_EQ(a.nAffecteN(tab, INT_MAX), kErreurTaille);
    EXPECT_EQ(a.nReserve(0x7FFFFF00), kErreurTaille);
    EXPECT_EQ(a.nReserve(-1), kErreurTaille);
    EXPECT_EQ(sDe(a), "keep");
    qxrt_EchecAllocationApres(0);
    // The allocator's code shows that the size test let the request through, and the forced
    // failure keeps the test from really taking 2 GB.
    EXPECT_EQ(a.nReserve(0x7FFFFEFF), nEchec());
    SA vide;
    EXPECT_EQ(vide.nAffecteN(tab, 0x7FFFFEFF), nEchec());
    EXPECT_EQ(vide.nAlloue(0x7FFFFEFF, tab, 0), nEchec());
    qxrt_EchecAllocationApres(-1);
    EXPECT_EQ(vide.nAlloue(0x7FFFFF00, tab, 0), kErreurTaille);
    EXPECT_EQ(vide.nAlloue(-2, tab, 0), kErreurTaille);
    EXPECT_EQ(vide.nAlloue(0, tab, 0), 0);
    EXPECT_EQ(vide.pszBloc(), nullptr);

    // Wide: the limit is on the byte count.
    SW w(u"keep");
    // 0x3FFFFF80 units of 2 bytes make 0x7FFFFF00 bytes, the first refused size.
    EXPECT_EQ(w.nAffecteN(u"abc", 0x3FFFFF80), kErreurTaille);
    EXPECT_EQ(w.nReserve(0x3FFFFF80), kErreurTaille);
    EXPECT_EQ(w.nReserve(0x7FFFFEFF), kErreurTaille);
    // Doubled, this is 0x80000000, which no longer fits a signed 32-bit number; the test has to
    // come before the multiplication or be done in a wider type.
    EXPECT_EQ(w.nAssureCapacite(0x40000000), kErreurTaille);
    qxrt_EchecAllocationApres(0);
    // Twice 0x3FFFFF7F is 0x7FFFFEFE bytes, just under the limit, so the request reaches the
    // allocator.
    EXPECT_EQ(w.nReserve(0x3FFFFF7F), nEchec());
    qxrt_EchecAllocationApres(-1);
    EXPECT_EQ(sDe(w), u"keep");

    CXYBuffer b(tab, 3);
    EXPECT_EQ(b.nAffecte(tab, 0x7FFFFF00), kErreurTaille);
    EXPECT_EQ(b.nReserve(-1), kErreurTaille);
    EXPECT_EQ(b.nFixeTaille(0x7FFFFF00), kErreurTaille);
    EXPECT_EQ(b.nTaille(), 3);
}

TEST_F(XYString, LengthSumsDoNotWrap) {
    static const char tab[4] = "abc";
    SA a("0123456789");
    // The 10 characters already there bring the sum to exactly 0x7FFFFF00, the first refused
    // length.
    EXPECT_EQ(a.nAjouteN(tab, 0x7FFFFF00 - 10), kErreurTaille);
    // 10 + INT_MAX would wrap to a negative number in 32 bits and pass a plain comparison.
    EXPECT_EQ(a.nAjouteN(tab, INT_MAX), kErreurTaille);
    // This method returns no code, so the unchanged text is the sole sign of the refusal.
    a.vRemplaceZone(1, 1, tab, INT_MAX);
    EXPECT_EQ(sDe(a), "0123456789");
    SW w(u"0123456789");
    EXPECT_EQ(w.nAjouteN(u"abc", 0x3FFFFF80 - 10), kErreurTaille);
    EXPECT_EQ(w.nAjouteN(u"abc", INT_MAX), kErreurTaille);
    EXPECT_EQ(sDe(w), u"0123456789");

    // Replace-all whose result passes the limit: 1,000 occurrences by 2.2 million units.
    SA x(std::string(1000, 'a').c_str());
    std::string sLong(2200000, 'b');
    // 1,000 times 2,200,000 is 2.2 billion, above INT_MAX (2,147,483,647), so the product must not
    // be formed in 32 bits.
    x.vRemplaceTout("a", sLong.c_str());
    EXPECT_EQ(x.nLongueur(), 1000);
    SW y(u16string(1000, u'a').c_str());
    u16string sLongW(1100000, u'b');
    // 1.1 billion units would fit an int, but their 2.2 billion bytes pass the limit.
    y.vRemplaceTout(u"a", sLongW.c_str());
    EXPECT_EQ(y.nLongueur(), 1000);

    // Formatted output as long as the limit.
    SA f("f");
    // The width argument asks for INT_MAX characters, so the one already in f makes the sum wrap
    // as well.
    EXPECT_EQ(f.nAjouteFormate("%*d", INT_MAX, 1), kErreurTaille);
    EXPECT_EQ(f.nFormate("%*d", 0x7FFFFF00, 1), kErreurTaille);
    EXPECT_EQ(sDe(f), "f");
    SW g(u"g");
    EXPECT_EQ(g.nAjouteFormate(u"%*d", 0x3FFFFF80, 1), kErreurTaille);
    EXPECT_EQ(sDe(g), u"g");
    // One block each for a, w, x, y, f and g: no refused call left one behind.
    EXPECT_EQ(nBlocs(), 6);
}

TEST_F(XYString, AllocatorFailures) {
    SA s("0123456789abcdef");
    const char* pAvant = s.pszBloc();
    SA t(s);
    SW u(u"abcdef");
    SW v(u);
    CXYBuffer b("abc", 3);
    CXYBuffer c(b);
    qxrt_EchecAllocationApres(0);
    // A reservation on a shared block lets go of it first: the string is left empty.
    EXPECT_EQ(t.nAjouteN("x", 1), nEchec());
    EXPECT_EQ(t.pszBloc(), nullptr);
    EXPECT_EQ(s.nCompteur(), 1);
    // s is the sole holder since t let go, so the refused growth costs it nothing.
    EXPECT_EQ(s.nAjouteN("x", 1), nEchec()); // growth refused: unchanged
    EXPECT_EQ(s.pszBloc(), pAvant);
    EXPECT_EQ(sDe(s), "0123456789abcdef");
    // The result would need 17 characters; with no return code, the failure shows as an unchanged
    // text.
    s.vRemplaceTout("0", "01");
    EXPECT_EQ(sDe(s), "0123456789abcdef");
    SA vide;
    EXPECT_EQ(vide.nAffecte("abc"), nEchec());
    EXPECT_EQ(vide.pszBloc(), nullptr);
    SW w;
    EXPECT_EQ(w.nAffecteCodePage("abc", -1, 0, 1252), nEchec());
    EXPECT_EQ(w.pszBloc(), nullptr);
    EXPECT_EQ(w.nFormate(u"%d", 12), nEchec());
    EXPECT_EQ(w.pszBloc(), nullptr);

    EXPECT_EQ(v.nTronque(2), nEchec()); // truncating a shared block refused: unchanged
    EXPECT_EQ(sDe(v), u"abcdef");
    // Unlike the string t above, the buffer keeps its shared block when a reservation fails.
    EXPECT_EQ(c.nReserve(10), nEchec());
    EXPECT_EQ(c.pDonnees(), b.pDonnees());
    qxrt_EchecAllocationApres(-1);
    // s, the pair u and v, and the pair b and c account for the three blocks.
    EXPECT_EQ(nBlocs(), 3);
}

TEST_F(XYString, FormattingSizesExactly) {
    // The estimate of this format is 600 units; the output is 910.
    char sz[1024];
    // snprintf supplies the reference: 309 digits, the point and 600 decimals make 910 characters.
    std::snprintf(sz, sizeof(sz), "%.600f", 1e308);
    ASSERT_EQ(std::strlen(sz), 910u);
    SW w;
    // Since the output outgrows the estimate, the real length has to be found before the text is
    // written.
    ASSERT_EQ(w.nFormate(u"%.600f", 1e308), 0);
    EXPECT_EQ(w.nLongueur(), 910);
    EXPECT_EQ(sDe(w), u16string(sz, sz + 910));
    vVerifieTerminateur(w);
    SA a;
    ASSERT_EQ(a.nFormate("%.600f", 1e308), 0);
    EXPECT_EQ(sDe(a), sz);
    ASSERT_EQ(a.nAjouteFormate("%.600f", 1e308), 0);
    EXPECT_EQ(a.nLongueur(), 1820);

    // In a wide format %s takes char16_t text and %S takes char text. %5.2f pads 2.50 to five
    // places, hence the two spaces.
    ASSERT_EQ(w.nFormate(u"%s=%d %S %5.2f", u"n", -3, "8bit", 2.5), 0);
    EXPECT_EQ(sDe(w), u"n=-3 8bit  2.50");
    ASSERT_EQ(w.nAjouteFormate(u"[%I64d]", int64_t(1) << 40), 0);
    EXPECT_EQ(sDe(w), u"n=-3 8bit  2.50[1099511627776]");
    ASSERT_EQ(a.nFormate("%s", ""), 0);
    EXPECT_EQ(a.pszBloc(), nullptr);
    // %c with 0 writes a NUL as its sole output, which counts as an empty result and so holds no
    // block.
    ASSERT_EQ(a.nFormate("%c", 0), 0); // the length stops at the first NUL
    EXPECT_EQ(a.pszBloc(), nullptr);
}

TEST_F(XYString, CodePageConversions) {
    struct Cas {
        const char* psz;
        int nCodePage;
        // Byte 0x81 has no character in 1252 and maps to U+0081, so it survives the way back. 0xFF
        // can't occur in UTF-8 and becomes U+FFFD.
        u16string sAttendu;
    } const tabCas[] = {
        {"\x80\x81\xe9", 1252, u"\u20ac\u0081\u00e9"},
        {"caf\xc3\xa9", 65001, u"caf\u00e9"},
        {"\x8a", 1250, u"\u0160"},
        {"a\xff", 65001, u"a\ufffd"},
    };
    for (const auto& k : tabCas) {
        SW w(k.psz, k.nCodePage, -1);
        EXPECT_EQ(sDe(w), k.sAttendu) << k.psz;
        SA a;
        ASSERT_EQ(a.nAffecteCodePage(w.psz(), -1, 0, k.nCodePage), 0);
        // U+FFFD no longer tells which byte it replaced, so that case can't be compared after
        // converting back.
        if (k.sAttendu.find(u'\ufffd') == u16string::npos) {
            EXPECT_EQ(sDe(a), k.psz);
        }
    }
    EXPECT_EQ(sDe(SW("caf\xc3\xa9")), u"caf\u00e9");
    // Four bytes stop in the middle of the two-byte sequence, and the lone lead byte becomes
    // U+FFFD.
    EXPECT_EQ(sDe(SW("caf\xc3\xa9", 4)), u"caf\ufffd");
    EXPECT_EQ(sDe(SA(u"caf\u00e9")), "caf\xc3\xa9");
    const char16_t tabSeul[] = {u'x', char16_t(0xDC00), 0};
    // A lone low surrogate has no UTF-8 form and is written as U+FFFD, the bytes EF BF BD.
    EXPECT_EQ(sDe(SA(SW(tabSeul))), "x\xef\xbf\xbd");
    // Code page 1252 has the euro sign at 0x80 but no place for U+4E00, which becomes a question
    // mark.
    EXPECT_EQ(sDe(SA(u"\u20ac\u4e00", 1252)), "\x80?");

    // The current ANSI code page.
    qxrt_FixeCodePage(1250);
    SA ansi;
    ASSERT_EQ(ansi.nAffecteAnsi(u"\u0160"), 0);
    EXPECT_EQ(sDe(ansi), "\x8a");
    // A code page of -1 means the current ANSI one. Byte 0x8A is U+0160 in 1250 and in 1252, so
    // both settings expect the same letter.
    EXPECT_EQ(sDe(SW("\x8a", -1, -1)), u"\u0160");
    qxrt_FixeCodePage(1252);
    EXPECT_EQ(sDe(SW("\x8a", -1, -1)), u"\u0160");

    // Extra room for the caller.
    SW extra;
    ASSERT_EQ(extra.nAffecteCodePage("abc", 3, 10, 65001), 0);
    EXPECT_GE(extra.nCapacite(), 14);
    // The extra room counts in the capacity, not in the length.
    EXPECT_EQ(extra.nLongueur(), 3);

    // A conversion that yields nothing leaves a block of length 0 and answers 105.
    SW rien;
    EXPECT_EQ(rien.nAffecteCodePage("abc", -1, 0, 12345), kErreurConversion);
    // A block exists although the string is empty, so after a failed conversion emptiness must be
    // tested with bVide(), not by a null block.
    EXPECT_NE(rien.pszBloc(), nullptr);
    EXPECT_TRUE(rien.bVide());
    SA rienA;
    EXPECT_EQ(rienA.nAffecteCodePage(u"abc", -1, 0, 12345), kErreurConversion);
    EXPECT_TRUE(rienA.bVide());
    EXPECT_EQ(rienA.nAffecteCodePage(nullptr, -1, 0, 65001), 0);
    EXPECT_EQ(rienA.pszBloc(), nullptr);
}

TEST_F(XYString, TextToDouble) {
    // D or d opens an exponent like E, and reading stops at the first unit that doesn't fit:
    // "1d2d3" gives 100, "-1,5" gives -1 and "0x10" gives 0. Words such as "inf" are not numbers
    // here.
    struct Cas {
        const char16_t* psz;
        double d;
    } const tabCas[] = {
        {u"1.5D3", 1500.0}, {u"  -2d-1", -0.2}, {u"0x10", 0.0},   {u"abc", 0.0},     {u"", 0.0},
        {u"+3.25", 3.25},   {u"\u00a0 7", 7.0}, {u"1.5d", 1.5},   {u"12abc", 12.0},  {u"-", 0.0},
        {u"1e3x", 1000.0},  {u"1d2d3", 100.0},  {u".5", 0.5},     {u"-1,5", -1.0},   {u"inf", 0.0},
        {u"1-2", 1.0},
        // A second sign is no number: the sign goes to the conversion with the rest.
        {u"+-1", 0.0},      {u"--5", 0.0},      {u"-+5", 0.0},    {u" -+1e2", 0.0},  {u"+-", 0.0},
    };
    for (const auto& k : tabCas) EXPECT_DOUBLE_EQ(dChaineVersReel(k.psz), k.d) << SA(k.psz).psz();
    EXPECT_TRUE(std::isinf(dChaineVersReel(u"1e400")));
    // A comparison would take -0 and 0 as equal, so the sign bit is checked directly.
    EXPECT_TRUE(std::signbit(dChaineVersReel(u"-0")));
    EXPECT_EQ(dChaineVersReel(nullptr), 0.0);
    std::u16string sLong(5000, u'1');
    // A long number must be read whole: 5000 digits overflow to infinity, while a cut text of 300
    // would give a finite value.
    EXPECT_TRUE(std::isinf(dChaineVersReel(sLong.c_str())));
}

TEST_F(XYString, Buffers) {
    CXYBuffer b("abcdef", 6);
    EXPECT_EQ(nBlocs(), 1);
    CXYBuffer c(b);
    CXYBuffer d;
    // Shares the block just like the copy constructor, which brings the count to 3.
    d.sAffecte(c);
    EXPECT_EQ(b.nCompteur(), 3);
    EXPECT_EQ(nBlocs(), 1);
    // Assigning to a shared buffer gives it its own block.
    ASSERT_EQ(c.nAffecte("xy", 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(c.pDonnees()), 2), "xy");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.pDonnees()), 6), "abcdef");
    // Own bytes as source.
    ASSERT_EQ(c.nAffecte(c.pDonnees() + 1, 1), 0);
    EXPECT_EQ(c.nTaille(), 1);
    EXPECT_EQ(c.pDonnees()[0], 'y');
    // A reservation that copies does not copy the flags.
    reinterpret_cast<stENTETECHAINE*>(b.pDonnees())[-1].dwFlags = kFlagMarqueurFin;
    // d still shares the 6 bytes of b, so this makes a copy; asking for 3 keeps the first 3,
    // "abc", and leaves b alone on its block.
    ASSERT_EQ(d.nReserve(3), 0);
    EXPECT_EQ(d.nTaille(), 3);
    EXPECT_EQ(reinterpret_cast<stENTETECHAINE*>(d.pDonnees())[-1].dwFlags, 0u);
    EXPECT_EQ(b.nCompteur(), 1);
    // Growing keeps the existing 3 bytes; nothing here relies on what the other 97 contain.
    ASSERT_EQ(d.nFixeTaille(100), 0);
    EXPECT_EQ(d.nTaille(), 100);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(d.pDonnees()), 3), "abc");
    CXYBuffer e;
    ASSERT_EQ(e.nFixeTaille(5), 0);
    EXPECT_EQ(e.nTaille(), 5);
    // Assigning zero bytes releases the block instead of keeping an empty one.
    ASSERT_EQ(e.nAffecte(nullptr, 0), 0);
    EXPECT_EQ(e.pDonnees(), nullptr);
    EXPECT_EQ(e.nAlloue(4, "abcdefgh", 8), 0); // the count cannot pass the block
    EXPECT_EQ(e.nTaille(), 4);
    const CXYBuffer& r = b;
    b = r;
    EXPECT_EQ(b.nCompteur(), 1);
    // b, c, d and e own one block each.
    EXPECT_EQ(nBlocs(), 4);
}

TEST_F(XYString, BlocksHandedOverByTheRuntime) {
    SW s(u"abc");
    SW t;
    // Takes a text pointer and adds a reference to its block, so s and t both own it.
    t.vPartageBloc(s.pszBloc());
    EXPECT_EQ(s.nCompteur(), 2);
    // Gives the block up without lowering its count, so the caller now owes one release.
    char16_t* p = t.pAbandonne();
    EXPECT_EQ(t.pszBloc(), nullptr);
    EXPECT_EQ(s.nCompteur(), 2);
    // Pays back the reference held through p; left out, the block would outlive s.
    EXPECT_EQ(SW::nLibereDonnees(p), 1);
    EXPECT_EQ(SW::nLibereDonnees(nullptr), 0);
    EXPECT_EQ(nBlocs(), 1);
}
