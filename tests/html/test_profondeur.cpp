// Inputs that nest or repeat 200,000 times: parsing, repairing, walking, asking the break
// rules and destroying stay iterative and linear (a quadratic step would not finish).
#include <gtest/gtest.h>

#include <string>

#include "html/analyseur.h"
#include "html/arbre.h"

namespace {

constexpr int kN = 200000;

std::string sRepete(const std::string& s, int n) {
    std::string r;
    r.reserve(s.size() * size_t(n));
    for (int i = 0; i < n; i++) r += s;
    return r;
}

// Counts nodes and asks every question the writers ask of each one.
struct CCompteur : CHtmlVisiteurParcours {
    int64_t nNoeuds = 0, nFins = 0, nProfondeur = 0, nMax = 0;
    BOOL bSaut = FALSE;
    int nVisiteCommentaire(CHtmlCommentaire*) override { return ++nNoeuds, 0; }
    int nVisiteTexte(CHtmlTexte* p) override {
        nNoeuds++;
        bSaut = FALSE;
        return p->nGetTailleHTML();
    }
    int nVisiteDoctype(CHtmlBaliseDoctype*) override { return ++nNoeuds, 0; }
    int nVisiteBaliseSolitaire(CHtmlBaliseSolitaire* p) override {
        nNoeuds++;
        nFins += p->bSautRedondant();
        return p->vGetTypeSaut(&bSaut, 0);
    }
    int nVisiteBaliseFermante(CHtmlBaliseFermante* p) override {
        nNoeuds++;
        nFins += p->bFinDeBloc();
        return p->vGetTypeSaut(&bSaut, 0);
    }
    void vPrepareTexte(CTString&) override {}
    void vEcritSauts(int, BOOL) override {}
    BOOL bEntreBalise(CHtmlBaliseOuvrante* p) override {
        nNoeuds++;
        nMax = std::max(nMax, ++nProfondeur);
        p->vGetTypeSaut(&bSaut, 0);
        p->vSetTailleHTML(p->nGetTailleHTML() % 7 + 1);
        return TRUE;
    }
    void vQuitteBalise(CHtmlBaliseOuvrante*) override { nProfondeur--; }
};

CCompteur clParcourt(CAnalyseurHTML& cl) {
    CCompteur c;
    cl.pGetRacine()->nAccepte(&c);
    EXPECT_EQ(c.nProfondeur, 0);
    return c;
}

int64_t nProfondeurDe(const CHtmlElement* p) {
    int64_t n = 0;
    for (; p->pGetParent() != nullptr; p = p->pGetParent()) n++;
    return n;
}

} // namespace

TEST(ProfondeurHTML, BalisesNonFermees) {
    for (const char* psz : {"<p>", "<font size=+1>", "<b>x", "<div><br>"}) {
        CAnalyseurHTML cl(nullptr, 0);
        const std::string s = sRepete(psz, kN);
        ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1)) << psz;
        CCompteur c = clParcourt(cl);
        EXPECT_EQ(c.nMax, kN + 1) << psz;
    }
}

TEST(ProfondeurHTML, CellulesHorsLigne) {
    // Each TH is out of the row: it wraps the table one level deeper.
    CAnalyseurHTML cl(nullptr, 0);
    const std::string s = "<table><tr>" + sRepete("<th>", kN) + sRepete("x</th>", kN) + "</table>";
    ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
    CHtmlElement* pTable = cl.pGetRacine()->pGetPremier();
    for (int i = 0; i < kN; i++) pTable = pTable->pGetBaliseOuvrante()->pGetDernier();
    ASSERT_EQ(pTable->nGetType(), HTML_OUVRANTE);
    EXPECT_EQ(std::u16string(pTable->psGetNom()), u"TABLE");
    EXPECT_EQ(nProfondeurDe(pTable), kN + 1);
    clParcourt(cl);
}

TEST(ProfondeurHTML, FermeturesSansOuverture) {
    // At the top, deep inside open tags, and inside a table under deep inline tags.
    for (const std::string& s : {sRepete("</x>", kN), sRepete("<p>", kN) + sRepete("</x>", kN),
                                 sRepete("<i>", kN) + "<table><tr><td>" + sRepete("<b>", kN) + sRepete("</x>x", kN),
                                 "<table><tr>" + sRepete("<u>", kN) + sRepete("</x>", kN) + sRepete("<td>", 3)}) {
        CAnalyseurHTML cl(nullptr, 0);
        ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
        clParcourt(cl);
    }
}

TEST(ProfondeurHTML, FermeturesEnChaine) {
    // Each closing tag ends its element's block through the chain of last children: asked
    // of every one, the chain is walked once.
    CAnalyseurHTML cl(nullptr, 0);
    const std::string s = "<div>" + sRepete("<b>", kN) + sRepete("</b>", kN) + "</div>";
    ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
    CCompteur c = clParcourt(cl);
    EXPECT_EQ(c.nFins, kN + 1);
    EXPECT_EQ(c.nMax, kN + 2);
}

TEST(ProfondeurHTML, TexteFusionne) {
    // Texts moved before a table merge into one node, in linear time.
    CAnalyseurHTML cl(nullptr, 0);
    const std::string s = "<table>a" + sRepete(">b", kN) + "<tr>";
    ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
    EXPECT_EQ(std::char_traits<char16_t>::length(cl.pGetRacine()->pGetPremier()->psGetNom()), size_t(1 + 2 * kN));
}

TEST(ProfondeurHTML, LignesImplicites) {
    // Deep rows inside cells: each TD climbs only what it closes.
    CAnalyseurHTML cl(nullptr, 0);
    const std::string s = sRepete("<table><td>", kN / 4) + sRepete("</table>", kN / 4) + sRepete("<tr class=a><td>", kN / 4);
    ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1));
    clParcourt(cl);
}
