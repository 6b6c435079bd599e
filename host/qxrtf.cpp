// qxrtf: plays the runtime and the VM around the module, to run it from a shell.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "host/chaine_hote.h"
#include "host/texte_hote.h"
#include "host/vm_player.h"
#include "module/entry.h"
#include "module/library.h"
#include "module/parseurfactory.h"
#include "platform/gdi/gdi.h"
#include "platform/pagehtml/pagehtml.h"
#include "platform/paint/peinture.h"
#include "platform/vm/interface_vm.h"
#include "platform/web/tvrwebkit.h"

namespace {

using namespace qxhote;

struct stMODULE {
    void* hRuntime = nullptr;
    void* hModule = nullptr;
    void* hVM = nullptr;
    int (*pfnCheckVersion)() = nullptr;
    BOOL (*pfnInit)() = nullptr;
    void (*pfnTerm)() = nullptr;
    intptr_t (*pfnExecution)(intptr_t, intptr_t) = nullptr;
    int64_t (*pfnBlocsVivants)() = nullptr;
    void* (*pfnServiceComposantes)() = nullptr;
};

std::string sDossierExecutable() {
    char sz[4096];
    ssize_t n = readlink("/proc/self/exe", sz, sizeof(sz) - 1);
    if (n <= 0) return ".";
    sz[n] = 0;
    std::string s(sz);
    size_t p = s.rfind('/');
    return p == std::string::npos ? "." : s.substr(0, p);
}

template <typename T> bool bSymbole(void* h, const char* psz, T& pfn) {
    pfn = reinterpret_cast<T>(dlsym(h, psz));
    if (pfn == nullptr) std::fprintf(stderr, "qxrtf: missing entry %s\n", psz);
    return pfn != nullptr;
}

// A sibling stand-in's object, from its library beside the host (loaded once, never unloaded);
// null, with a message, when it cannot be had.
template <class T> void* pComposanteDe(const char* pszBibliotheque, const char* pszEntree, const char* pszQuoi) {
    void* h = dlopen((sDossierExecutable() + "/" + pszBibliotheque).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (h == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the %s: %s\n", pszQuoi, dlerror());
        return nullptr;
    }
    T* (*pfn)() = nullptr;
    return bSymbole(h, pszEntree, pfn) ? static_cast<void*>(pfn()) : nullptr;
}
void* pPeinture() {
    static void* const p =
        pComposanteDe<IComposantePeinture>("libqxpaint.so", "qxpnt_ComposanteReelle", "painting component");
    return p;
}
void* pPageHTML() {
    static void* const p = pComposanteDe<IObjetPageHTML>("libqxpagehtml.so", "qxphtml_Composante", "page services");
    return p;
}
void* pMoteurWeb() {
    static void* const p = pComposanteDe<TVRWebKit::ITVRMoteur>("libqxweb.so", "qxweb_MoteurLitehtml", "web engine");
    return p;
}

bool bCharge(stMODULE& m) {
    std::string sDossier = sDossierExecutable();
    m.hRuntime = dlopen((sDossier + "/libqxruntime.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.hRuntime == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the runtime: %s\n", dlerror());
        return false;
    }
    // The GDI layer is the platform's: it stays loaded when the module goes (the drawing
    // libraries under it are opened at its first drawing or font call).
    if (dlopen((sDossier + "/libqxgdi.so").c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the GDI layer: %s\n", dlerror());
        return false;
    }
    void (*pfnDifferee)(int, int, const char16_t*, void* (*)(), int) = nullptr;
    if (!bSymbole(m.hRuntime, "qxrt_EnregistreComposanteDifferee", pfnDifferee)) return false;
    // The painting stand-in answers for "MainPnt", drawing for real; the "PageHTML" stand-in
    // for the runtime's page services (the CSS generator); the web engine over litehtml for
    // "TVRWebKit". Each is loaded when the module first asks for it, and then stays.
    pfnDifferee(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, pPeinture, 0);
    pfnDifferee(kNumeroComposantePageHTML, kVersionComposantePageHTML, kNomComposantePageHTML, pPageHTML, 0);
    pfnDifferee(TVRWebKit::kNumeroMoteur, TVRWebKit::kVersionMoteur, TVRWebKit::kNomMoteur, pMoteurWeb, 1);
    m.hModule = dlopen((sDossier + "/qx230rtf.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.hModule == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the module: %s\n", dlerror());
        return false;
    }
    m.hVM = dlopen((sDossier + "/libqxvm.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.hVM == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the VM: %s\n", dlerror());
        return false;
    }
    // The VM stand-in answers for "VM", and the module's own objects (its engine
    // configuration) come back through its pQueryProxy.
    void* (*pfnComposanteVM)() = nullptr;
    void* (*pfnQueryProxy)(int) = nullptr;
    void (*pfnEnregistreComptee)(int, int, const char16_t*, void*) = nullptr;
    void (*pfnFournisseur)(void* (*)(int)) = nullptr;
    if (!bSymbole(m.hVM, "qxvm_ComposanteVM", pfnComposanteVM) || !bSymbole(m.hModule, "pQueryProxy", pfnQueryProxy) ||
        !bSymbole(m.hRuntime, "qxrt_EnregistreComposanteComptee", pfnEnregistreComptee) ||
        !bSymbole(m.hRuntime, "qxrt_EnregistreFournisseurObjets", pfnFournisseur))
        return false;
    pfnEnregistreComptee(kNumeroComposanteVM, kVersionComposanteVM, kNomComposanteVM, pfnComposanteVM());
    pfnFournisseur(pfnQueryProxy);
    return bSymbole(m.hModule, "CheckVersion", m.pfnCheckVersion) &&
           bSymbole(m.hModule, "bExternalInitLibrary", m.pfnInit) &&
           bSymbole(m.hModule, "ExternalTermLibrary", m.pfnTerm) &&
           bSymbole(m.hModule, "Execution", m.pfnExecution) &&
           bSymbole(m.hRuntime, "qxrt_BlocsVivants", m.pfnBlocsVivants) &&
           bSymbole(m.hRuntime, "qxrt_ServiceComposantes", m.pfnServiceComposantes);
}

bool bDemarre(stMODULE& m) {
    m.pfnInit();
    stLIENEXECUTION stLien{sizeof(stLIENEXECUTION), m.hRuntime, 0, 0,
                           static_cast<IServiceComposantes*>(m.pfnServiceComposantes())};
    if (m.pfnExecution(EXEC_LIEN, reinterpret_cast<intptr_t>(&stLien)) != 1) {
        std::fprintf(stderr, "qxrtf: the module refused the link with the runtime\n");
        m.pfnTerm();
        return false;
    }
    return true;
}

void vArrete(stMODULE& m) {
    m.pfnExecution(EXEC_FIN_LIEN, 0);
    m.pfnTerm();
}

// Unloads the module and reports string blocks it left behind.
int nDecharge(stMODULE& m, int nCode) {
    if (m.hModule != nullptr) dlclose(m.hModule);
    if (m.hVM != nullptr) dlclose(m.hVM);
    if (m.pfnBlocsVivants != nullptr) {
        int64_t n = m.pfnBlocsVivants();
        if (n != 0) {
            std::fprintf(stderr, "qxrtf: %lld string blocks still live\n", static_cast<long long>(n));
            if (nCode == 0) nCode = 70;
        }
    }
    return nCode;
}

void vUsage(FILE* f) {
    std::fprintf(f,
                 "usage: qxrtf version | --version | --help\n"
                 "       qxrtf rtf2html [--option N] [IN [OUT]]   qxrtf rtf2txt  [IN [OUT]]\n"
                 "       qxrtf txt2html [--charset N] [IN [OUT]]  qxrtf txt2rtf  [IN [OUT]]\n"
                 "       qxrtf html2txt [--charset N] [IN [OUT]]  qxrtf html2rtf [--charset N] [IN [OUT]]\n"
                 "       qxrtf render IN OUT.png [--width PX] [--dpi N]   (IN: .rtf, .html or .htm)\n"
                 "IN and OUT default to standard input and output (or \"-\"). RTF and text are read as\n"
                 "UTF-8, or Windows-1252 when not valid UTF-8; HTML is handed over as its bytes, read in\n"
                 "the character set's code page (--charset 65001 for UTF-8 HTML); without --charset, a\n"
                 "UTF-8 byte-order mark or a META charset of UTF-8 selects UTF-8.\n");
}

// ---- The conversion verbs

// What each verb calls: the language function, its input kind, the name of its number
// argument (which selects the two-argument overload) and whether the result is wide.
struct stVERBE {
    const char* pszNom;
    int nFonction;
    enum eENTREE { kTexte, kHTML } nEntree;
    const char* pszOption; // null: none
    bool bResultatLarge;
    int (*pfnExecute)(const stVERBE& v, int argc, char** argv);
};

int nConvertit(const stVERBE& v, int argc, char** argv);
// Lays out through the module's display parsers and saves the drawing as PNG.
int nRend(const stVERBE& v, int argc, char** argv);

constexpr int kFonctionTexteVersRTF = 13;

constexpr stVERBE gastVerbes[] = {
    {"rtf2html", 2, stVERBE::kTexte, "--option", true, nConvertit},
    {"rtf2txt", 14, stVERBE::kTexte, nullptr, true, nConvertit},
    {"txt2html", 3, stVERBE::kTexte, "--charset", true, nConvertit},
    {"txt2rtf", kFonctionTexteVersRTF, stVERBE::kTexte, nullptr, false, nConvertit},
    {"html2txt", 4, stVERBE::kHTML, "--charset", true, nConvertit},
    {"html2rtf", 5, stVERBE::kHTML, "--charset", false, nConvertit},
    {"render", 0, stVERBE::kTexte, nullptr, false, nRend},
};

const stVERBE* pVerbe(const std::string& s) {
    for (const stVERBE& v : gastVerbes)
        if (s == v.pszNom) return &v;
    return nullptr;
}

// The whole input in one buffer: a regular file in one read of its size, a pipe in large
// blocks.
bool bLitTout(const char* pszChemin, std::string& sOctets) {
    int fd = pszChemin == nullptr ? STDIN_FILENO : open(pszChemin, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "qxrtf: cannot open %s: %s\n", pszChemin, std::strerror(errno));
        return false;
    }
    struct stat stFichier {};
    size_t nPrevu = fstat(fd, &stFichier) == 0 && S_ISREG(stFichier.st_mode) ? size_t(stFichier.st_size) : 0;
    constexpr size_t kBloc = size_t(1) << 20;
    size_t nLu = 0;
    bool bErreur = false;
    for (;;) {
        // One byte past the file's size finds its end without growing the buffer again.
        if (nLu == sOctets.size()) sOctets.resize(nLu == 0 ? std::max(nPrevu + 1, kBloc) : std::max(nLu + kBloc, nLu * 2));
        ssize_t n = read(fd, sOctets.data() + nLu, sOctets.size() - nLu);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) bErreur = true;
        if (n <= 0) break;
        nLu += size_t(n);
    }
    sOctets.resize(nLu);
    if (fd != STDIN_FILENO) close(fd);
    if (bErreur) std::fprintf(stderr, "qxrtf: cannot read %s\n", pszChemin != nullptr ? pszChemin : "stdin");
    return !bErreur;
}

// The input as the conversions read it: a regular file mapped (its pages are the file's, not
// fresh memory), from where standard input stands in it; anything else read whole into a
// buffer that grows in place.
struct stENTREE {
    const char* p = nullptr;
    size_t n = 0;
    void* pMap = nullptr;
    size_t nMap = 0;
    char* pLu = nullptr;
    stENTREE() = default;
    stENTREE(const stENTREE&) = delete;
    stENTREE& operator=(const stENTREE&) = delete;
    ~stENTREE() { vLibere(); }
    void vLibere() {
        if (pMap != nullptr) munmap(pMap, nMap);
        pMap = nullptr;
        std::free(pLu);
        pLu = nullptr;
        p = nullptr;
        n = 0;
    }
};

// bPeuple: a mapping's pages are read in at once (else as they are first read, as a decode on
// several threads does).
bool bLitEntree(const char* pszChemin, stENTREE& e, bool bPeuple) {
    const int fd = pszChemin == nullptr ? STDIN_FILENO : open(pszChemin, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::fprintf(stderr, "qxrtf: cannot open %s: %s\n", pszChemin, std::strerror(errno));
        return false;
    }
    struct stat stFichier {};
    const bool bFichier = fstat(fd, &stFichier) == 0 && S_ISREG(stFichier.st_mode);
    const off_t nDebut = !bFichier ? -1 : pszChemin == nullptr ? lseek(fd, 0, SEEK_CUR) : 0;
    if (bFichier && nDebut >= 0 && nDebut < stFichier.st_size) {
        // A mapping starts on a page.
        const off_t nPage = nDebut & ~off_t(sysconf(_SC_PAGESIZE) - 1);
        const size_t nMap = size_t(stFichier.st_size - nPage);
        void* pMap = mmap(nullptr, nMap, PROT_READ, MAP_PRIVATE | (bPeuple ? MAP_POPULATE : 0), fd, nPage);
        if (pMap != MAP_FAILED) {
            // Standard input is left at the end of what was taken, as a read leaves it.
            if (pszChemin == nullptr) lseek(fd, stFichier.st_size, SEEK_SET);
            else close(fd);
            e.pMap = pMap;
            e.nMap = nMap;
            e.p = static_cast<const char*>(pMap) + (nDebut - nPage);
            e.n = size_t(stFichier.st_size - nDebut);
            return true;
        }
    }
    // One byte past a regular file's size finds its end without growing the buffer again.
    constexpr size_t kBloc = size_t(1) << 20;
    size_t nPlace = bFichier && stFichier.st_size > nDebut && nDebut >= 0 ? size_t(stFichier.st_size - nDebut) + 1 : kBloc;
    size_t nLu = 0;
    bool bErreur = false, bMemoire = false;
    e.pLu = static_cast<char*>(std::malloc(nPlace));
    bMemoire = e.pLu == nullptr;
    while (!bErreur && !bMemoire) {
        if (nLu == nPlace) {
            const size_t nNouvelle = std::max(nLu + kBloc, nLu * 2);
            char* pNouveau = static_cast<char*>(std::realloc(e.pLu, nNouvelle));
            if (pNouveau == nullptr) {
                bMemoire = true;
                break;
            }
            e.pLu = pNouveau;
            nPlace = nNouvelle;
        }
        ssize_t nOctets = read(fd, e.pLu + nLu, nPlace - nLu);
        if (nOctets < 0 && errno == EINTR) continue;
        if (nOctets < 0) bErreur = true;
        if (nOctets <= 0) break;
        nLu += size_t(nOctets);
    }
    if (fd != STDIN_FILENO) close(fd);
    if (bMemoire) std::fprintf(stderr, "qxrtf: out of memory\n");
    else if (bErreur) std::fprintf(stderr, "qxrtf: cannot read %s\n", pszChemin != nullptr ? pszChemin : "stdin");
    if (bMemoire || bErreur) return false;
    e.p = e.pLu;
    e.n = nLu;
    return true;
}

// Writes as a file or standard output takes them, in the order given. An existing regular
// file is written over in place and cut to the bytes written when closed: truncating it first
// hands its blocks back and allocates them again, several times the cost of the write.
class CSortie {
public:
    explicit CSortie(const char* pszChemin) : m_pszChemin(pszChemin) {}
    CSortie(const CSortie&) = delete;
    CSortie& operator=(const CSortie&) = delete;
    ~CSortie() {
        if (m_bEnPlace && ftruncate(m_fd, off_t(m_nEcrits)) != 0) vErreurEcriture();
        if (m_fd >= 0 && m_fd != STDOUT_FILENO) close(m_fd);
    }
    bool bEcrit(const char* p, size_t n) {
        if (m_fd < 0 && !m_bErreur) {
            m_fd = m_pszChemin == nullptr ? STDOUT_FILENO : open(m_pszChemin, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
            if (m_fd < 0) {
                std::fprintf(stderr, "qxrtf: cannot create %s: %s\n", m_pszChemin, std::strerror(errno));
                m_bErreur = true;
            }
            struct stat stFichier {};
            m_bEnPlace = m_fd >= 0 && m_fd != STDOUT_FILENO && fstat(m_fd, &stFichier) == 0 && S_ISREG(stFichier.st_mode);
        }
        while (n > 0 && !m_bErreur) {
            ssize_t nEcrit = write(m_fd, p, std::min(n, size_t(1) << 30));
            if (nEcrit < 0 && errno == EINTR) continue;
            if (nEcrit <= 0) {
                vErreurEcriture();
                break;
            }
            p += nEcrit;
            n -= size_t(nEcrit);
            m_nEcrits += uint64_t(nEcrit);
        }
        return !m_bErreur;
    }
    // The blocks in order, with as few calls as the system takes.
    bool bEcritBlocs(const stBLOCUTF8* pBlocs, size_t nBlocs) {
        if (nBlocs == 1 || m_fd < 0) {
            for (size_t i = 0; i < nBlocs; i++)
                if (!bEcrit(pBlocs[i].p, pBlocs[i].n)) return false;
            return !m_bErreur;
        }
        constexpr size_t kMax = 64;
        iovec astVecteurs[kMax];
        while (nBlocs > 0 && !m_bErreur) {
            size_t nVecteurs = 0, nOctets = 0;
            for (; nVecteurs < std::min(nBlocs, kMax); nVecteurs++) {
                astVecteurs[nVecteurs] = {const_cast<char*>(pBlocs[nVecteurs].p), pBlocs[nVecteurs].n};
                nOctets += pBlocs[nVecteurs].n;
            }
            ssize_t nEcrit = writev(m_fd, astVecteurs, int(nVecteurs));
            if (nEcrit < 0 && errno == EINTR) continue;
            if (nEcrit <= 0 && nOctets > 0) {
                vErreurEcriture();
                break;
            }
            m_nEcrits += uint64_t(nEcrit);
            // A short write: the rest of the block it stopped in, then the blocks after it.
            size_t nReste = size_t(nEcrit), i = 0;
            for (; i < nVecteurs && nReste >= pBlocs[i].n; i++) nReste -= pBlocs[i].n;
            if (i < nVecteurs && !bEcrit(pBlocs[i].p + nReste, pBlocs[i].n - nReste)) break;
            if (i < nVecteurs) i++;
            pBlocs += i;
            nBlocs -= i;
        }
        return !m_bErreur;
    }
    bool bEnEtat() const { return !m_bErreur; }
    // An empty result still makes its file.
    bool bFerme() {
        if (m_fd < 0 && !m_bErreur) bEcrit(nullptr, 0);
        // Also after a failed write: what was written stays, nothing of the file before.
        if (m_bEnPlace && ftruncate(m_fd, off_t(m_nEcrits)) != 0) vErreurEcriture();
        m_bEnPlace = false;
        if (m_fd >= 0 && m_fd != STDOUT_FILENO && close(m_fd) != 0) vErreurEcriture();
        m_fd = -1;
        return !m_bErreur;
    }

private:
    void vErreurEcriture() {
        if (!m_bErreur)
            std::fprintf(stderr, "qxrtf: cannot write %s\n", m_pszChemin != nullptr ? m_pszChemin : "stdout");
        m_bErreur = true;
    }
    const char* m_pszChemin;
    int m_fd = -1;
    bool m_bErreur = false;
    bool m_bEnPlace = false; // a regular file, cut to m_nEcrits when closed
    uint64_t m_nEcrits = 0;
};

// A text's wide form, ending with a null unit, in a buffer of its own (nothing cleared first).
// A large one is mapped on its own from a large-page edge and advised for large pages: it is
// fresh memory written once, also in a host that runs without the C library's large pages.
struct stTEXTELARGE {
    char16_t* p = nullptr;
    void* pMap = nullptr;
    size_t nMap = 0;
    stTEXTELARGE() = default;
    stTEXTELARGE(stTEXTELARGE&& o) noexcept : p(o.p), pMap(o.pMap), nMap(o.nMap) { o.p = nullptr, o.pMap = nullptr; }
    stTEXTELARGE& operator=(stTEXTELARGE&&) = delete;
    ~stTEXTELARGE() { vLibere(); }
    bool bAlloue(size_t nUnites) {
        constexpr size_t kGrande = size_t(2) << 20;
        const size_t nOctets = nUnites * sizeof(char16_t);
        if (nOctets >= kGrande) {
            // Room for the start's move to an edge and for the last large page whole.
            const size_t n = nOctets + 2 * kGrande;
            void* pm = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (pm != MAP_FAILED) {
                madvise(pm, n, MADV_HUGEPAGE);
                pMap = pm;
                nMap = n;
                p = reinterpret_cast<char16_t*>((uintptr_t(pm) + kGrande - 1) & ~uintptr_t(kGrande - 1));
                return true;
            }
        }
        p = static_cast<char16_t*>(std::malloc(nOctets));
        return p != nullptr;
    }
    void vLibere() {
        if (pMap != nullptr) munmap(pMap, nMap);
        else std::free(p);
        p = nullptr;
        pMap = nullptr;
    }
};

// The bytes a text's RTF is reserved at, about the text's size (a text has no more units than
// bytes), and the largest text the heap is prepared for.
size_t nOctetsRTFPrevus(size_t nOctetsTexte) { return nOctetsTexte + nOctetsTexte / 8 + (size_t(1) << 20); }
constexpr size_t kSeuilTas = size_t(32) << 20; // the C library's largest mapping threshold
bool bTasPreparable(size_t nOctets) { return nOctets >= (size_t(1) << 20) && nOctets < kSeuilTas - (size_t(1) << 20); }
// Below a megabyte of text the result is small: preparing a megabyte for it costs more than
// the faults it saves.
bool bTasPourRTF(size_t nOctetsTexte) {
    return nOctetsTexte >= (size_t(1) << 20) && bTasPreparable(nOctetsRTFPrevus(nOctetsTexte));
}

// The RTF of a text is written into one block reserved at about the text's size. In a fresh
// process its pages would be faulted in one at a time by the conversion; instead the heap is
// grown for it beforehand and its pages are made resident on another thread before the call.
// Blocks up to the largest threshold the C library takes come from the heap, which is not
// given back while it lives, and its top is padded so that a result growing past its
// reservation still grows in place. A block past the threshold is mapped on its own as before.
// Only memory is moved around: nothing is written to it here.
class CTasPrepare {
public:
    CTasPrepare() = default;
    CTasPrepare(const CTasPrepare&) = delete;
    CTasPrepare& operator=(const CTasPrepare&) = delete;
    ~CTasPrepare() { vAttend(); }
    void vPrepare(size_t nOctets) {
        if (!bTasPreparable(nOctets)) return;
        if (mallopt(M_MMAP_THRESHOLD, int(kSeuilTas)) == 0 || mallopt(M_TOP_PAD, int(kSeuilTas)) == 0 ||
            mallopt(M_TRIM_THRESHOLD, int(4 * kSeuilTas)) == 0)
            return;
        // The block goes back to the heap's top at once: the pages are made resident under
        // whatever the heap hands out from it meanwhile, without changing a byte.
        void* p = std::malloc(nOctets);
        if (p == nullptr) return;
        // Mapped on its own (the heap could not grow): its range goes back to the system.
        if (uintptr_t(p) + nOctets > uintptr_t(sbrk(0))) {
            std::free(p);
            return;
        }
        // Large pages from its first large-page edge to past its end, in the heap's padded top.
        constexpr uintptr_t kGrande = uintptr_t(2) << 20;
        const uintptr_t nPage = uintptr_t(sysconf(_SC_PAGESIZE));
        const uintptr_t a = (uintptr_t(p) + nPage - 1) & ~(nPage - 1);
        const uintptr_t b = (uintptr_t(p) + nOctets) & ~(nPage - 1);
        const uintptr_t ga = (a + kGrande - 1) & ~(kGrande - 1), gb = (b + kGrande - 1) & ~(kGrande - 1);
        std::free(p);
        if (b <= a) return;
        madvise(reinterpret_cast<void*>(ga), gb - ga, MADV_HUGEPAGE);
        m_a = a;
        m_b = b;
    }
    // Starts making the pages resident, once, from whichever thread asks first.
    void vPeuple() {
        std::call_once(m_clUneFois, [this] { vLance(); });
    }
    void vAttend() {
        if (m_thFil.joinable()) m_thFil.join();
    }

private:
    void vLance() {
        if (m_b <= m_a) return;
        try {
            m_thFil = std::thread([a = m_a, b = m_b] {
                // A large page at a time: the call holds the process's map for reading, which
                // the loader and new threads wait on to change it.
                constexpr uintptr_t kGrande = uintptr_t(2) << 20;
                for (uintptr_t x = a; x < b;) {
                    const uintptr_t y = std::min(b, (x + kGrande) & ~(kGrande - 1));
                    if (madvise(reinterpret_cast<void*>(x), y - x, MADV_POPULATE_WRITE) != 0) break;
                    x = y;
                }
            });
        } catch (const std::system_error&) {
        }
    }
    std::once_flag m_clUneFois;
    std::thread m_thFil;
    uintptr_t m_a = 0, m_b = 0;
};

bool bEntier(const char* psz, int32_t& n) {
    if (psz == nullptr || *psz == 0) return false;
    errno = 0;
    char* pFin = nullptr;
    long long v = std::strtoll(psz, &pFin, 10);
    if (errno != 0 || *pFin != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    n = int32_t(v);
    return true;
}

// The module's error text: its message, else its diagnostic lines, else the state.
std::string sTexteErreur(const qxvm::stRESULTAT& st) {
    if (!st.sMessage.empty()) return sVersUTF8(st.sMessage);
    if (!st.sDetail.empty()) return sVersUTF8(st.sDetail);
    return "error state " + std::to_string(st.nEtat);
}

int nConvertit(const stVERBE& v, int argc, char** argv) {
    bool bNombre = false;
    int32_t nNombre = 0;
    std::vector<const char*> tabChemins;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (v.pszOption != nullptr && a == v.pszOption) {
            if (i + 1 >= argc || !bEntier(argv[i + 1], nNombre)) {
                std::fprintf(stderr, "qxrtf: %s takes a number\n", v.pszOption);
                return 2;
            }
            bNombre = true;
            i++;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            vUsage(stderr);
            return 2;
        } else {
            tabChemins.push_back(a == "-" ? nullptr : argv[i]);
        }
    }
    if (tabChemins.size() > 2) {
        vUsage(stderr);
        return 2;
    }
    const char* pszEntree = tabChemins.size() > 0 ? tabChemins[0] : nullptr;
    const char* pszSortie = tabChemins.size() > 1 ? tabChemins[1] : nullptr;

    stENTREE e;
    // A text is decoded on several threads, each reading in its own slice's pages.
    if (!bLitEntree(pszEntree, e, v.nEntree != stVERBE::kTexte)) return 1;
    if (e.n > size_t(INT32_MAX / 4)) {
        std::fprintf(stderr, "qxrtf: the input is too large\n");
        return 1;
    }
    std::vector<qxvm::stARGUMENT> tabArguments;
    stTEXTELARGE stTexte;
    // HTML without --charset: a byte-order mark says UTF-8, and a META charset of UTF-8 may.
    const bool bHTMLSansJeu = v.nEntree == stVERBE::kHTML && !bNombre;
    if (e.n == 0) {
        // Nothing to convert: an empty string value, which every conversion answers with an
        // empty result.
        tabArguments.push_back(v.nEntree == stVERBE::kHTML ? qxvm::stARGUMENT::valeurW(u"") : qxvm::stARGUMENT::texteW(u""));
    } else if (v.nEntree == stVERBE::kHTML) {
        size_t nDebut = 0;
        if (bHTMLSansJeu && e.n >= 3 && std::memcmp(e.p, "\xEF\xBB\xBF", 3) == 0) {
            nDebut = 3;
            bNombre = true;
            nNombre = 65001; // the UTF-8 character set
        }
        qxvm::stARGUMENT a;
        a.nGenre = qxvm::stARGUMENT::kValeur;
        a.nTypeValeur = kTypeVMBinaire;
        a.pOctetsExternes = e.p + nDebut;
        a.nOctetsExternes = e.n - nDebut;
        tabArguments.push_back(std::move(a));
    } else {
        if (!stTexte.bAlloue(e.n + 1)) {
            std::fprintf(stderr, "qxrtf: out of memory\n");
            return 1;
        }
        qxvm::stARGUMENT a;
        a.pTexteExterne = stTexte.p;
        tabArguments.push_back(std::move(a));
    }
    if (bNombre) tabArguments.push_back(qxvm::stARGUMENT::entier(nNombre));
    // A text's RTF keeps close to the text's size, and the text has no more units than bytes.
    CTasPrepare clTas;
    if (v.nFonction == kFonctionTexteVersRTF && stTexte.p != nullptr && bTasPourRTF(e.n)) clTas.vPrepare(nOctetsRTFPrevus(e.n));
    // The text's wide form is made while the libraries load, which takes about as long.
    const auto fnDecode = [&] {
        const size_t nUnites = nDecodeTexteParTranches(e.p, e.n, stTexte.p);
        stTexte.p[nUnites] = 0;
        // The input's bytes go as soon as their wide form is made: one copy of the input is
        // held at a time.
        e.vLibere();
        // The result's pages are made resident beside whichever of the load and the decode
        // is still running: beside both, it slows them.
        clTas.vPeuple();
    };
    std::thread thDecode;
    if (stTexte.p != nullptr) {
        try {
            thDecode = std::thread(fnDecode);
        } catch (const std::system_error&) {
            fnDecode(); // no thread to be had: here, before the load
        }
    }

    stMODULE m;
    const bool bPret = bCharge(m) && bDemarre(m);
    clTas.vPeuple();
    if (thDecode.joinable()) thDecode.join();
    if (!bPret) return nDecharge(m, 1);
    int nCode = 0;
    std::thread thLibere;
    CSortie clSortie(pszSortie);
    {
        qxvm::CJoueurVM clJoueur(qxvm::stENTREESMODULE::depuis(m.hModule), m.hVM);
        std::string sErreur;
        if (!clJoueur.bDemarre(&sErreur)) {
            std::fprintf(stderr, "qxrtf: %s\n", sErreur.c_str());
            nCode = 1;
        } else {
            if (bHTMLSansJeu) clJoueur.vFixeFlagContexte(1);
            clJoueur.vFixeCopieResultats(false); // written out from where the VM keeps it
            qxvm::stRESULTAT st = clJoueur.appelle(v.nFonction, tabArguments);
            clTas.vAttend();
            std::vector<qxvm::stARGUMENT>().swap(tabArguments);
            // The text's wide form is given back on another thread while an 8-bit result is
            // written (a wide one is encoded on threads that the unmapping would interrupt).
            if (stTexte.p != nullptr && !v.bResultatLarge) {
                try {
                    thLibere = std::thread([st = std::move(stTexte)]() mutable { st.vLibere(); });
                } catch (const std::system_error&) {
                }
            }
            stTexte.vLibere();
            e.vLibere();
            if (!st.bAppele) {
                std::fprintf(stderr, "qxrtf: %s\n", st.sEchec.c_str());
                nCode = 1;
            } else if (st.nEtat != kEtatSansErreur) {
                std::fprintf(stderr, "qxrtf: %s\n", sTexteErreur(st).c_str());
                nCode = 1;
            } else {
                // Written while the VM still holds the result: no copy of it is made.
                bool bOk = v.bResultatLarge
                               ? bVersUTF8EnParallele(st.pTexteW, st.nTexteW,
                                                      [&](const stBLOCUTF8* p, size_t n) { return clSortie.bEcritBlocs(p, n); })
                               : clSortie.bEcrit(st.pOctets, st.nOctets);
                if (!bOk && clSortie.bEnEtat()) std::fprintf(stderr, "qxrtf: out of memory\n");
                if (!clSortie.bFerme() || !bOk) nCode = 1;
            }
        }
    }
    if (thLibere.joinable()) thLibere.join();
    vArrete(m);
    return nDecharge(m, nCode);
}

// ---- Rendering

// The HTML display parser draws nothing itself: the host, as its consumer, paints each element
// (backgrounds and frames first, then pictures and shapes, then text) with the painter.
struct stBROSSE : stDESCBROSSESOLIDE {
    explicit stBROSSE(DWORD clr) {
        dwTaille = kTailleBrosseSolide;
        dwMot = 0;
        nStyle = 6;
        clrCouleur = clr;
        byOpacite = 255;
    }
};

bool bCouleur(DWORD clr) { return clr != 0xFFFFFFFF && (clr >> 24) == 0; }

stRECTANGLE stRect(const RECT& rc) {
    return {rc.left, rc.top, LONG(int64_t(rc.right) - rc.left), LONG(int64_t(rc.bottom) - rc.top)};
}

void vRemplit(IPeintre* pPeintre, DWORD clr, const stRECTANGLE& r) {
    if (!bCouleur(clr) || r.nLargeur <= 0 || r.nHauteur <= 0) return;
    const stBROSSE stBrosse(clr);
    pPeintre->vRectanglePlein(&stBrosse, nullptr, &r);
}

void vDessineCadre(IPeintre* pPeintre, IElementParseurCadre* pCadre, const RECT& rc) {
    const stRECTANGLE r = stRect(rc);
    vRemplit(pPeintre, pCadre->dwGetCouleurFond(), r);
    // Sides 0 top, 1 right, 2 bottom, 3 left, as strips inside the rectangle.
    for (int nCote = 0; nCote < 4; nCote++) {
        const LONG e = std::min<LONG>(pCadre->nGetLargeurBordure(nCote), 1000);
        if (e <= 0) continue;
        stRECTANGLE s = r;
        if (nCote == 0) s.nHauteur = e;
        if (nCote == 2) s = {r.x, LONG(int64_t(r.y) + r.nHauteur - e), r.nLargeur, e};
        if (nCote == 1) s = {LONG(int64_t(r.x) + r.nLargeur - e), r.y, e, r.nHauteur};
        if (nCote == 3) s.nLargeur = e;
        vRemplit(pPeintre, pCadre->dwGetCouleurBordure(nCote), s);
    }
}

void vDessinePolygone(IPeintre* pPeintre, IElementParseurPolygone* p) {
    const POINT* pPoints = p->pGetPoints();
    const int n = p->nGetNbPoints();
    if (pPoints == nullptr || n < 2) return;
    if (p->bEstFerme() != 0 && bCouleur(p->dwGetCouleurFond())) {
        const stBROSSE stBrosse(p->dwGetCouleurFond());
        pPeintre->vPolygone(&stBrosse, nullptr, pPoints, n);
    }
    if (p->bAvecTrait() != 0 && bCouleur(p->dwGetCouleurTrait())) {
        stDESCTRAIT st;
        std::memset(static_cast<void*>(&st), 0, sizeof st);
        st.dwTaille = sizeof st;
        st.nStyle = 0;
        st.nEpaisseur = 1;
        st.clrCouleur = p->dwGetCouleurTrait();
        st.byOpacite = 255;
        st.dwMot = 2;
        st.dMot = 10.0;
        st.dEpaisseur = 1.0;
        pPeintre->vPolyligne(&st, pPoints, n);
    }
}

// A text element that gives no outline (the HTML ones): drawn at its rectangle in a font whose
// cell is the rectangle's height. Its own font description is an object of the module's type,
// which the host cannot make.
void vDessineTexteElement(IPeintre* pPeintre, IElementParseurTexte* t, const RECT& rc) {
    const char16_t* psz = t->psGetTexte();
    if (psz == nullptr || psz[0] == 0 || rc.bottom <= rc.top) return;
    LOGFONTW lf{};
    lf.lfHeight = LONG(std::min<int64_t>(int64_t(rc.bottom) - rc.top, 1000));
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    const char16_t szFace[] = u"Times New Roman";
    std::memcpy(lf.lfFaceName, szFace, sizeof szFace);
    IPolice* pPolice = pPeintre->pCreePolice();
    if (pPolice == nullptr) return;
    pPolice->vSetLogFont(&lf);
    // Only the colour and opacity of the record are read.
    alignas(stPARAMDESSIN) unsigned char abParam[sizeof(stPARAMDESSIN)] = {};
    auto* pParam = reinterpret_cast<stPARAMDESSIN*>(abParam);
    pParam->dwTaille = sizeof(stPARAMDESSIN);
    pParam->clrTexte = bCouleur(t->dwGetCouleurTexte()) ? t->dwGetCouleurTexte() : 0;
    pParam->byOpacite = 255;
    const stRECTANGLE r = stRect(rc);
    pPeintre->vDessineChaine(pPolice, pParam, psz, -1, &r);
    pPolice->vRelease();
}

void vDessineElements(IParseur* pParseur, IDestinationParseur* pDestination, IPeintre* pPeintre) {
    for (int nPasse = 0; nPasse < 3; nPasse++) {
        for (int i = 0; i < pParseur->nGetNbElements(); i++) {
            IElementParseur* e = pParseur->pGetElement(i);
            if (e == nullptr) continue;
            RECT rc{};
            e->vGetRect(&rc);
            if (nPasse == 0) {
                if (IElementParseurCadre* c = e->pGetCadre()) vDessineCadre(pPeintre, c, rc);
                if (IElementParseurTab* t = e->pGetTab()) vRemplit(pPeintre, t->dwGetCouleurFond(), stRect(rc));
                if (IElementParseurTexte* t = e->pGetTexte()) vRemplit(pPeintre, t->dwGetCouleurFond(), stRect(rc));
            } else if (nPasse == 1) {
                if (IElementParseurImage* im = e->pGetImage()) {
                    if (IImage* pImage = im->pGetImage()) {
                        const stRECTANGLE r = stRect(rc);
                        pPeintre->vDessineImageRect(pImage, &r);
                        pImage->vRelease();
                    }
                }
                if (IElementParseurPolygone* p = e->pGetPolygone()) vDessinePolygone(pPeintre, p);
            } else if (IElementParseurTexte* t = e->pGetTexte()) {
                int nAscendante = 0;
                if (IObjet* pChemin = t->vDessineTexte(pDestination, &nAscendante)) {
                    const DWORD clr = bCouleur(t->dwGetCouleurTexte()) ? t->dwGetCouleurTexte() : 0;
                    const stBROSSE stBrosse(clr);
                    const stPOINTD pt{double(rc.left), double(rc.top) + nAscendante};
                    pPeintre->vRemplitChemin(pChemin, &stBrosse, &pt);
                    pChemin->vRelease();
                } else {
                    vDessineTexteElement(pPeintre, t, rc);
                }
            }
            e->vRelease();
        }
    }
}

bool bFinit(const std::string& s, const char* pszFin) {
    const size_t n = std::strlen(pszFin);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != pszFin[i]) return false;
    return true;
}

// The painter's bounds on a drawing: its sides and its area.
constexpr int64_t kCoteRendu = 32767;
constexpr int64_t kAireRendu = int64_t(16) * 1024 * 1024;

int nRend(const stVERBE&, int argc, char** argv) {
    std::vector<const char*> tabChemins;
    int32_t nLargeur = 800, nDPI = 96;
    for (int i = 2; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--width" || a == "--dpi") {
            int32_t& n = a == "--width" ? nLargeur : nDPI;
            if (i + 1 >= argc || !bEntier(argv[i + 1], n)) {
                std::fprintf(stderr, "qxrtf: %s takes a number\n", a.c_str());
                return 2;
            }
            i++;
        } else if (a.size() > 1 && a[0] == '-') {
            vUsage(stderr);
            return 2;
        } else {
            tabChemins.push_back(argv[i]);
        }
    }
    if (tabChemins.size() != 2) {
        vUsage(stderr);
        return 2;
    }
    if (nLargeur < 1 || nLargeur > kCoteRendu || nDPI < 1 || nDPI > 2400) {
        std::fprintf(stderr, "qxrtf: --width takes 1 to %lld pixels, --dpi 1 to 2400\n", (long long)kCoteRendu);
        return 2;
    }
    const std::string sEntree = tabChemins[0];
    const bool bRTF = bFinit(sEntree, ".rtf");
    if (!bRTF && !bFinit(sEntree, ".html") && !bFinit(sEntree, ".htm")) {
        std::fprintf(stderr, "qxrtf: render reads .rtf, .html or .htm files\n");
        return 2;
    }
    std::string sOctets;
    if (!bLitTout(sEntree.c_str(), sOctets)) return 1;
    if (sOctets.size() > size_t(INT32_MAX / 4)) {
        std::fprintf(stderr, "qxrtf: the input is too large\n");
        return 1;
    }

