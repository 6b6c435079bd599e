// The older-style HTML producer: a consumer of the RTF reader that turns RTF events into
// markup directly (<div> paragraphs, <font> elements for face, size and colour, <b> <u> <i>
// <s> <sup> <sub>, <A HREF> for hyperlink fields, entities for special characters).
//
// CProdHTML writes a page into a file; CProdHTMLEx, the form in use, collects the markup in
// an emitted-HTML tree (rtf/dochtml.h) and hands the tidied result out as UTF-16:
//
//   CProdHTMLEx clProd;
//   CLecteurRTFEx clLecteur;
//   clLecteur.vAjouteTraiteRTF(&clProd);
//   clLecteur.bSetTexte(u"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Hello\\par}");
//   if (clLecteur.bLit()) use(clProd.psGetResultat());
//
// or, the same in one call: nConvertitRTFEnHTMLAncien(u"{\\rtf1 ...}", clHTML, 0).
//
// The first font-table entry that any producer reads becomes the process-wide default face
// and charset, which later conversions keep using where a face is missing (both are read
// and written whole under one lock; vReinitialiseDefauts clears them).
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/tableau.h"
#include "foundation/tstring.h"
#include "foundation/xfile.h"
#include "foundation/xystring.h"
#include "rtf/dochtml.h"
#include "rtf/traitertf.h"

class CMemoryStream;

// A face of the producer: at most 33 units and the terminator.
constexpr int kTailleNomPoliceHTML = 34;

struct stPOLICEHTML {
    char16_t szNom[kTailleNomPoliceHTML];
    LONG nNumero;
    LONG nCharset;
    LONG bCharsetEcrit; // the entry had its \fcharset (a charset 0 then means ANSI, not \ansicpg)
};

// What the open HTML elements express (emitted) and what the RTF asks for (current);
// markup is written only where they differ.
struct stETATCARACTEREHTML {
    // Emitted. (The fields compared before every character lie in the same order in both
    // halves, so that they are compared as blocks.)
    LONG nClasseTailleEmise = 3;
    LONG nDemiPointsEmis = 0;
    LONG clrTexteEmis = -1;
    LONG clrFondEmis = -1;
    LONG bSouligneEmis = 0;
    LONG bItaliqueEmis = 0;
    LONG bGrasEmis = 0;
    LONG bBarreEmis = 0;
    LONG nPositionEmise = 0; // 0 normal, 1 superscript, 2 subscript
    LONG nInterligneEmis = 0;
    LONG nEspaceAvantEmis = 0;
    LONG bInterligneMultipleEmis = 0;
    LONG nEspaceApresEmis = 0;
    char16_t szFaceEmise[kTailleNomPoliceHTML] = {0};
    // Current.
    LONG nClasseTaille = 3;
    LONG nDemiPoints = 0;
    LONG clrTexte = -1;
    LONG clrFond = -1;
    LONG bSouligne = 0;
    LONG bItalique = 0;
    LONG bGras = 0;
    LONG bBarre = 0;
    LONG nPosition = 0;
    LONG nInterligne = 0;
    LONG nEspaceAvant = 0;
    LONG bInterligneMultiple = 0;
    LONG nEspaceApres = 0;
    char16_t szFace[kTailleNomPoliceHTML] = {0};
    LONG nCharset = 0;
    // Links.
    LONG bLienEmis = 0;
    LONG bLien = 0;
    CTString sCible;
    LONG nCharsetEmis = 0;
};

struct stPARAGRAPHEHTML {
    LONG nAlignement = 0; // 0 none, 1 right, 2 left, 3 centre, 4 justify
    LONG bListe = 0;
    LONG bListeSuivant = 0;
    LONG bMargeGauche = 0;
    LONG bMargeDroite = 0;
    LONG bRetrait = 0;
    LONG nMargeGauche = 0; // pixels
    LONG nMargeDroite = 0;
    LONG nRetrait = 0;
    CTTableau<int> tabTabulations{1}; // \tx, kept for derived producers
    LONG bDansTableau = 0;            // \intbl seen since the last \pard (model builder)
};

class CProdHTML : public ITraiteRTF {
public:
    CProdHTML();
    CProdHTML(const CProdHTML&) = delete;
    CProdHTML& operator=(const CProdHTML&) = delete;
    virtual ~CProdHTML();

