/*
 * Takes a snapshot of a runtime object into a page record, then compares and adjusts such records
 * by their boxes. The constructor reads position, texts, picture, colours and RTF content once,
 * and a fragment is passed through a reader and re-emitter before it replaces the buffered
 * content. The comparison methods build on one another: reading order rests on the line tests,
 * which rest on containment. Some of them change state as they go, since containment marks the
 * outer object and the detection methods set the table flag that the line tests read. The order of
 * calls can therefore change a result.
 */
#include "page/objetrtf.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/texte.h"
#include "foundation/xystring.h"
#include "html/octets_rtf.h"
#include "page/objetsruntime.h"
#include "platform/paint/peinture.h"
#include "rtf/lecteurrtf.h"
#include "rtf/prodrtf.h"

namespace {

// The colour word of a border record the runtime hands out.
DWORD dwCouleurBord(const void* pBord) {
    // A missing border and a missing background both end up as kCouleurAucune.
    if (pBord == nullptr) return kCouleurAucune;
    DWORD dw;
    // Copied bytewise, so the record needs no particular alignment.
    std::memcpy(&dw, static_cast<const BYTE*>(pBord) + 16, sizeof dw);
    return dw;
}

} // namespace

// Without a source the record keeps its member defaults: an empty box at the origin, no text and
// no picture.
CObjetRTF::CObjetRTF(IParamObjet* pSource, BOOL bSautDePage, CListeStylesRTF* pListeStyles)
    : m_bSautDePage(bSautDePage), m_pListeStyles(pListeStyles) {
    if (pSource == nullptr) return;
    m_nType = pSource->nGetType();
    m_nX = pSource->nGetX();
    m_nY = pSource->nGetY();
    const int64_t nTailleMini = pSource->nGetTailleMini();
    // The largest of three measures wins: left 1000, right 5000, width 3000 and minimum 500 give
    // 4000.
    m_nLargeur = nSature(std::max({int64_t(pSource->nGetDroite()) - m_nX, int64_t(pSource->nGetLargeur()), nTailleMini}));
    m_nHauteur = nSature(std::max({int64_t(pSource->nGetBas()) - m_nY, int64_t(pSource->nGetHauteur()), nTailleMini}));
    m_nEpaisseurCadre = std::min({pSource->nGetEpaisseurBord(), pSource->nGetLargeur(), pSource->nGetHauteur()});
    // Texts are kept as the runtime gave them in UTF-16, whatever the font's character set.
    m_sTexte.vAffecte(pSource->psGetTexte());
    m_sTexte2.vAffecte(pSource->psGetTexte2());
    m_bContenu = pSource->bAContenuRTF();
    m_nTailleContenu = pSource->nGetTailleContenuRTF();

    if (CQXBuffer* pContenu = pSource->pGetContenuRTF(); pContenu != nullptr) {
        m_clTampon.vAffecte(pContenu);
        // The copy carries the runtime's layers; plain, it writes its bytes as they are.
        m_clTampon.vSetModes(CQXBuffer::CRYPT_AUCUN, 0);
        // Points into this very object, so the pointer lives exactly as long as the record.
        m_pContenuRTF = &m_clTampon;
    }
    const stPARAMEXPORT* pStructure = pSource->pGetStructure();
    const DWORD nVersion = pStructure != nullptr ? pStructure->nVersion : 0;
    // The picture is asked for only from structure version 5 on, and the container's colours only
    // from 51 on. The reference added here is given back by vLibereImage.
    if (nVersion > 4) {
        if (IImage* pImage = pSource->pGetImage(); pImage != nullptr) {
            m_pImage = pImage;
            m_pImage->vAddRef();
        }
    }
    if (nVersion > 50) vLitCouleursConteneur(pSource);
    // Must follow the copy above, because the re-emitter reads m_clTampon and then overwrites it.
    if (m_nType == kTypeObjetRTF && m_pContenuRTF != nullptr) vReemetRTF(pSource);
    m_bDansTableau = pSource->nGetCelluleTableau() != 0 && pSource->nGetTableau() != 0;
    m_bFinLigne = FALSE;
}

// Inside a destructor the virtual call reaches this class's own version, not an override.
CObjetRTF::~CObjetRTF() { vLibereImage(); }

void CObjetRTF::vLibereImage() {
    // The member is cleared before the release, so a second call, or one made during the release,
    // finds nothing to release.
    IImage* pImage = m_pImage;
    m_pImage = nullptr;
    if (pImage != nullptr) pImage->vRelease();
}

