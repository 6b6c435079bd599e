// The style interfaces as the runtime's page services read them: CSS units and the
// value-with-unit pair, the border line, the CSS style record and the named style around it.
// The module implements them (rtf/gestcss.h, rtf/styles.h); the runtime calls them by position,
// so no operation is ever inserted, removed or reordered.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/couleur.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "platform/gdi/gdi.h"

// Lays down the units, value pairs and abstract interfaces through which a style record is read
// and changed. A named style hands out its record, and the record hands out plain codes, text
// pointers, colours, value-with-unit pairs and border lines, each line giving its own colour and
// thickness pair. A unit code decides whether its value counts at all: 0 and -1 mean there is
// none, 1 to 9 are real CSS units, and higher codes are keyword or relative sizes. Value pairs
// compare through one shared rule in their template base. The interfaces have protected
// destructors, so a holder cannot delete an object through them.
enum eUNITCSS : int32_t {
    // Needs the signed underlying type. The CSS generator has no text for it, so a marked font
    // size is not written.
    eUNITCSS_MARQUE = -1, // set by vMarkOverridden where another record sets the property
    eUNITCSS_AUCUNE = 0,  // not set
    eUNITCSS_EM = 1,
    eUNITCSS_EX = 2,
    eUNITCSS_CM = 3,
    eUNITCSS_MM = 4,
    eUNITCSS_IN = 5,
    eUNITCSS_PT = 6,
    eUNITCSS_PC = 7,
    eUNITCSS_PX = 8,
    // Last code that is written as a number with a suffix; the range 1 to 9 is also what
    // CBackgroundSize::bIndefini tests for.
    eUNITCSS_POURCENT = 9,
    // Start of the run that the CSS generator uses as a table index, up to eUNITCSS_PLUSPETIT.
    // These codes must stay consecutive and in this order.
    eUNITCSS_XXSMALL = 10, // keyword sizes 10 to 16: 7, 10, 12, 14, 18, 24 and 36 points
    eUNITCSS_XSMALL = 11,
    eUNITCSS_SMALL = 12,
    eUNITCSS_MEDIUM = 13,
    eUNITCSS_LARGE = 14,
    eUNITCSS_XLARGE = 15,
    eUNITCSS_XXLARGE = 16,
    // Relative to the surrounding text: the CSS generator writes this one as "larger" and the next
    // as "smaller".
    eUNITCSS_PLUSGRAND = 17, // HTML "+1"
    eUNITCSS_PLUSPETIT = 18, // HTML "-1"
    // Codes 20 to 23 have no enumerator, yet the fixed underlying type lets the enum hold them.
    // The CSS generator writes no font-size for 19 to 30.
    eUNITCSS_PLUS1 = 19,     // 19 to 24: steps up the size table
    eUNITCSS_PLUS6 = 24,
    eUNITCSS_MOINS1 = 25, // 25 to 30: steps down the size table
    eUNITCSS_MOINS6 = 30,
};
// Units travel through virtual calls and sit inside shared objects, so their width is part of the
// contract.
static_assert(sizeof(eUNITCSS) == 4);

// A value with its unit. The derived class says which units leave a value undefined; two
// values of defined units that are both 0.0 are equal whatever the units.
template <class V, class U> class TValeurUniteCSS {
public:
    // Both fields start at zero, and unit 0 means not set, so a default pair is an unset one.
    V m_dValeur{};
    U m_eUnite{};

    TValeurUniteCSS() = default;
    TValeurUniteCSS(V dValeur, U eUnite) : m_dValeur(dValeur), m_eUnite(eUnite) {}
    TValeurUniteCSS(const TValeurUniteCSS&) = default;
    TValeurUniteCSS& operator=(const TValeurUniteCSS&) = default;

    // Takes both units at once and answers TRUE when either of them is undefined. Being virtual,
    // it also puts a table pointer ahead of the data in each pair object.
    virtual BOOL bIndefini(U eUnite1, U eUnite2) const = 0;

    // Not virtual and limited to the first pair: called through a base reference on a
    // CBackgroundSize, it does not look at the second pair.
    BOOL bEgal(const TValeurUniteCSS& clAutre) const {
        return bEgalPaire(m_dValeur, m_eUnite, clAutre.m_dValeur, clAutre.m_eUnite);
    }

protected:
    // Protected and not virtual, so a pair cannot be deleted through the template base; the
    // derived classes declare public virtual destructors of their own.
    ~TValeurUniteCSS() = default;
    // Equality of one pair under this class's undefined test; also serves records holding
    // several pairs.
    BOOL bEgalPaire(V d1, U e1, V d2, U e2) const {
        // 0pt equals 0cm by this line. An unset 0.0 and 0pt go on to the exact test and differ by
        // unit, while two unset zeros are equal there.
        if (!bIndefini(e1, e2) && d1 == 0.0 && d2 == 0.0) return TRUE;
        // No conversion between units: 1in and 72pt are different although they are the same
        // length.
        return d1 == d2 && e1 == e2;
    }
};

