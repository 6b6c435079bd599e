#include "rtf/dochtml.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "foundation/xfile.h"

#if defined(__linux__)
#endif

namespace {

char16_t wcMinuscule(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool bEgalAsciiSansCasse(const char16_t* a, int na, const char16_t* b, int nb) {
    if (na != nb) return false;
    for (int i = 0; i < na; i++)
        if (wcMinuscule(a[i]) != wcMinuscule(b[i])) return false;
    return true;
}

bool bBlanc(char16_t c) { return c == u' '; }

// Attributes of a tag reduced to '<name attr="v" ...' (its '>' and outer blanks gone): from
// each blank, the name up to the next '=', then the quoted value (empty when no quote
// follows). An unmatched quote ends the reading with the rest as value.
void vLitAttributs(const CTString& clTag, CTStringArray& clNoms, CTStringArray& clValeurs) {
    const char16_t* p = clTag.pszGet();
    const int n = clTag.nLongueur();
    int i = 0;
    while (i < n && !bBlanc(p[i])) i++;
    while (i < n) {
        // p[i] is a blank.
        int nEgal = i + 1;
        while (nEgal < n && p[nEgal] != u'=') nEgal++;
        if (nEgal >= n) break;
        CTString clNom(p + i + 1, nEgal - i - 1);
        clNom.vSupprimeEspaces();
        CTString clValeur;
        int nSuite;
        if (nEgal + 1 < n && p[nEgal + 1] == u'"') {
            int nFin = nEgal + 2;
            while (nFin < n && p[nFin] != u'"') nFin++;
            clValeur.vAffecteN(p + nEgal + 2, nFin - nEgal - 2);
            nSuite = nFin + 1; // past the closing quote (or the end)
        } else {
            nSuite = nEgal + 3;
        }
        clValeur.vSupprimeEspaces();
        clNoms.vAjouteChaine(clNom);
        clValeurs.vAjouteChaine(clValeur);
        i = nSuite;
        while (i < n && !bBlanc(p[i])) i++;
    }
}

// Where sNomBalise finds the name, without making it.
void vPlaceNom(const char16_t* psz, int n, const char16_t*& pNom, int& nNom) {
    int nBlanc = -1;
    for (int i = 0; i < n; i++)
        if (bBlanc(psz[i])) {
            nBlanc = i;
            break;
        }
    if (nBlanc > 0) {
        pNom = psz + 1;
        nNom = nBlanc - 1;
    } else {
        pNom = n >= 2 ? psz + 1 : psz;
        nNom = n >= 2 ? n - 2 : 0;
    }
}

// The name of a node's tag, as vPlaceNom finds it in its text.
void vPlaceNomNoeud(const CDocHTML::stNOEUD* p, const char16_t*& pNom, int& nNom) {
    pNom = p->nLongueur >= 2 ? p->pszTexte + 1 : p->pszTexte;
    nNom = p->nNom;
}

int nLongueurNom(const char16_t* psz, int n) {
    const char16_t* pNom;
    int nNom;
    vPlaceNom(psz, n, pNom, nNom);
    return nNom;
}

// Text without its last unit and without blanks at both ends.
CTString sReduit(const char16_t* psz, int n) {
    CTString cl(psz, n > 0 ? n - 1 : 0);
    cl.vSupprimeEspaces();
    return cl;
}

// Every one of the n units is below 0x100.
bool bUnitesOctets(const char16_t* p, int n) {
    int i = 0;
#if defined(__SSE2__)
    __m128i v = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) v = _mm_or_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)));
    if ((_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi16(v, 8), _mm_setzero_si128())) & 0xFFFF) != 0xFFFF) return false;
#endif
    char16_t c = 0;
    for (; i < n; i++) c = char16_t(c | p[i]);
    return c < 0x100;
}

// Units below 0x100 as bytes, and back.
void vEnOctets(char* d, const char16_t* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
    }
#endif
    for (; i < n; i++) d[i] = char(s[i]);
}

void vEnUnites(char16_t* d, const char* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
    }
#endif
    for (; i < n; i++) d[i] = char16_t(static_cast<unsigned char>(s[i]));
}

} // namespace

CDocHTML::CDocHTML() {
    m_pRacine = pNouveau(u"", 0, GENRE_RACINE);
    m_pCourant = m_pRacine;
}

// The tree's blocks go with the arenas.
CDocHTML::~CDocHTML() = default;

