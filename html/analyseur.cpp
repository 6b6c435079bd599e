#include "html/analyseur.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__linux__)
#endif

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "html/ecrivains.h"
#include "platform/win/codepage.h"

namespace {

// A tag or the root named so. Equal names have equal codes, and a coded name never equals
// one without a code: only two names without a code are compared.
bool bEstNomme(const CHtmlBalise* p, eCODEBALISE nCodeNom, const char16_t* pszNom) {
    const eCODEBALISE n = p->nGetCode();
    if (n != CODE_AUTRE || nCodeNom != CODE_AUTRE) return n == nCodeNom;
    return bEgalW(p->psGetNom(), pszNom);
}

// Only for tags and the root.
eCODEBALISE nCode(const CHtmlElement* p) { return static_cast<const CHtmlBalise*>(p)->nGetCode(); }
bool bStructure(const CHtmlElement* p) {
    const eCODEBALISE n = nCode(p);
    return n == CODE_TD || n == CODE_TR || n == CODE_TABLE;
}

// A segment of the private heap: the link to the previous one, then the data.
struct alignas(16) stBLOCARENE {
    stBLOCARENE* pPrecedent;
};

} // namespace

// --- input ---

bool CSourceHTML::bAttache(const void* pOctets, int nOctets) {
    vLibere();
    if (pOctets == nullptr || nOctets <= 0 || *static_cast<const char*>(pOctets) == 0) return false;
    m_clLecteur = CLecteurOctets(pOctets, size_t(nOctets));
    return true;
}

void CSourceHTML::vLibere() { m_clLecteur = CLecteurOctets(nullptr, 0); }

// --- the parser object ---

CAnalyseurHTML::CAnalyseurHTML(CLecteurOctets* pLecteur, DWORD dwOptions)
    : QXRTFFlexLexer(pLecteur), m_dwOptions(dwOptions) {}

CAnalyseurHTML::~CAnalyseurHTML() { vReinitialise(); }

void CAnalyseurHTML::vReinitialise() {
    m_tabTableaux.clear();
    m_nLigneErreur = -1;
    m_nCodePage = -1;
    m_pCourant = nullptr;
    vFinModeScript();
    if (m_pRacine != nullptr && CHtmlElement::nTasStandardDansPrive() != m_nTasStandard) delete m_pRacine;
    m_pRacine = nullptr;
    vLibereArene();
    m_sErreur.vVide();
    m_bMemoireEpuisee = false;
    m_clOuverts.vVide();
    m_tabStructure.clear();
}

bool CAnalyseurHTML::bAnalyse(const void* pOctets, int nOctets, int nCodePage) {
    vReinitialise();
    m_nCodePage = nCodePage == -1 ? nCodePageReel(kCodePageAnsi) : nCodePage;
    m_nOctetsAnalyses = nOctets > 0 ? size_t(nOctets) : 0;
    vPrepareConversion();
    const auto* pby = static_cast<const unsigned char*>(pOctets);
    if (pby != nullptr && nOctets >= 3 && pby[0] == 0xEF && pby[1] == 0xBB && pby[2] == 0xBF) {
        pby += 3;
        nOctets -= 3;
    }
    CCasseNomsHTML clCasse;
    CTasHTMLCourant clTas(this);
    m_nTasStandard = CHtmlElement::nTasStandardDansPrive();
    try {
        vPrepareCaches(nOctets);
        vNouveauBloc();
        m_pRacine = new CHtmlRacine;
        m_pCourant = m_pRacine;
        if (!m_clSource.bAttache(pby, nOctets)) return false;
        if (m_bPreteEntree)
            m_pPret = const_cast<char*>(m_clSource.pGetLecteur()->pDonnees());
        else if (m_bRendMemoire)
            m_clSource.pGetLecteur()->vRelacheLus();
        yyrestart(m_clSource.pGetLecteur());
        set_lineno(1);
        const int nResultat = yyparse();
        m_pPret = nullptr;
        m_clSource.vLibere();
        return nResultat == 0;
    } catch (const std::bad_alloc&) {
        m_bMemoireEpuisee = true;
        m_pPret = nullptr;
        m_clSource.vLibere();
        return false;
    }
}

