// The CSS style record handed to the runtime's page and style-sheet objects: every property
// with its unit, four border lines and a background, plus the whole-record operations
// (copy, compare, cascade, keep-common, count, mark) and its logical font.
//
//   CGestCSS cl;
//   IPseudoElementCSS* p = &cl;
//   p->vSetFontFamily(u"Verdana, Arial");
//   p->vSetFontSize(eUNITCSS_PT, 12.0);
//   LOGFONTW lf;
//   p->vGetLogFontDC(&lf, FALSE, nullptr);   // the first installed face, height -16
//
// The order of IPseudoElementCSS's operations is what the runtime calls by position: never
// insert, remove or reorder one. Operations that the module leaves to the runtime answer 0.
#pragma once
#include "foundation/couleur.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "platform/gdi/gdi.h"
#include "rtf/styles.h"
#include "rtf/unitecss.h"

// Units of the background size pairs: 1 to 9 as eUNITCSS; other codes are keywords.
enum eBACKGROUNDSIZE : int32_t {
    eBACKGROUNDSIZE_AUCUNE = 0,
};
static_assert(sizeof(eBACKGROUNDSIZE) == 4);

// Two value-with-unit pairs (width, height); a pair is undefined outside the units 1 to 9.
class CBackgroundSize : public TValeurUniteCSS<double, eBACKGROUNDSIZE> {
public:
    double m_dValeur2 = 0.0;
    eBACKGROUNDSIZE m_eUnite2 = eBACKGROUNDSIZE_AUCUNE;

    CBackgroundSize() = default;
    CBackgroundSize(const CBackgroundSize&) = default;
    CBackgroundSize& operator=(const CBackgroundSize&) = default;
    virtual ~CBackgroundSize() = default;

    BOOL bIndefini(eBACKGROUNDSIZE eUnite1, eBACKGROUNDSIZE eUnite2) const override {
        return eUnite1 < 1 || eUnite1 > 9 || eUnite2 < 1 || eUnite2 > 9;
    }
    BOOL bEgalPremier(const CBackgroundSize& cl) const {
        return bEgalPaire(m_dValeur, m_eUnite, cl.m_dValeur, cl.m_eUnite);
    }
    BOOL bEgalSecond(const CBackgroundSize& cl) const {
        return bEgalPaire(m_dValeur2, m_eUnite2, cl.m_dValeur2, cl.m_eUnite2);
    }
    BOOL bEgal(const CBackgroundSize& cl) const { return bEgalPremier(cl) && bEgalSecond(cl); }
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
    WCHAR szFace[201];
    WCHAR szTaille[3];
    LONG bGras;
    LONG bItalique;
    LONG nSouligne; // 2 or 0
    LONG nBarre;    // 8 or 0
    DWORD tabReserve[2];
    BYTE nCharset;
};
#pragma pack(pop)
static_assert(sizeof(stDESCFONTHTML) == 433);
static_assert(offsetof(stDESCFONTHTML, szTaille) == 402 && offsetof(stDESCFONTHTML, bGras) == 408);
static_assert(offsetof(stDESCFONTHTML, nBarre) == 420 && offsetof(stDESCFONTHTML, nCharset) == 432);

// The caller's font object for vGetLogFont: takes a logical font and answers the face it
// would draw with.
struct IPoliceFace : IInterfaceAddRefRelease {
    virtual void vSetLogFont(const LOGFONTW* pFont) = 0;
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
    virtual IPoliceFace* pGetPolice() = 0;

protected:
    ~IServicePolice() = default;
};

