// The painting component "MainPnt" as the module sees it: the component, its painters, fonts,
// pictures, image styles, drawing contexts, and the brush and path records painters read.
// Operation order is the interface: every slot keeps its place, named or not.
#pragma once
#include "foundation/records.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "platform/gdi/gdi.h"

class CXError;      // the module's error object; the component never writes into it
class CDescGlyphe;  // the module's glyph run record

// Number, version and name under which the runtime knows the component.
constexpr int kNumeroComposantePeinture = 47;
constexpr int kVersionComposantePeinture = 61;
inline constexpr char16_t kNomComposantePeinture[] = u"MainPnt";

// Root of the component's reference-counted objects: add-reference first, release second.
struct IObjet : IInterfaceAddRefRelease {
protected:
    ~IObjet() = default;
};

struct stPOINTD {
    double x;
    double y;
};

// A brush as painters read it. A solid brush record has size word 24 (as counted on the
// 32-bit layout) then its style, colour and opacity; a gradient has size word 0 and its second
// word gives the byte offset, from this record, of its colour word, which its opacity byte
// follows.
struct stDESCBROSSE {
    DWORD dwTaille;
    DWORD dwMot;
};
struct stDESCBROSSESOLIDE : stDESCBROSSE {
    LONG nStyle;
    DWORD clrCouleur;
    BYTE byOpacite;
};
constexpr DWORD kTailleBrosseSolide = 24;

// The colour and opacity of a brush record, whichever its kind.
inline void vLitBrosse(const stDESCBROSSE* pBrosse, DWORD* pclr, BYTE* pbyOpacite) {
    if (pBrosse->dwTaille == kTailleBrosseSolide) {
        const auto* p = static_cast<const stDESCBROSSESOLIDE*>(pBrosse);
        *pclr = p->clrCouleur;
        *pbyOpacite = p->byOpacite;
    } else {
        const auto* p = reinterpret_cast<const BYTE*>(pBrosse) + pBrosse->dwMot;
        *pclr = *reinterpret_cast<const DWORD*>(p);
        *pbyOpacite = p[sizeof(DWORD)];
    }
}

// A path as painters read it: commands (1 close, 2 line, 3 arc, 4 cubic Bezier, 6 polygon)
// and their coordinates one after the other, two words for the painter, and a matrix.
struct IChemin {
    virtual int nGetNbCommandes() const = 0;
    virtual const int32_t* pGetCommandes() const = 0;
    virtual int nGetNbValeurs() const = 0;
    virtual const double* pGetValeurs() const = 0;
    virtual LONG nGetMot1() const = 0;
    virtual LONG nGetMot2() const = 0;
    virtual const stMATRICE* pGetMatrice() const = 0;

protected:
    ~IChemin() = default;
};

// A glyph run record as painters read it, after the record's table pointer: its size word (36,
// as counted on the 32-bit layout), six words, the colour. In a run of text the second word
// is the count of advances and the fourth the text's length; when that length is above 0, the
// advances and the text follow the record at native width.
struct stGLYPHES {
    DWORD dwTaille;
    DWORD adwMots[6];
    DWORD clrCouleur;
};
struct stGLYPHESTEXTE {
    const float* pfAvances;
    const WCHAR* pszTexte;
};
inline const stGLYPHES* pLitGlyphes(const CDescGlyphe* p) {
    return reinterpret_cast<const stGLYPHES*>(reinterpret_cast<const char*>(p) + sizeof(void*));
}
// Only for a record whose text length is above 0.
inline const stGLYPHESTEXTE* pLitTexteGlyphes(const CDescGlyphe* p) {
    return reinterpret_cast<const stGLYPHESTEXTE*>(reinterpret_cast<const char*>(p) + sizeof(void*) +
                                                   sizeof(stGLYPHES));
}
static_assert(sizeof(stGLYPHES) == 32 && (sizeof(void*) + sizeof(stGLYPHES)) % alignof(stGLYPHESTEXTE) == 0);

