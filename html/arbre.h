// The HTML reader's tree: tags, closing tags, void tags, declarations, texts and comments,
// attribute lists, the break rules the writers ask of tags, and the visitor interface.
//
// The tree is not a DOM: a closing tag is a node of its own, normally the last child of the
// element it closes, and the writers react to it. Names and texts point into the parser's
// arena (html/analyseur.h), which outlives the tree. Nodes made during a parse come from the
// parser's private heap and die with the parser; others come from the standard heap
// (foundation/heap.h). A refused node throws std::bad_alloc, which the parser turns into a
// failed parse.
//
// Nothing here recurses: destroying a tag, walking it (CHtmlVisiteurParcours) and every climb
// to an ancestor are loops, so a tree as deep as its input stays safe.
#pragma once
#include <cstddef>
#include <cstdint>

#include <iterator>
#include <new>

#include "foundation/types.h"

class CTString;
class IHtmlVisiteur;
class CHtmlBaliseOuvrante;
class CHtmlRacine;

// A heap that nodes may come from: the parser's private heap, cut from segments and released
// all at once.
class ITasHTML {
public:
    // Never null: a refusal throws std::bad_alloc. 8-byte aligned.
    void* pAlloueNoeud(size_t nOctets) {
        nOctets = (nOctets + 7) & ~size_t(7);
        if (size_t(m_pFinSegment - m_pLibreSegment) < nOctets) return pAlloueSegment(nOctets);
        void* p = m_pLibreSegment;
        m_pLibreSegment += nOctets;
        return p;
    }

protected:
    ~ITasHTML() = default;
    // A new segment for a request that does not fit the current one (nOctets a multiple of 8).
    virtual void* pAlloueSegment(size_t nOctets) = 0;
    char* m_pLibreSegment = nullptr;
    char* m_pFinSegment = nullptr;
};

// While one lives on a thread, the nodes, attribute records and attribute lists made on that
// thread come from its heap (their deletion then frees nothing: the heap goes at once, after
// the tree); otherwise they come from the standard heap.
class CTasHTMLCourant {
public:
    explicit CTasHTMLCourant(ITasHTML* pTas);
    CTasHTMLCourant(const CTasHTMLCourant&) = delete;
    CTasHTMLCourant& operator=(const CTasHTMLCourant&) = delete;
    ~CTasHTMLCourant();

private:
    ITasHTML* m_pPrecedent;
};

// Node kinds (CHtmlElement::nGetType).
enum eTYPENOEUDHTML : int {
    HTML_RACINE = 0,
    HTML_OUVRANTE = 1,
    HTML_FERMANTE = 2,
    HTML_SOLITAIRE = 3,
    HTML_DOCTYPE = 4,
    HTML_TEXTE = 5,
    HTML_COMMENTAIRE = 6,
};

// Codes of the tag names that the reader and the writers test most (CHtmlBalise::nGetCode),
// found once when the tag is made; every other name is CODE_AUTRE.
enum eCODEBALISE : uint8_t {
    CODE_AUTRE = 0,
    CODE_TABLE, CODE_TR, CODE_TD, CODE_TH,
    CODE_P, CODE_BR, CODE_DIV, CODE_PRE, CODE_H1, CODE_H2, CODE_H3, CODE_H4, CODE_H5, CODE_H6,
    CODE_UL, CODE_OL, CODE_LI, CODE_DL, CODE_DT, CODE_DD,
    CODE_HR, CODE_IMG, CODE_META, CODE_LINK,
    CODE_BUTTON, CODE_INPUT, CODE_SELECT, CODE_OPTION, CODE_OPTGROUP, CODE_TEXTAREA,
    CODE_HEAD, CODE_STYLE, CODE_SCRIPT, CODE_BLOCKQUOTE, CODE_TITLE, CODE_BODY, CODE_HTML,
    CODE_A, CODE_B, CODE_I, CODE_U, CODE_FONT, CODE_SPAN,
};
// The code of an upper-case name.
eCODEBALISE nCodeBaliseHTML(const char16_t* pszNom);

