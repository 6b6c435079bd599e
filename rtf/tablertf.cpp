/*
 * Recognises the control words of RTF tables and turns them into a row definition plus pen moves
 * and boundary calls on a generator. A word is looked up either by its letters, through an index
 * built at compile time, or by two 64-bit keys; both roads give the same row number, which
 * nMotRang filters by state and nMotLigne applies. \trowd starts a definition, \cellx closes each
 * cell in it, \intbl and \cell move through the cells, and \row or another \trowd hands the
 * definition over. The open cell and the chosen border are held as plain pointers, so they are
 * cleared whenever the row's cells are withdrawn.
 */
#include "rtf/tablertf.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

#include "rtf/clesmotrtf.h"
#include "rtf/motcletableaurtf.h"

namespace {

// Clamps a 64-bit result to what a LONG holds. The arithmetic has to be done in int64_t before the
// call, since a sum that overflowed in LONG could no longer be clamped.
LONG nSature(int64_t n) {
    if (n > std::numeric_limits<LONG>::max()) return std::numeric_limits<LONG>::max();
    if (n < std::numeric_limits<LONG>::min()) return std::numeric_limits<LONG>::min();
    return static_cast<LONG>(n);
}

// Paragraph and character border words: not the table's, but they end the border the
// table words were defining, so that their style and width words change no cell or row.
constexpr const char* kMotsCoteHorsTableau[] = {"brdrt", "brdrb", "brdrl", "brdrr", "brdrbtw", "brdrbar", "box", "chbrdr"};
constexpr int kNombreMotsCote = int(std::size(kMotsCoteHorsTableau));
constexpr int kNombreMotsIndex = kNombreMotsCleTableauRTF + kNombreMotsCote;
// Fifteen letters leave the last of a key pair's sixteen bytes zero. This also sizes the index,
// which has one group of cases per length from 0 to 15.
constexpr int kLongueurMaxIndex = 15;

// Numbers both lists as one: table rows first, then the side words from kNombreMotsCleTableauRTF
// on. nMotRang relies on that boundary to tell the two kinds apart. i must be below
// kNombreMotsIndex.
constexpr const char* pszNomIndex(int i) {
    return i < kNombreMotsCleTableauRTF ? gstMotCleTableauRTF[i].szNom : kMotsCoteHorsTableau[i - kNombreMotsCleTableauRTF];
}
constexpr int nLongueurConst(const char* psz) {
    int n = 0;
    while (psz[n] != 0) n++;
    return n;
}
constexpr int kCasesIndex = (kLongueurMaxIndex + 1) * 26 * 32;
// The case is a mixed-radix number of length, initial and the last letter's low five bits. For
// "cell": (4 * 26 + 2) * 32 + 12 = 3404. The greatest case, length 15 with initial z, is 13311,
// one below kCasesIndex. The initial must be a to z and the length at most 15, or the result
// leaves the table; the last character may be anything, as the mask keeps it within 0 to 31.
constexpr int nCaseIndex(int nLongueur, char cPremier, char cDernier) {
    return (nLongueur * 26 + (cPremier - 'a')) * 32 + (cDernier & 31);
}

// Every word, table rows first, grouped by length, lowercase initial and last letter: the
// control words come to this handler before any other consumer, and most are not its own.
struct stINDEXMOTS {
    std::array<uint8_t, kNombreMotsIndex> tabMots{};
    // Case k holds the entries of tabMots from tabDebuts[k] up to, not including, tabDebuts[k +
    // 1]. The one extra element gives the last case its end.
    std::array<uint8_t, kCasesIndex + 1> tabDebuts{};
};
constexpr int nCaseMot(const char* psz) {
    const int n = nLongueurConst(psz);
    return nCaseIndex(n, psz[0], psz[n - 1]);
}
// A counting sort in three passes: count the words of each case, turn the counts into starting
// places, then drop each word into its case. Counts 2, 0, 3 give starts 0, 2, 2 and the end 5, so
// an empty case has equal start and end. Words sharing a case keep their order in the list.
constexpr stINDEXMOTS stConstruitIndex() {
    stINDEXMOTS st;
    std::array<int, kCasesIndex> tabNombres{};
    for (int i = 0; i < kNombreMotsIndex; i++) tabNombres[nCaseMot(pszNomIndex(i))]++;
    int n = 0;
    for (size_t k = 0; k < tabNombres.size(); k++) {
        st.tabDebuts[k] = uint8_t(n);
        n += tabNombres[k];
    }
    st.tabDebuts[tabNombres.size()] = uint8_t(n);
    std::array<int, kCasesIndex> tabPlaces{};
    for (int i = 0; i < kNombreMotsIndex; i++) {
        const int k = nCaseMot(pszNomIndex(i));
        st.tabMots[st.tabDebuts[k] + tabPlaces[k]++] = uint8_t(i);
    }
    return st;
}
// Checks what the index takes for granted: names short enough, starting with a lowercase letter
// (which also rules out an empty name), and few enough that row numbers and starts fit in uint8_t.
// A word added to either list that breaks this stops the build.
constexpr bool bIndexCouvre() {
    for (int i = 0; i < kNombreMotsIndex; i++) {
        const char* psz = pszNomIndex(i);
        if (nLongueurConst(psz) > kLongueurMaxIndex || psz[0] < 'a' || psz[0] > 'z') return false;
    }
    return kNombreMotsIndex <= 255;
}
static_assert(bIndexCouvre());
constexpr stINDEXMOTS gstIndexMots = stConstruitIndex();
// One bit per initial in use, bit 0 for a. A word whose initial starts no name is turned away
// without touching the index.
constexpr uint32_t nConstruitInitiales() {
    uint32_t n = 0;
    for (int i = 0; i < kNombreMotsIndex; i++) n |= 1u << (pszNomIndex(i)[0] - 'a');
    return n;
}
constexpr uint32_t gnInitialesIndex = nConstruitInitiales();

} // namespace

