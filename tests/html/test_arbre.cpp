/*
 * Tests the HTML entity decoder, the colour lookup and the element tree built by the parser or by
 * hand. Documents are parsed through CArbre, which holds the analyser that owns access to the
 * root; tabNoeuds then flattens the tree so that a test can print it and compare it with one
 * expected string. The decoder tests go through sDecode, which checks two entry points against
 * each other on each call. Two tests use random input with fixed seeds and compare the result with
 * a simpler model, so a failure can be replayed.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "html/analyseur.h"
#include "html/arbre.h"
#include "html/couleurs.h"
#include "html/entites.h"
#include "tests/html/arbre_support.h"

using qxtest::CVidageHTML;
using qxtest::sUtf8;

namespace {

// Takes the text by value because both decoders work in place, and runs each on its own copy. The
// result is read back through c_str(), so a decoded zero unit cuts it short: "a&#x41;b" comes back
// as "a".
std::u16string sDecode(std::u16string s, int nSource = 1252, int nCible = 1252) {
    // The pointer-only decoder gets no length, so the zero must be part of the buffer. It is also
    // why the other call passes t.size() - 1: the count leaves the terminator out.
    s.push_back(0);
    std::u16string t = s;
    EXPECT_EQ(vDecodeEntitesHTML(s.data(), nSource, nCible), 1);
    // The form that answers the length decodes alike and measures what it made.
    const size_t n = nDecodeEntitesHTML(t.data(), t.size() - 1, nSource, nCible);
    EXPECT_EQ(std::u16string(t.c_str()), std::u16string(s.c_str()));
    EXPECT_EQ(n, std::u16string(s.c_str()).size());
    return std::u16string(s.c_str());
}

// A parse kept alive with its tree.
struct CArbre {
    // The analyser is declared below but is already built here, since members are initialised
    // before the constructor body runs. A failed parse is a non-fatal failure that prints the
    // document, and the test goes on.
    explicit CArbre(const std::string& s) { EXPECT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1)) << s; }
    CHtmlRacine* pRacine() { return cl.pGetRacine(); }
    CAnalyseurHTML cl{nullptr, 0};
};

// Every node in document order.
std::vector<CHtmlElement*> tabNoeuds(CHtmlElement* pRacine) {
    // Walks in preorder without recursion: down to the first child if there is one, otherwise up
    // to the nearest ancestor that has a next sibling. For <p>a<br></p> the order is root, P,
    // text, BR, closing P.
    std::vector<CHtmlElement*> tab;
    CHtmlElement* p = pRacine;
    while (p != nullptr) {
        tab.push_back(p);
        CHtmlBaliseOuvrante* b = p->pGetBaliseOuvrante();
        if (b != nullptr && b->pGetPremier() != nullptr) {
            p = b->pGetPremier();
            continue;
        }
        while (p != nullptr && p != pRacine && p->pGetSuivant() == nullptr) p = p->pGetParent();
        // Reaching pRacine on the way up ends the walk before its own next sibling is looked at,
        // so a walk begun at an inner tag does not leak into what follows it.
        p = (p == nullptr || p == pRacine) ? nullptr : p->pGetSuivant();
    }
    return tab;
}

} // namespace

TEST(EntitesHTML, Table) {
    EXPECT_EQ(std::u16string(gstEntiteHTML[1].szNom), u"&amp;");
    EXPECT_EQ(std::u16string(gstEntiteHTML[42].szNom), u"&AElig;");
    // Rows are counted from 1 in the comments and from 0 in the array: index 42 is row 43, and its
    // value follows from 0xA1 + (42 - 5) = 0xC6.
    EXPECT_EQ(gstEntiteHTML[42].wValeur, 0xC6);
    EXPECT_EQ(std::u16string(gstEntiteHTML[100].szNom), u"&OElig;");
    EXPECT_EQ(gstEntiteHTML[100].wValeur, u'E');
    // Rows 6 to 100: the Latin-1 names, U+00A1 to U+00FF in order, each a name "&...;".
    for (int i = 5; i < 100; i++) {
        // The index maps straight to the character: i = 5 gives 0xA1 and i = 99 gives 0xA1 + 94 =
        // 0xFF. A row inserted or removed in this stretch shifts the ones after it and fails here.
        const std::u16string sNom(gstEntiteHTML[i].szNom);
        EXPECT_EQ(gstEntiteHTML[i].wValeur, char16_t(0xA1 + (i - 5))) << sUtf8(sNom.c_str());
        EXPECT_TRUE(sNom.size() >= 4 && sNom.front() == u'&' && sNom.back() == u';') << i + 1;
    }
    // Each name gives its own character through the decoder, and no row is hidden by an earlier one.
    for (int i = 0; i < kNombreEntitesHTML - 2; i++)
        EXPECT_EQ(sDecode(gstEntiteHTML[i].szNom), std::u16string(1, gstEntiteHTML[i].wValeur)) << i + 1;
    // The named rows, by value.
    struct {
        // Rows 126 and 127 hold a bare character in place of a "&...;" name, which is why the loop
        // above stops two rows short: decoded alone, without an '&', they would stay as they are.
        int nRang; // from 1
        const char16_t* pszNom;
        char16_t wValeur;
    } const tab[] = {
        {1, u"&quot;", 0x22},    {2, u"&amp;", 0x26},     {3, u"&lt;", 0x3C},      {4, u"&gt;", 0x3E},
        {5, u"&nbsp;", 0xA0},    {6, u"&iexcl;", 0xA1},   {18, u"&shy;", 0xAD},    {36, u"&iquest;", 0xBF},
        {60, u"&times;", 0xD7},  {92, u"&divide;", 0xF7}, {100, u"&yuml;", 0xFF},  {101, u"&OElig;", u'E'},
        {102, u"&oelig;", u'e'}, {103, u"&Scaron;", u'S'}, {104, u"&scaron;", u's'}, {105, u"&Yuml;", 0xFF},
        {106, u"&fnof;", u'f'},  {107, u"&circ;", u'^'},  {108, u"&tilde;", u'~'}, {109, u"&ndash;", u'-'},
        {110, u"&mdash;", u'-'}, {111, u"&lsquo;", 0x2018}, {112, u"&rsquo;", 0x2019}, {113, u"&sbquo;", u','},
        {114, u"&ldquo;", u'"'}, {115, u"&rdquo;", u'"'}, {116, u"&bdquo;", 0x201E}, {117, u"&dagger;", 0x2020},
        {118, u"&Dagger;", 0x2021}, {119, u"&bull;", 0x2022}, {120, u"&hellip;", 0x2026}, {121, u"&permil;", 0x2030},
        {122, u"&lsaquo;", 0x2039}, {123, u"&rsaquo;", 0x203A}, {124, u"&euro;", 0x20AC}, {125, u"&trade;", 0x2122},
        {126, u"\u0097", u'-'}, {127, u"\u00A0", u' '},
    };
    for (const auto& c : tab) {
        EXPECT_EQ(std::u16string(gstEntiteHTML[c.nRang - 1].szNom), c.pszNom) << c.nRang;
        EXPECT_EQ(gstEntiteHTML[c.nRang - 1].wValeur, c.wValeur) << c.nRang;
    }
    // The array has one element beyond kNombreEntitesHTML, with an empty name and a zero value, so
    // it can also be scanned up to its terminator.
    EXPECT_EQ(gstEntiteHTML[kNombreEntitesHTML].szNom[0], 0);
    EXPECT_EQ(gstEntiteHTML[kNombreEntitesHTML].wValeur, 0);
}

TEST(EntitesHTML, Decodage) {
    // Numeric references are decimal and keep their low 16 bits: 70000 - 65536 = 4464 = 0x1170,
    // and -1 gives 0xFFFF. A value of 0 writes a zero unit that ends the text, as with 65536,
    // "&#x41;" (no decimal digit before the x) and a bare "&#". The reference runs up to a ';' or
    // a space and swallows it, so "&#65abc;d" gives "Ad". Output is not scanned again: "&amp;lt;"
    // stops at "&lt;".
    struct {
        // For a target of 65001 one character becomes several units, one per UTF-8 byte: U+20AC is
        // E2 82 AC, and code page 1252 reads these as U+00E2, U+201A and U+00AC.
        std::u16string sEntree, sSortie;
        int nSource, nCible;
    } tab[] = {
        {u"&amp;lt;", u"&lt;", 1252, 1252},
        {u"&#65;B", u"AB", 1252, 1252},
        {u"&#65 B", u"AB", 1252, 1252},
        {u"a&#x41;b", u"a", 1252, 1252},
        {u"&#+66;&#0066;", u"BB", 1252, 1252},
        {u"&#65abc;d", u"Ad", 1252, 1252},
        {u"&#65536;x", u"", 1252, 1252},
        {u"&#70000;", u"\u1170", 1252, 1252},
        {u"&#-1;", u"\uFFFF", 1252, 1252},
        {u"&#99999999999999999999999999999999999;", u"\uFFFF", 1252, 1252}, // 10^35 - 1, low 16 bits
        {u"x&#", u"x", 1252, 1252},
        {u"x&", u"x&", 1252, 1252},
        {u"&amp", u"&amp", 1252, 1252},
        {u"&unknown;&AMP;", u"&unknown;&AMP;", 1252, 1252},
        {u"&eacute;&Eacute;&yuml;&Yuml;&oelig;&trade;", u"\u00E9\u00C9\u00FF\u00FF" u"e\u2122", 1252, 1252},
        {u"&lt;&gt;&quot;&nbsp;", u"<>\"\u00A0", 1252, 1252},
        // The raw rows apply only once an '&' is present, and not to UTF-8 sources.
        {u"a\u00A0b\u0097", u"a\u00A0b\u0097", 1252, 1252},
        {u"a\u00A0b\u0097&", u"a b-&", 1252, 1252},
        {u"a\u00A0b&", u"a\u00A0b&", 65001, 1252},
        // UTF-8 targets: the bytes as the ANSI code page (1252) reads them.
        {u"&euro;", u"\u00E2\u201A\u00AC", 1252, 65001},
        {u"&eacute;&lt;", u"\u00C3\u00A9<", 1252, 65001},
        {u"&#8364;", u"\u00E2\u201A\u00AC", 1252, 65001},
    };
    for (const auto& c : tab) EXPECT_EQ(sDecode(c.sEntree, c.nSource, c.nCible), c.sSortie) << sUtf8(c.sEntree.c_str());
    // A null text is accepted and answers 1, like a decode that succeeded.
    EXPECT_EQ(vDecodeEntitesHTML(nullptr, 1252, 1252), 1);
}

// A name of HTML 4.01 that the table lacks gives its character, as the numeric reference to
// it does (a UTF-8 target included); the table's own rows and approximations stay.
TEST(EntitesHTML, NomsHTML4HorsTable) {
    // These names are absent from gstEntiteHTML, so they exercise the decoder's second source of
    // names; the expected value is the real code point, not an ASCII approximation.
    struct {
        const char16_t* pszNom;
        char16_t wValeur;
    } const tab[] = {
        {u"&rarr;", 0x2192}, {u"&zwnj;", 0x200C}, {u"&alpha;", 0x03B1},    {u"&forall;", 0x2200},
        {u"&apos;", u'\''}, {u"&Omega;", 0x03A9}, {u"&thetasym;", 0x03D1}, {u"&lang;", 0x2329},
        {u"&there4;", 0x2234}, {u"&ni;", 0x220B}, {u"&notin;", 0x2209},    {u"&sube;", 0x2286},
        {u"&diams;", 0x2666}, {u"&ensp;", 0x2002}, {u"&rlm;", 0x200F},     {u"&crarr;", 0x21B5},
    };
    for (const auto& c : tab) {
        const std::u16string sNom(c.pszNom);
        // Built in decimal because the decoder does not read hexadecimal references: 0x2192
        // becomes "&#8594;".
        const std::u16string sNumerique = u"&#" + [](unsigned n) {
            std::u16string r;
            for (const char ch : std::to_string(n)) r += char16_t(ch);
            return r;
        }(c.wValeur) + u";";
        // The letters on both sides show that exactly the name is replaced and that the text after
        // it is moved up without loss.
        EXPECT_EQ(sDecode(u"a" + sNom + u"b"), u"a" + std::u16string(1, c.wValeur) + u"b") << sUtf8(c.pszNom);
        // With the 65001 target the result is several units long, so the name is compared with its
        // numeric reference and no byte sequence has to be spelled out for each row.
        for (int nCible : {1252, 65001})
            EXPECT_EQ(sDecode(u"a" + sNom + u"b", 1252, nCible), sDecode(u"a" + sNumerique + u"b", 1252, nCible))
                << sUtf8(c.pszNom) << " " << nCible;
    }
    // Names that are prefixes of others must match whole, ';' included: "&sub;" must not take part
    // of "&sube;", nor "&sup;" part of "&sup2;". What matches no name stays in the text unchanged,
    // its '&' included.
    struct {
        std::u16string sEntree, sSortie;
    } const tabBords[] = {
        {u"&rarr", u"&rarr"},           // no ';'
        {u"&RARR;&Rarr;", u"&RARR;&Rarr;"}, // names are case-sensitive
        {u"&alphabeta;", u"&alphabeta;"},
        {u"&ndash;&mdash;&ldquo;&oelig;", u"--\"e"}, // the table's approximations
        {u"&not;&notin;&sub;&sube;&sup;&sup2;", u"\u00AC\u2209\u2282\u2286\u2283\u00B2"},
    };
    for (const auto& c : tabBords) EXPECT_EQ(sDecode(c.sEntree), c.sSortie) << sUtf8(c.sEntree.c_str());
    // Every name of HTML 4.01 and &apos; decodes, each to one character.
    const std::u16string sTous =
        u"&quot;&amp;&lt;&gt;&nbsp;&iexcl;&cent;&pound;&curren;&yen;&brvbar;&sect;&uml;&copy;&ordf;&laquo;"
        u"&not;&shy;&reg;&macr;&deg;&plusmn;&sup2;&sup3;&acute;&micro;&para;&middot;&cedil;&sup1;&ordm;"
        u"&raquo;&frac14;&frac12;&frac34;&iquest;&Agrave;&Aacute;&Acirc;&Atilde;&Auml;&Aring;&AElig;"
        u"&Ccedil;&Egrave;&Eacute;&Ecirc;&Euml;&Igrave;&Iacute;&Icirc;&Iuml;&ETH;&Ntilde;&Ograve;&Oacute;"
        u"&Ocirc;&Otilde;&Ouml;&times;&Oslash;&Ugrave;&Uacute;&Ucirc;&Uuml;&Yacute;&THORN;&szlig;&agrave;"
        u"&aacute;&acirc;&atilde;&auml;&aring;&aelig;&ccedil;&egrave;&eacute;&ecirc;&euml;&igrave;&iacute;"
        u"&icirc;&iuml;&eth;&ntilde;&ograve;&oacute;&ocirc;&otilde;&ouml;&divide;&oslash;&ugrave;&uacute;"
        u"&ucirc;&uuml;&yacute;&thorn;&yuml;&OElig;&oelig;&Scaron;&scaron;&Yuml;&fnof;&circ;&tilde;&Alpha;"
        u"&Beta;&Gamma;&Delta;&Epsilon;&Zeta;&Eta;&Theta;&Iota;&Kappa;&Lambda;&Mu;&Nu;&Xi;&Omicron;&Pi;"
        u"&Rho;&Sigma;&Tau;&Upsilon;&Phi;&Chi;&Psi;&Omega;&alpha;&beta;&gamma;&delta;&epsilon;&zeta;&eta;"
        u"&theta;&iota;&kappa;&lambda;&mu;&nu;&xi;&omicron;&pi;&rho;&sigmaf;&sigma;&tau;&upsilon;&phi;"
        u"&chi;&psi;&omega;&thetasym;&upsih;&piv;&ensp;&emsp;&thinsp;&zwnj;&zwj;&lrm;&rlm;&ndash;&mdash;"
        u"&lsquo;&rsquo;&sbquo;&ldquo;&rdquo;&bdquo;&dagger;&Dagger;&bull;&hellip;&permil;&prime;&Prime;"
        u"&lsaquo;&rsaquo;&oline;&frasl;&euro;&image;&weierp;&real;&trade;&alefsym;&larr;&uarr;&rarr;"
        u"&darr;&harr;&crarr;&lArr;&uArr;&rArr;&dArr;&hArr;&forall;&part;&exist;&empty;&nabla;&isin;"
        u"&notin;&ni;&prod;&sum;&minus;&lowast;&radic;&prop;&infin;&ang;&and;&or;&cap;&cup;&int;&there4;"
        u"&sim;&cong;&asymp;&ne;&equiv;&le;&ge;&sub;&sup;&nsub;&sube;&supe;&oplus;&otimes;&perp;&sdot;"
        u"&lceil;&rceil;&lfloor;&rfloor;&lang;&rang;&loz;&spades;&clubs;&hearts;&diams;&apos;";
    const std::u16string sDecode4 = sDecode(sTous);
    // HTML 4.01 defines 252 names and &apos; makes 253. A name left undecoded would keep its '&',
    // letters and ';' and push the size above that.
    EXPECT_EQ(sDecode4.size(), 253u) << sUtf8(sDecode4.c_str());
}

TEST(CouleursHTML, ParNom) {
    // Colours are laid out as 0x00BBGGRR, with red in the low byte. So red is 0x000000FF, navy has
    // its 0x80 in the third byte, and yellowgreen, #9ACD32 in HTML, reads 0x0032CD9A.
    EXPECT_EQ(dwCouleurHTMLParNom(u"red"), 0x000000FFu);
    EXPECT_EQ(dwCouleurHTMLParNom(u"RED"), 0x000000FFu);
    EXPECT_EQ(dwCouleurHTMLParNom(u"Red"), 0x000000FFu);
    EXPECT_EQ(dwCouleurHTMLParNom(u"navy"), 0x00800000u);
    EXPECT_EQ(dwCouleurHTMLParNom(u"lightgrey"), 0x00D3D3D3u);
    EXPECT_EQ(dwCouleurHTMLParNom(u"Aqua"), dwCouleurHTMLParNom(u"cyan"));
    EXPECT_EQ(dwCouleurHTMLParNom(u"fuchsia"), 0x00FF00FFu);
    EXPECT_EQ(dwCouleurHTMLParNom(u"yellowgreen"), 0x0032CD9Au);
    // 0xFFFFFFFF means "no such colour". A name must match in full apart from case: one letter
    // less or more fails, and a null name gives the same answer.
    EXPECT_EQ(dwCouleurHTMLParNom(u"grey"), 0xFFFFFFFFu);
    EXPECT_EQ(dwCouleurHTMLParNom(u"re"), 0xFFFFFFFFu);
    EXPECT_EQ(dwCouleurHTMLParNom(u"redd"), 0xFFFFFFFFu);
    EXPECT_EQ(dwCouleurHTMLParNom(nullptr), 0xFFFFFFFFu);
    // The high byte is zero in each row, so no real colour can be mistaken for the 0xFFFFFFFF
    // answer; a new row must keep to this.
    for (const stCOULEURHTML& c : gstCouleurHTML) EXPECT_EQ(c.clr & 0xFF000000u, 0u) << sUtf8(c.pszNom);
}

TEST(ArbreHTML, Fabrique) {
    // The kind is settled by the first character and then by the name. A leading '!' wins over
    // everything, even for "!br" and "!/x/"; next, BR is solitary with a slash on either side;
    // then a leading '/' means a closing tag. A leading backslash does not close. Slashes and
    // backslashes are trimmed at both ends, and the name is put in upper case, accented letters
    // included.
    struct {
        std::u16string sNom;
        int nType;
        const char16_t* pszNormalise;
    } tab[] = {
        {u"/br", HTML_SOLITAIRE, u"BR"},       {u"br/", HTML_SOLITAIRE, u"BR"},
        {u"Img", HTML_SOLITAIRE, u"IMG"},      {u"!br", HTML_DOCTYPE, u"BR"},
        {u"!DOCTYPE", HTML_DOCTYPE, u"DOCTYPE"}, {u"/p", HTML_FERMANTE, u"P"},
        {u"//x//", HTML_FERMANTE, u"X"},       {u"!/x/", HTML_DOCTYPE, u"X"},
        {u"p", HTML_OUVRANTE, u"P"},           {u"\\td\\", HTML_OUVRANTE, u"TD"},
        {u"/", HTML_FERMANTE, u""},            {u"caf\u00e9", HTML_OUVRANTE, u"CAF\u00c9"},
    };
    for (auto& c : tab) {
        // The factory takes a writable buffer, so it gets a copy: c.sNom stays as written for the
        // failure messages, and the copy lives until after the tag is deleted.
        std::u16string s = c.sNom;
        CHtmlBalise* p = pCreeBaliseHTML(s.data(), nullptr);
        EXPECT_EQ(p->nGetType(), c.nType) << sUtf8(c.sNom.c_str());
        EXPECT_EQ(std::u16string(p->psGetNom()), c.pszNormalise) << sUtf8(c.sNom.c_str());
        delete p;
    }
    // The order matters, since the expected code is the position counted from 1: TABLE is 1, SPAN
    // is 43. A name added in the middle would shift the codes after it.
    const char16_t* tabNoms[] = {u"TABLE", u"TR", u"TD", u"TH", u"P", u"BR", u"DIV", u"PRE", u"H1", u"H2", u"H3",
                                 u"H4", u"H5", u"H6", u"UL", u"OL", u"LI", u"DL", u"DT", u"DD", u"HR", u"IMG",
                                 u"META", u"LINK", u"BUTTON", u"INPUT", u"SELECT", u"OPTION", u"OPTGROUP",
                                 u"TEXTAREA", u"HEAD", u"STYLE", u"SCRIPT", u"BLOCKQUOTE", u"TITLE", u"BODY",
                                 u"HTML", u"A", u"B", u"I", u"U", u"FONT", u"SPAN"};
    for (int i = 0; i < int(std::size(tabNoms)); i++) EXPECT_EQ(nCodeBaliseHTML(tabNoms[i]), i + 1) << sUtf8(tabNoms[i]);
    // The lookup is exact and case-sensitive: "td" is unknown although "TD" has a code, so callers
    // need the normalised upper-case name. Shorter, longer and non-ASCII names also fall to
    // CODE_AUTRE.
    for (const char16_t* psz : {u"", u"TABL", u"TABLES", u"H7", u"td", u"BLOCKQUOTES", u"X", u"\u00c9"})
        EXPECT_EQ(nCodeBaliseHTML(psz), CODE_AUTRE) << sUtf8(psz);
    // A closing tag keeps the attributes it was written with (a kind of its own holds them).
    std::u16string sFin = u"/p", sNomA = u"class", sValA = u"c";
    auto* pListe = new CHtmlListeAttributs;
    // The name is given in lower case and found below as CLASS, so the change of case does not
    // depend on the parser.
    pListe->vAjoute(new CHtmlAttribut(sNomA.data(), sValA.data()));
    CHtmlBalise* pFin = pCreeBaliseHTML(sFin.data(), pListe);
    EXPECT_EQ(pFin->nGetType(), HTML_FERMANTE);
    // The tag keeps the very list it was given, not a copy. The test deletes the tag and never the
    // list.
    EXPECT_EQ(pFin->pGetAttributs(), pListe);
    EXPECT_EQ(std::u16string(pFin->psGetValeurAttribut(u"CLASS")), u"c");
    delete pFin;
    std::u16string sFin2 = u"/p";
    pFin = pCreeBaliseHTML(sFin2.data(), nullptr);
    EXPECT_EQ(pFin->pGetAttributs(), nullptr);
    delete pFin;
    std::u16string sInput = u"input", sDiv = u"div";
    CHtmlBaliseOuvrante clInput(sInput.data(), nullptr), clDiv(sDiv.data(), nullptr);
    EXPECT_TRUE(clInput.bEstControle());
    EXPECT_FALSE(clDiv.bEstControle());
}

TEST(ArbreHTML, Attributs) {
    CArbre a("<p Style=\"color:red\" id=x nowrap>");
    auto* pP = static_cast<CHtmlBalise*>(a.pRacine()->pGetPremier());
    EXPECT_EQ(std::u16string(pP->psGetValeurAttribut(u"STYLE")), u"color:red");
    EXPECT_EQ(std::u16string(pP->psGetValeurAttribut(u"ID")), u"x");
    // An attribute without a value and an absent attribute both give a null value, so presence has
    // to be asked with pGetAttribut.
    EXPECT_NE(pP->pGetAttribut(u"NOWRAP"), nullptr);
    EXPECT_EQ(pP->psGetValeurAttribut(u"NOWRAP"), nullptr);
    EXPECT_EQ(pP->pGetAttribut(u"style"), nullptr); // names are stored upper case
    EXPECT_EQ(pP->pGetAttribut(u"ALIGN"), nullptr);
    CHtmlListeAttributs* pCopie = pP->pGetAttributs()->pCopie();
    EXPECT_EQ(pCopie->nGetNombre(), 3);
    // The copy has its own attribute objects but shares the name pointers of the source. It can be
    // deleted on its own, yet it must not outlive the text those names lie in.
    EXPECT_EQ((*pCopie->begin())->pszNom, (*pP->pGetAttributs()->begin())->pszNom);
    EXPECT_NE(*pCopie->begin(), *pP->pGetAttributs()->begin());
    delete pCopie;
}

TEST(ArbreHTML, AttacheEtFusion) {
    // Declared before the root, the strings are destroyed after it, so the buffers handed to the
    // nodes still exist when the tree goes.
    std::u16string s1 = u"a", s2 = u"b", s3 = u"c", sB = u"b";
    CHtmlRacine clRacine;
    auto* pA = new CHtmlTexte(s1.data());
    auto* pB = new CHtmlBaliseOuvrante(sB.data(), nullptr);
    EXPECT_TRUE(clRacine.bAjouteEnfant(pA, nullptr));
    EXPECT_TRUE(clRacine.bAjouteEnfant(pB, nullptr));
    // Appending at the end never merges; inserting after a text does.
    auto* pT2 = new CHtmlTexte(s2.data());
    EXPECT_TRUE(clRacine.bAjouteEnfant(pT2, nullptr));
    auto* pT3 = new CHtmlTexte(s3.data());
    // FALSE means that the text was merged into the text node before pB and that the new node was
    // not attached, so the caller still has to delete it. Here pA goes from 'a' to 'ac', then to
    // 'acb' with the next insertion.
    EXPECT_FALSE(clRacine.bAjouteEnfant(pT3, pB));
    delete pT3;
    auto* pT4 = new CHtmlTexte(s2.data());
    EXPECT_FALSE(clRacine.bAjouteEnfant(pT4, pB));
    delete pT4;
    EXPECT_EQ(CVidageHTML::sVide(&clRacine), "'acb',B(),'b'");
    EXPECT_EQ(std::u16string(s1), u"a"); // the arena text is not changed
    // A move keeps the children and relinks both parents.
    pA->vAttache(pB, nullptr);
    EXPECT_EQ(CVidageHTML::sVide(&clRacine), "B('acb'),'b'");
    EXPECT_EQ(clRacine.pGetPremier(), pB);
    // pT2 is the root's last child and becomes pB's first, so both ends of both lists change: the
    // root's last child must now be pB.
    pT2->vAttache(pB, pA);
    EXPECT_EQ(CVidageHTML::sVide(&clRacine), "B('b','acb')");
    EXPECT_EQ(clRacine.pGetDernier(), pB);
    EXPECT_EQ(pB->pGetDernier(), pA);
    // Deleting a node that is still attached unlinks it first; pA becomes the first child again.
    delete pT2;
    EXPECT_EQ(CVidageHTML::sVide(&clRacine), "B('acb')");
    EXPECT_EQ(pB->pGetPremier(), pA);
}

// The sibling links (the parent keeps only its first child, whose previous link is the last
// one) against a plain model, over random attaches, moves, inserts before a sibling and deletes.
TEST(ArbreHTML, LiensAuHasard) {
    // The fixed seed makes the run repeatable, so the step number printed on a failure is enough
    // to find the operation at fault.
    std::mt19937 gen(27);
    std::u16string sNom = u"x";
    CHtmlRacine clRacine;
    // The root is never in tabNoeuds, so it is never moved or deleted. This list therefore keeps
    // at least one entry and the modulo on its size cannot divide by zero.
    std::vector<CHtmlBaliseOuvrante*> tabParents{&clRacine};
    std::vector<CHtmlElement*> tabNoeuds;
    // Sized once, with one slot per step, because nodes are given pointers into these strings.
    // Growing the vector would move the short strings and change their addresses. The size must
    // stay at least the number of steps.
    std::vector<std::u16string> tabTextes(4000);
    // Walks the children forwards and checks the parent, the previous link and the last child
    // against that walk. The first child must answer null for its previous one, even though its
    // stored link leads to the last.
    auto vVerifie = [&](int nEtape) {
        for (CHtmlBaliseOuvrante* pParent : tabParents) {
            std::vector<CHtmlElement*> tab;
            for (CHtmlElement* p = pParent->pGetPremier(); p != nullptr; p = p->pGetSuivant()) tab.push_back(p);
            ASSERT_EQ(pParent->pGetDernier(), tab.empty() ? nullptr : tab.back()) << nEtape;
            for (size_t i = 0; i < tab.size(); i++) {
                ASSERT_EQ(tab[i]->pGetParent(), pParent) << nEtape;
                ASSERT_EQ(tab[i]->pGetPrecedent(), i == 0 ? nullptr : tab[i - 1]) << nEtape;
            }
        }
    };
    for (int nEtape = 0; nEtape < 4000; nEtape++) {
        // Four draws in ten create, four move and two delete, so the tree tends to grow. With no
        // node left a creation is forced, which keeps the other branches from drawing out of an
        // empty list.
        const unsigned nChoix = gen() % 10;
        if (nChoix < 4 || tabNoeuds.empty()) {
            // A new node at the end, or before a child of its parent.
            CHtmlBaliseOuvrante* pParent = tabParents[gen() % tabParents.size()];
            CHtmlElement* pNoeud;
            if (gen() % 2 == 0) {
                pNoeud = new CHtmlBaliseOuvrante(sNom.data(), nullptr);
            } else {
                tabTextes[size_t(nEtape)] = u"t";
                pNoeud = new CHtmlTexte(tabTextes[size_t(nEtape)].data());
            }
            CHtmlElement* pAvant = nullptr;
            if (gen() % 2 == 0 && pParent->pGetPremier() != nullptr) {
                pAvant = pParent->pGetPremier();
                // Moves up to three siblings on from the first child, so insertions fall in the
                // middle of a list as well as at its head.
                for (unsigned n = gen() % 4; n > 0 && pAvant->pGetSuivant() != nullptr; n--) pAvant = pAvant->pGetSuivant();
            }
            if (gen() % 2 == 0)
                pNoeud->vAttache(pParent, pAvant); // never merges
            else if (pAvant == nullptr)
                pParent->vAjouteDernierEnfant(pNoeud);
            else if (!pParent->bAjouteEnfant(pNoeud, pAvant)) {
                // The text was merged into its neighbour and is not in the tree, so it is deleted
                // and must not be recorded below.
                delete pNoeud;
                pNoeud = nullptr;
            }
            if (pNoeud != nullptr) {
                tabNoeuds.push_back(pNoeud);
                // A new tag can take children from the next step on; texts yield null here and are
                // left out.
                if (CHtmlBaliseOuvrante* p = pNoeud->pGetBaliseOuvrante()) tabParents.push_back(p);
            }
        } else if (nChoix < 8) {
            // A leaf moves under a parent that is not itself (before a child or at the end).
            CHtmlElement* pNoeud = tabNoeuds[gen() % tabNoeuds.size()];
            // Moving leaves only keeps the tree free of cycles: a node with no children has no
            // descendant it could be placed under. Skipping the check at the end is harmless, as
            // nothing has changed.
            if (pNoeud->pGetBaliseOuvrante() != nullptr && pNoeud->pGetBaliseOuvrante()->pGetPremier() != nullptr) continue;
            CHtmlBaliseOuvrante* pParent = tabParents[gen() % tabParents.size()];
            // A childless tag is itself in tabParents, so it can be drawn as its own parent.
            if (pParent == pNoeud) continue;
            // The sibling chosen can be pNoeud itself when it is already the first or last child
            // of pParent, so attaching a node before itself is covered too.
            CHtmlElement* pAvant = gen() % 2 == 0 ? pParent->pGetPremier() : pParent->pGetDernier();
            pNoeud->vAttache(pParent, gen() % 3 == 0 ? nullptr : pAvant);
        } else {
            // A leaf goes.
            const size_t i = gen() % tabNoeuds.size();
            CHtmlElement* pNoeud = tabNoeuds[i];
            if (pNoeud->pGetBaliseOuvrante() != nullptr && pNoeud->pGetBaliseOuvrante()->pGetPremier() != nullptr) continue;
            // Both lists must forget the node before it is deleted, or a later draw would use a
            // dangling pointer.
            if (CHtmlBaliseOuvrante* p = pNoeud->pGetBaliseOuvrante()) std::erase(tabParents, p);
            tabNoeuds.erase(tabNoeuds.begin() + std::ptrdiff_t(i));
            delete pNoeud;
        }
        vVerifie(nEtape);
        // An ASSERT inside the lambda only leaves the lambda, so the loop has to look for the
        // failure itself; otherwise it would go on working with broken links.
        if (HasFatalFailure()) return;
    }
}

TEST(ArbreHTML, ConvertitTexte) {
    std::u16string s = u" a\t\tb \r\n c  &amp; ";
    CHtmlTexte cl(s.data());
    // The old content shows that the conversion replaces the output and does not append to it.
    CTString sSortie(u"old");
    // With TRUE a run of blanks becomes one space, even where it mixes spaces, tabs and line ends;
    // leading and trailing blanks shrink to one but do not vanish. With FALSE only the entities
    // change.
    cl.vConvertitTexte(sSortie, TRUE, 1252, 1252);
    EXPECT_EQ(std::u16string(sSortie.pszGet()), u" a b c & ");
    cl.vConvertitTexte(sSortie, FALSE, 1252, 1252);
    EXPECT_EQ(std::u16string(sSortie.pszGet()), u" a\t\tb \r\n c  & ");
    // The ANSI reading is undone, then the document's code page applied (here 1251).
    std::u16string sCyr = u"\u00CF\u00F0&euro;";
    CHtmlTexte clCyr(sCyr.data());
    clCyr.vConvertitTexte(sSortie, TRUE, 1251, 1252);
    EXPECT_EQ(std::u16string(sSortie.pszGet()), u"\u041F\u0440\u20AC");
}

TEST(ArbreHTML, TaillePolice) {
    CArbre a("<font size=5><b>x</b></font>");
    CHtmlElement* pX = a.pRacine()->pGetPremier()->pGetBaliseOuvrante()->pGetPremier()->pGetBaliseOuvrante()->pGetPremier();
    // The size attribute of the FONT tag is not applied by the parse: the text still answers 3,
    // the default.
    EXPECT_EQ(pX->nGetTailleHTML(), 3);
    // The size belongs to the whole tree: set through a deep text node, it is read back from the
    // root and from the FONT tag.
    pX->vSetTailleHTML(6);
    EXPECT_EQ(a.pRacine()->nGetTailleHTML(), 6);
    EXPECT_EQ(a.pRacine()->pGetPremier()->nGetTailleHTML(), 6);
    std::u16string s = u"t";
    CHtmlTexte clSeul(s.data());
    // A node without a tree has nowhere to keep the size: the call has no effect and the default
    // of 3 remains.
    clSeul.vSetTailleHTML(7);
    EXPECT_EQ(clSeul.nGetTailleHTML(), 3);
}

TEST(ArbreHTML, TypesDeSaut) {
    // Each case: the document, whether the pending flag is carried from tag to tag as a
    // writer does (cleared by text) or cleared before each tag, and the kinds in document order.
    struct {
        // The flag says that a break is already pending. In "<p>a<p><p>b" the first P answers 2,
        // the text clears the flag, the second P answers 2 and sets it again, and the third, with
        // no text in between, answers 0. A BR answers 1 each time, whatever the flag holds.
        const char* pszDocument;
        bool bPorte;
        const char* pszAttendu;
    } tab[] = {
        {"<table><tr><td>a<td>b</table>", false, "TABLE:1 TR:0 TD:0 TD:0 /TABLE:1"},
        {"<table><tr>a<tr>b", false, "TABLE:1 TR:0 TR:1"},
        {"<p>a<p><p>b", true, "P:2 P:2 P:0"},
        {"<br>a<br><br>", true, "BR:1 BR:1 BR:1"},
        {"<table><tr>", true, "TABLE:1 TR:0"},
        {"<ul><li>a<li>b</ul>", false, "UL:2 LI:0 LI:1 /UL:2"},
        {"<ol><dd>a</ol>x<dd>", false, "OL:2 DD/:0 /OL:2 DD/:1"},
        {"<div>a<div>b</div></div><div>c", false, "DIV:1 DIV:1 /DIV:1 /DIV:0 DIV:0"},
        {"a<br><div>b", false, "BR:1 DIV:0"},
        {"<h1>a</h1><h7>b<dt>", false, "H1:2 /H1:2 H7:0 DT/:1"},
        {"<!DOCTYPE x><pre>", false, "!DOCTYPE:0 PRE:1"},
    };
    for (const auto& c : tab) {
        CArbre a(c.pszDocument);
        std::string s;
        BOOL bSaut = FALSE;
        for (CHtmlElement* p : tabNoeuds(a.pRacine())) {
            int nType = p->nGetType();
            // Must come before the skip below, since texts print nothing but do clear the flag.
            if (nType == HTML_TEXTE) bSaut = FALSE;
            if (nType == HTML_TEXTE || nType == HTML_RACINE || nType == HTML_COMMENTAIRE) continue;
            if (!c.bPorte) bSaut = FALSE;
            auto* pBalise = static_cast<CHtmlBalise*>(p);
            std::string sNom = sUtf8(pBalise->psGetNom());
            // The marks keep the kinds apart in the expected string: "/TABLE" closes, "DD/" is
            // solitary, "!DOCTYPE" is a declaration. BR is written bare.
            if (nType == HTML_FERMANTE) sNom = "/" + sNom;
            if (nType == HTML_SOLITAIRE && sNom != "BR") sNom += "/";
            if (nType == HTML_DOCTYPE) sNom = "!" + sNom;
            if (!s.empty()) s += " ";
            // The call reads the flag and may also set it, so it has to run exactly once per tag
            // and in document order.
            s += sNom + ":" + std::to_string(pBalise->vGetTypeSaut(&bSaut, 0));
        }
        EXPECT_EQ(s, c.pszAttendu) << c.pszDocument;
    }
    // The root and declarations leave the flag alone.
    CArbre a("<!x>");
    BOOL bSaut = TRUE;
    EXPECT_EQ(a.pRacine()->vGetTypeSaut(&bSaut, 0), 0);
    EXPECT_EQ(static_cast<CHtmlBalise*>(a.pRacine()->pGetPremier())->vGetTypeSaut(&bSaut, 0), 0);
    EXPECT_EQ(bSaut, TRUE);
}

TEST(ArbreHTML, FinDeBloc) {
    CArbre a("<div><b><i>x</i></b></div><p>y<br></p><p>z<br>w</p><span>v<br></span>");
    std::string s;
    for (CHtmlElement* p : tabNoeuds(a.pRacine())) {
        // Each entry is the tag name and two digits, bFinDeBloc then bSautRedondant. Closing tags
        // are printed without their slash, so "I:10" is the /I tag: it ends a block and is no
        // redundant break.
        if (p->nGetType() == HTML_FERMANTE || p->nGetType() == HTML_SOLITAIRE)
            s += sUtf8(p->psGetNom()) + ":" + std::to_string(p->bFinDeBloc()) + std::to_string(p->bSautRedondant()) + " ";
    }
    // /I and /B end the DIV's block through the chain of last children.
    EXPECT_EQ(s, "I:10 B:10 DIV:10 BR:00 P:00 BR:00 P:00 BR:00 SPAN:00 ");
    CArbre b("<div>a<br></div>");
    // A closing tag is stored as the last child of the tag it closes, so the BR is the sibling
    // just before /DIV. Directly before the end of a DIV the break is redundant, whereas in the P
    // and SPAN above it was not.
    CHtmlElement* pBr = b.pRacine()->pGetPremier()->pGetBaliseOuvrante()->pGetDernier()->pGetPrecedent();
    EXPECT_EQ(pBr->bSautRedondant(), TRUE);
    // A change of the tree is seen by the next question.
    CHtmlElement* pFin = b.pRacine()->pGetPremier()->pGetBaliseOuvrante()->pGetDernier();
    EXPECT_EQ(pFin->bFinDeBloc(), TRUE);
    std::u16string sSpan = u"/span";
    CHtmlBalise* pSpan = pCreeBaliseHTML(sSpan.data(), nullptr);
    // The new /SPAN stands between the BR and the /DIV, so the BR no longer comes right before the
    // end of the block. Deleting it brings the first answer back, which a remembered result would
    // miss.
    pSpan->vAttache(pFin->pGetParent(), pFin);
    EXPECT_EQ(pBr->bSautRedondant(), FALSE);
    delete pSpan;
    EXPECT_EQ(pBr->bSautRedondant(), TRUE);
}

TEST(ArbreHTML, Parcours) {
    struct CJournal : CHtmlVisiteurParcours {
        std::string s;
        // The comma operator appends to the journal first and then yields 0 as the result of the
        // visit.
        int nVisiteCommentaire(CHtmlCommentaire*) override { return s += "c ", 0; }
        int nVisiteTexte(CHtmlTexte* p) override { return s += sUtf8(p->psGetNom()) + " ", 0; }
        int nVisiteDoctype(CHtmlBaliseDoctype*) override { return s += "! ", 0; }
        int nVisiteBaliseSolitaire(CHtmlBaliseSolitaire* p) override { return s += sUtf8(p->psGetNom()) + "/ ", 0; }
        int nVisiteBaliseFermante(CHtmlBaliseFermante* p) override { return s += "/" + sUtf8(p->psGetNom()) + " ", 0; }
        void vPrepareTexte(CTString&) override {}
        void vEcritSauts(int, BOOL) override {}
        BOOL bEntreBalise(CHtmlBaliseOuvrante* p) override {
            s += "<" + sUtf8(p->psGetNom()) + " ";
            // FALSE for HEAD refuses its content: the journal shows "<HEAD" but neither the title
            // nor a ">HEAD", so vQuitteBalise is not called for a refused tag. The root has an
            // empty name, and the first comparison fails on its terminator before the second
            // character is read.
            return !(p->psGetNom()[0] == u'H' && p->psGetNom()[1] == u'E');
        }
        void vQuitteBalise(CHtmlBaliseOuvrante* p) override { s += ">" + sUtf8(p->psGetNom()) + " "; }
    };
    CArbre a("<!x><head><title>t</title></head><p>a<br><!--c-->b</p><i></i>");
    CJournal j;
    a.pRacine()->nAccepte(&j);
    // The root logs "<" and ">" with an empty name. "/P" comes before ">P" because the closing tag
    // is visited as a child, before its parent is left.
    EXPECT_EQ(j.s, "< ! <HEAD <P a BR/ c b /P >P <I /I >I > ");
    // Walking from an inner tag stays inside it.
    j.s.clear();
    a.pRacine()->pGetDernier()->pGetPrecedent()->nAccepte(&j);
    EXPECT_EQ(j.s, "<P a BR/ c b /P >P ");
}

// Long texts go through the runs eight units at a time: they come out as their short pieces
// would one by one (each piece decoded on its own, as no entity crosses two; every text starts
// with "& " so that none is left alone) and as a plain loop collapses their blanks.
TEST(ArbreHTML, TexteLongCommeSesMorceaux) {
    // Piece lengths run from one unit to ten, so blanks and entities fall at varying offsets
    // within the groups of eight.
    const char16_t* const tabMorceaux[] = {
        u"a", u"mot ", u" ", u"  ", u"\t", u"\r\n", u"\n\n", u"&amp;", u"&eacute;", u"&#8364;", u"& ", u"\u00A0",
        u"\u0097", u"&nbsp;", u"x&zz; ", u"&rarr;", u"caf\u00E9", u"abcdefghij", u"\u4E2D\u6587",
    };
    std::mt19937 gen(5);
    for (int nCas = 0; nCas < 2000; nCas++) {
        const int nPage = gen() % 3 == 0 ? 65001 : 1252;
        std::u16string s = u"& ", sParMorceaux = u"& ";
        // Counts down to 0 inclusive, which gives 1 to 40 pieces.
        for (int i = int(gen() % 40); i >= 0; i--) {
            const char16_t* p = tabMorceaux[gen() % std::size(tabMorceaux)];
            s += p;
            // The "& " in front puts the piece under the same rule as the long text: in 1252 a raw
            // U+00A0 becomes a space only when an '&' is present. It decodes to itself, two units,
            // and substr(2) removes it again.
            sParMorceaux += sDecode(u"& " + std::u16string(p), nPage, nPage).substr(2);
        }
        ASSERT_EQ(sDecode(s, nPage, nPage), sParMorceaux) << sUtf8(s.c_str());
        std::u16string sNormalise;
        bool bBlanc = false;
        // The reference version, one unit at a time: tab, line feed and carriage return count as
        // spaces, and a space after a space is dropped, so "a\r\n b" gives "a b". U+00A0 is not a
        // blank here.
        for (char16_t c : s) {
            if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
            if (c == u' ' && bBlanc) continue;
            bBlanc = c == u' ';
            sNormalise += c;
        }
        CHtmlTexte cl(s.data());
        CTString sSortie;
        cl.vConvertitTexte(sSortie, TRUE, nPage, nPage);
        // Blanks are collapsed before decoding, so spaces that come out of the decoding are kept:
        // two raw U+00A0 in a row give two spaces in 1252.
        ASSERT_EQ(std::u16string(sSortie.pszGet()), sDecode(sNormalise, nPage, nPage)) << sUtf8(s.c_str());
        // The same node is converted a second time, which also shows that the first conversion
        // left its text as it was.
        cl.vConvertitTexte(sSortie, FALSE, nPage, nPage);
        ASSERT_EQ(std::u16string(sSortie.pszGet()), sParMorceaux) << sUtf8(s.c_str());
    }
}
