// The HTML tree (html/arbre.h) as plain UTF-16 text: white space collapsed, line breaks and
// blank lines where block tags begin and end, TAB indentation for lists, DD and table cells,
// raw text inside PRE, TEXTAREA, BLOCKQUOTE and SCRIPT, nothing for HEAD, STYLE, scripts and
// form controls, text-transform from STYLE attributes, and a META charset in HEAD or STYLE
// read on the way.
//
//   CHtmlVersTexteVisiteur v(nCodePageDocument, nCodePageAnsi, nMode, dwOptions);
//   pRacine->nAccepte(&v);
//   v.vGetResultat(&sTexte);
//
// The walk is the tree's own loop (CHtmlVisiteurParcours): the writer keeps one frame per open
// element, so nothing it does climbs to the root or recurses. The output grows on the
// runtime's string heap; when memory is refused the writer throws std::bad_alloc (the callers in
// html/ecrivains.cpp then leave their output empty). It is also the base of the RTF writer
// (html/ecrivain_rtf.h), which replaces the output pieces.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/tstring.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "html/arbre.h"

// Mode word bits.
constexpr int kModeTexteCompact = 1;      // IMG gives three blanks, </A> one, P a single break
constexpr int kModeTexteBlancsDebut = 2;  // a blank at the start of a line is written too

// A growable UTF-16 text in a runtime string block, so that the finished text is handed over
// without a copy; refusals throw std::bad_alloc.
class CTamponW {
public:
    CTamponW() = default;
    CTamponW(const CTamponW&) = delete;
    CTamponW& operator=(const CTamponW&) = delete;
    void vAjoute(const char16_t* p, size_t n) {
        if (n == 0) return;
        if (m_nLongueur + n > m_nCapacite) vAgrandit(n);
        std::memcpy(m_p + m_nLongueur, p, n * sizeof(char16_t));
        m_nLongueur += n;
    }
    void vAjouteCaractere(char16_t c) {
        if (m_nLongueur == m_nCapacite) vAgrandit(1);
        m_p[m_nLongueur++] = c;
    }
    // ASCII text.
    void vAjouteAscii(const char* psz);
    void vAjouteAscii(const char* p, size_t n) {
        if (m_nLongueur + n > m_nCapacite) vAgrandit(n);
        for (size_t i = 0; i < n; i++) m_p[m_nLongueur + i] = char16_t(static_cast<unsigned char>(p[i]));
        m_nLongueur += n;
    }
    template <size_t N> void vAjouteLitteral(const char (&sz)[N]) { vAjouteAscii(sz, N - 1); }
    // Room for n more units past the end, where the caller writes before vAvance.
    char16_t* pPlace(size_t n) {
        if (m_nLongueur + n > m_nCapacite) vAgrandit(n);
        return m_p + m_nLongueur;
    }
    void vAvance(size_t n) { m_nLongueur += n; }
    // Room for n units in all, made at once when it can be (nothing else happens otherwise).
    void vPrevoit(size_t n);
    void vAjouteEntier(int64_t n);
    const char16_t* pDonnees() const { return m_p; }
    size_t nLongueur() const { return m_nLongueur; }
    bool bVide() const { return m_nLongueur == 0; }
    char16_t wDernier() const { return m_nLongueur > 0 ? m_p[m_nLongueur - 1] : 0; }
    void vVide() { m_nLongueur = 0; }
    // Units [nDebut, nFin) into *psSortie, in this block when it is not much larger than
    // them; the buffer is empty afterwards.
    void vCede(CXYStringW* psSortie, size_t nDebut, size_t nFin);

private:
    void vAgrandit(size_t nAjout);
    void vPrend(size_t nCapacite, bool bExige);
    CXYStringW m_sBloc;
    char16_t* m_p = nullptr;
    size_t m_nLongueur = 0;
    size_t m_nCapacite = 0;
};

class CHtmlVersTexteVisiteur : public CHtmlVisiteurParcours {
public:
    CHtmlVersTexteVisiteur(int nCodePageSource, int nCodePageCible, int nMode, DWORD dwOptions);
    CHtmlVersTexteVisiteur(const CHtmlVersTexteVisiteur&) = delete;
    CHtmlVersTexteVisiteur& operator=(const CHtmlVersTexteVisiteur&) = delete;

    // The text, trimmed of white space at both ends (a no-break space stops the trim on its
    // side), into *psSortie; nothing for a null output. The writer's text is given up.
    void vGetResultat(CXYStringW* psSortie);

