/*
 * Turns a walked HTML tree into plain text, gathered in one growing UTF-16 buffer that
 * vGetResultat trims and hands over. For an element it enters, bEntreBalise writes the breaks and
 * pushes a frame holding the composed text-transform and the number of groups a derived writer
 * opened; vQuitteBalise pops it. In between, nVisiteTexte converts, transforms, prepares and
 * writes the texts, trying first to do so inside the output buffer. Two state bits, a held blank
 * and a line start, link one write to the next, so the order of writes matters. A META changes the
 * source page for the texts visited after it.
 */
#include "html/ecrivain_texte.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdint>
#include <new>
#include <typeinfo>

#include "foundation/texte.h"
#include "html/entites.h"
#include "platform/win/codepage.h"

namespace {

char16_t wcMinusculeAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// Equal to an ASCII lower-case text without regard to ASCII case.
bool bEgalSansCasseAscii(const char16_t* psz, const char* pszMinuscules) {
    // The terminators are compared like letters, so a text that is only a prefix of the other
    // fails at the shorter one's 0.
    for (;; psz++, pszMinuscules++) {
        const char16_t c = wcMinusculeAscii(*psz);
        if (c != char16_t(static_cast<unsigned char>(*pszMinuscules))) return false;
        if (c == 0) return true;
    }
}

// Begins with an ASCII lower-case text without regard to ASCII case.
bool bCommenceSansCasseAscii(const char16_t* psz, const char* pszMinuscules) {
    // A text shorter than the prefix stops here too: its terminator differs from the letter
    // expected, so nothing is read past it.
    for (; *pszMinuscules != 0; psz++, pszMinuscules++)
        if (wcMinusculeAscii(*psz) != char16_t(static_cast<unsigned char>(*pszMinuscules))) return false;
    return true;
}

// The names must stay in lower case, as only the text read from the page is folded before the
// comparison.
struct stCHARSET {
    const char* pszNom; // lower case
    int nCodePage;
};

// The charset names a META Content-Type may give, compared without regard to ASCII case.
constexpr stCHARSET kCharsets[] = {
    {"utf8", 65001},         {"utf-8", 65001},       {"utf 8", 65001},       {"iso-8859-1", 1252},
    {"iso-latin-1", 1252},   {"iso latin 1", 1252},  {"iso-8859-2", 1250},   {"iso-latin-2", 1250},
    {"iso-latin 2", 1250},   {"iso-8859-3", 1254},   {"iso-8859-4", 1257},   {"iso-8859-5", 1251},
    {"koi8r", 1251},         {"koi8-r", 1251},       {"koi8 r", 1251},       {"iso-8859-6", 1256},
    {"iso-8859-7", 1253},    {"iso-8859-8", 1255},   {"iso-2022-jp", 932},   {"shift_jis", 932},
    {"euc-jp", 932},         {"big5", 950},          {"gb2312", 936},        {"gb-2312", 936},
    {"gb 2312", 936},        {"viscii", 1258},
};
// Makes a change in the number of rows a deliberate one: the count here has to follow the table.
static_assert(sizeof(kCharsets) / sizeof(kCharsets[0]) == 26);

// The whole name must match, so callers strip the blanks around it first. An unknown name gives
// -1, which vFixeCodePageMeta ignores.
int nCodePageCharset(const char16_t* psz) {
    for (const stCHARSET& c : kCharsets)
        if (bEgalSansCasseAscii(psz, c.pszNom)) return c.nCodePage;
    return -1;
}

// A character the RTF writer escapes.
bool bEchappeRTF(const char16_t* p, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (p[i] == u'\\' || p[i] == u'{' || p[i] == u'}') return true;
    return false;
}

} // namespace

// --- CTamponW ---

void CTamponW::vPrend(size_t nCapacite, bool bExige) {
    // When the reservation fails and bExige is false, m_p and m_nCapacite keep their values and
    // the buffer goes on with the room it had.
    if (m_sBloc.nReserve(int(nCapacite)) != 0) {
        if (bExige) throw std::bad_alloc();
        return;
    }
    // The reservation may move the block, so the pointer and the capacity are read again together.
    // Pointers taken into the buffer earlier are no longer valid after this.
    m_p = m_sBloc.pszBloc();
    m_nCapacite = size_t(m_sBloc.nCapacite());
}

// Makes room for nAjout more units by doubling, so that many small additions cost few
// reallocations. With a capacity of 256, a length of 250 and 300 units to add, 550 are needed: 256
// becomes 512, then 1024.
void CTamponW::vAgrandit(size_t nAjout) {
    // Within what a runtime string can take.
    constexpr size_t kMax = size_t(CXYStringW::kMaxUnites) - 1;
    // Written as a subtraction so that the sum cannot overflow. Once it passes, length plus
    // addition is at most kMax, and the cut to kMax below still leaves enough room.
    if (nAjout > kMax || m_nLongueur > kMax - nAjout) throw std::bad_alloc();
    size_t nCapacite = m_nCapacite < 256 ? 256 : m_nCapacite;
    while (nCapacite < m_nLongueur + nAjout) nCapacite *= 2;
    if (nCapacite > kMax) nCapacite = kMax;
    vPrend(nCapacite, true);
}

// A hint only: a size already covered, a size too large for a string or a failed reservation
// leaves the buffer as it is, and later additions grow it as usual.
void CTamponW::vPrevoit(size_t n) {
    if (n <= m_nCapacite || n > size_t(CXYStringW::kMaxUnites) - 1) return;
    vPrend(n, false);
}

// Gives units [nDebut, nFin) to *psSortie and empties the buffer, whichever way is taken. Normally
// the block itself moves, which saves a copy. A text filling less than half of a block of 524288
// units or more is copied instead: 100000 units in a block of 1048576 would otherwise keep the
// whole block alive.
void CTamponW::vCede(CXYStringW* psSortie, size_t nDebut, size_t nFin) {
    const size_t n = nFin > nDebut ? nFin - nDebut : 0;
    if (n == 0) {
        psSortie->vVide();
    } else if (n < m_nCapacite / 2 && m_nCapacite >= (size_t(1) << 19)) {
        // Much room left over: a block of the text's own size.
        psSortie->vVide();
        if (psSortie->nAffecteN(m_p + nDebut, int(n)) != 0) throw std::bad_alloc();
    } else {
        // The kept range must start at the block's first unit before the block is given away;
        // source and target can overlap, hence memmove.
        if (nDebut > 0) std::memmove(m_p, m_p + nDebut, n * sizeof(char16_t));
        m_sBloc.vFixeLongueur(int(n));
        *psSortie = std::move(m_sBloc);
    }
    // The members are reset in step: a stale m_p or capacity would let the next addition write
    // into a block that now belongs to the caller.
    m_sBloc.vVide();
    m_p = nullptr;
    m_nLongueur = m_nCapacite = 0;
}

