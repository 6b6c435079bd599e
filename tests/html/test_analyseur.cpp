#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "foundation/heap.h"
#include "html/analyseur.h"
#include "tests/html/arbre_support.h"

using qxtest::CVidageHTML;
using qxtest::sUtf8;

namespace {

struct stCAS {
    const char* pszEntree;
    const char* pszArbre;
};

std::string sArbre(const std::string& sEntree, bool* pbAccepte = nullptr) {
    CAnalyseurHTML cl(nullptr, 0);
    bool b = cl.bAnalyse(sEntree.data(), int(sEntree.size()), -1);
    if (pbAccepte != nullptr) *pbAccepte = b;
    return cl.pGetRacine() != nullptr ? CVidageHTML::sVide(cl.pGetRacine()) : "(none)";
}

const char kAttenduFin[] = "le caractère '>' (marque de fin de balise HTML)";

} // namespace

// Grammar actions and tree repair, one case per line.
TEST(AnalyseurHTML, ArbresRepares) {
    const stCAS tab[] = {
        {"x", "'x'"},
        {"<b><i>x</b>y", "B(I('x',/B)),'y'"},
        {"</div>", "/DIV"},
        {"a</div>b", "'a',/DIV,'b'"},
        {"<p>a<p>b</p>c", "P('a',P('b',/P),'c')"},
        {"<p>a</P>b", "P('a',/P),'b'"},
        // "<>" is two texts for the scanner; "</>" is an empty tag that makes nothing.
        {"<>", "'<','>'"},
        {"a</>b", "'a','b'"},
        {"a < b", "'a ','<',' b'"},
        {"<1>", "'<','1','>'"},
        {"<p x y=\"1\" z>", "P{X,Y=1,Z}()"},
        {"<p \"q\">", "P{Q}()"},
        {"<p class=red>", "P{CLASS=red}()"},
        {"<a href=x?y=1>", "A{HREF=x,Y=1}()"},
        {"<a b= c>", "A{B=,C}()"},
        {"<A Href=\"X\">", "A{HREF=X}()"},
        {"<!-- c -->", "#<!-- c -->"},
        {"<!-->x-->y", "#<!-->x-->,'y'"},
        {"<!DOCTYPE html>x", "!DOCTYPE{HTML},'x'"},
        {"</br><br/><BR>", "BR/,BR/,BR/"},
        {"<img src=a.png><hr>", "IMG{SRC=a.png}/,HR/"},
        {"<dl><dt>a<dd>b</dl>", "DL(DT/,'a',DD/,'b',/DL)"},
        {"<script>if(a<b)x</script>y", "SCRIPT('if(a','<b',')x',/SCRIPT),'y'"},
        {"\xEF\xBB\xBF<b>x", "B('x')"},
        // Tables: implicit rows, content moved out of the table, closing from inside a cell.
        {"<table><td>x</td></table>", "TABLE(TR(TD('x',/TD),/TABLE))"},
        {"<table><tr class=a><td>1</td></tr><td>2", "TABLE(TR{CLASS=a}(TD('1',/TD),/TR),TR{CLASS=a}(TD('2')))"},
        {"<table>x<tr>", "'x',TABLE(TR())"},
        {"<table>x>y<tr>", "'x>y',TABLE(TR())"},
        {"a<table>x<tr>", "'ax',TABLE(TR())"},
        {"<table><tr><b><td>", "B(TABLE(TR(TD())))"},
        {"<table><tr><td>a</table>b", "TABLE(TR(TD('a',/TABLE))),'b'"},
        {"<table><tr><td><b>x</b></td></tr></table>", "TABLE(TR(TD(B('x',/B),/TD),/TR),/TABLE)"},
        {"<table><tr>x</b><td>", "'x',/B,TABLE(TR(TD()))"},
        {"<table><tr><td><table><td>1</table>2</table>3",
         "TABLE(TR(TD(TABLE(TR(TD('1',/TABLE))),'2',/TABLE))),'3'"},
        {"<table><th>h<td>d", "TH('h',TABLE(TR(TD('d'))))"},
    };
    for (const stCAS& c : tab) EXPECT_EQ(sArbre(c.pszEntree), c.pszArbre) << c.pszEntree;
}

TEST(AnalyseurHTML, TableauxImbriques) {
    CAnalyseurHTML cl(nullptr, 0);
    const std::string s = "<table><tr><td><table><tr><td>x</td></tr></table></td></tr></table>y";
    ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
    EXPECT_EQ(CVidageHTML::sVide(cl.pGetRacine()),
              "TABLE(TR(TD(TABLE(TR(TD('x',/TD),/TR),/TABLE),/TD),/TR),/TABLE),'y'");
}

