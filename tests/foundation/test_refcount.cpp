/*
 * Two families of counted objects are exercised here, one whose count starts at 0 and one whose
 * count starts at 1, along with the holders and releasers that give references back. Test classes
 * bump a shared counter in their destructors, so a test can tell exactly when the last release
 * deletes an object. One test also reads the count from raw memory, to pin down where it sits
 * behind the table pointers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <utility>

#include "foundation/refcount.h"

namespace {

// Shared by the tests below; those that read it set it to 0 first.
int gnDetruits = 0;

struct CObjet : CQXUnknown {
    ~CObjet() override { gnDetruits++; }
};

// This interface has no virtual destructor, so deletion has to go through the implementing class;
// the counter in CImplVersion shows that its destructor does run.
struct IVersionPremier {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
};

struct CImplVersion : CImplInterfaceAddRefRelease<IVersionPremier> {
    int nGetVersion() override { return 7; }
    ~CImplVersion() override { gnDetruits++; }
};

struct IAddRefPremier : IInterfaceAddRefRelease {
    virtual int nGetVersion() = 0;
};

struct CImplAddRef : CImplAddRefRelease<IAddRefPremier> {
    int nGetVersion() override { return 3; }
    ~CImplAddRef() override { gnDetruits++; }
};

} // namespace

TEST(RefCount, QXUnknownStartsAtZero) {
    gnDetruits = 0;
    auto* p = new CObjet;
    EXPECT_EQ(p->nGetCompteur(), 0);
    p->nAddRef();
    p->nAddRef();
    EXPECT_EQ(p->dwRelease(), 1);
    EXPECT_EQ(gnDetruits, 0);
    EXPECT_EQ(p->dwRelease(), 0);
    EXPECT_EQ(gnDetruits, 1);

    // Released without a first reference: the count goes to -1 and nothing is deleted.
    auto* q = new CObjet;
    EXPECT_EQ(q->dwRelease(), -1);
    EXPECT_EQ(gnDetruits, 1);
    // From -1 the two additions give 0 and then 1, so the next release reaches 0 and deletes.
    // Deletion depends on a release landing on 0, not on the count being low.
    q->nAddRef();
    q->nAddRef();
    EXPECT_EQ(q->dwRelease(), 0);
    EXPECT_EQ(gnDetruits, 2);
}

TEST(RefCount, AddRefReleaseStartsAtOne) {
    gnDetruits = 0;
    IVersionPremier* p = new CImplVersion;
    EXPECT_EQ(p->nGetVersion(), 7);
    EXPECT_EQ(p->vAddRef(), 2);
    p->vRelease();
    EXPECT_EQ(gnDetruits, 0);
    p->vRelease();
    EXPECT_EQ(gnDetruits, 1);

    IAddRefPremier* q = new CImplAddRef;
    EXPECT_EQ(q->nGetVersion(), 3);
    q->vRelease();
    EXPECT_EQ(gnDetruits, 2);
}

TEST(RefCount, Holders) {
    gnDetruits = 0;
    {
        auto* p = new CObjet;
        // The holder adopts a reference without adding one, so an object that starts at 0 needs
        // this call first. CImplVersion starts at 1 and goes in as it is.
        p->nAddRef();
        CTPtr_dwRelease<CObjet> h(p);
        CTPtr_vRelease<IVersionPremier> v(new CImplVersion);
        EXPECT_EQ(v->nGetVersion(), 7);
    }
    EXPECT_EQ(gnDetruits, 2);
}

TEST(RefCount, LayoutAcrossTheBoundary) {
    // Interface table pointer, then the CAddRefRelease part (table pointer, count).
    auto* p = new CImplAddRef;
    // Each static_cast moves the pointer to its own base part; as char pointers they can be
    // subtracted to give the offset in bytes.
    auto* pInterface = reinterpret_cast<char*>(static_cast<IAddRefPremier*>(p));
    auto* pCompteur = reinterpret_cast<char*>(static_cast<CAddRefRelease*>(p));
    EXPECT_EQ(pInterface, reinterpret_cast<char*>(p));
    EXPECT_EQ(pCompteur - pInterface, ptrdiff_t(sizeof(void*)));
    LONG n = 0;
    std::memcpy(&n, pCompteur + sizeof(void*), sizeof(n));
    EXPECT_EQ(n, 1);
    p->vRelease();

    auto* q = new CObjet;
    q->nAddRef();
    // A single table pointer comes before the count here, so the count is one pointer size from
    // the start of the object.
    std::memcpy(&n, reinterpret_cast<char*>(q) + sizeof(void*), sizeof(n));
    EXPECT_EQ(n, 1);
    q->dwRelease();
}

TEST(RefCount, Releasers) {
    gnDetruits = 0;
    auto* p = new CObjet;
    p->nAddRef();
    p->nAddRef();
    CTReleaser_dwRelease<CObjet>::vRelease(p);
    EXPECT_EQ(gnDetruits, 0);
    CTReleaser_dwRelease<CObjet>::vRelease(p);
    EXPECT_EQ(gnDetruits, 1);
    CTReleaser_vRelease<IVersionPremier>::vRelease(new CImplVersion);
    EXPECT_EQ(gnDetruits, 2);

    // Holders move their reference.
    auto* r = new CObjet;
    r->nAddRef();
    CTPtr_dwRelease<CObjet> h1(r);
    CTPtr_dwRelease<CObjet> h2(std::move(h1));
    // Were h1 to keep its pointer, r would be released twice, once by each holder.
    EXPECT_FALSE(h1);
    EXPECT_EQ(h2.get(), r);
    h2.vLibere();
    EXPECT_EQ(gnDetruits, 3);
}
