// RTF to HTML5: the RTF text is read into the logical model (rtf/documentrtf.h), and the
// model is walked through adapters that present its elements as IDoc...MDL objects to the
// HTML5 writer (html/exporthtml.h). The result is a body fragment: paragraphs, tables and
// pictures with inline styles, without head or body element.
//
//   CParseurRTFVersHTML cl(pszRTF, nOctets);
//   cl.vSetCodePage1252(bFlag);
//   if (cl.bConvertit(pErreur)) sHTML = *cl.psGetResultat();
//
// The adapters hold plain pointers to model elements and live only while the walk needs
// them; objects they hand out stay theirs.
#pragma once
#include <optional>
#include <thread>
#include <vector>

#include "foundation/memstream.h"
#include "html/exporthtml.h"
#include "rtf/parseurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "rtf/police.h"
#include "rtf/tablelogiquertf.h"

// Twips of the RTF model to the micrometres of the document interfaces.
inline LONG nTwipsVersMicrometresRTF(LONG nTwips) { return nTwipsVersMicrometres(double(nTwips)); }

class CExportRTFVersHTML : public CExportHtml {
public:
    // A paragraph mark of an element array and its index in it.
    struct STMarque {
        CElemLogiqueRTF_Paragraphe* pMarque;
        int nElement;
    };
    using CMarques = std::vector<STMarque>;

    class CDocFormatParagraphe final : public IDocFormatParagrapheMDL {
    public:
        CDocFormatParagraphe(CElemLogiqueRTF_Paragraphe* pMarque, CElemLogiqueRTF_Paragraphe* pPrecedente,
                             CElemLogiqueRTF_Texte* pRun);
        IDocBordureMDL* pGetBordure(LONG) override { return nullptr; }
        IDocRemplissageMDL* pGetRemplissage() override { return nullptr; }
        IDocBordureMDL* pGetBordureFinale(LONG n) override { return pGetBordure(n); }
        IDocRemplissageMDL* pGetRemplissageFinal() override { return pGetRemplissage(); }
        LONG nGetAlignement() override;
        void vSetAlignement(LONG) override {}
        LONG nGetRetraitGauche() override;
        void vSetRetraitGauche(LONG) override {}
        LONG nGetTypeFormat() override { return TYPE_FORMAT_PARAGRAPHE_DOC; }
        LONG nGetRetraitPremiereLigne() override;
        void vSetRetraitPremiereLigne(LONG) override {}
        LONG nGetRetraitDroit() override;
        void vSetRetraitDroit(LONG) override {}
        LONG nGetEspaceAvant() override;
        void vSetEspaceAvant(LONG) override {}
        LONG nGetEspaceApres() override;
        void vSetEspaceApres(LONG) override {}
        LONG nGetTypeInterligne() override;
        void vSetTypeInterligne(LONG) override {}
        LONG nGetInterligne() override;
        void vSetInterligne(LONG) override {}
        float dGetInterligneMultiple() override;
        void vSetInterligneMultiple(float) override {}
        LONG nGetNumerotation() override { return 0; }
        void sGetNomStyle(CXYString<char16_t>* ps) override {
            if (ps != nullptr) ps->vVide();
        }
        void vSetNomStyle(const char16_t*) override {}

        LONG nGetRegleInterligne() const { return m_nRegle; }

    private:
        LONG nChamp(DWORD dwBit, LONG nTwips) const;

        CElemLogiqueRTF_Texte* m_pRun;
        LONG m_nRegle = -1;
        const PARAFORMAT2* m_pPF = nullptr;
        const PARAFORMAT2* m_pPFPrecedent = nullptr;
    };

    class CDocParagraphe final : public IDocParagrapheMDL {
    public:
        CDocParagraphe(CElemLogiqueRTF_Paragraphe* pMarque, CElemLogiqueRTF_Paragraphe* pPrecedente,
                       CElemLogiqueRTF_Texte* pRun)
            : m_clFormat(pMarque, pPrecedente, pRun) {}
        LONG nGetVersion() override { return 1; }
        LONG nAccepte(IVisiteurDocTexteMDL*) override { return VISITE_ARRETE; }
        IDocFluxMDL* pGetFlux() override { return nullptr; }
        IDocFormatParagrapheMDL* pGetFormat() override { return &m_clFormat; }
        CDocFormatParagraphe& clFormat() { return m_clFormat; }

    private:
        CDocFormatParagraphe m_clFormat;
    };

