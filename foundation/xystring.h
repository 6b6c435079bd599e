// Reference-counted, copy-on-write strings and byte buffers whose blocks belong to the
// runtime's string allocator, so that they cross the module boundary without copying.
//
//   CXYString<char16_t> s(u"abc");      // UTF-16 text (CXYStringW)
//   CXYString<char16_t> t = s;          // shares the block: no copy, one interlocked increment
//   t.nAjoute(u"def");                  // t detaches from s before it changes; s stays "abc"
//   t.nFormate(u"%s=%d", u"n", 3);      // printf-style, sized exactly
//   CXYString<char> u8(t);              // UTF-8 bytes of t (CXYStringA)
//   CXYString<char16_t> w("caf\xc3\xa9");          // from UTF-8
//   CXYString<char16_t> a("caf\xe9", 1252, -1);    // from a code page (-1: current ANSI)
//   s.psz(); s.nLongueur(); s.bVide();  // text (never null), length in units, emptiness
//
// The empty string holds no block. Lengths and positions count units (bytes for char, UTF-16
// units for char16_t). Operations that can fail answer 0 or an error code: kErreurTaille
// (108, size out of range), kErreurConversion (105, a conversion produced nothing), or the
// allocator's own code. One object must not be changed by two threads at once; blocks may be
// shared across threads.
#pragma once
#include <concepts>
#include <cstdarg>
#include <cstdint>

#include "foundation/types.h"

constexpr int kErreurTaille = 108;
constexpr int kErreurConversion = 105;
constexpr int kErreurSansAllocateur = 8;   // no allocator linked yet
constexpr int64_t kTailleMaxBloc = 0x7FFFFF00; // byte counts must stay below this
constexpr DWORD kFlagMarqueurFin = 0x1;       // last unit is the 0xFF / U+FFFF marker

// Header before the text of every string and buffer block.
struct stENTETECHAINE {
    DWORD dwFlags;
    LONG nCompteur;  // holders; interlocked only
    DWORD nCapacite; // bytes
    DWORD nLongueur; // bytes
};
static_assert(sizeof(stENTETECHAINE) == 16);

