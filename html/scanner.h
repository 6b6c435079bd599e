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
    // yylex's answer, the one-byte tokens of a tag ('<' before a name, '=', '>') found
    // here without the call: about half of a page's tokens.
    int nJetonRapide() {
        vRestaureJeton();
        size_t i = m_nPos;
        if (i + 1 < m_nOctets) {
            const auto* p = reinterpret_cast<const unsigned char*>(m_pBloc);
            if (m_nCondition == SC_ATTRIBUTS) {
                // Blanks between attributes are skipped one by one anyway.
                while (p[i] == ' ' && i + 1 < m_nOctets) i++;
                m_nPos = i;
                if (p[i] == '=' || p[i] == '>') {
                    m_nDebut = i;
                    m_nPos = i + 1;
                    if (p[i] == '>') m_nCondition = SC_CONTENU;
                    else if (m_nBase + i >= m_nFinRelecture) m_nCondition = SC_VALEUR;
                    yytext = m_pBloc + i;
                    yyleng = 1;
                    return p[i] == '>' ? TOK_ENDTAG : TOK_EGAL;
                }
            } else if (m_nCondition == SC_CONTENU && p[i] == '<' && !m_bScript) {
                // A letter, '/' or '|' opens a tag ('!' may open a comment).
                const unsigned c1 = p[i + 1];
                if (unsigned((c1 | 0x20) - 'a') < 26 || c1 == '/' || c1 == '|') {
                    m_nDebut = i;
                    m_nPos = i + 1;
                    m_nCondition = SC_NOM;
                    yytext = m_pBloc + i;
                    yyleng = 1;
                    return TOK_STARTTAG;
                }
            }
        }
        return yylex();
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
