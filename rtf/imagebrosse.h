// The module's side of the painting component "MainPnt": obtaining it, the picture reference
// that loads on first use, painters and picture objects, and the brush records painters read.
#pragma once
#include "foundation/records.h"
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "platform/paint/peinture.h"

// The painting component (47, 61, "MainPnt") from the runtime's service object, with a
// reference the caller gives back with vLibere; null when the runtime has none.
IComposantePeinture* pGetComposantePeinture();

// A picture of the painting component, loaded from its source on first use, or a picture given
// by the caller (not owned, used first).
struct stREFIMAGE {
    const void* pSource = nullptr; // data, or a name or handle the component understands
    DWORD dwTaille = 0;            // size of the source data; 0 when the source is not data
    DWORD adwReserve[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    DWORD dwFlags = 0;
    IObjet* pImageChargee = nullptr; // owned: one reference
    IObjet* pImageDonnee = nullptr;  // not owned
    DWORD adwFin[2] = {0, 0};

    explicit stREFIMAGE(const void* pSourceImage) : pSource(pSourceImage) {}
    explicit stREFIMAGE(IObjet* pImage) : pImageDonnee(pImage) {}
    stREFIMAGE(const stREFIMAGE&) = delete;
    stREFIMAGE& operator=(const stREFIMAGE&) = delete;
    ~stREFIMAGE() { vLibere(); }

    // Releases the loaded picture and forgets it.
    void vLibere();
    // The given picture, else the loaded one, else one loaded now (null when that fails).
    IObjet* pGetImage();
    // pGetImage with a reference for the caller.
    IObjet* pGetImageRef();
    // Loads from the source through the component: from memory (operation 22) when the size
    // is set and differs from the source word, else from the source itself (operation 7).
    IObjet* pChargeImage();
};

// A painter of the component (operation 9), null without the component.
IPeintre* pCreePeintre(const SIZE* pTaille, int nGenre);
// A new picture object (operation 19), null without the component.
IImage* pCreeImage(const void* pSource);
// The process-wide 1 x 1 painter, made once (size {1, 1}, kind 0) and kept to process end.
void vCreePeintreReference();
// The reference painter, made when it does not exist yet; null without the component.
IPeintre* pGetPeintreReference();

// Solid brush: after the table pointer, the record painters read (size word 24, as counted on
// the 32-bit layout; style 6; colour; opacity 255).
class CBrosse : public stDESCBROSSESOLIDE {
public:
    CBrosse() : CBrosse(gclrDefaut) {}
    explicit CBrosse(const DWORD* pclrCouleur) : CBrosse(pclrCouleur ? *pclrCouleur : gclrDefaut) {}
    CBrosse(const CBrosse&) = default;
    CBrosse& operator=(const CBrosse&) = default;
    virtual ~CBrosse() = default;

private:
    explicit CBrosse(DWORD clr) {
        dwTaille = kTailleBrosseSolide;
        dwMot = 0;
        nStyle = 6;
        clrCouleur = clr;
        byOpacite = 255;
    }
};

// Gradient brush. Its first word is 0; its second word is the byte offset of its colour from
// the record start, so that a painter finds the colour and opacity without knowing the rest.
class CBrosseGenerique : public stDESCBROSSE {
public:
    struct CPointControle {
        double dPosition;
        DWORD clrCouleur;
        BYTE byOpacite;
        BYTE abyLibre[3];
    };
    static_assert(sizeof(CPointControle) == 16);

    CBrosseGenerique(const DWORD* pclrCouleur, BYTE byOpacite);
    CBrosseGenerique(const CBrosseGenerique&) = delete;
    CBrosseGenerique& operator=(const CBrosseGenerique&) = delete;
    ~CBrosseGenerique() = default; // the control points go with their table

    DWORD m_adwReserve[8];
    DWORD m_adwMots[3];
    CTTableau<CPointControle> m_tabPoints{1};
    DWORD m_clrCouleur;
    BYTE m_byOpacite;
    stMATRICE m_matrice;
    DWORD m_dwZero = 0;
    DWORD m_dwUn = 1;
};
