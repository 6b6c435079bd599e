// The HTML parser object: scans and parses one 8-bit HTML text into a tree (html/arbre.h),
// repairing it as it goes (closing tags close the nearest open element of their name; while
// a table is open, what does not belong in a cell moves out before the table and missing
// rows are made up), and hands the tree to the text and RTF writers.
//
//   CAnalyseurHTML clAnalyseur(nullptr, nOptions);
//   if (!clAnalyseur.bAnalyse(pOctets, nOctets, -1))      // -1: the ANSI code page
//       report(clAnalyseur.nGetLigneErreur(), clAnalyseur.sGetErreur().pszGet());
//   clAnalyseur.vGenereTexte(&sTexte, 0);
//
// Names and texts of the tree live in an arena of 8,192-byte blocks freed at once with the
// next parse or the object; equal short tokens share one text, and tags with the same shared
// attributes one list, so that a page made by a word processor costs a few times its size. Every bound is linear: the repair keeps, besides the tree, the
// open elements' names and the open TD, TR and TABLE elements, so that no climb that finds
// nothing is ever walked.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/liste.h"
#include "foundation/records.h"
#include "foundation/tstring.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "html/arbre.h"
#include "html/scanner.h"

// The parser's reader over the input, for one parse: the scanner copies what it reads into
// blocks of its own and never writes the input, so the caller's bytes are read in place.
class CSourceHTML {
public:
    CSourceHTML() = default;
    CSourceHTML(const CSourceHTML&) = delete;
    CSourceHTML& operator=(const CSourceHTML&) = delete;
    // Reads these bytes, which stay valid until vLibere; false (nothing kept) for null bytes,
    // a count of 0 or less or a first byte 0.
    bool bAttache(const void* pOctets, int nOctets);
    void vLibere();
    CLecteurOctets* pGetLecteur() { return &m_clLecteur; }

private:
    CLecteurOctets m_clLecteur{nullptr, 0};
};

// Names numbered with a count each: a coded name (html/arbre.h) is its code, any other is
// numbered from kPremierAutre in the order met (open-addressed, compared exactly, entries
// never removed).
class CComptesNomsHTML {
public:
    static constexpr uint32_t kPremierAutre = 64;
    // The name's number; made when bCree, else 0 when the name is unknown.
    uint32_t nNumero(const char16_t* psz, eCODEBALISE nCode, bool bCree) {
        return nCode != CODE_AUTRE ? uint32_t(nCode) : nNumeroAutre(psz, bCree);
    }
    int& nCompte(uint32_t nNumero) {
        return nNumero < kPremierAutre ? m_anCodes[nNumero] : m_tabNoms[nNumero - kPremierAutre].nCompte;
    }
    void vVide();

private:
    struct stNOM {
        const char16_t* psz;
        uint32_t nHash;
        uint32_t nLongueur;
        int nCompte;
    };
    uint32_t nNumeroAutre(const char16_t* psz, bool bCree);
    void vIndexe(uint32_t nIndex);
    int m_anCodes[kPremierAutre] = {};
    std::vector<stNOM> m_tabNoms;
    std::vector<uint32_t> m_tabIndex; // index + 1 into m_tabNoms, 0 for a free place; a power of two long
};
static_assert(CODE_SPAN < CComptesNomsHTML::kPremierAutre);

// By length up to 16, the masks that keep a token's bytes of its first two 8-byte words.
struct stMASQUESJETON {
    uint64_t an[17][2] = {};
    constexpr stMASQUESJETON() {
        for (size_t n = 0; n <= 16; n++) {
            an[n][0] = n >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1;
            an[n][1] = n <= 8 ? 0 : n >= 16 ? ~uint64_t(0) : (uint64_t(1) << (8 * (n - 8))) - 1;
        }
    }
};
inline constexpr stMASQUESJETON gMasquesJeton{};

