#include "platform/web/selecteurs.h"
#include "platform/web/minuscules.h"

#include <algorithm>
#include <limits>

namespace qxweb {

namespace {

constexpr std::string_view kBlancs = " \n\r\t";

// The sheet as litehtml reads it: each "/*" found from the start again, up to the next "*/"
// or the end, taken out (a comment's removal may join a "/" and a "*" into another one).
std::string sSansCommentaires(std::string_view s) {
    std::string r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '*' && !r.empty() && r.back() == '/') {
            r.pop_back();
            const size_t f = s.find("*/", i + 1);
            if (f == std::string_view::npos) break;
            i = f + 1;
            continue;
        }
        r += s[i];
    }
    return r;
}

// The closing bracket that matches the one at nDebut, counting nesting only; npos if none.
size_t nFermante(std::string_view s, size_t nDebut, char cOuvre, char cFerme) {
    int n = 0;
    for (size_t i = nDebut; i < s.size(); ++i) {
        if (s[i] == cOuvre) ++n;
        else if (s[i] == cFerme && --n == 0) return i;
    }
    return std::string_view::npos;
}

// What a compound asks of an element: -1 for anything; bRien when no element of the page has
// a name it asks for.
struct stCOMPOSE {
    int nBalise = -1, nId = -1;
    std::vector<int> classes;
    bool bRien = false;
    bool bFreres = false; // a pseudo-class that litehtml answers by going through the siblings
};

// A step through the siblings costs litehtml about a fifth of a compound's test.
constexpr double kPoidsFrere = 0.2;

bool bPseudoDesFreres(std::string_view s) {
    return s.substr(0, 4) == "nth-" || s == "first-child" || s == "last-child" || s == "only-child" ||
           s == "first-of-type" || s == "last-of-type" || s == "only-of-type";
}

bool bFinNom(char c) { return c == '.' || c == '#' || c == '[' || c == ':'; }

} // namespace

int CElementsSelecteurs::nNom(std::string_view s, bool bAjoute) {
    std::string k = sMinuscules(s);
    auto it = m_noms.find(k);
    if (it != m_noms.end()) return it->second;
    if (!bAjoute) return -2;
    const int n = int(m_noms.size());
    m_noms.emplace(std::move(k), n);
    return n;
}

void CElementsSelecteurs::vAjoute(int nParent, std::string_view sBalise, std::string_view sId, std::string_view sClasses) {
    const int i = int(m_nParents.size());
    if (nParent >= i) nParent = -1;
    const int nDernier = nParent >= 0 ? m_nDernierEnfant[size_t(nParent)] : m_nDernierRacine;
    (nParent >= 0 ? m_nDernierEnfant[size_t(nParent)] : m_nDernierRacine) = i;
    m_nParents.push_back(nParent);
    m_nPrecedents.push_back(nDernier);
    m_nRangs.push_back(nDernier >= 0 ? m_nRangs[size_t(nDernier)] + 1 : 0);
    m_nDernierEnfant.push_back(-1);
    m_nBalises.push_back(nNom(sBalise, true));
    m_nIds.push_back(sId.empty() ? -1 : nNom(sId, true));
    std::vector<int> c;
    size_t p = 0;
    while ((p = sClasses.find_first_not_of(" \t\n\r\f", p)) != std::string_view::npos) {
        const size_t f = std::min(sClasses.size(), sClasses.find_first_of(" \t\n\r\f", p));
        c.push_back(nNom(sClasses.substr(p, f - p), true));
        p = f;
    }
    m_classes.push_back(std::move(c));
}

