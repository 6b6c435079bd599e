// CExportHtml: writes HTML5 while a driver walks a document through the IDoc...MDL
// interfaces (platform/docmodel/docmodel.h): the driver calls begin paragraph, flow element,
// begin table, row, cell and so on, and every call becomes markup. Formats become CSS records
// (CStyleCSSLight) whose text the runtime's "PageHTML" generator makes; pictures become <img>
// elements with PNG data addresses.
//
//   CXFile clSortie(new CMemoryStream);  ... opened for writing
//   CExportHtml cl(0, 0, &clSortie, &clErreur);
//   cl.vDebutParagraphe(pParagraphe);
//   cl.vElementTexte(pRun);
//   cl.vFinParagraphe(pParagraphe, 0, FALSE);   // <p style="margin:0;...">...</p>\r\n
//
// A driver that reads real run formats gives a reader of them (pCreeRecupFormatTexte, for
// instance a CRecupFormatTexteDoc) and usually writes no "off" values (bEcritValeursImplicites
// FALSE); without a reader, runs carry no span.
//
// Text goes out as UTF-8 through the file's formatted 8-bit writes and raw writes; the writer
// checks none of them. Texts are escaped for where they go: text content ("&" first, then the
// blank, ">", "<", "[" and "(" chain), attribute values (& " < >), CSS values (the generator's
// own rules, and quotes, "<", ">", "&" dropped).
#pragma once
#include <cstring>
#include <string>
#include <unordered_map>

#include "foundation/hash.h"
#include "foundation/records.h"
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "foundation/xfile.h"
#include "foundation/xystring.h"
#include "platform/docmodel/docmodel.h"
#include "platform/pagehtml/pagehtml.h"
#include "platform/paint/peinture.h"
#include "rtf/gestcss.h"

class CXError;

// A named style of the page, as the style sheet records it.
struct STInfoStyleCSS {
    CXYString<char> sClasse;
    CXYString<char16_t> sNom;
    CXYString<char16_t> sParent;
    LONG nNiveauTitre = -1; // -1: no heading
    double dRetraitGauche = 0.0;        // points
    double dRetraitPremiereLigne = 0.0; // points
};

// Base64 (RFC 4648 alphabet) with a CR LF after every 72 characters, including after the last
// group when the groups fill the line. *ppsz gets a NUL-terminated block of the standard heap
// (foundation/heap.h) that the caller frees with vLibereTas, and *pn its length; null and 0
// when the size is out of range or memory is refused.
void vEncodeBase64(const BYTE* p, int n, char** ppsz, int* pn);
// Output length of vEncodeBase64 for n bytes (64-bit: never wraps).
int64_t nLongueurBase64(int64_t n);

// Micrometres to points (single-precision factor) and to pixels at 96 per inch (truncated,
// then one more when the fraction is above one half); negative lengths count as 0.
double dMicrometresVersPoints(double dMicrometres);
LONG nMicrometresVersPixels(LONG nMicrometres);

// Text content as written: "&" becomes "&amp;", then two blanks " &nbsp;", ">" "&gt;",
// "<" "<wbr>&lt;", "[" "<wbr>[", "(" "<wbr>("; a text that is then one blank is "&nbsp;".
void vEchappeTexte(const char* p, int n, CXYString<char>& sSortie);
// An attribute value between double quotes: & " < > as references.
void vEchappeAttribut(const char* psz, CXYString<char>& sSortie);

class CMemoryStream;

