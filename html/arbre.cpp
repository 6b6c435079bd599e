#include "html/arbre.h"

#include <cstddef>
#include <cstring>
#include <iterator>
#include <new>

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "foundation/tstring.h"
#include "html/entites.h"
#include "platform/win/codepage.h"

namespace {

thread_local ITasHTML* gtlpTas = nullptr;

// Every node, record and list starts with one word saying where it came from.
constexpr size_t kEntete = sizeof(void*);
constexpr uintptr_t kDuTasStandard = 0, kDuTasPrive = 1;

void* pAlloueNoeud(size_t n) {
    uintptr_t* p;
    if (ITasHTML* pTas = gtlpTas) {
        p = static_cast<uintptr_t*>(pTas->pAlloueNoeud(n + kEntete));
        p[0] = kDuTasPrive;
    } else {
        p = static_cast<uintptr_t*>(pAlloueTas(n + kEntete));
        if (p == nullptr) throw std::bad_alloc();
        p[0] = kDuTasStandard;
    }
    return reinterpret_cast<char*>(p) + kEntete;
}

void vLibereNoeud(void* pNoeud) {
    if (pNoeud == nullptr) return;
    auto* p = reinterpret_cast<uintptr_t*>(static_cast<char*>(pNoeud) - kEntete);
    if (p[0] == kDuTasStandard) vLibereTas(p);
}

bool bEgal(const char16_t* a, const char16_t* b) {
    while (*a != 0 && *a == *b) a++, b++;
    return *a == *b;
}

// Equal to an ASCII lower-case name without regard to ASCII case.
bool bEgalSansCasseAscii(const char16_t* psz, const char16_t* pszMinuscules) {
    for (;; psz++, pszMinuscules++) {
        char16_t c = *psz;
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
        if (c != *pszMinuscules) return false;
        if (c == 0) return true;
    }
}

// The name of a tag sibling for the neighbour test: opening and void tags have one that counts.
bool bNomCompte(const CHtmlElement* p) {
    int n = p->nType();
    return n == HTML_OUVRANTE || n == HTML_SOLITAIRE;
}

thread_local const char16_t* gtlpMajuscules = nullptr;

} // namespace

CTasHTMLCourant::CTasHTMLCourant(ITasHTML* pTas) : m_pPrecedent(gtlpTas) { gtlpTas = pTas; }
CTasHTMLCourant::~CTasHTMLCourant() { gtlpTas = m_pPrecedent; }

// --- names ---

void vMajusculesNomHTML(char16_t* psz) {
    const char16_t* pTable = gtlpMajuscules;
    if (pTable == nullptr) {
        vMajusculesW(psz);
        return;
    }
    for (; *psz != 0; psz++) {
        if (*psz < 128) {
            *psz = pTable[*psz];
        } else {
            char16_t sz[2] = {*psz, 0};
            vMajusculesW(sz);
            *psz = sz[0];
        }
    }
}

eCODEBALISE nCodeBaliseHTML(const char16_t* psz) {
    struct stCODE {
        const char16_t* pszNom;
        eCODEBALISE nCode;
    };
    static constexpr stCODE kCodes[] = {
        {u"TABLE", CODE_TABLE}, {u"TR", CODE_TR}, {u"TD", CODE_TD}, {u"TH", CODE_TH},
        {u"P", CODE_P}, {u"BR", CODE_BR}, {u"DIV", CODE_DIV}, {u"PRE", CODE_PRE},
        {u"H1", CODE_H1}, {u"H2", CODE_H2}, {u"H3", CODE_H3}, {u"H4", CODE_H4}, {u"H5", CODE_H5}, {u"H6", CODE_H6},
        {u"UL", CODE_UL}, {u"OL", CODE_OL}, {u"LI", CODE_LI}, {u"DL", CODE_DL}, {u"DT", CODE_DT}, {u"DD", CODE_DD},
        {u"HR", CODE_HR}, {u"IMG", CODE_IMG}, {u"META", CODE_META}, {u"LINK", CODE_LINK},
        {u"BUTTON", CODE_BUTTON}, {u"INPUT", CODE_INPUT}, {u"SELECT", CODE_SELECT}, {u"OPTION", CODE_OPTION},
        {u"OPTGROUP", CODE_OPTGROUP}, {u"TEXTAREA", CODE_TEXTAREA},
        {u"HEAD", CODE_HEAD}, {u"STYLE", CODE_STYLE}, {u"SCRIPT", CODE_SCRIPT}, {u"BLOCKQUOTE", CODE_BLOCKQUOTE},
        {u"TITLE", CODE_TITLE}, {u"BODY", CODE_BODY}, {u"HTML", CODE_HTML},
        {u"A", CODE_A}, {u"B", CODE_B}, {u"I", CODE_I}, {u"U", CODE_U}, {u"FONT", CODE_FONT}, {u"SPAN", CODE_SPAN},
    };
    static_assert(std::size(kCodes) == CODE_SPAN);
    if (psz == nullptr || psz[0] < u'A' || psz[0] > u'Z') return CODE_AUTRE;
    // Names of at most 10 letters: a quick filter on the first letter, then exact compares.
    for (const stCODE& c : kCodes)
        if (c.pszNom[0] == psz[0] && bEgal(c.pszNom, psz)) return c.nCode;
    return CODE_AUTRE;
}