// Font metrics as the component answers them.
struct stMETRIQUESPOLICE {
    double dAscendante;
    double dDescendante;
    double dHauteur;        // total height
    double dInterligneExterne;
    double dPoids;
    double dLargeurMoyenne;
    double dLargeurMax;
    BYTE byItalique;
    BYTE byBarre;
    BYTE bySouligne;
    BYTE byJeuCaracteres;
    BYTE byPremierCaractere;
    BYTE byDernierCaractere;
};

// Output kind of a painter: 0 screen or bitmap, 2 and 4 outline kinds (text as paths).
struct ISortiePeinture : IObjet {
    virtual int nGetGenre() = 0;

protected:
    ~ISortiePeinture() = default;
};

// The device behind a painter; the device context it lends is given back once.
struct ISurfacePeinture : IObjet {
    virtual int nGetLargeur() = 0;
    virtual int nGetHauteur() = 0;
    virtual int nGetResolution() = 0;
    virtual HDC hGetDC() = 0;
    virtual void vRendDC(HDC hdc) = 0;

protected:
    ~ISurfacePeinture() = default;
};

// A painter's drawing context: the holder releases it. Its surface and output are lent.
struct IContexteDessin : IObjet {
    virtual ISurfacePeinture* pGetSurface() = 0;
    virtual int nGetVersion() = 0;
    virtual ISortiePeinture* pGetSortie() = 0;

protected:
    ~IContexteDessin() = default;
};

// A font object: measures and draws with any painter.
struct IPolice : IObjet {
    virtual void vSetLogFont(const LOGFONTW* pFont) = 0;
    virtual void vGetLogFont(LOGFONTW* pFont) = 0;
    // Metrics at the resolution of the context (the screen's without one).
    virtual void vGetMetriques(stMETRIQUESPOLICE* pMetriques, IContexteDessin* pContexte) = 0;
    // Width and height of a text (n units, -1 to its NUL).
    virtual BOOL bMesureTexte(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, SIZE* pTaille) = 0;
    // The advance of each of n units, in device units.
    virtual BOOL bMesureAvances(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, double* pdAvances) = 0;
    // Ink extent of a text: left, top, right, bottom from the origin on the baseline.
    virtual BOOL bMesureEncre(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, RECT* prc) = 0;

protected:
    ~IPolice() = default;
};

// An image-drawing style (kind, mode, size, scale and the words the component reads). Its
// holder owns it; add-reference and release do nothing.
struct IStyleImage : IObjet {
    virtual int nMetAJour() = 0;
    virtual IObjet* pGetObjet() = 0;
    virtual void vSetType(int nType) = 0;
    virtual int nGetType() = 0;
    virtual void vSetMode(int nMode) = 0;
    virtual int nGetMode() = 0;
    virtual void vSetTaille(int nLargeur, int nHauteur) = 0;
    virtual int nGetLargeur() = 0;
    virtual int nGetHauteur() = 0;
    virtual int nGetMot1() = 0;
    virtual void vSetMot1(int n) = 0;
    virtual int nSetIndice(int n) = 0;
    virtual int nGetIndice() = 0;
    virtual void vSetMot2(int n) = 0;
    virtual int nGetMot2() = 0;
    virtual void vSetPoint(const POINT* pPoint) = 0;
    virtual void vGetPoint(POINT* pPoint) = 0;
    virtual void vSetMot3(int n) = 0;
    virtual void vSetMot4(int n) = 0;
    virtual int nGetMot3() = 0;
    virtual int nGetMot4() = 0;
    virtual BOOL bTestType() = 0;
    virtual void vSetCouleur(DWORD clr) = 0;
    virtual void vGetCouleur(DWORD* pclr) = 0;
    virtual void vSetEchelle(double dX, double dY) = 0;
    virtual void vSetPaire(int nPremier, int nSecond) = 0;
    virtual int nGetMot5() = 0;
    virtual void vSetMot5(int n) = 0;
    virtual int nGetMot6() = 0;
    virtual void vSetMot6(int n) = 0;
    virtual int nGetMot7() = 0;
    virtual void vSetMot7(int n) = 0;
    virtual int nGetMot8() = 0;
    virtual void vSetMot8(int n) = 0;
    virtual void vGetEchelle(double* pdX, double* pdY) = 0;
    virtual int nGetMot9() = 0;
    virtual void vSetMot9(int n) = 0;
    virtual int nGetPaire1() = 0;
    virtual int nGetPaire2() = 0;
    virtual int nMetAJourInterne() = 0;

protected:
    ~IStyleImage() = default;
};

