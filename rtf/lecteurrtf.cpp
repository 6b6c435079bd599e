#include "rtf/lecteurrtf.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "foundation/qxbuffer.h"
#include "foundation/diskfile.h"
#include "platform/win/codepage.h"
#include "platform/win/fichiers.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lecteurrtf_detail {

template <class T> CTampon<T>::~CTampon() { vLibere(); }

template <class T> void CTampon<T>::vLibere() {
    vLibereTas(m_p);
    m_p = nullptr;
    m_n = 0;
    m_nCapacite = 0;
}

template <class T> bool CTampon<T>::bReserve(int64_t n) {
    if (n <= m_nCapacite) return true;
    // Lengths are handed on as int.
    if (n > int64_t(INT32_MAX) - 1) return false;
    int64_t nCapacite = m_nCapacite < 64 ? 64 : m_nCapacite;
    while (nCapacite < n) nCapacite *= 2;
    if (nCapacite > int64_t(INT32_MAX)) nCapacite = INT32_MAX;
    T* p = static_cast<T*>(pRealloueTas(m_p, size_t(nCapacite) * sizeof(T)));
    if (p == nullptr) return false;
    if (m_p == nullptr) p[0] = 0;
    m_p = p;
    m_nCapacite = nCapacite;
    return true;
}

template <class T> bool CTampon<T>::bAjouteN(const T* p, int64_t n) {
    if (n <= 0) return true;
    if (!bReserve(m_n + n + 1)) return false;
    std::memcpy(m_p + m_n, p, size_t(n) * sizeof(T));
    m_n += n;
    m_p[m_n] = 0;
    return true;
}

template class CTampon<char16_t>;
template class CTampon<char>;

void CPileEtats::vLibere() {
    vLibereTas(m_p);
    m_p = nullptr;
    m_n = 0;
    m_nCapacite = 0;
}

bool CPileEtats::bGrandit() {
    const int64_t nCapacite = m_nCapacite < 64 ? 64 : m_nCapacite * 2;
    if (nCapacite > int64_t(INT32_MAX)) return false;
    auto* p = static_cast<stETATGROUPERTF*>(pRealloueTas(m_p, size_t(nCapacite) * sizeof(stETATGROUPERTF)));
    if (p == nullptr) return false;
    m_p = p;
    m_nCapacite = nCapacite;
    return true;
}

} // namespace lecteurrtf_detail

namespace {

// Byte classes of the main loop: 1 starts a token ("\\", "{", "}"), 2 is a line end.
constexpr auto kClasses = [] {
    struct {
        BYTE t[256] = {};
    } s;
    s.t[BYTE('\\')] = 1;
    s.t[BYTE('{')] = 1;
    s.t[BYTE('}')] = 1;
    s.t[BYTE('\r')] = 2;
    s.t[BYTE('\n')] = 2;
    return s;
}();

inline bool bEstLettre(BYTE c) { return BYTE((c | 0x20) - 'a') < 26; }
inline bool bEstChiffre(BYTE c) { return BYTE(c - '0') < 10; }
inline int nValeurHexa(unsigned c) {
    if (c - '0' < 10) return int(c - '0');
    c |= 0x20;
    if (c - 'a' < 6) return int(c - 'a' + 10);
    return -1;
}

// How many of the eight bytes at p are ASCII letters before the first that is not.
static_assert(std::endian::native == std::endian::little);
inline int nLettresEnTete(const BYTE* p) {
    constexpr uint64_t kUn = 0x0101010101010101ULL, kHaut = 0x8080808080808080ULL;
    uint64_t x;
    std::memcpy(&x, p, sizeof(x));
    const uint64_t y = (x | 0x20 * kUn) & ~kHaut; // lower case, high bits apart
    // Per byte: high bit set from 'a' on, and from past 'z' on; no carry crosses a byte.
    const uint64_t nDepuisA = y + (0x80 - 'a') * kUn;
    const uint64_t nPasseZ = y + (0x80 - 'z' - 1) * kUn;
    const uint64_t nLettres = nDepuisA & ~nPasseZ & ~x & kHaut;
    const uint64_t nAutres = ~nLettres & kHaut;
    return nAutres == 0 ? 8 : __builtin_ctzll(nAutres) / 8;
}

// The terminator and the zeros past a word's letters (room for sixteen of them), then its keys.
inline void vClesMot(char* szMot, int nMot, uint64_t& nBas, uint64_t& nHaut) {
    std::memset(szMot + nMot, 0, 16);
    std::memcpy(&nBas, szMot, 8);
    std::memcpy(&nHaut, szMot + 8, 8);
}

#if defined(__SSE2__)
// Row n keeps a word's first n bytes of sixteen.
constexpr auto kMasquesMot = [] {
    struct alignas(16) {
        BYTE t[17][16] = {};
    } s;
    for (int n = 0; n <= 16; n++)
        for (int i = 0; i < n; i++) s.t[n][i] = 0xFF;
    return s;
}();

// How many of the sixteen bytes of v are ASCII letters before the first that is not (16 when
// all are): the same test as bEstLettre, unsigned bytes compared as signed ones past 0x80.
inline int nLettresEnTete16(__m128i v) {
    const __m128i x = _mm_sub_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8(char('a' + 0x80)));
    const unsigned nLettres = unsigned(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_set1_epi8(char(26 - 0x80)), x)));
    return __builtin_ctz(~nLettres);
}
#endif

