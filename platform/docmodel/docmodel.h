// The word-processing module's document interfaces, as this module reads and writes them.
//
// The module reads documents through them (the HTML5 export, over adapters of its own RTF
// model) and writes into the word-processing module's documents (the RTF conversion). Slots
// are declared in interface order: operations the module never calls are kept as reserved
// slots with neutral answers, so that the order of the named ones stays as the word-processing
// module lays them out.
//
// Conventions of the whole family:
// - lengths are whole micrometres (see nTwipsVersMicrometres), font sizes points (double);
// - colours are 0x00BBGGRR, read through an out-parameter and set by address;
//   COULEUR_AUCUNE_DOC means no colour, COULEUR_AUTO_DOC the automatic colour (foundation/couleur.h);
// - border sides: COTE_HAUT_DOC 0, COTE_BAS_DOC 1, COTE_GAUCHE_DOC 2, COTE_DROIT_DOC 3;
// - a visitor answers VISITE_CONTINUE (enter the object), VISITE_SAUTE (skip it) or
//   VISITE_ARRETE (stop the whole walk);
// - an insertion that answers an IDocActionMDL hands over one reference on it (release it with
//   vRelease); objects read through get operations stay owned by their document or adapter.
#pragma once
#include <cmath>
#include <cstdint>

#include "foundation/couleur.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "foundation/xystring.h"

class CXError;

class IDocActionMDL;
class IDocBordureMDL;
class IDocCelluleTableauMDL;
class IDocContenuTexteMDL;
class IDocDessinMDL;
class IDocEditionMDL;
class IDocElementFluxTexteMDL;
class IDocFluxMDL;
class IDocFormatCelluleTableauMDL;
class IDocFormatLigneTableauMDL;
class IDocFormatPageMDL;
class IDocFormatParagrapheMDL;
class IDocFormatTableauMDL;
class IDocFormatTexteMDL;
class IDocImageMDL;
class IDocLigneTableauMDL;
class IDocLignesTableauMDL;
class IDocParagrapheMDL;
class IDocPorteDessinMDL;
class IDocRemplissageMDL;
class IDocTableauMDL;
class IDocTexteMDL;
class IVisiteurDessinMDL;
class IVisiteurDocTexteMDL;

// Visit codes.
constexpr LONG VISITE_CONTINUE = 0;
constexpr LONG VISITE_SAUTE = 1;
constexpr LONG VISITE_ARRETE = 2;

// Border sides.
constexpr LONG COTE_HAUT_DOC = 0;
constexpr LONG COTE_BAS_DOC = 1;
constexpr LONG COTE_GAUCHE_DOC = 2;
constexpr LONG COTE_DROIT_DOC = 3;

// Kinds of text flow elements (nGetTypeTexte).
constexpr LONG TYPE_TEXTE_RUN = 0;
constexpr LONG TYPE_TEXTE_SAUT_LIGNE = 1;
constexpr LONG TYPE_TEXTE_SAUT_LIGNE_BIS = 0x10;
constexpr LONG TYPE_TEXTE_TABULATION = 0x11;
constexpr LONG TYPE_TEXTE_SAUT_PAGE = 0x12;
constexpr LONG TYPE_TEXTE_SYMBOLE = 0x13;

// Paragraph and table alignment (nGetAlignement).
constexpr LONG ALIGNEMENT_GAUCHE_DOC = 0;
constexpr LONG ALIGNEMENT_DROITE_DOC = 1;
constexpr LONG ALIGNEMENT_CENTRE_DOC = 2;
constexpr LONG ALIGNEMENT_JUSTIFIE_DOC = 3;

// Line spacing kinds (nGetTypeInterligne).
constexpr LONG INTERLIGNE_EXACT_DOC = 0;
constexpr LONG INTERLIGNE_AU_MOINS_DOC = 1;
constexpr LONG INTERLIGNE_MULTIPLE_DOC = 2;
constexpr LONG INTERLIGNE_AUCUN_DOC = 3;