void CAnalyseurHTML::vGenereTexte(CXYStringW* psSortie, int nMode) {
    if (m_pRacine == nullptr) return;
    vEcritHTMLEnTexte(*m_pRacine, m_nCodePage, nCodePageReel(kCodePageAnsi), nMode, m_dwOptions, psSortie, nullptr,
                      nullptr, nTextePrevu());
}

void CAnalyseurHTML::vGenereRTF(CXYStringA* psSortie, int nCodePageCible) {
    if (m_pRacine == nullptr) return;
    vEcritHTMLEnRTF(*m_pRacine, m_nCodePage, nCodePageReel(nCodePageCible), m_dwOptions, psSortie, nullptr, nullptr,
                    nTextePrevu());
}

void CAnalyseurHTML::vGenereTexteEtLibere(CXYStringW* psSortie, int nMode) {
    if (m_pRacine == nullptr) return;
    vEcritHTMLEnTexte(*m_pRacine, m_nCodePage, nCodePageReel(kCodePageAnsi), nMode, m_dwOptions, psSortie,
                      [](void* p) { static_cast<CAnalyseurHTML*>(p)->vLibereArbreParcouru(); }, this,
                      nTextePrevu());
    vLibereArbre();
}

void CAnalyseurHTML::vGenereRTFEtLibere(CXYStringA* psSortie, int nCodePageCible) {
    if (m_pRacine == nullptr) return;
    vEcritHTMLEnRTF(*m_pRacine, m_nCodePage, nCodePageReel(nCodePageCible), m_dwOptions, psSortie,
                    [](void* p) { static_cast<CAnalyseurHTML*>(p)->vLibereArbreParcouru(); }, this, nTextePrevu());
    vLibereArbre();
}

void CAnalyseurHTML::vLibereArbreParcouru() {
    vLibereArbre();
#ifdef __GLIBC__
    if (m_bRendMemoire) malloc_trim(0);
#endif
}

void CAnalyseurHTML::vLibereArbre() {
    m_tabTableaux.clear();
    m_pCourant = nullptr;
    if (m_pRacine != nullptr && CHtmlElement::nTasStandardDansPrive() != m_nTasStandard) delete m_pRacine;
    m_pRacine = nullptr;
    vLibereArene();
    m_clOuverts.vVide();
    m_tabStructure.clear();
}

// --- arena ---

// The private heap: segments taken from the standard heap, 64 KB first and doubling up to
// 8 MB, from which the arena's 8,192-byte blocks, its larger requests and the tree's nodes
// are cut; it is freed whole. A large document's tree is many times its size: the big
// segments ask the system for large pages, which spares most of the page faults.
void* CAnalyseurHTML::pAlloueSegment(size_t nOctets) {
    constexpr size_t kPremierSegment = 64 << 10, kSegmentMax = 8 << 20;
    const bool bPropre = nOctets > kSegmentMax / 4;
    if (m_pPret != nullptr && !bPropre) {
        // The lent bytes read since the last such segment, when they are enough: they stay
        // resident as the tree's, where fresh memory would have to be cleared first.
        constexpr size_t kPretMin = 64 << 10;
        const CLecteurOctets* pLecteur = m_clSource.pGetLecteur();
        auto* pDebut = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(m_pPret) + 63) & ~uintptr_t(63));
        const char* pLu = pLecteur->pDonnees() + pLecteur->nPosition();
        if (pLu > pDebut && size_t(pLu - pDebut) >= std::max(nOctets, kPretMin)) {
            char* pFin = pDebut + ((size_t(pLu - pDebut)) & ~size_t(15));
            m_pPret = pFin;
            m_pLibreSegment = pDebut + nOctets;
            m_pFinSegment = pFin;
            return pDebut;
        }
    }
    if (!bPropre) m_nTailleSegment = m_nTailleSegment == 0 ? kPremierSegment : std::min(kSegmentMax, m_nTailleSegment * 2);
    const size_t nTaille = bPropre ? nOctets : std::max(nOctets, m_nTailleSegment);
    // A big segment gets one large page more, so that its data can start on one.
    const bool bGrand = !bPropre && nTaille >= 2 * kGrandePage && nTaille % kGrandePage == 0;
    auto* pSegment = static_cast<stBLOCARENE*>(pAlloueTas(sizeof(stBLOCARENE) + nTaille + (bGrand ? kGrandePage : 0)));
    if (pSegment == nullptr) throw std::bad_alloc();
    auto* pCourant = static_cast<stBLOCARENE*>(m_pSegments);
    if (bPropre && pCourant != nullptr) {
        // A request of its own size goes behind the current segment, which stays current.
        pSegment->pPrecedent = pCourant->pPrecedent;
        pCourant->pPrecedent = pSegment;
        return pSegment + 1;
    }
    char* pDonnees = reinterpret_cast<char*>(pSegment + 1);
    if (bGrand) {
        // Big segments are asked for large pages and start on one.
        pDonnees = pDebutGrandePage(pDonnees);
        vConseilleGrandesPages(pDonnees, nTaille);
    }
    pSegment->pPrecedent = pCourant;
    m_pSegments = pSegment;
    m_pLibreSegment = pDonnees + nOctets;
    m_pFinSegment = pDonnees + nTaille;
    return pDonnees;
}