void CTamponW::vAjouteAscii(const char* psz) {
    size_t n = 0;
    while (psz[n] != 0) n++;
    vAjouteAscii(psz, n);
}

// Digits are produced from the last to the first, filling the array from its end. For -120, '0',
// '2' and '1' go to places 23, 22 and 21, the sign to 20, and the 4 units from there are added.
void CTamponW::vAjouteEntier(int64_t n) {
    char16_t sz[24];
    int i = 24;
    // Negating in unsigned arithmetic also works for the smallest int64_t, whose opposite does not
    // fit the signed type. The 24 places hold the longest result, 19 digits and a sign.
    uint64_t u = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    // The test comes after the first digit so that zero gives "0" and not an empty text.
    do {
        sz[--i] = char16_t(u'0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) sz[--i] = u'-';
    vAjoute(sz + i, size_t(24 - i));
}

// --- CHtmlVersTexteVisiteur ---

CHtmlVersTexteVisiteur::CHtmlVersTexteVisiteur(int nCodePageSource, int nCodePageCible, int nMode, DWORD dwOptions)
    : m_sIndentation(u"\t"), m_nCodePageSource(nCodePageSource), m_nCodePageCible(nCodePageCible), m_nMode(nMode),
      m_dwOptions(dwOptions), m_bMemePage(nCodePageReel(nCodePageSource) == nCodePageReel(nCodePageCible)) {}

// Several tree codes share B_AUTRE through the default; a tag that needs its own treatment here
// must have a case of its own. EM, STRONG, S and FACE are reached only by their name, through
// CODE_AUTRE.
CHtmlVersTexteVisiteur::eBALISE CHtmlVersTexteVisiteur::nBalise(const CHtmlBalise* pBalise) {
    // The tree's code first; the few names it has no code for by their text.
    switch (pBalise->nGetCode()) {
    case CODE_AUTRE: return nBalise(pBalise->psGetNom());
    case CODE_HEAD: return B_HEAD;
    case CODE_STYLE: return B_STYLE;
    case CODE_PRE: return B_PRE;
    case CODE_TEXTAREA: return B_TEXTAREA;
    case CODE_BLOCKQUOTE: return B_BLOCKQUOTE;
    case CODE_SCRIPT: return B_SCRIPT;
    case CODE_UL: return B_UL;
    case CODE_OL: return B_OL;
    case CODE_TD: return B_TD;
    case CODE_A: return B_A;
    case CODE_IMG: return B_IMG;
    case CODE_DD: return B_DD;
    case CODE_P: return B_P;
    case CODE_B: return B_B;
    case CODE_I: return B_I;
    case CODE_U: return B_U;
    case CODE_LI: return B_LI;
    case CODE_FONT: return B_FONT;
    case CODE_SPAN: return B_SPAN;
    case CODE_DIV: return B_DIV;
    case CODE_H1: return B_H1;
    case CODE_H2: return B_H2;
    case CODE_H3: return B_H3;
    case CODE_H4: return B_H4;
    case CODE_H5: return B_H5;
    case CODE_H6: return B_H6;
    case CODE_TABLE: return B_TABLE;
    default: return B_AUTRE;
    }
}

// The first letter selects the few names worth comparing. Names are expected in upper case: a
// lower-case first letter ends in B_AUTRE.
CHtmlVersTexteVisiteur::eBALISE CHtmlVersTexteVisiteur::nBalise(const char16_t* p) {
    switch (p[0]) {
    case u'A':
        if (p[1] == 0) return B_A;
        break;
    case u'B':
        if (p[1] == 0) return B_B;
        if (bEgalW(p, u"BLOCKQUOTE")) return B_BLOCKQUOTE;
        break;
    case u'D':
        if (bEgalW(p, u"DIV")) return B_DIV;
        if (bEgalW(p, u"DD")) return B_DD;
        break;
    case u'E':
        if (bEgalW(p, u"EM")) return B_EM;
        break;
    case u'F':
        if (bEgalW(p, u"FONT")) return B_FONT;
        if (bEgalW(p, u"FACE")) return B_FACE;
        break;
    case u'H':
        // B_H1 to B_H6 must stay consecutive in the enumeration: "H3" gives B_H1 + 2. The digit is
        // tested before p[2] is read, so a name of one letter is not read past its end.
        if (p[1] >= u'1' && p[1] <= u'6' && p[2] == 0) return eBALISE(B_H1 + (p[1] - u'1'));
        if (bEgalW(p, u"HEAD")) return B_HEAD;
        break;
    case u'I':
        if (p[1] == 0) return B_I;
        if (bEgalW(p, u"IMG")) return B_IMG;
        break;
    case u'L':
        if (bEgalW(p, u"LI")) return B_LI;
        break;
    case u'O':
        if (bEgalW(p, u"OL")) return B_OL;
        break;
    case u'P':
        if (p[1] == 0) return B_P;
        if (bEgalW(p, u"PRE")) return B_PRE;
        break;
    case u'S':
        if (p[1] == 0) return B_S;
        if (bEgalW(p, u"SPAN")) return B_SPAN;
        if (bEgalW(p, u"STRONG")) return B_STRONG;
        if (bEgalW(p, u"STYLE")) return B_STYLE;
        if (bEgalW(p, u"SCRIPT")) return B_SCRIPT;
        break;
    case u'T':
        if (bEgalW(p, u"TD")) return B_TD;
        if (bEgalW(p, u"TABLE")) return B_TABLE;
        if (bEgalW(p, u"TEXTAREA")) return B_TEXTAREA;
        break;
    case u'U':
        if (p[1] == 0) return B_U;
        if (bEgalW(p, u"UL")) return B_UL;
        break;
    default:
        break;
    }
    return B_AUTRE;
}

// White space is trimmed at both ends, except the no-break space U+00A0, which the page asked for.
// The buffer is given away, so a second call without new writes yields an empty text.
void CHtmlVersTexteVisiteur::vGetResultat(CXYStringW* psSortie) {
    if (psSortie == nullptr) return;
    const char16_t* p = m_clSortie.pDonnees();
    size_t nDebut = 0, nFin = m_clSortie.nLongueur();
    auto bRogne = [](char16_t c) { return c != 0xA0 && bEstEspaceW(c); };
    while (nDebut < nFin && bRogne(p[nDebut])) nDebut++;
    while (nFin > nDebut && bRogne(p[nFin - 1])) nFin--;
    m_clSortie.vCede(psSortie, nDebut, nFin);
}

// Bit 1 of nFlags ends the line-start state and bit 2 drops the held blank without writing it.
// That is how a blank before a line break disappears: the break is written with 3. An empty write
// changes neither state.
void CHtmlVersTexteVisiteur::vEcrit(const char16_t* p, size_t n, int nFlags) {
    if (n == 0) return;
    m_clSortie.vAjoute(p, n);
    if (nFlags & 2) m_dwEtat &= ~kEtatBlancEnAttente;
    if (nFlags & 1) m_dwEtat &= ~kEtatDebutLigne;
}

void CHtmlVersTexteVisiteur::vEcrit(const char16_t* psz, int nFlags) {
    size_t n = 0;
    while (psz[n] != 0) n++;
    vEcrit(psz, n, nFlags);
}

// Expects blanks already collapsed, so at most one stands at each end. A final blank is held back,
// not written, until the next text shows whether it is needed: "a " then "b" writes "a", then " "
// and "b". With "a " then " b", the second text's own blank serves and no other is added.
void CHtmlVersTexteVisiteur::vEcritTexte(const char16_t* p, size_t n, BOOL bNormalise) {
    if (n == 0) return;
    if (bNormalise) {
        if ((m_dwEtat & kEtatBlancEnAttente) != 0 && p[0] != u' ') vEcrit(u" ", 1, 0);
        if ((m_dwEtat & kEtatDebutLigne) != 0 && (m_nMode & kModeTexteBlancsDebut) == 0 && p[0] == u' ') p++, n--;
        // A lone blank at a line start vanishes here, before the state changes, so the next text
        // still finds itself at the line start.
        if (n == 0) return;
        if (p[n - 1] == u' ') {
            vEcrit(p, n - 1, 0);
            m_dwEtat |= kEtatBlancEnAttente;
        } else {
            vEcrit(p, n, 0);
            m_dwEtat &= ~kEtatBlancEnAttente;
        }
    } else {
        vEcrit(p, n, 0);
    }
    m_dwEtat &= ~kEtatDebutLigne;
}

// bSaut goes in as "at a line start" and comes back as the state after the tag. In compact mode
// the two breaks of a P become one.
void CHtmlVersTexteVisiteur::vEcritSautsBaliseRegles(CHtmlBalise* pBalise) {
    BOOL bSaut = (m_dwEtat & kEtatDebutLigne) != 0;
    int nSauts = pBalise->vGetTypeSaut(&bSaut, m_nMode);
    if ((m_nMode & kModeTexteCompact) != 0 && nSauts == 2 && pBalise->nGetCode() == CODE_P) nSauts = 1;
    // Only asked when breaks follow: the answer serves nothing else.
    BOOL bFin = FALSE;
    if (nSauts != 0 && m_bFinDeBlocLu) bFin = pBalise->bFinDeBloc() == 1 || pBalise->bSautRedondant() == 1;
    vEcritSauts(nSauts, bFin);
    // Set after vEcritSauts because its writes clear the line-start bit; done earlier, the answer
    // of vGetTypeSaut would be lost.
    if (bSaut)
        m_dwEtat |= kEtatDebutLigne;
    else
        m_dwEtat &= ~kEtatDebutLigne;
}

// Takes back the levels added by the DD tags since the last break, so that their indentation does
// not outlive the line they began.
void CHtmlVersTexteVisiteur::vAppliqueDD() {
    m_nNiveauListe -= m_nNombreDD;
    m_nNombreDD = 0;
}

// The cap bounds the output for deeply nested lists; a zero or negative level writes nothing.
void CHtmlVersTexteVisiteur::vEcritIndentation(const char16_t* psz, int n) {
    if (n > kNiveauMaxIndentation) n = kNiveauMaxIndentation;
    for (int i = 0; i < n; i++) vEcrit(psz, 3);
}

void CHtmlVersTexteVisiteur::vEcritSauts(int nSauts, BOOL bFinDeBloc) {
    (void)bFinDeBloc;
    // Without a break the DD levels stay in force, as the line they belong to goes on.
    if (nSauts <= 0) return;
    // Must come before the indentation below, which would otherwise still count the finished DD
    // tags.
    vAppliqueDD();
    for (int i = 0; i < nSauts; i++) vEcrit(u"\r\n", 2, 3);
    vEcritIndentation(u"\t", m_nNiveauListe);
}

// Puts the list's indentation after each CR LF inside a text: at level 2, "a\r\nb" becomes
// "a\r\n\t\tb". A CR or LF standing alone is copied unchanged.
void CHtmlVersTexteVisiteur::vPrepareTexte(CTString& clTexte) {
    if (m_nNiveauListe <= 0 || clTexte.nCherche(u"\r\n") < 0) return;
    const int nTabs = m_nNiveauListe < kNiveauMaxIndentation ? m_nNiveauListe : kNiveauMaxIndentation;
    CTamponW cl;
    for (const char16_t* p = clTexte.pszGet(); *p != 0; p++) {
        cl.vAjouteCaractere(*p);
        if (p[0] == u'\r' && p[1] == u'\n') {
            cl.vAjouteCaractere(u'\n');
            p++;
            for (int i = 0; i < nTabs; i++) cl.vAjouteCaractere(u'\t');
        }
    }
    clTexte.vCopieN(cl.pDonnees(), int(cl.nLongueur()));
}

// --- visits ---

int CHtmlVersTexteVisiteur::nVisiteCommentaire(CHtmlCommentaire* pNoeud) {
    (void)pNoeud;
    return 0;
}

int CHtmlVersTexteVisiteur::nVisiteDoctype(CHtmlBaliseDoctype* pNoeud) {
    (void)pNoeud;
    return 0;
}

// Must answer true only when vPrepareTexte would leave the text as it is, since bEcritTexteNoeud
// skips the preparation on that word. An override of one calls for an override of the other.
bool CHtmlVersTexteVisiteur::bSansPreparation(const char16_t* p, size_t n) const {
    if (m_nNiveauListe <= 0) return true;
    // Written as i + 1 < n so that an empty text does not wrap around, as n - 1 would.
    for (size_t i = 0; i + 1 < n; i++)
        if (p[i] == u'\r' && p[i + 1] == u'\n') return false;
    return true;
}

// Builds the table that leads from a UTF-16 unit back to its byte in the ANSI page, for texts that
// were widened with the wrong page. m_nRelecture is negative before the first call, 0 when the
// table cannot be used and 1 when it can; each early return leaves 0.
void CHtmlVersTexteVisiteur::vPrepareRelecture() {
    m_nRelecture = 0;
    const int nAnsi = nCodePageReel(kCodePageAnsi);
    // Only these single-byte pages are handled: the table holds one byte for one unit, which a
    // double-byte page does not allow.
    if (nAnsi != 874 && (nAnsi < 1250 || nAnsi > 1258)) return;
    for (int c = 1; c < 256; c++) {
        const char cOctet = char(c);
        char16_t w = 0;
        // A byte without a character, or a character without a way back, gives up the whole table:
        // 0 in it means "no byte" and must not stand for a real one.
        if (MultiByteToWideChar(UINT(nAnsi), 0, &cOctet, 1, &w, 1) != 1 || w == 0) return;
        char cRetour = 0;
        if (WideCharToMultiByte(UINT(nAnsi), 0, &w, 1, &cRetour, 1, nullptr, nullptr) != 1 || cRetour == 0) return;
        // The high byte of the unit selects a block, numbered from 1 so that 0 means none. With
        // ANSI page 1252, byte 0x80 is U+20AC: block slot 0x20, place 0xAC, value 0x80. At most
        // 255 blocks can be made, which fits the uint8_t.
        uint8_t& nPage = m_anPagesInverses[w >> 8];
        if (nPage == 0) {
            m_tabInverses.emplace_back();
            m_tabInverses.back().fill(0);
            nPage = uint8_t(m_tabInverses.size());
        }
        m_tabInverses[nPage - 1][w & 0xFF] = static_cast<uint8_t>(cRetour);
    }
    // ASCII goes back as itself, eight units at a time.
    if (m_anPagesInverses[0] == 0) return;
    // The loops that read again copy units below 0x80 without the table, which is right only if
    // the table says the same.
    for (int c = 1; c < 0x80; c++)
        if (m_tabInverses[m_anPagesInverses[0] - 1][c] != c) return;
    m_nRelecture = 1;
}

bool CHtmlVersTexteVisiteur::bRelitUTF8(char16_t* d, size_t& n) const {
    // Each unit's byte, well-formed sequences decoded as they come, written over what they
    // were read from (never more units than bytes). Anything else is left to the decoder.
    auto nOctet = [this](char16_t c) -> uint32_t {
        const uint8_t nPage = m_anPagesInverses[c >> 8];
        return nPage == 0 ? 0 : m_tabInverses[nPage - 1][c & 0xFF];
    };
    // The writing place w never passes the reading place r, as a sequence of 2 or 3 bytes gives
    // one unit and one of 4 gives two. This is what allows the work in place.
    size_t r = 0, w = 0;
    while (r < n) {
#if defined(__SSE2__)
        if (r + 8 <= n) {
            // The eight units are loaded before any is stored, so an overlap of the two ranges
            // does no harm, and the store ends at or before r + 8.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + r));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128())) == 0xFFFF) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + w), v);
                r += 8;
                w += 8;
                continue;
            }
        }
#endif
        const char16_t c = d[r];
        if (c < 0x80) {
            d[w++] = c;
            r++;
            continue;
        }
        // Two units U+00C3 U+00A9, bytes C3 A9 in page 1252, become one: the head gives 3, then (3
        // << 6) | 0x29 is 0xE9, an e with acute accent.
        const stTETEUTF8 st = stTeteUTF8(nOctet(c));
        if (st.nLongueur < 2) return false;
        const size_t nLong = st.nLongueur;
        // The head sets its own range for the second byte, which is how UTF-8 excludes overlong
        // forms and surrogates; from the third byte on, the range is 80 to BF.
        uint32_t cp = st.nBits, lo = st.nMin, hi = st.nMax;
        if (n - r < nLong) return false;
        for (size_t k = 1; k < nLong; k++) {
            const uint32_t b = nOctet(d[r + k]);
            // A unit without a byte gives 0 and fails here as well. On failure n keeps its value
            // but the units may be partly rewritten, so the caller must drop them.
            if (b < lo || b > hi) return false;
            cp = (cp << 6) | (b & 0x3F);
            lo = 0x80;
            hi = 0xBF;
        }
        r += nLong;
        if (cp < 0x10000) {
            d[w++] = char16_t(cp);
        } else {
            cp -= 0x10000;
            // Above U+FFFF the character takes two units: U+1F600 less 0x10000 is 0xF600, giving
            // D83D and DE00.
            d[w++] = char16_t(0xD800 + (cp >> 10));
            d[w++] = char16_t(0xDC00 + (cp & 0x3FF));
        }
    }
    n = w;
    return true;
}

// Replaces n units at d by the same bytes read in the source page, n becoming the new length.
// False means the text must be converted the separate way, from the node's own text and not from
// d.
bool CHtmlVersTexteVisiteur::bRelit(char16_t* d, size_t& n) {
    // The table is built at the first text that needs it, so a walk whose two pages agree does not
    // pay for it.
    if (m_nRelecture < 0) vPrepareRelecture();
    if (m_nRelecture == 0 || n > size_t(INT32_MAX)) return false;
    // A text that bRelitUTF8 leaves half done goes the separate road.
    if (nCodePageReel(m_nCodePageSource) == kCodePageUTF8) return bRelitUTF8(d, n);
    // At least doubling keeps the number of reallocations low when texts grow little by little;
    // the bytes are kept from one text to the next.
    if (m_tabOctets.size() < n) m_tabOctets.resize(std::max(n, 2 * m_tabOctets.size()));
    char* o = m_tabOctets.data();
    size_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        if (i + 8 <= n) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128())) == 0xFFFF) {
                _mm_storel_epi64(reinterpret_cast<__m128i*>(o + i), _mm_packus_epi16(v, v));
                i += 8;
                continue;
            }
        }