// The cell colours come from the style of what the container holds; every object on the way
// is the runtime's and may be missing.
void CObjetRTF::vLitCouleursConteneur(IParamObjet* pSource) {
    // Each early return leaves all five colours at kCouleurAucune.
    IObjetConteneur* pConteneur = pSource->pGetConteneur();
    if (pConteneur == nullptr) return;
    IElementConteneur* pElement = pConteneur->pGetElement();
    if (pElement == nullptr) return;
    IStyleConteneur* pStyle = pElement->pGetStyle();
    if (pStyle == nullptr) return;
    const DWORD* pFond = pStyle->pGetCouleurFond();
    m_tabCouleurs[0] = pFond != nullptr ? *pFond : kCouleurAucune;
    m_tabCouleurs[1] = dwCouleurBord(pStyle->pGetBordHaut());
    m_tabCouleurs[2] = dwCouleurBord(pStyle->pGetBordBas());
    m_tabCouleurs[3] = dwCouleurBord(pStyle->pGetBordGauche());
    m_tabCouleurs[4] = dwCouleurBord(pStyle->pGetBordDroit());
    // Released last: the background and border pointers come from the style and are read before
    // this.
    pStyle->vRelease();
}

// The fragment is read into the re-emitter, whose text (its fonts and colours renumbered into
// the page's list) replaces the content, in the runtime's ANSI code page.
void CObjetRTF::vReemetRTF(IParamObjet* pSource) {
    CProdRTF clProd;
    clProd.vReinitialise();
    const LONG nLongueur = pSource->nGetLongueurRTF();
    // The range applies only when the source asks for one and its length is not -1.
    clProd.vSetPlage(DWORD(pSource->nGetDebutPlageRTF()), pSource->nGetPlageRTF() != 0 && nLongueur != -1, nLongueur);
    clProd.vSetListeStyles(m_pListeStyles);
    {
        // The block ends the reader's life before the re-emitter's text is taken.
        CLecteurRTFEx clLecteur;
        clLecteur.vAjouteTraiteRTF(&clProd);
        clLecteur.vCopieBuffer(&m_clTampon);
        clLecteur.bLit();
    }
    const CXYStringA sTexte(clProd.psGetTexte(), kCodePageAnsi);
    // The old content goes even when the re-emitter produced nothing. The rewind lets the next
    // reader start at the first byte.
    m_clTampon.vVide();
    if (sTexte.nLongueur() > 0) m_clTampon.bEcrit(sTexte.psz(), size_t(sTexte.nLongueur()));
    m_clTampon.vRembobine();
    m_pContenuRTF = &m_clTampon;
    m_bContenu = TRUE;
}

LONG CObjetRTF::nGetEcart(CObjetRTF* pAutre) {
    if (pAutre == nullptr) return 0;
    // Negative when the two overlap in height: a bottom at 1500 against a top at 1800 gives 300,
    // against 1400 gives -100.
    return nSature(int64_t(pAutre->m_nY) - n64Bas());
}

BOOL CObjetRTF::bADroiteDe(CObjetRTF* pAutre) {
    if (pAutre == nullptr) return m_nX > 0;
    return pAutre->n64Droite() <= m_nX;
}

BOOL CObjetRTF::bContient(CObjetRTF* pAutre) {
    if (pAutre == nullptr) return FALSE;
    const bool bVide = pAutre->n64Droite() <= pAutre->m_nX || pAutre->n64Bas() <= pAutre->m_nY;
    if (bVide) return FALSE;
    if (m_nX <= pAutre->m_nX && m_nY <= pAutre->m_nY && n64Droite() >= pAutre->n64Droite() &&
        n64Bas() >= pAutre->n64Bas()) {
        // The mark is never taken back here, and from then on bLigneSuivante answers by another
        // rule for this object.
        m_bConteneur = TRUE;
        return TRUE;
    }
    return FALSE;
}

// A container is followed by whatever starts below its top, and by an object it is just found to
// hold. Two table objects skip both rules and compare tops only.
BOOL CObjetRTF::bLigneSuivante(CObjetRTF* pAutre) {
    if (m_bSautDePage || pAutre == nullptr) return FALSE;
    if (!(m_bDansTableau && pAutre->m_bDansTableau)) {
        if (m_bConteneur) return m_nY < pAutre->m_nY;
        if (bContient(pAutre)) return TRUE;
    }
    // A tenth of the height is tolerated as overlap: top 1000 and height 400 put the limit at
    // 1360, so 1300 is not a following line and 1400 is.
    return double(pAutre->m_nY) > double(m_nY) + 0.9 * double(m_nHauteur);
}

BOOL CObjetRTF::bMemeLigne(CObjetRTF* pAutre) {
    if (pAutre == nullptr) return TRUE;
    if (m_bSautDePage || pAutre->m_bSautDePage) return FALSE;
    // Asked both ways, since either object may be the one that starts lower.
    if (pAutre->bLigneSuivante(this) || bLigneSuivante(pAutre)) return FALSE;
    return TRUE;
}

BOOL CObjetRTF::bAvant(CObjetRTF* pAutre) {
    if (pAutre == nullptr) return FALSE;
    // Done before the comparison, because the table flag it may set changes which rule
    // bLigneSuivante applies. A page break itself never comes before another object.
    pAutre->vDetecteImageDansTableau(this);
    if (bLigneSuivante(pAutre)) return TRUE;
    return bMemeLigne(pAutre) && m_nX < pAutre->m_nX;
}

