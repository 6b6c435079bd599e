/*
 * Implements the fixed-bucket table, its iterator and the wide-text hash policy. An entry's bucket
 * is its hash modulo the bucket count, and that bucket's list holds the pairs. Adding and
 * searching share the list's cursor, so a lookup affects where the next entry goes. The iterator
 * moves only the cursor of its own copy.
 */
#include "foundation/hash.h"

// ---- CHashBase

CHashBase::CHashBase(UINT nAlveoles) {
    if (nAlveoles == 0) return;
    void* p = pAlloueTas(size_t(nAlveoles) * sizeof(CListeDeBuffer));
    if (p == nullptr) return;
    m_pAlveoles = static_cast<CListeDeBuffer*>(p);
    for (UINT i = 0; i < nAlveoles; i++) ::new (static_cast<void*>(&m_pAlveoles[i])) CListeDeBuffer(sizeof(stPAIRE));
    // Set last: until the buckets are constructed the count stays 0, so the destructor and lookups
    // touch none.
    m_nAlveoles = nAlveoles;
}

CHashBase::~CHashBase() {
    for (UINT i = 0; i < m_nAlveoles; i++) m_pAlveoles[i].~CListeDeBuffer();
    vLibereTas(m_pAlveoles);
}

DWORD CHashBase::dwHash(uintptr_t nCle) const { return DWORD(nCle); }

BOOL CHashBase::bEgal(uintptr_t nCle1, uintptr_t nCle2) const { return nCle1 == nCle2; }

BOOL CHashBase::bAjoute(uintptr_t nCle, uintptr_t nValeur) {
    if (m_nAlveoles == 0) return FALSE;
    CListeDeBuffer* pListe = pAlveole(nCle);
    int nAvant = pListe->nGetNombre();
    stPAIRE paire{nCle, nValeur};
    pListe->vInsere(&paire, TRUE);
    // An unchanged list count is how a failed insertion is detected.
    if (pListe->nGetNombre() == nAvant) return FALSE;
    m_nNombre++;
    return TRUE;
}

BOOL CHashBase::bCherche(uintptr_t nCle, uintptr_t* pValeur) {
    if (m_nAlveoles == 0) return FALSE;
    CListeDeBuffer* pListe = pAlveole(nCle);
    for (void* p = pListe->pPositionne(0); p != nullptr; pListe->vAvance(), p = pListe->pGetCourant()) {
        const auto* pPaire = static_cast<const stPAIRE*>(p);
        if (bEgal(pPaire->nCle, nCle)) {
            if (pValeur != nullptr) *pValeur = pPaire->nValeur;
            // Returning here leaves the cursor on the match, so the next bAjoute in this bucket
            // inserts before it.
            return TRUE;
        }
    }
    return FALSE;
}

// ---- CTIterateurHTable

CTIterateurHTable::CTIterateurHTable(const CHashBase& clTable)
    : CHashBase(0), m_nNbAlveolesTable(clTable.m_nAlveoles), m_pTable(&clTable) {
    vAlveoleSuivante();
    m_bSaute = TRUE;
}

// With 3 buckets and only bucket 1 filled, the index goes from -1 to 0, stops at 1, then ends at
// 3; later calls stay ended.
void CTIterateurHTable::vAlveoleSuivante() {
    while (m_nAlveole < LONG(m_nNbAlveolesTable)) {
        m_nAlveole++;
        if (m_nAlveole >= LONG(m_nNbAlveolesTable)) break;
        const CListeDeBuffer& clListe = m_pTable->m_pAlveoles[m_nAlveole];
        if (clListe.bVide()) continue;
        m_clCopie.vCopieEtat(clListe);
        m_clCopie.pPositionne(0);
        return;
    }
    // Ended: a copy without cursor.
    m_clCopie.vVide();
}

void CTIterateurHTable::vSuivant() {
    if (m_bSaute) {
        m_bSaute = FALSE;
        return;
    }
    if (m_clCopie.pGetCourant() != nullptr) {
        m_clCopie.vAvance();
        if (m_clCopie.pGetCourant() != nullptr) return;
    }
    vAlveoleSuivante();
}

// ---- CHashCompString

DWORD CHashCompString::dwHashVue(stVUE v) {
    DWORD h = 5381;
    if (v.n < 0) {
        for (const char16_t* p = v.p; *p != 0; p++) h = h * 33 + DWORD(*p);
    } else {
        for (int64_t i = 0; i < v.n; i++) h = h * 33 + DWORD(v.p[i]);
    }
    return h;
}

bool CHashCompString::bEgalVues(stVUE a, stVUE b) {
    if (a.n >= 0 && b.n >= 0) return a.n == b.n && std::memcmp(a.p, b.p, size_t(a.n) * sizeof(char16_t)) == 0;
    if (a.n < 0 && b.n < 0) {
        const char16_t* p = a.p;
        const char16_t* q = b.p;
        while (*p != 0 && *p == *q) p++, q++;
        return *p == *q;
    }
    if (a.n < 0) std::swap(a, b);
    // a counted, b up to its NUL: b must hold a's units and end right there.
    for (int64_t i = 0; i < a.n; i++)
        if (b.p[i] != a.p[i] || b.p[i] == 0) return false;
    // For "ab" against "abc" the loop passes, but b.p[2] is 'c', so they differ.
    return b.p[a.n] == 0;
}
