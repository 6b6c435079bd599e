// The display-parser factory as sibling modules get it (pQueryProxy 2).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/entry.h"
#include "module/parseurfactory.h"
#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "tests/common/test_support.h"

namespace {

IParseurFactory* pFabrique() { return static_cast<IParseurFactory*>(pQueryProxy(2)); }

// The texts of the laid-out elements of a parser.
std::u16string sTextes(IParseur* p, IDestinationParseur* pDestination) {
    SIZE taille{400, 0};
    EXPECT_EQ(p->bParse(pDestination, &taille), 1);
    std::u16string s;
    for (int i = 0; i < p->nGetNbElements(); i++) {
        IElementParseur* e = p->pGetElement(i);
        if (e == nullptr) continue;
        if (IElementParseurTexte* t = e->pGetTexte()) s += t->psGetTexte();
        e->vRelease();
    }
    return s;
}

} // namespace

TEST(ParseurFactory, VersionEtPremiereLiberation) {
    IParseurFactory* f = pFabrique();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->nGetVersion(), 4);
    EXPECT_EQ(f->vAddRef(), 2);
    EXPECT_EQ(f->vRelease(), 1);
    EXPECT_EQ(f->vRelease(), 0);
    // Each proxy call makes its own.
    IParseurFactory* g = pFabrique();
    EXPECT_EQ(g->vRelease(), 0);
}

// The range is kept only when it is not the whole text; each made object comes with one
// reference and is given back by its own release.
TEST(ParseurFactory, ParseursRTFEtDestinations) {
    IParseurFactory* f = pFabrique();
    const SIZE sz{400, 300};
    IPeintre* pPeintre = qxpnt_ComposanteDeterministe()->pCreePeintre(&sz, 0, 0);
    ASSERT_NE(pPeintre, nullptr);
    IDestinationParseur* d = f->pCreeDestinationPeintre(pPeintre);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->nGetVersion(), 2);

    IParseur* pTout = f->pCreeParseurRTF("{\\rtf1 abcdefgh}", 0, -1);
    IParseur* pDe5 = f->pCreeParseurRTF("{\\rtf1 abcdefgh}", 5, -1);
    IParseur* pDe2a3 = f->pCreeParseurRTF("{\\rtf1 abcdefgh}", 2, 3);
    ASSERT_TRUE(pTout != nullptr && pDe5 != nullptr && pDe2a3 != nullptr);
    EXPECT_EQ(pTout->nGetVersion(), 1);
    EXPECT_EQ(sTextes(pTout, d), u"abcdefgh");
    EXPECT_EQ(sTextes(pDe5, d), u"fgh");
    EXPECT_EQ(sTextes(pDe2a3, d), u"cd");
    IParseur* pVide = f->pCreeParseurRTF(nullptr, 0, -1);
    ASSERT_NE(pVide, nullptr);
    EXPECT_EQ(pVide->vRelease(), 0);
    for (IParseur* p : {pTout, pDe5, pDe2a3}) EXPECT_EQ(p->vRelease(), 0);

    HDC hdc = GetDC(nullptr);
    const DWORD adwDonnees[3] = {12, 7, 9};
    IDestinationParseur* e = f->pCreeDestinationDC(hdc, -1, -1, adwDonnees);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->nGetResolution(), GetDeviceCaps(hdc, LOGPIXELSX));
    ASSERT_NE(e->pGetDestinationDC(), nullptr);
    const auto* pCopie = static_cast<const DWORD*>(e->pGetDestinationDC()->pGetDonnees());
    ASSERT_NE(pCopie, nullptr);
    EXPECT_NE(static_cast<const void*>(pCopie), static_cast<const void*>(adwDonnees));
    EXPECT_EQ(pCopie[2], 9u);
    EXPECT_EQ(e->vRelease(), 0);
    ReleaseDC(nullptr, hdc);

    EXPECT_EQ(d->vRelease(), 0);
    pPeintre->vRelease();
    EXPECT_EQ(f->vRelease(), 0);
}