namespace {
// Each word's bytes in two 64-bit keys, so that a candidate is checked in two compares, and
// the words by their keys.
constexpr CTableClesMotsRTF<kNombreMotsIndex> gtabClesMots([](int i) { return pszNomIndex(i); });
// The key table must pass its own check at compile time, because nRangCle returns its answer
// without any further comparison.
static_assert(gtabClesMots.bValide());
} // namespace

namespace {
// Bytes p[0..n) as the low bytes of a 64-bit key (n from 0 to 8), the rest zero; two loads
// that may overlap, none past p + n.
[[gnu::always_inline]] inline uint64_t nCle(const char* p, int n) {
    if (n >= 4) {
        if (n == 8) {
            uint64_t x;
            std::memcpy(&x, p, 8);
            return x;
        }
        uint32_t a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        return uint64_t(a) | (uint64_t(b) << (8 * (n - 4)));
    }
    if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, p, 2);
        std::memcpy(&b, p + n - 2, 2);
        return uint64_t(a) | (uint64_t(b) << (8 * (n - 2)));
    }
    return n == 1 ? uint64_t(static_cast<unsigned char>(p[0])) : 0;
}

// nRangMotTableauRTF of a word whose n letters are known: the case is found before any key is
// made, and most words find theirs empty.
[[gnu::always_inline]] inline int nRangMesure(const char* pszMot, int n) {
    // Comes first because the lines below read pszMot[0] and pszMot[n - 1] and use n to compute
    // the case.
    if (n < 1 || n > kLongueurMaxIndex) return -1;
    // The subtraction is unsigned, so a character below 'a' wraps to a huge value and the single
    // test against 26 rejects both sides of the range. It also keeps the shift below 32.
    const unsigned cInitiale = unsigned(static_cast<unsigned char>(pszMot[0])) - unsigned('a');
    if (cInitiale >= 26 || ((gnInitialesIndex >> cInitiale) & 1u) == 0) return -1;
    const int k = nCaseIndex(n, pszMot[0], pszMot[n - 1]);
    const int jDebut = gstIndexMots.tabDebuts[size_t(k)], jFin = gstIndexMots.tabDebuts[size_t(k) + 1];
    if (jDebut == jFin) return -1;
    const uint64_t nBas = nCle(pszMot, n < 8 ? n : 8);
    const uint64_t nHaut = n > 8 ? nCle(pszMot + 8, n - 8) : 0;
    // Sharing a case proves only that length, initial and the last letter's low bits agree, so
    // both keys are compared in full. Up to eight letters the high key is zero on both sides.
    for (int j = jDebut; j < jFin; j++) {
        const int i = gstIndexMots.tabMots[size_t(j)];
        if (gtabClesMots.stCle(size_t(i)).nBas == nBas && gtabClesMots.stCle(size_t(i)).nHaut == nHaut) return i;
    }
    return -1;
}
} // namespace

