#include "html/peintre_parse.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <vector>

#include "foundation/texte.h"
#include "html/elements_html.h"
#include "platform/gdi/gdi.h"
#include "platform/win/muldiv.h"
#include "rtf/imagebrosse.h"
#include "rtf/police.h"

namespace {

int nBorne(int64_t v) { return int(v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : v); }

// MulDiv with the value bounded first; a result MulDiv refuses (-1 on overflow) cannot arise
// for dpi factors within a few hundred, so bounded values stay exact.
int nMulDiv(int64_t v, int nNum, int nDen) {
    const int64_t r = nDen != 0 ? (v * nNum) / nDen : v;
    if (r >= INT_MIN && r <= INT_MAX) return MulDiv(nBorne(v), nNum, nDen);
    return nBorne(r);
}

} // namespace

void CPeintreParseHTML::vLitDpiEcran(int* pnX, int* pnY) {
    int x = 0, y = 0;
    if (HDC hdc = GetDC(nullptr)) {
        x = GetDeviceCaps(hdc, LOGPIXELSX);
        y = GetDeviceCaps(hdc, LOGPIXELSY);
        ReleaseDC(nullptr, hdc);
    }
    *pnX = x > 0 ? x : 96;
    *pnY = y > 0 ? y : 96;
}

CPeintreParseHTML::CPeintreParseHTML(CTTableauPtr_vRelease<IElementParseur>* pCible,
                                     IDestinationParseur* pDestination, int nLargeurPage, int nHauteurPage)
    : m_pCible(pCible), m_pDestination(pDestination), m_nLargeurPage(nLargeurPage), m_nHauteurPage(nHauteurPage) {
    SIZE taille{1, 1};
    m_pReference = pCreePeintre(&taille, 0);
    if (m_pDestination) m_pDestination->vAddRef();
    vLitDpiEcran(&m_nDpiX, &m_nDpiY);
}

CPeintreParseHTML::~CPeintreParseHTML() {
    if (m_pImageAnnoncee) m_pImageAnnoncee->vRelease();
    if (m_pDestination) m_pDestination->vRelease();
    if (m_pReference) m_pReference->vRelease();
}

DWORD CPeintreParseHTML::dwCouleur(DWORD clr) const {
    return m_pReference ? m_pReference->dwConvertitCouleur(clr) : clr;
}

int CPeintreParseHTML::nEchelle(int64_t v, bool bHorizontal) const {
    return nMulDiv(v, bHorizontal ? m_nDpiX : m_nDpiY, 96);
}

int CPeintreParseHTML::nVersDestination(int64_t v, bool bHorizontal) const {
    IDestinationDC* pDC = m_pDestination ? m_pDestination->pGetDestinationDC() : nullptr;
    return pDC ? pDC->nEcranVersDC(nBorne(v), bHorizontal ? 1 : 0) : nBorne(v);
}

RECT CPeintreParseHTML::rcConvertit(int64_t l, int64_t t, int64_t r, int64_t b, stCOUPE* pCoupe) const {
    RECT rc{nVersDestination(l, true), nVersDestination(t, false), nVersDestination(r, true),
            nVersDestination(b, false)};
    if (rc.right > m_nLargeurPage) {
        rc.right = m_nLargeurPage;
        pCoupe->bDroite = true;
    }
    if (rc.top > m_nHauteurPage) {
        rc.top = rc.bottom = m_nHauteurPage;
        pCoupe->bBas = true;
    } else if (rc.bottom > m_nHauteurPage) {
        rc.bottom = m_nHauteurPage;
        pCoupe->bBas = true;
    }
    return rc;
}

int CPeintreParseHTML::nLargeurTrait(const stDESCTRAIT* pTrait, bool bLigneHorizontale) const {
    int n = nEchelle(pTrait->nEpaisseur, true);
    if (pTrait->nEpaisseur > 1) {
        if (IDestinationDC* pDC = m_pDestination ? m_pDestination->pGetDestinationDC() : nullptr)
            n = pDC->nEcranVersDC(n, bLigneHorizontale ? 0 : 1);
    } else if (pTrait->nEpaisseur == 1) {
        n = 1;
    }
    return n;
}

bool CPeintreParseHTML::bTraitInvisible(const stDESCTRAIT* pTrait) {
    return pTrait == nullptr || pTrait->nEpaisseur == 0 || pTrait->byOpacite == 0 ||
           bCouleurIndefinie(pTrait->clrCouleur);
}

void CPeintreParseHTML::vAjoute(IElementParseur* p) {
    if (p == nullptr) return;
    if (m_pCible == nullptr) {
        p->vRelease();
        return;
    }
    const int n = m_pCible->nGetNombre();
    m_pCible->vAjoute(p);
    if (m_pCible->nGetNombre() == n) p->vRelease(); // no room: the element goes
}