    // ITraiteRTF.
    int bDebut() override;
    void vSetNomSortie(const char16_t* pszNom) override { m_sNomSortie.vAffecte(pszNom); }
    int bCaractere(char c) override;
    int bCaractereW(char16_t c) override;
    void vFinDocument() override;
    int bSymboleControle(char c) override;
    int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) override;
    int nMotControleN(const char* pszMot, int nMot, int nParametre, int bAvecParametre) override;
    // The same found by the word's keys; a derived producer's nMotControle is still the one asked.
    int nMotControleCle(const stMOTLURTF& stMot) override;
    void vSetEtatLecteur(stETATGROUPERTF* pEtat) override { m_pEtat = pEtat; }
    int bFinGroupe(stETATGROUPERTF* pEnglobant) override;
    void vFinEntreeCouleur() override;
    void vEntreePolice(const char16_t* pszTexte) override;
    void vSetCouleurFond(DWORD clr) override { m_clrFond = clr; }
    void vLienHypertexte(const char16_t* pszUrl) override;
    void vAvantCaractere() override;
    int bEcritTexte(const char16_t* pszTexte) override { return bEcrit(pszTexte); }
    void vDonneesImage(const char*, int, DWORD, DWORD) override {}
    int bTexteDestination(int, const char16_t*) override { return 1; }

    // Own operations.
    // True for a producer whose bEcrit and bEcritN write nothing and answer 1 (the model
    // builder): the font elements' markup is then not made at all. A producer derived from
    // one answering true that writes after all must answer false.
    virtual bool bSansMarquage() const { return false; }
    // Tests: with false, the roads that spare work a producer's output never shows (words by the
    // reader's measured length, no markup for a producer that writes none) are not taken (the
    // output is the same).
    static void vActiveVoiesMesurees(bool bActif);
    // Asked at every control word: read where it is asked.
    static bool bVoiesMesurees() { return s_bVoiesMesurees.load(std::memory_order_relaxed); }
    virtual void vSetImageFond(const char16_t* pszNom) { m_sImageFond.vAffecte(pszNom); }
    virtual void vSetTitre(const char16_t* pszTitre) { m_sTitre.vAffecte(pszTitre); }
    virtual void vReserve() {}
    virtual void vSetCodePage1252(int b) { m_bCodePage1252 = b; }
    // "&#151;", "&#150;" or "&#39;" for emdash, endash, rquote (answer of nEcritTexte); 3
    // for any other id.
    virtual int nCaractereSpecial(int nId);
    // Deletes an existing file of the output name; 0 when that fails.
    virtual int bPeutOuvrirSortie();
    // Creation mode of the output: OPEN_ALWAYS here.
    virtual int nGetGenre();
    // Markup: the pending 8-bit text first, then the text's UTF-16 units into the output.
    virtual int bEcrit(const char16_t* pszTexte);
    // bEcrit of a text whose length is known (its unit n is its terminator).
    virtual int bEcritN(const char16_t* pszTexte, int n);
    template <size_t N> int bEcritLitteral(const char16_t (&sz)[N]) { return bEcritN(sz, int(N - 1)); }
    virtual int vEcritEntete();
    virtual void vFinParagraphe();
    virtual void vEcritPied();
    // The blank count drops to 0, then bEcrit: 1 when written, 3 when not.
    virtual int nEcritTexte(const char16_t* pszTexte);
    virtual void vEcritTabulations();
    // A paragraph or line mark: nMot is the word's identifier (par, line, row or pard).
    virtual void vMarqueParagraphe(int nMot);
    // Decodes the pending 8-bit text with the charset's code page and writes it.
    virtual void vVideTampon8Bits();

    // Header options: bit 0 the script line, bit 1 the charset meta element.
    void vSetOptionsEntete(int n) { m_nOptionsEntete = n; }

    // The document's code page: \ansicpg's, 10000 for \mac without it, 0 when neither came.
    LONG nGetCodePageAnsi() const { return m_nCodePageAnsi; }

    // The process-wide default face and charset.
    static void vLitDefauts(char16_t (&szFace)[32], LONG& nCharset);
    static void vEcritDefauts(const char16_t* pszFace, LONG nCharset);
    static void vReinitialiseDefauts() { vEcritDefauts(u"", 0); }

    // Text escaped for a double-quoted HTML attribute.
    static CTString sEchappeAttribut(const char16_t* psz);

