// The RTF table handler: its word table, the generator's events, the row and cell
// definitions it keeps, and the colours of a cell definition.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/records.h"
#include "rtf/imagebrosse.h"
#include "rtf/lecteurrtf.h"
#include "rtf/motcletableaurtf.h"
#include "rtf/tablertf.h"
#include "tests/rtf/enregistreur_rtf.h"
#include "tests/rtf/generateur_tableau.h"
#include "tests/rtf/mots_voisins.h"

namespace {

// The handler first, a recorder that takes everything after it (it sees what the handler
// leaves), as the display parser orders its consumers.
struct stLecture {
    CRTFTableHandler clTable;
    qxtest::CGenerateurTableau clGen;
    qxtest::CEnregistreurRTF clEnr;
    int bLu = 0;

    explicit stLecture(const std::string& sRTF, bool bGenerateur = true) {
        if (bGenerateur) clTable.vSetGenerateur(&clGen);
        clEnr.bPilote = true;
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clTable);
        clLecteur.vAjouteTraiteRTF(&clEnr);
        clLecteur.bSetBuffer(sRTF.data(), int(sRTF.size()));
        bLu = clLecteur.bLit();
    }
    // The words the handler left to the next consumer.
    std::string sMotsLaisses() const {
        std::string s;
        for (const std::string& e : clEnr.tabJournal)
            if (!e.empty() && e[0] == '\\') s += e;
        return s;
    }
};

bool bBordureInitiale(const stBORDURERTF& st) {
    return st.nLargeur == 0 && st.nStyle == 1 && st.nEspacement == 0 && st.nCouleur == -1 && st.clrResolue == 0;
}

TEST(TableRTF, TableDesMots) {
    for (int i = 0; i < kNombreMotsCleTableauRTF; i++) {
        const stMOTCLETABLEAURTF& st = gstMotCleTableauRTF[i];
        EXPECT_EQ(nIdMotCleTableauRTF(st.szNom), i + 1) << st.szNom;
        EXPECT_EQ(pMotCleTableauRTF(st.szNom), &st);
    }
    for (const char* psz : {"", "a", "zzz", "Cell", "cellx1", "brdr", "brdrt", "box", "row "})
        EXPECT_EQ(pMotCleTableauRTF(psz), nullptr) << psz;
    EXPECT_EQ(pMotCleTableauRTF(nullptr), nullptr);
}

// The handler's index by length and initial finds what the table's search finds, for every
// word and for its near misses (cut, lengthened, one letter changed or upper-cased).
TEST(TableRTF, IndexDesMotsCommeLaTable) {
    const char* const tabCote[] = {"brdrt", "brdrb", "brdrl", "brdrr", "brdrbtw", "brdrbar", "box", "chbrdr"};
    std::vector<std::string> tabMots;
    for (const stMOTCLETABLEAURTF& st : gstMotCleTableauRTF) tabMots.emplace_back(st.szNom);
    for (const char* psz : tabCote) tabMots.emplace_back(psz);
    std::vector<std::string> tabEssais = {"", "a", "{", "trowdtrowdtrowdx", "brdrdashdotstrx", "~cell"};
    for (const std::string& s : tabMots) vAjouteVoisins(tabEssais, s, false);
    for (const std::string& s : tabEssais) {
        int nAttendu = -1;
        if (const stMOTCLETABLEAURTF* p = pMotCleTableauRTF(s.c_str())) nAttendu = int(p - gstMotCleTableauRTF);
        for (int i = 0; i < int(std::size(tabCote)); i++)
            if (s == tabCote[i]) nAttendu = kNombreMotsCleTableauRTF + i;
        EXPECT_EQ(nRangMotTableauRTF(s.c_str()), nAttendu) << s;
        // Measured words are read within their letters only: a copy with no terminator.
        std::vector<char> tabLettres(s.begin(), s.end());
        EXPECT_EQ(nRangMotTableauRTFN(tabLettres.data(), int(s.size())), nAttendu) << s;
        // By the keys the reader makes: the first sixteen bytes, zeros past the letters.
        char tabCle[16] = {};
        std::memcpy(tabCle, s.data(), std::min<size_t>(s.size(), 16));
        uint64_t nBas, nHaut;
        std::memcpy(&nBas, tabCle, 8);
        std::memcpy(&nHaut, tabCle + 8, 8);
        EXPECT_EQ(nRangMotTableauRTFCle(int(s.size()), nBas, nHaut), nAttendu) << s;
    }
}

