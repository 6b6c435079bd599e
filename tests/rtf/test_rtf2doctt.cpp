// RTF poured into an in-memory word-processing document: golden dumps of what each RTF
// construct becomes, the refusals of the document, and the balance of references.
#include <gtest/gtest.h>

#include <string>

#include "foundation/xerror.h"
#include "platform/docmodel/docmemoire.h"
#include "rtf/rtf2doctt.h"
#include "tests/common/test_support.h"

namespace {

// One conversion of an RTF text into a fresh document; the document stays for inspection.
struct CConversion {
    CDocTexteMemoire* pDoc;
    CXError clErreur;
    BOOL bResultat = FALSE;
    int nMarques = 0;

    explicit CConversion(bool bAvecParagraphe = true) : pDoc(new CDocTexteMemoire(bAvecParagraphe)) {}
    ~CConversion() {
        // Every reference handed out by the document came back, none twice.
        EXPECT_EQ(pDoc->nReferencesDonnees(), 0);
        EXPECT_EQ(pDoc->nLiberationsEnTrop(), 0);
        pDoc->vRelease();
    }
    CConversion(const CConversion&) = delete;
    CConversion& operator=(const CConversion&) = delete;

    BOOL bConvertit(const std::string& sRTF) {
        auto* pParseur = new CParseurRtf2DocTT(sRTF.data(), int(sRTF.size()));
        IParseurRtf2DocTT* p = pParseur;
        p->vAddRef();
        auto* pConv = new CConvertisseurRtf2DocTT;
        bResultat = pConv->bConvertit(p, pDoc, &clErreur);
        nMarques = pParseur->tabGetMarques().nGetNombre();
        EXPECT_EQ(pConv->vRelease(), 0);
        EXPECT_EQ(p->vRelease(), 0);
        return bResultat;
    }
    std::string sDump() const { return pDoc->sDump(); }
};

[[maybe_unused]] std::string sCorps(const std::string& sDump) {
    // Without the page line.
    const size_t n = sDump.find('\n');
    return sDump.rfind("page", 0) == 0 && n != std::string::npos ? sDump.substr(n + 1) : sDump;
}

// A 2 x 1 PNG picture as RTF hexadecimal.
constexpr const char* kPNG =
    "89504e470d0a1a0a0000000d49484452000000020000000108020000007b40e8dd0000000d49444154789c63f8cf0004ff01070001"
    "ffe2239e590000000049454e44ae426082";

// The format attributes of a plain run, as every case here has them.
constexpr const char* kRun =
    " police=\"Arial\" taille=12 gras=0 italique=0 soulignement=17 barre=0 couleur=FF000001 couleur-auto=FF000001 "
    "couleur-fond=FFFFFFFF position=0\n";
// The format of a paragraph from a mark of plain RTF.
constexpr const char* kPara =
    " alignement=0 retrait-gauche=0 retrait-premiere=0 espace-avant=0 espace-apres=0 interligne-type=2 "
    "interligne-multiple=1\n";

std::string sRun(const std::string& sIndent, const std::string& sTexte) {
    return sIndent + "texte \"" + sTexte + "\"" + kRun;
}

TEST(Rtf2DocTT, PageEnMicrometres) {
    struct stCas {
        const char* pszRTF;
        const char* pszPage;
    } tab[] = {
        // No page word: the document's own page format stays.
        {"{\\rtf1 x}", "page largeur=210000 hauteur=297000 gauche=25000 haut=25000 droite=25000 bas=25000"},
        // The width alone still sets both sizes; the height keeps the model's 15840 twips.
        {"{\\rtf1\\paperw12240 x}", "page largeur=215873 hauteur=279365 gauche=25000 haut=25000 droite=25000 bas=25000"},
        // One margin: the other three keep 1800, 1440 and 1440 twips.
        {"{\\rtf1\\margl1000 x}", "page largeur=210000 hauteur=297000 gauche=17636 haut=25396 droite=31746 bas=25396"},
        {"{\\rtf1\\paperw11906\\paperh16838\\margl1134\\margr567\\margt850\\margb1701 x}",
         "page largeur=209982 hauteur=296966 gauche=20000 haut=14991 droite=10000 bas=30000"},
        // Outside values are clamped, never wrapped.
        {"{\\rtf1\\paperw2147483647\\margl-2147483647 x}",
         "page largeur=2147483647 hauteur=279365 gauche=-2147483648 haut=25396 droite=31746 bas=25396"},
    };
    for (const stCas& c : tab) {
        CConversion cv;
        EXPECT_TRUE(cv.bConvertit(c.pszRTF)) << c.pszRTF;
        const std::string s = cv.sDump();
        EXPECT_EQ(s.substr(0, s.find('\n')), c.pszPage) << c.pszRTF;
    }
}

TEST(Rtf2DocTT, ParagraphesSautsEtTabulations) {
    struct stCas {
        const char* pszRTF;
        std::string sCorps;
    } tab[] = {
        // Content after the last mark is a paragraph of its own, with the document's format.
        {"{\\rtf1 a\\par b}", std::string("paragraphe") + kPara + sRun("  ", "a") + "paragraphe alignement=0\n" +
                                  sRun("  ", "b")},
        // Without any mark everything goes into the document's first paragraph.
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 a{\\b b}}", "paragraphe alignement=0\n" + sRun("  ", "a") +
                                  "  texte \"b\" police=\"Arial\" taille=12 gras=1 italique=0 soulignement=17 barre=0 "
                                  "couleur=FF000001 couleur-auto=FF000001 couleur-fond=FFFFFFFF position=0\n"},
        {"{\\rtf1 a\\page b\\par}", std::string("paragraphe") + kPara + sRun("  ", "a") + "  saut-page\n  saut-ligne\n" +
                                        sRun("  ", "b")},
        {"{\\rtf1 a\\tab\\tab\\tab b\\par}",
         std::string("paragraphe") + kPara + sRun("  ", "a") + "  tab\n  tab\n  tab\n" + sRun("  ", "b")},
        // A line break inside a run cuts it.
        {"{\\rtf1 a\\line b\\par}", std::string("paragraphe") + kPara + sRun("  ", "a") + "  saut-ligne\n" +
                                        sRun("  ", "b")},
        // A bookmark end without its start is dropped.
        {"{\\rtf1{\\*\\bkmkstart m}a{\\*\\bkmkend m}{\\*\\bkmkend n}\\par}",
         std::string("paragraphe") + kPara + "  signet-debut 1 \"m\"\n" + sRun("  ", "a") + "  signet-fin 1\n"},
        // A row without cells makes no table.
        {"{\\rtf1 a\\par\\trowd\\row b\\par}", std::string("paragraphe") + kPara + sRun("  ", "a") + "paragraphe" +
                                                   kPara + sRun("  ", "b")},
    };
    for (const stCas& c : tab) {
        CConversion cv;
        EXPECT_TRUE(cv.bConvertit(c.pszRTF)) << c.pszRTF;
        EXPECT_EQ(sCorps(cv.sDump()), c.sCorps) << c.pszRTF;
    }
}