// Underline kinds (nGetSoulignement).
constexpr LONG SOULIGNEMENT_SIMPLE_DOC = 0;
constexpr LONG SOULIGNEMENT_AUCUN_DOC = 0x11;

// Format kinds (nGetTypeFormat).
constexpr LONG TYPE_FORMAT_TABLEAU_DOC = 2;
constexpr LONG TYPE_FORMAT_PARAGRAPHE_DOC = 7;

// Cell width kinds and row height rules.
constexpr LONG LARGEUR_ABSOLUE_DOC = 2;
constexpr LONG LARGEUR_RELATIVE_DOC = 3;
constexpr LONG HAUTEUR_AUTO_DOC = 1;
constexpr LONG HAUTEUR_EXPLICITE_DOC = 3;

// Twips to micrometres: the single-precision constant 0.0567 divides in double precision and
// the quotient is truncated toward zero. Input twips are outside values, so the result is
// clamped to 32 bits rather than wrapped.
constexpr double kTwipsParMicrometre = double(0.0567f);
inline LONG nTwipsVersMicrometres(double dTwips) {
    const double d = std::trunc(dTwips / kTwipsParMicrometre);
    if (std::isnan(d)) return 0;
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return LONG(d);
}

// Objects handed back by insertions: the word-processing module's record of the edit.
class IDocActionMDL : public IInterfaceAddRefRelease {
protected:
    ~IDocActionMDL() = default;
};

// ---------------------------------------------------------------------------------------------
// Flow elements.

// First 18 operations of every flow element.
class IDocElementFluxBase {
public:
    virtual LONG nGetVersion() = 0;                            // 0
    virtual IDocElementFluxTexteMDL* pGetElementTexte() = 0;   // 1: text side or null
    virtual IDocDessinMDL* pGetDessin() = 0;                   // 2: drawing side or null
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

protected:
    ~IDocElementFluxBase() = default;
};

class IDocElementFluxMiseEnFormeMDL : public IDocElementFluxBase {
public:
    virtual IDocFormatTexteMDL* pGetFormat() = 0;   // 18
    virtual LONG nReserve19() { return 0; }         // 19
    virtual ~IDocElementFluxMiseEnFormeMDL() = default; // 20
    virtual LONG nReserve21() { return 1; }         // 21
};

class IDocElementFluxTexteMDL : public IDocElementFluxMiseEnFormeMDL {
public:
    virtual LONG nGetTypeTexte() = 0;                                // 22: TYPE_TEXTE_*
    virtual void sGetTexte(CXYString<char16_t>* psTexte) = 0;        // 23
    virtual LONG nReserve24() { return 0; }                          // 24
    virtual LONG nReserve25() { return 0; }                          // 25
    virtual IDocContenuTexteMDL* pGetContenuTexte() = 0;             // 26: null when it has none
    virtual WCHAR nGetCaractereSymbole() = 0;                        // 27
    virtual void sGetPoliceSymbole(CXYString<char16_t>* psPolice) = 0; // 28
};

// The text of a target element.
class IDocContenuTexteMDL {
public:
    virtual IDocContenuTexteMDL* pAjouteReference() = 0;                 // 0: takes a reference, answers the object
    virtual LONG vRelease() = 0;                                        // 1
    virtual IDocActionMDL* pSetTexte(const CXYString<char16_t>* psTexte) = 0; // 2

protected:
    ~IDocContenuTexteMDL() = default;
};

// A hyperlink or a bookmark of a document: operation 21 answers its target (a URL) or its name.
class IDocObjetLienMDL {
public:
    virtual LONG nGetVersion() = 0;          // 0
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
    virtual void sGetTexte(CXYString<char16_t>* psTexte) = 0; // 21

protected:
    ~IDocObjetLienMDL() = default;
};

// ---------------------------------------------------------------------------------------------
// Character format.

