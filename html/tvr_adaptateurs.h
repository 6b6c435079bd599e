// What the module gives the web engine: its painter over the painting component, fonts,
// pictures, the host-service interface with the sibling modules it holds, and the empty
// compression and XML proxies that stand in for absent modules.
#pragma once
#include <algorithm>

#include "foundation/liste.h"
#include "foundation/records.h"
#include "foundation/refcount.h"
#include "foundation/xystring.h"
#include "platform/paint/peinture.h"
#include "platform/runtime/unicode.h"
#include "platform/vm/interface_vm.h"
#include "platform/web/tvrwebkit.h"
#include "rtf/police.h"

class CXError;

// Engine colour 0xAARRGGBB to COLORREF 0x00BBGGRR; fully transparent is no colour (0xFF000000).
DWORD dwCouleurMoteurVersCOLORREF(DWORD clr);
// The engine's line styles as pen styles: 0 (none) 6, 1 0, 2 2, 3 1, any other 0.
LONG nStyleTraitMoteur(int nStyle);

// The host's notification object: resolves resource names before the "VM" component does.
struct INotificationWebKit {
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    // Non-zero when it gives the bytes of the name.
    virtual BOOL bResoutRessource(const WCHAR* pszNom, const void** ppDonnees, DWORD* pdwTaille) = 0;

protected:
    ~INotificationWebKit() = default;
};

// Where the engine's host finds the shared configuration's notification object.
struct IFournisseurNotification {
    // With a reference for the caller, or null.
    virtual INotificationWebKit* pGetNotification() = 0;

protected:
    ~IFournisseurNotification() = default;
};
// The shared configuration registers itself here while it lives.
void vSetFournisseurNotification(IFournisseurNotification* p, IFournisseurNotification* pAttendu);
IFournisseurNotification* pGetFournisseurNotification();

// A glyph run as the engine painter hands it to the painting component (stGLYPHES): the count
// of advances in the second word, the text's length in the fourth, then the advances and the
// text at native width.
class CDescGlypheTexte : public CDescGlyphe {
public:
    CDescGlypheTexte(const float* pfAvances, int nAvances, const WCHAR* pszTexte, int nLongueur, DWORD clr) {
        m_tabMots[1] = DWORD(pfAvances ? std::max(nAvances, 0) : 0);
        m_tabMots[3] = DWORD(pszTexte ? std::max(nLongueur, 0) : 0);
        m_clrCouleur = clr;
        m_pfAvances = pfAvances;
        m_pszTexte = pszTexte;
    }
    const float* m_pfAvances;
    const WCHAR* m_pszTexte;
};

class CProxyZLibVide final : public CImplInterfaceAddRefRelease<TVRWebKit::IProxyZLib> {
public:
    int nGetVersion() override { return 1; }
    int nCompresse(const void*, int, void*, int) override { return 0; }
    int nDecompresse(const void*, int, void*, int) override { return 0; }
};
class CProxyLibXMLVide final : public CImplInterfaceAddRefRelease<TVRWebKit::IProxyLibXML> {
public:
    int nGetVersion() override { return 1; }
    void* pLitDocument(const void*, int) override { return nullptr; }
    void vLibereDocument(void*) override {}
};

namespace TVRWebKit {

// A font of the painting component; without one every operation answers 0.
class CTVRPolice final : public CImplInterfaceAddRefRelease<ITVRPolice> {
public:
    explicit CTVRPolice(IPolice* pPolice) : m_pPolice(pPolice) {} // takes the reference given
    ~CTVRPolice() override;
    int nGetVersion() override { return 2; }
    void vSetLogFont(const LOGFONTW* pFont) override;
    BOOL bGetMetriques(ITVRPainter* pPainter, TEXTMETRICW* ptm) override;
    BOOL bMesureTexte(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, SIZE* pTaille) override;
    BOOL bMesureAvances(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, double* pdAvances) override;
    BOOL bMesureEncre(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, RECT* prc) override;
    IPolice* pGetPolice() override { return m_pPolice; }

private:
    IPolice* m_pPolice;
};

// A picture of the painting component and its name.
class CTVRImage final : public CImplInterfaceAddRefRelease<ITVRImage> {
public:
    CTVRImage(IImage* pImage, const WCHAR* pszNom); // takes the reference given
    ~CTVRImage() override;
    int nGetVersion() override { return 2; }
    int nGetLargeur() override;
    int nGetHauteur() override;
    const WCHAR* pszGetNom() override { return m_sNom.psz(); }
    IImage* pGetImage() override { return m_pImage; }

private:
    IImage* m_pImage;
    CXYStringW m_sNom;
};

// The engine's painter over a painter of the painting component. Coordinates are truncated
// and moved by the origin.
class CTVRPainter : public CImplInterfaceAddRefRelease<ITVRPainter> {
public:
    CTVRPainter(IPeintre* pCible, INotifTVRPainter* pNotif, LONG xOrigine, LONG yOrigine);
    ~CTVRPainter() override;