class CExportHtml {
public:
    // Reader of a text format: each getter answers TRUE when it delivers a value. This one
    // delivers nothing (with the neutral values in the outputs).
    class CImplRecupFormatTexteExportHtml {
    public:
        virtual ~CImplRecupFormatTexteExportHtml() = default;                  // 0
        virtual BOOL bGetPolice(CXYString<char16_t>* ps);                      // 1
        virtual BOOL bGetPolice2(CXYString<char16_t>* ps);                     // 2
        virtual BOOL bGetPolice3(CXYString<char16_t>* ps);                     // 3
        virtual BOOL bGetPolice4(CXYString<char16_t>* ps);                     // 4
        virtual BOOL bGetTaille(double* pd);                                   // 5: points
        virtual BOOL bGetGras(LONG* pn);                                       // 6
        virtual BOOL bGetItalique(LONG* pn);                                   // 7
        virtual BOOL bGetValeur8(LONG* pn);                                    // 8
        virtual BOOL bGetValeur9(LONG* pn);                                    // 9
        virtual BOOL bGetSoulignement(LONG* pn);                               // 10: 0x11 none
        virtual BOOL bGetBarre(LONG* pn);                                      // 11
        virtual BOOL bGetCouleur(DWORD* pdw);                                  // 12: colour or automatic
        virtual BOOL bGetCouleurFond(DWORD* pdw);                              // 13
        virtual BOOL bGetPositionVerticale(LONG* pn);                          // 14
        virtual BOOL bGetValeur15(LONG* pn);                                   // 15
    };

    // What the writer reads of a named style of the page: this one gives no text-format reader.
    class CStyleExportHtml {
    public:
        virtual ~CStyleExportHtml() = default;                                      // 0
        virtual CImplRecupFormatTexteExportHtml* pCreeRecupFormatTexte() { return nullptr; } // 1
        virtual LONG nReserve2() { return 0; }
        virtual LONG nReserve3() { return 0; }
        virtual LONG nReserve4() { return 0; }
        virtual LONG nReserve5() { return 0; }
        virtual LONG nReserve6() { return 0; }
        virtual LONG nReserve7() { return 0; }
        virtual LONG nReserve8() { return 0; }
    };

    // Tab stops of the open paragraph: this one has none.
    class CGrilleTabulationExportHtml {
    public:
        virtual ~CGrilleTabulationExportHtml() = default;
        virtual int nGetNbTabulations() { return 0; }
        // Position (in bytes of written text) and filler kind of stop i.
        virtual BOOL bGetTabulation(int, LONG* pnPosition, LONG* pnGenre) {
            if (pnPosition != nullptr) *pnPosition = 0;
            if (pnGenre != nullptr) *pnGenre = 0;
            return FALSE;
        }
    };

    // Numbering labels: this list has none.
    class CDocListeNumerotationExportHtml {
    public:
        virtual ~CDocListeNumerotationExportHtml() = default;
        virtual void* pGetLibelle(LONG) { return nullptr; }
    };

    // The pending list label of the open paragraph.
    class CVisiteurNumerotationExportHtml {
    public:
        virtual ~CVisiteurNumerotationExportHtml() = default;
        virtual LONG nReserve1() { return 0; }
        virtual void vSetTexte(const CXYString<char16_t>& sTexte, LONG nA, LONG nB) {
            m_sTexte = sTexte;
            m_nA = nA;
            m_nB = nB;
            m_bEnAttente = true;
        }
        virtual void vSetImage(IDocDessinMDL* pImage, LONG nRepetitions, LONG nC, LONG nD) {
            m_pImage = pImage;
            m_nRepetitions = nRepetitions;
            m_nC = nC;
            m_nD = nD;
            m_bEnAttente = true;
        }

        bool m_bEnAttente = false;
        CXYString<char16_t> m_sTexte;
        LONG m_nA = 0, m_nB = 0; // m_nA: separator kind (0 and 1 a tab, 2 a blank)
        IDocDessinMDL* m_pImage = nullptr;
        LONG m_nRepetitions = 0, m_nC = 0, m_nD = 0;
    };

    // The two values are not used.
    CExportHtml(intptr_t nA, intptr_t nB, CXFile* pSortie, CXError* pErreur);
    CExportHtml(const CExportHtml&) = delete;
    CExportHtml& operator=(const CExportHtml&) = delete;

