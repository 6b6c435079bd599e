// Inside the painting stand-in: counted objects, the pixel store, the decoders, the fonts and
// the painter base shared by the real and the deterministic painters.
#pragma once
#include <cairo.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/paint/peinture.h"

namespace qxpnt {

std::atomic<int>& nObjetsVivants();

// Reference count born 1; the last release deletes.
template <class I> class TObjet : public I {
public:
    TObjet() { ++nObjetsVivants(); }
    TObjet(const TObjet&) = delete;
    TObjet& operator=(const TObjet&) = delete;
    virtual ~TObjet() { --nObjetsVivants(); }
    LONG vAddRef() override { return m_nCompteur.fetch_add(1) + 1; }
    LONG vRelease() override {
        LONG n = m_nCompteur.fetch_sub(1) - 1;
        if (n == 0) delete this;
        return n;
    }

private:
    std::atomic<LONG> m_nCompteur{1};
};

// Decoded pixels: premultiplied ARGB words, row after row (cairo's ARGB32).
struct stPIXELS {
    int nLargeur = 0;
    int nHauteur = 0;
    std::vector<uint32_t> pixels;
};

// Bounds on decoded pictures: side and area.
constexpr int kCoteMax = 32767;
constexpr int64_t kPixelsMax = int64_t(16) * 1024 * 1024;
inline bool bTailleAdmise(int64_t nL, int64_t nH) {
    return nL > 0 && nH > 0 && nL <= kCoteMax && nH <= kCoteMax && nL * nH <= kPixelsMax;
}

enum class eFORMAT { Aucun, PNG, JPEG, BMP, DIB };
const WCHAR* pszNomFormat(eFORMAT e);
eFORMAT eDetecteFormat(const uint8_t* p, size_t n);
// Decodes the bytes in the format their signature gives; false (and no pixels) when they are
// refused.
bool bDecode(const uint8_t* p, size_t n, stPIXELS& px, eFORMAT& eFormat);
bool bDecodePNG(const uint8_t* p, size_t n, stPIXELS& px);
bool bDecodeJPEG(const uint8_t* p, size_t n, stPIXELS& px);
bool bDecodeBMP(const uint8_t* p, size_t n, stPIXELS& px, bool bFichier);
// File images: PNG with alpha, BMP of 24 bits bottom-up over white.
bool bEncodePNG(const stPIXELS& px, std::vector<uint8_t>& sortie);
bool bEncodeBMP(const stPIXELS& px, std::vector<uint8_t>& sortie);
bool bEcritPNG(cairo_surface_t* pSurface, std::vector<uint8_t>& sortie);

// A cairo image surface over the pixels (which must outlive it).
cairo_surface_t* pSurfacePixels(const stPIXELS& px);

// UTF-16 to UTF-8; unpaired surrogates become U+FFFD.
std::string sUtf8(const WCHAR* psz, int n);
int nLongueur(const WCHAR* psz, int n);

void vJournal(const std::string& s);
std::string sCouleur(DWORD clr);

// The font object: a logical font, measured the way the context's painter measures.
class CPolicePnt;
// The painter base: both kinds measure through it, so a font works with any painter.
class CPeintreBase;

// Measuring of one kind (synthetic or FreeType), at a resolution.
struct IMesureur {
    virtual void vMetriques(const LOGFONTW& lf, stMETRIQUESPOLICE& m) = 0;
    // Advance of each unit in device units; answers the sum.
    virtual double dAvances(const LOGFONTW& lf, const WCHAR* psz, int n, double* pdAvances) = 0;
    virtual ~IMesureur() = default;
};
IMesureur& mesureurSynthetique();
IMesureur& mesureurReel();

// Cairo font face for a logical font (FreeType over the fontconfig match), or null; cached for
// the process.
cairo_font_face_t* pFaceCairo(const LOGFONTW& lf);
// Pixel size of the em for a logical font's height (cell height when positive).
double dTailleEm(const LOGFONTW& lf);

class CPolicePnt final : public TObjet<IPolice> {
public:
    explicit CPolicePnt(bool bReelle) : m_bReelle(bReelle) {}
    void vSetLogFont(const LOGFONTW* pFont) override;
    void vGetLogFont(LOGFONTW* pFont) override;
    void vGetMetriques(stMETRIQUESPOLICE* pMetriques, IContexteDessin* pContexte) override;
    BOOL bMesureTexte(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, SIZE* pTaille) override;
    BOOL bMesureAvances(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, double* pdAvances) override;
    BOOL bMesureEncre(IContexteDessin* pContexte, const WCHAR* pszTexte, int n, RECT* prc) override;