#endif
        const char16_t c = d[i];
        const uint8_t nPage = m_anPagesInverses[c >> 8];
        if (nPage == 0) return false;
        const uint8_t b = m_tabInverses[nPage - 1][c & 0xFF];
        // The character does not exist in the ANSI page, so its byte is unknown. Nothing in d has
        // been changed at this point.
        if (b == 0) return false;
        o[i++] = char(b);
    }
    // No code page gives more units than bytes: the room the text had holds it.
    const int nFaits = MultiByteToWideChar(UINT(nCodePageReel(m_nCodePageSource)), 0, o, int(n), d, int(n));
    n = nFaits > 0 ? size_t(nFaits) : 0;
    return true;
}

bool CHtmlVersTexteVisiteur::bEcritTexteNoeud(const char16_t* pszTexte, BOOL bNormalise) {
    // As vConvertitTexte, vPrepareTexte and vEcritTexte, one after the other: the text is
    // copied (blanks collapsed) to the end of the output, decoded there, then the held blank
    // and the line start act on it in place.
    if (bNormalise) {
        // Blanks alone (the line ends between tags) collapse to one blank, which no
        // reference, reading again or preparation changes: only the held blank and the line
        // start act.
        const char16_t* q = pszTexte;
        while (*q == u' ' || *q == u'\t' || *q == u'\n' || *q == u'\r') q++;
        if (*q == 0 && q != pszTexte &&
            (m_bMemePage || (nCodePageReel(m_nCodePageSource) == kCodePageUTF8 && bSansPreparation(u" ", 1)))) {
            // The same outcome as vEcritTexte on a lone blank: dropped at a line start, held
            // elsewhere.
            if ((m_dwEtat & kEtatDebutLigne) != 0 && (m_nMode & kModeTexteBlancsDebut) == 0) return true;
            m_dwEtat = (m_dwEtat | kEtatBlancEnAttente) & ~kEtatDebutLigne;
            return true;
        }
    }
    const size_t n = size_t(nLongueurW(pszTexte));
    // Room for the blank before the text and the terminator.
    char16_t* const d = m_clSortie.pPlace(n + 2);
    // m counts the units kept at d. They lie past the end of the output and do not belong to it
    // until vAvance, so a return before that leaves the output's length unchanged.
    size_t m = 0;
    size_t nEt = SIZE_MAX; // where the first '&' went
    bool bEchappe = false; // the text may hold a character the RTF writer escapes
    if (bNormalise) {
        bool bBlanc = false;
        auto bBlancTexte = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
        size_t r = 0;
        while (r < n) {
#if defined(__SSE2__)
            // Eight units at a time, TAB, LF and CR as blanks, up to the first blank that
            // follows a blank.
            if (r + 8 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pszTexte + r));
                auto egal = [&v](char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
                const __m128i vBlanc = _mm_or_si128(_mm_or_si128(egal(u' '), egal(u'\t')), _mm_or_si128(egal(u'\n'), egal(u'\r')));
                const unsigned nBlanc = unsigned(_mm_movemask_epi8(vBlanc)); // two bits a unit
                // Marks a blank followed by another. For "a  bcdef", nBlanc is 0x3C and nPaires
                // 0x4, so nLong is 2: "a " is kept and the second blank is left to the next turn.
                const unsigned nPaires = nBlanc & (nBlanc >> 2) & 0x5555u;
                unsigned nLong = nPaires != 0 ? unsigned(__builtin_ctz(nPaires)) / 2 + 1 : 8u;
                // The first unit is a blank that follows a kept blank: nothing can be taken from
                // this block, and the loop by single units below swallows the run.
                if ((nBlanc & 1u) != 0 && bBlanc) nLong = 0;
                if (nLong > 0) {
                    const __m128i vSortie = _mm_or_si128(_mm_andnot_si128(vBlanc, v), _mm_and_si128(vBlanc, _mm_set1_epi16(short(u' '))));
                    // Eight units are stored even when fewer count. As m is at most r and r + 8 at
                    // most n, this stays within the reserved room, and what is in excess is
                    // overwritten or cut off later.
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + m), vSortie);
                    // Ignores a '&' beyond the units kept in this turn; it will be seen when its
                    // own units are taken.
                    const unsigned nGarde = nLong == 8 ? 0xFFFFu : (1u << (2 * nLong)) - 1;
                    const unsigned nEtBloc = unsigned(_mm_movemask_epi8(egal(u'&'))) & nGarde;
                    if (nEtBloc != 0 && nEt == SIZE_MAX) nEt = m + size_t(__builtin_ctz(nEtBloc)) / 2;
                    // The upper of the two bits of the last kept unit tells whether it was a
                    // blank, for the next turn to know.
                    bBlanc = ((nBlanc >> (2 * nLong - 1)) & 1u) != 0;
                    m += nLong;
                    r += nLong;
                    continue;
                }
            }
