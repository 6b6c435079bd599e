// The VM's interface as the module sees it: the call context handed to every language entry,
// the value record of VM arguments, the type codes, the value holder's implementation object
// as the VM reads it, and the VM entry points that the module takes by name at initialisation.
#pragma once
#include <cstddef>
#include <cstdint>
#include <new>

#include "foundation/types.h"

// VM type codes the module names (the VM's numbering).
enum eTYPEVM : int {
    kTypeVMAucun = 0,
    kTypeVMEntier = 8,        // signed 32-bit integer
    kTypeVMChaineW = 16,      // CXYString<char16_t>
    kTypeVMChaineA = 19,      // CXYString<char>
    kTypeVMBinaire = 28,      // CXYBuffer
    kTypeVMAny = 31,          // a CAny holder
    kTypeVMValeur = 77,       // an argument handed as a stVALEURVM record
    kTypeVMResultatW = 121,   // wide string result
    kTypeVMTexteW = 122,      // wide text argument (the storage holds the text pointer)
    kTypeVMResultatW2 = 130,  // wide string result
    kTypeVMTexteW2 = 131,     // wide text argument
};

// The VM's object behind a call context.
struct IContexteVM {
    // Hands a result over: the call context's handle, the result's address and its type code.
    // The VM takes what it keeps; the caller still drops its own reference afterwards.
    virtual void vSetResultat(intptr_t hResultat, const void* pValeur, int nType) = 0;
    // How wide text arguments were written (1 and 2: not as UTF-8).
    virtual int nGetModeTexte() = 0;
    // A word the conversions hand on unchanged (code-page-1252 flag, parser options).
    virtual int nGetFlagContexte() = 0;

protected:
    ~IContexteVM() = default;
};

// The call context of one language call; native words.
struct stCONTEXTEAPPEL {
    IContexteVM* pContexte;
    intptr_t nMot1;
    intptr_t nMot2;     // argument of the first hook; first argument of the second
    intptr_t nMot3;     // second argument of the second hook
    intptr_t hResultat; // goes back with the result
};

// A value argument: the value in the first word (for strings and buffers the data of a
// string block, whose byte length sits in the 4 bytes before it), then the type code.
struct stVALEURVM {
    const void* pValeur;
    WORD wType;
};

// Byte length of the block behind a string or buffer value (the header word just before it).
inline int nLongueurBlocVM(const void* pDonnees) {
    const BYTE* p = static_cast<const BYTE*>(pDonnees) - 4;
    return int(DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24);
}

// Entry convention of the language functions: (call context, library object, one pointer per
// argument to that argument's storage); always answers 0.
class IQSLibrary;
using PFNFONCTIONLANGAGE = int (*)(stCONTEXTEAPPEL* pstContexte, IQSLibrary* pLibrairie, void** ppArguments);

// The VM's conversion of a value into another type: value area, its type code, destination,
// destination type code, 0, options. Below 100: success.
using PFNCONVERSIONDEPASSEMENTEXT = int (*)(const void* pValeur, int nType, void* pDestination,
                                            int nTypeDestination, int nReserve, int nOptions);
using PFNENTREEVM = void (*)();

// VM type codes of the holders.
enum eTYPEANY : int {
    kTypeAnyAucun = 0,
    kTypeAnyBOOL = 1,
    kTypeAnyUI1 = 2,
    kTypeAnyUI2 = 3,
    kTypeAnyUI4 = 4,
    kTypeAnyUI8 = 5,
    kTypeAnyI1 = 6,
    kTypeAnyI2 = 7,
    kTypeAnyI4 = 8,
    kTypeAnyI8 = 9,
    kTypeAnyCY = 10,
    kTypeAnyR4 = 11,
    kTypeAnyR8 = 12,
    kTypeAnyUIX = 14,
    kTypeAnyI4Bis = 15,
    kTypeAnyChaineW = 16,
    kTypeAnyCARA = 17,
    kTypeAnyPSTRA = 18,
    kTypeAnyChaineA = 19,
    kTypeAnyDATEW = 24,
    kTypeAnyTIMEW = 25,
    kTypeAnyDATETIME = 26,
    kTypeAnyDUREE = 27,
    kTypeAnyBIN = 28,
    kTypeAnyBUFFER = 29,
    kTypeAnyMEMOIMG = 30,
    kTypeAnyCONVOYEUR = 50,
    kTypeAnyPOLICE = 65,
    kTypeAnyCARW = 81,
    kTypeAnyTABVALANY = 83,
    kTypeAnyPSTRW = 110,
    kTypeAnyDATEA = 128,
    kTypeAnyTIMEA = 129,
    kTypeAnyChaineW148 = 148,
    kTypeAnyChaineW149 = 149,
    kTypeAnyPOINT = 150,
    kTypeAnyRECTANGLE = 151,
};

