// VM value holders. A CAny keeps one implementation object in place, rebuilt whenever its
// VM type code changes; the VM and the module read and write the value only through that
// object's virtual operations.
//
//   CAny cl;
//   cl.vSetType(kTypeAnyChaineW);                  // a wide dynamic string
//   cl.pIntern()->nSetDepuisChaineW(u"abc");
//   const char16_t* psz; cl.pIntern()->nGetTexteW(&psz);
//   CXYStringA s; cl.nVersChaineA(s, 0);           // any value as 8-bit text (through the VM)
//
// Operations answer 0 on success, kAnySansRepresentation when the holder has no such
// representation, kAnyForme when the value cannot be given in that form.
#pragma once
#include <new>

#include "foundation/decimal.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "platform/vm/interface_vm.h"

constexpr int kAnyOK = 0;
constexpr int kAnySansRepresentation = 0x66;
constexpr int kAnyForme = 0x69;
constexpr int kAnyDepassement = 0x6A; // an increment or decrement leaves the type's range

// Flag bits of the type word that a copy carries over.
constexpr WORD kAnyFlag100 = 0x100;
constexpr WORD kAnyFlag400 = 0x400;
constexpr WORD kAnyFlagsCopies = kAnyFlag100 | kAnyFlag400;


class CAny;

// The base implementation and the holder of type 0 (no value). Sizes are in bytes.
class CAny_Intern : public IAnyVM {
public:
    CAny_Intern() = default;
    explicit CAny_Intern(WORD wType) : IAnyVM(wType) {}

    // The destination takes this type and a copy of the value, with the flags 0x100 and 0x400.
    int nCopieVers(CAny* pclDestination) override;
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override;
    int nGetTailleOctets(int* pnTaille) override;
    int nGetDonnees(const void** ppDonnees) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    // From a value of the stored form.
    int nSetValeur(const void* pValeur) override;
    int nGetTexteA(const char** ppsz) override;
    int nGetTexteW(const char16_t** ppsz) override;
    int nGetLongueurTexte(int* pnLongueur) override;
    BOOL bEstPositif() override;
    int nGetLongueurOctets(int* pnTaille) override;
    int nCopieSansTerminateur(void* pSortie) override;
    int nIncremente() override;
    int nDecremente() override;
    int nSetDepuisTamponA(const char* pDonnees, int nTaille) override;
    int nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) override;
    int nSetDepuisChaineA(const char* psz) override;
    int nSetDepuisChaineW(const char16_t* psz) override;
    int nSetDepuisTamponACP(int nCodePage, const char* pDonnees, int nTaille) override;
    int nSetDepuisChaineACP(int nCodePage, const char* psz) override;
    int nSetDepuisTamponWCP(int nCodePage, const char16_t* pDonnees, int nTaille) override;
    int nSetDepuisChaineWCP(int nCodePage, const char16_t* psz) override;
    int nSetDepuisTamponCP(int nCodePage, const void* pDonnees, int nTaille) override;

    int nGetType() const { return m_wType & 0xFF; }
    void vEffaceFlags(WORD wFlags) { m_wType = WORD(m_wType & ~wFlags); }
    void vAjouteFlags(WORD wFlags) { m_wType = WORD(m_wType | wFlags); }
};

// Every holder is checked against the VM's room for the implementation (kTailleImplAny).

class CAny {
public:
    CAny() { new (m_abImpl) CAny_Intern; }
    ~CAny() { pIntern()->~CAny_Intern(); }
    // Copies through the implementation's nCopieVers (strings and buffers are shared).
    CAny(const CAny& cl);
    CAny& operator=(const CAny& cl);

    CAny_Intern* pIntern() { return std::launder(reinterpret_cast<CAny_Intern*>(m_abImpl)); }
    const CAny_Intern* pIntern() const { return std::launder(reinterpret_cast<const CAny_Intern*>(m_abImpl)); }
    int nGetType() const { return pIntern()->nGetType(); }
    WORD wGetTypeMot() const { return pIntern()->wGetTypeMot(); }

