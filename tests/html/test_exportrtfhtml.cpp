// RTF to HTML5: the adapters over the logical model, the walk, and the corpus.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "foundation/xerror.h"
#include "html/analyseur.h"
#include "html/exportrtfhtml.h"
#include "tests/common/mots_support.h"
#include "tests/common/test_support.h"

namespace {

using CE = CExportRTFVersHTML;

// Converts one RTF text and gives its page as UTF-8, so expected values can be plain string
// literals. The local error object is used and checked when the caller passes none; a caller who
// passes one gets the error there and must look at it himself. The checks are EXPECT because an
// ASSERT cannot be used in a function that returns a value.
std::string sHTML(const std::string& sRTF, CXError* pErreur = nullptr) {
    _CXErrorModule5 clErreur;
    CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
    EXPECT_TRUE(cl.bConvertit(pErreur != nullptr ? pErreur : &clErreur));
    EXPECT_FALSE(clErreur.bErreur());
    return qxtest::sVersUtf8(std::u16string(cl.psGetResultat()->psz(), size_t(cl.psGetResultat()->nLongueur())));
}

// The page's text as RTF to text makes it: the HTML text writer in mode 2.
std::u16string sTexte(const CXYString<char16_t>& sPage) {
    // The page is UTF-16, but the analyser is told code page 65001, which is UTF-8, so the text is
    // converted first. A page that cannot be analysed gives a marker text instead of an empty one,
    // so a word comparison shows the failure.
    const std::string s = qxtest::sVersUtf8(std::u16string(sPage.psz(), size_t(sPage.nLongueur())));
    CAnalyseurHTML cl(nullptr, 0);
    if (!cl.bAnalyse(s.data(), int(s.size()), 65001)) return u"(parse failed)";
    CXYString<char16_t> sSortie;
    cl.vGenereTexte(&sSortie, 2);
    return std::u16string(sSortie.psz(), size_t(sSortie.nLongueur()));
}

size_t nOccurrences(const std::string& s, const std::string& sMotif) {
    size_t n = 0;
    // The search restarts one character after the start of the last match, so overlapping matches
    // count: "aa" is found twice in "aaa". The motif is plain text and may be a prefix: "<td"
    // counts a cell whatever its attributes.
    for (size_t i = s.find(sMotif); i != std::string::npos; i = s.find(sMotif, i + 1)) n++;
    return n;
}

TEST(ExportRTFVersHTML, TwipsToMicrometres) {
    const struct {
        // 1440 twips are one inch, exactly 25400 micrometres, but the conversion gives 25396: its
        // factor is slightly low. This is why the tests below expect 25396 or call the function
        // itself. A negative value mirrors the positive one, and the largest LONG comes back as it
        // is, since about 17.6 times that value would not fit in 32 bits.
        LONG nTwips, nMicrometres;
    } tab[] = {{1440, 25396}, {4814, 84903}, {0, 0}, {-1440, -25396}, {0x7FFFFFFF, 0x7FFFFFFF}};
    for (const auto& c : tab) EXPECT_EQ(nTwipsVersMicrometresRTF(c.nTwips), c.nMicrometres) << c.nTwips;
}

TEST(ExportRTFVersHTML, ParagraphFormat) {
    CDocumentRTF clDoc;
    // No mark: the fallback run's alignment; without a run, left and no indents.
    CElemLogiqueRTF_Texte clRun(&clDoc);
    // This run stays centred for the whole test. It is also the fallback in the alignment table
    // below, where a centred result for a left or right mark would show that the run had won over
    // the mark.
    clRun.vSetAlignement(3); // centred
    EXPECT_EQ(CE::CDocParagraphe(nullptr, nullptr, &clRun).pGetFormat()->nGetAlignement(), ALIGNEMENT_CENTRE_DOC);
    CE::CDocFormatParagraphe clVide(nullptr, nullptr, nullptr);
    EXPECT_EQ(clVide.nGetAlignement(), ALIGNEMENT_GAUCHE_DOC);
    EXPECT_EQ(clVide.nGetRetraitPremiereLigne() + clVide.nGetRetraitGauche() + clVide.nGetEspaceAvant(), 0);
    EXPECT_EQ(clVide.nGetTypeInterligne(), INTERLIGNE_AUCUN_DOC);
    EXPECT_EQ(clVide.dGetInterligneMultiple(), 0.0f);
    EXPECT_EQ(clVide.nGetTypeFormat(), TYPE_FORMAT_PARAGRAPHE_DOC);

    // Alignment words: 0 (never set) is left, not justified.
    const struct {
        WORD w;
        DWORD dwMasque;
        LONG nAttendu;
    } tabAlignements[] = {{0, PFM_ALIGNMENT, ALIGNEMENT_GAUCHE_DOC},  {PFA_LEFT, PFM_ALIGNMENT, ALIGNEMENT_GAUCHE_DOC},
                          {PFA_RIGHT, PFM_ALIGNMENT, ALIGNEMENT_DROITE_DOC}, {PFA_CENTER, PFM_ALIGNMENT, ALIGNEMENT_CENTRE_DOC},
                          {PFA_JUSTIFY, PFM_ALIGNMENT, ALIGNEMENT_JUSTIFIE_DOC}, {PFA_RIGHT, 0, ALIGNEMENT_GAUCHE_DOC}};
    // The word counts only when the mask has PFM_ALIGNMENT: the last row holds PFA_RIGHT with an
    // empty mask and reads as left. It does not fall back to the centred run either, so once a
    // mark exists the run's alignment is out of play.
    for (const auto& c : tabAlignements) {
        auto* pMarque = new CElemLogiqueRTF_Paragraphe(&clDoc, 0);
        pMarque->stModifieFormatParagraphe().wAlignment = c.w;
        pMarque->stModifieFormatParagraphe().dwMask = c.dwMasque;
        EXPECT_EQ(CE::CDocFormatParagraphe(pMarque, nullptr, &clRun).nGetAlignement(), c.nAttendu) << c.w;
        // The temporary adapter of the line above has ended by now, so nothing built on the mark
        // is still alive when its two references are given back.
        pMarque->dwRelease();
        pMarque->dwRelease();
    }

    auto* pPrec = new CElemLogiqueRTF_Paragraphe(&clDoc, 0);
    auto* pMarque = new CElemLogiqueRTF_Paragraphe(&clDoc, 1);
    // The first-line indents of the two marks add up: with the previous mark the result is 720 +
    // 1440 = 2160 twips, and with a null previous mark it is 1440, which is 25396 micrometres.
    pPrec->vSetRetraitPremiereLigne(720);
    pMarque->vSetRetraitPremiereLigne(1440);
    pMarque->vSetRetraitGauche(-360);
    // The offset is written after the setter of the left indent, and the expected left indent is
    // these 1440 twips, with nothing of the -360 left in it. The mask bits are or-ed in so that
    // the ones already set stay.
    pMarque->stModifieFormatParagraphe().dxOffset = 1440;
    pMarque->stModifieFormatParagraphe().dwMask |= PFM_OFFSET | 0x80000000;
    // At least 0 twips reads as single spacing.
    pMarque->vSetEspacement(0, 0, 240, 120);
    CE::CDocFormatParagraphe cl(pMarque, pPrec, nullptr);
    EXPECT_EQ(cl.nGetRetraitGauche(), 25396);
    EXPECT_EQ(cl.nGetRetraitPremiereLigne(), nTwipsVersMicrometresRTF(2160));
    EXPECT_EQ(CE::CDocFormatParagraphe(pMarque, nullptr, nullptr).nGetRetraitPremiereLigne(), 25396);
    EXPECT_EQ(cl.nGetEspaceAvant(), nTwipsVersMicrometresRTF(240));
    EXPECT_EQ(cl.nGetEspaceApres(), nTwipsVersMicrometresRTF(120));
    EXPECT_EQ(cl.nGetTypeInterligne(), INTERLIGNE_MULTIPLE_DOC);
    EXPECT_EQ(cl.dGetInterligneMultiple(), 1.0f);
    EXPECT_EQ(cl.nGetInterligne(), 0);
    pMarque->vSetEspacement(300, 0, 0, 0); // at least 300 twips
    // A new adapter is built after each change of spacing, so the checks hold whether an adapter
    // reads the mark when it is built or when it is asked.
    CE::CDocFormatParagraphe clAuMoins(pMarque, pPrec, nullptr);
    EXPECT_EQ(clAuMoins.nGetTypeInterligne(), INTERLIGNE_AU_MOINS_DOC);
    EXPECT_EQ(clAuMoins.nGetInterligne(), nTwipsVersMicrometresRTF(300));
    // The second argument chooses how the first is read: with 0 it is a minimum height in twips,
    // with 1 a multiple counted in 240ths of a line, so 360 / 240 = 1.5.
    pMarque->vSetEspacement(360, 1, 0, 0); // 1.5 lines
    EXPECT_FLOAT_EQ(CE::CDocFormatParagraphe(pMarque, pPrec, nullptr).dGetInterligneMultiple(), 1.5f);
    for (auto* p : {pPrec, pMarque}) {
        p->dwRelease();
        p->dwRelease();
    }
}

TEST(ExportRTFVersHTML, RunFormatAndKind) {
    CDocumentRTF clDoc;
    CElemLogiqueRTF_Texte clRun(&clDoc);
    clRun.vSetTexte(u"x");
    {
        // A run with text but no formatting shows the defaults: 10 points, not bold, not
        // underlined. The two colour getters differ for an unset colour: one answers the automatic
        // colour constant, the other 0xFFFFFFFF, so a caller must test for the value that belongs
        // to the getter it uses.
        CE::CDocElementFluxTexte cl(&clRun);
        IDocFormatTexteMDL* f = cl.pGetFormat();
        EXPECT_EQ(cl.nGetTypeTexte(), TYPE_TEXTE_RUN);
        EXPECT_EQ(f->dGetTaille(), 10.0);
        DWORD dw = 0;
        f->dwGetCouleurOuAuto(&dw);
        EXPECT_EQ(dw, COULEUR_AUTO_DOC);
        f->dwGetCouleur(&dw);
        EXPECT_EQ(dw, 0xFFFFFFFFu);
        f->dwGetCouleurFond(&dw);
        EXPECT_EQ(dw, 0xFFFFFFFFu);
        EXPECT_EQ(f->nGetSoulignement(), SOULIGNEMENT_AUCUN_DOC);
        EXPECT_EQ(f->bGetGras(), 0);
    }
    clRun.vSetPolice(u"Courier New");
    // Sizes go in as twips and come out as points, 20 twips to the point: 480 / 20 = 24.
    clRun.vSetTaille(480);
    clRun.vSetGras(1);
    clRun.vSetItalique(1);
    clRun.vSetSouligne(1);
    clRun.vSetBarre(1);
    clRun.vSetCouleurTexte(0x0000FF);
    clRun.vSetCouleurFond(0x00FF00);
    CE::CDocFormatTexte f(&clRun);
    CXYString<char16_t> s;
    f.sGetNomPolice(&s);
    EXPECT_TRUE(s == CXYString<char16_t>(u"Courier New"));
    EXPECT_EQ(f.bAvecNomPolice(), 1);
    EXPECT_EQ(f.dGetTaille(), 24.0);
    // The style getters answer a bit of their own, 8 for bold, 4 for italic and 0x10 for struck
    // out, not 1. Code that uses them has to test for non-zero; comparing with 1 would miss a bold
    // run.
    EXPECT_EQ(f.bGetGras(), 8);
    EXPECT_EQ(f.bGetItalique(), 4);
    EXPECT_EQ(f.bGetBarre(), 0x10);
    EXPECT_EQ(f.nGetSoulignement(), SOULIGNEMENT_SIMPLE_DOC);
    DWORD dw = 0;
    f.dwGetCouleurOuAuto(&dw);
    // Both colours come back with their bytes in the order they were given, without a swap of red
    // and blue.
    EXPECT_EQ(dw, 0x0000FFu);
    f.dwGetCouleurFond(&dw);
    EXPECT_EQ(dw, 0x00FF00u);
    // The kind of a run depends on its text: the same formatted run becomes a line break once its
    // text is a single line feed.
    clRun.vSetTexte(u"\n");
    EXPECT_EQ(CE::CDocElementFluxTexte(&clRun).nGetTypeTexte(), TYPE_TEXTE_SAUT_LIGNE);
}

TEST(ExportRTFVersHTML, CellFormatBordersAndFill) {
    CCellLogiqueRTF clCellule;
    clCellule.m_nLargeur = 1440;
    CRTFCell& r = clCellule.clModifieCellule();
    // The model and the document interface number things differently, so the values are mapped,
    // not passed on: vertical alignment 1 is read back as 2, and border style 3 as 5.
    r.nAlignementVertical = 1;
    r.clrMotif = -1; // resolved: no pattern colour, no background
    r.nFond = -1;
    r.tabBordures[CRTFCell::kBordureHaut].nLargeur = 15;
    r.tabBordures[CRTFCell::kBordureHaut].nStyle = 3;
    // The cell's margin on a side comes from the spacing of that side's border: 1440 twips above
    // give a top margin of 25396 micrometres. The negative spacing on the left is cut to 0 rather
    // than passed on as a negative margin.
    r.tabBordures[CRTFCell::kBordureHaut].nEspacement = 1440;
    r.tabBordures[CRTFCell::kBordureGauche].nEspacement = -5;
    CE::CDocFormatCelluleTableau f(&clCellule);
    EXPECT_EQ(f.nGetVersion(), 3);
    EXPECT_EQ(f.nGetLargeur(), 25396);
    EXPECT_EQ(f.nGetTypeLargeur(), LARGEUR_ABSOLUE_DOC);
    EXPECT_EQ(f.nGetMargeHaut(), 25396);
    EXPECT_EQ(f.nGetMargeGauche(), 0);
    EXPECT_EQ(f.nGetAlignementVertical(), 2);
    IDocBordureMDL* pHaut = f.pGetBordure(COTE_HAUT_DOC);
    ASSERT_NE(pHaut, nullptr);
    EXPECT_EQ(pHaut->nGetStyle(), 5);
    EXPECT_EQ(pHaut->nGetEpaisseur(), 35);
    // Starts at 1 so that the expected 0 must have been written by the getter; a getter that left
    // the variable alone would fail the check.
    DWORD dw = 1;
    pHaut->dwGetCouleur(&dw);
    EXPECT_EQ(dw, 0u);
    // A side without a line: no style, no width, no colour.
    IDocBordureMDL* pBas = f.pGetBordure(COTE_BAS_DOC);
    EXPECT_EQ(pBas->nGetStyle(), 0);
    EXPECT_EQ(pBas->nGetEpaisseur(), 0);
    pBas->dwGetCouleur(&dw);
    EXPECT_EQ(dw, COULEUR_AUCUNE_DOC);
    // Side numbers just past either end give null, so a caller that loops over sides must stay in
    // range or check the pointer before using it.
    EXPECT_EQ(f.pGetBordure(4), nullptr);
    EXPECT_EQ(f.pGetBordure(-1), nullptr);
    f.pGetRemplissage()->dwGetCouleur(&dw);
    EXPECT_EQ(dw, 0xFFFFFFFFu);
    EXPECT_EQ(f.pGetRemplissage()->nGetType(), 1);
}

TEST(ExportRTFVersHTML, Paragraphs) {
    const struct {
        const char* pszRTF;
        const char* pszAttendu;
    } tab[] = {
        // No paragraph end at all: one paragraph.
        {"{\\rtf1 x}", "<p style=\"margin:0;\"><span style=\"font-family:Arial;font-size:10pt\">x</span></p>\r\n"},
        // The last element is a mark: no empty paragraph after it.
        {"{\\rtf1 x\\par}", "<p style=\"margin:0;\"><span style=\"font-family:Arial;font-size:10pt\">x</span></p>\r\n"},
        // An empty paragraph between two.
        {"{\\rtf1 a\\par\\par b}",
         "<p style=\"margin:0;\"><span style=\"font-family:Arial;font-size:10pt\">a</span></p>\r\n"
         "<p style=\"margin:0;\">&nbsp;</p>\r\n"
         "<p style=\"margin:0;\"><span style=\"font-family:Arial;font-size:10pt\">b</span></p>\r\n"},
        // A line end inside a run, and a tabulation.
        {"{\\rtf1 a\\line b\\tab c}",
         "<p style=\"margin:0;\"><span style=\"font-family:Arial;font-size:10pt\">a<br />b"
         "<span style=\"padding-left: 1em;\"></span>c</span></p>\r\n"},
        {"{\\rtf1 \\qc c\\par}", "<p style=\"margin:0;text-align:center\"><span style=\"font-family:Arial;font-size:10pt\">c</span></p>\r\n"},
    };
    // Whole pages are compared, down to the order of the style properties, the quotes and the line
    // ends, so a change of spacing in the writer shows up here. None of these sources names a font
    // or a size; Arial at 10 points is what the conversion puts in.
    for (const auto& c : tab) EXPECT_EQ(sHTML(c.pszRTF), c.pszAttendu) << c.pszRTF;
    // Runs made only of line ends (a \line alone in its group, a page break) are no null runs.
    const std::string s = sHTML("{\\rtf1 x{\\b\\line}{\\i\\page}y\\par\\line\\par}");
    // The three breaks are the \line in the bold group, the \page in the italic group and the
    // \line that makes up the second paragraph. A page break thus comes out as an ordinary line
    // break, and the x and y around the groups keep spans of their own.
    EXPECT_EQ(nOccurrences(s, "<br />"), 3u) << s;
    EXPECT_NE(s.find(">x<"), std::string::npos) << s;
    EXPECT_NE(s.find(">y<"), std::string::npos) << s;
    // Markup characters stay text.
    EXPECT_NE(sHTML("{\\rtf1 a & <b> \"q\"}").find(">a &amp; <wbr>&lt;b&gt; \"q\"<"), std::string::npos);
}

TEST(ExportRTFVersHTML, Tables) {
    // \cellx gives the right edge of a cell measured from the left of the row, not its width.
    // Edges at 1440 and 2880 make two cells of 1440 twips, which is 1440 / 20 = 72 points, the
    // width looked for below.
    const std::string sLigne2 = "\\trowd\\cellx1440\\cellx2880\\pard\\intbl A\\cell B\\cell\\row";
    const std::string sLigne1 = "\\trowd\\cellx2880\\pard\\intbl C\\cell\\row";
    // Equal cell counts: one table; a different count: another; the paragraph after them once.
    const std::string s = sHTML("{\\rtf1 avant\\par" + sLigne2 + sLigne2 + sLigne1 + "\\pard apr\\'e8s\\par}");
    // The two rows of two cells share the first table, and the row of one cell opens the second: 2
    // tables, 3 rows, 2 + 2 + 1 = 5 cells.
    EXPECT_EQ(nOccurrences(s, "<table"), 2u) << s;
    EXPECT_EQ(nOccurrences(s, "</tbody>\r\n</table>\r\n"), 2u) << s;
    EXPECT_EQ(nOccurrences(s, "<tr style=\"height:auto\">\r\n"), 3u) << s;
    EXPECT_EQ(nOccurrences(s, "<td"), 5u) << s;
    EXPECT_EQ(nOccurrences(s, "avant"), 1u) << s;
    EXPECT_EQ(nOccurrences(s, "apr\xc3\xa8s"), 1u) << s;
    // The counts above do not prove the order, so the whole page is matched between anchors. The
    // class [^] takes line ends as well, which a dot would not, and so lets a table run over
    // several lines.
    const std::regex re("^<p[^>]*><span[^>]*>avant</span></p>\r\n<table[^]*</table>\r\n<table[^]*</table>\r\n"
                        "<p[^>]*><span[^>]*>apr\xc3\xa8s</span></p>\r\n$");
    EXPECT_TRUE(std::regex_search(s, re)) << s;
    // A table must not open inside a paragraph: an HTML5 reader closes the paragraph when it meets
    // the table, and the page would gain a stray empty one.
    EXPECT_EQ(s.find("<p style=\"margin:0;\"><table"), std::string::npos) << s;
    // A cell's paragraphs are inside its cell; the width comes from the cell.
    EXPECT_NE(s.find("width:72.0pt\">\r\n<p style=\"margin:0;\"><span style=\"font-family:Arial;font-size:10pt\">A</span></p>\r\n</td>"),
              std::string::npos)
        << s;
    // A document that starts and ends with a row; a row whose cells are all empty is dropped.
    const std::string t = sHTML("{\\rtf1 " + sLigne2 + "\\trowd\\cellx1440\\cellx2880\\pard\\intbl\\cell\\cell\\row}");
    // Two rows go in and one comes out, the one with text. The page also has to begin with the
    // table itself, with no empty paragraph before it.
    EXPECT_EQ(nOccurrences(t, "<tr"), 1u) << t;
    EXPECT_EQ(t.substr(0, 6), "<table") << t;
    // A document whose last element is a row still ends with a paragraph after the table. It is
    // truly empty, unlike the empty paragraph between two others, which holds a non-breaking
    // space.
    const std::string sFin = "</tbody>\r\n</table>\r\n<p style=\"margin:0;\"></p>\r\n";
    EXPECT_EQ(t.substr(t.size() - sFin.size()), sFin) << t;
    EXPECT_NE(t.substr(t.size() - 37), "</tbody>\r\n</table>\r\n<p style=\"margin:0;\"></p>\r\n") << t;
}

TEST(ExportRTFVersHTML, AFailedParseLeavesTheResult) {
    CParseurRTFVersHTML cl("", 0);
    _CXErrorModule5 clErreur;
    // With an empty source the return value is left open; what is required is that no error is
    // reported.
    cl.bConvertit(&clErreur);
    EXPECT_FALSE(clErreur.bErreur());
    // Two conversions by one parser give the same page.
    const std::string s = "{\\rtf1 a\\par b}";
    CParseurRTFVersHTML cl2(s.data(), int(s.size()));
    ASSERT_TRUE(cl2.bConvertit(&clErreur));
    // The page is taken by value because psGetResultat leads to the parser's own result, which the
    // second conversion writes again. Kept as a pointer, the page would be compared with itself.
    const CXYString<char16_t> sPremier = *cl2.psGetResultat();
    ASSERT_TRUE(cl2.bConvertit(&clErreur));
    EXPECT_TRUE(sPremier == *cl2.psGetResultat());
}

// A parser on a shared string reads what a parser on a copy reads; handed the string for one
// conversion, it lets go of the bytes with it, and a second conversion has nothing to read.
TEST(ExportRTFVersHTML, SharedSourceIsLetGo) {
    const std::string s = "{\\rtf1 a{\\b b}\\par c}";
    _CXErrorModule5 clErreur;
    CParseurRTFVersHTML clCopie(s.data(), int(s.size()));
    ASSERT_TRUE(clCopie.bConvertit(&clErreur));
    CXYString<char> sRTF;
    ASSERT_EQ(sRTF.nAffecteN(s.data(), int(s.size())), 0);
    CParseurRTFVersHTML clPartage(sRTF);
    // Two holders, the test's string and the parser, share one buffer, so building the parser this
    // way made no copy of the bytes.
    EXPECT_EQ(sRTF.nCompteur(), 2);
    // Another string of the same bytes is not the parser's: it stays.
    CXYString<char> sAutre;
    ASSERT_EQ(sAutre.nAffecteN(s.data(), int(s.size())), 0);
    // What counts is whether the string handed over is the one the parser shares, not whether the
    // bytes are equal. The string handed over is emptied in both cases, but here the parser keeps
    // its source and can convert again.
    ASSERT_TRUE(clPartage.bConvertit(&clErreur, &sAutre));
    EXPECT_TRUE(sAutre.bVide());
    EXPECT_EQ(clPartage.sGetRTF().nLongueur(), int(s.size()));
    ASSERT_TRUE(clPartage.bConvertit(&clErreur, &sRTF));
    EXPECT_TRUE(*clCopie.psGetResultat() == *clPartage.psGetResultat());
    EXPECT_TRUE(sRTF.bVide());
    EXPECT_TRUE(clPartage.sGetRTF().bVide());
    // The source went with the conversion before, so this one cannot give the same page. Its
    // return value is not checked, only that the result is no longer the page of the copy.
    clPartage.bConvertit(&clErreur);
    EXPECT_FALSE(*clCopie.psGetResultat() == *clPartage.psGetResultat());
}

// A page large enough that the model is freed beside the widening gives the same wide page.
TEST(ExportRTFVersHTML, LargePageWidenedAsItsUTF8) {
    std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    // The source grows to at least 3 << 19 bytes, one and a half mebibytes. It mixes accents, a
    // Unicode escape, nested formats and table rows, so the widening meets sequences of several
    // lengths and not only ASCII.
    while (s.size() < (size_t(3) << 19))
        s += "\\pard\\qj\\f0\\fs20 caf\\'e9 {\\b gras \\u8364?}{\\i italique} texte\\par "
             "\\trowd\\cellx2000\\cellx4000\\intbl a\\cell b\\cell\\row ";
    s += "}";
    _CXErrorModule5 clErreur;
    CParseurRTFVersHTML clUTF8(s.data(), int(s.size()));
    ASSERT_TRUE(clUTF8.bConvertitUTF8(&clErreur));
    // The size of the page is checked, not assumed: if the writer became so terse that the page
    // fell to a mebibyte or less, the test would stop here instead of passing on a small page.
    ASSERT_GT(clUTF8.nGetPageUTF8(), int64_t(1) << 20);
    CXYString<char16_t> sAttendu;
    ASSERT_EQ(sAttendu.nAffecteCodePage(reinterpret_cast<const char*>(clUTF8.pGetPageUTF8()),
                                        int(clUTF8.nGetPageUTF8()), 0, 65001),
              0);
    CParseurRTFVersHTML cl(s.data(), int(s.size()));
    // The same parser goes round twice, because the first conversion leaves the model empty and
    // the second has to fill it again. The UTF-8 page is gone after a wide conversion, so a caller
    // who wants those bytes must use bConvertitUTF8.
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(cl.bConvertit(&clErreur));
        EXPECT_TRUE(*cl.psGetResultat() == sAttendu) << i;
        EXPECT_EQ(cl.clGetModele().nGetNombre(), 0) << i;
        EXPECT_EQ(cl.pGetPageUTF8(), nullptr) << i;
    }
}

