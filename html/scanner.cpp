#include "html/scanner.h"

#include <algorithm>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr uint8_t NOM = CLASSE_NOM, DEBUT_BALISE = CLASSE_DEBUT_BALISE, FIN_VALEUR = CLASSE_FIN_VALEUR;
constexpr const CClassesHTML& gClasses = gClassesHTML;
static_assert(gClasses.t[uint8_t('/')] == (NOM | DEBUT_BALISE | FIN_VALEUR));
static_assert(gClasses.t[0xE9] == NOM && gClasses.t[uint8_t('.')] == CLASSE_SAUT_ATTRIBUTS &&
              gClasses.t[uint8_t('!')] == (DEBUT_BALISE | CLASSE_SAUT_ATTRIBUTS));
static_assert(gClasses.t[uint8_t(' ')] == (FIN_VALEUR | CLASSE_SAUT_ATTRIBUTS) && gClasses.t[uint8_t('"')] == FIN_VALEUR &&
              gClasses.t[uint8_t('=')] == 0 && gClasses.t[uint8_t('>')] == FIN_VALEUR);

inline bool bNom(int c) { return c >= 0 && (gClasses.t[c] & NOM); }

// First '<', '>' or NUL in [p, fin), or fin; the LFs before it are added to *pnLF.
inline const char* pFinTexte(const char* p, const char* fin, size_t* pnLF) {
    size_t nLF = 0;
#if defined(__SSE2__)
    const __m128i vInf = _mm_set1_epi8('<');
    const __m128i vSup = _mm_set1_epi8('>');
    const __m128i vNul = _mm_setzero_si128();
    const __m128i vLF = _mm_set1_epi8('\n');
    while (fin - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, vInf), _mm_cmpeq_epi8(v, vSup)),
                                 _mm_cmpeq_epi8(v, vNul));
        int nMasque = _mm_movemask_epi8(m);
        unsigned nLignes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vLF)));
        if (nMasque != 0) {
            const unsigned nPos = unsigned(__builtin_ctz(static_cast<unsigned>(nMasque)));
            for (nLignes &= (1u << nPos) - 1; nLignes != 0; nLignes &= nLignes - 1) nLF++; // few line ends
            *pnLF += nLF;
            return p + nPos;
        }
        for (; nLignes != 0; nLignes &= nLignes - 1) nLF++;
        p += 16;
    }
#endif
    while (p < fin && *p != '<' && *p != '>' && *p != 0) nLF += *p++ == '\n';
    *pnLF += nLF;
    return p;
}

// The first '"' in [p, p + n) (n when none), and in *pnLF the last LF before it (SIZE_MAX
// when none): one pass for a quoted value.
inline size_t nGuillemetEtLF(const char* p, size_t n, size_t* pnLF) {
    size_t j = 0, nLF = SIZE_MAX;
#if defined(__SSE2__)
    const __m128i vGuillemet = _mm_set1_epi8('"');
    const __m128i vLF = _mm_set1_epi8('\n');
    for (; n - j >= 16; j += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + j));
        const unsigned nG = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vGuillemet)));
        unsigned nL = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vLF)));
        if (nG != 0) {
            const unsigned nPos = unsigned(__builtin_ctz(nG));
            nL &= (1u << nPos) - 1;
            if (nL != 0) nLF = j + 31 - unsigned(__builtin_clz(nL));
            *pnLF = nLF;
            return j + nPos;
        }
        if (nL != 0) nLF = j + 31 - unsigned(__builtin_clz(nL));
    }
#endif
    for (; j < n && p[j] != '"'; j++)
        if (p[j] == '\n') nLF = j;
    *pnLF = nLF;
    return j;
}

inline bool bScript(const char* p) { return bScriptHTML(reinterpret_cast<const unsigned char*>(p)); }

} // namespace

// --- CLecteurOctets ---

CLecteurOctets::CLecteurOctets(const void* pDonnees, size_t nLongueur)
    : m_pDonnees(pDonnees ? static_cast<const char*>(pDonnees) : ""),
      m_nLongueur(pDonnees ? nLongueur : 0) {}

