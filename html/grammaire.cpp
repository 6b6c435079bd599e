// The HTML grammar: an LALR(1) grammar of 19 rules, parsed here by code written from its
// automaton rather than from generated tables:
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
// Its states, as a table-driven parser would number them, and what the code does in each:
//    0  start: shifts TOK_STARTTAG, TOK_COMMENTAIRES, TOK_TEXT (and "error"); no default
//    6  after listeElements: the same shifts, else rule 1 to state 5
//    5  parseHTML: accepts "$" only
//    2  after TOK_STARTTAG: TOK_ENDTAG (rule 10) or TOK_TEXT (the name); no default
//    11 after the name, 17 after listeAttributs: TOK_TEXT or TOK_TEXT_ENTRE_GUILLEMETS
//       start an attribute, else rule 11 or 12 to state 16
//    14 after an attribute name: '=' shifts, else rule 15 (the token stays the lookahead)
//    19 after '=': TOK_TEXT or TOK_TEXT_ENTRE_GUILLEMETS give rules 18 and 19 (the conflict
//       with rule 17 goes to shift), else rule 17
//    16 after attributs_opt: TOK_ENDTAG only (rule 9); no default
// Every other state only reduces, without reading a token, so each element reaches the tree
// (rules 3 and 4) before the next token is read, exactly as in the table-driven parser.
//
// A syntax error is found in one of the four states without a default (0, 5, 2, 16); the
// message lists the symbols that state accepts. Recovery pops back to state 0, the only one
// that takes "error", where rule 2 abandons the parse. The left recursions keep the parser
// at most 8 entries deep (its stacks' limit of 10,000 is never reached), so it needs no
// stack of its own: the values of an unfinished tag are locals, freed when the parse ends.
#include <cstring>
#include <new>

#include "foundation/tstring.h"
#include "html/analyseur.h"
#include "platform/win/codepage.h"

namespace {

// Terminal symbols in the parser's numbering (the names appear in messages).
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
};

constexpr const char* kNomsSymboles[NB_TERMINAUX] = {
    "$", "error", "$undefined.", "TOK_STARTTAG", "TOK_ENDTAG", "TOK_COMMENTAIRES", "TOK_TEXT",
    "TOK_TEXT_ENTRE_GUILLEMETS", "'='",
};

// The symbols accepted by the states that can detect an error, in symbol-number order.
constexpr int kAcceptesEtat0[] = {S_ERREUR, S_STARTTAG, S_COMMENTAIRES, S_TEXT, -1};
constexpr int kAcceptesEtat5[] = {S_FIN, -1};
constexpr int kAcceptesEtat2[] = {S_ENDTAG, S_TEXT, -1};
constexpr int kAcceptesEtat16[] = {S_ENDTAG, -1};

int nSymboleDuJeton(int nJeton) {
    if (nJeton == 0) return S_FIN;
    if (nJeton == '=') return S_EGAL;
    if (nJeton >= TOK_STARTTAG && nJeton <= TOK_TEXT_ENTRE_GUILLEMETS) return nJeton - TOK_STARTTAG + S_STARTTAG;
    return S_INDEFINI;
}

// "parse error", and when the state accepts fewer than five symbols, ", expecting `a' or `b'".
void vMessageErreur(const int* pAcceptes, char* pszMessage, size_t nTaille) {
    int nAcceptes = 0;
    while (pAcceptes[nAcceptes] >= 0) nAcceptes++;
    std::strncpy(pszMessage, "parse error", nTaille);
    if (nAcceptes >= 5) return;
    for (int i = 0; i < nAcceptes; i++) {
        std::strncat(pszMessage, i == 0 ? ", expecting `" : " or `", nTaille - std::strlen(pszMessage) - 1);
        std::strncat(pszMessage, kNomsSymboles[pAcceptes[i]], nTaille - std::strlen(pszMessage) - 1);
        std::strncat(pszMessage, "'", nTaille - std::strlen(pszMessage) - 1);
    }
}

} // namespace