    stMODULE m;
    if (!bCharge(m)) return nDecharge(m, 1);
    // The drawing's resolution is the screen's, which every painter and destination reads.
    void* (*pfnQueryProxy)(int) = nullptr;
    void* (*pfnAllocateur)() = nullptr;
    BOOL (*pfnSauvePNG)(IPeintre*, const char*) = nullptr;
    IComposantePeinture* (*pfnComposante)() = nullptr;
    void (*pfnFixeResolution)(int, int) = nullptr;
    void* hPeinture = pPeinture() != nullptr
                          ? dlopen((sDossierExecutable() + "/libqxpaint.so").c_str(), RTLD_NOW | RTLD_NOLOAD)
                          : nullptr;
    void* hGDI = dlopen((sDossierExecutable() + "/libqxgdi.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (hPeinture == nullptr || hGDI == nullptr || !bSymbole(hGDI, "qxgdi_FixeResolutionEcran", pfnFixeResolution) ||
        !bSymbole(m.hModule, "pQueryProxy", pfnQueryProxy) ||
        !bSymbole(m.hRuntime, "qxrt_AllocateurChaine", pfnAllocateur) ||
        !bSymbole(hPeinture, "qxpnt_SauvePNG", pfnSauvePNG) ||
        !bSymbole(hPeinture, "qxpnt_ComposanteReelle", pfnComposante))
        return nDecharge(m, 1);
    pfnFixeResolution(nDPI, nDPI);
    gpAllocateurHote = static_cast<IAllocateurChaine*>(pfnAllocateur());
    if (!bDemarre(m)) return nDecharge(m, 1);

    int nCode = 1;
    auto* pFabrique = static_cast<IParseurFactory*>(pfnQueryProxy(2));
    IComposantePeinture* pComposante = pfnComposante();
    if (pFabrique == nullptr) {
        std::fprintf(stderr, "qxrtf: the module gives no display-parser factory\n");
    } else {
        IParseur* pParseur = nullptr;
        if (bRTF) {
            pParseur = pFabrique->pCreeParseurRTF(sOctets.c_str(), 0, -1);
        } else {
            // Pictures and style sheets are read beside the page.
            const size_t nBarre = sEntree.rfind('/');
            const std::string sDossier = nBarre == std::string::npos ? "." : sEntree.substr(0, nBarre + 1);
            std::u16string sHTML;
            if (!bDepuisUTF8(sOctets.data(), sOctets.size(), sHTML)) sHTML = sDepuis1252(sOctets.data(), sOctets.size());
            std::u16string sBase;
            bDepuisUTF8(sDossier.data(), sDossier.size(), sBase);
            pParseur = pFabrique->pCreeParseurHTML(sChaineRuntime(sHTML), sChaineRuntime(sBase), 0, -1);
        }
        std::string().swap(sOctets);
        // Measured on a painter one pixel high, then drawn whole on one of the page's height.
        const SIZE stMesure{nLargeur, 1};
        IPeintre* pMesure = pParseur != nullptr ? pComposante->pCreePeintre(&stMesure, 0, 0) : nullptr;
        IPeintre* pPeintre = nullptr;
        IDestinationParseur* pDest = nullptr;
        IDestinationParseur* pDestMesure = pMesure != nullptr ? pFabrique->pCreeDestinationPeintre(pMesure) : nullptr;
        if (pDestMesure == nullptr) {
            std::fprintf(stderr, "qxrtf: cannot make the display parser or its painter\n");
        } else {
            SIZE stTaille{nLargeur, 0};
            if (pParseur->bParse(pDestMesure, &stTaille) == 0) {
                std::fprintf(stderr, "qxrtf: the document cannot be laid out\n");
            } else {
                int64_t nHauteur = std::max(1, pParseur->nGetHauteur(pDestMesure, nLargeur));
                const int64_t nMax = std::min<int64_t>(kCoteRendu, kAireRendu / nLargeur);
                if (nHauteur > nMax) {
                    std::fprintf(stderr, "qxrtf: the drawing is cut at %lld of its %lld pixels\n", (long long)nMax,
                                 (long long)nHauteur);
                    nHauteur = nMax;
                }
                const SIZE stPage{nLargeur, LONG(nHauteur)};
                pPeintre = pComposante->pCreePeintre(&stPage, 0, 0);
                pDest = pPeintre != nullptr ? pFabrique->pCreeDestinationPeintre(pPeintre) : nullptr;
                if (pDest != nullptr) {
                    // White paper under the drawing.
                    vRemplit(pPeintre, 0x00FFFFFF, {0, 0, nLargeur, LONG(nHauteur)});
                    SIZE stDessin = stPage;
                    pParseur->bParse(pDest, &stDessin);
                    RECT rc{0, 0, nLargeur, LONG(nHauteur)};
                    if (bRTF) pParseur->vDessine(pDest, &rc);
                    else vDessineElements(pParseur, pDest, pPeintre);
                    if (pfnSauvePNG(pPeintre, tabChemins[1])) nCode = 0;
                    else std::fprintf(stderr, "qxrtf: cannot write %s\n", tabChemins[1]);
                } else {
                    std::fprintf(stderr, "qxrtf: cannot make a painter of %d x %lld pixels\n", nLargeur,
                                 (long long)nHauteur);
                }
            }
        }
        // The parser's layouts hold its destinations, which draw with painters the host keeps:
        // the parser goes first, the painters last.
        if (pParseur != nullptr) pParseur->vRelease();
        for (IDestinationParseur* p : {pDest, pDestMesure})
            if (p != nullptr) p->vRelease();
        for (IPeintre* p : {pPeintre, pMesure})
            if (p != nullptr) p->vRelease();
        pFabrique->vRelease();
        // The element cache of the HTML parsers lives until a library object ends, as the VM
        // ends its own when it stops.
        if (auto* pLibrairie = static_cast<IQSLibrary*>(pfnQueryProxy(60))) {
            pLibrairie->vTerm();
            pLibrairie->vLibere();
        }
    }
    vArrete(m);
    return nDecharge(m, nCode);
}

} // namespace

