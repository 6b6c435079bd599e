// The painter the HTML display parser has the web engine paint into: it draws nothing, and
// turns each drawing call into a positioned display element in destination units.
#pragma once
#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/xystring.h"
#include "platform/paint/peinture.h"
#include "platform/web/tvrwebkit.h"
#include "rtf/destinationrtf.h"
#include "rtf/elementparseur.h"

// Every operation does nothing and answers 0 (colours map to 0xFF0000).
class CPeintreNotImplemented : public IPeintre {
public:
    IPolice* pCreePolice() override { return nullptr; }
    void vMesureTexte(IPolice*, const WCHAR*, int, SIZE*) override {}
    IContexteDessin* hGetDC() override { return nullptr; }
    void vRectanglePlein(const stDESCBROSSE*, const stDESCTRAIT*, const stRECTANGLE*) override {}
    void vRectangle(const stDESCTRAIT*, const stRECTANGLE*) override {}
    void vTraceLigne(const stDESCTRAIT*, const POINT*, const POINT*) override {}
    void vDessineChaine(IPolice*, const stPARAMDESSIN*, const WCHAR*, int, const stRECTANGLE*) override {}
    IObjet* pCreeCheminTexte(IPolice*, const WCHAR*, int, int) override { return nullptr; }
    void vRemplitChemin(IObjet*, const stDESCBROSSE*, const stPOINTD*) override {}
    void vDessineImageRect(IImage*, const stRECTANGLE*) override {}
    void vPolyligne(const stDESCTRAIT*, const POINT*, int) override {}
    void vPolygone(const stDESCBROSSE*, const stDESCTRAIT*, const POINT*, int) override {}
    void vFormeContour(const stDESCTRAIT*, const stRECTANGLE*) override {}
    void vFormePleine(const stDESCBROSSE*, const stDESCTRAIT*, const stRECTANGLE*) override {}
    void vDessineImage(IImage*, IStyleImage*, const stRECTANGLE*, const stRECTANGLE*) override {}
    void vDessineTexte(IPolice*, const CDescGlyphe*, const POINT*, int) override {}
    void vClipChemin(const IChemin*, int) override {}
    void vPeintChemin(const IChemin*, const stDESCBROSSE*) override {}
    void vTraceChemin(const IChemin*, const stDESCTRAIT*) override {}
    void vSauveContexte() override {}
    void vRestaureContexte() override {}
    void vSetMatrice(const stMATRICE*) override {}
    void vSetZoneClip(const stRECTANGLE*, int) override {}
    DWORD dwConvertitCouleur(DWORD) override { return 0xFF0000; }
    const WCHAR* pszGetNom() override { return u""; }
    const WCHAR* pszGetDescription() override { return u""; }
    BYTE byGetOpacite() override { return 0xFF; }
    double dGetZoom() override { return 0.0; }
    void vGetZoneClip(stRECTANGLE* pRect) override {
        if (pRect) pRect->vVide();
    }

protected:
    ~CPeintreNotImplemented() = default;
};

class CPeintreParseHTML : public CPeintreNotImplemented, public TVRWebKit::INotifTVRPainter, public CAddRefRelease {
public:
    // The elements go into the target (not owned); page size in destination units.
    CPeintreParseHTML(CTTableauPtr_vRelease<IElementParseur>* pCible, IDestinationParseur* pDestination,
                      int nLargeurPage, int nHauteurPage);
    ~CPeintreParseHTML() override;

    LONG vAddRef() override { return CAddRefRelease::vAddRef(); }
    LONG vRelease() override { return CAddRefRelease::vRelease(); }

    void vTraceLigne(const stDESCTRAIT* pTrait, const POINT* p1, const POINT* p2) override;
    void vRectangle(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override;
    void vRectanglePlein(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override;
    void vPolyligne(const stDESCTRAIT* pTrait, const POINT* pPoints, int nPoints) override;
    void vPolygone(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const POINT* pPoints,
                   int nPoints) override;
    void vFormeContour(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override;
    void vFormePleine(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override;
    void vDessineImage(IImage* pImage, IStyleImage* pStyle, const stRECTANGLE* pSource,
                       const stRECTANGLE* pDestination) override;
    void vDessineTexte(IPolice* pPolice, const CDescGlyphe* pGlyphes, const POINT* pPoint, int nFlag) override;
    void vAnnonceImage(IImage* pImage, const WCHAR* pszNom) override;

    // -1 until the first text.
    int nGetHauteurPremiereLigne() const { return m_nHauteurPremiereLigne; }
    int nGetDpiX() const { return m_nDpiX; }
    int nGetDpiY() const { return m_nDpiY; }

    // The screen's dots per inch, 96 when the screen answers 0 or less.
    static void vLitDpiEcran(int* pnX, int* pnY);

protected:
    struct stCOUPE {
        bool bDroite = false;
        bool bBas = false;
    };
    // Engine pixels to destination units, clipped to the page.
    RECT rcConvertit(int64_t l, int64_t t, int64_t r, int64_t b, stCOUPE* pCoupe) const;
    // Destination units of a screen value, without the dpi scaling.
    int nVersDestination(int64_t v, bool bHorizontal) const;
    int nEchelle(int64_t v, bool bHorizontal) const;
    int nLargeurTrait(const stDESCTRAIT* pTrait, bool bVertical) const;
    DWORD dwCouleur(DWORD clr) const;
    static bool bTraitInvisible(const stDESCTRAIT* pTrait);
    void vCadre(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect, int nSupplement);
    void vAjoute(IElementParseur* p);

    CTTableauPtr_vRelease<IElementParseur>* m_pCible;
    IPeintre* m_pReference = nullptr;
    IDestinationParseur* m_pDestination;
    int m_nLargeurPage;
    int m_nHauteurPage;
    int m_nDpiX = 96;
    int m_nDpiY = 96;
    int m_nHauteurPremiereLigne = -1;
    IImage* m_pImageAnnoncee = nullptr;
    CXYStringW m_sNomAnnonce;
};

// The same painter on its user's stack for one paint: its release never deletes.
class CPeintreParseHTMLLocal final : public CPeintreParseHTML {
public:
    using CPeintreParseHTML::CPeintreParseHTML;
    LONG vRelease() override { return m_nCompteur.fetch_sub(1) - 1; }
};
