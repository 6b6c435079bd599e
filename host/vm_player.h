// Plays the language VM around the module, exactly as the VM does: it hands the module its
// entry points (bInitQSConvFromVM / bInitQSCalcFromVM), reads the component descriptor
// through InfoComposante, makes the library object with the descriptor's factory, and calls
// a language function through the function table's entry point with a call context and
// argument records of the VM stand-in; before each call it sets the call context
// (pSetContexteAppel), after it reads the error object (pGetErreur).
//
//   qxvm::CJoueurVM clJoueur(qxvm::stENTREESMODULE::depuis(hModule), hVM);
//   if (!clJoueur.bDemarre(&sErreur)) ...
//   qxvm::stRESULTAT st = clJoueur.appelle(3, {qxvm::stARGUMENT::texteW(u"a  b")});
//   st.sTexteW; st.nEtat; st.sMessage;
//
// Header only: it calls nothing of the module but its exports, virtual operations and inline
// readers, so it serves the host (module loaded with dlopen) and the tests (static library)
// alike. hVM is the VM stand-in's library handle (libqxvm.so).
#pragma once
#include <dlfcn.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/xerror.h"
#include "module/composante.h"
#include "module/library.h"
#include "module/vm.h"

namespace qxvm {

// The module's exports the VM calls.
struct stENTREESMODULE {
    intptr_t (*pfnInfoComposante)(int, int) = nullptr;
    void* (*pfnQueryProxy)(int) = nullptr;
    BOOL (*pfnInitConversions)(void*, int, int) = nullptr;
    BOOL (*pfnInitCalculs)(void*, int, int) = nullptr;

    bool bComplet() const {
        return pfnInfoComposante != nullptr && pfnQueryProxy != nullptr && pfnInitConversions != nullptr &&
               pfnInitCalculs != nullptr;
    }
    // From a loaded module's exports.
    static stENTREESMODULE depuis(void* hModule) {
        stENTREESMODULE st;
        if (hModule == nullptr) return st;
        st.pfnInfoComposante = reinterpret_cast<intptr_t (*)(int, int)>(dlsym(hModule, "InfoComposante"));
        st.pfnQueryProxy = reinterpret_cast<void* (*)(int)>(dlsym(hModule, "pQueryProxy"));
        st.pfnInitConversions = reinterpret_cast<BOOL (*)(void*, int, int)>(dlsym(hModule, "bInitQSConvFromVM"));
        st.pfnInitCalculs = reinterpret_cast<BOOL (*)(void*, int, int)>(dlsym(hModule, "bInitQSCalcFromVM"));
        return st;
    }
};

// One argument as the VM hands it: a wide text (types 122 and 131), a value record (77) or a
// 32-bit integer (8).
struct stARGUMENT {
    enum eGENRE { kTexteW, kValeur, kEntier } nGenre = kTexteW;
    std::u16string sTexte;
    bool bTexteNul = false;
    int nTypeValeur = 0;
    std::string sOctets;
    bool bSansDonnees = false; // a value record whose first word is null
    int32_t nEntier = 0;
    // Held by the caller instead of sTexte / sOctets when set, for the call's length: a wide
    // text ending with a null unit, or a value's bytes.
    const char16_t* pTexteExterne = nullptr;
    const char* pOctetsExternes = nullptr;
    size_t nOctetsExternes = 0;

