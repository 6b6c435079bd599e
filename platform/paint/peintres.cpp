// The painters (real over cairo, deterministic recording what it is asked to draw), their
// drawing contexts, text paths, and the two components.
#include <cairo-ft.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/paint/interne.h"
#include "platform/paint/qxpaint.h"

namespace qxpnt {

namespace {

// Read once, when a deterministic painter is made over a device context. Painters that already
// exist keep their kind.
std::atomic<int> gnGenreSortie{0};

// Windows' default system colours, by GetSysColor index.
constexpr DWORD kCouleursSysteme[31] = {
    0x00C8C8C8, 0x00000000, 0x00D1B499, 0x00DBCDBF, 0x00F0F0F0, 0x00FFFFFF, 0x00646464, 0x00000000,
    0x00000000, 0x00000000, 0x00B4B4B4, 0x00FCF7F4, 0x00ABABAB, 0x00D77800, 0x00FFFFFF, 0x00F0F0F0,
    0x00A0A0A0, 0x006D6D6D, 0x00000000, 0x00000000, 0x00FFFFFF, 0x00696969, 0x00E3E3E3, 0x00000000,
    0x00E1FFFF, 0x00000000, 0x00CC6600, 0x00EAD1B9, 0x00F2E4D7, 0x00D77800, 0x00F0F0F0};

// Turns a colour code into a plain colour. A zero high byte is already plain, automatic colours
// become black, system codes go through the table, and an unknown code comes back unchanged.
// Resolving twice gives the same result, which vDessineChaine relies on when it passes a resolved
// colour to vCouleur.
DWORD dwResout(DWORD clr) {
    if ((clr & 0xFF000000u) == 0) return clr;
    if (clr == COULEUR_AUTO_POLICE || clr == COULEUR_AUTO_DOC) return 0x00000000;
    for (const auto& s : gtabCouleursSysteme)
        if (s.dwCode == clr) return kCouleursSysteme[s.nIndex];
    return clr;
}

// The journal helpers write "-" for a null argument, so the fields of a line keep their places. A
// rectangle reads x, y, width, height, as in "10,20,300,40".
std::string sRect(const stRECTANGLE* r) {
    if (!r) return "-";
    char sz[80];
    std::snprintf(sz, sizeof sz, "%d,%d,%d,%d", r->x, r->y, r->nLargeur, r->nHauteur);
    return sz;
}

std::string sPoint(const POINT* p) {
    if (!p) return "-";
    char sz[40];
    std::snprintf(sz, sizeof sz, "%d,%d", p->x, p->y);
    return sz;
}

std::string sTrait(const stDESCTRAIT* t) {
    if (!t) return "-";
    char sz[64];
    std::snprintf(sz, sizeof sz, "%d/%d/%s", t->nStyle, t->nEpaisseur, sCouleur(t->clrCouleur).c_str());
    return sz;
}

// Colour and opacity, as in "000000FF/255". The "g:" prefix marks a brush whose size field is not
// that of a solid one.
std::string sBrosse(const stDESCBROSSE* b) {
    if (!b) return "-";
    DWORD clr = 0;
    BYTE by = 0;
    vLitBrosse(b, &clr, &by);
    char sz[48];
    std::snprintf(sz, sizeof sz, "%s%s/%d", b->dwTaille == kTailleBrosseSolide ? "" : "g:", sCouleur(clr).c_str(), by);
    return sz;
}

std::string sPolice(IPolice* p) {
    if (!p) return "-";
    LOGFONTW lf = lfDe(p);
    // The scan is bounded because a face name may fill the whole array without a closing zero.
    int n = 0;
    while (n < LF_FACESIZE && lf.lfFaceName[n]) ++n;
    char sz[32];
    std::snprintf(sz, sizeof sz, "/%d/%d", lf.lfHeight, lf.lfWeight);
    return sUtf8(lf.lfFaceName, n) + sz;
}

std::string sTexte(const WCHAR* psz, int n) { return "\"" + sUtf8(psz, n) + "\""; }

// These codes ask for no painting at all. They must be tested on the raw colour, before dwResout.
bool bCouleurVisible(DWORD clr) { return clr != COULEUR_AUCUNE && clr != COULEUR_INDEFINIE && clr != COULEUR_AUCUNE_DOC; }

// Positions inside this bound are drawn; anything further is input gone wrong.
constexpr double kCoordMax = 1e7;
bool bCoordSaine(double d) { return std::isfinite(d) && std::fabs(d) <= kCoordMax; }

class CPeintrePnt;

// Lent by a painter; no count of its own.
class CSurfacePnt final : public ISurfacePeinture {
public:
    explicit CSurfacePnt(CPeintrePnt& p) : m_peintre(p) {}
    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return 1; }
    int nGetLargeur() override;
    int nGetHauteur() override;
    int nGetResolution() override;
    HDC hGetDC() override;
    void vRendDC(HDC) override {}
    virtual ~CSurfacePnt() = default;

private:
    // Bound while the painter is still being constructed, so the constructor may store the
    // reference but must not call through it.
    CPeintrePnt& m_peintre;
};

// Embedded in its painter like CSurfacePnt. Holding a reference on it does not keep the painter
// alive.
class CSortiePnt final : public ISortiePeinture {
public:
    explicit CSortiePnt(CPeintrePnt& p) : m_peintre(p) {}
    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return 1; }
    int nGetGenre() override;
    virtual ~CSortiePnt() = default;

private:
    CPeintrePnt& m_peintre;
};

// The outline of a text: the cairo path (real painters) and what it was made of.
class CCheminTextePnt final : public TObjet<IObjet> {
public:
    // Takes ownership of pChemin, which the destructor frees. It is null when a deterministic
    // painter made the object.
    CCheminTextePnt(std::string sTexte, cairo_path_t* pChemin) : m_sTexte(std::move(sTexte)), m_pChemin(pChemin) {
        vInscrit(static_cast<IObjet*>(this), eGENREOBJET::Chemin);
    }
    ~CCheminTextePnt() override {
        vDesinscrit(static_cast<IObjet*>(this));
        if (m_pChemin) cairo_path_destroy(m_pChemin);
    }
    const std::string& sTexte() const { return m_sTexte; }
    const cairo_path_t* pChemin() const { return m_pChemin; }

private:
    std::string m_sTexte;
    cairo_path_t* m_pChemin;
};