#endif
            // One unit; the blanks after a blank go with it.
            char16_t c = pszTexte[r++];
            if (bBlancTexte(c)) {
                const bool bApres = bBlanc;
                while (r < n && bBlancTexte(pszTexte[r])) r++;
                // A run that follows a written blank adds nothing; any other run is written as one
                // U+0020, whatever blanks it was made of.
                bBlanc = true;
                if (bApres) continue;
                c = u' ';
            } else {
                bBlanc = false;
                if (c == u'&' && nEt == SIZE_MAX) nEt = m;
            }
            d[m++] = c;
        }
    } else {
        // Raw text keeps its blanks and line ends. Neither references nor characters to escape
        // were looked for, so both flags are set to have the later steps check.
        std::memcpy(d, pszTexte, n * sizeof(char16_t));
        m = n;
        nEt = 0;
        bEchappe = true;
    }
    d[m] = 0;
    if (!m_bMemePage) {
        // The flags above were found in the units before they are read again.
        if (!bRelit(d, m)) return false;
        // Reading again may have shortened the text, so the terminator is put back at its new end
        // before the references are decoded.
        d[m] = 0;
        // Read again as UTF-8, only a '&' gives a '&': without one before, none is decoded.
        if (nEt != SIZE_MAX || nCodePageReel(m_nCodePageSource) != kCodePageUTF8)
            m = nDecodeEntitesHTML(d, m, m_nCodePageSource, m_nCodePageCible);
        bEchappe = true;
    } else if (nEt != SIZE_MAX) {
        m = nDecodeEntitesHTML(d, m, m_nCodePageSource, m_nCodePageCible);
        bEchappe = true;
    }
    if (m == 0) return true;
    // Without references, a collapsed text keeps no line end; only the RTF escapes remain.
    // Blanks collapsed, only the RTF escapes remain to be looked for, and only when the
    // preparation would act (it is a pure test, asked first as it is the cheaper one here).
    if (!bSansPreparation(d, m) && (bEchappe || !bNormalise || bEchappeRTF(d, m))) {
        // The copy must be made first: vEcritTexte adds at the end of the output, exactly where d
        // lies.
        m_sTexte.vCopieN(d, int(m));
        vPrepareTexte(m_sTexte);
        vEcritTexte(m_sTexte.pszGet(), size_t(m_sTexte.nLongueur()), bNormalise);
        return true;
    }
    if (!bNormalise) {
        m_clSortie.vAvance(m);
        m_dwEtat &= ~kEtatDebutLigne;
        return true;
    }
    char16_t* t = d;
    // From here on, the blank rules of vEcritTexte are applied by moving the units already in
    // place; the two must stay in agreement. The shift to the right uses one of the two extra
    // units reserved above.
    if ((m_dwEtat & kEtatBlancEnAttente) != 0 && t[0] != u' ') {
        std::memmove(t + 1, t, m * sizeof(char16_t));
        *t++ = u' ';
    } else if ((m_dwEtat & kEtatDebutLigne) != 0 && (m_nMode & kModeTexteBlancsDebut) == 0 && t[0] == u' ') {
        // A lone blank at a line start: nothing is added and the line start remains.
        if (--m == 0) return true;
        std::memmove(t, t + 1, m * sizeof(char16_t));
    }
    if (t[m - 1] == u' ') {
        m--;
        m_dwEtat |= kEtatBlancEnAttente;
    } else {
        m_dwEtat &= ~kEtatBlancEnAttente;
    }
    // t - d is 1 when the held blank was put before the text and 0 otherwise; a final blank is
    // left out of m and so not added.
    m_clSortie.vAvance(size_t(t - d) + m);
    m_dwEtat &= ~kEtatDebutLigne;
    return true;
}

