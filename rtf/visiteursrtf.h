// The walks over a finished layout (rtf/miseenpagertf.h): drawing, counting what fits above
// a height, finding the n-th occurrence of a text, the selection rectangles of a found range,
// and the creation of the laid-out elements handed to consumers. Each is built on the stack
// for one walk and read afterwards.
#pragma once
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "rtf/miseenpagertf.h"

class IDestinationParseur;
class IElementParseur;

class CVisitDessinRTF final : public IVisiteurPortionRtfLigne {
public:
    CVisitDessinRTF(IDestinationParseur* pDestination, LONG nOrigineX, LONG nOrigineY, const RECT& rcClip)
        : m_pDestination(pDestination), m_nOrigineX(nOrigineX), m_nOrigineY(nOrigineY), m_rcClip(rcClip) {}
    int bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) override;

private:
    IDestinationParseur* m_pDestination;
    LONG m_nOrigineX;
    LONG m_nOrigineY;
    RECT m_rcClip;
};

class CVisit_vnGetNbCaractRTF final : public IVisiteurPortionRtfLigne {
public:
    explicit CVisit_vnGetNbCaractRTF(LONG nHauteur) : m_nHauteur(nHauteur) {}
    int bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) override;
    int nGetNbCaract() const { return m_nNbCaract; }

private:
    LONG m_nHauteur;
    int m_nNbCaract = 0;
};

class CVisitRechercheTexte final : public IVisiteurPortionRtfLigne {
public:
    CVisitRechercheTexte(stRECHERCHETEXTE* pRecherche, IDestinationParseur* pDestination)
        : m_pRecherche(pRecherche), m_pDestination(pDestination) {}
    int bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) override;
    int bTrouve() const { return m_bTrouve; }
    const stPOSITIONRTF& stGetDebut() const { return m_stDebut; }
    const stPOSITIONRTF& stGetFin() const { return m_stFin; }

private:
    stRECHERCHETEXTE* m_pRecherche;
    [[maybe_unused]] IDestinationParseur* m_pDestination; // a search measures nothing
    int m_bTrouve = 0;
    stPOSITIONRTF m_stDebut{nullptr, 0};
    stPOSITIONRTF m_stFin{nullptr, 0};
    int m_nVues = 0;
};

// The rectangles of a found range: from the portion that holds its first character to the
// portion that holds its last.
class CVisitGetRectSelection final : public IVisiteurPortionRtfLigne {
public:
    CVisitGetRectSelection(const stPOSITIONRTF& stDebut, const stPOSITIONRTF& stFin, IDestinationParseur* pDestination,
                           CTTableau<RECT>* pRectangles)
        : m_stDebut(stDebut), m_stFin(stFin), m_pDestination(pDestination), m_pRectangles(pRectangles) {
        if (m_pRectangles != nullptr) m_pRectangles->vLibere();
    }
    int bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) override;

private:
    void vAjouteRect(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion, LONG nDe, LONG nA);

    stPOSITIONRTF m_stDebut;
    stPOSITIONRTF m_stFin;
    IDestinationParseur* m_pDestination;
    CTTableau<RECT>* m_pRectangles;
    int m_bCommence = 0;
};

class CVisitCreeTabInterface final : public IVisiteurPortionRtfLigne {
public:
    CVisitCreeTabInterface(CTTableauPtr<IElementParseur>* pElements, IDestinationParseur* pDestination,
                           LONG nOrigineX, LONG nOrigineY, LONG nHauteur)
        : m_pElements(pElements), m_pDestination(pDestination), m_nOrigineX(nOrigineX), m_nOrigineY(nOrigineY),
          m_nHauteur(nHauteur) {}
    int bVisite(CLigneRtfRendu* pLigne, STPortionElementRtf* pPortion) override;

private:
    CTTableauPtr<IElementParseur>* m_pElements;
    IDestinationParseur* m_pDestination;
    LONG m_nOrigineX;
    LONG m_nOrigineY;
    LONG m_nHauteur; // 0 or less: no limit
};

// The selection of a found range in a layout: the array is emptied, then filled when the
// range is not empty and the layout has a destination.
void vRectanglesSelectionRTF(CMiseEnPageRtf& clMiseEnPage, const stPOSITIONRTF& stDebut, const stPOSITIONRTF& stFin,
                             CTTableau<RECT>* pRectangles);
