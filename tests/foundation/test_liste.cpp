#include <gtest/gtest.h>

#include <vector>

#include "foundation/heap.h"
#include "foundation/liste.h"

namespace {

struct stETAT {
    int a;
    double d;
};

// Opens the list's nodes to the tests.
class CListeTest : public CTListeDe<int> {
public:
    using CTListeDe<int>::stNoeud;
    struct stSentinelle {
        stNoeud n;
        int v;
    };
    static_assert(offsetof(stSentinelle, v) == sizeof(stNoeud));
    stNoeud* pNoeud(int i) const {
        stNoeud* p = m_pPremier;
        while (i-- > 0) p = p->pSuivant;
        return p;
    }
};

std::vector<int> tabContenu(const CTListeDe<int>& l) { return std::vector<int>(l.begin(), l.end()); }

void vRemplit(CTListeDe<int>& l, int n) {
    for (int i = 0; i < n; i++) l.vAjouteFin(i);
}

} // namespace

TEST(Pile, PushPop) {
    CTPileDe<stETAT> pile;
    stETAT e{7, 1.5};
    EXPECT_EQ(pile.bDepile(e), FALSE);
    EXPECT_EQ(e.a, 7);
    EXPECT_EQ(pile.pSommet(), nullptr);
    pile.pEmpile({1, 0.5});
    stETAT* p = pile.pEmpile({2, 0.25});
    p->a = 3; // changed in place
    EXPECT_EQ(pile.nGetNombre(), 2);
    EXPECT_EQ(pile.pSommet()->a, 3);
    EXPECT_EQ(pile.bDepile(e), TRUE);
    EXPECT_EQ(e.a, 3);
    EXPECT_EQ(pile.pSommet()->a, 1);
    pile.pEmpile({4, 0});
    pile.pEmpile({5, 0});
    pile.vLibere();
    EXPECT_TRUE(pile.bVide());
    EXPECT_EQ(pile.nGetNombre(), 0);
    pile.pEmpile({6, 0}); // left for the destructor

    CEchecTasApres echec(0);
    EXPECT_EQ(pile.pEmpile({8, 0}), nullptr);
    EXPECT_EQ(pile.nGetNombre(), 1);
    EXPECT_EQ(pile.pSommet()->a, 6);
}

TEST(Liste, InsertAndWalk) {
    CTListeDe<int> l;
    EXPECT_EQ(l.nGetIndexCourant(), -1);
    EXPECT_EQ(l.pGetCourant(), nullptr);
    l.vInsere(2, TRUE); // into the empty list
    EXPECT_EQ(l.nGetIndexCourant(), 0);
    l.vInsere(3, FALSE); // after the last: the new last
    EXPECT_EQ(l.nGetIndexCourant(), 1);
    l.pPositionne(0);
    l.vInsere(1, TRUE); // before the first: the new first
    EXPECT_EQ(l.nGetIndexCourant(), 0);
    l.vInsere(0, TRUE);
    EXPECT_EQ(l.nGetIndexCourant(), 0);
    l.vInsere(9, FALSE);
    EXPECT_EQ(l.nGetIndexCourant(), 1);
    EXPECT_EQ(tabContenu(l), (std::vector<int>{0, 9, 1, 2, 3}));
    EXPECT_EQ(*l.pPositionne(4), 3);
    l.vInsere(4, FALSE);
    EXPECT_EQ(*l.pPositionne(0), 0);
    l.vInsere(-1, TRUE);
    EXPECT_EQ(tabContenu(l), (std::vector<int>{-1, 0, 9, 1, 2, 3, 4}));
    EXPECT_EQ(l.nGetNombre(), 7);

    // pSuivant stops on the last node; vAvance runs off the end.
    EXPECT_EQ(*l.pPositionne(5), 3);
    EXPECT_EQ(*l.pSuivant(), 4);
    EXPECT_EQ(l.pSuivant(), nullptr);
    EXPECT_EQ(l.nGetIndexCourant(), 6);
    l.vAvance();
    EXPECT_EQ(l.pGetCourant(), nullptr);
    EXPECT_EQ(l.nGetIndexCourant(), 7);
    l.vAvance();
    EXPECT_EQ(l.nGetIndexCourant(), 7);
    EXPECT_EQ(l.pSuivant(), nullptr);
    EXPECT_EQ(l.pPositionne(7), nullptr);
    EXPECT_EQ(l.pPositionne(-1), nullptr);
    EXPECT_EQ(*l.pPositionne(6), 4); // from the last node, not the lost cursor
    // Off the end, an insertion goes after the last node.
    l.vAvance();
    l.vInsere(5, TRUE);
    EXPECT_EQ(l.nGetIndexCourant(), 7);
    EXPECT_EQ(*l.pGetCourant(), 5);
    EXPECT_EQ(tabContenu(l), (std::vector<int>{-1, 0, 9, 1, 2, 3, 4, 5}));
}

