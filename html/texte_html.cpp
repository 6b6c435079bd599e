#include "html/texte_html.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <iterator>
#include <string>

#include "foundation/heap.h"
#include "foundation/texte.h"

namespace {

constexpr int kErreurMemoire = 8; // ERROR_NOT_ENOUGH_MEMORY

struct stENTITEHTML {
    BYTE cOctet;
    const char* pszTexte;
};

// Bytes with a form of their own; every other byte below 0x80 is itself, every other byte
// from 0x80 up a numeric reference.
constexpr stENTITEHTML gtabEntitesHTML[] = {
    {0x0A, "<br />"},   {0x0B, "<br />"},   {0x0D, "<br />"},   {0x22, "&quot;"},
    {0x26, "&amp;"},    {0x3C, "&lt;"},     {0x3E, "&gt;"},     {0x80, "&euro;"},
    {0x99, "&trade;"},  {0xB0, "&deg;"},    {0xE0, "&agrave;"}, {0xE7, "&ccedil;"},
    {0xE8, "&egrave;"}, {0xE9, "&eacute;"}, {0xEA, "&ecirc;"},  {0xF9, "&ugrave;"},
};
static_assert(std::size(gtabEntitesHTML) == 16);
static_assert(gtabEntitesHTML[0].cOctet == 0x0A && gtabEntitesHTML[7].cOctet == 0x80 &&
              gtabEntitesHTML[13].cOctet == 0xE9 && gtabEntitesHTML[15].cOctet == 0xF9);
static_assert(
    [] {
        for (const auto& e : gtabEntitesHTML)
            if (std::char_traits<char>::length(e.pszTexte) >= kTailleEntiteHTML) return false;
        return true;
    }(),
    "every form fits the caller's buffer");

// "&#N;" for N up to 0x10FFFF; answers the length.
int nReferenceNumerique(uint32_t n, char* psz) {
    char szChiffres[10];
    int k = 0;
    do {
        szChiffres[k++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    int i = 0;
    psz[i++] = '&';
    psz[i++] = '#';
    while (k > 0) psz[i++] = szChiffres[--k];
    psz[i++] = ';';
    psz[i] = 0;
    return i;
}

struct stFORMES {
    uint8_t anLongueur[256];
    char aszTexte[256][kTailleEntiteHTML];
    const char* apszNomme[256];
};

const stFORMES& formes() {
    static const stFORMES t = [] {
        stFORMES f{};
        for (int c = 0; c < 256; c++) {
            int n;
            if (c < 0x80) {
                f.aszTexte[c][0] = char(c);
                n = 1;
            } else {
                // 0x81-0x9F by their Windows-1252 character; 0xA0 up by the byte, which
                // is the Latin-1 character too.
                n = nReferenceNumerique(c < 0xA0 ? wcCp1252VersUnicode(uint8_t(c)) : uint32_t(c), f.aszTexte[c]);
            }
            f.anLongueur[c] = uint8_t(n);
        }
        for (const auto& e : gtabEntitesHTML) {
            std::strcpy(f.aszTexte[e.cOctet], e.pszTexte);
            f.anLongueur[e.cOctet] = uint8_t(std::strlen(e.pszTexte));
            f.apszNomme[e.cOctet] = e.pszTexte;
        }
        return f;
    }();
    return t;
}

// Writes the form of n bytes into pSortie when given; answers its length either way.
int64_t nFormeTexte(const BYTE* p, int64_t n, char* pSortie) {
    const stFORMES& f = formes();
    int64_t nSortie = 0;
    int nBlancs = 0;
    for (int64_t i = 0; i < n; i++) {
        BYTE c = p[i];
        const char* pszForme;
        int nForme;
        if (c == ' ' && (nBlancs > 0 || (i + 1 < n && p[i + 1] == ' '))) {
            nBlancs++;
            pszForme = (nBlancs & 1) != 0 ? "&nbsp;" : " ";
            nForme = (nBlancs & 1) != 0 ? 6 : 1;
        } else if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
            continue; // the LF writes the break
        } else {
            pszForme = f.aszTexte[c];
            nForme = f.anLongueur[c];
            nBlancs = 0;
        }
        if (pSortie != nullptr) std::memcpy(pSortie + nSortie, pszForme, size_t(nForme));
        nSortie += nForme;
    }
    return nSortie;
}

} // namespace

int64_t nFormeTexteAsciiW(const char16_t* p, int64_t n, int64_t& i, int64_t nFin, int& nBlancs, char16_t* pSortie) {
    const stFORMES& f = formes();
    // Units that are their own form and take no part in blank runs or line ends.
    static const auto kSimple = [] {
        struct {
            bool t[0x80];
        } s{};
        for (int c = 0; c < 0x80; c++)
            s.t[c] = formes().anLongueur[c] == 1 && formes().aszTexte[c][0] == char(c) && c != ' ' && c != '\r';
        return s;
    }();
    char16_t* q = pSortie;
    // The unit after the run is not below U+0080: looking at it answers as the run's end would.
    for (; i < nFin; i++) {
#if defined(__SSE2__)
        // Eight units at a time while they are their own form: no markup character, no line
        // end, no unit from U+0080 up, and blanks only alone (outside any run of blanks).
        while (i + 8 <= nFin) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            auto egal = [&v](int c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
            const __m128i vHaut = _mm_cmpgt_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128());
            const __m128i vSigne = _mm_cmplt_epi16(v, _mm_setzero_si128()); // 0x8000 and up
            const __m128i vSpecial = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(egal('\r'), egal('\n')), _mm_or_si128(egal(0x0B), egal('"'))),
                _mm_or_si128(_mm_or_si128(egal('&'), egal('<')), _mm_or_si128(egal('>'), _mm_or_si128(vHaut, vSigne))));
            if (_mm_movemask_epi8(vSpecial) != 0) break;
            const unsigned nBlanc = unsigned(_mm_movemask_epi8(egal(' '))) & 0x5555u; // one bit per unit
            if (nBlanc != 0) {
                if ((nBlanc & (nBlanc >> 2)) != 0) break;                        // two blanks in a row
                if ((nBlanc & 1u) != 0 && nBlancs > 0) break;                     // a run goes on
                if ((nBlanc & 0x4000u) != 0 && i + 8 < n && p[i + 8] == u' ') break; // one starts
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v);
            q += 8;
            i += 8;
            nBlancs = 0;
        }
        if (i >= nFin) break;
