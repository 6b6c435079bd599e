// Runtime stand-in: answers the module protocol and owns the string allocator.
#include "platform/runtime/qxruntime.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/heap.h"
#include "foundation/services.h"
#include "platform/runtime/caracteres.h"
#include "platform/runtime/unicode.h"

// The first operations of a counted component. Outside the unnamed namespace: implemented
// elsewhere, so calls through it are never resolved here.
struct IComposanteComptee {
    // Calls go through the virtual table, so these three operations must stay first and in this
    // order to match the registered objects.
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
};

namespace {

constexpr int kErreurMemoire = 8; // ERROR_NOT_ENOUGH_MEMORY

std::atomic<int64_t> gnBlocsVivants{0};
// Allocations still allowed before requests start to fail; a negative value turns the failures
// off.
std::atomic<int> gnSuccesAvantEchec{-1};

// Consumes one allowed success, or reports that none is left. Set to 2, two requests pass (2 to 1,
// 1 to 0) and the third is refused, as are later ones, since 0 stays until the setting is changed.
bool bRefuse() {
    int n = gnSuccesAvantEchec.load();
    while (n >= 0) {
        if (n == 0) return true;
        // When another thread changed the counter first, the exchange reloads n and the loop tests
        // it again, so no success is spent twice.
        if (gnSuccesAvantEchec.compare_exchange_weak(n, n - 1)) return false;
    }
    return false;
}

// Capacity actually given: rounded up so that exact reservations made one unit at a time
// do not reallocate every time.
size_t nCapaciteArrondie(size_t nDemande, size_t nAncienne) {
    // A first request for 10 bytes gets 16. Growing a block of 112 to 114 asks for 112 + 56 = 168
    // and gets 176, so the next small steps fit without moving the block.
    size_t n = nDemande;
    if (nAncienne != 0 && n < nAncienne + nAncienne / 2) n = nAncienne + nAncienne / 2;
    n = (n + 15) & ~size_t(15);
    // Near the 2 GB limit the margin is given up for the exact request, which keeps the capacity
    // within a positive int.
    if (n > 0x7FFFFFF0u) n = nDemande;
    return n;
}

class CAllocateur final : public IAllocateurChaine {
public:
    void vLibere(void* pTexte) override {
        if (pTexte == nullptr) return;
        // The caller holds the address just past the header, so the malloc address lies
        // sizeof(stENTETEBLOC) bytes before it.
        std::free(static_cast<char*>(pTexte) - sizeof(stENTETEBLOC));
        --gnBlocsVivants;
    }
    int nAlloue(void** ppChaine, int nOctets, int) override {
        if (ppChaine == nullptr || nOctets < 0) return 87;
        if (bRefuse()) return kErreurMemoire;
        size_t nCap = nCapaciteArrondie(size_t(nOctets), 0);
        // The two extra bytes hold a 16-bit terminator and are not counted in nCapacite, so text
        // can fill the whole capacity and still be terminated.
        auto* pBloc = static_cast<char*>(std::malloc(sizeof(stENTETEBLOC) + nCap + 2));
        if (pBloc == nullptr) return kErreurMemoire;
        // A large block is mostly written once as it is filled (a document, a result): large
        // pages spare a fault per small page.
        vConseilleBlocEntier(pBloc);
        auto* pEntete = reinterpret_cast<stENTETEBLOC*>(pBloc);
        *pEntete = {0, 1, uint32_t(nCap), 0};
        // A new block reads as an empty string, in 8-bit or 16-bit characters, before anything is
        // written to it.
        pBloc[sizeof(stENTETEBLOC)] = 0;
        pBloc[sizeof(stENTETEBLOC) + 1] = 0;
        *ppChaine = pBloc + sizeof(stENTETEBLOC);
        ++gnBlocsVivants;
        return 0;
    }
    int nRealloue(void** ppChaine, int nOctets, int) override {
        if (ppChaine == nullptr || *ppChaine == nullptr || nOctets < 0) return 87;
        auto* pBloc = static_cast<char*>(*ppChaine) - sizeof(stENTETEBLOC);
        auto* pEntete = reinterpret_cast<stENTETEBLOC*>(pBloc);
        // Enough room already: the address stays the same, and the request neither shrinks the
        // block nor uses up one of the successes counted by bRefuse.
        if (pEntete->nCapacite >= uint32_t(nOctets)) return 0;
        if (bRefuse()) return kErreurMemoire;
        size_t nCap = nCapaciteArrondie(size_t(nOctets), pEntete->nCapacite);
        // The module may have advised part of it.
        vConseilleBlocEntier(pBloc);
        auto* pNouveau = static_cast<char*>(std::realloc(pBloc, sizeof(stENTETEBLOC) + nCap + 2));
        // A failed realloc leaves the old block alive, and *ppChaine still points to it, so the
        // caller keeps its text and must still free it.
        if (pNouveau == nullptr) return kErreurMemoire;
        vConseilleBlocEntier(pNouveau);
        // Just the capacity changes: realloc carried over the flags, counter, length and text. The
        // block may have moved, so the caller must go on with the new *ppChaine.
        reinterpret_cast<stENTETEBLOC*>(pNouveau)->nCapacite = uint32_t(nCap);
        *ppChaine = pNouveau + sizeof(stENTETEBLOC);
        return 0;
    }
};

std::atomic<int> gnVersionHote{2};

class CVersionHote final : public IVersionHote {
public:
    int nGetVersion() override { return gnVersionHote.load(); }
};

// Components of the sibling modules, as the host and the tests register them.
struct stCOMPOSANTE {
    int nNumero;
    int nVersion;
    std::u16string sNom;
    // The object handed out, not owned by this list. It is null for a deferred component until
    // pfnCharge has produced one.
    void* p;
    bool bCompte = false;
    void* (*pfnCharge)() = nullptr; // loads the object at the first request
};


// Held around each use of tabComposantes(), its first one included. That first use calls
// qxrt_GestionnaireUnicode() under this lock, so that function must not ask for or register
// components itself.
std::mutex gmtxComposantes;
std::vector<stCOMPOSANTE>& tabComposantes() {
    // Asked for until the process ends. The runtime's own components come first.
    static auto* p = new std::vector<stCOMPOSANTE>{
        {kNumeroGestionnaireUnicode, kVersionGestionnaireUnicode, kNomGestionnaireUnicode, qxrt_GestionnaireUnicode()}};
    return *p;
}

std::atomic<void* (*)(int)> gpfnFournisseur{nullptr};

// A registered component answers its number and name at its version or below; anything else
// is absent.
class CServiceComposantes final : public IServiceComposantes {
public:
    // Number and name must match exactly, and the version asked for may not exceed the registered
    // one: a component registered at 61 answers requests for 60 and 61, but not 62. A null name is
    // looked up as an empty one.
    void* pGetComposante(int nNumero, int nVersion, const char16_t* pszNom, CXError*) override {
        std::u16string sNom = pszNom ? std::u16string(pszNom) : std::u16string();
        std::unique_lock<std::mutex> verrou(gmtxComposantes);
        auto pTrouve = [&]() -> stCOMPOSANTE* {
            for (auto& c : tabComposantes())
                if (c.nNumero == nNumero && c.sNom == sNom && nVersion <= c.nVersion) return &c;
            return nullptr;
        };
        stCOMPOSANTE* pc = pTrouve();
        if (pc != nullptr && pc->p == nullptr && pc->pfnCharge != nullptr) {
            // Loaded without the lock: a library's start may ask for or register components.
            void* (*pfnCharge)() = pc->pfnCharge;
            verrou.unlock();
            void* p = pfnCharge();
            verrou.lock();
            // The entry is searched for again because registrations made while the lock was
            // released may have erased it or moved the vector's elements.
            pc = pTrouve();
            // The object is stored just when the entry is still empty and still has the same
            // loader, so a replacement made meanwhile is kept. Two threads may both have run the
            // loader, which is why it must give the same object each time.
            if (pc != nullptr && pc->p == nullptr && pc->pfnCharge == pfnCharge) pc->p = p;
        }
        // After a failed load p is still null, so the next request runs the loader again.
        if (pc == nullptr || pc->p == nullptr) return nullptr;
        // The reference is added under the lock, before the pointer leaves, so vAddRef must not
        // call back into the component list. The cast from void* adjusts nothing: the registered
        // address must already be that of the interface.
        if (pc->bCompte) static_cast<IComposanteComptee*>(pc->p)->vAddRef();
        return pc->p;
    }
    // Objects of the module itself come from its provider, which adds the caller's reference.
    void* pGetObjetComposante(int nType, int, intptr_t, intptr_t, const char16_t*, intptr_t, CXError*) override {
        void* (*pfn)(int) = gpfnFournisseur.load();
        return pfn != nullptr ? pfn(nType) : nullptr;
    }
};

CAllocateur gclAllocateur;
CVersionHote gclVersionHote;
CServiceComposantes gclServiceComposantes;

// Words answered for sub-codes whose results the module does not use.
int gnServiceMuet[32];

std::mutex gmtxJournal;
std::vector<int>& tabSousCodes() {
    static auto* p = new std::vector<int>; // outlives every exit-time notice
    return *p;
}
std::atomic<int> gnAvis3052{0};
std::atomic<intptr_t> gnDernierAvis3052{0};
// One bit per sub-code from 0 to 31; a set bit makes Execution answer 0 for that service.
std::atomic<uint32_t> gdwRetires{0};

} // namespace

