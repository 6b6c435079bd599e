#include "html/entites.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/texte.h"

// Rows 1 to 125 are names, rows 126 and 127 single raw characters.
constexpr stENTITEHTML gstEntiteHTML[kNombreEntitesHTML + 1] = {
    {u"&quot;", 0x0022},
    {u"&amp;", 0x0026},
    {u"&lt;", 0x003C},
    {u"&gt;", 0x003E},
    {u"&nbsp;", 0x00A0},
    {u"&iexcl;", 0x00A1},
    {u"&cent;", 0x00A2},
    {u"&pound;", 0x00A3},
    {u"&curren;", 0x00A4},
    {u"&yen;", 0x00A5},
    {u"&brvbar;", 0x00A6},
    {u"&sect;", 0x00A7},
    {u"&uml;", 0x00A8},
    {u"&copy;", 0x00A9},
    {u"&ordf;", 0x00AA},
    {u"&laquo;", 0x00AB},
    {u"&not;", 0x00AC},
    {u"&shy;", 0x00AD},
    {u"&reg;", 0x00AE},
    {u"&macr;", 0x00AF},
    {u"&deg;", 0x00B0},
    {u"&plusmn;", 0x00B1},
    {u"&sup2;", 0x00B2},
    {u"&sup3;", 0x00B3},
    {u"&acute;", 0x00B4},
    {u"&micro;", 0x00B5},
    {u"&para;", 0x00B6},
    {u"&middot;", 0x00B7},
    {u"&cedil;", 0x00B8},
    {u"&sup1;", 0x00B9},
    {u"&ordm;", 0x00BA},
    {u"&raquo;", 0x00BB},
    {u"&frac14;", 0x00BC},
    {u"&frac12;", 0x00BD},
    {u"&frac34;", 0x00BE},
    {u"&iquest;", 0x00BF},
    {u"&Agrave;", 0x00C0},
    {u"&Aacute;", 0x00C1},
    {u"&Acirc;", 0x00C2},
    {u"&Atilde;", 0x00C3},
    {u"&Auml;", 0x00C4},
    {u"&Aring;", 0x00C5},
    {u"&AElig;", 0x00C6},
    {u"&Ccedil;", 0x00C7},
    {u"&Egrave;", 0x00C8},
    {u"&Eacute;", 0x00C9},
    {u"&Ecirc;", 0x00CA},
    {u"&Euml;", 0x00CB},
    {u"&Igrave;", 0x00CC},
    {u"&Iacute;", 0x00CD},
    {u"&Icirc;", 0x00CE},
    {u"&Iuml;", 0x00CF},
    {u"&ETH;", 0x00D0},
    {u"&Ntilde;", 0x00D1},
    {u"&Ograve;", 0x00D2},
    {u"&Oacute;", 0x00D3},
    {u"&Ocirc;", 0x00D4},
    {u"&Otilde;", 0x00D5},
    {u"&Ouml;", 0x00D6},
    {u"&times;", 0x00D7},
    {u"&Oslash;", 0x00D8},
    {u"&Ugrave;", 0x00D9},
    {u"&Uacute;", 0x00DA},
    {u"&Ucirc;", 0x00DB},
    {u"&Uuml;", 0x00DC},
    {u"&Yacute;", 0x00DD},
    {u"&THORN;", 0x00DE},
    {u"&szlig;", 0x00DF},
    {u"&agrave;", 0x00E0},
    {u"&aacute;", 0x00E1},
    {u"&acirc;", 0x00E2},
    {u"&atilde;", 0x00E3},
    {u"&auml;", 0x00E4},
    {u"&aring;", 0x00E5},
    {u"&aelig;", 0x00E6},
    {u"&ccedil;", 0x00E7},
    {u"&egrave;", 0x00E8},
    {u"&eacute;", 0x00E9},
    {u"&ecirc;", 0x00EA},
    {u"&euml;", 0x00EB},
    {u"&igrave;", 0x00EC},
    {u"&iacute;", 0x00ED},
    {u"&icirc;", 0x00EE},
    {u"&iuml;", 0x00EF},
    {u"&eth;", 0x00F0},
    {u"&ntilde;", 0x00F1},
    {u"&ograve;", 0x00F2},
    {u"&oacute;", 0x00F3},
    {u"&ocirc;", 0x00F4},
    {u"&otilde;", 0x00F5},
    {u"&ouml;", 0x00F6},
    {u"&divide;", 0x00F7},
    {u"&oslash;", 0x00F8},
    {u"&ugrave;", 0x00F9},
    {u"&uacute;", 0x00FA},
    {u"&ucirc;", 0x00FB},
    {u"&uuml;", 0x00FC},
    {u"&yacute;", 0x00FD},
    {u"&thorn;", 0x00FE},
    {u"&yuml;", 0x00FF},
    {u"&OElig;", 0x0045},
    {u"&oelig;", 0x0065},
    {u"&Scaron;", 0x0053},
    {u"&scaron;", 0x0073},
    {u"&Yuml;", 0x00FF},
    {u"&fnof;", 0x0066},
    {u"&circ;", 0x005E},
    {u"&tilde;", 0x007E},
    {u"&ndash;", 0x002D},
    {u"&mdash;", 0x002D},
    {u"&lsquo;", 0x2018},
    {u"&rsquo;", 0x2019},
    {u"&sbquo;", 0x002C},
    {u"&ldquo;", 0x0022},
    {u"&rdquo;", 0x0022},
    {u"&bdquo;", 0x201E},
    {u"&dagger;", 0x2020},
    {u"&Dagger;", 0x2021},
    {u"&bull;", 0x2022},
    {u"&hellip;", 0x2026},
    {u"&permil;", 0x2030},
    {u"&lsaquo;", 0x2039},
    {u"&rsaquo;", 0x203A},
    {u"&euro;", 0x20AC},
    {u"&trade;", 0x2122},
    {u"\u0097", 0x002D},
    {u"\u00A0", 0x0020},
    {{0}, 0},
};