    // Appends a text (nothing when empty); flag 2 clears the held blank, flag 1 the line start.
    void vEcrit(const char16_t* p, size_t n, int nFlags);
    void vEcrit(const char16_t* psz, int nFlags);
    // A text run: blanks held back and skipped at line starts when bNormalise.
    void vEcritTexte(const char16_t* p, size_t n, BOOL bNormalise);
    // The breaks of a tag, from the tree's break rules.
    void vEcritSautsBalise(CHtmlBalise* pBalise) {
        if (bCodeSansSaut(pBalise->nGetCode())) return;
        vEcritSautsBaliseRegles(pBalise);
    }
    // Codes whose tags never break nor change the line start (most tags): their breaks are
    // known without asking the tree's rules.
    static constexpr bool bCodeSansSaut(eCODEBALISE n) {
        constexpr uint64_t kSauts = (uint64_t(1) << CODE_BR) | (uint64_t(1) << CODE_TABLE) | (uint64_t(1) << CODE_TR) |
                                    (uint64_t(1) << CODE_LI) | (uint64_t(1) << CODE_DD) | (uint64_t(1) << CODE_DT) |
                                    (uint64_t(1) << CODE_DIV) | (uint64_t(1) << CODE_PRE) | (uint64_t(1) << CODE_UL) |
                                    (uint64_t(1) << CODE_OL) | (uint64_t(1) << CODE_P) | (uint64_t(1) << CODE_H1) |
                                    (uint64_t(1) << CODE_H2) | (uint64_t(1) << CODE_H3) | (uint64_t(1) << CODE_H4) |
                                    (uint64_t(1) << CODE_H5) | (uint64_t(1) << CODE_H6);
        return n < 64 && ((kSauts >> n) & 1) == 0;
    }
    // The last character of the output, 0 when it is empty.
    char16_t wDernierCaractere() const { return m_clSortie.wDernier(); }

    int nGetCodePageSource() const { return m_nCodePageSource; }
    // The output is expected to take about n units: its room is made for them at once, so
    // that a large text is not copied as it grows (the room not written to is never touched).
    void vPrevoit(size_t n) { m_clSortie.vPrevoit(n); }
    // false: every text takes the road through a separate string (the reference of the
    // in-place one).
    void vFixeTexteEnPlace(bool b) { m_bTexteEnPlace = b; }

    // IHtmlVisiteur
    int nVisiteCommentaire(CHtmlCommentaire* pNoeud) override;
    int nVisiteTexte(CHtmlTexte* pNoeud) override;
    int nVisiteDoctype(CHtmlBaliseDoctype* pNoeud) override;
    int nVisiteBaliseSolitaire(CHtmlBaliseSolitaire* pNoeud) override;
    int nVisiteBaliseFermante(CHtmlBaliseFermante* pNoeud) override;
    void vPrepareTexte(CTString& clTexte) override;
    void vEcritSauts(int nSauts, BOOL bFinDeBloc) override;
    // True when vPrepareTexte would leave these n units as they are.
    virtual bool bSansPreparation(const char16_t* p, size_t n) const;

    // Deeper list levels indent no further: a level that grows with the input would make the
    // output grow with the square of it.
    static constexpr int kNiveauMaxIndentation = 64;

protected:
    // Tag names the writers react to (tag names are upper case).
    enum eBALISE : uint8_t {
        B_AUTRE, B_HEAD, B_STYLE, B_PRE, B_TEXTAREA, B_BLOCKQUOTE, B_SCRIPT, B_UL, B_OL, B_TD, B_A, B_IMG,
        B_DD, B_P, B_B, B_STRONG, B_I, B_EM, B_U, B_S, B_LI, B_FONT, B_FACE, B_SPAN, B_DIV,
        B_H1, B_H2, B_H3, B_H4, B_H5, B_H6, B_TABLE,
    };
    static eBALISE nBalise(const CHtmlBalise* pBalise);
    static eBALISE nBalise(const char16_t* pszNom);
    static bool bBaliseBrute(eBALISE n) { return n == B_PRE || n == B_TEXTAREA || n == B_BLOCKQUOTE || n == B_SCRIPT; }

    BOOL bEntreBalise(CHtmlBaliseOuvrante* pBalise) override;
    void vQuitteBalise(CHtmlBaliseOuvrante* pBalise) override;

    // The root is reached: answers how many groups close after its children.
    virtual int nOuvreRacine() { return 0; }
    // An opening tag below the root (not HEAD or STYLE): answers how many groups close after
    // its children.
    virtual int nOuvreBalise(CHtmlBaliseOuvrante* pBalise, eBALISE nNom);
    // After the children of an element whose opening answered nGroupes.
    virtual void vFermeGroupes(int nGroupes) { (void)nGroupes; }
    // A closing tag, between the common steps (raw mode, list level) and its breaks.
    virtual void vTraiteFermante(CHtmlBaliseFermante* pBalise, eBALISE nNom) { (void)pBalise, (void)nNom; }

