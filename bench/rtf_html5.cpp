// RTF to HTML5 over a generated 20 MB document of word-processor text (parse included):
// formatted runs, line ends, tabulations, paragraphs of several formats and tables.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/document.h"
#include "foundation/xerror.h"
#include "html/exportrtfhtml.h"

namespace {

const std::string& sDocument() {
    static const std::string s = qxbench::sDocumentEnSections(
        20u << 20,
        "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n",
        [](std::string& d, unsigned n) {
            d += "\\pard\\plain\\qj\\li720\\fi-360\\sb120\\sa120\\f1\\fs22 {Section " + std::to_string(n) +
                 " : }{\\b Le caf\\'e9 de la gare}{ ouvert de 7 h \\'e0 22 h,\\tab formules "
                 "\\u8364\\'80 12 \\endash  toute l\\rquote ann\\'e9e.\\line }{\\cf1\\ul Important :}{ r\\'e9servez "
                 "<en ligne> & sur place.}\\par\r\n"
                 "\\pard\\plain\\f0\\fs24 Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
                 "tempor incididunt ut labore et dolore magna aliqua.\\par\r\n"
                 "\\trowd\\cellx2000\\cellx4000\\cellx6000\\pard\\intbl Article\\cell Qt\\'e9\\cell Prix\\cell\\row"
                 "\\pard\\par\r\n";
        },
        "}");
    return s;
}

void BM_RTFVersHTML5(benchmark::State& state) {
    const std::string& s = sDocument();
    size_t nSortie = 0;
    for (auto _ : state) {
        _CXErrorModule5 clErreur;
        CParseurRTFVersHTML cl(s.data(), int(s.size()));
        if (!cl.bConvertit(&clErreur)) state.SkipWithError("conversion failed");
        nSortie = size_t(cl.psGetResultat()->nLongueur());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    state.counters["html_units"] = double(nSortie);
}
BENCHMARK(BM_RTFVersHTML5)->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The parse alone, into the model the export walks: what the walk and writer add is the rest.
void BM_RTFVersModele(benchmark::State& state) {
    const std::string& s = sDocument();
    for (auto _ : state) {
        CParseurRTFVersHTML cl(s.data(), int(s.size()));
        if (!cl.bParseDocument(&cl.clGetModele())) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_RTFVersModele)->Unit(benchmark::kMillisecond);

} // namespace

#include "bench/common/document_roads.h"

namespace {

// The parse alone over the road benchmarks' word-processor document (bookmarks, fields,
// footnotes, lists, bordered tables): the share of RTF -> HTML5 and RTF -> text before the export.
void BM_RTFVersModeleTraitement(benchmark::State& state) {
    static const std::string s = qxbench::sDocumentRTFTraitement(20u << 20);
    for (auto _ : state) {
        CParseurRTFVersHTML cl(s.data(), int(s.size()));
        if (!cl.bParseDocument(&cl.clGetModele())) state.SkipWithError("parse failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_RTFVersModeleTraitement)->Unit(benchmark::kMillisecond);

} // namespace
