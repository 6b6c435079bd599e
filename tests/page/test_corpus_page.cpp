// Every RTF file of the corpus, given to the page generator as an RTF fragment object, is
// written into a page file that holds together.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "foundation/qxbuffer.h"
#include "tests/common/corpus_support.h"
#include "tests/page/pilote_page.h"

namespace {

// Runs once per corpus path, in flowing then absolute layout: a fresh driver takes the fragment
// and a closing text, and the file it closes is read back for its prefix, structure and that text.
class CorpusPageRTF : public testing::TestWithParam<std::string> {};

// Separators become underscores too, so "sub/a-b.rtf" gives "corpus/sub_a_b.rtf", with no
// subfolder.
std::string sNomSortie(const std::string& sChemin) {
    std::string s = sChemin.substr(qxtest::sCorpus().size() + 1);
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
    return "corpus/" + s;
}

TEST_P(CorpusPageRTF, EcritLaPage) {
    const std::string sRTF = qxtest::sLitFichier(GetParam());
    ASSERT_FALSE(sRTF.empty());
    for (bool bAbsolu : {false, true}) {
        CQXBuffer clContenu;
        ASSERT_TRUE(clContenu.bEcrit(sRTF.data(), sRTF.size()));
        std::string sFichier;
        {
            // The buffer, declared outside this block, outlives the driver given its address.
            qxtest::CPilotePage pilote(sNomSortie(GetParam()) + (bAbsolu ? ".absolu.rtf" : ".rtf"), bAbsolu);
            qxtest::stOBJETPAGE o;
            o.nType = kTypeObjetRTF;
            o.boite = {10000, 10000, 150000, 200000};
            o.pContenu = &clContenu;
            EXPECT_TRUE(pilote.bAjoute(o));
            // Starts below the fragment's box, which ends at 10000 + 200000 = 210000.
            pilote.bTexte({10000, 220000, 50000, 5000}, u"fin de page");
            sFichier = pilote.sFerme();
        }
        // Searching backwards from position 0 can match only at the start.
        ASSERT_EQ(sFichier.rfind("{\\rtf{\\fonttbl{\\f0 }", 0), 0u) << GetParam();
        EXPECT_EQ(qxtest::sDefautStructure(sFichier), "") << GetParam();
        EXPECT_NE(sFichier.find("fin de page"), std::string::npos) << GetParam();
    }
}

using qxtest::tabFichiersRTF;

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusPageRTF, testing::ValuesIn(tabFichiersRTF()), qxtest::sNomCasChemin);
// An empty file list would otherwise make GoogleTest report a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusPageRTF);

} // namespace