namespace {
constexpr size_t kTailleBlocArene = size_t(256) << 10;
constexpr size_t kAlignement = alignof(void*);
size_t nAligne(size_t n) { return (n + kAlignement - 1) & ~(kAlignement - 1); }
// Past a few megabytes of tree, blocks are large and their data starts on a large page, which
// the system is asked to use: a large tree is touched once, page after page, and every small
// page would cost a fault.
constexpr size_t kSeuilGrandsBlocs = size_t(4) << 20;
constexpr size_t kTailleGrandBloc = size_t(4) << 20;
} // namespace

void* CDocHTML::CArene::pAlloue(size_t nOctets) {
    nOctets = nAligne(nOctets);
    if (m_pHaut == nullptr || size_t(m_pFinBloc - m_pHaut) < nOctets) {
        // A new block; a large request gets one of its own size.
        const size_t nEntete = nAligne(sizeof(stBLOC));
        if (m_nTotal >= kSeuilGrandsBlocs && nOctets <= kTailleGrandBloc) {
            auto* pBloc = static_cast<stBLOC*>(pAlloueTas(nEntete + kGrandePage + kTailleGrandBloc));
            if (pBloc == nullptr) return nullptr;
            pBloc->pPrecedent = m_pBlocs;
            m_pBlocs = pBloc;
            m_pHaut = pDebutGrandePage(reinterpret_cast<char*>(pBloc) + nEntete);
            m_pFinBloc = m_pHaut + kTailleGrandBloc;
            vConseilleGrandesPages(m_pHaut, kTailleGrandBloc);
            m_nTotal += kTailleGrandBloc;
        } else {
            const size_t nBloc = nOctets + nEntete > kTailleBlocArene ? nOctets + nEntete : kTailleBlocArene;
            auto* pBloc = static_cast<stBLOC*>(pAlloueTas(nBloc));
            if (pBloc == nullptr) return nullptr;
            pBloc->pPrecedent = m_pBlocs;
            m_pBlocs = pBloc;
            m_pHaut = reinterpret_cast<char*>(pBloc) + nEntete;
            m_pFinBloc = reinterpret_cast<char*>(pBloc) + nBloc;
            m_nTotal += nBloc;
        }
    }
    m_pDernier = m_pHaut;
    m_pHaut += nOctets;
    return m_pDernier;
}

bool CDocHTML::CArene::bEtendDernier(void* p, size_t nAncien, size_t nNouveau) {
    if (p == nullptr || p != m_pDernier || nAligne(nAncien) != size_t(m_pHaut - m_pDernier)) return false;
    if (nAligne(nNouveau) > size_t(m_pFinBloc - m_pDernier)) return false;
    m_pHaut = m_pDernier + nAligne(nNouveau);
    return true;
}

void CDocHTML::CArene::vLibere() {
    while (m_pBlocs != nullptr) {
        stBLOC* p = m_pBlocs->pPrecedent;
        vLibereTas(m_pBlocs);
        m_pBlocs = p;
    }
    m_pHaut = m_pFinBloc = m_pDernier = nullptr;
    m_nTotal = 0;
}

uint32_t CDocHTML::nCasePartage(const char16_t* p, int n) {
    uint64_t h = uint64_t(uint32_t(n)) * 0x9E3779B97F4A7C15ull;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t v;
        std::memcpy(&v, p + i, sizeof(v));
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
    }
    for (; i < n; i++) h = (h ^ p[i]) * 0x9E3779B97F4A7C15ull;
    return uint32_t(h >> 40) & uint32_t(kPartagesHaches - 1);
}

