// The benchmarks' resident-memory readings, from /proc/self/status.
#pragma once
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qxbench {

// "VmRSS", "VmHWM" and the like, in bytes; 0 when unreadable.
inline double dMemoire(const char* pszCle) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char sz[256];
    double d = 0;
    size_t n = std::strlen(pszCle);
    while (std::fgets(sz, sizeof(sz), f) != nullptr)
        if (std::strncmp(sz, pszCle, n) == 0 && sz[n] == ':') d = std::atof(sz + n + 1) * 1024.0;
    std::fclose(f);
    return d;
}

// Starts the peak over again from the current resident size.
inline void vRemetPic() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// Before a measured run: what earlier runs freed goes back, the peak starts again, and the
// resident size held is answered (what the run adds is the peak less that).
inline double dDebutMesure() {
    malloc_trim(0);
    const double d = dMemoire("VmRSS");
    vRemetPic();
    return d;
}

} // namespace qxbench