// A large page's model going back on a thread of its own leaves the page as the other road
// gives it, the model empty once waited for, and the parser ready for a second conversion.
TEST(ExportRTFVersHTML, ModelReleasedBesideTheCaller) {
    std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}";
    while (s.size() < (size_t(3) << 19))
        s += "\\pard\\f0\\fs20 caf\\'e9 {\\b gras}\\par \\trowd\\cellx2000\\intbl a\\cell\\row ";
    s += "}";
    _CXErrorModule5 clErreur;
    CParseurRTFVersHTML clReference(s.data(), int(s.size()));
    ASSERT_TRUE(clReference.bConvertitUTF8(&clErreur));
    const std::string sAttendu(reinterpret_cast<const char*>(clReference.pGetPageUTF8()), size_t(clReference.nGetPageUTF8()));
    ASSERT_GT(sAttendu.size(), size_t(1) << 20);
    CParseurRTFVersHTML cl(s.data(), int(s.size()));
    for (int i = 0; i < 2; i++) {
        ASSERT_TRUE(cl.bConvertitUTF8AuLarge(&clErreur));
        // The page may be read before the wait, since it does not depend on the model any more.
        // The model may not: another thread can still be emptying it, so the count is asked for
        // only after vAttendModele.
        EXPECT_TRUE(std::string(reinterpret_cast<const char*>(cl.pGetPageUTF8()), size_t(cl.nGetPageUTF8())) == sAttendu) << i;
        cl.vAttendModele();
        EXPECT_EQ(cl.clGetModele().nGetNombre(), 0) << i;
    }
    // Not waited for: the end waits.
    ASSERT_TRUE(cl.bConvertitUTF8AuLarge(&clErreur));
}

