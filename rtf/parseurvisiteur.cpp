#include "rtf/parseurvisiteur.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

#include "foundation/texte.h"
#include "platform/win/codepage.h"
#include "platform/win/muldiv.h"
#include "rtf/charset.h"
#include "rtf/motclertf.h"
#include "rtf/tablelogiquertf.h"

namespace {

// Code pages where 0xA1 is a lead byte or part of a pair: the byte is never tried alone.
bool bPageMultiOctet(int nCodePage) {
    return nCodePage == 932 || nCodePage == 936 || nCodePage == 949 || nCodePage == 950 || nCodePage == 1361 ||
           nCodePage == int(CP_UTF8);
}

// The byte as one character of the code page; 0 when the page has none for it.
char16_t wcOctetSeul(int nCodePage, char c) {
    if (nCodePage <= 0) return 0;
    char16_t w[4] = {0};
    const int n = MultiByteToWideChar(UINT(nCodePage), 0, &c, 1, w, 4);
    if (n != 1 || w[0] == u'?' || w[0] == 0xFFFD) return 0;
    return w[0];
}

// The producer's 0x00RRGGBB as a Windows colour 0x00BBGGRR; -1 stays -1.
LONG nCouleurWindows(LONG clr) {
    if (clr == -1) return -1;
    const DWORD d = DWORD(clr);
    return LONG(((d & 0xFF) << 16) | (d & 0xFF00) | ((d >> 16) & 0xFF));
}

// A goal size: 0 or more.
int nTailleBut(LONG nValeur, LONG nEchelle) {
    const int n = MulDiv(nValeur, nEchelle, 100);
    return n > 0 ? n : 0;
}

// The word is that one: compared up to the first difference, so never past either end.
template <size_t N> bool bEstMot(const char* psz, const char (&sz)[N]) {
    for (size_t i = 0; i < N; i++)
        if (psz[i] != sz[i]) return false;
    return true;
}

// The two faces hold the same bytes, terminator and after.
bool bMemesOctetsFace(const char16_t* a, const char16_t* b) {
    static_assert(sizeof(char16_t) * kTailleNomPoliceHTML == 68);
    uint64_t nDiffere = 0;
    for (int i = 0; i < 8; i++) {
        uint64_t x, y;
        std::memcpy(&x, a + 4 * i, 8);
        std::memcpy(&y, b + 4 * i, 8);
        nDiffere |= x ^ y;
    }
    uint32_t x, y;
    std::memcpy(&x, a + 32, 4);
    std::memcpy(&y, b + 32, 4);
    return (nDiffere | (x ^ y)) == 0;
}

// The n bytes at a and at b are the same (n a multiple of 8, at least 16), sixteen at a time.
template <size_t N> bool bMemesOctets(const void* a, const void* b) {
    static_assert(N % 8 == 0 && N >= 16);
    const auto* pa = static_cast<const char*>(a);
    const auto* pb = static_cast<const char*>(b);
#if defined(__SSE2__)
    const auto vBloc = [pa, pb](size_t i) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i)));
    };
    // Unrolled: the blocks are few and this is asked before characters.
    __m128i vDiffere = [&]<size_t... k>(std::index_sequence<k...>) {
        return (_mm_setzero_si128() | ... | vBloc(16 * k));
    }(std::make_index_sequence<N / 16>{});
    if constexpr (N % 16 != 0)
        vDiffere = _mm_or_si128(vDiffere, _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pa + N - 8)),
                                                          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pb + N - 8))));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(vDiffere, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(pa, pb, N) == 0;
#endif
}

// The fields bEmisAJour compares, emitted then current: two blocks of the same layout.
constexpr size_t kOctetsEtatEmis = offsetof(stETATCARACTEREHTML, nClasseTaille) - offsetof(stETATCARACTEREHTML, nClasseTailleEmise);
static_assert(kOctetsEtatEmis == 13 * sizeof(LONG) + sizeof(char16_t) * kTailleNomPoliceHTML);
#define QX_MEME_PLACE(emis, courant)                                                                        \
    static_assert(offsetof(stETATCARACTEREHTML, courant) - offsetof(stETATCARACTEREHTML, emis) == kOctetsEtatEmis && \
                  offsetof(stETATCARACTEREHTML, emis) - offsetof(stETATCARACTEREHTML, nClasseTailleEmise) < kOctetsEtatEmis)
QX_MEME_PLACE(nClasseTailleEmise, nClasseTaille);
QX_MEME_PLACE(nDemiPointsEmis, nDemiPoints);
QX_MEME_PLACE(clrTexteEmis, clrTexte);
QX_MEME_PLACE(clrFondEmis, clrFond);
QX_MEME_PLACE(bSouligneEmis, bSouligne);
QX_MEME_PLACE(bItaliqueEmis, bItalique);
QX_MEME_PLACE(bGrasEmis, bGras);
QX_MEME_PLACE(bBarreEmis, bBarre);
QX_MEME_PLACE(nPositionEmise, nPosition);
QX_MEME_PLACE(nInterligneEmis, nInterligne);
QX_MEME_PLACE(nEspaceAvantEmis, nEspaceAvant);
QX_MEME_PLACE(bInterligneMultipleEmis, bInterligneMultiple);
QX_MEME_PLACE(nEspaceApresEmis, nEspaceApres);
QX_MEME_PLACE(szFaceEmise, szFace);
#undef QX_MEME_PLACE

