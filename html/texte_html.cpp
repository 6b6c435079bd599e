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

namespace {

// The forms of the units below U+0080 as units, and those that are their own form and take no
// part in blank runs or line ends, found once.
struct stFORMESASCII {
    const stFORMES& f;
    bool abSimple[0x80];
    char16_t aw[0x80][8]; // each form and units to eight, for one block copy
};
static_assert(kFormeMaxHTML <= 8);

const stFORMESASCII& formesAscii() {
    static const stFORMESASCII t = [] {
        stFORMESASCII s{formes(), {}, {}};
        for (int c = 0; c < 0x80; c++) {
            s.abSimple[c] = s.f.anLongueur[c] == 1 && s.f.aszTexte[c][0] == char(c) && c != ' ' && c != '\r';
            for (int k = 0; k < s.f.anLongueur[c]; k++) s.aw[c][k] = char16_t(BYTE(s.f.aszTexte[c][k]));
        }
        return s;
    }();
    return t;
}

} // namespace

int64_t nFormeTexteAsciiW(const char16_t* p, int64_t n, int64_t& i, int64_t nFin, int& nBlancs, char16_t* pSortie) {
    const stFORMESASCII& t = formesAscii();
    char16_t* q = pSortie;
    // The unit after the run is not below U+0080: looking at it answers as the run's end would.
    for (; i < nFin; i++) {
#if defined(__SSE2__)
        // Sixteen units at a time, written whole, up to the first that is not its own form: a
        // markup character, a line end, a unit from U+0080 up, or a blank of a run of blanks.
        // The room past a unit's own form holds the rest of the sixteen.
        while (i + 16 <= nFin) {
            const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 8));
            // Units from U+0100 up saturate to 0xFF, from U+8000 up to 0: both stop below.
            const __m128i o = _mm_packus_epi16(v0, v1);
            auto egal = [&o](char c) { return _mm_cmpeq_epi8(o, _mm_set1_epi8(c)); };
            const __m128i vSpecial = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(egal('\r'), egal('\n')), _mm_or_si128(egal(0x0B), egal('"'))),
                _mm_or_si128(_mm_or_si128(egal('&'), egal('<')),
                             _mm_or_si128(egal('>'), _mm_or_si128(egal(0), _mm_cmplt_epi8(o, _mm_setzero_si128())))));
            const unsigned nBlanc = unsigned(_mm_movemask_epi8(egal(' ')));
            // The first blank of a run: before a blank, going on, or before one past the sixteen.
            unsigned nVoisins = (nBlanc >> 1) | (nBlancs > 0 ? 1u : 0u);
            if (i + 16 < n && p[i + 16] == u' ') nVoisins |= 0x8000u;
            const unsigned nArret = unsigned(_mm_movemask_epi8(vSpecial)) | (nBlanc & nVoisins);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q), v0);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), v1);
            if (nArret != 0) {
                const unsigned nLong = unsigned(__builtin_ctz(nArret));
                q += nLong;
                i += nLong;
                if (nLong > 0) nBlancs = 0;
                break;
            }
            q += 16;
            i += 16;
            nBlancs = 0;
        }
        if (i >= nFin) break;
#endif
        const char16_t c = p[i];
        if (c >= 0x80) break;
        if (t.abSimple[c]) {
            *q++ = c;
            nBlancs = 0;
            continue;
        }
        if (c == ' ' && (nBlancs > 0 || (i + 1 < n && p[i + 1] == ' '))) {
            nBlancs++;
            if ((nBlancs & 1) != 0) {
                static constexpr char16_t kInsecable[] = u"&nbsp;";
                std::memcpy(q, kInsecable, 6 * sizeof(char16_t));
                q += 6;
            } else {
                *q++ = u' ';
            }
            continue;
        }
        if (c == '\r' && i + 1 < n && p[i + 1] == '\n') continue; // the LF writes the break
        nBlancs = 0;
        const int nForme = t.f.anLongueur[c];
        // Room for eight units past this one's form while two units are left to form.
        if (i + 2 <= nFin) std::memcpy(q, t.aw[c], sizeof(t.aw[c]));
        else std::memcpy(q, t.aw[c], size_t(nForme) * sizeof(char16_t));
        q += nForme;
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
