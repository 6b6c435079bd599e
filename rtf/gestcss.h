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
#include <string>

#include "foundation/couleur.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "platform/gdi/gdi.h"
#include "rtf/styles.h"
#include "rtf/unitecss.h"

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

    // Back to the state of a new record, every field (a record reused in place of new ones).
    void vReinitialise();

    // The whole record as bytes, for caches of what is made from it: equal keys, equal records.
    // False when a colour is read through a provider (its value may change meanwhile).
    bool bCle(std::string& s) const;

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
