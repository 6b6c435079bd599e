// The HTML display parser over litehtml on hostile bytes (as UTF-8): parse, another width,
// the fit count, a search, the element list, and a slice parser that outlives its source.
// The engine keeps its host interface and that interface's shared painter for the process; the
// leak check at exit counts them once the painting stand-in's tables are gone, so run it with
// ASAN_OPTIONS=detect_leaks=0.
#include <cstdint>
#include <cstdlib>

#include "fuzz/common/lien.h"
#include "fuzz/common/parcours.h"
#include "html/cache_elements.h"
#include "html/parseur_html.h"
#include "module/load.h"
#include "platform/paint/qxpaint.h"
#include "rtf/destinationrtf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    // The factory makes the process-wide cache with its first HTML parser.
    gpCacheElements = new CElementParseurCache;
    return 0;
}

namespace {
void vUneEntree(const uint8_t* pby, size_t n);
// The engine, its host interface and the shared painter are made once, on first use, and kept
// for the process: one parse here, so that no input is charged with them.
struct CChauffe {
    CChauffe() {
        static const char sz[] = "<p>a <b>b</b></p><table border=1><tr><td>c</td></tr></table><img src=x>";
        vUneEntree(reinterpret_cast<const uint8_t*>(sz), sizeof sz - 1);
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    static CChauffe chauffe;
    vUneEntree(pby, n);
    return 0;
}

namespace {

void vUneEntree(const uint8_t* pby, size_t n) {
    if (n > (1u << 16)) return;
    const SIZE stSurface{300, 300};
    IPeintre* pPeintre = qxpnt_ComposanteDeterministe()->pCreePeintre(&stSurface, 0, 0);
    if (pPeintre == nullptr) std::abort();
    auto* pDestination = new CDestinationDC(pPeintre);
    auto* p = new CParseurHTMLWebKit(CXYStringW(reinterpret_cast<const char*>(pby), int(n)), CXYStringW());
    qxfuzz::vParcourtParseur(p, pDestination, n, false);
    pDestination->vRelease();
    pPeintre->vRelease();
}
} // namespace
