// Layout steps, drawing and interface elements of the element kinds that place something.
// Text runs and tabulations are not measured yet: a run places itself whole with no size,
// draws nothing and is never found.
#include "rtf/destinationrtf.h"
#include "rtf/elemlogiquertf.h"

eMISEENPAGE CElemLogiqueRTF_Texte::nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                               int* pnConsomme) {
    if (pTaille != nullptr) *pTaille = {0, 0, 0};
    if (pnConsomme != nullptr) {
        int nDebut;
        *pnConsomme = nBorneRange(pContexte != nullptr ? pContexte->nPremier : 0, -1, &nDebut);
    }
    return kMepFini;
}

void CElemLogiqueRTF_Texte::vDessinePortionRtf(IDestinationParseur*, const RECT&, int, int) {}

int CElemLogiqueRTF_Texte::bRechercheTexte(stRECHERCHETEXTE*, stPOSITIONRTF*, stPOSITIONRTF*) { return 0; }

IElementParseur* CElemLogiqueRTF_Texte::pCreeElementParseur(STPortionElementRtf*, CLigneRtfRendu*,
                                                            IDestinationParseur*, int, int) {
    return nullptr;
}

eMISEENPAGE CElemLogiqueRTF_Tabulation::nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                                    int* pnConsomme) {
    return CElemLogiqueRTF_Texte::nMiseEnPage(pContexte, pTaille, pnConsomme);
}

void CElemLogiqueRTF_Tabulation::vDessinePortionRtf(IDestinationParseur*, const RECT&, int, int) {}

// A page break ends its line and takes no room.
eMISEENPAGE CElemLogiqueRTF_SautDePage::nMiseEnPage(STContexteMiseEnPageRtf*, STTailleElementRtf* pTaille,
                                                    int* pnConsomme) {
    if (pTaille != nullptr) *pTaille = {0, 0, 0};
    if (pnConsomme != nullptr) *pnConsomme = 1;
    return kMepSautFini;
}

IElementParseur* CElemLogiqueRTF_SautDePage::pCreeElementParseur(STPortionElementRtf*, CLigneRtfRendu*,
                                                                 IDestinationParseur*, int, int) {
    return nullptr;
}

// A picture takes its goal size, one unit taller; it stays on a line too narrow for it and
// a new line follows.
eMISEENPAGE CElemLogiqueRTF_Image::nMiseEnPage(STContexteMiseEnPageRtf* pContexte, STTailleElementRtf* pTaille,
                                               int* pnConsomme) {
    if (pnConsomme != nullptr) *pnConsomme = 0;
    STTailleElementRtf st{0, 0, 0};
    IDestinationParseur* pDestination = pContexte != nullptr ? pContexte->pDestination : nullptr;
    if (pDestination != nullptr) {
        st.nLargeur = pDestination->nTwipsVersUnites(m_nLargeurBut, 1);
        const int nHauteur = pDestination->nTwipsVersUnites(m_nHauteurBut, 0);
        st.nHauteur = nHauteur < 0x7FFFFFFF ? nHauteur + 1 : nHauteur;
    }
    if (pTaille != nullptr) *pTaille = st;
    return pContexte != nullptr && st.nLargeur > pContexte->nPlace ? kMepSautApres : kMepFini;
}

void CElemLogiqueRTF_Image::vDessinePortionRtf(IDestinationParseur*, const RECT&, int, int) {}

IElementParseur* CElemLogiqueRTF_Image::pCreeElementParseur(STPortionElementRtf*, CLigneRtfRendu*,
                                                            IDestinationParseur*, int, int) {
    return nullptr;
}
