// The display-parser factory that sibling modules get from pQueryProxy 2: drawing
// destinations, the RTF and HTML display parsers, and the two objects of the RTF-to-document
// conversion. Every object it makes belongs to the caller, with one reference, and is given
// back through its own release; the factory keeps nothing of what it made.
//
//   IParseurFactory* f = static_cast<IParseurFactory*>(pQueryProxy(2)); // one reference
//   IDestinationParseur* d = f->pCreeDestinationPeintre(pPeintre);
//   IParseur* p = f->pCreeParseurRTF("{\\rtf1 Hello}", 0, -1);
//   SIZE taille{400, 0};
//   p->bParse(d, &taille);
//   p->vRelease(); d->vRelease(); f->vRelease();
#pragma once
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "platform/gdi/gdi.h"
#include "platform/paint/peinture.h"
#include "rtf/destinationrtf.h"
#include "rtf/parseurrtf.h"

class IConvertisseurRtf2DocTT;
class IParseurRtf2DocTT;

// Answers its version (4) first, then add-reference and release.
class IParseurFactory {
public:
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    // The last release deletes the factory; answers the remaining count.
    virtual LONG vRelease() = 0;
    // A destination over a device context (-1 resolutions are read from it; the optional
    // size-prefixed data block is copied).
    virtual IDestinationParseur* pCreeDestinationDC(HDC hdc, int nResolutionX, int nResolutionY,
                                                    const void* pDonnees) = 0;
    // An RTF display parser over a copy of the NUL-terminated text, for characters nPremier to
    // nDernier (0, -1: the whole text).
    virtual IParseur* pCreeParseurRTF(const char* pszRTF, int nPremier, int nDernier) = 0;
    // An HTML display parser over the text, its pictures and links read from the base path,
    // for elements nPremier to nDernier; all of them share the process-wide element cache.
    virtual IParseur* pCreeParseurHTML(CXYString<char16_t> sHTML, CXYString<char16_t> sChemin, int nPremier,
                                       int nDernier) = 0;
    // A destination over a painter the caller keeps alive.
    virtual IDestinationParseur* pCreeDestinationPeintre(IPeintre* pPeintre) = 0;
    // The RTF-to-document converter and parser.
    virtual IConvertisseurRtf2DocTT* pCreeConvertisseurRtf2DocTT() = 0;
    virtual IParseurRtf2DocTT* pCreeParseurRtf2DocTT(const char* pszRTF) = 0;

protected:
    ~IParseurFactory() = default;
};

// Born with one reference; holds no state, so any number may live at once (the conversion
// service makes one of its own for each rewrite).
class CParseurFactory : public IParseurFactory, public CQXUnknown {
public:
    CParseurFactory();

    int nGetVersion() override { return 4; }
    LONG vAddRef() override;
    // The last release deletes the factory through its CQXUnknown side.
    LONG vRelease() override;
    IDestinationParseur* pCreeDestinationDC(HDC hdc, int nResolutionX, int nResolutionY,
                                            const void* pDonnees) override;
    IParseur* pCreeParseurRTF(const char* pszRTF, int nPremier, int nDernier) override;
    IParseur* pCreeParseurHTML(CXYString<char16_t> sHTML, CXYString<char16_t> sChemin, int nPremier,
                               int nDernier) override;
    IDestinationParseur* pCreeDestinationPeintre(IPeintre* pPeintre) override;
    IConvertisseurRtf2DocTT* pCreeConvertisseurRtf2DocTT() override;
    IParseurRtf2DocTT* pCreeParseurRtf2DocTT(const char* pszRTF) override;
};

// pQueryProxy 2: a new factory with one reference, null when it cannot be made.
IParseurFactory* pCreeParseurFactory();