// Counting stops at sixteen letters, so a long word is never scanned to its end; nRangMesure then
// refuses the length 16.
int nRangMotTableauRTF(const char* pszMot) {
    int n = 0;
    while (n <= kLongueurMaxIndex && pszMot[n] != 0) n++;
    return nRangMesure(pszMot, n);
}

int nRangMotTableauRTFN(const char* pszMot, int nMot) { return nRangMesure(pszMot, nMot); }

namespace {
// No length check: no name is empty, and a word of sixteen letters or more has sixteen letters
// for keys, which no name of fifteen at most (zeros past its letters) has.
[[gnu::always_inline]] inline int nRangCle(int nMot, uint64_t nBas, uint64_t nHaut) {
    static_cast<void>(nMot);
    return gtabClesMots.nRang(nBas, nHaut);
}
} // namespace

int nRangMotTableauRTFCle(int nMot, uint64_t nBas, uint64_t nHaut) { return nRangCle(nMot, nBas, nHaut); }

// Covers all six borders, including the two that no word sets. Colours start at -1 for none,
// because 0 is a possible parameter value.
void stFORMATLIGNERTF::vInitialise() {
    nEcart = 0;
    for (stBORDURERTF& st : tabBordures) st.vInitialise();
    nMotif = kMotifAucunRTF;
    nHaut = 0;
    nFond = -1;
    nCouleurMotif = -1;
    nMargeGauche = nMargeHaut = nMargeDroite = nMargeBas = 0;
    nHauteur = 0;
    nDecalageGauche = 0;
}

// The array holds bare pointers, so the cells are deleted before it is released. Whoever calls
// this must hold no pointer to a cell or to one of its borders.
void CDefLigneRTF::vVideCellules() {
    for (CRTFCell* p : tabCellules) delete p;
    tabCellules.vLibere();
}

int CRTFTableHandler::nMotControle(const char* pszMot, int nParametre, int bAvecParametre) {
    if (pszMot == nullptr) return kMotPasPourMoiRTF;
    return nMotRang(nRangMotTableauRTF(pszMot), nParametre, bAvecParametre);
}

// Does the lookup on the given length, with no scan for the terminating NUL. A word that is not
// found returns here, before nMotRang looks at any state.
int CRTFTableHandler::nMotControleN(const char* pszMot, int nMot, int nParametre, int bAvecParametre) {
    if (pszMot == nullptr) return kMotPasPourMoiRTF;
    const int nRang = nRangMesure(pszMot, nMot);
    if (nRang < 0) return kMotPasPourMoiRTF;
    return nMotRang(nRang, nParametre, bAvecParametre);
}

int CRTFTableHandler::nMotControleCle(const stMOTLURTF& stMot) {
    if (stMot.pszMot == nullptr) return kMotPasPourMoiRTF;
    const int nRang = nRangCle(stMot.nMot, stMot.nBas, stMot.nHaut);
    if (nRang < 0) return kMotPasPourMoiRTF;
    return nMotRang(nRang, stMot.nParametre, stMot.bAvecParametre);
}