CDocHTML::stNOEUD* CDocHTML::pNouveau(const char16_t* psz, int n, int nGenre) {
    auto* p = static_cast<stNOEUD*>(m_clNoeuds.pAlloue(sizeof(stNOEUD)));
    if (p == nullptr) return nullptr;
    const bool bBalise = nGenre == GENRE_ELEMENT || nGenre == GENRE_AUTONOME;
    uint32_t nCase = 0;
    if (bBalise && m_bSuiviOuverts) {
        // The same few tags come back all through a document: their text is stored once.
        auto bPartage = [p, psz, n, nGenre](const stPARTAGE& t) {
            if (t.p == nullptr || t.n != n || t.p[n / 2] != psz[n / 2] ||
                std::memcmp(t.p, psz, size_t(n) * sizeof(char16_t)) != 0)
                return false;
            t.pProprietaire->nCapacite = 0;
            p->pszTexte = const_cast<char16_t*>(t.p);
            p->nLongueur = n;
            p->nCapacite = 0;
            p->nGenre = uint8_t(nGenre);
            p->bOctets = false;
            p->nNom = t.pProprietaire->nNom;
            p->pParent = p->pPremier = p->pSuivant = nullptr;
            return true;
        };
        for (const stPARTAGE& t : m_tabPartages)
            if (bPartage(t)) return p;
        nCase = nCasePartage(psz, n);
        if (bPartage(m_tabPartagesHaches[nCase])) {
            m_tabPartages[m_nPartageSuivant] = m_tabPartagesHaches[nCase];
            m_nPartageSuivant = (m_nPartageSuivant + 1) % kPartages;
            return p;
        }
    }
    p->bOctets = nGenre == GENRE_TEXTE && bUnitesOctets(psz, n);
    if (p->bOctets) {
        // Text is mostly of units below 0x100: half the room.
        auto* pOctets = static_cast<char*>(m_clTextes.pAlloue(size_t(n) + 1));
        if (pOctets == nullptr) return nullptr;
        vEnOctets(pOctets, psz, n);
        pOctets[n] = 0;
        p->pszTexte = reinterpret_cast<char16_t*>(pOctets);
    } else {
        p->pszTexte = static_cast<char16_t*>(m_clTextes.pAlloue((size_t(n) + 1) * sizeof(char16_t)));
        if (p->pszTexte == nullptr) return nullptr;
        if (n > 0) std::memcpy(p->pszTexte, psz, size_t(n) * sizeof(char16_t));
        p->pszTexte[n] = 0;
    }
    p->nLongueur = n;
    p->nCapacite = n + 1;
    p->nGenre = uint8_t(nGenre);
    p->nNom = nGenre != GENRE_TEXTE ? nLongueurNom(p->pszTexte, n) : 0;
    p->pParent = p->pPremier = p->pSuivant = nullptr;
    if (bBalise && m_bSuiviOuverts) {
        m_tabPartages[m_nPartageSuivant] = {p, p->pszTexte, n};
        m_nPartageSuivant = (m_nPartageSuivant + 1) % kPartages;
        m_tabPartagesHaches[nCase] = {p, p->pszTexte, n};
    }
    return p;
}

void CDocHTML::vRendVide(stNOEUD* p) {
    // Nothing was stored since the element opened, so its node is the last node stored and
    // its own text (a tag no later node shares) the last text; a text shared from an earlier
    // tag stays.
    const bool bTexte = p->nCapacite != 0 && m_clTextes.bRendDernier(p->pszTexte);
    const bool bNoeud = m_clNoeuds.bRendDernier(p);
    if (bTexte || bNoeud) {
        for (stPARTAGE& t : m_tabPartages)
            if (t.pProprietaire == p) t = stPARTAGE();
        stPARTAGE& t = m_tabPartagesHaches[nCasePartage(p->pszTexte, p->nLongueur)];
        if (t.pProprietaire == p) t = stPARTAGE();
    }
}

void CDocHTML::vAjouteEnfant(stNOEUD* pParent, stNOEUD* pDernier, stNOEUD* pEnfant) {
    pEnfant->pParent = pParent;
    pEnfant->pSuivant = nullptr;
    if (pDernier != nullptr)
        pDernier->pSuivant = pEnfant;
    else
        pParent->pPremier = pEnfant;
}

CTString CDocHTML::sNomBalise(const char16_t* psz, int n) {
    int nBlanc = -1;
    for (int i = 0; i < n; i++)
        if (bBlanc(psz[i])) {
            nBlanc = i;
            break;
        }
    if (nBlanc > 0) return CTString(psz + 1, nBlanc - 1);
    return n >= 2 ? CTString(psz + 1, n - 2) : CTString();
}

void CDocHTML::vAjoute(const char16_t* pszPiece) {
    if (pszPiece == nullptr || m_pRacine == nullptr) return;
    int n = nLongueurW(pszPiece);
    if (n > 1)
        if (const int i = nChercheUnite(pszPiece + 1, n - 1, u'<'); i >= 0) {
            pszPiece += i + 1;
            n -= i + 1;
        }
    vAjouteCoupe(pszPiece, n);
}

