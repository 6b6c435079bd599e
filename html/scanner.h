// The HTML scanner: cuts an 8-bit HTML text into the grammar's tokens. Hand-written from its
// rule list (longest match, the earlier rule on a tie), with start conditions and a script
// mode that belongs to each scanner object. It never fails: bytes that fit no rule are dropped.
// A processing instruction ("<?" up to the next '>', such as Word's <?xml:namespace ... />) is
// read as a comment, as HTML parsers read it, so that no writer shows it.
//
// Input comes through a CLecteurOctets in chunks of at most 8,192 bytes into a block that
// starts at 16,384 bytes and grows only when one token does not fit, so a scan costs linear
// time and memory bounded by the longest token.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/types.h"

// Token numbers answered by yylex; '=' (61) is answered as itself, 0 is the end of input.
enum {
    TOK_EGAL = '=',
    TOK_STARTTAG = 258,
    TOK_ENDTAG = 259,
    TOK_COMMENTAIRES = 260,
    TOK_TEXT = 261,
    TOK_TEXT_ENTRE_GUILLEMETS = 262,
};

// Start conditions.
enum eCONDITIONHTML : int32_t {
    SC_CONTENU = 0,
    SC_NOM,
    SC_ATTRIBUTS,
    SC_VALEUR,
    SC_GUILLEMETS,
};

// Byte classes of the rules.
enum : uint8_t {
    CLASSE_NOM = 1,          // name characters of a word
    CLASSE_DEBUT_BALISE = 2, // what may follow '<' in an opening or closing tag
    CLASSE_FIN_VALEUR = 4,   // bytes that end an unquoted value ('/' only before '>')
    CLASSE_SAUT_ATTRIBUTS = 8, // bytes no rule of the attribute state matches
};

struct CClassesHTML {
    uint8_t t[256] = {};
    constexpr CClassesHTML() {
        for (int c = '0'; c <= '9'; c++) t[c] |= CLASSE_NOM;
        for (int c = 'A'; c <= 'Z'; c++) t[c] |= CLASSE_NOM | CLASSE_DEBUT_BALISE;
        for (int c = 'a'; c <= 'z'; c++) t[c] |= CLASSE_NOM | CLASSE_DEBUT_BALISE;
        for (int c : {int('#'), int('-'), int('_'), 0xE0, 0xE8, 0xE9}) t[c] |= CLASSE_NOM;
        t[uint8_t('/')] |= CLASSE_NOM | CLASSE_DEBUT_BALISE;
        t[uint8_t('|')] |= CLASSE_NOM | CLASSE_DEBUT_BALISE;
        t[uint8_t('!')] |= CLASSE_DEBUT_BALISE;
        for (int c : {int(' '), int('\t'), int('\r'), int('\n'), int('\\'), 0xA0, 0, int('"'), int('>'), int('/')})
            t[c] |= CLASSE_FIN_VALEUR;
        for (int c = 0; c < 256; c++)
            if (!(t[c] & CLASSE_NOM) && c != '"' && c != '=' && c != '>') t[c] |= CLASSE_SAUT_ATTRIBUTS;
    }
};
inline constexpr CClassesHTML gClassesHTML;

// The six bytes at p spell "script" in any case (p holds name characters only).
inline bool bScriptHTML(const unsigned char* p) {
    static constexpr char sz[] = "script";
    for (int i = 0; i < 6; i++)
        if ((p[i] | 0x20) != static_cast<unsigned char>(sz[i])) return false;
    return true;
}

// Reads bytes out of a text it does not own.
class CLecteurOctets {
public:
    CLecteurOctets(const void* pDonnees, size_t nLongueur);

    // Copies up to nMax bytes from the position into pDest and answers how many; 0 at the end,
    // when a 0 byte is also stored in pDest (nMax >= 1).
    LONG nLit(char* pDest, LONG nMax);

    size_t nLongueur() const { return m_nLongueur; }
    size_t nPosition() const { return m_nPosition; }
    const char* pDonnees() const { return m_pDonnees; }
    LONG nDernierCompte() const { return m_nDernierCompte; }
    // From now on the bytes read are given back to the system in steps of 2 MB (Linux), so
    // that a large text and what is made of it are not held together: for a caller that
    // frees the text after, without reading it again (it then reads as zeros).
    void vRelacheLus() { m_bRelache = true; }
    static constexpr size_t kPasRelache = size_t(2) << 20;

private:
    void vRelache();
    const char* m_pDonnees;
    size_t m_nLongueur;
    size_t m_nPosition = 0;
    size_t m_nRelache = 0; // the bytes before are given back
    LONG m_nDernierCompte = INT32_MAX;
    bool m_bRelache = false;
};

