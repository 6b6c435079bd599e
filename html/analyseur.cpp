#include "html/analyseur.h"

#include <new>

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "html/ecrivains.h"
#include "platform/win/codepage.h"

namespace {

bool bEgal(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) a++, b++;
    return *a == *b;
}

bool bEstNomme(const CHtmlElement* p, const char16_t* pszNom) { return bEgal(p->psGetNom(), pszNom); }

bool bStructure(const CHtmlElement* p) {
    const char16_t* psz = p->psGetNom();
    return bEgal(psz, u"TD") || bEgal(psz, u"TR") || bEgal(psz, u"TABLE");
}

// The open elements' names are indexed only while the chain is deep: a closing tag that
// matches nothing then costs one look-up instead of a climb to the root.
constexpr int kProfondeurIndex = 32;
constexpr int kProfondeurSansIndex = 16;

// An arena block: the link to the previous block, then the data.
struct stBLOCARENE {
    stBLOCARENE* pPrecedent;
};

} // namespace

// --- input ---

bool CSourceHTML::bCopie(const void* pOctets, int nOctets) {
    vLibere();
    if (pOctets == nullptr || nOctets <= 0 || *static_cast<const char*>(pOctets) == 0) return false;
    m_clCopie.vAffecte(pOctets, nOctets);
    if (m_clCopie.nGetTaille() != nOctets) throw std::bad_alloc();
    m_clLecteur = CLecteurOctets(m_clCopie.pGetDonnees(), size_t(nOctets));
    return true;
}

void CSourceHTML::vLibere() {
    m_clLecteur = CLecteurOctets(nullptr, 0);
    m_clCopie.vRedimensionne(0);
}

// --- the parser object ---

CAnalyseurHTML::CAnalyseurHTML(CLecteurOctets* pLecteur, DWORD dwOptions)
    : QXRTFFlexLexer(pLecteur), m_dwOptions(dwOptions) {}

CAnalyseurHTML::~CAnalyseurHTML() { vReinitialise(); }

void CAnalyseurHTML::vReinitialise() {
    m_lstTableaux.vVide();
    m_nLigneErreur = -1;
    m_nCodePage = -1;
    m_pCourant = nullptr;
    vFinModeScript();
    delete m_pRacine;
    m_pRacine = nullptr;
    vLibereArene();
    m_sErreur.vVide();
    m_bMemoireEpuisee = false;
    m_mapOuverts.clear();
    m_bIndex = false;
    m_nProfondeur = 0;
    m_tabStructure.clear();
}

bool CAnalyseurHTML::bAnalyse(const void* pOctets, int nOctets, int nCodePage) {
    vReinitialise();
    m_nCodePage = nCodePage == -1 ? nCodePageReel(kCodePageAnsi) : nCodePage;
    m_nCodePageAnsi = nCodePageReel(kCodePageAnsi);
    const auto* pby = static_cast<const unsigned char*>(pOctets);
    if (pby != nullptr && nOctets >= 3 && pby[0] == 0xEF && pby[1] == 0xBB && pby[2] == 0xBF) {
        pby += 3;
        nOctets -= 3;
    }
    try {
        vNouveauBloc();
        m_pRacine = new CHtmlRacine;
        m_pCourant = m_pRacine;
        if (!m_clSource.bCopie(pby, nOctets)) return false;
        yyrestart(m_clSource.pGetLecteur());
        set_lineno(1);
        const int nResultat = yyparse();
        m_clSource.vLibere();
        return nResultat == 0;
    } catch (const std::bad_alloc&) {
        m_bMemoireEpuisee = true;
        m_clSource.vLibere();
        return false;
    }
}

void CAnalyseurHTML::vGenereTexte(CXYStringW* psSortie, int nMode) {
    if (m_pRacine == nullptr) return;
    vEcritHTMLEnTexte(*m_pRacine, m_nCodePage, nCodePageReel(kCodePageAnsi), nMode, m_dwOptions, psSortie);
}

void CAnalyseurHTML::vGenereRTF(CXYStringA* psSortie, int nCodePageCible) {
    if (m_pRacine == nullptr) return;
    vEcritHTMLEnRTF(*m_pRacine, m_nCodePage, nCodePageReel(nCodePageCible), m_dwOptions, psSortie);
}

// --- arena ---