    class CDocFormatTexte final : public IDocFormatTexteMDL {
    public:
        explicit CDocFormatTexte(CElemLogiqueRTF_Texte* pRun);
        // Every answer of this format follows from the run's character record.
        const CHARFORMAT2W& stGetFormat() const { return m_stCF; }
        LONG nGetVersion() override { return 4; }
        void sGetNomPolice(CXYString<char16_t>* ps) override;
        void vSetNomPolice(const char16_t*) override {}
        double dGetTaille() override;
        void vSetTaille(double) override {}
        BOOL bGetGras() override { return BOOL(clPolice().m_dwStyle & POLICE_GRAS); }
        void vSetGras(BOOL) override {}
        BOOL bGetItalique() override { return BOOL(clPolice().m_dwStyle & POLICE_ITALIQUE); }
        void vSetItalique(BOOL) override {}
        LONG nGetSoulignement() override {
            return (clPolice().m_dwStyle & POLICE_SOULIGNE) != 0 ? SOULIGNEMENT_SIMPLE_DOC : SOULIGNEMENT_AUCUN_DOC;
        }
        void vSetSoulignement(LONG) override {}
        void dwGetCouleur(DWORD* pdw) override;
        void vSetCouleur(const DWORD*) override {}
        void dwGetCouleurOuAuto(DWORD* pdw) override;
        void vSetCouleurOuAuto(const DWORD*) override {}
        void dwGetCouleurFond(DWORD* pdw) override;
        void vSetCouleurFond(const DWORD*) override {}
        LONG nGetPositionVerticale() override { return 0; }
        void vSetPositionVerticale(LONG) override {}
        BOOL bGetBarre() override { return BOOL(clPolice().m_dwStyle & POLICE_BARRE); }
        void vSetBarre(BOOL) override {}
        void sGetNomStyle(CXYString<char16_t>* ps, LONG) override {
            if (ps != nullptr) ps->vVide();
        }
        void vSetNomStyle(const char16_t*) override {}
        BOOL bAvecNomPolice() override { return clPolice().m_szNom[0] != 0 ? 1 : 0; }

    private:
        // The run's font as it stood when this format was made, found on first use (runs of a
        // known format never ask).
        const CDescPolice& clPolice();

        CElemLogiqueRTF_Texte* m_pRun;
        std::optional<CDescPolice> m_oPolice;
        CHARFORMAT2W m_stCF;
    };

    class CDocElementFluxTexte final : public IDocElementFluxTexteMDL {
    public:
        explicit CDocElementFluxTexte(CElemLogiqueRTF_Texte* pRun);
        CDocElementFluxTexte(CElemLogiqueRTF_Texte* pRun, LONG nType) : m_pRun(pRun), m_clFormat(pRun), m_nType(nType) {}
        // With a text of its own (n units, no NUL), the run only carrying the format.
        CDocElementFluxTexte(CElemLogiqueRTF_Texte* pRun, LONG nType, const char16_t* pTexte, int nTexte)
            : m_pRun(pRun), m_clFormat(pRun), m_nType(nType), m_pTexte(pTexte), m_nTexte(nTexte) {}
        LONG nGetVersion() override { return 1; }
        IDocElementFluxTexteMDL* pGetElementTexte() override { return this; }
        IDocDessinMDL* pGetDessin() override { return nullptr; }
        IDocFormatTexteMDL* pGetFormat() override { return &m_clFormat; }
        LONG nGetTypeTexte() override { return m_nType; }
        void sGetTexte(CXYString<char16_t>* ps) override;
        IDocContenuTexteMDL* pGetContenuTexte() override { return nullptr; }
        WCHAR nGetCaractereSymbole() override { return 0; }
        void sGetPoliceSymbole(CXYString<char16_t>* ps) override {
            if (ps != nullptr) ps->vVide();
        }

    private:
        CElemLogiqueRTF_Texte* m_pRun;
        CDocFormatTexte m_clFormat;
        LONG m_nType;
        const char16_t* m_pTexte = nullptr;
        int m_nTexte = 0;
    };

    class CDocFormatTableau final : public IDocFormatTableauMDL {
    public:
        IDocBordureMDL* pGetBordure(LONG) override { return nullptr; }
        IDocRemplissageMDL* pGetRemplissage() override { return nullptr; }
        IDocBordureMDL* pGetBordureFinale(LONG) override { return nullptr; }
        IDocRemplissageMDL* pGetRemplissageFinal() override { return nullptr; }
        LONG nGetAlignement() override { return ALIGNEMENT_GAUCHE_DOC; }
        void vSetAlignement(LONG) override {}
        LONG nGetRetraitGauche() override { return 0; }
        void vSetRetraitGauche(LONG) override {}
        LONG nGetTypeFormat() override { return TYPE_FORMAT_TABLEAU_DOC; }
        void sGetNomStyle(CXYString<char16_t>* ps) override {
            if (ps != nullptr) ps->vVide();
        }
        void vSetNomStyle(const char16_t*) override {}
        void vSetLargeurColonne(LONG, LONG) override {}
    };

