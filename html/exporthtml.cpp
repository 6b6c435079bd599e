/*
 * Turns a document's callbacks into one HTML page: formats become CSS, text becomes escaped UTF-8,
 * pictures become inline PNG. vDebutDocument must come first, because its style sheet pass fills
 * the style table and the default style names that later paragraphs and tables look up;
 * vFinDocument closes the page. Paragraph, table and cell openings go through bCalculeStyle, while
 * runs go through a format reader, pCSSRun and vSpanRun. The open border block, the open span, the
 * heading level and the column count are shared state that the matching end calls close or reset.
 * Output is gathered in one block, which may be the tail of a memory stream itself. CSS and
 * opening markup are kept in bounded maps keyed by the bytes of the values they depend on, so a
 * key must cover whatever its result depends on.
 */
#include "html/exporthtml.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>
#include <cmath>
#include <cstring>
#include <new>
#include <typeinfo>

#include "foundation/heap.h"
#include "foundation/memstream.h"
#include "foundation/services.h"
#include "foundation/xerror.h"
#include "module/any.h"
#include "rtf/imagebrosse.h"

namespace {

// Shared by all exporters of the process. Relaxed order is enough because the flag publishes no
// other data; it is read again at each lookup, so a change takes effect from the next one, even in
// the middle of an export.
std::atomic<bool> gbCachesActifs{true};
bool bCachesActifs() { return gbCachesActifs.load(std::memory_order_relaxed); }
// Read only by vActiveTampon when it takes a block, so a change does not touch an exporter that
// already has one.
std::atomic<bool> gbPlacementDirect{true};

// Micrometres to points and to pixels.
constexpr double kPointsParMicrometre = double(0.002835f);
// 25400 micrometres, one inch, give 96 pixels.
constexpr double kPixelsParMicrometre = 0.003779527559055118;

// Lengths that are read as unsigned (row heights, cell widths, paddings): a negative one is 0.
double dPointsNonNegatifs(LONG n) { return n > 0 ? dMicrometresVersPoints(double(n)) : 0.0; }

// The generator's text lands in a wide string.
class CReceveur final : public IReceveurTexteCSS {
public:
    // Keeps a reference to the caller's string, which must outlive the receiver; in this code both
    // are locals of the same call or the string belongs to the caller.
    explicit CReceveur(CXYString<char16_t>& s) : m_s(s) {}
    // A null or empty text empties the string, so nothing from an earlier generation is left in
    // it.
    void vSetTexte(const char16_t* psz, int n) override {
        if (psz == nullptr || n <= 0)
            m_s.vVide();
        else
            m_s.nAffecteN(psz, n);
    }

private:
    CXYString<char16_t>& m_s;
};

// UTF-8 of n wide units into q (room for 3 n bytes), as the code-page conversion gives it
// (a lone surrogate becomes U+FFFD); answers the bytes written. ASCII goes eight units at a time.
size_t nVersUTF8(const char16_t* p, int n, unsigned char* q) {
    // The room of 3 n bytes is enough because a single unit gives at most three bytes, and the
    // four bytes of a surrogate pair come from two units. After each character handled alone, the
    // outer loop tries the eight-unit step again.
    unsigned char* const q0 = q;
    int i = 0;
    for (;;) {
#if defined(__SSE2__)
        // The bound keeps the sixteen-byte load inside the text, so the last units, fewer than
        // eight, are left to the step by step part.
        while (i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // A unit is ASCII when none of the bits of 0xFF80 is set. All eight units must pass,
            // which makes the sixteen mask bits all ones; a single other unit sends the whole
            // group to the scalar step.
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))),
                                                  _mm_setzero_si128())) != 0xFFFF)
                break;
            // Packing narrows the eight units to bytes, and the low-half store writes only eight
            // of them, so nothing is written beyond what q then advances over.
            _mm_storel_epi64(reinterpret_cast<__m128i*>(q), _mm_packus_epi16(v, v));
            q += 8;
            i += 8;
        }
#endif
        if (i >= n) break;
        uint32_t c = p[i];
        if (c < 0x80) {
            *q++ = static_cast<unsigned char>(c);
            ++i;
            continue;
        }
        // A high surrogate counts only when a low one follows within the text. D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[i + 1]) - 0xDC00);
            i += 2;
            *q++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *q++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *q++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *q++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            continue;
        }
        ++i;
        // Pairs have been taken above, so a surrogate that arrives here is alone. It becomes
        // U+FFFD, written as the three bytes EF BF BD, which still fits the room of three bytes a
        // unit.
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        if (c < 0x800) {
            *q++ = static_cast<unsigned char>(0xC0 | (c >> 6));
        } else {
            *q++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *q++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
        }
        *q++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    return size_t(q - q0);
}

// UTF-8 of a wide text, in one pass: the writer converts every run.
CXYString<char> sUTF8(const CXYString<char16_t>& s) {
    CXYString<char> r;
    const int n = s.nLongueur();
    if (n == 0) return r;
    // The product is computed in 64 bits so that a very long text cannot overflow it. A text too
    // long for the limit, or a refused reservation, falls back on the string's own conversion.
    if (int64_t(n) * 3 >= CXYString<char>::kMaxUnites || r.nReserve(n * 3) != 0) return CXYString<char>(s);
    const size_t nOctets = nVersUTF8(s.psz(), n, reinterpret_cast<unsigned char*>(r.pszBloc()));
    // The bytes were written straight into the reserved block, so the string learns its length
    // only here.
    r.vFixeLongueur(int(nOctets));
    return r;
}

// The bytes vEcritTexteEchappe may replace.
constexpr struct stOCTETSECHAPPES {
    // Must list the same bytes as the switch in vEcritTexteEchappe: a byte that is not marked here
    // is passed over before it reaches the switch, and would go out unescaped.
    bool t[256] = {};
    constexpr stOCTETSECHAPPES() {
        for (unsigned char c : {'&', '>', '<', '[', '(', ' '}) t[c] = true;
    }
} kOctetsEchappes;

// A NaN on either side counts as a difference, so a length that cannot be compared is written
// rather than taken as inherited from the style.
bool bNaNOuDifferent(double a, double b) { return std::isnan(a) || std::isnan(b) || a != b; }

// Collects the bytes of the first picture of a drawing, then stops the visit.
class CVisiteurDessin final : public IVisiteurDessinMDL {
public:
    LONG nGetVersion() override { return 2; }
    // Stopping at the first picture keeps the buffer from being filled a second time. A null
    // picture stops the visit too and leaves the buffer empty, which pGetImageDessin reads as no
    // picture.
    LONG nVisiteImage(IDocImageMDL* pImage) override {
        if (pImage != nullptr) pImage->vGetDonnees(&m_clDonnees);
        return VISITE_ARRETE;
    }
    CXYBuffer m_clDonnees;
};

// The picture being written.
struct stIMAGEHTML {
    // Sizes in pixels, as the width and height attributes of the img tag take them.
    LONG nLargeur = 0;
    LONG nHauteur = 0;
    CXYString<char16_t> sIdentifiant;
    CXYString<char16_t> sFichier;
    // Owned: allocated by vEncodeBase64 on the heap of pAlloueTas, hence freed with vLibereTas and
    // not with delete.
    char* pszBase64 = nullptr;
    int nBase64 = 0;
    ~stIMAGEHTML() { vLibereTas(pszBase64); }
};

// Blend weights of the patterned fills 15 to 37.
constexpr double kMotifs[] = {0.05, 0.10, 0.12, 0.15, 0.20, 0.25, 0.30, 0.35, 0.37, 0.40, 0.45, 0.50,
                              0.55, 0.60, 0.62, 0.65, 0.70, 0.75, 0.80, 0.85, 0.87, 0.90, 0.95};
// One weight for each fill type from 15 to 37, indexed by type - 15: type 15 takes 0.05 and type
// 37 takes 0.95. A missing row would make the last types read past the table.
static_assert(std::size(kMotifs) == 23);

// Mixes the two colours byte by byte with weights out of 256, the fraction being truncated. With f
// = 0.5, w is 128, and white under black gives (255 * 128) >> 8 = 127 for each byte, so 0x7F7F7F.
// The top byte of the result is 0.
DWORD dwMelange(DWORD dwFond, DWORD dwMotif, double f) {
    const DWORD w = DWORD(f * 256.0);
    DWORD dw = 0;
    for (int nDecalage = 0; nDecalage < 24; nDecalage += 8) {
        const DWORD a = (dwFond >> nDecalage) & 0xFF;
        const DWORD b = (dwMotif >> nDecalage) & 0xFF;
        dw |= (((a * (256 - w) + b * w) >> 8) & 0xFF) << nDecalage;
    }
    return dw;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Free helpers.

int64_t nLongueurBase64(int64_t n) {
    // Exact length of what vEncodeBase64 writes, without the final NUL; the two must agree, since
    // this sizes the allocation. Eighteen groups of three bytes make a line of 72 characters and a
    // CR LF. For 55 bytes: 4 * 18 + 4 + 2 = 78; for 54 bytes the text still ends with a line break
    // and is 74 long.
    if (n <= 0) return 0;
    const int64_t g = n / 3;
    return 4 * g + (n % 3 > 0 ? 4 : 0) + 2 * (g / 18);
}

// Gives the caller a NUL-terminated text to free with vLibereTas. The outputs are cleared before
// anything can fail, so a refused argument, a length beyond int or a failed allocation leaves a
// null pointer and 0. An input of zero bytes is not a failure: it gives an allocated empty text.
void vEncodeBase64(const BYTE* p, int n, char** ppsz, int* pn) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (ppsz != nullptr) *ppsz = nullptr;
    if (pn != nullptr) *pn = 0;
    if (ppsz == nullptr || (p == nullptr && n > 0) || n < 0) return;
    const int64_t nSortie = nLongueurBase64(n);
    // The length is answered as an int, and one more byte is needed for the NUL, so longer results
    // are refused before allocating.
    if (nSortie >= 0x7FFFFFFF) return;
    char* psz = static_cast<char*>(pAlloueTas(size_t(nSortie) + 1));
    if (psz == nullptr) return;
    char* q = psz;
    const int g = n / 3;
    for (int i = 0; i < g; ++i) {
        const DWORD v = DWORD(p[3 * i]) << 16 | DWORD(p[3 * i + 1]) << 8 | DWORD(p[3 * i + 2]);
        *q++ = kAlphabet[(v >> 18) & 63];
        *q++ = kAlphabet[(v >> 12) & 63];
        *q++ = kAlphabet[(v >> 6) & 63];
        *q++ = kAlphabet[v & 63];
        if ((i + 1) % 18 == 0) {
            *q++ = '\r';
            *q++ = '\n';
        }
    }
    const int r = n % 3;
    // One or two bytes are left. One byte gives two letters and "==", two give three letters and
    // "=": the single byte 0x4D has the six-bit values 19 and 16, so it is written "TQ==".
    if (r > 0) {
        const DWORD v = DWORD(p[3 * g]) << 16 | (r == 2 ? DWORD(p[3 * g + 1]) << 8 : 0);
        *q++ = kAlphabet[(v >> 18) & 63];
        *q++ = kAlphabet[(v >> 12) & 63];
        *q++ = r == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        *q++ = '=';
    }
    *q = 0;
    *ppsz = psz;
    if (pn != nullptr) *pn = int(q - psz);
}

double dMicrometresVersPoints(double dMicrometres) { return dMicrometres * kPointsParMicrometre; }

// Rounds to the nearest pixel, with an exact half going down; zero and negative lengths give 0.
// 1000 micrometres are 3.78 pixels and give 4, 1190 are 4.498 and give 4.
LONG nMicrometresVersPixels(LONG nMicrometres) {
    if (nMicrometres <= 0) return 0;
    const double d = double(nMicrometres) * kPixelsParMicrometre;
    double dEntier = std::trunc(d);
    if (d - dEntier > 0.5) dEntier += 1.0;
    return LONG(dEntier);
}

// Makes in a string what vEcritTexteEchappe writes to the output, so the two sets of replacements
// must stay alike. The output string is emptied first: p must not point into it. A text that is
// one blank becomes "&nbsp;", and "<", "[" and "(" gain a line-break opportunity before them.
void vEchappeTexte(const char* p, int n, CXYString<char>& sSortie) {
    sSortie.vVide();
    if (p == nullptr || n <= 0) return;
    if (n == 1 && p[0] == ' ') {
        sSortie.nAffecte("&nbsp;");
        return;
    }
    // One pass gives what the replacements in turn give: none of them makes or eats a blank or
    // a character that a later one replaces.
    sSortie.nReserve(n + n / 4 + 16);
    int nDebut = 0;
    // Copies the characters still pending, from nDebut up to i, in one call. It must run before
    // each replacement is appended, or the text would come out in the wrong order.
    auto vVide = [&](int i) {
        if (i > nDebut) sSortie.nAjouteN(p + nDebut, i - nDebut);
    };
    for (int i = 0; i < n; ++i) {
        const char* pszRemplace = nullptr;
        int nConsomme = 1;
        switch (p[i]) {
        case '&': pszRemplace = "&amp;"; break;
        case '>': pszRemplace = "&gt;"; break;
        case '<': pszRemplace = "<wbr>&lt;"; break;
        case '[': pszRemplace = "<wbr>["; break;
        case '(': pszRemplace = "<wbr>("; break;
        case ' ':
            // HTML collapses runs of blanks, so each pair becomes a blank and a non-breaking one.
            // Three blanks give " &nbsp;" for the first two and the third stays a plain blank.
            if (i + 1 < n && p[i + 1] == ' ') {
                pszRemplace = " &nbsp;";
                nConsomme = 2;
            }
            break;
        default: break;
        }
        if (pszRemplace == nullptr) continue;
        vVide(i);
        sSortie.nAjoute(pszRemplace);
        // Steps over the second blank of a pair; the loop adds the other step. The next pending
        // run then starts just after what was consumed.
        i += nConsomme - 1;
        nDebut = i + 1;
    }
    vVide(n);
}

