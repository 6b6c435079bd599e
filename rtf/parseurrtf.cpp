/*
 * Turns RTF text into a model of logical elements, lays that model out for a destination, and
 * answers drawing, height, search and character count requests from the layout. A reader feeds a
 * visitor that fills the model; interface elements are built from the cached layout only when
 * asked for. One layout is cached for the current destination and width, and a request for another
 * pair gets a temporary one. A range parser shares elements, a lock and a layout counter with the
 * parser it came from, which it keeps alive.
 */
#include "rtf/parseurrtf.h"

#include <new>

#include "rtf/lecteurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "rtf/tablertf.h"
#include "rtf/visiteursrtf.h"

namespace {

using Verrou = std::lock_guard<std::recursive_mutex>;

} // namespace

// Null text or a length of zero or less leaves the text empty. The lock starts as the parser's
// own; pCreeSousParseur redirects it for a range parser.
CParseurRTF::CParseurRTF(const char* pszRTF, int nOctets) : m_pVerrou(&m_clVerrou) {
    if (pszRTF != nullptr && nOctets > 0) m_sRTF.nAffecteN(pszRTF, nOctets);
}

CParseurRTF::CParseurRTF(const CXYString<char>& sRTF) : m_pVerrou(&m_clVerrou) { m_sRTF.vPartage(sRTF); }

CParseurRTF::~CParseurRTF() {
    {
        Verrou v(*m_pVerrou);
        vLibereElements();
        m_clMiseEnPage.vVide();
        // The document gives back the one reference it holds on each element.
        m_clModele.vVideElements();
        if (m_pDestination != nullptr) m_pDestination->vRelease();
        m_pDestination = nullptr;
    }
    // Last: the source may hold the lock just used.
    if (m_pSource != nullptr) m_pSource->dwRelease();
}

CParseurRtfVisteur* CParseurRTF::CreeVisiteur(CDocumentRTF* pDocument) {
    return new (std::nothrow) CParseurRtfVisteur(pDocument);
}

// ---- Reading

int CParseurRTF::bParseDocument(CDocumentRTF* pCible) {
    if (pCible == nullptr) return 0;
    CParseurRtfVisteur* pVisiteur = CreeVisiteur(pCible);
    if (pVisiteur == nullptr) return 0;
    pVisiteur->vSetCodePage1252(m_bCodePage1252);
    int bLu = 0;
    {
        // The inner block destroys the reader and the table handler, which both point to the
        // visitor, before the visitor is deleted. The target document is complete only after that
        // deletion.
        CRTFTableHandler clTable;
        clTable.vSetGenerateur(pVisiteur);
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clTable);
        clLecteur.vAjouteTraiteRTF(pVisiteur);
        const char* p = m_sRTF.psz();
        if (clLecteur.bSetBuffer(p, m_sRTF.nLongueur())) bLu = clLecteur.bLit() ? 1 : 0;
    }
    // The visitor hides an empty last row as it goes.
    delete pVisiteur;
    return bLu;
}

void CParseurRTF::vNumeroteCaracteres() {
    // bParse already holds this lock when it calls here, so the mutex has to be recursive.
    Verrou v(*m_pVerrou);
    int64_t nPosition = 0;
    m_bAvecLignes = false;
    for (int i = 0; i < m_clModele.nGetNombre(); i++) {
        CElemLogiqueRTF* p = m_clModele.pElement(i);
        if (p == nullptr) continue;
        // The running total is 64-bit and is capped here, so a very long document repeats the
        // largest position instead of wrapping to a negative one.
        p->vSetPosition(LONG(nPosition > 0x7FFFFFFF ? 0x7FFFFFFF : nPosition));
        nPosition += p->nGetNbCaract(0, -1);
        if (p->pGetTable() != nullptr) m_bAvecLignes = true;
    }
}

int CParseurRTF::bGetTexteBrut(CXYString<char16_t>* pSortie) {
    if (pSortie == nullptr) return 0;
    Verrou v(*m_pVerrou);
    // Parsing into a local document leaves the model, the cached layout and the built elements
    // untouched.
    CDocumentRTF clDocument;
    if (!bParseDocument(&clDocument)) return 0;
    clDocument.vGetTexteBrut(pSortie);
    return 1;
}