CCasseNomsHTML::CCasseNomsHTML() : m_pPrecedent(gtlpMajuscules) {
    m_awMajuscules[0] = 0;
    for (int c = 1; c < 128; c++) {
        char16_t sz[2] = {char16_t(c), 0};
        vMajusculesW(sz);
        m_awMajuscules[c] = sz[0];
    }
    gtlpMajuscules = m_awMajuscules;
}

CCasseNomsHTML::~CCasseNomsHTML() { gtlpMajuscules = m_pPrecedent; }

// --- attributes ---

CHtmlAttribut::CHtmlAttribut(char16_t* psz, const char16_t* pszVal) : pszNom(psz), pszValeur(pszVal) {
    vMajusculesNomHTML(psz);
}

void* CHtmlAttribut::operator new(size_t n) { return pAlloueNoeud(n); }
void CHtmlAttribut::operator delete(void* p) noexcept { vLibereNoeud(p); }

CHtmlListeAttributs::~CHtmlListeAttributs() {
    for (CHtmlAttribut* p : *this) delete p;
}

void CHtmlListeAttributs::vAjoute(CHtmlAttribut* pAttribut) {
    int n = nGetNombre();
    vAjouteFin(pAttribut);
    if (nGetNombre() == n) {
        delete pAttribut;
        throw std::bad_alloc();
    }
}

CHtmlListeAttributs* CHtmlListeAttributs::pCopie() const {
    auto* pCopie = new CHtmlListeAttributs;
    try {
        for (const CHtmlAttribut* p : *this) {
            auto* pNouveau = new CHtmlAttribut(*p);
            pCopie->vAjoute(pNouveau);
        }
    } catch (...) {
        delete pCopie;
        throw;
    }
    return pCopie;
}

void* CHtmlListeAttributs::operator new(size_t n) { return pAlloueNoeud(n); }
void CHtmlListeAttributs::operator delete(void* p) noexcept { vLibereNoeud(p); }

// --- CHtmlElement ---

char16_t CHtmlElement::m_szVide[1] = {0};

void* CHtmlElement::operator new(size_t n) { return pAlloueNoeud(n); }
void CHtmlElement::operator delete(void* p) noexcept { vLibereNoeud(p); }

CHtmlElement::~CHtmlElement() { vDetache(); }

CHtmlRacine* CHtmlElement::pGetRacine() const { return static_cast<CHtmlRacine*>(pTrouveRacine()); }

CHtmlBaliseOuvrante* CHtmlElement::pTrouveRacine() const {
    const int nType = m_nType;
    if (nType == HTML_RACINE || nType == HTML_OUVRANTE)
        return CHtmlBaliseOuvrante::pRacineDe(static_cast<const CHtmlBaliseOuvrante*>(this));
    return m_pParent != nullptr ? CHtmlBaliseOuvrante::pRacineDe(m_pParent) : nullptr;
}

CHtmlBaliseOuvrante* CHtmlBaliseOuvrante::pRacineDe(const CHtmlBaliseOuvrante* p) {
    const CHtmlBaliseOuvrante* q = p;
    CHtmlBaliseOuvrante* pRacine = nullptr;
    for (; q != nullptr; q = q->m_pParent) {
        if (q->m_pRacine != nullptr) {
            pRacine = q->m_pRacine;
            break;
        }
        if (q->m_nType == HTML_RACINE) {
            pRacine = const_cast<CHtmlBaliseOuvrante*>(q);
            break;
        }
    }
    if (pRacine != nullptr)
        for (const CHtmlBaliseOuvrante* r = p; r != q; r = r->m_pParent) r->m_pRacine = pRacine;
    return pRacine;
}