static_assert(sizeof(stENTITEHTML) == 22);
static_assert(gstEntiteHTML[0].wValeur == 0x22 && gstEntiteHTML[4].wValeur == 0xA0);
static_assert(gstEntiteHTML[5].wValeur == 0xA1 && gstEntiteHTML[99].wValeur == 0xFF && gstEntiteHTML[99].szNom[1] == u'y');
static_assert(gstEntiteHTML[123].wValeur == 0x20AC && gstEntiteHTML[124].wValeur == 0x2122);
static_assert(gstEntiteHTML[125].szNom[0] == 0x97 && gstEntiteHTML[126].szNom[0] == 0xA0);
static_assert(gstEntiteHTML[127].szNom[0] == 0 && gstEntiteHTML[127].wValeur == 0);

// Sorted by name, bytes compared, for a binary search.
constexpr stENTITEHTML4 gstEntiteHTML4[kNombreEntitesHTML4] = {
    {"Alpha", 0x0391}, {"Beta", 0x0392}, {"Chi", 0x03A7}, {"Delta", 0x0394},
    {"Epsilon", 0x0395}, {"Eta", 0x0397}, {"Gamma", 0x0393}, {"Iota", 0x0399},
    {"Kappa", 0x039A}, {"Lambda", 0x039B}, {"Mu", 0x039C}, {"Nu", 0x039D},
    {"Omega", 0x03A9}, {"Omicron", 0x039F}, {"Phi", 0x03A6}, {"Pi", 0x03A0},
    {"Prime", 0x2033}, {"Psi", 0x03A8}, {"Rho", 0x03A1}, {"Sigma", 0x03A3},
    {"Tau", 0x03A4}, {"Theta", 0x0398}, {"Upsilon", 0x03A5}, {"Xi", 0x039E},
    {"Zeta", 0x0396}, {"alefsym", 0x2135}, {"alpha", 0x03B1}, {"and", 0x2227},
    {"ang", 0x2220}, {"apos", 0x0027}, {"asymp", 0x2248}, {"beta", 0x03B2},
    {"cap", 0x2229}, {"chi", 0x03C7}, {"clubs", 0x2663}, {"cong", 0x2245},
    {"crarr", 0x21B5}, {"cup", 0x222A}, {"dArr", 0x21D3}, {"darr", 0x2193},
    {"delta", 0x03B4}, {"diams", 0x2666}, {"empty", 0x2205}, {"emsp", 0x2003},
    {"ensp", 0x2002}, {"epsilon", 0x03B5}, {"equiv", 0x2261}, {"eta", 0x03B7},
    {"exist", 0x2203}, {"forall", 0x2200}, {"frasl", 0x2044}, {"gamma", 0x03B3},
    {"ge", 0x2265}, {"hArr", 0x21D4}, {"harr", 0x2194}, {"hearts", 0x2665},
    {"image", 0x2111}, {"infin", 0x221E}, {"int", 0x222B}, {"iota", 0x03B9},
    {"isin", 0x2208}, {"kappa", 0x03BA}, {"lArr", 0x21D0}, {"lambda", 0x03BB},
    {"lang", 0x2329}, {"larr", 0x2190}, {"lceil", 0x2308}, {"le", 0x2264},
    {"lfloor", 0x230A}, {"lowast", 0x2217}, {"loz", 0x25CA}, {"lrm", 0x200E},
    {"minus", 0x2212}, {"mu", 0x03BC}, {"nabla", 0x2207}, {"ne", 0x2260},
    {"ni", 0x220B}, {"notin", 0x2209}, {"nsub", 0x2284}, {"nu", 0x03BD},
    {"oline", 0x203E}, {"omega", 0x03C9}, {"omicron", 0x03BF}, {"oplus", 0x2295},
    {"or", 0x2228}, {"otimes", 0x2297}, {"part", 0x2202}, {"perp", 0x22A5},
    {"phi", 0x03C6}, {"pi", 0x03C0}, {"piv", 0x03D6}, {"prime", 0x2032},
    {"prod", 0x220F}, {"prop", 0x221D}, {"psi", 0x03C8}, {"rArr", 0x21D2},
    {"radic", 0x221A}, {"rang", 0x232A}, {"rarr", 0x2192}, {"rceil", 0x2309},
    {"real", 0x211C}, {"rfloor", 0x230B}, {"rho", 0x03C1}, {"rlm", 0x200F},
    {"sdot", 0x22C5}, {"sigma", 0x03C3}, {"sigmaf", 0x03C2}, {"sim", 0x223C},
    {"spades", 0x2660}, {"sub", 0x2282}, {"sube", 0x2286}, {"sum", 0x2211},
    {"sup", 0x2283}, {"supe", 0x2287}, {"tau", 0x03C4}, {"there4", 0x2234},
    {"theta", 0x03B8}, {"thetasym", 0x03D1}, {"thinsp", 0x2009}, {"uArr", 0x21D1},
    {"uarr", 0x2191}, {"upsih", 0x03D2}, {"upsilon", 0x03C5}, {"weierp", 0x2118},
    {"xi", 0x03BE}, {"zeta", 0x03B6}, {"zwj", 0x200D}, {"zwnj", 0x200C},
};

