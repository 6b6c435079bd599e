/*
 * Implements reference-counted, copy-on-write strings of 8-bit or 16-bit units, a byte buffer on
 * the same blocks, and a text-to-double conversion. A string or buffer holds one pointer to its
 * data; the count, byte length, capacity and flags sit in a header just before that data. Copies
 * share the block, and editing code first obtains a block of its own, writes the text, records its
 * length with two zero bytes after it, then lets the old block go. Blocks come from the global
 * gpAllocateurChaine, which must be set before the first allocation. Functions with an int error
 * result answer 0 on success.
 */
#include "foundation/xystring.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/format.h"
#include "foundation/heap.h"
#include "foundation/services.h"
#include "foundation/texte.h"
#include "platform/win/codepage.h"

namespace {

// The count is a plain LONG in the header, so it is reached through an atomic view; reading or
// writing it directly elsewhere would race with holders on other threads.
std::atomic_ref<LONG> nCompteurDe(stENTETECHAINE* p) { return std::atomic_ref<LONG>(p->nCompteur); }

// Callers check the size first, because the 64-bit byte count is narrowed to int here. No caller
// adds a reference to a fresh block: it simply becomes the holder.
int nAlloueBloc(void** pp, int64_t nOctets) {
    IAllocateurChaine* pAllocateur = gpAllocateurChaine;
    if (pAllocateur == nullptr) return kErreurSansAllocateur;
    *pp = nullptr;
    return pAllocateur->nAlloue(pp, int(nOctets), 0);
}

// Callers pass a local copy of their pointer and store it back only on success, so a failed growth
// leaves the string or buffer pointing where it did.
int nRealloueBloc(void** pp, int64_t nOctets) {
    IAllocateurChaine* pAllocateur = gpAllocateurChaine;
    if (pAllocateur == nullptr) return kErreurSansAllocateur;
    return pAllocateur->nRealloue(pp, int(nOctets), 0);
}

// Drops one reference and answers how many remain; the holder that brings the count to 0 frees the
// block. A null pointer also answers 0, so that result alone does not mean a block was freed.
LONG nLibereBloc(void* p) {
    if (p == nullptr) return 0;
    auto* pEntete = reinterpret_cast<stENTETECHAINE*>(static_cast<char*>(p) - sizeof(stENTETECHAINE));
    LONG n = nCompteurDe(pEntete).fetch_sub(1) - 1;
    if (n == 0 && gpAllocateurChaine != nullptr) gpAllocateurChaine->vLibere(p);
    return n;
}

// The header is found by stepping back from the text, so p must be the start of a block's data,
// never a pointer into the middle of it.
void vPrendReference(void* p) {
    if (p == nullptr) return;
    auto* pEntete = reinterpret_cast<stENTETECHAINE*>(static_cast<char*>(p) - sizeof(stENTETECHAINE));
    nCompteurDe(pEntete).fetch_add(1);
}

template <class T> int nLongueurDe(const T* psz) {
    if constexpr (sizeof(T) == 1)
        return nLongueurA(psz);
    else
        return nLongueurW(psz);
}

// Length up to the first zero, looking at no more than n units; the formatting methods use it to
// set the length from what was really written.
template <class T> int nLongueurMax(const T* p, int n) {
    int i = 0;
    while (i < n && p[i] != 0) i++;
    return i;
}

// First occurrence of s (ns > 0 units) in p[nDebut, n), or -1.
template <class T> int nTrouve(const T* p, int n, const T* s, int ns, int nDebut) {
    // The sum is made in 64 bits so that a large start position cannot overflow. A pattern longer
    // than what remains is refused here, which keeps nDernier from being negative below.
    if (ns <= 0 || nDebut < 0 || int64_t(nDebut) + ns > n) return -1;
    // Last index where the pattern can still start: with n = 10 and ns = 3 it is 7, and the
    // comparison then reads units 7 to 9.
    int nDernier = n - ns;
    if constexpr (sizeof(T) == 1) {
        const T* q = p + nDebut;
        while (q <= p + nDernier) {
            // memchr jumps to the next possible first unit and looks only at valid starts, hence
            // the + 1 that includes nDernier itself. The rest of the pattern is compared only
            // there.
            q = static_cast<const T*>(std::memchr(q, s[0], size_t(p + nDernier - q) + 1));
            if (q == nullptr) return -1;
            if (std::memcmp(q + 1, s + 1, size_t(ns - 1)) == 0) return int(q - p);
            q++;
        }
        return -1;
    } else {
        for (int i = nDebut; i <= nDernier; i++)
            if (p[i] == s[0] && std::memcmp(p + i + 1, s + 1, size_t(ns - 1) * sizeof(T)) == 0) return i;
        return -1;
    }
}

int64_t nMesure(const char* pszFormat, va_list args) { return nLongueurFormatA(pszFormat, args); }
int64_t nMesure(const char16_t* pszFormat, va_list args) { return nLongueurFormatW(pszFormat, args); }
int64_t nEcrit(char* p, size_t n, const char* pszFormat, va_list args) { return nFormateA(p, n, pszFormat, args); }
int64_t nEcrit(char16_t* p, size_t n, const char16_t* pszFormat, va_list args) {
    return nFormateW(p, n, pszFormat, args);
}

} // namespace