// A tag name normalised in place (leading '!' removed, then '/' and '\' at both ends, then
// upper-cased through the character service) and its code.
struct stNOMBALISE {
    char16_t* psz;
    eCODEBALISE nCode;
};
// pbAutre (may be null): something else than '/' was removed.
stNOMBALISE stNormaliseNomBalise(char16_t* pszNom, bool* pbAutre = nullptr);

// One attribute: name upper-cased in place when the record is made, value as written (null
// when the attribute has none). Both texts belong to the arena.
struct CHtmlAttribut {
    CHtmlAttribut(char16_t* pszNom, const char16_t* pszValeur);
    CHtmlAttribut(const CHtmlAttribut&) = delete;
    CHtmlAttribut& operator=(const CHtmlAttribut&) = delete;
    const char16_t* pszNom;
    const char16_t* pszValeur;
};

// An attribute as the parser hands it over: the name not upper-cased yet.
struct stATTRIBUTBRUT {
    char16_t* pszNom;
    const char16_t* pszValeur;
    bool bNomFait; // the name is upper case already (shared by every tag that has it)
};

// The attributes of a tag in document order, side by side (not their texts, which belong to
// the arena). A parsed list holds its records in its own block.
class CHtmlListeAttributs {
public:
    CHtmlListeAttributs() = default;
    CHtmlListeAttributs(const CHtmlListeAttributs&) = delete;
    CHtmlListeAttributs& operator=(const CHtmlListeAttributs&) = delete;
    ~CHtmlListeAttributs();
    // Appends a copy of the record, then deletes it (the list takes it over).
    void vAjoute(CHtmlAttribut* pAttribut);
    // New list with the same texts.
    CHtmlListeAttributs* pCopie() const;
    int nGetNombre() const { return int(m_nNombre); }
    bool bVide() const { return m_nNombre == 0; }
    // A list of n records in one block, names upper-cased unless already done.
    static CHtmlListeAttributs* pCree(const stATTRIBUTBRUT* pTab, int n);
    // The parser's lists of equal attributes are shared by their tags, which never delete them
    // (they go with the parser's private heap); such a list is not to be added to.
    void vMarquePartagee() { m_bPartagee = 1; }
    bool bPartagee() const { return m_bPartagee; }

    // First to last: for (CHtmlAttribut* p : *pListe).
    class iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CHtmlAttribut*;
        using difference_type = std::ptrdiff_t;
        using pointer = CHtmlAttribut* const*;
        using reference = CHtmlAttribut* const&;
        iterator() = default;
        explicit iterator(CHtmlAttribut* p) : m_p(p) {}
        CHtmlAttribut* operator*() const { return m_p; }
        iterator& operator++() {
            ++m_p;
            return *this;
        }
        iterator operator++(int) {
            iterator t = *this;
            ++m_p;
            return t;
        }
        bool operator==(const iterator&) const = default;

    private:
        CHtmlAttribut* m_p = nullptr;
    };
    iterator begin() const { return iterator(m_pTab); }
    iterator end() const { return iterator(m_pTab + m_nNombre); }

    static void* operator new(size_t n);
    static void operator delete(CHtmlListeAttributs* p, std::destroying_delete_t) noexcept;
    // Only for a constructor that throws.
    static void operator delete(void* p) noexcept;
    bool bTasPrive() const { return m_bTasPrive; }

private:
    bool bGrandit();
    CHtmlAttribut* m_pTab = nullptr;
    uint32_t m_nNombre = 0;
    uint32_t m_nCapacite : 29 = 0;
    uint32_t m_bTabPropre : 1 = 0; // m_pTab is a block of the standard heap of its own
    uint32_t m_bTasPrive : 1 = 0;  // the list lives in a private heap
    uint32_t m_bPartagee : 1 = 0;  // several tags of a parse hold it: it goes with that heap
};

class CHtmlElement {
public:
    CHtmlElement(const CHtmlElement&) = delete;
    CHtmlElement& operator=(const CHtmlElement&) = delete;
    // Unlinks the node from its parent and siblings. Nodes have no table of virtual
    // functions (a large page's tree has millions of them): what varies with the kind is
    // chosen on nType, and delete destroys a node as its kind.
    ~CHtmlElement();

