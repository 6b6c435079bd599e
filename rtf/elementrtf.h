// The RTF display parser's laid-out elements: adapters over a placed portion (text, picture,
// page break, coloured tabulation) and over a table cell's frame. Each copies what its
// rectangle needs (the portion, the line's measures, the cell record), so that it stays
// readable after the layout that made it is gone, and holds a reference on its element.
// Born with count 0: whoever keeps one adds the first reference with vAddRef.
#pragma once
#include "foundation/refcount.h"
#include "foundation/tstring.h"
#include "rtf/cellulertf.h"
#include "rtf/elementparseur.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/miseenpagertf.h"

// Base of the adapters over a placed portion. The typed getters all answer null here, and a
// derived class overrides the one for the side it implements, so a caller learns the kind of
// element by testing the pointers. Counting goes through CQXUnknown, to which vAddRef and vRelease
// forward.
class CElementRTF : public CQXUnknown, public IElementParseur {
public:
    CElementRTF(const STPortionElementRtf& stPortion, const CLigneRtfRendu& clLigne, int nOrigineX, int nOrigineY);
    ~CElementRTF() override;

    int nGetVersion() override { return kVersion; }
    LONG vAddRef() override { return nAddRef(); }
    LONG vRelease() override { return dwRelease(); }
    void vGetRect(RECT* prc) override;
    IElementParseurTexte* pGetTexte() override { return nullptr; }
    IElementParseurImage* pGetImage() override { return nullptr; }
    IElementParseurCadre* pGetCadre() override { return nullptr; }
    IElementParseurTab* pGetTab() override { return nullptr; }
    IElementParseurPolygone* pGetPolygone() override { return nullptr; }
    int bEstSautDePage() override { return 0; }
    void vGetPlageCaract(stPLAGECARACT* pPlage) override;

    const STPortionElementRtf& stGetPortion() const { return m_stPortion; }

protected:
    STPortionElementRtf m_stPortion; // its element holds one reference
    // Held by value, so vGetRect does not need the CLigneRtfRendu given to the constructor to be
    // still alive.
    stLIGNERECTRTF m_stLigne;
    int m_nOrigineX;
    int m_nOrigineY;
};

class CElementRTFTexte final : public CElementRTF, public IElementParseurTexte {
public:
    CElementRTFTexte(const STPortionElementRtf& stPortion, const CLigneRtfRendu& clLigne, int nOrigineX,
                     int nOrigineY, CElemLogiqueRTF_Texte* pTexte);

    IElementParseurTexte* pGetTexte() override { return this; }
    // The pointer leads into this adapter's own string, so it is good only while the adapter is
    // held.
    const char16_t* psGetTexte() override { return m_sTexte.pszGet(); }
    // An element without a text colour answers -1, which the cast turns into 0xFFFFFFFF; a caller
    // must test for that value before using the result as a colour. The background colour below
    // follows the same rule.
    DWORD dwGetCouleurTexte() override { return static_cast<DWORD>(m_pTexte->dwGetCouleurTexte()); }
    DWORD dwGetCouleurFond() override { return static_cast<DWORD>(m_pTexte->dwGetCouleurFond()); }
    void vGetPolice(CDescPolice* pPolice) override { m_pTexte->vGetPolice(pPolice); }
    // Null means that no per-character widths are offered, so a caller cannot index the result
    // without testing it.
    const int* pGetLargeursCaract() override { return nullptr; }
    IObjet* vDessineTexte(IDestinationParseur* pDestination, int* pnAscendante) override {
        return m_pTexte->pGetTexteDessin(pDestination, m_sTexte.pszGet(), pnAscendante);
    }

private:
    CTString m_sTexte;
    // Takes no reference of its own: the one held through m_stPortion keeps the element alive, so
    // both must name the same element.
    CElemLogiqueRTF_Texte* m_pTexte; // the portion's element
};

// IElementParseur::pGetImage and IElementParseurImage::pGetImage share a name: each is
// answered in a base of its own under another name.
class CElementRTFAvecImage : public CElementRTF {
public:
    using CElementRTF::CElementRTF;
    // Final, so that a derived class answers through pGetCoteImage. A class inheriting both
    // interfaces could not give two different bodies to functions that differ only in return type.
    IElementParseurImage* pGetImage() final { return pGetCoteImage(); }

protected:
    virtual IElementParseurImage* pGetCoteImage() = 0;
};

