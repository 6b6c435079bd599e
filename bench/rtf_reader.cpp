// Reading speed of the RTF reader over a generated 20 MB document: a font and colour table,
// formatted paragraphs with escapes, a table, and pictures as hexadecimal text.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/common/document.h"
#include "rtf/lecteurrtf.h"
#include "rtf/motclertf.h"
#include "rtf/tablertf.h"

namespace {

// Three benchmarks share this one document, so their rates compare the same bytes. The first call
// pays for building it, before any timed loop.
const std::string& sDocument() {
    static const std::string s = [] {
        std::string sImage;
        for (int i = 0; i < 4096; i++) {
            static const char kHexa[] = "0123456789abcdef";
            // The mask keeps the index between 0 and 15. For i = 1 the two lines give 7 and 18 &
            // 15 = 2, so the pair is "72"; the pattern comes back every 16 pairs.
            sImage += kHexa[(i * 7) & 15];
            sImage += kHexa[(i * 13 + 5) & 15];
            // A line end after every 64 pairs makes 64 lines of 128 digits, so 8192 digits and 128
            // line-end characters. The reader therefore meets line ends inside the picture data,
            // as in real files.
            if (i % 64 == 63) sImage += "\r\n";
        }
        return qxbench::sDocumentEnSections(
            20u << 20,
            "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}"
            "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fmodern\\fcharset0 Courier New;}}\r\n"
            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green128\\blue0;\\red0\\green0\\blue255;}\r\n"
            "{\\*\\generator Bench 1.0;}\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\lang12\\f0\\fs22\r\n",
            [&sImage](std::string& d, unsigned n) {
                d += "\\pard\\plain\\qj\\li720\\fi-360\\sb120\\sa120\\f1\\fs24 Section ";
                d += std::to_string(n);
                d += " : {\\b Le caf\\'e9 de la gare}, ouvert de 7 h \\'e0 22 h, propose des menus et des "
                     "formules {\\i compl\\'e8tes} \\endash\\~toute l'ann\\'e9e. {\\cf1\\ul Important :} "
                     "r\\'e9servez {\\field{\\*\\fldinst{HYPERLINK \"http://example.com/reserver\"}}{\\fldrslt{\\ul\\cf3 en "
                     "ligne}}}.\\par\r\n"
                     "\\pard\\ql\\f0\\fs22 Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
                     "incididunt ut labore et dolore magna aliqua.\\line Ut enim ad minim veniam, quis nostrud exercitation "
                     "ullamco laboris nisi ut aliquip ex ea commodo consequat.\\tab Duis aute irure dolor.\\par\r\n"
                     "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\cellx3000"
                     "\\clbrdrt\\brdrs\\brdrw10\\cellx6000\\clcbpat2\\cellx9000\r\n"
                     "\\pard\\intbl Article\\cell Qt\\'e9\\cell Prix\\cell\\row\r\n"
                     "\\pard\\intbl Produit\\cell 12\\cell 12,50 \\'80\\cell\\row\\pard\\par\r\n";
                // Only sections whose number is a multiple of 4 carry the picture. At more than 8
                // KB each, a picture on every section would leave the text and control words a
                // much smaller share of the document.
                if (n % 4 == 0) {
                    d += "{\\pict\\pngblip\\picw64\\pich64\\picwgoal960\\pichgoal960\r\n";
                    d += sImage;
                    d += "}\\par\r\n";
                }
            },
            "}");
    }();
    return s;
}

// Takes every byte and word and does nothing with them.
class CInerte : public CTraiteRTFNeutre {
public:
    int bCaractere(char) override { return 1; }
    int nMotControle(const char*, int, int) override { return kMotTraiteRTF; }
};

