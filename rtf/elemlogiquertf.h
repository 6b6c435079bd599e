// The elements of the logical RTF model (rtf/documentrtf.h): text runs, tabulations, page
// breaks, pictures, bookmarks and paragraph markers. Every element answers the same virtual
// operations; most have a neutral default here and are overridden only by the kinds they
// concern. Formats are Rich Edit records whose dwMask bits the model reads as the values
// themselves.
//
// An element is born with one reference, which belongs to whoever adds it to a document or
// a table cell; dwRelease gives a reference back.
//
// Ranges are (first character, count), count -1 meaning to the end of the element.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>

#include "foundation/partage.h"
#include "foundation/records.h"
#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/tstring.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "platform/paint/peinture.h"
#include "rtf/arenertf.h"
#include "rtf/miseenpagertf.h"

class CCellLogiqueRTF;
class CDescPolice;
class CDocumentRTF;
class CElemLogiqueRTF_Bookmark;
class CElemLogiqueRTF_Image;
class CElemLogiqueRTF_Paragraphe;
class CElemLogiqueRTF_SautDePage;
class CElemLogiqueRTF_Table;
class CElemLogiqueRTF_Tabulation;
class CElemLogiqueRTF_Texte;
class IDestinationParseur;
class IElementParseur;
class IVisiteurPortionRtfLigne;
struct stPOSITIONRTF;
struct stRECHERCHETEXTE;

class CElemLogiqueRTF : public CQXUnknown {
public:
    // A model builder places its elements in the document's arena.
    RTF_OBJET_ARENE
    explicit CElemLogiqueRTF(CDocumentRTF* pDocument);
    ~CElemLogiqueRTF() override = default;

    virtual eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                    int* pnConsomme) = 0;
    virtual void vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int nPremier, int nNombre) = 0;
    virtual int nGetNbCaract(int nPremier, int nNombre) = 0;
    // A new element without nDebut characters at its start and nFin at its end; the base
    // answers the element itself with a new reference.
    virtual CElemLogiqueRTF* pGetSousElement(int nDebut, int nFin);
    virtual int bRechercheTexte(stRECHERCHETEXTE* pRecherche, stPOSITIONRTF* pDepuis, stPOSITIONRTF* pTrouve) = 0;
    virtual IElementParseur* pCreeElementParseur(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne,
                                                 IDestinationParseur* pDestination, int nOrigineX, int nOrigineY) = 0;
    virtual void vAjoutTabSousElemInterfaceRendu(IDestinationParseur* pDestination,
                                                 CTTableauPtr<IElementParseur>* pElements, POINT pt);
    virtual int bEstTexte() = 0;
    virtual int bJustifiable(int nPremier, int nNombre);
    virtual void vDecoupeBlancs(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne);
    virtual int bQueSautsDeLigne();
    virtual int bQueBlancs();
    virtual CElemLogiqueRTF* pCreePuce();
    virtual int bEstPuce();
    virtual int bSautDeLigneSeul(STPortionElementRtf* pPortion);
    virtual void vOnAjoutMiseEnPage(IDestinationParseur* pDestination, int nLargeur, POINT pt);
    virtual void vGetEtendueX(IDestinationParseur* pDestination, STPortionElementRtf* pPortion, int nPremier,
                              int nNombre, RECT* prc);
    virtual int nGetEspaceAvant(IDestinationParseur* pDestination, int nPremier, int nNombre);
    virtual int nGetEspaceApres(IDestinationParseur* pDestination, int nPremier, int nNombre);
    virtual WORD nGetAlignement();
    virtual int bVisiteLignes(IVisiteurPortionRtfLigne* pVisiteur, int bProfond);
    virtual int nGetRetraitGauche(IDestinationParseur* pDestination, int nPremier);
    virtual int bDroiteAGauche();
    // The range's text, copied into the work string (never null).
    virtual const char16_t* sGetTexte(int nPremier, int nNombre, CTString* pTravail);
    virtual const char16_t* sGetTexteBrut(CTString* pTravail);
    virtual void vSetDocument(CDocumentRTF* pDocument);
    virtual int bAvecPuce();
    virtual int bEstSautDePage();
    virtual int bEstTabulation();
    virtual int bEstParagraphe();
    virtual CTTableauPtr<CCellLogiqueRTF>* pGetCellules();
    virtual CElemLogiqueRTF_Paragraphe* pGetParagraphe();
    virtual CElemLogiqueRTF_Image* pGetImage();
    virtual CElemLogiqueRTF_SautDePage* pGetSautDePage();
    virtual CElemLogiqueRTF_Table* pGetTable();
    virtual CElemLogiqueRTF_Tabulation* pGetTabulation();
    virtual CElemLogiqueRTF_Texte* pGetTexte();
    virtual CElemLogiqueRTF_Bookmark* pGetBookmark();

    CDocumentRTF* pGetDocument() const { return m_pDocument; }
    LONG nGetPosition() const { return m_nPosition; }
    void vSetPosition(LONG n) { m_nPosition = n; }