// Code 3052 just records a notice and answers 1, code 3053 hands out the service named by the
// sub-code, and any other code answers 0.
QXRT_API intptr_t Execution(intptr_t nCode, intptr_t nSousCode) {
    if (nCode == 3052) {
        ++gnAvis3052;
        gnDernierAvis3052 = nSousCode;
        return 1;
    }
    if (nCode != 3053) return 0;
    {
        std::lock_guard<std::mutex> verrou(gmtxJournal);
        // Logged before the withdrawal test, so refused and unknown sub-codes appear in the
        // journal too.
        tabSousCodes().push_back(int(nSousCode));
    }
    if (nSousCode >= 0 && nSousCode < 32 && (gdwRetires.load() & (1u << nSousCode))) return 0;
    switch (nSousCode) {
    case 9:
        // The cast to the interface comes before the conversion to an integer, because the
        // receiver turns the number straight back into an interface pointer.
        return gnVersionHote.load() > 0 ? reinterpret_cast<intptr_t>(static_cast<IVersionHote*>(&gclVersionHote))
                                        : 0;
    case 12:
        return reinterpret_cast<intptr_t>(qxrt_ServiceCaracteres());
    case 13:
        return reinterpret_cast<intptr_t>(static_cast<IAllocateurChaine*>(&gclAllocateur));
    case 7:
        return reinterpret_cast<intptr_t>(qxrt_ServiceComposantes());
    default:
        // These callers get a non-null address, which differs from the 0 of a withdrawn service;
        // each sub-code has its own word.
        if (nSousCode >= 0 && nSousCode < 32) return reinterpret_cast<intptr_t>(&gnServiceMuet[nSousCode]);
        return 0;
    }
}

