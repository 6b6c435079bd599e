// The HTML-to-text and HTML-to-RTF writers through the parser object, one case per line.
#include <gtest/gtest.h>

#include <string>

#include "foundation/heap.h"
#include "foundation/xystring.h"
#include "html/analyseur.h"
#include "html/ecrivain_rtf.h"
#include "html/octets_rtf.h"
#include "platform/runtime/qxruntime.h"
#include "tests/html/arbre_support.h"

using qxtest::sUtf8;

namespace {

// The defaults stand for the plain call: mode 0, no option bits, and no code page imposed by the
// caller.
std::string sTexte(const std::string& sHTML, int nMode = 0, DWORD dwOptions = 0, int nCodePage = -1) {
    return qxtest::sHtmlVersTexte(sHTML, nMode, dwOptions, nCodePage);
}
// A target of -1 follows the ANSI code page of the runtime, which is 1252 unless a test changes
// it.
std::string sRTF(const std::string& sHTML, int nCible = -1, DWORD dwOptions = 0, int nCodePage = -1) {
    return qxtest::sHtmlVersRTF(sHTML, nCible, dwOptions, nCodePage);
}

// Header of a document that names no font and no colour: Times New Roman fills entry 0 and there
// is no colour table. A table, when present, stands between this and the generator group.
const std::string kEntete = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}";
const std::string kGenerateur = "{\\*\\generator Quorix 23.0.18.0;}";

// The body of a document without colours or fonts of its own.
std::string sCorps(const std::string& sHTML) {
    const std::string s = sRTF(sHTML);
    const size_t i = s.find(kGenerateur);
    if (i == std::string::npos || s.empty()) return "(no document)";
    // The final - 1 removes the brace that closes the whole document, so "<font>x</font>" leaves
    // just "{x}".
    return s.substr(i + kGenerateur.size(), s.size() - i - kGenerateur.size() - 1);
}

// Groups balance, never close the document before its end, and the last byte closes it.
std::string sStructure(const std::string& s) {
    // Returns a description instead of a bool, so that a failed comparison says what broke: "open
    // 2" means two groups were left unclosed. An empty string counts as "ok", so callers that need
    // output must test for it themselves.
    int nProfondeur = 0;
    for (size_t i = 0; i < s.size(); i++) {
        const char c = s[i];
        if (c == '\\') {
            i++;
            continue;
        }
        if (c == '{') nProfondeur++;
        // Depth zero is allowed only on the last byte; a document closed earlier would leave the
        // rest of its text outside the RTF.
        if (c == '}' && --nProfondeur == 0 && i + 1 != s.size()) return "closed at " + std::to_string(i);
        if (nProfondeur < 0) return "negative";
    }
    return nProfondeur == 0 ? "ok" : "open " + std::to_string(nProfondeur);
}

struct stCAS {
    const char* pszHTML;
    const char* pszAttendu;
};

} // namespace