LONG CLecteurOctets::nLit(char* pDest, LONG nMax) {
    if (nMax <= 0) return 0;
    size_t n = std::min(static_cast<size_t>(nMax), m_nLongueur - m_nPosition);
    if (n == 0) {
        pDest[0] = 0;
    } else {
        std::memcpy(pDest, m_pDonnees + m_nPosition, n);
        m_nPosition += n;
        if (m_bRelache && m_nPosition - m_nRelache >= kPasRelache) vRelache();
    }
    m_nDernierCompte = static_cast<LONG>(n);
    return m_nDernierCompte;
}

void CLecteurOctets::vRelache() {
    // Whole pages only, and up to a large page's boundary: the first page may hold the
    // allocator's record of the block, and no large page is split but the first.
    const uintptr_t nDebut = (reinterpret_cast<uintptr_t>(m_pDonnees) + m_nRelache + 4095) & ~uintptr_t(4095);
    const uintptr_t nFin = (reinterpret_cast<uintptr_t>(m_pDonnees) + m_nPosition) & ~uintptr_t(kPasRelache - 1);
    if (nFin <= nDebut) return;
#if defined(__linux__)
    madvise(reinterpret_cast<void*>(nDebut), nFin - nDebut, MADV_DONTNEED);
#endif
    m_nRelache = nFin - reinterpret_cast<uintptr_t>(m_pDonnees);
}

// --- QXRTFFlexLexer: buffers ---

QXRTFFlexLexer::QXRTFFlexLexer(CLecteurOctets* pLecteur) : m_pLecteur(pLecteur) {
    yytext = m_szVide;
}

QXRTFFlexLexer::~QXRTFFlexLexer() { yy_delete_buffer(m_pTampon); }

yy_buffer_state* QXRTFFlexLexer::yy_create_buffer(CLecteurOctets* pLecteur, size_t nTaille) {
    nTaille = std::max<size_t>(nTaille, 1);
    auto* p = new yy_buffer_state;
    p->pLecteur = pLecteur;
    p->pBloc = new char[nTaille + 2 + MARGE_LECTURE];
    std::memset(p->pBloc, 0, nTaille + 2 + MARGE_LECTURE);
    p->nTaille = nTaille;
    return p;
}

void QXRTFFlexLexer::vCharge() {
    m_pLecteur = m_pTampon->pLecteur;
    m_pBloc = m_pTampon->pBloc;
    m_nTaille = m_pTampon->nTaille;
    m_nOctets = m_pTampon->nOctets;
    m_nPos = m_nDebut = m_pTampon->nPosition;
    m_nBase = m_pTampon->nBase;
    m_nFinRelecture = m_pTampon->nFinRelecture;
    m_bFinEntree = m_pTampon->bFinEntree;
    yytext = m_szVide;
    yyleng = 0;
}

void QXRTFFlexLexer::vSauve() {
    m_pTampon->pLecteur = m_pLecteur;
    m_pTampon->pBloc = m_pBloc;
    m_pTampon->nTaille = m_nTaille;
    m_pTampon->nOctets = m_nOctets;
    m_pTampon->nPosition = m_nPos;
    m_pTampon->nBase = m_nBase;
    m_pTampon->nFinRelecture = m_nFinRelecture;
    m_pTampon->bFinEntree = m_bFinEntree;
}

void QXRTFFlexLexer::yy_switch_to_buffer(yy_buffer_state* pTampon) {
    if (pTampon == m_pTampon) return;
    vRestaureJeton();
    if (m_pTampon) vSauve();
    m_pTampon = pTampon;
    if (m_pTampon) {
        vCharge();
    } else {
        m_pBloc = nullptr;
        m_nTaille = m_nOctets = m_nPos = m_nDebut = 0;
        yytext = m_szVide;
        yyleng = 0;
    }
}

