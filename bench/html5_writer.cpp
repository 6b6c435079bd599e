// The HTML5 writer alone: runs of four alternating formats, paragraph after paragraph, into a
// memory stream, as the RTF road drives it (a reader that delivers every format).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "foundation/memstream.h"
#include "foundation/xerror.h"
#include "foundation/xfile.h"
#include "html/exporthtml.h"
#include "platform/docmodel/docmemoire.h"

namespace {

// Measures an HTML writer fed from an in-memory document. The derived writer supplies the format
// reader the base class asks for, and the benchmark drives it by hand: paragraph start, each text
// run, paragraph end. Document and runs are built once and shared by all iterations, while stream,
// error object and writer are new each time.
class CExportDoc final : public CExportHtml {
public:
    using CExportHtml::CExportHtml;
    CImplRecupFormatTexteExportHtml* pCreeRecupFormatTexte(IDocFormatTexteMDL* p) override {
        return new CRecupFormatTexteDoc(p);
    }
    BOOL bEcritValeursImplicites() override { return FALSE; }
};

void BM_EcritParagraphes(benchmark::State& state) {
    // Made once for the process: the document outlives every run of the benchmark.
    static CDocTexteMemoire* pDoc = new CDocTexteMemoire;
    IDocParagrapheMDL* pPara = pDoc->pPremierParagraphe();
    static std::vector<IDocElementFluxTexteMDL*> tabRuns;
    IDocElementFluxBase* pApres = nullptr;
    const CXYString<char16_t> sTexte(u"Lorem ipsum dolor sit amet, consectetur (adipiscing) elit  ");
    // The benchmark function may be called several times while the library settles its iteration
    // count. Starting from the current size makes later calls insert nothing, and pApres is null
    // only when the first run goes in.
    for (int i = int(tabRuns.size()); i < 64; ++i) {
        IDocElementFluxTexteMDL* p = nullptr;
        pPara->pGetFlux()->bInsereTexte(pApres, &p);
        p->pGetContenuTexte()->pSetTexte(&sTexte)->vRelease();
        // Runs cycle through plain, bold, Arial and size 14, so neighbours always differ in
        // format, even from the last run of one paragraph to the first of the next.
        if (i % 4 == 1) p->pGetFormat()->vSetGras(TRUE);
        if (i % 4 == 2) p->pGetFormat()->vSetNomPolice(u"Arial");
        if (i % 4 == 3) p->pGetFormat()->vSetTaille(14.0);
        tabRuns.push_back(p);
        pApres = p;
    }
    constexpr int kParagraphes = 500;
    for (auto _ : state) {
        CXFileEx clFichier(new CMemoryStream);
        clFichier.bOuvre(u"m", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
        _CXErrorModule5 clErreur;
        CExportDoc cl(0, 0, &clFichier, &clErreur);
        cl.vSetNiveauTitre(-1);
        for (int n = 0; n < kParagraphes; ++n) {
            cl.vDebutParagraphe(pPara);
            for (IDocElementFluxTexteMDL* p : tabRuns) cl.vElementTexte(p);
            cl.vFinParagraphe(pPara, 0, FALSE);
        }
        benchmark::DoNotOptimize(clFichier.nGetTaille());
    }
    // Counts input text, not HTML written: 500 * 64 = 32,000 runs an iteration, times the text
    // length.
    state.SetBytesProcessed(int64_t(state.iterations()) * kParagraphes * int64_t(tabRuns.size()) *
                            sTexte.nLongueur());
}
BENCHMARK(BM_EcritParagraphes)->Unit(benchmark::kMillisecond);

} // namespace