TEST(HTMLVersTexte, Cas) {
    const stCAS tab[] = {
        {"a<br>b", "a\r\nb"},
        {"<p>a</p><p>b</p>", "a\r\n\r\nb"},
        {"<p>  a  b  </p>", "a b"},
        {"a<br>   b", "a\r\nb"},
        {"x <b> y </b> z", "x y z"},
        {"<pre>a\r\n  b</pre>", "a\r\n  b"},
        {"<ul><li>a</li><li>b</li></ul>", "a\r\n\tb"},
        {"<ul><li>a<ul><li>b</li></ul></li></ul>c", "a\r\n\r\n\t\tb\r\n\t\tc"},
        {"<table><tr><td>1</td><td>2</td></tr></table>", "1\t2"},
        {"<dl><dt>a<dd>b<dt>c</dl>", "a\r\n\tb\r\nc"},
        {"<head><title>T</title></head>x", "x"},
        {"<style>p { color: red }</style>x", "x"},
        {"<script>var a = 1;</script>x", "x"},
        {"<button>no</button><select><option>no</option></select>x", "x"},
        {"<button><b>yes</b></button>", "yes"},
        {"<p><input>Hello</p>", ""},
        {"<span style=\"text-transform: capitalize\">one two three</span>", "One Two Three"},
        {"<span style=\"text-transform: uppercase\">caf\xE9</span>", "CAF\xC3\x89"},
        // Nearest first, the outermost has the last word.
        {"<div style=\"text-transform:uppercase\"><span style=\"text-transform:lowercase\">Ab</span></div>", "AB"},
        {"<div style=\"text-transform:capitalize\"><b style=\"text-transform:lowercase\">ONE TWO</b></div>", "One Two"},
        {"<div style=\"text-transform:lowercase\"><b style=\"text-transform:capitalize\">oNE tWO</b></div>", "one two"},
        {"x&nbsp;", "x\xC2\xA0"},
        {"  &nbsp;x  ", "\xC2\xA0x"},
        {"a<img src=x>b<a href=y>c</a>d", "abcd"},
        {"<pre>a\r\nb</pre>", "a\r\nb"},
        {"<ul><li><pre>a\r\nb</pre></li></ul>", "a\r\n\tb"},
    };
    // Breaks and indentation at the two ends are trimmed: two paragraphs give one blank line
    // between them and nothing after "b", and the first list item loses its tab while the second
    // keeps it. A no-break space is content and survives, even next to blanks that go.
    for (const stCAS& c : tab) EXPECT_EQ(sTexte(c.pszHTML), c.pszAttendu) << c.pszHTML;
}

TEST(HTMLVersTexte, Modes) {
    // Mode 1 ends a paragraph with a single line break where mode 0 leaves a blank line.
    EXPECT_EQ(sTexte("<p>a</p><p>b</p>", 1), "a\r\nb");
    // In this mode the image leaves three spaces and the end of the link leaves one; mode 0 writes
    // "abcd" for the same input.
    EXPECT_EQ(sTexte("a<img src=x>b<a href=y>c</a>d", 1), "a   bc d");
    // Mode 2 keeps the blank after a break, which mode 0 drops.
    EXPECT_EQ(sTexte("a<br> b", 2), "a\r\n b");
    EXPECT_EQ(sTexte("a<br> b", 0), "a\r\nb");
}

TEST(HTMLVersTexte, CharsetMeta) {
    const std::string sHead1252 = "<head><meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\"></head>";
    const std::string sHeadUtf8 = "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\"></head>";
    EXPECT_EQ(sTexte(sHead1252 + "caf\xE9"), "caf\xC3\xA9");
    // UTF-8 only with the option word.
    EXPECT_EQ(sTexte(sHeadUtf8 + "caf\xC3\xA9", 0, 0), "caf\xC3\x83\xC2\xA9");
    // With the option, C3 A9 is read as one character. Without it, as above, each byte is read as
    // 1252 and gives two characters, hence four bytes of UTF-8.
    EXPECT_EQ(sTexte(sHeadUtf8 + "caf\xC3\xA9", 0, 1), "caf\xC3\xA9");
    // Texts before the HEAD keep the earlier code page.
    EXPECT_EQ(sTexte("\xC6<head><meta http-equiv=Content-Type content=\"charset=koi8-r\"></head>\xC6"),
              "\xC3\x86\xD0\x96");
}