// Three cells: \cell gives cells 1 and 2, the third only measures; \row ends the row.
TEST(TableRTF, LigneDeTroisCellules) {
    stLecture st(R"({\rtf1\trowd\cellx1000\cellx2000\cellx3000\intbl a\cell b\cell c\cell\row})");
    EXPECT_EQ(st.bLu, 1);
    EXPECT_EQ(st.clGen.sJournal(),
              "debut(1,2) dans vide vide cellule(1) vide cellule(2) vide debut(0,5) nouvelle fin[3]");
    ASSERT_EQ(st.clGen.tabLignes.size(), 1u);
    const auto& stLigne = st.clGen.tabLignes[0];
    ASSERT_EQ(stLigne.tabCellules.size(), 3u);
    EXPECT_EQ(stLigne.tabCellules[0].nBordDroit, 1000);
    EXPECT_EQ(stLigne.tabCellules[2].nBordDroit, 3000);
    EXPECT_EQ(st.sMotsLaisses(), "\\rtf1");
    EXPECT_FALSE(st.clTable.bDansLigne());
}

// A new \trowd ends the open row first; \trqc centres only its own row.
TEST(TableRTF, LignesSuccessives) {
    stLecture st(R"({\rtf1\trowd\trqc\cellx100\intbl a\cell\trowd\cellx100\intbl b\cell\row})");
    EXPECT_EQ(st.bLu, 1);
    EXPECT_EQ(st.clGen.sJournal(), "debut(1,2) dans vide vide debut(0,2) nouvelle centre fin[1] "
                                   "debut(1,2) dans vide vide debut(0,5) nouvelle fin[1]");
}

// Outside a row the handler answers 4 to every word but \trowd and \cell; \intbl still
// reaches the generator.
TEST(TableRTF, HorsLigne) {
    stLecture st(R"({\rtf1\intbl\cellx100\trgaph5\brdrs\clcbpat2 x\cell\row\intbl})");
    EXPECT_EQ(st.bLu, 1);
    EXPECT_EQ(st.sMotsLaisses(), "\\rtf1\\intbl\\cellx100\\trgaph5\\brdrs\\clcbpat2\\row\\intbl");
    EXPECT_EQ(st.clGen.sJournal(), "dans vide dans");
    EXPECT_EQ(st.clTable.clGetDefinition().nGetNbCellules(), 0);
    // \cell outside a row: the index moves on and the generator hears of it (above, with no
    // cell defined, \cell only measured).
    stLecture st2(R"({\rtf1\trowd\cellx100\cellx200\intbl a\row b\cell})");
    EXPECT_EQ(st2.clGen.sJournal(), "debut(1,2) dans vide debut(0,5) nouvelle fin[2] vide cellule(1)");
}

// Without a generator the row is still recorded.
TEST(TableRTF, SansGenerateur) {
    stLecture st(R"({\rtf1\trowd\trgaph108\cellx100\intbl a\cell b\cell\cellx300 c\cell})", false);
    EXPECT_EQ(st.bLu, 1);
    const CDefLigneRTF& cl = st.clTable.clGetDefinition();
    EXPECT_EQ(cl.stFormat.nEcart, 108);
    ASSERT_EQ(cl.nGetNbCellules(), 2);
    EXPECT_EQ(cl.pGetCellule(1)->nBordDroit, 300);
    EXPECT_TRUE(st.clTable.bDansLigne());
}

