// Layout steps, measuring, drawing and interface elements of the element kinds that place
// something: text runs, tabulations, page breaks and pictures. Measures come from the
// destination's painter; without one every size is 0 and nothing is drawn.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "foundation/couleur.h"
#include "foundation/texte.h"
#include "platform/win/muldiv.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/elementrtf.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/imagebrosse.h"
#include "rtf/police.h"

namespace {

// Coordinates are added in 64 bits and brought back through here, so an extreme sum stays at the
// end of the LONG range instead of wrapping to the other sign: 2147483647 + 1 gives 2147483647.
LONG nSature(int64_t n) {
    if (n > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (n < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(n);
}

// The characters a line may break around in word mode. nAjuste tests the current character and the
// next one, so a word stops just before such a character and the character itself then forms a
// candidate of its own.
bool bCoupure(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'%':
    case u'(':
    case u'-':
    case u'!':
    case u'?':
    case u'[':
    case u']':
        return true;
    default:
        return false;
    }
}

// The painter's output kind: 2 and 4 draw text as outline paths; -1 when unknown.
int nGenreSortie(IContexteDessin* pContexte) {
    if (pContexte == nullptr) return -1;
    ISortiePeinture* pSortie = pContexte->pGetSortie();
    return pSortie != nullptr ? pSortie->nGetGenre() : -1;
}

stRECTANGLE stDe(const RECT& rc) {
    stRECTANGLE st;
    st.vDepuisRECT(rc);
    return st;
}

} // namespace

// A font of a document's cache for a run's format (the cache keeps it for the document's life).
struct stPOLICERECENTE {
    // The first four fields are the key; all of them must match before pPolice is reused. A null
    // pPolice marks a slot never filled.
    uint64_t nDocument;
    CHARFORMAT2W stFormat;
    int nResolution;
    bool bContours;
    IPolice* pPolice;
};
// Four slots per thread, so no lock is needed. They are replaced in turn: the counter only grows
// and its remainder by 4 picks the slot, and since 4 divides the unsigned range the turn is kept
// even when the counter wraps.
constexpr unsigned kNbPolicesRecentes = 4;
thread_local stPOLICERECENTE gtabPolicesRecentes[kNbPolicesRecentes] = {};
thread_local unsigned gnPoliceRecente = 0;

// The run's font on a destination's painter, and the measures made with it, for one step or
// one drawing.
class CMesureTexteRTF {
public:
    // Leaving early for want of a destination, painter or document leaves the font null, and
    // szTexte then answers a zero size. The painter's context is taken before the document is
    // tested, so the destructor has it to give back even when no font was found.
    CMesureTexteRTF(CElemLogiqueRTF_Texte& clRun, IDestinationParseur* pDestination)
        : m_clRun(clRun), m_pDestination(pDestination) {
        if (pDestination == nullptr) return;
        m_pPeintre = pDestination->pGetPeintre();
        if (m_pPeintre == nullptr) return;
        m_pContexte = m_pPeintre->hGetDC();
        m_nGenre = nGenreSortie(m_pContexte);
        CDocumentRTF* pDocument = clRun.pGetDocument();
        if (pDocument == nullptr) return;
        const bool bContours = m_nGenre == 2 || m_nGenre == 4;
        const int nResolution = pDestination->nGetResolution();
        // Adaptation is asked only of destinations of version 2 or more. With an adapter the
        // recent fonts are neither read nor filled, because it may change the description in ways
        // the key does not record.
        IAdaptateurPolice* pAdaptateur = pDestination->nGetVersion() >= 2 ? pDestination->pGetAdaptateurPolice() : nullptr;
        // Runs of a few formats follow one another: their fonts are remembered per thread, by
        // document (its identifier never comes back), format, resolution and output kind.
        stPOLICERECENTE* pRecente = nullptr;
        if (pAdaptateur == nullptr) {
            for (stPOLICERECENTE& st : gtabPolicesRecentes) {
                // The whole character record is compared, colours included. Two runs that differ
                // only by colour therefore miss each other here, which costs a longer lookup but
                // can never give the wrong font.
                if (st.pPolice != nullptr && st.nDocument == pDocument->nGetIdentifiant() &&
                    st.nResolution == nResolution && st.bContours == bContours &&
                    std::memcmp(&st.stFormat, &clRun.stGetFormatCaractere(), sizeof(CHARFORMAT2W)) == 0) {
                    m_pPolice = st.pPolice;
                    return;
                }
            }
            // The slot is reserved before the font exists. If no font comes out, its former
            // content stays, still valid for its own key, and the turn has simply moved on:
            // counter 5 takes slot 1, the next miss slot 2.
            pRecente = &gtabPolicesRecentes[gnPoliceRecente++ % kNbPolicesRecentes];
        }
        CDescPolice clDesc;
        clRun.vGetPolice(&clDesc);
        LOGFONTW lf;
        clDesc.vGetLogFont(&lf, pDestination->nGetResolution());
        // Bold is read from the mask bit alone, so a weight coming from the description is put
        // back to normal when the bit is clear. Weight and quality are settled before the adapter
        // is called, which leaves it the last word.
        if ((clRun.stGetFormatCaractere().dwMask & CFM_BOLD) == 0) lf.lfWeight = 400;
        if (bContours) lf.lfQuality = 3;
        if (pAdaptateur != nullptr) pAdaptateur->vAdaptePolice(&lf);
        m_pPolice = pDocument->pGetPolice(m_pPeintre, &lf);
        if (pRecente != nullptr && m_pPolice != nullptr)
            *pRecente = {pDocument->nGetIdentifiant(), clRun.stGetFormatCaractere(), nResolution, bContours, m_pPolice};
    }
    // Only the context is given back. The font belongs to the document's cache and must not be
    // released here.
    ~CMesureTexteRTF() {
        if (m_pContexte != nullptr) m_pContexte->vRelease();
    }
    // A copy would release the same context a second time.
    CMesureTexteRTF(const CMesureTexteRTF&) = delete;
    CMesureTexteRTF& operator=(const CMesureTexteRTF&) = delete;

