/*
 * Implements a small set of Win32 GDI calls on top of cairo for pixels and fontconfig for fonts,
 * both reached through tables of function pointers filled on demand. Device contexts and objects
 * are heap or static records registered in one shared state, where a handle is looked up before it
 * is followed. Drawing goes to the surface of the selected bitmap, or to the context's own while
 * the stock bitmap is selected. A font request is resolved to a face name, then to a file, with
 * two caches on the way. When both mutexes are held, the state's is taken before fontconfig's.
 */
#include "platform/gdi/gdi.h"

#include <cairo.h>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "platform/utf.h"

namespace {

// cairo and fontconfig are mapped at the first call that needs them: a process that only
// converts text never loads them and the twenty libraries under them.
[[noreturn]] void vSansBibliotheque(const char* pszNom) {
    // dlerror clears the message it returns, so it is read once and kept. It can be null when a
    // symbol resolves to a null address, hence the fallback text.
    const char* pszErreur = dlerror();
    std::fprintf(stderr, "qxgdi: cannot load %s: %s\n", pszNom, pszErreur != nullptr ? pszErreur : "missing symbol");
    std::abort();
}

template <class T> void vResout(void* h, const char* pszBibliotheque, const char* pszSymbole, T& pfn) {
    pfn = reinterpret_cast<T>(dlsym(h, pszSymbole));
    if (pfn == nullptr) vSansBibliotheque(pszBibliotheque);
}

// decltype takes the type from the library's header without using the function itself, so these
// fields create no link-time dependency on cairo or fontconfig.
#define QX_FONCTION(nom) decltype(&::nom) nom = nullptr;
// Expands inside vResoutCairo and vResoutFc and relies on their parameter names h, pszNom and st.
#define QX_RESOUT(nom) vResout(h, pszNom, #nom, st.nom);
// One list produces both the fields of the table and the lookups that fill them. A new cairo call
// needs its name added here, and nothing else, before it can be used as cairo().name.
#define QX_CAIRO(X) \
    X(cairo_create) \
    X(cairo_destroy) \
    X(cairo_fill) \
    X(cairo_image_surface_create) \
    X(cairo_image_surface_get_data) \
    X(cairo_image_surface_get_height) \
    X(cairo_image_surface_get_stride) \
    X(cairo_image_surface_get_width) \
    X(cairo_rectangle) \
    X(cairo_set_operator) \
    X(cairo_set_source_rgb) \
    X(cairo_surface_destroy) \
    X(cairo_surface_flush) \
    X(cairo_surface_get_type) \
    X(cairo_surface_reference) \
    X(cairo_surface_status)
#define QX_FC(X) \
    X(FcConfigSubstitute) \
    X(FcDefaultSubstitute) \
    X(FcFini) \
    X(FcFontList) \
    X(FcFontMatch) \
    X(FcFontSetDestroy) \
    X(FcObjectSetBuild) \
    X(FcObjectSetDestroy) \
    X(FcPatternAddInteger) \
    X(FcPatternAddString) \
    X(FcPatternCreate) \
    X(FcPatternDestroy) \
    X(FcPatternGetInteger) \
    X(FcPatternGetString) \
    X(FcWeightFromOpenType)

struct stCAIRO {
    QX_CAIRO(QX_FONCTION)
};
struct stFC {
    QX_FC(QX_FONCTION)
};

// A library's table: opened once, every entry found or the process stops.
template <class T> T stOuvre(const char* pszNom, void (*pfnResout)(void*, const char*, T&)) {
    // RTLD_NOW makes an unresolved dependency fail here rather than in the middle of a later call.
    // The handle is not closed, because the pointers in the table must stay valid until the
    // process ends.
    void* h = dlopen(pszNom, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) vSansBibliotheque(pszNom);
    T st;
    pfnResout(h, pszNom, st);
    return st;
}
void vResoutCairo(void* h, const char* pszNom, stCAIRO& st) { QX_CAIRO(QX_RESOUT) }
void vResoutFc(void* h, const char* pszNom, stFC& st) { QX_FC(QX_RESOUT) }

const stCAIRO& cairo() {
    // The initialisation of a local static is thread-safe, so two threads making the first call
    // together still load the library once.
    static const stCAIRO gst = stOuvre<stCAIRO>("libcairo.so.2", vResoutCairo);
    return gst;
}
const stFC& fc() {
    static const stFC gst = stOuvre<stFC>("libfontconfig.so.1", vResoutFc);
    return gst;
}

#undef QX_FONCTION
#undef QX_RESOUT
#undef QX_CAIRO
#undef QX_FC

} // namespace

// Every handle is a pointer to one of these; the registry says which are alive, so a stale or
// foreign handle is refused instead of followed.
struct HGDIOBJ__ {
    // Neither this field nor the one in HDC__ has a default: whoever creates a record must set it
    // before the record is used, since it decides which of the other fields mean something.
    enum eGENRE { Police, Brosse, Bitmap } eGenre;
    bool bStock = false;
    LOGFONTW lf{};
    COLORREF clr = 0;
    bool bBrosseVide = false;
    // Owned by the bitmap and destroyed in DeleteObject. It stays null for the stock bitmap.
    cairo_surface_t* pSurface = nullptr; // bitmaps
    // Above zero, DeleteObject refuses the object. Stock objects placed in a new context are not
    // counted, which is harmless because bStock alone already protects them.
    int nSelections = 0;                 // device contexts holding it
    // The depth reported to callers, taken from the screen setting at creation. The surface itself
    // holds 32-bit pixels whatever this says.
    int nBits = 32;                      // bitmaps: colour depth
};

