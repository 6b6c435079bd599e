// Every conversion road end to end, as the host runs it: a generated word-processor document
// of about 20 MB handed as the VM's argument record, through the function table's entry,
// back as the VM's result. Reports MB/s of input (the document's bytes as a file holds them)
// and the process's peak resident memory during the run, next to the bound the roads keep
// (4 times input plus output, plus 16 MB). QX_BENCH_200MB=1 adds each road over a 200 MB
// document, to check that the cost per byte stays flat.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "bench/common/document_roads.h"
#include "bench/common/memoire_bench.h"
#include "foundation/texte.h"
#include "foundation/xystring.h"
#include "host/vm_player.h"
#include "module/entry.h"
#include "platform/vm/qxvm.h"

namespace {

using A = qxvm::stARGUMENT;

void* hVM() {
    static void* h = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&qxvm_NouveauContexte), &info) == 0 || info.dli_fname == nullptr)
            return static_cast<void*>(nullptr);
        return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }();
    return h;
}

qxvm::stENTREESMODULE stEntreesModule() {
    qxvm::stENTREESMODULE st;
    st.pfnInfoComposante = InfoComposante;
    st.pfnQueryProxy = pQueryProxy;
    st.pfnInitConversions = bInitQSConvFromVM;
    st.pfnInitCalculs = bInitQSCalcFromVM;
    return st;
}

std::u16string wDepuisUTF8(const std::string& s) {
    CXYStringW w;
    if (w.nAffecteCodePage(s.data(), int(s.size()), 0, kCodePageUTF8) != 0) return {};
    return std::u16string(w.psz(), size_t(w.nLongueur()));
}

size_t nOctetsUTF8(const char16_t* w, size_t nUnites) {
    size_t n = 0;
    for (size_t i = 0; i < nUnites; i++) {
        char16_t c = w[i];
        if (c < 0x80) n += 1;
        else if (c < 0x800) n += 2;
        else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < nUnites && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            n += 4;
            i++;
        } else n += 3;
    }
    return n;
}

enum eSOURCE { kRTF, kHTML, kTexte };

// The document of this kind and size (in MB), as UTF-8 bytes: only the last one built is
// kept, so that one road's peak does not hold another's input.
const std::string& sDocument(eSOURCE n, int nMo) {
    static std::pair<int, int> stCle{-1, 0};
    static std::string s;
    if (stCle != std::pair<int, int>{int(n), nMo}) {
        std::string().swap(s);
        size_t nCible = size_t(nMo) << 20;
        s = n == kRTF ? qxbench::sDocumentRTFTraitement(nCible)
            : n == kHTML ? qxbench::sDocumentHTMLTraitement(nCible)
                         : qxbench::sDocumentTexte(nCible);
        stCle = {int(n), nMo};
    }
    return s;
}

struct stROUTE {
    const char* pszNom;
    eSOURCE nSource;
    int nFonction;
    int nOption; // -1: the one-argument overload
    bool bResultatLarge;
};

// The HTML document declares windows-1252 and is handed over as its bytes, as the host does.
constexpr stROUTE gastRoutes[] = {
    {"RTFToOlderHTML", kRTF, 2, 1, true}, {"RTFToHTML5", kRTF, 2, -1, true}, {"RTFToText", kRTF, 14, -1, true},
    {"HTMLToText", kHTML, 4, -1, true},   {"HTMLToRTF", kHTML, 5, -1, false}, {"TextToHTML", kTexte, 3, -1, true},
    {"TextToRTF", kTexte, 13, -1, false},
};

constexpr const char16_t* kRouteAbsente = u"50099";