// The text is read up to its NUL, and each source character is looked at once, so the "&" of a
// replacement is never escaped again. Element content such as the title and symbols goes through
// it too, without the line-break marks that vEchappeTexte adds.
void vEchappeAttribut(const char* psz, CXYString<char>& sSortie) {
    sSortie.vVide();
    if (psz == nullptr) return;
    const char* pDebut = psz;
    for (const char* q = psz; *q != 0; ++q) {
        const char* pszRemplace = nullptr;
        switch (*q) {
        case '&': pszRemplace = "&amp;"; break;
        case '"': pszRemplace = "&quot;"; break;
        case '<': pszRemplace = "&lt;"; break;
        case '>': pszRemplace = "&gt;"; break;
        default: break;
        }
        if (pszRemplace == nullptr) continue;
        if (q > pDebut) sSortie.nAjouteN(pDebut, int(q - pDebut));
        sSortie.nAjoute(pszRemplace);
        pDebut = q + 1;
    }
    if (*pDebut != 0) sSortie.nAjoute(pDebut);
}

namespace {
// Answers by value on purpose: the temporary lives until the end of the full nPrintfA call that
// takes its psz().
CXYString<char> sAttribut(const CXYString<char>& s) {
    CXYString<char> t;
    vEchappeAttribut(s.psz(), t);
    return t;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Text-format readers.

BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetPolice(CXYString<char16_t>* ps) {
    // The base reader answers FALSE to everything and still sets a neutral value, so a derived
    // reader overrides only what it knows. vLitRecup asks the four font getters in turn and stops
    // at the first that answers TRUE.
    if (ps != nullptr) ps->vVide();
    return FALSE;
}
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetPolice2(CXYString<char16_t>* ps) {
    if (ps != nullptr) ps->vVide();
    return FALSE;
}
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetPolice3(CXYString<char16_t>* ps) {
    if (ps != nullptr) ps->vVide();
    return FALSE;
}
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetPolice4(CXYString<char16_t>* ps) {
    if (ps != nullptr) ps->vVide();
    return FALSE;
}
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetTaille(double* pd) {
    if (pd != nullptr) *pd = 0.0;
    return FALSE;
}
namespace {
// The common answer for a property that is not given: the neutral value when the caller wants one,
// then FALSE. A null pointer is accepted.
BOOL bRien(LONG* pn, LONG n = 0) {
    if (pn != nullptr) *pn = n;
    return FALSE;
}
BOOL bRien(DWORD* pdw, DWORD dw) {
    if (pdw != nullptr) *pdw = dw;
    return FALSE;
}
} // namespace
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetGras(LONG* pn) { return bRien(pn); }
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetItalique(LONG* pn) { return bRien(pn); }
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetValeur8(LONG* pn) { return bRien(pn); }
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetValeur9(LONG* pn) { return bRien(pn); }
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetSoulignement(LONG* pn) {
    return bRien(pn, SOULIGNEMENT_AUCUN_DOC);
}
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetBarre(LONG* pn) { return bRien(pn); }
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetCouleur(DWORD* pdw) { return bRien(pdw, COULEUR_AUCUNE_DOC); }
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetCouleurFond(DWORD* pdw) {
    return bRien(pdw, COULEUR_AUCUNE_DOC);
}
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetPositionVerticale(LONG* pn) { return bRien(pn); }
BOOL CExportHtml::CImplRecupFormatTexteExportHtml::bGetValeur15(LONG* pn) { return bRien(pn); }

// With a format, these getters answer TRUE whatever the value, so the property counts as given and
// can be written even at its default. Without a format they give the base reader's answers. The
// format is borrowed, not released here.
BOOL CRecupFormatTexteDoc::bGetPolice(CXYString<char16_t>* ps) {
    if (m_pFormat == nullptr) return CImplRecupFormatTexteExportHtml::bGetPolice(ps);
    if (ps != nullptr) m_pFormat->sGetNomPolice(ps);
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetTaille(double* pd) {
    if (m_pFormat == nullptr) return CImplRecupFormatTexteExportHtml::bGetTaille(pd);
    if (pd != nullptr) *pd = m_pFormat->dGetTaille();
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetGras(LONG* pn) {
    if (m_pFormat == nullptr) return bRien(pn);
    if (pn != nullptr) *pn = m_pFormat->bGetGras();
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetItalique(LONG* pn) {
    if (m_pFormat == nullptr) return bRien(pn);
    if (pn != nullptr) *pn = m_pFormat->bGetItalique();
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetSoulignement(LONG* pn) {
    if (m_pFormat == nullptr) return bRien(pn, SOULIGNEMENT_AUCUN_DOC);
    if (pn != nullptr) *pn = m_pFormat->nGetSoulignement();
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetBarre(LONG* pn) {
    if (m_pFormat == nullptr) return bRien(pn);
    if (pn != nullptr) *pn = m_pFormat->bGetBarre();
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetCouleur(DWORD* pdw) {
    if (m_pFormat == nullptr) return bRien(pdw, COULEUR_AUCUNE_DOC);
    if (pdw != nullptr) m_pFormat->dwGetCouleurOuAuto(pdw);
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetCouleurFond(DWORD* pdw) {
    if (m_pFormat == nullptr) return bRien(pdw, COULEUR_AUCUNE_DOC);
    if (pdw != nullptr) m_pFormat->dwGetCouleurFond(pdw);
    return TRUE;
}
BOOL CRecupFormatTexteDoc::bGetPositionVerticale(LONG* pn) {
    if (m_pFormat == nullptr) return bRien(pn);
    if (pn != nullptr) *pn = m_pFormat->nGetPositionVerticale();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Construction.

CExportHtml::CExportHtml(intptr_t, intptr_t, CXFile* pSortie, CXError* pErreur)
    : m_pSortie(pSortie), m_pErreur(pErreur) {
    // A local error object takes what the component lookup reports, so a failure there does not
    // reach m_pErreur. The export still runs: vGenereCSS and vFeuilleDeStyle test for a missing
    // generator and then produce no generated CSS.
    _CXErrorModule5 clErreur;
    if (gpServiceComposantes != nullptr) {
        m_pPage = static_cast<IObjetPageHTML*>(gpServiceComposantes->pGetComposante(
            kNumeroComposantePageHTML, kVersionComposantePageHTML, kNomComposantePageHTML, &clErreur));
    }
    if (m_pPage != nullptr) m_pGenerateur = m_pPage->pGetGenerateurCSS();
}

CExportHtml::~CExportHtml() {
    // When the block lies in the memory stream, the bytes are already in place and only the
    // stream's end has to move. The pointers are then cleared, so that the flush below writes
    // nothing and delete[] does not free memory that belongs to the stream.
    if (m_pFluxDirect != nullptr) {
        // The last gathered writes join the file; no place is taken after them.
        if (!m_bTamponAReplacer && m_nTampon > 0) m_pFluxDirect->vAvanceFin(size_t(m_nTampon));
        m_pFluxDirect = nullptr;
        m_pTampon = nullptr;
        m_nTampon = 0;
    }
    // Reached with text only when the block is the writer's own: it must go to the file before the
    // block is freed.
    vVideTampon();
    delete[] m_pTampon;
    // The table owns its style records; pointers obtained from pChercheStyle are valid until here.
    m_tabStyles.vParcourt([](const char16_t* const&, STInfoStyleCSS*& p) {
        delete p;
        p = nullptr;
    });
    if (m_pPage != nullptr) m_pPage->nDetruit();
    delete m_pGrille;
    delete m_pGrilleLibre;
    delete m_pVisiteurNumerotation;
    delete m_pListeNumerotation;
    // Both are counted references: the record of the open block, and the one nIdBloc holds for its
    // comparison of addresses.
    if (m_pStyleBloc != nullptr) m_pStyleBloc->vRelease();
    if (m_pBlocConnu != nullptr) m_pBlocConnu->vRelease();
}

void CExportHtml::vEffaceSorties(void*, void** ppA, void** ppB) {
    if (ppA != nullptr) *ppA = nullptr;
    if (ppB != nullptr) *ppB = nullptr;
}

void CExportHtml::vCreeListeNumerotation() {
    // One list serves the whole export, whereas the visitor is made anew for each numbered
    // paragraph so that no pending label carries over.
    if (m_pListeNumerotation == nullptr) m_pListeNumerotation = new CDocListeNumerotationExportHtml;
}
void CExportHtml::vCreeVisiteurNumerotation() {
    delete m_pVisiteurNumerotation;
    m_pVisiteurNumerotation = new CVisiteurNumerotationExportHtml;
}
void CExportHtml::vCreeGrilleTabulation(IDocumentPage*, IDocFormatParagrapheMDL*) {
    // The previous grid is deleted first, so a start without a matching end does not leak it.
    // Moving the spare grid out of m_pGrilleLibre keeps the two pointers from owning the same
    // object.
    delete m_pGrille;
    // The base grid holds nothing: the one the last paragraph left serves again.
    m_pGrille = m_pGrilleLibre != nullptr ? m_pGrilleLibre : new CGrilleTabulationExportHtml;
    m_pGrilleLibre = nullptr;
}
CExportHtml::CStyleExportHtml* CExportHtml::pCreeStyle(IStyleNommePage*) { return new CStyleExportHtml; }
// No reader here: vEcritTexte then writes the text of an unnamed format without touching the open
// span.
CExportHtml::CImplRecupFormatTexteExportHtml* CExportHtml::pCreeRecupFormatTexte(IDocFormatTexteMDL*) {
    return nullptr;
}
// TRUE makes vLitRecup record that default values, such as a normal weight, are to be written
// explicitly.
BOOL CExportHtml::bEcritValeursImplicites() { return TRUE; }
// The result is inserted as it is after the alt attribute of an in-line picture, so a text given
// here must bring its own leading blank and be valid markup.
const char* CExportHtml::psGetStyleImage(CXYString<char>* psSortie) {
    if (psSortie == nullptr) return "";
    psSortie->vVide();
    return psSortie->psz();
}

// ---------------------------------------------------------------------------------------------
// Output.

void CExportHtml::vEcritBrutHors(const char* p, int n) {
    // Three ways out: the bytes join the gathered block, or the block is flushed and they start
    // the new one, or they go straight to the file when they are as large as the block or there is
    // none. The flush comes before a direct write, which keeps the output in order.
    if (m_pSortie == nullptr || p == nullptr || n <= 0) return;
    if (m_pTampon != nullptr) {
        if (n <= kTailleTampon - m_nTampon) {
            std::memcpy(m_pTampon + m_nTampon, p, size_t(n));
            m_nTampon += n;
            return;
        }
        vVideTampon();
        // The flush may have replaced the block, or failed to get another, so the pointer is
        // tested again.
        if (m_pTampon != nullptr && n < kTailleTampon) {
            std::memcpy(m_pTampon, p, size_t(n));
            m_nTampon = n;
            return;
        }
    }
    DWORD nEcrits = 0;
    // Counts direct writes as flushes too. The paragraph and table caches compare this counter to
    // know whether the markup just made is still whole in the block.
    ++m_nVidages;
    vPasseAuFichier();
    m_pSortie->bEcrit(p, DWORD(n), &nEcrits);
}

// Prefers a block that is the tail of the output's memory stream, which saves a copy: text is
// written in place and the stream counts it once vAvanceFin is called. Otherwise a block of the
// writer's own is allocated, and if that fails m_pTampon stays null and each write goes to the
// file. Calling it again changes nothing.
void CExportHtml::vActiveTampon() {
    if (m_pTampon != nullptr) return;
    if (m_pSortie != nullptr && gbPlacementDirect.load(std::memory_order_relaxed)) {
        if (auto* pFlux = dynamic_cast<CMemoryStream*>(m_pSortie->pGetFlux())) {
            if (BYTE* p = pFlux->pPlaceFin(size_t(kTailleTampon))) {
                m_pFluxDirect = pFlux;
                m_pTampon = reinterpret_cast<char*>(p);
                return;
            }
        }
    }
    m_pTampon = new (std::nothrow) char[kTailleTampon];
}

// Gets the next place in the stream once the end has moved. The former pointer must not be used
// any more, and it is not freed here since it belongs to the stream.
void CExportHtml::vPlaceTampon() {
    m_nTampon = 0;
    m_bTamponAReplacer = false;
    if (BYTE* p = m_pFluxDirect->pPlaceFin(size_t(kTailleTampon))) {
        m_pTampon = reinterpret_cast<char*>(p);
        return;
    }
    // Refused: a block of the writer's own, which goes to the file as writes do.
    m_pFluxDirect = nullptr;
    m_pTampon = new (std::nothrow) char[kTailleTampon];
}

// After it the block is empty, and in the direct case it may be at another address: a caller
// holding a pointer into m_pTampon must take it again. An empty block returns at once and is not
// counted as a flush.
void CExportHtml::vVideTampon() {
    if (m_nTampon == 0) return;
    const int n = m_nTampon;
    m_nTampon = 0;
    ++m_nVidages;
    if (m_pFluxDirect != nullptr) {
        if (!m_bTamponAReplacer) m_pFluxDirect->vAvanceFin(size_t(n));
        vPlaceTampon();
        return;
    }
    DWORD nEcrits = 0;
    if (m_pSortie != nullptr) m_pSortie->bEcrit(m_pTampon, DWORD(n), &nEcrits);
}

// Writes what vEchappeAttribut would produce, without building a string. The scan stops at the NUL
// as well as at a special character, and the NUL falls in the default case, which ends the loop
// after the last run has been written.
void CExportHtml::vEcritAttribut(const char* psz) {
    if (psz == nullptr) return;
    for (;;) {
        // The run up to the next character to escape, found by the C library's vector scan.
        const size_t n = std::strcspn(psz, "&\"<>");
        if (n > 0) vEcritBrut(psz, int(n));
        psz += n;
        switch (*psz) {
        case '&': vEcritBrut("&amp;", 5); break;
        case '"': vEcritBrut("&quot;", 6); break;
        case '<': vEcritBrut("&lt;", 4); break;
        case '>': vEcritBrut("&gt;", 4); break;
        default: return;
        }
        ++psz;
    }
}

// Appends the number alone, with one decimal; the caller adds the unit. 1000 micrometres give
// "2.8" and a negative length gives "0.0". Heights and paddings repeat a lot, so the formatted
// text is kept by its micrometre value.
void CExportHtml::vAjoutePoints(CXYString<char>& s, LONG n) {
    // Bounded: past it, lengths are formatted each time.
    constexpr size_t kMaxConnus = 4096;
    auto it = m_mapPoints.find(n);
    if (it == m_mapPoints.end()) {
        CXYString<char> t;
        t.nFormate("%.1f", dPointsNonNegatifs(n));
        if (m_mapPoints.size() >= kMaxConnus || !bCachesActifs()) {
            s.nAjouteChaine(t);
            return;
        }
        it = m_mapPoints.emplace(n, std::move(t)).first;
    }
    s.nAjouteChaine(it->second);
}

// The string is emptied first, so a missing generator or record gives an empty CSS text and not
// the previous one.
void CExportHtml::vGenereCSS(IPseudoElementCSS* pCSS, CXYString<char16_t>& sSortie) {
    sSortie.vVide();
    if (m_pGenerateur == nullptr || pCSS == nullptr) return;
    CReceveur clReceveur(sSortie);
    m_pGenerateur->vGenereCSS(&clReceveur, pCSS, 0, 0);
}

void CExportHtml::vActiveCaches(bool bActifs) { gbCachesActifs.store(bActifs, std::memory_order_relaxed); }
void CExportHtml::vActivePlacementDirect(bool bActif) { gbPlacementDirect.store(bActif, std::memory_order_relaxed); }

// Answers the CSS of a record in the forms the writer needs. The reference is either a map entry
// or m_stCSSHorsCache, which the next uncached call overwrites: copy from it before calling again.
// pCSSRun and vEcritTexte keep pointers to map entries, so an entry must stay at its address as
// long as the exporter lives.
const CExportHtml::STCSSConnu& CExportHtml::stCSSConnu(CGestCSS& clCSS) {
    // Bounded: a hostile document of endless distinct formats makes the rest uncached.
    constexpr size_t kMaxConnus = 4096;
    // Each form is made from the one before: wide CSS, its UTF-8, that text escaped for an
    // attribute, then the whole opening span tag, ready to be written without formatting.
    auto vRemplit = [&](STCSSConnu& st) {
        vGenereCSS(clCSS.pInterface(), st.sCSS);
        st.sCSS8 = sUTF8(st.sCSS);
        vEchappeAttribut(st.sCSS8.psz(), st.sAttribut);
        st.sOuvreSpan.assign("<span style=\"", 13);
        st.sOuvreSpan.append(st.sAttribut.psz(), size_t(st.sAttribut.nLongueur()));
        st.sOuvreSpan.append("\">", 2);
    };
    // A record that cannot give a key is not cached, and its CSS is generated at each call.
    if (bCachesActifs() && clCSS.bCle(m_sCleCSS)) {
        auto it = m_mapCSS.find(m_sCleCSS);
        if (it != m_mapCSS.end()) return it->second;
        if (m_mapCSS.size() < kMaxConnus) {
            STCSSConnu& st = m_mapCSS[m_sCleCSS];
            vRemplit(st);
            return st;
        }
    }
    vRemplit(m_stCSSHorsCache);
    return m_stCSSHorsCache;
}

// An empty m_sStyleBloc means that no div is open, so calling this twice writes one closing tag.
void CExportHtml::vFermeBloc() {
    if (!m_sStyleBloc.bVide() && m_pSortie != nullptr) vEcritBrut("</div>\r\n", 8);
    m_sStyleBloc.vVide();
}

// m_sSpanOuvert identifies the open span, either by its CSS text or by its character style's name;
// empty means none. It must be set whenever a span tag is written, or the tag is never closed.
void CExportHtml::vFermeSpan() {
    if (!m_sSpanOuvert.bVide()) vEcritBrut("</span>", 7);
    m_sSpanOuvert.vVide();
}

// With bAutoPermis the automatic colour becomes the default one; backgrounds pass false, and the
// value then goes on like any other. Other colours are converted by the reference painter when
// there is one and are otherwise answered unchanged.
DWORD CExportHtml::dwResoutCouleur(DWORD dw, bool bAutoPermis) {
    if (dw == COULEUR_AUTO_DOC && bAutoPermis) return gclrDefaut;
    if (IPeintre* pPeintre = pGetPeintreReference()) return pPeintre->dwConvertitCouleur(dw);
    return dw;
}

// Answers null for an empty or unknown name. The record stays the property of the table.
const STInfoStyleCSS* CExportHtml::pChercheStyle(const CXYString<char16_t>& sNom) const {
    if (sNom.bVide()) return nullptr;
    STInfoStyleCSS* const* pp = m_tabStyles.pCherche(sNom.psz());
    return pp != nullptr ? *pp : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Styles.

namespace {

// IDoc border styles to line styles of the style record.
int nStyleTrait(LONG nStyle) {
    // Styles 0 and 1 do not reach this: vAppliqueBordures clears the line for them beforehand. A
    // style without a case of its own gives 2.
    switch (nStyle) {
    case 4: case 9: return 5;
    case 5: case 8: return 3;
    case 6: case 7: return 4;
    default: return 2;
    }
}

} // namespace

// A side without a border object is skipped, so what the record already held for it remains, for
// instance a border copied from the open block. A side whose style is 0 or 1 is cleared explicitly
// instead.
void CExportHtml::vAppliqueBordures(IDocFormatBordureEtFondMDL* pBordures, IPseudoElementCSS* pCSS) {
    if (pBordures == nullptr || pCSS == nullptr) return;
    static const LONG kCotes[4] = {COTE_GAUCHE_DOC, COTE_HAUT_DOC, COTE_DROIT_DOC, COTE_BAS_DOC};
    for (LONG nCote : kCotes) {
        IDocBordureMDL* pBordure = pBordures->pGetBordure(nCote);
        if (pBordure == nullptr) continue;
        // Copied into the record's own border: a local line serves.
        CStyleTrait clTrait(COULEUR_AUCUNE, 0, eUNITCSS_AUCUNE, 0);
        CStyleTrait* pTrait = &clTrait;
        const LONG nStyle = pBordure->nGetStyle();
        if (nStyle == 0 || nStyle == 1) {
            pTrait->vRaz();
        } else {
            DWORD dw = COULEUR_AUCUNE_DOC;
            pBordure->dwGetCouleur(&dw);
            // Width does not come from the document: style 9 is drawn at 2 points, the others at
            // 1.
            pTrait->pGetEpaisseur()->vSet(nStyle == 9 ? 2.0 : 1.0, eUNITCSS_PT);
            pTrait->pGetCouleur()->vSetValeur(dwResoutCouleur(dw, true));
            pTrait->vSetStyle(nStyleTrait(nStyle));
        }
        // The setters are numbered left 1, top 2, right 3, bottom 4; the default case is the right
        // side, the only one of the four left.
        switch (nCote) {
        case COTE_HAUT_DOC: pCSS->vSetBordure2(pTrait); break;
        case COTE_BAS_DOC: pCSS->vSetBordure4(pTrait); break;
        case COTE_GAUCHE_DOC: pCSS->vSetBordure1(pTrait); break;
        default: pCSS->vSetBordure3(pTrait); break;
        }
    }
}

namespace {

// The values a style computation reads from its formats, as one packed record: the same
// values give the same records, hence the same CSS.
#pragma pack(push, 1)
struct stCLESTYLE {
    // Tells which of the four sources were given, one bit each (1, 2, 4, 8), so that a missing
    // object and an object whose values are zeros do not share a key.
    uint8_t nDrapeaux;
    LONG nAlignement;
    LONG nRetraitGauche;
    LONG nRetraitPremiereLigne;
    double dInfoGauche;
    double dInfoPremiereLigne;
    struct {
        // Keeps a missing side apart from a side of style 0: the first leaves the record's border
        // alone, the second clears it.
        uint8_t bPresent;
        LONG nStyle;
        DWORD dwCouleur;
    } tabCotes[4];
    uint8_t bFond;
    DWORD dwFond;
    LONG nTypeFond;
    DWORD dwMotif;
    // Number of the open block's record as nIdBloc gives it, 0 for none. It is needed because the
    // computed record B starts as a copy of that one.
    uint32_t nBloc;
};
#pragma pack(pop)

constexpr LONG kCotesBordures[4] = {COTE_GAUCHE_DOC, COTE_HAUT_DOC, COTE_DROIT_DOC, COTE_BAS_DOC};

} // namespace

CExportHtml::STStyleConnu::~STStyleConnu() {
    // Drops the clone that vCalculeCSS stored; the clones handed out by bCalculeStyle have
    // references of their own.
    if (pB != nullptr) pB->vRelease();
}

// Numbers records by content: two records with the same key bytes get the same number, from 1 up.
// 0 means no record, and UINT32_MAX means no number could be given, in which case the callers do
// not cache. A record must not change once numbered, because meeting the same address again
// answers the known number without reading its contents.
uint32_t CExportHtml::nIdBloc(CStyleCSSLight* pBloc) {
    constexpr size_t kMaxConnus = 4096;
    if (pBloc == nullptr) return 0;
    if (pBloc != m_pBlocConnu) {
        // Held while it is the one known, so that no other record takes its address meanwhile.
        pBloc->vAddRef();
        if (m_pBlocConnu != nullptr) m_pBlocConnu->vRelease();
        m_pBlocConnu = pBloc;
        // Set before the lookup, so a record without a key, or one met when the map is full, is
        // remembered as having no number.
        m_nIdBlocConnu = UINT32_MAX;
        std::string s;
        if (pBloc->clCSS().bCle(s)) {
            auto it = m_mapBlocs.find(s);
            if (it != m_mapBlocs.end())
                m_nIdBlocConnu = it->second;
            else if (m_mapBlocs.size() < kMaxConnus)
                m_nIdBlocConnu = m_mapBlocs.emplace(std::move(s), uint32_t(m_mapBlocs.size() + 1)).first->second;
        }
    }
    return m_nIdBlocConnu;
}

// Must read everything vCalculeCSS reads, under the same conditions: a value used there but left
// out here would make two different formats share one CSS. Answers false when the block has no
// number, and the style is then computed without being kept.
bool CExportHtml::bCleStyle(IDocFormatCommunMDL* pCommun, IDocFormatBordureEtFondMDL* pBordures,
                            IDocFormatParagrapheMDL* pParagraphe, const STInfoStyleCSS* pInfo, CStyleCSSLight* pBloc,
                            std::string& s) {
    stCLESTYLE c;
    // The whole record becomes the key, so fields that are not read below must be zero and not
    // whatever the stack held.
    std::memset(&c, 0, sizeof c);
    c.nDrapeaux = uint8_t((pCommun != nullptr ? 1 : 0) | (pBordures != nullptr ? 2 : 0) |
                          (pParagraphe != nullptr ? 4 : 0) | (pInfo != nullptr ? 8 : 0));
    if (pCommun != nullptr) {
        c.nAlignement = pCommun->nGetAlignement();
        c.nRetraitGauche = pCommun->nGetRetraitGauche();
    }
    if (pBordures != nullptr) {
        for (int i = 0; i < 4; i++) {
            IDocBordureMDL* p = pBordures->pGetBordure(kCotesBordures[i]);
            if (p == nullptr) continue;
            c.tabCotes[i].bPresent = 1;
            c.tabCotes[i].nStyle = p->nGetStyle();
            // For styles 0 and 1 the line is cleared and its colour plays no part; leaving it at 0
            // lets formats that differ only there share an entry.
            if (c.tabCotes[i].nStyle != 0 && c.tabCotes[i].nStyle != 1) {
                DWORD dw = COULEUR_AUCUNE_DOC;
                p->dwGetCouleur(&dw);
                c.tabCotes[i].dwCouleur = dw;
            }
        }
        if (IDocRemplissageMDL* pFond = pBordures->pGetRemplissage()) {
            c.bFond = 1;
            DWORD dw = COULEUR_AUCUNE_DOC;
            pFond->dwGetCouleur(&dw);
            c.dwFond = dw;
            if (dw != COULEUR_INDEFINIE && dw != COULEUR_AUCUNE && dw != COULEUR_AUCUNE_DOC) {
                c.nTypeFond = pFond->nGetType();
                // The pattern colour matters only for the blended fills 15 to 37, as in
                // vCalculeCSS.
                if (c.nTypeFond >= 15 && c.nTypeFond <= 37) {
                    DWORD dwMotif = COULEUR_AUCUNE_DOC;
                    pFond->dwGetCouleurMotif(&dwMotif);
                    c.dwMotif = dwMotif;
                }
            }
        }
    }
    if (pParagraphe != nullptr) c.nRetraitPremiereLigne = pParagraphe->nGetRetraitPremiereLigne();
    // The style's own indents belong to the key because the CSS contains only what differs from
    // them.
    if (pInfo != nullptr) {
        c.dInfoGauche = pInfo->dRetraitGauche;
        c.dInfoPremiereLigne = pInfo->dRetraitPremiereLigne;
    }
    c.nBloc = nIdBloc(pBloc);
    if (c.nBloc == UINT32_MAX) return false;
    s.assign(reinterpret_cast<const char*>(&c), sizeof c);
    return true;
}

void CExportHtml::vCalculeCSS(IDocFormatCommunMDL* pCommun, IDocFormatBordureEtFondMDL* pBordures,
                              IDocFormatParagrapheMDL* pParagraphe, const STInfoStyleCSS* pInfo, CStyleCSSLight* pBloc,
                              STStyleConnu& st) {
    // Two records kept for every call, each brought back to a new one's state: A, and B as a
    // copy of the open block's record when there is one.
    CStyleCSSLight* pA = &m_clStyleA;
    CStyleCSSLight* pB = &m_clStyleB;
    pA->clCSS().vReinitialise();
    pB->clCSS().vReinitialise();
    // Borders are applied over the open block's, so sides that the format does not mention keep
    // the block's lines.
    if (pBloc != nullptr) pB->clCSS().bCopie(&pBloc->clCSS());
    IPseudoElementCSS* pCssA = pA->pGetCSS(1);
    IPseudoElementCSS* pCssB = pB->pGetCSS(1);
    bool bDefini = false;

    if (pCommun != nullptr) {
        // Right, centred and justified are written; other alignments add nothing and do not by
        // themselves make the style defined.
        switch (pCommun->nGetAlignement()) {
        case ALIGNEMENT_DROITE_DOC: pCssA->vSetTextAlign(3); bDefini = true; break;
        case ALIGNEMENT_CENTRE_DOC: pCssA->vSetTextAlign(2); bDefini = true; break;
        case ALIGNEMENT_JUSTIFIE_DOC: pCssA->vSetTextAlign(4); bDefini = true; break;
        default: break;
        }
    }
    if (pBordures != nullptr) {
        // Border objects make the result defined even if they draw nothing, so the open block's
        // CSS held by B still takes part.
        bDefini = true;
        vAppliqueBordures(pBordures, pCssB);
        if (IDocRemplissageMDL* pFond = pBordures->pGetRemplissage()) {
            DWORD dw = COULEUR_AUCUNE_DOC;
            pFond->dwGetCouleur(&dw);
            if (dw != COULEUR_INDEFINIE && dw != COULEUR_AUCUNE && dw != COULEUR_AUCUNE_DOC) {
                const LONG nType = pFond->nGetType();
                DWORD dwFond = dwResoutCouleur(dw, false);
                // Patterned fills become one plain colour. At type 22 the weight is kMotifs[7] =
                // 0.35, so w is 89 out of 256: a white ground under a black pattern gives (255 *
                // 167) >> 8 = 166 for each byte.
                if (nType >= 15 && nType <= 37) {
                    DWORD dwMotif = COULEUR_AUCUNE_DOC;
                    pFond->dwGetCouleurMotif(&dwMotif);
                    dwMotif = dwResoutCouleur(dwMotif, true);
                    dwFond = dwMelange(dwCouleurOuBlanc(dwFond), dwCouleurOuBlanc(dwMotif), kMotifs[nType - 15]);
                }
                pCssA->vSetBackgroundColor(dwFond);
                bDefini = true;
            }
        }
    }
    {
        CXYString<char> sLibre;
        if (pCommun != nullptr) {
            const double dGauche = dMicrometresVersPoints(double(pCommun->nGetRetraitGauche()));
            // Without a named style only a positive indent is written. With one, it is written
            // when it differs from the style's, even to bring it back to 0. 20000 micrometres give
            // "margin-left:56.7pt".
            const bool bEcrit = pInfo == nullptr ? dGauche > 0.0 : bNaNOuDifferent(dGauche, pInfo->dRetraitGauche);
            if (bEcrit) sLibre.nFormate("margin-left:%.1fpt", dGauche);
        }
        if (pParagraphe != nullptr) {
            const double dPremiere = dMicrometresVersPoints(double(pParagraphe->nGetRetraitPremiereLigne()));
            // The first-line indent is compared with the style's, or with 0 when there is none, so
            // a negative one is written. The ";" is added only after a margin: 5000 micrometres
            // alone give "text-indent:14.2pt;".
            if (bNaNOuDifferent(dPremiere, pInfo != nullptr ? pInfo->dRetraitPremiereLigne : 0.0)) {
                if (!sLibre.bVide()) sLibre.nAjoute(";");
                sLibre.nAjouteFormate("text-indent:%.1fpt;", dPremiere);
            }
        }
        if (!sLibre.bVide()) {
            const CXYString<char16_t> w(sLibre.psz());
            pCssA->vSetStyleLibre(w.psz());
            bDefini = true;
        }
    }

    st.bDefini = bDefini;
    // The uncached record is used again from call to call, so its texts and its clone from the
    // last computation are dropped before anything new is stored.
    st.sA8.vVide();
    st.sB8.vVide();
    if (st.pB != nullptr) st.pB->vRelease();
    st.pB = nullptr;
    if (!bDefini) return;
    // Each text is copied at once, because the second call may overwrite the shared record that
    // the first one answered. The clone is made exactly when sB8 is not empty, and bCalculeStyle
    // relies on that when it uses pB.
    st.sA8 = stCSSConnu(pA->clCSS()).sCSS8;
    st.sB8 = stCSSConnu(pB->clCSS()).sCSS8;
    if (!st.sB8.bVide()) st.pB = static_cast<CStyleCSSLight*>(pB->pClone());
}

// Splits a format's CSS into the element's part and the block's part, and answers whether the
// named style is known. When psBloc is given and empty, the border part goes there and *ppBloc is
// replaced by a clone the caller owns; otherwise both parts are joined in sElement. A known style
// with a heading level also sets m_nNiveauTitre, which vDebutParagraphe reads just after.
bool CExportHtml::bCalculeStyle(IDocFormatCommunMDL* pCommun, IDocFormatBordureEtFondMDL* pBordures,
                                IDocFormatParagrapheMDL* pParagraphe, const CXYString<char16_t>& sNomStyle,
                                CXYString<char>* psBloc, CStyleCSSLight** ppBloc, CXYString<char>& sElement,
                                CXYString<char>& sClasse) {
    sElement.vVide();
    sClasse.vVide();
    const STInfoStyleCSS* pInfo = pChercheStyle(sNomStyle);
    CStyleCSSLight* pBloc = ppBloc != nullptr ? *ppBloc : nullptr;

    // Paragraphs, rows and cells repeat a handful of formats: their CSS is computed once per
    // distinct set of values read (bounded; past it, every time).
    constexpr size_t kMaxConnus = 4096;
    // Doubles as a mark: if it still points to the uncached record after the lookup, nothing was
    // found or kept, and the style is computed below.
    const STStyleConnu* pConnu = &m_stStyleHorsCache;
    if (bCachesActifs() && bCleStyle(pCommun, pBordures, pParagraphe, pInfo, pBloc, m_sCleStyle)) {
        auto it = m_mapStyles.find(m_sCleStyle);
        if (it != m_mapStyles.end()) {
            pConnu = &it->second;
        } else if (m_mapStyles.size() < kMaxConnus) {
            STStyleConnu& st = m_mapStyles[m_sCleStyle];
            vCalculeCSS(pCommun, pBordures, pParagraphe, pInfo, pBloc, st);
            pConnu = &st;
        }
    }
    if (pConnu == &m_stStyleHorsCache) vCalculeCSS(pCommun, pBordures, pParagraphe, pInfo, pBloc, m_stStyleHorsCache);

    // The UTF-8 of "A;B" is the UTF-8 of A, ";", then that of B: the ';' parts any pair.
    if (pConnu->bDefini) {
        const CXYString<char>& sA8 = pConnu->sA8;
        const CXYString<char>& sB8 = pConnu->sB8;
        if (psBloc != nullptr && psBloc->bVide()) {
            if (!sB8.bVide()) {
                *psBloc = sB8;
                if (ppBloc != nullptr) {
                    // The record given up is released before its pointer is replaced. Each caller
                    // receives its own clone, so releasing it does not affect the cached one.
                    if (*ppBloc != nullptr) (*ppBloc)->vRelease();
                    *ppBloc = static_cast<CStyleCSSLight*>(pConnu->pB->pClone());
                }
            }
            sElement = sA8;
        } else {
            sElement = sA8;
            if (!sA8.bVide() && !sB8.bVide()) sElement.nAjoute(";");
            sElement.nAjouteChaine(sB8);
        }
    }

    if (pInfo == nullptr) return false;
    sClasse = pInfo->sClasse;
    if (pInfo->nNiveauTitre != -1) {
        m_nNiveauTitre = pInfo->nNiveauTitre;
    } else {
        // A style without a heading level may have a companion named after it with "EXT" added:
        // for "Corps" the class of "CorpsEXT" is used when that style exists.
        CXYString<char16_t> sExt;
        sExt.nFormate(u"%sEXT", sNomStyle.psz());
        if (const STInfoStyleCSS* pExt = pChercheStyle(sExt)) sClasse = pExt->sClasse;
    }
    return true;
}

// Reads all properties in one go, so that the values can serve both as a cache key and as the
// source of the CSS. A flag beside each value tells whether the reader answered.
void CExportHtml::vLitRecup(CImplRecupFormatTexteExportHtml* pRecup, STLectureRecup& st) {
    st.sPolice.vVide();
    BOOL b = pRecup->bGetPolice(&st.sPolice);
    if (!b) b = pRecup->bGetPolice2(&st.sPolice);
    if (!b) b = pRecup->bGetPolice3(&st.sPolice);
    if (!b) b = pRecup->bGetPolice4(&st.sPolice);
    STLectureRecup::STValeurs& v = st.stValeurs;
    // The bytes of this record are compared as a key in pCSSRun, so none may be left undefined.
    std::memset(&v, 0, sizeof v);
    // A reader that answers TRUE with an empty name counts as giving no font, so no empty font
    // family is written.
    v.bPolice = b && !st.sPolice.bVide();
    v.bImplicite = bEcritValeursImplicites() != FALSE;
    // Read into locals: the packed record's members are not aligned for the getters.
    double d = 0.0;
    v.bTaille = pRecup->bGetTaille(&d) != FALSE;
    v.dTaille = d;
    // One value travels through the getters, as a reader that answers without writing leaves it.
    LONG n = 0;
    v.bGras = pRecup->bGetGras(&n) != FALSE;
    v.nGras = n;
    v.bItalique = pRecup->bGetItalique(&n) != FALSE;
    v.nItalique = n;
    // The values of these three getters are dropped; only their answers are kept, since they make
    // the format defined without setting any property.
    LONG nInutile = 0;
    v.bValeur8 = pRecup->bGetValeur8(&nInutile) != FALSE;
    v.bValeur9 = pRecup->bGetValeur9(&nInutile) != FALSE;
    v.bSoulignement = pRecup->bGetSoulignement(&n) != FALSE;
    v.nSoulignement = n;
    v.bBarre = pRecup->bGetBarre(&n) != FALSE;
    v.nBarre = n;
    DWORD dw = COULEUR_AUCUNE_DOC;
    v.bCouleur = pRecup->bGetCouleur(&dw) != FALSE;
    v.dwCouleur = dw;
    dw = COULEUR_AUCUNE_DOC;
    v.bFond = pRecup->bGetCouleurFond(&dw) != FALSE;
    v.dwFond = dw;
    v.bPosition = pRecup->bGetPositionVerticale(&n) != FALSE;
    v.nPosition = n;
    v.bValeur15 = pRecup->bGetValeur15(&nInutile) != FALSE;
}

// Answers whether the reader gave anything at all. That can be true while no property was set: for
// instance a weight of 0 when defaults are not to be written explicitly.
bool CExportHtml::bRemplitDepuisLecture(const STLectureRecup& st, IPseudoElementCSS* pCSS) {
    const STLectureRecup::STValeurs& v = st.stValeurs;
    const bool bImplicite = v.bImplicite != 0;
    bool bDefini = false;
    if (v.bPolice) {
        pCSS->vSetFontFamily(st.sPolice.psz());
        bDefini = true;
    }
    if (v.bTaille) {
        pCSS->vSetFontSize(eUNITCSS_PT, v.dTaille);
        bDefini = true;
    }
    if (v.bGras) {
        if (v.nGras != 0) pCSS->vSetFontWeight(2);
        else if (bImplicite) pCSS->vSetFontWeight(1);
        bDefini = true;
    }
    if (v.bItalique) {
        if (v.nItalique != 0) pCSS->vSetFontStyle(2);
        else if (bImplicite) pCSS->vSetFontStyle(1);
        bDefini = true;
    }
    if (v.bValeur8) bDefini = true;
    if (v.bValeur9) bDefini = true;
    if (v.bSoulignement) {
        if (v.nSoulignement != SOULIGNEMENT_AUCUN_DOC) pCSS->vSetTextDecoration(2);
        else if (bImplicite) pCSS->vSetTextDecoration(1);
        bDefini = true;
    }
    if (v.bBarre) {
        if (v.nBarre != 0) pCSS->vSetTextDecoration(4);
        else if (bImplicite) pCSS->vSetTextDecoration(1);
        bDefini = true;
    }
    if (v.bCouleur) {
        // The automatic colour is written only when defaults are to be explicit; otherwise the
        // text inherits its colour from the paragraph.
        if (bImplicite || v.dwCouleur != COULEUR_AUTO_DOC) pCSS->vSetColor(dwResoutCouleur(v.dwCouleur, true));
        bDefini = true;
    }
    if (v.bFond) {
        pCSS->vSetBackgroundColor(dwResoutCouleur(v.dwFond, false));
        bDefini = true;
    }
    if (v.bPosition) {
        if (v.nPosition == 1) pCSS->vSetVerticalAlign(4);
        else if (v.nPosition == 2) pCSS->vSetVerticalAlign(3);
        else if (v.nPosition == 0 && bImplicite) pCSS->vSetVerticalAlign(2);
        bDefini = true;
    }
    if (v.bValeur15) bDefini = true;
    return bDefini;
}

bool CExportHtml::bRemplitDepuisRecup(CImplRecupFormatTexteExportHtml* pRecup, IPseudoElementCSS* pCSS) {
    if (pRecup == nullptr || pCSS == nullptr) return false;
    // A reading of its own, so the buffer that pCSSRun keeps between runs is not disturbed. No
    // lookup is made here: the style sheet handles each style once.
    STLectureRecup st;
    vLitRecup(pRecup, st);
    return bRemplitDepuisLecture(st, pCSS);
}

const CExportHtml::STCSSConnu* CExportHtml::pCSSRun(CImplRecupFormatTexteExportHtml* pRecup) {
    // Runs repeat a handful of formats: the CSS of each set of values read is looked up once.
    constexpr size_t kMaxConnus = 4096;
    // Null is a valid answer, meaning the format defines nothing, and it is kept in the map like
    // any other so that such a format is not examined again.
    vLitRecup(pRecup, m_stLecture);
    const STLectureRecup& st = m_stLecture;
    // The fixed-size values come first and include the font flag, so the name that may follow
    // cannot be confused with them. Its length is doubled because the key is in bytes and the name
    // in 16-bit units.
    m_sCleRun.assign(reinterpret_cast<const char*>(&st.stValeurs), sizeof st.stValeurs);
    if (st.stValeurs.bPolice)
        m_sCleRun.append(reinterpret_cast<const char*>(st.sPolice.psz()), size_t(st.sPolice.nLongueur()) * 2);
    auto it = bCachesActifs() ? m_mapRuns.find(m_sCleRun) : m_mapRuns.end();
    if (it != m_mapRuns.end()) return it->second;
    CStyleCSSLight* pStyle = &m_clStyleTexte;
    pStyle->clCSS().vReinitialise();
    const STCSSConnu* pCSS = nullptr;
    if (bRemplitDepuisLecture(st, pStyle->pGetCSS(1))) pCSS = &stCSSConnu(pStyle->clCSS());
    // A record outside the CSS cache is made again at its next use: not kept here.
    if (pCSS != &m_stCSSHorsCache && m_mapRuns.size() < kMaxConnus && bCachesActifs())
        m_mapRuns.emplace(m_sCleRun, pCSS);
    return pCSS;
}

// ---------------------------------------------------------------------------------------------
// Paragraphs and runs.

void CExportHtml::vDebutParagraphe(IDocParagrapheMDL* pParagraphe) {
    // Opens a paragraph: it prepares the tab grid, computes the style, changes the border block if
    // needed, then writes the opening tag. The block must be settled before the tag because the
    // div encloses the paragraph. vFinParagraphe relies on the heading level left here to write
    // the matching closing tag.
    IDocFormatParagrapheMDL* pFormat = pParagraphe != nullptr ? pParagraphe->pGetFormat() : nullptr;
    vCreeGrilleTabulation(m_pDocument, pFormat);
    m_nEcrits = 0;
    m_sNomStyleParagraphe.vVide();
    if (pFormat != nullptr) pFormat->sGetNomStyle(&m_sNomStyleParagraphe);
    CXYString<char16_t> sNom = m_sNomStyleParagraphe;
    // The default name serves for the style computation only. The member keeps the paragraph's own
    // name, which vEcritTexte compares with the character style of each run.
    if (sNom.bVide()) sNom = m_sStyleParagrapheDefaut;

    CXYString<char> sBloc, sStyle, sClasse;
    const bool bClasse = bCalculeStyle(pFormat, pFormat, pFormat, sNom, &sBloc, &m_pStyleBloc, sStyle, sClasse);
    // Consecutive paragraphs with the same border CSS stay in the same div, so the borders
    // surround the group and not each paragraph. A different CSS closes the div, and an empty one
    // opens no other.
    if (!(sBloc == m_sStyleBloc)) {
        vFermeBloc();
        if (!sBloc.bVide()) {
            m_sStyleBloc = sBloc;
            pSortie()->nPrintfA("<div style=\"%s\">\r\n", sAttribut(sBloc).psz());
        }
    }
    // Without a known style no class resets the browser's own paragraph margins, so they are set
    // to 0 inline, before the format's own declarations, which can then override them.
    if (!bClasse) {
        vEcritBrut("<p style=\"margin:0;", 19);
        vEcritAttribut(sStyle.psz());
        vEcritBrut("\">", 2);
    } else if (m_nNiveauTitre > 0) {
        if (sStyle.bVide())
            pSortie()->nPrintfA("<h%d class=\"%s\">", int(m_nNiveauTitre), sAttribut(sClasse).psz());
        else
            pSortie()->nPrintfA("<h%d class=\"%s\" style=\"%s\">", int(m_nNiveauTitre), sAttribut(sClasse).psz(),
                                sAttribut(sStyle).psz());
    } else {
        if (sStyle.bVide())
            pSortie()->nPrintfA("<p class=\"%s\">", sAttribut(sClasse).psz());
        else
            pSortie()->nPrintfA("<p class=\"%s\" style=\"%s\">", sAttribut(sClasse).psz(), sAttribut(sStyle).psz());
    }
    if (pFormat != nullptr && pFormat->nGetNumerotation() != 0) {
        vCreeListeNumerotation();
        vCreeVisiteurNumerotation();
        // The lists of this writer give no labels: nothing is pending.
        m_pListeNumerotation->pGetLibelle(pFormat->nGetNumerotation());
        // In a table the label is asked for at once; elsewhere it waits for the first text run.
        if (m_bDansTableau) vEcritLibelleEnAttente();
    }
}

// Same result as vDebutParagraphe, with the markup taken from a map. The caller's bytes must cover
// everything the paragraph's format contributes, since two paragraphs with equal keys receive the
// same opening text.
void CExportHtml::vDebutParagrapheCle(IDocParagrapheMDL* pParagraphe, const void* pCle, size_t nCle) {
    // Bounded: past it, paragraphs are made each time.
    constexpr size_t kMaxConnus = 4096;
    // An open block or a default style would change the markup without showing in the caller's
    // key, so such paragraphs are made in the ordinary way.
    const bool bHorsBloc = m_pStyleBloc == nullptr && m_sStyleBloc.bVide() && m_sStyleParagrapheDefaut.bVide();
    if (!bCachesActifs() || pCle == nullptr || pParagraphe == nullptr || !bHorsBloc) {
        vDebutParagraphe(pParagraphe);
        return;
    }
    // The few keys met last first, then the map.
    const std::string* psTexte = nullptr;
    for (const STDerniereCellule& st : m_tabDerniersParagraphes)
        if (st.psTexte != nullptr && st.sCle.size() == nCle && std::memcmp(st.sCle.data(), pCle, nCle) == 0) {
            psTexte = st.psTexte;
            break;
        }
    if (psTexte == nullptr) {
        m_sCleParagraphe.assign(static_cast<const char*>(pCle), nCle);
        const auto it = m_mapParagraphes.find(m_sCleParagraphe);
        if (it != m_mapParagraphes.end()) {
            psTexte = &it->second;
            // The few last entries are replaced in turn. They point to texts inside the map, which
            // must therefore stay in place while the exporter lives.
            STDerniereCellule& st = m_tabDerniersParagraphes[m_nDernierParagraphe++ % std::size(m_tabDerniersParagraphes)];
            st.sCle = m_sCleParagraphe;
            st.psTexte = psTexte;
        }
    }
    if (psTexte != nullptr) {
        // What vDebutParagraphe does for such a paragraph outside any block.
        vCreeGrilleTabulation(m_pDocument, pParagraphe->pGetFormat());
        m_nEcrits = 0;
        m_sNomStyleParagraphe.vVide();
        vEcritBrut(psTexte->data(), int(psTexte->size()));
        return;
    }
    m_sCleParagraphe.assign(static_cast<const char*>(pCle), nCle);
    // Made as always, and kept when it opened no block and wrote within the gathered block.
    const int nAvant = m_nTampon;
    const uint64_t nVidages = m_nVidages;
    vDebutParagraphe(pParagraphe);
    if (m_pTampon != nullptr && m_nVidages == nVidages && m_nTampon >= nAvant && m_pStyleBloc == nullptr &&
        m_sStyleBloc.bVide() && m_sNomStyleParagraphe.bVide() && m_mapParagraphes.size() < kMaxConnus &&
        (pParagraphe->pGetFormat() == nullptr || pParagraphe->pGetFormat()->nGetNumerotation() == 0))
        m_mapParagraphes.emplace(m_sCleParagraphe, std::string(m_pTampon + nAvant, size_t(m_nTampon - nAvant)));
}

// An empty paragraph receives a non-breaking blank, without which a browser would give it no line
// height. It is written before the span closes so that it takes the run's font size.
void CExportHtml::vFinParagraphe(IDocParagrapheMDL*, intptr_t, BOOL bVide) {
    if (bVide) vEcritBrut("&nbsp;", 6);
    vFermeSpan();
    // The level chosen at the opening decides between </p> and </hN>; it is then reset to -1 so
    // that the next paragraph does not become a heading.
    if (m_nNiveauTitre <= 0)
        vEcritBrut("</p>\r\n", 6);
    else
        pSortie()->nPrintfA("</h%d>\r\n", int(m_nNiveauTitre));
    m_nNiveauTitre = -1;
    m_sNomStyleParagraphe.vVide();
    // Only a grid of exactly the base class is kept for the next paragraph, since a derived one
    // may hold this paragraph's tab stops. The others are deleted.
    if (m_pGrille != nullptr && m_pGrilleLibre == nullptr && typeid(*m_pGrille) == typeid(CGrilleTabulationExportHtml))
        m_pGrilleLibre = m_pGrille;
    else
        delete m_pGrille;
    m_pGrille = nullptr;
    m_nIndexTabulation = 0;
}

void CExportHtml::vEcritLibelleEnAttente() {
    CVisiteurNumerotationExportHtml* p = m_pVisiteurNumerotation;
    if (p == nullptr || !p->m_bEnAttente) return;
    // Cleared before writing, so a label is written once even though several calls may ask for it.
    p->m_bEnAttente = false;
    if (p->m_pImage != nullptr) {
        // The repeat count comes from the document: it is brought between 1 and 64 so that it can
        // neither drop the picture nor flood the page.
        const LONG n = p->m_nRepetitions < 1 ? 1 : (p->m_nRepetitions > 64 ? 64 : p->m_nRepetitions);
        for (LONG i = 0; i < n; ++i) bDessin(p->m_pImage);
    } else {
        vEcritTexte(p->m_sTexte, nullptr);
    }
    // What separates the label from the text: a tab-like span for 0 and 1, a blank for 2, nothing
    // for other values.
    if (p->m_nA == 0 || p->m_nA == 1)
        vEcritBrut("<span class=\"xtab\"></span>", 26);
    else if (p->m_nA == 2)
        vEcritBrut("&nbsp;", 6);
}

void CExportHtml::vElementTexte(IDocElementFluxTexteMDL* pElement) {
    if (pElement == nullptr) return;
    switch (pElement->nGetTypeTexte()) {
    case TYPE_TEXTE_RUN: {
        vEcritLibelleEnAttente();
        CXYString<char16_t> s;
        pElement->sGetTexte(&s);
        vEcritTexte(s, pElement->pGetFormat());
        break;
    }
    case TYPE_TEXTE_SAUT_LIGNE:
    case TYPE_TEXTE_SAUT_LIGNE_BIS:
        vEcritBrut("<br />", 6);
        // Tab stops are measured from the start of the line, so the column count starts again.
        m_nEcrits = 0;
        break;
    case TYPE_TEXTE_TABULATION: {
        LONG nPosition = 0, nGenre = 0;
        // A stop known to the grid is reached by writing fill characters up to its position: at 40
        // with 12 already counted, 28 are written and the count becomes 40. If the text is already
        // past the stop nothing is written, but the stop is used up all the same. In a table, or
        // once the stops are exhausted, a fixed-width span stands in.
        if (!m_bDansTableau && m_pGrille != nullptr && m_nIndexTabulation < m_pGrille->nGetNbTabulations() &&
            m_pGrille->bGetTabulation(m_nIndexTabulation, &nPosition, &nGenre)) {
            const char* pszRemplissage = "&nbsp;";
            switch (nGenre) {
            case 1: case 4: case 5: pszRemplissage = "."; break;
            case 2: pszRemplissage = "-"; break;
            case 3: pszRemplissage = "_"; break;
            default: break;
            }
            // A stop far beyond the text would write without end: at most one line's worth.
            int64_t n = int64_t(nPosition) - m_nEcrits;
            if (n > 1024) n = 1024;
            for (int64_t i = 0; i < n; ++i) pSortie()->nPrintfA("%s", pszRemplissage);
            if (n > 0) m_nEcrits += int(n);
            ++m_nIndexTabulation;
        } else {
            vEcritBrut("<span class=\"xtab\"></span>", 26);
        }
        break;
    }
    case TYPE_TEXTE_SYMBOLE: {
        CXYString<char16_t> sPolice;
        pElement->sGetPoliceSymbole(&sPolice);
        // The face goes into a CSS value inside an attribute: characters that would end
        // either are left out.
        CXYString<char16_t> sFace;
        for (int i = 0; i < sPolice.nLongueur(); ++i) {
            const char16_t c = sPolice[i];
            if (c < 0x20 || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'&' || c == u';' ||
                c == u'{' || c == u'}')
                continue;
            sFace.nAjouteN(&c, 1);
        }
        const char16_t c = pElement->nGetCaractereSymbole();
        CXYString<char16_t> sCar;
        // A zero character gives an empty text, so the span is written with no content.
        if (c != 0) sCar.nAjouteN(&c, 1);
        const CXYString<char> sCar8 = sUTF8(sCar);
        CXYString<char> sCarEchappe;
        vEchappeAttribut(sCar8.psz(), sCarEchappe);
        pSortie()->nPrintfA("<span style=\"font-family:%s\">%s</span>", sUTF8(sFace).psz(), sCarEchappe.psz());
        ++m_nEcrits;
        break;
    }
    default: break;
    }
}

bool CExportHtml::bCachesActives() { return bCachesActifs(); }

// On return p8 points into m_sTexte8 or into sLong, so it is valid only until the next conversion
// and while the caller's sLong lives. An empty text gives an empty string and 0. The string ps,
// when given, saves making a copy on the long road.
void CExportHtml::vVersUTF8(const char16_t* p, int n, const CXYString<char16_t>* ps, const char*& p8, int& n8,
                            CXYString<char>& sLong) {
    // Converted into a buffer kept from run to run (an over-long text as sUTF8 does it).
    p8 = "";
    n8 = 0;
    bool bTampon = n > 0 && int64_t(n) * 3 < CXYString<char>::kMaxUnites;
    // The buffer only grows, so after a few runs most conversions allocate nothing.
    if (bTampon && m_sTexte8.size() < size_t(n) * 3) {
        try {
            m_sTexte8.resize(size_t(n) * 3);
        } catch (const std::bad_alloc&) {
            bTampon = false; // the string's own conversion says what is refused
        }
    }
    if (bTampon) {
        n8 = int(nVersUTF8(p, n, reinterpret_cast<unsigned char*>(m_sTexte8.data())));
        p8 = m_sTexte8.data();
    } else if (n > 0) {
        if (ps != nullptr) {
            sLong = sUTF8(*ps);
        } else {
            CXYString<char16_t> w;
            w.nAffecteN(p, n);
            sLong = sUTF8(w);
        }
        p8 = sLong.psz();
        n8 = sLong.nLongueur();
    }
}

// A null CSS leaves the open span as it is. Spans are compared by CSS text and not by format, so
// neighbouring runs with different formats but the same CSS share one span.
void CExportHtml::vSpanRun(const STCSSConnu* pCSS) {
    if (pCSS == nullptr) return;
    const STCSSConnu& stCSS = *pCSS;
    // A format whose CSS is empty closes the open span and opens none.
    if (stCSS.sCSS.bVide()) {
        vFermeSpan();
    } else if (!(m_sSpanOuvert == stCSS.sCSS)) {
        vFermeSpan();
        // The hottest markup of a document, written once per format change.
        vEcritBrut(stCSS.sOuvreSpan.data(), int(stCSS.sOuvreSpan.size()));
        m_sSpanOuvert = stCSS.sCSS;
    }
}

// Writes one run: conversion, then the span its format calls for, then the escaped text. A format
// with a known character style gets a class span; any other is turned into inline CSS; without a
// format, as for a numbering label, the text goes into whatever span is open.
void CExportHtml::vEcritTexte(const CXYString<char16_t>& sTexte, IDocFormatTexteMDL* pFormat) {
    CXYString<char> sLong;
    const char* p8 = "";
    int n8 = 0;
    vVersUTF8(sTexte.psz(), sTexte.nLongueur(), &sTexte, p8, n8, sLong);
    m_bFormatLuConnu = false;
    CXYString<char16_t> sStyleCar;
    if (pFormat != nullptr) pFormat->sGetNomStyle(&sStyleCar, 0);
    const STInfoStyleCSS* pInfo = sStyleCar.bVide() ? nullptr : pChercheStyle(sStyleCar);
    if (pInfo != nullptr) {
        // A run whose character style bears the paragraph's own style name needs no span of its
        // own, nor does one whose class span is already open.
        if (!(sStyleCar == m_sNomStyleParagraphe) && !(m_sSpanOuvert == sStyleCar)) {
            vFermeSpan();
            pSortie()->nPrintfA("<span class=\"%s\">", sAttribut(pInfo->sClasse).psz());
            m_sSpanOuvert = sStyleCar;
        }
    } else if (pFormat != nullptr) {
        // Known formats skip the reader; the others are read, and kept when their CSS is.
        constexpr size_t kMaxConnus = 4096;
        const bool bCle = bCachesActifs() && bCleFormatTexte(pFormat, m_sCleFormat);
        auto it = bCle ? m_mapFormats.find(m_sCleFormat) : m_mapFormats.end();
        CImplRecupFormatTexteExportHtml* pRecup = nullptr;
        const STCSSConnu* pCSS = nullptr;
        bool bLu = false;
        if (it != m_mapFormats.end()) {
            pCSS = it->second;
            bLu = true;
            m_bFormatLuConnu = true;
        } else if ((pRecup = pCreeRecupFormatTexte(pFormat)) != nullptr) {
            pCSS = pCSSRun(pRecup);
            bLu = true;
            // A pointer to the uncached record is not kept, because its contents change at the
            // next uncached format. A null result is kept: it means the format adds nothing.
            if (bCle && pCSS != &m_stCSSHorsCache && m_mapFormats.size() < kMaxConnus) {
                m_mapFormats.emplace(m_sCleFormat, pCSS);
                m_bFormatLuConnu = true;
            }
        }
        if (bLu) vSpanRun(pCSS);
        m_pFormatLu = pCSS;
        delete pRecup;
    }
    // Counts UTF-8 bytes before escaping, so the replacements do not move the tab stops: "a&b"
    // counts 3 although it is written as 7 characters.
    m_nEcrits += n8;
    vEcritTexteEchappe(p8, n8);
}

// The caller must have made sure that the block has at least 9 n + 16 bytes free, as nothing is
// checked here. Answers the UTF-8 length before escaping, the same count vEcritTexte adds to
// m_nEcrits, and the bytes written must equal those of vEcritTexteEchappe.
int CExportHtml::nEcritTexteDirect(const char16_t* p, int n) {
    unsigned char* const q0 = reinterpret_cast<unsigned char*>(m_pTampon + m_nTampon);
    unsigned char* q = q0;
    int n8 = 0;
    if (n == 1 && p[0] == u' ') {
        // A text that is one blank.
        std::memcpy(q, "&nbsp;", 6);
        m_nTampon += 6;
        return 1;
    }
    const auto vAjoute = [&q](const char* psz, size_t nLong) {
        std::memcpy(q, psz, nLong);
        q += nLong;
    };
    int i = 0;
    for (;;) {
#if defined(__SSE2__)
        // Sixteen units at a time, written whole, up to the first that is not ASCII, has a
        // replacement or starts a pair of blanks (the next unit is looked at too). A unit from
        // U+0100 up packs to 0xFF, from U+8000 up to 0: both stop too (a true 0 is written
        // the same by the loop below). The room of nine bytes a unit holds the sixteen.
        while (i + 17 <= n) {
            const __m128i o = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)),
                                               _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8)));
            // The same text one unit further on: comparing both for blanks marks the first blank
            // of each pair. This is why the loop requires 17 units and not 16.
            const __m128i oSuivant = _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1)),
                                                      _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 9)));
            auto egal = [&o](char c) { return _mm_cmpeq_epi8(o, _mm_set1_epi8(c)); };
            const __m128i vBlanc = _mm_set1_epi8(' ');
            const __m128i vMarques = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(egal('&'), egal('>')), _mm_or_si128(egal('<'), egal('['))),
                _mm_or_si128(_mm_or_si128(egal('('), _mm_and_si128(egal(' '), _mm_cmpeq_epi8(oSuivant, vBlanc))),
                             _mm_or_si128(_mm_cmplt_epi8(o, _mm_setzero_si128()), egal(0))));
            // All sixteen bytes are stored even when a mark was found; q then advances only over
            // the good ones, and what follows overwrites the rest.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), o);
            const unsigned nMasque = unsigned(_mm_movemask_epi8(vMarques));
            if (nMasque != 0) {
                const int nLong = __builtin_ctz(nMasque);
                q += nLong;
                n8 += nLong;
                i += nLong;
                break;
            }
            q += 16;
            n8 += 16;
            i += 16;
        }
        // The same eight units at a time for what is left of a short text.
        if (i + 17 > n && i + 9 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i o = _mm_packus_epi16(v, v);
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i oSuivant = _mm_packus_epi16(v1, v1);
            auto egal = [&o](char c) { return _mm_cmpeq_epi8(o, _mm_set1_epi8(c)); };
            const __m128i vMarques = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(egal('&'), egal('>')), _mm_or_si128(egal('<'), egal('['))),
                _mm_or_si128(_mm_or_si128(egal('('), _mm_and_si128(egal(' '), _mm_cmpeq_epi8(oSuivant, _mm_set1_epi8(' ')))),
                             _mm_or_si128(_mm_cmplt_epi8(o, _mm_setzero_si128()), egal(0))));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(q), o);
            // The added bit 8 makes the count 8 when none of the eight units is marked, and keeps
            // the bit scan from receiving 0. The packing repeats the eight bytes, so the upper
            // half of the mask says nothing new and a mark in the lower half is found first.
            const unsigned nMasque = unsigned(_mm_movemask_epi8(vMarques)) | 0x100u;
            const int nLong = __builtin_ctz(nMasque);
            q += nLong;
            n8 += nLong;
            i += nLong;
        }
