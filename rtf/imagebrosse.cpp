/*
 * Gets painters, pictures and loaded images from the runtime's painting component. A factory call
 * fetches the component, asks it for one object and gives the component back before returning.
 * When the component can't be had, the result is null rather than an error. Picture references
 * cache what they load, and one shared painter is built under a mutex.
 */
#include "rtf/imagebrosse.h"

#include <mutex>

#include "foundation/services.h"

IComposantePeinture* pGetComposantePeinture() {
    // The service object is copied once, even when first use is concurrent.
    static IServiceComposantes* const pService = gpServiceComposantes;
    // The static keeps a null too, so the service object must be set before the first call.
    if (!pService) return nullptr;
    return static_cast<IComposantePeinture*>(
        pService->pGetComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, nullptr));
}

void stREFIMAGE::vLibere() {
    if (pImageChargee) pImageChargee->vRelease();
    pImageChargee = nullptr;
}

IObjet* stREFIMAGE::pGetImage() {
    if (pImageDonnee) return pImageDonnee;
    // A failed load leaves the pointer null, so the next call tries again.
    if (!pImageChargee) pImageChargee = pChargeImage();
    return pImageChargee;
}

IObjet* stREFIMAGE::pGetImageRef() {
    IObjet* p = pGetImage();
    if (p) p->vAddRef();
    return p;
}

IObjet* stREFIMAGE::pChargeImage() {
    IComposantePeinture* pComposante = pGetComposantePeinture();
    if (!pComposante) return nullptr;
    IObjet* p = nullptr;
    // Only the low 32 bits of the pointer are compared: size 4096 with a pointer value of 4096
    // goes to pChargeImage.
    if (dwTaille != 0 && dwTaille != DWORD(reinterpret_cast<uintptr_t>(pSource)))
        p = pComposante->pChargeImageMemoire(pSource, dwTaille, dwFlags);
    else
        p = pComposante->pChargeImage(pSource, dwFlags);
    pComposante->vLibere();
    return p;
}

IPeintre* pCreePeintre(const SIZE* pTaille, int nGenre) {
    IComposantePeinture* pComposante = pGetComposantePeinture();
    if (!pComposante) return nullptr;
    IPeintre* p = pComposante->pCreePeintre(pTaille, nGenre, 0);
    pComposante->vLibere();
    return p;
}

IImage* pCreeImage(const void* pSource) {
    IComposantePeinture* pComposante = pGetComposantePeinture();
    if (!pComposante) return nullptr;
    IImage* p = pComposante->pCreeImage(pSource, 1, 0);
    pComposante->vLibere();
    return p;
}

namespace {

// Made once under the lock: a thread that finds it made makes nothing. Never released.
std::mutex& mtxPeintreReference() {
    static std::mutex m;
    return m;
}
IPeintre* gpPeintreReference = nullptr;

} // namespace

void vCreePeintreReference() {
    std::lock_guard<std::mutex> verrou(mtxPeintreReference());
    // After a failed creation the pointer is still null, and a later call retries.
    if (gpPeintreReference) return;
    const SIZE taille{1, 1};
    gpPeintreReference = pCreePeintre(&taille, 0);
}

IPeintre* pGetPeintreReference() {
    // Must return, and so unlock, before the next line locks: std::mutex is not recursive.
    vCreePeintreReference();
    std::lock_guard<std::mutex> verrou(mtxPeintreReference());
    return gpPeintreReference;
}

CBrosseGenerique::CBrosseGenerique(const DWORD* pclrCouleur, BYTE byOpacite)
    : m_clrCouleur(pclrCouleur ? *pclrCouleur : gclrDefaut), m_byOpacite(byOpacite) {
    dwTaille = 0;
    // Measured from the base record, which painters receive, and computed so that it follows any
    // change in field layout.
    dwMot = DWORD(reinterpret_cast<const BYTE*>(&m_clrCouleur) -
                  reinterpret_cast<const BYTE*>(static_cast<const stDESCBROSSE*>(this)));
    for (DWORD& d : m_adwReserve) d = 0;
    for (DWORD& d : m_adwMots) d = 0;
    m_matrice.vInitialise(3);
}
