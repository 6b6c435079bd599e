// The picture decoders (PNG, JPEG, BMP and bare DIB) on hostile bytes, through the painting
// component as the module loads pictures; small pictures that decode are saved back as PNG and
// BMP and the saved bytes must decode again to the same size.
#include <cstdlib>

#include "foundation/records.h"
#include "fuzz/common/lien.h"
#include "platform/paint/qxpaint.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    IComposantePeinture* c = qxpnt_ComposanteDeterministe();
    IImage* p = c->pChargeImageMemoire(pby, DWORD(n), 0);
    if (!p) return 0;
    const int nL = p->nGetLargeur(), nH = p->nGetHauteur();
    if (nL <= 0 || nH <= 0) std::abort();
    if (int64_t(nL) * nH <= 4096) {
        for (LONG nFormat : {stPARAMIMAGE::FORMAT_PNG, stPARAMIMAGE::FORMAT_BMP}) {
            CSimpleBuffer clTampon;
            stPARAMIMAGE st;
            st.nFormat = nFormat;
            if (!p->bSauve(&clTampon, &st, nullptr)) std::abort();
            int nL2 = 0, nH2 = 0;
            if (!qxpnt_DecodeImage(static_cast<const uint8_t*>(clTampon.pGetDonnees()), size_t(clTampon.nGetTaille()),
                                   &nL2, &nH2) ||
                nL2 != nL || nH2 != nH)
                std::abort();
        }
    }
    p->vRelease();
    return 0;
}