void CAnalyseurHTML::vNouveauBloc() {
    auto* p = static_cast<stBLOCARENE*>(pAlloueTas(sizeof(stBLOCARENE) + TAILLE_BLOC_ARENE));
    if (p == nullptr) throw std::bad_alloc();
    p->pPrecedent = static_cast<stBLOCARENE*>(m_pBlocs);
    m_pBlocs = p;
    m_pCurseur = reinterpret_cast<char*>(p + 1);
    m_pFinBloc = m_pCurseur + TAILLE_BLOC_ARENE;
}

void* CAnalyseurHTML::pAlloue(size_t nOctets) {
    nOctets = (nOctets + 1) & ~size_t(1);
    if (nOctets > TAILLE_BLOC_ARENE) {
        // A block of its own, behind the current one.
        auto* p = static_cast<stBLOCARENE*>(pAlloueTas(sizeof(stBLOCARENE) + nOctets));
        if (p == nullptr) throw std::bad_alloc();
        auto* pCourant = static_cast<stBLOCARENE*>(m_pBlocs);
        if (pCourant != nullptr) {
            p->pPrecedent = pCourant->pPrecedent;
            pCourant->pPrecedent = p;
        } else {
            p->pPrecedent = nullptr;
            m_pBlocs = p;
        }
        return p + 1;
    }
    if (m_pCurseur == nullptr || size_t(m_pFinBloc - m_pCurseur) < nOctets) vNouveauBloc();
    void* p = m_pCurseur;
    m_pCurseur += nOctets;
    return p;
}

void CAnalyseurHTML::vLibereArene() {
    auto* p = static_cast<stBLOCARENE*>(m_pBlocs);
    while (p != nullptr) {
        stBLOCARENE* pPrecedent = p->pPrecedent;
        vLibereTas(p);
        p = pPrecedent;
    }
    m_pBlocs = nullptr;
    m_pCurseur = m_pFinBloc = nullptr;
}

// --- tokens ---

int CAnalyseurHTML::nJetonSuivant(char16_t** ppszValeur) {
    static char16_t szVide[1] = {0};
    const int nJeton = yylex();
    if (nJeton == 0) {
        *ppszValeur = szVide;
        return 0;
    }
    const size_t nLongueur = YYLeng();
    auto* psz = static_cast<char16_t*>(pAlloue((nLongueur + 1) * sizeof(char16_t)));
    int n = 0;
    if (nLongueur > 0)
        n = MultiByteToWideChar(UINT(m_nCodePageAnsi), 0, YYText(), int(nLongueur), psz, int(nLongueur));
    // Only the characters made count (a multi-byte code page makes fewer than the bytes).
    psz[n > 0 ? n : 0] = 0;
    *ppszValeur = psz;
    vCompteLignes();
    return nJeton;
}

// --- tree repair ---

