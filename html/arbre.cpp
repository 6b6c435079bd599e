#include "html/arbre.h"

#include <cstring>
#include <new>

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "foundation/tstring.h"
#include "html/entites.h"
#include "platform/win/codepage.h"

namespace {

void* pAlloueNoeud(size_t n) {
    void* p = pAlloueTas(n);
    if (p == nullptr) throw std::bad_alloc();
    return p;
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
    int n = p->nGetType();
    return n == HTML_OUVRANTE || n == HTML_SOLITAIRE;
}

} // namespace

// --- attributes ---

CHtmlAttribut::CHtmlAttribut(char16_t* psz, const char16_t* pszVal) : pszNom(psz), pszValeur(pszVal) {
    vMajusculesW(psz);
}

void* CHtmlAttribut::operator new(size_t n) { return pAlloueNoeud(n); }
void CHtmlAttribut::operator delete(void* p) noexcept { vLibereTas(p); }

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
void CHtmlListeAttributs::operator delete(void* p) noexcept { vLibereTas(p); }

// --- CHtmlElement ---

char16_t CHtmlElement::m_szVide[1] = {0};

void* CHtmlElement::operator new(size_t n) { return pAlloueNoeud(n); }
void CHtmlElement::operator delete(void* p) noexcept { vLibereTas(p); }

CHtmlElement::~CHtmlElement() { vDetache(); }

CHtmlRacine* CHtmlElement::pGetRacine() const { return static_cast<CHtmlRacine*>(pTrouveRacine()); }

CHtmlBaliseOuvrante* CHtmlElement::pTrouveRacine() const {
    const CHtmlElement* p = this;
    CHtmlBaliseOuvrante* pRacine = nullptr;
    for (;;) {
        if (p->m_pRacine != nullptr) {
            pRacine = p->m_pRacine;
            break;
        }
        if (p->nGetType() == HTML_RACINE) {
            pRacine = const_cast<CHtmlElement*>(p)->pGetBaliseOuvrante();
            break;
        }
        if (p->m_pParent == nullptr) break;
        p = p->m_pParent;
    }
    if (pRacine == nullptr) return nullptr;
    // Every node on the way keeps the answer, so that each node is climbed over once.
    for (const CHtmlElement* q = this; q != p; q = q->m_pParent)
        if (q != pRacine) q->m_pRacine = pRacine;
    return pRacine;
}