// The page kept as UTF-8 is the wide page's UTF-8; the check says which bytes survive a round
// trip through UTF-16 unchanged.
TEST(ExportRTFVersHTML, PageUTF8) {
    // The pair -10179, -8704 is 0xD83D, 0xDE00 once 65536 is added, and makes one character of
    // four bytes, U+1F600. The later -10240 is 0xD800, half a pair with no partner. Written as it
    // stands it would be ED A0 80, which the table below refuses, yet the page must be well
    // formed.
    const std::string s = "{\\rtf1\\ansi caf\\'e9 \\u8364? \\u-10179?\\u-8704? {\\b gras}\\par \\u-10240? x}";
    _CXErrorModule5 clErreur;
    CParseurRTFVersHTML cl(s.data(), int(s.size()));
    ASSERT_TRUE(cl.bConvertitUTF8(&clErreur));
    const std::string sPage(reinterpret_cast<const char*>(cl.pGetPageUTF8()), size_t(cl.nGetPageUTF8()));
    EXPECT_TRUE(cl.bPageUTF8BienFormee());
    CParseurRTFVersHTML cl2(s.data(), int(s.size()));
    ASSERT_TRUE(cl2.bConvertit(&clErreur));
    CXYString<char> s8;
    ASSERT_EQ(s8.nAffecteCodePage(cl2.psGetResultat()->psz(), cl2.psGetResultat()->nLongueur(), 0, 65001), 0);
    EXPECT_EQ(sPage, std::string(s8.psz(), size_t(s8.nLongueur())));

    // The cases sit on both sides of each limit: ED 9F BF is U+D7FF and passes, ED A0 80 is the
    // first surrogate and fails; F4 8F BF BF is U+10FFFF and passes, F4 90 80 80 lies beyond it.
    // C0 AF, E0 9F BF and F0 8F BF BF are longer than their values need. NUL is refused although
    // UTF-8 allows it, and its literal needs an explicit length to reach past it.
    const std::pair<std::string, bool> tabCas[] = {
        {"", true}, {"abcdefghijklmnop", true}, {"\xC3\xA9t\xC3\xA9", true}, {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true}, {"\xF4\x8F\xBF\xBF", true}, {"\xED\x9F\xBF", true},
        {std::string("abcdefg\0h", 9), false}, {"\xC0\xAF", false}, {"\xC1\xBF", false}, {"\xE0\x9F\xBF", false},
        {"\xED\xA0\x80", false}, {"\xF0\x8F\xBF\xBF", false}, {"\xF4\x90\x80\x80", false}, {"\xF5\x80\x80\x80", false},
        {"\xFF", false}, {"\x80", false}, {"\xC3", false}, {"abc\xE2\x82", false}, {"\xE2\x28\xA1", false},
    };
    for (const auto& [sOctets, bAttendu] : tabCas) {
        EXPECT_EQ(bUTF8BienForme(reinterpret_cast<const BYTE*>(sOctets.data()), int64_t(sOctets.size())), bAttendu)
            << sOctets;
        // The same within long ASCII, at every offset of the wide steps.
        for (size_t nAvant : {0, 1, 15, 31, 32, 33, 40}) {
            // The verdict must not change with the surroundings. A sequence cut short at the end
            // of the text, such as a lone C3, is here followed by a b, which is no continuation
            // byte, so it is still refused. The lengths before it put the sequence at, just before
            // and just after multiples of 16 and 32.
            const std::string sLong = std::string(nAvant, 'a') + sOctets + std::string(37, 'b');
            EXPECT_EQ(bUTF8BienForme(reinterpret_cast<const BYTE*>(sLong.data()), int64_t(sLong.size())), bAttendu)
                << nAvant << " " << sOctets;
        }
        // What the check accepts comes back unchanged through UTF-16.
        if (!bAttendu || sOctets.empty()) continue;
        CXYString<char16_t> w;
        ASSERT_EQ(w.nAffecteCodePage(sOctets.data(), int(sOctets.size()), 0, 65001), 0);
        CXYString<char> t;
        ASSERT_EQ(t.nAffecteCodePage(w.psz(), w.nLongueur(), 0, 65001), 0);
        EXPECT_EQ(std::string(t.psz(), size_t(t.nLongueur())), sOctets);
    }
}