struct HDC__ {
    // The kind decides how a context ends: Ecran goes through ReleaseDC, the two others through
    // DeleteDC, and each function refuses the other's contexts.
    enum eGENRE { Ecran, Memoire, Surface } eGenre;
    cairo_surface_t* pSurface = nullptr; // parent's surface (memory) or the caller's (surface); one reference
    // While true, GetDeviceCaps ignores the two values below and reads the current screen setting,
    // so a later change of that setting shows in contexts that already exist.
    bool bResolutionEcran = true;        // follows the screen setting
    int nResolutionX = 96;
    int nResolutionY = 96;
    HGDIOBJ hPolice = nullptr;
    HGDIOBJ hBrosse = nullptr;
    HGDIOBJ hBitmap = nullptr;
};

namespace {

constexpr int kCoteMax = 32768;               // bitmap side
constexpr int64_t kPixelsMax = 64 * 1024 * 1024; // bitmap area

std::atomic<int> gnResolutionX{96};
std::atomic<int> gnProfondeurEcran{32};
std::atomic<int> gnEchecsDC{0};
std::atomic<int> gnEchecsBitmaps{0};

// Consumes one planned failure.
bool bEchecPrevu(std::atomic<int>& n) {
    int v = n.load();
    while (v > 0)
        if (n.compare_exchange_weak(v, v - 1)) return true;
    return false;
}
std::atomic<int> gnResolutionY{96};

struct stETAT {
    // Guards the registries, the records they point to and the face lists. It is not recursive:
    // the helpers that receive a stETAT& expect it to be held already, and a public function that
    // locks it must not call another one that does.
    std::mutex mutex;
    std::unordered_set<const void*> dcs;
    std::unordered_set<const void*> objets;
    // Indexed directly by the stock brush constants, WHITE_BRUSH (0) to NULL_BRUSH (5), so the
    // order of the colours in the constructor matters.
    HGDIOBJ__ stockBrosses[6];
    HGDIOBJ__ stockPolice;
    HGDIOBJ__ stockBitmap; // the 1x1 bitmap of a fresh memory context
    bool bListeFixe = false;
    std::vector<std::u16string> faces; // the fixed list as given
    bool bFacesLues = false;
    std::vector<std::u16string> facesSysteme; // fontconfig families

