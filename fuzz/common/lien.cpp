/*
 * Finds the runtime library already in the process through the address of one of its functions,
 * registers the components and the object provider with it, then initialises the module and passes
 * it a link structure. Registration comes before the link call, and a failed lookup,
 * initialisation or link aborts.
 */
#include "fuzz/common/lien.h"

#include <dlfcn.h>

#include <cstdlib>

#include "module/entry.h"
#include "platform/pagehtml/qxpagehtml.h"
#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "platform/vm/qxvm.h"
#include "platform/web/qxweb.h"

void qxfuzz::vLieModule() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&qxrt_BlocsVivants), &info) == 0 || info.dli_fname == nullptr) std::abort();
    // RTLD_NOLOAD only gives a handle on a library already loaded, so no second copy with its own
    // state can appear; a null handle is caught below, before it is used.
    void* hRuntime = dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture,
                              qxpnt_ComposanteDeterministe());
    qxrt_EnregistreComposanteComptee(TVRWebKit::kNumeroMoteur, TVRWebKit::kVersionMoteur, TVRWebKit::kNomMoteur,
                                     qxweb_MoteurLitehtml());
    qxrt_EnregistreComposanteComptee(kNumeroComposanteVM, kVersionComposanteVM, kNomComposanteVM, qxvm_ComposanteVM());
    qxrt_EnregistreFournisseurObjets(&pQueryProxy);
    qxrt_EnregistreComposante(kNumeroComposantePageHTML, kVersionComposantePageHTML, kNomComposantePageHTML,
                              qxphtml_Composante());
    if (hRuntime == nullptr || !bExternalInitLibrary()) std::abort();
    stLIENEXECUTION stLien{sizeof(stLIENEXECUTION), hRuntime, 0, 0,
                           static_cast<IServiceComposantes*>(qxrt_ServiceComposantes())};
    if (Execution(EXEC_LIEN, reinterpret_cast<intptr_t>(&stLien)) != 1) std::abort();
}
