// Every RTF file of the shared corpus reads through, one test case per file.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "rtf/lecteurrtf.h"
#include "tests/common/corpus_support.h"
#include "tests/common/test_support.h"
#include "tests/rtf/enregistreur_rtf.h"

namespace {

class CorpusLecteurRTF : public testing::TestWithParam<std::string> {};

TEST_P(CorpusLecteurRTF, LitJusquAuBout) {
    const std::string s = qxtest::sLitFichier(GetParam());
    ASSERT_FALSE(s.empty());
    // Steered as the producers steer it, and left to itself (everything is text and words);
    // in place, and through the file object in odd blocks (blocks shorter than the longest word
    // keep every word off the reader's road for words that lie whole in its buffer).
    std::string sJournalDirect;
    for (int nCas = 0; nCas < 4; nCas++) {
        qxtest::CEnregistreurRTF clEnr;
        const bool bPilote = nCas != 1;
        clEnr.bPilote = bPilote;
        qxtest::CLecteurParBlocs clParBlocs(nCas == 3 ? 47 : 997);
        CLecteurRTFEx clDirect;
        CLecteurRTFEx& clLecteur = nCas >= 2 ? clParBlocs : clDirect;
        clLecteur.vAjouteTraiteRTF(&clEnr);
        ASSERT_TRUE(clLecteur.bSetBuffer(s.data(), int(s.size())));
        EXPECT_EQ(clLecteur.bLit(), 1) << GetParam() << (bPilote ? " (steered)" : "");
        ASSERT_FALSE(clEnr.tabJournal.empty());
        EXPECT_EQ(clEnr.tabJournal.back(), "fin");
        // Every word reached its consumer with its own length and keys.
        EXPECT_EQ(std::count(clEnr.tabJournal.begin(), clEnr.tabJournal.end(), "!cle"), 0) << GetParam();
        if (nCas == 0) sJournalDirect = clEnr.sJournal();
        if (nCas >= 2) {
            EXPECT_TRUE(clEnr.sJournal() == sJournalDirect) << "blocks differ";
        }
    }
}

using qxtest::tabFichiersRTF;

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusLecteurRTF, testing::ValuesIn(tabFichiersRTF()), qxtest::sNomCasChemin);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusLecteurRTF);

} // namespace

namespace {

// Destinations of real documents: hyperlink targets after formatting words, picture data.
TEST(CorpusLecteurRTF, DestinationsReelles) {
    auto tabLit = [](const std::string& sFichier) {
        const std::string s = qxtest::sLitFichier(qxtest::sCorpus() + sFichier);
        qxtest::CEnregistreurRTF clEnr;
        clEnr.bPilote = true;
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clEnr);
        EXPECT_TRUE(clLecteur.bSetBuffer(s.data(), int(s.size())));
        EXPECT_EQ(clLecteur.bLit(), 1);
        std::vector<std::string> tab;
        for (const std::string& e : clEnr.tabJournal)
            if (e.rfind("lien:", 0) == 0 || e.rfind("image[", 0) == 0) tab.push_back(e.substr(0, 40));
        return tab;
    };
    ASSERT_FALSE(qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf").empty()) << "no corpus";
    EXPECT_EQ(tabLit("/rtf/striprtf/rtf/hyperlinks.rtf"),
              (std::vector<std::string>{"lien:https://www.wikipedia.org", "lien:duckduckgo.com/"}));
    EXPECT_EQ(tabLit("/rtf/striprtf/rtf/mac_textedit_hyperlink.rtf"),
              (std::vector<std::string>{"lien:striprtf.dev", "lien:http://github.com/joshy/striprtf"}));
    std::vector<std::string> tabImages = tabLit("/rtf/rtfjs/simplepng/source.rtf");
    ASSERT_EQ(tabImages.size(), 1u);
    EXPECT_EQ(tabImages[0].substr(0, 6), "image[");
}

} // namespace