// Byte C6 shows which code page was in force when it was read: in 1252 it is U+00C6, UTF-8 C3 86,
// and in koi8-r it is U+0416, UTF-8 D0 96. A row holding both results proves that the switch
// happens at the META and does not reach back.
TEST(HTMLVersTexte, CharsetMetaHTML5) {
    struct {
        const char* pszHTML;
        DWORD dwOptions;
        const char* pszAttendu;
    } const kCas[] = {
        {"<meta charset=\"utf-8\"><p>caf\xC3\xA9</p>", 1, "caf\xC3\xA9"},
        {"<head><meta charset=UTF-8></head>caf\xC3\xA9", 1, "caf\xC3\xA9"},
        {"<head><title>t</title><meta charset=\"utf-8\"></head>caf\xC3\xA9", 1, "caf\xC3\xA9"},
        // UTF-8 only with the option word, as for the Content-Type form.
        {"<meta charset=\"utf-8\"><p>caf\xC3\xA9</p>", 0, "caf\xC3\x83\xC2\xA9"},
        {"<meta charset=koi8-r>\xC6", 0, "\xD0\x96"},
        // Text before the META keeps the earlier code page; an unknown name changes nothing.
        {"\xC6<meta charset=koi8-r>\xC6", 0, "\xC3\x86\xD0\x96"},
        {"<meta charset=x-unknown>\xC6", 0, "\xC3\x86"},
        // In the body only the charset form counts.
        {"<meta http-equiv=Content-Type content=\"charset=koi8-r\">\xC6", 0, "\xC3\x86"},
    };
    for (const auto& c : kCas) EXPECT_EQ(sTexte(c.pszHTML, 0, c.dwOptions), c.pszAttendu) << c.pszHTML;
    // The decoding belongs to the parse, so the RTF writer sees the same character: U+0416 is 1046
    // in decimal, and 1252 has no byte for it.
    EXPECT_NE(sRTF("<meta charset=koi8-r>\xC6").find("\\u1046?"), std::string::npos);
}

TEST(HTMLVersTexte, ListesProfondes) {
    // The indentation stops growing: otherwise nested lists and breaks give a square output.
    std::string s;
    // 5000 levels with 5000 lines would need 25 million tabs if the indentation followed the
    // depth.
    for (int i = 0; i < 5000; i++) s += "<ul>";
    for (int i = 0; i < 5000; i++) s += "<br>x";
    const std::string r = sTexte(s);
    // A line is at most the capped tabs plus CR, LF and "x"; the 4 leaves one byte to spare for
    // each.
    EXPECT_LT(r.size(), size_t(5000) * (CHtmlVersTexteVisiteur::kNiveauMaxIndentation + 4));
    // A line break, exactly 64 tabs and the text: the cap is really reached, not merely respected.
    EXPECT_NE(r.find(std::string("\r\n") + std::string(64, '\t') + "x"), std::string::npos);
}

TEST(HTMLVersRTF, DocumentDeBase) {
    EXPECT_EQ(sRTF("<b>x</b>", 1252),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Times New Roman;}}"
              "{\\*\\generator Quorix 23.0.18.0;}{}{\\b\\f0 x}{\\f0 }}");
    // The empty entry before the first semicolon is colour 0, the default, so the first colour of
    // the document is \cf1. Fonts have no such entry and start at \f0.
    EXPECT_EQ(sRTF("<font color=red>x</font>"),
              kEntete + "{\\colortbl;\\red255\\green0\\blue0;}" + kGenerateur + "{}{\\cf1\\f0 x}{\\f0 }}");
    // Faces are matched without regard to case: "Arial" and "arial" share one entry, spelled as
    // first met. Once the document names a face, the default font no longer appears.
    EXPECT_EQ(sRTF("<font face=Arial>x</font><font face=arial>y</font>"),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fcharset0 Arial;}}" + kGenerateur +
                  "{}{\\f0 x}{\\f0 }{\\f0 y}{\\f0 }}");
    // The 41 characters stop just before the font number, so this checks only the code page and
    // the start of the font table.
    EXPECT_EQ(sRTF("x", 1251).substr(0, 41), "{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f");
    // Character set 204 is the Cyrillic one, which goes with code page 1251.
    EXPECT_NE(sRTF("x", 1251).find("\\fcharset204 Times"), std::string::npos);
}

