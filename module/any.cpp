/*
 * Implements a variant value: a CAny holds, inside its own storage, one holder object derived from
 * CAny_Intern, chosen by type number. vSetType destroys the holder and vConstruit builds the next
 * one in place; reads, writes and copies then go through the holder's virtual methods. CAny_Intern
 * supplies defaults that refuse or forward, and each family of holders replaces those that fit its
 * representation. Conversion to 8-bit text tries the holder first and then a function of the VM,
 * whose pointers are kept in atomics shared by the process. The VM's two init entry points fill
 * those atomics, and until then the conversion through the VM answers that there is no
 * representation.
 */
#include "module/any.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <limits>
#include <type_traits>

#include "foundation/texte.h"
#include "module/entry.h"
#include "module/vm.h"
#include "platform/win/codepage.h"

// The position of a name is its contract: bInitQSCalcFromVM stores the symbol of entry i in slot
// i, and pGetCalculVM(i) reads it back. Index 0 is bCanCompareEx, 6 nComparaisonEx and 29
// nModuloEx. A name inserted in the middle shifts the later slots, and raising kNbCalculsVM
// without adding a name leaves a null entry at the end.
const char* const gapszCalculsVM[kNbCalculsVM] = {
    "bCanCompareEx",      "wAjouteEx",           "wSoustraitEx",         "wMultiplieEx",
    "wDiviseEx",          "wModuloEx",           "nComparaisonEx",       "nEgaliteEx",
    "nSuperieurEx",       "nInferieurEx",        "nPresqueEgalEx",       "nSoupleEgalEx",
    "nCommenceParEx",     "nCommenceParSoupleEx", "nCommenceParTresSoupleEx", "nContientEx",
    "nContientSoupleEx",  "nContientTresSoupleEx", "nTermineParEx",      "nTermineParSoupleEx",
    "nTermineParTresSoupleEx", "nETLogiqueEx",   "nOULogiqueEx",         "nNONLogiqueEx",
    "nNegationEx",        "nAdditionEx",         "nSoustractionEx",      "nMultiplicationEx",
    "nDivisionEx",        "nModuloEx",
};

namespace {

// Written when the VM initialises the module, read by every conversion.
std::atomic<void*> gpConversionVM{nullptr};
std::atomic<void*> gpFinConversionVM{nullptr};
// Static storage starts these slots at null, so a slot not yet filled reads as "no function".
std::atomic<void*> gapCalculVM[kNbCalculsVM];

// The first number must be at least 2 and the second at most 2: (2, 2) and (3, 1) pass, (1, 2) and
// (2, 3) do not.
bool bVersionsAcceptees(int nVersion1, int nVersion2) { return nVersion1 >= 2 && nVersion2 <= 2; }

void* pSymboleVM(void* hModuleVM, const char* pszNom) {
    // A null handle would make dlsym search the whole process.
    return hModuleVM != nullptr ? dlsym(hModuleVM, pszNom) : nullptr;
}

int nTailleSure(int n) { return n < 0 ? 0 : n; }

constexpr int kErreurMemoire = 8; // the standard heap refused

// One 8-bit character as UTF-16 through a code page (1252 by the table).
char16_t wcDepuisOctets(int nCodePage, const char* p, int n) {
    if (p == nullptr || n <= 0) return 0;
    if (nCodePage == kCodePage1252) return wcCp1252(BYTE(p[0]));
    // A double-byte code page may need two bytes for the first character.
    char16_t ac[4] = {};
    // One or two bytes are offered, never more. If both form one character, ac[0] is that
    // character; if they are two single-byte characters, both are converted and ac[0] is still the
    // first. The output has room for either case.
    int nMax = n < 2 ? n : 2;
    int nEcrits = MultiByteToWideChar(UINT(nCodePageReel(nCodePage)), 0, p, nMax, ac, 4);
    return nEcrits > 0 ? ac[0] : char16_t(0);
}

char cVers1252(char16_t c) {
    char ac[4] = {};
    int n = WideCharToMultiByte(kCodePage1252, 0, &c, 1, ac, 4, nullptr, nullptr);
    // '?' stands in when the conversion writes nothing, so the caller still gets a character.
    return n > 0 ? ac[0] : '?';
}

template <class C> int nLongueurTexte(const C* p) {
    // Null counts as length 0. Setters that pass a null text on with this length therefore leave
    // the decision about null to the method they call.
    if (p == nullptr) return 0;
    int n = 0;
    while (p[n] != 0) n++;
    return n;
}

} // namespace

// ---- CAny_Intern: defaults

int CAny_Intern::nCopieVers(CAny* pclDestination) {
    if (pclDestination == nullptr) return kAnyForme;
    // Copying a value onto itself must stop here, because vSetType below could destroy the very
    // holder that is running.
    if (pclDestination->pIntern() == this) return kAnyOK;
    WORD wFlags = WORD(m_wType & kAnyFlagsCopies);
    // The type comes first, since nSetValeur reads its source according to the destination's
    // holder. The address from nGetAdresse has exactly the form that the same type's nSetValeur
    // expects: the value itself, or for owned texts and objects the pointer variable, so text is
    // duplicated and objects gain a reference.
    pclDestination->vSetType(nGetType());
    void* pValeur = nullptr;
    int nResultat = kAnyOK;
    if (nGetAdresse(&pValeur) == kAnyOK && pValeur != nullptr)
        nResultat = pclDestination->pIntern()->nSetValeur(pValeur);
    // pIntern() is asked for again because vSetType may have built another holder. The flags go on
    // last, or a rebuild would lose them. A type without an address passes on just its type and
    // flags.
    pclDestination->pIntern()->vAjouteFlags(wFlags);
    return nResultat;
}

