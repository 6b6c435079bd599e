#include "foundation/crypt.h"

#include <climits>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/win/codepage.h"

namespace {

// Constants of the scrambling itself (not keys).
constexpr int MODULE_REDUCTION = 7;
constexpr BYTE DECALAGE_SEUL = 0x5A;  // one-byte blocks
constexpr BYTE DECALAGE_MILIEU = 0xA3; // middle byte of odd blocks

constexpr char16_t MOT_DE_PASSE_SCELLE[] = u"Quorix rich-text module sealed buffers.";
static_assert(sizeof(MOT_DE_PASSE_SCELLE) / sizeof(char16_t) - 1 == 39);

struct stREGLAGESPARTAGES {
    std::mutex mutex;
    stREGLAGESCRYPT st = stReglagesCryptDefaut();
};
stREGLAGESPARTAGES& stPartages() {
    static stREGLAGESPARTAGES st;
    return st;
}

void vCopieCles(BYTE* pbyDepart, BYTE* pbyDerivation) {
    auto& st = stPartages();
    std::lock_guard<std::mutex> verrou(st.mutex);
    std::memcpy(pbyDepart, st.st.abyValeurDepart, TAILLE_CLE_CRYPT);
    std::memcpy(pbyDerivation, st.st.abyCleDerivation, TAILLE_CLE_CRYPT);
}

BYTE byPourUnOctet(const BYTE* K) {
    uint32_t S = 0;
    for (int i = 0; i < 4; i++)
        S += uint32_t(K[4 * i]) | uint32_t(K[4 * i + 1]) << 8 | uint32_t(K[4 * i + 2]) << 16 |
             uint32_t(K[4 * i + 3]) << 24;
    return BYTE(S + (S >> 16));
}

size_t nLongueurW(const char16_t* psz) {
    size_t n = 0;
    while (psz[n] != 0) n++;
    return n;
}

} // namespace

const stREGLAGESCRYPT& stReglagesCryptDefaut() {
    static const stREGLAGESCRYPT st = {
        {0x3A, 0x91, 0x5C, 0x07, 0xE2, 0x4D, 0xB8, 0x16, 0x6F, 0xC3, 0x28, 0x9E, 0x71, 0x0B, 0xD4, 0x85},
        {0xC7, 0x12, 0x6B, 0xF0, 0x39, 0xA4, 0x5E, 0x83, 0x1D, 0xB6, 0x47, 0xE9, 0x02, 0x7C, 0x95, 0x2F},
        MOT_DE_PASSE_SCELLE,
    };
    return st;
}

stREGLAGESCRYPT stGetReglagesCrypt() {
    auto& st = stPartages();
    std::lock_guard<std::mutex> verrou(st.mutex);
    return st.st;
}

void vFixeReglagesCrypt(const stREGLAGESCRYPT& stReglages) {
    auto& st = stPartages();
    std::lock_guard<std::mutex> verrou(st.mutex);
    st.st = stReglages;
}

BOOL CCryptHomeMade::bSetCle(const BYTE* pbyCle) {
    std::memcpy(m_abyCle, pbyCle, TAILLE_CLE_CRYPT);
    return TRUE;
}

BOOL CCryptHomeMade::bSetCleN(const BYTE* pbyCle, size_t nOctets) {
    size_t n = nOctets < TAILLE_CLE_CRYPT ? nOctets : TAILLE_CLE_CRYPT;
    std::memset(m_abyCle, 0, TAILLE_CLE_CRYPT);
    if (n > 0) std::memcpy(m_abyCle, pbyCle, n);
    return TRUE;
}

void CCryptHomeMade::vCleDepuisMotDePasseW(BYTE* pbyCleSortie, const char16_t* pszMotDePasse) {
    if (pszMotDePasse == nullptr) return vDeriveCle(pbyCleSortie, nullptr, 0);
    size_t nLongueur = nLongueurW(pszMotDePasse);
    if (nLongueur == 0) return vDeriveCle(pbyCleSortie, nullptr, 0);
    if (nLongueur <= size_t(INT_MAX / 2)) {
        int n = int(nLongueur);
        std::vector<char> tab(nLongueur);
        int nOctets = WideCharToMultiByte(1252, 0, pszMotDePasse, n, tab.data(), n, nullptr, nullptr);
        if (nOctets == n) {
            std::vector<char16_t> tabRetour(nLongueur);
            if (MultiByteToWideChar(1252, 0, tab.data(), n, tabRetour.data(), n) == n &&
                std::memcmp(tabRetour.data(), pszMotDePasse, nLongueur * sizeof(char16_t)) == 0)
                return vDeriveCle(pbyCleSortie, reinterpret_cast<const BYTE*>(tab.data()), nLongueur);
        }
    }
    std::vector<BYTE> tab(nLongueur * 2);
    for (size_t i = 0; i < nLongueur; i++) {
        tab[2 * i] = BYTE(pszMotDePasse[i]);
        tab[2 * i + 1] = BYTE(pszMotDePasse[i] >> 8);
    }
    vDeriveCle(pbyCleSortie, tab.data(), tab.size());
}