void CAnalyseurHTML::vNouveauBloc() {
    m_pCurseur = static_cast<char*>(pAlloueTasPrive(TAILLE_BLOC_ARENE));
    m_pFinBloc = m_pCurseur + TAILLE_BLOC_ARENE;
}

void* CAnalyseurHTML::pAlloueLent(size_t nOctets) {
    // A request above a block's size gets a block of its own.
    if (nOctets > TAILLE_BLOC_ARENE) return pAlloueTasPrive(nOctets);
    vNouveauBloc();
    void* p = m_pCurseur;
    m_pCurseur += nOctets;
    return p;
}

void CAnalyseurHTML::vLibereArene() {
    auto* p = static_cast<stBLOCARENE*>(m_pSegments);
    while (p != nullptr) {
        stBLOCARENE* pPrecedent = p->pPrecedent;
        vLibereTas(p);
        p = pPrecedent;
    }
    m_pSegments = nullptr;
    m_pLibreSegment = m_pFinSegment = nullptr;
    m_nTailleSegment = 0;
    m_pCurseur = m_pFinBloc = nullptr;
}

// --- tokens ---

// The single-byte ANSI code pages convert byte by byte through a table made once per parse.
void CAnalyseurHTML::vPrepareConversion() {
    m_nCodePageAnsi = nCodePageReel(kCodePageAnsi);
    const int n = m_nCodePageAnsi;
    m_bPageSimple = n == 874 || (n >= 1250 && n <= 1258);
    if (!m_bPageSimple) return;
    m_awPageAnsi[0] = 0;
    for (int c = 1; c < 256; c++) {
        const char cOctet = char(c);
        char16_t w = 0;
        if (MultiByteToWideChar(UINT(n), 0, &cOctet, 1, &w, 1) != 1) {
            m_bPageSimple = false;
            return;
        }
        m_awPageAnsi[c] = w;
    }
}

char16_t* CAnalyseurHTML::pszConvertit(const unsigned char* pby, size_t nLongueur, size_t nEnPlus) {
    auto* psz = static_cast<char16_t*>(pAlloue((nLongueur + 1 + nEnPlus) * sizeof(char16_t)));
    size_t n = 0;
    if (m_bPageSimple) {
        size_t i = 0;
#if defined(__SSE2__)
        const __m128i vZero = _mm_setzero_si128();
        for (; i + 16 <= nLongueur; i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pby + i));
            if (_mm_movemask_epi8(v) != 0) {
                for (size_t j = i; j < i + 16; j++) psz[j] = m_awPageAnsi[pby[j]];
            } else {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(psz + i), _mm_unpacklo_epi8(v, vZero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(psz + i + 8), _mm_unpackhi_epi8(v, vZero));
            }
        }
        if (i + 8 <= nLongueur) {
            const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pby + i));
            if ((_mm_movemask_epi8(v) & 0xFF) == 0) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(psz + i), _mm_unpacklo_epi8(v, vZero));
                i += 8;
            }
        }