// In the drawing methods a deterministic painter writes one journal line and returns, while a real
// one draws on m_cr. Real drawing first sets the source with bSource, bSourceTrait or vCouleur,
// then builds a path or glyphs, then fills, strokes or shows them. The colour, pen and font
// helpers overwrite cairo's state on each use, so drawing methods need not restore them, but the
// matrix and the clip persist between calls.
class CPeintrePnt final : public TObjet<IPeintre> {
public:
    // A surface of its own (white), or the surface of a device context.
    CPeintrePnt(bool bReel, int nGenre, cairo_surface_t* pSurface, int nResX, int nResY)
        : m_bReel(bReel), m_nGenre(nGenre), m_nResX(nResX), m_nResY(nResY), m_surface(*this), m_sortie(*this) {
        // The painter takes over the caller's reference on the surface. A caller that wants to
        // keep the surface must add a reference of its own first.
        m_pSurface = pSurface;
        m_cr = cairo_create(m_pSurface);
        // The device context is made over the surface m_cr draws on, so both routes work on the
        // same pixels.
        m_hdc = qxgdi_CreeDCSurface(m_pSurface, nResX, nResY);
        vInscrit(static_cast<IPeintre*>(this), eGENREOBJET::Peintre);
    }
    ~CPeintrePnt() override {
        // Unregistered first, so that a lookup no longer finds the painter while its parts are
        // being freed. The device context and the cairo context go before the painter's own
        // reference on the surface.
        vDesinscrit(static_cast<IPeintre*>(this));
        if (m_hdc) DeleteDC(m_hdc);
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_pSurface);
    }

    bool bReel() const { return m_bReel; }
    int nGenre() const { return m_nGenre; }
    int nResolution() const { return m_nResX; }
    int nResolutionY() const { return m_nResY; }
    HDC hdc() const { return m_hdc; }
    cairo_surface_t* pSurface() const { return m_pSurface; }
    // The lent pointers point into the painter itself and die with it. CContextePnt keeps them
    // valid by holding the painter.
    ISurfacePeinture* pSurfaceLente() { return &m_surface; }
    ISortiePeinture* pSortieLente() { return &m_sortie; }

    // The font is born with a count of 1, which belongs to the caller, and measures the way this
    // painter does by default.
    IPolice* pCreePolice() override { return new CPolicePnt(m_bReel); }

    void vMesureTexte(IPolice* pPolice, const WCHAR* pszTexte, int n, SIZE* pTaille) override {
        if (!pTaille) return;
        // Cleared before the other checks, so a missing font or an empty text leaves a size of
        // 0,0.
        pTaille->cx = pTaille->cy = 0;
        if (!pPolice) return;
        n = nLongueur(pszTexte, n);
        if (n == 0) return;
        IMesureur& m = m_bReel ? mesureurReel() : mesureurSynthetique();
        LOGFONTW lf = lfDe(pPolice);
        stMETRIQUESPOLICE met;
        m.vMetriques(lf, met);
        // The sum is rounded, not each advance: three advances of 6.4 make 19.2 and give 19, where
        // rounding each one would give 18.
        pTaille->cx = LONG(std::lround(m.dAvances(lf, pszTexte, n, nullptr)));
        pTaille->cy = LONG(met.dHauteur);
    }

    IContexteDessin* hGetDC() override;

    void vRectanglePlein(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override {
        if (!m_bReel) return vJournal("rectangle_plein " + sBrosse(pBrosse) + " " + sTrait(pTrait) + " " + sRect(pRect));
        if (!pBrosse || !pRect) return;
        if (bSource(pBrosse)) {
            cairo_rectangle(m_cr, pRect->x, pRect->y, pRect->nLargeur, pRect->nHauteur);
            cairo_fill(m_cr);
        }
        // The outline comes after the fill so that it covers its edges. Only a real painter gets
        // here, so the journal holds one line for the whole call.
        vRectangle(pTrait, pRect);
    }

    void vRectangle(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override {
        if (!m_bReel) return vJournal("rectangle " + sTrait(pTrait) + " " + sRect(pRect));
        if (!pRect || !bSourceTrait(pTrait)) return;
        double e = pTrait->nEpaisseur;
        // Cairo centres a stroke on its path, so the path is drawn in by half the width to keep
        // the outline inside. For 0,0,100,50 and a width of 2 the path is 1,1,98,48 and the ink
        // spans 0 to 100 by 0 to 50.
        cairo_rectangle(m_cr, pRect->x + e / 2, pRect->y + e / 2, pRect->nLargeur - e, pRect->nHauteur - e);
        cairo_stroke(m_cr);
    }

    void vTraceLigne(const stDESCTRAIT* pTrait, const POINT* pDe, const POINT* pA) override {
        if (!m_bReel) return vJournal("ligne " + sTrait(pTrait) + " " + sPoint(pDe) + " " + sPoint(pA));
        if (!pDe || !pA || !bSourceTrait(pTrait)) return;
        // Odd widths sit on pixel centres.
        double d = (pTrait->nEpaisseur % 2) ? 0.5 : 0.0;
        // The half pixel is applied across the line, not along it. From 0,5 to 10,5 with width 1
        // the path runs at y 5.5 and fills pixel row 5 exactly. Every line that is not horizontal
        // is shifted in x.
        bool bHorizontale = pDe->y == pA->y;
        cairo_move_to(m_cr, pDe->x + (bHorizontale ? 0 : d), pDe->y + (bHorizontale ? d : 0));
        cairo_line_to(m_cr, pA->x + (bHorizontale ? 0 : d), pA->y + (bHorizontale ? d : 0));
        cairo_stroke(m_cr);
    }

    // Only the rectangle's corner places the text: x is the start and y the top of the line, with
    // the baseline one ascent lower. The text is neither wrapped nor clipped to the rectangle.
    // Without parameters it is drawn in opaque black.
    void vDessineChaine(IPolice* pPolice, const stPARAMDESSIN* pParam, const WCHAR* pszTexte, int n,
                        const stRECTANGLE* pRect) override {
        n = nLongueur(pszTexte, n);
        if (!m_bReel) {
            return vJournal("chaine " + sTexte(pszTexte, n) + " " + sPolice(pPolice) + " " +
                            sCouleur(pParam ? pParam->clrTexte : 0) + "/" +
                            std::to_string(pParam ? pParam->byOpacite : 255) + " " + sRect(pRect));
        }
        if (!pPolice || !pRect || n == 0) return;
        LOGFONTW lf = lfDe(pPolice);
        stMETRIQUESPOLICE met;
        mesureurReel().vMetriques(lf, met);
        DWORD clr = dwResout(pParam ? pParam->clrTexte : 0);
        vCouleur(clr, pParam ? pParam->byOpacite : 255);
        // bGlyphes must run before the two calls below: it fills m_glyphes for the drawing and
        // m_dFinGlyphes for the length of the decorations.
        if (!bGlyphes(lf, pszTexte, n, pRect->x, pRect->y + met.dAscendante)) return;
        cairo_show_glyphs(m_cr, m_glyphes.data(), int(m_glyphes.size()));
        vDecorations(lf, met, pRect->x, pRect->y + met.dAscendante);
    }

    // The caller owns the object returned. A real painter needs a font and answers null without
    // one, but an empty text still gives an object, with an empty path.
    IObjet* pCreeCheminTexte(IPolice* pPolice, const WCHAR* pszTexte, int n, int nFlag) override {
        n = nLongueur(pszTexte, n);
        if (!m_bReel) {
            vJournal("chemin_texte " + sTexte(pszTexte, n) + " " + sPolice(pPolice) + " " + std::to_string(nFlag));
            return new CCheminTextePnt(sUtf8(pszTexte, n), nullptr);
        }
        if (!pPolice) return nullptr;
        LOGFONTW lf = lfDe(pPolice);
        stMETRIQUESPOLICE met;
        mesureurReel().vMetriques(lf, met);
        // With a flag of 1 the outline's origin lies on the baseline. Otherwise it lies at the top
        // of the text, one ascent above.
        double dBase = nFlag == 1 ? 0.0 : met.dAscendante;
        cairo_save(m_cr);
        // The outline is recorded without the painter's current matrix, which applies later, when
        // vRemplitChemin appends the path. Recording under the matrix as well would tie the
        // outline to the moment it was made.
        cairo_identity_matrix(m_cr);
        cairo_new_path(m_cr);
        if (n > 0 && bGlyphes(lf, pszTexte, n, 0, dBase)) cairo_glyph_path(m_cr, m_glyphes.data(), int(m_glyphes.size()));
        cairo_path_t* pChemin = cairo_copy_path(m_cr);
        // Cairo's save and restore do not cover the current path, so it is emptied by hand, or the
        // outline would leak into the next drawing.
        cairo_new_path(m_cr);
        cairo_restore(m_cr);
        return new CCheminTextePnt(sUtf8(pszTexte, n), pChemin);
    }

    void vRemplitChemin(IObjet* pChemin, const stDESCBROSSE* pBrosse, const stPOINTD* pPoint) override {
        // The pointer comes from the caller, so it is checked against the registry before the
        // cast.
        if (!bInscrit(pChemin, eGENREOBJET::Chemin)) return;
        auto* c = static_cast<CCheminTextePnt*>(pChemin);
        if (!m_bReel) {
            char sz[64];
            std::snprintf(sz, sizeof sz, "%g,%g", pPoint ? pPoint->x : 0.0, pPoint ? pPoint->y : 0.0);
            return vJournal("remplit_chemin \"" + c->sTexte() + "\" " + sBrosse(pBrosse) + " " + sz);
        }
        // A path made by a deterministic painter has no outline, and a real painter draws nothing
        // for it.
        if (!pBrosse || !c->pChemin() || !bSource(pBrosse)) return;
        double x = pPoint ? pPoint->x : 0.0, y = pPoint ? pPoint->y : 0.0;
        if (!bCoordSaine(x) || !bCoordSaine(y)) return;
        cairo_save(m_cr);
        // The translation must come before the append, because cairo places appended points with
        // the matrix in force at that moment.
        cairo_translate(m_cr, x, y);
        cairo_new_path(m_cr);
        cairo_append_path(m_cr, c->pChemin());
        cairo_fill(m_cr);
        cairo_restore(m_cr);
    }

    void vDessineImageRect(IImage* pImage, const stRECTANGLE* pRect) override {
        CImagePnt* p = pImageDe(pImage);
        // A picture not made here is journalled as "?" and a real painter skips it. One made here
        // gives its size, as in "image_rect 64x32 0,0,100,50".
        if (!m_bReel) {
            return vJournal("image_rect " + (p ? std::to_string(p->nGetLargeur()) + "x" + std::to_string(p->nGetHauteur())
                                               : std::string("?")) +
                            " " + sRect(pRect));
        }
        if (!p || !pRect) return;
        p->vDessineSur(m_cr, pRect->x, pRect->y, pRect->nLargeur, pRect->nHauteur);
    }

    void vPolyligne(const stDESCTRAIT* pTrait, const POINT* pPoints, int nPoints) override {
        if (!m_bReel) return vJournal("polyligne " + sTrait(pTrait) + " " + sPoints(pPoints, nPoints));
        if (!bSourceTrait(pTrait) || !bTrace(pPoints, nPoints, false)) return;
        cairo_stroke(m_cr);
    }

    void vPolygone(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const POINT* pPoints, int nPoints) override {
        if (!m_bReel) return vJournal("polygone " + sBrosse(pBrosse) + " " + sTrait(pTrait) + " " + sPoints(pPoints, nPoints));
        // The path is traced once for the fill and again for the outline, since cairo_fill
        // consumes it.
        if (pBrosse && bSource(pBrosse) && bTrace(pPoints, nPoints, true)) cairo_fill(m_cr);
        if (bSourceTrait(pTrait) && bTrace(pPoints, nPoints, true)) cairo_stroke(m_cr);
    }

    void vFormeContour(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override {
        if (!m_bReel) return vJournal("forme_contour " + sTrait(pTrait) + " " + sRect(pRect));
        if (!pRect || !bSourceTrait(pTrait)) return;
        vEllipse(pRect);
        cairo_stroke(m_cr);
    }

    void vFormePleine(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) override {
        if (!m_bReel) return vJournal("forme_pleine " + sBrosse(pBrosse) + " " + sTrait(pTrait) + " " + sRect(pRect));
        if (!pRect) return;
        if (pBrosse && bSource(pBrosse)) {
            vEllipse(pRect);
            cairo_fill(m_cr);
        }
        // Handles a null or invisible pen itself, so a shape with only a brush needs no special
        // case.
        vFormeContour(pTrait, pRect);
    }

    void vDessineImage(IImage* pImage, IStyleImage* pStyle, const stRECTANGLE* pSource,
                       const stRECTANGLE* pDestination) override {
        CImagePnt* p = pImageDe(pImage);
        if (!m_bReel) {
            return vJournal("image " + (p ? std::to_string(p->nGetLargeur()) + "x" + std::to_string(p->nGetHauteur())
                                          : std::string("?")) +
                            " mode=" + std::to_string(pStyle ? pStyle->nGetMode() : -1) + " " + sRect(pSource) + " " +
                            sRect(pDestination));
        }
        // An empty picture must stop here, because its size can become the divisor of the scales
        // below.
        if (!p || !pDestination || p->nGetLargeur() == 0) return;
        stRECTANGLE src = pSource && pSource->nLargeur > 0 && pSource->nHauteur > 0
                              ? *pSource
                              : stRECTANGLE{0, 0, p->nGetLargeur(), p->nGetHauteur()};
        // The whole picture is scaled and shifted so that the source part falls on the
        // destination, and the clip hides the rest. Taking 10,0,50,50 from a 100x100 picture onto
        // 0,0,100,100 gives scales of 2 and draws 200x200 pixels at -20,0.
        double kx = double(pDestination->nLargeur) / src.nLargeur, ky = double(pDestination->nHauteur) / src.nHauteur;
        cairo_save(m_cr);
        cairo_rectangle(m_cr, pDestination->x, pDestination->y, pDestination->nLargeur, pDestination->nHauteur);
        cairo_clip(m_cr);
        p->vDessineSur(m_cr, pDestination->x - src.x * kx, pDestination->y - src.y * ky, p->nGetLargeur() * kx,
                       p->nGetHauteur() * ky);
        cairo_restore(m_cr);
    }

    void vDessineTexte(IPolice* pPolice, const CDescGlyphe* pGlyphes, const POINT* pPoint, int nFlag) override {
        const stGLYPHES* g = pGlyphes ? pLitGlyphes(pGlyphes) : nullptr;
        // The number of text units comes from the caller's record and is capped at 1048576 before
        // it sizes any array.
        int n = g ? int(std::min<DWORD>(g->adwMots[3], 1u << 20)) : 0;
        const stGLYPHESTEXTE* t = n > 0 ? pLitTexteGlyphes(pGlyphes) : nullptr;
        // From here on n above 0 implies that g, t and the text are not null. The code below tests
        // only n.
        if (t == nullptr || t->pszTexte == nullptr) n = 0;
        if (!m_bReel) {
            std::string s = "texte_glyphes " + sPolice(pPolice) + " " + sPoint(pPoint) + " " + std::to_string(nFlag);
            if (n > 0) s += " " + sTexte(t->pszTexte, n) + " " + sCouleur(g->clrCouleur);
            return vJournal(s);
        }
        // The run's own advances place the glyphs; the point is on the baseline.
        if (!pPolice || !pPoint || n == 0) return;
        // The run may carry fewer advances than units, and any surplus is ignored.
        int nAvances = t->pfAvances ? int(std::min<DWORD>(g->adwMots[1], DWORD(n))) : 0;
        std::vector<double> avances(static_cast<size_t>(n), 0.0);
        LOGFONTW lf = lfDe(pPolice);
        mesureurReel().dAvances(lf, t->pszTexte, n, avances.data());
        // The run's finite advances replace the measured ones. With 3 advances for 5 units the
        // last two units keep their measured width, so a short or damaged run still spaces its
        // text.
        for (int i = 0; i < nAvances; ++i)
            if (std::isfinite(t->pfAvances[i])) avances[size_t(i)] = t->pfAvances[i];
        stMETRIQUESPOLICE met;
        mesureurReel().vMetriques(lf, met);
        vCouleur(dwResout(g->clrCouleur), 255);
        // No ascent is added here, unlike in vDessineChaine, because the point already lies on the
        // baseline.
        if (!bGlyphes(lf, t->pszTexte, n, pPoint->x, pPoint->y, avances.data())) return;
        cairo_show_glyphs(m_cr, m_glyphes.data(), int(m_glyphes.size()));
    }

    void vClipChemin(const IChemin* pChemin, int nMode) override {
        if (!m_bReel) return vJournal("clip_chemin " + sChemin(pChemin) + " " + std::to_string(nMode));
        // Cairo intersects the new clip with the one in force, so clips only shrink until a
        // restore or a rectangle set with mode 2.
        if (bConstruit(pChemin)) cairo_clip(m_cr);
    }

    void vPeintChemin(const IChemin* pChemin, const stDESCBROSSE* pBrosse) override {
        if (!m_bReel) return vJournal("peint_chemin " + sChemin(pChemin) + " " + sBrosse(pBrosse));
        if (pBrosse && bSource(pBrosse) && bConstruit(pChemin)) cairo_fill(m_cr);
    }

    void vTraceChemin(const IChemin* pChemin, const stDESCTRAIT* pTrait) override {
        if (!m_bReel) return vJournal("trace_chemin " + sChemin(pChemin) + " " + sTrait(pTrait));
        if (bSourceTrait(pTrait) && bConstruit(pChemin)) cairo_stroke(m_cr);
    }

    // Unlike the drawing methods, saving and restoring reach cairo for both kinds of painter, and
    // the deterministic one journals the call as well.
    void vSauveContexte() override {
        if (!m_bReel) vJournal("sauve");
        // Bounded: a caller that never restores cannot grow cairo's stack without end.
        if (m_nSauvegardes >= 1000) return;
        ++m_nSauvegardes;
        cairo_save(m_cr);
    }

    void vRestaureContexte() override {
        if (!m_bReel) vJournal("restaure");
        // A restore without a matching save would put the cairo context in an error state, after
        // which it draws nothing more. The count prevents that.
        if (m_nSauvegardes == 0) return;
        --m_nSauvegardes;
        cairo_restore(m_cr);
    }

    // Replaces the current matrix instead of combining with it. Only a dimension of 3 is accepted,
    // and the third row is not read.
    void vSetMatrice(const stMATRICE* pMatrice) override {
        if (!pMatrice || pMatrice->nDimension != 3) return;
        const double* l0 = pMatrice->pGetLigne(0);
        const double* l1 = pMatrice->pGetLigne(1);
        if (!m_bReel) {
            char sz[160];
            std::snprintf(sz, sizeof sz, "matrice %g,%g,%g;%g,%g,%g", l0[0], l0[1], l0[2], l1[0], l1[1], l1[2]);
            return vJournal(sz);
        }
        cairo_matrix_t m;
        // Cairo takes the coefficients column by column, hence the crossed order. Rows 2,0,10 and
        // 0,2,20 send the point 5,5 to 20,30.
        cairo_matrix_init(&m, l0[0], l1[0], l0[1], l1[1], l0[2], l1[2]);
        cairo_matrix_t inverse = m;
        for (double d : {l0[0], l0[1], l0[2], l1[0], l1[1], l1[2]})
            if (!bCoordSaine(d)) return;
        // The inversion is only a test, done on a copy because it overwrites its argument. Cairo
        // puts the context in error when it is given a matrix that cannot be inverted.
        if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return;
        cairo_set_matrix(m_cr, &m);
    }

    void vSetZoneClip(const stRECTANGLE* pRect, int nMode) override {
        if (!m_bReel) return vJournal("zone_clip " + sRect(pRect) + " " + std::to_string(nMode));
        if (!pRect) return;
        // Mode 2 replaces the clip. With other modes the rectangle narrows the clip in force.
        if (nMode == 2) cairo_reset_clip(m_cr);
        // A path left by earlier work would otherwise become part of the clip.
        cairo_new_path(m_cr);
        cairo_rectangle(m_cr, pRect->x, pRect->y, pRect->nLargeur, pRect->nHauteur);
        cairo_clip(m_cr);
    }

    DWORD dwConvertitCouleur(DWORD clr) override { return dwResout(clr); }
    const WCHAR* pszGetNom() override { return m_bReel ? u"cairo" : u"deterministe"; }
    const WCHAR* pszGetDescription() override { return u""; }
    BYTE byGetOpacite() override { return 0xFF; }
    double dGetZoom() override { return 1.0; }
    // Rounds outward so that no partly covered pixel is lost: extents from 0.5 to 10.2 give x 0
    // and width 11. A deterministic painter only journals clips and matrices, so it answers its
    // whole surface.
    void vGetZoneClip(stRECTANGLE* pRect) override {
        if (!pRect) return;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
        pRect->x = LONG(std::floor(x1));
        pRect->y = LONG(std::floor(y1));
        pRect->nLargeur = LONG(std::ceil(x2) - std::floor(x1));
        pRect->nHauteur = LONG(std::ceil(y2) - std::floor(y1));
    }

private:
    void vCouleur(DWORD clr, BYTE byOpacite) {
        clr = dwResout(clr);
        // Opacities 254 and 255 both count as fully opaque. 128 gives about 0.5.
        double a = byOpacite >= 254 ? 1.0 : byOpacite / 255.0;
        // Red is in the low byte, so 0x000000FF is pure red.
        cairo_set_source_rgba(m_cr, (clr & 0xFF) / 255.0, ((clr >> 8) & 0xFF) / 255.0, ((clr >> 16) & 0xFF) / 255.0, a);
    }
    // Sets the brush colour as the source and answers false when there is nothing to paint, so
    // callers skip building the path. The brush must not be null; callers test it.
    bool bSource(const stDESCBROSSE* pBrosse) {
        DWORD clr = 0;
        BYTE by = 0;
        vLitBrosse(pBrosse, &clr, &by);
        if (!bCouleurVisible(clr) || by == 0) return false;
        vCouleur(clr, by);
        return true;
    }
    // Sets colour, width, cap and dashes together, or answers false for a pen that draws nothing
    // or is wider than 10000. It leaves the current path alone, so it may come before or after the
    // tracing.
    bool bSourceTrait(const stDESCTRAIT* pTrait) {
        if (!pTrait || pTrait->nGetStyleEffectif() == stDESCTRAIT::STYLE_AUCUN || pTrait->byOpacite == 0) return false;
        if (pTrait->nEpaisseur > 10000) return false;
        vCouleur(pTrait->clrCouleur, pTrait->byOpacite);
        cairo_set_line_width(m_cr, pTrait->nEpaisseur);
        cairo_set_line_cap(m_cr, CAIRO_LINE_CAP_BUTT);
        double e = pTrait->nEpaisseur;
        // Dash lengths follow the width: at width 2, style 1 draws 6 and skips 4, and style 2
        // draws 2 and skips 2.
        double tirets[2] = {e * 3, e * 2}, points[2] = {e, e};
        switch (pTrait->nStyle) {
        case 1: cairo_set_dash(m_cr, tirets, 2, 0); break;
        case 2: cairo_set_dash(m_cr, points, 2, 0); break;
        // The dash pattern stays in the context, so a solid pen has to clear what an earlier pen
        // left.
        default: cairo_set_dash(m_cr, nullptr, 0, 0); break;
        }
        return true;
    }
    bool bTrace(const POINT* pPoints, int nPoints, bool bFerme) {
        // One point makes no line, and the upper bound rejects a nonsensical count before the
        // array is walked.
        if (!pPoints || nPoints < 2 || nPoints > 1000000) return false;
        cairo_new_path(m_cr);
        cairo_move_to(m_cr, pPoints[0].x, pPoints[0].y);
        for (int i = 1; i < nPoints; ++i) cairo_line_to(m_cr, pPoints[i].x, pPoints[i].y);
        if (bFerme) cairo_close_path(m_cr);
        return true;
    }
    // Leaves an ellipse inscribed in the rectangle as the current path. For 0,0,100,50 a unit
    // circle is moved to 50,25 and scaled by 50 and 25.
    void vEllipse(const stRECTANGLE* r) {
        // Done before the size test, so an empty rectangle leaves an empty path and the caller's
        // fill or stroke draws nothing.
        cairo_new_path(m_cr);
        if (r->nLargeur <= 0 || r->nHauteur <= 0) return;
        cairo_save(m_cr);
        cairo_translate(m_cr, r->x + r->nLargeur / 2.0, r->y + r->nHauteur / 2.0);
        cairo_scale(m_cr, r->nLargeur / 2.0, r->nHauteur / 2.0);
        cairo_arc(m_cr, 0, 0, 1, 0, 2 * M_PI);
        // The path survives the restore, but the scale does not. Stroking under the scale would
        // make the pen thicker one way than the other.
        cairo_restore(m_cr);
    }
    // The path's commands, each read only when its coordinates are all there.
    bool bConstruit(const IChemin* pChemin) {
        if (!pChemin) return false;
        const int32_t* pCmd = pChemin->pGetCommandes();
        const double* v = pChemin->pGetValeurs();
        const int nCmd = pChemin->nGetNbCommandes(), nVal = pChemin->nGetNbValeurs();
        // A missing array is refused only when its count says it should hold something.
        if ((nCmd > 0 && !pCmd) || (nVal > 0 && !v)) return false;
        cairo_new_path(m_cr);
        // Index of the next unread value. Each command moves it past the values it has used.
        int k = 0;
        // Checks that n more values exist and are usable, without consuming them. The callers move
        // k themselves.
        auto bPrend = [&](int n) {
            if (n < 0 || nVal - k < n) return false;
            for (int i = 0; i < n; ++i)
                if (!bCoordSaine(v[k + i])) return false;
            return true;
        };
        for (int i = 0; i < nCmd; ++i) {
            switch (pCmd[i]) {
            case 1: cairo_close_path(m_cr); break;
            case 2:
                // When values run out or are unusable, the path built so far is kept and the
                // caller still draws it.
                if (!bPrend(4)) return true;
                vVers(v[k], v[k + 1]);
                cairo_line_to(m_cr, v[k + 2], v[k + 3]);
                k += 4;
                break;
            // An arc takes centre, two radii, start angle and sweep, with angles in radians. If
            // the path already has a current point, cairo joins it to the arc's start with a
            // straight line.
            case 3: {
                if (!bPrend(6)) return true;
                double cx = v[k], cy = v[k + 1], rx = v[k + 2], ry = v[k + 3], a = v[k + 4], s = v[k + 5];
                k += 6;
                // The six values are already consumed, so skipping a flat arc leaves the following
                // commands aligned with their own values.
                if (rx <= 0 || ry <= 0) break;
                cairo_save(m_cr);
                cairo_translate(m_cr, cx, cy);
                cairo_scale(m_cr, rx, ry);
                // The sign of the sweep chooses the direction. cairo_arc would raise a smaller end
                // angle by full turns and so go the wrong way round.
                if (s >= 0)
                    cairo_arc(m_cr, 0, 0, 1, a, a + s);
                else
                    cairo_arc_negative(m_cr, 0, 0, 1, a, a + s);
                cairo_restore(m_cr);
                break;
            }
            case 4:
                if (!bPrend(8)) return true;
                vVers(v[k], v[k + 1]);
                cairo_curve_to(m_cr, v[k + 2], v[k + 3], v[k + 4], v[k + 5], v[k + 6], v[k + 7]);
                k += 8;
                break;
            // A closed polygon: the first value is the number of points, and the coordinate pairs
            // follow.
            case 6: {
                if (!bPrend(1)) return true;
                double dN = v[k];
                // The count is bounded by the values left before it is converted to int, which
                // keeps the conversion and 2 * n in range. With 9 values and k at 0, 8 remain
                // after the count, so at most 4 points are accepted.
                if (!(dN >= 0) || dN > double(nVal - k - 1) / 2) return true;
                int n = int(dN);
                ++k;
                if (!bPrend(2 * n)) return true;
                for (int j = 0; j < n; ++j) {
                    if (j == 0)
                        cairo_move_to(m_cr, v[k], v[k + 1]);
                    else
                        cairo_line_to(m_cr, v[k + 2 * j], v[k + 2 * j + 1]);
                }
                if (n > 0) cairo_close_path(m_cr);
                k += 2 * n;
                break;
            }
            default: return true; // unknown command: the rest cannot be placed
            }
        }
        return true;
    }
    // Starts a new subpath only when the path is not already at the point. Segments that follow
    // one another thus stay joined, and a later close command closes the whole outline instead of
    // its last piece.
    void vVers(double x, double y) {
        double cx = 0, cy = 0;
        if (!cairo_has_current_point(m_cr)) {
            cairo_move_to(m_cr, x, y);
            return;
        }
        cairo_get_current_point(m_cr, &cx, &cy);
        if (cx != x || cy != y) cairo_move_to(m_cr, x, y);
    }
    // Writes the true number of points but lists at most 64, which keeps the journal line short.
    static std::string sPoints(const POINT* p, int n) {
        if (!p || n <= 0) return "0";
        std::string s = std::to_string(n);
        for (int i = 0; i < n && i < 64; ++i) s += " " + sPoint(p + i);
        return s;
    }
    // Only the number of commands and values is journalled, as in "3/12", so paths with equal
    // counts read the same.
    static std::string sChemin(const IChemin* c) {
        if (!c) return "-";
        return std::to_string(c->nGetNbCommandes()) + "/" + std::to_string(c->nGetNbValeurs());
    }
    // Glyphs of a text at a baseline, each placed by the measured advances.
    bool bGlyphes(const LOGFONTW& lf, const WCHAR* psz, int n, double x, double y, const double* pdAvances = nullptr) {
        // Fills m_glyphes and m_dFinGlyphes but draws nothing. The face, size and options set here
        // must stay in force until the caller shows the glyphs or takes their outline.
        cairo_font_face_t* pFace = pFaceCairo(lf);
        if (!pFace) return false;
        double dEm = dTailleEm(lf);
        std::vector<double> avances(static_cast<size_t>(n));
        // Advances passed in must hold one entry per UTF-16 unit, n in all. Without them the text
        // is measured here.
        if (pdAvances)
            avances.assign(pdAvances, pdAvances + n);
        else
            mesureurReel().dAvances(lf, psz, n, avances.data());
        cairo_set_font_face(m_cr, pFace);
        cairo_set_font_size(m_cr, dEm);
        cairo_font_options_t* o = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
        cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
        cairo_set_font_options(m_cr, o);
        cairo_font_options_destroy(o);
        // Fetched after face, size and options are set, because the scaled font depends on all
        // three. It belongs to the context and is not released here.
        cairo_scaled_font_t* s = cairo_get_scaled_font(m_cr);
        m_glyphes.clear();
        double dx = x;
        for (int i = 0; i < n; ++i) {
            // The advance of a surrogate pair is read at its first unit, so that index is kept
            // before i moves on.
            int nDebut = i;
            uint32_t c = psz[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && psz[i + 1] >= 0xDC00 && psz[i + 1] < 0xE000) {
                // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (psz[i + 1] - 0xDC00);
                ++i;
            }
            // The FreeType face may only be used between lock and unlock, and it is given back
            // before cairo needs the font again.
            FT_Face ft = cairo_ft_scaled_font_lock_face(s);
            unsigned long nGlyphe = ft ? FT_Get_Char_Index(ft, c) : 0;
            if (ft) cairo_ft_scaled_font_unlock_face(s);
            // Tabs and line ends get no glyph, but their advance below still moves the text after
            // them.
            if (c != '\t' && c != '\r' && c != '\n') m_glyphes.push_back({nGlyphe, dx, y});
            dx += avances[size_t(nDebut)];
        }
        m_dFinGlyphes = dx;
        // A text made only of tabs and line ends answers false, so callers draw neither glyphs nor
        // decorations.
        return !m_glyphes.empty();
    }
    void vDecorations(const LOGFONTW& lf, const stMETRIQUESPOLICE& met, double x, double y) {
        // A sixteenth of the line height, and at least 1 unit: a height of 16 gives 1, and 40
        // gives 2.5, rounded to 3.
        double e = std::max(1.0, std::round(met.dHauteur / 16));
        if (lf.lfUnderline) {
            // y is the baseline. The underline starts half a descent below it and the strike-out a
            // third of the ascent above it, both running to where bGlyphes stopped.
            cairo_rectangle(m_cr, x, y + std::round(met.dDescendante / 2), m_dFinGlyphes - x, e);
            cairo_fill(m_cr);
        }
        if (lf.lfStrikeOut) {
            cairo_rectangle(m_cr, x, y - std::round(met.dAscendante / 3), m_dFinGlyphes - x, e);
            cairo_fill(m_cr);
        }
    }

    bool m_bReel;
    int m_nGenre;
    int m_nResX, m_nResY;
    cairo_surface_t* m_pSurface = nullptr;
    cairo_t* m_cr = nullptr;
    HDC m_hdc = nullptr;
    // Saves not yet restored. It must match the depth of cairo's own stack.
    int m_nSauvegardes = 0;
    // Working list rebuilt by each bGlyphes call, so its content is valid only until the next one.
    std::vector<cairo_glyph_t> m_glyphes;
    double m_dFinGlyphes = 0;
    CSurfacePnt m_surface;
    CSortiePnt m_sortie;
};

// Defined after the painter because they need its full type. The size is read from the surface, so
// a painter over a device context answers the size of that surface.
int CSurfacePnt::nGetLargeur() { return cairo_image_surface_get_width(m_peintre.pSurface()); }
int CSurfacePnt::nGetHauteur() { return cairo_image_surface_get_height(m_peintre.pSurface()); }
int CSurfacePnt::nGetResolution() { return m_peintre.nResolution(); }
HDC CSurfacePnt::hGetDC() { return m_peintre.hdc(); }
int CSortiePnt::nGetGenre() { return m_peintre.nGenre(); }

// A drawing context holds its painter.
class CContextePnt final : public TObjet<IContexteDessin> {
public:
    explicit CContextePnt(CPeintrePnt* p) : m_pPeintre(p) {
        // The reference keeps the painter and its lent surface and output alive, even if the
        // caller releases the painter before the context.
        m_pPeintre->vAddRef();
        vInscrit(static_cast<IContexteDessin*>(this), eGENREOBJET::Contexte);
    }
    ~CContextePnt() override {
        vDesinscrit(static_cast<IContexteDessin*>(this));
        // May be the last reference and destroy the painter, so nothing may use it afterwards.
        m_pPeintre->vRelease();
    }
    ISurfacePeinture* pGetSurface() override { return m_pPeintre->pSurfaceLente(); }
    int nGetVersion() override { return 1; }
    ISortiePeinture* pGetSortie() override { return m_pPeintre->pSortieLente(); }
    bool bReel() const { return m_pPeintre->bReel(); }

private:
    CPeintrePnt* m_pPeintre;
};

// Each call makes a new context with a count of 1 for the caller to release. Until then the
// painter cannot be destroyed by its own count.
IContexteDessin* CPeintrePnt::hGetDC() { return new CContextePnt(this); }

// Answers null for any pointer that is not a live painter made here, without following it.
CPeintrePnt* pPeintreDe(IPeintre* p) {
    return bInscrit(p, eGENREOBJET::Peintre) ? static_cast<CPeintrePnt*>(p) : nullptr;
}

// The caller owns the surface returned, and CPeintrePnt takes that reference over. A new ARGB32
// surface starts transparent, hence the white paint.
cairo_surface_t* pSurfaceBlanche(int nL, int nH) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, nL, nH);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return s;
}

