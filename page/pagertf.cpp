/*
 * Collects page objects with their fonts and colours while a document is being described, then
 * writes them out as one RTF file. bOuvre starts the file and empties what an earlier document
 * left; bAjouteObjet copies each object into the current page and registers its styles;
 * bNouvellePage moves the page to the document list. bEcritEtFerme moves the last page, then
 * writes tables, settings and body from these lists, so it has to come last. The style list is
 * shared by all objects of the document, and an object's font is known by its index there.
 */
#include "page/pagertf.h"

#include <cmath>
#include <cstring>

#include "page/objetsruntime.h"
#include "platform/gdi/gdi.h"
#include "platform/win/fichiers.h"

namespace {

constexpr LONG kTypeIgnore1 = 25;
constexpr LONG kTypeIgnore2 = 26;

// Takes 64 bits so that callers can add, subtract or double LONG values before the clamp;
// 2147483647 doubled comes back as 2147483647.
LONG nSature(int64_t n) { return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : LONG(n); }

// Truncated toward zero; out-of-range and NaN results are held to 32 bits.
LONG nTronque(double d) {
    // NaN fails both range comparisons below and would reach the cast, where the result is
    // undefined, so it is caught first.
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return LONG(d);
}

} // namespace

IPageHTML* pCreePageRTF() { return new CPageRTF; }

CPageRTF::CPageRTF() {
    // Without a screen context m_nResolution keeps its initial 1, so the conversions never divide
    // by zero.
    if (HDC hdc = GetDC(nullptr); hdc != nullptr) {
        // A device without a resolution is treated as one without a screen.
        const int n = GetDeviceCaps(hdc, LOGPIXELSX);
        ReleaseDC(nullptr, hdc);
        m_nResolution = n > 0 ? n : 1;
    }
    std::memset(&m_stFormat, 0, sizeof m_stFormat);
    m_stFormat.nTaille = sizeof(stFORMATPAGE);
    m_stFormat.nVersion = 3;
}

CPageRTF::~CPageRTF() {
    vVideListes();
    vVideObjets(m_lstPage);
    m_lstLigne.vVide();
    if (m_clFichier.bEstOuvert()) m_clFichier.bFerme();
}

int CPageRTF::nDetruit() {
    delete this;
    return 0;
}

// ---- Unit conversions

LONG CPageRTF::nPixelsVersTwips(LONG v) const { return nTronque(double(v) * 1440.0 / m_nResolution); }
LONG CPageRTF::nMicronsVersTwips(LONG v) { return nTronque(double(v) * 0.0567); }
LONG CPageRTF::nPixelsVersPoints(LONG v) const { return nTronque(double(v) * 72.0 / m_nResolution); }
LONG CPageRTF::nMicronsVersPoints(LONG v) { return nTronque(double(v) * 0.002835); }
// Doubles points that are already truncated, so a half point is lost: 10 pixels at 96 per inch are
// 7.5 points, cut to 7, and give 14.
LONG CPageRTF::nPixelsVersDemiPoints(LONG v) const { return nSature(int64_t(nPixelsVersPoints(v)) * 2); }
LONG CPageRTF::nMicronsVersDemiPointsLigne(LONG v) {
    const double p = nMicronsVersPoints(v);
    // For 10000 micrometres p is 28, each quotient is about 25.11, and their sum of 50.22 gives
    // 50.
    return nTronque(p / 1.115 + p / 1.115);
}
// The divisor is 1440 / 0.0567, which ties this conversion to nMicronsVersTwips: 25400 micrometres
// at a resolution of 96 give 96.01, cut to 96.
LONG CPageRTF::nMicronsVersPixels(LONG v) const { return nTronque(double(v) / 25396.825396825396 * m_nResolution); }

// ---- Lists and styles

void CPageRTF::vVideObjets(CListeObjets& lst) {
    for (CObjetRTF* p : lst) delete p;
    lst.vVide();
}

void CPageRTF::vVideListes() {
    CGenCSS_RTF::vVideListe(m_lstStyles);
    vVideObjets(m_lstDocument);
    vSetCadre(nullptr);
}

// The generator owns the frame. pCadre must not be the one already held, since that one is deleted
// before the new pointer is stored.
void CPageRTF::vSetCadre(CObjetRTF* pCadre) {
    delete m_pCadre;
    m_pCadre = pCadre;
}

LONG CPageRTF::nAjoutePolice(IStyleCSS* pPolice) {
    return nAjouteStyle(pPolice != nullptr ? pPolice->pGetCSS(1) : nullptr);
}