// Eight bytes as one word: the high bit of each zero byte set, and maybe of bytes above the
// first zero one (the lowest set bit is always the first zero byte).
constexpr uint64_t kUns = 0x0101010101010101ull;
constexpr uint64_t kHauts = 0x8080808080808080ull;
inline uint64_t nOctetsNuls(uint64_t x) { return (x - kUns) & ~x & kHauts; }

std::atomic<bool> gbRaccourciEtat{true};
std::atomic<bool> gbTexteParRun{true};
std::atomic<bool> gbMemoFormats{true};

// Marks the state to be compared again, on entering a call of the reader and on leaving it
// (what the call changed after a character it wrote counts too).
class CEtatAVerifier {
public:
    explicit CEtatAVerifier(bool& b) : m_b(b) { m_b = true; }
    CEtatAVerifier(const CEtatAVerifier&) = delete;
    CEtatAVerifier& operator=(const CEtatAVerifier&) = delete;
    ~CEtatAVerifier() { m_b = true; }

private:
    bool& m_b;
};

} // namespace

void CParseurRtfVisteur::vActiveRaccourciEtat(bool bActif) { gbRaccourciEtat.store(bActif, std::memory_order_relaxed); }
void CParseurRtfVisteur::vActiveTexteParRun(bool bActif) { gbTexteParRun.store(bActif, std::memory_order_relaxed); }
void CParseurRtfVisteur::vActiveMemoFormats(bool bActif) { gbMemoFormats.store(bActif, std::memory_order_relaxed); }

void CParseurRtfVisteur::vSetEtatLecteur(stETATGROUPERTF* pEtat) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    CProdHTMLEx::vSetEtatLecteur(pEtat);
}
void CParseurRtfVisteur::vFinEntreeCouleur() {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    CProdHTMLEx::vFinEntreeCouleur();
}
void CParseurRtfVisteur::vEntreePolice(const char16_t* pszTexte) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    CProdHTMLEx::vEntreePolice(pszTexte);
}
void CParseurRtfVisteur::vSetCouleurFond(DWORD clr) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    CProdHTMLEx::vSetCouleurFond(clr);
}
void CParseurRtfVisteur::vLienHypertexte(const char16_t* pszUrl) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    CProdHTMLEx::vLienHypertexte(pszUrl);
}

CParseurRtfVisteur::CParseurRtfVisteur(CDocumentRTF* pDocument) : m_pDocument(pDocument) {}

CParseurRtfVisteur::~CParseurRtfVisteur() {
    // A row that never received a cell boundary or an element is not shown.
    if (m_pDerniereLigne != nullptr && m_pDerniereLigne->bEstVide()) m_pDerniereLigne->vMasque();
}

// ---- Text

const int32_t* CParseurRtfVisteur::pUnitesNouvellePage(int nCodePage) {
    m_nPageUnites = nCodePage;
    for (int32_t& n : m_tabUnitesPage) n = -1;
    // Pages without shift states only; each is checked on the bytes themselves.
    const bool bUnOctet = nCodePage == 437 || nCodePage == 850 || nCodePage == 852 || nCodePage == 866 ||
                          (nCodePage >= 1250 && nCodePage <= 1257 && nCodePage != 1255) || nCodePage == 10000 ||
                          nCodePage == 20127 || (nCodePage >= 28591 && nCodePage <= 28605);
    const bool bSansEtat = bUnOctet || nCodePage == 932 || nCodePage == 936 || nCodePage == 949 ||
                           nCodePage == 950 || nCodePage == 1255 || nCodePage == 1258 || nCodePage == int(CP_UTF8);
    if (!bSansEtat) return m_tabUnitesPage;
    char tabOctets[128];
    char16_t tabUnites[128] = {};
    for (int i = 0; i < 128; i++) tabOctets[i] = char(i);
    bool bIdentique = MultiByteToWideChar(UINT(nCodePage), 0, tabOctets, 128, tabUnites, 128) == 128;
    for (int i = 0; i < 128 && bIdentique; i++) bIdentique = tabUnites[i] == char16_t(i);
    if (!bIdentique) return m_tabUnitesPage;
    for (int i = 0; i < 128; i++) m_tabUnitesPage[i] = i;
    // A page of one byte a character, with no composing of marks: every byte on its own.
    if (bUnOctet)
        for (int i = 128; i < 256; i++) {
            const char c = char(i);
            char16_t w[4] = {};
            if (MultiByteToWideChar(UINT(nCodePage), 0, &c, 1, w, 4) == 1) m_tabUnitesPage[i] = w[0];
        }
    return m_tabUnitesPage;
}