    // Calls the visitor operation of the node's kind and answers it.
    inline int nAccepte(IHtmlVisiteur* pVisiteur);
    int nType() const { return int(m_nAvant & kMasqueLien); }
    int nGetType() const { return nType(); }
    // The name (tags) or the text (texts, comments; the merged text for a text node).
    const char16_t* psGetNom() const { return m_pszNom; }
    // The document's current HTML font size, kept by the root (3 without one).
    int nGetTailleHTML() const;
    void vSetTailleHTML(int nTaille);
    // The node itself for opening tags and the root, else null.
    inline CHtmlBaliseOuvrante* pGetBaliseOuvrante();
    // Closing tags (CHtmlBaliseFermante::bFinDeBloc), else FALSE.
    inline BOOL bFinDeBloc() const;
    // Void tags (CHtmlBaliseSolitaire::bSautRedondant), else FALSE.
    inline BOOL bSautRedondant() const;

    // Detaches the node from where it is, then links it under pParent, just before pAvant
    // (a child of pParent) when given, else as the last child. The node keeps its children.
    void vAttache(CHtmlBaliseOuvrante* pParent, CHtmlElement* pAvant);

    CHtmlBaliseOuvrante* pGetParent() const { return pLienParent(); }
    inline CHtmlElement* pGetPrecedent() const;
    CHtmlElement* pGetSuivant() const { return m_pSuivant; }
    // The root above the node (the node itself for a root), null when the top is no root.
    CHtmlRacine* pGetRacine() const;

    static void* operator new(size_t n);
    static void operator delete(CHtmlElement* p, std::destroying_delete_t) noexcept;
    // Only for a constructor that throws.
    static void operator delete(void* p) noexcept;

    // Objects of a private heap are freed with it, unless they hold blocks of the standard
    // heap: the count goes up whenever one is made to (a tree is then destroyed node by node).
    static uint64_t nTasStandardDansPrive();

protected:
    friend class CHtmlBaliseOuvrante;
    friend class CHtmlListeAttributs;
    CHtmlElement(char16_t* pszNom, eTYPENOEUDHTML nType);
    // bVivant: the node is not being destroyed (an opening tag then forgets its root).
    void vDetache(bool bSignale = true, bool bVivant = true);

    // Nodes are 8-byte aligned: the three low bits of two links hold the kind and the flags,
    // so that a text node is four words.
    static constexpr uintptr_t kMasqueLien = 7;
    static constexpr uintptr_t kTasPrive = 1;          // made in a private heap
    static constexpr uintptr_t kFermanteAttributs = 2; // a CHtmlBaliseFermanteAttributs
    static constexpr uintptr_t kFusion = 4;            // a text node's merged text
    CHtmlBaliseOuvrante* pLienParent() const { return reinterpret_cast<CHtmlBaliseOuvrante*>(m_nParent & ~kMasqueLien); }
    void vLieParent(CHtmlBaliseOuvrante* p) { m_nParent = reinterpret_cast<uintptr_t>(p) | (m_nParent & kMasqueLien); }
    CHtmlElement* pLienAvant() const { return reinterpret_cast<CHtmlElement*>(m_nAvant & ~kMasqueLien); }
    void vLieAvant(CHtmlElement* p) { m_nAvant = reinterpret_cast<uintptr_t>(p) | (m_nAvant & kMasqueLien); }
    bool bDrapeau(uintptr_t n) const { return (m_nParent & n) != 0; }
    void vDrapeau(uintptr_t n) { m_nParent |= n; }
    bool bTasPriveNoeud() const { return bDrapeau(kTasPrive); }

    char16_t* m_pszNom;
    // The parent, with the flags.
    uintptr_t m_nParent = 0;
    // The previous sibling, with the kind; the first child's is the last child (so that a
    // parent needs no link of its own to it). No sibling for a node linked nowhere.
    uintptr_t m_nAvant = 0;
    CHtmlElement* m_pSuivant = nullptr;

    CHtmlBaliseOuvrante* pTrouveRacine() const;
    // The root's change count goes up with every attach and detach in its tree.
    void vSignaleChangement() const;
    static void vSignaleTasStandard();

private:
    static char16_t m_szVide[1];
};

// A tag: its name is normalised in place when the node is made (leading '!' removed, then
// '/' and '\' at both ends, then upper-cased through the character service).
class CHtmlBalise : public CHtmlElement {
public:
    ~CHtmlBalise();
    // The line-break kind of the tag for the writers (0, 1 or 2), with the writer's pending
    // break flag; the mode word is not used by the tree. Always 0 for declarations and roots.
    int vGetTypeSaut(BOOL* pbSautEnAttente, int nMode);