    class CDocTableau final : public IDocTableauMDL {
    public:
        explicit CDocTableau(CElemLogiqueRTF_Table* pLigne) : m_pLigne(pLigne) {}
        LONG nGetVersion() override { return 1; }
        LONG nAccepte(IVisiteurDocTexteMDL*) override { return VISITE_ARRETE; }
        IDocFormatTableauMDL* pGetFormat() override { return &m_clFormat; }
        IDocLignesTableauMDL* pGetLignes() override { return nullptr; }
        LONG nGetNbColonnes() override { return m_pLigne != nullptr ? m_pLigne->nGetNbCellules() : 0; }

    private:
        CElemLogiqueRTF_Table* m_pLigne;
        CDocFormatTableau m_clFormat;
    };

    class CDocFormatLigneTableau final : public IDocFormatLigneTableauMDL {
    public:
        LONG nGetVersion() override { return 1; }
        LONG nGetRegleHauteur() override { return 0; }
        void vSetRegleHauteur(LONG) override {}
        LONG nGetHauteur() override { return 0; }
        void vSetHauteur(LONG) override {}
    };

    class CDocLigneTableau final : public IDocLigneTableauMDL {
    public:
        explicit CDocLigneTableau(CDocFormatLigneTableau* pFormat) : m_pFormat(pFormat) {}
        LONG nGetVersion() override { return 1; }
        LONG nAccepte(IVisiteurDocTexteMDL*) override { return VISITE_ARRETE; }
        IDocFormatLigneTableauMDL* pGetFormat() override { return m_pFormat; }

    private:
        CDocFormatLigneTableau* m_pFormat;
    };

    class CDocBordure final : public IDocBordureMDL {
    public:
        // nCote: the RTF side (0 top, 1 right, 2 bottom, 3 left).
        CDocBordure(const CRTFCell& clCellule, int nCote);
        LONG nGetVersion() override { return 3; }
        LONG nGetStyle() override;
        void dwGetCouleur(DWORD* pdw) override;
        LONG nGetEpaisseur() override { return m_bPresent ? 35 : 0; }
        void vSetStyle(LONG) override {}
        void vSetCouleur(const DWORD*) override {}
        void vSetEpaisseur(LONG) override {}

    private:
        const stBORDURERTF* m_pBordure;
        DWORD m_dwCouleur;
        LONG m_bPresent;
    };

    class CDocRemplissage final : public IDocRemplissageMDL {
    public:
        explicit CDocRemplissage(LONG clr) : m_dwCouleur(DWORD(clr)) {}
        LONG nGetVersion() override { return 3; }
        LONG nGetType() override { return 1; }
        void dwGetCouleurMotif(DWORD* pdw) override {
            if (pdw != nullptr) *pdw = COULEUR_AUCUNE_DOC;
        }
        void dwGetCouleur(DWORD* pdw) override {
            if (pdw != nullptr) *pdw = m_dwCouleur;
        }
        void vSetCouleur(const DWORD*) override {}
        void vSetType(LONG) override {}

    private:
        DWORD m_dwCouleur;
    };

    class CDocFormatCelluleTableau final : public IDocFormatCelluleTableauMDL {
    public:
        explicit CDocFormatCelluleTableau(CCellLogiqueRTF* pCellule);
        IDocBordureMDL* pGetBordure(LONG nCote) override;
        IDocRemplissageMDL* pGetRemplissage() override { return &m_clFond; }
        IDocBordureMDL* pGetBordureFinale(LONG nCote) override { return pGetBordure(nCote); }
        IDocRemplissageMDL* pGetRemplissageFinal() override { return pGetRemplissage(); }
        LONG nGetVersion() override { return 3; }
        LONG nGetTypeLargeur() override { return LARGEUR_ABSOLUE_DOC; }
        void vSetTypeLargeur(LONG) override {}
        LONG nGetLargeur() override { return nTwipsVersMicrometresRTF(m_pCellule->m_nLargeur); }
        void vSetLargeur(LONG) override {}
        double dGetLargeurRelative() override { return 0.0; }
        LONG nGetMargeGauche() override { return nMarge(kCoteGaucheRTF); }
        LONG nGetMargeDroite() override { return nMarge(kCoteDroitRTF); }
        LONG nGetMargeHaut() override { return nMarge(kCoteHautRTF); }
        LONG nGetMargeBas() override { return nMarge(kCoteBasRTF); }
        LONG nGetAlignementVertical() override;
        void vSetMargeGauche(LONG) override {}
        void vSetMargeDroite(LONG) override {}
        void vSetMargeHaut(LONG) override {}
        void vSetMargeBas(LONG) override {}
        void vSetAlignementVertical(LONG) override {}

