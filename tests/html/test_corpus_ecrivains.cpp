// Every HTML document of the corpus, and every html5lib input, converts to text and to RTF
// whose groups balance and close at the last byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/xystring.h"
#include "html/analyseur.h"
#include "tests/common/test_support.h"
#include "tests/html/arbre_support.h"

namespace {

// The #data sections of an html5lib .dat file.
std::vector<std::string> tabDonneesDat(const std::string& sFichier) {
    std::vector<std::string> tab;
    const std::string s = qxtest::sLitFichier(sFichier);
    for (size_t i = 0; (i = s.find("#data\n", i)) != std::string::npos;) {
        if (i > 0 && s[i - 1] != '\n') {
            i += 6;
            continue;
        }
        i += 6;
        const size_t j = s.find("\n#errors\n", i - 1);
        if (j == std::string::npos) break;
        tab.push_back(j > i ? s.substr(i, j - i) : std::string());
        i = j + 1;
    }
    return tab;
}

// "" when the RTF is not empty, its groups balance and the outermost one closes at the last byte.
std::string sDefautStructure(const std::string& s) { return s.empty() ? "empty" : qxtest::sDefautStructure(s); }

void vConvertit(const std::string& sHTML, const std::string& sNom) {
    for (int nCodePage : {-1, 65001}) {
        CAnalyseurHTML cl(nullptr, 1);
        if (!cl.bAnalyse(sHTML.data(), int(sHTML.size()), nCodePage) && cl.pGetRacine() == nullptr) continue;
        CXYStringW sTexte;
        cl.vGenereTexte(&sTexte, 0);
        cl.vGenereTexte(&sTexte, 3);
        CXYStringA sRTF;
        cl.vGenereRTF(&sRTF, -1);
        const std::string s(sRTF.psz(), size_t(sRTF.nLongueur()));
        const std::string sDefaut = sDefautStructure(s);
        if (!sDefaut.empty()) qxtest::sEcritSortie(sNom + ".rtf", s);
        EXPECT_EQ(sDefaut, "") << sNom << " " << nCodePage;
    }
}

std::vector<std::string> tabFichiers() {
    std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html/html5lib/tree-construction", ".dat");
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html/inscriptis", ".html")) tab.push_back(s);
    return tab;
}

class CorpusEcrivains : public testing::TestWithParam<std::string> {};

std::string sNomCas(const testing::TestParamInfo<std::string>& info) {
    std::string s = std::filesystem::path(info.param).stem().string();
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s + "_" + std::to_string(info.index);
}

} // namespace

TEST_P(CorpusEcrivains, TexteEtRTF) {
    const std::string& sFichier = GetParam();
    const std::string sNom = std::filesystem::path(sFichier).stem().string();
    if (sFichier.size() > 4 && sFichier.compare(sFichier.size() - 4, 4, ".dat") == 0) {
        const std::vector<std::string> tab = tabDonneesDat(sFichier);
        EXPECT_FALSE(tab.empty());
        for (size_t i = 0; i < tab.size(); i++) vConvertit(tab[i], sNom + "_" + std::to_string(i));
    } else {
        vConvertit(qxtest::sLitFichier(sFichier), sNom);
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, CorpusEcrivains, testing::ValuesIn(tabFichiers()), sNomCas);

TEST(CorpusEcrivains, Present) { EXPECT_GE(tabFichiers().size(), 58u + 40u); }
