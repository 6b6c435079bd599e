// The "UnicodeManager" component of the runtime stand-in.
#include "platform/runtime/unicode.h"

#include <atomic>

#include "platform/runtime/caracteres.h"
#include "platform/runtime/qxruntime.h"

namespace {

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
        int64_t k = 0;
        auto vEcrit = [&](unsigned c) {
            if (pszSortie != nullptr && k < nTaille) pszSortie[k] = char(c);
            ++k;
        };
        for (int i = 0; i < n; ++i) {
            uint32_t c = psz[i];
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && psz[i + 1] >= 0xDC00 && psz[i + 1] <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(psz[i + 1]) - 0xDC00);
                ++i;
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                c = 0xFFFD;
            }
            if (c < 0x80) {
                vEcrit(c);
            } else if (c < 0x800) {
                vEcrit(0xC0 | (c >> 6));
                vEcrit(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                vEcrit(0xE0 | (c >> 12));
                vEcrit(0x80 | ((c >> 6) & 0x3F));
                vEcrit(0x80 | (c & 0x3F));
            } else {
                vEcrit(0xF0 | (c >> 18));
                vEcrit(0x80 | ((c >> 12) & 0x3F));
                vEcrit(0x80 | ((c >> 6) & 0x3F));
                vEcrit(0x80 | (c & 0x3F));
            }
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
        int i = 0;
        while (i < n) {
            unsigned c = p[i];
            int nSuite = c < 0x80                  ? 0
                         : (c >= 0xC2 && c < 0xE0) ? 1
                         : (c >= 0xE0 && c < 0xF0) ? 2
                         : (c >= 0xF0 && c < 0xF5) ? 3
                                                   : -1;
            if (nSuite < 0 || i + nSuite >= n) {
                vEcrit(0xFFFD);
                ++i;
                continue;
            }
            uint32_t v = nSuite == 0 ? c : nSuite == 1 ? (c & 0x1F) : nSuite == 2 ? (c & 0x0F) : (c & 0x07);
            bool bBon = true;
            for (int j = 1; j <= nSuite; ++j) {
                if ((p[i + j] & 0xC0) != 0x80) {
                    bBon = false;
                    break;
                }
                v = (v << 6) | (p[i + j] & 0x3F);
            }
            if (bBon && ((nSuite == 2 && (v < 0x800 || (v >= 0xD800 && v <= 0xDFFF))) ||
                         (nSuite == 3 && (v < 0x10000 || v > 0x10FFFF))))
                bBon = false;
            if (!bBon) {
                vEcrit(0xFFFD);
                ++i;
                continue;
            }
            if (v >= 0x10000) {
                v -= 0x10000;
                vEcrit(0xD800 + (v >> 10));
                vEcrit(0xDC00 + (v & 0x3FF));
            } else {
                vEcrit(v);
            }
            i += nSuite + 1;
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
    return static_cast<IGestionnaireUnicode*>(p);
}