int CAny_Intern::nGetTaille(int* pnTaille) {
    // The out parameter is cleared even on refusal, so a caller that ignores the status reads 0 or
    // null and not an old value. The other refusing getters with an out parameter do the same.
    if (pnTaille != nullptr) *pnTaille = 0;
    return kAnySansRepresentation;
}
int CAny_Intern::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = nullptr;
    return kAnySansRepresentation;
}
int CAny_Intern::nGetValeur(void*) { return kAnySansRepresentation; }
int CAny_Intern::nGetTailleOctets(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = 0;
    return kAnySansRepresentation;
}
int CAny_Intern::nGetDonnees(const void** ppDonnees) {
    if (ppDonnees != nullptr) *ppDonnees = nullptr;
    return kAnySansRepresentation;
}
int CAny_Intern::nCopieDonnees(void*) { return kAnySansRepresentation; }
// The size is dropped here: a holder that keeps this default needs pDonnees to point at a whole
// value in the form its nSetValeur reads, however small nTaille is.
int CAny_Intern::nSetDepuisTampon(const void* pDonnees, int) { return nSetValeur(pDonnees); }
// Accepts and stores nothing, which suits the plain holder that has no value of its own.
int CAny_Intern::nSetValeur(const void*) { return kAnyOK; }
int CAny_Intern::nGetTexteA(const char** ppsz) {
    if (ppsz != nullptr) *ppsz = nullptr;
    return kAnyForme;
}
int CAny_Intern::nGetTexteW(const char16_t** ppsz) {
    if (ppsz != nullptr) *ppsz = nullptr;
    return kAnyForme;
}
int CAny_Intern::nGetLongueurTexte(int* pnLongueur) {
    if (pnLongueur != nullptr) *pnLongueur = 0;
    return kAnyForme;
}
BOOL CAny_Intern::bEstPositif() { return TRUE; }
int CAny_Intern::nGetLongueurOctets(int* pnTaille) { return nGetTailleOctets(pnTaille); }
int CAny_Intern::nCopieSansTerminateur(void* pSortie) { return nCopieDonnees(pSortie); }
int CAny_Intern::nIncremente() { return kAnyForme; }
int CAny_Intern::nDecremente() { return kAnyForme; }
// The setters below form a funnel. The code-page variants drop the code page, the A and W variants
// drop the character width, and what is left arrives at nSetDepuisTampon. A holder overrides the
// level at which the distinction matters to it, and the wider variants follow without more code.
int CAny_Intern::nSetDepuisTamponA(const char* pDonnees, int nTaille) { return nSetDepuisTampon(pDonnees, nTaille); }
int CAny_Intern::nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) {
    return nSetDepuisTampon(pDonnees, nTaille);
}
// The characters' own address becomes the value pointer. A holder whose nSetValeur expects a
// pointer variable or a string object must override the text setters, or the characters would be
// read as that object.
int CAny_Intern::nSetDepuisChaineA(const char* psz) { return nSetValeur(psz); }
int CAny_Intern::nSetDepuisChaineW(const char16_t* psz) { return nSetValeur(psz); }
int CAny_Intern::nSetDepuisTamponACP(int, const char* pDonnees, int nTaille) {
    return nSetDepuisTamponA(pDonnees, nTaille);
}
int CAny_Intern::nSetDepuisChaineACP(int, const char* psz) { return nSetDepuisChaineA(psz); }
int CAny_Intern::nSetDepuisTamponWCP(int, const char16_t* pDonnees, int nTaille) {
    return nSetDepuisTamponW(pDonnees, nTaille);
}
int CAny_Intern::nSetDepuisChaineWCP(int, const char16_t* psz) { return nSetDepuisChaineW(psz); }
int CAny_Intern::nSetDepuisTamponCP(int, const void* pDonnees, int nTaille) {
    return nSetDepuisTampon(pDonnees, nTaille);
}

// ---- Fixed-size values

template <class T, int kTaille> int CAny_QSFixe<T, kTaille>::nGetTaille(int* pnTaille) {
    // The size reported is kTaille, while the copies below move sizeof(T) bytes; a type whose two
    // figures differ needs output room for sizeof(T).
    if (pnTaille != nullptr) *pnTaille = kTaille;
    return kAnyOK;
}
template <class T, int kTaille> int CAny_QSFixe<T, kTaille>::nGetAdresse(void** ppValeur) {
    // The address lies inside the CAny's storage, so it lasts only as long as this holder: a
    // change of type ends it.
    if (ppValeur != nullptr) *ppValeur = &m_valeur;
    return kAnyOK;
}
template <class T, int kTaille> int CAny_QSFixe<T, kTaille>::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    // memcpy asks no alignment of the caller's buffer, unlike an assignment through a cast
    // pointer.
    std::memcpy(pSortie, &m_valeur, sizeof(T));
    return kAnyOK;
}
template <class T, int kTaille> int CAny_QSFixe<T, kTaille>::nCopieDonnees(void* pSortie) { return nGetValeur(pSortie); }
template <class T, int kTaille> int CAny_QSFixe<T, kTaille>::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    std::memcpy(&m_valeur, pValeur, sizeof(T));
    return kAnyOK;
}

template <class T, bool bSigne> BOOL CAny_QSEntier<T, bSigne>::bEstPositif() {
    // Zero counts as positive, and an unsigned type answers TRUE without a test.
    if constexpr (bSigne) return this->m_valeur >= 0;
    return TRUE;
}
// Through the unsigned type: wrapping, never undefined.
template <class T, bool bSigne> int CAny_QSEntier<T, bSigne>::nIncremente() {
    using U = std::make_unsigned_t<T>;
    // The inner cast cuts the sum back to the width of T. For an 8-bit signed T, 127 + 1 is 128
    // and comes back as -128, with kAnyOK.
    this->m_valeur = T(U(U(this->m_valeur) + 1u));
    return kAnyOK;
}
template <class T, bool bSigne> int CAny_QSEntier<T, bSigne>::nDecremente() {
    using U = std::make_unsigned_t<T>;
    // An unsigned 0 wraps to the type's maximum, 255 on 8 bits, and still reports kAnyOK.
    this->m_valeur = T(U(U(this->m_valeur) - 1u));
    return kAnyOK;
}

// A NaN fails the comparison and so answers FALSE; negative zero equals zero and answers TRUE.
template <class T> BOOL CAny_QSReel<T>::bEstPositif() { return this->m_valeur >= T(0); }
template <class T> int CAny_QSReel<T>::nIncremente() {
    // The sum is rounded to T. A float of 16777216 plus 1 rounds back to 16777216, so a large
    // value can stay as it was while the call reports success.
    this->m_valeur = T(this->m_valeur + T(1));
    return kAnyOK;
}
template <class T> int CAny_QSReel<T>::nDecremente() {
    this->m_valeur = T(this->m_valeur - T(1));
    return kAnyOK;
}

int CAny_QSBOOL::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    if (pDonnees == nullptr) return kAnyForme;
    // At most 4 bytes are taken, and a negative size counts as none. Clearing the value first
    // makes the bytes not supplied zero, so a one-byte buffer holding 1 gives 1 on a little-endian
    // machine and an empty buffer gives false.
    int n = nTailleSure(nTaille) < 4 ? nTailleSure(nTaille) : 4;
    m_valeur = 0;
    std::memcpy(&m_valeur, pDonnees, size_t(n));
    return kAnyOK;
}

