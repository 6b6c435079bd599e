// Fonts: a logical font measured either with synthetic metrics or with FreeType faces that
// fontconfig matches for it.
#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/paint/interne.h"

namespace qxpnt {

namespace {

// The em of a logical font: the character height when negative, the cell height when
// positive, 16 pixels (12 points at 96 dpi) when 0; bounded so that hostile heights stay sane.
double dEmBorne(double d) { return d < 1.0 ? 1.0 : (d > 2000.0 ? 2000.0 : d); }
// The sign is dropped here, so -16 and 16 both give 16; dEmFace is where the two part. The height
// is widened to 64 bits first, so that negating the lowest 32-bit value cannot overflow.
double dHauteurBrute(const LOGFONTW& lf) {
    int64_t h = lf.lfHeight;
    if (h == 0) return 16.0;
    return dEmBorne(double(h < 0 ? -h : h));
}

// Measures by arithmetic on the LOGFONTW alone, with no font file, lock or stored state. That is
// why CMesureurReel can fall back on it while it holds the cache lock.
class CMesureurSynthetique final : public IMesureur {
public:
    // Cell = the height; ascent four fifths of it, descent the rest; every unit advances half
    // the cell.
    void vMetriques(const LOGFONTW& lf, stMETRIQUESPOLICE& m) override {
        double dCellule = std::floor(dHauteurBrute(lf));
        // A height of -16 gives a cell of 16, an ascent of floor(12.8) = 12 and a descent of 4.
        // The descent is whatever the ascent leaves, so the two add up to the cell exactly.
        double dAsc = std::floor(dCellule * 4 / 5);
        std::memset(&m, 0, sizeof m);
        m.dAscendante = dAsc;
        m.dDescendante = dCellule - dAsc;
        m.dHauteur = dCellule;
        m.dPoids = lf.lfWeight > 0 ? lf.lfWeight : 400;
        m.dLargeurMoyenne = dCellule / 2;
        m.dLargeurMax = dCellule;
        m.byItalique = lf.lfItalic;
        m.byBarre = lf.lfStrikeOut;
        m.bySouligne = lf.lfUnderline;
        m.byJeuCaracteres = lf.lfCharSet;
        m.byPremierCaractere = 0x20;
        m.byDernierCaractere = 0xFF;
    }
    double dAvances(const LOGFONTW& lf, const WCHAR*, int n, double* pdAvances) override {
        double dAvance = std::floor(dHauteurBrute(lf)) / 2;
        // The array may be null when just the total is wanted. UTF-16 units are counted, not
        // characters, so a surrogate pair advances a whole cell. At height -15 each unit gets 7.5,
        // and three units total 22.5.
        for (int i = 0; pdAvances && i < n; ++i) pdAvances[i] = dAvance;
        return dAvance * n;
    }
};

// One font file and face index, opened by pFaceDeFichier. Instances are not freed, so the FT_Face
// outlives the cairo face built on it, and callers may keep the pointers without taking a
// reference.
struct stFACE {
    FT_Face ftFace = nullptr;
    // The face's tables, read once (FreeType looks its module up by name at each request).
    const TT_OS2* pOs2 = nullptr;
    const TT_HoriHeader* pHhea = nullptr;
    cairo_font_face_t* pFace = nullptr;
    // A null value records a size for which cairo could not make a scaled font.
    std::map<int64_t, cairo_scaled_font_t*> echelles; // by em in 1/64 pixel
};

// The mutex guards these members, each stFACE reached through them, and the static variables
// inside pFaceDe and CMesureurReel::dAvances. It is not recursive, so code that holds it must not
// call pFaceCairo, dTailleEm or the real measurer.
struct stCACHE {
    std::mutex mutex;
    FT_Library ft = nullptr;
    bool bInit = false;
    std::map<std::string, stFACE*> faces;
};
stCACHE& cache() {
    static auto* p = new stCACHE; // faces stay for the process: cairo keeps using them
    return *p;
}

stFACE* pFaceDeFichier(const LOGFONTW& lf);

// The face of each logical font, by its bytes, until the face list changes. Caller holds the lock.
stFACE* pFaceDe(const LOGFONTW& lf) {
    // These entries just point at faces owned by cache().faces, so clearing the map frees nothing
    // and leaves pointers handed out earlier valid.
    static auto* pFaces = new std::map<std::string, stFACE*>;
    static unsigned nGeneration = 0;
    // Text is measured run after run in one font: the last answer first.
    static LOGFONTW lfDernier{};
    static stFACE* pDernier = nullptr;
    static bool bDernier = false;
    const unsigned n = qxgdi_GenerationFaces();
    // A new generation means that fontconfig's answer may differ for the same logical font. The
    // last answer has to be dropped along with the map, or it would keep returning the old match.
    if (n != nGeneration) {
        pFaces->clear();
        bDernier = false;
        nGeneration = n;
    }
    // The whole structure is compared, bytes after the face name's terminator included. Two equal
    // fonts that differ there miss each other here, but still meet in one stFACE through the file
    // key.
    if (bDernier && std::memcmp(&lfDernier, &lf, sizeof lf) == 0) return pDernier;
    std::string sCle(reinterpret_cast<const char*>(&lf), sizeof lf);
    auto it = pFaces->find(sCle);
    // A null answer is stored too, so a font without a usable file is not looked up again until
    // the generation changes.
    stFACE* f = it != pFaces->end() ? it->second : ((*pFaces)[sCle] = pFaceDeFichier(lf));
    lfDernier = lf;
    pDernier = f;
    bDernier = true;
    return f;
}

stFACE* pFaceDeFichier(const LOGFONTW& lf) {
    char szChemin[1024];
    int nIndex = 0;
    if (!qxgdi_FichierPolice(&lf, szChemin, sizeof szChemin, &nIndex)) return nullptr;
    // Different logical fonts can resolve to the same file. The index is part of the key because
    // one collection file holds several faces, for example "/a.ttc#0" and "/a.ttc#1".
    std::string sCle = std::string(szChemin) + "#" + std::to_string(nIndex);
    stCACHE& c = cache();
    // Caller holds the lock.
    auto it = c.faces.find(sCle);
    if (it != c.faces.end()) return it->second;
    if (!c.bInit) {
        // Set before the attempt, so FreeType is initialised at most once. If that fails, c.ft
        // stays null, no face can be opened and measuring falls back to the synthetic metrics.
        c.bInit = true;
        if (FT_Init_FreeType(&c.ft) != 0) c.ft = nullptr;
    }
    if (!c.ft) return nullptr;
    FT_Face ftFace = nullptr;
    if (FT_New_Face(c.ft, szChemin, nIndex, &ftFace) != 0) {
        // The failure is remembered, so the file is not opened again at each request.
        c.faces[sCle] = nullptr;
        return nullptr;
    }
    auto* f = new stFACE;
    f->ftFace = ftFace;
    // Either table can be absent, which gives null; the readers below test for it. The tables
    // belong to the FT_Face and live as long as it does.
    f->pOs2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_OS2));
    f->pHhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(ftFace, FT_SFNT_HHEA));
    f->pFace = cairo_ft_font_face_create_for_ft_face(ftFace, 0);
    c.faces[sCle] = f;
    return f;
}