TEST(Liste, DeleteCurrent) {
    CTListeDe<int> l;
    vRemplit(l, 3);
    l.pPositionne(0);
    l.vSupprimeCourant(); // the first: the new first, index 0
    EXPECT_EQ(l.nGetIndexCourant(), 0);
    EXPECT_EQ(*l.pGetCourant(), 1);
    l.vAjouteFin(3);
    l.pPositionne(1);
    l.vSupprimeCourant(); // a middle node: the previous one
    EXPECT_EQ(l.nGetIndexCourant(), 0);
    EXPECT_EQ(*l.pGetCourant(), 1);
    EXPECT_EQ(tabContenu(l), (std::vector<int>{1, 3}));
    l.pPositionne(1);
    l.vSupprimeCourant(); // the last
    EXPECT_EQ(*l.pGetCourant(), 1);
    l.vAjouteFin(4);
    EXPECT_EQ(*l.pPositionne(1), 4);
    l.vSupprimeCourant();
    l.vSupprimeCourant(); // the only node
    EXPECT_EQ(l.nGetIndexCourant(), -1);
    EXPECT_EQ(l.nGetNombre(), 0);
    EXPECT_EQ(l.pGetCourant(), nullptr);
    l.vSupprimeCourant();
    l.vVide();
    l.vAjouteFin(5);
    EXPECT_EQ(tabContenu(l), (std::vector<int>{5}));
    vRemplit(l, 4);
    l.vVide();
    EXPECT_EQ(l.nGetNombre(), 0);
    EXPECT_EQ(l.nGetIndexCourant(), -1);
    EXPECT_EQ(l.begin(), l.end());
}

TEST(Liste, ShortestWalk) {
    // Each case puts a decoy (999) on the last link of the walk from the expected start, and,
    // when the cursor is expected, a trap (888, looping on itself) at the start of the walk
    // from the first or last node that would share that link.
    enum eDepart { PREMIER, DERNIER, CURSEUR };
    struct Cas {
        int nCurseur, nCible;
        eDepart eAttendu;
    } const tab[] = {{6, 8, DERNIER}, {6, 5, CURSEUR}, {6, 2, PREMIER}, {6, 7, CURSEUR}, {4, 8, DERNIER},
                     {4, 1, PREMIER}, {2, 3, CURSEUR}, {8, 5, CURSEUR}, {1, 6, DERNIER}, {6, 3, PREMIER}};
    using stNoeud = CListeTest::stNoeud;
    for (const auto& k : tab) {
        CListeTest l;
        vRemplit(l, 10);
        l.pPositionne(k.nCurseur);
        CListeTest::stSentinelle leurre{{nullptr, nullptr}, 999}, piege{{nullptr, nullptr}, 888};
        piege.n.pSuivant = piege.n.pPrecedent = &piege.n;
        bool bAvant = k.eAttendu == PREMIER || (k.eAttendu == CURSEUR && k.nCurseur < k.nCible);
        stNoeud** ppLien = bAvant ? &l.pNoeud(k.nCible - 1)->pSuivant : &l.pNoeud(k.nCible + 1)->pPrecedent;
        stNoeud* pLien = *ppLien;
        *ppLien = &leurre.n;
        stNoeud** ppPiege = nullptr;
        if (k.eAttendu == CURSEUR) ppPiege = bAvant ? &l.pNoeud(0)->pSuivant : &l.pNoeud(9)->pPrecedent;
        stNoeud* pPiege = ppPiege != nullptr ? *ppPiege : nullptr;
        if (ppPiege != nullptr) *ppPiege = &piege.n;
        int v = *l.pPositionne(k.nCible);
        *ppLien = pLien;
        if (ppPiege != nullptr) *ppPiege = pPiege;
        EXPECT_EQ(v, 999) << "cursor " << k.nCurseur << " target " << k.nCible;
        EXPECT_EQ(l.nGetIndexCourant(), k.nCible);
        l.pPositionne(0); // off the decoy before the list is freed
    }
}

TEST(Liste, CopiedState) {
    CTListeDe<int> l;
    vRemplit(l, 4);
    l.pPositionne(1);
    {
        CTListeDe<int> copie;
        copie.vCopieEtat(l);
        EXPECT_EQ(copie.nGetNombre(), 4);
        EXPECT_EQ(*copie.pGetCourant(), 1);
        EXPECT_EQ(*copie.pSuivant(), 2);
        copie.vInsere(7, TRUE); // a copy adds and deletes nothing
        copie.vSupprimeCourant();
        EXPECT_EQ(copie.nGetNombre(), 4);
        l.pPositionne(3);
        l.vCopieEtat(copie); // restores the saved position, keeps the nodes
        EXPECT_EQ(l.nGetIndexCourant(), 2);
        copie.vVide(); // lets go, frees nothing
    }
    EXPECT_EQ(tabContenu(l), (std::vector<int>{0, 1, 2, 3}));
    l.vInsere(5, FALSE);
    EXPECT_EQ(tabContenu(l), (std::vector<int>{0, 1, 2, 5, 3}));

    // A list that held nodes of its own frees them before walking another's.
    CTListeDe<int> autre;
    vRemplit(autre, 2);
    autre.vCopieEtat(l);
    EXPECT_EQ(autre.nGetNombre(), 5);
}

TEST(Liste, FailedNode) {
    CTListeDe<int> l;
    vRemplit(l, 2);
    CEchecTasApres echec(0);
    l.vInsere(9, TRUE);
    EXPECT_EQ(tabContenu(l), (std::vector<int>{0, 1}));
    EXPECT_EQ(l.nGetIndexCourant(), 1);
}
