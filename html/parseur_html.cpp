/*
 * Lays HTML out through the web engine and serves one slice of the resulting elements, with
 * questions about fit, height and text. bParse takes the full sorted list from the shared cache,
 * or has the engine paint it and stores it there, then cuts the list to the slice, shifts it to
 * start at zero and clips it to the size asked for. The other questions read the list that bParse
 * left, so they need a parse first. A question about another width goes to a temporary sub-parser,
 * which leaves this parser's elements alone. The engine lock is taken before the cache lock, an
 * order to keep.
 */
#include "html/parseur_html.h"

#include <algorithm>
#include <climits>
#include <mutex>
#include <new>
#include <vector>

#include "foundation/texte.h"
#include "html/elements_html.h"
#include "html/peintre_parse.h"
#include "module/load.h"
#include "platform/win/muldiv.h"

namespace {

// A process-wide lock when the library made it.
class CVerrou {
public:
    // A null mutex makes the guard do nothing, both here and in the destructor.
    explicit CVerrou(std::recursive_mutex* p) : m_p(p) {
        if (m_p) m_p->lock();
    }
    ~CVerrou() {
        if (m_p) m_p->unlock();
    }
    CVerrou(const CVerrou&) = delete;
    CVerrou& operator=(const CVerrou&) = delete;

private:
    std::recursive_mutex* m_p;
};

RECT rcDe(IElementParseur* p) {
    RECT rc{0, 0, 0, 0};
    p->vGetRect(&rc);
    return rc;
}
bool bEgaux(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// As IntersectRect: an empty intersection is none.
bool bIntersection(const RECT& a, const RECT& b, RECT* pInter) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that only share an edge do not intersect: spans 0-10 and 10-20 give left = right
    // = 10. An empty rectangle never intersects either.
    if (r.left >= r.right || r.top >= r.bottom) return false;
    *pInter = r;
    return true;
}
int nSigne(LONG a, LONG b) { return a < b ? -1 : a > b ? 1 : 0; }
LONG nMoins(LONG v, int64_t d) {
    // The difference is taken in 64 bits and held to the 32-bit range, so a coordinate near the
    // limit stops there and does not wrap.
    const int64_t r = int64_t(v) - d;
    return LONG(r < INT_MIN ? INT_MIN : r > INT_MAX ? INT_MAX : r);
}

} // namespace

CParseurHTMLWebKit::CParseurHTMLWebKit(const CXYStringW& sHTML, const CXYStringW& sCheminBase, int nPremier,
                                       int nDernier)
    : m_sCheminBase(sCheminBase), m_sHTML(sHTML), m_nPremier(nPremier), m_nDernier(nDernier) {}

CParseurHTMLWebKit::~CParseurHTMLWebKit() {
    if (m_pVue) {
        CVerrou verrou(gpVerrouMoteurWeb);
        // The engine is fetched while the view still exists, because it is reached through the
        // view; its cleanup runs once the view has been released.
        TVRWebKit::ITVRMoteur* pMoteur = m_pVue->pGetMoteur();
        m_pVue->vRelease();
        m_pVue = nullptr;
        if (pMoteur) {
            pMoteur->vNettoie();
            if (pMoteur->nGetVersion() >= 4) pMoteur->vNettoie2();
            pMoteur->vRelease();
        }
    }
    if (m_pRefCache) m_pRefCache->vRelease();
}

IElementParseur* CParseurHTMLWebKit::pGetElement(int nIndex) {
    IElementParseur* p = m_tabElements.pElement(nIndex);
    // The caller gets a reference of its own and must release it; a null element is passed on as
    // null.
    if (p) p->vAddRef();
    return p;
}

IParseur* CParseurHTMLWebKit::pCreeSousParseur(int nPremier, int nDernier) {
    // The sub-parser has the same text and base path but no elements until its own bParse. Null
    // means that memory ran out, and callers test for it.
    return new (std::nothrow) CParseurHTMLWebKit(m_sHTML, m_sCheminBase, nPremier, nDernier);
}

// ---- Order

