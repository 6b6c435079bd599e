// Control surface of the runtime stand-in, for the host and the tests.
#pragma once
#include <cstdint>

#define QXRT_API extern "C" __attribute__((visibility("default")))

// The runtime's own protocol entry (codes 3053 and 3052).
QXRT_API intptr_t Execution(intptr_t nCode, intptr_t nSousCode);

// String allocator. Every block starts with this header; the address handed out is the one
// just past it.
struct stENTETEBLOC {
    uint32_t dwFlags;
    int32_t nCompteur;
    uint32_t nCapacite;
    uint32_t nLongueur;
};
static_assert(sizeof(stENTETEBLOC) == 16);

QXRT_API int64_t qxrt_BlocsVivants();               // blocks allocated and not yet freed
QXRT_API void qxrt_EchecAllocationApres(int nSucces); // fail every request after n more successes; -1: never
QXRT_API int qxrt_CodeErreurAllocation();           // the code a refused request answers
QXRT_API void* qxrt_AllocateurChaine();             // the allocator itself (IAllocateurChaine*), for the VM stand-in

// Log of the protocol calls.
QXRT_API void qxrt_RazJournal();
QXRT_API int qxrt_SousCodes(int* pnSousCodes, int nMax); // sub-codes of 3053 in call order; answers the count
QXRT_API int qxrt_NbAvis3052();                           // number of (3052, x) notices
QXRT_API intptr_t qxrt_DernierAvis3052();                 // argument of the last one

// Services as handed out; a service can be withdrawn (answered as null) for failure tests.
QXRT_API void* qxrt_ServiceComposantes();
QXRT_API void* qxrt_ServiceCaracteres();
QXRT_API void qxrt_RetireService(int nSousCode, int bRetire);
// Registers a sibling module's component under its number, version and name, replacing one
// registered before; a null object withdraws it. The object is handed out as it is: the
// registrar keeps it alive and answers its release operation.
QXRT_API void qxrt_EnregistreComposante(int nNumero, int nVersion, const char16_t* pszNom, void* p);
// The same for a component whose first three operations are version, add-reference and
// release: each hand-out adds the reference the holder later releases.
QXRT_API void qxrt_EnregistreComposanteComptee(int nNumero, int nVersion, const char16_t* pszNom, void* p);
// A component whose library is loaded when it is first asked for: pfnCharge gives the object
// (null when it cannot be had, and then again at the next request), from any thread, the same
// object every time. bCompte as for qxrt_EnregistreComposanteComptee.
QXRT_API void qxrt_EnregistreComposanteDifferee(int nNumero, int nVersion, const char16_t* pszNom,
                                                void* (*pfnCharge)(), int bCompte);
// The module's object provider (its pQueryProxy): answers the objects asked of the component
// service by number (42, the web-engine configuration). Null withdraws it.
QXRT_API void qxrt_EnregistreFournisseurObjets(void* (*pfnFournisseur)(int nType));
// The "UnicodeManager" component (IGestionnaireUnicode*, platform/runtime/unicode.h), which
// the runtime registers itself under 76, 59.
QXRT_API void* qxrt_GestionnaireUnicode();
QXRT_API void qxrt_FixeVersionHote(int nVersion); // 0 withdraws the version object

// Character service settings.
QXRT_API void qxrt_FixeCodePage(int nCodePage);
QXRT_API void qxrt_FixeLangue(int nLangue);

// Restores every setting above to its default and clears the log.
QXRT_API void qxrt_Reinitialise();
