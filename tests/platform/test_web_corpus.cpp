// Every HTML document of the corpus and every html5lib input lays out and paints through the
// engine over litehtml without a crash, a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/qxruntime.h"
#include "platform/runtime/unicode.h"
#include "platform/web/qxweb.h"
#include "tests/common/test_support.h"
#include "tests/platform/painter_enregistreur.h"

namespace {

std::u16string sUtf16(const std::string& s) {
    IServicesUnicode* pU = static_cast<IGestionnaireUnicode*>(qxrt_GestionnaireUnicode())->pGetServices();
    std::u16string w(size_t(pU->nDepuisUtf8(s.data(), int(s.size()), nullptr, 0)), u'\0');
    pU->nDepuisUtf8(s.data(), int(s.size()), w.data(), int(w.size()));
    return w;
}

// The #data inputs of one .dat file (the lines up to #errors).
std::vector<std::string> tabEntrees(const std::string& sFichier) {
    std::vector<std::string> tab;
    const std::string s = qxtest::sLitFichier(sFichier);
    size_t i = 0;
    while ((i = s.find("#data\n", i)) != std::string::npos) {
        i += 6;
        size_t j = s.find("\n#errors\n", i - 1);
        if (j == std::string::npos) break;
        tab.push_back(j > i ? s.substr(i, j - i) : std::string());
        i = j + 1;
    }
    return tab;
}

void vPeint(const std::string& sHTML, int nLargeur) {
    std::u16string w = sUtf16(sHTML);
    TVRWebKit::ITVRVue* pVue = qxweb_MoteurLitehtml()->pCreeVue();
    pVue->vSetTaille(nLargeur, 10000000);
    pVue->bChargeHTML(w.c_str(), int(w.size()), u"");
    qxtest::CPainterEnregistreur p;
    pVue->vPeint(&p, 0, 0, nLargeur, 10000000);
    pVue->vRelease();
    for (const auto& t : p.textes) ASSERT_EQ(t.avances.size(), t.s.size());
}

std::vector<std::string> tabFichiersCorpus() {
    std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html");
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".dat")) tab.push_back(s);
    return tab;
}

class CorpusMoteur : public testing::TestWithParam<std::string> {};

std::string sNomCas(const testing::TestParamInfo<std::string>& info) {
    std::string s = std::filesystem::path(info.param).stem().string();
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s + "_" + std::to_string(info.index);
}

} // namespace

TEST_P(CorpusMoteur, PeintSansIncident) {
    const std::string& sFichier = GetParam();
    if (sFichier.size() > 4 && sFichier.compare(sFichier.size() - 4, 4, ".dat") == 0) {
        for (const std::string& s : tabEntrees(sFichier)) vPeint(s, 600);
    } else {
        std::string s = qxtest::sLitFichier(sFichier);
        vPeint(s, 600);
        vPeint(s, 37);
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, CorpusMoteur, testing::ValuesIn(tabFichiersCorpus()), sNomCas);

TEST(CorpusMoteur, Present) { EXPECT_GE(tabFichiersCorpus().size(), 47u + 60u); }
