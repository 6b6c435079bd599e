/*
 * Divides the magnitudes and puts the sign back afterwards, which makes rounding symmetric around
 * zero.
 */
#include "platform/win/muldiv.h"

#include <cstdint>

int MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0) return -1;
    int64_t nProduit = int64_t(nNumber) * nNumerator;
    int64_t nDiviseur = nDenominator;
    bool bNegatif = (nProduit < 0) != (nDiviseur < 0);
    // |product| <= 2^62 and |divisor| <= 2^31: neither magnitude overflows.
    uint64_t a = nProduit < 0 ? uint64_t(-nProduit) : uint64_t(nProduit);
    uint64_t d = nDiviseur < 0 ? uint64_t(-nDiviseur) : uint64_t(nDiviseur);
    // Half the divisor is added first: 5 * 1 / 2 gives (5 + 1) / 2 = 3, and -5 gives -3.
    uint64_t q = (a + d / 2) / d;
    // A negative result may reach 2^31, the magnitude of INT32_MIN.
    if (bNegatif ? q > uint64_t(INT32_MAX) + 1 : q > uint64_t(INT32_MAX)) return -1;
    return bNegatif ? int(-int64_t(q)) : int(q);
}