// The record as the runtime sees it. Lengths are set as (unit, value).
struct IPseudoElementCSS {
    virtual LONG nGetVersion() = 0; // 0
    virtual const WCHAR* psGetFontFamily() = 0;
    virtual void vSetFontFamily(const WCHAR* psz) = 0;
    virtual BOOL bGetDescFontHTML(stDESCFONTHTML* pDesc) = 0;
    virtual void vResetFont() = 0;
    virtual DWORD dwGetColor() = 0; // 5
    virtual DWORD dwGetColorValeur() = 0;
    virtual stCOULEUR* pGetColorRecord() = 0;
    virtual void vSetColor(DWORD dwCouleur) = 0;
    virtual stCOULEUR* vAssignColor(const stCOULEUR* pCouleur) = 0;
    virtual LONG nGetCharset() = 0; // 10
    virtual void vSetCharset(LONG n) = 0;
    virtual eUNITCSS eGetFontSizeUnit() = 0;
    virtual double dGetFontSize() = 0;
    virtual void vSetFontSize(eUNITCSS eUnite, double d) = 0;
    virtual LONG nGetFontStyle() = 0; // 15
    virtual void vSetFontStyle(LONG n) = 0;
    virtual LONG nGetFontVariant() = 0;
    virtual void vSetFontVariant(LONG n) = 0;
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
    virtual IStyleTrait* pGetBordure1() = 0;
    virtual IStyleTrait* pGetBordure2() = 0;
    virtual IStyleTrait* pGetBordure3() = 0; // 75
    virtual IStyleTrait* pGetBordure4() = 0;
    virtual void vSetBordure1(IStyleTrait* p) = 0;
    virtual void vSetBordure2(IStyleTrait* p) = 0;
    virtual void vSetBordure3(IStyleTrait* p) = 0;
    virtual void vSetBordure4(IStyleTrait* p) = 0; // 80
    virtual void vReset() = 0;
    virtual LONG nInutilise82(void*) = 0;
    virtual LONG nInutilise83(void*) = 0;
    virtual BOOL bCopyFrom(IPseudoElementCSS* pAutre) = 0;
    virtual IPseudoElementCSS* pClone() = 0; // 85
    virtual BOOL bEquals(IPseudoElementCSS* pAutre) = 0;
    virtual void vInheritFrom(IPseudoElementCSS* pA, IPseudoElementCSS* pB) = 0;
    virtual void vKeepCommon(IPseudoElementCSS* pA, IPseudoElementCSS* pB) = 0;
    virtual BOOL bAnyPropertySet() = 0;
    virtual LONG nCountProperties() = 0; // 90
    virtual void vMarkOverridden(IPseudoElementCSS* pAutre) = 0;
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
    ~IPseudoElementCSS() = default;
};

// The empty first interface: its table holds the deleting destructor, then the record's own
// operations.
class CClasseVideInterface {
public:
    virtual ~CClasseVideInterface() = default;
};

// A double as a 32-bit whole number, truncated; out-of-range values stop at the bounds and
// NaN gives 0.
LONG nReelVersEntier(double d);

// Point size of a font size, for the RTF form and the HTML size: cm, mm, in, pt, pc and px
// scaled to points; 1, 2 and % from the default (12 points with the serif flag, else 10);
// keyword and step units from the size table. False for 0, -1 and unknown units.
bool bTailleEnPoints(eUNITCSS eUnite, double dValeur, bool bSerif, double* pdPoints);

// Height of a logical font at 96 dpi for a font size (negative: character height).
LONG nHauteurLogFont(eUNITCSS eUnite, double dValeur, bool bSerif);

class CGestCSS : public CClasseVideInterface, public IPseudoElementCSS {
public:
    static constexpr LONG kVersionInterface = 12;
    static constexpr WORD kVersion = 7;
    // What vMarkOverridden writes into a text that another record sets and this one does not.
    static constexpr const WCHAR* kTexteSurcharge = u"*##@NON DEFINI SURCHARGE@##*";
    // Longest family examined for a logical font or written into the HTML description.
    static constexpr int kMaxFamille = 200;

    CGestCSS();
    CGestCSS(const CGestCSS&) = delete;
    CGestCSS& operator=(const CGestCSS&) = delete;
    ~CGestCSS() override;

    // First interface.
    virtual BOOL bCopie(CGestCSS* pAutre);
    virtual BOOL bCopie(const CGestCSS* pAutre);
    virtual BOOL bEgal(CGestCSS* pAutre);
    // The HTML size '1' to '7', or 0 when the unit is not 1 to 9.
    virtual char cGetTailleHTML();

    IPseudoElementCSS* pInterface() { return this; }

