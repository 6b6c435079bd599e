// An in-memory word-processing document, for tests: it answers the document interfaces of
// platform/docmodel/docmodel.h as the word-processing module would, counts the references it
// hands out, refuses on request, and writes itself as canonical text.
//
//   auto* pDoc = new CDocTexteMemoire;      // one reference, one empty paragraph
//   pDoc->vRefuseParagraphesApres(2);       // the third paragraph insertion is refused
//   ... hand pDoc to the code under test as an IDocTexteMDL* ...
//   pDoc->sDump();                          // "page largeur=215900 ...\nparagraphe\n  texte \"a\"\n"
//   pDoc->nReferencesDonnees();             // 0 when every handed-out reference came back
//   pDoc->vRelease();
//   CDocTexteMemoire::nObjetsVivants();     // 0 when nothing outlives its holders
//
// The body holds paragraphs and tables; a table's rows hold cells, and each cell holds
// paragraphs and tables again. A flow keeps a drawing attached to the element it follows:
// whatever is inserted later after that element goes after its drawings.
//
// Dump, one line per object, two blanks of indent per level; attributes only once set, in a
// fixed order; colours as 8 hex digits; texts in quotes with \" \\ \n \r \t and \xHH escapes:
//   page largeur=W hauteur=H gauche=L haut=T droite=R bas=B
//   paragraphe [alignement= retrait-gauche= retrait-premiere= retrait-droit= espace-avant=
//               espace-apres= interligne-type= interligne= interligne-multiple= style=
//               bordure-haut|bas|gauche|droite=style:S,couleur:C,epaisseur:E remplissage=type:T,couleur:C]
//     texte "..." [police= taille= gras= italique= soulignement= barre= couleur= couleur-auto=
//                  couleur-fond= position= style=]
//     tab | saut-ligne | saut-page (with the same format attributes when set)
//     dessin largeur=W hauteur=H octets=N [type= alignement=]
//     signet-debut ID "name" | signet-fin ID
//   tableau colonnes=N [largeurs=I:W,... and the paragraph attributes that apply]
//     ligne [regle-hauteur= hauteur=]
//       cellule [type-largeur= largeur= marge-gauche= marge-droite= marge-haut= marge-bas=
//                alignement-vertical= bordures remplissage]
#pragma once
#include <memory>
#include <string>

#include "platform/docmodel/docmodel.h"

class CDocTexteMemoire final : public CImplAddRefRelease<IDocTexteMDL> {
public:
    struct CEtat;

    // Born with one reference; bAvecParagraphe false leaves the body empty, so that a search
    // for the first paragraph finds none.
    explicit CDocTexteMemoire(bool bAvecParagraphe = true);
    ~CDocTexteMemoire() override;

    // IDocTexteMDL. The walk visits the page format, then the body in order.
    LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) override;
    IDocEditionMDL* pGetEdition() override;
    BOOL bPrepareEcriture(CXError* pclErreur) override;

    // Refusals. n: how many more requests succeed before every later one is refused (0: the
    // next is refused; -1: never refuse).
    void vRefuseEcriture(bool bRefuse);
    void vRefuseParagraphesApres(int n);
    void vRefuseTableauxApres(int n);
    // Version answered by cell formats (3 by default).
    void vFixeVersionFormatCellule(LONG nVersion);

    std::string sDump() const;

    // References handed out by insertions, drawing holders and text objects and not yet given
    // back; releases of a text object beyond the references taken on it.
    int nReferencesDonnees() const;
    int nLiberationsEnTrop() const;
    int nAppelsPrepareEcriture() const;
    // Documents, edit records and drawing holders alive in the process.
    static int nObjetsVivants();

    // Direct access for tests that build a document by hand.
    IDocParagrapheMDL* pPremierParagraphe() const; // null when the body starts with no paragraph
    IDocFormatPageMDL* pGetFormatPage() const;

private:
    std::unique_ptr<CEtat> m_p;
};