// The check against a plain decoder, byte by byte, on long texts where sequences, bad bytes
// and NULs come several to a wide step, at every offset.
TEST(ExportRTFVersHTML, PageUTF8CommeDecodeurSimple) {
    const auto bSimple = [](const std::string& s) {
        size_t i = 0;
        while (i < s.size()) {
            const unsigned char b = static_cast<unsigned char>(s[i]);
            if (b == 0) return false;
            // The length comes from the first byte alone, and 0 stands for bytes that cannot begin
            // a sequence: 80 to C1 and F5 to FF. The size is tested before the following bytes are
            // read, so the inner loop stays inside the text.
            size_t n = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
            if (n == 0 || i + n > s.size()) return false;
            // The mask keeps the value bits of the first byte. For E2 82 AC, n is 3 and the mask
            // 0x0F: 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, the euro sign.
            uint32_t c = n == 1 ? b : b & (0xFF >> (n + 1));
            for (size_t k = 1; k < n; k++) {
                const unsigned char d = static_cast<unsigned char>(s[i + k]);
                if ((d & 0xC0) != 0x80) return false;
                c = (c << 6) | (d & 0x3F);
            }
            // Two-byte sequences need no test for excess length, since first bytes C0 and C1 were
            // refused above; three and four bytes need it, and so do surrogates and values past
            // 0x10FFFF.
            if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c <= 0xDFFF))
                return false;
            i += n;
        }
        return true;
    };
    const char* const tabMorceaux[] = {"a", "bcdefgh", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\xED\x9F\xBF",
                                       "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", " ", "0123456789abcdefghijklmnopqrstuv"};
    const char* const tabFautes[] = {"\x80", "\xC3", "\xC0\xAF", "\xE0\x9F\xBF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                                     "\xF5", "\xFF", "\xE2\x28\xA1"};
    // A fixed seed gives the same 3000 texts on each run, so the case number printed on failure is
    // enough to find the text again. The multiplication wraps at 32 bits as unsigned arithmetic
    // allows, and the low 8 bits are dropped because they repeat after short cycles in such a
    // generator.
    uint32_t nAlea = 12345;
    const auto nSuivant = [&nAlea](uint32_t n) {
        nAlea = nAlea * 1103515245u + 12345u;
        return (nAlea >> 8) % n;
    };
    int nFaux = 0;
    for (int nCas = 0; nCas < 3000; nCas++) {
        std::string s;
        const uint32_t nMorceaux = 1 + nSuivant(60);
        for (uint32_t k = 0; k < nMorceaux; k++) s += tabMorceaux[nSuivant(std::size(tabMorceaux))];
        // One fault in most texts, anywhere.
        if (nCas % 4 != 0) {
            // The position may equal the size, which puts the bad bytes at the very end. A NUL is
            // inserted by count and character, because as a string literal it would be empty and
            // insert nothing.
            const size_t nOu = nSuivant(uint32_t(s.size() + 1));
            if (nCas % 7 == 0)
                s.insert(nOu, 1, '\0');
            else
                s.insert(nOu, tabFautes[nSuivant(std::size(tabFautes))]);
        }
        // The expected verdict comes from the simple decoder, not from whether bad bytes were put
        // in, because an insertion can split a good sequence and change what its neighbours mean.
        const bool bAttendu = bSimple(s);
        nFaux += bAttendu ? 0 : 1;
        EXPECT_EQ(bUTF8BienForme(reinterpret_cast<const BYTE*>(s.data()), int64_t(s.size())), bAttendu) << nCas;
    }
    // One text in four is left alone, 750 of 3000, so at most 2250 can be refused. The two bounds
    // make sure that both verdicts really occur; a decoder that answered the same for all texts
    // would fail here.
    EXPECT_GT(nFaux, 1000);
    EXPECT_LT(nFaux, 3000);
}

