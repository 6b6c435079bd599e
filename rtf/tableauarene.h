// A pointer array whose storage a model's arena places (rtf/arenertf.h): a row's cells and a
// cell's contents are a few pointers each, and a heap block apiece cost a malloc and a free per
// cell. Without an arena, and once larger than the arena's objects, the storage is on the heap.
// Capacities grow exactly as the plain array's do.
//
// The storage is not the plain heap's: the array is never handed to code that frees or takes
// its storage (vTransfere is refused); reading it as a CTTableauPtr is fine.
#pragma once
#include <climits>
#include <cstdint>
#include <cstring>

#include "foundation/tableau.h"
#include "rtf/arenertf.h"

template <class T> class CTTableauPtrArene : public CTTableauPtr<T> {
    using Base = CTTableauPtr<T>;

public:
    explicit CTTableauPtrArene(int nPas) : Base(nPas) {}
    CTTableauPtrArene(const CTTableauPtrArene&) = delete;
    CTTableauPtrArene& operator=(const CTTableauPtrArene&) = delete;
    ~CTTableauPtrArene() override { vLibere(); }

    // Where growths place the storage from now on (null: the heap). Placing is for the
    // arena's thread only: a model's arrays grow while it is built.
    void vSetArene(CAreneRTF* pArene) { m_pArene = pArene; }

    void vLibere() {
        CAreneRTF::vLibere(this->m_pDonnees);
        this->m_pDonnees = nullptr;
        this->m_nNombre = 0;
        this->m_nCapacite = 0;
    }
    void vTransfere(CTTableau<T*>&) = delete;
    // With room left, the pointer is stored at once (the plain array copies it by its size).
    void vAjoute(T* const& p) {
        if (this->m_nNombre < this->m_nCapacite) [[likely]] {
            this->pDonnees()[this->m_nNombre++] = p;
            return;
        }
        Base::vAjoute(p);
    }

    void vAgrandit() override {
        int64_t nPas = this->m_nPas;
        if (nPas == 1 && this->m_nCapacite > 100) nPas = 20;
        const int64_t nCapacite = int64_t(this->m_nCapacite) + nPas;
        if (nCapacite > INT_MAX) return;
        void* p = CAreneRTF::pAgrandit(this->m_pDonnees, size_t(this->m_nCapacite) * sizeof(T*),
                                       size_t(nCapacite) * sizeof(T*), m_pArene);
        // Refused: the old block, and with it the content, stays as it was.
        if (p == nullptr) return;
        this->m_pDonnees = p;
        this->m_nCapacite = LONG(nCapacite);
    }
    void vInitialise(const void* pElement, int n) override {
        if (n <= 0) {
            vLibere();
            return;
        }
        // The new block is filled before the old one goes: the element may lie in it.
        auto* p = static_cast<T**>(m_pArene != nullptr ? m_pArene->pAlloue(size_t(n) * sizeof(T*))
                                                       : CAreneRTF::pAlloueTas(size_t(n) * sizeof(T*)));
        if (p == nullptr) return;
        for (int i = 0; i < n; i++) std::memcpy(p + i, pElement, sizeof(T*));
        CAreneRTF::vLibere(this->m_pDonnees);
        this->m_pDonnees = p;
        this->m_nNombre = this->m_nCapacite = n;
    }
    void vRemplit(const void* pElement, int n) override { CTTableauPtrArene::vInitialise(pElement, n); }
    void vAjuste() override {
        if (this->m_nNombre == 0) {
            vLibere();
            return;
        }
        if (this->m_nCapacite == this->m_nNombre) return;
        void* p = CAreneRTF::pAgrandit(this->m_pDonnees, size_t(this->m_nCapacite) * sizeof(T*),
                                       size_t(this->m_nNombre) * sizeof(T*), m_pArene);
        if (p == nullptr) return;
        this->m_pDonnees = p;
        this->m_nCapacite = this->m_nNombre;
    }

private:
    CAreneRTF* m_pArene = nullptr;
};
