/*
 * Builds, copies and moves the drawn elements that the parser hands out. Points and character
 * advances are owned by their element and freed with it, while a picture is shared through its
 * reference count. Copies go through the constructors, so a copy has its own arrays and its own
 * reference on the picture. Element allocations do not throw: pCopie and pCreeLigne return null
 * when the element itself cannot be allocated.
 */
#include "html/elements_html.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "rtf/police.h"

namespace {
// Adds in 64 bits and clamps to the int range, so a far move sticks at the edge instead of
// wrapping: 2147483000 moved by 1000 gives 2147483647.
LONG nDecale(LONG v, int64_t d) {
    int64_t r = int64_t(v) + d;
    return LONG(r < INT_MIN ? INT_MIN : r > INT_MAX ? INT_MAX : r);
}
} // namespace

// ---- Frames

CElementParseurHTML_Cadre::CElementParseurHTML_Cadre(const RECT& rc, DWORD clrFond, int nLargeur, DWORD clrBordure,
                                                     int nSupplement)
    : CElementParseurHTMLBase(rc), m_clrFond(clrFond), m_nSupplement(nSupplement) {
    for (int i = 0; i < 4; ++i) {
        m_anLargeurs[i] = nLargeur;
        m_aclrBordures[i] = clrBordure;
    }
}

CElementParseurHTML_Cadre* CElementParseurHTML_Cadre::pCreeLigne(const RECT& rc, int nCote, int nLargeur, DWORD clr) {
    // All four sides start with width 0, so only the side set below has any width.
    auto* p = new (std::nothrow) CElementParseurHTML_Cadre(rc, 0xFFFFFFFF, 0, 0, 0);
    if (p == nullptr) return nullptr;
    // nIndex turns the side number into the storage slot: side 2 (bottom) goes to slot 3, and any
    // value other than 0, 1 or 2 goes to slot 0 (left).
    p->m_anLargeurs[nIndex(nCote)] = nLargeur;
    p->m_aclrBordures[nIndex(nCote)] = clr;
    return p;
}

int CElementParseurHTML_Cadre::bBorduresEgales() {
    // Sides are equal only if both width and colour match those of slot 0.
    for (int i = 1; i < 4; ++i)
        if (m_anLargeurs[i] != m_anLargeurs[0] || m_aclrBordures[i] != m_aclrBordures[0]) return 0;
    return 1;
}

CElementParseurHTMLBase* CElementParseurHTML_Cadre::pCopie() const {
    // The constructor can only make four equal sides, so the real widths and colours are copied
    // over its zeros.
    auto* p = new (std::nothrow) CElementParseurHTML_Cadre(m_rc, m_clrFond, 0, 0, m_nSupplement);
    if (p == nullptr) return nullptr;
    std::memcpy(p->m_anLargeurs, m_anLargeurs, sizeof m_anLargeurs);
    std::memcpy(p->m_aclrBordures, m_aclrBordures, sizeof m_aclrBordures);
    return p;
}

// ---- Pictures

CElementParseurHTML_Image::CElementParseurHTML_Image(const RECT& rc, IImage* pImage, const CXYStringW& sNom,
                                                     const RECT& rcSource)
    : CElementParseurHTMLBase(rc), m_pImage(pImage), m_sNom(sNom), m_rcSource(rcSource) {
    // Balanced by the release in the destructor; the caller keeps its own reference.
    if (m_pImage) m_pImage->vAddRef();
}

CElementParseurHTML_Image::~CElementParseurHTML_Image() {
    if (m_pImage) m_pImage->vRelease();
}

CElementParseurHTMLBase* CElementParseurHTML_Image::pCopie() const {
    return new (std::nothrow) CElementParseurHTML_Image(m_rc, m_pImage, m_sNom, m_rcSource);
}

void CElementParseurHTML_Image::vGetDonnees(CSimpleBuffer* pSortie) {
    if (pSortie == nullptr) return;
    // Emptied first, so an element without a picture gives an empty buffer, not the previous
    // contents.
    pSortie->vRedimensionne(0);
    if (m_pImage == nullptr) return;
    stPARAMIMAGE st;
    st.pImage = m_pImage;
    st.nFormat = m_pImage->nGetFormatSauvegarde(1, 1);
    m_pImage->bSauve(pSortie, &st, nullptr);
    st.vLibere();
}

IImage* CElementParseurHTML_Image::pImageCote() {
    // The reference added here belongs to the caller, who must release it; the result may be null.
    if (m_pImage) m_pImage->vAddRef();
    return m_pImage;
}