TEST(AnalyseurHTML, ErreursDeSyntaxe) {
    struct stERREUR {
        const char* pszEntree;
        std::string sMessage;
        int nLigne;
        const char* pszArbre;
    };
    const std::string sFin = std::string("La séquence de caractères '' a été rencontrée, alors que l'on attendait ") + kAttenduFin + ".";
    const std::string sEgal = std::string("La séquence de caractères '=' a été rencontrée, alors que l'on attendait ") + kAttenduFin + ".";
    const stERREUR tab[] = {
        {"<a", sFin, 1, ""},
        {"x\n<a href=1", sFin, 2, "'x\n'"},
        {"<a href=", sFin, 1, ""},
        {"<a b=\"c\"", sFin, 1, ""},
        {"<", "", -1, "'<'"}, // a lone '<' is text
        {"a<b", sFin, 1, "'a'"},
        {"<!", sFin, 1, ""},
        {"<img =x>", sEgal, 1, ""},
        {"<p>\n\n<img a==b>", sEgal, 3, "P('\n\n')"},
        {"<p a=\"b\"=c>", sEgal, 1, ""},
    };
    for (const stERREUR& e : tab) {
        CAnalyseurHTML cl(nullptr, 0);
        const bool bAccepte = cl.bAnalyse(e.pszEntree, int(strlen(e.pszEntree)), -1);
        EXPECT_EQ(bAccepte, e.sMessage.empty()) << e.pszEntree;
        EXPECT_EQ(sUtf8(cl.sGetErreur().pszGet()), e.sMessage) << e.pszEntree;
        EXPECT_EQ(cl.nGetLigneErreur(), e.nLigne) << e.pszEntree;
        EXPECT_EQ(CVidageHTML::sVide(cl.pGetRacine()), e.pszArbre) << e.pszEntree;
    }
}

// The other French forms, from messages the scanner's tokens cannot cause.
TEST(AnalyseurHTML, MessagesEnFrancais) {
    const char szTexte[] = "abc";
    CLecteurOctets lecteur(szTexte, 3);
    CAnalyseurHTML cl(&lecteur, 0);
    ASSERT_EQ(cl.yylex(), TOK_TEXT);
    cl.vErreurSyntaxe(u"parser stack overflow");
    EXPECT_EQ(sUtf8(cl.sGetErreur().pszGet()), " parser stack overflow après la sèquence de caractères 'abc'.");
    EXPECT_EQ(cl.nGetLigneErreur(), 1);
    cl.vErreurSyntaxe(u"parse error, expecting `TOK_TEXT' or `TOK_COMMENTAIRES'");
    EXPECT_EQ(sUtf8(cl.sGetErreur().pszGet()),
              "La séquence de caractères 'abc' a été rencontrée, alors que l'on attendait `TEXT' or `COMMENTAIRES'.");
    ASSERT_EQ(cl.yylex(), 0);
    cl.vErreurSyntaxe(u"parse error");
    EXPECT_EQ(sUtf8(cl.sGetErreur().pszGet()), "la fin prèmaturèe du fichier ètè rencontrèe.");
    EXPECT_EQ(cl.nGetLigneErreur(), 0);
}

TEST(AnalyseurHTML, EntreeVide) {
    const char* tab[] = {nullptr, "", "\0abc", "\xEF\xBB\xBF"};
    const int tabN[] = {5, 0, 4, 3};
    for (int i = 0; i < 4; i++) {
        CAnalyseurHTML cl(nullptr, 0);
        EXPECT_FALSE(cl.bAnalyse(tab[i], tabN[i], -1)) << i;
        EXPECT_TRUE(cl.sGetErreur().bVide());
        EXPECT_EQ(cl.nGetLigneErreur(), -1);
        EXPECT_FALSE(cl.bMemoireEpuisee());
    }
    CAnalyseurHTML cl(nullptr, 0);
    EXPECT_FALSE(cl.bAnalyse("abc", -1, -1));
}

TEST(AnalyseurHTML, CodePageEtReprise) {
    CAnalyseurHTML cl(nullptr, 7);
    EXPECT_EQ(cl.nGetCodePage(), -1);
    ASSERT_TRUE(cl.bAnalyse("<p>x", 4, 65001));
    EXPECT_EQ(cl.nGetCodePage(), 65001);
    EXPECT_EQ(cl.dwGetOptions(), 7u);
    // A second parse starts afresh: its own tree, script mode and line numbers.
    ASSERT_TRUE(cl.bAnalyse("<script>\n\nx", 11, -1));
    EXPECT_FALSE(cl.bAnalyse("<a", 2, -1));
    EXPECT_EQ(cl.nGetLigneErreur(), 1);
    ASSERT_TRUE(cl.bAnalyse("\n<b>y</b>", 9, -1));
    EXPECT_EQ(cl.nGetCodePage(), 1252);
    EXPECT_EQ(CVidageHTML::sVide(cl.pGetRacine()), "'\n',B('y',/B)");
    EXPECT_EQ(cl.nGetLigneErreur(), -1);
    EXPECT_TRUE(cl.sGetErreur().bVide());
}

