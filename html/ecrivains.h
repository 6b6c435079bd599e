// The two writers of the HTML tree, as the parser object calls them (vGenereTexte,
// vGenereRTF). Code pages arrive resolved (never -1).
#pragma once
#include <cstddef>

#include "foundation/types.h"
#include "foundation/xystring.h"

class CHtmlRacine;

// Plain text of the tree into *psSortie (nothing for a null output). nCodePageSource is the
// document's, nCodePageCible the runtime's ANSI code page; nMode the text writer's mode word;
// dwOptions the parser's option word.
void vEcritHTMLEnTexte(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, int nMode, DWORD dwOptions,
                       CXYStringW* psSortie);

// RTF of the tree into *psSortie (nothing for a null output), for the target code page.
void vEcritHTMLEnRTF(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, DWORD dwOptions,
                     CXYStringA* psSortie);

// The same, calling pfnParcouru(pContexte) once the tree is walked and before the output is
// made from the writer's text: the caller may free the tree there, so that the tree and the
// output are never held together.
// nPrevues: the units the text is expected to take, room made for them at once (0: none).
void vEcritHTMLEnTexte(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, int nMode, DWORD dwOptions,
                       CXYStringW* psSortie, void (*pfnParcouru)(void*), void* pContexte, size_t nPrevues = 0);
void vEcritHTMLEnRTF(CHtmlRacine& clRacine, int nCodePageSource, int nCodePageCible, DWORD dwOptions,
                     CXYStringA* psSortie, void (*pfnParcouru)(void*), void* pContexte, size_t nPrevues = 0);
