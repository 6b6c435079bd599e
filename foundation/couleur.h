// Colour values: plain RGB 0x00BBGGRR when the top byte is 0, Windows system-colour codes
// resolved when drawn, and the special "no colour" and "automatic" words. stCOULEUR is the
// colour record of the style objects, which may take its colour from a palette provider.
#pragma once
#include <iterator>

#include "foundation/types.h"

constexpr DWORD COULEUR_BLANC = 0x00FFFFFF;
constexpr DWORD COULEUR_AUCUNE = 0xFFFFFFFF;       // no colour
constexpr DWORD COULEUR_INDEFINIE = 0xFF000000;    // no colour
constexpr DWORD COULEUR_AUCUNE_DOC = 0xFBADC0DE;   // no colour of the word-processing documents
constexpr DWORD COULEUR_AUTO_DOC = 0xFF000001;     // automatic colour of the word-processing documents
constexpr DWORD COULEUR_AUTO_POLICE = 0xFFFFFFFD;  // automatic colour of font descriptions

// The module's default colour, black, never changed.
inline constexpr DWORD gclrDefaut = 0x00000000;

// A Windows system-colour code and the GetSysColor index it resolves to.
struct stCOULEURSYSTEME {
    DWORD dwCode;
    int nIndex;
};
inline constexpr stCOULEURSYSTEME gtabCouleursSysteme[] = {
    {0xF1000000, 20}, // COLOR_3DHIGHLIGHT
    {0xF1800000, 20}, // COLOR_3DHIGHLIGHT
    {0xF2000000, 15}, // COLOR_3DFACE
    {0xF3000000, 16}, // COLOR_3DSHADOW
    {0xF3800000, 21}, // COLOR_3DDKSHADOW
    {0xF4000000, 18}, // COLOR_BTNTEXT
    {0xF4800000, 5},  // COLOR_WINDOW
    {0xF5000000, 13}, // COLOR_HIGHLIGHT
    {0xF5800000, 14}, // COLOR_HIGHLIGHTTEXT
    {0xF6000000, 8},  // COLOR_WINDOWTEXT
    {0xF6800000, 0},  // COLOR_SCROLLBAR
    {0xF7000000, 7},  // COLOR_MENUTEXT
    {0xF7000001, 4},  // COLOR_MENU
    {0xF7800000, 12}, // COLOR_APPWORKSPACE
    {0xF7900001, 24}, // COLOR_INFOBK
    {0xF7900002, 23}, // COLOR_INFOTEXT
};
static_assert(std::size(gtabCouleursSysteme) == 16);
static_assert(gtabCouleursSysteme[0].dwCode == 0xF1000000 && gtabCouleursSysteme[15].nIndex == 23);

// A system code becomes its system colour; 0xFBADC0DE, 0xFF000000 and 0xFF000001 become
// 0xFFFFFFFF; anything else is answered unchanged.
DWORD dwResoutCouleurSysteme(const DWORD& clr);
// The top byte is 0.
inline bool bEstCouleurPure(const DWORD& clr) { return (clr & 0xFF000000) == 0; }
// The colour when plain RGB, else white.
inline DWORD dwCouleurOuBlanc(const DWORD& clr) { return bEstCouleurPure(clr) ? clr : COULEUR_BLANC; }
// 0xFF000000 or 0xFFFFFFFF.
inline bool bCouleurIndefinie(const DWORD& clr) { return clr == COULEUR_INDEFINIE || clr == COULEUR_AUCUNE; }

struct stCOULEUR;

// A palette of the runtime: add-reference and release first, the colour of a record by
// reference and by value fifth and sixth.
struct IPaletteCouleur {
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual void vReserve1() {}
    virtual void vReserve2() {}
    virtual const DWORD& dwGetCouleur(const stCOULEUR& clCouleur) = 0;
    virtual DWORD dwGetCouleurValeur(const stCOULEUR& clCouleur) = 0;

protected:
    ~IPaletteCouleur() = default;
};

// The runtime's colour provider: version, add-reference, release, then the palette of two
// indices (with a reference for the caller, or null).
struct IFournisseurCouleur {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual IPaletteCouleur* pGetPalette(int nIndex1, int nIndex2) = 0;

protected:
    ~IFournisseurCouleur() = default;
};

// The colour record. It holds one reference on its provider and releases it when destroyed
// (or through vLibere); copies take a reference of their own.
struct stCOULEUR {
    IFournisseurCouleur* pFournisseur = nullptr;
    DWORD dwValeur = COULEUR_AUCUNE;
    LONG nPalette1 = -1;
    LONG nPalette2 = -1;
    LONG nTroisieme = -1; // copied with the record, read nowhere else
    LONG nOpacite = 100;  // percent

    stCOULEUR() = default;
    explicit stCOULEUR(DWORD dwCouleur) : dwValeur(dwCouleur) {}
    stCOULEUR(const stCOULEUR& clAutre) { vCopie(clAutre); }
    stCOULEUR& operator=(const stCOULEUR& clAutre) {
        vCopie(clAutre);
        return *this;
    }
    ~stCOULEUR() { vLibere(); }

    // A fresh record of that value: no provider, indices -1, opacity 100.
    void vInitialise(DWORD dwCouleur);
    // Keeps the provider with a reference, releasing the one held before; answers it.
    IFournisseurCouleur* vSetFournisseur(IFournisseurCouleur* pNouveau);
    // Drops the provider reference.
    void vLibere() { vSetFournisseur(nullptr); }
    // The palette's colour for this record when it has a provider and palette indices and
    // the palette exists; the record's own value otherwise. The reference stays valid while
    // the provider keeps the palette.
    const DWORD& dwResout() const;
    DWORD dwResoutValeur() const;
    bool bEstSimple() const { return nPalette1 == -1 && nPalette2 == -1; }
    // A plain colour: indices -1 and the value; provider and opacity stay.
    void vSetValeur(const DWORD& dwCouleur);
    void vCopie(const stCOULEUR& clAutre);
    // Same palette indices and opacity and, for a plain record, the same value.
    bool bEgal(const stCOULEUR& clAutre) const;
    bool bDifferent(const stCOULEUR& clAutre) const { return !bEgal(clAutre); }
};
