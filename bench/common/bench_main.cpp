// Benchmark entry: links the module to the runtime stand-in, then runs the benchmarks.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include "module/entry.h"
#include "platform/pagehtml/qxpagehtml.h"
#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"

// Connects the module to the already loaded runtime, runs the selected benchmarks, then undoes the
// link. Components are registered before Execution receives the link structure, and the benchmarks
// run only if it answers 1. The end of the link comes before the library's termination and the
// release of the runtime handle.
int main(int argc, char** argv) {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&qxrt_BlocsVivants), &info) == 0) return 1;
    // RTLD_NOLOAD loads nothing: it gives a handle on the object dladdr found and adds a
    // reference, which dlclose drops at the end.
    void* hRuntime = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    // The sibling components the writers reach through the runtime.
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture,
                              qxpnt_ComposanteDeterministe());
    qxrt_EnregistreComposante(kNumeroComposantePageHTML, kVersionComposantePageHTML, kNomComposantePageHTML,
                              qxphtml_Composante());
    bExternalInitLibrary();
    stLIENEXECUTION stLien{sizeof(stLIENEXECUTION), hRuntime, 0, 0,
                           static_cast<IServiceComposantes*>(qxrt_ServiceComposantes())};
    if (Execution(EXEC_LIEN, reinterpret_cast<intptr_t>(&stLien)) != 1) return 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Execution(EXEC_FIN_LIEN, 0);
    ExternalTermLibrary();
    dlclose(hRuntime);
    return 0;
}