    stETAT() {
        static const COLORREF kCouleurs[5] = {0x00FFFFFF, 0x00C0C0C0, 0x00808080, 0x00404040, 0x00000000};
        for (int i = 0; i < 6; ++i) {
            stockBrosses[i].eGenre = HGDIOBJ__::Brosse;
            stockBrosses[i].bStock = true;
            if (i < 5) stockBrosses[i].clr = kCouleurs[i];
            else stockBrosses[i].bBrosseVide = true;
            // Stock objects are registered like the others so that SelectObject and FillRect
            // accept them. qxgdi_ObjetsVivants subtracts them again.
            objets.insert(&stockBrosses[i]);
        }
        stockPolice.eGenre = HGDIOBJ__::Police;
        stockPolice.bStock = true;
        stockPolice.lf.lfHeight = 16;
        stockPolice.lf.lfWeight = FW_BOLD;
        const char16_t* pszSysteme = u"System";
        for (int i = 0; pszSysteme[i]; ++i) stockPolice.lf.lfFaceName[i] = pszSysteme[i];
        objets.insert(&stockPolice);
        stockBitmap.eGenre = HGDIOBJ__::Bitmap;
        stockBitmap.bStock = true;
        objets.insert(&stockBitmap); // no surface: drawing lands on the parent's

    }
};

stETAT& etat() {
    static stETAT e;
    return e;
}

// The set compares the pointer value without reading through it, so this test must come before any
// access to the record.
bool bDCVivant(stETAT& e, HDC hdc) { return hdc && e.dcs.count(hdc); }
bool bObjetVivant(stETAT& e, HGDIOBJ h) { return h && e.objets.count(h); }

// Folds ASCII letters alone: accented or non-Latin letters must match exactly.
char16_t cPlie(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

std::u16string sPlie(const std::u16string& s) {
    std::u16string r(s);
    for (auto& c : r) c = cPlie(c);
    return r;
}

std::u16string sFace(const LOGFONTW& lf) {
    // The scan is bounded because a name may fill all LF_FACESIZE units and leave no terminator.
    size_t n = 0;
    while (n < size_t(LF_FACESIZE) && lf.lfFaceName[n]) ++n;
    std::u16string s(lf.lfFaceName, n);
    // Blanks around the face do not name another face.
    while (!s.empty() && s.back() == u' ') s.pop_back();
    size_t i = 0;
    while (i < s.size() && s[i] == u' ') ++i;
    // "  Arial " comes out as "Arial". A name made of blanks comes out empty, which sFaceInstallee
    // treats as not installed.
    return s.substr(i);
}

std::u16string sDepuisUtf8(const char* psz) { return qxutf::sDepuisUtf8(psz, std::strlen(psz)); }

// A lone surrogate is written as it stands: no face is named by one.
std::string sVersUtf8(const std::u16string& s) {
    std::string r;
    // The loop has no step of its own: cLitUtf16 moves i past the one or two units it reads.
    for (size_t i = 0; i < s.size();) qxutf::vAjouteUtf8(r, qxutf::cLitUtf16(s.data(), s.size(), i));
    return r;
}

// The common Windows faces and the metric-compatible faces that draw them.
struct stSUBSTITUT {
    const char16_t* pszWindows;
    const char* pszFamille;
};
constexpr stSUBSTITUT kSubstituts[] = {
    {u"Arial", "Liberation Sans"},
    {u"Helvetica", "Liberation Sans"},
    {u"Microsoft Sans Serif", "Liberation Sans"},
    {u"MS Sans Serif", "Liberation Sans"},
    {u"Arial Narrow", "Liberation Sans Narrow"},
    {u"Times New Roman", "Liberation Serif"},
    {u"Times", "Liberation Serif"},
    {u"MS Serif", "Liberation Serif"},
    {u"Courier New", "Liberation Mono"},
    {u"Courier", "Liberation Mono"},
};

// sCle folded.
const stSUBSTITUT* pSubstitut(const std::u16string& sCle) {
    for (const auto& s : kSubstituts)
        if (sCle == sPlie(s.pszWindows)) return &s;
    return nullptr;
}

// The entry of a list equal to the folded key, or null.
const std::u16string* pTrouve(const std::vector<std::u16string>& liste, const std::u16string& sCle) {
    // Entries are folded at each comparison and returned as stored, which is how the installed
    // case survives. With duplicates, the first one wins.
    for (const auto& s : liste)
        if (sPlie(s) == sCle) return &s;
    return nullptr;
}

// Fontconfig is called under this lock; its caches go at process exit (or when the library is
// unloaded), after the last call.
struct stFONTCONFIG {
    std::mutex mutex;
    // The table returned by fc() has no destructor, so it can still be called while statics are
    // being destroyed.
    ~stFONTCONFIG() { fc().FcFini(); }
};
std::mutex& mutexFontconfig() {
    static stFONTCONFIG f;
    return f.mutex;
}

// The families fontconfig knows, folded; read once.
const std::vector<std::u16string>& facesSysteme(stETAT& e) {
    if (e.bFacesLues) return e.facesSysteme;
    // Set before the reading, so a listing that fails leaves an empty list that is not tried
    // again.
    e.bFacesLues = true;
    // Taken while the caller holds the state mutex. Code that holds the fontconfig lock must
    // therefore not ask for the state mutex, or two threads could block each other.
    std::lock_guard<std::mutex> verrou(mutexFontconfig());
    FcPattern* pMotif = fc().FcPatternCreate();
    FcObjectSet* pObjets = fc().FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* pListe = (pMotif && pObjets) ? fc().FcFontList(nullptr, pMotif, pObjets) : nullptr;
    if (pListe) {
        for (int i = 0; i < pListe->nfont; ++i) {
            FcChar8* pszFamille = nullptr;
            // A font can carry several family names, for instance in different languages, and each
            // index n gives one. The string belongs to the pattern, so it is converted and copied
            // before the set is destroyed. Names are stored in their own case, since pTrouve does
            // the folding.
            for (int n = 0; fc().FcPatternGetString(pListe->fonts[i], FC_FAMILY, n, &pszFamille) == FcResultMatch; ++n)
                e.facesSysteme.push_back(sDepuisUtf8(reinterpret_cast<const char*>(pszFamille)));
        }
        fc().FcFontSetDestroy(pListe);
    }
    if (pObjets) fc().FcObjectSetDestroy(pObjets);
    if (pMotif) fc().FcPatternDestroy(pMotif);
    return e.facesSysteme;
}

// The installed face a folded name stands for, with the case it is installed under; empty
// when none.
std::u16string sFaceInstallee(stETAT& e, const std::u16string& sCle) {
    if (sCle.empty()) return {};
    // A fixed list is taken literally: no substitute is tried and fontconfig is not consulted.
    if (e.bListeFixe) {
        const std::u16string* p = pTrouve(e.faces, sCle);
        return p ? *p : std::u16string();
    }
    const auto& faces = facesSysteme(e);
    if (const std::u16string* p = pTrouve(faces, sCle)) return *p;
    const stSUBSTITUT* pSub = pSubstitut(sCle);
    if (pSub && pTrouve(faces, sPlie(sDepuisUtf8(pSub->pszFamille)))) return pSub->pszWindows;
    return {};
}

// The face GetTextFaceW answers: the requested one when installed, else its family's default.
std::u16string sResoutFace(stETAT& e, const LOGFONTW& lf) {
    std::u16string sInstallee = sFaceInstallee(e, sPlie(sFace(lf)));
    if (!sInstallee.empty()) return sInstallee;
    // The high four bits hold the family and the low two the pitch. Roman is tested first, so a
    // fixed-pitch roman request gives Times New Roman. These defaults are returned without
    // checking that they are installed, so the result is never empty.
    BYTE byFamille = lf.lfPitchAndFamily & 0xF0;
    if (byFamille == FF_ROMAN) return u"Times New Roman";
    if (byFamille == FF_MODERN || (lf.lfPitchAndFamily & 0x03) == FIXED_PITCH) return u"Courier New";
    return u"Arial";
}

int nCopieFace(const std::u16string& s, int nTaille, WCHAR* psz) {
    // The null-buffer answer counts the terminator and the copy's answer does not: for "Arial" it
    // is 6 without a buffer, 5 with a large one, and 3 with room for four units, which receive
    // "Ari" and the zero.
    if (!psz) return int(s.size()) + 1;
    if (nTaille <= 0) return 0;
    int n = std::min<int>(int(s.size()), nTaille - 1);
    std::memcpy(psz, s.data(), size_t(n) * sizeof(WCHAR));
    psz[n] = 0;
    return n;
}

void vLibereSelection(stETAT& e, HGDIOBJ h) {
    // The test against zero matters for the stock objects that hNouveauDC installs without
    // counting them.
    if (h && bObjetVivant(e, h) && h->nSelections > 0) --h->nSelections;
}

HGDIOBJ hDefaut(stETAT& e, HGDIOBJ__::eGENRE eGenre) {
    if (eGenre == HGDIOBJ__::Police) return &e.stockPolice;
    if (eGenre == HGDIOBJ__::Brosse) return &e.stockBrosses[WHITE_BRUSH];
    return &e.stockBitmap;
}

// Fills the three slots with stock objects, so SelectObject has a previous object to hand back
// from the first call. The caller must hold the state mutex.
HDC hNouveauDC(stETAT& e, HDC__::eGENRE eGenre) {
    HDC hdc = new HDC__;
    hdc->eGenre = eGenre;
    hdc->hPolice = &e.stockPolice;
    hdc->hBrosse = &e.stockBrosses[WHITE_BRUSH];
    hdc->hBitmap = &e.stockBitmap;
    e.dcs.insert(hdc);
    return hdc;
}

// The surface drawing lands on, caller holding the lock.
cairo_surface_t* pSurfaceDC(stETAT& e, HDC hdc) {
    // The stock bitmap has no surface and falls through to the context's own. The result can be
    // null, as for a screen context, and carries no new reference.
    if (hdc->hBitmap && hdc->hBitmap != &e.stockBitmap) return hdc->hBitmap->pSurface;
    return hdc->pSurface;
}

} // namespace

int GetScreenDeviceCaps(int nIndex) {
    if (nIndex == LOGPIXELSX) return gnResolutionX.load(std::memory_order_relaxed);
    if (nIndex == LOGPIXELSY) return gnResolutionY.load(std::memory_order_relaxed);
    return 0;
}

// Any depth other than 8 becomes 32. Bitmaps that already exist keep the depth they were created
// with.
void vFixeProfondeurEcran(int nBits) { gnProfondeurEcran.store(nBits == 8 ? 8 : 32); }

void vFixeResolutionEcran(int nHorizontal, int nVertical) {
    gnResolutionX.store(nHorizontal, std::memory_order_relaxed);
    gnResolutionY.store(nVertical, std::memory_order_relaxed);
}

HDC GetDC(HWND) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    return hNouveauDC(e, HDC__::Ecran);
}

