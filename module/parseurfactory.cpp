/*
 * Makes the drawing destinations and the RTF, HTML and document parsers for callers that hold only
 * interfaces. When the object itself cannot be allocated, the answer is null rather than an
 * exception. The factory has no state of its own, but making an HTML parser also makes the global
 * element cache, which stays until vTermLibrairie deletes it.
 */
#include "module/parseurfactory.h"

#include <cstring>
#include <mutex>
#include <new>

#include "html/cache_elements.h"
#include "html/parseur_html.h"
#include "module/load.h"
#include "rtf/rtf2doctt.h"

CParseurFactory::CParseurFactory() { nAddRef(); }

LONG CParseurFactory::vAddRef() { return nAddRef(); }

LONG CParseurFactory::vRelease() { return CQXUnknown::dwRelease(); }

IDestinationParseur* CParseurFactory::pCreeDestinationDC(HDC hdc, int nResolutionX, int nResolutionY,
                                                         const void* pDonnees) {
    return new (std::nothrow) CDestinationDC(hdc, nResolutionX, nResolutionY, pDonnees);
}

IParseur* CParseurFactory::pCreeParseurRTF(const char* pszRTF, int nPremier, int nDernier) {
    const size_t nOctets = pszRTF != nullptr ? std::strlen(pszRTF) : 0;
    // A text no string can hold gives no parser rather than a parser of nothing.
    if (nOctets >= size_t(CXYStringA::kMaxUnites)) return nullptr;
    auto* p = new (std::nothrow) CParseurRTF(pszRTF, int(nOctets));
    if (p == nullptr) return nullptr;
    // The whole-text range 0, -1 is not passed on, so the parser keeps the range it was built
    // with.
    if (nPremier != 0 || nDernier != -1) p->vSetPlage(nPremier, nDernier);
    // This count is the caller's reference; the destinations are returned without such a call.
    p->vAddRef();
    return p;
}

IParseur* CParseurFactory::pCreeParseurHTML(CXYString<char16_t> sHTML, CXYString<char16_t> sChemin, int nPremier,
                                            int nDernier) {
    {
        // Made once however many threads make their first parser together; the parsers read
        // the pointer under the same lock.
        std::unique_lock<std::recursive_mutex> verrou;
        if (gpVerrouCacheElements != nullptr) verrou = std::unique_lock<std::recursive_mutex>(*gpVerrouCacheElements);
        // If this allocation fails the pointer stays null and the parser is still made; the next
        // call tries again.
        if (gpCacheElements == nullptr) gpCacheElements = new (std::nothrow) CElementParseurCache;
    }
    auto* p = new (std::nothrow) CParseurHTMLWebKit(CXYStringW(), sChemin, nPremier, nDernier);
    if (p == nullptr) return nullptr;
    // The parser is built with an empty text, so path and range are in place before the real text
    // arrives.
    p->vSetTexte(sHTML);
    return p;
}

IDestinationParseur* CParseurFactory::pCreeDestinationPeintre(IPeintre* pPeintre) {
    return new (std::nothrow) CDestinationDC(pPeintre);
}

IConvertisseurRtf2DocTT* CParseurFactory::pCreeConvertisseurRtf2DocTT() {
    return new (std::nothrow) CConvertisseurRtf2DocTT;
}

IParseurRtf2DocTT* CParseurFactory::pCreeParseurRtf2DocTT(const char* pszRTF) {
    const size_t nOctets = pszRTF != nullptr ? std::strlen(pszRTF) : 0;
    if (nOctets >= size_t(CXYStringA::kMaxUnites)) return nullptr;
    auto* p = new (std::nothrow) CParseurRtf2DocTT(pszRTF, int(nOctets));
    if (p == nullptr) return nullptr;
    // The reference is taken through the very interface that is returned.
    IParseurRtf2DocTT* pCote = p;
    pCote->vAddRef();
    return pCote;
}

IParseurFactory* pCreeParseurFactory() { return new (std::nothrow) CParseurFactory; }