// The first of "\\", "{" and "}" from p on, or pFin; sixteen bytes at a time, none read past pFin.
inline const BYTE* pFinTexte(const BYTE* p, const BYTE* pFin) {
#if defined(__SSE2__)
    const __m128i vBarre = _mm_set1_epi8('\\'), vOuvre = _mm_set1_epi8('{'), vFerme = _mm_set1_epi8('}');
    while (pFin - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int nMasque = _mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, vBarre), _mm_cmpeq_epi8(v, vOuvre)), _mm_cmpeq_epi8(v, vFerme)));
        if (nMasque != 0) return p + __builtin_ctz(unsigned(nMasque));
        p += 16;
    }
#endif
    while (p != pFin && kClasses.t[*p] != 1) p++;
    return p;
}

constexpr char kHexa[] = "0123456789abcdef";
constexpr char16_t kHyperlien[] = u"HYPERLINK ";
constexpr int kLongueurHyperlien = 10;

// A word's parameter, read from the buffer with no test of its end: c is its first byte ('-' or
// a digit), q the byte after it. Leaves c on the byte after the digits and q past it, the value
// held to 32 bits; false past twelve characters.
[[gnu::always_inline]] inline bool bLitParametre(const BYTE*& q, BYTE& c, int64_t& nParametre) {
    const bool bNegatif = c == '-';
    int nCaracteres = 1;
    nParametre = bNegatif ? 0 : c - '0';
    for (;;) {
        c = *q++;
        if (!bEstChiffre(c)) break;
        if (nCaracteres == 12) return false;
        nCaracteres++;
        nParametre = nParametre * 10 + (c - '0');
    }
    if (bNegatif) nParametre = -nParametre;
    if (nParametre > INT32_MAX) nParametre = INT32_MAX;
    if (nParametre < INT32_MIN) nParametre = INT32_MIN;
    return true;
}