// Turns the logical height into an em size in pixels. A negative height is already the em. A
// positive one is scaled by em over cell: height 20 with 2048 units per em and a cell of 1854 +
// 434 = 2288 gives 20 * 2048 / 2288, about 17.9. A null face is accepted and falls through to the
// plain height.
double dEmFace(const stFACE* f, const LOGFONTW& lf) {
    if (lf.lfHeight >= 0 && lf.lfHeight != 0 && f && f->ftFace) {
        // A positive height is the cell: ascent plus descent of the Windows metrics.
        const TT_OS2* os2 = f->pOs2;
        // FreeType's descender is negative below the baseline, hence the subtraction, while
        // usWinDescent is a positive distance and is added.
        double dCellule = os2 ? double(os2->usWinAscent) + os2->usWinDescent
                              : double(f->ftFace->ascender) - f->ftFace->descender;
        if (dCellule > 0) return dEmBorne(double(lf.lfHeight) * f->ftFace->units_per_EM / dCellule);
    }
    return dHauteurBrute(lf);
}

cairo_scaled_font_t* pEchelle(stFACE* f, double dEm) {
    // Sizes are keyed in steps of 1/64 pixel, so that tiny floating-point differences share one
    // scaled font: 12.34 * 64 = 789.76 gives key 790.
    int64_t nCle = int64_t(std::llround(dEm * 64));
    auto it = f->echelles.find(nCle);
    if (it != f->echelles.end()) return it->second;
    cairo_matrix_t mEm, mId;
    cairo_matrix_init_scale(&mEm, dEm, dEm);
    cairo_matrix_init_identity(&mId);
    cairo_font_options_t* o = cairo_font_options_create();
    // Metric hinting makes cairo round advances to whole device pixels, so these options affect
    // the measured widths as well as the look of the glyphs.
    cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* s = cairo_scaled_font_create(f->pFace, &mEm, &mId, o);
    cairo_font_options_destroy(o);
    if (cairo_scaled_font_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(s);
        s = nullptr;
    }
    f->echelles[nCle] = s;
    return s;
}