    virtual void vEffaceSorties(void* pObjet, void** ppA, void** ppB);                 // 0
    virtual ~CExportHtml();                                                             // 1
    virtual void vDebutDocument(IDocumentPage* pDocument);                              // 2
    virtual void vFinDocument();                                                        // 3
    virtual void vDebutParagraphe(IDocParagrapheMDL* pParagraphe);                      // 4
    virtual void vFinParagraphe(IDocParagrapheMDL* pParagraphe, intptr_t nIgnore, BOOL bVide); // 5
    virtual void vElementTexte(IDocElementFluxTexteMDL* pElement);                      // 6
    virtual void vDebutLien(IDocObjetLienMDL* pLien);                                   // 7
    virtual void vFinLien(IDocObjetLienMDL* pLien);                                     // 8
    virtual BOOL bDessin(IDocDessinMDL* pDessin);                                       // 9
    virtual void vDebutTableau(IDocTableauMDL* pTableau);                               // 10
    virtual void vFinTableau(IDocTableauMDL* pTableau);                                 // 11
    virtual void vDebutLigne(IDocLigneTableauMDL* pLigne);                              // 12
    virtual void vFinLigne(IDocLigneTableauMDL* pLigne);                                // 13
    virtual void vDebutCellule(IDocCelluleTableauMDL* pCellule);                        // 14
    virtual void vFinCellule(IDocCelluleTableauMDL* pCellule);                          // 15
    virtual void vSignet(IDocObjetLienMDL* pSignet);                                    // 16
    virtual IImage* pGetImageDessin(IDocDessinMDL* pDessin);                            // 17
    virtual void vCreeListeNumerotation();                                              // 18
    virtual void vCreeVisiteurNumerotation();                                           // 19
    virtual void vCreeGrilleTabulation(IDocumentPage* pDocument, IDocFormatParagrapheMDL* pFormat); // 20
    virtual CStyleExportHtml* pCreeStyle(IStyleNommePage* pStyle);                      // 21
    virtual CImplRecupFormatTexteExportHtml* pCreeRecupFormatTexte(IDocFormatTexteMDL* pFormat); // 22
    virtual BOOL bEcritValeursImplicites();                                             // 23
    virtual const char* psGetStyleImage(CXYString<char>* psSortie);                    // 24
    // A key of everything a text-format reader made by pCreeRecupFormatTexte would deliver for
    // this format, when the driver knows one: runs of equal keys share their CSS lookup.
    virtual bool bCleFormatTexte(IDocFormatTexteMDL*, std::string&) { return false; }  // 25

    // Tests: with false, every CSS text, style and length is made again at each use instead of
    // being looked up among those already made (the output is the same).
    static void vActiveCaches(bool bActifs);
    // false: the gathered block is the writer's own whatever the file (the reference of the
    // block placed in a file in memory).
    static void vActivePlacementDirect(bool bActif);

    // Page title for the head (the part after its last backslash is written).
    void vSetTitre(const char16_t* psz) { m_sTitre.nAffecte(psz); }
    void vSetNiveauTitre(LONG n) { m_nNiveauTitre = n; }
    LONG nGetNiveauTitre() const { return m_nNiveauTitre; }
    int nGetNbImages() const { return m_nImages; }
    // The CSS text of a record through the runtime's generator ("" without one).
    void vGenereCSS(IPseudoElementCSS* pCSS, CXYString<char16_t>& sSortie);

protected:
    // The generator's text of a record, its UTF-8 form and that form escaped for an attribute,
    // made once per distinct record: documents reuse a handful of formats for every run.
    struct STCSSConnu {
        CXYString<char16_t> sCSS;
        CXYString<char> sCSS8;
        CXYString<char> sAttribut;
        std::string sOuvreSpan; // <span style="sAttribut">
    };
    const STCSSConnu& stCSSConnu(CGestCSS& clCSS);