    // Nothing when the code is the current type word; otherwise the holder of that code is
    // built in place with its initial value (an unknown code builds the empty holder, type 0).
    void vSetType(int nType);

    // Typed setters: the type, the value, then the flags 0x100 and 0x400 cleared.
    void vSetBOOL(BOOL b);
    void vSetUI4(DWORD dw);
    void vSetI4(LONG n);
    void vSetR8(double d);
    void vSetBIN(const CXYBuffer& cl);

    // The value as an 8-bit string: an 8-bit dynamic string is shared; a holder with 8-bit
    // text gives its bytes; anything else goes through the VM's conversion, whose result is
    // answered (100 and above: failure, the output is left as it was). Without the VM's
    // conversion: kAnySansRepresentation.
    int nVersChaineA(CXYStringA& clSortie, int nOptions);

private:
    void vConstruit(int nType);

    [[maybe_unused]] LONG m_nMot0 = 0; // the VM's word, 0
    alignas(8) BYTE m_abImpl[kTailleImplAny];
};
static_assert(sizeof(CAny) == sizeof(stANYVM) && alignof(CAny) == alignof(stANYVM));

// Holders with a value of fixed size (value member right after the type word).
template <class T, int kTaille> class CAny_QSFixe : public CAny_Intern {
public:
    explicit CAny_QSFixe(WORD wType) : CAny_Intern(wType) {}
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetValeur(const void* pValeur) override;
    const T& valeur() const { return m_valeur; }

protected:
    T m_valeur{};
};

// Integers: increment and decrement wrap; bSigne adds the sign test.
template <class T, bool bSigne> class CAny_QSEntier : public CAny_QSFixe<T, int(sizeof(T))> {
public:
    explicit CAny_QSEntier(WORD wType) : CAny_QSFixe<T, int(sizeof(T))>(wType) {}
    BOOL bEstPositif() override;
    int nIncremente() override;
    int nDecremente() override;
};

template <class T> class CAny_QSReel : public CAny_QSFixe<T, int(sizeof(T))> {
public:
    explicit CAny_QSReel(WORD wType) : CAny_QSFixe<T, int(sizeof(T))>(wType) {}
    BOOL bEstPositif() override;
    int nIncremente() override;
    int nDecremente() override;
};

class CAny_QSBOOL final : public CAny_QSFixe<int32_t, 4> {
public:
    CAny_QSBOOL() : CAny_QSFixe(kTypeAnyBOOL) {}
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override; // at most 4 bytes
};

class CAny_QSUI1 final : public CAny_QSEntier<uint8_t, false> {
public:
    CAny_QSUI1() : CAny_QSEntier(kTypeAnyUI1) {}
};
class CAny_QSUI2 final : public CAny_QSEntier<uint16_t, false> {
public:
    CAny_QSUI2() : CAny_QSEntier(kTypeAnyUI2) {}
};
class CAny_QSUI4 final : public CAny_QSEntier<uint32_t, false> {
public:
    CAny_QSUI4() : CAny_QSEntier(kTypeAnyUI4) {}
};
class CAny_QSUI8 final : public CAny_QSEntier<uint64_t, false> {
public:
    CAny_QSUI8() : CAny_QSEntier(kTypeAnyUI8) {}
};
class CAny_QSUIX final : public CAny_QSEntier<uint32_t, false> {
public:
    CAny_QSUIX() : CAny_QSEntier(kTypeAnyUIX) {}
};
class CAny_QSI1 final : public CAny_QSEntier<int8_t, true> {
public:
    CAny_QSI1() : CAny_QSEntier(kTypeAnyI1) {}
};
class CAny_QSI2 final : public CAny_QSEntier<int16_t, true> {
public:
    CAny_QSI2() : CAny_QSEntier(kTypeAnyI2) {}
};
class CAny_QSI8 final : public CAny_QSEntier<int64_t, true> {
public:
    CAny_QSI8() : CAny_QSEntier(kTypeAnyI8) {}
};

// Types 8 and 15: an increment or decrement past the range is refused with kAnyDepassement.
class CAny_QSI4 final : public CAny_QSEntier<int32_t, true> {
public:
    explicit CAny_QSI4(WORD wType = kTypeAnyI4) : CAny_QSEntier(wType) {}
    int nIncremente() override;
    int nDecremente() override;
};

