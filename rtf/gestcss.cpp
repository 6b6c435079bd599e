/*
 * Implements a CSS style record: a set of fonts, lengths, colours, border lines and numeric codes
 * where each property has a value meaning "not set". Other records are read through their
 * interface, and small indexed readers and writers let one loop treat many like properties alike.
 * On that base stand copying, comparing, cascading one record over another, keeping what two
 * records share, and reducing a record to its differences from another. The record can also be
 * turned into a byte key, an HTML font description or a GDI font description, the last after
 * checking which listed face can be had. The four border lines live on the heap for the whole life
 * of a record, so the methods use them without a null test.
 */
#include "rtf/gestcss.h"

#include <cmath>
#include <cstring>

#include "foundation/texte.h"
#include "platform/win/muldiv.h"

namespace {

// Font sizes of the keyword and step units, in points.
constexpr LONG kTableTailles[8] = {7, 10, 12, 14, 18, 24, 36, 48};
// Thresholds of the HTML sizes 1 to 6 (7 above the last), in points.
constexpr LONG kSeuilsHTML[6] = {10, 12, 14, 18, 24, 36};

// The first is written wherever a colour goes back to "not set". The second is written by
// vMarkOverridden where the other record's colour differs and this one has none.
constexpr DWORD kCouleurAucune = 0xFFFFFFFF;
constexpr DWORD kCouleurAuto = 0xFFFFFFFD;

bool bVide(const WCHAR* psz) { return psz == nullptr || *psz == 0; }

// Both empty, or both set and equal with A to Z folded.
bool bEgalTexte(const WCHAR* a, const WCHAR* b) {
    // If either text is empty the answer is settled here, so the comparison below receives two
    // non-null texts. Null and "" count as equal; null and "Arial" do not.
    if (bVide(a) || bVide(b)) return bVide(a) && bVide(b);
    return nCompareAsciiSansCasse(a, b) == 0;
}

// Tests the resolved colour, not the stored number.
bool bDefinie(const stCOULEUR& cl) { return bEstCouleurRGB(cl.dwResout()) != 0; }

// Another record's parts; a record of the runtime that answers null reads as not set.
const stCOULEUR& clCouleur(stCOULEUR* p) {
    // One blank object serves each null, and it lives until the program ends, so the reference may
    // be kept. It is shared, hence const: a write to it would change what "not set" reads as
    // everywhere.
    static const stCOULEUR kVide;
    return p != nullptr ? *p : kVide;
}
const CValeurUniteCSS& clValeur(CValeurUniteCSS* p) {
    static const CValeurUniteCSS kVide;
    return p != nullptr ? *p : kVide;
}
const CBackgroundSize& clTailleFond(CBackgroundSize* p) {
    static const CBackgroundSize kVide;
    return p != nullptr ? *p : kVide;
}

// A border line as read through its interface.
struct stTRAIT {
    // Both pointers are borrowed, from the line that was read or from the static blanks, and
    // stLitTrait never leaves them null. They are live views: if the line changes, so does what
    // they show.
    const stCOULEUR* pCouleur;
    const CValeurUniteCSS* pEpaisseur;
    LONG nStyle;
};
stTRAIT stLitTrait(IStyleTrait* p) {
    if (p == nullptr) return {&clCouleur(nullptr), &clValeur(nullptr), 0};
    return {&clCouleur(p->pGetCouleur()), &clValeur(p->pGetEpaisseur()), p->nGetStyle()};
}
// One part is enough: a line with only a colour is already defined, even with style 0 and no
// width.
bool bTraitDefini(const stTRAIT& t) {
    return t.nStyle != 0 || t.pEpaisseur->m_eUnite != eUNITCSS_AUCUNE || bDefinie(*t.pCouleur);
}

// The four borders of a record through its interface.
IStyleTrait* pBordureDe(IPseudoElementCSS* p, int i) {
    // Index i must name the same side as m_tabBordures[i], because bCopyFrom, bEquals and the
    // merging methods pair the two by index.
    switch (i) {
    case 0: return p->pGetBordure1();
    case 1: return p->pGetBordure2();
    case 2: return p->pGetBordure3();
    default: return p->pGetBordure4();
    }
}
// Indexes 0 to 3 pair with m_tabValeurs, 4 and 5 with m_clValeur5 and m_clValeur6; bCopyFrom
// relies on that pairing. The answer may be null for a foreign record, so reads go through
// clValeur.
CValeurUniteCSS* pValeur(IPseudoElementCSS* p, int i) {
    switch (i) {
    case 0: return p->pGetValeurUnite1();
    case 1: return p->pGetValeurUnite2();
    case 2: return p->pGetValeurUnite3();
    case 3: return p->pGetValeurUnite4();
    case 4: return p->pGetValeurUnite5();
    default: return p->pGetValeurUnite6();
    }
}

// A font size or length of a record through its interface: unit and value.
struct stMESURE {
    // Equality takes unit and number together with no conversion: 1 inch and 72 points differ, and
    // so do two unset measures that carry different numbers.
    eUNITCSS eUnite;
    double dValeur;
    bool operator==(const stMESURE&) const = default;
};
// Index 0 is the font size, so bEquals can treat it apart and compare 1 to 5 as plain lengths. The
// key made by bCle uses another order, with the font size last.
constexpr int kMesures = 6; // font size, lengths 1 to 5
stMESURE stLitMesure(IPseudoElementCSS* p, int i) {
    switch (i) {
    case 0: return {p->eGetFontSizeUnit(), p->dGetFontSize()};
    case 1: return {p->eGetLength1Unit(), p->dGetLength1()};
    case 2: return {p->eGetLength2Unit(), p->dGetLength2()};
    case 3: return {p->eGetLength3Unit(), p->dGetLength3()};
    case 4: return {p->eGetLength4Unit(), p->dGetLength4()};
    default: return {p->eGetLength5Unit(), p->dGetLength5()};
    }
}
// Must keep the same index order as stLitMesure. The merging loops read with one and write with
// the other, so a mismatch would move a value to another property.
void vEcritMesure(IPseudoElementCSS* p, int i, const stMESURE& m) {
    switch (i) {
    case 0: p->vSetFontSize(m.eUnite, m.dValeur); break;
    case 1: p->vSetLength1(m.eUnite, m.dValeur); break;
    case 2: p->vSetLength2(m.eUnite, m.dValeur); break;
    case 3: p->vSetLength3(m.eUnite, m.dValeur); break;
    case 4: p->vSetLength4(m.eUnite, m.dValeur); break;
    default: p->vSetLength5(m.eUnite, m.dValeur); break;
    }
}

// The whole-number properties that are set when not 0 (code 6, set when not 100, apart):
// style, variant, weight, alignment, decoration, codes 2 to 5 and 7, vertical alignment.
constexpr int kCodes = 11;
// The indexes follow no numbering of the codes: 5 is code 2, 6 the vertical alignment, 7 code 3.
// Code 1 and the charset are not reachable here, so loops over kCodes leave them alone.
LONG nLitCode(IPseudoElementCSS* p, int i) {
    switch (i) {
    case 0: return p->nGetFontStyle();
    case 1: return p->nGetFontVariant();
    case 2: return p->nGetFontWeight();
    case 3: return p->nGetTextAlign();
    case 4: return p->nGetTextDecoration();
    case 5: return p->nGetCode2();
    case 6: return p->nGetVerticalAlign();
    case 7: return p->nGetCode3();
    case 8: return p->nGetCode4();
    case 9: return p->nGetCode5();
    default: return p->nGetCode7();
    }
}
// The index order must match nLitCode case for case, since the loops read and write back under the
// same i.
void vEcritCode(IPseudoElementCSS* p, int i, LONG n) {
    switch (i) {
    case 0: p->vSetFontStyle(n); break;
    case 1: p->vSetFontVariant(n); break;
    case 2: p->vSetFontWeight(n); break;
    case 3: p->vSetTextAlign(n); break;
    case 4: p->vSetTextDecoration(n); break;
    case 5: p->vSetCode2(n); break;
    case 6: p->vSetVerticalAlign(n); break;
    case 7: p->vSetCode3(n); break;
    case 8: p->vSetCode4(n); break;
    case 9: p->vSetCode5(n); break;
    default: p->vSetCode7(n); break;
    }
}
// Codes 8, 9 and 10, which take part in fewer operations.
LONG nLitCodeFin(IPseudoElementCSS* p, int i) {
    return i == 0 ? p->nGetCode8() : i == 1 ? p->nGetCode9() : p->nGetCode10();
}
// Indexes as in nLitCodeFin: 0, 1 and 2 for codes 8, 9 and 10.
void vEcritCodeFin(IPseudoElementCSS* p, int i, LONG n) {
    if (i == 0) p->vSetCode8(n);
    else if (i == 1) p->vSetCode9(n);
    else p->vSetCode10(n);
}

// A heap copy of a non-empty text, null otherwise.
WCHAR* pszCopieStyle(const WCHAR* psz) { return bVide(psz) ? nullptr : pwszDuplique(psz); }

// Points to pixels at 96 per inch, negative because GDI reads a negative lfHeight as character
// height. MulDiv rounds to the nearest: 12 points give -16, 10 give -13 (from -13.33) and 14 give
// -19 (from -18.67).
LONG nHauteurPoints(LONG nPoints) { return MulDiv(-96, nPoints, 72); }
// -(floor(d + 0.5)) as a whole number.
LONG nHauteurArrondie(double d) { return nReelVersEntier(-std::floor(d + 0.5)); }

} // namespace

