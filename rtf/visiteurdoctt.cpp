/*
 * Replays the logical elements of an RTF text, in order, as insertions into a word-processing
 * document. bGenere makes a first mark step, then bParcourt hands each element to the method for
 * its kind; for a table row, bLigne finds or opens the table and bRemplitLigne adds the row and
 * calls bParcourt again on each cell's contents. The methods share one cursor: the current
 * paragraph, the element to insert after, the index of the current mark and a flag for a paragraph
 * still to be created. Content methods first call vQuitteTableau, then bAssureParagraphe, and only
 * then insert. Failing to get a paragraph or a table stops the walk with an error, while other
 * failed insertions just drop that element.
 */
#include "rtf/visiteurdoctt.h"

#include <cstdlib>
#include <new>

#include "foundation/couleur.h"
#include "foundation/records.h"
#include "foundation/tstring.h"
#include "foundation/xerror.h"
#include "rtf/police.h"
#include "rtf/tablelogiquertf.h"

namespace {

// The only message that carries a paragraph number; vErreur picks its argument list by this value.
constexpr DWORD kMessageParagraphe = 9225;
constexpr DWORD kMessageTableau = 9284;
constexpr LONG kEtatErreur = 2;

// Flow insertions.
constexpr int kInsereTexte = 1;
constexpr int kInsereTabulation = 2;
constexpr int kInsereSautPage = 3;
constexpr int kInsereSautLigne = 4;

// The first paragraph of the document.
class CVisiteur_RechercheParagraphe final : public IVisiteurDocTexteMDL {
public:
    // Stops at the first paragraph met, so m_pParagraphe stays null only when the walk meets none.
    LONG nVisiteParagraphe(IDocParagrapheMDL* p) override {
        if (m_pParagraphe == nullptr) m_pParagraphe = p;
        return VISITE_ARRETE;
    }
    IDocParagrapheMDL* m_pParagraphe = nullptr;
};

// The cell at an index of a row, and the first paragraph inside it.
class CVisiteur_RechercheParagrapheCellule final : public IVisiteurDocTexteMDL {
public:
    explicit CVisiteur_RechercheParagrapheCellule(int nVoulue) : m_nVoulue(nVoulue) {}
    // Counts the cells as they are met. With m_nVoulue = 2, cells 0 and 1 answer VISITE_SAUTE, and
    // cell 2 is kept and entered so that its paragraph can be found.
    LONG nVisiteCelluleTableau(IDocCelluleTableauMDL* p) override {
        const int n = m_nCellules++;
        if (n != m_nVoulue) return VISITE_SAUTE;
        m_pCellule = p;
        return VISITE_CONTINUE;
    }
    LONG nVisiteParagraphe(IDocParagrapheMDL* p) override {
        // A paragraph met before the wanted cell does not count. If the wanted cell has no
        // paragraph, m_pCellule is set and m_pParagraphe stays null, so the caller has to test
        // both.
        if (m_pCellule == nullptr) return VISITE_CONTINUE;
        if (m_pParagraphe == nullptr) m_pParagraphe = p;
        return VISITE_ARRETE;
    }
    int m_nVoulue;
    int m_nCellules = 0;
    IDocCelluleTableauMDL* m_pCellule = nullptr;
    IDocParagrapheMDL* m_pParagraphe = nullptr;
};

void vLibere(IDocActionMDL* p) {
    if (p != nullptr) p->vRelease();
}

// The model's lengths are in twips, the document's in micrometres: an inch is 1440 of the former
// and 25400 of the latter.
LONG nMicrometres(LONG nTwips) { return nTwipsVersMicrometres(double(nTwips)); }

LONG nAbsolu(LONG n) {
    // Widened to 64 bits before the sign change, because -2147483648 has no positive 32-bit
    // counterpart; it comes out as 2147483647.
    const int64_t v = n < 0 ? -int64_t(n) : int64_t(n);
    return LONG(v > 0x7FFFFFFF ? 0x7FFFFFFF : v);
}

// The model's paragraph alignment (PFA_*) as the document's; -1 for no known value.
LONG nAlignementDoc(WORD w) {
    switch (w) {
    case PFA_LEFT: return ALIGNEMENT_GAUCHE_DOC;
    case PFA_RIGHT: return ALIGNEMENT_DROITE_DOC;
    case PFA_CENTER: return ALIGNEMENT_CENTRE_DOC;
    case PFA_JUSTIFY: return ALIGNEMENT_JUSTIFIE_DOC;
    default: return -1;
    }
}

// Adds the message and then sets the error state. A null pclErreur is accepted: the caller still
// returns false, only without a message.
void vErreur(CXError* pclErreur, DWORD nMessage, int nParagraphe) {
    if (pclErreur == nullptr) return;
    if (nMessage == kMessageParagraphe)
        pclErreur->vAjouteMessageEnTete(&gstDescripteurModule, nMessage, nParagraphe);
    else
        pclErreur->vAjouteMessageEnTete(&gstDescripteurModule, nMessage);
    pclErreur->vSetEtat(kEtatErreur);
}

} // namespace

