// The display parsers that sibling modules use to show rich text (IParseur), and the RTF
// one: it keeps an 8-bit RTF text, reads it into the logical model with the table handler
// and the model builder, lays the model out for a destination and a width, and answers
// counts, heights, searches, drawing and the laid-out elements from that layout.
//
//   CParseurRTF* p = new CParseurRTF(pszRTF, nOctets);
//   p->vAddRef();                        // born with no reference
//   SIZE taille{400, 0};
//   p->bParse(pDestination, &taille);    // read, number and lay out for 400 units
//   p->vDessine(pDestination, &rc);
//   p->vRelease();
//
// A parser over a range of another's model (pCreeSousParseur) shares that parser's whole
// elements: it keeps one reference on it, so the elements' document outlives both, and it
// takes the same lock, so that two parsers never lay out one shared table row at once.
#pragma once
#include <cstdint>
#include <mutex>

#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/elementparseur.h"
#include "rtf/miseenpagertf.h"

class CParseurRtfVisteur;
class CXError;

// Answers its version (1) first, then add-reference and release. Sizes, widths, heights and
// rectangles are destination units; character positions count as the model counts them.
class IParseur {
public:
    virtual int nGetVersion() = 0;
    virtual void vAddRef() = 0;
    // Answers the remaining count; the last release destroys the parser.
    virtual LONG vRelease() = 0;
    // Reads the text and, with a destination, lays it out for the size's width; 0 when the
    // read fails.
    virtual int bParse(IDestinationParseur* pDestination, SIZE* pTaille) = 0;
    virtual int nGetNbElements() = 0;
    // With a new reference; null out of range or on an empty model.
    virtual IElementParseur* pGetElement(int nIndex) = 0;
    // The characters that fit above the size's height at the size's width.
    virtual int vnGetNbCaractRTF(IDestinationParseur* pDestination, SIZE* pTaille) = 0;
    virtual int nGetHauteur(IDestinationParseur* pDestination, int nLargeur) = 0;
    // The wanted occurrence of the request's text: 1 and its selection rectangles.
    virtual int bRechercheTexte(IDestinationParseur* pDestination, SIZE* pTaille, stRECHERCHETEXTE* pRecherche,
                                CTTableau<RECT>* pRectangles) = 0;
    virtual void vDessine(IDestinationParseur* pDestination, RECT* prc) = 0;
    virtual int nGetHauteurPremiereLigne() = 0;
    virtual void vSetTexte(CXYString<char16_t> sTexte) = 0;
    // Lays out again for another destination or size and drops the element list.
    virtual void vSetDestination(IDestinationParseur* pDestination, SIZE* pTaille) = 0;
    // A parser over characters nPremier to nDernier (inclusive, -1: to the end), with one
    // reference.
    virtual IParseur* pCreeSousParseur(int nPremier, int nDernier) = 0;
    virtual CXError* pGetErreur() = 0;

protected:
    ~IParseur() = default;
};

class CParseurRTF : public CQXUnknown, public IParseur {
public:
    CParseurRTF(const char* pszRTF, int nOctets);
    // Shares the string's block rather than copying it.
    explicit CParseurRTF(const CXYString<char>& sRTF);
    CParseurRTF(const CParseurRTF&) = delete;
    CParseurRTF& operator=(const CParseurRTF&) = delete;
    ~CParseurRTF() override;

    LONG dwRelease() override { return CQXUnknown::dwRelease(); }
    virtual void vSetCodePage1252(int b) { m_bCodePage1252 = b != 0 ? 1 : 0; }
    // The visitor of one read into the document; the derived parsers make their own.
    virtual CParseurRtfVisteur* CreeVisiteur(CDocumentRTF* pDocument);

    // IParseur.
    int nGetVersion() override { return 1; }
    void vAddRef() override { nAddRef(); }
    LONG vRelease() override { return dwRelease(); }
    int bParse(IDestinationParseur* pDestination, SIZE* pTaille) override;
    int nGetNbElements() override;
    IElementParseur* pGetElement(int nIndex) override;
    int vnGetNbCaractRTF(IDestinationParseur* pDestination, SIZE* pTaille) override;
    int nGetHauteur(IDestinationParseur* pDestination, int nLargeur) override;
    int bRechercheTexte(IDestinationParseur* pDestination, SIZE* pTaille, stRECHERCHETEXTE* pRecherche,
                        CTTableau<RECT>* pRectangles) override;
    void vDessine(IDestinationParseur* pDestination, RECT* prc) override;
    int nGetHauteurPremiereLigne() override;
    void vSetTexte(CXYString<char16_t>) override {}
    void vSetDestination(IDestinationParseur* pDestination, SIZE* pTaille) override;
    IParseur* pCreeSousParseur(int nPremier, int nDernier) override;
    CXError* pGetErreur() override { return nullptr; }

    // The characters to keep (the factory sets them before the parse).
    void vSetPlage(int nPremier, int nDernier) {
        m_nPremier = nPremier;
        m_nDernier = nDernier;
    }
    // One read of the text into the target, added to what it holds.
    int bParseDocument(CDocumentRTF* pCible);
    // Every element's position: the running sum of the characters before it.
    void vNumeroteCaracteres();
    // The text's plain text (line ends CR LF) into out; 0, out untouched, when the read fails.
    int bGetTexteBrut(CXYString<char16_t>* pSortie);

    CDocumentRTF& clGetModele() { return m_clModele; }
    std::recursive_mutex& clGetVerrou() { return *m_pVerrou; }
    // The bytes read, and their release once a one-shot conversion is done with them.
    const CXYString<char>& sGetRTF() const { return m_sRTF; }
    void vLibereRTF() { m_sRTF.vVide(); }

    // Characters f to l (inclusive, -1: to the end) of the source's elements into the target:
    // elements inside the range are shared, those it cuts are sliced. Elements keep their
    // position in the source's text. bRattache gives shared elements the target document
    // (the source goes away); otherwise they keep theirs.
    static void vCopiePlage(CDocumentRTF& clSource, CDocumentRTF& clCible, int f, int l, bool bRattache);

private:
    // The cached layout when it serves (destination, width), otherwise a temporary one.
    CMiseEnPageRtf* pMiseEnPagePour(IDestinationParseur* pDestination, int nLargeur, CMiseEnPageRtf& clTemporaire);
    void vMetEnCache(IDestinationParseur* pDestination, const SIZE& stTaille);
    // Shared rows keep their cells' layouts: after another layout of the family laid them
    // out, the cached layout is made again before it is read.
    void vRafraichitCache();
    void vMiseEnPage(CMiseEnPageRtf& cl, IDestinationParseur* pDestination, int nLargeur);
    void vLibereElements();
    void vConstruitElements();

    CXYString<char> m_sRTF;
    int m_nPremier = 0;
    int m_nDernier = -1;
    CDocumentRTF m_clModele;
    CMiseEnPageRtf m_clMiseEnPage;
    IDestinationParseur* m_pDestination = nullptr; // one reference
    int m_nLargeur = 0;
    int m_nHauteur = 0;
    CTTableauPtr<IElementParseur> m_tabElements{20}; // one reference each
    std::recursive_mutex m_clVerrou;
    int m_bCodePage1252 = 0;
    // The parser whose elements this one shares (one reference), and the lock of the family.
    CParseurRTF* m_pSource = nullptr;
    std::recursive_mutex* m_pVerrou;
    // Layouts made in the family (counted by its first parser), and the count when the
    // cached layout was made.
    uint64_t m_nMisesEnPage = 0;
    uint64_t m_nMiseEnPageCache = 0;
    bool m_bAvecLignes = false; // the model holds table rows
};