// Every corpus RTF file, and a generated one of many formats in turns, with the bytes the
// model builder takes apart from the run in force (quotes in italic Times, 0xA1, Unicode
// fallbacks, line ends inside text, a font table read as text).
std::vector<std::string> tabDocumentsEssai() {
    std::vector<std::string> tabDocuments;
    for (const std::string& sChemin : qxtest::tabFichiers(qxtest::sCorpus(), ".rtf"))
        tabDocuments.push_back(qxtest::sLitFichier(sChemin));
    std::string sGenere = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                          "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const char* const tabPara[] = {"\\ql", "\\qc", "\\qr", "\\qj", "\\li720", "\\fi-360\\li720", "\\brdrb\\brdrs"};
    const char* const tabRun[] = {"\\b", "\\i", "\\ul", "\\strike", "\\cf1", "\\cf2", "\\f1", "\\fs32", "\\super", "\\highlight1"};
    const char* const tabTexte[] = {" say \"so\" now", " x\r\ny\rz\n", " \xA1\xA1 a\xA1", " \\u8364 e\\uc2\\u8364 ab",
                                    "\\tab t\\tab\\tab u", " \\'e9t\\'e9\\'a1"};
    for (int i = 0; i < 120; i++) {
        // The tables are walked with different steps so that the formats meet in changing pairs.
        // Paragraph 9 takes entry 2, \qr, and as a multiple of 3 also entry 3, \qj. Its runs are
        // \highlight1, then \b with \strike, then \i followed by one of the special texts.
        sGenere += std::string("\\pard") + tabPara[i % 7] + (i % 3 == 0 ? tabPara[(i / 3) % 7] : "") + " ";
        for (int k = 0; k < 3; k++)
            sGenere += std::string("{") + tabRun[(i + k) % 10] + (k == 1 ? tabRun[(i * 7) % 10] : "") + " r" +
                       std::to_string(i) + (k == 2 ? tabTexte[i % 6] : "") + "}";
        sGenere += "\\par\r\n";
        if (i % 10 == 9) {
            // A row follows each tenth paragraph, twelve in all, and its first cell edge moves
            // with i, from 1090 to 2190, so that each row brings a length not met in the rows
            // before it.
            const int nBordure = 5 + i % 4;
            sGenere += "\\trowd\\trgaph" + std::to_string(i) + "\\trbrdrt\\brdrs\\brdrw" + std::to_string(nBordure) +
                       "\\clbrdrl\\brdrs\\brdrw10\\clcbpat" + std::to_string(1 + i % 2) + "\\cellx" +
                       std::to_string(1000 + 10 * i) + "\\clvertalc\\cellx4000\\pard\\intbl a\\cell b\\cell\\row\r\n";
        }
    }
    sGenere += "}";
    tabDocuments.push_back(sGenere);
    tabDocuments.push_back("{\\rtf1{\\fonttbl{\\f0 Ar\"ial;}\r\n{\\f1 Ti\xA1mes;}{\\f2 Times New Roman;}} text\r\n\\i more "
                           "\"quoted\" \xA1{\\f2 say \"so\"\"\" now\\par\"x\"}\\f2\\uc3\\u8364\"ab\"c\"\\tab\"d}");
    // The fonts carry different character sets, so the same kind of escape has to be read
    // differently as the font changes: under set 128 the two bytes 82 A0 are one Japanese
    // character, while under 204 E0 and E1 are two Cyrillic letters.
    tabDocuments.push_back("{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0\\fcharset204 Arial;}{\\f1\\fcharset128 MS Mincho;}"
                           "{\\f2\\fcharset2 Symbol;}{\\f3\\fcharset177 David;}}\\f0 abc \\'e0\\'e1 def\\par\\f1 abc "
                           "\\'82\\'a0 x\\\\y\\par\\f2 abc\\par\\f3 abc\\'e0\\par}");
    // NUL bytes inside long runs of text.
    constexpr char kNuls[] = "{\\rtf1\\ansi abcdefghijklmnopqrstuvwxyz\0abcdefghijklmnopqrstuvwxyz0123\0\0xyz\\par}";
    // The size is given because a plain string conversion would stop at the first NUL; the minus
    // one leaves out the terminator that the array adds.
    tabDocuments.emplace_back(kNuls, sizeof(kNuls) - 1);
    return tabDocuments;
}

