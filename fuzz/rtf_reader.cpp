// The RTF reader on hostile bytes. Each input is read twice, in place and through the file
// object in small blocks, by a consumer that steers the destinations as the producers do;
// both reads must give the same events and the same answer.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "fuzz/common/entrees.h"
#include "fuzz/common/lien.h"
#include "rtf/lecteurrtf.h"
#include "rtf/motclertf.h"

namespace {

// Folds every event into one running hash, so that two reads can be compared without storing their
// events. It also writes to the reader's group state through m_pEtat, which vSetEtatLecteur must
// have set before a control symbol or word arrives.
class CPilote : public CTraiteRTFNeutre {
public:
    uint64_t m_nEmpreinte = 1469598103934665603ull;
    stETATGROUPERTF* m_pEtat = nullptr;
    size_t m_nEntree;
    explicit CPilote(size_t nEntree) : m_nEntree(nEntree) {}

    // The multiplication after the xor makes the result depend on order: the same events in
    // another sequence give another hash. Overflow wraps, as the type is unsigned.
    void vNote(uint64_t n) { m_nEmpreinte = (m_nEmpreinte ^ n) * 1099511628211ull; }
    void vNoteTexte(const char16_t* psz) {
        if (psz == nullptr) std::abort();
        size_t n = 0;
        for (; psz[n] != 0; n++) vNote(psz[n]);
        // A text handed out can't have more UTF-16 units than the input had bytes.
        if (n > m_nEntree) std::abort();
    }
    void vEtat() {
        // The state stays in range of what the reader writes.
        if (m_pEtat->nProfondeur < 0 || m_pEtat->nProfondeur > int64_t(m_nEntree)) std::abort();
    }

