#include "module/convertisseur.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foundation/records.h"
#include "html/analyseur.h"
#include "module/parseurfactory.h"
#include "page/octetswmf.h"
#include "platform/gdi/gdi.h"
#include "rtf/elementparseur.h"
#include "rtf/parseurrtf.h"
#include "rtf/prodhtml.h"

namespace {

// Metafile sides are 16-bit words.
constexpr int kCoteMaxWMF = 32767;
constexpr int kOctetsParLigne = 40;

void vAjouteHexa(std::string& s, const BYTE* p, size_t n) {
    static constexpr char kHexa[] = "0123456789ABCDEF";
    for (size_t i = 0; i < n; i++) {
        if (i != 0 && i % kOctetsParLigne == 0) s += "\r\n";
        s += kHexa[p[i] >> 4];
        s += kHexa[p[i] & 0xF];
    }
    s += "\r\n";
}

int nValeurHexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool bBlanc(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t'; }
bool bLettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool bChiffre(char c) { return c >= '0' && c <= '9'; }

// True when the stretch is the picture's own hexadecimal text: digits and blanks only, closed
// by the group's brace, and spelling exactly the picture's bytes (a picture read through \bin
// has its raw bytes there, which never pass).
bool bStretchHexa(const char* p, size_t n, size_t nDebut, size_t nCompte, const CSimpleBuffer& clDonnees) {
    if (nCompte == 0 || nDebut + nCompte >= n || p[nDebut + nCompte] != '}' || nValeurHexa(p[nDebut]) < 0)
        return false;
    const auto* pOctets = static_cast<const BYTE*>(clDonnees.pGetDonnees());
    const size_t nOctets = clDonnees.nGetTaille() > 0 && pOctets != nullptr ? size_t(clDonnees.nGetTaille()) : 0;
    size_t iOctet = 0;
    int nHaut = -1;
    for (size_t i = nDebut; i < nDebut + nCompte; i++) {
        const int v = nValeurHexa(p[i]);
        if (v < 0) {
            if (!bBlanc(p[i])) return false;
            continue;
        }
        if (nHaut < 0) {
            nHaut = v;
            continue;
        }
        if (iOctet >= nOctets || pOctets[iOctet] != BYTE(nHaut * 16 + v)) return false;
        iOctet++;
        nHaut = -1;
    }
    return iOctet == nOctets;
}

// Walks the RTF forward once, across every picture in source order, and knows for the
// innermost open group where its \pngblip word stands. Escaped braces and \bin data are not
// groups.
class CGroupesRTF {
public:
    CGroupesRTF(const char* p, size_t n) : m_p(p), m_n(n) {}
    // Moves to nFin; the position of the \pngblip word of the group open there, -1 when it has
    // none or when nFin lies inside a word or \bin data.
    int64_t nPngBlipA(size_t nFin) {
        while (m_i < nFin) vPas();
        if (m_i != nFin) return -1;
        return m_pile.back();
    }

private:
    void vPas() {
        const char c = m_p[m_i];
        if (c == '{') {
            m_pile.push_back(-1);
            m_i++;
            return;
        }
        if (c == '}') {
            if (m_pile.size() > 1) m_pile.pop_back();
            else m_pile.back() = -1;
            m_i++;
            return;
        }
        if (c != '\\') {
            m_i++;
            return;
        }
        const size_t j = m_i + 1;
        if (j >= m_n || !bLettre(m_p[j])) {
            m_i = std::min(m_n, j + 1); // a control symbol, an escaped brace among them
            return;
        }
        size_t k = j;
        while (k < m_n && bLettre(m_p[k])) k++;
        size_t q = k;
        if (q < m_n && m_p[q] == '-') q++;
        const size_t nChiffres = q;
        int64_t nParametre = 0;
        while (q < m_n && bChiffre(m_p[q])) {
            if (nParametre < (int64_t(1) << 40)) nParametre = nParametre * 10 + (m_p[q] - '0');
            q++;
        }
        const bool bParametre = q > nChiffres;
        if (!bParametre) q = k;
        const size_t nMot = k - j;
        if (nMot == 7 && std::memcmp(m_p + j, "pngblip", 7) == 0 && !bParametre) m_pile.back() = int64_t(m_i);
        if (q < m_n && m_p[q] == ' ') q++;
        if (nMot == 3 && std::memcmp(m_p + j, "bin", 3) == 0 && bParametre && m_p[nChiffres - 1] != '-')
            q += size_t(std::min<int64_t>(nParametre, int64_t(m_n - q)));
        m_i = q;
    }

    const char* m_p;
    size_t m_n;
    size_t m_i = 0;
    std::vector<int64_t> m_pile{-1};
};

struct stREMPLACEMENT {
    size_t nDebut;
    size_t nCompte;
    std::string sTexte;
};

struct stIMAGEPNG {
    size_t nDebut;
    size_t nCompte;
    std::string sMetafichier;
};

bool bFormatPNG(IImage* pImage) {
    const WCHAR* psz = pImage->pszGetFormat();
    if (psz == nullptr) return false;
    for (int i = 0; i < 3; i++)
        if (psz[i] == 0 || (psz[i] & ~char16_t(0x20)) != u"PNG"[i]) return false;
    return true;
}

// The PNG pictures of the laid-out text that become metafiles, by source position.
std::vector<stIMAGEPNG> tabImagesPNG(const char* pszRTF, size_t nOctets) {
    std::vector<stIMAGEPNG> tab;
    CParseurRTF* pParseur = new (std::nothrow) CParseurRTF(pszRTF, int(nOctets));
    if (pParseur == nullptr) return tab;
    pParseur->vAddRef();
    CParseurFactory clFabrique;
    HDC hdc = GetDC(nullptr);
    IDestinationParseur* pDestination = clFabrique.pCreeDestinationDC(hdc, -1, -1, nullptr);
    // No height: a limit would leave the pictures below it out of the element list.
    SIZE stTaille{1000, 0};
    if (pDestination != nullptr && pParseur->bParse(pDestination, &stTaille) != 0) {
        const int n = pParseur->nGetNbElements();
        for (int i = 0; i < n; i++) {
            IElementParseur* pElement = pParseur->pGetElement(i);
            if (pElement == nullptr) continue;
            IElementParseurImage* pCote = pElement->pGetImage();
            IImage* pImage = pCote != nullptr ? pCote->pGetImage() : nullptr;
            if (pImage != nullptr) {
                int64_t nPosition = 0;
                int nLongueur = 0;
                pCote->vGetPlageSource(&nPosition, &nLongueur);
                stIMAGEPNG st{0, 0, {}};
                // The stretch from the first digit (one before the reported position) over
                // the reported count of characters, up to the closing brace.
                if (bFormatPNG(pImage) && nPosition >= 1 && nLongueur > 0 && uint64_t(nPosition - 1) < nOctets) {
                    st.nDebut = size_t(nPosition - 1);
                    st.nCompte = size_t(nLongueur);
                    CSimpleBuffer clDonnees;
                    pCote->vGetDonnees(&clDonnees);
                    if (bStretchHexa(pszRTF, nOctets, st.nDebut, st.nCompte, clDonnees) &&
                        bTexteMetafichier(pImage, st.sMetafichier))
                        tab.push_back(std::move(st));
                }
                pImage->vRelease();
            }
            pElement->vRelease();
        }
    }
    if (pDestination != nullptr) pDestination->vRelease();
    ReleaseDC(nullptr, hdc);
    pParseur->vRelease();
    std::stable_sort(tab.begin(), tab.end(),
                     [](const stIMAGEPNG& a, const stIMAGEPNG& b) { return a.nDebut < b.nDebut; });
    return tab;
}

} // namespace

bool bTexteMetafichier(IImage* pImage, std::string& sTexte) {
    if (pImage == nullptr) return false;
    const int nLargeur = pImage->nGetLargeur(), nHauteur = pImage->nGetHauteur();
    if (nLargeur <= 0 || nHauteur <= 0 || nLargeur > kCoteMaxWMF || nHauteur > kCoteMaxWMF) return false;
    CSimpleBuffer clBMP;
    stPARAMIMAGE stParam;
    stParam.nFormat = stPARAMIMAGE::FORMAT_BMP;
    stParam.pImage = pImage;
    const BOOL bSauve = pImage->bSauve(&clBMP, &stParam, nullptr);
    stParam.pImage = nullptr;
    const auto* pBMP = static_cast<const BYTE*>(clBMP.pGetDonnees());
    // A BMP file image: its 14-byte file header, then at least a bitmap header.
    if (bSauve == 0 || pBMP == nullptr || clBMP.nGetTaille() <= 14 + 12 || pBMP[0] != 'B' || pBMP[1] != 'M')
        return false;
    const size_t nBMP = size_t(clBMP.nGetTaille());
    const size_t nDIB = nBMP - 14;
    // The record in whole words: an odd bitmap gets one byte of padding.
    const uint64_t nRecord = (uint64_t(nBMP) + 14 + 1) / 2;
    try {
        std::string s;
        s.reserve(size_t((nBMP + 82) * 2 + (nBMP + 82) / kOctetsParLigne * 2 + 32));
        COctetsWMF o;
        o.vEnTete(uint32_t(nRecord + 22), uint32_t(nRecord));
        vAjouteHexa(s, o.m_tab.data(), o.m_tab.size());
        o.m_tab.clear();
        o.vOrigineFenetre();
        vAjouteHexa(s, o.m_tab.data(), o.m_tab.size());
        o.m_tab.clear();
        o.vEtendueFenetre(uint32_t(nHauteur), uint32_t(nLargeur));
        vAjouteHexa(s, o.m_tab.data(), o.m_tab.size());
        o.m_tab.clear();
        o.vStretchDIB(uint32_t(nRecord), uint32_t(nHauteur), uint32_t(nLargeur));
        vAjouteHexa(s, o.m_tab.data(), o.m_tab.size());
        if (nDIB % 2 != 0) {
            std::vector<BYTE> tabDIB(pBMP + 14, pBMP + nBMP);
            tabDIB.push_back(0);
            vAjouteHexa(s, tabDIB.data(), tabDIB.size());
        } else {
            vAjouteHexa(s, pBMP + 14, nDIB);
        }
        o.m_tab.clear();
        o.vFin();
        vAjouteHexa(s, o.m_tab.data(), o.m_tab.size());
        sTexte = std::move(s);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void CConvertisseurHtmlRtf::vHTMLVersRTF(const char16_t* pszHTML, int nCodePage, int, CXYStringW& sSortie) {
    sSortie.vVide();
    if (pszHTML == nullptr || pszHTML[0] == 0) return;
    // The bytes are made in the code page they are read in, so that no character changes.
    CXYStringA sOctets;
    if (sOctets.nAffecteCodePage(pszHTML, -1, 0, nCodePage) != 0) return;
    CAnalyseurHTML clAnalyseur(nullptr, 0);
    if (!clAnalyseur.bAnalyse(sOctets.psz(), sOctets.nLongueur(), nCodePage)) return;
    sOctets.vVide();
    CXYStringA sRTF;
    clAnalyseur.vGenereRTF(&sRTF, -1);
    if (!sRTF.bVide() && sSortie.nAffecteCodePage(sRTF.psz(), sRTF.nLongueur(), 0, -1) != 0) sSortie.vVide();
}

void CConvertisseurHtmlRtf::vRTFVersHTML(const char16_t* pszRTF, int, CXYStringW& sSortie) {
    sSortie.vVide();
    if (pszRTF == nullptr || pszRTF[0] == 0) return;
    nConvertitRTFEnHTMLAncien(pszRTF, sSortie, 1);
}

void CConvertisseurHtmlRtf::vHTMLVersTexte(const char16_t* pszHTML, int nCodePage, int nMode, CXYStringW& sSortie) {
    sSortie.vVide();
    if (pszHTML == nullptr || pszHTML[0] == 0) return;
    CXYStringA sOctets;
    if (sOctets.nAffecteCodePage(pszHTML, -1, 0, nCodePage) != 0) return;
    CAnalyseurHTML clAnalyseur(nullptr, 0);
    if (!clAnalyseur.bAnalyse(sOctets.psz(), sOctets.nLongueur(), nCodePage)) return;
    sOctets.vVide();
    clAnalyseur.vGenereTexte(&sSortie, nMode);
}

void CConvertisseurHtmlRtf::vRTFVersTexte(const char16_t* pszRTF, CXYStringW& sSortie) {
    sSortie.vVide();
    if (pszRTF == nullptr || pszRTF[0] == 0) return;
    CXYStringA sOctets;
    if (sOctets.nAffecteAnsi(pszRTF) != 0 || sOctets.bVide()) return;
    auto* pParseur = new (std::nothrow) CParseurRTF(sOctets.psz(), sOctets.nLongueur());
    if (pParseur == nullptr) return;
    pParseur->vAddRef();
    sOctets.vVide();
    pParseur->bGetTexteBrut(&sSortie);
    pParseur->vRelease();
}

void CConvertisseurHtmlRtf::vConvertitImagesPNG(const char* pszRTF, CXYStringA& sSortie) {
    sSortie.vVide();
    if (pszRTF == nullptr || pszRTF[0] == 0) return;
    const size_t nOctets = std::strlen(pszRTF);
    if (nOctets >= size_t(CXYStringA::kMaxUnites)) return;
    sSortie.nAffecteN(pszRTF, int(nOctets));
    // Only pictures labelled PNG are rewritten: without the word there is nothing to lay out.
    if (std::strstr(pszRTF, "\\pngblip") == nullptr) return;

    const std::vector<stIMAGEPNG> tabImages = tabImagesPNG(pszRTF, nOctets);
    std::vector<stREMPLACEMENT> tabRemplacements;
    CGroupesRTF clGroupes(pszRTF, nOctets);
    size_t nFinPrecedente = 0;
    for (const stIMAGEPNG& st : tabImages) {
        // The same picture met twice, or a stretch inside one already replaced.
        if (st.nDebut < nFinPrecedente) continue;
        const int64_t nBlip = clGroupes.nPngBlipA(st.nDebut);
        // A picture its group does not label PNG keeps its bytes: a metafile under another
        // label would be read as that kind.
        if (nBlip < 0 || size_t(nBlip) < nFinPrecedente) continue;
        tabRemplacements.push_back({size_t(nBlip), 8, "\\wmetafile8"});
        tabRemplacements.push_back({st.nDebut, st.nCompte, st.sMetafichier});
        nFinPrecedente = st.nDebut + st.nCompte;
    }
    if (tabRemplacements.empty()) return;

    int64_t nTotal = int64_t(nOctets);
    for (const stREMPLACEMENT& r : tabRemplacements) nTotal += int64_t(r.sTexte.size()) - int64_t(r.nCompte);
    // Too long for a string: the text stays as it was.
    if (nTotal >= CXYStringA::kMaxUnites) return;
    CXYStringA s;
    if (s.nReserve(int(nTotal) + 1) != 0) return;
    size_t nLu = 0;
    for (const stREMPLACEMENT& r : tabRemplacements) {
        if (s.nAjouteN(pszRTF + nLu, int(r.nDebut - nLu)) != 0 || s.nAjouteN(r.sTexte.data(), int(r.sTexte.size())) != 0)
            return;
        nLu = r.nDebut + r.nCompte;
    }
    if (s.nAjouteN(pszRTF + nLu, int(nOctets - nLu)) != 0) return;
    sSortie = std::move(s);
}

IConvertisseurHtmlRtf* pCreeConvertisseurHtmlRtf() { return new (std::nothrow) CConvertisseurHtmlRtf; }