class CAny_QSCY final : public CAny_QSFixe<stDECIMAL, 10> {
public:
    CAny_QSCY() : CAny_QSFixe(kTypeAnyCY) {}
    BOOL bEstPositif() override;
    int nIncremente() override; // by 1.0 through a double; kAnyDepassement leaves the value
    int nDecremente() override;

private:
    int nAjoute(double d);
};

class CAny_QSR4 final : public CAny_QSReel<float> {
public:
    CAny_QSR4() : CAny_QSReel(kTypeAnyR4) {}
};
class CAny_QSR8 final : public CAny_QSReel<double> {
public:
    CAny_QSR8() : CAny_QSReel(kTypeAnyR8) {}
};

// Two 32-bit words.
struct stDEUXMOTSANY {
    int32_t n1;
    int32_t n2;
};
struct stQUATREMOTSANY {
    int32_t an[4];
};

class CAny_QSDATETIME final : public CAny_QSFixe<stDEUXMOTSANY, 8> {
public:
    CAny_QSDATETIME() : CAny_QSFixe(kTypeAnyDATETIME) {}
};
class CAny_QSDUREE final : public CAny_QSFixe<int64_t, 8> {
public:
    CAny_QSDUREE() : CAny_QSFixe(kTypeAnyDUREE) {}
};
class CAny_QSPOINT final : public CAny_QSFixe<stDEUXMOTSANY, 8> {
public:
    CAny_QSPOINT() : CAny_QSFixe(kTypeAnyPOINT) {}
};
class CAny_QSRECTANGLE final : public CAny_QSFixe<stQUATREMOTSANY, 16> {
public:
    CAny_QSRECTANGLE() : CAny_QSFixe(kTypeAnyRECTANGLE) {}
};

// One character, kept with a terminator so that the text getters can answer it.
class CAny_QSCARA final : public CAny_Intern {
public:
    CAny_QSCARA() : CAny_Intern(kTypeAnyCARA) {}
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetValeur(const void* pValeur) override;
    int nGetTexteA(const char** ppsz) override;
    int nGetLongueurTexte(int* pnLongueur) override;
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    int nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) override; // through 1252
    int nSetDepuisChaineW(const char16_t* psz) override;

private:
    char m_ac[2] = {0, 0};
};

class CAny_QSCARW final : public CAny_Intern {
public:
    CAny_QSCARW() : CAny_Intern(kTypeAnyCARW) {}
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetValeur(const void* pValeur) override;
    int nGetTexteW(const char16_t** ppsz) override;
    int nGetLongueurTexte(int* pnLongueur) override;
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    // 8-bit sets: one character through 1252, or through the code page given.
    int nSetDepuisTamponA(const char* pDonnees, int nTaille) override;
    int nSetDepuisChaineA(const char* psz) override;
    int nSetDepuisTamponACP(int nCodePage, const char* pDonnees, int nTaille) override;
    int nSetDepuisChaineACP(int nCodePage, const char* psz) override;

private:
    int nDepuisOctets(int nCodePage, const char* pDonnees, int nTaille);
    char16_t m_ac[2] = {0, 0};
};

// Short fixed texts: N characters at most and a terminator; C is char or char16_t.
template <class C, int N> class CAny_QSTexteFixe : public CAny_Intern {
public:
    CAny_QSTexteFixe(WORD wType, const C* pszInitial);
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetValeur(const void* pValeur) override; // a NUL-terminated text: at most N characters
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    int nGetTexteA(const char** ppsz) override;
    int nGetTexteW(const char16_t** ppsz) override;
    int nGetLongueurTexte(int* pnLongueur) override;
    // Wide holders read 8-bit text through 1252; 8-bit holders take wide text through 1252.
    int nSetDepuisTamponA(const char* pDonnees, int nTaille) override;
    int nSetDepuisChaineA(const char* psz) override;
    int nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) override;
    int nSetDepuisChaineW(const char16_t* psz) override;