#endif
        if (i >= n) break;
        uint32_t c = p[i];
        if (c < 0x80) {
            switch (c) {
            case '&': vAjoute("&amp;", 5); break;
            case '>': vAjoute("&gt;", 4); break;
            case '<': vAjoute("<wbr>&lt;", 9); break;
            case '[': vAjoute("<wbr>[", 6); break;
            case '(': vAjoute("<wbr>(", 6); break;
            case ' ':
                // Two source bytes are counted although seven are written, and continue avoids the
                // single step after the switch.
                if (i + 1 < n && p[i + 1] == u' ') {
                    vAjoute(" &nbsp;", 7);
                    n8 += 2;
                    i += 2;
                    continue;
                }
                *q++ = ' ';
                break;
            default: *q++ = static_cast<unsigned char>(c); break;
            }
            ++n8;
            ++i;
            continue;
        }
        // As nVersUTF8 (a lone surrogate becomes U+FFFD).
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[i + 1]) - 0xDC00);
            i += 2;
            *q++ = static_cast<unsigned char>(0xF0 | (c >> 18));
            *q++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
            *q++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            *q++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
            n8 += 4;
            continue;
        }
        ++i;
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        if (c < 0x800) {
            *q++ = static_cast<unsigned char>(0xC0 | (c >> 6));
            n8 += 2;
        } else {
            *q++ = static_cast<unsigned char>(0xE0 | (c >> 12));
            *q++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
            n8 += 3;
        }
        *q++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
    // The block's length moves once, at the end, so that it never covers a half-written text.
    m_nTampon += int(q - q0);
    return n8;
}

