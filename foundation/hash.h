// Two hash tables of different make.
//
// CHashBase / CTHashTable<V, K>: a fixed number of buckets, each a CListeDeBuffer of
// {key, value} word pairs, hash and equality as virtual operations; CTIterateurHTable walks
// it. Keys and values are pointer-sized words the table neither copies deeply nor releases.
//
// CTemplateHashTable<K, V, Policy>: open hashing over a pool of records linked by record
// numbers (1-based, 0 = none), sizes from gtabNombresPremiers, growth only when every record
// is used (load at most one half), no removal. Keys and values are C++ objects: copied in,
// destroyed with the table.
//
//   CTemplateHashTableChaine<CXYStringW, int> t(8);   // 17 buckets, 8 records
//   t.bAjoute(CXYStringW(u"k"), 1);
//   if (int* p = t.pCherche(u"k")) ...                  // a wide text looks a string key up
//
// Neither table is guarded: a user shared between threads holds its own lock.
#pragma once
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>
#include <utility>

#include "foundation/heap.h"
#include "foundation/liste.h"
#include "foundation/types.h"
#include "foundation/xystring.h"

// ---- Fixed buckets of word pairs

class CHashBase {
public:
    struct stPAIRE {
        uintptr_t nCle;
        uintptr_t nValeur;
    };

    // A bucket array that cannot be had leaves a table of 0 buckets, which stores nothing.
    explicit CHashBase(UINT nAlveoles);
    CHashBase(const CHashBase&) = delete;
    CHashBase& operator=(const CHashBase&) = delete;
    // Empties and frees the buckets; what keys and values point at is the derived class's.
    virtual ~CHashBase();
    // Defaults: the key word itself (low 32 bits), and equality of the words.
    virtual DWORD dwHash(uintptr_t nCle) const;
    virtual BOOL bEgal(uintptr_t nCle1, uintptr_t nCle2) const;

    // Inserts before the cursor of the key's bucket, without looking for an equal key.
    // FALSE when nothing was stored (no bucket, or no memory for the node).
    BOOL bAjoute(uintptr_t nCle, uintptr_t nValeur);
    void vAjoute(uintptr_t nCle, uintptr_t nValeur) { bAjoute(nCle, nValeur); }
    // First equal key of its bucket from the bucket's first entry; the value goes through
    // pValeur when given. The output is untouched when nothing matches.
    BOOL bCherche(uintptr_t nCle, uintptr_t* pValeur);

    UINT nGetNbAlveoles() const { return m_nAlveoles; }
    int nGetNombre() const { return m_nNombre; }

    // A key or value as its pair word, and back (the low bytes of the word).
    template <class T> static uintptr_t nMot(T x) {
        uintptr_t n = 0;
        std::memcpy(&n, &x, sizeof(T));
        return n;
    }
    template <class T> static T deMot(uintptr_t n) {
        T x;
        std::memcpy(&x, &n, sizeof(T));
        return x;
    }

protected:
    friend class CTIterateurHTable;
    CListeDeBuffer* pAlveole(uintptr_t nCle) const { return &m_pAlveoles[dwHash(nCle) % m_nAlveoles]; }

    UINT m_nAlveoles = 0;
    CListeDeBuffer* m_pAlveoles = nullptr;
    LONG m_nNombre = 0;
};

// Typed face: K and V are pointers or small scalars stored as the pair's words. A derived
// class fills dwHash (K) and bEgal (K, K).
template <class V, class K> class CTHashTable : public CHashBase {
    static_assert(std::is_trivially_copyable_v<K> && sizeof(K) <= sizeof(uintptr_t));
    static_assert(std::is_trivially_copyable_v<V> && sizeof(V) <= sizeof(uintptr_t));
    static_assert(!std::is_same_v<K, uintptr_t>, "the typed hash would collide with the word one");

public:
    explicit CTHashTable(UINT nAlveoles) : CHashBase(nAlveoles) {}

    virtual DWORD dwHash(K cle) const = 0;
    virtual BOOL bEgal(K cle1, K cle2) const = 0;

    BOOL bAjoute(K cle, V valeur) { return CHashBase::bAjoute(nMot(cle), nMot(valeur)); }
    void vAjoute(K cle, V valeur) { CHashBase::bAjoute(nMot(cle), nMot(valeur)); }
    BOOL bCherche(K cle, V* pValeur = nullptr) {
        uintptr_t n = 0;
        if (!CHashBase::bCherche(nMot(cle), &n)) return FALSE;
        if (pValeur != nullptr) *pValeur = deMot<V>(n);
        return TRUE;
    }

private:
    DWORD dwHash(uintptr_t nCle) const final { return dwHash(deMot<K>(nCle)); }
    BOOL bEgal(uintptr_t nCle1, uintptr_t nCle2) const final { return bEgal(deMot<K>(nCle1), deMot<K>(nCle2)); }
};

