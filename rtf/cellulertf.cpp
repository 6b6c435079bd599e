/*
 * Resolves a cell's colour indexes into Windows colours and derives its border lines and
 * background brush from them. vInitialise must come first, as the members have no default values,
 * and vResoutCouleurs must run before the colours are asked for. From then on the getters only
 * read the cell. Throughout, -1 stands for no colour, both as an index and as a resolved value,
 * while 0 is black as a colour.
 */
#include "rtf/cellulertf.h"

#include <algorithm>
#include <cmath>

#include "foundation/records.h"
#include "rtf/imagebrosse.h"

namespace {

double dBorne(double d, double dMin, double dMax) { return std::min(std::max(d, dMin), dMax); }

// One channel of an HSL colour at a hue (degrees, any value), 0 to 1.
double dCanal(double p, double q, double dTeinte) {
    // fmod keeps the sign, so a hue of -120 stays negative and needs one turn added to become 240.
    dTeinte = std::fmod(dTeinte, 360.0);
    if (dTeinte < 0) dTeinte += 360.0;
    // The channel rises from p to q over 60 degrees, stays at q up to 180, falls back to p by 240
    // and stays there.
    if (dTeinte < 60.0) return p + (q - p) * dTeinte / 60.0;
    if (dTeinte < 180.0) return q;
    if (dTeinte < 240.0) return p + (q - p) * (240.0 - dTeinte) / 60.0;
    return p;
}

// The fraction is cut, not rounded: 0.5 gives 127.5 and so 127.
LONG nOctet(double d) { return static_cast<LONG>(dBorne(d * 255.0, 0.0, 255.0)); }

} // namespace

LONG nCouleurTableRTF(const std::vector<LONG>& tabCouleurs, LONG nIndex) {
    if (nIndex < 0 || static_cast<size_t>(nIndex) >= tabCouleurs.size()) return -1;
    const LONG clr = tabCouleurs[static_cast<size_t>(nIndex)];
    // Tested before the swap, which would turn -1 into 0x00FFFFFF, plain white.
    if (clr == -1) return -1;
    const DWORD u = static_cast<DWORD>(clr);
    // Red and blue change places and green stays: 0x00FF8000 becomes 0x000080FF.
    return static_cast<LONG>(((u & 0xFF) << 16) | (u & 0xFF00) | ((u >> 16) & 0xFF));
}

// Goes through hue, saturation and lightness and scales only the lightness. Red 0x000000FF at 5000
// has lightness 50, which becomes 25; then q = 0.5 and p = 0, and the result is 0x0000007F.
LONG nOmbrageRTF(LONG clr, LONG nOmbrage) {
    if (nOmbrage <= 0) return clr;
    if (nOmbrage >= 10000) return 0;
    const DWORD u = static_cast<DWORD>(clr);
    const double r = (u & 0xFF) / 255.0;
    const double g = ((u >> 8) & 0xFF) / 255.0;
    const double b = ((u >> 16) & 0xFF) / 255.0;
    const double dMax = std::max({r, g, b});
    const double dMin = std::min({r, g, b});
    double dTeinte = 0.0;
    double dSaturation = 0.0;
    double dLumiere = (dMax + dMin) / 2.0;
    // Greys skip this step, which would divide by zero for them; they keep saturation 0 and take
    // the short way out below.
    if (dMax != dMin) {
        const double d = dMax - dMin;
        dSaturation = dLumiere > 0.5 ? d / (2.0 - dMax - dMin) : d / (dMax + dMin);
        // The hue is counted in sixths of a turn from the strongest channel: red at 0, green at 2,
        // blue at 4. Adding 6 keeps it from going negative when blue exceeds green.
        if (dMax == r)
            dTeinte = (g - b) / d + (g < b ? 6.0 : 0.0);
        else if (dMax == g)
            dTeinte = (b - r) / d + 2.0;
        else
            dTeinte = (r - g) / d + 4.0;
        dTeinte *= 60.0;
    }
    // Percent, as the blend is defined.
    dSaturation = dBorne(dSaturation * 100.0, 0.0, 100.0);
    dLumiere = dBorne(dLumiere * 100.0, 0.0, 100.0);
    dLumiere *= 1.0 - nOmbrage / 10000.0;
    const double l = dLumiere / 100.0;
    const double s = dSaturation / 100.0;
    if (s == 0.0) {
        const LONG n = nOctet(l);
        return n | (n << 8) | (n << 16);
    }
    // q is the strongest channel and p the weakest; their mean is the lightness.
    const double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    const double p = 2.0 * l - q;
    const LONG nR = nOctet(dCanal(p, q, dTeinte + 120.0));
    const LONG nG = nOctet(dCanal(p, q, dTeinte));
    const LONG nB = nOctet(dCanal(p, q, dTeinte - 120.0));
    return nR | (nG << 8) | (nB << 16);
}

