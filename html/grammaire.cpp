// The HTML grammar, an LALR(1) grammar of 19 rules run by a shift-reduce parser whose tables
// are written out by hand below:
//
//    1 parseHTML: listeElements               11 attributs_opt: (empty)
//    2          | error                       12              | listeAttributs
//    3 listeElements: element                 13 listeAttributs: attribut
//    4              | listeElements element   14               | listeAttributs attribut
//    5 element: anytext                       15 attribut: TOK_TEXT
//    6        | balise                        16         | TOK_TEXT_ENTRE_GUILLEMETS
//    7        | TOK_COMMENTAIRES              17         | TOK_TEXT '='
//    8 anytext: TOK_TEXT                      18         | TOK_TEXT '=' TOK_TEXT
//    9 balise: TOK_STARTTAG TOK_TEXT attributs_opt TOK_ENDTAG
//   10       | TOK_STARTTAG TOK_ENDTAG        19         | TOK_TEXT '=' TOK_TEXT_ENTRE_GUILLEMETS
//
// As in the classic generated parsers, a state whose only action is a reduction reduces
// without reading a token, a state with a default reduction takes it on any token it does
// not shift, and a syntax error is found in the state that has no default: its message
// lists the symbols that state accepts. The shift-reduce conflicts of rule 17 go to shift.
// Each element reaches the tree as soon as it is reduced.
#include <cstring>
#include <memory>
#include <new>

#include "foundation/heap.h"
#include "foundation/tstring.h"
#include "html/analyseur.h"
#include "platform/win/codepage.h"

namespace {

// Symbols in the parser's numbering (the names appear in messages).
enum : int {
    S_FIN = 0,
    S_ERREUR = 1,
    S_INDEFINI = 2,
    S_STARTTAG = 3,
    S_ENDTAG = 4,
    S_COMMENTAIRES = 5,
    S_TEXT = 6,
    S_GUILLEMETS = 7,
    S_EGAL = 8,
    NB_TERMINAUX = 9,
    N_PARSEHTML = 9,
    N_LISTEELEMENTS,
    N_ELEMENT,
    N_ANYTEXT,
    N_BALISE,
    N_ATTRIBUTS_OPT,
    N_LISTEATTRIBUTS,
    N_ATTRIBUT,
    NB_SYMBOLES
};

constexpr const char* kNomsSymboles[NB_SYMBOLES] = {
    "$", "error", "$undefined.", "TOK_STARTTAG", "TOK_ENDTAG", "TOK_COMMENTAIRES", "TOK_TEXT",
    "TOK_TEXT_ENTRE_GUILLEMETS", "'='", "parseHTML", "listeElements", "element", "anytext",
    "balise", "attributs_opt", "listeAttributs", "attribut",
};

struct stREGLE {
    int nGauche;
    int nLongueur;
};
constexpr stREGLE kRegles[20] = {
    {0, 0},
    {N_PARSEHTML, 1}, {N_PARSEHTML, 1}, {N_LISTEELEMENTS, 1}, {N_LISTEELEMENTS, 2},
    {N_ELEMENT, 1}, {N_ELEMENT, 1}, {N_ELEMENT, 1}, {N_ANYTEXT, 1},
    {N_BALISE, 4}, {N_BALISE, 2}, {N_ATTRIBUTS_OPT, 0}, {N_ATTRIBUTS_OPT, 1},
    {N_LISTEATTRIBUTS, 1}, {N_LISTEATTRIBUTS, 2}, {N_ATTRIBUT, 1}, {N_ATTRIBUT, 1},
    {N_ATTRIBUT, 2}, {N_ATTRIBUT, 3}, {N_ATTRIBUT, 3},
};

constexpr int NB_ETATS = 24;
constexpr int ACCEPTE = 100;
constexpr int ETAT_FINAL = 5;

// Explicit actions: a state number to shift to, -rule to reduce, ACCEPTE, 0 none.
struct stETAT {
    int anAction[NB_TERMINAUX];
    int nDefaut; // rule reduced on any other token, 0 none
};
// clang-format off
//                                  $    err undef START END  COMM TEXT QUOT  '='
constexpr stETAT kEtats[NB_ETATS] = {
    /*  0 start              */ {{0,   1,   0,    2,    0,   3,   4,   0,    0},  0},
    /*  1 error .            */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  2},
    /*  2 START . ...        */ {{0,   0,   0,    0,   10,   0,  11,   0,    0},  0},
    /*  3 COMM .             */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  7},
    /*  4 TEXT .             */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  8},
    /*  5 parseHTML . $      */ {{ACCEPTE, 0, 0,  0,    0,   0,   0,   0,    0},  0},
    /*  6 listeElements .    */ {{0,   0,   0,    2,    0,   3,   4,   0,    0},  1},
    /*  7 element .          */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  3},
    /*  8 anytext .          */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  5},
    /*  9 balise .           */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  6},
    /* 10 START END .        */ {{0,   0,   0,    0,    0,   0,   0,   0,    0}, 10},
    /* 11 START TEXT .       */ {{0,   0,   0,    0,    0,   0,  14,  15,    0}, 11},
    /* 12 (unused)           */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  0},
    /* 13 liste element .    */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  4},
    /* 14 TEXT . ['=' ...]   */ {{0,   0,   0,    0,    0,   0,   0,   0,   19}, 15},
    /* 15 QUOT .             */ {{0,   0,   0,    0,    0,   0,   0,   0,    0}, 16},
    /* 16 START TEXT opt .   */ {{0,   0,   0,    0,   20,   0,   0,   0,    0},  0},
    /* 17 listeAttributs .   */ {{0,   0,   0,    0,    0,   0,  14,  15,    0}, 12},
    /* 18 attribut .         */ {{0,   0,   0,    0,    0,   0,   0,   0,    0}, 13},
    /* 19 TEXT '=' .         */ {{0,   0,   0,    0,    0,   0,  22,  23,    0}, 17},
    /* 20 START TEXT opt END */ {{0,   0,   0,    0,    0,   0,   0,   0,    0},  9},
    /* 21 liste attribut .   */ {{0,   0,   0,    0,    0,   0,   0,   0,    0}, 14},
    /* 22 TEXT '=' TEXT .    */ {{0,   0,   0,    0,    0,   0,   0,   0,    0}, 18},
    /* 23 TEXT '=' QUOT .    */ {{0,   0,   0,    0,    0,   0,   0,   0,    0}, 19},
};
// clang-format on

