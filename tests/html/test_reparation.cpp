// The repair of the parser object against a plain transcription of its rules (climbs to the
// root, names compared as texts), on random documents made of table, inline and text pieces.
#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <string>
#include <vector>

#include "html/analyseur.h"
#include "tests/html/arbre_support.h"

namespace {

bool bNomme(const CHtmlElement* p, const char16_t* psz) { return std::u16string(p->psGetNom()) == psz; }

// Builds the expected tree from the parser's own node classes. vInsere takes the nodes in document
// order: bRepare moves the current tag if needed and attaches the node, then vPlace opens or
// closes tags, unless the node was put outside a table or refused.
class CReference {
public:
    CHtmlRacine clRacine;

    void vInsere(CHtmlElement* p) {
        if (bRepare(&p)) vPlace(p);
    }
    // A deque keeps its elements where they are as it grows at the end, so the pointers handed to
    // nodes stay valid; in a vector a short text would move with its string.
    char16_t* pszTexte(const std::u16string& s) { return m_tabTextes.emplace_back(s).data(); }

private:
    bool bRepare(CHtmlElement** pp) {
        CHtmlElement* p = *pp;
        // Comes before pCible is read, as it can move m_pCourant and insert a TR.
        vAjuste(p);
        CHtmlBaliseOuvrante* pCible = m_pCourant;
        CHtmlElement* pAvant = nullptr;
        bool bReponse = true;
        if (bHors(p)) {
            CHtmlBaliseOuvrante* pTable = m_tabTables.back();
            // Read before vAttache, which hangs the table under p; afterwards the parent would be
            // p itself.
            pCible = pTable->pGetParent();
            bReponse = false;
            // A B opened directly inside a table becomes the table's parent, while a text there
            // goes just before the table.
            if (p->nGetType() == HTML_OUVRANTE)
                pTable->vAttache(static_cast<CHtmlBaliseOuvrante*>(p), nullptr);
            else
                pAvant = pTable;
        }
        // A refused node is deleted here, and the false result keeps vPlace from using it.
        if (!pCible->bAjouteEnfant(p, pAvant)) {
            delete p;
            *pp = nullptr;
            return false;
        }
        return bReponse;
    }
    void vAjuste(CHtmlElement* p) {
        if (m_tabTables.empty() || p->nGetType() != HTML_OUVRANTE) return;
        if (bNomme(p, u"TR")) {
            while (m_pCourant->nGetType() == HTML_OUVRANTE && !bNomme(m_pCourant, u"TABLE")) m_pCourant = m_pCourant->pGetParent();
        } else if (bNomme(p, u"TD")) {
            while (m_pCourant->nGetType() == HTML_OUVRANTE && !bNomme(m_pCourant, u"TABLE") && !bNomme(m_pCourant, u"TR"))
                m_pCourant = m_pCourant->pGetParent();
            // With no row above it, a TD first gets a TR with a copy of the attributes of the tag
            // before it: after a closed row of class a, the new row has class a too. An empty
            // table gives a plain TR.
            if (!bNomme(m_pCourant, u"TR")) {
                CHtmlListeAttributs* pListe = nullptr;
                CHtmlElement* pDernier = m_pCourant->pGetDernier();
                if (pDernier != nullptr && pDernier->nGetType() <= HTML_DOCTYPE) {
                    CHtmlListeAttributs* pAttributs = static_cast<CHtmlBalise*>(pDernier)->pGetAttributs();
                    if (pAttributs != nullptr) pListe = pAttributs->pCopie();
                }
                vInsere(pCreeBaliseHTML(pszTexte(u"TR"), pListe));
            }
        }
    }
    bool bHors(CHtmlElement* p) const {
        if (m_tabTables.empty()) return false;
        int n = p->nGetType();
        if ((n == HTML_OUVRANTE || n == HTML_FERMANTE) && (bNomme(p, u"TABLE") || bNomme(p, u"TR") || bNomme(p, u"TD")))
            return false;
        // The nearest TD, TR or TABLE decides: inside a cell a node is in place, directly in a row
        // or table it is out.
        for (const CHtmlElement* q = m_pCourant; q != nullptr; q = q->pGetParent())
            if (bNomme(q, u"TD") || bNomme(q, u"TR") || bNomme(q, u"TABLE")) return !bNomme(q, u"TD");
        return true;
    }
    void vPlace(CHtmlElement* p) {
        if (p->nGetType() == HTML_OUVRANTE) {
            m_pCourant = static_cast<CHtmlBaliseOuvrante*>(p);
            if (bNomme(p, u"TABLE")) m_tabTables.push_back(m_pCourant);
        } else if (p->nGetType() == HTML_FERMANTE) {
            CHtmlBaliseOuvrante* q = m_pCourant;
            // Counts the tables that the climb closes, the current tag included. From a B inside a
            // cell, a closing TABLE passes B, TD and TR, reaches the table, counts 1 and pops one
            // entry.
            int nTables = bNomme(q, u"TABLE") ? 1 : 0;
            while (q->nGetType() == HTML_OUVRANTE && !bNomme(q, p->psGetNom())) {
                q = q->pGetParent();
                if (bNomme(q, u"TABLE")) nTables++;
            }
            // An unmatched closing tag leaves the current tag and the open tables as they were.
            if (q->nGetType() != HTML_OUVRANTE) return;
            m_pCourant = q->pGetParent();
            for (; nTables > 0 && !m_tabTables.empty(); nTables--) m_tabTables.pop_back();
        }
    }