TEST(TableRTF, DefinitionDeLigne) {
    stLecture st(R"({\rtf1\trowd\trgaph70\trleft-108\trrh-500\trpaddl10\trpaddt11\trpaddr12\trpaddb13)"
                 R"(\trcbpat4\trcfpat5\trbgdkcross)"
                 R"(\trbrdrt\brdrs\brdrw10\brdrcf1\trbrdrl\brdrdash\trbrdrb\brdrdot\brsp40\trbrdrr\brdrdashd)"
                 R"(\clvertalc\clpadl1\clpadt2\clpadr3\clpadb4\clbgbdiag\clcbpat6\clcfpat7\clshdng2500)"
                 R"(\clbrdrt\brdrth\brdrw5\clbrdrl\brdrdashsm\clbrdrb\brdrhair\clbrdrr\brdrdashdd\brdrcf3)"
                 R"(\cellx1000\clvertalb\clcbpatraw8\clbgdkhor\cellx2000\row})");
    EXPECT_EQ(st.bLu, 1);
    ASSERT_EQ(st.clGen.tabLignes.size(), 1u);
    const auto& stLigne = st.clGen.tabLignes[0];
    const stFORMATLIGNERTF& f = stLigne.stFormat;
    EXPECT_EQ(f.nEcart, 70);
    EXPECT_EQ(f.nDecalageGauche, -108);
    EXPECT_EQ(f.nHauteur, -500);
    EXPECT_EQ(f.nMargeGauche, 10);
    EXPECT_EQ(f.nMargeHaut, 11);
    EXPECT_EQ(f.nMargeDroite, 12);
    EXPECT_EQ(f.nMargeBas, 13);
    EXPECT_EQ(f.nFond, 4);
    EXPECT_EQ(f.nCouleurMotif, 5);
    EXPECT_EQ(f.nMotif, kMotifCroixRTF);
    const stBORDURERTF& bh = f.tabBordures[CRTFCell::kBordureHaut];
    EXPECT_EQ(bh.nStyle, 1);
    EXPECT_EQ(bh.nLargeur, 10);
    EXPECT_EQ(bh.nCouleur, 1);
    EXPECT_EQ(f.tabBordures[CRTFCell::kBordureGauche].nStyle, 2);
    EXPECT_EQ(f.tabBordures[CRTFCell::kBordureBas].nStyle, 3);
    EXPECT_EQ(f.tabBordures[CRTFCell::kBordureBas].nEspacement, 40);
    EXPECT_EQ(f.tabBordures[CRTFCell::kBordureDroite].nStyle, 4);
    EXPECT_TRUE(bBordureInitiale(f.tabBordures[4]) && bBordureInitiale(f.tabBordures[5]));

    ASSERT_EQ(stLigne.tabCellules.size(), 2u);
    const CRTFCell& c0 = stLigne.tabCellules[0];
    EXPECT_EQ(c0.nAlignementVertical, 1);
    EXPECT_EQ(c0.nMargeGauche, 1);
    EXPECT_EQ(c0.nMargeHaut, 2);
    EXPECT_EQ(c0.nMargeDroite, 3);
    EXPECT_EQ(c0.nMargeBas, 4);
    EXPECT_EQ(c0.nMotif, kMotifDiagonaleArriereRTF);
    EXPECT_EQ(c0.nFond, 6);
    EXPECT_EQ(c0.nCouleurMotif, 7);
    EXPECT_EQ(c0.nOmbrage, 2500);
    EXPECT_EQ(c0.tabBordures[CRTFCell::kBordureHaut].nStyle, 1);
    EXPECT_EQ(c0.tabBordures[CRTFCell::kBordureHaut].nLargeur, 5);
    EXPECT_EQ(c0.tabBordures[CRTFCell::kBordureGauche].nStyle, 2);
    EXPECT_EQ(c0.tabBordures[CRTFCell::kBordureBas].nStyle, 1);
    EXPECT_EQ(c0.tabBordures[CRTFCell::kBordureDroite].nStyle, 4);
    EXPECT_EQ(c0.tabBordures[CRTFCell::kBordureDroite].nCouleur, 3);
    EXPECT_EQ(c0.nBordDroit, 1000);
    const CRTFCell& c1 = stLigne.tabCellules[1];
    EXPECT_EQ(c1.nAlignementVertical, 2);
    EXPECT_EQ(c1.nFond, 8);
    EXPECT_EQ(c1.nMotif, kMotifHorizontalRTF);
    EXPECT_EQ(c1.nBordDroit, 2000);
    for (const stBORDURERTF& b : c1.tabBordures) EXPECT_TRUE(bBordureInitiale(b));
}