void CPeintreParseHTML::vTraceLigne(const stDESCTRAIT* pTrait, const POINT* p1, const POINT* p2) {
    if (bTraitInvisible(pTrait) || p1 == nullptr || p2 == nullptr) return;
    const bool bVerticale = p1->x == p2->x;
    stCOUPE coupe;
    RECT rc = rcConvertit(nEchelle(std::min(p1->x, p2->x), true), nEchelle(std::min(p1->y, p2->y), false),
                          nEchelle(std::max(p1->x, p2->x), true), nEchelle(std::max(p1->y, p2->y), false), &coupe);
    if (bVerticale ? coupe.bDroite : coupe.bBas) return;
    vAjoute(CElementParseurHTML_Cadre::pCreeLigne(rc, bVerticale ? 3 : 0, nLargeurTrait(pTrait, !bVerticale),
                                                  dwCouleur(pTrait->clrCouleur)));
}

void CPeintreParseHTML::vCadre(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const stRECTANGLE* pRect,
                               int nSupplement) {
    if (pRect == nullptr) return;
    DWORD clrFond = 0xFFFFFFFF;
    if (pBrosse) {
        DWORD clr;
        BYTE byOpacite;
        vLitBrosse(pBrosse, &clr, &byOpacite);
        if (byOpacite == 0 || bCouleurIndefinie(clr)) return;
        clrFond = dwCouleur(clr);
    } else if (bTraitInvisible(pTrait)) {
        return;
    }
    const int64_t x = pRect->x, y = pRect->y;
    stCOUPE coupe;
    RECT rc = rcConvertit(nEchelle(x, true), nEchelle(y, false), nEchelle(x + pRect->nLargeur, true),
                          nEchelle(y + pRect->nHauteur, false), &coupe);
    const int nLargeur = pTrait ? nLargeurTrait(pTrait, false) : 0;
    const DWORD clrBord = pTrait ? dwCouleur(pTrait->clrCouleur) : 0xFFFFFFFF;
    vAjoute(new (std::nothrow) CElementParseurHTML_Cadre(rc, clrFond, nLargeur, clrBord, nSupplement));
}

void CPeintreParseHTML::vRectangle(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) {
    vCadre(nullptr, pTrait, pRect, 0);
}
void CPeintreParseHTML::vRectanglePlein(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait,
                                        const stRECTANGLE* pRect) {
    if (pBrosse) vCadre(pBrosse, pTrait, pRect, 0);
}
void CPeintreParseHTML::vFormeContour(const stDESCTRAIT* pTrait, const stRECTANGLE* pRect) {
    vCadre(nullptr, pTrait, pRect, 1);
}
void CPeintreParseHTML::vFormePleine(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait,
                                     const stRECTANGLE* pRect) {
    if (pBrosse) vCadre(pBrosse, pTrait, pRect, 1);
}

void CPeintreParseHTML::vPolyligne(const stDESCTRAIT* pTrait, const POINT* pPoints, int nPoints) {
    if (pTrait == nullptr || pPoints == nullptr || nPoints <= 0) return;
    std::vector<POINT> tab(static_cast<size_t>(nPoints));
    for (int i = 0; i < nPoints; ++i)
        tab[size_t(i)] = POINT{nVersDestination(pPoints[i].x, true), nVersDestination(pPoints[i].y, false)};
    vAjoute(new (std::nothrow) CElementParseurHTML_Polygone(tab.data(), nPoints, 0, dwCouleur(COULEUR_BLANC), 1,
                                                            dwCouleur(pTrait->clrCouleur)));
}

void CPeintreParseHTML::vPolygone(const stDESCBROSSE* pBrosse, const stDESCTRAIT* pTrait, const POINT* pPoints,
                                  int nPoints) {
    if (pBrosse == nullptr || pPoints == nullptr || nPoints <= 0) return;
    DWORD clr;
    BYTE byOpacite;
    vLitBrosse(pBrosse, &clr, &byOpacite);
    std::vector<POINT> tab(static_cast<size_t>(nPoints));
    for (int i = 0; i < nPoints; ++i)
        tab[size_t(i)] = POINT{nVersDestination(pPoints[i].x, true), nVersDestination(pPoints[i].y, false)};
    vAjoute(new (std::nothrow) CElementParseurHTML_Polygone(tab.data(), nPoints, 1, dwCouleur(clr), pTrait ? 1 : 0,
                                                            dwCouleur(pTrait ? pTrait->clrCouleur : COULEUR_BLANC)));
}

