// The model builder: a consumer of the RTF reader that turns an RTF text into the logical
// model (rtf/documentrtf.h). It reuses the older HTML producer's handling of fonts, colours,
// character and paragraph state, swallows every piece of markup the producer would write,
// and makes text runs, tabulations, pictures, bookmarks and page breaks instead. Through
// its IRTFTableGenerator side the table handler, which reads before it, reports rows and
// cells, which become table-row elements.
//
//   CDocumentRTF clDoc;
//   CParseurRtfVisteur clVisiteur(&clDoc);
//   CRTFTableHandler clTable;
//   clTable.vSetGenerateur(&clVisiteur);
//   CLecteurRTFEx clLecteur;
//   clLecteur.vAjouteTraiteRTF(&clTable);
//   clLecteur.vAjouteTraiteRTF(&clVisiteur);
//   clLecteur.bSetBuffer(pRTF, nOctets);
//   clLecteur.bLit();
//
// Derived visitors (the HTML5 export, the word-processing conversion) override
// vOnFinParagraphe and vOnElementAjoute.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/tableau.h"
#include "rtf/documentrtf.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/prodhtml.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/tablertf.h"

class CElemLogiqueRTF_Table;

class CParseurRtfVisteur : public CProdHTMLEx, public IRTFTableGenerator {
public:
    explicit CParseurRtfVisteur(CDocumentRTF* pDocument);
    ~CParseurRtfVisteur() override;

    // ITraiteRTF.
    int bDebut() override { return 1; }
    void vSetNomSortie(const char16_t*) override {}
    int bCaractere(char c) override;
    // The bytes of the run in force go to the pending bytes at once; the others byte by byte.
    int nTexte(const char* p, int n, const stETATGROUPERTF& stEtat) override;
    int bCaractereW(char16_t c) override;
    void vFinDocument() override;
    int bSymboleControle(char c) override;
    int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) override;
    // The same through the word's measured length (a derived builder's nMotControle still comes first).
    int nMotControleN(const char* pszMot, int nMot, int nParametre, int bAvecParametre) override;
    // The same through the reader's keys, which the producer's lookup then uses.
    int nMotControleCle(const stMOTLURTF& stMot) override;
    int bFinGroupe(stETATGROUPERTF* pEnglobant) override;
    void vAvantCaractere() override;
    int bEcritTexte(const char16_t*) override { return 1; }
    void vDonneesImage(const char* pszHexa, int nLongueur, DWORD nPositionBasse, DWORD nPositionHaute) override;
    int bTexteDestination(int nDestination, const char16_t* pszTexte) override;
    void vSetEtatLecteur(stETATGROUPERTF* pEtat) override;
    void vFinEntreeCouleur() override;
    void vEntreePolice(const char16_t* pszTexte) override;
    void vSetCouleurFond(DWORD clr) override;
    void vLienHypertexte(const char16_t* pszUrl) override;

    // Tests: with false, the state is compared before every character, also when no call of
    // the reader came since the last comparison (the output is the same).
    static void vActiveRaccourciEtat(bool bActif);
    // Tests: with false, runs of text are taken byte by byte and every byte is decoded by its
    // code page (the output is the same).
    static void vActiveTexteParRun(bool bActif);
    // Tests: with false, every run's records are set one by one, also when a recent run had
    // the same emitted state (the records are the same).
    static void vActiveMemoFormats(bool bActif);

    // The producer's operations: nothing is written.
    int nCaractereSpecial(int nId) override;
    int bEcrit(const char16_t*) override { return 1; }
    bool bSansMarquage() const override { return true; }
    void vEcritTabulations() override;
    void vMarqueParagraphe(int nMot) override;
    void vVideTampon8Bits() override { vCreeElementTexte(); }

    // Hooks of the derived visitors.
    // After each text run, tabulation, picture and table row added.
    virtual void vOnElementAjoute(CElemLogiqueRTF*) {}
    // At \par: the paragraph's last run ends with a line feed.
    virtual void vOnFinParagraphe();

    // IRTFTableGenerator.
    void vAvance(stPOSITIONXYRTF*, int) override {}
    stPOSITIONXYRTF* vGetPosition(stPOSITIONXYRTF* pSortie) override;
    void vVideTexte() override { vCreeElementTexte(); }
    void vNouvelleLigne() override {}
    void vFinLigne(CDefLigneRTF* pDefinition) override;
    void vDebutLigne(int bDebut, int nMot) override;
    void vCellule(int nIndex) override;
    void vDansTableau() override { m_stParagraphe.bDansTableau = 1; }
    void vCentreTableau() override;

    // The pending run becomes a text element (nothing when it is empty).
    void vCreeElementTexte();
    void vAppliqueFormatParagraphe(CElemLogiqueRTF_AvecStyleBase* pElement);
    // The element takes the records of a recent element with the same bytes.
    void vPartageFormats(CElemLogiqueRTF_AvecStyleBase* pElement);
    // An element still on the initial records gets the spare block, cleared, to fill.
    void vDonneFormatsLibres(CElemLogiqueRTF_AvecStyleBase* pElement);
    // To the current cell when in a table, else to the document; takes the reference.
    // Answers whether the element was kept (it is released otherwise).
    bool vAjouteElement(CElemLogiqueRTF* pElement);

    CDocumentRTF* pGetDocument() const { return m_pDocument; }