protected:
    // Body text is read here: outside the font table, in a group read normally.
    bool bModeTexte() const { return !bDansTablePolices() && (m_pEtat == nullptr || m_pEtat->nMode == kModeNormalRTF); }
    // The control symbols that steer the reader (\', \*, a backslash before a line end): their
    // answer, or -1 for any other symbol.
    int nSymboleLecteur(char c);

    // Character state. nEcartEtat: 0 the open elements express the current state, 1 the
    // font element differs, 2 only the styles inside it do.
    [[gnu::always_inline]] inline int nEcartEtat() const;
    void vMetAJourEtat();
    void vOuvrePolice();
    void vFermePolice();
    void vOuvreStyles();
    void vFermeStyles();
    void vCopieCourantVersEmis();
    void vOuvreParagraphe();
    void vSelectionnePolice(int n);
    void vAppliqueTaille(LONG nDemiPoints);
    void vPlain();
    // One RTF unit written as decoded text is: 1 to 0x7F escaped through bCaractere, others as they are.
    void vEcritUnite(char16_t c);
    // Font table: bytes and units of the entry being read, and its completion.
    bool bDansTablePolices() const;
    void vAjouteOctetEntree(char c);
    void vDecodeOctetsEntree();
    void vTermineEntreePolice();
    void vEnregistrePolice(const char16_t* pszNom, int nLongueur);
    // The code page of the current text: the font's charset, or the document's code page for a
    // font without \fcharset (or with charset 1) and for text in no font.
    int nCodePageCourant() const;
    int nCodePageDocument() const { return m_nCodePageAnsi > 0 ? int(m_nCodePageAnsi) : 1252; }
    bool bCharsetDocument() const { return (m_nCharset == 0 && !m_bCharsetAnsi) || m_nCharset == 1; }
    // A text byte waits to be decoded (rather than written through the ANSI table).
    bool bOctetEnAttente() const;
    LONG nPixels(LONG nTwips) const;
    // nMotControle of a word of nMot letters (at most 32).
    [[gnu::always_inline]] inline int nMotMesure(const char* pszMot, size_t nMot, int nParametre, int bAvecParametre);
    // nMotControle once the word's rank is known (see nRangMotProdRTF).
    [[gnu::always_inline]] inline int nMotRang(int nRang, int nParametre, int bAvecParametre);
    // The object is a producer of this file's own (no override of nMotControle): 1, other: 0,
    // not yet known: -1.
    int m_nMotDirect = -1;
    // CProdHTML::nMotControle of a word of nMot letters (at most 33, the word's terminator at
    // nMot), for derived producers that know the length.
    int nMotControleMesure(const char* pszMot, size_t nMot, int nParametre, int bAvecParametre);
    // CProdHTML::nMotControle of a word whose rank a derived producer found (nRangMotProdRTF or
    // nRangMotProdRTFCle).
    int nMotControleRang(int nRang, int nParametre, int bAvecParametre);
    // While a derived producer's nMotControleN runs: the word it was handed and its measured
    // length, so that its nMotControle (reached through any override) need not measure it again.
    const char* m_pszMotMesure = nullptr;
    size_t m_nMotMesure = 0;
    // While a derived producer's nMotControleCle runs: the reader's record of the word, so that
    // its nMotControle (reached through any override) and nMotControleMesure find it by its keys.
    const stMOTLURTF* m_pMotLu = nullptr;

    CTString m_sNomSortie;
    CXFile m_clFichier;
    stETATGROUPERTF* m_pEtat = nullptr;
    stETATGROUPERTF m_stSansLecteur = kEtatInitialRTF; // what words change when no reader lends its state
    std::vector<LONG> m_tabCouleurs; // 0x00RRGGBB, in table order
    LONG m_nRouge = 0, m_nVert = 0, m_nBleu = 0;
    std::vector<stPOLICEHTML> m_tabPolices; // in table order
    std::unordered_map<LONG, size_t> m_mapPolices; // number -> first entry of that number
    LONG m_nPoliceDefinie = 0; // number of the entry being read
    DWORD m_clrFond = 0xFFFFFF;
    CTString m_sImageFond;
    CTString m_sTitre;
    LONG m_nResolution; // horizontal dots per inch of the screen
    LONG m_bParagrapheEnAttente = 0;
    stPARAGRAPHEHTML m_stParagraphe;
    stETATCARACTEREHTML m_stCar;
    LONG m_nPoliceCourante = -1;
    LONG m_nTabulations = 0;
    LONG m_nBlancs = 0;
    LONG m_nCharset = 0; // of the current font; 0 for ANSI text
    std::string m_sTampon8Bits; // bytes of a non-ANSI font waiting to be decoded
    LONG m_bCodePage1252 = 0;
    LONG m_nTabDefaut = 0;
    LONG m_bTabDecimale = 0;
    LONG m_nSautUnicode = 0; // fallback bytes or symbols still to skip after \u
    LONG m_nCodePageAnsi = 0;
    bool m_bAnsicpg = false;      // \ansicpg was read (\mac then changes nothing)
    bool m_bCharsetAnsi = false;  // the current font's charset 0 is its own \fcharset0
    bool m_bCharsetEntree = false; // the font-table entry being read has its \fcharset
    LONG m_nOptionsEntete = 1;

    // Font table being read: its group depth (-1: not in it), the entry's undecoded bytes
    // and decoded units.
    LONG m_nProfondeurTablePolices = -1;
    std::string m_sOctetsEntree;
    std::u16string m_sNomEntree;
    // A flush of the pending text or a \u unit is being written: no skip, no font-table entry.
    bool m_bEcritureInterne = false;
    // Font elements already formatted, by what they are made of.
    std::unordered_map<std::u16string, std::u16string> m_mapElementsPolice;
    std::u16string m_sClePolice;
    // The last few of them, by key, looked at before the map.
    struct stRECENT {
        std::u16string sCle;
        std::u16string sValeur;
    };
    static constexpr int kRecents = 4;
    stRECENT m_tabPolicesRecentes[kRecents];
    int m_nPoliceRecente = 0;
    stRECENT m_tabParagraphesRecents[kRecents];
    int m_nParagrapheRecent = 0;
    // The entry of tab holding sCle, made by fnValeur from the map (then kept there) when none does.
    template <class F>
    const std::u16string& sRecent(stRECENT (&tab)[kRecents], int& nProchain,
                                  std::unordered_map<std::u16string, std::u16string>& map, const std::u16string& sCle,
                                  F&& fnValeur);
    // Font elements without a link and paragraph openings, by the values they are made of: a
    // few slots compared as plain records before any key text is made.
    struct stCLEPOLICE {
        LONG nDemiPoints;
        LONG clrTexte;
        LONG clrFond;
        char16_t szFace[kTailleNomPoliceHTML]; // zeros past the face
    };
    struct stCLEPARAGRAPHE {
        LONG an[7];
    };
    template <class K> struct stCASE {
        uint32_t nHache = 0;
        bool bPleine = false;
        K stCle{};
        std::u16string sValeur;
    };
    static constexpr int kCases = 16;
    stCASE<stCLEPOLICE> m_tabCasesPolice[kCases];
    int m_nCasePolice = 0;
    stCASE<stCLEPARAGRAPHE> m_tabCasesParagraphe[kCases];
    int m_nCaseParagraphe = 0;
    void vEcritElementPolice(const char16_t* pszFace, bool bLien);
    // Paragraph openings already formatted, by the paragraph's words.
    std::unordered_map<std::u16string, std::u16string> m_mapOuverturesParagraphe;
    std::u16string m_sCleParagraphe;
    std::u16string sOuvertureParagraphe() const;
    static inline std::atomic<bool> s_bVoiesMesurees{true};
};