// The state after a nonterminal, from the state below it.
int nAller(int nEtat, int nSymbole) {
    switch (nEtat) {
    case 0:
        switch (nSymbole) {
        case N_PARSEHTML: return 5;
        case N_LISTEELEMENTS: return 6;
        case N_ELEMENT: return 7;
        case N_ANYTEXT: return 8;
        case N_BALISE: return 9;
        }
        break;
    case 6:
        switch (nSymbole) {
        case N_ELEMENT: return 13;
        case N_ANYTEXT: return 8;
        case N_BALISE: return 9;
        }
        break;
    case 11:
        switch (nSymbole) {
        case N_ATTRIBUTS_OPT: return 16;
        case N_LISTEATTRIBUTS: return 17;
        case N_ATTRIBUT: return 18;
        }
        break;
    case 17:
        if (nSymbole == N_ATTRIBUT) return 21;
        break;
    }
    return -1;
}

// States with an explicit action read a token first; the others only reduce.
struct CLectures {
    bool ab[NB_ETATS] = {};
    constexpr CLectures() {
        for (int i = 0; i < NB_ETATS; i++)
            for (int n : kEtats[i].anAction) ab[i] = ab[i] || n != 0;
    }
};
constexpr CLectures kLectures;
static_assert(kLectures.ab[0] && !kLectures.ab[1] && kLectures.ab[6] && !kLectures.ab[20]);

int nSymboleDuJeton(int nJeton) {
    if (nJeton == 0) return S_FIN;
    if (nJeton == '=') return S_EGAL;
    if (nJeton >= TOK_STARTTAG && nJeton <= TOK_TEXT_ENTRE_GUILLEMETS) return nJeton - TOK_STARTTAG + S_STARTTAG;
    return S_INDEFINI;
}