// Picture kinds of the load operations.
constexpr int kFormatImageMemoire = 3; // bytes whose format is found from their signature

// A picture. Slots without a name keep their place and answer 0.
struct IImage : IObjet {
    virtual int nReserve2() = 0;
    virtual int nReserve3() = 0;
    virtual int nReserve4() = 0;
    virtual int nReserve5() = 0;
    // The rectangle the picture is drawn into by vDessine.
    virtual void vSetRectangle(const stRECTANGLE* pRect) = 0;
    virtual void vGetRectangle(stRECTANGLE* pRect) = 0;
    // Own size in pixels (0 without pixels).
    virtual int nGetLargeur() = 0;
    virtual int nGetHauteur() = 0;
    virtual BOOL bEstVide() = 0;
    // Draws into a device context, in the rectangle given at 6 and by the image style.
    virtual void vDessine(HDC hdc) = 0;
    // Format name of the loaded bytes: "PNG", "JPEG", "BMP", "DIB", or "".
    virtual const WCHAR* pszGetFormat() = 0;
    // Loads a picture file, its size given by the caller (0: its own).
    virtual BOOL bChargeFichier(const WCHAR* pszChemin, int nLargeur, int nHauteur, CXError* pErreur) = 0;
    virtual IStyleImage* pGetStyle() = 0;
    virtual int nReserve15() = 0;
    virtual int nReserve16() = 0;
    virtual int nReserve17() = 0;
    virtual int nReserve18() = 0;
    virtual int nReserve19() = 0;
    virtual int nReserve20() = 0;
    virtual int nReserve21() = 0;
    virtual int nReserve22() = 0;
    virtual int nReserve23() = 0;
    virtual int nReserve24() = 0;
    virtual int nReserve25() = 0;
    // The format word a save takes for this picture (stPARAMIMAGE::nFormat).
    virtual int nGetFormatSauvegarde(int nA, int nB) = 0;
    // Writes the picture into the buffer in the record's format (PNG or BMP file image).
    virtual BOOL bSauve(CSimpleBufferBase* pBuffer, stPARAMIMAGE* pParam, CXError* pErreur) = 0;
    // Loads picture bytes; kind 3 finds the format from the bytes.
    virtual BOOL bCharge(const CSimpleConstBufferBase* pBuffer, int nFormat, CXError* pErreur) = 0;

protected:
    ~IImage() = default;
};