protected:
    CDocumentRTF* m_pDocument; // not owned
    LONG m_nPosition = 0;      // in the document's text, set when the display parser numbers the model
    LONG m_nReserve = 0;
};

// The character and paragraph records of an element.
struct stFORMATSRTF {
    CHARFORMAT2W stCaractere;
    PARAFORMAT2 stParagraphe;

    // Zero-filled records with their cbSize.
    static constexpr stFORMATSRTF stInitial() {
        stFORMATSRTF st{};
        st.stCaractere.cbSize = sizeof(CHARFORMAT2W);
        st.stParagraphe.cbSize = sizeof(PARAFORMAT2);
        return st;
    }
};

// Most runs of a document have the formats of the run before them: they share one block.
class CFormatsRTF : public CEnregistrementPartage<stFORMATSRTF> {
public:
    const CHARFORMAT2W& stCaractere() const { return st().stCaractere; }
    const PARAFORMAT2& stParagraphe() const { return st().stParagraphe; }
    CHARFORMAT2W& stModifieCaractere() { return stModifie().stCaractere; }
    PARAFORMAT2& stModifieParagraphe() { return stModifie().stParagraphe; }
    // A hash of the records' bytes.
    uint64_t nHache() const;
};

// The kinds that carry a character and a paragraph format.
class CElemLogiqueRTF_AvecStyleBase : public CElemLogiqueRTF {
public:
    explicit CElemLogiqueRTF_AvecStyleBase(CDocumentRTF* pDocument);

    int nGetRetraitGauche(IDestinationParseur* pDestination, int nPremier) override;
    int bAvecPuce() override;

    // Group-state alignment codes: 0 and 2 left, 1 right, 3 centred, 4 justified.
    void vSetAlignement(int nCode);
    void vSetRetraitPremiereLigne(int nTwips);
    void vSetRetraitGauche(int nTwips);
    // With the multiple flag, the spacing is in 240ths of a line; otherwise twips (a negative
    // value asks for exactly that height).
    void vSetEspacement(int nInterligne, int bMultiple, int nAvant, int nApres);
    void vSetPuce();
    int nGetEspaceAvantUnites(IDestinationParseur* pDestination);
    int nGetEspaceApresUnites(IDestinationParseur* pDestination);

    const CHARFORMAT2W& stGetFormatCaractere() const { return m_clFormats.stCaractere(); }
    const PARAFORMAT2& stGetFormatParagraphe() const { return m_clFormats.stParagraphe(); }
    // The element's own records, to change (a shared block is copied first).
    CHARFORMAT2W& stModifieFormatCaractere() { return m_clFormats.stModifieCaractere(); }
    PARAFORMAT2& stModifieFormatParagraphe() { return m_clFormats.stModifieParagraphe(); }
    void vCopieFormats(const CElemLogiqueRTF_AvecStyleBase& cl) { m_clFormats = cl.m_clFormats; }
    const CFormatsRTF& clGetFormats() const { return m_clFormats; }
    void vSetFormats(const CFormatsRTF& cl) { m_clFormats = cl; }
    void vSetFormats(CFormatsRTF&& cl) { m_clFormats = std::move(cl); }
    // Gives the element's records to the caller, leaving it empty ones.
    CFormatsRTF clPrendFormats() { return std::move(m_clFormats); }

protected:
    CFormatsRTF m_clFormats;
};

