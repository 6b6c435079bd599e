// RTF to HTML5: the writer's shortcuts (runs of a known character record written straight
// with their CSS, cells of a known record given their known opening markup) against the
// writer without any cache, on documents made to vary what those shortcuts key on.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/common/document_roads.h"
#include "tests/common/corpus_support.h"
#include "tests/common/test_support.h"
#include "foundation/xerror.h"
#include "html/exportrtfhtml.h"

namespace {

std::u16string sPage(const std::string& sRTF, bool bCaches) {
    CExportHtml::vActiveCaches(bCaches);
    CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
    _CXErrorModule5 clErreur;
    std::u16string s = cl.bConvertit(&clErreur) != FALSE
                           ? std::u16string(cl.psGetResultat()->psz(), size_t(cl.psGetResultat()->nLongueur()))
                           : std::u16string(u"(failed)");
    CExportHtml::vActiveCaches(true);
    return s;
}

// Rows whose cells differ in one thing at a time (width, each border, colours, shading,
// padding, vertical alignment), repeated so that every record is met again, inside and
// outside nested tables, with runs of recurring formats split by line ends.
std::string sDocumentCellules() {
    std::string d = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}}"
                    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green128\\blue0;}";
    const char* const tabVariantes[] = {"",
                                        "\\clbrdrt\\brdrs\\brdrw10 ",
                                        "\\clbrdrl\\brdrs\\brdrw10 ",
                                        "\\clbrdrb\\brdrs\\brdrw10 ",
                                        "\\clbrdrr\\brdrs\\brdrw10 ",
                                        "\\clbrdrt\\brdrs\\brdrw10\\brdrcf1 \\clbrdrb\\brdrdot\\brdrw20\\brdrcf2 ",
                                        "\\clbrdrl\\brdrdash\\brdrw15\\brdrcf3 \\clbrdrr\\brdrs\\brdrw10\\brdrcf1 ",
                                        "\\clcbpat1 ",
                                        "\\clcbpat2\\clshdng2500 ",
                                        "\\clvertalc ",
                                        "\\clvertalb ",
                                        "\\clpadl100\\clpadfl3 \\clpadt50\\clpadft3 ",
                                        "\\clpadr200\\clpadfr3 \\clpadb80\\clpadfb3 ",
                                        "\\clbrdrt\\brdrs\\brdrw10\\brdrsp40 \\clbrdrl\\brdrs\\brdrw10\\brdrsp20 "};
    const char* const tabRuns[] = {"\\b", "\\i", "\\ul", "\\cf1", "\\cf2\\b", "\\f1", "\\fs28", "\\highlight3", ""};
    // Texts with every byte the escaping replaces, blanks alone and in runs, long ASCII runs,
    // characters beyond the BMP and lone surrogates.
    const char* const tabTextes[] = {" & <x>  (y)", "   [a]   b ", "\\u-10179?\\u-8704? smile", " \\u-10179? lone",
                                     " ", "abcdefghijklmnopqrstuvwxyz0123456789 long run of text, no marks at all",
                                     "x\\u233?\\u8364?\\u-10179?\\u-8704?[]()<>&  end\\u-8704?"};
    int n = 0;
    for (int nTour = 0; nTour < 3; nTour++) {
        for (size_t v = 0; v < std::size(tabVariantes); v++) {
            for (int nLargeur : {1500, 2500}) {
                d += "\\trowd\\trgaph108";
                if (v % 3 == 0) d += "\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 ";
                for (int c = 0; c < 3; c++) {
                    d += tabVariantes[(v + size_t(c) * (nTour + 1)) % std::size(tabVariantes)];
                    d += "\\cellx" + std::to_string(nLargeur * (c + 1));
                }
                d += "\\pard\\intbl ";
                for (int c = 0; c < 3; c++) {
                    const char* pszRun = tabRuns[size_t(n++) % std::size(tabRuns)];
                    d += std::string("{") + pszRun + " c" + std::to_string(c) + tabTextes[size_t(n) % std::size(tabTextes)] + "}";
                    if (c == 1) d += "{" + std::string(pszRun) + " a\\line b\\line }";
                    d += "\\cell ";
                }
                d += "\\row\r\n";
            }
            // A table inside a cell, then text between tables.
            if (v % 4 == 1) {
                d += "\\trowd\\clbrdrt\\brdrs\\brdrw10 \\cellx3000\\cellx6000\\pard\\intbl outer\\nestcell "
                     "{\\*\\nesttableprops\\trowd\\clcbpat2\\cellx1000\\clvertalc\\cellx2000\\nestrow}"
                     "\\pard\\intbl\\itap2 {\\b in}\\nestcell {\\i side}\\nestcell "
                     "{\\*\\nesttableprops\\trowd\\clcbpat2\\cellx1000\\clvertalc\\cellx2000\\nestrow}{\\nonesttables }"
                     "\\pard\\intbl\\itap1 out\\cell\\row\r\n";
            }
            d += "\\pard\\plain\\qc ";
            for (size_t r = 0; r < std::size(tabRuns); r++)
                d += std::string("{") + tabRuns[(r + v) % std::size(tabRuns)] + " t" + std::to_string(r) +
                     tabTextes[(r + v) % std::size(tabTextes)] + "\\line }";
            d += "\\par\r\n";
        }
    }
    d += "}";
    return d;
}