int ReleaseDC(HWND, HDC hdc) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    // The bitmap slot needs no release below, because SelectObject refuses bitmaps on a screen
    // context.
    if (!bDCVivant(e, hdc) || hdc->eGenre != HDC__::Ecran) return 0;
    vLibereSelection(e, hdc->hPolice);
    vLibereSelection(e, hdc->hBrosse);
    e.dcs.erase(hdc);
    delete hdc;
    return 1;
}

HDC CreateCompatibleDC(HDC hParent) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (hParent && !bDCVivant(e, hParent)) return nullptr;
    // Tested after the handle, so a call refused for a bad parent does not use up a planned
    // failure.
    if (bEchecPrevu(gnEchecsDC)) return nullptr;
    HDC hdc = hNouveauDC(e, HDC__::Memoire);
    if (hParent) {
        cairo_surface_t* pSurface = pSurfaceDC(e, hParent);
        // The reference keeps the surface alive even if the parent, or the bitmap selected in it,
        // is deleted first. DeleteDC gives it back.
        if (pSurface) hdc->pSurface = cairo().cairo_surface_reference(pSurface);
        hdc->bResolutionEcran = hParent->bResolutionEcran;
        hdc->nResolutionX = hParent->nResolutionX;
        hdc->nResolutionY = hParent->nResolutionY;
    }
    return hdc;
}

BOOL DeleteDC(HDC hdc) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc) || hdc->eGenre == HDC__::Ecran) return FALSE;
    // Without these releases the objects would keep a count above zero and DeleteObject would go
    // on refusing them.
    vLibereSelection(e, hdc->hPolice);
    vLibereSelection(e, hdc->hBrosse);
    vLibereSelection(e, hdc->hBitmap);
    if (hdc->pSurface) cairo().cairo_surface_destroy(hdc->pSurface);
    e.dcs.erase(hdc);
    delete hdc;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int nIndex) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc)) return 0;
    switch (nIndex) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        // Can be called with the mutex held because it reads atomics and takes no lock.
        if (hdc->bResolutionEcran) return GetScreenDeviceCaps(nIndex);
        return nIndex == LOGPIXELSX ? hdc->nResolutionX : hdc->nResolutionY;
    case HORZRES:
    case VERTRES: {
        cairo_surface_t* pSurface = pSurfaceDC(e, hdc);
        // The width and height getters are meant for image surfaces. Other kinds, and contexts
        // with no surface, answer a fixed 1920 x 1080.
        if (pSurface && cairo().cairo_surface_get_type(pSurface) == CAIRO_SURFACE_TYPE_IMAGE)
            return nIndex == HORZRES ? cairo().cairo_image_surface_get_width(pSurface)
                                     : cairo().cairo_image_surface_get_height(pSurface);
        return nIndex == HORZRES ? 1920 : 1080;
    }
    case BITSPIXEL: return gnProfondeurEcran.load();
    case PLANES: return 1;
    default: return 0;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* pFont) {
    if (!pFont) return nullptr;
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    auto* h = new HGDIOBJ__;
    h->eGenre = HGDIOBJ__::Police;
    h->lf = *pFont;
    e.objets.insert(h);
    return h;
}