    // IPseudoElementCSS.
    LONG nGetVersion() override { return kVersionInterface; }
    const WCHAR* psGetFontFamily() override { return m_sFamille.psz(); }
    void vSetFontFamily(const WCHAR* psz) override { m_sFamille.nAffecte(psz); }
    BOOL bGetDescFontHTML(stDESCFONTHTML* pDesc) override;
    void vResetFont() override;
    DWORD dwGetColor() override { return m_clCouleur.dwResout(); }
    DWORD dwGetColorValeur() override { return m_clCouleur.dwResoutValeur(); }
    stCOULEUR* pGetColorRecord() override { return &m_clCouleur; }
    void vSetColor(DWORD dwCouleur) override { m_clCouleur.vSetValeur(dwCouleur); }
    stCOULEUR* vAssignColor(const stCOULEUR* pCouleur) override;
    LONG nGetCharset() override { return m_nCharset; }
    void vSetCharset(LONG n) override { m_nCharset = n; }
    eUNITCSS eGetFontSizeUnit() override { return m_eUniteTaille; }
    double dGetFontSize() override { return m_dTaille; }
    void vSetFontSize(eUNITCSS eUnite, double d) override {
        m_eUniteTaille = eUnite;
        m_dTaille = d;
    }
    LONG nGetFontStyle() override { return m_nStyle; }
    void vSetFontStyle(LONG n) override { m_nStyle = n; }
    LONG nGetFontVariant() override { return m_nVariante; }
    void vSetFontVariant(LONG n) override { m_nVariante = n; }
    LONG nGetFontWeight() override { return m_nGraisse; }
    void vSetFontWeight(LONG n) override { m_nGraisse = n; }
    eUNITCSS eGetLength1Unit() override { return m_clLongueur1.eUnite; }
    double dGetLength1() override { return m_clLongueur1.dValeur; }
    void vSetLength1(eUNITCSS eUnite, double d) override { m_clLongueur1.vSet(eUnite, d); }
    eUNITCSS eGetLength2Unit() override { return m_clLongueur2.eUnite; }
    double dGetLength2() override { return m_clLongueur2.dValeur; }
    void vSetLength2(eUNITCSS eUnite, double d) override { m_clLongueur2.vSet(eUnite, d); }
    LONG nGetTextAlign() override { return m_nAlignement; }
    void vSetTextAlign(LONG n) override { m_nAlignement = n; }
    LONG nGetCode1() override { return m_nCode1; }
    void vSetCode1(LONG n) override { m_nCode1 = n; }
    LONG nGetTextDecoration() override { return m_nDecoration; }
    void vSetTextDecoration(LONG n) override { m_nDecoration = n; }
    eUNITCSS eGetLength3Unit() override { return m_clLongueur3.eUnite; }
    double dGetLength3() override { return m_clLongueur3.dValeur; }
    void vSetLength3(eUNITCSS eUnite, double d) override { m_clLongueur3.vSet(eUnite, d); }
    LONG nGetCode2() override { return m_nCode2; }
    void vSetCode2(LONG n) override { m_nCode2 = n; }
    LONG nGetVerticalAlign() override { return m_nAlignementVertical; }
    void vSetVerticalAlign(LONG n) override { m_nAlignementVertical = n; }
    LONG nGetCode7() override { return m_nCode7; }
    void vSetCode7(LONG n) override { m_nCode7 = n; }
    const WCHAR* psGetTexte2() override { return m_sTexte2.psz(); }
    void vSetTexte2(const WCHAR* psz) override { m_sTexte2.nAffecte(psz); }
    LONG nGetCode3() override { return m_nCode3; }
    void vSetCode3(LONG n) override { m_nCode3 = n; }
    DWORD dwGetBackgroundColor() override { return m_clFond.dwResout(); }
    DWORD dwGetBackgroundColorValeur() override { return m_clFond.dwResoutValeur(); }
    stCOULEUR* pGetBackgroundColorRecord() override { return &m_clFond; }
    stCOULEUR* vAssignBackgroundColor(const stCOULEUR* pCouleur) override;
    void vSetBackgroundColor(DWORD dwCouleur) override { m_clFond.vSetValeur(dwCouleur); }
    eUNITCSS eGetLength4Unit() override { return m_clLongueur4.eUnite; }
    double dGetLength4() override { return m_clLongueur4.dValeur; }
    void vSetLength4(eUNITCSS eUnite, double d) override { m_clLongueur4.vSet(eUnite, d); }
    eUNITCSS eGetLength5Unit() override { return m_clLongueur5.eUnite; }
    double dGetLength5() override { return m_clLongueur5.dValeur; }
    void vSetLength5(eUNITCSS eUnite, double d) override { m_clLongueur5.vSet(eUnite, d); }
    LONG nGetCode4() override { return m_nCode4; }
    void vSetCode4(LONG n) override { m_nCode4 = n; }
    LONG nGetCode6() override { return m_nCode6; }
    void vSetCode6(LONG n) override { m_nCode6 = n; }
    const WCHAR* psGetStyleLibre() override { return m_pszStyleLibre; }
    void vSetStyleLibre(const WCHAR* psz) override;
    LONG nGetCode5() override { return m_nCode5; }
    void vSetCode5(LONG n) override { m_nCode5 = n; }
    CValeurUniteCSS* pGetValeurUnite1() override { return &m_tabValeurs[0]; }
    CValeurUniteCSS* pGetValeurUnite2() override { return &m_tabValeurs[1]; }
    CValeurUniteCSS* pGetValeurUnite3() override { return &m_tabValeurs[2]; }
    CValeurUniteCSS* pGetValeurUnite4() override { return &m_tabValeurs[3]; }
    void vSetValeurUnite1(const CValeurUniteCSS* p) override { vCopieValeur(m_tabValeurs[0], p); }
    void vSetValeurUnite2(const CValeurUniteCSS* p) override { vCopieValeur(m_tabValeurs[1], p); }
    void vSetValeurUnite3(const CValeurUniteCSS* p) override { vCopieValeur(m_tabValeurs[2], p); }
    void vSetValeurUnite4(const CValeurUniteCSS* p) override { vCopieValeur(m_tabValeurs[3], p); }
    IStyleTrait* pGetBordure1() override { return m_tabBordures[0]; }
    IStyleTrait* pGetBordure2() override { return m_tabBordures[1]; }
    IStyleTrait* pGetBordure3() override { return m_tabBordures[2]; }
    IStyleTrait* pGetBordure4() override { return m_tabBordures[3]; }
    void vSetBordure1(IStyleTrait* p) override { vCopieBordure(0, p); }
    void vSetBordure2(IStyleTrait* p) override { vCopieBordure(1, p); }
    void vSetBordure3(IStyleTrait* p) override { vCopieBordure(2, p); }
    void vSetBordure4(IStyleTrait* p) override { vCopieBordure(3, p); }
    void vReset() override;
    LONG nInutilise82(void*) override { return 0; }
    LONG nInutilise83(void*) override { return 0; }
    BOOL bCopyFrom(IPseudoElementCSS* pAutre) override;
    IPseudoElementCSS* pClone() override;
    BOOL bEquals(IPseudoElementCSS* pAutre) override;
    void vInheritFrom(IPseudoElementCSS* pA, IPseudoElementCSS* pB) override;
    void vKeepCommon(IPseudoElementCSS* pA, IPseudoElementCSS* pB) override;
    BOOL bAnyPropertySet() override;
    LONG nCountProperties() override;
    void vMarkOverridden(IPseudoElementCSS* pAutre) override;
    void vGetLogFont(LOGFONTW* pFont, BOOL bSerif, IServicePolice* pService) override;
    void vGetLogFontDC(LOGFONTW* pFont, BOOL bSerif, HDC hdc) override;
    void vSetColorProvider(IFournisseurCouleur* pFournisseur) override;
    LONG nInutilise95() override { return 0; }
    LONG nInutilise96() override { return 0; }
    LONG nInutilise97() override { return 0; }
    LONG nInutilise98() override { return 0; }
    BOOL bHasBorder() override;
    stCOULEUR* pGetBackgroundColorRecordBis() override { return &m_clFond; }
    LONG nInutilise101() override { return 0; }
    LONG nInutilise102() override { return 0; }
    LONG nInutilise103() override { return 0; }
    LONG nInutilise104() override { return 0; }
    LONG nGetCode8() override { return m_nCode8; }
    void vSetCode8(LONG n) override { m_nCode8 = n; }
    LONG nInutilise107() override { return 0; }
    LONG nInutilise108() override { return 0; }
    LONG nInutilise109() override { return 0; }
    LONG nInutilise110() override { return 0; }
    LONG nInutilise111() override { return 0; }
    LONG nInutilise112() override { return 0; }
    void vInutilise113(void*) override {}
    LONG nGetCode9() override { return m_nCode9; }
    void vSetCode9(LONG n) override { m_nCode9 = n; }
    LONG nGetCode10() override { return m_nCode10; }
    void vSetCode10(LONG n) override { m_nCode10 = n; }
    CBackgroundSize* pGetBackgroundSize() override { return &m_clTailleFond; }
    void vSetBackgroundSize(const CBackgroundSize* p) override {
        if (p != nullptr) m_clTailleFond.vCopie(*p);
    }
    LONG nInutilise120() override { return 0; }
    LONG nInutilise121() override { return 0; }
    void vInutilise122(void*) override {}
    void vInutilise123(void*) override {}
    CValeurUniteCSS* pGetValeurUnite5() override { return &m_clValeur5; }
    CValeurUniteCSS* pGetValeurUnite6() override { return &m_clValeur6; }
    void vSetValeurUnite5(const CValeurUniteCSS* p) override { vCopieValeur(m_clValeur5, p); }
    void vSetValeurUnite6(const CValeurUniteCSS* p) override { vCopieValeur(m_clValeur6, p); }