TEST(ExportRTFVersHTMLCaches, ShortcutsChangeNoByte) {
    std::vector<std::string> tabDocuments = {sDocumentCellules(), qxbench::sDocumentRTFTraitement(256u << 10)};
    for (size_t i = 0; i < tabDocuments.size(); i++) {
        const std::u16string sAvec = sPage(tabDocuments[i], true);
        const std::u16string sSans = sPage(tabDocuments[i], false);
        ASSERT_GT(sSans.size(), 1000u) << "document " << i;
        EXPECT_TRUE(sAvec == sSans) << "document " << i;
    }
}

// The gathered block placed at the end of the page's memory, moved on at each trip and given
// up around the writes that go straight to the file (pictures, formatted markup), writes the
// bytes the writer's own block writes: on the corpus (pictures of every size) and on pages
// that outgrow the room reserved for them.
TEST(ExportRTFVersHTMLCaches, BlockInThePageChangesNoByte) {
    std::vector<std::string> tabDocuments = {sDocumentCellules(), qxbench::sDocumentRTFTraitement(1u << 20)};
    for (const std::string& sFichier : qxtest::tabFichiersRTF()) tabDocuments.push_back(qxtest::sLitFichier(sFichier));
    ASSERT_GT(tabDocuments.size(), 20u);
    const auto sPageUTF8 = [](const std::string& sRTF, bool bDirect) {
        CExportHtml::vActivePlacementDirect(bDirect);
        CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
        _CXErrorModule5 clErreur;
        std::string s = cl.bConvertitUTF8(&clErreur) != FALSE
                            ? std::string(reinterpret_cast<const char*>(cl.pGetPageUTF8()), size_t(cl.nGetPageUTF8()))
                            : std::string("(failed)");
        CExportHtml::vActivePlacementDirect(true);
        return s;
    };
    for (size_t i = 0; i < tabDocuments.size(); i++)
        EXPECT_TRUE(sPageUTF8(tabDocuments[i], true) == sPageUTF8(tabDocuments[i], false)) << "document " << i;
}

} // namespace

namespace {

// A page of several megabytes goes to the wide result through its own block: the same units
// as the string's conversion from code page 65001 of the writer's UTF-8 page.
TEST(ExportRTFVersHTMLCaches, LargePageWideAsConversion) {
    const std::string sRTF = qxbench::sDocumentRTFTraitement(3u << 20);
    CParseurRTFVersHTML clUTF8(sRTF.data(), int(sRTF.size()));
    _CXErrorModule5 clErreur;
    ASSERT_TRUE(clUTF8.bConvertitUTF8(&clErreur));
    ASSERT_GT(clUTF8.nGetPageUTF8(), int64_t(4) << 20); // past the threshold of the own block
    CXYString<char16_t> sAttendu;
    ASSERT_EQ(sAttendu.nAffecteCodePage(reinterpret_cast<const char*>(clUTF8.pGetPageUTF8()),
                                        int(clUTF8.nGetPageUTF8()), 0, 65001),
              0);
    CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
    ASSERT_TRUE(cl.bConvertit(&clErreur));
    const CXYString<char16_t>& s = *cl.psGetResultat();
    ASSERT_EQ(s.nLongueur(), sAttendu.nLongueur());
    EXPECT_EQ(std::memcmp(s.psz(), sAttendu.psz(), size_t(s.nLongueur()) * sizeof(char16_t)), 0);
    EXPECT_EQ(s.psz()[s.nLongueur()], 0);
}

} // namespace
