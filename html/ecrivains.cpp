// Placeholders: the HTML-to-text and HTML-to-RTF writers are not built yet. Until they are,
// both produce nothing. Their builder replaces these two bodies (make the writer visitor,
// let the root accept it, hand its result to the output).
#include "html/ecrivains.h"

#include "html/arbre.h"

void vEcritHTMLEnTexte(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, int nMode, DWORD dwOptions,
                       CXYStringW* psSortie) {
    (void)clRacine, (void)nCodePageSource, (void)nCodePageCible, (void)nMode, (void)dwOptions, (void)psSortie;
}

void vEcritHTMLEnRTF(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, DWORD dwOptions,
                     CXYStringA* psSortie) {
    (void)clRacine, (void)nCodePageSource, (void)nCodePageCible, (void)dwOptions, (void)psSortie;
}
