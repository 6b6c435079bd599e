// qxrtf: plays the runtime and the VM around the module, to run it from a shell.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "module/entry.h"

namespace {

struct stMODULE {
    void* hRuntime = nullptr;
    void* hModule = nullptr;
    int (*pfnCheckVersion)() = nullptr;
    BOOL (*pfnInit)() = nullptr;
    void (*pfnTerm)() = nullptr;
    intptr_t (*pfnExecution)(intptr_t, intptr_t) = nullptr;
    int64_t (*pfnBlocsVivants)() = nullptr;
    void* (*pfnServiceComposantes)() = nullptr;
};

std::string sDossierExecutable() {
    char sz[4096];
    ssize_t n = readlink("/proc/self/exe", sz, sizeof(sz) - 1);
    if (n <= 0) return ".";
    sz[n] = 0;
    std::string s(sz);
    size_t p = s.rfind('/');
    return p == std::string::npos ? "." : s.substr(0, p);
}

template <typename T> bool bSymbole(void* h, const char* psz, T& pfn) {
    pfn = reinterpret_cast<T>(dlsym(h, psz));
    if (pfn == nullptr) std::fprintf(stderr, "qxrtf: missing entry %s\n", psz);
    return pfn != nullptr;
}

bool bCharge(stMODULE& m) {
    std::string sDossier = sDossierExecutable();
    m.hRuntime = dlopen((sDossier + "/libqxruntime.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.hRuntime == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the runtime: %s\n", dlerror());
        return false;
    }
    m.hModule = dlopen((sDossier + "/qx230rtf.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.hModule == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the module: %s\n", dlerror());
        return false;
    }
    return bSymbole(m.hModule, "CheckVersion", m.pfnCheckVersion) &&
           bSymbole(m.hModule, "bExternalInitLibrary", m.pfnInit) &&
           bSymbole(m.hModule, "ExternalTermLibrary", m.pfnTerm) &&
           bSymbole(m.hModule, "Execution", m.pfnExecution) &&
           bSymbole(m.hRuntime, "qxrt_BlocsVivants", m.pfnBlocsVivants) &&
           bSymbole(m.hRuntime, "qxrt_ServiceComposantes", m.pfnServiceComposantes);
}

bool bDemarre(stMODULE& m) {
    m.pfnInit();
    stLIENEXECUTION stLien{sizeof(stLIENEXECUTION), m.hRuntime, 0, 0,
                           static_cast<IServiceComposantes*>(m.pfnServiceComposantes())};
    if (m.pfnExecution(EXEC_LIEN, reinterpret_cast<intptr_t>(&stLien)) != 1) {
        std::fprintf(stderr, "qxrtf: the module refused the link with the runtime\n");
        m.pfnTerm();
        return false;
    }
    return true;
}

void vArrete(stMODULE& m) {
    m.pfnExecution(EXEC_FIN_LIEN, 0);
    m.pfnTerm();
}

// Unloads the module and reports string blocks it left behind.
int nDecharge(stMODULE& m, int nCode) {
    if (m.hModule != nullptr) dlclose(m.hModule);
    if (m.pfnBlocsVivants != nullptr) {
        int64_t n = m.pfnBlocsVivants();
        if (n != 0) {
            std::fprintf(stderr, "qxrtf: %lld string blocks still live\n", static_cast<long long>(n));
            if (nCode == 0) nCode = 70;
        }
    }
    return nCode;
}

void vUsage() {
    std::fprintf(stderr, "usage: qxrtf version\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        vUsage();
        return 2;
    }
    std::string sVerbe = argv[1];
    if (sVerbe != "version") {
        vUsage();
        return 2;
    }
    stMODULE m;
    if (!bCharge(m)) return nDecharge(m, 1);
    if (!bDemarre(m)) return nDecharge(m, 1);
    std::printf("%d\n", m.pfnCheckVersion());
    vArrete(m);
    return nDecharge(m, 0);
}
