// The generated 20 MB HTML document of the HTML benchmarks: paragraphs with inline styles,
// nested tables, entities, comments and a script.
#pragma once
#include <string>

#include "bench/common/document.h"

namespace qxbench {

// Builds one large HTML text on the first call and hands the same string to each later caller by
// reference. The section function is called with rising numbers until the target size is reached,
// so the content is identical from run to run. Callers that fetch it before their timed loop keep
// generation out of the measurement.
inline const std::string& sDocumentHTML() {
    // The target is 20 * 1,048,576 = 20,971,520 bytes. The script in the head holds '<' and a
    // quoted div tag, which a scanner must take as script text and not as markup.
    static const std::string s = qxbench::sDocumentEnSections(
        20u << 20,
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>Rapport</title>\n"
        "<script type=\"text/javascript\">\nfunction f(a, b) { for (var i = 0; i < a.length; i++)"
        " { if (a[i] < b && b > 0) document.write(\"<div class='x'>\" + i + \"</div>\"); } }\n"
        "</script>\n</head>\n<body bgcolor=#FFFFFF>\n",
        [](std::string& d, unsigned n) {
            d += "<h2 style=\"font-family: Arial; color: #336699\">Section ";
            d += std::to_string(n);
            d += "</h2>\n<!-- section ";
            d += std::to_string(n);
            // Both numeric references name the euro sign: decimal 8364 is hexadecimal 20AC.
            d += " -->\n<p style=\"margin-left: 12pt; font-size: 11pt\">Le caf&eacute; de la gare, "
                 "ouvert de 7&nbsp;h &agrave; 22&nbsp;h, propose des menus &amp; des formules &lt;&eacute;t&eacute;&gt; "
                 "&#8364;&#x20AC; &quot;compl&egrave;tes&quot;. <b>Important :</b> <i>r&eacute;servez</i> "
                 "<a href=http://example.com/reserver?id=12&amp;n=3 target=_blank>en ligne</a>.</p>\n"
                 "<p class=note align=justify>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do "
                 "eiusmod tempor incididunt ut labore et dolore magna aliqua.<br/>Ut enim ad minim veniam, quis "
                 "nostrud exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.</p>\n"
                 "<table border=1 cellpadding=\"2\" cellspacing=0 width=\"100%\">\n"
                 "<tr><th>Article</th><th>Qt&eacute;</th><th>Prix</th></tr>\n";
            for (int r = 0; r < 4; r++) {
                d += "<tr valign=top><td style=\"background-color: #EEEEEE\">Produit ";
                d += std::to_string(r);
                d += "</td><td align=right>";
                // Section 100 gives 100 % 97 = 3, so its four rows show 3, 4, 5 and 6.
                d += std::to_string(n % 97 + r);
                d += "</td><td><table><tr><td><font face=\"Courier New\" size=2 color=red>12,50&nbsp;&euro;"
                     "</font></td><td><img src=\"img/p.png\" width=16 height=16 alt=\"\"></td></tr></table>"
                     "</td></tr>\n";
            }
            d += "</table>\n";
        },
        "</body></html>\n");
    return s;
}

} // namespace qxbench