// \trowd resets the row's measures, paddings, cells and border widths and styles; the
// pattern, the colour indices and the borders' colour indices stay.
TEST(TableRTF, RemiseAZero) {
    stLecture st(R"({\rtf1\trowd\trgaph5\trrh9\trleft7\trpaddl3\trcbpat3\trcfpat2\trbghoriz)"
                 R"(\trbrdrt\brdrs\brdrw20\brdrcf4\brsp3\cellx100\row\trowd\brdrs\cellx100\row})");
    EXPECT_EQ(st.bLu, 1);
    ASSERT_EQ(st.clGen.tabLignes.size(), 2u);
    const stFORMATLIGNERTF& f = st.clGen.tabLignes[1].stFormat;
    EXPECT_EQ(f.nEcart, 0);
    EXPECT_EQ(f.nHauteur, 0);
    EXPECT_EQ(f.nDecalageGauche, 0);
    EXPECT_EQ(f.nMargeGauche, 0);
    EXPECT_EQ(f.nFond, 3);
    EXPECT_EQ(f.nCouleurMotif, 2);
    EXPECT_EQ(f.nMotif, kMotifHorizontalRTF);
    const stBORDURERTF& b = f.tabBordures[CRTFCell::kBordureHaut];
    EXPECT_EQ(b.nLargeur, 0);
    EXPECT_EQ(b.nEspacement, 0);
    EXPECT_EQ(b.nCouleur, 4);
    EXPECT_EQ(st.clGen.tabLignes[1].tabCellules.size(), 1u);
}

// A border word with no border chosen answers 1 and changes nothing; paragraph and
// character side words end the border being defined and go on to the next consumer;
// inner and diagonal border words define a border that is kept nowhere.
TEST(TableRTF, MotsDeBordureSansBordure) {
    stLecture st(R"({\rtf1\trowd\brdrs\brdrw30\brdrtbl\cellx100\row})");
    EXPECT_EQ(st.bLu, 1);
    EXPECT_EQ(st.sMotsLaisses(), "\\rtf1");

    stLecture st2(R"({\rtf1\trowd\cellx100\pard\intbl\brdrb\brdrs x\cell\row})");
    EXPECT_EQ(st2.bLu, 1);
    EXPECT_EQ(st2.sMotsLaisses(), "\\rtf1\\pard\\brdrb");
    ASSERT_EQ(st2.clGen.tabLignes.size(), 1u);
    for (const stBORDURERTF& b : st2.clGen.tabLignes[0].stFormat.tabBordures) EXPECT_TRUE(bBordureInitiale(b));
    for (const stBORDURERTF& b : st2.clGen.tabLignes[0].tabCellules[0].tabBordures) EXPECT_TRUE(bBordureInitiale(b));

    for (const char* pszMot : {"brdrt", "brdrb", "brdrl", "brdrr", "brdrbtw", "brdrbar", "box", "chbrdr"}) {
        stLecture st3(std::string(R"({\rtf1\trowd\clbrdrr\brdrs\brdrw10\)") + pszMot + R"(\brdrw90\cellx100\row})");
        ASSERT_EQ(st3.clGen.tabLignes.size(), 1u) << pszMot;
        EXPECT_EQ(st3.clGen.tabLignes[0].tabCellules[0].tabBordures[CRTFCell::kBordureDroite].nLargeur, 10) << pszMot;
    }
    for (const char* pszMot : {"trbrdrh", "trbrdrv", "cldglu", "cldgll"}) {
        stLecture st4(std::string(R"({\rtf1\trowd\clbrdrr\brdrs\brdrw10\)") + pszMot + R"(\brdrs\brdrw30\cellx100\row})");
        ASSERT_EQ(st4.clGen.tabLignes.size(), 1u) << pszMot;
        const auto& stLigne = st4.clGen.tabLignes[0];
        EXPECT_EQ(stLigne.tabCellules[0].tabBordures[CRTFCell::kBordureDroite].nLargeur, 10) << pszMot;
        EXPECT_TRUE(bBordureInitiale(stLigne.stFormat.tabBordures[4]) && bBordureInitiale(stLigne.stFormat.tabBordures[5]));
    }
    // \brdrtbl clears the widths of the cell being defined.
    stLecture st5(R"({\rtf1\trowd\clbrdrt\brdrw20\clbrdrl\brdrw20\brdrtbl\cellx100\row})");
    for (const stBORDURERTF& b : st5.clGen.tabLignes[0].tabCellules[0].tabBordures) EXPECT_EQ(b.nLargeur, 0);
}

