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

// One laid-out line: its pieces and their measures.
class CLigneRtfRendu : public CTTableau<STPortionElementRtf> {
public:
    CLigneRtfRendu() : CTTableau<STPortionElementRtf>(1) {}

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
