// The display-parser factory as sibling modules get it (pQueryProxy 2).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/xerror.h"
#include "module/entry.h"
#include "module/parseurfactory.h"
#include "platform/docmodel/docmemoire.h"
#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "platform/web/qxweb.h"
#include "tests/common/test_support.h"
#include "rtf/rtf2doctt.h"
#include "tests/html/parseur_html_support.h"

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

// The first HTML parser makes the process-wide element cache, which every later one shares:
// the second parser of the same page takes the first one's elements without a rendering.
TEST(ParseurFactory, ParseursHTMLPartagentLeCache) {
    qxtest::CEnvironnement env(qxweb::pMoteurScript(), false);
    ASSERT_EQ(gpCacheElements, nullptr);
    qxweb::vRazScript();
    qxweb::stAPPEL a;
    a.eGenre = qxweb::stAPPEL::eTEXTE;
    a.a[0] = 10;
    a.a[1] = 40;
    a.sTexte = u"Hello";
    qxweb::vFixeScript({a});
    IParseurFactory* f = pFabrique();
    IParseur* p1 = f->pCreeParseurHTML(CXYStringW(u"<p>Hello</p>"), CXYStringW(), 0, -1);
    ASSERT_NE(p1, nullptr);
    CElementParseurCache* pCache = gpCacheElements;
    ASSERT_NE(pCache, nullptr);
    IParseur* p2 = f->pCreeParseurHTML(CXYStringW(u"<p>Hello</p>"), CXYStringW(), 0, -1);
    EXPECT_EQ(gpCacheElements, pCache);
    auto* d = new qxtest::CDestTest;
    SIZE taille{600, 0};
    ASSERT_EQ(p1->bParse(d, &taille), 1);
    ASSERT_EQ(p2->bParse(d, &taille), 1);
    EXPECT_EQ(qxweb::journalScript().nPeintures, 1);
    ASSERT_EQ(p2->nGetNbElements(), 1);
    IElementParseur* e = p2->pGetElement(0);
    EXPECT_EQ(std::u16string(e->pGetTexte()->psGetTexte()), u"Hello");
    e->vRelease();
    EXPECT_EQ(p1->vRelease(), 0);
    EXPECT_EQ(p2->vRelease(), 0);
    // An empty text is a parser of nothing.
    IParseur* p3 = f->pCreeParseurHTML(CXYStringW(), CXYStringW(), 0, -1);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(p3->bParse(d, &taille), 1);
    EXPECT_EQ(p3->nGetNbElements(), 0);
    EXPECT_EQ(p3->vRelease(), 0);
    d->vRelease();
    EXPECT_EQ(f->vRelease(), 0);
    qxweb::vRazScript();
}

// Threads that make their first parsers together make one cache between them (a second one
// would be lost, which the leak check of the sanitizer build reports).
TEST(ParseurFactory, CacheUniqueEntreThreads) {
    for (int nEssai = 0; nEssai < 20; nEssai++) {
        qxtest::CEnvironnement env(qxweb::pMoteurScript(), false);
        ASSERT_EQ(gpCacheElements, nullptr);
        IParseurFactory* f = pFabrique();
        std::vector<std::thread> tab;
        std::vector<CElementParseurCache*> tabVus(8, nullptr);
        std::atomic<int> nPrets{0};
        for (int i = 0; i < 8; i++)
            tab.emplace_back([&, i] {
                nPrets++;
                while (nPrets.load() < 8) {
                }
                IParseur* p = f->pCreeParseurHTML(CXYStringW(u"<p>x</p>"), CXYStringW(), 0, -1);
                {
                    std::lock_guard<std::recursive_mutex> v(*gpVerrouCacheElements);
                    tabVus[size_t(i)] = gpCacheElements;
                }
                p->vRelease();
            });
        for (std::thread& t : tab) t.join();
        for (CElementParseurCache* p : tabVus) EXPECT_EQ(p, tabVus[0]);
        EXPECT_NE(tabVus[0], nullptr);
        f->vRelease();
    }
}

// Operations 7 and 8: a converter and a parser of one reference each, which pour RTF into a
// document and come back to 0 with every reference the document handed out.
TEST(ParseurFactory, ConversionVersDocument) {
    IParseurFactory* f = pFabrique();
    IConvertisseurRtf2DocTT* c = f->pCreeConvertisseurRtf2DocTT();
    IParseurRtf2DocTT* p = f->pCreeParseurRtf2DocTT("{\\rtf1 un\\par deux\\par}");
    ASSERT_TRUE(c != nullptr && p != nullptr);
    EXPECT_EQ(c->nGetVersion(), 1);
    EXPECT_EQ(p->nGetVersion(), 1);
    auto* pDoc = new CDocTexteMemoire(true);
    CXError clErreur;
    EXPECT_TRUE(c->bConvertit(p, pDoc, &clErreur));
    const std::string s = pDoc->sDump();
    EXPECT_NE(s.find("texte \"un\""), std::string::npos) << s;
    EXPECT_NE(s.find("texte \"deux\""), std::string::npos) << s;
    EXPECT_EQ(c->vRelease(), 0);
    EXPECT_EQ(p->vRelease(), 0);
    EXPECT_EQ(pDoc->nReferencesDonnees(), 0);
    pDoc->vRelease();
    IParseurRtf2DocTT* q = f->pCreeParseurRtf2DocTT(nullptr);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->vRelease(), 0);
    EXPECT_EQ(f->vRelease(), 0);
}
