/*
 * Serves stream reads and writes from one block of memory, either the caller's or one the stream
 * grows itself. OPEN_EXISTING needs a block attached beforehand, while CREATE_ALWAYS starts an
 * empty own block from any state. The state says what is open; the mode bits hold the access and
 * whether the block is the stream's to free. Reads, writes and seeks share one current pointer,
 * kept between the block's start and its size.
 */
#include "foundation/memstream.h"

#include <cstring>

#include "foundation/heap.h"
#include "foundation/texte.h"

CMemoryStream::CMemoryStream() = default;

CMemoryStream::~CMemoryStream() {
    vLibereBloc();
    vLibereMemoire(m_pszNom);
}

BOOL CMemoryStream::bAttacheBloc(const void* pOctets, int64_t nOctets) {
    if (m_nEtat != kFerme || nOctets < 0 || (pOctets == nullptr && nOctets > 0)) return FALSE;
    vLibereBloc();
    // Writable when the caller opens the stream for writing.
    m_pDebut = static_cast<BYTE*>(const_cast<void*>(pOctets));
    m_pCourant = m_pDebut;
    m_nTaille = size_t(nOctets);
    m_nCapacite = 0;
    // Mode 0 lacks kModeBlocPropre, so neither vLibereBloc nor the destructor frees the caller's
    // bytes.
    m_nMode = 0;
    m_nEtat = kAttache;
    return TRUE;
}

void CMemoryStream::vLibereBloc() {
    if ((m_nMode & kModeBlocPropre) == 0) return;
    vLibereTas(m_pDebut);
    m_pDebut = m_pCourant = nullptr;
    m_nTaille = m_nCapacite = 0;
    m_nMode = BYTE(m_nMode & ~kModeBlocPropre);
}

BOOL CMemoryStream::bOuvre(const char16_t* pszNom, DWORD dwAcces, DWORD, DWORD dwDisposition, DWORD,
                           BOOL* pbCree) {
    if (!bRemplaceCopieW(&m_pszNom, pszNom != nullptr ? pszNom : u"")) return FALSE;
    BYTE nAcces;
    switch (dwAcces) {
    case GENERIC_READ: nAcces = kModeLecture; break;
    case GENERIC_READ | GENERIC_WRITE: nAcces = kModeLecture | kModeEcriture; break;
    case GENERIC_WRITE: nAcces = kModeEcriture; break;
    default: return FALSE;
    }
    if (dwDisposition == CREATE_ALWAYS) {
        vLibereBloc();
        // An attached block is simply let go.
        m_pDebut = m_pCourant = nullptr;
        m_nTaille = m_nCapacite = 0;
        // Nothing is allocated yet; the first write or reservation makes the block.
        m_nMode = BYTE(nAcces | kModeBlocPropre);
        m_nEtat = kOuvertPropre;
        if (pbCree != nullptr) *pbCree = TRUE;
        return TRUE;
    }
    if (dwDisposition == OPEN_EXISTING) {
        // Only a block attached and not yet opened qualifies, so after bFerme the caller has to
        // attach it again.
        if (m_nEtat != kAttache) return FALSE;
        m_nMode = BYTE(nAcces | kModeAttache);
        m_pCourant = m_pDebut;
        m_nEtat = kOuvertAttache;
        if (pbCree != nullptr) *pbCree = FALSE;
        return TRUE;
    }
    return FALSE;
}

BOOL CMemoryStream::bFerme() {
    // Block, size and mode bits survive, so an own block's bytes can still be fetched through
    // pGetBloc.
    m_nEtat = kFerme;
    return TRUE;
}

bool CMemoryStream::bAgranditBloc(size_t nTaille) {
    if (nTaille > m_nCapacite) {
        // Room for 100 bytes asked to hold 101 becomes 150, but asked to hold 400 becomes 400.
        size_t nCapacite = m_nCapacite + m_nCapacite / 2;
        if (nCapacite < nTaille) nCapacite = nTaille;
        // The block may move, so the position is carried over as an offset.
        size_t nPosition = size_t(m_pCourant - m_pDebut);
        BYTE* p = static_cast<BYTE*>(pRealloueTas(m_pDebut, nCapacite));
        if (p == nullptr) return false; // the old block stays as it was
        m_pDebut = p;
        m_pCourant = p + nPosition;
        m_nCapacite = nCapacite;
    }
    m_nTaille = nTaille;
    return true;
}

bool CMemoryStream::bReserve(size_t nOctets) {
    if (m_nEtat != kOuvertPropre) return false;
    if (nOctets <= m_nCapacite) return true;
    const size_t nPosition = size_t(m_pCourant - m_pDebut);
    BYTE* p = static_cast<BYTE*>(pRealloueTas(m_pDebut, nOctets));
    if (p == nullptr) return false;
    m_pDebut = p;
    m_pCourant = p + nPosition;
    // Exactly the room asked for, without the extra half; m_nTaille stays, as nothing has been
    // written.
    m_nCapacite = nOctets;
    // Written once, page after page: large pages where they fit in the room.
    if (nOctets >= 2 * kGrandePage) vConseilleGrandesPagesDans(p, nOctets);
    return true;
}

