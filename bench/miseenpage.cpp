// Layout of a generated 100-page document for one width with the real painter (cairo and
// FreeType measuring Liberation fonts): headings, formatted paragraphs with tabs, justified
// paragraphs and table rows.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/document.h"
#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/imagebrosse.h"
#include "rtf/miseenpagertf.h"
#include "rtf/tablelogiquertf.h"

namespace {

// Markers of the generated text: bold and italic toggles, a justified paragraph, a table row
// whose cells are separated by '|' up to the line end.
constexpr char16_t kGras = 1, kItalique = 2, kJustifie = 4, kLigne = 5;

const std::u16string& sTexte() {
    static const std::u16string s = [] {
        // About 3,500 characters a page at 12 points in a 6.5-inch column.
        const std::string d = qxbench::sDocumentEnSections(
            100 * 3500, "", [](std::string& d, unsigned n) {
                d += "\x01Section " + std::to_string(n) + " : le caf\xe9 de la gare\x01\n";
                d += "Ouvert de 7 h \xe0 22 h, il propose des menus et des formules \x02" "compl\xe8tes\x02 toute "
                     "l'ann\xe9" "e. Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                     "incididunt ut labore et dolore magna aliqua.\tDuis aute irure dolor in reprehenderit.\n";
                d += "\x04Ut enim ad minim veniam, quis nostrud exercitation ullamco laboris nisi ut aliquip ex ea "
                     "commodo consequat. Duis aute irure dolor in reprehenderit in voluptate velit esse cillum "
                     "dolore eu fugiat nulla pariatur. Excepteur sint occaecat cupidatat non proident, sunt in "
                     "culpa qui officia deserunt mollit anim id est laborum. Sed ut perspiciatis unde omnis iste "
                     "natus error sit voluptatem accusantium doloremque laudantium, totam rem aperiam.\n";
                if (n % 3 == 0) d += "\x05" "Article|Qt\xe9|Prix 12,50\n";
            },
            "");
        std::u16string w;
        for (unsigned char c : d) w += char16_t(c);
        return w;
    }();
    return s;
}

CElemLogiqueRTF_Texte* pRun(CDocumentRTF& clDoc, const std::u16string& s, bool bGras, bool bItalique, bool bJustifie) {
    auto* p = new CElemLogiqueRTF_Texte(&clDoc);
    p->vSetTexte(s.c_str());
    p->vSetPolice(u"Times New Roman");
    p->vSetTaille(bGras ? 280 : 240);
    p->vSetGras(bGras);
    p->vSetItalique(bItalique);
    p->vSetAlignement(bJustifie ? 4 : 0);
    p->vSetEspacement(240, 1, 0, 120);
    return p;
}

// The model of the generated text.
void vConstruit(CDocumentRTF& clDoc) {
    const std::u16string& s = sTexte();
    bool bGras = false, bItalique = false, bJustifie = false;
    std::u16string sRun;
    auto vFin = [&] {
        if (!sRun.empty()) clDoc.vAjouteElement(pRun(clDoc, sRun, bGras, bItalique, bJustifie));
        sRun.clear();
    };
    for (size_t i = 0; i < s.size(); i++) {
        const char16_t c = s[i];
        if (c == kGras || c == kItalique) {
            vFin();
            (c == kGras ? bGras : bItalique) = !(c == kGras ? bGras : bItalique);
        } else if (c == kJustifie) {
            bJustifie = true;
        } else if (c == u'\t') {
            vFin();
            auto* p = new CElemLogiqueRTF_Tabulation(&clDoc);
            p->vSetNbTabulations(1);
            clDoc.vAjouteElement(p);
        } else if (c == kLigne) {
            vFin();
            auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
            CDefLigneRTF d;
            size_t j = i + 1;
            for (int nCellule = 0;; nCellule++) {
                size_t k = j;
                while (k < s.size() && s[k] != u'|' && s[k] != u'\n') k++;
                pLigne->vAjouteElementCellule(pRun(clDoc, s.substr(j, k - j), false, false, false));
                auto* pDef = new CRTFCell;
                pDef->vInitialise();
                pDef->nBordDroit = 3000 * (nCellule + 1);
                d.tabCellules.vAjoute(pDef);
                j = k + 1;
                if (k >= s.size() || s[k] == u'\n') break;
                pLigne->vCelluleSuivante();
            }
            d.stFormat.nEcart = 108;
            pLigne->vFixeFormatLigne(&d, std::vector<LONG>{0});
            clDoc.vAjouteElement(pLigne);
            i = j - 1;
        } else {
            sRun += c;
            if (c == u'\n') {
                vFin();
                bJustifie = false;
            }
        }
    }
    vFin();
}

// The real painter and a destination on it, for one benchmark; null pointers when the painting
// component gives no painter.
struct stBANC {
    IPeintre* pPeintre = nullptr;
    CDestinationDC* pDestination = nullptr;
    stBANC() {
        qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture,
                                  qxpnt_ComposanteReelle());
        SIZE sz{8, 8};
        pPeintre = pCreePeintre(&sz, 0);
        if (pPeintre != nullptr) pDestination = new CDestinationDC(pPeintre);
    }
    ~stBANC() {
        if (pDestination != nullptr) pDestination->vRelease();
        if (pPeintre != nullptr) pPeintre->vRelease();
    }
    // False, with the benchmark skipped, when there is no painter to measure with.
    bool bPret(benchmark::State& state) const {
        if (pDestination != nullptr) return true;
        state.SkipWithError("no painting component");
        return false;
    }
    // The document laid out at a letter page's text width, once an iteration.
    void vMesure(benchmark::State& state, CDocumentRTF& clDoc, CMiseEnPageRtf& clMiseEnPage) {
        const int nLargeur = pDestination->nTwipsVersUnites(12240 - 1800 - 1800, 1);
        for (auto _ : state) {
            clMiseEnPage.vMiseEnPage(&clDoc, pDestination, nLargeur);
            benchmark::DoNotOptimize(clMiseEnPage.nGetHauteur());
        }
        state.counters["lignes"] = clMiseEnPage.nGetNombre();
    }
};