void CCryptHomeMade::vCleDepuisMotDePasseA(BYTE* pbyCleSortie, const char* pszMotDePasse) {
    if (pszMotDePasse == nullptr) return vDeriveCle(pbyCleSortie, nullptr, 0);
    vDeriveCle(pbyCleSortie, reinterpret_cast<const BYTE*>(pszMotDePasse), std::strlen(pszMotDePasse));
}

BOOL CCryptHomeMade::bSetMotDePasseW(const char16_t* pszMotDePasse) {
    vCleDepuisMotDePasseW(m_abyCle, pszMotDePasse);
    return TRUE;
}

BOOL CCryptHomeMade::bSetMotDePasseA(const char* pszMotDePasse) {
    vCleDepuisMotDePasseA(m_abyCle, pszMotDePasse);
    return TRUE;
}

// Each byte ends up depending on every byte before it and on the mirrored ones.
void CCryptHomeMade::vCrypte(BYTE* d, size_t n, const BYTE* pbyCle) {
    const BYTE* K = pbyCle != nullptr ? pbyCle : m_abyCle;
    if (n == 0) return;
    if (n == 1) {
        d[0] = BYTE(byPourUnOctet(K) ^ BYTE(d[0] - DECALAGE_SEUL));
        return;
    }
    d[0] = BYTE((d[n - 1] + d[0]) ^ K[15]);
    size_t k = 0;
    for (size_t j = 1; j < n; j++) {
        size_t b = n - 1 - j;
        if (b != j) {
            d[j] = BYTE((d[j - 1] + d[b] + d[j]) ^ K[15 - k]);
            d[b] = BYTE((d[b] + d[j]) ^ K[k]);
        } else {
            d[j] = BYTE((d[j - 1] + d[j]) ^ K[15 - k]);
            d[j] = BYTE((d[j] + DECALAGE_MILIEU) ^ K[k]);
        }
        k = (k + 1) % TAILLE_CLE_CRYPT;
    }
}

void CCryptHomeMade::vDecrypte(BYTE* d, size_t n, const BYTE* pbyCle) {
    const BYTE* K = pbyCle != nullptr ? pbyCle : m_abyCle;
    if (n == 0) return;
    if (n == 1) {
        d[0] = BYTE((byPourUnOctet(K) ^ d[0]) + DECALAGE_SEUL);
        return;
    }
    for (size_t j = n - 1; j >= 1; j--) {
        size_t k = (j - 1) % TAILLE_CLE_CRYPT;
        size_t b = n - 1 - j;
        if (b != j) {
            d[b] = BYTE((d[b] ^ K[k]) - d[j]);
            d[j] = BYTE((d[j] ^ K[15 - k]) - d[j - 1] - d[b]);
        } else {
            d[j] = BYTE((d[j] ^ K[k]) - DECALAGE_MILIEU);
            d[j] = BYTE((d[j] ^ K[15 - k]) - d[j - 1]);
        }
    }
    d[0] = BYTE((d[0] ^ K[15]) - d[n - 1]);
}

void CCryptHomeMade::vDeriveCle(BYTE* pbyCleSortie, const BYTE* pby, size_t n) {
    BYTE abyDepart[TAILLE_CLE_CRYPT], abyDerivation[TAILLE_CLE_CRYPT];
    vCopieCles(abyDepart, abyDerivation);
    BYTE* out = pbyCleSortie;
    std::memcpy(out, abyDepart, TAILLE_CLE_CRYPT);
    if (pby == nullptr || n == 0) return;

    std::vector<BYTE> c(pby, pby + n);
    c[0] = BYTE(int(int8_t(c[0])) % MODULE_REDUCTION);
    for (size_t i = 1; i < n; i++) c[i] = BYTE(c[i] ^ c[i - 1]);
    vCrypte(c.data(), n, m_dwMode == 0 ? abyDerivation : abyDepart);

    const size_t R = n > TAILLE_CLE_CRYPT ? n : TAILLE_CLE_CRYPT;
    for (size_t r = 0; r < R; r++)
        out[r % 16] = BYTE((c[r % n] + out[(r + 1) % 16]) ^ BYTE((R % 256) * (r % 256)));
}
