// The style sheets' selectors, bounded before litehtml reads them. litehtml matches a selector
// right to left and, at each descendant or sibling combinator, tries every ancestor or earlier
// sibling for the rest of the selector without remembering what failed: a few combinators over
// a deep page cost steps that grow as the depth to the power of the combinators (a page of 500
// bytes, six combinators over sixty blocks: 15 s; eight: more than a minute). Reading a
// selector also costs its length times its compounds.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/web/qxweb.h"

namespace qxweb {

// A page's elements as selectors see them, in document order.
class QXWEB_API CElementsSelecteurs {
public:
    // nParent: an earlier element's index, or -1; the names as the page writes them.
    void vAjoute(int nParent, std::string_view sBalise, std::string_view sId, std::string_view sClasses);
    size_t nTaille() const { return m_nParents.size(); }

private:
    friend class CBorneSelecteurs;
    int nNom(std::string_view s, bool bAjoute);
    std::unordered_map<std::string, int> m_noms; // lowercase tags, ids and classes
    std::vector<int> m_nParents, m_nPrecedents, m_nRangs, m_nBalises, m_nIds;
    std::vector<std::vector<int>> m_classes;
    std::vector<int> m_nDernierEnfant; // per element: its last element child so far
    int m_nDernierRacine = -1;
};

// The steps litehtml may take to match a page's selectors, counted as a worst case over the
// page's elements (attribute selectors and pseudo-classes taken to match), against one budget
// that every sheet of the page shares, in the order they come. litehtml also tries every
// selector at every element: those tries count too (20,000 selectors over 20,000 elements,
// 300 KB, took 12 s); a long real page with its sheets (25,000 elements) takes about 1e7.
class QXWEB_API CBorneSelecteurs {
public:
    explicit CBorneSelecteurs(CElementsSelecteurs elements) : m_e(std::move(elements)) {}
    // The sheet without the selectors that would pass the budget that is left or that have
    // too many compounds (a rule losing them all keeps no selector); false: unchanged.
    bool bBorne(std::string_view sFeuille, std::string& sBornee);
    // One selector's worst-case steps over the page, and the number of its compounds.
    double fMarches(std::string_view sSelecteur, size_t* pnComposes = nullptr);

    static constexpr double kMarchesMax = 1e8; // two or three seconds of matching
    static constexpr size_t kComposesMax = 32;
    static constexpr double kTravailMax = 2e8; // elements the count may go through, about 0.3 s

private:
    void vBorneRegles(std::string_view s, std::string& r, bool& bChange);
    CElementsSelecteurs m_e;
    double m_fReste = kMarchesMax;
    double m_fTravail = kTravailMax;
    std::vector<double> m_avant, m_cour, m_cumul; // the count's passes
    std::vector<int> m_nFreres;                   // per element, its parent's element children
};

} // namespace qxweb