void BM_Route(benchmark::State& state, const stROUTE& r, int nMo) {
    const std::string& s = sDocument(r.nSource, nMo);
    std::vector<A> tabArguments;
    if (r.nSource == kHTML) tabArguments.push_back(A::valeur(kTypeVMBinaire, s));
    else tabArguments.push_back(A::texteW(wDepuisUTF8(s)));
    if (r.nOption != -1) tabArguments.push_back(A::entier(r.nOption));

    qxvm::CJoueurVM clJoueur(stEntreesModule(), hVM());
    std::string sErreur;
    if (!clJoueur.bDemarre(&sErreur)) {
        state.SkipWithError(sErreur.c_str());
        return;
    }
    // The result is read where the VM keeps it, as the host does.
    clJoueur.vFixeCopieResultats(false);
    // HTML without a character set: the host lets a META charset of UTF-8 select UTF-8.
    if (r.nSource == kHTML) clJoueur.vFixeFlagContexte(1);
    const double dTenu = qxbench::dDebutMesure();
    qxvm::stRESULTAT st;
    for (auto _ : state) {
        clJoueur.pLibrairie()->pGetErreur()->vReinitialise();
        st = qxvm::stRESULTAT();
        st = clJoueur.appelle(r.nFonction, tabArguments);
        if (!st.bAppele) {
            state.SkipWithError(st.sEchec.c_str());
            return;
        }
        // The missing road's identifier has no message row: it shows in the detail line.
        if (st.sDetail.find(u"<" + std::u16string(kRouteAbsente) + u">") != std::u16string::npos) {
            state.SkipWithError("this road is not built yet (error 50099)");
            return;
        }
        if (!st.bSucces()) {
            state.SkipWithError("the conversion failed");
            return;
        }
        benchmark::DoNotOptimize(st);
    }
    double dPic = qxbench::dMemoire("VmHWM");
    const size_t nSortie = r.bResultatLarge ? nOctetsUTF8(st.pTexteW, st.nTexteW) : st.nOctets;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
    constexpr double kMo = 1024.0 * 1024.0;
    state.counters["in_MB"] = double(s.size()) / kMo;
    state.counters["out_MB"] = double(nSortie) / kMo;
    state.counters["held_MB"] = dTenu / kMo; // the benchmark's own copies of the input, before the run
    state.counters["peak_MB"] = dPic / kMo;
    state.counters["own_MB"] = (dPic - dTenu) / kMo; // what the road itself added, to compare with the bound
    state.counters["bound_MB"] = (4.0 * double(s.size() + nSortie)) / kMo + 16.0;
}

// QX_BENCH_DOCUMENTS=DIR writes the 20 MB documents there (roads.rtf, roads.html, roads.txt),
// to time the host on the same inputs; QX_BENCH_DOCUMENTS_MB=N makes them N MB instead.
void vEcritDocuments(const char* pszDossier) {
    const std::pair<eSOURCE, const char*> tab[] = {{kRTF, "roads.rtf"}, {kHTML, "roads.html"}, {kTexte, "roads.txt"}};
    int nMo = 20;
    if (const char* psz = std::getenv("QX_BENCH_DOCUMENTS_MB")) nMo = std::clamp(std::atoi(psz), 1, 1000);
    for (const auto& [n, pszNom] : tab) {
        const std::string& s = sDocument(n, nMo);
        if (FILE* f = std::fopen((std::string(pszDossier) + "/" + pszNom).c_str(), "wb")) {
            std::fwrite(s.data(), 1, s.size(), f);
            std::fclose(f);
        }
    }
}

const bool gbEnregistre = [] {
    if (const char* psz = std::getenv("QX_BENCH_DOCUMENTS")) vEcritDocuments(psz);
    // QX_BENCH_HEAP_KEPT=1: every block comes from the heap and freed memory stays with the
    // process, so a 200 MB road reuses its memory from one iteration to the next as a 20 MB
    // one does (by default blocks past 32 MB are mapped afresh, and cleared by the system,
    // at every iteration).
    if (const char* psz = std::getenv("QX_BENCH_HEAP_KEPT"); psz != nullptr && std::strcmp(psz, "1") == 0) {
        mallopt(M_MMAP_MAX, 0);
        mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
    }
    const bool bGrand = std::getenv("QX_BENCH_200MB") != nullptr && std::strcmp(std::getenv("QX_BENCH_200MB"), "1") == 0;
    for (const stROUTE& r : gastRoutes) {
        benchmark::RegisterBenchmark((std::string("BM_") + r.pszNom).c_str(), BM_Route, r, 20)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        if (bGrand)
            benchmark::RegisterBenchmark((std::string("BM_") + r.pszNom + "_200MB").c_str(), BM_Route, r, 200)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(2);
    }
    return true;
}();

} // namespace