HBRUSH CreateSolidBrush(COLORREF clr) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    auto* h = new HGDIOBJ__;
    h->eGenre = HGDIOBJ__::Brosse;
    // Drops the high byte, leaving the red, green and blue bytes that FillRect reads.
    h->clr = clr & 0x00FFFFFF;
    e.objets.insert(h);
    return h;
}

HGDIOBJ GetStockObject(int nObjet) {
    stETAT& e = etat();
    // No lock is needed: the records are part of the static state and their addresses do not
    // change.
    if (nObjet >= WHITE_BRUSH && nObjet <= NULL_BRUSH) return &e.stockBrosses[nObjet];
    if (nObjet == SYSTEM_FONT || nObjet == DEFAULT_GUI_FONT) return &e.stockPolice;
    return nullptr;
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int nLargeur, int nHauteur) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc) || nLargeur < 0 || nHauteur < 0) return nullptr;
    // A zero side gives the 1 x 1 bitmap, as a fresh memory context holds.
    int nL = std::max(nLargeur, 1), nH = std::max(nHauteur, 1);
    // 8192 x 8192 is exactly the area limit and passes, whereas 32768 x 2049 respects the side
    // limit but exceeds the area and is refused.
    if (nL > kCoteMax || nH > kCoteMax || int64_t(nL) * nH > kPixelsMax) return nullptr;
    if (bEchecPrevu(gnEchecsBitmaps)) return nullptr;
    cairo_surface_t* pSurface = cairo().cairo_image_surface_create(CAIRO_FORMAT_RGB24, nL, nH);
    // cairo returns an error surface rather than null when creation fails, so the status is what
    // tells. The error surface is destroyed like any other.
    if (cairo().cairo_surface_status(pSurface) != CAIRO_STATUS_SUCCESS) {
        cairo().cairo_surface_destroy(pSurface);
        return nullptr;
    }
    auto* h = new HGDIOBJ__;
    h->eGenre = HGDIOBJ__::Bitmap;
    h->pSurface = pSurface;
    h->nBits = gnProfondeurEcran.load();
    e.objets.insert(h);
    return h;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ hObjet) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc) || !bObjetVivant(e, hObjet)) return nullptr;
    // The kind of the object picks the slot, so one function serves fonts, brushes and bitmaps.
    HGDIOBJ* pEmplacement = hObjet->eGenre == HGDIOBJ__::Police   ? &hdc->hPolice
                            : hObjet->eGenre == HGDIOBJ__::Brosse ? &hdc->hBrosse
                                                                  : &hdc->hBitmap;
    if (hObjet->eGenre == HGDIOBJ__::Bitmap) {
        // A bitmap lives in one memory context at a time; the screen takes none.
        if (hdc->eGenre == HDC__::Ecran) return nullptr;
        // A bitmap already in this same slot passes and is returned unchanged just below. The
        // stock bitmap is exempt, since many contexts share it.
        if (!hObjet->bStock && hObjet->nSelections > 0 && *pEmplacement != hObjet) return nullptr;
    }
    HGDIOBJ hAncien = *pEmplacement;
    // Selecting the current object again must not touch the count, or a single later release would
    // leave it above zero.
    if (hAncien == hObjet) return hAncien;
    vLibereSelection(e, hAncien);
    *pEmplacement = hObjet;
    ++hObjet->nSelections;
    return hAncien ? hAncien : hDefaut(e, hObjet->eGenre);
}

BOOL DeleteObject(HGDIOBJ hObjet) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    // An object still selected somewhere is kept, so the slots of live contexts do not point to
    // freed memory. The caller must select something else first.
    if (!bObjetVivant(e, hObjet) || hObjet->bStock || hObjet->nSelections > 0) return FALSE;
    if (hObjet->pSurface) cairo().cairo_surface_destroy(hObjet->pSurface);
    e.objets.erase(hObjet);
    delete hObjet;
    return TRUE;
}

int GetObjectW(HGDIOBJ hObjet, int nTaille, void* pTampon) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bObjetVivant(e, hObjet)) return 0;
    if (hObjet->eGenre == HGDIOBJ__::Bitmap) {
        // A null buffer asks for the size needed. A buffer that is too small gets nothing, not a
        // partial copy.
        if (!pTampon) return int(sizeof(BITMAP));
        if (nTaille < int(sizeof(BITMAP))) return 0;
        BITMAP bm{};
        bm.bmType = 0;
        // The stock bitmap has no surface to measure and is reported as 1 x 1.
        bm.bmWidth = hObjet->pSurface ? cairo().cairo_image_surface_get_width(hObjet->pSurface) : 1;
        bm.bmHeight = hObjet->pSurface ? cairo().cairo_image_surface_get_height(hObjet->pSurface) : 1;
        bm.bmWidthBytes = bm.bmWidth * 4;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = WORD(hObjet->nBits);
        std::memcpy(pTampon, &bm, sizeof bm);
        return int(sizeof bm);
    }
    if (hObjet->eGenre == HGDIOBJ__::Police) {
        if (!pTampon) return int(sizeof(LOGFONTW));
        if (nTaille < int(sizeof(LOGFONTW))) return 0;
        std::memcpy(pTampon, &hObjet->lf, sizeof(LOGFONTW));
        return int(sizeof(LOGFONTW));
    }
    return 0;
}