TEST(HTMLVersRTF, Corps) {
    // Text runs are flat sibling groups: a change of format closes the current group and opens
    // another, which is why a document that starts with a formatted element begins with an empty
    // "{}". An element that sets nothing, such as a FONT without attributes, opens none. \fs
    // counts half points: H1 gives 48, or 24 points, size 9 is held to the largest value, 72, and
    // 12px gives 18, or 9 points.
    const stCAS tab[] = {
        {"<i>x</i><u>y</u><s>z</s>", "{}{\\i\\f0 x}{\\f0 }{\\ul\\f0 y}{\\f0 }{\\strike\\f0 z}{\\f0 }"},
        {"<strong>a<b>b</b>c</strong>", "{}{\\b\\f0 a}{\\b\\f0 b}{\\f0 c}"},
        {"<p align=justify>x", "{}{\\qj\\f0 x}"},
        {"<p align=right>x<p align=Center>y", "{}{\\qr\\f0 x\\line \\line }{\\f0 y}"},
        {"<h1>T</h1>x", "{}{\\b\\fs48\\f0 T}{\\f0 \\line \\line x}"},
        {"<div><h6>T</h6></div>", "{}{\\f0 }{\\b\\fs15\\f0 T}{\\f0 \\line \\par }"},
        {"<font size=9>x</font>", "{}{\\fs72\\f0 x}{\\f0 }"},
        {"<font size=+1>x</font>", "{}{\\fs18\\f0 x}{\\f0 }"},
        {"<font size=\"+1\">x</font><font size=\"+1\">y</font>", "{}{\\fs28\\f0 x}{\\f0 }{\\fs36\\f0 y}{\\f0 }"},
        {"<font size=0>x</font><font size=abc>y</font><font size=-4>z</font>",
         "{}{\\fs18\\f0 x}{\\f0 }{\\fs24\\f0 y}{\\f0 }{\\fs18\\f0 z}{\\f0 }"},
        {"<font>x</font>", "{x}"},
        {"<a href=x>l</a>", "{{\\field{\\*\\fldinst{HYPERLINK \"x\"}}{\\fldrslt\\cf1\\ul\\f0 l}}}"},
        {"<a name=x>l</a>", "{l}"},
        {"<ul><li>a<li>b</ul>", "{}{\\tab\\f0 a\\line \\tab b\\line \\line }"},
        {"<table><tr><td>1</td><td>2</td></tr></table>z", "{}{\\f0 1\\tab 2\\line z}"},
        {"a<br>b", "{a\\line b}"},
        {"<div>a</div>b", "{}{\\f0 a\\par b}"},
        {"<span style=\"font-weight: bold\">x</span>", "{}{}{\\b\\f0 \\b\\f0 x}{\\f0 }"},
        {"<span style=\"font-style: italic; font-family: Verdana, sans-serif\">x</span>y",
         "{}{}{\\i\\f0 \\i\\f0 x}{\\f0 y}"},
        {"<span style=\"Font: bold 12px Arial\">x</span>", "{}{\\fs18\\f0 x}{\\f0 }"},
        {"<span style=\"Font: bold12px Arial\">x</span>", "{}{\\f0 x}{\\f0 }"},
        {"<span style=\"font: bold 12px Arial\">x</span>", "{}{\\f0 x}{\\f0 }"},
        {"<pre>a\r\nb</pre>", "{a\\line b\\line }"},
        // Braces and backslashes of texts are escaped.
        {"{a}\\b", "{\\{a\\}\\\\b}"},
        {"<pre>{\\}</pre>", "{\\{\\\\\\}\\line }"},
    };
    for (const stCAS& c : tab) EXPECT_EQ(sCorps(c.pszHTML), c.pszAttendu) << c.pszHTML;
}

