/*
 * Hashes and compares logical fonts by content, and manages the key copies and font references the
 * table owns. Both the hash and the comparison read the same 28 header bytes and the face up to
 * its terminator, so equal keys get equal hashes. A change to what one of them reads must be made
 * in the other too.
 */
#include "rtf/cachepolice.h"

#include <cstring>

#include "foundation/heap.h"

namespace {

// Units of a face that may lack its terminator.
int nLongueurFace(const LOGFONTW* p) {
    // Stops at LF_FACESIZE, so a face that fills the array is not read past its end.
    int n = 0;
    while (n < LF_FACESIZE && p->lfFaceName[n] != 0) n++;
    return n;
}

// The 28 bytes before the face, little-endian field by field.
void vOctetsEntete(const LOGFONTW* p, BYTE (&tab)[28]) {
    const LONG tabMots[5] = {p->lfHeight, p->lfWidth, p->lfEscapement, p->lfOrientation, p->lfWeight};
    int k = 0;
    for (LONG n : tabMots) {
        // Shifting an unsigned value fixes the byte order on any machine: a height of -12 gives F4
        // FF FF FF.
        const uint32_t u = static_cast<uint32_t>(n);
        for (int j = 0; j < 4; j++) tab[k++] = static_cast<BYTE>(u >> (8 * j));
    }
    const BYTE tabOctets[8] = {p->lfItalic,       p->lfUnderline,     p->lfStrikeOut, p->lfCharSet,
                               p->lfOutPrecision, p->lfClipPrecision, p->lfQuality,   p->lfPitchAndFamily};
    for (BYTE b : tabOctets) tab[k++] = b;
}

} // namespace

CHashTableFont::~CHashTableFont() {
    CTIterateurHTable it(*this);
    while (it.bSuivant()) {
        IPolice* pPolice = it.valeur<IPolice*>();
        if (pPolice != nullptr) pPolice->vRelease();
        vLibereTas(it.cle<LOGFONTW*>());
    }
}

DWORD CHashTableFont::dwHash(LOGFONTW* pCle) const {
    BYTE tab[28];
    vOctetsEntete(pCle, tab);
    uint32_t h = 0;
    uint32_t i = 0;
    // With a height of -12, h is 0xF4 after the first byte, then (0xF4 + 0xFF) XOR 1 = 0x1F2. The
    // counter runs on into the face, whose first byte has position 28.
    for (BYTE b : tab) h = (h + b) ^ i++;
    const int n = nLongueurFace(pCle);
    for (int k = 0; k < n; k++) {
        const uint16_t u = pCle->lfFaceName[k];
        h = (h + (u & 0xFF)) ^ i++;
        h = (h + (u >> 8)) ^ i++;
    }
    return h;
}

BOOL CHashTableFont::bEgal(LOGFONTW* pCle1, LOGFONTW* pCle2) const {
    BYTE tab1[28], tab2[28];
    vOctetsEntete(pCle1, tab1);
    vOctetsEntete(pCle2, tab2);
    if (std::memcmp(tab1, tab2, sizeof(tab1)) != 0) return FALSE;
    // Units after the terminator are not compared, so leftovers there do not split one font into
    // two entries.
    const int n = nLongueurFace(pCle1);
    if (n != nLongueurFace(pCle2)) return FALSE;
    return std::memcmp(pCle1->lfFaceName, pCle2->lfFaceName, size_t(n) * sizeof(char16_t)) == 0;
}

IPolice* CHashTableFont::pCherche(const LOGFONTW* pCle) {
    IPolice* pPolice = nullptr;
    // The lookup only reads the key.
    return bCherche(const_cast<LOGFONTW*>(pCle), &pPolice) ? pPolice : nullptr;
}

BOOL CHashTableFont::bAjouteCopie(const LOGFONTW* pCle, IPolice* pPolice) {
    auto* pCopie = static_cast<LOGFONTW*>(pAlloueTas(sizeof(LOGFONTW)));
    if (pCopie == nullptr) return FALSE;
    std::memcpy(pCopie, pCle, sizeof(LOGFONTW));
    if (!bAjoute(pCopie, pPolice)) {
        // The table did not take the copy, so it is freed here; the font reference is not touched.
        vLibereTas(pCopie);
        return FALSE;
    }
    return TRUE;
}