    CHtmlBaliseOuvrante* m_pCourant = &clRacine;
    std::vector<CHtmlBaliseOuvrante*> m_tabTables;
    std::deque<std::u16string> m_tabTextes;
};

struct stMORCEAU {
    const char* pszHtml;
    const char16_t* pszNom;   // null for a text ">"
    const char16_t* pszAttribut;
};

} // namespace

TEST(ReparationHTML, CommeLesRegles) {
    const stMORCEAU tab[] = {
        {"<table>", u"table", nullptr}, {"</table>", u"/table", nullptr}, {"<tr>", u"tr", nullptr},
        {"<tr class=a>", u"tr", u"class"}, {"</tr>", u"/tr", nullptr},    {"<td>", u"td", nullptr},
        {"</td>", u"/td", nullptr},     {"<th>", u"th", nullptr},         {"</th>", u"/th", nullptr},
        {"<b>", u"b", nullptr},         {"</b>", u"/b", nullptr},         {"<p>", u"p", nullptr},
        {"</p>", u"/p", nullptr},       {"<br>", u"br", nullptr},         {"</x>", u"/x", nullptr},
        {">", nullptr, nullptr},        {">", nullptr, nullptr},          {"<div>", u"div", nullptr},
        // Names without a code, one of them close to a coded one.
        {"<x>", u"x", nullptr},         {"<tablex>", u"tablex", nullptr}, {"</tablex>", u"/tablex", nullptr},
    };
    // A fixed seed reduced by modulo gives the same documents on every run; each has 1 to 80
    // pieces.
    std::mt19937 gen(11);
    for (int nCas = 0; nCas < 3000; nCas++) {
        CReference ref;
        std::string s;
        const int n = int(gen() % 80) + 1;
        for (int i = 0; i < n; i++) {
            const stMORCEAU& m = tab[gen() % std::size(tab)];
            s += m.pszHtml;
            if (m.pszNom == nullptr) {
                ref.vInsere(new CHtmlTexte(ref.pszTexte(u">")));
                continue;
            }
            CHtmlListeAttributs* pListe = nullptr;
            if (m.pszAttribut != nullptr) {
                pListe = new CHtmlListeAttributs;
                pListe->vAjoute(new CHtmlAttribut(ref.pszTexte(m.pszAttribut), ref.pszTexte(u"a")));
            }
            ref.vInsere(pCreeBaliseHTML(ref.pszTexte(m.pszNom), pListe));
        }
        CAnalyseurHTML cl(nullptr, 0);
        ASSERT_TRUE(cl.bAnalyse(s.data(), int(s.size()), -1)) << s;
        ASSERT_EQ(qxtest::CVidageHTML::sVide(cl.pGetRacine()), qxtest::CVidageHTML::sVide(&ref.clRacine)) << s;
    }
}