int nEcritValeurEntite(char16_t* p, char16_t wValeur, bool bCibleUTF8) {
    if (!bCibleUTF8) {
        *p = wValeur;
        return 1;
    }
    uint8_t aby[3];
    int n;
    if (wValeur < 0x80) {
        aby[0] = uint8_t(wValeur);
        n = 1;
    } else if (wValeur < 0x800) {
        aby[0] = uint8_t(0xC0 | (wValeur >> 6));
        aby[1] = uint8_t(0x80 | (wValeur & 0x3F));
        n = 2;
    } else {
        aby[0] = uint8_t(0xE0 | (wValeur >> 12));
        aby[1] = uint8_t(0x80 | ((wValeur >> 6) & 0x3F));
        aby[2] = uint8_t(0x80 | (wValeur & 0x3F));
        n = 3;
    }
    for (int i = 0; i < n; i++) p[i] = aby[i] < 0x80 ? char16_t(aby[i]) : wcOctetVersUnicode(aby[i], kCodePageAnsi);
    return n;
}

namespace {

constexpr bool bAvant(const char* a, const char* b) {
    for (; *a != 0 && *a == *b; a++, b++) {
    }
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}
constexpr bool bTrie() {
    for (int i = 1; i < kNombreEntitesHTML4; i++)
        if (!bAvant(gstEntiteHTML4[i - 1].pszNom, gstEntiteHTML4[i].pszNom)) return false;
    return true;
}
static_assert(bTrie());
static_assert(gstEntiteHTML4[0].pszNom[0] == 'A' && gstEntiteHTML4[0].wValeur == 0x391);
static_assert(gstEntiteHTML4[kNombreEntitesHTML4 - 1].wValeur == 0x200C); // zwnj

// Longest name of that list ("thetasym").
constexpr int kMaxNomHTML4 = 8;

constexpr int kPremierBrut = 125; // rows from here hold a raw character

// Every name, the table's named rows and the other HTML 4.01 ones (the two lists share none), by
// its letters packed one byte each: a name is found once its ';' is, not row by row. A name
// of letters and digits up to a ';' within kMaxNomHTML4 matches a named row exactly when the
// row's name is a prefix of the text, so the look-up answers as the rows in table order would.
constexpr int kBitsNoms = 9;
struct stNOMSPACKES {
    uint64_t anCle[1 << kBitsNoms];
    char16_t awValeur[1 << kBitsNoms];
};
constexpr size_t nPlaceNom(uint64_t nCle) { return size_t((nCle * 0x9E3779B97F4A7C15ull) >> (64 - kBitsNoms)); }
constexpr bool bAlphanumerique(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }
constexpr stNOMSPACKES stPackeNoms() {
    stNOMSPACKES t{};
    auto vAjoute = [&t](uint64_t nCle, char16_t wValeur) {
        size_t i = nPlaceNom(nCle);
        while (t.anCle[i] != 0) i = (i + 1) & ((1u << kBitsNoms) - 1);
        t.anCle[i] = nCle;
        t.awValeur[i] = wValeur;
    };
    for (int i = 0; i < kPremierBrut; i++) {
        uint64_t nCle = 0;
        int k = 1;
        for (; gstEntiteHTML[i].szNom[k] != u';'; k++) nCle |= uint64_t(gstEntiteHTML[i].szNom[k]) << (8 * (k - 1));
        vAjoute(nCle, gstEntiteHTML[i].wValeur);
    }
    for (const stENTITEHTML4& e : gstEntiteHTML4) {
        uint64_t nCle = 0;
        for (int k = 0; e.pszNom[k] != 0; k++) nCle |= uint64_t(static_cast<unsigned char>(e.pszNom[k])) << (8 * k);
        vAjoute(nCle, e.wValeur);
    }
    return t;
}
// Each named row is "&", 1 to kMaxNomHTML4 letters and digits and ";".
constexpr bool bRangsPackables() {
    for (int i = 0; i < kPremierBrut; i++) {
        const stENTITEHTML& e = gstEntiteHTML[i];
        if (e.szNom[0] != u'&') return false;
        int k = 1;
        while (k <= kMaxNomHTML4 && bAlphanumerique(e.szNom[k])) k++;
        if (k == 1 || e.szNom[k] != u';' || (k + 1 < 10 && e.szNom[k + 1] != 0)) return false;
    }
    return true;
}
static_assert(bRangsPackables());
constexpr stNOMSPACKES gstNomsPackes = stPackeNoms();

// The character of the name after a '&' at p: letters and digits up to a ';' within
// kMaxNomHTML4; 0 when it is no name. *pnLongueur is then the name's length.
inline char16_t wEntiteNom(const char16_t* p, int* pnLongueur) {
    uint64_t nCle = 0;
    int n = 0;
    for (;; n++) {
        const char16_t c = p[n];
        if (c == u';') break;
        if (n == kMaxNomHTML4 || !bAlphanumerique(c)) return 0;
        nCle |= uint64_t(c) << (8 * n);
    }
    if (n == 0) return 0;
    for (size_t i = nPlaceNom(nCle);; i = (i + 1) & ((1u << kBitsNoms) - 1)) {
        if (gstNomsPackes.anCle[i] == nCle) {
            *pnLongueur = n;
            return gstNomsPackes.awValeur[i];
        }
        if (gstNomsPackes.anCle[i] == 0) return 0;
    }
}


// The first '&' (or, with bBruts, raw row character) in [i, n) of p, else n.
size_t nProchain(const char16_t* p, size_t i, size_t n, bool bBruts) {
    const char16_t cBrut1 = gstEntiteHTML[kPremierBrut].szNom[0], cBrut2 = gstEntiteHTML[kPremierBrut + 1].szNom[0];
#if defined(__SSE2__)
    const __m128i vEt = _mm_set1_epi16(short(u'&'));
    const __m128i vB1 = _mm_set1_epi16(short(bBruts ? cBrut1 : u'&'));
    const __m128i vB2 = _mm_set1_epi16(short(bBruts ? cBrut2 : u'&'));
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i m = _mm_or_si128(_mm_cmpeq_epi16(v, vEt), _mm_or_si128(_mm_cmpeq_epi16(v, vB1), _mm_cmpeq_epi16(v, vB2)));
        if (const unsigned nMasque = unsigned(_mm_movemask_epi8(m)); nMasque != 0) return i + __builtin_ctz(nMasque) / 2;
    }
#endif
    for (; i < n; i++)
        if (p[i] == u'&' || (bBruts && (p[i] == cBrut1 || p[i] == cBrut2))) return i;
    return n;
}