// A failed conversion gives a marker instead of a test failure, because the tests below compare
// two roads: a document refused by both is equal, one refused by a single road is not.
std::u16string sPageHTML5(const std::string& sRTF) {
    CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
    _CXErrorModule5 clErreur;
    return cl.bConvertit(&clErreur) != FALSE
               ? std::u16string(cl.psGetResultat()->psz(), size_t(cl.psGetResultat()->nLongueur()))
               : std::u16string(u"(failed)");
}

// The writer's caches of CSS texts, styles and lengths, and the model builder's shortcut past
// the state comparison, change no byte.
TEST(ExportRTFVersHTML, CachesChangeNoByte) {
    const auto sPage = [](const std::string& sRTF, bool bCaches) {
        // The switches are static and so hold for the whole program. They are set just before the
        // conversion and turned back on right after it, so that the next conversion, in this test
        // or a later one, starts from the same state.
        CExportHtml::vActiveCaches(bCaches);
        CParseurRtfVisteur::vActiveRaccourciEtat(bCaches);
        std::u16string s = sPageHTML5(sRTF);
        CExportHtml::vActiveCaches(true);
        CParseurRtfVisteur::vActiveRaccourciEtat(true);
        return s;
    };
    const std::vector<std::string> tabDocuments = tabDocumentsEssai();
    // Four documents are built in code, so more than ten means that at least seven came from the
    // corpus. Without this an empty corpus folder would let the test pass on very little.
    ASSERT_GT(tabDocuments.size(), 10u);
    for (size_t i = 0; i < tabDocuments.size(); i++)
        EXPECT_TRUE(sPage(tabDocuments[i], true) == sPage(tabDocuments[i], false)) << "document " << i;
}