// Reads one code point at i and leaves i on its last unit, so the caller's own ++i moves past it.
// D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A surrogate without its partner within
// n is returned as it stands.
uint32_t nPointCode(const WCHAR* psz, int n, int& i) {
    uint32_t c = psz[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && psz[i + 1] >= 0xDC00 && psz[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (psz[i + 1] - 0xDC00);
        ++i;
    }
    return c;
}

class CMesureurReel final : public IMesureur {
public:
    void vMetriques(const LOGFONTW& lf, stMETRIQUESPOLICE& m) override {
        std::memset(&m, 0, sizeof m);
        m.dPoids = lf.lfWeight > 0 ? lf.lfWeight : 400;
        m.byItalique = lf.lfItalic;
        m.byBarre = lf.lfStrikeOut;
        m.bySouligne = lf.lfUnderline;
        m.byJeuCaracteres = lf.lfCharSet;
        m.byPremierCaractere = 0x20;
        m.byDernierCaractere = 0xFF;
        std::lock_guard<std::mutex> verrou(cache().mutex);
        stFACE* f = pFaceDe(lf);
        if (!f || !f->ftFace) {
            // The synthetic measurer clears and refills the whole structure, so nothing set above
            // survives into its answer.
            mesureurSynthetique().vMetriques(lf, m);
            return;
        }
        double dEm = dEmFace(f, lf);
        double k = dEm / f->ftFace->units_per_EM;
        const TT_OS2* os2 = f->pOs2;
        const TT_HoriHeader* hhea = f->pHhea;
        double dAsc = os2 ? os2->usWinAscent : f->ftFace->ascender;
        // Negated to get a positive distance below the baseline, as usWinDescent already is.
        double dDesc = os2 ? os2->usWinDescent : -f->ftFace->descender;
        m.dAscendante = std::round(dAsc * k);
        m.dDescendante = std::round(dDesc * k);
        // The sum of the rounded parts, so that height equals ascent plus descent exactly. With em
        // 16, 2048 units, ascent 1854 and descent 434, the parts are 14.48 and 3.39, which round
        // to 14 and 3, and the height is 17.
        m.dHauteur = m.dAscendante + m.dDescendante;
        if (hhea) {
            // The external leading is the part of the hhea line gap that the Windows cell has not
            // already taken up. With a gap of 67 and both cells 2288 units high, all 67 remain; a
            // Windows cell 100 units taller would leave -33, which becomes 0.
            double dExterne = double(hhea->Line_Gap) - ((dAsc + dDesc) - (double(hhea->Ascender) - hhea->Descender));
            m.dInterligneExterne = dExterne > 0 ? std::round(dExterne * k) : 0.0;
        }
        m.dLargeurMoyenne = os2 ? std::round(os2->xAvgCharWidth * k) : std::round(dEm / 2);
        m.dLargeurMax = std::round(double(f->ftFace->bbox.xMax - f->ftFace->bbox.xMin) * k);
    }

    double dAvances(const LOGFONTW& lf, const WCHAR* psz, int n, double* pdAvances) override {
        std::lock_guard<std::mutex> verrou(cache().mutex);
        stFACE* f = pFaceDe(lf);
        cairo_scaled_font_t* s = f ? pEchelle(f, dEmFace(f, lf)) : nullptr;
        if (!s) return mesureurSynthetique().dAvances(lf, psz, n, pdAvances);
        // Each character's advance is asked of cairo once per scaled font; a glyph index is read
        // under cairo's lock on the face (cairo may be drawing with it).
        static auto* pAvances = new std::unordered_map<cairo_scaled_font_t*, std::unordered_map<uint32_t, double>>;
        // Remembers the map of the last scaled font to save a lookup per run. The pointer stays
        // valid because an unordered_map does not move its elements when it grows, and no entry is
        // erased. Keying by address works because scaled fonts stay in echelles and their
        // addresses are not reused.
        static cairo_scaled_font_t* pDerniere = nullptr;
        static std::unordered_map<uint32_t, double>* pDernieres = nullptr;
        if (s != pDerniere) {
            pDernieres = &(*pAvances)[s];
            pDerniere = s;
        }
        auto& avances = *pDernieres;
        double dTotal = 0;
        for (int i = 0; i < n; ++i) {
            int nDebut = i;
            uint32_t c = nPointCode(psz, n, i);
            auto it = avances.find(c);
            if (it == avances.end()) {
                // Stays 0, the missing-glyph index, when cairo cannot lend the face or the face
                // lacks the character. The advance of that glyph is then what gets stored.
                unsigned long nGlyphe = 0;
                if (FT_Face ft = cairo_ft_scaled_font_lock_face(s)) {
                    nGlyphe = FT_Get_Char_Index(ft, c);
                    cairo_ft_scaled_font_unlock_face(s);
                }
                cairo_glyph_t g{nGlyphe, 0, 0};
                cairo_text_extents_t e;
                cairo_scaled_font_glyph_extents(s, &g, 1, &e);
                it = avances.emplace(c, e.x_advance).first;
            }
            if (pdAvances) {
                pdAvances[nDebut] = it->second;
                // The pair's whole advance sits on its first unit and the second gets 0, so the
                // array still has one entry per UTF-16 unit and adds up to the total.
                if (i > nDebut) pdAvances[i] = 0;
            }
            dTotal += it->second;
        }
        return dTotal;
    }
};

} // namespace

