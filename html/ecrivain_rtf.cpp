/*
 * Turns the walk of an HTML tree into an RTF document. Opening and closing tags change the current
 * format m_stFormat and write groups and control words into m_clSortie, while the fonts and
 * colours they name are gathered in lists and referred to by number. The header needs those lists
 * complete, so vGetResultat builds it after the walk and puts it before the body. Tags that
 * replace the format push the old one on a stack, and their closing tags pop it, so both sides
 * must apply the same conditions.
 */
#include "html/ecrivain_rtf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstring>
#include <new>
#include <string_view>

#include "foundation/texte.h"
#include "html/couleurs.h"
#include "html/octets_rtf.h"

namespace {

constexpr char kVersionGenerateur[] = "23.0.18.0";

bool bChiffre(char16_t c) { return c >= u'0' && c <= u'9'; }
bool bBlancC(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }

int32_t nSature(int64_t n) {
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return int32_t(n);
}

// A decimal number: leading white space and one sign, then digits up to the first other
// character; saturates at the 32-bit range instead of overflowing.
int32_t nLitEntier(const char16_t* p) {
    while (bBlancC(*p)) p++;
    bool bNegatif = false;
    if (*p == u'+' || *p == u'-') bNegatif = *p++ == u'-';
    int64_t n = 0;
    for (; bChiffre(*p); p++) {
        n = n * 10 + (*p - u'0');
        // Capped one above INT32_MAX so that -2147483648 can still come out exactly; the cap also
        // keeps the next multiplication far from the 64-bit limit.
        if (n > int64_t(INT32_MAX) + 1) n = int64_t(INT32_MAX) + 1;
    }
    return nSature(bNegatif ? -n : n);
}

int nHex(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Three hexadecimal numbers of one or two digits each, blanks allowed before each.
bool bLitHex3(const char16_t* p, int tab[3]) {
    for (int i = 0; i < 3; i++) {
        while (bBlancC(*p)) p++;
        // The terminator is no hexadecimal digit, so a text that is too short ends here with false
        // and is never read past its end.
        int n = nHex(*p);
        if (n < 0) return false;
        p++;
        const int n2 = nHex(*p);
        // The second digit is optional: ff8000 gives 255, 128, 0, while "1 2 3" gives 1, 2, 3.
        if (n2 >= 0) {
            n = n * 16 + n2;
            p++;
        }
        tab[i] = n;
    }
    return true;
}

// Red goes in the low byte. Components keep only their low eight bits, so 300 becomes 44 rather
// than 255.
COLORREF clrRGB(int r, int g, int b) { return COLORREF(r & 0xFF) | (COLORREF(g & 0xFF) << 8) | (COLORREF(b & 0xFF) << 16); }

} // namespace

// --- CHtmlVersRTFVisiteur ---

CHtmlVersRTFVisiteur::CHtmlVersRTFVisiteur(int nCodePageSource, int nCodePageCible, DWORD dwOptions)
    : CHtmlVersTexteVisiteur(nCodePageSource, nCodePageCible, 0, dwOptions) {
    m_sIndentation = u"\\tab ";
}

CHtmlVersRTFVisiteur::~CHtmlVersRTFVisiteur() {
    // The list owns the copies that nIndicePolice made with pwszDuplique.
    for (char16_t* p : m_lstPolices) vLibereMemoire(p);
}

// Gives the number written after \fcharset, for instance 204 for code page 1251. An unlisted code
// page gets 0, the same as 1252.
int CHtmlVersRTFVisiteur::nCharsetCodePage(int nCodePage) {
    switch (nCodePage) {
    case 0: return 1;
    case 1: return 255;
    case 874: return 222;
    case 932: return 128;
    case 936: return 134;
    case 949: return 129;
    case 950: return 136;
    case 1250: return 238;
    case 1251: return 204;
    case 1252: return 0;
    case 1253: return 161;
    case 1254: return 162;
    case 1255: return 177;
    case 1256: return 178;
    case 1257: return 186;
    case 1258: return 163;
    case 1361: return 130;
    case 65001: return 65001;
    default: return 0;
    }
}

void CHtmlVersRTFVisiteur::vEcritFormat() {
    const stFORMAT& f = m_stFormat;
    // The words of the last format written are kept and replayed while the format stays the same
    // byte for byte. A comparison that fails needlessly only costs building them again.
    if (m_bFormatEcrit && std::memcmp(&f, &m_stFormatEcrit, sizeof(stFORMAT)) == 0) {
        m_clSortie.vAjoute(m_sFormatEcrit.data(), m_sFormatEcrit.size());
        return;
    }
    // Marks where the new words begin, so that exactly this stretch can be kept for the next call.
    const size_t nAvant = m_clSortie.nLongueur();
    // Either bit makes bold: a heading has its own, which a closing B does not clear.
    if ((f.nStyle & (kGras | kGrasTitre)) != 0) vEcritA("\\b");
    if ((f.nStyle & kItalique) != 0) vEcritA("\\i");
    if ((f.nStyle & kSouligne) != 0) vEcritA("\\ul");
    if ((f.nStyle & kBarre) != 0) vEcritA("\\strike");
    // nTaille is in half points, the unit of \fs, and -1 means no size is set; the other fields
    // use -1 the same way.
    if (f.nTaille != -1) {
        vEcritA("\\fs");
        m_clSortie.vAjouteEntier(f.nTaille);
    }
    static const char kAlignements[] = "lrcj";
    // 1 to 4 give \ql, \qr, \qc and \qj; 0 writes nothing.
    if (f.nAlignement >= 1 && f.nAlignement <= 4) {
        const char sz[3] = {'\\', 'q', kAlignements[f.nAlignement - 1]};
        // The array has no terminator, hence the explicit length of 3.
        m_clSortie.vAjouteAscii(sz, 3);
    }
    if (f.nCouleur != -1) {
        vEcritA("\\cf");
        m_clSortie.vAjouteEntier(f.nCouleur);
    }
    if (f.nSurligne != -1) {
        vEcritA("\\highlight");
        m_clSortie.vAjouteEntier(f.nSurligne);
    }
    if (f.nPolice != -1) {
        vEcritA("\\f");
        m_clSortie.vAjouteEntier(f.nPolice);
    }
    m_sFormatEcrit.assign(m_clSortie.pDonnees() + nAvant, m_clSortie.nLongueur() - nAvant);
    m_stFormatEcrit = f;
    m_bFormatEcrit = true;
}

void CHtmlVersRTFVisiteur::vFinGroupe() {
    vEcritFormat();
    // The blank ends the last control word; without it, text starting with 5 after \fs24 would be
    // read as \fs245. Right after an opening brace no word was written, and a blank would show up
    // as text.
    if (wDernierCaractere() != u'{') vEcritA(" ");
}

void CHtmlVersRTFVisiteur::vSauveFormat() {
    m_tabFormats.push_back(m_stFormat);
}

void CHtmlVersRTFVisiteur::vRestaureFormat() {
    // With nothing saved, the current format simply stays.
    if (m_tabFormats.empty()) return;
    m_stFormat = m_tabFormats.back();
    m_tabFormats.pop_back();
}

// Ends a formatted stretch by closing its group and opening a new one under the saved format. The
// format must be restored before vFinGroupe, which writes whatever is current.
void CHtmlVersRTFVisiteur::vRestaureEtRouvre() {
    vEcritA("}");
    vRestaureFormat();
    vEcritA("{");
    vFinGroupe();
}

// Gives the \f number of a face, adding it to m_lstPolices on first use. The number is the
// position in the list, so entries may never be reordered or removed before the header is written.
int CHtmlVersRTFVisiteur::nIndicePolice(const char16_t* pszFace) {
    if (pszFace == nullptr) return -1;
    // What could end the font entry or the group is dropped.
    // The key (cleaned, ASCII folded) is built in a buffer kept from call to call.
    std::u16string& sCle = m_sTravail;
    // m_sTravail is also used by clrCouleurNommee and vPrepareTexte, so pszFace must not point
    // into it.
    sCle.clear();
    for (const char16_t* p = pszFace; *p != 0; p++) {
        const char16_t c = *p;
        if (c >= 0x20 && c != 0x7F && c != u'\\' && c != u'{' && c != u'}' && c != u';')
            sCle += c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
    }
    // A name made only of dropped characters leaves no entry, and the caller keeps its font.
    if (sCle.empty()) return -1;
    auto it = m_mapPolices.find(sCle);
    if (it != m_mapPolices.end()) return it->second;
    // Cleaned a second time with its case kept, for the font table: Arial and ARIAL share one
    // number, and the spelling met first is the one written.
    std::u16string sFace;
    for (const char16_t* p = pszFace; *p != 0; p++)
        if (*p >= 0x20 && *p != 0x7F && *p != u'\\' && *p != u'{' && *p != u'}' && *p != u';') sFace += *p;
    const int nIndice = m_lstPolices.nGetNombre();
    char16_t* pCopie = pwszDuplique(sFace.c_str());
    if (pCopie == nullptr) throw std::bad_alloc();
    m_lstPolices.vAjouteFin(pCopie);
    // A failed append shows only as an unchanged count. The list then does not own the copy, so it
    // is freed before throwing.
    if (m_lstPolices.nGetNombre() == nIndice) {
        vLibereMemoire(pCopie);
        throw std::bad_alloc();
    }
    m_mapPolices.emplace(sCle, nIndice);
    return nIndice;
}

COLORREF CHtmlVersRTFVisiteur::clrCouleurNommee(const char16_t* pszNom) {
    // The table is searched once per name the document uses.
    std::u16string& sCle = m_sTravail;
    sCle.clear();
    for (const char16_t* p = pszNom; *p != 0; p++) sCle += *p >= u'A' && *p <= u'Z' ? char16_t(*p + 32) : *p;
    auto it = m_mapNomsCouleurs.find(sCle);
    if (it != m_mapNomsCouleurs.end()) return it->second;
    const COLORREF clr = dwCouleurHTMLParNom(pszNom);
    // An unknown name is kept too, with 0xFFFFFFFF, so the table is not searched for it again.
    m_mapNomsCouleurs.emplace(sCle, clr);
    return clr;
}

int CHtmlVersRTFVisiteur::nIndiceCouleur(COLORREF clr) {
    auto it = m_mapCouleurs.find(clr);
    // Numbers start at 1 because vAjouteEntete writes an empty entry 0 at the head of the colour
    // table: the first colour stored at position 0 is \cf1.
    if (it != m_mapCouleurs.end()) return it->second + 1;
    const int nPosition = m_lstCouleurs.nGetNombre();
    m_lstCouleurs.vAjouteFin(clr);
    // vAjouteFin reports no failure itself; an unchanged count means the colour was not stored.
    if (m_lstCouleurs.nGetNombre() == nPosition) throw std::bad_alloc();
    m_mapCouleurs.emplace(clr, nPosition);
    return nPosition + 1;
}

// Reads rgb(r, g, b), six hexadecimal digits or a colour name, with an optional # in front, and
// sets the text colour when nCible is 0, otherwise the highlight. Text that cannot be read leaves
// both the format and the colour list unchanged.
void CHtmlVersRTFVisiteur::vAppliqueCouleur(const char16_t* pszCouleur, int nCible) {
    if (pszCouleur == nullptr) return;
    const char16_t* p = pszCouleur;
    if (*p == u'#') p++;
    COLORREF clr;
    int tab[3];
    if (bCommenceParW(p, u"rgb(")) {
        const char16_t* pRouge = p + 4;
        const char16_t* pVert = pwszCherche(pRouge, u",");
        if (pVert == nullptr) return;
        pVert++;
        while (*pVert == u' ') pVert++;
        const char16_t* pBleu = pwszCherche(pVert, u",");
        if (pBleu == nullptr) return;
        pBleu++;
        while (*pBleu == u' ') pBleu++;
        // Each number ends at the first character that is no digit, so no cutting is needed:
        // rgb(255, 128, 0) gives 0x000080FF.
        clr = clrRGB(nLitEntier(pRouge), nLitEntier(pVert), nLitEntier(pBleu));
    } else if (nLongueurMaxW(p, 7) == 6 && bLitHex3(p, tab)) {
        // Measuring up to 7 characters is enough to tell exactly six from more.
        clr = clrRGB(tab[0], tab[1], tab[2]);
    } else {
        clr = clrCouleurNommee(p);
        // Checked before nIndiceCouleur, so that the "unknown" value never enters the colour
        // table.
        if (clr == 0xFFFFFFFF) return;
    }
    const int nIndice = nIndiceCouleur(clr);
    if (nCible == 0)
        m_stFormat.nCouleur = nIndice;
    else
        m_stFormat.nSurligne = nIndice;
}

bool CHtmlVersRTFVisiteur::bValeurCSS(const char16_t* pszStyle, const char16_t* pszPropriete, CTString& clValeur) {
    clValeur.vVide();
    if (pszStyle == nullptr || pszPropriete == nullptr || *pszPropriete == 0) return false;
    const int nNom = nLongueurW(pszPropriete);
    const char16_t* p = pszStyle;
    for (;;) {
        p = pwszCherche(p, pszPropriete);
        if (p == nullptr) return false;
        // The name must start the text or follow a semicolon or a blank, which keeps "color" from
        // matching inside "background-color".
        if (p == pszStyle || p[-1] == u';' || p[-1] == u' ') break;
        p++;
    }
    p += nNom;
    while (*p == u' ') p++;
    // Only the first such place counts: when no colon follows it, the answer is false without
    // looking further.
    if (*p != u':') return false;
    p++;
    const char16_t* q = p;
    while (*q != 0 && *q != u';') q++;
    while (p < q && bEstEspaceW(*p)) p++;
    while (q > p && bEstEspaceW(q[-1])) q--;
    // The value is copied without surrounding blanks and may be empty while the answer is still
    // true.
    clValeur.vCopieN(p, int(q - p));
    return true;
}

void CHtmlVersRTFVisiteur::vAppliqueAlignement(const CHtmlBalise* pBalise) {
    const CHtmlAttribut* a = pBalise->pGetAttribut(u"ALIGN");
    // No ALIGN keeps the inherited alignment, whereas an ALIGN with a missing or unknown value
    // resets it to 0.
    if (a == nullptr) return;
    const char16_t* v = a->pszValeur;
    int n = 0;
    if (v != nullptr) {
        if (bEgalW(v, u"left"))
            n = 1;
        else if (bEgalW(v, u"right"))
            n = 2;
        else if (bEgalW(v, u"center"))
            n = 3;
        else if (bEgalW(v, u"justify"))
            n = 4;
    }
    m_stFormat.nAlignement = n;
}

void CHtmlVersRTFVisiteur::vAppliqueFace(const char16_t* pszFace) {
    if (pszFace == nullptr || *pszFace == 0) return;
    const int n = nIndicePolice(pszFace);
    if (n >= 0) m_stFormat.nPolice = n;
}

void CHtmlVersRTFVisiteur::vAppliqueTaille(CHtmlBalise* pBalise, const char16_t* pszTaille) {
    if (pszTaille == nullptr || *pszTaille == 0) return;
    const char16_t* pTexte = pszTaille;
    int64_t n;
    if (*pszTaille == u'+') {
        pTexte = pszTaille + 1;
        // Only a plus sign is relative to the tag's size; a minus is read as a plain negative
        // number and ends as size 1. The sum is made in 64 bits because nLitEntier may return
        // INT32_MAX.
        n = int64_t(nLitEntier(pTexte)) + pBalise->nGetTailleHTML();
    } else {
        n = nLitEntier(pszTaille);
    }
    // Brings the size into 1 to 7, which the table lookup below relies on. For a result of 0, text
    // starting with the digit 0 gives 1 and text without a number gives 3.
    if (n < 0)
        n = 1;
    else if (n > 7)
        n = 7;
    else if (n == 0)
        n = *pTexte == u'0' ? 1 : 3;
    pBalise->vSetTailleHTML(int(n));
    static const int32_t kPoints[7] = {9, 10, 12, 14, 18, 24, 36};
    // Stored in half points: size 3 is 12 points, so 24.
    m_stFormat.nTaille = kPoints[n - 1] * 2;
}

// Finds the known properties in one pass over the text, then cuts out their values in a second
// loop. The results point into pszStyle and are not terminated; a null start means the property
// has no value, while equal start and end mean an empty one.
void CHtmlVersRTFVisiteur::vValeursStyle(const char16_t* pszStyle, const char16_t* apDebut[kProprietesStyle],
                                         const char16_t* apFin[kProprietesStyle]) {
    const char16_t* apNom[kProprietesStyle] = {};
    for (int k = 0; k < kProprietesStyle; k++) apDebut[k] = apFin[k] = nullptr;
    if (pszStyle == nullptr) return;
    // The first place of each name that starts the text or follows ';' or a blank.
    int nReste = kProprietesStyle;
    for (const char16_t* p = pszStyle; *p != 0 && nReste > 0; p++) {
        if (p != pszStyle && p[-1] != u';' && p[-1] != u' ') continue;
        // A quick filter on first letters. A property added to kapszProprietesStyle with another
        // initial would never be found unless its letter is added here.
        if (*p != u'c' && *p != u'F' && *p != u'f' && *p != u'b') continue;
        for (int k = 0; k < kProprietesStyle; k++) {
            // The first place wins; a repeated property is ignored.
            if (apNom[k] != nullptr) continue;
            const char16_t* pszNom = kapszProprietesStyle[k];
            size_t i = 0;
            while (pszNom[i] != 0 && p[i] == pszNom[i]) i++;
            // Any mismatch, the end of the style text included, stops the comparison before the
            // name is complete.
            if (pszNom[i] != 0) continue;
            apNom[k] = p;
            nReste--;
        }
    }
    for (int k = 0; k < kProprietesStyle; k++) {
        if (apNom[k] == nullptr) continue;
        // Walks over the name again to land just behind it; the name's own terminator ends the
        // loop at the latest.
        const char16_t* p = apNom[k];
        while (*p != 0 && *p == kapszProprietesStyle[k][p - apNom[k]]) p++;
        while (*p == u' ') p++;
        // The place stays taken even without a colon, so a later one with a value is not tried.
        if (*p != u':') continue;
        p++;
        const char16_t* q = p;
        while (*q != 0 && *q != u';') q++;
        while (p < q && bEstEspaceW(*p)) p++;
        while (q > p && bEstEspaceW(q[-1])) q--;
        apDebut[k] = p;
        apFin[k] = q;
    }
}

// Remembers where the values lie in style texts already read. Entries are known by the text's
// address, not its content, so they hold only while the texts stay in place and unchanged;
// nOuvreRacine therefore empties them.
void CHtmlVersRTFVisiteur::vValeursStyleConnues(const char16_t* pszStyle, const char16_t* apDebut[kProprietesStyle],
                                                const char16_t* apFin[kProprietesStyle]) {
    if (m_tabMemoStyle.empty()) m_tabMemoStyle.resize(kPlacesMemoStyle);
    // The lowest address bit says nothing for 16-bit characters and is shifted out; the
    // multiplication spreads the rest into the top byte, which picks the place. Two texts that
    // share a place simply replace each other.
    const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(pszStyle)) >> 1) * 0x9E3779B97F4A7C15ull;
    stMEMOSTYLE& m = m_tabMemoStyle[size_t(h >> 56) % kPlacesMemoStyle];
    if (m.pszStyle == pszStyle) {
        for (int k = 0; k < kProprietesStyle; k++) {
            // An offset of -1 stands for a property without a value.
            apDebut[k] = m.anDebut[k] < 0 ? nullptr : pszStyle + m.anDebut[k];
            apFin[k] = m.anDebut[k] < 0 ? nullptr : pszStyle + m.anFin[k];
        }
        return;
    }
    vValeursStyle(pszStyle, apDebut, apFin);
    for (int k = 0; k < kProprietesStyle; k++) {
        // Offsets beyond 32 bits are not kept: the text is then read again next time.
        if (apDebut[k] != nullptr && (apFin[k] - pszStyle > INT32_MAX)) return;
    }
    // Written only after the range check above, so a place never pairs a new address with old
    // offsets.
    m.pszStyle = pszStyle;
    for (int k = 0; k < kProprietesStyle; k++) {
        m.anDebut[k] = apDebut[k] == nullptr ? -1 : int32_t(apDebut[k] - pszStyle);
        m.anFin[k] = apDebut[k] == nullptr ? -1 : int32_t(apFin[k] - pszStyle);
    }
}