void CDocHTML::vAjouteCoupe(const char16_t* pszPiece, int n) {
    if (pszPiece == nullptr || n <= 0 || m_pRacine == nullptr) return;

    if (pszPiece[0] == u'<' && n >= 2 && pszPiece[1] == u'/') {
        const char16_t* pNom;
        int nNom;
        vPlaceNomNoeud(m_pCourant, pNom, nNom);
        if (m_pCourant->pParent != nullptr && n == nNom + 3 && pszPiece[n - 1] == u'>' &&
            bEgalAsciiSansCasse(pszPiece + 2, nNom, pNom, nNom)) {
            stNOEUD* pFerme = m_pCourant;
            m_pCourant = m_pCourant->pParent;
            // Its parent's last child (which it always is while the open elements are followed).
            m_pDernierCourant = pFerme;
            while (m_pDernierCourant->pSuivant != nullptr) m_pDernierCourant = m_pDernierCourant->pSuivant;
            if (m_bSuiviOuverts) {
                if (m_tabPrecedentsOuverts.empty()) {
                    m_bSuiviOuverts = false;
                } else {
                    // The closed element is its parent's last child: nothing was added there since.
                    stNOEUD* pPrecedent = m_tabPrecedentsOuverts.back();
                    m_tabPrecedentsOuverts.pop_back();
                    if (pFerme->pPremier == nullptr) {
                        vDetacheDernier(m_pCourant, pPrecedent);
                        m_pDernierCourant = pPrecedent;
                        vRendVide(pFerme);
                    }
                }
            }
        }
        return;
    }
    if (pszPiece[0] == u'<') {
        const bool bAutonome = n >= 2 && pszPiece[n - 2] == u'/' && pszPiece[n - 1] == u'>';
        stNOEUD* p = pNouveau(pszPiece, n, bAutonome ? GENRE_AUTONOME : GENRE_ELEMENT);
        if (p == nullptr) return;
        stNOEUD* pPrecedent = m_pDernierCourant;
        vAjouteEnfant(m_pCourant, pPrecedent, p);
        m_pDernierCourant = p;
        if (!bAutonome) {
            if (m_bSuiviOuverts) m_tabPrecedentsOuverts.push_back(pPrecedent);
            m_pCourant = p;
            m_pDernierCourant = nullptr;
        }
        return;
    }
    vAjouteTexte(pszPiece, n);
}

void CDocHTML::vAjouteTexte(const char16_t* p, int n) {
    if (n <= 0 || m_pRacine == nullptr) return;
    stNOEUD* pDernier = m_pDernierCourant;
    if (pDernier != nullptr && pDernier->nGenre == GENRE_TEXTE && bAjouteTexte(pDernier, p, n)) return;
    stNOEUD* pTexte = pNouveau(p, n, GENRE_TEXTE);
    if (pTexte == nullptr) return;
    vAjouteEnfant(m_pCourant, pDernier, pTexte);
    m_pDernierCourant = pTexte;
}

bool CDocHTML::bAjouteTexte(stNOEUD* p, const char16_t* psz, int n) {
    const int64_t nBesoin = int64_t(p->nLongueur) + n + 1;
    if (nBesoin > 0x3FFFFFFF) return false;
    const bool bOctets = p->bOctets && bUnitesOctets(psz, n);
    if (p->bOctets && !bOctets) {
        // A unit from 0x100 comes: the text goes over to units.
        int64_t nCapacite = nBesoin < 16 ? 16 : nBesoin;
        auto* pUnites = static_cast<char16_t*>(m_clTextes.pAlloue(size_t(nCapacite) * sizeof(char16_t)));
        if (pUnites == nullptr) return false;
        vEnUnites(pUnites, psOctets(p), p->nLongueur);
        pUnites[p->nLongueur] = 0;
        p->pszTexte = pUnites;
        p->nCapacite = int(nCapacite);
        p->bOctets = false;
    }
    const size_t nTaille = bOctets ? 1 : sizeof(char16_t);
    if (nBesoin > p->nCapacite) {
        int64_t nCapacite = int64_t(p->nCapacite) * 2;
        if (nCapacite < nBesoin) nCapacite = nBesoin;
        if (nCapacite < 16) nCapacite = 16;
        if (nCapacite > 0x3FFFFFFF) nCapacite = nBesoin;
        const size_t nAncien = size_t(p->nCapacite) * nTaille;
        const size_t nNouveau = size_t(nCapacite) * nTaille;
        if (!m_clTextes.bEtendDernier(p->pszTexte, nAncien, nNouveau)) {
            auto* pNouveau = static_cast<char16_t*>(m_clTextes.pAlloue(nNouveau));
            if (pNouveau == nullptr) return false;
            std::memcpy(pNouveau, p->pszTexte, (size_t(p->nLongueur) + 1) * nTaille);
            p->pszTexte = pNouveau;
        }
        p->nCapacite = int(nCapacite);
    }
    if (bOctets) {
        char* pOctets = reinterpret_cast<char*>(p->pszTexte);
        vEnOctets(pOctets + p->nLongueur, psz, n);
        p->nLongueur += n;
        pOctets[p->nLongueur] = 0;
        return true;
    }
    std::memcpy(p->pszTexte + p->nLongueur, psz, size_t(n) * sizeof(char16_t));
    p->nLongueur += n;
    p->pszTexte[p->nLongueur] = 0;
    return true;
}

