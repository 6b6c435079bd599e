// Code-page conversions on mostly-ASCII text (the common case: RTF and HTML in 1252 or
// UTF-8). Throughput counts the 8-bit side.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/common/texte_bench.h"
#include "platform/win/codepage.h"

namespace {

using qxbench::dCaracteresParAccent;
using qxbench::wTexteFrancais;

// Times the code-page conversion calls in both directions, and their size queries, on generated
// French text. Each benchmark prepares its UTF-16 text and any encoded string before the timed
// loop, so only the conversion call is measured. The encoding takes two passes: a first call
// without an output buffer answers the byte count, and a second fills a string of exactly that
// size.
std::string sEncode(UINT cp, const std::u16string& w) {
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void BM_VersUtf16(benchmark::State& state, UINT cp) {
    std::u16string wSource = wTexteFrancais(static_cast<int>(state.range(0)));
    std::string s = sEncode(cp, wSource);
    // One UTF-16 unit per input byte is room enough: a UTF-8 character of one to three bytes gives
    // one unit, and one of four bytes gives two. The euro sign takes three bytes and fills one
    // unit.
    std::vector<char16_t> w(s.size());
    for (auto _ : state) {
        int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()));
        benchmark::DoNotOptimize(n);
        // Makes the compiler treat the contents of w as read; keeping n alone would not do that.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
    state.counters["car/accent"] = dCaracteresParAccent(wSource);
}

void BM_DepuisUtf16(benchmark::State& state, UINT cp) {
    std::u16string w = wTexteFrancais(static_cast<int>(state.range(0)));
    // Encoded here only to size the buffer and the throughput: the loop writes the same bytes over
    // it, so its capacity is exact.
    std::string s = sEncode(cp, w);
    for (auto _ : state) {
        int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), static_cast<int>(s.size()),
                                    nullptr, nullptr);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
    state.counters["car/accent"] = dCaracteresParAccent(w);
}

// Size queries, which callers without an upper bound make first.
void BM_TailleUtf8VersUtf16(benchmark::State& state) {
    std::string s = sEncode(CP_UTF8, wTexteFrancais(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}

void BM_TailleUtf16VersUtf8(benchmark::State& state) {
    std::u16string w = wTexteFrancais(static_cast<int>(state.range(0)));
    int64_t nOctets = 0;
    for (auto _ : state) {
        int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
        // Carried out of the loop because no encoded string exists here to give the 8-bit size.
        nOctets = n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * nOctets);
}

} // namespace

// Argument: 0 pure ASCII, 64 one accented letter in 64 characters, 24 one in 24 (about
// French prose), 8 one in 8.
BENCHMARK_CAPTURE(BM_VersUtf16, cp1252, 1252u)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK_CAPTURE(BM_DepuisUtf16, cp1252, 1252u)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK_CAPTURE(BM_VersUtf16, utf8, 65001u)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK_CAPTURE(BM_DepuisUtf16, utf8, 65001u)->Arg(0)->Arg(64)->Arg(24)->Arg(8);
BENCHMARK(BM_TailleUtf8VersUtf16)->Arg(0)->Arg(24);
BENCHMARK(BM_TailleUtf16VersUtf8)->Arg(0)->Arg(24);
// ASCII only, since page 1251 has no code for the accented Latin letters of the generated text.
BENCHMARK_CAPTURE(BM_VersUtf16, cp1251, 1251u)->Arg(0);
BENCHMARK_CAPTURE(BM_VersUtf16, cp932, 932u)->Arg(0);
BENCHMARK_CAPTURE(BM_DepuisUtf16, cp932, 932u)->Arg(64);