void CPeintreParseHTML::vDessineImage(IImage* pImage, IStyleImage*, const stRECTANGLE* pSource,
                                      const stRECTANGLE* pDestination) {
    if (pImage != nullptr && pDestination != nullptr) {
        const int64_t x = pDestination->x, y = pDestination->y;
        RECT rc{nVersDestination(x, true), nVersDestination(y, false),
                nVersDestination(x + pDestination->nLargeur, true), nVersDestination(y + pDestination->nHauteur, false)};
        RECT rcSource{0, 0, 0, 0};
        if (pSource) pSource->vVersRECT(rcSource);
        vAjoute(new (std::nothrow) CElementParseurHTML_Image(rc, pImage, m_sNomAnnonce, rcSource));
    }
    if (m_pImageAnnoncee) m_pImageAnnoncee->vRelease();
    m_pImageAnnoncee = nullptr;
    m_sNomAnnonce.vVide();
}

void CPeintreParseHTML::vAnnonceImage(IImage* pImage, const WCHAR* pszNom) {
    if (pImage) pImage->vAddRef();
    if (m_pImageAnnoncee) m_pImageAnnoncee->vRelease();
    m_pImageAnnoncee = pImage;
    m_sNomAnnonce.nAffecte(pszNom ? pszNom : u"");
}

void CPeintreParseHTML::vDessineTexte(IPolice* pPolice, const CDescGlyphe* pGlyphes, const POINT* pPoint, int) {
    if (pPolice == nullptr || pGlyphes == nullptr || pPoint == nullptr) return;
    const stGLYPHES* pG = pLitGlyphes(pGlyphes);
    const int nLongueur = int(std::min<DWORD>(pG->adwMots[3], 0x7FFFFFFF));
    if (nLongueur <= 0) return;
    const stGLYPHESTEXTE* pT = pLitTexteGlyphes(pGlyphes);
    if (pT->pszTexte == nullptr) return;
    LOGFONTW lf{};
    pPolice->vGetLogFont(&lf);
    CXYStringW sTexte;
    sTexte.nAjouteN(pT->pszTexte, nLongueur);

    // Advances read up to the smaller of the engine's count and the text's length.
    const int nAvances = pT->pfAvances ? std::min(int(std::min<DWORD>(pG->adwMots[1], 0x7FFFFFFF)), nLongueur) : 0;
    int anPile[256];
    std::vector<int> tabTas;
    int* pnAvances = nullptr;
    double dSomme = 0;
    if (nAvances > 0) {
        if (nAvances > 256) {
            tabTas.resize(size_t(nAvances));
            pnAvances = tabTas.data();
        } else {
            pnAvances = anPile;
        }
        for (int i = 0; i < nAvances; ++i) {
            float f = pT->pfAvances[i];
            if (!std::isfinite(f)) f = 0;
            dSomme += f;
            pnAvances[i] = nVersDestination(nEchelle(int64_t(std::clamp(double(f), -1e9, 1e9)), true), true);
        }
    }
    stMETRIQUESPOLICE m{};
    pPolice->vGetMetriques(&m, nullptr);
    auto nEntier = [](double d) { return int64_t(std::isfinite(d) ? std::clamp(d, -1e9, 1e9) : 0); };
    if (m_nHauteurPremiereLigne == -1)
        m_nHauteurPremiereLigne = nVersDestination(nEchelle(nEntier(m.dHauteur), false), false);

    const int64_t x = pPoint->x, y = pPoint->y;
    const int64_t nMonte = nEchelle(nEntier(m.dAscendante), false);
    stCOUPE coupe;
    RECT rc = rcConvertit(nEchelle(x, true), int64_t(nEchelle(y, false)) - nMonte,
                          nEchelle(x + nEntier(dSomme), true),
                          int64_t(nEchelle(y + nEntier(m.dHauteur), false)) - nMonte, &coupe);
    if (coupe.bBas) return;
    int nGardes = nLongueur;
    if (coupe.bDroite) {
        const int64_t nReste = int64_t(m_nLargeurPage) - rc.left;
        if (nReste <= 0 || nAvances == 0) return;
        int64_t nCumul = 0;
        nGardes = 0;
        while (nGardes < nAvances && nCumul + pnAvances[nGardes] <= nReste) nCumul += pnAvances[nGardes++];
        if (nGardes == 0) return;
        sTexte.nTronque(nGardes);
    }
    CXYStringW sEssai;
    sEssai.nAffecteN(sTexte.psz(), sTexte.nLongueur());
    sEssai.vSupprimeEspaces(false);
    if (sEssai.bVide()) return;
    sTexte.vRemplaceTout(u"\n", u" ");
    vAjoute(new (std::nothrow) CElementParseurHTML_Texte(rc, sTexte, dwCouleur(pG->clrCouleur), lf, pnAvances,
                                                         std::min(nAvances, nGardes)));
}
