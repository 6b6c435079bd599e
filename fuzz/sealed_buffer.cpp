// Unsealing hostile sealed forms, checked against the codec and the cipher run directly, and
// sealing round trips of the same bytes.
//
// Input: one byte of settings, then the bytes.
//   bit 0: cipher mode 1          bit 1: compression mode 2 (else 4)
//   bit 2: the bytes are a frame in clear, enciphered here first (reaches the decoder through
//          the cipher)
//   bits 3-5: start of the sealed region (0 to 7 bytes of plain head)
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/crypt.h"
#include "foundation/lzw.h"
#include "foundation/qxbuffer.h"
#include "fuzz/common/lien.h"

namespace {

using Octets = std::vector<BYTE>;

const BYTE gabyCle[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};

void vVerifie(bool b) {
    if (!b) std::abort();
}

Octets tabContenu(const CQXBuffer& cl) {
    return cl.nGetTaille() == 0 ? Octets{} : Octets(cl.pbyGetDonnees(), cl.pbyGetDonnees() + cl.nGetTaille());
}

// What unsealing the region must give, from the codec alone: false when it must fail.
bool bAttendu(const Octets& tabRegion, Octets& tabSortie) {
    tabSortie.clear();
    if (tabRegion.empty()) return true;
    const int64_t nTrame = gpZLWCompresseur->nGetTailleTrame(tabRegion.data(), tabRegion.size());
    const int64_t nOrigine = gpZLWCompresseur->nGetTailleOrigine(tabRegion.data(), tabRegion.size());
    if (nTrame < 0 || nOrigine < 0 || nTrame > int64_t(tabRegion.size())) return false;
    if (tabRegion[0] == CCompresseurBase::METHODE_2) return true; // unpacks to nothing
    // Inputs are short: no frame of theirs can really unpack to more than this.
    if (nOrigine > (1 << 24)) return false;
    tabSortie.assign(size_t(nOrigine), 0xA5);
    CCompresseur clPacker;
    clPacker.vSetEntree(tabRegion.data(), size_t(nTrame));
    clPacker.vSetSortie(tabSortie.data(), tabSortie.size());
    const int64_t n = clPacker.nDecompresse();
    if (n < 0) return false;
    tabSortie.resize(size_t(n));
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n < 1) return 0;
    const BYTE byReglages = pby[0];
    const LONG nCrypt = byReglages & 1;
    const LONG nCompression = (byReglages & 2) ? 2 : 4;
    const DWORD nDebut = (byReglages >> 3) & 7;
    Octets tabForme(pby + 1, pby + n);
    const Octets tabPlain = tabForme;
    if (nCrypt == 1 && (byReglages & 4) && tabForme.size() > nDebut)
        CCryptHomeMade().vCrypte(tabForme.data() + nDebut, tabForme.size() - nDebut, gabyCle);

    // The region as the decoder must see it: deciphered.
    Octets tabTete, tabRegion;
    if (tabForme.size() > nDebut) {
        tabTete.assign(tabForme.begin(), tabForme.begin() + nDebut);
        tabRegion.assign(tabForme.begin() + nDebut, tabForme.end());
        if (nCrypt == 1) CCryptHomeMade().vDecrypte(tabRegion.data(), tabRegion.size(), gabyCle);
    } else {
        tabTete = tabForme;
    }
    Octets tabDecode;
    const bool bSucces = bAttendu(tabRegion, tabDecode);

    {
        CQXBuffer cl;
        cl.vInit(nCrypt, nCompression, 0, 64, gabyCle);
        vVerifie(cl.bChargeFormeScellee(tabForme.data(), tabForme.size()));
        cl.vSetDebutScelle(nDebut);
        const bool bDescelle = cl.bDescelle() != 0;
        vVerifie(bDescelle == bSucces);
        vVerifie(cl.bEstScelle() == !bSucces);
        Octets tabAttendu = tabTete;
        tabAttendu.insert(tabAttendu.end(), bSucces ? tabDecode.begin() : tabRegion.begin(),
                          bSucces ? tabDecode.end() : tabRegion.end());
        vVerifie(tabContenu(cl) == tabAttendu);
        vVerifie(cl.nGetTaille() <= cl.nGetCapacite());
        if (bSucces) {
            // Sealed again and unsealed, the plain content comes back.
            vVerifie(cl.bScelle() && cl.bDescelle());
            vVerifie(tabContenu(cl) == tabAttendu);
        } else {
            vVerifie(!cl.bDescelle() && tabContenu(cl) == tabAttendu);
            // A write reaching the region cannot unseal it, so writes nothing.
            const Octets tabX(std::max<DWORD>(nDebut, 1), 'x');
            vVerifie(!cl.bEcrit(tabX.data(), tabX.size()) && tabContenu(cl) == tabAttendu);
        }
    }
    {
        // The copy: plain, or empty when the source does not unseal.
        CQXBuffer clSource, clCopie;
        clSource.vInit(nCrypt, nCompression, 0, 4096, gabyCle);
        vVerifie(clSource.bChargeFormeScellee(tabForme.data(), tabForme.size()));
        clSource.vSetDebutScelle(nDebut);
        vVerifie(clCopie.bEcrit("old", 3));
        clCopie.vAffecte(&clSource);
        vVerifie(!clCopie.bEstScelle());
        Octets tabAttendu;
        if (bSucces) {
            tabAttendu = tabTete;
            tabAttendu.insert(tabAttendu.end(), tabDecode.begin(), tabDecode.end());
        }
        vVerifie(tabContenu(clCopie) == tabAttendu);
    }
    {
        // The same bytes as plain content: sealing and unsealing give them back.
        CQXBuffer cl;
        cl.vInit(nCrypt, nCompression, 0, 64, gabyCle);
        vVerifie(cl.bEcrit(tabPlain.data(), tabPlain.size()));
        cl.vSetDebutScelle(nDebut);
        vVerifie(cl.bScelle());
        vVerifie(cl.bDescelle());
        vVerifie(tabContenu(cl) == tabPlain);
    }
    return 0;
}
