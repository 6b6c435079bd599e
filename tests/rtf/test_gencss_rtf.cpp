/*
 * Sets properties on CGenCSS_RTF records, runs the RTF writers and compares the bytes left in a
 * memory stream with the exact text expected. CSortie supplies the stream and reads it back, so a
 * writer test goes from setter to writer to sTexte. The later tests pass CGestCSS records to a
 * shared list through CListe, where the mode decides whether the answer is a font number or a
 * colour number. Those numbers must agree with the order in which the tables are written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "foundation/memstream.h"
#include "foundation/xfile.h"
#include "rtf/gencss_rtf.h"

namespace {

// The runtime's file over a memory stream: what the writers produce, as bytes.
struct CSortie {
    // sTexte casts the stream back to CMemoryStream, which holds because this line creates that
    // type.
    CXFileEx cl{new CMemoryStream};
    CSortie() { EXPECT_TRUE(cl.bOuvre(u"m", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr)); }
    std::string sTexte() {
        auto* p = static_cast<CMemoryStream*>(cl.pGetFlux());
        return std::string(reinterpret_cast<const char*>(p->pGetBloc()), size_t(p->nGetTaille()));
    }
};

std::string sEntreePolice(CGenCSS_RTF& r, LONG n) {
    CSortie s;
    r.vEcritEntreePolice(&s.cl, n);
    return s.sTexte();
}

TEST(GenCSS_RTF, FontEntry) {
    CGenCSS_RTF r;
    r.vSetFontFamily(u"Arial");
    r.vSetCharset(204);
    EXPECT_EQ(sEntreePolice(r, 3), "{\\f3\\fcharset204 Arial}");
    // The record still holds 204 before this loop, so a missing charset word also shows that the
    // old value is gone.
    for (LONG n : {1, 65001, 0, -5}) {
        r.vSetCharset(n);
        EXPECT_EQ(sEntreePolice(r, 3), "{\\f3 Arial}") << n;
    }
    r.vSetCharset(2);
    EXPECT_EQ(sEntreePolice(r, 0), "{\\f0\\fcharset2 Arial}");
    r.vSetCharset(1);
    r.vSetFontFamily(u"");
    EXPECT_EQ(sEntreePolice(r, 3), "{\\f3 }");
}

TEST(GenCSS_RTF, FontFamilyIsEscaped) {
    // Braces, backslashes, semicolons and control characters drop out, what page 1252 holds
    // becomes one byte, and the rest is written per UTF-16 unit as a signed 16-bit number: U+1F600
    // is D83D DE00, and 0xD83D = 55357 - 65536 = -10179. The row with percent signs would change
    // if the name were used as a format string.
    const struct {
        std::u16string sFamille;
        std::string sAttendu;
    } tab[] = {
        {u"Ar}ial{\\x;", "{\\f1 Arialx}"},
        {u"A\r\nB\tC\u0085", "{\\f1 ABC}"},
        {u"Caf\u00e9 \u20ac", "{\\f1 Caf\xe9 \x80}"},        // in the runtime's page (1252)
        {u"\u0416\u4e2d", "{\\f1 \\u1046?\\u20013?}"},
        {u"\U0001F600", "{\\f1 \\u-10179?\\u-8704?}"},
        {u"%s%d", "{\\f1 %s%d}"},
        {u"};", "{\\f1 }"},
    };
    CGenCSS_RTF r;
    for (const auto& c : tab) {
        r.vSetFontFamily(c.sFamille.c_str());
        EXPECT_EQ(sEntreePolice(r, 1), c.sAttendu);
    }
}

TEST(GenCSS_RTF, CharacterFormat) {
    auto sFormat = [](const std::function<void(CGenCSS_RTF&)>& vPrepare, LONG nPolice = 0) {
        CGenCSS_RTF r;
        vPrepare(r);
        CSortie s;
        r.vEcritFormatCaractere(&s.cl, nPolice);
        return s.sTexte();
    };
    // The words come out in the writer's own order, not in that of the setters. Decoration 10
    // holds the bits 2 and 8, which give underline and strike.
    EXPECT_EQ(sFormat([](CGenCSS_RTF& r) {
                  r.vSetFontSize(eUNITCSS_PT, 10.5);
                  r.vSetFontWeight(2);
                  r.vSetTextDecoration(10);
                  r.vSetFontStyle(2);
              }),
              "\\f0\\fs21\\b\\ul\\i\\strike ");
    EXPECT_EQ(sFormat([](CGenCSS_RTF&) {}, 7), "\\f7 ");
    EXPECT_EQ(sFormat([](CGenCSS_RTF& r) { r.vSetCharset(178); }), "\\f0\\rtlch ");
    EXPECT_EQ(sFormat([](CGenCSS_RTF& r) { r.vSetCharset(177); }), "\\f0\\rtlch ");
    EXPECT_EQ(sFormat([](CGenCSS_RTF& r) { r.vSetTextDecoration(8); r.vSetFontWeight(3); }), "\\f0\\strike ");

    // \fs counts half points of the size in points.
    const struct {
        // The result is cut, not rounded: 13 px are 9.75 points or 19.5 half points, so 19.
        // Percent starts from 12 points (150 gives 18, so 36), and 2 em still answers 12 points. A
        // size too large stops at the largest 32-bit value and NAN gives 0; converting such
        // doubles directly is undefined in C++.
        eUNITCSS e;
        double d;
        const char* psz;
    } tab[] = {
        {eUNITCSS_PT, 10.5, "\\fs21"},  {eUNITCSS_PT, 12, "\\fs24"},   {eUNITCSS_PX, 12, "\\fs18"},
        {eUNITCSS_PX, 13, "\\fs19"},    {eUNITCSS_IN, 0.5, "\\fs72"},  {eUNITCSS_CM, 1, "\\fs56"},
        {eUNITCSS_MM, 10, "\\fs56"},    {eUNITCSS_PC, 1, "\\fs24"},    {eUNITCSS_EM, 2, "\\fs24"},
        {eUNITCSS_POURCENT, 150, "\\fs36"}, {eUNITCSS_XXSMALL, 0, "\\fs14"}, {eUNITCSS_XXLARGE, 0, "\\fs72"},
        {eUNITCSS_PLUSGRAND, 0, "\\fs36"}, {eUNITCSS_PLUSPETIT, 0, "\\fs24"}, {eUNITCSS_PLUS6, 0, "\\fs96"},
        {eUNITCSS_MOINS6, 0, "\\fs14"}, {eUNITCSS_AUCUNE, 12, ""},     {eUNITCSS_MARQUE, 12, ""},
        {eUNITCSS(40), 12, ""},         {eUNITCSS_PT, 1e300, "\\fs2147483647"}, {eUNITCSS_PT, NAN, "\\fs0"},
    };
    for (const auto& c : tab)
        EXPECT_EQ(sFormat([&](CGenCSS_RTF& r) { r.vSetFontSize(c.e, c.d); }), std::string("\\f0") + c.psz + " ")
            << c.e << " " << c.d;
}

TEST(GenCSS_RTF, ColourEntryAndReferences) {
    // The low byte is red: 0x00332211 splits into 0x11 = 17, 0x22 = 34 and 0x33 = 51. A record
    // without components still writes an entry, which keeps later positions of the colour table in
    // step.
    const struct {
        DWORD dw;
        const char* pszEntree;
        const char* pszReference;
    } tab[] = {
        {0x00332211, "\\red17\\green34\\blue51;", "\\cf4 \\brdrcf4 "},
        {0x00000000, "\\red0\\green0\\blue0;", "\\cf4 \\brdrcf4 "},
        {0xFFFFFFFF, " ;", ""},
        {0xFF000000, " ;", ""},
        {0xF5000000, " ;", ""},
        {0xFFFFFFFD, " ;", "\\cf4 \\brdrcf4 "}, // automatic: a number without components
    };
    for (const auto& c : tab) {
        CGenCSS_RTF r;
        r.vSetColor(c.dw);
        CSortie s;
        r.vEcritEntreeCouleur(&s.cl);
        EXPECT_EQ(s.sTexte(), c.pszEntree) << std::hex << c.dw;
        CSortie t;
        r.vEcritCouleurTexte(&t.cl, 4);
        r.vEcritCouleurBordure(&t.cl, 4);
        EXPECT_EQ(t.sTexte(), c.pszReference) << std::hex << c.dw;
    }
    CGenCSS_RTF r;
    // With no file the writers must simply return; these calls have no expectation and fail only
    // by crashing.
    r.vEcritEntreeCouleur(nullptr);
    r.vEcritFormatCaractere(nullptr, 0);
    r.vEcritEntreePolice(nullptr, 0);
}

// A list owned for one test.
struct CListe {
    CListeStylesRTF cl;
    ~CListe() { CGenCSS_RTF::vVideListe(cl); }
    LONG nAjoute(IPseudoElementCSS* p, int nMode) { return CGenCSS_RTF::nRechercheOuAjoute(cl, p, nMode); }
};

TEST(GenCSS_RTF, ColourNumbers) {
    CListe l;
    CGestCSS clSans, clAutreSans, clRouge, clBleu;
    clAutreSans.vSetFontFamily(u"Arial");
    clRouge.vSetColor(0x0000FF);
    clBleu.vSetColor(0xFF0000);
    // Mode 0 answers the position in the list. Mode 1 leaves out the colourless records after the
    // first: red sits at position 2 behind two of them, so 2 - (2 - 1) = 1, and blue at position 3
    // gets 2.
    EXPECT_EQ(l.nAjoute(&clSans, 0), 0);
    EXPECT_EQ(l.nAjoute(&clAutreSans, 0), 1);
    EXPECT_EQ(l.nAjoute(&clRouge, 0), 2);
    EXPECT_EQ(l.nAjoute(&clRouge, 1), 1);
    EXPECT_EQ(l.nAjoute(&clBleu, 1), 2);
    EXPECT_EQ(l.cl.nGetNombre(), 4);
    EXPECT_EQ(l.cl.nGetIndexCourant(), 3);
    EXPECT_EQ(l.nAjoute(&clBleu, 1), 2);
    EXPECT_EQ(l.nAjoute(&clBleu, 0), 3); // the colour record has a font number too
    // No colour finds the first colourless record: the automatic entry.
    EXPECT_EQ(l.nAjoute(&clSans, 1), 0);
    EXPECT_EQ(l.cl.nGetNombre(), 4);

    // The second argument counts colourless records. The first of them keeps its place as the
    // automatic entry, so 5 with 3 gives 5 - (3 - 1) = 3, while 0 or 1 changes nothing.
    EXPECT_EQ(CGenCSS_RTF::nAjusteIndiceCouleur(5, 0), 5);
    EXPECT_EQ(CGenCSS_RTF::nAjusteIndiceCouleur(5, 1), 5);
    EXPECT_EQ(CGenCSS_RTF::nAjusteIndiceCouleur(5, 3), 3);
}

TEST(GenCSS_RTF, FindOrAddStyles) {
    CListe l;
    CGestCSS a, b, c;
    a.vSetFontFamily(u"Arial");
    b.vSetFontFamily(u"Times");
    c.vSetFontFamily(u"Courier");
    c.vSetFontWeight(2);
    EXPECT_EQ(l.nAjoute(&a, 0), 0);
    EXPECT_EQ(l.nAjoute(&b, 0), 1);
    EXPECT_EQ(l.nAjoute(&c, 0), 2);
    CGestCSS cPareil;
    cPareil.vSetFontFamily(u"COURIER");
    cPareil.vSetFontWeight(2);
    EXPECT_EQ(l.nAjoute(&cPareil, 0), 2);
    // A null record is refused in both modes, and the count stays at 3.
    EXPECT_EQ(l.nAjoute(nullptr, 0), -1);
    EXPECT_EQ(l.nAjoute(nullptr, 1), -1);
    EXPECT_EQ(l.cl.nGetNombre(), 3);
    // The list holds copies.
    c.vSetFontWeight(0);
    EXPECT_EQ((*l.cl.pPositionne(2))->nGetFontWeight(), 2);

    // The tables a document writes from the list.
    CSortie s;
    // The two records left without a colour write empty entries, so table positions equal list
    // positions.
    l.cl.pPositionne(0)[0]->vSetColor(0x010203);
    LONG i = 0;
    for (CGenCSS_RTF* p : l.cl) p->vEcritEntreePolice(&s.cl, i++);
    for (CGenCSS_RTF* p : l.cl) p->vEcritEntreeCouleur(&s.cl);
    EXPECT_EQ(s.sTexte(), "{\\f0 Arial}{\\f1 Times}{\\f2 Courier}\\red3\\green2\\blue1; ; ;");
}

} // namespace
