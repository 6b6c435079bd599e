/*
 * Implements an owning UTF-16 string and an array that owns such strings through pointers. A
 * CTString is just one block from the runtime heap, m_psz, either null or terminated; no length is
 * stored, so it is measured again whenever it is needed. Operations that could read their own text
 * build the result in a new block or a temporary string, then hand it over with vPrend or
 * vTransfere. When memory runs out, most changes are dropped silently and the old text stays. The
 * array keeps its pointers in the base container and deletes each string before its slot is
 * dropped or reused.
 */
#include "foundation/tstring.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "foundation/format.h"
#include "foundation/heap.h"
#include "foundation/texte.h"

namespace {

// Longest text a CTString holds: unit counts stay far from int overflow.
constexpr int64_t kMaxUnites = INT_MAX / 2;

// The common allocator for new texts: n excludes the terminator, and a negative or oversized count
// gives null just like a lack of memory. Callers can thus pass a 64-bit sum without checking it
// first.
char16_t* pNouveau(int64_t n) {
    if (n < 0 || n > kMaxUnites) return nullptr;
    auto* p = static_cast<char16_t*>(pAlloueTas(size_t(n + 1) * sizeof(char16_t)));
    if (p != nullptr) p[0] = 0;
    return p;
}

// Tolerates overlapping ranges, and null pointers when n is 0, which spares callers a test for an
// empty separator or replacement.
void vCopie(char16_t* pDest, const char16_t* pSource, int64_t n) {
    if (n > 0) std::memmove(pDest, pSource, size_t(n) * sizeof(char16_t));
}

// Orders by unit value, not by language: "Zoo" comes before "abc" because 0x5A < 0x61. When one
// text is the start of the other, the shorter comes first, as its NUL is the smaller unit.
int nCompareOrdinal(const char16_t* p1, const char16_t* p2) {
    for (;; p1++, p2++) {
        if (*p1 != *p2) return *p1 < *p2 ? -1 : 1;
        if (*p1 == 0) return 0;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// CTString

CTString& CTString::operator=(CTString&& cl) noexcept {
    if (&cl != this) vTransfere(cl);
    return *this;
}

int CTString::nLongueur() const { return m_psz != nullptr ? nLongueurW(m_psz) : 0; }

void CTString::vVide() {
    vLibereTas(m_psz);
    m_psz = nullptr;
}

// Takes ownership of psz, which must come from the runtime heap, not from the malloc helpers. It
// must not be the current block, which is freed first.
void CTString::vPrend(char16_t* psz) {
    vLibereTas(m_psz);
    m_psz = psz;
}

void CTString::vTransfere(CTString& cl) {
    if (&cl == this) return;
    vPrend(cl.m_psz);
    cl.m_psz = nullptr;
}

// The terminator's position counts as inside. Addresses are compared as integers because ordering
// pointers to unrelated objects is not defined by the language.
bool CTString::bInterne(const char16_t* p) const {
    if (m_psz == nullptr || p == nullptr) return false;
    auto a = reinterpret_cast<uintptr_t>(p), d = reinterpret_cast<uintptr_t>(m_psz);
    return a >= d && a <= d + size_t(nLongueur()) * sizeof(char16_t);
}

bool CTString::bRealloue(int64_t n) {
    if (n < 0 || n > kMaxUnites) return false;
    void* p = m_psz == nullptr ? pAlloueTas(size_t(n + 1) * sizeof(char16_t))
                               : pRealloueTas(m_psz, size_t(n + 1) * sizeof(char16_t));
    // On failure the member is not touched, so the string keeps its old block and text.
    if (p == nullptr) return false;
    bool bNeuf = m_psz == nullptr;
    m_psz = static_cast<char16_t*>(p);
    // A new block has no defined content. A grown one keeps its old terminator, so the text reads
    // the same while the extra room waits to be filled.
    if (bNeuf) m_psz[0] = 0;
    m_psz[n] = 0; // a shrink keeps a terminated text
    return true;
}

// Sizes the block to exactly n units, so an n below the current length cuts the text. Failure is
// not reported; bJoint checks the buffer afterwards.
void CTString::vReserve(int n) { bRealloue(n < 0 ? 0 : n); }

void CTString::vAffecte(const char16_t* psz) {
    if (psz == nullptr || psz[0] == 0) {
        vVide();
        return;
    }
    if (psz == m_psz) return;
    int n = nLongueurW(psz);
    // A tail of our own text goes through a new block.
    if (bInterne(psz)) {
        vCopieN(psz, n);
        return;
    }
    // A text of the same length is written over the existing block without reallocating. A null
    // m_psz has length 0 while n is at least 1 here, so it always goes through bRealloue.
    if (n != nLongueur() && !bRealloue(n)) return;
    vCopie(m_psz, psz, n + 1);
}

void CTString::vAffecteN(const char16_t* psz, int n) {
    if (psz == nullptr || n <= 0) {
        vVide();
        return;
    }
    // Stops at the first NUL within n, whereas vCopieN copies the n units of an outside text as
    // they are.
    vCopieN(psz, nLongueurMaxW(psz, n));
}

void CTString::vCopieN(const char16_t* psz, int n) {
    if (psz == nullptr || n <= 0) {
        vVide();
        return;
    }
    // Our own text has no units past its terminator.
    if (bInterne(psz)) n = int(std::min<int64_t>(n, nLongueur() - (psz - m_psz)));
    if (n == 0) {
        vVide();
        return;
    }
    // Copied into a new block before the old one goes: the source may lie in it.
    char16_t* p = pNouveau(n);
    if (p == nullptr) return;
    // vCopieN needs n readable units from an outside source. For our own text the count has been
    // cut: with "abcdef", a source at offset 4 and n = 10, only 2 units are copied.
    vCopie(p, psz, n);
    p[n] = 0;
    vPrend(p);
}

void CTString::vAffecteCaractere(char16_t c) {
    if (c == 0) {
        vVide();
        return;
    }
    vCopieN(&c, 1);
}

void CTString::vAjoute(const char16_t* psz) {
    if (psz == nullptr) return;
    vAjouteN(psz, nLongueurW(psz));
}

void CTString::vAjouteN(const char16_t* psz, int n) {
    if (psz == nullptr || n <= 0) return;
    if (bInterne(psz)) n = int(std::min<int64_t>(n, nLongueur() - (psz - m_psz)));
    // Drops one closing NUL, for callers whose count includes the terminator: "ab" with n = 3
    // appends 2 units. Without this, the appended count and the visible text would differ.
    if (n > 0 && psz[n - 1] == 0) n--;
    if (n == 0) return;
    int nLongueurAvant = nLongueur();
    if (nLongueurAvant == 0) {
        vCopieN(psz, n);
        return;
    }
    // Our own text moves with the block: find it again by its offset after growing.
    int64_t nDecalage = bInterne(psz) ? psz - m_psz : -1;
    // The sum is made in 64 bits, so two long texts cannot overflow int before bRealloue checks
    // the limit.
    if (!bRealloue(int64_t(nLongueurAvant) + n)) return;
    if (nDecalage >= 0) psz = m_psz + nDecalage;
    vCopie(m_psz + nLongueurAvant, psz, n);
    m_psz[nLongueurAvant + n] = 0;
}

void CTString::vInsereDebut(const char16_t* psz) {
    int n = nLongueurW(psz);
    if (n == 0) return;
    int nLongueurAvant = nLongueur();
    if (nLongueurAvant == 0) {
        vCopieN(psz, n);
        return;
    }
    // The old block lives until vPrend, so psz may point into our own text.
    char16_t* p = pNouveau(int64_t(n) + nLongueurAvant);
    if (p == nullptr) return;
    vCopie(p, psz, n);
    // The extra unit brings the old terminator along and closes the new text.
    vCopie(p + n, m_psz, nLongueurAvant + 1);
    vPrend(p);
}

void CTString::vPrefixe(const char16_t* psz) {
    // An empty string stays empty: the prefix is added only in front of existing text.
    if (bVide()) return;
    vInsereDebut(psz);
}

// The helper ignores a null m_psz. Trimming everything leaves an allocated block holding an empty
// text, not a null one.
void CTString::vSupprimeCaractere(char16_t c) { vSupprimeCaractereW(m_psz, c); }
void CTString::vSupprimeEspaces() { vSupprimeEspacesW(m_psz); }

// Removes only U+0020 and only at the end, while vSupprimeEspaces takes every blank bEstEspaceW
// accepts, at both ends.
void CTString::vSupprimeBlancsFin() {
    if (m_psz == nullptr) return;
    int n = nLongueur();
    while (n > 0 && m_psz[n - 1] == u' ') n--;
    m_psz[n] = 0;
}

// Moves the terminator and keeps the block at its size. A position past the end is ignored, since
// the units there may not be defined.
void CTString::vTronque(int n) {
    if (m_psz == nullptr || n < 0 || n > nLongueur()) return;
    m_psz[n] = 0;
}

void CTString::vSupprimeDebut(int n) {
    if (m_psz == nullptr || n <= 0) return;
    int nLong = nLongueur();
    if (n >= nLong) {
        m_psz[0] = 0;
        return;
    }
    // Moves the tail with its terminator: for "abcdef" and n = 2, 6 - 2 + 1 = 5 units.
    vCopie(m_psz, m_psz + n, nLong - n + 1);
}

void CTString::vMajuscules() { vMajusculesW(m_psz); }
void CTString::vMinuscules() { vMinusculesW(m_psz); }

CTString CTString::sMilieu(int nDebut, int nNombre) const {
    CTString cl;
    int nLong = nLongueur();
    if (nLong == 0 || nDebut < 0 || nDebut > nLong || nNombre <= 0) return cl;
    // The count is cut to what remains: on "bonjour", start 3 and count 10 give min(10, 4) = 4,
    // hence "jour". Out-of-range starts give an empty string.
    cl.vCopieN(m_psz + nDebut, std::min(nNombre, nLong - nDebut));
    return cl;
}

CTString CTString::sMilieuFin(int nDebut) const {
    int nLong = nLongueur();
    return sMilieu(nDebut, nLong - nDebut);
}

CTString CTString::sGauche(int n) const { return sMilieu(0, n); }

CTString CTString::sDroite(int n) const {
    int nLong = nLongueur();
    // Without this cut the start would be negative, and sMilieu would answer an empty string
    // instead of the whole text.
    if (n > nLong) n = nLong;
    return sMilieu(nLong - n, n);
}

// Fields are numbered from 0 and empty ones count: in "a;;b" with ";", field 1 is empty and field
// 2 is "b". Asking past the last field returns false and leaves clSortie alone.
bool CTString::bExtraitElement(int n, const char16_t* pszSeparateur, CTString& clSortie) const {
    if (bVide() || n < 0) return false;
    int nSep = nLongueurW(pszSeparateur);
    const char16_t* p = m_psz;
    for (int i = 0; i < n; i++) {
        // An empty separator would match at p and never advance, so it is treated as absent: only
        // field 0 exists, and it is the whole text.
        const char16_t* q = nSep > 0 ? pwszCherche(p, pszSeparateur) : nullptr;
        if (q == nullptr) return false;
        p = q + nSep;
    }
    const char16_t* q = nSep > 0 ? pwszCherche(p, pszSeparateur) : nullptr;
    int nChamp = q != nullptr ? int(q - p) : nLongueurW(p);
    // The output may be this very string: copy the field out first.
    CTString clChamp;
    clChamp.vCopieN(p, nChamp);
    clSortie.vTransfere(clChamp);
    return true;
}

// Differs from bExtraitElement in that the separator is fixed and runs of it count as one. In
// ";;a;;b", token 0 is "a" and token 1 is "b"; empty tokens do not exist.
bool CTString::bExtraitJeton(int n, CTString& clSortie) const {
    if (bVide() || n < 0) return false;
    const char16_t* p = m_psz;
    for (int i = 0;; i++) {
        while (*p == u';') p++;
        if (*p == 0) return false;
        const char16_t* pFin = p;
        while (*pFin != 0 && *pFin != u';') pFin++;
        if (i == n) {
            CTString clJeton;
            clJeton.vCopieN(p, int(pFin - p));
            clSortie.vTransfere(clJeton);
            return true;
        }
        p = pFin;
    }
}

int CTString::nChercheCaractere(char16_t c, int nDebut) const {
    int nLong = nLongueur();
    if (nLong == 0 || nDebut < 0 || nDebut >= nLong) return -1;
    for (int i = nDebut; i < nLong; i++)
        if (m_psz[i] == c) return i;
    return -1;
}

int CTString::nCherche(const char16_t* psz, int nDebut) const {
    int nLong = nLongueur();
    // Unlike nChercheCaractere, a start equal to the length is accepted, because an empty searched
    // text matches there. The index returned counts from the start of the string, not from nDebut.
    if (nLong == 0 || psz == nullptr || nDebut < 0 || nDebut > nLong) return -1;
    const char16_t* p = pwszCherche(m_psz + nDebut, psz);
    return p != nullptr ? int(p - m_psz) : -1;
}

int CTString::nCompteGuillemets() const {
    int n = 0;
    for (const char16_t* p = pszGet(); *p != 0; p++)
        if (*p == u'"') n++;
    return n;
}

bool CTString::bEgal(const char16_t* psz) const {
    if (psz == nullptr) psz = u"";
    return nCompareOrdinal(pszGet(), psz) == 0;
}

bool CTString::bEgalSansCasse(const char16_t* psz) const {
    if (psz == nullptr) psz = u"";
    // The comparison goes through the character service and ignores accents as well as case.
    return nCompareSansCasseW(pszGet(), psz) == 0;
}

void CTString::vRemplaceTout(const char16_t* pszCherche, const char16_t* pszRemplace) {
    int nCherche = nLongueurW(pszCherche);
    int nLong = nLongueur();
    if (nCherche == 0 || nLong == 0) return;
    int nRemplace = nLongueurW(pszRemplace);

    int64_t nOccurrences = 0;
    for (const char16_t* p = pwszCherche(m_psz, pszCherche); p != nullptr; p = pwszCherche(p + nCherche, pszCherche))
        nOccurrences++;
    if (nOccurrences == 0) return;
    // Computed before any writing, to size the result exactly. Matches do not overlap: in "aaa",
    // replacing "aa" by "b" finds one, so 3 + 1 * (1 - 2) = 2 units, "ba".
    int64_t nResultat = nLong + nOccurrences * (int64_t(nRemplace) - nCherche);
    if (nResultat > kMaxUnites) return;

    // Built aside: the searched and replacement texts may lie in our own text.
    char16_t tabPile[1024 + 1];
    // Results of up to 1024 units are built on the stack, whose array has one more unit for the
    // terminator. Longer ones are built in the heap block that will become the text.
    char16_t* pResultat = nResultat <= 1024 ? tabPile : pNouveau(nResultat);
    if (pResultat == nullptr) return;
    char16_t* pEcrit = pResultat;
    const char16_t* pLu = m_psz;
    for (const char16_t* p = pwszCherche(pLu, pszCherche); p != nullptr; p = pwszCherche(pLu, pszCherche)) {
        vCopie(pEcrit, pLu, p - pLu);
        pEcrit += p - pLu;
        vCopie(pEcrit, pszRemplace, nRemplace);
        pEcrit += nRemplace;
        // The search resumes after the match in the original text, so a replacement that contains
        // the searched text is not replaced again.
        pLu = p + nCherche;
    }
    int64_t nReste = m_psz + nLong - pLu;
    vCopie(pEcrit, pLu, nReste + 1);

    // A heap result is simply adopted. A stack result must be copied, and only now may the old
    // block be resized, since the searched and replacement texts are no longer needed.
    if (pResultat != tabPile) {
        vPrend(pResultat);
    } else if (nResultat == 0) {
        vVide();
    } else if (bRealloue(nResultat)) {
        vCopie(m_psz, pResultat, nResultat + 1);
    }
}

void CTString::vFormateV(const char16_t* pszFormat, va_list args) {
    if (pszFormat == nullptr) {
        vVide();
        return;
    }
    // Measured exactly, then formatted into a new block: an argument may be our own text.
    int64_t n = nLongueurFormatW(pszFormat, args);
    // A negative length is refused by pNouveau, which leaves the current text in place.
    char16_t* p = pNouveau(n);
    if (p == nullptr) return;
    nFormateW(p, size_t(n + 1), pszFormat, args);
    // An empty result is stored as a null pointer, the form vVide gives.
    if (n == 0) {
        vLibereTas(p);
        p = nullptr;
    }
    vPrend(p);
}

void CTString::vFormate(const char16_t* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    vFormateV(pszFormat, args);
    va_end(args);
}

CTString CTString::sFormate(const char16_t* pszFormat, ...) {
    CTString cl;
    va_list args;
    va_start(args, pszFormat);
    cl.vFormateV(pszFormat, args);
    va_end(args);
    return cl;
}

// ---------------------------------------------------------------------------------------
// CTStringArray

CTStringArray::~CTStringArray() {
    // The strings go first, as their addresses are held in the block that vLibere releases.
    vSupprimeTout();
    vLibere();
}

// Takes ownership of p in every case. The container gives no result for an insertion, so an
// unchanged count is read as a refusal and the string is deleted to avoid a leak. A negative index
// means at the end.
void CTStringArray::vPlace(CTString* p, int nIndex) {
    if (p == nullptr) return;
    int nAvant = m_nNombre;
    if (nIndex < 0) CTTableau<CTString*>::vAjoute(p);
    else CTTableau<CTString*>::vInsere(p, nIndex);
    if (m_nNombre == nAvant) delete p;
}

void CTStringArray::vAjoute(const char16_t* psz) { vPlace(new (std::nothrow) CTString(psz), -1); }

void CTStringArray::vAjouteN(const char16_t* psz, int n) { vPlace(new (std::nothrow) CTString(psz, n), -1); }

void CTStringArray::vAjouteRepete(const char16_t* psz, int n) {
    // The text may be one of ours, which a growth never moves (only the pointers move).
    for (int i = 0; i < n; i++) vAjoute(psz);
}

void CTStringArray::vAjouteTout(const CTStringArray& clAutre) {
    int n = clAutre.nGetNombre(); // fixed first: the other may be this array
    for (int i = 0; i < n; i++) vAjoute(clAutre.pGetElement(i)->pszGet());
}

// Moves the text without copying it: cl ends up empty on success and still holds its text if
// memory runs out at either step.
void CTStringArray::vAjouteTransfere(CTString& cl) {
    auto* p = new (std::nothrow) CTString;
    if (p == nullptr) return;
    p->vTransfere(cl);
    int nAvant = m_nNombre;
    CTTableau<CTString*>::vAjoute(p);
    if (m_nNombre == nAvant) {
        cl.vTransfere(*p); // no room: the text goes back
        delete p;
    }
}

void CTStringArray::vInsere(const char16_t* psz, int nIndex) {
    if (nIndex < 0 || nIndex > m_nNombre) return;
    vPlace(new (std::nothrow) CTString(psz), nIndex);
}

void CTStringArray::vModifie(const char16_t* psz, int nIndex) {
    if (!bIndexValide(nIndex)) return;
    // The copy first: the text may be the string being replaced.
    auto* p = new (std::nothrow) CTString(psz);
    if (p == nullptr) return;
    delete pDonnees()[nIndex];
    pDonnees()[nIndex] = p;
}

void CTStringArray::vSupprime(int nIndex) {
    if (!bIndexValide(nIndex)) return;
    // Deleted before the slot is closed, as the base container handles only pointers and would
    // lose the address.
    delete pDonnees()[nIndex];
    CTableauDeBuffer::vSupprime(nIndex);
}

void CTStringArray::vSupprimeFin(int n) {
    if (n <= 0) return;
    if (n > m_nNombre) n = m_nNombre;
    for (int i = m_nNombre - n; i < m_nNombre; i++) delete pDonnees()[i];
    vRetireFin(n);
}

void CTStringArray::vSupprimeTout() { vSupprimeFin(m_nNombre); }

int CTStringArray::nCherche(const char16_t* psz, bool bCasse, int nDebut) const {
    if (psz == nullptr) psz = u"";
    if (nDebut < 0) nDebut = 0;
    for (int i = nDebut; i < m_nNombre; i++) {
        const CTString* p = pGetElement(i);
        // bCasse true asks for an exact match; false goes through the character service, which is
        // slower and also ignores accents.
        if (bCasse ? p->bEgal(psz) : p->bEgalSansCasse(psz)) return i;
    }
    return -1;
}

void CTStringArray::vTrie() {
    // Only the pointers are exchanged, so addresses of the CTString objects stay valid while their
    // indexes change.
    std::sort(begin(), end(), [](const CTString* a, const CTString* b) {
        return nCompareOrdinal(a->pszGet(), b->pszGet()) < 0;
    });
}

void CTStringArray::vTrieSansCasse() {
    std::sort(begin(), end(), [](const CTString* a, const CTString* b) {
        // Folds ASCII letters only, without the character service. std::sort is not stable, so
        // "ABC" and "abc" may end up in either order.
        return nCompareAsciiSansCasse(a->pszGet(), b->pszGet()) < 0;
    });
}

void CTStringArray::vTrieDecroissant() {
    std::sort(begin(), end(), [](const CTString* a, const CTString* b) {
        // The test must stay strict: with >=, equal strings would each precede the other, which
        // std::sort does not allow.
        return nCompareOrdinal(a->pszGet(), b->pszGet()) > 0;
    });
}

bool CTStringArray::bJoint(CTString& clSortie, const char16_t* pszSeparateur) const {
    if (m_nNombre == 0) return true;
    int64_t nSep = nLongueurW(pszSeparateur);
    // One separator fewer than strings: "a", "b", "c" with ", " need 2 * 2 + 3 = 7 units. The
    // 64-bit total is checked before it is narrowed to int. An empty array has already returned,
    // leaving clSortie untouched.
    int64_t nTotal = nSep * (m_nNombre - 1);
    for (int i = 0; i < m_nNombre; i++) nTotal += pGetElement(i)->nLongueur();
    if (nTotal == 0) {
        clSortie.vVide();
        return true;
    }
    if (nTotal > kMaxUnites) return false;
    // Joined aside: the output and the separator may be among our strings.
    CTString clJoint;
    clJoint.vReserve(int(nTotal));
    char16_t* p = clJoint.pszBuffer();
    // vReserve does not report failure; a null buffer is the sign of it.
    if (p == nullptr) return false;
    for (int i = 0; i < m_nNombre; i++) {
        if (i > 0) {
            vCopie(p, pszSeparateur, nSep);
            p += nSep;
        }
        const CTString* pElement = pGetElement(i);
        int n = pElement->nLongueur();
        vCopie(p, pElement->pszGet(), n);
        p += n;
    }
    *p = 0;
    clSortie.vTransfere(clJoint);
    return true;
}

void CTStringArray::vDecoupe(const char16_t* psz, const char16_t* pszSeparateur) {
    CTString cl(psz);
    vDecoupeChaine(cl, pszSeparateur);
}

void CTStringArray::vDecoupeChaine(const CTString& cl, const char16_t* pszSeparateur) {
    // Both texts may be among the strings about to be deleted.
    CTString clTexte(cl), clSeparateur(pszSeparateur);
    vSupprimeTout();
    // An empty text gives no strings at all, not one empty string.
    if (clTexte.bVide()) return;
    int nSep = clSeparateur.nLongueur();
    const char16_t* p = clTexte.pszGet();
    for (;;) {
        const char16_t* q = nSep > 0 ? pwszCherche(p, clSeparateur.pszGet()) : nullptr;
        CTString clChamp;
        // Empty fields are kept: "a;;b" gives "a", "" and "b", and "a;" gives "a" and "". With an
        // empty separator the whole text becomes the only string.
        clChamp.vCopieN(p, q != nullptr ? int(q - p) : nLongueurW(p));
        vAjouteTransfere(clChamp);
        if (q == nullptr) return;
        p = q + nSep;
    }
}
