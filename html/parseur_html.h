// The display parser for HTML: the web engine lays the HTML out for a width and paints it into
// the collecting painter; the elements are sorted, shared through the element cache, and the
// parser serves the slice of the page its caller asked for.
//
//   auto* p = new CParseurHTMLWebKit(sHTML, sCheminBase, 0, -1);   // count 1
//   SIZE taille{600, 0};
//   p->bParse(pDestination, &taille);
//   for (int i = 0; i < p->nGetNbElements(); ++i) ...
//   p->vRelease();
#pragma once
#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/xerror.h"
#include "foundation/xystring.h"
#include "html/cache_elements.h"
#include "html/webkit_vue.h"
#include "rtf/parseurrtf.h"

class CParseurHTMLWebKit final : public IParseur, public CAddRefRelease {
public:
    static constexpr int kHauteurMiseEnPage = 10000000;

    CParseurHTMLWebKit(const CXYStringW& sHTML, const CXYStringW& sCheminBase, int nPremier = 0, int nDernier = -1);
    ~CParseurHTMLWebKit() override;

    int nGetVersion() override { return 1; }
    void vAddRef() override { CAddRefRelease::vAddRef(); }
    LONG vRelease() override { return CAddRefRelease::vRelease(); }
    int bParse(IDestinationParseur* pDestination, SIZE* pTaille) override;
    int nGetNbElements() override { return m_tabElements.nGetNombre(); }
    IElementParseur* pGetElement(int nIndex) override;
    int vnGetNbCaractRTF(IDestinationParseur* pDestination, SIZE* pTaille) override;
    int nGetHauteur(IDestinationParseur* pDestination, int nLargeur) override;
    int bRechercheTexte(IDestinationParseur* pDestination, SIZE* pTaille, stRECHERCHETEXTE* pRecherche,
                        CTTableau<RECT>* pRectangles) override;
    void vDessine(IDestinationParseur*, RECT*) override {}
    int nGetHauteurPremiereLigne() override { return m_nHauteurPremiereLigne; }
    void vSetTexte(CXYString<char16_t> sTexte) override { m_sHTML = sTexte; }
    void vSetDestination(IDestinationParseur* pDestination, SIZE* pTaille) override { bParse(pDestination, pTaille); }
    IParseur* pCreeSousParseur(int nPremier, int nDernier) override;
    CXError* pGetErreur() override { return &m_clErreur; }

    // Element order of the sort: the sign of A against B (negative puts A first).
    static int nCompareElements(IElementParseur* pA, IElementParseur* pB);
    // Sorts whatever the comparisons answer: it ends and stays within the list.
    static void vTrie(IElementParseur** pp, int n);
    int nGetCadresSuite() const { return m_nCadresSuite; }

private:
    bool bCalculeElements(IDestinationParseur* pDestination, int* pnHauteurPremiere);
    // Index of the first element that is not a full-page frame, -1 when none.
    int nPremierContenu() const;
    void vRemplace(int nIndex, const RECT& rc);
    void vConstruitTexte();

    TVRWebKit::CWebKitView* m_pVue = nullptr;
    CXYStringW m_sCheminBase;
    CXYStringW m_sHTML;
    int m_nLargeur = 0;
    int m_nHauteur = 0;
    int m_nPremier;
    int m_nDernier;
    int m_nCadresSuite = 0;
    CXYStringW m_sTexteRecherche;
    CTTableauPtr_vRelease<IElementParseur> m_tabElements{20};
    int m_nHauteurPremiereLigne = -1;
    _CXErrorModule5 m_clErreur;
    CElementParseurCache::CEltCacheRef* m_pRefCache = nullptr;
};