    // The border objects themselves (never null).
    CStyleTrait* pBordure(int i) const { return m_tabBordures[i]; }
    WORD nGetVersionRecord() const { return m_nVersion; }

private:
    // A font size or length: unit first, then the value.
    struct stLONGUEUR {
        eUNITCSS eUnite = eUNITCSS_AUCUNE;
        double dValeur = 0.0;
        void vSet(eUNITCSS e, double d) {
            eUnite = e;
            dValeur = d;
        }
    };

    static void vCopieValeur(CValeurUniteCSS& cl, const CValeurUniteCSS* p) {
        if (p != nullptr) cl.vSet(p->m_dValeur, p->m_eUnite);
    }
    void vCopieBordure(int i, IStyleTrait* p) {
        if (p != nullptr) m_tabBordures[i]->vCopie(p);
    }
    // Logical font fields that do not depend on the face.
    void vStyleLogFont(LOGFONTW* pFont) const;
    // The face list cut to its examined length.
    void vListeFaces(bool bSerif, WCHAR* pszListe) const;

    CXYString<WCHAR> m_sFamille;
    CXYString<WCHAR> m_sTexte2;
    eUNITCSS m_eUniteTaille = eUNITCSS_AUCUNE;
    double m_dTaille = 0.0;
    LONG m_nStyle = 0;
    LONG m_nVariante = 0;
    LONG m_nGraisse = 0;
    stLONGUEUR m_clLongueur1;
    stLONGUEUR m_clLongueur2;
    LONG m_nAlignement = 0;
    LONG m_nCode1 = 0;
    LONG m_nDecoration = 0;
    stLONGUEUR m_clLongueur3;
    LONG m_nCode2 = 0;
    LONG m_nAlignementVertical = 0;
    LONG m_nCode3 = 0;
    stLONGUEUR m_clLongueur4;
    stLONGUEUR m_clLongueur5;
    LONG m_nCode4 = 0;
    WORD m_nVersion = kVersion;
    LONG m_nCharset = 1;
    WCHAR* m_pszStyleLibre = nullptr; // heap copy, never empty
    LONG m_nCode5 = 0;
    LONG m_nCode6 = 100;
    stCOULEUR m_clCouleur;
    stCOULEUR m_clFond;
    LONG m_nCode7 = 0;
    CValeurUniteCSS m_tabValeurs[4]; // value members 1 to 4
    CStyleTrait* m_tabBordures[4];
    CBackgroundSize m_clTailleFond;
    LONG m_nCode8 = 0;
    LONG m_nCode9 = 0;
    LONG m_nCode10 = 0;
    CValeurUniteCSS m_clValeur5;
    CValeurUniteCSS m_clValeur6;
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
    virtual const WCHAR* psGetNom() = 0;
    virtual LONG nInutilise14() = 0;
    virtual IPseudoElementCSS* pGetPseudoElement(LONG nGenre, LONG* pnNombre) = 0;
    virtual LONG nInutilise16(void*) = 0;
    virtual IPseudoElementCSS* pGetCSS(LONG nGenre) = 0;
    virtual void vInutilise18(void*) = 0;

protected:
    ~IStyleCSS() = default;
};

