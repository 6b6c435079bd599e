// The display elements of the HTML display parser: one per thing the web engine drew (a frame,
// a picture, a polyline or polygon, a run of text). They are shared between parsers through the
// element cache and never change once stored; a parser that needs another rectangle works on
// a copy (pCopie).
#pragma once
#include "foundation/refcount.h"
#include "foundation/xystring.h"
#include "rtf/elementparseur.h"

class CElementParseurHTMLBase : public CImplInterfaceAddRefRelease<IElementParseur, CAddRefRelease> {
public:
    explicit CElementParseurHTMLBase(const RECT& rc) : m_rc(rc) {}

    int nGetVersion() override { return kVersion; }
    void vGetRect(RECT* prc) override {
        if (prc) *prc = m_rc;
    }
    IElementParseurTexte* pGetTexte() override { return nullptr; }
    IElementParseurImage* pGetImage() override { return pCoteImage(); }
    IElementParseurCadre* pGetCadre() override { return nullptr; }
    IElementParseurTab* pGetTab() override { return nullptr; }
    IElementParseurPolygone* pGetPolygone() override { return nullptr; }
    int bEstSautDePage() override { return 0; }
    void vGetPlageCaract(stPLAGECARACT*) override {}

    virtual void vSetRect(const RECT& rc) { m_rc = rc; }
    // The picture side (its name clashes with the picture side's own getter).
    virtual IElementParseurImage* pCoteImage() { return nullptr; }
    // A new element of the same kind (count 1), or null when memory runs out.
    virtual CElementParseurHTMLBase* pCopie() const = 0;

protected:
    RECT m_rc;
};

class CElementParseurHTML_Cadre final : public CElementParseurHTMLBase, public IElementParseurCadre {
public:
    // Four equal sides.
    CElementParseurHTML_Cadre(const RECT& rc, DWORD clrFond, int nLargeur, DWORD clrBordure, int nSupplement);
    // A line: only one side (0 top, 1 right, 2 bottom, other left) is set; no fill.
    static CElementParseurHTML_Cadre* pCreeLigne(const RECT& rc, int nCote, int nLargeur, DWORD clr);

    IElementParseurCadre* pGetCadre() override { return this; }
    CElementParseurHTMLBase* pCopie() const override;

    DWORD dwGetCouleurFond() override { return m_clrFond; }
    int bBorduresEgales() override;
    int nGetLargeurBordure(int nCote) override { return m_anLargeurs[nIndex(nCote)]; }
    DWORD dwGetCouleurBordure(int nCote) override { return m_aclrBordures[nIndex(nCote)]; }
    int nGetValeurSupplementaire() override { return m_nSupplement; }

private:
    // Storage order left, top, right, bottom.
    static int nIndex(int nCote) { return nCote == 0 ? 1 : nCote == 1 ? 2 : nCote == 2 ? 3 : 0; }
    DWORD m_clrFond;
    int m_anLargeurs[4];
    DWORD m_aclrBordures[4];
    int m_nSupplement;
};

// The picture and polygon sides share names with the element's own operations; these bridges
// give each its own slot.
class CCoteImageHTML : public IElementParseurImage {
public:
    IImage* pGetImage() override { return pImageCote(); }
    virtual IImage* pImageCote() = 0;

protected:
    ~CCoteImageHTML() = default;
};
class CCotePolygoneHTML : public IElementParseurPolygone {
public:
    int nGetVersion() override { return 1; }
    LONG vAddRef() override { return nAddRefCote(); }
    LONG vRelease() override { return nReleaseCote(); }
    virtual LONG nAddRefCote() = 0;
    virtual LONG nReleaseCote() = 0;

protected:
    ~CCotePolygoneHTML() = default;
};

class CElementParseurHTML_Image final : public CElementParseurHTMLBase, public CCoteImageHTML {
public:
    // Adds its own reference on the picture.
    CElementParseurHTML_Image(const RECT& rc, IImage* pImage, const CXYStringW& sNom, const RECT& rcSource);
    ~CElementParseurHTML_Image() override;

    IElementParseurImage* pCoteImage() override { return this; }
    CElementParseurHTMLBase* pCopie() const override;

    void vGetDonnees(CSimpleBuffer* pSortie) override;
    IImage* pImageCote() override;
    const char16_t* psGetNom() override { return m_sNom.psz(); }
    void vGetRectSource(RECT* prc) override {
        if (prc) *prc = m_rcSource;
    }
    void vGetPlageSource(int64_t* pnPosition, int* pnLongueur) override;

private:
    IImage* m_pImage;
    CXYStringW m_sNom;
    RECT m_rcSource;
};

class CElementParseurHTML_Polygone final : public CElementParseurHTMLBase, public CCotePolygoneHTML {
public:
    // Copies the points (none when the count is 0 or less); the rectangle is their bounding box.
    CElementParseurHTML_Polygone(const POINT* pPoints, int nPoints, int bFerme, DWORD clrFond, int bTrait,
                                 DWORD clrTrait);
    ~CElementParseurHTML_Polygone() override;

    LONG nAddRefCote() override { return CElementParseurHTMLBase::vAddRef(); }
    LONG nReleaseCote() override { return CElementParseurHTMLBase::vRelease(); }
    IElementParseurPolygone* pGetPolygone() override { return this; }
    CElementParseurHTMLBase* pCopie() const override;
    // Moves the points with the top-left corner; the size stays.
    void vSetRect(const RECT& rc) override;

    const POINT* pGetPoints() override { return m_pPoints; }
    int nGetNbPoints() override { return m_nPoints; }
    int bAvecTrait() override { return m_bTrait; }
    int bEstFerme() override { return m_bFerme; }
    DWORD dwGetCouleurFond() override { return m_clrFond; }
    DWORD dwGetCouleurTrait() override { return m_clrTrait; }
    int nGetStyleTrait() override { return m_nStyle; }

private:
    POINT* m_pPoints = nullptr;
    int m_nPoints = 0;
    int m_bFerme;
    DWORD m_clrFond;
    int m_bTrait;
    int m_nStyle = 1;
    DWORD m_clrTrait;
};

class CElementParseurHTML_Texte final : public CElementParseurHTMLBase, public IElementParseurTexte {
public:
    // Keeps one advance per character of the text (entries past nAvances are 0); none when no
    // advances are given or the text is empty.
    CElementParseurHTML_Texte(const RECT& rc, const CXYStringW& sTexte, DWORD clr, const LOGFONTW& lf,
                              const int* pnAvances, int nAvances);
    ~CElementParseurHTML_Texte() override;

    IElementParseurTexte* pGetTexte() override { return this; }
    CElementParseurHTMLBase* pCopie() const override;

    const char16_t* psGetTexte() override { return m_sTexte.psz(); }
    DWORD dwGetCouleurTexte() override { return m_clr; }
    DWORD dwGetCouleurFond() override { return 0xFFFFFFFF; }
    void vGetPolice(CDescPolice* pPolice) override;
    const int* pGetLargeursCaract() override { return m_pnAvances; }
    IObjet* vDessineTexte(IDestinationParseur*, int*) override { return nullptr; }

    const CXYStringW& sTexte() const { return m_sTexte; }

private:
    CXYStringW m_sTexte;
    DWORD m_clr;
    LOGFONTW m_lf;
    int* m_pnAvances = nullptr;
};