void CAnalyseurHTML::vInsereNoeud(CHtmlElement* pNoeud) {
    if (pNoeud == nullptr) return;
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

bool CAnalyseurHTML::bRepareTableau(CHtmlElement** ppNoeud) {
    CHtmlElement* p = *ppNoeud;
    vAjusteCourant(p);
    CHtmlBaliseOuvrante* pCible = m_pCourant;
    CHtmlElement* pAvant = nullptr;
    bool bReponse = true;
    if (bHorsTableau(p)) {
        // Out of the innermost table: before it, or (an opening tag) around it.
        CHtmlBaliseOuvrante* pTable = *m_lstTableaux.pPositionne(m_lstTableaux.nGetNombre() - 1);
        pCible = pTable->pGetParent();
        bReponse = false;
        if (p->nGetType() == HTML_OUVRANTE) {
            auto* pBalise = static_cast<CHtmlBaliseOuvrante*>(p);
            pTable->vAttache(pBalise, nullptr);
            vEntoure(pBalise);
        } else {
            pAvant = pTable;
        }
    }
    if (!pCible->bAjouteEnfant(p, pAvant)) {
        delete p;
        *ppNoeud = nullptr;
        return false;
    }
    return bReponse;
}

void CAnalyseurHTML::vAjusteCourant(CHtmlElement* pNoeud) {
    if (m_lstTableaux.bVide() || pNoeud->nGetType() != HTML_OUVRANTE) return;
    if (bEstNomme(pNoeud, u"TR")) {
        while (m_pCourant->nGetType() == HTML_OUVRANTE && !bEstNomme(m_pCourant, u"TABLE")) vRemonte();
    } else if (bEstNomme(pNoeud, u"TD")) {
        while (m_pCourant->nGetType() == HTML_OUVRANTE && !bEstNomme(m_pCourant, u"TABLE") &&
               !bEstNomme(m_pCourant, u"TR"))
            vRemonte();
        if (!bEstNomme(m_pCourant, u"TR")) {
            // An implicit row, with the attributes of the previous one.
            CHtmlListeAttributs* pListe = nullptr;
            CHtmlElement* pDernier = m_pCourant->pGetDernier();
            if (pDernier != nullptr) {
                int nType = pDernier->nGetType();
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

bool CAnalyseurHTML::bHorsTableau(CHtmlElement* pNoeud) const {
    if (m_lstTableaux.bVide()) return false;
    int nType = pNoeud->nGetType();
    if ((nType == HTML_OUVRANTE || nType == HTML_FERMANTE) && bStructure(pNoeud)) return false;
    // The nearest TD, TR or TABLE above the current node.
    if (m_tabStructure.empty()) return true;
    return !bEstNomme(m_tabStructure.back(), u"TD");
}

void CAnalyseurHTML::vPlaceNoeud(CHtmlElement* pNoeud) {
    switch (pNoeud->nGetType()) {
    case HTML_OUVRANTE: {
        auto* pBalise = static_cast<CHtmlBaliseOuvrante*>(pNoeud);
        vOuvre(pBalise);
        if (bEstNomme(pBalise, u"TABLE")) vEmpileTableau(pBalise);
        break;
    }
    case HTML_FERMANTE:
        vFermeBalise(pNoeud);
        break;
    default:
        break;
    }
}

void CAnalyseurHTML::vFermeBalise(CHtmlElement* pFermante) {
    const char16_t* pszNom = pFermante->psGetNom();
    if (!m_bIndex && m_nProfondeur > kProfondeurIndex) vConstruitIndex();
    if (m_bIndex) {
        auto it = m_mapOuverts.find(std::u16string_view(pszNom));
        if (it == m_mapOuverts.end() || it->second <= 0) return;
    }
    CHtmlBaliseOuvrante* p = m_pCourant;
    int nTables = bEstNomme(p, u"TABLE") ? 1 : 0;
    while (p->nGetType() == HTML_OUVRANTE && !bEstNomme(p, pszNom)) {
        p = p->pGetParent();
        if (p == nullptr) return;
        if (bEstNomme(p, u"TABLE")) nTables++;
    }
    if (p->nGetType() != HTML_OUVRANTE) return;
    // The match and everything below it on the chain are closed.
    CHtmlBaliseOuvrante* pParent = p->pGetParent();
    while (m_pCourant != pParent) vRemonte();
    for (; nTables > 0 && !m_lstTableaux.bVide(); nTables--) vDepileTableau();
}

// --- the open chain ---

void CAnalyseurHTML::vOuvre(CHtmlBaliseOuvrante* pBalise) {
    m_nProfondeur++;
    if (m_bIndex) m_mapOuverts[std::u16string_view(pBalise->psGetNom())]++;
    if (bStructure(pBalise)) m_tabStructure.push_back(pBalise);
    m_pCourant = pBalise;
}

void CAnalyseurHTML::vEntoure(CHtmlBaliseOuvrante* pBalise) {
    m_nProfondeur++;
    if (m_bIndex) m_mapOuverts[std::u16string_view(pBalise->psGetNom())]++;
}

void CAnalyseurHTML::vRemonte() {
    CHtmlBaliseOuvrante* pBalise = m_pCourant;
    m_nProfondeur--;
    if (m_bIndex) {
        if (m_nProfondeur < kProfondeurSansIndex) {
            m_mapOuverts.clear();
            m_bIndex = false;
        } else {
            m_mapOuverts[std::u16string_view(pBalise->psGetNom())]--;
        }
    }
    if (!m_tabStructure.empty() && m_tabStructure.back() == pBalise) m_tabStructure.pop_back();
    m_pCourant = pBalise->pGetParent();
}

void CAnalyseurHTML::vConstruitIndex() {
    m_mapOuverts.clear();
    for (CHtmlBaliseOuvrante* p = m_pCourant; p != nullptr && p->nGetType() == HTML_OUVRANTE; p = p->pGetParent())
        m_mapOuverts[std::u16string_view(p->psGetNom())]++;
    m_bIndex = true;
}

void CAnalyseurHTML::vEmpileTableau(CHtmlBaliseOuvrante* pTable) {
    const int n = m_lstTableaux.nGetNombre();
    m_lstTableaux.vAjouteFin(pTable);
    if (m_lstTableaux.nGetNombre() == n) throw std::bad_alloc();
}

void CAnalyseurHTML::vDepileTableau() {
    m_lstTableaux.pPositionne(m_lstTableaux.nGetNombre() - 1);
    m_lstTableaux.vSupprimeCourant();
}
