#include "html/texte_rtf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "foundation/heap.h"
#include "foundation/liste.h"
#include "foundation/texte.h"
#include "html/ecrivain_rtf.h"
#include "html/entites.h"
#include "html/octets_rtf.h"
#include "html/texte_html.h"

namespace {

// What one character (or a no-break space of a blank run) writes into the body.
struct stFORME {
    char32_t c = 0;       // the character; 0 for a slot not yet worked out
    uint8_t nOctets = 0;  // bytes in ab
    uint8_t nHTML = 0;    // length of its HTML form
    bool bSuivi = false;  // false: its road is not one this writer follows
    char ab[33] = {};     // three units of "\u-32768?" at most; copied whole
};
constexpr size_t kOctetsForme = sizeof(stFORME::ab);

// The most bytes one unit of text writes: a blank held back and a whole form.
constexpr size_t kMaxParUnite = 1 + kOctetsForme;

// How an ASCII unit takes part.
enum eCLASSE : uint8_t { K_SIMPLE, K_BLANC, K_TAB, K_CR, K_FIN, K_FORME };

class CFormes {
public:
    CFormes(int nCodePageSource, int nCodePageCible)
        : m_nSource(nCodePageSource), m_nCible(nCodePageCible), m_clOctets(nCodePageReel(kCodePageAnsi)) {
        for (int c = 1; c < 0x80; c++) {
            char sz[kTailleEntiteHTMLCaractere];
            const int n = nEntiteHTMLCaractere(char32_t(c), sz);
            vCalcule(char32_t(c), sz, n, m_tabAscii[c]);
            const stFORME& f = m_tabAscii[c];
            m_tabClasse[c] = f.bSuivi && f.nOctets == 1 && f.ab[0] == char(c) ? K_SIMPLE : K_FORME;
        }
        m_tabClasse[0] = K_FORME; // never followed: the text ends there
        m_tabClasse[u' '] = K_BLANC;
        m_tabClasse[u'\t'] = K_TAB;
        m_tabClasse[u'\r'] = K_CR;
        m_tabClasse[u'\n'] = K_FIN;
        m_tabClasse[u'\v'] = K_FIN;
        vCalcule(0xA0, "&nbsp;", 6, m_stInsecable);
        for (int c = 0x21; c < 0x7F; c++)
            if (!bMarquage(char16_t(c)) && m_tabClasse[c] != K_SIMPLE) m_bVecteur = false;
    }
    // The characters that HTML or RTF write otherwise.
    static bool bMarquage(char16_t c) {
        return c == u'"' || c == u'&' || c == u'<' || c == u'>' || c == u'\\' || c == u'{' || c == u'}';
    }
    // Every printable ASCII character but the markup ones is its own form.
    bool bVecteur() const { return m_bVecteur; }
    bool bUnOctet() const { return m_clOctets.bUnOctet(); }
    // A unit that writes something: neither a blank, a TAB nor a line end.
    bool bContenu(char16_t c) const {
        if (c >= 0x80) return true;
        const eCLASSE n = nClasse(c);
        return n != K_BLANC && n != K_TAB && n != K_CR && n != K_FIN;
    }
    eCLASSE nClasse(char16_t c) const { return eCLASSE(m_tabClasse[c]); }
    const stFORME& formeAscii(char16_t c) const { return m_tabAscii[c]; }
    const stFORME& formeInsecable() const { return m_stInsecable; }
    // A character from U+0080 up (or a lone surrogate).
    const stFORME& forme(char32_t c) {
        stFORME& f = m_pCache[(c ^ (c >> 9)) & (kCache - 1)];
        if (f.c != c) {
            char sz[kTailleEntiteHTMLCaractere];
            const int n = nEntiteHTMLCaractere(c, sz);
            vCalcule(c, sz, n, f);
        }
        return f;
    }

private:
    // The character's HTML form decoded as the text writer decodes it, escaped as the RTF
    // writer escapes it, then as the bytes of the ANSI code page.
    void vCalcule(char32_t c, const char* pszHTML, int nHTML, stFORME& f) const {
        f = stFORME();
        f.c = c;
        f.nHTML = uint8_t(nHTML);
        char16_t w[kTailleEntiteHTMLCaractere + 1];
        for (int i = 0; i < nHTML; i++) w[i] = char16_t(static_cast<unsigned char>(pszHTML[i]));
        w[nHTML] = 0;
        vDecodeEntitesHTML(w, m_nSource, m_nCible);
        char16_t e[2 * (kTailleEntiteHTMLCaractere + 1)];
        size_t ne = 0;
        bool bSuivi = w[0] != 0;
        for (const char16_t* p = w; *p != 0; p++) {
            // A blank or a line end would take part in the blank and break rules.
            if (*p == u' ' || *p == u'\r' || *p == u'\n') bSuivi = false;
            if (*p == u'\\' || *p == u'{' || *p == u'}') e[ne++] = u'\\';
            e[ne++] = *p;
        }
        std::string s;
        m_clOctets.vAjoute(e, ne, s);
        if (!bSuivi || s.size() > kOctetsForme) return;
        std::memcpy(f.ab, s.data(), s.size());
        f.nOctets = uint8_t(s.size());
        f.bSuivi = true;
    }