int CParseurHTMLWebKit::nCompareElements(IElementParseur* pA, IElementParseur* pB) {
    const RECT a = rcDe(pA), b = rcDe(pB);
    const bool bCadreA = pA->pGetCadre() != nullptr, bCadreB = pB->pGetCadre() != nullptr;
    if (!bEgaux(a, b)) {
        RECT inter;
        // Apart from each other, elements go in reading order, top first and then left, whether or
        // not they are frames.
        if (!bIntersection(a, b, &inter)) return a.top != b.top ? nSigne(a.top, b.top) : nSigne(a.left, b.left);
        if (bCadreA == bCadreB) {
            // Between two of a kind, the one that contains the other comes first: with A
            // 0,0-100,100 and B 10,10-50,50 the intersection is B, so A leads. A partial overlap
            // falls through and answers 0.
            if (bEgaux(inter, b)) return -1;
            if (bEgaux(inter, a)) return 1;
        }
    }
    // Overlapping or equal rectangles of different kinds put the frame ahead of its content. Since
    // partial overlaps tie while distant elements do not, this order need not be transitive, and
    // std::sort cannot be given it.
    if (bCadreA != bCadreB) return bCadreA ? -1 : 1;
    return 0;
}

// Bottom-up merge sort: every pass touches each index once, so it ends and stays in bounds
// whatever the comparisons answer.
void CParseurHTMLWebKit::vTrie(IElementParseur** pp, int n) {
    if (pp == nullptr || n < 2) return;
    std::vector<IElementParseur*> tmp(static_cast<size_t>(n));
    IElementParseur** pSource = pp;
    IElementParseur** pCible = tmp.data();
    // The width is 64-bit so that doubling it cannot overflow for a large n. The right-hand
    // element is taken only when strictly smaller, which keeps ties in their painted order.
    for (int64_t nLargeur = 1; nLargeur < n; nLargeur *= 2) {
        for (int64_t g = 0; g < n; g += 2 * nLargeur) {
            const int64_t m = std::min<int64_t>(g + nLargeur, n), f = std::min<int64_t>(g + 2 * nLargeur, n);
            int64_t i = g, j = m, k = g;
            while (i < m && j < f) pCible[k++] = nCompareElements(pSource[j], pSource[i]) < 0 ? pSource[j++] : pSource[i++];
            while (i < m) pCible[k++] = pSource[i++];
            while (j < f) pCible[k++] = pSource[j++];
        }
        std::swap(pSource, pCible);
    }
    // The buffers swap after each pass: five elements take three passes (widths 1, 2, 4) and end
    // in tmp, so they are copied back; three elements take two and are already in pp.
    if (pSource != pp) std::copy(pSource, pSource + n, pp);
}

// ---- Parse

int CParseurHTMLWebKit::nPremierContenu() const {
    // Only a frame covering exactly the layout page is skipped; a smaller frame counts as content.
    const RECT rcPage{0, 0, m_nLargeur, m_nHauteur};
    for (int i = 0; i < m_tabElements.nGetNombre(); ++i) {
        IElementParseur* p = m_tabElements[i];
        if (p->pGetCadre() == nullptr || !bEgaux(rcDe(p), rcPage)) return i;
    }
    return -1;
}

// The element at the index is replaced by its copy with the rectangle (elements are shared).
void CParseurHTMLWebKit::vRemplace(int nIndex, const RECT& rc) {
    auto* p = static_cast<CElementParseurHTMLBase*>(m_tabElements[nIndex]);
    if (bEgaux(rcDe(p), rc)) return;
    CElementParseurHTMLBase* pCopie = p->pCopie();
    // Without memory for the copy, the element stays in the list with its old rectangle.
    if (pCopie == nullptr) return;
    pCopie->vSetRect(rc);
    // The copy's reference passes to the list, and the list's reference to the old element is then
    // dropped.
    m_tabElements[nIndex] = pCopie;
    p->vRelease();
}