// Both instances are static, so references are not counted and a release destroys nothing. It only
// adds to the counter the tests read.
class CComposantePnt final : public IComposantePeinture {
public:
    explicit CComposantePnt(bool bReel) : m_bReel(bReel) {}
    int nGetVersion() override { return kVersionComposantePeinture; }
    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return vLibere(); }
    int nReserve3() override { return 0; }
    int nReserve4() override { return 0; }
    int nReserve5() override { return 0; }
    LONG vLibere() override {
        ++compteurs().nLiberations;
        return 1;
    }
    IObjet* pChargeImage(const void* pSource, DWORD) override {
        // A live device context (the GDI layer knows its own) gives a painter drawing on it.
        HDC hdc = static_cast<HDC>(const_cast<void*>(pSource));
        if (!pSource || GetDeviceCaps(hdc, PLANES) == 0) return nullptr;
        cairo_surface_t* s = qxgdi_SurfaceDC(hdc);
        // The surface belongs to the device context, so a reference is added for the painter to
        // drop later. A context without a surface gets a white 1x1 one instead.
        s = s ? cairo_surface_reference(s) : pSurfaceBlanche(1, 1);
        int nGenre = m_bReel ? 0 : gnGenreSortie.load();
        return static_cast<IPeintre*>(
            new CPeintrePnt(m_bReel, nGenre, s, GetDeviceCaps(hdc, LOGPIXELSX), GetDeviceCaps(hdc, LOGPIXELSY)));
    }
    int nReserve8() override { return 0; }
    IPeintre* pCreePeintre(const SIZE* pTaille, int nGenre, int) override {
        // Without a size the painter is 1x1. Sides and area are bounded: 4096x4096 is accepted,
        // while 5000x4000 exceeds the 16777216 pixels allowed.
        int nL = pTaille ? pTaille->cx : 1, nH = pTaille ? pTaille->cy : 1;
        if (!bTailleAdmise(nL, nH)) return nullptr;
        return new CPeintrePnt(m_bReel, nGenre, pSurfaceBlanche(nL, nH), GetScreenDeviceCaps(LOGPIXELSX),
                               GetScreenDeviceCaps(LOGPIXELSY));
    }
    int nReserve10() override { return 0; }
    int nReserve11() override { return 0; }
    int nReserve12() override { return 0; }
    int nReserve13() override { return 0; }
    int nReserve14() override { return 0; }
    int nReserve15() override { return 0; }
    int nReserve16() override { return 0; }
    int nReserve17() override { return 0; }
    int nReserve18() override { return 0; }
    IImage* pCreeImage(const void*, int, int) override { return new CImagePnt; }
    int nReserve20() override { return 0; }
    int nReserve21() override { return 0; }
    IImage* pChargeImageMemoire(const void* pDonnees, DWORD dwTaille, DWORD) override {
        if (!pDonnees || dwTaille == 0 || dwTaille > 0x7FFFFFFF) return nullptr;
        auto* p = new CImagePnt;
        if (!p->bChargeOctets(static_cast<const uint8_t*>(pDonnees), dwTaille)) {
            // The picture was born with a count of 1, so this release deletes it.
            p->vRelease();
            return nullptr;
        }
        return p;
    }
    virtual ~CComposantePnt() = default;

