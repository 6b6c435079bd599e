// The records that the line layout and the logical elements exchange: the answer codes and
// context of an element's layout step, the size a step fills, a piece of an element placed
// on a line, and the line that holds such pieces.
#pragma once
#include "foundation/tableau.h"
#include "foundation/tstring.h"
#include "foundation/types.h"

class CElemLogiqueRTF;
class CLigneRtfRendu;
class IDestinationParseur;

// Answers of CElemLogiqueRTF::nMiseEnPage.
enum eMISEENPAGE : int {
    kMepFini = 0,             // the rest of the element is placed; the element is done
    kMepSuite = 1,            // a piece is placed, more follows on the same line
    kMepSautApres = 2,        // a piece is placed, a new line follows, the rest continues there
    kMepSautFini = 3,         // the piece is placed, a new line follows, the element is done
    kMepRienNeTient = 4,      // nothing fits on this line
    kMepSautSeul = 5,         // the element is a lone line feed
    kMepSautDebut = 6,        // a line feed at the first character, more text after it
    kMepSautFin = 7,          // a line feed that is the element's last character
    kMepJusquAuSaut = 8,      // the text up to a line end is placed; the line end comes next
    kMepReessaie = 9,         // the layout's own: retry the element on a new line
    kMepRien = 11,            // nothing to place
};

// What a step is given (device units).
struct STContexteMiseEnPageRtf {
    IDestinationParseur* pDestination;
    LONG x;            // the pen on the current line, indent included
    LONG nPlace;       // room left on the line
    LONG nFlags;       // kMepFlag*
    LONG nPremier;     // where in the element the step starts
    LONG nLimite;      // -1 to the end of the element, or a number of characters
    CElemLogiqueRTF* pSuivant; // null for the model's last element
    CLigneRtfRendu* pLigne;
};
constexpr LONG kMepFlagMots = 2;        // cut at word boundaries
constexpr LONG kMepFlagLigneOccupee = 8; // the line held something before this element's indent

// What a step fills (zeroed by the caller); the descent runs from the baseline down.
struct STTailleElementRtf {
    LONG nLargeur;
    LONG nHauteur;
    LONG nDescente;
};

// A piece of an element placed on a line.
struct STPortionElementRtf {
    CElemLogiqueRTF* pElement; // not owned
    LONG nPremier;
    LONG nNombre; // -1: to the end of the element
    LONG nLargeur;
    LONG nHauteur;
    LONG nDescente;
    LONG x; // left edge on the line, in the layout's coordinates
    LONG y; // offset inside the line, always 0
};

// One laid-out line: its pieces and their measures. The line's height is the largest space
// after + the largest space before + the largest portion height.
class CLigneRtfRendu : public CTTableau<STPortionElementRtf> {
public:
    CLigneRtfRendu() : CTTableau<STPortionElementRtf>(1) {}

    LONG nGetHauteur() const;
    // The portion's rectangle on the line, moved by the line's origin unless bSansOrigine is
    // 1; a portion lower than the line sits on the line's baseline.
    void vGetRectPortion(const STPortionElementRtf* pPortion, RECT* prc, int bSansOrigine) const;
    void vAjoutePortion(CElemLogiqueRTF* pElement, LONG x, const STTailleElementRtf& stTaille, LONG nPremier,
                        LONG nNombre, IDestinationParseur* pDestination);
    // Trailing blanks of the last text portion become a zero-width portion of their own.
    void vSupprimeBlancsFin(IDestinationParseur* pDestination);
    // Right-to-left mirroring, then right, centred or justified alignment in the width.
    void vAligne(LONG nLargeur);
    void vJustifie(LONG nSupplement, LONG nLargeur);
    void vSetRetraitMax(LONG n) {
        if (n > m_nRetraitMax) m_nRetraitMax = n;
    }

    LONG m_nHauteurMax = 0;
    LONG m_y = 0;
    LONG m_nOrigineX = 0;
    LONG m_nOrigineY = 0;
    LONG m_nEspaceAvantMax = 0;
    LONG m_nEspaceApresMax = 0;
    LONG m_nLargeurTotale = 0;
    LONG m_nDescenteMax = 0;
    LONG m_nLargeurMiseEnPage = 0;
    LONG m_nRetraitMax = 0;
};

