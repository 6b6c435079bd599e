// Paths of the web engine as painters read them, and the percent-encoding of file addresses.
#pragma once
#include "foundation/records.h"
#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/xystring.h"
#include "platform/paint/peinture.h"
#include "platform/web/tvrwebkit.h"

// Commands with their coordinates one after the other, two words for the painter, a matrix.
class CPath : public IChemin {
public:
    enum eCMD : int32_t { eFERME = 1, eLIGNE = 2, eARC = 3, eBEZIER = 4, ePOLYGONE = 6 };

    CPath() { m_matrice.vCopie(*stMATRICE::pGetIdentite()); }
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;
    virtual ~CPath() = default;

    void vAjouteCommande(eCMD eCommande) { m_tabCommandes.vAjoute(eCommande); }
    void vAjouteValeur(double d) { m_tabValeurs.vAjoute(d); }
    void vFerme() { vAjouteCommande(eFERME); }
    void vLigne(double x1, double y1, double x2, double y2);
    void vArc(double cx, double cy, double rx, double ry, double dDebut, double dBalayage);
    void vBezier(double x0, double y0, double x1, double y1, double x2, double y2, double x, double y);
    // A polygon of four points (x, y pairs).
    void vPolygone4(const double (&ad)[8]);

    int nGetNbCommandes() const override { return m_tabCommandes.nGetNombre(); }
    const int32_t* pGetCommandes() const override {
        return reinterpret_cast<const int32_t*>(m_tabCommandes.pDonnees());
    }
    int nGetNbValeurs() const override { return m_tabValeurs.nGetNombre(); }
    const double* pGetValeurs() const override { return m_tabValeurs.pDonnees(); }
    LONG nGetMot1() const override { return m_nMot1; }
    LONG nGetMot2() const override { return m_nMot2; }
    const stMATRICE* pGetMatrice() const override { return &m_matrice; }

private:
    void vAjouteValeurs(std::initializer_list<double> l);

    CTTableau<eCMD> m_tabCommandes{20};
    CTTableau<double> m_tabValeurs{40};
    LONG m_nMot1 = 2;
    LONG m_nMot2 = 0;
    stMATRICE m_matrice;
};
static_assert(sizeof(CPath::eCMD) == 4);

namespace TVRWebKit {

// The engine's path: records into a CPath, keeps the current point.
class CTVRPath : public CImplAddRefRelease<ITVRPath> {
public:
    int nGetVersion() override { return 1; }
    void vAjouteRectangle(float x, float y, float fLargeur, float fHauteur) override;
    void vLigneVers(float x, float y) override;
    void vDeplaceVers(float x, float y) override;
    void vReserve7(float, float) override {}
    bool bEstVide() override { return m_clPath.nGetNbCommandes() == 0; }
    void vReserve9(float, float, float, float) override {}
    void vReserve10(float, float, float, float) override {}
    void vBezierVers(float x1, float y1, float x2, float y2, float x, float y) override;
    void vReserve12(float, float, float, float, float) override {}
    // The current point stays where it is.
    void vArc(float cx, float cy, float fRayon, float fDebut, float fFin, bool bAntihoraire) override;
    void vFerme() override { m_clPath.vFerme(); }
    void vGetPointCourant(float* px, float* py) override;

    // The CPath of a path object; null for a null object.
    static CPath* pGetPath(CTVRPath* p) { return p ? &p->m_clPath : nullptr; }

private:
    CPath m_clPath;
    double m_dX = 0.0;
    double m_dY = 0.0;
};

} // namespace TVRWebKit

// Percent-encoding of an address: UTF-8 bytes, letters, digits and ! # $ & ' ( ) * , - . / : ;
// = ? @ _ kept, every other byte as %XX in capitals. Empty when the room cannot be had.
CXYStringW sEncodeURL(const CXYStringW& sEntree);
