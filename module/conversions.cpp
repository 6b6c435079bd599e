// The conversions behind the six language functions: the library object hands each one the
// VM's arguments, and the readers and writers of the RTF and HTML subsystems do the work.
#include <cstring>
#include <new>

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "foundation/xerror.h"
#include "html/analyseur.h"
#include "html/exportrtfhtml.h"
#include "html/texte_html.h"
#include "html/texte_rtf.h"
#include "module/library.h"
#include "platform/win/codepage.h"
#include "rtf/charset.h"
#include "rtf/prodhtml.h"

namespace {


bool bSurrogateHaut(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool bSurrogateBas(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when the code page holds the character (one unit or a surrogate pair) as itself: it
// converts without the default character and comes back unchanged.
bool bCodePageTient(UINT nCodePage, const char16_t* pc, int nUnites) {
    char ab[16];
    BOOL bDefaut = FALSE;
    int nOctets = WideCharToMultiByte(nCodePage, 0, pc, nUnites, ab, int(sizeof(ab)), nullptr, &bDefaut);
    if (nOctets <= 0 || bDefaut) return false;
    char16_t awc[4];
    int nRetour = MultiByteToWideChar(nCodePage, 0, ab, nOctets, awc, 4);
    return nRetour == nUnites && std::memcmp(awc, pc, size_t(nUnites) * sizeof(char16_t)) == 0;
}

// The text's HTML, written straight as UTF-16 into s. Runs of characters below U+0080 go
// through the byte escaping whole (blank runs and CR LF pairs never cross a wider character).
// A wider character becomes its 1252 entity or numeric reference (bEntites), or stays itself
// when the code page holds it, else becomes a numeric reference: none is ever changed or
// lost. The result is what the UTF-8 form of the same HTML reads back as; it fails as that
// form would past its size limit.
class CSortieHTMLW {
public:
    explicit CSortieHTMLW(CXYStringW& s) : m_s(s) {}
    // Room for n more units; false when refused (the string's error or kErreurTaille in
    // m_nErreur).
    bool bPlace(int64_t n) {
        if (m_nLongueur + n < m_nCapacite) return true;
        int64_t nVoulu = m_nCapacite + m_nCapacite / 2;
        if (nVoulu < m_nLongueur + n + 1) nVoulu = m_nLongueur + n + 1;
        if (nVoulu >= CXYStringW::kMaxUnites) nVoulu = CXYStringW::kMaxUnites - 1;
        if (m_nLongueur + n >= nVoulu) {
            m_nErreur = kErreurTaille;
            return false;
        }
        m_nErreur = m_nCapacite == 0 ? m_s.nAssureCapacite(int(nVoulu)) : m_s.nReserve(int(nVoulu));
        if (m_nErreur != 0) return false;
        m_nCapacite = m_s.nCapacite();
        return true;
    }
    char16_t* pFin() { return m_s.pszBloc() + m_nLongueur; }
    void vAvance(int64_t n, int64_t nOctetsUTF8) {
        m_nLongueur += n;
        m_nOctetsUTF8 += nOctetsUTF8;
    }
    // The UTF-8 form's size limit.
    bool bTailleUTF8(int64_t n) {
        if (m_nOctetsUTF8 + n < CXYStringA::kMaxUnites) return true;
        m_nErreur = kErreurTaille;
        return false;
    }
    // A form of at most kFormeLargeMax units, copied in one block when the room allows.
    static constexpr int kFormeLargeMax = 12;
    bool bAjouteForme(const char16_t* p, int n) {
        if (!bTailleUTF8(n)) return false;
        if (m_nLongueur + kFormeLargeMax < m_nCapacite) {
            std::memcpy(pFin(), p, kFormeLargeMax * sizeof(char16_t));
        } else {
            if (!bPlace(n)) return false;
            std::memcpy(pFin(), p, size_t(n) * sizeof(char16_t));
        }
        vAvance(n, n);
        return true;
    }
    int nTermine() {
        if (m_nErreur == 0 && m_nLongueur > 0) m_s.vFixeLongueur(int(m_nLongueur));
        return m_nErreur;
    }
    int m_nErreur = 0;

private:
    CXYStringW& m_s;
    int64_t m_nLongueur = 0;
    int64_t m_nCapacite = 0;
    int64_t m_nOctetsUTF8 = 0;
};

int nTexteVersHTMLW(CXYStringW& s, const char16_t* psz, int nUnites, bool bEntites, UINT nCodePage) {
    CSortieHTMLW clSortie(s);
    // Most text keeps close to its own length.
    if (!clSortie.bPlace(int64_t(nUnites) + nUnites / 8 + 16)) return clSortie.nTermine();
    constexpr int kTranche = 1 << 16;
    // The forms met, by character (0: an empty place, never a character here): n units, the
    // UTF-8 form's nOctets bytes, bTient for a character the code page holds.
    struct stFORMELARGE {
        char32_t c = 0;
        uint8_t n = 0;
        uint8_t nOctets = 0;
        bool bTient = false;
        char16_t w[CSortieHTMLW::kFormeLargeMax] = {};
    };
    static_assert(kTailleEntiteHTMLCaractere <= CSortieHTMLW::kFormeLargeMax);
    constexpr size_t kFormesLarges = 256;
    stFORMELARGE tabFormes[kFormesLarges];
    int i = 0;
    while (i < nUnites) {
        if (psz[i] < 0x80) {
            // The run in slices of bounded room.
            int nBlancs = 0;
            int64_t k = i;
            do {
                const int64_t nFin = nUnites - k > kTranche ? k + kTranche : nUnites;
                if (!clSortie.bPlace((nFin - k) * kFormeMaxHTML)) return clSortie.nTermine();
                int64_t n = nFormeTexteAsciiW(psz, nUnites, k, nFin, nBlancs, clSortie.pFin());
                if (!clSortie.bTailleUTF8(n)) return clSortie.nTermine();
                clSortie.vAvance(n, n);
            } while (k < nUnites && psz[k] < 0x80);
            i = int(k);
            continue;
        }
        int nLongueur = 1;
        char32_t c = psz[i];
        if (bSurrogateHaut(psz[i]) && i + 1 < nUnites && bSurrogateBas(psz[i + 1])) {
            nLongueur = 2;
            c = 0x10000 + ((char32_t(psz[i]) - 0xD800) << 10) + (char32_t(psz[i + 1]) - 0xDC00);
        }
        // The same few characters come back again and again: their forms are kept.
        stFORMELARGE& f = tabFormes[(c ^ (c >> 7)) % kFormesLarges];
        if (f.c != c) {
            stFORMELARGE g;
            if (bEntites) {
                char sz[kTailleEntiteHTMLCaractere];
                const int n = nEntiteHTMLCaractere(c, sz);
                g.n = g.nOctets = uint8_t(n);
                for (int k = 0; k < n; k++) g.w[k] = char16_t(BYTE(sz[k]));
            } else if (bCodePageTient(nCodePage, psz + i, nLongueur)) {
                // The character's UTF-8 bytes, read back as the whole UTF-8 form would be.
                char ab[8];
                const int nOctets = WideCharToMultiByte(CP_UTF8, 0, psz + i, nLongueur, ab, int(sizeof(ab)), nullptr, nullptr);
                if (nOctets <= 0) return kErreurConversion;
                const int n = MultiByteToWideChar(CP_UTF8, 0, ab, nOctets, g.w, 8);
                if (n <= 0) return kErreurConversion;
                g.n = uint8_t(n);
                g.nOctets = uint8_t(nOctets);
                g.bTient = true;
            } else {
                // "&#N;", N in decimal.
                char16_t awChiffres[10];
                int nChiffres = 0;
                for (uint32_t v = uint32_t(c); nChiffres == 0 || v != 0; v /= 10) awChiffres[nChiffres++] = char16_t(u'0' + v % 10);
                int n = 0;
                g.w[n++] = u'&';
                g.w[n++] = u'#';
                while (nChiffres > 0) g.w[n++] = awChiffres[--nChiffres];
                g.w[n++] = u';';
                g.n = g.nOctets = uint8_t(n);
            }
            g.c = c;
            f = g;
        }
        if (!bEntites && f.bTient) {
            if (!clSortie.bTailleUTF8(f.nOctets) || !clSortie.bPlace(8)) return clSortie.nTermine();
            std::memcpy(clSortie.pFin(), f.w, size_t(f.n) * sizeof(char16_t));
            clSortie.vAvance(f.n, f.nOctets);
        } else if (!clSortie.bAjouteForme(f.w, f.n)) {
            return clSortie.nTermine();
        }
        i += nLongueur;
    }
    return clSortie.nTermine();
}

} // namespace

CXYStringW CRTF::sRTFVersHTML(const char16_t* pszRTF, int nOption) {
    CXYStringW sResultat;
    if (pszRTF == nullptr || pszRTF[0] == 0) return sResultat;
    if ((nOption & 1) != 0) {
        nConvertitRTFEnHTMLAncien(pszRTF, sResultat, 0, nGetFlagContexte());
        return sResultat;
    }
    CXYStringA sRTF;
    if (sRTF.nAffecteAnsi(pszRTF) != 0 || sRTF.bVide()) return sResultat;
    CParseurRTFVersHTML clParseur(sRTF);
    clParseur.vSetCodePage1252(nGetFlagContexte());
    // The RTF bytes go once read, the model once written: they are not held beside the page.
    if (clParseur.bConvertit(m_pclErreur, &sRTF)) sResultat = clParseur.sPrendResultat();
    return sResultat;
}

CXYStringW CRTF::sTexteVersHTML(const char16_t* pszTexte, int nCharset) {
    CXYStringW sResultat;
    if (pszTexte == nullptr || pszTexte[0] == 0) return sResultat;
    int nJeu = nCharset == -1 ? nGetLangueCourante() : nCharset;
    UINT nCodePage = UINT(nCodePageFromCharset(nJeu));
    if (nTexteVersHTMLW(sResultat, pszTexte, nLongueurW(pszTexte), nJeu == 0, nCodePage) != 0) sResultat.vVide();
    return sResultat;
}

bool CRTF::bGetOctetsValeur(const stVALEURVM* pstValeur, const char** ppOctets, int* pnOctets, CXYStringA* psTampon,
                            int nCodePage) {
    if (ppOctets != nullptr) *ppOctets = nullptr;
    if (pnOctets != nullptr) *pnOctets = 0;
    if (pstValeur == nullptr || pstValeur->pValeur == nullptr) return false;
    const char* pOctets = nullptr;
    int nOctets = 0;
    switch (pstValeur->wType) {
    case kTypeVMChaineW: {
        if (psTampon == nullptr) return false;
        const auto* psz = static_cast<const char16_t*>(pstValeur->pValeur);
        int nUnites = nLongueurBlocVM(psz) / int(sizeof(char16_t));
        if (nUnites <= 0 || psTampon->nAffecteCodePage(psz, nUnites, 0, nCodePage) != 0 || psTampon->bVide())
            return false;
        pOctets = psTampon->psz();
        nOctets = psTampon->nLongueur();
        break;
    }
    case kTypeVMChaineA:
        pOctets = static_cast<const char*>(pstValeur->pValeur);
        nOctets = nLongueurBlocVM(pOctets);
        if (nOctets <= 0) return false;
        break;
    case kTypeVMBinaire:
        pOctets = static_cast<const char*>(pstValeur->pValeur);
        nOctets = nLongueurBlocVM(pOctets);
        if (nOctets < 0) return false;
        break;
    default:
        return false;
    }
    if (ppOctets != nullptr) *ppOctets = pOctets;
    if (pnOctets != nullptr) *pnOctets = nOctets;
    return true;
}

CAnalyseurHTML* CRTF::pAnalyseHTML(const stVALEURVM* pstValeur, int nCodePage) {
    const char* pOctets = nullptr;
    int nOctets = 0;
    CXYStringA sTampon;
    if (!bGetOctetsValeur(pstValeur, &pOctets, &nOctets, &sTampon, nCodePage)) return nullptr;
    return pAnalyseOctetsHTML(pOctets, nOctets, nCodePage);
}

CAnalyseurHTML* CRTF::pAnalyseOctetsHTML(const char* pOctets, int nOctets, int nCodePage) {
    // The parser reads the bytes during the parse only: no outside reader has to outlive it.
    auto* pAnalyseur = new (std::nothrow) CAnalyseurHTML(nullptr, DWORD(nGetFlagContexte()));
    if (pAnalyseur == nullptr) return nullptr;
    if (pAnalyseur->bAnalyse(pOctets, nOctets, nCodePage)) return pAnalyseur;
    vLeveErreurModule(m_pclErreur, &gstDescripteurModule, kErreurAnalyseHTML, pAnalyseur->nGetLigneErreur(),
                      pAnalyseur->sGetErreur().pszGet());
    delete pAnalyseur;
    return nullptr;
}

CXYStringW CRTF::sHTMLVersTexte(const stVALEURVM* pstValeur, int nCharset, int nFlag) {
    CXYStringW sResultat;
    int nCodePage = nGetCodePageTexte(pstValeur, nCharset, nullptr, nullptr);
    CAnalyseurHTML* pAnalyseur = pAnalyseHTML(pstValeur, nCodePage);
    if (pAnalyseur == nullptr) return sResultat;
    pAnalyseur->vGenereTexteEtLibere(&sResultat, nFlag != 0 ? 2 : 0);
    delete pAnalyseur;
    return sResultat;
}

CXYStringA CRTF::sHTMLVersRTF(const stVALEURVM* pstValeur, int nCharset) {
    CXYStringA sResultat;
    int nCodePage = 0, nCodePageCible = -1;
    nGetCodePageTexte(pstValeur, nCharset, &nCodePage, &nCodePageCible);
    CAnalyseurHTML* pAnalyseur = pAnalyseHTML(pstValeur, nCodePage);
    if (pAnalyseur == nullptr) return sResultat;
    pAnalyseur->vGenereRTFEtLibere(&sResultat, nCodePageCible);
    delete pAnalyseur;
    return sResultat;
}

// As sHTMLVersRTF over the text's HTML, which goes once its bytes are made: the two are not
// held beside the parsed tree. When the HTML is ASCII (every wider character a reference), the
// text is written straight, as that road would write it.
CXYStringA CRTF::sTexteVersRTF(const char16_t* pszTexte) {
    CXYStringA sResultat;
    if (pszTexte == nullptr || pszTexte[0] == 0) return sResultat;
    if (nGetLangueCourante() == 0) {
        const stVALEURVM stTexte{nullptr, WORD(kTypeVMChaineW)};
        int nCodePage = 0, nCodePageCible = -1;
        nGetCodePageTexte(&stTexte, -1, &nCodePage, &nCodePageCible);
        if (bTexteVersRTFDirect(pszTexte, size_t(nLongueurW(pszTexte)), nCodePageReel(nCodePage),
                                nCodePageReel(nCodePageCible), sResultat))
            return sResultat;
    }
    CXYStringW sHTML = sTexteVersHTML(pszTexte, -1);
    stVALEURVM stValeur{sHTML.pszBloc(), WORD(kTypeVMChaineW)};
    int nCodePage = 0, nCodePageCible = -1;
    nGetCodePageTexte(&stValeur, -1, &nCodePage, &nCodePageCible);
    const char* pOctets = nullptr;
    int nOctets = 0;
    CXYStringA sOctets;
    if (!bGetOctetsValeur(&stValeur, &pOctets, &nOctets, &sOctets, nCodePage)) return sResultat;
    sHTML.vVide();
    CAnalyseurHTML* pAnalyseur = pAnalyseOctetsHTML(pOctets, nOctets, nCodePage);
    if (pAnalyseur == nullptr) return sResultat;
    sOctets.vVide();
    pAnalyseur->vGenereRTF(&sResultat, nCodePageCible);
    delete pAnalyseur;
    return sResultat;
}

// The text comes back as a wide string holder (type 16). Where the page's wide form would be
// read back as UTF-8, and the writer's UTF-8 survives that round trip unchanged, the parser
// reads the writer's bytes: the wide page and its second UTF-8 copy are never made.
CAny CRTF::sRTFVersTexte(const char16_t* pszRTF) {
    CXYStringW sTexte;
    const int nMode = nGetModeTexte();
    // The page would be read back in another code page: the wide road.
    const bool bPageLarge = nMode == 1 || nMode == 2;
    if (!bPageLarge) {
        CXYStringA sRTF;
        if (pszRTF != nullptr && pszRTF[0] != 0 && sRTF.nAffecteAnsi(pszRTF) == 0 && !sRTF.bVide()) {
            CParseurRTFVersHTML clParseur(sRTF);
            clParseur.vSetCodePage1252(nGetFlagContexte());
            // The model goes back beside the page's check and parse.
            if (clParseur.bConvertitUTF8AuLarge(m_pclErreur, &sRTF)) {
                const int64_t n = clParseur.nGetPageUTF8();
                // Beyond a wide string's reach the wide form fails: the slow road says how.
                if (n > 0 && n < CXYStringW::kMaxUnites && clParseur.bPageUTF8BienFormee()) {
                    // As pAnalyseOctetsHTML, the tree placed in the page's bytes as they are
                    // read, and freed before the text is made: the page, the tree and the
                    // text are never held side by side. The page goes after the tree.
                    auto* pAnalyseur = new (std::nothrow) CAnalyseurHTML(nullptr, DWORD(nGetFlagContexte()));
                    if (pAnalyseur != nullptr) {
                        pAnalyseur->vPreteEntree(true);
                        pAnalyseur->vRendMemoire(true);
                        if (!pAnalyseur->bAnalyse(clParseur.pGetPageUTF8(), int(n), kCodePageUTF8)) {
                            vLeveErreurModule(m_pclErreur, &gstDescripteurModule, kErreurAnalyseHTML,
                                              pAnalyseur->nGetLigneErreur(), pAnalyseur->sGetErreur().pszGet());
                            delete pAnalyseur;
                            pAnalyseur = nullptr;
                        }
                    }
                    clParseur.vAttendModele();
                    if (pAnalyseur != nullptr) {
                        pAnalyseur->vGenereTexteEtLibere(&sTexte, 2);
                        delete pAnalyseur;
                    }
                    clParseur.vLiberePage();
                } else if (n > 0 && n < 0x7FFFFFFF) {
                    clParseur.vAttendModele();
                    CXYStringW sHTML;
                    if (sHTML.nAffecteCodePage(reinterpret_cast<const char*>(clParseur.pGetPageUTF8()), int(n), 0,
                                               65001) == 0) {
                        clParseur.vLiberePage();
                        stVALEURVM stValeur{sHTML.pszBloc(), WORD(kTypeVMChaineW)};
                        sTexte = sHTMLVersTexte(&stValeur, -1, 1);
                    }
                }
            }
        }
    }
    if (bPageLarge) {
        CXYStringW sHTML = sRTFVersHTML(pszRTF, 0);
        stVALEURVM stValeur{sHTML.pszBloc(), WORD(kTypeVMChaineW)};
        sTexte = sHTMLVersTexte(&stValeur, -1, 1);
    }
    CAny cl;
    cl.vSetType(kTypeAnyChaineW);
    cl.pIntern()->nSetValeur(&sTexte);
    cl.pIntern()->vEffaceFlags(kAnyFlagsCopies);
    return cl;
}