void QXRTFFlexLexer::yy_delete_buffer(yy_buffer_state* pTampon) {
    if (!pTampon) return;
    if (pTampon == m_pTampon) yy_switch_to_buffer(nullptr);
    delete[] pTampon->pBloc;
    delete pTampon;
}

void QXRTFFlexLexer::yyrestart(CLecteurOctets* pLecteur) {
    vRestaureJeton();
    if (!m_pTampon) {
        m_pTampon = yy_create_buffer(pLecteur, TAILLE_TAMPON);
        vCharge();
    }
    m_pLecteur = pLecteur;
    m_nOctets = m_nPos = m_nDebut = 0;
    m_nBase = m_nFinRelecture = 0;
    m_bFinEntree = false;
    m_pBloc[0] = 0;
    // A parse abandoned inside a tag must not leave the next one in a tag state.
    m_nCondition = SC_CONTENU;
    yytext = m_szVide;
    yyleng = 0;
    vSauve();
}

LONG QXRTFFlexLexer::LexerInput(char* pDest, LONG nMax) {
    return m_pLecteur ? m_pLecteur->nLit(pDest, nMax) : 0;
}

void QXRTFFlexLexer::vAgrandit() {
    size_t nTaille = m_nTaille > SIZE_MAX / 2 - 2 ? m_nTaille + m_nTaille / 8 : m_nTaille * 2;
    char* pBloc = new char[nTaille + 2 + MARGE_LECTURE];
    std::memcpy(pBloc, m_pBloc, m_nOctets + 1);
    std::memset(pBloc + m_nOctets + 1, 0, nTaille + 1 + MARGE_LECTURE - m_nOctets);
    delete[] m_pBloc;
    m_pBloc = m_pTampon->pBloc = pBloc;
    m_nTaille = m_pTampon->nTaille = nTaille;
}

// Reads one more chunk, first moving the current token to the start of the block; false at
// the end of input. Offsets from the token start stay valid.
bool QXRTFFlexLexer::bRemplit() {
    if (m_bFinEntree) return false;
    if (m_nDebut > 0) {
        std::memmove(m_pBloc, m_pBloc + m_nDebut, m_nOctets - m_nDebut);
        m_nOctets -= m_nDebut;
        m_nBase += m_nDebut;
        m_nDebut = 0;
    }
    if (m_nOctets == m_nTaille) vAgrandit();
    LONG nMax = static_cast<LONG>(std::min<size_t>(TAILLE_LECTURE, m_nTaille - m_nOctets));
    LONG n = LexerInput(m_pBloc + m_nOctets, nMax);
    if (n <= 0) {
        m_bFinEntree = true;
        m_pBloc[m_nOctets] = 0;
        return false;
    }
    m_nOctets += static_cast<size_t>(std::min(n, nMax));
    m_pBloc[m_nOctets] = 0;
    return true;
}

__attribute__((noinline)) int QXRTFFlexLexer::nOctetLent(size_t k) {
    while (m_nDebut + k >= m_nOctets)
        if (!bRemplit()) return -1;
    return static_cast<unsigned char>(m_pBloc[m_nDebut + k]);
}

void QXRTFFlexLexer::vCompteLignes() {
    // Most tokens are a few bytes long: a plain loop beats a call per LF.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(yytext);
    const unsigned char* fin = p + yyleng;
    int64_t n = 0;
#if defined(__SSE2__)
    const __m128i vLF = _mm_set1_epi8('\n');
    while (fin - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        n += __builtin_popcount(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vLF))));
        p += 16;
    }
#endif
    for (; p < fin; ++p) n += *p == '\n';
    if (n > 0) yylineno = static_cast<int32_t>(std::min<int64_t>(yylineno + n, INT32_MAX));
}

// --- QXRTFFlexLexer: rules ---

int QXRTFFlexLexer::nJeton(int nCode, size_t nLongueur) {
    yytext = m_pBloc + m_nDebut;
    yyleng = nLongueur;
    return nCode;
}

