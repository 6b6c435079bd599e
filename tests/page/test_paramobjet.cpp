/*
 * Exercises the reference-counted parameter objects and the records behind them: construction,
 * property setters, copying, ownership of attached objects, reset and reuse. The objects under
 * test are created on the heap with a count of 1 and end with the vRelease that returns 0, so a
 * pointer must not be used past it. Values go in through setters or straight into the record and
 * come out through getters or the record, which shows whether both reach the same storage.
 * CFauxObjet instances live on the stack and expose their count, so that taken, taken-over and
 * dropped references can be told apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/qxbuffer.h"
#include "page/paramobjet.h"

namespace {

// A runtime object that counts its references and never deletes itself.
struct CFauxObjet : IInterfaceAddRefRelease {
    // The 1 stands for the test's own reference. A setter that takes it over lets it fall to 0
    // later; one that adds its own raises it to 2.
    LONG n = 1;
    LONG vAddRef() override { return ++n; }
    // Nothing is deleted at 0, so n can still be read after the last release.
    LONG vRelease() override { return --n; }
};

} // namespace

TEST(ParamObjet, FreshObjectsAnswerTheirVersionsAndRecords) {
    auto* p = new CParamObjetRTF;
    IParamObjet* pObjet = p;
    EXPECT_EQ(p->nGetCompteur(), 1);
    EXPECT_EQ(pObjet->nGetVersion(), 4);
    EXPECT_EQ(pObjet->pGetStructure(), nullptr);
    EXPECT_EQ(pObjet->pGetObjet(), nullptr);
    // The HTML view is the same object with one more reference: the count goes from 1 to 2, and
    // pHTML needs a vRelease of its own. pGetParamObjet adds none, as the release that then
    // returns 1 shows.
    IParamObjetHTML* pHTML = pObjet->pGetParamObjetHTML();
    ASSERT_NE(pHTML, nullptr);
    EXPECT_EQ(p->nGetCompteur(), 2);
    EXPECT_EQ(pHTML->nGetVersion(), 28);
    EXPECT_EQ(pHTML->pGetParamObjet(), pObjet);
    const stPARAMOBJET* pst = pHTML->pGetStructure();
    ASSERT_NE(pst, nullptr);
    // The size word tells which record it heads: the whole stPARAMOBJET here, but stPARAMEXPORT
    // alone in the plain CParamObjet below.
    EXPECT_EQ(pst->stExport.nTaille, sizeof(stPARAMOBJET));
    EXPECT_EQ(pst->stExport.nVersion, 110u);
    EXPECT_EQ(pHTML->vRelease(), 1);
    EXPECT_EQ(pObjet->vRelease(), 0);

    auto* pCopie = new CParamObjet;
    EXPECT_EQ(pCopie->nGetVersion(), 4);
    ASSERT_NE(pCopie->pGetStructure(), nullptr);
    EXPECT_EQ(pCopie->pGetStructure()->nTaille, sizeof(stPARAMEXPORT));
    EXPECT_EQ(pCopie->pGetStructure()->nVersion, 110u);
    EXPECT_EQ(pCopie->pGetObjet(), static_cast<void*>(pCopie));
    EXPECT_EQ(pCopie->pGetParamObjetHTML(), nullptr);
    EXPECT_EQ(pCopie->vRelease(), 0);

    auto* pPage = new CParamPage;
    IParamPage* pi = pPage;
    EXPECT_EQ(pi->nGetVersion(), 2);
    EXPECT_EQ(pi->pGetStructure()->nTaille, 468u);
    EXPECT_EQ(pi->pGetStructure()->nVersion, 56u);
    // The record seen through the interface and the stPARAMPAGE base of the object are separate
    // storage: the same word is 0 in one and 128 in the other.
    EXPECT_EQ(pi->pGetStructure()->nMot428, 0);
    EXPECT_EQ(static_cast<stPARAMPAGE*>(pPage)->nMot428, 128);
    EXPECT_EQ(pi->pGetObjet(), static_cast<void*>(pPage));
    EXPECT_EQ(pi->psGetChaine(), nullptr);
    std::u16string s = u"titre";
    pi->vSetChaine(s.c_str());
    // Changing the caller's buffer afterwards proves that the text was copied; a kept pointer
    // would now read Xitre.
    s[0] = u'X';
    EXPECT_EQ(std::u16string(pi->psGetChaine()), u"titre");
    EXPECT_EQ(pi->vRelease(), 0);
}

// What the generator reads: the named properties land in their record words.
TEST(ParamObjet, NamedPropertiesAndTheRTFContent) {
    CParamObjetRTF& cl = *new CParamObjetRTF;
    // A reference into the live record, so the setters below show in it without fetching it again.
    const stPARAMEXPORT& st = cl.pGetStructureHTML()->stExport;
    cl.vSetType(30);
    cl.vSetX(1000);
    cl.vSetY(2000);
    cl.vSetDroite(3000);
    cl.vSetBas(4000);
    cl.vSetLargeur(500);
    cl.vSetHauteur(600);
    cl.vSetTailleMini(70);
    cl.vSetEpaisseurBord(8);
    cl.vSetTableau(9);
    cl.vSetCelluleTableau(10);
    cl.vSetDebutPlageRTF(5);
    cl.vSetLongueurRTF(3);
    EXPECT_EQ(st.nType, 30);
    EXPECT_EQ(st.nX, 1000);
    EXPECT_EQ(st.nY, 2000);
    EXPECT_EQ(st.nDroite, 3000);
    EXPECT_EQ(st.nBas, 4000);
    EXPECT_EQ(st.nLargeur, 500);
    EXPECT_EQ(st.nHauteur, 600);
    EXPECT_EQ(st.nTailleMini, 70);
    EXPECT_EQ(st.nEpaisseurBord, 8);
    EXPECT_EQ(st.nTableau, 9);
    EXPECT_EQ(st.nCelluleTableau, 10);
    EXPECT_EQ(st.nDebutPlageRTF, 5);
    // nGetPlageRTF answers the length 3, not the start 5, which has a word of its own.
    EXPECT_EQ(cl.nGetPlageRTF(), 3);
    EXPECT_EQ(cl.nGetLongueurRTF(), 3);

    EXPECT_FALSE(cl.bAContenuRTF());
    cl.vSetContenuRTF(nullptr);
    EXPECT_FALSE(cl.bAContenuRTF());
    CQXBuffer clContenu;
    // The buffer is kept by address, so clContenu has to outlive its use through cl. Its presence
    // alone makes bAContenuRTF true, even with a size of 0.
    cl.vSetContenuRTF(&clContenu);
    EXPECT_TRUE(cl.bAContenuRTF());
    EXPECT_EQ(cl.pGetContenuRTF(), &clContenu);
    EXPECT_EQ(cl.nGetTailleContenuRTF(), 0);
    cl.vRelease();
}

// Every property crosses through its getter into its setter; a kept range length lands in
// both of its words.
TEST(ParamObjet, CopyTakesEveryPropertyButTheContentLengthAndTheExtras) {
    auto* pSource = new CParamObjetRTF;
    stPARAMEXPORT& stSource = pSource->pGetStructureHTML()->stExport;
    // Distinct values in every word, written as the runtime would fill the record.
    LONG* pn = reinterpret_cast<LONG*>(&stSource);
    // Words 0 and 1 keep what the constructor wrote. Word 2 gets 102, word 3 gets 103 and so on,
    // so a property copied into a neighbour's word is noticed.
    for (size_t i = 2; i < sizeof(stPARAMEXPORT) / sizeof(LONG); i++) pn[i] = LONG(100 + i);
    // The padding before each pointer and at the end is nobody's: 0 as in the copy.
    const size_t tabTrous[][2] = {
        {offsetof(stPARAMEXPORT, nType) + 4, offsetof(stPARAMEXPORT, pszTexte)},
        {offsetof(stPARAMEXPORT, nMot88) + 4, offsetof(stPARAMEXPORT, pszTexte2)},
        {offsetof(stPARAMEXPORT, nMot112) + 4, offsetof(stPARAMEXPORT, pContenuRTF)},
        {offsetof(stPARAMEXPORT, nMot156) + 4, offsetof(stPARAMEXPORT, pImage)},
        {offsetof(stPARAMEXPORT, nMot208) + 4, offsetof(stPARAMEXPORT, pPolice)},
        {offsetof(stPARAMEXPORT, nMot232) + 4, offsetof(stPARAMEXPORT, pConteneur)},
        {offsetof(stPARAMEXPORT, nMot260) + 4, sizeof(stPARAMEXPORT)},
    };
    // The memcmp below compares padding bytes too, and the loop above has just written numbers
    // into them.
    for (const auto& t : tabTrous) std::memset(reinterpret_cast<char*>(&stSource) + t[0], 0, t[1] - t[0]);
    static const char16_t kTexte[] = u"texte", kTexte2[] = u"deux";
    CQXBuffer clContenu;
    // The pointers must be set after the fill, which also wrote numbers over them; the copy would
    // otherwise carry meaningless addresses.
    stSource.pszTexte = kTexte;
    stSource.pszTexte2 = kTexte2;
    stSource.pContenuRTF = &clContenu;
    // The runtime's objects are only carried: distinct addresses stand for them.
    alignas(8) static char aMarques[4][8];
    stSource.pImage = reinterpret_cast<IImage*>(aMarques[0]);
    stSource.pPolice = reinterpret_cast<IStyleCSS*>(aMarques[1]);
    stSource.pPolice2 = reinterpret_cast<IStyleCSS*>(aMarques[2]);
    stSource.pConteneur = reinterpret_cast<IObjetConteneur*>(aMarques[3]);
    // A value unlike its neighbours: the copy must show 7 in nPlageRTF and in nMot132, whatever
    // the fill left in the source's nMot132.
    stSource.nPlageRTF = 7;
    CFauxObjet clAttache;
    pSource->vSetObjetAttache(&clAttache);
    pSource->vSetMotSupplementaire(42);

    auto* pCopie = new CParamObjet;
    pCopie->vCopieDe(pSource);
    // The expected record starts as the source and then lists each difference. The size is one:
    // the source counts a whole stPARAMOBJET, the copy its shorter stPARAMEXPORT.
    stPARAMEXPORT stAttendu = stSource;
    stAttendu.nTaille = sizeof(stPARAMEXPORT);
    stAttendu.nTailleContenuRTF = 0;
    stAttendu.nMot132 = 7;
    // Words that no operation reaches stay 0.
    stAttendu.nMot44 = stAttendu.nMot120 = stAttendu.nMot208 = 0;
    stAttendu.nMot220 = stAttendu.nMot224 = stAttendu.nMot228 = stAttendu.nMot232 = 0;
    const stPARAMEXPORT& st = *pCopie->pGetStructure();
    // Equality down to the bytes also means that texts, content and objects are passed on as the
    // same addresses, not duplicated.
    EXPECT_EQ(0, std::memcmp(&st, &stAttendu, sizeof st));
    EXPECT_EQ(pCopie->nGetPlageRTF(), 7);
    EXPECT_EQ(pCopie->nGetLongueurRTF(), 7);
    EXPECT_EQ(st.nMot132, 7);
    EXPECT_EQ(pCopie->nGetMotSupplementaire(), 0);
    EXPECT_EQ(pCopie->pGetObjetAttache(), nullptr);
    pCopie->vCopieDe(nullptr);
    EXPECT_EQ(pCopie->vRelease(), 0);
    // Still 1 after the copy is gone: copying neither took nor dropped a reference to the attached
    // object. The source's release then brings it to 0.
    EXPECT_EQ(clAttache.n, 1);
    EXPECT_EQ(pSource->vRelease(), 0);
    EXPECT_EQ(clAttache.n, 0);
}

TEST(ParamObjet, HeldObjectsAndStylesAreReleased) {
    CFauxObjet a, b, clHTML1, clHTML2;
    auto* pStyle1 = new CStyleCSSLight;
    auto* pStyle2 = new CStyleCSSLight;
    auto* p = new CParamObjetRTF;
    // The held object's setter takes the caller's reference over.
    p->vSetObjetAttache(&a);
    p->vSetObjetAttache(&b);
    // Replacing the held object releases the former one. Its count falls from 1 to 0 because the
    // setter added no reference.
    EXPECT_EQ(a.n, 0);
    EXPECT_EQ(p->pGetObjetAttache(), &b);
    // The HTML object's setter takes a reference of its own.
    p->vSetObjetHTML(&clHTML1);
    EXPECT_EQ(clHTML1.n, 2);
    // Setting the same object again must leave the count at 2; a reference taken without dropping
    // the old one would give 3.
    p->vSetObjetHTML(&clHTML1);
    EXPECT_EQ(clHTML1.n, 2);
    p->vSetObjetHTML(&clHTML2);
    EXPECT_EQ(clHTML1.n, 1);
    EXPECT_EQ(clHTML2.n, 2);
    p->vAjouteStyleCSS(pStyle1);
    p->vAjouteStyleCSS(pStyle2);
    p->vAjouteStyleCSS(nullptr);
    // The null style was not added. Indices start at 0 in order of addition, so index 1 is the
    // second style.
    EXPECT_EQ(p->nGetNombreStylesCSS(), 2);
    EXPECT_EQ(p->pGetStyleCSS(1), pStyle2);
    // The list holds its own reference beside the test's, so each style outlives p and still needs
    // the vRelease at the end.
    EXPECT_EQ(pStyle1->nGetCompteur(), 2);
    EXPECT_EQ(p->vRelease(), 0);
    EXPECT_EQ(b.n, 0);
    EXPECT_EQ(clHTML2.n, 1);
    EXPECT_EQ(pStyle1->vRelease(), 0);
    EXPECT_EQ(pStyle2->vRelease(), 0);
}

TEST(ParamObjet, ResetKeepsTheHTMLExtrasItDoesNotName) {
    CFauxObjet clAttache, clHTML;
    auto* pStyle = new CStyleCSSLight;
    auto* p = new CParamObjetRTF;
    // A plain conversion that takes no reference, so the single p->vRelease() at the end finishes
    // both views.
    IParamObjetHTML* pHTML = p;
    p->vSetX(5);
    pHTML->vSetMotHTML304(6);
    EXPECT_EQ(pHTML->pGetStructure()->nMotPage(304), 6);
    pHTML->vSetMotHTMLA0(1);
    pHTML->vSetMotHTMLA1(2);
    pHTML->vSetMotHTMLB0(3);
    pHTML->vSetMotHTMLB1(4);
    pHTML->vSetMotHTMLB2(5);
    // The pairs are handed out as writable storage: these assignments change the object itself.
    pHTML->pGetPaire1()[0] = 6;
    pHTML->pGetPaire2()[1] = 7;
    pHTML->pGetChaine1()->nAffecte(u"un");
    pHTML->pGetChaine2()->nAffecte(u"deux");
    pHTML->vSetCodeJS(_eEVENTJS(3), u"f()");
    pHTML->vSetObjetHTML(&clHTML);
    pHTML->vAjouteStyleCSS(pStyle);
    p->vSetMotSupplementaire(8);
    p->vSetObjetAttache(&clAttache);

    // Each group holds a nonzero value by now, so the checks show both what the reset clears and
    // what it must leave alone.
    p->vReinitialise();
    const stPARAMOBJET& st = *pHTML->pGetStructure();
    EXPECT_EQ(st.stExport.nTaille, sizeof(stPARAMOBJET));
    EXPECT_EQ(st.stExport.nVersion, 110u);
    EXPECT_EQ(p->nGetX(), 0);
    EXPECT_EQ(pHTML->nGetMotHTML304(), 0);
    EXPECT_EQ(pHTML->nGetMotHTMLA0(), 0);
    EXPECT_EQ(pHTML->nGetMotHTMLA1(), 0);
    EXPECT_EQ(pHTML->nGetMotHTMLB0(), 0);
    EXPECT_EQ(pHTML->nGetMotHTMLB1(), 0);
    // The reset splits similar members: B0 and B1 go to 0 but B2 keeps its 5, and the first pair
    // is cleared while the second keeps its 7.
    EXPECT_EQ(pHTML->nGetMotHTMLB2(), 5);
    EXPECT_EQ(pHTML->pGetPaire1()[0], 0);
    EXPECT_EQ(pHTML->pGetPaire2()[1], 7);
    EXPECT_EQ(pHTML->pGetObjetHTML(), nullptr);
    // Back from 2 to 1: the reset releases the HTML object, whereas the attached object stays held
    // until p ends.
    EXPECT_EQ(clHTML.n, 1);
    EXPECT_EQ(std::u16string(pHTML->pGetChaine1()->psz()), u"un");
    EXPECT_EQ(std::u16string(pHTML->pGetChaine2()->psz()), u"deux");
    EXPECT_EQ(std::u16string(pHTML->psGetCodeJS(_eEVENTJS(3))), u"f()");
    EXPECT_EQ(p->nGetNombreStylesCSS(), 1);
    EXPECT_EQ(p->nGetMotSupplementaire(), 8);
    EXPECT_EQ(p->pGetObjetAttache(), &clAttache);
    p->vRelease();
    EXPECT_EQ(pStyle->vRelease(), 0);
    EXPECT_EQ(clAttache.n, 0);
}

TEST(ParamObjet, JavaScriptCodePerEventNewestFirst) {
    CCodeJSParEvenement cl;
    EXPECT_EQ(cl.nGetNbAlveoles(), 17u);
    EXPECT_EQ(cl.nGetCapacite(), 8u);
    // An event without code answers null, not an empty text.
    EXPECT_EQ(cl.psGetCode(_eEVENTJS(1)), nullptr);
    std::u16string s = u"premier()";
    cl.vSetCode(_eEVENTJS(1), s.c_str());
    s[0] = u'X';
    EXPECT_EQ(std::u16string(cl.psGetCode(_eEVENTJS(1))), u"premier()");
    cl.vSetCode(_eEVENTJS(1), u"second()");
    // With 17 buckets, 18 % 17 = 1, so a lookup has to compare the event and not just take the
    // first record of the bucket.
    cl.vSetCode(_eEVENTJS(18), u"autre()"); // same bucket as 1
    EXPECT_EQ(std::u16string(cl.psGetCode(_eEVENTJS(1))), u"second()");
    EXPECT_EQ(std::u16string(cl.psGetCode(_eEVENTJS(18))), u"autre()");
    EXPECT_EQ(cl.psGetCode(_eEVENTJS(2)), nullptr);
    // Past its first 8 records the table grows and keeps every code.
    for (int i = 100; i < 120; i++) cl.vSetCode(_eEVENTJS(i), u"x");
    // Events 1, 18 and 100 to 119 make at least 22 records against a capacity of 8. The newest
    // code of event 1 must still win after the growth.
    EXPECT_EQ(std::u16string(cl.psGetCode(_eEVENTJS(1))), u"second()");
    EXPECT_EQ(std::u16string(cl.psGetCode(_eEVENTJS(119))), u"x");
}

TEST(ParamObjet, KeptObjectComesBackResetOnceTheRuntimeReleasedIt) {
    auto* pGarde = new CParamObjetRTF;
    // With the keeper's reference alone left, pRecycle returns the kept object and adds one for
    // the caller, hence 2.
    CParamObjetRTF* p1 = CParamObjetRTF::pRecycle(pGarde);
    EXPECT_EQ(p1, pGarde);
    EXPECT_EQ(pGarde->nGetCompteur(), 2);
    p1->vSetX(7);
    // Still held by the runtime: a new object, not kept.
    CParamObjetRTF* p2 = CParamObjetRTF::pRecycle(pGarde);
    EXPECT_NE(p2, pGarde);
    EXPECT_EQ(p2->nGetCompteur(), 1);
    p2->vRelease();
    p1->vRelease();
    CParamObjetRTF* p3 = CParamObjetRTF::pRecycle(pGarde);
    EXPECT_EQ(p3, pGarde);
    // The 7 set through p1 is gone: the object is reset when it is handed out again.
    EXPECT_EQ(p3->nGetX(), 0);
    p3->vRelease();
    EXPECT_EQ(pGarde->vRelease(), 0);
}
