#include "foundation/qxbuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "foundation/heap.h"
#include "foundation/xfile.h"

namespace {

size_t nTailleTravail(DWORD n) { return size_t(CZLWCompresseur::nTailleMax(int64_t(n))); }

// Most bytes the code bytes of an LZW frame can unpack to: each code is at least 9 bits (the
// last may be cut short), and each code's string is at most one byte longer than the longest
// before it, never longer than the dictionary. Keeps a lying header from sizing the buffer.
uint64_t nOrigineMaxLZW(uint64_t nOctetsCodes) {
    const uint64_t nCodes = nOctetsCodes * 8 / 9 + 1;
    constexpr uint64_t nChaineMax = 65536;
    if (nCodes <= nChaineMax) return nCodes * (nCodes + 1) / 2;
    return nChaineMax * (nChaineMax + 1) / 2 + (nCodes - nChaineMax) * nChaineMax;
}

} // namespace

CQXBuffer::CQXBuffer() { vInit(CRYPT_AUCUN, 0, 0, PAS_DEFAUT, nullptr); }

CQXBuffer::~CQXBuffer() { vVideTout(); }

// ---- Storage ----

void CQXBuffer::vAlloue(DWORD n) {
    m_nCapacite = n;
    m_pbyDonnees = nullptr;
    if (n != 0) {
        m_pbyDonnees = static_cast<BYTE*>(pAlloueTas(n));
        if (m_pbyDonnees == nullptr) m_nCapacite = 0;
        else std::memset(m_pbyDonnees, 0, n);
    }
    m_pbyEcriture = m_pbyDonnees;
    if (bCompressionActive()) vAlloueTravail();
    m_nTaille = m_nCapacite;
}

void CQXBuffer::vRealloue(DWORD n) {
    const size_t nPosition = nGetPositionEcriture();
    BYTE* pby = static_cast<BYTE*>(pRealloueTas(m_pbyDonnees, n));
    if (pby != nullptr) {
        m_pbyDonnees = pby;
        if (bCompressionActive()) {
            BYTE* pbyTravail = static_cast<BYTE*>(pRealloueTas(m_pbyTravail, nTailleTravail(n)));
            if (pbyTravail == nullptr) pby = nullptr;
            else m_pbyTravail = pbyTravail;
        }
    }
    if (pby == nullptr) {
        vLibere();
        return;
    }
    m_nCapacite = n;
    if (m_nTaille > n) m_nTaille = n;
    m_pbyEcriture = nPosition > n ? m_pbyDonnees : m_pbyDonnees + nPosition;
}

void CQXBuffer::vLibere() {
    vLibereTas(m_pbyDonnees);
    m_pbyDonnees = nullptr;
    m_pbyEcriture = nullptr;
    m_nCapacite = 0;
    m_nTaille = 0;
    if (bCompressionActive()) vLibereTravail();
}

void CQXBuffer::vAlloueTravail() {
    vLibereTas(m_pbyTravail);
    m_pbyTravail = static_cast<BYTE*>(pAlloueTas(nTailleTravail(m_nCapacite)));
}

void CQXBuffer::vLibereTravail() {
    vLibereTas(m_pbyTravail);
    m_pbyTravail = nullptr;
}

void CQXBuffer::vCreeCompresseur() {
    if (m_pCompresseur == nullptr) m_pCompresseur = new (std::nothrow) CCompresseur;
}

void CQXBuffer::vLibereCompresseur() {
    delete m_pCompresseur;
    m_pCompresseur = nullptr;
}

void CQXBuffer::vCreeCrypt() {
    if (m_pCrypt != nullptr || !bCryptActif()) return;
    m_pCrypt = new (std::nothrow) CCryptHomeMade(0);
    if (m_pCrypt != nullptr) m_pCrypt->nAddRef();
}

void CQXBuffer::vLibereCrypt() {
    if (m_pCrypt != nullptr) m_pCrypt->dwRelease();
    m_pCrypt = nullptr;
}