// The picture half of the same split: its pGetImage yields the picture object, where the one in
// CElementRTFAvecImage yields the interface that describes it.
class CCoteImageRTF : public IElementParseurImage {
public:
    IImage* pGetImage() final { return pGetObjetImage(); }

protected:
    virtual IImage* pGetObjetImage() = 0;
    // Protected, so outside code cannot delete an element through its picture side; its life is
    // governed by the reference count.
    ~CCoteImageRTF() = default;
};

class CElementRTFImage final : public CElementRTFAvecImage, public CCoteImageRTF {
public:
    CElementRTFImage(const STPortionElementRtf& stPortion, const CLigneRtfRendu& clLigne, int nOrigineX,
                     int nOrigineY, CElemLogiqueRTF_Image* pImage)
        : CElementRTFAvecImage(stPortion, clLigne, nOrigineX, nOrigineY), m_pImage(pImage) {}

    void vGetDonnees(CSimpleBuffer* pSortie) override { m_pImage->vGetDonnees(pSortie); }
    const char16_t* psGetNom() override { return nullptr; }
    void vGetRectSource(RECT* prc) override;
    void vGetPlageSource(int64_t* pnPosition, int* pnLongueur) override;

protected:
    IElementParseurImage* pGetCoteImage() override { return this; }
    // The element adds a reference before handing its picture out, so whoever calls
    // IElementParseurImage::pGetImage must release the result. It is null when no picture could be
    // loaded.
    IImage* pGetObjetImage() override { return m_pImage->pGetObjetImage(); }

private:
    // Stored without adding a reference; the portion held by the base keeps the element in place
    // for as long as this adapter lives.
    CElemLogiqueRTF_Image* m_pImage;
};

// Differs from the base in one answer. It has no typed side, so a caller must ask bEstSautDePage,
// since every typed getter returns null.
class CElementRTFSautDePage final : public CElementRTF {
public:
    using CElementRTF::CElementRTF;
    int bEstSautDePage() override { return 1; }
};

class CIElementRTFTab final : public CElementRTF, public IElementParseurTab {
public:
    CIElementRTFTab(const STPortionElementRtf& stPortion, const CLigneRtfRendu& clLigne, int nOrigineX, int nOrigineY,
                    CElemLogiqueRTF_Tabulation* pTab)
        : CElementRTF(stPortion, clLigne, nOrigineX, nOrigineY), m_pTab(pTab) {}

    IElementParseurTab* pGetTab() override { return this; }
    // As for text, 0xFFFFFFFF stands for a tabulation that has no background colour.
    DWORD dwGetCouleurFond() override { return static_cast<DWORD>(m_pTab->dwGetCouleurFond()); }

private:
    // Uncounted, and kept valid by the reference in m_stPortion.
    CElemLogiqueRTF_Tabulation* m_pTab;
};

// A table cell's frame; it holds a copy of the cell's record.
class CIElementRTFCadre final : public CQXUnknown, public IElementParseur, public IElementParseurCadre {
public:
    // Both arguments are copied, so the table may be laid out again or freed while a frame is
    // still held.
    CIElementRTFCadre(const CRTFCell& clCellule, const RECT& rc) : m_clCellule(clCellule), m_rc(rc) {}

    int nGetVersion() override { return kVersion; }
    LONG vAddRef() override { return nAddRef(); }
    LONG vRelease() override { return dwRelease(); }
    void vGetRect(RECT* prc) override {
        if (prc != nullptr) *prc = m_rc;
    }
    IElementParseurTexte* pGetTexte() override { return nullptr; }
    IElementParseurImage* pGetImage() override { return nullptr; }
    IElementParseurCadre* pGetCadre() override { return this; }
    IElementParseurTab* pGetTab() override { return nullptr; }
    IElementParseurPolygone* pGetPolygone() override { return nullptr; }
    int bEstSautDePage() override { return 0; }
    void vGetPlageCaract(stPLAGECARACT* pPlage) override {
        // A frame covers no characters of the text: position -1 with a length of 0, which a caller
        // must not take for a real range.
        if (pPlage != nullptr) *pPlage = {-1, 0};
    }

    DWORD dwGetCouleurFond() override;
    int bBorduresEgales() override { return m_clCellule.bBorduresEgales(); }
    int nGetLargeurBordure(int nCote) override;
    DWORD dwGetCouleurBordure(int nCote) override;
    int nGetValeurSupplementaire() override { return 0; }

private:
    CRTFCell m_clCellule;
    RECT m_rc;
};