int QXRTFFlexLexer::nFin() {
    m_nPos = m_nDebut = m_nOctets;
    m_nCondition = SC_CONTENU;
    yytext = m_szVide;
    yyleng = 0;
    return 0;
}

// Length of the word whose first name character is at offset k: name characters, with a '.'
// allowed only between two of them.
__attribute__((always_inline)) inline size_t QXRTFFlexLexer::nLongueurMot(size_t k) {
    size_t j = k + 1;
    for (;;) {
        // The block's data ends with a 0, which is no name character: the run stops there.
        const unsigned char* p = reinterpret_cast<const unsigned char*>(m_pBloc + m_nDebut);
        while (gClasses.t[p[j]] & NOM) j++;
        // A byte of the block ended the run: only a '.' may carry the word on.
        if (m_nDebut + j < m_nOctets && p[j] != '.') return j - k;
        int c = nOctet(j);
        if (bNom(c)) {
            j++;
        } else if (c == '.' && bNom(nOctet(j + 1))) {
            j += 2;
        } else {
            return j - k;
        }
    }
}

// Length of a text run (no '<', '>' or NUL) starting at the token start.
size_t QXRTFFlexLexer::nFinTexte() {
    size_t k = 1;
    m_nLFJeton = m_pBloc[m_nDebut] == '\n';
    for (;;) {
        const char* pDebut = m_pBloc + m_nDebut;
        const char* fin = m_pBloc + m_nOctets;
        const char* p = pFinTexte(pDebut + k, fin, &m_nLFJeton);
        if (p < fin) return static_cast<size_t>(p - pDebut);
        k = m_nOctets - m_nDebut;
        if (!bRemplit()) return k;
    }
}

// Length of a comment that begins with "<!--": up to the first "-->" that lies wholly after the
// opening, or to the end of input.
size_t QXRTFFlexLexer::nFinCommentaire() {
    size_t k = 6;
    for (;;) {
        size_t i = m_nDebut + k;
        if (i < m_nOctets) {
            const char* p = static_cast<const char*>(std::memchr(m_pBloc + i, '>', m_nOctets - i));
            if (p) {
                size_t j = static_cast<size_t>(p - (m_pBloc + m_nDebut));
                if (p[-1] == '-' && p[-2] == '-') return j + 1;
                k = j + 1;
                continue;
            }
            k = m_nOctets - m_nDebut;
        }
        if (!bRemplit()) return m_nOctets - m_nDebut;
    }
}

// Length of a processing instruction that begins with "<?": up to the first '>', or to the end
// of input.
size_t QXRTFFlexLexer::nFinInstruction() {
    size_t k = 2;
    for (;;) {
        size_t i = m_nDebut + k;
        if (i < m_nOctets) {
            if (const void* p = std::memchr(m_pBloc + i, '>', m_nOctets - i))
                return static_cast<size_t>(static_cast<const char*>(p) - (m_pBloc + m_nDebut)) + 1;
            k = m_nOctets - m_nDebut;
        }
        if (!bRemplit()) return m_nOctets - m_nDebut;
    }
}

// A double-quoted value from the token start: up to the closing quote, keeping only what
// follows the last LF.
int QXRTFFlexLexer::nGuillemets() {
    size_t k = 0;
    for (;;) {
        size_t i = m_nDebut + k;
        if (i < m_nOctets) {
            size_t nLF = 0;
            const size_t n = m_nOctets - i;
            const size_t nGuillemet = nGuillemetEtLF(m_pBloc + i, n, &nLF);
            if (nLF != SIZE_MAX) m_nDebut = i + nLF + 1;
            if (nGuillemet < n) {
                size_t iGuillemet = i + nGuillemet;
                m_nPos = iGuillemet + 1;
                m_nCondition = SC_ATTRIBUTS;
                return nJeton(TOK_TEXT_ENTRE_GUILLEMETS, iGuillemet - m_nDebut);
            }
            k = m_nOctets - m_nDebut;
        }
        if (!bRemplit()) return nFin();
    }
}