// The pen: placed at the generator's position plus the table offset and the left padding,
// moved to each cell's right edge, then by 10,000 at the row's end.
TEST(TableRTF, Plume) {
    CRTFTableHandler clTable;
    qxtest::CGenerateurTableau clGen;
    clGen.bJournalAvance = true;
    clGen.stPosition = {100, 50};
    clTable.vSetGenerateur(&clGen);
    const struct {
        const char* pszMot;
        int nParametre;
    } tabMots[] = {{"trowd", -1}, {"trpaddl", 20}, {"cellx", 1000}, {"cellx", 2500},
                   {"intbl", -1}, {"cell", -1},    {"cell", -1},     {"row", -1}};
    for (int i = 0; i < 8; i++) {
        // The second cell's content ends 240 twips lower.
        if (i == 6) clGen.stPosition = {100, 290};
        EXPECT_EQ(clTable.nMotControle(tabMots[i].pszMot, tabMots[i].nParametre, tabMots[i].nParametre >= 0), 1);
    }
    EXPECT_EQ(clGen.sJournal(), "debut(1,2) dans vide avance(120,880) vide avance(1020,1480) cellule(1) "
                                "vide debut(0,5) avance(0,10000) nouvelle fin[2]");
    EXPECT_EQ(clGen.tabLignes[0].nHauteurMesuree, 240);
    EXPECT_EQ(clGen.tabLignes[0].stFormat.nHaut, 50);
    EXPECT_EQ(clTable.stGetPlume().y, 290);
    // A centred table adds 500 to the pen and to the right edges.
    clGen.tabJournal.clear();
    clGen.stPosition = {0, 0};
    for (const char* psz : {"trowd", "trqc", "cellx", "intbl"}) clTable.nMotControle(psz, 700, 1);
    EXPECT_EQ(clGen.sJournal(), "debut(1,2) dans vide avance(500,700)");
}

// Values at the ends of the 32-bit range: the pen saturates.
TEST(TableRTF, PleineEchelle) {
    CRTFTableHandler clTable;
    qxtest::CGenerateurTableau clGen;
    clGen.bJournalAvance = true;
    clGen.stPosition = {INT_MAX, INT_MIN};
    clTable.vSetGenerateur(&clGen);
    clTable.nMotControle("trowd", 0, 0);
    clTable.nMotControle("trqc", 0, 0);
    clTable.nMotControle("trpaddl", INT_MAX, 1);
    clTable.nMotControle("cellx", INT_MAX, 1);
    clTable.nMotControle("cellx", INT_MIN, 1);
    clTable.nMotControle("intbl", 0, 0);
    EXPECT_EQ(clTable.stGetPlume().x, INT_MAX);
    clGen.stPosition = {0, INT_MAX};
    clTable.nMotControle("cell", 0, 0);
    EXPECT_EQ(clTable.stGetPlume().x, INT_MAX);
    clTable.nMotControle("row", 0, 0);
    EXPECT_EQ(clGen.tabLignes[0].nHauteurMesuree, INT_MAX);
    EXPECT_EQ(clTable.stGetPlume().y, -1); // the row top INT_MIN, then the measured height
    EXPECT_EQ(clGen.tabJournal[3], "avance(2147483647,500)");
    EXPECT_EQ(clGen.tabJournal[5], "avance(2147483647,-2147483648)");
}

