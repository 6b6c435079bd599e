// The page generator's record of one object of a page: a text (kinds 0 to 3), a picture (21),
// a frame (28), an RTF fragment (30) or a page break, built from the properties the runtime
// gave (through the generator's CParamObjet copy). It owns its texts and its copy of the RTF
// content and holds a reference on the picture. It also carries the geometric tests with which
// the generator puts objects in reading order and finds lines, cells and frames, and the text
// preparations that make its text fit for the RTF writer.
//
//   CObjetRTF clObjet(pCopie, FALSE, &lstStyles);   // an RTF fragment is re-emitted here
//   if (clObjet.bAvant(pAutre)) ...                 // reading order
//   clObjet.vPrepareTexte(0);                       // RTF-escaped text
//
// Lengths are micrometres; sums and differences of them are taken in 64 bits and saturated.
#pragma once
#include <cstdint>

#include "foundation/qxbuffer.h"
#include "foundation/tstring.h"
#include "foundation/types.h"
#include "page/paramobjet.h"
#include "rtf/gencss_rtf.h"

// Object kinds of the runtime.
constexpr LONG kTypeObjetTexte = 0;
constexpr LONG kTypeObjetTexteMax = 3;
constexpr LONG kTypeObjetImage = 21;
constexpr LONG kTypeObjetCadre = 28;
constexpr LONG kTypeObjetRTF = 30;
constexpr DWORD kCouleurAucune = 0xFFFFFFFF;

class CObjetRTF {
public:
    // pListeStyles: the generator's style list, where an RTF fragment's fonts and colours go
    // (null for page breaks).
    CObjetRTF(IParamObjet* pSource, BOOL bSautDePage, CListeStylesRTF* pListeStyles);
    CObjetRTF(const CObjetRTF&) = delete;
    CObjetRTF& operator=(const CObjetRTF&) = delete;