private:
    void vCopie(const C* p, int n); // at most N units, stops at a NUL
    C m_ac[N + 1] = {};
};

class CAny_QSDATEW final : public CAny_QSTexteFixe<char16_t, 8> {
public:
    CAny_QSDATEW() : CAny_QSTexteFixe(kTypeAnyDATEW, u"") {}
};
class CAny_QSTIMEW final : public CAny_QSTexteFixe<char16_t, 9> {
public:
    CAny_QSTIMEW() : CAny_QSTexteFixe(kTypeAnyTIMEW, u"000000000") {}
};
class CAny_QSDATEA final : public CAny_QSTexteFixe<char, 8> {
public:
    CAny_QSDATEA() : CAny_QSTexteFixe(kTypeAnyDATEA, "") {}
};
class CAny_QSTIMEA final : public CAny_QSTexteFixe<char, 9> {
public:
    CAny_QSTIMEA() : CAny_QSTexteFixe(kTypeAnyTIMEA, "000000000") {}
};

// Owned NUL-terminated texts on the standard heap; the stored form is the text pointer.
template <class C> class CAny_QSTextePossede : public CAny_Intern {
public:
    explicit CAny_QSTextePossede(WORD wType) : CAny_Intern(wType) {}
    ~CAny_QSTextePossede() override { vLibereTexte(); }
    virtual int nAffecteTexte(const C* psz, int nLongueur);
    virtual int nAffecteChaine(const C* psz);
    virtual void vLibereTexte();

    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override; // the text pointer, still owned by the holder
    int nSetValeur(const void* pValeur) override; // a copy of the text the pointer points to
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    int nGetTexteA(const char** ppsz) override;
    int nGetTexteW(const char16_t** ppsz) override;
    int nGetLongueurTexte(int* pnLongueur) override;
    int nSetDepuisChaineA(const char* psz) override;
    int nSetDepuisChaineW(const char16_t* psz) override;
    int nSetDepuisChaineACP(int nCodePage, const char* psz) override;
    int nSetDepuisChaineWCP(int nCodePage, const char16_t* psz) override;

protected:
    C* m_psz = nullptr;
};

class CAny_QSPSTRA final : public CAny_QSTextePossede<char> {
public:
    CAny_QSPSTRA() : CAny_QSTextePossede(kTypeAnyPSTRA) {}
};
class CAny_QSPSTRW final : public CAny_QSTextePossede<char16_t> {
public:
    CAny_QSPSTRW() : CAny_QSTextePossede(kTypeAnyPSTRW) {}
};

// Dynamic strings: the holder shares its string block with whoever reads it.
class CAny_QSDSTRW final : public CAny_Intern {
public:
    explicit CAny_QSDSTRW(WORD wType = kTypeAnyChaineW) : CAny_Intern(wType) {}
    int nCopieVers(CAny* pclDestination) override;
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override; // pSortie: a CXYStringW that shares the string
    int nGetTailleOctets(int* pnTaille) override;
    int nGetDonnees(const void** ppDonnees) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    int nSetValeur(const void* pValeur) override; // pValeur: a CXYStringW to share
    int nGetTexteA(const char** ppsz) override;
    int nGetTexteW(const char16_t** ppsz) override;
    int nGetLongueurTexte(int* pnLongueur) override;
    int nGetLongueurOctets(int* pnTaille) override;
    int nCopieSansTerminateur(void* pSortie) override;
    int nSetDepuisTamponA(const char* pDonnees, int nTaille) override;
    int nSetDepuisChaineA(const char* psz) override;
    int nSetDepuisTamponACP(int nCodePage, const char* pDonnees, int nTaille) override;
    int nSetDepuisChaineACP(int nCodePage, const char* psz) override;
    int nSetDepuisChaineW(const char16_t* psz) override;
    const CXYStringW& chaine() const { return m_s; }

private:
    CXYStringW m_s;
};

