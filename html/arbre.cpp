/*
 * Builds and frees the nodes of an HTML tree, keeps their links, and answers questions about them:
 * tag codes, line breaks, converted text, ordered walks. A raw tag name is normalised, given a
 * code and turned by pCreeBaliseHTML into the class that fits it; bAjouteEnfant then links the
 * node under a parent. Nodes, attribute lists and merged texts come from the private heap current
 * on the thread, else from the standard heap, and they remember which, because that decides how
 * they are freed. The current heap and the upper-case table are thread-local, so the scope objects
 * that set them must end in reverse order of creation. Link changes raise a version number on the
 * root, which ages the answers remembered by bFinDeBloc.
 */
#include "html/arbre.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <atomic>
#include <cstring>
#include <iterator>
#include <new>

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "foundation/tstring.h"
#include "html/entites.h"
#include "platform/win/codepage.h"

namespace {

// Read at every node made: in a loaded module, the general TLS model would make each read a
// call. The model that reads it as a fixed offset costs a few bytes of the static TLS space
// the loader keeps for modules.
#define QX_TLS_DIRECT __attribute__((tls_model("initial-exec")))

// Null means that no private heap is current and that nodes come from the standard heap.
QX_TLS_DIRECT thread_local ITasHTML* gtlpTas = nullptr;
// The last block served from a private heap: a constructor that finds itself there knows
// where it lives (an object on the stack or in the standard heap never does).
QX_TLS_DIRECT thread_local void* gtlpDernierPrive = nullptr;
// Counts the times an object of a private heap came to hold, or was given as a child, something
// from the standard heap. It is only added to here, so two equal readings mean that no such case
// came in between.
std::atomic<uint64_t> gnTasStandardDansPrive{0};

// Leaves the address in gtlpDernierPrive for the constructor that runs next. Failure of the
// standard heap is thrown as bad_alloc, so callers don't test for null on that path.
inline void* pAlloueNoeud(size_t n) {
    void* p;
    if (ITasHTML* pTas = gtlpTas) {
        p = pTas->pAlloueNoeud(n);
        gtlpDernierPrive = p;
    } else {
        p = pAlloueTas(n);
        if (p == nullptr) throw std::bad_alloc();
        // Without this reset, a standard block that happened to have the address of an earlier
        // private one would be taken for private and not be freed.
        gtlpDernierPrive = nullptr;
    }
    return p;
}

// A constructor threw right after operator new: the block came from the private heap when one
// is current (it then goes with it).
inline void vLibereSansObjet(void* p) {
    if (gtlpTas == nullptr) vLibereTas(p);
}

// Answers once per block: the marker is cleared on a match, so an object made later at the same
// address, without operator new, is not mistaken for a private one.
inline bool bVientDuTasPrive(const void* p) {
    if (p != gtlpDernierPrive) return false;
    gtlpDernierPrive = nullptr;
    return true;
}

// A block for an object of a private heap: from the current private heap, else (the
// object then holds a block of its own) from the standard heap.
void* pAlloueBloc(size_t n, bool* pbPropre) {
    // The marker gtlpDernierPrive is left alone here: what is served is a plain array or text
    // buffer, whose owner is told through pbPropre whether it must free it.
    if (ITasHTML* pTas = gtlpTas) {
        *pbPropre = false;
        return pTas->pAlloueNoeud(n);
    }
    void* p = pAlloueTas(n);
    if (p == nullptr) throw std::bad_alloc();
    *pbPropre = true;
    return p;
}

// Equal to an ASCII lower-case name without regard to ASCII case.
bool bEgalSansCasseAscii(const char16_t* psz, const char16_t* pszMinuscules) {
    // The second string must be lower case already, as only psz is folded. A shorter psz stops at
    // its own terminator, which differs from the letter opposite, so neither string is read past
    // its end.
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

// Points into the innermost living CCasseNomsHTML of this thread; when null, upper-casing goes
// through vMajusculesW for the whole string.
QX_TLS_DIRECT thread_local const char16_t* gtlpMajuscules = nullptr;

} // namespace

// Passing null makes the standard heap current again for the length of the scope. The former heap
// is kept in the object, so scopes can be nested.
CTasHTMLCourant::CTasHTMLCourant(ITasHTML* pTas) : m_pPrecedent(gtlpTas) { gtlpTas = pTas; }
CTasHTMLCourant::~CTasHTMLCourant() { gtlpTas = m_pPrecedent; }

// --- names ---

static eCODEBALISE nCodeDe(const char16_t* psz, size_t n, uint64_t nMot);

void vMajusculesNomHTML(char16_t* psz) {
    const char16_t* pTable = gtlpMajuscules;
    if (pTable == nullptr) {
        vMajusculesW(psz);
        return;
    }
    // Units below 128 are looked up; others are converted one by one as strings of one character,
    // so the string keeps its length and can be changed in place.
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

namespace {

// Up to four ASCII letters as one word, for the switch below.
constexpr uint64_t nCle(const char* psz) {
    // Each letter takes 16 bits, the first one lowest: "TR" gives 0x00520054. This must stay the
    // same packing as the one that fills nMot, or no case of the switch would match.
    uint64_t n = 0;
    for (int i = 0; i < 4 && psz[i] != 0; i++) n |= uint64_t(uint8_t(psz[i])) << (16 * i);
    return n;
}

bool bEgalAscii(const char16_t* psz, const char* pszAscii) {
    for (; *pszAscii != 0; psz++, pszAscii++)
        if (*psz != char16_t(*pszAscii)) return false;
    return *psz == 0;
}

} // namespace

// Expects an upper-case name: "br" gives CODE_AUTRE because 'b' lies above 'Z'. Null gives the
// same answer.
eCODEBALISE nCodeBaliseHTML(const char16_t* psz) {
    if (psz == nullptr) return CODE_AUTRE;
    size_t n = 0;
    uint64_t nMot = 0;
    for (; psz[n] != 0; n++) {
        // The longest known name, BLOCKQUOTE, has ten characters, so an eleventh settles the
        // matter without reading on.
        if (psz[n] < u'0' || psz[n] > u'Z' || n == 10) return CODE_AUTRE;
        if (n < 4) nMot |= uint64_t(psz[n]) << (16 * n);
    }
    return nCodeDe(psz, n, nMot);
}

// The code of n characters from '0' to 'Z' (n <= 10), the first four packed in nMot.
static eCODEBALISE nCodeDe(const char16_t* psz, size_t n, uint64_t nMot) {
    // For these lengths nMot holds the whole name. As no packed character is zero, names of
    // different lengths give different words: "P" can't be confused with "PRE". An empty name
    // gives 0, which matches no case.
    if (n <= 4) {
        switch (nMot) {
        case nCle("TR"): return CODE_TR;
        case nCle("TD"): return CODE_TD;
        case nCle("TH"): return CODE_TH;
        case nCle("P"): return CODE_P;
        case nCle("BR"): return CODE_BR;
        case nCle("DIV"): return CODE_DIV;
        case nCle("PRE"): return CODE_PRE;
        case nCle("H1"): return CODE_H1;
        case nCle("H2"): return CODE_H2;
        case nCle("H3"): return CODE_H3;
        case nCle("H4"): return CODE_H4;
        case nCle("H5"): return CODE_H5;
        case nCle("H6"): return CODE_H6;
        case nCle("UL"): return CODE_UL;
        case nCle("OL"): return CODE_OL;
        case nCle("LI"): return CODE_LI;
        case nCle("DL"): return CODE_DL;
        case nCle("DT"): return CODE_DT;
        case nCle("DD"): return CODE_DD;
        case nCle("HR"): return CODE_HR;
        case nCle("IMG"): return CODE_IMG;
        case nCle("META"): return CODE_META;
        case nCle("LINK"): return CODE_LINK;
        case nCle("HEAD"): return CODE_HEAD;
        case nCle("BODY"): return CODE_BODY;
        case nCle("HTML"): return CODE_HTML;
        case nCle("A"): return CODE_A;
        case nCle("B"): return CODE_B;
        case nCle("I"): return CODE_I;
        case nCle("U"): return CODE_U;
        case nCle("FONT"): return CODE_FONT;
        case nCle("SPAN"): return CODE_SPAN;
        default: break;
        }
        return CODE_AUTRE;
    }
    struct stCODE {
        const char* pszNom;
        eCODEBALISE nCode;
    };
    static constexpr stCODE kLongs[] = {
        {"TABLE", CODE_TABLE},   {"INPUT", CODE_INPUT},   {"STYLE", CODE_STYLE},       {"TITLE", CODE_TITLE},
        {"BUTTON", CODE_BUTTON}, {"SELECT", CODE_SELECT}, {"OPTION", CODE_OPTION},     {"SCRIPT", CODE_SCRIPT},
        {"OPTGROUP", CODE_OPTGROUP}, {"TEXTAREA", CODE_TEXTAREA}, {"BLOCKQUOTE", CODE_BLOCKQUOTE},
    };
    // The first letters are compared before the call, which rules out most of the table cheaply.
    for (const stCODE& c : kLongs)
        if (c.pszNom[0] == psz[0] && bEgalAscii(psz, c.pszNom)) return c.nCode;
    return CODE_AUTRE;
}

CCasseNomsHTML::CCasseNomsHTML() : m_pPrecedent(gtlpMajuscules) {
    // Character 0 can't go through the loop: as a string it would be empty. It is mapped to
    // itself.
    m_awMajuscules[0] = 0;
    for (int c = 1; c < 128; c++) {
        char16_t sz[2] = {char16_t(c), 0};
        vMajusculesW(sz);
        m_awMajuscules[c] = sz[0];
    }
    // The table lives inside this object, so the object must outlive each use of the pointer on
    // this thread.
    gtlpMajuscules = m_awMajuscules;
}

CCasseNomsHTML::~CCasseNomsHTML() { gtlpMajuscules = m_pPrecedent; }

// --- attributes ---

CHtmlAttribut::CHtmlAttribut(char16_t* psz, const char16_t* pszVal) : pszNom(psz), pszValeur(pszVal) {
    // The name is changed in the caller's buffer, which must therefore be writable; only the
    // pointers are kept.
    if (psz != nullptr) vMajusculesNomHTML(psz);
}

CHtmlListeAttributs::~CHtmlListeAttributs() {
    // Records placed right behind the list by pCree or pCopie belong to the list's own block, so
    // m_bTabPropre stays false for them and only a table from the standard heap is freed here.
    if (m_bTabPropre) vLibereTas(m_pTab);
}

// Capacity goes to 4, then doubles: a list made with 3 records grows to 4 at the next addition,
// then to 8. The former table is released only if it was a block of its own; records held behind
// the list simply stay there unused.
bool CHtmlListeAttributs::bGrandit() {
    const uint32_t nCapacite = m_nCapacite < 4 ? 4 : m_nCapacite * 2;
    // The bound keeps the 32-bit capacity from overflowing at a later doubling.
    if (nCapacite >= (1u << 29)) throw std::bad_alloc();
    bool bPropre = false;
    auto* pTab = static_cast<CHtmlAttribut*>(pAlloueBloc(nCapacite * sizeof(CHtmlAttribut), &bPropre));
    if (m_nNombre > 0) std::memcpy(static_cast<void*>(pTab), m_pTab, m_nNombre * sizeof(CHtmlAttribut));
    if (m_bTabPropre) vLibereTas(m_pTab);
    // The list lies in a private heap but its table doesn't: that is counted, since the table now
    // needs the list's destructor to be freed.
    if (bPropre && m_bTasPrive) CHtmlElement::vSignaleTasStandard();
    m_pTab = pTab;
    m_nCapacite = nCapacite;
    m_bTabPropre = bPropre;
    return true;
}

// Takes ownership of pAttribut in every case: its two pointers are copied into the table and the
// object is deleted, also when growing fails. The caller must not use it afterwards.
void CHtmlListeAttributs::vAjoute(CHtmlAttribut* pAttribut) {
    if (m_nNombre == m_nCapacite) {
        try {
            bGrandit();
        } catch (...) {
            delete pAttribut;
            throw;
        }
    }
    CHtmlAttribut& a = m_pTab[m_nNombre++];
    a.pszNom = pAttribut->pszNom;
    a.pszValeur = pAttribut->pszValeur;
    delete pAttribut;
}

// Makes the list and its n records in one allocation, with the records directly behind the object.
// Capacity equals the count, so the first vAjoute moves them to a new table. With n = 0 the table
// pointer is set but nothing may be read through it.
CHtmlListeAttributs* CHtmlListeAttributs::pCree(const stATTRIBUTBRUT* pTab, int n) {
    if (n < 0 || n >= (1 << 29)) throw std::bad_alloc();
    void* p = pAlloueNoeud(sizeof(CHtmlListeAttributs) + size_t(n) * sizeof(CHtmlAttribut));
    auto* pListe = ::new (p) CHtmlListeAttributs;
    // Must come right after the allocation: another node made in between would overwrite the
    // marker.
    pListe->m_bTasPrive = bVientDuTasPrive(p);
    auto* pRecords = reinterpret_cast<CHtmlAttribut*>(pListe + 1);
    for (int i = 0; i < n; i++) {
        // Names flagged as done are in upper case already and are not converted twice; the others
        // are changed in place in the source buffer.
        if (!pTab[i].bNomFait && pTab[i].pszNom != nullptr) vMajusculesNomHTML(pTab[i].pszNom);
        pRecords[i].pszNom = pTab[i].pszNom;
        pRecords[i].pszValeur = pTab[i].pszValeur;
    }
    pListe->m_pTab = pRecords;
    pListe->m_nNombre = pListe->m_nCapacite = uint32_t(n);
    return pListe;
}
// The records start at pListe + 1, so the size of the list must be a multiple of their alignment.
static_assert(sizeof(CHtmlListeAttributs) % alignof(CHtmlAttribut) == 0 && sizeof(CHtmlAttribut) == 2 * sizeof(void*));

CHtmlListeAttributs* CHtmlListeAttributs::pCopie() const {
    // The texts are shared as they are (the names are upper case already).
    static_assert(sizeof(stATTRIBUTBRUT) >= sizeof(CHtmlAttribut));
    // Only the pointers are duplicated, so the name and value texts must outlive both lists. The
    // copy goes to the heap current now, which may differ from that of the original.
    void* p = pAlloueNoeud(sizeof(CHtmlListeAttributs) + size_t(m_nNombre) * sizeof(CHtmlAttribut));
    auto* pListe = ::new (p) CHtmlListeAttributs;
    pListe->m_bTasPrive = bVientDuTasPrive(p);
    auto* pRecords = reinterpret_cast<CHtmlAttribut*>(pListe + 1);
    if (m_nNombre > 0) std::memcpy(static_cast<void*>(pRecords), m_pTab, m_nNombre * sizeof(CHtmlAttribut));
    pListe->m_pTab = pRecords;
    pListe->m_nNombre = pListe->m_nCapacite = m_nNombre;
    return pListe;
}

void* CHtmlListeAttributs::operator new(size_t n) {
    // The object is made right after: it finds its heap through the marker.
    return pAlloueNoeud(n);
}

void CHtmlListeAttributs::operator delete(void* p) noexcept { vLibereSansObjet(p); }

void CHtmlListeAttributs::operator delete(CHtmlListeAttributs* p, std::destroying_delete_t) noexcept {
    // Read before the destructor ends the object's life. A private block is not released here: its
    // memory goes with its heap.
    const bool bPrive = p->m_bTasPrive;
    p->~CHtmlListeAttributs();
    if (!bPrive) vLibereTas(p);
}

// --- CHtmlElement ---

char16_t CHtmlElement::m_szVide[1] = {0};

CHtmlElement::CHtmlElement(char16_t* pszNom, eTYPENOEUDHTML nType)
    : m_pszNom(pszNom != nullptr ? pszNom : m_szVide), m_nParent(bVientDuTasPrive(this) ? kTasPrive : 0),
      m_nAvant(uintptr_t(nType)) {
    // The type sits in the low bits of a node address; alignment must leave those bits zero, and
    // the highest type must fit the mask.
    static_assert(alignof(CHtmlElement) >= kMasqueLien + 1 && HTML_COMMENTAIRE <= kMasqueLien);
}

void* CHtmlElement::operator new(size_t n) { return pAlloueNoeud(n); }

// Picks the destructor from the stored type, as a destroying delete has to run it itself. A new
// node class needs its case here, or it would be destroyed as a CHtmlCommentaire.
void CHtmlElement::operator delete(CHtmlElement* p, std::destroying_delete_t) noexcept {
    const bool bPrive = p->bTasPriveNoeud();
    switch (p->nType()) {
    case HTML_RACINE: static_cast<CHtmlRacine*>(p)->~CHtmlRacine(); break;
    case HTML_OUVRANTE: static_cast<CHtmlBaliseOuvrante*>(p)->~CHtmlBaliseOuvrante(); break;
    case HTML_FERMANTE:
        // Two classes share the type HTML_FERMANTE; the flag tells which one was built.
        if (p->bDrapeau(kFermanteAttributs))
            static_cast<CHtmlBaliseFermanteAttributs*>(p)->~CHtmlBaliseFermanteAttributs();
        else
            static_cast<CHtmlBaliseFermante*>(p)->~CHtmlBaliseFermante();
        break;
    case HTML_SOLITAIRE: static_cast<CHtmlBaliseSolitaire*>(p)->~CHtmlBaliseSolitaire(); break;
    case HTML_DOCTYPE: static_cast<CHtmlBaliseDoctype*>(p)->~CHtmlBaliseDoctype(); break;
    case HTML_TEXTE: static_cast<CHtmlTexte*>(p)->~CHtmlTexte(); break;
    default: static_cast<CHtmlCommentaire*>(p)->~CHtmlCommentaire(); break;
    }
    if (!bPrive) vLibereTas(p);
}

void CHtmlElement::operator delete(void* p) noexcept { vLibereSansObjet(p); }

uint64_t CHtmlElement::nTasStandardDansPrive() { return gnTasStandardDansPrive.load(std::memory_order_relaxed); }
void CHtmlElement::vSignaleTasStandard() { gnTasStandardDansPrive.fetch_add(1, std::memory_order_relaxed); }

// The derived parts are already gone at this point, so false for bVivant keeps vDetache from
// treating the node as an opening tag.
CHtmlElement::~CHtmlElement() { vDetache(true, false); }

CHtmlRacine* CHtmlElement::pGetRacine() const { return static_cast<CHtmlRacine*>(pTrouveRacine()); }

CHtmlBaliseOuvrante* CHtmlElement::pTrouveRacine() const {
    const int n = nType();
    // An opening tag starts at itself, to profit from the root it may have cached; other nodes
    // start at their parent and have no root while unlinked.
    if (n == HTML_RACINE || n == HTML_OUVRANTE)
        return CHtmlBaliseOuvrante::pRacineDe(static_cast<const CHtmlBaliseOuvrante*>(this));
    CHtmlBaliseOuvrante* pParent = pLienParent();
    return pParent != nullptr ? CHtmlBaliseOuvrante::pRacineDe(pParent) : nullptr;
}

// Climbs until a tag with a cached root or the root itself, then stores the result in the tags
// passed on the way, so that the next lookup from there is immediate. It writes to nodes although
// they are const.
CHtmlBaliseOuvrante* CHtmlBaliseOuvrante::pRacineDe(const CHtmlBaliseOuvrante* p) {
    const CHtmlBaliseOuvrante* q = p;
    CHtmlBaliseOuvrante* pRacine = nullptr;
    for (; q != nullptr; q = q->pLienParent()) {
        if (q->m_pRacine != nullptr) {
            pRacine = q->m_pRacine;
            break;
        }
        if (q->nType() == HTML_RACINE) {
            pRacine = const_cast<CHtmlBaliseOuvrante*>(q);
            break;
        }
    }
    // The loop ends before q, which already knows its root or is the root.
    if (pRacine != nullptr)
        for (const CHtmlBaliseOuvrante* r = p; r != q; r = r->pLienParent()) r->m_pRacine = pRacine;
    return pRacine;
}

// Raises the root's version so that remembered answers no longer count. It reaches the root
// through the parent, so it must be called while the node is linked; without a parent it does
// nothing.
void CHtmlElement::vSignaleChangement() const {
    CHtmlBaliseOuvrante* pParent = pLienParent();
    if (pParent == nullptr) return;
    CHtmlBaliseOuvrante* pRacine = pParent->m_pRacine != nullptr ? pParent->m_pRacine : CHtmlBaliseOuvrante::pRacineDe(pParent);
    if (pRacine != nullptr && pRacine->nType() == HTML_RACINE) static_cast<CHtmlRacine*>(pRacine)->m_nVersion++;
}

int CHtmlElement::nGetTailleHTML() const {
    if (nType() == HTML_RACINE) return static_cast<const CHtmlRacine*>(this)->nGetTailleHTML();
    CHtmlRacine* pRacine = pGetRacine();
    // A node without a root answers 3.
    return pRacine != nullptr && pRacine != this ? pRacine->nGetTailleHTML() : 3;
}

void CHtmlElement::vSetTailleHTML(int nTaille) {
    if (nType() == HTML_RACINE) return static_cast<CHtmlRacine*>(this)->vSetTailleHTML(nTaille);
    CHtmlRacine* pRacine = pGetRacine();
    if (pRacine != nullptr && pRacine != this) pRacine->vSetTailleHTML(nTaille);
}

// Unlinks the node but doesn't free it; the caller keeps it. Calling it on an unlinked node
// returns at once, which lets a destructor call it again after an explicit detach.
void CHtmlElement::vDetache(bool bSignale, bool bVivant) {
    CHtmlElement* pAvant = pLienAvant();
    if (pLienParent() == nullptr && pAvant == nullptr && m_pSuivant == nullptr) return;
    // Linked nodes always have a parent: its first child's previous link is the last child.
    if (CHtmlBaliseOuvrante* pParent = pLienParent()) {
        // Has to precede the unlinking, as the path to the root goes through the parent.
        if (bSignale) vSignaleChangement();
        if (pParent->m_pPremier == this) {
            pParent->m_pPremier = m_pSuivant;
            // The new first child inherits the link to the last one. With children A and B,
            // removing A gives B itself as its previous link, the form a single child has.
            if (m_pSuivant != nullptr) m_pSuivant->vLieAvant(pAvant);
        } else {
            pAvant->m_pSuivant = m_pSuivant;
            if (m_pSuivant != nullptr)
                m_pSuivant->vLieAvant(pAvant);
            else
                pParent->m_pPremier->vLieAvant(pAvant);
        }
    }
    vLieParent(nullptr);
    vLieAvant(nullptr);
    m_pSuivant = nullptr;
    // Only an opening tag that is still one (not being destroyed) keeps a root.
    if (bVivant)
        if (CHtmlBaliseOuvrante* p = pGetBaliseOuvrante()) p->m_pRacine = nullptr;
}

// Moves the node under pParent, before pAvant, or to the end when pAvant is null, is the node
// itself or has another parent. A null pParent only detaches.
void CHtmlElement::vAttache(CHtmlBaliseOuvrante* pParent, CHtmlElement* pAvant) {
    if (pLienParent() != nullptr || pLienAvant() != nullptr || m_pSuivant != nullptr) vDetache();
    if (pParent == nullptr) return;
    if (pAvant == this || (pAvant != nullptr && pAvant->pLienParent() != pParent)) pAvant = nullptr;
    vLieParent(pParent);
    if (pAvant != nullptr) {
        // Before pAvant: its previous link (the last child when it is the first) becomes ours.
        CHtmlElement* pPrecedent = pAvant->pLienAvant();
        vLieAvant(pPrecedent);
        m_pSuivant = pAvant;
        if (pParent->m_pPremier == pAvant)
            pParent->m_pPremier = this;
        else
            pPrecedent->m_pSuivant = this;
        pAvant->vLieAvant(this);
    } else if (CHtmlElement* pPremier = pParent->m_pPremier) {
        // The circular previous link gives the last child without walking the list, so appending
        // costs the same however many children there are.
        CHtmlElement* pDernier = pPremier->pLienAvant();
        vLieAvant(pDernier);
        pDernier->m_pSuivant = this;
        pPremier->vLieAvant(this);
    } else {
        pParent->m_pPremier = this;
        // A single child is its own previous link; the append above relies on it to find the last
        // child.
        vLieAvant(this);
    }
    // Done once the parent link is set, and before the change is reported.
    if (nType() == HTML_OUVRANTE) static_cast<CHtmlBaliseOuvrante*>(this)->m_pRacine = CHtmlBaliseOuvrante::pRacineDe(pParent);
    if (!bTasPriveNoeud() && pParent->bTasPriveNoeud()) vSignaleTasStandard();
    vSignaleChangement();
}

// --- tags ---

stNOMBALISE stNormaliseNomBalise(char16_t* pszNom, bool* pbAutre) {
    // The result points into the caller's buffer, past the characters removed in front. "/br" and
    // "br/" both give BR with bAutre false; "!br" also gives BR, but with bAutre true, which stops
    // the factory from making it a void tag.
    static char16_t szVide[1] = {0};
    char16_t* p = pszNom != nullptr ? pszNom : szVide;
    bool bAutre = false;
    while (*p == u'!') p++, bAutre = true;
    size_t n = 0;
    while (p[n] != 0) n++;
    while (n > 0 && *p == u'/') p++, n--;
    while (n > 0 && p[n - 1] == u'/') n--;
    // Length once the slashes are gone: only a later loss, of backslashes, counts as something
    // else removed.
    const size_t nAvant = n;
    while (n > 0 && *p == u'\\') p++, n--;
    while (n > 0 && p[n - 1] == u'\\') n--;
    bAutre = bAutre || n != nAvant;
    // Writes only if the end was cut, so the shared empty string is left untouched.
    if (p[n] != 0) p[n] = 0;
    if (pbAutre != nullptr) *pbAutre = bAutre;
    // Upper case, and the code found on the way.
    const char16_t* pTable = gtlpMajuscules;
    if (pTable == nullptr) {
        vMajusculesW(p);
        return {p, nCodeBaliseHTML(p)};
    }
    // Does the work of vMajusculesNomHTML and nCodeBaliseHTML in one pass. A name longer than 10
    // or with a character outside '0' to 'Z' gets no code, as nCodeDe requires.
    uint64_t nMot = 0;
    bool bCode = n <= 10;
    for (size_t i = 0; i < n; i++) {
        char16_t c = p[i];
        if (c < 128) {
            c = pTable[c];
        } else {
            char16_t sz[2] = {c, 0};
            vMajusculesW(sz);
            c = sz[0];
        }
        p[i] = c;
        if (c < u'0' || c > u'Z') bCode = false;
        if (i < 4) nMot |= uint64_t(c) << (16 * i);
    }
    return {p, bCode ? nCodeDe(p, n, nMot) : CODE_AUTRE};
}

CHtmlBalise::CHtmlBalise(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs, eTYPENOEUDHTML nType)
    : CHtmlElement(stNom.psz, nType), m_nCode(stNom.nCode) {
    // The node would go with its private heap while its list lies in the standard one, so the case
    // is counted.
    if (bTasPriveNoeud() && pAttributs != nullptr && !pAttributs->bTasPrive()) vSignaleTasStandard();
}

CHtmlBalise::~CHtmlBalise() = default;

CHtmlBalise::stATTRIBUTS::~stATTRIBUTS() {
    // A shared list is left alone, as this node isn't its only user.
    if (p != nullptr && !p->bPartagee()) delete p;
}

CHtmlAttribut* CHtmlBalise::pGetAttribut(const char16_t* pszNom) const {
    CHtmlListeAttributs* pAttributs = pGetAttributs();
    if (pAttributs == nullptr || pszNom == nullptr) return nullptr;
    for (CHtmlAttribut* p : *pAttributs)
        if (bEgalW(p->pszNom, pszNom)) return p;
    return nullptr;
}

const char16_t* CHtmlBalise::psGetValeurAttribut(const char16_t* pszNom) const {
    CHtmlAttribut* p = pGetAttribut(pszNom);
    return p != nullptr ? p->pszValeur : nullptr;
}

// Compares with the previous sibling, or with the parent if there is none. A text, comment or
// closing tag before this one counts as different; so does the absence of both neighbours.
bool CHtmlBalise::bDiffereVoisin(eCODEBALISE nNom) const {
    // Every name tested has a code, so codes compare as the names would.
    if (const CHtmlElement* pPrecedent = pGetPrecedent()) return !bNomCompte(pPrecedent) || static_cast<const CHtmlBalise*>(pPrecedent)->m_nCode != nNom;
    const CHtmlBaliseOuvrante* pParent = pLienParent();
    if (pParent == nullptr) return true;
    return pParent->m_nCode != nNom;
}

// Answers how many line breaks the tag calls for: 0, 1 or 2. The flag behind pbSaut carries over
// from tag to tag and, once set, suppresses the breaks of tags other than BR; it is set here but
// not cleared. A null pbSaut acts as a clear flag.
int CHtmlBalise::vGetTypeSaut(BOOL* pbSaut, int nMode) {
    (void)nMode;
    if (nType() == HTML_DOCTYPE || nType() == HTML_RACINE) return 0;
    BOOL bIgnore = FALSE;
    BOOL& bSaut = pbSaut != nullptr ? *pbSaut : bIgnore;
    const eCODEBALISE N = eCODEBALISE(m_nCode);
    bool bSimple = false, bDouble = false;
    switch (N) {
    case CODE_BR:
        bSaut = TRUE;
        return 1;
    case CODE_TABLE: bSimple = bDiffereVoisin(CODE_TD); break;
    // A TR that is the first child of a TABLE gives 0, because the parent's code matches; one that
    // follows a closing tag gives 1 if the flag is clear.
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
    // No break is added right after a BR, or as the first child of one.
    if (bDiffereVoisin(CODE_BR) && !bSaut) {
        bSaut = TRUE;
        return bDouble ? 2 : 1;
    }
    return 0;
}

CHtmlBaliseOuvrante::CHtmlBaliseOuvrante(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs, eTYPENOEUDHTML nType)
    : CHtmlBalise(stNom, pAttributs, nType), m_clAttributs(pAttributs) {}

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

// TRUE means the tree took the node. FALSE means its text was copied into the text just before
// pAvant and the node remains the caller's. Appending, with a null pAvant, doesn't merge.
BOOL CHtmlBaliseOuvrante::bAjouteEnfant(CHtmlElement* pNoeud, CHtmlElement* pAvant) {
    if (pAvant != nullptr && pAvant->pGetPrecedent() != nullptr && pNoeud->nType() == HTML_TEXTE &&
        pAvant->pGetPrecedent()->nType() == HTML_TEXTE) {
        static_cast<CHtmlTexte*>(pAvant->pGetPrecedent())->vFusionne(pNoeud->psGetNom());
        return FALSE;
    }
    pNoeud->vAttache(this, pAvant);
    return TRUE;
}


BOOL CHtmlBaliseFermante::bFinDeBloc() const {
    // The chain: a closing tag that is the last child of a parent with a next sibling answers
    // as that sibling; only closing tags go on. Walked once, then remembered along the chain
    // for as long as the tree does not change.
    CHtmlRacine* pRacine = pGetRacine();
    const uint32_t nVersion = pRacine != nullptr ? pRacine->nGetVersion() : 0;
    // A negative m_nMemo means no answer yet. An answer counts only if the root's version is still
    // the one it was stored under.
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
        const CHtmlBaliseOuvrante* pParent = p->pLienParent();
        if (pParent == nullptr || p->m_pSuivant != nullptr || pParent->pGetSuivant() == nullptr) break;
        const CHtmlElement* pSuivant = pParent->pGetSuivant();
        if (pSuivant->nType() != HTML_FERMANTE) break;
        p = static_cast<const CHtmlBaliseFermante*>(pSuivant);
    }
    if (pRacine != nullptr) {
        // Follows the same parent and next-sibling links as the search, so they are known to exist
        // up to p. If closing tags A and B lead to a "div", all three store TRUE and a later
        // question on B stops at once. Without a root there is no version to check, so nothing is
        // stored.
        for (const CHtmlBaliseFermante* q = this;; q = static_cast<const CHtmlBaliseFermante*>(q->pLienParent()->pGetSuivant())) {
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

CHtmlTexte::stFUSION* CHtmlTexte::pFusion() const {
    // After a merge m_pszNom points at the sz member of a stFUSION, and stepping back by its
    // offset finds the header. The flag must therefore be set only while that holds.
    return bDrapeau(kFusion) ? reinterpret_cast<stFUSION*>(reinterpret_cast<char*>(m_pszNom) - offsetof(stFUSION, sz)) : nullptr;
}

CHtmlTexte::~CHtmlTexte() {
    if (stFUSION* p = pFusion(); p != nullptr && p->bPropre) vLibereTas(p);
}

// Appends psz to the text. The first merge copies the node's own text into a new block; later ones
// add behind it. Joining "ab" and "cd" gives length 4 in a capacity of 16; adding 12 more needs 17
// units and doubles it to 32. psz must not point into this node's merged block, which may be
// released before the copy.
void CHtmlTexte::vFusionne(const char16_t* psz) {
    stFUSION* pF = pFusion();
    const int nDeja = pF != nullptr ? pF->nLongueur : 0;
    const char16_t* pszPremier = pF == nullptr ? m_pszNom : u"";
    const int64_t nPremier = nLongueurW(pszPremier);
    const int64_t nAjout = nLongueurW(psz);
    const int64_t nTotal = nDeja + nPremier + nAjout;
    if (nTotal == 0) return;
    // With the terminator this allows at most 2^30 units, so the doubled capacity still fits an
    // int.
    if (nTotal > 0x3FFFFFFF) throw std::bad_alloc();
    if (pF == nullptr || nTotal + 1 > pF->nCapacite) {
        int64_t nCapacite = pF == nullptr || pF->nCapacite < 16 ? 16 : pF->nCapacite;
        while (nCapacite < nTotal + 1) nCapacite *= 2;
        // A node of a private heap takes the new block from there while it is current.
        bool bPropre = true;
        const size_t nOctets = offsetof(stFUSION, sz) + size_t(nCapacite) * sizeof(char16_t);
        auto* p = static_cast<stFUSION*>(bTasPriveNoeud() ? pAlloueBloc(nOctets, &bPropre) : pAlloueTas(nOctets));
        if (p == nullptr) throw std::bad_alloc();
        if (bPropre && bTasPriveNoeud()) vSignaleTasStandard();
        p->nLongueur = nDeja;
        if (pF != nullptr) {
            std::memcpy(p->sz, pF->sz, size_t(nDeja) * sizeof(char16_t));
            if (pF->bPropre) vLibereTas(pF);
        }
        p->bPropre = bPropre;
        p->nCapacite = int(nCapacite);
        pF = p;
    }
    char16_t* pDest = pF->sz + nDeja;
    std::memcpy(pDest, pszPremier, size_t(nPremier) * sizeof(char16_t));
    std::memcpy(pDest + nPremier, psz, size_t(nAjout) * sizeof(char16_t));
    pF->nLongueur = int(nTotal);
    pF->sz[nTotal] = 0;
    m_pszNom = pF->sz;
    vDrapeau(kFusion);
}

namespace {

// The text with TAB, LF and CR as blanks and each run of blanks as one, from p (n units) to
// pSortie; answers the units written.
size_t nNormaliseBlancs(const char16_t* p, size_t n, char16_t* pSortie) {
    // w never passes r, so the output needs no more room than n units. A leading run of blanks
    // also leaves one blank, since bBlanc starts false.
    size_t r = 0, w = 0;
    bool bBlanc = false;
    auto vUn = [&](char16_t c) {
        if (c == u'\t' || c == u'\n' || c == u'\r') c = u' ';
        if (c == u' ') {
            if (bBlanc) return;
            bBlanc = true;
        } else {
            bBlanc = false;
        }
        pSortie[w++] = c;
    };
#if defined(__SSE2__)
    // Eight units at a time while nothing changes: no TAB, LF or CR, no blank after a blank.
    const __m128i vTab = _mm_set1_epi16(u'\t'), vLF = _mm_set1_epi16(u'\n'), vCR = _mm_set1_epi16(u'\r');
    const __m128i vBlanc = _mm_set1_epi16(u' ');
    for (; r + 8 <= n; r += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r));
        const __m128i vCtl = _mm_or_si128(_mm_cmpeq_epi16(v, vTab), _mm_or_si128(_mm_cmpeq_epi16(v, vLF), _mm_cmpeq_epi16(v, vCR)));
        // The byte mask has two bits per unit; 0x5555 keeps one of them, so neighbouring units are
        // two bits apart. Blanks in units 2 and 3 give 0x50, and 0x50 & 0x14 is not zero: a run.
        const unsigned nBlancs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(v, vBlanc))) & 0x5555u;
        if (_mm_movemask_epi8(vCtl) != 0 || (nBlancs & (nBlancs >> 2)) != 0 || ((nBlancs & 1u) != 0 && bBlanc)) {
            for (size_t k = r; k < r + 8; k++) vUn(p[k]);
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pSortie + w), v);
        w += 8;
        // Bit 14 stands for the eighth unit: a blank there must be known to the next group.
        bBlanc = (nBlancs & 0x4000u) != 0;
    }
#endif
    for (; r < n; r++) vUn(p[r]);
    return w;
}

} // namespace