class IDocFormatTexteMDL {
public:
    virtual LONG nGetVersion() = 0;                                  // 0
    virtual void sGetNomPolice(CXYString<char16_t>* psNom) = 0;      // 1
    virtual void vSetNomPolice(const char16_t* pszNom) = 0;          // 2
    virtual void sReserve03(CXYString<char16_t>* ps) { ps->vVide(); }
    virtual void vReserve04(const char16_t*) {}
    virtual void sReserve05(CXYString<char16_t>* ps) { ps->vVide(); }
    virtual void vReserve06(const char16_t*) {}
    virtual void sReserve07(CXYString<char16_t>* ps) { ps->vVide(); }
    virtual void vReserve08(const char16_t*) {}
    virtual double dGetTaille() = 0;                                 // 9: points
    virtual void vSetTaille(double dTaille) = 0;                     // 10
    virtual double dReserve11(double d) { return d; }
    virtual BOOL bGetGras() = 0;                                     // 12
    virtual void vSetGras(BOOL b) = 0;                               // 13
    virtual BOOL bGetItalique() = 0;                                 // 14
    virtual void vSetItalique(BOOL b) = 0;                           // 15
    virtual LONG nReserve16() { return 0; }
    virtual void vReserve17(LONG) {}
    virtual LONG nReserve18() { return 0; }
    virtual void vReserve19(LONG) {}
    virtual LONG nGetSoulignement() = 0;                             // 20: SOULIGNEMENT_*
    virtual void vSetSoulignement(LONG n) = 0;                       // 21
    virtual void dwGetCouleur(DWORD* pdwCouleur) = 0;                // 22
    virtual void vSetCouleur(const DWORD* pdwCouleur) = 0;           // 23
    virtual void dwGetCouleurOuAuto(DWORD* pdwCouleur) = 0;          // 24
    virtual void vSetCouleurOuAuto(const DWORD* pdwCouleur) = 0;     // 25
    virtual void dwGetCouleurFond(DWORD* pdwCouleur) = 0;            // 26
    virtual void vSetCouleurFond(const DWORD* pdwCouleur) = 0;       // 27
    virtual LONG nGetPositionVerticale() = 0;                        // 28: 0 normal, 1 and 2 shifted
    virtual void vSetPositionVerticale(LONG n) = 0;                  // 29
    virtual BOOL bGetBarre() = 0;                                    // 30
    virtual void vSetBarre(BOOL b) = 0;                              // 31
    virtual void sReserve32(CXYString<char16_t>* ps) { ps->vVide(); }
    virtual void vReserve33(LONG) {}
    virtual void vReserve34(LONG) {}
    virtual BOOL bReserve35() { return FALSE; }
    virtual LONG nReserve36() { return 0; }
    virtual void sGetNomStyle(CXYString<char16_t>* psNom, LONG nOption) = 0; // 37
    virtual void vSetNomStyle(const char16_t* pszNom) = 0;                    // 38
    virtual void vReserve39(LONG, LONG, LONG) {}
    virtual void vReserve40(LONG) {}
    virtual LONG nReserve41() { return nReserve36(); }
    virtual BOOL bAvecNomPolice() = 0;                               // 42
    virtual LONG nReserve43() { return 0; }
    virtual LONG nReserve44() { return 0; }
    virtual LONG nReserve45() { return 0; }
    virtual ~IDocFormatTexteMDL() = default;                         // 46
};

// ---------------------------------------------------------------------------------------------
// Borders and fills.

class IDocBordureMDL {
public:
    virtual LONG nGetVersion() = 0;                        // 0
    virtual LONG nGetStyle() = 0;                          // 1: 0 and 1 no line, 2 solid, ...
    virtual void dwGetCouleur(DWORD* pdwCouleur) = 0;      // 2
    virtual LONG nGetEpaisseur() = 0;                      // 3
    virtual LONG nReserve04() { return 0; }
    virtual LONG nReserve05() { return 0; }
    virtual LONG nReserve06() { return 0; }
    virtual void vReserve07(LONG) {}
    virtual void vSetStyle(LONG nStyle) = 0;               // 8
    virtual void vSetCouleur(const DWORD* pdwCouleur) = 0; // 9
    virtual void vSetEpaisseur(LONG nEpaisseur) = 0;       // 10
    virtual ~IDocBordureMDL() = default;                   // 11
};