int QXRTFFlexLexer::nTexteContenu() {
    m_nDebut = m_nPos;
    const size_t n = nFinTexte();
    m_nPos = m_nDebut + n;
    return nJeton(TOK_TEXT, n);
}

int QXRTFFlexLexer::nValeurGuillemets() {
    // As yylex: the quote is dropped and the value read from the byte after it.
    m_nDebut = m_nPos = m_nPos + 1;
    m_nCondition = SC_GUILLEMETS;
    if (m_nDebut >= m_nOctets) return yylex();
#if defined(__SSE2__)
    // Most values hold no line end and close within the block: their quote is looked for
    // alone, 16 bytes at a time (the block's margin takes the last read); nGuillemets
    // otherwise.
    const __m128i vGuillemet = _mm_set1_epi8('"');
    const __m128i vLF = _mm_set1_epi8('\n');
    for (size_t k = m_nDebut; k < m_nOctets; k += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_pBloc + k));
        const unsigned nMasque = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, vGuillemet), _mm_cmpeq_epi8(v, vLF))));
        if (nMasque == 0) continue;
        const size_t i = k + unsigned(__builtin_ctz(nMasque));
        if (i >= m_nOctets || m_pBloc[i] != '"') break;
        m_nPos = i + 1;
        m_nCondition = SC_ATTRIBUTS;
        return nJeton(TOK_TEXT_ENTRE_GUILLEMETS, i - m_nDebut);
    }
#endif
    return nGuillemets();
}

