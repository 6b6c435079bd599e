// Every HTML document of the corpus and every html5lib input lays out and paints through the
// HTML display parser over litehtml, and answers its questions, without a crash, a hang or a
// sanitizer report.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "html/parseur_html.h"
#include "tests/common/test_support.h"
#include "tests/html/parseur_html_support.h"

namespace {

std::vector<std::string> tabEntreesDat(const std::string& sFichier) {
    std::vector<std::string> tab;
    const std::string s = qxtest::sLitFichier(sFichier);
    for (size_t i = 0; (i = s.find("#data\n", i)) != std::string::npos;) {
        // Only a "#data" at the start of a line opens a block; one inside a test's own text is
        // skipped.
        if (i > 0 && s[i - 1] != '\n') {
            i += 6;
            continue;
        }
        i += 6;
        // The search starts one byte early because the newline ending "#data" may also be the one
        // before "#errors". For an empty block j is then i - 1, and the j > i test below yields an
        // empty string instead of a negative length.
        const size_t j = s.find("\n#errors\n", i - 1);
        if (j == std::string::npos) break;
        tab.push_back(j > i ? s.substr(i, j - i) : std::string());
        // Resumes after the newline, so the next "#data" is seen with a line end before it.
        i = j + 1;
    }
    return tab;
}

// Parses at the width, asks the height, a search and the fit count, and pages a few slices.
void vParcourt(const std::string& sOctets, int nLargeur, bool bPages) {
    auto* d = new qxtest::CDestTest;
    auto* p = new CParseurHTMLWebKit(CXYStringW(sOctets.data(), int(sOctets.size())), CXYStringW());
    SIZE taille{nLargeur, 0};
    // A refused document is not a failure here; only one that parses is questioned further.
    if (p->bParse(d, &taille)) {
        const int nHauteur = p->nGetHauteur(d, nLargeur);
        EXPECT_GE(nHauteur, 0);
        stRECHERCHETEXTE r;
        r.sTexte = u"e";
        CTTableau<RECT> rects;
        p->bRechercheTexte(d, &taille, &r, &rects);
        SIZE page{nLargeur, 800};
        EXPECT_GE(p->vnGetNbCaractRTF(d, &page), 0);
        const int nTotal = p->nGetNbElements();
        // Each page starts where the previous one stopped: if 12 elements fit from 0, the next
        // sub-parser starts at 12. Five pages at most keep long documents affordable.
        for (int nPremier = 0, nPages = 0; bPages && nPremier < nTotal && nPages < 5; ++nPages) {
            IParseur* s = p->pCreeSousParseur(nPremier, -1);
            ASSERT_EQ(s->bParse(d, &page), 1);
            const int n = s->vnGetNbCaractRTF(d, &page);
            s->vRelease();
            // A page that takes no element would leave nPremier in place and repeat the same page.
            ASSERT_GT(n, 0);
            nPremier += n;
        }
    }
    p->vRelease();
    d->vRelease();
}

std::vector<std::string> tabFichiersCorpus() {
    std::vector<std::string> tab = qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".html");
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html", ".dat")) tab.push_back(s);
    return tab;
}

class CorpusParseurHTML : public testing::TestWithParam<std::string> {};
std::string sNomCas(const testing::TestParamInfo<std::string>& info) {
    std::string s = std::filesystem::path(info.param).stem().string();
    // Test names may hold only letters, digits and underscores. The cast matters because isalnum
    // is undefined for the negative values a plain char can have.
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s + "_" + std::to_string(info.index);
}

} // namespace

TEST_P(CorpusParseurHTML, SansIncident) {
    qxtest::CEnvironnement env(qxweb_MoteurLitehtml());
    const std::string& sFichier = GetParam();
    if (sFichier.size() > 4 && sFichier.compare(sFichier.size() - 4, 4, ".dat") == 0) {
        for (const std::string& s : tabEntreesDat(sFichier)) vParcourt(s, 600, false);
    } else {
        const std::string s = qxtest::sLitFichier(sFichier);
        // The normal width is paged as well; 37 pixels then forces the layout into a column
        // narrower than many words.
        vParcourt(s, 600, true);
        vParcourt(s, 37, false);
    }
}
INSTANTIATE_TEST_SUITE_P(Fichiers, CorpusParseurHTML, testing::ValuesIn(tabFichiersCorpus()), sNomCas);
TEST(CorpusParseurHTML, Present) { EXPECT_GE(tabFichiersCorpus().size(), 47u + 60u); }