// Cuts toward zero and clamps, because casting a double outside the range of the target type is
// undefined in C++. So 16.5 gives 16, -16.5 gives -16 and 1e12 gives INT32_MAX.
LONG nReelVersEntier(double d) {
    // Has to be tested apart: NaN fails both comparisons below and would reach the cast.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return static_cast<LONG>(d);
}

// Turns a size into points through pdPoints, which must not be null. On a unit it does not handle
// it answers false and leaves *pdPoints alone, so callers set a default first. bSerif selects the
// 12-point base rather than the 10-point one, and moves relative steps one place up the table.
bool bTailleEnPoints(eUNITCSS eUnite, double v, bool bSerif, double* pdPoints) {
    const double dBase = bSerif ? 12.0 : 10.0;
    const int s = bSerif ? 1 : 0;
    double d;
    switch (eUnite) {
    // The number is ignored for these units: a size of 2 em gives the base, 12 or 10 points, just
    // as 1 em does.
    case eUNITCSS_EM:
    case eUNITCSS_EX:
    case eUNITCSS_PLUSPETIT: d = dBase; break;
    case eUNITCSS_CM: d = v * 72.0 / 2.54; break;
    case eUNITCSS_MM: d = v * 72.0 / 25.4; break;
    case eUNITCSS_IN: d = v * 72.0; break;
    case eUNITCSS_PT: d = v; break;
    case eUNITCSS_PC: d = v * 12.0; break;
    // 96 pixels to 72 points: 16 px give 12 points, 11 px give 8.25.
    case eUNITCSS_PX: d = v * 0.75; break;
    case eUNITCSS_POURCENT: d = dBase * v / 100.0; break;
    case eUNITCSS_PLUSGRAND: d = bSerif ? 18.0 : 14.0; break;
    default:
        // The subtraction makes the first keyword entry 0 of the table, 7 points. The keyword
        // units must stay consecutive and in ascending order, or sizes would shift.
        if (eUnite >= eUNITCSS_XXSMALL && eUnite <= eUNITCSS_XXLARGE) {
            d = kTableTailles[eUnite - eUNITCSS_XXSMALL];
        } else if (eUnite >= eUNITCSS_PLUS1 && eUnite <= eUNITCSS_PLUS6) {
            // The 16 ties this line to the numeric values of the enumerators, so renumbering them
            // changes the sizes. Large steps stop at entry 7, 48 points; only that end is clamped.
            d = kTableTailles[std::min(eUnite - 16 + s, 7)];
        } else if (eUnite >= eUNITCSS_MOINS1 && eUnite <= eUNITCSS_MOINS6) {
            // Runs the other way: a higher unit gives a lower index, hence a smaller size, and the
            // steps stop at entry 0, 7 points. The 26 depends on the enumerator values too.
            d = kTableTailles[std::max(26 - eUnite + s, 0)];
        } else {
            return false;
        }
    }
    *pdPoints = d;
    return true;
}

// Gives lfHeight directly, with the same bases and table as bTailleEnPoints. Unlike that method it
// accepts an unset size, which takes the base height. Absolute lengths other than pixels are
// rounded to the nearest pixel: 10 points are 13.33 pixels, giving -13, and 1 pica gives -16.
LONG nHauteurLogFont(eUNITCSS eUnite, double v, bool bSerif) {
    const LONG nBase = bSerif ? 12 : 10;
    const int s = bSerif ? 1 : 0;
    switch (eUnite) {
    case eUNITCSS_AUCUNE:
    case eUNITCSS_EM:
    case eUNITCSS_EX:
    case eUNITCSS_PLUSPETIT: return nHauteurPoints(nBase);
    case eUNITCSS_CM: return nHauteurArrondie(v * 72.0 / 2.54 * 96.0 / 72.0);
    case eUNITCSS_MM: return nHauteurArrondie(v * 72.0 / 25.4 * 96.0 / 72.0);
    case eUNITCSS_IN: return nHauteurArrondie(v * 72.0 * 96.0 / 72.0);
    case eUNITCSS_PT: return nHauteurArrondie(v * 96.0 / 72.0);
    case eUNITCSS_PC: return nHauteurArrondie(v * 1152.0 / 72.0);
    // Pixels need no conversion and lose their fraction rather than being rounded: 13.9 gives -13.
    case eUNITCSS_PX: return nReelVersEntier(-std::trunc(v));
    // The percentage applies to the base height already rounded to pixels, and the result is cut
    // toward zero. 150 % gives -24 from -16 with bSerif, and -19 from -13 (-19.5) without.
    case eUNITCSS_POURCENT: return nReelVersEntier(double(nHauteurPoints(nBase)) * v / 100.0);
    case eUNITCSS_PLUSGRAND: return nHauteurPoints(bSerif ? 18 : 14);
    default:
        if (eUnite >= eUNITCSS_XXSMALL && eUnite <= eUNITCSS_XXLARGE)
            return nHauteurPoints(kTableTailles[eUnite - eUNITCSS_XXSMALL]);
        if (eUnite >= eUNITCSS_PLUS1 && eUnite <= eUNITCSS_PLUS6)
            return nHauteurPoints(kTableTailles[std::min(eUnite - 16 + s, 7)]);
        if (eUnite >= eUNITCSS_MOINS1 && eUnite <= eUNITCSS_MOINS6)
            return nHauteurPoints(kTableTailles[std::max(26 - eUnite + s, 0)]);
        // GDI takes a height of 0 as a request for its default size.
        return 0;
    }
}

// ---- CGestCSS