    IPeintre* pPeintre() const { return m_pPeintre; }
    IPolice* pPolice() const { return m_pPolice; }
    int nGenre() const { return m_nGenre; }

    // Width and height of n units of text.
    SIZE szTexte(const char16_t* p, int n) {
        // No text, no painter or no font measures as 0 by 0; the layout steps rely on this to run
        // without a destination.
        SIZE sz{0, 0};
        if (n <= 0 || m_pPeintre == nullptr || m_pPolice == nullptr) return sz;
        m_pPeintre->vMesureTexte(m_pPolice, p, n, &sz);
        const CHARFORMAT2W& cf = m_clRun.stGetFormatCaractere();
        // Italic Times New Roman text opening with a double quote can be measured with no width at
        // all. Half the height is taken instead, so a height of 20 gives a width of 10 and the
        // piece does not collapse.
        if (p[0] == u'"' && sz.cx == 0 && (cf.dwMask & CFM_ITALIC) != 0) {
            // A face name may fill its whole array without a terminator, so it is copied into a
            // buffer one unit longer and closed by hand.
            char16_t szFace[LF_FACESIZE + 1];
            for (int i = 0; i < LF_FACESIZE; i++) szFace[i] = cf.szFaceName[i];
            szFace[LF_FACESIZE] = 0;
            if (CTString(szFace).bEgal(u"Times New Roman")) sz.cx = sz.cy / 2;
        }
        // The extra third leaves room for the shifted text: a measured height of 15 becomes 20.
        // vSetExposant sets this bit for raised text as well as lowered.
        if ((cf.dwMask & CFM_SUBSCRIPT) != 0) sz.cy += sz.cy / 3;
        return sz;
    }

    // Its height serves as the height of a line that holds only a break, and of a tabulation.
    SIZE szBlanc() { return szTexte(u" ", 1); }

    // The size record of the run's characters (first, n): line spacing and descent included.
    STTailleElementRtf stTaille(int nPremier, int n) {
        // The range is not checked here: callers pass a start and a count already clipped to the
        // run.
        const char16_t* p = m_clRun.m_sTexte.pszGet() + nPremier;
        const SIZE sz = szTexte(p, n);
        STTailleElementRtf st{sz.cx, sz.cy, 0};
        const PARAFORMAT2& pf = m_clRun.stGetFormatParagraphe();
        int64_t nExtra = 0;
        // A line spacing of 0 means none was asked for, and the measured height is kept.
        if (pf.dyLineSpacing != 0) {
            const int64_t nAbs = std::llabs(int64_t(pf.dyLineSpacing));
            // A height of 16 with a spacing of 30 gives 16 * 30 / 20 = 24, and the 8 units gained
            // are kept in nExtra for the descent.
            if (pf.bLineSpacingRule == 5) {
                // In twentieths of a line: 20 is single spacing.
                const LONG nHauteur = MulDiv(sz.cy, nSature(nAbs), 20);
                // MulDiv answers -1 when the result does not fit; the measured height is then left
                // as it is.
                if (nHauteur != -1 || sz.cy == 0) {
                    nExtra = int64_t(nHauteur) - sz.cy;
                    st.nHauteur = nHauteur;
                }
            } else if (m_pDestination != nullptr) {
                // A spacing in twips is an exact height when negative, even if the text is taller,
                // and a minimum when positive. With a text 20 high, a converted value of 15 gives
                // 15 for the negative form and 20 for the positive one. The descent is not
                // adjusted in either case.
                const LONG v = m_pDestination->nTwipsVersUnites(nSature(nAbs), 0);
                st.nHauteur = pf.dyLineSpacing < 0 ? v : (v > sz.cy ? v : sz.cy);
            }
        }
        // The gain or loss of proportional spacing goes wholly below the baseline. With a height
        // going from 16 to 24 and a descent of 3, the descent becomes 11 and the part above the
        // baseline stays 13.
        st.nDescente = nSature(int64_t(nDescente()) + nExtra);
        return st;
    }

    int nDescente() {
        vLitMetriques();
        return static_cast<int>(m_stMetriques.dDescendante);
    }
    // Both measures are truncated before the subtraction, so that ascent and descent add up to the
    // truncated height: 18.9 and 4.2 give 18 - 4 = 14, not the 14.7 of the exact values.
    int nAscendante() {
        vLitMetriques();
        return static_cast<int>(m_stMetriques.dHauteur) - static_cast<int>(m_stMetriques.dDescendante);
    }