// For a run whose CSS is already known, so no format is read. pCSS must be null or point to a
// record that is still valid, such as an entry of the CSS map.
void CExportHtml::vEcritTexteConnu(const char16_t* p, int n, const STCSSConnu* pCSS) {
    vEcritLibelleEnAttente();
    // Most texts are converted and escaped in one pass, straight into the gathered block (room
    // for nine bytes a unit, the longest replacement).
    if (n > 0 && m_pTampon != nullptr && m_pSortie != nullptr && int64_t(n) * 9 + 16 <= kTailleTampon) {
        // The span goes first because its tags use room in the same block; measuring the room
        // before them could leave too little for the unchecked writes that follow.
        vSpanRun(pCSS);
        if (int64_t(n) * 9 + 16 > kTailleTampon - m_nTampon) vVideTampon();
        m_nEcrits += nEcritTexteDirect(p, n);
        return;
    }
    // Very long texts, or an export without a block, take the general road: conversion into a
    // buffer, then escaping through vEcritBrut.
    CXYString<char> sLong;
    const char* p8 = "";
    int n8 = 0;
    vVersUTF8(p, n, nullptr, p8, n8, sLong);
    vSpanRun(pCSS);
    m_nEcrits += n8;
    vEcritTexteEchappe(p8, n8);
}