int CAny_QSI4::nIncremente() {
    // Unlike the wrapping integers above, this type refuses at its limit: 2147483647 stays as it
    // is and the caller gets kAnyDepassement. nDecremente does the same at -2147483648.
    if (m_valeur == std::numeric_limits<int32_t>::max()) return kAnyDepassement;
    m_valeur++;
    return kAnyOK;
}
int CAny_QSI4::nDecremente() {
    if (m_valeur == std::numeric_limits<int32_t>::min()) return kAnyDepassement;
    m_valeur--;
    return kAnyOK;
}

BOOL CAny_QSCY::bEstPositif() { return !m_valeur.bNegatif(); }
int CAny_QSCY::nAjoute(double d) {
    // The sum is made in double and converted into a separate record, so a result that does not
    // fit leaves the held value untouched.
    stDECIMAL st{};
    if (!st.bDepuisDouble(m_valeur.dVersDouble() + d)) return kAnyDepassement;
    m_valeur = st;
    return kAnyOK;
}
int CAny_QSCY::nIncremente() { return nAjoute(1.0); }
int CAny_QSCY::nDecremente() { return nAjoute(-1.0); }

// ---- One character

int CAny_QSCARA::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = 1;
    return kAnyOK;
}
int CAny_QSCARA::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = m_ac;
    return kAnyOK;
}
int CAny_QSCARA::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    *static_cast<char*>(pSortie) = m_ac[0];
    return kAnyOK;
}
int CAny_QSCARA::nCopieDonnees(void* pSortie) { return nGetValeur(pSortie); }
int CAny_QSCARA::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    m_ac[0] = *static_cast<const char*>(pValeur);
    return kAnyOK;
}
int CAny_QSCARA::nGetTexteA(const char** ppsz) {
    // The character is handed out as a text, which needs a zero behind it. The setters here write
    // just m_ac[0], so the element after it must keep the zero it was built with.
    if (ppsz != nullptr) *ppsz = m_ac;
    return kAnyOK;
}
int CAny_QSCARA::nGetLongueurTexte(int* pnLongueur) {
    // A zero character is an empty text, of length 0.
    if (pnLongueur != nullptr) *pnLongueur = m_ac[0] != 0 ? 1 : 0;
    return kAnyOK;
}
int CAny_QSCARA::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    if (pDonnees == nullptr || nTaille < 1) return kAnyForme;
    return nSetValeur(pDonnees);
}
int CAny_QSCARA::nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) {
    // Sizes are in bytes in the wide variants too, so one UTF-16 unit needs 2. Units after the
    // first are ignored.
    if (pDonnees == nullptr || nTaille < 2) return kAnyForme;
    m_ac[0] = cVers1252(pDonnees[0]);
    return kAnyOK;
}
int CAny_QSCARA::nSetDepuisChaineW(const char16_t* psz) {
    if (psz == nullptr) return kAnyForme;
    // An empty text stores a zero directly, without a trip through the conversion and its '?'
    // fallback.
    m_ac[0] = psz[0] != 0 ? cVers1252(psz[0]) : char(0);
    return kAnyOK;
}

int CAny_QSCARW::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = 2;
    return kAnyOK;
}
int CAny_QSCARW::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = m_ac;
    return kAnyOK;
}
int CAny_QSCARW::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    std::memcpy(pSortie, m_ac, sizeof(char16_t));
    return kAnyOK;
}
int CAny_QSCARW::nCopieDonnees(void* pSortie) { return nGetValeur(pSortie); }
int CAny_QSCARW::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    std::memcpy(m_ac, pValeur, sizeof(char16_t));
    return kAnyOK;
}
int CAny_QSCARW::nGetTexteW(const char16_t** ppsz) {
    if (ppsz != nullptr) *ppsz = m_ac;
    return kAnyOK;
}
int CAny_QSCARW::nGetLongueurTexte(int* pnLongueur) {
    if (pnLongueur != nullptr) *pnLongueur = m_ac[0] != 0 ? 1 : 0;
    return kAnyOK;
}
int CAny_QSCARW::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    // One byte is not a whole UTF-16 unit and is refused before nSetValeur reads two.
    if (pDonnees == nullptr || nTaille < 2) return kAnyForme;
    return nSetValeur(pDonnees);
}
int CAny_QSCARW::nDepuisOctets(int nCodePage, const char* pDonnees, int nTaille) {
    if (pDonnees == nullptr) return kAnyForme;
    // An empty source is not an error: wcDepuisOctets answers 0 for a size of 0 or less, and the
    // character becomes zero. A null source was refused just above and keeps the old character.
    m_ac[0] = wcDepuisOctets(nCodePage, pDonnees, nTaille);
    return kAnyOK;
}
int CAny_QSCARW::nSetDepuisTamponA(const char* pDonnees, int nTaille) {
    return nDepuisOctets(kCodePage1252, pDonnees, nTaille);
}
int CAny_QSCARW::nSetDepuisChaineA(const char* psz) { return nDepuisOctets(kCodePage1252, psz, nLongueurTexte(psz)); }
int CAny_QSCARW::nSetDepuisTamponACP(int nCodePage, const char* pDonnees, int nTaille) {
    return nDepuisOctets(nCodePage, pDonnees, nTaille);
}
int CAny_QSCARW::nSetDepuisChaineACP(int nCodePage, const char* psz) {
    return nDepuisOctets(nCodePage, psz, nLongueurTexte(psz));
}

// ---- Short fixed texts

