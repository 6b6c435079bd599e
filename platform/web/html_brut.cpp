#include "platform/web/html_brut.h"
#include "platform/web/minuscules.h"

#include <algorithm>
#include <map>
#include <vector>

namespace qxweb {

namespace {

bool bLettre(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool bBlanc(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

bool bDans(std::string_view s, std::initializer_list<std::string_view> l) {
    return std::find(l.begin(), l.end(), s) != l.end();
}

bool bVide(std::string_view s) {
    return bDans(s, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                     "track", "wbr", "basefont", "bgsound", "frame", "keygen"});
}

bool bTexteBrut(std::string_view s) {
    return bDans(s, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title", "plaintext"});
}

// The open elements as the count sees them: an end tag closes up to the element it names, and
// a new cell, row, list item, paragraph... closes the one of its kind still open in its
// container.
class CPile {
public:
    size_t nTaille() const { return m_noms.size(); }
    // Inside SVG or MathML, where no element's text is read raw.
    bool bEtranger() const {
        return std::any_of(m_noms.begin(), m_noms.end(), [](const std::string& s) { return s == "svg" || s == "math"; });
    }
    void vOuvre(const std::string& s) {
        if (bDans(s, {"td", "th"})) vFermeDansConteneur({"td", "th"}, {"tr", "table"});
        else if (s == "tr") vFermeDansConteneur({"tr"}, {"table"});
        else if (bDans(s, {"tbody", "thead", "tfoot"})) vFermeDansConteneur({"tbody", "thead", "tfoot"}, {"table"});
        else if (s == "li") vFermeDansConteneur({"li"}, {"ul", "ol", "menu", "dir"});
        else if (bDans(s, {"dt", "dd"})) vFermeDansConteneur({"dt", "dd"}, {"dl"});
        else if (bDans(s, {"option", "optgroup"})) vFermeDansConteneur({"option", "optgroup"}, {"select", "datalist"});
        else if (s == "p") vFermeDansConteneur({"p"}, {"td", "th", "table", "button", "li", "div"});
        if (!bVide(s)) m_noms.push_back(s);
    }
    // False when nothing it names is open (the parser then ignores it too, or nearly).
    bool bFerme(const std::string& s) {
        for (size_t i = m_noms.size(); i-- > 0;)
            if (m_noms[i] == s) {
                m_noms.resize(i);
                return true;
            }
        return false;
    }

private:
    void vFermeDansConteneur(std::initializer_list<std::string_view> genre, std::initializer_list<std::string_view> conteneurs) {
        for (size_t i = m_noms.size(); i-- > 0;) {
            if (bDans(m_noms[i], genre)) {
                m_noms.resize(i);
                return;
            }
            if (bDans(m_noms[i], conteneurs)) return;
        }
    }
    std::vector<std::string> m_noms;
};

} // namespace

bool bBorneHTMLBrut(std::string_view s, std::string& r) {
    CPile pile;
    std::map<std::string, size_t> nFinsAOter; // end tags of the start tags taken out, by name
    // Pieces of the text taken out, in order.
    std::vector<std::pair<size_t, size_t>> coupes;
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const size_t lt = s.find('<', i);
        if (lt == std::string_view::npos) break;
        i = lt + 1;
        if (s.substr(lt, 4) == "<!--") {
            // Ended by "-->" or "--!>", also right after its start ("<!-->").
            const size_t f = std::min(s.find("-->", lt + 2), s.find("--!>", lt + 2));
            i = f == std::string_view::npos ? n : s.find('>', f) + 1;
            continue;
        }
        if (i < n && (s[i] == '!' || s[i] == '?')) {
            const size_t f = s.find('>', i);
            i = f == std::string_view::npos ? n : f + 1;
            continue;
        }
        const bool bFin = i < n && s[i] == '/';
        if (bFin) ++i;
        if (i >= n || !bLettre(s[i])) continue;
        size_t j = i;
        while (j < n && !bBlanc(s[j]) && s[j] != '/' && s[j] != '>') ++j;
        const std::string sNom = sMinuscules(s.substr(i, j - i));
        // Attributes up to the tag's end: a name, then maybe "=" and a value, quoted or not.
        size_t nAttributs = 0;
        while (j < n && s[j] != '>') {
            if (bBlanc(s[j]) || s[j] == '/') {
                ++j;
                continue;
            }
            const size_t nDebut = j;
            while (j < n && !bBlanc(s[j]) && s[j] != '/' && s[j] != '>' && s[j] != '=') ++j;
            if (j == nDebut) ++j; // a lone "=": read as part of a name, as the tokenizer does
            size_t k = j;
            while (k < n && bBlanc(s[k])) ++k;
            if (k < n && s[k] == '=') {
                ++k;
                while (k < n && bBlanc(s[k])) ++k;
                if (k < n && (s[k] == '"' || s[k] == '\'')) {
                    const size_t f = s.find(s[k], k + 1);
                    k = f == std::string_view::npos ? n : f + 1;
                } else {
                    while (k < n && !bBlanc(s[k]) && s[k] != '>') ++k;
                }
                j = k;
            }
            if (!bFin && ++nAttributs > kAttributsMax) coupes.push_back({nDebut, j});
        }
        const size_t nFinBalise = std::min(n, j + 1);
        if (bFin) {
            if (auto it = nFinsAOter.find(sNom); it != nFinsAOter.end() && it->second > 0) {
                --it->second;
                coupes.push_back({lt, nFinBalise});
            } else {
                pile.bFerme(sNom);
            }
            i = nFinBalise;
            continue;
        }
        const bool bBrut = bTexteBrut(sNom) && !pile.bEtranger();
        // A void element opens nothing, written with "/>" or not.
        if (pile.nTaille() >= kProfondeurBrute && !bVide(sNom) && !bBrut) {
            // Its attributes' pieces go with it.
            while (!coupes.empty() && coupes.back().first > lt) coupes.pop_back();
            coupes.push_back({lt, nFinBalise});
            ++nFinsAOter[sNom];
            i = nFinBalise;
            continue;
        }
        pile.vOuvre(sNom);
        i = nFinBalise;
        if (bBrut) {
            // Its text runs to its end tag, which closes it.
            const std::string sFin = "</" + sNom;
            size_t f = i;
            while (true) {
                f = s.find("</", f);
                if (f == std::string_view::npos || sMinuscules(s.substr(f, sFin.size())) == sFin) break;
                f += 2;
            }
            i = f == std::string_view::npos ? n : f;
        }
    }
    if (coupes.empty()) return false;
    r.clear();
    r.reserve(s.size());
    size_t p = 0;
    for (const auto& [a, b] : coupes) {
        if (a < p) continue;
        r.append(s.substr(p, a - p));
        p = b;
    }
    r.append(s.substr(std::min(p, n)));
    return true;
}

} // namespace qxweb