// The shortcut handles only texts without a text-transform. When it answers false it has added
// nothing to the output, and the steps below start again from the node's text.
int CHtmlVersTexteVisiteur::nVisiteTexte(CHtmlTexte* pNoeud) {
    CHtmlBaliseOuvrante* pParent = pNoeud->pGetParent();
    // The content of form controls and scripts is not part of the text.
    if (pParent != nullptr && (pParent->bEstControle() || pParent->nGetCode() == CODE_SCRIPT)) return 0;
    const BOOL bNormalise = m_pElementBrut == nullptr;
    if (m_bTexteEnPlace && (m_bMemePage || m_nRelecture != 0) && (m_tabCadres.empty() || m_tabCadres.back().nTransforme == T_AUCUNE) &&
        bEcritTexteNoeud(pNoeud->psGetNom(), bNormalise))
        return 0;
    pNoeud->vConvertitTexte(m_sTexte, bNormalise, m_nCodePageSource, m_nCodePageCible);
    if (m_sTexte.bVide()) return 0;
    // The parent's frame holds the text-transform of all the ancestors.
    if (!m_tabCadres.empty()) vTransforme(m_sTexte, m_tabCadres.back().nTransforme);
    // Comes after the transform: an override may put escapes into the text, and a change of case
    // applied to them could damage them.
    vPrepareTexte(m_sTexte);
    vEcritTexte(m_sTexte.pszGet(), size_t(m_sTexte.nLongueur()), bNormalise);
    return 0;
}