// Tokens are read through the ANSI code page; the document's code page is applied later.
TEST(AnalyseurHTML, JetonsParLaPageAnsi) {
    CAnalyseurHTML cl(nullptr, 0);
    const std::string s = "<p title=\"\xE9\">caf\xC3\xA9";
    ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), 65001));
    CHtmlBaliseOuvrante* pP = cl.pGetRacine()->pGetPremier()->pGetBaliseOuvrante();
    ASSERT_NE(pP, nullptr);
    EXPECT_EQ(std::u16string(pP->psGetValeurAttribut(u"TITLE")), u"\u00E9");
    auto* pTexte = static_cast<CHtmlTexte*>(pP->pGetPremier());
    EXPECT_EQ(std::u16string(pTexte->psGetNom()), u"caf\u00C3\u00A9");
    CTString sSortie;
    pTexte->vConvertitTexte(sSortie, TRUE, cl.nGetCodePage(), 1252);
    EXPECT_EQ(std::u16string(sSortie.pszGet()), u"caf\u00E9");
}

// Without a tree the writers do not run; with one they write (their cases: test_ecrivains.cpp).
TEST(AnalyseurHTML, EcrivainsSansArbre) {
    CAnalyseurHTML cl(nullptr, 0);
    CXYStringW sTexte;
    CXYStringA sRTF;
    cl.vGenereTexte(&sTexte, 0);
    cl.vGenereRTF(&sRTF, -1);
    EXPECT_TRUE(sTexte.bVide());
    EXPECT_TRUE(sRTF.bVide());
    ASSERT_TRUE(cl.bAnalyse("<p>x", 4, -1));
    cl.vGenereTexte(&sTexte, 2);
    cl.vGenereRTF(&sRTF, 1252);
    EXPECT_TRUE(sTexte == u"x");
    EXPECT_FALSE(sRTF.bVide());
}

// Every refused allocation ends the parse cleanly (no leak, no crash) or is not needed.
TEST(AnalyseurHTML, MemoireRefusee) {
    const std::string s =
        "<!DOCTYPE html><table border=1><tr class=a><td>1<b>x</td></tr><td a=\"b\" c>2</table>"
        "x>y<p title=t>z</p><!-- c --></b></i>";
    std::string sComplet;
    {
        CAnalyseurHTML cl(nullptr, 0);
        ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
        sComplet = CVidageHTML::sVide(cl.pGetRacine());
    }
    bool bReussi = false;
    for (int n = 0; n < 400 && !bReussi; n++) {
        CAnalyseurHTML cl(nullptr, 0);
        bool b;
        {
            CEchecTasApres echec(n);
            b = cl.bAnalyse(s.data(), int(s.size()), -1);
        }
        EXPECT_EQ(b, !cl.bMemoireEpuisee()) << n;
        if (b) {
            EXPECT_EQ(CVidageHTML::sVide(cl.pGetRacine()), sComplet);
            bReussi = true;
        } else if (cl.pGetRacine() != nullptr) {
            CVidageHTML::sVide(cl.pGetRacine());
        }
    }
    EXPECT_TRUE(bReussi);
}

// Line ends are counted only where they can stand (comments, content text): on random
// input the error line at the end is the count over every token.
TEST(AnalyseurHTML, LignesComptees) {
    std::mt19937 gen(7);
    const char kAlphabet[] = "<>/=\n\n\"'a!-p \r\xE9";
    int nComparees = 0;
    for (int nCas = 0; nCas < 3000; nCas++) {
        std::string s;
        const int n = int(gen() % 60) + 1;
        for (int i = 0; i < n; i++) s += kAlphabet[gen() % (sizeof(kAlphabet) - 1)];
        s = "x" + s + "\n<x";
        CLecteurOctets lecteur(s.data(), s.size());
        QXRTFFlexLexer clScanneur(&lecteur);
        while (clScanneur.yylex() != 0) clScanneur.vCompteLignes();
        CAnalyseurHTML cl(nullptr, 0);
        if (cl.bAnalyse(s.data(), int(s.size()), -1)) continue;
        if (sUtf8(cl.sGetErreur().pszGet()).rfind("La séquence de caractères ''", 0) != 0) continue;
        EXPECT_EQ(cl.nGetLigneErreur(), clScanneur.lineno()) << s;
        nComparees++;
    }
    EXPECT_GT(nComparees, 1000);
}