class CProdHTMLEx : public CProdHTML {
public:
    CProdHTMLEx();
    ~CProdHTMLEx() override;

    int bCaractere(char c) override;
    void vFinDocument() override;
    int bPeutOuvrirSortie() override { return 1; }
    int nGetGenre() override;
    int bEcrit(const char16_t* pszTexte) override;
    int bEcritN(const char16_t* pszTexte, int n) override;
    int vEcritEntete() override;
    int nEcritTexte(const char16_t* pszTexte) override;
    int nTexte(const char* p, int n, const stETATGROUPERTF& stEtat) override;

    // The result, "" when there is none.
    virtual const char16_t* psGetResultat() { return m_sResultat.pszGet(); }
    // Hands the result over, leaving none.
    void vTransfereResultat(CTString& cl) { cl.vTransfere(m_sResultat); }
    // The result goes into this runtime string instead (psGetResultat then answers "").
    void vSetSortieW(CXYStringW* ps) { m_psSortieW = ps; }
    // Creates the memory stream and attaches it to the output file; clears the count.
    virtual void vInitFlux();
    // The character count lies in the kept range (always, the range being never set).
    virtual int bDansPlage();
    // The stream's text, ended with a zero unit, becomes the result.
    virtual void vFinalise();

    // The conversion service writes a body element.
    void vSetCorps(int b) { m_bCorps = b; }
    CDocHTML& clGetDoc() {
        vVideTexteEnAttente();
        return m_clDoc;
    }

protected:
    CMemoryStream* m_pFlux = nullptr; // held by the output file
    CTString m_sResultat;
    LONG m_nCaracteres = 0;
    LONG m_nDebutPlage = 0;
    LONG m_bPlage = 0;
    LONG m_nLongueurPlage = 0;
    CDocHTML m_clDoc;
    LONG m_bCorps = 0;
    CXYStringW* m_psSortieW = nullptr;
    // Text pieces not yet in the tree.
    std::u16string m_sTexteEnAttente;
    void vVideTexteEnAttente();

private:
    // Runs of text are written straight as pending text while every step a byte takes
    // (paragraph, tabs, state update, skips, the font table, 8-bit decoding, the kept range)
    // has nothing to do; derived producers, with steps of their own, never take this road.
    [[gnu::always_inline]] inline bool bTexteDirect() const;
    [[gnu::always_inline]] inline int bEcritTexteN(const char16_t* pszTexte, int n);
    void vTexteDirect(const char* p, int n);
    int m_nVoieDirecte = -1; // the object is exactly this class: 1, other: 0, not yet known: -1
    static constexpr int kTranche = 4096;
    std::unique_ptr<char16_t[]> m_pTranche; // 8 units per byte of a slice of text
};