// Applies the known properties in a fixed order, whatever their order in the text: text colour,
// Font, face, background, bold, italic. A separate face thus overrides the one given inside Font.
void CHtmlVersRTFVisiteur::vAppliqueStyle(const char16_t* pszStyle) {
    if (pszStyle == nullptr || *pszStyle == 0) return;
    const char16_t* apDebut[kProprietesStyle];
    const char16_t* apFin[kProprietesStyle];
    vValeursStyleConnues(pszStyle, apDebut, apFin);
    // Each value as a text of its own, in a buffer kept from call to call.
    auto pszValeur = [&](int k) {
        // The buffer is shared by all values: a pointer from one call is no longer good after the
        // next.
        m_sValeurStyle.assign(apDebut[k], size_t(apFin[k] - apDebut[k]));
        return m_sValeurStyle.c_str();
    };
    auto bValeurEgale = [&](int k, const char16_t* psz) {
        // The null test must come first, as a view cannot be built from an absent value. The
        // comparison is exact, so a weight of 700 does not count as bold.
        return apDebut[k] != nullptr && std::u16string_view(apDebut[k], size_t(apFin[k] - apDebut[k])) == psz;
    };
    if (apDebut[0] != nullptr) vAppliqueCouleur(pszValeur(0), 0);
    // "Font" as written: a lower-case "font" property is not this one.
    if (apDebut[1] != nullptr) {
        const char16_t* pv = pszValeur(1);
        // Searching from the second character leaves room for a number in front. The blank after
        // px is required, since the face is taken from what follows it.
        const char16_t* pPx = pv[0] != 0 ? pwszCherche(pv + 1, u"px ") : nullptr;
        if (pPx != nullptr) {
            // The number starts just before the digits that end at "px ".
            const char16_t* d = pPx;
            while (d > pv && bChiffre(d[-1])) d--;
            // Starting one character early lets a sign count and a blank be skipped: "bold 16px
            // Arial" gives 16. In 12.5px the point comes first, the number reads as 0 and the size
            // stays unchanged.
            const int32_t nPx = nLitEntier(d > pv ? d - 1 : pv);
            // 96 pixels make 72 points or 144 half points, and 48 rounds to the nearest: 16 pixels
            // give 24, 13 give 20. The product is formed in 64 bits before it is saturated.
            if (nPx > 0) m_stFormat.nTaille = nSature((int64_t(nPx) * 144 + 48) / 96);
            CTString sFace(pPx + 3);
            sFace.vSupprimeBlancsFin();
            vAppliqueFace(sFace.pszGet());
        } else {
            vAppliqueFace(pv);
        }
    }
    if (apDebut[2] != nullptr) {
        pszValeur(2);
        // Only the first face of a list is used: "Arial, sans-serif" gives Arial.
        const size_t nVirgule = m_sValeurStyle.find(u',');
        if (nVirgule != std::u16string::npos) m_sValeurStyle.resize(nVirgule);
        while (!m_sValeurStyle.empty() && m_sValeurStyle.back() == u' ') m_sValeurStyle.pop_back();
        vAppliqueFace(m_sValeurStyle.c_str());
    }
    if (apDebut[3] != nullptr) vAppliqueCouleur(pszValeur(3), 1);
    if (bValeurEgale(4, u"bold")) {
        m_stFormat.nStyle |= kGras;
        vNouveauGroupe();
    }
    if (bValeurEgale(5, u"italic")) {
        m_stFormat.nStyle |= kItalique;
        vNouveauGroupe();
    }
}

