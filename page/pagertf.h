// The RTF page generator: the runtime drives it through the interface of its HTML page
// generators (IPageHTML), object by object, and it writes one RTF file at the end: font and
// colour tables, document settings, then the body in absolute layout (every object a framed
// paragraph at its position) or flowing layout (lines in reading order, gaps as empty
// paragraphs, tab stops, table rows), pictures as Windows metafiles.
//
//   IPageHTML* p = pCreePageRTF();                 // pQueryProxy(0)
//   IParamPage* pPage = p->pCreeParamPage();       // filled by the runtime
//   p->bOuvre(u"out.rtf", pPage);
//   IParamObjet* pObjet = p->pGetParamObjet();     // filled, added, released
//   p->bAjouteObjet(pObjet); pObjet->vRelease();
//   p->bEcritEtFerme();
//   pPage->vRelease(); p->nDetruit();
//
// Lengths of the description are micrometres; the file holds twips.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/liste.h"
#include "foundation/tstring.h"
#include "foundation/types.h"
#include "foundation/xfile.h"
#include "module/stdversion.h"
#include "page/objetrtf.h"
#include "page/paramobjet.h"
#include "rtf/gencss_rtf.h"

// The runtime's page-format record: pairs of a set flag and a value (micrometres).
struct stFORMATPAGE {
    DWORD nTaille;
    DWORD nVersion;
    DWORD bOrientation;
    LONG nOrientation; // 1: landscape
    DWORD bHauteur;
    LONG nHauteur;
    DWORD bLargeur;
    LONG nLargeur;
    DWORD bMargeHaut;
    LONG nMargeHaut;
    DWORD bMargeBas;
    LONG nMargeBas;
    DWORD bMargeGauche;
    LONG nMargeGauche;
    DWORD bMargeDroite;
    LONG nMargeDroite;
    DWORD bCodePapier;
    WORD nCodePapier; // Windows paper-size code
    BYTE abReste[6];
};
static_assert(sizeof(stFORMATPAGE) == 76);
static_assert(offsetof(stFORMATPAGE, bCodePapier) == 64 && offsetof(stFORMATPAGE, nCodePapier) == 68);

// The runtime's page-generator interface, in slot order.
class IPageHTML : public IStdVersion {
public:
    virtual int nDetruit() = 0; // 6
    virtual BOOL bOuvre(const char16_t* pszChemin, IParamPage* pPage) = 0;
    virtual BOOL bAjouteObjet(IParamObjet* pObjet) = 0;
    virtual BOOL bEcritEtFerme() = 0;
    virtual BOOL bNouvellePage() = 0; // 10
    virtual BOOL bSetFormatPage(const stFORMATPAGE* pFormat) = 0;
    virtual int nExtensionHTML1() = 0;
    virtual int nExtensionHTML2() = 0;
    virtual int nExtensionHTML3(intptr_t) = 0;
    virtual int nExtensionHTML4(intptr_t) = 0; // 15
    virtual int nExtensionHTML5(intptr_t) = 0;
    virtual IParamPage* pCreeParamPage() = 0;
    virtual IParamObjet* pCreeParamObjet() = 0;
    virtual int nExtensionHTML6() = 0;
    virtual BOOL bExtensionHTML7(intptr_t) = 0; // 20
    virtual int nExtensionHTML8() = 0;
    virtual ~IPageHTML() = default; // 22
    virtual IParamObjet* pGetParamObjet() = 0;
};

// What every page generator shares: the recycled object parameter and the parameter factories.
template <class TObjet, class TPage> class TPageHTMLCommun : public IPageHTML {
public:
    TPageHTMLCommun() : m_pParamObjet(new TObjet) {}
    TPageHTMLCommun(const TPageHTMLCommun&) = delete;
    TPageHTMLCommun& operator=(const TPageHTMLCommun&) = delete;
    ~TPageHTMLCommun() override { m_pParamObjet->vRelease(); }

    int nGetVersion() override { return 9; }
    int nGetSousVersion() override { return 1; }
    int nGetVersionStd() override { return 5; }
    void vReserve1() override {}
    void vReserve2() override {}
    void vReserve3() override {}
    int nExtensionHTML1() override { return 0; }
    int nExtensionHTML2() override { return 0; }
    int nExtensionHTML3(intptr_t) override { return 0; }
    int nExtensionHTML4(intptr_t) override { return 0; }
    int nExtensionHTML5(intptr_t) override { return 0; }
    IParamPage* pCreeParamPage() override { return new TPage; }
    IParamObjet* pCreeParamObjet() override { return pGetParamObjet(); }
    int nExtensionHTML6() override { return 0; }
    BOOL bExtensionHTML7(intptr_t) override { return TRUE; }
    int nExtensionHTML8() override { return 0; }
    // The kept object when only the generator holds it (reset), else a new one.
    IParamObjet* pGetParamObjet() override { return TObjet::pRecycle(m_pParamObjet); }

protected:
    TObjet* m_pParamObjet;
};