    private:
        LONG nMarge(int nCoteRTF) const;

        CCellLogiqueRTF* m_pCellule;
        const CRTFCell* m_pRecord;
        // IDoc sides: top, bottom, left, right.
        CDocBordure m_tabBordures[4];
        CDocRemplissage m_clFond;
    };

    class CDocCelluleTableau final : public IDocCelluleTableauMDL {
    public:
        explicit CDocCelluleTableau(CCellLogiqueRTF* pCellule) : m_clFormat(pCellule) {}
        LONG nGetVersion() override { return 1; }
        LONG nAccepte(IVisiteurDocTexteMDL*) override { return VISITE_ARRETE; }
        IDocFormatCelluleTableauMDL* pGetFormat() override { return &m_clFormat; }

    private:
        CDocFormatCelluleTableau m_clFormat;
    };

    class CDocImage final : public IDocImageMDL {
    public:
        explicit CDocImage(CElemLogiqueRTF_Image* pImage) : m_pImage(pImage) {}
        LONG nGetVersion() override { return 4; }
        void vGetDonnees(CXYBuffer* pDonnees) override;

    private:
        CElemLogiqueRTF_Image* m_pImage;
    };

    class CDocDessin final : public IDocDessinMDL {
    public:
        explicit CDocDessin(CElemLogiqueRTF_Image* pImage) : m_pImage(pImage) {}
        LONG nGetVersion() override { return 1; }
        IDocElementFluxTexteMDL* pGetElementTexte() override { return nullptr; }
        IDocDessinMDL* pGetDessin() override { return this; }
        LONG nGetLargeur() override { return nTwipsVersMicrometresRTF(m_pImage->nGetLargeurBut()); }
        LONG nGetHauteur() override { return nTwipsVersMicrometresRTF(m_pImage->nGetHauteurBut()); }
        LONG nGetTypeDessin() override { return 0; }
        LONG nGetAlignementHorizontal() override { return 0; }
        LONG nAccepteVisiteurDessin(IVisiteurDessinMDL* pVisiteur) override;
        void vSetLargeur(LONG) override {}
        void vSetHauteur(LONG) override {}
        void vSetDonnees(const CXYBuffer*) override {}

    private:
        CElemLogiqueRTF_Image* m_pImage;
    };

    class CImplRecupFormatTexteRTFVersHTML final : public CRecupFormatTexteDoc {
    public:
        using CRecupFormatTexteDoc::CRecupFormatTexteDoc;
    };

    CExportRTFVersHTML(CXFile* pSortie, CXError* pErreur);
    ~CExportRTFVersHTML() override;

    CImplRecupFormatTexteExportHtml* pCreeRecupFormatTexte(IDocFormatTexteMDL* pFormat) override;
    BOOL bEcritValeursImplicites() override { return FALSE; }
    const char* psGetStyleImage(CXYString<char>* psSortie) override;
    bool bCleFormatTexte(IDocFormatTexteMDL* pFormat, std::string& s) override;

    // The walk over an element array (the document's, or a cell's contents).
    virtual BOOL bExporteDocument(const CTTableauPtr<CElemLogiqueRTF>* pElements);
    virtual void vEcritTexteElement(CElemLogiqueRTF_Texte* pRun);
    virtual void vEcritTabulation();
    // Closes the paragraph of mark nMarque of M and opens the next one; answers it unopened
    // (the pending paragraph) when a table row follows the mark, else null.
    virtual CDocParagraphe* pParagrapheSuivant(int nMarque, const CTTableauPtr<CElemLogiqueRTF>& E, const CMarques& M,
                                               BOOL bVide);
    virtual void vEcritDessin(CElemLogiqueRTF_Image* pImage);
    virtual void vEcritLigneTableau(CElemLogiqueRTF_Table* pLigne);
    // vDebutParagraphe, through the writer's known paragraphs.
    void vOuvreParagraphe(CDocParagraphe* pParagraphe);

private:
    int m_nProfondeur = 0; // cells inside cells
    std::vector<CMarques> m_tabMarques; // the marks of the walk at each depth
    // The last cell met in each of the first columns of the rows.
    STDerniereCellule m_tabDernieresCellules[16];
    // The run that carries each piece of a run in turn (see vEcritTexteElement), one reference.
    CElemLogiqueRTF_Texte* m_pCopieRun = nullptr;
    // Character records whose CSS the writer found among its known formats, by a hash of the
    // record: a run of an equal record is written straight with that CSS.
    struct STFormatConnu {
        CHARFORMAT2W stCF;
        const STCSSConnu* pCSS;
        bool bValide;
        bool bDernier; // of the first of a pair: it was learnt after the second
    };
    static constexpr size_t kFormatsConnus = 128;
    STFormatConnu m_tabFormatsConnus[kFormatsConnus] = {};
};