// A semantic value; what it owns is freed unless an action took it.
struct stVALEUR {
    enum eGenre : uint8_t { RIEN, TEXTE, NOEUD, ATTRIBUT, LISTE } eGenre = RIEN;
    union {
        char16_t* psz;
        CHtmlElement* pNoeud;
        CHtmlAttribut* pAttribut;
        CHtmlListeAttributs* pListe;
    };
    stVALEUR() : psz(nullptr) {}

    void vLibere() {
        switch (eGenre) {
        case NOEUD: delete pNoeud; break;
        case ATTRIBUT: delete pAttribut; break;
        case LISTE: delete pListe; break;
        default: break;
        }
        eGenre = RIEN;
        psz = nullptr;
    }
    CHtmlElement* pPrendNoeud() {
        CHtmlElement* p = eGenre == NOEUD ? pNoeud : nullptr;
        eGenre = RIEN;
        return p;
    }
    CHtmlAttribut* pPrendAttribut() {
        CHtmlAttribut* p = eGenre == ATTRIBUT ? pAttribut : nullptr;
        eGenre = RIEN;
        return p;
    }
    CHtmlListeAttributs* pPrendListe() {
        CHtmlListeAttributs* p = eGenre == LISTE ? pListe : nullptr;
        eGenre = RIEN;
        return p;
    }
    char16_t* pszTexte() const { return eGenre == TEXTE ? psz : nullptr; }
    static stVALEUR Noeud(CHtmlElement* p) {
        stVALEUR v;
        if (p != nullptr) v.eGenre = NOEUD, v.pNoeud = p;
        return v;
    }
    static stVALEUR Attribut(CHtmlAttribut* p) {
        stVALEUR v;
        v.eGenre = ATTRIBUT, v.pAttribut = p;
        return v;
    }
    static stVALEUR Liste(CHtmlListeAttributs* p) {
        stVALEUR v;
        if (p != nullptr) v.eGenre = LISTE, v.pListe = p;
        return v;
    }
    static stVALEUR Texte(char16_t* p) {
        stVALEUR v;
        v.eGenre = TEXTE, v.psz = p;
        return v;
    }
};

// The state and value stacks: 200 entries, doubled when full, never beyond 10,000. Values
// left on them when the parse ends (an abandoned tag's attributes) are freed.
class CPiles {
public:
    static constexpr int kInitial = 200;
    static constexpr int kMax = 10000;

    CPiles() : m_pEtats(m_anEtats), m_pValeurs(m_avValeurs) {}
    CPiles(const CPiles&) = delete;
    CPiles& operator=(const CPiles&) = delete;
    ~CPiles() {
        while (m_nHauteur > 0) vDepile();
        if (m_pEtats != m_anEtats) vLibereTas(m_pEtats);
        if (m_pValeurs != m_avValeurs) vLibereTas(m_pValeurs);
    }

    // False when the stacks would exceed their limit.
    bool bEmpile(int nEtat, const stVALEUR& v) {
        if (m_nHauteur == m_nTaille && !bAgrandit()) return false;
        m_pEtats[m_nHauteur] = uint8_t(nEtat);
        m_pValeurs[m_nHauteur] = v;
        m_nHauteur++;
        return true;
    }
    void vDepile() {
        m_nHauteur--;
        m_pValeurs[m_nHauteur].vLibere();
    }
    int nEtat() const { return m_pEtats[m_nHauteur - 1]; }
    int nHauteur() const { return m_nHauteur; }
    // Value i places below the top (0 the top).
    stVALEUR& v(int i) { return m_pValeurs[m_nHauteur - 1 - i]; }

private:
    bool bAgrandit() {
        if (m_nTaille >= kMax) return false;
        int nTaille = m_nTaille * 2 > kMax ? kMax : m_nTaille * 2;
        auto* pEtats = static_cast<uint8_t*>(pAlloueTas(size_t(nTaille)));
        auto* pValeurs = static_cast<stVALEUR*>(pAlloueTas(size_t(nTaille) * sizeof(stVALEUR)));
        if (pEtats == nullptr || pValeurs == nullptr) {
            vLibereTas(pEtats);
            vLibereTas(pValeurs);
            throw std::bad_alloc();
        }
        std::memcpy(pEtats, m_pEtats, size_t(m_nHauteur));
        std::memcpy(static_cast<void*>(pValeurs), m_pValeurs, size_t(m_nHauteur) * sizeof(stVALEUR));
        if (m_pEtats != m_anEtats) vLibereTas(m_pEtats);
        if (m_pValeurs != m_avValeurs) vLibereTas(m_pValeurs);
        m_pEtats = pEtats;
        m_pValeurs = pValeurs;
        m_nTaille = nTaille;
        return true;
    }

