// RTF to older HTML on hostile bytes: the reader with the producer as its only consumer.
#include <cstdint>
#include <cstdlib>

#include "fuzz/common/entrees.h"
#include "fuzz/common/lien.h"
#include "rtf/prodhtml.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 20)) return 0;
    CProdHTMLEx clProd;
    qxfuzz::vLitRTF(&clProd, pby, n);
    // The result is always a terminated text.
    const char16_t* psz = clProd.psGetResultat();
    if (psz == nullptr) std::abort();
    return 0;
}
