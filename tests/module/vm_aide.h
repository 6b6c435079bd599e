// The VM stand-in's libraries as the module tests load them.
#pragma once
#include <dlfcn.h>

#include <string>

#include "host/vm_player.h"
#include "module/entry.h"
#include "platform/vm/qxvm.h"

namespace qxtest {

// The full VM, linked to every test binary.
inline void* hVM() {
    static void* h = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&qxvm_NouveauContexte), &info) == 0 || info.dli_fname == nullptr)
            return static_cast<void*>(nullptr);
        return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }();
    return h;
}

// A VM without nConversionDepassementExt and with only the first six calculation entries.
inline void* hVMIncomplet() {
    static void* h = dlopen((std::string(QX_BIN_DIR) + "/libqxvm_incomplet.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return h;
}

// The module's exports as the VM finds them, here from the static library.
inline qxvm::stENTREESMODULE stEntreesModule() {
    qxvm::stENTREESMODULE st;
    st.pfnInfoComposante = InfoComposante;
    st.pfnQueryProxy = pQueryProxy;
    st.pfnInitConversions = bInitQSConvFromVM;
    st.pfnInitCalculs = bInitQSCalcFromVM;
    return st;
}

} // namespace qxtest