#endif
        for (; i < nLongueur; i++) psz[i] = m_awPageAnsi[pby[i]];
        n = nLongueur;
    } else if (nLongueur > 0) {
        int nFaits = MultiByteToWideChar(UINT(m_nCodePageAnsi), 0, reinterpret_cast<const char*>(pby), int(nLongueur), psz,
                                         int(nLongueur));
        n = nFaits > 0 ? size_t(nFaits) : 0;
    }
    // Only the characters made count (a multi-byte code page makes fewer than the bytes).
    psz[n] = 0;
    return psz;
}

namespace {

constexpr size_t kMaxPartage[] = {256, 32, 32, 256}; // by role: content, tag, attribute, value
static_assert(kMaxPartage[0] < 0xFFFF && kMaxPartage[3] < 0xFFFF); // a shared token's length + 1 fits a place's nCle
static_assert(kMaxPartage[1] >= 16 && kMaxPartage[2] >= 16); // every role shares the tokens of up to 16 bytes

} // namespace

// Bytes 16 to n convert to the key's units (ASCII bytes sixteen, then eight at a time).
bool CAnalyseurHTML::bMemeTexte(const unsigned char* pby, size_t n, const char16_t* pszCle) const {
    size_t i = 16;
#if defined(__SSE2__)
    const __m128i vZero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pby + i));
        if (_mm_movemask_epi8(v) != 0) break;
        const __m128i k1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pszCle + i));
        const __m128i k2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pszCle + i + 8));
        const __m128i e = _mm_and_si128(_mm_cmpeq_epi16(_mm_unpacklo_epi8(v, vZero), k1),
                                        _mm_cmpeq_epi16(_mm_unpackhi_epi8(v, vZero), k2));
        if (_mm_movemask_epi8(e) != 0xFFFF) return false;
    }
    for (; i + 8 <= n; i += 8) {
        const __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(pby + i));
        if ((_mm_movemask_epi8(v) & 0xFF) != 0) break;
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pszCle + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_unpacklo_epi8(v, vZero), k)) != 0xFFFF) return false;
    }
#endif
    for (; i < n; i++)
        if (m_awPageAnsi[pby[i]] != pszCle[i]) return false;
    return true;
}

// A token met for the first time in its cache place: its text, made and kept there.
__attribute__((noinline)) void CAnalyseurHTML::vJetonLong(size_t nPlace, eROLE nRole, stJETON* pJeton) {
    const auto* pby = reinterpret_cast<const unsigned char*>(pOctetsJeton());
    if (bMemeTexte(pby, YYLeng(), m_atabCles[nRole][nPlace])) {
        *pJeton = m_atabCaches[nRole][nPlace].stJeton;
        return;
    }
    vRemplitCase(nPlace, nRole, pJeton);
}

__attribute__((noinline)) void CAnalyseurHTML::vTexteJetonLong(eROLE nRole, stJETON* pJeton) {
    const size_t n = YYLeng();
    const auto* pby = reinterpret_cast<const unsigned char*>(pOctetsJeton());
    if (n < m_anLimitePartage[nRole]) {
        uint64_t a, b;
        vCleJeton(pby, n, &a, &b);
        const size_t nPlace = nHache(a, b, pby, n) & m_anMasquesCache[nRole];
        const stCASE& c = m_atabCaches[nRole][nPlace];
        // Equal bytes give equal texts: past the first 16, the bytes are compared with the text.
        if (c.stJeton.nCle == n + 1 && c.anDebut[0] == a && c.anDebut[1] == b) return vJetonLong(nPlace, nRole, pJeton);
        return vRemplitCase(nPlace, nRole, pJeton);
    }
    vTexteSansPartage(pby, n, pJeton);
}

__attribute__((noinline)) void CAnalyseurHTML::vCommentaireJeton(stJETON* pJeton) {
    const auto* pby = reinterpret_cast<const unsigned char*>(pOctetsJeton());
    vCompteLignesJeton(pby, YYLeng());
    vTexteSansPartage(pby, YYLeng(), pJeton);
}

