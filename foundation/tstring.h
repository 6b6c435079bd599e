// CTString: the module's own UTF-16 text for names, attribute and style values, messages:
// one pointer to a NUL-terminated text on the standard heap (foundation/heap.h), null for
// the empty string, no sharing, no stored length; every change reallocates to the exact size.
// CTStringArray: an array of CTString* that owns its strings, with search, sorts, join, split.
//
//   CTString s(u"abc");
//   s.vAjoute(u"def");                       // "abcdef"
//   s.vAjouteN(s.pszGet(), 3);               // its own text is copied before reallocating
//   CTString t = CTString::sFormate(u"%s=%d", u"n", 3);   // sized exactly
//   CTStringArray tab;
//   tab.vDecoupe(u"a;;b", u";");             // "a", "", "b"
//   tab.bJoint(s, u", ");                    // "a, , b"
//
// A refused allocation leaves the string as it was (the operation does nothing).
#pragma once
#include <cstdarg>

#include "foundation/tableau.h"
#include "foundation/types.h"

class CTString {
public:
    CTString() = default;
    CTString(const char16_t* psz) { vAffecte(psz); }
    CTString(const char16_t* psz, int n) { vAffecteN(psz, n); }
    CTString(const CTString& cl) { vAffecte(cl.m_psz); }
    CTString(CTString&& cl) noexcept : m_psz(cl.m_psz) { cl.m_psz = nullptr; }
    CTString& operator=(const CTString& cl) { return sAffecteChaine(cl); }
    CTString& operator=(CTString&& cl) noexcept;
    CTString& operator=(const char16_t* psz) { return sAffecte(psz); }
    ~CTString() { vVide(); }

    // Access.
    const char16_t* pszGet() const { return m_psz != nullptr ? m_psz : u""; } // never null
    char16_t* pszBuffer() { return m_psz; }                                    // null when empty
    int nLongueur() const;
    bool bVide() const { return m_psz == nullptr || m_psz[0] == 0; }
    // No bounds test; 0 for an empty string.
    char16_t wcCaractere(int i) const { return m_psz != nullptr ? m_psz[i] : 0; }

    void vVide();
    // Room for n characters and the terminator (the text is kept up to that room).
    void vReserve(int n);

    // Assignment.
    void vAffecte(const char16_t* psz);                 // null or "" empties
    void vAffecteN(const char16_t* psz, int n);         // at most n, stops at the first NUL
    void vCopieN(const char16_t* psz, int n);           // exactly n units, terminator added
    void vAffecteCaractere(char16_t c);                 // 0 empties
    CTString& sAffecte(const char16_t* psz) { vAffecte(psz); return *this; }
    CTString& sAffecteChaine(const CTString& cl) { if (&cl != this) vAffecte(cl.m_psz); return *this; }
    CTString& sAffecteCaractere(char16_t c) { vAffecteCaractere(c); return *this; }
    // Takes over the other's text, leaving it empty.
    void vTransfere(CTString& cl);

    // Appending and inserting; the source may be this string's own text.
    void vAjoute(const char16_t* psz);
    // n units; a NUL as the n-th unit is not copied.
    void vAjouteN(const char16_t* psz, int n);
    void vAjouteCaractere(char16_t c) { vAjouteN(&c, 1); }
    void vAjouteChaine(const CTString& cl) { vAjoute(cl.m_psz); }
    void vInsereDebut(const char16_t* psz);
    // Puts the text in front of a non-empty string; an empty string stays empty.
    void vPrefixe(const char16_t* psz);

    // Trimming and cutting in place.
    void vSupprimeCaractere(char16_t c); // that character at both ends
    void vSupprimeEspaces();             // blanks at both ends
    void vSupprimeBlancsFin();           // trailing U+0020
    void vTronque(int n);                // terminator at n when 0 <= n <= length
    void vSupprimeDebut(int n);
    void vMajuscules();
    void vMinuscules();