// The model builder's runs of text give the page its bytes taken one at a time give, with the
// state shortcut and without.
TEST(ExportRTFVersHTML, TextRunsChangeNoByte) {
    const auto sPage = [](const std::string& sRTF, bool bRuns, bool bRaccourci) {
        CParseurRtfVisteur::vActiveTexteParRun(bRuns);
        CParseurRtfVisteur::vActiveRaccourciEtat(bRaccourci);
        std::u16string s = sPageHTML5(sRTF);
        CParseurRtfVisteur::vActiveTexteParRun(true);
        CParseurRtfVisteur::vActiveRaccourciEtat(true);
        return s;
    };
    const std::vector<std::string> tabDocuments = tabDocumentsEssai();
    for (size_t i = 0; i < tabDocuments.size(); i++) {
        // The reference is the road that takes one byte at a time with the shortcut on; the two
        // roads by runs, with and without the shortcut, are each held against it.
        const std::u16string sOctetParOctet = sPage(tabDocuments[i], false, true);
        EXPECT_TRUE(sPage(tabDocuments[i], true, true) == sOctetParOctet) << "document " << i;
        EXPECT_TRUE(sPage(tabDocuments[i], true, false) == sOctetParOctet) << "document " << i;
    }
}

// The model builder's words taken by their measured length, and its font markup never made,
// give the page the plain road gives.
TEST(ExportRTFVersHTML, MeasuredWordsChangeNoByte) {
    const auto sPage = [](const std::string& sRTF, bool bMesure) {
        CProdHTML::vActiveVoiesMesurees(bMesure);
        std::u16string s = sPageHTML5(sRTF);
        CProdHTML::vActiveVoiesMesurees(true);
        return s;
    };
    const std::vector<std::string> tabDocuments = tabDocumentsEssai();
    for (size_t i = 0; i < tabDocuments.size(); i++)
        EXPECT_TRUE(sPage(tabDocuments[i], true) == sPage(tabDocuments[i], false)) << "document " << i;
}

