/*
 * Publishes the module's conversions to the language VM and turns each VM call into a method call
 * on the library object. InfoComposante exposes the chain's head descriptor, whose function table
 * leads to typed overloads and from there to the entry stubs. A stub reads its arguments from
 * untyped slots, calls CRTF, and passes the result's address with a type code to the call context.
 * Stub, type list and overload row are tied together only by position and type code, so the three
 * must change together.
 */
#include "module/composante.h"

#include <cstring>

#include "module/entry.h"
#include "module/library.h"
#include "module/load.h"

namespace {

// ---- Entry stubs: unpack the arguments, run the conversion, hand the result to the VM, then
// drop the stub's own reference to it (the local's destructor).

const char16_t* pszArgument(void** ppArguments, int i) {
    // The slot holds the address of a string pointer, hence the second dereference. A null slot
    // gives nullptr, which the conversions taking raw text treat as empty text.
    if (ppArguments == nullptr || ppArguments[i] == nullptr) return nullptr;
    return *static_cast<const char16_t* const*>(ppArguments[i]);
}

// An absent integer reads as 0, which is not the -1 that the one-argument overloads pass. For
// sTexteVersHTML, 0 is a charset in its own right, while -1 asks for the current language.
int nArgumentEntier(void** ppArguments, int i) {
    if (ppArguments == nullptr || ppArguments[i] == nullptr) return 0;
    int32_t n;
    std::memcpy(&n, ppArguments[i], sizeof(n));
    return n;
}

// Unlike a text argument, the slot here points at the value record itself, so there is only one
// level of indirection.
const stVALEURVM* pstArgumentValeur(void** ppArguments, int i) {
    if (ppArguments == nullptr) return nullptr;
    return static_cast<const stVALEURVM*>(ppArguments[i]);
}

// The VM receives an untyped address, so nType is all that says what R is: it must match both the
// object passed and entry 0 of the overload's type list. The address is that of the stub's local
// and is valid only until the stub returns.
template <class R> void vRendResultat(stCONTEXTEAPPEL* pstContexte, const R& clResultat, int nType) {
    if (pstContexte == nullptr || pstContexte->pContexte == nullptr) return;
    pstContexte->pContexte->vSetResultat(pstContexte->hResultat, &clResultat, nType);
}

// The downcast is unchecked: the library handed to these stubs must be a CRTF. Null stays null,
// and the stub then returns an empty result.
CRTF* pRTF(IQSLibrary* pLibrairie) { return static_cast<CRTF*>(pLibrairie); }

int nEntreeRTFVersHTML1(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringW s;
    if (CRTF* p = pRTF(pLib)) s = p->sRTFVersHTML(pszArgument(pp, 0), 0);
    vRendResultat(pst, s, kTypeVMResultatW);
    return 0;
}
int nEntreeRTFVersHTML2(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringW s;
    // Bit 0 of the second argument selects the converter: 1 or 3 takes nConvertitRTFEnHTMLAncien,
    // 0 or 2 the CParseurRTFVersHTML road.
    if (CRTF* p = pRTF(pLib)) s = p->sRTFVersHTML(pszArgument(pp, 0), nArgumentEntier(pp, 1));
    vRendResultat(pst, s, kTypeVMResultatW);
    return 0;
}
int nEntreeTexteVersHTML1(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringW s;
    if (CRTF* p = pRTF(pLib)) s = p->sTexteVersHTML(pszArgument(pp, 0), -1);
    vRendResultat(pst, s, kTypeVMResultatW2);
    return 0;
}
int nEntreeTexteVersHTML2(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringW s;
    if (CRTF* p = pRTF(pLib)) s = p->sTexteVersHTML(pszArgument(pp, 0), nArgumentEntier(pp, 1));
    vRendResultat(pst, s, kTypeVMResultatW2);
    return 0;
}
int nEntreeHTMLVersTexte1(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringW s;
    if (CRTF* p = pRTF(pLib)) s = p->sHTMLVersTexte(pstArgumentValeur(pp, 0), -1, 0);
    vRendResultat(pst, s, kTypeVMResultatW2);
    return 0;
}
int nEntreeHTMLVersTexte2(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringW s;
    if (CRTF* p = pRTF(pLib)) s = p->sHTMLVersTexte(pstArgumentValeur(pp, 0), nArgumentEntier(pp, 1), 0);
    vRendResultat(pst, s, kTypeVMResultatW2);
    return 0;
}
int nEntreeHTMLVersRTF1(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringA s;
    if (CRTF* p = pRTF(pLib)) s = p->sHTMLVersRTF(pstArgumentValeur(pp, 0), -1);
    vRendResultat(pst, s, kTypeVMChaineA);
    return 0;
}
int nEntreeHTMLVersRTF2(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringA s;
    if (CRTF* p = pRTF(pLib)) s = p->sHTMLVersRTF(pstArgumentValeur(pp, 0), nArgumentEntier(pp, 1));
    vRendResultat(pst, s, kTypeVMChaineA);
    return 0;
}
int nEntreeTexteVersRTF(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    CXYStringA s;
    if (CRTF* p = pRTF(pLib)) s = p->sTexteVersRTF(pszArgument(pp, 0));
    vRendResultat(pst, s, kTypeVMChaineA);
    return 0;
}
int nEntreeRTFVersTexte(stCONTEXTEAPPEL* pst, IQSLibrary* pLib, void** pp) {
    // The text travels in a CAny, so the type code is kTypeVMAny and the holder carries the
    // string's own type.
    CAny cl;
    if (CRTF* p = pRTF(pLib)) cl = p->sRTFVersTexte(pszArgument(pp, 0));
    vRendResultat(pst, cl, kTypeVMAny);
    return 0;
}

// ---- Tables

constexpr int32_t kTypesRTFVersHTML1[] = {kTypeVMResultatW, kTypeVMTexteW, 0};
constexpr int32_t kTypesRTFVersHTML2[] = {kTypeVMResultatW, kTypeVMTexteW, kTypeVMEntier, 0};
constexpr int32_t kTypesTexteVersHTML1[] = {kTypeVMResultatW2, kTypeVMTexteW2, 0};
constexpr int32_t kTypesTexteVersHTML2[] = {kTypeVMResultatW2, kTypeVMTexteW2, kTypeVMEntier, 0};
constexpr int32_t kTypesHTMLVersTexte1[] = {kTypeVMResultatW2, kTypeVMValeur, 0};
constexpr int32_t kTypesHTMLVersTexte2[] = {kTypeVMResultatW2, kTypeVMValeur, kTypeVMEntier, 0};
constexpr int32_t kTypesHTMLVersRTF1[] = {kTypeVMChaineA, kTypeVMValeur, 0};
constexpr int32_t kTypesHTMLVersRTF2[] = {kTypeVMChaineA, kTypeVMValeur, kTypeVMEntier, 0};
constexpr int32_t kTypesTexteVersRTF[] = {kTypeVMChaineA, kTypeVMTexteW2, 0};
constexpr int32_t kTypesRTFVersTexte[] = {kTypeVMAny, kTypeVMTexteW2, 0};

// Overloads of one function must stay adjacent, since gastFonctions gives only the first row and a
// count. Inserting a row shifts the indices used there. The last column equals the type list's
// length without the result and the closing 0: {result, text, integer, 0} gives 2.
constexpr stSURCHARGEFONCTION gastSurcharges[] = {
    {nEntreeRTFVersHTML1, 0, 0, kTypesRTFVersHTML1, 1},     {nEntreeRTFVersHTML2, 0, 0, kTypesRTFVersHTML2, 2},
    {nEntreeTexteVersHTML1, 0, 0, kTypesTexteVersHTML1, 1}, {nEntreeTexteVersHTML2, 0, 0, kTypesTexteVersHTML2, 2},
    {nEntreeHTMLVersTexte1, 0, 0, kTypesHTMLVersTexte1, 1}, {nEntreeHTMLVersTexte2, 0, 0, kTypesHTMLVersTexte2, 2},
    {nEntreeHTMLVersRTF1, 0, 0, kTypesHTMLVersRTF1, 1},     {nEntreeHTMLVersRTF2, 0, 0, kTypesHTMLVersRTF2, 2},
    {nEntreeTexteVersRTF, 0, 0, kTypesTexteVersRTF, 1},     {nEntreeRTFVersTexte, 0, 0, kTypesRTFVersTexte, 1},
};
static_assert(sizeof(gastSurcharges) / sizeof(gastSurcharges[0]) == 10);

// The identifier's count must equal the rows starting at pSurcharges, and its position is the
// row's index here, not nNumero. The row numbered 14 has one overload at position 5: 1 << 24 | 5
// << 16 | 5 = 0x01050005.
constexpr stDESCRIPTEURFONCTION gastFonctions[] = {
    {2, 0, 0, 0xC1028200, 0x81, dwIdentifiantFonction(2, 0), &gastSurcharges[0]},
    {3, 0, 0, 0xC1028200, 0x81, dwIdentifiantFonction(2, 1), &gastSurcharges[2]},
    {4, 0, 0, 0xC1010200, 0x81, dwIdentifiantFonction(2, 2), &gastSurcharges[4]},
    {5, 0, 0, 0xC1028200, 0x81, dwIdentifiantFonction(2, 3), &gastSurcharges[6]},
    {13, 0, 0, 0xC1010200, 0x81, dwIdentifiantFonction(1, 4), &gastSurcharges[8]},
    {14, 0, 0, 0xC122A205, 0x81, dwIdentifiantFonction(1, 5), &gastSurcharges[9]},
};
constexpr int kNombreFonctions = int(sizeof(gastFonctions) / sizeof(gastFonctions[0]));
static_assert(kNombreFonctions == 6);
static_assert(gastFonctions[5].nNumero == 14 && gastFonctions[5].pSurcharges == &gastSurcharges[9]);

constexpr const char16_t* gapszTextes2[3] = {u"", u"", u""};
constexpr const char16_t* gapszTextes3[3] = {u"", u"", u""};

// The VM's own block: its content is the VM's business; the module only hands it over.
constexpr BYTE gabBlocComposante[kTailleBlocComposante] = {};

// The bound 2 matches the three-entry text arrays. Text addresses travel as integers, with 0 for
// an index out of range.
intptr_t nTexte(const char16_t* const* ppsz, int nIndex) {
    if (ppsz == nullptr || nIndex < 0 || nIndex > 2) return 0;
    return reinterpret_cast<intptr_t>(ppsz[nIndex]);
}

} // namespace