    const LOGFONTW& lf() const { return m_lf; }
    IMesureur& mesureur(IContexteDessin* pContexte) const;

private:
    bool m_bReelle;
    LOGFONTW m_lf{};
};

// The font behind an IPolice made here; a foreign font object is read through its interface.
LOGFONTW lfDe(IPolice* pPolice);

// Objects made here, so that a pointer handed back is recognised before it is followed.
enum class eGENREOBJET { Image = 1, Chemin, Contexte, Peintre };
void vInscrit(const void* p, eGENREOBJET eGenre);
void vDesinscrit(const void* p);
bool bInscrit(const void* p, eGENREOBJET eGenre);

// Picture objects.
class CStyleImagePnt final : public IStyleImage {
public:
    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return 1; }
    int nMetAJour() override { return 0; }
    IObjet* pGetObjet() override { return this; }
    void vSetType(int n) override { m_nType = n; }
    int nGetType() override { return m_nType; }
    void vSetMode(int n) override { m_nMode = n; }
    int nGetMode() override { return m_nMode; }
    void vSetTaille(int nL, int nH) override {
        m_nLargeur = nL;
        m_nHauteur = nH;
    }
    int nGetLargeur() override { return m_nLargeur; }
    int nGetHauteur() override { return m_nHauteur; }
    int nGetMot1() override { return m_anMots[1]; }
    void vSetMot1(int n) override { m_anMots[1] = n; }
    int nSetIndice(int n) override {
        int nAncien = m_nIndice + 1;
        m_nIndice = n > 1 ? n - 1 : 0;
        return nAncien;
    }
    int nGetIndice() override { return m_nIndice; }
    void vSetMot2(int n) override { m_anMots[2] = n; }
    int nGetMot2() override { return m_anMots[2]; }
    void vSetPoint(const POINT* p) override {
        if (p) m_pt = *p;
    }
    void vGetPoint(POINT* p) override {
        if (p) *p = m_pt;
    }
    void vSetMot3(int n) override { m_anMots[3] = n; }
    void vSetMot4(int n) override { m_anMots[4] = n; }
    int nGetMot3() override { return m_anMots[3]; }
    int nGetMot4() override { return m_anMots[4]; }
    BOOL bTestType() override { return TRUE; }
    void vSetCouleur(DWORD clr) override { m_clr = clr; }
    void vGetCouleur(DWORD* p) override {
        if (p) *p = m_clr;
    }
    void vSetEchelle(double dX, double dY) override {
        m_dEchelleX = dX;
        m_dEchelleY = dY;
    }
    void vSetPaire(int a, int b) override {
        m_nPaire1 = a;
        m_nPaire2 = b;
    }
    int nGetMot5() override { return m_anMots[5]; }
    void vSetMot5(int n) override { m_anMots[5] = n; }
    int nGetMot6() override { return m_anMots[6]; }
    void vSetMot6(int n) override { m_anMots[6] = n; }
    int nGetMot7() override { return m_anMots[7]; }
    void vSetMot7(int n) override { m_anMots[7] = n; }
    int nGetMot8() override { return m_anMots[8]; }
    void vSetMot8(int n) override { m_anMots[8] = n; }
    void vGetEchelle(double* pdX, double* pdY) override {
        if (pdX) *pdX = m_dEchelleX;
        if (pdY) *pdY = m_dEchelleY;
    }
    int nGetMot9() override { return m_anMots[9]; }
    void vSetMot9(int n) override { m_anMots[9] = n; }
    int nGetPaire1() override { return m_nPaire1; }
    int nGetPaire2() override { return m_nPaire2; }
    int nMetAJourInterne() override { return 0; }
    virtual ~CStyleImagePnt() = default;

private:
    int m_nType = 1, m_nMode = 2, m_nLargeur = 1, m_nHauteur = 1, m_nIndice = 0;
    int m_anMots[10] = {0, 0, 0, 0, 0, 10, 1, 0, 0, 0};
    POINT m_pt{0, 0};
    DWORD m_clr = 0x00FF00FF;
    double m_dEchelleX = 1.0, m_dEchelleY = 1.0;
    int m_nPaire1 = 0, m_nPaire2 = 0;
};

class CImagePnt final : public TObjet<IImage> {
public:
    CImagePnt();
    ~CImagePnt() override;
    int nReserve2() override { return 0; }
    int nReserve3() override { return 0; }
    int nReserve4() override { return 0; }
    int nReserve5() override { return 0; }
    void vSetRectangle(const stRECTANGLE* pRect) override;
    void vGetRectangle(stRECTANGLE* pRect) override;
    int nGetLargeur() override { return m_px.nLargeur; }
    int nGetHauteur() override { return m_px.nHauteur; }
    BOOL bEstVide() override { return m_px.pixels.empty(); }
    void vDessine(HDC hdc) override;
    const WCHAR* pszGetFormat() override { return pszNomFormat(m_eFormat); }
    BOOL bChargeFichier(const WCHAR* pszChemin, int nLargeur, int nHauteur, CXError* pErreur) override;
    IStyleImage* pGetStyle() override { return &m_style; }
    int nReserve15() override { return 0; }
    int nReserve16() override { return 0; }
    int nReserve17() override { return 0; }
    int nReserve18() override { return 0; }
    int nReserve19() override { return 0; }
    int nReserve20() override { return 0; }
    int nReserve21() override { return 0; }
    int nReserve22() override { return 0; }
    int nReserve23() override { return 0; }
    int nReserve24() override { return 0; }
    int nReserve25() override { return 0; }
    int nGetFormatSauvegarde(int nA, int nB) override;
    BOOL bSauve(CSimpleBufferBase* pBuffer, stPARAMIMAGE* pParam, CXError* pErreur) override;
    BOOL bCharge(const CSimpleConstBufferBase* pBuffer, int nFormat, CXError* pErreur) override;

    bool bChargeOctets(const uint8_t* p, size_t n);
    const stPIXELS& pixels() const { return m_px; }
    // Draws the pixels stretched over the rectangle on a cairo context.
    void vDessineSur(cairo_t* cr, double x, double y, double l, double h) const;

private:
    stPIXELS m_px;
    eFORMAT m_eFormat = eFORMAT::Aucun;
    stRECTANGLE m_rect{0, 0, 0, 0};
    CStyleImagePnt m_style;
};

// The picture behind an IImage made here, or null.
CImagePnt* pImageDe(IImage* pImage);

// 1 for a context of a real painter, 0 for a deterministic one, -1 for any other.
int nGenreContexte(IContexteDessin* pContexte);

// Counters of the component, for tests.
struct stCOMPTEURS {
    std::atomic<int> nChargements{0};
    std::atomic<int> nLiberations{0};
};
stCOMPTEURS& compteurs();

} // namespace qxpnt
