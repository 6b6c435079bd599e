// The language's decimal type: an exact fixed-point value with six decimal places, held as
// one 80-bit two's-complement integer (value x 10^6) in five 16-bit words, least
// significant first. Magnitudes stay below 2^79 / 10^6 (about 6.04e17).
#pragma once
#include "foundation/types.h"

// Room sVersChaine needs: "-", 24 digits, the point and the terminator.
constexpr int kTailleChaineDecimal = 27;

struct stDECIMAL {
    WORD awMots[5];

    // Negates in place (two's complement over the 80 bits).
    void vOppose();
    // value = value x 10 + digit; FALSE (value unchanged) when c is no digit 0-9 or the
    // result would reach bit 79.
    BOOL bMultiplie10Ajoute(char16_t c);
    // Blanks (U+0020), one sign ("+", "-" or their full-width forms), digits, a point and
    // at most six decimals (more are dropped, not rounded); reading stops at anything else
    // and a text without digits reads as 0. FALSE (value 0) when it does not fit.
    BOOL bDepuisChaine(const char16_t* psz);
    // The double to the nearest millionth. FALSE (value 0) out of range, infinite or NaN.
    BOOL bDepuisDouble(double d);
    // Shortest text: no trailing zeros, no point for whole values, "-" when negative.
    // Writes into pszSortie (at least kTailleChaineDecimal units) and answers it.
    const char16_t* sVersChaine(char16_t* pszSortie) const;
    double dVersDouble() const;

    bool bNegatif() const { return (awMots[4] & 0x8000) != 0; }
    bool bNul() const { return (awMots[0] | awMots[1] | awMots[2] | awMots[3] | awMots[4]) == 0; }
};
static_assert(sizeof(stDECIMAL) == 10 && alignof(stDECIMAL) == 2);
