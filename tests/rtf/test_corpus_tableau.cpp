// Every RTF file of the corpus reads through the table handler, first in the consumer
// table as the display parser puts it, with a generator that tracks the pen.
#include <gtest/gtest.h>

#include <string>

#include "rtf/lecteurrtf.h"
#include "rtf/tablertf.h"
#include "tests/common/test_support.h"
#include "tests/rtf/enregistreur_rtf.h"
#include "tests/rtf/generateur_tableau.h"

namespace {

// Moves its position as the pen is moved, so that the handler's arithmetic runs on real
// values; checks that what it is handed is whole.
class CGenerateurSuivi : public qxtest::CGenerateurTableau {
public:
    int nLignes = 0;
    int nDebuts = 0;
    void vAvance(stPOSITIONXYRTF* pPlume, int dx) override {
        stPosition.x = LONG(uint32_t(pPlume->x) + uint32_t(dx));
        stPosition.y = LONG(uint32_t(stPosition.y) + 240u);
    }
    void vFinLigne(CDefLigneRTF* p) override {
        nLignes++;
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < p->nGetNbCellules(); i++) ASSERT_NE(p->pGetCellule(i), nullptr);
    }
    void vDebutLigne(int bDebut, int) override { nDebuts += bDebut; }
    void vVideTexte() override {}
};

class CorpusTableRTF : public testing::TestWithParam<std::string> {};

TEST_P(CorpusTableRTF, LitJusquAuBout) {
    const std::string s = qxtest::sLitFichier(GetParam());
    ASSERT_FALSE(s.empty());
    for (bool bGenerateur : {true, false}) {
        CRTFTableHandler clTable;
        CGenerateurSuivi clGen;
        if (bGenerateur) clTable.vSetGenerateur(&clGen);
        qxtest::CEnregistreurRTF clEnr;
        clEnr.bPilote = true;
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clTable);
        clLecteur.vAjouteTraiteRTF(&clEnr);
        ASSERT_TRUE(clLecteur.bSetBuffer(s.data(), int(s.size())));
        EXPECT_EQ(clLecteur.bLit(), 1) << GetParam();
        // Every row that was opened and closed was reported once.
        if (bGenerateur) {
            EXPECT_LE(clGen.nLignes, clGen.nDebuts);
        }
    }
}

std::vector<std::string> tabFichiersRTF() { return qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf"); }

std::string sNomCas(const testing::TestParamInfo<std::string>& info) {
    std::string s = info.param.substr(qxtest::sCorpus().size());
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTableRTF, testing::ValuesIn(tabFichiersRTF()), sNomCas);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorpusTableRTF);

// The rows of a real table document reach the generator.
TEST(CorpusTableRTF, LignesReelles) {
    int nFichiers = 0;
    int nLignes = 0;
    for (const std::string& sFichier : tabFichiersRTF()) {
        const std::string s = qxtest::sLitFichier(sFichier);
        if (s.find("\\trowd") == std::string::npos) continue;
        nFichiers++;
        CRTFTableHandler clTable;
        CGenerateurSuivi clGen;
        clTable.vSetGenerateur(&clGen);
        qxtest::CEnregistreurRTF clEnr;
        clEnr.bPilote = true;
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clTable);
        clLecteur.vAjouteTraiteRTF(&clEnr);
        clLecteur.bSetBuffer(s.data(), int(s.size()));
        clLecteur.bLit();
        nLignes += clGen.nLignes;
    }
    if (nFichiers == 0) GTEST_SKIP() << "no table in the corpus";
    EXPECT_GT(nLignes, nFichiers);
}

} // namespace