// ---- Block helpers

template <class T> int CXYString<T>::nNouveauBloc(T** pp, int64_t nUnites) {
    if (bTailleRefusee(nUnites)) return kErreurTaille;
    void* pv = nullptr;
    int nErreur = nAlloueBloc(&pv, nUnites * int64_t(sizeof(T)));
    if (nErreur != 0) return nErreur;
    *pp = static_cast<T*>(pv);
    return 0;
}

// The header keeps the length in bytes: 3 units of 16 bits give 6. Every change of text must end
// here, since the length is read from the header and not found by scanning.
template <class T> void CXYString<T>::vTermineBloc(T* p, int64_t n) {
    pEnteteDe(p)->nLongueur = DWORD(n * int64_t(sizeof(T)));
    // Two zero bytes after the text whatever the width; the allocator leaves room for them.
    char* pFin = reinterpret_cast<char*>(p + n);
    pFin[0] = 0;
    pFin[1] = 0;
}

// Reads the header without a null test, so callers make sure there is a block first.
template <class T> bool CXYString<T>::bPartage() const { return nCompteurDe(pEntete()).load() >= 2; }

// Tells whether p points into this string's own block. The capacity is in bytes, and the 2 added
// covers the zero bytes after it, so a pointer to the terminator of a full block counts as inside.
template <class T> bool CXYString<T>::bDansBloc(const T* p) const {
    if (m_psz == nullptr || p == nullptr) return false;
    auto n = reinterpret_cast<uintptr_t>(p);
    auto nDebut = reinterpret_cast<uintptr_t>(m_psz);
    return n >= nDebut && n < nDebut + pEntete()->nCapacite + 2;
}

// Takes over the reference the caller holds on p without adding one. Passing a block that another
// string still holds needs a vPrendReference first, as vPartage does.
template <class T> void CXYString<T>::vPrend(T* p) {
    T* pAncien = m_psz;
    m_psz = p;
    nLibereDonnees(pAncien);
}

template <class T> void CXYString<T>::vEfface(DWORD dwFlag) {
    if (m_psz != nullptr) pEntete()->dwFlags &= ~dwFlag;
}

// ---- Sharing

template <class T> CXYString<T>::CXYString(const T* psz) { nAffecteN(psz, -1); }

template <class T> CXYString<T>::CXYString(const CXYString& cl) : m_psz(cl.m_psz) { vPrendReference(m_psz); }

// The source is emptied before the old block is released, and the reference moves without touching
// the count. Without the self test, a string moved onto itself would go through that hand-over for
// nothing.
template <class T> CXYString<T>& CXYString<T>::operator=(CXYString&& cl) noexcept {
    if (this != &cl) {
        T* p = cl.m_psz;
        cl.m_psz = nullptr;
        vPrend(p);
    }
    return *this;
}

template <class T> int CXYString<T>::nCompteur() const {
    return m_psz != nullptr ? nCompteurDe(pEntete()).load() : 0;
}

// Lengths are compared first, and for two empty texts memcmp is not called, so a string without a
// block equals one whose block has length 0.
template <class T> bool CXYString<T>::operator==(const CXYString& cl) const {
    int n = nLongueur();
    return n == cl.nLongueur() && (n == 0 || std::memcmp(m_psz, cl.m_psz, size_t(n) * sizeof(T)) == 0);
}

template <class T> bool CXYString<T>::operator==(const T* psz) const {
    int n = nLongueur();
    return n == nLongueurDe(psz) && (n == 0 || std::memcmp(m_psz, psz, size_t(n) * sizeof(T)) == 0);
}

// pTexte must be the start of a counted block, such as one given by pAbandonne. A reference is
// added here, so the caller keeps its own and must still release it.
template <class T> void CXYString<T>::vPartageBloc(T* pTexte) {
    if (pTexte == m_psz) return;
    vPrendReference(pTexte);
    vPrend(pTexte);
}

// The reference goes to the caller with the pointer; the count does not change, and nLibereDonnees
// must be called later to give it back.
template <class T> T* CXYString<T>::pAbandonne() {
    T* p = m_psz;
    m_psz = nullptr;
    return p;
}

template <class T> LONG CXYString<T>::nLibereDonnees(T* pTexte) { return nLibereBloc(pTexte); }

template <class T> void CXYString<T>::vVide() {
    T* p = m_psz;
    m_psz = nullptr;
    nLibereDonnees(p);
}

template <class T> void CXYString<T>::vPartage(const CXYString& cl) {
    if (&cl == this || cl.m_psz == m_psz) return;
    vPrendReference(cl.m_psz);
    vPrend(cl.m_psz);
}

// ---- Assignment