// A word's end, q on the byte after its letters: its parameter when one follows, then past the
// space that ends it (any other byte is left to read). False past twelve characters.
[[gnu::always_inline]] inline bool bLitFinMot(const BYTE*& q, int64_t& nParametre, int& bAvecParametre) {
    BYTE c = *q++;
    if (c == '-' || bEstChiffre(c)) {
        bAvecParametre = 1;
        if (!bLitParametre(q, c, nParametre)) return false;
    }
    if (c != ' ') q--;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// CLecteurRTF

CLecteurRTF::CLecteurRTF() : m_tabTraite(1), m_stCopie(kEtatInitialRTF), m_stCourant(kEtatInitialRTF) {}

CLecteurRTF::~CLecteurRTF() { vLibereTas(m_pbyAlloue); }

int CLecteurRTF::bExisteSource() { return CDiskFile::bExiste(m_sNomSource.pszGet()) ? 1 : 0; }

int CLecteurRTF::bOuvreSource() {
    return m_clFichier.bOuvre(m_sNomSource.pszGet(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                              FILE_FLAG_RANDOM_ACCESS, nullptr)
               ? 1
               : 0;
}

void CLecteurRTF::vAjouteTraiteRTF(ITraiteRTF* pTraite) {
    if (pTraite == nullptr || m_bEnLecture) return;
    for (ITraiteRTF* p : m_tabTraite)
        if (p == pTraite) return;
    m_tabTraite.vAjoute(pTraite);
}

int CLecteurRTF::bLit() {
    if (!bOuvre()) return 0;
    int bOk = bAnalyse();
    if (bOk) bOk = bFerme();
    m_bEnLecture = false;
    return bOk;
}

int CLecteurRTF::bOuvre() {
    if (!bExisteSource() || !bOuvreSource()) return 0;
    // The table is fixed from here: a consumer adding another during the read is ignored.
    m_bEnLecture = true;
    m_ppTraite = m_tabTraite.pDonnees();
    m_nTraite = m_tabTraite.nGetNombre();
    for (int i = 0; i < m_nTraite; i++) {
        if (!m_ppTraite[i]->bDebut()) {
            m_clFichier.bFerme();
            m_bEnLecture = false;
            return 0;
        }
    }
    m_pileEtats.vLibere();
    m_clTexte.vVide();
    m_nGuillemets = 0;
    m_stCourant = kEtatInitialRTF;
    m_stCopie = m_stCourant;
    for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->vSetEtatLecteur(&m_stCourant);
    return 1;
}

int CLecteurRTF::bFerme() {
    m_clFichier.bFerme();
    for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->vFinDocument();
    m_bEnLecture = false;
    return 1;
}

bool CLecteurRTF::bPrepareLecture() {
    m_nTaille = m_clFichier.nGetTaille();
    m_nPositionTampon = m_clFichier.nGetPosition();
    if (m_nTaille < 0 || m_nPositionTampon < 0) return false;
    int64_t nBesoin = m_nTaille - m_nPositionTampon;
    if (nBesoin > m_nTailleBloc) nBesoin = m_nTailleBloc;
    if (nBesoin < 1) nBesoin = 1;
    m_bFinFlux = false;
    m_bEchecMemoire = false;
    if (m_pbyDirect != nullptr) {
        // The whole stream is one block: it is the buffer.
        m_pbyTampon = const_cast<BYTE*>(m_pbyDirect);
        m_pbyCourant = m_pbyTampon + m_nPositionTampon;
        m_pbyFin = m_pbyTampon + m_nTaille;
        m_nPositionTampon = 0;
        return true;
    }
    if (m_pbyAlloue == nullptr || m_nCapaciteTampon < nBesoin) {
        vLibereTas(m_pbyAlloue);
        m_pbyAlloue = static_cast<BYTE*>(pAlloueTas(size_t(nBesoin)));
        m_nCapaciteTampon = m_pbyAlloue != nullptr ? nBesoin : 0;
        if (m_pbyAlloue == nullptr) return false;
    }
    m_pbyTampon = m_pbyCourant = m_pbyFin = m_pbyAlloue;
    return true;
}

int CLecteurRTF::nRemplit() {
    if (m_bFinFlux || m_pbyDirect != nullptr) return 0;
    m_nPositionTampon += m_pbyFin - m_pbyTampon;
    m_pbyCourant = m_pbyFin = m_pbyTampon;
    int64_t nReste = m_nTaille - m_nPositionTampon;
    if (nReste <= 0) return 0;
    int64_t nVoulu = nReste < m_nCapaciteTampon ? nReste : m_nCapaciteTampon;
    DWORD nLu = 0;
    if (!m_clFichier.bLit(m_pbyTampon, DWORD(nVoulu), &nLu) || nLu == 0 || nLu > nVoulu) return -1;
    m_pbyFin = m_pbyTampon + nLu;
    return 1;
}

int CLecteurRTF::bAnalyse() {
    if (!bPrepareLecture()) return 0;
    // Text bytes are the bulk of a document: a lone consumer of text takes them a run at a
    // time (consumers that take no text are left out of their road); the input pointer stays
    // local and is handed back around every other step.
    ITraiteRTF* pSeul = nullptr;
    int nTexte = 0;
    for (int i = 0; i < m_nTraite; i++)
        if (!m_ppTraite[i]->bSansTexte()) {
            pSeul = m_ppTraite[i];
            nTexte++;
        }
    if (nTexte != 1) pSeul = m_nTraite == 1 ? m_ppTraite[0] : nullptr;
    m_pTexteSeul = pSeul;
    const BYTE* p = m_pbyCourant;
    for (;;) {
        if (p == m_pbyFin) {
            m_pbyCourant = const_cast<BYTE*>(p);
            int nLu = nRemplit();
            if (nLu <= 0) return nLu == 0 ? 1 : 0;
            p = m_pbyCourant;
        }
        const BYTE c = *p++;
        const BYTE nClasse = kClasses.t[c];
        if (nClasse == 1) {
            m_pbyCourant = const_cast<BYTE*>(p);
            if (c == '\\') {
                bool bGardeTexte = false;
                if (!bSequenceControle(bGardeTexte) || m_bEchecMemoire) return 0;
                m_stCourant.bGroupeOuvert = 0;
                m_stCopie.bGroupeOuvert = 0;
                if (!bGardeTexte) vVideTexte();
            } else if (c == '{') {
                if (!bSauveEtat()) return 0;
                m_stCourant.bGroupeOuvert = 1;
                m_stCopie.bGroupeOuvert = 1;
                vVideTexte();
            } else {
                int bOk = bFinGroupe();
                vVideTexte();
                if (m_pileEtats.bVide()) return 1;
                if (!bOk) return 0;
            }
            p = m_pbyCourant;
            continue;
        }
        const LONG nMode = m_stCourant.nMode;
        if (nMode == kModeNormalRTF) {
            if (pSeul != nullptr) {
                if ((m_stCourant.bGroupeOuvert | m_stCopie.bGroupeOuvert) != 0) [[unlikely]] {
                    // The first byte of a group sees the flag; the run after it does not.
                    if (nClasse == 0) pSeul->vAvantCaractere();
                    if (!pSeul->bCaractere(char(c))) return 0;
                    m_stCourant.bGroupeOuvert = 0;
                    m_stCopie.bGroupeOuvert = 0;
                    continue;
                }
                // The run of text up to the next token, handed over at once.
                const BYTE* const pDebut = p - 1;
                const BYTE* pFin = m_pbyFin;
                if (pFin - pDebut > INT32_MAX) pFin = pDebut + INT32_MAX;
                p = pFinTexte(p, pFin);
                const int nRun = int(p - pDebut);
                const int nPris = pSeul->nTexte(reinterpret_cast<const char*>(pDebut), nRun, m_stCourant);
                // A refusal, or an answer that would read no byte (or past the run): the read fails.
                if (nPris <= 0 || nPris > nRun) [[unlikely]]
                    return 0;
                p = pDebut + nPris;
                continue;
            } else if (!bCaractereTous(c)) {
                return 0;
            }
        } else if (nMode == kModeCollecteRTF) {
            m_pbyCourant = const_cast<BYTE*>(p);
            vDestination(c);
            if (m_bEchecMemoire) return 0;
            p = m_pbyCourant;
        }
        // Cleared only when set: a load is cheaper than two stores per text byte.
        if ((m_stCourant.bGroupeOuvert | m_stCopie.bGroupeOuvert) != 0) [[unlikely]] {
            m_stCourant.bGroupeOuvert = 0;
            m_stCopie.bGroupeOuvert = 0;
        }
    }
}

int CLecteurRTF::bCaractereTous(BYTE c) {
    if (c != '\r' && c != '\n')
        for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->vAvantCaractere();
    for (int i = 0; i < m_nTraite; i++)
        if (m_ppTraite[i]->bCaractere(char(c))) return 1;
    return 0;
}

void CLecteurRTF::vVideTexte() {
    // After every token: most find it empty already (its terminator and count in place).
    if (m_clTexte.nLongueur() == 0) return;
    m_clTexte.vVide();
    m_nGuillemets = 0;
}

int CLecteurRTF::bSauveEtat() {
    m_stCopie = m_stCourant;
    if (m_pileEtats.pEmpile(m_stCopie) == nullptr) return 0;
    m_stCourant.nProfondeur++;
    return 1;
}

int CLecteurRTF::bFinGroupe() {
    int bOk = 1;
    LONG nDest = m_stCourant.nDestination;
    if (nDest == kDestinationSignetDebutRTF || nDest == kDestinationSignetFinRTF) {
        const char16_t* psz = m_clTexte.pDonnees();
        for (int i = 0; i < m_nTraite && bOk; i++) bOk = m_ppTraite[i]->bTexteDestination(nDest, psz) != 0;
    }
    if (!bOk) return 0;
    stETATGROUPERTF* pEnglobant = m_pileEtats.pSommet();
    // The first consumer from a call of its own, as for words.
    if (m_nTraite > 0) bOk = m_ppTraite[0]->bFinGroupe(pEnglobant) != 0;
    for (int i = 1; i < m_nTraite && bOk; i++) bOk = m_ppTraite[i]->bFinGroupe(pEnglobant) != 0;
    if (!bOk) {
        m_stCourant = m_stCopie;
        return 0;
    }
    if (!m_pileEtats.bDepile(m_stCopie)) return 0;
    m_stCourant = m_stCopie;
    return 1;
}

int CLecteurRTF::bSequenceControle(bool& bGardeTexte) {
    BYTE c;
    int nLu = nLitOctet(c);
    if (nLu < 0) return 0;
    // A backslash that ends the stream: nothing follows to read.
    if (nLu == 0) return 1;
    if (bEstLettre(c)) return bMotControle(c);

    // A character written as \'hh inside a collected text belongs to that text.
    LONG nDest = m_stCourant.nDestination;
    if (c == '\'' && m_stCourant.nMode == kModeCollecteRTF && nDest != kDestinationImageRTF &&
        nDest != kDestinationHexaRTF) {
        vHexaCollecte();
        bGardeTexte = true;
        return 1;
    }
    if (m_stCourant.nMode == kModeSautRTF || m_stCopie.nChamp == kChampRTF ||
        (c == '\\' && m_stCopie.nChamp == kChampInstructionRTF))
        return 1;
    for (int i = 0; i < m_nTraite; i++)
        if (!m_ppTraite[i]->bSymboleControle(char(c))) return 0;
    // \' sent to the two digits' destination, both digits in the buffer: the byte at once, as
    // their collection would end (it starts from an empty text, which the caller empties).
    if (c == '\'' && m_stCourant.nMode == kModeCollecteRTF && m_stCourant.nDestination == kDestinationHexaRTF &&
        m_pbyFin - m_pbyCourant >= 2) {
        const BYTE c1 = m_pbyCourant[0], c2 = m_pbyCourant[1];
        if (nValeurHexa(c1) >= 0 && nValeurHexa(c2) >= 0) {
            m_pbyCourant += 2;
            // The digits would come after this token: the group is no longer just opened.
            m_stCourant.bGroupeOuvert = 0;
            m_stCopie.bGroupeOuvert = 0;
            vFinHexaOctets(c1, c2);
        }
    }
    return 1;
}

void CLecteurRTF::vHexaCollecte() {
    // Up to two hexadecimal digits are taken; two give a byte, fewer give nothing.
    BYTE c;
    int h1 = -1, h2 = -1;
    if (nLitOctet(c) <= 0) return;
    h1 = nValeurHexa(c);
    if (h1 < 0) {
        vRemet();
        return;
    }
    if (nLitOctet(c) <= 0) return;
    h2 = nValeurHexa(c);
    if (h2 < 0) {
        vRemet();
        return;
    }
    BYTE b = BYTE(h1 * 16 + h2);
    if (b != 0) vAjouteTexte(b);
}

int CLecteurRTF::bMotControle(BYTE c) {
#if defined(__SSE2__)
    // The common word: fewer than sixteen letters, with the longest word the reader takes (32
    // letters, 12 characters of parameter and the byte after them) in the buffer. Its bytes,
    // masked past the letters, are the word, its terminator and its keys at once; any other
    // word is read from the start by bMotControleComplet.
    const BYTE* q = m_pbyCourant - 1;
    if (m_pbyFin - q < 49) [[unlikely]]
        return bMotControleComplet(c);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const int nMot = nLettresEnTete16(v);
    if (nMot == 16) [[unlikely]]
        return bMotControleComplet(c);
    alignas(16) char szMot[32];
    const __m128i vMot = _mm_and_si128(v, _mm_load_si128(reinterpret_cast<const __m128i*>(kMasquesMot.t[nMot])));
    _mm_store_si128(reinterpret_cast<__m128i*>(szMot), vMot);
    const uint64_t nBas = uint64_t(_mm_cvtsi128_si64(vMot));
    const uint64_t nHaut = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(vMot, vMot)));
    q += nMot;
    int bAvecParametre = 0;
    int64_t nParametre = 0;
    if (!bLitFinMot(q, nParametre, bAvecParametre)) return 0;
    m_pbyCourant = const_cast<BYTE*>(q);
    return bAppliqueMot(szMot, nMot, nBas, nHaut, nParametre, bAvecParametre);
#else
    return bMotControleComplet(c);
#endif
}