// Steers the destinations as the producers do (colour and font tables, pictures, fields).
class CPilote : public CInerte {
public:
    // State that belongs to the reader, received through vSetEtatLecteur and never freed here. The
    // handlers below write through it without a null test, so it has to be set before the first
    // symbol or control word arrives.
    stETATGROUPERTF* m_pEtat = nullptr;
    size_t m_nImage = 0;
    void vSetEtatLecteur(stETATGROUPERTF* p) override { m_pEtat = p; }
    int bSymboleControle(char c) override {
        // For \'e9, the apostrophe arrives here before its digits. Switching to collection with
        // the hexadecimal destination makes "e9" the code of one character instead of two letters
        // of text.
        if (c == '\'') {
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationHexaRTF;
        }
        return 1;
    }
    int nMotControle(const char* psz, int, int) override {
        switch (nIdMotCleRTF(psz)) {
        case kMotCle_colortbl:
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationCouleursRTF;
            break;
        case kMotCle_fonttbl:
            // The mode is left alone here, unlike for the colour table: the default case turns
            // collection on at the next word it handles, such as \f0 in {\fonttbl{\f0.
            m_pEtat->nDestination = kDestinationPolicesRTF;
            break;
        case kMotCle_pict:
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationImageRTF;
            break;
        case kMotCle_field:
            m_pEtat->nChamp = kChampRTF;
            break;
        case kMotCle_fldinst:
            m_pEtat->nChamp = kChampInstructionRTF;
            m_pEtat->nMode = kModeCollecteRTF;
            break;
        case kMotCle_fldrslt:
            // The link's visible text has to be read as ordinary text, so the mode is set back to
            // normal explicitly, while the instruction before it was collected.
            m_pEtat->nChamp = kChampResultatRTF;
            m_pEtat->nMode = kModeNormalRTF;
            break;
        default:
            // Outside the font table this test fails and the word changes nothing, which is the
            // path of formatting words such as \pard or \fs24.
            if (m_pEtat->nDestination == kDestinationPolicesRTF) m_pEtat->nMode = kModeCollecteRTF;
            break;
        }
        return kMotTraiteRTF;
    }
    // Adds up block sizes only; the data is neither read nor kept, so the benchmark measures the
    // reader's scan and not the work of a picture consumer.
    void vDonneesImage(const char*, int n, DWORD, DWORD) override { m_nImage += size_t(n); }
};

// T needs a default constructor and must be a handler the reader accepts. It is declared before
// the reader, which holds its address, so it outlives it. Construction of both is timed, the same
// for each consumer.
template <class T> void vLit(benchmark::State& state, const std::string& s) {
    for (auto _ : state) {
        T clTraite;
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clTraite);
        clLecteur.bSetBuffer(s.data(), int(s.size()));
        if (!clLecteur.bLit()) state.SkipWithError("read failed");
        // Makes the consumer's final state, such as the image byte total, count as used, so the
        // compiler cannot drop the work that produced it.
        benchmark::DoNotOptimize(clTraite);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}

// The figure that counts: a consumer that accepts every event and does no work.
void BM_LecteurRTF(benchmark::State& state) { vLit<CInerte>(state, sDocument()); }
BENCHMARK(BM_LecteurRTF)->Unit(benchmark::kMillisecond);

// With the destinations steered: picture data goes through the block scan.
void BM_LecteurRTFPilote(benchmark::State& state) { vLit<CPilote>(state, sDocument()); }
BENCHMARK(BM_LecteurRTFPilote)->Unit(benchmark::kMillisecond);

// The table handler first, as the display parser reads: every control word is looked up in
// its table before the next consumer gets it.
void BM_LecteurRTFAvecTable(benchmark::State& state) {
    const std::string& s = sDocument();
    for (auto _ : state) {
        // The loop of vLit is written out again because that template registers a single consumer,
        // and this run needs two. Set against BM_LecteurRTFPilote, the difference is the cost of
        // the table handler.
        CRTFTableHandler clTable;
        CPilote clTraite;
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clTable);
        clLecteur.vAjouteTraiteRTF(&clTraite);
        clLecteur.bSetBuffer(s.data(), int(s.size()));
        if (!clLecteur.bLit()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(clTraite);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.size()));
}
BENCHMARK(BM_LecteurRTFAvecTable)->Unit(benchmark::kMillisecond);

// The two roads apart: plain text (one call per byte), and control words only.
void BM_LecteurRTFTexte(benchmark::State& state) {
    // One group of 20,971,520 letters, 20,971,522 bytes with the braces: no escape, control word
    // or line end interrupts the text.
    static const std::string s = "{" + std::string(20u << 20, 'a') + "}";
    vLit<CInerte>(state, s);
}
BENCHMARK(BM_LecteurRTFTexte)->Unit(benchmark::kMillisecond);

void BM_LecteurRTFMots(benchmark::State& state) {
    static const std::string s = [] {
        std::string t = "{";
        while (t.size() < (20u << 20)) t += "\\pard\\plain\\f1\\fs24\\b0\\li-720 ";
        return t + "}";
    }();
    vLit<CInerte>(state, s);
}
BENCHMARK(BM_LecteurRTFMots)->Unit(benchmark::kMillisecond);

} // namespace
