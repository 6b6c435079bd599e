// The "UnicodeManager" component of the runtime stand-in.
#include "platform/runtime/unicode.h"

#include <atomic>

#include "platform/runtime/caracteres.h"
#include "platform/runtime/qxruntime.h"
#include "platform/utf.h"

namespace {

// Converts text between UTF-16 and UTF-8 and maps the case of single characters, behind two
// interfaces: a manager created at the first request and the services object it holds as a member.
// Both conversions read one character at a time through qxutf and send every output unit through a
// counter that runs on past the end of the buffer. A caller can therefore ask for the size with a
// null buffer, then convert into one of that size. A negative length means that the source ends at
// its first zero.
int nLongueurW(const WCHAR* psz, int n) {
    if (psz == nullptr) return 0;
    if (n >= 0) return n;
    int k = 0;
    while (psz[k] != 0 && k < 0x7FFFFFFF) ++k;
    return k;
}

class CServicesUnicode final : public IServicesUnicode {
public:
    int nGetVersion() override { return 1; }
    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return 1; }

    int nVersUtf8(const WCHAR* psz, int n, char* pszSortie, int nTaille) override {
        n = nLongueurW(psz, n);
        // 64 bits, since one UTF-16 unit can give three bytes: 800 million units may need 2.4
        // billion bytes, more than an int holds.
        int64_t k = 0;
        auto vEcrit = [&](unsigned c) {
            if (pszSortie != nullptr && k < nTaille) pszSortie[k] = char(c);
            ++k;
        };
        char a[4];
        for (size_t i = 0; i < size_t(n);) {
            // Moves i on by one unit, or by two for a surrogate pair, which is why the loop header
            // has no increment.
            char32_t c = qxutf::cLitUtf16(psz, size_t(n), i);
            const size_t nOctets = qxutf::nEcritUtf8(qxutf::bSurrogate(c) ? qxutf::kRemplacement : c, a);
            for (size_t j = 0; j < nOctets; ++j) vEcrit(static_cast<unsigned char>(a[j]));
        }
        return k > 0x7FFFFFFF ? 0x7FFFFFFF : int(k);
    }

    int nDepuisUtf8(const char* psz, int n, WCHAR* pszSortie, int nTaille) override {
        if (psz == nullptr) return 0;
        if (n < 0) {
            n = 0;
            while (psz[n] != 0 && n < 0x7FFFFFFF) ++n;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(psz);
        int64_t k = 0;
        auto vEcrit = [&](uint32_t c) {
            if (pszSortie != nullptr && k < nTaille) pszSortie[k] = WCHAR(c);
            ++k;
        };
        char16_t a[2];
        for (size_t i = 0; i < size_t(n);) {
            char32_t c;
            if (!qxutf::bLitUtf8(p, size_t(n), i, c)) {
                c = qxutf::kRemplacement;
                // Only one byte is skipped, so reading resumes at the very next one: E2 82 41
                // gives U+FFFD, U+FFFD, then 'A'.
                ++i;
            }
            const size_t nUnites = qxutf::nEcritUtf16(c, a);
            for (size_t j = 0; j < nUnites; ++j) vEcrit(a[j]);
        }
        return k > 0x7FFFFFFF ? 0x7FFFFFFF : int(k);
    }

    WCHAR wcMajuscule(WCHAR c) override { return qxrt::wcMajuscule(c); }
    WCHAR wcMinuscule(WCHAR c) override { return qxrt::wcMinuscule(c); }
};

// The manager lives for the process; its release operations only count.
class CGestionnaireUnicode final : public IGestionnaireUnicode {
public:
    int nGetVersion() override { return kVersionGestionnaireUnicode; }
    LONG vAddRef() override { return ++m_nCompteur; }
    LONG vRelease() override { return --m_nCompteur; }
    IServicesUnicode* pGetServices() override { return &m_clServices; }
    LONG vLibere() override { return --m_nCompteur; }

private:
    std::atomic<LONG> m_nCompteur{1};
    CServicesUnicode m_clServices;
};

} // namespace

QXRT_API void* qxrt_GestionnaireUnicode() {
    static CGestionnaireUnicode* p = new CGestionnaireUnicode; // for the process
    // Cast to the interface before the type is lost in void*, because callers turn the pointer
    // back into IGestionnaireUnicode*.
    return static_cast<IGestionnaireUnicode*>(p);
}