// The marks are neither copied nor referenced: pMarques must not be null and must outlive this
// object.
CVisiteurDocTT::CVisiteurDocTT(IDocTexteMDL* pCible, const CTableauMarquesRTF* pMarques)
    : m_pCible(pCible), m_pMarques(pMarques) {
    if (m_pCible != nullptr) m_pCible->vAddRef();
}

CVisiteurDocTT::~CVisiteurDocTT() {
    if (m_pCible != nullptr) m_pCible->vRelease();
}

// Meant for one run per object: the mark index, the current paragraph and the bookmark table get
// their initial values at construction and are not reset here.
bool CVisiteurDocTT::bGenere(const CTTableauPtr<CElemLogiqueRTF>& tabElements, CXError* pclErreur) {
    if (m_pCible == nullptr) return false;
    if (!bMarque(pclErreur)) return false;
    // A paragraph still pending when the walk ends is not created. For a text followed by its
    // mark, the document gets one paragraph, not a second empty one.
    return bParcourt(tabElements, pclErreur, false);
}

// Null as long as no paragraph is current, so callers test it before inserting.
IDocFluxMDL* CVisiteurDocTT::pFlux() const { return m_pParagraphe != nullptr ? m_pParagraphe->pGetFlux() : nullptr; }

// Returns false as soon as one element fails, which also ends the outer walk when this one is
// filling a cell. bDansCellule is true only for the call made by bRemplitLigne.
bool CVisiteurDocTT::bParcourt(const CTTableauPtr<CElemLogiqueRTF>& tabElements, CXError* pclErreur,
                               bool bDansCellule) {
    const int n = tabElements.nGetNombre();
    for (int i = 0; i < n; i++) {
        CElemLogiqueRTF* p = tabElements.pElement(i);
        if (p == nullptr) continue;
        // The mark is handled before anything else the element may carry, so that content would
        // fall in the paragraph after the mark.
        if (p->pGetParagraphe() != nullptr && !bMarque(pclErreur)) return false;
        if (CElemLogiqueRTF_Image* pImage = p->pGetImage(); pImage != nullptr && !bImage(pImage, pclErreur))
            return false;
        if (p->pGetSautDePage() != nullptr) {
            vQuitteTableau();
            if (!bAssureParagraphe(true, pclErreur)) return false;
            vInsere(kInsereSautPage);
        }
        CElemLogiqueRTF_Table* pLigne = p->pGetTable();
        // Rows are never inside cells; one that were would open a table inside the table
        // being filled.
        if (pLigne != nullptr && (bDansCellule || pLigne->nGetNbCellules() <= 0)) continue;
        if (pLigne != nullptr && !bLigne(pLigne, pclErreur)) return false;
        if (CElemLogiqueRTF_Tabulation* pTab = p->pGetTabulation()) {
            vQuitteTableau();
            if (!bAssureParagraphe(true, pclErreur)) return false;
            for (int k = 0; k < pTab->nGetNbTabulations(); k++) vInsere(kInsereTabulation);
        }
        if (CElemLogiqueRTF_Texte* pTexte = p->pGetTexte(); pTexte != nullptr && !bTexte(pTexte, pclErreur))
            return false;
        if (CElemLogiqueRTF_Bookmark* pSignet = p->pGetBookmark(); pSignet != nullptr && !bSignet(pSignet, pclErreur))
            return false;
        // Filled only when some cell has contents: a row with none may open a table in bLigne but
        // adds no row to it.
        if (pLigne != nullptr && !m_bLigneVide && !bRemplitLigne(pLigne, pclErreur)) return false;
    }
    return true;
}

// Ends the current paragraph. One still pending is created first, so two marks in a row give an
// empty paragraph with its own format; then the index moves on and the next paragraph becomes
// pending. With the index at -1 from construction, the first call selects mark 0.
bool CVisiteurDocTT::bMarque(CXError* pclErreur) {
    vQuitteTableau();
    if (!bAssureParagraphe(false, pclErreur)) return false;
    if (m_nMarque < 0x7FFFFFFF) m_nMarque++;
    // Past the last mark too: what follows it is a paragraph of its own.
    if (m_nMarque > 0 || m_pMarques->nGetNombre() > 0) m_bNouveauParagraphe = true;
    return true;
}