    // What a style computation gives for one set of values: whether anything is defined, the
    // UTF-8 CSS of records A and B, and a copy of B when its CSS is not empty.
    struct STStyleConnu {
        STStyleConnu() = default;
        STStyleConnu(const STStyleConnu&) = delete;
        STStyleConnu& operator=(const STStyleConnu&) = delete;
        ~STStyleConnu();
        bool bDefini = false;
        CXYString<char> sA8;
        CXYString<char> sB8;
        CStyleCSSLight* pB = nullptr; // one reference
    };
    // The values read for a style computation as a key; false when they cannot be one.
    bool bCleStyle(IDocFormatCommunMDL* pCommun, IDocFormatBordureEtFondMDL* pBordures,
                   IDocFormatParagrapheMDL* pParagraphe, const STInfoStyleCSS* pInfo, CStyleCSSLight* pBloc,
                   std::string& s);
    // The records of a style computation and their CSS.
    void vCalculeCSS(IDocFormatCommunMDL* pCommun, IDocFormatBordureEtFondMDL* pBordures,
                     IDocFormatParagrapheMDL* pParagraphe, const STInfoStyleCSS* pInfo, CStyleCSSLight* pBloc,
                     STStyleConnu& st);
    // A number for the open block's record by its content (0 none, UINT32_MAX not one).
    uint32_t nIdBloc(CStyleCSSLight* pBloc);

    // Style of a paragraph, table or cell (see the .cpp). psBloc null: no block output.
    bool bCalculeStyle(IDocFormatCommunMDL* pCommun, IDocFormatBordureEtFondMDL* pBordures,
                       IDocFormatParagrapheMDL* pParagraphe, const CXYString<char16_t>& sNomStyle,
                       CXYString<char>* psBloc, CStyleCSSLight** ppBloc, CXYString<char>& sElement,
                       CXYString<char>& sClasse);
    // What a text-format reader delivers, in the order the record is filled from it.
    struct STLectureRecup {
        CXYString<char16_t> sPolice;
#pragma pack(push, 1)
        struct STValeurs {
            uint8_t bPolice, bImplicite, bTaille, bGras, bItalique, bValeur8, bValeur9, bSoulignement, bBarre,
                bCouleur, bFond, bPosition, bValeur15;
            double dTaille;
            LONG nGras, nItalique, nSoulignement, nBarre, nPosition;
            DWORD dwCouleur, dwFond;
        } stValeurs;
#pragma pack(pop)
    };
    void vLitRecup(CImplRecupFormatTexteExportHtml* pRecup, STLectureRecup& st);
    bool bRemplitDepuisLecture(const STLectureRecup& st, IPseudoElementCSS* pCSS);
    // The CSS of a run's format (null when its record sets nothing).
    const STCSSConnu* pCSSRun(CImplRecupFormatTexteExportHtml* pRecup);
    // Fills a record from a text-format reader; answers whether anything was set.
    bool bRemplitDepuisRecup(CImplRecupFormatTexteExportHtml* pRecup, IPseudoElementCSS* pCSS);
    // The four borders of a format on a record, sides left, top, right, bottom.
    void vAppliqueBordures(IDocFormatBordureEtFondMDL* pBordures, IPseudoElementCSS* pCSS);
    void vFermeBloc();
    void vFermeSpan();
    void vEcritLibelleEnAttente();
    void vEcritTexte(const CXYString<char16_t>& sTexte, IDocFormatTexteMDL* pFormat);
    // What vElementTexte writes for a run of n units (no NUL) whose format's CSS is pCSS, as
    // vEcritTexte found it among the known formats (m_bFormatLuConnu, m_pFormatLu).
    void vEcritTexteConnu(const char16_t* p, int n, const STCSSConnu* pCSS);
    // The escaped UTF-8 of n units (n > 0) into the gathered block, which has room for nine
    // bytes a unit: what vEcritTexteEchappe writes of their UTF-8. Answers the UTF-8's length.
    int nEcritTexteDirect(const char16_t* p, int n);
    // The span of a run's CSS (null: the format sets nothing, the open span stays).
    void vSpanRun(const STCSSConnu* pCSS);
    // The UTF-8 of n units, in the buffer kept from run to run or, for an over-long text, in
    // sLong (ps: the same text as a string, when the caller has one).
    void vVersUTF8(const char16_t* p, int n, const CXYString<char16_t>* ps, const char*& p8, int& n8,
                   CXYString<char>& sLong);
    static bool bCachesActives();
    // The opening markup of a cell, as vDebutCellule writes it, into s.
    void vTexteDebutCellule(IDocCelluleTableauMDL* pCellule, std::string& s);
    // A cell whose format's answers all follow from the nCle bytes at pCle (the driver knows
    // it): its opening markup is made once per key and table state. bDebutCelluleConnue writes
    // a known one (true) or none (false: the driver calls vDebutCelluleCle with the cell).
    bool bDebutCelluleConnue(const void* pCle, size_t nCle);
    // The same, first against the key and markup this caller met last (st), kept up to date.
    struct STDerniereCellule {
        std::string sCle;
        const std::string* psTexte = nullptr; // in the writer's map, whose nodes never move
    };
    bool bDebutCelluleConnue(const void* pCle, size_t nCle, STDerniereCellule& st);
    void vDebutCelluleCle(IDocCelluleTableauMDL* pCellule, const void* pCle, size_t nCle);
    // A paragraph whose format's answers all follow from the nCle bytes at pCle, with neither
    // style name nor numbering: outside any block and named style, its opening markup is made
    // once per key.
    void vDebutParagrapheCle(IDocParagrapheMDL* pParagraphe, const void* pCle, size_t nCle);
    // A table whose format's answers all follow from the key, without style name: outside
    // the named styles, its opening markup is made once per key when it opens no block.
    void vDebutTableauCle(IDocTableauMDL* pTableau, const void* pCle, size_t nCle);
    void vEcritBrut(const char* p, int n) {
        // Most pieces fit the gathered block.
        if (m_pTampon != nullptr && m_pSortie != nullptr && p != nullptr && n > 0 && n <= kTailleTampon - m_nTampon) {
            std::memcpy(m_pTampon + m_nTampon, p, size_t(n));
            m_nTampon += n;
            return;
        }
        vEcritBrutHors(p, n);
    }
    void vEcritBrutHors(const char* p, int n);
    // Writes gathered in a block of their own before they reach the file, for an owner that
    // reads the file only once the writer is gone: the block goes out before any other use of
    // the file and at the writer's end.
    void vActiveTampon();
    void vVideTampon();
    // The file, with the gathered writes in it.
    CXFile* pSortie() {
        ++m_nVidages;
        vVideTampon();
        vPasseAuFichier();
        return m_pSortie;
    }
    // The file is about to be written straight: a gathered block placed in its memory gives
    // up its place (it takes a new one past those writes before the next gathered write).
    void vPasseAuFichier() {
        if (m_pFluxDirect != nullptr) {
            m_nTampon = kTailleTampon;
            m_bTamponAReplacer = true;
        }
    }
    // Text content escaped as vEchappeTexte does, written out.
    void vEcritTexteEchappe(const char* p, int n);
    // An attribute value escaped as vEchappeAttribut does (up to its first NUL), written out.
    void vEcritAttribut(const char* psz);
    // "%.1f" of a length in points (negative ones as 0), formatted once per distinct length.
    void vAjoutePoints(CXYString<char>& s, LONG nMicrometres);
    void vEcritBrut(const CXYString<char>& s) { vEcritBrut(s.psz(), s.nLongueur()); }
    DWORD dwResoutCouleur(DWORD dw, bool bAutoPermis);
    void vFeuilleDeStyle();
    const STInfoStyleCSS* pChercheStyle(const CXYString<char16_t>& sNom) const;