void CHtmlElement::vSignaleChangement() const {
    if (m_pParent == nullptr) return;
    // A root being destroyed answers as a plain tag here, so the climb never casts it.
    CHtmlBaliseOuvrante* pRacine = m_pParent->m_pRacine != nullptr ? m_pParent->m_pRacine : CHtmlBaliseOuvrante::pRacineDe(m_pParent);
    if (pRacine != nullptr) pRacine->m_nVersion++;
}

int CHtmlElement::nGetTailleHTML() const {
    CHtmlRacine* pRacine = pGetRacine();
    return pRacine != nullptr && pRacine != this ? pRacine->nGetTailleHTML() : 3;
}

void CHtmlElement::vSetTailleHTML(int nTaille) {
    CHtmlRacine* pRacine = pGetRacine();
    if (pRacine != nullptr && pRacine != this) pRacine->vSetTailleHTML(nTaille);
}

void CHtmlElement::vDetache(bool bSignale) {
    if (m_pParent != nullptr) {
        if (bSignale) vSignaleChangement();
        if (m_pParent->m_pPremier == this) m_pParent->m_pPremier = m_pSuivant;
        if (m_pParent->m_pDernier == this) m_pParent->m_pDernier = m_pPrecedent;
    }
    if (m_pPrecedent != nullptr) m_pPrecedent->m_pSuivant = m_pSuivant;
    if (m_pSuivant != nullptr) m_pSuivant->m_pPrecedent = m_pPrecedent;
    m_pParent = nullptr;
    m_pPrecedent = m_pSuivant = nullptr;
    if (CHtmlBaliseOuvrante* p = pGetBaliseOuvrante()) p->m_pRacine = nullptr;
}

void CHtmlElement::vAttache(CHtmlBaliseOuvrante* pParent, CHtmlElement* pAvant) {
    vDetache();
    if (pParent == nullptr) return;
    if (pAvant == this || (pAvant != nullptr && pAvant->m_pParent != pParent)) pAvant = nullptr;
    m_pParent = pParent;
    if (pAvant != nullptr) {
        m_pPrecedent = pAvant->m_pPrecedent;
        m_pSuivant = pAvant;
        pAvant->m_pPrecedent = this;
        if (m_pPrecedent != nullptr)
            m_pPrecedent->m_pSuivant = this;
        else
            pParent->m_pPremier = this;
    } else {
        m_pPrecedent = pParent->m_pDernier;
        if (m_pPrecedent != nullptr)
            m_pPrecedent->m_pSuivant = this;
        else
            pParent->m_pPremier = this;
        pParent->m_pDernier = this;
    }
    if (CHtmlBaliseOuvrante* p = pGetBaliseOuvrante()) p->m_pRacine = CHtmlBaliseOuvrante::pRacineDe(pParent);
    vSignaleChangement();
}

// --- tags ---

CHtmlBalise::CHtmlBalise(char16_t* pszNom, CHtmlListeAttributs* pAttributs, eTYPENOEUDHTML nType)
    : CHtmlElement(pszNom, nType), m_pAttributs(pAttributs) {
    char16_t* p = m_pszNom;
    while (*p == u'!') p++;
    size_t n = 0;
    while (p[n] != 0) n++;
    for (char16_t c : {u'/', u'\\'}) {
        while (n > 0 && *p == c) p++, n--;
        while (n > 0 && p[n - 1] == c) n--;
    }
    if (p[n] != 0) p[n] = 0;
    vMajusculesNomHTML(p);
    m_pszNom = p;
    m_nCode = nCodeBaliseHTML(p);
}

CHtmlBalise::~CHtmlBalise() { delete m_pAttributs; }

CHtmlAttribut* CHtmlBalise::pGetAttribut(const char16_t* pszNom) const {
    if (m_pAttributs == nullptr || pszNom == nullptr) return nullptr;
    for (CHtmlAttribut* p : *m_pAttributs)
        if (bEgal(p->pszNom, pszNom)) return p;
    return nullptr;
}