QXRT_API int64_t qxrt_BlocsVivants() { return gnBlocsVivants.load(); }
QXRT_API void qxrt_EchecAllocationApres(int nSucces) { gnSuccesAvantEchec = nSucces; }
QXRT_API int qxrt_CodeErreurAllocation() { return kErreurMemoire; }
QXRT_API void* qxrt_AllocateurChaine() { return static_cast<IAllocateurChaine*>(&gclAllocateur); }

// The lock covers the sub-code list. Notices of 3052 are counted without it, so one that arrives
// during a reset may land before or after it.
QXRT_API void qxrt_RazJournal() {
    std::lock_guard<std::mutex> verrou(gmtxJournal);
    tabSousCodes().clear();
    gnAvis3052 = 0;
    gnDernierAvis3052 = 0;
}

QXRT_API int qxrt_SousCodes(int* pnSousCodes, int nMax) {
    std::lock_guard<std::mutex> verrou(gmtxJournal);
    const auto& tab = tabSousCodes();
    for (int i = 0; i < nMax && i < int(tab.size()); i++) pnSousCodes[i] = tab[size_t(i)];
    // The full count, even when fewer were copied: with five logged and nMax 3, three are written
    // and 5 is answered. Passing nMax 0 asks for the count alone, and the array is then not
    // touched.
    return int(tab.size());
}