    virtual ~CObjetRTF();
    virtual void vLibereImage();
    virtual LONG nGetType() { return m_nType; }
    virtual LONG nGetX() { return m_nX; }
    virtual LONG nGetY() { return m_nY; }
    virtual LONG nGetLargeur() { return m_nLargeur; }
    virtual LONG nGetHauteur() { return m_nHauteur; }
    virtual LONG nGetEpaisseurCadre() { return m_nEpaisseurCadre; }
    virtual LONG nGetDroite() { return nSature(n64Droite()); }
    virtual LONG nGetBas() { return nSature(n64Bas()); }
    // The other's top minus this bottom.
    virtual LONG nGetEcart(CObjetRTF* pAutre);
    // The other begins on a line after this one.
    virtual BOOL bLigneSuivante(CObjetRTF* pAutre);
    // Null: this x > 0; else the other's right <= this x.
    virtual BOOL bADroiteDe(CObjetRTF* pAutre);
    // The other is not empty and lies inside this one, edges included; marks this as a container.
    virtual BOOL bContient(CObjetRTF* pAutre);
    virtual BOOL bMemeLigne(CObjetRTF* pAutre);
    // Reading order, for sorting.
    virtual BOOL bAvant(CObjetRTF* pAutre);
    virtual BOOL bATexte() { return !m_sTexte.bVide(); }
    virtual const char16_t* psGetTexte() { return m_sTexte.pszGet(); }
    virtual CTString& sSetTexte(const char16_t* pszTexte);
    virtual void vSetIndiceStyle(LONG n) { m_nIndiceStyle = n; }
    virtual LONG nGetIndiceStyle() { return m_nIndiceStyle; }
    virtual BOOL bAStyle() { return m_nIndiceStyle >= 0; }
    virtual BOOL bAImage() { return m_pImage != nullptr; }
    virtual const char16_t* psGetTexte2() { return m_sTexte2.pszGet(); }
    virtual IImage* pGetImage() { return m_pImage; }
    virtual CQXBuffer* pGetContenuRTF() { return m_pContenuRTF; }
    virtual BOOL bContenuEstTampon() { return m_bContenu; }
    virtual LONG nGetTailleContenuRTF() { return m_nTailleContenu; }
    virtual BOOL bEstSautDePage() { return m_bSautDePage; }
    virtual BOOL bEstConteneur() { return m_bConteneur; }
    // The text as RTF: "\", "{" and "}" escaped, CR LF as "\par " (and "\tab " after it with
    // bit 0 of the flag or the tab mark), tabs as "\tab ", characters outside the runtime's
    // ANSI code page as \uN?.
    virtual void vPrepareTexte(DWORD dwFlags);
    // Every "%" of the text doubled: the writer hands the text over as a format.
    virtual void vDoublePourcent();
    virtual BOOL bEstDansTableau() { return m_bDansTableau; }
    virtual BOOL bFinLigneTableau() { return m_bFinLigne; }
    virtual void vSetFinLigneTableau(BOOL b) { m_bFinLigne = b; }
    // An object in a table becomes the cell that covers the frame: it records its distances to
    // the frame's edges, then takes the frame's box and colours.
    virtual void vSetDecalageCadre(CObjetRTF* pCadre);
    virtual void vDetecteTableau(CObjetRTF* pAutre);
    virtual void vDetecteImageDansTableau(CObjetRTF* pAutre);
    virtual void vDetecteTexteDansCadre(CObjetRTF* pAutre);
    virtual DWORD nGetCouleurFond() { return m_tabCouleurs[0]; }
    virtual DWORD nGetCouleurBordHaut() { return m_tabCouleurs[1]; }
    virtual DWORD nGetCouleurBordBas() { return m_tabCouleurs[2]; }
    virtual DWORD nGetCouleurBordGauche() { return m_tabCouleurs[3]; }
    virtual DWORD nGetCouleurBordDroit() { return m_tabCouleurs[4]; }
    virtual LONG nGetRetraitHaut() { return m_tabRetraits[0]; }
    virtual LONG nGetRetraitBas() { return m_tabRetraits[1]; }
    virtual LONG nGetRetraitGauche() { return m_tabRetraits[2]; }
    virtual void vSetRetraitGauche(LONG n) { m_tabRetraits[2] = n; }
    virtual LONG nGetRetraitDroit() { return m_tabRetraits[3]; }
    virtual void vSetMarqueTabulation(BOOL b) { m_bMarqueTabulation = b; }

private:
    static LONG nSature(int64_t n) {
        return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : LONG(n);
    }
    int64_t n64Droite() const { return int64_t(m_nX) + m_nLargeur; }
    int64_t n64Bas() const { return int64_t(m_nY) + m_nHauteur; }
    void vLitCouleursConteneur(IParamObjet* pSource);
    void vReemetRTF(IParamObjet* pSource);

    LONG m_nType = 0;
    LONG m_nX = 0;
    LONG m_nY = 0;
    LONG m_nLargeur = 0;
    LONG m_nHauteur = 0;
    LONG m_nEpaisseurCadre = 0;
    CTString m_sTexte;
    LONG m_nIndiceStyle = -1;
    CTString m_sTexte2;
    IImage* m_pImage = nullptr;
    CQXBuffer* m_pContenuRTF = nullptr;
    BOOL m_bContenu = FALSE;
    LONG m_nTailleContenu = 0;
    CQXBuffer m_clTampon;
    BOOL m_bSautDePage = FALSE;
    BOOL m_bConteneur = FALSE;
    BOOL m_bDansTableau = FALSE;
    BOOL m_bFinLigne = FALSE;
    CListeStylesRTF* m_pListeStyles = nullptr;
    // Cell background, then the top, bottom, left and right borders.
    DWORD m_tabCouleurs[5] = {kCouleurAucune, kCouleurAucune, kCouleurAucune, kCouleurAucune, kCouleurAucune};
    // Top, bottom, left and right distances to the enclosing frame.
    LONG m_tabRetraits[4] = {};
    BOOL m_bMarqueTabulation = FALSE;
};