void BM_MiseEnPage100Pages(benchmark::State& state) {
    stBANC banc;
    if (!banc.bPret(state)) return;
    CDocumentRTF clDoc;
    vConstruit(clDoc);
    CMiseEnPageRtf clMiseEnPage;
    banc.vMesure(state, clDoc, clMiseEnPage);
    const int nPage = banc.pDestination->nTwipsVersUnites(15840 - 1440 - 1440, 0);
    state.counters["pages"] = double(clMiseEnPage.nGetHauteur()) / nPage;
    clMiseEnPage.vVide();
    clDoc.vVideElements();
}
BENCHMARK(BM_MiseEnPage100Pages)->Unit(benchmark::kMillisecond);

// One paragraph of state.range(0) words in one run, and one word of as many characters: each
// line reads only what it holds, so the time per character stays flat as the run grows.
void BM_MiseEnPageUneRun(benchmark::State& state) {
    stBANC banc;
    if (!banc.bPret(state)) return;
    CDocumentRTF clDoc;
    std::u16string sRun;
    if (state.range(1) == 0)
        for (int64_t i = 0; i < state.range(0); i++) sRun += i % 9 == 0 ? u"paragraphe " : u"un ";
    else
        sRun.assign(size_t(state.range(0)), u'x');
    clDoc.vAjouteElement(pRun(clDoc, sRun, false, false, false));
    CMiseEnPageRtf clMiseEnPage;
    banc.vMesure(state, clDoc, clMiseEnPage);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(sRun.size()));
    clMiseEnPage.vVide();
    clDoc.vVideElements();
}
BENCHMARK(BM_MiseEnPageUneRun)->ArgsProduct({{20000, 160000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace
