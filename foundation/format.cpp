// The printf-style formatter of the module, one template for both widths. Integers are
// written by hand and floating numbers through std::to_chars, so the process locale never
// enters; the output is sized exactly because both passes run the same code.
#include "foundation/format.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "platform/win/codepage.h"

namespace {

// Output: written into room while it lasts (nTaille - 1 units), always counted.
template <typename T>
class CSortie {
public:
    // A null pointer or a size of 0 leaves m_p null and no room, which turns the object into a
    // pure counter. Otherwise one unit is held back for the terminator, so a size of 1 stores only
    // the final 0.
    CSortie(T* p, size_t nTaille)
        : m_p(nTaille > 0 ? p : nullptr), m_nPlace(m_p != nullptr ? nTaille - 1 : 0) {}

    void vCar(T c) {
        if (m_n < m_nPlace) m_p[m_n] = c;
        ++m_n;
    }
    // The loop stops at the end of the room while the count jumps by k at once, so a huge width
    // costs nothing beyond the buffer. A zero or negative k writes nothing.
    void vRepete(T c, int64_t k) {
        if (k <= 0) return;
        uint64_t nFin = m_n + static_cast<uint64_t>(k);
        for (uint64_t i = m_n; i < nFin && i < m_nPlace; ++i) m_p[i] = c;
        m_n = nFin;
    }
    // Copies only what still fits but counts all k units. The outer test also keeps the unsigned
    // subtraction from wrapping once the count has passed the room.
    void vTexte(const T* s, size_t k) {
        if (m_n < m_nPlace) {
            uint64_t nCopie = m_nPlace - m_n < k ? m_nPlace - m_n : k;
            std::memcpy(m_p + m_n, s, nCopie * sizeof(T));
        }
        m_n += k;
    }
    // ASCII text (digits, signs, "(null)") in either width.
    void vAscii(const char* s, size_t k) {
        if constexpr (std::is_same_v<T, char>) {
            vTexte(s, k);
        } else {
            for (size_t i = 0; i < k; ++i) vCar(static_cast<T>(static_cast<unsigned char>(s[i])));
        }
    }
    // Ends the text after the last stored unit, or in the reserved unit when the output was cut.
    // Must run after the last write, because later writes would overwrite the 0.
    void vTermine() {
        if (m_p != nullptr) m_p[m_n < m_nPlace ? m_n : m_nPlace] = 0;
    }
    int64_t n() const { return static_cast<int64_t>(m_n); }

private:
    T* m_p;
    // Units that may be stored, terminator excluded. m_n can grow past it, and the difference is
    // what was cut.
    uint64_t m_nPlace;
    uint64_t m_n = 0;
};

// Wraps the va_list so that it can be passed by reference. On platforms where va_list is an array
// type, a plain parameter decays to a pointer; the struct lets each helper consume arguments from
// one shared list in the same way everywhere.
struct CArgs {
    va_list ap;
};

enum class eTexte { Defaut, Etroit, Large };

// One parsed conversion, rebuilt from these defaults for each '%'. nBits matters only to integers
// and eT only to characters and strings, so a prefix such as 'h' can set both before the
// conversion letter is known.
struct stSPEC {
    bool bGauche = false, bPlus = false, bEspace = false, bDiese = false, bZero = false;
    int64_t nLargeur = 0;
    int64_t nPrecision = -1; // -1: none
    int nBits = 32;          // integer size
    eTexte eT = eTexte::Defaut;
};

// Called once before the text and once after, with the same nLong; bGauche decides which of the
// two calls writes. nLong must already include any zero fill, or the field would come out too
// wide.
template <typename T>
void vPadding(CSortie<T>& out, const stSPEC& spec, int64_t nLong, bool bAvant) {
    if (spec.nLargeur > nLong && spec.bGauche != bAvant) out.vRepete(T(' '), spec.nLargeur - nLong);
}

// Integers ------------------------------------------------------------------------------

template <typename T>
void vEntier(CSortie<T>& out, const stSPEC& spec, char cConv, CArgs& args) {
    // Only 'd' and 'i' are signed. The '+' and space flags are therefore ignored for 'u', 'o', 'x'
    // and 'X'.
    bool bSigne = cConv == 'd' || cConv == 'i';
    bool bNegatif = false;
    uint64_t u;
    if (bSigne) {
        int64_t v;
        if (spec.nBits == 64) {
            v = va_arg(args.ap, long long);
        } else {
            // Variadic arguments narrower than int arrive promoted to int, so an int is read and
            // then cut down. With "%hhd", 300 becomes 44.
            int x = va_arg(args.ap, int);
            v = spec.nBits == 8 ? static_cast<signed char>(x) : spec.nBits == 16 ? static_cast<short>(x) : x;
        }
        bNegatif = v < 0;
        // Negating in unsigned arithmetic gives the right magnitude even for the smallest 64-bit
        // value, whose negation would overflow as a signed number.
        u = bNegatif ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    } else if (spec.nBits == 64) {
        u = va_arg(args.ap, unsigned long long);
    } else {
        unsigned x = va_arg(args.ap, unsigned);
        u = spec.nBits == 8 ? static_cast<unsigned char>(x) : spec.nBits == 16 ? static_cast<unsigned short>(x) : x;
    }

    unsigned nBase = cConv == 'o' ? 8 : (cConv == 'x' || cConv == 'X') ? 16 : 10;
    const char* pszChiffres = cConv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Filled from the end backwards, so the digits are the last nChiffres entries. The longest
    // case, 64 bits in octal, takes 22.
    char aChiffres[24];
    size_t nChiffres = 0;
    for (uint64_t r = u; r != 0; r /= nBase) aChiffres[sizeof aChiffres - ++nChiffres] = pszChiffres[r % nBase];
    // The loop yields no digit for 0, so one is added here, except with an explicit precision of
    // 0, where the number is written as no digits at all.
    if (u == 0 && spec.nPrecision != 0) aChiffres[sizeof aChiffres - ++nChiffres] = '0';

    // An integer precision is a minimum digit count: 42 with "%.5d" has 2 digits and gets 3 zeros,
    // giving 00042.
    int64_t nZeros = spec.nPrecision > static_cast<int64_t>(nChiffres)
                         ? spec.nPrecision - static_cast<int64_t>(nChiffres)
                         : 0;
    // '#' with octal makes the first digit a 0.
    if (cConv == 'o' && spec.bDiese && nZeros == 0 && (nChiffres == 0 || aChiffres[sizeof aChiffres - nChiffres] != '0'))
        nZeros = 1;

    // Two places are enough: a sign appears only for signed conversions and 0x only for
    // hexadecimal ones, never both.
    char aPrefixe[2];
    size_t nPrefixe = 0;
    if (bNegatif) aPrefixe[nPrefixe++] = '-';
    else if (bSigne && spec.bPlus) aPrefixe[nPrefixe++] = '+';
    else if (bSigne && spec.bEspace) aPrefixe[nPrefixe++] = ' ';
    // Zero gets no prefix, so "%#x" with 0 writes a plain 0. The letter follows the case of the
    // conversion.
    if (nBase == 16 && spec.bDiese && u != 0) {
        aPrefixe[nPrefixe++] = '0';
        aPrefixe[nPrefixe++] = cConv;
    }

    int64_t nLong = static_cast<int64_t>(nPrefixe + nChiffres) + nZeros;
    // The '0' flag yields to '-' and to any precision. The fill is added to nZeros, so it lands
    // after the sign: -42 with "%06d" has length 3, gets 3 zeros and becomes -00042.
    if (spec.bZero && !spec.bGauche && spec.nPrecision < 0 && spec.nLargeur > nLong) {
        nZeros += spec.nLargeur - nLong;
        nLong = spec.nLargeur;
    }
    vPadding(out, spec, nLong, true);
    out.vAscii(aPrefixe, nPrefixe);
    out.vRepete(T('0'), nZeros);
    out.vAscii(aChiffres + sizeof aChiffres - nChiffres, nChiffres);
    vPadding(out, spec, nLong, false);
}

// Writes 16 uppercase hexadecimal digits with no 0x, so a null pointer shows as 16 zeros. Width
// and '-' apply; the precision and the other flags have no effect.
template <typename T>
void vPointeur(CSortie<T>& out, const stSPEC& spec, CArgs& args) {
    auto u = reinterpret_cast<uintptr_t>(va_arg(args.ap, void*));
    char a[16];
    for (int i = 15; i >= 0; --i, u >>= 4) a[i] = "0123456789ABCDEF"[u & 0xF];
    vPadding(out, spec, 16, true);
    out.vAscii(a, 16);
    vPadding(out, spec, 16, false);
}

// Floating numbers ----------------------------------------------------------------------

// The exact decimal expansion of a double has at most 1074 fractional digits and 767
// significant ones: past these, every digit is 0 and is written without to_chars.
constexpr int kMaxFixe = 1100;
constexpr int kMaxScientifique = 800;

// A number as written: aTexte[0, nInsere) + nZeros zeros + aTexte[nInsere, nLong).
struct CNombre {
    // Room for the worst fixed case: 309 integer digits, the point and 1100 decimals make 1410
    // characters. Callers of to_chars hold back two more for an inserted point.
    char aTexte[kMaxFixe + 330];
    size_t nLong = 0;
    // Splits the text where the uncomputed zeros belong: before the exponent if there is one, else
    // at the end. The zeros are only counted, so a precision in the millions needs no larger
    // buffer.
    size_t nInsere = 0;
    int64_t nZeros = 0;

