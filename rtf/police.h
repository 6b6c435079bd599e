// Font descriptions shared by the subsystems: CDescPolice (face, size in points, style bits,
// angle, charset) with its conversions to and from the Windows logical font, and the glyph
// description record handed to the painting component.
#pragma once
#include "foundation/couleur.h"
#include "foundation/refcount.h"
#include "foundation/types.h"

// Style bits of CDescPolice.
constexpr DWORD POLICE_SOULIGNE = 0x02;
constexpr DWORD POLICE_ITALIQUE = 0x04;
constexpr DWORD POLICE_GRAS = 0x08;
constexpr DWORD POLICE_BARRE = 0x10;

constexpr LONG CHARSET_DEFAUT = 1; // DEFAULT_CHARSET

class CDescPolice : public CQXUnknown {
public:
    // Arial, style 1, 12 points, angle 0, automatic colour, default charset.
    CDescPolice();
    // Back to the constructor's values.
    void vInitialise();

    // Copies at most 32 units and ends the face at its 32nd unit (31 characters); null
    // empties it.
    void vSetNom(const char16_t* pszNom);
    // The whole record is rewritten: height -MulDiv(size, dpi, 72), weight 700 or 400,
    // escapement and orientation angle x 10, charset 1 unless the description has another.
    void vGetLogFont(LOGFONTW* pFont, int nDpi) const;
    // The height is read at 96 dpi; bold needs a weight of 700 or more; colour black.
    void vSetLogFont(const LOGFONTW* pFont);

    char16_t m_szNom[32];
    DWORD m_dwStyle;
    LONG m_nTaille; // points
    LONG m_nAngle;  // degrees
    DWORD m_clrCouleur;
    DWORD m_dwTailleDesc = 108; // as counted on the 32-bit layout
    LONG m_nCharset;
    DWORD m_tabReserve[3] = {0, 0, 0};
};

// Glyph description: the record after the table pointer is what the painting component reads.
class CDescGlyphe {
public:
    CDescGlyphe() = default;
    CDescGlyphe(const CDescGlyphe&) = default;
    CDescGlyphe& operator=(const CDescGlyphe&) = default;
    virtual ~CDescGlyphe() = default;

    DWORD m_dwTaille = 36; // as counted on the 32-bit layout
    DWORD m_tabMots[6] = {0, 0, 0, 0, 0, 0};
    DWORD m_clrCouleur = gclrDefaut;
};