int GetTextFaceW(HDC hdc, int nTaille, WCHAR* pszFace) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc) || !hdc->hPolice) return 0;
    return nCopieFace(sResoutFace(e, hdc->hPolice->lf), nTaille, pszFace);
}

int FillRect(HDC hdc, const RECT* pRect, HBRUSH hBrosse) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc) || !pRect || !bObjetVivant(e, hBrosse) || hBrosse->eGenre != HGDIOBJ__::Brosse) return 0;
    cairo_surface_t* pSurface = pSurfaceDC(e, hdc);
    // Counts as success: a hollow brush, a context without a surface or an empty rectangle leaves
    // nothing to paint. Zero is kept for invalid arguments.
    if (!pSurface || hBrosse->bBrosseVide) return 1;
    // Widened to 64 bits because r - l can exceed 32 bits: from -2000000000 to 2000000000 the
    // width is 4000000000.
    int64_t l = pRect->left, t = pRect->top, r = pRect->right, b = pRect->bottom;
    if (r <= l || b <= t) return 1;
    cairo_t* cr = cairo().cairo_create(pSurface);
    COLORREF c = hBrosse->clr;
    // A COLORREF has red in its low byte: 0x00FF8000 gives red 0, green 128/255 and blue 1.
    cairo().cairo_set_source_rgb(cr, (c & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, ((c >> 16) & 0xFF) / 255.0);
    // SOURCE replaces the pixels, alpha included, instead of blending with what was there.
    cairo().cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo().cairo_rectangle(cr, double(l), double(t), double(r - l), double(b - t));
    cairo().cairo_fill(cr);
    cairo().cairo_destroy(cr);
    return 1;
}

// Works in two modes: with pBits null it describes the bitmap in the header, otherwise it copies
// lines in the format the header asks for. The context has to be alive but plays no other part,
// and the stock bitmap is refused because it has no pixels.
int GetDIBits(HDC hdc, HBITMAP hBitmap, UINT nDebut, UINT nLignes, void* pBits, BITMAPINFO* pInfo, UINT nUsage) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc) || !bObjetVivant(e, hBitmap) || hBitmap->eGenre != HGDIOBJ__::Bitmap ||
        !hBitmap->pSurface || !pInfo || nUsage != DIB_RGB_COLORS)
        return 0;
    cairo_surface_t* pSurface = hBitmap->pSurface;
    const int nL = cairo().cairo_image_surface_get_width(pSurface);
    const int nH = cairo().cairo_image_surface_get_height(pSurface);
    BITMAPINFOHEADER& bih = pInfo->bmiHeader;
    if (bih.biSize < sizeof(BITMAPINFOHEADER)) return 0;
    if (!pBits) {
        bih.biWidth = nL;
        bih.biHeight = nH;
        bih.biPlanes = 1;
        bih.biBitCount = WORD(hBitmap->nBits);
        bih.biCompression = BI_RGB;
        // Lines are rounded up to 4 bytes: a width of 5 at 8 bits gives (40 + 31) / 32 * 4 = 8
        // bytes per line.
        bih.biSizeImage = DWORD((int64_t(nL) * hBitmap->nBits + 31) / 32 * 4) * DWORD(nH);
        return nH;
    }
    const int nBits = bih.biBitCount;
    const int64_t nHauteurInfo = bih.biHeight;
    // No scaling is done: the width must match exactly, and the height must be nH for a bottom-up
    // image or -nH for a top-down one.
    if ((nBits != 24 && nBits != 32 && nBits != 8) || bih.biCompression != BI_RGB || bih.biWidth != nL ||
        (nHauteurInfo != nH && nHauteurInfo != -int64_t(nH)))
        return 0;
    if (nDebut >= UINT(nH)) return 0;
    // The check above keeps the subtraction from wrapping. With 10 lines, a start of 8 and 5
    // requested, 2 are copied.
    const UINT nCopiees = std::min<UINT>(nLignes, UINT(nH) - nDebut);
    const bool bMontant = nHauteurInfo > 0;
    const int64_t nOctetsLigne = ((int64_t(nL) * nBits + 31) / 32) * 4;
    // cairo may hold back drawing, so it has to be flushed before the pixels are read directly.
    cairo().cairo_surface_flush(pSurface);
    const unsigned char* pSource = cairo().cairo_image_surface_get_data(pSurface);
    const int nPas = cairo().cairo_image_surface_get_stride(pSurface);
    auto* pSortie = static_cast<unsigned char*>(pBits);
    if (nBits == 8) {
        // The fixed table: index bits rrrgggbb, each component spread over 0..255.
        auto* pTable = reinterpret_cast<unsigned char*>(pInfo) + sizeof(BITMAPINFOHEADER);
        for (int n = 0; n < 256; ++n) {
            pTable[4 * n] = BYTE((n & 3) * 255 / 3);
            pTable[4 * n + 1] = BYTE(((n >> 2) & 7) * 255 / 7);
            pTable[4 * n + 2] = BYTE(((n >> 5) & 7) * 255 / 7);
            pTable[4 * n + 3] = 0;
        }
    }
    for (UINT i = 0; i < nCopiees; ++i) {
        // Line nDebut + i of the DIB: counted from the bottom when it is bottom-up.
        int64_t nLigneDIB = int64_t(nDebut) + i;
        // For a bottom-up copy of 3 lines starting at 0, the source rows are read in the order 2,
        // 1, 0, since cairo stores the top row first.
        int64_t nLigneSource = bMontant ? nH - 1 - nLigneDIB : nLigneDIB;
        const auto* pLigne = reinterpret_cast<const uint32_t*>(pSource + nLigneSource * nPas);
        // Output starts at the beginning of the buffer whatever nDebut is. The memset below also
        // clears the padding: 5 pixels at 24 bits fill 15 bytes of a 16-byte line.
        unsigned char* pDest = pSortie + int64_t(i) * nOctetsLigne;
        std::memset(pDest, 0, size_t(nOctetsLigne));
        for (int x = 0; x < nL; ++x) {
            uint32_t p = pLigne[x];
            if (nBits == 8) {
                // Keeps the top 3 bits of red, 3 of green and 2 of blue: 0x00FF8040 gives 0xE0 |
                // 0x10 | 0x01 = 0xF1, which the table turns back into red 255, green 145, blue 85.
                pDest[x] = BYTE(((p >> 16) & 0xE0) | ((p >> 11) & 0x1C) | ((p >> 6) & 0x03));
                continue;
            }
            unsigned char* q = pDest + int64_t(x) * (nBits / 8);
            q[0] = BYTE(p);
            q[1] = BYTE(p >> 8);
            q[2] = BYTE(p >> 16);
            // The top byte of an RGB24 pixel is unused in cairo, so it is written as zero rather
            // than copied.
            if (nBits == 32) q[3] = 0;
        }
    }
    return int(nCopiees);
}