template <class T> int CXYString<T>::nAffecteN(const T* psz, int n) {
    if (n == -1) n = nLongueurDe(psz);
    if (n <= 0 || psz == nullptr) {
        vVide();
        return 0;
    }
    if (bTailleRefusee(n)) return kErreurTaille;
    if (bDansBloc(psz)) {
        // Part of our own text: the block may move or go.
        std::basic_string<T> sCopie(psz, size_t(n));
        // The second call ends the recursion, because the temporary copy lies outside the block.
        return nAffecteN(sCopie.data(), n);
    }
    int64_t nOctets = int64_t(n) * int64_t(sizeof(T));
    if (m_psz != nullptr && !bPartage()) {
        if (pEntete()->nCapacite < nOctets) {
            void* pv = m_psz;
            int nErreur = nRealloueBloc(&pv, nOctets);
            if (nErreur != 0) return nErreur;
            m_psz = static_cast<T*>(pv);
        }
        vEfface(kFlagMarqueurFin); // a new text carries no marker of the old one
        std::memcpy(m_psz, psz, size_t(nOctets));
        vTermineBloc(m_psz, n);
        return 0;
    }
    T* p = nullptr;
    int nErreur = nNouveauBloc(&p, n);
    if (nErreur != 0) return nErreur;
    std::memcpy(p, psz, size_t(nOctets));
    vTermineBloc(p, n);
    vPrend(p);
    return 0;
}

// Gives the string a new block with room for n units and copies at most n units of pSource. With n
// = 10 and nCompte = 4 the length is 4 and 6 units stay spare; without a source the text is empty.
// A request for 0 changes nothing, so it does not empty the string.
template <class T> int CXYString<T>::nAlloue(int n, const T* pSource, int nCompte) {
    if (n == 0) return 0;
    T* p = nullptr;
    int nErreur = nNouveauBloc(&p, n);
    if (nErreur != 0) return nErreur;
    if (nCompte > n) nCompte = n;
    if (pSource != nullptr && nCompte > 0) {
        std::memcpy(p, pSource, size_t(nCompte) * sizeof(T));
        vTermineBloc(p, nCompte);
    } else {
        vTermineBloc(p, 0);
    }
    vPrend(p); // the old block, if any, goes after the copy
    return 0;
}

// Checks neither room nor sharing: the appending methods call nReserve first. The text ends right
// after the copied units, so anything that stood beyond them is cut off.
template <class T> void CXYString<T>::vCopieA(const T* pSource, int nCompte, int nPosition) {
    if (pSource == nullptr || m_psz == nullptr) return;
    std::memmove(m_psz + nPosition, pSource, size_t(nCompte) * sizeof(T));
    vTermineBloc(m_psz, int64_t(nPosition) + nCompte);
}

// ---- Room and length

template <class T> int CXYString<T>::nReserve(int n) {
    if (bTailleRefusee(n)) return kErreurTaille;
    if (m_psz == nullptr) return nAssureCapacite(n);
    int64_t nOctets = int64_t(n) * int64_t(sizeof(T));
    if (bPartage()) {
        // Let go first: on failure the string is left empty.
        T* pAncien = m_psz;
        m_psz = nullptr;
        T* p = nullptr;
        int nErreur = nNouveauBloc(&p, n);
        if (nErreur == 0) {
            int nGarde = int(pEnteteDe(pAncien)->nLongueur / sizeof(T));
            if (nGarde > n) nGarde = n;
            std::memcpy(p, pAncien, size_t(nGarde) * sizeof(T));
            vTermineBloc(p, nGarde);
            // The flags are part of the value, so the private copy carries them along; callers
            // that change the text clear the end marker afterwards.
            pEnteteDe(p)->dwFlags = pEnteteDe(pAncien)->dwFlags;
            m_psz = p;
        }
        nLibereDonnees(pAncien);
        return nErreur;
    }
    if (pEntete()->nCapacite < nOctets) {
        void* pv = m_psz;
        int nErreur = nRealloueBloc(&pv, nOctets);
        if (nErreur != 0) return nErreur;
        m_psz = static_cast<T*>(pv);
    }
    return 0;
}

// A null string gets an empty terminated block here, ready to be written into. This method and
// nReserve call each other, but only for opposite cases, null or not, so the calls cannot loop.
template <class T> int CXYString<T>::nAssureCapacite(int n) {
    if (m_psz != nullptr) return nReserve(n);
    T* p = nullptr;
    int nErreur = nNouveauBloc(&p, n);
    if (nErreur != 0) return nErreur;
    vTermineBloc(p, 0);
    m_psz = p;
    return 0;
}

// Sets the length after text was written straight into the block. It is held to the capacity so
// that the terminator stays inside the room allotted; 0 or less releases the block.
template <class T> void CXYString<T>::vFixeLongueur(int n) {
    if (m_psz == nullptr) return;
    if (n <= 0) {
        vVide();
        return;
    }
    if (n > nCapacite()) n = nCapacite();
    vTermineBloc(m_psz, n);
}

// Asking for exactly the current length copies a shared block whole; a block held alone already
// has that room and stays as it is.
template <class T> int CXYString<T>::nDetache() { return m_psz == nullptr ? 0 : nReserve(nLongueur()); }

// ---- Appending

