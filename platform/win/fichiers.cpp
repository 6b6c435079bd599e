/*
 * Holds the replaceable table of POSIX calls and converts names and error texts between UTF-16 and
 * the system's UTF-8. The full-path routine reads the working directory through that table,
 * decodes it, then resolves components purely in memory, so the path need not exist. Both name
 * converters ask for the size first, then fill a string of that size, and answer an empty string
 * when there is nothing to convert.
 */
#include "platform/win/fichiers.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/win/codepage.h"

namespace {

// open and fcntl are variadic, so their addresses do not fit the table's fixed-argument pointer
// types; the wrappers supply the exact signatures.
int nOpen(const char* pszChemin, int nFlags, mode_t nMode) { return ::open(pszChemin, nFlags, nMode); }
int nFcntlVerrou(int nFd, int nCommande, struct flock* pVerrou) { return ::fcntl(nFd, nCommande, pVerrou); }
int nStat(const char* pszChemin, struct stat* pEtat) { return ::stat(pszChemin, pEtat); }
int nFstat(int nFd, struct stat* pEtat) { return ::fstat(nFd, pEtat); }

constexpr stSYSTEMEFICHIERS kstPosix = {
    nOpen,  ::close, ::read,  ::write,  ::lseek,    ::fsync, ::ftruncate,
    nFcntlVerrou, nFstat, nStat, ::mkdir, ::unlink, ::readlink, ::getcwd,
};

bool bSeparateur(char16_t c) { return c == u'/' || c == u'\\'; }

} // namespace

// A copy, so replacing entries here leaves kstPosix intact for restoring them.
stSYSTEMEFICHIERS gstSystemeFichiers = kstPosix;

const stSYSTEMEFICHIERS& stSystemeFichiersPosix() { return kstPosix; }

std::string sNomSysteme(const char16_t* pszNom) {
    std::string s;
    if (pszNom == nullptr || pszNom[0] == 0) return s;
    int n = WideCharToMultiByte(CP_UTF8, 0, pszNom, -1, nullptr, 0, nullptr, nullptr);
    // The count includes the NUL, so 1 means no text. For "é" it is 3: the string is filled at 3
    // bytes, then cut to 2.
    if (n <= 1) return s;
    s.resize(size_t(n));
    WideCharToMultiByte(CP_UTF8, 0, pszNom, -1, s.data(), n, nullptr, nullptr);
    s.resize(size_t(n) - 1);
    return s;
}

std::u16string sNomModule(const char* pszNom, size_t nOctets) {
    std::u16string s;
    // The conversion takes an int length; a larger size would turn negative in the cast.
    if (pszNom == nullptr || nOctets == 0 || nOctets > 0x7FFFFFFF) return s;
    int n = MultiByteToWideChar(CP_UTF8, 0, pszNom, int(nOctets), nullptr, 0);
    if (n <= 0) return s;
    s.resize(size_t(n));
    MultiByteToWideChar(CP_UTF8, 0, pszNom, int(nOctets), s.data(), n);
    return s;
}

std::u16string sCheminCompletSysteme(const char16_t* pszNom) {
    std::u16string sResultat;
    if (pszNom == nullptr || pszNom[0] == 0) {
        errno = ENOENT;
        return sResultat;
    }
    std::u16string sEntree;
    if (!bSeparateur(pszNom[0])) {
        std::vector<char> tab(4096);
        // ERANGE means the buffer is too small: it doubles from 4096 bytes up to 1 MiB. Any other
        // error gives an empty result at once.
        while (gstSystemeFichiers.pGetcwd(tab.data(), tab.size()) == nullptr) {
            if (errno != ERANGE || tab.size() >= (size_t(1) << 20)) return sResultat;
            tab.resize(tab.size() * 2);
        }
        sEntree = sNomModule(tab.data(), std::strlen(tab.data()));
        sEntree += u'/';
    }
    sEntree += pszNom;
    // Components between separators; "." is dropped, ".." drops the previous one (never
    // above the root).
    std::vector<std::u16string> tabParties;
    // With working directory /a/b, the name "..\c/" becomes "/a/b/..\c/"; the parts end as a, c
    // and the result is "/a/c/".
    size_t i = 0;
    while (i < sEntree.size()) {
        while (i < sEntree.size() && bSeparateur(sEntree[i])) i++;
        size_t j = i;
        while (j < sEntree.size() && !bSeparateur(sEntree[j])) j++;
        if (j > i) {
            std::u16string sPartie = sEntree.substr(i, j - i);
            if (sPartie == u"..") {
                if (!tabParties.empty()) tabParties.pop_back();
            } else if (sPartie != u".") {
                tabParties.push_back(std::move(sPartie));
            }
        }
        i = j;
    }
    for (const auto& s : tabParties) {
        sResultat += u'/';
        sResultat += s;
    }
    // A name ending with a separator keeps it, as the Windows call does.
    if (tabParties.empty() || bSeparateur(sEntree.back())) sResultat += u'/';
    return sResultat;
}

std::u16string sTexteErreurSysteme(int nErreur) {
    char sz[256];
    sz[0] = 0;
    // The GNU form answers a pointer that may or may not be the buffer.
    const char* psz = strerror_r(nErreur, sz, sizeof(sz));
    if (psz == nullptr) return std::u16string();
    // Copied into an owned string before sz goes out of scope, since psz may point into it.
    return sNomModule(psz, std::strlen(psz));
}

// errno is per thread and later calls may overwrite it, so read it right after the failure.
int nDerniereErreur() { return errno; }
void vSetDerniereErreur(int nErreur) { errno = nErreur; }
