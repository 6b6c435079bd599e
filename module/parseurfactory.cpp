#include "module/parseurfactory.h"

#include <cstring>
#include <new>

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
    if (nPremier != 0 || nDernier != -1) p->vSetPlage(nPremier, nDernier);
    p->vAddRef();
    return p;
}

IParseur* CParseurFactory::pCreeParseurHTML(CXYString<char16_t>, CXYString<char16_t>, int, int) { return nullptr; }

IDestinationParseur* CParseurFactory::pCreeDestinationPeintre(IPeintre* pPeintre) {
    return new (std::nothrow) CDestinationDC(pPeintre);
}

IConvertisseurRtf2DocTT* CParseurFactory::pCreeConvertisseurRtf2DocTT() { return nullptr; }

IParseurRtf2DocTT* CParseurFactory::pCreeParseurRtf2DocTT(const char*) { return nullptr; }

IParseurFactory* pCreeParseurFactory() { return new (std::nothrow) CParseurFactory; }
