// Picture objects of the painting stand-in, and the helpers every part of it shares.
#include <cstdio>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/paint/interne.h"
#include "platform/paint/qxpaint.h"
#include "platform/utf.h"

namespace qxpnt {

// A function-local static is built on first use, so code that runs before main can already count
// objects through it.
std::atomic<int>& nObjetsVivants() {
    static std::atomic<int> n{0};
    return n;
}

stCOMPTEURS& compteurs() {
    static stCOMPTEURS c;
    return c;
}

namespace {

struct stJOURNAL {
    std::mutex mutex;
    std::string s;
};
stJOURNAL& journal() {
    static auto* p = new stJOURNAL; // written from any painter until the process ends
    return *p;
}

struct stREGISTRE {
    std::mutex mutex;
    std::unordered_map<const void*, eGENREOBJET> objets;
};
// The registry is never destroyed, so an object whose destructor runs while the process is ending
// can still remove itself.
stREGISTRE& registre() {
    static auto* p = new stREGISTRE;
    return *p;
}

constexpr size_t kFichierMax = 64 * 1024 * 1024;

} // namespace

void vJournal(const std::string& s) {
    stJOURNAL& j = journal();
    std::lock_guard<std::mutex> verrou(j.mutex);
    // Bounded, so that a long drawing session does not grow without end.
    if (j.s.size() < 16 * 1024 * 1024) j.s += s + "\n";
}

std::string sCouleur(DWORD clr) {
    char sz[16];
    std::snprintf(sz, sizeof sz, "%08X", clr);
    return sz;
}

// A null text counts as 0 units even when n is positive, and a negative n means the text ends at
// its zero. A caller's n of 0 or more is taken as it is.
int nLongueur(const WCHAR* psz, int n) {
    if (!psz) return 0;
    if (n >= 0) return n;
    int i = 0;
    while (psz[i]) ++i;
    return i;
}

std::string sUtf8(const WCHAR* psz, int n) {
    return qxutf::sVersUtf8(psz, size_t(nLongueur(psz, n)));
}

void vInscrit(const void* p, eGENREOBJET eGenre) {
    stREGISTRE& r = registre();
    std::lock_guard<std::mutex> verrou(r.mutex);
    r.objets[p] = eGenre;
}

void vDesinscrit(const void* p) {
    stREGISTRE& r = registre();
    std::lock_guard<std::mutex> verrou(r.mutex);
    r.objets.erase(p);
}

// The address is only looked up, not followed, so a stale or foreign pointer can be asked about.
// The kind must match too, because callers cast on the strength of this answer.
bool bInscrit(const void* p, eGENREOBJET eGenre) {
    if (!p) return false;
    stREGISTRE& r = registre();
    std::lock_guard<std::mutex> verrou(r.mutex);
    auto it = r.objets.find(p);
    return it != r.objets.end() && it->second == eGenre;
}

CImagePnt* pImageDe(IImage* pImage) {
    return bInscrit(pImage, eGENREOBJET::Image) ? static_cast<CImagePnt*>(pImage) : nullptr;
}

// The address registered is that of the IImage base, the one pImageDe looks up.
CImagePnt::CImagePnt() { vInscrit(static_cast<IImage*>(this), eGENREOBJET::Image); }
CImagePnt::~CImagePnt() { vDesinscrit(static_cast<IImage*>(this)); }

void CImagePnt::vSetRectangle(const stRECTANGLE* pRect) {
    if (pRect) m_rect = *pRect;
}

void CImagePnt::vGetRectangle(stRECTANGLE* pRect) {
    if (pRect) *pRect = m_rect;
}

// Stretches the whole picture: 100x50 pixels over a 200x200 rectangle are scaled by 2 and 4. The
// padded pattern keeps the borders from blending with transparency, and the clip keeps that
// padding inside the rectangle.
void CImagePnt::vDessineSur(cairo_t* cr, double x, double y, double l, double h) const {
    if (m_px.pixels.empty() || l <= 0 || h <= 0) return;
    cairo_surface_t* s = pSurfacePixels(m_px);
    if (!s) return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, l, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, l / m_px.nLargeur, h / m_px.nHauteur);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(s);
}

void CImagePnt::vDessine(HDC hdc) {
    cairo_surface_t* pSurface = qxgdi_SurfaceDC(hdc);
    if (!pSurface) return;
    stRECTANGLE r = m_rect;
    // Without a usable rectangle the picture goes to 0,0 at its natural size, and the stored
    // position is dropped as well.
    if (r.nLargeur <= 0 || r.nHauteur <= 0) r = {0, 0, m_px.nLargeur, m_px.nHauteur};
    cairo_t* cr = cairo_create(pSurface);
    vDessineSur(cr, r.x, r.y, r.nLargeur, r.nHauteur);
    cairo_destroy(cr);
}

