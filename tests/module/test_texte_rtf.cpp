// Text to RTF written straight against the road it stands for (text to HTML, then that HTML
// to RTF, both through the function table): byte for byte, over generated texts and the
// corpus files, under several runtime code pages, languages and text modes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/texte.h"
#include "host/texte_hote.h"
#include "host/vm_player.h"
#include "html/texte_rtf.h"
#include "platform/runtime/qxruntime.h"
#include "rtf/charset.h"
#include "tests/common/test_support.h"
#include "tests/module/vm_aide.h"

namespace {

using A = qxvm::stARGUMENT;

struct stREGLAGE {
    int nCodePage; // the runtime's ANSI code page
    int nLangue;
    int nModeTexte;
};

constexpr stREGLAGE kReglages[] = {
    {1252, 0, 0}, {1252, 0, 1}, {1251, 0, 0}, {1250, 0, 2}, {1253, 0, 1}, {932, 0, 0}, {1252, 204, 0},
};

// Pieces the generated texts are made of: blanks and breaks of every kind, markup and RTF
// characters, references in the text itself, Latin-1, 1252's own characters, other scripts,
// surrogates paired and alone, controls.
const std::vector<std::u16string>& tabMorceaux() {
    static const std::vector<std::u16string> tab = {
        u"a", u"Bonjour", u"x1;", u"Lorem ipsum dolor sit amet, consectetur", u"abcdefghijklmnopq",
        u"b c d e f g h i j", u" ", u"  ", u"   ", u"    ", u"\t", u" \t ", u"\r\n", u"\r", u"\n", u"\v",
        u"\r\r\n", u"\n\r", u"&", u"<", u">", u"\"", u"'", u"&amp;", u"&#65;", u"&nbsp;", u"\\", u"{", u"}",
        u"\u00e9", u"\u00e0", u"\u00e7", u"\u00a0", u"\u00b0", u"\u00ff", u"\u0080", u"\u0081", u"\u0097",
        u"\u009f", u"\u20ac", u"\u2019", u"\u201c", u"\u2122", u"\u00ab", u"\u0416", u"\u03a9", u"\u05d0",
        u"\u4e2d", u"\u3042", u"\ufffd", u"\uffff", u"\U0001F600", u"\U00010000", u"\U0001007B", u"\U0001000D",
        u"\U00010020", u"\U00010009", u"\U0001000A", u"\U0010FFFF", u"\xD800", u"\xDC00", u"\x01", u"\x0C",
        u"\x1F", u"\x7F", u"0", u"#", u";",
    };
    return tab;
}

std::u16string sTexteAuHasard(std::mt19937& g, size_t nMorceaux) {
    const auto& tab = tabMorceaux();
    std::u16string s;
    for (size_t i = 0; i < nMorceaux; i++) s += tab[g() % tab.size()];
    return s;
}

class TexteRTF : public qxtest::CAvecJoueur {
protected:
    void vRegle(const stREGLAGE& r) {
        qxrt_FixeCodePage(r.nCodePage);
        qxrt_FixeLangue(r.nLangue);
        m_clJoueur.vFixeModeTexte(r.nModeTexte);
        m_clJoueur.vFixeFlagContexte(0);
    }
    // Compares the road with text to HTML then HTML to RTF; answers whether the straight
    // writer took the text itself.
    bool bCompare(const stREGLAGE& r, const std::u16string& s) {
        const qxvm::stRESULTAT stHTML = appelle(3, {A::texteW(s)});
        std::string sAttendu;
        if (!stHTML.sTexteW.empty()) sAttendu = appelle(5, {A::valeurW(stHTML.sTexteW)}).sOctets;
        const qxvm::stRESULTAT st = appelle(13, {A::texteW(s)});
        EXPECT_EQ(st.sOctets, sAttendu) << "code page " << r.nCodePage << ", mode " << r.nModeTexte << ", text "
                                        << testing::PrintToString(s);
        // The straight writer as the road calls it (for language 0 only), outside a call: the
        // text mode's pages.
        if (r.nLangue != 0) return false;
        const bool bUTF8 = r.nModeTexte != 1 && r.nModeTexte != 2;
        const int nSource = bUTF8 ? kCodePageUTF8 : nCodePageReel(nCodePageFromCharset(0));
        const int nCible = bUTF8 ? kCodePageUTF8 : nCodePageReel(kCodePageAnsi);
        CXYStringA sDirect;
        if (!bTexteVersRTFDirect(s.c_str(), s.size(), nSource, nCible, sDirect)) return false;
        EXPECT_EQ(std::string(sDirect.psz(), size_t(sDirect.nLongueur())), sAttendu);
        return true;
    }
};

TEST_F(TexteRTF, GeneratedTextsMatchTheHTMLRoad) {
    std::mt19937 g(27);
    for (const stREGLAGE& r : kReglages) {
        vRegle(r);
        int nDirects = 0;
        for (const char16_t* psz : {u"", u" ", u"\r\n", u"  a  ", u"\t\tb\t\t", u"\u00e9", u"\U0001F600"}) {
            bCompare(r, psz);
        }
        for (int k = 0; k < 400; k++) {
            const std::u16string s = sTexteAuHasard(g, 1 + g() % 40);
            const bool bDirect = bCompare(r, s);
            nDirects += bDirect ? 1 : 0;
            // Only the references that read back as the end of the text, a line end or a
            // blank take the HTML road.
            const bool bRenvoi = s.find(u"\U00010000") != s.npos || s.find(u"\U0001000D") != s.npos ||
                                 s.find(u"\U00010020") != s.npos || s.find(u"\U0001000A") != s.npos;
            if (r.nLangue == 0 && r.nCodePage != 932) {
                EXPECT_EQ(bDirect, !bRenvoi) << testing::PrintToString(s);
            }
        }
        // One long line, past the writer's slices, with a pair across a slice boundary.
        std::u16string sLong(4095, u'a');
        sLong += u"\U0001F600";
        for (int k = 0; k < 3000; k++) sLong += tabMorceaux()[size_t(k) % 6] + u"&\u00e9<\u20ac\t";
        bCompare(r, sLong);
        // A page of two bytes takes the HTML road.
        if (r.nCodePage == 932) {
            EXPECT_EQ(nDirects, 0);
        }
    }
}

TEST_F(TexteRTF, CorpusFilesAsTextMatchTheHTMLRoad) {
    std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html");
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".txt")) tab.push_back(s);
    ASSERT_GT(tab.size(), 20u);
    for (const stREGLAGE& r : {kReglages[0], kReglages[2]}) {
        vRegle(r);
        for (const std::string& sFichier : tab) {
            std::string sOctets = qxtest::sLitFichier(sFichier);
            if (sOctets.size() > (256u << 10)) sOctets.resize(256u << 10);
            bCompare(r, qxhote::sDecodeTexte(sOctets));
        }
    }
}

} // namespace