    // The first attribute named exactly so (names are upper case), null when none.
    CHtmlAttribut* pGetAttribut(const char16_t* pszNom) const;
    // Its value, null when there is no such attribute or it has no value.
    const char16_t* psGetValeurAttribut(const char16_t* pszNom) const;
    inline CHtmlListeAttributs* pGetAttributs() const;
    eCODEBALISE nGetCode() const { return eCODEBALISE(m_nCode); }

protected:
    // The subclass takes over the list (may be null).
    CHtmlBalise(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs, eTYPENOEUDHTML nType);
    // A tag's list of attributes, deleted with it unless shared.
    struct stATTRIBUTS {
        explicit stATTRIBUTS(CHtmlListeAttributs* pListe) : p(pListe) {}
        stATTRIBUTS(const stATTRIBUTS&) = delete;
        stATTRIBUTS& operator=(const stATTRIBUTS&) = delete;
        ~stATTRIBUTS();
        CHtmlListeAttributs* p;
    };
    // "x differs from this tag's neighbour" (the previous sibling's name when that is an
    // opening or void tag; true for any other previous sibling; else the parent's name).
    bool bDiffereVoisin(eCODEBALISE nNom) const;

    uint8_t m_nCode;
    // Closing tags: the answer of bFinDeBloc kept (-1: none).
    mutable int8_t m_nMemo = -1;
    friend class CAnalyseurHTML;
    union {
        // Opening tags: the parser's number for the name, while it is open (0: none yet).
        uint32_t m_nNumeroNom = 0;
        // Closing tags: the root's change count when the answer was kept.
        mutable uint32_t m_nVersionMemo;
    };
};

class CHtmlBaliseOuvrante : public CHtmlBalise {
public:
    // The name is normalised in place; the node takes over the list (may be null).
    CHtmlBaliseOuvrante(char16_t* pszNom, CHtmlListeAttributs* pAttributs)
        : CHtmlBaliseOuvrante(stNormaliseNomBalise(pszNom), pAttributs, HTML_OUVRANTE) {}
    CHtmlBaliseOuvrante(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs)
        : CHtmlBaliseOuvrante(stNom, pAttributs, HTML_OUVRANTE) {}
    // Destroys the children (their subtrees first, in order, without recursion), then the
    // attributes, then unlinks.
    ~CHtmlBaliseOuvrante();

    // Adds a child before pAvant (a child of this tag) or at the end. A text node inserted
    // just after another text node is merged into it instead: answers 0, and the caller
    // deletes the refused node. Otherwise attaches it and answers 1.
    BOOL bAjouteEnfant(CHtmlElement* pNoeud, CHtmlElement* pAvant);
    // As bAjouteEnfant(pNoeud, nullptr) for a node linked nowhere (the parser's new nodes):
    // attached as the last child, without the checks a linked node needs.
    inline void vAjouteDernierEnfant(CHtmlElement* pNoeud);

    CHtmlElement* pGetPremier() const { return m_pPremier; }
    CHtmlElement* pGetDernier() const { return m_pPremier != nullptr ? m_pPremier->pLienAvant() : nullptr; }
    // BUTTON, INPUT, SELECT, OPTION, OPTGROUP or TEXTAREA.
    BOOL bEstControle() const { return m_nCode >= CODE_BUTTON && m_nCode <= CODE_TEXTAREA; }

    // Changes of the tree below this root (roots only): memos of the tree are kept with it.
    uint32_t nGetVersion() const;

protected:
    friend class CHtmlElement;
    CHtmlBaliseOuvrante(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs, eTYPENOEUDHTML nType);
    // The root above an opening tag (null: not known yet), found by a climb and kept along
    // it, so that each tag is climbed over once: nodes never move from one tree to another.
    static CHtmlBaliseOuvrante* pRacineDe(const CHtmlBaliseOuvrante* p);

    friend class CHtmlBalise;
    stATTRIBUTS m_clAttributs;
    CHtmlElement* m_pPremier = nullptr;
    mutable CHtmlBaliseOuvrante* m_pRacine = nullptr;
};