int CLecteurRTF::bMotControleComplet(BYTE c) {
    // Room for a word of 32 letters and the eight bytes copied past it, or the sixteen zeros
    // written past it for its keys.
    char szMot[49];
    int nMot = 0;
    int bAvecParametre = 0;
    int64_t nParametre = 0;
    // The word is read through a local pointer; the buffer is refilled at its end only.
    const BYTE* q = m_pbyCourant;
    int nLu = 1;
    // The longest word the reader takes (32 letters, 12 characters of parameter and the byte
    // after them) lies in the buffer: read with no test of its end. The copy starts at the
    // first letter, the byte just read: the word's first bytes are then one store, which the
    // consumers' wide loads of them can be served from.
    if (m_pbyFin - q >= 48) {
        q--;
        // Eight letters a step: with SSE2, words of fewer than sixteen letters and this room
        // were read by bMotControle already.
        for (;;) {
            const int nLettres = nLettresEnTete(q);
            std::memcpy(szMot + nMot, q, 8);
            nMot += nLettres;
            q += nLettres;
            if (nMot > 32) return 0;
            if (nLettres < 8) break;
        }
        if (!bLitFinMot(q, nParametre, bAvecParametre)) return 0;
        m_pbyCourant = const_cast<BYTE*>(q);
        uint64_t nBas = 0, nHaut = 0;
        vClesMot(szMot, nMot, nBas, nHaut);
        return bAppliqueMot(szMot, nMot, nBas, nHaut, nParametre, bAvecParametre);
    }
    szMot[nMot++] = char(c);
    auto bSuivant = [&]() {
        if (q == m_pbyFin) {
            m_pbyCourant = const_cast<BYTE*>(q);
            nLu = nRemplit();
            q = m_pbyCourant;
            if (nLu <= 0) return false;
        }
        c = *q++;
        return true;
    };
    for (;;) {
        // Letters eight at a time while the buffer holds eight more bytes and the word has room.
        if (m_pbyFin - q >= 8 && nMot <= 24) {
            const int nLettres = nLettresEnTete(q);
            if (nMot + nLettres > 32) return 0;
            std::memcpy(szMot + nMot, q, 8);
            nMot += nLettres;
            q += nLettres;
            if (nLettres == 8) continue;
        }
        if (!bSuivant()) break;
        if (bEstLettre(c)) {
            if (nMot == 32) return 0;
            szMot[nMot++] = char(c);
            continue;
        }
        if (c == '-' || bEstChiffre(c)) {
            bAvecParametre = 1;
            bool bNegatif = c == '-';
            int nCaracteres = 1;
            nParametre = bNegatif ? 0 : c - '0';
            for (;;) {
                if (!bSuivant()) break;
                if (bEstChiffre(c)) {
                    if (nCaracteres == 12) return 0;
                    nCaracteres++;
                    nParametre = nParametre * 10 + (c - '0');
                    continue;
                }
                if (c != ' ') q--;
                break;
            }
            if (bNegatif) nParametre = -nParametre;
            if (nParametre > INT32_MAX) nParametre = INT32_MAX;
            if (nParametre < INT32_MIN) nParametre = INT32_MIN;
        } else if (c != ' ') {
            q--;
        }
        break;
    }
    if (nLu < 0) return 0;
    m_pbyCourant = const_cast<BYTE*>(q);
    uint64_t nBas, nHaut;
    vClesMot(szMot, nMot, nBas, nHaut);
    return bAppliqueMot(szMot, nMot, nBas, nHaut, nParametre, bAvecParametre);
}