    static stARGUMENT texteW(std::u16string_view s) {
        stARGUMENT st;
        st.sTexte = s;
        return st;
    }
    static stARGUMENT texteNul() {
        stARGUMENT st;
        st.bTexteNul = true;
        return st;
    }
    // A value record over these bytes (type 16: UTF-16 units as bytes; 19: 8-bit text; 28: a
    // binary buffer, possibly of 0 bytes).
    static stARGUMENT valeur(int nType, std::string_view sOctets) {
        stARGUMENT st;
        st.nGenre = kValeur;
        st.nTypeValeur = nType;
        st.sOctets = sOctets;
        return st;
    }
    static stARGUMENT valeurW(std::u16string_view s) {
        return valeur(kTypeVMChaineW, std::string_view(reinterpret_cast<const char*>(s.data()), s.size() * 2));
    }
    static stARGUMENT valeurSansDonnees(int nType) {
        stARGUMENT st = valeur(nType, {});
        st.bSansDonnees = true;
        return st;
    }
    static stARGUMENT entier(int32_t n) {
        stARGUMENT st;
        st.nGenre = kEntier;
        st.nEntier = n;
        return st;
    }
};

// What one call gave: the result as the VM kept it, and the library's error object after it.
struct stRESULTAT {
    bool bAppele = false;    // an overload matched and its entry ran
    std::string sEchec;      // why not, when it did not
    int nRetour = -1;        // the entry's answer
    int nResultats = 0;      // result-setter calls during the call
    int nType = -1;          // type code handed with the result
    bool bHandleContexte = false; // the result came back with the call context's handle
    int nTypeMot = -1;       // a CAny result's type word
    std::u16string sTexteW;  // wide result (or a CAny holding wide text)
    std::string sOctets;     // 8-bit result (or a CAny holding 8-bit text)
    // The same where the VM keeps them, valid until the next call or the VM's stop; the two
    // copies above are made only when the player copies results (the default).
    const char16_t* pTexteW = nullptr;
    size_t nTexteW = 0;
    const char* pOctets = nullptr;
    size_t nOctets = 0;
    LONG nEtat = 0;          // error object: 1 no error
    DWORD nIdentifiant = 0;
    std::u16string sMessage;
    std::u16string sDetail;

    bool bSucces() const { return bAppele && nEtat == kEtatSansErreur; }
};

class CJoueurVM {
public:
    CJoueurVM(const stENTREESMODULE& stEntrees, void* hVM) : m_stEntrees(stEntrees), m_hVM(hVM) {}
    CJoueurVM(const CJoueurVM&) = delete;
    CJoueurVM& operator=(const CJoueurVM&) = delete;
    ~CJoueurVM() { vArrete(); }

    // The VM's start: entry points, descriptor, library object, call context.
    bool bDemarre(std::string* psErreur = nullptr) {
        auto echec = [&](const char* psz) {
            if (psErreur != nullptr) *psErreur = psz;
            vArrete();
            return false;
        };
        if (!m_stEntrees.bComplet()) return echec("the module lacks an entry point the VM calls");
        if (!bResoutVM()) return echec("the VM stand-in lacks a control entry");
        m_bConversions = m_stEntrees.pfnInitConversions(m_hVM, 2, 2) != 0;
        m_bCalculs = m_stEntrees.pfnInitCalculs(m_hVM, 2, 2) != 0;
        if (m_stEntrees.pfnInfoComposante(0, 0) != 16) return echec("InfoComposante(0) is not 16");
        m_pstDescripteur = reinterpret_cast<const stDESCRIPTEURCOMPOSANTE*>(m_stEntrees.pfnInfoComposante(33, 0));
        if (m_pstDescripteur == nullptr || m_pstDescripteur->nTaille != intptr_t(sizeof(stDESCRIPTEURCOMPOSANTE)))
            return echec("no component descriptor");
        m_pastFonctions = reinterpret_cast<const stDESCRIPTEURFONCTION*>(m_stEntrees.pfnInfoComposante(21, 0));
        m_nFonctions = int(m_stEntrees.pfnInfoComposante(22, 0));
        if (m_pastFonctions == nullptr || m_nFonctions <= 0) return echec("no function table");
        if (m_pstDescripteur->pfnCreeLibrairie == nullptr) return echec("no library factory");
        m_pLibrairie = m_pstDescripteur->pfnCreeLibrairie();
        if (m_pLibrairie == nullptr) return echec("the library object could not be made");
        if (!m_pLibrairie->bInit()) return echec("the library object refused to start");
        m_pstContexte = m_pfnNouveauContexte();
        if (m_pstContexte == nullptr) return echec("no call context");
        return true;
    }

    void vArrete() {
        if (m_pLibrairie != nullptr) {
            m_pLibrairie->vTerm();
            m_pLibrairie->vLibere();
            m_pLibrairie = nullptr;
        }
        if (m_pstContexte != nullptr) m_pfnLibereContexte(m_pstContexte);
        m_pstContexte = nullptr;
    }

