// The process-wide sharing table of rendered HTML pages: for as long as some parser holds a
// reference, the sorted element list of one rendering, keyed by the HTML text and the layout
// size and told apart by destination and base path. A record lives exactly as long as
// references to it are held.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/xystring.h"
#include "rtf/destinationrtf.h"
#include "rtf/elementparseur.h"

class CElementParseurCache {
public:
    // A parser's hold on one record; the last release removes the record.
    class CEltCacheRef : public CAddRefRelease {
    public:
        CEltCacheRef(const CXYStringW& sCle, int nIndex) : m_sCle(sCle), m_nIndex(nIndex) {}
        ~CEltCacheRef() override;
        int nGetIndex() const { return m_nIndex; }
        const CXYStringW& sGetCle() const { return m_sCle; }

    private:
        friend class CElementParseurCache;
        CXYStringW m_sCle;
        int m_nIndex;
    };

    CElementParseurCache() = default;
    CElementParseurCache(const CElementParseurCache&) = delete;
    CElementParseurCache& operator=(const CElementParseurCache&) = delete;
    virtual ~CElementParseurCache();

    // The record of an equal destination and base path: its elements are appended to the copy
    // (one new reference each) and its first-line height given, and the answer is a reference
    // on it, all under the lock. Null when there is none.
    CEltCacheRef* pRecherche(const CXYStringW& sHTML, SIZE taille, IDestinationParseur* pDestination,
                             const CXYStringW& sBase, CTTableauPtr_vRelease<IElementParseur>* pCopie,
                             int* pnHauteurPremiere);
    // A new record that takes the elements (the list is left empty); then as pRecherche. Null
    // when the record cannot be stored.
    CEltCacheRef* pAjoute(CTTableauPtr_vRelease<IElementParseur>& tabElements, int nHauteurPremiere,
                          const CXYStringW& sHTML, SIZE taille, IDestinationParseur* pDestination,
                          const CXYStringW& sBase, CTTableauPtr_vRelease<IElementParseur>* pCopie);

    static CXYStringW sCleCache(const CXYStringW& sHTML, SIZE taille);

    // For tests: the records under a key, and the destination of the record a reference holds
    // (null when it is gone).
    int nGetNbEnregistrements(const CXYStringW& sCle);
    IDestinationParseur* pDestinationDe(const CEltCacheRef* pRef);

private:
    struct CEltCacheInterne {
        IDestinationParseur* pDestination = nullptr; // one reference
        CTTableauPtr_vRelease<IElementParseur> tabElements{20};
        int nHauteurPremiere = -1;
        CXYStringW sCle;
        CXYStringW sBase;
        int nIndex = 0;
        CEltCacheRef* pRef = nullptr;
        ~CEltCacheInterne();
        void vSetIndex(int n) {
            nIndex = n;
            if (pRef) pRef->m_nIndex = n;
        }
        CEltCacheRef* pReference();
    };
    using Tableau = std::vector<std::unique_ptr<CEltCacheInterne>>;
    static std::u16string sVue(const CXYStringW& s) { return std::u16string(s.psz(), size_t(s.nLongueur())); }
    static void vCopie(CEltCacheInterne& r, CTTableauPtr_vRelease<IElementParseur>* pCopie);
    void vRetire(const CXYStringW& sCle, int nIndex);

    std::unordered_map<std::u16string, Tableau> m_table;
};