    // How many characters from nPremier fit in nPlace.
    int nAjuste(int nPlace, int nPremier, int nNombre, int nFlags) {
        // The answer grows from 0 by one word or one character at a time, and the last prefix that
        // still fits is kept. A start outside the run or a place of 0 answers 0; the count is then
        // clipped to what the run holds after the start.
        if (nPlace == 0) return 0;
        const int nLongueur = m_clRun.nLongueur();
        if (nPremier < 0 || nPremier > nLongueur) return 0;
        if (nNombre == -1) nNombre = nLongueur - nPremier;
        if (nNombre <= 0) return nNombre;
        if (nNombre > nLongueur - nPremier) nNombre = nLongueur - nPremier;
        const char16_t* t = m_clRun.m_sTexte.pszGet() + nPremier;
        const bool bMots = (nFlags & kMepFlagMots) != 0;
        // Each candidate's width is the rounded sum of its characters' advances, as the painter
        // measures it; the advances are read once rather than the candidate measured again.
        const bool bAvances = bLitAvances(t, nNombre);
        // A word's end past the first character that overflows the place changes nothing: the
        // candidate overflows either way.
        const int nFinMots = bMots ? std::min(nLongueur - nPremier - 1, bAvances ? nDebordement(nPlace) : INT_MAX) : 0;
        int nAccepte = 0;
        int nEtapes = 0;
        for (;;) {
            int nCandidat;
            if (bMots) {
                // In "ab cd" the candidates are 2 ("ab"), 3 (with the blank) and 5 (the whole
                // text).
                int p = nAccepte;
                while (p < nFinMots && !bCoupure(t[p]) && !bCoupure(t[p + 1])) p++;
                nCandidat = p + 1;
            } else {
                nCandidat = nAccepte + 1;
            }
            if (nCandidat > nNombre) nCandidat = nNombre;
            nEtapes++;
            if (bTient(t, nCandidat, bAvances, nPlace)) {
                if (nCandidat >= nNombre) return nNombre;
                nAccepte = nCandidat;
                continue;
            }
            // The first word alone is too wide. On an empty line it is cut by characters, or the
            // layout would never advance; on a line already occupied 0 is answered, so that the
            // word can go to the next line. The word flag is removed for the second call, so it
            // cannot recurse further.
            if (bMots && nEtapes == 1 && nCandidat > 0 && (nFlags & kMepFlagLigneOccupee) == 0)
                return nAjuste(nPlace, nPremier, nNombre, nFlags & ~kMepFlagMots);
            return nAccepte;
        }
    }

