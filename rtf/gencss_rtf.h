// A CSS style record that writes itself as RTF: a font-table entry, character formatting,
// a colour-table entry and colour references. A document keeps one list of them; a record's
// position is its font number, and colourless records after the first are skipped when
// colours are numbered.
//
//   CListeStylesRTF clListe;                 // the holder deletes the records (vVideListe)
//   CGestCSS clRouge;
//   clRouge.vSetColor(0x0000FF);
//   LONG n = CGenCSS_RTF::nRechercheOuAjoute(clListe, &clRouge, 1);   // its colour number
//   CGenCSS_RTF::vVideListe(clListe);
#pragma once
#include "foundation/liste.h"
#include "foundation/xfile.h"
#include "rtf/gestcss.h"

class CGenCSS_RTF;
using CListeStylesRTF = CTListeDe<CGenCSS_RTF*>;

class CGenCSS_RTF : public CGestCSS {
public:
    // How nRechercheOuAjoute compares: the whole record, or only the resolved colour.
    static constexpr int kModeStyle = 0;
    static constexpr int kModeCouleur = 1;

    CGenCSS_RTF() = default;

    // "\<word><n> " when the record has a colour, nothing otherwise.
    virtual void vEcritMotCouleur(CXFile* pFichier, const WCHAR* pszMot, LONG nCouleur);
    // "{\f<n>[\fcharset<c>] <family>}", without the semicolon.
    virtual void vEcritEntreePolice(CXFile* pFichier, LONG nPolice);
    // "\f<n>[\rtlch][\fs<2 x points>][\b][\ul][\i][\strike] ".
    virtual void vEcritFormatCaractere(CXFile* pFichier, LONG nPolice);
    // "\red<r>\green<g>\blue<b>;" for a plain colour, " ;" otherwise.
    virtual void vEcritEntreeCouleur(CXFile* pFichier);
    virtual void vEcritCouleurTexte(CXFile* pFichier, LONG nCouleur) { vEcritMotCouleur(pFichier, u"cf", nCouleur); }
    virtual void vEcritCouleurBordure(CXFile* pFichier, LONG nCouleur) {
        vEcritMotCouleur(pFichier, u"brdrcf", nCouleur);
    }

    // Finds the style (mode 0: equal records; mode 1: equal resolved colours) or appends a
    // copy; answers its font number (mode 0) or colour number (mode 1), -1 for null.
    static LONG nRechercheOuAjoute(CListeStylesRTF& clListe, IPseudoElementCSS* pStyle, int nMode);
    // Colour number of the record at a position with that many colourless records up to it.
    static LONG nAjusteIndiceCouleur(LONG nPosition, LONG nSansCouleur) {
        return nPosition - (nSansCouleur > 1 ? nSansCouleur - 1 : 0);
    }
    // Deletes every record and empties the list.
    static void vVideListe(CListeStylesRTF& clListe);

private:
    bool bACouleur() { return bEstCouleurRGB(dwGetColor()) != 0; }
};