template <class C, int N> CAny_QSTexteFixe<C, N>::CAny_QSTexteFixe(WORD wType, const C* pszInitial) : CAny_Intern(wType) {
    vCopie(pszInitial, N);
}
template <class C, int N> void CAny_QSTexteFixe<C, N>::vCopie(const C* p, int n) {
    int i = 0;
    if (p != nullptr)
        for (; i < n && i < N && p[i] != 0; i++) m_ac[i] = p[i];
    // i can reach N, so m_ac must have N + 1 elements. A null source or a count of 0 or less gives
    // the empty text.
    m_ac[i] = 0;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = N * int(sizeof(C));
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = m_ac;
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    // N units are copied whatever the text's length, so pSortie needs that much room. A text that
    // fills the field arrives without a terminator.
    std::memcpy(pSortie, m_ac, N * sizeof(C));
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nCopieDonnees(void* pSortie) { return nGetValeur(pSortie); }
template <class C, int N> int CAny_QSTexteFixe<C, N>::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    vCopie(static_cast<const C*>(pValeur), N);
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    if (pDonnees == nullptr) return kAnyForme;
    // Bytes become whole characters and an odd byte is dropped: 7 bytes of UTF-16 give 3 units.
    vCopie(static_cast<const C*>(pDonnees), nTailleSure(nTaille) / int(sizeof(C)));
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nGetTexteA(const char** ppsz) {
    // Just the holder's own width is given out directly. The other width falls to the default,
    // which answers null and kAnyForme; for a wide text that refusal is what sends nVersChaineA on
    // to the VM.
    if constexpr (std::is_same_v<C, char>) {
        if (ppsz != nullptr) *ppsz = m_ac;
        return kAnyOK;
    }
    return CAny_Intern::nGetTexteA(ppsz);
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nGetTexteW(const char16_t** ppsz) {
    if constexpr (std::is_same_v<C, char16_t>) {
        if (ppsz != nullptr) *ppsz = m_ac;
        return kAnyOK;
    }
    return CAny_Intern::nGetTexteW(ppsz);
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nGetLongueurTexte(int* pnLongueur) {
    if (pnLongueur != nullptr) *pnLongueur = nLongueurTexte(m_ac);
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nSetDepuisTamponA(const char* pDonnees, int nTaille) {
    if (pDonnees == nullptr) return kAnyForme;
    if constexpr (std::is_same_v<C, char>) {
        vCopie(pDonnees, nTailleSure(nTaille));
    } else {
        // This array is never terminated; that holds because vCopie gets the exact count n and
        // does not look beyond it.
        char16_t ac[N];
        int n = 0;
        for (; n < N && n < nTaille && pDonnees[n] != 0; n++) ac[n] = wcCp1252(BYTE(pDonnees[n]));
        vCopie(ac, n);
    }
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nSetDepuisChaineA(const char* psz) {
    return nSetDepuisTamponA(psz, nLongueurTexte(psz));
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) {
    if (pDonnees == nullptr) return kAnyForme;
    int nUnites = nTailleSure(nTaille) / 2;
    if constexpr (std::is_same_v<C, char16_t>) {
        vCopie(pDonnees, nUnites);
    } else {
        char ac[N];
        int n = 0;
        // The conversion goes unit by unit, each giving one byte, so the count of bytes equals the
        // count of units read and cannot exceed N.
        for (; n < N && n < nUnites && pDonnees[n] != 0; n++) ac[n] = cVers1252(pDonnees[n]);
        vCopie(ac, n);
    }
    return kAnyOK;
}
template <class C, int N> int CAny_QSTexteFixe<C, N>::nSetDepuisChaineW(const char16_t* psz) {
    // The doubled length turns units into the bytes that nSetDepuisTamponW expects. A null text
    // has length 0 here and is refused there.
    return nSetDepuisTamponW(psz, 2 * nLongueurTexte(psz));
}

// ---- Owned texts

template <class C> int CAny_QSTextePossede<C>::nAffecteTexte(const C* psz, int nLongueur) {
    // Null is a value of its own here: the held pointer becomes null and the call succeeds.
    if (psz == nullptr) {
        vLibereTexte();
        return kAnyOK;
    }
    C* pCopie = nullptr;
    if constexpr (std::is_same_v<C, char>)
        pCopie = pszDupliqueN(nTailleSure(nLongueur), psz);
    else
        pCopie = pwszDupliqueN(nTailleSure(nLongueur), psz);
    // The copy is made before the old text is freed. A refused allocation so leaves the old text
    // in place, and psz may even point into the text being replaced.
    if (pCopie == nullptr) return kErreurMemoire;
    vLibereTexte();
    m_psz = pCopie;
    return kAnyOK;
}
template <class C> int CAny_QSTextePossede<C>::nAffecteChaine(const C* psz) { return nAffecteTexte(psz, nLongueurTexte(psz)); }
template <class C> void CAny_QSTextePossede<C>::vLibereTexte() {
    vLibereMemoire(m_psz);
    // The pointer is cleared with the memory, so a second call or a later read does not meet a
    // freed address.
    m_psz = nullptr;
}
template <class C> int CAny_QSTextePossede<C>::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = int(sizeof(C*));
    return kAnyOK;
}
template <class C> int CAny_QSTextePossede<C>::nGetAdresse(void** ppValeur) {
    // This is the address of the pointer, not of the characters. nSetValeur takes the same form,
    // which is how the inherited nCopieVers ends in a duplicate and not in a shared pointer.
    if (ppValeur != nullptr) *ppValeur = &m_psz;
    return kAnyOK;
}
template <class C> int CAny_QSTextePossede<C>::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    *static_cast<const C**>(pSortie) = m_psz;
    return kAnyOK;
}
template <class C> int CAny_QSTextePossede<C>::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    const C* psz = *static_cast<const C* const*>(pValeur);
    // The same pointer means the same text, so the allocation is skipped.
    if (psz == m_psz) return kAnyOK;
    return nAffecteChaine(psz);
}
template <class C> int CAny_QSTextePossede<C>::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    if (pDonnees == nullptr) return kAnyForme;
    const C* p = static_cast<const C*>(pDonnees);
    int nMax = nTailleSure(nTaille) / int(sizeof(C));
    int n = 0;
    while (n < nMax && p[n] != 0) n++;
    return nAffecteTexte(p, n);
}
template <class C> int CAny_QSTextePossede<C>::nGetTexteA(const char** ppsz) {
    if constexpr (std::is_same_v<C, char>) {
        // A null text reads as the empty text, so a kAnyOK from here always comes with a usable
        // pointer. nGetValeur, by contrast, passes the null through.
        if (ppsz != nullptr) *ppsz = m_psz != nullptr ? m_psz : "";
        return kAnyOK;
    }
    return CAny_Intern::nGetTexteA(ppsz);
}
template <class C> int CAny_QSTextePossede<C>::nGetTexteW(const char16_t** ppsz) {
    if constexpr (std::is_same_v<C, char16_t>) {
        if (ppsz != nullptr) *ppsz = m_psz != nullptr ? m_psz : u"";
        return kAnyOK;
    }
    return CAny_Intern::nGetTexteW(ppsz);
}
template <class C> int CAny_QSTextePossede<C>::nGetLongueurTexte(int* pnLongueur) {
    if (pnLongueur != nullptr) *pnLongueur = nLongueurTexte(m_psz);
    return kAnyOK;
}
template <class C> int CAny_QSTextePossede<C>::nSetDepuisChaineACP(int nCodePage, const char* psz) {
    if (psz == nullptr) return kAnyForme;
    if constexpr (std::is_same_v<C, char>) {
        // Bytes going into a byte text are kept as they are; the code page matters just when the
        // width changes.
        return nAffecteChaine(psz);
    } else {
        CXYStringW s;
        int n = s.nAffecteCodePage(psz, -1, 0, nCodePage);
        // A failed conversion returns its own code before anything is assigned, so the held text
        // survives. The same holds in the wide-to-byte direction below.
        if (n != 0) return n;
        return nAffecteTexte(s.psz(), s.nLongueur());
    }
}
template <class C> int CAny_QSTextePossede<C>::nSetDepuisChaineWCP(int nCodePage, const char16_t* psz) {
    if (psz == nullptr) return kAnyForme;
    if constexpr (std::is_same_v<C, char16_t>) {
        return nAffecteChaine(psz);
    } else {
        CXYStringA s;
        int n = s.nAffecteCodePage(psz, -1, 0, nCodePage);
        if (n != 0) return n;
        return nAffecteTexte(s.psz(), s.nLongueur());
    }
}
template <class C> int CAny_QSTextePossede<C>::nSetDepuisChaineA(const char* psz) {
    // Needed because the inherited version would give the characters to nSetValeur, which reads a
    // pointer variable at that address.
    return nSetDepuisChaineACP(kCodePageAnsi, psz);
}
template <class C> int CAny_QSTextePossede<C>::nSetDepuisChaineW(const char16_t* psz) {
    return nSetDepuisChaineWCP(kCodePageAnsi, psz);
}

// ---- Dynamic strings

int CAny_QSDSTRW::nCopieVers(CAny* pclDestination) {
    if (pclDestination == nullptr) return kAnyForme;
    if (pclDestination->pIntern() == this) return kAnyOK;
    WORD wFlags = WORD(m_wType & kAnyFlagsCopies);
    // Several type numbers build this class, but a copy is given kTypeAnyChaineW whichever of them
    // the source carries. The inherited nCopieVers would have kept the source's number.
    pclDestination->vSetType(kTypeAnyChaineW);
    int n = pclDestination->pIntern()->nSetValeur(&m_s);
    pclDestination->pIntern()->vAjouteFlags(wFlags);
    return n;
}
int CAny_QSDSTRW::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = int(sizeof(m_s));
    return kAnyOK;
}
int CAny_QSDSTRW::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = &m_s;
    return kAnyOK;
}
int CAny_QSDSTRW::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    // The output must already be a constructed CXYStringW, since vPartage is called on it and the
    // memory is not simply overwritten.
    static_cast<CXYStringW*>(pSortie)->vPartage(m_s);
    return kAnyOK;
}
int CAny_QSDSTRW::nGetTailleOctets(int* pnTaille) {
    // The size in bytes includes the terminator and matches nCopieDonnees; nGetLongueurOctets
    // leaves it out and matches nCopieSansTerminateur. "abc" gives 8 and 6. A caller must allocate
    // by the partner of the copy it will use.
    if (pnTaille != nullptr) *pnTaille = 2 * m_s.nLongueur() + 2;
    return kAnyOK;
}
int CAny_QSDSTRW::nGetLongueurOctets(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = 2 * m_s.nLongueur();
    return kAnyOK;
}
int CAny_QSDSTRW::nGetDonnees(const void** ppDonnees) {
    if (ppDonnees != nullptr) *ppDonnees = m_s.psz();
    return kAnyOK;
}
int CAny_QSDSTRW::nGetTexteW(const char16_t** ppsz) {
    if (ppsz != nullptr) *ppsz = m_s.psz();
    return kAnyOK;
}
int CAny_QSDSTRW::nGetTexteA(const char** ppsz) { return CAny_Intern::nGetTexteA(ppsz); }
int CAny_QSDSTRW::nCopieDonnees(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    std::memcpy(pSortie, m_s.psz(), size_t(m_s.nLongueur() + 1) * sizeof(char16_t));
    return kAnyOK;
}
int CAny_QSDSTRW::nCopieSansTerminateur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    std::memcpy(pSortie, m_s.psz(), size_t(m_s.nLongueur()) * sizeof(char16_t));
    return kAnyOK;
}
int CAny_QSDSTRW::nGetLongueurTexte(int* pnLongueur) {
    if (pnLongueur != nullptr) *pnLongueur = m_s.nLongueur();
    return kAnyOK;
}
int CAny_QSDSTRW::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    // For the dynamic strings a null source empties the text and succeeds, where the fixed texts
    // answer kAnyForme.
    if (pDonnees == nullptr) {
        m_s.vVide();
        return kAnyOK;
    }
    return m_s.nAffecteN(static_cast<const char16_t*>(pDonnees), nTailleSure(nTaille) / 2);
}
int CAny_QSDSTRW::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    const auto* pcl = static_cast<const CXYStringW*>(pValeur);
    // Sharing a string with itself is skipped; this happens when the address from nGetAdresse
    // comes back as the value.
    if (pcl != &m_s) m_s.vPartage(*pcl);
    return kAnyOK;
}
int CAny_QSDSTRW::nSetDepuisTamponACP(int nCodePage, const char* pDonnees, int nTaille) {
    // A size of 0 or less is settled here and must not reach nAffecteCodePage: the owned texts
    // pass it -1 with a terminated text, so a negative length is not an empty one there.
    if (pDonnees == nullptr || nTaille <= 0) {
        m_s.vVide();
        return kAnyOK;
    }
    return m_s.nAffecteCodePage(pDonnees, nTaille, 0, nCodePage);
}
int CAny_QSDSTRW::nSetDepuisChaineACP(int nCodePage, const char* psz) {
    return nSetDepuisTamponACP(nCodePage, psz, nLongueurTexte(psz));
}
int CAny_QSDSTRW::nSetDepuisTamponA(const char* pDonnees, int nTaille) {
    return nSetDepuisTamponACP(kCodePageAnsi, pDonnees, nTaille);
}
int CAny_QSDSTRW::nSetDepuisChaineA(const char* psz) { return nSetDepuisChaineACP(kCodePageAnsi, psz); }
int CAny_QSDSTRW::nSetDepuisChaineW(const char16_t* psz) {
    if (psz == nullptr) {
        m_s.vVide();
        return kAnyOK;
    }
    return m_s.nAffecte(psz);
}