void CVisiteurDocTT::vQuitteTableau() {
    // While m_pLigne is set, a row is being filled and the call does nothing, so text or marks
    // inside a cell cannot close the table around them. m_pAncre is left alone on closing: the
    // next bAssureParagraphe makes it the current paragraph.
    if (m_pTableau == nullptr || m_pLigne != nullptr) return;
    m_pTableau = nullptr;
    m_pLigne = nullptr;
    m_pCellule = nullptr;
    m_pLigneModele = nullptr;
    m_nLignes = m_nColonnes = 0;
    m_nCellule = -1;
    m_bLigneVide = false;
}

// Most properties are written only when their mask bit is set; the first-line and left indents are
// always written, as 0 when the bit is missing.
void CVisiteurDocTT::vFormatParagraphe(IDocParagrapheMDL* pParagraphe) {
    if (pParagraphe == nullptr || m_nMarque < 0 || m_nMarque >= m_pMarques->nGetNombre()) return;
    const CElemLogiqueRTF_Paragraphe* pMarque = m_pMarques->pElement(m_nMarque);
    IDocFormatParagrapheMDL* f = pParagraphe->pGetFormat();
    if (pMarque == nullptr || f == nullptr) return;
    const CElemLogiqueRTF_Paragraphe* pPrecedente = m_nMarque > 0 ? m_pMarques->pElement(m_nMarque - 1) : nullptr;
    const PARAFORMAT2& pf = pMarque->stGetFormatParagraphe();
    const CHARFORMAT2W& cf = pMarque->stGetFormatCaractere();

    // With PFM_OFFSETINDENT the value is relative to the previous mark's: 240 after a mark at 720
    // gives 960 twips. The first mark has no predecessor, so it keeps the plain value, or 0
    // without PFM_STARTINDENT. The sum is made in 64 bits so that two large indents cannot
    // overflow.
    int64_t nPremiere = (pf.dwMask & PFM_STARTINDENT) != 0 ? pf.dxStartIndent : 0;
    if ((pf.dwMask & PFM_OFFSETINDENT) != 0 && pPrecedente != nullptr)
        nPremiere = int64_t(pf.dxStartIndent) + pPrecedente->stGetFormatParagraphe().dxStartIndent;
    f->vSetRetraitPremiereLigne(nTwipsVersMicrometres(double(nPremiere)));
    f->vSetRetraitGauche(nMicrometres((pf.dwMask & PFM_OFFSET) != 0 ? pf.dxOffset : 0));
    if ((pf.dwMask & PFM_RIGHTINDENT) != 0) f->vSetRetraitDroit(nMicrometres(pf.dxRightIndent));
    if ((pf.dwMask & PFM_SPACEBEFORE) != 0) f->vSetEspaceAvant(nMicrometres(pf.dySpaceBefore));
    if ((pf.dwMask & PFM_SPACEAFTER) != 0) f->vSetEspaceApres(nMicrometres(pf.dySpaceAfter));

    if ((pf.dwMask & PFM_LINESPACING) != 0) {
        const LONG dy = pf.dyLineSpacing;
        int nRegle = pf.bLineSpacingRule;
        if (dy < 0) {
            // A negative spacing asks for exactly that height.
            f->vSetTypeInterligne(INTERLIGNE_EXACT_DOC);
            f->vSetInterligne(nMicrometres(nAbsolu(dy)));
            // No case has the value -1, so the switch below leaves the exact height just set
            // untouched.
            nRegle = -1;
        } else if (dy == 0 && (nRegle == 3 || nRegle == 4 || nRegle == 5)) {
            // A zero height or a zero multiple would leave no line, so these rules fall back to
            // single spacing.
            nRegle = 0;
        }
        switch (nRegle) {
        case 0:
            f->vSetTypeInterligne(INTERLIGNE_MULTIPLE_DOC);
            f->vSetInterligneMultiple(1.0f);
            break;
        case 1:
            f->vSetTypeInterligne(INTERLIGNE_MULTIPLE_DOC);
            f->vSetInterligneMultiple(1.5f);
            break;
        case 2:
            f->vSetTypeInterligne(INTERLIGNE_MULTIPLE_DOC);
            f->vSetInterligneMultiple(2.0f);
            break;
        case 3:
            f->vSetTypeInterligne(INTERLIGNE_AU_MOINS_DOC);
            f->vSetInterligne(nMicrometres(dy));
            break;
        case 4:
            f->vSetTypeInterligne(INTERLIGNE_EXACT_DOC);
            f->vSetInterligne(nMicrometres(dy));
            break;
        case 5:
            f->vSetTypeInterligne(INTERLIGNE_MULTIPLE_DOC);
            // Rule 5 counts in twentieths of a line: 30 gives 1.5 lines.
            f->vSetInterligneMultiple(float(dy / 20.0));
            break;
        default: break;
        }
    }
    if ((pf.dwMask & PFM_ALIGNMENT) != 0) {
        const LONG n = nAlignementDoc(pf.wAlignment);
        // A mark that claims an alignment but holds an unknown value, such as 0, is justified.
        // bTexte treats the same -1 differently and changes nothing.
        f->vSetAlignement(n >= 0 ? n : ALIGNEMENT_JUSTIFIE_DOC);
    }
    constexpr DWORD kFondParagraphe = 0x04000000;
    if ((cf.dwMask & kFondParagraphe) != 0 && (cf.dwEffects & kFondParagraphe) != 0) {
        if (IDocRemplissageMDL* pFond = f->pGetRemplissage()) {
            const DWORD clr = cf.crBackColor;
            pFond->vSetCouleur(&clr);
            pFond->vSetType(2);
        }
    }
}

