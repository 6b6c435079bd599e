// The RTF display parser on hostile bytes, with the deterministic painter: parse and lay out,
// another width, count, draw, search, the element list, and a range parser that outlives
// its source.
#include <cstdint>
#include <cstdlib>

#include "fuzz/common/lien.h"
#include "platform/paint/qxpaint.h"
#include "rtf/destinationrtf.h"
#include "rtf/parseurrtf.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 18)) return 0;
    const SIZE stSurface{300, 300};
    IPeintre* pPeintre = qxpnt_ComposanteDeterministe()->pCreePeintre(&stSurface, 0, 0);
    if (pPeintre == nullptr) std::abort();
    auto* pDestination = new CDestinationDC(pPeintre);
    auto* p = new CParseurRTF(reinterpret_cast<const char*>(pby), int(n));
    p->vAddRef();
    SIZE stTaille{300, 200};
    p->bParse(pDestination, &stTaille);
    p->nGetHauteur(pDestination, 37);
    p->vnGetNbCaractRTF(pDestination, &stTaille);
    RECT rc{0, 0, 300, 300};
    p->vDessine(pDestination, &rc);
    stRECHERCHETEXTE stRecherche;
    stRecherche.sTexte = u"a";
    stRecherche.nOccurrence = 2;
    CTTableau<RECT> tabRects;
    p->bRechercheTexte(pDestination, &stTaille, &stRecherche, &tabRects);
    for (int i = 0; i < p->nGetNbElements(); i++) {
        IElementParseur* e = p->pGetElement(i);
        if (e == nullptr) std::abort();
        e->vRelease();
    }
    IParseur* q = p->pCreeSousParseur(int(n % 7), int(n % 5) - 1 + int(n % 7));
    p->vRelease();
    if (q != nullptr) {
        q->vSetDestination(pDestination, &stTaille);
        q->vDessine(pDestination, &rc);
        q->bRechercheTexte(pDestination, &stTaille, &stRecherche, &tabRects);
        q->vRelease();
    }
    pDestination->vRelease();
    pPeintre->vRelease();
    return 0;
}
