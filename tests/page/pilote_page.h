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
#include "platform/paint/qxpaint.h"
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

// A 24-bit BMP file image: red on the left half, blue on the right.
inline std::string sBMP(int nL, int nH) {
    const int nLigne = (nL * 3 + 3) / 4 * 4;
    const uint32_t nPixels = uint32_t(nLigne) * uint32_t(nH);
    std::string s;
    auto v16 = [&](uint32_t n) {
        s += char(n & 0xFF);
        s += char((n >> 8) & 0xFF);
    };
    auto v32 = [&](uint32_t n) {
        v16(n & 0xFFFF);
        v16(n >> 16);
    };
    s += "BM";
    v32(54 + nPixels);
    v32(0);
    v32(54);
    v32(40);
    v32(uint32_t(nL));
    v32(uint32_t(nH));
    v16(1);
    v16(24);
    v32(0);
    v32(nPixels);
    v32(2835);
    v32(2835);
    v32(0);
    v32(0);
    for (int y = 0; y < nH; y++) {
        for (int x = 0; x < nL; x++) s += x < nL / 2 ? std::string("\x00\x00\xFF", 3) : std::string("\xFF\x00\x00", 3);
        s.append(size_t(nLigne - nL * 3), '\0');
    }
    return s;
}

// A picture of the painting component loaded from such an image, with a reference.
inline IImage* pImageBMP(int nL, int nH) {
    const std::string s = sBMP(nL, nH);
    return qxpnt_ComposanteReelle()->pChargeImageMemoire(s.data(), DWORD(s.size()), 0);
}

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
