/*
 * Packs and unpacks byte buffers as framed LZW with growing code widths, and stores the bytes as
 * they are when packing does not pay. A CCompresseur passes its buffers to the shared codec, where
 * nSousVerrou places them in members under a lock and runs the operation. An LZW pass begins with
 * vDebutPassage; the encoder then finds strings through a hash table, the decoder by code. The
 * stream carries neither dictionary nor widths, so vAjouteEncodeur and vAjouteDecodeur must add
 * entries, widen and restart at matching points.
 */
#include "foundation/lzw.h"

#include <algorithm>
#include <cstring>

CZLWCompresseur* gpZLWCompresseur = nullptr;

namespace {

// Code 0 also marks an empty hash slot and, as a prefix, the start of a string; that works because
// no string has this code. Byte b has code b + 1, so 'A' (65) is 66 and single bytes fill 1 to
// 256.
constexpr uint32_t CODE_EFFACE = 0;
constexpr uint32_t CODE_FIN = 257;
constexpr uint32_t CODE_PREMIER = 258;
constexpr uint32_t NB_CODES = 65536;
constexpr uint32_t LARGEUR_MAX = 16;
constexpr size_t NB_CASES_HACHAGE = 131072;
constexpr int NB_SONDES_MAX = 10; // further probes after the first slot
constexpr BYTE OCTET_FIN = 15;    // pairs the last match with this byte

uint32_t nLit32(const BYTE* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void vEcrit32(BYTE* p, uint32_t n) {
    p[0] = BYTE(n);
    p[1] = BYTE(n >> 8);
    p[2] = BYTE(n >> 16);
    p[3] = BYTE(n >> 24);
}

// First probes land on odd slots and later ones on even slots, so the two kinds do not collide.
// Prefix 66 with byte 66 gives (66 * 256 + 66) * 2 + 1 = 33925, then (33925 + 1019 + 0) % 65536 *
// 2 = 69888.
uint32_t nCaseInitiale(uint32_t nPrefixe, BYTE byOctet) {
    return ((uint32_t(byOctet) * 256 + nPrefixe) * 2 + 1) & 0x1FFFF;
}
uint32_t nCaseSuivante(uint32_t nCase, uint32_t nSonde) { return ((nCase + 1019 + nSonde) % 65536) * 2; }

} // namespace

// ---- CCompresseurBase ----

int64_t CCompresseurBase::nGetTailleTrame(const BYTE* pbyTrame, size_t nDispo) const {
    // The header alone is enough here; the rest of the frame need not be present. The 64-bit
    // result holds a full 32-bit length plus the header and leaves -1 free for errors.
    if (pbyTrame == nullptr || nDispo < 1) return -1;
    switch (pbyTrame[0]) {
    case METHODE_STOCKEE:
        if (nDispo < TAILLE_ENTETE_STOCKEE) return -1;
        return int64_t(nLit32(pbyTrame + 1)) + int64_t(TAILLE_ENTETE_STOCKEE);
    case METHODE_2:
    case METHODE_LZW:
        if (nDispo < TAILLE_ENTETE_LZW) return -1;
        return int64_t(nLit32(pbyTrame + 1)) + int64_t(TAILLE_ENTETE_LZW);
    default:
        return -1;
    }
}

int64_t CCompresseurBase::nGetTailleOrigine(const BYTE* pbyTrame, size_t nDispo) const {
    if (pbyTrame == nullptr || nDispo < 1) return -1;
    switch (pbyTrame[0]) {
    case METHODE_STOCKEE:
        if (nDispo < TAILLE_ENTETE_STOCKEE) return -1;
        return nLit32(pbyTrame + 1);
    case METHODE_2:
    case METHODE_LZW:
        if (nDispo < TAILLE_ENTETE_LZW) return -1;
        // The original length follows the packed length, at offset 5. A stored frame has a single
        // length, which serves as both.
        return nLit32(pbyTrame + 5);
    default:
        return -1;
    }
}

void CCompresseurBase::vEcritEntete(BYTE byMethode, uint32_t nLongueurCompressee) {
    BYTE* p = m_pbySortie;
    p[0] = byMethode;
    if (byMethode == METHODE_STOCKEE) {
        vEcrit32(p + 1, uint32_t(m_nEntree));
    } else {
        vEcrit32(p + 1, nLongueurCompressee);
        vEcrit32(p + 5, uint32_t(m_nEntree));
        p[9] = 0;
        p[10] = 0;
    }
}

int64_t CCompresseurBase::nSousVerrou(int64_t (CCompresseurBase::*pfnOperation)(), const BYTE* pbyEntree,
                                      size_t nEntree, BYTE* pbySortie, size_t nCapacite) {
    // The lock covers the members as well as the operation, because the buffers, bit state and
    // tables belong to the codec and not to the call.
    std::lock_guard<std::recursive_mutex> verrou(m_csVerrou);
    m_pbyEntree = pbyEntree;
    m_nEntree = nEntree;
    m_pbySortie = pbySortie;
    m_nCapacite = nCapacite;
    int64_t n = (this->*pfnOperation)();
    m_pbyEntree = nullptr;
    return n;
}

int64_t CCompresseurBase::nCompresseProtege(const BYTE* pbyEntree, size_t nEntree, BYTE* pbySortie,
                                            size_t nCapacite) {
    return nSousVerrou(&CCompresseurBase::nCompresse, pbyEntree, nEntree, pbySortie, nCapacite);
}

int64_t CCompresseurBase::nDecompresseProtege(const BYTE* pbyEntree, size_t nEntree, BYTE* pbySortie,
                                              size_t nCapacite) {
    return nSousVerrou(&CCompresseurBase::nDecompresse, pbyEntree, nEntree, pbySortie, nCapacite);
}

// ---- CZLWCompresseur: shared set-up ----

void CZLWCompresseur::vInitDictionnaire(bool bCompression) {
    // This also runs in the middle of a pass, after a clear code, so it leaves the byte counts and
    // pending bits alone; vDebutPassage resets those. Only the encoder searches by hash, so the
    // decoder skips that table.
    if (bCompression) {
        if (m_tabHachage.size() != NB_CASES_HACHAGE) m_tabHachage.assign(NB_CASES_HACHAGE, 0);
        else std::fill(m_tabHachage.begin(), m_tabHachage.end(), WORD(0));
    }
    if (m_tabDictionnaire.capacity() < 512) m_tabDictionnaire.reserve(512);
    // Shrinking to 258 entries drops the learnt strings but keeps the memory for the next ones.
    m_tabDictionnaire.resize(CODE_PREMIER);
    m_tabDictionnaire[CODE_EFFACE] = {0, 0};
    for (uint32_t n = 0; n < 256; n++) m_tabDictionnaire[n + 1] = {0, BYTE(n)};
    m_tabDictionnaire[CODE_FIN] = {0, 0};
    m_nLargeur = 9;
    m_nSeuil = 512;
    m_nCodeSuivant = CODE_PREMIER;
    m_dMeilleurGain = 0;
}

void CZLWCompresseur::vDebutPassage(bool bCompression) {
    vInitDictionnaire(bCompression);
    m_dConsommes = 0;
    m_dEmis = 0;
    m_dwAccumulateur = 0;
    m_nBits = 0;
    // Both directions start past the header: the encoder writes from here, and nLitCode uses the
    // same member as its read position.
    m_nPosSortie = TAILLE_ENTETE_LZW;
    m_nPosDecodee = 0;
    m_bDebordement = false;
}

void CZLWCompresseur::vLibereTables() {
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<WORD>().swap(m_tabHachage);
    std::vector<stENTREE>().swap(m_tabDictionnaire);
}

// ---- Compression ----

int64_t CZLWCompresseur::nStocke() {
    // Overwrites whatever an abandoned LZW pass left in the output. The room was checked by
    // nCompresse before that pass began.
    vEcritEntete(METHODE_STOCKEE, 0);
    if (m_nEntree > 0) std::memmove(m_pbySortie + TAILLE_ENTETE_STOCKEE, m_pbyEntree, m_nEntree);
    return int64_t(m_nEntree) + int64_t(TAILLE_ENTETE_STOCKEE);
}

void CZLWCompresseur::vEmet(uint32_t nCode) {
    // Codes are packed low bits first. At 9 bits, 66 emits byte 0x42 and leaves 1 bit; 258 shifted
    // by 1 is 0x204, which emits 0x04 and leaves 2 bits. At most 7 bits wait here, so a 16-bit
    // code needs 23 of the 32.
    m_dwAccumulateur |= nCode << m_nBits;
    m_nBits = uint16_t(m_nBits + m_nLargeur);
    while (m_nBits > 7) {
        // Past the capacity nothing is written but the position still advances; the flag makes
        // nCompresse fall back to a stored frame.
        if (m_nPosSortie < m_nCapacite) m_pbySortie[m_nPosSortie] = BYTE(m_dwAccumulateur);
        else m_bDebordement = true;
        m_nPosSortie++;
        m_dEmis += 1;
        m_dwAccumulateur >>= 8;
        m_nBits = uint16_t(m_nBits - 8);
    }
}

void CZLWCompresseur::vVideAccumulateur() {
    // The last partial byte goes out with zeros in its unused high bits.
    if (m_nBits == 0) return;
    if (m_nPosSortie < m_nCapacite) m_pbySortie[m_nPosSortie] = BYTE(m_dwAccumulateur);
    else m_bDebordement = true;
    m_nPosSortie++;
    m_dwAccumulateur = 0;
    m_nBits = 0;
}

uint32_t CZLWCompresseur::nCherche(uint32_t nPrefixe, BYTE byOctet) const {
    uint32_t nCase = nCaseInitiale(nPrefixe, byOctet);
    for (int i = 0;; i++) {
        uint32_t nCode = m_tabHachage[nCase];
        // An empty slot ends the search because entries are not removed one by one; the whole
        // table is cleared at once.
        if (nCode == 0) return 0;
        const stENTREE& e = m_tabDictionnaire[nCode];
        if (e.wPrefixe == nPrefixe && e.byOctet == byOctet) return nCode;
        // Insertion never goes past these probes, so neither need a look-up.
        if (i == NB_SONDES_MAX) return 0;
        nCase = nCaseSuivante(nCase, uint32_t(i));
    }
}

void CZLWCompresseur::vAjouteEncodeur(uint32_t nPrefixe, BYTE byOctet) {
    // Once all 65536 codes are used nothing more is learnt, and each further code only checks
    // whether the dictionary still earns its place.
    if (m_nCodeSuivant == NB_CODES) {
        vRegleGain();
        return;
    }
    uint32_t nCase = nCaseInitiale(nPrefixe, byOctet);
    for (int i = 0;; i++) {
        if (m_tabHachage[nCase] == 0) break;
        if (i == NB_SONDES_MAX) {
            // A crowded table restarts the dictionary rather than searching further. The
            // decoder has already widened when the next code reached the threshold.
            if (m_nLargeur < LARGEUR_MAX && m_nCodeSuivant == m_nSeuil) m_nLargeur++;
            // The clear code goes out at the current width, before the reset returns to 9 bits.
            // The pair that found no slot is dropped.
            vEmet(CODE_EFFACE);
            vInitDictionnaire(true);
            return;
        }
        nCase = nCaseSuivante(nCase, uint32_t(i));
    }
    m_tabHachage[nCase] = WORD(m_nCodeSuivant);
    m_tabDictionnaire.push_back({WORD(nPrefixe), byOctet});
    m_nCodeSuivant++;
    // The encoder is one entry ahead, since the decoder completes an entry only with the next
    // string's first byte. It widens after adding code 512, with 513 next; the decoder has then
    // just added 511 and reaches its own test at 512. Changing one comparison alone would
    // desynchronise the stream.
    if (m_nLargeur < LARGEUR_MAX && m_nCodeSuivant > m_nSeuil) {
        m_nSeuil *= 2;
        m_nLargeur++;
    }
}

void CZLWCompresseur::vRegleGain() {
    // The gain covers the whole pass: 1000 bytes read and 400 emitted give 60. The best gain
    // restarts at 0 with each dictionary. Above a best of 80 a drop of up to 0.2 is tolerated, so
    // 85 falling to 84.9 keeps the dictionary; below that, any drop clears it.
    double dGain = (1.0 - m_dEmis / m_dConsommes) * 100.0;
    if (dGain > m_dMeilleurGain) m_dMeilleurGain = dGain;
    double dTolerance = (100.0 - m_dMeilleurGain) / 100.0 < 0.2 ? 0.2 : 0.0;
    if (m_dMeilleurGain > dGain + dTolerance) {
        vEmet(CODE_EFFACE);
        vInitDictionnaire(true);
    }
}

int64_t CZLWCompresseur::nCompresse() {
    const size_t nLongueur = m_nEntree;
    if ((m_pbyEntree == nullptr && nLongueur > 0) || m_pbySortie == nullptr) return -1;
    // Room for a stored frame is demanded up front, so that every later fallback fits.
    if (nLongueur > LONGUEUR_MAX || m_nCapacite < nLongueur + TAILLE_ENTETE_STOCKEE) return -1;
    if (nLongueur < 20) return nStocke();

    vDebutPassage(true);
    // Passing the check leaves the position at n + 2 at most. The end code and its padding add no
    // more than 3 bytes, so an LZW frame ends by n + 5.
    const size_t nLimite = nLongueur + 3;
    const BYTE* pby = m_pbyEntree;
    size_t nPos = 0;
    while (nPos < nLongueur) {
        if (m_nPosSortie >= nLimite || m_bDebordement) return nStocke();
        uint32_t nCode = uint32_t(pby[nPos]) + 1;
        m_dConsommes += 1;
        nPos++;
        while (nPos < nLongueur) {
            // Extends the match for as long as the longer string is known. The byte that breaks it
            // is not consumed: it completes the new entry and starts the next string.
            uint32_t nSuite = nCherche(nCode, pby[nPos]);
            if (nSuite == 0) break;
            nCode = nSuite;
            m_dConsommes += 1;
            nPos++;
        }
        vEmet(nCode);
        // The last string has no following byte, yet an entry is still added so that the end code
        // gets the width the decoder has reached.
        vAjouteEncodeur(nCode, nPos < nLongueur ? pby[nPos] : OCTET_FIN);
    }
    if (m_nPosSortie >= nLimite || m_bDebordement) return nStocke();
    vEmet(CODE_FIN);
    vVideAccumulateur();
    if (m_bDebordement) return nStocke();
    int64_t nTaille = int64_t(m_nPosSortie);
    // The header is written last because the packed length, which excludes the header, is known
    // only now.
    vEcritEntete(METHODE_LZW, uint32_t(m_nPosSortie - TAILLE_ENTETE_LZW));
    vLibereTables();
    return nTaille;
}

// ---- Decompression ----

void CZLWCompresseur::vAjouteDecodeur(uint32_t nPrefixe, BYTE byOctet) {
    if (m_nCodeSuivant == NB_CODES) return;
    m_tabDictionnaire.push_back({WORD(nPrefixe), byOctet});
    m_nCodeSuivant++;
    if (m_nLargeur < LARGEUR_MAX && m_nCodeSuivant >= m_nSeuil) {
        m_nSeuil *= 2;
        m_nLargeur++;
    }
}

uint32_t CZLWCompresseur::nLitCode() {
    // Refills to at least 24 bits while input remains, enough for the widest code of 16, and never
    // beyond 31.
    while (m_nBits < 24 && m_nPosSortie < m_nFinEntree) {
        m_dwAccumulateur |= uint32_t(m_pbyEntree[m_nPosSortie++]) << m_nBits;
        m_nBits = uint16_t(m_nBits + 8);
    }
    // With the input used up and only zero bits left, the remainder is taken as padding and reads
    // as the end code.
    if (m_nPosSortie >= m_nFinEntree && m_dwAccumulateur == 0) return CODE_FIN;
    uint32_t nCode = m_dwAccumulateur & ((1u << m_nLargeur) - 1);
    m_dwAccumulateur >>= m_nLargeur;
    // The final code may claim more bits than are left, so the count stops at 0 instead of
    // wrapping.
    m_nBits = m_nBits > m_nLargeur ? uint16_t(m_nBits - m_nLargeur) : 0;
    return nCode;
}

// Writes the string of a dictionary entry at the output: its bytes come out last first, and
// are turned round in place. Fails rather than pass the unpacked length.
bool CZLWCompresseur::bEcritChaine(uint32_t nCode, size_t nTotal) {
    BYTE* pby = m_pbySortie;
    size_t nDebut = m_nPosDecodee;
    for (;;) {
        // Checked before each byte, so a long chain cannot write past nTotal.
        if (m_nPosDecodee >= nTotal) return false;
        const stENTREE& e = m_tabDictionnaire[nCode];
        pby[m_nPosDecodee++] = e.byOctet;
        if (e.wPrefixe == 0) break;
        nCode = e.wPrefixe;
    }
    // If 258 stands for A followed by B, the walk yields B, then A through prefix 66, and the
    // reversal gives AB.
    std::reverse(pby + nDebut, pby + m_nPosDecodee);
    return true;
}

int64_t CZLWCompresseur::nDecompresse() {
    const BYTE* pbyTrame = m_pbyEntree;
    const size_t nEntree = m_nEntree;
    if (pbyTrame == nullptr || nEntree < 1) return -1;

    const BYTE byMethode = pbyTrame[0];
    if (byMethode == METHODE_STOCKEE) {
        if (nEntree < TAILLE_ENTETE_STOCKEE) return -1;
        size_t n = nLit32(pbyTrame + 1);
        // Bytes after the frame are accepted; a stored length larger than the bytes present or
        // than the output is not.
        if (n > nEntree - TAILLE_ENTETE_STOCKEE || n > m_nCapacite) return -1;
        if (n > 0) {
            if (m_pbySortie == nullptr) return -1;
            std::memmove(m_pbySortie, pbyTrame + TAILLE_ENTETE_STOCKEE, n);
        }
        return int64_t(n);
    }
    if (byMethode == METHODE_2) return nEntree < TAILLE_ENTETE_LZW ? -1 : 0;
    if (byMethode != METHODE_LZW || nEntree < TAILLE_ENTETE_LZW) return -1;

    const size_t nCodes = nLit32(pbyTrame + 1);
    const size_t nTotal = nLit32(pbyTrame + 5);
    // Both lengths come from the frame, so each is held against its real buffer before the pass
    // relies on it.
    if (nCodes > nEntree - TAILLE_ENTETE_LZW || nTotal > m_nCapacite) return -1;
    if (nTotal == 0) return 0;
    if (m_pbySortie == nullptr) return -1;

    vDebutPassage(false);
    m_nFinEntree = TAILLE_ENTETE_LZW + nCodes;
    BYTE* pby = m_pbySortie;
    bool bValide = true;

    uint32_t nCode = nLitCode();
    // The first code has to be a single byte, since there is no previous string to refer to. It
    // adds no entry, which is what puts the decoder one behind.
    if (nCode == CODE_EFFACE || nCode > 256) bValide = false;
    else pby[m_nPosDecodee++] = BYTE(nCode - 1);
    uint32_t nPrecedent = nCode;

    while (bValide && m_nPosDecodee < nTotal) {
        nCode = nLitCode();
        if (nCode == CODE_FIN) break;
        if (nCode == CODE_EFFACE) {
            vInitDictionnaire(false);
            nCode = nLitCode();
            if (nCode == CODE_FIN) break;
            // The dictionary was just cut back to 258 entries and the end code is already handled,
            // so only the codes of single bytes, 1 to 256, get through.
            if (nCode == CODE_EFFACE || nCode >= m_tabDictionnaire.size()) {
                bValide = false;
                break;
            }
            pby[m_nPosDecodee++] = BYTE(nCode - 1);
        } else if (nCode < m_nCodeSuivant) {
            size_t nDebut = m_nPosDecodee;
            if (!bEcritChaine(nCode, nTotal)) {
                bValide = false;
                break;
            }
            // The first byte of the string just written completes the entry the encoder made after
            // the previous code.
            vAjouteDecodeur(nPrecedent, pby[nDebut]);
        } else if (nCode == m_nCodeSuivant) {
            // The code the encoder has just made: the previous string and its first byte.
            size_t nDebut = m_nPosDecodee;
            // For a run of A the encoder sends 66, makes 258 = AA and sends it at once. The
            // decoder has no 258 yet, so it writes A again, then its first byte, and adds the same
            // entry.
            if (!bEcritChaine(nPrecedent, nTotal) || m_nPosDecodee >= nTotal) {
                bValide = false;
                break;
            }
            BYTE byPremier = pby[nDebut];
            pby[m_nPosDecodee++] = byPremier;
            vAjouteDecodeur(nPrecedent, byPremier);
        } else {
            bValide = false;
            break;
        }
        nPrecedent = nCode;
    }
    std::vector<stENTREE>().swap(m_tabDictionnaire);
    // A stream that ends short would leave bytes the caller would take as data.
    if (!bValide || m_nPosDecodee != nTotal) return -1;
    return int64_t(nTotal);
}

// ---- CCompresseur ----

CCompresseur::CCompresseur() { vSetMethode(CCompresseurBase::METHODE_LZW); }

void CCompresseur::vSetMethode(BYTE byMethode) {
    // A null codec does not count as set, so a later call picks up gpZLWCompresseur if it was
    // still null at construction.
    if (byMethode == m_byMethode && m_pCodec != nullptr) return;
    // Both methods use the same codec, which decides for itself when to store, so a codec already
    // held is left as it is.
    if (byMethode == CCompresseurBase::METHODE_STOCKEE) {
        if (m_pCodec == nullptr) {
            m_byMethode = byMethode;
            m_pCodec = gpZLWCompresseur;
        }
        return;
    }
    m_byMethode = CCompresseurBase::METHODE_LZW;
    m_pCodec = gpZLWCompresseur;
}

int64_t CCompresseur::nCompresse() {
    if (m_pCodec == nullptr) return -1;
    return m_pCodec->nCompresseProtege(m_pbyEntree, m_nEntree, m_pbySortie, m_nCapacite);
}

int64_t CCompresseur::nDecompresse() {
    if (m_pbyEntree == nullptr || m_nEntree < 1) return -1;
    // The frame's first byte selects the method for this call only; the previous one is put back
    // so that unpacking does not alter the setting.
    BYTE byAvant = m_byMethode;
    vSetMethode(m_pbyEntree[0]);
    int64_t n = m_pCodec == nullptr ? -1
                                    : m_pCodec->nDecompresseProtege(m_pbyEntree, m_nEntree, m_pbySortie, m_nCapacite);
    m_byMethode = byAvant;
    return n;
}

int64_t CCompresseur::nGetTailleTrame() const {
    // The length given is that of the input currently set, and -1 also stands for having no codec.
    return m_pCodec == nullptr ? -1 : m_pCodec->nGetTailleTrame(m_pbyEntree, m_nEntree);
}

int64_t CCompresseur::nGetTailleOrigine() const {
    return m_pCodec == nullptr ? -1 : m_pCodec->nGetTailleOrigine(m_pbyEntree, m_nEntree);
}
