// qxrtf: plays the runtime and the VM around the module, to run it from a shell.
#include <dlfcn.h>
#include <emmintrin.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/vm_player.h"
#include "module/entry.h"

namespace {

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

bool bCharge(stMODULE& m) {
    std::string sDossier = sDossierExecutable();
    m.hRuntime = dlopen((sDossier + "/libqxruntime.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m.hRuntime == nullptr) {
        std::fprintf(stderr, "qxrtf: cannot load the runtime: %s\n", dlerror());
        return false;
    }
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
};

constexpr stVERBE gastVerbes[] = {
    {"rtf2html", 2, stVERBE::kTexte, "--option", true},  {"rtf2txt", 14, stVERBE::kTexte, nullptr, true},
    {"txt2html", 3, stVERBE::kTexte, "--charset", true}, {"txt2rtf", 13, stVERBE::kTexte, nullptr, false},
    {"html2txt", 4, stVERBE::kHTML, "--charset", true},  {"html2rtf", 5, stVERBE::kHTML, "--charset", false},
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

bool bEcritTout(const char* pszChemin, const char* p, size_t n) {
    int fd = pszChemin == nullptr ? STDOUT_FILENO : open(pszChemin, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        std::fprintf(stderr, "qxrtf: cannot create %s: %s\n", pszChemin, std::strerror(errno));
        return false;
    }
    bool bOk = true;
    while (n > 0) {
        ssize_t nEcrit = write(fd, p, std::min(n, size_t(1) << 30));
        if (nEcrit < 0 && errno == EINTR) continue;
        if (nEcrit <= 0) {
            bOk = false;
            break;
        }
        p += nEcrit;
        n -= size_t(nEcrit);
    }
    if (fd != STDOUT_FILENO && close(fd) != 0) bOk = false;
    if (!bOk) std::fprintf(stderr, "qxrtf: cannot write %s\n", pszChemin != nullptr ? pszChemin : "stdout");
    return bOk;
}

// Whether the 16 bytes (or 8 units) at p are all below 0x80, and widening or narrowing them.
inline bool bAscii16(const unsigned char* p) {
    return _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0;
}
inline void vElargit16(const unsigned char* p, char16_t* pDest) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i z = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDest), _mm_unpacklo_epi8(v, z));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pDest + 8), _mm_unpackhi_epi8(v, z));
}
// 8 units below 0x80 become their 8 bytes; false (nothing written) otherwise.
inline bool bRetrecitAscii8(const char16_t* p, char* pDest) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(-0x80)), _mm_setzero_si128())) != 0xFFFF)
        return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(pDest), _mm_packus_epi16(v, v));
    return true;
}

// Strict UTF-8 (no overlong forms, surrogates or values past U+10FFFF) to UTF-16; false
// when the bytes are not UTF-8. The result never has more units than the input has bytes.
bool bDepuisUTF8(const std::string& s, std::u16string& sSortie) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    size_t n = s.size();
    sSortie.resize(n);
    char16_t* q = sSortie.data();
    size_t j = 0;
    for (size_t i = 0; i < n;) {
        if (i + 16 <= n && bAscii16(p + i)) {
            vElargit16(p + i, q + j);
            i += 16;
            j += 16;
            continue;
        }
        unsigned c = p[i];
        int nSuite;
        char32_t cp;
        if (c < 0x80) {
            q[j++] = char16_t(c);
            i++;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            nSuite = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nSuite = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nSuite = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + size_t(nSuite) >= n) return false; // cut short
        for (int k = 1; k <= nSuite; k++) {
            unsigned d = p[i + size_t(k)];
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((nSuite == 2 && cp < 0x800) || (nSuite == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            q[j++] = char16_t(0xD800 + (cp >> 10));
            q[j++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            q[j++] = char16_t(cp);
        }
        i += size_t(nSuite) + 1;
    }
    sSortie.resize(j);
    return true;
}

// Windows-1252 to UTF-16 (0x81, 0x8D, 0x8F, 0x90 and 0x9D as U+0081... as Windows reads them).
std::u16string sDepuis1252(const std::string& s) {
    static constexpr char16_t kHaut[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    std::u16string r(s.size(), u'\0');
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char c = p[i];
        r[i] = c >= 0x80 && c < 0xA0 ? kHaut[c - 0x80] : char16_t(c);
    }
    return r;
}

// UTF-8 bytes in a buffer of their own: sized for the worst case (3 bytes a unit), of which
// only the pages written become resident.
struct stUTF8 {
    char* p = nullptr;
    size_t n = 0;
    stUTF8() = default;
    stUTF8(const stUTF8&) = delete;
    stUTF8& operator=(const stUTF8&) = delete;
    ~stUTF8() { std::free(p); }
};

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
bool bVersUTF8(const char16_t* s, size_t n, stUTF8& r) {
    r.p = static_cast<char*>(std::malloc(n * 3 + 1));
    if (r.p == nullptr) return false;
    char* q = r.p;
    for (size_t i = 0; i < n;) {
        if (i + 8 <= n && bRetrecitAscii8(s + i, q)) {
            i += 8;
            q += 8;
            continue;
        }
        char32_t c = s[i++];
        if (c < 0x80) {
            *q++ = char(c);
            continue;
        }
        if (c >= 0xD800 && c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i] - 0xDC00);
            i++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x800) {
            *q++ = char(0xC0 | (c >> 6));
            *q++ = char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *q++ = char(0xE0 | (c >> 12));
            *q++ = char(0x80 | ((c >> 6) & 0x3F));
            *q++ = char(0x80 | (c & 0x3F));
        } else {
            *q++ = char(0xF0 | (c >> 18));
            *q++ = char(0x80 | ((c >> 12) & 0x3F));
            *q++ = char(0x80 | ((c >> 6) & 0x3F));
            *q++ = char(0x80 | (c & 0x3F));
        }
    }
    r.n = size_t(q - r.p);
    return true;
}