// Moves the unit at r and the run after it, up to the next '&' (or, with bBruts, raw row
// character) or n, back to w (w <= r: each block is read before a store can reach it).
inline void vCopieSuite(char16_t* psz, size_t& r, size_t& w, size_t n, bool bBruts) {
    psz[w++] = psz[r++];
    const char16_t cBrut1 = gstEntiteHTML[kPremierBrut].szNom[0], cBrut2 = gstEntiteHTML[kPremierBrut + 1].szNom[0];
#if defined(__SSE2__)
    const __m128i vEt = _mm_set1_epi16(short(u'&'));
    const __m128i vB1 = _mm_set1_epi16(short(bBruts ? cBrut1 : u'&'));
    const __m128i vB2 = _mm_set1_epi16(short(bBruts ? cBrut2 : u'&'));
    while (r + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(psz + r));
        const __m128i m = _mm_or_si128(_mm_cmpeq_epi16(v, vEt), _mm_or_si128(_mm_cmpeq_epi16(v, vB1), _mm_cmpeq_epi16(v, vB2)));
        const unsigned nMasque = unsigned(_mm_movemask_epi8(m));
        if (nMasque == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(psz + w), v);
            r += 8;
            w += 8;
            continue;
        }
        for (const size_t nFin = r + __builtin_ctz(nMasque) / 2; r < nFin;) psz[w++] = psz[r++];
        return;
    }