// Takes its own reference, so the caller may drop its own at once. The context must be closed with
// DeleteDC, and its resolution stays fixed, as does that of memory contexts made from it.
HDC qxgdi_CreeDCSurface(cairo_surface_t* pSurface, int nResolutionX, int nResolutionY) {
    if (!pSurface) return nullptr;
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    HDC hdc = hNouveauDC(e, HDC__::Surface);
    hdc->pSurface = cairo().cairo_surface_reference(pSurface);
    hdc->bResolutionEcran = false;
    hdc->nResolutionX = nResolutionX;
    hdc->nResolutionY = nResolutionY;
    return hdc;
}

cairo_surface_t* qxgdi_SurfaceDC(HDC hdc) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc)) return nullptr;
    // The pointer is borrowed: no reference is added, so a caller that keeps it beyond the life of
    // the context or bitmap must take one.
    return pSurfaceDC(e, hdc);
}

BOOL qxgdi_PoliceDC(HDC hdc, LOGFONTW* pFont) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bDCVivant(e, hdc) || !hdc->hPolice || !pFont) return FALSE;
    *pFont = hdc->hPolice->lf;
    return TRUE;
}

cairo_surface_t* qxgdi_SurfaceBitmap(HBITMAP hBitmap) {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    if (!bObjetVivant(e, hBitmap) || hBitmap->eGenre != HGDIOBJ__::Bitmap) return nullptr;
    return hBitmap->pSurface;
}

int qxgdi_ResoutFace(const LOGFONTW* pFont, int nTaille, WCHAR* pszFace) {
    if (!pFont) return 0;
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    return nCopieFace(sResoutFace(e, *pFont), nTaille, pszFace);
}

namespace {
// The file found for each logical font, by its bytes; emptied when the face list changes.
// Guarded by the fontconfig lock.
std::map<std::string, std::pair<std::string, int>>& cacheFichiers() {
    // The map is allocated once and not destroyed, so calls made while statics are being torn down
    // still find it.
    static auto* p = new std::map<std::string, std::pair<std::string, int>>;
    return *p;
}
} // namespace

