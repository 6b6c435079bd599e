/*
 * A UTF-16 string class and an array of such strings are tested, from assignment and editing to
 * formatting, sorting, joining and splitting. An empty string may have no buffer at all, yet its
 * text pointer can still be read. Many cases pass a string, or an array element, as source and
 * destination of the same call, so results must be complete before old storage is released. Others
 * refuse allocations and expect the earlier content to survive, or an output to stay with its
 * owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/heap.h"
#include "foundation/tstring.h"

namespace {

using std::u16string;

u16string s(const CTString& cl) { return cl.pszGet(); }

// Copies the elements out so that a whole array can be compared in one check.
std::vector<u16string> tab(const CTStringArray& t) {
    std::vector<u16string> v;
    for (int i = 0; i < t.nGetNombre(); i++) v.push_back(t.pGetElement(i)->pszGet());
    return v;
}

// The caller owns the array returned; the tests put it in a unique_ptr.
CTStringArray* pRempli(std::initializer_list<const char16_t*> l) {
    auto* p = new CTStringArray;
    for (const char16_t* psz : l) p->vAjoute(psz);
    return p;
}

} // namespace

TEST(TString, AssignAndAccess) {
    CTString vide;
    ASSERT_NE(vide.pszGet(), nullptr);
    EXPECT_EQ(s(vide), u"");
    EXPECT_EQ(vide.nLongueur(), 0);
    EXPECT_EQ(vide.wcCaractere(0), 0);
    // The two accessors differ on an empty string: pszBuffer gives the stored pointer, null here,
    // while pszGet gives a readable empty text.
    EXPECT_EQ(vide.pszBuffer(), nullptr);

    struct Cas {
        const char16_t* psz;
        int n;
        u16string sN, sCopie;
    } const tabCas[] = {
        {u"abc", 10, u"abc", u"abc"},
        {u"abc", 2, u"ab", u"ab"},
        {u"abc", 0, u"", u""},
        {u"abc", -1, u"", u""},
        {nullptr, 3, u"", u""},
    };
    for (const auto& c : tabCas) {
        CTString a(u"x"), b(u"x");
        a.vAffecteN(c.psz, c.n);
        EXPECT_EQ(s(a), c.sN) << c.n;
        // vCopieN takes exactly n units without stopping at a terminator, so the row with 10 would
        // read past "abc". vAffecteN stops at the terminator and can take it.
        if (c.n <= 3) {
            b.vCopieN(c.psz, c.n);
            EXPECT_EQ(s(b), c.sCopie) << c.n;
        }
    }
    // Exactly n units, embedded NUL included.
    CTString z;
    z.vCopieN(u"a\0b", 3);
    EXPECT_EQ(z.wcCaractere(2), u'b');

    CTString c(u"abc");
    c.vAffecte(u"");
    // Assigning empty text lets the block go instead of keeping one that holds only a terminator.
    EXPECT_EQ(c.pszBuffer(), nullptr);
    c.vAffecteCaractere(u'q');
    EXPECT_EQ(s(c), u"q");
    c.vAffecteCaractere(0);
    EXPECT_EQ(s(c), u"");
    CTString d(u"de");
    c = d;
    EXPECT_EQ(s(c), u"de");
    EXPECT_NE(c.pszGet(), d.pszGet());
    // Assigning a string to itself must not free the text before it is copied.
    c.sAffecteChaine(c);
    EXPECT_EQ(s(c), u"de");
}

TEST(TString, OwnTextAsSource) {
    CTString a(u"abcdef");
    a.vAffecte(a.pszGet()); // the very pointer: nothing
    EXPECT_EQ(s(a), u"abcdef");
    a.vAffecte(a.pszGet() + 2);
    EXPECT_EQ(s(a), u"cdef");
    // The source ends at the terminator that the append overwrites, so its length has to be fixed
    // before copying.
    a.vAjoute(a.pszGet());
    EXPECT_EQ(s(a), u"cdefcdef");
    // Many self-appends: the block moves each time it grows.
    CTString b(u"ab");
    for (int i = 0; i < 12; i++) b.vAjoute(b.pszGet());
    // Twelve doublings of 2 units give 2 * 4096 = 8192.
    EXPECT_EQ(b.nLongueur(), 2 << 12);
    EXPECT_EQ(b.wcCaractere((2 << 12) - 1), u'b');
    CTString c(u"xyz");
    // The text from "y" on has two units before the terminator, so 50 is only an upper limit.
    c.vAjouteN(c.pszGet() + 1, 50); // no units past our own terminator are read
    EXPECT_EQ(s(c), u"xyzyz");
    c.vAffecteN(c.pszGet() + 3, 10);
    EXPECT_EQ(s(c), u"yz");
    c.vCopieN(c.pszGet() + 1, 5);
    EXPECT_EQ(s(c), u"z");
    CTString d(u"ab");
    d.vInsereDebut(d.pszGet());
    EXPECT_EQ(s(d), u"abab");
    // At this point offset 3 of "abab" is its last "b", which goes in front.
    d.vPrefixe(d.pszGet() + 3);
    EXPECT_EQ(s(d), u"babab");
    // Both arguments point into the text being replaced, so the result must be finished before the
    // old block is released.
    d.vFormate(u"[%s|%s]", d.pszGet(), d.pszGet());
    EXPECT_EQ(s(d), u"[babab|babab]");
    // The text sought is everything after the first bracket and the replacement is the whole
    // string. The first "[" stays and the rest becomes the full old text, hence the two brackets.
    d.vRemplaceTout(d.pszGet() + 1, d.pszGet());
    EXPECT_EQ(s(d), u"[[babab|babab]");
}

TEST(TString, AppendInsertPrefix) {
    CTString a;
    a.vAjouteN(u"ab", 3); // the count takes in the terminator: it is not copied
    EXPECT_EQ(s(a), u"ab");
    // Had the terminator been copied and counted, the length would be 3 and the next append would
    // land behind it, out of sight.
    EXPECT_EQ(a.nLongueur(), 2);
    a.vAjouteN(u"cd", 3);
    EXPECT_EQ(s(a), u"abcd");
    EXPECT_EQ(a.nLongueur(), 4);
    // None of these four calls changes anything: zero count, null texts and a NUL character.
    a.vAjouteN(u"zz", 0);
    a.vAjouteN(nullptr, 2);
    a.vAjoute(nullptr);
    a.vAjouteCaractere(0);
    EXPECT_EQ(s(a), u"abcd");
    a.vAjouteCaractere(u'!');
    EXPECT_EQ(s(a), u"abcd!");

    CTString t;
    // On an empty string vInsereDebut sets the text, whereas vPrefixe below leaves it empty.
    t.vInsereDebut(u"{\\colortbl;");
    EXPECT_EQ(s(t), u"{\\colortbl;");
    CTString p;
    p.vPrefixe(u"</");
    EXPECT_EQ(s(p), u""); // an empty string stays empty
    p.vAffecte(u"b>");
    p.vPrefixe(u"</");
    EXPECT_EQ(s(p), u"</b>");
}

TEST(TString, TrimCutExtract) {
    CTString a(u"  ab  ");
    a.vSupprimeBlancsFin();
    EXPECT_EQ(s(a), u"  ab");
    a.vSupprimeEspaces();
    EXPECT_EQ(s(a), u"ab");
    CTString b(u"xxaxx");
    b.vSupprimeCaractere(u'x');
    EXPECT_EQ(s(b), u"a");
    CTString c(u"abcdef");
    // A cut beyond the length or below zero is ignored, not clamped.
    c.vTronque(7);
    c.vTronque(-1);
    EXPECT_EQ(s(c), u"abcdef");
    c.vTronque(4);
    EXPECT_EQ(s(c), u"abcd");
    c.vSupprimeDebut(1);
    EXPECT_EQ(s(c), u"bcd");
    // Removing more than the 3 units left empties the string.
    c.vSupprimeDebut(9);
    EXPECT_EQ(s(c), u"");

    CTString m(u"abcdef");
    struct Cas {
        int nDebut, nNombre;
        u16string sAttendu;
    } const tabCas[] = {{0, 2, u"ab"}, {2, 100, u"cdef"}, {6, 1, u""}, {7, 1, u""}, {-1, 2, u""}, {1, 0, u""}};
    // Too large a count is cut to what remains, but a negative start gives an empty result instead
    // of starting at 0. Start 6 is the terminator itself and start 7 is past it.
    for (const auto& k : tabCas) EXPECT_EQ(s(m.sMilieu(k.nDebut, k.nNombre)), k.sAttendu) << k.nDebut;
    EXPECT_EQ(s(m.sMilieuFin(4)), u"ef");
    EXPECT_EQ(s(m.sMilieuFin(9)), u"");
    EXPECT_EQ(s(m.sGauche(3)), u"abc");
    EXPECT_EQ(s(m.sGauche(30)), u"abcdef");
    // Called without a count it returns the last two units, or the whole text if it is shorter.
    EXPECT_EQ(s(m.sDroite()), u"ef");
    EXPECT_EQ(s(CTString(u"z").sDroite()), u"z");
    EXPECT_EQ(s(CTString().sDroite()), u"");

    CTString u(u"aBc\u00e9");
    u.vMajuscules();
    EXPECT_EQ(s(u), u"ABC\u00c9");
    u.vMinuscules();
    EXPECT_EQ(s(u), u"abc\u00e9");
}

TEST(TString, FieldsAndTokens) {
    CTString a(u"a;;b");
    struct Cas {
        int n;
        bool bTrouve;
        u16string sChamp;
    } const tabChamps[] = {{0, true, u"a"}, {1, true, u""}, {2, true, u"b"}, {3, false, u"?"}, {-1, false, u"?"}};
    // Separators delimit fields strictly, so "a;;b" has an empty field 1. A field that does not
    // exist returns false and leaves the output as it was, which the "?" shows.
    for (const auto& k : tabChamps) {
        CTString cl(u"?");
        EXPECT_EQ(a.bExtraitElement(k.n, u";", cl), k.bTrouve) << k.n;
        EXPECT_EQ(s(cl), k.sChamp) << k.n;
    }
    CTString cl;
    EXPECT_TRUE(CTString(u"k=:=v=:=").bExtraitElement(1, u"=:=", cl));
    EXPECT_EQ(s(cl), u"v");
    // A trailing separator opens one more field, which is empty but counts as found.
    EXPECT_TRUE(CTString(u"k=:=v=:=").bExtraitElement(2, u"=:=", cl));
    EXPECT_EQ(s(cl), u"");
    // An empty string has no field at all, not one empty field.
    EXPECT_FALSE(CTString().bExtraitElement(0, u";", cl));
    // The output may be the string itself.
    CTString self(u"x,y");
    // The field must be taken out before the output is overwritten, because both are the same
    // string.
    EXPECT_TRUE(self.bExtraitElement(1, u",", self));
    EXPECT_EQ(s(self), u"y");

    struct CasJeton {
        const char16_t* psz;
        int n;
        bool bTrouve;
        u16string sJeton;
    } const tabJetons[] = {
        {u"a;;b", 0, true, u"a"}, {u"a;;b", 1, true, u"b"}, {u"a;;b", 2, false, u""},
        {u";;x;", 0, true, u"x"}, {u";;;", 0, false, u""},  {u"", 0, false, u""},
    };
    // Tokens differ from fields: runs of ';' count as one separator and those at either end are
    // skipped, so "a;;b" has "b" at index 1 and ";;;" has no token.
    for (const auto& k : tabJetons) {
        CTString j;
        EXPECT_EQ(CTString(k.psz).bExtraitJeton(k.n, j), k.bTrouve) << k.n;
        if (k.bTrouve) {
            EXPECT_EQ(s(j), k.sJeton);
        }
    }
}

TEST(TString, SearchAndCompare) {
    CTString a(u"abcabc");
    EXPECT_EQ(a.nChercheCaractere(u'b'), 1);
    EXPECT_EQ(a.nChercheCaractere(u'b', 2), 4);
    EXPECT_EQ(a.nChercheCaractere(u'z'), -1);
    // Starting at the length is allowed and finds nothing, as does a start far beyond it in the
    // search for "bc".
    EXPECT_EQ(a.nChercheCaractere(u'a', 6), -1);
    EXPECT_EQ(a.nCherche(u"ca"), 2);
    EXPECT_EQ(a.nCherche(u"bc", 2), 4);
    EXPECT_EQ(a.nCherche(u"bc", 5), -1);
    EXPECT_EQ(a.nCherche(u"bc", 60), -1);
    EXPECT_EQ(CTString().nCherche(u"a"), -1);
    EXPECT_EQ(CTString(u"a\"b\"\"").nCompteGuillemets(), 3);

    EXPECT_TRUE(CTString().bEgal(u""));
    // A null text compares equal to an empty string.
    EXPECT_TRUE(CTString().bEgal(nullptr));
    EXPECT_FALSE(CTString().bEgal(u"a"));
    EXPECT_FALSE(CTString(u"a").bEgal(u""));
    EXPECT_FALSE(CTString(u"a").bEgal(u"A"));
    EXPECT_TRUE(CTString(u"a\u00e9").bEgalSansCasse(u"A\u00c9"));
    EXPECT_TRUE(CTString(u"Td").bEgalChaineSansCasse(CTString(u"tD")));
    EXPECT_FALSE(CTString(u"Td").bEgalSansCasse(u"tr"));
}

TEST(TString, ReplaceAll) {
    struct Cas {
        const char16_t *psz, *pszCherche, *pszRemplace;
        u16string sAttendu;
    } const tabCas[] = {
        {u"aaa", u"aa", u"b", u"ba"}, // non-overlapping, from the left
        {u"a.b.c", u".", u"", u"abc"},
        {u"a.b", u".", u"--", u"a--b"},
        {u"abc", u"", u"x", u"abc"},
        {u"abc", u"z", u"x", u"abc"},
        {u"xx", u"x", u"", u""},
        {u"", u"a", u"b", u""},
    };
    for (const auto& k : tabCas) {
        CTString a(k.psz);
        // The search resumes after each match: in "aaa" the match at 0 goes on from 2, leaving
        // "ba". An empty search text would match without advancing, so it changes nothing.
        a.vRemplaceTout(k.pszCherche, k.pszRemplace);
        EXPECT_EQ(s(a), k.sAttendu) << int(k.pszCherche[0]);
    }
    // A 600-unit text that doubles: the result is built on the heap.
    CTString b(u16string(600, u'a').c_str());
    b.vRemplaceTout(u"a", u"bc");
    EXPECT_EQ(s(b), [] {
        u16string r;
        for (int i = 0; i < 600; i++) r += u"bc";
        return r;
    }());
}

TEST(TString, FormattingSizesExactly) {
    CTString a;
    a.vFormate(u"%s-%d-%S", u"w", -12, "n");
    EXPECT_EQ(s(a), u"w--12-n");
    u16string sLong(5000, u'y');
    CTString b = CTString::sFormate(u"<%s>", sLong.c_str());
    // 5000 units plus the two brackets; the last one is at index 5001, which shows that nothing
    // was cut.
    EXPECT_EQ(b.nLongueur(), 5002);
    EXPECT_EQ(b.wcCaractere(5001), u'>');
    // Widths the estimate would not foresee are measured.
    EXPECT_EQ(CTString::sFormate(u"%*d", 300, 7).nLongueur(), 300);
    EXPECT_EQ(s(CTString::sFormate(u"")), u"");
}

TEST(TString, RefusedAllocationsKeepTheText) {
    CTString a(u"abc");
    {
        // Each edit on a below needs a block it cannot get and must leave "abc" whole, not emptied
        // or half written.
        CEchecTasApres echec(0);
        a.vAjoute(u"def");
        a.vAffecte(u"longer text");
        a.vFormate(u"%d", 12345);
        a.vRemplaceTout(u"b", u16string(2000, u'z').c_str());
        a.vInsereDebut(u"x");
        CTString b(u"zz");
        // A string built while memory is refused is empty but can still be read.
        EXPECT_EQ(s(b), u"");
    }
    EXPECT_EQ(s(a), u"abc");
}

TEST(TStringArray, AddInsertModifyDelete) {
    CTStringArray t;
    EXPECT_EQ(t.nGetPas(), 1);
    t.vAjoute(u"a");
    t.vAjouteN(u"bcd", 2);
    t.vAjouteRepete(u"r", 2);
    t.vInsere(u"0", 0);
    // Five strings are held here, so index 5 appends; 9 is past the end and is ignored.
    t.vInsere(u"end", 5);
    t.vInsere(u"out", 9); // out of range: nothing
    EXPECT_EQ(tab(t), (std::vector<u16string>{u"0", u"a", u"bc", u"r", u"r", u"end"}));
    t.vModifie(u"B", 2);
    EXPECT_EQ(t.nGetNombre(), 6);
    // The new text belongs to the string being replaced, so it has to be copied before that string
    // is destroyed.
    t.vModifie(t.pGetElement(1)->pszGet(), 1); // its own text
    t.vSupprime(0);
    t.vSupprimeFin(2);
    EXPECT_EQ(tab(t), (std::vector<u16string>{u"a", u"B", u"r"}));
    CTString cl(u"moved");
    t.vAjouteTransfere(cl);
    // The text moves into the array and the source is left empty.
    EXPECT_EQ(s(cl), u"");
    t.vAjouteTout(t); // itself: the count taken first
    EXPECT_EQ(tab(t), (std::vector<u16string>{u"a", u"B", u"r", u"moved", u"a", u"B", u"r", u"moved"}));
    // A number larger than the count empties the array.
    t.vSupprimeFin(100);
    EXPECT_EQ(t.nGetNombre(), 0);

    // No room: the new string goes, the count stays.
    CTStringArray u;
    u.vAjoute(u"x"); // capacity 1
    {
        CEchecTasApres echec(1); // the string is made, the growth refused
        u.vAjoute(u"y");
        u.vInsere(u"y", 0);
    }
    CTString clRendu(u"back");
    {
        CEchecTasApres echec(0);
        u.vAjouteTransfere(clRendu);
    }
    // A transfer that fails must leave the text with the caller, or it would be lost to both
    // sides.
    EXPECT_EQ(s(clRendu), u"back");
    EXPECT_EQ(tab(u), (std::vector<u16string>{u"x"}));
}

TEST(TStringArray, Search) {
    std::unique_ptr<CTStringArray> p(pRempli({u"Td", u"", u"td", u"TD"}));
    struct Cas {
        const char16_t* psz;
        bool bCasse;
        int nDebut, nAttendu;
    } const tabCas[] = {
        {u"td", true, 0, 2}, {u"td", false, 0, 0}, {u"td", false, 1, 2}, {u"TD", true, 0, 3},
        {u"", true, 0, 1},   {nullptr, false, 0, 1}, {u"td", false, 4, -1}, {u"td", false, 9, -1},
        {u"x", false, 0, -1},
    };
    // A start at or past the count of 4 gives -1. Null searches for an empty string, found at
    // index 1. Ignoring case from index 1 skips "Td" and finds "td" at 2.
    for (const auto& k : tabCas)
        EXPECT_EQ(p->nCherche(k.psz, k.bCasse, k.nDebut), k.nAttendu) << k.nDebut << " " << k.bCasse;
}

TEST(TStringArray, Sorts) {
    std::unique_ptr<CTStringArray> p(pRempli({u"b", u"B", u"a", u"\u00e9", u"C", u"ab"}));
    p->vTrie();
    // Plain order follows code units, so capitals come before small letters and U+00E9 comes last.
    EXPECT_EQ(tab(*p), (std::vector<u16string>{u"B", u"C", u"a", u"ab", u"b", u"\u00e9"}));
    p->vTrieDecroissant();
    EXPECT_EQ(tab(*p), (std::vector<u16string>{u"\u00e9", u"b", u"ab", u"a", u"C", u"B"}));
    // Index 1 is "b" after the descending sort. With "B" also there, the two would tie when case
    // is ignored and their order would not be certain.
    p->vSupprime(1); // drop one of b / B so the folded order is total
    p->vTrieSansCasse();
    EXPECT_EQ(tab(*p), (std::vector<u16string>{u"a", u"ab", u"B", u"C", u"\u00e9"}));
}

TEST(TStringArray, JoinAndSplit) {
    std::unique_ptr<CTStringArray> p(pRempli({u"a", u"b", u"c"}));
    CTString out(u"old");
    EXPECT_TRUE(p->bJoint(out, u", "));
    EXPECT_EQ(s(out), u"a, b, c");
    EXPECT_TRUE(p->bJoint(out, nullptr));
    EXPECT_EQ(s(out), u"abc");
    // Into one of its own strings, with another as separator.
    EXPECT_TRUE(p->bJoint(*p->pGetElement(0), p->pGetElement(1)->pszGet()));
    // The output is element 0 and the separator is element 1: a, b, b, b, c. Writing straight into
    // the output would destroy the first piece before it is read.
    EXPECT_EQ(s(*p->pGetElement(0)), u"abbbc");

    CTStringArray vide;
    EXPECT_TRUE(vide.bJoint(out, u","));
    // Joining no strings reports success without touching the output, whereas joining two empty
    // ones below does clear it.
    EXPECT_EQ(s(out), u"abc"); // untouched
    std::unique_ptr<CTStringArray> pVides(pRempli({u"", u""}));
    EXPECT_TRUE(pVides->bJoint(out, u""));
    EXPECT_EQ(s(out), u""); // an empty joined text is a result, not a failure
    {
        // Refused memory is the case that returns false, so a caller can tell it from an empty
        // result.
        CEchecTasApres echec(0);
        EXPECT_FALSE(p->bJoint(out, u","));
    }

    CTStringArray t;
    t.vAjoute(u"stale");
    t.vDecoupe(u"a;;b;", u";");
    // The old contents are replaced, and a trailing separator yields a final empty string.
    EXPECT_EQ(tab(t), (std::vector<u16string>{u"a", u"", u"b", u""}));
    t.vDecoupe(u"one", u";");
    EXPECT_EQ(tab(t), (std::vector<u16string>{u"one"}));
    t.vDecoupe(u"", u";");
    // Empty text splits into no strings, not into one empty string.
    EXPECT_EQ(t.nGetNombre(), 0);
    t.vDecoupe(u"k=:=v", u"=:=");
    EXPECT_EQ(tab(t), (std::vector<u16string>{u"k", u"v"}));
    // Splitting one of its own strings, with one of them as separator.
    t.vAjoute(u"x,y,z");
    t.vAjoute(u",");
    // The array holds k, v, the text and the comma, hence indexes 2 and 3. Both arguments belong
    // to the strings this call replaces, so the pieces have to be cut before those are freed.
    t.vDecoupeChaine(*t.pGetElement(2), t.pGetElement(3)->pszGet());
    EXPECT_EQ(tab(t), (std::vector<u16string>{u"x", u"y", u"z"}));
}