// One input buffer: its reader, its block (size + 2 bytes, the extra ones for terminators),
// where scanning stands, and how many bytes of the block are read.
struct yy_buffer_state {
    CLecteurOctets* pLecteur = nullptr;
    char* pBloc = nullptr;
    size_t nTaille = 0;    // usable bytes of the block
    size_t nOctets = 0;    // bytes read into the block
    size_t nPosition = 0;  // next byte to scan
    uint64_t nBase = 0;    // input offset of pBloc[0]
    uint64_t nFinRelecture = 0;
    bool bFinEntree = false; // the reader answered 0
};

// The scanner's general shape: token text and length, the line counter, the buffer operations.
class FlexLexerRTF {
public:
    virtual ~FlexLexerRTF() = default;

    // Bytes of the current token, NUL-terminated in the buffer (the token itself may hold NULs);
    // valid until the next call of yylex or of a buffer operation.
    const char* YYText() const {
        if (yytext != nullptr && m_pGarde != yytext + yyleng) vPoseGarde();
        return yytext;
    }
    size_t YYLeng() const { return yyleng; }

    // Line counter: starts at 1; the token source advances it (vCompteLignes).
    int32_t lineno() const { return yylineno; }
    void set_lineno(int32_t n) { yylineno = n; }

    virtual void yy_switch_to_buffer(yy_buffer_state* pTampon) = 0;
    virtual yy_buffer_state* yy_create_buffer(CLecteurOctets* pLecteur, size_t nTaille) = 0;
    virtual void yyrestart(CLecteurOctets* pLecteur) = 0;
    virtual void yy_delete_buffer(yy_buffer_state* pTampon) = 0;
    virtual int yylex() = 0;

protected:
    // The current token's bytes, not terminated (the scanner's own readers need no terminator).
    const char* pOctetsJeton() const { return yytext; }
    // The terminator is written when the text is first asked for, over the byte after the
    // token, which the next token or buffer operation puts back.
    void vPoseGarde() const {
        m_pGarde = yytext + yyleng;
        m_cGarde = *m_pGarde;
        *m_pGarde = 0;
    }
    char* yytext = nullptr;
    size_t yyleng = 0;
    int32_t yylineno = 1;
    mutable char* m_pGarde = nullptr;       // where the current token's terminator was written
    mutable char m_cGarde = 0;              // the byte it replaced
};

class QXRTFFlexLexer : public FlexLexerRTF {
public:
    explicit QXRTFFlexLexer(CLecteurOctets* pLecteur = nullptr);
    QXRTFFlexLexer(const QXRTFFlexLexer&) = delete;
    QXRTFFlexLexer& operator=(const QXRTFFlexLexer&) = delete;
    ~QXRTFFlexLexer() override;

