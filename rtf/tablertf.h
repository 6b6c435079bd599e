// The RTF reader's table consumer. Placed first in the reader's consumer table, it keeps the
// definition of the row being read (row properties, borders, cells) and tells a generator
// where rows and cells begin and end; it answers only its own table's words, everything
// else goes on to the next consumer.
//
//   CRTFTableHandler clTable;
//   clTable.vSetGenerateur(&clModele);      // an IRTFTableGenerator, not owned
//   clLecteur.vAjouteTraiteRTF(&clTable);   // before the consumer that builds the model
//   clLecteur.vAjouteTraiteRTF(&clModele);
//
// Input is hostile: pen arithmetic is done in 64 bits and saturated, a row keeps at most
// kNbMaxCellulesRTF cell definitions, and a \cell beyond the defined cells reads none.
#pragma once
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "rtf/cellulertf.h"
#include "rtf/traitertf.h"

// A pen position in twips; the generator gives it its meaning.
struct stPOSITIONXYRTF {
    LONG x;
    LONG y;

    void vVide() { x = y = 0; }
    void vCopie(const stPOSITIONXYRTF& st) { *this = st; }
    bool bEgal(const stPOSITIONXYRTF& st) const { return x == st.x && y == st.y; }
};
static_assert(sizeof(stPOSITIONXYRTF) == 8);

// The part of a row definition that the logical table copies.
struct stFORMATLIGNERTF {
    LONG nEcart;                  // \trgaph: half the gap between cells
    stBORDURERTF tabBordures[6];  // top, left, bottom, right, then two that no word sets
    LONG nMotif;                  // kMotif*RTF
    LONG nHaut;                   // vertical position of the row's first line
    LONG nFond;                   // \trcbpat, -1 none
    LONG nCouleurMotif;           // \trcfpat, -1 none
    LONG nMargeGauche;            // \trpaddl
    LONG nMargeHaut;              // \trpaddt
    LONG nMargeDroite;            // \trpaddr
    LONG nMargeBas;               // \trpaddb
    LONG nHauteur;                // \trrh: 0 automatic, above 0 at least, below 0 exactly
    LONG nDecalageGauche;         // \trleft

    // A row before any word: no borders (style single), no pattern, no colours, all 0.
    void vInitialise();
    static stFORMATLIGNERTF stInitial() {
        stFORMATLIGNERTF st;
        st.vInitialise();
        return st;
    }
};
static_assert(sizeof(stFORMATLIGNERTF) == 41 * sizeof(LONG));

// The row definition handed to IRTFTableGenerator::vFinLigne: the format, the measured
// height and the cells, which it owns.
class CDefLigneRTF {
public:
    CDefLigneRTF() { stFormat.vInitialise(); }
    CDefLigneRTF(const CDefLigneRTF&) = delete;
    CDefLigneRTF& operator=(const CDefLigneRTF&) = delete;
    ~CDefLigneRTF() { vVideCellules(); }

    int nGetNbCellules() const { return tabCellules.nGetNombre(); }
    // Cell i, null out of range.
    CRTFCell* pGetCellule(int i) const {
        CRTFCell* const* pp = tabCellules.pGet(i);
        return pp != nullptr ? *pp : nullptr;
    }
    void vVideCellules();

    stFORMATLIGNERTF stFormat;
    LONG nHauteurMesuree = 0; // the largest cell height seen
    CTTableau<CRTFCell*> tabCellules{1};
};

// Where the handler reports rows and cells (the model builder, the logical tables).
class IRTFTableGenerator {
public:
    virtual ~IRTFTableGenerator() = default;
    // Moves the pen by dx across a cell (to its right edge), and by 10,000 at a row's end.
    virtual void vAvance(stPOSITIONXYRTF* pPlume, int dx) = 0;
    // Where the generator's output stands, written into *pSortie, which is answered.
    virtual stPOSITIONXYRTF* vGetPosition(stPOSITIONXYRTF* pSortie) = 0;
    // Before a cell or row boundary: pending text becomes an element.
    virtual void vVideTexte() = 0;
    // At a row's end, after the pen moved.
    virtual void vNouvelleLigne() = 0;
    // At a row's end: its definition, valid for the call.
    virtual void vFinLigne(CDefLigneRTF* pDefinition) = 0;
    // (1, 2) at \trowd; (0, 2) when a \trowd ends the open row; (0, 5) at \row.
    virtual void vDebutLigne(int bDebut, int nMot) = 0;
    // At \cell except after the row's last cell: what follows belongs to cell nIndex.
    virtual void vCellule(int nIndex) = 0;
    // At every \intbl.
    virtual void vDansTableau() = 0;
    // At the end of a row whose definition had \trqc.
    virtual void vCentreTableau() = 0;
};

