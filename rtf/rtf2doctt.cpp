/*
 * Converts RTF into a word-processing document in two steps, a parse into the logical model and a
 * generation from it. During the parse, the visitor made by CreeVisiteur stores page settings in
 * the model and adds a mark per paragraph to the parser's m_tabMarques. The generation applies the
 * page settings the RTF gave, then hands the model and the same marks to CVisiteurDocTT. Both
 * steps take the parser's lock, and the parse must come first.
 */
#include "rtf/rtf2doctt.h"

#include <cstring>
#include <new>

#include "foundation/xerror.h"
#include "platform/docmodel/docmodel.h"
#include "rtf/motclertf.h"
#include "rtf/visiteurdoctt.h"

namespace {

// The first page format of the document.
class CVisiteur_RechercheFormatPage final : public IVisiteurDocTexteMDL {
public:
    LONG nVisiteFormatPage(IDocFormatPageMDL* pFormat) override {
        // Keeps a borrowed pointer, with no reference added, for use only while the target
        // document lives.
        if (m_pFormat == nullptr) m_pFormat = pFormat;
        return VISITE_ARRETE;
    }
    IDocFormatPageMDL* m_pFormat = nullptr;
};

} // namespace

// ---- Converter

BOOL CConvertisseurRtf2DocTT::bConvertit(IParseurRtf2DocTT* pParseur, IDocTexteMDL* pCible, CXError* pclErreur) {
    if (pParseur == nullptr) return FALSE;
    if (!pParseur->bParse(pclErreur)) return FALSE;
    return pParseur->bGenere(pCible, pclErreur);
}

// ---- Parser

CParseurRtf2DocTT::~CParseurRtf2DocTT() { m_tabMarques.vReleaseTout(); }

// Marks from a read into another document would mix with the model's in m_tabMarques, hence the
// test. The result is null when memory runs out.
CParseurRtfVisteur* CParseurRtf2DocTT::CreeVisiteur(CDocumentRTF* pDocument) {
    if (pDocument != &clGetModele()) return CParseurRTF::CreeVisiteur(pDocument);
    return new (std::nothrow) CParseurRtf2DocTTVisteur(pDocument, &m_tabMarques);
}

int CParseurRtf2DocTT::bParse(IDestinationParseur* pDestination, SIZE* pTaille) {
    std::lock_guard<std::recursive_mutex> v(clGetVerrou());
    // Marks of an earlier read would no longer match the model read again.
    m_tabMarques.vReleaseTout();
    CDocumentRTF& clModele = clGetModele();
    // A fresh document supplies the default page values, so that sizes and margins from an earlier
    // read do not survive into this one.
    const CDocumentRTF clDefaut;
    // Without this, bGenere would apply page settings that the text now read does not contain.
    clModele.m_dwReglagesPage = 0;
    clModele.m_nLargeurPage = clDefaut.m_nLargeurPage;
    clModele.m_nHauteurPage = clDefaut.m_nHauteurPage;
    clModele.m_nMargeGauche = clDefaut.m_nMargeGauche;
    clModele.m_nMargeDroite = clDefaut.m_nMargeDroite;
    clModele.m_nMargeHaut = clDefaut.m_nMargeHaut;
    clModele.m_nMargeBas = clDefaut.m_nMargeBas;
    return CParseurRTF::bParse(pDestination, pTaille);
}

// The two null arguments select the overload above, which clears the marks and resets the page
// before reading.
BOOL CParseurRtf2DocTT::bParse(CXError*) { return bParse(nullptr, nullptr) != 0 ? TRUE : FALSE; }

BOOL CParseurRtf2DocTT::bGenere(IDocTexteMDL* pCible, CXError* pclErreur) {
    if (pCible == nullptr) return FALSE;
    if (!pCible->bPrepareEcriture(pclErreur)) return FALSE;
    std::lock_guard<std::recursive_mutex> v(clGetVerrou());
    CDocumentRTF& clModele = clGetModele();
    const DWORD dwReglages = clModele.m_dwReglagesPage;
    // When the RTF names neither size nor margins, the target keeps its own page format.
    if ((dwReglages & (CDocumentRTF::kPageTailleDonnee | CDocumentRTF::kPageMargesDonnees)) != 0) {
        CVisiteur_RechercheFormatPage clRecherche;
        pCible->nAccepte(&clRecherche);
        // A target that shows no page format loses only these settings; the content is still
        // generated.
        if (IDocFormatPageMDL* pFormat = clRecherche.m_pFormat) {
            if ((dwReglages & CDocumentRTF::kPageTailleDonnee) != 0) {
                // One of \paperw and \paperh is enough to set the flag; the other dimension then
                // comes from the model's default. A twip is 1/1440 inch, so 1440 twips are 25400
                // micrometres.
                const SIZE st{nTwipsVersMicrometres(clModele.m_nLargeurPage),
                              nTwipsVersMicrometres(clModele.m_nHauteurPage)};
                pFormat->vSetTaillePapier(&st);
            }
            if ((dwReglages & CDocumentRTF::kPageMargesDonnees) != 0) {
                // The RECT carries four distances from the page edges, not the corners of a
                // rectangle.
                const RECT st{nTwipsVersMicrometres(clModele.m_nMargeGauche),
                              nTwipsVersMicrometres(clModele.m_nMargeHaut),
                              nTwipsVersMicrometres(clModele.m_nMargeDroite),
                              nTwipsVersMicrometres(clModele.m_nMargeBas)};
                pFormat->vSetMarges(&st);
            }
        }
    }
    CVisiteurDocTT clEmetteur(pCible, &m_tabMarques);
    return clEmetteur.bGenere(clModele, pclErreur) ? TRUE : FALSE;
}