// A painter: measures, draws, fills and clips on its surface.
struct IPeintre : IObjet {
    virtual IPolice* pCreePolice() = 0;
    // Width and height of a text (n units, -1 to its NUL) in the font.
    virtual void vMesureTexte(IPolice* pPolice, const WCHAR* pszTexte, int n, SIZE* pTaille) = 0;
    // The drawing context, with a reference for the caller.
    virtual IContexteDessin* hGetDC() = 0;
    virtual void vRectanglePlein(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) = 0;
    virtual void vRectangle(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) = 0;
    virtual void vTraceLigne(const stDESCTRAIT* pTrait, const POINT* pDe, const POINT* pA) = 0;
    virtual void vDessineChaine(IPolice* pPolice, const stPARAMDESSIN* pParam, const WCHAR* pszTexte, int n,
                                const stRECTANGLE* pRect) = 0;
    // The outline of a text as a path object of the component, with a reference; null when the
    // painter cannot make one. Flag 1: the origin is on the baseline.
    virtual IObjet* pCreeCheminTexte(IPolice* pPolice, const WCHAR* pszTexte, int n, int nFlag) = 0;
    virtual void vRemplitChemin(IObjet* pChemin, const stDESCBROSSE* pBrosse, const stPOINTD* pPoint) = 0;
    virtual void vDessineImageRect(IImage* pImage, const stRECTANGLE* pRect) = 0;
    virtual void vPolyligne(const stDESCTRAIT* pTrait, const POINT* pPoints, int nPoints) = 0;
    virtual void vPolygone(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const POINT* pPoints,
                           int nPoints) = 0;
    virtual void vFormeContour(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) = 0;
    virtual void vFormePleine(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) = 0;
    virtual void vDessineImage(IImage* pImage, IStyleImage* pStyle, const stRECTANGLE* pSource,
                               const stRECTANGLE* pDestination) = 0;
    virtual void vDessineTexte(IPolice* pPolice, const CDescGlyphe* pGlyphes, const POINT* pPoint, int nFlag) = 0;
    virtual void vClipChemin(const IChemin* pChemin, int nMode) = 0;
    virtual void vPeintChemin(const IChemin* pChemin, const stDESCBROSSE* pBrosse) = 0;
    virtual void vTraceChemin(const IChemin* pChemin, const stDESCTRAIT* pTrait) = 0;
    virtual void vSauveContexte() = 0;
    virtual void vRestaureContexte() = 0;
    virtual void vSetMatrice(const stMATRICE* pMatrice) = 0;
    // Mode 2: the rectangle replaces the clipping area.
    virtual void vSetZoneClip(const stRECTANGLE* pRect, int nMode) = 0;
    // A colour code (system colours and the like) as the plain colour it draws.
    virtual DWORD dwConvertitCouleur(DWORD clr) = 0;
    virtual const WCHAR* pszGetNom() = 0;
    virtual const WCHAR* pszGetDescription() = 0;
    virtual BYTE byGetOpacite() = 0;
    virtual double dGetZoom() = 0;
    virtual void vGetZoneClip(stRECTANGLE* pRect) = 0;

protected:
    ~IPeintre() = default;
};

// The component. Unnamed slots keep their place and answer 0.
struct IComposantePeinture {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual int nReserve3() = 0;
    virtual int nReserve4() = 0;
    virtual int nReserve5() = 0;
    // Gives back the reference the runtime handed out.
    virtual LONG vLibere() = 0;
    // A picture from a source the component knows; a device context gives a painter on it.
    virtual IObjet* pChargeImage(const void* pSource, DWORD dwFlags) = 0;
    virtual int nReserve8() = 0;
    // A painter of the size and kind (0: a bitmap of that size; the deterministic painter
    // takes any kind), with a reference.
    virtual IPeintre* pCreePeintre(const SIZE* pTaille, int nGenre, int nReserve) = 0;
    virtual int nReserve10() = 0;
    virtual int nReserve11() = 0;
    virtual int nReserve12() = 0;
    virtual int nReserve13() = 0;
    virtual int nReserve14() = 0;
    virtual int nReserve15() = 0;
    virtual int nReserve16() = 0;
    virtual int nReserve17() = 0;
    virtual int nReserve18() = 0;
    // A new empty picture object, with a reference.
    virtual IImage* pCreeImage(const void* pSource, int nA, int nB) = 0;
    virtual int nReserve20() = 0;
    virtual int nReserve21() = 0;
    // A picture loaded from memory, with a reference; null when the bytes are refused.
    virtual IImage* pChargeImageMemoire(const void* pDonnees, DWORD dwTaille, DWORD dwFlags) = 0;

protected:
    ~IComposantePeinture() = default;
};