// A run's text: one NUL-terminated block, freed through the arena (rtf/arenertf.h). The builder
// places it in the model's arena: a run then costs no heap block of its own, to make or to
// free. Otherwise it is a heap block. As CTString: no stored length, and a refused allocation
// leaves the text as it was.
class CTexteElementRTF {
public:
    CTexteElementRTF() = default;
    CTexteElementRTF(const CTexteElementRTF& cl) { vAffecte(cl.m_psz); }
    CTexteElementRTF& operator=(const CTexteElementRTF& cl) {
        if (&cl != this) vAffecte(cl.m_psz);
        return *this;
    }
    ~CTexteElementRTF() { CAreneRTF::vLibere(m_psz); }

    const char16_t* pszGet() const { return m_psz != nullptr ? m_psz : u""; } // never null
    char16_t* pszBuffer() { return m_psz; }                                    // null when empty
    int nLongueur() const;
    bool bVide() const { return m_psz == nullptr || m_psz[0] == 0; }
    // No bounds test; 0 for an empty text.
    char16_t wcCaractere(int i) const { return m_psz != nullptr ? m_psz[i] : 0; }
    bool bEgal(const char16_t* psz) const;

    void vVide();
    // Room for n units and the terminator, the text kept up to that room.
    void vReserve(int n);
    // Null or "" empties.
    void vAffecte(const char16_t* psz);
    // Exactly n units and a terminator (n <= 0 empties), in the arena when one is given.
    void vCopieN(const char16_t* psz, int n, CAreneRTF* pArene = nullptr);
    // 0 empties.
    void vAffecteCaractere(char16_t c);
    // The terminator at n when 0 <= n <= length.
    void vTronque(int n);
    void vSupprimeDebut(int n);

private:
    char16_t* m_psz = nullptr;
};
static_assert(sizeof(CTexteElementRTF) == sizeof(void*));

// A text run: "\n" marks a paragraph end or a line break.
class CElemLogiqueRTF_Texte : public CElemLogiqueRTF_AvecStyleBase {
public:
    static constexpr char16_t kPuce = 0x2022;

    explicit CElemLogiqueRTF_Texte(CDocumentRTF* pDocument) : CElemLogiqueRTF_AvecStyleBase(pDocument) {}

    eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille, int* pnConsomme) override;
    void vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int nPremier, int nNombre) override;
    int nGetNbCaract(int nPremier, int nNombre) override;
    CElemLogiqueRTF* pGetSousElement(int nDebut, int nFin) override;
    int bRechercheTexte(stRECHERCHETEXTE* pRecherche, stPOSITIONRTF* pDepuis, stPOSITIONRTF* pTrouve) override;
    IElementParseur* pCreeElementParseur(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne,
                                         IDestinationParseur* pDestination, int nOrigineX, int nOrigineY) override;
    int bEstTexte() override { return 1; }
    void vDecoupeBlancs(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne) override;
    int bQueSautsDeLigne() override;
    int bQueBlancs() override;
    CElemLogiqueRTF* pCreePuce() override;
    int bEstPuce() override;
    int bSautDeLigneSeul(STPortionElementRtf* pPortion) override;
    int nGetEspaceAvant(IDestinationParseur* pDestination, int nPremier, int nNombre) override;
    int nGetEspaceApres(IDestinationParseur* pDestination, int nPremier, int nNombre) override;
    WORD nGetAlignement() override;
    int bDroiteAGauche() override;
    const char16_t* sGetTexte(int nPremier, int nNombre, CTString* pTravail) override;
    const char16_t* sGetTexteBrut(CTString* pTravail) override;
    CElemLogiqueRTF_Texte* pGetTexte() override { return this; }
    void vGetEtendueX(IDestinationParseur* pDestination, STPortionElementRtf* pPortion, int nPremier, int nNombre,
                      RECT* prc) override;
    int bJustifiable(int nPremier, int nNombre) override;

    // The painter's outline path of the text in the run's font, with a reference for the
    // caller, and the font's ascent; null without a destination or painter.
    IObjet* pGetTexteDessin(IDestinationParseur* pDestination, const char16_t* pszTexte, int* pnAscendante);

    void vSetTexte(const char16_t* pszTexte) {
        m_sTexte.vAffecte(pszTexte);
        vTexteChange();
    }
    // The first n units, up to a NUL among them.
    void vSetTexteN(const char16_t* pTexte, int n);
    // The same, the text placed in that arena (a builder's, whose model the element belongs to).
    void vSetTexteN(const char16_t* pTexte, int n, CAreneRTF* pArene);
    const CTexteElementRTF& sTexte() const { return m_sTexte; }
    // Cut to 31 units and a terminator; an empty face still sets CFM_FACE.
    void vSetPolice(const char16_t* pszFace);
    void vSetTaille(int nTwips);
    void vSetGras(int bOui) { vMasque(CFM_BOLD, bOui); }
    void vSetItalique(int bOui) { vMasque(CFM_ITALIC, bOui); }
    void vSetSouligne(int bOui) { vMasque(CFM_UNDERLINE, bOui); }
    void vSetBarre(int bOui) { vMasque(CFM_STRIKEOUT, bOui); }
    // Raised or lowered: both bits and 3 more on yOffset; clearing sets yOffset to 0.
    void vSetExposant(int bOui);
    // -1 clears the colour.
    void vSetCouleurTexte(LONG clr);
    void vSetCouleurFond(LONG clr);
    LONG dwGetCouleurTexte() const;
    LONG dwGetCouleurFond() const;
    // The run's font description: the defaults when it has neither face nor size.
    void vGetPolice(CDescPolice* pPolice) const { vPoliceDe(stGetFormatCaractere(), pPolice); }
    // The font a run of that character record has.
    static void vPoliceDe(const CHARFORMAT2W& st, CDescPolice* pPolice);

protected:
    friend class CMesureTexteRTF;
    void vMasque(DWORD dwBit, int bOui) {
        if (bOui != 0)
            stModifieFormatCaractere().dwMask |= dwBit;
        else
            stModifieFormatCaractere().dwMask &= ~dwBit;
    }
    // The text's length, kept once read: layout steps ask for it at every piece.
    int nLongueur() const {
        int n = m_nLongueur.load(std::memory_order_relaxed);
        if (n < 0) {
            n = m_sTexte.nLongueur();
            m_nLongueur.store(n, std::memory_order_relaxed);
        }
        return n;
    }
    // Every change of m_sTexte is followed by this.
    void vTexteChange() {
        m_nLongueur.store(-1, std::memory_order_relaxed);
        m_nDroiteAGauche.store(-1, std::memory_order_relaxed);
        m_nSaut.store(-1, std::memory_order_relaxed);
    }
    // The first line break (LF or CR) from unit f on, or the length when none is.
    int nSautDepuis(int f);
    // The range clipped to the text: *pnDebut and the count answered.
    int nBorneRange(int nPremier, int nNombre, int* pnDebut) const;

    CTexteElementRTF m_sTexte;
    mutable std::atomic<int> m_nLongueur{-1};
    // bDroiteAGauche, read once: every line of a run asks it, and a run can be a paragraph.
    mutable std::atomic<int> m_nDroiteAGauche{-1};
    // The last break found by nSautDepuis and where the search started (start << 32 | break),
    // so that each line does not search the rest of the run again; -1 when none is known.
    std::atomic<int64_t> m_nSaut{-1};
};

class CElemLogiqueRTF_Tabulation : public CElemLogiqueRTF_Texte {
public:
    static constexpr int kLargeurDefaut = 720;

    explicit CElemLogiqueRTF_Tabulation(CDocumentRTF* pDocument);

    eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille, int* pnConsomme) override;
    void vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int nPremier, int nNombre) override;
    int nGetNbCaract(int nPremier, int nNombre) override;
    IElementParseur* pCreeElementParseur(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne,
                                         IDestinationParseur* pDestination, int nOrigineX, int nOrigineY) override;
    int bEstTexte() override { return 0; }
    int bEstTabulation() override { return 1; }
    CElemLogiqueRTF_Tabulation* pGetTabulation() override { return this; }

    // The count and a text of that many "\t" (the count is bounded to what a text can hold).
    void vSetNbTabulations(int n);
    int nGetNbTabulations() const { return m_nNbTabulations; }
    void vSetLargeurDefaut(int nTwips) { m_nLargeurDefaut = nTwips; }
    int nGetLargeurDefaut() const { return m_nLargeurDefaut; }
    // The stops, in the order given: the first n of a list that the tabulations of one
    // paragraph share while it only grows at its end (each its own copy cost the square of
    // the stops: 20,000 tabs over as many stops took 1.6 GB).
    struct stTAQUETS {
        const int* p = nullptr;
        int n = 0;
        int nGetNombre() const { return n; }
        int operator[](int i) const { return p[i]; }
        const int* begin() const { return p; }
        const int* end() const { return p + n; }
    };
    void vAjouteTaquet(int nTwips);
    void vPartageTaquets(std::shared_ptr<CTTableau<int>> pTaquets, int n) {
        m_pTaquets = std::move(pTaquets);
        m_nTaquets = m_pTaquets ? std::min(n, m_pTaquets->nGetNombre()) : 0;
    }
    stTAQUETS tabGetTaquets() const { return m_pTaquets ? stTAQUETS{m_pTaquets->pDonnees(), m_nTaquets} : stTAQUETS{}; }
    void vSetDecimal(int bOui) { m_bDecimal = bOui != 0 ? 1 : 0; }
    int bGetDecimal() const { return m_bDecimal; }

private:
    int bRegleTiret(const STContexteMiseEnPageRtf* pContexte);

    int m_nNbTabulations = 1;
    int m_nLargeurDefaut = kLargeurDefaut;
    std::shared_ptr<CTTableau<int>> m_pTaquets;
    int m_nTaquets = 0;
    int m_bDecimal = 0;
};

class CElemLogiqueRTF_SautDePage : public CElemLogiqueRTF_Texte {
public:
    explicit CElemLogiqueRTF_SautDePage(CDocumentRTF* pDocument);

    eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille, int* pnConsomme) override;
    void vDessinePortionRtf(IDestinationParseur*, const RECT&, int, int) override {}
    int nGetNbCaract(int, int) override { return 1; }
    IElementParseur* pCreeElementParseur(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne,
                                         IDestinationParseur* pDestination, int nOrigineX, int nOrigineY) override;
    int bEstTexte() override { return 0; }
    int bEstSautDePage() override { return 1; }
    CElemLogiqueRTF_SautDePage* pGetSautDePage() override { return this; }
};

class CElemLogiqueRTF_Image : public CElemLogiqueRTF_AvecStyleBase {
public:
    explicit CElemLogiqueRTF_Image(CDocumentRTF* pDocument) : CElemLogiqueRTF_AvecStyleBase(pDocument) {}
    ~CElemLogiqueRTF_Image() override;

    eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille, int* pnConsomme) override;
    void vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int nPremier, int nNombre) override;
    int nGetNbCaract(int, int) override { return 1; }
    int bRechercheTexte(stRECHERCHETEXTE*, stPOSITIONRTF*, stPOSITIONRTF*) override { return 0; }
    IElementParseur* pCreeElementParseur(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne,
                                         IDestinationParseur* pDestination, int nOrigineX, int nOrigineY) override;
    int bEstTexte() override { return 0; }
    int nGetEspaceAvant(IDestinationParseur* pDestination, int nPremier, int nNombre) override;
    WORD nGetAlignement() override { return stGetFormatParagraphe().wAlignment; }
    CElemLogiqueRTF_Image* pGetImage() override { return this; }

    // Goal size in twips; the picture's hexadecimal text of nTexte characters including
    // its terminating NUL, and its position in the RTF source. The decoded bytes are loaded
    // into a picture object of the painting component.
    void vSetImage(int nLargeur, int nHauteur, const char* pszHexa, int nTexte, DWORD nPositionBasse,
                   DWORD nPositionHaute);
    // Another goal size in twips, the picture kept.
    void vSetTailleBut(int nLargeur, int nHauteur) {
        m_nLargeurBut = nLargeur;
        m_nHauteurBut = nHauteur;
    }
    // A copy of the decoded bytes; nothing when out is null.
    void vGetDonnees(CSimpleBuffer* pSortie) const;
    // The picture object of the painting component with a reference for the caller; null
    // when the bytes could not be loaded.
    IImage* pGetObjetImage() const;
    const CSimpleBuffer& clGetDonnees() const { return m_clDonnees; }
    int nGetLargeurBut() const { return m_nLargeurBut; }
    int nGetHauteurBut() const { return m_nHauteurBut; }
    int64_t nGetPositionSource() const { return m_nPositionSource; }
    int nGetLongueurHexa() const { return m_nLongueurHexa; }

    // Hexadecimal digits of at most nTexte characters (up to a NUL) as bytes, two digits a
    // byte; line ends and other characters between digits are skipped, a lone last digit
    // is dropped. Answers the bytes written into pOctets (room for nTexte / 2 bytes).
    static int nDecodeHexa(const char* pszHexa, int nTexte, BYTE* pOctets);

private:
    IImage* m_pImage = nullptr; // one reference
    int m_nLargeurBut = 0;
    int m_nHauteurBut = 0;
    CSimpleBuffer m_clDonnees;
    int64_t m_nPositionSource = 0;
    int m_nLongueurHexa = 0;
};

// A bookmark start or end: it places, draws and counts nothing.
class CElemLogiqueRTF_Bookmark : public CElemLogiqueRTF {
public:
    CElemLogiqueRTF_Bookmark(CDocumentRTF* pDocument, int bDebut, const char16_t* pszNom);

    eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf*, STTailleElementRtf*, int* pnConsomme) override;
    void vDessinePortionRtf(IDestinationParseur*, const RECT&, int, int) override {}
    int nGetNbCaract(int, int) override { return 0; }
    int bRechercheTexte(stRECHERCHETEXTE*, stPOSITIONRTF*, stPOSITIONRTF*) override { return 0; }
    IElementParseur* pCreeElementParseur(STPortionElementRtf*, CLigneRtfRendu*, IDestinationParseur*, int, int) override {
        return nullptr;
    }
    int bEstTexte() override { return 0; }
    CElemLogiqueRTF_Bookmark* pGetBookmark() override { return this; }

    int bEstDebut() const { return m_bDebut; }
    const CXYString<char16_t>* psGetNom() const { return &m_sNom; }

private:
    BYTE m_bDebut;
    CXYString<char16_t> m_sNom;
};

// A paragraph end, made by the export and conversion visitors; born with two references,
// one for the document and one for the visitor's paragraph list.
class CElemLogiqueRTF_Paragraphe : public CElemLogiqueRTF_AvecStyleBase {
public:
    CElemLogiqueRTF_Paragraphe(CDocumentRTF* pDocument, int nNumero);

    eMISEENPAGE nMiseEnPage(STContexteMiseEnPageRtf*, STTailleElementRtf*, int* pnConsomme) override;
    void vDessinePortionRtf(IDestinationParseur*, const RECT&, int, int) override {}
    int nGetNbCaract(int, int) override { return 0; }
    int bRechercheTexte(stRECHERCHETEXTE*, stPOSITIONRTF*, stPOSITIONRTF*) override { return 0; }
    IElementParseur* pCreeElementParseur(STPortionElementRtf*, CLigneRtfRendu*, IDestinationParseur*, int, int) override {
        return nullptr;
    }
    int bEstTexte() override { return 0; }
    int bEstParagraphe() override { return 1; }
    CElemLogiqueRTF_Paragraphe* pGetParagraphe() override { return this; }

    int nGetNumero() const { return m_nNumero; }
    CTTableau<int>& tabGetListe() { return m_tabListe; }

private:
    int m_nNumero;
    CTTableau<int> m_tabListe{1};
};