// For paragraphs that already exist, namely a table's anchor and the first one of a cell: nothing
// is inserted, only the cursor moves. The format is that of the mark reached at this moment, so
// the index must be up to date before the call.
void CVisiteurDocTT::vDevientCourant(IDocParagrapheMDL* pParagraphe) {
    m_pParagraphe = pParagraphe;
    m_pInsertion = nullptr;
    m_bContenu = false;
    // It is new and empty: the pending paragraph is this one.
    m_bNouveauParagraphe = false;
    vFormatParagraphe(pParagraphe);
}

// Carries out the pending change of paragraph. With bContenu true, success guarantees a current
// paragraph; with false, only one already pending is created, and there may still be none.
bool CVisiteurDocTT::bAssureParagraphe(bool bContenu, CXError* pclErreur) {
    // The table has been closed, so its anchor takes over as the paragraph after it. Clearing
    // m_pAncre first makes this happen once per table.
    if (m_pTableau == nullptr && m_pAncre != nullptr) {
        IDocParagrapheMDL* pAncre = m_pAncre;
        m_pAncre = nullptr;
        vDevientCourant(pAncre);
    }
    if (m_pParagraphe == nullptr && bContenu) m_bNouveauParagraphe = true;
    if (!m_bNouveauParagraphe) return true;
    m_bNouveauParagraphe = false;
    IDocParagrapheMDL* pNouveau = nullptr;
    // The first paragraph is not inserted but looked up, so the target must already contain one;
    // without it the conversion fails with the paragraph message. Later ones are inserted relative
    // to the current paragraph.
    if (m_pParagraphe == nullptr) {
        CVisiteur_RechercheParagraphe clRecherche;
        m_pCible->nAccepte(&clRecherche);
        pNouveau = clRecherche.m_pParagraphe;
    } else if (IDocEditionMDL* pEdition = m_pCible->pGetEdition()) {
        vLibere(pEdition->pInsereParagraphe(m_pParagraphe, &pNouveau));
    }
    m_pParagraphe = pNouveau;
    m_pInsertion = nullptr;
    m_bContenu = false;
    if (pNouveau == nullptr) {
        // Numbered from 1 for the message: mark index 0 is paragraph 1. The 64-bit sum keeps the
        // capped index from overflowing.
        const int64_t nNumero = int64_t(m_nMarque) + 1;
        vErreur(pclErreur, kMessageParagraphe, int(nNumero > 0x7FFFFFFF ? 0x7FFFFFFF : nNumero));
        return false;
    }
    if (m_pMarques->nGetNombre() > 0) {
        vFormatParagraphe(pNouveau);
        if (IDocFluxMDL* pF = pNouveau->pGetFlux()) vLibere(pF->pAppliqueFormat());
    }
    return true;
}

