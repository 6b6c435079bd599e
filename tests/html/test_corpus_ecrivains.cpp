// Every HTML document of the corpus, and every html5lib input, converts to text and to RTF
// whose groups balance and close at the last byte; the text of the inscriptis pages holds the
// words of inscriptis' own rendering, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/xystring.h"
#include "html/analyseur.h"
#include "tests/common/corpus_support.h"
#include "tests/common/mots_support.h"
#include "tests/common/test_support.h"
#include "tests/html/arbre_support.h"

namespace {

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


} // namespace

TEST_P(CorpusEcrivains, TexteEtRTF) {
    const std::string& sFichier = GetParam();
    const std::string sNom = std::filesystem::path(sFichier).stem().string();
    if (qxtest::bFichierDat(sFichier)) {
        const std::vector<std::string> tab = qxtest::tabEntreesDat(sFichier);
        EXPECT_FALSE(tab.empty());
        for (size_t i = 0; i < tab.size(); i++) vConvertit(tab[i], sNom + "_" + std::to_string(i));
    } else {
        vConvertit(qxtest::sLitFichier(sFichier), sNom);
    }
}

INSTANTIATE_TEST_SUITE_P(Fichiers, CorpusEcrivains, testing::ValuesIn(tabFichiers()), qxtest::sNomCasIndexe);

TEST(CorpusEcrivains, Present) { EXPECT_GE(tabFichiers().size(), 58u + 40u); }

namespace {

// inscriptis marks list items with a bullet ("*", "+", "o" by depth) or their number ("1.");
// the writer indents them with tabs: the marks at the start of a line are taken out.
std::u16string sSansMarquesDeListe(const std::u16string& s) {
    std::u16string r;
    size_t i = 0;
    while (i < s.size()) {
        size_t f = s.find(u'\n', i);
        if (f == std::u16string::npos) f = s.size();
        size_t k = i;
        while (k < f && s[k] == u' ') k++;
        size_t m = k;
        if (m < f && (s[m] == u'*' || s[m] == u'+' || s[m] == u'o'))
            m++;
        else {
            while (m < f && s[m] >= u'0' && s[m] <= u'9') m++;
            m = m > k && m < f && s[m] == u'.' ? m + 1 : k;
        }
        if (m > k && (m == f || s[m] == u' ' || s[m] == u'\r')) k = m;
        else k = i;
        r.append(s, k, f - k);
        if (f < s.size()) r += u'\n';
        i = f + 1;
    }
    return r;
}

// What the text writer's rules make of the inscriptis pages, file by file, against inscriptis'
// own text rendering.
// inscriptis sets the cells of a table row side by side, line by line; the writer writes one
// cell after the other, each whole.
constexpr const char* kColonnes = "cells side by side in inscriptis, one after the other here";
const std::vector<qxtest::stECART> gtabEcartsTexte = {
    {"br-in-table", "a special line", kColonnes},
    {"invalid-table3", "alpha  epsilon", kColonnes},
    {"nested-table-alignment", "Tom", kColonnes},
    {"nested-table-alignment", "Joe", kColonnes},
    {"nested-table-alignment", "Sue", kColonnes},
    {"nested-table-alignment-css", "Tom", kColonnes},
    {"nested-table-alignment-css", "Joe", kColonnes},
    {"nested-table-alignment-css", "Sue", kColonnes},
    {"table-in-table", "Nested", "nested tables side by side in inscriptis, one cell after the other here", true},
    {"table-itemize", "projekte", kColonnes},
    {"table-itemize", "zu verkaufen", kColonnes},
    {"table-itemize", "offene stelle", kColonnes},
    {"table-pre", "int b = 1;", kColonnes},
    {"table-pre", "for (int a=0; a<10; a++) {", kColonnes},
    {"table-pre", "System.out.println(a);", kColonnes},
    {"table-pre", "b = b * a;", kColonnes},
    {"table-pre", "System.out.println(b);", kColonnes},
    {"table-pre", "}", kColonnes},
    {"stackoverflow-list-snippet", "–", "the entity table writes &ndash; as '-'"},
    {"subsequent-headings", "The first", "the HEAD is never closed: the body stands in it, and a HEAD's content is not written",
     true},
};

std::vector<std::string> tabPagesRendues() {
    std::vector<std::string> tab;
    for (const std::string& s : qxtest::tabFichiers(qxtest::sCorpus() + "/html/inscriptis", ".html"))
        if (std::filesystem::exists(s.substr(0, s.size() - 5) + ".txt")) tab.push_back(s);
    return tab;
}

class CorpusTexte : public testing::TestWithParam<std::string> {};

} // namespace

// The words of inscriptis' text of each page appear in the text writer's output in order, but
// for the listed differences.
TEST_P(CorpusTexte, MotsDansLOrdre) {
    const std::string& sFichier = GetParam();
    const std::string sNom = std::filesystem::path(sFichier).stem().string();
    const std::string sHTML = qxtest::sLitFichier(sFichier);
    const std::string sAttendu = qxtest::sLitFichier(sFichier.substr(0, sFichier.size() - 5) + ".txt");
    CAnalyseurHTML cl(nullptr, 1);
    cl.bAnalyse(sHTML.data(), int(sHTML.size()), 65001);
    CXYStringW sTexte;
    cl.vGenereTexte(&sTexte, 0);
    const std::u16string sObtenu(sTexte.psz() != nullptr ? sTexte.psz() : u"", size_t(sTexte.nLongueur()));
    const std::string sDefauts = qxtest::sCompareMots(sNom, sSansMarquesDeListe(qxtest::sDepuisUtf8(sAttendu)), sObtenu, gtabEcartsTexte);
    if (!sDefauts.empty()) {
        qxtest::sEcritSortie("html2txt/corpus/" + sNom + ".txt", qxtest::sVersUtf8(sObtenu));
        ADD_FAILURE() << sNom << ":" << sDefauts;
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, CorpusTexte, testing::ValuesIn(tabPagesRendues()), qxtest::sNomCasIndexe);

TEST(CorpusTexte, Present) { EXPECT_GE(tabPagesRendues().size(), 39u); }