void CParseurRtfVisteur::vDecodeOctets() {
    if (m_sOctets.empty()) return;
    // sDecodeOctetsRTF's conversion (the code page, or 1252 when it gives nothing), made
    // straight after the pending text; its NULs are left out.
    int nCodePage = nCodePageCourant();
    if (m_sOctets.size() <= 0x7FFFFFFF && gbTexteParRun.load(std::memory_order_relaxed)) {
        // Bytes whose units the page gives on their own become them at once.
        const int32_t* pUnites = pUnitesPage(nCodePage);
        const size_t nOctets = m_sOctets.size();
        const char* p = m_sOctets.data();
        const size_t nAvant = m_sTexte.size();
        m_sTexte.resize(nAvant + nOctets);
        char16_t* q = m_sTexte.data() + nAvant;
        size_t k = 0;
        bool bConnus = true;
        // The page gives every ASCII byte its own unit.
        const bool bAscii = pUnites[BYTE('a')] == 'a';
        while (k < nOctets && bConnus) {
#if defined(__SSE2__)
            if (bAscii && k + 8 <= nOctets) {
                // Sixteen ASCII bytes without a NUL widened at once, then eight.
                for (; k + 16 <= nOctets; k += 16) {
                    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
                    if (_mm_movemask_epi8(_mm_or_si128(v, _mm_cmpeq_epi8(v, _mm_setzero_si128()))) != 0) break;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(q + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
                    q += 16;
                }
                if (k + 8 <= nOctets) {
                    uint64_t x;
                    std::memcpy(&x, p + k, 8);
                    if ((x & kHauts) == 0 && nOctetsNuls(x) == 0) {
                        const __m128i v = _mm_cvtsi64_si128(int64_t(x));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
                        q += 8;
                        k += 8;
                        continue;
                    }
                }
                if (k >= nOctets) break;
            }
#endif
            // Byte by byte: the last ones, or up to where eight may be taken at once again.
            do {
                const int32_t n = pUnites[BYTE(p[k])];
                if (n < 0) {
                    bConnus = false;
                    break;
                }
                *q = char16_t(n);
                q += n != 0;
                k++;
            } while (k < nOctets && !(bAscii && k + 8 <= nOctets));
        }
        if (bConnus) {
            m_sTexte.resize(size_t(q - m_sTexte.data()));
            m_sOctets.clear();
            return;
        }
        m_sTexte.resize(nAvant);
    }
    const int nOctets = m_sOctets.size() > 0x7FFFFFFF ? 0x7FFFFFFF : int(m_sOctets.size());
    int n = MultiByteToWideChar(UINT(nCodePage), 0, m_sOctets.data(), nOctets, nullptr, 0);
    if (n <= 0) {
        nCodePage = 1252;
        n = MultiByteToWideChar(1252, 0, m_sOctets.data(), nOctets, nullptr, 0);
    }
    if (n > 0) {
        const size_t nAvant = m_sTexte.size();
        m_sTexte.resize(nAvant + size_t(n));
        char16_t* pDebut = m_sTexte.data() + nAvant;
        n = MultiByteToWideChar(UINT(nCodePage), 0, m_sOctets.data(), nOctets, pDebut, n);
        char16_t* q = pDebut;
        for (int i = 0; i < n; i++)
            if (pDebut[i] != 0) *q++ = pDebut[i];
        m_sTexte.resize(size_t(q - m_sTexte.data()));
    }
    // Emptied, not given away: the next run's bytes reuse its room.
    m_sOctets.clear();
}

void CParseurRtfVisteur::vAjouteUnite(char16_t c) {
    vDecodeOctets();
    m_sTexte += c;
}

int CParseurRtfVisteur::bCaractere(char c) {
    if (bDansTablePolices()) {
        CEtatAVerifier clVerif(m_bEtatAVerifier);
        return CProdHTML::bCaractere(c);
    }
    const BYTE b = BYTE(c);
    if (b == '\r' || b == '\n') return 1;
    // The fallback bytes of a \u character.
    if (m_nSautUnicode > 0) {
        m_nSautUnicode--;
        return 1;
    }
    if (b == 0xA1) {
        const int nCodePage = nCodePageCourant();
        if (!bPageMultiOctet(nCodePage)) {
            char16_t w = wcOctetSeul(nCodePage, c);
            if (w == 0 && m_bAnsicpg && m_nCodePageAnsi > 0 && m_nCodePageAnsi != nCodePage &&
                !bPageMultiOctet(m_nCodePageAnsi))
                w = wcOctetSeul(m_nCodePageAnsi, c);
            vAjouteUnite(w != 0 ? w : u' ');
            return 1;
        }
    }
    if (b == 0x22 && m_stCar.bItaliqueEmis && bEgalW(m_stCar.szFaceEmise, u"Times New Roman")) {
        // The mark is measured on its own: it ends a run.
        if (!m_sOctets.empty()) vCreeElementTexte();
        m_sOctets += c;
        vCreeElementTexte();
        return 1;
    }
    m_sOctets += c;
    return 1;
}

int CParseurRtfVisteur::nTexte(const char* p, int n, const stETATGROUPERTF& stEtat) {
    if (!gbTexteParRun.load(std::memory_order_relaxed)) return CProdHTMLEx::nTexte(p, n, stEtat);
    // The bytes bCaractere does more with than append (the scan below stops at each of them).
    const auto bArret = [](BYTE b) { return b == '\r' || b == '\n' || b == 0xA1 || b == 0x22; };
    int i = 0;
    while (i < n) {
        // A byte that bCaractere only appends, with nothing to do before it, joins the pending
        // bytes with the run after it (below) at once.
        if (!bArret(BYTE(p[i])) && m_nSautUnicode <= 0 && !bDansTablePolices() && bAvantCaractereVide()) {
            m_bEtatAVerifier = false;
        } else if ((p[i] == '\r' || p[i] == '\n') && !bDansTablePolices()) {
            // A line end of the body: bCaractere takes it and does nothing, the mode stays.
            i++;
            if (m_nSautUnicode > 0 || !bAvantCaractereVide()) continue;
        } else {
            // One byte as the reader would hand it.
            const char c = p[i++];
            if (c != '\r' && c != '\n') vAvantCaractere();
            if (!bCaractere(c)) return -1;
            if (stEtat.nMode != kModeNormalRTF) return i;
            if (m_nSautUnicode > 0 || bDansTablePolices() || !bAvantCaractereVide()) continue;
        }
        // The bytes after it that bCaractere only appends, with nothing to do before each: the
        // state stays as it is over them.
        int j = i;
#if defined(__SSE2__)
        while (j + 16 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
            const __m128i vArret =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\n'))),
                             _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(char(0xA1))), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
            const int nMasque = _mm_movemask_epi8(vArret);
            if (nMasque != 0) {
                j += __builtin_ctz(unsigned(nMasque));
                break;
            }
            j += 16;
        }
#endif
        // Then eight at a time: the lowest byte a test flags is the first stop.
        while (j + 8 <= n) {
            uint64_t x;
            std::memcpy(&x, p + j, 8);
            const uint64_t nArrets = nOctetsNuls(x ^ (kUns * '\r')) | nOctetsNuls(x ^ (kUns * '\n')) |
                                     nOctetsNuls(x ^ (kUns * 0xA1)) | nOctetsNuls(x ^ (kUns * '"'));
            if (nArrets != 0) {
                j += __builtin_ctzll(nArrets) / 8;
                break;
            }
            j += 8;
        }
        while (j < n && !bArret(BYTE(p[j]))) j++;
        if (j > i) {
            m_sOctets.append(p + i, size_t(j - i));
            m_bEtatAVerifier = false;
            i = j;
        }
    }
    return n;
}

