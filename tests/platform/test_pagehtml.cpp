// The "PageHTML" stand-in: its page object as the runtime hands it out, and the one CSS format
// of its generator.
#include <gtest/gtest.h>

#include <string>

#include "foundation/services.h"
#include "platform/pagehtml/qxpagehtml.h"
#include "rtf/gestcss.h"

namespace {

// Receives the generated text. The starting value "(unset)" lets a test tell a generator that
// delivered an empty text from one that never called vSetTexte: a comparison with u"" passes only
// after a call with n = 0.
class CTexte final : public IReceveurTexteCSS {
public:
    // Copies exactly n units, so the text needs no terminator and the receiver keeps nothing of
    // the caller's buffer.
    void vSetTexte(const char16_t* psz, int n) override { s.assign(psz, size_t(n)); }
    std::u16string s = u"(unset)";
};

IGenerateurCSS* pGenerateur() { return qxphtml_Composante()->pGetGenerateurCSS(); }

// Each call uses a fresh receiver, so no text of an earlier call can satisfy a later comparison. A
// null record is a valid argument.
std::u16string sCSS(IPseudoElementCSS* p) {
    CTexte t;
    pGenerateur()->vGenereCSS(&t, p, 0, 0);
    return t.s;
}

} // namespace

TEST(PageHTML, TheRuntimeAnswersItAsComponentZero29) {
    void* p = gpServiceComposantes->pGetComposante(kNumeroComposantePageHTML, kVersionComposantePageHTML,
                                                   kNomComposantePageHTML, nullptr);
    // The identity is asserted before the cast from void*, which checks nothing itself; a wrong
    // object would otherwise be called through the wrong type.
    ASSERT_EQ(p, static_cast<void*>(qxphtml_Composante()));
    auto* pPage = static_cast<IObjetPageHTML*>(p);
    EXPECT_EQ(pPage->nGetVersion(), 9);
    EXPECT_NE(pPage->pGetGenerateurCSS(), nullptr);
    // The counter is read first because it runs for the whole process: only the difference made by
    // nDetruit counts.
    const int n = qxphtml_NbLiberations();
    EXPECT_EQ(pPage->nDetruit(), 0);
    EXPECT_EQ(qxphtml_NbLiberations(), n + 1);
    EXPECT_EQ(qxphtml_Composante()->nGetVersion(), 9); // still there: the runtime keeps it
}

TEST(PageHTML, AnEmptyRecordGivesNothing) {
    CGestCSS cl;
    EXPECT_EQ(sCSS(&cl), u"");
    // A null record still reaches vSetTexte, with an empty text; otherwise "(unset)" would come
    // back.
    EXPECT_EQ(sCSS(nullptr), u"");
}

TEST(PageHTML, PropertiesInTheirFixedOrder) {
    CGestCSS cl;
    // Set in another order than written.
    cl.vSetStyleLibre(u"margin-left:28.3pt;text-indent:0.0pt;");
    cl.vSetVerticalAlign(4);
    cl.vSetTextAlign(3);
    // Colours are given as 0x00BBGGRR and written as #rrggbb: 0x00336699 has red 99, green 66 and
    // blue 33, hence #996633.
    cl.vSetBackgroundColor(0x00336699);
    cl.vSetColor(0x000000FF);
    // Decorations are bits. 2 gives underline and 4 line-through, and both together are written in
    // one property, separated by a space.
    cl.vSetTextDecoration(2 | 4);
    cl.vSetFontWeight(2);
    cl.vSetFontStyle(2);
    cl.vSetFontSize(eUNITCSS_PT, 10.5);
    cl.vSetFontFamily(u"Times New Roman");
    CStyleTrait t(0x00FF0000, 1, eUNITCSS_PT, 2);
    cl.vSetBordure1(&t);
    // Setter 1 comes out as border-left and setter 4 as border-bottom; the two sides left unset
    // write nothing.
    cl.vSetBordure4(&t);
    // The free style comes last and is copied with its own number form: "0.0pt" stays, while the
    // 10.5 and 1 of the typed setters are written in their shortest form. The closing semicolon is
    // the free style's own.
    EXPECT_EQ(sCSS(&cl), u"font-family:Times New Roman;font-size:10.5pt;font-style:italic;font-weight:bold;"
                         u"text-decoration:underline line-through;color:#ff0000;background-color:#996633;"
                         u"text-align:right;vertical-align:super;border-left:1pt solid #0000ff;"
                         u"border-bottom:1pt solid #0000ff;margin-left:28.3pt;text-indent:0.0pt;");
}