void CDocHTML::vDetacheDernier(stNOEUD* pParent, stNOEUD* pPrecedent) {
    if (pPrecedent != nullptr)
        pPrecedent->pSuivant = nullptr;
    else
        pParent->pPremier = nullptr;
}

void CDocHTML::vSupprimeVides() {
    if (m_bSuiviOuverts) {
        // Closed elements are settled: only the open ones, innermost first, may be empty.
        while (m_pCourant != m_pRacine && m_pCourant->nGenre == GENRE_ELEMENT && m_pCourant->pPremier == nullptr &&
               !m_tabPrecedentsOuverts.empty()) {
            stNOEUD* pParent = m_pCourant->pParent;
            vDetacheDernier(pParent, m_tabPrecedentsOuverts.back());
            m_tabPrecedentsOuverts.pop_back();
            m_pCourant = pParent;
        }
        m_bSuiviOuverts = false;
        m_tabPrecedentsOuverts.clear();
        m_tabPrecedentsOuverts.shrink_to_fit();
        return;
    }
    // Post-order along the parent links: every node's descendants are settled before the
    // node itself, and no list of the nodes is made.
    stNOEUD* p = m_pRacine;
    while (p->pPremier != nullptr) p = p->pPremier;
    for (;;) {
        stNOEUD* pPrecedent = nullptr;
        for (stNOEUD* e = p->pPremier; e != nullptr;) {
            stNOEUD* pSuivant = e->pSuivant;
            if (e->nGenre == GENRE_ELEMENT && e->pPremier == nullptr) {
                if (pPrecedent != nullptr)
                    pPrecedent->pSuivant = pSuivant;
                else
                    p->pPremier = pSuivant;
                if (m_pCourant == e) m_pCourant = p;
                vLibereNoeud(e);
            } else {
                pPrecedent = e;
            }
            e = pSuivant;
        }
        if (p == m_pRacine) break;
        if (p->pSuivant != nullptr) {
            p = p->pSuivant;
            while (p->pPremier != nullptr) p = p->pPremier;
        } else {
            p = p->pParent;
        }
    }
}

bool CDocHTML::bFusionnables(const char16_t* pszA, int nA, const char16_t* pszB, int nB, CTString& clFusion) {
    const CTString clNomA = sNomBalise(pszA, nA);
    const CTString clNomB = sNomBalise(pszB, nB);
    if (!bEgalAsciiSansCasse(clNomA.pszGet(), clNomA.nLongueur(), clNomB.pszGet(), clNomB.nLongueur())) return false;
    if (bEgalAsciiSansCasse(clNomA.pszGet(), clNomA.nLongueur(), u"li", 2) ||
        bEgalAsciiSansCasse(clNomA.pszGet(), clNomA.nLongueur(), u"\\li", 3))
        return false;

    CTStringArray clNomsA, clValeursA, clNomsB, clValeursB;
    vLitAttributs(sReduit(pszA, nA), clNomsA, clValeursA);
    vLitAttributs(sReduit(pszB, nB), clNomsB, clValeursB);
    if (clNomsB.nGetNombre() == 0) {
        if (clNomsA.nGetNombre() != 0) return false;
    } else {
        for (int j = 0; j < clNomsB.nGetNombre(); j++) {
            const int i = clNomsA.nCherche(clNomsB.pGetElement(j)->pszGet(), true);
            if (i < 0 || !clValeursA.pGetElement(i)->bEgalChaineSansCasse(*clValeursB.pGetElement(j))) return false;
        }
    }
    clFusion = u"<";
    clFusion.vAjouteChaine(clNomA);
    for (int i = 0; i < clNomsA.nGetNombre(); i++) {
        clFusion.vAjouteCaractere(u' ');
        clFusion.vAjouteChaine(*clNomsA.pGetElement(i));
        clFusion.vAjoute(u"=\"");
        clFusion.vAjouteChaine(*clValeursA.pGetElement(i));
        clFusion.vAjouteCaractere(u'"');
    }
    clFusion.vAjouteCaractere(u'>');
    return true;
}

