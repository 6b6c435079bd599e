// Control surface of the VM stand-in, for the host and the tests: call contexts whose object
// keeps a copy of the last result handed to it, value records as the VM builds them for
// arguments, and a log of the conversions the module asked of the VM.
//
//   stCONTEXTEAPPEL* pst = qxvm_NouveauContexte();
//   ... entry (pst, library, arguments) ...
//   int n; const char16_t* psz = qxvm_ResultatW(pst, &n);
//   qxvm_LibereContexte(pst);
//
// The VM's own exports (nConversionDepassementExt, FinConversion and the calculation
// entries) are looked up by name by the module, never called from here.
#pragma once
#include <cstdint>

#include "platform/vm/interface_vm.h"

#define QXVM_API extern "C" __attribute__((visibility("default")))

// Call contexts: each has its own object and result handle; text mode and flag start at 0.
QXVM_API stCONTEXTEAPPEL* qxvm_NouveauContexte();
QXVM_API void qxvm_LibereContexte(stCONTEXTEAPPEL* pst);
QXVM_API void qxvm_FixeModeTexte(stCONTEXTEAPPEL* pst, int nMode);
QXVM_API void qxvm_FixeFlagContexte(stCONTEXTEAPPEL* pst, int nFlag);

// The result kept by the context's object: a copy of what the last result-setter call handed
// over (wide types 16, 121, 130; 8-bit type 19; a CAny, type 31, read through its holder).
QXVM_API void qxvm_EffaceResultat(stCONTEXTEAPPEL* pst);
QXVM_API int qxvm_NbResultats(const stCONTEXTEAPPEL* pst);     // setter calls since the last clear
QXVM_API int qxvm_TypeResultat(const stCONTEXTEAPPEL* pst);    // type code handed, -1 none
QXVM_API intptr_t qxvm_HandleResultat(const stCONTEXTEAPPEL* pst); // handle handed with it
QXVM_API int qxvm_TypeMotResultat(const stCONTEXTEAPPEL* pst); // a CAny's type word, -1 otherwise
QXVM_API const char16_t* qxvm_ResultatW(const stCONTEXTEAPPEL* pst, int* pnLongueur); // units
QXVM_API const char* qxvm_ResultatA(const stCONTEXTEAPPEL* pst, int* pnOctets);

// Value records (arguments of type 77). Types 16, 19 and 28 with data make a string block in
// the runtime's allocator holding the bytes (16 and 19 terminated; 28 may hold 0 bytes);
// without data, or any other type, the first word is pDonnees itself.
QXVM_API stVALEURVM* qxvm_NouvelleValeur(int nType, const void* pDonnees, int nOctets);
QXVM_API void qxvm_LibereValeur(stVALEURVM* pst);

// Calls of nConversionDepassementExt since the last reset, and the last one's arguments.
QXVM_API int qxvm_NbConversions();
QXVM_API int qxvm_DerniereConversion(int* pnType, int* pnOptions); // answers its result
QXVM_API void qxvm_Reinitialise();

// The "VM" component (IComposanteVM*) for the runtime to register under 2, 0, "VM". It lives
// for the process; add-reference and release only count. Its resources are the ones set here
// (null bytes withdraw one); the reset clears them.
QXVM_API void* qxvm_ComposanteVM();
QXVM_API void qxvm_FixeRessource(const char16_t* pszNom, const void* pOctets, int nOctets);