#endif
    for (; r < n; r++, w++) {
        const char16_t c = psz[r];
        if (c == u'&' || (bBruts && (c == cBrut1 || c == cBrut2))) return;
        psz[w] = c;
    }
}

// The decimal number after "&#": leading blanks and one sign, digits up to the first other
// character, kept to its low 16 bits (so that no length of digits overflows).
char16_t wNombre(const char16_t* p) {
    while (*p != 0 && bEstEspaceW(*p)) p++;
    bool bNegatif = false;
    if (*p == u'-' || *p == u'+') bNegatif = *p++ == u'-';
    uint32_t n = 0;
    for (; *p >= u'0' && *p <= u'9'; p++) n = (n * 10 + uint32_t(*p - u'0')) & 0xFFFF;
    return char16_t(bNegatif ? (0x10000 - n) & 0xFFFF : n);
}

} // namespace

// Every step writes at most as many characters as it reads (a name of at least four for a
// value of at most three, "&#" and a terminator at least for a number), so the text is
// rewritten in place.
int vDecodeEntitesHTML(char16_t* psz, int nCodePageSource, int nCodePageCible) {
    if (psz == nullptr) return 1;
    return vDecodeEntitesHTML(psz, size_t(nLongueurW(psz)), nCodePageSource, nCodePageCible);
}

int vDecodeEntitesHTML(char16_t* psz, size_t n, int nCodePageSource, int nCodePageCible) {
    if (psz != nullptr) nDecodeEntitesHTML(psz, n, nCodePageSource, nCodePageCible);
    return 1;
}

size_t nDecodeEntitesHTML(char16_t* psz, size_t n, int nCodePageSource, int nCodePageCible) {
    if (psz == nullptr) return 0;
    if (nProchain(psz, 0, n, false) == n) return n;

    const bool bSansBruts = nCodePageReel(nCodePageSource) == kCodePageUTF8;
    const bool bCibleUTF8 = nCodePageReel(nCodePageCible) == kCodePageUTF8;
    // Up to the first character that may change, nothing moves.
    size_t r = nProchain(psz, 0, n, !bSansBruts), w = r;
    while (r < n) {
        const char16_t c = psz[r];
        if (c == u'&') {
            // "&", at least two characters and ";" for at most three written.
            int nNom = 0;
            if (const char16_t wValeur = wEntiteNom(psz + r + 1, &nNom); wValeur != 0) {
                w += size_t(nEcritValeurEntite(psz + w, wValeur, bCibleUTF8));
                r += size_t(nNom) + 2;
                continue;
            }
            if (psz[r + 1] == u'#') {
                const char16_t wValeur = wNombre(psz + r + 2);
                if (wValeur == 0) {
                    // The character 0 ends the text.
                    psz[w] = 0;
                    return w;
                }
                size_t nFin = r + 2;
                while (psz[nFin] != 0 && psz[nFin] != u';' && psz[nFin] != u' ') nFin++;
                if (psz[nFin] != 0) nFin++;
                w += size_t(nEcritValeurEntite(psz + w, wValeur, bCibleUTF8));
                r = nFin;
                continue;
            }
        } else if (!bSansBruts && (c == gstEntiteHTML[kPremierBrut].szNom[0] || c == gstEntiteHTML[kPremierBrut + 1].szNom[0])) {
            const stENTITEHTML& e = gstEntiteHTML[c == gstEntiteHTML[kPremierBrut].szNom[0] ? kPremierBrut : kPremierBrut + 1];
            w += size_t(nEcritValeurEntite(psz + w, e.wValeur, bCibleUTF8));
            r++;
            continue;
        }
        // This character and the run after it stay as they are.
        vCopieSuite(psz, r, w, n, !bSansBruts);
    }
    psz[w] = 0;
    return w;
}