class CValeurUniteCSS : public TValeurUniteCSS<double, eUNITCSS> {
public:
    CValeurUniteCSS() = default;
    CValeurUniteCSS(double dValeur, eUNITCSS eUnite) : TValeurUniteCSS(dValeur, eUnite) {}
    virtual ~CValeurUniteCSS() = default;
    CValeurUniteCSS(const CValeurUniteCSS&) = default;
    CValeurUniteCSS& operator=(const CValeurUniteCSS&) = default;

    // Not set (0) or marked (-1) on either side.
    BOOL bIndefini(eUNITCSS eUnite1, eUNITCSS eUnite2) const override {
        return eUnite1 == eUNITCSS_AUCUNE || eUnite1 == eUNITCSS_MARQUE || eUnite2 == eUNITCSS_AUCUNE ||
               eUnite2 == eUNITCSS_MARQUE;
    }
    // Stores value and unit together and checks neither; unit eUNITCSS_AUCUNE makes the pair unset
    // whatever the value.
    void vSet(double dValeur, eUNITCSS eUnite) {
        m_dValeur = dValeur;
        m_eUnite = eUnite;
    }
};

// A plain RGB colour (top byte 0) or the automatic colour 0xFFFFFFFD; no colour, system
// colours and every other value are not set.
inline BOOL bEstCouleurRGB(DWORD dwCouleur) { return (dwCouleur & 0xFF000000u) == 0 || dwCouleur == 0xFFFFFFFDu; }

// One border line, reference-counted. The CSS generator reads it during the call without taking or
// giving back a reference, so the record must keep it alive until then.
struct IStyleTrait {
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual LONG vRelease2() = 0;
    virtual int nUn() = 0;
    // May be null. The CSS generator writes the colour only if it is also simple and has top byte
    // 0.
    virtual stCOULEUR* pGetCouleur() = 0;
    // Null leaves the width out of the written border; so does a unit outside 1 to 9.
    virtual CValeurUniteCSS* pGetEpaisseur() = 0;
    // 0 or less means not set. 1 is a set style, written as "none", so it is not the same as
    // having no style.
    virtual int nGetStyle() = 0;
    virtual BOOL bEstVide() = 0;
    virtual int nGetEpaisseurVisible() = 0;

protected:
    ~IStyleTrait() = default;
};

// Units of the background size pairs: 1 to 9 as eUNITCSS; other codes are keywords.
enum eBACKGROUNDSIZE : int32_t {
    // Only the unset code has a name; the other codes are held as plain numbers, which the fixed
    // underlying type allows.
    eBACKGROUNDSIZE_AUCUNE = 0,
};
static_assert(sizeof(eBACKGROUNDSIZE) == 4);

// Two value-with-unit pairs (width, height); a pair is undefined outside the units 1 to 9.
class CBackgroundSize : public TValeurUniteCSS<double, eBACKGROUNDSIZE> {
public:
    // The inherited value and unit are the first pair; these two fields are the second.
    double m_dValeur2 = 0.0;
    eBACKGROUNDSIZE m_eUnite2 = eBACKGROUNDSIZE_AUCUNE;

    CBackgroundSize() = default;
    CBackgroundSize(const CBackgroundSize&) = default;
    CBackgroundSize& operator=(const CBackgroundSize&) = default;
    virtual ~CBackgroundSize() = default;

