// RTF poured into the in-memory word-processing document on hostile bytes: convert twice
// (the second read starts again), once into a document that refuses paragraphs after a few,
// and check that every reference the document handed out came back.
#include <cstdint>
#include <cstdlib>

#include "foundation/xerror.h"
#include "fuzz/common/lien.h"
#include "platform/docmodel/docmemoire.h"
#include "rtf/rtf2doctt.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 18)) return 0;
    auto* pParseur = new CParseurRtf2DocTT(reinterpret_cast<const char*>(pby), int(n));
    IParseurRtf2DocTT* p = pParseur;
    p->vAddRef();
    auto* pConv = new CConvertisseurRtf2DocTT;
    for (int nCas = 0; nCas < 2; nCas++) {
        auto* pDoc = new CDocTexteMemoire;
        if (nCas == 1) {
            pDoc->vRefuseParagraphesApres(int(n % 5));
            pDoc->vRefuseTableauxApres(int(n % 3));
        }
        CXError clErreur;
        pConv->bConvertit(p, pDoc, &clErreur);
        (void)pDoc->sDump();
        if (pDoc->nReferencesDonnees() != 0 || pDoc->nLiberationsEnTrop() != 0) std::abort();
        pDoc->vRelease();
    }
    pConv->vRelease();
    p->vRelease();
    if (CDocTexteMemoire::nObjetsVivants() != 0) std::abort();
    return 0;
}
