#include "rtf/gencss_rtf.h"

#include <string>

#include "foundation/texte.h"
#include "html/octets_rtf.h"

namespace {

// What a font name may not carry into RTF: group and escape characters, the table's
// separator and control characters.
bool bExclu(WCHAR c) {
    return c == u'\\' || c == u'{' || c == u'}' || c == u';' || c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The family as the file will hold it: excluded characters dropped, characters outside the
// runtime's code page as \uN?. The result is handed to the wide write, which converts it back
// to that page byte for byte.
CXYString<WCHAR> sFamilleRTF(const WCHAR* psz) {
    std::u16string sPropre;
    for (; *psz != 0; psz++)
        if (!bExclu(*psz)) sPropre += *psz;
    if (sPropre.empty()) return {};
    const int nCodePage = nCodePageReel(kCodePageAnsi);
    std::string sOctets;
    COctetsRTF(nCodePage).vAjoute(sPropre.data(), sPropre.size(), sOctets);
    return CXYString<WCHAR>(sOctets.c_str(), nCodePage, int(sOctets.size()));
}

} // namespace

void CGenCSS_RTF::vEcritMotCouleur(CXFile* pFichier, const WCHAR* pszMot, LONG nCouleur) {
    if (pFichier == nullptr || pszMot == nullptr || !bACouleur()) return;
    pFichier->nPrintfW(u"\\%s%d ", pszMot, nCouleur);
}

void CGenCSS_RTF::vEcritEntreePolice(CXFile* pFichier, LONG nPolice) {
    if (pFichier == nullptr) return;
    CXYString<WCHAR> sCharset;
    const LONG nCharset = nGetCharset();
    if (nCharset > 1 && nCharset != 65001) sCharset.nFormate(u"\\fcharset%d", nCharset);
    const CXYString<WCHAR> sFamille = sFamilleRTF(psGetFontFamily());
    pFichier->nPrintfW(u"{\\f%d%s %s}", nPolice, sCharset.psz(), sFamille.psz());
}

void CGenCSS_RTF::vEcritFormatCaractere(CXFile* pFichier, LONG nPolice) {
    if (pFichier == nullptr) return;
    CXYString<WCHAR> s;
    s.nFormate(u"\\f%d", nPolice);
    const LONG nCharset = nGetCharset();
    if (nCharset == 177 || nCharset == 178) s.nAjoute(u"\\rtlch");
    // \fs counts half points: each unit is turned into points first.
    double dPoints = 0.0;
    if (bTailleEnPoints(eGetFontSizeUnit(), dGetFontSize(), true, &dPoints))
        s.nAjouteFormate(u"\\fs%d", nReelVersEntier(dPoints * 2.0));
    if (nGetFontWeight() == 2) s.nAjoute(u"\\b");
    const LONG nDecoration = nGetTextDecoration();
    if ((nDecoration & 2) != 0) s.nAjoute(u"\\ul");
    if (nGetFontStyle() == 2) s.nAjoute(u"\\i");
    if ((nDecoration & 8) != 0) s.nAjoute(u"\\strike");
    s.nAjoute(u" ");
    pFichier->nPrintfW(u"%s", s.psz());
}

void CGenCSS_RTF::vEcritEntreeCouleur(CXFile* pFichier) {
    if (pFichier == nullptr) return;
    const DWORD dw = dwGetColor();
    // The automatic colour has no components: it takes the automatic entry's form.
    if (bEstCouleurPure(dw))
        pFichier->nPrintfW(u"\\red%d\\green%d\\blue%d;", int(dw & 0xFF), int((dw >> 8) & 0xFF), int((dw >> 16) & 0xFF));
    else
        pFichier->nPrintfW(u" ;");
}

LONG CGenCSS_RTF::nRechercheOuAjoute(CListeStylesRTF& clListe, IPseudoElementCSS* pStyle, int nMode) {
    if (pStyle == nullptr) return -1;
    LONG nSansCouleur = 0;
    bool bTrouve = false;
    for (CGenCSS_RTF** pp = clListe.pPositionne(0); pp != nullptr; pp = clListe.pSuivant()) {
        CGenCSS_RTF* p = *pp;
        if (!p->bACouleur()) nSansCouleur++;
        bTrouve = nMode == kModeCouleur ? p->dwGetColor() == pStyle->dwGetColor() : p->bEquals(pStyle) != 0;
        if (bTrouve) break;
    }
    if (!bTrouve) {
        auto* pNouveau = new CGenCSS_RTF;
        pNouveau->bCopyFrom(pStyle);
        const int nAvant = clListe.nGetNombre();
        clListe.vAjouteFin(pNouveau);
        if (clListe.nGetNombre() == nAvant) {
            // No node could be had: the record is not kept.
            delete pNouveau;
            return -1;
        }
    }
    const LONG nIndex = clListe.nGetIndexCourant();
    return nMode == kModeCouleur ? nAjusteIndiceCouleur(nIndex, nSansCouleur) : nIndex;
}

void CGenCSS_RTF::vVideListe(CListeStylesRTF& clListe) {
    for (CGenCSS_RTF* p : clListe) delete p;
    clListe.vVide();
}