// Writes a hyperlink field up to the start of its visible text and leaves two groups open, the
// field and its result. nOuvreBalise answers 2 for them, and the caller's vFinGroupe ends the last
// control word.
void CHtmlVersRTFVisiteur::vEcritLien(const char16_t* pszURL) {
    // Pure blue, as blue is in the high byte of the three.
    const int nCouleur = nIndiceCouleur(0x00FF0000);
    vEcritA("{\\field{\\*\\fldinst{HYPERLINK \"");
    for (const char16_t* p = pszURL; *p != 0; p++) {
        switch (*p) {
        case u'\\': vEcritA("\\\\"); break;
        case u'{': vEcritA("\\{"); break;
        case u'}': vEcritA("\\}"); break;
        // A raw quote would end the address inside the field instruction.
        case u'"': vEcritA("%22"); break;
        default: m_clSortie.vAjouteCaractere(*p); break;
        }
    }
    vEcritA("\"}}{\\fldrslt\\cf");
    m_clSortie.vAjouteEntier(nCouleur);
    vEcritA("\\ul");
}

// --- the walk ---

int CHtmlVersRTFVisiteur::nOuvreRacine() {
    // Another tree may hold other texts where the last one's were.
    if (!m_tabMemoStyle.empty()) m_tabMemoStyle.assign(kPlacesMemoStyle, stMEMOSTYLE{});
    // This group holds the body; the 1 returned counts it for closing. The brace of the document
    // itself is opened by the header and closed in vGetResultat.
    vEcritA("{");
    return 1;
}