// The bytes a conversion verb will read, when its input is a regular file (standard input from
// where it stands); -1 when that is not known.
int64_t nTailleEntree(const stVERBE& v, int argc, char** argv) {
    const char* pszEntree = nullptr; // standard input
    for (int i = 2; i < argc; i++) {
        const std::string_view a = argv[i];
        if (v.pszOption != nullptr && a == v.pszOption) {
            i++;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return -1; // a usage error, reported by the verb
        } else {
            if (a != "-") pszEntree = argv[i];
            break;
        }
    }
    struct stat st {};
    if (pszEntree != nullptr ? stat(pszEntree, &st) != 0 : fstat(STDIN_FILENO, &st) != 0) return -1;
    if (!S_ISREG(st.st_mode)) return -1;
    const off_t nDebut = pszEntree != nullptr ? 0 : lseek(STDIN_FILENO, 0, SEEK_CUR);
    return nDebut < 0 ? -1 : std::max<int64_t>(0, int64_t(st.st_size) - nDebut);
}

// The second start (below) costs about 2 ms. It pays once a conversion touches several
// megabytes of fresh memory: not for an input below 1 MB, nor for a text's RTF of a size the
// heap is prepared for, whose two large blocks (the text's wide form and the result) the host
// places on large pages itself. An input whose size is not known (a pipe) is taken as large.
bool bGrandesPagesPaient(const stVERBE& v, int argc, char** argv) {
    if (v.pfnExecute != nConvertit) return true;
    const int64_t n = nTailleEntree(v, argc, argv);
    if (n < 0) return true;
    if (n < (int64_t(1) << 20)) return false;
    return !(v.nFonction == kFonctionTexteVersRTF && bTasPourRTF(size_t(n)));
}