BYTE* CMemoryStream::pPlaceFin(size_t nOctets) {
    if (m_nEtat != kOuvertPropre || (m_nMode & kModeEcriture) == 0) return nullptr;
    const size_t nPosition = size_t(m_pCourant - m_pDebut);
    // Anywhere but the end, vAvanceFin would add to the size bytes that overwrote existing ones.
    if (nPosition != m_nTaille) return nullptr;
    if (nPosition + nOctets > m_nCapacite) {
        // As bAgranditBloc, the size left as written.
        size_t nCapacite = m_nCapacite + m_nCapacite / 2;
        if (nCapacite < nPosition + nOctets) nCapacite = nPosition + nOctets;
        BYTE* p = static_cast<BYTE*>(pRealloueTas(m_pDebut, nCapacite));
        if (p == nullptr) return nullptr;
        m_pDebut = p;
        m_pCourant = p + nPosition;
        m_nCapacite = nCapacite;
    }
    return m_pCourant;
}

BOOL CMemoryStream::bEcrit(const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) {
    if (!bEstOuvert() || (m_nMode & kModeEcriture) == 0) return FALSE;
    size_t nPosition = size_t(m_pCourant - m_pDebut);
    size_t n = nOctets;
    if (nPosition + n > m_nTaille) {
        if (m_nEtat == kOuvertPropre) {
            if (!bAgranditBloc(nPosition + n)) return FALSE;
        } else {
            // An attached block can't grow: with 10 bytes and the position at 8, a write of 5
            // stores 2 and reports 2. Without pnEcrit the shortfall couldn't be reported, so
            // nothing is written.
            if (pnEcrit == nullptr) return FALSE;
            n = m_nTaille - nPosition;
        }
    }
    // A fresh own block has null pointers, which memmove may not receive even for zero bytes.
    if (n > 0) std::memmove(m_pCourant, pDonnees, n);
    m_pCourant += n;
    if (pnEcrit != nullptr) *pnEcrit = DWORD(n);
    return TRUE;
}

BOOL CMemoryStream::bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu) {
    if (!bEstOuvert() || (m_nMode & kModeLecture) == 0) return FALSE;
    size_t nPosition = size_t(m_pCourant - m_pDebut);
    size_t n = nOctets;
    if (nPosition + n > m_nTaille) {
        // A short read succeeds with the smaller count, 0 at the end; a caller passing no pnLu
        // gets all the bytes or FALSE.
        if (pnLu == nullptr) return FALSE;
        n = m_nTaille - nPosition;
    }
    if (n > 0) std::memmove(pBuffer, m_pCourant, n);
    m_pCourant += n;
    if (pnLu != nullptr) *pnLu = DWORD(n);
    return TRUE;
}

BOOL CMemoryStream::bPositionne(int64_t nDeplacement, DWORD nOrigine) {
    int64_t nTaille = int64_t(m_nTaille);
    int64_t nCible;
    switch (nOrigine) {
    case FILE_BEGIN: nCible = nDeplacement; break;
    case FILE_CURRENT:
        if (__builtin_add_overflow(nGetPosition(), nDeplacement, &nCible)) return FALSE;
        break;
    case FILE_END:
        // Either sign counts back from the end.
        if (nDeplacement > 0) nCible = nTaille - nDeplacement;
        else nCible = nTaille + nDeplacement;
        break;
    default: nCible = 0; break;
    }
    // The end itself is a valid target, but a position past it would make m_nTaille - nPosition
    // wrap round in bLit and bEcrit.
    if (nCible < 0 || nCible > nTaille) return FALSE;
    m_pCourant = m_pDebut + nCible;
    return TRUE;
}

BOOL CMemoryStream::bCopieVers(IXStream* pCible, int64_t nOctets) {
    if (pCible == nullptr) return FALSE;
    BYTE tabMorceau[512];
    return bCopieParMorceaux(*this, *pCible, nOctets, tabMorceau, sizeof(tabMorceau));
}

const char16_t* CMemoryStream::psGetNom() { return m_pszNom != nullptr ? m_pszNom : u""; }

DWORD CMemoryStream::nGetAcces() {
    // The bits outlive bFerme, so a closed stream still answers its last access until another
    // block is attached.
    switch (m_nMode & (kModeLecture | kModeEcriture)) {
    case kModeLecture | kModeEcriture: return GENERIC_READ | GENERIC_WRITE;
    case kModeLecture: return GENERIC_READ;
    case kModeEcriture: return GENERIC_WRITE;
    default: return 0;
    }
}
