/*
 * Passes file calls on to one reference-counted stream, so that callers work the same way over a
 * disk file or a stream they share. Opening creates and attaches a stream when none is held, and
 * the other calls work on whatever is attached at that moment. Reference counting is confined to
 * construction, attaching and releasing. Copying and the 8-bit formatted write are more than plain
 * forwarding: they size, buffer or convert data here before it reaches a stream.
 */
#include "foundation/xfile.h"

#include <memory>
#include <new>

#include "foundation/diskfile.h"
#include "foundation/heap.h"
#include "foundation/xystring.h"

CXFile::CXFile(IXStream* pFlux) : m_pFlux(pFlux) {
    if (m_pFlux != nullptr) m_pFlux->nAddRef();
}

// The qualified call fixes which version runs: during destruction the derived part is already
// gone, so no override could be reached.
CXFile::~CXFile() { CXFile::vLibereFlux(); }

// Drops only this object's reference, so a stream shared with another holder lives on. Clearing
// the pointer makes a second call harmless.
void CXFile::vLibereFlux() {
    if (m_pFlux != nullptr) m_pFlux->dwRelease();
    m_pFlux = nullptr;
    m_bFluxPropre = FALSE;
}

void CXFile::vAttache(IXStream* pFlux) {
    // The new stream may be the one held: its reference is taken before the old one goes.
    if (pFlux != nullptr) pFlux->nAddRef();
    // This also resets m_bFluxPropre, so a caller that wants the flag set must do so after
    // attaching.
    vLibereFlux();
    m_pFlux = pFlux;
}

// The object starts with a count of 0, and the caller's vAttache takes the first reference. An
// override must follow the same convention, or the count never returns to zero.
IXStream* CXFile::pCreeFluxDefaut() { return new (std::nothrow) CDiskFile; }

BOOL CXFile::bOuvre(const char16_t* pszNom, DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags,
                    BOOL* pbCree) {
    // A stream already held is reused, including one kept after bFerme. If the open below fails, a
    // stream made here stays attached, so its error object can still be asked for.
    if (m_pFlux == nullptr) {
        IXStream* p = pCreeFluxDefaut();
        if (p == nullptr) return FALSE;
        vAttache(p);
        m_bFluxPropre = TRUE;
    }
    return m_pFlux->bOuvre(pszNom, dwAcces, dwPartage, dwDisposition, dwFlags, pbCree);
}

BOOL CXFile::bFerme() { return m_pFlux != nullptr ? m_pFlux->bFerme() : FALSE; }

BOOL CXFile::bRouvre(DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags) {
    return m_pFlux != nullptr ? m_pFlux->bRouvre(dwAcces, dwPartage, dwDisposition, dwFlags) : FALSE;
}

// Without a stream *pnEcrit is left untouched, so test the result before reading the count; bLit
// treats *pnLu the same way.
BOOL CXFile::bEcrit(const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) {
    return m_pFlux != nullptr ? m_pFlux->bEcrit(pDonnees, nOctets, pnEcrit) : FALSE;
}

BOOL CXFile::bEcritA(int64_t nPosition, const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) {
    return m_pFlux != nullptr ? m_pFlux->bEcritA(nPosition, pDonnees, nOctets, pnEcrit) : FALSE;
}

BOOL CXFile::bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu) {
    return m_pFlux != nullptr ? m_pFlux->bLit(pBuffer, nOctets, pnLu) : FALSE;
}

BOOL CXFile::bLitA(int64_t nPosition, void* pBuffer, DWORD nOctets, DWORD* pnLu) {
    return m_pFlux != nullptr ? m_pFlux->bLitA(nPosition, pBuffer, nOctets, pnLu) : FALSE;
}

BOOL CXFile::bPositionne(int64_t nDeplacement, DWORD nOrigine) {
    return m_pFlux != nullptr ? m_pFlux->bPositionne(nDeplacement, nOrigine) : FALSE;
}

int64_t CXFile::nGetTaille() { return m_pFlux != nullptr ? m_pFlux->nGetTaille() : -1; }
int64_t CXFile::nVaALaFin() { return m_pFlux != nullptr ? m_pFlux->nVaALaFin() : -1; }
BOOL CXFile::bVideTampons() { return m_pFlux != nullptr ? m_pFlux->bVideTampons() : FALSE; }

BOOL CXFile::bSetTaille(int64_t nPosition, DWORD nOrigine) {
    return m_pFlux != nullptr ? m_pFlux->bSetTaille(nPosition, nOrigine) : FALSE;
}

BOOL CXFile::bAgrandit(int64_t nOctets) { return m_pFlux != nullptr ? m_pFlux->bAgrandit(nOctets) : FALSE; }

// Goes through the virtual nVPrintfW, so overriding that one changes both forms. The result is
// kept in a local because va_end must run before the return.
BOOL CXFile::nPrintfW(const char16_t* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    BOOL b = nVPrintfW(pszFormat, args);
    va_end(args);
    return b;
}

BOOL CXFile::nPrintfA(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    BOOL b = nVPrintfA(pszFormat, args);
    va_end(args);
    return b;
}