double CBorneSelecteurs::fMarches(std::string_view sSel, size_t* pnComposes) {
    // Compounds and the combinators between them, split where litehtml splits them: at
    // blanks and at > + ~ outside brackets and parentheses; of a run of those, the first
    // other than a blank from the right is the combinator.
    std::vector<std::string_view> composes;
    std::vector<char> combinateurs;
    char cRun = 0;
    bool bRun = false;
    for (size_t i = 0; i < sSel.size();) {
        const char c = sSel[i];
        if (c == ' ' || c == '\t' || c == '>' || c == '+' || c == '~') {
            if (!composes.empty()) {
                bRun = true;
                if (c != ' ' && c != '\t') cRun = c;
            }
            ++i;
            continue;
        }
        size_t j = i;
        while (j < sSel.size()) {
            const char d = sSel[j];
            if (d == ' ' || d == '\t' || d == '>' || d == '+' || d == '~') break;
            if (d == '(' || d == '[') {
                const size_t f = nFermante(sSel, j, d, d == '(' ? ')' : ']');
                j = f == std::string_view::npos ? sSel.size() : f + 1;
            } else {
                ++j;
            }
        }
        if (bRun) combinateurs.push_back(cRun == 0 ? ' ' : cRun);
        composes.push_back(sSel.substr(i, j - i));
        bRun = false;
        cRun = 0;
        i = j;
    }
    if (pnComposes != nullptr) *pnComposes = composes.size();
    const size_t N = m_e.nTaille();
    if (composes.empty() || N == 0) return double(N);

    std::vector<stCOMPOSE> tab(composes.size());
    for (size_t k = 0; k < composes.size(); ++k) {
        std::string_view c = composes[k];
        stCOMPOSE& r = tab[k];
        if (c.find('\\') != std::string_view::npos) continue; // escapes: taken to match anything
        size_t i = 0;
        while (i < c.size() && !bFinNom(c[i])) ++i;
        std::string_view sBalise = c.substr(0, i);
        if (!sBalise.empty() && sBalise != "*" && sBalise.find('|') == std::string_view::npos) {
            r.nBalise = m_e.nNom(sBalise, false);
            if (r.nBalise == -2) r.bRien = true;
        }
        while (i < c.size()) {
            const char t = c[i];
            if (t == '.' || t == '#') {
                size_t j = i + 1;
                while (j < c.size() && !bFinNom(c[j])) ++j;
                const int n = m_e.nNom(c.substr(i + 1, j - i - 1), false);
                if (n == -2) r.bRien = true;
                else if (t == '.') r.classes.push_back(n);
                else if (r.nId >= 0 && r.nId != n) r.bRien = true;
                else r.nId = n;
                i = j;
            } else if (t == '[') {
                const size_t f = nFermante(c, i, '[', ']');
                i = f == std::string_view::npos ? c.size() : f + 1;
            } else { // a pseudo-class or element, with its argument
                size_t j = i;
                while (j < c.size() && c[j] == ':') ++j;
                const size_t nNom = j;
                while (j < c.size() && !bFinNom(c[j]) && c[j] != '(') ++j;
                if (bPseudoDesFreres(sMinuscules(c.substr(nNom, j - nNom)))) r.bFreres = true;
                if (j < c.size() && c[j] == '(') {
                    const size_t f = nFermante(c, j, '(', ')');
                    j = f == std::string_view::npos ? c.size() : f + 1;
                }
                i = j;
            }
        }
    }
    const auto bAccepte = [&](const stCOMPOSE& k, size_t e) {
        if (k.bRien) return false;
        if (k.nBalise >= 0 && m_e.m_nBalises[e] != k.nBalise) return false;
        if (k.nId >= 0 && m_e.m_nIds[e] != k.nId) return false;
        for (int n : k.classes)
            if (std::find(m_e.m_classes[e].begin(), m_e.m_classes[e].end(), n) == m_e.m_classes[e].end()) return false;
        return true;
    };
    // A compound's test at an element, with the walk through its siblings that it may ask.
    if (tab.back().bRien) return double(N);
    if (m_nFreres.size() != N) {
        m_nFreres.assign(N, 0);
        for (size_t e = 0; e < N; ++e) {
            const int p = m_e.m_nParents[e];
            const int d = p >= 0 ? m_e.m_nDernierEnfant[size_t(p)] : m_e.m_nDernierRacine;
            m_nFreres[e] = d >= 0 ? m_e.m_nRangs[size_t(d)] + 1 : 1;
        }
    }
    const auto fTest = [&](const stCOMPOSE& k, size_t e, bool bAccepteSansPseudo) {
        return 1.0 + (k.bFreres && bAccepteSansPseudo ? kPoidsFrere * double(m_nFreres[e]) : 0.0);
    };
    if (composes.size() == 1) {
        if (!tab[0].bFreres) return double(N);
        if (double(N) > m_fTravail) return std::numeric_limits<double>::infinity();
        m_fTravail -= double(N);
        double f = 0;
        for (size_t e = 0; e < N; ++e) f += fTest(tab[0], e, bAccepte(tab[0], e));
        return f;
    }

    // The count itself takes a pass over the page per compound: past its own budget, a
    // selector goes uncounted, as one that passes the budget.
    const double fTravail = double(N) * double(tab.size() - 1);
    if (fTravail > m_fTravail) return std::numeric_limits<double>::infinity();
    m_fTravail -= fTravail;
    // Left to right, the steps of matching the selector up to compound k at each element:
    // one for the compound, and when it matches, those of the part on its left at every
    // ancestor (descendant), the parent (child), the previous sibling (adjacent) or every
    // earlier sibling (general), plus the walk through the earlier siblings.
    std::vector<double>& avant = m_avant;
    std::vector<double>& cour = m_cour;
    std::vector<double>& cumul = m_cumul;
    avant.resize(N);
    for (size_t e = 0; e < N; ++e) avant[e] = fTest(tab[0], e, bAccepte(tab[0], e));
    cour.resize(N);
    cumul.resize(N);
    for (size_t k = 1; k < tab.size(); ++k) {
        const char cb = combinateurs[k - 1];
        for (size_t e = 0; e < N; ++e) {
            const int p = m_e.m_nParents[e], q = m_e.m_nPrecedents[e];
            if (cb == ' ') cumul[e] = p >= 0 ? cumul[size_t(p)] + avant[size_t(p)] : 0.0;
            else if (cb == '~') cumul[e] = q >= 0 ? cumul[size_t(q)] + avant[size_t(q)] : 0.0;
            const bool bOui = bAccepte(tab[k], e);
            double f = fTest(tab[k], e, bOui);
            if (bOui) {
                if (cb == ' ') f += cumul[e];
                else if (cb == '>') f += p >= 0 ? avant[size_t(p)] : 0.0;
                else if (cb == '+') f += double(m_e.m_nRangs[e]) + (q >= 0 ? avant[size_t(q)] : 0.0);
                else f += double(m_e.m_nRangs[e]) + cumul[e];
            }
            cour[e] = f;
        }
        std::swap(avant, cour);
    }
    double f = 0;
    for (double x : avant) f += x;
    return f;
}