CGestCSS::CGestCSS() {
    // Each line starts with no colour, no width and style 0, the state vReinitialise comes back
    // to. The objects are never replaced by the methods here, only changed in place.
    for (CStyleTrait*& p : m_tabBordures) p = new CStyleTrait(kCouleurAucune, 0, eUNITCSS_AUCUNE, 0);
}

// The free text was allocated by pszCopieStyle and belongs to this record. The border lines are
// given up through vRelease, not delete.
CGestCSS::~CGestCSS() {
    vLibereMemoire(m_pszStyleLibre);
    for (CStyleTrait* p : m_tabBordures) p->vRelease();
}

// A null source is passed on as a null interface, so bCopyFrom resets this record and answers
// FALSE.
BOOL CGestCSS::bCopie(CGestCSS* pAutre) { return bCopyFrom(pAutre != nullptr ? pAutre->pInterface() : nullptr); }

// The cast is needed because the interface is reached through a non-const record; bCopyFrom only
// reads from its source.
BOOL CGestCSS::bCopie(const CGestCSS* pAutre) { return bCopie(const_cast<CGestCSS*>(pAutre)); }

// Null compares as different, as in bEquals.
BOOL CGestCSS::bEgal(CGestCSS* pAutre) { return bEquals(pAutre != nullptr ? pAutre->pInterface() : nullptr); }

// Answers a digit from '1' to '7', or 0 when the unit lies outside the range from em to percent.
// Each threshold reached moves one size up: 16 px are 12 points, which reach 10 and 12 but not 14,
// so the answer is '3'. From 36 points on it is '7'.
char CGestCSS::cGetTailleHTML() {
    if (m_eUniteTaille < eUNITCSS_EM || m_eUniteTaille > eUNITCSS_POURCENT) return 0;
    double dPoints = 0.0;
    // Points for every unit, 1, 2 and % from the 12-point default, so that a length gives
    // the same size as the keyword of that many points.
    bTailleEnPoints(m_eUniteTaille, m_dTaille, true, &dPoints);
    // Widened to 64 bits before abs, since INT32_MIN has no positive counterpart in 32 bits. The
    // fraction is cut first, so 11.9 points count as 11 and give '2'.
    const int64_t h = std::abs(int64_t(nReelVersEntier(dPoints)));
    int i = 0;
    while (i < 6 && kSeuilsHTML[i] <= h) i++;
    return char('1' + i);
}

// Fills an HTML-style font description and answers FALSE only for a null pointer. Properties that
// are not set come out as empty texts or zeros, not as an error.
BOOL CGestCSS::bGetDescFontHTML(stDESCFONTHTML* pDesc) {
    if (pDesc == nullptr) return FALSE;
    WCHAR szFace[201];
    nCopieW(szFace, 201, m_sFamille.psz());
    std::memcpy(pDesc->szFace, szFace, sizeof szFace);
    // Starts empty, which stays the answer for an unset size. Keywords become a digit from '1' up,
    // the two relative keywords "+1" and "-1", and lengths the digit from cGetTailleHTML. The
    // relative keywords are tested before the range, so they never go through the point
    // thresholds.
    WCHAR szTaille[3] = {0, 0, 0};
    if (m_eUniteTaille >= eUNITCSS_XXSMALL && m_eUniteTaille <= eUNITCSS_XXLARGE) {
        szTaille[0] = WCHAR(u'1' + (m_eUniteTaille - eUNITCSS_XXSMALL));
    } else if (m_eUniteTaille == eUNITCSS_PLUSGRAND) {
        szTaille[0] = u'+';
        szTaille[1] = u'1';
    } else if (m_eUniteTaille == eUNITCSS_PLUSPETIT) {
        szTaille[0] = u'-';
        szTaille[1] = u'1';
    } else if (m_eUniteTaille >= eUNITCSS_EM && m_eUniteTaille <= eUNITCSS_POURCENT) {
        szTaille[0] = WCHAR(cGetTailleHTML());
    }
    std::memcpy(pDesc->szTaille, szTaille, sizeof szTaille);
    // Only weight code 2 counts as bold here, though vStyleLogFont knows several heavier codes.
    pDesc->bGras = m_nGraisse == 2 ? 1 : 0;
    pDesc->bItalique = m_nStyle == 2 ? 1 : 0;
    // Masks, not booleans: underline is stored as 0 or 2, strike-out as 0 or 8. Test them against
    // 0, not 1.
    pDesc->nSouligne = m_nDecoration & 2;
    pDesc->nBarre = m_nDecoration & 8;
    pDesc->nCharset = BYTE(m_nCharset);
    return TRUE;
}

// Goes through the setters rather than the fields. Charset, colour and decoration are not among
// the properties it addresses.
void CGestCSS::vResetFont() {
    vSetFontFamily(u"");
    vSetFontSize(eUNITCSS_AUCUNE, 0.0);
    vSetFontStyle(0);
    vSetFontVariant(0);
    vSetFontWeight(0);
}

// Null leaves the colour as it was, which makes the call a plain accessor. The pointer leads into
// this record: the caller may change the colour through it but must not free it or keep it longer
// than the record.
stCOULEUR* CGestCSS::vAssignColor(const stCOULEUR* pCouleur) {
    if (pCouleur != nullptr) m_clCouleur.vCopie(*pCouleur);
    return &m_clCouleur;
}

stCOULEUR* CGestCSS::vAssignBackgroundColor(const stCOULEUR* pCouleur) {
    if (pCouleur != nullptr) m_clFond.vCopie(*pCouleur);
    return &m_clFond;
}

// Empty text is stored as null, never as "", which is why other methods take a non-null
// m_pszStyleLibre to mean "set". The record owns its copy.
void CGestCSS::vSetStyleLibre(const WCHAR* psz) {
    // Copied before the old text goes: the new one may be the old one.
    WCHAR* pNouveau = pszCopieStyle(psz);
    vLibereMemoire(m_pszStyleLibre);
    m_pszStyleLibre = pNouveau;
}

namespace {

// The fixed-size part of a key: packed, so that no padding byte is left unset, and filled
// field by field (the key is made for every run and cell).
#pragma pack(push, 1)
struct stMESURECLE {
    eUNITCSS eUnite;
    double dValeur;
};
struct stCOULEURCLE {
    DWORD dwValeur;
    LONG nPalette1, nPalette2, nTroisieme, nOpacite;
};
struct stTRAITCLE {
    stCOULEURCLE stCouleur;
    stMESURECLE stEpaisseur;
    LONG nStyle;
};
struct stCLEFIXE {
    // Must stay as long as the array of the same name in bCle, which is copied over it whole. A
    // new property needs a place in this structure and a line in bCle, or records differing only
    // in it would share a key.
    LONG tabCodes[18];
    stMESURECLE tabMesures[6];
    stCOULEURCLE stCouleur, stFond;
    stMESURECLE tabValeurs[6];
    double dFond1, dFond2;
    LONG nFond1, nFond2;
    stTRAITCLE tabTraits[4];
};
#pragma pack(pop)

// Copies the stored numbers, not the resolved colour. The provider is not part of the key, so a
// colour that has one answers false and its record gets no key.
bool bCouleurCle(const stCOULEUR& c, stCOULEURCLE& st) {
    st = {c.dwValeur, c.nPalette1, c.nPalette2, c.nTroisieme, c.nOpacite};
    return c.pFournisseur == nullptr;
}
stMESURECLE stValeurCle(const CValeurUniteCSS& v) { return {v.m_eUnite, v.m_dValeur}; }

// The length goes first so that neighbouring texts cannot run together: "ab" then "c" and "a" then
// "bc" would otherwise give the same bytes. Null and "" both write a length of 0.
void vAjouteTexteCle(std::string& s, const WCHAR* psz) {
    size_t n = 0;
    if (psz != nullptr)
        while (psz[n] != 0) ++n;
    s.append(reinterpret_cast<const char*>(&n), sizeof n);
    if (n != 0) s.append(reinterpret_cast<const char*>(psz), n * sizeof(WCHAR));
}

} // namespace