// \cell read before the \cellx words of its row: the pen never reads beyond the cells.
TEST(TableRTF, CelluleAvantSaDefinition) {
    stLecture st(R"({\rtf1\trowd\intbl a\cell b\cell c\cell\cellx100\cellx200 d\cell\cell\row})");
    EXPECT_EQ(st.bLu, 1);
    EXPECT_EQ(st.clGen.sJournal(), "debut(1,2) dans vide vide cellule(1) vide cellule(2) vide cellule(3) "
                                   "vide cellule(4) vide cellule(5) debut(0,5) nouvelle fin[2]");
    CRTFTableHandler clTable;
    qxtest::CGenerateurTableau clGen;
    clGen.bJournalAvance = true;
    clTable.vSetGenerateur(&clGen);
    for (const char* psz : {"trowd", "trpaddl", "intbl", "cell", "cell", "cellx", "cellx", "cell"})
        clTable.nMotControle(psz, 300, 1);
    // Cell 3 has no definition: the pen stands after the last one, and does not move.
    EXPECT_EQ(clGen.sJournal(), "debut(1,2) dans vide vide cellule(1) vide cellule(2) vide cellule(3)");
    EXPECT_EQ(clTable.stGetPlume().x, 600);
}

// A row keeps a bounded number of cell definitions.
TEST(TableRTF, CellulesBornees) {
    CRTFTableHandler clTable;
    clTable.nMotControle("trowd", 0, 0);
    for (int i = 0; i < CRTFTableHandler::kNbMaxCellulesRTF + 10; i++) {
        clTable.nMotControle("clcbpat", 2, 1);
        clTable.nMotControle("cellx", i, 1);
    }
    const CDefLigneRTF& cl = clTable.clGetDefinition();
    ASSERT_EQ(cl.nGetNbCellules(), CRTFTableHandler::kNbMaxCellulesRTF);
    EXPECT_EQ(cl.pGetCellule(cl.nGetNbCellules() - 1)->nBordDroit, CRTFTableHandler::kNbMaxCellulesRTF - 1);
    EXPECT_EQ(cl.pGetCellule(cl.nGetNbCellules()), nullptr);
}

// Colour-table lookups turn 0x00RRGGBB into Windows colours.
TEST(CelluleRTF, CouleursDeLaTable) {
    const std::vector<LONG> tab = {-1, 0x00FF0000, 0x000000FF, 0x00123456};
    EXPECT_EQ(nCouleurTableRTF(tab, 0), -1);
    EXPECT_EQ(nCouleurTableRTF(tab, 1), 0x000000FF);
    EXPECT_EQ(nCouleurTableRTF(tab, 2), 0x00FF0000);
    EXPECT_EQ(nCouleurTableRTF(tab, 3), 0x00563412);
    EXPECT_EQ(nCouleurTableRTF(tab, 4), -1);
    EXPECT_EQ(nCouleurTableRTF(tab, -1), -1);
    EXPECT_EQ(nCouleurTableRTF({}, 0), -1);
}

TEST(CelluleRTF, Ombrage) {
    struct {
        LONG clr, nOmbrage, nAttendu;
    } tab[] = {
        {0x000000FF, 5000, 0x0000007F},  // red at half its lightness
        {0x000000FF, 0, 0x000000FF},     // no shading
        {0x000000FF, -3, 0x000000FF},
        {0x00FFFFFF, 10000, 0},          // full shading is black
        {0x00FFFFFF, 20000, 0},
        {0x00FFFFFF, 5000, 0x007F7F7F},  // grey: no hue
        {0x00FF0000, 5000, 0x007F0000},  // blue
        {0x0000FF00, 7500, 0x00003F00},  // green at a quarter
        {0x0000FFFF, 5000, 0x00007F7F},  // yellow
    };
    for (const auto& c : tab)
        EXPECT_EQ(nOmbrageRTF(c.clr, c.nOmbrage), c.nAttendu) << std::hex << c.clr << " " << std::dec << c.nOmbrage;
}