int CLecteurRTF::bAppliqueMot(const char* szMot, int nMot, uint64_t nBas, uint64_t nHaut, int64_t nParametre,
                              int bAvecParametre) {
    // \binN: N raw bytes follow, whatever the mode; never RTF for the consumers.
    if (nMot == 3 && nBas == 0x6E6962u) return bBinaire(nParametre);

    if (m_stCourant.nMode == kModeSautRTF) return 1;
    // The first consumer is asked from a call of its own: each call then mostly reaches one
    // consumer, which the processor predicts.
    ITraiteRTF* const* const ppTraite = m_ppTraite;
    const int nTraite = m_nTraite;
    int nReponse = kMotPasPourMoiRTF;
    const stMOTLURTF stMot{szMot, nBas, nHaut, nMot, int(nParametre), bAvecParametre};
    if (nTraite > 0) nReponse = ppTraite[0]->nMotControleCle(stMot);
    for (int i = 1; i < nTraite && nReponse == kMotPasPourMoiRTF; i++) nReponse = ppTraite[i]->nMotControleCle(stMot);
    switch (nReponse) {
    case kMotTraiteEmpileRTF:
        if (!bSauveEtat()) return 0;
        m_stCopie = m_stCourant;
        return 1;
    case kMotSauteGroupeRTF:
        m_stCourant.nMode = kModeSautRTF;
        m_stCopie.nMode = kModeSautRTF;
        return 1;
    case kMotEchecRTF:
    case kMotPasPourMoiRTF:
        return 0;
    default:
        return 1;
    }
}