// Visits every entry of a CHashBase, bucket by bucket. It walks a copy of each bucket's list
// state, so lookups in the table (which move the buckets' cursors) do not disturb it;
// entries added while it runs may or may not be visited. The table must outlive it.
//
//   CTIterateurHTable it(table);
//   while (it.bSuivant()) use(it.cle<LOGFONTW*>(), it.valeur<IPolice*>());
class CTIterateurHTable : public CHashBase {
public:
    // Stands on the first entry with the skip flag set, so the first vSuivant keeps it.
    explicit CTIterateurHTable(const CHashBase& clTable);

    void vSuivant();
    // vSuivant, then whether an entry is current.
    BOOL bSuivant() {
        vSuivant();
        return !bFin();
    }
    bool bFin() const { return m_clCopie.pGetCourant() == nullptr; }
    // The current pair; null once the walk has ended.
    const stPAIRE* pGetCourant() const { return static_cast<const stPAIRE*>(m_clCopie.pGetCourant()); }
    template <class K> K cle() const { return deMot<K>(pGetCourant()->nCle); }
    template <class V> V valeur() const { return deMot<V>(pGetCourant()->nValeur); }

private:
    // Moves to the first node of the next non-empty bucket, or to the end.
    void vAlveoleSuivante();

    LONG m_nAlveole = -1;
    UINT m_nNbAlveolesTable;
    CListeDeBuffer m_clCopie{sizeof(stPAIRE)};
    BOOL m_bSaute = FALSE;
    const CHashBase* m_pTable;
};

// ---- Open table over a record pool

// The table sizes, in order; a table of size s holds s / 2 records.
constexpr int kNbNombresPremiers = 29;
inline constexpr DWORD gtabNombresPremiers[kNbNombresPremiers] = {
    17,       53,        97,        193,       389,       769,        1543,       3079,
    6151,     12289,     24593,     49157,     98317,     196613,     393241,     786433,
    1572869,  3145739,   6291469,   12582917,  25165843,  50331653,   100663319,  201326611,
    402653189, 805306457, 1610612741, 3221225473u, 4294967291u,
};
static_assert(std::size(gtabNombresPremiers) == 29);
static_assert(gtabNombresPremiers[0] == 17 && gtabNombresPremiers[1] == 53 && gtabNombresPremiers[9] == 12289);
static_assert(gtabNombresPremiers[28] == 4294967291u);
static_assert(
    [] {
        for (int i = 1; i < kNbNombresPremiers; i++)
            if (gtabNombresPremiers[i] <= gtabNombresPremiers[i - 1]) return false;
        return true;
    }(),
    "sizes only grow");
// Most entries a table can be made for (half the largest size).
constexpr int kMaxEntreesHashTable = 2147483645;
static_assert(kMaxEntreesHashTable == gtabNombresPremiers[kNbNombresPremiers - 1] / 2);

// Wide-text keys: CXYStringW, or NUL-terminated char16_t texts (null reads as empty). A
// CXYStringW counts its own length; a bare text ends at its NUL.
struct CHashCompString {
    struct stVUE {
        const char16_t* p;
        int64_t n; // -1: up to the NUL
    };
    static stVUE vue(const char16_t* psz) { return {psz != nullptr ? psz : u"", -1}; }
    static stVUE vue(const CXYStringW& s) { return {s.psz(), s.nLongueur()}; }

    // h = 5381, then h * 33 + unit for every UTF-16 unit, unsigned 32-bit.
    static DWORD dwHashVue(stVUE v);
    static bool bEgalVues(stVUE a, stVUE b);

    template <class A> static DWORD dwHash(const A& a) { return dwHashVue(vue(a)); }
    template <class A, class B> static bool bEgal(const A& a, const B& b) { return bEgalVues(vue(a), vue(b)); }
};

// 32-bit keys (integers, enumerations): the key is its own hash.
struct CHashCompValue {
    template <class A> static DWORD dwHash(const A& a) {
        static_assert(sizeof(A) <= 4, "32-bit keys");
        return static_cast<DWORD>(a);
    }
    template <class A, class B> static bool bEgal(const A& a, const B& b) {
        return static_cast<DWORD>(a) == static_cast<DWORD>(b);
    }
};