void CRTFCell::vInitialise() {
    for (stBORDURERTF& st : tabBordures) st.vInitialise();
    nAlignementVertical = -1;
    nMotif = kMotifAucunRTF;
    nFond = -1;
    nCouleurMotif = -1;
    nBordDroit = 0;
    nOmbrage = 0;
    nMargeGauche = nMargeHaut = nMargeDroite = nMargeBas = 0;
    clrFond = 0;
    clrMotif = 0;
}

stBORDURERTF* CRTFCell::pGetBordure(int nCote) {
    return const_cast<stBORDURERTF*>(static_cast<const CRTFCell*>(this)->pGetBordure(nCote));
}

// Side numbers and storage order differ: side 1, the right, is stored at index 3. Callers should
// go through here rather than index tabBordures with a side.
const stBORDURERTF* CRTFCell::pGetBordure(int nCote) const {
    switch (nCote) {
    case kCoteHautRTF: return &tabBordures[kBordureHaut];
    case kCoteDroitRTF: return &tabBordures[kBordureDroite];
    case kCoteBasRTF: return &tabBordures[kBordureBas];
    case kCoteGaucheRTF: return &tabBordures[kBordureGauche];
    default: return nullptr;
    }
}

int CRTFCell::bBorduresEgales() const {
    const stBORDURERTF& a = tabBordures[0];
    for (int i = 1; i < 4; i++) {
        const stBORDURERTF& b = tabBordures[i];
        if (a.nLargeur != b.nLargeur || a.nStyle != b.nStyle || a.nEspacement != b.nEspacement ||
            a.nCouleur != b.nCouleur)
            return 0;
    }
    return 1;
}

void CRTFCell::vResoutCouleurs(const std::vector<LONG>& tabCouleurs, const CRTFCell* pVoisine) {
    for (int nCote = 0; nCote < 4; nCote++) {
        stBORDURERTF* p = pGetBordure(nCote);
        if (nCote == kCoteGaucheRTF && pVoisine != nullptr) {
            const LONG nVoisine = pVoisine->tabBordures[kBordureDroite].nCouleur;
            // The neighbour's index replaces even an index this border already has: 5 there and 3
            // here gives 5. It must happen before the lookup below, which uses the new index.
            if (nVoisine != -1 && nVoisine != p->nCouleur) p->nCouleur = nVoisine;
        }
        if (p->nCouleur > 0) p->clrResolue = nCouleurTableRTF(tabCouleurs, p->nCouleur);
    }
    if (nFond != -1) {
        // Starts again from the table entry, so resolving twice does not darken the background
        // twice.
        clrFond = nCouleurTableRTF(tabCouleurs, nFond);
        // An entry without colour stays without colour whatever the shading.
        if (nOmbrage != 0 && clrFond != -1) clrFond = nOmbrageRTF(clrFond, nOmbrage);
    }
    if (nCouleurMotif != -1) clrMotif = nCouleurTableRTF(tabCouleurs, nCouleurMotif);
}

LONG CRTFCell::nGetCouleurBordure(int nCote, int* pbSansTrait) const {
    int bSansTrait = 0;
    LONG clr = -1;
    const stBORDURERTF* p = pGetBordure(nCote);
    if (p != nullptr) {
        // The border's own resolved colour comes first, then the pattern colour. Only if that
        // choice is -1, as for an index outside the table, do the rules below apply: black for a
        // border with a width, the background for a right or bottom side, otherwise no line.
        clr = p->nCouleur > 0 ? p->clrResolue : clrMotif;
        if (clr == -1) {
            if (p->nLargeur != 0)
                clr = 0;
            else if ((nCote == kCoteDroitRTF || nCote == kCoteBasRTF) && nFond != -1)
                clr = clrFond;
            else
                bSansTrait = 1;
        }
    }
    if (pbSansTrait != nullptr) *pbSansTrait = bSansTrait;
    return clr;
}

void CRTFCell::vGetTraitBordure(int nCote, stDESCTRAIT* pTrait) const {
    // A null record or an unknown side changes nothing.
    if (pTrait == nullptr || pGetBordure(nCote) == nullptr) return;
    int bSansTrait = 0;
    const LONG clr = nGetCouleurBordure(nCote, &bSansTrait);
    DWORD clrTrait = pTrait->clrCouleur;
    if (bSansTrait != 0) {
        pTrait->vInit(stDESCTRAIT::STYLE_AUCUN, 0, &clrTrait);
        return;
    }
    // A line can be due while clr is -1, when a right or bottom side falls back to a background
    // entry without colour. The record then keeps the colour it came with.
    if (clr != -1) clrTrait = static_cast<DWORD>(clr);
    pTrait->vInit(0, 1, &clrTrait);
}

LONG CRTFCell::nGetCouleurFond() const { return nFond == -1 ? -1 : clrFond; }

int CRTFCell::bGetBrosseFond(CBrosse* pBrosse) const {
    const LONG clr = nGetCouleurFond();
    // Also 0 when the cell has an index but it resolved to -1. A null pBrosse just asks whether
    // there is a background.
    if (clr == -1) return 0;
    if (pBrosse != nullptr) pBrosse->clrCouleur = static_cast<DWORD>(clr);
    return 1;
}