// A closing tag holds no attributes: one written with some is a CHtmlBaliseFermanteAttributs,
// which the factory (pCreeBaliseHTML) makes.
class CHtmlBaliseFermante : public CHtmlBalise {
public:
    explicit CHtmlBaliseFermante(char16_t* pszNom) : CHtmlBalise(stNormaliseNomBalise(pszNom), nullptr, HTML_FERMANTE) {}
    explicit CHtmlBaliseFermante(const stNOMBALISE& stNom) : CHtmlBalise(stNom, nullptr, HTML_FERMANTE) {}
    // 1 for a DIV; else, when this is the last child of a parent that has a next sibling,
    // that sibling's answer; else 0. A loop, not a recursion.
    BOOL bFinDeBloc() const;

    // The answer is kept with the root's change count at the time (a chain of closing tags is
    // then walked once, however many of its tags are asked).

protected:
    CHtmlBaliseFermante(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs) : CHtmlBalise(stNom, pAttributs, HTML_FERMANTE) {}
};

// A closing tag written with attributes (rare, so that the others spare the link to them).
class CHtmlBaliseFermanteAttributs : public CHtmlBaliseFermante {
public:
    // The node takes over the list (may be null).
    CHtmlBaliseFermanteAttributs(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs)
        : CHtmlBaliseFermante(stNom, pAttributs), m_clAttributs(pAttributs) {
        vDrapeau(kFermanteAttributs);
    }

private:
    friend class CHtmlBalise;
    stATTRIBUTS m_clAttributs;
};

class CHtmlBaliseSolitaire : public CHtmlBalise {
public:
    CHtmlBaliseSolitaire(char16_t* pszNom, CHtmlListeAttributs* pAttributs)
        : CHtmlBalise(stNormaliseNomBalise(pszNom), pAttributs, HTML_SOLITAIRE), m_clAttributs(pAttributs) {}
    CHtmlBaliseSolitaire(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs)
        : CHtmlBalise(stNom, pAttributs, HTML_SOLITAIRE), m_clAttributs(pAttributs) {}
    // A BR whose next sibling ends a block.
    BOOL bSautRedondant() const;

private:
    friend class CHtmlBalise;
    stATTRIBUTS m_clAttributs;
};

class CHtmlBaliseDoctype : public CHtmlBalise {
public:
    CHtmlBaliseDoctype(char16_t* pszNom, CHtmlListeAttributs* pAttributs)
        : CHtmlBalise(stNormaliseNomBalise(pszNom), pAttributs, HTML_DOCTYPE), m_clAttributs(pAttributs) {}
    CHtmlBaliseDoctype(const stNOMBALISE& stNom, CHtmlListeAttributs* pAttributs)
        : CHtmlBalise(stNom, pAttributs, HTML_DOCTYPE), m_clAttributs(pAttributs) {}

private:
    friend class CHtmlBalise;
    stATTRIBUTS m_clAttributs;
};

// The root: an opening tag with the empty name that keeps the document's HTML font size.
class CHtmlRacine : public CHtmlBaliseOuvrante {
public:
    CHtmlRacine() : CHtmlBaliseOuvrante(stNOMBALISE{nullptr, CODE_AUTRE}, nullptr, HTML_RACINE) {}
    int nGetTailleHTML() const { return m_nTailleHTML; }
    void vSetTailleHTML(int nTaille) { m_nTailleHTML = nTaille; }

private:
    friend class CHtmlElement;
    friend class CHtmlBaliseOuvrante;
    uint32_t m_nVersion = 0;
    int m_nTailleHTML = 3;
};

inline CHtmlElement* CHtmlElement::pGetPrecedent() const {
    const CHtmlBaliseOuvrante* pParent = pLienParent();
    return pParent == nullptr || pParent->m_pPremier == this ? nullptr : pLienAvant();
}

