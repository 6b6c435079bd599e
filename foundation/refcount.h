// The two reference-counting families: CQXUnknown for the module's own objects (born at 0,
// the first holder adds the first reference) and CAddRefRelease for objects handed across
// the module boundary through interfaces (born at 1).
#pragma once
#include <atomic>

#include "foundation/types.h"

class CQXUnknown {
public:
    CQXUnknown() = default;
    CQXUnknown(const CQXUnknown&) = delete;
    CQXUnknown& operator=(const CQXUnknown&) = delete;
    virtual ~CQXUnknown() = default;

    // Interlocked decrement; deletes the object at 0 and answers the remaining count.
    virtual LONG dwRelease() {
        LONG n = m_nCompteur.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }
    LONG nAddRef() { return m_nCompteur.fetch_add(1) + 1; }
    LONG nGetCompteur() const { return m_nCompteur.load(); }

protected:
    std::atomic<LONG> m_nCompteur{0};
};

class CAddRefReleaseNoCheck {
public:
    CAddRefReleaseNoCheck() = default;
    CAddRefReleaseNoCheck(const CAddRefReleaseNoCheck&) = delete;
    CAddRefReleaseNoCheck& operator=(const CAddRefReleaseNoCheck&) = delete;
    virtual ~CAddRefReleaseNoCheck() = default;

    LONG vAddRef() { return m_nCompteur.fetch_add(1) + 1; }
    LONG vRelease() {
        LONG n = m_nCompteur.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }
    LONG nGetCompteur() const { return m_nCompteur.load(); }

protected:
    std::atomic<LONG> m_nCompteur{1};
};

class CAddRefRelease : public CAddRefReleaseNoCheck {};

// Table pointer, then the count: the layout the runtime and the sibling modules share.
static_assert(sizeof(CQXUnknown) == 2 * sizeof(void*));
static_assert(sizeof(CAddRefRelease) == 2 * sizeof(void*));

// Interfaces whose first two operations are add-reference and release. Objects are never
// deleted through an interface, so it has no destructor slot.
struct IInterfaceAddRefRelease {
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;

protected:
    ~IInterfaceAddRefRelease() = default;
};

// Fills an interface's add-reference and release slots from CAddRefRelease; the interface
// comes first in the object, the counting part second.
template <class I> class CImplAddRefRelease : public I, public CAddRefRelease {
public:
    LONG vAddRef() override { return CAddRefRelease::vAddRef(); }
    LONG vRelease() override { return CAddRefRelease::vRelease(); }
};

// The same for either order of slots: I declares vAddRef and vRelease (after its version
// number, or first).
template <class I, class B = CAddRefRelease> class CImplInterfaceAddRefRelease : public I, public B {
public:
    LONG vAddRef() override { return B::vAddRef(); }
    LONG vRelease() override { return B::vRelease(); }
};

// Release policies of the owning containers: CQXUnknown::dwRelease, or the interface's release.
template <class T> struct CTReleaser_dwRelease {
    static void vRelease(T* p) { p->dwRelease(); }
};
template <class T> struct CTReleaser_vRelease {
    static void vRelease(T* p) { p->vRelease(); }
};

// Holds one reference for a scope (the pointer given already carries it) and gives it back
// through the release policy R.
template <class T, class R> class CTPtrRelease {
public:
    explicit CTPtrRelease(T* p = nullptr) : m_p(p) {}
    CTPtrRelease(const CTPtrRelease&) = delete;
    CTPtrRelease& operator=(const CTPtrRelease&) = delete;
    CTPtrRelease(CTPtrRelease&& o) noexcept : m_p(o.pDetache()) {}
    ~CTPtrRelease() { vLibere(); }
    void vLibere() {
        if (m_p != nullptr) R::vRelease(m_p);
        m_p = nullptr;
    }
    void vAffecte(T* p) {
        vLibere();
        m_p = p;
    }
    T* pDetache() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }
    T* operator->() const { return m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p;
};

// A CQXUnknown reference, released through dwRelease.
template <class T> using CTPtr_dwRelease = CTPtrRelease<T, CTReleaser_dwRelease<T>>;
// A reference on a version-first interface (release in its third slot).
template <class T> using CTPtr_vRelease = CTPtrRelease<T, CTReleaser_vRelease<T>>;