// Everything the buffer holds goes; the fields are left cleared.
void CQXBuffer::vVideTout() {
    vLibereTas(m_pbyDonnees);
    vLibereTas(m_pbyTravail);
    m_pbyDonnees = m_pbyEcriture = m_pbyTravail = nullptr;
    vLibereCompresseur();
    vLibereCrypt();
    m_nModeCrypt = m_nModeCompression = 0;
    m_bCrypte = m_bCompresse = m_bScelle = FALSE;
    m_nCapacite = m_nTaille = m_nDebutScelle = 0;
    m_nPas = 0;
    m_pReserve = nullptr;
    std::memset(m_abyCle, 0, sizeof(m_abyCle));
}

// ---- Use ----

void CQXBuffer::vInit(LONG nModeCrypt, LONG nModeCompression, DWORD nTailleInitiale, DWORD nPas,
                      const BYTE* pbyCle) {
    BYTE abyCle[TAILLE_CLE_CRYPT];
    if (pbyCle != nullptr) std::memcpy(abyCle, pbyCle, sizeof(abyCle)); // may be our own key
    vVideTout();
    m_nModeCrypt = nModeCrypt;
    m_nModeCompression = nModeCompression;
    m_nPas = nPas;
    vSetCle(pbyCle != nullptr ? abyCle : nullptr);
    if (bCompressionActive()) vCreeCompresseur();
    vAlloue(std::min(nTailleInitiale, TAILLE_MAX));
}

void CQXBuffer::vSetCle(const BYTE* pbyCle) {
    if (!bCryptActif()) {
        vLibereCrypt();
        return;
    }
    vCreeCrypt();
    if (pbyCle != nullptr) {
        std::memmove(m_abyCle, pbyCle, sizeof(m_abyCle));
    } else if (m_pCrypt != nullptr) {
        stREGLAGESCRYPT stReglages = stGetReglagesCrypt();
        m_pCrypt->vCleDepuisMotDePasseW(m_abyCle, stReglages.sMotDePasseScelle.c_str());
    }
}

void CQXBuffer::vAffecte(CQXBuffer* pSource) {
    if (pSource == this) {
        if (!bDescelle()) vVide();
        vRembobine();
        return;
    }
    if (pSource == nullptr) {
        vInit(CRYPT_AUCUN, 0, 0, PAS_DEFAUT, nullptr);
        return;
    }
    CQXBuffer& clSource = *pSource;
    vLibere();
    vLibereCompresseur();
    vLibereCrypt();
    vInit(clSource.m_nModeCrypt, clSource.m_nModeCompression, clSource.m_nCapacite, clSource.m_nPas,
          clSource.m_abyCle);
    vVide();
    // A source whose size does not fit its block is not taken at all.
    bool bValide = clSource.m_nTaille <= clSource.m_nCapacite &&
                   (clSource.m_nTaille == 0 || clSource.m_pbyDonnees != nullptr);
    if (!bValide || (clSource.m_bScelle && !clSource.bDescelle())) return;
    if (clSource.m_nTaille > 0 && !bEcrit(clSource.m_pbyDonnees, clSource.m_nTaille)) vVide();
    vRembobine();
    clSource.vRembobine();
}

void CQXBuffer::vSetModes(LONG nModeCrypt, LONG nModeCompression) {
    if (m_bScelle) return;
    const bool bCompressionAvant = bCompressionActive();
    m_nModeCompression = nModeCompression;
    if (bCompressionAvant && !bCompressionActive()) {
        vLibereTravail();
        vLibereCompresseur();
    } else if (!bCompressionAvant && bCompressionActive()) {
        vCreeCompresseur();
        vAlloueTravail();
    }
    m_nModeCrypt = nModeCrypt;
    if (bCryptActif()) vCreeCrypt();
    else vLibereCrypt();
}