std::string sVersUTF8(const std::u16string& s) {
    stUTF8 r;
    if (!bVersUTF8(s.data(), s.size(), r)) return {};
    return std::string(r.p, r.n);
}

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

    std::string sOctets;
    if (!bLitTout(pszEntree, sOctets)) return 1;
    if (sOctets.size() > size_t(INT32_MAX / 4)) {
        std::fprintf(stderr, "qxrtf: the input is too large\n");
        return 1;
    }
    std::vector<qxvm::stARGUMENT> tabArguments;
    // HTML without --charset: a byte-order mark says UTF-8, and a META charset of UTF-8 may.
    const bool bHTMLSansJeu = v.nEntree == stVERBE::kHTML && !bNombre;
    if (sOctets.empty()) {
        // Nothing to convert: an empty string value, which every conversion answers with an
        // empty result.
        tabArguments.push_back(v.nEntree == stVERBE::kHTML ? qxvm::stARGUMENT::valeurW(u"") : qxvm::stARGUMENT::texteW(u""));
    } else if (v.nEntree == stVERBE::kHTML) {
        size_t nDebut = 0;
        if (bHTMLSansJeu && sOctets.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            nDebut = 3;
            bNombre = true;
            nNombre = 65001; // the UTF-8 character set
        }
        qxvm::stARGUMENT a;
        a.nGenre = qxvm::stARGUMENT::kValeur;
        a.nTypeValeur = kTypeVMBinaire;
        if (nDebut != 0) sOctets.erase(0, nDebut);
        a.sOctets = std::move(sOctets);
        tabArguments.push_back(std::move(a));
    } else {
        // The input's bytes go as soon as their wide form is made: one copy of the input is
        // held at a time.
        if (sOctets.compare(0, 3, "\xEF\xBB\xBF") == 0) sOctets.erase(0, 3);
        qxvm::stARGUMENT a;
        if (!bDepuisUTF8(sOctets, a.sTexte)) a.sTexte = sDepuis1252(sOctets);
        std::string().swap(sOctets);
        tabArguments.push_back(std::move(a));
    }
    if (bNombre) tabArguments.push_back(qxvm::stARGUMENT::entier(nNombre));

    stMODULE m;
    if (!bCharge(m)) return nDecharge(m, 1);
    if (!bDemarre(m)) return nDecharge(m, 1);
    int nCode = 0;
    stUTF8 stSortie;
    std::string sResultat;
    {
        qxvm::CJoueurVM clJoueur(qxvm::stENTREESMODULE::depuis(m.hModule), m.hVM);
        std::string sErreur;
        if (!clJoueur.bDemarre(&sErreur)) {
            std::fprintf(stderr, "qxrtf: %s\n", sErreur.c_str());
            nCode = 1;
        } else {
            if (bHTMLSansJeu) clJoueur.vFixeFlagContexte(1);
            qxvm::stRESULTAT st = clJoueur.appelle(v.nFonction, tabArguments);
            if (!st.bAppele) {
                std::fprintf(stderr, "qxrtf: %s\n", st.sEchec.c_str());
                nCode = 1;
            } else if (st.nEtat != kEtatSansErreur) {
                std::fprintf(stderr, "qxrtf: %s\n", sTexteErreur(st).c_str());
                nCode = 1;
            } else {
                std::vector<qxvm::stARGUMENT>().swap(tabArguments);
                if (v.bResultatLarge) {
                    if (!bVersUTF8(st.sTexteW.data(), st.sTexteW.size(), stSortie)) {
                        std::fprintf(stderr, "qxrtf: out of memory\n");
                        nCode = 1;
                    }
                } else {
                    sResultat = std::move(st.sOctets);
                }
            }
        }
    }
    vArrete(m);
    nCode = nDecharge(m, nCode);
    if (nCode == 0) {
        bool bOk = v.bResultatLarge ? bEcritTout(pszSortie, stSortie.p, stSortie.n)
                                    : bEcritTout(pszSortie, sResultat.data(), sResultat.size());
        if (!bOk) nCode = 1;
    }
    return nCode;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        vUsage(stderr);
        return 2;
    }
    std::string sVerbe = argv[1];
    if (sVerbe == "--help" || sVerbe == "-h") {
        vUsage(stdout);
        return 0;
    }
    if (const stVERBE* pv = pVerbe(sVerbe)) return nConvertit(*pv, argc, argv);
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
