// Small value records shared by the subsystems and the painting component: an owned heap byte
// block, the integer rectangle in position-and-size form, the drawing parameters of a text run,
// the parameters of picture data operations, the line description and the square matrix.
#pragma once
#include <cstddef>
#include <cstdlib>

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

// The parameters of the painting component's picture data operations (save and load).
// Pointers keep their native width; the size word is the record's own size.
struct stPARAMIMAGE {
    DWORD dwTaille;
    LONG nMoinsUn;
    DWORD dwCouleur;
    DWORD adwReserve[3];
    void* pImage;        // the picture (IImage*) during a data operation
    LONG nFormat;        // what the picture answered for (1, 1); 2 PNG, 32 BMP
    DWORD dwReserve2;
    WORD wOpacite;
    WORD wLibre;         // left as it was
    DWORD dwReserve3;
    void* pSortie;       // output block owned by the record (std::malloc), null at first
    DWORD dwReserve4;

    static constexpr LONG FORMAT_PNG = 2;
    static constexpr LONG FORMAT_BMP = 32;

    stPARAMIMAGE() : wLibre(0) { vInitialise(); }
    stPARAMIMAGE(const stPARAMIMAGE&) = delete;
    stPARAMIMAGE& operator=(const stPARAMIMAGE&) = delete;
    ~stPARAMIMAGE() { vLibere(); }

    void vInitialise() {
        dwTaille = sizeof(stPARAMIMAGE);
        nMoinsUn = -1;
        dwCouleur = 0x00FF00FF;
        adwReserve[0] = adwReserve[1] = adwReserve[2] = 0;
        pImage = nullptr;
        nFormat = FORMAT_PNG;
        dwReserve2 = 0;
        wOpacite = 255;
        dwReserve3 = 0;
        pSortie = nullptr;
        dwReserve4 = 0;
    }
    void vLibere() {
        std::free(pSortie);
        pSortie = nullptr;
    }
};
static_assert(offsetof(stPARAMIMAGE, pImage) == 24 && offsetof(stPARAMIMAGE, nFormat) == 24 + sizeof(void*));
static_assert(sizeof(void*) != 8 || (offsetof(stPARAMIMAGE, pSortie) == 48 && sizeof(stPARAMIMAGE) == 64));

// The line description handed to the painting component for lines and frames (64 bytes).
struct stDESCTRAIT {
    DWORD dwTaille;
    LONG nStyle;       // 6: no line
    LONG nEpaisseur;
    DWORD clrCouleur;
    DWORD dwReserve1;
    BYTE byOpacite;
    BYTE abyLibre[3];  // not written
    DWORD dwReserve2;
    DWORD dwMot;       // 2, read by the painting component
    double dMot;       // 10.0, read by the painting component
    DWORD adwReserve3[3];
    DWORD dwLibre;     // not written
    double dEpaisseur;

    static constexpr LONG STYLE_AUCUN = 6;

    void vInitDefaut() { vRemplit(0, 1, gclrDefaut); }
    void vInit(LONG nStyleTrait, LONG nEpaisseurTrait, const DWORD* pclrCouleur) {
        vRemplit(nStyleTrait, nEpaisseurTrait, pclrCouleur ? *pclrCouleur : gclrDefaut);
    }
    // 6 (no line) for a no-colour value or a width of 0 or less, else the line style.
    LONG nGetStyleEffectif() const {
        if (clrCouleur == COULEUR_INDEFINIE || clrCouleur == COULEUR_AUCUNE || nEpaisseur <= 0) return STYLE_AUCUN;
        return nStyle;
    }

private:
    void vRemplit(LONG nStyleTrait, LONG nEpaisseurTrait, DWORD clr) {
        dwTaille = 64;
        nStyle = nStyleTrait;
        nEpaisseur = nEpaisseurTrait;
        clrCouleur = clr;
        dwReserve1 = 0;
        byOpacite = 255;
        dwReserve2 = 0;
        dwMot = 2;
        dMot = 10.0;
        adwReserve3[0] = adwReserve3[1] = adwReserve3[2] = 0;
        dEpaisseur = double(nEpaisseurTrait);
    }
};
static_assert(sizeof(stDESCTRAIT) == 64);
static_assert(offsetof(stDESCTRAIT, byOpacite) == 20 && offsetof(stDESCTRAIT, dwMot) == 28 &&
              offsetof(stDESCTRAIT, dMot) == 32 && offsetof(stDESCTRAIT, adwReserve3) == 40 &&
              offsetof(stDESCTRAIT, dEpaisseur) == 56);

// A square matrix of doubles of at most 4 by 4: n rows of n values, row after row.
struct stMATRICE {
    double adValeurs[16];
    LONG nDimension;

    void vInitialise(LONG n) {
        nDimension = (n < 0) ? 0 : (n > 4 ? 4 : n);
        for (double& d : adValeurs) d = 0.0;
    }
    void vCopie(const stMATRICE& clAutre) { *this = clAutre; }
    double* pGetLigne(int i) { return adValeurs + i * nDimension; }
    const double* pGetLigne(int i) const { return adValeurs + i * nDimension; }
    // The process-wide 3 by 3 zero and identity matrices.
    static const stMATRICE* pGetNulle() {
        static const stMATRICE m = [] {
            stMATRICE r;
            r.vInitialise(3);
            return r;
        }();
        return &m;
    }
    static const stMATRICE* pGetIdentite() {
        static const stMATRICE m = [] {
            stMATRICE r = *pGetNulle();
            for (int i = 0; i < 3; ++i) r.pGetLigne(i)[i] = 1.0;
            return r;
        }();
        return &m;
    }
    // The identity with (dx, dy) as translation.
    static stMATRICE translation(double dx, double dy) {
        stMATRICE r = *pGetIdentite();
        r.pGetLigne(0)[2] = dx;
        r.pGetLigne(1)[2] = dy;
        return r;
    }
};
static_assert(sizeof(stMATRICE) == 136);