// Takes UTF-8 and writes unchanged stretches in one call each, between replacements. Working on
// bytes is correct because every byte of a multi-byte character is 0x80 or more and cannot be
// taken for one of the ASCII characters replaced here.
void CExportHtml::vEcritTexteEchappe(const char* p, int n) {
    if (p == nullptr || n <= 0) return;
    if (n == 1 && p[0] == ' ') {
        vEcritBrut("&nbsp;", 6);
        return;
    }
    int nDebut = 0;
    for (int i = 0; i < n; ++i) {
#if defined(__SSE2__)
        // Sixteen bytes at a time up to a byte to replace or a pair of spaces.
        while (i + 17 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i vSuivant = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 1));
            const __m128i vBlanc = _mm_set1_epi8(' ');
            const __m128i vMarques = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>'))),
                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('[')))),
                _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('(')),
                             _mm_and_si128(_mm_cmpeq_epi8(v, vBlanc), _mm_cmpeq_epi8(vSuivant, vBlanc))));
            const int nMasque = _mm_movemask_epi8(vMarques);
            if (nMasque == 0) {
                i += 16;
                continue;
            }
            // Lands on the first marked byte, which the code below then examines. When no mark is
            // found and fewer than 17 bytes are left, the loop ends at the same code and goes on
            // byte by byte.
            i += __builtin_ctz(unsigned(nMasque));
            break;
        }
        if (i >= n) break;