TEST(Rtf2DocTT, FormatsDeParagraphe) {
    struct stCas {
        const char* pszRTF;
        const char* pszFormat; // of the first paragraph
    } tab[] = {
        // A negative spacing is exactly its absolute value; a positive one at least.
        {"{\\rtf1\\sl-360 a\\par}", "interligne-type=0 interligne=6349"},
        {"{\\rtf1\\sl360 a\\par}", "interligne-type=1 interligne=6349"},
        {"{\\rtf1\\sl360\\slmult1 a\\par}", "interligne-type=2 interligne-multiple=1.5"},
        {"{\\rtf1\\qc a\\par}", "alignement=2"},
        {"{\\rtf1\\qj a\\par}", "alignement=3"},
        {"{\\rtf1\\qr a\\par}", "alignement=1"},
        // The space after belongs to the paragraph's mark.
        {"{\\rtf1\\sb240\\sa120 a\\par}", "espace-avant=4232 espace-apres=2116"},
        {"{\\rtf1\\li720\\fi-360 a\\par}", "retrait-gauche=12698 retrait-premiere=-6349"},
    };
    for (const stCas& c : tab) {
        CConversion cv;
        EXPECT_TRUE(cv.bConvertit(c.pszRTF)) << c.pszRTF;
        const std::string s = sCorps(cv.sDump());
        const std::string sLigne = s.substr(0, s.find('\n'));
        EXPECT_NE(sLigne.find(c.pszFormat), std::string::npos) << c.pszRTF << "\n" << sLigne;
    }
}

