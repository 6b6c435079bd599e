// Table rows of the logical RTF model: one element per row, holding its cells. Each cell
// keeps its own elements and its own line layout, laid out, drawn, counted and searched like
// a small document inside the row's rectangle. In a layout a row is one portion, after which
// the line ends.
//
// Input is hostile: cell geometry is computed in 64 bits and saturated.
#pragma once
#include <memory>
#include <vector>

#include "foundation/partage.h"
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "rtf/cellulertf.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/miseenpagertf.h"
#include "rtf/tablertf.h"
#include "rtf/tableauarene.h"

class CElemLogiqueRTF_Table;

// One cell: width in twips (its right edge less the previous cell's), its contents (one
// reference on each element), its definition with resolved colours, and its layout.
class CCellLogiqueRTF {
public:
    RTF_OBJET_ARENE
    CCellLogiqueRTF() = default;
    CCellLogiqueRTF(const CCellLogiqueRTF&) = delete;
    CCellLogiqueRTF& operator=(const CCellLogiqueRTF&) = delete;
    ~CCellLogiqueRTF();

    LONG m_nLargeur = 0;
    LONG m_nFondEnAttente = -1; // beside the width: no padding on either
    // Most cells hold a run or two: a small first block, then growth by half. Placed in the
    // model's arena when the cell is (pAjouteCellule).
    CTTableauPtrArene<CElemLogiqueRTF> m_tabContenu{4};
    // The cell's definition with resolved colours; cells of equal definitions share one block.
    const CRTFCell& clCellule() const { return m_clCellule.st(); }
    CRTFCell& clModifieCellule() { return m_clCellule.stModifie(); }
    CEnregistrementPartage<CRTFCell> m_clCellule;

    // The cell's layout, made on first use: a conversion never lays a cell out.
    CMiseEnPageRtf& clMiseEnPage() {
        if (m_pMiseEnPage == nullptr) m_pMiseEnPage = std::make_unique<CMiseEnPageRtf>();
        return *m_pMiseEnPage;
    }

private:
    std::unique_ptr<CMiseEnPageRtf> m_pMiseEnPage;
};

// What the rows a builder makes share with the row before them: the row's format and the
// cells' definitions, by index. A row format is also shared with the one before the last:
// a row's definition is often followed by a short one that ends it.
struct stPARTAGELIGNES {
    CEnregistrementPartage<stFORMATLIGNERTF> clFormat;
    CEnregistrementPartage<stFORMATLIGNERTF> clFormatAvant;
    std::vector<CEnregistrementPartage<CRTFCell>> tabCellules;
};

// The per-cell callback of a row's walks: the frame and the content rectangles.
class IVisiteurCol {
public:
    virtual void vVisite(IDestinationParseur* pDestination, int nCellule, RECT* prcCadre, RECT* prcContenu) = 0;

protected:
    ~IVisiteurCol() = default;
};

class CElemLogiqueRTF_Table final : public CElemLogiqueRTF {
public:
    explicit CElemLogiqueRTF_Table(CDocumentRTF* pDocument);
    ~CElemLogiqueRTF_Table() override;

    eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille, int* pnConsomme) override;
    void vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int nPremier, int nNombre) override;
    int nGetNbCaract(int nPremier, int nNombre) override;
    int bRechercheTexte(stRECHERCHETEXTE*, stPOSITIONRTF*, stPOSITIONRTF*) override { return 0; }
    IElementParseur* pCreeElementParseur(STPortionElementRtf*, CLigneRtfRendu*, IDestinationParseur*, int, int) override {
        return nullptr;
    }
    void vAjoutTabSousElemInterfaceRendu(IDestinationParseur* pDestination, CTTableauPtr<IElementParseur>* pElements,
                                         POINT pt) override;
    int bEstTexte() override { return 0; }
    void vOnAjoutMiseEnPage(IDestinationParseur* pDestination, int nLargeur, POINT pt) override;
    WORD nGetAlignement() override { return m_bCentre != 0 ? PFA_CENTER : PFA_LEFT; }
    int bVisiteLignes(IVisiteurPortionRtfLigne* pVisiteur, int bProfond) override;
    const char16_t* sGetTexteBrut(CTString* pTravail) override;
    void vSetDocument(CDocumentRTF* pDocument) override;
    CTTableauPtr<CCellLogiqueRTF>* pGetCellules() override { return &m_tabCellules; }
    CElemLogiqueRTF_Table* pGetTable() override { return this; }

    // What the model builder reports.
    void vSetFondCellule(LONG nIndex) { m_nFondEnAttente = nIndex; }
    void vSetCellule(int nIndex) {
        m_nCellule = nIndex;
        m_bMarqueCellule = 1;
    }
    void vCelluleSuivante() {
        if (m_nCellule < CRTFTableHandler::kNbMaxCellulesRTF) m_nCellule++;
        m_bMarqueCellule = 1;
    }
    // The current cell takes over the caller's reference.
    void vAjouteElementCellule(CElemLogiqueRTF* pElement);
    // *pPartage, when given, holds what was last set on a row: what is equal is shared, and
    // what differs is left there in its place.
    void vFixeFormatLigne(const CDefLigneRTF* pDefinition, const std::vector<LONG>& tabCouleurs,
                          stPARTAGELIGNES* pPartage = nullptr);
    void vMasque() { m_bMasque = 1; }
    int bEstVide() const;

    // Row height in twips for a destination, from the cells as last laid out.
    LONG nGetHauteurTwips(IDestinationParseur* pDestination) const;
    // Insets of every cell (twips).
    LONG nRetraitGauche() const;
    LONG nRetraitDroit() const;
    LONG nRetraitHaut() const;
    LONG nRetraitBas() const;
    LONG nLargeurCellule(int i) const;
    LONG nLargeurContenu(int i) const;
    // The cell walk of layout (flags 2), drawing and element creation (flags 1).
    void vParcourtCellules(IDestinationParseur* pDestination, IVisiteurCol* pVisiteur, int nFlags, LONG x, LONG y);

    CCellLogiqueRTF* pGetCellule(int i) const { return m_tabCellules.pElement(i); }
    int nGetNbCellules() const { return m_tabCellules.nGetNombre(); }

    const stFORMATLIGNERTF& stFormat() const { return m_clFormat.st(); }
    int m_bCentre = 0;

private:
    CCellLogiqueRTF* pAjouteCellule();

    // Rows of one table mostly have one format: they share its block.
    CEnregistrementPartage<stFORMATLIGNERTF> m_clFormat;
    CTTableauPtrArene<CCellLogiqueRTF> m_tabCellules{4}; // in the document's arena
    int m_nCellule = 0;
    LONG m_nFondEnAttente = -1;
    int m_bMasque = 0;
    int m_bMarqueCellule = 0;
};