    int nGetVersion() override { return 8; }
    void vDessineTexte(ITVRPolice* pPolice, int, int, const float* pfAvances, int nAvances, float x, float y,
                       const WCHAR* pszTexte, int nLongueur) override;
    void vSetCouleurRemplissage(DWORD clr) override { m_clrRemplissage = dwCouleurMoteurVersCOLORREF(clr); }
    void vSetCouleurTrait(DWORD clr) override { m_clrTrait = dwCouleurMoteurVersCOLORREF(clr); }
    void vSetEpaisseurTrait(float f) override { m_fEpaisseur = f; }
    void vTraitHorizontal(float x, float y, float fLargeur, float fEpaisseur, DWORD clr) override;
    void vLigne(float x1, float y1, float x2, float y2, int nStyle, float fLargeur, DWORD clr, int) override;
    void vRectangle(float x, float y, float fLargeur, float fHauteur, int nStyle, DWORD clrTrait, int,
                    DWORD clrFond) override;
    void vRemplitRectangleCouleur(float x, float y, float fLargeur, float fHauteur, DWORD clr) override;
    void vRemplitRectangle(float x, float y, float fLargeur, float fHauteur) override;
    void vDessineImage(ITVRImage* pImage, float x, float y, float fLargeur, float fHauteur, float xs, float ys,
                       float fLargeurSource, float fHauteurSource) override;
    void vPolygone(int n, const double* pdPoints, int, int nStyle, DWORD clrTrait, int, DWORD clrFond) override;
    void vForme(float x, float y, float fLargeur, float fHauteur, int nStyle, DWORD clrTrait, int,
                DWORD clrFond) override;
    void vClipChemin(ITVRPath* pChemin) override;
    void vDessineChemin(ITVRPath* pChemin, int, float fLargeur, int nStyle, DWORD clrTrait, int,
                        DWORD clrFond) override;
    void vDessineImagePartielle(ITVRImage* pImage, float x, float y, float fLargeur, float fHauteur, float xs, float ys,
                                float fLargeurSource, float fHauteurSource, double d1, double d2, int, int,
                                int) override;
    IContexteDessin* hGetDC() override;
    void vSauve() override;
    void vRestaure() override;
    void vSetClip(float x, float y, float fLargeur, float fHauteur) override;
    IPeintre* pGetCible() override { return m_pCible; }

protected:
    stRECTANGLE rect(float x, float y, float fLargeur, float fHauteur) const;
    void vImage(ITVRImage* pImage, int nMode, float x, float y, float fLargeur, float fHauteur, float xs, float ys,
                float fLargeurSource, float fHauteurSource, const double* pdEchelle);

    struct stETAT {
        DWORD clrRemplissage;
        DWORD clrTrait;
        float fEpaisseur;
    };
    IPeintre* m_pCible;
    INotifTVRPainter* m_pNotif;
    IContexteDessin* m_pDC = nullptr;
    DWORD m_clrRemplissage = gclrDefaut;
    DWORD m_clrTrait = gclrDefaut;
    float m_fEpaisseur = 1.0f;
    CTPileDe<stETAT> m_pile;
    LONG m_xOrigine;
    LONG m_yOrigine;
};

// The same painter on its user's stack for one paint: its release never deletes.
class CTVRPainterLocal final : public CTVRPainter {
public:
    using CTVRPainter::CTVRPainter;
    LONG vRelease() override { return m_nCompteur.fetch_sub(1) - 1; }
};

// The services the engine gets from the module.
class CTVRInterface final : public CImplInterfaceAddRefRelease<ITVRInterface> {
public:
    CTVRInterface() = default;
    ~CTVRInterface() override;

    // Acquires the sibling modules not had yet; false when a required one is missing.
    bool bInitialise(CXError* pclErreur);

    int nGetVersion() override { return 5; }
    IProxyLibXML* pGetProxyLibXML() override { return m_pXML; }
    IProxyZLib* pGetProxyZLib() override { return m_pZLib; }
    IServicesUnicode* pGetUnicodeManager() override { return m_pUnicode; }
    ITVRPath* pCreeChemin() override;
    ITVRPolice* pCreePolice() override;
    ITVRPainter* pGetPainterPartage() override;
    ITVRImage* pChargeImageFichier(const WCHAR* pszChemin, int, int nLargeur, int nHauteur) override;
    ITVRImage* pChargeImageMemoire(const void* pDonnees, DWORD dwTaille, const WCHAR* pszNom) override;
    bool bResoutRessource(const WCHAR* pszNom, const void** ppDonnees, DWORD* pdwTaille) override;

private:
    IServicesUnicode* m_pUnicode = nullptr;
    IProxyZLib* m_pZLib = nullptr;
    IProxyLibXML* m_pXML = nullptr;
    IComposantePeinture* m_pPeinture = nullptr;
    IComposanteVM* m_pVM = nullptr;
    CTVRPainter* m_pPainterPartage = nullptr;
    CSimpleBuffer m_clTampon;
};

} // namespace TVRWebKit