void CHtmlTexte::vConvertitTexte(CTString& clSortie, BOOL bNormalise, int nCodePageSource, int nCodePageCible) const {
    const char16_t* pszSource = psGetNom();
    const size_t n = size_t(nLongueurW(pszSource));
    if (n == 0) {
        clSortie.vVide();
        return;
    }
    // The normalised text is never longer: a block that holds the previous text, when that
    // was no shorter, holds it too (a writer converts text after text into one string).
    if (clSortie.pszBuffer() == nullptr || size_t(clSortie.nLongueur()) < n) {
        clSortie.vVide();
        clSortie.vReserve(int(n));
    }
    char16_t* p = clSortie.pszBuffer();
    if (p == nullptr) return;
    size_t nSortie = n;
    if (bNormalise) {
        nSortie = nNormaliseBlancs(pszSource, n, p);
        p[nSortie] = 0;
    } else {
        // One unit more than the length, for the terminator.
        std::memcpy(p, pszSource, (n + 1) * sizeof(char16_t));
    }
    const int nSource = nCodePageReel(nCodePageSource);
    // Same code page on both sides: the bytes need no second reading, and only the entities are
    // decoded, in place.
    if (nSource == nCodePageReel(nCodePageCible)) {
        vDecodeEntitesHTML(p, nSortie, nCodePageSource, nCodePageCible);
        return;
    }
    {
        // The scanner read the bytes in the ANSI code page: give them back and read them in
        // the document's.
        char* pszOctets = nullptr;
        int nOctets = 0;
        // If either conversion fails, the text stays as it was read and still has its entities
        // decoded below.
        if (bUnicodeVersMultiOctet(p, -1, &pszOctets, &nOctets, kCodePageAnsi) && pszOctets != nullptr) {
            char16_t* pszRelu = pwszMultiOctetVersUnicode(pszOctets, -1, nSource);
            if (pszRelu != nullptr) clSortie.vAffecte(pszRelu);
            vLibereMemoire(pszRelu);
        }
        vLibereMemoire(pszOctets);
    }
    // The assignment may have replaced the buffer, so the pointer is fetched again. Entities are
    // decoded last, because the characters they yield might not survive the passage through the
    // ANSI code page.
    p = clSortie.pszBuffer();
    if (p != nullptr) vDecodeEntitesHTML(p, nCodePageSource, nCodePageCible);
}

