// The generated word-processor documents of the road benchmarks: the same report as RTF (as a
// word processor saves it), as HTML (as a word processor exports it) and as plain text. Each
// section has a heading with a bookmark, formatted runs with escapes and \u characters, a
// link, a bulleted list, a bordered table and a footnote.
#pragma once
#include <cstddef>
#include <string>

#include "bench/common/document.h"

namespace qxbench {

// Generates one report in three formats, each function passing its own head, section writer and
// tail to sDocumentEnSections. The section number goes into headings, bookmarks, links and notes,
// so names stay unique within a document. The target is in bytes and markup weighs differently in
// each format, so equal targets give different section counts. A target no larger than the head
// gives the head and tail alone. Each call builds a new string and returns it by value, so a
// caller should keep the result rather than call again in a timed loop.
inline std::string sDocumentRTFTraitement(size_t nCible) {
    return sDocumentEnSections(
        nCible,
        "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0\\deflang1036{\\fonttbl{\\f0\\froman\\fcharset0\\fprq2 Times New Roman;}"
        "{\\f1\\fswiss\\fcharset0\\fprq2{\\*\\panose 020b0604020202020204}Arial;}"
        "{\\f2\\fnil\\fcharset2\\fprq2 Symbol;}{\\f3\\fmodern\\fcharset0\\fprq1 Courier New;}}\r\n"
        "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red51\\green102\\blue153;\\red255\\green0\\blue0;}\r\n"
        "{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\f0\\fs24\\lang1036 \\snext0 Normal;}"
        "{\\s1\\ql \\sb240\\sa60\\keepn\\b\\f1\\fs32\\kerning32 \\sbasedon0 \\snext0 heading 1;}"
        "{\\*\\cs15 \\additive \\super \\sbasedon10 footnote reference;}}\r\n"
        "{\\info{\\title Rapport annuel}{\\author R\\'e9daction}}\\paperw11906\\paperh16838\\margl1417\\margr1417"
        "\\ftnbj\\aenddoc\\viewkind1\r\n",
        [](std::string& d, unsigned n) {
            // Formatted once, as the number is used several times below.
            std::string sN = std::to_string(n);
            d += "\\pard\\plain \\s1\\ql \\sb240\\sa60\\keepn\\outlinelevel0\\b\\f1\\fs32\\cf3\\kerning32 "
                 "{\\*\\bkmkstart _Toc" + sN + "}Section " + sN + " : r\\'e9sultats{\\*\\bkmkend _Toc" + sN + "}\\par\r\n"
                 "\\pard\\plain \\qj \\li0\\ri0\\sa120\\widctlpar\\f0\\fs24\\lang1036 "
                 "{Le caf\\'e9 de la gare, ouvert de 7\\~h \\'e0 22\\~h, propose des menus \\{ \\'e9t\\'e9 \\} "
                 "\\ldblquote compl\\'e8tes\\rdblquote  \\u8364\\'80 12 \\endash  toute l\\rquote ann\\'e9e. }"
                 "{\\b Important :}{ }{\\i r\\'e9servez}{ }"
                 "{\\field{\\*\\fldinst {HYPERLINK \"http://example.com/reserver?id=" + sN + "\"}}"
                 "{\\fldrslt {\\ul\\cf2 en ligne}}}{ ou au 01\\'a043\\'a021 \\\\ voir la note}"
                 "{\\cs15\\super\\chftn}{\\footnote \\pard\\plain \\s16\\ql \\f0\\fs20 {\\cs15\\super\\chftn} "
                 "{Note " + sN + " : tarifs TTC, service compris.}}{.}\\par\r\n"
                 "\\pard\\plain \\ql \\fi-360\\li720\\sa60\\widctlpar\\f0\\fs24 "
                 "{\\pntext\\pard\\plain\\f2\\fs20 \\'b7\\tab}{\\*\\pn \\pnlvlblt\\pnf2\\pnindent360{\\pntxtb \\'b7}}"
                 "{Menu du jour : entr\\'e9e, plat et dessert}\\par\r\n"
                 "{\\pntext\\pard\\plain\\f2\\fs20 \\'b7\\tab}{Formule \\'ab\\~express\\~\\'bb \\u8212  11,50\\~\\u8364?}\\par\r\n"
                 "\\pard\\plain \\ql \\widctlpar\\f0\\fs24 "
                 "{Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
                 "labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco.}\\par\r\n";
            // The headings are stored already escaped for RTF, since they are appended as they
            // stand.
            static const char* const tabCellules[3] = {"Article", "Qt\\'e9", "Prix"};
            for (int r = 0; r < 4; r++) {
                // The row definition must come before the cells: borders and gap for the row here,
                // then one \cellx for each cell. It is written again for each row.
                d += "\\trowd \\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 "
                     "\\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 ";
                // \cellx gives the right edge of a cell, not its width, so the values rise: 3070,
                // 6140 and 9210 twips. The border words before each \cellx belong to the cell it
                // closes.
                for (int c = 0; c < 3; c++)
                    d += "\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs\\brdrw10 "
                         "\\clbrdrr\\brdrs\\brdrw10 \\cellx" + std::to_string(3070 * (c + 1)) + " ";
                d += "\\pard\\plain \\intbl\\f0\\fs20 ";
                for (int c = 0; c < 3; c++) {
                    // Row 0 is the header, in bold; rows 1 to 3 hold the numbered products.
                    if (r == 0) {
                        d += "{\\b ";
                        d += tabCellules[c];
                        d += "}\\cell ";
                    } else {
                        // In section 100, row 2 and column 1 give 3 + 6 + 1 = 10. The HTML version
                        // uses the same formula, so the cells match for the same section number;
                        // change both together.
                        d += "{Produit " + std::to_string(n % 97 + unsigned(r) * 3 + unsigned(c)) + "}\\cell ";
                    }
                }
                d += "\\pard\\plain \\intbl {\\trowd \\trgaph108\\row }\r\n";
            }
            // A paragraph without \intbl ends the table, leaving an empty line before the next
            // section.
            d += "\\pard\\plain \\ql \\widctlpar\\f0\\fs24 \\par\r\n";
        },
        "}");
}

inline std::string sDocumentHTMLTraitement(size_t nCible) {
    // The head declares windows-1252, yet the markup is pure ASCII with accents written as
    // entities, so the bytes read the same in that page and in UTF-8.
    return sDocumentEnSections(
        nCible,
        "<html xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:w=\"urn:schemas-microsoft-com:office:word\">\r\n"
        "<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=windows-1252\">\r\n"
        "<meta name=Generator content=\"Microsoft Word 15 (filtered)\">\r\n<title>Rapport annuel</title>\r\n"
        "<style>\r\n<!--\r\n /* Style Definitions */\r\n p.MsoNormal, li.MsoNormal\r\n\t{margin:0cm;"
        "font-size:12.0pt;font-family:\"Times New Roman\",serif;}\r\nh1\r\n\t{margin-top:12.0pt;font-size:16.0pt;"
        "font-family:\"Arial\",sans-serif;}\r\n-->\r\n</style>\r\n</head>\r\n<body lang=FR link=blue vlink=purple>\r\n"
        "<div class=WordSection1>\r\n",
        [](std::string& d, unsigned n) {
            std::string sN = std::to_string(n);
            d += "<h1><a name=\"_Toc" + sN + "\"></a><span style='color:#336699'>Section " + sN +
                 " : r&eacute;sultats</span></h1>\r\n"
                 "<p class=MsoNormal style='margin-bottom:6.0pt;text-align:justify'><span lang=FR>Le caf&eacute; "
                 "de la gare, ouvert de 7&nbsp;h &agrave; 22&nbsp;h, propose des menus { &eacute;t&eacute; } "
                 "&#8220;compl&egrave;tes&#8221; &#8364;&#128; 12 &#8211; toute l&#8217;ann&eacute;e. </span>"
                 "<b><span lang=FR>Important&nbsp;:</span></b><span lang=FR> </span><i><span lang=FR>"
                 "r&eacute;servez</span></i><span lang=FR> <a href=\"http://example.com/reserver?id=" + sN +
                 "&amp;n=3\">en ligne</a> ou au 01&nbsp;43&nbsp;21 \\ voir la note</span><a href=\"#_ftn" + sN +
                 "\" name=\"_ftnref" + sN + "\" title=\"\"><span class=MsoFootnoteReference><span "
                 "class=MsoFootnoteReference><span style='font-size:12.0pt'>[" + sN + "]</span></span></span></a>"
                 "<span lang=FR>.</span></p>\r\n"
                 "<p class=MsoListParagraphCxSpFirst style='margin-left:36.0pt;text-indent:-18.0pt'><span "
                 "style='font-family:Symbol'>&middot;<span style='font:7.0pt \"Times New Roman\"'>&nbsp;&nbsp;&nbsp;"
                 "</span></span><span lang=FR>Menu du jour&nbsp;: entr&eacute;e, plat et dessert</span></p>\r\n"
                 "<ul style='margin-top:0cm' type=disc>\r\n <li class=MsoNormal><span lang=FR>Formule &laquo;&nbsp;"
                 "express&nbsp;&raquo; &mdash; 11,50&nbsp;&euro;</span></li>\r\n</ul>\r\n"
                 "<p class=MsoNormal><span lang=FR>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                 "eiusmod tempor incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
                 "exercitation ullamco &lt;b&gt; &amp; co.</span></p>\r\n"
                 "<table class=MsoTableGrid border=1 cellspacing=0 cellpadding=0 style='border-collapse:collapse;"
                 "border:none'>\r\n";
            static const char* const tabCellules[3] = {"Article", "Qt&eacute;", "Prix"};
            for (int r = 0; r < 4; r++) {
                d += " <tr>\r\n";
                for (int c = 0; c < 3; c++) {
                    // The width agrees with the RTF table: 3070 twips / 20 = 153.5 points, or
                    // about 205 pixels at 96 per inch. The side padding of 5.4 points is the RTF
                    // gap of 108 twips.
                    d += "  <td width=205 valign=top style='width:153.5pt;border:solid windowtext 1.0pt;"
                         "padding:0cm 5.4pt 0cm 5.4pt'>\r\n  <p class=MsoNormal><span style='font-size:10.0pt'>";
                    if (r == 0) {
                        d += "<b>";
                        d += tabCellules[c];
                        d += "</b>";
                    } else {
                        d += "Produit " + std::to_string(n % 97 + unsigned(r) * 3 + unsigned(c));
                    }
                    d += "</span></p>\r\n  </td>\r\n";
                }
                d += " </tr>\r\n";
            }
            // The note body closes its own section instead of being gathered at the end of the
            // document, so a section stays complete wherever generation stops.
            d += "</table>\r\n<p class=MsoNormal>&nbsp;</p>\r\n<div id=ftn" + sN + ">\r\n<p class=MsoFootnoteText>"
                 "<a href=\"#_ftnref" + sN + "\" name=\"_ftn" + sN + "\" title=\"\"><span class=MsoFootnoteReference>"
                 "[" + sN + "]</span></a> Note " + sN + "&nbsp;: tarifs TTC, service compris.</p>\r\n</div>\r\n";
        },
        "</div>\r\n</body>\r\n</html>\r\n");
}

// Plain text as UTF-8: paragraphs of French with accents, tabs, runs of blanks and characters
// HTML escapes.
inline std::string sDocumentTexte(size_t nCible) {
    return sDocumentEnSections(
        nCible, "Rapport annuel\r\n\r\n",
        [](std::string& d, unsigned n) {
            std::string sN = std::to_string(n);
            // Some literals are split after a \x escape because the escape would take in following
            // hex digits: \xA9 followed directly by the e of "entrée" would read as one longer
            // number. Before s or t no split is needed. Keep the splits when editing the text.
            d += "Section " + sN + " : r\xC3\xA9sultats\r\n"
                 "Le caf\xC3\xA9 de la gare, ouvert de 7 h \xC3\xA0 22 h, propose des menus \xE2\x80\x9C"
                 "compl\xC3\xA8tes\xE2\x80\x9D \xE2\x82\xAC 12 \xE2\x80\x93 toute l\xE2\x80\x99" "ann\xC3\xA9" "e.  "
                 "Important : <r\xC3\xA9servez> en ligne & au 01 43 21.\r\n"
                 "\t- Menu du jour : entr\xC3\xA9" "e, plat et dessert\r\n"
                 "\t- Formule \xC2\xAB express \xC2\xBB 11,50 \xE2\x82\xAC\r\n"
                 "Article\tQt\xC3\xA9\tPrix\r\nProduit " + std::to_string(n % 97) + "\t3\t12,50\r\n"
                 "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor incididunt ut "
                 "labore et dolore magna aliqua.    Ut enim ad minim veniam, quis nostrud exercitation ullamco.\r\n\r\n";
        },
        "");
}

} // namespace qxbench
