// Small value records shared by the subsystems: an owned heap byte block, the integer
// rectangle in position-and-size form, and the drawing parameters of a text run.
#pragma once
#include <cstddef>

#include "foundation/couleur.h"
#include "foundation/types.h"

class CSimpleConstBufferBase {
public:
    virtual ~CSimpleConstBufferBase() = default;
    const void* pGetDonnees() const { return m_pDonnees; }
    int nGetTaille() const { return m_nTaille; }

protected:
    void* m_pDonnees = nullptr;
    LONG m_nTaille = 0;
};

class CSimpleBufferBase : public CSimpleConstBufferBase {
public:
    void* pGetDonnees() { return m_pDonnees; }
    using CSimpleConstBufferBase::pGetDonnees;
    virtual void vRedimensionne(int n) = 0;
};

// A heap block of exactly its size (standard heap, foundation/heap.h). A block that cannot be
// had leaves no data and size 0.
class CSimpleBuffer : public CSimpleBufferBase {
public:
    CSimpleBuffer() = default;
    CSimpleBuffer(const void* p, int n) { vAffecte(p, n); }
    CSimpleBuffer(const CSimpleBuffer& clAutre) { vAffecte(clAutre.m_pDonnees, clAutre.m_nTaille); }
    CSimpleBuffer& operator=(const CSimpleBuffer& clAutre) {
        vAffecte(clAutre.m_pDonnees, clAutre.m_nTaille);
        return *this;
    }
    CSimpleBuffer(CSimpleBuffer&& clAutre) noexcept;
    CSimpleBuffer& operator=(CSimpleBuffer&& clAutre) noexcept;
    ~CSimpleBuffer() override;

    // The same size keeps the data; another size gives n new bytes of undefined content
    // (none for 0 or less).
    void vRedimensionne(int n) override;
    // vRedimensionne(n), then a copy of n bytes; the bytes may lie in this buffer.
    void vAffecte(const void* p, int n);
};

struct stRECTANGLE {
    LONG x;
    LONG y;
    LONG nLargeur;
    LONG nHauteur;

    // Position-and-size arithmetic wraps like 32-bit machine words, so that a RECT converted
    // in and out is always the same RECT.
    void vVide() { x = y = nLargeur = nHauteur = 0; }
    void vSet(const POINT& pt, LONG nL, LONG nH) {
        x = pt.x;
        y = pt.y;
        nLargeur = nL;
        nHauteur = nH;
    }
    void vSetBords(LONG nGauche, LONG nHaut, LONG nDroite, LONG nBas) {
        x = nGauche;
        y = nHaut;
        nLargeur = nEcart(nDroite, nGauche);
        nHauteur = nEcart(nBas, nHaut);
    }
    void vDepuisRECT(const RECT& rc) { vSetBords(rc.left, rc.top, rc.right, rc.bottom); }
    void vVersRECT(RECT& rc) const {
        rc.left = x;
        rc.top = y;
        rc.right = nSomme(x, nLargeur);
        rc.bottom = nSomme(y, nHauteur);
    }
    void vDecale(LONG dx, LONG dy) {
        x = nSomme(x, dx);
        y = nSomme(y, dy);
    }

private:
    static LONG nSomme(LONG a, LONG b) { return LONG(uint32_t(a) + uint32_t(b)); }
    static LONG nEcart(LONG a, LONG b) { return LONG(uint32_t(a) - uint32_t(b)); }
};
static_assert(sizeof(stRECTANGLE) == 16);

// The drawing parameters the painter receives with each text run; it starts with its own size.
// The fields without a name here belong to the painter; the module only fills their defaults.
struct stPARAMDESSIN {
    DWORD dwTaille;
    LONG n4, n8, n12, n16, n20, n24, n28;
    DWORD clrTexte;
    BYTE byOpacite;
    BYTE abyReserve[3];
    LONG n40, n44, n48, n52, n56, n60, n64, n68;

    stPARAMDESSIN() { vInitialise(); }
    void vInitialise();
    // 254 at the opacity byte when the record is long enough to have it.
    void vSetOpacite254() {
        if (dwTaille > 43) byOpacite = 254;
    }
};
static_assert(sizeof(stPARAMDESSIN) == 72);
static_assert(offsetof(stPARAMDESSIN, clrTexte) == 32 && offsetof(stPARAMDESSIN, byOpacite) == 36 &&
              offsetof(stPARAMDESSIN, n40) == 40 && offsetof(stPARAMDESSIN, n68) == 68);
