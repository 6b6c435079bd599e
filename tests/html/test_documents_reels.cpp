// What documents from word processors and the web carry and the writers got wrong: processing
// instructions, named references outside the entity table, line ends of preformatted text.
#include <gtest/gtest.h>

#include <string>

#include "tests/html/arbre_support.h"

namespace {

const std::string kGenerateur = "{\\*\\generator Quorix 23.0.18.0;}";

// The RTF body after the document's header.
std::string sCorpsRTF(const std::string& sHTML) {
    const std::string s = qxtest::sHtmlVersRTF(sHTML);
    const size_t i = s.find(kGenerateur);
    if (i == std::string::npos) return "(no document)";
    return s.substr(i + kGenerateur.size(), s.size() - i - kGenerateur.size() - 1);
}

} // namespace

// Word puts <?xml:namespace ...?> in almost every page; PHP and XML declarations are the same
// kind of thing. None reaches the text or the RTF.
TEST(DocumentsReels, InstructionsDeTraitement) {
    struct {
        const char* pszHTML;
        const char* pszTexte;
        const char* pszCorpsRTF;
    } const tab[] = {
        {"<p>a<?xml:namespace prefix = o ns = \"urn:schemas-microsoft-com:office:office\" />b</p>", "ab", "{}{\\f0 ab\\line \\line }"},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><p>x</p>", "x", "{}{\\f0 x\\line \\line }"},
        {"a<o:p></o:p><?php echo 1 ?>b", "ab", "{ab}"},
        {"a<?unfinished", "a", "{a}"},
    };
    for (const auto& c : tab) {
        EXPECT_EQ(qxtest::sHtmlVersTexte(c.pszHTML), c.pszTexte) << c.pszHTML;
        EXPECT_EQ(sCorpsRTF(c.pszHTML), c.pszCorpsRTF) << c.pszHTML;
    }
}

// Line ends of preformatted text as most HTML writers leave them (LF alone, sometimes CR):
// each becomes \line, as CR LF does, and the list indentation follows it.
TEST(DocumentsReels, FinsDeLigneDuTexteBrut) {
    struct {
        const char* pszHTML;
        const char* pszCorpsRTF;
    } const tab[] = {
        {"<pre>one\ntwo</pre>", "{one\\line two\\line }"},
        {"<pre>one\r\ntwo</pre>", "{one\\line two\\line }"},
        {"<pre>one\rtwo</pre>", "{one\\line two\\line }"},
        {"<pre>a\n\nb\r\rc\n\r\nd</pre>", "{a\\line \\line b\\line \\line c\\line \\line d\\line }"},
        {"<textarea>x\ny</textarea>z", "{z}"},
        {"<blockquote>x\ny</blockquote>", "{x\\line y}"},
        {"<ul><li><pre>a\nb</pre></li></ul>", "{}{\\tab\\f0 a\\line \\tab b\\line \\tab }"},
    };
    for (const auto& c : tab) EXPECT_EQ(sCorpsRTF(c.pszHTML), c.pszCorpsRTF) << c.pszHTML;
}

// Names of HTML 4.01 outside the entity table reach the text and the RTF as the numeric
// references to their characters do, an 8-bit RTF target included.
TEST(DocumentsReels, ReferencesNommeesHTML4) {
    struct {
        const char* pszNom;
        const char* pszNumerique;
        const char* pszTexte; // UTF-8
    } const tab[] = {
        {"&rarr;", "&#8594;", "\xE2\x86\x92"},
        {"&zwnj;", "&#8204;", "\xE2\x80\x8C"},
        {"&alpha;", "&#945;", "\xCE\xB1"},
        {"&forall;", "&#8704;", "\xE2\x88\x80"},
        {"&apos;", "&#39;", "'"},
    };
    for (const auto& c : tab) {
        const std::string sNom = std::string("<p>a") + c.pszNom + "b</p>";
        const std::string sNumerique = std::string("<p>a") + c.pszNumerique + "b</p>";
        EXPECT_EQ(qxtest::sHtmlVersTexte(sNom), std::string("a") + c.pszTexte + "b") << c.pszNom;
        for (int nCible : {1252, 1251, 65001})
            EXPECT_EQ(qxtest::sHtmlVersRTF(sNom, nCible), qxtest::sHtmlVersRTF(sNumerique, nCible)) << c.pszNom << " " << nCible;
    }
    EXPECT_EQ(sCorpsRTF("<p>&rarr;</p>"), "{}{\\f0 \\u8594?\\line \\line }");
}