// Rules as litehtml finds them: at-rules up to a ";" or their block (an @media's block holds
// rules), then a rule's selectors up to the first "{" and its declarations up to the first
// "}". The rules are written again, each as its selectors (those kept) and its declarations.
void CBorneSelecteurs::vBorneRegles(std::string_view s, std::string& r, bool& bChange) {
    size_t pos = s.find_first_not_of(kBlancs);
    while (pos != std::string_view::npos) {
        while (pos != std::string_view::npos && s[pos] == '@') {
            const size_t nDebut = pos;
            pos = s.find_first_of("{;", pos);
            if (pos != std::string_view::npos && s[pos] == '{') pos = nFermante(s, pos, '{', '}');
            std::string_view sRegle = pos != std::string_view::npos ? s.substr(nDebut, pos - nDebut + 1) : s.substr(nDebut);
            const size_t b1 = sRegle.find('{');
            if (sRegle.substr(0, 6) == "@media" && b1 != std::string_view::npos) {
                const size_t b2 = sRegle.rfind('}');
                r.append(sRegle.substr(0, b1 + 1));
                vBorneRegles(b2 != std::string_view::npos && b2 > b1 ? sRegle.substr(b1 + 1, b2 - b1 - 1) : sRegle.substr(b1 + 1), r,
                             bChange);
                r += '}';
            } else {
                r.append(sRegle);
            }
            if (pos != std::string_view::npos) pos = s.find_first_not_of(kBlancs, pos + 1);
        }
        if (pos == std::string_view::npos) break;
        const size_t nAccolade = s.find('{', pos), nFin = s.find('}', pos);
        if (nAccolade == std::string_view::npos || nFin == std::string_view::npos) break;
        std::string_view sSelecteurs = s.substr(pos, nAccolade - pos);
        // Declarations reach past the selectors' "{" only in a well-formed rule.
        std::string_view sDeclarations = nFin > nAccolade ? s.substr(nAccolade + 1, nFin - nAccolade - 1) : std::string_view();
        std::string sGardes;
        size_t p = 0, nGardes = 0;
        const bool bMalForme = sSelecteurs.find('}') != std::string_view::npos || nFin < nAccolade;
        while (p <= sSelecteurs.size()) {
            const size_t f = std::min(sSelecteurs.size(), sSelecteurs.find(',', p));
            std::string_view sUn = sSelecteurs.substr(p, f - p);
            size_t nComposes = 0;
            const double fCout = fMarches(sUn, &nComposes);
            if (nComposes > kComposesMax || fCout > m_fReste) {
                bChange = true;
            } else {
                m_fReste -= fCout;
                if (nGardes++ > 0) sGardes += ',';
                sGardes.append(sUn);
            }
            p = f + 1;
        }
        // A rule out of shape is written only as long as nothing changes (its text then goes
        // unchanged): written again, it could read as other rules.
        if (!bMalForme && !sGardes.empty() && sGardes.find_first_not_of(", \t\n\r") != std::string::npos) {
            r.append(sGardes);
            r += '{';
            r.append(sDeclarations);
            r += '}';
        }
        pos = nFin + 1;
        pos = s.find_first_not_of(kBlancs, pos);
    }
}

bool CBorneSelecteurs::bBorne(std::string_view sFeuille, std::string& sBornee) {
    const std::string s = sSansCommentaires(sFeuille);
    std::string r;
    bool bChange = false;
    vBorneRegles(s, r, bChange);
    if (!bChange) return false;
    sBornee = std::move(r);
    return true;
}

} // namespace qxweb
