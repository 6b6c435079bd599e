// The error object that every failure the module reports is recorded in, the module
// descriptor that names the module in every raised error, and the error definition table.
//
//   vLeveErreurModule(pclErreur, &gstDescripteurModule, kErreurAnalyseHTML, nLigne, pszTexte);
//   pclErreur->nGetEtat();          // 2
//   pclErreur->nGetIdentifiant();   // 50001
//   pclErreur->pszGetMessage();     // message 5270 formatted with the two inserts
//   pclErreur->vAjouteDetail(u"##(%s)-Handle=<%p>##", u"IXStream", h);   // a diagnostic line
//
// The runtime reads the fields in their order (native widths here). Every text is a UTF-16
// text on the module's standard heap, made, grown and freed only through the text operations.
#pragma once
#include <cstdarg>

#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/types.h"

struct stINFOMESSAGE;

// States.
constexpr LONG kEtatSansErreur = 1;
constexpr LONG kEtatErreur = 2;
constexpr LONG kEtatErreurGrave = 3; // stream failures, identifiers missing from gstErrorDef

constexpr LONG kModuleRTF = 5;
constexpr DWORD kErreurAnalyseHTML = 50001; // HTML that cannot be parsed: message 5270

// One row of the error definition table.
struct stERRORDEF {
    DWORD nIdentifiant;
    DWORD nMessage;
    DWORD nCode;
    DWORD nEtat;
};
static_assert(sizeof(stERRORDEF) == 16);

// The module descriptor: 13 words, read-only data. The entry points are filled in by the
// module's entry layer; nothing in the module reads them from here.
struct stDESCRIPTEURMODULE {
    const stERRORDEF* pstErreurs; // gstErrorDef, sorted by identifier
    intptr_t nNombreErreurs;
    intptr_t nModule;
    const char16_t* pszFichier;
    const char16_t* pszVersion;
    bool (*pfnChercheMessage)(stINFOMESSAGE*);
    BOOL (*pfnInitLibrairie)();
    void (*pfnTermLibrairie)();
    intptr_t nUn;
    void* (*pfnQueryProxy)(int);
    intptr_t nZero;
    intptr_t (*pfnInfoComposante)(int, int);
    intptr_t (*pfnExecution)(intptr_t, intptr_t);
};
static_assert(sizeof(stDESCRIPTEURMODULE) == 13 * sizeof(void*));

// This module's descriptor and table (module/descripteur.cpp).
extern const stDESCRIPTEURMODULE gstDescripteurModule;
extern const stERRORDEF gstErrorDef[];
extern const int gnNombreErrorDef;

// An interface that answers its version first and adds and drops references in its second
// and third operations (parameter types 38 and 43).
struct IInterfaceVersionAddRefRelease {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;

protected:
    ~IInterfaceVersionAddRefRelease() = default;
};

class CXError : public CQXUnknown {
public:
    // A typed parameter: at most one per type code.
    struct _stERRORINFO {
        DWORD nType;
        intptr_t nValeur;
        intptr_t nValeur2;
    };

    explicit CXError(LONG nModule = kModuleRTF);
    // Copies (or, with bDeplace, moves, leaving the source cleared in state 1) the source.
    CXError(LONG nModule, CXError& clSource, bool bDeplace);
    CXError(const CXError&) = delete;
    CXError& operator=(const CXError&) = delete;
    ~CXError() override;

    // Text operations on one of the object's text fields.
    virtual char16_t* pCopieChaine(char16_t** ppszChamp, const char16_t* psz);
    virtual void vReserveChaine(char16_t** ppszChamp, int nCaracteres);
    virtual char16_t* pAffecteChaine(char16_t** ppszChamp, const char16_t* psz);
    virtual char16_t* pAjouteChaine(char16_t** ppszChamp, const char16_t* psz);
    virtual void vLibereChaine(char16_t** ppszChamp);
    // Appends a copy (or a move) of the source to the nested errors; unless bSilencieux,
    // the first nested error's message goes after this one's.
    virtual void vAjouteErreurImbriquee(CXError* pclSource, bool bDeplace, bool bSilencieux);
    virtual void vSupprimeErreursImbriquees();
    virtual void vCopieDe(const CXError& clAutre);