QXRT_API int qxrt_NbAvis3052() { return gnAvis3052.load(); }
QXRT_API intptr_t qxrt_DernierAvis3052() { return gnDernierAvis3052.load(); }

QXRT_API void* qxrt_ServiceComposantes() { return static_cast<IServiceComposantes*>(&gclServiceComposantes); }
QXRT_API void* qxrt_ServiceCaracteres() { return static_cast<IServiceCaracteres*>(&qxrt::clServiceCaracteres()); }

QXRT_API void qxrt_RetireService(int nSousCode, int bRetire) {
    if (nSousCode < 0 || nSousCode >= 32) return;
    if (bRetire)
        gdwRetires |= (1u << nSousCode);
    else
        gdwRetires &= ~(1u << nSousCode);
}

namespace {
// Keeps at most one entry per number and name. The version is not part of the match, so
// registering version 62 replaces version 61. The old object is dropped from the list without a
// release call.
void vEnregistre(int nNumero, int nVersion, const char16_t* pszNom, void* p, bool bCompte,
                 void* (*pfnCharge)() = nullptr) {
    std::u16string sNom = pszNom ? std::u16string(pszNom) : std::u16string();
    std::lock_guard<std::mutex> verrou(gmtxComposantes);
    auto& tab = tabComposantes();
    for (auto it = tab.begin(); it != tab.end(); ++it) {
        if (it->nNumero == nNumero && it->sNom == sNom) {
            tab.erase(it);
            break;
        }
    }
    // With neither an object nor a loader the erase above is all that happens, which is how a
    // component is withdrawn.
    if (p != nullptr || pfnCharge != nullptr)
        tab.push_back({nNumero, nVersion, std::move(sNom), p, bCompte, pfnCharge});
}
} // namespace

QXRT_API void qxrt_EnregistreComposante(int nNumero, int nVersion, const char16_t* pszNom, void* p) {
    vEnregistre(nNumero, nVersion, pszNom, p, false);
}
QXRT_API void qxrt_EnregistreComposanteComptee(int nNumero, int nVersion, const char16_t* pszNom, void* p) {
    vEnregistre(nNumero, nVersion, pszNom, p, true);
}

QXRT_API void qxrt_EnregistreComposanteDifferee(int nNumero, int nVersion, const char16_t* pszNom,
                                                void* (*pfnCharge)(), int bCompte) {
    vEnregistre(nNumero, nVersion, pszNom, nullptr, bCompte != 0, pfnCharge);
}

QXRT_API void qxrt_EnregistreFournisseurObjets(void* (*pfnFournisseur)(int)) { gpfnFournisseur = pfnFournisseur; }

QXRT_API void qxrt_FixeVersionHote(int nVersion) { gnVersionHote = nVersion; }
QXRT_API void qxrt_FixeCodePage(int nCodePage) { qxrt::clServiceCaracteres().vFixeCodePage(nCodePage); }
QXRT_API void qxrt_FixeLangue(int nLangue) { qxrt::clServiceCaracteres().vFixeLangue(nLangue); }

// Leaves registered components, the object provider and the count of live blocks as they are.
QXRT_API void qxrt_Reinitialise() {
    qxrt_RazJournal();
    gnSuccesAvantEchec = -1;
    gdwRetires = 0;
    gnVersionHote = 2;
    qxrt::clServiceCaracteres().vFixeCodePage(1252);
    qxrt::clServiceCaracteres().vFixeLangue(0);
}