class CAnalyseurHTML : public QXRTFFlexLexer, private ITasHTML {
public:
    CAnalyseurHTML(CLecteurOctets* pLecteur, DWORD dwOptions);
    CAnalyseurHTML(const CAnalyseurHTML&) = delete;
    CAnalyseurHTML& operator=(const CAnalyseurHTML&) = delete;
    ~CAnalyseurHTML() override;

    // Parses an 8-bit HTML text (a UTF-8 byte-order mark is skipped) read through the
    // runtime's ANSI code page; nCodePage is the document's (-1: the ANSI code page), which
    // the writers apply. True when the grammar accepted it. False for empty input (no error
    // text, line -1), after a syntax error (error text and line set; what was read before
    // stays in the tree) and when memory ran out (bMemoireEpuisee; the tree is kept as far
    // as it got).
    bool bAnalyse(const void* pOctets, int nOctets, int nCodePage);

    // The tree as plain text into *psSortie (mode word of the text writer); nothing
    // without a tree.
    void vGenereTexte(CXYStringW* psSortie, int nMode);
    // The tree as RTF into *psSortie in the target code page (-1: the ANSI code page).
    void vGenereRTF(CXYStringA* psSortie, int nCodePageCible);
    // The same two, freeing the tree (with the arena and the private heap) once it is walked,
    // before the output is made: for a caller done with the parse.
    void vGenereTexteEtLibere(CXYStringW* psSortie, int nMode);
    void vGenereRTFEtLibere(CXYStringA* psSortie, int nCodePageCible);

    const CTString& sGetErreur() const { return m_sErreur; }
    int nGetLigneErreur() const { return m_nLigneErreur; }
    bool bMemoireEpuisee() const { return m_bMemoireEpuisee; }
    int nGetCodePage() const { return m_nCodePage; }
    DWORD dwGetOptions() const { return m_dwOptions; }
    CHtmlRacine* pGetRacine() const { return m_pRacine; }
    // Equal short tokens share one text (the default); off, each token gets its own copy.
    void vPartageTextes(bool b) { m_bPartage = b; }
    // Memory goes back to the system as soon as it is done with: the input's bytes as the
    // parse reads them (CLecteurOctets::vRelacheLus; for a caller that frees them after,
    // unread), and the tree's once the ...EtLibere writers have walked it (glibc keeps the
    // freed blocks otherwise, under the output made next).
    void vRendMemoire(bool b) { m_bRendMemoire = b; }
    // The next parse places the tree in the input's bytes it has read, as far as they go
    // (in the place of giving them back): the caller keeps the bytes, unread, until the tree
    // is freed (the next parse, an ...EtLibere writer or the object's end).
    void vPreteEntree(bool b) { m_bPreteEntree = b; }

    // The grammar: 0 accepted, 1 abandoned after a syntax error (2, its stacks' limit, cannot
    // be reached: the grammar never stands more than 8 entries deep).
    int yyparse();

