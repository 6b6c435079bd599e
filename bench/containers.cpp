// Growth by one element at a time and walks by index: both must stay linear.
#include <benchmark/benchmark.h>

#include "foundation/liste.h"
#include "foundation/tableau.h"

// Measures total time against element count for appending to an array and for visiting a list by
// index. The array is created and destroyed inside each iteration, while the list is filled once
// beforehand.
static void BM_AjouteUnParUn(benchmark::State& state) {
    for (auto _ : state) {
        CTTableau<int> tab(1);
        for (int i = 0; i < state.range(0); i++) tab.vAjoute(i);
        benchmark::DoNotOptimize(tab.pDonnees());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AjouteUnParUn)->Range(1 << 8, 1 << 16)->Complexity();

static void BM_ListeParIndex(benchmark::State& state) {
    CTListeDe<int> l;
    for (int i = 0; i < state.range(0); i++) l.vAjouteFin(i);
    for (auto _ : state) {
        int64_t s = 0;
        // Restarting from the head for each index would take about n * n / 2 steps in total and
        // break the linear fit.
        for (int i = 0; i < state.range(0); i++) s += *l.pPositionne(i);
        benchmark::DoNotOptimize(s);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListeParIndex)->Range(1 << 8, 1 << 16)->Complexity(benchmark::oN);
