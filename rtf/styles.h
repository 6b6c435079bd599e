// Style objects handed across the module boundary: the border line of the CSS style record
// (IStyleTrait) and the image-drawing style of the painting component (IStyleImage).
#pragma once
#include "foundation/couleur.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "platform/paint/peinture.h"
#include "rtf/unitecss.h"

// A border line: colour, width with its unit, line style (0 not set, -1 marked).
class CStyleTrait : public CImplInterfaceAddRefRelease<IStyleTrait> {
public:
    CStyleTrait(DWORD dwCouleur, int nEpaisseur, eUNITCSS eUnite, int nStyle);
    ~CStyleTrait() override = default; // the colour record drops its provider

    LONG vRelease2() override { return vRelease(); }
    int nUn() override { return 1; }
    stCOULEUR* pGetCouleur() override { return &m_clCouleur; }
    CValeurUniteCSS* pGetEpaisseur() override { return &m_clEpaisseur; }
    int nGetStyle() override { return m_nStyle; }
    // Style 0, no set colour and no width unit.
    BOOL bEstVide() override;
    // The width, truncated, for a drawn style in a plain RGB colour; else 0.
    int nGetEpaisseurVisible() override;

    void vRaz();
    void vCopie(IStyleTrait* pAutre);
    BOOL bEgal(IStyleTrait* pAutre);
    void vSetStyle(int nStyle) { m_nStyle = nStyle; }

private:
    stCOULEUR m_clCouleur;
    CValeurUniteCSS m_clEpaisseur;
    int m_nStyle;
};

// The image-drawing style filled by the module and read by the painting component.
class CStyleImage : public IStyleImage {
public:
    CStyleImage() = default;
    CStyleImage(const CStyleImage&) = delete;
    CStyleImage& operator=(const CStyleImage&) = delete;
    virtual ~CStyleImage();

    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return 1; }
    int nMetAJour() override { return nMetAJourInterne(); }
    IObjet* pGetObjet() override { return this; }
    void vSetType(int n) override { m_nType = n; }
    int nGetType() override { return m_nType; }
    void vSetMode(int nMode) override;
    int nGetMode() override { return m_nMode; }
    void vSetTaille(int nLargeur, int nHauteur) override;
    int nGetLargeur() override { return m_nLargeur; }
    int nGetHauteur() override { return m_nHauteur; }
    int nGetMot1() override { return m_nMot1; }
    void vSetMot1(int n) override { m_nMot1 = n; }
    int nSetIndice(int n) override;
    int nGetIndice() override { return m_nIndice; }
    void vSetMot2(int n) override { m_nMot2 = n; }
    int nGetMot2() override { return m_nMot2; }
    void vSetPoint(const POINT* pPoint) override {
        if (pPoint) m_pt = *pPoint;
    }
    void vGetPoint(POINT* pPoint) override {
        if (pPoint) *pPoint = m_pt;
    }
    void vSetMot3(int n) override { m_nMot3 = n; }
    void vSetMot4(int n) override { m_nMot4 = n; }
    int nGetMot3() override { return m_nMot3; }
    int nGetMot4() override { return m_nMot4; }
    BOOL bTestType() override;
    void vSetCouleur(DWORD clr) override;
    void vGetCouleur(DWORD* pclr) override {
        if (pclr) *pclr = m_clrCouleur;
    }
    void vSetEchelle(double dX, double dY) override;
    void vSetPaire(int nPremier, int nSecond) override {
        m_nPaire1 = nPremier;
        m_nPaire2 = nSecond;
    }
    int nGetMot5() override { return m_nMot5; }
    void vSetMot5(int n) override { m_nMot5 = n; }
    int nGetMot6() override { return m_nMot6; }
    void vSetMot6(int n) override { m_nMot6 = n; }
    int nGetMot7() override { return m_nMot7; }
    void vSetMot7(int n) override { m_nMot7 = n; }
    int nGetMot8() override { return m_nMot8; }
    void vSetMot8(int n) override { m_nMot8 = n; }
    void vGetEchelle(double* pdX, double* pdY) override {
        if (pdX) *pdX = m_dEchelleX;
        if (pdY) *pdY = m_dEchelleY;
    }
    int nGetMot9() override { return m_nMot9; }
    void vSetMot9(int n) override { m_nMot9 = n; }
    int nGetPaire1() override { return m_nPaire1; }
    int nGetPaire2() override { return m_nPaire2; }
    int nMetAJourInterne() override { return 0; }

    BOOL bEstMiseAEchelle() const { return m_bEchelle; }
    int nGetMot10() const { return m_nMot10; }
    BYTE byGetOpacite() const { return m_byOpacite; }

private:
    int m_nType = 1;
    int m_nMode = 2;
    int m_nLargeur = 1;
    int m_nHauteur = 1;
    int m_nMot1 = 0;
    int m_nMot2 = 0;
    POINT m_pt{0, 0};
    int m_nMot3 = 0;
    int m_nMot4 = 0;
    DWORD m_clrCouleur = 0x00FF00FF;
    double m_dEchelleX = 1.0;
    double m_dEchelleY = 1.0;
    int m_nPaire1 = 0;
    int m_nPaire2 = 0;
    int m_nMot5 = 10;
    int m_nMot6 = 1;
    int m_nMot7 = 0;
    int m_nMot8 = 0;
    int m_nIndice = 0; // 0-based
    BOOL m_bEchelle = FALSE;
    int m_nMot9 = 0;
    int m_nMot10 = 0;
    int m_nPossession = -2; // -1 or below: the object below is owned
    IObjet* m_pObjet = nullptr;
    BYTE m_byOpacite = 255;
};

// The same style built on its user's stack for one drawing call.
class CStyleImageLocal final : public CStyleImage {};
