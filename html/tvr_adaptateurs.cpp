/*
 * Lends the program's own drawing target, fonts, pictures and paths to an HTML engine through the
 * TVRWebKit interfaces. Drawing calls bring the engine's float coordinates and alpha-carrying
 * colours; they are truncated to integers, shifted by the painter's origin, turned into COLORREF
 * strokes and brushes, and passed to the IPeintre target. CTVRInterface is the entry side:
 * bInitialise collects the sibling components, then its factories wrap fonts, pictures and paths
 * for the engine. Ownership is by reference count: a wrapper gives back in its destructor what it
 * holds. A font or picture wrapper may hold null, in which case it measures nothing or reports a
 * size of 0.
 */
#include "html/tvr_adaptateurs.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/services.h"
#include "foundation/xerror.h"
#include "html/chemin.h"
#include "rtf/imagebrosse.h"
#include "rtf/styles.h"

// Swaps the red and blue bytes and drops the alpha: 0xFF112233 becomes 0x00332211. An alpha of 0
// gives COULEUR_INDEFINIE whatever the other bytes hold, and the drawing methods test for that
// value to leave out a fill or a stroke. A caller that needs partial opacity must read the top
// byte itself.
DWORD dwCouleurMoteurVersCOLORREF(DWORD clr) {
    if ((clr >> 24) == 0) return COULEUR_INDEFINIE;
    return ((clr & 0xFF) << 16) | (clr & 0xFF00) | ((clr >> 16) & 0xFF);
}

// Engine styles 2 and 3 trade places with the target's numbering (2 stays 2, 3 becomes 1); style 1
// and unknown values fall to 0, and only 0 means no stroke.
LONG nStyleTraitMoteur(int nStyle) {
    switch (nStyle) {
    case 0: return stDESCTRAIT::STYLE_AUCUN;
    case 2: return 2;
    case 3: return 1;
    default: return 0;
    }
}

// The shapes of the optional sibling modules: each lends its proxy and is given back. Outside
// the unnamed namespace: implemented elsewhere, so calls through them are never resolved here.
struct IComposanteZip {
    // The declaration order fixes the virtual table slots, and the objects come from a component
    // service through a plain cast, so reordering or inserting a method here would send calls to
    // the wrong function.
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual TVRWebKit::IProxyZLib* pGetProxy() = 0;
    virtual LONG vLibere() = 0;

protected:
    // Protected and not virtual, so a delete through the interface does not compile; the holder
    // gives the object back with vLibere.
    ~IComposanteZip() = default;
};
struct IGestionnaireXML {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual TVRWebKit::IProxyLibXML* pGetProxy() = 0;
    virtual LONG vLibere() = 0;

protected:
    ~IGestionnaireXML() = default;
};

namespace {

// Only the pointer is atomic: no reference is taken on the provider, so whoever registers it must
// keep it alive while it can still be read.
std::atomic<IFournisseurNotification*> gpFournisseur{nullptr};

// Engine coordinates to integers: truncated toward zero, saturated, NaN as 0.
LONG nTronque(double d) {
    // Infinities are caught here along with NaN and also give 0, so only finite values saturate.
    // The limits must be tested before the cast, which is undefined for a value outside the range
    // of LONG.
    if (!std::isfinite(d)) return 0;
    d = std::trunc(d);
    if (d > 2147483647.0) return INT32_MAX;
    if (d < -2147483648.0) return INT32_MIN;
    return LONG(d);
}
// The sum is made in 64 bits and then clamped, so INT32_MAX plus an origin of 1 stays INT32_MAX
// instead of wrapping to a negative coordinate.
LONG nPlus(LONG a, LONG b) { return LONG(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX)); }

