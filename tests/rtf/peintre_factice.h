// A painter for tests that draws nothing: it makes fonts that remember their logical font,
// and lends the device context of its surface, counting what is lent and given back.
#pragma once
#include <string>

#include "html/peintre_parse.h"
#include "platform/gdi/gdi.h"
#include "platform/paint/peinture.h"

namespace qxtest {

// Starts with one reference, which belongs to whoever created it. The counter behind m_pnVivantes
// goes up in the constructor and down at the last release, so it must outlive the font.
class CPoliceFactice final : public IPolice {
public:
    LONG m_nCompteur = 1;
    LOGFONTW m_stFont{};
    int* m_pnVivantes;
    explicit CPoliceFactice(int* pnVivantes) : m_pnVivantes(pnVivantes) { ++*m_pnVivantes; }
    LONG vAddRef() override { return ++m_nCompteur; }
    LONG vRelease() override {
        // The new count is kept in a local because the member is gone once the object deletes
        // itself.
        LONG n = --m_nCompteur;
        if (n == 0) {
            --*m_pnVivantes;
            delete this;
        }
        return n;
    }
    void vSetLogFont(const LOGFONTW* p) override { m_stFont = *p; }
    void vGetLogFont(LOGFONTW* p) override { *p = m_stFont; }
    void vGetMetriques(stMETRIQUESPOLICE*, IContexteDessin*) override {}
    BOOL bMesureTexte(IContexteDessin*, const WCHAR*, int, SIZE*) override { return FALSE; }
    BOOL bMesureAvances(IContexteDessin*, const WCHAR*, int, double*) override { return FALSE; }
    BOOL bMesureEncre(IContexteDessin*, const WCHAR*, int, RECT*) override { return FALSE; }

private:
    // Private, so a font can only end through vRelease, which keeps the live count exact.
    ~CPoliceFactice() = default;
};

// The surface of the painter: lends a device context and counts what comes back.
class CSurfaceFactice : public ISurfacePeinture {
public:
    HDC m_hdc = nullptr;
    int m_nPretes = 0;
    int m_nRendues = 0;
    LONG m_nReferences = 1;
    LONG vAddRef() override { return ++m_nReferences; }
    // Only counts and never deletes: the surface is a member of the painter and goes with it.
    LONG vRelease() override { return --m_nReferences; }
    int nGetLargeur() override { return 100; }
    int nGetHauteur() override { return 100; }
    int nGetResolution() override { return 96; }
    HDC hGetDC() override {
        m_nPretes++;
        return m_hdc;
    }
    void vRendDC(HDC hdc) override {
        // Only the handle that was lent counts as given back; any other leaves m_nRendues behind
        // m_nPretes.
        if (hdc == m_hdc) m_nRendues++;
    }
};

class CContexteFactice : public IContexteDessin {
public:
    ISurfacePeinture* m_pSurface = nullptr;
    LONG m_nReferences = 1;
    LONG vAddRef() override { return ++m_nReferences; }
    LONG vRelease() override { return --m_nReferences; }
    ISurfacePeinture* pGetSurface() override { return m_pSurface; }
    int nGetVersion() override { return 1; }
    ISortiePeinture* pGetSortie() override { return nullptr; }
};

// Draws nothing; fonts remember their logical font.
class CPeintreFactice : public CPeintreNotImplemented {
public:
    CSurfaceFactice m_clSurface;
    CContexteFactice m_clContexte;
    int m_nPolices = 0;     // fonts made
    int m_nPolicesVivantes = 0;
    bool m_bSansPolice = false; // pCreePolice answers null
    LONG m_nReferences = 1;

    // A plain pointer with no reference taken, since surface and context are both members of this
    // painter.
    CPeintreFactice() { m_clContexte.m_pSurface = &m_clSurface; }

    LONG vAddRef() override { return ++m_nReferences; }
    LONG vRelease() override { return --m_nReferences; }
    IPolice* pCreePolice() override {
        if (m_bSansPolice) return nullptr;
        // Fonts made never goes down, while the live count drops at each font's last release:
        // three made and one released give 3 and 2. A null answer changes neither.
        m_nPolices++;
        return new CPoliceFactice(&m_nPolicesVivantes);
    }
    void vMesureTexte(IPolice*, const WCHAR*, int, SIZE* p) override { *p = {0, 0}; }
    IContexteDessin* hGetDC() override {
        // Takes a reference for the caller, who must release it; when all are returned, the
        // context's count is back to 1.
        m_clContexte.vAddRef();
        return &m_clContexte;
    }
    DWORD dwConvertitCouleur(DWORD clr) override { return clr; }
    BYTE byGetOpacite() override { return 255; }
    double dGetZoom() override { return 1.0; }
    void vGetZoneClip(stRECTANGLE*) override {}
};

} // namespace qxtest
