// The component descriptor and the language entries, as the VM reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/messages.h"
#include "host/vm_player.h"
#include "module/composante.h"
#include "module/entry.h"
#include "module/load.h"
#include "tests/module/vm_aide.h"

namespace {

qxvm::stENTREESMODULE stEntrees() { return qxtest::stEntreesModule(); }

TEST(Composante, InfoComposanteAnswers) {
    // The answers of types 0, 22 and 2 must not depend on the index, so a negative one is tried
    // too.
    for (int nIndex : {0, 1, 7, -3}) {
        EXPECT_EQ(InfoComposante(0, nIndex), 16);
        EXPECT_EQ(InfoComposante(22, nIndex), 6);
        EXPECT_EQ(InfoComposante(2, nIndex), gnNombreMessages);
    }
    EXPECT_GT(gnNombreMessages, 2);
    auto* pst = reinterpret_cast<const stDESCRIPTEURCOMPOSANTE*>(InfoComposante(33, 0));
    // An ASSERT, because the checks below read through pst.
    ASSERT_EQ(pst, gpTeteDescripteurs);
    // The list holds a single descriptor: the head points to it and nothing follows.
    EXPECT_EQ(pst->pSuivant, nullptr);
    EXPECT_EQ(pst->nTaille, intptr_t(sizeof(stDESCRIPTEURCOMPOSANTE)));
    // Addresses travel as integers here: types 21 and 28 must give the very pointers the
    // descriptor holds.
    EXPECT_EQ(InfoComposante(21, 0), reinterpret_cast<intptr_t>(pst->pFonctions));
    EXPECT_EQ(InfoComposante(28, 0), reinterpret_cast<intptr_t>(pst->pBloc));
    EXPECT_NE(pst->pfnCreeLibrairie, nullptr);
    struct Cas {
        int nType;
        intptr_t nAttendu;
    } const tab[] = {
        {1, 5}, {3, 1}, {14, 12}, {29, 809}, {32, 2},
        // Types that read words this module leaves at 0.
        {5, 0}, {6, 0}, {15, 0}, {16, 0}, {17, 0}, {18, 0}, {19, 0}, {20, 0}, {23, 0}, {24, 0}, {25, 0}, {26, 0},
        // Types outside the table.
        {7, 0}, {30, 0}, {31, 0}, {34, 0}, {-1, 0},
    };
    for (const auto& c : tab) EXPECT_EQ(InfoComposante(c.nType, 0), c.nAttendu) << c.nType;
    // This number is not an InfoComposante type: type 29 answers 809 in the table above, while
    // word 29 of the descriptor is 16.
    EXPECT_EQ(nMotDescripteur(pst, 29), 16);
}

// Types 4 and 27 each have three texts: indexes 0 to 2 give a pointer, and 3, the first past the
// end, gives 0, as a negative index does.
TEST(Composante, TextTablesByIndexOnlyInsideTheTable) {
    for (int nType : {4, 27}) {
        for (int i = 0; i < 3; i++) {
            auto* psz = reinterpret_cast<const char16_t*>(InfoComposante(nType, i));
            ASSERT_NE(psz, nullptr) << nType << " " << i;
            EXPECT_EQ(psz[0], 0);
        }
        for (int i : {3, -1, 1000}) EXPECT_EQ(InfoComposante(nType, i), 0) << nType << " " << i;
    }
}

TEST(Composante, FunctionTable) {
    struct Ligne {
        int nNumero;
        uint32_t dwFlags;
        // One list per overload, the result type first and the argument types after it: {121, 122,
        // 8} gives a 121 from a 122 and an 8.
        std::vector<std::vector<int32_t>> tabTypes;
    } const tab[] = {
        {2, 0xC1028200, {{121, 122}, {121, 122, 8}}}, {3, 0xC1028200, {{130, 131}, {130, 131, 8}}},
        {4, 0xC1010200, {{130, 77}, {130, 77, 8}}},   {5, 0xC1028200, {{19, 77}, {19, 77, 8}}},
        {13, 0xC1010200, {{19, 131}}},                {14, 0xC122A205, {{31, 131}}},
    };
    auto* past = reinterpret_cast<const stDESCRIPTEURFONCTION*>(InfoComposante(21, 0));
    // An ASSERT, because the loop uses this table's positions to index the module's own array.
    ASSERT_EQ(InfoComposante(22, 0), intptr_t(std::size(tab)));
    for (int i = 0; i < int(std::size(tab)); i++) {
        const stDESCRIPTEURFONCTION& st = past[i];
        const Ligne& l = tab[i];
        EXPECT_EQ(st.nNumero, l.nNumero);
        EXPECT_EQ(st.dwFlags, l.dwFlags);
        EXPECT_EQ(st.nConstante, 0x81);
        EXPECT_EQ(st.nMot1 | st.nMot2, 0);
        // dwIdentifiant packs three values: the overload count in the top byte, 5 in the next one
        // and the row's position in the low 16 bits. Function 2, first with two overloads, has
        // 0x02050000; function 14, sixth with one, has 0x01050005.
        EXPECT_EQ((st.dwIdentifiant >> 16) & 0xFF, 5u) << l.nNumero;
        EXPECT_EQ(st.dwIdentifiant >> 24, l.tabTypes.size()) << l.nNumero;
        EXPECT_EQ(st.dwIdentifiant & 0xFFFF, uint32_t(i)) << l.nNumero;
        for (size_t j = 0; j < l.tabTypes.size(); j++) {
            const stSURCHARGEFONCTION& s = st.pSurcharges[j];
            EXPECT_NE(s.pfnEntree, nullptr);
            EXPECT_EQ(s.nMot1 | s.nMot2, 0);
            // Overloads are ordered by argument count, starting at one. The type list is one entry
            // longer than this count, since it also holds the result.
            EXPECT_EQ(s.nArguments, int(j + 1)) << l.nNumero;
            std::vector<int32_t> tabLue;
            // A 0 closes the list, so 0 can't serve as a type in it.
            for (const int32_t* p = s.pnTypes; *p != 0; p++) tabLue.push_back(*p);
            EXPECT_EQ(tabLue, l.tabTypes[j]) << l.nNumero << " overload " << j;
        }
    }
}

// Each entry hands one result of its overload's type, with the call context's handle; only
// the roads that fail leave an error in the library's error object.
TEST(Composante, EntriesHandTheirResultToTheVM) {
    qxvm::CJoueurVM clJoueur(stEntrees(), qxtest::hVM());
    std::string sErreur;
    ASSERT_TRUE(clJoueur.bDemarre(&sErreur)) << sErreur;
    EXPECT_TRUE(clJoueur.bConversionsPrises());
    EXPECT_TRUE(clJoueur.bCalculsPris());
    using A = qxvm::stARGUMENT;
    struct Cas {
        int nNumero;
        std::vector<A> tabArguments;
        int nType;
        // State of the library's error object after the call. Just one row expects an error:
        // function 4 given an empty value of type 28. The value without data given to function 5
        // is no failure.
        LONG nEtat;
    } const tab[] = {
        {2, {A::texteW(u"{\\rtf1 x}")}, 121, kEtatSansErreur},
        {2, {A::texteW(u"{\\rtf1 x}"), A::entier(1)}, 121, kEtatSansErreur},
        {3, {A::texteNul()}, 130, kEtatSansErreur},
        {3, {A::texteW(u"a"), A::entier(204)}, 130, kEtatSansErreur},
        {4, {A::valeurW(u"<p>x</p>")}, 130, kEtatSansErreur},
        {4, {A::valeur(28, ""), A::entier(0)}, 130, kEtatErreur},
        {5, {A::valeur(19, "<p>x</p>")}, 19, kEtatSansErreur},
        {5, {A::valeurSansDonnees(8), A::entier(-1)}, 19, kEtatSansErreur},
        {13, {A::texteW(u"plain")}, 19, kEtatSansErreur},
        {14, {A::texteW(u"{\\rtf1 x}")}, 31, kEtatSansErreur},
    };
    for (const auto& c : tab) {
        // An error stays in the object until it is reset, so without this the failing row would
        // spoil the rows after it.
        clJoueur.pLibrairie()->pGetErreur()->vReinitialise();
        qxvm::stRESULTAT st = clJoueur.appelle(c.nNumero, c.tabArguments);
        // If no overload was called, the other fields of st describe nothing, so the test stops
        // with the player's reason.
        ASSERT_TRUE(st.bAppele) << c.nNumero << ": " << st.sEchec;
        // The entry returns 0 and hands over one result even when the conversion fails; the
        // failure shows in nEtat alone.
        EXPECT_EQ(st.nRetour, 0) << c.nNumero;
        EXPECT_EQ(st.nResultats, 1) << c.nNumero;
        EXPECT_EQ(st.nType, c.nType) << c.nNumero;
        EXPECT_TRUE(st.bHandleContexte) << c.nNumero;
        EXPECT_EQ(st.nEtat, c.nEtat) << c.nNumero;
        // A result of type 31 also carries a type word, which is 16 here.
        if (c.nType == 31) {
            EXPECT_EQ(st.nTypeMot, 16);
        }
    }
    EXPECT_FALSE(clJoueur.appelle(13, {A::texteW(u"x"), A::entier(1)}).bAppele); // no such overload
    EXPECT_FALSE(clJoueur.appelle(4, {A::texteW(u"x")}).bAppele);                // a value is expected
    // The function table has no number 99.
    EXPECT_FALSE(clJoueur.appelle(99, {}).bAppele);
}

TEST(Composante, EntriesWithoutLibraryOrArgumentsStillAnswer) {
    stCONTEXTEAPPEL* pst = qxvm_NouveauContexte();
    // Row 0 of the table is function 2, whose overloads both give type 121.
    const stSURCHARGEFONCTION* pSurcharges = gstDescripteurComposante.pFonctions[0].pSurcharges;
    // With a context but neither library nor arguments, the entry must still leave one result of
    // its declared type, so the VM finds what it expects.
    EXPECT_EQ(pSurcharges[1].pfnEntree(pst, nullptr, nullptr), 0);
    EXPECT_EQ(qxvm_NbResultats(pst), 1);
    EXPECT_EQ(qxvm_TypeResultat(pst), 121);
    // Without a context there is nowhere to put a result, so the return value is all that can be
    // checked.
    EXPECT_EQ(pSurcharges[0].pfnEntree(nullptr, nullptr, nullptr), 0);
    qxvm_LibereContexte(pst);
}

} // namespace