protected:
    // Pending bytes decoded into the pending text.
    void vDecodeOctets();
    // The units the code page gives each byte whatever surrounds it (-1: not known so, the
    // bytes go through the code page), made once per code page met.
    const int32_t* pUnitesPage(int nCodePage) {
        return nCodePage == m_nPageUnites ? m_tabUnitesPage : pUnitesNouvellePage(nCodePage);
    }
    // pUnitesPage for a page other than the last one.
    const int32_t* pUnitesNouvellePage(int nCodePage);
    void vAjouteUnite(char16_t c);
    void vAppliqueFormat(CElemLogiqueRTF_Texte* pElement);
    bool bFormatChange() const;
    // Every field the copy to the emitted state writes already holds the current value.
    [[gnu::always_inline]] inline bool bEmisAJour() const;
    // vAvantCaractere would do nothing but find the run in force.
    [[gnu::always_inline]] inline bool bAvantCaractereVide() const;
    void vTermineImage();
    // The element to the open row's (or else the last row's) current cell; false without a row.
    bool bAjouteCellule(CElemLogiqueRTF* pElement);
    void vFondCellule(LONG nIndex);

    // The paragraph's stops as the last tabulation took them.
    std::shared_ptr<CTTableau<int>> m_pTaquets;
    std::u16string m_sTexte;  // the run being read
    std::string m_sOctets;    // its bytes not yet decoded
    LONG m_nPicW = 0;
    LONG m_nPicH = 0;
    LONG m_nPicWGoal = 0;
    LONG m_nPicHGoal = 0;
    LONG m_nPicScaleX = 100;
    LONG m_nPicScaleY = 100;
    std::string m_sImage; // hexadecimal text of the picture
    DWORD m_nPositionImageBasse = 0;
    DWORD m_nPositionImageHaute = 0;
    LONG m_bLigneOuverte = 0;
    CElemLogiqueRTF_Table* m_pLigneOuverte = nullptr; // held by the document
    CElemLogiqueRTF_Table* m_pDerniereLigne = nullptr;
    CDocumentRTF* m_pDocument; // not owned
    // The character state may have changed since it was last found emitted: only the reader's
    // calls other than a body character change it.
    bool m_bEtatAVerifier = true;
    // The last code page asked of pUnitesPage, and its answer.
    int m_nPageUnites = -1;
    int32_t m_tabUnitesPage[256] = {};
    // Records of elements made, by a hash of their bytes: a new element with the same bytes
    // shares them. A document cycles through a few dozen formats.
    static constexpr int kFormatsRecents = 256;
    std::unique_ptr<CFormatsRTF[]> m_tabFormatsRecents;
    // A block given back by an element that took a shared one: the next element fills it.
    CFormatsRTF m_clFormatsLibres;
    // What was last set on a row, which the next rows share where equal.
    stPARTAGELIGNES m_stPartageLignes;

    // Everything a fresh run's records are made of: equal keys make equal records. Plain
    // fields without padding, compared and hashed as bytes.
    struct stCLEFORMATS {
        LONG nDemiPoints, clrTexte, clrFond, bSouligne, bItalique, bGras, bBarre, nPosition;
        LONG nInterligne, bInterligneMultiple, nEspaceAvant, nEspaceApres;
        LONG nAlignement, bRetrait, nRetrait, bMargeGauche, nMargeGauche, nResolution, bListe;
        char16_t szFace[kTailleNomPoliceHTML];
    };
    struct stMEMOFORMATS {
        stCLEFORMATS stCle;
        CFormatsRTF clFormats;
        bool bPlein = false;
    };
    // The records recent runs were given, by a hash of their key: a run of the same key shares
    // them without setting them again.
    static constexpr int kBitsMemoFormats = 6;
    std::unique_ptr<stMEMOFORMATS[]> m_tabMemoFormats;
    // The key of a fresh run's records (false: the records depend on more, as for text before
    // any font).
    bool bCleFormats(stCLEFORMATS* pCle) const;
    // The records of a run, set one by one.
    void vAppliqueFormatComplet(CElemLogiqueRTF_Texte* pElement);
};
