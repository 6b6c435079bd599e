/*
 * Gives a caller one view of the shared web engine, from finding the engine to loading and
 * painting. pCree runs bInitialise, which takes an engine reference from the shared configuration
 * and asks that engine for a view; both are then held until destruction. bCharge sends text down
 * one of two paths, as an address when bEstURL accepts it, else as HTML with the base from
 * sURLBase. Loading, sizing and painting need the view and do nothing, or answer FALSE, without
 * it.
 */
#include "html/webkit_vue.h"

#include <algorithm>
#include <new>
#include <string>

#include "foundation/diskfile.h"
#include "foundation/format.h"
#include "foundation/services.h"
#include "html/chemin.h"

namespace TVRWebKit {

CWebKitView* CWebKitView::pCree(CXError* pclErreur) {
    auto* p = new (std::nothrow) CWebKitView;
    if (p == nullptr) return nullptr;
    if (!p->bInitialise(pclErreur)) {
        // Releasing instead of deleting lets the destructor drop whatever a half-done bInitialise
        // obtained, such as an engine without a view.
        p->vRelease();
        return nullptr;
    }
    return p;
}

CWebKitView::~CWebKitView() {
    // The view goes before the engine that created it.
    if (m_pVue) m_pVue->vRelease();
    if (m_pMoteur) m_pMoteur->vRelease();
}

BOOL CWebKitView::bInitialise(CXError* pclErreur) {
    if (m_pVue) return TRUE;
    IServiceComposantes* pService = gpServiceComposantes;
    if (pService == nullptr) return FALSE;
    auto* pConfig = static_cast<IWebKitConfiguration*>(
        pService->pGetObjetComposante(42, 5, 1, 1, u"WebKitConfiguration", 5, pclErreur));
    if (pConfig == nullptr) return FALSE;
    if (ITVRMoteur* pMoteur = pConfig->pGetMoteur(pclErreur)) {
        // An earlier attempt may have got an engine but no view; its reference is dropped before
        // the new one takes its place.
        if (m_pMoteur) m_pMoteur->vRelease();
        m_pMoteur = pMoteur;
        if (ITVRVue* pVue = m_pMoteur->pCreeVue()) {
            if (m_pVue) m_pVue->vRelease();
            m_pVue = pVue;
        }
    }
    // The engine carries its own reference, so the configuration can go at once, whether or not a
    // view was made.
    pConfig->vRelease();
    return m_pVue ? TRUE : FALSE;
}

void CWebKitView::vSetTaille(const SIZE& taille) {
    if (m_pVue) m_pVue->vSetTaille(taille.cx, taille.cy);
}

namespace {
bool bBlanc(WCHAR c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
} // namespace

bool CWebKitView::bEstURL(const WCHAR* pszTexte, int nLongueur) {
    if (pszTexte == nullptr) return false;
    int n = nLongueur;
    if (n < 0) {
        n = 0;
        while (pszTexte[n] != 0 && n < 0x7FFFFFFF) ++n;
    }
    int i = 0;
    while (i < n && bBlanc(pszTexte[i])) ++i;
    IServiceCaracteres* pCar = gpServiceCaracteres;
    for (const char16_t* pszPrefixe : {u"http://", u"https://"}) {
        int nP = 0;
        while (pszPrefixe[nP]) ++nP;
        // The compared part is the prefix's length of text; its trailing blanks do not count.
        int nPart = std::min(nP, n - i);
        while (nPart > 0 && bBlanc(pszTexte[i + nPart - 1])) --nPart;
        if (nPart != nP) continue;
        bool bEgal;
        if (pCar)
            bEgal = pCar->nCompareLocale(0x400, 3, pszTexte + i, nPart, pszPrefixe, nP) == 0;
        else {
            bEgal = true;
            for (int k = 0; k < nP; ++k) {
                WCHAR c = pszTexte[i + k];
                // Only A to Z are lowered, so the prefixes in the list must stay in lower case.
                if (c >= u'A' && c <= u'Z') c = WCHAR(c + 32);
                if (c != pszPrefixe[k]) bEgal = false;
            }
        }
        if (bEgal) return true;
    }
    return false;
}

CXYStringW CWebKitView::sURLBase(const CXYStringW& sCheminBase) {
    if (sCheminBase.bVide() || !CDiskFile::bExiste(sCheminBase.psz())) return CXYStringW();
    char16_t szChemin[262] = {0};
    if (CDiskFile::bEstCheminRelatif(sCheminBase.psz())) {
        int n = CDiskFile::sCheminComplet(sCheminBase.psz(), 262, szChemin);
        if (n <= 0 || n >= 262) return CXYStringW();
    } else {
        int n = sCheminBase.nLongueur();
        // The buffer starts zeroed and at most 259 of its 262 units are filled, which leaves the
        // terminator in place.
        if (n > 259) return CXYStringW();
        for (int i = 0; i < n; ++i) szChemin[i] = sCheminBase.psz()[i];
    }
    CXYStringW sURL;
    sURL.nFormate(u"file://%s", szChemin);
    std::u16string sBarres(sURL.psz(), size_t(sURL.nLongueur()));
    for (char16_t& c : sBarres)
        if (c == u'\\') c = u'/';
    CXYStringW sEncode = sEncodeURL(CXYStringW(sBarres.c_str()));
    std::u16string sFinal;
    for (int i = 0; i < sEncode.nLongueur(); ++i) {
        char16_t c = sEncode.psz()[i];
        if (c == u'#')
            sFinal += u"%23";
        else
            sFinal += c;
    }
    return CXYStringW(sFinal.c_str());
}

BOOL CWebKitView::bCharge(const CXYStringW& sCheminBase, const WCHAR* pszTexte, int nLongueur) {
    if (m_pVue == nullptr) return FALSE;
    if (pszTexte == nullptr) pszTexte = u"";
    if (nLongueur < 0) {
        nLongueur = 0;
        while (pszTexte[nLongueur] != 0 && nLongueur < 0x7FFFFFFF) ++nLongueur;
    }
    if ((m_dwOptions & kURLPermises) && bEstURL(pszTexte, nLongueur)) {
        CXYStringW sURL;
        // The text may be a counted piece without a terminator; the copy supplies the terminated
        // string that bChargeURL takes.
        sURL.nAjouteN(pszTexte, nLongueur);
        return m_pVue->bChargeURL(sURL.psz());
    }
    CXYStringW sBase = sURLBase(sCheminBase);
    return m_pVue->bChargeHTML(pszTexte, nLongueur, sBase.psz());
}

void CWebKitView::vPeint(IPeintre* pPeintre, const RECT& rc, POINT ptOrigine, INotifTVRPainter* pNotif) {
    if (m_pVue == nullptr) return;
    // The painter lives on this stack frame, so the engine must not keep it after the call
    // returns.
    CTVRPainterLocal clPainter(pPeintre, pNotif, ptOrigine.x, ptOrigine.y);
    m_pVue->vPeint(&clPainter, rc.left, rc.top, rc.right, rc.bottom);
}

ITVRMoteur* CWebKitView::pGetMoteur() {
    if (m_pMoteur) m_pMoteur->vAddRef();
    return m_pMoteur;
}

} // namespace TVRWebKit
