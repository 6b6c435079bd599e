// The model builder's memo of run records (a run whose emitted state a recent run had takes
// that run's records) against the builder setting every record, element by element, on the
// corpus and on documents made to vary every part of the key.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/common/document_roads.h"
#include "rtf/documentrtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/tablertf.h"
#include "tests/common/test_support.h"
#include "tests/rtf/construit_modele.h"

namespace {

// Every element as bytes: kind, text, and the records of those that have them; cells inside.
void vDecrit(const CTTableauPtr<CElemLogiqueRTF>& tab, std::string& s) {
    for (int i = 0; i < tab.nGetNombre(); i++) {
        CElemLogiqueRTF* p = tab.pElement(i);
        CTString sTravail;
        const char16_t* psz = p->sGetTexteBrut(&sTravail);
        s += "[" + std::to_string(p->bEstTexte()) + std::to_string(p->bEstParagraphe()) +
             std::to_string(p->pGetTable() != nullptr) + "]";
        if (psz != nullptr) s.append(reinterpret_cast<const char*>(psz), std::char_traits<char16_t>::length(psz) * 2);
        if (auto* pStyle = dynamic_cast<CElemLogiqueRTF_AvecStyleBase*>(p)) {
            s.append(reinterpret_cast<const char*>(&pStyle->stGetFormatCaractere()), sizeof(CHARFORMAT2W));
            s.append(reinterpret_cast<const char*>(&pStyle->stGetFormatParagraphe()), sizeof(PARAFORMAT2));
        }
        if (CElemLogiqueRTF_Table* pLigne = p->pGetTable())
            for (int c = 0; c < pLigne->nGetNbCellules(); c++) {
                s += "{cell}";
                vDecrit(pLigne->pGetCellule(c)->m_tabContenu, s);
            }
    }
}

std::string sModele(const std::string& sRTF, bool bMemo) {
    CParseurRtfVisteur::vActiveMemoFormats(bMemo);
    CDocumentRTF clDoc;
    const int bLu = nConstruit(clDoc, sRTF);
    CParseurRtfVisteur::vActiveMemoFormats(true);
    std::string s = std::to_string(bLu) + ":";
    vDecrit(clDoc, s);
    return s;
}

// Runs that change one part of the key at a time and come back to earlier ones: faces (also
// none, and text before any font), sizes, styles, colours, raised and lowered text, spacing,
// alignment, indents, list items, paragraph ends and pictures' resolution.
std::string sDocumentVarie() {
    std::string d = "{\\rtf1\\ansi plain before fonts {\\b bold before fonts}\\par"
                    "{\\fonttbl{\\f0 Arial;}{\\f1 Times New Roman;}{\\f2\\fcharset2 Symbol;}}"
                    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}";
    const char* const tabRuns[] = {"",        "\\b",     "\\i",    "\\ul",        "\\strike", "\\super",
                                   "\\sub",   "\\cf1",   "\\cf2",  "\\highlight1", "\\f1",     "\\f2",
                                   "\\fs16",  "\\fs40",  "\\b\\i", "\\sl360\\slmult1", "\\sl-300", "\\sb120\\sa240"};
    const char* const tabParas[] = {"\\pard ", "\\pard\\qc ", "\\pard\\qr ", "\\pard\\qj ", "\\pard\\li720 ",
                                    "\\pard\\fi-360\\li720 ", "\\pard\\ri500 ",
                                    "\\pard{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\fi-360\\li720 "};
    for (int i = 0; i < 400; i++) {
        if (i % 7 == 0) d += tabParas[size_t(i / 7) % std::size(tabParas)];
        d += std::string("{") + tabRuns[size_t(i) % std::size(tabRuns)] + " r" + std::to_string(i) + "}";
        d += std::string("{") + tabRuns[size_t(i * 5 + 3) % std::size(tabRuns)] + tabRuns[size_t(i / 3) % std::size(tabRuns)] +
             " s" + std::to_string(i % 9) + "}";
        if (i % 3 == 0) d += "\\tab ";
        if (i % 5 == 0) d += "\\par ";
        if (i % 11 == 0) d += "\\line ";
        if (i % 13 == 0) d += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl{\\b a}\\cell{\\i b}\\cell\\row\\pard ";
    }
    return d + "}";
}

TEST(MemoFormatsRTF, MemesEnregistrementsQueSansMemo) {
    std::vector<std::string> tabDocuments = {sDocumentVarie(), qxbench::sDocumentRTFTraitement(size_t(200) << 10)};
    for (const std::string& sChemin : qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf")) {
        std::ifstream f(sChemin, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        tabDocuments.push_back(ss.str());
    }
    ASSERT_GT(tabDocuments.size(), 10u);
    for (size_t i = 0; i < tabDocuments.size(); i++)
        EXPECT_TRUE(sModele(tabDocuments[i], true) == sModele(tabDocuments[i], false)) << "document " << i;
}

} // namespace