#endif
        if (!kOctetsEchappes.t[static_cast<unsigned char>(p[i])]) continue;
        const char* pszRemplace = nullptr;
        int nRemplace = 0;
        int nConsomme = 1;
        switch (p[i]) {
        case '&': pszRemplace = "&amp;", nRemplace = 5; break;
        case '>': pszRemplace = "&gt;", nRemplace = 4; break;
        case '<': pszRemplace = "<wbr>&lt;", nRemplace = 9; break;
        case '[': pszRemplace = "<wbr>[", nRemplace = 6; break;
        case '(': pszRemplace = "<wbr>(", nRemplace = 6; break;
        case ' ':
            // A single blank has no replacement and stays in the pending stretch; only a pair is
            // rewritten.
            if (i + 1 < n && p[i + 1] == ' ') {
                pszRemplace = " &nbsp;", nRemplace = 7;
                nConsomme = 2;
            }
            break;
        default: break;
        }
        if (pszRemplace == nullptr) continue;
        if (i > nDebut) vEcritBrut(p + nDebut, i - nDebut);
        vEcritBrut(pszRemplace, nRemplace);
        i += nConsomme - 1;
        nDebut = i + 1;
    }
    if (n > nDebut) vEcritBrut(p + nDebut, n - nDebut);
}

// ---------------------------------------------------------------------------------------------
// Links and bookmarks.

namespace {
// The link's text as an escaped attribute value, empty for a null link. The opening and the
// closing both test it, so the two tags balance as long as the link gives the same text both
// times.
CXYString<char> sTexteLien(IDocObjetLienMDL* p) {
    CXYString<char16_t> s;
    if (p != nullptr) p->sGetTexte(&s);
    CXYString<char> t;
    vEchappeAttribut(sUTF8(s).psz(), t);
    return t;
}
} // namespace

void CExportHtml::vDebutLien(IDocObjetLienMDL* pLien) {
    const CXYString<char> s = sTexteLien(pLien);
    if (!s.bVide()) pSortie()->nPrintfA("<a href=\"%s\">", s.psz());
}
void CExportHtml::vFinLien(IDocObjetLienMDL* pLien) {
    if (!sTexteLien(pLien).bVide()) vEcritBrut("</a>", 4);
}
void CExportHtml::vSignet(IDocObjetLienMDL* pSignet) {
    const CXYString<char> s = sTexteLien(pSignet);
    if (!s.bVide()) pSortie()->nPrintfA("<a name=\"%s\"></a>", s.psz());
}

// ---------------------------------------------------------------------------------------------
// Tables.