int CAny_QSDSTRA::nCopieVers(CAny* pclDestination) {
    if (pclDestination == nullptr) return kAnyForme;
    if (pclDestination->pIntern() == this) return kAnyOK;
    WORD wFlags = WORD(m_wType & kAnyFlagsCopies);
    // The copy's holder is of this same class, so nSetValeur can take the address of m_s as a
    // CXYStringA.
    pclDestination->vSetType(kTypeAnyChaineA);
    int n = pclDestination->pIntern()->nSetValeur(&m_s);
    pclDestination->pIntern()->vAjouteFlags(wFlags);
    return n;
}
int CAny_QSDSTRA::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = int(sizeof(m_s));
    return kAnyOK;
}
int CAny_QSDSTRA::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = &m_s;
    return kAnyOK;
}
int CAny_QSDSTRA::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    static_cast<CXYStringA*>(pSortie)->vPartage(m_s);
    return kAnyOK;
}
int CAny_QSDSTRA::nGetTailleOctets(int* pnTaille) {
    // Same pairing as the wide string, with one byte per character: "abc" gives 4 with its
    // terminator and 3 without.
    if (pnTaille != nullptr) *pnTaille = m_s.nLongueur() + 1;
    return kAnyOK;
}
int CAny_QSDSTRA::nGetLongueurOctets(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = m_s.nLongueur();
    return kAnyOK;
}
int CAny_QSDSTRA::nGetDonnees(const void** ppDonnees) {
    if (ppDonnees != nullptr) *ppDonnees = m_s.psz();
    return kAnyOK;
}
int CAny_QSDSTRA::nGetTexteA(const char** ppsz) {
    if (ppsz != nullptr) *ppsz = m_s.psz();
    return kAnyOK;
}
int CAny_QSDSTRA::nGetTexteW(const char16_t** ppsz) { return CAny_Intern::nGetTexteW(ppsz); }
int CAny_QSDSTRA::nCopieDonnees(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    std::memcpy(pSortie, m_s.psz(), size_t(m_s.nLongueur() + 1));
    return kAnyOK;
}
int CAny_QSDSTRA::nCopieSansTerminateur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    std::memcpy(pSortie, m_s.psz(), size_t(m_s.nLongueur()));
    return kAnyOK;
}
int CAny_QSDSTRA::nGetLongueurTexte(int* pnLongueur) {
    if (pnLongueur != nullptr) *pnLongueur = m_s.nLongueur();
    return kAnyOK;
}
int CAny_QSDSTRA::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    if (pDonnees == nullptr) {
        m_s.vVide();
        return kAnyOK;
    }
    return m_s.nAffecteN(static_cast<const char*>(pDonnees), nTailleSure(nTaille));
}
int CAny_QSDSTRA::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    const auto* pcl = static_cast<const CXYStringA*>(pValeur);
    if (pcl != &m_s) m_s.vPartage(*pcl);
    return kAnyOK;
}
int CAny_QSDSTRA::nSetDepuisChaineA(const char* psz) {
    if (psz == nullptr) {
        m_s.vVide();
        return kAnyOK;
    }
    return m_s.nAffecte(psz);
}
int CAny_QSDSTRA::nSetDepuisTamponWCP(int nCodePage, const char16_t* pDonnees, int nTaille) {
    // Fewer than 2 bytes hold no whole UTF-16 unit, so the text becomes empty. Above that the byte
    // size is halved into units: 7 bytes convert 3.
    if (pDonnees == nullptr || nTaille < 2) {
        m_s.vVide();
        return kAnyOK;
    }
    return m_s.nAffecteCodePage(pDonnees, nTaille / 2, 0, nCodePage);
}
int CAny_QSDSTRA::nSetDepuisChaineWCP(int nCodePage, const char16_t* psz) {
    return nSetDepuisTamponWCP(nCodePage, psz, 2 * nLongueurTexte(psz));
}
int CAny_QSDSTRA::nSetDepuisTamponW(const char16_t* pDonnees, int nTaille) {
    return nSetDepuisTamponWCP(kCodePageAnsi, pDonnees, nTaille);
}
int CAny_QSDSTRA::nSetDepuisChaineW(const char16_t* psz) { return nSetDepuisChaineWCP(kCodePageAnsi, psz); }