class CStyleCSSLight : public CImplAddRefRelease<IStyleCSS> {
public:
    CStyleCSSLight() = default;
    ~CStyleCSSLight() override = default;

    LONG nInutilise2() override { return 0; }
    LONG nInutilise3(void*) override { return 0; }
    LONG nInutilise4(void*) override { return 0; }
    LONG nInutilise5(void*) override { return 0; }
    BOOL bEgal(IStyleCSS* pAutre) override;
    void vInutilise7(void*, void*) override {}
    void vRaz() override { m_clCSS.vReset(); }
    IStyleCSS* pClone() override;
    LONG nInutilise10() override { return 0; }
    void vInutilise11(void*, void*) override {}
    const WCHAR* pSetNom(const WCHAR* psz) override;
    const WCHAR* psGetNom() override { return m_sNom.psz(); }
    LONG nInutilise14() override { return 1; }
    IPseudoElementCSS* pGetPseudoElement(LONG nGenre, LONG* pnNombre) override;
    LONG nInutilise16(void*) override { return 0; }
    IPseudoElementCSS* pGetCSS(LONG nGenre) override { return nGenre == 1 ? m_clCSS.pInterface() : nullptr; }
    void vInutilise18(void*) override {}

    CGestCSS& clCSS() { return m_clCSS; }

private:
    CGestCSS m_clCSS;
    CXYString<WCHAR> m_sNom;
};
