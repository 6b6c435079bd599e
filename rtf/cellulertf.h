// The definition of one table cell as the RTF table handler reads it (rtf/tablertf.h): four
// borders, vertical alignment, background pattern and colours, right edge, shading and
// paddings. The logical table keeps a copy of each definition, resolves its colours against
// the document's colour table and asks it for border lines and the background brush.
#pragma once
#include <type_traits>
#include <vector>

#include "foundation/types.h"

class CBrosse;
struct stDESCTRAIT;

// One border: width and spacing in twips, a style code, an index into the document's colour
// table (-1 none; 0 counts as none too) and the Windows colour it resolved to.
struct stBORDURERTF {
    LONG nLargeur;
    LONG nStyle;
    LONG nEspacement;
    LONG nCouleur;
    LONG clrResolue; // 0x00BBGGRR, 0 until resolved

    void vInitialise() {
        nLargeur = 0;
        nStyle = 1;
        nEspacement = 0;
        nCouleur = -1;
        clrResolue = 0;
    }
};
static_assert(sizeof(stBORDURERTF) == 20);

// Border style codes.
constexpr LONG kBordureSimpleRTF = 1;
constexpr LONG kBordureTiretsRTF = 2;
constexpr LONG kBordurePointsRTF = 3;
constexpr LONG kBordureTiretPointRTF = 4;

// Background pattern kinds, of cells and rows.
constexpr LONG kMotifAucunRTF = 1;
constexpr LONG kMotifHorizontalRTF = 2;
constexpr LONG kMotifVerticalRTF = 3;
constexpr LONG kMotifCroixRTF = 4;
constexpr LONG kMotifCroixDiagonaleRTF = 5;
constexpr LONG kMotifDiagonaleArriereRTF = 6;
constexpr LONG kMotifDiagonaleAvantRTF = 7;

// Side numbers of every operation on a cell (the borders are stored top, left, bottom, right).
constexpr int kCoteHautRTF = 0;
constexpr int kCoteDroitRTF = 1;
constexpr int kCoteBasRTF = 2;
constexpr int kCoteGaucheRTF = 3;

// A colour-table entry 0x00RRGGBB as a Windows colour 0x00BBGGRR; -1 for an index outside
// the table, and an entry of -1 stays -1.
LONG nCouleurTableRTF(const std::vector<LONG>& tabCouleurs, LONG nIndex);
// The colour (0x00BBGGRR) darkened by a shading in hundredths of a percent: its lightness
// is multiplied by (1 - shading / 10000); 0 or less leaves it, 10000 or more gives black.
LONG nOmbrageRTF(LONG clr, LONG nOmbrage);

class CRTFCell {
public:
    // Storage order of the borders.
    static constexpr int kBordureHaut = 0;
    static constexpr int kBordureGauche = 1;
    static constexpr int kBordureBas = 2;
    static constexpr int kBordureDroite = 3;

    stBORDURERTF tabBordures[4];
    LONG nAlignementVertical; // -1 none, 0 top, 1 centre, 2 bottom
    LONG nMotif;              // kMotif*RTF
    LONG nFond;               // background colour index, -1 none
    LONG nCouleurMotif;       // pattern colour index, -1 none
    LONG nBordDroit;          // \cellx: twips from the row origin
    LONG nOmbrage;            // \clshdng: hundredths of a percent
    LONG nMargeGauche;
    LONG nMargeHaut;
    LONG nMargeDroite;
    LONG nMargeBas;
    // Set by vResoutCouleurs on the logical table's copy, 0 until then.
    LONG clrFond;
    LONG clrMotif;

    // The initial values of a new cell.
    void vInitialise();
    static CRTFCell stInitial() {
        CRTFCell st;
        st.vInitialise();
        return st;
    }

    // The border of a side (0 top, 1 right, 2 bottom, 3 left); null outside 0 to 3.
    stBORDURERTF* pGetBordure(int nCote);
    const stBORDURERTF* pGetBordure(int nCote) const;
    // The four borders have the same width, style, spacing and colour index.
    int bBorduresEgales() const;
    // Resolves the border, background and pattern colours against the colour table
    // (0x00RRGGBB entries); a left border without colour index takes the neighbour's right one.
    void vResoutCouleurs(const std::vector<LONG>& tabCouleurs, const CRTFCell* pVoisine);
    // The colour of a side's line, or -1 with *pbSansTrait 1 when the side draws no line.
    LONG nGetCouleurBordure(int nCote, int* pbSansTrait) const;
    // The line of a side: style 0 and width 1 in its colour, or style 6 and width 0 for no line.
    void vGetTraitBordure(int nCote, stDESCTRAIT* pTrait) const;
    // The resolved background, -1 when the cell has no background colour index.
    LONG nGetCouleurFond() const;
    // The brush of the background; 0 when there is none.
    int bGetBrosseFond(CBrosse* pBrosse) const;
};
static_assert(std::is_trivially_copyable_v<CRTFCell> && sizeof(CRTFCell) == 32 * sizeof(LONG));