    // Clears every field to its empty value, state 1, freeing nothing.
    void vEfface();
    // Frees every text, parameter and nested error, then vEfface; the module number stays.
    void vReinitialise();
    LONG vSetEtat(LONG nEtat);
    void vSetModule(const stDESCRIPTEURMODULE* pstModule, bool bRemplace);
    void vNouvelleErreur(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, va_list args);
    void vSetErreur(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, va_list args);
    // The message (formatted with the inserts) before the current one / after it.
    void vAjouteMessageEnTeteV(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, va_list args);
    void vAjouteMessageEnTete(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, ...);
    void vAjouteMessageV(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, va_list args);
    void vAjouteMessage(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, ...);
    // One diagnostic line, "##(Class)-text##" by convention, formatted printf-style.
    void vAjouteDetail(const char16_t* pszFormat, ...);
    void vAjouteDetailV(const char16_t* pszFormat, va_list args);
    void vAjouteLigneDetail(const char16_t* psz);
    void vPrefixeTexte(char16_t** ppszChamp, const char16_t* psz);
    // The value is the text for text types, the object for object types, the address of the
    // word (or the two words) otherwise. Null does nothing.
    void vAjouteParametre(DWORD nType, const void* pValeur);
    void vLibereParametre(_stERRORINFO& stParametre);
    void vVideParametres();
    void vSetErreurSysteme(DWORD nCode);
    // A code with its text given (the file layer's errno values and strerror_r texts);
    // a zero code or a null or empty text clears the text.
    void vSetErreurSysteme(DWORD nCode, const char16_t* pszTexte);

    // Reading.
    LONG nGetEtat() const { return m_nEtat; }
    bool bErreur() const { return m_nEtat != kEtatSansErreur; }
    DWORD nGetIdentifiant() const { return m_nIdentifiant; }
    DWORD nGetCode() const { return m_nCode; }
    LONG nGetModule() const { return m_nModule; }
    const char16_t* pszGetMessage() const { return pszOuVide(m_pszMessage); }
    const char16_t* pszGetDetail() const { return pszOuVide(m_pszDetail); }
    const char16_t* pszGetFichier() const { return pszOuVide(m_pszFichier); }
    const char16_t* pszGetVersion() const { return pszOuVide(m_pszVersion); }
    DWORD nGetErreurSysteme() const { return m_nErreurSysteme; }
    const char16_t* pszGetTexteSysteme() const { return pszOuVide(m_pszTexteSysteme); }
    const CTTableau<unsigned>& tabGetMessages() const { return m_tabMessages; }
    const CTTableau<_stERRORINFO>& tabGetParametres() const { return m_tabParametres; }
    // The parameter of that type, null when there is none.
    const _stERRORINFO* pGetParametre(DWORD nType) const;
    int nNombreImbriquees() const { return m_ptabImbriquees != nullptr ? m_ptabImbriquees->nGetNombre() : 0; }
    CXError* pGetImbriquee(int i) const;

private:
    static const char16_t* pszOuVide(const char16_t* psz) { return psz != nullptr ? psz : u""; }
    // Loads and formats a message for the two message operations; false (with its
    // diagnostic line) when it cannot.
    bool bChargeTexte(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, va_list args, class CTString& clTexte);
    void vCopieParametre(const _stERRORINFO& st, bool bMemeModule);
    void vDeplaceDe(CXError& clSource);
    // The state, the codes and the words; what vCopieDe and vDeplaceDe carry over alike.
    void vCopieValeurs(const CXError& clAutre);
    void vCopieTextes(const CXError& clAutre);
    char16_t** tabTextes(int i);

    LONG m_nEtat;
    DWORD m_nIdentifiant;
    char16_t* m_pszMessage;
    char16_t* m_pszDetail;
    char16_t* m_pszTexte3;
    char16_t* m_pszFichier;
    char16_t* m_pszVersion;
    BYTE m_nOctet;
    DWORD m_nCode;
    CTTableau<unsigned> m_tabMessages{1};
    CTTableau<_stERRORINFO> m_tabParametres{1};
    DWORD m_nErreurSysteme;
    char16_t* m_pszTexteSysteme;
    char16_t* m_pszTexte6;
    WORD m_nMot1;
    WORD m_nMot2;
    CTTableau<CXError*>* m_ptabImbriquees;
    char16_t* m_pszTexte7;
    LONG m_nModule;
    DWORD m_nMot125;
};

// This module's error object.
class _CXErrorModule5 : public CXError {
public:
    _CXErrorModule5() : CXError(kModuleRTF) {}
};

// Raises a module error: the error is reset, then set from the descriptor's table with the
// inserts in order (for 50001: the line number as int, then the text as const char16_t*).
void vLeveErreurModule(CXError* pclErreur, const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, ...);