    bool bConversionsPrises() const { return m_bConversions; } // bInitQSConvFromVM answered 1
    bool bCalculsPris() const { return m_bCalculs; }          // bInitQSCalcFromVM answered 1
    const stDESCRIPTEURCOMPOSANTE* pDescripteur() const { return m_pstDescripteur; }
    const stDESCRIPTEURFONCTION* pFonctions() const { return m_pastFonctions; }
    int nFonctions() const { return m_nFonctions; }
    IQSLibrary* pLibrairie() const { return m_pLibrairie; }
    stCONTEXTEAPPEL* pContexte() const { return m_pstContexte; }
    void vFixeModeTexte(int n) { m_pfnFixeModeTexte(m_pstContexte, n); }
    // false: results are read where the VM keeps them (stRESULTAT's pTexteW and pOctets),
    // without a copy, for a host that writes them out at once.
    void vFixeCopieResultats(bool b) { m_bCopieResultats = b; }
    void vFixeFlagContexte(int n) { m_pfnFixeFlagContexte(m_pstContexte, n); }

    const stDESCRIPTEURFONCTION* pFonction(int nNumero) const {
        for (int i = 0; i < m_nFonctions; i++)
            if (m_pastFonctions[i].nNumero == nNumero) return &m_pastFonctions[i];
        return nullptr;
    }
    const stSURCHARGEFONCTION* pSurcharge(int nNumero, int nArguments) const {
        const stDESCRIPTEURFONCTION* pst = pFonction(nNumero);
        if (pst == nullptr || pst->pSurcharges == nullptr) return nullptr;
        for (int i = 0; i < nSurchargesDe(pst->dwIdentifiant); i++)
            if (pst->pSurcharges[i].nArguments == nArguments) return &pst->pSurcharges[i];
        return nullptr;
    }

    // Calls the overload of function nNumero that takes these arguments.
    stRESULTAT appelle(int nNumero, const std::vector<stARGUMENT>& tabArguments) {
        stRESULTAT st;
        if (m_pLibrairie == nullptr || m_pstContexte == nullptr) {
            st.sEchec = "the VM is not started";
            return st;
        }
        const stSURCHARGEFONCTION* pstSurcharge = pSurcharge(nNumero, int(tabArguments.size()));
        if (pstSurcharge == nullptr || pstSurcharge->pfnEntree == nullptr || pstSurcharge->pnTypes == nullptr) {
            st.sEchec = "no overload of that function takes that many arguments";
            return st;
        }
        size_t n = tabArguments.size();
        std::vector<const char16_t*> tabTextes(n, nullptr);
        std::vector<stVALEURVM*> tabValeurs(n, nullptr);
        std::vector<int32_t> tabEntiers(n, 0);
        std::vector<void*> tabPointeurs(n, nullptr);
        bool bPret = true;
        for (size_t i = 0; i < n && bPret; i++) {
            const stARGUMENT& a = tabArguments[i];
            int nTypeAttendu = pstSurcharge->pnTypes[i + 1];
            switch (a.nGenre) {
            case stARGUMENT::kTexteW:
                bPret = nTypeAttendu == kTypeVMTexteW || nTypeAttendu == kTypeVMTexteW2;
                tabTextes[i] = a.bTexteNul ? nullptr : a.pTexteExterne != nullptr ? a.pTexteExterne : a.sTexte.c_str();
                tabPointeurs[i] = &tabTextes[i];
                break;
            case stARGUMENT::kValeur:
                bPret = nTypeAttendu == kTypeVMValeur;
                if (a.pOctetsExternes != nullptr)
                    tabValeurs[i] = m_pfnNouvelleValeur(a.nTypeValeur, a.pOctetsExternes, int(a.nOctetsExternes));
                else
                    tabValeurs[i] = m_pfnNouvelleValeur(a.nTypeValeur, a.bSansDonnees ? nullptr : a.sOctets.data(),
                                                        int(a.sOctets.size()));
                bPret = bPret && tabValeurs[i] != nullptr;
                tabPointeurs[i] = tabValeurs[i];
                break;
            case stARGUMENT::kEntier:
                bPret = nTypeAttendu == kTypeVMEntier;
                tabEntiers[i] = a.nEntier;
                tabPointeurs[i] = &tabEntiers[i];
                break;
            }
        }
        if (!bPret) {
            st.sEchec = "an argument does not match the overload's type list";
        } else {
            m_pfnEffaceResultat(m_pstContexte);
            m_pLibrairie->pSetContexteAppel(m_pstContexte);
            st.nRetour = pstSurcharge->pfnEntree(m_pstContexte, m_pLibrairie, tabPointeurs.data());
            st.bAppele = true;
            vLitResultat(st);
        }
        for (stVALEURVM* p : tabValeurs) m_pfnLibereValeur(p);
        return st;
    }

private:
    template <typename T> bool bSymbole(const char* psz, T& pfn) {
        pfn = reinterpret_cast<T>(dlsym(m_hVM, psz));
        return pfn != nullptr;
    }
    bool bResoutVM() {
        if (m_hVM == nullptr) return false;
        return bSymbole("qxvm_NouveauContexte", m_pfnNouveauContexte) &&
               bSymbole("qxvm_LibereContexte", m_pfnLibereContexte) &&
               bSymbole("qxvm_FixeModeTexte", m_pfnFixeModeTexte) &&
               bSymbole("qxvm_FixeFlagContexte", m_pfnFixeFlagContexte) &&
               bSymbole("qxvm_EffaceResultat", m_pfnEffaceResultat) &&
               bSymbole("qxvm_NbResultats", m_pfnNbResultats) && bSymbole("qxvm_TypeResultat", m_pfnTypeResultat) &&
               bSymbole("qxvm_HandleResultat", m_pfnHandleResultat) &&
               bSymbole("qxvm_TypeMotResultat", m_pfnTypeMotResultat) &&
               bSymbole("qxvm_ResultatW", m_pfnResultatW) && bSymbole("qxvm_ResultatA", m_pfnResultatA) &&
               bSymbole("qxvm_NouvelleValeur", m_pfnNouvelleValeur) &&
               bSymbole("qxvm_LibereValeur", m_pfnLibereValeur);
    }
    void vLitResultat(stRESULTAT& st) {
        st.nResultats = m_pfnNbResultats(m_pstContexte);
        st.nType = m_pfnTypeResultat(m_pstContexte);
        st.bHandleContexte = m_pfnHandleResultat(m_pstContexte) == m_pstContexte->hResultat;
        st.nTypeMot = m_pfnTypeMotResultat(m_pstContexte);
        int n = 0;
        st.pTexteW = m_pfnResultatW(m_pstContexte, &n);
        st.nTexteW = size_t(n);
        st.pOctets = m_pfnResultatA(m_pstContexte, &n);
        st.nOctets = size_t(n);
        if (m_bCopieResultats) {
            st.sTexteW.assign(st.pTexteW, st.nTexteW);
            st.sOctets.assign(st.pOctets, st.nOctets);
        }
        const CXError* pclErreur = m_pLibrairie->pGetErreur();
        if (pclErreur != nullptr) {
            st.nEtat = pclErreur->nGetEtat();
            st.nIdentifiant = pclErreur->nGetIdentifiant();
            st.sMessage = pclErreur->pszGetMessage();
            st.sDetail = pclErreur->pszGetDetail();
        }
    }

