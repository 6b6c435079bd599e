// The second half of RTF -> text: the HTML5 page the RTF writer makes of the road benchmarks'
// 20 MB word-processor document, parsed as UTF-8 and written as text (mode 2), as the road does
// once the page is made. The page is made once, outside the timing. QX_BENCH_PAGE=FILE writes it
// there, to look at. QX_BENCH_ITERATIONS=N runs each benchmark N times exactly. Reports MB/s
// of page, the text's size and the peak resident memory the parse and the writer add.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/common/document_roads.h"
#include "bench/common/memoire_bench.h"
#include "foundation/texte.h"
#include "foundation/xerror.h"
#include "foundation/xystring.h"
#include "html/analyseur.h"
#include "html/exportrtfhtml.h"

namespace {

const std::string& sPage() {
    static const std::string s = [] {
        std::string sRTF = qxbench::sDocumentRTFTraitement(size_t(20) << 20);
        CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
        cl.vSetCodePage1252(0);
        _CXErrorModule5 clErreur;
        std::string sPage;
        if (cl.bConvertitUTF8(&clErreur) && cl.bPageUTF8BienFormee())
            sPage.assign(reinterpret_cast<const char*>(cl.pGetPageUTF8()), size_t(cl.nGetPageUTF8()));
        if (const char* psz = std::getenv("QX_BENCH_PAGE"))
            if (FILE* f = std::fopen(psz, "wb")) {
                std::fwrite(sPage.data(), 1, sPage.size(), f);
                std::fclose(f);
            }
        return sPage;
    }();
    return s;
}

void BM_PageHTML5VersTexte(benchmark::State& state) {
    const std::string& s = sPage();
    if (s.empty()) {
        state.SkipWithError("no page");
        return;
    }
    const double dTenu = qxbench::dDebutMesure();
    size_t nTexte = 0;
    for (auto _ : state) {
        CXYStringW sTexte;
        CAnalyseurHTML cl(nullptr, 0);
        if (!cl.bAnalyse(s.data(), int(s.size()), kCodePageUTF8)) state.SkipWithError("parse failed");
        cl.vGenereTexte(&sTexte, 2);
        nTexte = size_t(sTexte.nLongueur());
        benchmark::DoNotOptimize(sTexte.psz());
    }
    constexpr double kMo = 1024.0 * 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    state.counters["page_MB"] = double(s.size()) / kMo;
    state.counters["text_units"] = double(nTexte);
    state.counters["own_MB"] = (qxbench::dMemoire("VmHWM") - dTenu) / kMo;
}
// A fixed count of iterations when asked for.
void vIterations(benchmark::internal::Benchmark* p) {
    if (const char* psz = std::getenv("QX_BENCH_ITERATIONS"); psz != nullptr && std::atoi(psz) > 0)
        p->Iterations(std::atoi(psz));
}

BENCHMARK(BM_PageHTML5VersTexte)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(vIterations);

// As the road runs it: the page in a block of its own (made outside the timing), the tree
// placed in the page's bytes as they are read and given back once walked, the page freed
// after. own_MB is what the page, the tree and the text take at their peak, over what was
// held before the page was made.
void BM_PageHTML5VersTexteRoute(benchmark::State& state) {
    const std::string& s = sPage();
    if (s.empty()) {
        state.SkipWithError("no page");
        return;
    }
    const double dTenu = qxbench::dDebutMesure();
    for (auto _ : state) {
        state.PauseTiming();
        auto* pPage = static_cast<char*>(std::malloc(s.size()));
        if (pPage == nullptr) {
            state.SkipWithError("no memory");
            return;
        }
        std::memcpy(pPage, s.data(), s.size());
        state.ResumeTiming();
        CXYStringW sTexte;
        {
            CAnalyseurHTML cl(nullptr, 0);
            cl.vPreteEntree(true);
            cl.vRendMemoire(true);
            if (!cl.bAnalyse(pPage, int(s.size()), kCodePageUTF8)) state.SkipWithError("parse failed");
            cl.vGenereTexteEtLibere(&sTexte, 2);
        }
        std::free(pPage);
        benchmark::DoNotOptimize(sTexte.psz());
    }
    constexpr double kMo = 1024.0 * 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    state.counters["own_MB"] = (qxbench::dMemoire("VmHWM") - dTenu) / kMo;
}
BENCHMARK(BM_PageHTML5VersTexteRoute)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(vIterations);

// The parse alone.
void BM_PageHTML5Analyse(benchmark::State& state) {
    const std::string& s = sPage();
    for (auto _ : state) {
        CAnalyseurHTML cl(nullptr, 0);
        if (!cl.bAnalyse(s.data(), int(s.size()), kCodePageUTF8)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(cl.pGetRacine());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_PageHTML5Analyse)->Unit(benchmark::kMillisecond)->UseRealTime()->Apply(vIterations);

} // namespace