TEST(Rtf2DocTT, Tableaux) {
    const std::string sLigne3 = "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl x\\cell y\\cell z\\cell\\row";
    CConversion cv;
    ASSERT_TRUE(cv.bConvertit("{\\rtf1 a\\par" + sLigne3 + sLigne3 +
                              "\\trowd\\cellx1000\\cellx2000\\intbl p\\cell q\\cell\\row\\pard c\\par}"));
    const std::string s = sCorps(cv.sDump());
    // Two rows of three cells are one table; the row of two starts another; the text after
    // them goes into the paragraph the tables stand before.
    size_t n = 0;
    std::string sStructure;
    while (n < s.size()) {
        const size_t e = s.find('\n', n);
        const std::string l = s.substr(n, e - n);
        n = e + 1;
        const size_t k = l.find_first_not_of(' ');
        const std::string sMot = l.substr(k, l.find_first_of(" ", k) - k);
        if (sMot == "texte")
            sStructure += l.substr(0, k) + l.substr(k, l.find('"', k + 7) + 1 - k) + "\n";
        else if (sMot == "tableau")
            sStructure += l.substr(0, l.find(" bordure")) + "\n";
        else
            sStructure += l.substr(0, k) + sMot + "\n";
    }
    EXPECT_EQ(sStructure,
              "paragraphe\n  texte \"a\"\n"
              "tableau colonnes=3 largeurs=0:17636,1:17636,2:17636\n"
              "  ligne\n    cellule\n      paragraphe\n        texte \"x\"\n"
              "    cellule\n      paragraphe\n        texte \"y\"\n"
              "    cellule\n      paragraphe\n        texte \"z\"\n"
              "  ligne\n    cellule\n      paragraphe\n        texte \"x\"\n"
              "    cellule\n      paragraphe\n        texte \"y\"\n"
              "    cellule\n      paragraphe\n        texte \"z\"\n"
              "tableau colonnes=2 largeurs=0:17636,1:17636\n"
              "  ligne\n    cellule\n      paragraphe\n        texte \"p\"\n"
              "    cellule\n      paragraphe\n        texte \"q\"\n"
              "paragraphe\n  texte \"c\"\n");
}

TEST(Rtf2DocTT, FormatsDeCellule) {
    CConversion cv;
    ASSERT_TRUE(cv.bConvertit("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                              "\\trowd\\trrh-400\\clvertalc\\clcbpat2\\clbrdrt\\brdrdot\\brdrcf1\\brsp60"
                              "\\cellx1440\\intbl a\\cell\\row\\pard b\\par}"));
    const std::string s = cv.sDump();
    EXPECT_NE(s.find("ligne regle-hauteur=3 hauteur=7054"), std::string::npos) << s;
    EXPECT_NE(s.find("cellule type-largeur=2 largeur=25396"), std::string::npos) << s;
    EXPECT_NE(s.find("marge-haut=1058"), std::string::npos) << s;
    EXPECT_NE(s.find("alignement-vertical=2"), std::string::npos) << s;
    EXPECT_NE(s.find("bordure-haut=style:5,couleur:000000FF,epaisseur:35"), std::string::npos) << s;
    EXPECT_NE(s.find("remplissage=type:1,couleur:00FF0000"), std::string::npos) << s;
}

TEST(Rtf2DocTT, Images) {
    const std::string sImage = std::string("{\\pict\\pngblip\\picwgoal1440\\pichgoal720 ") + kPNG + "}";
    {
        CConversion cv;
        ASSERT_TRUE(cv.bConvertit("{\\rtf1 a" + sImage + "b\\par}"));
        const std::string s = sCorps(cv.sDump());
        // The picture stays after the element it follows; the text after it goes after it.
        const size_t nA = s.find("texte \"a\""), nD = s.find("dessin largeur=25396 hauteur=12698 octets="),
                     nB = s.find("texte \"b\"");
        EXPECT_NE(nD, std::string::npos) << s;
        EXPECT_LT(nA, nD);
        EXPECT_LT(nD, nB) << s;
    }
    {
        // Bytes the painting module refuses: no picture object, nothing inserted.
        CConversion cv;
        ASSERT_TRUE(cv.bConvertit("{\\rtf1 a{\\pict\\pngblip\\picwgoal1440\\pichgoal720 0102030405}b\\par}"));
        EXPECT_EQ(cv.sDump().find("dessin"), std::string::npos);
        EXPECT_NE(cv.sDump().find("texte \"b\""), std::string::npos);
    }
}

TEST(Rtf2DocTT, RefusDuDocument) {
    const std::string sRTF = "{\\rtf1\\paperw12240 a\\par b\\par\\trowd\\cellx1000\\intbl c\\cell\\row}";
    {
        // Writing refused: nothing changes, not even the page format.
        CConversion cv;
        const std::string sAvant = cv.sDump();
        cv.pDoc->vRefuseEcriture(true);
        EXPECT_FALSE(cv.bConvertit(sRTF));
        EXPECT_EQ(cv.sDump(), sAvant);
        EXPECT_EQ(cv.pDoc->nAppelsPrepareEcriture(), 1);
        EXPECT_FALSE(cv.clErreur.bErreur());
    }
    {
        // The second paragraph cannot be made.
        CConversion cv;
        cv.pDoc->vRefuseParagraphesApres(0);
        EXPECT_FALSE(cv.bConvertit(sRTF));
        EXPECT_EQ(cv.clErreur.nGetEtat(), 2);
        EXPECT_EQ(std::u16string(cv.clErreur.pszGetMessage()), u"Paragraph 2 could not be created in the target document.");
    }
    {
        // A document without a paragraph: not even the first one.
        CConversion cv(false);
        EXPECT_FALSE(cv.bConvertit("{\\rtf1 a}"));
        EXPECT_EQ(cv.clErreur.nGetEtat(), 2);
        EXPECT_EQ(std::u16string(cv.clErreur.pszGetMessage()), u"Paragraph 1 could not be created in the target document.");
    }
    {
        CConversion cv;
        cv.pDoc->vRefuseTableauxApres(0);
        EXPECT_FALSE(cv.bConvertit(sRTF));
        EXPECT_EQ(cv.clErreur.nGetEtat(), 2);
        EXPECT_EQ(std::u16string(cv.clErreur.pszGetMessage()), u"The target document could not create a table.");
    }
}