int CHtmlVersTexteVisiteur::nVisiteBaliseSolitaire(CHtmlBaliseSolitaire* pNoeud) {
    const eBALISE nNom = nBalise(pNoeud);
    // A page without HEAD often declares its encoding in a META of the body.
    if (pNoeud->nGetCode() == CODE_META) bLitMetaBalise(pNoeud, false);
    // In compact mode an image leaves three blanks, which keeps the words on either side of it
    // apart.
    if ((m_nMode & kModeTexteCompact) != 0 && nNom == B_IMG) vEcrit(u"   ", 3, 3);
    vEcritSautsBalise(pNoeud);
    // The breaks above come first, since they take back the level of an earlier DD. Two DD tags in
    // a row, each with a break, thus both stand at level 1 and do not nest.
    if (nNom == B_DD) {
        vEcrit(u"\t", 1, 3);
        m_nNiveauListe++;
        m_nNombreDD++;
    }
    return 0;
}

int CHtmlVersTexteVisiteur::nVisiteBaliseFermante(CHtmlBaliseFermante* pNoeud) {
    const eBALISE nNom = nBalise(pNoeud);
    // Raw mode ends only with the element that began it: a closing tag nested in a PRE does not
    // restore the collapsing of blanks for the rest.
    if (m_pElementBrut != nullptr && m_pElementBrut == pNoeud->pGetParent() && bBaliseBrute(nNom)) m_pElementBrut = nullptr;
    // Lowered before the breaks are written, so that the line after the list takes the outer
    // indentation.
    if (m_nNiveauListe > 0 && (nNom == B_UL || nNom == B_OL)) m_nNiveauListe--;
    if ((m_nMode & kModeTexteCompact) != 0 && nNom == B_A) vEcrit(u" ", 1, 3);
    vTraiteFermante(pNoeud, nNom);
    vEcritSautsBalise(pNoeud);
    return 0;
}