LONG CPageRTF::nAjouteStyle(IPseudoElementCSS* pStyle) {
    return CGenCSS_RTF::nRechercheOuAjoute(m_lstStyles, pStyle, CGenCSS_RTF::kModeStyle);
}

void CPageRTF::vAjouteCouleur(DWORD dwCouleur) {
    if (dwCouleur == kCouleurAucune || nGetIndiceCouleur(dwCouleur) != -1) return;
    // A system colour is never found by number: its record is found again by full equality.
    CGenCSS_RTF clCouleur;
    clCouleur.vSetColor(dwCouleur);
    nAjouteStyle(&clCouleur);
}

// Numbers start at 1 and count the records with a plain colour in list order, so records whose
// colours are system, red, system, blue give red 1 and blue 2. Removing or moving a record would
// renumber those after it.
LONG CPageRTF::nGetIndiceCouleur(DWORD dwCouleur) {
    LONG n = 0;
    for (CGenCSS_RTF* p : m_lstStyles) {
        const DWORD dw = p->dwGetColor();
        if (!bEstCouleurRGB(dw)) continue;
        n++;
        if (dw == dwCouleur) return n;
    }
    return -1;
}

bool CPageRTF::bInsereOrdonne(CListeObjets& lst, CObjetRTF* pObjet) {
    const int nAvant = lst.nGetNombre();
    bool bPlace = false;
    if (!m_bAbsolu) {
        for (CObjetRTF** pp = lst.pPositionne(0); pp != nullptr; pp = lst.pSuivant()) {
            if (pObjet->bAvant(*pp)) {
                // Inserts at the list's current position, which the walk has just left on *pp; no
                // other positioning call may come between.
                lst.vInsere(pObjet, TRUE);
                bPlace = true;
                break;
            }
        }
    }
    if (!bPlace) lst.vAjouteFin(pObjet);
    // The node count tells whether the list took the object. On false the caller still owns it and
    // has to delete it.
    return lst.nGetNombre() > nAvant;
}

// Sorts the page apart and appends it as a block, so objects never move from one page to another.
// Ownership goes from m_lstPage through lstTemp to m_lstDocument, and an object that gets no node
// on the way is deleted.
void CPageRTF::vValidePage() {
    CListeObjets lstTemp;
    for (CObjetRTF* p : m_lstPage)
        if (!bInsereOrdonne(lstTemp, p)) delete p;
    m_lstPage.vVide();
    for (CObjetRTF* p : lstTemp) {
        const int nAvant = m_lstDocument.nGetNombre();
        m_lstDocument.vAjouteFin(p);
        if (m_lstDocument.nGetNombre() == nAvant) delete p;
    }
    lstTemp.vVide();
}

// ---- IPageHTML

BOOL CPageRTF::bOuvre(const char16_t* pszChemin, IParamPage* pPage) {
    const stPARAMPAGE* pst = pPage != nullptr ? pPage->pGetStructure() : nullptr;
    m_bAbsolu = pst != nullptr && pst->bPositionAbsolue != 0;
    m_bDroiteAGauche = pst != nullptr && pst->nSensLecture == kSensDroiteAGauche;
    // Objects of an earlier document that never came to a page end go with it.
    m_lstLigne.vVide();
    vVideObjets(m_lstPage);
    if (m_clFichier.bEstOuvert()) m_clFichier.bFerme();
    if (!m_clFichier.bOuvre(pszChemin, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
                            FILE_FLAG_RANDOM_ACCESS, nullptr))
        return FALSE;
    if (!m_clFichier.nPrintfW(u"{\\rtf")) return FALSE;
    vVideListes();
    // The empty record at position 0: font 0 and the automatic colour.
    CGestCSS clVide;
    nAjouteStyle(&clVide);
    return TRUE;
}

