// The parser object's two writer hooks. A writer that runs out of memory throws
// std::bad_alloc; the output then stays empty rather than holding a cut document.
#include "html/ecrivains.h"

#include <new>

#include "foundation/texte.h"
#include "html/arbre.h"
#include "html/ecrivain_rtf.h"
#include "html/ecrivain_texte.h"

// Walks the HTML tree with a writer visitor and hands back the text or RTF it gathered. The short
// forms forward to the long ones with no callback and no expected size. The long forms build the
// writer on the stack, make room, walk the tree, run the callback, then fetch the result, in that
// order.
void vEcritHTMLEnTexte(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, int nMode, DWORD dwOptions,
                       CXYStringW* psSortie) {
    vEcritHTMLEnTexte(clRacine, nCodePageSource, nCodePageCible, nMode, dwOptions, psSortie, nullptr, nullptr);
}

void vEcritHTMLEnTexte(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, int nMode, DWORD dwOptions,
                       CXYStringW* psSortie, void (*pfnParcouru)(void*), void* pContexte, size_t nPrevues) {
    // This return comes before the walk, so pfnParcouru is not called when there is no output.
    if (psSortie == nullptr) return;
    try {
        CHtmlVersTexteVisiteur clEcrivain(nCodePageReel(nCodePageSource), nCodePageReel(nCodePageCible), nMode, dwOptions);
        clEcrivain.vPrevoit(nPrevues);
        clRacine.nAccepte(&clEcrivain);
        // The callback may have freed the tree, so nothing after this call may touch clRacine.
        if (pfnParcouru != nullptr) pfnParcouru(pContexte);
        clEcrivain.vGetResultat(psSortie);
    } catch (const std::bad_alloc&) {
        // Reached from any step of the block; if memory ran out before the callback, that call was
        // skipped.
        psSortie->vVide();
    }
}

void vEcritHTMLEnRTF(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, DWORD dwOptions,
                     CXYStringA* psSortie) {
    vEcritHTMLEnRTF(clRacine, nCodePageSource, nCodePageCible, dwOptions, psSortie, nullptr, nullptr);
}

void vEcritHTMLEnRTF(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, DWORD dwOptions,
                     CXYStringA* psSortie, void (*pfnParcouru)(void*), void* pContexte, size_t nPrevues) {
    if (psSortie == nullptr) return;
    try {
        // Same sequence as the text writer, without a mode word.
        CHtmlVersRTFVisiteur clEcrivain(nCodePageReel(nCodePageSource), nCodePageReel(nCodePageCible), dwOptions);
        clEcrivain.vPrevoit(nPrevues);
        clRacine.nAccepte(&clEcrivain);
        if (pfnParcouru != nullptr) pfnParcouru(pContexte);
        clEcrivain.vGetResultat(psSortie);
    } catch (const std::bad_alloc&) {
        psSortie->vVide();
    }
}