// Tokens larger than an arena block, than a heap segment, and many small ones after them.
TEST(AnalyseurHTML, GrandsJetons) {
    for (size_t nGrand : {size_t(9000), size_t(100000), size_t(300000), size_t(2000000)}) {
        const std::string s = "<p title=\"" + std::string(nGrand, 'a') + "\">" + std::string(nGrand, 'b') + "<!--" +
                              std::string(nGrand, 'c') + "-->" + std::string(20000, '>');
        CAnalyseurHTML cl(nullptr, 0);
        ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
        auto* pP = static_cast<CHtmlBaliseOuvrante*>(cl.pGetRacine()->pGetPremier());
        EXPECT_EQ(std::u16string(pP->psGetValeurAttribut(u"TITLE")), std::u16string(nGrand, u'a'));
        CHtmlElement* pTexte = pP->pGetPremier();
        EXPECT_EQ(std::u16string(pTexte->psGetNom()), std::u16string(nGrand, u'b'));
        EXPECT_EQ(std::char_traits<char16_t>::length(pTexte->pGetSuivant()->psGetNom()), nGrand + 7);
        EXPECT_EQ(pP->pGetDernier()->psGetNom()[0], u'>');
    }
}

// Equal short tokens share their text: the trees and both writers' outputs are those of a
// parse that copies every token, on random documents of repeated names, values and texts.
// The sharing parser is one object for all of them, so that no place of an earlier parse
// is taken for one of this parse.
TEST(AnalyseurHTML, TextesPartagesCommeCopies) {
    const char* const tabMorceaux[] = {
        "<p class=MsoNormal>", "<P CLASS=msonormal>", "</p>", "<span lang=FR>", "</SPAN>", "<!DOCTYPE html>",
        "<br>", "</br>", "<!br>", "<td width=205 valign=top>", "</td>", "<tr>", "<table border=1>", "</table>",
        "<a href=\"#x\" name=\"\xE9t\xE9\">", "</a>", "<div \"q\" x=\"v\">", "<//b\\\\>", "<b>", "</b>", "\r\n",
        " ", "caf\xE9 ", "&eacute;t&eacute;", "<!-- c -->", "<meta charset=windows-1252>", "<i title='a b'>",
        "<img src=x.png alt=\"\">", "<x-y z=1/>", "</x-y>", "<h1>", "</h1>", "<script>a<b</script>", "<ul>",
        "<li>", "</li>", "</ul>", "</div>", "<style>p{}</style>", "un texte un peu long, au-del\xE0 de seize octets",
    };
    // Longer than any shared token.
    const std::string sLong = std::string(300, 'L') + " <b title=" + std::string(300, 'v') + ">";
    std::mt19937 gen(27);
    CAnalyseurHTML clPartage(nullptr, 0);
    for (int nCas = 0; nCas < 400; nCas++) {
        std::string s;
        const int n = int(gen() % 120) + 1;
        for (int i = 0; i < n; i++) {
            const unsigned nTirage = gen() % 50;
            if (nTirage == 0)
                s += sLong;
            else if (nTirage < 6)
                // Names, values and texts of one letter repeated: equal first 16 bytes, other lengths.
                s += "<b" + std::string(gen() % 40, 'b') + " t" + std::string(gen() % 40, 't') + "=\"" +
                     std::string(gen() % 40, 'v') + "\">" + std::string(gen() % 40, 'z');
            else if (nTirage < 12) {
                // The same, unquoted too, each ending in one of two letters: of one length, they
                // differ in their last byte only.
                auto sMot = [&](char c) { return std::string(gen() % 20, c) + "xy"[gen() % 2]; };
                s += "<i" + sMot('i') + " u" + sMot('u') + "=" + sMot('w') + " v=\"" + sMot('v') + "\">" + sMot('z');
            } else {
                s += tabMorceaux[gen() % std::size(tabMorceaux)];
            }
        }
        std::string asArbre[2], asTexte[2], asRTF[2];
        for (int k = 0; k < 2; k++) {
            CAnalyseurHTML clCopie(nullptr, 0);
            clCopie.vPartageTextes(false);
            CAnalyseurHTML& cl = k == 0 ? clPartage : clCopie;
            cl.bAnalyse(s.data(), int(s.size()), -1);
            asArbre[k] = CVidageHTML::sVide(cl.pGetRacine());
            CXYStringW sTexte;
            cl.vGenereTexte(&sTexte, 0);
            asTexte[k] = sUtf8(sTexte.psz());
            CXYStringA sRTF;
            cl.vGenereRTF(&sRTF, -1);
            asRTF[k] = std::string(sRTF.psz(), size_t(sRTF.nLongueur()));
        }
        ASSERT_EQ(asArbre[0], asArbre[1]) << s;
        ASSERT_EQ(asTexte[0], asTexte[1]) << s;
        ASSERT_EQ(asRTF[0], asRTF[1]) << s;
    }
}

