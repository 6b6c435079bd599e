// RTF to older HTML over a generated 4 MB document of word-processor text: formatted runs
// in groups, a font and colour table, escapes, \u characters, links and a table.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/document.h"
#include "rtf/lecteurrtf.h"
#include "rtf/prodhtml.h"

namespace {

// The text is built on the first call and kept in a static, so repeated runs read the same bytes.
// The benchmark calls this before its loop, which keeps the generation out of the timing.
const std::string& sDocument() {
    static const std::string s = qxbench::sDocumentEnSections(
        4u << 20,
        "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
        "{\\f2\\froman\\fcharset204 Times New Roman Cyr;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n",
        [](std::string& d, unsigned n) {
            d += "\\pard\\plain\\qj\\li720\\fi-360\\f1\\fs22 {\\rtlch\\fcs1 \\ltrch\\fcs0 Section " + std::to_string(n) +
                 " : }{\\b Le caf\\'e9 de la gare}{ ouvert de 7 h \\'e0 22 h, \\ldblquote formules\\rdblquote  "
                 "\\u8364\\'80 12 \\endash  toute l\\rquote ann\\'e9e. }{\\cf1\\ul Important :}{ r\\'e9servez }"
                 "{\\field{\\*\\fldinst{HYPERLINK \"http://example.com/reserver\"}}{\\fldrslt{\\ul\\cf2 en ligne}}}"
                 "{\\f2 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}\\par\r\n"
                 "\\pard\\intbl Article\\cell Qt\\'e9\\cell Prix\\cell\\row\\pard\\par\r\n";
        },
        "}");
    return s;
}

void BM_ProdHTMLEx(benchmark::State& state) {
    const std::string& s = sDocument();
    size_t nSortie = 0;
    for (auto _ : state) {
        // Producer and reader are new in each pass, so no state carries over. The producer is
        // declared first because the reader holds its address and must be destroyed before it.
        CProdHTMLEx clProd;
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clProd);
        clLecteur.bSetBuffer(s.data(), int(s.size()));
        if (!clLecteur.bLit()) state.SkipWithError("read failed");
        // Overwritten, not summed: the counter shows the output of one pass. Building the CTString
        // is part of the measured time.
        nSortie = CTString(clProd.psGetResultat()).nLongueur();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    state.counters["html_units"] = double(nSortie);
}
BENCHMARK(BM_ProdHTMLEx)->Unit(benchmark::kMillisecond);

} // namespace