TEST(HTMLVersRTF, CouleursEtLiens) {
    const std::string s1 = sRTF("<span style=\"background-color:yellow; color:blue\">x</span>");
    // The table follows the order in which the writer asks for colours, not the order in the
    // style: the text colour is entry 1 although the background is written first.
    EXPECT_NE(s1.find("{\\colortbl;\\red0\\green0\\blue255;\\red255\\green255\\blue0;}"), std::string::npos) << s1;
    EXPECT_NE(s1.find("{\\cf1\\highlight2\\f0 x}"), std::string::npos) << s1;

    const std::string s2 = sRTF("<a href=\"c:\\x\">l</a>");
    // The backslash of the target is doubled, since a single one would start an RTF control word.
    EXPECT_NE(s2.find("{\\field{\\*\\fldinst{HYPERLINK \"c:\\\\x\"}}{\\fldrslt\\cf1\\ul\\f0 l}}"), std::string::npos) << s2;
    // A link brings its own blue into the table even when the document names no colour.
    EXPECT_NE(s2.find("{\\colortbl;\\red0\\green0\\blue255;}"), std::string::npos) << s2;

    // Colours by hex, rgb() and name; one table entry per colour.
    const std::string s3 = sRTF("<font color=#FF8000>a</font><font color=\"rgb(255, 128,0)\">b</font>"
                                "<font color=Bisque>c</font><font color=nosuch>d</font><font color=\"rgb(1 2 3)\">e</font>");
    EXPECT_NE(s3.find("{\\colortbl;\\red255\\green128\\blue0;\\red255\\green228\\blue196;}"), std::string::npos) << s3;
    // The hex and rgb() forms of the same colour share \cf1. An unknown name, or an rgb() without
    // commas, gives a run with no \cf and adds nothing to the table.
    EXPECT_NE(s3.find("{\\cf1\\f0 a}{\\f0 }{\\cf1\\f0 b}{\\f0 }{\\cf2\\f0 c}{\\f0 }{\\f0 d}{\\f0 }{\\f0 e}"),
              std::string::npos)
        << s3;

    // Numbers saturate: low bytes of the largest values, the largest size.
    const std::string s4 = sRTF("<font color=\"rgb(99999999999,-99999999999, 256)\" size=99999999999>x</font>"
                                "<span style=\"Font: 99999999999px Arial\">y</span>");
    // The first number saturates at 2147483647, hex 7FFFFFFF, whose low byte is 255; the second at
    // hex 80000000, low byte 0; 256 is hex 100, low byte 0 as well.
    EXPECT_NE(s4.find("\\red255\\green0\\blue0;"), std::string::npos) << s4;
    EXPECT_NE(s4.find("\\fs72\\cf1"), std::string::npos) << s4;
    // The pixel size is held at the largest int after the conversion to half points too, instead
    // of wrapping to a negative size.
    EXPECT_NE(s4.find("\\fs2147483647"), std::string::npos) << s4;
}

TEST(HTMLVersRTF, TextesHostilesRestentBienFormes) {
    // Faces lose what could end their entry; a quote of a link target becomes %22.
    const std::string s1 = sRTF("<font face=\"a{b}\\c;d\x01\">x</font>");
    // Braces, the backslash, the semicolon that ends a font entry and the control byte are
    // dropped; the letters stay.
    EXPECT_NE(s1.find("{\\fonttbl{\\f0\\fcharset0 abcd;}}"), std::string::npos) << s1;
    // The scanner lets no '"' into a value: a tree made by hand carries one.
    {
        char16_t szA[] = u"a", szHref[] = u"href", szTexte[] = u"l";
        CHtmlRacine clRacine;
        auto* pListe = new CHtmlListeAttributs;
        pListe->vAjoute(new CHtmlAttribut(szHref, u"a\"b{c}\\"));
        auto* pA = new CHtmlBaliseOuvrante(szA, pListe);
        clRacine.bAjouteEnfant(pA, nullptr);
        pA->bAjouteEnfant(new CHtmlTexte(szTexte), nullptr);
        CHtmlVersRTFVisiteur v(1252, 1252, 0);
        // The walk fills the visitor; the document can be collected only after it.
        clRacine.nAccepte(&v);
        CXYStringA s;
        v.vGetResultat(&s);
        const std::string s2(s.psz());
        // A raw quote would end the HYPERLINK argument early. Braces and the backslash are escaped
        // as in ordinary text.
        EXPECT_NE(s2.find("HYPERLINK \"a%22b\\{c\\}\\\\\"}}"), std::string::npos) << s2;
        EXPECT_EQ(sStructure(s2), "ok");
    }
    // Nothing is left of this face once its braces are removed, so the default font takes its
    // place.
    const std::string s3 = sRTF("<font face=\"{}\">x</font>");
    EXPECT_NE(s3.find("Times New Roman"), std::string::npos) << s3;

    // Only the structure is checked here. Stray braces come in through text, link targets and
    // faces, and tags are closed in the wrong order or never opened, yet the groups must still
    // pair up.
    for (const char* psz : {"}}}}x{{{", "<b>}</b>{", "<a href=\"}}}\">{</a>", "<font face=\"}\">}</font>",
                            "<span style=\"font-family: }{\">x</span>", "<pre>\\</pre>}", "<a href=\\>\\</a>",
                            "<h1>a<table><tr><td>b</h1>c</table>", "</font></span></div></h1></b></a>x",
                            "<ul><ul><li>a</ul><dd>b</ul></ul>c<br>"})
        EXPECT_EQ(sStructure(sRTF(psz)), "ok") << psz;
}

