// A test driver of the RTF page generator: fills parameter objects as the runtime does and
// writes a real file under the build's test-output folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "module/entry.h"
#include "page/pagertf.h"
#include "tests/common/test_support.h"

namespace qxtest {

struct stBOITEPAGE {
    LONG nX, nY, nLargeur, nHauteur;
};

// One object as the runtime fills it.
struct stOBJETPAGE {
    stBOITEPAGE boite{};
    LONG nType = kTypeObjetTexte;
    const char16_t* pszTexte = nullptr;
    IStyleCSS* pPolice = nullptr;
    bool bTableau = false;
    IImage* pImage = nullptr;
    CQXBuffer* pContenu = nullptr;
    IObjetConteneur* pConteneur = nullptr;
};

inline std::string sCheminSortie(const std::string& sNom) {
    return sEcritSortie("page/" + sNom, "");
}

class CPilotePage {
public:
    // Absolute or flowing layout; the generator comes from pQueryProxy(0), as the runtime gets it.
    CPilotePage(const std::string& sNom, bool bAbsolu, bool bDroiteAGauche = false)
        : m_pPage(static_cast<CPageRTF*>(static_cast<IPageHTML*>(pQueryProxy(0)))), m_sChemin(sCheminSortie(sNom)) {
        IParamPage* pPage = m_pPage->pCreeParamPage();
        pPage->pGetStructure()->bPositionAbsolue = bAbsolu ? 1 : 0;
        pPage->pGetStructure()->nSensLecture = bDroiteAGauche ? 2 : 1;
        const std::u16string sChemin(m_sChemin.begin(), m_sChemin.end());
        EXPECT_TRUE(m_pPage->bOuvre(sChemin.c_str(), pPage));
        pPage->vRelease();
    }
    ~CPilotePage() { m_pPage->nDetruit(); }
    CPilotePage(const CPilotePage&) = delete;
    CPilotePage& operator=(const CPilotePage&) = delete;

    BOOL bAjoute(const stOBJETPAGE& o) {
        IParamObjet* p = m_pPage->pGetParamObjet();
        p->vSetType(o.nType);
        p->vSetX(o.boite.nX);
        p->vSetY(o.boite.nY);
        p->vSetLargeur(o.boite.nLargeur);
        p->vSetHauteur(o.boite.nHauteur);
        p->vSetTexte(o.pszTexte);
        p->vSetPolice(o.pPolice);
        p->vSetImage(o.pImage);
        p->vSetContenuRTF(o.pContenu);
        p->vSetConteneur(o.pConteneur);
        if (o.bTableau) {
            p->vSetTableau(1);
            p->vSetCelluleTableau(1);
        }
        const BOOL b = m_pPage->bAjouteObjet(p);
        p->vRelease();
        return b;
    }
    BOOL bTexte(stBOITEPAGE b, const char16_t* psz, IStyleCSS* pPolice = nullptr, bool bTableau = false) {
        stOBJETPAGE o;
        o.boite = b;
        o.pszTexte = psz;
        o.pPolice = pPolice;
        o.bTableau = bTableau;
        return bAjoute(o);
    }
    // Writes and closes; the whole file.
    std::string sFerme() {
        EXPECT_TRUE(m_pPage->bEcritEtFerme());
        return sLitFichier(m_sChemin);
    }
    CPageRTF& page() { return *m_pPage; }
    const std::string& sChemin() const { return m_sChemin; }

private:
    CPageRTF* m_pPage;
    std::string m_sChemin;
};

} // namespace qxtest
