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

TEST(Rtf2DocTT, Exploration) {
    for (const char* psz : {
             "{\\rtf1 a\\par b}",
             "{\\rtf1\\paperw12240 x}",
             "{\\rtf1\\margl1000 x}",
             "{\\rtf1 a\\page b\\par}",
             "{\\rtf1 a\\tab\\tab\\tab b\\par}",
             "{\\rtf1 a\\par\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl x\\cell y\\cell z\\cell\\row"
             "\\trowd\\cellx1000\\cellx2000\\cellx3000\\intbl x\\cell y\\cell z\\cell\\row"
             "\\trowd\\cellx1000\\cellx2000\\intbl p\\cell q\\cell\\row\\pard c\\par}",
             "{\\rtf1{\\*\\bkmkstart m}a{\\*\\bkmkend m}{\\*\\bkmkend n}\\par}",
             "{\\rtf1\\pard\\sl-360 a\\par\\pard\\qc\\sb240 b\\par}",
         }) {
        CConversion c;
        c.bConvertit(psz);
        std::printf("==== %s\n%s", psz, c.sDump().c_str());
    }
}

} // namespace