class CAny;

// The implementation object inside a value holder, as the VM reads and writes it: its
// virtual operations in the VM's order, then the type word (low byte the VM type code, plus
// flag bits). Sizes are in bytes.
class IAnyVM {
public:
    IAnyVM(const IAnyVM&) = delete;
    IAnyVM& operator=(const IAnyVM&) = delete;
    // Lives inside its holder: destroying it never frees memory.
    virtual ~IAnyVM() = default;

    // The destination takes this type and a copy of the value, with the flags 0x100 and 0x400.
    virtual int nCopieVers(CAny* pclDestination) = 0;
    virtual int nGetTaille(int* pnTaille) = 0;
    virtual int nGetAdresse(void** ppValeur) = 0;
    virtual int nGetValeur(void* pSortie) = 0;
    virtual int nGetTailleOctets(int* pnTaille) = 0;
    virtual int nGetDonnees(const void** ppDonnees) = 0;
    virtual int nCopieDonnees(void* pSortie) = 0;
    virtual int nSetDepuisTampon(const void* pDonnees, int nTaille) = 0;
    // From a value of the stored form.
    virtual int nSetValeur(const void* pValeur) = 0;
    virtual int nGetTexteA(const char** ppsz) = 0;
    virtual int nGetTexteW(const char16_t** ppsz) = 0;
    virtual int nGetLongueurTexte(int* pnLongueur) = 0;
    virtual BOOL bEstPositif() = 0;
    virtual int nGetLongueurOctets(int* pnTaille) = 0;
    virtual int nCopieSansTerminateur(void* pSortie) = 0;
    virtual int nIncremente() = 0;
    virtual int nDecremente() = 0;
    virtual int nSetDepuisTamponA(const char* pDonnees, int nTaille) = 0;
    virtual int nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) = 0;
    virtual int nSetDepuisChaineA(const char* psz) = 0;
    virtual int nSetDepuisChaineW(const char16_t* psz) = 0;
    virtual int nSetDepuisTamponACP(int nCodePage, const char* pDonnees, int nTaille) = 0;
    virtual int nSetDepuisChaineACP(int nCodePage, const char* psz) = 0;
    virtual int nSetDepuisTamponWCP(int nCodePage, const char16_t* pDonnees, int nTaille) = 0;
    virtual int nSetDepuisChaineWCP(int nCodePage, const char16_t* psz) = 0;
    virtual int nSetDepuisTamponCP(int nCodePage, const void* pDonnees, int nTaille) = 0;


    WORD wGetTypeMot() const { return m_wType; }

protected:
    IAnyVM() = default;
    explicit IAnyVM(WORD wType) : m_wType(wType) {}
    WORD m_wType = 0;
};

// Native room of the implementation: a table pointer, the type word and the largest value
// (a wide time, 9 characters and a terminator).
constexpr size_t kTailleImplAny = 32;

// A value holder as the VM lays it out: the VM's word, then the implementation in place.
struct stANYVM {
    LONG nMot0;
    alignas(8) BYTE abImpl[kTailleImplAny];
};
static_assert(sizeof(stANYVM) == 8 + kTailleImplAny && alignof(stANYVM) == 8);

inline IAnyVM* pImplAnyVM(void* pHolder) {
    return std::launder(reinterpret_cast<IAnyVM*>(static_cast<stANYVM*>(pHolder)->abImpl));
}

// The "VM" component as the web engine's host reaches it.
constexpr int kNumeroComposanteVM = 2;
constexpr int kVersionComposanteVM = 0;
inline constexpr char16_t kNomComposanteVM[] = u"VM";

// A request for the bytes of a named resource: size word, 0, the name, 0, the buffer
// (a CSimpleBufferBase) the answer fills, then zeros. Pointers at native width; the size word
// is the record's own size.
struct stREQUETERESSOURCE {
    DWORD dwTaille;
    DWORD dwZero1;
    const WCHAR* pszNom;
    DWORD dwZero2;
    void* pTampon;
    DWORD adwZeros[17];
};
// The answer: its third word is the status, 1 when the resource was found.
struct stREPONSERESSOURCE {
    DWORD dwMot1;
    DWORD dwMot2;
    DWORD dwStatut;
};

struct IComposanteVM {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual int nReserve4() = 0;
    virtual int nReserve5() = 0;
    virtual int nReserve6() = 0;
    virtual int nReserve7() = 0;
    virtual int nReserve8() = 0;
    virtual int nReserve9() = 0;
    virtual int nReserve10() = 0;
    // Fills the request's buffer with the resource; the answer stays the component's.
    virtual const stREPONSERESSOURCE* pResoutRessource(const stREQUETERESSOURCE* pstRequete) = 0;

protected:
    ~IComposanteVM() = default;
};