CRTFCell clCellule() {
    CRTFCell cl;
    cl.vInitialise();
    return cl;
}

TEST(CelluleRTF, Resolution) {
    const std::vector<LONG> tab = {0, 0x000000FF, 0x0000FF00, 0x00FF0000, -1};
    CRTFCell c = clCellule();
    c.nFond = 3;
    c.nOmbrage = 5000;
    c.nCouleurMotif = 1;
    c.tabBordures[CRTFCell::kBordureHaut].nCouleur = 2;
    c.tabBordures[CRTFCell::kBordureBas].nCouleur = 0; // 0 counts as no colour
    c.vResoutCouleurs(tab, nullptr);
    EXPECT_EQ(c.clrFond, 0x0000007F);
    EXPECT_EQ(c.nGetCouleurFond(), 0x0000007F);
    EXPECT_EQ(c.clrMotif, 0x00FF0000);
    EXPECT_EQ(c.tabBordures[CRTFCell::kBordureHaut].clrResolue, 0x0000FF00);
    EXPECT_EQ(c.tabBordures[CRTFCell::kBordureBas].clrResolue, 0);

    // The left border takes the neighbour's right colour index.
    CRTFCell v = clCellule();
    v.tabBordures[CRTFCell::kBordureDroite].nCouleur = 2;
    CRTFCell d = clCellule();
    d.vResoutCouleurs(tab, &v);
    EXPECT_EQ(d.tabBordures[CRTFCell::kBordureGauche].nCouleur, 2);
    EXPECT_EQ(d.tabBordures[CRTFCell::kBordureGauche].clrResolue, 0x0000FF00);
    CRTFCell d2 = clCellule();
    d2.tabBordures[CRTFCell::kBordureGauche].nCouleur = 3;
    CRTFCell v2 = clCellule();
    d2.vResoutCouleurs(tab, &v2); // a neighbour without colour changes nothing
    EXPECT_EQ(d2.tabBordures[CRTFCell::kBordureGauche].nCouleur, 3);
    EXPECT_EQ(d2.tabBordures[CRTFCell::kBordureGauche].clrResolue, 0x000000FF);

    // No background index: -1; an entry without colour stays without colour when shaded.
    CRTFCell e = clCellule();
    EXPECT_EQ(e.nGetCouleurFond(), -1);
    e.nFond = 4;
    e.nOmbrage = 10000;
    e.vResoutCouleurs(tab, nullptr);
    EXPECT_EQ(e.nGetCouleurFond(), -1);
}

