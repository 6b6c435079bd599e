// A stack and a doubly linked list with a cursor, of fixed-size elements copied in and out
// byte for byte, one heap block per node (foundation/heap.h). A node that cannot be had is
// not added: pEmpile answers null and vInsere leaves the list as it was.
#pragma once
#include <cstddef>
#include <iterator>
#include <type_traits>

#include "foundation/types.h"

class CTPile {
public:
    explicit CTPile(UINT nTailleElement) : m_nTailleElement(nTailleElement) {}
    CTPile(const CTPile&) = delete;
    CTPile& operator=(const CTPile&) = delete;
    ~CTPile() { vLibere(); }

    // Pushes a copy; answers the stored copy, which the caller may change in place.
    void* pEmpile(const void* pElement);
    // The top element, null when empty.
    void* pSommet() const { return m_pTete != nullptr ? m_pTete->pDonnees() : nullptr; }
    // Copies the top element into pBuffer (when not null) and drops it; 0 when empty.
    BOOL bDepile(void* pBuffer);
    // Frees every node from the top down.
    void vLibere();

    int nGetNombre() const { return m_nNombre; }
    bool bVide() const { return m_pTete == nullptr; }
    UINT nGetTailleElement() const { return m_nTailleElement; }

private:
    struct stNoeud {
        stNoeud* pDessous;
        void* pDonnees() { return this + 1; }
    };
    stNoeud* m_pTete = nullptr;
    UINT m_nTailleElement;
    LONG m_nNombre = 0;
};

class CListeDeBuffer {
protected:
    struct stNoeud {
        stNoeud* pSuivant;
        stNoeud* pPrecedent;
        void* pDonnees() { return this + 1; }
    };

public:
    explicit CListeDeBuffer(UINT nTailleElement) : m_nTailleElement(nTailleElement) {}
    CListeDeBuffer(const CListeDeBuffer&) = delete;
    CListeDeBuffer& operator=(const CListeDeBuffer&) = delete;
    ~CListeDeBuffer() { vVide(); }

    // The cursor's element; null when the list is empty or the cursor ran off the end.
    void* pGetCourant() const { return m_pCourant != nullptr ? m_pCourant->pDonnees() : nullptr; }
    // Next node (possibly off the end), index + 1; nothing without a cursor.
    void vAvance();
    // Moves to the next node and answers its element; null (cursor unchanged) at the end.
    void* pSuivant();
    // Moves the cursor to index i from the nearest of first, last and cursor; null (cursor
    // unchanged) when i is out of range.
    void* pPositionne(int i);
    // Inserts a copy before (bAvant) or after the cursor and puts the cursor on it. A cursor
    // that ran off the end stands after the last node.
    void vInsere(const void* pElement, BOOL bAvant);
    // Drops the cursor's node; the cursor goes to the previous node, else the new first.
    void vSupprimeCourant();
    // Frees every node; a list that only copied another's state lets go of it instead.
    void vVide();
    // Copies another list's state (nodes, cursor): the copy walks the same nodes but does
    // not own them, adds and deletes nothing, and freeing it leaves them to the owner.
    // Copying back into the owner restores a saved position.
    void vCopieEtat(const CListeDeBuffer& clAutre);

    int nGetNombre() const { return m_nNombre; }
    int nGetIndexCourant() const { return m_nIndexCourant; }
    bool bVide() const { return m_nNombre == 0; }
    UINT nGetTailleElement() const { return m_nTailleElement; }

protected:
    stNoeud* m_pPremier = nullptr;
    stNoeud* m_pDernier = nullptr;
    stNoeud* m_pCourant = nullptr;
    UINT m_nTailleElement;
    LONG m_nNombre = 0;
    LONG m_nIndexCourant = -1;
    // False for a list that holds a copy of another's state.
    bool m_bProprietaire = true;
};

// Typed faces, for records and pointers.
template <class T> class CTPileDe : public CTPile {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied byte for byte");
    static_assert(alignof(T) <= alignof(void*), "an element follows a one-pointer node header");

public:
    CTPileDe() : CTPile(sizeof(T)) {}
    T* pEmpile(const T& x) { return static_cast<T*>(CTPile::pEmpile(&x)); }
    T* pSommet() const { return static_cast<T*>(CTPile::pSommet()); }
    BOOL bDepile(T& x) { return CTPile::bDepile(&x); }
    BOOL bDepile() { return CTPile::bDepile(nullptr); }
};

template <class T> class CTListeDe : public CListeDeBuffer {
    static_assert(std::is_trivially_copyable_v<T>, "elements are copied byte for byte");

public:
    CTListeDe() : CListeDeBuffer(sizeof(T)) {}
    T* pGetCourant() const { return static_cast<T*>(CListeDeBuffer::pGetCourant()); }
    T* pSuivant() { return static_cast<T*>(CListeDeBuffer::pSuivant()); }
    T* pPositionne(int i) { return static_cast<T*>(CListeDeBuffer::pPositionne(i)); }
    void vInsere(const T& x, BOOL bAvant) { CListeDeBuffer::vInsere(&x, bAvant); }
    void vAjouteFin(const T& x) {
        pPositionne(m_nNombre - 1);
        CListeDeBuffer::vInsere(&x, FALSE);
    }

    // First to last, without moving the cursor.
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = T*;
        using reference = T&;
        iterator() = default;
        explicit iterator(stNoeud* p) : m_p(p) {}
        T& operator*() const { return *static_cast<T*>(m_p->pDonnees()); }
        T* operator->() const { return static_cast<T*>(m_p->pDonnees()); }
        iterator& operator++() {
            m_p = m_p->pSuivant;
            return *this;
        }
        iterator operator++(int) {
            iterator t = *this;
            m_p = m_p->pSuivant;
            return t;
        }
        bool operator==(const iterator&) const = default;

    private:
        stNoeud* m_p = nullptr;
    };
    iterator begin() const { return iterator(m_pPremier); }
    iterator end() const { return iterator(); }
};