class IDocRemplissageMDL {
public:
    virtual LONG nGetVersion() = 0;                         // 0
    virtual LONG nGetType() = 0;                            // 1: fill kind
    virtual void dwGetCouleurMotif(DWORD* pdwCouleur) = 0;  // 2: second colour of a pattern
    virtual void dwGetCouleur(DWORD* pdwCouleur) = 0;       // 3
    virtual void vSetCouleur(const DWORD* pdwCouleur) = 0;  // 4
    virtual void vSetType(LONG nType) = 0;                  // 5
    virtual void vReserve06(LONG) {}
    virtual void vReserve07(LONG) {}
    virtual BOOL bReserve08() { return FALSE; }
    virtual ~IDocRemplissageMDL() = default;                // 9
};

// First four operations of paragraph, table and cell formats. The "final" forms answer the
// border or fill to be changed.
class IDocFormatBordureEtFondMDL {
public:
    virtual IDocBordureMDL* pGetBordure(LONG nCote) = 0;        // 0: null for an unknown side
    virtual IDocRemplissageMDL* pGetRemplissage() = 0;          // 1
    virtual IDocBordureMDL* pGetBordureFinale(LONG nCote) = 0;  // 2
    virtual IDocRemplissageMDL* pGetRemplissageFinal() = 0;     // 3

protected:
    ~IDocFormatBordureEtFondMDL() = default;
};

// Next five operations of paragraph and table formats.
class IDocFormatCommunMDL : public IDocFormatBordureEtFondMDL {
public:
    virtual LONG nGetAlignement() = 0;              // 4: ALIGNEMENT_*_DOC
    virtual void vSetAlignement(LONG n) = 0;        // 5
    virtual LONG nGetRetraitGauche() = 0;           // 6
    virtual void vSetRetraitGauche(LONG n) = 0;     // 7
    virtual LONG nGetTypeFormat() = 0;              // 8: TYPE_FORMAT_*_DOC

protected:
    ~IDocFormatCommunMDL() = default;
};

// ---------------------------------------------------------------------------------------------
// Paragraphs.

class IDocFormatParagrapheMDL : public IDocFormatCommunMDL {
public:
    virtual LONG nGetRetraitPremiereLigne() = 0;        // 9
    virtual void vSetRetraitPremiereLigne(LONG n) = 0;  // 10
    virtual LONG nGetRetraitDroit() = 0;                // 11
    virtual void vSetRetraitDroit(LONG n) = 0;          // 12
    virtual LONG nGetEspaceAvant() = 0;                 // 13
    virtual void vSetEspaceAvant(LONG n) = 0;           // 14
    virtual LONG nGetEspaceApres() = 0;                 // 15
    virtual void vSetEspaceApres(LONG n) = 0;           // 16
    virtual LONG nReserve17() { return 0; }
    virtual LONG nReserve18() { return 0; }
    virtual LONG nGetTypeInterligne() = 0;              // 19: INTERLIGNE_*_DOC
    virtual void vSetTypeInterligne(LONG n) = 0;        // 20
    virtual LONG nGetInterligne() = 0;                  // 21: micrometres
    virtual void vSetInterligne(LONG n) = 0;            // 22
    virtual float dGetInterligneMultiple() = 0;         // 23
    virtual void vSetInterligneMultiple(float d) = 0;   // 24
    virtual LONG nReserve25() { return 0; }
    virtual void vReserve26(LONG) {}
    virtual LONG nReserve27() { return 0; }
    virtual void vReserve28(LONG) {}
    virtual LONG nReserve29() { return 0; }
    virtual void vReserve30(LONG) {}
    virtual LONG nReserve31() { return 0; }
    virtual void vReserve32(LONG) {}
    virtual LONG nReserve33() { return 0; }
    virtual void vReserve34(LONG) {}
    virtual LONG nReserve35() { return 0; }
    virtual void vReserve36(LONG) {}
    virtual LONG nGetNumerotation() = 0;                // 37: numbering kind, 0 none
    virtual void vReserve38(LONG, LONG, LONG) {}
    virtual void vReserve39(LONG) {}
    virtual void sGetNomStyle(CXYString<char16_t>* psNom) = 0; // 40
    virtual void vSetNomStyle(const char16_t* pszNom) = 0;     // 41
    virtual LONG nReserve42() { return 0; }
    virtual void vReserve43(LONG) {}
    virtual LONG nReserve44() { return 0; }
    virtual void vReserve45(LONG) {}
    virtual LONG nReserve46() { return 0; }
    virtual void vReserve47(LONG) {}
    virtual LONG nReserve48() { return 0; }
    virtual ~IDocFormatParagrapheMDL() = default;       // 49
};