// RTF to text through HTML5 and the text writer, for the striprtf files: their words in order.
TEST(ExportRTFVersHTML, CorpusStriprtfWords) {
    const std::string sDossier = qxtest::sCorpus() + "/rtf/striprtf";
    constexpr const char* kBarre = "striprtf ends every cell with a bar; here cells are table cells";
    constexpr const char* kLien = "striprtf adds a link's target after its text; links here get no markup";
    // Known differences, by file name without extension, with the text concerned and the reason. A
    // file may appear more than once. A difference not listed here ends up in the list of
    // failures, so an intended change of output needs a line in this table.
    const std::vector<qxtest::stECART> tabEcarts = {
        {"BVWGT_20241227_W258_2227269_1_00_01", "|", kBarre},
        {"Speiseplan_KW_32-33_Eybl", "|", kBarre},
        {"TX_RTF32_18.0.541.501", "|", kBarre},
        {"calcium_score", "|", kBarre},
        {"issue_29_bad", "|", kBarre},
        {"issue_29_good", "|", kBarre},
        {"issue_38", "|", kBarre},
        {"nested_table", "|", kBarre},
        {"simple_table", "|", kBarre},
        {"hyperlink", "(\"https://google.com\")", kLien},
        {"hyperlinks", "(\"https://www.wikipedia.org\")", kLien},
        {"hyperlinks", "(\"duckduckgo.com/\")", kLien},
        {"mac_textedit_hyperlink", "(\"striprtf.dev\")", kLien},
        {"mac_textedit_hyperlink", "(\"http://github.com/joshy/striprtf\")", kLien},
        {"encoding", "*Text2:*", "the file holds a second RTF document after the first one's closing brace; the reader stops there", true},
        {"specialchars", "Optional hyphen\u00adfoo. Non breaking hyphen\u2011foo.", "the model builder writes the optional hyphen as \"-\" and the non-breaking one as \"_\""},
    };
    int nFichiers = 0;
    std::string sDefauts;
    for (const std::string& sChemin : qxtest::tabFichiers(sDossier + "/rtf", ".rtf")) {
        // The name without folder and extension: the 5 is the slash and the four characters of
        // ".rtf". For "rtf/issue_38.rtf" the slash is at 3 and the size 16, so 16 - 3 - 5 = 8
        // characters are taken, "issue_38".
        const std::string sNom = sChemin.substr(sChemin.rfind('/') + 1, sChemin.size() - sChemin.rfind('/') - 5);
        const std::string sAttendu = qxtest::sLitFichier(sDossier + "/text/" + sNom + ".txt");
        const std::string sRTF = qxtest::sLitFichier(sChemin);
        CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
        _CXErrorModule5 clErreur;
        if (!cl.bConvertit(&clErreur)) {
            // Failures are collected as text and compared once at the end, so one run names all
            // the files that differ instead of stopping at the first.
            sDefauts += sNom + ": conversion failed\n";
            continue;
        }
        nFichiers++;
        const std::u16string sObtenu = sTexte(*cl.psGetResultat());
        const std::string d = qxtest::sCompareMots(sNom, qxtest::sDepuisUtf8(sAttendu), sObtenu, tabEcarts);
        if (!d.empty()) sDefauts += sNom + ": " + d + "\n";
    }
    // Only converted files are counted, so an empty folder, or one where most conversions fail,
    // cannot pass for a good result.
    EXPECT_GT(nFichiers, 20);
    EXPECT_EQ(sDefauts, "");
}

} // namespace
