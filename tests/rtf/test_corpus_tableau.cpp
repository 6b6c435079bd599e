// Every RTF file of the corpus reads through the table handler, first in the consumer
// table as the display parser puts it, with a generator that tracks the pen; the pictures
// of the same files become picture elements.
#include <gtest/gtest.h>

#include <string>

#include "rtf/documentrtf.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/tablertf.h"
#include "tests/common/corpus_support.h"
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

// Records as the steering recorder does, and turns each picture's text into a picture
// element of a document.
class CEnregistreurImages : public qxtest::CEnregistreurRTF {
public:
    CDocumentRTF clDoc;
    int nImagesChargees = 0;
    void vDonneesImage(const char* psz, int n, DWORD nBas, DWORD nHaut) override {
        qxtest::CEnregistreurRTF::vDonneesImage(psz, n, nBas, nHaut);
        // The text as the model builder hands it over: a copy with its NUL.
        std::string s(psz, size_t(n));
        auto* p = new CElemLogiqueRTF_Image(&clDoc);
        p->vSetImage(1440, 1440, s.c_str(), n + 1, nBas, nHaut);
        EXPECT_LE(p->clGetDonnees().nGetTaille(), n / 2);
        if (IImage* pImage = p->pGetObjetImage()) {
            nImagesChargees++;
            pImage->vRelease();
        }
        clDoc.vAjouteElement(p);
    }
};

class CorpusTableRTF : public testing::TestWithParam<std::string> {};

TEST_P(CorpusTableRTF, LitJusquAuBout) {
    const std::string s = qxtest::sLitFichier(GetParam());
    ASSERT_FALSE(s.empty());
    for (bool bGenerateur : {true, false}) {
        CRTFTableHandler clTable;
        CGenerateurSuivi clGen;
        if (bGenerateur) clTable.vSetGenerateur(&clGen);
        CEnregistreurImages clEnr;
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

using qxtest::tabFichiersRTF;

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTableRTF, testing::ValuesIn(tabFichiersRTF()), qxtest::sNomCasChemin);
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

// The PNG picture of a real document loads into a picture object.
TEST(CorpusTableRTF, ImageReelle) {
    const std::string s = qxtest::sLitFichier(qxtest::sCorpus() + "/rtf/rtfjs/simplepng/source.rtf");
    if (s.empty()) GTEST_SKIP() << "no corpus";
    CRTFTableHandler clTable;
    CEnregistreurImages clEnr;
    clEnr.bPilote = true;
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clTable);
    clLecteur.vAjouteTraiteRTF(&clEnr);
    clLecteur.bSetBuffer(s.data(), int(s.size()));
    EXPECT_EQ(clLecteur.bLit(), 1);
    ASSERT_EQ(clEnr.clDoc.nGetNombre(), 1);
    EXPECT_EQ(clEnr.nImagesChargees, 1);
    EXPECT_GT(clEnr.clDoc.pElement(0)->pGetImage()->clGetDonnees().nGetTaille(), 0);
}

} // namespace