// A paragraph's flow of elements. pApres is the element after which to insert (null: the
// start of the paragraph); insertions answer TRUE and the new element, or FALSE and null.
// None of the elements answered carries a reference.
class IDocFluxMDL {
public:
    virtual LONG nGetVersion() = 0;                                                          // 0
    virtual LONG nReserve01() { return 0; }
    virtual LONG nReserve02() { return 0; }
    virtual BOOL bInsereTexte(IDocElementFluxBase* pApres, IDocElementFluxTexteMDL** ppNouveau) = 0; // 3
    virtual BOOL bInsereTabulation(IDocElementFluxBase* pApres, IDocElementFluxBase** ppNouveau) = 0; // 4
    virtual LONG nReserve05() { return 0; }
    virtual IDocActionMDL* pAppliqueFormat() = 0;                                            // 6
    virtual BOOL bInsereSautLigne(IDocElementFluxBase* pApres, IDocElementFluxBase** ppNouveau) = 0;  // 7
    virtual BOOL bInsereSautPage(IDocElementFluxBase* pApres, IDocElementFluxBase** ppNouveau) = 0;   // 8
    virtual LONG nReserve09() { return 0; }
    virtual BOOL bInsereDessin(IDocElementFluxBase* pApres, IDocDessinMDL* pDessin) = 0;    // 10
    virtual LONG nReserve11() { return 0; }
    virtual LONG nReserve12() { return 0; }
    virtual LONG nReserve13() { return 0; }
    virtual LONG nReserve14() { return 0; }
    virtual LONG nReserve15() { return 0; }
    virtual LONG nReserve16() { return 0; }
    virtual LONG nReserve17() { return 0; }
    virtual LONG nReserve18() { return 0; }
    virtual LONG nReserve19() { return 0; }
    virtual IDocPorteDessinMDL* pCreeDessin() = 0;                                           // 20: a reference
    virtual LONG nReserve21() { return 0; }
    virtual LONG nReserve22() { return 0; }
    virtual LONG nReserve23() { return 0; }
    virtual BOOL bInsereDebutSignet(IDocTexteMDL* pDocument, IDocElementFluxBase* pApres,
                                    const CXYString<char16_t>* psNom, LONG* pnIdentifiant,
                                    IDocElementFluxBase** ppNouveau) = 0;                    // 24
    virtual BOOL bInsereFinSignet(IDocElementFluxBase* pApres, LONG nIdentifiant,
                                  IDocElementFluxBase** ppNouveau) = 0;                      // 25

protected:
    ~IDocFluxMDL() = default;
};

class IDocParagrapheMDL {
public:
    virtual LONG nGetVersion() = 0;                             // 0
    virtual LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) = 0; // 1
    virtual IDocFluxMDL* pGetFlux() = 0;                        // 2
    virtual LONG nReserve03() { return 0; }
    virtual IDocFormatParagrapheMDL* pGetFormat() = 0;          // 4
    virtual LONG nReserve05() { return 0; }
    virtual ~IDocParagrapheMDL() = default;                     // 6
};

// ---------------------------------------------------------------------------------------------
// Drawings and pictures.

