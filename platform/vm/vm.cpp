// VM stand-in: the call context's object with its result setter, value records for
// arguments, and the VM entry points the module takes by name when the VM initialises it.
#include "platform/vm/qxvm.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "foundation/records.h"
#include "foundation/services.h"
#include "platform/runtime/qxruntime.h"

namespace {

// Plays the VM's side for the module: keeps the results that language entries hand over, builds
// argument values, converts values to 8-bit text and serves named resources. Strings travel as
// pointers to blocks whose header, just before the bytes, carries a holder count and a byte
// length; the last holder to leave frees the block. A context goes from qxvm_NouveauContexte
// through the module's entry to vSetResultat, then to the result readers, whose pointers last
// until the next result, clear or release. The conversion log and the resource table each have
// their own mutex.
stENTETEBLOC* pEntete(const void* pDonnees) {
    return reinterpret_cast<stENTETEBLOC*>(static_cast<char*>(const_cast<void*>(pDonnees)) - sizeof(stENTETEBLOC));
}

IAllocateurChaine* pAllocateur() { return static_cast<IAllocateurChaine*>(qxrt_AllocateurChaine()); }

// A block of the runtime's allocator holding the bytes, two zero bytes after them.
void* pNouveauBloc(const void* pDonnees, int nOctets) {
    if (nOctets < 0) nOctets = 0;
    void* p = nullptr;
    if (pAllocateur()->nAlloue(&p, nOctets, 0) != 0 || p == nullptr) return nullptr;
    if (nOctets > 0) std::memcpy(p, pDonnees, size_t(nOctets));
    // Together the two zeros form one wide terminator, so the same block serves 8-bit and wide
    // text. They are written as bytes, which also works after an odd length.
    static_cast<char*>(p)[nOctets] = 0;
    static_cast<char*>(p)[nOctets + 1] = 0;
    // Leaves the terminators out: the three wide characters "abc" are recorded as 6 bytes, which
    // pszW halves back to 3.
    pEntete(p)->nLongueur = uint32_t(nOctets);
    return p;
}

// Drops one holder of a block, as the module's strings do.
void vLibereBloc(void* p) {
    if (p == nullptr) return;
    // The count is a plain int32_t in a header shared with the module's strings, hence an atomic
    // view of it here.
    std::atomic_ref<int32_t> nCompteur(pEntete(p)->nCompteur);
    // fetch_sub answers the count before the subtraction, so 1 means that this was the last
    // holder.
    if (nCompteur.fetch_sub(1) == 1) pAllocateur()->vLibere(p);
}

// Owns the call context it exposes: callers see only the address of m_st, and m_st.pContexte leads
// back to the object. At most one of the four result stores (two held blocks, two copied strings)
// is filled at a time, because vSetResultat empties them all before it fills one.
class CContexteVM final : public IContexteVM {
public:
    CContexteVM() {
        static std::atomic<intptr_t> gnHandle{0x51000};
        // The counter is shared by all contexts and incremented first, so the handles run 0x51001,
        // 0x51002 and so on, and tests can tell which context a result came back with.
        m_st = {this, 0, 0, 0, ++gnHandle};
    }
    void vSetResultat(intptr_t hResultat, const void* pValeur, int nType) override {
        // Keeps the number of results, which the next line raises. The old block can be dropped
        // before the new one is held, even when they are the same, because the caller still has
        // its own reference during the call.
        vEfface(false);
        m_nResultats++;
        m_nType = nType;
        m_hResultat = hResultat;
        // A null value still counts as a result, with its type and handle, but leaves no text.
        if (pValeur == nullptr) return;
        switch (nType) {
        case kTypeVMChaineW:
        case kTypeVMResultatW:
        case kTypeVMResultatW2: {
            // The string's block is held, not copied: blocks cross the boundary as they are.
            auto* psz = *static_cast<const char16_t* const*>(pValeur);
            // pValeur is the address of the string object, whose first word points to the
            // characters. If that word is null, no block is held and pszW answers the emptied
            // m_sW.
            if (psz != nullptr) m_pBlocW = static_cast<const char16_t*>(pTiens(psz));
            break;
        }
        case kTypeVMChaineA: {
            auto* psz = *static_cast<const char* const*>(pValeur);
            if (psz != nullptr) m_pBlocA = static_cast<const char*>(pTiens(psz));
            break;
        }
        case kTypeVMAny: {
            IAnyVM* p = pImplAnyVM(const_cast<void*>(pValeur));
            m_nTypeMot = p->wGetTypeMot();
            const char16_t* pszW = nullptr;
            const char* pszA = nullptr;
            int n = 0;
            // Wide text is tried first, and 8-bit text only when a step of the wide attempt fails;
            // 0 means success. The text is copied here, unlike the string cases above, because it
            // is read through the caller's holder and no block of it is held.
            if (p->nGetTexteW(&pszW) == 0 && pszW != nullptr && p->nGetLongueurTexte(&n) == 0)
                m_sW.assign(pszW, size_t(n));
            else if (p->nGetTexteA(&pszA) == 0 && pszA != nullptr && p->nGetLongueurTexte(&n) == 0)
                m_sA.assign(pszA, size_t(n));
            break;
        }
        default:
            break;
        }
    }
    int nGetModeTexte() override { return m_nModeTexte; }
    int nGetFlagContexte() override { return m_nFlag; }