int CLecteurRTF::bBinaire(int64_t nOctets) {
    int64_t nReste = m_nTaille - nPosition();
    const bool bComplet = nOctets <= nReste;
    if (!bComplet) nOctets = nReste;
    if (nOctets <= 0) return 1;
    const bool bImage =
        m_stCourant.nMode == kModeCollecteRTF && m_stCourant.nDestination == kDestinationImageRTF;
    const int64_t nPositionImage = nPosition() + 1;
    // A picture too long for an int length is consumed and not delivered.
    bool bGarde = bImage && 2 * nOctets + 1 < int64_t(INT32_MAX);
    if (bGarde && !m_clImage.bReserve(2 * nOctets + 1)) {
        m_bEchecMemoire = true;
        return 0;
    }
    if (bGarde) m_clImage.vVide();
    int64_t nFait = 0;
    while (nFait < nOctets) {
        if (m_pbyCourant == m_pbyFin) {
            int nLu = nRemplit();
            if (nLu < 0) return 0;
            if (nLu == 0) break;
        }
        int64_t n = m_pbyFin - m_pbyCourant;
        if (n > nOctets - nFait) n = nOctets - nFait;
        if (bGarde) {
            char* p = m_clImage.pEcriture() + 2 * nFait;
            for (int64_t i = 0; i < n; i++) {
                p[2 * i] = kHexa[m_pbyCourant[i] >> 4];
                p[2 * i + 1] = kHexa[m_pbyCourant[i] & 0xF];
            }
        }
        m_pbyCourant += n;
        nFait += n;
    }
    if (bGarde && bComplet && nFait == nOctets) {
        m_clImage.vFixeLongueur(2 * nOctets);
        for (int i = 0; i < m_nTraite; i++)
            m_ppTraite[i]->vDonneesImage(m_clImage.pDonnees(), int(2 * nOctets), DWORD(nPositionImage),
                                         DWORD(uint64_t(nPositionImage) >> 32));
    }
    if (bImage) m_clImage.vLibere();
    return 1;
}