class IDocImageMDL {
public:
    virtual LONG nGetVersion() = 0;                  // 0
    virtual void vGetDonnees(CXYBuffer* pDonnees) = 0; // 1: the picture bytes
    virtual LONG nReserve02() { return 0; }
    virtual double dReserve03() { return 0.0; }
    virtual void vReserve04(LONG) {}

protected:
    ~IDocImageMDL() = default;
};

class IVisiteurDessinMDL {
public:
    virtual LONG nGetVersion() { return 2; }             // 0
    virtual LONG nVisiteImage(IDocImageMDL* pImage) = 0; // 1
    virtual LONG nVisite02(void*) { return 1; }
    virtual LONG nVisite03(void*) { return 0; }
    virtual LONG nVisite04(void*) { return 0; }
    virtual ~IVisiteurDessinMDL() = default;             // 5
};

class IDocDessinMDL : public IDocElementFluxBase {
public:
    virtual LONG nReserve18() { return 1; }
    virtual LONG nGetLargeur() = 0;                      // 19
    virtual LONG nGetHauteur() = 0;                      // 20
    virtual LONG nReserve21() { return 0; }
    virtual LONG nReserve22() { return 0; }
    virtual LONG nReserve23() { return 0; }
    virtual LONG nReserve24() { return 0; }
    virtual LONG nGetTypeDessin() = 0;                   // 25: 0 inline picture, 1 to 6 anchored
    virtual LONG nReserve26() { return 0; }
    virtual LONG nReserve27() { return 0; }
    virtual LONG nReserve28() { return 0; }
    virtual LONG nReserve29() { return 0; }
    virtual LONG nReserve30() { return 0; }
    virtual LONG nReserve31() { return -1; }
    virtual LONG nGetAlignementHorizontal() = 0;         // 32: 0 left, 1 right, 2 centre
    virtual LONG nReserve33() { return 0; }
    virtual LONG nReserve34() { return -1; }
    virtual LONG nReserve35() { return 0; }
    virtual LONG nReserve36() { return 0; }
    virtual LONG nAccepteVisiteurDessin(IVisiteurDessinMDL* pVisiteur) = 0; // 37
    virtual void vSetLargeur(LONG n) = 0;                // 38
    virtual void vSetHauteur(LONG n) = 0;                // 39
    virtual void vReserve40(LONG) {}
    virtual void vReserve41(LONG) {}
    virtual void vReserve42(LONG) {}
    virtual void vSetDonnees(const CXYBuffer* pDonnees) = 0; // 43: picture bytes
    virtual LONG nReserve44() { return 0; }
    virtual void vReserve45(LONG) {}
    virtual void vReserve46(LONG) {}
    virtual LONG nReserve47() { return 0; }

protected:
    ~IDocDessinMDL() = default;
};

// A new drawing not yet in a flow; the flow's bInsereDessin takes what it needs from it.
class IDocPorteDessinMDL : public IInterfaceAddRefRelease {
public:
    virtual LONG nGetVersion() = 0;          // 2
    virtual IDocDessinMDL* pGetDessin() = 0; // 3: owned by the holder

protected:
    ~IDocPorteDessinMDL() = default;
};

// ---------------------------------------------------------------------------------------------
// Tables.

class IDocFormatTableauMDL : public IDocFormatCommunMDL {
public:
    virtual void sGetNomStyle(CXYString<char16_t>* psNom) = 0;     // 9
    virtual void vSetNomStyle(const char16_t* pszNom) = 0;         // 10
    virtual LONG nReserve11() { return 0; }
    virtual LONG nReserve12() { return 0; }
    virtual void vSetLargeurColonne(LONG nColonne, LONG nLargeur) = 0; // 13
    virtual LONG nReserve14() { return 0; }
    virtual LONG nReserve15() { return 0; }
    virtual LONG nReserve16() { return 0; }
    virtual double dReserve17() { return 0.0; }
    virtual ~IDocFormatTableauMDL() = default;                     // 18
};