// Decides whether the word is this handler's in the present state, and prepares the cell or border
// it needs, before nMotLigne applies it.
int CRTFTableHandler::nMotRang(int nRang, int nParametre, int bAvecParametre) {
    if (nRang < 0) return kMotPasPourMoiRTF;
    // A side word of paragraphs or characters is passed on, but first drops the chosen border, in
    // a row or not. In \clbrdrt\brdrs\brdrb\brdrw10 the width therefore does not reach the cell's
    // top border.
    if (nRang >= kNombreMotsCleTableauRTF) {
        m_pBordure = nullptr;
        return kMotPasPourMoiRTF;
    }
    const stMOTCLETABLEAURTF* pMot = &gstMotCleTableauRTF[nRang];
    const LONG nValeur = bAvecParametre ? nParametre : pMot->nDefaut;
    // Outside a row \trowd falls through to be applied, \cell still closes a cell against the last
    // definition, and \intbl is reported but left for the next consumer. Other table words are
    // passed on and change nothing.
    if (m_bDansLigne == 0) {
        switch (pMot->nId) {
        case kMotTab_trowd: break;
        case kMotTab_cell: vCellule(); return kMotTraiteRTF;
        case kMotTab_intbl:
            if (m_pGenerateur != nullptr) m_pGenerateur->vDansTableau();
            return kMotPasPourMoiRTF;
        default: return kMotPasPourMoiRTF;
        }
    }
    // The first cell word after \trowd or \cellx creates the cell. pNouvelleCellule never returns
    // null, so from here a cell word has somewhere to write.
    if (pMot->nGenre == kGenreCelluleRTF && m_pCellule == nullptr) m_pCellule = pNouvelleCellule();
    // A border word with no border chosen changes nothing (paragraph borders inside a
    // table, or a side word this handler does not keep).
    if (pMot->nGenre == kGenreBordureRTF && m_pBordure == nullptr) return kMotTraiteRTF;
    return nMotLigne(pMot->nId, nValeur);
}

