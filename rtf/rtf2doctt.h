// RTF poured into a word-processing document. The word-processing module asks for a parser
// over an RTF text and a converter, and hands its own document to the converter:
//
//   auto* pParseur = new CParseurRtf2DocTT(pszRTF, nOctets);
//   IParseurRtf2DocTT* p = pParseur;
//   p->vAddRef();                              // the parser is born with no reference
//   auto* pConv = new CConvertisseurRtf2DocTT; // born with one reference
//   pConv->bConvertit(p, pDocument, &clErreur);
//   pConv->vRelease();
//   p->vRelease();
//
// The parser reads the RTF into the logical model, adding a paragraph mark after each
// paragraph's content and keeping them in reading order (table cells included); the
// generation walks the model and creates paragraphs, runs, breaks, tabulations, pictures,
// bookmarks and tables in the document through the document-model interfaces.
#pragma once
#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/parseurrtf.h"
#include "rtf/parseurvisiteur.h"

class CXError;
class IDocTexteMDL;

// Add-reference and release of the parser's count, then the version (1).
class IParseurRtf2DocTT {
public:
    virtual void vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual int nGetVersion() = 0;
    // Reads the RTF into the model (again: the earlier model and marks are dropped first).
    virtual BOOL bParse(CXError* pclErreur) = 0;
    // Writes the model into the target; FALSE with the reason in the error object.
    virtual BOOL bGenere(IDocTexteMDL* pCible, CXError* pclErreur) = 0;

protected:
    ~IParseurRtf2DocTT() = default;
};

class IConvertisseurRtf2DocTT : public IInterfaceAddRefRelease {
public:
    virtual LONG nGetVersion() = 0;
    // Parse, then, when it succeeded, generate.
    virtual BOOL bConvertit(IParseurRtf2DocTT* pParseur, IDocTexteMDL* pCible, CXError* pclErreur) = 0;

protected:
    ~IConvertisseurRtf2DocTT() = default;
};

class CConvertisseurRtf2DocTT final : public CImplInterfaceAddRefRelease<IConvertisseurRtf2DocTT> {
public:
    CConvertisseurRtf2DocTT() = default;
    LONG nGetVersion() override { return 1; }
    BOOL bConvertit(IParseurRtf2DocTT* pParseur, IDocTexteMDL* pCible, CXError* pclErreur) override;
};

using CTableauMarquesRTF = CTTableauPtr_dwRelease<CElemLogiqueRTF_Paragraphe>;

class CParseurRtf2DocTT final : public CParseurRTF, public IParseurRtf2DocTT {
public:
    CParseurRtf2DocTT(const char* pszRTF, int nOctets) : CParseurRTF(pszRTF, nOctets) {}
    ~CParseurRtf2DocTT() override;

    // Both sides count on the parser's one count.
    void vAddRef() override { CParseurRTF::vAddRef(); }
    LONG vRelease() override { return CParseurRTF::vRelease(); }
    int nGetVersion() override { return 1; }

    // IParseur's read too starts again from an empty model and an empty mark list.
    using CParseurRTF::bParse;
    int bParse(IDestinationParseur* pDestination, SIZE* pTaille) override;
    BOOL bParse(CXError* pclErreur) override;
    BOOL bGenere(IDocTexteMDL* pCible, CXError* pclErreur) override;

    // This parser's visitor for its own model; reads into other documents (plain text) use
    // the plain builder.
    CParseurRtfVisteur* CreeVisiteur(CDocumentRTF* pDocument) override;

    const CTableauMarquesRTF& tabGetMarques() const { return m_tabMarques; }

private:
    CTableauMarquesRTF m_tabMarques{20}; // one reference each
};

// The builder of the conversion: page settings kept, a paragraph mark at each paragraph end.
class CParseurRtf2DocTTVisteur final : public CParseurRtfVisteur {
public:
    CParseurRtf2DocTTVisteur(CDocumentRTF* pDocument, CTableauMarquesRTF* pMarques)
        : CParseurRtfVisteur(pDocument), m_pMarques(pMarques) {}
    ~CParseurRtf2DocTTVisteur() override;

    int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) override;
    void vOnFinParagraphe() override;

private:
    int m_nParagraphes = 0;
    CElemLogiqueRTF_Paragraphe* m_pDerniereMarque = nullptr; // one reference of its own
    CTableauMarquesRTF* m_pMarques;                          // the parser's
};
