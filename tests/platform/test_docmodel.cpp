/*
 * Builds documents through the interfaces of the in-memory model and checks them by their text
 * dump, their reference counts and the order in which visitors meet their parts. Small visitors
 * locate paragraphs, cells and the page format, and the tests then edit what they found.
 * Paragraphs, tables and flows are used as borrowed pointers that belong to the document. Edit
 * records, counted text contents and created pictures must be released by the caller, and the
 * counters of the model check that they were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/docmodel/docmemoire.h"

namespace {

// Releases every edit record handed back, as a caller must.
void vLibere(IDocActionMDL* p) {
    // A null record means the edit was refused. The assertion leaves this helper and not the test
    // that called it, which goes on with the failure recorded.
    ASSERT_NE(p, nullptr);
    p->vRelease();
}

// Finds the first paragraph met, or the page format, and stops there.
struct CPremierParagraphe final : IVisiteurDocTexteMDL {
    // Stays null when the walk meets no paragraph, which is how an empty body is recognised.
    IDocParagrapheMDL* pTrouve = nullptr;
    LONG nVisiteParagraphe(IDocParagrapheMDL* p) override {
        pTrouve = p;
        return VISITE_ARRETE;
    }
};
struct CFormatPageTrouve final : IVisiteurDocTexteMDL {
    IDocFormatPageMDL* pTrouve = nullptr;
    LONG nVisiteFormatPage(IDocFormatPageMDL* p) override {
        pTrouve = p;
        return VISITE_ARRETE;
    }
};
// Enters the cell at a wanted index of a row and keeps its first paragraph.
struct CParagrapheCellule final : IVisiteurDocTexteMDL {
    // Each visitor serves one walk, because the cell counter is not reset.
    int nVoulue;
    int nCellule = -1;
    IDocCelluleTableauMDL* pCellule = nullptr;
    IDocParagrapheMDL* pTrouve = nullptr;
    explicit CParagrapheCellule(int n) : nVoulue(n) {}
    LONG nVisiteCelluleTableau(IDocCelluleTableauMDL* p) override {
        // The counter starts at -1, so the first cell becomes 0. With 1 wanted, the first cell is
        // skipped unopened and the second is entered.
        if (++nCellule != nVoulue) return VISITE_SAUTE;
        pCellule = p;
        return VISITE_CONTINUE;
    }
    LONG nVisiteParagraphe(IDocParagrapheMDL* p) override {
        // Paragraphs met before the wanted cell do not count, so a walk may also begin above the
        // row.
        if (pCellule == nullptr) return VISITE_CONTINUE;
        pTrouve = p;
        return VISITE_ARRETE;
    }
};

// Writes one letter per visit and answers as told.
struct CJournal final : IVisiteurDocTexteMDL {
    std::string s;
    LONG nPage = VISITE_CONTINUE, nParagraphe = VISITE_CONTINUE, nTableau = VISITE_CONTINUE;
    LONG nLigne = VISITE_CONTINUE, nCellule = VISITE_CONTINUE;
    // The comma expression records the letter first and then returns the answer set by the test,
    // so even a visit that stops the walk is logged.
    LONG nVisiteFormatPage(IDocFormatPageMDL*) override { return s += 'F', nPage; }
    LONG nVisiteParagraphe(IDocParagrapheMDL*) override { return s += 'P', nParagraphe; }
    LONG nVisiteTableau(IDocTableauMDL*) override { return s += 'T', nTableau; }
    LONG nVisiteLigneTableau(IDocLigneTableauMDL*) override { return s += 'L', nLigne; }
    LONG nVisiteCelluleTableau(IDocCelluleTableauMDL*) override { return s += 'C', nCellule; }
};

IDocParagrapheMDL* pPremier(IDocTexteMDL* pDoc) {
    CPremierParagraphe cl;
    // Cells are skipped by default, so this finds a paragraph of the body itself and does not go
    // into a table placed before it.
    pDoc->nAccepte(&cl);
    return cl.pTrouve;
}

IDocElementFluxTexteMDL* pTexte(IDocFluxMDL* pFlux, IDocElementFluxBase* pApres, const char16_t* psz) {
    IDocElementFluxTexteMDL* p = nullptr;
    // EXPECT and not ASSERT, because a fatal assertion can only be used in a function returning
    // void. The null test below does the stopping.
    EXPECT_TRUE(pFlux->bInsereTexte(pApres, &p));
    if (p == nullptr) return nullptr;
    // This reference is counted: it must be given back once the text is set. The record returned
    // by pSetTexte is a separate debt.
    IDocContenuTexteMDL* pContenu = p->pGetContenuTexte()->pAjouteReference();
    CXYString<char16_t> s(psz);
    vLibere(pContenu->pSetTexte(&s));
    pContenu->vRelease();
    return p;
}

// A document with a table after its first paragraph: 2 columns, one row, a text in cell 1.
void vTableau(IDocTexteMDL* pDoc) {
    IDocParagrapheMDL* pAncre = nullptr;
    // The table goes in before its anchor, so a second paragraph is added first. The body then
    // reads paragraph, table, paragraph.
    vLibere(pDoc->pGetEdition()->pInsereParagraphe(pPremier(pDoc), &pAncre));
    IDocTableauMDL* pTab = nullptr;
    // Asks for no rows; the row is appended afterwards and comes with one cell per column, each
    // holding a paragraph.
    vLibere(pDoc->pGetEdition()->pInsereTableau(pAncre, 2, 0, &pTab));
    ASSERT_NE(pTab, nullptr);
    IDocLigneTableauMDL* pLigne = nullptr;
    vLibere(pTab->pGetLignes()->pAjouteLigne(&pLigne));
    CParagrapheCellule cl(1);
    EXPECT_EQ(pLigne->nAccepte(&cl), VISITE_ARRETE);
    ASSERT_NE(cl.pTrouve, nullptr);
    pTexte(cl.pTrouve->pGetFlux(), nullptr, u"c1");
}

} // namespace

TEST(DocModel, TwipsToMicrometres) {
    struct Cas {
        // The expected values fit 56.7 twips to the millimetre with the fraction cut towards zero:
        // 1440 / 56.7 * 1000 is 25396.8 and gives 25396, and the negative gives -25396. Results
        // outside 32 bits are held at the limits.
        double dTwips;
        LONG nAttendu;
    } const tab[] = {{1440, 25396}, {4814, 84903}, {15840, 279365}, {1800, 31746}, {-1440, -25396},
                     {0, 0},        {2e9, INT32_MAX}, {-2e9, INT32_MIN}};
    for (const auto& k : tab) EXPECT_EQ(nTwipsVersMicrometres(k.dTwips), k.nAttendu) << k.dTwips;
}

// Everything the RTF conversion writes, built through the interfaces, gives one canonical dump.
TEST(DocModel, BuildAndDump) {
    // Taken as a baseline, so the final check does not depend on objects other tests may have left
    // alive.
    const int nVivants = CDocTexteMemoire::nObjetsVivants();
    auto* pMem = new CDocTexteMemoire;
    // Two views of one object: the interface to build with, the concrete class for the dump and
    // the counters. A single release ends both.
    IDocTexteMDL* pDoc = pMem;
    EXPECT_TRUE(pDoc->bPrepareEcriture(nullptr));

    CFormatPageTrouve clPage;
    EXPECT_EQ(pDoc->nAccepte(&clPage), VISITE_ARRETE);
    ASSERT_EQ(clPage.pTrouve, pMem->pGetFormatPage());
    const SIZE stTaille{215899, 279365};
    // The fields of RECT are left, top, right, bottom, the order in which the dump prints the
    // margins.
    const RECT stMarges{31746, 25396, 31746, 25396};
    clPage.pTrouve->vSetTaillePapier(&stTaille);
    clPage.pTrouve->vSetMarges(&stMarges);

    IDocParagrapheMDL* pP0 = pPremier(pDoc);
    ASSERT_NE(pP0, nullptr);
    IDocFluxMDL* pFlux = pP0->pGetFlux();
    // The quote checks that the dump escapes it, the accent that the dump is written in UTF-8.
    IDocElementFluxTexteMDL* pA = pTexte(pFlux, nullptr, u"a\"\u00e9");
    IDocFormatTexteMDL* pF = pA->pGetFormat();
    const DWORD dwRouge = 0x000000FF, dwAuto = COULEUR_AUTO_DOC, dwAucune = 0xFFFFFFFF;
    // The two colours are stored separately and both appear in the dump. It prints them in its own
    // fixed order and not in the order of these calls.
    pF->vSetCouleurOuAuto(&dwRouge);
    pF->vSetCouleur(&dwRouge);
    pF->vSetCouleurFond(&dwAucune);
    pF->vSetNomPolice(u"Arial");
    pF->vSetTaille(12);
    pF->vSetGras(8);
    // A property set to zero is still printed, unlike one that was not set. The text "c" further
    // down has no properties in the dump.
    pF->vSetItalique(0);
    pF->vSetSoulignement(SOULIGNEMENT_AUCUN_DOC);
    pF->vSetBarre(0x10);
    pF->vSetPositionVerticale(0);
    EXPECT_TRUE(pF->bAvecNomPolice());

    // A picture inserted after "a" stays attached to it: the tab inserted after "a" follows it.
    IDocPorteDessinMDL* pPorte = pFlux->pCreeDessin();
    IDocDessinMDL* pDessin = pPorte->pGetDessin();
    const BYTE tabOctets[3] = {1, 2, 3};
    CXYBuffer clOctets(tabOctets, 3);
    pDessin->vSetDonnees(&clOctets);
    pDessin->vSetLargeur(25396);
    pDessin->vSetHauteur(12698);
    struct COctets final : IVisiteurDessinMDL {
        // Starts at -1 so that a picture not visited at all differs from one visited without data.
        int n = -1;
        LONG nVisiteImage(IDocImageMDL* p) override {
            CXYBuffer cl;
            p->vGetDonnees(&cl);
            n = cl.nTaille();
            return VISITE_ARRETE;
        }
    } clOctetsLus;
    EXPECT_EQ(pDessin->nAccepteVisiteurDessin(&clOctetsLus), VISITE_ARRETE);
    EXPECT_EQ(clOctetsLus.n, 3);
    EXPECT_EQ(pDessin->nAccepteVisiteurDessin(nullptr), 0);
    EXPECT_TRUE(pFlux->bInsereDessin(pA, pDessin));
    // The reference from pCreeDessin is given back after the insertion. The picture stays in the
    // flow, as the dump shows.
    pPorte->vRelease();
    IDocElementFluxBase* pTab = nullptr;
    EXPECT_TRUE(pFlux->bInsereTabulation(pA, &pTab));
    IDocElementFluxBase* pLigne = nullptr;
    IDocElementFluxBase* pPage = nullptr;
    // Each insertion returns the element that serves as the place for the next one, so the dump
    // order follows this chain and not the order in which the variables are declared.
    EXPECT_TRUE(pFlux->bInsereSautPage(pTab, &pPage));
    EXPECT_TRUE(pFlux->bInsereSautLigne(pPage, &pLigne));
    LONG nSignet = 0;
    IDocElementFluxBase* pSignet = nullptr;
    CXYString<char16_t> sNom(u"s1");
    // The document hands out the bookmark number, and the end must be inserted with the same one.
    // The first number is 1.
    EXPECT_TRUE(pFlux->bInsereDebutSignet(pDoc, pLigne, &sNom, &nSignet, &pSignet));
    EXPECT_EQ(nSignet, 1);
    // pSignet is both the place and the result: its value is passed before it is overwritten, and
    // afterwards it designates the end of the bookmark.
    EXPECT_TRUE(pFlux->bInsereFinSignet(pSignet, nSignet, &pSignet));

    IDocParagrapheMDL* pP1 = nullptr;
    vLibere(pDoc->pGetEdition()->pInsereParagraphe(pP0, &pP1));
    ASSERT_NE(pP1, nullptr);
    IDocFormatParagrapheMDL* pFP = pP1->pGetFormat();
    pFP->vSetAlignement(ALIGNEMENT_CENTRE_DOC);
    pFP->vSetRetraitGauche(100);
    pFP->vSetRetraitPremiereLigne(-50);
    pFP->vSetTypeInterligne(INTERLIGNE_MULTIPLE_DOC);
    pFP->vSetInterligneMultiple(1.5f);
    pFP->pGetRemplissage()->vSetCouleur(&dwAuto);
    pFP->pGetRemplissage()->vSetType(2);
    vLibere(pP1->pGetFlux()->pAppliqueFormat());
    pTexte(pP1->pGetFlux(), nullptr, u"b\n");

    // A table before P1, its first paragraph then follows it.
    IDocTableauMDL* pT = nullptr;
    vLibere(pDoc->pGetEdition()->pInsereTableau(pP1, 2, 0, &pT));
    ASSERT_NE(pT, nullptr);
    EXPECT_EQ(pT->nGetNbColonnes(), 2);
    pT->pGetFormat()->vSetLargeurColonne(0, 1000);
    pT->pGetFormat()->vSetLargeurColonne(1, 2000);
    // The call is ignored: the dump lists widths for columns 0 and 1 alone.
    pT->pGetFormat()->vSetLargeurColonne(2, 9); // no such column
    IDocLigneTableauMDL* pRangee = nullptr;
    vLibere(pT->pGetLignes()->pAjouteLigne(&pRangee));
    pRangee->pGetFormat()->vSetRegleHauteur(HAUTEUR_EXPLICITE_DOC);
    pRangee->pGetFormat()->vSetHauteur(500);
    CParagrapheCellule clCellule(1);
    EXPECT_EQ(pRangee->nAccepte(&clCellule), VISITE_ARRETE);
    ASSERT_NE(clCellule.pTrouve, nullptr);
    IDocFormatCelluleTableauMDL* pFC = clCellule.pCellule->pGetFormat();
    EXPECT_EQ(pFC->nGetVersion(), 3);
    pFC->vSetTypeLargeur(LARGEUR_ABSOLUE_DOC);
    pFC->vSetLargeur(2000);
    pFC->vSetAlignementVertical(2);
    pFC->vSetMargeGauche(10);
    // The border is fetched anew for each setting, and all three settings appear on one border in
    // the dump. Repeated calls must therefore reach the same stored border.
    pFC->pGetBordureFinale(COTE_GAUCHE_DOC)->vSetCouleur(&dwRouge);
    pFC->pGetBordureFinale(COTE_GAUCHE_DOC)->vSetEpaisseur(35);
    pFC->pGetBordureFinale(COTE_GAUCHE_DOC)->vSetStyle(5);
    EXPECT_EQ(pFC->pGetBordureFinale(4), nullptr);
    pTexte(clCellule.pTrouve->pGetFlux(), nullptr, u"c");

    // The comparison covers order, nesting and formats together. Each level is indented by two
    // spaces, so a change in the dump format breaks this text even when the model is right.
    EXPECT_EQ(pMem->sDump(),
              "page largeur=215899 hauteur=279365 gauche=31746 haut=25396 droite=31746 bas=25396\n"
              "paragraphe\n"
              "  texte \"a\\\"\xc3\xa9\" police=\"Arial\" taille=12 gras=8 italique=0 soulignement=17 barre=16"
              " couleur=000000FF couleur-auto=000000FF couleur-fond=FFFFFFFF position=0\n"
              "  dessin largeur=25396 hauteur=12698 octets=3\n"
              "  tab\n"
              "  saut-page\n"
              "  saut-ligne\n"
              "  signet-debut 1 \"s1\"\n"
              "  signet-fin 1\n"
              "tableau colonnes=2 largeurs=0:1000,1:2000\n"
              "  ligne regle-hauteur=3 hauteur=500\n"
              "    cellule\n"
              "      paragraphe\n"
              "    cellule type-largeur=2 largeur=2000 marge-gauche=10 alignement-vertical=2"
              " bordure-gauche=style:5,couleur:000000FF,epaisseur:35\n"
              "      paragraphe\n"
              "        texte \"c\"\n"
              "paragraphe alignement=2 retrait-gauche=100 retrait-premiere=-50 interligne-type=2"
              " interligne-multiple=1.5 remplissage=type:2,couleur:FF000001\n"
              "  texte \"b\\n\"\n");

    // What was written reads back.
    CXYString<char16_t> s;
    pA->sGetTexte(&s);
    EXPECT_EQ(s, u"a\"\u00e9");
    DWORD dw = 0;
    pF->dwGetCouleurOuAuto(&dw);
    EXPECT_EQ(dw, dwRouge);
    // A tab counts as a text element with its own type, whereas a bookmark mark has no text
    // element.
    EXPECT_EQ(pTab->pGetElementTexte()->nGetTypeTexte(), TYPE_TEXTE_TABULATION);
    EXPECT_EQ(pSignet->pGetElementTexte(), nullptr);

    // Read before the release below, which destroys the document and the counters with it.
    EXPECT_EQ(pMem->nReferencesDonnees(), 0);
    EXPECT_EQ(pMem->nLiberationsEnTrop(), 0);
    EXPECT_EQ(pDoc->vRelease(), 0);
    EXPECT_EQ(CDocTexteMemoire::nObjetsVivants(), nVivants);
}

// Handed-out references are counted until given back; edit records may outlive the document.
TEST(DocModel, ReferencesBalance) {
    const int nVivants = CDocTexteMemoire::nObjetsVivants();
    auto* pMem = new CDocTexteMemoire;
    IDocFluxMDL* pFlux = pPremier(pMem)->pGetFlux();
    IDocElementFluxTexteMDL* pT = nullptr;
    ASSERT_TRUE(pFlux->bInsereTexte(nullptr, &pT));
    IDocContenuTexteMDL* pContenu = pT->pGetContenuTexte()->pAjouteReference();
    IDocActionMDL* pAction = pFlux->pAppliqueFormat();
    IDocPorteDessinMDL* pPorte = pFlux->pCreeDessin();
    // Text content, edit record and picture holder: three references. The next line counts objects
    // instead, the document among them, so the two threes do not measure the same thing.
    EXPECT_EQ(pMem->nReferencesDonnees(), 3);
    EXPECT_EQ(CDocTexteMemoire::nObjetsVivants(), nVivants + 3);
    pPorte->vAddRef();
    pPorte->vRelease();
    EXPECT_EQ(pPorte->vRelease(), 0);
    EXPECT_EQ(pContenu->vRelease(), 0);
    EXPECT_EQ(pMem->nReferencesDonnees(), 1);
    // The document still owns the content, so it can be called once more. The extra release goes
    // into its own counter and leaves the reference count at 1, for the edit record.
    EXPECT_EQ(pContenu->vRelease(), 0); // one too many
    EXPECT_EQ(pMem->nLiberationsEnTrop(), 1);
    EXPECT_EQ(pMem->nReferencesDonnees(), 1);
    pMem->vAddRef();
    EXPECT_EQ(pMem->vRelease(), 1);
    EXPECT_EQ(pMem->vRelease(), 0);
    // The document is gone and the edit record remains. Its release below must work without the
    // document.
    EXPECT_EQ(CDocTexteMemoire::nObjetsVivants(), nVivants + 1);
    pAction->vRelease();
    EXPECT_EQ(CDocTexteMemoire::nObjetsVivants(), nVivants);
}

TEST(DocModel, Refusals) {
    auto* pMem = new CDocTexteMemoire;
    IDocEditionMDL* pEd = pMem->pGetEdition();
    IDocParagrapheMDL* p0 = pPremier(pMem);
    IDocParagrapheMDL* p = nullptr;

    // Stays in force for the rest of the test. The insertions below still succeed, so they do not
    // depend on bPrepareEcriture.
    pMem->vRefuseEcriture(true);
    EXPECT_FALSE(pMem->bPrepareEcriture(nullptr));
    EXPECT_EQ(pMem->nAppelsPrepareEcriture(), 1);

    // The argument is the number of insertions still allowed: one succeeds, the next is refused. A
    // negative value lifts the limit.
    pMem->vRefuseParagraphesApres(1);
    vLibere(pEd->pInsereParagraphe(p0, &p));
    EXPECT_NE(p, nullptr);
    EXPECT_EQ(pEd->pInsereParagraphe(p0, &p), nullptr);
    // p still held the paragraph inserted just before, so this checks that a refusal clears the
    // output.
    EXPECT_EQ(p, nullptr);
    pMem->vRefuseParagraphesApres(-1);
    vLibere(pEd->pInsereParagraphe(p0, &p));

    IDocTableauMDL* pT = nullptr;
    struct Cas {
        // No column, a negative count of either kind, and far too many columns. A table without
        // rows is allowed, as the later cases show.
        LONG nColonnes, nLignes;
    } const tabMauvais[] = {{0, 0}, {-1, 0}, {1, -1}, {100000, 0}};
    for (const auto& k : tabMauvais) {
        EXPECT_EQ(pEd->pInsereTableau(p0, k.nColonnes, k.nLignes, &pT), nullptr) << k.nColonnes << "x" << k.nLignes;
        EXPECT_EQ(pT, nullptr);
    }
    pMem->vRefuseTableauxApres(0);
    EXPECT_EQ(pEd->pInsereTableau(p0, 2, 0, &pT), nullptr);
    pMem->vRefuseTableauxApres(-1);
    // With no anchor the table goes after the last paragraph.
    vLibere(pEd->pInsereTableau(nullptr, 1, 1, &pT)); // at the end, with a row already made
    ASSERT_NE(pT, nullptr);

    // Objects of another document, or of no flow, are refused as places to insert after.
    auto* pAutre = new CDocTexteMemoire;
    IDocParagrapheMDL* pEtranger = pPremier(pAutre);
    EXPECT_EQ(pEd->pInsereParagraphe(pEtranger, &p), nullptr);
    EXPECT_EQ(pEd->pInsereTableau(pEtranger, 1, 0, &pT), nullptr);
    IDocElementFluxTexteMDL* pE = nullptr;
    ASSERT_TRUE(pEtranger->pGetFlux()->bInsereTexte(nullptr, &pE));
    // pE is the place and the output at once; the refusal must leave it null although it came in
    // valid.
    EXPECT_FALSE(p0->pGetFlux()->bInsereTexte(pE, &pE));
    EXPECT_EQ(pE, nullptr);
    EXPECT_FALSE(p0->pGetFlux()->bInsereDessin(nullptr, nullptr));
    pAutre->vRelease();

    // The three paragraphs are the initial one and the two accepted insertions, so refused edits
    // left no trace. The page line shows the defaults, A4 in micrometres with margins of 25 mm.
    EXPECT_EQ(pMem->sDump(),
              "page largeur=210000 hauteur=297000 gauche=25000 haut=25000 droite=25000 bas=25000\n"
              "paragraphe\nparagraphe\nparagraphe\n"
              "tableau colonnes=1\n  ligne\n    cellule\n      paragraphe\n");
    EXPECT_EQ(pMem->nReferencesDonnees(), 0);
    pMem->vRelease();

    // An empty body has no first paragraph; a paragraph inserted after nothing starts it.
    auto* pVide = new CDocTexteMemoire(false);
    EXPECT_EQ(pPremier(pVide), nullptr);
    vLibere(pVide->pGetEdition()->pInsereParagraphe(nullptr, &p));
    EXPECT_EQ(pPremier(pVide), p);
    pVide->vFixeVersionFormatCellule(2);
    vLibere(pVide->pGetEdition()->pInsereTableau(p, 1, 1, &pT));
    CParagrapheCellule cl(0);
    pT->nAccepte(&cl);
    ASSERT_NE(cl.pCellule, nullptr);
    EXPECT_EQ(cl.pCellule->pGetFormat()->nGetVersion(), 2);

    // Tables nest in cells only so deep.
    int nNiveaux = 1;
    for (IDocParagrapheMDL* pDans = cl.pTrouve; pDans != nullptr; ++nNiveaux) {
        IDocActionMDL* pAction = pVide->pGetEdition()->pInsereTableau(pDans, 1, 1, &pT);
        if (pAction == nullptr) break;
        pAction->vRelease();
        CParagrapheCellule clDans(0);
        pT->nAccepte(&clDans);
        // The next table goes into the cell of the one just made, so each turn is one level
        // deeper.
        pDans = clDans.pTrouve;
    }
    EXPECT_EQ(nNiveaux, 64);
    pVide->vRelease();
}

// Page format first, then the body in order; a table's rows and cells inside it. Cells are
// skipped unless the visitor enters them, and a stop anywhere ends the walk.
TEST(DocModel, VisitOrder) {
    auto* pMem = new CDocTexteMemoire;
    vTableau(pMem);
    struct Cas {
        // The answers given at each kind of visit, then the expected result: 0 continues, 1 skips
        // the contents, 2 stops. A skip is not reported to the caller; a stop comes back as 2.
        // With a skip on rows, "FPTLP" shows the walk resuming after the table.
        LONG nPage, nParagraphe, nTableau, nLigne, nCellule, nResultat;
        const char* pszOrdre;
    } const tab[] = {
        {0, 0, 0, 0, 0, 0, "FPTLCPCPP"},
        {0, 0, 0, 0, 1, 0, "FPTLCCP"},
        {1, 1, 1, 0, 0, 0, "FPTP"},
        {0, 0, 0, 1, 0, 0, "FPTLP"},
        {2, 0, 0, 0, 0, 2, "F"},
        {0, 2, 0, 0, 0, 2, "FP"},
        {0, 0, 0, 0, 2, 2, "FPTLC"},
    };
    for (const auto& k : tab) {
        // A fresh journal for each case, since the letters accumulate.
        CJournal cl;
        cl.nPage = k.nPage;
        cl.nParagraphe = k.nParagraphe;
        cl.nTableau = k.nTableau;
        cl.nLigne = k.nLigne;
        cl.nCellule = k.nCellule;
        EXPECT_EQ(pMem->nAccepte(&cl), k.nResultat) << k.pszOrdre;
        EXPECT_EQ(cl.s, k.pszOrdre);
    }
    // The defaults skip cells: a search for the first paragraph never lands in a table.
    struct CTous final : IVisiteurDocTexteMDL {
        int n = 0;
        LONG nVisiteParagraphe(IDocParagrapheMDL*) override { return ++n, VISITE_CONTINUE; }
    } clTous;
    pMem->nAccepte(&clTous);
    // The two body paragraphs. The document has four, but the ones inside the cells are not
    // reached.
    EXPECT_EQ(clTous.n, 2);
    EXPECT_EQ(clTous.nGetVersion(), 4);
    pMem->vRelease();
}