template <class K, class V, class P> class CTemplateHashTable {
public:
    // Made for n entries: the first size s with s / 2 >= n (no pool and no buckets for 0).
    explicit CTemplateHashTable(int n = 0) { vInitialise(n); }
    CTemplateHashTable(const CTemplateHashTable&) = delete;
    CTemplateHashTable& operator=(const CTemplateHashTable&) = delete;
    // Destroys the key and value of every used record, then frees the pool and the buckets.
    virtual ~CTemplateHashTable() { vLibere(); }

    // Empties the table, then sizes it for n entries starting at the current size index.
    // n beyond kMaxEntreesHashTable, or memory refused, leaves it as made for 0 entries.
    void vInitialise(int n);

    // Adds a record at the head of its bucket's chain without looking for an equal key, so
    // a lookup finds the newest one. Grows first when every record is used; FALSE (nothing
    // added) when growing fails.
    template <class KA, class VA> BOOL bAjoute(KA&& cle, VA&& valeur);

    // The value of the newest record whose key equals (policy), null when none.
    template <class KL> V* pCherche(const KL& cle) const;

    // Relinks every used record, in record order, at the head of its bucket's chain.
    virtual void vRedistribue();
    // Moves to the next size, keeping the records; FALSE (table unchanged) when there is no
    // next size or memory is refused.
    BOOL bAgrandit();

    // Calls f(const K&, V&) for every entry in record order (oldest first). f may add:
    // the walk ends at the entries that were there when it began.
    template <class F> void vParcourt(F&& f);

    int nGetNombre() const { return int(m_nNombre); }
    DWORD nGetNbAlveoles() const { return m_nAlveoles; }
    DWORD nGetCapacite() const { return m_nCapacite; }
    int nGetIndexTaille() const { return m_nIndexTaille; }

protected:
    struct stENREG {
        LONG nLien;     // -1 free; else previous record of the chain (0 at its head)
        DWORD nSuivant; // next record of the chain, or of the free chain; 0 at the end
        alignas(K) unsigned char aCle[sizeof(K)];
        alignas(V) unsigned char aValeur[sizeof(V)];
        K& cle() { return *std::launder(reinterpret_cast<K*>(aCle)); }
        V& valeur() { return *std::launder(reinterpret_cast<V*>(aValeur)); }
    };

    stENREG& enreg(DWORD n) const { return m_pEnreg[n - 1]; }
    DWORD& alveole(DWORD dwHash) const { return m_pAlveoles[dwHash % m_nAlveoles]; }
    void vLibere();
    // Chains records nDebut..m_nCapacite (1-based) as free, in order.
    void vChaineLibres(DWORD nDebut);

    stENREG* m_pEnreg = nullptr;
    DWORD* m_pAlveoles = nullptr;
    DWORD m_nCapacite = 0;
    DWORD m_nPremierLibre = 0;
    DWORD m_nAlveoles = 0;
    DWORD m_nNombre = 0;
    LONG m_nIndexTaille = 0;
};

template <class K, class V> class CTemplateHashTableChaine : public CTemplateHashTable<K, V, CHashCompString> {
public:
    using CTemplateHashTable<K, V, CHashCompString>::CTemplateHashTable;
};

template <class K, class V> class CTemplateHashTableKey32 : public CTemplateHashTable<K, V, CHashCompValue> {
public:
    using CTemplateHashTable<K, V, CHashCompValue>::CTemplateHashTable;
};

// ---- CTemplateHashTable

template <class K, class V, class P> void CTemplateHashTable<K, V, P>::vLibere() {
    for (DWORD k = 1; k <= m_nCapacite; k++) {
        stENREG& e = enreg(k);
        if (e.nLien == -1) continue;
        e.cle().~K();
        e.valeur().~V();
    }
    vLibereTas(m_pEnreg);
    vLibereTas(m_pAlveoles);
    m_pEnreg = nullptr;
    m_pAlveoles = nullptr;
    m_nCapacite = m_nPremierLibre = m_nAlveoles = m_nNombre = 0;
}

template <class K, class V, class P> void CTemplateHashTable<K, V, P>::vChaineLibres(DWORD nDebut) {
    for (DWORD k = nDebut; k <= m_nCapacite; k++) {
        enreg(k).nLien = -1;
        enreg(k).nSuivant = k < m_nCapacite ? k + 1 : 0;
    }
    m_nPremierLibre = nDebut <= m_nCapacite ? nDebut : 0;
}

template <class K, class V, class P> void CTemplateHashTable<K, V, P>::vInitialise(int n) {
    vLibere();
    int nIndex = m_nIndexTaille < 0 ? 0 : m_nIndexTaille;
    m_nIndexTaille = -1;
    if (n <= 0 || n > kMaxEntreesHashTable) return;
    while (gtabNombresPremiers[nIndex] / 2 < DWORD(n)) nIndex++;
    DWORD s = gtabNombresPremiers[nIndex];
    auto* pEnreg = static_cast<stENREG*>(pAlloueTas(size_t(s / 2) * sizeof(stENREG)));
    auto* pAlveoles = static_cast<DWORD*>(pAlloueTas(size_t(s) * sizeof(DWORD)));
    if (pEnreg == nullptr || pAlveoles == nullptr) {
        vLibereTas(pEnreg);
        vLibereTas(pAlveoles);
        return;
    }
    std::memset(pAlveoles, 0, size_t(s) * sizeof(DWORD));
    m_pEnreg = pEnreg;
    m_pAlveoles = pAlveoles;
    m_nCapacite = s / 2;
    m_nAlveoles = s;
    m_nIndexTaille = nIndex;
    vChaineLibres(1);
}

