// The emitter of the RTF conversion: walks the logical model with the parser's paragraph
// marks and writes into a word-processing document (rtf/rtf2doctt.h).
//
// The target's paragraphs follow the marks: a mark ends the paragraph being filled, and the
// next content goes into a new one with the next mark's format. A table row opens a table
// just before an anchor paragraph, which becomes current again when a non-table element
// comes after the table.
#pragma once
#include "foundation/hash.h"
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "platform/docmodel/docmodel.h"
#include "rtf/rtf2doctt.h"

class CElemLogiqueRTF_Table;
class CCellLogiqueRTF;

class CVisiteurDocTT {
public:
    // Holds a reference on the target until destroyed.
    CVisiteurDocTT(IDocTexteMDL* pCible, const CTableauMarquesRTF* pMarques);
    CVisiteurDocTT(const CVisiteurDocTT&) = delete;
    CVisiteurDocTT& operator=(const CVisiteurDocTT&) = delete;
    virtual ~CVisiteurDocTT();

    // The first mark step, then the walk of the model's elements.
    bool bGenere(const CTTableauPtr<CElemLogiqueRTF>& tabElements, CXError* pclErreur);

private:
    bool bParcourt(const CTTableauPtr<CElemLogiqueRTF>& tabElements, CXError* pclErreur, bool bDansCellule);
    bool bMarque(CXError* pclErreur);
    void vQuitteTableau();
    bool bAssureParagraphe(bool bContenu, CXError* pclErreur);
    void vInsere(int nGenre);
    bool bImage(CElemLogiqueRTF_Image* pImage, CXError* pclErreur);
    bool bLigne(CElemLogiqueRTF_Table* pLigne, CXError* pclErreur);
    bool bTexte(CElemLogiqueRTF_Texte* pTexte, CXError* pclErreur);
    bool bSignet(CElemLogiqueRTF_Bookmark* pSignet, CXError* pclErreur);
    bool bRemplitLigne(CElemLogiqueRTF_Table* pLigne, CXError* pclErreur);
    void vFormatCellule(IDocCelluleTableauMDL* pCellule, const CCellLogiqueRTF* pModele);
    // The format of the mark at the mark index (nothing past the last mark).
    void vFormatParagraphe(IDocParagrapheMDL* pParagraphe);
    // A paragraph that becomes current with nothing in it yet.
    void vDevientCourant(IDocParagrapheMDL* pParagraphe);
    // The marks of contents that had no target paragraph to go to.
    void vSauteMarques(const CTTableauPtr<CElemLogiqueRTF>& tabElements);
    IDocFluxMDL* pFlux() const;

    IDocTexteMDL* m_pCible;
    const CTableauMarquesRTF* m_pMarques;
    IDocParagrapheMDL* m_pParagraphe = nullptr;
    int m_nMarque = -1;
    IDocElementFluxBase* m_pInsertion = nullptr;
    bool m_bNouveauParagraphe = false;
    bool m_bContenu = false; // something was inserted into the current paragraph
    CElemLogiqueRTF_Table* m_pLigneModele = nullptr;
    IDocTableauMDL* m_pTableau = nullptr;
    IDocLigneTableauMDL* m_pLigne = nullptr;
    IDocCelluleTableauMDL* m_pCellule = nullptr;
    int m_nLignes = 0;
    int m_nColonnes = 0;
    int m_nCellule = -1;
    IDocParagrapheMDL* m_pAncre = nullptr;
    bool m_bLigneVide = false;
    CTemplateHashTableChaine<CXYString<char16_t>, int> m_tabSignets{8};
};