int CAnalyseurHTML::yyparse() {
    stJETON j;
    auto nLit = [&](eROLE nRole) __attribute__((always_inline)) { return nSymboleDuJeton(nJetonSuivant(&j, nRole)); };
    auto nErreur = [&](const int* pAcceptes) {
        char szMessage[256];
        vMessageErreur(pAcceptes, szMessage, sizeof(szMessage));
        char16_t sz[256];
        int n = MultiByteToWideChar(CP_UTF8, 0, szMessage, -1, sz, 256);
        sz[n > 0 && n <= 256 ? n - 1 : 0] = 0;
        vErreurSyntaxe(sz);
        return 1; // rule 2
    };

    bool bListe = false; // state 6 (listeElements) rather than state 0
    for (;;) {
        int s = nLit(ROLE_CONTENU);
        switch (s) {
        case S_TEXT: // rules 8, 5, then 3 or 4
            vInsereTexte(j.psz);
            bListe = true;
            continue;
        case S_COMMENTAIRES: // rules 7, then 3 or 4
            vInsereNoeud(new CHtmlCommentaire(j.psz));
            bListe = true;
            continue;
        case S_STARTTAG:
            break;
        case S_FIN:
            if (bListe) return 0; // rule 1, then "$" is accepted
            return nErreur(kAcceptesEtat0);
        default:
            return nErreur(bListe ? kAcceptesEtat5 : kAcceptesEtat0);
        }

        // State 2. The name is read where it is kept, not copied out of j.
        stJETON jNom;
        s = nSymboleDuJeton(nJetonSuivant(&jNom, ROLE_BALISE));
        if (s == S_ENDTAG) { // rule 10: no element; rules 6 and 3 or 4 insert nothing
            bListe = true;
            continue;
        }
        if (s != S_TEXT) return nErreur(kAcceptesEtat2);
        m_tabAttributs.clear();
        bool bPartageable = true; // every text of the list is shared

        // States 11 and 17: the attributes.
        s = nLit(ROLE_ATTRIBUT);
        while (s == S_TEXT || s == S_GUILLEMETS) {
            const stJETON jAttribut = j;
            const char16_t* pszValeur = nullptr;
            bPartageable = bPartageable && jAttribut.bPartage;
            bool bSuivantLu = false; // rules 15 and 17 reduce on their lookahead, 16, 18, 19 before reading
            if (s == S_TEXT) {
                s = nLit(ROLE_ATTRIBUT); // state 14
                if (s == S_EGAL) {
                    s = nLit(ROLE_VALEUR); // state 19
                    if (s == S_TEXT || s == S_GUILLEMETS) {
                        pszValeur = j.psz; // rules 18 and 19
                        bPartageable = bPartageable && j.bPartage;
                    } else
                        bSuivantLu = true; // rule 17
                } else {
                    bSuivantLu = true; // rule 15
                }
            }
            m_tabAttributs.push_back({jAttribut.psz, pszValeur, jAttribut.bFait}); // rules 13 and 14
            if (!bSuivantLu) s = nLit(ROLE_ATTRIBUT);
        }

        // Rules 11 and 12, then state 16.
        if (s != S_ENDTAG) return nErreur(kAcceptesEtat16);
        // Rules 9, 6, then 3 or 4.
        CHtmlListeAttributs* pListe = m_tabAttributs.empty() ? nullptr : pListeAttributs(bPartageable);
        vInsereNoeud(jNom.bFait ? pCreeBaliseHTML(stNOMBALISE{jNom.psz, eCODEBALISE(jNom.nCode)}, jNom.bAutre, jNom.cPremier, pListe) : pCreeBaliseHTML(jNom.psz, pListe));
        bListe = true;
    }
}

void CAnalyseurHTML::vErreurSyntaxe(const char16_t* pszMessage) {
    CTString sMessage(pszMessage);
    // The current token's bytes, read as UTF-8 (empty at the end of input); by their length,
    // so that no terminator is set in the scanner's block.
    CTString sJeton;
    const int nOctets = int(YYLeng() > 0x3FFFFFFF ? 0x3FFFFFFF : YYLeng());
    const int nUnites = nOctets > 0 ? MultiByteToWideChar(CP_UTF8, 0, pOctetsJeton(), nOctets, nullptr, 0) : 0;
    if (nUnites > 0) {
        sJeton.vReserve(nUnites);
        if (char16_t* p = sJeton.pszBuffer()) {
            int n = MultiByteToWideChar(CP_UTF8, 0, pOctetsJeton(), nOctets, p, nUnites);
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