// The model builder with paragraph marks after each paragraph's content.
class CParseurRTFVersHTMLVisiteur : public CParseurRtfVisteur {
public:
    explicit CParseurRTFVersHTMLVisiteur(CDocumentRTF* pDocument) : CParseurRtfVisteur(pDocument) {}
    void vOnFinParagraphe() override;

private:
    LONG m_nParagraphes = 0;
};

// UTF-8 that a round trip through UTF-16 gives back byte for byte: no NUL, no overlong form,
// surrogate or value beyond U+10FFFF, no cut sequence.
bool bUTF8BienForme(const BYTE* p, int64_t n);

class CParseurRTFVersHTML : public CParseurRTF {
public:
    CParseurRTFVersHTML(const char* pszRTF, int nOctets) : CParseurRTF(pszRTF, nOctets), m_nOctetsSource(nOctets) {}
    explicit CParseurRTFVersHTML(const CXYString<char>& sRTF)
        : CParseurRTF(sRTF), m_nOctetsSource(sRTF.nLongueur()) {}
    ~CParseurRTFVersHTML() override;

    CParseurRtfVisteur* CreeVisiteur(CDocumentRTF* pDocument) override;
    // Parse, walk, and keep the page as a wide string; 0 (result as it was, or empty once
    // the parse succeeded) on failure. The error object goes to the writer.
    virtual BOOL bConvertit(CXError* pErreur);
    // The same, emptying *psSource (the bytes this parser reads) once the parse is done with it;
    // when the parser shares that string's block, its own hold goes too, and a later
    // conversion has nothing to read.
    BOOL bConvertit(CXError* pErreur, CXYString<char>* psSource);
    virtual const CXYString<char16_t>* psGetResultat() const { return &m_sResultat; }
    // The page taken whole (the parser's copy is left empty).
    CXYString<char16_t> sPrendResultat() { return static_cast<CXYString<char16_t>&&>(m_sResultat); }

    // Parse and walk as bConvertit, keeping the page as the UTF-8 bytes the writer made
    // (pGetPageUTF8, nGetPageUTF8) until vLiberePage or the next conversion. The model goes as
    // soon as the page is written; *psSource, when given (the bytes this parser reads), is
    // emptied once the parse is done with it, and so is the parser's own hold on a shared block.
    BOOL bConvertitUTF8(CXError* pErreur, CXYString<char>* psSource = nullptr);
    // The same, a large page's model going back on a thread of its own beside what the caller
    // does next: the model is not to be read until vAttendModele (which the next conversion
    // and the end wait for too).
    BOOL bConvertitUTF8AuLarge(CXError* pErreur, CXYString<char>* psSource = nullptr);
    void vAttendModele();
    const BYTE* pGetPageUTF8() const;
    int64_t nGetPageUTF8() const;
    void vLiberePage();
    // bUTF8BienForme of the kept page.
    bool bPageUTF8BienFormee() const;

private:
    // Parse and write the page, leaving the model to the caller.
    BOOL bEcritPage(CXError* pErreur, CXYString<char>* psSource);
    // The model's elements, and the heap memory they leave free, go back.
    void vLibereModele();
    // The UTF-8 page into m_sResultat, as its conversion from code page 65001 gives it (0, or
    // that conversion's error).
    int nPageVersResultat(const char* p, int n);

    CExportRTFVersHTML* m_pExport = nullptr;
    CXYString<char16_t> m_sResultat;
    CMemoryStream* m_pPage = nullptr; // one reference held
    int m_nOctetsSource; // the RTF's size, which the page's size follows
    std::thread m_clLiberation; // the model's release, from bConvertitUTF8AuLarge
};