    // Whether the width of the piece's first n characters stays within nPlace. A piece can be
    // a whole paragraph: its widths only grow with it (no advance is negative), so measuring
    // stops as soon as a part of the piece is wider than the place.
    bool bPieceTient(const char16_t* p, int n, LONG nPlace) {
        // The prefixes tried are 256 units, then about four times more at each turn. A prefix that
        // would end between the two halves of a surrogate pair takes one more unit, which exists
        // since k is below n.
        for (int k = 256; k < n; k *= 4) {
            if (bSurrogateHaut(p[k - 1])) k++;
            SIZE sz{0, 0};
            // The painter is asked directly, without the corrections of szTexte; a prefix can only
            // refuse the piece, and the measure of the whole decides whether it fits.
            if (m_pPeintre != nullptr && m_pPolice != nullptr) m_pPeintre->vMesureTexte(m_pPolice, p, k, &sz);
            if (sz.cx > nPlace) return false;
            // Another multiplication by 4 would overflow k.
            if (k > INT_MAX / 4) break;
        }
        return szTexte(p, n).cx <= nPlace;
    }

private:
    static bool bSurrogateHaut(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

    // The advances of the piece's characters as running sums in m_tabSommes, read as far as a
    // candidate needs them, in growing blocks (never ending inside a surrogate pair: a pair is
    // one character); false when the font cannot give them.
    bool bLitAvances(const char16_t* t, int n) {
        if (m_pPolice == nullptr || m_pContexte == nullptr || n <= 0) return false;
        // The same pointer and count mean the same piece, and its sums are reused. This holds
        // because the run's text must not change while the measuring object lives.
        if (t == m_pAvances && n == m_nAvances && m_nLues > 0) return true;
        m_pAvances = t;
        m_nAvances = n;
        m_nLues = 0;
        // Entry 0 is the width of no character, so entry i is the width of the first i characters
        // and the running sum needs no special case for the first one.
        m_tabSommes.assign(1, 0.0);
        return bLitJusqua(1);
    }
    bool bLitJusqua(int n) {
        if (n <= m_nLues) return true;
        // The first block reads 1024 characters, and each later one at least doubles what is
        // known, without passing the piece. A long paragraph thus costs few calls, and a short
        // line does not pay for the whole of it.
        int nFin = std::min(m_nAvances, std::max(n, m_nLues < (INT_MAX / 2) ? std::max(m_nLues * 2, 1024) : INT_MAX));
        // The block takes one unit more when it would end on the first half of a pair; that unit
        // exists since nFin is still below the piece's length.
        if (nFin < m_nAvances && bSurrogateHaut(m_pAvances[nFin - 1])) nFin++;
        m_tabSommes.resize(size_t(nFin) + 1);
        // The new advances are written just after the last known sum. On failure m_nLues does not
        // move, so the sums read before remain usable.
        if (m_pPolice->bMesureAvances(m_pContexte, m_pAvances + m_nLues, nFin - m_nLues,
                                      m_tabSommes.data() + m_nLues + 1) == FALSE)
            return false;
        // Advances turn into sums in place: 5, 7, 6 become 5, 12, 18.
        for (int i = m_nLues + 1; i <= nFin; i++) m_tabSommes[size_t(i)] += m_tabSommes[size_t(i) - 1];
        m_nLues = nFin;
        return true;
    }
    // Rounding happens on the total and not on each advance, so fractions do not accumulate along
    // the line. The cap keeps a huge sum within a LONG.
    static LONG nArrondi(double d) { return d >= 2147483647.0 ? 0x7FFFFFFF : static_cast<LONG>(std::lround(d)); }
    // The first n whose width passes nPlace (the piece's length when none does).
    int nDebordement(LONG nPlace) {
        // With sums 5, 12, 18 and a place of 12 the answer is 3. If a block cannot be read the
        // piece's length is answered, which merely leaves the word scan less bounded.
        for (int i = 1; i <= m_nAvances; i++) {
            if (i > m_nLues && !bLitJusqua(i)) break;
            if (nArrondi(m_tabSommes[size_t(i)]) > nPlace) return i;
        }
        return m_nAvances;
    }
    bool bTient(const char16_t* t, int n, bool bAvances, LONG nPlace) {
        if (!bAvances || n <= 0) return szTexte(t, n).cx <= nPlace;
        // When the sums do not reach this far, the painter measures the candidate itself.
        if (!bLitJusqua(n)) return szTexte(t, n).cx <= nPlace;
        // A zero width behind an opening quote may be the italic case that szTexte corrects, so
        // the sum is not used for it.
        if (t[0] == u'"' && m_tabSommes[size_t(n)] == 0) return szTexte(t, n).cx <= nPlace;
        return nArrondi(m_tabSommes[size_t(n)]) <= nPlace;
    }

    void vLitMetriques() {
        // The flag is set before reading, so the font is asked at most once; without a font the
        // zeroed record stays and ascent and descent are 0.
        if (m_bMetriques) return;
        m_bMetriques = true;
        m_stMetriques = {};
        if (m_pPolice != nullptr) m_pPolice->vGetMetriques(&m_stMetriques, m_pContexte);
    }

    CElemLogiqueRTF_Texte& m_clRun;
    IDestinationParseur* m_pDestination;
    IPeintre* m_pPeintre = nullptr;
    IContexteDessin* m_pContexte = nullptr;
    IPolice* m_pPolice = nullptr;
    int m_nGenre = -1;
    bool m_bMetriques = false;
    stMETRIQUESPOLICE m_stMetriques{};
    std::vector<double> m_tabSommes;
    const char16_t* m_pAvances = nullptr; // the piece m_tabSommes is read from
    int m_nAvances = 0;
    // Sums are valid up to this index only; m_tabSommes may be longer after a block that could not
    // be read.
    int m_nLues = 0;
};

// ---- text runs

eMISEENPAGE CElemLogiqueRTF_Texte::nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                               int* pnConsomme) {
    // Null outputs are replaced by locals, and size and count start at 0, so the steps below write
    // without tests and each early exit leaves a coherent result.
    STTailleElementRtf stVide{0, 0, 0};
    STTailleElementRtf& s = pTaille != nullptr ? *pTaille : stVide;
    int nVide = 0;
    int& n = pnConsomme != nullptr ? *pnConsomme : nVide;
    s = {0, 0, 0};
    if (pContexte == nullptr) return kMepRien;
    const int L = nLongueur();
    const int f = pContexte->nPremier;
    // Nothing left to place.
    if (f < 0 || f >= L) return kMepRien;
    const char16_t* t = m_sTexte.pszGet();
    CMesureTexteRTF clMesure(*this, pContexte->pDestination);
    // A line feed is handled before the room is looked at, so it is consumed even on a full line.
    // The code returned says what surrounds it: "\n" alone gives kMepSautSeul, the end of "ab\n"
    // kMepSautFin, the start of "\nab" kMepSautDebut.
    if (t[f] == u'\n') {
        n = 1;
        s.nHauteur = clMesure.szBlanc().cy;
        if (f == 0 && L == 1) return kMepSautSeul;
        return f + 1 >= L ? kMepSautFin : kMepSautDebut;
    }
    const LONG nPlace = pContexte->nPlace;
    // No room at all: the layout wraps the run or places one character on an empty line.
    if (nPlace <= 0) return kMepRienNeTient;

    int nPiece = L - f;
    bool bPieceJustifiee = false;
    // Justified text is handed out in small pieces so that the blanks between them can be widened:
    // a series of blanks, or a word with its following blank. "un mot ici" gives "un ", "mot " and
    // "ici". The last piece of a run is not flagged, since nothing of this run follows it.
    if (nGetAlignement() == PFA_JUSTIFY) {
        if (t[f] == u' ') {
            int e = f;
            while (e < L && t[e] == u' ') e++;
            if (e < L) {
                nPiece = e - f;
                bPieceJustifiee = true;
            }
        } else {
            int e = f;
            while (e < L && t[e] != u' ') e++;
            if (e < L && e + 1 < L) {
                nPiece = e + 1 - f;
                bPieceJustifiee = true;
            }
        }
    }
    // A negative limit means none. Decimal tabulations use the limit to measure just the text
    // before the point.
    if (pContexte->nLimite >= 0 && pContexte->nLimite < nPiece) nPiece = pContexte->nLimite;

    // k is the number of characters before the break when it lies inside the piece, and -1
    // otherwise. For "ab\ncd" from 0 it is 2.
    const int nSaut = nSautDepuis(f);
    const int k = nSaut - f < nPiece ? nSaut - f : -1;
    const int nFlags = pContexte->nFlags;
    if (k >= 0) {
        // The text before the break fits whole. The break itself is not consumed: the next step
        // starts on it.
        if (clMesure.bPieceTient(t + f, k, nPlace)) {
            s = clMesure.stTaille(f, k);
            n = k;
            return kMepJusquAuSaut;
        }
        int m = clMesure.nAjuste(nPlace, f, k, nFlags);
        // A blank right after the cut is kept at the end of this line, so that the next one does
        // not open with it. It is counted in the size, which can then pass the place.
        if (m > 0 && m < k && t[f + m] == u' ') m++;
        s = clMesure.stTaille(f, m);
        n = m;
        if (m == 0) return kMepRienNeTient;
        // A justified line cut here reports the full place as its width, whatever its text
        // measures.
        if (nGetAlignement() == PFA_JUSTIFY) s.nLargeur = nPlace;
        return kMepSautApres;
    }
    if (clMesure.bPieceTient(t + f, nPiece, nPlace)) {
        s = clMesure.stTaille(f, nPiece);
        n = nPiece;
        // kMepSuite tells the layout that more pieces of this run can follow on the same line;
        // kMepFini that the piece was not one of the justified cuts.
        return bPieceJustifiee ? kMepSuite : kMepFini;
    }
    int m = clMesure.nAjuste(nPlace, f, nPiece, nFlags);
    if (m > 0 && f + m < L && t[f + m] == u' ') m++;
    s = clMesure.stTaille(f, m);
    n = m;
    return m == 0 ? kMepRienNeTient : kMepSautApres;
}

void CElemLogiqueRTF_Texte::vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int nPremier,
                                               int nNombre) {
    CMesureTexteRTF clMesure(*this, pDestination);
    IPeintre* pPeintre = clMesure.pPeintre();
    if (pPeintre == nullptr) return;
    LONG clrTexte = dwGetCouleurTexte();
    if (clrTexte == -1) clrTexte = static_cast<LONG>(dwResoutCouleurSysteme(0xF4000000));
    const LONG clrFond = dwGetCouleurFond();
    stRECTANGLE stRect = stDe(rc);
    // The background goes first, since the text is drawn over it.
    if (clrFond != -1) {
        const DWORD clr = static_cast<DWORD>(clrFond);
        CBrosse clBrosse(&clr);
        pPeintre->vRectanglePlein(&clBrosse, nullptr, &stRect);
    }
    CTString sTravail;
    const char16_t* psz = sGetTexte(nPremier, nNombre, &sTravail);
    const int n = nLongueurW(psz);
    const int nGenre = clMesure.nGenre();
    // Outline kinds draw the text as a filled path, but only without a background colour. The path
    // is placed by its baseline, hence the ascent added to the top. If the painter gives no path,
    // drawing goes on with the plain string below.
    if ((nGenre == 2 || nGenre == 4) && clrFond == -1) {
        IObjet* pChemin = pPeintre->pCreeCheminTexte(clMesure.pPolice(), psz, n, 1);
        if (pChemin != nullptr) {
            const DWORD clr = static_cast<DWORD>(clrTexte);
            CBrosse clBrosse(&clr);
            clBrosse.byOpacite = 0xFE;
            const stPOINTD pt{double(rc.left), double(rc.top) + clMesure.nAscendante()};
            pPeintre->vRemplitChemin(pChemin, &clBrosse, &pt);
            // The path came with a reference for this method and is given back before leaving.
            pChemin->vRelease();
            return;
        }
    }
    stPARAMDESSIN stParam;
    stParam.clrTexte = static_cast<DWORD>(clrTexte);
    if (nGenre == 2) stParam.vSetOpacite254();
    pPeintre->vDessineChaine(clMesure.pPolice(), &stParam, psz, n, &stRect);
}