template <class T> int CXYString<T>::nAjouteN(const T* psz, int n) {
    if (n <= 0 || psz == nullptr) return 0;
    if (m_psz == nullptr) return nAffecteN(psz, n);
    int nLong = nLongueur();
    int64_t nTotal = int64_t(nLong) + n;
    if (bTailleRefusee(nTotal)) return kErreurTaille;
    // The copy is made before nReserve, which may move or release the block that psz points into.
    if (bDansBloc(psz)) {
        std::basic_string<T> sCopie(psz, size_t(n));
        return nAjouteN(sCopie.data(), n);
    }
    int nErreur = nReserve(int(nTotal));
    if (nErreur != 0) return nErreur;
    vEfface(kFlagMarqueurFin);
    vCopieA(psz, n, nLong);
    return 0;
}

template <class T> int CXYString<T>::nAjoute(const T* psz) {
    if (psz == nullptr) return 0;
    return nAjouteN(psz, nLongueurDe(psz));
}

template <class T> int CXYString<T>::nAjouteChaine(const CXYString& cl) {
    int nAutre = cl.nLongueur();
    if (nAutre == 0) return 0;
    // An empty target just takes a reference on the other block, so no text is copied and the end
    // marker comes with it.
    if (m_psz == nullptr) {
        vPartage(cl);
        return 0;
    }
    // The temporary raises the count to at least 2, so nReserve in the inner call builds a new
    // block while the temporary keeps the source text readable.
    if (&cl == this) {
        CXYString clCopie(cl); // keeps the text alive while this string detaches
        return nAjouteChaine(clCopie);
    }
    int nLong = nLongueur();
    int64_t nTotal = int64_t(nLong) + nAutre;
    if (bTailleRefusee(nTotal)) return kErreurTaille;
    DWORD dwMarque = cl.dwFlags() & kFlagMarqueurFin;
    int nErreur = nReserve(int(nTotal));
    if (nErreur != 0) return nErreur;
    vCopieA(cl.m_psz, nAutre, nLong);
    // The end of the result is the end of the appended text, so its marker replaces this string's
    // own; the other flags are kept.
    pEntete()->dwFlags = (pEntete()->dwFlags & ~kFlagMarqueurFin) | dwMarque;
    return 0;
}

template <class T> void CXYString<T>::vSetMarqueurFin(bool bMarque) {
    if (m_psz == nullptr) return;
    // The flags belong to the value: a shared block is copied first.
    if (bPartage() && nDetache() != 0) return;
    if (m_psz == nullptr) return;
    if (bMarque)
        pEntete()->dwFlags |= kFlagMarqueurFin;
    else
        pEntete()->dwFlags &= ~kFlagMarqueurFin;
}

// ---- Cutting and trimming

template <class T> int CXYString<T>::nTronque(int n) {
    int nLong = nLongueur();
    if (m_psz == nullptr || n < 0 || n >= nLong) return 0;
    if (n == 0) {
        vVide();
        return 0;
    }
    if (bPartage()) {
        T* p = nullptr;
        int nErreur = nNouveauBloc(&p, n);
        if (nErreur != 0) return nErreur;
        std::memcpy(p, m_psz, size_t(n) * sizeof(T));
        vTermineBloc(p, n);
        vPrend(p);
        return 0;
    }
    vEfface(kFlagMarqueurFin);
    vTermineBloc(m_psz, n);
    return 0;
}

template <class T> void CXYString<T>::vSupprimeCaractereFin(T c) {
    int n = nLongueur();
    while (n > 0 && m_psz[n - 1] == c) n--;
    nTronque(n);
}

// Removes the run of c at each end and leaves those inside: with x, "xxaxbx" first becomes "axbx",
// then "axb". If the copy for the front part fails, the text stays untouched.
template <class T> void CXYString<T>::vSupprimeCaractere(T c) {
    int nLong = nLongueur();
    int nDebut = 0;
    while (nDebut < nLong && m_psz[nDebut] == c) nDebut++;
    if (nDebut == nLong) {
        vVide();
        return;
    }
    if (nDebut > 0) {
        CXYString clFin;
        if (nExtraitFin(clFin, nDebut) != 0) return;
        *this = static_cast<CXYString&&>(clFin);
    }
    vSupprimeCaractereFin(c);
}

template <class T>
void CXYString<T>::vSupprimeEspaces(bool bGardeInsecable) requires std::same_as<T, char16_t> {
    if constexpr (std::same_as<T, char16_t>) {
        // The no-break space (0xA0) can be spared on request, and then it also stops the trimming
        // at that point.
        auto bBlanc = [bGardeInsecable](char16_t c) { return bEstEspaceW(c) && !(bGardeInsecable && c == 0xA0); };
        int nLong = nLongueur();
        int nDebut = 0;
        while (nDebut < nLong && bBlanc(m_psz[nDebut])) nDebut++;
        int nFin = nLong;
        while (nFin > nDebut && bBlanc(m_psz[nFin - 1])) nFin--;
        if (nFin == nDebut) {
            vVide();
            return;
        }
        // With nothing to remove in front, a cut at the end is enough and a block held alone is
        // kept. Otherwise the middle is copied to a new string, which replaces this one only if
        // the copy succeeded.
        if (nDebut == 0) {
            nTronque(nFin);
            return;
        }
        CXYString cl;
        if (cl.nAffecteN(m_psz + nDebut, nFin - nDebut) == 0) *this = static_cast<CXYString&&>(cl);
    }
}

