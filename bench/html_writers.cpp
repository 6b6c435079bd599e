// HTML to plain text and HTML to RTF over the generated 20 MB document, parse included, with
// the parse alone for comparison.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/document_html.h"
#include "foundation/xystring.h"
#include "html/analyseur.h"

namespace {

// Compares the cost of parsing HTML, of parsing and then writing text or RTF, and of writing
// alone. The first three benchmarks build and destroy a parser in each iteration; the last two
// share one parsed document that lives as long as the process. All of them report throughput in
// bytes of HTML input, so their figures compare directly whatever the output size.
void BM_AnalyseHTML(benchmark::State& state) {
    const std::string& s = qxbench::sDocumentHTML();
    for (auto _ : state) {
        CAnalyseurHTML cl(nullptr, 0);
        benchmark::DoNotOptimize(cl.bAnalyse(s.data(), int(s.size()), -1));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_AnalyseHTML)->Unit(benchmark::kMillisecond);

void BM_HTMLVersTexte(benchmark::State& state) {
    const std::string& s = qxbench::sDocumentHTML();
    int nSortie = 0;
    for (auto _ : state) {
        CAnalyseurHTML cl(nullptr, 0);
        cl.bAnalyse(s.data(), int(s.size()), -1);
        // A new string for each iteration, so the cost of growing the output is part of the
        // measurement.
        CXYStringW sTexte;
        cl.vGenereTexte(&sTexte, 0);
        nSortie = sTexte.nLongueur();
        benchmark::DoNotOptimize(sTexte.psz());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    // Counts UTF-16 units, whereas the RTF benchmark counts bytes; the two outputs are not on the
    // same scale.
    state.counters["units_out"] = nSortie;
}
BENCHMARK(BM_HTMLVersTexte)->Unit(benchmark::kMillisecond);

void BM_HTMLVersRTF(benchmark::State& state) {
    const std::string& s = qxbench::sDocumentHTML();
    int nSortie = 0;
    for (auto _ : state) {
        CAnalyseurHTML cl(nullptr, 0);
        cl.bAnalyse(s.data(), int(s.size()), -1);
        CXYStringA sRTF;
        cl.vGenereRTF(&sRTF, -1);
        nSortie = sRTF.nLongueur();
        benchmark::DoNotOptimize(sRTF.psz());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    state.counters["bytes_out"] = nSortie;
}
BENCHMARK(BM_HTMLVersRTF)->Unit(benchmark::kMillisecond);

// The writers alone over one parse, to tell their share from the parser's.
CAnalyseurHTML& clAnalyse() {
    // The first caller pays for the parse and later ones get the same object. It is never deleted,
    // so the reference stays valid until the process ends.
    static CAnalyseurHTML* p = [] {
        const std::string& s = qxbench::sDocumentHTML();
        auto* pAnalyseur = new CAnalyseurHTML(nullptr, 0);
        pAnalyseur->bAnalyse(s.data(), int(s.size()), -1);
        return pAnalyseur;
    }();
    return *p;
}

void BM_EcrivainTexteSeul(benchmark::State& state) {
    // Fetched before the loop, which keeps the parse out of the timing. The same tree is written
    // again in each iteration and by the RTF benchmark below, so the writers must leave it
    // reusable.
    CAnalyseurHTML& cl = clAnalyse();
    for (auto _ : state) {
        CXYStringW sTexte;
        cl.vGenereTexte(&sTexte, 0);
        benchmark::DoNotOptimize(sTexte.psz());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * qxbench::sDocumentHTML().size()));
}
BENCHMARK(BM_EcrivainTexteSeul)->Unit(benchmark::kMillisecond);

void BM_EcrivainRTFSeul(benchmark::State& state) {
    CAnalyseurHTML& cl = clAnalyse();
    for (auto _ : state) {
        CXYStringA sRTF;
        cl.vGenereRTF(&sRTF, -1);
        benchmark::DoNotOptimize(sRTF.psz());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * qxbench::sDocumentHTML().size()));
}
BENCHMARK(BM_EcrivainRTFSeul)->Unit(benchmark::kMillisecond);

} // namespace
