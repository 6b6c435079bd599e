// The conversion service's picture rewrite on hostile RTF: the text is laid out with the
// deterministic painter and its PNG pictures are rewritten in place. A text without \pngblip
// comes back unchanged, and the rewrite never grows a text without a picture to rewrite.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/common/lien.h"
#include "module/convertisseur.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 18)) return 0;
    // The service reads NUL-terminated text.
    const std::string s(reinterpret_cast<const char*>(pby), n);
    CConvertisseurHtmlRtf cl;
    CXYStringA sSortie;
    cl.vConvertitImagesPNG(s.c_str(), sSortie);
    if (std::strstr(s.c_str(), "\\pngblip") == nullptr && std::strcmp(sSortie.psz(), s.c_str()) != 0) std::abort();
    return 0;
}
