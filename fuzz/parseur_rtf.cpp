// The RTF display parser on hostile bytes, with the deterministic painter: parse and lay out,
// another width, count, draw, search, the element list, and a range parser that outlives
// its source.
#include <cstdint>
#include <cstdlib>

#include "fuzz/common/lien.h"
#include "fuzz/common/parcours.h"
#include "platform/paint/qxpaint.h"
#include "rtf/destinationrtf.h"
#include "rtf/parseurrtf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 18)) return 0;
    const SIZE stSurface{300, 300};
    IPeintre* pPeintre = qxpnt_ComposanteDeterministe()->pCreePeintre(&stSurface, 0, 0);
    if (pPeintre == nullptr) std::abort();
    auto* pDestination = new CDestinationDC(pPeintre);
    auto* p = new CParseurRTF(reinterpret_cast<const char*>(pby), int(n));
    p->vAddRef();
    qxfuzz::vParcourtParseur(p, pDestination, n, true);
    pDestination->vRelease();
    pPeintre->vRelease();
    return 0;
}