int CParseurHTMLWebKit::bParse(IDestinationParseur* pDestination, SIZE* pTaille) {
    CVerrou verrou(gpVerrouMoteurWeb);
    m_sTexteRecherche.vVide();
    m_tabElements.vReleaseTout();
    m_nCadresSuite = 0;
    const SIZE taille = pTaille ? *pTaille : SIZE{0, 0};
    // The width is taken before anything else, so that an empty or failed parse still knows
    // it: the questions asked at another width parse a sub-parser, which must answer at its own.
    m_nLargeur = taille.cx;
    m_nHauteur = kHauteurMiseEnPage;
    // No destination is a failure, while empty HTML is a success with no elements.
    if (pDestination == nullptr) return 0;
    if (m_sHTML.bVide()) return 1;
    int nHauteurPremiere = -1;
    if (!bCalculeElements(pDestination, &nHauteurPremiere)) {
        m_tabElements.vReleaseTout();
        return 0;
    }
    m_nHauteurPremiereLigne = nHauteurPremiere;

    // Frames that began before the slice and reach into it.
    CTTableauPtr_vRelease<IElementParseur> tabSuite(20);
    // The clamp lets a slice start past the end: every element then counts as before it and the
    // slice is empty.
    const int nAvant = std::clamp(m_nPremier, 0, m_tabElements.nGetNombre());
    for (int i = 0; i < nAvant; ++i) {
        IElementParseur* p = m_tabElements[i];
        const RECT rc = rcDe(p);
        if (p->pGetCadre() == nullptr || rc.bottom <= rc.top) continue;
        const int n = tabSuite.nGetNombre();
        tabSuite.vAjoute(p);
        // The reference is taken only if the list really grew, as a failed append must not leave a
        // count that nobody releases.
        if (tabSuite.nGetNombre() != n) p->vAddRef();
    }
    // tabSuite holds its own references by now, so the frames kept there survive this release.
    for (int i = 0; i < nAvant; ++i) m_tabElements[i]->vRelease();
    for (int i = 0; i < nAvant; ++i) m_tabElements.vSupprime(0);
    if (m_nDernier != -1) {
        // m_nDernier is inclusive and counts in the whole page: a slice 5 to 9 keeps 9 - 5 + 1 = 5
        // elements. A last index before the first gives zero, and the 64-bit sum cannot overflow.
        const int64_t nGarde = std::max<int64_t>(0, int64_t(m_nDernier) - nAvant + 1);
        while (m_tabElements.nGetNombre() > nGarde) {
            const int n = m_tabElements.nGetNombre() - 1;
            m_tabElements[n]->vRelease();
            m_tabElements.vSupprime(n);
        }
    }

    // The slice is moved so that its first content starts at 0: with that top at 1200, an element
    // at 1230-1250 goes to 30-50.
    int64_t nDecalage = 0;
    if (int i = nPremierContenu(); i >= 0) nDecalage = rcDe(m_tabElements[i]).top;
    if (nDecalage != 0) {
        for (int i = 0; i < m_tabElements.nGetNombre(); ++i) {
            RECT rc = rcDe(m_tabElements[i]);
            rc.top = std::max<LONG>(0, nMoins(rc.top, nDecalage));
            rc.bottom = nMoins(rc.bottom, nDecalage);
            vRemplace(i, rc);
        }
    }
    // Going backwards while inserting at the front keeps the frames in their original order.
    for (int i = tabSuite.nGetNombre() - 1; i >= 0; --i) {
        auto* p = static_cast<CElementParseurHTMLBase*>(tabSuite[i]);
        RECT rc = rcDe(p);
        rc.top = 0;
        rc.bottom = nMoins(rc.bottom, nDecalage);
        // A frame that ends above the slice is dropped: with a shift of 1200, one ending at 1500
        // stays as 0-300, one ending at 1100 goes.
        if (rc.bottom <= 0) continue;
        CElementParseurHTMLBase* pCopie = p->pCopie();
        if (pCopie == nullptr) continue;
        pCopie->vSetRect(rc);
        const int n = m_tabElements.nGetNombre();
        m_tabElements.vInsere(pCopie, 0);
        // An unchanged count means the insertion failed, and the copy must be released here.
        if (m_tabElements.nGetNombre() == n) {
            pCopie->vRelease();
            continue;
        }
        // The frames carried over stay together at the head of the list; vnGetNbCaractRTF
        // subtracts this count from its answer.
        ++m_nCadresSuite;
    }

    for (int i = 0; i < m_tabElements.nGetNombre();) {
        IElementParseur* p = m_tabElements[i];
        RECT rc = rcDe(p);
        // A height of zero or less means no limit, which nGetHauteur relies on when it passes -1.
        if (rc.left >= taille.cx || (taille.cy > 0 && rc.top >= taille.cy)) {
            p->vRelease();
            m_tabElements.vSupprime(i);
            // The removed element was one of the carried frames, so their count goes down with it.
            // The index stays put, since the next element has moved into its place.
            if (i < m_nCadresSuite) --m_nCadresSuite;
            continue;
        }
        // Only frames are cut at the bottom; other elements that cross it keep their full
        // rectangle.
        if (taille.cy > 0 && p->pGetCadre() != nullptr && rc.bottom > taille.cy) {
            rc.bottom = taille.cy;
            vRemplace(i, rc);
        }
        ++i;
    }
    return 1;
}

