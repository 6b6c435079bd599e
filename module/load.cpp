/*
 * Builds the process-wide objects at load time and tears them down at exit. vChargeModule links
 * the module's descriptor into the chain, then makes the two locks and the compressor, registering
 * each destructor right after its object. A short journal records both orders.
 */
#include "module/load.h"

#include <cstdlib>
#include <string>

#include "foundation/lzw.h"
#include "foundation/messages.h"
#include "module/composante.h"

stDESCRIPTEURCOMPOSANTE* gpTeteDescripteurs = nullptr;
std::recursive_mutex* gpVerrouCacheElements = nullptr;
std::recursive_mutex* gpVerrouMoteurWeb = nullptr;
CElementParseurCache* gpCacheElements = nullptr;

namespace {

char gszJournal[64];
void vJournal(const char* psz) {
    std::string s(gszJournal);
    s += psz;
    // An entry that would not fit with its terminator is dropped whole; load and exit together
    // give DCWZ~Z~W~C.
    if (s.size() < sizeof(gszJournal)) s.copy(gszJournal, s.size()), gszJournal[s.size()] = 0;
}

void vDetruitCompresseur() {
    delete gpZLWCompresseur;
    gpZLWCompresseur = nullptr;
    vJournal("~Z");
}
void vDetruitVerrouMoteurWeb() {
    delete gpVerrouMoteurWeb;
    gpVerrouMoteurWeb = nullptr;
    vJournal("~W");
}
void vDetruitVerrouCache() {
    delete gpVerrouCacheElements;
    // Nulled as well as deleted, because vTermLibrairie and pCreeParseurHTML test this pointer
    // before locking.
    gpVerrouCacheElements = nullptr;
    vJournal("~C");
}

// Runs when the library is loaded; each step registers its exit-time destructor, so exit
// undoes them in reverse order.
__attribute__((constructor)) void vChargeModule() {
    gstDescripteurComposante.nNombreMessages = gnNombreMessages;
    // The former head becomes the next link, so descriptors chained earlier stay reachable.
    gstDescripteurComposante.pSuivant = gpTeteDescripteurs;
    gpTeteDescripteurs = &gstDescripteurComposante;
    vJournal("D");

    gpVerrouCacheElements = new std::recursive_mutex;
    std::atexit(vDetruitVerrouCache);
    vJournal("C");

    gpVerrouMoteurWeb = new std::recursive_mutex;
    std::atexit(vDetruitVerrouMoteurWeb);
    vJournal("W");

    gpZLWCompresseur = new CZLWCompresseur;
    std::atexit(vDetruitCompresseur);
    vJournal("Z");
}

} // namespace

stDESCRIPTEURCOMPOSANTE* pGetDescripteurModule() { return &gstDescripteurComposante; }
const char* pszJournalChargement() { return gszJournal; }
