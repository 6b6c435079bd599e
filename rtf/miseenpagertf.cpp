#include "rtf/miseenpagertf.h"

#include <cstdint>
#include <limits>

#include "rtf/destinationrtf.h"
#include "rtf/elemlogiquertf.h"

namespace {

LONG nSature(int64_t n) {
    if (n > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (n < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(n);
}

LONG nMax(LONG a, LONG b) { return a > b ? a : b; }

// Nested table rows lay out their cells from inside a layout; hostile models stop here.
constexpr int kProfondeurMax = 32;
thread_local int gnProfondeur = 0;

} // namespace

// ---- lines

LONG CLigneRtfRendu::nGetHauteur() const {
    return nSature(int64_t(m_nEspaceApresMax) + m_nEspaceAvantMax + m_nHauteurMax);
}

void stLIGNERECTRTF::vGetRectPortion(const STPortionElementRtf& st, RECT* prc, int bSansOrigine) const {
    if (prc == nullptr) return;
    int64_t nGauche = st.x;
    int64_t nDroite = int64_t(st.x) + st.nLargeur;
    int64_t nHaut = int64_t(y) + nEspaceAvantMax + st.y;
    int64_t nBas = int64_t(y) + nEspaceAvantMax + nHauteurMax;
    if (bSansOrigine != 1) {
        nGauche += nOrigineX;
        nDroite += nOrigineX;
        nHaut += nOrigineY;
        nBas += nOrigineY;
    }
    if (st.nHauteur < nHauteurMax && st.nDescente != 0) {
        nBas -= int64_t(nDescenteMax) - st.nDescente;
        nHaut = nBas - st.nHauteur;
    }
    prc->left = nSature(nGauche);
    prc->right = nSature(nDroite);
    prc->top = nSature(nHaut);
    prc->bottom = nSature(nBas);
}

void CLigneRtfRendu::vGetRectPortion(const STPortionElementRtf* pPortion, RECT* prc, int bSansOrigine) const {
    if (pPortion == nullptr) return;
    stLIGNERECTRTF::stDe(*this).vGetRectPortion(*pPortion, prc, bSansOrigine);
}

void CLigneRtfRendu::vAjoutePortion(CElemLogiqueRTF* pElement, LONG x, const STTailleElementRtf& stTaille,
                                    LONG nPremier, LONG nNombre, IDestinationParseur* pDestination) {
    const bool bTenantLieu = nGetNombre() == 1 && (*this)[0].nLargeur == 0;
    if (nGetNombre() >= 8) m_nPas = 64;
    const STPortionElementRtf st{pElement, nPremier, nNombre, stTaille.nLargeur, stTaille.nHauteur,
                                 stTaille.nDescente, x, 0};
    vAjoute(st);
    if (bTenantLieu) {
        m_nEspaceApresMax = 0;
        m_nHauteurMax = stTaille.nHauteur;
    }
    m_nHauteurMax = nMax(m_nHauteurMax, stTaille.nHauteur);
    if (pElement != nullptr) {
        m_nEspaceAvantMax = nMax(m_nEspaceAvantMax, pElement->nGetEspaceAvant(pDestination, nPremier, nNombre));
        m_nEspaceApresMax = nMax(m_nEspaceApresMax, pElement->nGetEspaceApres(pDestination, nPremier, nNombre));
    }
    m_nDescenteMax = nMax(m_nDescenteMax, stTaille.nDescente);
    m_nLargeurTotale = nSature(int64_t(m_nLargeurTotale) + stTaille.nLargeur);
}

void CLigneRtfRendu::vSupprimeBlancsFin(IDestinationParseur* pDestination) {
    const int nPortions = nGetNombre();
    if (nPortions == 0) return;
    int i = nPortions - 1;
    if (nPortions >= 2 && (*this)[i].pElement != nullptr && (*this)[i].pElement->bSautDeLigneSeul(&(*this)[i])) i--;
    STPortionElementRtf st = (*this)[i];
    if (st.pElement == nullptr) return;
    CTString sTravail;
    const char16_t* t = st.pElement->sGetTexte(st.nPremier, st.nNombre, &sTravail);
    int n = 0;
    while (t[n] != 0) n++;
    if (n <= 1 || t[n - 1] != u' ') return;
    int k = 0;
    while (k < n - 1 && t[n - 1 - k] == u' ') k++;
    const LONG nDebutBlancs = nSature(int64_t(st.nPremier) + n - k);
    STContexteMiseEnPageRtf stContexte{pDestination, 0, st.nLargeur, 0, nDebutBlancs, k, nullptr, nullptr};
    STTailleElementRtf stTaille{0, 0, 0};
    int nConsomme = 0;
    st.pElement->nMiseEnPage(&stContexte, &stTaille, &nConsomme);
    STPortionElementRtf& stPortion = (*this)[i];
    stPortion.nNombre = n - k;
    stPortion.nLargeur = nSature(int64_t(stPortion.nLargeur) - stTaille.nLargeur);
    m_nLargeurTotale = nSature(int64_t(m_nLargeurTotale) - stTaille.nLargeur);
    STPortionElementRtf stBlancs = stPortion;
    stBlancs.nPremier = nDebutBlancs;
    stBlancs.nNombre = k;
    stBlancs.nLargeur = 0;
    // The blanks sit where the shortened text ends, so that mirroring and selection see them there.
    stBlancs.x = nSature(int64_t(stPortion.x) + stPortion.nLargeur);
    if (nGetNombre() >= 8) m_nPas = 64;
    vAjoute(stBlancs);
}

void CLigneRtfRendu::vAligne(LONG nLargeur) {
    const int n = nGetNombre();
    if (n == 0) return;
    STPortionElementRtf* p = pDonnees();
    if (n >= 2) {
        bool bDroiteAGauche = false;
        const CElemLogiqueRTF* pVu = nullptr; // a run's pieces follow one another: each run is read once
        for (int i = 0; i < n && !bDroiteAGauche; i++) {
            if (p[i].pElement == nullptr || p[i].pElement == pVu) continue;
            pVu = p[i].pElement;
            bDroiteAGauche = p[i].pElement->bDroiteAGauche() != 0;
        }
        if (bDroiteAGauche) {
            const int64_t nFin = int64_t(p[n - 1].x) + p[n - 1].nLargeur;
            for (int i = 0; i < n; i++) p[i].x = nSature(nFin - p[i].x - p[i].nLargeur);
        }
    }
    WORD a = 0;
    for (int i = 0; i < n && a == 0; i++) {
        if (i == 0 && p[i].nLargeur == 0) continue;
        if (p[i].pElement != nullptr) a = p[i].pElement->nGetAlignement();
    }
    if (a == 0 || a == PFA_LEFT || m_nLargeurTotale >= nLargeur) return;
    // Room left once the widths and the line's indent are taken.
    const int64_t nPlace = int64_t(nLargeur) - m_nLargeurTotale - m_nRetraitMax;
    if (nPlace <= 0) return;
    int64_t dx = 0;
    if (a == PFA_JUSTIFY) {
        vJustifie(nSature(nPlace), nLargeur);
        return;
    }
    if (a == PFA_CENTER)
        dx = nPlace / 2;
    else if (a == PFA_RIGHT)
        dx = nPlace;
    for (int i = 0; i < n; i++) p[i].x = nSature(p[i].x + dx);
}

void CLigneRtfRendu::vJustifie(LONG nSupplement, LONG nLargeur) {
    const int n = nGetNombre();
    if (n < 2) return;
    STPortionElementRtf* p = pDonnees();
    STPortionElementRtf& stDerniere = p[n - 1];
    if (stDerniere.pElement == nullptr || stDerniere.pElement->bJustifiable(stDerniere.nPremier, stDerniere.nNombre) == 0)
        return;
    int m = n;
    int64_t nExtra = nSupplement;
    CTString sTravail;
    if (stDerniere.pElement->sGetTexte(stDerniere.nPremier, stDerniere.nNombre, &sTravail)[0] == u' ') {
        m = n - 1;
        nExtra += stDerniere.nLargeur;
        if (m < 2) return;
    }
    int k = 0;
    while (k < n && p[k].nLargeur == 0) k++;
    for (int i = 0; i < n; i++) {
        if (p[i].pElement != nullptr && p[i].pElement->bEstTabulation() != 0) {
            if (i + 1 > k) k = i + 1;
            break;
        }
    }
    const int mp = m - k;
    if (mp < 2) return;
    const double dPas = double(nExtra) / (mp - 1);
    for (int j = 0; j < n - k; j++) {
        STPortionElementRtf& st = p[k + j];
        if (j < mp) {
            st.x = nSature(st.x + int64_t(dPas * j));
        } else {
            st.nLargeur = 0;
            st.x = nLargeur;
        }
    }
}

// ---- the layout

CMiseEnPageRtf::~CMiseEnPageRtf() {
    vVide();
    if (m_pDestination != nullptr) m_pDestination->vRelease();
}

void CMiseEnPageRtf::vVide() {
    const int n = nGetNombre();
    for (int i = 0; i < n; i++) delete pElement(i);
    vLibere();
    const int nPuces = m_tabPuces.nGetNombre();
    for (int i = 0; i < nPuces; i++)
        if (m_tabPuces.pElement(i) != nullptr) m_tabPuces.pElement(i)->dwRelease();
    m_tabPuces.vLibere();
}

void CMiseEnPageRtf::vNouvelleLigne(LONG y) {
    auto* p = new CLigneRtfRendu;
    p->m_nOrigineX = m_nOrigineX;
    p->m_nOrigineY = m_nOrigineY;
    p->m_nLargeurMiseEnPage = m_nLargeur;
    p->m_y = y;
    const int n = nGetNombre();
    vAjoute(p);
    if (nGetNombre() == n) delete p; // no room: the lines made so far go on
}

void CMiseEnPageRtf::vMiseEnPage(CTTableauPtr<CElemLogiqueRTF>* pElements, IDestinationParseur* pDestination,
                                 int nLargeur) {
    m_nLargeur = nLargeur;
    vVide();
    vNouvelleLigne(0);
    if (pDestination != nullptr) pDestination->vAddRef();
    if (m_pDestination != nullptr) m_pDestination->vRelease();
    m_pDestination = pDestination;
    if (nLargeur <= 0 || pElements == nullptr || nGetNombre() == 0) return;
    if (gnProfondeur >= kProfondeurMax) return;
    gnProfondeur++;
    POINT pt{0, 0};
    const int n = pElements->nGetNombre();
    for (int i = 0; i < n; i++) vPlaceElement(pElements, i, pt);
    CLigneRtfRendu* pLigne = pLigneCourante();
    pLigne->vSupprimeBlancsFin(m_pDestination);
    pLigne->vAligne(m_nLargeur);
    gnProfondeur--;
}

void CMiseEnPageRtf::vPlaceElement(CTTableauPtr<CElemLogiqueRTF>* pElements, int i, POINT& pt) {
    CElemLogiqueRTF* pElement = pElements->pElement(i);
    if (pElement == nullptr) return;
    pElement->vOnAjoutMiseEnPage(m_pDestination, m_nLargeur, pt);
    const int bTexte = pElement->bEstTexte();
    const int nCaracteres = bTexte != 0 ? pElement->nGetNbCaract(0, -1) : 0;
    int nPlace = 0;
    int nReessais = 0;
    for (;;) {
        int nConsomme = 0;
        const eMISEENPAGE e = nEtape(pElements, i, nPlace, &nConsomme, pt);
        if (bTexte == 0) break;
        // A run whose last character is placed is done.
        if (nPlace + int64_t(nConsomme) >= nCaracteres && e != kMepReessaie) break;
        if (e == kMepReessaie) {
            // A retry always lands on a fresh line, where something is placed.
            if (++nReessais > 2) break;
            continue;
        }
        if ((e == kMepSuite || e == kMepSautApres || e == kMepSautDebut || e == kMepJusquAuSaut) && nConsomme > 0) {
            nReessais = 0;
            nPlace = static_cast<int>(nSature(int64_t(nPlace) + nConsomme));
            continue;
        }
        break;
    }
}

int CMiseEnPageRtf::bRetraitApplique(CElemLogiqueRTF* pElement, int nPremier, LONG* pnPosition) const {
    const LONG p = pElement->nGetRetraitGauche(m_pDestination, nPremier);
    *pnPosition = p;
    const CLigneRtfRendu* pLigne = pLigneCourante();
    const int n = pLigne->nGetNombre();
    if (n == 0) return 1;
    if (pElement->nGetAlignement() == PFA_RIGHT) return 0;
    const STPortionElementRtf& stDerniere = (*pLigne)[n - 1];
    if (int64_t(stDerniere.x) + stDerniere.nLargeur < p) return 1;
    if (n != 1) return 0;
    if (stDerniere.nLargeur == 0) return 1;
    return stDerniere.pElement != nullptr && stDerniere.pElement->bQueBlancs() != 0 && pElement->bAvecPuce() != 0;
}

void CMiseEnPageRtf::vPlacePortion(CElemLogiqueRTF* pElement, const STTailleElementRtf& stTaille, int nPremier,
                                   int nNombre) {
    CLigneRtfRendu* pLigne = pLigneCourante();
    const int n = pLigne->nGetNombre();
    LONG x = 0;
    if (n > 0) x = nSature(int64_t((*pLigne)[n - 1].x) + (*pLigne)[n - 1].nLargeur);
    LONG p = 0;
    if (bRetraitApplique(pElement, nPremier, &p) != 0) {
        x = p;
        pLigne->vSetRetraitMax(p);
    }
    pLigne->vAjoutePortion(pElement, x, stTaille, nPremier, nNombre, m_pDestination);
}

void CMiseEnPageRtf::vFinDeLigne(POINT& pt) {
    CLigneRtfRendu* pLigne = pLigneCourante();
    pLigne->vSupprimeBlancsFin(m_pDestination);
    pLigne->vAligne(m_nLargeur);
    pt.y = nSature(int64_t(pt.y) + pLigne->nGetHauteur());
    pt.x = 0;
    vNouvelleLigne(pt.y);
}

// A line that holds only bullets shows nothing of its own yet.
int CMiseEnPageRtf::bLigneVidePourCode4() const {
    const CLigneRtfRendu* pLigne = pLigneCourante();
    for (const STPortionElementRtf& st : *pLigne)
        if (st.pElement == nullptr || st.pElement->bEstPuce() == 0) return 0;
    return 1;
}

void CMiseEnPageRtf::vPlacePuce(CElemLogiqueRTF* pElement, STContexteMiseEnPageRtf& stContexte, POINT& pt) {
    CElemLogiqueRTF* pPuce = pElement->pCreePuce();
    if (pPuce == nullptr) return;
    const int nPuces = m_tabPuces.nGetNombre();
    m_tabPuces.vAjoute(pPuce);
    if (m_tabPuces.nGetNombre() == nPuces) {
        pPuce->dwRelease();
        return;
    }
    STContexteMiseEnPageRtf stPuce = stContexte;
    stPuce.nPremier = 0;
    stPuce.nLimite = -1;
    STTailleElementRtf stTaille{0, 0, 0};
    int nConsomme = 0;
    pPuce->nMiseEnPage(&stPuce, &stTaille, &nConsomme);
    stTaille.nLargeur = nMax(stTaille.nLargeur, pElement->nGetRetraitGauche(m_pDestination, 1));
    vPlacePortion(pPuce, stTaille, 0, -1);
    // What follows the bullet starts after it.
    pt.x = nSature(int64_t(pt.x) + stTaille.nLargeur);
    stContexte.x = pt.x;
    stContexte.nPlace = nSature(int64_t(stContexte.nPlace) - stTaille.nLargeur);
}

eMISEENPAGE CMiseEnPageRtf::nEtape(CTTableauPtr<CElemLogiqueRTF>* pElements, int i, int nPremier, int* pnConsomme,
                                   POINT& pt) {
    CElemLogiqueRTF* pElement = pElements->pElement(i);
    const LONG nFlags = m_nFlags | (pt.x > 0 ? kMepFlagLigneOccupee : 0);
    LONG nPlace = nSature(int64_t(m_nLargeur) - pt.x);
    LONG p = 0;
    const int bRetrait = bRetraitApplique(pElement, nPremier, &p);
    if (bRetrait != 0) {
        pt.x = nSature(int64_t(pt.x) + p);
        nPlace = nSature(int64_t(nPlace) - p);
    }
    STContexteMiseEnPageRtf stContexte{m_pDestination, pt.x,  nPlace, nFlags, nPremier, -1,
                                       pElements->pElement(i + 1), pLigneCourante()};
    // Whether the line was empty when the step began, before any bullet.
    const bool bVide = pLigneCourante()->nGetNombre() == 0;
    if (bRetrait != 0 && pElement->bAvecPuce() != 0) vPlacePuce(pElement, stContexte, pt);
    STTailleElementRtf stTaille{0, 0, 0};
    int n = 0;
    eMISEENPAGE e = pElement->nMiseEnPage(&stContexte, &stTaille, &n);
    switch (e) {
    case kMepFini:
        vPlacePortion(pElement, stTaille, nPremier, -1);
        pt.x = nSature(int64_t(pt.x) + stTaille.nLargeur);
        break;
    case kMepSuite:
    case kMepJusquAuSaut:
        vPlacePortion(pElement, stTaille, nPremier, n);
        pt.x = nSature(int64_t(pt.x) + stTaille.nLargeur);
        *pnConsomme = n;
        break;
    case kMepSautApres:
        vPlacePortion(pElement, stTaille, nPremier, n);
        pt.x = nSature(int64_t(pt.x) + stTaille.nLargeur);
        vFinDeLigne(pt);
        *pnConsomme = n;
        break;
    case kMepSautFini:
        vPlacePortion(pElement, stTaille, nPremier, n);
        vFinDeLigne(pt);
        break;
    case kMepRienNeTient:
        if (bLigneVidePourCode4() != 0) {
            if (pElement->bEstTexte() != 0) {
                // One character goes on the line whatever its width, measured on its own.
                STContexteMiseEnPageRtf stUn = stContexte;
                stUn.nPlace = 0x3FFFFFFF;
                stUn.nFlags = 0;
                stUn.nLimite = 1;
                stTaille = {0, 0, 0};
                int nUn = 0;
                pElement->nMiseEnPage(&stUn, &stTaille, &nUn);
                vPlacePortion(pElement, stTaille, nPremier, 1);
                vFinDeLigne(pt);
                *pnConsomme = 1;
                e = kMepSautApres;
            } else {
                vFinDeLigne(pt);
                vPlacePortion(pElement, stTaille, nPremier, -1);
                e = kMepFini;
            }
        } else {
            vFinDeLigne(pt);
            *pnConsomme = 0;
            e = kMepReessaie;
        }
        break;
    case kMepSautSeul: {
        if (!bVide) {
            CLigneRtfRendu* pLigne = pLigneCourante();
            if (pLigne->nGetNombre() == 1 && (*pLigne)[0].nLargeur == 0) pLigne->m_nHauteurMax = stTaille.nHauteur;
            vFinDeLigne(pt);
        }
        vPlacePortion(pElement, stTaille, nPremier, n);
        if (bVide) vFinDeLigne(pt);
        break;
    }
    case kMepSautDebut:
    case kMepSautFin:
        vFinDeLigne(pt);
        vPlacePortion(pElement, stTaille, nPremier, n);
        *pnConsomme = n;
        break;
    default:
        break;
    }
    return e;
}

int CMiseEnPageRtf::bVisite(IVisiteurPortionRtfLigne* pVisiteur, int bProfond) {
    if (pVisiteur == nullptr) return 1;
    const int n = nGetNombre();
    for (int i = 0; i < n; i++) {
        CLigneRtfRendu* pLigne = pElement(i);
        const int nPortions = pLigne->nGetNombre();
        for (int j = 0; j < nPortions; j++) {
            STPortionElementRtf* pPortion = pLigne->pGet(j);
            if (pVisiteur->bVisite(pLigne, pPortion) == 0) return 0;
            if (bProfond == 1 && pPortion->pElement != nullptr && pPortion->pElement->bVisiteLignes(pVisiteur, 1) == 0)
                return 0;
        }
    }
    return 1;
}

int CMiseEnPageRtf::nGetHauteur() const {
    const int n = nGetNombre();
    if (n == 0) return 0;
    const CLigneRtfRendu* pLigne = pElement(n - 1);
    if (n >= 2 && pLigne->nGetNombre() == 1) {
        const STPortionElementRtf& st = (*pLigne)[0];
        if (st.pElement != nullptr && st.pElement->bSautDeLigneSeul(const_cast<STPortionElementRtf*>(&st)) != 0)
            pLigne = pElement(n - 2);
    }
    return nSature(int64_t(pLigne->m_y) + pLigne->nGetHauteur());
}

int CMiseEnPageRtf::nGetHauteurPremiereLigne() const {
    return nGetNombre() == 0 ? 0 : pElement(0)->nGetHauteur();
}

int CMiseEnPageRtf::bEstValide(IDestinationParseur* pDestination, int nLargeur) const {
    return m_pDestination != nullptr && m_nLargeur == nLargeur && m_pDestination->bEgal(pDestination) == 1 ? 1 : 0;
}

void CMiseEnPageRtf::vDecale(int dy) {
    m_nOrigineY = nSature(int64_t(m_nOrigineY) + dy);
    const int n = nGetNombre();
    for (int i = 0; i < n; i++) pElement(i)->m_y = nSature(int64_t(pElement(i)->m_y) + dy);
}