// Builds a binary key; equal bytes mean equal stored fields. It is stricter than bEquals: letter
// case, code 1 and the version count, and a font size number counts even without a unit. So two
// records that bEquals accepts may have different keys. On false, s keeps its old content, because
// it is written only after the last colour has been checked.
bool CGestCSS::bCle(std::string& s) const {
    stCLEFIXE c;
    const LONG tabCodes[18] = {m_nStyle, m_nVariante, m_nGraisse, m_nAlignement, m_nCode1, m_nDecoration,
                               m_nCode2, m_nAlignementVertical, m_nCode3, m_nCode4, LONG(m_nVersion), m_nCharset,
                               m_nCode5, m_nCode6, m_nCode7, m_nCode8, m_nCode9, m_nCode10};
    std::memcpy(c.tabCodes, tabCodes, sizeof tabCodes);
    c.tabMesures[0] = {m_clLongueur1.eUnite, m_clLongueur1.dValeur};
    c.tabMesures[1] = {m_clLongueur2.eUnite, m_clLongueur2.dValeur};
    c.tabMesures[2] = {m_clLongueur3.eUnite, m_clLongueur3.dValeur};
    c.tabMesures[3] = {m_clLongueur4.eUnite, m_clLongueur4.dValeur};
    c.tabMesures[4] = {m_clLongueur5.eUnite, m_clLongueur5.dValeur};
    c.tabMesures[5] = {m_eUniteTaille, m_dTaille};
    if (!bCouleurCle(m_clCouleur, c.stCouleur) || !bCouleurCle(m_clFond, c.stFond)) return false;
    for (int i = 0; i < 4; i++) c.tabValeurs[i] = stValeurCle(m_tabValeurs[i]);
    c.tabValeurs[4] = stValeurCle(m_clValeur5);
    c.tabValeurs[5] = stValeurCle(m_clValeur6);
    c.dFond1 = m_clTailleFond.m_dValeur;
    c.dFond2 = m_clTailleFond.m_dValeur2;
    c.nFond1 = LONG(m_clTailleFond.m_eUnite);
    c.nFond2 = LONG(m_clTailleFond.m_eUnite2);
    for (int i = 0; i < 4; i++) {
        CStyleTrait* p = m_tabBordures[i];
        if (!bCouleurCle(*p->pGetCouleur(), c.tabTraits[i].stCouleur)) return false;
        c.tabTraits[i].stEpaisseur = stValeurCle(*p->pGetEpaisseur());
        c.tabTraits[i].nStyle = p->nGetStyle();
    }
    // Replaces whatever s held. The bytes include zeros, so the key must be used with its length,
    // never as a C string.
    s.assign(reinterpret_cast<const char*>(&c), sizeof c);
    vAjouteTexteCle(s, m_sFamille.psz());
    vAjouteTexteCle(s, m_sTexte2.psz());
    vAjouteTexteCle(s, m_pszStyleLibre);
    return true;
}

// Puts the fields back to their starting values, including those vReset does not touch: charset,
// code 1, version and background size. The border objects are kept and only emptied.
void CGestCSS::vReinitialise() {
    m_sFamille.vVide();
    m_sTexte2.vVide();
    vSetStyleLibre(nullptr);
    m_eUniteTaille = eUNITCSS_AUCUNE;
    m_dTaille = 0.0;
    m_nStyle = m_nVariante = m_nGraisse = 0;
    for (stLONGUEUR* p : {&m_clLongueur1, &m_clLongueur2, &m_clLongueur3, &m_clLongueur4, &m_clLongueur5})
        p->vSet(eUNITCSS_AUCUNE, 0.0);
    m_nAlignement = m_nCode1 = m_nDecoration = m_nCode2 = m_nAlignementVertical = m_nCode3 = m_nCode4 = 0;
    m_nVersion = kVersion;
    m_nCharset = 1;
    m_nCode5 = 0;
    m_nCode6 = 100;
    m_clCouleur.vInitialise(COULEUR_AUCUNE);
    m_clFond.vInitialise(COULEUR_AUCUNE);
    m_nCode7 = 0;
    for (CValeurUniteCSS& v : m_tabValeurs) v.vSet(0.0, eUNITCSS_AUCUNE);
    // As a new line: no width, style 0, the colour of a new record.
    for (CStyleTrait* p : m_tabBordures) {
        p->pGetEpaisseur()->vSet(0.0, eUNITCSS_AUCUNE);
        p->vSetStyle(0);
        p->pGetCouleur()->vInitialise(COULEUR_AUCUNE);
    }
    m_clTailleFond.vCopie(CBackgroundSize());
    m_nCode8 = m_nCode9 = m_nCode10 = 0;
    m_clValeur5.vSet(0.0, eUNITCSS_AUCUNE);
    m_clValeur6.vSet(0.0, eUNITCSS_AUCUNE);
}

// Clears the properties, mostly through the indexed writers. Charset, code 1, version and
// background size stay as they are; vReinitialise covers those too. bCopyFrom calls this for a
// null source.
void CGestCSS::vReset() {
    m_sFamille.vVide();
    m_sTexte2.vVide();
    vSetStyleLibre(nullptr);
    for (int i = 0; i < kMesures; i++) vEcritMesure(this, i, {eUNITCSS_AUCUNE, 0.0});
    for (int i = 0; i < kCodes; i++) vEcritCode(this, i, 0);
    m_nCode6 = 100;
    m_clCouleur.vSetValeur(kCouleurAucune);
    m_clFond.vSetValeur(kCouleurAucune);
    for (int i = 0; i < 6; i++) pValeur(this, i)->vSet(0.0, eUNITCSS_AUCUNE);
    for (CStyleTrait* p : m_tabBordures) p->vRaz();
    for (int i = 0; i < 3; i++) vEcritCodeFin(this, i, 0);
}

// Copies property by property through the interface, so the source may be another implementation.
// A null source resets this record and answers FALSE; a source that is this record answers TRUE
// and changes nothing.
BOOL CGestCSS::bCopyFrom(IPseudoElementCSS* p) {
    if (p == nullptr) {
        vReset();
        return FALSE;
    }
    if (p == pInterface()) return TRUE;
    // Read in the other's interface order; the background size is not part of a copy.
    vSetFontFamily(p->psGetFontFamily());
    m_clCouleur.vCopie(clCouleur(p->pGetColorRecord()));
    vSetCharset(p->nGetCharset());
    vSetFontSize(p->eGetFontSizeUnit(), p->dGetFontSize());
    vSetFontStyle(p->nGetFontStyle());
    vSetFontVariant(p->nGetFontVariant());
    vSetFontWeight(p->nGetFontWeight());
    vSetLength1(p->eGetLength1Unit(), p->dGetLength1());
    vSetLength2(p->eGetLength2Unit(), p->dGetLength2());
    vSetTextAlign(p->nGetTextAlign());
    vSetCode1(p->nGetCode1());
    vSetTextDecoration(p->nGetTextDecoration());
    vSetLength3(p->eGetLength3Unit(), p->dGetLength3());
    vSetCode2(p->nGetCode2());
    vSetVerticalAlign(p->nGetVerticalAlign());
    vSetCode7(p->nGetCode7());
    vSetTexte2(p->psGetTexte2());
    vSetCode3(p->nGetCode3());
    m_clFond.vCopie(clCouleur(p->pGetBackgroundColorRecord()));
    vSetLength4(p->eGetLength4Unit(), p->dGetLength4());
    vSetLength5(p->eGetLength5Unit(), p->dGetLength5());
    vSetCode4(p->nGetCode4());
    vSetCode6(p->nGetCode6());
    vSetStyleLibre(p->psGetStyleLibre());
    vSetCode5(p->nGetCode5());
    for (int i = 0; i < 4; i++) vCopieValeur(m_tabValeurs[i], pValeur(p, i));
    for (int i = 0; i < 4; i++) vCopieBordure(i, pBordureDe(p, i));
    vSetCode8(p->nGetCode8());
    vSetCode9(p->nGetCode9());
    vSetCode10(p->nGetCode10());
    vCopieValeur(m_clValeur5, p->pGetValeurUnite5());
    vCopieValeur(m_clValeur6, p->pGetValeurUnite6());
    return TRUE;
}