TEST(HTMLVersRTF, CaracteresHorsCodePage) {
    // The ANSI code page (1252) holds é; Cyrillic and characters above U+FFFF become \uN?.
    EXPECT_EQ(sCorps("caf\xE9"), "{caf\xE9}");
    // The euro sign, 8364, has a byte in 1252, hex 80, and is written as that byte; 1046 has none
    // and is escaped.
    EXPECT_EQ(sCorps("&#1046;&#8364;"), "{\\u1046?\x80}");
    EXPECT_EQ(sCorps("&#55357;&#56832;"), "{\\u-10179?\\u-8704?}");
    EXPECT_EQ(sCorps("&#40000;"), "{\\u-25536?}");
    // A document in 1251 read through the 1252 ANSI code page.
    EXPECT_EQ(sCorps("<html>\xC6</html>").find("\\u"), std::string::npos);
    // Input and output code pages are independent: the bytes are read as Cyrillic through 1251,
    // then escaped because the target is still 1252.
    const std::string s = sRTF("\xC6\xE8", -1, 0, 1251);
    EXPECT_NE(s.find("{\\u1046?\\u1080?}"), std::string::npos) << s;
}

TEST(HTMLVersRTF, CodePagesDesOctets) {
    std::string s;
    // The length counts UTF-16 units, so the last character counts for two. vAjoute appends to s,
    // hence the clear() before each new case.
    COctetsRTF(1252).vAjoute(u"a\u00e9\u0416\U0001F600", 5, s);
    EXPECT_EQ(s, "a\xE9\\u1046?\\u-10179?\\u-8704?");
    s.clear();
    COctetsRTF(65001).vAjoute(u"a\u00e9\u0416\U0001F600", 5, s);
    EXPECT_EQ(s, "a\xC3\xA9\xD0\x96\xF0\x9F\x98\x80");
    s.clear();
    const char16_t szSeul[] = {u'a', 0xD800, u'b', 0xDC00, 0};
    COctetsRTF(65001).vAjoute(szSeul, 4, s);
    // A surrogate without its partner has no UTF-8 form, so it is escaped even for this target:
    // D800 is 55296, minus 65536 gives -10240.
    EXPECT_EQ(s, "a\\u-10240?b\\u-9216?");
    s.clear();
    COctetsRTF(1251).vAjoute(u"\u0416\u00e9", 2, s);
    // The reverse of 1252: here the Cyrillic letter has a byte and the accented Latin one does
    // not.
    EXPECT_EQ(s, "\xC6\\u233?");
    // Shift_JIS: a trail byte may be 0x5C ('\'); every byte of a two-byte character is escaped.
    s.clear();
    COctetsRTF(932).vAjoute(u"\u8868x", 2, s);
    EXPECT_EQ(s, "\\'95\\'5cx");
}

TEST(HTMLVersRTF, CodePageAnsiDuRuntime) {
    qxrt_FixeCodePage(1251);
    const std::string s = sRTF("\xC6&#233;");
    // The setting outlives the call, and the other tests count on 1252, so it is put back before
    // anything is checked.
    qxrt_FixeCodePage(1252);
    EXPECT_NE(s.find("\\ansicpg1251"), std::string::npos);
    EXPECT_NE(s.find("{\xC6\\u233?}"), std::string::npos) << s;
}