class CPageRTF final : public TPageHTMLCommun<CParamObjetRTF, CParamPage> {
public:
    CPageRTF();
    ~CPageRTF() override;

    int nDetruit() override;
    BOOL bOuvre(const char16_t* pszChemin, IParamPage* pPage) override;
    BOOL bAjouteObjet(IParamObjet* pObjet) override;
    BOOL bEcritEtFerme() override;
    BOOL bNouvellePage() override;
    BOOL bSetFormatPage(const stFORMATPAGE* pFormat) override;

    // Unit conversions, each truncated toward zero and held to 32 bits.
    LONG nPixelsVersTwips(LONG v) const;
    static LONG nMicronsVersTwips(LONG v);
    LONG nPixelsVersPoints(LONG v) const;
    static LONG nMicronsVersPoints(LONG v);
    LONG nPixelsVersDemiPoints(LONG v) const;
    static LONG nMicronsVersDemiPointsLigne(LONG v);
    LONG nMicronsVersPixels(LONG v) const;

    // For the tests and the runtime's own checks.
    int nGetResolution() const { return m_nResolution; }
    const stFORMATPAGE& stGetFormatPage() const { return m_stFormat; }
    int nGetNombreStyles() const { return m_lstStyles.nGetNombre(); }
    int nGetNombreObjets() const { return m_lstDocument.nGetNombre(); }
    int nGetNombreObjetsPage() const { return m_lstPage.nGetNombre(); }
    CListeStylesRTF& lstGetStyles() { return m_lstStyles; }
    CXFileEx& clGetFichier() { return m_clFichier; }
    // The style index an object's font would get (registered on the way).
    LONG nAjoutePolice(IStyleCSS* pPolice);
    LONG nAjouteStyle(IPseudoElementCSS* pStyle);
    void vAjouteCouleur(DWORD dwCouleur);
    // Colour-table number of a plain colour; -1 when it has none.
    LONG nGetIndiceCouleur(DWORD dwCouleur);
    // A vertical gap of that many half points as empty paragraphs.
    void vEcritEspacement(LONG nDemiPoints);
    // Writes one picture object as a metafile group (nothing without a picture).
    void vEcritImage(CObjetRTF* pObjet);

private:
    using CListeObjets = CTListeDe<CObjetRTF*>;

    void vVideListes();
    static void vVideObjets(CListeObjets& lst);
    void vValidePage();
    void vSetCadre(CObjetRTF* pCadre);
    // Inserts in reading order (flowing layout) or at the end; FALSE when no node could be had.
    bool bInsereOrdonne(CListeObjets& lst, CObjetRTF* pObjet);

    // The body writer.
    BOOL bEcritTablePolices();
    BOOL bEcritTableCouleurs();
    BOOL bEcritFormatDocument();
    void vEcritTexte(CObjetRTF* pObjet);
    void vEcritRTF(CObjetRTF* pObjet);
    CGenCSS_RTF* pGetStyle(CObjetRTF* pObjet);
    BOOL bEstCentreOuDroite(CObjetRTF* pObjet);
    LONG nGetAlignement(CObjetRTF* pObjet);
    LONG nGetAlignementVertical(CObjetRTF* pObjet);
    BOOL bNouvelleCellule(CObjetRTF* pA, CObjetRTF* pB);
    void vEcritObjet(CObjetRTF* pObjet);
    void vEcritPrefixe(CTString& sPrefixe);
    void vEcritLigne(CObjetRTF* pSuivant);
    void vEcritCorps();
    const char16_t* pszSens() const { return m_bDroiteAGauche ? u"\\rtlpar" : u""; }

    CXFileEx m_clFichier;
    CListeStylesRTF m_lstStyles;
    CListeObjets m_lstDocument;
    CListeObjets m_lstPage;
    CListeObjets m_lstLigne; // does not own its objects
    int m_nResolution = 1;
    stFORMATPAGE m_stFormat{};
    BOOL m_bAbsolu = FALSE;
    BOOL m_bDroiteAGauche = FALSE;
    CObjetRTF* m_pCadre = nullptr;
};

// A new generator, as pQueryProxy(0) hands it out.
IPageHTML* pCreePageRTF();