    // With true, the number of results restarts too, as qxvm_EffaceResultat needs; with false it
    // goes on, so that several results handed over during one call can be counted.
    void vEfface(bool bCompteur) {
        if (bCompteur) m_nResultats = 0;
        m_nType = -1;
        m_nTypeMot = -1;
        m_hResultat = 0;
        // The dropped value's storage goes with it: a copy held until the next result would
        // stay through the next call.
        std::u16string().swap(m_sW);
        std::string().swap(m_sA);
        vLibereBloc(const_cast<char16_t*>(m_pBlocW));
        vLibereBloc(const_cast<char*>(m_pBlocA));
        // Without these resets, the next call, at the latest the one in the destructor, would drop
        // the same holder a second time.
        m_pBlocW = nullptr;
        m_pBlocA = nullptr;
    }

    stCONTEXTEAPPEL m_st;
    int m_nModeTexte = 0;
    int m_nFlag = 0;
    int m_nResultats = 0;
    int m_nType = -1;
    int m_nTypeMot = -1;
    intptr_t m_hResultat = 0;
    std::u16string m_sW;
    std::string m_sA;
    const char16_t* m_pBlocW = nullptr; // a held string block, in place of m_sW
    const char* m_pBlocA = nullptr;     // in place of m_sA
    ~CContexteVM() { vEfface(false); }