__attribute__((noinline)) void CAnalyseurHTML::vRemplitCase(size_t nPlace, eROLE nRole, stJETON* pJeton) {
    const size_t n = YYLeng();
    const auto* pby = reinterpret_cast<const unsigned char*>(pOctetsJeton());
    uint64_t a, b;
    vCleJeton(pby, n, &a, &b);
    const bool bNom = nRole == ROLE_BALISE || nRole == ROLE_ATTRIBUT;
    char16_t* pszCle = pszConvertit(pby, n, bNom ? n + 1 : 0);
    stJETON stForme;
    if (bNom) {
        // The names are normalised in place: on a copy, so that the key stays as read.
        char16_t* psz = pszCle + n + 1;
        std::memcpy(psz, pszCle, (n + 1) * sizeof(char16_t));
        stForme.bFait = true;
        if (nRole == ROLE_BALISE) {
            stForme.cPremier = psz[0];
            const stNOMBALISE stNom = stNormaliseNomBalise(psz, &stForme.bAutre);
            stForme.psz = stNom.psz;
            stForme.nCode = stNom.nCode;
        } else {
            vMajusculesNomHTML(psz);
            stForme.psz = psz;
        }
    } else {
        stForme.psz = pszCle;
    }
    stForme.bPartage = true;
    stForme.nCle = uint16_t(n + 1);
    stCASE& c = m_atabCaches[nRole][nPlace];
    c.anDebut[0] = a;
    c.anDebut[1] = b;
    c.stJeton = stForme;
    m_atabCles[nRole][nPlace] = pszCle;
    *pJeton = stForme;
}

CHtmlListeAttributs* CAnalyseurHTML::pListeAttributs(bool bPartageable) {
    const stATTRIBUTBRUT* pTab = m_tabAttributs.data();
    const size_t n = m_tabAttributs.size();
    if (!bPartageable || m_tabListes.empty()) return CHtmlListeAttributs::pCree(pTab, int(n));
    uint64_t h = uint64_t(n) * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < n; i++) {
        h = (h ^ reinterpret_cast<uintptr_t>(pTab[i].pszNom)) * 0xFF51AFD7ED558CCDull;
        h = (h ^ reinterpret_cast<uintptr_t>(pTab[i].pszValeur)) * 0xC4CEB9FE1A85EC53ull;
        h ^= h >> 29;
    }
    const uint32_t nHash = uint32_t(h >> 32);
    stLISTE& c = m_tabListes[nHash & (m_tabListes.size() - 1)];
    if (c.nGeneration == m_nGeneration && c.nHash == nHash && size_t(c.pListe->nGetNombre()) == n) {
        size_t i = 0;
        for (const CHtmlAttribut* a : *c.pListe) {
            if (a->pszNom != pTab[i].pszNom || a->pszValeur != pTab[i].pszValeur) break;
            i++;
        }
        if (i == n) return c.pListe;
    }
    CHtmlListeAttributs* pListe = CHtmlListeAttributs::pCree(pTab, int(n));
    pListe->vMarquePartagee();
    c.pListe = pListe;
    c.nHash = nHash;
    c.nGeneration = m_nGeneration;
    return pListe;
}

void CAnalyseurHTML::vCompteLignesJeton(const unsigned char* pby, size_t nLongueur) {
    int64_t nLignes = 0;
#if defined(__SSE2__)
    // 16 bytes at a time, the last ones within the scanner's margin.
    const __m128i vLF = _mm_set1_epi8('\n');
    for (size_t i = 0; i < nLongueur; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pby + i));
        unsigned nMasque = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, vLF)));
        if (nLongueur - i < 16) nMasque &= (1u << (nLongueur - i)) - 1;
        for (; nMasque != 0; nMasque &= nMasque - 1) nLignes++; // few line ends: no popcount call
    }
#else
    for (size_t i = 0; i < nLongueur; i++) nLignes += pby[i] == '\n';
#endif
    if (nLignes > 0) set_lineno(int32_t(std::min<int64_t>(int64_t(lineno()) + nLignes, INT32_MAX)));
}

void CAnalyseurHTML::vTexteSansPartage(const unsigned char* pby, size_t n, stJETON* pJeton) {
    *pJeton = stJETON{};
    pJeton->psz = pszConvertit(pby, n);
}