#endif
        const char16_t c = p[i];
        if (c >= 0x80) break;
        if (kSimple.t[c]) {
            *q++ = c;
            nBlancs = 0;
            continue;
        }
        const char* pszForme;
        int nForme;
        if (c == ' ' && (nBlancs > 0 || (i + 1 < n && p[i + 1] == ' '))) {
            nBlancs++;
            pszForme = (nBlancs & 1) != 0 ? "&nbsp;" : " ";
            nForme = (nBlancs & 1) != 0 ? 6 : 1;
        } else if (c == '\r' && i + 1 < n && p[i + 1] == '\n') {
            continue; // the LF writes the break
        } else {
            pszForme = f.aszTexte[c];
            nForme = f.anLongueur[c];
            nBlancs = 0;
        }
        for (int k = 0; k < nForme; k++) *q++ = char16_t(BYTE(pszForme[k]));
    }
    return q - pSortie;
}

int nEntiteHTML(BYTE c, char* pszSortie) {
    const stFORMES& f = formes();
    std::memcpy(pszSortie, f.aszTexte[c], f.anLongueur[c]);
    pszSortie[f.anLongueur[c]] = 0;
    return f.anLongueur[c];
}

const char* pszEntiteNommeeHTML(BYTE c) { return formes().apszNomme[c]; }

int nEntiteHTMLCaractere(char32_t c, char* pszSortie) {
    if (c < 0x80) return nEntiteHTML(BYTE(c), pszSortie);
    // The characters of the named bytes from 0x80 up, found once, in table order.
    struct stNOMME {
        char32_t c;
        BYTE cOctet;
    };
    static const auto kNommes = [] {
        struct {
            stNOMME t[std::size(gtabEntitesHTML)];
            int n = 0;
        } s{};
        for (const auto& e : gtabEntitesHTML)
            if (e.cOctet >= 0x80) s.t[s.n++] = {char32_t(wcCp1252VersUnicode(e.cOctet)), e.cOctet};
        return s;
    }();
    for (int i = 0; i < kNommes.n; i++)
        if (kNommes.t[i].c == c) return nEntiteHTML(kNommes.t[i].cOctet, pszSortie);
    return nReferenceNumerique(uint32_t(c), pszSortie);
}

int nTexteVersHTML(CXYStringA& s, const char* p, int n) {
    if (p == nullptr) return 0;
    int64_t nOctets = n < 0 ? int64_t(std::strlen(p)) : int64_t(n);
    const auto* pOctets = reinterpret_cast<const BYTE*>(p);
    int64_t nSortie = nFormeTexte(pOctets, nOctets, nullptr);
    if (nSortie == 0) return 0;
    if (int64_t(s.nLongueur()) + nSortie >= CXYStringA::kMaxUnites) return kErreurTaille;
    char* pSortie = static_cast<char*>(pAlloueTas(size_t(nSortie)));
    if (pSortie == nullptr) return kErreurMemoire;
    nFormeTexte(pOctets, nOctets, pSortie);
    int nErreur = s.nAjouteN(pSortie, int(nSortie));
    vLibereTas(pSortie);
    return nErreur;
}

void vTexteVersHTML(CXYStringA& s, const char* psz) { nTexteVersHTML(s, psz, -1); }