class IDocFormatLigneTableauMDL {
public:
    virtual LONG nGetVersion() = 0;             // 0
    virtual LONG nGetRegleHauteur() = 0;        // 1: 2 and 3 explicit, other values automatic
    virtual void vSetRegleHauteur(LONG n) = 0;  // 2
    virtual LONG nGetHauteur() = 0;             // 3
    virtual void vSetHauteur(LONG n) = 0;       // 4
    virtual ~IDocFormatLigneTableauMDL() = default; // 5
};

class IDocFormatCelluleTableauMDL : public IDocFormatBordureEtFondMDL {
public:
    virtual LONG nGetVersion() = 0;                 // 4
    virtual LONG nGetTypeLargeur() = 0;             // 5: 2 absolute, 3 relative, other automatic
    virtual void vSetTypeLargeur(LONG n) = 0;       // 6
    virtual LONG nGetLargeur() = 0;                 // 7
    virtual void vSetLargeur(LONG n) = 0;           // 8
    virtual double dGetLargeurRelative() = 0;       // 9
    virtual LONG nGetMargeGauche() = 0;             // 10
    virtual LONG nGetMargeDroite() = 0;             // 11
    virtual LONG nGetMargeHaut() = 0;               // 12
    virtual LONG nGetMargeBas() = 0;                // 13
    virtual LONG nGetAlignementVertical() = 0;      // 14: 0 unset, 1 top, 2 middle, 3 bottom, 4 baseline
    virtual void vSetMargeGauche(LONG n) = 0;       // 15
    virtual void vSetMargeDroite(LONG n) = 0;       // 16
    virtual void vSetMargeHaut(LONG n) = 0;         // 17
    virtual void vSetMargeBas(LONG n) = 0;          // 18
    virtual void vSetAlignementVertical(LONG n) = 0; // 19
    virtual ~IDocFormatCelluleTableauMDL() = default; // 20
};

class IDocCelluleTableauMDL {
public:
    virtual LONG nGetVersion() = 0;                             // 0
    virtual LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) = 0; // 1
    virtual IDocFormatCelluleTableauMDL* pGetFormat() = 0;      // 2
    virtual LONG nReserve03() { return 0; }
    virtual LONG nReserve04() { return 0; }

protected:
    ~IDocCelluleTableauMDL() = default;
};

class IDocLigneTableauMDL {
public:
    virtual LONG nGetVersion() = 0;                             // 0
    virtual LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) = 0; // 1
    virtual IDocFormatLigneTableauMDL* pGetFormat() = 0;        // 2
    virtual LONG nReserve03() { return 0; }
    virtual LONG nReserve04() { return 0; }

protected:
    ~IDocLigneTableauMDL() = default;
};

// A table's rows: a new row comes with one empty paragraph in each of its cells.
class IDocLignesTableauMDL {
public:
    virtual LONG nReserve00() { return 0; }
    virtual IDocActionMDL* pAjouteLigne(IDocLigneTableauMDL** ppLigne) = 0; // 1

protected:
    ~IDocLignesTableauMDL() = default;
};

class IDocTableauMDL {
public:
    virtual LONG nGetVersion() = 0;                             // 0
    virtual LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) = 0; // 1
    virtual IDocFormatTableauMDL* pGetFormat() = 0;             // 2
    virtual IDocLignesTableauMDL* pGetLignes() = 0;             // 3: null where rows cannot be added
    virtual ~IDocTableauMDL() = default;                        // 4
    virtual LONG nGetNbColonnes() = 0;                          // 5
};

// ---------------------------------------------------------------------------------------------
// The document.

// Paper size {width, height} as a SIZE, margins {left, top, right, bottom} as a RECT.
class IDocFormatPageMDL {
public:
    virtual LONG nGetVersion() = 0;                        // 0
    virtual void vGetTaillePapier(SIZE* pTaille) = 0;      // 1
    virtual void vSetTaillePapier(const SIZE* pTaille) = 0; // 2
    virtual LONG nReserve03() { return 0; }
    virtual void vReserve04(LONG) {}
    virtual void vGetMarges(RECT* pMarges) = 0;            // 5
    virtual void vSetMarges(const RECT* pMarges) = 0;      // 6
    virtual ~IDocFormatPageMDL() = default;                // 7
};