int CRTFTableHandler::nMotLigne(int nId, LONG nValeur) {
    stFORMATLIGNERTF& stLigne = m_clLigne.stFormat;
    // Null between a \cellx and the next cell word, hence the tests before each use. The lambdas
    // below capture this copy.
    CRTFCell* pCellule = m_pCellule;
    auto vMotifCellule = [pCellule](LONG nMotif) {
        if (pCellule != nullptr) pCellule->nMotif = nMotif;
    };
    auto vBordureCellule = [this, pCellule](int nBordure) {
        if (pCellule != nullptr) m_pBordure = &pCellule->tabBordures[nBordure];
    };
    switch (nId) {
    case kMotTab_intbl:
        if (m_pGenerateur != nullptr) m_pGenerateur->vDansTableau();
        // Only the first \intbl after a \trowd enters cell 0. Pending text is flushed before the
        // pen is placed, since vPlacePlume reads the generator's position and keeps it as the top
        // of the row.
        if (m_nCellule == -1) {
            m_nCellule = 0;
            if (m_pGenerateur != nullptr) m_pGenerateur->vVideTexte();
            vPlacePlume(0);
        }
        break;
    case kMotTab_trowd:
        // The open row is handed over first, because vDebutDefinition withdraws its cells and
        // clears its measures.
        if (m_bDansLigne != 0) vFinLigne(2);
        vDebutDefinition();
        break;
    case kMotTab_row: vFinLigne(5); break;
    case kMotTab_cell: vCellule(); break;

    case kMotTab_trgaph: stLigne.nEcart = nValeur; break;
    case kMotTab_trleft: stLigne.nDecalageGauche = nValeur; break;
    case kMotTab_trrh: stLigne.nHauteur = nValeur; break;
    case kMotTab_trpaddl: stLigne.nMargeGauche = nValeur; break;
    case kMotTab_trpaddt: stLigne.nMargeHaut = nValeur; break;
    case kMotTab_trpaddr: stLigne.nMargeDroite = nValeur; break;
    case kMotTab_trpaddb: stLigne.nMargeBas = nValeur; break;
    case kMotTab_trcbpat: stLigne.nFond = nValeur; break;
    case kMotTab_trcfpat: stLigne.nCouleurMotif = nValeur; break;
    // Two separate effects: the flag makes vFinLigne ask the generator to centre the table, while
    // the offset shifts the pen positions computed by vPlacePlume.
    case kMotTab_trqc:
        m_bCentre = 1;
        m_nDecalageTableau = kDecalageCentreRTF;
        break;
    // Each pair of words gives the same pattern, and the last pattern word read wins.
    case kMotTab_trbghoriz:
    case kMotTab_trbgdkhor: stLigne.nMotif = kMotifHorizontalRTF; break;
    case kMotTab_trbgvert:
    case kMotTab_trbgdkvert: stLigne.nMotif = kMotifVerticalRTF; break;
    case kMotTab_trbgcross:
    case kMotTab_trbgdkcross: stLigne.nMotif = kMotifCroixRTF; break;
    case kMotTab_trbgdcross:
    case kMotTab_trbgdkdcross: stLigne.nMotif = kMotifCroixDiagonaleRTF; break;
    case kMotTab_trbgbdiag:
    case kMotTab_trbgdkbdiag: stLigne.nMotif = kMotifDiagonaleArriereRTF; break;
    case kMotTab_trbgfdiag:
    case kMotTab_trbgdkfdiag: stLigne.nMotif = kMotifDiagonaleAvantRTF; break;
    case kMotTab_trbrdrt: m_pBordure = &stLigne.tabBordures[CRTFCell::kBordureHaut]; break;
    case kMotTab_trbrdrl: m_pBordure = &stLigne.tabBordures[CRTFCell::kBordureGauche]; break;
    case kMotTab_trbrdrb: m_pBordure = &stLigne.tabBordures[CRTFCell::kBordureBas]; break;
    case kMotTab_trbrdrr: m_pBordure = &stLigne.tabBordures[CRTFCell::kBordureDroite]; break;
    // Inner and diagonal borders are not kept: their words define a scratch border.
    case kMotTab_trbrdrh:
    case kMotTab_trbrdrv:
    case kMotTab_cldglu:
    case kMotTab_cldgll:
        m_stBordureIgnoree.vInitialise();
        m_pBordure = &m_stBordureIgnoree;
        break;

    case kMotTab_clbrdrt: vBordureCellule(CRTFCell::kBordureHaut); break;
    case kMotTab_clbrdrl: vBordureCellule(CRTFCell::kBordureGauche); break;
    case kMotTab_clbrdrb: vBordureCellule(CRTFCell::kBordureBas); break;
    case kMotTab_clbrdrr: vBordureCellule(CRTFCell::kBordureDroite); break;
    case kMotTab_cellx:
        if (pCellule != nullptr) pCellule->nBordDroit = nValeur;
        // Closing the cell here is what makes the next cell word open a new one. m_pBordure is
        // left alone and may still point into the closed cell, which stays in the row.
        m_pCellule = nullptr;
        break;
    case kMotTab_clpadl:
        if (pCellule != nullptr) pCellule->nMargeGauche = nValeur;
        break;
    case kMotTab_clpadt:
        if (pCellule != nullptr) pCellule->nMargeHaut = nValeur;
        break;
    case kMotTab_clpadr:
        if (pCellule != nullptr) pCellule->nMargeDroite = nValeur;
        break;
    case kMotTab_clpadb:
        if (pCellule != nullptr) pCellule->nMargeBas = nValeur;
        break;
    case kMotTab_clvertalt:
        if (pCellule != nullptr) pCellule->nAlignementVertical = 0;
        break;
    case kMotTab_clvertalc:
        if (pCellule != nullptr) pCellule->nAlignementVertical = 1;
        break;
    case kMotTab_clvertalb:
        if (pCellule != nullptr) pCellule->nAlignementVertical = 2;
        break;
    case kMotTab_clbghoriz:
    case kMotTab_clbgdkhor: vMotifCellule(kMotifHorizontalRTF); break;
    case kMotTab_clbgvert:
    case kMotTab_clbgdkvert: vMotifCellule(kMotifVerticalRTF); break;
    case kMotTab_clbgcross:
    case kMotTab_clbgdkcross: vMotifCellule(kMotifCroixRTF); break;
    case kMotTab_clbgdcross:
    case kMotTab_clbgdkdcross: vMotifCellule(kMotifCroixDiagonaleRTF); break;
    case kMotTab_clbgbdiag:
    case kMotTab_clbgdkbdiag: vMotifCellule(kMotifDiagonaleArriereRTF); break;
    case kMotTab_clbgfdiag:
    case kMotTab_clbgdkfdiag: vMotifCellule(kMotifDiagonaleAvantRTF); break;
    case kMotTab_clcbpat:
    case kMotTab_clcbpatraw:
        if (pCellule != nullptr) pCellule->nFond = nValeur;
        break;
    case kMotTab_clcfpat:
        if (pCellule != nullptr) pCellule->nCouleurMotif = nValeur;
        break;
    case kMotTab_clshdng:
        if (pCellule != nullptr) pCellule->nOmbrage = nValeur;
        break;

    // All these line styles are reduced to a single line. Only the style changes: width, colour
    // and spacing come from their own words, in any order.
    case kMotTab_brdrs:
    case kMotTab_brdrth:
    case kMotTab_brdrsh:
    case kMotTab_brdrdb:
    case kMotTab_brdrhair:
    case kMotTab_brdrinset:
    case kMotTab_brdrtriple:
    case kMotTab_brdrtnthsg:
    case kMotTab_brdrthtnsg:
    case kMotTab_brdrtnthtnsg:
    case kMotTab_brdrtnthmg:
    case kMotTab_brdrthtnmg:
    case kMotTab_brdrtnthtnmg:
    case kMotTab_brdrtnthlg:
    case kMotTab_brdrthtnlg:
    case kMotTab_brdrtnthtnlg:
    case kMotTab_brdrwavy:
    case kMotTab_brdrwavydb:
    case kMotTab_brdrdashdotstr:
    case kMotTab_brdremboss:
    case kMotTab_brdrengrave:
    case kMotTab_brdroutset: m_pBordure->nStyle = kBordureSimpleRTF; break;
    case kMotTab_brdrdash:
    case kMotTab_brdrdashsm: m_pBordure->nStyle = kBordureTiretsRTF; break;
    case kMotTab_brdrdot: m_pBordure->nStyle = kBordurePointsRTF; break;
    case kMotTab_brdrdashd:
    case kMotTab_brdrdashdd: m_pBordure->nStyle = kBordureTiretPointRTF; break;
    // Acts on every border of the open cell, not on the chosen one alone. A \brdrw read later can
    // give a width again.
    case kMotTab_brdrtbl:
        if (pCellule != nullptr)
            for (stBORDURERTF& st : pCellule->tabBordures) st.nLargeur = 0;
        break;
    case kMotTab_brdrw: m_pBordure->nLargeur = nValeur; break;
    case kMotTab_brdrcf: m_pBordure->nCouleur = nValeur; break;
    case kMotTab_brsp: m_pBordure->nEspacement = nValeur; break;
    default: break;
    }
    return kMotTraiteRTF;
}

