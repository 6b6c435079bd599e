// Scanning speed over a generated 20 MB HTML document: paragraphs with inline styles, nested
// tables, entities, comments and a script.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/document_html.h"
#include "html/scanner.h"

namespace {

const std::string& sDocument() { return qxbench::sDocumentHTML(); }

void BM_ScanneurHTML(benchmark::State& state) {
    const std::string& s = sDocument();
    size_t nJetons = 0;
    for (auto _ : state) {
        CLecteurOctets lecteur(s.data(), s.size());
        QXRTFFlexLexer scanneur(&lecteur);
        nJetons = 0;
        while (scanneur.yylex() != 0) nJetons++;
        benchmark::DoNotOptimize(scanneur.YYText());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    state.counters["tokens"] = static_cast<double>(nJetons);
}
BENCHMARK(BM_ScanneurHTML)->Unit(benchmark::kMillisecond);

// The same, with the line counting that the token source does on every token.
void BM_ScanneurHTMLLignes(benchmark::State& state) {
    const std::string& s = sDocument();
    for (auto _ : state) {
        CLecteurOctets lecteur(s.data(), s.size());
        QXRTFFlexLexer scanneur(&lecteur);
        while (scanneur.yylex() != 0) scanneur.vCompteLignes();
        benchmark::DoNotOptimize(scanneur.lineno());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_ScanneurHTMLLignes)->Unit(benchmark::kMillisecond);

} // namespace