const char16_t* CHtmlBalise::psGetValeurAttribut(const char16_t* pszNom) const {
    CHtmlAttribut* p = pGetAttribut(pszNom);
    return p != nullptr ? p->pszValeur : nullptr;
}

bool CHtmlBalise::bDiffereVoisin(eCODEBALISE nNom) const {
    // Every name tested has a code, so codes compare as the names would.
    if (m_pPrecedent != nullptr) return !bNomCompte(m_pPrecedent) || static_cast<const CHtmlBalise*>(m_pPrecedent)->m_nCode != nNom;
    if (m_pParent == nullptr) return true;
    return m_pParent->m_nCode != nNom;
}

int CHtmlBalise::vGetTypeSaut(BOOL* pbSaut, int nMode) {
    (void)nMode;
    BOOL bIgnore = FALSE;
    BOOL& bSaut = pbSaut != nullptr ? *pbSaut : bIgnore;
    const eCODEBALISE N = eCODEBALISE(m_nCode);
    bool bSimple = false, bDouble = false;
    switch (N) {
    case CODE_BR:
        bSaut = TRUE;
        return 1;
    case CODE_TABLE: bSimple = bDiffereVoisin(CODE_TD); break;
    case CODE_TR: bSimple = bDiffereVoisin(CODE_TD) && bDiffereVoisin(CODE_TABLE); break;
    case CODE_LI: bSimple = bDiffereVoisin(CODE_UL); break;
    case CODE_DD: bSimple = bDiffereVoisin(CODE_OL); break;
    case CODE_DT: bSimple = true; break;
    case CODE_DIV:
    case CODE_PRE: bSimple = bDiffereVoisin(N); break;
    case CODE_UL:
    case CODE_OL: bDouble = bDiffereVoisin(N); break;
    case CODE_P:
    case CODE_H1:
    case CODE_H2:
    case CODE_H3:
    case CODE_H4:
    case CODE_H5:
    case CODE_H6:
        if (bSaut) return 0;
        bSaut = TRUE;
        return 2;
    default: return 0;
    }
    if (!bSimple && !bDouble) return 0;
    if (bDiffereVoisin(CODE_BR) && !bSaut) {
        bSaut = TRUE;
        return bDouble ? 2 : 1;
    }
    return 0;
}

CHtmlBaliseOuvrante::CHtmlBaliseOuvrante(char16_t* pszNom, CHtmlListeAttributs* pAttributs, eTYPENOEUDHTML nType)
    : CHtmlBalise(pszNom, pAttributs, nType) {
    m_bControle = m_nCode >= CODE_BUTTON && m_nCode <= CODE_TEXTAREA;
}

CHtmlBaliseOuvrante::~CHtmlBaliseOuvrante() {
    // Post-order with a loop: go down to a node without children, delete it (it unlinks
    // itself), then go on with its parent's new first child or the parent itself.
    CHtmlElement* p = m_pPremier;
    while (p != nullptr) {
        CHtmlBaliseOuvrante* pBalise = p->pGetBaliseOuvrante();
        if (pBalise != nullptr && pBalise->m_pPremier != nullptr) {
            p = pBalise->m_pPremier;
            continue;
        }
        // The whole subtree goes: no change to report for each of its nodes.
        CHtmlBaliseOuvrante* pParent = p->pGetParent();
        p->vDetache(false);
        delete p;
        if (pParent->m_pPremier != nullptr)
            p = pParent->m_pPremier;
        else
            p = pParent == this ? nullptr : pParent;
    }
}

BOOL CHtmlBaliseOuvrante::bAjouteEnfant(CHtmlElement* pNoeud, CHtmlElement* pAvant) {
    if (pAvant != nullptr && pAvant->pGetPrecedent() != nullptr && pNoeud->nType() == HTML_TEXTE &&
        pAvant->pGetPrecedent()->nType() == HTML_TEXTE) {
        static_cast<CHtmlTexte*>(pAvant->pGetPrecedent())->vFusionne(pNoeud->psGetNom());
        return FALSE;
    }
    pNoeud->vAttache(this, pAvant);
    return TRUE;
}