// A position outside the text is no error: the output becomes empty and the answer is 0. The
// output is also emptied when the allocation fails, so only the answer tells the two apart.
template <class T> int CXYString<T>::nExtraitFin(CXYString& clSortie, int nPosition) const {
    int nLong = nLongueur();
    CXYString cl;
    int nErreur = 0;
    if (nPosition >= 0 && nPosition < nLong) nErreur = cl.nAffecteN(m_psz + nPosition, nLong - nPosition);
    clSortie = static_cast<CXYString&&>(cl); // built aside: the output may be this string
    return nErreur;
}

// An allocation failure is not reported here; the result is then an empty string.
template <class T> CXYString<T> CXYString<T>::sFin(int nPosition) const {
    CXYString cl;
    nExtraitFin(cl, nPosition);
    return cl;
}

// ---- Searching and comparing

template <class T> int CXYString<T>::nCherche(const T* psz, int n, int nDebut) const {
    if (psz == nullptr) return -1;
    return nTrouve(m_psz, nLongueur(), psz, n, nDebut);
}

template <class T> int CXYString<T>::nCompare(const T* psz) const {
    int n1 = nLongueur();
    int n2 = nLongueurDe(psz);
    int n = n1 < n2 ? n1 : n2;
    int r = n > 0 ? std::memcmp(m_psz, psz, size_t(n) * sizeof(T)) : 0;
    if (r != 0) return r < 0 ? -1 : 1;
    // When the common part is equal, the shorter text comes first: "ab" against "abc" gives -1.
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

template <class T> BOOL CXYString<T>::bExtraitLigne(int n, CXYString& clSortie) const {
    int nLong = nLongueur();
    if (nLong == 0 || n < 0) return FALSE;
    static constexpr T kLf[1] = {T('\n')};
    int nDebut = 0;
    for (int i = 0; i < n; i++) {
        int nSep = nTrouve(m_psz, nLong, kLf, 1, nDebut);
        if (nSep < 0) return FALSE;
        nDebut = nSep + 1;
    }
    int nSep = nDebut < nLong ? nTrouve(m_psz, nLong, kLf, 1, nDebut) : -1;
    int nFin = nSep < 0 ? nLong : nSep;
    CXYString cl;
    if (cl.nAffecteN(m_psz + nDebut, nFin - nDebut) != 0) return FALSE;
    clSortie = static_cast<CXYString&&>(cl);
    return TRUE;
}

// ---- Replacing

template <class T> void CXYString<T>::vRemplaceZone(int nPosition, int nCompte, const T* psz, int n) {
    if (m_psz == nullptr) return;
    if (n == -1) n = nLongueurDe(psz);
    if (psz == nullptr || n < 0) n = 0;
    int nLong = nLongueur();
    if (nPosition < 0 || nPosition >= nLong) return;
    if (nCompte < 0) nCompte = 0;
    if (nCompte > nLong - nPosition) nCompte = nLong - nPosition;
    int64_t nNouveau = int64_t(nLong) - nCompte + n;
    if (nNouveau == 0) {
        vVide();
        return;
    }
    if (bTailleRefusee(nNouveau)) return;
    // Room is made before the new units are copied, and the tail is moved over the block, so a
    // source inside it must be set aside first.
    if (n > 0 && bDansBloc(psz)) {
        std::basic_string<T> sCopie(psz, size_t(n));
        vRemplaceZone(nPosition, nCompte, sCopie.data(), n);
        return;
    }
    // The room asked for is never below the old length, even when the text shrinks: a shared block
    // would otherwise be copied short and the tail lost before it is moved.
    if (nReserve(int(nNouveau > nLong ? nNouveau : nLong)) != 0 || m_psz == nullptr) return;
    // The tail moves before the new units are written, or they could overwrite it. In "abcdef"
    // with position 2, count 3 and "XY", 1 unit goes from index 5 to 4, giving "abXYf" of length
    // 5.
    std::memmove(m_psz + nPosition + n, m_psz + nPosition + nCompte, size_t(nLong - nPosition - nCompte) * sizeof(T));
    if (n > 0) std::memcpy(m_psz + nPosition, psz, size_t(n) * sizeof(T));
    vTermineBloc(m_psz, nNouveau);
}

// Works in two passes, one to count and one to copy. Both resume after each match, so they find
// the same ones: "aa" occurs once in "aaa". Replaced text is not searched again.
template <class T> void CXYString<T>::vRemplaceTout(const T* pszCherche, const T* pszRemplace) {
    int nCherche = nLongueurDe(pszCherche);
    if (m_psz == nullptr || nCherche == 0) return;
    int nRemplace = nLongueurDe(pszRemplace);
    int nLong = nLongueur();
    int64_t nOccurrences = 0;
    for (int i = nTrouve(m_psz, nLong, pszCherche, nCherche, 0); i >= 0;
         i = nTrouve(m_psz, nLong, pszCherche, nCherche, i + nCherche))
        nOccurrences++;
    if (nOccurrences == 0) return;
    // Exact final length: "a,b,c" with "," replaced by "--" gives 5 + 2 * (2 - 1) = 7. The second
    // pass relies on it, since it writes without any bounds test.
    int64_t nResultat = nLong + nOccurrences * (int64_t(nRemplace) - nCherche);
    if (nResultat <= 0) {
        vVide();
        return;
    }
    if (bTailleRefusee(nResultat)) return;
    // Built in a new block: the texts may lie in the old one, which lives until the end.
    T* p = nullptr;
    if (nNouveauBloc(&p, nResultat) != 0) return;
    T* q = p;
    int nDebut = 0;
    for (int i = nTrouve(m_psz, nLong, pszCherche, nCherche, 0); i >= 0;
         i = nTrouve(m_psz, nLong, pszCherche, nCherche, nDebut)) {
        std::memcpy(q, m_psz + nDebut, size_t(i - nDebut) * sizeof(T));
        q += i - nDebut;
        if (nRemplace > 0) std::memcpy(q, pszRemplace, size_t(nRemplace) * sizeof(T));
        q += nRemplace;
        nDebut = i + nCherche;
    }
    // Copies what follows the last match, or nothing when the text ends with one.
    std::memcpy(q, m_psz + nDebut, size_t(nLong - nDebut) * sizeof(T));
    vTermineBloc(p, nResultat);
    vPrend(p);
}

// ---- Formatting: measured exactly, then written once

template <class T> int CXYString<T>::nFormateV(const T* pszFormat, va_list args) {
    if (pszFormat == nullptr) {
        vVide();
        return 0;
    }
    va_list ap;
    va_copy(ap, args);
    int64_t n = nMesure(pszFormat, ap);
    va_end(ap);
    if (n <= 0) {
        vVide();
        return 0;
    }
    // Into a new block: the arguments may point into the current one. A refusal leaves
    // the string as it was.
    T* p = nullptr;
    int nErreur = nNouveauBloc(&p, n);
    if (nErreur != 0) return nErreur;
    va_copy(ap, args);
    // The size passed counts the terminator: its unit falls in the two zero bytes kept after the n
    // units of the block.
    nEcrit(p, size_t(n) + 1, pszFormat, ap);
    va_end(ap);
    // The length stops at the first zero written, so a zero character among the arguments ends the
    // text even if more was measured.
    int nLong = nLongueurMax(p, int(n));
    vTermineBloc(p, nLong);
    vPrend(p);
    // A text that came out empty releases its block, leaving the same null state as the other ways
    // of emptying the string.
    if (nLong == 0) vVide();
    return 0;
}

template <class T> int CXYString<T>::nFormate(const T* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int n = nFormateV(pszFormat, args);
    va_end(args);
    return n;
}

template <class T> int CXYString<T>::nAjouteFormateV(const T* pszFormat, va_list args) {
    if (pszFormat == nullptr) return 0;
    va_list ap;
    va_copy(ap, args);
    int64_t n = nMesure(pszFormat, ap);
    va_end(ap);
    if (n <= 0) return 0;
    if (bTailleRefusee(int64_t(nLongueur()) + n)) return kErreurTaille;
    // Formatted aside, then appended: the arguments may point into this string's block.
    T tabLocal[256];
    std::unique_ptr<T[]> pTas;
    T* p = tabLocal;
    // Up to 255 units plus the terminator fit in the local array; from 256 on, a heap array is
    // used and freed on return.
    if (n + 1 > int64_t(sizeof(tabLocal) / sizeof(T))) {
        pTas.reset(new (std::nothrow) T[size_t(n) + 1]);
        if (pTas == nullptr) return kErreurSansAllocateur;
        p = pTas.get();
    }
    va_copy(ap, args);
    nEcrit(p, size_t(n) + 1, pszFormat, ap);
    va_end(ap);
    return nAjouteN(p, nLongueurMax(p, int(n)));
}

template <class T> int CXYString<T>::nAjouteFormate(const T* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    int n = nAjouteFormateV(pszFormat, args);
    va_end(args);
    return n;
}

// ---- Code pages

template <class T>
int CXYString<T>::nAffecteCodePage(const char16_t* psz, int n, int nExtra, int nCodePage)
    requires std::same_as<T, char>
{
    if constexpr (std::same_as<T, char>) {
        // The old text goes first, so any failure below leaves it lost. nExtra asks for spare
        // units after the converted text, for a caller that will append.
        vVide();
        if (psz == nullptr) return 0;
        if (n == -1) n = nLongueurW(psz);
        if (n <= 0) return 0;
        if (nExtra < 0) nExtra = 0;
        UINT nCp = UINT(nCodePageReel(nCodePage));
        int nTaille = nPlaceMultiOctet(nCp, psz, n);
        T* p = nullptr;
        int nErreur = nNouveauBloc(&p, int64_t(nTaille) + nExtra + 1);
        if (nErreur != 0) return nErreur;
        // A whole document's block is written once, page after page: far fewer faults on
        // fresh memory with large pages.
        if (size_t(nTaille) >= 4 * kGrandePage) vConseilleGrandesPagesDans(p, size_t(nTaille));
        // A zero output size would make the Windows call report the size needed instead of
        // writing, and that number would be taken for a length; hence the test.
        int nEcrit = nTaille > 0 ? WideCharToMultiByte(nCp, 0, psz, n, p, nTaille, nullptr, nullptr) : 0;
        if (nEcrit < 0) nEcrit = 0;
        // nTaille only sizes the block; the length comes from what the conversion wrote.
        vTermineBloc(p, nEcrit);
        m_psz = p;
        return nEcrit == 0 ? kErreurConversion : 0;
    }
    return 0;
}

template <class T> int CXYString<T>::nAffecteAnsi(const char16_t* psz) requires std::same_as<T, char> {
    if constexpr (std::same_as<T, char>) {
        return nAffecteCodePage(psz, -1, 0, kCodePageAnsi);
    }
    return 0;
}

template <class T> int CXYString<T>::nAffecteUTF8(const CXYString<char16_t>& cl) requires std::same_as<T, char> {
    if constexpr (std::same_as<T, char>) {
        return nAffecteCodePage(cl.pszBloc(), cl.nLongueur(), 0, kCodePageUTF8);
    }
    return 0;
}

template <class T>
int CXYString<T>::nAffecteCodePage(const char* psz, int n, int nExtra, int nCodePage)
    requires std::same_as<T, char16_t>
{
    if constexpr (std::same_as<T, char16_t>) {
        // Same course as the narrow form in the other direction: n counts bytes here, while
        // nTaille and nExtra count 16-bit units.
        vVide();
        if (psz == nullptr) return 0;
        if (n == -1) n = nLongueurA(psz);
        if (n <= 0) return 0;
        if (nExtra < 0) nExtra = 0;
        UINT nCp = UINT(nCodePageReel(nCodePage));
        int nTaille = nPlaceUtf16(nCp, psz, n);
        T* p = nullptr;
        int nErreur = nNouveauBloc(&p, int64_t(nTaille) + nExtra + 1);
        if (nErreur != 0) return nErreur;
        int nEcrit = nTaille > 0 ? MultiByteToWideChar(nCp, 0, psz, n, p, nTaille) : 0;
        vTermineBloc(p, nEcrit);
        m_psz = p;
        return nEcrit == 0 ? kErreurConversion : 0;
    }
    return 0;
}

template <class T> CXYString<T>::CXYString(const char16_t* psz, int nCodePage) requires std::same_as<T, char> {
    if constexpr (std::same_as<T, char>) {
        nAffecteCodePage(psz, -1, 0, nCodePage);
    }
}

// nOctets is a byte count, or -1 for a zero-terminated text. A constructor has no answer to give,
// so a failed conversion shows only as an empty string.
template <class T>
CXYString<T>::CXYString(const char* psz, int nCodePage, int nOctets) requires std::same_as<T, char16_t> {
    if constexpr (std::same_as<T, char16_t>) {
        nAffecteCodePage(psz, nOctets, 0, nCodePage);
    }
}

template <class T> CXYString<T>::CXYString(const char* psz, int nOctets) requires std::same_as<T, char16_t> {
    if constexpr (std::same_as<T, char16_t>) {
        nAffecteCodePage(psz, nOctets, 0, kCodePageUTF8);
    }
}

// Constrained members keep their bodies under if constexpr: clang 14 instantiates them
// for both types on the explicit instantiations below.
template class CXYString<char>;
template class CXYString<char16_t>;

// ---- Text to double

double dChaineVersReel(const char16_t* psz) {
    if (psz == nullptr) return 0.0;
    const char16_t* p = psz;
    while (bEstEspaceW(*p)) p++;
    // The sign stays in the text converted: a second sign after it is no number ("+-1" is 0).
    std::string s;
    if (*p == u'+' || *p == u'-') s += char(*p++);
    char16_t c = *p;
    // Texts starting with a letter or 0x are turned away because strtod would accept "inf", "nan"
    // and hexadecimal. The test comes after the sign, so "-inf" is 0 too.
    if (c == 0 || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c == u'0' && (p[1] == u'x' || p[1] == u'X')))
        return 0.0;
    // The run of characters a number may hold, the first D read as E; the conversion stops
    // where the number does, as the standard one.
    bool bD = false;
    // "1D3" becomes "1E3", so 1000; in "1D2D3" the second D stops the run and the result is 100. A
    // comma stops it as well: "3,5" gives 3.
    for (;; p++) {
        c = *p;
        if ((c >= u'0' && c <= u'9') || c == u'.' || c == u'e' || c == u'E' || c == u'+' || c == u'-') {
            s += char(c);
        } else if ((c == u'd' || c == u'D') && !bD) {
            s += 'E';
            bD = true;
        } else {
            break;
        }
    }
    // Created once and kept for the life of the process. The C locale fixes the point as decimal
    // separator, whatever locale the program has set.
    static locale_t lcC = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return strtod_l(s.c_str(), nullptr, lcC);
}

