// The RTF re-emitter: a consumer of the reader that copies the body of an RTF document as RTF
// text that can stand inside another document. The document-level parts go (style sheet,
// information group, pictures, \rtf and \viewkind); the fonts and colours join a page's style
// list of CGenCSS_RTF records, and every \f, \cf and \highlight is renumbered into it. A range
// of characters can be kept alone.
//
//   CProdRTF clProd;
//   clProd.vReinitialise();
//   clProd.vSetPlage(5, TRUE, 3);          // optional: the 6th to the 8th character
//   clProd.vSetListeStyles(&lstStyles);   // the page's fonts and colours, not owned
//   CLecteurRTFEx clLecteur;
//   clLecteur.vAjouteTraiteRTF(&clProd);
//   clLecteur.bSetBuffer(pRTF, nOctets);
//   clLecteur.bLit();
//   use(clProd.psGetTexte());
//
// The output is plain ASCII and balanced: a "}" is written only for a group whose "{" was, and
// groups still open when the read ends are closed. Nothing of the font and colour tables is
// written, and a font or colour number outside its table drops its word.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/tableau.h"
#include "rtf/gencss_rtf.h"
#include "rtf/traitertf.h"

class CProdRTF : public ITraiteRTF {
public:
    CProdRTF();
    CProdRTF(const CProdRTF&) = delete;
    CProdRTF& operator=(const CProdRTF&) = delete;

    // ---- ITraiteRTF
    int bDebut() override { return 1; }
    void vSetNomSortie(const char16_t*) override {}
    int bCaractere(char c) override;
    int bCaractereW(char16_t) override { return 1; }
    void vFinDocument() override {}
    int bSymboleControle(char c) override;
    int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) override;
    void vSetEtatLecteur(stETATGROUPERTF* pEtat) override { m_pEtat = pEtat; }
    int bFinGroupe(stETATGROUPERTF* pEnglobant) override;
    void vFinEntreeCouleur() override;
    void vEntreePolice(const char16_t* pszTexte) override;
    void vSetCouleurFond(DWORD) override {}
    void vLienHypertexte(const char16_t*) override {}
    void vAvantCaractere() override {}
    int bEcritTexte(const char16_t*) override { return 0; }
    void vDonneesImage(const char*, int, DWORD, DWORD) override {}
    int bTexteDestination(int, const char16_t*) override { return 1; }

    // ---- Its own, in slot order
    // Before a read: no state, no style list, no range, the maps and the output empty.
    virtual void vReinitialise();
    // Writes "{" for the group just opened.
    virtual void vOuvreGroupe();
    // The position is at or after the range start and, with a range in use, before its end.
    virtual int bDansPlage();
    virtual ~CProdRTF();
    virtual void vSetListeStyles(CListeStylesRTF* pListe) { m_pListeStyles = pListe; }
    // The output, its open groups closed; "" when empty.
    virtual const char16_t* psGetTexte();

    // The range of characters kept (nDebut counted from 0); without bUtilise, everything
    // from nDebut on.
    void vSetPlage(DWORD nDebut, BOOL bUtilise, LONG nLongueur) {
        m_nDebutPlage = nDebut;
        m_bPlage = bUtilise;
        m_nLongueurPlage = nLongueur;
    }

private:
    bool bDansTable() const;
    void vAjouteMot(const char* pszMot);
    void vAjouteNombre(int64_t n);
    void vFermeGroupes();
    // The style-list index at entry n of a map, -1 when the map has no such entry.
    static LONG nIndiceDe(const CTTableau<LONG>& tab, int n);

    std::u16string m_sTexte;
    stETATGROUPERTF* m_pEtat = nullptr;
    CListeStylesRTF* m_pListeStyles = nullptr;
    // Style-list index of each colour and font entry of the source, in order; arrays, so that a
    // reference costs no walk.
    CTTableau<LONG> m_tabCouleurs{16};
    CTTableau<LONG> m_tabPolices{16};
    LONG m_bSansCouleur = 1;
    BYTE m_byRouge = 0;
    BYTE m_byVert = 0;
    BYTE m_byBleu = 0;
    // Depths of the open groups whose "{" was written, innermost last; the written-group
    // depth is the last of them.
    CTTableau<LONG> m_tabProfondeursEcrites{16};
    uint64_t m_nPosition = 0;
    DWORD m_nDebutPlage = 0;
    BOOL m_bPlage = FALSE;
    LONG m_nLongueurPlage = 0;
};
