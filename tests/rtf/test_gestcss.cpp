/*
 * Checks the CSS style record CGestCSS through its own methods and through the IPseudoElementCSS
 * interface: slot positions, reset, copy, comparison, cascade, and conversion to HTML and Windows
 * font descriptions. Most tests run a table of small changes on new records and compare the result
 * with a value worked out by hand. The font tests replace the outside world, either with a fake
 * font service that logs the faces it is asked for or with a fixed list of installed faces, and
 * check that references and GDI objects are given back. The last test covers CStyleCSSLight, the
 * reference-counted style with a name that wraps one such record.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "rtf/gencss_rtf.h"
#include "rtf/gestcss.h"

namespace {

using std::u16string;

// Building a string from a null pointer is undefined, so null gets a text of its own. That also
// lets a comparison tell null from an empty text.
u16string s16(const WCHAR* psz) { return psz != nullptr ? u16string(psz) : u16string(u"(null)"); }
// A text of the packed HTML font record, read without an unaligned pointer.
u16string sChamp(const stDESCFONTHTML& d, size_t nOffset, size_t n) {
    // The extra zeroed unit ends the text even when the field is filled to its last unit.
    std::vector<WCHAR> tab(n + 1, 0);
    std::memcpy(tab.data(), reinterpret_cast<const char*>(&d) + nOffset, n * sizeof(WCHAR));
    return u16string(tab.data());
}
// A macro is needed here because offsetof and sizeof must be given the member by name.
#define TEXTE_DESC(d, champ) sChamp(d, offsetof(stDESCFONTHTML, champ), sizeof(d.champ) / sizeof(WCHAR))

// Slot of a virtual operation in its class's table (the Itanium form of a pointer to a
// virtual member: one plus the byte offset of the slot).
template <class M> long nSlot(M pm) {
    // The decoding below relies on a member pointer made of two words: the function word, then the
    // adjustment of the object pointer. A platform with another layout stops here at compile time.
    static_assert(sizeof(M) == 2 * sizeof(void*));
    uintptr_t tab[2];
    std::memcpy(tab, &pm, sizeof tab);
    // An even first word is the plain address of a non-virtual function, which has no slot. For
    // slot 3 with 8-byte pointers the word is 1 + 24 = 25, and (25 - 1) / 8 gives 3 again.
    if ((tab[0] & 1) == 0) return -1;
    return long((tab[0] - 1) / sizeof(void*));
}

// Fills a whole border line in one call. Width and colour are changed in place through the
// pointers the trait hands out.
void vTrait(CStyleTrait* p, LONG nStyle, double dLargeur, eUNITCSS eUnite, DWORD dwCouleur) {
    p->vSetStyle(nStyle);
    p->pGetEpaisseur()->vSet(dLargeur, eUnite);
    p->pGetCouleur()->vSetValeur(dwCouleur);
}

TEST(GestCSS, InterfacePositions) {
    using I = IPseudoElementCSS;
    // A caller of a virtual function finds it by its position in the table, so these numbers are a
    // binary contract. An operation inserted, removed or moved shifts the slots behind it, and the
    // sampled positions spread over the interface show roughly where that happened.
    EXPECT_EQ(nSlot(&I::nGetVersion), 0);
    EXPECT_EQ(nSlot(&I::bGetDescFontHTML), 3);
    EXPECT_EQ(nSlot(&I::vAssignColor), 9);
    EXPECT_EQ(nSlot(&I::vSetFontSize), 14);
    EXPECT_EQ(nSlot(&I::vSetLength1), 23);
    EXPECT_EQ(nSlot(&I::vSetCode1), 30);
    EXPECT_EQ(nSlot(&I::nGetCode7), 40);
    EXPECT_EQ(nSlot(&I::vSetBackgroundColor), 50);
    EXPECT_EQ(nSlot(&I::psGetStyleLibre), 61);
    EXPECT_EQ(nSlot(&I::pGetValeurUnite1), 65);
    EXPECT_EQ(nSlot(&I::pGetBordure1), 73);
    EXPECT_EQ(nSlot(&I::vSetBordure4), 80);
    EXPECT_EQ(nSlot(&I::vReset), 81);
    EXPECT_EQ(nSlot(&I::bCopyFrom), 84);
    EXPECT_EQ(nSlot(&I::vMarkOverridden), 91);
    EXPECT_EQ(nSlot(&I::vGetLogFontDC), 93);
    EXPECT_EQ(nSlot(&I::bHasBorder), 99);
    EXPECT_EQ(nSlot(&I::pGetBackgroundColorRecordBis), 100);
    EXPECT_EQ(nSlot(&I::nGetCode8), 105);
    EXPECT_EQ(nSlot(&I::nInutilise109), 109);
    EXPECT_EQ(nSlot(&I::nGetCode9), 114);
    EXPECT_EQ(nSlot(&I::pGetBackgroundSize), 118);
    EXPECT_EQ(nSlot(&I::vSetValeurUnite6), 127);

    EXPECT_EQ(nSlot(&IStyleCSS::bEgal), 6);
    EXPECT_EQ(nSlot(&IStyleCSS::pSetNom), 12);
    EXPECT_EQ(nSlot(&IStyleCSS::pGetPseudoElement), 15);
    EXPECT_EQ(nSlot(&IStyleCSS::pGetCSS), 17);
    EXPECT_EQ(nSlot(&IServicePolice::pGetPolice), 26);
    EXPECT_EQ(nSlot(&IPoliceFace::vRelease), 1);
    EXPECT_EQ(nSlot(&IPoliceFace::vSetLogFont), 2);
    EXPECT_EQ(nSlot(&IPoliceFace::psGetFace), 7);

    // The first interface: the destructor, then its operations and the RTF writers in order.
    const long nCopie = nSlot(static_cast<BOOL (CGestCSS::*)(CGestCSS*)>(&CGestCSS::bCopie));
    EXPECT_EQ(nSlot(static_cast<BOOL (CGestCSS::*)(const CGestCSS*)>(&CGestCSS::bCopie)), nCopie + 1);
    EXPECT_EQ(nSlot(&CGestCSS::bEgal), nCopie + 2);
    EXPECT_EQ(nSlot(&CGestCSS::cGetTailleHTML), nCopie + 3);
    // The writers follow (after the record's own entries for the second interface here).
    const long nMot = nSlot(&CGenCSS_RTF::vEcritMotCouleur);
    EXPECT_GT(nMot, nCopie + 3);
    EXPECT_EQ(nSlot(&CGenCSS_RTF::vEcritEntreePolice), nMot + 1);
    EXPECT_EQ(nSlot(&CGenCSS_RTF::vEcritEntreeCouleur), nMot + 3);
    EXPECT_EQ(nSlot(&CGenCSS_RTF::vEcritCouleurBordure), nMot + 5);
    CGestCSS cl;
    // The first interface must lie at offset zero, so that converting a record pointer to it
    // changes no address.
    EXPECT_EQ(static_cast<void*>(&cl), static_cast<CClasseVideInterface*>(&cl));
}

TEST(GestCSS, NewRecordAndReset) {
    CGestCSS cl;
    // The public calls go through the interface, as a caller holding only that pointer would make
    // them; cl itself is used for what the interface does not offer.
    IPseudoElementCSS* p = &cl;
    EXPECT_EQ(p->nGetVersion(), 12);
    EXPECT_EQ(cl.nGetVersionRecord(), 7);
    EXPECT_FALSE(p->bAnyPropertySet());
    EXPECT_EQ(p->nCountProperties(), 0);
    EXPECT_EQ(p->nGetCharset(), 1);
    EXPECT_EQ(p->nGetCode6(), 100);
    ASSERT_NE(p->psGetFontFamily(), nullptr);
    EXPECT_EQ(s16(p->psGetFontFamily()), u"");
    EXPECT_EQ(s16(p->psGetTexte2()), u"");
    EXPECT_EQ(p->psGetStyleLibre(), nullptr);
    // This value stands for no colour set; black is 0 and is a real colour.
    EXPECT_EQ(p->dwGetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(p->pGetColorRecord()->nOpacite, 100);
    EXPECT_EQ(p->pGetBackgroundColorRecordBis(), p->pGetBackgroundColorRecord());
    EXPECT_FALSE(p->bHasBorder());
    for (IStyleTrait* t : {p->pGetBordure1(), p->pGetBordure2(), p->pGetBordure3(), p->pGetBordure4()}) {
        EXPECT_EQ(t->nGetStyle(), 0);
        EXPECT_EQ(t->pGetCouleur()->dwValeur, 0xFFFFFFFFu);
        EXPECT_EQ(t->pGetEpaisseur()->m_eUnite, eUNITCSS_AUCUNE);
    }

    // A value is given to fields of each kind first, so that the checks after vReset can tell a
    // field that was cleared from one that was kept.
    p->vSetCharset(204);
    p->vSetCode1(5);
    p->vSetFontFamily(u"Arial");
    p->vSetTexte2(u"t");
    p->vSetStyleLibre(u"color:red");
    p->vSetFontSize(eUNITCSS_PT, 12.0);
    p->vSetCode6(3);
    p->vSetCode8(4);
    p->vSetColor(0x0000FF);
    p->vSetLength5(eUNITCSS_PX, 2.0);
    p->pGetValeurUnite6()->vSet(1.0, eUNITCSS_PX);
    p->pGetBackgroundSize()->m_eUnite = eBACKGROUNDSIZE(3);
    vTrait(cl.pBordure(2), 1, 2.0, eUNITCSS_PX, 0);
    // This provider only counts its references; the palette is of no interest here and stays null.
    struct CFournisseur : IFournisseurCouleur {
        int nRefs = 0;
        int nGetVersion() override { return 1; }
        LONG vAddRef() override { return ++nRefs; }
        LONG vRelease() override { return --nRefs; }
        IPaletteCouleur* pGetPalette(int, int) override { return nullptr; }
    } clFournisseur;
    p->vSetColorProvider(&clFournisseur);
    // Six references: one for the text colour, one for the background colour and one for the
    // colour of each of the four borders.
    EXPECT_EQ(clFournisseur.nRefs, 6);
    EXPECT_TRUE(p->bHasBorder());

    // vReset is a partial reset. Charset, code 1, the background size and the colour provider
    // survive it, while texts, units, colours and borders go back to their initial state.
    // vReinitialise, tested further down, also clears the charset and the background size.
    p->vReset();
    EXPECT_EQ(p->nGetCharset(), 204);
    EXPECT_EQ(p->nGetCode1(), 5);
    EXPECT_EQ(p->pGetBackgroundSize()->m_eUnite, 3);
    EXPECT_EQ(p->pGetColorRecord()->pFournisseur, &clFournisseur);
    EXPECT_EQ(p->dwGetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(s16(p->psGetFontFamily()), u"");
    EXPECT_EQ(p->psGetStyleLibre(), nullptr);
    EXPECT_EQ(p->eGetFontSizeUnit(), eUNITCSS_AUCUNE);
    EXPECT_EQ(p->nGetCode6(), 100);
    EXPECT_EQ(p->nGetCode8(), 0);
    EXPECT_EQ(p->eGetLength5Unit(), eUNITCSS_AUCUNE);
    EXPECT_EQ(p->pGetValeurUnite6()->m_eUnite, eUNITCSS_AUCUNE);
    EXPECT_EQ(cl.pBordure(2)->nGetStyle(), 0);
    // A border reset drops its provider with its colour; the record's own colours keep theirs.
    EXPECT_EQ(clFournisseur.nRefs, 2);
    EXPECT_TRUE(p->bAnyPropertySet()); // the background size stays
    // clFournisseur was declared after cl and is destroyed before it, so the record has to let go
    // of its last two references while the provider still exists.
    p->vSetColorProvider(nullptr);
    EXPECT_EQ(clFournisseur.nRefs, 0);
}

TEST(GestCSS, SettersThatCopy) {
    CGestCSS cl;
    IPseudoElementCSS* p = &cl;
    // An empty free text is stored as no text at all, so readers meet null and not an empty
    // string.
    p->vSetStyleLibre(u"");
    EXPECT_EQ(p->psGetStyleLibre(), nullptr);
    p->vSetStyleLibre(u"border:1px");
    // The argument points into the record's own buffer. The setter has to take its copy before it
    // gives up the old text, or it would read freed memory.
    p->vSetStyleLibre(p->psGetStyleLibre()); // its own text
    EXPECT_EQ(s16(p->psGetStyleLibre()), u"border:1px");
    // No border has been set on the record yet; the answer comes from the word found in the free
    // text.
    EXPECT_TRUE(p->bHasBorder());
    p->vSetStyleLibre(u"Border");
    EXPECT_FALSE(p->bHasBorder()); // case-sensitive

    stCOULEUR clRouge(0x0000FF);
    clRouge.nOpacite = 50;
    // The returned pointer is the record's own colour, not the argument, and the opacity travels
    // along with the value.
    EXPECT_EQ(p->vAssignColor(&clRouge), p->pGetColorRecord());
    EXPECT_EQ(p->dwGetColor(), 0x0000FFu);
    EXPECT_EQ(p->pGetColorRecord()->nOpacite, 50);
    // Assigning a colour record to itself must leave it as it is.
    EXPECT_EQ(p->vAssignColor(p->pGetColorRecord()), p->pGetColorRecord());
    EXPECT_EQ(p->vAssignBackgroundColor(&clRouge)->dwValeur, 0x0000FFu);

    CValeurUniteCSS v(2.5, eUNITCSS_MM);
    p->vSetValeurUnite3(&v);
    EXPECT_EQ(p->pGetValeurUnite3()->m_dValeur, 2.5);
    EXPECT_EQ(p->pGetValeurUnite3()->m_eUnite, eUNITCSS_MM);
    // Null is ignored here: the value set before stays, it is not cleared.
    p->vSetValeurUnite3(nullptr);
    EXPECT_EQ(p->pGetValeurUnite3()->m_eUnite, eUNITCSS_MM);

    CGestCSS clAutre;
    vTrait(clAutre.pBordure(0), 3, 1.5, eUNITCSS_PT, 0x00FF00);
    // The interface numbers borders from 1 and pBordure from 0, so vSetBordure2 writes
    // pBordure(1).
    p->vSetBordure2(clAutre.pGetBordure1());
    EXPECT_TRUE(cl.pBordure(1)->bEgal(clAutre.pGetBordure1()));
    // The free text no longer matches at this point, so this answer comes from the copied border.
    EXPECT_TRUE(p->bHasBorder());

    p->vSetFontFamily(u"Arial");
    p->vSetFontSize(eUNITCSS_PT, 9.0);
    p->vSetFontWeight(2);
    p->vResetFont();
    EXPECT_EQ(s16(p->psGetFontFamily()), u"");
    EXPECT_EQ(p->eGetFontSizeUnit(), eUNITCSS_AUCUNE);
    EXPECT_EQ(p->nGetFontWeight(), 0);
}

// A change made to each record (i 0 for the first, 1 for the second) and whether the two
// still compare equal.
struct stCAS {
    const char* pszNom;
    // The second argument tells which of the two records is being changed, so one function can
    // give them different values.
    std::function<void(CGestCSS&, int)> vChange;
    bool bEgal;
};

TEST(GestCSS, Equality) {
    using R = CGestCSS&;
    // The rows fix what counts as equal. Texts ignore case. A font size without a unit ignores its
    // number, but a length without a unit still compares it. For the unit values, 0.0 is equal in
    // px and pt, yet differs from a value that is unset. Charset takes part in the comparison and
    // code 1 does not. In the background size 0.0 matches across 3 and 8, but not between 3 and
    // 10.
    const std::vector<stCAS> tab = {
        {"nothing", [](R, int) {}, true},
        {"family case", [](R r, int i) { r.vSetFontFamily(i ? u"ARIAL" : u"Arial"); }, true},
        {"family", [](R r, int i) { r.vSetFontFamily(i ? u"Arial2" : u"Arial"); }, false},
        {"family empty", [](R r, int i) { r.vSetFontFamily(i ? u"Arial" : u""); }, false},
        {"second text case", [](R r, int i) { r.vSetTexte2(i ? u"X" : u"x"); }, true},
        {"free text", [](R r, int i) { r.vSetStyleLibre(i ? u"a" : nullptr); }, false},
        {"free text case", [](R r, int i) { r.vSetStyleLibre(i ? u"A" : u"a"); }, true},
        {"size same", [](R r, int) { r.vSetFontSize(eUNITCSS_PT, 12); }, true},
        {"size unit 0", [](R r, int i) { r.vSetFontSize(eUNITCSS_AUCUNE, i * 5); }, true},
        {"size unit", [](R r, int i) { r.vSetFontSize(i ? eUNITCSS_PX : eUNITCSS_PT, 12); }, false},
        {"length unit 0 value", [](R r, int i) { r.vSetLength3(eUNITCSS_AUCUNE, i * 5); }, false},
        {"value 0.0 any unit", [](R r, int i) { r.pGetValeurUnite1()->vSet(0, i ? eUNITCSS_PX : eUNITCSS_PT); }, true},
        {"value 1.0 units", [](R r, int i) { r.pGetValeurUnite1()->vSet(1, i ? eUNITCSS_PX : eUNITCSS_PT); }, false},
        {"value 0.0 unset", [](R r, int i) { r.pGetValeurUnite2()->vSet(0, eUNITCSS(i * 8)); }, false},
        {"value 5", [](R r, int i) { r.pGetValeurUnite5()->vSet(i, eUNITCSS_PX); }, false},
        {"colour", [](R r, int i) { r.vSetColor(i ? 0 : 0xFFFFFFFF); }, false},
        {"background", [](R r, int i) { r.vSetBackgroundColor(i ? 0 : 0xFFFFFFFF); }, false},
        {"charset", [](R r, int i) { r.vSetCharset(i); }, false},
        {"code 1 ignored", [](R r, int i) { r.vSetCode1(i * 3); }, true},
        {"vertical alignment", [](R r, int i) { r.vSetVerticalAlign(i * 6); }, false},
        {"code 6", [](R r, int i) { r.vSetCode6(i * 100); }, false},
        {"code 10", [](R r, int i) { r.vSetCode10(i); }, false},
        {"border style", [](R r, int i) { r.pBordure(3)->vSetStyle(i); }, false},
        {"background size", [](R r, int i) { r.pGetBackgroundSize()->m_dValeur2 = i; }, false},
        {"bg 0.0 units", [](R r, int i) { r.pGetBackgroundSize()->m_eUnite = eBACKGROUNDSIZE(3 + 5 * i); }, true},
        {"bg keyword", [](R r, int i) { r.pGetBackgroundSize()->m_eUnite = eBACKGROUNDSIZE(3 + 7 * i); }, false},
    };
    for (const stCAS& c : tab) {
        CGestCSS a, b;
        c.vChange(a, 0);
        c.vChange(b, 1);
        // The two functions are called from opposite sides, so a row also fails when the
        // comparison is not symmetric.
        EXPECT_EQ(a.bEquals(&b) != 0, c.bEgal) << c.pszNom;
        EXPECT_EQ(b.bEgal(&a) != 0, c.bEgal) << c.pszNom;
    }
    CGestCSS a;
    EXPECT_FALSE(a.bEquals(nullptr));
    EXPECT_TRUE(a.bEquals(&a));
}

TEST(GestCSS, CopyAndClone) {
    CGestCSS a;
    a.vSetFontFamily(u"Arial");
    a.vSetStyleLibre(u"x:y");
    a.vSetCharset(204);
    a.vSetCode1(9);
    a.vSetFontSize(eUNITCSS_PX, 14);
    a.vSetColor(0x112233);
    a.vSetCode10(4);
    a.pGetValeurUnite6()->vSet(3, eUNITCSS_CM);
    vTrait(a.pBordure(1), 2, 1, eUNITCSS_PX, 0x445566);

    IPseudoElementCSS* p = a.pClone();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(a.bEquals(p));
    // bEquals ignores code 1, so the comparison above proves nothing about it and it needs its own
    // check.
    EXPECT_EQ(p->nGetCode1(), 9);
    EXPECT_EQ(p->nGetCharset(), 204);
    EXPECT_NE(p->psGetStyleLibre(), a.psGetStyleLibre()); // its own copy
    // The clone belongs to the caller. It comes back as an interface pointer and is cast to its
    // real class before delete.
    delete static_cast<CGestCSS*>(p);

    // The background size is not part of a copy.
    a.pGetBackgroundSize()->m_eUnite = eBACKGROUNDSIZE(3);
    a.pGetBackgroundSize()->m_dValeur = 50;
    CGestCSS b;
    // The two records differ in their background size after this copy, and the target keeps its
    // initial one.
    EXPECT_TRUE(b.bCopie(&a));
    EXPECT_EQ(b.pGetBackgroundSize()->m_eUnite, eBACKGROUNDSIZE_AUCUNE);
    EXPECT_TRUE(b.bCopie(&b));
    // The cast is needed to choose between the two overloads, since a bare nullptr would fit both.
    // The call answers false but still resets the target, as the next two checks show.
    EXPECT_FALSE(b.bCopie(static_cast<const CGestCSS*>(nullptr)));
    EXPECT_FALSE(b.bAnyPropertySet());
    EXPECT_EQ(b.nGetCharset(), 204); // a reset keeps it
}

// The key tells records apart by every field; a record set all over and brought back is a new
// one again, key for key.
TEST(GestCSS, KeyAndReinitialise) {
    // sNeuf is the key of an untouched record and serves as the reference for both halves of the
    // test.
    std::string sNeuf, s;
    CGestCSS clNeuf;
    ASSERT_TRUE(clNeuf.bCle(sNeuf));
    // Each entry touches one area of the record, among them ones that are easy to forget, such as
    // the opacity of a colour or the second value of the background size.
    const std::vector<std::function<void(CGestCSS&)>> tabChangements = {
        [](CGestCSS& c) { c.vSetFontFamily(u"Arial"); },
        [](CGestCSS& c) { c.vSetTexte2(u"t"); },
        [](CGestCSS& c) { c.vSetStyleLibre(u"x:y"); },
        [](CGestCSS& c) { c.vSetFontSize(eUNITCSS_PT, 12); },
        [](CGestCSS& c) { c.vSetFontWeight(2); },
        [](CGestCSS& c) { c.vSetCharset(204); },
        [](CGestCSS& c) { c.vSetCode6(7); },
        [](CGestCSS& c) { c.vSetCode10(4); },
        [](CGestCSS& c) { c.vSetLength5(eUNITCSS_CM, 1); },
        [](CGestCSS& c) { c.vSetColor(0x112233); },
        [](CGestCSS& c) { c.vSetBackgroundColor(0x445566); },
        [](CGestCSS& c) { c.pGetBackgroundColorRecord()->nOpacite = 50; },
        [](CGestCSS& c) { c.pGetValeurUnite3()->vSet(2, eUNITCSS_PX); },
        [](CGestCSS& c) { c.pGetValeurUnite6()->vSet(3, eUNITCSS_CM); },
        [](CGestCSS& c) { c.pGetBackgroundSize()->m_dValeur2 = 5; },
        [](CGestCSS& c) { vTrait(c.pBordure(2), 2, 1, eUNITCSS_PX, 0x445566); },
        [](CGestCSS& c) { c.pBordure(3)->pGetCouleur()->nOpacite = 10; },
    };
    CGestCSS clTout;
    for (const auto& f : tabChangements) {
        CGestCSS c;
        f(c);
        ASSERT_TRUE(c.bCle(s));
        // One change alone must be enough to move the key away from that of a new record.
        EXPECT_NE(s, sNeuf);
        // The same change is also piled onto clTout, so that by the end it has been altered in all
        // the ways listed.
        f(clTout);
    }
    // Comparing keys is stricter here than bEquals alone, and a field left behind by vReinitialise
    // shows up as a different key.
    clTout.vReinitialise();
    ASSERT_TRUE(clTout.bCle(s));
    EXPECT_EQ(s, sNeuf);
    EXPECT_TRUE(clTout.bEquals(&clNeuf));
}

TEST(GestCSS, Cascade) {
    // In vInheritFrom the first record has priority and the second fills what the first leaves
    // unset. The target r starts with a value of its own, to show that it does not take part.
    CGestCSS a, b, r;
    a.vSetFontFamily(u"Arial");
    a.vSetFontWeight(2);
    a.vSetCode6(50);
    a.pBordure(0)->vSetStyle(1);
    b.vSetFontFamily(u"Times");
    b.vSetTexte2(u"second");
    b.vSetStyleLibre(u"free");
    b.vSetFontSize(eUNITCSS_PT, 12);
    b.vSetFontWeight(3);
    b.vSetFontStyle(2);
    b.vSetColor(0x0000FF);
    // A new record holds 100 in code 6, and that value counts as unset. Here a has 50, so its
    // value wins over 70; further down d still has 100 and takes the 70.
    b.vSetCode6(70);
    b.vSetCode9(8);
    b.pGetValeurUnite5()->vSet(4, eUNITCSS_MM);
    vTrait(b.pBordure(0), 5, 2, eUNITCSS_PX, 0x00FF00);
    b.pGetBackgroundSize()->m_eUnite2 = eBACKGROUNDSIZE(8);
    b.pGetBackgroundSize()->m_dValeur2 = 30;

    r.vSetCode5(7); // lost: r becomes a copy of a first
    r.vInheritFrom(&a, &b);
    EXPECT_EQ(s16(r.psGetFontFamily()), u"Arial");
    EXPECT_EQ(s16(r.psGetTexte2()), u""); // never cascaded
    EXPECT_EQ(s16(r.psGetStyleLibre()), u"free");
    EXPECT_EQ(r.eGetFontSizeUnit(), eUNITCSS_PT);
    EXPECT_EQ(r.dGetFontSize(), 12.0);
    EXPECT_EQ(r.nGetFontWeight(), 2);
    EXPECT_EQ(r.nGetFontStyle(), 2);
    EXPECT_EQ(r.dwGetColor(), 0x0000FFu);
    EXPECT_EQ(r.nGetCode6(), 50);
    EXPECT_EQ(r.nGetCode5(), 0);
    EXPECT_EQ(r.nGetCode9(), 8);
    EXPECT_EQ(r.pGetValeurUnite5()->m_dValeur, 4.0);
    // A border is not inherited as a block: the style comes from a, while the colour and width it
    // lacks come from b.
    EXPECT_EQ(r.pBordure(0)->nGetStyle(), 1);
    EXPECT_EQ(r.pBordure(0)->pGetCouleur()->dwValeur, 0x00FF00u);
    EXPECT_EQ(r.pBordure(0)->pGetEpaisseur()->m_dValeur, 2.0);
    // The two halves of the background size also cascade separately; b has set just the second
    // one.
    EXPECT_EQ(r.pGetBackgroundSize()->m_dValeur2, 30.0);

    // Cascading from this record: this becomes a, then takes its own former values.
    CGestCSS c;
    c.vSetFontFamily(u"Courier");
    c.vSetFontSize(eUNITCSS_PX, 20);
    c.vSetCode6(90);
    // The target is also the second source. Its values must be kept aside before it turns into a
    // copy of a, or the 20 px of the old record would be lost. Where a has a value, as with code
    // 6, the 50 replaces the former 90.
    c.vInheritFrom(&a, &c);
    EXPECT_EQ(s16(c.psGetFontFamily()), u"Arial");
    EXPECT_EQ(c.eGetFontSizeUnit(), eUNITCSS_PX);
    EXPECT_EQ(c.nGetFontWeight(), 2);
    EXPECT_EQ(c.nGetCode6(), 50);

    // a is this record: only what is unset changes.
    CGestCSS d;
    d.vSetFontFamily(u"Courier");
    d.vInheritFrom(&d, &b);
    EXPECT_EQ(s16(d.psGetFontFamily()), u"Courier");
    EXPECT_EQ(d.nGetCode6(), 70);
    // With no second record there is nothing to fill in, and the target stays as it was.
    d.vInheritFrom(&d, nullptr);
    EXPECT_EQ(s16(d.psGetFontFamily()), u"Courier");
}

TEST(GestCSS, KeepCommon) {
    CGestCSS a, b, r;
    a.vSetFontFamily(u"Arial");
    b.vSetFontFamily(u"ARIAL");
    a.vSetStyleLibre(u"x");
    b.vSetStyleLibre(u"y");
    a.vSetFontSize(eUNITCSS_PT, 12);
    b.vSetFontSize(eUNITCSS_PT, 12);
    a.vSetFontWeight(2);
    b.vSetFontWeight(3);
    a.vSetColor(0x0000FF);
    b.vSetColor(0x0000FF);
    a.pGetValeurUnite2()->vSet(0, eUNITCSS_PT);
    // Zero in points and zero in pixels count as equal, so this value is common to both. The unit
    // then comes from b, as the check for px shows.
    b.pGetValeurUnite2()->vSet(0, eUNITCSS_PX);
    a.pBordure(2)->vSetStyle(4);
    b.pBordure(2)->vSetStyle(4);
    a.vSetTexte2(u"t");
    b.vSetTexte2(u"t");
    // The target begins with values of its own to show the two outcomes of a disagreement: a free
    // text that differs is cleared, while a number that differs leaves the target's value alone.
    r.vSetStyleLibre(u"mine");
    r.vSetFontWeight(7);
    r.vKeepCommon(&a, &b);
    // Both spellings are equal without case, and the one stored is that of b.
    EXPECT_EQ(s16(r.psGetFontFamily()), u"ARIAL");
    EXPECT_EQ(r.psGetStyleLibre(), nullptr);
    EXPECT_EQ(r.dGetFontSize(), 12.0);
    EXPECT_EQ(r.nGetFontWeight(), 7); // a and b differ: kept
    EXPECT_EQ(r.dwGetColor(), 0x0000FFu);
    EXPECT_EQ(r.pGetValeurUnite2()->m_eUnite, eUNITCSS_PX);
    EXPECT_EQ(r.pBordure(2)->nGetStyle(), 4);
    // The second text is not carried over, although it is the same in a and b.
    EXPECT_EQ(s16(r.psGetTexte2()), u"");
    a.vSetFontFamily(u"Times");
    r.vKeepCommon(&a, &b);
    EXPECT_EQ(s16(r.psGetFontFamily()), u"");
    // Target and both sources are one record here, so its texts must not be freed before they have
    // been read.
    r.vKeepCommon(&r, &r); // its own texts
    EXPECT_EQ(r.dGetFontSize(), 12.0);
}

TEST(GestCSS, AnySetAndCount) {
    const struct {
        const char* pszNom;
        std::function<void(CGestCSS&)> vChange;
        // bAny and nCompte follow different rules, so a row may have one without the other. A
        // border width alone makes the record set but adds 0, and a complete border adds 2, one
        // for its style and one for its colour. Code 8 also counts as set without adding to the
        // number, while code 9 and charset do neither.
        bool bAny;
        LONG nCompte;
    } tab[] = {
        {"family", [](CGestCSS& c) { c.vSetFontFamily(u"A"); }, true, 1},
        {"second text", [](CGestCSS& c) { c.vSetTexte2(u"A"); }, true, 1},
        {"length 4", [](CGestCSS& c) { c.vSetLength4(eUNITCSS_PX, 0); }, true, 1},
        {"code 6", [](CGestCSS& c) { c.vSetCode6(0); }, true, 1},
        {"vertical", [](CGestCSS& c) { c.vSetVerticalAlign(7); }, true, 1},
        {"code 8", [](CGestCSS& c) { c.vSetCode8(1); }, true, 0},
        {"code 9", [](CGestCSS& c) { c.vSetCode9(1); }, false, 0},
        {"code 1", [](CGestCSS& c) { c.vSetCode1(1); }, false, 0},
        {"charset", [](CGestCSS& c) { c.vSetCharset(0); }, false, 0},
        {"system colour", [](CGestCSS& c) { c.vSetColor(0xF5000000); }, false, 0},
        {"automatic colour", [](CGestCSS& c) { c.vSetBackgroundColor(0xFFFFFFFD); }, true, 1},
        {"border width", [](CGestCSS& c) { c.pBordure(1)->pGetEpaisseur()->vSet(1, eUNITCSS_PX); }, true, 0},
        {"border style colour", [](CGestCSS& c) { vTrait(c.pBordure(1), 1, 1, eUNITCSS_PX, 0); }, true, 2},
        {"value 6", [](CGestCSS& c) { c.pGetValeurUnite6()->vSet(0, eUNITCSS_PX); }, true, 1},
        {"background size", [](CGestCSS& c) { c.pGetBackgroundSize()->m_eUnite = eBACKGROUNDSIZE(1); }, true, 1},
        {"bg keyword", [](CGestCSS& c) { c.pGetBackgroundSize()->m_eUnite2 = eBACKGROUNDSIZE(11); }, true, 0},
        {"background second", [](CGestCSS& c) { c.pGetBackgroundSize()->m_eUnite2 = eBACKGROUNDSIZE(12); }, true, 1},
    };
    for (const auto& c : tab) {
        CGestCSS r;
        c.vChange(r);
        // The result is a BOOL, so it is reduced to true or false before it is compared with a
        // bool.
        EXPECT_EQ(r.bAnyPropertySet() != 0, c.bAny) << c.pszNom;
        EXPECT_EQ(r.nCountProperties(), c.nCompte) << c.pszNom;
    }
}

TEST(GestCSS, MarkOverridden) {
    // vMarkOverridden compares this record with b field by field. A value equal in both goes back
    // to unset, a value set only in b leaves a mark, and a value that differs stays. The pairs
    // below produce these three outcomes for texts, units, codes, colours and borders.
    CGestCSS a, b;
    b.vSetFontFamily(u"Arial");
    a.vSetTexte2(u"same");
    b.vSetTexte2(u"same");
    a.vSetStyleLibre(u"Mine");
    b.vSetStyleLibre(u"mine");
    a.vSetFontSize(eUNITCSS_PT, 12);
    b.vSetFontSize(eUNITCSS_PT, 12);
    b.vSetLength1(eUNITCSS_PX, 3);
    a.vSetFontWeight(2);
    b.vSetFontWeight(2);
    b.vSetFontStyle(2);
    a.vSetTextAlign(3);
    b.vSetTextAlign(1);
    b.vSetCode6(5);
    a.vSetColor(0x00FF00);
    b.vSetColor(0x00FF00);
    b.vSetBackgroundColor(0x0000FF);
    b.pGetValeurUnite1()->vSet(2, eUNITCSS_PX);
    b.pGetBackgroundSize()->m_eUnite = eBACKGROUNDSIZE(3);
    b.pGetBackgroundSize()->m_dValeur = 10;
    vTrait(b.pBordure(0), 1, 2, eUNITCSS_PX, 0x123456);
    vTrait(a.pBordure(1), 1, 2, eUNITCSS_PX, 0x123456);
    vTrait(b.pBordure(1), 1, 2, eUNITCSS_PX, 0x123456);
    a.vSetCode8(3);
    b.vSetCode8(4);
    a.vSetCode9(3);
    b.vSetCode9(3);

    a.vMarkOverridden(&b);
    // Each kind of field has its own mark: this text for a family, eUNITCSS_MARQUE for a unit, -1
    // for a code or border style, and 0xFFFFFFFD for a colour.
    EXPECT_EQ(s16(a.psGetFontFamily()), u"*##@NON DEFINI SURCHARGE@##*");
    EXPECT_EQ(s16(a.psGetTexte2()), u"");
    EXPECT_EQ(s16(a.psGetStyleLibre()), u"Mine"); // differs in case only: kept
    EXPECT_EQ(a.eGetFontSizeUnit(), eUNITCSS_AUCUNE);
    EXPECT_EQ(a.eGetLength1Unit(), eUNITCSS_MARQUE);
    EXPECT_EQ(a.eGetLength2Unit(), eUNITCSS_AUCUNE);
    EXPECT_EQ(a.nGetFontWeight(), 0);
    EXPECT_EQ(a.nGetFontStyle(), -1);
    EXPECT_EQ(a.nGetTextAlign(), 3);
    EXPECT_EQ(a.nGetCode6(), -1);
    EXPECT_EQ(a.dwGetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(a.dwGetBackgroundColor(), 0xFFFFFFFDu);
    EXPECT_EQ(a.pGetValeurUnite1()->m_eUnite, eUNITCSS_MARQUE);
    EXPECT_EQ(a.pGetValeurUnite2()->m_eUnite, eUNITCSS_AUCUNE);
    // The background size has its unit left at none and carries the mark in its value as -1. Its
    // second half is unset in both records and stays at 0.
    EXPECT_EQ(a.pGetBackgroundSize()->m_eUnite, eBACKGROUNDSIZE_AUCUNE);
    EXPECT_EQ(a.pGetBackgroundSize()->m_dValeur, -1.0);
    EXPECT_EQ(a.pGetBackgroundSize()->m_dValeur2, 0.0);
    EXPECT_EQ(a.pBordure(0)->nGetStyle(), -1);
    EXPECT_EQ(a.pBordure(0)->pGetCouleur()->dwValeur, 0xFFFFFFFDu);
    EXPECT_EQ(a.pBordure(0)->pGetEpaisseur()->m_eUnite, eUNITCSS_MARQUE);
    // This border was identical in both records, so its style, colour and width are all cleared,
    // where the border before it was marked in all three.
    EXPECT_EQ(a.pBordure(1)->nGetStyle(), 0);
    EXPECT_EQ(a.pBordure(1)->pGetCouleur()->dwValeur, 0xFFFFFFFFu);
    EXPECT_EQ(a.pBordure(1)->pGetEpaisseur()->m_eUnite, eUNITCSS_AUCUNE);
    EXPECT_EQ(a.nGetCode8(), 3);
    EXPECT_EQ(a.nGetCode9(), 0);

    CGestCSS c, d;
    c.vSetFontFamily(u"Arial");
    d.vSetFontFamily(u"ARIAL");
    c.vMarkOverridden(&d);
    // A difference in case is neither equal enough to clear the family nor a reason to mark it.
    EXPECT_EQ(s16(c.psGetFontFamily()), u"Arial");
    c.vMarkOverridden(nullptr);
    EXPECT_EQ(s16(c.psGetFontFamily()), u"Arial");
}

TEST(GestCSS, HtmlSize) {
    const struct {
        eUNITCSS e;
        double d;
        // The answer is a digit as a character, or a zero byte when there is no size to give.
        char c;
    } tab[] = {
        {eUNITCSS_PT, 9, '1'},  {eUNITCSS_PT, 10.5, '2'}, {eUNITCSS_PT, 12, '3'}, {eUNITCSS_PT, 36, '7'},
        {eUNITCSS_PX, 16, '3'}, {eUNITCSS_IN, 1, '7'},    {eUNITCSS_CM, 1, '6'},  {eUNITCSS_MM, 5, '4'},
        {eUNITCSS_PC, 2, '6'},  {eUNITCSS_EM, 3, '3'},    {eUNITCSS_POURCENT, 200, '6'},
        {eUNITCSS_PT, -20, '5'}, {eUNITCSS_PT, 1e300, '7'}, {eUNITCSS_PT, NAN, '1'},
        {eUNITCSS_AUCUNE, 12, 0}, {eUNITCSS_MARQUE, 12, 0}, {eUNITCSS_SMALL, 0, 0},
    };
    // Absolute units are brought to points first: 16 px are 12 points and give 3, 2 pc are 24
    // points and give 6. Percent works from 12 points, so 200 also ends at 24 points and 6, while
    // 3 em gives the answer for 12 points. Numbers out of range end at 7, NAN at 1. A keyword size
    // gives no digit here, though bGetDescFontHTML does translate it.
    for (const auto& c : tab) {
        CGestCSS r;
        r.vSetFontSize(c.e, c.d);
        EXPECT_EQ(r.cGetTailleHTML(), c.c) << c.e << " " << c.d;
    }
}

TEST(GestCSS, HtmlFontDescription) {
    const struct {
        eUNITCSS e;
        double d;
        u16string s;
    } tab[] = {
        {eUNITCSS_SMALL, 0, u"3"},   {eUNITCSS_XXSMALL, 0, u"1"}, {eUNITCSS_XXLARGE, 0, u"7"},
        {eUNITCSS_PLUSGRAND, 0, u"+1"}, {eUNITCSS_PLUSPETIT, 0, u"-1"}, {eUNITCSS_PT, 12, u"3"},
        {eUNITCSS_AUCUNE, 0, u""},   {eUNITCSS_MARQUE, 0, u""},   {eUNITCSS_PLUS1, 0, u""},
    };
    for (const auto& c : tab) {
        CGestCSS r;
        r.vSetFontSize(c.e, c.d);
        stDESCFONTHTML desc;
        // The record is filled with a pattern first, so a field the call forgets to write cannot
        // pass for an empty one.
        std::memset(&desc, 0x55, sizeof desc);
        EXPECT_TRUE(r.bGetDescFontHTML(&desc));
        // Keywords give a fixed size or a relative one with a sign. A size in points goes through
        // the same scale as cGetTailleHTML, 12 points being 3, and units without an HTML size
        // leave the text empty.
        EXPECT_EQ(TEXTE_DESC(desc, szTaille), c.s) << c.e;
        EXPECT_EQ(TEXTE_DESC(desc, szFace), u"");
    }
    CGestCSS r;
    // The name is longer than the field can take: 250 units go in and 200 must come out, still
    // properly ended.
    r.vSetFontFamily((u16string(250, u'a') + u",b").c_str());
    r.vSetFontWeight(2);
    r.vSetFontStyle(2);
    r.vSetTextDecoration(10);
    // The record stores the charset in one byte, so 0x1CC keeps its low byte 0xCC.
    r.vSetCharset(0x1CC);
    stDESCFONTHTML desc;
    std::memset(&desc, 0x55, sizeof desc);
    r.bGetDescFontHTML(&desc);
    EXPECT_EQ(TEXTE_DESC(desc, szFace), u16string(200, u'a'));
    EXPECT_EQ(int(desc.bGras), 1);
    EXPECT_EQ(int(desc.bItalique), 1);
    // Decoration 10 is split into its bits, 2 for underline and 8 for strike, and each field keeps
    // the value of its bit instead of 1.
    EXPECT_EQ(int(desc.nSouligne), 2);
    EXPECT_EQ(int(desc.nBarre), 8);
    EXPECT_EQ(int(desc.nCharset), 0xCC);
    // Weight 11 is not bold in HTML, although the LOGFONT conversion below gives it 700 just like
    // weight 2. The description is not refilled before the call, so the zeros checked next must
    // really be written.
    r.vSetFontWeight(11);
    r.vSetTextDecoration(4);
    r.bGetDescFontHTML(&desc);
    EXPECT_EQ(int(desc.bGras), 0);
    EXPECT_EQ(int(desc.nSouligne), 0);
    EXPECT_EQ(int(desc.nBarre), 0);
}

TEST(GestCSS, LogFontHeights) {
    const struct {
        eUNITCSS e;
        double d;
        // Selects the base size: 16 pixels when true, 13 when false. Relative sizes multiply it,
        // so one step up gives 16 * 1.5 = 24 or 13 * 1.5 = 19.5, cut to 19.
        bool bSerif;
        LONG n;
    } tab[] = {
        {eUNITCSS_AUCUNE, 0, true, -16},   {eUNITCSS_AUCUNE, 0, false, -13}, {eUNITCSS_EM, 3, true, -16},
        {eUNITCSS_IN, 1, false, -96},       {eUNITCSS_PT, 72, false, -96},     {eUNITCSS_PX, 96, false, -96},
        {eUNITCSS_CM, 2.54, true, -96},     {eUNITCSS_MM, 25.4, true, -96},    {eUNITCSS_PC, 6, true, -96},
        {eUNITCSS_PT, 10.5, true, -14},     {eUNITCSS_PX, 12.9, true, -12},    {eUNITCSS_POURCENT, 50, true, -8},
        {eUNITCSS_XXSMALL, 0, true, -9},    {eUNITCSS_XXLARGE, 0, false, -48}, {eUNITCSS_PLUSGRAND, 0, true, -24},
        {eUNITCSS_PLUSGRAND, 0, false, -19}, {eUNITCSS_PLUSPETIT, 0, false, -13}, {eUNITCSS_PLUS1, 0, true, -24},
        {eUNITCSS_PLUS1, 0, false, -19},    {eUNITCSS_PLUS6, 0, true, -64},    {eUNITCSS_MOINS1, 0, true, -16},
        {eUNITCSS_MOINS6, 0, false, -9},    {eUNITCSS(31), 12, true, 0},       {eUNITCSS_MARQUE, 12, true, 0},
        // Sizes out of range stop at the bounds.
        {eUNITCSS_PT, 1e300, true, INT32_MIN}, {eUNITCSS_PX, -1e300, true, INT32_MAX}, {eUNITCSS_PX, NAN, true, 0},
        {eUNITCSS_POURCENT, 1e20, true, INT32_MIN},
    };
    // A negative lfHeight asks Windows for a character height rather than a cell height. The
    // conversion uses 96 pixels per inch, so 10.5 points are 10.5 * 96 / 72 = 14 and give -14. As
    // the sign is turned round, a huge positive size ends at INT32_MIN and a huge negative one at
    // INT32_MAX.
    for (const auto& c : tab) EXPECT_EQ(nHauteurLogFont(c.e, c.d, c.bSerif), c.n) << c.e << " " << c.d;
}

// A font service whose font object knows a few faces and answers "Fallback" for others.
struct CServiceFaux : IServicePolice {
    struct CPolice : IPoliceFace {
        // The font object counts and records in its service, so a test can read everything from
        // one place after the call.
        CServiceFaux* pService;
        u16string sFace;
        LONG vAddRef() override { return ++pService->nRefs; }
        LONG vRelease() override { return --pService->nRefs; }
        void vSetLogFont(const LOGFONTW* pFont) override {
            // The log keeps the order in which the faces were tried, and it is not emptied between
            // calls.
            pService->tabDemandes.push_back(pFont->lfFaceName);
            pService->nHauteurVue = pFont->lfHeight;
            // Like a real font mapper, this one answers with some face even for an unknown name.
            // The caller learns that a face exists only by getting back the name it asked for.
            sFace = u"Fallback";
            for (const u16string& s : pService->tabFaces)
                if (s == pFont->lfFaceName) sFace = s;
        }
        const WCHAR* psGetFace() override { return sFace.c_str(); }
    } clPolice;
    std::vector<u16string> tabFaces;
    std::vector<u16string> tabDemandes;
    int nRefs = 0;
    int nObtenus = 0;
    LONG nHauteurVue = 0;
    // clPolice points back at this object, so a service must stay where it was built; a copy would
    // still report to the first one.
    explicit CServiceFaux(std::vector<u16string> tab) : tabFaces(std::move(tab)) { clPolice.pService = this; }
    IPoliceFace* pGetPolice() override {
        nObtenus++;
        // The reference is taken on behalf of the caller, who has to release it. The tests check
        // this through nRefs.
        clPolice.vAddRef();
        return &clPolice;
    }
};

TEST(GestCSS, LogFontThroughFontService) {
    CGestCSS r;
    // The stray blanks and quotes must be stripped before a face is tried, as the logged names
    // show.
    r.vSetFontFamily(u" 'Verdana' ,  'Arial' , Courier");
    r.vSetFontSize(eUNITCSS_PT, 72);
    r.vSetFontStyle(2);
    r.vSetTextDecoration(10);
    r.vSetFontWeight(12);
    r.vSetCharset(204);
    CServiceFaux cl({u"Arial", u"Courier"});
    LOGFONTW lf;
    // Filling the structure with a pattern proves that fields such as lfWidth and lfQuality are
    // written as 0 and not just left alone.
    std::memset(&lf, 0x5A, sizeof lf);
    r.vGetLogFont(&lf, FALSE, &cl);
    EXPECT_EQ(u16string(lf.lfFaceName), u"Arial");
    // The search stops at the first face that is found, so Courier is not asked for.
    EXPECT_EQ(cl.tabDemandes, (std::vector<u16string>{u"Verdana", u"Arial"}));
    EXPECT_EQ(cl.nHauteurVue, -96); // the height is there before the faces are tried
    // One font object serves for all the faces tried, and its reference is given back at the end.
    EXPECT_EQ(cl.nObtenus, 1);
    EXPECT_EQ(cl.nRefs, 0);
    EXPECT_EQ(lf.lfHeight, -96);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfWeight, 800);
    EXPECT_EQ(lf.lfCharSet, 204);
    EXPECT_EQ(lf.lfQuality, 0);

    // Nothing known: the fallback faces; no service answers the same.
    r.vSetFontFamily(u"Nowhere");
    // The second argument chooses the fallback, a serif face for TRUE and a sans serif face for
    // FALSE.
    r.vGetLogFont(&lf, TRUE, &cl);
    EXPECT_EQ(u16string(lf.lfFaceName), u"Times New Roman");
    r.vGetLogFont(&lf, FALSE, nullptr);
    EXPECT_EQ(u16string(lf.lfFaceName), u"ms sans serif");

    // Style 1 is upright; weights by code.
    const struct {
        // The codes do not rise with the weight they stand for: 3 gives 900 and 4 gives 200. Codes
        // outside the table, such as 14 and -1, give 0, which leaves the weight to the system.
        LONG nCode, nPoids;
    } tabPoids[] = {{0, 0}, {1, 400}, {8, 400}, {2, 700}, {11, 700}, {3, 900}, {13, 900}, {4, 200}, {6, 200},
                    {5, 100}, {7, 300}, {9, 500}, {10, 600}, {12, 800}, {14, 0}, {-1, 0}};
    r.vSetFontStyle(1);
    r.vSetTextDecoration(0);
    for (const auto& c : tabPoids) {
        r.vSetFontWeight(c.nCode);
        r.vGetLogFont(&lf, FALSE, nullptr);
        EXPECT_EQ(lf.lfWeight, c.nPoids) << c.nCode;
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfUnderline, 0);
    }
}

TEST(GestCSS, LongFamilyIsCut) {
    CServiceFaux cl({u"Arial", u"Courier"});
    LOGFONTW lf;
    CGestCSS r;
    // Arial ends at unit 200: found.
    r.vSetFontFamily((u16string(194, u'x') + u",Arial").c_str());
    r.vGetLogFont(&lf, FALSE, &cl);
    EXPECT_EQ(u16string(lf.lfFaceName), u"Arial");
    // lfFaceName has room for 32 units including the terminator, so a longer name is cut to 31
    // before it is tried.
    EXPECT_EQ(cl.tabDemandes[0], u16string(31, u'x')); // one face name holds 31 units
    // Past unit 200 nothing is read.
    r.vSetFontFamily((u16string(195, u'x') + u",Arial" + u16string(5000, u'y')).c_str());
    r.vGetLogFont(&lf, FALSE, &cl);
    EXPECT_EQ(u16string(lf.lfFaceName), u"ms sans serif");
    EXPECT_EQ(cl.tabDemandes.back(), u"Aria");
}

// The installed faces are a fixed list for one test.
struct CFacesFixes {
    explicit CFacesFixes(std::vector<const WCHAR*> tab) : m_tab(std::move(tab)) {
        // The array handed over belongs to this object and lives as long as the list is in use.
        qxgdi_FixeListeFaces(m_tab.data(), int(m_tab.size()));
    }
    // The fixed list is withdrawn before m_tab is destroyed, so later tests do not see it or a
    // dead array.
    ~CFacesFixes() { qxgdi_FixeListeFaces(nullptr, 0); }
    std::vector<const WCHAR*> m_tab;
};

TEST(GestCSS, LogFontOnDeviceContext) {
    CFacesFixes clFaces({u"Arial", u"Times New Roman", u"Courier New"});
    // The number of live GDI objects is taken before any call and compared at the end, which
    // catches a font or context that was not freed on one of the paths between.
    const int nObjets = qxgdi_ObjetsVivants();
    LOGFONTW lf;
    CGestCSS r;
    // The device context may be null; the height then comes out as on the 96 pixel screen assumed
    // by the other sizes.
    r.vGetLogFontDC(&lf, TRUE, nullptr);
    EXPECT_EQ(u16string(lf.lfFaceName), u"Times New Roman");
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfCharSet, 1);

    const struct {
        eUNITCSS e;
        double d;
    } tabTailles[] = {{eUNITCSS_IN, 1}, {eUNITCSS_PT, 72}, {eUNITCSS_PX, 96}};
    // The three entries are all one inch long, so they must give the same height whatever the
    // unit.
    for (const auto& c : tabTailles) {
        r.vSetFontSize(c.e, c.d);
        r.vGetLogFontDC(&lf, FALSE, nullptr);
        EXPECT_EQ(lf.lfHeight, -96) << c.e;
    }

    // Verdana is tried first, without its blanks; Arial is the first the system has.
    r.vSetFontFamily(u" Verdana , Arial ");
    HDC hdc = GetDC(nullptr);
    r.vGetLogFontDC(&lf, FALSE, hdc);
    EXPECT_EQ(u16string(lf.lfFaceName), u"Arial");
    // The installed face is matched without case, but the name returned keeps the spelling of the
    // family.
    r.vSetFontFamily(u"courier new,Arial");
    r.vGetLogFontDC(&lf, FALSE, hdc);
    EXPECT_EQ(u16string(lf.lfFaceName), u"courier new");
    // The test took this context itself and returns it before the final count.
    ReleaseDC(nullptr, hdc);
    // Nothing installed matches: the fallback faces.
    r.vSetFontFamily(u"Verdana,'Arial'");
    r.vGetLogFontDC(&lf, FALSE, nullptr);
    EXPECT_EQ(u16string(lf.lfFaceName), u"ms sans serif");
    r.vSetFontFamily(u"");
    r.vSetFontSize(eUNITCSS_AUCUNE, 0);
    r.vGetLogFontDC(&lf, FALSE, nullptr);
    EXPECT_EQ(u16string(lf.lfFaceName), u"ms sans serif");
    EXPECT_EQ(lf.lfHeight, -13);
    // A family far longer than the examined part.
    r.vSetFontFamily((u16string(300, u' ') + u",Arial").c_str());
    r.vGetLogFontDC(&lf, TRUE, nullptr);
    EXPECT_EQ(u16string(lf.lfFaceName), u"Times New Roman");
    EXPECT_EQ(qxgdi_ObjetsVivants(), nObjets); // every font and the screen context given back
}

TEST(StyleCSSLight, NamedStyle) {
    // The object starts with a count of 1 and is given up through vRelease, so the test does not
    // delete it.
    auto* p = new CStyleCSSLight;
    EXPECT_EQ(p->nGetCompteur(), 1);
    EXPECT_EQ(s16(p->psGetNom()), u"");
    EXPECT_EQ(s16(p->pSetNom(u"Titre")), u"Titre");
    LONG n = 0;
    // The two accessors count differently: pGetPseudoElement reaches the record with 0 and pGetCSS
    // with 1. The other index gives null in both cases.
    EXPECT_EQ(p->pGetPseudoElement(0, &n), p->clCSS().pInterface());
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p->pGetPseudoElement(1, &n), nullptr);
    EXPECT_EQ(p->pGetCSS(1), p->clCSS().pInterface());
    EXPECT_EQ(p->pGetCSS(0), nullptr);
    EXPECT_EQ(p->nInutilise14(), 1);
    p->pGetCSS(1)->vSetFontFamily(u"Arial");

    IStyleCSS* pCopie = p->pClone();
    // The name is not copied to the clone, and bEgal still finds the two equal, so the comparison
    // looks at the style and not at the name.
    EXPECT_EQ(s16(pCopie->psGetNom()), u"");
    EXPECT_TRUE(p->bEgal(pCopie));
    // The clone has a record of its own: the change shows in it alone and makes the two differ.
    pCopie->pGetCSS(1)->vSetFontWeight(2);
    EXPECT_FALSE(p->bEgal(pCopie));
    pCopie->vRaz();
    EXPECT_FALSE(pCopie->pGetCSS(1)->bAnyPropertySet());
    EXPECT_FALSE(p->bEgal(nullptr));
    // A null name is accepted and stored as an empty text.
    EXPECT_EQ(s16(p->pSetNom(nullptr)), u"");

    p->vAddRef();
    // The first release only undoes the vAddRef above. The clone keeps its own count, so it
    // reaches 0 without touching p, which still has one reference left.
    EXPECT_EQ(p->vRelease(), 1);
    EXPECT_EQ(pCopie->vRelease(), 0);
    EXPECT_EQ(p->vRelease(), 0);
}

} // namespace