// Both bounds are inclusive and l == -1 means up to the end. With elements of 5 and 4 characters
// and the range 3 to 6, the first spans 0 to 4 and loses 3 characters at its start; the second
// spans 5 to 8 and loses 2 at its end.
void CParseurRTF::vCopiePlage(CDocumentRTF& clSource, CDocumentRTF& clCible, int f, int l, bool bRattache) {
    int64_t nPosition = 0;
    const auto bDedans = [f, l](int64_t n) { return f <= n && (l == -1 || n <= l); };
    for (int i = 0; i < clSource.nGetNombre(); i++) {
        CElemLogiqueRTF* e = clSource.pElement(i);
        if (e == nullptr) continue;
        const int n = e->nGetNbCaract(0, -1);
        // An element with no characters ends where it starts, so it is tested as a single
        // position.
        const int64_t nFin = n > 0 ? nPosition + n - 1 : nPosition;
        const bool a = bDedans(nPosition);
        const bool b = bDedans(nFin);
        // Taken when it holds a character of the range, or the position of an empty range;
        // a range strictly inside one element takes that part of it.
        const bool bPris = f <= nFin && (l == -1 || nPosition <= l);
        if (bPris) {
            if (a && b) {
                // The target gives back one reference per element, so sharing a whole element
                // needs one more.
                e->nAddRef();
                // Needed when the source document is about to be destroyed. Elements shared with a
                // living source parser keep pointing to that parser's document.
                if (bRattache) e->vSetDocument(&clCible);
                clCible.vAjouteElement(e);
            } else {
                const int64_t nDebut = a ? 0 : f - nPosition;
                // With l == -1 this subtraction is never reached: an element that was taken then
                // has b true.
                int64_t nFinCoupee = b ? 0 : nFin - l;
                if (nFinCoupee < 0) nFinCoupee = 0;
                CElemLogiqueRTF* s = e->pGetSousElement(int(nDebut), int(nFinCoupee));
                if (s != nullptr) {
                    if (s != e) {
                        // A cut part starts later than its element, so its position is moved by
                        // the characters removed. This relies on the source elements being
                        // numbered already.
                        s->vSetPosition(LONG(e->nGetPosition() + nDebut));
                        s->vSetDocument(&clCible);
                    } else if (bRattache) {
                        s->vSetDocument(&clCible);
                    }
                    clCible.vAjouteElement(s);
                }
            }
        }
        nPosition += n;
        if (l != -1 && nPosition > l) break;
    }
}

int CParseurRTF::bParse(IDestinationParseur* pDestination, SIZE* pTaille) {
    Verrou v(*m_pVerrou);
    // Elements and layout are derived from the model, so they are dropped before it changes.
    vLibereElements();
    m_clMiseEnPage.vVide();
    if (m_pSource != nullptr) {
        // A range parser has no text of its own: its model is the range it was given.
    } else if (m_nPremier <= 0 && m_nDernier == -1) {
        // A second parse gives the same model, not the text twice.
        m_clModele.vVideElements();
        if (!bParseDocument(&m_clModele)) return 0;
        vNumeroteCaracteres();
    } else {
        CDocumentRTF clTemporaire;
        if (!bParseDocument(&clTemporaire)) return 0;
        int64_t nPosition = 0;
        for (int i = 0; i < clTemporaire.nGetNombre(); i++) {
            CElemLogiqueRTF* p = clTemporaire.pElement(i);
            if (p == nullptr) continue;
            // Numbering comes before the copy because vCopiePlage derives the position of a cut
            // part from its element. Positions therefore count from the start of the full text,
            // not of the range.
            p->vSetPosition(LONG(nPosition > 0x7FFFFFFF ? 0x7FFFFFFF : nPosition));
            nPosition += p->nGetNbCaract(0, -1);
        }
        vCopiePlage(clTemporaire, m_clModele, m_nPremier, m_nDernier, true);
        m_bAvecLignes = false;
        for (int i = 0; i < m_clModele.nGetNombre(); i++)
            if (m_clModele.pElement(i) != nullptr && m_clModele.pElement(i)->pGetTable() != nullptr) m_bAvecLignes = true;
        // The temporary document gives its references back as it goes.
    }
    // Without a size the layout is cached for a width and height of 0.
    if (pDestination != nullptr) vMetEnCache(pDestination, pTaille != nullptr ? *pTaille : SIZE{0, 0});
    return 1;
}

