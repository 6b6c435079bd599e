/*
 * Records drawings as a list of commands beside one flat list of doubles, which a reader walks in
 * step, each command taking its own number of values. CTVRPath turns the engine's relative calls
 * into self-contained commands by supplying the current point as their start. sEncodeURL stands
 * apart and percent-encodes text in two passes.
 */
#include "html/chemin.h"

#include <cmath>

void CPath::vAjouteValeurs(std::initializer_list<double> l) {
    m_tabValeurs.vReserve(int(l.size()));
    for (double d : l) m_tabValeurs.vAjoute(d);
}

void CPath::vLigne(double x1, double y1, double x2, double y2) {
    vAjouteCommande(eLIGNE);
    vAjouteValeurs({x1, y1, x2, y2});
}

void CPath::vArc(double cx, double cy, double rx, double ry, double dDebut, double dBalayage) {
    vAjouteCommande(eARC);
    vAjouteValeurs({cx, cy, rx, ry, dDebut, dBalayage});
}

void CPath::vBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x, double y) {
    vAjouteCommande(eBEZIER);
    vAjouteValeurs({x0, y0, x1, y1, x2, y2, x, y});
}

void CPath::vPolygone4(const double (&ad)[8]) {
    vAjouteCommande(ePOLYGONE);
    // The point count comes first, so this command takes nine values.
    vAjouteValeurs({4.0, ad[0], ad[1], ad[2], ad[3], ad[4], ad[5], ad[6], ad[7]});
}

namespace TVRWebKit {

namespace {
// Truncation toward zero of an engine coordinate, saturating instead of overflowing.
double dTronque(float f) {
    // NaN and infinities become 0; otherwise 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(f)) return 0.0;
    double d = std::trunc(double(f));
    if (d > 2147483647.0) return 2147483647.0;
    if (d < -2147483648.0) return -2147483648.0;
    return d;
}
} // namespace

void CTVRPath::vAjouteRectangle(float x, float y, float fLargeur, float fHauteur) {
    // Position and size are truncated separately: x 1.6 with width 2.6 runs from 1 to 3, although
    // the exact edge is 4.2.
    double x0 = dTronque(x), y0 = dTronque(y), l = dTronque(fLargeur), h = dTronque(fHauteur);
    m_clPath.vPolygone4({x0, y0, x0 + l, y0, x0 + l, y0 + h, x0, y0 + h});
}

void CTVRPath::vLigneVers(float x, float y) {
    m_clPath.vLigne(m_dX, m_dY, x, y);
    m_dX = x;
    m_dY = y;
}

// Records no command, so a path that was only moved still counts as empty.
void CTVRPath::vDeplaceVers(float x, float y) {
    m_dX = x;
    m_dY = y;
}

void CTVRPath::vBezierVers(float x1, float y1, float x2, float y2, float x, float y) {
    m_clPath.vBezier(m_dX, m_dY, x1, y1, x2, y2, x, y);
    m_dX = x;
    m_dY = y;
}

void CTVRPath::vArc(float cx, float cy, float fRayon, float fDebut, float fFin, bool bAntihoraire) {
    double dBalayage = bAntihoraire ? double(fDebut) - fFin : double(fFin) - fDebut;
    m_clPath.vArc(cx, cy, fRayon, fRayon, fDebut, dBalayage);
}

void CTVRPath::vGetPointCourant(float* px, float* py) {
    if (px) *px = float(m_dX);
    if (py) *py = float(m_dY);
}

} // namespace TVRWebKit

CXYStringW sEncodeURL(const CXYStringW& sEntree) {
    CXYStringW sSortie;
    if (sEntree.bVide()) return sSortie;
    CXYStringA sUtf8(sEntree);
    const auto* p = reinterpret_cast<const unsigned char*>(sUtf8.psz());
    const int n = sUtf8.nLongueur();
    auto bGarde = [](unsigned char c) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
        // The percent sign is not in the list, so text already encoded is encoded again: %20
        // becomes %2520.
        for (const char* q = "!#$&'()*,-./:;=?@_"; *q; ++q)
            if (c == static_cast<unsigned char>(*q)) return true;
        return false;
    };
    // The exact size is counted first, in 64 bits because three units per byte could pass the
    // range of int.
    int64_t nTaille = 0;
    for (int i = 0; i < n; ++i) nTaille += bGarde(p[i]) ? 1 : 3;
    if (nTaille >= CXYStringW::kMaxUnites || sSortie.nAssureCapacite(int(nTaille)) != 0) return CXYStringW();
    char16_t* q = sSortie.pszBloc();
    static const char kHex[] = "0123456789ABCDEF";
    int k = 0;
    for (int i = 0; i < n; ++i) {
        if (bGarde(p[i])) {
            q[k++] = char16_t(p[i]);
        } else {
            q[k++] = u'%';
            // High half first: byte 0xC3 gives %C3.
            q[k++] = char16_t(kHex[p[i] >> 4]);
            q[k++] = char16_t(kHex[p[i] & 0xF]);
        }
    }
    // k equals nTaille, since the same test drives both passes; changing one pass alone would
    // overrun the block.
    sSortie.vFixeLongueur(k);
    return sSortie;
}
