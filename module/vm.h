// What the module sees of the language VM: the call context handed to every language entry,
// the value record of VM arguments, the type codes, and the VM entry points that the module
// takes by name at initialisation.
#pragma once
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

// Names of the VM's calculation entry points, in the order they are looked up.
constexpr int kNbCalculsVM = 30;
extern const char* const gapszCalculsVM[kNbCalculsVM];