void CQXBuffer::vVide() {
    m_nTaille = 0;
    m_pbyEcriture = m_pbyDonnees;
    m_bScelle = m_bCrypte = m_bCompresse = FALSE;
}

void CQXBuffer::vPrepareEcriture(size_t nOctets) {
    if (m_bScelle && uint64_t(nGetPositionEcriture()) + nOctets >= m_nDebutScelle) bDescelle();
}

BOOL CQXBuffer::bEcrit(const void* pDonnees, size_t nOctets) {
    vPrepareEcriture(nOctets);
    const uint64_t nPosition = nGetPositionEcriture();
    // A region that stayed sealed is not written into: its bytes are packed.
    if (m_bScelle && nPosition + nOctets >= m_nDebutScelle) return FALSE;
    if (nOctets == 0) return TRUE;
    if (pDonnees == nullptr || nOctets > TAILLE_MAX || nPosition + nOctets > TAILLE_MAX) return FALSE;
    const DWORD nFin = DWORD(nPosition + nOctets);
    // Bytes from our own block move with it when it grows.
    const BYTE* pby = static_cast<const BYTE*>(pDonnees);
    const bool bInterne = m_pbyDonnees != nullptr && pby >= m_pbyDonnees && pby < m_pbyDonnees + m_nCapacite;
    const size_t nDecalage = bInterne ? size_t(pby - m_pbyDonnees) : 0;
    // A write pointer left past a size cut by vSetTaille: the bytes between are zero, not stale.
    if (nFin > m_nTaille) vRedimensionneInterne(nFin, nPosition > m_nTaille);
    if (m_pbyDonnees == nullptr || m_nTaille < nFin) return FALSE;
    if (bInterne) pby = m_pbyDonnees + nDecalage;
    std::memmove(m_pbyDonnees + nPosition, pby, nOctets);
    m_pbyEcriture = m_pbyDonnees + nFin;
    return TRUE;
}

void CQXBuffer::vSetTaille(DWORD nTaille) { vFixeTaille(nTaille, true); }

void CQXBuffer::vFixeTaille(DWORD nTaille, bool bEfface) {
    nTaille = std::min(nTaille, m_nCapacite);
    if (bEfface && nTaille > m_nTaille && m_pbyDonnees != nullptr)
        std::memset(m_pbyDonnees + m_nTaille, 0, nTaille - m_nTaille);
    m_nTaille = nTaille;
    vPointeCompresseur();
}

void CQXBuffer::vPointeCompresseur() {
    if (m_pCompresseur == nullptr) return;
    const DWORD nDebut = std::min(m_nDebutScelle, m_nTaille);
    m_pCompresseur->vSetEntree(m_pbyDonnees == nullptr ? nullptr : m_pbyDonnees + nDebut, m_nTaille - nDebut);
    m_pCompresseur->vSetSortie(m_pbyTravail, m_pbyTravail == nullptr ? 0 : nTailleTravail(m_nTaille));
}

void CQXBuffer::vRedimensionne(DWORD nTaille) {
    if (nTaille <= TAILLE_MAX) vRedimensionneInterne(nTaille, true);
}

void CQXBuffer::vRedimensionneInterne(DWORD nTaille, bool bEfface) {
    if (nTaille == m_nTaille) return;
    if (nTaille == 0) {
        vLibere();
        vAlloue(0);
        vPointeCompresseur();
        return;
    }
    if (nTaille > m_nTaille && nTaille <= m_nCapacite) {
        vFixeTaille(nTaille, bEfface);
        return;
    }
    if (nTaille > m_nCapacite) {
        uint64_t nCapacite = nTaille - m_nCapacite < m_nPas ? uint64_t(m_nCapacite) + m_nPas : nTaille;
        vRealloue(DWORD(std::min<uint64_t>(nCapacite, TAILLE_MAX)));
        if (m_pbyDonnees == nullptr) return;
        vFixeTaille(nTaille, bEfface);
        return;
    }
    if (m_nCapacite - nTaille >= m_nPas) {
        vRealloue(nTaille);
        if (m_pbyDonnees == nullptr) return;
        vFixeTaille(nTaille, bEfface);
        return;
    }
    vFixeTaille(nTaille, bEfface);
    if (nGetPositionEcriture() >= nTaille) m_pbyEcriture = m_pbyDonnees;
}

