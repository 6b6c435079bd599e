// CSS units and the value-with-unit pair of the CSS style record and its border lines, and
// the test of a set colour.
#pragma once
#include "foundation/types.h"

enum eUNITCSS : int32_t {
    eUNITCSS_MARQUE = -1, // set by vMarkOverridden where another record sets the property
    eUNITCSS_AUCUNE = 0,  // not set
    eUNITCSS_EM = 1,
    eUNITCSS_EX = 2,
    eUNITCSS_CM = 3,
    eUNITCSS_MM = 4,
    eUNITCSS_IN = 5,
    eUNITCSS_PT = 6,
    eUNITCSS_PC = 7,
    eUNITCSS_PX = 8,
    eUNITCSS_POURCENT = 9,
    eUNITCSS_XXSMALL = 10, // keyword sizes 10 to 16: 7, 10, 12, 14, 18, 24 and 36 points
    eUNITCSS_XSMALL = 11,
    eUNITCSS_SMALL = 12,
    eUNITCSS_MEDIUM = 13,
    eUNITCSS_LARGE = 14,
    eUNITCSS_XLARGE = 15,
    eUNITCSS_XXLARGE = 16,
    eUNITCSS_PLUSGRAND = 17, // HTML "+1"
    eUNITCSS_PLUSPETIT = 18, // HTML "-1"
    eUNITCSS_PLUS1 = 19,     // 19 to 24: steps up the size table
    eUNITCSS_PLUS6 = 24,
    eUNITCSS_MOINS1 = 25, // 25 to 30: steps down the size table
    eUNITCSS_MOINS6 = 30,
};
static_assert(sizeof(eUNITCSS) == 4);

// A value with its unit. The derived class says which units leave a value undefined; two
// values of defined units that are both 0.0 are equal whatever the units.
template <class V, class U> class TValeurUniteCSS {
public:
    V m_dValeur{};
    U m_eUnite{};

    TValeurUniteCSS() = default;
    TValeurUniteCSS(V dValeur, U eUnite) : m_dValeur(dValeur), m_eUnite(eUnite) {}
    TValeurUniteCSS(const TValeurUniteCSS&) = default;
    TValeurUniteCSS& operator=(const TValeurUniteCSS&) = default;

    virtual BOOL bIndefini(U eUnite1, U eUnite2) const = 0;

    BOOL bEgal(const TValeurUniteCSS& clAutre) const {
        return bEgalPaire(m_dValeur, m_eUnite, clAutre.m_dValeur, clAutre.m_eUnite);
    }

protected:
    ~TValeurUniteCSS() = default;
    // Equality of one pair under this class's undefined test; also serves records holding
    // several pairs.
    BOOL bEgalPaire(V d1, U e1, V d2, U e2) const {
        if (!bIndefini(e1, e2) && d1 == 0.0 && d2 == 0.0) return TRUE;
        return d1 == d2 && e1 == e2;
    }
};

class CValeurUniteCSS : public TValeurUniteCSS<double, eUNITCSS> {
public:
    CValeurUniteCSS() = default;
    CValeurUniteCSS(double dValeur, eUNITCSS eUnite) : TValeurUniteCSS(dValeur, eUnite) {}
    virtual ~CValeurUniteCSS() = default;
    CValeurUniteCSS(const CValeurUniteCSS&) = default;
    CValeurUniteCSS& operator=(const CValeurUniteCSS&) = default;

    // Not set (0) or marked (-1) on either side.
    BOOL bIndefini(eUNITCSS eUnite1, eUNITCSS eUnite2) const override {
        return eUnite1 == eUNITCSS_AUCUNE || eUnite1 == eUNITCSS_MARQUE || eUnite2 == eUNITCSS_AUCUNE ||
               eUnite2 == eUNITCSS_MARQUE;
    }
    void vSet(double dValeur, eUNITCSS eUnite) {
        m_dValeur = dValeur;
        m_eUnite = eUnite;
    }
};

// A plain RGB colour (top byte 0) or the automatic colour 0xFFFFFFFD; no colour, system
// colours and every other value are not set.
inline BOOL bEstCouleurRGB(DWORD dwCouleur) { return (dwCouleur & 0xFF000000u) == 0 || dwCouleur == 0xFFFFFFFDu; }
