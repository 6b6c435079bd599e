// Process-wide objects made when the library is loaded.
#pragma once
#include <mutex>

// Component descriptor chain; the head is this module's descriptor once loaded.
struct stDESCRIPTEURCOMPOSANTE;
extern stDESCRIPTEURCOMPOSANTE* gpTeteDescripteurs;
stDESCRIPTEURCOMPOSANTE* pGetDescripteurModule();

extern std::recursive_mutex* gpVerrouCacheElements; // display-element cache lock
extern std::recursive_mutex* gpVerrouMoteurWeb;     // web-engine lock; taken before the cache lock

// The process-wide display-element cache: made by the display-parser factory, deleted at
// library termination; read and cleared under the cache lock.
class CElementParseurCache;
extern CElementParseurCache* gpCacheElements;

// Order in which the load-time objects were built and destroyed, for tests.
const char* pszJournalChargement();