int CHtmlBaliseOuvrante::nAccepte(IHtmlVisiteur* pVisiteur) { return pVisiteur->nVisiteBaliseOuvrante(this); }
int CHtmlBaliseFermante::nAccepte(IHtmlVisiteur* pVisiteur) { return pVisiteur->nVisiteBaliseFermante(this); }
int CHtmlBaliseSolitaire::nAccepte(IHtmlVisiteur* pVisiteur) { return pVisiteur->nVisiteBaliseSolitaire(this); }
int CHtmlBaliseDoctype::nAccepte(IHtmlVisiteur* pVisiteur) { return pVisiteur->nVisiteDoctype(this); }
int CHtmlCommentaire::nAccepte(IHtmlVisiteur* pVisiteur) { return pVisiteur->nVisiteCommentaire(this); }
int CHtmlTexte::nAccepte(IHtmlVisiteur* pVisiteur) { return pVisiteur->nVisiteTexte(this); }

BOOL CHtmlBaliseFermante::bFinDeBloc() const {
    // The chain: a closing tag that is the last child of a parent with a next sibling answers
    // as that sibling; only closing tags go on. Walked once, then remembered along the chain
    // for as long as the tree does not change.
    CHtmlRacine* pRacine = pGetRacine();
    const uint32_t nVersion = pRacine != nullptr ? pRacine->nGetVersion() : 0;
    auto bMemo = [&](const CHtmlBaliseFermante* p) { return pRacine != nullptr && p->m_nMemo >= 0 && p->m_nVersionMemo == nVersion; };

    const CHtmlBaliseFermante* p = this;
    BOOL bReponse = FALSE;
    for (;;) {
        if (bMemo(p)) {
            bReponse = p->m_nMemo;
            break;
        }
        if (bEgalSansCasseAscii(p->m_pszNom, u"div")) {
            bReponse = TRUE;
            break;
        }
        const CHtmlBaliseOuvrante* pParent = p->m_pParent;
        if (pParent == nullptr || p->m_pSuivant != nullptr || pParent->pGetSuivant() == nullptr) break;
        const CHtmlElement* pSuivant = pParent->pGetSuivant();
        if (pSuivant->nType() != HTML_FERMANTE) break;
        p = static_cast<const CHtmlBaliseFermante*>(pSuivant);
    }
    if (pRacine != nullptr) {
        for (const CHtmlBaliseFermante* q = this;; q = static_cast<const CHtmlBaliseFermante*>(q->m_pParent->pGetSuivant())) {
            q->m_nMemo = int8_t(bReponse);
            q->m_nVersionMemo = nVersion;
            if (q == p) break;
        }
    }
    return bReponse;
}

BOOL CHtmlBaliseSolitaire::bSautRedondant() const {
    return bEgalSansCasseAscii(m_pszNom, u"br") && m_pSuivant != nullptr && m_pSuivant->bFinDeBloc() == 1;
}

// --- texts ---

CHtmlTexte::~CHtmlTexte() { vLibereTas(m_pFusion); }

void CHtmlTexte::vFusionne(const char16_t* psz) {
    const int nDeja = m_pFusion != nullptr ? m_pFusion->nLongueur : 0;
    const char16_t* pszPremier = nDeja == 0 ? m_pszNom : u"";
    const int64_t nPremier = nLongueurW(pszPremier);
    const int64_t nAjout = nLongueurW(psz);
    const int64_t nTotal = nDeja + nPremier + nAjout;
    if (nTotal == 0) return;
    if (nTotal > 0x3FFFFFFF) throw std::bad_alloc();
    if (m_pFusion == nullptr || nTotal + 1 > m_pFusion->nCapacite) {
        int64_t nCapacite = m_pFusion == nullptr || m_pFusion->nCapacite < 16 ? 16 : m_pFusion->nCapacite;
        while (nCapacite < nTotal + 1) nCapacite *= 2;
        void* p = pRealloueTas(m_pFusion, offsetof(stFUSION, sz) + size_t(nCapacite) * sizeof(char16_t));
        if (p == nullptr) throw std::bad_alloc();
        const bool bNouveau = m_pFusion == nullptr;
        m_pFusion = static_cast<stFUSION*>(p);
        if (bNouveau) m_pFusion->nLongueur = 0;
        m_pFusion->nCapacite = int(nCapacite);
    }
    char16_t* pDest = m_pFusion->sz + nDeja;
    std::memcpy(pDest, pszPremier, size_t(nPremier) * sizeof(char16_t));
    std::memcpy(pDest + nPremier, psz, size_t(nAjout) * sizeof(char16_t));
    m_pFusion->nLongueur = int(nTotal);
    m_pFusion->sz[nTotal] = 0;
}

