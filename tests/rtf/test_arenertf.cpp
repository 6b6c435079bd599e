// The arena of the model's elements and cells: blocks that go with their last object, in any
// order and on any thread, objects that outlive the arena and the document, the heap when
// there is no arena or the object is large.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rtf/arenertf.h"
#include "rtf/documentrtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/tablertf.h"
#include "tests/common/test_support.h"
#include "tests/rtf/construit_modele.h"

namespace {

// An object that says when it goes, and fills its bytes so that overlapping objects show.
struct stOBJET {
    RTF_OBJET_ARENE
    explicit stOBJET(int n, std::atomic<int>* pnVivants) : m_n(n), m_pnVivants(pnVivants) {
        std::memset(m_ac, n & 0xFF, sizeof(m_ac));
        ++*m_pnVivants;
    }
    ~stOBJET() { --*m_pnVivants; }
    bool bIntact() const {
        for (unsigned char c : m_ac)
            if (c != (m_n & 0xFF)) return false;
        return true;
    }
    int m_n;
    std::atomic<int>* m_pnVivants;
    unsigned char m_ac[40];
};

struct stGRAND {
    RTF_OBJET_ARENE
    unsigned char m_ac[CAreneRTF::kTailleMaxObjet + 1];
};

TEST(AreneRTF, BlocsLibresDansTousLesOrdres) {
    // Enough objects for many blocks, freed shuffled, half of them after the arena is gone.
    std::atomic<int> nVivants{0};
    std::vector<stOBJET*> tab;
    {
        CAreneRTF clArene;
        for (int i = 0; i < 20000; i++) {
            auto* p = new (&clArene, std::nothrow) stOBJET(i, &nVivants);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u);
            tab.push_back(p);
        }
        std::mt19937 clAlea(7);
        std::shuffle(tab.begin(), tab.end(), clAlea);
        for (size_t i = 0; i < tab.size() / 2; i++) {
            EXPECT_TRUE(tab[i]->bIntact());
            delete tab[i];
        }
        tab.erase(tab.begin(), tab.begin() + long(tab.size() / 2));
        // The arena places again in its block after frees: nothing placed twice.
        for (int i = 0; i < 1000; i++) tab.push_back(new (&clArene, std::nothrow) stOBJET(100000 + i, &nVivants));
    }
    for (stOBJET* p : tab) {
        EXPECT_TRUE(p->bIntact());
        delete p;
    }
    EXPECT_EQ(nVivants, 0);
}

TEST(AreneRTF, TasSansAreneEtGrandsObjets) {
    std::atomic<int> nVivants{0};
    auto* pSans = new (nullptr, std::nothrow) stOBJET(1, &nVivants);
    auto* pOrdinaire = new stOBJET(2, &nVivants);
    auto* pNothrow = new (std::nothrow) stOBJET(3, &nVivants);
    CAreneRTF clArene;
    auto* pGrand = new (&clArene, std::nothrow) stGRAND;
    ASSERT_NE(pGrand, nullptr);
    std::memset(pGrand->m_ac, 0xAB, sizeof(pGrand->m_ac));
    auto* pPetit = new (&clArene, std::nothrow) stOBJET(4, &nVivants);
    EXPECT_EQ(nVivants, 4);
    for (stOBJET* p : {pSans, pOrdinaire, pNothrow, pPetit}) {
        EXPECT_TRUE(p->bIntact());
        delete p;
    }
    delete pGrand;
    EXPECT_EQ(nVivants, 0);
}

TEST(AreneRTF, LibereSurUnAutreFil) {
    std::atomic<int> nVivants{0};
    std::vector<stOBJET*> tab;
    CAreneRTF clArene;
    for (int i = 0; i < 30000; i++) tab.push_back(new (&clArene, std::nothrow) stOBJET(i, &nVivants));
    clArene.vFerme();
    // Two threads share the blocks' counts.
    std::thread a([&] {
        for (size_t i = 0; i < tab.size(); i += 2) delete tab[i];
    });
    std::thread b([&] {
        for (size_t i = 1; i < tab.size(); i += 2) delete tab[i];
    });
    a.join();
    b.join();
    EXPECT_EQ(nVivants, 0);
}

TEST(AreneRTF, ElementsSurviventAuDocument) {
    std::string sRTF = "{\\rtf1\\ansi ";
    for (int i = 0; i < 3000; i++) sRTF += "Texte " + std::to_string(i) + "\\par ";
    sRTF += "\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B\\cell\\row}";
    CElemLogiqueRTF* pTexte = nullptr;
    CElemLogiqueRTF* pLigne = nullptr;
    {
        CDocumentRTF clDoc;
        ASSERT_TRUE(nConstruit(clDoc, sRTF));
        for (int i = 0; i < clDoc.nGetNombre(); i++) {
            CElemLogiqueRTF* p = clDoc.pElement(i);
            if (pTexte == nullptr && p->pGetTexte() != nullptr && p->nGetNbCaract(0, -1) > 3) pTexte = p;
            if (p->pGetTable() != nullptr) pLigne = p;
        }
        ASSERT_NE(pTexte, nullptr);
        ASSERT_NE(pLigne, nullptr);
        pTexte->nAddRef();
        pLigne->nAddRef();
        // A second model in the same document, after the first is emptied.
        clDoc.vVideElements();
        ASSERT_TRUE(nConstruit(clDoc, sRTF));
    }
    CTString s;
    EXPECT_EQ(std::u16string(pTexte->sGetTexteBrut(&s)), u"Texte 0\n");
    ASSERT_EQ(pLigne->pGetCellules()->nGetNombre(), 2);
    EXPECT_GT(pLigne->pGetTable()->pGetCellule(1)->m_tabContenu.nGetNombre(), 0);
    pTexte->dwRelease();
    pLigne->dwRelease();
}

} // namespace