// Inserts one element at m_pInsertion, which is null in a fresh paragraph, and makes it the new
// insertion point so that the next element follows it. On failure the cursor stays where it was
// and nothing is reported.
void CVisiteurDocTT::vInsere(int nGenre) {
    IDocFluxMDL* pF = pFlux();
    if (pF == nullptr) return;
    IDocElementFluxBase* pNouveau = nullptr;
    BOOL b = FALSE;
    switch (nGenre) {
    case kInsereTexte: {
        IDocElementFluxTexteMDL* pTexte = nullptr;
        b = pF->bInsereTexte(m_pInsertion, &pTexte);
        pNouveau = pTexte;
        break;
    }
    case kInsereTabulation: b = pF->bInsereTabulation(m_pInsertion, &pNouveau); break;
    case kInsereSautPage: b = pF->bInsereSautPage(m_pInsertion, &pNouveau); break;
    case kInsereSautLigne: b = pF->bInsereSautLigne(m_pInsertion, &pNouveau); break;
    default: return;
    }
    if (b && pNouveau != nullptr) {
        m_pInsertion = pNouveau;
        m_bContenu = true;
    }
}

// A picture that cannot be saved or inserted is left out and the conversion goes on; only a
// missing paragraph returns false. The paragraph is ensured first, so it exists even when the
// picture is dropped.
bool CVisiteurDocTT::bImage(CElemLogiqueRTF_Image* pElement, CXError* pclErreur) {
    vQuitteTableau();
    if (!bAssureParagraphe(true, pclErreur)) return false;
    // Bytes the painting module refused leave no picture object: nothing to insert.
    IImage* pImage = pElement->pGetObjetImage();
    if (pImage == nullptr) return true;
    CSimpleBuffer clOctets;
    stPARAMIMAGE stParam;
    stParam.nFormat = pImage->nGetFormatSauvegarde(1, 1);
    const bool bSauve = pImage->bSauve(&clOctets, &stParam, nullptr) != FALSE && clOctets.nGetTaille() > 0;
    // The reference is given up as soon as the bytes are saved, before the early return, so every
    // path releases it.
    pImage->vRelease();
    if (!bSauve) return true;
    IDocFluxMDL* pF = pFlux();
    if (pF == nullptr) return true;
    IDocPorteDessinMDL* pPorte = pF->pCreeDessin();
    if (pPorte == nullptr) return true;
    if (IDocDessinMDL* pDessin = pPorte->pGetDessin()) {
        const CXYBuffer clDonnees(clOctets.pGetDonnees(), clOctets.nGetTaille());
        pDessin->vSetDonnees(&clDonnees);
        pDessin->vSetLargeur(nMicrometres(pElement->nGetLargeurBut()));
        pDessin->vSetHauteur(nMicrometres(pElement->nGetHauteurBut()));
        if (pF->bInsereDessin(m_pInsertion, pDessin)) m_bContenu = true;
    }
    // Released last, because pDessin was obtained from pPorte and is used up to the insertion.
    pPorte->vRelease();
    return true;
}

// Prepares the table for a row; bRemplitLigne adds the row itself. A row with as many cells as the
// open table has columns joins it, any other opens a new table: rows of 3, 3 and 2 cells give two
// tables.
bool CVisiteurDocTT::bLigne(CElemLogiqueRTF_Table* pLigne, CXError* pclErreur) {
    // A paragraph left pending by a mark is created now, empty, and can then serve as the anchor.
    if (!bAssureParagraphe(false, pclErreur)) return false;
    const int nCellules = pLigne->nGetNbCellules();
    if (m_pTableau != nullptr && nCellules == m_nColonnes) {
        if (m_nLignes < 0x7FFFFFFF) m_nLignes++;
    } else {
        vQuitteTableau();
        // The table goes just before its anchor: a paragraph that already has content is
        // kept before the table, and a new one after it is the anchor.
        if (m_pParagraphe != nullptr && m_bContenu) m_bNouveauParagraphe = true;
        // After a table with another column count, this makes the old anchor current again, and it
        // serves the new table too. The new table thus goes before the same paragraph, after the
        // previous table.
        if (!bAssureParagraphe(true, pclErreur)) return false;
        IDocParagrapheMDL* pAncre = m_pParagraphe;
        m_pTableau = nullptr;
        m_pLigne = nullptr;
        m_pCellule = nullptr;
        m_pLigneModele = nullptr;
        m_nLignes = 0;
        m_nCellule = -1;
        m_bLigneVide = false;
        m_nColonnes = nCellules;
        IDocTableauMDL* pTableau = nullptr;
        if (IDocEditionMDL* pEdition = m_pCible->pGetEdition())
            vLibere(pEdition->pInsereTableau(pAncre, m_nColonnes, 0, &pTableau));
        if (pTableau == nullptr) {
            m_nColonnes = 0;
            vErreur(pclErreur, kMessageTableau, 0);
            return false;
        }
        m_pTableau = pTableau;
        m_pAncre = pAncre;
        // Until a row is filled the anchor is current: what the next row asks for stays
        // after the table.
        m_pInsertion = nullptr;
        m_bContenu = false;
        m_nLignes = 1;
        // Column widths come only from the row that opens the table; vFormatCellule sets a width
        // on each cell of the later ones as well.
        if (IDocFormatTableauMDL* pFormat = pTableau->pGetFormat())
            for (int i = 0; i < nCellules; i++)
                if (const CCellLogiqueRTF* pCellule = pLigne->pGetCellule(i))
                    pFormat->vSetLargeurColonne(i, nMicrometres(pCellule->m_nLargeur));
    }
    bool bVide = true;
    for (int i = 0; i < nCellules && bVide; i++) {
        const CCellLogiqueRTF* pCellule = pLigne->pGetCellule(i);
        if (pCellule != nullptr && pCellule->m_tabContenu.nGetNombre() > 0) bVide = false;
    }
    m_bLigneVide = bVide;
    m_pLigneModele = pLigne;
    return true;
}

