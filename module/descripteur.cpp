// The module descriptor that every raised error names, and the error definition table.
#include "foundation/messages.h"
#include "foundation/xerror.h"
#include "module/entry.h"

// Sorted by identifier (the lookup is a binary search).
extern const stERRORDEF gstErrorDef[] = {
    {kErreurAnalyseHTML, kMessageAnalyseHTML, 1, kEtatErreur},
};
extern const int gnNombreErrorDef = int(sizeof(gstErrorDef) / sizeof(gstErrorDef[0]));

extern const stDESCRIPTEURMODULE gstDescripteurModule = {
    gstErrorDef,
    intptr_t(sizeof(gstErrorDef) / sizeof(gstErrorDef[0])),
    kModuleRTF,
    u"qx230rtf.dll",
    u"23.0.18.0",
    bChercheMessage,
    bExternalInitLibrary,
    ExternalTermLibrary,
    1,
    pQueryProxy,
    0,
    InfoComposante,
    Execution,
};