// Constant initialisation puts the values in place before any dynamic initialiser runs, so none
// can overwrite the link or message count set at load. The object is therefore not const.
// Initialisers are positional: each {} fills a whole array, 7 words then 6.
constinit stDESCRIPTEURCOMPOSANTE gstDescripteurComposante = {
    sizeof(stDESCRIPTEURCOMPOSANTE),
    nullptr,
    gapszTextes2,
    gapszTextes3,
    gastFonctions,
    {},
    gabBlocComposante,
    0,
    pCreeLibrairie,
    5,
    2,
    0, // message records: set when the library loads
    1,
    kNombreFonctions,
    12,
    {},
    kTailleBlocComposante,
    0,
    16,
};

intptr_t nMotDescripteur(const stDESCRIPTEURCOMPOSANTE* pst, int i) {
    if (pst == nullptr || i < 0 || i >= 30) return 0;
    intptr_t n;
    // Copying raw bytes reads pointers and integers alike as one native word. With 8-byte words,
    // word 17 starts at byte 136.
    std::memcpy(&n, reinterpret_cast<const BYTE*>(pst) + size_t(i) * sizeof(intptr_t), sizeof(n));
    return n;
}

QX_EXPORT intptr_t InfoComposante(int nType, int nIndex) {
    // Queries answer for the head of the chain, whichever descriptor that is, and return 0 while
    // the chain is empty.
    const stDESCRIPTEURCOMPOSANTE* pst = gpTeteDescripteurs;
    if (pst == nullptr) return 0;
    switch (nType) {
    case 0: return 16;
    case 4: return nTexte(pst->ppszTextes3, nIndex);
    case 27: return nTexte(pst->ppszTextes2, nIndex);
    case 33: return reinterpret_cast<intptr_t>(pst);
    case 1: return nMotDescripteur(pst, 15);
    case 2: return nMotDescripteur(pst, 17);
    case 3: return nMotDescripteur(pst, 18);
    case 14: return nMotDescripteur(pst, 20);
    // Queries 21 and 22 go together as the function table's address and row count, as do 28 and 29
    // for the block's address and size.
    case 21: return nMotDescripteur(pst, 4);
    case 22: return nMotDescripteur(pst, 19);
    case 28: return nMotDescripteur(pst, 12);
    case 29: return nMotDescripteur(pst, 27);
    case 32: return nMotDescripteur(pst, 16);
    // From here on, the words come from the two arrays, in pairs 15 words apart (8 and 23, 6 and
    // 21). They start at 0 in this module's descriptor, so a 0 here does not tell a known query
    // from an unknown one.
    case 5: return nMotDescripteur(pst, 8);
    case 6: return nMotDescripteur(pst, 23);
    case 15: return nMotDescripteur(pst, 6);
    case 16: return nMotDescripteur(pst, 21);
    case 17: return nMotDescripteur(pst, 11);
    case 18: return nMotDescripteur(pst, 26);
    case 19: return nMotDescripteur(pst, 10);
    case 20: return nMotDescripteur(pst, 25);
    case 23: return nMotDescripteur(pst, 7);
    case 24: return nMotDescripteur(pst, 22);
    case 25: return nMotDescripteur(pst, 9);
    case 26: return nMotDescripteur(pst, 24);
    default: return 0;
    }
}
