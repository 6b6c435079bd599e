// The web engine component "TVRWebKit" as its host sees it: the engine, its views, and the
// interfaces the engine draws, measures and loads through (painter, fonts, pictures, paths,
// host services). Operation order is the interface: every slot keeps its place, named or not.
// Interfaces answer their version first, add-reference and release second and third.
// Coordinates are pixels of 96 dots per inch; colours are 0xAARRGGBB.
#pragma once
#include "foundation/types.h"

struct IPeintre;
struct IPolice;
struct IImage;
struct IContexteDessin;
struct IServicesUnicode;

namespace TVRWebKit {

// Number, version and name under which the runtime knows the engine.
constexpr int kNumeroMoteur = 1983;
constexpr int kVersionMoteur = 73;
inline constexpr char16_t kNomMoteur[] = u"TVRWebKit";

// Line styles of the painter's stroke operations.
enum : int { eTRAIT_AUCUN = 0, eTRAIT_PLEIN = 1, eTRAIT_POINTILLE = 2, eTRAIT_TIRETS = 3 };

// A vector shape the engine builds and its host records.
struct ITVRPath {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual void vAjouteRectangle(float x, float y, float fLargeur, float fHauteur) = 0;
    virtual void vLigneVers(float x, float y) = 0;
    virtual void vDeplaceVers(float x, float y) = 0;
    virtual void vReserve7(float a, float b) = 0;
    virtual bool bEstVide() = 0;
    virtual void vReserve9(float a, float b, float c, float d) = 0;
    virtual void vReserve10(float a, float b, float c, float d) = 0;
    virtual void vBezierVers(float x1, float y1, float x2, float y2, float x, float y) = 0;
    virtual void vReserve12(float a, float b, float c, float d, float e) = 0;
    virtual void vArc(float cx, float cy, float fRayon, float fDebut, float fFin, bool bAntihoraire) = 0;
    virtual void vFerme() = 0;
    virtual void vGetPointCourant(float* px, float* py) = 0;

protected:
    ~ITVRPath() = default;
};

// A picture the host loaded for the engine.
struct ITVRImage {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual int nGetLargeur() = 0;
    virtual int nGetHauteur() = 0;
    virtual const WCHAR* pszGetNom() = 0;
    // The painting component's picture behind it (lent), or null.
    virtual IImage* pGetImage() = 0;

protected:
    ~ITVRImage() = default;
};

struct ITVRPainter;

// A font the host made for the engine; measures go through the painter's device.
struct ITVRPolice {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual void vSetLogFont(const LOGFONTW* pFont) = 0;
    virtual BOOL bGetMetriques(ITVRPainter* pPainter, TEXTMETRICW* ptm) = 0;
    // Width and height of a text (n units).
    virtual BOOL bMesureTexte(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, SIZE* pTaille) = 0;
    // The advance of each of n units.
    virtual BOOL bMesureAvances(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, double* pdAvances) = 0;
    // Ink extent from the origin on the baseline.
    virtual BOOL bMesureEncre(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, RECT* prc) = 0;
    // The painting component's font behind it (lent), or null.
    virtual IPolice* pGetPolice() = 0;

protected:
    ~ITVRPolice() = default;
};

// Where the engine paints. Rectangles are x, y, width, height.
struct ITVRPainter {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    // One run of text on its baseline at (x, y): n advances, one per unit of the text.
    virtual void vDessineTexte(ITVRPolice* pPolice, int nReserve1, int nReserve2, const float* pfAvances, int nAvances,
                               float x, float y, const WCHAR* pszTexte, int nLongueur) = 0;
    virtual void vSetCouleurRemplissage(DWORD clr) = 0;
    virtual void vSetCouleurTrait(DWORD clr) = 0;
    virtual void vSetEpaisseurTrait(float f) = 0;
    virtual void vTraitHorizontal(float x, float y, float fLargeur, float fEpaisseur, DWORD clr) = 0;
    virtual void vLigne(float x1, float y1, float x2, float y2, int nStyle, float fLargeur, DWORD clr,
                        int nReserve) = 0;
    virtual void vRectangle(float x, float y, float fLargeur, float fHauteur, int nStyle, DWORD clrTrait, int nReserve,
                            DWORD clrFond) = 0;
    virtual void vRemplitRectangleCouleur(float x, float y, float fLargeur, float fHauteur, DWORD clr) = 0;
    virtual void vRemplitRectangle(float x, float y, float fLargeur, float fHauteur) = 0;
    virtual void vDessineImage(ITVRImage* pImage, float x, float y, float fLargeur, float fHauteur, float xs, float ys,
                               float fLargeurSource, float fHauteurSource) = 0;
    // n points as x, y pairs.
    virtual void vPolygone(int n, const double* pdPoints, int nReserve1, int nStyle, DWORD clrTrait, int nReserve2,
                           DWORD clrFond) = 0;
    // An ellipse in the rectangle.
    virtual void vForme(float x, float y, float fLargeur, float fHauteur, int nStyle, DWORD clrTrait, int nReserve,
                        DWORD clrFond) = 0;
    virtual void vClipChemin(ITVRPath* pChemin) = 0;
    virtual void vDessineChemin(ITVRPath* pChemin, int nReserve1, float fLargeur, int nStyle, DWORD clrTrait,
                                int nReserve2, DWORD clrFond) = 0;
    virtual void vDessineImagePartielle(ITVRImage* pImage, float x, float y, float fLargeur, float fHauteur, float xs,
                                        float ys, float fLargeurSource, float fHauteurSource, double d1, double d2,
                                        int nReserve1, int nReserve2, int nReserve3) = 0;
    // The drawing context of the target (lent, kept by the painter).
    virtual IContexteDessin* hGetDC() = 0;
    virtual void vSauve() = 0;
    virtual void vRestaure() = 0;
    virtual void vSetClip(float x, float y, float fLargeur, float fHauteur) = 0;
    // The painting component's painter behind it (lent), or null.
    virtual IPeintre* pGetCible() = 0;

protected:
    ~ITVRPainter() = default;
};

// Told the picture and name of the next picture before it is drawn.
struct INotifTVRPainter {
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual void vAnnonceImage(IImage* pImage, const WCHAR* pszNom) = 0;

protected:
    ~INotifTVRPainter() = default;
};

// Compression and XML services of the host; the engine may do without them.
struct IProxyZLib {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual int nCompresse(const void* pSource, int nSource, void* pDestination, int nDestination) = 0;
    virtual int nDecompresse(const void* pSource, int nSource, void* pDestination, int nDestination) = 0;

protected:
    ~IProxyZLib() = default;
};
struct IProxyLibXML {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual void* pLitDocument(const void* pSource, int nSource) = 0;
    virtual void vLibereDocument(void* pDocument) = 0;

protected:
    ~IProxyLibXML() = default;
};

// What the host gives the engine: services, paths, fonts, a shared painter for measuring,
// pictures and resources.
struct ITVRInterface {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual IProxyLibXML* pGetProxyLibXML() = 0;
    virtual IProxyZLib* pGetProxyZLib() = 0;
    virtual IServicesUnicode* pGetUnicodeManager() = 0;
    // New objects, with a reference for the caller.
    virtual ITVRPath* pCreeChemin() = 0;
    virtual ITVRPolice* pCreePolice() = 0;
    // Made once and kept by the interface (lent).
    virtual ITVRPainter* pGetPainterPartage() = 0;
    virtual ITVRImage* pChargeImageFichier(const WCHAR* pszChemin, int nReserve, int nLargeur, int nHauteur) = 0;
    virtual ITVRImage* pChargeImageMemoire(const void* pDonnees, DWORD dwTaille, const WCHAR* pszNom) = 0;
    // The bytes of a named resource; they stay valid until the next resolution.
    virtual bool bResoutRessource(const WCHAR* pszNom, const void** ppDonnees, DWORD* pdwTaille) = 0;

protected:
    ~ITVRInterface() = default;
};

// A view: sized, loaded, then painted synchronously in one call.
struct ITVRVue {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual void vSetTaille(int nLargeur, int nHauteur) = 0;
    // n units (-1 to its NUL); the base URL may be null or empty.
    virtual BOOL bChargeHTML(const WCHAR* pszTexte, int n, const WCHAR* pszURLBase) = 0;
    virtual void vPeint(ITVRPainter* pPainter, LONG nGauche, LONG nHaut, LONG nDroite, LONG nBas) = 0;
    virtual BOOL bChargeURL(const WCHAR* pszURL) = 0;

protected:
    ~ITVRVue() = default;
};

// The engine.
struct ITVRMoteur {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    // The engine keeps its own reference on the interface.
    virtual void vSetInterface(ITVRInterface* pInterface) = 0;
    // A new view, with a reference for the caller.
    virtual ITVRVue* pCreeVue() = 0;
    virtual int nReserve6() = 0;
    virtual void vNettoie() = 0;
    // Only from version 4 on.
    virtual void vNettoie2() = 0;

protected:
    ~ITVRMoteur() = default;
};

} // namespace TVRWebKit