// Frees only the reserve; cells still in the row are deleted by m_clLigne. A cell belongs to one
// or the other, never both, so none is deleted twice.
CRTFTableHandler::~CRTFTableHandler() {
    for (CRTFCell* p : m_tabReserve) delete p;
}

// Never returns null. When the row is full, memory runs out or the array cannot grow, the scratch
// cell takes the words; it is not counted in the row, so cell numbers beyond the kept ones find no
// definition.
CRTFCell* CRTFTableHandler::pNouvelleCellule() {
    CTTableau<CRTFCell*>& tab = m_clLigne.tabCellules;
    if (tab.nGetNombre() < kNbMaxCellulesRTF) {
        CRTFCell* p = nullptr;
        if (const int nReserve = m_tabReserve.nGetNombre(); nReserve > 0) {
            p = m_tabReserve[nReserve - 1];
            m_tabReserve.vRetireFin(1);
        } else {
            p = new (std::nothrow) CRTFCell;
        }
        if (p != nullptr) {
            // A cell from the reserve still holds the values of an earlier row.
            p->vInitialise();
            const int n = tab.nGetNombre();
            tab.vAjoute(p);
            // An append that failed shows only in the unchanged count. The cell then belongs to
            // nobody and is deleted here.
            if (tab.nGetNombre() > n) return p;
            delete p;
        }
    }
    // One scratch cell serves every surplus definition, so it is reset each time to keep one from
    // inheriting the values of another.
    m_clCelluleIgnoree.vInitialise();
    return &m_clCelluleIgnoree;
}