TEST(HTMLVersRTF, MemoireRefusee) {
    // Whatever request fails, the output is a well-formed document or nothing.
    const std::string sHTML = "<h1>T</h1><font face=Arial color=red size=5>x<a href=y>l</a></font><ul><li>a</ul>";
    const std::string sComplet = sRTF(sHTML);
    // Each round lets the failure strike later. The loop ends once the output equals the one made
    // without failures, as no request was then refused; 200 only bounds it.
    for (int n = 0; n < 200; n++) {
        CAnalyseurHTML cl(nullptr, 0);
        ASSERT_TRUE(cl.bAnalyse(sHTML.data(), int(sHTML.size()), -1));
        CXYStringA s;
        {
            // The inner block limits the failures to the writing: the parse before it and the copy
            // of the result after it must succeed.
            CEchecTasApres echec(n);
            cl.vGenereRTF(&s, -1);
        }
        const std::string r(s.psz(), size_t(s.nLongueur()));
        EXPECT_TRUE(r.empty() || sStructure(r) == "ok") << n << ": " << r;
        // Reaching the complete text means that later rounds would add nothing.
        if (r == sComplet) break;
    }
}

// Inputs that nest or repeat 200,000 times: both writers walk without recursion and stay
// linear (a per-text climb for text-transform, a scan of the font or colour list per run
// or a quadratic indentation would not finish).
TEST(EcrivainsProfondeur, ImbricationsEtRepetitions) {
    // Deep enough that one stack frame per level would be likely to exhaust the stack.
    constexpr int kN = 200000;
    auto sRepete = [](const std::string& s, int n) {
        std::string r;
        r.reserve(s.size() * size_t(n));
        for (int i = 0; i < n; i++) r += s;
        return r;
    };
    // Each row strains another part: open formats, relative sizes, nested text-transform, links,
    // capped list indentation, preformatted line ends, headings closed in bulk, and tables within
    // tables. The counts are halved or quartered where one repetition opens several elements.
    const std::string tab[] = {
        sRepete("<b>x", kN),
        sRepete("<font size=+1 color=red>x", kN),
        sRepete("<span style=\"text-transform: uppercase; color: blue\">x", kN) + "y",
        sRepete("<div style=\"text-transform:capitalize\"><span style=\"text-transform:lowercase\">a b", kN / 2),
        sRepete("<a href=u>x", kN),
        sRepete("<ul><li>", kN) + sRepete("<br>x", kN),
        sRepete("<pre>", kN) + sRepete("a\r\nb", kN),
        sRepete("<dd>", kN) + "x<br>y",
        sRepete("<h1>", kN) + sRepete("</h1>", kN),
        sRepete("<table><tr><td>", kN / 4),
        "<div>" + sRepete("<b>", kN) + sRepete("</b>", kN) + "</div>",
    };
    int i = 0;
    for (const std::string& s : tab) {
        CAnalyseurHTML cl(nullptr, 0);
        // The row number is reported instead of the input, which can be megabytes long.
        ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1)) << i;
        CXYStringW sTexte;
        cl.vGenereTexte(&sTexte, 0);
        CXYStringA sRTF;
        cl.vGenereRTF(&sRTF, -1);
        EXPECT_EQ(sStructure(std::string(sRTF.psz(), size_t(sRTF.nLongueur()))), "ok") << i;
        // Ties the output to the input size: a cost per level on each line would go far beyond 80
        // bytes per input byte.
        EXPECT_LT(size_t(sRTF.nLongueur()), s.size() * 80) << i;
        i++;
    }
}

TEST(EcrivainsProfondeur, PolicesEtCouleursNombreuses) {
    // Every face and colour new: the lists grow, lookups stay constant.
    std::string s;
    // The colours run from 100000 to 199999, so each is a distinct string of six valid hex digits,
    // and no face or colour repeats.
    for (int i = 0; i < 100000; i++)
        s += "<font face=F" + std::to_string(i) + " color=#" + std::to_string(100000 + i) + ">x</font>";
    CAnalyseurHTML cl(nullptr, 0);
    ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
    CXYStringA sRTF;
    cl.vGenereRTF(&sRTF, -1);
    const std::string r(sRTF.psz(), size_t(sRTF.nLongueur()));
    EXPECT_NE(r.find("{\\f99999\\fcharset0 F99999;}"), std::string::npos);
    // The last run uses the last entry of both lists. The numbers differ by one because fonts
    // count from 0 and document colours from 1.
    EXPECT_NE(r.find("\\cf100000\\f99999 x"), std::string::npos);
    EXPECT_EQ(sStructure(r), "ok");
}