    // Breaks before a tag and the indentation before a TD that follows a sibling; FALSE (and
    // nothing written) for SCRIPT and form controls.
    BOOL bDebutBalise(CHtmlBaliseOuvrante* pBalise, eBALISE nNom);
    // The META tags of a HEAD or STYLE element: a Content-Type charset changes the source
    // code page.
    void vLitMeta(CHtmlBaliseOuvrante* pBalise);
    // One META: its charset attribute, or (bContentType) its Content-Type content; true when
    // it declared a charset.
    bool bLitMetaBalise(const CHtmlBalise* pMeta, bool bContentType);
    void vFixeCodePageMeta(int nCodePage);
    // Writes the indentation text n times (at most kNiveauMaxIndentation).
    void vEcritIndentation(const char16_t* psz, int n);
    // The line ends of breaks: the list level loses the DD part first.
    void vAppliqueDD();
    // vEcritSautsBalise for a code that may break.
    void vEcritSautsBaliseRegles(CHtmlBalise* pBalise);

    CTamponW m_clSortie;
    CTString m_sIndentation;
    int m_nCodePageSource;
    int m_nCodePageCible;
    int m_nNiveauListe = 0;
    int m_nNombreDD = 0;
    CHtmlElement* m_pElementBrut = nullptr;
    int m_nMode;
    DWORD m_dwOptions;
    uint32_t m_dwEtat = 1; // bit 0: at a line start; bit 1: a blank held back
    bool m_bTexteEnPlace = true;
    bool m_bMemePage; // the two code pages are one: the texts are not read again
    // The breaks' writer reads the end of block: false for this class's own, which does not.
    bool m_bFinDeBlocLu = true;

    static constexpr uint32_t kEtatDebutLigne = 1;
    static constexpr uint32_t kEtatBlancEnAttente = 2;

private:
    // text-transform of an open element as one of five compositions (upper-case, lower-case
    // and capitalize applied nearest first reduce to these, case mappings being idempotent).
    enum eTRANSFORME : uint8_t { T_AUCUNE, T_MAJUSCULES, T_MINUSCULES, T_CAPITALES, T_MINUSCULES_CAPITALES };
    static eTRANSFORME nCompose(eTRANSFORME nExterieure, eTRANSFORME nInterieure);
    static eTRANSFORME nTransformePropre(const CHtmlBalise* pBalise);
    static eTRANSFORME nTransformeStyle(const char16_t* pszStyle);
    static void vTransforme(CTString& cl, eTRANSFORME n);
    // The text of a node without text-transform: converted where it is written, at the end of
    // the output. When the two code pages differ, false (nothing written) for a text that
    // bRelit cannot read again: it takes the road through a separate string.
    bool bEcritTexteNoeud(const char16_t* pszTexte, BOOL bNormalise);
    // The scanner read the bytes in the runtime's ANSI code page: the n units at d given back
    // as those bytes and read in the document's, in place; false when a unit is not one the
    // ANSI page's table makes (the separate road then converts the whole text).
    bool bRelit(char16_t* d, size_t& n);
    // The same for a document in UTF-8, decoded here; false for a text that is not well-formed
    // (its units at d are then spent).
    bool bRelitUTF8(char16_t* d, size_t& n) const;
    void vPrepareRelecture();
    // Every unit the single-byte ANSI page makes of a byte, to the byte the page gives it
    // back as: by the unit's high byte, 1 + the index of a page of 256 (0: none); a byte 0
    // in a page is a unit without one. Made at the first text that is read again.
    int8_t m_nRelecture = -1; // -1: not made yet; 0: the ANSI page is not single-byte
    uint8_t m_anPagesInverses[256] = {};
    std::vector<std::array<uint8_t, 256>> m_tabInverses;
    std::vector<char> m_tabOctets; // a text's bytes, read again

    struct stCADRE {
        int nGroupes;
        eTRANSFORME nTransforme;
    };
    std::vector<stCADRE> m_tabCadres; // one per open element, the root first
    CTString m_sTexte;                // the text run being written
    // The transform of a tag's attribute list, kept by the list's address: the parser gives
    // the many tags with equal attributes one list, and the tree does not change during a walk.
    eTRANSFORME nTransformeListe(const CHtmlBalise* pBalise);
    struct stMEMOTRANSFORME {
        const CHtmlListeAttributs* pListe = nullptr;
        eTRANSFORME nTransforme = T_AUCUNE;
    };
    static constexpr size_t kPlacesMemoTransforme = 256;
    std::vector<stMEMOTRANSFORME> m_tabMemoTransforme;
};