    uint8_t m_anEtats[kInitial];
    stVALEUR m_avValeurs[kInitial];
    uint8_t* m_pEtats;
    stVALEUR* m_pValeurs;
    int m_nTaille = kInitial;
    int m_nHauteur = 0;
};

// The English message of a syntax error in a state: the symbols it accepts when fewer than 5.
void vMessageErreur(const stETAT& e, char* pszMessage, size_t nTaille) {
    int nAcceptes = 0;
    for (int n : e.anAction) nAcceptes += n != 0;
    std::strncpy(pszMessage, "parse error", nTaille);
    if (nAcceptes >= 5) return;
    bool bPremier = true;
    for (int s = 0; s < NB_TERMINAUX; s++) {
        if (e.anAction[s] == 0) continue;
        std::strncat(pszMessage, bPremier ? ", expecting `" : " or `", nTaille - std::strlen(pszMessage) - 1);
        std::strncat(pszMessage, kNomsSymboles[s], nTaille - std::strlen(pszMessage) - 1);
        std::strncat(pszMessage, "'", nTaille - std::strlen(pszMessage) - 1);
        bPremier = false;
    }
}

void vSignale(CAnalyseurHTML& clAnalyseur, const char* pszMessage) {
    char16_t sz[256];
    int n = MultiByteToWideChar(CP_UTF8, 0, pszMessage, -1, sz, 256);
    if (n <= 0) sz[0] = 0;
    sz[255] = 0;
    clAnalyseur.vErreurSyntaxe(sz);
}

} // namespace

