// An RTF fragment re-emitted for a page over a generated 4 MB document: runs that switch
// fonts and colours, escapes and picture groups, whole and through a kept range.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/document.h"
#include "rtf/gencss_rtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/prodrtf.h"

namespace {

const std::string& sDocument() {
    static const std::string s = qxbench::sDocumentEnSections(
        4u << 20,
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}"
        "{\\f1\\fswiss{\\*\\panose 020b0604020202020204}Arial;}{\\f2\\fmodern Courier New;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}{\\info{\\title Bench}}\r\n",
        [](std::string& d, unsigned n) {
            // One space after a control word only ends it, so "ouvert" follows the tabulation
            // directly. The picture is 32 hexadecimal digits, that is 16 bytes, which keeps the
            // picture group short beside the text.
            d += "\\pard\\plain\\f1\\fs22 Section " + std::to_string(n) +
                 " {\\b\\cf1 le caf\\'e9} {\\f2\\highlight2 du coin}\\tab ouvert\\endash toute l\\rquote ann\\'e9e."
                 "{\\pict\\pngblip\\picw10\\pich10 89504e470d0a1a0a0000000d49484452}\\par\r\n";
        },
        "}");
    return s;
}

// Body shared by both benchmarks: only the vSetPlage call differs, so the gap between their
// figures comes from the range.
void vReemet(benchmark::State& state, bool bPlage) {
    const std::string& s = sDocument();
    size_t nSortie = 0;
    for (auto _ : state) {
        // Declared before the producer, which receives its address, so the list is destroyed last.
        CListeStylesRTF lstStyles;
        CProdRTF clProd;
        // Reset first, then range and style list: a reset placed after them could undo these
        // settings.
        clProd.vReinitialise();
        if (bPlage) clProd.vSetPlage(1000, TRUE, 1000000);
        clProd.vSetListeStyles(&lstStyles);
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clProd);
        clLecteur.bSetBuffer(s.data(), int(s.size()));
        if (!clLecteur.bLit()) state.SkipWithError("read failed");
        // Walks the whole result up to its terminating zero, inside the measured time.
        nSortie = std::char_traits<char16_t>::length(clProd.psGetTexte());
        CGenCSS_RTF::vVideListe(lstStyles);
    }
    // The rate counts the whole document in both cases, even when a range is set.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
    state.counters["rtf_units"] = double(nSortie);
}

void BM_ProdRTF(benchmark::State& state) { vReemet(state, false); }
void BM_ProdRTFPlage(benchmark::State& state) { vReemet(state, true); }
BENCHMARK(BM_ProdRTF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProdRTFPlage)->Unit(benchmark::kMillisecond);

} // namespace
