// The corpus as the parameterised tests walk it: its RTF documents, the inputs of the html5lib
// .dat files, and case names gtest accepts.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/test_support.h"

namespace qxtest {

inline std::vector<std::string> tabFichiersRTF() { return tabFichiers(sCorpus() + "/rtf", ".rtf"); }

inline bool bFichierDat(const std::string& sFichier) {
    return sFichier.size() > 4 && sFichier.compare(sFichier.size() - 4, 4, ".dat") == 0;
}

// The #data inputs of one .dat file (the lines up to #errors).
inline std::vector<std::string> tabEntreesDat(const std::string& sFichier) {
    std::vector<std::string> tab;
    const std::string s = sLitFichier(sFichier);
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

// s with every character but letters and digits as '_'.
inline std::string sIdentifiant(std::string s) {
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

// Case names: the path below the corpus, or the file's stem and the case's index.
inline std::string sNomCasChemin(const testing::TestParamInfo<std::string>& info) {
    return sIdentifiant(info.param.substr(sCorpus().size()));
}
inline std::string sNomCasIndexe(const testing::TestParamInfo<std::string>& info) {
    return sIdentifiant(std::filesystem::path(info.param).stem().string()) + "_" + std::to_string(info.index);
}

} // namespace qxtest
