/*
 * Builds page objects from runtime parameter objects and checks how they measure, compare and
 * rewrite themselves. A CSource holds the parameters, pObjet turns it into a CObjetRTF, and the
 * tests read its getters or call methods that relate two objects. Some of those comparisons also
 * change the objects, so the order of calls inside a test matters. Fakes take the place of the
 * runtime's container chain, and a style list collects the records that RTF fragments add.
 * Reference counts are read back to show that what an object takes it also gives back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/memstream.h"
#include "foundation/xfile.h"
#include "page/objetrtf.h"
#include "page/objetsruntime.h"
#include "platform/paint/peinture.h"
#include "rtf/gencss_rtf.h"
#include "rtf/imagebrosse.h"
#include "tests/common/test_support.h"

namespace {

// Filled by position, as left, top, width, height, so the order of the fields must not change.
struct stBOITE {
    LONG nX, nY, nLargeur, nHauteur;
};

// The generator's copy of an object, as the runtime would have filled it.
struct CSource {
    // Reference counted, hence created with new and ended by vRelease in the destructor. A copied
    // CSource would release the same object twice, so pass it by reference.
    CParamObjet& cl = *new CParamObjet;
    CSource() = default;
    explicit CSource(stBOITE b, LONG nType = kTypeObjetTexte) {
        cl.vSetType(nType);
        cl.vSetX(b.nX);
        cl.vSetY(b.nY);
        cl.vSetLargeur(b.nLargeur);
        cl.vSetHauteur(b.nHauteur);
    }
    ~CSource() { cl.vRelease(); }
    CSource& dansTableau() {
        cl.vSetTableau(1);
        cl.vSetCelluleTableau(1);
        return *this;
    }
};

std::unique_ptr<CObjetRTF> pObjet(CSource& src, CListeStylesRTF* pListe = nullptr, BOOL bSaut = FALSE) {
    return std::make_unique<CObjetRTF>(&src.cl, bSaut, pListe);
}

// The source dies when this returns, so the object must hold its own copy of whatever a test reads
// later.
std::unique_ptr<CObjetRTF> pObjet(stBOITE b, LONG nType = kTypeObjetTexte, bool bTableau = false) {
    CSource src(b, nType);
    if (bTableau) src.dansTableau();
    return pObjet(src);
}

using qxtest::sUtf8;

std::string sOctets(const CQXBuffer* p) {
    if (p == nullptr || p->nGetTaille() == 0) return {};
    return std::string(reinterpret_cast<const char*>(p->pbyGetDonnees()), p->nGetTaille());
}

// The runtime's container chain, with border records whose colour is at byte 16.
struct CFauxStyle : IStyleConteneur {
    // Starts at 1 for the test's own hold. vRelease deletes nothing, as the fake lives on the
    // stack, so a return to 1 shows that references taken were released.
    LONG n = 1;
    BYTE aBords[4][20] = {};
    DWORD dwFond = 0x00102030;
    bool bSansBords = false;
    CFauxStyle() {
        const DWORD tab[4] = {0x11, 0x22, 0x33, 0x44}; // top, left, bottom, right
        for (int i = 0; i < 4; i++) std::memcpy(aBords[i] + 16, &tab[i], 4);
    }
    LONG vAddRef() override { return ++n; }
    LONG vRelease() override { return --n; }
    const void* pGetBordHaut() override { return bSansBords ? nullptr : aBords[0]; }
    const void* pGetBordGauche() override { return bSansBords ? nullptr : aBords[1]; }
    const void* pGetBordBas() override { return bSansBords ? nullptr : aBords[2]; }
    const void* pGetBordDroit() override { return bSansBords ? nullptr : aBords[3]; }
    const DWORD* pGetCouleurFond() override { return bSansBords ? nullptr : &dwFond; }
};
struct CFauxElement : IElementConteneur {
    CFauxStyle* pStyle = nullptr;
    // Hands out a counted reference, which the object under test has to release; a null style
    // passes through as null.
    IStyleConteneur* pGetStyle() override {
        if (pStyle != nullptr) pStyle->vAddRef();
        return pStyle;
    }
};
struct CFauxConteneur : IObjetConteneur {
    CFauxElement* pElement = nullptr;
    IElementConteneur* pGetElement() override { return pElement; }
};

// A page's style list: it owns its records; the first is the page's empty one.
struct CListeStyles : CListeStylesRTF {
    // The empty record takes index 0, so the styles of a fragment are numbered from 1, as the \f1
    // expected below shows.
    CListeStyles() {
        CGestCSS clVide;
        CGenCSS_RTF::nRechercheOuAjoute(*this, &clVide, CGenCSS_RTF::kModeStyle);
    }
    ~CListeStyles() { CGenCSS_RTF::vVideListe(*this); }
};

} // namespace

// The edges give 3000 - 1000 = 2000, so a width of 500 loses to them, 2500 wins, and a minimum of
// 4000 beats both. In height the edges give 500 against 50 or 250, and the same minimum applies.
TEST(ObjetRTF, SizeIsTheLargestOfEdgesPropertyAndMinimum) {
    const struct {
        LONG nLargeur, nTailleMini, nAttendu;
    } tab[] = {{500, 0, 2000}, {2500, 0, 2500}, {500, 4000, 4000}};
    for (const auto& e : tab) {
        CSource src;
        src.cl.vSetX(1000);
        src.cl.vSetDroite(3000);
        src.cl.vSetLargeur(e.nLargeur);
        src.cl.vSetY(100);
        src.cl.vSetBas(600);
        src.cl.vSetHauteur(e.nLargeur / 10);
        src.cl.vSetTailleMini(e.nTailleMini);
        auto p = pObjet(src);
        EXPECT_EQ(p->nGetLargeur(), e.nAttendu) << e.nLargeur << " " << e.nTailleMini;
        EXPECT_EQ(p->nGetHauteur(), std::max(500, std::max(e.nLargeur / 10, e.nTailleMini)));
        EXPECT_EQ(p->nGetDroite(), 1000 + e.nAttendu);
    }
    // The border is bounded by the source's own width and height properties.
    CSource src({0, 0, 200, 400});
    // 300 is asked for, the box is 200 by 400, and the smaller side is the limit.
    src.cl.vSetEpaisseurBord(300);
    EXPECT_EQ(pObjet(src)->nGetEpaisseurCadre(), 200);
    // Hostile edges saturate.
    CSource clLoin({INT32_MAX - 10, 0, 0, 0});
    // Right minus left falls below the 32-bit range and left plus 100 goes above it, so plain LONG
    // arithmetic would overflow in both.
    clLoin.cl.vSetDroite(INT32_MIN);
    clLoin.cl.vSetLargeur(100);
    EXPECT_EQ(pObjet(clLoin)->nGetDroite(), INT32_MAX);
}

TEST(ObjetRTF, FreshObjectsAndPageBreaks) {
    CSource src({10, 20, 30, 40}, 2);
    const char16_t kTexte[] = u"abc", kTexte2[] = u"deux";
    src.cl.vSetTexte(kTexte);
    src.cl.vSetTexte2(kTexte2);
    auto p = pObjet(src);
    EXPECT_EQ(p->nGetType(), 2);
    EXPECT_TRUE(p->bATexte());
    EXPECT_EQ(std::u16string(p->psGetTexte()), u"abc");
    EXPECT_EQ(std::u16string(p->psGetTexte2()), u"deux");
    EXPECT_EQ(p->nGetIndiceStyle(), -1);
    EXPECT_FALSE(p->bAStyle());
    EXPECT_FALSE(p->bAImage());
    EXPECT_EQ(p->pGetContenuRTF(), nullptr);
    EXPECT_FALSE(p->bEstDansTableau());
    EXPECT_EQ(p->nGetCouleurFond(), kCouleurAucune);
    EXPECT_EQ(p->nGetCouleurBordDroit(), kCouleurAucune);
    EXPECT_EQ(p->nGetRetraitGauche(), 0);

    // A page break: never on a line with anything, never a later line after it.
    CSource vide;
    CObjetRTF clSaut(&vide.cl, TRUE, nullptr);
    auto pAutre = pObjet({0, 5000, 100, 100});
    EXPECT_TRUE(clSaut.bEstSautDePage());
    EXPECT_FALSE(clSaut.bMemeLigne(pAutre.get()));
    EXPECT_FALSE(pAutre->bMemeLigne(&clSaut));
    EXPECT_FALSE(clSaut.bLigneSuivante(pAutre.get()));
    // With no neighbour at all, even a page break answers that it is on the same line.
    EXPECT_TRUE(clSaut.bMemeLigne(nullptr));
}

TEST(ObjetRTF, PreparedTextIsRTF) {
    const struct {
        const char16_t* pszTexte;
        DWORD dwFlags;
        BOOL bMarque;
        const char* pszAttendu;
    } tab[] = {
        {u"a\\b\r\nc", 0, FALSE, "a\\\\b\\par c"},
        {u"a\\b\r\nc", 1, FALSE, "a\\\\b\\par \\tab c"},
        {u"a\r\nb", 0, TRUE, "a\\par \\tab b"},
        {u"x\ty", 0, FALSE, "x\\tab y"},
        {u"{a}\rb\nc", 0, FALSE, "\\{a\\}\rb\nc"},
        {u"caf\u00e9 \u0416 \U0001F600", 0, FALSE, "caf\u00e9 \\u1046? \\u-10179?\\u-8704?"},
        {u"", 1, FALSE, ""},
    };
    for (const auto& e : tab) {
        CSource src;
        src.cl.vSetTexte(e.pszTexte);
        auto p = pObjet(src);
        // The mark has to be set first, because vPrepareTexte reads it while rewriting the text.
        p->vSetMarqueTabulation(e.bMarque);
        p->vPrepareTexte(e.dwFlags);
        EXPECT_EQ(sUtf8(p->psGetTexte()), e.pszAttendu);
    }
    CSource src;
    src.cl.vSetTexte(u"50% de 2%");
    auto p = pObjet(src);
    p->vDoublePourcent();
    EXPECT_EQ(sUtf8(p->psGetTexte()), "50%% de 2%%");
}

// a ends at 1000. b starts at 900, an overlap of 100, and still shares a's line; c starts at 901,
// an overlap of 99, and opens the next one.
TEST(ObjetRTF, LinesByTopsAndContainers) {
    auto a = pObjet({0, 0, 1000, 1000});
    auto b = pObjet({2000, 900, 1000, 1000});
    auto c = pObjet({2000, 901, 1000, 1000});
    EXPECT_TRUE(a->bMemeLigne(b.get()));
    EXPECT_FALSE(a->bLigneSuivante(b.get()));
    EXPECT_TRUE(a->bLigneSuivante(c.get()));
    EXPECT_FALSE(a->bMemeLigne(c.get()));
    EXPECT_TRUE(a->bAvant(b.get()));
    EXPECT_FALSE(b->bAvant(a.get()));
    EXPECT_TRUE(a->bAvant(c.get()));
    EXPECT_EQ(a->nGetEcart(c.get()), -99);
    EXPECT_TRUE(b->bADroiteDe(a.get()));
    EXPECT_FALSE(a->bADroiteDe(b.get()));
    EXPECT_TRUE(b->bADroiteDe(nullptr));

    // A large object containing a small one: it becomes a container and then compares tops.
    auto grand = pObjet({0, 0, 10000, 10000});
    auto petit = pObjet({100, 100, 200, 200});
    auto voisin = pObjet({20000, 0, 100, 100});
    EXPECT_FALSE(grand->bEstConteneur());
    // This call does more than answer: it finds petit inside grand and marks grand as a container.
    // petit starts at 100, far above grand's bottom at 10000, so it counts as a next line because
    // of the tops.
    EXPECT_TRUE(grand->bLigneSuivante(petit.get()));
    EXPECT_TRUE(grand->bEstConteneur());
    EXPECT_FALSE(grand->bLigneSuivante(voisin.get()));
    EXPECT_FALSE(grand->bContient(voisin.get()));
    // An empty object is inside nothing.
    auto vide = pObjet({100, 100, 0, 100});
    EXPECT_FALSE(grand->bContient(vide.get()));
}

TEST(ObjetRTF, TablesPicturesAndFrames) {
    // A picture with exactly the box of a cell joins the table when the cell is ordered with it.
    auto cellule = pObjet({1000, 1000, 2000, 500}, kTypeObjetTexte, true);
    auto image = pObjet({1000, 1000, 2000, 500}, kTypeObjetImage);
    auto imageAutre = pObjet({1000, 1000, 2000, 501}, kTypeObjetImage);
    // Called for its side effect: bAvant compares the boxes and puts a matching picture into the
    // table. A height of 501 against 500 is enough to stay out.
    cellule->bAvant(image.get());
    cellule->bAvant(imageAutre.get());
    EXPECT_TRUE(image->bEstDansTableau());
    EXPECT_FALSE(imageAutre->bEstDansTableau());

    // A zero-width text whose top-left lies in a cell joins the table.
    auto texte = pObjet({1500, 1499, 0, 10});
    // The cell covers 1000 to 3000 across and 1000 to 1500 down. The point (1500, 1499) is just
    // inside, while x = 3000 is the right edge, which no longer belongs to it.
    auto texteHors = pObjet({3000, 1000, 0, 10});
    texte->vDetecteTableau(cellule.get());
    texteHors->vDetecteTableau(cellule.get());
    EXPECT_TRUE(texte->bEstDansTableau());
    EXPECT_FALSE(texteHors->bEstDansTableau());

    // A text inside an empty cell moves into it, indented by its offset.
    CSource src({1200, 1100, 300, 100});
    src.cl.vSetTexte(u"dedans");
    auto p = pObjet(src);
    // The indent is 1200 - 1000 = 200. The text leaves its own object, so the words are not
    // written twice.
    p->vDetecteTexteDansCadre(cellule.get());
    EXPECT_TRUE(p->bEstDansTableau());
    EXPECT_FALSE(p->bATexte());
    EXPECT_EQ(std::u16string(cellule->psGetTexte()), u"dedans");
    EXPECT_EQ(cellule->nGetRetraitGauche(), 200);
    EXPECT_TRUE(cellule->bEstConteneur());

    // An object in a table takes the frame's box and colours and keeps its distances to it.
    CFauxStyle clStyle;
    CFauxElement clElement;
    clElement.pStyle = &clStyle;
    CFauxConteneur clConteneur;
    clConteneur.pElement = &clElement;
    CSource cadre({1000, 1000, 5000, 3000}, kTypeObjetCadre);
    cadre.cl.vSetConteneur(&clConteneur);
    auto pCadre = pObjet(cadre);
    EXPECT_EQ(clStyle.n, 1);
    EXPECT_EQ(pCadre->nGetCouleurFond(), 0x00102030u);
    EXPECT_EQ(pCadre->nGetCouleurBordHaut(), 0x11u);
    EXPECT_EQ(pCadre->nGetCouleurBordGauche(), 0x22u);
    EXPECT_EQ(pCadre->nGetCouleurBordBas(), 0x33u);
    EXPECT_EQ(pCadre->nGetCouleurBordDroit(), 0x44u);
    auto pDans = pObjet({1500, 1200, 1000, 500}, kTypeObjetTexte, true);
    auto pHors = pObjet({1500, 1200, 1000, 500});
    // The distances have to be taken before the box is replaced. The frame ends at (6000, 4000)
    // and the object at (2500, 1700), which gives 200 above, 2300 below, 500 left and 3500 right.
    // The null frame in the last call changes nothing.
    pDans->vSetDecalageCadre(pCadre.get());
    pHors->vSetDecalageCadre(pCadre.get());
    pDans->vSetDecalageCadre(nullptr);
    EXPECT_EQ(pDans->nGetRetraitHaut(), 200);
    EXPECT_EQ(pDans->nGetRetraitBas(), 2300);
    EXPECT_EQ(pDans->nGetRetraitGauche(), 500);
    EXPECT_EQ(pDans->nGetRetraitDroit(), 3500);
    EXPECT_EQ(pDans->nGetX(), 1000);
    EXPECT_EQ(pDans->nGetY(), 1000);
    EXPECT_EQ(pDans->nGetLargeur(), 5000);
    EXPECT_EQ(pDans->nGetHauteur(), 3000);
    EXPECT_EQ(pDans->nGetCouleurBordDroit(), 0x44u);
    EXPECT_EQ(pHors->nGetX(), 1500);
    EXPECT_EQ(pHors->nGetCouleurFond(), kCouleurAucune);

    // Missing links of the runtime's chain, and older records, leave the colours unset.
    clStyle.bSansBords = true;
    EXPECT_EQ(pObjet(cadre)->nGetCouleurBordHaut(), kCouleurAucune);
    EXPECT_EQ(clStyle.n, 1);
    clElement.pStyle = nullptr;
    EXPECT_EQ(pObjet(cadre)->nGetCouleurFond(), kCouleurAucune);
    clConteneur.pElement = nullptr;
    EXPECT_EQ(pObjet(cadre)->nGetCouleurFond(), kCouleurAucune);
    // The chain is whole again before the version changes, so the version alone explains the
    // missing colour.
    clConteneur.pElement = &clElement;
    clElement.pStyle = &clStyle;
    clStyle.bSansBords = false;
    cadre.cl.pGetStructure()->nVersion = 50;
    EXPECT_EQ(pObjet(cadre)->nGetCouleurFond(), kCouleurAucune);
    EXPECT_EQ(clStyle.n, 1);
}

// An RTF fragment is re-emitted into the page's style list; its content becomes the plain
// re-emitted text, however the runtime's buffer was sealed.
TEST(ObjetRTF, RTFContentIsReemitted) {
    const std::string sRTF = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\cf1 Hello\\par}";
    const BYTE abyCle[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // The second pass sets the first two vInit arguments to 1 and 4 instead of 0. Both passes
    // expect the same text, so the content has to be read through the buffer's own decoding and
    // not as raw bytes.
    for (LONG nModes : {0, 1}) {
        CQXBuffer clRuntime;
        clRuntime.vInit(nModes, nModes * 4, 0, 4096, abyCle);
        ASSERT_TRUE(clRuntime.bEcrit(sRTF.data(), sRTF.size()));
        ASSERT_TRUE(clRuntime.bScelle());
        CListeStyles lst;
        CSource src({0, 0, 100, 100}, kTypeObjetRTF);
        src.cl.vSetContenuRTF(&clRuntime);
        auto p = pObjet(src, &lst);
        EXPECT_TRUE(p->bContenuEstTampon());
        ASSERT_NE(p->pGetContenuRTF(), nullptr);
        // The fragment's own tables are gone: its numbers now refer to the page's tables, and font
        // 0 becomes 1 because 0 is taken.
        EXPECT_EQ(sOctets(p->pGetContenuRTF()), "{\\ansi \\f1 \\cf1 Hello\\par }") << nModes;
        EXPECT_EQ(lst.nGetNombre(), 3);
        // The writer writes the sealed form: the text itself.
        auto* pFlux = new CMemoryStream;
        CXFile clFichier(pFlux);
        ASSERT_TRUE(pFlux->bOuvre(u"m", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(p->pGetContenuRTF()->bEcritVers(&clFichier));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pFlux->pGetBloc()), size_t(pFlux->nGetTaille())),
                  "{\\ansi \\f1 \\cf1 Hello\\par }");

        // Another kind keeps the content as given, plain.
        CSource autre({0, 0, 100, 100}, kTypeObjetTexte);
        autre.cl.vSetContenuRTF(&clRuntime);
        auto q = pObjet(autre, &lst);
        EXPECT_EQ(sOctets(q->pGetContenuRTF()), sRTF);
        EXPECT_EQ(q->pGetContenuRTF()->nGetModeCrypt(), 0);
        EXPECT_EQ(q->pGetContenuRTF()->nGetModeCompression(), 0);
    }
    // A kept range.
    CQXBuffer clRuntime;
    const std::string sTexte = "{\\rtf1 abcdefghij}";
    ASSERT_TRUE(clRuntime.bEcrit(sTexte.data(), sTexte.size()));
    CListeStyles lst;
    CSource src({0, 0, 100, 100}, kTypeObjetRTF);
    src.cl.vSetContenuRTF(&clRuntime);
    // Start and length count characters of text, not bytes of the RTF: in abcdefghij position 5 is
    // f, so a length of 3 keeps fgh. A length of -1 runs to the end.
    src.cl.vSetDebutPlageRTF(5);
    src.cl.vSetLongueurRTF(3);
    EXPECT_EQ(sOctets(pObjet(src, &lst)->pGetContenuRTF()), "{fgh}");
    src.cl.vSetLongueurRTF(-1);
    EXPECT_EQ(sOctets(pObjet(src, &lst)->pGetContenuRTF()), "{fghij}");
}

// A picture of the painting component is held with a reference of its own, and only from
// records newer than version 4.
TEST(ObjetRTF, PictureHeldWithAReference) {
    IImage* pImage = pCreeImage(nullptr);
    ASSERT_NE(pImage, nullptr);
    CSource src({0, 0, 100, 100}, kTypeObjetImage);
    src.cl.vSetImage(pImage);
    {
        auto p = pObjet(src);
        EXPECT_TRUE(p->bAImage());
        EXPECT_EQ(p->pGetImage(), pImage);
        // vAddRef answers the new count: the test's reference, the one p holds and this one. The
        // source holds none of its own.
        EXPECT_EQ(pImage->vAddRef(), 3);
        pImage->vRelease();
        p->vLibereImage();
        EXPECT_FALSE(p->bAImage());
        EXPECT_EQ(pImage->vAddRef(), 2);
        pImage->vRelease();
        p->vLibereImage();
    }
    {
        // Here p is destroyed while it still holds the picture, so its destructor has to release
        // it.
        auto p = pObjet(src);
        EXPECT_EQ(pImage->vAddRef(), 3);
        pImage->vRelease();
    }
    src.cl.pGetStructure()->nVersion = 4;
    EXPECT_FALSE(pObjet(src)->bAImage());
    // Zero proves that both blocks gave their references back. This comes last because src still
    // carries the bare pointer.
    EXPECT_EQ(pImage->vRelease(), 0);
}

// Every corpus document as an RTF fragment of a page: its content becomes balanced ASCII.
TEST(ObjetRTF, CorpusFragmentsReemit) {
    const auto tabFichiers = qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf");
    ASSERT_FALSE(tabFichiers.empty());
    // One list serves the whole corpus, so each file meets the records that earlier ones left.
    CListeStyles lst;
    for (const std::string& sFichier : tabFichiers) {
        const std::string sRTF = qxtest::sLitFichier(sFichier);
        CQXBuffer clRuntime;
        ASSERT_TRUE(clRuntime.bEcrit(sRTF.data(), sRTF.size()));
        CSource src({0, 0, 100, 100}, kTypeObjetRTF);
        src.cl.vSetContenuRTF(&clRuntime);
        const std::string s = sOctets(pObjet(src, &lst)->pGetContenuRTF());
        EXPECT_TRUE(s.empty() || qxtest::sDefautStructure(s).empty()) << sFichier;
        for (char c : s) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << sFichier;
    }
}