IParseur* CParseurRTF::pCreeSousParseur(int nPremier, int nDernier) {
    Verrou v(*m_pVerrou);
    auto* p = new (std::nothrow) CParseurRTF(nullptr, 0);
    if (p == nullptr) return nullptr;
    p->m_nPremier = nPremier;
    p->m_nDernier = nDernier;
    p->m_bCodePage1252 = m_bCodePage1252;
    // The new parser keeps this one, and so the document of the elements it shares, alive.
    nAddRef();
    p->m_pSource = this;
    // Shared elements can be reached from both parsers, so both must use the same lock.
    p->m_pVerrou = m_pVerrou;
    vCopiePlage(m_clModele, p->m_clModele, nPremier, nDernier, false);
    // Taken from the source without checking the range, so it can be true for a range without
    // tables; the cost is only extra layout refreshes.
    p->m_bAvecLignes = m_bAvecLignes;
    // This reference belongs to the caller.
    p->nAddRef();
    return p;
}

// ---- Layouts

void CParseurRTF::vMiseEnPage(CMiseEnPageRtf& cl, IDestinationParseur* pDestination, int nLargeur) {
    cl.vMiseEnPage(&m_clModele, pDestination, nLargeur);
    if (!m_bAvecLignes) return;
    CParseurRTF* pRacine = this;
    while (pRacine->m_pSource != nullptr) pRacine = pRacine->m_pSource;
    // The count sits on the root parser because elements are shared down the whole chain. With
    // tables present, a layout made by one parser makes the others see their cached layout as out
    // of date.
    pRacine->m_nMisesEnPage++;
    if (&cl == &m_clMiseEnPage) m_nMiseEnPageCache = pRacine->m_nMisesEnPage;
}

void CParseurRTF::vMetEnCache(IDestinationParseur* pDestination, const SIZE& stTaille) {
    // The new destination is held before the old one is released, since both may be the same
    // object with a single reference left.
    pDestination->vAddRef();
    if (m_pDestination != nullptr) m_pDestination->vRelease();
    m_pDestination = pDestination;
    m_nLargeur = stTaille.cx;
    m_nHauteur = stTaille.cy;
    vMiseEnPage(m_clMiseEnPage, pDestination, stTaille.cx);
}

void CParseurRTF::vRafraichitCache() {
    if (!m_bAvecLignes || m_pDestination == nullptr) return;
    const CParseurRTF* pRacine = this;
    while (pRacine->m_pSource != nullptr) pRacine = pRacine->m_pSource;
    // If the cache was made at count 4 and a temporary layout moved the root to 5, the cached
    // layout is redone here and both numbers become 6.
    if (pRacine->m_nMisesEnPage != m_nMiseEnPageCache) vMiseEnPage(m_clMiseEnPage, m_pDestination, m_nLargeur);
}

// The result points either to the cache or to the caller's clTemporaire, so it must be used while
// that object lives and the lock is held. Another layout request in between can make it stale when
// there are tables.
CMiseEnPageRtf* CParseurRTF::pMiseEnPagePour(IDestinationParseur* pDestination, int nLargeur,
                                              CMiseEnPageRtf& clTemporaire) {
    // Height is not compared because the layout is computed from the width alone.
    if (m_pDestination != nullptr && nLargeur == m_nLargeur && pDestination->bEgal(m_pDestination)) {
        vRafraichitCache();
        return &m_clMiseEnPage;
    }
    vMiseEnPage(clTemporaire, pDestination, nLargeur);
    return &clTemporaire;
}

void CParseurRTF::vSetDestination(IDestinationParseur* pDestination, SIZE* pTaille) {
    if (pDestination == nullptr || pTaille == nullptr) return;
    Verrou v(*m_pVerrou);
    // An equal destination and size keep the elements already built.
    if (m_pDestination != nullptr && pTaille->cx == m_nLargeur && pTaille->cy == m_nHauteur &&
        m_pDestination->bEgal(pDestination))
        return;
    vMetEnCache(pDestination, *pTaille);
    // The old elements came from the previous layout; the next request for elements rebuilds them.
    vLibereElements();
}

// ---- Elements

void CParseurRTF::vLibereElements() {
    // The table holds one reference on each element, given back before the table is emptied. A
    // count of zero is also what tells vConstruitElements to build again.
    for (int i = 0; i < m_tabElements.nGetNombre(); i++)
        if (m_tabElements.pElement(i) != nullptr) m_tabElements.pElement(i)->vRelease();
    m_tabElements.vLibere();
}

void CParseurRTF::vConstruitElements() {
    // Until a destination is set nothing is built, so the element count stays 0 even with a filled
    // model.
    if (m_tabElements.nGetNombre() != 0 || m_pDestination == nullptr) return;
    vRafraichitCache();
    CVisitCreeTabInterface clVisiteur(&m_tabElements, m_pDestination, 0, 0, m_nHauteur);
    m_clMiseEnPage.bVisite(&clVisiteur, 0);
}