CTString& CObjetRTF::sSetTexte(const char16_t* pszTexte) {
    m_sTexte.vAffecte(pszTexte);
    return m_sTexte;
}

// Works in place and is meant to run once per text: a second pass would escape the backslashes of
// the first. "a{b", CR LF, "c" becomes "a\{b\par c", or "a\{b\par \tab c" with the tab option.
void CObjetRTF::vPrepareTexte(DWORD dwFlags) {
    if (m_sTexte.bVide()) return;
    const bool bTab = (dwFlags & 1) != 0 || m_bMarqueTabulation;
    const char16_t* p = m_sTexte.pszGet();
    std::u16string s;
    s.reserve(size_t(m_sTexte.nLongueur()) + 16);
    for (; *p != 0; p++) {
        switch (*p) {
        case u'\\': s += u"\\\\"; break;
        case u'{': s += u"\\{"; break;
        case u'}': s += u"\\}"; break;
        case u'\t': s += u"\\tab "; break;
        case u'\r':
            // Looking one character ahead stays within the text, as at worst it meets the
            // terminating zero. A CR or LF on its own is copied unchanged.
            if (p[1] == u'\n') {
                s += bTab ? u"\\par \\tab " : u"\\par ";
                p++;
            } else {
                s += *p;
            }
            break;
        default: s += *p; break;
        }
    }
    // What the ANSI page cannot hold becomes \uN?; the rest comes back as the characters
    // whose bytes the writer's conversion gives.
    const int nCodePage = nCodePageReel(kCodePageAnsi);
    std::string sOctets;
    COctetsRTF(nCodePage).vAjoute(s.data(), s.size(), sOctets);
    const CXYStringW sRetour(sOctets.data(), nCodePage, int(sOctets.size()));
    m_sTexte.vCopieN(sRetour.psz(), sRetour.nLongueur());
}

// Each call doubles again, so "50%" becomes "50%%" and then "50%%%%".
void CObjetRTF::vDoublePourcent() { m_sTexte.vRemplaceTout(u"%", u"%%"); }

void CObjetRTF::vSetDecalageCadre(CObjetRTF* pCadre) {
    if (pCadre == nullptr || !m_bDansTableau) return;
    // The distances need the object's own box, so they are taken before the frame's box replaces
    // it. An object at x 1200 in a frame at x 1000 gets a left distance of 200; a second call with
    // the same frame would give zeros.
    m_tabRetraits[0] = nSature(int64_t(m_nY) - pCadre->m_nY);
    m_tabRetraits[1] = nSature(pCadre->n64Bas() - n64Bas());
    m_tabRetraits[2] = nSature(int64_t(m_nX) - pCadre->m_nX);
    m_tabRetraits[3] = nSature(pCadre->n64Droite() - n64Droite());
    m_nLargeur = pCadre->m_nLargeur;
    m_nX = pCadre->m_nX;
    m_nY = pCadre->m_nY;
    m_nHauteur = pCadre->m_nHauteur;
    std::memcpy(m_tabCouleurs, pCadre->m_tabCouleurs, sizeof m_tabCouleurs);
}

void CObjetRTF::vDetecteTableau(CObjetRTF* pAutre) {
    // Only a text of zero width is considered, so its top left corner decides. Left and top edges
    // count as inside, right and bottom ones do not, so a corner on the edge shared by two
    // neighbours falls in one of them.
    if (m_nType != kTypeObjetTexte || m_nLargeur != 0 || m_bDansTableau) return;
    if (pAutre == nullptr || !pAutre->m_bDansTableau) return;
    if (pAutre->m_nX <= m_nX && m_nX < pAutre->n64Droite() && pAutre->m_nY <= m_nY && m_nY < pAutre->n64Bas())
        m_bDansTableau = TRUE;
}

void CObjetRTF::vDetecteImageDansTableau(CObjetRTF* pAutre) {
    if (m_nType != kTypeObjetImage || m_bDansTableau) return;
    if (pAutre == nullptr || !pAutre->m_bDansTableau) return;
    // The picture joins the table only when its box equals the table object's exactly.
    if (pAutre->m_nX == m_nX && pAutre->m_nY == m_nY && pAutre->m_nLargeur == m_nLargeur &&
        pAutre->m_nHauteur == m_nHauteur)
        m_bDansTableau = TRUE;
}

void CObjetRTF::vDetecteTexteDansCadre(CObjetRTF* pAutre) {
    if (m_bDansTableau || pAutre == nullptr || !pAutre->m_bDansTableau) return;
    // bContient comes last because it marks pAutre as a container, which must not happen when the
    // other conditions fail.
    if (pAutre->m_nType != kTypeObjetTexte || pAutre->bATexte() || !pAutre->bContient(this)) return;
    m_bDansTableau = TRUE;
    // The empty cell takes over the text and its left distance. This object's own text is emptied
    // only after the copy, so the text is not held twice.
    pAutre->sSetTexte(m_sTexte.pszGet());
    pAutre->vSetRetraitGauche(nSature(int64_t(m_nX) - pAutre->m_nX));
    m_sTexte.vVide();
}