// A conversion touches a few times its input's size in fresh memory, once: in a process that
// lives for one conversion, page faults are a large share of the time. Large pages cut them
// by a factor of 512; the C library asks for them when its tunable says so, which it reads at
// start, so the host starts itself once more with the tunable added.
void vRedemarreAvecGrandesPages(char** argv) {
    if (std::getenv("QXRTF_GRANDES_PAGES") != nullptr) return;
    std::string sTunables = "glibc.malloc.hugetlb=1";
    if (const char* psz = std::getenv("GLIBC_TUNABLES"); psz != nullptr && *psz != 0)
        sTunables = std::string(psz) + ":" + sTunables;
    if (setenv("GLIBC_TUNABLES", sTunables.c_str(), 1) != 0 || setenv("QXRTF_GRANDES_PAGES", "1", 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Not restarted: the conversion runs as it is.
}

int main(int argc, char** argv) {
    if (const stVERBE* pv = argc >= 2 ? pVerbe(argv[1]) : nullptr; pv != nullptr && bGrandesPagesPaient(*pv, argc, argv))
        vRedemarreAvecGrandesPages(argv);
    if (argc < 2) {
        vUsage(stderr);
        return 2;
    }
    std::string sVerbe = argv[1];
    if (sVerbe == "--help" || sVerbe == "-h") {
        vUsage(stdout);
        return 0;
    }
    if (const stVERBE* pv = pVerbe(sVerbe)) return pv->pfnExecute(*pv, argc, argv);
    if (sVerbe != "version" && sVerbe != "--version") {
        vUsage(stderr);
        return 2;
    }
    stMODULE m;
    if (!bCharge(m)) return nDecharge(m, 1);
    if (!bDemarre(m)) return nDecharge(m, 1);
    std::printf("%d\n", m.pfnCheckVersion());
    vArrete(m);
    return nDecharge(m, 0);
}