void CElemLogiqueRTF_Texte::vGetEtendueX(IDestinationParseur* pDestination, STPortionElementRtf* pPortion,
                                         int nPremier, int nNombre, RECT* prc) {
    if (prc == nullptr) return;
    *prc = {0, 0, 0, 0};
    // The rectangle is relative to the portion's left edge: the text between the portion's start
    // and the range gives its left, and the range's own width is added for its right. For a
    // portion starting at 10 and the range (14, 3), characters 10 to 13 are measured first, then
    // 14 to 16. A range starting before the portion has its left at 0.
    const int L = nLongueur();
    const int nDebutPortion = pPortion != nullptr ? pPortion->nPremier : 0;
    int nDebut = nPremier < 0 ? 0 : (nPremier > L ? L : nPremier);
    const int nAvant = nDebut > nDebutPortion ? nDebut - nDebutPortion : 0;
    int nCompte = nNombre < 0 || nNombre > L - nDebut ? L - nDebut : nNombre;
    CMesureTexteRTF clMesure(*this, pDestination);
    const char16_t* t = m_sTexte.pszGet();
    const SIZE szAvant = clMesure.szTexte(t + nDebutPortion, nAvant);
    const SIZE szPlage = clMesure.szTexte(t + nDebut, nCompte);
    prc->left = szAvant.cx;
    prc->right = nSature(int64_t(szAvant.cx) + szPlage.cx);
    prc->bottom = szPlage.cy;
}

