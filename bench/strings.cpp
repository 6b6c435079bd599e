// The strings' own costs: conversions between code pages and UTF-16 on mostly-ASCII text
// as a string operation (allocation, size query and conversion), and many small appends.
// Targets: conversions at 1 GB/s or more (8-bit side), a million one-unit appends < 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/common/texte_bench.h"
#include "foundation/xystring.h"

namespace {

using qxbench::wTexteFrancais;

void BM_VersUtf16(benchmark::State& state, int nCodePage) {
    CXYString<char> s;
    std::u16string w = wTexteFrancais(int(state.range(0)));
    s.nAffecteCodePage(w.c_str(), int(w.size()), 0, nCodePage);
    for (auto _ : state) {
        CXYString<char16_t> r(s.psz(), nCodePage, s.nLongueur());
        benchmark::DoNotOptimize(r.pszBloc());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.nLongueur());
}

void BM_DepuisUtf16(benchmark::State& state, int nCodePage) {
    std::u16string w = wTexteFrancais(int(state.range(0)));
    int64_t nOctets = 0;
    for (auto _ : state) {
        CXYString<char> r;
        r.nAffecteCodePage(w.c_str(), int(w.size()), 0, nCodePage);
        nOctets = r.nLongueur();
        benchmark::DoNotOptimize(r.pszBloc());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * nOctets);
}

template <class T> void BM_MillionAjouts(benchmark::State& state) {
    const T c = T('x');
    for (auto _ : state) {
        CXYString<T> s;
        for (int i = 0; i < 1000000; i++) s.nAjouteN(&c, 1);
        benchmark::DoNotOptimize(s.pszBloc());
    }
}

} // namespace

// Argument: 0 pure ASCII, 64 one accented letter in 64 characters, 24 one in 24 (about
// French prose), 8 one in 8.
BENCHMARK_CAPTURE(BM_VersUtf16, cp1252, 1252)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK_CAPTURE(BM_DepuisUtf16, cp1252, 1252)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK_CAPTURE(BM_VersUtf16, utf8, 65001)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK_CAPTURE(BM_DepuisUtf16, utf8, 65001)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK_TEMPLATE(BM_MillionAjouts, char)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_MillionAjouts, char16_t)->Unit(benchmark::kMillisecond);