namespace {

// Every two blanks in a row become one (pairs taken from the left: three give two), then " >"
// becomes ">"; in place, the text only ever shrinking. The new length.
int nNettoieTexteDiv(char16_t* t, int n) {
    for (const char16_t* pszMotif : {u"  ", u" >"}) {
        const char16_t c0 = pszMotif[0], c1 = pszMotif[1];
        int i = 0;
        while (i + 1 < n && !(t[i] == c0 && t[i + 1] == c1)) i++;
        if (i + 1 >= n) continue;
        int w = i;
        while (i < n) {
            if (i + 1 < n && t[i] == c0 && t[i + 1] == c1) {
                t[w++] = c1 == u'>' ? u'>' : u' ';
                i += 2;
            } else {
                t[w++] = t[i++];
            }
        }
        n = w;
    }
    t[n] = 0;
    return n;
}

bool bDivANettoyer(const char16_t* t, int n) {
    for (int i = 0; i + 1 < n; i++)
        if (t[i] == u' ' && (t[i + 1] == u' ' || t[i + 1] == u'>')) return true;
    return false;
}

} // namespace

void CDocHTML::vNettoieDiv(stNOEUD* p) {
    if (p->nCapacite != 0) {
        p->nLongueur = nNettoieTexteDiv(p->pszTexte, p->nLongueur);
        p->nNom = nLongueurNom(p->pszTexte, p->nLongueur);
        return;
    }
    // A shared text is never written: its tidied copy, made once, is shared in turn.
    if (!bDivANettoyer(p->pszTexte, p->nLongueur)) return;
    const stNETTOYAGE* pFait = nullptr;
    for (const stNETTOYAGE& t : m_tabNettoyages)
        if (t.pSource == p->pszTexte) pFait = &t;
    if (pFait == nullptr) {
        auto* pCopie = static_cast<char16_t*>(m_clTextes.pAlloue((size_t(p->nLongueur) + 1) * sizeof(char16_t)));
        if (pCopie == nullptr) return; // no memory: the text stays as it is
        std::memcpy(pCopie, p->pszTexte, (size_t(p->nLongueur) + 1) * sizeof(char16_t));
        stNETTOYAGE& t = m_tabNettoyages[m_nNettoyageSuivant];
        m_nNettoyageSuivant = (m_nNettoyageSuivant + 1) % kNettoyages;
        t = {p->pszTexte, pCopie, nNettoieTexteDiv(pCopie, p->nLongueur)};
        pFait = &t;
    }
    p->pszTexte = pFait->pResultat;
    p->nLongueur = pFait->nResultat;
    p->nNom = nLongueurNom(p->pszTexte, p->nLongueur);
}