void CHtmlVersRTFVisiteur::vFermeGroupes(int nGroupes) {
    for (int i = 0; i < nGroupes; i++) vEcritA("}");
}

// Answers how many groups stay open for this tag beyond the current one. Most cases close one
// group and open another, which leaves the depth as it was, so they answer 0.
int CHtmlVersRTFVisiteur::nOuvreBalise(CHtmlBaliseOuvrante* pBalise, eBALISE nNom) {
    if (!bDebutBalise(pBalise, nNom)) return 0;
    switch (nNom) {
    case B_UL:
    case B_OL:
        // The current group is swapped for one that starts with a tab, so the brace count does not
        // change.
        vEcritA("}{\\tab");
        vFinGroupe();
        m_nNiveauListe++;
        return 0;
    case B_B:
    case B_STRONG:
        m_stFormat.nStyle |= kGras;
        vNouveauGroupe();
        return 0;
    case B_I:
    case B_EM:
        m_stFormat.nStyle |= kItalique;
        vNouveauGroupe();
        return 0;
    case B_U:
        m_stFormat.nStyle |= kSouligne;
        vNouveauGroupe();
        return 0;
    case B_S:
        m_stFormat.nStyle |= kBarre;
        vNouveauGroupe();
        return 0;
    case B_P:
        vFermeOuvre();
        vAppliqueAlignement(pBalise);
        vFinGroupe();
        return 0;
    case B_FONT: {
        const CHtmlListeAttributs* pListe = pBalise->pGetAttributs();
        // Without attributes no format is saved; the closing FONT makes the same test before it
        // restores one.
        if (pListe == nullptr || pListe->nGetNombre() == 0) return 0;
        const char16_t* pszStyle = pBalise->psGetValeurAttribut(u"STYLE");
        if (pszStyle != nullptr && *pszStyle != 0 && (m_dwEtat & kEtatBlancEnAttente) != 0) {
            // The held blank stays out of the highlight.
            CTString v;
            if (bValeurCSS(pszStyle, u"background-color", v)) {
                // Written before the group changes, while the old format is still in force.
                vEcrit(u" ", 1, 0);
                m_dwEtat &= ~kEtatBlancEnAttente;
            }
        }
        vFermeOuvre();
        // Saved before the first change below, so that the closing tag gets the surrounding format
        // back.
        vSauveFormat();
        vAppliqueFace(pBalise->psGetValeurAttribut(u"FACE"));
        vAppliqueTaille(pBalise, pBalise->psGetValeurAttribut(u"SIZE"));
        const char16_t* pszCouleur = pBalise->psGetValeurAttribut(u"COLOR");
        if (pszCouleur != nullptr && *pszCouleur != 0) vAppliqueCouleur(pszCouleur, 0);
        // Applied last, so STYLE wins over FACE, SIZE and COLOR.
        vAppliqueStyle(pszStyle);
        vFinGroupe();
        return 0;
    }
    case B_FACE:
        vAppliqueFace(pBalise->psGetValeurAttribut(u"FACE"));
        return 0;
    case B_A: {
        const char16_t* pszURL = pBalise->psGetValeurAttribut(u"HREF");
        if (pszURL == nullptr || *pszURL == 0) return 0;
        vEcritLien(pszURL);
        vFinGroupe();
        return 2; // the result group and the field
    }
    case B_SPAN:
    case B_DIV:
        vFermeOuvre();
        vSauveFormat();
        vAppliqueAlignement(pBalise);
        vAppliqueStyle(pBalise->psGetValeurAttribut(u"STYLE"));
        vFinGroupe();
        return 0;
    case B_H1:
    case B_H2:
    case B_H3:
    case B_H4:
    case B_H5:
    case B_H6: {
        static const int32_t kTailles[6] = {48, 36, 27, 24, 20, 15};
        vFermeOuvre();
        vSauveFormat();
        // A heading starts from the initial format, so colour, face and style around it do not
        // carry over.
        m_stFormat = kFormatInitial;
        // The separate title bit keeps a heading bold after a B inside it is closed, which clears
        // kGras alone.
        m_stFormat.nStyle |= kGras | kGrasTitre;
        // Sizes in half points, 48 being 24 points for H1. The index needs B_H1 to B_H6 to be
        // consecutive values.
        m_stFormat.nTaille = kTailles[nNom - B_H1];
        vFinGroupe();
        return 0;
    }
    case B_TABLE:
        vFermeOuvre();
        vSauveFormat();
        m_stFormat = kFormatInitial;
        vFinGroupe();
        return 0;
    default:
        return 0;
    }
}