int CParseurRtfVisteur::bCaractereW(char16_t c) {
    // Font names and collected destinations keep their own text.
    if (!bModeTexte()) {
        CEtatAVerifier clVerif(m_bEtatAVerifier);
        return CProdHTML::bCaractereW(c);
    }
    if (c == u'\r' || c == u'\n') return 1;
    vAvantCaractere();
    vAjouteUnite(c);
    return 1;
}

void CParseurRtfVisteur::vFinDocument() {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    vCreeElementTexte();
}

int CParseurRtfVisteur::bSymboleControle(char c) {
    // \' only sends the group's next two bytes to the reader's hexadecimal destination: the
    // character state is as it was last found, and the byte they make is often one of the run.
    if (c == '\'' && gbRaccourciEtat.load(std::memory_order_relaxed)) return nSymboleLecteur(c);
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    if (const int n = nSymboleLecteur(c); n != -1) return n;
    switch (c) {
    case '\\':
    case '{':
    case '}':
    case '_':
    case '-':
    case '~':
        break;
    default: return 1;
    }
    if (!bModeTexte()) return 1;
    if (m_nSautUnicode > 0) {
        m_nSautUnicode--;
        return 1;
    }
    // A symbol is a character of the run in force, after a pending paragraph end.
    vAvantCaractere();
    vAjouteUnite(c == '~' ? char16_t(0xA0) : char16_t(BYTE(c)));
    return 1;
}

int CParseurRtfVisteur::nCaractereSpecial(int nId) {
    switch (nId) {
    case kMotCle_emdash: vAjouteUnite(0x2014); return 1;
    case kMotCle_endash: vAjouteUnite(0x2013); return 1;
    case kMotCle_rquote: vAjouteUnite(u'\''); return 1;
    default: return 3;
    }
}

bool CParseurRtfVisteur::bFormatChange() const {
    const stETATCARACTEREHTML& e = m_stCar;
    // Asked before every character: the faces are most often the very same bytes, since the
    // emitted one is copied whole from the current one.
    const bool bMemeFace = bMemesOctetsFace(e.szFace, e.szFaceEmise) || bEgalW(e.szFace, e.szFaceEmise);
    return !bMemeFace || e.nDemiPoints != e.nDemiPointsEmis || e.clrTexte != e.clrTexteEmis ||
           e.clrFond != e.clrFondEmis || e.bSouligne != e.bSouligneEmis || e.bItalique != e.bItaliqueEmis ||
           e.bGras != e.bGrasEmis || e.bBarre != e.bBarreEmis || e.nPosition != e.nPositionEmise ||
           e.nInterligne != e.nInterligneEmis || e.bInterligneMultiple != e.bInterligneMultipleEmis ||
           e.nEspaceAvant != e.nEspaceAvantEmis || e.nEspaceApres != e.nEspaceApresEmis;
}

bool CParseurRtfVisteur::bEmisAJour() const {
    const stETATCARACTEREHTML& e = m_stCar;
    // The size class, size, colours, styles, spacing and face: one block each side.
    return bMemesOctets<kOctetsEtatEmis>(&e.nClasseTailleEmise, &e.nClasseTaille) && e.bLien == e.bLienEmis &&
           e.nCharset == e.nCharsetEmis;
}

bool CParseurRtfVisteur::bAvantCaractereVide() const {
    return !m_bParagrapheEnAttente && m_nTabulations == 0 &&
           ((!m_bEtatAVerifier && gbRaccourciEtat.load(std::memory_order_relaxed)) || bEmisAJour());
}