// ---- Sealing ----

bool CQXBuffer::bCompresseRegion() {
    if (m_nDebutScelle >= m_nTaille) {
        m_bCompresse = TRUE;
        return true;
    }
    if (m_pCompresseur == nullptr || m_pbyTravail == nullptr || m_pbyDonnees == nullptr) return false;
    vPointeCompresseur();
    const int64_t nTrame = m_pCompresseur->nCompresse();
    if (nTrame < 0) return false;
    const uint64_t nTaille = uint64_t(m_nDebutScelle) + uint64_t(nTrame);
    if (nTaille > TAILLE_MAX) return false;
    // The scratch block keeps its first bytes through the resize: it is never smaller than
    // the region's new length.
    vRedimensionneInterne(DWORD(nTaille), false);
    if (m_pbyDonnees == nullptr || m_nTaille != nTaille || m_pbyTravail == nullptr) return false;
    std::memcpy(m_pbyDonnees + m_nDebutScelle, m_pbyTravail, size_t(nTrame));
    m_bCompresse = TRUE;
    return true;
}

bool CQXBuffer::bDecompresseRegion() {
    if (m_nDebutScelle >= m_nTaille) {
        m_bCompresse = FALSE;
        return true;
    }
    if (m_pCompresseur == nullptr || m_pbyDonnees == nullptr) return false;
    const DWORD nDebut = m_nDebutScelle;
    const DWORD nTailleAvant = m_nTaille;
    const DWORD nRegion = nTailleAvant - nDebut;

    // The header, read within the region.
    m_pCompresseur->vSetEntree(m_pbyDonnees + nDebut, nRegion);
    const int64_t nTrame = m_pCompresseur->nGetTailleTrame();
    const int64_t nOrigine = m_pCompresseur->nGetTailleOrigine();
    if (nTrame < 0 || nOrigine < 0 || nTrame > int64_t(nRegion)) return false;
    const BYTE byMethode = m_pbyDonnees[nDebut];
    if (byMethode == CCompresseurBase::METHODE_LZW &&
        uint64_t(nOrigine) > nOrigineMaxLZW(uint64_t(nTrame) - CCompresseurBase::TAILLE_ENTETE_LZW))
        return false;
    // A method-2 frame unpacks to nothing whatever its header says.
    const uint64_t nBesoin = byMethode == CCompresseurBase::METHODE_2 ? uint64_t(nTrame)
                                                                     : uint64_t(std::max(nTrame, nOrigine));
    const uint64_t nTaille = std::max<uint64_t>(nDebut + nBesoin, nTailleAvant);
    if (nTaille > TAILLE_MAX) return false;

    // Room in the scratch block for the unpacked bytes; the frame stays where it was. Until the
    // unpacked bytes replace it, a failure puts the region back to the frame alone.
    auto vRetablit = [&] {
        if (m_pbyDonnees != nullptr && m_nTaille != nTailleAvant) vRedimensionneInterne(nTailleAvant, false);
    };
    try {
        vRedimensionneInterne(DWORD(nTaille), true);
        if (m_pbyDonnees == nullptr || m_nTaille != nTaille) return false;
        if (m_pbyTravail == nullptr) {
            vRetablit();
            return false;
        }
        // The decoder reads the frame alone.
        m_pCompresseur->vSetEntree(m_pbyDonnees + nDebut, size_t(nTrame));
        m_pCompresseur->vSetSortie(m_pbyTravail, nTailleTravail(m_nTaille));
        const int64_t nDecode = m_pCompresseur->nDecompresse();
        if (nDecode < 0 || nDecode > int64_t(m_nTaille)) {
            vRetablit();
            return false;
        }
        const DWORD nTailleFinale = DWORD(nDebut + uint64_t(nDecode));
        vRedimensionneInterne(nTailleFinale, false);
        if (m_nTaille != nTailleFinale) return false;
        if (nDecode > 0) {
            if (m_pbyDonnees == nullptr || m_pbyTravail == nullptr) return false;
            std::memcpy(m_pbyDonnees + nDebut, m_pbyTravail, size_t(nDecode));
        }
    } catch (...) {
        vRetablit();
        throw;
    }
    m_bCompresse = FALSE;
    return true;
}