void CExportHtml::vDebutTableau(IDocTableauMDL* pTableau) {
    // Opens a table. The paragraph block is closed first so that the table does not end up inside
    // its div.
    m_bDansTableau = TRUE;
    vFermeBloc();
    IDocFormatTableauMDL* pFormat = pTableau != nullptr ? pTableau->pGetFormat() : nullptr;
    CXYString<char16_t> sNom;
    if (pFormat != nullptr) pFormat->sGetNomStyle(&sNom);
    if (sNom.bVide()) sNom = m_sStyleTableauDefaut;
    // Without a style of its own the table takes the default table style, and failing that the
    // default paragraph style.
    if (sNom.bVide()) sNom = m_sStyleParagrapheDefaut;
    // Released before the style is computed, so the table's borders start from an empty record and
    // not from the last paragraph's block.
    if (m_pStyleBloc != nullptr) m_pStyleBloc->vRelease();
    m_pStyleBloc = nullptr;
    CXYString<char> sBloc, sStyle, sClasse;
    const bool bClasse = bCalculeStyle(pFormat, pFormat, nullptr, sNom, &sBloc, &m_pStyleBloc, sStyle, sClasse);
    // The border CSS is not written on the table: it is kept for vTexteDebutCellule, which puts it
    // on each cell.
    m_sStyleBordureTableau = sBloc;
    const CXYString<char> sC = sAttribut(sClasse), sS = sAttribut(sStyle);
    if (!bClasse && sStyle.bVide())
        vEcritBrut("<table cellspacing=\"0\" cellpadding=\"0\" width=\"auto\"><tbody>\r\n", 61);
    else if (!bClasse)
        pSortie()->nPrintfA("<table cellspacing=\"0\" cellpadding=\"0\" width=\"auto\" style=\"%s\">\r\n<tbody>\r\n",
                            sS.psz());
    else if (sStyle.bVide())
        pSortie()->nPrintfA("<table class=\"%s\" cellspacing=\"0\" cellpadding=\"0\" width=\"auto\"><tbody>\r\n",
                            sC.psz());
    else
        pSortie()->nPrintfA(
            "<table class=\"%s\" cellspacing=\"0\" cellpadding=\"0\" width=\"auto\" style=\"%s\">\r\n<tbody>\r\n",
            sC.psz(), sS.psz());
}

void CExportHtml::vDebutTableauCle(IDocTableauMDL* pTableau, const void* pCle, size_t nCle) {
    // Bounded: past it, tables are made each time.
    constexpr size_t kMaxConnus = 4096;
    // The default style names can change the markup without showing in the caller's key, so the
    // map is used only while both are empty.
    if (!bCachesActifs() || pCle == nullptr || pTableau == nullptr || !m_sStyleTableauDefaut.bVide() ||
        !m_sStyleParagrapheDefaut.bVide()) {
        vDebutTableau(pTableau);
        return;
    }
    // What every table opening does first.
    m_bDansTableau = TRUE;
    vFermeBloc();
    m_sCleTableau.assign(static_cast<const char*>(pCle), nCle);
    const auto it = m_mapTableaux.find(m_sCleTableau);
    if (it != m_mapTableaux.end()) {
        // What vDebutTableau does for such a table when it opens no block.
        if (m_pStyleBloc != nullptr) m_pStyleBloc->vRelease();
        m_pStyleBloc = nullptr;
        m_sStyleBordureTableau.vVide();
        vEcritBrut(it->second.data(), int(it->second.size()));
        return;
    }
    const int nAvant = m_nTampon;
    const uint64_t nVidages = m_nVidages;
    vDebutTableau(pTableau);
    // Same rule as for paragraphs: the text is taken back from the block only if no flush came
    // between, and only a table without borders is kept, since the short path above restores an
    // empty border state.
    if (m_pTampon != nullptr && m_nVidages == nVidages && m_nTampon >= nAvant && m_pStyleBloc == nullptr &&
        m_sStyleBordureTableau.bVide() && m_mapTableaux.size() < kMaxConnus)
        m_mapTableaux.emplace(m_sCleTableau, std::string(m_pTampon + nAvant, size_t(m_nTampon - nAvant)));
}

void CExportHtml::vFinTableau(IDocTableauMDL*) {
    vEcritBrut("</tbody>\r\n</table>\r\n", 20);
    m_bDansTableau = FALSE;
    // The table's borders belong to its cells: a paragraph after it whose format gives no
    // border objects would otherwise wear them as a block.
    if (m_pStyleBloc != nullptr) m_pStyleBloc->vRelease();
    m_pStyleBloc = nullptr;
    m_sStyleBordureTableau.vVide();
}

void CExportHtml::vDebutLigne(IDocLigneTableauMDL* pLigne) {
    IDocFormatLigneTableauMDL* pFormat = pLigne != nullptr ? pLigne->pGetFormat() : nullptr;
    const LONG nRegle = pFormat != nullptr ? pFormat->nGetRegleHauteur() : 0;
    // Only rules 2 and 3 give a height; for them the format is certainly present, because a null
    // one gives rule 0. Other rows are left to the browser.
    if (nRegle == 2 || nRegle == 3) {
        CXYString<char> s("<tr style=\"height:");
        vAjoutePoints(s, pFormat->nGetHauteur());
        s.nAjoute("pt\">\r\n");
        vEcritBrut(s);
    } else {
        vEcritBrut("<tr style=\"height:auto\">\r\n", 26);
    }
}

void CExportHtml::vFinLigne(IDocLigneTableauMDL*) { vEcritBrut("</tr>\r\n", 7); }

void CExportHtml::vDebutCellule(IDocCelluleTableauMDL* pCellule) {
    m_bDansCellule = TRUE;
    // The markup is made as a string first, so that the keyed openings can keep the very text an
    // ordinary opening writes.
    std::string s;
    vTexteDebutCellule(pCellule, s);
    vEcritBrut(s.data(), int(s.size()));
}

namespace {
// An attribute value escaped as vEcritAttribut writes it (up to its first NUL), after s.
void vAjouteAttribut(std::string& s, const char* psz) {
    if (psz == nullptr) return;
    for (;;) {
        const size_t n = std::strcspn(psz, "&\"<>");
        s.append(psz, n);
        psz += n;
        switch (*psz) {
        case '&': s.append("&amp;", 5); break;
        case '"': s.append("&quot;", 6); break;
        case '<': s.append("&lt;", 4); break;
        case '>': s.append("&gt;", 4); break;
        default: return;
        }
        ++psz;
    }
}
} // namespace

// Builds the opening td tag without writing it: vertical alignment, then the cell's style followed
// by width and padding. The result depends on the cell's format, on the open block's record and on
// the table's border style, which are the three parts of the cell cache's key.
void CExportHtml::vTexteDebutCellule(IDocCelluleTableauMDL* pCellule, std::string& s) {
    IDocFormatCelluleTableauMDL* pFormat = pCellule != nullptr ? pCellule->pGetFormat() : nullptr;
    const char* pszVertical = "top";
    CXYString<char> sTaille;
    sTaille.nReserve(80); // room for the width and four paddings at once
    sTaille.nAjoute("width:");
    if (pFormat != nullptr) {
        switch (pFormat->nGetAlignementVertical()) {
        case 0: case 1: pszVertical = "top"; break;
        case 2: pszVertical = "middle"; break;
        case 3: pszVertical = "bottom"; break;
        case 4: pszVertical = "baseline"; break;
        default: pszVertical = ""; break;
        }
        switch (pFormat->nGetTypeLargeur()) {
        case LARGEUR_ABSOLUE_DOC:
            vAjoutePoints(sTaille, pFormat->nGetLargeur());
            sTaille.nAjoute("pt");
            break;
        case LARGEUR_RELATIVE_DOC: {
            double d = pFormat->dGetLargeurRelative();
            // Written as a negated test so that a NaN is also brought to 0; the percentage then
            // stays between 0 and 100.
            if (!(d >= 0.0)) d = 0.0;
            if (d > 100.0) d = 100.0;
            sTaille.nAjouteFormate("%.1f%%", d);
            break;
        }
        default: sTaille.nAjoute("auto"); break;
        }
        const LONG nHaut = pFormat->nGetMargeHaut(), nDroite = pFormat->nGetMargeDroite();
        const LONG nBas = pFormat->nGetMargeBas(), nGauche = pFormat->nGetMargeGauche();
        // Padding is written when at least one side is not zero, in the CSS order top, right,
        // bottom, left: 1000, 0, 0 and 1000 micrometres give "padding:2.8pt 0.0pt 0.0pt 2.8pt".
        if (nHaut != 0 || nDroite != 0 || nBas != 0 || nGauche != 0) {
            sTaille.nAjoute(";padding:");
            vAjoutePoints(sTaille, nHaut);
            sTaille.nAjoute("pt ");
            vAjoutePoints(sTaille, nDroite);
            sTaille.nAjoute("pt ");
            vAjoutePoints(sTaille, nBas);
            sTaille.nAjoute("pt ");
            vAjoutePoints(sTaille, nGauche);
            sTaille.nAjoute("pt");
        }
    } else {
        sTaille.nAjoute("auto");
    }
    CXYString<char> sBlocTableau = m_sStyleBordureTableau;
    CXYString<char> sStyle, sClasse;
    CStyleCSSLight* pBloc = m_pStyleBloc;
    // The block text passed is either null or not empty, so bCalculeStyle puts everything in
    // sStyle and never replaces pBloc. That is why pBloc is a plain copy of the member and is not
    // released here.
    bCalculeStyle(nullptr, pFormat, nullptr, CXYString<char16_t>(), sBlocTableau.bVide() ? nullptr : &sBlocTableau,
                  &pBloc, sStyle, sClasse);
    s.append("<td valign=\"", 12);
    s.append(pszVertical);
    s.append("\" style=\"", 9);
    // The style, ";" and the size, escaped piece after piece as their joined text would be (up
    // to a NUL among them).
    vAjouteAttribut(s, sStyle.psz());
    if (std::strlen(sStyle.psz()) == size_t(sStyle.nLongueur())) {
        if (!sStyle.bVide()) s.append(";", 1);
        vAjouteAttribut(s, sTaille.psz());
    }
    s.append("\">\r\n", 4);
}

// False means that nothing was written and the cell is still to be opened, by vDebutCelluleCle for
// instance. The caller's bytes must cover everything the cell's format contributes.
bool CExportHtml::bDebutCelluleConnue(const void* pCle, size_t nCle) {
    if (!bCachesActifs() || pCle == nullptr) return false;
    // The table's state a cell's markup follows: the open block's record and the table's
    // border style.
    const uint32_t nBloc = nIdBloc(m_pStyleBloc);
    if (nBloc == UINT32_MAX) return false;
    m_sCleCellule.assign(static_cast<const char*>(pCle), nCle);
    m_sCleCellule.append(reinterpret_cast<const char*>(&nBloc), sizeof nBloc);
    m_sCleCellule.append(m_sStyleBordureTableau.psz(), size_t(m_sStyleBordureTableau.nLongueur()));
    const auto it = m_mapCellules.find(m_sCleCellule);
    if (it == m_mapCellules.end()) return false;
    m_bDansCellule = TRUE;
    vEcritBrut(it->second.data(), int(it->second.size()));
    return true;
}

// Compares with the caller's last cell piece by piece, without building a key string, which is the
// quick path for a column of like cells. On a miss it goes through the map and refreshes st. The
// pointer kept in st leads into m_mapCellules and is valid only while this exporter lives.
bool CExportHtml::bDebutCelluleConnue(const void* pCle, size_t nCle, STDerniereCellule& st) {
    if (!bCachesActifs() || pCle == nullptr) return false;
    const uint32_t nBloc = nIdBloc(m_pStyleBloc);
    if (nBloc == UINT32_MAX) return false;
    const size_t nBordure = size_t(m_sStyleBordureTableau.nLongueur());
    // The key as bDebutCelluleConnue makes it: the caller's bytes, the block, the border style.
    if (st.psTexte != nullptr && st.sCle.size() == nCle + sizeof nBloc + nBordure &&
        std::memcmp(st.sCle.data(), pCle, nCle) == 0 && std::memcmp(st.sCle.data() + nCle, &nBloc, sizeof nBloc) == 0 &&
        std::memcmp(st.sCle.data() + nCle + sizeof nBloc, m_sStyleBordureTableau.psz(), nBordure) == 0) {
        m_bDansCellule = TRUE;
        vEcritBrut(st.psTexte->data(), int(st.psTexte->size()));
        return true;
    }
    if (!bDebutCelluleConnue(pCle, nCle)) return false;
    // The call just made left the full key in m_sCleCellule, so it is not built a second time.
    const auto it = m_mapCellules.find(m_sCleCellule);
    if (it != m_mapCellules.end()) {
        st.sCle = m_sCleCellule;
        st.psTexte = &it->second;
    }
    return true;
}

void CExportHtml::vDebutCelluleCle(IDocCelluleTableauMDL* pCellule, const void* pCle, size_t nCle) {
    // Bounded: past it, cells are made each time.
    constexpr size_t kMaxConnus = 4096;
    // Once the map is full this makes the cell directly, even one that is known; known cells are
    // still served by bDebutCelluleConnue.
    if (!bCachesActifs() || pCle == nullptr || m_mapCellules.size() >= kMaxConnus) {
        vDebutCellule(pCellule);
        return;
    }
    const uint32_t nBloc = nIdBloc(m_pStyleBloc);
    if (nBloc == UINT32_MAX) {
        vDebutCellule(pCellule);
        return;
    }
    m_sCleCellule.assign(static_cast<const char*>(pCle), nCle);
    m_sCleCellule.append(reinterpret_cast<const char*>(&nBloc), sizeof nBloc);
    m_sCleCellule.append(m_sStyleBordureTableau.psz(), size_t(m_sStyleBordureTableau.nLongueur()));
    auto it = m_mapCellules.find(m_sCleCellule);
    if (it == m_mapCellules.end()) {
        // The text is stored before it is written, so unlike paragraphs and tables it does not
        // depend on the gathered block being flushed or not.
        std::string sTexte;
        m_bDansCellule = TRUE;
        vTexteDebutCellule(pCellule, sTexte);
        it = m_mapCellules.emplace(m_sCleCellule, std::move(sTexte)).first;
    }
    m_bDansCellule = TRUE;
    vEcritBrut(it->second.data(), int(it->second.size()));
}


void CExportHtml::vFinCellule(IDocCelluleTableauMDL*) {
    vEcritBrut("</td>\r\n", 7);
    m_bDansCellule = FALSE;
}

// ---------------------------------------------------------------------------------------------
// Pictures.