// ---- Buffers

bool CXYBuffer::bPartage() const { return nCompteurDe(pEntete()).load() >= 2; }

CXYBuffer::CXYBuffer(const void* p, int n) { nAlloue(n, p, n); }

CXYBuffer::CXYBuffer(const CXYBuffer& cl) : m_p(cl.m_p) { vPrendReference(m_p); }

CXYBuffer& CXYBuffer::operator=(CXYBuffer&& cl) noexcept {
    if (this != &cl) {
        BYTE* p = cl.m_p;
        cl.m_p = nullptr;
        vVide();
        m_p = p;
    }
    return *this;
}

int CXYBuffer::nCompteur() const { return m_p != nullptr ? nCompteurDe(pEntete()).load() : 0; }

// The new reference is taken before the old block is released, and a block already held is left
// alone, so its count does not move.
void CXYBuffer::vPartageBloc(BYTE* p) {
    if (p == m_p) return;
    vPrendReference(p);
    vVide();
    m_p = p;
}

BYTE* CXYBuffer::pAbandonne() {
    BYTE* p = m_p;
    m_p = nullptr;
    return p;
}

void CXYBuffer::vVide() {
    BYTE* p = m_p;
    m_p = nullptr;
    nLibereBloc(p);
}

void CXYBuffer::vPartage(const CXYBuffer& cl) { vPartageBloc(cl.m_p); }