// A document of several large pages, of many small tags and texts.
std::string sGrandDocument() {
    std::string s;
    for (int i = 0; s.size() < 9 * (size_t(1) << 20); i++)
        s += "<table><tr><td style=\"border:1pt solid\"><p>caf\xC3\xA9 " + std::to_string(i) +
             " &amp; co</p></td></tr></table>\r\n<p><span class=\"x\">" + std::string(size_t(i % 700), 'a') + "</span></p>\n";
    return s;
}

// A parse that gives its input back as it reads it makes the tree and the texts of one that
// keeps it (the bytes still to be read are never given back); the ...EtLibere writers then
// give the tree back too.
TEST(AnalyseurHTML, EntreeRendueEnLisant) {
    const std::string s = sGrandDocument();
    auto* pCopie = static_cast<char*>(pAlloueTas(s.size()));
    ASSERT_NE(pCopie, nullptr);
    std::memcpy(pCopie, s.data(), s.size());
    std::string asArbre[2];
    CXYStringW asTexte[2];
    for (int k = 0; k < 2; k++) {
        CAnalyseurHTML cl(nullptr, 0);
        cl.vRendMemoire(k == 1);
        ASSERT_TRUE(cl.bAnalyse(k == 1 ? pCopie : s.data(), int(s.size()), 65001));
        asArbre[k] = CVidageHTML::sVide(cl.pGetRacine());
        cl.vGenereTexteEtLibere(&asTexte[k], 2);
        EXPECT_EQ(cl.pGetRacine(), nullptr);
    }
#if defined(__linux__)
    // What was read went back to the system: it reads as zeros.
    EXPECT_EQ(pCopie[s.size() / 2], 0);
#endif
    vLibereTas(pCopie);
    EXPECT_EQ(asArbre[0], asArbre[1]);
    ASSERT_GT(asTexte[0].nLongueur(), 1000000);
    EXPECT_TRUE(asTexte[0] == asTexte[1]);
}

// A parse that places its tree in the input it has read makes the tree and the texts of one
// that does not (the bytes still to be read are never written), whichever writer walks it.
TEST(AnalyseurHTML, ArbreDansLEntreeLue) {
    const std::string s = sGrandDocument();
    std::string sArbre;
    CXYStringW sTexte;
    CXYStringA sRTF;
    {
        CAnalyseurHTML cl(nullptr, 0);
        ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), 65001));
        sArbre = CVidageHTML::sVide(cl.pGetRacine());
        cl.vGenereTexte(&sTexte, 2);
        cl.vGenereRTF(&sRTF, -1);
    }
    ASSERT_GT(sTexte.nLongueur(), 1000000);
    for (int k = 0; k < 2; k++) {
        auto* pCopie = static_cast<char*>(pAlloueTas(s.size()));
        ASSERT_NE(pCopie, nullptr);
        std::memcpy(pCopie, s.data(), s.size());
        {
            CAnalyseurHTML cl(nullptr, 0);
            cl.vPreteEntree(true);
            cl.vRendMemoire(k == 1);
            ASSERT_TRUE(cl.bAnalyse(pCopie, int(s.size()), 65001));
            // The tree lives in what was read.
            EXPECT_NE(std::memcmp(pCopie, s.data(), s.size() / 2), 0);
            EXPECT_EQ(CVidageHTML::sVide(cl.pGetRacine()), sArbre);
            if (k == 0) {
                CXYStringA sRTFPrete;
                cl.vGenereRTF(&sRTFPrete, -1);
                EXPECT_TRUE(sRTFPrete == sRTF);
                CXYStringW sTextePrete;
                cl.vGenereTexte(&sTextePrete, 2);
                EXPECT_TRUE(sTextePrete == sTexte);
            } else {
                CXYStringW sTextePrete;
                cl.vGenereTexteEtLibere(&sTextePrete, 2);
                EXPECT_TRUE(sTextePrete == sTexte);
            }
        }
        vLibereTas(pCopie);
    }
}