// Keeps the width twice: 1.5 gives an integer width of 1 from nTronque and a dEpaisseur of 1.5. A
// width that is not finite becomes 0 in both.
stDESCTRAIT trait(int nStyleMoteur, float fLargeur, DWORD clr) {
    stDESCTRAIT t;
    t.vInit(nStyleTraitMoteur(nStyleMoteur), nTronque(fLargeur), &clr);
    t.dEpaisseur = std::isfinite(fLargeur) ? double(fLargeur) : 0.0;
    return t;
}
// Callers use this to pass a null stroke, or to skip the call, when the stroke would leave no
// mark.
bool bTraitDessine(const stDESCTRAIT& t) {
    return !bCouleurIndefinie(t.clrCouleur) && t.nGetStyleEffectif() != stDESCTRAIT::STYLE_AUCUN;
}

} // namespace

void vSetFournisseurNotification(IFournisseurNotification* p, IFournisseurNotification* pAttendu) {
    // Replaces the provider only if the current one is still pAttendu. With a null pAttendu it
    // registers only when none is set; passing one's own pointer as pAttendu and null as p
    // withdraws it without removing a provider set since. The outcome is not reported.
    gpFournisseur.compare_exchange_strong(pAttendu, p);
}
IFournisseurNotification* pGetFournisseurNotification() { return gpFournisseur.load(); }