template <class T> class CXYString {
    static_assert(std::same_as<T, char> || std::same_as<T, char16_t>);

public:
    using Unite = T;
    // Largest unit count + 1 that a request may ask for.
    static constexpr int64_t kMaxUnites = kTailleMaxBloc / int64_t(sizeof(T));

    CXYString() = default;
    CXYString(const T* psz);
    CXYString(const CXYString& cl);
    CXYString(CXYString&& cl) noexcept : m_psz(cl.m_psz) { cl.m_psz = nullptr; }
    ~CXYString() { vVide(); }
    CXYString& operator=(const CXYString& cl) {
        vPartage(cl);
        return *this;
    }
    CXYString& operator=(CXYString&& cl) noexcept;

    // Conversions; their errors are dropped (see nAffecteCodePage for the state left).
    CXYString(const char16_t* psz, int nCodePage) requires std::same_as<T, char>; // -1: current ANSI
    // UTF-8 forms; member templates so that they never clash with CXYString<char16_t>'s own
    // constructors when the class is instantiated.
    template <class U = T>
        requires std::same_as<U, char>
    explicit CXYString(const char16_t* psz) {
        nAffecteCodePage(psz, -1, 0, 65001); // UTF-8
    }
    template <class U = T>
        requires std::same_as<U, char>
    explicit CXYString(const CXYString<char16_t>& cl) {
        nAffecteUTF8(cl);
    }
    CXYString(const char* psz, int nCodePage, int nOctets) requires std::same_as<T, char16_t>;
    explicit CXYString(const char* psz, int nOctets = -1) requires std::same_as<T, char16_t>; // UTF-8

    // Access.
    const T* psz() const { return m_psz != nullptr ? m_psz : kVide; } // never null
    T* pszBloc() const { return m_psz; }                               // null when empty
    int nLongueur() const { return m_psz != nullptr ? int(pEntete()->nLongueur / sizeof(T)) : 0; }
    int nCapacite() const { return m_psz != nullptr ? int(pEntete()->nCapacite / sizeof(T)) : 0; }
    bool bVide() const { return nLongueur() == 0; }
    DWORD dwFlags() const { return m_psz != nullptr ? pEntete()->dwFlags : 0; }
    bool bMarqueurFin() const { return (dwFlags() & kFlagMarqueurFin) != 0; }
    int nCompteur() const; // holders of the block, 0 when empty
    T operator[](int i) const { return m_psz[i]; }
    bool operator==(const CXYString& cl) const;
    bool operator==(const T* psz) const;

    // Blocks handed over by the runtime or handed back to it.
    void vPartageBloc(T* pTexte); // holds that block too (interlocked increment)
    T* pAbandonne();             // gives this string's reference away; the string becomes empty

    // Sharing and release.
    static LONG nLibereDonnees(T* pTexte);
    void vVide();
    void vPartage(const CXYString& cl);

    // Assignment.
    int nAffecteN(const T* psz, int n); // n -1: up to the NUL
    int nAffecte(const T* psz) { return nAffecteN(psz, -1); }
    CXYString& sAffecte(const T* psz) {
        nAffecteN(psz, -1);
        return *this;
    }
    int nAlloue(int n, const T* pSource, int nCompte);
    void vCopieA(const T* pSource, int nCompte, int nPosition);

    // Room and length.
    int nReserve(int n);
    int nAssureCapacite(int n);
    void vFixeLongueur(int n);
    int nDetache();

    // Appending.
    int nAjouteN(const T* psz, int n);
    int nAjoute(const T* psz);
    int nAjouteChaine(const CXYString& cl);
    void vSetMarqueurFin(bool bMarque);

    // Cutting and trimming.
    int nTronque(int n);
    void vSupprimeCaractereFin(T c);
    void vSupprimeCaractere(T c);
    // Leading and trailing blanks (bEstEspaceW); bGardeInsecable keeps U+00A0 and stops there.
    void vSupprimeEspaces(bool bGardeInsecable) requires std::same_as<T, char16_t>;
    int nExtraitFin(CXYString& clSortie, int nPosition) const;
    CXYString sFin(int nPosition) const;

    // Searching and comparing.
    int nCherche(const T* psz, int n, int nDebut) const;
    int nCompare(const T* psz) const;
    BOOL bExtraitLigne(int n, CXYString& clSortie) const;

    // Replacing.
    void vRemplaceZone(int nPosition, int nCompte, const T* psz, int n);
    void vRemplaceTout(const T* pszCherche, const T* pszRemplace);

    // Formatting (conventions of foundation/format.h).
    int nFormateV(const T* pszFormat, va_list args);
    int nFormate(const T* pszFormat, ...);
    int nAjouteFormateV(const T* pszFormat, va_list args);
    int nAjouteFormate(const T* pszFormat, ...);

    // Code pages (-1: the runtime's current ANSI code page; 65001 UTF-8).
    int nAffecteCodePage(const char16_t* psz, int n, int nExtra, int nCodePage) requires std::same_as<T, char>;
    int nAffecteAnsi(const char16_t* psz) requires std::same_as<T, char>;
    int nAffecteUTF8(const CXYString<char16_t>& cl) requires std::same_as<T, char>;
    int nAffecteCodePage(const char* psz, int n, int nExtra, int nCodePage) requires std::same_as<T, char16_t>;

private:
    static constexpr T kVide[1] = {0};
    T* m_psz = nullptr;

    stENTETECHAINE* pEntete() const { return pEnteteDe(m_psz); }
    static stENTETECHAINE* pEnteteDe(const T* p) {
        return reinterpret_cast<stENTETECHAINE*>(reinterpret_cast<char*>(const_cast<T*>(p)) - sizeof(stENTETECHAINE));
    }
    static bool bTailleRefusee(int64_t n) { return n < 0 || n >= kMaxUnites; }
    static int nNouveauBloc(T** pp, int64_t nUnites);
    static void vTermineBloc(T* p, int64_t n);
    bool bPartage() const;
    bool bDansBloc(const T* p) const;
    void vPrend(T* p);
    void vEfface(DWORD dwFlag);
};

using CXYStringA = CXYString<char>;
using CXYStringW = CXYString<char16_t>;

// A UTF-16 text as a double, in the "C" locale: leading blanks and one sign, then a number
// whose exponent may be written with D as in Fortran; 0.0 when the text starts with a letter
// or a hexadecimal prefix.
double dChaineVersReel(const char16_t* psz);

// The same block holding bytes, without a terminator.
class CXYBuffer {
public:
    CXYBuffer() = default;
    CXYBuffer(const void* p, int n);
    CXYBuffer(const CXYBuffer& cl);
    CXYBuffer(CXYBuffer&& cl) noexcept : m_p(cl.m_p) { cl.m_p = nullptr; }
    ~CXYBuffer() { vVide(); }
    CXYBuffer& operator=(const CXYBuffer& cl) {
        vPartage(cl);
        return *this;
    }
    CXYBuffer& operator=(CXYBuffer&& cl) noexcept;

    BYTE* pDonnees() const { return m_p; } // null when empty
    int nTaille() const { return m_p != nullptr ? int(pEntete()->nLongueur) : 0; }
    int nCapacite() const { return m_p != nullptr ? int(pEntete()->nCapacite) : 0; }
    bool bVide() const { return nTaille() == 0; }
    int nCompteur() const;

    void vPartageBloc(BYTE* p);
    BYTE* pAbandonne();

    void vVide();
    void vPartage(const CXYBuffer& cl);
    CXYBuffer& sAffecte(const CXYBuffer& cl) {
        vPartage(cl);
        return *this;
    }
    int nAlloue(int n, const void* pSource, int nCompte);
    int nAffecte(const void* p, int n);
    int nReserve(int n);
    int nFixeTaille(int n);

private:
    BYTE* m_p = nullptr;

    stENTETECHAINE* pEntete() const { return reinterpret_cast<stENTETECHAINE*>(m_p - sizeof(stENTETECHAINE)); }
    bool bPartage() const;
};