// A walk over a document. Each object's accept operation visits the object itself, and enters
// it (visits what it holds) only when the visit answers VISITE_CONTINUE. The defaults let a
// search override only the visits it needs: tables and rows are entered, cells skipped.
class IVisiteurDocTexteMDL {
public:
    virtual LONG nGetVersion() { return 4; }                            // 0
    virtual LONG nVisite01(void*) { return 0; }
    virtual LONG nVisite02(void*) { return 1; }
    virtual LONG nVisite03(void*) { return 0; }
    virtual LONG nVisite04(void*) { return 1; }
    virtual LONG nVisite05(void*) { return 0; }
    virtual LONG nVisite06(void*) { return 1; }
    virtual LONG nVisiteParagraphe(IDocParagrapheMDL*) { return 0; }    // 7
    virtual LONG nVisite08(void*) { return 1; }
    virtual LONG nVisite09(void*) { return 0; }
    virtual LONG nVisiteFormatPage(IDocFormatPageMDL*) { return 0; }    // 10
    virtual LONG nVisiteTableau(IDocTableauMDL*) { return 0; }          // 11
    virtual LONG nVisite12(void*) { return 1; }
    virtual LONG nVisiteLigneTableau(IDocLigneTableauMDL*) { return 0; } // 13
    virtual LONG nVisite14(void*) { return 0; }
    virtual LONG nVisite15(void*) { return 0; }
    virtual LONG nVisite16(void*) { return 1; }
    virtual LONG nVisite17(void*) { return 0; }
    virtual LONG nVisite18(void*) { return 1; }
    virtual LONG nVisite19(void*) { return 1; }
    virtual LONG nVisite20(void*) { return 1; }
    virtual LONG nVisite21(void*) { return 1; }
    virtual LONG nVisiteCelluleTableau(IDocCelluleTableauMDL*) { return 1; } // 22
    virtual LONG nVisite23(void*) { return 1; }
    virtual LONG nVisite24(void*) { return 0; }
    virtual LONG nVisite25(void*) { return 0; }
    virtual LONG nVisite26(void*) { return 0; }
    virtual LONG nVisite27(void*) { return 0; }
    virtual LONG nVisite28(void*) { return 0; }
    virtual ~IVisiteurDocTexteMDL() = default;                          // 29
};

// The document's editing side. Insertions answer the edit's record (a reference) and the new
// object through the out-parameter; a refused insertion answers null for both.
class IDocEditionMDL {
public:
    virtual LONG nGetVersion() = 0;                                                           // 0
    // After pApres, in whatever holds it (null: at the start of the document's body).
    virtual IDocActionMDL* pInsereParagraphe(IDocParagrapheMDL* pApres, IDocParagrapheMDL** ppNouveau) = 0; // 1
    virtual LONG nReserve02() { return 0; }
    virtual LONG nReserve03() { return 0; }
    virtual LONG nReserve04() { return 0; }
    virtual LONG nReserve05() { return 0; }
    // Just before pAncre, in whatever holds it (null: at the end of the body), with nLignes rows
    // already made.
    virtual IDocActionMDL* pInsereTableau(IDocParagrapheMDL* pAncre, LONG nColonnes, LONG nLignes,
                                          IDocTableauMDL** ppNouveau) = 0;                    // 6

protected:
    ~IDocEditionMDL() = default;
};

class IDocTexteMDL : public IInterfaceAddRefRelease {
public:
    virtual LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) = 0; // 2: VISITE_ARRETE when stopped, else 0
    virtual IDocEditionMDL* pGetEdition() = 0;                  // 3: owned by the document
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
    virtual BOOL bPrepareEcriture(CXError* pclErreur) = 0;      // 22: FALSE when the document refuses writing

protected:
    ~IDocTexteMDL() = default;
};