// A word's row of the table words (0-based), or from kNombreMotsCleTableauRTF on one of the
// paragraph and character border words that end the border being defined; -1 for any other.
int nRangMotTableauRTF(const char* pszMot);
// The same for a word of nMot letters (pszMot[0..nMot) is read, nothing past it).
int nRangMotTableauRTFN(const char* pszMot, int nMot);
// The same for a word of nMot letters given by its first sixteen bytes as two little-endian
// keys, the bytes past its letters zero.
int nRangMotTableauRTFCle(int nMot, uint64_t nBas, uint64_t nHaut);

class CRTFTableHandler : public CTraiteRTFNeutre {
public:
    // Cell definitions kept for one row; further ones are read into a scratch cell and dropped.
    static constexpr int kNbMaxCellulesRTF = 4096;
    // Offset of the pen in a centred table.
    static constexpr LONG kDecalageCentreRTF = 500;

    CRTFTableHandler() = default;
    CRTFTableHandler(const CRTFTableHandler&) = delete;
    CRTFTableHandler& operator=(const CRTFTableHandler&) = delete;
    ~CRTFTableHandler() override;

    void vSetGenerateur(IRTFTableGenerator* pGenerateur) { m_pGenerateur = pGenerateur; }

    // Never takes text: bytes go on to the next consumer.
    int bCaractere(char) override { return 0; }
    bool bSansTexte() const override { return true; }
    // 1 for a table word handled inside a row (and \trowd, \cell outside one), 4 for every
    // other word; \intbl reaches the generator and still answers 4 outside a row.
    int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) override;
    // The same with the word's length as the reader measured it.
    int nMotControleN(const char* pszMot, int nMot, int nParametre, int bAvecParametre) override;
    // The same found by the word's keys.
    int nMotControleCle(const stMOTLURTF& stMot) override;

    // What a read left (tests and the logical tables).
    const CDefLigneRTF& clGetDefinition() const { return m_clLigne; }
    const stPOSITIONXYRTF& stGetPlume() const { return m_stPlume; }
    int nGetCelluleCourante() const { return m_nCellule; }
    bool bDansLigne() const { return m_bDansLigne != 0; }

private:
    // nMotControle once the word's row is known (-1: none).
    [[gnu::always_inline]] inline int nMotRang(int nRang, int nParametre, int bAvecParametre);
    [[gnu::always_inline]] inline int nMotLigne(int nId, LONG nValeur);
    void vFinLigne(int nMot);
    void vDebutDefinition();
    void vMesureCellule();
    void vPlacePlume(int nIndex);
    void vCellule();
    CRTFCell* pNouvelleCellule();

    IRTFTableGenerator* m_pGenerateur = nullptr;
    CDefLigneRTF m_clLigne;
    LONG m_nDecalageTableau = 0;
    CRTFCell* m_pCellule = nullptr;       // the cell being defined
    stBORDURERTF* m_pBordure = nullptr;   // the border being defined
    // What \trbrdrh, \trbrdrv, \cldglu and \cldgll define: kept nowhere.
    stBORDURERTF m_stBordureIgnoree{};
    CRTFCell m_clCelluleIgnoree{};
    // Cells of rows already ended, owned here and handed out again by pNouvelleCellule: a row
    // definition is read per row, and its cells are as many allocations.
    CTTableau<CRTFCell*> m_tabReserve{1};
    int m_bDansLigne = 0;
    int m_bCentre = 0;
    int m_nCellule = -1;
    stPOSITIONXYRTF m_stPlume{0, 0};
};