inline CHtmlListeAttributs* CHtmlBalise::pGetAttributs() const {
    // Every kind keeps the list at the same place: the branches fold into one read.
    const int n = nType();
    if (n == HTML_FERMANTE)
        return bDrapeau(kFermanteAttributs) ? static_cast<const CHtmlBaliseFermanteAttributs*>(this)->m_clAttributs.p : nullptr;
    if (n == HTML_SOLITAIRE) return static_cast<const CHtmlBaliseSolitaire*>(this)->m_clAttributs.p;
    if (n == HTML_DOCTYPE) return static_cast<const CHtmlBaliseDoctype*>(this)->m_clAttributs.p;
    return static_cast<const CHtmlBaliseOuvrante*>(this)->m_clAttributs.p;
}

inline BOOL CHtmlElement::bFinDeBloc() const {
    return nType() == HTML_FERMANTE ? static_cast<const CHtmlBaliseFermante*>(this)->bFinDeBloc() : FALSE;
}

inline BOOL CHtmlElement::bSautRedondant() const {
    return nType() == HTML_SOLITAIRE ? static_cast<const CHtmlBaliseSolitaire*>(this)->bSautRedondant() : FALSE;
}

inline CHtmlBaliseOuvrante* CHtmlElement::pGetBaliseOuvrante() {
    const int n = nType();
    return n == HTML_OUVRANTE || n == HTML_RACINE ? static_cast<CHtmlBaliseOuvrante*>(this) : nullptr;
}

inline uint32_t CHtmlBaliseOuvrante::nGetVersion() const {
    return nType() == HTML_RACINE ? static_cast<const CHtmlRacine*>(this)->m_nVersion : 0;
}

inline void CHtmlBaliseOuvrante::vAjouteDernierEnfant(CHtmlElement* pNoeud) {
    if (pNoeud->pLienParent() != nullptr || pNoeud->pLienAvant() != nullptr || pNoeud->m_pSuivant != nullptr) {
        pNoeud->vAttache(this, nullptr);
        return;
    }
    pNoeud->vLieParent(this);
    if (m_pPremier != nullptr) {
        CHtmlElement* pDernier = m_pPremier->pLienAvant();
        pDernier->m_pSuivant = pNoeud;
        pNoeud->vLieAvant(pDernier);
    } else {
        m_pPremier = pNoeud;
    }
    m_pPremier->vLieAvant(pNoeud);
    CHtmlBaliseOuvrante* pRacine = m_pRacine != nullptr ? m_pRacine : pRacineDe(this);
    if (pNoeud->nType() == HTML_OUVRANTE) static_cast<CHtmlBaliseOuvrante*>(pNoeud)->m_pRacine = pRacine;
    if (!pNoeud->bTasPriveNoeud() && bTasPriveNoeud()) vSignaleTasStandard();
    if (pRacine != nullptr && pRacine->nType() == HTML_RACINE) static_cast<CHtmlRacine*>(pRacine)->m_nVersion++;
}

// A whole comment, its delimiters included.
class CHtmlCommentaire : public CHtmlElement {
public:
    explicit CHtmlCommentaire(char16_t* pszTexte) : CHtmlElement(pszTexte, HTML_COMMENTAIRE) {}
};

class CHtmlTexte : public CHtmlElement {
public:
    explicit CHtmlTexte(char16_t* pszTexte) : CHtmlElement(pszTexte, HTML_TEXTE) {}
    ~CHtmlTexte();

    // Appends a text to the merged text (which first takes the node's own text). Grows
    // geometrically, so merging many runs stays linear; throws std::bad_alloc when refused.
    void vFusionne(const char16_t* psz);

    // The text as the writers use it: blanks collapsed when bNormalise (TAB, LF and CR
    // become blanks, runs of blanks one blank), re-read in the document's code page when the
    // two code pages differ, character references decoded (vDecodeEntitesHTML).
    void vConvertitTexte(CTString& clSortie, BOOL bNormalise, int nCodePageSource, int nCodePageCible) const;

private:
    // The merged text: its length and room, then the text, which the node's name then points
    // to (kFusion).
    struct stFUSION {
        int nLongueur;
        int nCapacite;
        bool bPropre; // a block of the standard heap (else of the node's private heap)
        char16_t sz[1];
    };
    stFUSION* pFusion() const;
};

// Upper-cases a tag or attribute name in place through the character service, one character
// at a time. While a CCasseNomsHTML lives on the thread, the ASCII characters take the
// answers the service gave when it was made (the parser makes one per parse).
void vMajusculesNomHTML(char16_t* psz);

