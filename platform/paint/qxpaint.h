// Control surface of the painting stand-in, for the host and the tests: the two components,
// the deterministic painter's settings and journal, and saving a painter's surface.
#pragma once
#include <cstdint>

#include "platform/paint/peinture.h"

#define QXPNT_API extern "C" __attribute__((visibility("default")))

// The components as the runtime registers them (number 47, version 61, "MainPnt"). Both live
// for the process; their release operation only counts.
QXPNT_API IComposantePeinture* qxpnt_ComposanteReelle();
QXPNT_API IComposantePeinture* qxpnt_ComposanteDeterministe();

// Deterministic painters made from a device context from now on answer this output kind
// (0 by default; 2 and 4 draw text as outline paths). pCreePeintre takes its kind argument.
QXPNT_API void qxpnt_FixeGenreSortie(int nGenre);

// What deterministic painters drew, one line per operation, since the last reset. Copies at
// most nTaille - 1 bytes and a terminator; answers the journal's full length.
QXPNT_API int qxpnt_LitJournal(char* psz, int nTaille);
QXPNT_API void qxpnt_RazJournal();

// Live painters, fonts, pictures, contexts and paths (for leak tests).
QXPNT_API int qxpnt_ObjetsVivants();
// Pictures loaded (any load operation that succeeded) and component releases, since start.
QXPNT_API int qxpnt_NbChargements();
QXPNT_API int qxpnt_NbLiberationsComposante();

// Writes the painter's surface (a painter of either component) as a PNG file; FALSE when the
// painter has no surface of its own or the file cannot be written.
QXPNT_API BOOL qxpnt_SauvePNG(IPeintre* pPeintre, const char* pszFichier);
// The painter's surface pixel at (x, y) as 0x00RRGGBB (alpha dropped); 0xFFFFFFFF outside.
QXPNT_API DWORD qxpnt_Pixel(IPeintre* pPeintre, int x, int y);

// Tests: the next n picture saves (either component) fail, as a full disk or a refused
// format would; 0 ends it.
QXPNT_API void qxpnt_FixeEchecsSauvegarde(int nEchecs);

// The picture decoders on raw bytes, for the fuzz target: answers 1 and the size when the bytes
// decode, 0 when they are refused.
QXPNT_API int qxpnt_DecodeImage(const uint8_t* p, size_t n, int* pnLargeur, int* pnHauteur);