BOOL CHtmlVersTexteVisiteur::bEntreBalise(CHtmlBaliseOuvrante* pBalise) {
    if (pBalise->nType() == HTML_RACINE) {
        // Another tree may hold other lists where the last one's were.
        if (!m_tabMemoTransforme.empty()) m_tabMemoTransforme.assign(kPlacesMemoTransforme, stMEMOTRANSFORME{});
        // The base writer makes no use of bFinDeBloc in vEcritSauts, so the questions behind it
        // are asked only for a derived class.
        m_bFinDeBlocLu = typeid(*this) != typeid(CHtmlVersTexteVisiteur);
        m_tabCadres.push_back({nOuvreRacine(), T_AUCUNE});
        return TRUE;
    }
    const eBALISE nNom = nBalise(pBalise);
    // These elements are read only for META and push no frame, so vQuitteBalise must be called
    // only for elements that were answered TRUE.
    if (nNom == B_HEAD || nNom == B_STYLE) {
        vLitMeta(pBalise);
        return FALSE;
    }
    // Only the outermost raw element is remembered; one nested in it leaves the mark alone.
    if (m_pElementBrut == nullptr && bBaliseBrute(nNom)) m_pElementBrut = pBalise;
    const eTRANSFORME nExterieure = m_tabCadres.empty() ? T_AUCUNE : m_tabCadres.back().nTransforme;
    // Each frame holds the result for all its ancestors, so a text needs only the last frame.
    // Inside an upper-case DIV, a SPAN in lower case still gives T_MAJUSCULES.
    const eTRANSFORME nTransforme = nCompose(nExterieure, nTransformeListe(pBalise));
    const int nGroupes = nOuvreBalise(pBalise, nNom);
    m_tabCadres.push_back({nGroupes, nTransforme});
    return TRUE;
}

void CHtmlVersTexteVisiteur::vQuitteBalise(CHtmlBaliseOuvrante* pBalise) {
    (void)pBalise;
    if (m_tabCadres.empty()) return;
    // The frame's count closes exactly the groups that nOuvreBalise reported for this element,
    // which keeps a derived writer's groups balanced.
    const int nGroupes = m_tabCadres.back().nGroupes;
    m_tabCadres.pop_back();
    vFermeGroupes(nGroupes);
}

int CHtmlVersTexteVisiteur::nOuvreBalise(CHtmlBaliseOuvrante* pBalise, eBALISE nNom) {
    if (bDebutBalise(pBalise, nNom) && (nNom == B_UL || nNom == B_OL)) {
        // The break written by bDebutBalise was indented for the outer level, so the missing tab
        // is added here before the level rises. Later breaks in the list take it from
        // m_nNiveauListe.
        vEcrit(u"\t", 1, 3);
        m_nNiveauListe++;
    }
    return 0;
}

BOOL CHtmlVersTexteVisiteur::bDebutBalise(CHtmlBaliseOuvrante* pBalise, eBALISE nNom) {
    if (nNom == B_SCRIPT || pBalise->bEstControle()) return FALSE;
    // No break is written while the output is empty, so the text does not begin with blank lines.
    if (!m_clSortie.bVide()) vEcritSautsBalise(pBalise);
    // The separator goes between cells: a TD with no node before it gets none.
    if (nNom == B_TD && pBalise->pGetPrecedent() != nullptr) vEcrit(m_sIndentation.pszGet(), 3);
    return TRUE;
}

// Looks at direct children only and stops at the first META that names a charset.
void CHtmlVersTexteVisiteur::vLitMeta(CHtmlBaliseOuvrante* pBalise) {
    for (CHtmlElement* p = pBalise->pGetPremier(); p != nullptr; p = p->pGetSuivant()) {
        if (p->nType() != HTML_SOLITAIRE || static_cast<CHtmlBalise*>(p)->nGetCode() != CODE_META) continue;
        if (bLitMetaBalise(static_cast<CHtmlBalise*>(p), true)) return;
    }
}

// True means that a charset was declared, even one whose name is unknown and changes nothing. With
// bContentType false, only the CHARSET attribute counts.
bool CHtmlVersTexteVisiteur::bLitMetaBalise(const CHtmlBalise* pMeta, bool bContentType) {
    const CHtmlListeAttributs* pListe = pMeta->pGetAttributs();
    if (pListe == nullptr) return false;
    bool bMarque = false;
    const char16_t* pszContenu = nullptr;
    for (const CHtmlAttribut* a : *pListe) {
        if (bEgalW(a->pszNom, u"CHARSET") && a->pszValeur != nullptr) {
            // The HTML5 form names the charset alone.
            CTString sNom(a->pszValeur);
            vSupprimeEspacesW(sNom.pszBuffer());
            vFixeCodePageMeta(nCodePageCharset(sNom.pszGet()));
            return true;
        }
        if (bEgalW(a->pszNom, u"HTTP-EQUIV") && a->pszValeur != nullptr && bEgalSansCasseAscii(a->pszValeur, "content-type"))
            bMarque = true;
        else if (bEgalSansCasseAscii(a->pszNom, "content"))
            pszContenu = a->pszValeur;
    }
    // Decided after the loop because CONTENT may come before or after HTTP-EQUIV.
    if (!bContentType || !bMarque || pszContenu == nullptr || *pszContenu == 0) return false;
    CTStringArray tabMorceaux;
    // For "text/html; charset=ISO-8859-2" the second piece, once its blanks are removed, begins
    // with "charset="; the 8 characters of that prefix are skipped and the rest gives 1250.
    tabMorceaux.vDecoupe(pszContenu, u";");
    for (int i = 0; i < tabMorceaux.nGetNombre(); i++) {
        CTString* pMorceau = tabMorceaux.pGetElement(i);
        if (pMorceau == nullptr || pMorceau->bVide()) continue;
        vSupprimeEspacesW(pMorceau->pszBuffer());
        if (!bCommenceSansCasseAscii(pMorceau->pszGet(), "charset=")) continue;
        vFixeCodePageMeta(nCodePageCharset(pMorceau->pszGet() + 8));
        return true;
    }
    return false;
}

