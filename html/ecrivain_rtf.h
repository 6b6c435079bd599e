// The HTML tree (html/arbre.h) as an RTF document. The text writer's walk, white-space
// rules, raw mode, META reading and break decisions stay; on top, a character format (bold,
// italic, underline, strike, size, colour, highlight, alignment, font), a stack of saved
// formats and the fonts and colours met on the way. The body is a flat run of groups: each
// change of format closes the current group and opens one that repeats the whole format.
//
//   CHtmlVersRTFVisiteur v(nCodePageDocument, nCodePageCible, dwOptions);
//   pRacine->nAccepte(&v);
//   v.vGetResultat(&sRTF);   // header, font and colour tables, generator group, body
//
// Whatever the input, the groups balance: texts write "\", "{" and "}" escaped, faces lose
// those characters, ';' and control characters, link targets are escaped too (a '"' as
// %22). The 8-bit result is in the runtime's ANSI code page; a character that page cannot
// hold is written as \uN? (N signed 16-bit, a character above U+FFFF as its two surrogates),
// and a character of a double-byte page as \'hh escapes, so that no trail byte reads as a
// brace or a backslash.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/liste.h"
#include "html/ecrivain_texte.h"

class CHtmlVersRTFVisiteur : public CHtmlVersTexteVisiteur {
public:
    CHtmlVersRTFVisiteur(int nCodePageSource, int nCodePageCible, DWORD dwOptions);
    ~CHtmlVersRTFVisiteur() override;

    // The whole document into *psSortie; nothing for a null output.
    void vGetResultat(CXYStringA* psSortie);

    // The current format's control words.
    void vEcritFormat();
    // The font number of a face (ASCII case ignored), a new face joining the list; -1 for a
    // face that is empty once cleaned.
    int nIndicePolice(const char16_t* pszFace);
    // A colour (#hex, rgb(), a name) as the text colour (nCible 0) or the highlight (1).
    void vAppliqueCouleur(const char16_t* pszCouleur, int nCible);
    // One property of a STYLE text, its value trimmed; false when absent.
    static bool bValeurCSS(const char16_t* pszStyle, const char16_t* pszPropriete, CTString& clValeur);
    // The properties a STYLE text sets, in the order they apply.
    static constexpr int kProprietesStyle = 6;
    static constexpr const char16_t* kapszProprietesStyle[kProprietesStyle] = {
        u"color", u"Font", u"font-family", u"background-color", u"font-weight", u"font-style"};
    // The values bValeurCSS gives for those properties, from one pass over the text: each as
    // [apDebut[k], apFin[k]), or apDebut[k] null when absent.
    static void vValeursStyle(const char16_t* pszStyle, const char16_t* apDebut[kProprietesStyle],
                              const char16_t* apFin[kProprietesStyle]);

    void vPrepareTexte(CTString& clTexte) override;
    bool bSansPreparation(const char16_t* p, size_t n) const override;
    void vEcritSauts(int nSauts, BOOL bFinDeBloc) override;

    // The header up to the body: the font table (Times New Roman when no face was met), the
    // colour table when colours were met, the generator group.
    static void vAjouteEntete(CTamponW& clEntete, int nCodePageCible, const CTListeDe<char16_t*>& lstPolices,
                              const CTListeDe<COLORREF>& lstCouleurs);

    // The \fcharset number of a code page.
    static int nCharsetCodePage(int nCodePage);

    // Style bits of the format.
    static constexpr int32_t kGras = 1, kItalique = 2, kSouligne = 4, kGrasTitre = 8, kBarre = 16;

    struct stFORMAT {
        int32_t nStyle;
        int32_t nTaille;     // half-points, -1 none
        int32_t nCouleur;    // colour table index, -1 none
        int32_t nSurligne;   // colour table index, -1 none
        int32_t nAlignement; // 0 none, 1 left, 2 right, 3 centre, 4 justified
        int32_t nPolice;     // font number
    };
    static constexpr stFORMAT kFormatInitial{0, -1, -1, -1, 0, 0};

protected:
    int nOuvreRacine() override;
    int nOuvreBalise(CHtmlBaliseOuvrante* pBalise, eBALISE nNom) override;
    void vFermeGroupes(int nGroupes) override;
    void vTraiteFermante(CHtmlBaliseFermante* pBalise, eBALISE nNom) override;

private:
    template <size_t N> void vEcritA(const char (&sz)[N]) { m_clSortie.vAjouteLitteral(sz); }
    // "}{"; then the format words and a blank (unless the last character is "{").
    void vFermeOuvre() { vEcritA("}{"); }
    void vFinGroupe();
    void vNouveauGroupe() {
        vFermeOuvre();
        vFinGroupe();
    }
    // "}", the saved format back, "{", the format words and the blank.
    void vRestaureEtRouvre();
    void vSauveFormat();
    void vRestaureFormat();

    void vAppliqueAlignement(const CHtmlBalise* pBalise);
    void vAppliqueFace(const char16_t* pszFace);
    void vAppliqueTaille(CHtmlBalise* pBalise, const char16_t* pszTaille);
    void vAppliqueStyle(const char16_t* pszStyle);
    int nIndiceCouleur(COLORREF clr);
    COLORREF clrCouleurNommee(const char16_t* pszNom);
    void vEcritLien(const char16_t* pszURL);

    stFORMAT m_stFormat = kFormatInitial;
    std::vector<stFORMAT> m_tabFormats; // saved formats, the last saved at the back
    CTListeDe<char16_t*> m_lstPolices; // cleaned faces, owned
    CTListeDe<COLORREF> m_lstCouleurs;
    // Positions in the two lists, so that no lookup walks them.
    std::unordered_map<std::u16string, int> m_mapPolices; // key: face with ASCII folded
    std::unordered_map<COLORREF, int> m_mapCouleurs;
    std::unordered_map<std::u16string, COLORREF> m_mapNomsCouleurs; // names met, ASCII folded
    std::u16string m_sTravail;
    std::u16string m_sValeurStyle;
    // vValeursStyle's answers kept by the STYLE text's address: equal texts are shared by the
    // parser, and the tree does not change during a walk.
    void vValeursStyleConnues(const char16_t* pszStyle, const char16_t* apDebut[kProprietesStyle],
                              const char16_t* apFin[kProprietesStyle]);
    struct stMEMOSTYLE {
        const char16_t* pszStyle = nullptr;
        int32_t anDebut[kProprietesStyle]; // offsets in the text, -1 when absent
        int32_t anFin[kProprietesStyle];
    };
    static constexpr size_t kPlacesMemoStyle = 256;
    std::vector<stMEMOSTYLE> m_tabMemoStyle;
    // The control words of the last format written, for the many groups that repeat it.
    stFORMAT m_stFormatEcrit{};
    bool m_bFormatEcrit = false;
    std::u16string m_sFormatEcrit;
};