    // Extracting.
    CTString sMilieu(int nDebut, int nNombre) const;
    CTString sMilieuFin(int nDebut) const;
    CTString sGauche(int n) const;
    CTString sDroite(int n = 2) const; // the last n (two by default), fewer when shorter
    // Field n (from 0) between separators; empty fields count; false when absent.
    bool bExtraitElement(int n, const char16_t* pszSeparateur, CTString& clSortie) const;
    // Token n between ';', empty tokens skipped; false when absent.
    bool bExtraitJeton(int n, CTString& clSortie) const;

    // Searching and comparing; -1 when absent.
    int nChercheCaractere(char16_t c, int nDebut = 0) const;
    int nCherche(const char16_t* psz, int nDebut = 0) const;
    int nCompteGuillemets() const;
    bool bEgal(const char16_t* psz) const;
    bool bEgalSansCasse(const char16_t* psz) const;
    bool bEgalChaineSansCasse(const CTString& cl) const { return bEgalSansCasse(cl.pszGet()); }

    // Replacing (non-overlapping, from the left) and formatting (sized exactly).
    void vRemplaceTout(const char16_t* pszCherche, const char16_t* pszRemplace);
    void vFormateV(const char16_t* pszFormat, va_list args);
    void vFormate(const char16_t* pszFormat, ...);
    static CTString sFormate(const char16_t* pszFormat, ...);

private:
    // Reallocates to n units and a terminator; false (nothing changed) when refused.
    bool bRealloue(int64_t n);
    // Replaces the text by a new block (null empties).
    void vPrend(char16_t* psz);
    // True when p points into this string's block.
    bool bInterne(const char16_t* p) const;

    char16_t* m_psz = nullptr;
};
static_assert(sizeof(CTString) == sizeof(void*));

class CTStringArray : public CTTableau<CTString*> {
public:
    CTStringArray() : CTTableau<CTString*>(1) {}
    ~CTStringArray() override;

    virtual void vAjouteTout(const CTStringArray& clAutre);
    virtual void vAjoute(const char16_t* psz);
    virtual void vAjouteChaine(const CTString& cl) { vAjoute(cl.pszGet()); }
    virtual void vInsere(const char16_t* psz, int nIndex);
    virtual void vInsereChaine(const CTString& cl, int nIndex) { vInsere(cl.pszGet(), nIndex); }
    virtual void vModifie(const char16_t* psz, int nIndex);
    virtual void vModifieChaine(const CTString& cl, int nIndex) { vModifie(cl.pszGet(), nIndex); }
    virtual void vSupprime(int nIndex);
    virtual void vSupprimeTout();
    // No bounds test.
    virtual CTString* pGetElement(int nIndex) const { return pDonnees()[nIndex]; }
    // First string at or after nDebut equal to the text (ordinal when bCasse, else without
    // case through the character service); -1 when absent. Null is taken as "".
    virtual int nCherche(const char16_t* psz, bool bCasse, int nDebut = 0) const;
    virtual void vTrie();            // ordinal, ascending
    virtual void vTrieSansCasse();   // ASCII letters folded, ascending
    virtual void vTrieDecroissant(); // ordinal, descending
    // The strings with the separator between them; an empty array leaves the output alone.
    // False only when the joined text could not be allocated.
    virtual bool bJoint(CTString& clSortie, const char16_t* pszSeparateur) const;
    virtual void vDecoupe(const char16_t* psz, const char16_t* pszSeparateur);
    virtual void vDecoupeChaine(const CTString& cl, const char16_t* pszSeparateur);
    virtual void vAjouteRepete(const char16_t* psz, int n);
    virtual void vAjouteN(const char16_t* psz, int n); // a copy of at most n units
    virtual void vSupprimeFin(int n);

    // Appends a string that takes over the given one's text, leaving it empty.
    void vAjouteTransfere(CTString& cl);

private:
    // Appends (or inserts) a made string; deletes it when there is no room.
    void vPlace(CTString* p, int nIndex);
};
