// Control surface of the web-engine stand-in, for the host and the tests: the engine over
// litehtml, the scripted engine that replays painter calls, and the confined file reader both
// use for base addresses.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/web/tvrwebkit.h"

#define QXWEB_API __attribute__((visibility("default")))

// The engine over litehtml, as the runtime registers it (1983, 73, "TVRWebKit"). It lives for
// the process; its add-reference and release only count, and it lets go of the host's
// interface when the last reference handed out comes back.
extern "C" QXWEB_API TVRWebKit::ITVRMoteur* qxweb_MoteurLitehtml();

namespace qxweb {

// The folder a base address names: a "file://" address (percent-decoded) of a folder, or of
// a file whose folder is then taken, made canonical (no "..", no symbolic links). Empty when the
// address is no file address or names nothing that exists.
QXWEB_API std::string sDossierBase(const std::string& sURLBase);

// Reads a resource named relative to the base folder (or as a file:// address or absolute path
// inside it). Refuses other schemes (http, https, data, ...), a name that leaves the folder by
// ".." or a symbolic link, anything but a regular file, and files above nMax bytes.
QXWEB_API bool bLitRessource(const std::string& sDossier, const std::string& sNom, std::string& sOctets,
                             size_t nMax = size_t(16) << 20);

// One painter call of a script. Coordinates in a[], colours in clr[], words in n[].
struct stAPPEL {
    enum eGENRE {
        eTEXTE,     // a[0], a[1] baseline point; sTexte; avances (one per unit; empty: 8 each); clr[0]
        eREMPLIT,   // a[0..3] rectangle, clr[0]
        eRECTANGLE, // a[0..3], n[0] style, clr[0] stroke, clr[1] fill
        eLIGNE,     // a[0..3] two points, n[0] style, a[4] width, clr[0]
        eTRAIT,     // a[0], a[1], a[2] width, a[3] thickness, clr[0]
        ePOLYGONE,  // points, n[0] style, clr[0] stroke, clr[1] fill
        eFORME,     // a[0..3], n[0] style, clr[0] stroke, clr[1] fill
        eIMAGE,     // a[0..3] destination, octets loaded through the host, sTexte its name
        eFONCTION,  // fonction, called with the painter and the host's interface
    };
    eGENRE eGenre = eTEXTE;
    float a[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    DWORD clr[2] = {0xFF000000u, 0};
    int n[2] = {1, 0};
    std::u16string sTexte;
    LOGFONTW lf{}; // of a text call; a 16-pixel "Arial" when its height is 0
    std::vector<float> avances;
    std::vector<double> points;
    std::string octets;
    std::function<void(TVRWebKit::ITVRPainter*, TVRWebKit::ITVRInterface*)> fonction;
};

// The scripted engine: every paint of every view replays the script; what the views were asked
// is recorded.
struct stJOURNALSCRIPT {
    int nVues = 0; // views made
    int nVuesVivantes = 0;
    int nPeintures = 0;
    int nNettoyages = 0;
    int nNettoyages2 = 0;
    int nLargeur = 0, nHauteur = 0;       // last size
    std::u16string sHTML, sURLBase, sURL; // last loads
    LONG rcPeint[4] = {0, 0, 0, 0};
};
QXWEB_API TVRWebKit::ITVRMoteur* pMoteurScript();
QXWEB_API void vFixeScript(std::vector<stAPPEL> script);
QXWEB_API stJOURNALSCRIPT journalScript();
// Clears the script and the journal.
QXWEB_API void vRazScript();
// References handed out on each engine and not given back.
QXWEB_API int nReferencesMoteurScript();
QXWEB_API int nReferencesMoteurLitehtml();

} // namespace qxweb
