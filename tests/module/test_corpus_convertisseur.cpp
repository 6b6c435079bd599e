// Every corpus document through the conversion service's roads that read it: RTF through the
// picture rewrite and plain text, HTML through RTF and plain text.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "module/convertisseur.h"
#include "module/entry.h"
#include "tests/common/test_support.h"

namespace {

struct stSUPPRIME {
    void operator()(IConvertisseurHtmlRtf* p) const { delete p; }
};

std::unique_ptr<IConvertisseurHtmlRtf, stSUPPRIME> pConvertisseur() {
    return std::unique_ptr<IConvertisseurHtmlRtf, stSUPPRIME>(static_cast<IConvertisseurHtmlRtf*>(pQueryProxy(1)));
}

// Bytes as units, each byte its own (the service makes them bytes again).
std::u16string sLarge(const std::string& s) {
    std::u16string r;
    for (char c : s) r += char16_t(uint8_t(c));
    return r;
}

// The #data inputs of an html5lib .dat file.
std::vector<std::string> tabEntreesDat(const std::string& s) {
    std::vector<std::string> tab;
    for (size_t i = s.find("#data\n"); i != std::string::npos; i = s.find("\n#data\n", i)) {
        i = s.find('\n', i) + 1;
        const size_t j = s.find("\n#errors", i - 1);
        if (j == std::string::npos) break;
        tab.push_back(j > i ? s.substr(i, j - i) : std::string());
        i = j;
    }
    return tab;
}

std::vector<std::string> tabCorpus() {
    std::vector<std::string> tab;
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus(), ""))
        for (const char* pszFin : {".rtf", ".html", ".htm", ".dat"})
            if (s.size() > std::strlen(pszFin) && s.compare(s.size() - std::strlen(pszFin), std::string::npos, pszFin) == 0)
                tab.push_back(s);
    return tab;
}

class CorpusConvertisseur : public testing::TestWithParam<std::string> {};

std::string sNomCas(const testing::TestParamInfo<std::string>& info) {
    std::string s = std::filesystem::path(info.param).parent_path().filename().string() + "_" +
                    std::filesystem::path(info.param).stem().string();
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s + "_" + std::to_string(info.index);
}

} // namespace

TEST_P(CorpusConvertisseur, SansIncident) {
    const std::string& sChemin = GetParam();
    const std::string s = qxtest::sLitFichier(sChemin);
    auto p = pConvertisseur();
    CXYStringW sW;
    if (sChemin.compare(sChemin.size() - 4, 4, ".rtf") == 0) {
        CXYStringA sA;
        p->vConvertitImagesPNG(s.c_str(), sA);
        // Only pictures change: a document without \pngblip comes back as it was (pictures the
        // display parser does not lay out, in shape properties, stay PNG too).
        if (s.find("\\pngblip") == std::string::npos) EXPECT_EQ(std::string(sA.psz()), std::string(s.c_str()));
        else EXPECT_FALSE(sA.bVide());
        p->vRTFVersTexte(sLarge(s).c_str(), sW);
        return;
    }
    std::vector<std::string> tab;
    if (sChemin.compare(sChemin.size() - 4, 4, ".dat") == 0) tab = tabEntreesDat(s);
    else tab.push_back(s);
    for (const std::string& sHTML : tab) {
        CXYStringW sEntree(sHTML.c_str(), int(sHTML.size()));
        for (int nCodePage : {-1, 65001}) {
            p->vHTMLVersRTF(sEntree.psz(), nCodePage, 0, sW);
            p->vHTMLVersTexte(sEntree.psz(), nCodePage, 0, sW);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, CorpusConvertisseur, testing::ValuesIn(tabCorpus()), sNomCas);

TEST(CorpusConvertisseur, Present) { EXPECT_GE(tabCorpus().size(), 21u + 58u); }