IImage* CExportHtml::pGetImageDessin(IDocDessinMDL* pDessin) {
    // Answers an image whose reference the caller must release, or null when the drawing has no
    // picture or the picture does not load.
    if (pDessin == nullptr) return nullptr;
    CVisiteurDessin clVisiteur;
    pDessin->nAccepteVisiteurDessin(&clVisiteur);
    if (clVisiteur.m_clDonnees.bVide()) return nullptr;
    IImage* pImage = pCreeImage(nullptr);
    if (pImage == nullptr) return nullptr;
    const CSimpleBuffer clOctets(clVisiteur.m_clDonnees.pDonnees(), clVisiteur.m_clDonnees.nTaille());
    // The load is tried only when the buffer holds all the bytes, not on a partial copy. Load
    // errors are reported in m_pErreur, which bDessin examines afterwards.
    if (clOctets.nGetTaille() == clVisiteur.m_clDonnees.nTaille() &&
        pImage->bCharge(&clOctets, kFormatImageMemoire, m_pErreur))
        return pImage;
    pImage->vRelease();
    return nullptr;
}

BOOL CExportHtml::bDessin(IDocDessinMDL* pDessin) {
    if (pDessin == nullptr) return TRUE;
    const LONG nType = pDessin->nGetTypeDessin();
    // Drawing types outside 0 to 6 write nothing and are not an error.
    if (nType < 0 || nType > 6) return TRUE;

    stIMAGEHTML st;
    st.nLargeur = nMicrometresVersPixels(pDessin->nGetLargeur());
    st.nHauteur = nMicrometresVersPixels(pDessin->nGetHauteur());
    // The number is used up before the picture is known to load, so one that writes nothing leaves
    // a gap: Image1 may be followed by Image3.
    ++m_nImages;
    st.sIdentifiant.nFormate(u"Image%d", m_nImages);

    // Every picture goes out as PNG: whatever its own format, the painting module loads it and
    // saves it again. A picture that does not load or save writes nothing.
    bool bSauve = false;
    if (IImage* pImage = pGetImageDessin(pDessin)) {
        CSimpleBuffer clPNG;
        stPARAMIMAGE stParam;
        bSauve = pImage->bSauve(&clPNG, &stParam, m_pErreur) != FALSE && clPNG.nGetTaille() > 0;
        pImage->vRelease();
        if (bSauve)
            vEncodeBase64(static_cast<const BYTE*>(clPNG.pGetDonnees()), clPNG.nGetTaille(), &st.pszBase64,
                          &st.nBase64);
    }
    const bool bErreur = m_pErreur != nullptr && m_pErreur->bErreur();
    // A picture that gives no PNG is skipped without markup. FALSE is answered only if the error
    // object also reports an error, and TRUE otherwise, so one unreadable picture does not by
    // itself count as a failure.
    if (!bSauve || st.nBase64 <= 0) return bErreur ? FALSE : TRUE;

    const CXYString<char> sId = sUTF8(st.sIdentifiant);
    // Type 0 stands in the text and takes the optional image style. The other types are set as
    // blocks through the xleft, xright and xcenter classes that vFeuilleDeStyle writes.
    if (pDessin->nGetTypeDessin() == 0) {
        CXYString<char> sStyleImage;
        psGetStyleImage(&sStyleImage);
        pSortie()->nPrintfA("<img width=%d height=%d id=\"%s\" src=\"data:image/png;base64,", int(st.nLargeur),
                            int(st.nHauteur), sId.psz());
        // The picture data goes out as raw bytes and not through the formatted print. It is often
        // larger than the gathered block, in which case it goes straight to the file.
        vEcritBrut(st.pszBase64, st.nBase64);
        pSortie()->nPrintfA("\" alt=\"%s\"%s>", sId.psz(), sStyleImage.psz());
    } else {
        const char* pszClasse = "xleft";
        switch (pDessin->nGetAlignementHorizontal()) {
        case 1: pszClasse = "xright"; break;
        case 2: pszClasse = "xcenter"; break;
        default: break;
        }
        pSortie()->nPrintfA("<img class=\"%s\" width=%d height=%d id=\"%s\" src=\"data:image/png;base64,", pszClasse,
                            int(st.nLargeur), int(st.nHauteur), sId.psz());
        vEcritBrut(st.pszBase64, st.nBase64);
        pSortie()->nPrintfA("\" alt=\"%s\">", sId.psz());
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Page head and end.

void CExportHtml::vDebutDocument(IDocumentPage* pDocument) {
    // Set before the style sheet is made, since vFeuilleDeStyle takes its list of styles from it.
    m_pDocument = pDocument;
    vEcritBrut("<!DOCTYPE html>\r\n<html lang=\"fr\">\r\n\r\n", 37);
    CXYString<char> sTitre;
    if (!m_sTitre.bVide()) {
        // A title that is a path keeps only what follows the last backslash: "C:\docs\note.rtf"
        // gives "note.rtf".
        int nDebut = 0;
        for (int i = 0; i < m_sTitre.nLongueur(); ++i)
            if (m_sTitre[i] == u'\\') nDebut = i + 1;
        sTitre = sUTF8(m_sTitre.sFin(nDebut));
    } else if (pDocument != nullptr) {
        CAny clTitre;
        pDocument->vGetPropriete(PROPRIETE_PAGE_TITRE, &clTitre);
        if (clTitre.nVersChaineA(sTitre, 65001) >= 100) {
            // Without the VM's conversion, a wide title still converts here.
            const char16_t* psz = nullptr;
            if (clTitre.pIntern()->nGetTexteW(&psz) == kAnyOK && psz != nullptr)
                sTitre = sUTF8(CXYString<char16_t>(psz));
            else
                sTitre.vVide();
        }
    }
    CXYString<char> sTitreEchappe;
    vEchappeAttribut(sTitre.psz(), sTitreEchappe);
    pSortie()->nPrintfA("<head>\r\n<meta charset=\"UTF-8\">\r\n<meta name=\"generator\" content=\"Talvora\">\r\n"
                        "<title>%s</title>\r\n"
                        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n\r\n",
                        sTitreEchappe.psz());
    // Besides writing the CSS, this fills the style table and default names, so it must run before
    // any paragraph or table is opened.
    vFeuilleDeStyle();
    vEcritBrut("</head>\r\n\r\n", 11);
    vEcritBrut("<body>\r\n", 8);
}

void CExportHtml::vFinDocument() {
    // A border block may still be open after the last paragraph, as a div is closed only when the
    // next block or table differs.
    vFermeBloc();
    vEcritBrut("</body>\r\n\r\n", 11);
    vEcritBrut("</html>\r\n\r\n", 11);
    m_pDocument = nullptr;
}

// Goes through the page's styles once: each gets a lookup record in m_tabStyles and a CSS record
// for the sheet. The generator then writes the whole sheet, to which the fixed classes used by
// tabs and pictures are added.
void CExportHtml::vFeuilleDeStyle() {
    void* pA = nullptr;
    void* pB = nullptr;
    IListeStylesPage* pListe = m_pDocument != nullptr ? m_pDocument->pGetListeStyles() : nullptr;
    vEffaceSorties(pListe, &pA, &pB);
    // Keeps the CSS records until the sheet is generated and releases them on leaving;
    // m_tabStyles, on the other hand, lives as long as the exporter.
    CTTableauPtr_vRelease<IStyleCSS> tabStyles(20);
    bool bParagrapheDefaut = false, bTableauDefaut = false;
    // A page has few styles; the bound keeps a runaway iterator from exhausting memory.
    constexpr int kMaxStyles = 100000;
    IIterateurStylesPage* pIterateur = pListe != nullptr ? pListe->pCreeIterateur() : nullptr;
    for (int nStyles = 0; pIterateur != nullptr && nStyles < kMaxStyles; ++nStyles) {
        IStyleNommePage* pStyle = pIterateur->pSuivant();
        if (pStyle == nullptr) break;
        const char* pszNom = pStyle->pszGetNom();
        CXYString<char16_t> sNom(pszNom != nullptr ? pszNom : "");
        if (m_pGenerateur != nullptr) {
            CXYString<char16_t> sAjuste;
            CReceveur clReceveur(sAjuste);
            // Names are adjusted before they are stored, so the class names in the markup are
            // those the sheet defines.
            m_pGenerateur->vAjusteNomStyle(&clReceveur, sNom.psz());
            sNom = sAjuste;
        }
        // Two names may become equal once adjusted: the first style keeps the name and the later
        // one is skipped, as is an empty name.
        if (sNom.bVide() || pChercheStyle(sNom) != nullptr) continue;

        auto* pInfo = new STInfoStyleCSS;
        pInfo->sNom = sNom;
        pInfo->sClasse = sUTF8(sNom);
        IStyleNommePage* pParent = pStyle->pGetParent();
        if (pParent != nullptr) {
            const char* pszParent = pParent->pszGetNom();
            CXYString<char16_t> sParent(pszParent != nullptr ? pszParent : "");
            if (m_pGenerateur != nullptr) {
                CXYString<char16_t> sAjuste;
                CReceveur clReceveur(sAjuste);
                m_pGenerateur->vAjusteNomStyle(&clReceveur, sParent.psz());
                sParent = sAjuste;
            }
            pInfo->sParent = sParent;
            // A child's class list starts with its parent's: with B based on A and C based on B, C
            // is written class="A B C". This works only if the parent came earlier in the list;
            // otherwise the child has just its own class.
            if (const STInfoStyleCSS* pInfoParent = pChercheStyle(sParent)) {
                pInfo->sClasse = pInfoParent->sClasse;
                pInfo->sClasse.nAjoute(" ");
                pInfo->sClasse.nAjouteChaine(sUTF8(sNom));
            }
        }

        auto* pCSSStyle = new CStyleCSSLight;
        pCSSStyle->pSetNom(sNom.psz());
        IPseudoElementCSS* pCSS = pCSSStyle->pGetCSS(1);
        if (CStyleExportHtml* pAide = pCreeStyle(pStyle)) {
            if (CImplRecupFormatTexteExportHtml* pRecup = pAide->pCreeRecupFormatTexte()) {
                bRemplitDepuisRecup(pRecup, pCSS);
                delete pRecup;
            }
            delete pAide;
        }
        const LONG nGenre = pStyle->nGetGenre();
        // The two indents are stored in points as well as written, because vCalculeCSS compares
        // each paragraph with them and writes only the differences.
        if (nGenre == GENRE_STYLE_PARAGRAPHE) {
            if (IDocFormatParagrapheMDL* pFormat = pStyle->pGetFormatParagraphe()) {
                const double dHaut = dMicrometresVersPoints(pFormat->nGetEspaceAvant());
                const double dDroite = dMicrometresVersPoints(pFormat->nGetRetraitDroit());
                const double dBas = dMicrometresVersPoints(pFormat->nGetEspaceApres());
                const double dGauche = dMicrometresVersPoints(pFormat->nGetRetraitGauche());
                const double dPremiere = dMicrometresVersPoints(pFormat->nGetRetraitPremiereLigne());
                CXYString<char16_t> sLibre;
                sLibre.nFormate(u"margin-top:%.1fpt;margin-right:%.1fpt;margin-bottom:%.1fpt;margin-left:%.1fpt;"
                                u"text-indent:%.1fpt;",
                                dHaut, dDroite, dBas, dGauche, dPremiere);
                pCSS->vSetStyleLibre(sLibre.psz());
                pInfo->dRetraitGauche = dGauche;
                pInfo->dRetraitPremiereLigne = dPremiere;
            }
            const LONG nNiveau = pStyle->nGetNiveauPlan();
            // Outline levels count from 0 and heading tags from 1, so level 0 gives h1. Other
            // values leave the style an ordinary paragraph.
            if (nNiveau >= 0 && nNiveau < 9) pInfo->nNiveauTitre = nNiveau + 1;
            // The first paragraph style met becomes the default for paragraphs without a style
            // name; the first table style does the same for tables below.
            if (!bParagrapheDefaut) {
                m_sStyleParagrapheDefaut = sNom;
                bParagrapheDefaut = true;
            }
        } else if (nGenre == GENRE_STYLE_TABLEAU) {
            if (IDocFormatTableauMDL* pFormat = pStyle->pGetFormatTableau()) vAppliqueBordures(pFormat, pCSS);
            if (!bTableauDefaut) {
                m_sStyleTableauDefaut = sNom;
                bTableauDefaut = true;
            }
        }
        // When the table refuses the record, neither object has another owner yet, so both are
        // given up here.
        if (!m_tabStyles.bAjoute(pInfo->sNom.psz(), pInfo)) {
            delete pInfo;
            pCSSStyle->vRelease();
            continue;
        }
        tabStyles.vAjoute(pCSSStyle);
    }
    delete pIterateur;

    CXYString<char16_t> sFeuille;
    if (m_pGenerateur != nullptr && tabStyles.nGetNombre() > 0) {
        CReceveur clReceveur(sFeuille);
        m_pGenerateur->vGenereFeuille(&clReceveur, tabStyles.pDonnees(), tabStyles.nGetNombre(), 0);
    }
    // Lays out the generator's compact CSS, in this order: "p{color:red;}" first gets a line break
    // and a tab after "{" and after ";", then the tab left before "}" is removed and a blank line
    // added. The last replacement looks for a tab that the second one makes.
    sFeuille.vRemplaceTout(u"{", u" {\r\n\t");
    sFeuille.vRemplaceTout(u";", u";\r\n\t");
    sFeuille.vRemplaceTout(u"\t}", u"}\r\n\r\n");

    vEcritBrut("<style type=\"text/css\">\r\n", 25);
    pSortie()->nPrintfA("img{max-width:100%%;;height:auto;}\r\n\r\n");
    vEcritBrut(sUTF8(sFeuille));
    // Gives width to the empty span written for a tab when no grid stop is used.
    vEcritBrut(".xtab {padding-left: 1em;}\r\n", 28);
    vEcritBrut(".xcenter {margin:0 auto; display:block;}\r\n", 42);
    vEcritBrut(".xleft {display:block;}\r\n", 25);
    vEcritBrut(".xright {margin:0px auto; margin-right:0; display:block;}\r\n", 59);
    vEcritBrut("</style>\r\n\r\n", 12);
    // The body starts with no heading level pending.
    m_nNiveauTitre = -1;
}