// ---- Byte blocks

int CAny_QSBIN::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = int(sizeof(m_buf));
    return kAnyOK;
}
int CAny_QSBIN::nGetAdresse(void** ppValeur) {
    // This is the address of the buffer object, the form nSetValeur takes back. The bytes
    // themselves come from nGetDonnees, and their count from nGetTailleOctets, not from
    // nGetTaille.
    if (ppValeur != nullptr) *ppValeur = &m_buf;
    return kAnyOK;
}
int CAny_QSBIN::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    static_cast<CXYBuffer*>(pSortie)->vPartage(m_buf);
    return kAnyOK;
}
int CAny_QSBIN::nGetTailleOctets(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = m_buf.nTaille();
    return kAnyOK;
}
int CAny_QSBIN::nGetDonnees(const void** ppDonnees) {
    if (ppDonnees != nullptr) *ppDonnees = m_buf.pDonnees();
    return kAnyOK;
}
int CAny_QSBIN::nCopieDonnees(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    // An empty block may have no data address, and memcpy must not be given a null pointer even
    // for 0 bytes.
    if (m_buf.nTaille() > 0) std::memcpy(pSortie, m_buf.pDonnees(), size_t(m_buf.nTaille()));
    return kAnyOK;
}
int CAny_QSBIN::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    if (pDonnees == nullptr) {
        m_buf.vVide();
        return kAnyOK;
    }
    return m_buf.nAffecte(pDonnees, nTailleSure(nTaille));
}
int CAny_QSBIN::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    const auto* pcl = static_cast<const CXYBuffer*>(pValeur);
    if (pcl != &m_buf) m_buf.vPartage(*pcl);
    return kAnyOK;
}

int CAny_QSBUFFER::nGetTailleOctets(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = m_valeur.nTaille;
    return kAnyOK;
}
int CAny_QSBUFFER::nGetDonnees(const void** ppDonnees) {
    if (ppDonnees != nullptr) *ppDonnees = m_valeur.pDonnees;
    return kAnyOK;
}
int CAny_QSBUFFER::nSetDepuisTampon(const void* pDonnees, int nTaille) {
    // Only the address and the size are kept. The bytes stay the caller's and must outlive every
    // use of this holder, unlike CAny_QSBIN, which gives them to its own buffer.
    m_valeur.pDonnees = pDonnees;
    m_valeur.nTaille = nTailleSure(nTaille);
    return kAnyOK;
}