    // Stricter than CValeurUniteCSS: keyword codes count as undefined too, so two keyword pairs
    // are equal only with the same code and the same value. Units 6 and 3 with value 0.0 are still
    // equal.
    BOOL bIndefini(eBACKGROUNDSIZE eUnite1, eBACKGROUNDSIZE eUnite2) const override {
        return eUnite1 < 1 || eUnite1 > 9 || eUnite2 < 1 || eUnite2 > 9;
    }
    BOOL bEgalPremier(const CBackgroundSize& cl) const {
        return bEgalPaire(m_dValeur, m_eUnite, cl.m_dValeur, cl.m_eUnite);
    }
    BOOL bEgalSecond(const CBackgroundSize& cl) const {
        return bEgalPaire(m_dValeur2, m_eUnite2, cl.m_dValeur2, cl.m_eUnite2);
    }
    // Hides the base version, which knows one pair only. Each pair is judged alone, so 0pt by 5px
    // equals 0cm by 5px.
    BOOL bEgal(const CBackgroundSize& cl) const { return bEgalPremier(cl) && bEgalSecond(cl); }
    // Gives the same values as assignment. A field added to the class has to be added here and in
    // the comparison as well.
    void vCopie(const CBackgroundSize& cl) {
        m_dValeur = cl.m_dValeur;
        m_eUnite = cl.m_eUnite;
        m_dValeur2 = cl.m_dValeur2;
        m_eUnite2 = cl.m_eUnite2;
    }
};

// The font record that older HTML is written from (433 bytes, the caller's).
#pragma pack(push, 1)
struct stDESCFONTHTML {
    // 201 units of 2 bytes fill offsets 0 to 401: room for 200 units and a terminator.
    WCHAR szFace[201];
    // Two characters and a terminator, 6 bytes, which bring the next field to offset 408.
    WCHAR szTaille[3];
    LONG bGras;
    LONG bItalique;
    // This value and the one below match the bits that the CSS generator reads in a
    // text-decoration code: 2 underline, 8 line-through.
    LONG nSouligne; // 2 or 0
    LONG nBarre;    // 8 or 0
    DWORD tabReserve[2];
    BYTE nCharset;
};
#pragma pack(pop)
// The fields end at 432 + 1 bytes. Without the packing the size would be rounded up to 436 for the
// 4-byte members.
static_assert(sizeof(stDESCFONTHTML) == 433);
static_assert(offsetof(stDESCFONTHTML, szTaille) == 402 && offsetof(stDESCFONTHTML, bGras) == 408);
static_assert(offsetof(stDESCFONTHTML, nBarre) == 420 && offsetof(stDESCFONTHTML, nCharset) == 432);

// The caller's font object for vGetLogFont: takes a logical font and answers the face it
// would draw with.
struct IPoliceFace : IInterfaceAddRefRelease {
    // Has to come before psGetFace, whose answer depends on the font given here.
    virtual void vSetLogFont(const LOGFONTW* pFont) = 0;
    // These four slots only hold psGetFace in its place; their bodies let an implementation leave
    // them out.
    virtual LONG nReserve3() { return 0; }
    virtual LONG nReserve4() { return 0; }
    virtual LONG nReserve5() { return 0; }
    virtual LONG nReserve6() { return 0; }
    // Null reads as no face.
    virtual const WCHAR* psGetFace() = 0;

protected:
    ~IPoliceFace() = default;
};

