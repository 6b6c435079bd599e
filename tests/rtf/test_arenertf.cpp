// The arena of the model's elements and cells: blocks that go with their last object, in any
// order and on any thread, objects that outlive the arena and the document, the heap when
// there is no arena or the object is large.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "rtf/arenertf.h"
#include "rtf/documentrtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/tableauarene.h"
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
    // Enough objects for many blocks, the last ones of the largest size (about 13 MB in all),
    // freed shuffled, half of them after the arena is gone.
    std::atomic<int> nVivants{0};
    std::vector<stOBJET*> tab;
    {
        CAreneRTF clArene;
        for (int i = 0; i < 200000; i++) {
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

// A run's text does what CTString does, operation for operation, placed in an arena or on
// the heap, its own text included as a source; the texts outlive their arena.
TEST(AreneRTF, TexteElementCommeCTString) {
    std::mt19937 clAlea(11);
    const std::u16string tabSources[] = {u"", u"a", u"Produit 12", u"\n", std::u16string(900, u'x'),
                                         std::u16string(3000, u'y')};
    std::vector<CTexteElementRTF> tabTextes(2);
    std::vector<CTString> tabAttendus(2);
    {
        CAreneRTF clArene;
        for (int nPas = 0; nPas < 4000; nPas++) {
            const size_t k = clAlea() % 2;
            CTexteElementRTF& t = tabTextes[k];
            CTString& s = tabAttendus[k];
            const std::u16string& sSource = tabSources[clAlea() % std::size(tabSources)];
            const int nLong = s.nLongueur();
            const int i = int(clAlea() % unsigned(nLong + 3)) - 1;
            switch (clAlea() % 9) {
            case 0:
                t.vAffecte(sSource.c_str());
                s.vAffecte(sSource.c_str());
                break;
            case 1: {
                const int n = std::min(i, int(sSource.size()));
                t.vCopieN(sSource.data(), n, (clAlea() & 1) != 0 ? &clArene : nullptr);
                s.vCopieN(sSource.data(), n);
                break;
            }
            case 2: {
                // A tail of its own text, asked for more units than it holds.
                if (nLong == 0) break;
                const int d = std::clamp(i, 0, nLong);
                t.vCopieN(t.pszGet() + d, nLong + 5 - d, &clArene);
                s.vCopieN(s.pszGet() + d, nLong + 5 - d);
                break;
            }
            case 3: {
                const auto c = char16_t(clAlea() % 3);
                t.vAffecteCaractere(c);
                s.vAffecteCaractere(c);
                break;
            }
            case 4:
                t.vTronque(i);
                s.vTronque(i);
                break;
            case 5:
                t.vSupprimeDebut(i);
                s.vSupprimeDebut(i);
                break;
            case 6:
                t.vReserve(i);
                s.vReserve(i);
                break;
            case 7:
                t = tabTextes[1 - k];
                s = tabAttendus[1 - k];
                break;
            default:
                t.vVide();
                s.vVide();
                break;
            }
            ASSERT_EQ(std::u16string(t.pszGet()), std::u16string(s.pszGet())) << "step " << nPas;
            ASSERT_EQ(t.nLongueur(), s.nLongueur());
            ASSERT_EQ(t.bVide(), s.bVide());
            ASSERT_TRUE(t.bEgal(s.pszGet()));
            ASSERT_EQ(t.bEgal(u"a"), s.bEgal(u"a"));
        }
    }
    EXPECT_EQ(std::u16string(tabTextes[0].pszGet()), std::u16string(tabAttendus[0].pszGet()));
}

// The arena's pointer arrays against the plain heap's: the same content and the same capacities
// through every operation, with and without an arena, across the size where the storage leaves
// the arena for the heap; the arrays outlive their arena.
TEST(AreneRTF, TableauPtrCommeLeTableauDuTas) {
    for (const int nPas : {1, 4, 20}) {
        for (const bool bArene : {true, false}) {
            std::vector<std::unique_ptr<CTTableauPtrArene<int>>> tabArene;
            std::vector<std::unique_ptr<CTTableauPtr<int>>> tabTas;
            {
                CAreneRTF clArene;
                std::mt19937 clAlea(unsigned(nPas * 2 + bArene));
                for (int k = 0; k < 4; k++) {
                    tabArene.push_back(std::make_unique<CTTableauPtrArene<int>>(nPas));
                    tabArene.back()->vSetArene(bArene ? &clArene : nullptr);
                    tabTas.push_back(std::make_unique<CTTableauPtr<int>>(nPas));
                }
                for (int nEtape = 0; nEtape < 4000; nEtape++) {
                    const int k = int(clAlea() % 4);
                    CTTableauPtrArene<int>& a = *tabArene[size_t(k)];
                    CTTableauPtr<int>& t = *tabTas[size_t(k)];
                    int* const p = reinterpret_cast<int*>(uintptr_t(nEtape + 1) * 8);
                    const int i = a.nGetNombre() > 0 ? int(clAlea() % unsigned(a.nGetNombre())) : 0;
                    switch (clAlea() % 16) {
                    case 0: a.vInsere(p, i); t.vInsere(p, i); break;
                    case 1: a.vSupprime(i); t.vSupprime(i); break;
                    case 2: a.vReserve(i + 1); t.vReserve(i + 1); break;
                    case 3:
                        if (clAlea() % 8 == 0) {
                            a.vAjuste();
                            t.vAjuste();
                        }
                        break;
                    case 4: a.vRetireFin(i % 8); t.vRetireFin(i % 8); break;
                    case 5:
                        if (clAlea() % 8 == 0) {
                            a.vInitialise(&p, i);
                            t.vInitialise(&p, i);
                        }
                        break;
                    case 6:
                        if (clAlea() % 64 == 0) {
                            a.vLibere();
                            t.vLibere();
                        }
                        break;
                    case 7:
                        // An element of the array itself, added while the storage moves.
                        if (a.nGetNombre() > 0) {
                            a.vAjoute(a[i]);
                            t.vAjoute(t[i]);
                        }
                        break;
                    default: a.vAjoute(p); t.vAjoute(p); break;
                    }
                    ASSERT_EQ(a.nGetNombre(), t.nGetNombre()) << "step " << nEtape;
                    ASSERT_EQ(a.nGetCapacite(), t.nGetCapacite()) << "step " << nEtape;
                    for (int j = 0; j < a.nGetNombre(); j++) ASSERT_EQ(a[j], t[j]) << "step " << nEtape;
                }
                // Then big enough to leave the arena for the heap.
                for (size_t k = 0; k < tabArene.size(); k++) {
                    for (int j = 0; j < 600; j++) {
                        int* const p = reinterpret_cast<int*>(uintptr_t(j + 1) * 16);
                        tabArene[k]->vAjoute(p);
                        tabTas[k]->vAjoute(p);
                        ASSERT_EQ(tabArene[k]->nGetCapacite(), tabTas[k]->nGetCapacite());
                    }
                    EXPECT_GT(size_t(tabArene[k]->nGetCapacite()) * sizeof(int*), CAreneRTF::kTailleMaxObjet);
                }
                tabArene[0].reset();
            }
            for (size_t k = 1; k < tabArene.size(); k++)
                for (int j = 0; j < tabArene[k]->nGetNombre(); j++) ASSERT_EQ((*tabArene[k])[j], (*tabTas[k])[j]);
        }
    }
}

} // namespace