BOOL CPageRTF::bAjouteObjet(IParamObjet* pSource) {
    if (pSource == nullptr) return FALSE;
    const LONG nType = pSource->nGetType();
    if (nType == kTypeIgnore1 || nType == kTypeIgnore2) return TRUE;

    IObjetConteneur* pConteneur = pSource->pGetConteneur();
    const bool bDecale = nType == kTypeObjetTexte && pConteneur != nullptr;
    LONG nA = 0, nB = 0, nDx = 0, nDy = 0;
    bool bCadreConteneur = false;
    if (bDecale) {
        nA = pSource->nGetMot64();
        nB = pSource->nGetMot68();
        nDx = nSature(int64_t(pSource->nGetX()) + (int64_t(pSource->nGetLargeur()) - nA));
        nDy = nSature(int64_t(pSource->nGetY()) + (int64_t(pSource->nGetHauteur()) - nB));
        bCadreConteneur = pConteneur->nGetType() == kTypeObjetCadre;
        // Done before the copy below, so that the copy carries the reduced width. With X 1000,
        // width 5000 and nA 4500, nDx is 1500 and the width becomes 3500.
        if (bCadreConteneur) pSource->vSetLargeur(nSature(int64_t(pSource->nGetLargeur()) - nDx));
    }

    auto* pCopie = new CParamObjet;
    pCopie->vCopieDe(pSource);
    auto* pObjet = new CObjetRTF(pCopie, FALSE, &m_lstStyles);
    pCopie->vRelease();

    if (pObjet->nGetType() == kTypeObjetCadre) {
        vSetCadre(pObjet);
        return TRUE;
    }
    pObjet->vSetDecalageCadre(m_pCadre);
    if (!bInsereOrdonne(m_lstPage, pObjet)) {
        delete pObjet;
        return FALSE;
    }
    // Styles are registered after the insertion, so an object that was refused leaves none behind.
    pObjet->vSetIndiceStyle(nAjoutePolice(pSource->pGetPolice()));
    vAjouteCouleur(pObjet->nGetCouleurFond());
    vAjouteCouleur(pObjet->nGetCouleurBordHaut());
    vAjouteCouleur(pObjet->nGetCouleurBordBas());
    vAjouteCouleur(pObjet->nGetCouleurBordGauche());
    vAjouteCouleur(pObjet->nGetCouleurBordDroit());
    if (!bDecale) return TRUE;

    // The shifted part is added again as an object of its own, without container.
    pSource->vSetPolice(pSource->pGetPolice2());
    // With no container, bDecale is false in the call below, so the recursion stops after one
    // level. The caller's pSource keeps all these changes.
    pSource->vSetConteneur(nullptr);
    pSource->vSetLargeur(nDx);
    pSource->vSetHauteur(nDy);
    pSource->vSetX(nA);
    pSource->vSetY(nB);
    if (!bCadreConteneur) return FALSE;
    IObjetTexteConteneur* pTexte = pConteneur->pGetObjetTexte();
    pSource->vSetTexte(pTexte != nullptr ? pTexte->psGetTexte() : nullptr);
    return bAjouteObjet(pSource);
}

BOOL CPageRTF::bNouvellePage() {
    auto* pVide = new CParamObjet;
    auto* pSaut = new CObjetRTF(pVide, TRUE, nullptr);
    pVide->vRelease();
    const int nAvant = m_lstPage.nGetNombre();
    m_lstPage.vAjouteFin(pSaut);
    if (m_lstPage.nGetNombre() == nAvant) delete pSaut;
    vValidePage();
    return TRUE;
}

BOOL CPageRTF::bSetFormatPage(const stFORMATPAGE* p) {
    if (p == nullptr) return TRUE;
    auto vCopie = [](DWORD bSource, LONG nSource, DWORD& bCible, LONG& nCible) {
        // A value whose flag is 0 leaves the earlier setting alone, so several calls add up.
        if (bSource == 0) return;
        bCible = 1;
        nCible = nSource;
    };
    vCopie(p->bOrientation, p->nOrientation, m_stFormat.bOrientation, m_stFormat.nOrientation);
    vCopie(p->bHauteur, p->nHauteur, m_stFormat.bHauteur, m_stFormat.nHauteur);
    vCopie(p->bLargeur, p->nLargeur, m_stFormat.bLargeur, m_stFormat.nLargeur);
    vCopie(p->bMargeHaut, p->nMargeHaut, m_stFormat.bMargeHaut, m_stFormat.nMargeHaut);
    vCopie(p->bMargeBas, p->nMargeBas, m_stFormat.bMargeBas, m_stFormat.nMargeBas);
    vCopie(p->bMargeGauche, p->nMargeGauche, m_stFormat.bMargeGauche, m_stFormat.nMargeGauche);
    vCopie(p->bMargeDroite, p->nMargeDroite, m_stFormat.bMargeDroite, m_stFormat.nMargeDroite);
    // The version is tested first because a version 1 record may end before the paper fields.
    if (p->nVersion > 1 && p->bCodePapier != 0) {
        m_stFormat.bCodePapier = 1;
        m_stFormat.nCodePapier = p->nCodePapier;
    }
    return TRUE;
}

BOOL CPageRTF::bEcritEtFerme() {
    // The last page has had no bNouvellePage call, so its objects are still in m_lstPage and would
    // be missing from the body.
    vValidePage();
    bEcritTablePolices();
    bEcritTableCouleurs();
    bEcritFormatDocument();
    vEcritCorps();
    const BOOL b = m_clFichier.nPrintfW(u"}");
    m_clFichier.bFerme();
    return b;
}