    // Does no bounds check; it relies on the characters that the to_chars calls leave free at the
    // end of aTexte.
    void vInsere(size_t nPos, char c) {
        std::memmove(aTexte + nPos + 1, aTexte + nPos, nLong - nPos);
        aTexte[nPos] = c;
        ++nLong;
    }
    // Returns nLong when the character is absent, so callers can use the result directly as the
    // end of the mantissa.
    size_t nPosition(char c) const {
        const void* p = std::memchr(aTexte, c, nLong);
        return p != nullptr ? static_cast<size_t>(static_cast<const char*>(p) - aTexte) : nLong;
    }
};

// Expects a finite, non-negative value and a precision of at least 0. With "%.1500f", 1100
// decimals are computed and the other 400 are left to nZeros.
void vFixe(CNombre& nb, double a, int64_t nPrec, bool bDiese) {
    int nCalcule = nPrec < kMaxFixe ? static_cast<int>(nPrec) : kMaxFixe;
    auto r = std::to_chars(nb.aTexte, nb.aTexte + sizeof nb.aTexte - 2, a, std::chars_format::fixed, nCalcule);
    nb.nLong = static_cast<size_t>(r.ptr - nb.aTexte);
    nb.nZeros = nPrec - nCalcule;
    if (nPrec == 0 && bDiese) nb.aTexte[nb.nLong++] = '.';
    nb.nInsere = nb.nLong;
}

void vScientifique(CNombre& nb, double a, int64_t nPrec, bool bDiese) {
    int nCalcule = nPrec < kMaxScientifique ? static_cast<int>(nPrec) : kMaxScientifique;
    auto r = std::to_chars(nb.aTexte, nb.aTexte + sizeof nb.aTexte - 2, a, std::chars_format::scientific, nCalcule);
    nb.nLong = static_cast<size_t>(r.ptr - nb.aTexte);
    nb.nZeros = nPrec - nCalcule;
    // '#' keeps the point even without decimals, and here it must go before the exponent: 5e+00
    // becomes 5.e+00.
    if (nPrec == 0 && bDiese) nb.vInsere(nb.nPosition('e'), '.');
    nb.nInsere = nb.nPosition('e');
}

// %g: the style follows the exponent of the value rounded to P significant digits;
// without '#', trailing zeros of the fraction and a bare point go.
void vGeneral(CNombre& nb, double a, int64_t nPrec, bool bDiese) {
    // A missing precision means 6 and 0 counts as 1, since %g counts significant digits, not
    // decimals.
    int64_t P = nPrec < 0 ? 6 : nPrec == 0 ? 1 : nPrec;
    int64_t X = 0;
    if (a != 0) {
        // This first pass only finds the exponent after rounding, and its text is overwritten
        // below. With P = 6, 999999.5 rounds to 1.00000e+06, so X is 6 and not 5.
        vScientifique(nb, a, P - 1, false);
        size_t e = nb.nPosition('e');
        // from_chars accepts a minus sign but no plus, so a '+' is stepped over.
        std::from_chars(nb.aTexte + e + (nb.aTexte[e + 1] == '+' ? 2 : 1), nb.aTexte + nb.nLong, X);
    }
    // The precision is chosen so that P significant digits remain. For 0.0001, X is -4 and 9
    // decimals give 0.000100000, trimmed below to 0.0001; for 1000000, X is 6 and the scientific
    // form is used.
    if (P > X && X >= -4) vFixe(nb, a, P - 1 - X, bDiese);
    else vScientifique(nb, a, P - 1, bDiese);
    if (bDiese) return;
    nb.nZeros = 0;
    size_t nFinMantisse = nb.nPosition('e');
    // Without a point in the mantissa nothing may be trimmed, or the zeros of 100000 would be
    // lost. With a point, the loop below is sure to stop there at the latest.
    if (nb.nPosition('.') >= nFinMantisse) return;
    size_t k = nFinMantisse;
    while (nb.aTexte[k - 1] == '0') --k;
    if (nb.aTexte[k - 1] == '.') --k;
    // Closes the gap by moving the exponent down: 1.00000e+06 becomes 1e+06. In fixed style there
    // is no exponent and nothing moves.
    std::memmove(nb.aTexte + k, nb.aTexte + nFinMantisse, nb.nLong - nFinMantisse);
    nb.nLong -= nFinMantisse - k;
    nb.nInsere = nb.nLong;
}

void vHexa(CNombre& nb, double a, int64_t nPrec, bool bDiese) {
    std::to_chars_result r;
    int nCalcule = nPrec < kMaxFixe ? static_cast<int>(nPrec) : kMaxFixe;
    // Without a precision, to_chars gives the shortest hexadecimal form that is exact. It writes
    // no 0x, which is why vFlottant adds it to the prefix.
    if (nPrec < 0) r = std::to_chars(nb.aTexte, nb.aTexte + sizeof nb.aTexte - 2, a, std::chars_format::hex);
    else r = std::to_chars(nb.aTexte, nb.aTexte + sizeof nb.aTexte - 2, a, std::chars_format::hex, nCalcule);
    nb.nLong = static_cast<size_t>(r.ptr - nb.aTexte);
    nb.nZeros = nPrec < 0 ? 0 : nPrec - nCalcule;
    if (bDiese && nb.nPosition('.') == nb.nLong) nb.vInsere(nb.nPosition('p'), '.');
    nb.nInsere = nb.nPosition('p');
}

// A float argument arrives promoted to double. The number is built in lowercase from its absolute
// value, with the sign kept apart so that zero fill can go between the two.
template <typename T>
void vFlottant(CSortie<T>& out, const stSPEC& spec, char cConv, CArgs& args) {
    double v = va_arg(args.ap, double);
    bool bMaj = cConv >= 'A' && cConv <= 'Z';
    char cMin = static_cast<char>(bMaj ? cConv - 'A' + 'a' : cConv);
    char aPrefixe[3];
    size_t nPrefixe = 0;
    // signbit is used instead of a comparison with 0 so that negative zero keeps its minus sign.
    if (std::signbit(v)) aPrefixe[nPrefixe++] = '-';
    else if (spec.bPlus) aPrefixe[nPrefixe++] = '+';
    else if (spec.bEspace) aPrefixe[nPrefixe++] = ' ';

    // Infinities and NaN skip the digit code and the zero fill: "%08f" pads inf with spaces.
    if (!std::isfinite(v)) {
        const char* psz = std::isnan(v) ? (bMaj ? "NAN" : "nan") : (bMaj ? "INF" : "inf");
        int64_t nLong = static_cast<int64_t>(nPrefixe) + 3;
        vPadding(out, spec, nLong, true);
        out.vAscii(aPrefixe, nPrefixe);
        out.vAscii(psz, 3);
        vPadding(out, spec, nLong, false);
        return;
    }

    CNombre nb;
    double a = std::fabs(v);
    switch (cMin) {
    case 'f':
        vFixe(nb, a, spec.nPrecision < 0 ? 6 : spec.nPrecision, spec.bDiese);
        break;
    case 'e':
        vScientifique(nb, a, spec.nPrecision < 0 ? 6 : spec.nPrecision, spec.bDiese);
        break;
    case 'g':
        vGeneral(nb, a, spec.nPrecision, spec.bDiese);
        break;
    default: // 'a'
        aPrefixe[nPrefixe++] = '0';
        aPrefixe[nPrefixe++] = bMaj ? 'X' : 'x';
        vHexa(nb, a, spec.nPrecision, spec.bDiese);
        break;
    }
    // Runs on the finished text, so it covers the exponent letter and the hexadecimal digits
    // together.
    if (bMaj)
        for (size_t i = 0; i < nb.nLong; ++i)
            if (nb.aTexte[i] >= 'a' && nb.aTexte[i] <= 'z') nb.aTexte[i] = static_cast<char>(nb.aTexte[i] - 'a' + 'A');

    int64_t nLong = static_cast<int64_t>(nPrefixe + nb.nLong) + nb.nZeros;
    int64_t nRemplissage = 0;
    // Unlike for integers, a precision does not cancel the '0' flag: -3.14159 with "%08.2f" gives
    // -3.14, length 5, then 3 zeros after the sign, so -0003.14.
    if (spec.bZero && !spec.bGauche && spec.nLargeur > nLong) {
        nRemplissage = spec.nLargeur - nLong;
        nLong = spec.nLargeur;
    }
    vPadding(out, spec, nLong, true);
    out.vAscii(aPrefixe, nPrefixe);
    out.vRepete(T('0'), nRemplissage);
    out.vAscii(nb.aTexte, nb.nInsere);
    out.vRepete(T('0'), nb.nZeros);
    out.vAscii(nb.aTexte + nb.nInsere, nb.nLong - nb.nInsere);
    vPadding(out, spec, nLong, false);
}

// Characters and strings ----------------------------------------------------------------

// Text of the other width through the runtime's ANSI code page (1252 when that page is
// not one the layer knows, so that nothing is lost).
std::u16string wDepuisAnsi(const char* s, size_t n) {
    std::u16string w;
    // The conversion calls take an int length, so a text longer than INT_MAX gives an empty
    // result, like an empty one.
    if (n == 0 || n > INT_MAX) return w;
    UINT cp = CP_ACP;
    int k = MultiByteToWideChar(cp, 0, s, static_cast<int>(n), nullptr, 0);
    // The fallback assigns cp inside the call, so the second, writing conversion uses the same
    // page as the one that was measured.
    if (k == 0) k = MultiByteToWideChar(cp = 1252, 0, s, static_cast<int>(n), nullptr, 0);
    w.resize(static_cast<size_t>(k));
    MultiByteToWideChar(cp, 0, s, static_cast<int>(n), w.data(), k);
    return w;
}

std::string sVersAnsi(const char16_t* s, size_t n) {
    std::string r;
    if (n == 0 || n > INT_MAX) return r;
    UINT cp = CP_ACP;
    int k = WideCharToMultiByte(cp, 0, s, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    if (k == 0) k = WideCharToMultiByte(cp = 1252, 0, s, static_cast<int>(n), nullptr, 0, nullptr, nullptr);
    r.resize(static_cast<size_t>(k));
    WideCharToMultiByte(cp, 0, s, static_cast<int>(n), r.data(), k, nullptr, nullptr);
    return r;
}

// At most nMax bytes of a wide text in the ANSI code page, never cutting a character.
std::string sVersAnsiBorne(const char16_t* s, size_t n, int64_t nMax) {
    // Converts one character at a time, with a surrogate pair as one unit, and stops before the
    // first that would pass nMax. If the page is UTF-8, an accented letter of two bytes under
    // "%.1s" gives an empty text.
    std::string r;
    for (size_t i = 0; i < n;) {
        size_t k = i + 1 < n && s[i] >= 0xD800 && s[i] <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF ? 2 : 1;
        std::string c = sVersAnsi(s + i, k);
        if (static_cast<int64_t>(r.size() + c.size()) > nMax) break;
        r += c;
        i += k;
    }
    return r;
}

// Tests the limit before reading, so a text of nMax units needs no terminator. A negative nMax
// means no limit.
template <typename U>
size_t nLongueur(const U* s, int64_t nMax) {
    size_t n = 0;
    while ((nMax < 0 || static_cast<int64_t>(n) < nMax) && s[n] != 0) ++n;
    return n;
}

template <typename T>
void vUnites(CSortie<T>& out, const stSPEC& spec, const T* s, size_t n) {
    vPadding(out, spec, static_cast<int64_t>(n), true);
    out.vTexte(s, n);
    vPadding(out, spec, static_cast<int64_t>(n), false);
}

// Is the string or character of this conversion wide? 's' and 'c' have the form's own
// width, 'S' and 'C' the other one; 'h' and 'l' (or 'w') force it.
template <typename T>
bool bLarge(const stSPEC& spec, char cConv) {
    if (spec.eT != eTexte::Defaut) return spec.eT == eTexte::Large;
    bool bMinuscule = cConv == 's' || cConv == 'c';
    return bMinuscule == std::is_same_v<T, char16_t>;
}

template <typename T>
void vCaractere(CSortie<T>& out, const stSPEC& spec, bool bLargeArg, CArgs& args) {
    // Both character widths arrive promoted to int, so a single read serves all the branches
    // below. A precision has no effect on a character.
    int x = va_arg(args.ap, int);
    if (bLargeArg == std::is_same_v<T, char16_t>) {
        T c = static_cast<T>(x);
        // The length is given as 1, so a character of value 0 is written and counted like any
        // other.
        vUnites(out, spec, &c, 1);
    } else if constexpr (std::is_same_v<T, char16_t>) {
        char c = static_cast<char>(x);
        std::u16string w = wDepuisAnsi(&c, 1);
        vUnites(out, spec, w.data(), w.size());
    } else {
        char16_t c = static_cast<char16_t>(x);
        std::string s = sVersAnsi(&c, 1);
        vUnites(out, spec, s.data(), s.size());
    }
}

template <typename T>
void vChaine(CSortie<T>& out, const stSPEC& spec, bool bLargeArg, CArgs& args) {
    const void* p = va_arg(args.ap, const void*);
    if (p == nullptr) {
        static const T aNul[] = {'(', 'n', 'u', 'l', 'l', ')'};
        // The precision cuts this text too: "%.3s" with a null pointer writes (nu.
        size_t n = spec.nPrecision >= 0 && spec.nPrecision < 6 ? static_cast<size_t>(spec.nPrecision) : 6;
        vUnites(out, spec, aNul, n);
        return;
    }
    if (bLargeArg == std::is_same_v<T, char16_t>) {
        const T* s = static_cast<const T*>(p);
        vUnites(out, spec, s, nLongueur(s, spec.nPrecision));
    } else if constexpr (std::is_same_v<T, char16_t>) {
        const char* s = static_cast<const char*>(p);
        // The narrow source is measured up to its terminator whatever the precision, because the
        // precision counts units of the converted text, not source bytes. The source must
        // therefore be terminated.
        std::u16string w = wDepuisAnsi(s, nLongueur(s, -1));
        size_t n = w.size();
        if (spec.nPrecision >= 0 && static_cast<int64_t>(n) > spec.nPrecision) {
            n = static_cast<size_t>(spec.nPrecision);
            if (n > 0 && w[n - 1] >= 0xD800 && w[n - 1] <= 0xDBFF) --n; // never half a pair
        }
        vUnites(out, spec, w.data(), n);
    } else {
        const char16_t* s = static_cast<const char16_t*>(p);
        size_t n = nLongueur(s, -1);
        std::string r = spec.nPrecision >= 0 ? sVersAnsiBorne(s, n, spec.nPrecision) : sVersAnsi(s, n);
        vUnites(out, spec, r.data(), r.size());
    }
}

// The walk ----------------------------------------------------------------------------

template <typename T>
int64_t nNombre(const T*& p) {
    int64_t n = 0;
    for (; *p >= T('0') && *p <= T('9'); ++p) {
        n = n * 10 + (*p - T('0'));
        if (n > INT_MAX) n = INT_MAX; // widths and precisions past that are the same to us
    }
    return n;
}

template <typename T>
void vMoteur(CSortie<T>& out, const T* p, CArgs& args) {
    while (*p != 0) {
        const T* q = p;
        while (*q != 0 && *q != T('%')) ++q;
        out.vTexte(p, static_cast<size_t>(q - p));
        p = q;
        if (*p == 0) break;
        ++p; // '%'

        stSPEC spec;
        // Flags may come in any order and repeat. A leading 0 is always taken here as a flag, so
        // "%08d" reads as '0' then width 8.
        for (;; ++p) {
            if (*p == T('-')) spec.bGauche = true;
            else if (*p == T('+')) spec.bPlus = true;
            else if (*p == T(' ')) spec.bEspace = true;
            else if (*p == T('#')) spec.bDiese = true;
            else if (*p == T('0')) spec.bZero = true;
            else break;
        }
        if (*p == T('*')) {
            int x = va_arg(args.ap, int);
            if (x < 0) spec.bGauche = true;
            // Widened before negation, so that even INT_MIN has a valid magnitude. A negative '*'
            // width means left-justified: -5 acts as "%-5d".
            spec.nLargeur = x < 0 ? -static_cast<int64_t>(x) : x;
            ++p;
        } else {
            spec.nLargeur = nNombre(p);
        }
        if (*p == T('.')) {
            ++p;
            if (*p == T('*')) {
                int x = va_arg(args.ap, int);
                // A negative '*' precision counts as none given, so the default of the conversion
                // applies.
                spec.nPrecision = x < 0 ? -1 : x;
                ++p;
            } else {
                spec.nPrecision = nNombre(p);
            }
        }
        // Takes prefixes until another character appears; when several set the same field, the
        // last one wins.
        for (bool bPrefixe = true; bPrefixe;) {
            switch (*p) {
            case T('h'):
                if (p[1] == T('h')) {
                    spec.nBits = 8;
                    ++p;
                } else {
                    spec.nBits = 16;
                    spec.eT = eTexte::Etroit;
                }
                ++p;
                break;
            case T('l'):
                if (p[1] == T('l')) {
                    spec.nBits = 64;
                    ++p;
                } else {
                    // "%ld" therefore reads an int. A 64-bit argument needs ll, I64, j, z or t, or
                    // the arguments after it may be misread.
                    spec.nBits = 32; // LONG is 32 bits
                    spec.eT = eTexte::Large;
                }
                ++p;
                break;
            case T('w'):
                spec.eT = eTexte::Large;
                ++p;
                break;
            case T('I'):
                if (p[1] == T('6') && p[2] == T('4')) {
                    spec.nBits = 64;
                    p += 3;
                } else if (p[1] == T('3') && p[2] == T('2')) {
                    spec.nBits = 32;
                    p += 3;
                } else {
                    // A bare 'I' means the width of a pointer.
                    spec.nBits = static_cast<int>(sizeof(void*) * 8);
                    ++p;
                }
                break;
            case T('j'):
            case T('z'):
            case T('t'):
                spec.nBits = 64;
                ++p;
                break;
            // Skipped without effect: after 'L' the argument is still read as a double, and 'F'
            // selects no conversion of its own.
            case T('L'):
            case T('F'):
            case T('N'):
                ++p;
                break;
            default:
                bPrefixe = false;
                break;
            }
        }

        T cConv = *p;
        // A format that ends inside a conversion stops here, with nothing written for it.
        if (cConv == 0) break;
        ++p;
        // Units from 0x80 up must not be narrowed onto a conversion letter: as 0 they match no
        // case and reach the default, which writes the original unit.
        char c = cConv < 0x80 ? static_cast<char>(cConv) : '\0';
        switch (c) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
            vEntier(out, spec, c, args);
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            vFlottant(out, spec, c, args);
            break;
        case 'c':
        case 'C':
            vCaractere(out, spec, bLarge<T>(spec, c), args);
            break;
        case 's':
        case 'S':
            vChaine(out, spec, bLarge<T>(spec, c), args);
            break;
        case 'p':
            vPointeur(out, spec, args);
            break;
        // The argument is consumed all the same, so the conversions after it read the right ones.
        case 'n':
            (void)va_arg(args.ap, void*); // counts are never written back
            break;
        // Takes no argument and drops the flags and width, so "%5%" writes a single %.
        default: // '%' and any character that is no conversion: written as it stands
            out.vCar(cConv);
            break;
        }
    }
}

// Returns the full length without the terminator, even when the output was cut: 12345 with "%d" in
// 4 units stores 123 and returns 5. A result of nTaille or more means truncation.
template <typename T>
int64_t nFormate(T* pDest, size_t nTaille, const T* pszFormat, va_list args) {
    CSortie<T> out(pDest, nTaille);
    if (pszFormat != nullptr) {
        CArgs a;
        // Works on a copy, so the caller's list stays usable and can serve for measuring and then
        // for writing.
        va_copy(a.ap, args);
        vMoteur(out, pszFormat, a);
        va_end(a.ap);
    }
    // Outside the test, so a null format still leaves an empty, terminated string and returns 0.
    out.vTermine();
    return out.n();
}

} // namespace

// Measures with no buffer. The result excludes the terminator, so the size to pass to nFormateW is
// one more.
int64_t nLongueurFormatW(const char16_t* pszFormat, va_list args) {
    return nFormate<char16_t>(nullptr, 0, pszFormat, args);
}
int64_t nLongueurFormatA(const char* pszFormat, va_list args) { return nFormate<char>(nullptr, 0, pszFormat, args); }
// nTaille counts char16_t units, terminator included, not bytes.
int64_t nFormateW(char16_t* pszDest, size_t nTaille, const char16_t* pszFormat, va_list args) {
    return nFormate(pszDest, nTaille, pszFormat, args);
}
int64_t nFormateA(char* pszDest, size_t nTaille, const char* pszFormat, va_list args) {
    return nFormate(pszDest, nTaille, pszFormat, args);
}