bool CParseurHTMLWebKit::bCalculeElements(IDestinationParseur* pDestination, int* pnHauteurPremiere) {
    const SIZE taille{m_nLargeur, m_nHauteur};
    {
        CVerrou verrou(gpVerrouCacheElements);
        if (gpCacheElements == nullptr) return false;
        // The key holds the layout size but neither the slice nor the caller's height, so parsers
        // for different slices at one width share a single layout.
        if (auto* pRef = gpCacheElements->pRecherche(m_sHTML, taille, pDestination, m_sCheminBase, &m_tabElements,
                                                     pnHauteurPremiere)) {
            // The old reference goes only after the new one is held, so an entry found again is
            // not dropped in between.
            if (m_pRefCache) m_pRefCache->vRelease();
            m_pRefCache = pRef;
            return true;
        }
    }
    // The view is made on the first cache miss and kept for later parses.
    if (m_pVue == nullptr) m_pVue = TVRWebKit::CWebKitView::pCree(&m_clErreur);
    if (m_pVue == nullptr) return false;

    SIZE vue = taille;
    if (IDestinationDC* pDC = pDestination->pGetDestinationDC()) {
        int nDpiX, nDpiY;
        CPeintreParseHTML::vLitDpiEcran(&nDpiX, &nDpiY);
        // The view is sized in units of 96 to the inch: 1200 screen pixels at 192 dpi become 600.
        vue.cx = MulDiv(pDC->nDCVersEcran(m_nLargeur, 1), 96, nDpiX);
        vue.cy = MulDiv(pDC->nDCVersEcran(m_nHauteur, 0), 96, nDpiY);
    }
    m_pVue->vSetTaille(vue);
    m_pVue->bCharge(m_sCheminBase, m_sHTML.psz(), m_sHTML.nLongueur());

    CTTableauPtr_vRelease<IElementParseur> tabLocal(20);
    int nHauteurPremiere;
    {
        CPeintreParseHTMLLocal clPeintre(&tabLocal, pDestination, m_nLargeur, m_nHauteur);
        m_pVue->vPeint(&clPeintre, RECT{0, 0, vue.cx, vue.cy}, POINT{0, 0}, &clPeintre);
        // The height must be read inside this block, before the painter is destroyed.
        nHauteurPremiere = clPeintre.nGetHauteurPremiereLigne();
    }
    // Sorting comes before the cache takes the list, so a later hit gets sorted elements without
    // sorting again.
    vTrie(tabLocal.pDonnees(), tabLocal.nGetNombre());

    CVerrou verrou(gpVerrouCacheElements);
    if (gpCacheElements == nullptr) return false;
    auto* pRef = gpCacheElements->pAjoute(tabLocal, nHauteurPremiere, m_sHTML, taille, pDestination, m_sCheminBase,
                                          &m_tabElements);
    if (pRef == nullptr) return false;
    if (m_pRefCache) m_pRefCache->vRelease();
    m_pRefCache = pRef;
    *pnHauteurPremiere = nHauteurPremiere;
    return true;
}

// ---- Questions

int CParseurHTMLWebKit::vnGetNbCaractRTF(IDestinationParseur*, SIZE* pTaille) {
    const int nTotal = m_tabElements.nGetNombre();
    if (nTotal == 0) return 0;
    const LONG nHauteur = pTaille ? pTaille->cy : 0;
    int nCompte = 0;
    if (int nDebut = nPremierContenu(); nDebut >= 0) {
        for (int i = nDebut; i < nTotal; ++i) {
            IElementParseur* p = m_tabElements[i];
            const RECT rc = rcDe(p);
            if (rc.top >= 0 && rc.bottom <= nHauteur) {
                // The answer is the last element that fits, plus one: a frame that reaches too low
                // is passed over, but counts if content after it fits. With two carried frames and
                // a last fit at index 6, the result is 7 - 2 = 5.
                nCompte = i + 1;
                continue;
            }
            if (p->pGetCadre() != nullptr) continue;
            break;
        }
    }
    // A paging caller always progresses while the slice holds an element of its own.
    int n = nCompte - m_nCadresSuite;
    if (n < 1 && nTotal > m_nCadresSuite) n = 1;
    return std::max(n, 0);
}

int CParseurHTMLWebKit::nGetHauteur(IDestinationParseur* pDestination, int nLargeur) {
    if (m_tabElements.nGetNombre() == 0) return 0;
    if (nLargeur == m_nLargeur) {
        bool bUn = false;
        LONG nBas = 0;
        for (int i = 0; i < m_tabElements.nGetNombre(); ++i) {
            IElementParseur* p = m_tabElements[i];
            if (p->pGetCadre() != nullptr) continue;
            const RECT rc = rcDe(p);
            // The first bottom is taken as it is, so that a negative one is not replaced by the
            // initial 0.
            nBas = bUn ? std::max(nBas, rc.bottom) : rc.bottom;
            bUn = true;
        }
        return nBas;
    }
    IParseur* pSous = pCreeSousParseur(m_nPremier, m_nDernier);
    if (pSous == nullptr) return 0;
    // With the height at -1 the sub-parser clips nothing at the bottom. It then holds this very
    // width, so the call below takes the direct path above and does not recurse further.
    SIZE taille{nLargeur, -1};
    const int n = pSous->bParse(pDestination, &taille) ? pSous->nGetHauteur(pDestination, nLargeur) : 0;
    pSous->vRelease();
    return n;
}