// The caller owns the new record. Being made by bCopyFrom, it has the background size of a new
// record, not that of this one.
IPseudoElementCSS* CGestCSS::pClone() {
    CGestCSS* p = new CGestCSS;
    if (!p->bCopyFrom(this)) {
        delete p;
        return nullptr;
    }
    return p->pInterface();
}

// Compares texts without regard to A to Z case and numbers exactly, with no unit conversion. Code
// 1 and the version take no part, so records differing only there are equal.
BOOL CGestCSS::bEquals(IPseudoElementCSS* p) {
    if (p == nullptr) return FALSE;
    if (p == pInterface()) return TRUE;
    if (!bEgalTexte(psGetFontFamily(), p->psGetFontFamily()) || !bEgalTexte(psGetTexte2(), p->psGetTexte2()))
        return FALSE;
    if (m_eUniteTaille != p->eGetFontSizeUnit()) return FALSE;
    // Without a unit the number means nothing and is skipped. The lengths below are stricter:
    // there the number counts even when neither has a unit.
    if (m_eUniteTaille != eUNITCSS_AUCUNE && m_dTaille != p->dGetFontSize()) return FALSE;
    if (m_nStyle != p->nGetFontStyle() || m_nVariante != p->nGetFontVariant() || m_nGraisse != p->nGetFontWeight())
        return FALSE;
    if (m_clCouleur.bDifferent(clCouleur(p->pGetColorRecord()))) return FALSE;
    if (m_clFond.bDifferent(clCouleur(p->pGetBackgroundColorRecord()))) return FALSE;
    if (stLitMesure(this, 1) != stLitMesure(p, 1) || stLitMesure(this, 2) != stLitMesure(p, 2)) return FALSE;
    if (m_nAlignement != p->nGetTextAlign() || m_nDecoration != p->nGetTextDecoration()) return FALSE;
    if (stLitMesure(this, 3) != stLitMesure(p, 3)) return FALSE;
    if (m_nCode2 != p->nGetCode2() || m_nAlignementVertical != p->nGetVerticalAlign() || m_nCode3 != p->nGetCode3())
        return FALSE;
    if (stLitMesure(this, 4) != stLitMesure(p, 4) || stLitMesure(this, 5) != stLitMesure(p, 5)) return FALSE;
    if (m_nCode4 != p->nGetCode4() || m_nCharset != p->nGetCharset()) return FALSE;
    if (!bEgalTexte(m_pszStyleLibre, p->psGetStyleLibre())) return FALSE;
    if (m_nCode5 != p->nGetCode5() || m_nCode6 != p->nGetCode6() || m_nCode7 != p->nGetCode7()) return FALSE;
    for (int i = 0; i < 4; i++)
        if (!m_tabValeurs[i].bEgal(clValeur(pValeur(p, i)))) return FALSE;
    for (int i = 0; i < 4; i++) {
        IStyleTrait* pTrait = pBordureDe(p, i);
        // A border line the other record cannot give makes the two different, whereas a missing
        // colour, value or background size is read as "not set" and can still match.
        if (pTrait == nullptr || !m_tabBordures[i]->bEgal(pTrait)) return FALSE;
    }
    if (!m_clTailleFond.bEgal(clTailleFond(p->pGetBackgroundSize()))) return FALSE;
    for (int i = 0; i < 3; i++)
        if (nLitCodeFin(this, i) != nLitCodeFin(p, i)) return FALSE;
    return m_clValeur5.bEgal(clValeur(p->pGetValeurUnite5())) && m_clValeur6.bEgal(clValeur(p->pGetValeurUnite6()));
}

// Cascade: pA's properties win and pB fills those still unset. A null pA resets this record first,
// so pB supplies the values; a null pB leaves just the copy of pA. The second text, charset, code
// 1 and version are not taken from pB.
void CGestCSS::vInheritFrom(IPseudoElementCSS* pA, IPseudoElementCSS* pB) {
    if (pB == pInterface()) {
        // This record is about to change: cascade from a copy of what it was.
        CGestCSS clAncien;
        // Without the copy, bCopyFrom(pA) would overwrite pB's values before they were read. The
        // copy lacks the background size, but bCopyFrom does not touch this record's own either,
        // so that one survives. The inner call gets a different pB and goes no deeper.
        clAncien.bCopyFrom(this);
        vInheritFrom(pA, &clAncien);
        return;
    }
    // When pA is this record, the winning values are already in place.
    if (pA != pInterface()) bCopyFrom(pA);
    if (pB == nullptr) return;

    if (m_sFamille.bVide()) vSetFontFamily(pB->psGetFontFamily());
    if (m_pszStyleLibre == nullptr) vSetStyleLibre(pB->psGetStyleLibre());
    // The unit decides, not the number: 0 points is a set size and hides pB's, while a size
    // without a unit takes both unit and number from pB.
    for (int i = 0; i < kMesures; i++)
        if (stLitMesure(this, i).eUnite == eUNITCSS_AUCUNE) vEcritMesure(this, i, stLitMesure(pB, i));
    for (int i = 0; i < 6; i++) {
        CValeurUniteCSS* p = pValeur(this, i);
        if (p->m_eUnite == eUNITCSS_AUCUNE) vCopieValeur(*p, pValeur(pB, i));
    }
    // Since 0 means "not set", a 0 in pA cannot hold back pB's value. The same goes for 100 in
    // code 6 below.
    for (int i = 0; i < kCodes; i++)
        if (nLitCode(this, i) == 0) vEcritCode(this, i, nLitCode(pB, i));
    for (int i = 0; i < 3; i++)
        if (nLitCodeFin(this, i) == 0) vEcritCodeFin(this, i, nLitCodeFin(pB, i));
    if (m_nCode6 == 100) m_nCode6 = pB->nGetCode6();
    if (!bDefinie(m_clCouleur)) m_clCouleur.vCopie(clCouleur(pB->pGetColorRecord()));
    if (!bDefinie(m_clFond)) m_clFond.vCopie(clCouleur(pB->pGetBackgroundColorRecord()));
    // Style, colour and width are inherited apart: a line with only a colour in pA can take its
    // style and width from pB.
    for (int i = 0; i < 4; i++) {
        CStyleTrait* pIci = m_tabBordures[i];
        const stTRAIT t = stLitTrait(pBordureDe(pB, i));
        if (pIci->nGetStyle() == 0) pIci->vSetStyle(t.nStyle);
        if (!bDefinie(*pIci->pGetCouleur())) pIci->pGetCouleur()->vCopie(*t.pCouleur);
        CValeurUniteCSS* pEpaisseur = pIci->pGetEpaisseur();
        if (pEpaisseur->m_eUnite == eUNITCSS_AUCUNE) vCopieValeur(*pEpaisseur, t.pEpaisseur);
    }
    const CBackgroundSize& clB = clTailleFond(pB->pGetBackgroundSize());
    if (m_clTailleFond.m_eUnite == eBACKGROUNDSIZE_AUCUNE) {
        m_clTailleFond.m_dValeur = clB.m_dValeur;
        m_clTailleFond.m_eUnite = clB.m_eUnite;
    }
    if (m_clTailleFond.m_eUnite2 == eBACKGROUNDSIZE_AUCUNE) {
        m_clTailleFond.m_dValeur2 = clB.m_dValeur2;
        m_clTailleFond.m_eUnite2 = clB.m_eUnite2;
    }
}