void CRTFTableHandler::vDebutDefinition() {
    m_bDansLigne = 1;
    m_bCentre = 0;
    stFORMATLIGNERTF& st = m_clLigne.stFormat;
    st.nEcart = 0;
    st.nHauteur = 0;
    st.nDecalageGauche = 0;
    st.nHaut = 0;
    st.nMargeGauche = st.nMargeHaut = st.nMargeDroite = st.nMargeBas = 0;
    m_clLigne.nHauteurMesuree = 0;
    // The ended row's cells are kept for the next ones (a cell the reserve cannot take is freed).
    CTTableau<CRTFCell*>& tabCellules = m_clLigne.tabCellules;
    for (CRTFCell* p : tabCellules) {
        const int n = m_tabReserve.nGetNombre();
        m_tabReserve.vAjoute(p);
        if (m_tabReserve.nGetNombre() == n) delete p;
    }
    // Only the pointers are dropped: by now each cell is in the reserve or deleted.
    tabCellules.vRetireFin(tabCellules.nGetNombre());
    for (int i = 0; i < 4; i++) {
        st.tabBordures[i].nLargeur = 0;
        st.tabBordures[i].nStyle = kBordureSimpleRTF;
        st.tabBordures[i].nEspacement = 0;
    }
    // Both may point into the cells just withdrawn, so they must not survive into the new row.
    m_pCellule = nullptr;
    m_pBordure = nullptr;
    // -1 means that no cell has been entered yet; the first \intbl or \cell looks for it.
    m_nCellule = -1;
    if (m_pGenerateur != nullptr) m_pGenerateur->vDebutLigne(1, 2);
}

// nMot tells the generator what ended the row: 2 for a new \trowd, 5 for \row. The definition is
// not cleared here, so it can still be read after the row until the next \trowd.
void CRTFTableHandler::vFinLigne(int nMot) {
    // The pen drops by the tallest cell measured: from y 1200 with a height of 480 it goes to
    // 1680. \trrh plays no part in this sum.
    m_stPlume.y = nSature(int64_t(m_stPlume.y) + m_clLigne.nHauteurMesuree);
    if (m_pGenerateur != nullptr) {
        m_pGenerateur->vDebutLigne(0, nMot);
        m_stPlume.x = 0;
        m_pGenerateur->vAvance(&m_stPlume, 10000);
        m_pGenerateur->vNouvelleLigne();
        if (m_bCentre != 0) m_pGenerateur->vCentreTableau();
        m_pGenerateur->vFinLigne(&m_clLigne);
    }
    m_bDansLigne = 0;
}