IMesureur& mesureurSynthetique() {
    static CMesureurSynthetique m;
    return m;
}
IMesureur& mesureurReel() {
    static CMesureurReel m;
    return m;
}

// The returned face is borrowed: no reference is added, and it lives on in the cache. Null means
// that no face could be opened for this font.
cairo_font_face_t* pFaceCairo(const LOGFONTW& lf) {
    std::lock_guard<std::mutex> verrou(cache().mutex);
    stFACE* f = pFaceDe(lf);
    return f ? f->pFace : nullptr;
}

double dTailleEm(const LOGFONTW& lf) {
    std::lock_guard<std::mutex> verrou(cache().mutex);
    return dEmFace(pFaceDe(lf), lf);
}

void CPolicePnt::vSetLogFont(const LOGFONTW* pFont) {
    if (pFont) m_lf = *pFont;
}

void CPolicePnt::vGetLogFont(LOGFONTW* pFont) {
    if (pFont) *pFont = m_lf;
}

// A context of kind 1 measures with the real fonts and any other non-negative kind with the
// synthetic ones. When the kind is negative, the font's own m_bReelle decides.
IMesureur& CPolicePnt::mesureur(IContexteDessin* pContexte) const {
    int n = nGenreContexte(pContexte);
    bool bReel = n < 0 ? m_bReelle : n == 1;
    return bReel ? mesureurReel() : mesureurSynthetique();
}

void CPolicePnt::vGetMetriques(stMETRIQUESPOLICE* pMetriques, IContexteDessin* pContexte) {
    if (pMetriques) mesureur(pContexte).vMetriques(m_lf, *pMetriques);
}

BOOL CPolicePnt::bMesureTexte(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, SIZE* pTaille) {
    if (!pTaille) return FALSE;
    n = nLongueur(pszTexte, n);
    pTaille->cx = pTaille->cy = 0;
    // Empty text measures 0 by 0, so the font's height is not reported for it.
    if (n == 0) return TRUE;
    IMesureur& m = mesureur(pContexte);
    double d = m.dAvances(m_lf, pszTexte, n, nullptr);
    stMETRIQUESPOLICE met;
    m.vMetriques(m_lf, met);
    pTaille->cx = LONG(std::lround(d));
    pTaille->cy = LONG(met.dHauteur);
    return TRUE;
}

BOOL CPolicePnt::bMesureAvances(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, double* pdAvances) {
    n = nLongueur(pszTexte, n);
    if (!pdAvances && n > 0) return FALSE;
    mesureur(pContexte).dAvances(m_lf, pszTexte, n, pdAvances);
    return TRUE;
}

BOOL CPolicePnt::bMesureEncre(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, RECT* prc) {
    if (!prc) return FALSE;
    n = nLongueur(pszTexte, n);
    IMesureur& m = mesureur(pContexte);
    stMETRIQUESPOLICE met;
    m.vMetriques(m_lf, met);
    prc->left = 0;
    // The origin is on the baseline, so the top is negative. The box comes from the font's ascent
    // and descent and the summed advances, not from glyph outlines: three units at synthetic
    // height -16 give (0, -12, 24, 4).
    prc->top = -LONG(met.dAscendante);
    prc->right = LONG(std::lround(m.dAvances(m_lf, pszTexte, n, nullptr)));
    prc->bottom = LONG(met.dDescendante);
    return TRUE;
}

LOGFONTW lfDe(IPolice* pPolice) {
    LOGFONTW lf{};
    if (pPolice) pPolice->vGetLogFont(&lf);
    return lf;
}

} // namespace qxpnt
