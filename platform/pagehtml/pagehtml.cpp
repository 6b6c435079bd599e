// The "PageHTML" stand-in: a page object whose CSS generator writes style records in the one
// format documented in pagehtml.h.
#include "platform/pagehtml/qxpagehtml.h"

#include <atomic>
#include <cmath>
#include <string>

namespace {

// Turns style records into CSS text and hands the result to a receiver object. A call enters
// through the page object's generator, which reads the record through its getters, builds the
// declarations in one growing UTF-16 string and passes that string on in a single call. Helpers
// append to the caller's string and append nothing when a value has no CSS form; the declaration
// builder relies on this to take back a property left without a value. Page and generator hold no
// state of their own, so one static page serves each caller; only the two atomic counters change.
std::atomic<int> gnLiberations{0};
std::atomic<int> gnGenerations{0};

using Texte = std::u16string;

// One growth for the whole piece: these are the hottest appends of every generated style.
void vAjouteAscii(Texte& s, const char* psz) {
    size_t n = 0;
    while (psz[n] != 0) ++n;
    const size_t nDebut = s.size();
    s.resize(nDebut + n);
    char16_t* p = s.data() + nDebut;
    // The cast through unsigned char keeps a byte above 0x7F from being sign-extended into a unit
    // such as 0xFFE9.
    for (size_t i = 0; i < n; ++i) p[i] = char16_t(static_cast<unsigned char>(psz[i]));
}

// At most two decimals, "C" form, no exponent; false for values that have no such form.
bool bNombre(Texte& s, double d) {
    // The bound keeps d * 100 below 1e14, well inside long long; NaN and infinities have no
    // defined llround result, so they are refused first.
    if (!std::isfinite(d) || std::fabs(d) >= 1e12) return false;
    // Works in whole hundredths so that the locale's decimal point never comes in: 28.346 becomes
    // 2835, then "28", "." and "35".
    long long n = std::llround(d * 100.0);
    // The sign is written apart because -50 / 100 is 0 and would lose it. A value that rounds to
    // zero, such as -0.001, gives "0" without a sign.
    if (n < 0) {
        s += u'-';
        n = -n;
    }
    vAjouteAscii(s, std::to_string(n / 100).c_str());
    const int nFraction = int(n % 100);
    if (nFraction != 0) {
        s += u'.';
        // The tens digit is written even when it is 0 (5 hundredths give "0.05"); a final 0 is
        // left out (1250 gives "12.5").
        s += char16_t(u'0' + nFraction / 10);
        if (nFraction % 10 != 0) s += char16_t(u'0' + nFraction % 10);
    }
    return true;
}

const char* pszUnite(eUNITCSS e) {
    switch (e) {
    case eUNITCSS_EM: return "em";
    case eUNITCSS_EX: return "ex";
    case eUNITCSS_CM: return "cm";
    case eUNITCSS_MM: return "mm";
    case eUNITCSS_IN: return "in";
    case eUNITCSS_PT: return "pt";
    case eUNITCSS_PC: return "pc";
    case eUNITCSS_PX: return "px";
    case eUNITCSS_POURCENT: return "%";
    // Not set, marked, keyword and step codes all end here, and bLongueur then writes nothing.
    default: return nullptr;
    }
}

// Both checks come before the first append to s, so a false answer leaves s as it was.
bool bLongueur(Texte& s, eUNITCSS e, double d) {
    const char* psz = pszUnite(e);
    if (psz == nullptr) return false;
    Texte t;
    if (!bNombre(t, d)) return false;
    s += t;
    vAjouteAscii(s, psz);
    return true;
}

// Plain RGB only (top byte 0).
bool bCouleur(Texte& s, DWORD dw) {
    if ((dw & 0xFF000000u) != 0) return false;
    static const char kHex[] = "0123456789abcdef";
    // Red is the low byte: 0x000080FF is written "#ff8000".
    const BYTE ab[3] = {BYTE(dw & 0xFF), BYTE((dw >> 8) & 0xFF), BYTE((dw >> 16) & 0xFF)};
    s += u'#';
    for (BYTE b : ab) {
        s += char16_t(kHex[b >> 4]);
        s += char16_t(kHex[b & 0xF]);
    }
    return true;
}

// Characters that may not leave the generator, wherever they come from.
bool bInterdit(char16_t c) {
    return c < 0x20 || c == 0x7F || c == u'"' || c == u'\'' || c == u'<' || c == u'>' || c == u'&' || c == u'{' ||
           c == u'}';
}
// Appends the characters that may leave, answers whether any did.
bool bAjouteNettoye(Texte& s, const char16_t* psz, bool bSansPointVirgule) {
    const size_t nAvant = s.size();
    if (psz == nullptr) return false;
    for (; *psz != 0; ++psz) {
        // A ";" inside a family name would end the declaration early. The free text is itself a
        // list of declarations, so its caller keeps them.
        if (bInterdit(*psz) || (bSansPointVirgule && *psz == u';')) continue;
        s += *psz;
    }
    return s.size() != nAvant;
}

const char* pszPoids(LONG n) {
    switch (n) {
    case 1: case 8: return "normal";
    case 2: case 11: return "bold";
    case 3: case 13: return "900";
    case 4: case 6: return "200";
    case 5: return "100";
    case 7: return "300";
    case 9: return "500";
    case 10: return "600";
    case 12: return "800";
    // Null makes vAjoute leave the whole property out, so 0 and unknown codes write no
    // font-weight.
    default: return nullptr;
    }
}

const char* pszAlignement(LONG n) {
    switch (n) {
    case 1: return "left";
    case 2: return "center";
    case 3: return "right";
    case 4: return "justify";
    default: return nullptr;
    }
}

const char* pszAlignementVertical(LONG n) {
    switch (n) {
    case 1: return "top";
    case 2: return "baseline";
    case 3: return "sub";
    case 4: return "super";
    case 5: return "text-top";
    case 6: return "middle";
    case 7: return "bottom";
    case 8: return "text-bottom";
    default: return nullptr;
    }
}

const char* pszStyleTrait(int n) {
    switch (n) {
    case 1: return "none";
    case 3: return "dashed";
    case 4: return "dotted";
    case 5: return "double";
    // vTrait asks only for codes above 0, so this covers 2 and whatever lies above 5.
    default: return "solid";
    }
}

class CDeclarations {
public:
    CDeclarations() { m_s.reserve(128); }
    // Opens "prop:" and answers the text to append the value to.
    Texte& sPropriete(const char* pszNom) {
        // The separator goes before each property but the first, which is why the list never ends
        // in ";".
        if (!m_s.empty()) m_s += u';';
        vAjouteAscii(m_s, pszNom);
        m_s += u':';
        return m_s;
    }
    // A value written in place by f(text, start of the value); the property is taken back
    // when f wrote nothing.
    template <class F> void vAjouteSi(const char* pszNom, F&& f) {
        // Taken before the separator is written, so that taking the property back removes the ";",
        // the name and the ":" together. f may only append.
        const size_t nAvant = m_s.size();
        sPropriete(pszNom);
        const size_t nValeur = m_s.size();
        f(m_s, nValeur);
        if (m_s.size() == nValeur) m_s.resize(nAvant);
    }
    void vAjoute(const char* pszNom, const char* pszValeur) {
        if (pszValeur != nullptr) vAjouteAscii(sPropriete(pszNom), pszValeur);
    }
    Texte& s() { return m_s; }

private:
    Texte m_s;
};

// A border line: width, style and colour, each only when set.
void vTrait(Texte& s, size_t nDebut, IStyleTrait* p) {
    // Width 1pt, style 3 and colour 0x000000FF give "1pt dashed #ff0000". The comparisons with
    // nDebut put a space only between parts that were really written.
    if (p == nullptr) return;
    if (const CValeurUniteCSS* pE = p->pGetEpaisseur()) bLongueur(s, pE->m_eUnite, pE->m_dValeur);
    const int nStyle = p->nGetStyle();
    if (nStyle > 0) {
        if (s.size() != nDebut) s += u' ';
        vAjouteAscii(s, pszStyleTrait(nStyle));
    }
    // The top byte is tested here although bCouleur tests it too: a refusal after the space was
    // appended would leave that space behind.
    if (const stCOULEUR* pC = p->pGetCouleur();
        pC != nullptr && pC->bEstSimple() && (pC->dwValeur & 0xFF000000u) == 0) {
        if (s.size() != nDebut) s += u' ';
        bCouleur(s, pC->dwValeur);
    }
}

Texte sCSS(IPseudoElementCSS* p) {
    CDeclarations d;
    if (p == nullptr) return {};
    d.vAjouteSi("font-family", [&](Texte& s, size_t) { bAjouteNettoye(s, p->psGetFontFamily(), true); });
    d.vAjouteSi("font-size", [&](Texte& s, size_t) {
        const eUNITCSS e = p->eGetFontSizeUnit();
        // Indexed by unit code minus eUNITCSS_XXSMALL, so the words must follow the enum order
        // from 10 to 18: eUNITCSS_MEDIUM is 13 and picks entry 3.
        static const char* const kMots[] = {"xx-small", "x-small", "small", "medium", "large", "x-large",
                                            "xx-large", "larger",   "smaller"};
        if (e >= eUNITCSS_XXSMALL && e <= eUNITCSS_PLUSPETIT)
            vAjouteAscii(s, kMots[e - eUNITCSS_XXSMALL]);
        else
            bLongueur(s, e, p->dGetFontSize());
    });
    const LONG nStyle = p->nGetFontStyle();
    if (nStyle > 0) d.vAjoute("font-style", nStyle == 1 ? "normal" : "italic");
    d.vAjoute("font-weight", pszPoids(p->nGetFontWeight()));
    d.vAjouteSi("text-decoration", [&](Texte& s, size_t nDebut) {
        const LONG n = p->nGetTextDecoration();
        // Negative codes must stop here, since -1 has every bit set and would read as underlined
        // and struck through.
        if (n > 0) {
            if (n & 2) vAjouteAscii(s, "underline");
            // Bits 4 and 8 share one word, so 12 writes "line-through" once and 6 writes
            // "underline line-through".
            if (n & (4 | 8)) {
                if (s.size() != nDebut) s += u' ';
                vAjouteAscii(s, "line-through");
            }
            // "none" only stands alone: 3 gives "underline".
            if (s.size() == nDebut && (n & 1)) vAjouteAscii(s, "none");
        }
    });
    d.vAjouteSi("color", [&](Texte& s, size_t) { bCouleur(s, p->dwGetColor()); });
    d.vAjouteSi("background-color", [&](Texte& s, size_t) { bCouleur(s, p->dwGetBackgroundColor()); });
    d.vAjoute("text-align", pszAlignement(p->nGetTextAlign()));
    d.vAjoute("vertical-align", pszAlignementVertical(p->nGetVerticalAlign()));
    d.vAjouteSi("border-left", [&](Texte& s, size_t nDebut) { vTrait(s, nDebut, p->pGetBordure1()); });
    d.vAjouteSi("border-top", [&](Texte& s, size_t nDebut) { vTrait(s, nDebut, p->pGetBordure2()); });
    d.vAjouteSi("border-right", [&](Texte& s, size_t nDebut) { vTrait(s, nDebut, p->pGetBordure3()); });
    d.vAjouteSi("border-bottom", [&](Texte& s, size_t nDebut) { vTrait(s, nDebut, p->pGetBordure4()); });
    {
        // Free text comes last, so in CSS it prevails over an earlier declaration of the same
        // property at equal importance. The separator is taken back when no character of it was
        // kept.
        Texte& s = d.s();
        const size_t nAvant = s.size();
        if (!s.empty()) s += u';';
        if (!bAjouteNettoye(s, p->psGetStyleLibre(), false)) s.resize(nAvant);
    }
    return d.s();
}

Texte sNomStyle(const char16_t* psz) {
    Texte s;
    if (psz == nullptr) return s;
    for (; *psz != 0; ++psz) {
        const char16_t c = *psz;
        const bool bBon = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
                          c == u'-' || c == u'_';
        // s is empty only at the first character, so "2 col" becomes "_2_col" while later digits
        // stay as they are.
        if (s.empty() && c >= u'0' && c <= u'9') s += u'_';
        s += bBon ? c : u'_';
    }
    return s;
}

void vRend(IReceveurTexteCSS* pSortie, const Texte& s) {
    // The units belong to the generator's string and die after the call, so the receiver must copy
    // them. An empty text is still delivered, with length 0.
    if (pSortie != nullptr) pSortie->vSetTexte(s.data(), int(s.size()));
}

class CGenerateur final : public IGenerateurCSS {
public:
    LONG nGetVersion() override { return 1; }
    void vAjusteNomStyle(IReceveurTexteCSS* pSortie, const char16_t* pszNom) override {
        vRend(pSortie, sNomStyle(pszNom));
    }
    void vGenereCSS(IReceveurTexteCSS* pSortie, IPseudoElementCSS* pCSS, LONG, LONG) override {
        // Counts calls, including those with a null record. Style sheets call sCSS directly and
        // are not counted.
        ++gnGenerations;
        vRend(pSortie, sCSS(pCSS));
    }
    void vGenereFeuille(IReceveurTexteCSS* pSortie, IStyleCSS* const* ppStyles, LONG nStyles, LONG) override {
        Texte s;
        for (LONG i = 0; ppStyles != nullptr && i < nStyles; ++i) {
            IStyleCSS* pStyle = ppStyles[i];
            if (pStyle == nullptr) continue;
            const Texte sNom = sNomStyle(pStyle->psGetNom());
            const Texte sDecl = sCSS(pStyle->pGetCSS(1));
            // A rule needs both a selector and a body; a null record from pGetCSS comes back from
            // sCSS as "" and is skipped here too.
            if (sNom.empty() || sDecl.empty()) continue;
            s += u'.';
            s += sNom;
            s += u'{';
            s += sDecl;
            // Free text may already end in ";", and a second one is not added.
            if (s.back() != u';') s += u';';
            s += u'}';
        }
        vRend(pSortie, s);
    }
};

class CPage final : public IObjetPageHTML {
public:
    LONG nGetVersion() override { return 9; }
    LONG nDetruit() override {
        // Nothing is freed, as the page is a static object; it stays usable after any number of
        // releases.
        ++gnLiberations;
        return 0;
    }
    IGenerateurCSS* pGetGenerateurCSS() override { return &m_clGenerateur; }

private:
    CGenerateur m_clGenerateur;
};

} // namespace

QXPHTML_API IObjetPageHTML* qxphtml_Composante() {
    // Built on the first call, once even if several threads make it together.
    static CPage clPage;
    return &clPage;
}
QXPHTML_API int qxphtml_NbLiberations() { return gnLiberations.load(); }
QXPHTML_API int qxphtml_NbGenerations() { return gnGenerations.load(); }