    // Used by the grammar.
    // What the grammar makes of a text token where it reads it.
    enum eROLE : uint8_t { ROLE_CONTENU, ROLE_BALISE, ROLE_ATTRIBUT, ROLE_VALEUR, NB_ROLES };
    // A token's text as the grammar gets it: in UTF-16 (in the arena, or shared with the
    // equal tokens of the same role), with, for a tag or attribute name the parse has met
    // before, its normalised form (bFait).
    struct stJETON {
        char16_t* psz = nullptr; // tags with bFait: the normalised name
        uint8_t nCode = 0;       // tags with bFait: the name's code
        bool bFait = false;
        bool bPartage = false;   // the text is shared (its pointer stands for it)
        bool bAutre = false;     // tags: stNormaliseNomBalise's answer
        char16_t cPremier = 0;   // tags: the first character before
        uint16_t nCle = 0;       // in a cache place: the token's length + 1 (0: an empty place)
    };
    static_assert(sizeof(stJETON) == 16);
    // Next token, its text into *pJeton (the other tokens hold no text the grammar reads),
    // line ends counted.
    __attribute__((always_inline)) int nJetonSuivant(stJETON* pJeton, eROLE nRole) {
        // Each role's tokens come, but for a page's odd places, in one scanner state. The
        // parser reads tokens through pOctetsJeton only, never setting a terminator.
        const int nJeton = nRole == ROLE_CONTENU  ? nJetonEtat<SC_CONTENU, false>()
                           : nRole == ROLE_BALISE ? nJetonEtat<SC_NOM, false>()
                           : nRole == ROLE_VALEUR ? nJetonEtat<SC_VALEUR, false>()
                                                  : nJetonEtat<SC_ATTRIBUTS, false>();
        if (nJeton == TOK_TEXT || nJeton == TOK_TEXT_ENTRE_GUILLEMETS || nJeton == TOK_COMMENTAIRES) {
            // Line ends can only stand in comments and in content text: a tag's words, values
            // and quoted values never hold one, and the scanner stands in the content state
            // after a text only where the grammar reads content.
            if (nRole == ROLE_CONTENU && nJeton == TOK_TEXT && nCondition() == SC_CONTENU && nLFJeton() != 0)
                set_lineno(int32_t(std::min<int64_t>(int64_t(lineno()) + int64_t(nLFJeton()), INT32_MAX)));
            switch (nRole) {
            case ROLE_CONTENU: vTexteJeton<ROLE_CONTENU>(nJeton, pJeton); break;
            case ROLE_BALISE: vTexteJeton<ROLE_BALISE>(nJeton, pJeton); break;
            case ROLE_ATTRIBUT: vTexteJeton<ROLE_ATTRIBUT>(nJeton, pJeton); break;
            default: vTexteJeton<ROLE_VALEUR>(nJeton, pJeton); break;
            }
        }
        return nJeton;
    }
    // Keeps the French form of a parser message as the error text, with the line.
    void vErreurSyntaxe(const char16_t* pszMessage);
    // Places a finished element in the tree, repairing it; takes the node over.
    void vInsereNoeud(CHtmlElement* pNoeud);
    // The same for a text node of this text: a text that goes out of a table just after
    // another text is merged into it without a node of its own.
    void vInsereTexte(char16_t* pszTexte);
    // Arena memory: never null (throws std::bad_alloc); 2-byte aligned.
    void* pAlloue(size_t nOctets) {
        nOctets = (nOctets + 1) & ~size_t(1);
        if (size_t(m_pFinBloc - m_pCurseur) < nOctets) return pAlloueLent(nOctets);
        void* p = m_pCurseur;
        m_pCurseur += nOctets;
        return p;
    }