// Looks first by the raw bytes of the request, then by resolved family, weight and slant, and asks
// fontconfig last. The fontconfig lock is dropped while the face is resolved, because sResoutFace
// runs under the state mutex and may take that lock itself.
BOOL qxgdi_FichierPolice(const LOGFONTW* pFont, char* pszChemin, int nTaille, int* pnIndex) {
    if (!pFont || !pszChemin || nTaille <= 0) return FALSE;
    // Every byte of the structure counts, even those after the end of the name, so equivalent
    // requests may have separate entries. They meet again in the second cache.
    const std::string sCleBrute(reinterpret_cast<const char*>(pFont), sizeof(LOGFONTW));
    {
        std::lock_guard<std::mutex> verrou(mutexFontconfig());
        auto& m = cacheFichiers();
        if (auto it = m.find(sCleBrute); it != m.end()) {
            // The length must be strictly below nTaille to leave room for the terminator. A path
            // that does not fit is refused, not cut.
            if (it->second.first.size() >= size_t(nTaille)) return FALSE;
            std::memcpy(pszChemin, it->second.first.c_str(), it->second.first.size() + 1);
            if (pnIndex) *pnIndex = it->second.second;
            return TRUE;
        }
    }
    std::string sFamille;
    {
        stETAT& e = etat();
        std::lock_guard<std::mutex> verrou(e.mutex);
        std::u16string sFaceResolue = sResoutFace(e, *pFont);
        const stSUBSTITUT* pSub = pSubstitut(sPlie(sFaceResolue));
        sFamille = pSub ? std::string(pSub->pszFamille) : sVersUtf8(sFaceResolue);
    }
    std::lock_guard<std::mutex> verrou(mutexFontconfig());
    // Zero or a negative weight means normal, and 1500 becomes 1000.
    int nPoids = pFont->lfWeight <= 0 ? FW_NORMAL : std::min<LONG>(pFont->lfWeight, 1000);
    // A match is slow and its answer never changes for the process: each one is kept.
    static auto* pCache = new std::map<std::string, std::pair<std::string, int>>;
    // The zero byte separates the name from the weight: Liberation Sans, a zero, then "700r" for
    // bold upright. The key holds the family already resolved, so this cache stays valid when the
    // face list changes.
    const std::string sCle = sFamille + '\0' + std::to_string(nPoids) + (pFont->lfItalic ? "i" : "r");
    if (auto it = pCache->find(sCle); it != pCache->end()) {
        if (it->second.first.empty() || it->second.first.size() >= size_t(nTaille)) return FALSE;
        cacheFichiers()[sCleBrute] = it->second;
        std::memcpy(pszChemin, it->second.first.c_str(), it->second.first.size() + 1);
        if (pnIndex) *pnIndex = it->second.second;
        return TRUE;
    }
    FcPattern* pMotif = fc().FcPatternCreate();
    if (!pMotif) return FALSE;
    fc().FcPatternAddString(pMotif, FC_FAMILY, reinterpret_cast<const FcChar8*>(sFamille.c_str()));
    fc().FcPatternAddInteger(pMotif, FC_WEIGHT, fc().FcWeightFromOpenType(nPoids));
    fc().FcPatternAddInteger(pMotif, FC_SLANT, pFont->lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must run before FcFontMatch: the first applies the configuration's rules,
    // the second fills in the properties still missing.
    fc().FcConfigSubstitute(nullptr, pMotif, FcMatchPattern);
    fc().FcDefaultSubstitute(pMotif);
    FcResult eResultat = FcResultNoMatch;
    // fontconfig returns the closest font, possibly of another family than the one asked for. This
    // local hides the pTrouve function used for lists.
    FcPattern* pTrouve = fc().FcFontMatch(nullptr, pMotif, &eResultat);
    fc().FcPatternDestroy(pMotif);
    BOOL bOk = FALSE;
    FcChar8* pszFichier = nullptr;
    if (pTrouve && fc().FcPatternGetString(pTrouve, FC_FILE, 0, &pszFichier) == FcResultMatch) {
        // The position of the face inside a collection file. It stays 0 if the pattern does not
        // give one.
        int nIndexTrouve = 0;
        fc().FcPatternGetInteger(pTrouve, FC_INDEX, 0, &nIndexTrouve);
        (*pCache)[sCle] = {reinterpret_cast<const char*>(pszFichier), nIndexTrouve};
        // Both caches are filled before the buffer size is checked, so a retry with a larger
        // buffer is answered without another match.
        cacheFichiers()[sCleBrute] = {reinterpret_cast<const char*>(pszFichier), nIndexTrouve};
        size_t n = std::strlen(reinterpret_cast<const char*>(pszFichier));
        if (n < size_t(nTaille)) {
            std::memcpy(pszChemin, pszFichier, n + 1);
            int nIndex = 0;
            fc().FcPatternGetInteger(pTrouve, FC_INDEX, 0, &nIndex);
            if (pnIndex) *pnIndex = nIndex;
            bOk = TRUE;
        }
    }
    // pszFichier points into this pattern, so the destruction has to come after the copies.
    if (pTrouve) fc().FcPatternDestroy(pTrouve);
    return bOk;
}

namespace {
std::atomic<unsigned> gnGenerationFaces{0};
} // namespace

// The number changes at each qxgdi_FixeListeFaces call, even one that sets the same list, so
// comparing two readings shows whether such a call came between them.
unsigned qxgdi_GenerationFaces() { return gnGenerationFaces.load(); }

void qxgdi_FixeListeFaces(const WCHAR* const* ppszFaces, int nFaces) {
    ++gnGenerationFaces;
    {
        // This lock is released before the state mutex is taken: nesting them in this order would
        // be the reverse of sResoutFace's path.
        std::lock_guard<std::mutex> verrou(mutexFontconfig());
        cacheFichiers().clear();
    }
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    e.faces.clear();
    // A non-null pointer with nFaces at 0 fixes an empty list, where no face counts as installed
    // and the family defaults answer. A null pointer returns to the fontconfig families, without
    // reading them again if they were already read.
    e.bListeFixe = ppszFaces != nullptr;
    for (int i = 0; ppszFaces && i < nFaces; ++i)
        if (ppszFaces[i]) e.faces.push_back(ppszFaces[i]);
}

void qxgdi_FixeEchecs(int nDC, int nBitmaps) {
    // Replaces what was left of the previous plan. Negative values count as zero.
    gnEchecsDC.store(std::max(nDC, 0));
    gnEchecsBitmaps.store(std::max(nBitmaps, 0));
}

int qxgdi_ObjetsVivants() {
    stETAT& e = etat();
    std::lock_guard<std::mutex> verrou(e.mutex);
    // Six brushes, the font and the bitmap. After one GetDC and one CreateSolidBrush the result is
    // 1 + 9 - 8 = 2, and it returns to 0 once both are released.
    int nStock = 6 + 2;
    return int(e.dcs.size()) + int(e.objets.size()) - nStock;
}

extern "C" void qxgdi_FixeResolutionEcran(int nHorizontal, int nVertical) {
    vFixeResolutionEcran(nHorizontal, nVertical);
}
