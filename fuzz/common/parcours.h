// What the display-parser targets do with a parser once it is made: lay out, another width,
// the fit count, the drawing where asked, a search, the element list, and a range parser that
// outlives its source. The parser's hold is given back here.
#pragma once
#include <cstddef>
#include <cstdlib>

#include "rtf/destinationrtf.h"
#include "rtf/parseurrtf.h"

namespace qxfuzz {

inline void vParcourtParseur(IParseur* p, IDestinationParseur* pDestination, size_t n, bool bDessine) {
    SIZE stTaille{300, 200};
    p->bParse(pDestination, &stTaille);
    p->nGetHauteur(pDestination, 37);
    p->vnGetNbCaractRTF(pDestination, &stTaille);
    RECT rc{0, 0, 300, 300};
    if (bDessine) p->vDessine(pDestination, &rc);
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
        if (bDessine) q->vDessine(pDestination, &rc);
        q->bRechercheTexte(pDestination, &stTaille, &stRecherche, &tabRects);
        if (!bDessine) q->vnGetNbCaractRTF(pDestination, &stTaille);
        q->vRelease();
    }
}

} // namespace qxfuzz