class CCasseNomsHTML {
public:
    CCasseNomsHTML();
    CCasseNomsHTML(const CCasseNomsHTML&) = delete;
    CCasseNomsHTML& operator=(const CCasseNomsHTML&) = delete;
    ~CCasseNomsHTML();

private:
    char16_t m_awMajuscules[128];
    const char16_t* m_pPrecedent;
};

// The tag factory: BR, HR, IMG, META, LINK, DT and DD (whatever '/' surround them) give a
// void tag; otherwise a leading '/' gives a closing tag, a leading '!' a declaration, and
// anything else an opening tag. The node takes over the list.
CHtmlBalise* pCreeBaliseHTML(char16_t* pszNom, CHtmlListeAttributs* pAttributs);
// The same from a name normalised already: stNom and bAutre as stNormaliseNomBalise gave them,
// cPremier the name's first character before.
CHtmlBalise* pCreeBaliseHTML(stNOMBALISE stNom, bool bAutre, char16_t cPremier, CHtmlListeAttributs* pAttributs);
// new CHtmlTexte(pszTexte), for the parser: one call for a page's every text.
CHtmlTexte* pCreeTexteHTML(char16_t* pszTexte);

// The visitor of the writers. nVisiteBaliseOuvrante receives the opening tags and the root
// and walks their children itself (CHtmlVisiteurParcours does it without recursion); the
// two last operations are hooks of the writer family. The answers carry no meaning.
class IHtmlVisiteur {
public:
    virtual int nVisiteCommentaire(CHtmlCommentaire* pNoeud) = 0;
    virtual int nVisiteTexte(CHtmlTexte* pNoeud) = 0;
    virtual int nVisiteDoctype(CHtmlBaliseDoctype* pNoeud) = 0;
    virtual int nVisiteBaliseSolitaire(CHtmlBaliseSolitaire* pNoeud) = 0;
    virtual int nVisiteBaliseFermante(CHtmlBaliseFermante* pNoeud) = 0;
    virtual int nVisiteBaliseOuvrante(CHtmlBaliseOuvrante* pNoeud) = 0;
    // A text run about to be written, changed in place.
    virtual void vPrepareTexte(CTString& clTexte) = 0;
    // Writes nSauts line breaks; bFinDeBloc when the tag ends a block.
    virtual void vEcritSauts(int nSauts, BOOL bFinDeBloc) = 0;
    virtual ~IHtmlVisiteur() = default;
};

// A visitor whose opening-tag visit walks the tag's subtree in document order with a loop:
// bEntreBalise for the tag itself and for every opening tag below it, each node that is not
// an opening tag through its nAccepte, and vQuitteBalise after the children of every tag that
// bEntreBalise let in. However deep the tree, the walk uses no stack.
class CHtmlVisiteurParcours : public IHtmlVisiteur {
public:
    int nVisiteBaliseOuvrante(CHtmlBaliseOuvrante* pBalise) override;

protected:
    // An opening tag or the root is reached; FALSE skips its children (and its vQuitteBalise).
    virtual BOOL bEntreBalise(CHtmlBaliseOuvrante* pBalise) = 0;
    // Its children have been visited.
    virtual void vQuitteBalise(CHtmlBaliseOuvrante* pBalise) { (void)pBalise; }
};

inline int CHtmlElement::nAccepte(IHtmlVisiteur* pVisiteur) {
    switch (nType()) {
    case HTML_RACINE:
    case HTML_OUVRANTE: return pVisiteur->nVisiteBaliseOuvrante(static_cast<CHtmlBaliseOuvrante*>(this));
    case HTML_FERMANTE: return pVisiteur->nVisiteBaliseFermante(static_cast<CHtmlBaliseFermante*>(this));
    case HTML_SOLITAIRE: return pVisiteur->nVisiteBaliseSolitaire(static_cast<CHtmlBaliseSolitaire*>(this));
    case HTML_DOCTYPE: return pVisiteur->nVisiteDoctype(static_cast<CHtmlBaliseDoctype*>(this));
    case HTML_TEXTE: return pVisiteur->nVisiteTexte(static_cast<CHtmlTexte*>(this));
    default: return pVisiteur->nVisiteCommentaire(static_cast<CHtmlCommentaire*>(this));
    }
}