// ---- Parse visitor

CParseurRtf2DocTTVisteur::~CParseurRtf2DocTTVisteur() {
    if (m_pDerniereMarque != nullptr) m_pDerniereMarque->dwRelease();
}

// Catches the page words met in text mode, then passes every word on to the base visitor.
// \margl720 stores 720 in m_nMargeGauche and sets kPageMargesDonnees; a word without a number
// takes its default from the keyword table.
int CParseurRtf2DocTTVisteur::nMotControle(const char* pszMot, int nParametre, int bAvecParametre) {
    if (pszMot != nullptr && bModeTexte()) {
        struct stREGLAGE {
            int nMot;
            LONG CDocumentRTF::*pChamp;
            DWORD dwDrapeau;
        };
        static constexpr stREGLAGE kReglages[] = {
            {kMotCle_paperh, &CDocumentRTF::m_nHauteurPage, CDocumentRTF::kPageTailleDonnee},
            {kMotCle_paperw, &CDocumentRTF::m_nLargeurPage, CDocumentRTF::kPageTailleDonnee},
            {kMotCle_margl, &CDocumentRTF::m_nMargeGauche, CDocumentRTF::kPageMargesDonnees},
            {kMotCle_margr, &CDocumentRTF::m_nMargeDroite, CDocumentRTF::kPageMargesDonnees},
            {kMotCle_margt, &CDocumentRTF::m_nMargeHaut, CDocumentRTF::kPageMargesDonnees},
            {kMotCle_margb, &CDocumentRTF::m_nMargeBas, CDocumentRTF::kPageMargesDonnees},
        };
        for (const stREGLAGE& r : kReglages) {
            if (std::strcmp(pszMot, gstMotCleRTF[r.nMot].szNom) != 0) continue;
            CDocumentRTF* pDoc = pGetDocument();
            pDoc->*r.pChamp = bAvecParametre ? nParametre : nDefautMotCleRTF(r.nMot);
            pDoc->m_dwReglagesPage |= r.dwDrapeau;
            break;
        }
    }
    return CParseurRtfVisteur::nMotControle(pszMot, nParametre, bAvecParametre);
}

// Pending text is turned into an element first, so that the mark lands after its paragraph's
// content. If the mark cannot be allocated, the paragraph goes without one.
void CParseurRtf2DocTTVisteur::vOnFinParagraphe() {
    vCreeElementTexte();
    auto* p = new (std::nothrow) CElemLogiqueRTF_Paragraphe(pGetDocument(), m_nParagraphes);
    if (p == nullptr) return;
    // The count stops at its maximum, since going past it would be signed overflow. The first mark
    // gets number 0.
    if (m_nParagraphes < 0x7FFFFFFF) m_nParagraphes++;
    // Born with two references: the list's and the model's.
    const int n = m_pMarques->nGetNombre();
    m_pMarques->vAjoute(p);
    // An unchanged count means the list did not take the mark, so the reference meant for it is
    // given back here.
    if (m_pMarques->nGetNombre() == n) p->dwRelease();
    // A third reference, for m_pDerniereMarque, taken before the previous mark is let go; the
    // destructor releases the last one.
    p->nAddRef();
    if (m_pDerniereMarque != nullptr) m_pDerniereMarque->dwRelease();
    m_pDerniereMarque = p;
    vAppliqueFormatParagraphe(p);
    // The mark ends its paragraph: the space after is its own (runs leave it at 0).
    const stETATCARACTEREHTML& e = m_stCar;
    p->vSetEspacement(e.nInterligneEmis, e.bInterligneMultipleEmis, e.nEspaceAvantEmis, e.nEspaceApresEmis);
    // The mark joins the model last, once its format and spacing are set.
    vAjouteElement(p);
}