// ---- Objects

CAny_QSObjet::~CAny_QSObjet() {
    // The holder owns one reference for as long as it points at an object, taken in nSetValeur and
    // given back here or on replacement.
    if (m_p != nullptr) m_p->dwRelease();
}
int CAny_QSObjet::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = int(sizeof(m_p));
    return kAnyOK;
}
int CAny_QSObjet::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = &m_p;
    return kAnyOK;
}
int CAny_QSObjet::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    *static_cast<CQXUnknown**>(pSortie) = m_p;
    return kAnyOK;
}
int CAny_QSObjet::nCopieDonnees(void* pSortie) { return nGetValeur(pSortie); }
// The reference on the object held before goes with it.
int CAny_QSObjet::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    CQXUnknown* p = *static_cast<CQXUnknown* const*>(pValeur);
    // The new reference is taken before the old one goes. If the same object is set again with a
    // count of 1, it rises to 2 and falls back to 1; in the other order it would reach 0 and be
    // destroyed while still wanted.
    if (p != nullptr) p->nAddRef();
    CQXUnknown* pAncien = m_p;
    m_p = p;
    // m_p already names the new object at this point, so code run by the release that looks at
    // this holder does not find the old one.
    if (pAncien != nullptr) pAncien->dwRelease();
    return kAnyOK;
}

CAny_QSTABVALANY::~CAny_QSTABVALANY() {
    if (m_p != nullptr) m_p->vRelease();
}
int CAny_QSTABVALANY::nGetTaille(int* pnTaille) {
    if (pnTaille != nullptr) *pnTaille = int(sizeof(m_p));
    return kAnyOK;
}
int CAny_QSTABVALANY::nGetAdresse(void** ppValeur) {
    if (ppValeur != nullptr) *ppValeur = &m_p;
    return kAnyOK;
}
int CAny_QSTABVALANY::nGetValeur(void* pSortie) {
    if (pSortie == nullptr) return kAnyForme;
    *static_cast<IInterfaceAddRefRelease**>(pSortie) = m_p;
    return kAnyOK;
}
int CAny_QSTABVALANY::nCopieDonnees(void* pSortie) { return nGetValeur(pSortie); }
int CAny_QSTABVALANY::nSetValeur(const void* pValeur) {
    if (pValeur == nullptr) return kAnyForme;
    IInterfaceAddRefRelease* p = *static_cast<IInterfaceAddRefRelease* const*>(pValeur);
    // Same order as CAny_QSObjet: add, replace, then release, so setting the held object again
    // cannot destroy it.
    if (p != nullptr) p->vAddRef();
    IInterfaceAddRefRelease* pAncien = m_p;
    m_p = p;
    if (pAncien != nullptr) pAncien->vRelease();
    return kAnyOK;
}

// ---- CAny

namespace {
template <class C, class... A> void vBatit(void* p, A... a) {
    // Both limits are checked while compiling: a new holder larger than the storage, or aligned
    // beyond 8, stops the build and does not overrun the CAny.
    static_assert(sizeof(C) <= kTailleImplAny, "the holder must fit in the CAny");
    static_assert(alignof(C) <= 8);
    // Placement new starts a holder in the given bytes without allocating, so its end has to be an
    // explicit destructor call, as in vSetType.
    new (p) C(a...);
}
} // namespace

// Builds over whatever the storage contains, so the previous holder must already have been
// destroyed. A new type needs its case here; otherwise it lands in the default.
void CAny::vConstruit(int nType) {
    void* p = m_abImpl;
    switch (nType) {
    case kTypeAnyBOOL: vBatit<CAny_QSBOOL>(p); break;
    case kTypeAnyUI1: vBatit<CAny_QSUI1>(p); break;
    case kTypeAnyUI2: vBatit<CAny_QSUI2>(p); break;
    case kTypeAnyUI4: vBatit<CAny_QSUI4>(p); break;
    case kTypeAnyUI8: vBatit<CAny_QSUI8>(p); break;
    case kTypeAnyI1: vBatit<CAny_QSI1>(p); break;
    case kTypeAnyI2: vBatit<CAny_QSI2>(p); break;
    case kTypeAnyI4:
    // Type numbers that share a class hand their number to the holder, which could not tell
    // otherwise which one was asked for.
    case kTypeAnyI4Bis: vBatit<CAny_QSI4>(p, WORD(nType)); break;
    case kTypeAnyI8: vBatit<CAny_QSI8>(p); break;
    case kTypeAnyCY: vBatit<CAny_QSCY>(p); break;
    case kTypeAnyR4: vBatit<CAny_QSR4>(p); break;
    case kTypeAnyR8: vBatit<CAny_QSR8>(p); break;
    case kTypeAnyUIX: vBatit<CAny_QSUIX>(p); break;
    case kTypeAnyChaineW:
    case kTypeAnyChaineW148:
    case kTypeAnyChaineW149: vBatit<CAny_QSDSTRW>(p, WORD(nType)); break;
    case kTypeAnyCARA: vBatit<CAny_QSCARA>(p); break;
    case kTypeAnyPSTRA: vBatit<CAny_QSPSTRA>(p); break;
    case kTypeAnyChaineA: vBatit<CAny_QSDSTRA>(p); break;
    case kTypeAnyDATEW: vBatit<CAny_QSDATEW>(p); break;
    case kTypeAnyTIMEW: vBatit<CAny_QSTIMEW>(p); break;
    case kTypeAnyDATETIME: vBatit<CAny_QSDATETIME>(p); break;
    case kTypeAnyDUREE: vBatit<CAny_QSDUREE>(p); break;
    case kTypeAnyBIN: vBatit<CAny_QSBIN>(p); break;
    case kTypeAnyBUFFER: vBatit<CAny_QSBUFFER>(p); break;
    case kTypeAnyMEMOIMG: vBatit<CAny_QSMEMOIMG>(p); break;
    case kTypeAnyCONVOYEUR: vBatit<CAny_QSCONVOYEUR>(p); break;
    case kTypeAnyPOLICE: vBatit<CAny_QSPOLICE>(p); break;
    case kTypeAnyCARW: vBatit<CAny_QSCARW>(p); break;
    case kTypeAnyTABVALANY: vBatit<CAny_QSTABVALANY>(p); break;
    case kTypeAnyPSTRW: vBatit<CAny_QSPSTRW>(p); break;
    case kTypeAnyDATEA: vBatit<CAny_QSDATEA>(p); break;
    case kTypeAnyTIMEA: vBatit<CAny_QSTIMEA>(p); break;
    case kTypeAnyPOINT: vBatit<CAny_QSPOINT>(p); break;
    case kTypeAnyRECTANGLE: vBatit<CAny_QSRECTANGLE>(p); break;
    // A number without a case gets the plain holder, which stores no value; the number asked for
    // is not passed on to it.
    default: vBatit<CAny_Intern>(p); break;
    }
}

