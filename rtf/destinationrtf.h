// The drawing destination of the display parsers: the device's resolution, twips to device
// units and back, and the painter of the painting component that measures and draws.
// CDestinationDC is the one implementation, over a device context or over a painter that a
// sibling module already has; it is handed out with one reference.
//
//   CDestinationDC* p = new CDestinationDC(hdc, -1, -1, nullptr); // resolution read from hdc
//   p->nTwipsVersUnites(1440, 1);    // 96 at 96 dots per inch
//   p->vRelease();
//
//   CDestinationDC* q = new CDestinationDC(pPeintre);  // a painter the caller keeps alive
#pragma once
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "platform/gdi/gdi.h"
#include "platform/paint/peinture.h"
#include "rtf/imagebrosse.h"

class IDestinationDC;

// What a destination may answer to adapt fonts to its device: it may change a logical font
// before the font is made.
class IAdaptateurPolice {
public:
    virtual void vAdaptePolice(LOGFONTW* pFont) = 0;

protected:
    ~IAdaptateurPolice() = default;
};

// Answers its version first, then add-reference and release.
class IDestinationParseur {
public:
    virtual int nGetVersion() = 0; // 2
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    // The device-context side, null when there is none.
    virtual IDestinationDC* pGetDestinationDC() = 0;
    // Same resolution and, when both have a device-context side, the same screen scaling.
    virtual int bEgal(IDestinationParseur* pAutre) = 0;
    // (resolution x twips + 720) / 1440 on the axis (horizontal when bHorizontal is not 0).
    virtual int nTwipsVersUnites(int nTwips, int bHorizontal) = 0;
    // (units x 1440 + resolution / 2) / resolution.
    virtual int nUnitesVersTwips(int nUnites, int bHorizontal) = 0;
    // Horizontal dots per inch.
    virtual int nGetResolution() = 0;
    // Not a new reference; null without the painting component.
    virtual IPeintre* pGetPeintre() = 0;
    // Null when fonts need no adapting (asked only of destinations of version 2 or more).
    virtual IAdaptateurPolice* pGetAdaptateurPolice() = 0;

protected:
    ~IDestinationParseur() = default;
};

class IDestinationDC {
public:
    virtual HDC hGetDC() = 0;
    // MulDiv(value, device resolution, screen resolution) on the axis.
    virtual int nEcranVersDC(int nValeur, int bHorizontal) = 0;
    // MulDiv(value, screen resolution, device resolution).
    virtual int nDCVersEcran(int nValeur, int bHorizontal) = 0;
    // The caller's size-prefixed data block, null when none.
    virtual const void* pGetDonnees() = 0;

protected:
    ~IDestinationDC() = default;
};

// Version 2, the reference count (born 1) and the equality every destination shares.
class CDestinationParseurBase : public CImplInterfaceAddRefRelease<IDestinationParseur, CAddRefRelease> {
public:
    // Out of line: the last release deletes through the virtual destructor.
    LONG vAddRef() override;
    LONG vRelease() override;
    int nGetVersion() override { return 2; }
    IDestinationDC* pGetDestinationDC() override { return nullptr; }
    int bEgal(IDestinationParseur* pAutre) override;
};

class CDestinationDC : public CDestinationParseurBase, public IDestinationDC {
public:
    // Draws into a compatible device context of its own (deleted with the destination); a
    // resolution of -1 is read from dc, any other value is used as given (0 included); a
    // data block is copied whole (its first 32-bit word is its size in bytes).
    CDestinationDC(HDC hdc, int nResolutionX, int nResolutionY, const void* pDonnees);
    // Over a painter (not owned): the device context of the painter's surface, read for
    // the resolution, is kept and given back to the surface once, at destruction.
    explicit CDestinationDC(IPeintre* pPeintre);
    CDestinationDC(const CDestinationDC&) = delete;
    CDestinationDC& operator=(const CDestinationDC&) = delete;
    ~CDestinationDC() override;

    IDestinationDC* pGetDestinationDC() override { return this; }
    int nTwipsVersUnites(int nTwips, int bHorizontal) override;
    int nUnitesVersTwips(int nUnites, int bHorizontal) override;
    int nGetResolution() override { return m_nResolutionX; }
    IPeintre* pGetPeintre() override;
    IAdaptateurPolice* pGetAdaptateurPolice() override { return nullptr; }

    HDC hGetDC() override { return m_hdc; }
    int nEcranVersDC(int nValeur, int bHorizontal) override;
    int nDCVersEcran(int nValeur, int bHorizontal) override;
    const void* pGetDonnees() override { return m_pDonnees; }

    int nGetResolutionY() const { return m_nResolutionY; }

private:
    HDC m_hdc = nullptr;
    int m_bProprietaire = 0; // the destination made m_hdc and deletes it
    int m_nResolutionX = 96;
    int m_nResolutionY = 96;
    // The device context the painter is made from on first use, or the painter given.
    stREFIMAGE m_stSource{static_cast<const void*>(nullptr)};
    void* m_pDonnees = nullptr;
    ISurfacePeinture* m_pSurface = nullptr; // lent m_hdc (painter form); one reference
};
