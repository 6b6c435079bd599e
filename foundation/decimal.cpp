#include "foundation/decimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "foundation/xystring.h"

namespace {

constexpr int kDecimales = 6;

} // namespace

void stDECIMAL::vOppose() {
    DWORD nRetenue = 1;
    for (WORD& w : awMots) {
        DWORD n = DWORD(WORD(~w)) + nRetenue;
        w = WORD(n);
        nRetenue = n >> 16;
    }
}

BOOL stDECIMAL::bMultiplie10Ajoute(char16_t c) {
    if (c < u'0' || c > u'9') return FALSE;
    WORD aw[5];
    DWORD nRetenue = DWORD(c - u'0');
    for (int i = 0; i < 5; i++) {
        DWORD n = DWORD(awMots[i]) * 10 + nRetenue;
        aw[i] = WORD(n);
        nRetenue = n >> 16;
    }
    if (nRetenue != 0 || (aw[4] & 0x8000) != 0) return FALSE;
    std::memcpy(awMots, aw, sizeof(aw));
    return TRUE;
}

BOOL stDECIMAL::bDepuisChaine(const char16_t* psz) {
    std::memset(awMots, 0, sizeof(awMots));
    if (psz == nullptr) return TRUE;
    const char16_t* p = psz;
    while (*p == u' ') p++;
    bool bMoins = false;
    if (*p == u'+' || *p == u'\uFF0B') {
        p++;
    } else if (*p == u'-' || *p == u'\uFF0D') {
        bMoins = true;
        p++;
    }
    bool bOk = true;
    for (; *p >= u'0' && *p <= u'9' && bOk; p++) bOk = bMultiplie10Ajoute(*p);
    int nDecimales = 0;
    if (bOk && *p == u'.') {
        for (p++; nDecimales < kDecimales && *p >= u'0' && *p <= u'9' && bOk; p++, nDecimales++)
            bOk = bMultiplie10Ajoute(*p);
    }
    for (; bOk && nDecimales < kDecimales; nDecimales++) bOk = bMultiplie10Ajoute(u'0');
    if (!bOk) {
        std::memset(awMots, 0, sizeof(awMots));
        return FALSE;
    }
    if (bMoins) vOppose();
    return TRUE;
}

BOOL stDECIMAL::bDepuisDouble(double d) {
    std::memset(awMots, 0, sizeof(awMots));
    if (!std::isfinite(d)) return FALSE;
    // The exact digits rounded to the sixth decimal, as the fixed-point conversion of the
    // C library gives them; whatever does not fit fails in the reading. The largest double
    // takes 309 integer digits.
    char sz[400];
    auto r = std::to_chars(sz, sz + sizeof(sz) - 1, d, std::chars_format::fixed, kDecimales);
    if (r.ec != std::errc()) return FALSE;
    char16_t wsz[sizeof(sz)];
    int n = int(r.ptr - sz);
    for (int i = 0; i < n; i++) wsz[i] = char16_t(static_cast<unsigned char>(sz[i]));
    wsz[n] = 0;
    return bDepuisChaine(wsz);
}

const char16_t* stDECIMAL::sVersChaine(char16_t* pszSortie) const {
    stDECIMAL v = *this;
    bool bMoins = v.bNegatif();
    // The magnitude, read unsigned: the most negative value -2^79 stays 2^79.
    if (bMoins) v.vOppose();
    char16_t sz[kTailleChaineDecimal];
    int i = kTailleChaineDecimal - 1;
    sz[i] = 0;
    int nChiffres = 0;
    do {
        DWORD nReste = 0;
        for (int k = 4; k >= 0; k--) {
            DWORD n = (nReste << 16) | v.awMots[k];
            v.awMots[k] = WORD(n / 10);
            nReste = n % 10;
        }
        sz[--i] = char16_t(u'0' + nReste);
        if (++nChiffres == kDecimales) sz[--i] = u'.';
    } while (!v.bNul());
    while (nChiffres < kDecimales) {
        sz[--i] = u'0';
        if (++nChiffres == kDecimales) sz[--i] = u'.';
    }
    if (sz[i] == u'.') sz[--i] = u'0';
    if (bMoins) sz[--i] = u'-';
    // No trailing zeros after the point, nor a point left at the end.
    int nFin = kTailleChaineDecimal - 1;
    while (sz[nFin - 1] == u'0') nFin--;
    if (sz[nFin - 1] == u'.') nFin--;
    int n = nFin - i;
    std::memcpy(pszSortie, sz + i, size_t(n) * sizeof(char16_t));
    pszSortie[n] = 0;
    return pszSortie;
}

double stDECIMAL::dVersDouble() const {
    char16_t sz[kTailleChaineDecimal + 1];
    return dChaineVersReel(sVersChaine(sz));
}