void CHtmlElement::vSignaleChangement() const {
    if (m_pParent == nullptr) return;
    // A root being destroyed answers as a plain tag here, so the climb never casts it.
    CHtmlBaliseOuvrante* pRacine = m_pParent->m_pRacine != nullptr ? m_pParent->m_pRacine : m_pParent->pTrouveRacine();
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

void CHtmlElement::vDetache() {
    if (m_pParent != nullptr) {
        vSignaleChangement();
        if (m_pParent->m_pPremier == this) m_pParent->m_pPremier = m_pSuivant;
        if (m_pParent->m_pDernier == this) m_pParent->m_pDernier = m_pPrecedent;
    }
    if (m_pPrecedent != nullptr) m_pPrecedent->m_pSuivant = m_pSuivant;
    if (m_pSuivant != nullptr) m_pSuivant->m_pPrecedent = m_pPrecedent;
    m_pParent = nullptr;
    m_pPrecedent = m_pSuivant = nullptr;
    m_pRacine = nullptr;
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
    m_pRacine = pParent->pTrouveRacine();
    vSignaleChangement();
}

// --- tags ---

CHtmlBalise::CHtmlBalise(char16_t* pszNom, CHtmlListeAttributs* pAttributs)
    : CHtmlElement(pszNom), m_pAttributs(pAttributs) {
    char16_t* p = m_pszNom;
    while (*p == u'!') p++;
    size_t n = nLongueurW(p);
    for (char16_t c : {u'/', u'\\'}) {
        while (n > 0 && *p == c) p++, n--;
        while (n > 0 && p[n - 1] == c) n--;
    }
    if (p[n] != 0) p[n] = 0;
    vMajusculesW(p);
    m_pszNom = p;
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

bool CHtmlBalise::bDiffereVoisin(const char16_t* pszNom) const {
    if (m_pPrecedent != nullptr) return !bNomCompte(m_pPrecedent) || !bEgal(m_pPrecedent->psGetNom(), pszNom);
    if (m_pParent == nullptr) return true;
    return !bEgal(m_pParent->psGetNom(), pszNom);
}

int CHtmlBalise::vGetTypeSaut(BOOL* pbSaut, int nMode) {
    (void)nMode;
    BOOL bIgnore = FALSE;
    BOOL& bSaut = pbSaut != nullptr ? *pbSaut : bIgnore;
    const char16_t* N = m_pszNom;
    if (bEgal(N, u"BR")) {
        bSaut = TRUE;
        return 1;
    }
    bool bSimple = false, bDouble = false;
    if (bEgal(N, u"TABLE"))
        bSimple = bDiffereVoisin(u"TD");
    else if (bEgal(N, u"TR"))
        bSimple = bDiffereVoisin(u"TD") && bDiffereVoisin(u"TABLE");
    else if (bEgal(N, u"LI"))
        bSimple = bDiffereVoisin(u"UL");
    else if (bEgal(N, u"DD"))
        bSimple = bDiffereVoisin(u"OL");
    else if (bEgal(N, u"DT"))
        bSimple = true;
    else if (bEgal(N, u"DIV") || bEgal(N, u"PRE"))
        bSimple = bDiffereVoisin(N);
    else if (bEgal(N, u"UL") || bEgal(N, u"OL"))
        bDouble = bDiffereVoisin(N);
    else if (bEgal(N, u"P") || (N[0] == u'H' && N[1] >= u'1' && N[1] <= u'6' && N[2] == 0)) {
        if (bSaut) return 0;
        bSaut = TRUE;
        return 2;
    }
    if (!bSimple && !bDouble) return 0;
    if (bDiffereVoisin(u"BR") && !bSaut) {
        bSaut = TRUE;
        return bDouble ? 2 : 1;
    }
    return 0;
}

CHtmlBaliseOuvrante::CHtmlBaliseOuvrante(char16_t* pszNom, CHtmlListeAttributs* pAttributs)
    : CHtmlBalise(pszNom, pAttributs) {
    for (const char16_t* psz : {u"BUTTON", u"INPUT", u"SELECT", u"OPTION", u"OPTGROUP", u"TEXTAREA"})
        if (bEgal(m_pszNom, psz)) m_bControle = TRUE;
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
        CHtmlBaliseOuvrante* pParent = p->pGetParent();
        delete p;
        if (pParent->m_pPremier != nullptr)
            p = pParent->m_pPremier;
        else
            p = pParent == this ? nullptr : pParent;
    }
}

BOOL CHtmlBaliseOuvrante::bAjouteEnfant(CHtmlElement* pNoeud, CHtmlElement* pAvant) {
    if (pAvant != nullptr && pAvant->pGetPrecedent() != nullptr && pNoeud->nGetType() == HTML_TEXTE &&
        pAvant->pGetPrecedent()->nGetType() == HTML_TEXTE) {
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
        if (pSuivant->nGetType() != HTML_FERMANTE) break;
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

CHtmlTexte::~CHtmlTexte() { vLibereTas(m_pszFusion); }

void CHtmlTexte::vFusionne(const char16_t* psz) {
    const char16_t* pszPremier = m_nFusion == 0 ? m_pszNom : u"";
    const int64_t nPremier = nLongueurW(pszPremier);
    const int64_t nAjout = nLongueurW(psz);
    const int64_t nTotal = m_nFusion + nPremier + nAjout;
    if (nTotal == 0) return;
    if (nTotal > 0x3FFFFFFF) throw std::bad_alloc();
    if (nTotal + 1 > m_nCapaciteFusion) {
        int64_t nCapacite = m_nCapaciteFusion < 16 ? 16 : m_nCapaciteFusion;
        while (nCapacite < nTotal + 1) nCapacite *= 2;
        void* p = pRealloueTas(m_pszFusion, size_t(nCapacite) * sizeof(char16_t));
        if (p == nullptr) throw std::bad_alloc();
        m_pszFusion = static_cast<char16_t*>(p);
        m_nCapaciteFusion = int(nCapacite);
    }
    std::memcpy(m_pszFusion + m_nFusion, pszPremier, size_t(nPremier) * sizeof(char16_t));
    std::memcpy(m_pszFusion + m_nFusion + nPremier, psz, size_t(nAjout) * sizeof(char16_t));
    m_nFusion = int(nTotal);
    m_pszFusion[m_nFusion] = 0;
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
        vMajusculesW(sz);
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
