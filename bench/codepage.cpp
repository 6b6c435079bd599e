// Code-page conversions on mostly-ASCII text (the common case: RTF and HTML in 1252 or
// UTF-8). Throughput counts the 8-bit side.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/win/codepage.h"

namespace {

// About 1 MiB of text; nAccent: one accented letter every that many characters (0: none).
std::u16string wTexte(int nAccent) {
    static const char16_t* const aMots[] = {u"le", u"texte", u"des", u"paragraphes", u"tableau", u"cellule",
                                           u"police", u"taille", u"couleur", u"marge", u"style", u"page"};
    static const char16_t aAccents[] = {u'\u00E9', u'\u00E8', u'\u00E0', u'\u00E7', u'\u00F4', u'\u00EB'};
    std::u16string w;
    size_t k = 0;
    while (w.size() < (1u << 20)) {
        w += aMots[k % 12];
        w += k % 9 == 8 ? u". " : u" ";
        if (nAccent > 0 && w.size() / static_cast<size_t>(nAccent) != (w.size() - 1) / static_cast<size_t>(nAccent))
            w += aAccents[k % 6];
        ++k;
    }
    return w;
}

std::string sEncode(UINT cp, const std::u16string& w) {
    int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

void BM_VersUtf16(benchmark::State& state, UINT cp) {
    std::string s = sEncode(cp, wTexte(static_cast<int>(state.range(0))));
    std::vector<char16_t> w(s.size());
    for (auto _ : state) {
        int n = MultiByteToWideChar(cp, 0, s.data(), static_cast<int>(s.size()), w.data(), static_cast<int>(w.size()));
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}

void BM_DepuisUtf16(benchmark::State& state, UINT cp) {
    std::u16string w = wTexte(static_cast<int>(state.range(0)));
    std::string s = sEncode(cp, w);
    for (auto _ : state) {
        int n = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), s.data(), static_cast<int>(s.size()),
                                    nullptr, nullptr);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}

// Size query, as every string conversion makes one first.
void BM_TailleUtf8VersUtf16(benchmark::State& state) {
    std::string s = sEncode(CP_UTF8, wTexte(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(s.size()));
}

} // namespace

// Argument: 0 pure ASCII, 64 one accented letter in 64 characters, 8 one in 8.
BENCHMARK_CAPTURE(BM_VersUtf16, cp1252, 1252u)->Arg(0)->Arg(64)->Arg(8);
BENCHMARK_CAPTURE(BM_DepuisUtf16, cp1252, 1252u)->Arg(0)->Arg(64)->Arg(8);
BENCHMARK_CAPTURE(BM_VersUtf16, utf8, 65001u)->Arg(0)->Arg(64)->Arg(8);
BENCHMARK_CAPTURE(BM_DepuisUtf16, utf8, 65001u)->Arg(0)->Arg(64)->Arg(8);
BENCHMARK(BM_TailleUtf8VersUtf16)->Arg(0)->Arg(64);
BENCHMARK_CAPTURE(BM_VersUtf16, cp1251, 1251u)->Arg(0);
BENCHMARK_CAPTURE(BM_VersUtf16, cp932, 932u)->Arg(0);
BENCHMARK_CAPTURE(BM_DepuisUtf16, cp932, 932u)->Arg(64);
