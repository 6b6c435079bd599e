// CQXBuffer: a growable byte buffer that can be sealed. Sealing packs the sealed region (from
// its start to the size) with the LZW codec, then enciphers it with CCryptHomeMade under the
// buffer's 16-byte key; unsealing runs the other way. The runtime makes buffers of the same
// layout and hands them over; vAffecte copies one, unsealed.
//
//   CQXBuffer clBuffer;                   // both layers off: sealing only sets the flag
//   clBuffer.bEcrit(pby, n);              // grows by the grow step (4096)
//   clBuffer.bEcritVers(&clFichier);      // writes the sealed form
//
//   clCopie.vAffecte(pBufferRuntime);     // modes, key and plain content of the runtime's buffer
//
// A sealed form that came from outside is hostile: unsealing checks every size it reads, and a
// form that does not unseal leaves the region deciphered but still packed, the sealed flag set
// (refill or drop such a buffer). vAffecte then leaves the copy empty.
//
// Not thread-safe: one thread at a time per buffer. Packing runs under the codec's lock.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/crypt.h"
#include "foundation/lzw.h"
#include "foundation/refcount.h"
#include "foundation/types.h"

class CXFile;

class CQXBuffer : public CQXUnknown {
public:
    static constexpr DWORD PAS_DEFAUT = 4096;
    // Largest size a frame can describe.
    static constexpr DWORD TAILLE_MAX = DWORD(CZLWCompresseur::LONGUEUR_MAX);
    static constexpr LONG CRYPT_AUCUN = 0;
    static constexpr LONG CRYPT_HOMEMADE = 1;

    CQXBuffer();
    ~CQXBuffer() override;

    // ---- Storage (overridable, in slot order) ----
    // Capacity n, a zeroed block of n bytes (none for 0), write pointer at the start, the
    // scratch block when packing; the size is n. A refused block leaves capacity and size 0.
    virtual void vAlloue(DWORD n);
    // Resizes the block keeping the write offset (back to the start when beyond n) and the
    // scratch block when packing; a failed resize leaves no data, capacity and size 0.
    virtual void vRealloue(DWORD n);
    // Frees the block (and the scratch block when packing); capacity, size and pointer 0.
    virtual void vLibere();
    virtual void vAlloueTravail();
    virtual void vLibereTravail();
    virtual void vCreeCompresseur();
    virtual void vLibereCompresseur();
    // A new CCryptHomeMade (mode word 0), only for cipher mode 1.
    virtual void vCreeCrypt();
    virtual void vLibereCrypt();

    // ---- Use ----
    // Clears the buffer (what it held is freed), sets the modes, grow step and key, creates the
    // packer for a compression mode, and allocates the initial size (which becomes the size).
    void vInit(LONG nModeCrypt, LONG nModeCompression, DWORD nTailleInitiale, DWORD nPas, const BYTE* pbyCle);
    // Cipher mode 1: the 16 bytes given, or without them the key derived from the sealed
    // buffers' pass phrase (stGetReglagesCrypt). Cipher mode 0 releases the cipher.
    void vSetCle(const BYTE* pbyCle);
    // Becomes a plain copy of the source: its modes, capacity, grow step, key and content. The
    // source is unsealed first (and stays so); when that fails this buffer is left empty.
    void vAffecte(CQXBuffer* pSource);
    // New cipher and compression modes for the content as it stands; a sealed buffer keeps its
    // modes (its bytes were sealed under them). A copy of the runtime's buffer set to (0, 0)
    // seals to its plain bytes. The key is kept; the cipher and packer are made or freed.
    void vSetModes(LONG nModeCrypt, LONG nModeCompression);
    // Size 0, write pointer at the start, the sealed, enciphered and compressed flags cleared.
    void vVide();
    void vRembobine() { m_pbyEcriture = m_pbyDonnees; }
    // Writes at the write pointer, growing as needed, and advances it. FALSE, with nothing
    // written, when the buffer cannot grow or a sealed region cannot be unsealed.
    BOOL bEcrit(const void* pDonnees, size_t nOctets);
    // Unseals the buffer when a write of nOctets would reach its sealed region.
    void vPrepareEcriture(size_t nOctets);
    // Sets the size (at most the capacity; bytes it adds are zero) and points the packer at the
    // sealed region.
    void vSetTaille(DWORD nTaille);
    // Resizes by the grow and shrink rules; bytes it adds are zero.
    void vRedimensionne(DWORD nTaille);
    BOOL bScelle();
    // FALSE when the region does not unpack: then deciphered, still packed, the flag set.
    BOOL bDescelle();
    // Seals the buffer when it is not sealed and writes the whole content to the file's stream;
    // the buffer stays sealed.
    BOOL bEcritVers(CXFile* pFichier);

    // Takes bytes in their sealed form, as a buffer from the runtime holds them: the content
    // becomes those bytes, the sealed flag set, the enciphered and compressed flags set as the
    // modes ask. FALSE, the buffer left empty, when they do not fit.
    BOOL bChargeFormeScellee(const void* pDonnees, size_t nOctets);
    // Start of the sealed region (0: the whole content).
    void vSetDebutScelle(DWORD nDebut) { m_nDebutScelle = nDebut; }

    const BYTE* pbyGetDonnees() const { return m_pbyDonnees; }
    DWORD nGetTaille() const { return m_nTaille; }
    DWORD nGetCapacite() const { return m_nCapacite; }
    DWORD nGetPas() const { return m_nPas; }
    DWORD nGetDebutScelle() const { return m_nDebutScelle; }
    size_t nGetPositionEcriture() const { return m_pbyEcriture == nullptr ? 0 : size_t(m_pbyEcriture - m_pbyDonnees); }
    LONG nGetModeCrypt() const { return m_nModeCrypt; }
    LONG nGetModeCompression() const { return m_nModeCompression; }
    bool bEstScelle() const { return m_bScelle != 0; }
    bool bEstCrypte() const { return m_bCrypte != 0; }
    bool bEstCompresse() const { return m_bCompresse != 0; }
    const BYTE* pbyGetCle() const { return m_abyCle; }

protected:
    bool bCompressionActive() const { return m_nModeCompression != 0; }
    bool bCryptActif() const { return m_nModeCrypt == CRYPT_HOMEMADE; }

    // Field order is the layout shared with the runtime's buffers.
    LONG m_nModeCrypt = 0;
    LONG m_nModeCompression = 0;
    BOOL m_bCrypte = FALSE;
    BOOL m_bCompresse = FALSE;
    BOOL m_bScelle = FALSE;
    DWORD m_nCapacite = 0;
    DWORD m_nTaille = 0;
    DWORD m_nDebutScelle = 0;
    DWORD m_nPas = PAS_DEFAUT;
    BYTE* m_pbyDonnees = nullptr;
    BYTE* m_pbyEcriture = nullptr;
    BYTE* m_pbyTravail = nullptr; // packing scratch, CZLWCompresseur::nTailleMax (capacity)
    CCompresseur* m_pCompresseur = nullptr;
    void* m_pReserve = nullptr;
    CCryptHomeMade* m_pCrypt = nullptr;
    BYTE m_abyCle[TAILLE_CLE_CRYPT] = {};

private:
    void vRedimensionneInterne(DWORD nTaille, bool bEfface);
    void vFixeTaille(DWORD nTaille, bool bEfface);
    void vPointeCompresseur();
    void vVideTout();
    bool bCompresseRegion();
    bool bDecompresseRegion();
    bool bCrypteRegion(bool bCrypte);
};

static_assert(sizeof(CQXBuffer) == (sizeof(void*) == 8 ? 112 : 84));