// The caches: about one place per 256 bytes of input, from 64 places up to 512 for names,
// 2,048 for texts and 8,192 for values (a page has few names and many values).
void CAnalyseurHTML::vPrepareCaches(int nOctets) {
    if (++m_nGeneration == 0) {
        // After a wrap the old marks could look current.
        m_tabListes.assign(m_tabListes.size(), stLISTE{});
        m_nGeneration = 1;
    }
    size_t nListes = 64;
    while (nListes < 4096 && nListes * 256 < size_t(nOctets > 0 ? nOctets : 0)) nListes *= 2;
    if (nListes > m_tabListes.size()) m_tabListes.resize(nListes);
    for (int r = 0; r < NB_ROLES; r++) m_anLimitePartage[r] = m_bPageSimple && m_bPartage ? kMaxPartage[r] + 1 : 0;
    static constexpr size_t kMaxPlaces[NB_ROLES] = {2048, 512, 512, 8192};
    for (int r = 0; r < NB_ROLES; r++) {
        size_t nPlaces = 64;
        while (nPlaces < kMaxPlaces[r] && nPlaces * 256 < size_t(nOctets > 0 ? nOctets : 0)) nPlaces *= 2;
        // The places of an earlier parse point into its freed arena.
        nPlaces = std::max(nPlaces, m_atabCaches[r].size());
        m_atabCaches[r].assign(nPlaces, stCASE{});
        m_atabCles[r].resize(nPlaces);
        m_anMasquesCache[r] = nPlaces - 1;
    }
}

// --- tree repair ---

// The steps of placing a node, called once a node each: inline into the one that places it.
#define QX_EN_LIGNE __attribute__((always_inline)) inline

void CAnalyseurHTML::vInsereNoeud(CHtmlElement* pNoeud) {
    if (pNoeud == nullptr) return;
    if (m_tabTableaux.empty() || bDansCellule(pNoeud)) {
        // No table open, or within a cell: nothing to repair, the node goes at the end of the
        // current one.
        m_pCourant->vAjouteDernierEnfant(pNoeud);
        vPlaceNoeud(pNoeud);
        return;
    }
    CHtmlElement* p = pNoeud;
    bool bPlace;
    try {
        bPlace = bRepareTableau(&p);
    } catch (...) {
        // Not attached yet: still ours.
        if (p != nullptr && p->pGetParent() == nullptr) delete p;
        throw;
    }
    if (bPlace && p != nullptr) vPlaceNoeud(p);
}

void CAnalyseurHTML::vInsereTexte(char16_t* pszTexte) {
    // As bRepareTableau and bAjouteEnfant would place it: out of the innermost table when the
    // nearest TD, TR or TABLE is no TD, before the table, merged into a text just before it.
    if (!m_tabTableaux.empty() && (m_tabStructure.empty() || nCode(m_tabStructure.back()) != CODE_TD)) {
        CHtmlBaliseOuvrante* pTable = m_tabTableaux.back();
        CHtmlElement* pPrecedent = pTable->pGetPrecedent();
        if (pPrecedent != nullptr && pPrecedent->nType() == HTML_TEXTE && pTable->pGetParent() != nullptr) {
            static_cast<CHtmlTexte*>(pPrecedent)->vFusionne(pszTexte != nullptr ? pszTexte : u"");
            return;
        }
        vInsereNoeud(pCreeTexteHTML(pszTexte));
        return;
    }
    // No table open, or the nearest TD, TR or TABLE is a TD: as vInsereNoeud would place it,
    // at the end of the current node, without its call (a text opens and closes nothing).
    m_pCourant->vAjouteDernierEnfant(pCreeTexteHTML(pszTexte));
}

QX_EN_LIGNE bool CAnalyseurHTML::bRepareTableau(CHtmlElement** ppNoeud) {
    CHtmlElement* p = *ppNoeud;
    vAjusteCourant(p);
    CHtmlBaliseOuvrante* pCible = m_pCourant;
    CHtmlElement* pAvant = nullptr;
    bool bReponse = true;
    if (bHorsTableau(p)) {
        // Out of the innermost table: before it, or (an opening tag) around it.
        CHtmlBaliseOuvrante* pTable = m_tabTableaux.back();
        pCible = pTable->pGetParent();
        bReponse = false;
        if (p->nType() == HTML_OUVRANTE) {
            auto* pBalise = static_cast<CHtmlBaliseOuvrante*>(p);
            pTable->vAttache(pBalise, nullptr);
            vEntoure(pBalise);
        } else {
            pAvant = pTable;
        }
    }
    if (pAvant == nullptr) {
        pCible->vAjouteDernierEnfant(p);
    } else if (!pCible->bAjouteEnfant(p, pAvant)) {
        delete p;
        *ppNoeud = nullptr;
        return false;
    }
    return bReponse;
}