void CParseurRtfVisteur::vAvantCaractere() {
    if (bDansTablePolices()) return;
    // Most characters follow one of the same run: no format change, nothing pending, and the
    // copy to the emitted state would write what it holds. Without a call of the reader since
    // that was found, it still holds.
    if (!m_bParagrapheEnAttente && m_nTabulations <= 0 &&
        ((!m_bEtatAVerifier && gbRaccourciEtat.load(std::memory_order_relaxed)) || bEmisAJour())) {
        m_nTabulations = 0;
        m_bEtatAVerifier = false;
        return;
    }
    if (m_bParagrapheEnAttente || bFormatChange() || m_nTabulations > 0) {
        vEcritTabulations();
        vCreeElementTexte();
    }
    if (m_bParagrapheEnAttente) {
        // The next paragraph opens: only the list-item flag moves on.
        m_stParagraphe.bListe = m_stParagraphe.bListeSuivant;
        m_bParagrapheEnAttente = 0;
    }
    vEcritTabulations();
    vCopieCourantVersEmis();
    m_bEtatAVerifier = false;
}

void CParseurRtfVisteur::vMarqueParagraphe(int nMot) {
    switch (nMot) {
    case kMotCle_par:
        vOnFinParagraphe();
        CProdHTML::vMarqueParagraphe(nMot);
        break;
    case kMotCle_line: vAjouteUnite(u'\n'); break;
    default:
        CProdHTML::vMarqueParagraphe(nMot);
        if (nMot == kMotCle_pard) vCreeElementTexte();
        break;
    }
}

void CParseurRtfVisteur::vOnFinParagraphe() { vAjouteUnite(u'\n'); }

// ---- Elements

bool CParseurRtfVisteur::bCleFormats(stCLEFORMATS* pCle) const {
    static_assert(sizeof(stCLEFORMATS) % 8 == 0 && sizeof(stCLEFORMATS) == 19 * sizeof(LONG) + sizeof(pCle->szFace));
    const stETATCARACTEREHTML& e = m_stCar;
    const stPARAGRAPHEHTML& r = m_stParagraphe;
    if (m_nPoliceDefinie == 0 && e.szFaceEmise[0] == 0 && e.nDemiPointsEmis == 0 && !m_tabPolices.empty())
        return false;
    *pCle = stCLEFORMATS{e.nDemiPointsEmis,
                         e.clrTexteEmis,
                         e.clrFondEmis,
                         e.bSouligneEmis,
                         e.bItaliqueEmis,
                         e.bGrasEmis,
                         e.bBarreEmis,
                         e.nPositionEmise,
                         e.nInterligneEmis,
                         e.bInterligneMultipleEmis,
                         e.nEspaceAvantEmis,
                         m_bParagrapheEnAttente ? e.nEspaceApresEmis : 0,
                         r.nAlignement,
                         r.bRetrait,
                         r.nRetrait,
                         r.bMargeGauche,
                         r.nMargeGauche,
                         m_nResolution > 0 ? m_nResolution : 96,
                         r.bListe,
                         {}};
    std::memcpy(pCle->szFace, e.szFaceEmise, sizeof(pCle->szFace));
    return true;
}

void CParseurRtfVisteur::vAppliqueFormat(CElemLogiqueRTF_Texte* p) {
    stCLEFORMATS stCle;
    // Only a run still on the initial records is made of its key alone.
    if (!gbMemoFormats.load(std::memory_order_relaxed) || !p->clGetFormats().bInitial() || !bCleFormats(&stCle)) {
        vAppliqueFormatComplet(p);
        return;
    }
    if (m_tabMemoFormats == nullptr) {
        m_tabMemoFormats.reset(new (std::nothrow) stMEMOFORMATS[size_t(1) << kBitsMemoFormats]);
        if (m_tabMemoFormats == nullptr) {
            vAppliqueFormatComplet(p);
            return;
        }
    }
    // The slot by the key's fields and the face's first letters (the whole key is compared).
    uint64_t nHache = 0;
    for (size_t i = 0; i < 88; i += 8) {
        uint64_t x;
        std::memcpy(&x, reinterpret_cast<const char*>(&stCle) + i, 8);
        nHache = (nHache ^ x) * 0x9E3779B97F4A7C15ull;
    }
    // Two slots a key: runs alternating between two keys of one slot keep both.
    const size_t nCase = size_t(nHache >> (64 - kBitsMemoFormats));
    stMEMOFORMATS& m = m_tabMemoFormats[nCase];
    stMEMOFORMATS& mAutre = m_tabMemoFormats[nCase ^ 1];
    for (const stMEMOFORMATS* pm : {&m, &mAutre})
        if (pm->bPlein && bMemesOctets<sizeof(stCle)>(&pm->stCle, &stCle)) {
            p->vSetFormats(pm->clFormats);
            return;
        }
    vAppliqueFormatComplet(p);
    if (m.bPlein) mAutre = std::move(m);
    m.stCle = stCle;
    m.clFormats = p->clGetFormats();
    m.bPlein = true;
}

void CParseurRtfVisteur::vAppliqueFormatComplet(CElemLogiqueRTF_Texte* p) {
    vDonneFormatsLibres(p);
    const stETATCARACTEREHTML& e = m_stCar;
    p->vSetPolice(e.szFaceEmise);
    const int64_t nTwips = int64_t(e.nDemiPointsEmis) * 10;
    p->vSetTaille(int(nTwips > 0x7FFFFFFF ? 0x7FFFFFFF : (nTwips < 0 ? 0 : nTwips)));
    p->vSetItalique(e.bItaliqueEmis);
    p->vSetGras(e.bGrasEmis);
    p->vSetSouligne(e.bSouligneEmis);
    p->vSetBarre(e.bBarreEmis);
    p->vSetExposant(e.nPositionEmise != 0);
    p->vSetCouleurTexte(nCouleurWindows(e.clrTexteEmis));
    p->vSetCouleurFond(nCouleurWindows(e.clrFondEmis));
    // Text before any font: the table's first face at 12 points.
    if (m_nPoliceDefinie == 0 && e.szFaceEmise[0] == 0 && e.nDemiPointsEmis == 0 && !m_tabPolices.empty()) {
        p->vSetPolice(m_tabPolices[0].szNom);
        p->vSetTaille(240);
    }
    vAppliqueFormatParagraphe(p);
}

