// The component descriptor through which the language VM learns what the module offers: the
// language functions with their typed overloads, and the factory of the library object.
// The VM reads it through InfoComposante or directly through its address, then calls the
// overloads' entry points (PFNFONCTIONLANGAGE, module/vm.h).
#pragma once
#include <cstddef>

#include "foundation/types.h"
#include "module/vm.h"

// One typed overload: its entry point and type list (result type code, then one per argument,
// ended by 0).
struct stSURCHARGEFONCTION {
    PFNFONCTIONLANGAGE pfnEntree;
    int32_t nMot1;
    int32_t nMot2;
    const int32_t* pnTypes;
    int32_t nArguments;
};

// One language function; its overloads follow one another from pSurcharges.
struct stDESCRIPTEURFONCTION {
    int32_t nNumero;
    int32_t nMot1;
    int32_t nMot2;
    uint32_t dwFlags;       // handed to the VM as they are
    int32_t nConstante;     // 0x81
    uint32_t dwIdentifiant; // overload count << 24 | 5 << 16 | the row's position
    const stSURCHARGEFONCTION* pSurcharges;
};

constexpr uint32_t dwIdentifiantFonction(uint32_t nSurcharges, uint32_t nPosition) {
    return nSurcharges << 24 | 5u << 16 | (nPosition & 0xFFFF);
}
constexpr int nSurchargesDe(uint32_t dwIdentifiant) { return int(dwIdentifiant >> 24); }

constexpr int kTailleBlocComposante = 809;

// 30 native words; those not named here are 0.
struct stDESCRIPTEURCOMPOSANTE {
    intptr_t nTaille;                        // 0: sizeof the descriptor
    stDESCRIPTEURCOMPOSANTE* pSuivant;       // 1: next descriptor of the chain
    const char16_t* const* ppszTextes2;      // 2: 3 wide texts (InfoComposante 27)
    const char16_t* const* ppszTextes3;      // 3: 3 wide texts (InfoComposante 4)
    const stDESCRIPTEURFONCTION* pFonctions; // 4: the function table
    intptr_t anMots5[7];                     // 5-11
    const BYTE* pBloc;                       // 12: a block handed to the VM unchanged
    intptr_t nMot13;                         // 13
    class IQSLibrary* (*pfnCreeLibrairie)(); // 14: the library factory
    intptr_t nMot15;                         // 15: 5
    intptr_t nMot16;                         // 16: 2
    intptr_t nNombreMessages;                // 17: records of the module's message table
    intptr_t nMot18;                         // 18: 1
    intptr_t nNombreFonctions;               // 19: rows of the function table
    intptr_t nMot20;                         // 20: 12
    intptr_t anMots21[6];                    // 21-26
    intptr_t nTailleBloc;                    // 27: the size of the block of word 12
    intptr_t nMot28;                         // 28
    intptr_t nMot29;                         // 29: 16
};
static_assert(sizeof(stDESCRIPTEURCOMPOSANTE) == 30 * sizeof(intptr_t));
static_assert(offsetof(stDESCRIPTEURCOMPOSANTE, pBloc) == 12 * sizeof(intptr_t));
static_assert(offsetof(stDESCRIPTEURCOMPOSANTE, pfnCreeLibrairie) == 14 * sizeof(intptr_t));
static_assert(offsetof(stDESCRIPTEURCOMPOSANTE, nNombreMessages) == 17 * sizeof(intptr_t));
static_assert(offsetof(stDESCRIPTEURCOMPOSANTE, nTailleBloc) == 27 * sizeof(intptr_t));

// This module's descriptor; linked at the head of the chain when the library loads.
extern stDESCRIPTEURCOMPOSANTE gstDescripteurComposante;

// Word i of a descriptor (0 to 29), as InfoComposante reads it.
intptr_t nMotDescripteur(const stDESCRIPTEURCOMPOSANTE* pst, int i);