int CAnalyseurHTML::yyparse() {
    CPiles piles;
    piles.bEmpile(0, stVALEUR());
    int nSymbole = -1; // no token read ahead
    char16_t* pszJeton = nullptr;

    for (;;) {
        const int nEtat = piles.nEtat();
        const stETAT& e = kEtats[nEtat];
        int nAction = 0;
        if (kLectures.ab[nEtat]) {
            if (nSymbole < 0) nSymbole = nSymboleDuJeton(nJetonSuivant(&pszJeton));
            nAction = e.anAction[nSymbole];
        }
        if (nAction == ACCEPTE) return 0;
        if (nAction > 0) {
            if (!piles.bEmpile(nAction, stVALEUR::Texte(pszJeton))) {
                vSignale(*this, "parser stack overflow");
                return 2;
            }
            nSymbole = -1;
            continue;
        }
        const int nRegle = nAction < 0 ? -nAction : e.nDefaut;
        if (nRegle == 0) {
            // Syntax error: the message, then the stacks are popped down to the one state
            // that takes "error", where rule 2 abandons the parse.
            char szMessage[256];
            vMessageErreur(e, szMessage, sizeof(szMessage));
            vSignale(*this, szMessage);
            while (piles.nHauteur() > 1) piles.vDepile();
            return 1;
        }
        if (nRegle == 2) return 1;

        stVALEUR vResultat;
        switch (nRegle) {
        case 3:
        case 4:
            // Each element is placed as soon as it is complete.
            if (CHtmlElement* p = piles.v(0).pPrendNoeud()) vInsereNoeud(p);
            break;
        case 5:
        case 6:
            vResultat = stVALEUR::Noeud(piles.v(0).pPrendNoeud());
            break;
        case 7:
            vResultat = stVALEUR::Noeud(new CHtmlCommentaire(piles.v(0).pszTexte()));
            break;
        case 8:
            vResultat = stVALEUR::Noeud(new CHtmlTexte(piles.v(0).pszTexte()));
            break;
        case 9:
            vResultat = stVALEUR::Noeud(pCreeBaliseHTML(piles.v(2).pszTexte(), piles.v(1).pPrendListe()));
            break;
        case 12:
            vResultat = stVALEUR::Liste(piles.v(0).pPrendListe());
            break;
        case 13: {
            std::unique_ptr<CHtmlListeAttributs> pListe(new CHtmlListeAttributs);
            pListe->vAjoute(piles.v(0).pPrendAttribut());
            vResultat = stVALEUR::Liste(pListe.release());
            break;
        }
        case 14: {
            CHtmlListeAttributs* pListe = piles.v(1).pListe;
            pListe->vAjoute(piles.v(0).pPrendAttribut());
            vResultat = stVALEUR::Liste(piles.v(1).pPrendListe());
            break;
        }
        case 15:
        case 16:
            vResultat = stVALEUR::Attribut(new CHtmlAttribut(piles.v(0).pszTexte(), nullptr));
            break;
        case 17:
            vResultat = stVALEUR::Attribut(new CHtmlAttribut(piles.v(1).pszTexte(), nullptr));
            break;
        case 18:
        case 19:
            vResultat = stVALEUR::Attribut(new CHtmlAttribut(piles.v(2).pszTexte(), piles.v(0).pszTexte()));
            break;
        default: // 1, 10, 11: no value
            break;
        }
        for (int i = 0; i < kRegles[nRegle].nLongueur; i++) piles.vDepile();
        const int nSuivant = nAller(piles.nEtat(), kRegles[nRegle].nGauche);
        if (!piles.bEmpile(nSuivant, vResultat)) {
            vResultat.vLibere();
            vSignale(*this, "parser stack overflow");
            return 2;
        }
    }
}

void CAnalyseurHTML::vErreurSyntaxe(const char16_t* pszMessage) {
    CTString sMessage(pszMessage);
    // The current token's bytes, read as UTF-8 (empty at the end of input).
    CTString sJeton;
    const int nOctets = int(YYLeng() > 0x3FFFFFFF ? 0x3FFFFFFF : YYLeng());
    const int nUnites = nOctets > 0 ? MultiByteToWideChar(CP_UTF8, 0, YYText(), nOctets, nullptr, 0) : 0;
    if (nUnites > 0) {
        sJeton.vReserve(nUnites);
        if (char16_t* p = sJeton.pszBuffer()) {
            int n = MultiByteToWideChar(CP_UTF8, 0, YYText(), nOctets, p, nUnites);
            p[n > 0 ? n : 0] = 0;
        }
    }
    const int nAttendu = sMessage.nCherche(u"expecting");
    if (nAttendu >= 0) {
        CTString sAttendu = sMessage.sMilieuFin(nAttendu + 10);
        if (sAttendu.nCherche(u"ENDTAG") >= 0) sAttendu.vAffecte(u"le caractère '>' (marque de fin de balise HTML)");
        sAttendu.vRemplaceTout(u"TOK_", u"");
        m_sErreur.vVide();
        m_sErreur.vAjoute(u"La séquence de caractères '");
        m_sErreur.vAjouteChaine(sJeton);
        m_sErreur.vAjoute(u"' a été rencontrée, alors que l'on attendait ");
        m_sErreur.vAjouteChaine(sAttendu);
        m_sErreur.vAjoute(u".");
        m_nLigneErreur = lineno();
    } else if (!sJeton.bVide()) {
        m_sErreur.vAffecte(u" ");
        m_sErreur.vAjouteChaine(sMessage);
        m_sErreur.vAjoute(u" après la sèquence de caractères '");
        m_sErreur.vAjouteChaine(sJeton);
        m_sErreur.vAjoute(u"'.");
        m_nLigneErreur = lineno();
    } else {
        m_sErreur.vAffecte(u"la fin prèmaturèe du fichier ètè rencontrèe.");
        m_nLigneErreur = 0;
    }
}