private:
    bool m_bReel;
};

} // namespace

int nGenreContexte(IContexteDessin* pContexte) {
    // The kind is verified before the cast, so null, foreign and destroyed contexts all answer -1.
    if (!bInscrit(pContexte, eGENREOBJET::Contexte)) return -1;
    return static_cast<CContextePnt*>(pContexte)->bReel() ? 1 : 0;
}

} // namespace qxpnt

using namespace qxpnt;

QXPNT_API IComposantePeinture* qxpnt_ComposanteReelle() {
    static CComposantePnt c(true);
    return &c;
}

QXPNT_API IComposantePeinture* qxpnt_ComposanteDeterministe() {
    static CComposantePnt c(false);
    return &c;
}

QXPNT_API void qxpnt_FixeGenreSortie(int nGenre) { gnGenreSortie = nGenre; }

// Counts fonts, pictures, text paths, painters and contexts, whichever component made them. A
// value that returns to its starting point shows that all were released.
QXPNT_API int qxpnt_ObjetsVivants() { return nObjetsVivants().load(); }
QXPNT_API int qxpnt_NbChargements() { return compteurs().nChargements.load(); }
QXPNT_API int qxpnt_NbLiberationsComposante() { return compteurs().nLiberations.load(); }

QXPNT_API BOOL qxpnt_SauvePNG(IPeintre* pPeintre, const char* pszFichier) {
    CPeintrePnt* p = pPeintreDe(pPeintre);
    if (!p || !pszFichier) return FALSE;
    std::vector<uint8_t> octets;
    // Encoded in memory before the file is opened, so a failed encoding leaves an existing file
    // untouched.
    if (!bEcritPNG(p->pSurface(), octets)) return FALSE;
    std::FILE* f = std::fopen(pszFichier, "wb");
    if (!f) return FALSE;
    bool bOk = std::fwrite(octets.data(), 1, octets.size(), f) == octets.size();
    // Buffered data may fail to reach the disk only at the close, so its result counts too. The
    // close comes first in the expression so that it runs even after a short write.
    bOk = (std::fclose(f) == 0) && bOk;
    return bOk ? TRUE : FALSE;
}

