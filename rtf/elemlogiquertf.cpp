/*
 * Implements the logical elements a parsed RTF document is made of: text, tabulations, page
 * breaks, pictures, bookmarks and paragraph marks. The base class gives a neutral answer to most
 * questions of layout and rendering, and the derived kinds override those that concern them.
 * Setters record a format value together with its mask bit; layout then reads the text through
 * ranges of a first unit and a count, where -1 means to the end. Text sits in a raw block from an
 * arena or the heap, and the element methods that change it call vTexteChange, since text
 * direction and the next line break are remembered between calls. Elements are reference-counted
 * and start with their creator's reference.
 */
#include "rtf/elemlogiquertf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "foundation/texte.h"
#include "foundation/xerror.h"
#include "platform/win/muldiv.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/imagebrosse.h"
#include "rtf/police.h"

namespace {

// Clamps a sum made in 64 bits back to int instead of letting it wrap: 2147483647 + 3 comes back
// as 2147483647.
int nSature(int64_t n) {
    if (n > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (n < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(n);
}

// The second argument picks the axis: 0 here for vertical, where nGetRetraitGauche passes 1 for
// horizontal. Without a destination there is no scale, so the result is 0.
int nVertical(IDestinationParseur* pDestination, int nTwips) {
    return pDestination != nullptr ? pDestination->nTwipsVersUnites(nTwips, 0) : 0;
}

} // namespace

// ---- CTexteElementRTF

namespace {
// As CTString's bound: unit counts stay far from int overflow.
constexpr int kMaxUnitesTexte = INT32_MAX / 2;
} // namespace

int CTexteElementRTF::nLongueur() const { return m_psz != nullptr ? nLongueurW(m_psz) : 0; }

// The difference is tested before the terminator, so neither string is read past its end: a
// shorter one differs at its NUL. Null compares as empty text.
bool CTexteElementRTF::bEgal(const char16_t* psz) const {
    if (psz == nullptr) psz = u"";
    for (const char16_t* p = pszGet();; p++, psz++) {
        if (*p != *psz) return false;
        if (*p == 0) return true;
    }
}

void CTexteElementRTF::vVide() {
    CAreneRTF::vLibere(m_psz);
    m_psz = nullptr;
}

// Gives the text a block of n units plus a terminator, keeping what fits: with 5 units and n = 3,
// the first 3 stay. If n is too large or the allocation fails, the old block and text remain, so a
// caller cannot tell failure from the text alone.
void CTexteElementRTF::vReserve(int n) {
    if (n < 0) n = 0;
    if (n > kMaxUnitesTexte) return;
    auto* p = static_cast<char16_t*>(CAreneRTF::pAlloueTas((size_t(n) + 1) * sizeof(char16_t)));
    if (p == nullptr) return;
    const int nGarde = std::min(nLongueur(), n);
    if (nGarde > 0) std::memcpy(p, m_psz, size_t(nGarde) * sizeof(char16_t));
    p[nGarde] = 0;
    // Also ends the block at its full capacity, so that a caller filling all n units through the
    // buffer still has a terminated string.
    p[n] = 0;
    CAreneRTF::vLibere(m_psz);
    m_psz = p;
}

void CTexteElementRTF::vAffecte(const char16_t* psz) {
    if (psz == nullptr || psz[0] == 0) {
        vVide();
        return;
    }
    vCopieN(psz, nLongueurW(psz));
}

void CTexteElementRTF::vCopieN(const char16_t* psz, int n, CAreneRTF* pArene) {
    if (psz == nullptr || n <= 0) {
        vVide();
        return;
    }
    // A tail of this text keeps to its units.
    if (m_psz != nullptr) {
        // Compared as integers, because ordering pointers into unrelated blocks has no defined
        // result. With "abcdef" held here and psz at its third unit, a - d is 4 bytes, or 2 units,
        // and n is capped at 6 - 2 = 4, which stops the copy at the terminator.
        const auto a = reinterpret_cast<uintptr_t>(psz), d = reinterpret_cast<uintptr_t>(m_psz);
        const int nLong = nLongueur();
        if (a >= d && a <= d + size_t(nLong) * sizeof(char16_t)) n = std::min(n, nLong - int((a - d) / sizeof(char16_t)));
    }
    // Reached when psz pointed at this text's own terminator, which leaves nothing to copy.
    if (n == 0) {
        vVide();
        return;
    }
    if (n > kMaxUnitesTexte) return;
    const size_t nOctets = (size_t(n) + 1) * sizeof(char16_t);
    // Both kinds of block are later given to the same CAreneRTF::vLibere, so nothing here has to
    // remember where the text came from.
    auto* p = static_cast<char16_t*>(pArene != nullptr ? pArene->pAlloue(nOctets) : CAreneRTF::pAlloueTas(nOctets));
    // On failure the previous text stays whole, since nothing has been released yet.
    if (p == nullptr) return;
    // Copied into the new block before the old one goes: the source may lie in it.
    std::memcpy(p, psz, size_t(n) * sizeof(char16_t));
    p[n] = 0;
    CAreneRTF::vLibere(m_psz);
    m_psz = p;
}

void CTexteElementRTF::vAffecteCaractere(char16_t c) {
    if (c == 0) {
        vVide();
        return;
    }
    vCopieN(&c, 1);
}

// Cuts in place by writing a terminator; the block keeps its size. A position outside the text is
// ignored, not clamped.
void CTexteElementRTF::vTronque(int n) {
    if (m_psz == nullptr || n < 0 || n > nLongueur()) return;
    m_psz[n] = 0;
}

void CTexteElementRTF::vSupprimeDebut(int n) {
    if (m_psz == nullptr || n <= 0) return;
    const int nLong = nLongueur();
    if (n >= nLong) {
        m_psz[0] = 0;
        return;
    }
    // The ranges overlap, hence memmove; the extra unit carries the terminator along. For "abcde"
    // and n = 2, four units move: c, d, e and the NUL.
    std::memmove(m_psz, m_psz + n, (size_t(nLong - n) + 1) * sizeof(char16_t));
}

// ---- CElemLogiqueRTF

// The arena places objects 8-aligned.
static_assert(alignof(CElemLogiqueRTF_Texte) <= 8 && alignof(CElemLogiqueRTF_Tabulation) <= 8 &&
              alignof(CElemLogiqueRTF_SautDePage) <= 8 && alignof(CElemLogiqueRTF_Image) <= 8 &&
              alignof(CElemLogiqueRTF_Bookmark) <= 8 && alignof(CElemLogiqueRTF_Paragraphe) <= 8);

CElemLogiqueRTF::CElemLogiqueRTF(CDocumentRTF* pDocument) : m_pDocument(pDocument) {
    // Born with the reference of whoever adds it to a document or a cell.
    nAddRef();
}

// An element that cannot be split gives itself, with one more reference. The text version gives a
// new object holding its birth reference, so the caller releases the result the same way in both
// cases.
CElemLogiqueRTF* CElemLogiqueRTF::pGetSousElement(int, int) {
    nAddRef();
    return this;
}

void CElemLogiqueRTF::vAjoutTabSousElemInterfaceRendu(IDestinationParseur*, CTTableauPtr<IElementParseur>*, POINT) {}
int CElemLogiqueRTF::bJustifiable(int, int) { return 0; }
void CElemLogiqueRTF::vDecoupeBlancs(STPortionElementRtf*, CLigneRtfRendu*) {}
int CElemLogiqueRTF::bQueSautsDeLigne() { return 0; }
int CElemLogiqueRTF::bQueBlancs() { return 0; }
CElemLogiqueRTF* CElemLogiqueRTF::pCreePuce() { return nullptr; }
int CElemLogiqueRTF::bEstPuce() { return 0; }
int CElemLogiqueRTF::bSautDeLigneSeul(STPortionElementRtf*) { return 0; }
void CElemLogiqueRTF::vOnAjoutMiseEnPage(IDestinationParseur*, int, POINT) {}
void CElemLogiqueRTF::vGetEtendueX(IDestinationParseur*, STPortionElementRtf*, int, int, RECT*) {}
int CElemLogiqueRTF::nGetEspaceAvant(IDestinationParseur*, int, int) { return 0; }
int CElemLogiqueRTF::nGetEspaceApres(IDestinationParseur*, int, int) { return 0; }
WORD CElemLogiqueRTF::nGetAlignement() { return 0; }
int CElemLogiqueRTF::bVisiteLignes(IVisiteurPortionRtfLigne*, int) { return 1; }
int CElemLogiqueRTF::nGetRetraitGauche(IDestinationParseur*, int) { return 0; }
int CElemLogiqueRTF::bDroiteAGauche() { return 0; }
// The default answer is a literal and leaves the work string untouched, so a caller must use the
// returned pointer and not read the string it passed.
const char16_t* CElemLogiqueRTF::sGetTexte(int, int, CTString*) { return u""; }
const char16_t* CElemLogiqueRTF::sGetTexteBrut(CTString*) { return u""; }
void CElemLogiqueRTF::vSetDocument(CDocumentRTF* pDocument) { m_pDocument = pDocument; }
int CElemLogiqueRTF::bAvecPuce() { return 0; }
int CElemLogiqueRTF::bEstSautDePage() { return 0; }
int CElemLogiqueRTF::bEstTabulation() { return 0; }
int CElemLogiqueRTF::bEstParagraphe() { return 0; }
CTTableauPtr<CCellLogiqueRTF>* CElemLogiqueRTF::pGetCellules() { return nullptr; }
CElemLogiqueRTF_Paragraphe* CElemLogiqueRTF::pGetParagraphe() { return nullptr; }
CElemLogiqueRTF_Image* CElemLogiqueRTF::pGetImage() { return nullptr; }
CElemLogiqueRTF_SautDePage* CElemLogiqueRTF::pGetSautDePage() { return nullptr; }
CElemLogiqueRTF_Table* CElemLogiqueRTF::pGetTable() { return nullptr; }
CElemLogiqueRTF_Tabulation* CElemLogiqueRTF::pGetTabulation() { return nullptr; }
CElemLogiqueRTF_Texte* CElemLogiqueRTF::pGetTexte() { return nullptr; }
CElemLogiqueRTF_Bookmark* CElemLogiqueRTF::pGetBookmark() { return nullptr; }

// ---- CFormatsRTF

// Over the fields the model sets, not every byte: records of equal bytes still hash alike, and
// a weak hash only costs a missed share, never a wrong one.
uint64_t CFormatsRTF::nHache() const {
    const CHARFORMAT2W& cf = stCaractere();
    const PARAFORMAT2& pf = stParagraphe();
    uint64_t tab[8];
    // Two 32-bit fields share one word. The cast to uint32_t matters for signed fields: a negative
    // value widened directly would set the upper 32 bits and blot out the mask.
    tab[0] = uint64_t(cf.dwMask) << 32 | uint32_t(cf.yHeight);
    tab[1] = uint64_t(uint32_t(cf.yOffset)) << 32 | cf.crTextColor;
    tab[2] = uint64_t(cf.crBackColor) << 32 | pf.dwMask;
    // Eight bytes are the first four units of the face name; the fifth goes into tab[7]. "Arial"
    // and "Arial Black" therefore contribute the same bits, and such records must be told apart by
    // comparing them.
    std::memcpy(&tab[3], cf.szFaceName, 8);
    tab[4] = uint64_t(uint32_t(pf.dxStartIndent)) << 32 | uint32_t(pf.dxOffset);
    tab[5] = uint64_t(uint32_t(pf.dySpaceBefore)) << 32 | uint32_t(pf.dySpaceAfter);
    tab[6] = uint64_t(uint32_t(pf.dyLineSpacing)) << 32 | uint32_t(pf.wAlignment) << 16 | pf.wNumbering;
    tab[7] = uint64_t(pf.bLineSpacingRule) << 8 | cf.szFaceName[4];
    uint64_t h = 0;
    // The multiplication carries differences upward and the shift by 31 brings high bits back down
    // before the next word, so the order of the words counts as well as their values.
    for (uint64_t v : tab) h = (h ^ v ^ (h >> 31)) * 0x9E3779B97F4A7C15ull;
    // Every input bit reaches the low bits a table index is taken from.
    h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDull;
    return h ^ (h >> 33);
}

// ---- CElemLogiqueRTF_AvecStyleBase

CElemLogiqueRTF_AvecStyleBase::CElemLogiqueRTF_AvecStyleBase(CDocumentRTF* pDocument) : CElemLogiqueRTF(pDocument) {
}

// dxOffset applies to all lines, and dxStartIndent is added for a range that begins the element.
// With 720 and -360, the first line starts at 360 twips and the later ones at 720. The sum is made
// in 64 bits and clamped before conversion.
int CElemLogiqueRTF_AvecStyleBase::nGetRetraitGauche(IDestinationParseur* pDestination, int nPremier) {
    if (pDestination == nullptr) return 0;
    int64_t n = stGetFormatParagraphe().dxOffset;
    if (nPremier == 0) n += stGetFormatParagraphe().dxStartIndent;
    return pDestination->nTwipsVersUnites(nSature(n), 1);
}

int CElemLogiqueRTF_AvecStyleBase::bAvecPuce() { return stGetFormatParagraphe().wNumbering == PFN_BULLET ? 1 : 0; }

void CElemLogiqueRTF_AvecStyleBase::vSetAlignement(int nCode) {
    // Codes 0 and 2 both give left, 1 right, 3 centre and 4 justified. A code outside 0 to 4
    // leaves the format and its mask as they were.
    static constexpr WORD tabAlignements[] = {PFA_LEFT, PFA_RIGHT, PFA_LEFT, PFA_CENTER, PFA_JUSTIFY};
    if (nCode < 0 || nCode > 4) return;
    stModifieFormatParagraphe().wAlignment = tabAlignements[nCode];
    stModifieFormatParagraphe().dwMask |= PFM_ALIGNMENT;
}

void CElemLogiqueRTF_AvecStyleBase::vSetRetraitPremiereLigne(int nTwips) {
    stModifieFormatParagraphe().dxStartIndent = nTwips;
    // The bit tells a value set to 0 from one never set. As the mask enters nHache, the two also
    // remain distinct records.
    stModifieFormatParagraphe().dwMask |= PFM_STARTINDENT;
}

void CElemLogiqueRTF_AvecStyleBase::vSetRetraitGauche(int nTwips) {
    stModifieFormatParagraphe().dxOffset = nTwips;
    stModifieFormatParagraphe().dwMask |= PFM_OFFSET;
}

void CElemLogiqueRTF_AvecStyleBase::vSetEspacement(int nInterligne, int bMultiple, int nAvant, int nApres) {
    PARAFORMAT2& st = stModifieFormatParagraphe();
    // Under rule 5 dyLineSpacing counts twentieths of a line, so an input of 240 becomes 20, a
    // single line, and 360 becomes 30, a line and a half. With another value of bMultiple, the
    // spacing is stored unscaled under rule 3.
    if (bMultiple == 1) {
        st.bLineSpacingRule = 5;
        st.dyLineSpacing = MulDiv(nInterligne, 20, 240);
    } else {
        st.bLineSpacingRule = 3;
        st.dyLineSpacing = nInterligne;
    }
    st.dySpaceBefore = nAvant;
    st.dySpaceAfter = nApres;
    st.dwMask |= PFM_SPACEBEFORE | PFM_SPACEAFTER | PFM_LINESPACING;
}

void CElemLogiqueRTF_AvecStyleBase::vSetPuce() {
    stModifieFormatParagraphe().wNumbering = PFN_BULLET;
    stModifieFormatParagraphe().dwMask |= PFM_NUMBERING;
}

int CElemLogiqueRTF_AvecStyleBase::nGetEspaceAvantUnites(IDestinationParseur* pDestination) {
    const LONG n = stGetFormatParagraphe().dySpaceBefore;
    return n == 0 ? 0 : nVertical(pDestination, n);
}

int CElemLogiqueRTF_AvecStyleBase::nGetEspaceApresUnites(IDestinationParseur* pDestination) {
    const LONG n = stGetFormatParagraphe().dySpaceAfter;
    return n == 0 ? 0 : nVertical(pDestination, n);
}

// ---- CElemLogiqueRTF_Texte

int CElemLogiqueRTF_Texte::nBorneRange(int nPremier, int nNombre, int* pnDebut) const {
    // Brings a requested range inside the text. With 10 units, first 8 and count 5 give start 8
    // and 2 units; first 12 gives start 10 and none. A negative count takes all that remains, and
    // comparing with nReste avoids adding two ints that could overflow.
    const int nLong = nLongueur();
    const int nDebut = nPremier < 0 ? 0 : (nPremier > nLong ? nLong : nPremier);
    *pnDebut = nDebut;
    const int nReste = nLong - nDebut;
    return nNombre < 0 || nNombre > nReste ? nReste : nNombre;
}

int CElemLogiqueRTF_Texte::nGetNbCaract(int nPremier, int nNombre) {
    // A bullet is added for display, so it must not shift the character positions of the text
    // around it.
    if (bEstPuce()) return 0;
    if (nPremier == 0 && nNombre == -1) return nLongueur();
    int nDebut;
    const int n = nBorneRange(nPremier, nNombre, &nDebut);
    // A range that starts on a line break counts as that break alone. For "\nabc", the range (0,
    // 4) gives 1, while (0, -1) has already returned the full 4 above.
    if (m_sTexte.wcCaractere(nDebut) == u'\n') return 1;
    return n;
}

// Both arguments are numbers of units to drop, nDebut at the front and nFin at the back: "abcdef"
// with 1 and 2 gives "bcd". The caller owns the new element and must accept null, returned when
// memory runs out or when just a line break is left.
CElemLogiqueRTF* CElemLogiqueRTF_Texte::pGetSousElement(int nDebut, int nFin) {
    auto* p = new (std::nothrow) CElemLogiqueRTF_Texte(m_pDocument);
    if (p == nullptr) return nullptr;
    p->vCopieFormats(*this);
    p->m_sTexte = m_sTexte;
    // The back is cut first because the position is worked out from this element's full length;
    // with the front already gone, it would fall nDebut units too far.
    if (nFin > 0) p->m_sTexte.vTronque(nFin >= nLongueur() ? 0 : nLongueur() - nFin);
    if (nDebut > 0) p->m_sTexte.vSupprimeDebut(nDebut);
    p->vTexteChange();
    if (p->m_sTexte.bEgal(u"\n")) {
        p->dwRelease();
        return nullptr;
    }
    return p;
}

// Adds one portion per word to the line and drops the spaces: "ab  cd" taken from 0 gives (0, 2)
// and (4, 2). Just the space character separates words, so tabs and breaks stay inside them, and a
// range of spaces adds nothing.
void CElemLogiqueRTF_Texte::vDecoupeBlancs(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne) {
    if (pPortion == nullptr || pLigne == nullptr) return;
    int nDebut;
    const int n = nBorneRange(pPortion->nPremier, pPortion->nNombre, &nDebut);
    const int nFin = nDebut + n;
    const char16_t* p = m_sTexte.pszGet();
    int i = nDebut;
    while (i < nFin) {
        const int nMot = i;
        while (i < nFin && p[i] != u' ') i++;
        if (i > nMot) {
            // Starts as a copy, so fields other than the range still describe the whole portion
            // when the word is added.
            STPortionElementRtf st = *pPortion;
            st.nPremier = nMot;
            st.nNombre = i - nMot;
            pLigne->vAjoute(st);
        }
        while (i < nFin && p[i] == u' ') i++;
    }
}

// Empty text also answers 1, as the loop finds nothing against it; bQueBlancs does the same.
int CElemLogiqueRTF_Texte::bQueSautsDeLigne() {
    for (const char16_t* p = m_sTexte.pszGet(); *p != 0; p++)
        if (*p != u'\n') return 0;
    return 1;
}

int CElemLogiqueRTF_Texte::bQueBlancs() {
    for (const char16_t* p = m_sTexte.pszGet(); *p != 0; p++)
        if (*p != u'\n' && *p != u' ') return 0;
    return 1;
}

// The bullet takes this element's formats, so it is drawn in the same font and colour. The caller
// receives the birth reference, or null if memory runs out.
CElemLogiqueRTF* CElemLogiqueRTF_Texte::pCreePuce() {
    auto* p = new (std::nothrow) CElemLogiqueRTF_Texte(m_pDocument);
    if (p == nullptr) return nullptr;
    p->vCopieFormats(*this);
    p->m_sTexte.vAffecteCaractere(kPuce);
    p->vTexteChange();
    return p;
}

// Decided from the text alone, with no flag kept, so appending anything to a bullet makes it
// ordinary text again.
int CElemLogiqueRTF_Texte::bEstPuce() {
    const char16_t* p = m_sTexte.pszGet();
    return p[0] == kPuce && p[1] == 0 ? 1 : 0;
}

int CElemLogiqueRTF_Texte::bSautDeLigneSeul(STPortionElementRtf* pPortion) {
    if (pPortion == nullptr || pPortion->nNombre != 1) return 0;
    const int i = pPortion->nPremier;
    // The range is checked before the unit is read, as the portion may have been made for other
    // text. A count of -1 has already been refused above, even if a single unit is left.
    return i >= 0 && i < nLongueur() && m_sTexte.wcCaractere(i) == u'\n' ? 1 : 0;
}

int CElemLogiqueRTF_Texte::nGetEspaceAvant(IDestinationParseur* pDestination, int nPremier, int) {
    return nPremier == 0 ? nVertical(pDestination, stGetFormatParagraphe().dySpaceBefore) : 0;
}

int CElemLogiqueRTF_Texte::nGetEspaceApres(IDestinationParseur* pDestination, int nPremier, int nNombre) {
    // Space after belongs to the portion that reaches the end of the text. With 10 units, (4, 5)
    // stops at 9 and gets none, while (4, 6) gets it. The 64-bit sum cannot overflow.
    if (nNombre != -1 && int64_t(nPremier) + nNombre < nLongueur()) return 0;
    return nVertical(pDestination, stGetFormatParagraphe().dySpaceAfter);
}

WORD CElemLogiqueRTF_Texte::nGetAlignement() {
    // Text starting with a line break reports 0, which is none of the PFA_ codes, in place of its
    // paragraph's alignment.
    return m_sTexte.wcCaractere(0) == u'\n' ? 0 : stGetFormatParagraphe().wAlignment;
}

int CElemLogiqueRTF_Texte::bDroiteAGauche() {
    // A negative value means not yet worked out. Relaxed order is enough: two threads may both
    // scan, but they store the same answer and no other data depends on it.
    int n = m_nDroiteAGauche.load(std::memory_order_relaxed);
    if (n >= 0) return n;
    n = 0;
    for (const char16_t* p = m_sTexte.pszGet(); *p != 0 && n == 0; p++)
        if ((*p > 0x0590 && *p < 0x05FF) || (*p > 0x0600 && *p < 0x06FF)) n = 1;
    m_nDroiteAGauche.store(n, std::memory_order_relaxed);
    return n;
}

// Finds the first break at or after f, or the text's length if there is none. The last answer is
// kept as a start in the high 32 bits and a result in the low 32, and it serves all starts between
// them. In "abc\ndef", asking from 0 stores (0, 3); asking from 2 then gives 3 without a scan, and
// asking from 4 scans on to 7.
int CElemLogiqueRTF_Texte::nSautDepuis(int f) {
    const int64_t v = m_nSaut.load(std::memory_order_relaxed);
    if (v >= 0 && f >= int(v >> 32) && f <= int(v & 0xFFFFFFFF)) return int(v & 0xFFFFFFFF);
    const int L = nLongueur();
    const char16_t* t = m_sTexte.pszGet();
    int i = std::max(f, 0);
    while (i < L && t[i] != u'\n' && t[i] != u'\r') i++;
    // A negative start is not stored, since it would make the packed value negative, the mark of
    // an empty cache. One atomic word holds both halves, so a reader never pairs a start with
    // another scan's result.
    if (f >= 0) m_nSaut.store((int64_t(f) << 32) | uint32_t(i), std::memory_order_relaxed);
    return i;
}

// The range is copied into the caller's work string and the result points there, so it lasts until
// that string changes or goes.
const char16_t* CElemLogiqueRTF_Texte::sGetTexte(int nPremier, int nNombre, CTString* pTravail) {
    if (pTravail == nullptr) return u"";
    int nDebut;
    const int n = nBorneRange(nPremier, nNombre, &nDebut);
    pTravail->vCopieN(m_sTexte.pszGet() + nDebut, n);
    return pTravail->pszGet();
}

const char16_t* CElemLogiqueRTF_Texte::sGetTexteBrut(CTString* pTravail) {
    // Without a work string the element's own buffer is returned, which a later change of text may
    // free.
    if (pTravail == nullptr) return m_sTexte.pszGet();
    pTravail->vAffecte(m_sTexte.pszGet());
    return pTravail->pszGet();
}

namespace {

// The units before the first NUL among the first n (n when none is), eight at a time.
int nAvantNul(const char16_t* p, int n) {
    if (p == nullptr || n <= 0) return 0;
    int i = 0;
#if defined(__SSE2__)
    // Loads eight units at once even if a NUL comes early among them, so all n units at p must be
    // readable, not just those before the terminator.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const int nMasque = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128()));
        // The mask has two bits per unit, hence the division. A NUL in unit 3 sets bits 6 and 7;
        // the lowest set bit is 6, which gives 3.
        if (nMasque != 0) return i + __builtin_ctz(unsigned(nMasque)) / 2;
    }
    // The last eight units, over some already seen (none of them NUL).
    if (i < n && n >= 8) {
        // For n = 13 the loop has covered units 0 to 7, and this load takes 5 to 12, finishing the
        // tail without reading past n. With fewer than eight units the plain loop below does the
        // work.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + n - 8));
        const int nMasque = _mm_movemask_epi8(_mm_cmpeq_epi16(v, _mm_setzero_si128()));
        return nMasque != 0 ? n - 8 + __builtin_ctz(unsigned(nMasque)) / 2 : n;
    }
#endif
    while (i < n && p[i] != 0) i++;
    return i;
}

} // namespace

void CElemLogiqueRTF_Texte::vSetTexteN(const char16_t* pTexte, int n) {
    // The text stops at the first NUL, so its stored length agrees with what a terminated read
    // finds. A null pointer or a count of 0 or less empties the element.
    m_sTexte.vCopieN(pTexte, nAvantNul(pTexte, n));
    vTexteChange();
}

void CElemLogiqueRTF_Texte::vSetTexteN(const char16_t* pTexte, int n, CAreneRTF* pArene) {
    m_sTexte.vCopieN(pTexte, nAvantNul(pTexte, n), pArene);
    vTexteChange();
}

void CElemLogiqueRTF_Texte::vSetPolice(const char16_t* pszFace) {
    nCopieW(stModifieFormatCaractere().szFaceName, LF_FACESIZE, pszFace != nullptr ? pszFace : u"");
    stModifieFormatCaractere().dwMask |= CFM_FACE;
}

void CElemLogiqueRTF_Texte::vSetTaille(int nTwips) {
    stModifieFormatCaractere().yHeight = nTwips;
    stModifieFormatCaractere().dwMask |= CFM_SIZE;
}

void CElemLogiqueRTF_Texte::vSetExposant(int bOui) {
    vMasque(CFM_SUBSCRIPT, bOui);
    // Turning it on adds 3 to the present offset, so two calls in a row give 6; turning it off
    // returns to 0 at once. vPoliceDe looks at the mask bit and not at this offset.
    stModifieFormatCaractere().yOffset = bOui != 0 ? nSature(int64_t(stModifieFormatCaractere().yOffset) + 3) : 0;
}

void CElemLogiqueRTF_Texte::vSetCouleurTexte(LONG clr) {
    // -1 is stored like any other value and the mask bit is then cleared, so crTextColor means
    // nothing by itself. The getter tests the bit first; the background pair works the same way.
    stModifieFormatCaractere().crTextColor = static_cast<COLORREF>(clr);
    vMasque(CFM_COLOR, clr != -1);
}

void CElemLogiqueRTF_Texte::vSetCouleurFond(LONG clr) {
    stModifieFormatCaractere().crBackColor = static_cast<COLORREF>(clr);
    vMasque(CFM_BACKCOLOR, clr != -1);
}

LONG CElemLogiqueRTF_Texte::dwGetCouleurTexte() const {
    return (stGetFormatCaractere().dwMask & CFM_COLOR) != 0 ? static_cast<LONG>(stGetFormatCaractere().crTextColor) : -1;
}

LONG CElemLogiqueRTF_Texte::dwGetCouleurFond() const {
    return (stGetFormatCaractere().dwMask & CFM_BACKCOLOR) != 0 ? static_cast<LONG>(stGetFormatCaractere().crBackColor) : -1;
}

void CElemLogiqueRTF_Texte::vPoliceDe(const CHARFORMAT2W& st, CDescPolice* pPolice) {
    if (pPolice == nullptr) return;
    pPolice->vInitialise();
    // With neither face nor size set, the description keeps the values vInitialise gave it, and
    // style and colour are not applied either.
    if (st.szFaceName[0] == 0 && st.yHeight == 0) return;
    // The face may fill its 32 units without a terminator.
    char16_t szFace[LF_FACESIZE + 1];
    std::memcpy(szFace, st.szFaceName, sizeof(st.szFaceName));
    szFace[LF_FACESIZE] = 0;
    pPolice->vSetNom(szFace);
    const bool bExposant = (st.dwMask & CFM_SUBSCRIPT) != 0;
    // The factors reduce to a division by 20: 240 twips give 12. In superscript that becomes
    // 9.9996, and the rounding below, done after the scaling, makes it 10.
    double dTaille = st.yHeight * 96.0 / 1920.0;
    if (bExposant) dTaille *= 0.8333;
    pPolice->m_nTaille = static_cast<LONG>(std::floor(dTaille + 0.5));
    DWORD dwStyle = 0;
    if ((st.dwMask & CFM_BOLD) != 0) dwStyle |= POLICE_GRAS;
    if ((st.dwMask & CFM_ITALIC) != 0) dwStyle |= POLICE_ITALIQUE;
    if ((st.dwMask & CFM_UNDERLINE) != 0) dwStyle |= POLICE_SOULIGNE;
    if ((st.dwMask & CFM_STRIKEOUT) != 0) dwStyle |= POLICE_BARRE;
    if (bExposant) dwStyle |= 0x800;
    pPolice->m_dwStyle = dwStyle;
    pPolice->m_clrCouleur = (st.dwMask & CFM_COLOR) != 0 ? st.crTextColor : COULEUR_AUTO_POLICE;
}

// ---- CElemLogiqueRTF_Tabulation

CElemLogiqueRTF_Tabulation::CElemLogiqueRTF_Tabulation(CDocumentRTF* pDocument) : CElemLogiqueRTF_Texte(pDocument) {}

// Counts from m_nNbTabulations and not from the text. With 5 tabs, first 2 and count -1 give 3. An
// explicit count is returned as it came, without being held to the number of tabs.
int CElemLogiqueRTF_Tabulation::nGetNbCaract(int nPremier, int nNombre) {
    if (nPremier == 0 && nNombre == -1) return m_nNbTabulations;
    // To the end of the element from elsewhere: what is left, never a negative count.
    if (nNombre == -1) return nPremier >= 0 && nPremier < m_nNbTabulations ? m_nNbTabulations - nPremier : 0;
    return nNombre;
}

void CElemLogiqueRTF_Tabulation::vAjouteTaquet(int nTwips) {
    // A list others share grows at its end in place: each reads no further than its own.
    if (!m_pTaquets || m_pTaquets->nGetNombre() != m_nTaquets) {
        auto p = std::make_shared<CTTableau<int>>(20);
        for (int n : tabGetTaquets()) p->vAjoute(n);
        m_pTaquets = std::move(p);
    }
    m_pTaquets->vAjoute(nTwips);
    m_nTaquets = m_pTaquets->nGetNombre();
}

void CElemLogiqueRTF_Tabulation::vSetNbTabulations(int n) {
    m_nNbTabulations = n < 0 ? 0 : n;
    // Emptied before reserving, because vReserve keeps the old text on failure; this way a null
    // buffer below can only mean that no block was obtained.
    m_sTexte.vVide();
    vTexteChange();
    m_sTexte.vReserve(m_nNbTabulations);
    char16_t* p = m_sTexte.pszBuffer();
    if (p == nullptr) {
        if (m_nNbTabulations > 0) m_nNbTabulations = 0; // no room for the text: no tabs
        return;
    }
    for (int i = 0; i < m_nNbTabulations; i++) p[i] = u'\t';
    p[m_nNbTabulations] = 0;
    // Called again because the tabs were written straight into the buffer after the first call.
    // That first call covers the early return, where the text stays empty.
    vTexteChange();
}

// ---- CElemLogiqueRTF_SautDePage

CElemLogiqueRTF_SautDePage::CElemLogiqueRTF_SautDePage(CDocumentRTF* pDocument) : CElemLogiqueRTF_Texte(pDocument) {
    // Holding a line break as its text lets the inherited methods treat the page break as one:
    // nGetAlignement gives 0 and bQueSautsDeLigne gives 1.
    m_sTexte.vAffecte(u"\n");
    vTexteChange();
}

// ---- CElemLogiqueRTF_Image

CElemLogiqueRTF_Image::~CElemLogiqueRTF_Image() {
    if (m_pImage != nullptr) m_pImage->vRelease();
}

IImage* CElemLogiqueRTF_Image::pGetObjetImage() const {
    // The caller gets a reference of its own and must release it, so the picture survives even if
    // vSetImage replaces it meanwhile.
    if (m_pImage != nullptr) m_pImage->vAddRef();
    return m_pImage;
}

int CElemLogiqueRTF_Image::nGetEspaceAvant(IDestinationParseur* pDestination, int, int) {
    // The range is ignored because a picture is placed whole, unlike text, where the space goes to
    // the first portion alone.
    return nVertical(pDestination, stGetFormatParagraphe().dySpaceBefore);
}

// Joins hexadecimal digits two by two, the high half first, and skips other characters even inside
// a pair: "4 A" gives the byte 0x4A. A last digit without a partner is dropped. pOctets needs room
// for nTexte / 2 bytes, the most the text can yield.
int CElemLogiqueRTF_Image::nDecodeHexa(const char* pszHexa, int nTexte, BYTE* pOctets) {
    if (pszHexa == nullptr || pOctets == nullptr) return 0;
    int nOctets = 0;
    int nChiffres = 0;
    BYTE byHaut = 0;
    for (int i = 0; i < nTexte && pszHexa[i] != 0; i++) {
        const char c = pszHexa[i];
        int v;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            v = c - 'A' + 10;
        else
            continue;
        if (nChiffres == 0) {
            byHaut = static_cast<BYTE>(v);
            nChiffres = 1;
        } else {
            pOctets[nOctets++] = static_cast<BYTE>((byHaut << 4) | v);
            nChiffres = 0;
        }
    }
    return nOctets;
}

void CElemLogiqueRTF_Image::vSetImage(int nLargeur, int nHauteur, const char* pszHexa, int nTexte,
                                      DWORD nPositionBasse, DWORD nPositionHaute) {
    // Size and source position are recorded before any decoding, so they are available even when
    // the picture cannot be loaded.
    m_nLargeurBut = nLargeur;
    m_nHauteurBut = nHauteur;
    // The halves are joined unsigned, so the low one is not sign-extended over the high one: high
    // 1 and low 16 give 0x100000010.
    m_nPositionSource = static_cast<int64_t>((uint64_t(nPositionHaute) << 32) | nPositionBasse);
    m_nLongueurHexa = nTexte > 0 ? nTexte - 1 : 0;
    // The former bytes and picture go before the first early return, so a failed call leaves the
    // element without a picture instead of with the previous one.
    m_clDonnees.vAffecte(nullptr, 0);
    if (m_pImage != nullptr) m_pImage->vRelease();
    m_pImage = nullptr;
    if (pszHexa == nullptr || nTexte <= 1) return;
    CSimpleBuffer clTampon;
    clTampon.vRedimensionne(nTexte / 2);
    if (clTampon.pGetDonnees() == nullptr) return;
    const int nOctets = nDecodeHexa(pszHexa, nTexte, static_cast<BYTE*>(clTampon.pGetDonnees()));
    m_clDonnees.vAffecte(clTampon.pGetDonnees(), nOctets);
    if (m_clDonnees.nGetTaille() == 0) return;
    m_pImage = pCreeImage(nullptr);
    if (m_pImage == nullptr) return;
    _CXErrorModule5 clErreur;
    // On failure the picture is released but m_clDonnees stays, so vGetDonnees can still deliver
    // the decoded bytes while pGetObjetImage answers null.
    if (!m_pImage->bCharge(&m_clDonnees, kFormatImageMemoire, &clErreur)) {
        m_pImage->vRelease();
        m_pImage = nullptr;
    }
}

void CElemLogiqueRTF_Image::vGetDonnees(CSimpleBuffer* pSortie) const {
    if (pSortie != nullptr) pSortie->vAffecte(m_clDonnees.pGetDonnees(), m_clDonnees.nGetTaille());
}

// ---- CElemLogiqueRTF_Bookmark

CElemLogiqueRTF_Bookmark::CElemLogiqueRTF_Bookmark(CDocumentRTF* pDocument, int bDebut, const char16_t* pszNom)
    : CElemLogiqueRTF(pDocument), m_bDebut(bDebut != 0 ? 1 : 0) {
    m_sNom.nAffecte(pszNom != nullptr ? pszNom : u"");
}

eMISEENPAGE CElemLogiqueRTF_Bookmark::nMiseEnPage(STContexteMiseEnPageRtf*, STTailleElementRtf*, int* pnConsomme) {
    // A bookmark takes up no characters. Writing 0 keeps the caller from advancing by whatever the
    // variable held before.
    if (pnConsomme != nullptr) *pnConsomme = 0;
    return kMepRien;
}

// ---- CElemLogiqueRTF_Paragraphe

CElemLogiqueRTF_Paragraphe::CElemLogiqueRTF_Paragraphe(CDocumentRTF* pDocument, int nNumero)
    : CElemLogiqueRTF_AvecStyleBase(pDocument), m_nNumero(nNumero) {
    // One reference for the document, one for the visitor's paragraph list.
    nAddRef();
}

eMISEENPAGE CElemLogiqueRTF_Paragraphe::nMiseEnPage(STContexteMiseEnPageRtf*, STTailleElementRtf*, int*) {
    // Takes no part in layout by itself and leaves the output arguments untouched, so what the
    // caller put in them stands.
    return kMepRien;
}