// Writes one run as text elements separated by line breaks, each with the run's whole character
// format. "ab\ncd" gives ab, a break and cd.
bool CVisiteurDocTT::bTexte(CElemLogiqueRTF_Texte* pElement, CXError* pclErreur) {
    vQuitteTableau();
    if (!bAssureParagraphe(true, pclErreur)) return false;
    CTString sTravail;
    const char16_t* psz = pElement->sGetTexteBrut(&sTravail);
    // A run that is empty or starts with a tab inserts nothing and leaves the alignment alone;
    // bParcourt inserts tabs from the tabulation elements.
    if (psz == nullptr || psz[0] == 0 || psz[0] == u'\t') return true;
    if (psz[0] == u'\n' && psz[1] == 0) {
        vInsere(kInsereSautLigne);
        return true;
    }
    CDescPolice clPolice;
    pElement->vGetPolice(&clPolice);
    const CHARFORMAT2W& cf = pElement->stGetFormatCaractere();
    const DWORD clrTexte = (cf.dwMask & CFM_COLOR) != 0 ? DWORD(cf.crTextColor) : COULEUR_AUTO_DOC;
    const DWORD clrFond = DWORD(pElement->dwGetCouleurFond());
    const DWORD dwStyle = clPolice.m_dwStyle;
    const char16_t* pDebut = psz;
    for (bool bPremier = true;; bPremier = false) {
        const char16_t* pFin = pDebut;
        while (*pFin != 0 && *pFin != u'\n') pFin++;
        if (!bPremier) vInsere(kInsereSautLigne);
        // An empty piece (the run ends with a line break) makes no text element.
        if (pFin != pDebut && pFlux() != nullptr) {
            IDocElementFluxTexteMDL* pNouveau = nullptr;
            if (pFlux()->bInsereTexte(m_pInsertion, &pNouveau) && pNouveau != nullptr) {
                m_pInsertion = pNouveau;
                m_bContenu = true;
                IDocContenuTexteMDL* pContenu = pNouveau->pGetContenuTexte();
                // This reference is kept until the format is written and is released at the end of
                // the block.
                if (pContenu != nullptr) pContenu = pContenu->pAjouteReference();
                if (pContenu != nullptr) {
                    CXYString<char16_t> sMorceau;
                    sMorceau.nAffecteN(pDebut, int(pFin - pDebut));
                    vLibere(pContenu->pSetTexte(&sMorceau));
                }
                if (IDocFormatTexteMDL* f = pNouveau->pGetFormat()) {
                    f->vSetCouleurOuAuto(&clrTexte);
                    f->vSetCouleur(&clrTexte);
                    f->vSetCouleurFond(&clrFond);
                    f->vSetNomPolice(clPolice.m_szNom);
                    f->vSetTaille(double(clPolice.m_nTaille));
                    f->vSetGras((dwStyle & POLICE_GRAS) != 0 ? TRUE : FALSE);
                    f->vSetItalique((dwStyle & POLICE_ITALIQUE) != 0 ? TRUE : FALSE);
                    f->vSetSoulignement((dwStyle & POLICE_SOULIGNE) != 0 ? SOULIGNEMENT_SIMPLE_DOC
                                                                         : SOULIGNEMENT_AUCUN_DOC);
                    f->vSetBarre((dwStyle & POLICE_BARRE) != 0 ? TRUE : FALSE);
                    f->vSetPositionVerticale(0);
                }
                if (pContenu != nullptr) pContenu->vRelease();
            }
        }
        if (*pFin == 0) break;
        pDebut = pFin + 1;
    }
    // The last run of a paragraph decides its alignment.
    const LONG nAlignement = nAlignementDoc(WORD(pElement->nGetAlignement() & 0xFFFF));
    // The mark's alignment was written when the paragraph became current, so a known value here
    // replaces it and -1 keeps it.
    if (nAlignement >= 0 && m_pParagraphe != nullptr)
        if (IDocFormatParagrapheMDL* f = m_pParagraphe->pGetFormat()) f->vSetAlignement(nAlignement);
    return true;
}