template <class K, class V, class P> BOOL CTemplateHashTable<K, V, P>::bAgrandit() {
    if (m_nIndexTaille + 1 >= kNbNombresPremiers) return FALSE;
    DWORD s = gtabNombresPremiers[m_nIndexTaille + 1];
    DWORD nCapacite = s / 2;
    // New blocks rather than reallocation: keys and values are moved as objects. Record
    // numbers stay valid, so the links need no fixing.
    auto* pEnreg = static_cast<stENREG*>(pAlloueTas(size_t(nCapacite) * sizeof(stENREG)));
    auto* pAlveoles = static_cast<DWORD*>(pAlloueTas(size_t(s) * sizeof(DWORD)));
    if (pEnreg == nullptr || pAlveoles == nullptr) {
        vLibereTas(pEnreg);
        vLibereTas(pAlveoles);
        return FALSE;
    }
    for (DWORD k = 1; k <= m_nCapacite; k++) {
        stENREG& a = enreg(k);
        stENREG& b = pEnreg[k - 1];
        b.nLien = a.nLien;
        b.nSuivant = a.nSuivant;
        if (a.nLien == -1) continue;
        ::new (static_cast<void*>(b.aCle)) K(std::move(a.cle()));
        ::new (static_cast<void*>(b.aValeur)) V(std::move(a.valeur()));
        a.cle().~K();
        a.valeur().~V();
    }
    vLibereTas(m_pEnreg);
    vLibereTas(m_pAlveoles);
    m_pEnreg = pEnreg;
    m_pAlveoles = pAlveoles;
    m_nCapacite = nCapacite;
    m_nAlveoles = s;
    m_nIndexTaille++;
    // No removal: the used records are exactly 1..count.
    vChaineLibres(m_nNombre + 1);
    vRedistribue();
    return TRUE;
}

template <class K, class V, class P> void CTemplateHashTable<K, V, P>::vRedistribue() {
    if (m_nAlveoles == 0) return;
    std::memset(m_pAlveoles, 0, size_t(m_nAlveoles) * sizeof(DWORD));
    for (DWORD k = 1; k <= m_nCapacite; k++) {
        stENREG& e = enreg(k);
        if (e.nLien == -1) continue;
        DWORD& nTete = alveole(P::dwHash(e.cle()));
        e.nLien = 0;
        e.nSuivant = nTete;
        if (nTete != 0) enreg(nTete).nLien = LONG(k);
        nTete = k;
    }
}

template <class K, class V, class P>
template <class KA, class VA>
BOOL CTemplateHashTable<K, V, P>::bAjoute(KA&& cle, VA&& valeur) {
    if (m_nPremierLibre == 0 && !bAgrandit()) return FALSE;
    DWORD k = m_nPremierLibre;
    stENREG& e = enreg(k);
    m_nPremierLibre = e.nSuivant;
    ::new (static_cast<void*>(e.aCle)) K(std::forward<KA>(cle));
    ::new (static_cast<void*>(e.aValeur)) V(std::forward<VA>(valeur));
    DWORD& nTete = alveole(P::dwHash(e.cle()));
    e.nLien = 0;
    e.nSuivant = nTete;
    if (nTete != 0) enreg(nTete).nLien = LONG(k);
    nTete = k;
    m_nNombre++;
    return TRUE;
}

template <class K, class V, class P>
template <class KL>
V* CTemplateHashTable<K, V, P>::pCherche(const KL& cle) const {
    if (m_nNombre == 0 || m_nAlveoles == 0) return nullptr;
    DWORD k = alveole(P::dwHash(cle));
    // A chain never holds more records than the table; the bound keeps a damaged link
    // from looping.
    for (DWORD nPas = 0; k != 0 && k <= m_nCapacite && nPas < m_nNombre; nPas++) {
        stENREG& e = enreg(k);
        if (P::bEgal(e.cle(), cle)) return &e.valeur();
        k = e.nSuivant;
    }
    return nullptr;
}

template <class K, class V, class P>
template <class F>
void CTemplateHashTable<K, V, P>::vParcourt(F&& f) {
    DWORD n = m_nNombre;
    for (DWORD k = 1; k <= n; k++) {
        stENREG& e = enreg(k); // fetched again each time: f may have grown the pool
        f(static_cast<const K&>(e.cle()), e.valeur());
    }
}
