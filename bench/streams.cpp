// Memory streams: many small writes (the HTML writers' pattern) must stay linear, and line
// reads move back over each 80-byte chunk for free.
#include <benchmark/benchmark.h>

#include <string>

#include "foundation/memstream.h"
#include "foundation/xfile.h"

static void BM_PetitesEcritures(benchmark::State& state) {
    for (auto _ : state) {
        CXFile cl(new CMemoryStream);
        cl.bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
        for (int i = 0; i < state.range(0); i++) cl.bEcrit("<td>", 4, nullptr);
        benchmark::DoNotOptimize(cl.nGetTaille());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 4);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PetitesEcritures)->Range(1 << 10, 1 << 20)->Complexity(benchmark::oN);

static void BM_EcrituresFormatees(benchmark::State& state) {
    for (auto _ : state) {
        CXFile cl(new CMemoryStream);
        cl.bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
        for (int i = 0; i < 10000; i++) cl.nPrintfA("<p style=\"margin:%dpt\">%s</p>\r\n", i, "text");
        benchmark::DoNotOptimize(cl.nGetTaille());
    }
}
BENCHMARK(BM_EcrituresFormatees);

static void BM_LignesA(benchmark::State& state) {
    std::string s;
    for (int i = 0; i < 20000; i++) s += "a line of ordinary length, some forty bytes\r\n";
    char sz[256];
    BOOL bCoupe;
    for (auto _ : state) {
        auto* p = new CMemoryStream;
        CXFile cl(p);
        p->bAttacheBloc(s.data(), int64_t(s.size()));
        cl.bOuvre(u"", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        int n = 0;
        while (cl.bLitLigneA(sz, sizeof(sz), &bCoupe, 0)) n++;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}
BENCHMARK(BM_LignesA);