// The caller's font service: its operation 26 hands out a font object with one reference.
struct IServicePolice {
    // The 26 slots from 0 to 25 keep pGetPolice at position 26. Dropping one would make callers
    // land on another operation.
    virtual LONG nReserve0() { return 0; }
    virtual LONG nReserve1() { return 0; }
    virtual LONG nReserve2() { return 0; }
    virtual LONG nReserve3() { return 0; }
    virtual LONG nReserve4() { return 0; }
    virtual LONG nReserve5() { return 0; }
    virtual LONG nReserve6() { return 0; }
    virtual LONG nReserve7() { return 0; }
    virtual LONG nReserve8() { return 0; }
    virtual LONG nReserve9() { return 0; }
    virtual LONG nReserve10() { return 0; }
    virtual LONG nReserve11() { return 0; }
    virtual LONG nReserve12() { return 0; }
    virtual LONG nReserve13() { return 0; }
    virtual LONG nReserve14() { return 0; }
    virtual LONG nReserve15() { return 0; }
    virtual LONG nReserve16() { return 0; }
    virtual LONG nReserve17() { return 0; }
    virtual LONG nReserve18() { return 0; }
    virtual LONG nReserve19() { return 0; }
    virtual LONG nReserve20() { return 0; }
    virtual LONG nReserve21() { return 0; }
    virtual LONG nReserve22() { return 0; }
    virtual LONG nReserve23() { return 0; }
    virtual LONG nReserve24() { return 0; }
    virtual LONG nReserve25() { return 0; }
    // The caller receives the reference along with the object and has to release it when done.
    virtual IPoliceFace* pGetPolice() = 0;

protected:
    ~IServicePolice() = default;
};