void CHtmlVersRTFVisiteur::vTraiteFermante(CHtmlBaliseFermante* pBalise, eBALISE nNom) {
    // A control word already written holds until its group ends, so the style is dropped by
    // closing the group, clearing the bit and writing the remaining format in a new one.
    auto vEfface = [&](int32_t nBit) {
        vEcritA("}");
        m_stFormat.nStyle &= ~nBit;
        vEcritA("{");
        vFinGroupe();
    };
    const CHtmlBaliseOuvrante* pParent = pBalise->pGetParent();
    switch (nNom) {
    case B_H1:
    case B_H2:
    case B_H3:
    case B_H4:
    case B_H5:
    case B_H6:
        vRestaureEtRouvre();
        break;
    case B_TABLE:
    case B_SPAN:
    case B_DIV: {
        const char16_t* pszStyle = pParent != nullptr ? pParent->psGetValeurAttribut(u"STYLE") : nullptr;
        // Both branches pop the format saved on opening, which keeps the stack matched; only a tag
        // with a STYLE also closes and reopens the group.
        if (pszStyle != nullptr && *pszStyle != 0)
            vRestaureEtRouvre();
        else
            vRestaureFormat();
        break;
    }
    case B_FONT:
        // Only a FONT with attributes saved a format when it opened.
        if (pParent != nullptr && pParent->nGetCode() == CODE_FONT && pParent->pGetAttributs() != nullptr &&
            pParent->pGetAttributs()->nGetNombre() > 0)
            vRestaureEtRouvre();
        break;
    case B_B:
    case B_STRONG:
        // When bold is not set, nothing is written and the group goes on.
        if ((m_stFormat.nStyle & kGras) != 0) vEfface(kGras);
        break;
    case B_U:
        vEfface(kSouligne);
        break;
    case B_I:
    case B_EM:
        vEfface(kItalique);
        break;
    case B_S:
        vEfface(kBarre);
        break;
    default:
        break;
    }
}

