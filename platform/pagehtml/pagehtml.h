// The runtime's "PageHTML" component as the module sees it: the page object, its CSS
// generator, and the runtime page document that a page head reads (title, named styles).
// Slots are declared in interface order; the ones the module never calls keep their place.
//
// CSS of one record (generator operation 5), one fixed format:
//   prop:value;prop:value...     (no trailing ";"), then ";" and the record's free CSS text
// Properties in this order, each only when the record sets it:
//   font-family, font-size, font-style, font-weight, text-decoration, color,
//   background-color, text-align, vertical-align, border-left (border 1), border-top (2),
//   border-right (3), border-bottom (4)
// Numbers in the "C" form with at most two decimals ("12pt", "28.35pt"); colours as #rrggbb
// from plain RGB values only; lengths only in the units 1 to 9; a record that sets nothing
// gives "". The output never holds a quote, "<", ">" or "&": such characters are dropped from
// the family and the free text (which also lose control characters, "{" and "}"; the family
// loses ";" too).
// Codes read: font style 1 normal, other italic; weight 1/8 normal, 2/11 bold, others by the
// numeric scale of the record; decoration 1 none, bit 2 underline, bits 4 and 8 line-through;
// alignment 1 left, 2 center, 3 right, 4 justify; vertical alignment 1 top, 2 baseline, 3 sub,
// 4 super, 5 text-top, 6 middle, 7 bottom, 8 text-bottom; border style 1 none, 2 solid,
// 3 dashed, 4 dotted, 5 double, other set styles solid.
//
// Style sheet (operation 8): ".name{decl;decl;}" for each named style with any declaration,
// one after the other. Style name (operation 3): every character other than an ASCII letter,
// digit, "-" or "_" becomes "_", and a leading digit gets "_" in front.
#pragma once
#include "platform/pagehtml/stylecss.h"

class CAny;   // the module's VM value holder
class CXError;
class IDocFormatParagrapheMDL;
class IDocFormatTableauMDL;

// Number, version and name under which the runtime knows the component.
constexpr int kNumeroComposantePageHTML = 0;
constexpr int kVersionComposantePageHTML = 29;
inline constexpr char16_t kNomComposantePageHTML[] = u"PageHTML";

// Where the generator puts a text: the receiver's text becomes those n units.
struct IReceveurTexteCSS {
    virtual void vSetTexte(const char16_t* psz, int n) = 0;

protected:
    ~IReceveurTexteCSS() = default;
};

// The CSS generator that the page object hands out; owned by the page object.
struct IGenerateurCSS {
    virtual LONG nGetVersion() = 0;                                            // 0
    virtual LONG nReserve01() { return 0; }                                    // 1
    virtual LONG nReserve02() { return 0; }                                    // 2
    virtual void vAjusteNomStyle(IReceveurTexteCSS* pSortie, const char16_t* pszNom) = 0; // 3
    virtual LONG nReserve04() { return 0; }                                    // 4
    virtual void vGenereCSS(IReceveurTexteCSS* pSortie, IPseudoElementCSS* pCSS, LONG nA, LONG nB) = 0; // 5
    virtual LONG nReserve06() { return 0; }                                    // 6
    virtual LONG nReserve07() { return 0; }                                    // 7
    virtual void vGenereFeuille(IReceveurTexteCSS* pSortie, IStyleCSS* const* ppStyles, LONG nStyles,
                                LONG nA) = 0;                                  // 8

protected:
    ~IGenerateurCSS() = default;
};

// The page object the runtime answers for "PageHTML". Operation 6 gives back the holder's
// reference; operation 21 answers the CSS generator.
struct IObjetPageHTML {
    virtual LONG nGetVersion() = 0;              // 0
    virtual LONG nGetSousVersion() { return 1; } // 1
    virtual LONG nGetVersionStd() { return 5; }  // 2
    virtual void vReserve03() {}
    virtual void vReserve04() {}
    virtual void vReserve05() {}
    virtual LONG nDetruit() = 0;                 // 6
    virtual LONG nReserve07() { return 0; }
    virtual LONG nReserve08() { return 0; }
    virtual LONG nReserve09() { return 0; }
    virtual LONG nReserve10() { return 0; }
    virtual LONG nReserve11() { return 0; }
    virtual LONG nReserve12() { return 0; }
    virtual LONG nReserve13() { return 0; }
    virtual LONG nReserve14() { return 0; }
    virtual LONG nReserve15() { return 0; }
    virtual LONG nReserve16() { return 0; }
    virtual LONG nReserve17() { return 0; }
    virtual LONG nReserve18() { return 0; }
    virtual LONG nReserve19() { return 0; }
    virtual LONG nReserve20() { return 0; }
    virtual IGenerateurCSS* pGetGenerateurCSS() = 0; // 21

protected:
    ~IObjetPageHTML() = default;
};