// --- factory ---

CHtmlBalise* pCreeBaliseHTML(char16_t* pszNom, CHtmlListeAttributs* pAttributs) {
    static char16_t szVide[1] = {0};
    if (pszNom == nullptr) pszNom = szVide;
    // Taken from the raw name: normalising drops the '/' or '!' that tells a closing tag or a
    // doctype from an opening tag.
    const char16_t cPremier = pszNom[0];
    bool bAutre = false;
    const stNOMBALISE stNom = stNormaliseNomBalise(pszNom, &bAutre);
    return pCreeBaliseHTML(stNom, bAutre, cPremier, pAttributs);
}

__attribute__((flatten)) CHtmlTexte* pCreeTexteHTML(char16_t* pszTexte) { return new CHtmlTexte(pszTexte); }

// Made for every tag of a page: the allocation and the constructors inline.
__attribute__((flatten)) CHtmlBalise* pCreeBaliseHTML(stNOMBALISE stNom, bool bAutre, char16_t cPremier,
                                                      CHtmlListeAttributs* pAttributs) {
    // The void names are tested with only the '/' around them removed: when nothing else
    // was removed, that is the normalised name (so "</br>" is a BR, "<!br>" is not).
    bool bSolitaire = false;
    if (!bAutre) {
        switch (stNom.nCode) {
        case CODE_BR:
        case CODE_HR:
        case CODE_IMG:
        case CODE_META:
        case CODE_LINK:
        case CODE_DT:
        // DT and DD belong to this group too, so "/DD" gives a CHtmlBaliseSolitaire rather than a
        // closing tag.
        case CODE_DD: bSolitaire = true; break;
        default: break;
        }
    }
    try {
        if (bSolitaire) return new CHtmlBaliseSolitaire(stNom, pAttributs);
        if (cPremier == u'/') {
            // The plain closing tag has no place for a list, so only one that came with attributes
            // gets the other class.
            if (pAttributs != nullptr) return new CHtmlBaliseFermanteAttributs(stNom, pAttributs);
            return new CHtmlBaliseFermante(stNom);
        }
        if (cPremier == u'!') return new CHtmlBaliseDoctype(stNom, pAttributs);
        return new CHtmlBaliseOuvrante(stNom, pAttributs);
    } catch (...) {
        // The caller has handed over the list; if the node can't be allocated nobody else would
        // free it, unless it is shared.
        if (pAttributs != nullptr && !pAttributs->bPartagee()) delete pAttributs;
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
            // Read after vQuitteBalise, just as the next sibling below is read after nAccepte: a
            // visitor must not delete the node it is being shown.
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