    // Makes pTampon current; the current one is kept as it stands and can be switched back to.
    void yy_switch_to_buffer(yy_buffer_state* pTampon) override;
    // A new buffer of its own over pLecteur; the caller deletes it with yy_delete_buffer.
    yy_buffer_state* yy_create_buffer(CLecteurOctets* pLecteur, size_t nTaille) override;
    // Scans pLecteur from its position, from the content state (makes the first buffer if needed).
    void yyrestart(CLecteurOctets* pLecteur) override;
    void yy_delete_buffer(yy_buffer_state* pTampon) override;
    // Next token number; YYText/YYLeng then hold its bytes. 0 at the end of input, and again after.
    int yylex() override;
    // Reads through the current buffer's reader; 0 at the end of input.
    virtual LONG LexerInput(char* pDest, LONG nMax);
    // yylex's answer, the tokens most of a page is made of found here without the call: the
    // one-byte tokens of a tag ('<' before a name, '=', '>'), names and words, values, quoted
    // values and content text, each when the block shows it whole; yylex for the rest.
    int nJetonRapide() {
        switch (m_nCondition) {
        case SC_CONTENU: return nJetonEtat<SC_CONTENU>();
        case SC_NOM: return nJetonEtat<SC_NOM>();
        case SC_ATTRIBUTS: return nJetonEtat<SC_ATTRIBUTS>();
        case SC_VALEUR: return nJetonEtat<SC_VALEUR>();
        default: return yylex();
        }
    }
    // The same for a caller that knows the state the scanner most likely stands in (the
    // grammar does, from where it reads): only that state's shortcuts are tried. Without
    // bGarde, for a caller that never asks for YYText between tokens: no terminator to put back.
    template <eCONDITIONHTML kEtat, bool bGarde = true> __attribute__((always_inline)) int nJetonEtat() {
        if constexpr (bGarde) vRestaureJeton();
        if (m_nCondition != kEtat) return yylex();
        size_t i = m_nPos;
        if (i + 1 >= m_nOctets) return yylex();
        const auto* p = reinterpret_cast<const unsigned char*>(m_pBloc);
        const auto& t = gClassesHTML.t;
        if constexpr (kEtat == SC_CONTENU) {
            if (p[i] == '<') {
                if (m_bScript) return yylex();
                // A letter, '/' or '|' opens a tag ('!' may open a comment).
                const unsigned c1 = p[i + 1];
                if (unsigned((c1 | 0x20) - 'a') < 26 || c1 == '/' || c1 == '|') {
                    m_nCondition = SC_NOM;
                    return nJetonCourt(i, 1, TOK_STARTTAG);
                }
                return yylex();
            }
            if (p[i] == '>' || p[i] == 0) return yylex();
            return nTexteContenu();
        } else if constexpr (kEtat == SC_NOM) {
            // A word: a name character, or '/' before one ("/>" and "/!" are rules of their own).
            const unsigned c = p[i];
            if (!(t[c] & CLASSE_NOM) || (c == '/' && !(t[p[i + 1]] & CLASSE_NOM))) return yylex();
            const size_t j = nFinMotBloc(i);
            if (j == 0) return yylex();
            // "script" and "/script" tie with the word rule and come first.
            const size_t n = j - i;
            if (n == 6 && bScriptHTML(p + i)) m_bScript = true;
            else if (n == 7 && c == '/' && bScriptHTML(p + i + 1)) m_bScript = false;
            m_nCondition = SC_ATTRIBUTS;
            return nJetonCourt(i, n, TOK_TEXT);
        } else if constexpr (kEtat == SC_ATTRIBUTS) {
            // What no rule of the state matches is skipped byte by byte anyway.
            while ((t[p[i]] & CLASSE_SAUT_ATTRIBUTS) && i + 1 < m_nOctets) i++;
            m_nPos = i;
            const unsigned c = p[i];
            if (c == '"') return nValeurGuillemets();
            if (c == '=' || c == '>') {
                if (c == '>') m_nCondition = SC_CONTENU;
                else if (m_nBase + i >= m_nFinRelecture) m_nCondition = SC_VALEUR;
                return nJetonCourt(i, 1, c == '>' ? TOK_ENDTAG : TOK_EGAL);
            }
            // A word; '/' may be the start of "/>".
            if (!(t[c] & CLASSE_NOM) || c == '/') return yylex();
            const size_t j = nFinMotBloc(i);
            if (j == 0) return yylex();
            return nJetonCourt(i, j - i, TOK_TEXT);
        } else if constexpr (kEtat == SC_VALEUR) {
            if (p[i] == '"') return nValeurGuillemets();
            // Up to a byte that ends a value, a '/' only before '>'.
            size_t k = i;
            for (;;) {
                k = nFinValeurBloc(p, k);
                if (k + 1 >= m_nOctets) return yylex();
                if (p[k] == '/' && p[k + 1] != '>') {
                    k++;
                    continue;
                }
                break;
            }
            const unsigned b = p[k];
            if (b == '"') {
                // What stands before the quote is dropped.
                m_nPos = k;
                return nValeurGuillemets();
            }
            if (b == '>' || b == '/') {
                // The value and the tag's end are read again as attributes; a value that
                // starts with a name character other than '/' is read again as a word first.
                const unsigned c0 = p[i];
                size_t j = 0;
                if (k > i && c0 != '/' && (t[c0] & CLASSE_NOM)) {
                    j = nFinMotBloc(i);
                    if (j == 0) return yylex();
                }
                m_nFinRelecture = m_nBase + k;
                m_nCondition = SC_ATTRIBUTS;
                if (j == 0) return nJetonEtat<SC_ATTRIBUTS, false>(); // from the value's start
                return nJetonCourt(i, j - i, TOK_TEXT);
            }
            m_nCondition = SC_ATTRIBUTS;
            return nJetonCourt(i, k - i, TOK_TEXT);
        } else {
            return yylex();
        }
    }

    // Adds the LF characters of the current token to the line counter.
    void vCompteLignes();

    // The LFs of the last text token read in the content state (counted as it was scanned).
    size_t nLFJeton() const { return m_nLFJeton; }

