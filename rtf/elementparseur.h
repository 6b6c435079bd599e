// One laid-out element as a display parser hands it to its consumers: its rectangle in
// destination units, whether it is a page break, its characters in the source text, and
// the side that fits its kind (text, picture, table-cell frame, coloured tabulation,
// polyline or polygon). The RTF and the HTML display parsers both implement it.
//
// IElementParseur answers its version (4) first, then add-reference and release. The
// sides have no reference operations of their own (except the polygon side): they live as
// long as their element. Slot order is the interface.
#pragma once
#include <cstdint>

#include "foundation/records.h"
#include "foundation/types.h"
#include "platform/paint/peinture.h"

class CDescPolice;
class IDestinationParseur;
class IElementParseurCadre;
class IElementParseurImage;
class IElementParseurPolygone;
class IElementParseurTab;
class IElementParseurTexte;

// Characters of an element in the source text; {-1, 0} for what holds none (a frame).
struct stPLAGECARACT {
    LONG nDebut;
    LONG nNombre;
};

class IElementParseur {
public:
    static constexpr int kVersion = 4;

    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    // The last release destroys the element; answers the remaining count.
    virtual LONG vRelease() = 0;
    virtual void vGetRect(RECT* prc) = 0;
    // Each side, or null when the element is of another kind.
    virtual IElementParseurTexte* pGetTexte() = 0;
    virtual IElementParseurImage* pGetImage() = 0;
    virtual IElementParseurCadre* pGetCadre() = 0;
    virtual IElementParseurTab* pGetTab() = 0;
    virtual IElementParseurPolygone* pGetPolygone() = 0;
    virtual int bEstSautDePage() = 0;
    virtual void vGetPlageCaract(stPLAGECARACT* pPlage) = 0;

protected:
    ~IElementParseur() = default;
};

class IElementParseurTexte {
public:
    // Never null ("" when empty).
    virtual const char16_t* psGetTexte() = 0;
    // 0x00BBGGRR, or -1 when none.
    virtual DWORD dwGetCouleurTexte() = 0;
    virtual DWORD dwGetCouleurFond() = 0;
    virtual void vGetPolice(CDescPolice* pPolice) = 0;
    // Per-character widths in destination units, or null when the element has none.
    virtual const int* pGetLargeursCaract() = 0;
    // The painter's outline path of the text with a reference for the caller, and the font's
    // ascent; null without a destination or painter.
    virtual IObjet* vDessineTexte(IDestinationParseur* pDestination, int* pnAscendante) = 0;

protected:
    ~IElementParseurTexte() = default;
};

class IElementParseurImage {
public:
    // The decoded picture bytes.
    virtual void vGetDonnees(CSimpleBuffer* pSortie) = 0;
    // The picture object with a new reference, null when none.
    virtual IImage* pGetImage() = 0;
    // The picture's name, or null.
    virtual const char16_t* psGetNom() = 0;
    // The element's rectangle with its left-top corner at (0, 0).
    virtual void vGetRectSource(RECT* prc) = 0;
    // Where the picture's text lies in the source and how many characters it has.
    virtual void vGetPlageSource(int64_t* pnPosition, int* pnLongueur) = 0;

protected:
    ~IElementParseurImage() = default;
};

// Sides numbered 0 top, 1 right, 2 bottom, 3 left.
class IElementParseurCadre {
public:
    virtual DWORD dwGetCouleurFond() = 0;
    virtual int bBorduresEgales() = 0;
    virtual int nGetLargeurBordure(int nCote) = 0;
    virtual DWORD dwGetCouleurBordure(int nCote) = 0;
    virtual int nGetValeurSupplementaire() = 0;

protected:
    ~IElementParseurCadre() = default;
};

class IElementParseurTab {
public:
    virtual DWORD dwGetCouleurFond() = 0;

protected:
    ~IElementParseurTab() = default;
};

class IElementParseurPolygone {
public:
    virtual int nGetVersion() = 0; // 1
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual const POINT* pGetPoints() = 0;
    virtual int nGetNbPoints() = 0;
    virtual int bAvecTrait() = 0;
    virtual int bEstFerme() = 0;
    virtual DWORD dwGetCouleurFond() = 0;
    virtual DWORD dwGetCouleurTrait() = 0;
    virtual int nGetStyleTrait() = 0;

protected:
    ~IElementParseurPolygone() = default;
};
