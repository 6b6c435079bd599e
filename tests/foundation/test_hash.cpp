/*
 * Tests two families of hash tables: templates that grow through a list of prime sizes, and tables
 * whose bucket count is fixed at construction. The template tests follow a table from sizing
 * through adding, growing and walking to destruction, checking after a growth that earlier entries
 * are still found. The fixed-bucket tests add pairs, look them up and read them back through an
 * iterator that keeps its own position. CEchecTasApres makes heap requests fail for as long as it
 * is in scope, so anything a test needs beforehand is built first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "foundation/hash.h"
#include "foundation/heap.h"
#include "foundation/xystring.h"

namespace {

using CTableChaine = CTemplateHashTableChaine<CXYStringW, int>;

// Numbered keys: sCle(8) is "cle8", so an entry's value can be checked against its key.
CXYStringW sCle(int i) {
    CXYStringW s;
    s.nFormate(u"cle%d", i);
    return s;
}

// Opens the pool's fields to the tests.
template <class T> class COuverte : public T {
public:
    using T::T;
    using T::m_nIndexTaille;
    using T::m_nPremierLibre;
};

// Counts live objects, so that the table is seen to destroy what it holds.
struct stCompte {
    // Shared by all instances, so a test resets it before counting.
    static inline int nVivants = 0;
    int n;
    explicit stCompte(int x) : n(x) { nVivants++; }
    stCompte(const stCompte& o) : n(o.n) { nVivants++; }
    // A move counts as a new object as well, because the moved-from one still runs its destructor.
    stCompte(stCompte&& o) noexcept : n(o.n) { nVivants++; }
    ~stCompte() { nVivants--; }
};

// Keys made of blocks "Ez" and "FY", which hash alike: 2^nBlocs keys in one bucket.
std::vector<std::u16string> tabCollisions(int nBlocs) {
    // Starts from one empty key, and each round doubles the list. In the final order the index
    // reads as binary digits, Ez for 0 and FY for 1, so key 0 is all Ez and key 1 ends in FY.
    std::vector<std::u16string> tab{u""};
    for (int b = 0; b < nBlocs; b++) {
        std::vector<std::u16string> t;
        for (const auto& s : tab) {
            t.push_back(s + u"Ez");
            t.push_back(s + u"FY");
        }
        tab.swap(t);
    }
    return tab;
}

} // namespace

TEST(HashString, Hash) {
    // The hash starts at 5381 and takes h * 33 + unit for each unit: 5381 * 33 + 97 = 177670. Null
    // and empty text have no unit and keep the starting value.
    EXPECT_EQ(CHashCompString::dwHash(u"a"), 177670u);
    EXPECT_EQ(CHashCompString::dwHash(CXYStringW(u"a")), 177670u);
    EXPECT_EQ(CHashCompString::dwHash(u""), 5381u);
    EXPECT_EQ(CHashCompString::dwHash(static_cast<const char16_t*>(nullptr)), 5381u);
    EXPECT_EQ(CHashCompString::dwHash(CXYStringW()), 5381u);
    // Unsigned 32-bit wrap, one step per UTF-16 unit (a surrogate pair is two).
    DWORD h = 5381;
    for (char16_t c : std::u16string(u"\U0001F600 long enough to wrap")) h = h * 33 + c;
    EXPECT_EQ(CHashCompString::dwHash(u"\U0001F600 long enough to wrap"), h);
    // 69 * 33 + 122 and 70 * 33 + 89 are both 2399. Since the blocks also have the same length,
    // any sequence of them with the same number of blocks hashes alike.
    EXPECT_EQ(CHashCompString::dwHash(u"Ez"), CHashCompString::dwHash(u"FY"));
}

TEST(HashString, Equality) {
    const char16_t* pNul = nullptr;
    CXYStringW sVide, sAb(u"ab");
    // Mixes counted strings and bare pointers on both sides, because a lookup may use either form.
    // Null is equal to empty, and a common prefix is not enough.
    struct {
        bool bAttendu;
        bool bObtenu;
    } cas[] = {
        {true, CHashCompString::bEgal(pNul, u"")},
        {true, CHashCompString::bEgal(sVide, pNul)},
        {true, CHashCompString::bEgal(sAb, u"ab")},
        {true, CHashCompString::bEgal(u"ab", sAb)},
        {false, CHashCompString::bEgal(sAb, u"a")},
        {false, CHashCompString::bEgal(sAb, u"abc")},
        {false, CHashCompString::bEgal(u"ab", u"aB")},
        {false, CHashCompString::bEgal(pNul, u"a")},
    };
    for (size_t i = 0; i < std::size(cas); i++) EXPECT_EQ(cas[i].bObtenu, cas[i].bAttendu) << "case " << i;
    // A counted string with a NUL inside is not the bare text that ends there.
    CXYStringW sNul;
    // The length is given explicitly, so the string holds three units where a bare pointer would
    // end after the first.
    sNul.nAffecteN(u"a\0b", 3);
    EXPECT_FALSE(CHashCompString::bEgal(sNul, u"a"));
    EXPECT_TRUE(CHashCompString::bEgal(sNul, sNul));
}

TEST(HashTemplate, Sizes) {
    // The capacity is half the bucket count, rounded down, and the constructor takes the first
    // size whose capacity holds the request: 8 fits in 17 buckets, 9 needs 53. Zero, negative and
    // too large requests give a table without buckets and index -1, in which a lookup must still
    // work.
    struct {
        int n;
        DWORD nAlveoles, nCapacite;
        int nIndex;
    } cas[] = {
        {0, 0, 0, -1},  {-5, 0, 0, -1}, {1, 17, 8, 0},  {7, 17, 8, 0},   {8, 17, 8, 0},
        {9, 53, 26, 1}, {14, 53, 26, 1}, {26, 53, 26, 1}, {27, 97, 48, 2}, {kMaxEntreesHashTable + 1, 0, 0, -1},
    };
    for (const auto& c : cas) {
        CTableChaine t(c.n);
        EXPECT_EQ(t.nGetNbAlveoles(), c.nAlveoles) << c.n;
        EXPECT_EQ(t.nGetCapacite(), c.nCapacite) << c.n;
        EXPECT_EQ(t.nGetIndexTaille(), c.nIndex) << c.n;
        EXPECT_EQ(t.nGetNombre(), 0);
        EXPECT_EQ(t.pCherche(u"x"), nullptr);
    }
}

TEST(HashTemplate, GrowsAlongThePrimes) {
    CTableChaine t(8);
    for (int i = 0; i < 8; i++) ASSERT_TRUE(t.bAjoute(sCle(i), i));
    EXPECT_EQ(t.nGetNbAlveoles(), 17u);
    EXPECT_EQ(t.nGetCapacite(), 8u);
    // The capacity of 8 is used up, so the ninth entry moves the table to the next size before it
    // goes in.
    ASSERT_TRUE(t.bAjoute(sCle(8), 8));
    EXPECT_EQ(t.nGetNbAlveoles(), 53u);
    EXPECT_EQ(t.nGetCapacite(), 26u);
    for (int i = 0; i < 9; i++) {
        const int* p = t.pCherche(sCle(i));
        ASSERT_NE(p, nullptr) << i;
        EXPECT_EQ(*p, i);
    }
    // Eighteen more make 27, one past the capacity of 26, which forces the second growth.
    for (int i = 9; i < 27; i++) ASSERT_TRUE(t.bAjoute(sCle(i), i));
    EXPECT_EQ(t.nGetNbAlveoles(), 97u);
    EXPECT_EQ(t.nGetNombre(), 27);
    // Looks up by bare pointer although the table stores CXYStringW keys.
    for (int i = 0; i < 27; i++) EXPECT_EQ(*t.pCherche(sCle(i).psz()), i);
    EXPECT_EQ(t.pCherche(u"cle27"), nullptr);
}

TEST(HashTemplate, EmptyTableGetsTheFirstSize) {
    COuverte<CTemplateHashTableKey32<int, int>> t(0);
    EXPECT_EQ(t.nGetCapacite(), 0u);
    // The free index is 0 while there is no pool and 2 once one entry is in, so it runs one ahead
    // of the count.
    EXPECT_EQ(t.m_nPremierLibre, 0u);
    ASSERT_TRUE(t.bAjoute(5, 50));
    EXPECT_EQ(t.nGetNbAlveoles(), 17u);
    EXPECT_EQ(t.nGetCapacite(), 8u);
    EXPECT_EQ(t.nGetIndexTaille(), 0);
    EXPECT_EQ(t.m_nPremierLibre, 2u);
    EXPECT_EQ(*t.pCherche(5), 50);
    EXPECT_EQ(t.pCherche(5 + 17), nullptr); // same bucket, other key
}

TEST(HashTemplate, DuplicateKeyFindsTheNewest) {
    CTemplateHashTableChaine<const char16_t*, CXYStringW> t(7);
    ASSERT_TRUE(t.bAjoute(u"k", CXYStringW(u"old")));
    ASSERT_TRUE(t.bAjoute(u"k", CXYStringW(u"new")));
    EXPECT_EQ(t.nGetNombre(), 2);
    EXPECT_TRUE(*t.pCherche(u"k") == u"new");
    // Still the newest after the records are relinked by a growth.
    for (int i = 0; i < 10; i++) t.bAjoute(u"other", CXYStringW(u"x"));
    // Two entries and ten more make 12, past the capacity of 8, so the chains have been rebuilt by
    // now.
    EXPECT_TRUE(*t.pCherche(u"k") == u"new");
    std::vector<std::u16string> tabOrdre;
    t.vParcourt([&](const char16_t* const& k, CXYStringW& v) {
        if (std::u16string(k) == u"k") tabOrdre.emplace_back(v.psz());
    });
    // The walk goes in order of insertion and reports both entries, whereas a lookup stops at the
    // newest.
    EXPECT_EQ(tabOrdre, (std::vector<std::u16string>{u"old", u"new"}));
}

TEST(HashTemplate, NullAndEmptyKeysAreOne) {
    // This works because null and empty text agree in both hash and equality. If only one of the
    // two agreed, the lookup could miss the entry.
    CTemplateHashTableChaine<const char16_t*, int> t(1);
    t.bAjoute(static_cast<const char16_t*>(nullptr), 1);
    ASSERT_NE(t.pCherche(u""), nullptr);
    EXPECT_EQ(*t.pCherche(u""), 1);
    CTableChaine u(1);
    u.bAjoute(CXYStringW(u""), 2);
    EXPECT_EQ(*u.pCherche(static_cast<const char16_t*>(nullptr)), 2);
}

TEST(HashTemplate, EnumKeys) {
    enum eEVT { kClic = 3, kSurvol = 20 };
    CTemplateHashTableKey32<eEVT, CXYStringW> t(7);
    t.bAjoute(kClic, CXYStringW(u"f()"));
    t.bAjoute(kSurvol, CXYStringW(u"g()"));
    EXPECT_EQ(CHashCompValue::dwHash(kSurvol), 20u);
    EXPECT_TRUE(*t.pCherche(kSurvol) == u"g()"); // 20 and 3 share bucket 3 of 17
    EXPECT_TRUE(*t.pCherche(kClic) == u"f()");
}

TEST(HashTemplate, DestroysWhatItHolds) {
    stCompte::nVivants = 0;
    {
        CTemplateHashTableKey32<int, stCompte> t(2);
        // The temporary is gone at the end of each statement, so only the table's copies remain.
        // Capacities 8, 26 and 48 are all passed on the way to 100 entries, so records left alive
        // by a growth would show in the count.
        for (int i = 0; i < 100; i++) ASSERT_TRUE(t.bAjoute(i, stCompte(i * 2)));
        EXPECT_EQ(stCompte::nVivants, 100);
        for (int i = 0; i < 100; i++) EXPECT_EQ(t.pCherche(i)->n, i * 2);
    }
    EXPECT_EQ(stCompte::nVivants, 0);
}

TEST(HashTemplate, RefusedGrowthKeepsTheTable) {
    CTableChaine t(8);
    for (int i = 0; i < 8; i++) t.bAjoute(sCle(i), i);
    // Built before heap requests are made to fail, so that the refusal hits the table's growth and
    // not the key.
    CXYStringW s = sCle(8);
    {
        CEchecTasApres echec(1); // the pool comes, the buckets do not
        EXPECT_FALSE(t.bAjoute(s, 8));
    }
    // The failed add must leave count, buckets and entries as they were, which also lets the same
    // add succeed once memory is back.
    EXPECT_EQ(t.nGetNombre(), 8);
    EXPECT_EQ(t.nGetNbAlveoles(), 17u);
    for (int i = 0; i < 8; i++) EXPECT_EQ(*t.pCherche(sCle(i)), i);
    EXPECT_EQ(t.pCherche(s), nullptr);
    EXPECT_TRUE(t.bAjoute(s, 8));
    EXPECT_EQ(*t.pCherche(s), 8);

    // Now the very first request fails, so the constructor ends up with no buckets. The table
    // stays usable: lookups find nothing and adds return false.
    CEchecTasApres echec(0);
    CTableChaine u(8);
    EXPECT_EQ(u.nGetIndexTaille(), -1);
    EXPECT_EQ(u.pCherche(u"x"), nullptr);
    EXPECT_FALSE(u.bAjoute(s, 1));
}

TEST(HashTemplate, NoSizeAfterTheLast) {
    COuverte<CTemplateHashTableKey32<int, int>> t(0);
    // Puts the index on the last prime directly, which reaches the limit without filling a table
    // of that size.
    t.m_nIndexTaille = kNbNombresPremiers - 1;
    EXPECT_FALSE(t.bAgrandit());
    EXPECT_FALSE(t.bAjoute(1, 1));
    EXPECT_EQ(t.nGetNombre(), 0);
    EXPECT_EQ(t.nGetNbAlveoles(), 0u);
}

TEST(HashTemplate, CollidingKeys) {
    // One bucket for all: chains stay intact through growths and every key keeps its value.
    auto tab = tabCollisions(9);
    CTemplateHashTableChaine<CXYStringW, int> t(0);
    for (size_t i = 0; i < tab.size(); i++) ASSERT_TRUE(t.bAjoute(CXYStringW(tab[i].c_str()), int(i)));
    EXPECT_EQ(t.nGetNombre(), 512);
    // The keys share one full hash value, so more buckets cannot separate them. The table still
    // grows by its entry count: 1543 buckets allow 771 entries, enough for 512.
    EXPECT_EQ(t.nGetNbAlveoles(), 1543u);
    for (size_t i = 0; i < tab.size(); i++) ASSERT_EQ(*t.pCherche(tab[i].c_str()), int(i));
    // A prefix of the first key: 17 characters where every stored key has 18.
    EXPECT_EQ(t.pCherche(u"EzEzEzEzEzEzEzEzE"), nullptr);
}

TEST(HashTemplate, WalkWhileAdding) {
    CTemplateHashTableKey32<int, CXYStringW> t(8);
    for (int i = 0; i < 8; i++) t.bAjoute(i, sCle(i));
    std::vector<int> tabVus;
    t.vParcourt([&](const int& k, CXYStringW& v) {
        tabVus.push_back(k);
        // k and v are references, so they are read before the add changes the pool. The argument k
        // + 100 is also computed before the call.
        EXPECT_TRUE(v == sCle(k));
        t.bAjoute(k + 100, sCle(k + 100)); // grows the pool under the walk
    });
    // The walk covers the entries present when it began. If it followed the added ones, each of
    // them would add another and the keys would climb without end.
    EXPECT_EQ(tabVus, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(t.nGetNombre(), 16);
    EXPECT_EQ(t.nGetNbAlveoles(), 53u);
    EXPECT_TRUE(*t.pCherche(107) == u"cle107");
}

// ---- Fixed buckets

namespace {

// Text keys; the value is a number stored in the value word.
class CTableTexte : public CTHashTable<int, const char*> {
public:
    explicit CTableTexte(UINT n) : CTHashTable(n) {}
    // Hashing by length lets a test pick the bucket: with 31 buckets, "abc" and "xyz" both land in
    // bucket 3.
    DWORD dwHash(const char* psz) const override { return DWORD(std::strlen(psz)); }
    // Compares the text, not the pointers, so a key is found from any copy of it.
    BOOL bEgal(const char* a, const char* b) const override { return std::strcmp(a, b) == 0; }
};

std::map<std::string, int> mapContenu(const CHashBase& t) {
    std::map<std::string, int> m;
    // The iterator starts before the first entry, so bSuivant has to succeed before the key or
    // value is read. Values are summed per key, so an entry visited twice shows up as a doubled
    // number.
    CTIterateurHTable it(t);
    while (it.bSuivant()) m[it.cle<const char*>()] += it.valeur<int>();
    return m;
}

} // namespace

TEST(HashBase, AddAndFind) {
    CTableTexte t(31);
    EXPECT_EQ(t.nGetNbAlveoles(), 31u);
    // A marker value: a lookup that fails must leave the caller's variable alone.
    int n = -7;
    EXPECT_FALSE(t.bCherche("abc", &n)); // empty bucket
    EXPECT_EQ(n, -7);
    EXPECT_TRUE(t.bAjoute("abc", 1));
    EXPECT_TRUE(t.bAjoute("xyz", 2)); // same bucket (length 3)
    t.vAjoute("a", 3);
    EXPECT_EQ(t.nGetNombre(), 3);
    EXPECT_TRUE(t.bCherche("xyz", &n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(t.bCherche("abc"));
    n = -7;
    EXPECT_FALSE(t.bCherche("abd", &n)); // walked its bucket without a match
    EXPECT_EQ(n, -7);
    EXPECT_TRUE(t.bCherche("a", &n));
    EXPECT_EQ(n, 3);
}

TEST(HashBase, DefaultWordHash) {
    CHashBase t(5);
    t.bAjoute(7, 70);
    t.bAjoute(12, 120); // 12 mod 5 = 7 mod 5
    uintptr_t n = 0;
    EXPECT_TRUE(t.bCherche(12, &n));
    EXPECT_EQ(n, 120u);
    EXPECT_TRUE(t.bCherche(7, &n));
    EXPECT_EQ(n, 70u);
    // 2 falls in the same bucket as 7 and 12, so the chain is searched before the lookup fails,
    // here with a null result pointer.
    EXPECT_FALSE(t.bCherche(2, nullptr));
}

TEST(HashBase, NoBuckets) {
    CTableTexte t(0);
    EXPECT_FALSE(t.bAjoute("a", 1));
    EXPECT_FALSE(t.bCherche("a"));
    EXPECT_TRUE(mapContenu(t).empty());
    {
        CEchecTasApres echec(0);
        CTableTexte u(31);
        EXPECT_EQ(u.nGetNbAlveoles(), 0u);
        EXPECT_FALSE(u.bAjoute("a", 1));
    }
    // Built while memory is available, so this table has its buckets and only the add can fail.
    // The count must not move.
    CTableTexte v(3);
    CEchecTasApres echec(0); // no node for the pair
    EXPECT_FALSE(v.bAjoute("a", 1));
    EXPECT_EQ(v.nGetNombre(), 0);
}

TEST(HashBase, IteratorVisitsEveryEntryOnce) {
    CTableTexte t(31);
    EXPECT_TRUE(mapContenu(t).empty());
    // Buckets 1, 2, 3 and 30 (lengths mod 31), three entries in bucket 3, the rest empty.
    const char* apsz[] = {"a", "bb", "ccc", "ddd", "eee", "123456789012345678901234567890", "f"};
    std::map<std::string, int> attendu;
    for (int i = 0; i < int(std::size(apsz)); i++) {
        // With 31 buckets the 30-character key sits in the last one, so the walk has to cross the
        // empty buckets and reach the very end.
        t.bAjoute(apsz[i], i + 1);
        attendu[apsz[i]] += i + 1;
    }
    EXPECT_EQ(mapContenu(t), attendu);

    // Lookups move the buckets' cursors; the walk keeps its own.
    CTIterateurHTable it(t);
    int nVus = 0;
    while (it.bSuivant()) {
        // "ddd" shares bucket 3 with two other entries, so this lookup moves the cursor of a
        // bucket the walk itself passes through. Losing its place would change the count of 7.
        t.bCherche("ddd");
        t.bCherche("nope");
        nVus++;
    }
    EXPECT_EQ(nVus, 7);
    EXPECT_TRUE(it.bFin());
    EXPECT_EQ(it.pGetCourant(), nullptr);
    EXPECT_FALSE(it.bSuivant()); // stays ended
}