TEST(PageHTML, CodesAndUnits) {
    struct stCAS {
        void (*pfnFixe)(CGestCSS&);
        const char16_t* pszAttendu;
    };
    // Each row sets a single property, and the semicolon only separates properties, so none is
    // expected at the end. Numbers keep at most two decimals and lose useless zeros: 16.0 gives 16
    // and 12.345 gives 12.35. A keyword size such as large ignores its number. A value that cannot
    // be written drops the whole property, not just the value.
    const stCAS kCas[] = {
        {[](CGestCSS& c) { c.vSetFontWeight(1); }, u"font-weight:normal"},
        {[](CGestCSS& c) { c.vSetFontWeight(3); }, u"font-weight:900"},
        {[](CGestCSS& c) { c.vSetFontWeight(-1); }, u""}, // marked, not set
        {[](CGestCSS& c) { c.vSetFontStyle(1); }, u"font-style:normal"},
        {[](CGestCSS& c) { c.vSetTextDecoration(1); }, u"text-decoration:none"},
        {[](CGestCSS& c) { c.vSetTextDecoration(4); }, u"text-decoration:line-through"},
        {[](CGestCSS& c) { c.vSetTextDecoration(8); }, u"text-decoration:line-through"},
        {[](CGestCSS& c) { c.vSetTextAlign(2); }, u"text-align:center"},
        {[](CGestCSS& c) { c.vSetTextAlign(4); }, u"text-align:justify"},
        {[](CGestCSS& c) { c.vSetVerticalAlign(2); }, u"vertical-align:baseline"},
        {[](CGestCSS& c) { c.vSetVerticalAlign(3); }, u"vertical-align:sub"},
        {[](CGestCSS& c) { c.vSetFontSize(eUNITCSS_PX, 16.0); }, u"font-size:16px"},
        {[](CGestCSS& c) { c.vSetFontSize(eUNITCSS_POURCENT, 12.345); }, u"font-size:12.35%"},
        {[](CGestCSS& c) { c.vSetFontSize(eUNITCSS_LARGE, 0.0); }, u"font-size:large"},
        {[](CGestCSS& c) { c.vSetFontSize(eUNITCSS_PT, -2.5); }, u"font-size:-2.5pt"},
        {[](CGestCSS& c) { c.vSetFontSize(eUNITCSS_PT, 1e300); }, u""}, // no plain form
        {[](CGestCSS& c) { c.vSetColor(0xFFFFFFFF); }, u""},             // no colour
        {[](CGestCSS& c) { c.vSetColor(0xF1000000); }, u""},             // system colour: not plain
        {[](CGestCSS& c) { c.vSetColor(0x00000000); }, u"color:#000000"},
    };
    // The loop variable must stay a reference: the failure message finds the row's index by
    // subtracting the array's address from its address.
    for (const stCAS& c : kCas) {
        CGestCSS cl;
        c.pfnFixe(cl);
        EXPECT_EQ(sCSS(&cl), c.pszAttendu) << "case " << (&c - kCas);
    }
}

TEST(PageHTML, NoQuoteOrMarkupCharacterEverLeaves) {
    CGestCSS cl;
    // Quotes, angle brackets, ampersands and braces are removed, not escaped, so "&amp;" leaves
    // "amp". A semicolon is also removed from a font name, where it would end the property, but
    // kept in a free style, where it separates properties. Line breaks go too.
    cl.vSetFontFamily(u"\"Evil\" <b>&amp;'; x{y}");
    cl.vSetStyleLibre(u"a:\"1\";b:<2>&{3}\r\n");
    const std::u16string s = sCSS(&cl);
    EXPECT_EQ(s, u"font-family:Evil bamp xy;a:1;b:23");
    for (char16_t c : s) EXPECT_TRUE(c != u'"' && c != u'\'' && c != u'<' && c != u'>' && c != u'&');
}

TEST(PageHTML, StyleNamesAndTheStyleSheet) {
    CTexte t;
    pGenerateur()->vAjusteNomStyle(&t, u"Titre 1");
    EXPECT_EQ(t.s, u"Titre_1");
    // Each unusable character becomes one underscore, so a space followed by a quote gives two. A
    // leading digit is kept and gets an underscore in front.
    pGenerateur()->vAjusteNomStyle(&t, u"1er \"x\"");
    EXPECT_EQ(t.s, u"_1er__x_");
    // The receiver still holds the previous name here, so the empty result proves that a null name
    // is answered with an empty text.
    pGenerateur()->vAjusteNomStyle(&t, nullptr);
    EXPECT_EQ(t.s, u"");

    CStyleCSSLight a, b, c;
    a.pSetNom(u"Normal");
    a.pGetCSS(1)->vSetFontSize(eUNITCSS_PT, 12.0);
    a.pGetCSS(1)->vSetStyleLibre(u"margin-top:0.0pt;");
    b.pSetNom(u"Vide"); // nothing set: left out
    c.pSetNom(u"Gras");
    c.pGetCSS(1)->vSetFontWeight(2);
    // The count given below includes the null entry, which is skipped without ending the sheet:
    // the rule after it is still written.
    IStyleCSS* tab[] = {&a, &b, nullptr, &c};
    pGenerateur()->vGenereFeuille(&t, tab, 4, 0);
    // Inside a sheet each rule ends with a semicolon. It is added after font-weight:bold but not
    // doubled after the free style, which brings its own.
    EXPECT_EQ(t.s, u".Normal{font-size:12pt;margin-top:0.0pt;}.Gras{font-weight:bold;}");
    // A null table gives an empty sheet whatever the count says.
    pGenerateur()->vGenereFeuille(&t, nullptr, 3, 0);
    EXPECT_EQ(t.s, u"");
}