void CLecteurRTF::vDestination(BYTE c) {
    if (c == 0) return;
    const LONG nDest = m_stCourant.nDestination;
    if (nDest == kDestinationImageRTF) {
        vImageHexa(c);
        return;
    }
    vAjouteTexte(c);
    switch (nDest) {
    case kDestinationCouleursRTF:
        if (c == ';')
            for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->vFinEntreeCouleur();
        break;
    case kDestinationPolicesRTF:
        if (c == ';')
            for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->vEntreePolice(m_clTexte.pDonnees());
        break;
    case kDestinationHexaRTF:
        if (m_clTexte.nLongueur() >= 2) vFinHexa();
        break;
    default:
        break;
    }
    if (c == '"' && m_stCopie.nChamp == kChampInstructionRTF && m_nGuillemets == 2) vHyperlien();
    // The bytes after it that the text only takes (a name, a field instruction) join it at once,
    // up to the next token, quote or NUL.
    if (nDest != kDestinationCouleursRTF && nDest != kDestinationPolicesRTF && nDest != kDestinationHexaRTF &&
        !m_bEchecMemoire)
        vAjouteTexteSimple();
}

void CLecteurRTF::vAjouteTexteSimple() {
    const BYTE* const pDebut = m_pbyCourant;
    const BYTE* q = pDebut;
    while (q != m_pbyFin && kClasses.t[*q] != 1 && *q != '"' && *q != 0) q++;
    const int64_t n = q - pDebut;
    if (n == 0) return;
    if (!m_clTexte.bReserve(m_clTexte.nLongueur() + n + 1)) {
        m_bEchecMemoire = true;
        return;
    }
    // Each byte one unit, taken as signed, as vAjouteTexte does.
    char16_t* w = m_clTexte.pEcriture() + m_clTexte.nLongueur();
    for (int64_t i = 0; i < n; i++) w[i] = char16_t(int16_t(int8_t(pDebut[i])));
    m_clTexte.vFixeLongueur(m_clTexte.nLongueur() + n);
    m_pbyCourant = const_cast<BYTE*>(q);
}

void CLecteurRTF::vAjouteTexte(BYTE c) {
    // A byte becomes one unit, taken as signed: 0x80 to 0xFF give U+FF80 to U+FFFF.
    if (!m_clTexte.bAjoute(char16_t(int16_t(int8_t(c))))) {
        m_bEchecMemoire = true;
        return;
    }
    if (c == '"') m_nGuillemets++;
}

void CLecteurRTF::vFinHexa() {
    const char16_t* p = m_clTexte.pDonnees();
    vFinHexaOctets(BYTE(p[0] & 0xFF), BYTE(p[1] & 0xFF));
}

void CLecteurRTF::vFinHexaOctets(BYTE c1, BYTE c2) {
    int h1 = nValeurHexa(c1);
    int h2 = nValeurHexa(c2);
    // Two characters that are not both digits give no character.
    if (h1 >= 0 && h2 >= 0) {
        const char b = char(h1 * 16 + h2);
        if (m_pTexteSeul != nullptr && b != '\r' && b != '\n') {
            // The same two steps as a run of one byte (the answer is ignored as below).
            m_pTexteSeul->nTexte(&b, 1, m_stCourant);
        } else {
            for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->vAvantCaractere();
            for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->bCaractere(b);
        }
    }
    vVideTexte();
    m_stCourant.nDestination = kDestinationAucuneRTF;
    m_stCourant.nMode = kModeNormalRTF;
    m_stCopie.nDestination = kDestinationAucuneRTF;
    m_stCopie.nMode = kModeNormalRTF;
}

void CLecteurRTF::vHyperlien() {
    const char16_t* p = m_clTexte.pDonnees();
    int64_t n = m_clTexte.nLongueur();
    if (n < kLongueurHyperlien || std::memcmp(p, kHyperlien, kLongueurHyperlien * sizeof(char16_t)) != 0) return;
    int64_t iGuillemet = kLongueurHyperlien;
    while (iGuillemet < n && p[iGuillemet] != u'"') iGuillemet++;
    if (iGuillemet >= n - 1) return;
    CTString sCible;
    sCible.vCopieN(p + iGuillemet + 1, int(n - iGuillemet - 2));
    if (sCible.nLongueur() != int(n - iGuillemet - 2)) {
        m_bEchecMemoire = true;
        return;
    }
    for (int i = 0; i < m_nTraite; i++) m_ppTraite[i]->vLienHypertexte(sCible.pszGet());
}