// Writes into this record what pA and pB agree on. Where they differ, a numeric property or colour
// keeps its present value, while the family and the free text are cleared. To get just the common
// part, start from a reset record. Nothing changes if either source is null.
void CGestCSS::vKeepCommon(IPseudoElementCSS* pA, IPseudoElementCSS* pB) {
    if (pA == nullptr || pB == nullptr) return;
    // Texts: b's when a and b agree, else nothing. The second text is left as it is.
    {
        const WCHAR* a = pA->psGetFontFamily();
        const WCHAR* b = pB->psGetFontFamily();
        if (!bVide(a) && !bVide(b) && nCompareNulW(a, b, 1) == 0) vSetFontFamily(b);
        else m_sFamille.vVide();
        a = pA->psGetStyleLibre();
        b = pB->psGetStyleLibre();
        if (!bVide(a) && !bVide(b) && nCompareNulW(a, b, 1) == 0) vSetStyleLibre(b);
        else vSetStyleLibre(nullptr);
    }
    for (int i = 0; i < kMesures; i++) {
        const stMESURE b = stLitMesure(pB, i);
        // Agreement includes being unset: if neither source has a size, this record loses its own.
        if (stLitMesure(pA, i) == b) vEcritMesure(this, i, b);
    }
    for (int i = 0; i < 6; i++) {
        const CValeurUniteCSS& b = clValeur(pValeur(pB, i));
        if (clValeur(pValeur(pA, i)).bEgal(b)) vCopieValeur(*pValeur(this, i), &b);
    }
    for (int i = 0; i < kCodes; i++) {
        const LONG b = nLitCode(pB, i);
        if (nLitCode(pA, i) == b) vEcritCode(this, i, b);
    }
    for (int i = 0; i < 3; i++) {
        const LONG b = nLitCodeFin(pB, i);
        if (nLitCodeFin(pA, i) == b) vEcritCodeFin(this, i, b);
    }
    if (pA->nGetCode6() == pB->nGetCode6()) m_nCode6 = pB->nGetCode6();
    {
        const stCOULEUR& b = clCouleur(pB->pGetColorRecord());
        if (clCouleur(pA->pGetColorRecord()).bEgal(b)) m_clCouleur.vCopie(b);
        const stCOULEUR& bf = clCouleur(pB->pGetBackgroundColorRecord());
        if (clCouleur(pA->pGetBackgroundColorRecord()).bEgal(bf)) m_clFond.vCopie(bf);
    }
    // The three parts of a line are judged apart, so two lines of the same style but different
    // colours still pass on the style.
    for (int i = 0; i < 4; i++) {
        CStyleTrait* pIci = m_tabBordures[i];
        const stTRAIT a = stLitTrait(pBordureDe(pA, i));
        const stTRAIT b = stLitTrait(pBordureDe(pB, i));
        if (a.nStyle == b.nStyle) pIci->vSetStyle(b.nStyle);
        if (a.pCouleur->bEgal(*b.pCouleur)) pIci->pGetCouleur()->vCopie(*b.pCouleur);
        if (a.pEpaisseur->bEgal(*b.pEpaisseur)) vCopieValeur(*pIci->pGetEpaisseur(), b.pEpaisseur);
    }
    const CBackgroundSize& a = clTailleFond(pA->pGetBackgroundSize());
    const CBackgroundSize& b = clTailleFond(pB->pGetBackgroundSize());
    if (a.bEgalPremier(b)) {
        m_clTailleFond.m_dValeur = b.m_dValeur;
        m_clTailleFond.m_eUnite = b.m_eUnite;
    }
    if (a.bEgalSecond(b)) {
        m_clTailleFond.m_dValeur2 = b.m_dValeur2;
        m_clTailleFond.m_eUnite2 = b.m_eUnite2;
    }
}

// Stops at the first property found set. Charset, code 1, version and codes 9 and 10 are not
// looked at, so a record holding only those answers FALSE.
BOOL CGestCSS::bAnyPropertySet() {
    if (!m_sFamille.bVide() || !m_sTexte2.bVide() || m_pszStyleLibre != nullptr) return TRUE;
    for (int i = 0; i < kMesures; i++)
        if (stLitMesure(this, i).eUnite != eUNITCSS_AUCUNE) return TRUE;
    for (int i = 0; i < kCodes; i++)
        if (nLitCode(this, i) != 0) return TRUE;
    if (m_nCode6 != 100 || m_nCode8 != 0) return TRUE;
    if (bDefinie(m_clCouleur) || bDefinie(m_clFond)) return TRUE;
    for (int i = 0; i < 6; i++)
        if (pValeur(this, i)->m_eUnite != eUNITCSS_AUCUNE) return TRUE;
    for (CStyleTrait* p : m_tabBordures)
        if (bTraitDefini(stLitTrait(p))) return TRUE;
    return m_clTailleFond.m_eUnite != eBACKGROUNDSIZE_AUCUNE || m_clTailleFond.m_eUnite2 != eBACKGROUNDSIZE_AUCUNE;
}

// Adds 1 for each test that holds. Border widths and code 8 are not counted although
// bAnyPropertySet looks at them, so a count of 0 does not mean that method answers FALSE.
LONG CGestCSS::nCountProperties() {
    LONG n = 0;
    n += !m_sFamille.bVide();
    n += !m_sTexte2.bVide();
    n += m_pszStyleLibre != nullptr;
    for (int i = 0; i < kMesures; i++) n += stLitMesure(this, i).eUnite != eUNITCSS_AUCUNE;
    for (int i = 0; i < kCodes; i++) n += nLitCode(this, i) != 0;
    n += m_nCode6 != 100;
    n += bDefinie(m_clCouleur);
    n += bDefinie(m_clFond);
    for (int i = 0; i < 6; i++) n += pValeur(this, i)->m_eUnite != eUNITCSS_AUCUNE;
    // A line gives up to two, one for its style and one for its colour: four styled and coloured
    // lines add 8.
    for (CStyleTrait* p : m_tabBordures) {
        n += p->nGetStyle() != 0;
        n += bDefinie(*p->pGetCouleur());
    }
    n += m_clTailleFond.m_eUnite != eBACKGROUNDSIZE_AUCUNE;
    const LONG e2 = m_clTailleFond.m_eUnite2;
    n += e2 != 0 && e2 != 10 && e2 != 11;
    return n;
}