TEST(Rtf2DocTT, SecondeLectureEtReferences) {
    const std::string sRTF = "{\\rtf1 a\\par\\trowd\\cellx1000\\intbl b\\par c\\cell\\row d\\par}";
    auto* pParseur = new CParseurRtf2DocTT(sRTF.data(), int(sRTF.size()));
    IParseurRtf2DocTT* p = pParseur;
    p->vAddRef();
    ASSERT_TRUE(p->bParse(nullptr));
    // Marks inside cells are in the list too, in reading order.
    const int nMarques = pParseur->tabGetMarques().nGetNombre();
    const int nElements = pParseur->clGetModele().nGetNombre();
    EXPECT_EQ(nMarques, 3);
    for (int i = 0; i < nMarques; i++) EXPECT_EQ(pParseur->tabGetMarques().pElement(i)->nGetNumero(), i);
    // A second read starts again: the same model and the same marks.
    ASSERT_TRUE(p->bParse(nullptr));
    EXPECT_EQ(pParseur->tabGetMarques().nGetNombre(), nMarques);
    EXPECT_EQ(pParseur->clGetModele().nGetNombre(), nElements);
    // The list and the model hold one reference each on a mark outside the table.
    EXPECT_EQ(pParseur->tabGetMarques().pElement(0)->nGetCompteur(), 2);
    std::string sPremier;
    for (int n = 0; n < 2; n++) {
        auto* pDoc = new CDocTexteMemoire;
        CXError clErreur;
        EXPECT_TRUE(p->bGenere(pDoc, &clErreur));
        if (n == 0) sPremier = pDoc->sDump();
        EXPECT_EQ(pDoc->sDump(), sPremier);
        EXPECT_EQ(pDoc->nReferencesDonnees(), 0);
        EXPECT_EQ(pDoc->vRelease(), 0);
    }
    EXPECT_NE(sPremier.find("texte \"d\""), std::string::npos);
    EXPECT_EQ(p->vRelease(), 0);
    EXPECT_EQ(CDocTexteMemoire::nObjetsVivants(), 0);
}

TEST(Rtf2DocTT, TabulationDeCompteTrois) {
    const std::string sRTF = "{\\rtf1 a\\tab b\\par}";
    auto* pParseur = new CParseurRtf2DocTT(sRTF.data(), int(sRTF.size()));
    IParseurRtf2DocTT* p = pParseur;
    p->vAddRef();
    ASSERT_TRUE(p->bParse(nullptr));
    CElemLogiqueRTF_Tabulation* pTab = nullptr;
    for (int i = 0; i < pParseur->clGetModele().nGetNombre() && pTab == nullptr; i++)
        pTab = pParseur->clGetModele().pElement(i)->pGetTabulation();
    ASSERT_NE(pTab, nullptr);
    pTab->vSetNbTabulations(3);
    auto* pDoc = new CDocTexteMemoire;
    EXPECT_TRUE(p->bGenere(pDoc, nullptr));
    // Three tabulations, and the element's own text ("\t\t\t") is not inserted again.
    EXPECT_EQ(sCorps(pDoc->sDump()), std::string("paragraphe") + kPara + sRun("  ", "a") + "  tab\n  tab\n  tab\n" +
                                         sRun("  ", "b"));
    EXPECT_EQ(pDoc->nReferencesDonnees(), 0);
    pDoc->vRelease();
    p->vRelease();
}

// Every corpus file converts, with every reference given back.
TEST(Rtf2DocTT, Corpus) {
    const auto tab = qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf");
    ASSERT_FALSE(tab.empty());
    for (const std::string& sFichier : tab) {
        const std::string s = qxtest::sLitFichier(sFichier);
        CConversion cv;
        EXPECT_TRUE(cv.bConvertit(s)) << sFichier;
        EXPECT_FALSE(cv.sDump().empty()) << sFichier;
    }
    EXPECT_EQ(CDocTexteMemoire::nObjetsVivants(), 0);
}

} // namespace