// Start and end are paired by name: the start stores the identifier the document gave it, and the
// end looks it up to close the same bookmark. A marker counts as content, so a table that follows
// goes after this paragraph instead of just before it.
bool CVisiteurDocTT::bSignet(CElemLogiqueRTF_Bookmark* pSignet, CXError* pclErreur) {
    vQuitteTableau();
    if (!bAssureParagraphe(true, pclErreur)) return false;
    IDocFluxMDL* pF = pFlux();
    if (pF == nullptr) return true;
    const CXYString<char16_t>* psNom = pSignet->psGetNom();
    IDocElementFluxBase* pNouveau = nullptr;
    if (pSignet->bEstDebut()) {
        LONG nIdentifiant = 0;
        if (!pF->bInsereDebutSignet(m_pCible, m_pInsertion, psNom, &nIdentifiant, &pNouveau)) return true;
        m_tabSignets.bAjoute(*psNom, int(nIdentifiant));
    } else {
        // An end without its start has nothing to close.
        const int* pnIdentifiant = m_tabSignets.pCherche(*psNom);
        if (pnIdentifiant == nullptr) return true;
        if (!pF->bInsereFinSignet(m_pInsertion, *pnIdentifiant, &pNouveau)) return true;
    }
    if (pNouveau != nullptr) {
        m_pInsertion = pNouveau;
        m_bContenu = true;
    }
    return true;
}

void CVisiteurDocTT::vFormatCellule(IDocCelluleTableauMDL* pCellule, const CCellLogiqueRTF* pModele) {
    IDocFormatCelluleTableauMDL* f = pCellule->pGetFormat();
    if (f == nullptr) return;
    const CRTFCell& c = pModele->clCellule();
    f->vSetTypeLargeur(LARGEUR_ABSOLUE_DOC);
    f->vSetLargeur(nMicrometres(pModele->m_nLargeur));
    // Vertical alignment is written only when the format object reports version 3 or more. The
    // document's values are one above the model's, and a model value outside 0 to 2 is ignored.
    if (f->nGetVersion() >= 3) {
        switch (c.nAlignementVertical) {
        case 0: f->vSetAlignementVertical(1); break;
        case 1: f->vSetAlignementVertical(2); break;
        case 2: f->vSetAlignementVertical(3); break;
        default: break;
        }
    }
    const LONG clrFond = c.nGetCouleurFond();
    // -1 stands for no colour and leaves the cell's fill as it is.
    if (clrFond != -1) {
        if (IDocRemplissageMDL* pFond = f->pGetRemplissageFinal()) {
            const DWORD clr = DWORD(clrFond);
            pFond->vSetCouleur(&clr);
            pFond->vSetType(1);
        }
    }
    struct stCOTE {
        int nRtf;
        LONG nDoc;
    };
    static constexpr stCOTE kCotes[] = {{kCoteGaucheRTF, COTE_GAUCHE_DOC},
                                        {kCoteHautRTF, COTE_HAUT_DOC},
                                        {kCoteDroitRTF, COTE_DROIT_DOC},
                                        {kCoteBasRTF, COTE_BAS_DOC}};
    for (const stCOTE& s : kCotes) {
        const stBORDURERTF* pBord = c.pGetBordure(s.nRtf);
        if (pBord == nullptr) continue;
        int bSansTrait = 0;
        const LONG clr = c.nGetCouleurBordure(s.nRtf, &bSansTrait);
        // The line is drawn only for a side that has a colour and is not flagged as having no
        // line.
        if (clr != -1 && bSansTrait == 0) {
            if (IDocBordureMDL* pBordure = f->pGetBordureFinale(s.nDoc)) {
                const DWORD dw = DWORD(clr);
                pBordure->vSetCouleur(&dw);
                pBordure->vSetEpaisseur(35);
                LONG nStyle = 2;
                if (pBord->nStyle == kBordurePointsRTF)
                    nStyle = 5;
                else if (pBord->nStyle == kBordureTiretPointRTF)
                    nStyle = 7;
                pBordure->vSetStyle(nStyle);
            }
        }
        // Independent of the line: a side without a visible border still gets its inner margin.
        if (pBord->nEspacement > 0) {
            const LONG n = nMicrometres(pBord->nEspacement);
            switch (s.nDoc) {
            case COTE_GAUCHE_DOC: f->vSetMargeGauche(n); break;
            case COTE_HAUT_DOC: f->vSetMargeHaut(n); break;
            case COTE_DROIT_DOC: f->vSetMargeDroite(n); break;
            default: f->vSetMargeBas(n); break;
            }
        }
    }
}

