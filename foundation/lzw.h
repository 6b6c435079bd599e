// LZW codec and its self-describing block frame, shared with the runtime's sealed buffers.
//
// Frame, little-endian:
//   stored (method 0): [0] [n: 4 bytes] [n data bytes]                         n + 5 bytes
//   LZW    (method 4): [4] [m: 4] [unpacked length: 4] [0: 2] [m code bytes]   m + 11 bytes
// Method 2 has the LZW header but is never written; it decodes to nothing.
// Codes are packed LSB-first, 9 to 16 bits wide: 0 clears the dictionary, 1..256 are the byte
// values plus 1, 257 ends the stream, 258 on name dictionary strings.
//
// Every frame handed to the decoder is treated as hostile: sizes are checked against the input
// given and the output capacity, and a frame that does not decode to exactly its unpacked length
// fails with -1.
#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/types.h"

class CCompresseurBase {
public:
    static constexpr BYTE METHODE_STOCKEE = 0;
    static constexpr BYTE METHODE_2 = 2;
    static constexpr BYTE METHODE_LZW = 4;
    static constexpr size_t TAILLE_ENTETE_STOCKEE = 5;
    static constexpr size_t TAILLE_ENTETE_LZW = 11;

    CCompresseurBase() = default;
    CCompresseurBase(const CCompresseurBase&) = delete;
    CCompresseurBase& operator=(const CCompresseurBase&) = delete;
    virtual ~CCompresseurBase() = default;

    // Whole frame size read from the header of the nDispo bytes at pbyTrame; -1 for an
    // unrecognised method or a header cut short.
    virtual int64_t nGetTailleTrame(const BYTE* pbyTrame, size_t nDispo) const;
    // Unpacked size read from the header; -1 as above.
    virtual int64_t nGetTailleOrigine(const BYTE* pbyTrame, size_t nDispo) const;
    // Output capacity that compressing nLongueur bytes needs.
    virtual int64_t nGetTailleMax(int64_t nLongueur) const = 0;
    // Compresses the input into the output: answers the frame size, -1 on failure.
    virtual int64_t nCompresse() = 0;
    // Decodes the frame at the input: answers the unpacked size (0 for a method-2 frame),
    // -1 when the frame is malformed or does not fit the output.
    virtual int64_t nDecompresse() = 0;
    // Writes the header for the current input length at the output.
    virtual void vEcritEntete(BYTE byMethode, uint32_t nLongueurCompressee);

    // Run one compression or decompression under the codec's lock.
    int64_t nCompresseProtege(const BYTE* pbyEntree, size_t nEntree, BYTE* pbySortie, size_t nCapacite);
    int64_t nDecompresseProtege(const BYTE* pbyEntree, size_t nEntree, BYTE* pbySortie, size_t nCapacite);

protected:
    const BYTE* m_pbyEntree = nullptr;
    size_t m_nEntree = 0;
    BYTE* m_pbySortie = nullptr;
    size_t m_nCapacite = 0;
    std::recursive_mutex m_csVerrou;

private:
    // Sets the input and output, runs the (virtual) operation under the lock, forgets the input.
    int64_t nSousVerrou(int64_t (CCompresseurBase::*pfnOperation)(), const BYTE* pbyEntree, size_t nEntree,
                        BYTE* pbySortie, size_t nCapacite);
};

class CZLWCompresseur : public CCompresseurBase {
public:
    // Largest input a frame can describe.
    static constexpr size_t LONGUEUR_MAX = 0xFFFFFFF0u;

    CZLWCompresseur() = default;
    ~CZLWCompresseur() override = default;

    static constexpr int64_t nTailleMax(int64_t nLongueur) { return nLongueur + 7; }
    int64_t nGetTailleMax(int64_t nLongueur) const override { return nTailleMax(nLongueur); }
    int64_t nCompresse() override;
    int64_t nDecompresse() override;

private:
    struct stENTREE {
        WORD wPrefixe;
        BYTE byOctet;
    };

    void vDebutPassage(bool bCompression);
    void vInitDictionnaire(bool bCompression);
    void vLibereTables();
    int64_t nStocke();
    void vEmet(uint32_t nCode);
    void vVideAccumulateur();
    uint32_t nCherche(uint32_t nPrefixe, BYTE byOctet) const;
    void vAjouteEncodeur(uint32_t nPrefixe, BYTE byOctet);
    void vRegleGain();
    void vAjouteDecodeur(uint32_t nPrefixe, BYTE byOctet);
    uint32_t nLitCode();
    bool bEcritChaine(uint32_t nCode, size_t nTotal);

    uint32_t m_nLargeur = 9;
    uint32_t m_nSeuil = 512;
    std::vector<WORD> m_tabHachage; // 131,072 slots once allocated; 0 is an empty slot
    uint32_t m_nCodeSuivant = 258;
    double m_dConsommes = 0;
    double m_dEmis = 0;
    double m_dMeilleurGain = 0;
    uint32_t m_dwAccumulateur = 0;
    uint16_t m_nBits = 0;
    size_t m_nPosSortie = 0;  // encoder: next output byte; decoder: next input byte
    size_t m_nPosDecodee = 0; // decoder: next output byte
    size_t m_nFinEntree = 0;  // decoder: end of the code bytes
    bool m_bDebordement = false;
    std::vector<stENTREE> m_tabDictionnaire; // its size is the used count
};

// The process-wide codec: built when the module is loaded, destroyed first at exit.
extern CZLWCompresseur* gpZLWCompresseur;

// Front through which a sealed buffer packs and unpacks its region.
class CCompresseur {
public:
    CCompresseur();
    CCompresseur(const CCompresseur&) = delete;
    CCompresseur& operator=(const CCompresseur&) = delete;

    void vSetMethode(BYTE byMethode);
    BYTE byGetMethode() const { return m_byMethode; }

    void vSetEntree(const BYTE* pbyEntree, size_t nEntree) {
        m_pbyEntree = pbyEntree;
        m_nEntree = nEntree;
    }
    void vSetSortie(BYTE* pbySortie, size_t nCapacite) {
        m_pbySortie = pbySortie;
        m_nCapacite = nCapacite;
    }
    size_t nGetLongueurEntree() const { return m_nEntree; }

    // Frame size, -1 on failure.
    int64_t nCompresse();
    // Unpacked size, 0 for a method-2 frame, -1 on failure.
    int64_t nDecompresse();
    // Header of the frame at the input, -1 when unrecognised or cut short.
    int64_t nGetTailleTrame() const;
    int64_t nGetTailleOrigine() const;

private:
    CCompresseurBase* m_pCodec = nullptr;
    BYTE m_byMethode = 0xFF;
    const BYTE* m_pbyEntree = nullptr;
    size_t m_nEntree = 0;
    BYTE* m_pbySortie = nullptr;
    size_t m_nCapacite = 0;
};
