// MulDiv with the Windows semantics: a * b / c through a 64-bit product, rounded half away
// from zero; -1 when c is 0 or the result does not fit in 32 bits.
#pragma once

int MulDiv(int nNumber, int nNumerator, int nDenominator);
