/*
 * Shares the element lists of rendered HTML between parsers through a table of records, each
 * paired with at most one counted CEltCacheRef. pRecherche and pAjoute hand out that reference,
 * and its destructor calls vRetire, which takes the record out. The record points at its
 * reference, while the reference finds the record by key and index, so both sides must be kept in
 * step. Table access runs under one recursive lock, taken by the entry points and by the
 * destructors.
 */
#include "html/cache_elements.h"

#include <mutex>
#include <new>

#include "module/load.h"

namespace {
// The cache lock, when the library made it.
struct CVerrouCache {
    // The pointer is read once, so the destructor unlocks the very mutex locked here. A null
    // global means no locking at all.
    CVerrouCache() : p(gpVerrouCacheElements) {
        if (p) p->lock();
    }
    ~CVerrouCache() {
        if (p) p->unlock();
    }
    std::recursive_mutex* p;
};
} // namespace

// On the vRetire path pRef is already null, so only the destination is released.
CElementParseurCache::CEltCacheInterne::~CEltCacheInterne() {
    // Only when the whole cache goes: the holder's later release then does nothing.
    if (pRef) pRef->m_sCle.vVide();
    if (pDestination) pDestination->vRelease();
}

// The first call makes the holder and adds no reference of its own; later calls add one to the
// same object. Null means the allocation failed and the record has no holder.
CElementParseurCache::CEltCacheRef* CElementParseurCache::CEltCacheInterne::pReference() {
    if (pRef == nullptr) {
        pRef = new (std::nothrow) CEltCacheRef(sCle, nIndex);
        return pRef;
    }
    pRef->vAddRef();
    return pRef;
}

CElementParseurCache::CEltCacheRef::~CEltCacheRef() {
    // Under the lock: the cache's destruction may be clearing the key at the same time.
    CVerrouCache verrou;
    if (m_sCle.bVide()) return;
    // The key is copied out because vRetire still needs it once m_sCle is emptied, the mark of a
    // reference without a record.
    CXYStringW sCle = m_sCle;
    m_sCle.vVide();
    if (gpCacheElements) gpCacheElements->vRetire(sCle, m_nIndex);
}

CElementParseurCache::~CElementParseurCache() {
    CVerrouCache verrou;
    // Cleared here rather than by the member's own destruction, so that the record destructors run
    // under the lock.
    m_table.clear();
}

CXYStringW CElementParseurCache::sCleCache(const CXYStringW& sHTML, SIZE taille) {
    CXYStringW s;
    // A size of 200 by 50 and the text abc give {200,50}abc.
    s.nFormate(u"{%d,%d}%s", int(taille.cx), int(taille.cy), sHTML.psz());
    return s;
}

void CElementParseurCache::vCopie(CEltCacheInterne& r, CTTableauPtr_vRelease<IElementParseur>* pCopie) {
    if (pCopie == nullptr) return;
    for (int i = 0; i < r.tabElements.nGetNombre(); ++i) {
        IElementParseur* p = r.tabElements[i];
        if (p == nullptr) continue;
        // A failed vAjoute shows only as an unchanged count; the reference is added just for
        // elements really stored, since the copy will release what it holds.
        const int n = pCopie->nGetNombre();
        pCopie->vAjoute(p);
        if (pCopie->nGetNombre() != n) p->vAddRef();
    }
}

CElementParseurCache::CEltCacheRef* CElementParseurCache::pRecherche(const CXYStringW& sHTML, SIZE taille,
                                                                     IDestinationParseur* pDestination,
                                                                     const CXYStringW& sBase,
                                                                     CTTableauPtr_vRelease<IElementParseur>* pCopie,
                                                                     int* pnHauteurPremiere) {
    CVerrouCache verrou;
    auto it = m_table.find(sVue(sCleCache(sHTML, taille)));
    if (it == m_table.end()) return nullptr;
    for (auto& p : it->second) {
        // A null destination on either side matches nothing, so a record added without one is
        // never found here.
        if (p->pDestination == nullptr || pDestination == nullptr || !(p->sBase == sBase)) continue;
        if (!p->pDestination->bEgal(pDestination)) continue;
        // Taken before the copy: if it fails, the caller's list and height are untouched.
        CEltCacheRef* pRef = p->pReference();
        if (pRef == nullptr) return nullptr;
        vCopie(*p, pCopie);
        if (pnHauteurPremiere) *pnHauteurPremiere = p->nHauteurPremiere;
        return pRef;
    }
    return nullptr;
}

CElementParseurCache::CEltCacheRef* CElementParseurCache::pAjoute(CTTableauPtr_vRelease<IElementParseur>& tabElements,
                                                                  int nHauteurPremiere, const CXYStringW& sHTML,
                                                                  SIZE taille, IDestinationParseur* pDestination,
                                                                  const CXYStringW& sBase,
                                                                  CTTableauPtr_vRelease<IElementParseur>* pCopie) {
    CVerrouCache verrou;
    auto p = std::unique_ptr<CEltCacheInterne>(new (std::nothrow) CEltCacheInterne);
    if (!p) return nullptr;
    p->sCle = sCleCache(sHTML, taille);
    p->sBase = sBase;
    p->nHauteurPremiere = nHauteurPremiere;
    Tableau& tab = m_table[sVue(p->sCle)];
    // The position the record will have after push_back at the end; nothing may enter this vector
    // in between.
    p->nIndex = int(tab.size());
    // Made before the elements move, so on failure the caller still has its list.
    CEltCacheRef* pRef = p->pReference();
    if (pRef == nullptr) {
        // The lookup above may have created an empty vector for this key.
        if (tab.empty()) m_table.erase(sVue(p->sCle));
        return nullptr;
    }
    p->tabElements.vTransfere(tabElements);
    p->pDestination = pDestination;
    if (pDestination) pDestination->vAddRef();
    vCopie(*p, pCopie);
    tab.push_back(std::move(p));
    return pRef;
}

// Takes no lock itself: the caller, the reference's destructor, already holds it.
void CElementParseurCache::vRetire(const CXYStringW& sCle, int nIndex) {
    auto it = m_table.find(sVue(sCle));
    if (it == m_table.end()) return;
    Tableau& tab = it->second;
    if (nIndex < 0 || size_t(nIndex) >= tab.size()) return;
    // Cut before the erase, so that the record's destructor does not touch the reference being
    // destroyed.
    tab[size_t(nIndex)]->pRef = nullptr;
    tab.erase(tab.begin() + nIndex);
    // Later records have moved down one place: after removing 1 of 0, 1, 2, the old 2 and its
    // reference both become 1.
    for (size_t i = size_t(nIndex); i < tab.size(); ++i) tab[i]->vSetIndex(int(i));
    if (tab.empty()) m_table.erase(it);
}

int CElementParseurCache::nGetNbEnregistrements(const CXYStringW& sCle) {
    CVerrouCache verrou;
    auto it = m_table.find(sVue(sCle));
    return it == m_table.end() ? 0 : int(it->second.size());
}

IDestinationParseur* CElementParseurCache::pDestinationDe(const CEltCacheRef* pRef) {
    CVerrouCache verrou;
    if (pRef == nullptr) return nullptr;
    auto it = m_table.find(sVue(pRef->m_sCle));
    if (it == m_table.end() || pRef->m_nIndex < 0 || size_t(pRef->m_nIndex) >= it->second.size()) return nullptr;
    const auto& r = it->second[size_t(pRef->m_nIndex)];
    // The back pointer must agree before the record is taken as this reference's own. No reference
    // is added to the destination returned.
    return r->pRef == pRef ? r->pDestination : nullptr;
}
