// Real documents and the html5lib tree-construction inputs: each parses to a tree or to a
// syntax error with its message, and the tree can be walked and destroyed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "html/analyseur.h"
#include "tests/common/corpus_support.h"
#include "tests/common/test_support.h"
#include "tests/html/arbre_support.h"

namespace {

void vAnalyse(const std::string& s) {
    for (int nCodePage : {-1, 65001}) {
        CAnalyseurHTML cl(nullptr, 0);
        const bool b = cl.bAnalyse(s.data(), int(s.size()), nCodePage);
        // Nothing to parse: an empty input or one that starts with a NUL byte must be refused, and
        // no tree is expected from it.
        if (s.empty() || s[0] == 0) {
            EXPECT_FALSE(b);
            continue;
        }
        // Checked before the result, so that running out of memory is not mistaken for a syntax
        // error.
        ASSERT_FALSE(cl.bMemoireEpuisee());
        if (!b) {
            EXPECT_FALSE(cl.sGetErreur().bVide()) << s;
            EXPECT_GE(cl.nGetLigneErreur(), 0);
        }
        // Holds after a syntax error too: what was read up to then remains as a tree. The dump
        // below is discarded; walking all of it is the test.
        ASSERT_NE(cl.pGetRacine(), nullptr);
        qxtest::CVidageHTML::sVide(cl.pGetRacine());
    }
}

std::vector<std::string> tabFichiersCorpus() {
    std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html/html5lib/tree-construction", ".dat");
    // The empty suffix lists files whatever their extension, so the expected .txt renderings and
    // the licence are dropped here. The size test keeps size() - 4 from wrapping around on a short
    // path.
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html/inscriptis", ""))
        if (s.find("LICENSE") == std::string::npos && s.size() > 5 && s.compare(s.size() - 4, 4, ".txt") != 0) tab.push_back(s);
    return tab;
}

class CorpusHTML : public testing::TestWithParam<std::string> {};

// The index keeps names unique when two files share folder and stem.
std::string sNomCas(const testing::TestParamInfo<std::string>& info) {
    return qxtest::sIdentifiant(std::filesystem::path(info.param).parent_path().filename().string() + "_" +
                                std::filesystem::path(info.param).stem().string()) +
           "_" + std::to_string(info.index);
}

} // namespace

TEST_P(CorpusHTML, AnalyseSansIncident) {
    const std::string& sFichier = GetParam();
    if (qxtest::bFichierDat(sFichier)) {
        std::vector<std::string> tab = qxtest::tabEntreesDat(sFichier);
        EXPECT_FALSE(tab.empty());
        for (const std::string& s : tab) vAnalyse(s);
    } else {
        vAnalyse(qxtest::sLitFichier(sFichier));
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, CorpusHTML, testing::ValuesIn(tabFichiersCorpus()), sNomCas);

// A lower bound, so that a missing or partial corpus fails instead of just running fewer cases.
TEST(CorpusHTML, Present) { EXPECT_GE(tabFichiersCorpus().size(), 58u + 40u); }