QX_EN_LIGNE void CAnalyseurHTML::vAjusteCourant(CHtmlElement* pNoeud) {
    if (m_tabTableaux.empty() || pNoeud->nType() != HTML_OUVRANTE) return;
    const eCODEBALISE nNoeud = nCode(pNoeud);
    if (nNoeud == CODE_TR) {
        while (m_pCourant->nType() == HTML_OUVRANTE && nCode(m_pCourant) != CODE_TABLE) vRemonte();
    } else if (nNoeud == CODE_TD) {
        while (m_pCourant->nType() == HTML_OUVRANTE && nCode(m_pCourant) != CODE_TABLE && nCode(m_pCourant) != CODE_TR)
            vRemonte();
        if (nCode(m_pCourant) != CODE_TR) {
            // An implicit row, with the attributes of the previous one.
            CHtmlListeAttributs* pListe = nullptr;
            CHtmlElement* pDernier = m_pCourant->pGetDernier();
            if (pDernier != nullptr) {
                int nType = pDernier->nType();
                if (nType >= HTML_RACINE && nType <= HTML_DOCTYPE) {
                    CHtmlListeAttributs* pAttributs = static_cast<CHtmlBalise*>(pDernier)->pGetAttributs();
                    if (pAttributs != nullptr) pListe = pAttributs->pCopie();
                }
            }
            char16_t* psz = nullptr;
            try {
                psz = static_cast<char16_t*>(pAlloue(3 * sizeof(char16_t)));
            } catch (...) {
                delete pListe;
                throw;
            }
            psz[0] = u'T', psz[1] = u'R', psz[2] = 0;
            vInsereNoeud(pCreeBaliseHTML(psz, pListe));
        }
    }
}

QX_EN_LIGNE bool CAnalyseurHTML::bDansCellule(CHtmlElement* pNoeud) const {
    // What neither bRepareTableau's row and cell steps nor its move out of the table touch:
    // no TD, TR or TABLE tag, and the nearest TD, TR or TABLE above is a TD.
    const int nType = pNoeud->nType();
    if ((nType == HTML_OUVRANTE || nType == HTML_FERMANTE) && bStructure(pNoeud)) return false;
    return !m_tabStructure.empty() && nCode(m_tabStructure.back()) == CODE_TD;
}

QX_EN_LIGNE bool CAnalyseurHTML::bHorsTableau(CHtmlElement* pNoeud) const {
    if (m_tabTableaux.empty()) return false;
    int nType = pNoeud->nType();
    if ((nType == HTML_OUVRANTE || nType == HTML_FERMANTE) && bStructure(pNoeud)) return false;
    // The nearest TD, TR or TABLE above the current node.
    if (m_tabStructure.empty()) return true;
    return nCode(m_tabStructure.back()) != CODE_TD;
}

QX_EN_LIGNE void CAnalyseurHTML::vPlaceNoeud(CHtmlElement* pNoeud) {
    switch (pNoeud->nType()) {
    case HTML_OUVRANTE: {
        auto* pBalise = static_cast<CHtmlBaliseOuvrante*>(pNoeud);
        vOuvre(pBalise);
        if (pBalise->nGetCode() == CODE_TABLE) vEmpileTableau(pBalise);
        break;
    }
    case HTML_FERMANTE:
        vFermeBalise(pNoeud);
        break;
    default:
        break;
    }
}