void CElementParseurHTML_Image::vGetPlageSource(int64_t* pnPosition, int* pnLongueur) {
    if (pnPosition) *pnPosition = 0;
    if (pnLongueur) *pnLongueur = 0;
}

// ---- Polylines and polygons

CElementParseurHTML_Polygone::CElementParseurHTML_Polygone(const POINT* pPoints, int nPoints, int bFerme,
                                                           DWORD clrFond, int bTrait, DWORD clrTrait)
    : CElementParseurHTMLBase(RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN}), m_bFerme(bFerme), m_clrFond(clrFond),
      m_bTrait(bTrait), m_clrTrait(clrTrait) {
    // The rectangle starts inverted, so the first point replaces all four sides; without points it
    // stays inverted.
    if (pPoints == nullptr || nPoints <= 0) return;
    m_pPoints = new (std::nothrow) POINT[size_t(nPoints)];
    if (m_pPoints == nullptr) return;
    // Set only once the array exists: a count above 0 means m_pPoints is not null, which vSetRect
    // relies on.
    m_nPoints = nPoints;
    std::memcpy(m_pPoints, pPoints, sizeof(POINT) * size_t(nPoints));
    for (int i = 0; i < nPoints; ++i) {
        m_rc.left = std::min(m_rc.left, pPoints[i].x);
        m_rc.top = std::min(m_rc.top, pPoints[i].y);
        m_rc.right = std::max(m_rc.right, pPoints[i].x);
        m_rc.bottom = std::max(m_rc.bottom, pPoints[i].y);
    }
}

CElementParseurHTML_Polygone::~CElementParseurHTML_Polygone() { delete[] m_pPoints; }

CElementParseurHTMLBase* CElementParseurHTML_Polygone::pCopie() const {
    auto* p = new (std::nothrow) CElementParseurHTML_Polygone(m_pPoints, m_nPoints, m_bFerme, m_clrFond, m_bTrait,
                                                              m_clrTrait);
    // Keeps the rectangle even when there are no points to compute it from.
    if (p) p->m_rc = m_rc;
    return p;
}

void CElementParseurHTML_Polygone::vSetRect(const RECT& rc) {
    // Only the top-left corner of rc counts. For a box (10, 20, 30, 40) and a new corner (15, 18),
    // dx is 5 and dy is -2, giving (15, 18, 35, 38).
    const int64_t dx = int64_t(rc.left) - m_rc.left, dy = int64_t(rc.top) - m_rc.top;
    for (int i = 0; i < m_nPoints; ++i) {
        m_pPoints[i].x = nDecale(m_pPoints[i].x, dx);
        m_pPoints[i].y = nDecale(m_pPoints[i].y, dy);
    }
    m_rc = RECT{nDecale(m_rc.left, dx), nDecale(m_rc.top, dy), nDecale(m_rc.right, dx), nDecale(m_rc.bottom, dy)};
}

// ---- Text runs

CElementParseurHTML_Texte::CElementParseurHTML_Texte(const RECT& rc, const CXYStringW& sTexte, DWORD clr,
                                                     const LOGFONTW& lf, const int* pnAvances, int nAvances)
    : CElementParseurHTMLBase(rc), m_sTexte(sTexte), m_clr(clr), m_lf(lf) {
    const int n = m_sTexte.nLongueur();
    if (pnAvances == nullptr || n <= 0) return;
    m_pnAvances = new (std::nothrow) int[size_t(n)];
    // The text stays usable without advances; the getter then returns null.
    if (m_pnAvances == nullptr) return;
    // The array has one entry per character whatever nAvances says: 5 characters with 3 advances
    // read 3 and zero the last 2, and a negative count reads none.
    const int nLus = std::max(0, std::min(n, nAvances));
    for (int i = 0; i < n; ++i) m_pnAvances[i] = i < nLus ? pnAvances[i] : 0;
}

CElementParseurHTML_Texte::~CElementParseurHTML_Texte() { delete[] m_pnAvances; }

CElementParseurHTMLBase* CElementParseurHTML_Texte::pCopie() const {
    return new (std::nothrow)
        CElementParseurHTML_Texte(m_rc, m_sTexte, m_clr, m_lf, m_pnAvances, m_pnAvances ? m_sTexte.nLongueur() : 0);
}

void CElementParseurHTML_Texte::vGetPolice(CDescPolice* pPolice) {
    if (pPolice == nullptr) return;
    // LOGFONTW has no colour, so the text colour is set separately.
    pPolice->vSetLogFont(&m_lf);
    pPolice->m_clrCouleur = m_clr;
}