void CParseurHTMLWebKit::vConstruitTexte() {
    m_sTexteRecherche.vVide();
    for (int i = 0; i < m_tabElements.nGetNombre(); ++i)
        if (IElementParseurTexte* pT = m_tabElements[i]->pGetTexte()) m_sTexteRecherche.nAjoute(pT->psGetTexte());
}

int CParseurHTMLWebKit::bRechercheTexte(IDestinationParseur* pDestination, SIZE* pTaille,
                                        stRECHERCHETEXTE* pRecherche, CTTableau<RECT>* pRectangles) {
    if (pRecherche == nullptr || pTaille == nullptr) return 0;
    if (pTaille->cx != m_nLargeur) {
        IParseur* pSous = pCreeSousParseur(m_nPremier, m_nDernier);
        if (pSous == nullptr) return 0;
        SIZE taille = *pTaille;
        const int b = pSous->bParse(pDestination, &taille) &&
                      pSous->bRechercheTexte(pDestination, &taille, pRecherche, pRectangles);
        pSous->vRelease();
        return b;
    }
    const int nCherche = pRecherche->sTexte.nLongueur();
    if (nCherche <= 0) return 0; // an empty text matches nothing
    // bParse empties this text, so it is built again on the first search after a parse.
    if (m_sTexteRecherche.bVide()) vConstruitTexte();
    const char16_t* pszTexte = m_sTexteRecherche.psz();
    const char16_t* pszCherche = pRecherche->sTexte.pszGet();
    const int nTexte = m_sTexteRecherche.nLongueur();
    auto bEgalA = [&](int nPos) {
        for (int k = 0; k < nCherche; ++k) {
            char16_t a = pszTexte[nPos + k], b = pszCherche[k];
            if (!pRecherche->bCasse) {
                a = wcMajuscule(a);
                b = wcMajuscule(b);
            }
            if (a != b) return false;
        }
        return true;
    };
    // 1-based occurrence; 0 also means the first.
    const int nVoulue = std::max(pRecherche->nOccurrence, 1);
    int nTrouve = -1;
    // The position moves by one even after a match, so overlapping ones count: "aa" occurs twice
    // in "aaa".
    for (int nPos = 0, nVues = 0; nPos + nCherche <= nTexte; ++nPos) {
        if (!bEgalA(nPos)) continue;
        if (++nVues == nVoulue) {
            nTrouve = nPos;
            break;
        }
    }
    if (nTrouve < 0) return 0;

    // Walk the text elements: each one the match touches gives a rectangle.
    int64_t nDebutElement = 0;
    int nReste = nCherche;
    int nPosition = nTrouve;
    // With "Hel" and "lo wor", a search for "ello" starts at 1: it takes two characters of the
    // first element, then two of the second from index 0, and gives two rectangles.
    for (int i = 0; i < m_tabElements.nGetNombre() && nReste > 0; ++i) {
        IElementParseurTexte* pT = m_tabElements[i]->pGetTexte();
        if (pT == nullptr) continue;
        int nLong = 0;
        for (const char16_t* psz = pT->psGetTexte(); psz[nLong] != 0;) ++nLong;
        const int64_t nFin = nDebutElement + nLong;
        if (nPosition >= nFin) {
            nDebutElement = nFin;
            continue;
        }
        const int nIndex = int(nPosition - nDebutElement);
        const int* pnAvances = pT->pGetLargeursCaract();
        RECT rc = rcDe(m_tabElements[i]);
        // Without character widths, the element's whole rectangle is given.
        if (pnAvances) {
            int64_t x = rc.left;
            for (int k = 0; k < nIndex; ++k) x += pnAvances[k];
            rc.left = LONG(std::clamp<int64_t>(x, INT_MIN, INT_MAX));
        }
        const int nIci = std::min(nReste, nLong - nIndex);
        // The right edge moves only when the match ends inside this element. The sum starts from
        // rc.left, which already stands at the first matched character.
        if (nIndex + nReste < nLong && pnAvances) {
            int64_t x = rc.left;
            for (int k = nIndex; k < nIndex + nReste; ++k) x += pnAvances[k];
            rc.right = LONG(std::clamp<int64_t>(x, INT_MIN, INT_MAX));
        }
        if (pRectangles) pRectangles->vAjoute(rc);
        nReste -= nIci;
        nPosition += nIci;
        nDebutElement = nFin;
    }
    return 1;
}