// Escapes the three characters that have a meaning in RTF and turns line ends into \line, so that
// a{b becomes a\{b.
void CHtmlVersRTFVisiteur::vPrepareTexte(CTString& clTexte) {
    const char16_t* p = clTexte.pszGet();
    const char16_t* q = p;
    while (*q != 0 && *q != u'\\' && *q != u'{' && *q != u'}' && *q != u'\r' && *q != u'\n') q++;
    // Most plain text ends here, neither copied nor changed.
    if (*q == 0) return;
    // Bounds the tabs repeated after each line end, however deep the lists are nested.
    const int nTabs = m_nNiveauListe < kNiveauMaxIndentation ? m_nNiveauListe : kNiveauMaxIndentation;
    m_sTravail.assign(p, size_t(q - p));
    for (; *q != 0; q++) {
        switch (*q) {
        case u'\\': m_sTravail += u"\\\\"; break;
        case u'{': m_sTravail += u"\\{"; break;
        case u'}': m_sTravail += u"\\}"; break;
        case u'\r':
        case u'\n':
            // Every line end, CR LF, LF or CR alone: RTF readers drop a raw one.
            if (q[0] == u'\r' && q[1] == u'\n') q++;
            // The tabs put the continued line back at the level of its list item.
            m_sTravail += u"\\line ";
            for (int i = 0; i < nTabs; i++) m_sTravail += u"\\tab ";
            break;
        default: m_sTravail += *q; break;
        }
    }
    clTexte.vCopieN(m_sTravail.data(), int(m_sTravail.size()));
}