QX_EN_LIGNE void CAnalyseurHTML::vFermeBalise(CHtmlElement* pFermante) {
    const char16_t* pszNom = pFermante->psGetNom();
    const eCODEBALISE nCodeNom = static_cast<CHtmlBalise*>(pFermante)->nGetCode();
    // Nothing open of that name: the climb would end at the root.
    if (!bEstNomme(m_pCourant, nCodeNom, pszNom)) {
        const uint32_t nNumero = m_clOuverts.nNumero(pszNom, nCodeNom, false);
        if (nNumero == 0 || m_clOuverts.nCompte(nNumero) <= 0) return;
    }
    CHtmlBaliseOuvrante* p = m_pCourant;
    int nTables = p->nGetCode() == CODE_TABLE ? 1 : 0;
    while (p->nType() == HTML_OUVRANTE && !bEstNomme(p, nCodeNom, pszNom)) {
        p = p->pGetParent();
        if (p == nullptr) return;
        if (p->nGetCode() == CODE_TABLE) nTables++;
    }
    if (p->nType() != HTML_OUVRANTE) return;
    // The match and everything below it on the chain are closed.
    CHtmlBaliseOuvrante* pParent = p->pGetParent();
    while (m_pCourant != pParent) vRemonte();
    for (; nTables > 0 && !m_tabTableaux.empty(); nTables--) vDepileTableau();
}

// --- the open chain ---

QX_EN_LIGNE void CAnalyseurHTML::vOuvre(CHtmlBaliseOuvrante* pBalise) {
    vEntoure(pBalise);
    if (bStructure(pBalise)) m_tabStructure.push_back(pBalise);
    m_pCourant = pBalise;
}

QX_EN_LIGNE void CAnalyseurHTML::vEntoure(CHtmlBaliseOuvrante* pBalise) {
    if (pBalise->m_nNumeroNom == 0)
        pBalise->m_nNumeroNom = m_clOuverts.nNumero(pBalise->psGetNom(), pBalise->nGetCode(), true);
    m_clOuverts.nCompte(pBalise->m_nNumeroNom)++;
}

QX_EN_LIGNE void CAnalyseurHTML::vRemonte() {
    CHtmlBaliseOuvrante* pBalise = m_pCourant;
    m_clOuverts.nCompte(pBalise->m_nNumeroNom)--;
    if (!m_tabStructure.empty() && m_tabStructure.back() == pBalise) m_tabStructure.pop_back();
    m_pCourant = pBalise->pGetParent();
}

// --- counts by name ---

uint32_t CComptesNomsHTML::nNumeroAutre(const char16_t* psz, bool bCree) {
    uint32_t nHash = 2166136261u, n = 0;
    for (; psz[n] != 0; n++) nHash = (nHash ^ psz[n]) * 16777619u;
    if (!m_tabIndex.empty()) {
        const size_t nMasque = m_tabIndex.size() - 1;
        for (size_t i = nHash & nMasque; m_tabIndex[i] != 0; i = (i + 1) & nMasque) {
            const stNOM& e = m_tabNoms[m_tabIndex[i] - 1];
            if (e.nHash == nHash && e.nLongueur == n && std::memcmp(e.psz, psz, n * sizeof(char16_t)) == 0)
                return kPremierAutre + m_tabIndex[i] - 1;
        }
    }
    if (!bCree) return 0;
    m_tabNoms.push_back({psz, nHash, n, 0});
    const uint32_t nIndex = uint32_t(m_tabNoms.size()) - 1;
    if (m_tabNoms.size() * 2 > m_tabIndex.size()) {
        m_tabIndex.assign(m_tabIndex.empty() ? 64 : m_tabIndex.size() * 2, 0);
        for (uint32_t k = 0; k <= nIndex; k++) vIndexe(k);
    } else {
        vIndexe(nIndex);
    }
    return kPremierAutre + nIndex;
}

void CComptesNomsHTML::vIndexe(uint32_t nIndex) {
    const size_t nMasque = m_tabIndex.size() - 1;
    size_t i = m_tabNoms[nIndex].nHash & nMasque;
    while (m_tabIndex[i] != 0) i = (i + 1) & nMasque;
    m_tabIndex[i] = nIndex + 1;
}

void CComptesNomsHTML::vVide() {
    for (int& n : m_anCodes) n = 0;
    m_tabNoms.clear();
    m_tabIndex.clear();
}

void CAnalyseurHTML::vEmpileTableau(CHtmlBaliseOuvrante* pTable) { m_tabTableaux.push_back(pTable); }

void CAnalyseurHTML::vDepileTableau() { m_tabTableaux.pop_back(); }
