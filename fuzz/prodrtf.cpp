// RTF re-emitted for a page on hostile bytes: the reader with the re-emitter as its only
// consumer, fonts and colours going into a style list, with and without a kept range.
#include <cstdint>
#include <cstdlib>

#include "fuzz/common/entrees.h"
#include "fuzz/common/lien.h"
#include "rtf/gencss_rtf.h"
#include "rtf/prodrtf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 20)) return 0;
    CListeStylesRTF lstStyles;
    CProdRTF clProd;
    clProd.vReinitialise();
    if (n > 0) clProd.vSetPlage(pby[0] & 15, (pby[0] & 16) != 0, pby[0] >> 5);
    clProd.vSetListeStyles(&lstStyles);
    qxfuzz::vLitRTF(&clProd, pby, n);
    // The output is ASCII whose groups balance.
    int nProfondeur = 0;
    for (const char16_t* p = clProd.psGetTexte(); *p != 0; p++) {
        if (*p >= 0x80) std::abort();
        if (*p == u'\\') {
            if (*++p == 0) std::abort();
        } else if (*p == u'{') {
            nProfondeur++;
        } else if (*p == u'}' && --nProfondeur < 0) {
            std::abort();
        }
    }
    if (nProfondeur != 0) std::abort();
    CGenCSS_RTF::vVideListe(lstStyles);
    return 0;
}
