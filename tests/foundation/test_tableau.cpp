/*
 * A growable array is tested through its growth steps, editing, storage transfer and behaviour
 * when memory is refused, then through the variants that hold counted pointers. Count and capacity
 * are checked separately throughout, because removing elements keeps the storage while adjusting
 * or transferring changes it. Several tests pass the array one of its own elements, which must
 * still be readable when the storage moves. The pointer tests use destructor counters to show
 * which array gives up a reference, and when.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "foundation/heap.h"
#include "foundation/tableau.h"

namespace {

// An element of exactly N bytes, since the growth step depends on element size.
template <size_t N> struct stBloc {
    unsigned char ab[N];
};

// Adds one element at a time and returns the final capacity. Each instance has the same signature,
// so element sizes can share one table through function pointers.
template <size_t N> int nCapaciteApres(int nAjouts, int nPas) {
    CTTableau<stBloc<N>> tab(nPas);
    stBloc<N> b{};
    for (int i = 0; i < nAjouts; i++) tab.vAjoute(b);
    EXPECT_EQ(tab.nGetNombre(), nAjouts);
    return tab.nGetCapacite();
}

std::vector<int> tabContenu(const CTTableau<int>& tab) { return std::vector<int>(tab.begin(), tab.end()); }

// The caller owns the array. With the default step of 1, three values leave a capacity of exactly
// 3, so the next addition has to grow.
CTTableau<int>* pRempli(std::initializer_list<int> l, int nPas = 1) {
    auto* p = new CTTableau<int>(nPas);
    for (int v : l) p->vAjoute(v);
    return p;
}

} // namespace

TEST(Tableau, GrowthSteps) {
    struct Cas {
        int (*pfn)(int, int);
        int nAjouts, nPas, nCapacite;
    } const tab[] = {
        {nCapaciteApres<4>, 1, 1, 1},      {nCapaciteApres<4>, 100, 1, 100},  {nCapaciteApres<4>, 101, 1, 101},
        {nCapaciteApres<4>, 102, 1, 121},  {nCapaciteApres<4>, 121, 1, 121},  {nCapaciteApres<4>, 122, 1, 141},
        {nCapaciteApres<256>, 102, 1, 121}, {nCapaciteApres<257>, 102, 1, 102}, {nCapaciteApres<300>, 150, 1, 150},
        {nCapaciteApres<8>, 1, 20, 20},     {nCapaciteApres<8>, 21, 20, 40},    {nCapaciteApres<8>, 150, 5, 150},
        {nCapaciteApres<4>, 3, 0, 3}, // a step below 1 grows by 1
    };
    // With step 1 and elements of up to 256 bytes, growth past a capacity of 100 goes by 20: the
    // 101st addition gives 101, the 102nd 101 + 20 = 121, the 122nd 141. At 257 bytes the step
    // stays 1, and a step of 5 is not raised either, so 150 additions end at exactly 150.
    for (const auto& k : tab) EXPECT_EQ(k.pfn(k.nAjouts, k.nPas), k.nCapacite) << k.nAjouts << " step " << k.nPas;
}

TEST(Tableau, Reserve) {
    CTTableau<int> tab(10);
    // The argument is free room beyond the current count, rounded up to whole steps: 25 with step
    // 10 gives 30. Later, 28 used plus 2 still fits in 30, but 28 plus 3 does not.
    tab.vReserve(25);
    EXPECT_EQ(tab.nGetCapacite(), 30);
    EXPECT_EQ(tab.nGetPas(), 10);
    EXPECT_EQ(tab.nGetNombre(), 0);
    for (int i = 0; i < 28; i++) tab.vAjoute(i);
    tab.vReserve(2); // covered: nothing
    EXPECT_EQ(tab.nGetCapacite(), 30);
    tab.vReserve(3); // short by 1: one step
    EXPECT_EQ(tab.nGetCapacite(), 40);
    tab.vReserve(0);
    tab.vReserve(-5);
    EXPECT_EQ(tab.nGetCapacite(), 40);
    // Sizes past 32 bits are refused before any allocation.
    tab.vReserve(INT_MAX);
    EXPECT_EQ(tab.nGetCapacite(), 40);
    EXPECT_EQ(tab.nGetNombre(), 28);
    EXPECT_EQ(tab[27], 27);
}

TEST(Tableau, InsertModifyDelete) {
    std::unique_ptr<CTTableau<int>> p(pRempli({1, 2, 3}));
    CTTableau<int>& tab = *p;
    tab.vInsere(0, 0);
    // An index equal to the count is accepted and appends: four elements are held here, so 9 goes
    // to index 4.
    tab.vInsere(9, 4);
    tab.vInsere(5, 2);
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{0, 1, 5, 2, 3, 9}));
    tab.vModifie(7, 1);
    tab.vSupprime(0);
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{7, 5, 2, 3, 9}));
    int nCapacite = tab.nGetCapacite();
    tab.vSupprime(4); // the last: only the count drops
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{7, 5, 2, 3}));
    EXPECT_EQ(tab.nGetCapacite(), nCapacite);
    // Reads past the count but within the capacity, to show that removing the last element leaves
    // its old value in the slot.
    EXPECT_EQ(tab.pDonnees()[4], 9);
    // Out of range: nothing.
    tab.vInsere(1, 5);
    tab.vInsere(1, -1);
    tab.vModifie(1, 4);
    tab.vSupprime(-1);
    tab.vSupprime(4);
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{7, 5, 2, 3}));
    EXPECT_EQ(tab.pGet(4), nullptr);
    EXPECT_EQ(tab.pGet(-1), nullptr);
    EXPECT_EQ(*tab.pGet(3), 3);
    tab.vRetireFin(3);
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{7}));
    // Asking to remove 5 when one is left empties the array instead of driving the count below
    // zero.
    tab.vRetireFin(5);
    EXPECT_EQ(tab.nGetNombre(), 0);
    EXPECT_EQ(tab.nGetCapacite(), nCapacite);
}

TEST(Tableau, OwnElementSurvivesGrowth) {
    // Adding or inserting one of the array's own elements while it reallocates.
    CTTableau<int> tab(1);
    for (int i = 0; i < 50; i++) tab.vAjoute(tab.bVide() ? 100 : tab[tab.nGetNombre() - 1] + 1);
    // The array must be full here, otherwise the next addition would not reallocate and the test
    // would prove nothing.
    ASSERT_EQ(tab.nGetNombre(), tab.nGetCapacite());
    tab.vAjoute(tab[0]);
    EXPECT_EQ(tab[50], 100);
    // tab[10] is 110. Inserting at 0 shifts every element, so the value has to be taken before the
    // move.
    tab.vInsere(tab[10], 0);
    EXPECT_EQ(tab[0], 110);
    tab.vInsere(tab[0], 5);
    EXPECT_EQ(tab[5], 110);
    // After the two insertions the array starts 110, 100, 101, 102, so the fill value is 102, read
    // from the very storage that the call replaces.
    tab.vInitialise(tab[3], 4);
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{102, 102, 102, 102}));
}

TEST(Tableau, InitialiseAdjustTransfer) {
    CTTableau<double> tab(20);
    tab.vInitialise(2.5, 3);
    EXPECT_EQ(tab.nGetNombre(), 3);
    // Initialising allocates exactly the requested count and ignores the step of 20; the step
    // counts again at the next growth, 5 + 20 = 25.
    EXPECT_EQ(tab.nGetCapacite(), 3);
    tab.vRemplit(1.0, 5); // replaces the storage held before
    EXPECT_EQ(tab.nGetCapacite(), 5);
    EXPECT_EQ(tab[4], 1.0);
    tab.vAjoute(3.0);
    EXPECT_EQ(tab.nGetCapacite(), 25);
    tab.vAjuste();
    EXPECT_EQ(tab.nGetCapacite(), 6);
    EXPECT_EQ(tab[5], 3.0);

    CTTableau<double> autre(7);
    autre.vAjoute(9.0);
    // The 9.0 held before is dropped and the six elements arrive, but the step of 7 stays with the
    // receiver. The source ends up without storage.
    autre.vTransfere(tab);
    EXPECT_EQ(autre.nGetNombre(), 6);
    EXPECT_EQ(autre[0], 1.0);
    EXPECT_EQ(autre.nGetPas(), 7);
    EXPECT_EQ(tab.nGetNombre(), 0);
    EXPECT_EQ(tab.nGetCapacite(), 0);
    EXPECT_EQ(tab.pDonnees(), nullptr);
    // Transferring to itself has to be recognised, or emptying the source would lose the elements.
    autre.vTransfere(autre);
    EXPECT_EQ(autre.nGetNombre(), 6);

    autre.vRetireFin(6);
    autre.vAjuste();
    EXPECT_EQ(autre.pDonnees(), nullptr);
    EXPECT_EQ(autre.nGetCapacite(), 0);
    double s = 0;
    // With a null block begin and end are equal, so the loop body does not run.
    for (double d : autre) s += d;
    EXPECT_EQ(s, 0);
}

TEST(Tableau, FailedAllocationKeepsEverything) {
    std::unique_ptr<CTTableau<int>> p(pRempli({1, 2, 3}));
    CTTableau<int>& tab = *p;
    ASSERT_EQ(tab.nGetCapacite(), 3);
    const int* pAvant = tab.pDonnees();
    {
        // Each call but vRetireFin needs a new block and must leave things as they were. Removing
        // from the end needs none, so the count still falls to 2.
        CEchecTasApres echec(0);
        tab.vAjoute(4);
        tab.vInsere(4, 0);
        tab.vReserve(10);
        tab.vInitialise(8, 2);
        tab.vRetireFin(1);
        tab.vAjuste(); // shrinking refused too
    }
    EXPECT_EQ(tab.pDonnees(), pAvant);
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{1, 2}));
    EXPECT_EQ(tab.nGetCapacite(), 3);
    // This one fits in the slot freed earlier; the next needs growth, which works again now that
    // the refusal has ended.
    tab.vAjoute(4);
    tab.vAjoute(5);
    EXPECT_EQ(tabContenu(tab), (std::vector<int>{1, 2, 4, 5}));

    CTTableau<int> vide(20);
    {
        CEchecTasApres echec(0);
        vide.vAjoute(1);
    }
    EXPECT_EQ(vide.nGetNombre(), 0);
    EXPECT_EQ(vide.nGetCapacite(), 0);
    EXPECT_EQ(vide.pDonnees(), nullptr);
}

namespace {

int gnDetruits = 0;

struct CObjet : CQXUnknown {
    ~CObjet() override { gnDetruits++; }
};

struct IStyle {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
};
struct CStyle : CImplInterfaceAddRefRelease<IStyle> {
    int nGetVersion() override { return 1; }
    ~CStyle() override { gnDetruits++; }
};

} // namespace

TEST(TableauPtr, ReleasingArrays) {
    gnDetruits = 0;
    auto* a = new CObjet;
    auto* b = new CObjet;
    a->nAddRef();
    // The array adopts one reference without adding its own, so the object survives the array with
    // a count of 1.
    a->nAddRef(); // held by the array and by us
    b->nAddRef();
    {
        CTTableauPtr_dwRelease<CObjet> tab;
        tab.vAjoute(a);
        // A null keeps its place in the array, and releasing the contents has to step over it.
        tab.vAjoute(nullptr);
        tab.vAjoute(b);
        EXPECT_EQ(tab.pElement(2), b);
        EXPECT_EQ(tab.pElement(1), nullptr);
        EXPECT_EQ(tab.pElement(3), nullptr);
    }
    EXPECT_EQ(gnDetruits, 1);
    EXPECT_EQ(a->nGetCompteur(), 1);
    EXPECT_EQ(a->dwRelease(), 0);
    EXPECT_EQ(gnDetruits, 2);

    CTTableauPtr_vRelease<IStyle> tab;
    tab.vAjoute(new CStyle);
    tab.vAjoute(new CStyle);
    // Releases both elements and frees the storage, yet the array stays usable for the next
    // addition.
    tab.vReleaseTout();
    EXPECT_EQ(gnDetruits, 4);
    EXPECT_EQ(tab.nGetNombre(), 0);
    EXPECT_EQ(tab.pDonnees(), nullptr);
    tab.vAjoute(new CStyle);
    tab.vLibere();
    EXPECT_EQ(gnDetruits, 5);

    // Taking over another array's elements releases the ones held before.
    CTTableauPtr<IStyle> plain;
    IStyle* s = new CStyle;
    plain.vAjoute(s);
    tab.vAjoute(new CStyle);
    // The CStyle already held is released and s changes owner without a count change. plain must
    // end up empty so that s has a single owner.
    tab.vTransfere(plain);
    EXPECT_EQ(gnDetruits, 6);
    EXPECT_EQ(tab.pElement(0), s);
    EXPECT_EQ(plain.nGetNombre(), 0);
}