int CElemLogiqueRTF_Texte::bJustifiable(int nPremier, int nNombre) {
    if (stGetFormatParagraphe().wAlignment != PFA_JUSTIFY) return 0;
    if (nNombre == -1) return 0;
    const int L = nLongueur();
    const char16_t* t = m_sTexte.pszGet();
    const int64_t nFin = int64_t(nPremier) + nNombre;
    if (nPremier < 0 || nFin > L) return 0;
    // The range must stop before the real end of the text, because the last line of a paragraph is
    // not stretched. A final line feed and a blank just after the range do not count as remaining
    // text. In "un mot\n", (0, 2) ends at 2 below a limit of 5 and can be stretched; (3, 3) ends
    // at 6 against a limit of 6 and cannot.
    int64_t nLimite = L;
    if (L > 0 && t[L - 1] == u'\n') nLimite--;
    if (nFin < L && t[nFin] == u' ') nLimite--;
    if (nFin >= nLimite) return 0;
    for (int i = nPremier; i < L; i++) {
        // The first line feed after the start decides. Inside the range, right after it, or with a
        // single character between, it makes this the last line of its paragraph, which is not
        // stretched.
        if (t[i] == u'\n') {
            const int64_t d = i - nPremier;
            if (d <= nNombre || d == nNombre + 1) return 0;
            break;
        }
    }
    if (nFin < L && t[nFin] == u'\n') return 0;
    if (t[nPremier] == u'\n') return 0;
    return 1;
}

namespace {

// The character is judged after wcMajusculeSansAccent; whatever is then not an ASCII digit or
// letter counts as a word boundary.
bool bCaractereDeMot(char16_t c) {
    const char16_t m = wcMajusculeSansAccent(c);
    return m < 0x80 && ((m >= u'0' && m <= u'9') || (m >= u'A' && m <= u'Z') || (m >= u'a' && m <= u'z'));
}

} // namespace

int CElemLogiqueRTF_Texte::bRechercheTexte(stRECHERCHETEXTE* pRecherche, stPOSITIONRTF* pDepuis,
                                           stPOSITIONRTF* pTrouve) {
    if (pRecherche == nullptr || pDepuis == nullptr || pRecherche->sTexte.bVide()) return 0;
    const int L = nLongueur();
    const int nDepuis = pDepuis->nCaractere;
    if (nDepuis < 0 || nDepuis >= L) return 0;
    // The search runs on a copy that begins at the start position, so indexes found in it are
    // relative to that position until the result is written.
    CTString sDans(m_sTexte.pszGet() + nDepuis);
    CTString sCherche(pRecherche->sTexte);
    // Without case sensitivity both texts are put in capitals; they are copies, so neither the run
    // nor the request changes.
    if (pRecherche->bCasse == 0) {
        sDans.vMajuscules();
        sCherche.vMajuscules();
    }
    const int nCherche = sCherche.nLongueur();
    const int nDans = sDans.nLongueur();
    int nDebut = 0;
    for (;;) {
        const int i = sDans.nCherche(sCherche.pszGet(), nDebut);
        if (i < 0) return 0;
        if (pRecherche->bMotEntier != 0) {
            // Searching "art" as a word in "partir art" first finds index 1, refused for the "p"
            // before it; the search resumes at 2 and accepts index 7, where a blank precedes and
            // the text ends.
            const bool bApres = i + nCherche < nDans && bCaractereDeMot(sDans.wcCaractere(i + nCherche));
            const bool bAvant = i > 0 && bCaractereDeMot(sDans.wcCaractere(i - 1));
            if (bApres || bAvant) {
                // Later occurrences in the same run are still words of their own.
                nDebut = i + 1;
                continue;
            }
        }
        // Adding the start position turns the index in the copy back into one in the run.
        if (pTrouve != nullptr) *pTrouve = {pDepuis->pElement, nSature(int64_t(nDepuis) + i)};
        return 1;
    }
}

IObjet* CElemLogiqueRTF_Texte::pGetTexteDessin(IDestinationParseur* pDestination, const char16_t* pszTexte,
                                               int* pnAscendante) {
    if (pDestination == nullptr) return nullptr;
    CMesureTexteRTF clMesure(*this, pDestination);
    if (clMesure.pPeintre() == nullptr) return nullptr;
    // The ascent is written before the path is asked for, so the caller gets it even if the
    // painter answers null.
    if (pnAscendante != nullptr) *pnAscendante = clMesure.nAscendante();
    const char16_t* psz = pszTexte != nullptr ? pszTexte : u"";
    return clMesure.pPeintre()->pCreeCheminTexte(clMesure.pPolice(), psz, nLongueurW(psz), 1);
}

IElementParseur* CElemLogiqueRTF_Texte::pCreeElementParseur(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne,
                                                            IDestinationParseur*, int nOrigineX, int nOrigineY) {
    if (pPortion == nullptr || pLigne == nullptr) return nullptr;
    // A failed allocation answers null like a missing portion or line, so callers must accept
    // null.
    return new (std::nothrow) CElementRTFTexte(*pPortion, *pLigne, nOrigineX, nOrigineY, this);
}

