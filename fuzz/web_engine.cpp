// The web engine over litehtml on hostile bytes, through the module's view adapters: the bytes
// are HTML (UTF-8), laid out at a width taken from the first byte and painted into the
// deterministic painter.
#include <cstdint>
#include <string>

#include "foundation/xerror.h"
#include "fuzz/common/lien.h"
#include "html/tvr_adaptateurs.h"
#include "module/webkit_config.h"
#include "platform/runtime/unicode.h"
#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "rtf/imagebrosse.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* p, size_t n) {
    if (n == 0 || n > (1u << 20)) return 0;
    static CWebKitConfiguration* pConfig = new CWebKitConfiguration;
    _CXErrorModule5 clErreur;
    static TVRWebKit::ITVRMoteur* pMoteur = pConfig->pGetMoteur(&clErreur);
    if (pMoteur == nullptr) return 0;
    IServicesUnicode* pU = static_cast<IGestionnaireUnicode*>(qxrt_GestionnaireUnicode())->pGetServices();
    const char* psz = reinterpret_cast<const char*>(p + 1);
    int nOctets = int(n - 1);
    std::u16string w(size_t(pU->nDepuisUtf8(psz, nOctets, nullptr, 0)), u'\0');
    pU->nDepuisUtf8(psz, nOctets, w.data(), int(w.size()));
    int nLargeur = 1 + p[0] * 4;
    TVRWebKit::ITVRVue* pVue = pMoteur->pCreeVue();
    pVue->vSetTaille(nLargeur, 100000);
    pVue->bChargeHTML(w.c_str(), int(w.size()), u"");
    SIZE taille{64, 64};
    IPeintre* pPeintre = pCreePeintre(&taille, 0);
    {
        TVRWebKit::CTVRPainterLocal clPainter(pPeintre, nullptr, 0, 0);
        pVue->vPeint(&clPainter, 0, 0, nLargeur, 100000);
    }
    if (pPeintre) pPeintre->vRelease();
    qxpnt_RazJournal();
    pVue->vRelease();
    return 0;
}