    static constexpr size_t kCache = 2048;
    int m_nSource;
    int m_nCible;
    COctetsRTF m_clOctets;
    uint8_t m_tabClasse[0x80] = {};
    stFORME m_tabAscii[0x80];
    stFORME m_stInsecable;
    bool m_bVecteur = true;
    std::unique_ptr<stFORME[]> m_pCache{new stFORME[kCache]};
};

bool bSurrogateHaut(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool bSurrogateBas(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

namespace {

bool bEcrit(const char16_t* p, size_t n, int nCodePageSource, int nCodePageCible, CXYStringA& s) {
    // The HTML road's limits, with room for the slices it asks for: near them, it decides.
    constexpr int64_t kMarge = 1 << 21;
    constexpr int64_t kLimite = CXYStringW::kMaxUnites - kMarge;
    if (int64_t(n) + int64_t(n / 8) >= kLimite) return false;
    CFormes clFormes(nCodePageSource, nCodePageCible);
    if (!clFormes.bUnOctet()) return false;
    CTamponW clEntete;
    CHtmlVersRTFVisiteur::vAjouteEntete(clEntete, nCodePageCible, CTListeDe<char16_t*>(), CTListeDe<COLORREF>());
    CSortieOctetsXY clSortie(s);
    // Most text keeps close to its own length.
    char* const pBloc = clSortie.pPlace(n + n / 8 + clEntete.nLongueur() + 4096);
    // A large result is written once, page after page: far fewer faults with large pages.
    if (n >= 4 * kGrandePage) vConseilleGrandesPagesDans(pBloc, n);
    char* pEntete = clSortie.pPlace(clEntete.nLongueur() + 1);
    for (size_t k = 0; k < clEntete.nLongueur(); k++) pEntete[k] = char(clEntete.pDonnees()[k]);
    pEntete[clEntete.nLongueur()] = '{';
    clSortie.vAvance(clEntete.nLongueur() + 1);

    bool bDebut = true;    // at a line's start: a blank is dropped
    bool bAttente = false; // a blank held back until something follows on the line
    int nBlancs = 0;       // blanks so far in a run of blanks
    int64_t nHTML = 0;     // the HTML form's length past one unit a unit
    int64_t nCorps = 1;    // body bytes
    const bool bVecteur = clFormes.bVecteur();
    constexpr size_t kTranche = 4096;
    size_t i = 0;
    while (i < n) {
        size_t nFin = n - i > kTranche ? i + kTranche : n;
        if (nFin < n && bSurrogateHaut(p[nFin - 1])) nFin++;
        char* const pDebut = clSortie.pPlace((nFin - i) * kMaxParUnite);
        char* q = pDebut;
        auto vContenu = [&](const stFORME& f) {
            if (bAttente) *q++ = ' ';
            bAttente = false;
            std::memcpy(q, f.ab, kOctetsForme);
            q += f.nOctets;
            bDebut = false;
        };
        for (; i < nFin; i++) {
#if defined(__SSE2__)
            // Sixteen units at a time while they are printable ASCII that writes itself, with
            // blanks only alone between two such characters.
            while (bVecteur && i + 16 <= nFin) {
                const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
                const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
                // Units from U+0100 up saturate to 0xFF, from U+8000 up to 0: both fail below.
                const __m128i b = _mm_packus_epi16(v0, v1);
                auto egal = [&b](char c) { return _mm_cmpeq_epi8(b, _mm_set1_epi8(c)); };
                const __m128i vAutre = _mm_or_si128(
                    _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(b, _mm_set1_epi8(0x20)), _mm_cmpgt_epi8(b, _mm_set1_epi8(0x7E))),
                                 _mm_or_si128(egal('"'), egal('&'))),
                    _mm_or_si128(_mm_or_si128(egal('<'), egal('>')), _mm_or_si128(egal('\\'), _mm_or_si128(egal('{'), egal('}')))));
                // The stretch that writes itself: up to the first other unit or the first two
                // blanks in a row, none if its first blank would be dropped or go on a run.
                const unsigned nAutre = unsigned(_mm_movemask_epi8(vAutre));
                const unsigned nBlanc = unsigned(_mm_movemask_epi8(egal(' ')));
                unsigned nLong = nAutre != 0 ? unsigned(__builtin_ctz(nAutre)) : 16u;
                const unsigned nPaires = nBlanc & (nBlanc >> 1);
                if (nPaires != 0 && unsigned(__builtin_ctz(nPaires)) < nLong) nLong = unsigned(__builtin_ctz(nPaires));
                if ((nBlanc & 1u) != 0 && (bDebut || nBlancs > 0)) nLong = 0;
                // A blank that ends it is alone only before something written.
                if (nLong > 0 && ((nBlanc >> (nLong - 1)) & 1u) != 0 && (i + nLong >= n || !clFormes.bContenu(p[i + nLong])))
                    nLong--;
                if (nLong == 0) break;
                if (bAttente && (nBlanc & 1u) == 0) *q++ = ' ';
                _mm_storeu_si128(reinterpret_cast<__m128i*>(q), b);
                q += nLong;
                i += nLong;
                bAttente = false;
                bDebut = false;
                nBlancs = 0;
                if (nLong < 16) break;
            }
            if (i >= nFin) break;
#endif
            const char16_t c = p[i];
            if (c < 0x80) {
                switch (clFormes.nClasse(c)) {
                case K_SIMPLE:
                    if (bAttente) *q++ = ' ';
                    bAttente = false;
                    *q++ = char(c);
                    bDebut = false;
                    nBlancs = 0;
                    continue;
                case K_BLANC:
                    if (nBlancs > 0 || (i + 1 < n && p[i + 1] == u' ')) {
                        // A run alternates no-break spaces and blanks.
                        if ((++nBlancs & 1) != 0) {
                            const stFORME& f = clFormes.formeInsecable();
                            if (!f.bSuivi) return false;
                            vContenu(f);
                            nHTML += f.nHTML - 1;
                            continue;
                        }
                    }
                    if (!bDebut) bAttente = true;
                    continue;
                case K_TAB:
                    nBlancs = 0;
                    if (!bDebut) bAttente = true;
                    continue;
                case K_CR:
                    if (i + 1 < n && p[i + 1] == u'\n') {
                        nHTML--; // the LF writes the break
                        continue;
                    }
                    [[fallthrough]];
                case K_FIN:
                    std::memcpy(q, "\\line ", 6);
                    q += 6;
                    bAttente = false;
                    bDebut = true;
                    nBlancs = 0;
                    nHTML += 5;
                    continue;
                case K_FORME: {
                    const stFORME& f = clFormes.formeAscii(c);
                    if (!f.bSuivi) return false;
                    vContenu(f);
                    nHTML += f.nHTML - 1;
                    nBlancs = 0;
                    continue;
                }
                }
            }
            nBlancs = 0;
            char32_t cc = c;
            int nUnites = 1;
            if (bSurrogateHaut(c) && i + 1 < n && bSurrogateBas(p[i + 1])) {
                cc = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(p[i + 1]) - 0xDC00);
                nUnites = 2;
            }
            const stFORME& f = clFormes.forme(cc);
            if (!f.bSuivi) return false;
            vContenu(f);
            nHTML += f.nHTML - nUnites;
            i += size_t(nUnites - 1);
        }
        nCorps += q - pDebut;
        clSortie.vAvance(size_t(q - pDebut));
        if (int64_t(n) + nHTML >= kLimite || nCorps >= kLimite) return false;
    }
    std::memcpy(clSortie.pPlace(2), "}}", 2);
    clSortie.vAvance(2);
    clSortie.vTermine();
    return true;
}

} // namespace

bool bTexteVersRTFDirect(const char16_t* p, size_t n, int nCodePageSource, int nCodePageCible, CXYStringA& s) {
    s.vVide();
    if (p == nullptr || n == 0) return true;
    bool b = false;
    try {
        b = bEcrit(p, n, nCodePageSource, nCodePageCible, s);
    } catch (const std::bad_alloc&) {
        // The HTML road decides what a refused block gives.
        b = false;
    }
    if (!b) s.vVide();
    return b;
}