    void vSetEtatLecteur(stETATGROUPERTF* p) override { m_pEtat = p; }
    int bCaractere(char c) override {
        // The tag above the low byte keeps kinds of event apart: 'A' is 0x141 here and 0x241 as a
        // control symbol. The BYTE cast stops a negative char from spreading its sign over the
        // tag.
        vNote(0x100 | BYTE(c));
        return 1;
    }
    int bSymboleControle(char c) override {
        vNote(0x200 | BYTE(c));
        if (c == '\'') {
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationHexaRTF;
        } else if (c == '*') {
            m_pEtat->bIgnorable = 1;
        }
        return 1;
    }
    int nMotControle(const char* psz, int nParametre, int bAvec) override {
        size_t n = std::strlen(psz);
        if (n == 0 || n > 32) std::abort();
        for (size_t i = 0; i < n; i++) vNote(0x300 | BYTE(psz[i]));
        // The low bit tells an explicit parameter 0 (value 1) from an absent one passed as 0
        // (value 0). Going through uint32_t keeps a negative parameter within 33 bits after the
        // shift.
        vNote(uint64_t(uint32_t(nParametre)) << 1 | uint64_t(bAvec));
        vEtat();
        switch (nIdMotCleRTF(psz)) {
        case kMotCle_colortbl:
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationCouleursRTF;
            return 1;
        case kMotCle_fonttbl:
            m_pEtat->nDestination = kDestinationPolicesRTF;
            return 1;
        case kMotCle_pict:
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationImageRTF;
            return 1;
        case kMotCle_bkmkstart:
        case kMotCle_bkmkend:
            m_pEtat->nMode = kModeCollecteRTF;
            // The word's own identifier serves as destination, so the start and the end of a
            // bookmark stay distinct in bTexteDestination.
            m_pEtat->nDestination = nIdMotCleRTF(psz);
            return 1;
        case kMotCle_field:
            m_pEtat->nChamp = kChampRTF;
            return 1;
        case kMotCle_fldinst:
            m_pEtat->nChamp = kChampInstructionRTF;
            m_pEtat->nMode = kModeCollecteRTF;
            return 1;
        case kMotCle_fldrslt:
            m_pEtat->nChamp = kChampResultatRTF;
            m_pEtat->nMode = kModeNormalRTF;
            return 1;
        // Order matters: after \* an unknown word is skipped whatever its first letter, so the z
        // and xx cases apply only outside an ignorable group.
        case -1:
            // Words of other consumers: skip, save the state, or refuse, by their name.
            if (m_pEtat->bIgnorable || psz[0] == 'q') return kMotSauteGroupeRTF;
            if (psz[0] == 'z') return kMotTraiteEmpileRTF;
            if (psz[0] == 'x' && psz[1] == 'x') return kMotEchecRTF;
            return 1;
        default:
            // Inside the font table, any other known word turns collection on.
            if (m_pEtat->nDestination == kDestinationPolicesRTF) m_pEtat->nMode = kModeCollecteRTF;
            return 1;
        }
    }
    int bFinGroupe(stETATGROUPERTF* p) override {
        vNote(p != nullptr ? 0x400 : 0x401);
        if (p != nullptr && (p->nProfondeur < 0 || p->nProfondeur > int64_t(m_nEntree))) std::abort();
        return 1;
    }
    void vFinEntreeCouleur() override { vNote(0x500); }
    void vEntreePolice(const char16_t* psz) override {
        vNote(0x600);
        vNoteTexte(psz);
    }
    void vLienHypertexte(const char16_t* psz) override {
        vNote(0x700);
        vNoteTexte(psz);
    }
    void vAvantCaractere() override { vNote(0x800); }
    void vDonneesImage(const char* psz, int n, DWORD nBas, DWORD nHaut) override {
        // The data must be non-empty, at most twice the input's size, and followed by a NUL that n
        // does not count.
        if (n <= 0 || size_t(n) > 2 * m_nEntree || psz[n] != 0) std::abort();
        uint64_t nPosition = uint64_t(nHaut) << 32 | nBas;
        if (nPosition == 0 || nPosition > m_nEntree) std::abort();
        // The fields don't overlap: the input is at most 2^20 bytes, so n is at most 2^21 and
        // stays below bit 34, while the position starts at bit 40.
        vNote(0x900 | uint64_t(n) << 12 | nPosition << 40);
        for (int i = 0; i < n; i++) vNote(BYTE(psz[i]));
    }
    int bTexteDestination(int nDestination, const char16_t* psz) override {
        vNote(0xA00 | uint64_t(nDestination));
        vNoteTexte(psz);
        return 1;
    }
    void vFinDocument() override { vNote(0xB00); }
};

class CLecteurParBlocs : public CLecteurRTFEx {
public:
    explicit CLecteurParBlocs(int nBloc) { vSetTailleBloc(nBloc); }
    int bOuvreSource() override {
        int bOk = CLecteurRTFEx::bOuvreSource();
        // Must follow the base call, which may set the direct block; once it is null the reader
        // has to fetch its input block by block.
        vSetBlocDirect(nullptr);
        return bOk;
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 20)) return 0;
    // Both readers use this copy, so it is declared first and freed last.
    const qxfuzz::CCopieExacte clCopie(pby, n);

    CPilote clDirect(n);
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clDirect);
    if (!clLecteur.bSetBuffer(clCopie.pby(), int(n))) std::abort();
    int bOk = clLecteur.bLit();

    CPilote clBlocs(n);
    // Blocks of 1 to 13 bytes cut words and escapes at varied places: a first byte '{' (123) gives
    // 1 + 123 % 13 = 7. An empty input has no first byte to read and takes 1.
    CLecteurParBlocs clParBlocs(n > 0 ? 1 + pby[0] % 13 : 1);
    clParBlocs.vAjouteTraiteRTF(&clBlocs);
    if (!clParBlocs.bSetBuffer(clCopie.pby(), int(n))) std::abort();
    int bOkBlocs = clParBlocs.bLit();

    // A failed read is accepted as long as both readers fail alike, after the same events.
    if (bOk != bOkBlocs || clDirect.m_nEmpreinte != clBlocs.m_nEmpreinte) std::abort();
    return 0;
}