void CParseurRtfVisteur::vAppliqueFormatParagraphe(CElemLogiqueRTF_AvecStyleBase* p) {
    if (p == nullptr) return;
    vDonneFormatsLibres(p);
    const stPARAGRAPHEHTML& r = m_stParagraphe;
    const stETATCARACTEREHTML& e = m_stCar;
    p->vSetAlignement(r.nAlignement);
    const int nResolution = m_nResolution > 0 ? m_nResolution : 96;
    if (r.bRetrait) p->vSetRetraitPremiereLigne(MulDiv(r.nRetrait, 1440, nResolution));
    if (r.bMargeGauche) p->vSetRetraitGauche(MulDiv(r.nMargeGauche, 1440, nResolution));
    p->vSetEspacement(e.nInterligneEmis, e.bInterligneMultipleEmis, e.nEspaceAvantEmis,
                      m_bParagrapheEnAttente ? e.nEspaceApresEmis : 0);
    if (r.bListe) p->vSetPuce();
    vPartageFormats(p);
}

void CParseurRtfVisteur::vPartageFormats(CElemLogiqueRTF_AvecStyleBase* p) {
    if (m_tabFormatsRecents == nullptr) {
        m_tabFormatsRecents.reset(new (std::nothrow) CFormatsRTF[kFormatsRecents]);
        if (m_tabFormatsRecents == nullptr) return;
    }
    const CFormatsRTF& clFormats = p->clGetFormats();
    CFormatsRTF& clCase = m_tabFormatsRecents[clFormats.nHache() % kFormatsRecents];
    if (clFormats.bEgal(clCase)) {
        m_clFormatsLibres = p->clPrendFormats();
        p->vSetFormats(clCase);
    } else {
        clCase = clFormats;
    }
}

void CParseurRtfVisteur::vDonneFormatsLibres(CElemLogiqueRTF_AvecStyleBase* p) {
    if (!p->clGetFormats().bInitial() || m_clFormatsLibres.bInitial()) return;
    m_clFormatsLibres.vVide();
    p->vSetFormats(std::move(m_clFormatsLibres));
}

