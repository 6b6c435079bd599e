/*
 * Holds the module's shared state and the exported entry points through which the runtime drives
 * it. Execution dispatches numeric codes: EXEC_LIEN builds the single link object and fetches the
 * host services into global pointers, and EXEC_FIN_LIEN takes it down. A separate count, kept by
 * bExternalInitLibrary and ExternalTermLibrary, governs the WebKit configuration and also ends a
 * link that is still standing. pQueryProxy hands out the module's objects by number.
 */
#include "module/entry.h"

#include <dlfcn.h>

#include <cstddef>
#include <new>

#include "foundation/messages.h"
#include "foundation/services.h"
#include "module/convertisseur.h"
#include "module/library.h"
#include "module/parseurfactory.h"
#include "module/webkit_config.h"
#include "page/pagertf.h"

namespace {

// Plain words: the runtime calls start-up and tear-down from one thread at a time.
int gnCompteurInitialisation = 0;
int gnCompteurLien = 0;
CBaseExecutionDLL* gpLien = nullptr;
CWebKitConfiguration* gpConfigurationWebKit = nullptr;

intptr_t nService(PFNEXECUTION pfn, intptr_t nSousCode) { return pfn(EXEC_SERVICE, nSousCode); }

// The pointers are only forgotten; nothing is released through them.
void vOublieServices() {
    gpVersionHote = nullptr;
    gpServiceCaracteres = nullptr;
    gpAllocateurChaine = nullptr;
    gpServiceComposantes = nullptr;
}

// A link that leaves the module without its services is no link: it is undone and
// a later 3985 tries afresh.
BOOL bEchecLien() {
    delete gpLien;
    gpLien = nullptr;
    vOublieServices();
    return FALSE;
}

BOOL bFaitLien(const stLIENEXECUTION* pstLien) {
    // Set before the record is checked, so every later failure must leave through bEchecLien, or a
    // half-built gpLien would make the next EXEC_LIEN skip this function.
    gpLien = new (std::nothrow) CBaseExecutionDLL;
    if (gpLien == nullptr) return FALSE;
    // Null is tested before the size, and the size before hModule. A record may end right before
    // nParam1 and still be accepted.
    if (pstLien == nullptr || pstLien->nTaille < intptr_t(offsetof(stLIENEXECUTION, nParam1)) ||
        pstLien->hModule == nullptr)
        return bEchecLien();

    gpLien->m_hModule = pstLien->hModule;
    gpLien->m_pfnExecution = reinterpret_cast<PFNEXECUTION>(dlsym(pstLien->hModule, "Execution"));
    PFNEXECUTION pfn = gpLien->m_pfnExecution;
    if (pfn == nullptr) return bEchecLien();

    gpVersionHote = reinterpret_cast<IVersionHote*>(nService(pfn, 9));
    nService(pfn, 10);
    gpServiceCaracteres = reinterpret_cast<IServiceCaracteres*>(nService(pfn, 12));
    gpAllocateurChaine = reinterpret_cast<IAllocateurChaine*>(nService(pfn, 13));
    nService(pfn, 15);
    nService(pfn, 14);
    nService(pfn, 17);

    constexpr intptr_t nTailleAvecServices =
        intptr_t(offsetof(stLIENEXECUTION, pServiceComposantes) + sizeof(pstLien->pServiceComposantes));
    // The field is read only when the record is long enough to contain all of it; a shorter record
    // gets the pointer from service 7 instead.
    if (pstLien->nTaille >= nTailleAvecServices)
        gpServiceComposantes = pstLien->pServiceComposantes;
    else
        gpServiceComposantes = reinterpret_cast<IServiceComposantes*>(nService(pfn, 7));
    for (intptr_t n : {1, 5, 2, 3, 4, 8}) nService(pfn, n);

    // Only these two services are required. gpVersionHote and gpServiceComposantes may stay null,
    // which is why EXEC_VERSION tests the former.
    if (gpServiceCaracteres == nullptr || gpAllocateurChaine == nullptr) return bEchecLien();
    if (!gpLien->bInitialise()) return bEchecLien();
    return TRUE;
}

void vDetruitLien() {
    delete gpLien;
    gpLien = nullptr;
}

// Tells the runtime that the module ends, unless 4875 already ended the link.
bool bAvertitFin() {
    if (gpLien == nullptr || gpLien->m_bLibere != 0 || gpLien->m_pfnExecution == nullptr) return false;
    gpLien->m_pfnExecution(EXEC_AVIS_FIN, 0);
    return true;
}

// Process detach: the notice, then the memory goes back (nothing can call in any more,
// and an unload by dlclose should not leak).
__attribute__((destructor)) void vDetacheModule() {
    // The notice goes through gpLien, so it must precede the deletion.
    bAvertitFin();
    vDetruitLien();
    if (gpConfigurationWebKit != nullptr) gpConfigurationWebKit->vRelease();
    gpConfigurationWebKit = nullptr;
}

} // namespace