int CParseurRTF::nGetNbElements() {
    Verrou v(*m_pVerrou);
    if (m_clModele.nGetNombre() == 0) return 0;
    vConstruitElements();
    return m_tabElements.nGetNombre();
}

IElementParseur* CParseurRTF::pGetElement(int nIndex) {
    Verrou v(*m_pVerrou);
    if (m_clModele.nGetNombre() == 0) return nullptr;
    vConstruitElements();
    IElementParseur* p = m_tabElements.pElement(nIndex);
    // The added reference lets the caller keep the element after the table is released; the caller
    // must release it.
    if (p != nullptr) p->vAddRef();
    return p;
}

// ---- Questions on a layout

int CParseurRTF::vnGetNbCaractRTF(IDestinationParseur* pDestination, SIZE* pTaille) {
    if (pDestination == nullptr || pTaille == nullptr) return 0;
    Verrou v(*m_pVerrou);
    CMiseEnPageRtf clTemporaire;
    CMiseEnPageRtf* pMiseEnPage = pMiseEnPagePour(pDestination, pTaille->cx, clTemporaire);
    // The width has already chosen the layout; the height only goes to the visitor.
    CVisit_vnGetNbCaractRTF clVisiteur(pTaille->cy);
    pMiseEnPage->bVisite(&clVisiteur, 0);
    return clVisiteur.nGetNbCaract();
}

int CParseurRTF::nGetHauteur(IDestinationParseur* pDestination, int nLargeur) {
    if (pDestination == nullptr) return 0;
    Verrou v(*m_pVerrou);
    if (m_clModele.nGetNombre() == 0) return 0;
    CMiseEnPageRtf clTemporaire;
    return pMiseEnPagePour(pDestination, nLargeur, clTemporaire)->nGetHauteur();
}

int CParseurRTF::bRechercheTexte(IDestinationParseur* pDestination, SIZE* pTaille, stRECHERCHETEXTE* pRecherche,
                                 CTTableau<RECT>* pRectangles) {
    if (pDestination == nullptr || pTaille == nullptr || pRecherche == nullptr || pRecherche->sTexte.bVide()) return 0;
    Verrou v(*m_pVerrou);
    // A search needs a destination cached by bParse or vSetDestination, even when it is run for a
    // different one.
    if (m_pDestination == nullptr || m_clModele.nGetNombre() == 0) return 0;
    CMiseEnPageRtf clTemporaire;
    CMiseEnPageRtf* pMiseEnPage = pMiseEnPagePour(pDestination, pTaille->cx, clTemporaire);
    CVisitRechercheTexte clRecherche(pRecherche, pDestination);
    pMiseEnPage->bVisite(&clRecherche, 1);
    if (!clRecherche.bTrouve()) return 0;
    // The rectangles come from the same layout that was searched, so they match the width asked
    // for. Passing null asks only whether the text is found.
    if (pRectangles != nullptr)
        vRectanglesSelectionRTF(*pMiseEnPage, clRecherche.stGetDebut(), clRecherche.stGetFin(), pRectangles);
    return 1;
}

void CParseurRTF::vDessine(IDestinationParseur* pDestination, RECT* prc) {
    if (pDestination == nullptr || prc == nullptr) return;
    Verrou v(*m_pVerrou);
    if (m_clModele.nGetNombre() == 0) return;
    CMiseEnPageRtf clTemporaire;
    // The difference is taken in 64 bits: from -2000000000 to 2000000000 it is 4000000000, which
    // would overflow an int and is capped at 2147483647.
    const int64_t nLargeur = int64_t(prc->right) - prc->left;
    CMiseEnPageRtf* pMiseEnPage =
        pMiseEnPagePour(pDestination, int(nLargeur > 0x7FFFFFFF ? 0x7FFFFFFF : nLargeur), clTemporaire);
    CVisitDessinRTF clVisiteur(pDestination, prc->left, prc->top, *prc);
    pMiseEnPage->bVisite(&clVisiteur, 0);
}

int CParseurRTF::nGetHauteurPremiereLigne() {
    Verrou v(*m_pVerrou);
    if (m_clModele.nGetNombre() == 0) return 0;
    // No destination is passed, so the answer comes from the cached layout, which is first redone
    // if a later layout has overtaken it.
    vRafraichitCache();
    return m_clMiseEnPage.nGetHauteurPremiereLigne();
}
