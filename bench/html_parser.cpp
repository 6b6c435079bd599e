// Parsing a generated 20 MB HTML document (paragraphs, inline styles, nested tables,
// entities) into a repaired tree.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/common/document_html.h"
#include "html/analyseur.h"

namespace {

// Parses the shared HTML document into a tree and times that with and without the tree's
// destruction. The node count walks the tree in document order through child, sibling and parent
// links, without recursion, so deep nesting uses no extra stack.
int64_t nNoeuds(CHtmlElement* pRacine) {
    int64_t n = 0;
    CHtmlElement* p = pRacine;
    while (p != nullptr) {
        n++;
        CHtmlBaliseOuvrante* b = p->pGetBaliseOuvrante();
        if (b != nullptr && b->pGetPremier() != nullptr) {
            p = b->pGetPremier();
            continue;
        }
        while (p != pRacine && p->pGetSuivant() == nullptr) p = p->pGetParent();
        // Back at the root, the walk ends. For a root with children A and B, where A holds one
        // text, it visits root, A, text and B, climbs to the root and answers 4.
        p = p == pRacine ? nullptr : p->pGetSuivant();
    }
    return n;
}

// The parse alone; the tree is destroyed outside the timing.
void BM_AnalyseurHTML(benchmark::State& state) {
    const std::string& s = qxbench::sDocumentHTML();
    int64_t n = 0;
    for (auto _ : state) {
        // On the heap so that reset can destroy the tree while the clock is paused.
        auto p = std::make_unique<CAnalyseurHTML>(nullptr, 0);
        if (!p->bAnalyse(s.data(), int(s.size()), -1)) state.SkipWithError("parse failed");
        state.PauseTiming();
        n = nNoeuds(p->pGetRacine());
        p.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    state.counters["nodes"] = static_cast<double>(n);
}
BENCHMARK(BM_AnalyseurHTML)->Unit(benchmark::kMillisecond);

// Parse and destruction.
void BM_AnalyseurHTMLEtDestruction(benchmark::State& state) {
    const std::string& s = qxbench::sDocumentHTML();
    for (auto _ : state) {
        // A local of the loop body, so its destructor runs inside the timed iteration.
        CAnalyseurHTML cl(nullptr, 0);
        if (!cl.bAnalyse(s.data(), int(s.size()), -1)) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(cl.pGetRacine());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_AnalyseurHTMLEtDestruction)->Unit(benchmark::kMillisecond);

} // namespace