QXPNT_API DWORD qxpnt_Pixel(IPeintre* pPeintre, int x, int y) {
    CPeintrePnt* p = pPeintreDe(pPeintre);
    // Cannot be mistaken for a pixel, since real answers have a zero high byte.
    if (!p) return 0xFFFFFFFF;
    cairo_surface_t* s = p->pSurface();
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return 0xFFFFFFFF;
    // Cairo may still hold pending drawing, which must reach memory before the pixels are read
    // directly.
    cairo_surface_flush(s);
    // The stride is in bytes and may exceed the width in pixels, so the row is found on the byte
    // pointer before the cast.
    const auto* l =
        reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s));
    // Red is in the third byte here, unlike in the colours given to the painters: an opaque fill
    // of 0x000000FF reads back as 0x00FF0000.
    return l[x] & 0x00FFFFFF;
}

// Decodes only to check the bytes and give the size, and the pixels are dropped. The outputs are
// left untouched on failure, and the load counter does not move.
QXPNT_API int qxpnt_DecodeImage(const uint8_t* p, size_t n, int* pnLargeur, int* pnHauteur) {
    stPIXELS px;
    eFORMAT e = eFORMAT::Aucun;
    if (!bDecode(p, n, px, e)) return 0;
    if (pnLargeur) *pnLargeur = px.nLargeur;
    if (pnHauteur) *pnHauteur = px.nHauteur;
    return 1;
}