// ---------------------------------------------------------------------------------------------
// The runtime's page document, as a page head reads it.

// Kinds of named styles.
constexpr LONG GENRE_STYLE_PARAGRAPHE = 0;
constexpr LONG GENRE_STYLE_CARACTERE = 1;
constexpr LONG GENRE_STYLE_TABLEAU = 2;

// One named style of the document; owned by the document.
struct IStyleNommePage {
    virtual LONG nGetVersion() = 0;                              // 0
    virtual LONG nReserve01() { return 0; }                      // 1
    virtual const char* pszGetNom() = 0;                         // 2: UTF-8, never null
    virtual LONG nGetGenre() = 0;                                // 3: GENRE_STYLE_*
    virtual IStyleNommePage* pGetParent() = 0;                   // 4: null without one
    virtual IDocFormatParagrapheMDL* pGetFormatParagraphe() = 0; // 5: paragraph styles, else null
    virtual IDocFormatTableauMDL* pGetFormatTableau() = 0;       // 6: table styles, else null
    virtual LONG nGetNiveauPlan() = 0;                           // 7: outline level, -1 none

protected:
    ~IStyleNommePage() = default;
};

// The styles one by one; the caller deletes the iterator.
struct IIterateurStylesPage {
    virtual LONG nGetVersion() = 0;              // 0
    virtual LONG nReserve01() { return 0; }      // 1
    virtual IStyleNommePage* pSuivant() = 0;     // 2: null at the end
    virtual ~IIterateurStylesPage() = default;   // 3
};

struct IListeStylesPage {
    virtual LONG nGetVersion() = 0;                     // 0
    virtual LONG nReserve01() { return 0; }
    virtual LONG nReserve02() { return 0; }
    virtual LONG nReserve03() { return 0; }
    virtual LONG nReserve04() { return 0; }
    virtual LONG nReserve05() { return 0; }
    virtual LONG nReserve06() { return 0; }
    virtual LONG nReserve07() { return 0; }
    virtual IIterateurStylesPage* pCreeIterateur() = 0; // 8: a new iterator, or null

protected:
    ~IListeStylesPage() = default;
};

// Properties of operation 26.
constexpr LONG PROPRIETE_PAGE_TITRE = 1;

struct IDocumentPage {
    virtual LONG nGetVersion() = 0; // 0
    virtual LONG nReserve01() { return 0; }
    virtual LONG nReserve02() { return 0; }
    virtual LONG nReserve03() { return 0; }
    virtual LONG nReserve04() { return 0; }
    virtual LONG nReserve05() { return 0; }
    virtual LONG nReserve06() { return 0; }
    virtual LONG nReserve07() { return 0; }
    virtual LONG nReserve08() { return 0; }
    virtual LONG nReserve09() { return 0; }
    virtual LONG nReserve10() { return 0; }
    virtual LONG nReserve11() { return 0; }
    virtual LONG nReserve12() { return 0; }
    virtual LONG nReserve13() { return 0; }
    virtual LONG nReserve14() { return 0; }
    virtual LONG nReserve15() { return 0; }
    virtual LONG nReserve16() { return 0; }
    virtual LONG nReserve17() { return 0; }
    virtual LONG nReserve18() { return 0; }
    virtual LONG nReserve19() { return 0; }
    virtual LONG nReserve20() { return 0; }
    virtual LONG nReserve21() { return 0; }
    virtual LONG nReserve22() { return 0; }
    virtual LONG nReserve23() { return 0; }
    virtual LONG nReserve24() { return 0; }
    virtual LONG nReserve25() { return 0; }
    virtual void vGetPropriete(LONG nPropriete, CAny* pValeur) = 0; // 26: PROPRIETE_PAGE_*
    virtual LONG nReserve27() { return 0; }
    virtual LONG nReserve28() { return 0; }
    virtual LONG nReserve29() { return 0; }
    virtual LONG nReserve30() { return 0; }
    virtual LONG nReserve31() { return 0; }
    virtual IListeStylesPage* pGetListeStyles() = 0; // 32: null without styles

protected:
    ~IDocumentPage() = default;
};