// Reduces this record to its differences from p. A property equal in both becomes unset, one set
// only here or set differently stays, and one that only p sets gets a marker. With weights, 2
// against 2 gives 0, 2 against 0 stays 2, and 0 against 2 gives -1. Code that reads the result
// must therefore expect markers among ordinary values.
void CGestCSS::vMarkOverridden(IPseudoElementCSS* p) {
    if (p == nullptr) return;
    // Texts, compared exactly.
    {
        // The writer is passed in because the texts are stored differently: two are string
        // objects, the third a heap copy that only vSetStyleLibre may replace.
        auto marque = [](const WCHAR* pszIci, const WCHAR* pszAutre, auto&& vEcrit) {
            // An empty text and none are the same: neither is set.
            if (nCompareNulW(pszIci != nullptr ? pszIci : u"", pszAutre != nullptr ? pszAutre : u"", 0) == 0)
                vEcrit(nullptr);
            else if (bVide(pszIci)) vEcrit(kTexteSurcharge);
        };
        marque(m_sFamille.psz(), p->psGetFontFamily(), [this](const WCHAR* s) { m_sFamille.nAffecte(s); });
        marque(m_sTexte2.psz(), p->psGetTexte2(), [this](const WCHAR* s) { m_sTexte2.nAffecte(s); });
        marque(m_pszStyleLibre, p->psGetStyleLibre(), [this](const WCHAR* s) { vSetStyleLibre(s); });
    }
    for (int i = 0; i < kMesures; i++) {
        // Only the unit changes; the number is written back as it was. Whether the measure is set
        // is read from the unit.
        stMESURE m = stLitMesure(this, i);
        if (m == stLitMesure(p, i)) m.eUnite = eUNITCSS_AUCUNE;
        else if (m.eUnite == eUNITCSS_AUCUNE) m.eUnite = eUNITCSS_MARQUE;
        vEcritMesure(this, i, m);
    }
    for (int i = 0; i < kCodes; i++) {
        const LONG n = nLitCode(this, i);
        if (n == nLitCode(p, i)) vEcritCode(this, i, 0);
        else if (n == 0) vEcritCode(this, i, -1);
    }
    // Here 100 plays the part 0 has for the other codes: 50 against 50 gives 100, and 100 against
    // 50 gives -1.
    if (m_nCode6 == p->nGetCode6()) m_nCode6 = 100;
    else if (m_nCode6 == 100) m_nCode6 = -1;
    auto marqueCouleur = [](stCOULEUR& clIci, const stCOULEUR& clAutre) {
        if (clIci.bEgal(clAutre)) clIci.vSetValeur(kCouleurAucune);
        else if (!bDefinie(clIci)) clIci.vSetValeur(kCouleurAuto);
    };
    marqueCouleur(m_clCouleur, clCouleur(p->pGetColorRecord()));
    marqueCouleur(m_clFond, clCouleur(p->pGetBackgroundColorRecord()));
    auto marqueValeur = [](CValeurUniteCSS& clIci, const CValeurUniteCSS& clAutre) {
        if (clIci.bEgal(clAutre)) clIci.vSet(0.0, eUNITCSS_AUCUNE);
        else if (clIci.m_eUnite == eUNITCSS_AUCUNE) clIci.m_eUnite = eUNITCSS_MARQUE;
    };
    for (int i = 0; i < 6; i++) marqueValeur(*pValeur(this, i), clValeur(pValeur(p, i)));
    for (int i = 0; i < 4; i++) {
        CStyleTrait* pIci = m_tabBordures[i];
        const stTRAIT t = stLitTrait(pBordureDe(p, i));
        stCOULEUR* pCouleur = pIci->pGetCouleur();
        if (pCouleur->bEgal(*t.pCouleur)) pCouleur->vCopie(stCOULEUR(kCouleurAucune));
        else if (!bDefinie(*pCouleur)) pCouleur->vCopie(stCOULEUR(kCouleurAuto));
        if (pIci->nGetStyle() == t.nStyle) pIci->vSetStyle(0);
        else if (pIci->nGetStyle() == 0) pIci->vSetStyle(-1);
        CValeurUniteCSS* pEpaisseur = pIci->pGetEpaisseur();
        if (pEpaisseur->bEgal(*t.pEpaisseur)) pEpaisseur->vSet(0.0, eUNITCSS_AUCUNE);
        else if (pEpaisseur->m_eUnite == eUNITCSS_AUCUNE) pEpaisseur->vSet(0.0, eUNITCSS_MARQUE);
    }
    {
        const CBackgroundSize& b = clTailleFond(p->pGetBackgroundSize());
        CBackgroundSize& a = m_clTailleFond;
        if (a.bEgalPremier(b)) {
            a.m_dValeur = 0.0;
            a.m_eUnite = eBACKGROUNDSIZE_AUCUNE;
        } else if (a.m_eUnite == eBACKGROUNDSIZE_AUCUNE) {
            // The unit stays unset and -1 in the number is the marker, so a test of the units
            // alone does not see it. The second half works the same way.
            a.m_dValeur = -1.0;
        }
        if (a.bEgalSecond(b)) {
            a.m_dValeur2 = 0.0;
            a.m_eUnite2 = eBACKGROUNDSIZE_AUCUNE;
        } else if (a.m_eUnite2 == eBACKGROUNDSIZE_AUCUNE) {
            a.m_dValeur2 = -1.0;
        }
    }
    // These three are only cleared when equal; a 0 that differs from p's value stays 0, without a
    // marker.
    for (int i = 0; i < 3; i++) {
        const LONG n = nLitCodeFin(this, i);
        if (n == nLitCodeFin(p, i)) vEcritCodeFin(this, i, 0);
    }
}

// Expects a structure already zeroed, as both callers make it: italic and weight are written only
// for certain codes and otherwise keep what is there. An unknown or unset weight thus leaves 0,
// which GDI takes as its default weight.
void CGestCSS::vStyleLogFont(LOGFONTW* pFont) const {
    // Any code but 0 and 1 gives italics, including the -1 left by vMarkOverridden.
    if (m_nStyle != 0 && m_nStyle != 1) pFont->lfItalic = 1;
    if (m_nDecoration != 0) {
        // The decoration is a set of bits, so 10 (2 + 8) gives both underline and strike-out.
        pFont->lfUnderline = (m_nDecoration & 2) != 0 ? 1 : 0;
        pFont->lfStrikeOut = (m_nDecoration & 8) != 0 ? 1 : 0;
    }
    switch (m_nGraisse) {
    case 1:
    case 8: pFont->lfWeight = 400; break;
    case 2:
    case 11: pFont->lfWeight = 700; break;
    case 3:
    case 13: pFont->lfWeight = 900; break;
    case 4:
    case 6: pFont->lfWeight = 200; break;
    case 5: pFont->lfWeight = 100; break;
    case 7: pFont->lfWeight = 300; break;
    case 9: pFont->lfWeight = 500; break;
    case 10: pFont->lfWeight = 600; break;
    case 12: pFont->lfWeight = 800; break;
    default: break;
    }
    // lfCharSet is one byte, so only the low byte is kept. The 1 set by vReinitialise is
    // DEFAULT_CHARSET.
    pFont->lfCharSet = BYTE(m_nCharset & 0xFF);
}

// pszListe must have room for kMaxFamille + 1 characters. The callers need a copy of their own
// because pszItemSuivant cuts the list in place.
void CGestCSS::vListeFaces(bool bSerif, WCHAR* pszListe) const {
    // A longer family is cut: only its first faces are examined.
    const WCHAR* psz = m_sFamille.bVide() ? (bSerif ? u"Times New Roman" : u"Microsoft sans serif,ms sans serif")
                                          : m_sFamille.psz();
    nCopieW(pszListe, kMaxFamille + 1, psz);
}