void CHtmlTexte::vConvertitTexte(CTString& clSortie, BOOL bNormalise, int nCodePageSource, int nCodePageCible) const {
    clSortie.vVide();
    clSortie.vAffecte(psGetNom());
    char16_t* p = clSortie.pszBuffer();
    if (p == nullptr) return;
    if (bNormalise) {
        size_t w = 0;
        bool bBlanc = false;
        for (size_t r = 0; p[r] != 0; r++) {
            char16_t c = p[r];
            if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
            if (c == u' ') {
                if (bBlanc) continue;
                bBlanc = true;
            } else {
                bBlanc = false;
            }
            p[w++] = c;
        }
        p[w] = 0;
    }
    const int nSource = nCodePageReel(nCodePageSource);
    if (nSource != nCodePageReel(nCodePageCible)) {
        // The scanner read the bytes in the ANSI code page: give them back and read them in
        // the document's.
        char* pszOctets = nullptr;
        int nOctets = 0;
        if (bUnicodeVersMultiOctet(p, -1, &pszOctets, &nOctets, kCodePageAnsi) && pszOctets != nullptr) {
            char16_t* pszRelu = pwszMultiOctetVersUnicode(pszOctets, -1, nSource);
            if (pszRelu != nullptr) clSortie.vAffecte(pszRelu);
            vLibereMemoire(pszRelu);
        }
        vLibereMemoire(pszOctets);
    }
    p = clSortie.pszBuffer();
    if (p != nullptr) vDecodeEntitesHTML(p, nCodePageSource, nCodePageCible);
}

// --- factory ---

CHtmlBalise* pCreeBaliseHTML(char16_t* pszNom, CHtmlListeAttributs* pAttributs) {
    static char16_t szVide[1] = {0};
    if (pszNom == nullptr) pszNom = szVide;
    // The void names, whatever '/' surround them (so "</br>" is a BR).
    const char16_t* p = pszNom;
    size_t n = nLongueurW(p);
    while (n > 0 && *p == u'/') p++, n--;
    while (n > 0 && p[n - 1] == u'/') n--;
    bool bSolitaire = false;
    if (n >= 2 && n <= 4) {
        char16_t sz[5];
        std::memcpy(sz, p, n * sizeof(char16_t));
        sz[n] = 0;
        vMajusculesNomHTML(sz);
        for (const char16_t* psz : {u"BR", u"HR", u"IMG", u"META", u"LINK", u"DT", u"DD"})
            if (bEgal(sz, psz)) bSolitaire = true;
    }
    try {
        if (bSolitaire) return new CHtmlBaliseSolitaire(pszNom, pAttributs);
        if (pszNom[0] == u'/') return new CHtmlBaliseFermante(pszNom, pAttributs);
        if (pszNom[0] == u'!') return new CHtmlBaliseDoctype(pszNom, pAttributs);
        return new CHtmlBaliseOuvrante(pszNom, pAttributs);
    } catch (...) {
        delete pAttributs;
        throw;
    }
}

// --- walk ---

int CHtmlVisiteurParcours::nVisiteBaliseOuvrante(CHtmlBaliseOuvrante* pDepart) {
    if (pDepart == nullptr || !bEntreBalise(pDepart)) return 0;
    CHtmlBaliseOuvrante* pOuverte = pDepart; // the tag whose children are being visited
    CHtmlElement* p = pDepart->pGetPremier();
    for (;;) {
        if (p == nullptr) {
            vQuitteBalise(pOuverte);
            if (pOuverte == pDepart) return 0;
            p = pOuverte->pGetSuivant();
            pOuverte = pOuverte->pGetParent();
            continue;
        }
        CHtmlBaliseOuvrante* pBalise = p->pGetBaliseOuvrante();
        if (pBalise != nullptr) {
            if (bEntreBalise(pBalise)) {
                pOuverte = pBalise;
                p = pBalise->pGetPremier();
            } else {
                p = p->pGetSuivant();
            }
            continue;
        }
        p->nAccepte(this);
        p = p->pGetSuivant();
    }
}