int QXRTFFlexLexer::yylex() {
    if (!m_pTampon) {
        m_pTampon = yy_create_buffer(m_pLecteur, TAILLE_TAMPON);
        vCharge();
    }
    vRestaureJeton();
    for (;;) {
        m_nDebut = m_nPos;
        int c = nOctet(0);
        if (c < 0) return nFin();
        switch (m_nCondition) {
        case SC_CONTENU:
            if (c == '<') {
                int c1 = nOctet(1);
                if (c1 == '!' && nOctet(2) == '-' && nOctet(3) == '-') {
                    size_t n = nFinCommentaire();
                    m_nPos = m_nDebut + n;
                    return nJeton(TOK_COMMENTAIRES, n);
                }
                if (c1 == '?' && !m_bScript) {
                    size_t n = nFinInstruction();
                    m_nPos = m_nDebut + n;
                    return nJeton(TOK_COMMENTAIRES, n);
                }
                if (c1 >= 0 && (gClasses.t[c1] & DEBUT_BALISE)) {
                    // In a script only "</script" opens a tag; any other run is text.
                    if (m_bScript) {
                        bool bFinScript = c1 == '/';
                        for (size_t k = 2; bFinScript && k < 6; k++)
                            bFinScript = (nOctet(k) | 0x20) == "</scri"[k];
                        if (!bFinScript) {
                            size_t k = 2;
                            while (true) {
                                int ck = nOctet(k);
                                if (ck < 0 || !(gClasses.t[ck] & DEBUT_BALISE)) break;
                                k++;
                            }
                            m_nPos = m_nDebut + k;
                            m_nLFJeton = 0;
                            return nJeton(TOK_TEXT, k);
                        }
                    }
                    m_nPos = m_nDebut + 1;
                    m_nCondition = SC_NOM;
                    return nJeton(TOK_STARTTAG, 1);
                }
                m_nPos = m_nDebut + 1;
                m_nLFJeton = 0;
                return nJeton(TOK_TEXT, 1);
            }
            if (c == '>') {
                m_nPos = m_nDebut + 1;
                m_nLFJeton = 0;
                return nJeton(TOK_TEXT, 1);
            }
            if (c == 0) {
                m_nPos = m_nDebut + 1;
                continue;
            }
            {
                size_t n = nFinTexte();
                m_nPos = m_nDebut + n;
                return nJeton(TOK_TEXT, n);
            }

        case SC_NOM: {
            if (c == '>') {
                m_nPos = m_nDebut + 1;
                m_nCondition = SC_CONTENU;
                return nJeton(TOK_ENDTAG, 1);
            }
            size_t n = 0;
            if (c == '!') {
                if (bNom(nOctet(1))) n = 1 + nLongueurMot(1);
            } else if (c == '/') {
                int c1 = nOctet(1);
                if (c1 == '>') {
                    m_nPos = m_nDebut + 2;
                    m_nCondition = SC_CONTENU;
                    return nJeton(TOK_ENDTAG, 2);
                }
                if (c1 == '!' && bNom(nOctet(2))) n = 2 + nLongueurMot(2);
                else n = nLongueurMot(0);
            } else if (bNom(c)) {
                n = nLongueurMot(0);
            }
            if (n == 0) {
                m_nPos = m_nDebut + 1;
                continue;
            }
            // "script" and "/script" tie with the word rule and come first.
            const char* p = m_pBloc + m_nDebut;
            if (n == 6 && bScript(p)) m_bScript = true;
            else if (n == 7 && c == '/' && bScript(p + 1)) m_bScript = false;
            m_nPos = m_nDebut + n;
            m_nCondition = SC_ATTRIBUTS;
            return nJeton(TOK_TEXT, n);
        }

        case SC_ATTRIBUTS:
            if (c == '"') {
                m_nPos = m_nDebut + 1;
                m_nCondition = SC_GUILLEMETS;
                continue;
            }
            if (c == '=') {
                m_nPos = m_nDebut + 1;
                if (m_nBase + m_nDebut >= m_nFinRelecture) m_nCondition = SC_VALEUR;
                return nJeton(TOK_EGAL, 1);
            }
            if (c == '>') {
                m_nPos = m_nDebut + 1;
                m_nCondition = SC_CONTENU;
                return nJeton(TOK_ENDTAG, 1);
            }
            if (c == '/' && nOctet(1) == '>') {
                m_nPos = m_nDebut + 2;
                m_nCondition = SC_CONTENU;
                return nJeton(TOK_ENDTAG, 2);
            }
            if (bNom(c)) {
                size_t n = nLongueurMot(0);
                m_nPos = m_nDebut + n;
                return nJeton(TOK_TEXT, n);
            }
            m_nPos = m_nDebut + 1;
            continue;

        case SC_VALEUR: {
            size_t k = 0;
            for (;;) {
                // The block's data ends with a 0, which ends a value: the run stops there.
                const unsigned char* p = reinterpret_cast<const unsigned char*>(m_pBloc + m_nDebut);
                while (!(gClasses.t[p[k]] & FIN_VALEUR)) k++;
                int b = nOctet(k);
                if (b < 0) return nFin();
                if (!(gClasses.t[b] & FIN_VALEUR)) {
                    k++;
                    continue;
                }
                if (b == '/' && nOctet(k + 1) != '>') {
                    k++;
                    continue;
                }
                break;
            }
            int b = static_cast<unsigned char>(m_pBloc[m_nDebut + k]);
            if (b == '>' || b == '/') {
                // The value and the tag's end are read again as attributes.
                m_nFinRelecture = m_nBase + m_nDebut + k;
                m_nCondition = SC_ATTRIBUTS;
                // A value that starts with a name character other than '/' is read
                // again as a word first: that word is the next token.
                const int c0 = static_cast<unsigned char>(m_pBloc[m_nDebut]);
                if (k > 0 && c0 != '/' && bNom(c0)) {
                    size_t n = nLongueurMot(0);
                    m_nPos = m_nDebut + n;
                    return nJeton(TOK_TEXT, n);
                }
                m_nPos = m_nDebut;
                continue;
            }
            if (b == '"') {
                m_nPos = m_nDebut + k + 1;
                m_nCondition = SC_GUILLEMETS;
                continue;
            }
            m_nPos = m_nDebut + k;
            m_nCondition = SC_ATTRIBUTS;
            return nJeton(TOK_TEXT, k);
        }

        case SC_GUILLEMETS:
            return nGuillemets();
        }
        return nFin();
    }
}