// With three cells defined and \intbl read, m_nCellule goes 0, 1, 2 on the first two \cell words.
// The third finds it at 2, the last cell, and only measures: the generator gets no vCellule, and
// the row waits for its end.
void CRTFTableHandler::vCellule() {
    if (m_nCellule == m_clLigne.nGetNbCellules() - 1) {
        vMesureCellule();
        return;
    }
    // A \cell with no \intbl before it closes cell 0, so what follows belongs to cell 1.
    if (m_nCellule == -1) m_nCellule = 0;
    // Stops at the greatest int instead of overflowing when \cell words go on without end.
    if (m_nCellule < std::numeric_limits<int>::max()) m_nCellule++;
    // The closed cell is measured before the pen moves on, as this also flushes its text.
    vMesureCellule();
    vPlacePlume(m_nCellule);
    if (m_pGenerateur != nullptr) m_pGenerateur->vCellule(m_nCellule);
}

// The height is the distance from the row's top to where the output stands once pending text is
// flushed. With the top at 1200, a cell ending at 1680 gives 480, and a later one ending at 1440
// gives 240 and changes nothing. Without a generator nothing is measured and the height stays 0.
void CRTFTableHandler::vMesureCellule() {
    if (m_pGenerateur == nullptr) return;
    m_pGenerateur->vVideTexte();
    stPOSITIONXYRTF stPosition{0, 0};
    const stPOSITIONXYRTF* p = m_pGenerateur->vGetPosition(&stPosition);
    // A null answer falls back on the local position, which starts at 0, 0.
    if (p == nullptr) p = &stPosition;
    const LONG nHauteur = nSature(int64_t(p->y) - m_clLigne.stFormat.nHaut);
    if (nHauteur > m_clLigne.nHauteurMesuree) m_clLigne.nHauteurMesuree = nHauteur;
}

// Cell 0 starts where the generator's output stands and fixes the row's top; later cells start at
// the right edge of the one before, back at that top. With no cell defined, an index above 0
// leaves the pen where it was.
void CRTFTableHandler::vPlacePlume(int nIndex) {
    if (m_pGenerateur == nullptr) return;
    const int nCellules = m_clLigne.nGetNbCellules();
    const int64_t nDecalage = int64_t(m_nDecalageTableau) + m_clLigne.stFormat.nMargeGauche;
    if (nIndex == 0) {
        stPOSITIONXYRTF stPosition{0, 0};
        const stPOSITIONXYRTF* p = m_pGenerateur->vGetPosition(&stPosition);
        if (p == nullptr) p = &stPosition;
        m_stPlume.x = nSature(p->x + nDecalage);
        m_stPlume.y = p->y;
        m_clLigne.stFormat.nHaut = m_stPlume.y;
    } else if (nCellules > 0) {
        // A \cell read before its \cellx: the pen stands after the last defined cell.
        const int nPrecedente = nIndex - 1 < nCellules ? nIndex - 1 : nCellules - 1;
        m_stPlume.x = nSature(m_clLigne.pGetCellule(nPrecedente)->nBordDroit + nDecalage);
        m_stPlume.y = m_clLigne.stFormat.nHaut;
    }
    if (nIndex >= 0 && nIndex < nCellules) {
        // The left margin is in the pen's x but not in the right edge, so it narrows the move.
        // With edges at 2000 and 5000 and a margin of 100, cell 1 starts at 2100 and the move is
        // 2900. The table offset is on both sides and cancels out, except for cell 0, which starts
        // from the generator's position.
        const int64_t nDroite = int64_t(m_clLigne.pGetCellule(nIndex)->nBordDroit) + m_nDecalageTableau;
        m_pGenerateur->vAvance(&m_stPlume, nSature(nDroite - m_stPlume.x));
    }
}