namespace TVRWebKit {

// ---- fonts and pictures

CTVRPolice::~CTVRPolice() {
    if (m_pPolice) m_pPolice->vRelease();
}

void CTVRPolice::vSetLogFont(const LOGFONTW* pFont) {
    if (m_pPolice && pFont) m_pPolice->vSetLogFont(pFont);
}

namespace {
// The drawing context of the painter's target, with a reference; null without one.
IContexteDessin* pContexte(ITVRPainter* pPainter) {
    // The target is borrowed and not released here, whereas the context arrives with a reference
    // that stCONTEXTE gives back.
    IPeintre* pCible = pPainter ? pPainter->pGetCible() : nullptr;
    return pCible ? pCible->hGetDC() : nullptr;
}
// Holds the context for the length of one measuring call and releases it on whichever path leaves
// the method. The context may be null, and the measuring methods pass it to the font as it is.
struct stCONTEXTE {
    explicit stCONTEXTE(ITVRPainter* p) : pContexte(TVRWebKit::pContexte(p)) {}
    ~stCONTEXTE() {
        if (pContexte) pContexte->vRelease();
    }
    IContexteDessin* pContexte;
};
} // namespace

BOOL CTVRPolice::bGetMetriques(ITVRPainter* pPainter, TEXTMETRICW* ptm) {
    if (m_pPolice == nullptr || ptm == nullptr) return FALSE;
    stCONTEXTE c(pPainter);
    stMETRIQUESPOLICE m{};
    m_pPolice->vGetMetriques(&m, c.pContexte);
    // Cleared first because only part of the structure is filled below; the fields without a
    // counterpart, such as tmInternalLeading, stay 0.
    std::memset(ptm, 0, sizeof *ptm);
    ptm->tmAscent = nTronque(m.dAscendante);
    ptm->tmDescent = nTronque(m.dDescendante);
    ptm->tmHeight = nTronque(m.dHauteur);
    ptm->tmExternalLeading = nTronque(m.dInterligneExterne);
    ptm->tmWeight = nTronque(m.dPoids);
    ptm->tmAveCharWidth = nTronque(m.dLargeurMoyenne);
    ptm->tmMaxCharWidth = nTronque(m.dLargeurMax);
    ptm->tmItalic = m.byItalique;
    ptm->tmStruckOut = m.byBarre;
    ptm->tmUnderlined = m.bySouligne;
    ptm->tmCharSet = m.byJeuCaracteres;
    ptm->tmFirstChar = m.byPremierCaractere;
    ptm->tmLastChar = m.byDernierCaractere;
    return TRUE;
}

BOOL CTVRPolice::bMesureTexte(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, SIZE* pTaille) {
    if (m_pPolice == nullptr || pTaille == nullptr) return FALSE;
    stCONTEXTE c(pPainter);
    return m_pPolice->bMesureTexte(c.pContexte, pszTexte, n, pTaille) ? TRUE : FALSE;
}

BOOL CTVRPolice::bMesureAvances(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, double* pdAvances) {
    if (m_pPolice == nullptr) return FALSE;
    stCONTEXTE c(pPainter);
    return m_pPolice->bMesureAvances(c.pContexte, pszTexte, n, pdAvances) ? TRUE : FALSE;
}

BOOL CTVRPolice::bMesureEncre(ITVRPainter* pPainter, const WCHAR* pszTexte, int n, RECT* prc) {
    if (m_pPolice == nullptr) return FALSE;
    stCONTEXTE c(pPainter);
    return m_pPolice->bMesureEncre(c.pContexte, pszTexte, n, prc) ? TRUE : FALSE;
}

// Takes over the caller's reference: no vAddRef is made here, yet the destructor releases the
// picture. A null name is replaced by an empty one.
CTVRImage::CTVRImage(IImage* pImage, const WCHAR* pszNom) : m_pImage(pImage), m_sNom(pszNom ? pszNom : u"") {}

CTVRImage::~CTVRImage() {
    if (m_pImage) m_pImage->vRelease();
}

int CTVRImage::nGetLargeur() { return m_pImage ? m_pImage->nGetLargeur() : 0; }
int CTVRImage::nGetHauteur() { return m_pImage ? m_pImage->nGetHauteur() : 0; }

// ---- the painter

CTVRPainter::CTVRPainter(IPeintre* pCible, INotifTVRPainter* pNotif, LONG xOrigine, LONG yOrigine)
    : m_pCible(pCible), m_pNotif(pNotif), m_xOrigine(xOrigine), m_yOrigine(yOrigine) {
    // The painter takes its own references, so the creator still has to release the one it holds,
    // as pGetPainterPartage does.
    if (m_pCible) m_pCible->vAddRef();
    if (m_pNotif) m_pNotif->vAddRef();
}

CTVRPainter::~CTVRPainter() {
    // The context came from the target, so it is released before it.
    if (m_pDC) m_pDC->vRelease();
    if (m_pNotif) m_pNotif->vRelease();
    if (m_pCible) m_pCible->vRelease();
}

// The origin moves the position only, and the size is truncated apart from it. With an origin of
// 100, x 10.6 and width 5.6 give x 110 and width 5, so a right edge at 115, where truncating the
// sum 16.2 would have given 116.
stRECTANGLE CTVRPainter::rect(float x, float y, float fLargeur, float fHauteur) const {
    stRECTANGLE r;
    r.x = nPlus(nTronque(x), m_xOrigine);
    r.y = nPlus(nTronque(y), m_yOrigine);
    r.nLargeur = nTronque(fLargeur);
    r.nHauteur = nTronque(fHauteur);
    return r;
}

void CTVRPainter::vDessineTexte(ITVRPolice* pPolice, int, int, const float* pfAvances, int nAvances, float x, float y,
                                const WCHAR* pszTexte, int nLongueur) {
    if (m_pCible == nullptr || pPolice == nullptr || pPolice->pGetPolice() == nullptr) return;
    // The call carries no colour of its own: text is drawn in the painter's current fill colour.
    CDescGlypheTexte g(pfAvances, nAvances, pszTexte, nLongueur, m_clrRemplissage);
    POINT pt{nPlus(nTronque(x), m_xOrigine), nPlus(nTronque(y), m_yOrigine)};
    m_pCible->vDessineTexte(pPolice->pGetPolice(), &g, &pt, 0);
}

void CTVRPainter::vTraitHorizontal(float x, float y, float fLargeur, float fEpaisseur, DWORD clr) {
    if (m_pCible == nullptr) return;
    // y is the top of the line, but a thick stroke is centred on its path, so it moves down by
    // half its thickness: y 10 with thickness 4 is traced at 12. At 1 or below the line stays at y
    // with a width of 1.
    bool bEpais = fEpaisseur > 1.0f;
    float yLigne = bEpais ? y + fEpaisseur / 2 : y;
    stDESCTRAIT t = trait(1, bEpais ? fEpaisseur : 1.0f, dwCouleurMoteurVersCOLORREF(clr));
    t.nStyle = 0;
    POINT a{nPlus(nTronque(x), m_xOrigine), nPlus(nTronque(yLigne), m_yOrigine)};
    // The end is truncated after the sum, so the fractions of x and width add up: 0.6 and 0.6 end
    // at 1, not 0. Reusing a.y keeps the line level.
    POINT b{nPlus(nTronque(double(x) + fLargeur), m_xOrigine), a.y};
    m_pCible->vTraceLigne(&t, &a, &b);
}

void CTVRPainter::vLigne(float x1, float y1, float x2, float y2, int nStyle, float fLargeur, DWORD clr, int) {
    if (m_pCible == nullptr) return;
    stDESCTRAIT t = trait(nStyle, fLargeur, dwCouleurMoteurVersCOLORREF(clr));
    POINT a{nPlus(nTronque(x1), m_xOrigine), nPlus(nTronque(y1), m_yOrigine)};
    POINT b{nPlus(nTronque(x2), m_xOrigine), nPlus(nTronque(y2), m_yOrigine)};
    m_pCible->vTraceLigne(&t, &a, &b);
}

void CTVRPainter::vRectangle(float x, float y, float fLargeur, float fHauteur, int nStyle, DWORD clrTrait, int,
                             DWORD clrFond) {
    if (m_pCible == nullptr) return;
    stDESCTRAIT t = trait(nStyle, 1.0f, dwCouleurMoteurVersCOLORREF(clrTrait));
    DWORD clr = dwCouleurMoteurVersCOLORREF(clrFond);
    CBrosse b(&clr);
    stRECTANGLE r = rect(x, y, fLargeur, fHauteur);
    // With a fill, the stroke goes along only if it would show. Without one, the outline is sent
    // to the target untested.
    if (!bCouleurIndefinie(clr))
        m_pCible->vRectanglePlein(&b, bTraitDessine(t) ? &t : nullptr, &r);
    else
        m_pCible->vRectangle(&t, &r);
}

void CTVRPainter::vRemplitRectangleCouleur(float x, float y, float fLargeur, float fHauteur, DWORD clr) {
    if (m_pCible == nullptr) return;
    DWORD c = dwCouleurMoteurVersCOLORREF(clr);
    CBrosse b(&c);
    // The conversion loses the alpha, so it is read again from the engine colour: 0x80FF0000 gives
    // colour 0x000000FF with opacity 128.
    b.byOpacite = (clr >> 24) == 0 ? 255 : BYTE(clr >> 24);
    stRECTANGLE r = rect(x, y, fLargeur, fHauteur);
    m_pCible->vRectanglePlein(&b, nullptr, &r);
}

void CTVRPainter::vRemplitRectangle(float x, float y, float fLargeur, float fHauteur) {
    if (m_pCible == nullptr) return;
    // The current fill colour is used as it stands, without conversion from the engine's byte
    // order.
    CBrosse b(&m_clrRemplissage);
    stRECTANGLE r = rect(x, y, fLargeur, fHauteur);
    m_pCible->vRectanglePlein(&b, nullptr, &r);
}

// Common road of the two picture methods, which differ only in the mode and in the optional pair
// of scale factors. pdEchelle, when given, must point to two doubles.
void CTVRPainter::vImage(ITVRImage* pImage, int nMode, float x, float y, float fLargeur, float fHauteur, float xs,
                         float ys, float fLargeurSource, float fHauteurSource, const double* pdEchelle) {
    IImage* pImg = pImage ? pImage->pGetImage() : nullptr;
    if (pImg == nullptr || m_pCible == nullptr) return;
    CStyleImageLocal style;
    style.vSetMode(nMode);
    if (pdEchelle) style.vSetEchelle(pdEchelle[0], pdEchelle[1]);
    // The listener hears of the picture and its name before the target draws it.
    if (m_pNotif) m_pNotif->vAnnonceImage(pImg, pImage->pszGetNom());
    stRECTANGLE rs;
    // The source rectangle is in the picture's own coordinates, so the painter's origin is not
    // added; only the destination goes through rect.
    rs.x = nTronque(xs);
    rs.y = nTronque(ys);
    rs.nLargeur = nTronque(fLargeurSource);
    rs.nHauteur = nTronque(fHauteurSource);
    stRECTANGLE rd = rect(x, y, fLargeur, fHauteur);
    m_pCible->vDessineImage(pImg, &style, &rs, &rd);
}

void CTVRPainter::vDessineImage(ITVRImage* pImage, float x, float y, float fLargeur, float fHauteur, float xs, float ys,
                                float fLargeurSource, float fHauteurSource) {
    vImage(pImage, 3, x, y, fLargeur, fHauteur, xs, ys, fLargeurSource, fHauteurSource, nullptr);
}

void CTVRPainter::vDessineImagePartielle(ITVRImage* pImage, float x, float y, float fLargeur, float fHauteur, float xs,
                                         float ys, float fLargeurSource, float fHauteurSource, double d1, double d2,
                                         int, int, int) {
    // d1 and d2 travel as the scale pair of mode 4; the three trailing integers are ignored.
    const double ad[2] = {d1, d2};
    vImage(pImage, 4, x, y, fLargeur, fHauteur, xs, ys, fLargeurSource, fHauteurSource, ad);
}

void CTVRPainter::vPolygone(int n, const double* pdPoints, int, int nStyle, DWORD clrTrait, int, DWORD clrFond) {
    if (m_pCible == nullptr || n <= 0 || pdPoints == nullptr) return;
    stDESCTRAIT t = trait(nStyle, 1.0f, dwCouleurMoteurVersCOLORREF(clrTrait));
    DWORD clr = dwCouleurMoteurVersCOLORREF(clrFond);
    bool bFond = !bCouleurIndefinie(clr), bTrait = bTraitDessine(t);
    if (!bFond && !bTrait) return;
    // Points past 1048576 are dropped. The cap bounds the allocation and keeps the index 2 * i + 1
    // below within an int: it reaches 2097151 at most.
    n = std::min(n, 1 << 20);
    std::vector<POINT> points(static_cast<size_t>(n));
    // pdPoints interleaves x and y, so point 3 is read from entries 6 and 7; the array must hold
    // two doubles per point.
    for (int i = 0; i < n; ++i)
        points[size_t(i)] = {nPlus(nTronque(pdPoints[2 * i]), m_xOrigine),
                             nPlus(nTronque(pdPoints[2 * i + 1]), m_yOrigine)};
    if (!bFond) {
        m_pCible->vPolyligne(&t, points.data(), n);
    } else {
        CBrosse b(&clr);
        m_pCible->vPolygone(&b, bTrait ? &t : nullptr, points.data(), n);
    }
}

void CTVRPainter::vForme(float x, float y, float fLargeur, float fHauteur, int nStyle, DWORD clrTrait, int,
                         DWORD clrFond) {
    if (m_pCible == nullptr) return;
    stDESCTRAIT t = trait(nStyle, 1.0f, dwCouleurMoteurVersCOLORREF(clrTrait));
    DWORD clr = dwCouleurMoteurVersCOLORREF(clrFond);
    stRECTANGLE r = rect(x, y, fLargeur, fHauteur);
    // Without a fill the shape is drawn as a contour, or not at all if the stroke would not show
    // either.
    if (bCouleurIndefinie(clr)) {
        if (bTraitDessine(t)) m_pCible->vFormeContour(&t, &r);
        return;
    }
    CBrosse b(&clr);
    m_pCible->vFormePleine(&b, bTraitDessine(t) ? &t : nullptr, &r);
}

void CTVRPainter::vClipChemin(ITVRPath* pChemin) {
    // The cast is unchecked: the path must be a CTVRPath, the type pCreeChemin makes.
    CPath* p = CTVRPath::pGetPath(static_cast<CTVRPath*>(pChemin));
    if (m_pCible && p) m_pCible->vClipChemin(p, 0);
}

void CTVRPainter::vDessineChemin(ITVRPath* pChemin, int, float fLargeur, int nStyle, DWORD clrTrait, int,
                                 DWORD clrFond) {
    CPath* p = CTVRPath::pGetPath(static_cast<CTVRPath*>(pChemin));
    if (m_pCible == nullptr || p == nullptr) return;
    stDESCTRAIT t = trait(nStyle, fLargeur, dwCouleurMoteurVersCOLORREF(clrTrait));
    DWORD clr = dwCouleurMoteurVersCOLORREF(clrFond);
    // The fill's alpha goes into the brush as its opacity, since the converted colour no longer
    // holds it.
    CBrosseGenerique b(&clr, BYTE(clrFond >> 24));
    bool bFond = !bCouleurIndefinie(clr), bTrait = bTraitDessine(t);
    if (!bFond && !bTrait) return;
    // A path carries its own coordinates, so the origin is applied as a translation matrix instead
    // of point by point. The context is saved only when there is a shift to undo, and after the
    // early returns, so that save and restore stay paired.
    bool bSauve = m_xOrigine != 0 || m_yOrigine != 0;
    if (bSauve) {
        m_pCible->vSauveContexte();
        stMATRICE m = stMATRICE::translation(m_xOrigine, m_yOrigine);
        m_pCible->vSetMatrice(&m);
    }
    // The fill comes first, so that it does not cover the inner half of the stroke.
    if (bFond) m_pCible->vPeintChemin(p, &b);
    if (bTrait) m_pCible->vTraceChemin(p, &t);
    if (bSauve) m_pCible->vRestaureContexte();
}

IContexteDessin* CTVRPainter::hGetDC() {
    // Fetched on first use and kept until the destructor. The caller gets the painter's own
    // pointer with no reference added.
    if (m_pDC == nullptr && m_pCible) m_pDC = m_pCible->hGetDC();
    return m_pDC;
}

void CTVRPainter::vSauve() {
    // The painter's colours and thickness are stacked beside the target's own context, so both
    // must be saved and restored together.
    m_pile.pEmpile({m_clrRemplissage, m_clrTrait, m_fEpaisseur});
    if (m_pCible) m_pCible->vSauveContexte();
}

void CTVRPainter::vRestaure() {
    if (m_pCible) m_pCible->vRestaureContexte();
    stETAT e;
    // With nothing stacked, the current colours and thickness stay as they are, though the target
    // has already been asked to restore.
    if (m_pile.nGetNombre() > 0 && m_pile.bDepile(e)) {
        m_clrRemplissage = e.clrRemplissage;
        m_clrTrait = e.clrTrait;
        m_fEpaisseur = e.fEpaisseur;
    }
}

void CTVRPainter::vSetClip(float x, float y, float fLargeur, float fHauteur) {
    if (m_pCible == nullptr) return;
    stRECTANGLE r = rect(x, y, fLargeur, fHauteur);
    m_pCible->vSetZoneClip(&r, 2);
}

// ---- the host services

CTVRInterface::~CTVRInterface() {
    // The shared painter's target was created by m_pPeinture, so the painter goes first and the
    // paint component is given back last.
    if (m_pPainterPartage) m_pPainterPartage->vRelease();
    if (m_pXML) m_pXML->vRelease();
    if (m_pZLib) m_pZLib->vRelease();
    if (m_pVM) m_pVM->vRelease();
    if (m_pPeinture) m_pPeinture->vLibere();
}

// Each member is fetched only while it is null, so a call that failed halfway can be repeated and
// goes on with what it lacks. The paint, Unicode and VM components are required; compression and
// XML fall back to empty proxies. When the service itself is absent, the answer is false with
// pclErreur left untouched.
bool CTVRInterface::bInitialise(CXError* pclErreur) {
    IServiceComposantes* pService = gpServiceComposantes;
    if (pService == nullptr) return false;
    if (m_pPeinture == nullptr)
        m_pPeinture = static_cast<IComposantePeinture*>(pService->pGetComposante(
            kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, pclErreur));
    if (m_pPeinture == nullptr) return false;
    if (m_pUnicode == nullptr) {
        auto* pGestionnaire = static_cast<IGestionnaireUnicode*>(pService->pGetComposante(
            kNumeroGestionnaireUnicode, kVersionGestionnaireUnicode, kNomGestionnaireUnicode, pclErreur));
        if (pGestionnaire == nullptr) return false;
        // Only the services are kept; the manager that lent them is given back at once, even when
        // it had none to lend.
        m_pUnicode = pGestionnaire->pGetServices();
        pGestionnaire->vLibere();
        if (m_pUnicode == nullptr) return false;
    }
    if (m_pVM == nullptr)
        m_pVM = static_cast<IComposanteVM*>(
            pService->pGetComposante(kNumeroComposanteVM, kVersionComposanteVM, kNomComposanteVM, pclErreur));
    if (m_pVM == nullptr) return false;
    if (m_pZLib == nullptr) {
        // The component is optional, so a null error object is passed and its absence does not
        // mark the caller's.
        auto* pZip = static_cast<IComposanteZip*>(pService->pGetComposante(3, 42, u"MainZip", nullptr));
        if (pZip) {
            m_pZLib = pZip->pGetProxy();
            // The proxy must outlive the component that lends it, so a reference is taken before
            // vLibere. The destructor gives it back.
            if (m_pZLib) m_pZLib->vAddRef();
            pZip->vLibere();
        }
        // Covers both a missing component and one without a proxy, so m_pZLib is not null once
        // this step is done.
        if (m_pZLib == nullptr) m_pZLib = new CProxyZLibVide;
    }
    // Same road as the compression proxy: reference first, component given back, empty proxy as
    // fallback.
    if (m_pXML == nullptr) {
        auto* pXML = static_cast<IGestionnaireXML*>(pService->pGetComposante(10, 4, u"GestionnaireXML", nullptr));
        if (pXML) {
            m_pXML = pXML->pGetProxy();
            if (m_pXML) m_pXML->vAddRef();
            pXML->vLibere();
        }
        if (m_pXML == nullptr) m_pXML = new CProxyLibXMLVide;
    }
    return true;
}

ITVRPath* CTVRInterface::pCreeChemin() { return new CTVRPath; }

ITVRPolice* CTVRInterface::pCreePolice() {
    // Fonts are created by a drawing target, and the shared painter supplies one before any page
    // is painted. If there is none, the wrapper still comes back, holding a null font whose
    // measures answer FALSE.
    IPeintre* p = static_cast<IPeintre*>(pGetPainterPartage() ? pGetPainterPartage()->pGetCible() : nullptr);
    IPolice* pPolice = p ? p->pCreePolice() : nullptr;
    return new CTVRPolice(pPolice);
}

ITVRPainter* CTVRInterface::pGetPainterPartage() {
    // Created on first need over a 1 by 1 target, with no listener and no origin. If the target
    // cannot be made, nothing is stored and the next call tries again. The painter is returned
    // without an added reference and belongs to this object.
    if (m_pPainterPartage == nullptr && m_pPeinture) {
        SIZE taille{1, 1};
        IPeintre* p = m_pPeinture->pCreePeintre(&taille, 0, 0);
        if (p == nullptr) return nullptr;
        m_pPainterPartage = new CTVRPainter(p, nullptr, 0, 0);
        // CTVRPainter took its own reference, so the one from creation is dropped and the painter
        // alone keeps the target alive.
        p->vRelease();
    }
    return m_pPainterPartage;
}

ITVRImage* CTVRInterface::pChargeImageFichier(const WCHAR* pszChemin, int, int nLargeur, int nHauteur) {
    // Can be called before bInitialise: the paint component is fetched here on demand and kept for
    // later calls.
    if (m_pPeinture == nullptr) {
        _CXErrorModule5 clErreur;
        if (gpServiceComposantes)
            m_pPeinture = static_cast<IComposantePeinture*>(gpServiceComposantes->pGetComposante(
                kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, &clErreur));
    }
    IImage* p = m_pPeinture ? m_pPeinture->pCreeImage(nullptr, 1, 0) : nullptr;
    if (p && pszChemin) {
        _CXErrorModule5 clErreur;
        // The result of the load is not passed on: the caller receives a wrapper in either case
        // and can only look at the picture's size.
        p->bChargeFichier(pszChemin, nLargeur, nHauteur, &clErreur);
    }
    return new CTVRImage(p, u"");
}

ITVRImage* CTVRInterface::pChargeImageMemoire(const void* pDonnees, DWORD dwTaille, const WCHAR* pszNom) {
    IImage* p = m_pPeinture ? m_pPeinture->pCreeImage(nullptr, 1, 0) : nullptr;
    // The buffer takes its size as an int, so an empty block or one above INT_MAX bytes is not
    // loaded, and the wrapper then holds a picture without data.
    if (p && pDonnees && dwTaille > 0 && dwTaille <= DWORD(INT_MAX)) {
        CSimpleBuffer clCopie(pDonnees, int(dwTaille));
        _CXErrorModule5 clErreur;
        p->bCharge(&clCopie, kFormatImageMemoire, &clErreur);
    }
    return new CTVRImage(p, pszNom);
}

bool CTVRInterface::bResoutRessource(const WCHAR* pszNom, const void** ppDonnees, DWORD* pdwTaille) {
    if (pszNom == nullptr || *pszNom == 0) return false;
    IFournisseurNotification* pFournisseur = pGetFournisseurNotification();
    INotificationWebKit* pNotif = pFournisseur ? pFournisseur->pGetNotification() : nullptr;
    // A registered notification decides alone: its refusal is final and the VM is not asked. The
    // VM road serves only when there is no provider or it has no notification to give.
    if (pNotif) {
        BOOL b = pNotif->bResoutRessource(pszNom, ppDonnees, pdwTaille);
        pNotif->vRelease();
        return b != 0;
    }
    if (m_pVM == nullptr) return false;
    // Emptied first, so that a size above 0 after the call means bytes written for this request
    // and not left from the previous one.
    m_clTampon.vRedimensionne(0);
    stREQUETERESSOURCE st{};
    st.dwTaille = sizeof st;
    st.pszNom = pszNom;
    st.pTampon = static_cast<CSimpleBufferBase*>(&m_clTampon);
    const stREPONSERESSOURCE* pReponse = m_pVM->pResoutRessource(&st);
    // Both no reply and a reply with status 1 count as success, provided that bytes arrived;
    // another status fails even if the buffer was filled.
    if ((pReponse == nullptr || pReponse->dwStatut == 1) && m_clTampon.nGetTaille() > 0) {
        // The pointer leads into m_clTampon, which stays the owner: the caller must use or copy
        // the bytes before the next request, which empties the buffer.
        if (ppDonnees) *ppDonnees = m_clTampon.pGetDonnees();
        if (pdwTaille) *pdwTaille = DWORD(m_clTampon.nGetTaille());
        return true;
    }
    return false;
}

} // namespace TVRWebKit