    bool bModeScript() const { return m_bScript; }
    void vFinModeScript() { m_bScript = false; }
    eCONDITIONHTML nCondition() const { return m_nCondition; }

    static constexpr size_t TAILLE_TAMPON = 16384;
    // A token's bytes may be read this many bytes past their end: the blocks have that much
    // more room, never left unset.
    static constexpr size_t MARGE_LECTURE = 16;
    static constexpr LONG TAILLE_LECTURE = 8192;

private:
    void vCharge();
    void vSauve();
    void vRestaureJeton() {
        if (m_pGarde != nullptr) {
            *m_pGarde = m_cGarde;
            m_pGarde = nullptr;
        }
    }
    int nFin();
    int nJeton(int nCode, size_t nLongueur);
    // The token of n bytes at i in the block; the scan goes on after it.
    int nJetonCourt(size_t i, size_t n, int nCode) {
        m_nDebut = i;
        m_nPos = i + n;
        yytext = m_pBloc + i;
        yyleng = n;
        return nCode;
    }
    // The end of the word whose first name character is at i (name characters, a '.' only
    // between two of them), when the block shows it whole; 0 otherwise.
    size_t nFinMotBloc(size_t i) const {
        const auto* p = reinterpret_cast<const unsigned char*>(m_pBloc);
        const auto& t = gClassesHTML.t;
        size_t j = i + 1;
        for (;;) {
            // The block's data ends with a 0, which is no name character: the run stops there.
            while (t[p[j]] & CLASSE_NOM) j++;
            if (p[j] != '.') break;
            // The byte after the '.' is still to be read.
            if (j + 1 >= m_nOctets) return 0;
            if (!(t[p[j + 1]] & CLASSE_NOM)) break;
            j += 2;
        }
        return j < m_nOctets ? j : 0;
    }
    // The first byte from k on that ends a value. The block's data ends with a 0, which
    // ends a value: the run stops there, and blocks of 16 read from before it stay within
    // the block's margin.
    static size_t nFinValeurBloc(const unsigned char* p, size_t k) {
        const auto& t = gClassesHTML.t;
        // Most values are a few bytes long: those first one by one.
        for (size_t n = 0; n < 8; n++, k++)
            if (t[p[k]] & CLASSE_FIN_VALEUR) return k;
#if defined(__SSE2__)
        for (;; k += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            auto e = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
            const __m128i m = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(_mm_or_si128(e(' '), e('\t')), _mm_or_si128(e('\r'), e('\n'))),
                             _mm_or_si128(_mm_or_si128(e('\\'), e(char(0xA0))), e(0))),
                _mm_or_si128(_mm_or_si128(e('"'), e('>')), e('/')));
            if (const unsigned nMasque = unsigned(_mm_movemask_epi8(m)); nMasque != 0)
                return k + unsigned(__builtin_ctz(nMasque));
        }
#else
        while (!(t[p[k]] & CLASSE_FIN_VALEUR)) k++;
        return k;
#endif
    }
    // A content text from the position (its first byte no '<', '>' or NUL).
    int nTexteContenu();
    // A quoted value from the position, its opening quote there.
    int nValeurGuillemets();
    bool bRemplit();
    void vAgrandit();
    int nOctetLent(size_t k);
    // Byte at offset k from the token start, -1 past the end of input; may refill the block,
    // which keeps offsets from the token start valid.
    int nOctet(size_t k) {
        size_t i = m_nDebut + k;
        if (i < m_nOctets) return static_cast<unsigned char>(m_pBloc[i]);
        return nOctetLent(k);
    }
    inline size_t nLongueurMot(size_t k);
    size_t nFinTexte();
    size_t nFinCommentaire();
    size_t nFinInstruction();
    int nGuillemets();

    yy_buffer_state* m_pTampon = nullptr;
    CLecteurOctets* m_pLecteur;
    // Copies of the current buffer's working fields.
    char* m_pBloc = nullptr;
    size_t m_nTaille = 0;
    size_t m_nOctets = 0;
    size_t m_nPos = 0;
    uint64_t m_nBase = 0;
    bool m_bFinEntree = false;

    size_t m_nDebut = 0;          // token start in the block
    eCONDITIONHTML m_nCondition = SC_CONTENU;
    bool m_bScript = false;
    // A value given back at '>' is read again as attributes up to this input offset; an '='
    // inside it would only give the same text back again, so it stays in the attribute state.
    uint64_t m_nFinRelecture = 0;
    size_t m_nLFJeton = 0;
    char m_szVide[1] = {0};
};