bool CQXBuffer::bCrypteRegion(bool bCrypte) {
    if (m_nDebutScelle < m_nTaille) {
        vCreeCrypt();
        if (m_pCrypt == nullptr || m_pbyDonnees == nullptr) return false;
        BYTE* pby = m_pbyDonnees + m_nDebutScelle;
        const size_t n = m_nTaille - m_nDebutScelle;
        if (bCrypte) m_pCrypt->vCrypte(pby, n, m_abyCle);
        else m_pCrypt->vDecrypte(pby, n, m_abyCle);
    }
    m_bCrypte = bCrypte ? TRUE : FALSE;
    return true;
}

// Each layer is applied once: the flags say which are on, so sealing twice or unsealing a
// buffer that failed half-way never scrambles its bytes a second time.
BOOL CQXBuffer::bScelle() {
    if (m_bScelle) return TRUE;
    const bool bCompresse = bCompressionActive() && !m_bCompresse;
    const bool bCrypte = bCryptActif() && !m_bCrypte;
    try {
        if (bCompresse && !bCompresseRegion()) return FALSE;
        if (bCrypte && !bCrypteRegion(true)) {
            if (bCompresse && m_bCompresse) bDecompresseRegion();
            return FALSE;
        }
        m_bScelle = TRUE;
    } catch (...) {
        if (bCrypte && m_bCrypte) bCrypteRegion(false);
        if (bCompresse && m_bCompresse) bDecompresseRegion();
        m_bScelle = FALSE;
        throw;
    }
    return TRUE;
}

BOOL CQXBuffer::bDescelle() {
    if (!m_bScelle) return TRUE;
    const bool bDecrypte = bCryptActif() && m_bCrypte;
    const bool bDecompresse = bCompressionActive() && m_bCompresse;
    try {
        if (bDecrypte && !bCrypteRegion(false)) return FALSE;
        if (bDecompresse && !bDecompresseRegion()) return FALSE;
        m_bScelle = FALSE;
    } catch (...) {
        if (bDecompresse && !m_bCompresse) bCompresseRegion();
        if (bDecrypte && !m_bCrypte) bCrypteRegion(true);
        m_bScelle = TRUE;
        throw;
    }
    return TRUE;
}

BOOL CQXBuffer::bEcritVers(CXFile* pFichier) {
    if (pFichier == nullptr || pFichier->pGetFlux() == nullptr) return FALSE;
    if (!m_bScelle && !bScelle()) return FALSE;
    static const BYTE byVide = 0;
    return pFichier->pGetFlux()->bEcrit(m_pbyDonnees != nullptr ? m_pbyDonnees : &byVide, m_nTaille, nullptr);
}

BOOL CQXBuffer::bChargeFormeScellee(const void* pDonnees, size_t nOctets) {
    vVide();
    if (!bEcrit(pDonnees, nOctets)) {
        vVide();
        return FALSE;
    }
    vRembobine();
    m_bScelle = TRUE;
    m_bCrypte = bCryptActif() ? TRUE : FALSE;
    m_bCompresse = bCompressionActive() ? TRUE : FALSE;
    return TRUE;
}