// Tells whether vPrepareTexte would leave the text as it is. Both must look for the same five
// characters: one missing here would let it reach the output unescaped.
bool CHtmlVersRTFVisiteur::bSansPreparation(const char16_t* p, size_t n) const {
    size_t i = 0;
#if defined(__SSE2__)
    // Compares eight characters at a time with an unaligned load; the condition keeps each load
    // within n.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        auto egal = [&v](char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
        const __m128i vEchappe = _mm_or_si128(_mm_or_si128(egal(u'\\'), egal(u'{')),
                                              _mm_or_si128(egal(u'}'), _mm_or_si128(egal(u'\r'), egal(u'\n'))));
        if (_mm_movemask_epi8(vEchappe) != 0) return false;
    }
#endif
    // Handles the last characters, fewer than eight after the vector loop, or the whole text where
    // SSE2 is absent.
    for (; i < n; i++)
        if (p[i] == u'\\' || p[i] == u'{' || p[i] == u'}' || p[i] == u'\r' || p[i] == u'\n') return false;
    return true;
}

// Writes nSauts breaks, the last one as \par when it ends a block: three give \line \line \par.
// The blank in each text ends its control word and is part of the length passed.
void CHtmlVersRTFVisiteur::vEcritSauts(int nSauts, BOOL bFinDeBloc) {
    if (nSauts <= 0) return;
    vAppliqueDD();
    for (int i = 0; i < nSauts; i++) {
        if (i == nSauts - 1 && bFinDeBloc)
            vEcrit(u"\\par ", 5, 3);
        else
            vEcrit(u"\\line ", 6, 3);
    }
    vEcritIndentation(u"\\tab ", m_nNiveauListe);
}

