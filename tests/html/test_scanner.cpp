/*
 * Checks the HTML scanner token by token: tabJetons runs a string through CScanneurMorceaux,
 * writes each token as "code:text", and the list is compared with a hand-written one, with that of
 * CReference or with another way of scanning. CScanneurMorceaux limits what one read hands over,
 * so tokens get cut by buffer ends, and eVOIE picks how each token is asked for. Neither may
 * change the tokens, so one expected list serves many runs. The last tests drive the scanner
 * directly for script mode, restarts, buffer switching and line counting, then the byte reader
 * alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "html/scanner.h"
#include "tests/common/test_support.h"

namespace {

// A token as "code:text": S start tag, E end of tag, C comment, T text, Q quoted value, = '='.
std::string sJeton(int nCode, const std::string& sTexte) {
    switch (nCode) {
    case TOK_STARTTAG: return "S:" + sTexte;
    case TOK_ENDTAG: return "E:" + sTexte;
    case TOK_COMMENTAIRES: return "C:" + sTexte;
    case TOK_TEXT: return "T:" + sTexte;
    case TOK_TEXT_ENTRE_GUILLEMETS: return "Q:" + sTexte;
    case '=': return "=:" + sTexte;
    default: return "?" + std::to_string(nCode) + ":" + sTexte;
    }
}

// Hands the input over in chunks of a given size, to cross every buffer boundary.
class CScanneurMorceaux : public QXRTFFlexLexer {
public:
    CScanneurMorceaux(CLecteurOctets* pLecteur, LONG nMorceau) : QXRTFFlexLexer(pLecteur), m_nMorceau(nMorceau) {}
    // The scanner fetches its input through this call. Capping the request, without ever going
    // over the scanner's own limit, puts buffer ends inside tokens; with a chunk of 1, after every
    // byte.
    LONG LexerInput(char* pDest, LONG nMax) override {
        return QXRTFFlexLexer::LexerInput(pDest, m_nMorceau > 0 ? std::min(nMax, m_nMorceau) : nMax);
    }

private:
    LONG m_nMorceau;
};

// How tokens are asked for: yylex; nJetonRapide (the shortcuts of the state the scanner
// stands in); the shortcuts of a state drawn at random, as the grammar asks for those of the
// state it expects, right or wrong.
enum eVOIE { VOIE_YYLEX, VOIE_RAPIDE, VOIE_ETAT_ALEATOIRE };

int nJetonPar(CScanneurMorceaux& scanneur, eVOIE nVoie, std::mt19937& alea) {
    if (nVoie == VOIE_YYLEX) return scanneur.yylex();
    if (nVoie == VOIE_RAPIDE) return scanneur.nJetonRapide();
    // The state drawn may differ from the one the scanner is in, and the token must be the one
    // yylex would give all the same.
    switch (alea() % 5) {
    case 0: return scanneur.nJetonEtat<SC_CONTENU>();
    case 1: return scanneur.nJetonEtat<SC_NOM>();
    case 2: return scanneur.nJetonEtat<SC_ATTRIBUTS>();
    case 3: return scanneur.nJetonEtat<SC_VALEUR>();
    default: return scanneur.nJetonEtat<SC_GUILLEMETS>();
    }
}

// bRapide: through the shortcuts, the parser's way.
std::vector<std::string> tabJetons(const std::string& s, LONG nMorceau = 0, bool bRapide = false,
                                   eVOIE nVoie = VOIE_RAPIDE) {
    CLecteurOctets lecteur(s.data(), s.size());
    CScanneurMorceaux scanneur(&lecteur, nMorceau);
    std::vector<std::string> tab;
    // Seeded from the length, so an input meets the same run of states each time it is scanned.
    std::mt19937 alea(uint32_t(s.size()));
    for (;;) {
        int n = nJetonPar(scanneur, bRapide ? nVoie : VOIE_YYLEX, alea);
        if (n == 0) break;
        const char* p = scanneur.YYText();
        EXPECT_EQ(p[scanneur.YYLeng()], 0) << "token not terminated";
        // Names and attribute values are TOK_TEXT too, but the scanner is then in another state;
        // only text between tags has its line ends checked.
        if (n == TOK_TEXT && scanneur.nCondition() == SC_CONTENU) {
            EXPECT_EQ(scanneur.nLFJeton(), size_t(std::count(p, p + scanneur.YYLeng(), '\n'))) << "line ends of a text";
        }
        tab.push_back(sJeton(n, std::string(p, scanneur.YYLeng())));
    }
    // Asked once more after the end, the scanner must answer 0 again and stand in the content
    // state, even if the input stopped inside a tag or a quoted value.
    EXPECT_EQ(scanneur.yylex(), 0) << "end of input answered once only";
    EXPECT_EQ(scanneur.nCondition(), SC_CONTENU);
    return tab;
}

// The rules transcribed literally: every rule's match length at the position, longest first,
// the earlier rule on a tie; values accumulate byte by byte and are given back whole.
class CReference {
public:
    explicit CReference(std::string s) : m_s(std::move(s)) {}

    std::vector<std::string> tabTout() {
        std::vector<std::string> tab;
        for (;;) {
            std::string sTexte;
            int n = nSuivant(sTexte);
            if (n == 0) return tab;
            tab.push_back(sJeton(n, sTexte));
        }
    }

private:
    // strchr also finds the terminating zero of its list, so a zero byte is ruled out first.
    static bool bNom(unsigned char c) {
        return std::isalnum(c) || (c != 0 && std::strchr("#-/_|", c) != nullptr) || c == 0xE0 || c == 0xE8 || c == 0xE9;
    }
    static bool bDebutBalise(unsigned char c) { return std::isalpha(c) || (c != 0 && std::strchr("!/|", c) != nullptr); }
    // Gives -1 past the end, so the rules can look ahead without checking bounds, and a zero byte
    // stays distinct from the end.
    int at(size_t i) const { return i < m_s.size() ? static_cast<unsigned char>(m_s[i]) : -1; }
    bool bDebutCI(size_t i, const char* sz) const {
        for (size_t k = 0; sz[k]; k++)
            if (at(i + k) < 0 || std::tolower(at(i + k)) != std::tolower(sz[k])) return false;
        return true;
    }
    // A dot belongs to a word only between two name bytes: in "b.c.=" the length is 3, the last
    // dot being left for the next rule.
    size_t nMot(size_t i) const {
        if (at(i) < 0 || !bNom(at(i))) return 0;
        size_t j = i + 1;
        for (;;) {
            if (at(j) >= 0 && bNom(at(j))) j++;
            else if (at(j) == '.' && at(j + 1) >= 0 && bNom(at(j + 1))) j += 2;
            else return j - i;
        }
    }
    // Index of the longest length, the earliest on a tie; -1 when every length is 0.
    static int nMeilleure(const std::vector<size_t>& tab) {
        // The strict comparison keeps the earlier rule on equal lengths. It matters for names:
        // "script" matches both the script rule and the name rule with 6 bytes and the first wins,
        // while "script.x" is 8 bytes as a name and does not start script mode.
        int iMeilleure = -1;
        for (size_t i = 0; i < tab.size(); i++)
            if (tab[i] > 0 && (iMeilleure < 0 || tab[i] > tab[iMeilleure])) iMeilleure = static_cast<int>(i);
        return iMeilleure;
    }
    int nJeton(int nCode, size_t nDebut, size_t nLongueur, std::string& sTexte) {
        sTexte = m_s.substr(nDebut, nLongueur);
        return nCode;
    }

    // Runs until there is a token or the input ends. Position, state and script mode are members,
    // so the next call goes on from there; each continue means that bytes were dropped or the
    // state changed with no token to give.
    int nSuivant(std::string& sTexte) {
        for (;;) {
            size_t p = m_nPos;
            if (p >= m_s.size()) {
                m_nEtat = SC_CONTENU;
                return 0;
            }
            int c = at(p);
            switch (m_nEtat) {
            case SC_CONTENU: {
                // Decided before any lengths are compared; the token takes in the first '>', or
                // runs to the end if there is none.
                if (c == '<' && at(p + 1) == '?' && !m_bScript) {
                    size_t j = p + 2;
                    while (j < m_s.size() && m_s[j] != '>') j++;
                    m_nPos = j < m_s.size() ? j + 1 : j;
                    return nJeton(TOK_COMMENTAIRES, p, m_nPos - p, sTexte);
                }
                size_t nRun = 0;
                while (c == '<' && at(p + 1 + nRun) >= 0 && bDebutBalise(at(p + 1 + nRun))) nRun++;
                size_t nTexte = 0;
                while (at(p + nTexte) > 0 && at(p + nTexte) != '<' && at(p + nTexte) != '>') nTexte++;
                // A comment's opening has 4 bytes and beats the tag rule, whose run stops at the
                // first dash with 2 bytes.
                std::vector<size_t> r = {nRun ? nRun + 1 : 0, static_cast<size_t>(bDebutCI(p, "<!--") ? 4 : 0),
                                         static_cast<size_t>(c == '<'), static_cast<size_t>(c == '>'), nTexte};
                switch (nMeilleure(r)) {
                case 0:
                    // In script mode a tag opening is plain text unless it starts a closing tag
                    // whose name begins with "scri", in either case; "scribe" therefore opens a
                    // tag too.
                    if (m_bScript && !bDebutCI(p, "</scri")) {
                        m_nPos = p + r[0];
                        return nJeton(TOK_TEXT, p, r[0], sTexte);
                    }
                    // Only the '<' is taken, although the match is longer: the name is read again
                    // under SC_NOM.
                    m_nPos = p + 1;
                    m_nEtat = SC_NOM;
                    return nJeton(TOK_STARTTAG, p, 1, sTexte);
                // At least three bytes are needed after the opening before the end can match, so
                // the opening's own dashes never count towards it. Without an end the comment
                // takes the rest of the input.
                case 1: {
                    size_t j = p + 4;
                    while (j < m_s.size()) {
                        j++;
                        if (j - (p + 4) >= 3 && m_s.compare(j - 3, 3, "-->") == 0) break;
                    }
                    m_nPos = j;
                    return nJeton(TOK_COMMENTAIRES, p, j - p, sTexte);
                }
                case 2:
                case 3: m_nPos = p + 1; return nJeton(TOK_TEXT, p, 1, sTexte);
                case 4: m_nPos = p + nTexte; return nJeton(TOK_TEXT, p, nTexte, sTexte);
                // Reached only on a zero byte, for which every length is 0; it is dropped.
                default: m_nPos = p + 1; continue;
                }
            }
            case SC_NOM: {
                // A leading '!' or '/', or both in the order "/!", belongs to the name: "!DOCTYPE"
                // counts 1 + 7 = 8, "/!x" counts 2 + 1 = 3.
                size_t r8 = nMot(p);
                if ((c == '!' || c == '/') && nMot(p + 1)) r8 = std::max(r8, 1 + nMot(p + 1));
                if (c == '/' && at(p + 1) == '!' && nMot(p + 2)) r8 = std::max(r8, 2 + nMot(p + 2));
                if (c == '/') r8 = std::max<size_t>(r8, 1);
                std::vector<size_t> r = {static_cast<size_t>(bDebutCI(p, "script") ? 6 : 0),
                                         static_cast<size_t>(c == '/' && bDebutCI(p + 1, "script") ? 7 : 0), r8,
                                         static_cast<size_t>(c == '>' ? 1 : (c == '/' && at(p + 1) == '>') ? 2 : 0), 1};
                int i = nMeilleure(r);
                // The last rule matches any byte with length 1 and, being last, wins only where no
                // other does; the byte is skipped and the name is still awaited.
                if (i == 4) {
                    m_nPos = p + 1;
                    continue;
                }
                if (i == 3) {
                    m_nEtat = SC_CONTENU;
                    m_nPos = p + r[3];
                    return nJeton(TOK_ENDTAG, p, r[3], sTexte);
                }
                // Script mode follows the name itself, before the tag's end is read, and only the
                // whole names "script" and "/script" switch it.
                if (i == 0) m_bScript = true;
                if (i == 1) m_bScript = false;
                m_nEtat = SC_ATTRIBUTS;
                m_nPos = p + r[i];
                return nJeton(TOK_TEXT, p, r[i], sTexte);
            }
            case SC_ATTRIBUTS: {
                size_t nBlanc = (c == ' ' || c == '\t' || c == '\n' || c == 0xA0) ? 1 : (c == '\r' && at(p + 1) == '\n') ? 2 : 0;
                std::vector<size_t> r = {static_cast<size_t>(c == '"'), static_cast<size_t>(c == '='), nBlanc,
                                         static_cast<size_t>(c == '>' ? 1 : (c == '/' && at(p + 1) == '>') ? 2 : 0),
                                         nMot(p), 1};
                int i = nMeilleure(r);
                m_nPos = p + r[i];
                switch (i) {
                // The opening quote yields nothing, and no '=' is needed before it: a quoted text
                // standing alone in a tag is still a Q token.
                case 0: m_nEtat = SC_GUILLEMETS; continue;
                case 1: m_nEtat = SC_VALEUR; return nJeton('=', p, 1, sTexte);
                case 3: m_nEtat = SC_CONTENU; return nJeton(TOK_ENDTAG, p, r[3], sTexte);
                case 4: return nJeton(TOK_TEXT, p, r[4], sTexte);
                default: continue;
                }
            }
            // The byte that ends an unquoted value decides what becomes of the bytes before it:
            // kept as one token, dropped, or read again as attributes.
            case SC_VALEUR: {
                size_t j = p;
                for (;;) {
                    int b = at(j);
                    if (b < 0) {
                        m_nPos = j;
                        break;
                    }
                    // m_nPos stays at p, so the bytes are read again as attributes: "x?y=1" before
                    // a '>' becomes x, y, '=' and 1, where before a space it would be one token.
                    if (b == '>' || (b == '/' && at(j + 1) == '>')) {
                        m_nEtat = SC_ATTRIBUTS; // given back whole
                        break;
                    }
                    // What stood before the quote is lost: x"y" gives only the quoted y.
                    if (b == '"') {
                        m_nPos = j + 1;
                        m_nEtat = SC_GUILLEMETS;
                        break;
                    }
                    // The delimiter is not consumed, and a value with nothing before it gives an
                    // empty token, as in "b= c".
                    if (b == ' ' || b == '\t' || b == '\r' || b == '\n' || b == '\\' || b == 0xA0 || b == 0) {
                        m_nPos = j;
                        m_nEtat = SC_ATTRIBUTS;
                        return nJeton(TOK_TEXT, p, j - p, sTexte);
                    }
                    j++;
                }
                continue;
            }
            case SC_GUILLEMETS: {
                // Start of the token, moved past each line end: of x, y and z on three lines only
                // z is returned. If the input ends before a closing quote, nothing is.
                size_t nAcc = p;
                for (size_t j = p;; j++) {
                    if (j >= m_s.size()) {
                        m_nPos = j;
                        break;
                    }
                    if (m_s[j] == '"') {
                        m_nPos = j + 1;
                        m_nEtat = SC_ATTRIBUTS;
                        return nJeton(TOK_TEXT_ENTRE_GUILLEMETS, nAcc, j - nAcc, sTexte);
                    }
                    if (m_s[j] == '\n') nAcc = j + 1;
                }
                continue;
            }
            }
        }
    }

    std::string m_s;
    size_t m_nPos = 0;
    int m_nEtat = SC_CONTENU;
    bool m_bScript = false;
};

using namespace std::string_literals;
using V = std::vector<std::string>;
struct CCas {
    std::string sEntree;
    V tabAttendu;
};

// clang-format off
const CCas gtabCas[] = {
    {"", {}},
    {"a<b", {"T:a", "S:<", "T:b"}},
    {"a < b", {"T:a ", "T:<", "T: b"}},
    {"<1>", {"T:<", "T:1", "T:>"}},
    {"<script>if(a<b)</SCRIPT >x<b>", {"S:<", "T:script", "E:>", "T:if(a", "T:<b", "T:)", "S:<", "T:/SCRIPT", "E:>", "T:x", "S:<", "T:b", "E:>"}},
    {"<script>a</scr>b<!--c--></scribe>d</script>", {"S:<", "T:script", "E:>", "T:a", "T:</scr", "T:>", "T:b", "C:<!--c-->", "S:<", "T:/scribe", "E:>", "T:d", "S:<", "T:/script", "E:>"}},
    {"<script.x>a<b", {"S:<", "T:script.x", "E:>", "T:a", "S:<", "T:b"}},
    {"<script.>a<b", {"S:<", "T:script", "E:>", "T:a", "T:<b"}},
    {"<!-->x-->", {"C:<!-->x-->"}},
    {"<!--->x<!---->y", {"C:<!--->x<!---->", "T:y"}},
    {"<!--", {"C:<!--"}},
    {"<!-- a > b", {"C:<!-- a > b"}},
    {"<!DOCTYPE html>", {"S:<", "T:!DOCTYPE", "T:html", "E:>"}},
    {"<!>x", {"S:<", "E:>", "T:x"}},
    {"<!-x>", {"S:<", "T:!-x", "E:>"}},
    {"<p class=red>", {"S:<", "T:p", "T:class", "=:=", "T:red", "E:>"}},
    {"<a href=x?y=1>", {"S:<", "T:a", "T:href", "=:=", "T:x", "T:y", "=:=", "T:1", "E:>"}},
    {"<a b= c>", {"S:<", "T:a", "T:b", "=:=", "T:", "T:c", "E:>"}},
    {"<a title='x y'>", {"S:<", "T:a", "T:title", "=:=", "T:'x", "T:y", "E:>"}},
    {"<a b=\"x\ny\nz\">", {"S:<", "T:a", "T:b", "=:=", "Q:z", "E:>"}},
    {"<a b=\"x\r\0y\">"s, {"S:<", "T:a", "T:b", "=:=", std::string("Q:x\r\0y", 6), "E:>"}},
    {"a\0b<\0p>"s, {"T:a", "T:b", "T:<", "T:p", "T:>"}},
    {"<br/>", {"S:<", "T:br/", "E:>"}},
    {"<br />", {"S:<", "T:br", "E:/>"}},
    {"</>", {"S:<", "E:/>"}},
    {"<>", {"T:<", "T:>"}},
    {"</p>", {"S:<", "T:/p", "E:>"}},
    {"</!x y>", {"S:<", "T:/!x", "T:y", "E:>"}},
    {"<a b=x/>", {"S:<", "T:a", "T:b", "=:=", "T:x/", "E:>"}},
    {"<a b=/>", {"S:<", "T:a", "T:b", "=:=", "E:/>"}},
    {"<a b=x/y z>", {"S:<", "T:a", "T:b", "=:=", "T:x/y", "T:z", "E:>"}},
    {"<a b=x\"y\" c>", {"S:<", "T:a", "T:b", "=:=", "Q:y", "T:c", "E:>"}},
    {"<a b=x\\y>", {"S:<", "T:a", "T:b", "=:=", "T:x", "T:y", "E:>"}},
    {"<a b=c=d=>", {"S:<", "T:a", "T:b", "=:=", "T:c", "=:=", "T:d", "=:=", "E:>"}},
    {"<img =x>", {"S:<", "T:img", "=:=", "T:x", "E:>"}},
    {"<img a==b>", {"S:<", "T:img", "T:a", "=:=", "=:=", "T:b", "E:>"}},
    {"<p x y=\"1\" z>", {"S:<", "T:p", "T:x", "T:y", "=:=", "Q:1", "T:z", "E:>"}},
    {"<p \"q\">", {"S:<", "T:p", "Q:q", "E:>"}},
    {"<a b.c.=d..e>", {"S:<", "T:a", "T:b.c", "=:=", "T:d", "T:e", "E:>"}},
    {"<P\r\nID=\xE9t\xE9\xA0x>", {"S:<", "T:P", "T:ID", "=:=", "T:\xE9t\xE9", "T:x", "E:>"}},
    {"<a b=\"x", {"S:<", "T:a", "T:b", "=:="}},
    {"<a b=x", {"S:<", "T:a", "T:b", "=:="}},
    {"<a b", {"S:<", "T:a", "T:b"}},
    {"<", {"T:<"}},
    {"<<<a", {"T:<", "T:<", "S:<", "T:a"}},
    {"x>y", {"T:x", "T:>", "T:y"}},
    // Processing instructions read as comments, up to the first '>'; text inside a script.
    {"a<?xml:namespace prefix = o ns = \"urn:schemas-microsoft-com:office:office\" />b",
     {"T:a", "C:<?xml:namespace prefix = o ns = \"urn:schemas-microsoft-com:office:office\" />", "T:b"}},
    {"<?php echo '<b>' ?>x", {"C:<?php echo '<b>", "T:' ?", "T:>", "T:x"}},
    {"<?>", {"C:<?>"}},
    {"<?x\ny", {"C:<?x\ny"}},
    {"<<?a>", {"T:<", "C:<?a>"}},
    {"<script><?x>", {"S:<", "T:script", "E:>", "T:<", "T:?x", "T:>"}},
};
// clang-format on

} // namespace

TEST(HtmlScanner, Cases) {
    for (const CCas& cas : gtabCas) {
        for (LONG nMorceau : {0, 1, 2, 5}) {
            EXPECT_EQ(tabJetons(cas.sEntree, nMorceau), cas.tabAttendu) << "input: " << cas.sEntree << " chunk " << nMorceau;
        }
        // The reference is checked against the same hand-written lists, which is what lets it
        // judge the random inputs further down.
        EXPECT_EQ(CReference(cas.sEntree).tabTout(), cas.tabAttendu) << "reference, input: " << cas.sEntree;
    }
}

// Random inputs over the bytes that matter, scanned in chunks of several sizes, against the
// literal transcription of the rules.
TEST(HtmlScanner, MatchesRulesOnRandomInput) {
    // Entry 20 is the place of the zero byte, which appending a C string cannot add; the loop
    // below picks it by index, so a new entry ahead of it must change that index.
    static const char* const tabMorceaux[] = {"<", ">", "/", "!", "-", "=", "\"", "'", " ", "\n", "\r", ".", "\\",
                                              "a", "s", "x", "1", "\xA0", "\xE9", "?", "",
                                              "<!--", "-->", "<script", "</script", "script", "</SCRI", "/>", "a.b"};
    std::mt19937 alea(1234);
    for (int nEssai = 0; nEssai < 20000; nEssai++) {
        std::string s;
        int nMorceaux = static_cast<int>(alea() % 40);
        for (int i = 0; i < nMorceaux; i++) {
            size_t j = alea() % std::size(tabMorceaux);
            if (j == 20) s.push_back('\0');
            else s += tabMorceaux[j];
        }
        V tabAttendu = CReference(s).tabTout();
        ASSERT_EQ(tabJetons(s), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 1), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 3), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 0, true), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 2, true), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 0, true, VOIE_ETAT_ALEATOIRE), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 3, true, VOIE_ETAT_ALEATOIRE), tabAttendu) << "input: " << s;
    }
    // Any byte at all.
    for (int nEssai = 0; nEssai < 3000; nEssai++) {
        std::string s(alea() % 200, ' ');
        for (char& c : s) c = static_cast<char>(alea());
        V tabAttendu = CReference(s).tabTout();
        ASSERT_EQ(tabJetons(s), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 7), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 0, true), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 0, true, VOIE_ETAT_ALEATOIRE), tabAttendu) << "input: " << s;
    }
}

// The parser's shortcuts give yylex's tokens on every corpus page, in
// whole blocks and in small chunks (the shortcut then meets the block's end often).
TEST(HtmlScanner, ShortcutMatchesOnCorpus) {
    // These pages have no expected lists: plain yylex with the same chunk size is the measure.
    std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html/html5lib/tree-construction", ".dat");
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html/inscriptis", ".html")) tab.push_back(s);
    ASSERT_FALSE(tab.empty());
    for (const std::string& sFichier : tab) {
        const std::string s = qxtest::sLitFichier(sFichier);
        ASSERT_EQ(tabJetons(s, 0, true), tabJetons(s)) << sFichier;
        ASSERT_EQ(tabJetons(s, 3, true), tabJetons(s, 3)) << sFichier;
        ASSERT_EQ(tabJetons(s, 0, true, VOIE_ETAT_ALEATOIRE), tabJetons(s)) << sFichier;
    }
}

// Quoted values of every length up to a few blocks of 16, with line ends and quotes anywhere
// (a value's token starts after its last line end), against the rules.
TEST(HtmlScanner, QuotedValuesMatchRules) {
    static const char kOctets[] = {'x', 'x', 'x', '\n', '"', ' ', '>', '\xE9', '='};
    std::mt19937 alea(77);
    for (int nEssai = 0; nEssai < 4000; nEssai++) {
        std::string s = "<a b=\"";
        const size_t n = alea() % 90;
        // Five bytes in six are a plain 'v', which leaves long runs between the line ends and
        // quotes.
        for (size_t i = 0; i < n; i++) s += alea() % 6 == 0 ? kOctets[alea() % std::size(kOctets)] : 'v';
        if (alea() % 4 != 0) s += "\" c=\"" + std::string(alea() % 40, 'w') + "\">";
        V tabAttendu = CReference(s).tabTout();
        ASSERT_EQ(tabJetons(s), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 5), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 0, true), tabAttendu) << "input: " << s;
        ASSERT_EQ(tabJetons(s, 5, true), tabAttendu) << "input: " << s;
    }
    // A value that runs to the end of what the block holds, read in small chunks after
    // quotes: the bytes past the block's data are those of earlier chunks, quotes among them.
    for (size_t n = 0; n < 40; n++) {
        // The 42 quotes of the first tag pair up into 21 empty values, so the '>' after them
        // really ends the tag.
        const std::string s = "<p x=\"" + std::string(40, '"') + "\"><a b=\"" + std::string(n, 'v') + "\" c=\"\n" +
                              std::string(n, 'w') + "\">";
        V tabAttendu = CReference(s).tabTout();
        for (LONG nMorceau = 1; nMorceau <= 8; nMorceau++)
            ASSERT_EQ(tabJetons(s, nMorceau, true), tabAttendu) << "input: " << s << " chunk " << nMorceau;
    }
}

// Tokens far longer than the first buffer, and long runs that a rescanning scanner would
// take quadratic time over.
TEST(HtmlScanner, LongInputs) {
    const size_t n = 1 << 20;
    // The comment ends on the last two dashes and the '>', 4 + n + 1 bytes in all.
    std::string sComment = "<!--" + std::string(n, '-') + ">" + std::string(n, 'x');
    EXPECT_EQ(tabJetons(sComment), (V{"C:" + sComment.substr(0, n + 5), "T:" + std::string(n, 'x')}));
    std::string sOuvert = "<!--" + std::string(n, '>');
    EXPECT_EQ(tabJetons(sOuvert), V{"C:" + sOuvert});

    // n / 8 lines of 8 bytes make about a million bytes that the scanner must read without
    // returning them: only the text after the last line end counts.
    std::string sLignes;
    for (size_t i = 0; i < n / 8; i++) sLignes += "abcdefg\n";
    EXPECT_EQ(tabJetons("<a b=\"" + sLignes + "fin\">"), (V{"S:<", "T:a", "T:b", "=:=", "Q:fin", "E:>"}));
    EXPECT_EQ(tabJetons("<a b=\"" + sLignes), (V{"S:<", "T:a", "T:b", "=:="}));

    V tabInf = tabJetons(std::string(n, '<'));
    EXPECT_EQ(tabInf.size(), n);
    EXPECT_EQ(tabInf.back(), "T:<");

    std::string sValeur = "<a b=";
    V tabAttendu = {"S:<", "T:a", "T:b", "=:="};
    // The '>' comes after n / 4 pairs, so the value is read to its end, then given back and split
    // into names and '='. Without that '>' nothing of it is returned.
    for (size_t i = 0; i < n / 4; i++) {
        sValeur += "c=";
        tabAttendu.push_back("T:c");
        tabAttendu.push_back("=:=");
    }
    sValeur += ">";
    tabAttendu.push_back("E:>");
    EXPECT_EQ(tabJetons(sValeur), tabAttendu);
    EXPECT_EQ(tabJetons(sValeur.substr(0, sValeur.size() - 1)), (V{"S:<", "T:a", "T:b", "=:="}));

    std::string sMot = "<" + std::string(n, 'a') + ".b " + std::string(n, 'c');
    EXPECT_EQ(tabJetons(sMot), (V{"S:<", "T:" + std::string(n, 'a') + ".b", "T:" + std::string(n, 'c')}));

    std::string sScript = "<script>" + std::string(n, '<') + "<" + std::string(n, '!') + "</script>";
    V tabScript = tabJetons(sScript);
    // Three tokens open the script, n are single '<', one is the last '<' with its n '!', and
    // three close it: 3 + n + 1 + 3.
    ASSERT_EQ(tabScript.size(), 3 + n + 4);
    EXPECT_EQ(tabScript[3 + n], "T:<" + std::string(n, '!'));
}

TEST(HtmlScanner, ScriptModeBelongsToEachScanner) {
    std::string sA = "<script>x<b>";
    std::string sB = "x<b>";
    CLecteurOctets lecteurA(sA.data(), sA.size());
    CLecteurOctets lecteurB(sB.data(), sB.size());
    QXRTFFlexLexer a(&lecteurA);
    QXRTFFlexLexer b(&lecteurB);
    // Four tokens take this scanner past the opening tag and the text x, into script mode; b, used
    // in between, still reads a tag opening.
    for (int i = 0; i < 4; i++) a.yylex();
    EXPECT_TRUE(a.bModeScript());
    EXPECT_FALSE(b.bModeScript());
    EXPECT_EQ(b.yylex(), TOK_TEXT);
    EXPECT_EQ(b.yylex(), TOK_STARTTAG);
    EXPECT_EQ(a.yylex(), TOK_TEXT);
    EXPECT_STREQ(a.YYText(), "<b");
    a.vFinModeScript();
    EXPECT_FALSE(a.bModeScript());
}

// A new input starts from the content state, keeps script mode and the line counter.
TEST(HtmlScanner, RestartAndBuffers) {
    std::string s1 = "<img =x";
    std::string s2 = "a<b c=\"d\">";
    CLecteurOctets l1(s1.data(), s1.size());
    QXRTFFlexLexer scanneur(nullptr);
    EXPECT_EQ(scanneur.yylex(), 0);
    scanneur.yyrestart(&l1);
    // The third token is the '=', which puts the scanner in the value state.
    for (int i = 0; i < 3; i++) scanneur.yylex();
    EXPECT_EQ(scanneur.nCondition(), SC_VALEUR);
    CLecteurOctets l2(s2.data(), s2.size());
    // The unread x of the first input and the value state are both left behind.
    scanneur.yyrestart(&l2);
    EXPECT_EQ(scanneur.yylex(), TOK_TEXT);
    EXPECT_STREQ(scanneur.YYText(), "a");

    EXPECT_EQ(scanneur.yylex(), TOK_STARTTAG);
    EXPECT_EQ(scanneur.yylex(), TOK_TEXT);
    EXPECT_EQ(scanneur.yylex(), TOK_TEXT);
    EXPECT_EQ(scanneur.yylex(), '=');
    EXPECT_EQ(scanneur.yylex(), TOK_TEXT_ENTRE_GUILLEMETS);
    EXPECT_STREQ(scanneur.YYText(), "d");
}

TEST(HtmlScanner, SwitchBackToABuffer) {
    std::string s1 = "<p a=1>text";
    std::string s2 = "<q>";
    CLecteurOctets l1(s1.data(), s1.size());
    CLecteurOctets l2(s2.data(), s2.size());
    QXRTFFlexLexer scanneur(nullptr);
    // The first buffer's size of 2 is less than the token "text", which must still come out whole.
    yy_buffer_state* p1 = scanneur.yy_create_buffer(&l1, 2);
    yy_buffer_state* p2 = scanneur.yy_create_buffer(&l2, 16);
    scanneur.yy_switch_to_buffer(p1);
    V tab;
    auto lit = [&] {
        int n = scanneur.yylex();
        tab.push_back(sJeton(n, std::string(scanneur.YYText(), scanneur.YYLeng())));
    };
    for (int i = 0; i < 3; i++) lit();
    // The state belongs to the scanner and not to the buffer: the switch comes inside a tag, so
    // the '<' of the second input is dropped as an attribute byte and its first token is q.
    scanneur.yy_switch_to_buffer(p2);
    lit();
    scanneur.yy_switch_to_buffer(p1);
    for (int i = 0; i < 5; i++) lit();
    EXPECT_EQ(tab, (V{"S:<", "T:p", "T:a", "T:q", "=:=", "T:1", "E:>", "T:text", "?0:"}));
    // Detaches the scanner before the deletions, so neither buffer is the current one when it
    // goes.
    scanneur.yy_switch_to_buffer(nullptr);
    scanneur.yy_delete_buffer(p1);
    scanneur.yy_delete_buffer(p2);
}

TEST(HtmlScanner, LineCounter) {
    // Counting from 1: the first text adds 2, the text after the tag 1 and the comment 2, which
    // makes 6.
    std::string s = "a\nb\n<p\nc=\"x\ny\">\n<!--\n\n-->";
    CLecteurOctets lecteur(s.data(), s.size());
    QXRTFFlexLexer scanneur(&lecteur);
    EXPECT_EQ(scanneur.lineno(), 1);
    while (scanneur.yylex() != 0) scanneur.vCompteLignes();
    // The LF dropped between attributes and the one dropped from the quoted value count nothing.
    EXPECT_EQ(scanneur.lineno(), 6);
}

TEST(HtmlScanner, ByteReader) {
    CLecteurOctets vide(nullptr, 99);
    EXPECT_EQ(vide.nLongueur(), 0u);
    EXPECT_EQ(vide.nDernierCompte(), INT32_MAX);
    char sz[8] = {'z', 'z'};
    // A read that finds nothing still writes a zero byte, which the 'z' put there makes visible.
    EXPECT_EQ(vide.nLit(sz, 8), 0);
    EXPECT_EQ(sz[0], 0);
    EXPECT_EQ(vide.nDernierCompte(), 0);

    CLecteurOctets lecteur("abcde", 5);
    EXPECT_EQ(lecteur.nLit(sz, 3), 3);
    EXPECT_EQ(std::string(sz, 3), "abc");
    // Asked for 8 with 2 bytes left, the reader gives 2; the next read gives 0.
    EXPECT_EQ(lecteur.nLit(sz, 8), 2);
    EXPECT_EQ(lecteur.nPosition(), 5u);
    EXPECT_EQ(lecteur.nLit(sz, 8), 0);
}