int64_t CDocHTML::nFusionne() {
    int64_t nTotal = 0;
    CTString clFusion;
    // The same pairs of tags come back all through a document: each is judged once.
    struct stJUGEMENT {
        bool bFusion;
        bool bDiv;
        std::u16string sFusion;
    };
    std::unordered_map<std::u16string, stJUGEMENT> mapJugements;
    std::u16string sCle;
    // The last few pairs judged, compared with the pair before its key is made.
    struct stRECENT {
        const std::u16string* pCle = nullptr; // A, a NUL, B
        int nA = 0;
        const stJUGEMENT* pJugement = nullptr;
    };
    constexpr int kRecents = 16;
    stRECENT tabRecents[kRecents];
    int nProchain = 0;
    auto pRecent = [&tabRecents](const stNOEUD* a, const stNOEUD* b) -> const stJUGEMENT* {
        for (const stRECENT& r : tabRecents)
            if (r.pCle != nullptr && r.nA == a->nLongueur && r.pCle->size() == size_t(a->nLongueur) + 1 + size_t(b->nLongueur) &&
                std::memcmp(r.pCle->data(), a->pszTexte, size_t(a->nLongueur) * sizeof(char16_t)) == 0 &&
                std::memcmp(r.pCle->data() + a->nLongueur + 1, b->pszTexte, size_t(b->nLongueur) * sizeof(char16_t)) == 0)
                return r.pJugement;
        return nullptr;
    };
    stNOEUD* pFusionPour = nullptr;
    stNOEUD* pDernierFusion = nullptr;
    // Pre-order along the links: each node's children are merged before the walk goes into
    // them (merges stay within one list of children, so no other order matters).
    for (stNOEUD* pNoeud = m_pRacine; pNoeud != nullptr;) {
        stNOEUD* a = pNoeud->pPremier;
        while (a != nullptr && a->pSuivant != nullptr) {
            stNOEUD* b = a->pSuivant;
            if (a->nGenre != GENRE_ELEMENT || b->nGenre != GENRE_ELEMENT) {
                a = b;
                continue;
            }
            // Tags of different names never merge: no need to look the pair up.
            const char16_t *pNomA, *pNomB;
            int nNomA, nNomB;
            vPlaceNomNoeud(a, pNomA, nNomA);
            vPlaceNomNoeud(b, pNomB, nNomB);
            if (nNomA != nNomB || !bEgalAsciiSansCasse(pNomA, nNomA, pNomB, nNomB)) {
                a = b;
                continue;
            }
            const stJUGEMENT* pJugement = pRecent(a, b);
            if (pJugement == nullptr) {
                sCle.assign(a->pszTexte, size_t(a->nLongueur));
                sCle += char16_t(0);
                sCle.append(b->pszTexte, size_t(b->nLongueur));
                auto it = mapJugements.find(sCle);
                if (it == mapJugements.end()) {
                    stJUGEMENT j;
                    j.bFusion = bFusionnables(a->pszTexte, a->nLongueur, b->pszTexte, b->nLongueur, clFusion);
                    const CTString clNom = sNomBalise(a->pszTexte, a->nLongueur);
                    j.bDiv = bEgalAsciiSansCasse(clNom.pszGet(), clNom.nLongueur(), u"div", 3);
                    if (j.bFusion) j.sFusion.assign(clFusion.pszGet(), size_t(clFusion.nLongueur()));
                    it = mapJugements.emplace(sCle, std::move(j)).first;
                }
                pJugement = &it->second;
                tabRecents[nProchain] = {&it->first, a->nLongueur, pJugement};
                nProchain = (nProchain + 1) % kRecents;
            }
            if (!pJugement->bFusion) {
                a = b;
                continue;
            }
            if (pJugement->bDiv) {
                vNettoieDiv(a);
                vNettoieDiv(b);
                a = b;
                continue;
            }
            // The merged tag fits in A's block when it is no longer.
            const std::u16string& sFusion = pJugement->sFusion;
            const int nFusion = int(sFusion.size());
            char16_t* pszNouveau = a->pszTexte;
            int nCapacite = a->nCapacite;
            if (nFusion + 1 > nCapacite) {
                pszNouveau = static_cast<char16_t*>(m_clTextes.pAlloue((size_t(nFusion) + 1) * sizeof(char16_t)));
                nCapacite = nFusion + 1;
            }
            if (pszNouveau == nullptr) { // no memory: the two stay apart
                a = b;
                continue;
            }
            std::memcpy(pszNouveau, sFusion.c_str(), (size_t(nFusion) + 1) * sizeof(char16_t));
            a->pszTexte = pszNouveau;
            a->nLongueur = nFusion;
            a->nNom = nLongueurNom(pszNouveau, nFusion);
            a->nCapacite = nCapacite;
            // B's children join A's, B leaves the list. A's last child is found once for the
            // run of merges into A.
            if (pFusionPour != a) {
                pFusionPour = a;
                pDernierFusion = a->pPremier;
                if (pDernierFusion != nullptr)
                    while (pDernierFusion->pSuivant != nullptr) pDernierFusion = pDernierFusion->pSuivant;
            }
            for (stNOEUD* e = b->pPremier; e != nullptr;) {
                stNOEUD* pSuivant = e->pSuivant;
                vAjouteEnfant(a, pDernierFusion, e);
                pDernierFusion = e;
                e = pSuivant;
            }
            a->pSuivant = b->pSuivant;
            if (m_pCourant == b) m_pCourant = b->pSuivant != nullptr ? b->pSuivant : pNoeud;
            vLibereNoeud(b);
        }
        // These children are final: what the writer makes of each (its text, and the closing
        // tag of an element) is counted here rather than in a walk of its own.
        for (const stNOEUD* e = pNoeud->pPremier; e != nullptr; e = e->pSuivant) {
            nTotal += e->nLongueur;
            if (e->nGenre == GENRE_ELEMENT) nTotal += 3 + e->nNom;
        }
        if (pNoeud->pPremier != nullptr) {
            pNoeud = pNoeud->pPremier;
            continue;
        }
        while (pNoeud != m_pRacine && pNoeud->pSuivant == nullptr) pNoeud = pNoeud->pParent;
        pNoeud = pNoeud != m_pRacine ? pNoeud->pSuivant : nullptr;
    }
    return nTotal;
}

int64_t CDocHTML::nNormalise() {
    if (m_pRacine == nullptr) return 0;
    vSupprimeVides();
    const int64_t nTotal = nFusionne();
    // The tidying may have moved the current node or taken its last children.
    m_pDernierCourant = m_pCourant->pPremier;
    if (m_pDernierCourant != nullptr)
        while (m_pDernierCourant->pSuivant != nullptr) m_pDernierCourant = m_pDernierCourant->pSuivant;
    return nTotal;
}

