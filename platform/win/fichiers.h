// The file system in the Windows shape the streams speak (access rights, dispositions,
// attributes), over POSIX. The system calls go through one table of function pointers,
// gstSystemeFichiers, so that tests can make any of them fail (CSystemeFichiersTest).
//
// System error codes are errno values. Where the module tests a Windows code, the POSIX
// one stands in: 183 (already exists) is EEXIST, 997 and 162 (interrupted) are EINTR.
#pragma once
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "foundation/types.h"

// Access rights.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD GENERIC_ALL = 0x10000000u;
// Share modes (POSIX has none: accepted and ignored).
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD FILE_SHARE_DELETE = 0x4;
// Creation dispositions.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
// Flags (hints; write-through maps to O_DSYNC, the others have no effect).
constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
// Seek origins.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
// Attributes.
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
// Drive types.
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_FIXED = 3;
// The classic path limit, terminator included.
constexpr int MAX_PATH = 260;

constexpr int kErreurDejaExistant = EEXIST;  // Windows 183
constexpr int kErreurInterrompu = EINTR;     // Windows 997 and 162

// The system calls the file layer makes. Every one answers as its POSIX namesake and
// leaves errno set on failure.
struct stSYSTEMEFICHIERS {
    int (*pOpen)(const char* pszChemin, int nFlags, mode_t nMode);
    int (*pClose)(int nFd);
    ssize_t (*pRead)(int nFd, void* p, size_t n);
    ssize_t (*pWrite)(int nFd, const void* p, size_t n);
    off_t (*pLseek)(int nFd, off_t nDeplacement, int nOrigine);
    int (*pFsync)(int nFd);
    int (*pFtruncate)(int nFd, off_t nTaille);
    int (*pFcntlVerrou)(int nFd, int nCommande, struct flock* pVerrou); // F_OFD_SETLK(W)
    int (*pFstat)(int nFd, struct stat* pEtat);
    int (*pStat)(const char* pszChemin, struct stat* pEtat);
    int (*pMkdir)(const char* pszChemin, mode_t nMode);
    int (*pUnlink)(const char* pszChemin);
    ssize_t (*pReadlink)(const char* pszChemin, char* p, size_t n);
    char* (*pGetcwd)(char* p, size_t n);
};
extern stSYSTEMEFICHIERS gstSystemeFichiers;
// The real calls, for restoring the table.
const stSYSTEMEFICHIERS& stSystemeFichiersPosix();

// Tests: replaces entries of the table for a scope and puts the real calls back on leaving.
class CSystemeFichiersTest {
public:
    CSystemeFichiersTest() = default;
    CSystemeFichiersTest(const CSystemeFichiersTest&) = delete;
    CSystemeFichiersTest& operator=(const CSystemeFichiersTest&) = delete;
    ~CSystemeFichiersTest() { gstSystemeFichiers = stSystemeFichiersPosix(); }
    stSYSTEMEFICHIERS* operator->() { return &gstSystemeFichiers; }
};

// A UTF-16 name as the system's UTF-8 bytes (a lone surrogate becomes U+FFFD).
std::string sNomSysteme(const char16_t* pszNom);
// System bytes back to UTF-16 (invalid UTF-8 gives U+FFFD).
std::u16string sNomModule(const char* pszNom, size_t nOctets);

// The full path of a name, as the Windows full-path call computes it: relative names are
// joined to the working directory, "." and ".." and repeated separators are resolved
// lexically, links are not followed; '\' counts as a separator. Empty when the working
// directory cannot be read or the name is empty (errno set).
std::u16string sCheminCompletSysteme(const char16_t* pszNom);

// The system's text of an error number (strerror_r), as UTF-16.
std::u16string sTexteErreurSysteme(int nErreur);

// The error code of the last failed system call (errno), and its setter.
int nDerniereErreur();
void vSetDerniereErreur(int nErreur);