// The record as the runtime sees it. Lengths are set as (unit, value).
struct IPseudoElementCSS {
    // The numbers at the line ends are slot positions, given every fifth slot to make a shift easy
    // to notice.
    virtual LONG nGetVersion() = 0; // 0
    // The CSS generator passes this pointer on as const char16_t*, so WCHAR must be that type. It
    // takes null as no family.
    virtual const WCHAR* psGetFontFamily() = 0;
    virtual void vSetFontFamily(const WCHAR* psz) = 0;
    virtual BOOL bGetDescFontHTML(stDESCFONTHTML* pDesc) = 0;
    virtual void vResetFont() = 0;
    // The CSS generator writes the colour only when the top byte is 0, so the automatic colour
    // 0xFFFFFFFD gives no property.
    virtual DWORD dwGetColor() = 0; // 5
    virtual DWORD dwGetColorValeur() = 0;
    virtual stCOULEUR* pGetColorRecord() = 0;
    virtual void vSetColor(DWORD dwCouleur) = 0;
    virtual stCOULEUR* vAssignColor(const stCOULEUR* pCouleur) = 0;
    virtual LONG nGetCharset() = 0; // 10
    virtual void vSetCharset(LONG n) = 0;
    // Read before the size: for units 10 to 18 the CSS generator writes a keyword and never asks
    // for dGetFontSize.
    virtual eUNITCSS eGetFontSizeUnit() = 0;
    virtual double dGetFontSize() = 0;
    virtual void vSetFontSize(eUNITCSS eUnite, double d) = 0;
    virtual LONG nGetFontStyle() = 0; // 15
    virtual void vSetFontStyle(LONG n) = 0;
    virtual LONG nGetFontVariant() = 0;
    virtual void vSetFontVariant(LONG n) = 0;
    // A code, not a CSS weight: 2 is written "bold", 10 is written "600", and 0 writes nothing.
    virtual LONG nGetFontWeight() = 0;
    virtual void vSetFontWeight(LONG n) = 0; // 20
    virtual eUNITCSS eGetLength1Unit() = 0;
    virtual double dGetLength1() = 0;
    virtual void vSetLength1(eUNITCSS eUnite, double d) = 0;
    virtual eUNITCSS eGetLength2Unit() = 0;
    virtual double dGetLength2() = 0; // 25
    virtual void vSetLength2(eUNITCSS eUnite, double d) = 0;
    virtual LONG nGetTextAlign() = 0;
    virtual void vSetTextAlign(LONG n) = 0;
    virtual LONG nGetCode1() = 0;
    virtual void vSetCode1(LONG n) = 0; // 30
    // A set of bits when positive: 6 means underlined and struck through. Bit 1 counts only when
    // no line bit is set.
    virtual LONG nGetTextDecoration() = 0;
    virtual void vSetTextDecoration(LONG n) = 0;
    virtual eUNITCSS eGetLength3Unit() = 0;
    virtual double dGetLength3() = 0;
    virtual void vSetLength3(eUNITCSS eUnite, double d) = 0; // 35
    virtual LONG nGetCode2() = 0;
    virtual void vSetCode2(LONG n) = 0;
    virtual LONG nGetVerticalAlign() = 0;
    virtual void vSetVerticalAlign(LONG n) = 0;
    virtual LONG nGetCode7() = 0; // 40
    virtual void vSetCode7(LONG n) = 0;
    virtual const WCHAR* psGetTexte2() = 0;
    virtual void vSetTexte2(const WCHAR* psz) = 0;
    virtual LONG nGetCode3() = 0;
    virtual void vSetCode3(LONG n) = 0; // 45
    // Read under the same top-byte rule as the text colour.
    virtual DWORD dwGetBackgroundColor() = 0;
    virtual DWORD dwGetBackgroundColorValeur() = 0;
    virtual stCOULEUR* pGetBackgroundColorRecord() = 0;
    virtual stCOULEUR* vAssignBackgroundColor(const stCOULEUR* pCouleur) = 0;
    virtual void vSetBackgroundColor(DWORD dwCouleur) = 0; // 50
    virtual eUNITCSS eGetLength4Unit() = 0;
    virtual double dGetLength4() = 0;
    virtual void vSetLength4(eUNITCSS eUnite, double d) = 0;
    virtual eUNITCSS eGetLength5Unit() = 0;
    virtual double dGetLength5() = 0; // 55
    virtual void vSetLength5(eUNITCSS eUnite, double d) = 0;
    virtual LONG nGetCode4() = 0;
    virtual void vSetCode4(LONG n) = 0;
    virtual LONG nGetCode6() = 0;
    virtual void vSetCode6(LONG n) = 0; // 60
    // Further declarations, written after the record's own properties. Null, or text with no
    // character left after filtering, adds nothing.
    virtual const WCHAR* psGetStyleLibre() = 0;
    virtual void vSetStyleLibre(const WCHAR* psz) = 0;
    virtual LONG nGetCode5() = 0;
    virtual void vSetCode5(LONG n) = 0;
    virtual CValeurUniteCSS* pGetValeurUnite1() = 0; // 65
    virtual CValeurUniteCSS* pGetValeurUnite2() = 0;
    virtual CValeurUniteCSS* pGetValeurUnite3() = 0;
    virtual CValeurUniteCSS* pGetValeurUnite4() = 0;
    virtual void vSetValeurUnite1(const CValeurUniteCSS* p) = 0;
    virtual void vSetValeurUnite2(const CValeurUniteCSS* p) = 0; // 70
    virtual void vSetValeurUnite3(const CValeurUniteCSS* p) = 0;
    virtual void vSetValeurUnite4(const CValeurUniteCSS* p) = 0;
    // The CSS generator writes borders 1 to 4 as left, top, right and bottom; null means that side
    // has no line.
    virtual IStyleTrait* pGetBordure1() = 0;
    virtual IStyleTrait* pGetBordure2() = 0;
    virtual IStyleTrait* pGetBordure3() = 0; // 75
    virtual IStyleTrait* pGetBordure4() = 0;
    virtual void vSetBordure1(IStyleTrait* p) = 0;
    virtual void vSetBordure2(IStyleTrait* p) = 0;
    virtual void vSetBordure3(IStyleTrait* p) = 0;
    virtual void vSetBordure4(IStyleTrait* p) = 0; // 80
    virtual void vReset() = 0;
    // The nInutilise slots are pure virtual, unlike the nReserve ones, so an implementation has to
    // define each of them to be instantiable.
    virtual LONG nInutilise82(void*) = 0;
    virtual LONG nInutilise83(void*) = 0;
    virtual BOOL bCopyFrom(IPseudoElementCSS* pAutre) = 0;
    virtual IPseudoElementCSS* pClone() = 0; // 85
    virtual BOOL bEquals(IPseudoElementCSS* pAutre) = 0;
    virtual void vInheritFrom(IPseudoElementCSS* pA, IPseudoElementCSS* pB) = 0;
    virtual void vKeepCommon(IPseudoElementCSS* pA, IPseudoElementCSS* pB) = 0;
    virtual BOOL bAnyPropertySet() = 0;
    virtual LONG nCountProperties() = 0; // 90
    // The marker is the unit code -1, which CValeurUniteCSS::bIndefini treats like an unset unit.
    virtual void vMarkOverridden(IPseudoElementCSS* pAutre) = 0;
    // The face comes from a font object of the given service; the next operation takes a device
    // context in its place.
    virtual void vGetLogFont(LOGFONTW* pFont, BOOL bSerif, IServicePolice* pService) = 0;
    virtual void vGetLogFontDC(LOGFONTW* pFont, BOOL bSerif, HDC hdc) = 0;
    virtual void vSetColorProvider(IFournisseurCouleur* pFournisseur) = 0;
    virtual LONG nInutilise95() = 0; // 95
    virtual LONG nInutilise96() = 0;
    virtual LONG nInutilise97() = 0;
    virtual LONG nInutilise98() = 0;
    virtual BOOL bHasBorder() = 0;
    virtual stCOULEUR* pGetBackgroundColorRecordBis() = 0; // 100
    virtual LONG nInutilise101() = 0;
    virtual LONG nInutilise102() = 0;
    virtual LONG nInutilise103() = 0;
    virtual LONG nInutilise104() = 0;
    virtual LONG nGetCode8() = 0; // 105
    virtual void vSetCode8(LONG n) = 0;
    virtual LONG nInutilise107() = 0;
    virtual LONG nInutilise108() = 0;
    virtual LONG nInutilise109() = 0;
    virtual LONG nInutilise110() = 0; // 110
    virtual LONG nInutilise111() = 0;
    virtual LONG nInutilise112() = 0;
    virtual void vInutilise113(void*) = 0;
    virtual LONG nGetCode9() = 0;
    virtual void vSetCode9(LONG n) = 0; // 115
    virtual LONG nGetCode10() = 0;
    virtual void vSetCode10(LONG n) = 0;
    virtual CBackgroundSize* pGetBackgroundSize() = 0;
    virtual void vSetBackgroundSize(const CBackgroundSize* p) = 0;
    virtual LONG nInutilise120() = 0; // 120
    virtual LONG nInutilise121() = 0;
    virtual void vInutilise122(void*) = 0;
    virtual void vInutilise123(void*) = 0;
    virtual CValeurUniteCSS* pGetValeurUnite5() = 0;
    virtual CValeurUniteCSS* pGetValeurUnite6() = 0; // 125
    virtual void vSetValeurUnite5(const CValeurUniteCSS* p) = 0;
    virtual void vSetValeurUnite6(const CValeurUniteCSS* p) = 0;

protected:
    // Not virtual on purpose of layout: a virtual destructor would add slots to the table. The
    // record has no reference count either, so its life is governed by its owner.
    ~IPseudoElementCSS() = default;
};

