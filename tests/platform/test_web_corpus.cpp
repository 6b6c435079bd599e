// Every HTML document of the corpus and every html5lib input lays out and paints through the
// engine over litehtml without a crash, a hang or a sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/runtime/qxruntime.h"
#include "platform/runtime/unicode.h"
#include "platform/web/qxweb.h"
#include "tests/common/corpus_support.h"
#include "tests/common/test_support.h"
#include "tests/platform/painter_enregistreur.h"

namespace {

std::u16string sUtf16(const std::string& s) {
    IServicesUnicode* pU = static_cast<IGestionnaireUnicode*>(qxrt_GestionnaireUnicode())->pGetServices();
    // The first call, with a null buffer and no capacity, only measures; the second fills a string
    // of exactly that many units.
    std::u16string w(size_t(pU->nDepuisUtf8(s.data(), int(s.size()), nullptr, 0)), u'\0');
    pU->nDepuisUtf8(s.data(), int(s.size()), w.data(), int(w.size()));
    return w;
}

void vPeint(const std::string& sHTML, int nLargeur) {
    std::u16string w = sUtf16(sHTML);
    TVRWebKit::ITVRVue* pVue = qxweb_MoteurLitehtml()->pCreeVue();
    // The view and the painted area share one width and a very large height, so that long pages
    // are painted far down too.
    pVue->vSetTaille(nLargeur, 10000000);
    pVue->bChargeHTML(w.c_str(), int(w.size()), u"");
    qxtest::CPainterEnregistreur p;
    pVue->vPeint(&p, 0, 0, nLargeur, 10000000);
    pVue->vRelease();
    // Each recorded text needs one advance per unit of its string. A failed ASSERT leaves only
    // this function, so the caller goes on with the next document.
    for (const auto& t : p.textes) ASSERT_EQ(t.avances.size(), t.s.size());
}

std::vector<std::string> tabFichiersCorpus() {
    std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html");
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".dat")) tab.push_back(s);
    return tab;
}

class CorpusMoteur : public testing::TestWithParam<std::string> {};


} // namespace

TEST_P(CorpusMoteur, PeintSansIncident) {
    const std::string& sFichier = GetParam();
    if (qxtest::bFichierDat(sFichier)) {
        for (const std::string& s : qxtest::tabEntreesDat(sFichier)) vPeint(s, 600);
    } else {
        // The same page is laid out twice, the second time at 37, where hardly a word fits on a
        // line.
        std::string s = qxtest::sLitFichier(sFichier);
        vPeint(s, 600);
        vPeint(s, 37);
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, CorpusMoteur, testing::ValuesIn(tabFichiersCorpus()), qxtest::sNomCasIndexe);

// Missing files would merely create fewer parameterized cases, so a floor of 107 files makes an
// incomplete corpus fail.
TEST(CorpusMoteur, Present) { EXPECT_GE(tabFichiersCorpus().size(), 47u + 60u); }
