#include "rtf/destinationrtf.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>

#include "foundation/heap.h"
#include "platform/win/muldiv.h"
#include "platform/win/screen.h"

namespace {

int nSature(int64_t n) {
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

// The screen's resolution, read once per pair when either value is still 0 and then kept
// for the process; two threads may both read it and store the same values.
struct stRESOLUTIONECRAN {
    std::atomic<int> nX{0};
    std::atomic<int> nY{0};

    int nGet(int bHorizontal) {
        if (nX.load(std::memory_order_relaxed) == 0 || nY.load(std::memory_order_relaxed) == 0) {
            HDC hdc = GetDC(nullptr);
            nX.store(GetDeviceCaps(hdc, LOGPIXELSX), std::memory_order_relaxed);
            nY.store(GetDeviceCaps(hdc, LOGPIXELSY), std::memory_order_relaxed);
            ReleaseDC(nullptr, hdc);
        }
        return bHorizontal != 0 ? nX.load(std::memory_order_relaxed) : nY.load(std::memory_order_relaxed);
    }
};
stRESOLUTIONECRAN gstEcranVersDC;
stRESOLUTIONECRAN gstDCVersEcran;

} // namespace

LONG CDestinationParseurBase::vAddRef() { return CAddRefRelease::vAddRef(); }
LONG CDestinationParseurBase::vRelease() { return CAddRefRelease::vRelease(); }

int CDestinationParseurBase::bEgal(IDestinationParseur* pAutre) {
    if (pAutre == nullptr) return 0;
    if (nGetResolution() != pAutre->nGetResolution()) return 0;
    IDestinationDC* pCeci = pGetDestinationDC();
    IDestinationDC* pCela = pAutre->pGetDestinationDC();
    if (pCeci == nullptr || pCela == nullptr) return pCeci == pCela ? 1 : 0;
    return pCeci->nEcranVersDC(1000, 1) == pCela->nEcranVersDC(1000, 1) &&
                   pCeci->nEcranVersDC(1000, 0) == pCela->nEcranVersDC(1000, 0)
               ? 1
               : 0;
}

CDestinationDC::CDestinationDC(HDC hdc, int nResolutionX, int nResolutionY, const void* pDonnees) {
    m_hdc = CreateCompatibleDC(hdc);
    m_bProprietaire = 1;
    m_stSource.pSource = m_hdc;
    m_nResolutionX = nResolutionX == -1 ? GetDeviceCaps(hdc, LOGPIXELSX) : nResolutionX;
    m_nResolutionY = nResolutionY == -1 ? GetDeviceCaps(hdc, LOGPIXELSY) : nResolutionY;
    if (pDonnees != nullptr) {
        DWORD dwTaille;
        std::memcpy(&dwTaille, pDonnees, sizeof(dwTaille));
        // The size word itself is always there.
        if (dwTaille < sizeof(dwTaille)) dwTaille = sizeof(dwTaille);
        m_pDonnees = pAlloueTas(dwTaille);
        if (m_pDonnees != nullptr) std::memcpy(m_pDonnees, pDonnees, dwTaille);
    }
}

CDestinationDC::CDestinationDC(IPeintre* pPeintre) {
    m_stSource.pImageDonnee = pPeintre;
    if (pPeintre == nullptr) return;
    IContexteDessin* pContexte = pPeintre->hGetDC();
    if (pContexte == nullptr) return;
    ISurfacePeinture* pSurface = pContexte->pGetSurface();
    if (pSurface != nullptr) {
        // The surface outlives the context that lent it: it is held until the device
        // context goes back.
        pSurface->vAddRef();
        m_pSurface = pSurface;
        m_hdc = pSurface->hGetDC();
        if (m_hdc != nullptr) {
            m_nResolutionX = GetDeviceCaps(m_hdc, LOGPIXELSX);
            m_nResolutionY = GetDeviceCaps(m_hdc, LOGPIXELSY);
        }
    }
    pContexte->vRelease();
}

CDestinationDC::~CDestinationDC() {
    // The painter made on the device context goes before the context it draws on.
    m_stSource.vLibere();
    if (m_bProprietaire != 0 && m_hdc != nullptr) DeleteDC(m_hdc);
    if (m_pSurface != nullptr) {
        m_pSurface->vRendDC(m_hdc);
        m_pSurface->vRelease();
    }
    vLibereTas(m_pDonnees);
}

int CDestinationDC::nTwipsVersUnites(int nTwips, int bHorizontal) {
    const int64_t r = bHorizontal != 0 ? m_nResolutionX : m_nResolutionY;
    if (r == 0) return 0;
    return nSature((r * nTwips + 720) / 1440);
}

int CDestinationDC::nUnitesVersTwips(int nUnites, int bHorizontal) {
    const int64_t r = bHorizontal != 0 ? m_nResolutionX : m_nResolutionY;
    if (r == 0) return 0;
    return nSature((int64_t(nUnites) * 1440 + r / 2) / r);
}

int CDestinationDC::nEcranVersDC(int nValeur, int bHorizontal) {
    return MulDiv(nValeur, bHorizontal != 0 ? m_nResolutionX : m_nResolutionY, gstEcranVersDC.nGet(bHorizontal));
}

int CDestinationDC::nDCVersEcran(int nValeur, int bHorizontal) {
    return MulDiv(nValeur, gstDCVersEcran.nGet(bHorizontal), bHorizontal != 0 ? m_nResolutionX : m_nResolutionY);
}

IPeintre* CDestinationDC::pGetPeintre() {
    // A painter made from the device context is loaded once and kept; the component answers
    // a painter for a device-context source.
    if (m_stSource.pImageDonnee == nullptr && m_stSource.pSource == nullptr) return nullptr;
    return static_cast<IPeintre*>(m_stSource.pGetImage());
}