    stENTREESMODULE m_stEntrees;
    void* m_hVM = nullptr;
    bool m_bConversions = false;
    bool m_bCalculs = false;
    bool m_bCopieResultats = true;
    const stDESCRIPTEURCOMPOSANTE* m_pstDescripteur = nullptr;
    const stDESCRIPTEURFONCTION* m_pastFonctions = nullptr;
    int m_nFonctions = 0;
    IQSLibrary* m_pLibrairie = nullptr;
    stCONTEXTEAPPEL* m_pstContexte = nullptr;

    stCONTEXTEAPPEL* (*m_pfnNouveauContexte)() = nullptr;
    void (*m_pfnLibereContexte)(stCONTEXTEAPPEL*) = nullptr;
    void (*m_pfnFixeModeTexte)(stCONTEXTEAPPEL*, int) = nullptr;
    void (*m_pfnFixeFlagContexte)(stCONTEXTEAPPEL*, int) = nullptr;
    void (*m_pfnEffaceResultat)(stCONTEXTEAPPEL*) = nullptr;
    int (*m_pfnNbResultats)(const stCONTEXTEAPPEL*) = nullptr;
    int (*m_pfnTypeResultat)(const stCONTEXTEAPPEL*) = nullptr;
    intptr_t (*m_pfnHandleResultat)(const stCONTEXTEAPPEL*) = nullptr;
    int (*m_pfnTypeMotResultat)(const stCONTEXTEAPPEL*) = nullptr;
    const char16_t* (*m_pfnResultatW)(const stCONTEXTEAPPEL*, int*) = nullptr;
    const char* (*m_pfnResultatA)(const stCONTEXTEAPPEL*, int*) = nullptr;
    stVALEURVM* (*m_pfnNouvelleValeur)(int, const void*, int) = nullptr;
    void (*m_pfnLibereValeur)(stVALEURVM*) = nullptr;
};

} // namespace qxvm