    static constexpr size_t TAILLE_BLOC_ARENE = 8192;

private:
    void vReinitialise();
    // The tree, its arena and the repair's records freed (the error and code page stay).
    void vLibereArbre();
    // The same once a writer has walked the tree, the memory given back when asked for.
    void vLibereArbreParcouru();
    bool bRepareTableau(CHtmlElement** ppNoeud);
    void vAjusteCourant(CHtmlElement* pNoeud);
    bool bHorsTableau(CHtmlElement* pNoeud) const;
    bool bDansCellule(CHtmlElement* pNoeud) const;
    void vPlaceNoeud(CHtmlElement* pNoeud);
    void vFermeBalise(CHtmlElement* pFermante);
    void* pAlloueTasPrive(size_t nOctets) { return pAlloueNoeud(nOctets); }
    void* pAlloueSegment(size_t nOctets) override;
    void vNouveauBloc();
    void* pAlloueLent(size_t nOctets);
    // The current token's text, one call of its own for each role (its tables at fixed places).
    template <eROLE nRole> __attribute__((noinline)) void vTexteJeton(int nJeton, stJETON* pJeton);
    void vCompteLignesJeton(const unsigned char* pby, size_t nLongueur);
    void vTexteSansPartage(const unsigned char* pby, size_t n, stJETON* pJeton);
    // The 8 bytes at p, those from nReste on as zeros (the scanner's margin makes the read safe).
    static uint64_t nMot(const unsigned char* p, size_t nReste) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        return nReste >= 8 ? w : w & ((uint64_t(1) << (8 * nReste)) - 1);
    }
    // A token's first 16 bytes as two words, zeros past its end: the 16 bytes at p may be
    // read (the scanner's margin).
    static void vCleJeton(const unsigned char* p, size_t n, uint64_t* pa, uint64_t* pb) {
        const size_t k = n < 16 ? n : 16;
        std::memcpy(pa, p, 8);
        std::memcpy(pb, p + 8, 8);
        *pa &= gMasquesJeton.an[k][0];
        *pb &= gMasquesJeton.an[k][1];
    }
    static uint32_t nHache(uint64_t a, uint64_t b, const unsigned char* p, size_t n) {
        uint64_t h = (a ^ (uint64_t(n) << 56)) * 0x9E3779B97F4A7C15ull;
        h ^= (b + (h >> 31)) * 0xFF51AFD7ED558CCDull;
        if (n > 16) {
            // Past the first 16 bytes, two chains side by side (long style values).
            uint64_t g = 0x2545F4914F6CDD1Dull;
            size_t i = 16;
            for (; i + 16 <= n; i += 16) {
                h = (h ^ nMot(p + i, 8)) * 0xC4CEB9FE1A85EC53ull;
                g = (g ^ nMot(p + i + 8, 8)) * 0x94D049BB133111EBull;
            }
            if (i < n) h = (h ^ nMot(p + i, n - i)) * 0xC4CEB9FE1A85EC53ull;
            if (i + 8 < n) g = (g ^ nMot(p + i + 8, n - i - 8)) * 0x94D049BB133111EBull;
            h ^= g + (h >> 31);
        }
        h ^= h >> 29;
        return uint32_t(h >> 32) ^ uint32_t(h);
    }
    // n bytes in UTF-16 into the arena, NUL-terminated.
    // nEnPlus more units are left free after the terminator.
    char16_t* pszConvertit(const unsigned char* pby, size_t n, size_t nEnPlus = 0);

    // Equal short tokens of a role share one text: a cache of the last one met for each
    // hash value, only for the single-byte code pages (the bytes then map one to one).
    // Half a cache line a place, holding what the grammar gets, copied whole: the tables
    // are read at random, once per token. They are cleared for each parse.
    struct alignas(32) stCASE {
        uint64_t anDebut[2] = {}; // the token's first 16 bytes, zeros past its end
        stJETON stJeton;          // its text (a name's normalised form); nCle says the place is filled
    };
    static_assert(sizeof(stCASE) == 32);
    // The current token, met for the first time in its place; longer than 16 bytes, its first
    // 16 matching the place's; a comment.
    void vRemplitCase(size_t nPlace, eROLE nRole, stJETON* pJeton);
    void vJetonLong(size_t nPlace, eROLE nRole, stJETON* pJeton);
    void vTexteJetonLong(eROLE nRole, stJETON* pJeton);
    void vCommentaireJeton(stJETON* pJeton);
    bool bMemeTexte(const unsigned char* pby, size_t n, const char16_t* pszCle) const;
    void vPrepareCaches(int nOctets);
    // The list of the tag's attributes (m_tabAttributs); when every text of it is shared, the
    // list of the last tag met with the same texts, if its hash place still holds it.
    CHtmlListeAttributs* pListeAttributs(bool bPartageable);
    struct stLISTE {
        CHtmlListeAttributs* pListe = nullptr;
        uint32_t nHash = 0;
        uint16_t nGeneration = 0;
    };
    std::vector<stLISTE> m_tabListes;
    std::vector<stCASE> m_atabCaches[NB_ROLES];
    // By place, the text the token's bytes convert to (a name's form follows it): read only
    // for tokens longer than the 16 bytes a place holds.
    std::vector<char16_t*> m_atabCles[NB_ROLES];
    uint16_t m_nGeneration = 0; // lists of an earlier parse are not shared
    bool m_bPartage = true;
    bool m_bRendMemoire = false;
    bool m_bPreteEntree = false;
    size_t m_nOctetsAnalyses = 0; // the last parse's input
    // The text (or RTF) a large page's tree gives, at most, as most pages make it: its room is
    // made at once (never written room stays untouched); small pages grow their text as it
    // comes.
    size_t nTextePrevu() const { return m_nOctetsAnalyses >= (size_t(1) << 20) ? m_nOctetsAnalyses / 4 : 0; }
    // The lent input: the bytes from m_pPret on, up to what the reader has read, are free
    // for segments (null: nothing lent).
    char* m_pPret = nullptr;
    size_t m_anMasquesCache[NB_ROLES] = {};
    // By role, one more than the longest token that shares its text; 0 when none does.
    size_t m_anLimitePartage[NB_ROLES] = {};
    void vPrepareConversion();
    void vLibereArene();

    // The open chain (the current node and its ancestors): a new current node below the
    // current one, a node wrapped around the innermost table, the current node closed.
    void vOuvre(CHtmlBaliseOuvrante* pBalise);
    void vEntoure(CHtmlBaliseOuvrante* pBalise);
    void vRemonte();
    void vEmpileTableau(CHtmlBaliseOuvrante* pTable);
    void vDepileTableau();

    CSourceHTML m_clSource;
    int m_nCodePage = -1;
    int m_nCodePageAnsi = 1252; // the runtime's, for the tokens of this parse
    bool m_bPageSimple = false;
    char16_t m_awPageAnsi[256] = {};
    CTString m_sErreur;
    int m_nLigneErreur = -1;
    CHtmlRacine* m_pRacine = nullptr;
    CHtmlBaliseOuvrante* m_pCourant = nullptr;
    std::vector<CHtmlBaliseOuvrante*> m_tabTableaux; // open TABLE elements, innermost last
    // The private heap (a chain of segments; the current one's free room is ITasHTML's) and
    // the arena's current block.
    void* m_pSegments = nullptr;
    size_t m_nTailleSegment = 0;
    char* m_pCurseur = nullptr;
    char* m_pFinBloc = nullptr;
    DWORD m_dwOptions;
    bool m_bMemoireEpuisee = false;

    // The opening tags on the chain from the root to the current node counted by name, so
    // that a closing tag that matches none is known at once.
    CComptesNomsHTML m_clOuverts;
    // The TD, TR and TABLE elements of that chain, outermost first.
    std::vector<CHtmlBaliseOuvrante*> m_tabStructure;
    // The attributes of the tag being read.
    std::vector<stATTRIBUTBRUT> m_tabAttributs;
    // The count of standard-heap blocks held in private heaps when the parse began: while it
    // stays, the tree holds none and goes with the private heap, without a walk.
    uint64_t m_nTasStandard = 0;
};

template <CAnalyseurHTML::eROLE nRole> void CAnalyseurHTML::vTexteJeton(int nJeton, stJETON* pJeton) {
    // Every call is the last thing done, and what needs more registers goes out of line
    // (comments, tokens past 16 bytes): the common path saves none.
    if (nJeton == TOK_COMMENTAIRES) return vCommentaireJeton(pJeton);
    const size_t n = YYLeng();
    if (n > 16) return vTexteJetonLong(nRole, pJeton);
    const auto* pby = reinterpret_cast<const unsigned char*>(pOctetsJeton());
    if (n < m_anLimitePartage[nRole]) {
        uint64_t a, b;
        vCleJeton(pby, n, &a, &b);
        const uint32_t nHash = nHache(a, b, pby, n);
        const size_t nPlace = nHash & m_anMasquesCache[nRole];
        const stCASE& c = m_atabCaches[nRole][nPlace];
        if (c.stJeton.nCle == n + 1 && c.anDebut[0] == a && c.anDebut[1] == b) {
            *pJeton = c.stJeton;
            return;
        }
        return vRemplitCase(nPlace, nRole, pJeton);
    }
    return vTexteSansPartage(pby, n, pJeton);
}