// ---- tabulations

eMISEENPAGE CElemLogiqueRTF_Tabulation::nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                                    int* pnConsomme) {
    STTailleElementRtf stVide{0, 0, 0};
    STTailleElementRtf& s = pTaille != nullptr ? *pTaille : stVide;
    s = {0, 0, 0};
    if (pnConsomme != nullptr) *pnConsomme = 0;
    if (pContexte == nullptr) return kMepRien;
    IDestinationParseur* pDestination = pContexte->pDestination;
    // The second argument is 1 for widths and 0 for heights throughout these steps; without a
    // destination every distance is 0.
    auto H = [pDestination](int nTwips) { return pDestination != nullptr ? pDestination->nTwipsVersUnites(nTwips, 1) : 0; };
    const LONG x = pContexte->x;
    int64_t nPas = H(m_nLargeurDefaut);
    // The first stop beyond x in the order given wins, which is the nearest one only if the list
    // is in ascending order. When none lies beyond x the default width stays as the step.
    for (int nTaquet : tabGetTaquets()) {
        const LONG p = H(nTaquet);
        if (p > x) {
            nPas = p;
            break;
        }
    }
    CMesureTexteRTF clMesure(*this, pDestination);
    const LONG nRetrait = H(stGetFormatParagraphe().dxOffset);
    // Before the paragraph's offset the tabulation goes just to it, whatever the stops: x = 100
    // with an offset of 360 gives a width of 260.
    if (x < nRetrait) {
        s.nLargeur = nSature(int64_t(nRetrait) - x);
    } else if (nPas <= 0) {
        // A step of 0 or less never divides: no width unless a stop lies beyond x.
        s.nLargeur = 0;
    } else {
        // The width leads to the next multiple of the step. At x = 1000 a step of 720 gives 720 -
        // 280 = 440, up to 1440; a stop at 1440 gives the same 440. Exactly on a multiple, a full
        // step is taken.
        s.nLargeur = nSature(nPas - (int64_t(x) % nPas));
        if (x <= nPas && bRegleTiret(pContexte)) s.nLargeur = clMesure.szBlanc().cx;
    }
    s.nHauteur = nSature(int64_t(clMesure.szBlanc().cy) + nGetEspaceApresUnites(pDestination));
    CElemLogiqueRTF* pSuivant = pContexte->pSuivant;
    // A decimal tabulation shrinks by the width of the following text up to its point, so that the
    // points of successive lines fall on the stop. With a width of 440 and "12" measuring 90
    // before the point, 350 remain.
    if (m_bDecimal != 0 && pSuivant != nullptr) {
        stRECHERCHETEXTE stPoint;
        stPoint.sTexte.vAffecte(u".");
        stPoint.bCasse = 1;
        stPOSITIONRTF stDepuis{pSuivant, 0};
        stPOSITIONRTF stTrouve{pSuivant, 0};
        // A point in first position has nothing before it and needs no shift.
        if (pSuivant->bRechercheTexte(&stPoint, &stDepuis, &stTrouve) != 0 && stTrouve.nCaractere > 0) {
            // The following element is laid out for trial on a very wide place, limited to the
            // characters before the point; its size goes to a local record and the real layout
            // context is not touched.
            STContexteMiseEnPageRtf stEssai{pDestination, 0, 0x7FFFFFF, 1, 0, stTrouve.nCaractere, nullptr, nullptr};
            STTailleElementRtf stAvant{0, 0, 0};
            int nConsomme = 0;
            pSuivant->nMiseEnPage(&stEssai, &stAvant, &nConsomme);
            s.nLargeur = nSature(int64_t(s.nLargeur) - stAvant.nLargeur);
            // Text longer than the tabulation leaves it no width, never a negative one.
            if (s.nLargeur < 0) s.nLargeur = 0;
        }
    }
    if (s.nLargeur > pContexte->nPlace) {
        if (pnConsomme != nullptr) *pnConsomme = 1;
        return kMepSautApres;
    }
    return kMepFini;
}

// A tab after a lone "-" or middle dot that opens a line of a hanging paragraph is one blank.
int CElemLogiqueRTF_Tabulation::bRegleTiret(const STContexteMiseEnPageRtf* pContexte) {
    // Only a negative first line indent makes the paragraph a hanging one.
    if (stGetFormatParagraphe().dxStartIndent >= 0) return 0;
    CLigneRtfRendu* pLigne = pContexte->pLigne;
    if (pLigne == nullptr) return 0;
    const int n = pLigne->nGetNombre();
    // The marker must be alone on its line, or preceded only by a portion that is a lone line
    // break.
    if (n == 2) {
        STPortionElementRtf& st = (*pLigne)[0];
        if (st.pElement == nullptr || st.pElement->bSautDeLigneSeul(&st) == 0) return 0;
    } else if (n != 1) {
        return 0;
    }
    STPortionElementRtf& stDerniere = (*pLigne)[n - 1];
    // The marker must also start its element: a dash that ends a longer run is no list marker.
    if (stDerniere.pElement == nullptr || stDerniere.nPremier != 0) return 0;
    CTString sTravail;
    const char16_t* t = stDerniere.pElement->sGetTexte(stDerniere.nPremier, stDerniere.nNombre, &sTravail);
    // An empty text fails on its first character, so the second is read only when there is one
    // before it.
    return (t[0] == u'-' || t[0] == 0x00B7) && t[1] == 0 ? 1 : 0;
}

