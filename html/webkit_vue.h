// The display parser's handle on one view of the web engine, and the interface of the shared
// engine configuration through which it finds the engine.
#pragma once
#include "foundation/refcount.h"
#include "foundation/xystring.h"
#include "html/tvr_adaptateurs.h"
#include "module/stdversion.h"

class CXError;

// The shared configuration (request 42). It has no add-reference operation: whoever hands it
// out adds the reference.
struct IWebKitConfiguration : IStdVersion {
    virtual void vRelease() = 0;
    virtual void vSetNotification(INotificationWebKit* pNotification) = 0;
    // The engine with a new reference, or null.
    virtual TVRWebKit::ITVRMoteur* pGetMoteur(CXError* pclErreur) = 0;

protected:
    ~IWebKitConfiguration() = default;
};

namespace TVRWebKit {

class CWebKitView : public CAddRefRelease {
public:
    static constexpr DWORD kURLPermises = 1;

    // A view that found the configuration, its engine and a new engine view; null otherwise.
    static CWebKitView* pCree(CXError* pclErreur);
    ~CWebKitView() override;

    BOOL bInitialise(CXError* pclErreur);
    void vSetTaille(const SIZE& taille);
    // Loads the text (nLongueur units, -1 to its NUL): as a URL when it is one, else as HTML
    // with the base path's address.
    BOOL bCharge(const CXYStringW& sCheminBase, const WCHAR* pszTexte, int nLongueur);
    void vPeint(IPeintre* pPeintre, const RECT& rc, POINT ptOrigine, INotifTVRPainter* pNotif);
    // The engine with a new reference, or null.
    ITVRMoteur* pGetMoteur();

    // The base address of a base path: "file://" and its full path, forward slashes,
    // percent-encoded, '#' as %23; empty when the path is empty or names nothing.
    static CXYStringW sURLBase(const CXYStringW& sCheminBase);
    // True when the text, after leading blanks, begins with "http://" or "https://" (any case).
    static bool bEstURL(const WCHAR* pszTexte, int nLongueur);

private:
    CWebKitView() = default;

    ITVRVue* m_pVue = nullptr;
    DWORD m_dwOptions = kURLPermises;
    ITVRMoteur* m_pMoteur = nullptr;
};

} // namespace TVRWebKit