BOOL CXFile::nVPrintfW(const char16_t* pszFormat, va_list args) {
    return m_pFlux != nullptr ? m_pFlux->nVPrintfW(pszFormat, args) : FALSE;
}

BOOL CXFile::nVPrintfA(const char* pszFormat, va_list args) {
    return m_pFlux != nullptr ? m_pFlux->nVPrintfA(pszFormat, args) : FALSE;
}

BOOL CXFile::bLitLigneW(char16_t* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags) {
    return m_pFlux != nullptr ? m_pFlux->bLitLigneW(pszBuffer, nCapacite, pbCoupe, dwFlags) : FALSE;
}

BOOL CXFile::bLitLigneA(char* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags) {
    return m_pFlux != nullptr ? m_pFlux->bLitLigneA(pszBuffer, nCapacite, pbCoupe, dwFlags) : FALSE;
}

// Flags of 0 leave bit 0 clear; in IXStream's line reader that bit makes CR LF the sole line end.
BOOL CXFile::bLitLigne(char16_t* pszBuffer, int nCapacite, BOOL* pbCoupe) {
    return bLitLigneW(pszBuffer, nCapacite, pbCoupe, 0);
}

BOOL CXFile::bCopieVers(CXFile* pCible, int64_t nOctets) {
    if (pCible == nullptr) return FALSE;
    // With a size of 200000 and a position of 50000, a negative count becomes 150000. At or past
    // the end the result is zero or less, which succeeds below without allocating a buffer.
    if (nOctets < 0) nOctets = nGetTaille() - nGetPosition();
    if (nOctets <= 0) return TRUE;
    // The smart pointer gives the piece back to the heap on every return path.
    std::unique_ptr<void, void (*)(void*)> pMorceau(pAlloueTas(kMorceauCopie), vLibereTas);
    if (pMorceau == nullptr) return FALSE;
    return bCopieParMorceaux(*this, *pCible, nOctets, static_cast<BYTE*>(pMorceau.get()), kMorceauCopie);
}

BOOL CXFile::bVerrouille(int64_t nDebut, int64_t nLongueur) {
    return m_pFlux != nullptr ? m_pFlux->bVerrouille(nDebut, nLongueur) : FALSE;
}

BOOL CXFile::bDeverrouille(int64_t nDebut, int64_t nLongueur) {
    return m_pFlux != nullptr ? m_pFlux->bDeverrouille(nDebut, nLongueur) : FALSE;
}

BOOL CXFile::bVerrouillePlage(int64_t nDebut, int64_t nLongueur) {
    return m_pFlux != nullptr ? m_pFlux->bVerrouillePlage(nDebut, nLongueur) : FALSE;
}

BOOL CXFile::bDeverrouillePlage(int64_t nDebut, int64_t nLongueur) {
    return m_pFlux != nullptr ? m_pFlux->bDeverrouillePlage(nDebut, nLongueur) : FALSE;
}

const char16_t* CXFile::psGetNom() { return m_pFlux != nullptr ? m_pFlux->psGetNom() : nullptr; }
int64_t CXFile::nGetPosition() { return m_pFlux != nullptr ? m_pFlux->nGetPosition() : -1; }
BOOL CXFile::bEstOuvert() { return m_pFlux != nullptr ? m_pFlux->bEstOuvert() : FALSE; }
// IXStream drops its reference on its error object when it is destroyed, so don't keep this
// pointer beyond the stream's life; vAttache and vLibereFlux can end it.
CXError* CXFile::pGetErreur() { return m_pFlux != nullptr ? m_pFlux->pGetErreur() : nullptr; }
CXError* CXFile::pGetObjetErreur() { return m_pFlux != nullptr ? m_pFlux->pGetObjetErreur() : nullptr; }
DWORD CXFile::nGetAcces() { return m_pFlux != nullptr ? m_pFlux->nGetAcces() : 0; }

// Only this variadic form converts to 8-bit; nVPrintfW is inherited and still hands UTF-16
// formatting to the stream.
BOOL CXFileEx::nPrintfW(const char16_t* pszFormat, ...) {
    if (m_pFlux == nullptr || pszFormat == nullptr) return FALSE;
    // Sized exactly by the formatter: nothing is cut.
    CXYString<char16_t> sTexte;
    va_list args;
    va_start(args, pszFormat);
    int nErreur = sTexte.nFormateV(pszFormat, args);
    va_end(args);
    if (nErreur != 0) return FALSE;
    CXYString<char> sOctets;
    // Formatting and conversion both finish before the write, so a failure in either leaves the
    // stream unchanged. An empty text skips the conversion but still reaches bEcrit, whose answer
    // is returned.
    if (!sTexte.bVide() && sOctets.nAffecteCodePage(sTexte.psz(), sTexte.nLongueur(), 0, -1) != 0) return FALSE;
    // The length is that of the converted bytes, which can differ from the number of UTF-16 units.
    return m_pFlux->bEcrit(sOctets.psz(), DWORD(sOctets.nLongueur()), nullptr);
}