// Lengths here are plain bytes, with no terminator and no flags to keep. A size of 0 answers 0 and
// leaves the current block in place; on an error the old content also stays.
int CXYBuffer::nAlloue(int n, const void* pSource, int nCompte) {
    if (n == 0) return 0;
    if (n < 0 || n >= kTailleMaxBloc) return kErreurTaille;
    void* pv = nullptr;
    int nErreur = nAlloueBloc(&pv, n);
    if (nErreur != 0) return nErreur;
    auto* p = static_cast<BYTE*>(pv);
    if (nCompte < 0) nCompte = 0;
    if (nCompte > n) nCompte = n;
    if (pSource != nullptr && nCompte > 0) std::memcpy(p, pSource, size_t(nCompte));
    reinterpret_cast<stENTETECHAINE*>(p - sizeof(stENTETECHAINE))->nLongueur = DWORD(nCompte);
    vVide(); // after the copy: the source may lie in the old block
    m_p = p;
    return 0;
}

// A null source with a positive size sets the length without writing the bytes. A block held alone
// is reused; otherwise a new one is made.
int CXYBuffer::nAffecte(const void* p, int n) {
    if (n == 0) {
        vVide();
        return 0;
    }
    if (n < 0 || n >= kTailleMaxBloc) return kErreurTaille;
    if (m_p == nullptr || bPartage()) return nAlloue(n, p, n);
    auto nSource = reinterpret_cast<uintptr_t>(p);
    auto nBloc = reinterpret_cast<uintptr_t>(m_p);
    // A source inside our own block is copied aside, because growing the block may move it and
    // leave p pointing at freed memory.
    if (p != nullptr && nSource >= nBloc && nSource < nBloc + pEntete()->nCapacite) {
        std::string sCopie(static_cast<const char*>(p), size_t(n));
        return nAffecte(sCopie.data(), n);
    }
    if (pEntete()->nCapacite < DWORD(n)) {
        void* pv = m_p;
        int nErreur = nRealloueBloc(&pv, n);
        if (nErreur != 0) return nErreur;
        m_p = static_cast<BYTE*>(pv);
    }
    if (p != nullptr) std::memcpy(m_p, p, size_t(n));
    pEntete()->nLongueur = DWORD(n);
    return 0;
}

int CXYBuffer::nReserve(int n) {
    if (n < 0 || n >= kTailleMaxBloc) return kErreurTaille;
    if (m_p == nullptr) return nAlloue(n, nullptr, 0);
    if (bPartage()) {
        // Only what fits is kept: 10 bytes reserved down to 4 keep the first 4. Without sharing, a
        // smaller request changes nothing.
        int nGarde = nTaille() < n ? nTaille() : n;
        return nAlloue(n, m_p, nGarde);
    }
    if (pEntete()->nCapacite < DWORD(n)) {
        void* pv = m_p;
        int nErreur = nRealloueBloc(&pv, n);
        if (nErreur != 0) return nErreur;
        m_p = static_cast<BYTE*>(pv);
    }
    return 0;
}

// Sets the length itself, not just the room, and does not fill bytes added by growth: the caller
// has to write them.
int CXYBuffer::nFixeTaille(int n) {
    if (m_p == nullptr) return nAlloue(n, nullptr, n);
    int nErreur = nReserve(n);
    if (nErreur != 0) return nErreur;
    if (m_p != nullptr) pEntete()->nLongueur = DWORD(n);
    return 0;
}