void CElemLogiqueRTF_Tabulation::vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int, int) {
    // A tabulation paints nothing but its background; without a background colour there is nothing
    // to draw, and pCreeElementParseur makes no interface element either.
    const LONG clrFond = dwGetCouleurFond();
    if (clrFond == -1 || pDestination == nullptr) return;
    IPeintre* pPeintre = pDestination->pGetPeintre();
    if (pPeintre == nullptr) return;
    const DWORD clr = static_cast<DWORD>(clrFond);
    CBrosse clBrosse(&clr);
    const stRECTANGLE stRect = stDe(rc);
    pPeintre->vRectanglePlein(&clBrosse, nullptr, &stRect);
}

IElementParseur* CElemLogiqueRTF_Tabulation::pCreeElementParseur(STPortionElementRtf* pPortion,
                                                                 CLigneRtfRendu* pLigne, IDestinationParseur*,
                                                                 int nOrigineX, int nOrigineY) {
    if (pPortion == nullptr || pLigne == nullptr || dwGetCouleurFond() == -1) return nullptr;
    return new (std::nothrow) CIElementRTFTab(*pPortion, *pLigne, nOrigineX, nOrigineY, this);
}

// ---- page breaks

// A page break ends its line and takes no room.
eMISEENPAGE CElemLogiqueRTF_SautDePage::nMiseEnPage(STContexteMiseEnPageRtf*, STTailleElementRtf* pTaille,
                                                    int* pnConsomme) {
    // The context is not read, so it may be null. The one character consumed matches the count
    // nGetNbCaract gives for a page break.
    if (pTaille != nullptr) *pTaille = {0, 0, 0};
    if (pnConsomme != nullptr) *pnConsomme = 1;
    return kMepSautFini;
}

IElementParseur* CElemLogiqueRTF_SautDePage::pCreeElementParseur(STPortionElementRtf* pPortion,
                                                                 CLigneRtfRendu* pLigne, IDestinationParseur*,
                                                                 int nOrigineX, int nOrigineY) {
    if (pPortion == nullptr || pLigne == nullptr) return nullptr;
    return new (std::nothrow) CElementRTFSautDePage(*pPortion, *pLigne, nOrigineX, nOrigineY);
}

// ---- pictures

// A picture takes its goal size, one unit taller; it stays on a line too narrow for it and
// a new line follows.
eMISEENPAGE CElemLogiqueRTF_Image::nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                               int* pnConsomme) {
    if (pnConsomme != nullptr) *pnConsomme = 0;
    STTailleElementRtf st{0, 0, 0};
    // Without a context or destination the size is 0 and the step still ends normally.
    IDestinationParseur* pDestination = pContexte != nullptr ? pContexte->pDestination : nullptr;
    if (pDestination != nullptr) {
        st.nLargeur = pDestination->nTwipsVersUnites(m_nLargeurBut, 1);
        const int nHauteur = pDestination->nTwipsVersUnites(m_nHauteurBut, 0);
        // The extra unit is not added to the largest value, which would overflow.
        // vDessinePortionRtf takes it off again before drawing.
        st.nHauteur = nHauteur < 0x7FFFFFFF ? nHauteur + 1 : nHauteur;
    }
    if (pTaille != nullptr) *pTaille = st;
    return pContexte != nullptr && st.nLargeur > pContexte->nPlace ? kMepSautApres : kMepFini;
}

void CElemLogiqueRTF_Image::vDessinePortionRtf(IDestinationParseur* pDestination, const RECT& rc, int, int) {
    // A picture whose bytes could not be loaded draws nothing, yet keeps its place on the line,
    // since the size comes from the goal size alone.
    if (m_pImage == nullptr || pDestination == nullptr) return;
    IDestinationDC* pDC = pDestination->pGetDestinationDC();
    if (pDC == nullptr) return;
    // A painter of its own on the destination's device context, for this drawing only.
    stREFIMAGE stPeintre(static_cast<const void*>(pDC->hGetDC()));
    IPeintre* pPeintre = static_cast<IPeintre*>(stPeintre.pGetImage());
    if (pPeintre == nullptr) return;
    IStyleImage* pStyle = m_pImage->pGetStyle();
    if (pStyle != nullptr) pStyle->vSetMode(3);
    RECT rcImage = rc;
    // Removes the unit that nMiseEnPage added to the height, so that the picture is drawn at its
    // goal size.
    rcImage.bottom = nSature(int64_t(rcImage.bottom) - 1);
    const stRECTANGLE stRect = stDe(rcImage);
    pPeintre->vDessineImageRect(m_pImage, &stRect);
}

IElementParseur* CElemLogiqueRTF_Image::pCreeElementParseur(STPortionElementRtf* pPortion, CLigneRtfRendu* pLigne,
                                                            IDestinationParseur*, int nOrigineX, int nOrigineY) {
    if (pPortion == nullptr || pLigne == nullptr) return nullptr;
    return new (std::nothrow) CElementRTFImage(*pPortion, *pLigne, nOrigineX, nOrigineY, this);
}