QX_EXPORT int CheckVersion() { return 23; }

QX_EXPORT BOOL bExternalInitLibrary() {
    int nAvant = gnCompteurInitialisation++;
    // Extra terminations push the counter below 0; never make a second configuration.
    if (nAvant <= 0 && gpConfigurationWebKit == nullptr)
        gpConfigurationWebKit = new (std::nothrow) CWebKitConfiguration;
    return TRUE;
}

QX_EXPORT void ExternalTermLibrary() {
    // Only the step that lands exactly on 0 tears down: after two initialisations the first call
    // leaves 1 and returns, the second reaches 0 and goes on.
    if (--gnCompteurInitialisation != 0) return;
    if (gpConfigurationWebKit != nullptr) {
        gpConfigurationWebKit->vRelease();
        gpConfigurationWebKit = nullptr;
    }
    if (gpLien != nullptr) {
        bAvertitFin();
        vDetruitLien();
    }
}

QX_EXPORT void* pQueryProxy(int nType) {
    switch (nType) {
    case 0:
        return pCreePageRTF();
    case 1:
        return pCreeConvertisseurHtmlRtf();
    case 2:
        return pCreeParseurFactory();
    case 42:
        if (gpConfigurationWebKit == nullptr) return nullptr;
        // The configuration is shared, so the caller receives a reference of its own, apart from
        // the one that ExternalTermLibrary releases.
        gpConfigurationWebKit->vAjouteReference();
        return static_cast<IWebKitConfiguration*>(gpConfigurationWebKit);
    case 60:
        return static_cast<IQSLibrary*>(pCreeLibrairie());
    default:
        return nullptr;
    }
}

QX_EXPORT intptr_t Execution(intptr_t nCode, intptr_t nEnregistrement) {
    switch (nCode) {
    case EXEC_LIEN:
        // The link is built once; later calls only refresh its parameters and raise the count. A
        // failed build returns 0 uncounted.
        if (gpLien == nullptr && !bFaitLien(reinterpret_cast<const stLIENEXECUTION*>(nEnregistrement)))
            return 0;
        if (nEnregistrement != 0) {
            auto* pstLien = reinterpret_cast<const stLIENEXECUTION*>(nEnregistrement);
            // A record too short to reach pServiceComposantes leaves the parameters untouched.
            if (pstLien->nTaille >= intptr_t(offsetof(stLIENEXECUTION, pServiceComposantes)))
                gpLien->vSetParametres(pstLien->nParam1, pstLien->nParam2);
        }
        gnCompteurLien++;
        return 1;
    case EXEC_FIN_LIEN:
        // With two links counted, the first end goes from 2 to 1 and returns; the second reaches 0
        // and tears down. A count already at 0 also falls through to the teardown.
        if (gnCompteurLien != 0 && --gnCompteurLien != 0) return 1;
        if (gpLien != nullptr) {
            // Marked before vTermine, so that bAvertitFin sends no end notice for this link.
            gpLien->m_bLibere = 1;
            gpLien->vTermine();
            vDetruitLien();
        }
        return 1;
    case EXEC_SERVICE_CARACTERES:
        gpServiceCaracteres = reinterpret_cast<IServiceCaracteres*>(nEnregistrement);
        return 1;
    case EXEC_4879:
        if (gpLien != nullptr) gpLien->vSurExecution4879();
        return 1;
    case EXEC_VERSION:
        // Without a version service, or with a host version below 2, the answer is 1 and the link
        // is not consulted.
        if (gpVersionHote != nullptr && gpVersionHote->nGetVersion() >= 2) {
            if (gpLien == nullptr || !gpLien->bSurExecution4963(nEnregistrement)) return 2;
        }
        return 1;
    case EXEC_5238:
        // Without a link this answers 0, whereas 4879, 5684 and 5864 answer 1.
        return (gpLien != nullptr && gpLien->bSurExecution5238(nEnregistrement)) ? 1 : 0;
    case EXEC_5684:
        if (gpLien != nullptr) gpLien->vSurExecution5684();
        return 1;
    case EXEC_5864:
        if (gpLien != nullptr) gpLien->vSurExecution5864();
        return 1;
    default:
        return 0;
    }
}

// The runtime reads the module's messages: 3 copies a text into its buffer, 4 answers a
// message's kind (the record is then the identifier itself).
QX_EXPORT intptr_t CommandeComposante(int nCommande, intptr_t nEnregistrement) {
    switch (nCommande) {
    case 3: return nCopieTexteMessage(reinterpret_cast<stCOMMANDEMESSAGE*>(nEnregistrement));
    case 4: return nGetTypeMessage(DWORD(nEnregistrement));
    default: return 0;
    }
}

int nCompteurInitialisation() { return gnCompteurInitialisation; }
int nCompteurLien() { return gnCompteurLien; }
CBaseExecutionDLL* pGetLien() { return gpLien; }
// Adds no reference, unlike pQueryProxy(42).
void* pGetConfigurationWebKit() { return gpConfigurationWebKit; }