// The values of a line that a portion's rectangle needs, copied so that what holds them does
// not depend on the line living on.
struct stLIGNERECTRTF {
    LONG y;
    LONG nOrigineX;
    LONG nOrigineY;
    LONG nEspaceAvantMax;
    LONG nHauteurMax;
    LONG nDescenteMax;

    static stLIGNERECTRTF stDe(const CLigneRtfRendu& cl) {
        return {cl.m_y, cl.m_nOrigineX, cl.m_nOrigineY, cl.m_nEspaceAvantMax, cl.m_nHauteurMax, cl.m_nDescenteMax};
    }
    void vGetRectPortion(const STPortionElementRtf& st, RECT* prc, int bSansOrigine) const;
};

class IVisiteurPortionRtfLigne;

// Lays an array of logical elements out for a destination and a width (device units): the
// whole document, or the contents of one table cell. Lines are owned; portions point at
// elements they do not hold, so a layout must not outlive its model.
class CMiseEnPageRtf : public CTTableauPtr<CLigneRtfRendu> {
public:
    CMiseEnPageRtf() : CTTableauPtr<CLigneRtfRendu>(20) {}
    CMiseEnPageRtf(const CMiseEnPageRtf&) = delete;
    CMiseEnPageRtf& operator=(const CMiseEnPageRtf&) = delete;
    ~CMiseEnPageRtf() override;

    void vMiseEnPage(CTTableauPtr<CElemLogiqueRTF>* pElements, IDestinationParseur* pDestination, int nLargeur);
    // Every portion of every line in order; a 0 from the visitor stops the walk and answers 0.
    // Deep walks also let table rows walk their cells.
    int bVisite(IVisiteurPortionRtfLigne* pVisiteur, int bProfond);
    int nGetHauteur() const;
    int nGetHauteurPremiereLigne() const;
    int bEstValide(IDestinationParseur* pDestination, int nLargeur) const;
    void vDecale(int dy);
    void vVide();

    void vSetOrigine(LONG x, LONG y) {
        m_nOrigineX = x;
        m_nOrigineY = y;
    }
    IDestinationParseur* pGetDestination() const { return m_pDestination; }
    int nGetLargeur() const { return m_nLargeur; }
    LONG nGetOrigineX() const { return m_nOrigineX; }
    LONG nGetOrigineY() const { return m_nOrigineY; }
    CLigneRtfRendu* pGetLigne(int i) const { return pElement(i); }

private:
    CLigneRtfRendu* pLigneCourante() const { return pElement(nGetNombre() - 1); }
    void vNouvelleLigne(LONG y);
    void vFinDeLigne(POINT& pt);
    void vPlaceElement(CTTableauPtr<CElemLogiqueRTF>* pElements, int i, POINT& pt);
    eMISEENPAGE nEtape(CTTableauPtr<CElemLogiqueRTF>* pElements, int i, int nPremier, int* pnConsomme, POINT& pt);
    int bRetraitApplique(CElemLogiqueRTF* pElement, int nPremier, LONG* pnPosition) const;
    void vPlacePortion(CElemLogiqueRTF* pElement, const STTailleElementRtf& stTaille, int nPremier, int nNombre);
    void vPlacePuce(CElemLogiqueRTF* pElement, STContexteMiseEnPageRtf& stContexte, POINT& pt);
    int bLigneVidePourCode4() const;

    IDestinationParseur* m_pDestination = nullptr; // one reference
    int m_nLargeur = -1;
    int m_nFlags = kMepFlagMots;
    LONG m_nOrigineX = 0;
    LONG m_nOrigineY = 0;
    // The bullet runs shown by the lines; one reference each.
    CTTableauPtr<CElemLogiqueRTF> m_tabPuces{8};
};

// Called for every portion of a layout, in order; 0 stops the walk.
class IVisiteurPortionRtfLigne {
public:
    virtual int bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) = 0;

protected:
    ~IVisiteurPortionRtfLigne() = default;
};

// A place in the model: an element and a character offset in it.
struct stPOSITIONRTF {
    CElemLogiqueRTF* pElement;
    LONG nCaractere;
};

// A search of the display parsers.
struct stRECHERCHETEXTE {
    CTString sTexte;
    int nOccurrence = 1; // 1-based; 0 also means the first
    int bCasse = 0;      // case-sensitive
    int bMotEntier = 0;  // whole words only
};