void CAny::vSetType(int nType) {
    // Asking for the type word already held keeps the value. Any other request destroys it, so
    // pointers obtained earlier from nGetAdresse or the text getters are no longer valid.
    if (nType == int(pIntern()->wGetTypeMot())) return;
    // The call goes through the base class, so the destructor must be virtual for a holder to free
    // its text or release its object.
    pIntern()->~CAny_Intern();
    vConstruit(nType);
}

CAny::CAny(const CAny& cl) {
    // The storage must contain a live holder before the copy, because nCopieVers asks this object
    // for pIntern() and vSetType destroys what it finds there.
    new (m_abImpl) CAny_Intern;
    const_cast<CAny&>(cl).pIntern()->nCopieVers(this);
}

CAny& CAny::operator=(const CAny& cl) {
    if (&cl != this) const_cast<CAny&>(cl).pIntern()->nCopieVers(this);
    return *this;
}

void CAny::vSetBOOL(BOOL b) {
    // The setters from here to vSetBIN keep one order: type, value, flags. The type must come
    // first because nSetValeur reads the address as the current holder's type. Clearing
    // kAnyFlagsCopies last leaves none of the flags that an earlier copy brought with it.
    vSetType(kTypeAnyBOOL);
    pIntern()->nSetValeur(&b);
    pIntern()->vEffaceFlags(kAnyFlagsCopies);
}
void CAny::vSetUI4(DWORD dw) {
    vSetType(kTypeAnyUI4);
    pIntern()->nSetValeur(&dw);
    pIntern()->vEffaceFlags(kAnyFlagsCopies);
}
void CAny::vSetI4(LONG n) {
    vSetType(kTypeAnyI4);
    pIntern()->nSetValeur(&n);
    pIntern()->vEffaceFlags(kAnyFlagsCopies);
}
void CAny::vSetR8(double d) {
    vSetType(kTypeAnyR8);
    pIntern()->nSetValeur(&d);
    pIntern()->vEffaceFlags(kAnyFlagsCopies);
}
void CAny::vSetBIN(const CXYBuffer& cl) {
    vSetType(kTypeAnyBIN);
    // The buffer object's own address is passed, as CAny_QSBIN expects, and not the address of its
    // bytes.
    pIntern()->nSetValeur(&cl);
    pIntern()->vEffaceFlags(kAnyFlagsCopies);
}

int CAny::nVersChaineA(CXYStringA& clSortie, int nOptions) {
    CAny_Intern* p = pIntern();
    // An 8-bit dynamic string gives its text straight to the output and needs neither the VM nor
    // nOptions.
    if (p->nGetType() == kTypeAnyChaineA) return p->nGetValeur(&clSortie);
    const char* psz = nullptr;
    // Holders that already have 8-bit text, such as the single character, the fixed and the owned
    // texts, finish here; a null owned text arrives as "".
    if (p->nGetTexteA(&psz) == kAnyOK && psz != nullptr) return clSortie.nAffecte(psz);
    // The VM may not have handed its conversion over (or not yet): never call through null.
    auto pfn = reinterpret_cast<PFNCONVERSIONDEPASSEMENTEXT>(gpConversionVM.load(std::memory_order_acquire));
    if (pfn == nullptr) return kAnySansRepresentation;
    void* pValeur = nullptr;
    // The result is not tested: for a type without a representation pValeur stays null, and the
    // conversion receives that null with the type number.
    p->nGetAdresse(&pValeur);
    CXYStringA s;
    int n = pfn(pValeur, p->nGetType(), &s, kTypeAnyChaineA, 0, nOptions);
    // The result is built in a local string and moved out just for codes below 100. With 99 the
    // caller gets the text; with 100 or more clSortie keeps its former contents and the code tells
    // why.
    if (n < 100) clSortie = std::move(s);
    return n;
}

// ---- The VM's entry points

QX_EXPORT BOOL bInitQSConvFromVM(void* hModuleVM, int nVersion1, int nVersion2) {
    // A refused version pair leaves the pointers of an earlier initialisation as they were.
    if (!bVersionsAcceptees(nVersion1, nVersion2)) return FALSE;
    void* pConversion = pSymboleVM(hModuleVM, "nConversionDepassementExt");
    void* pFin = pSymboleVM(hModuleVM, "FinConversion");
    // Both pointers are stored even when one is null, and the result tells whether both were
    // found. nVersChaineA looks at the conversion pointer alone. Each release store pairs with the
    // acquire load of its readers.
    gpConversionVM.store(pConversion, std::memory_order_release);
    gpFinConversionVM.store(pFin, std::memory_order_release);
    return pConversion != nullptr && pFin != nullptr;
}

QX_EXPORT BOOL bInitQSCalcFromVM(void* hModuleVM, int nVersion1, int nVersion2) {
    if (!bVersionsAcceptees(nVersion1, nVersion2)) return FALSE;
    for (int i = 0; i < kNbCalculsVM; i++) {
        void* p = pSymboleVM(hModuleVM, gapszCalculsVM[i]);
        // The slot is written before the test, so a missing symbol leaves null in its slot. The
        // search ends there: earlier slots have their new functions and later ones keep what they
        // had.
        gapCalculVM[i].store(p, std::memory_order_release);
        if (p == nullptr) return FALSE;
    }
    return TRUE;
}

void* pGetConversionVM() { return gpConversionVM.load(std::memory_order_acquire); }
void* pGetFinConversionVM() { return gpFinConversionVM.load(std::memory_order_acquire); }
void* pGetCalculVM(int i) {
    // An index outside 0 to kNbCalculsVM - 1 answers null, the same as a function that was not
    // found, so one null test covers both for the caller.
    if (i < 0 || i >= kNbCalculsVM) return nullptr;
    return gapCalculVM[i].load(std::memory_order_acquire);
}