class CAny_QSDSTRA final : public CAny_Intern {
public:
    CAny_QSDSTRA() : CAny_Intern(kTypeAnyChaineA) {}
    int nCopieVers(CAny* pclDestination) override;
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override; // pSortie: a CXYStringA that shares the string
    int nGetTailleOctets(int* pnTaille) override;
    int nGetDonnees(const void** ppDonnees) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    int nSetValeur(const void* pValeur) override; // pValeur: a CXYStringA to share
    int nGetTexteA(const char** ppsz) override;
    int nGetTexteW(const char16_t** ppsz) override;
    int nGetLongueurTexte(int* pnLongueur) override;
    int nGetLongueurOctets(int* pnTaille) override;
    int nCopieSansTerminateur(void* pSortie) override;
    int nSetDepuisChaineA(const char* psz) override;
    // Wide text into the runtime's current ANSI code page, or the one given.
    int nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) override;
    int nSetDepuisChaineW(const char16_t* psz) override;
    int nSetDepuisTamponWCP(int nCodePage, const char16_t* pDonnees, int nTaille) override;
    int nSetDepuisChaineWCP(int nCodePage, const char16_t* psz) override;
    const CXYStringA& chaine() const { return m_s; }

private:
    CXYStringA m_s;
};

// A shared byte block.
class CAny_QSBIN final : public CAny_Intern {
public:
    CAny_QSBIN() : CAny_Intern(kTypeAnyBIN) {}
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override; // pSortie: a CXYBuffer that shares the block
    int nGetTailleOctets(int* pnTaille) override;
    int nGetDonnees(const void** ppDonnees) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override;
    int nSetValeur(const void* pValeur) override; // pValeur: a CXYBuffer to share
    const CXYBuffer& tampon() const { return m_buf; }

private:
    CXYBuffer m_buf;
};

// Data that someone else owns: its address and byte count.
struct stTAMPONANY {
    const void* pDonnees;
    int32_t nTaille;
};

class CAny_QSBUFFER final : public CAny_QSFixe<stTAMPONANY, int(sizeof(stTAMPONANY))> {
public:
    CAny_QSBUFFER() : CAny_QSFixe(kTypeAnyBUFFER) {}
    int nGetTailleOctets(int* pnTaille) override;
    int nGetDonnees(const void** ppDonnees) override;
    int nSetDepuisTampon(const void* pDonnees, int nTaille) override; // stores both, copies nothing
};

// A module object (CQXUnknown): the holder keeps one reference.
class CAny_QSObjet : public CAny_Intern {
public:
    explicit CAny_QSObjet(WORD wType) : CAny_Intern(wType) {}
    ~CAny_QSObjet() override;
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetValeur(const void* pValeur) override; // pValeur: the address of the object pointer

private:
    CQXUnknown* m_p = nullptr;
};

class CAny_QSMEMOIMG final : public CAny_QSObjet {
public:
    CAny_QSMEMOIMG() : CAny_QSObjet(kTypeAnyMEMOIMG) {}
};
class CAny_QSCONVOYEUR final : public CAny_QSObjet {
public:
    CAny_QSCONVOYEUR() : CAny_QSObjet(kTypeAnyCONVOYEUR) {}
};
class CAny_QSPOLICE final : public CAny_QSObjet {
public:
    CAny_QSPOLICE() : CAny_QSObjet(kTypeAnyPOLICE) {}
};

// An interface with add-reference and release first; the holder keeps one reference.
class CAny_QSTABVALANY final : public CAny_Intern {
public:
    CAny_QSTABVALANY() : CAny_Intern(kTypeAnyTABVALANY) {}
    ~CAny_QSTABVALANY() override;
    int nGetTaille(int* pnTaille) override;
    int nGetAdresse(void** ppValeur) override;
    int nGetValeur(void* pSortie) override;
    int nCopieDonnees(void* pSortie) override;
    int nSetValeur(const void* pValeur) override; // pValeur: the address of the interface pointer

private:
    IInterfaceAddRefRelease* m_p = nullptr;
};

// The VM's entry points as taken by bInitQSConvFromVM / bInitQSCalcFromVM (null until then).
void* pGetConversionVM();          // nConversionDepassementExt
void* pGetFinConversionVM();       // FinConversion
void* pGetCalculVM(int i);         // the i-th calculation entry, 0 to 29