void CDocHTML::vNormalise() { nNormalise(); }

template <class F, class G> bool CDocHTML::bParcourt(F&& fnEcrit, G&& fnEcritOctets) const {
    if (m_pRacine == nullptr) return true;
    // "</", the name, ">": written as one closing tag.
    auto bFerme = [&fnEcrit](const stNOEUD* p) {
        if (p->nGenre != GENRE_ELEMENT) return true;
        const char16_t* pNom;
        int nNom;
        vPlaceNomNoeud(p, pNom, nNom);
        return fnEcrit(u"</", 2) && (nNom == 0 || fnEcrit(pNom, nNom)) && fnEcrit(u">", 1);
    };
    // Pre-order along the links; an element closes when the walk leaves it.
    for (const stNOEUD* p = m_pRacine->pPremier; p != nullptr;) {
        if (p->nLongueur > 0 &&
            !(p->bOctets ? fnEcritOctets(psOctets(p), p->nLongueur) : fnEcrit(p->pszTexte, p->nLongueur)))
            return false;
        if (p->pPremier != nullptr) {
            p = p->pPremier;
            continue;
        }
        if (!bFerme(p)) return false;
        while (p->pSuivant == nullptr) {
            p = p->pParent;
            if (p == nullptr || p == m_pRacine) return true;
            if (!bFerme(p)) return false;
        }
        p = p->pSuivant;
    }
    return true;
}

int64_t CDocHTML::nRemplit(char16_t* q, int64_t nMax) const {
    char16_t* const pDebut = q;
    bParcourt(
        [&q, pDebut, nMax](const char16_t* p, int n) {
            if (n > nMax - (q - pDebut)) return false;
            std::memcpy(q, p, size_t(n) * sizeof(char16_t));
            q += n;
            return true;
        },
        [&q, pDebut, nMax](const char* p, int n) {
            if (n > nMax - (q - pDebut)) return false;
            vEnUnites(q, p, n);
            q += n;
            return true;
        });
    *q = 0;
    return q - pDebut;
}

// Measured first, then written into a text of that size: no growth, no second copy.
void CDocHTML::vEcritTexte(CTString& clSortie) {
    const int64_t nTotal = nNormalise();
    clSortie.vVide();
    if (nTotal == 0 || nTotal > 0x3FFFFFFF) return;
    clSortie.vReserve(int(nTotal));
    if (clSortie.pszBuffer() != nullptr) nRemplit(clSortie.pszBuffer(), nTotal);
}

void CDocHTML::vEcritTexte(CXYStringW& clSortie) {
    const int64_t nTotal = nNormalise();
    clSortie.vVide();
    if (nTotal == 0 || nTotal > 0x3FFFFFFF || nTotal >= CXYStringW::kMaxUnites) return;
    if (clSortie.nAssureCapacite(int(nTotal)) != 0 || clSortie.pszBloc() == nullptr) {
        clSortie.vVide();
        return;
    }
    // A large result is written once, page after page: large pages where they fit in it.
    if (size_t(nTotal) * sizeof(char16_t) >= 2 * kGrandePage)
        vConseilleGrandesPagesDans(clSortie.pszBloc(), size_t(nTotal) * sizeof(char16_t));
    clSortie.vFixeLongueur(int(nRemplit(clSortie.pszBloc(), nTotal)));
}

BOOL CDocHTML::bEcrit(CXFile* pFichier) {
    vNormalise();
    if (pFichier == nullptr) return FALSE;
    // UTF-16 little-endian, in blocks.
    constexpr size_t kBloc = 64 * 1024;
    std::vector<BYTE> tab(kBloc);
    size_t nPlein = 0;
    auto fnEcrit = [&](const auto* p, int n) {
        for (int i = 0; i < n; i++) {
            const char16_t c = sizeof(*p) == 1 ? char16_t(static_cast<unsigned char>(p[i])) : char16_t(p[i]);
            tab[nPlein++] = BYTE(c & 0xFF);
            tab[nPlein++] = BYTE(c >> 8);
            if (nPlein == kBloc) {
                if (!pFichier->bEcrit(tab.data(), DWORD(nPlein), nullptr)) return false;
                nPlein = 0;
            }
        }
        return true;
    };
    bool bOk = bParcourt(fnEcrit, fnEcrit);
    if (bOk && nPlein > 0) bOk = pFichier->bEcrit(tab.data(), DWORD(nPlein), nullptr) != 0;
    return bOk ? TRUE : FALSE;
}