    // One more holder of a string block.
    static const void* pTiens(const void* p) {
        std::atomic_ref<int32_t> nCompteur(pEntete(p)->nCompteur);
        nCompteur.fetch_add(1);
        return p;
    }
    const char16_t* pszW(int* pn) const {
        if (m_pBlocW != nullptr) {
            if (pn != nullptr) *pn = nLongueurBlocVM(m_pBlocW) / 2;
            return m_pBlocW;
        }
        if (pn != nullptr) *pn = int(m_sW.size());
        return m_sW.c_str();
    }
    const char* pszA(int* pn) const {
        if (m_pBlocA != nullptr) {
            if (pn != nullptr) *pn = nLongueurBlocVM(m_pBlocA);
            return m_pBlocA;
        }
        if (pn != nullptr) *pn = int(m_sA.size());
        return m_sA.c_str();
    }
};

// The cast is unchecked, so pst must come from qxvm_NouveauContexte. A null context gives a null
// object, which the control functions below answer with defaults or ignore.
CContexteVM* pObjet(const stCONTEXTEAPPEL* pst) {
    return pst != nullptr ? static_cast<CContexteVM*>(pst->pContexte) : nullptr;
}

// Guards the four journal variables below, so that a reader gets the type, options and result of
// one and the same conversion.
std::mutex gmtxJournal;
int gnConversions = 0;
int gnDernierType = -1;
int gnDernieresOptions = 0;
int gnDernierResultat = 0;

// Failure codes have to be 100 or more, since callers take anything below 100 as success.
[[maybe_unused]] constexpr int kConversionImpossible = 101;
[[maybe_unused]] constexpr int kConversionMemoire = 102;

// Copies the bytes instead of dereferencing a cast pointer, so the value area needs no particular
// alignment.
template <class T> T lit(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Wide text as 8 bits: Latin-1 units as they are, anything else '?'.
void vAjouteLatin1(std::string& s, const char16_t* p, size_t n) {
    // Stops at n or at a zero unit, whichever comes first, so n may be a field width or no limit
    // at all. U+00E9 becomes the byte E9, U+20AC becomes '?', and a surrogate pair gives two '?'.
    for (size_t i = 0; i < n && p[i] != 0; i++) s += p[i] < 0x100 ? char(p[i]) : '?';
}

// The value of a holder's value area as text; false for a type this VM does not convert.
[[maybe_unused]] bool bVersTexte(const void* pValeur, int nType, std::string& s) {
    char sz[64];
    // A missing value is accepted only for the "none" type, where it converts to empty text.
    if (pValeur == nullptr) return nType == kTypeAnyAucun;
    switch (nType) {
    case kTypeAnyBOOL: s = lit<int32_t>(pValeur) != 0 ? "1" : "0"; return true;
    case kTypeAnyUI1: std::snprintf(sz, sizeof sz, "%u", unsigned(lit<uint8_t>(pValeur))); break;
    case kTypeAnyUI2: std::snprintf(sz, sizeof sz, "%u", unsigned(lit<uint16_t>(pValeur))); break;
    case kTypeAnyUI4:
    case kTypeAnyUIX: std::snprintf(sz, sizeof sz, "%" PRIu32, lit<uint32_t>(pValeur)); break;
    case kTypeAnyUI8: std::snprintf(sz, sizeof sz, "%" PRIu64, lit<uint64_t>(pValeur)); break;
    case kTypeAnyI1: std::snprintf(sz, sizeof sz, "%d", int(lit<int8_t>(pValeur))); break;
    case kTypeAnyI2: std::snprintf(sz, sizeof sz, "%d", int(lit<int16_t>(pValeur))); break;
    case kTypeAnyI4:
    case kTypeAnyI4Bis: std::snprintf(sz, sizeof sz, "%" PRId32, lit<int32_t>(pValeur)); break;
    case kTypeAnyI8:
    case kTypeAnyDUREE: std::snprintf(sz, sizeof sz, "%" PRId64, lit<int64_t>(pValeur)); break;
    // 9 significant digits for a float and 17 for a double are enough to read back exactly the
    // same value.
    case kTypeAnyR4: std::snprintf(sz, sizeof sz, "%.9g", double(lit<float>(pValeur))); break;
    case kTypeAnyR8: std::snprintf(sz, sizeof sz, "%.17g", lit<double>(pValeur)); break;
    case kTypeAnyChaineW:
    case kTypeAnyChaineW148:
    case kTypeAnyChaineW149: {
        auto* psz = lit<const char16_t*>(pValeur);
        if (psz != nullptr) vAjouteLatin1(s, psz, size_t(nLongueurBlocVM(psz)) / 2);
        return true;
    }
    case kTypeAnyPSTRW: {
        auto* psz = lit<const char16_t*>(pValeur);
        // This type is a bare pointer with no block header to give a length, so only the
        // terminating zero ends the copy.
        if (psz != nullptr) vAjouteLatin1(s, psz, SIZE_MAX);
        return true;
    }
    // The characters sit in the value area itself, not behind a pointer: up to 8 for a date, 9 for
    // a time and 1 for a character, with no terminator needed when the field is full.
    case kTypeAnyDATEW: vAjouteLatin1(s, static_cast<const char16_t*>(pValeur), 8); return true;
    case kTypeAnyTIMEW: vAjouteLatin1(s, static_cast<const char16_t*>(pValeur), 9); return true;
    case kTypeAnyCARW: vAjouteLatin1(s, static_cast<const char16_t*>(pValeur), 1); return true;
    default: return false;
    }
    s = sz;
    return true;
}

} // namespace

// ---- The VM's exports that the module takes by name

#ifndef QXVM_INCOMPLET
QXVM_API int nConversionDepassementExt(const void* pValeur, int nType, void* pDestination, int nTypeDestination,
                                       int, int nOptions) {
    int nResultat = 0;
    std::string s;
    // The only destination served is an 8-bit string. On a refusal, *pDestination is neither read
    // nor changed.
    if (pDestination == nullptr || nTypeDestination != kTypeAnyChaineA || !bVersTexte(pValeur, nType, s)) {
        nResultat = kConversionImpossible;
    } else {
        // Empty text is stored as a null pointer, not as an empty block, so a null p is a memory
        // failure only when s has characters.
        void* p = s.empty() ? nullptr : pNouveauBloc(s.data(), int(s.size()));
        if (!s.empty() && p == nullptr) {
            nResultat = kConversionMemoire;
        } else {
            void** pp = static_cast<void**>(pDestination);
            // The destination must already hold null or a valid block, since its old content is
            // released here. That happens only once the new block exists, so a memory failure
            // leaves the old string in place.
            vLibereBloc(*pp);
            *pp = p;
        }
    }
    // Taken after the conversion, so only the journal is serialised. Failed conversions are logged
    // as well.
    std::lock_guard<std::mutex> verrou(gmtxJournal);
    gnConversions++;
    gnDernierType = nType;
    gnDernieresOptions = nOptions;
    gnDernierResultat = nResultat;
    return nResultat;
}
#endif

QXVM_API void FinConversion() {}

// Calculation entries: the module only takes them; none is called.
#define QXVM_CALCUL(nom) \
    QXVM_API int nom() { return 0; }
// These six exist in every build. The entries in the #ifndef below disappear when QXVM_INCOMPLET
// is defined, as does nConversionDepassementExt, and a lookup by name then finds nothing.
QXVM_CALCUL(bCanCompareEx)
QXVM_CALCUL(wAjouteEx)
QXVM_CALCUL(wSoustraitEx)
QXVM_CALCUL(wMultiplieEx)
QXVM_CALCUL(wDiviseEx)
QXVM_CALCUL(wModuloEx)
#ifndef QXVM_INCOMPLET
QXVM_CALCUL(nComparaisonEx)
QXVM_CALCUL(nEgaliteEx)
QXVM_CALCUL(nSuperieurEx)
QXVM_CALCUL(nInferieurEx)
QXVM_CALCUL(nPresqueEgalEx)
QXVM_CALCUL(nSoupleEgalEx)
QXVM_CALCUL(nCommenceParEx)
QXVM_CALCUL(nCommenceParSoupleEx)
QXVM_CALCUL(nCommenceParTresSoupleEx)
QXVM_CALCUL(nContientEx)
QXVM_CALCUL(nContientSoupleEx)
QXVM_CALCUL(nContientTresSoupleEx)
QXVM_CALCUL(nTermineParEx)
QXVM_CALCUL(nTermineParSoupleEx)
QXVM_CALCUL(nTermineParTresSoupleEx)
QXVM_CALCUL(nETLogiqueEx)
QXVM_CALCUL(nOULogiqueEx)
QXVM_CALCUL(nNONLogiqueEx)
QXVM_CALCUL(nNegationEx)
QXVM_CALCUL(nAdditionEx)
QXVM_CALCUL(nSoustractionEx)
QXVM_CALCUL(nMultiplicationEx)
QXVM_CALCUL(nDivisionEx)
QXVM_CALCUL(nModuloEx)
#endif

// ---- Control surface

QXVM_API stCONTEXTEAPPEL* qxvm_NouveauContexte() {
    // Answers null instead of throwing when memory runs out. The returned address lies inside the
    // object, so only qxvm_LibereContexte may free it.
    auto* p = new (std::nothrow) CContexteVM;
    return p != nullptr ? &p->m_st : nullptr;
}
// Deletes through the concrete class, because IContexteVM's destructor is protected and not
// virtual. A null context is accepted.
QXVM_API void qxvm_LibereContexte(stCONTEXTEAPPEL* pst) { delete pObjet(pst); }
QXVM_API void qxvm_FixeModeTexte(stCONTEXTEAPPEL* pst, int nMode) {
    if (auto* p = pObjet(pst)) p->m_nModeTexte = nMode;
}
QXVM_API void qxvm_FixeFlagContexte(stCONTEXTEAPPEL* pst, int nFlag) {
    if (auto* p = pObjet(pst)) p->m_nFlag = nFlag;
}
QXVM_API void qxvm_EffaceResultat(stCONTEXTEAPPEL* pst) {
    if (auto* p = pObjet(pst)) p->vEfface(true);
}
QXVM_API int qxvm_NbResultats(const stCONTEXTEAPPEL* pst) {
    auto* p = pObjet(pst);
    return p != nullptr ? p->m_nResultats : 0;
}
QXVM_API int qxvm_TypeResultat(const stCONTEXTEAPPEL* pst) {
    auto* p = pObjet(pst);
    return p != nullptr ? p->m_nType : -1;
}
QXVM_API intptr_t qxvm_HandleResultat(const stCONTEXTEAPPEL* pst) {
    auto* p = pObjet(pst);
    return p != nullptr ? p->m_hResultat : 0;
}
QXVM_API int qxvm_TypeMotResultat(const stCONTEXTEAPPEL* pst) {
    auto* p = pObjet(pst);
    return p != nullptr ? p->m_nTypeMot : -1;
}
QXVM_API const char16_t* qxvm_ResultatW(const stCONTEXTEAPPEL* pst, int* pnLongueur) {
    auto* p = pObjet(pst);
    if (p != nullptr) return p->pszW(pnLongueur);
    if (pnLongueur != nullptr) *pnLongueur = 0;
    return u"";
}
QXVM_API const char* qxvm_ResultatA(const stCONTEXTEAPPEL* pst, int* pnOctets) {
    auto* p = pObjet(pst);
    if (p != nullptr) return p->pszA(pnOctets);
    if (pnOctets != nullptr) *pnOctets = 0;
    return "";
}

QXVM_API stVALEURVM* qxvm_NouvelleValeur(int nType, const void* pDonnees, int nOctets) {
    // The record starts out pointing at the caller's data. For types that get no block it stays
    // that way, so the data must outlive the record.
    auto* pst = new (std::nothrow) stVALEURVM{pDonnees, WORD(nType)};
    if (pst == nullptr) return nullptr;
    bool bBloc = pDonnees != nullptr &&
                 (nType == kTypeVMChaineW || nType == kTypeVMChaineA || nType == kTypeVMBinaire);
    if (bBloc) {
        pst->pValeur = pNouveauBloc(pDonnees, nOctets);
        if (pst->pValeur == nullptr) {
            delete pst;
            return nullptr;
        }
    }
    return pst;
}
QXVM_API void qxvm_LibereValeur(stVALEURVM* pst) {
    if (pst == nullptr) return;
    // The same three types as in qxvm_NouvelleValeur, and the two lists must stay in step: a type
    // missing here would leak its block, and an extra one would treat the caller's own data as a
    // block. Records made without data pass null, which vLibereBloc ignores.
    bool bBloc = pst->wType == kTypeVMChaineW || pst->wType == kTypeVMChaineA || pst->wType == kTypeVMBinaire;
    if (bBloc) vLibereBloc(const_cast<void*>(pst->pValeur));
    delete pst;
}

QXVM_API int qxvm_NbConversions() {
    std::lock_guard<std::mutex> verrou(gmtxJournal);
    return gnConversions;
}
QXVM_API int qxvm_DerniereConversion(int* pnType, int* pnOptions) {
    std::lock_guard<std::mutex> verrou(gmtxJournal);
    if (pnType != nullptr) *pnType = gnDernierType;
    if (pnOptions != nullptr) *pnOptions = gnDernieresOptions;
    return gnDernierResultat;
}
// Declared ahead because the resource table it clears is defined further down.
void vOublieRessources();

QXVM_API void qxvm_Reinitialise() {
    // Still held while vOublieRessources takes the resource mutex. Code that needs both must lock
    // in this order, journal first, or two threads could block each other.
    std::lock_guard<std::mutex> verrou(gmtxJournal);
    gnConversions = 0;
    gnDernierType = -1;
    gnDernieresOptions = 0;
    gnDernierResultat = 0;
    vOublieRessources();
}

namespace {

struct stRESSOURCES {
    std::mutex mutex;
    std::map<std::u16string, std::string> table;
};
// An object of the library, not of the heap: the host unloads the VM, and a table on the heap
// would then be lost with the only pointer to it.
stRESSOURCES& ressources() {
    static stRESSOURCES s;
    return s;
}

class CComposanteVM final : public IComposanteVM {
public:
    int nGetVersion() override { return kVersionComposanteVM; }
    LONG vAddRef() override { return ++m_nCompteur; }
    LONG vRelease() override { return --m_nCompteur; }
    // The nReserve operations fill the places between vRelease and pResoutRessource, which callers
    // reach as the interface's eleventh virtual operation.
    int nReserve4() override { return 0; }
    int nReserve5() override { return 0; }
    int nReserve6() override { return 0; }
    int nReserve7() override { return 0; }
    int nReserve8() override { return 0; }
    int nReserve9() override { return 0; }
    int nReserve10() override { return 0; }
    const stREPONSERESSOURCE* pResoutRessource(const stREQUETERESSOURCE* pst) override {
        // Static and constant, so the answer outlives the call and threads can share it; the
        // caller frees nothing.
        static const stREPONSERESSOURCE stTrouve{0, 0, 1}, stAbsent{0, 0, 0};
        // The size word is tested first, so that the name and buffer of a record too short to
        // contain them are not read. Longer records are accepted.
        if (pst == nullptr || pst->dwTaille < sizeof(stREQUETERESSOURCE) || pst->pszNom == nullptr ||
            pst->pTampon == nullptr)
            return &stAbsent;
        // Held until the bytes are copied; otherwise qxvm_FixeRessource could replace or erase the
        // entry that the iterator points to.
        std::lock_guard<std::mutex> verrou(ressources().mutex);
        auto it = ressources().table.find(pst->pszNom);
        if (it == ressources().table.end()) return &stAbsent;
        auto* pTampon = static_cast<CSimpleBufferBase*>(pst->pTampon);
        pTampon->vRedimensionne(int(it->second.size()));
        // The size is read back to learn whether the buffer really took it. If not, nothing is
        // copied and the resource is reported as absent.
        if (pTampon->nGetTaille() != int(it->second.size())) return &stAbsent;
        std::memcpy(pTampon->pGetDonnees(), it->second.data(), it->second.size());
        return &stTrouve;
    }

private:
    std::atomic<LONG> m_nCompteur{1};
};

} // namespace

QXVM_API void* qxvm_ComposanteVM() {
    static auto* p = new CComposanteVM; // for the process
    return static_cast<IComposanteVM*>(p);
}

QXVM_API void qxvm_FixeRessource(const char16_t* pszNom, const void* pOctets, int nOctets) {
    if (pszNom == nullptr) return;
    std::lock_guard<std::mutex> verrou(ressources().mutex);
    // Zero bytes behind a non-null pointer are stored as an empty resource, which is still found;
    // only a null pointer or a negative size withdraws the name.
    if (pOctets == nullptr || nOctets < 0)
        ressources().table.erase(pszNom);
    else
        ressources().table[pszNom] = std::string(static_cast<const char*>(pOctets), size_t(nOctets));
}

void vOublieRessources() {
    std::lock_guard<std::mutex> verrou(ressources().mutex);
    ressources().table.clear();
}