// A reference-counted named style around one record.
struct IStyleCSS : IInterfaceAddRefRelease {
    virtual LONG nInutilise2() = 0;
    virtual LONG nInutilise3(void*) = 0;
    virtual LONG nInutilise4(void*) = 0;
    virtual LONG nInutilise5(void*) = 0;
    virtual BOOL bEgal(IStyleCSS* pAutre) = 0;
    virtual void vInutilise7(void*, void*) = 0;
    virtual void vRaz() = 0;
    virtual IStyleCSS* pClone() = 0;
    virtual LONG nInutilise10() = 0;
    virtual void vInutilise11(void*, void*) = 0;
    virtual const WCHAR* pSetNom(const WCHAR* psz) = 0;
    // Null and empty names are both accepted by the CSS generator, which then writes no rule for
    // the style.
    virtual const WCHAR* psGetNom() = 0;
    virtual LONG nInutilise14() = 0;
    virtual IPseudoElementCSS* pGetPseudoElement(LONG nGenre, LONG* pnNombre) = 0;
    virtual LONG nInutilise16(void*) = 0;
    // The style sheet asks for kind 1 and takes null as a record without declarations. No
    // reference comes with the pointer, since the record has none to give.
    virtual IPseudoElementCSS* pGetCSS(LONG nGenre) = 0;
    virtual void vInutilise18(void*) = 0;

protected:
    ~IStyleCSS() = default;
};