void CParseurRtfVisteur::vCreeElementTexte() {
    vDecodeOctets();
    if (m_sTexte.empty()) return;
    auto* p = new (m_pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_Texte(m_pDocument);
    if (p == nullptr) {
        m_sTexte.clear();
        return;
    }
    p->vSetTexteN(m_sTexte.data(), int(m_sTexte.size() > 0x3FFFFFFF ? 0x3FFFFFFF : m_sTexte.size()),
                  m_pDocument->pGetArene());
    m_sTexte.clear();
    vAppliqueFormat(p);
    if (vAjouteElement(p)) vOnElementAjoute(p);
}

void CParseurRtfVisteur::vEcritTabulations() {
    if (m_nTabulations <= 0) {
        m_nTabulations = 0;
        return;
    }
    const LONG n = m_nTabulations;
    m_nTabulations = 0;
    auto* p = new (m_pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_Tabulation(m_pDocument);
    if (p == nullptr) return;
    p->vSetNbTabulations(n);
    if (m_nTabDefaut != 0) p->vSetLargeurDefaut(m_nTabDefaut);
    // The paragraph's stops, shared with the tabulations before it while they are the same
    // or the list has only grown.
    const CTTableau<int>& tab = m_stParagraphe.tabTabulations;
    const int nStops = tab.nGetNombre();
    if (nStops > 0) {
        int nPartages = m_pTaquets ? m_pTaquets->nGetNombre() : 0;
        if (!m_pTaquets || nPartages > nStops ||
            std::memcmp(m_pTaquets->pDonnees(), tab.pDonnees(), size_t(nPartages) * sizeof(int)) != 0) {
            m_pTaquets = std::make_shared<CTTableau<int>>(20);
            nPartages = 0;
        }
        if (m_pTaquets->nGetCapacite() < nStops) m_pTaquets->vReserve(std::max(nStops, 2 * m_pTaquets->nGetCapacite()));
        for (int i = nPartages; i < nStops; i++) m_pTaquets->vAjoute(tab[i]);
        p->vPartageTaquets(m_pTaquets, nStops);
    }
    if (m_bTabDecimale) p->vSetDecimal(1);
    vAppliqueFormat(p);
    if (vAjouteElement(p)) vOnElementAjoute(p);
}

bool CParseurRtfVisteur::vAjouteElement(CElemLogiqueRTF* pElement) {
    if (pElement == nullptr) return false;
    // In-table text with no row to hold it stays in the document.
    if (m_stParagraphe.bDansTableau && bAjouteCellule(pElement)) return true;
    const int n = m_pDocument->nGetNombre();
    m_pDocument->vAjouteElement(pElement);
    return m_pDocument->nGetNombre() != n;
}

// ---- Pictures

void CParseurRtfVisteur::vDonneesImage(const char* pszHexa, int nLongueur, DWORD nPositionBasse,
                                       DWORD nPositionHaute) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    m_nPositionImageBasse = nPositionBasse;
    m_nPositionImageHaute = nPositionHaute;
    m_sImage.clear();
    if (pszHexa != nullptr && nLongueur > 0) m_sImage.assign(pszHexa, size_t(nLongueur));
}

void CParseurRtfVisteur::vTermineImage() {
    const LONG nEchelleX = m_nPicScaleX, nEchelleY = m_nPicScaleY;
    m_nPicScaleX = m_nPicScaleY = 100;
    if (m_sImage.empty() || m_sImage.size() >= 0x7FFFFFFF) {
        m_sImage.clear();
        return;
    }
    m_sImage.push_back('\0');
    auto* p = new (m_pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_Image(m_pDocument);
    if (p == nullptr) {
        m_sImage.clear();
        return;
    }
    p->vSetImage(nTailleBut(m_nPicWGoal, nEchelleX), nTailleBut(m_nPicHGoal, nEchelleY), m_sImage.data(),
                 int(m_sImage.size()), m_nPositionImageBasse, m_nPositionImageHaute);
    // Without goal words a picture takes its own size: pixels at 96 dots per inch.
    if (m_nPicWGoal == 0 || m_nPicHGoal == 0) {
        IImage* pImage = p->pGetObjetImage();
        if (pImage != nullptr) {
            const int nLargeur = m_nPicWGoal != 0 ? p->nGetLargeurBut()
                                                  : nTailleBut(MulDiv(pImage->nGetLargeur(), 15, 1), nEchelleX);
            const int nHauteur = m_nPicHGoal != 0 ? p->nGetHauteurBut()
                                                  : nTailleBut(MulDiv(pImage->nGetHauteur(), 15, 1), nEchelleY);
            p->vSetTailleBut(nLargeur, nHauteur);
            pImage->vRelease();
        }
    }
    vAppliqueFormatParagraphe(p);
    const bool bGarde = vAjouteElement(p);
    // What the picture group held is not text.
    m_sTexte.clear();
    m_sOctets.clear();
    m_sImage.clear();
    if (bGarde) vOnElementAjoute(p);
}

// ---- Words and groups

int CParseurRtfVisteur::nMotControleN(const char* pszMot, int nMot, int nParametre, int bAvecParametre) {
    if (pszMot == nullptr || nMot < 0 || nMot > 32 || !bVoiesMesurees())
        return nMotControle(pszMot, nParametre, bAvecParametre);
    m_pszMotMesure = pszMot;
    m_nMotMesure = size_t(nMot);
    const int nReponse = nMotControle(pszMot, nParametre, bAvecParametre);
    m_pszMotMesure = nullptr;
    return nReponse;
}

int CParseurRtfVisteur::nMotControleCle(const stMOTLURTF& stMot) {
    if (stMot.pszMot == nullptr || !bVoiesMesurees())
        return nMotControle(stMot.pszMot, stMot.nParametre, stMot.bAvecParametre);
    const stMOTLURTF* pAvant = m_pMotLu;
    m_pMotLu = &stMot;
    const int nReponse = nMotControle(stMot.pszMot, stMot.nParametre, stMot.bAvecParametre);
    m_pMotLu = pAvant;
    return nReponse;
}

int CParseurRtfVisteur::nMotControle(const char* pszMot, int nParametre, int bAvecParametre) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    if (pszMot == nullptr) return CProdHTML::nMotControle(pszMot, nParametre, bAvecParametre);
    // The word handed to nMotControleCle keeps the length measured there and its keys give its
    // rank; one handed to nMotControleN keeps its length. The rank is the producer's, which
    // the builder's own words have too.
    size_t nMot = 0;
    int nRang;
    if (m_pMotLu != nullptr && pszMot == m_pMotLu->pszMot) {
        nMot = size_t(m_pMotLu->nMot);
        nRang = nRangMotProdRTFCle(m_pMotLu->nBas, m_pMotLu->nHaut);
    } else {
        if (pszMot == m_pszMotMesure) {
            nMot = m_nMotMesure;
        } else {
            while (nMot < 33 && pszMot[nMot] != 0) nMot++;
        }
        nRang = nRangMotProdRTF(pszMot, nMot);
    }
    if (nRang == kMotCle_pict && !bDansTablePolices()) {
        vCreeElementTexte();
        if (m_pEtat != nullptr) {
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationImageRTF;
            m_pEtat->bImage = 1;
        }
        m_sImage.clear();
        // Each picture has its own goal words.
        m_nPicW = m_nPicH = m_nPicWGoal = m_nPicHGoal = 0;
        m_nPicScaleX = m_nPicScaleY = 100;
        return kMotTraiteRTF;
    }
    if (m_pEtat != nullptr && m_pEtat->bImage) {
        const auto bEst = [pszMot, nMot]<size_t N>(const char (&sz)[N]) {
            return nMot == N - 1 && std::memcmp(pszMot, sz, N - 1) == 0;
        };
        const LONG n = bAvecParametre ? nParametre : 0;
        if (bEst("picw"))
            m_nPicW = n;
        else if (bEst("pich"))
            m_nPicH = n;
        else if (bEst("picwgoal"))
            m_nPicWGoal = n;
        else if (bEst("pichgoal"))
            m_nPicHGoal = n;
        else if (bEst("picscalex"))
            m_nPicScaleX = bAvecParametre ? nParametre : 100;
        else if (bEst("picscaley"))
            m_nPicScaleY = bAvecParametre ? nParametre : 100;
        return kMotTraiteRTF;
    }
    switch (nRang) {
    case kMotCle_tab:
        if (!bModeTexte()) return kMotTraiteRTF;
        vCreeElementTexte();
        vAvantCaractere();
        m_nTabulations++;
        vEcritTabulations();
        return kMotTraiteRTF;
    case kMotCle_pard: vCreeElementTexte(); break;
    case kMotCle_page:
        if (bModeTexte()) {
            vCreeElementTexte();
            vAjouteElement(new (m_pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_SautDePage(m_pDocument));
        }
        break;
    case kMotCle_cbpat: vFondCellule(bAvecParametre ? nParametre : 0); break;
    default: break;
    }
    return nMotControleRang(nRang, nParametre, bAvecParametre);
}

int CParseurRtfVisteur::bFinGroupe(stETATGROUPERTF* pEnglobant) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    if (m_pEtat != nullptr && m_pEtat->bImage && pEnglobant != nullptr && !pEnglobant->bImage) {
        vTermineImage();
        m_pEtat->bImage = 0;
    }
    vCreeElementTexte();
    return CProdHTML::bFinGroupe(pEnglobant);
}

int CParseurRtfVisteur::bTexteDestination(int nDestination, const char16_t* pszTexte) {
    CEtatAVerifier clVerif(m_bEtatAVerifier);
    if (nDestination != kDestinationSignetDebutRTF && nDestination != kDestinationSignetFinRTF) return 1;
    vCreeElementTexte();
    int nCodePage = nCodePageCourant();
    if (nCodePage == int(CP_SYMBOL)) nCodePage = 1252;
    const int bDebut = nDestination == kDestinationSignetDebutRTF ? 1 : 0;
    // A short name in the page the text's bytes were last decoded in, each byte a unit of its
    // own there: its units at once. (The reader collects the bytes as sign-extended units.)
    if (nCodePage == m_nPageUnites && gbTexteParRun.load(std::memory_order_relaxed)) {
        char16_t szNom[64];
        int n = 0;
        bool bConnus = true;
        for (const char16_t* q = pszTexte != nullptr ? pszTexte : u""; *q != 0 && bConnus; q++) {
            const int32_t nUnite = m_tabUnitesPage[*q & 0xFF];
            bConnus = n < 63 && nUnite > 0;
            if (bConnus) szNom[n++] = char16_t(nUnite);
        }
        if (bConnus) {
            szNom[n] = 0;
            vAjouteElement(new (m_pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_Bookmark(m_pDocument, bDebut, szNom));
            return 1;
        }
    }
    std::string sOctets;
    if (pszTexte != nullptr)
        for (; *pszTexte != 0; pszTexte++) sOctets += char(*pszTexte & 0xFF);
    const std::u16string sNom = sDecodeOctetsRTF(nCodePage, sOctets);
    CTString clNom;
    clNom.vCopieN(sNom.data(), int(sNom.size()));
    vAjouteElement(new (m_pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_Bookmark(m_pDocument, bDebut, clNom.pszGet()));
    return 1;
}

// ---- Rows

stPOSITIONXYRTF* CParseurRtfVisteur::vGetPosition(stPOSITIONXYRTF* pSortie) {
    if (pSortie != nullptr) pSortie->vVide();
    return pSortie;
}

bool CParseurRtfVisteur::bAjouteCellule(CElemLogiqueRTF* pElement) {
    CElemLogiqueRTF_Table* pLigne = m_pLigneOuverte != nullptr ? m_pLigneOuverte : m_pDerniereLigne;
    if (pLigne == nullptr) return false;
    pLigne->vAjouteElementCellule(pElement);
    return true;
}

void CParseurRtfVisteur::vFondCellule(LONG nIndex) {
    if (m_pLigneOuverte != nullptr) m_pLigneOuverte->vSetFondCellule(nIndex);
}

void CParseurRtfVisteur::vFinLigne(CDefLigneRTF* pDefinition) {
    if (m_pLigneOuverte == nullptr) return;
    if (pDefinition != nullptr) m_pLigneOuverte->vFixeFormatLigne(pDefinition, m_tabCouleurs, &m_stPartageLignes);
    m_bLigneOuverte = 0;
    m_pLigneOuverte = nullptr;
}

void CParseurRtfVisteur::vDebutLigne(int bDebut, int nMot) {
    if (bDebut != 0 && nMot == 2 && m_pDerniereLigne != nullptr && m_pDerniereLigne->bEstVide())
        m_pDerniereLigne->vMasque();
    vCreeElementTexte();
    if (bDebut == 0) return;
    auto* p = new (m_pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_Table(m_pDocument);
    if (p == nullptr) return;
    // Rows go to the document itself, also inside a table.
    const int n = m_pDocument->nGetNombre();
    m_pDocument->vAjouteElement(p);
    if (m_pDocument->nGetNombre() == n) return;
    m_bLigneOuverte = 1;
    m_pLigneOuverte = p;
    m_pDerniereLigne = p;
    vOnElementAjoute(p);
}

void CParseurRtfVisteur::vCellule(int nIndex) {
    if (m_pLigneOuverte != nullptr)
        m_pLigneOuverte->vCelluleSuivante();
    else if (m_pDerniereLigne != nullptr)
        m_pDerniereLigne->vSetCellule(nIndex);
}

void CParseurRtfVisteur::vCentreTableau() {
    if (m_pLigneOuverte != nullptr) m_pLigneOuverte->m_bCentre = 1;
}