    CXYString<char16_t> m_sTitre;
    CTemplateHashTableChaine<const char16_t*, STInfoStyleCSS*> m_tabStyles{8};
    CXYString<char16_t> m_sNomStyleParagraphe;
    CXYString<char16_t> m_sSpanOuvert;
    CXYString<char16_t> m_sStyleParagrapheDefaut;
    CXYString<char16_t> m_sStyleTableauDefaut;
    IObjetPageHTML* m_pPage = nullptr;
    IGenerateurCSS* m_pGenerateur = nullptr;
    int m_nImages = 0;
    CXYString<char> m_sStyleBloc;
    CXYString<char> m_sStyleBordureTableau;
    CStyleCSSLight* m_pStyleBloc = nullptr;
    BOOL m_bDansTableau = FALSE;
    BOOL m_bDansCellule = FALSE;
    IDocumentPage* m_pDocument = nullptr;
    int m_nIndexTabulation = 0;
    int m_nEcrits = 0;
    CXFile* m_pSortie;
    static constexpr int kTailleTampon = 1 << 16;
    char* m_pTampon = nullptr; // kTailleTampon bytes once active
    int m_nTampon = 0;
    // A file in memory of its own: the gathered block is placed at its end, so that a trip
    // to the file moves no byte; the block is then none of the writer's to free.
    CMemoryStream* m_pFluxDirect = nullptr;
    bool m_bTamponAReplacer = false; // the file was written past the block's place
    void vPlaceTampon();
    DWORD m_dwOptions = 0;
    CDocListeNumerotationExportHtml* m_pListeNumerotation = nullptr;
    CVisiteurNumerotationExportHtml* m_pVisiteurNumerotation = nullptr;
    CGrilleTabulationExportHtml* m_pGrille = nullptr;
    CGrilleTabulationExportHtml* m_pGrilleLibre = nullptr; // a base grid the last paragraph left
    LONG m_nNiveauTitre = 0;
    CXError* m_pErreur;
    // Records reused by every style computation and run.
    CStyleCSSLight m_clStyleA;
    CStyleCSSLight m_clStyleB;
    CStyleCSSLight m_clStyleTexte;
    std::unordered_map<std::string, STCSSConnu> m_mapCSS;
    std::unordered_map<LONG, CXYString<char>> m_mapPoints;
    std::unordered_map<std::string, STStyleConnu> m_mapStyles;
    std::unordered_map<std::string, const STCSSConnu*> m_mapRuns;
    std::unordered_map<std::string, const STCSSConnu*> m_mapFormats;
    std::string m_sCleFormat;
    // The last vEcritTexte found its format's CSS (m_pFormatLu) among the known formats, by the
    // key m_sCleFormat: a run of that key gets the same CSS.
    bool m_bFormatLuConnu = false;
    const STCSSConnu* m_pFormatLu = nullptr;
    std::string m_sTexte8; // a run's UTF-8, kept from run to run
    std::string m_sCleRun;
    STLectureRecup m_stLecture;
    std::string m_sCleStyle;
    STStyleConnu m_stStyleHorsCache;
    std::unordered_map<std::string, uint32_t> m_mapBlocs;
    CStyleCSSLight* m_pBlocConnu = nullptr; // one reference
    uint32_t m_nIdBlocConnu = 0;
    std::string m_sCleCSS;
    STCSSConnu m_stCSSHorsCache;
    std::string m_sCleCellule;
    std::unordered_map<std::string, std::string> m_mapCellules;
    std::string m_sCleParagraphe;
    std::unordered_map<std::string, std::string> m_mapParagraphes;
    STDerniereCellule m_tabDerniersParagraphes[8]; // the paragraph keys found last, in turn
    size_t m_nDernierParagraphe = 0;
    std::string m_sCleTableau;
    std::unordered_map<std::string, std::string> m_mapTableaux;
    uint64_t m_nVidages = 0; // the gathered block's trips to the file
};

// A text-format reader over any IDoc text format: it delivers the font name, size, bold,
// italic, underline, strikeout, colour (or automatic), background and vertical position.
class CRecupFormatTexteDoc : public CExportHtml::CImplRecupFormatTexteExportHtml {
public:
    explicit CRecupFormatTexteDoc(IDocFormatTexteMDL* pFormat) : m_pFormat(pFormat) {}
    BOOL bGetPolice(CXYString<char16_t>* ps) override;
    BOOL bGetTaille(double* pd) override;
    BOOL bGetGras(LONG* pn) override;
    BOOL bGetItalique(LONG* pn) override;
    BOOL bGetSoulignement(LONG* pn) override;
    BOOL bGetBarre(LONG* pn) override;
    BOOL bGetCouleur(DWORD* pdw) override;
    BOOL bGetCouleurFond(DWORD* pdw) override;
    BOOL bGetPositionVerticale(LONG* pn) override;

protected:
    IDocFormatTexteMDL* m_pFormat;
};