TEST(CelluleRTF, CotesEtCouleursDeBordure) {
    CRTFCell c = clCellule();
    EXPECT_EQ(c.pGetBordure(0), &c.tabBordures[CRTFCell::kBordureHaut]);
    EXPECT_EQ(c.pGetBordure(1), &c.tabBordures[CRTFCell::kBordureDroite]);
    EXPECT_EQ(c.pGetBordure(2), &c.tabBordures[CRTFCell::kBordureBas]);
    EXPECT_EQ(c.pGetBordure(3), &c.tabBordures[CRTFCell::kBordureGauche]);
    EXPECT_EQ(c.pGetBordure(4), nullptr);
    EXPECT_EQ(c.pGetBordure(-1), nullptr);
    EXPECT_EQ(c.bBorduresEgales(), 1);
    c.tabBordures[CRTFCell::kBordureGauche].nEspacement = 1;
    EXPECT_EQ(c.bBorduresEgales(), 0);

    const std::vector<LONG> tab = {0, 0x000000FF, -1};
    int bSansTrait = 7;
    // A border with its own colour.
    CRTFCell a = clCellule();
    a.tabBordures[CRTFCell::kBordureHaut].nCouleur = 1;
    a.vResoutCouleurs(tab, nullptr);
    EXPECT_EQ(a.nGetCouleurBordure(kCoteHautRTF, &bSansTrait), 0x00FF0000);
    EXPECT_EQ(bSansTrait, 0);
    // Without one: the pattern colour, 0 until resolved.
    EXPECT_EQ(a.nGetCouleurBordure(kCoteGaucheRTF, &bSansTrait), 0);
    EXPECT_EQ(bSansTrait, 0);
    // A pattern colour of no colour: a width draws black, a right or bottom border of a
    // cell with a background takes the background, anything else draws no line.
    CRTFCell b = clCellule();
    b.nCouleurMotif = 2;
    b.nFond = 1;
    b.tabBordures[CRTFCell::kBordureHaut].nLargeur = 15;
    b.vResoutCouleurs(tab, nullptr);
    EXPECT_EQ(b.nGetCouleurBordure(kCoteHautRTF, &bSansTrait), 0);
    EXPECT_EQ(bSansTrait, 0);
    EXPECT_EQ(b.nGetCouleurBordure(kCoteDroitRTF, &bSansTrait), 0x00FF0000);
    EXPECT_EQ(b.nGetCouleurBordure(kCoteBasRTF, &bSansTrait), 0x00FF0000);
    EXPECT_EQ(bSansTrait, 0);
    EXPECT_EQ(b.nGetCouleurBordure(kCoteGaucheRTF, &bSansTrait), -1);
    EXPECT_EQ(bSansTrait, 1);
    EXPECT_EQ(b.nGetCouleurBordure(9, &bSansTrait), -1);
    EXPECT_EQ(bSansTrait, 0);
}

} // namespace

namespace {

// Lines and brushes of a cell's sides and background.
TEST(CelluleRTF, TraitsEtBrosse) {
    const std::vector<LONG> tab = {0, 0x000000FF, -1};
    CRTFCell c = clCellule();
    c.tabBordures[CRTFCell::kBordureHaut].nCouleur = 1;
    c.tabBordures[CRTFCell::kBordureHaut].nLargeur = 40;
    c.nCouleurMotif = 2; // no colour: sides without their own draw no line
    c.vResoutCouleurs(tab, nullptr);
    stDESCTRAIT st;
    st.vInitDefaut();
    c.vGetTraitBordure(kCoteHautRTF, &st);
    EXPECT_EQ(st.nStyle, 0);
    EXPECT_EQ(st.nEpaisseur, 1); // the line is one unit whatever the border's width
    EXPECT_EQ(st.clrCouleur, 0x00FF0000u);
    EXPECT_EQ(st.dEpaisseur, 1.0);
    c.vGetTraitBordure(kCoteGaucheRTF, &st);
    EXPECT_EQ(st.nStyle, stDESCTRAIT::STYLE_AUCUN);
    EXPECT_EQ(st.nEpaisseur, 0);
    EXPECT_EQ(st.nGetStyleEffectif(), stDESCTRAIT::STYLE_AUCUN);
    st.nStyle = 42;
    c.vGetTraitBordure(4, &st); // an invalid side leaves the line alone
    EXPECT_EQ(st.nStyle, 42);
    c.vGetTraitBordure(kCoteHautRTF, nullptr);

    CBrosse clBrosse;
    EXPECT_EQ(c.bGetBrosseFond(&clBrosse), 0);
    EXPECT_EQ(clBrosse.clrCouleur, gclrDefaut);
    c.nFond = 1;
    c.vResoutCouleurs(tab, nullptr);
    EXPECT_EQ(c.bGetBrosseFond(&clBrosse), 1);
    EXPECT_EQ(clBrosse.clrCouleur, 0x00FF0000u);
    EXPECT_EQ(clBrosse.dwTaille, 24u);
}

} // namespace
