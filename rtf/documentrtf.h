// The logical RTF document: what an RTF text becomes once read, an ordered array of
// reference-counted elements (rtf/elemlogiquertf.h) with page size and margins in twips
// and a cache of the painting component's font objects, one per distinct logical font.
//
//   CDocumentRTF clDoc;                        // 12240 x 15840, margins 1800 1800 1440 1440
//   clDoc.vAjoute(new CElemLogiqueRTF_Texte(&clDoc));  // the document takes the reference
//   CXYString<char16_t> s;
//   clDoc.vGetTexteBrut(&s);                   // line ends as CR LF
#pragma once
#include <cstdint>

#include "foundation/tableau.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "rtf/arenertf.h"
#include "rtf/cachepolice.h"
#include "platform/paint/peinture.h"
#include "rtf/elemlogiquertf.h"

class CDocumentRTF : public CTTableauPtr<CElemLogiqueRTF> {
public:
    static constexpr DWORD kPageTailleDonnee = 1; // page-settings flags
    static constexpr DWORD kPageMargesDonnees = 2;

    CDocumentRTF() : CTTableauPtr<CElemLogiqueRTF>(20), m_nIdentifiant(nNouvelIdentifiant()) {}
    CDocumentRTF(const CDocumentRTF&) = delete;
    CDocumentRTF& operator=(const CDocumentRTF&) = delete;
    // Gives back the reference held on each element.
    ~CDocumentRTF() override;

    // Appends an element with the reference the caller gives; null is ignored, and an
    // element that finds no room is released.
    void vAjouteElement(CElemLogiqueRTF* pElement);
    // Releases every element and empties the array.
    void vVideElements();

    // The font object for a logical font, made by the painter on first use and kept for the
    // document's life (not a new reference); null without a painter or when none is made.
    IPolice* pGetPolice(IPeintre* pPeintre, const LOGFONTW* pFont);
    // The plain text of the whole model: "\n" becomes "\r\n", and a lone "\n" element at the
    // start or the end adds nothing.
    void vGetTexteBrut(CXYString<char16_t>* pSortie);

    CHashTableFont& clGetCachePolices() { return m_clPolices; }
    // Where a builder places the elements and cells it makes for this document.
    CAreneRTF* pGetArene() { return &m_clArene; }
    // Unique for the process: no two documents ever share it, even at one address.
    uint64_t nGetIdentifiant() const { return m_nIdentifiant; }

private:
    static uint64_t nNouvelIdentifiant();

    CHashTableFont m_clPolices;
    CAreneRTF m_clArene;
    const uint64_t m_nIdentifiant;

public:
    DWORD m_dwReglagesPage = 0;
    LONG m_nLargeurPage = 12240;
    LONG m_nHauteurPage = 15840;
    LONG m_nMargeGauche = 1800;
    LONG m_nMargeDroite = 1800;
    LONG m_nMargeHaut = 1440;
    LONG m_nMargeBas = 1440;
};

// The plain-text rule over any element array (the document's, or a table cell's contents).
void vTexteBrutElementsRTF(const CTTableauPtr<CElemLogiqueRTF>& tabElements, CXYString<char16_t>* pSortie);