bool CImagePnt::bChargeOctets(const uint8_t* p, size_t n) {
    bool bOk = bDecode(p, n, m_px, m_eFormat);
    if (bOk) ++compteurs().nChargements;
    return bOk;
}

BOOL CImagePnt::bChargeFichier(const WCHAR* pszChemin, int, int, CXError*) {
    std::string sChemin = sUtf8(pszChemin, -1);
    if (sChemin.empty()) return FALSE;
    std::FILE* f = std::fopen(sChemin.c_str(), "rb");
    if (!f) return FALSE;
    std::vector<uint8_t> octets;
    uint8_t tampon[65536];
    size_t n = 0;
    while ((n = std::fread(tampon, 1, sizeof tampon, f)) > 0) {
        // Tested before the append, so a file of exactly kFichierMax bytes passes and one byte
        // more is refused.
        if (octets.size() + n > kFichierMax) {
            std::fclose(f);
            return FALSE;
        }
        octets.insert(octets.end(), tampon, tampon + n);
    }
    std::fclose(f);
    return bChargeOctets(octets.data(), octets.size());
}

int CImagePnt::nGetFormatSauvegarde(int, int) { return stPARAMIMAGE::FORMAT_PNG; }

namespace {
std::atomic<int> gnEchecsSauvegarde{0};
} // namespace

BOOL CImagePnt::bSauve(CSimpleBufferBase* pBuffer, stPARAMIMAGE* pParam, CXError*) {
    if (!pBuffer || !pParam || m_px.pixels.empty()) return FALSE;
    // Each armed failure is claimed by one save. A failed exchange reloads n and the loop tests it
    // again, so concurrent saves cannot take the count below 0. With 2 armed, two saves answer
    // FALSE and the third goes on.
    for (int n = gnEchecsSauvegarde.load(); n > 0;)
        if (gnEchecsSauvegarde.compare_exchange_weak(n, n - 1)) return FALSE;
    std::vector<uint8_t> octets;
    bool bOk = false;
    if (pParam->nFormat == stPARAMIMAGE::FORMAT_BMP)
        bOk = bEncodeBMP(m_px, octets);
    else if (pParam->nFormat == stPARAMIMAGE::FORMAT_PNG)
        bOk = bEncodePNG(m_px, octets);
    // Buffer sizes are int, so a larger result could not be described to the buffer.
    if (!bOk || octets.size() > 0x7FFFFFFF) return FALSE;
    pBuffer->vRedimensionne(int(octets.size()));
    // The resize reports nothing here, so size and pointer are checked before the copy.
    if (pBuffer->nGetTaille() != int(octets.size()) || !pBuffer->pGetDonnees()) return FALSE;
    std::memcpy(pBuffer->pGetDonnees(), octets.data(), octets.size());
    return TRUE;
}

BOOL CImagePnt::bCharge(const CSimpleConstBufferBase* pBuffer, int, CXError*) {
    // A negative size must stop here, since the cast to size_t below would make it huge.
    if (!pBuffer || pBuffer->nGetTaille() <= 0 || !pBuffer->pGetDonnees()) return FALSE;
    return bChargeOctets(static_cast<const uint8_t*>(pBuffer->pGetDonnees()), size_t(pBuffer->nGetTaille()));
}

} // namespace qxpnt

using namespace qxpnt;

QXPNT_API void qxpnt_FixeEchecsSauvegarde(int nEchecs) { gnEchecsSauvegarde.store(nEchecs > 0 ? nEchecs : 0); }

// Answers the full length whatever was copied, so a null call gives the size to allocate, plus one
// for the zero. A journal of 10 bytes read into 4 gives 3 bytes and a zero, and answers 10.
QXPNT_API int qxpnt_LitJournal(char* psz, int nTaille) {
    stJOURNAL& j = journal();
    std::lock_guard<std::mutex> verrou(j.mutex);
    if (psz && nTaille > 0) {
        size_t n = std::min(j.s.size(), size_t(nTaille - 1));
        std::memcpy(psz, j.s.data(), n);
        psz[n] = 0;
    }
    return int(j.s.size());
}

QXPNT_API void qxpnt_RazJournal() {
    stJOURNAL& j = journal();
    std::lock_guard<std::mutex> verrou(j.mutex);
    j.s.clear();
}