void CHtmlVersTexteVisiteur::vFixeCodePageMeta(int nCodePage) {
    // UTF-8 is accepted only when options were given. m_bMemePage is computed from the source page
    // and must be updated with it, or later texts would skip or undergo a conversion wrongly.
    if (nCodePage != -1 && (nCodePage != 65001 || m_dwOptions != 0)) {
        m_nCodePageSource = nCodePage;
        m_bMemePage = nCodePageReel(m_nCodePageSource) == nCodePageReel(m_nCodePageCible);
    }
}

// --- text-transform ---

CHtmlVersTexteVisiteur::eTRANSFORME CHtmlVersTexteVisiteur::nCompose(eTRANSFORME nExterieure, eTRANSFORME nInterieure) {
    // The inner transform runs first. Upper- and lower-case erase what ran before them,
    // capitalize after upper-case changes nothing, and capitalize after lower-case is the one
    // composition of two that stays.
    switch (nExterieure) {
    case T_AUCUNE:
        return nInterieure;
    case T_MAJUSCULES:
    case T_MINUSCULES:
    case T_MINUSCULES_CAPITALES:
        return nExterieure;
    case T_CAPITALES:
        if (nInterieure == T_MAJUSCULES) return T_MAJUSCULES;
        // Outer capitalize on inner lower-case: "HELLO" becomes "hello", then "Hello". Neither
        // transform alone gives this for mixed input.
        if (nInterieure == T_MINUSCULES || nInterieure == T_MINUSCULES_CAPITALES) return T_MINUSCULES_CAPITALES;
        return T_CAPITALES;
    }
    return nInterieure;
}

CHtmlVersTexteVisiteur::eTRANSFORME CHtmlVersTexteVisiteur::nTransformePropre(const CHtmlBalise* pBalise) {
    const CHtmlListeAttributs* pListe = pBalise->pGetAttributs();
    if (pListe == nullptr) return T_AUCUNE;
    eTRANSFORME n = T_AUCUNE;
    for (const CHtmlAttribut* a : *pListe) {
        if (a->pszValeur == nullptr || a->pszValeur[0] == 0 || !bEgalW(a->pszNom, u"STYLE")) continue;
        // Should several STYLE attributes be present, a later one is composed as the outer
        // transform.
        n = nCompose(nTransformeStyle(a->pszValeur), n);
    }
    return n;
}

// Remembers the answer by the address of the attribute list, which must therefore not change
// during the walk; bEntreBalise clears the memory at each root. Two lists that fall on the same
// slot replace one another, which costs a new computation but not a wrong answer.
CHtmlVersTexteVisiteur::eTRANSFORME CHtmlVersTexteVisiteur::nTransformeListe(const CHtmlBalise* pBalise) {
    const CHtmlListeAttributs* pListe = pBalise->pGetAttributs();
    if (pListe == nullptr) return T_AUCUNE;
    if (m_tabMemoTransforme.empty()) m_tabMemoTransforme.resize(kPlacesMemoTransforme);
    // The shift drops low address bits that alignment tends to keep equal; the top eight bits of
    // the product then choose the slot.
    const uint64_t h = (uint64_t(reinterpret_cast<uintptr_t>(pListe)) >> 3) * 0x9E3779B97F4A7C15ull;
    stMEMOTRANSFORME& m = m_tabMemoTransforme[size_t(h >> 56) % kPlacesMemoTransforme];
    if (m.pListe != pListe) {
        m.pListe = pListe;
        m.nTransforme = nTransformePropre(pBalise);
    }
    return m.nTransforme;
}

// The words are looked for in the whole text, in lower case, whatever property they belong to.
CHtmlVersTexteVisiteur::eTRANSFORME CHtmlVersTexteVisiteur::nTransformeStyle(const char16_t* psz) {
    // "uppercase" anywhere wins over "lowercase", which wins over "capitalize": one pass.
    bool bMinuscules = false, bCapitales = false;
    // False when "uppercase" starts at p.
    auto bRegarde = [&](const char16_t* p) {
        if (*p == u'u' && bCommenceParW(p, u"uppercase")) return false;
        if (*p == u'l' && !bMinuscules && bCommenceParW(p, u"lowercase")) bMinuscules = true;
        if (*p == u'c' && !bCapitales && bCommenceParW(p, u"capitalize")) bCapitales = true;
        return true;
    };
    const size_t n = size_t(nLongueurW(psz));
    size_t i = 0;
#if defined(__SSE2__)
    // Only the places of the three first letters are looked at.
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(psz + i));
        auto egal = [&v](char16_t c) { return _mm_cmpeq_epi16(v, _mm_set1_epi16(short(c))); };
        // Each unit gives two equal bits and the mask keeps one of them, so the position of a bit
        // halved is the unit's index. A word that runs past the block is still found, as the
        // comparison reads on in the text itself.
        unsigned nMasque = unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(egal(u'u'), egal(u'l')), egal(u'c')))) & 0x5555u;
        while (nMasque != 0) {
            if (!bRegarde(psz + i + size_t(__builtin_ctz(nMasque)) / 2)) return T_MAJUSCULES;
            nMasque &= nMasque - 1;
        }
    }
#endif
    // Takes what the blocks left, or the whole text without SSE2: of 20 units, places 16 to 19.
    for (; i < n; i++)
        if (!bRegarde(psz + i)) return T_MAJUSCULES;
    return bMinuscules ? T_MINUSCULES : bCapitales ? T_CAPITALES : T_AUCUNE;
}

void CHtmlVersTexteVisiteur::vTransforme(CTString& cl, eTRANSFORME n) {
    char16_t* p = cl.pszBuffer();
    if (p == nullptr || n == T_AUCUNE) return;
    if (n == T_MAJUSCULES) {
        vMajusculesW(p);
        return;
    }
    // Lower case has to come first for T_MINUSCULES_CAPITALES, as it would erase the capitals set
    // below: "HELLO WORLD" becomes "hello world", then "Hello World".
    if (n == T_MINUSCULES || n == T_MINUSCULES_CAPITALES) vMinusculesW(p);
    if (n == T_MINUSCULES) return;
    // A word begins at the start of the text or after U+0020; tabs, line ends and punctuation do
    // not begin one.
    for (size_t i = 0; p[i] != 0; i++)
        if (i == 0 || p[i - 1] == u' ') p[i] = wcMajuscule(p[i]);
}