// The row of a control word of n letters (pszMot[0] always read, nothing past n else), as
// nIdMotCleRTF finds it for a word that starts with a letter: the producer's lookup, for tests.
int nIdMotMesureRTF(const char* pszMot, size_t n);
// The producer's rank of a control word: a row of gstMotCleRTF as nIdMotMesureRTF finds it,
// from kNombreMotsCleRTF on one of the few words it knows by name alone, -1 for any other.
// By its measured letters (pszMot[0] always read, nothing past n else), and by the keys the
// reader makes (for tests).
int nRangMotProdRTF(const char* pszMot, size_t n);
int nRangMotProdRTFCle(uint64_t nBas, uint64_t nHaut);

// 8-bit text in a code page to UTF-16; Windows-1252 when the code page cannot decode it,
// so that no byte is lost.
std::u16string sDecodeOctetsRTF(int nCodePage, const std::string& s);

// An RTF text (converted to the runtime's ANSI code page, as the reader takes text) to
// older HTML through one producer and one reader; bCorps wraps the result in a body
// element as the conversion service asks; bCodePage1252 is the producer's code-page-1252
// flag. Answers the read's result (1 read through); the HTML is the producer's result, empty
// when the read failed.
int nConvertitRTFEnHTMLAncien(const char16_t* pszRTF, CTString& clHTML, int bCorps, int bCodePage1252 = 0);
// The same into a runtime string, written there straight from the tree.
int nConvertitRTFEnHTMLAncien(const char16_t* pszRTF, CXYStringW& sHTML, int bCorps, int bCodePage1252 = 0);
// Tests: the same, a large text in a single-byte code page being read nTranche bytes at a time
// without its whole 8-bit copy (0: the reader's own slice size; any text when nTranche > 0);
// nTranche < 0 reads through the whole copy.
int nConvertitRTFEnHTMLAncienTranches(const char16_t* pszRTF, CXYStringW& sHTML, int bCorps, int bCodePage1252,
                                      int nTranche);
