// Base folders and the confined reading of resources: the engine reads files only below the
// folder of its base address, never through "..", a symbolic link or another scheme.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/web/qxweb.h"

namespace qxweb {

namespace {

// The -1 for a non-hex character lets sDecode test both digits before it combines them.
int nHex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes in one pass, so "%2541" gives "%41" and not "A". An incomplete or non-hex escape such as
// "%4" or "%zz" stays as written.
std::string sDecode(const std::string& s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && nHex(s[i + 1]) >= 0 && nHex(s[i + 2]) >= 0) {
            r += char(nHex(s[i + 1]) * 16 + nHex(s[i + 2]));
            i += 2;
        } else {
            r += s[i];
        }
    }
    return r;
}

// Only s is lower-cased, so pszPrefixe must be given in lower case.
bool bCommencePar(const std::string& s, const char* pszPrefixe) {
    size_t n = std::strlen(pszPrefixe);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != pszPrefixe[i]) return false;
    return true;
}

// The scheme of a name, lower-cased ("" when it has none). A one-letter scheme is a drive.
std::string sSchema(const std::string& s) {
    size_t i = 0;
    while (i < s.size() &&
           (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '+' || s[i] == '-' || s[i] == '.'))
        ++i;
    if (i < 2 || i >= s.size() || s[i] != ':') return std::string();
    std::string r = s.substr(0, i);
    for (char& c : r) c = char(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string sCanonique(const std::string& s) {
    // A decoded "%00" would end the path early at c_str(), so a name holding a NUL is refused.
    if (s.empty() || s.find('\0') != std::string::npos) return std::string();
    // realpath allocates the result, freed below; it gives null when the path doesn't exist.
    char* p = realpath(s.c_str(), nullptr);
    if (p == nullptr) return std::string();
    std::string r(p);
    std::free(p);
    return r;
}

// The path of a file:// address (its host part must be empty or "localhost").
bool bCheminFichier(const std::string& sURL, std::string& sChemin) {
    if (!bCommencePar(sURL, "file://")) return false;
    std::string s = sURL.substr(7);
    // Nine characters go, not ten, to keep the slash: "localhost/a" becomes "/a".
    if (bCommencePar(s, "localhost/")) s = s.substr(9);
    if (s.empty() || s[0] != '/') return false;
    // The query and fragment are cut before decoding, so an encoded "%3F" stays in the file name
    // as "?".
    size_t n = s.find_first_of("?#");
    if (n != std::string::npos) s.resize(n);
    sChemin = sDecode(s);
    return true;
}

} // namespace

std::string sDossierBase(const std::string& sURLBase) {
    std::string sChemin;
    if (!bCheminFichier(sURLBase, sChemin)) return std::string();
    std::string s = sCanonique(sChemin);
    if (s.empty()) return s;
    struct stat st {};
    if (stat(s.c_str(), &st) != 0) return std::string();
    if (S_ISDIR(st.st_mode)) return s;
    size_t n = s.rfind('/');
    // For a file directly under the root, such as "/a.html", the last slash is at 0 and the folder
    // is "/" rather than an empty string.
    return n == 0 ? std::string("/") : s.substr(0, n);
}

bool bLitRessource(const std::string& sDossier, const std::string& sNom, std::string& sOctets, size_t nMax) {
    sOctets.clear();
    // An empty folder, which sDossierBase returns on failure, refuses every name.
    if (sDossier.empty() || sDossier[0] != '/' || sNom.empty() || sNom.size() > 4096) return false;
    std::string sChemin;
    std::string sSch = sSchema(sNom);
    if (sSch == "file") {
        if (!bCheminFichier(sNom, sChemin)) return false;
    } else if (!sSch.empty() || bCommencePar(sNom, "//")) {
        return false; // http, https, data and the rest: never fetched
    } else {
        std::string s = sNom;
        size_t n = s.find_first_of("?#");
        if (n != std::string::npos) s.resize(n);
        s = sDecode(s);
        // An absolute or ".." name passes here; the comparison of canonical paths below is what
        // confines it.
        sChemin = (!s.empty() && s[0] == '/') ? s : sDossier + "/" + s;
    }
    std::string sReel = sCanonique(sChemin);
    std::string sRacine = sCanonique(sDossier);
    if (sReel.empty() || sRacine.empty()) return false;
    // The slash after the prefix matters: with root "/srv/page", "/srv/page2/x" shares the prefix
    // but has "2" at index 9. The folder itself is refused too.
    if (sRacine != "/" && (sReel.size() <= sRacine.size() || sReel.compare(0, sRacine.size(), sRacine) != 0 ||
                           sReel[sRacine.size()] != '/'))
        return false;
    // O_NONBLOCK keeps open from waiting on a FIFO without a writer, before the type check can
    // reject it. O_NOFOLLOW fails if the last component is now a symbolic link.
    int fd = open(sReel.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // Type and size come from the open descriptor, so they describe the file that is read.
    bool bBon = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= nMax;
    if (bBon) {
        sOctets.resize(size_t(st.st_size));
        size_t k = 0;
        // read may return fewer bytes than asked, hence the loop; if the file shrank meanwhile,
        // the buffer is cut to the k bytes received.
        while (k < sOctets.size()) {
            ssize_t r = read(fd, &sOctets[k], sOctets.size() - k);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            k += size_t(r);
        }
        sOctets.resize(k);
    }
    close(fd);
    if (!bBon) sOctets.clear();
    return bBon;
}

} // namespace qxweb
