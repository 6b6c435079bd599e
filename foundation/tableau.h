// Growable arrays of fixed-size elements, copied in and out byte for byte, on the standard
// heap (foundation/heap.h). Elements are plain records or pointers; no constructor or
// destructor of theirs ever runs, except that the releasing pointer arrays release them.
//
// A growth that cannot get memory keeps the array as it was (storage, content, count and
// capacity), and the operation that needed it adds nothing. Operations given an index out of
// range do nothing; operator[] only asserts, pGet/pAdresse answer null.
#pragma once
#include <cassert>
#include <cstdint>
#include <type_traits>

#include "foundation/heap.h"
#include "foundation/refcount.h"
#include "foundation/types.h"

class CTableauDeBuffer {
public:
    // A step below 1 is taken as 1.
    CTableauDeBuffer(UINT nTailleElement, int nPas);
    CTableauDeBuffer(const CTableauDeBuffer&) = delete;
    CTableauDeBuffer& operator=(const CTableauDeBuffer&) = delete;

    // Slot order: grow, destructor, initialise, adjust, fill.
    // One grow step more capacity: the step, or 20 for a step of 1 once the capacity
    // exceeds 100 and elements are at most 256 bytes.
    virtual void vAgrandit();
    virtual ~CTableauDeBuffer();
    // New storage of n copies of the element; count = capacity = n (n <= 0: no storage).
    virtual void vInitialise(const void* pElement, int n);
    // Shrinks the storage to the count (no storage for 0).
    virtual void vAjuste();
    virtual void vRemplit(const void* pElement, int n);

    // Frees the storage; count and capacity 0.
    void vLibere();
    // Room for n more elements in a single growth (a multiple of the step).
    void vReserve(int n);
    void vAjoute(const void* pElement);
    // 0 <= nIndex <= count; the elements from nIndex on move one place up.
    void vInsere(const void* pElement, int nIndex);
    void vModifie(const void* pElement, int nIndex);
    void vSupprime(int nIndex);
    // Drops the last n elements (at most the count); nothing is freed.
    void vRetireFin(int n);
    // Takes the other's storage, count and capacity, freeing its own; the other is left
    // with none. Arrays of different element sizes are left alone.
    void vTransfere(CTableauDeBuffer& clAutre);

    int nGetNombre() const { return m_nNombre; }
    int nGetCapacite() const { return m_nCapacite; }
    int nGetPas() const { return m_nPas; }
    UINT nGetTailleElement() const { return m_nTailleElement; }
    bool bVide() const { return m_nNombre == 0; }
    bool bIndexValide(int nIndex) const { return nIndex >= 0 && nIndex < m_nNombre; }
    // Address of element nIndex, null when out of range.
    void* pAdresse(int nIndex) { return bIndexValide(nIndex) ? pOctet(nIndex) : nullptr; }
    const void* pAdresse(int nIndex) const { return bIndexValide(nIndex) ? pOctet(nIndex) : nullptr; }
    void* pGetDonnees() { return m_pDonnees; }
    const void* pGetDonnees() const { return m_pDonnees; }

protected:
    BYTE* pOctet(int nIndex) const { return static_cast<BYTE*>(m_pDonnees) + size_t(nIndex) * m_nTailleElement; }
    // Grows when full; true when there is room for one more element.
    bool bPlace();
    // The element's offset in the storage when it lies there, else -1.
    int64_t nDecalageInterne(const void* pElement) const;

    UINT m_nTailleElement;
    LONG m_nNombre = 0;
    LONG m_nCapacite = 0;
    LONG m_nPas;
    void* m_pDonnees = nullptr;
};

// Typed face: element size sizeof(T).
template <class T> class CTTableau : public CTableauDeBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied byte for byte");

public:
    explicit CTTableau(int nPas = 20) : CTableauDeBuffer(sizeof(T), nPas) {}

    using CTableauDeBuffer::vInitialise;
    using CTableauDeBuffer::vRemplit;
    void vInitialise(const T& x, int n) { CTableauDeBuffer::vInitialise(&x, n); }
    void vRemplit(const T& x, int n) { CTableauDeBuffer::vRemplit(&x, n); }
    void vAjoute(const T& x) { CTableauDeBuffer::vAjoute(&x); }
    void vInsere(const T& x, int nIndex) { CTableauDeBuffer::vInsere(&x, nIndex); }
    void vModifie(const T& x, int nIndex) { CTableauDeBuffer::vModifie(&x, nIndex); }
    void vTransfere(CTTableau& clAutre) { CTableauDeBuffer::vTransfere(clAutre); }

    T& operator[](int nIndex) {
        assert(bIndexValide(nIndex));
        return pDonnees()[nIndex];
    }
    const T& operator[](int nIndex) const {
        assert(bIndexValide(nIndex));
        return pDonnees()[nIndex];
    }
    // Element nIndex, null when out of range.
    T* pGet(int nIndex) { return bIndexValide(nIndex) ? pDonnees() + nIndex : nullptr; }
    const T* pGet(int nIndex) const { return bIndexValide(nIndex) ? pDonnees() + nIndex : nullptr; }

    T* pDonnees() { return static_cast<T*>(m_pDonnees); }
    const T* pDonnees() const { return static_cast<const T*>(m_pDonnees); }
    T* begin() { return pDonnees(); }
    T* end() { return pDonnees() + m_nNombre; }
    const T* begin() const { return pDonnees(); }
    const T* end() const { return pDonnees() + m_nNombre; }
};

// An array of T* that owns nothing but its storage.
template <class T> class CTTableauPtr : public CTTableau<T*> {
public:
    explicit CTTableauPtr(int nPas = 20) : CTTableau<T*>(nPas) {}
    // The pointer at nIndex, null when out of range.
    T* pElement(int nIndex) const {
        T* const* pp = CTTableau<T*>::pGet(nIndex);
        return pp != nullptr ? *pp : nullptr;
    }
};

// An array of T* owning one reference on each element: clearing and destruction release
// every non-null element through the policy R (CTReleaser_dwRelease or CTReleaser_vRelease).
template <class T, class R> class CTTableauPtr_ReleaseMeth : public CTTableauPtr<T> {
public:
    explicit CTTableauPtr_ReleaseMeth(int nPas = 20) : CTTableauPtr<T>(nPas) {}
    ~CTTableauPtr_ReleaseMeth() override { vReleaseTout(); }

    // Releases every non-null element, count 0, storage freed. The array is emptied before
    // the releases, so an element's destruction never sees it half cleared.
    void vReleaseTout() {
        T** pp = this->pDonnees();
        int n = this->m_nNombre;
        this->m_pDonnees = nullptr;
        this->m_nNombre = 0;
        this->m_nCapacite = 0;
        for (int i = 0; i < n; i++)
            if (pp[i] != nullptr) R::vRelease(pp[i]);
        ::vLibereTas(pp);
    }
    // Clearing releases the elements too.
    void vLibere() { vReleaseTout(); }
    void vTransfere(CTTableau<T*>& clAutre) {
        if (&clAutre == this) return;
        vReleaseTout();
        CTableauDeBuffer::vTransfere(clAutre);
    }
};

template <class T> using CTTableauPtr_dwRelease = CTTableauPtr_ReleaseMeth<T, CTReleaser_dwRelease<T>>;
template <class T> using CTTableauPtr_vRelease = CTTableauPtr_ReleaseMeth<T, CTReleaser_vRelease<T>>;
