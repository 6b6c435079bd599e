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
#include "module/library.h"
#include "platform/win/codepage.h"
#include "rtf/charset.h"
#include "rtf/prodhtml.h"

namespace {

constexpr int kErreurMemoire = 8; // ERROR_NOT_ENOUGH_MEMORY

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

int nAjouteUTF8(CXYStringA& s, const char16_t* pc, int nUnites) {
    char ab[8];
    int nOctets = WideCharToMultiByte(CP_UTF8, 0, pc, nUnites, ab, int(sizeof(ab)), nullptr, nullptr);
    if (nOctets <= 0) return kErreurConversion;
    return s.nAjouteN(ab, nOctets);
}

// The HTML of a wide text, as UTF-8, into s. Runs of characters below U+0080 go through the
// byte escaping whole (blank runs and CR LF pairs never cross a wider character). A wider
// character becomes its 1252 entity or numeric reference (bEntites), or stays itself when
// the code page holds it, else becomes a numeric reference: none is ever changed or lost.
int nTexteVersHTMLW(CXYStringA& s, const char16_t* psz, int nUnites, bool bEntites, UINT nCodePage) {
    char* pRun = static_cast<char*>(pAlloueTas(size_t(nUnites)));
    if (pRun == nullptr) return kErreurMemoire;
    int nErreur = 0;
    int i = 0;
    while (i < nUnites && nErreur == 0) {
        if (psz[i] < 0x80) {
            int j = i;
            for (; j < nUnites && psz[j] < 0x80; j++) pRun[j - i] = char(psz[j]);
            nErreur = nTexteVersHTML(s, pRun, j - i);
            i = j;
            continue;
        }
        int nLongueur = 1;
        char32_t c = psz[i];
        if (bSurrogateHaut(psz[i]) && i + 1 < nUnites && bSurrogateBas(psz[i + 1])) {
            nLongueur = 2;
            c = 0x10000 + ((char32_t(psz[i]) - 0xD800) << 10) + (char32_t(psz[i + 1]) - 0xDC00);
        }
        if (bEntites) {
            char sz[kTailleEntiteHTMLCaractere];
            int n = nEntiteHTMLCaractere(c, sz);
            nErreur = s.nAjouteN(sz, n);
        } else if (bCodePageTient(nCodePage, psz + i, nLongueur)) {
            nErreur = nAjouteUTF8(s, psz + i, nLongueur);
        } else {
            nErreur = s.nAjouteFormate("&#%u;", unsigned(c));
        }
        i += nLongueur;
    }
    vLibereTas(pRun);
    return nErreur;
}

} // namespace

CXYStringW CRTF::sRTFVersHTML(const char16_t* pszRTF, int nOption) {
    CXYStringW sResultat;
    if (pszRTF == nullptr || pszRTF[0] == 0) return sResultat;
    if ((nOption & 1) != 0) {
        CTString sHTML;
        nConvertitRTFEnHTMLAncien(pszRTF, sHTML, 0, nGetFlagContexte());
        if (sResultat.nAffecte(sHTML.pszGet()) != 0) sResultat.vVide();
        return sResultat;
    }
    CXYStringA sRTF;
    if (sRTF.nAffecteAnsi(pszRTF) != 0 || sRTF.bVide()) return sResultat;
    CParseurRTFVersHTML clParseur(sRTF.psz(), sRTF.nLongueur());
    clParseur.vSetCodePage1252(nGetFlagContexte());
    if (clParseur.bConvertit(m_pclErreur)) sResultat = *clParseur.psGetResultat();
    return sResultat;
}

CXYStringW CRTF::sTexteVersHTML(const char16_t* pszTexte, int nCharset) {
    CXYStringW sResultat;
    if (pszTexte == nullptr || pszTexte[0] == 0) return sResultat;
    int nJeu = nCharset == -1 ? nGetLangueCourante() : nCharset;
    UINT nCodePage = UINT(nCodePageFromCharset(nJeu));
    CXYStringA sHTML;
    if (nTexteVersHTMLW(sHTML, pszTexte, nLongueurW(pszTexte), nJeu == 0, nCodePage) != 0) return sResultat;
    if (sResultat.nAffecteCodePage(sHTML.psz(), sHTML.nLongueur(), 0, kCodePageUTF8) != 0) sResultat.vVide();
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
    // The parser reads its own copy of the bytes: no outside reader has to outlive it.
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
    pAnalyseur->vGenereTexte(&sResultat, nFlag != 0 ? 2 : 0);
    delete pAnalyseur;
    return sResultat;
}

CXYStringA CRTF::sHTMLVersRTF(const stVALEURVM* pstValeur, int nCharset) {
    CXYStringA sResultat;
    int nCodePage = 0, nCodePageCible = -1;
    nGetCodePageTexte(pstValeur, nCharset, &nCodePage, &nCodePageCible);
    CAnalyseurHTML* pAnalyseur = pAnalyseHTML(pstValeur, nCodePage);
    if (pAnalyseur == nullptr) return sResultat;
    pAnalyseur->vGenereRTF(&sResultat, nCodePageCible);
    delete pAnalyseur;
    return sResultat;
}

CXYStringA CRTF::sTexteVersRTF(const char16_t* pszTexte) {
    CXYStringW sHTML = sTexteVersHTML(pszTexte, -1);
    stVALEURVM stValeur{sHTML.pszBloc(), WORD(kTypeVMChaineW)};
    return sHTMLVersRTF(&stValeur, -1);
}

// The text comes back as a wide string holder (type 16).
CAny CRTF::sRTFVersTexte(const char16_t* pszRTF) {
    CXYStringW sHTML = sRTFVersHTML(pszRTF, 0);
    stVALEURVM stValeur{sHTML.pszBloc(), WORD(kTypeVMChaineW)};
    CXYStringW sTexte = sHTMLVersTexte(&stValeur, -1, 1);
    CAny cl;
    cl.vSetType(kTypeAnyChaineW);
    cl.pIntern()->nSetValeur(&sTexte);
    cl.pIntern()->vEffaceFlags(kAnyFlagsCopies);
    return cl;
}