namespace {

// The next item of a list separated by commas, cut in place; null after the last.
WCHAR* pszItemSuivant(WCHAR*& pCurseur) {
    // A null cursor means the last item has been given. "Arial, Verdana" gives "Arial", then "
    // Verdana" with its blank, then null; trimming is left to the caller. An empty list still
    // gives one empty item.
    if (pCurseur == nullptr) return nullptr;
    WCHAR* pItem = pCurseur;
    WCHAR* p = pItem;
    while (*p != 0 && *p != u',') p++;
    if (*p == u',') {
        *p = 0;
        pCurseur = p + 1;
    } else {
        pCurseur = nullptr;
    }
    return pItem;
}

const WCHAR* pszFaceDefaut(bool bSerif) { return bSerif ? u"Times New Roman" : u"ms sans serif"; }

} // namespace

// Looks for the first listed face that the device really has. GDI silently puts another face in
// place of a missing one, so each candidate is created, selected and its actual name read back.
// Height and style are filled in only afterwards, so the trial fonts differ from one another by
// name alone.
void CGestCSS::vGetLogFontDC(LOGFONTW* pFont, BOOL bSerif, HDC hdc) {
    if (pFont == nullptr) return;
    std::memset(pFont, 0, sizeof(LOGFONTW));
    WCHAR szListe[kMaxFamille + 1];
    vListeFaces(bSerif != 0, szListe);
    HDC hdcEcran = nullptr;
    // hdcEcran is set only when the screen context was obtained here, so a context passed by the
    // caller is never released below.
    if (hdc == nullptr) hdc = hdcEcran = GetDC(nullptr);

    bool bTrouve = false;
    HFONT hPolice = nullptr;
    WCHAR* pCurseur = szListe;
    for (WCHAR* pItem = pszItemSuivant(pCurseur); pItem != nullptr && !bTrouve; pItem = pszItemSuivant(pCurseur)) {
        nCopieW(pFont->lfFaceName, LF_FACESIZE, pItem);
        vSupprimeEspacesDebutW(pFont->lfFaceName);
        vSupprimeEspacesFinW(pFont->lfFaceName);
        // Frees the previous candidate; the last one is freed after the loop.
        if (hPolice != nullptr) DeleteObject(hPolice);
        hPolice = CreateFontIndirectW(pFont);
        // Without a font or a context nothing can be checked: the item counts as not found, and if
        // this holds for the whole list the default face is used.
        if (hPolice == nullptr || hdc == nullptr) continue;
        HGDIOBJ hAncienne = SelectObject(hdc, hPolice);
        WCHAR szFace[64] = {0};
        GetTextFaceW(hdc, 64, szFace);
        // The old font must go back before the next pass or the end deletes this one, as GDI
        // objects may not be deleted while selected.
        SelectObject(hdc, hAncienne);
        bTrouve = nCompareW(szFace, pFont->lfFaceName, 1) == 0;
    }
    if (hPolice != nullptr) DeleteObject(hPolice);
    if (hdcEcran != nullptr) ReleaseDC(nullptr, hdcEcran);

    // After a failed search lfFaceName still holds the last face tried, so it must be overwritten.
    if (!bTrouve) nCopieW(pFont->lfFaceName, LF_FACESIZE, pszFaceDefaut(bSerif != 0));
    pFont->lfHeight = nHauteurLogFont(m_eUniteTaille, m_dTaille, bSerif != 0);
    vStyleLogFont(pFont);
}

// Same search as vGetLogFontDC, but a font service names the face it obtains, with no device
// context. The height is set before the trials, so the service sees it; weight, italics and
// charset are added after. Without a service or its font object, the default face is used.
void CGestCSS::vGetLogFont(LOGFONTW* pFont, BOOL bSerif, IServicePolice* pService) {
    if (pFont == nullptr) return;
    std::memset(pFont, 0, sizeof(LOGFONTW));
    pFont->lfHeight = nHauteurLogFont(m_eUniteTaille, m_dTaille, bSerif != 0);
    WCHAR szListe[kMaxFamille + 1];
    vListeFaces(bSerif != 0, szListe);

    bool bTrouve = false;
    IPoliceFace* pPolice = pService != nullptr ? pService->pGetPolice() : nullptr;
    if (pPolice != nullptr) {
        WCHAR* pCurseur = szListe;
        for (WCHAR* pItem = pszItemSuivant(pCurseur); pItem != nullptr && !bTrouve; pItem = pszItemSuivant(pCurseur)) {
            // Edits the item in place, which is possible because the cursor has already moved past
            // it. A family written in quotes must lose them, or its name could not equal the one
            // the service reports.
            vSupprimeEspacesW(pItem);
            vSupprimeCaractereW(pItem, u'\'');
            vSupprimeEspacesW(pItem);
            nCopieW(pFont->lfFaceName, LF_FACESIZE, pItem);
            pPolice->vSetLogFont(pFont);
            const WCHAR* pszFace = pPolice->psGetFace();
            bTrouve = pszFace != nullptr && nCompareW(pszFace, pFont->lfFaceName, 1) == 0;
        }
        // Released only after the loop, once the last face name from psGetFace has been compared.
        pPolice->vRelease();
    }
    if (!bTrouve) nCopieW(pFont->lfFaceName, LF_FACESIZE, pszFaceDefaut(bSerif != 0));
    vStyleLogFont(pFont);
}

// The provider goes to the text, background and border colours alike. A colour with a provider
// makes bCle answer false.
void CGestCSS::vSetColorProvider(IFournisseurCouleur* pFournisseur) {
    m_clCouleur.vSetFournisseur(pFournisseur);
    m_clFond.vSetFournisseur(pFournisseur);
    for (CStyleTrait* p : m_tabBordures) p->pGetCouleur()->vSetFournisseur(pFournisseur);
}

// Looks at the width numbers without their units. Failing that, the word "border" anywhere in the
// free text is enough, whatever value follows it. The order of the sides does not affect the
// answer.
BOOL CGestCSS::bHasBorder() {
    for (int i : {1, 2, 3, 0})
        if (m_tabBordures[i]->pGetEpaisseur()->m_dValeur > 0.0) return TRUE;
    return m_pszStyleLibre != nullptr && pwszCherche(m_pszStyleLibre, u"border") != nullptr;
}

// ---- CStyleCSSLight

BOOL CStyleCSSLight::bEgal(IStyleCSS* pAutre) {
    // A null argument or a style without such a record compares as different. The names play no
    // part.
    IPseudoElementCSS* p = pAutre != nullptr ? pAutre->pGetCSS(1) : nullptr;
    return p != nullptr && m_clCSS.bEquals(p);
}

// The caller owns the new style. Only the CSS record is copied, by the rules of bCopyFrom; the
// name is not carried over.
IStyleCSS* CStyleCSSLight::pClone() {
    auto* p = new CStyleCSSLight;
    p->m_clCSS.bCopie(&m_clCSS);
    return p;
}

// Null and "" both clear the name. The returned text belongs to this object and may change with
// the next call.
const WCHAR* CStyleCSSLight::pSetNom(const WCHAR* psz) {
    if (bVide(psz)) m_sNom.vVide();
    else m_sNom.nAffecte(psz);
    return m_sNom.psz();
}

// The count is 1 whatever nGenre is, so a caller must still test the pointer: only kind 0 gives a
// record, which stays owned by this style.
IPseudoElementCSS* CStyleCSSLight::pGetPseudoElement(LONG nGenre, LONG* pnNombre) {
    if (pnNombre != nullptr) *pnNombre = 1;
    return nGenre == 0 ? m_clCSS.pInterface() : nullptr;
}
