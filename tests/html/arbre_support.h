// Shared by the HTML tests: a compact dump of a tree, written through the tree's own walk,
// UTF-16 / UTF-8 helpers.
#pragma once
#include <string>

#include "foundation/tstring.h"
#include "html/analyseur.h"
#include "html/arbre.h"
#include "tests/common/test_support.h"

namespace qxtest {

// An HTML text through the parser object to text (as UTF-8) and to RTF.
inline std::string sHtmlVersTexte(const std::string& sHTML, int nMode = 0, DWORD dwOptions = 0, int nCodePage = -1) {
    CAnalyseurHTML cl(nullptr, dwOptions);
    cl.bAnalyse(sHTML.data(), int(sHTML.size()), nCodePage);
    CXYStringW s;
    cl.vGenereTexte(&s, nMode);
    return sUtf8(s.psz());
}
inline std::string sHtmlVersRTF(const std::string& sHTML, int nCible = -1, DWORD dwOptions = 0, int nCodePage = -1) {
    CAnalyseurHTML cl(nullptr, dwOptions);
    cl.bAnalyse(sHTML.data(), int(sHTML.size()), nCodePage);
    CXYStringA s;
    cl.vGenereRTF(&s, nCible);
    return std::string(s.psz(), size_t(s.nLongueur()));
}

// Opening tags NAME{ATTR=value,...}(children), closing /NAME, void NAME/, declarations !NAME,
// texts 'text', comments #text; siblings separated by commas, the root's children at the top.
class CVidageHTML : public CHtmlVisiteurParcours {
public:
    static std::string sVide(CHtmlElement* pNoeud) {
        CVidageHTML v;
        pNoeud->nAccepte(&v);
        return v.m_s;
    }
    int nVisiteCommentaire(CHtmlCommentaire* p) override { return vFeuille("#" + sUtf8(p->psGetNom())); }
    int nVisiteTexte(CHtmlTexte* p) override { return vFeuille("'" + sUtf8(p->psGetNom()) + "'"); }
    int nVisiteDoctype(CHtmlBaliseDoctype* p) override { return vFeuille("!" + sNom(p)); }
    int nVisiteBaliseSolitaire(CHtmlBaliseSolitaire* p) override { return vFeuille(sNom(p) + "/"); }
    int nVisiteBaliseFermante(CHtmlBaliseFermante* p) override { return vFeuille("/" + sNom(p)); }
    void vPrepareTexte(CTString&) override {}
    void vEcritSauts(int, BOOL) override {}

protected:
    BOOL bEntreBalise(CHtmlBaliseOuvrante* p) override {
        if (p->nGetType() == HTML_RACINE) return TRUE;
        vSeparateur();
        m_s += sNom(p) + "(";
        m_bPremier = true;
        return TRUE;
    }
    void vQuitteBalise(CHtmlBaliseOuvrante* p) override {
        if (p->nGetType() == HTML_RACINE) return;
        m_s += ")";
        m_bPremier = false;
    }

private:
    static std::string sNom(CHtmlBalise* p) {
        std::string s = sUtf8(p->psGetNom());
        if (CHtmlListeAttributs* pListe = p->pGetAttributs()) {
            s += "{";
            bool bPremier = true;
            for (CHtmlAttribut* a : *pListe) {
                if (!bPremier) s += ",";
                s += sUtf8(a->pszNom);
                if (a->pszValeur != nullptr) s += "=" + sUtf8(a->pszValeur);
                bPremier = false;
            }
            s += "}";
        }
        return s;
    }
    void vSeparateur() {
        if (!m_bPremier) m_s += ",";
        m_bPremier = false;
    }
    int vFeuille(const std::string& s) {
        vSeparateur();
        m_s += s;
        return 0;
    }
    std::string m_s;
    bool m_bPremier = true;
};

} // namespace qxtest