// --- the document ---

void CHtmlVersRTFVisiteur::vAjouteEntete(CTamponW& clEntete, int nCodePageCible, const CTListeDe<char16_t*>& lstPolices,
                                         const CTListeDe<COLORREF>& lstCouleurs) {
    // This first brace stays open over the whole document.
    clEntete.vAjouteLitteral("{\\rtf1\\ansi\\ansicpg");
    clEntete.vAjouteEntier(nCodePageCible);
    clEntete.vAjouteLitteral("\\deff0{\\fonttbl");
    const int nCharset = nCharsetCodePage(nCodePageCible);
    // \deff0 makes font 0 the default, so an entry 0 must exist even when the document names no
    // face.
    if (lstPolices.bVide()) {
        clEntete.vAjouteLitteral("{\\f0\\froman\\fcharset");
        clEntete.vAjouteEntier(nCharset);
        clEntete.vAjouteLitteral(" Times New Roman;}");
    } else {
        int i = 0;
        for (const char16_t* pszFace : lstPolices) {
            clEntete.vAjouteLitteral("{\\f");
            // Counting in list order yields the same numbers that nIndicePolice gave out to the
            // body.
            clEntete.vAjouteEntier(i++);
            clEntete.vAjouteLitteral("\\fcharset");
            clEntete.vAjouteEntier(nCharset);
            clEntete.vAjouteLitteral(" ");
            clEntete.vAjoute(pszFace, size_t(nLongueurW(pszFace)));
            clEntete.vAjouteLitteral(";}");
        }
    }
    clEntete.vAjouteLitteral("}");
    if (!lstCouleurs.bVide()) {
        // The semicolon right after \colortbl is the empty entry 0, the automatic colour, which is
        // why nIndiceCouleur counts from 1.
        clEntete.vAjouteLitteral("{\\colortbl;");
        for (COLORREF clr : lstCouleurs) {
            clEntete.vAjouteLitteral("\\red");
            clEntete.vAjouteEntier(clr & 0xFF);
            clEntete.vAjouteLitteral("\\green");
            clEntete.vAjouteEntier((clr >> 8) & 0xFF);
            clEntete.vAjouteLitteral("\\blue");
            clEntete.vAjouteEntier((clr >> 16) & 0xFF);
            clEntete.vAjouteLitteral(";");
        }
        clEntete.vAjouteLitteral("}");
    }
    clEntete.vAjouteLitteral("{\\*\\generator Quorix ");
    clEntete.vAjouteAscii(kVersionGenerateur);
    clEntete.vAjouteLitteral(";}");
}

void CHtmlVersRTFVisiteur::vGetResultat(CXYStringA* psSortie) {
    if (psSortie == nullptr) return;
    const char16_t* pCorps = m_clSortie.pDonnees();
    // Blanks at both ends of the body are left out by moving these bounds; the buffer itself is
    // not changed.
    size_t nDebut = 0, nFin = m_clSortie.nLongueur();
    while (nDebut < nFin && pCorps[nDebut] == u' ') nDebut++;
    while (nFin > nDebut && pCorps[nFin - 1] == u' ') nFin--;

    CTamponW clEntete;
    // Must come after the walk: a face or colour added later would have a number in the body but
    // no entry in the header.
    vAjouteEntete(clEntete, m_nCodePageCible, m_lstPolices, m_lstCouleurs);

    const COctetsRTF clOctets(nCodePageReel(kCodePageAnsi));
    CSortieOctetsXY clSortie(*psSortie);
    // Most of the body is ASCII: one block of about its size.
    clSortie.pPlace(clEntete.nLongueur() + (nFin - nDebut) + (nFin - nDebut) / 64 + 64);
    clOctets.vAjoute(clEntete.pDonnees(), clEntete.nLongueur(), clSortie);
    clOctets.vAjoute(pCorps + nDebut, nFin - nDebut, clSortie);
    *clSortie.pPlace(1) = '}';
    // Counts the closing brace just placed as written; it ends the group opened by the header.
    clSortie.vAvance(1);
    clSortie.vTermine();
}