// Moves the index past the marks of dropped contents. If a lost cell held two marks and this were
// not done, the text after the table would take formats two marks too early. Rows nested in the
// list are not searched, just as bParcourt passes over them.
void CVisiteurDocTT::vSauteMarques(const CTTableauPtr<CElemLogiqueRTF>& tabElements) {
    for (int i = 0; i < tabElements.nGetNombre(); i++) {
        CElemLogiqueRTF* p = tabElements.pElement(i);
        if (p != nullptr && p->pGetParagraphe() != nullptr && m_nMarque < 0x7FFFFFFF) m_nMarque++;
    }
}

// Adds one row and fills its cells from the model in order. A cell the new row does not offer
// loses its contents but not its marks, and the row carries on.
bool CVisiteurDocTT::bRemplitLigne(CElemLogiqueRTF_Table* pLigneModele, CXError* pclErreur) {
    // The table may have been closed since bLigne, if the same element also carried a tab, a text
    // or a bookmark.
    if (m_pTableau == nullptr) return true;
    IDocLignesTableauMDL* pLignes = m_pTableau->pGetLignes();
    IDocLigneTableauMDL* pLigne = nullptr;
    if (pLignes != nullptr) vLibere(pLignes->pAjouteLigne(&pLigne));
    const int nCellules = pLigneModele->nGetNbCellules();
    if (pLigne == nullptr) {
        // No row to fill: the cells' contents have nowhere to go.
        for (int i = 0; i < nCellules; i++)
            if (const CCellLogiqueRTF* pCellule = pLigneModele->pGetCellule(i)) vSauteMarques(pCellule->m_tabContenu);
        return true;
    }
    // From here until it is reset, this keeps vQuitteTableau from closing the table.
    m_pLigne = pLigne;
    m_nCellule = -1;
    m_pCellule = nullptr;
    if (IDocFormatLigneTableauMDL* f = pLigne->pGetFormat()) {
        // The sign is dropped: -300 and 300 both give an explicit height of 300 twips, and 0
        // leaves the height automatic.
        const LONG nHauteur = pLigneModele->stFormat().nHauteur != 0
                                  ? nMicrometres(nAbsolu(pLigneModele->stFormat().nHauteur))
                                  : 0;
        if (nHauteur != 0) {
            f->vSetRegleHauteur(HAUTEUR_EXPLICITE_DOC);
            f->vSetHauteur(nHauteur);
        } else {
            f->vSetRegleHauteur(HAUTEUR_AUTO_DOC);
        }
    }
    bool bSucces = true;
    for (int i = 0; i < nCellules && bSucces; i++) {
        // Advances even when the model has no cell here, so that the index still matches the
        // cell's place in the row.
        m_nCellule++;
        const CCellLogiqueRTF* pModele = pLigneModele->pGetCellule(i);
        if (pModele == nullptr) continue;
        CVisiteur_RechercheParagrapheCellule clRecherche(m_nCellule);
        pLigne->nAccepte(&clRecherche);
        if (clRecherche.m_pCellule == nullptr || clRecherche.m_pParagraphe == nullptr) {
            vSauteMarques(pModele->m_tabContenu);
            continue;
        }
        m_pCellule = clRecherche.m_pCellule;
        // Also cancels the paragraph left pending by the mark that ended the previous cell, which
        // would otherwise be created inside this one.
        vDevientCourant(clRecherche.m_pParagraphe);
        vFormatCellule(m_pCellule, pModele);
        bSucces = bParcourt(pModele->m_tabContenu, pclErreur, true);
    }
    // Done after a failure too, so the object is not left in a state where a row seems to be in
    // progress.
    m_pLigne = nullptr;
    m_pCellule = nullptr;
    m_nCellule = -1;
    // Back after the table: the next row joins it or goes after it, never into a cell.
    m_pParagraphe = m_pAncre;
    m_pInsertion = nullptr;
    // The last cell's final mark left a paragraph pending; the anchor already takes that place
    // after the table.
    m_bNouveauParagraphe = false;
    m_bContenu = false;
    return bSucces;
}