void CLecteurRTF::vImageHexa(BYTE c) {
    if (nValeurHexa(c) < 0) return;
    const int64_t nPositionImage = nPosition();
    m_clImage.vVide();
    // A picture too long for an int length is read through and not delivered.
    bool bGarde = true;
    auto vGarde = [&](const char* p, int64_t n) {
        if (!bGarde) return;
        if (m_clImage.nLongueur() + n + 1 >= int64_t(INT32_MAX)) {
            bGarde = false;
        } else if (!m_clImage.bAjouteN(p, n)) {
            bGarde = false;
            m_bEchecMemoire = true;
        }
    };
    const char cPremier = char(c);
    vGarde(&cPremier, 1);
    for (;;) {
        const BYTE* pFin = static_cast<const BYTE*>(std::memchr(m_pbyCourant, '}', size_t(m_pbyFin - m_pbyCourant)));
        const BYTE* pCopie = pFin != nullptr ? pFin : m_pbyFin;
        vGarde(reinterpret_cast<const char*>(m_pbyCourant), pCopie - m_pbyCourant);
        m_pbyCourant = const_cast<BYTE*>(pCopie);
        if (m_bEchecMemoire) return;
        if (pFin != nullptr) break;
        if (nRemplit() <= 0) {
            // No closing brace: nothing is delivered and the read ends here.
            m_bFinFlux = true;
            m_pbyCourant = m_pbyFin;
            m_clImage.vLibere();
            return;
        }
    }
    if (bGarde)
        for (int i = 0; i < m_nTraite; i++)
            m_ppTraite[i]->vDonneesImage(m_clImage.pDonnees(), int(m_clImage.nLongueur()), DWORD(nPositionImage),
                                         DWORD(uint64_t(nPositionImage) >> 32));
    m_clImage.vVide();
}

// ---------------------------------------------------------------------------------------
// CLecteurRTFEx

CLecteurRTFEx::CLecteurRTFEx() : m_pFlux(new CMemoryStream) { clGetFichier().vAttache(m_pFlux); }

CLecteurRTFEx::~CLecteurRTFEx() { vLibereTas(m_pTexte8); }

int CLecteurRTFEx::bExisteSource() { return 1; }

int CLecteurRTFEx::bOuvreSource() {
    if (m_nResultatOuverture == 0)
        m_nResultatOuverture = m_pFlux->bOuvre(pszGetNomSource(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr)
                                   ? 1
                                   : 0;
    // Bytes in memory are read in place.
    if (m_nResultatOuverture) vSetBlocDirect(m_pFlux->pGetBloc());
    return m_nResultatOuverture;
}

int CLecteurRTFEx::bSetBuffer(const void* pOctets, int nOctets) {
    if (nOctets < 0 || (pOctets == nullptr && nOctets > 0)) return 0;
    return m_pFlux->bAttacheBloc(const_cast<void*>(pOctets), nOctets) ? 1 : 0;
}

int CLecteurRTFEx::bSetTexte(const char16_t* pszTexte) {
    m_sTexte8.vVide();
    vLibereTas(m_pTexte8);
    m_pTexte8 = nullptr;
    // A large text is converted into a block that the system is asked to map with large pages:
    // its bytes are written once and read once, and every small page would cost a fault. The
    // same conversion as the runtime string's, with the same refusals.
    constexpr int kGrandTexte = 4 << 20;
    const int nUnites = pszTexte != nullptr ? nLongueurW(pszTexte) : 0;
    if (nUnites >= kGrandTexte) {
        const UINT nCp = UINT(nCodePageReel(kCodePageAnsi));
        const int nTaille = nPlaceMultiOctet(nCp, pszTexte, nUnites);
        if (nTaille < 0 || int64_t(nTaille) + 1 >= CXYString<char>::kMaxUnites) return 0;
        m_pTexte8 = pAlloueTas(size_t(nTaille) + 1 + kGrandePage);
        if (m_pTexte8 == nullptr) return 0;
        char* p = pDebutGrandePage(m_pTexte8);
        vConseilleGrandesPages(p, size_t(nTaille) + 1);
        int nEcrit = nTaille > 0 ? WideCharToMultiByte(nCp, 0, pszTexte, nUnites, p, nTaille, nullptr, nullptr) : 0;
        if (nEcrit <= 0) return 0;
        p[nEcrit] = 0;
        return bSetBuffer(p, nEcrit + 1);
    }
    if (pszTexte != nullptr && pszTexte[0] != 0 && m_sTexte8.nAffecteAnsi(pszTexte) != 0) return 0;
    return bSetBuffer(m_sTexte8.psz(), m_sTexte8.nLongueur() + 1);
}

void CLecteurRTFEx::vCopieBuffer(CQXBuffer* pBuffer) {
    m_nResultatOuverture = m_pFlux->bOuvre(pszGetNomSource(), GENERIC_READ | GENERIC_WRITE,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
                                           FILE_FLAG_RANDOM_ACCESS, nullptr)
                               ? 1
                               : 0;
    if (m_nResultatOuverture && pBuffer != nullptr) {
        pBuffer->bEcritVers(&clGetFichier());
        clGetFichier().bPositionne(0, FILE_BEGIN);
    }
}
