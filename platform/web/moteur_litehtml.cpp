// The engine over litehtml, written against its 0.6 container interface (every override of
// document_container below pins one of its signatures, so another version fails to build). It
// loads HTML with a base address, lays it out for the view's width and paints it through the
// host's painter in one call. Fonts, pictures and Unicode services come from the host's
// interface; files only from below the base folder; nothing from the network.
#include <gumbo.h>
#include <litehtml.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>
#include <map>
#include <memory>
#include <mutex>

#include "platform/runtime/qxruntime.h"
#include "platform/runtime/unicode.h"
#include "platform/web/html_brut.h"
#include "platform/web/qxweb.h"
#include "platform/web/selecteurs.h"

using namespace TVRWebKit;

namespace {

// Elements nested deeper than this are flattened into their parent's text before the layout,
// whose walks recurse on the tree.
constexpr int kProfondeurMax = 192;
constexpr size_t kTexteMax = size_t(64) << 20;

// Our own user-agent style sheet: HTML 4 rendering defaults as a browser applies them.
const char kFeuilleAgent[] = R"css(
html, address, blockquote, body, dd, div, dl, dt, fieldset, form, frame, frameset, h1, h2, h3, h4,
h5, h6, noframes, ol, p, ul, center, dir, hr, menu, pre, header, footer, section, article, nav,
aside, main, figure, figcaption, details, summary, legend { display: block; }
head, script, style, title, meta, link, base, template, noscript, [hidden], area, param, datalist { display: none; }
body { margin: 8px; }
p, dl, blockquote, figure, ul, ol, dir, menu { margin-top: 1em; margin-bottom: 1em; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
dd { margin-left: 40px; }
h1 { font-size: 2em; margin: .67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: .83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4 { margin: 1.33em 0; font-weight: bold; }
h5 { font-size: .83em; margin: 1.67em 0; font-weight: bold; }
h6 { font-size: .67em; margin: 2.33em 0; font-weight: bold; }
b, strong, th { font-weight: bold; }
i, cite, em, var, address, dfn { font-style: italic; }
pre, tt, code, kbd, samp { font-family: monospace; }
pre { white-space: pre; margin: 1em 0; }
big { font-size: 1.17em; }
small, sub, sup { font-size: .83em; }
sub { vertical-align: sub; }
sup { vertical-align: super; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
a:link, a[href] { color: #0000EE; text-decoration: underline; }
center { text-align: center; }
hr { border: 1px inset #808080; margin: .5em auto; }
ul, ol, dir, menu { padding-left: 40px; }
ul, dir, menu { list-style-type: disc; }
ol { list-style-type: decimal; }
ul ul, ol ul { list-style-type: circle; }
ul ul ul, ol ol ul, ol ul ul, ul ol ul { list-style-type: square; }
li { display: list-item; }
br { display: block; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
table[border] { border-style: outset; border-color: #808080; }
table[border="0"] { border-style: none; }
table[border] td, table[border] th { border: 1px inset #808080; }
table[border="0"] td, table[border="0"] th { border-style: none; }
thead { display: table-header-group; vertical-align: middle; }
tbody { display: table-row-group; vertical-align: middle; }
tfoot { display: table-footer-group; vertical-align: middle; }
tr { display: table-row; vertical-align: inherit; }
td, th { display: table-cell; vertical-align: inherit; padding: 1px; }
th { text-align: center; }
caption { display: table-caption; text-align: center; }
col { display: table-column; }
colgroup { display: table-column-group; }
input, select, button, textarea { display: inline-block; }
)css";

DWORD dwCouleur(const litehtml::web_color& c) {
    return (DWORD(c.alpha) << 24) | (DWORD(c.red) << 16) | (DWORD(c.green) << 8) | DWORD(c.blue);
}

IServicesUnicode* pServicesRuntime() {
    auto* p = static_cast<IGestionnaireUnicode*>(qxrt_GestionnaireUnicode());
    return p ? p->pGetServices() : nullptr;
}

std::u16string sUtf16(IServicesUnicode* pU, const char* psz, size_t n) {
    std::u16string r;
    if (n == 0 || pU == nullptr || n > kTexteMax) return r;
    int k = pU->nDepuisUtf8(psz, int(n), nullptr, 0);
    r.resize(size_t(k));
    pU->nDepuisUtf8(psz, int(n), r.data(), k);
    return r;
}

std::string sUtf8(IServicesUnicode* pU, const WCHAR* psz, int n) {
    std::string r;
    if (psz == nullptr || pU == nullptr || n == 0) return r;
    int k = pU->nVersUtf8(psz, n, nullptr, 0);
    r.resize(size_t(k));
    pU->nVersUtf8(psz, n, r.data(), k);
    return r;
}

void vEchappe(std::string& s, const char* p, size_t n, bool bAttribut) {
    for (size_t i = 0; i < n; ++i) {
        switch (p[i]) {
        case '&': s += "&amp;"; break;
        case '<': s += "&lt;"; break;
        case '>': s += "&gt;"; break;
        case '"':
            if (bAttribut) {
                s += "&quot;";
                break;
            }
            [[fallthrough]];
        default: s += p[i];
        }
    }
}

const GumboVector* pEnfants(GumboNode* p) {
    if (p->type == GUMBO_NODE_DOCUMENT) return &p->v.document.children;
    if (p->type == GUMBO_NODE_ELEMENT || p->type == GUMBO_NODE_TEMPLATE) return &p->v.element.children;
    return nullptr;
}
bool bElement(GumboNode* p, GumboTag t) {
    return (p->type == GUMBO_NODE_ELEMENT || p->type == GUMBO_NODE_TEMPLATE) && p->v.element.tag == t;
}
// A cell's span attribute as litehtml would read it, and the bound we give it.
int64_t nSpan(GumboNode* p, const char* pszNom) {
    GumboAttribute* a = gumbo_get_attribute(&p->v.element.attributes, pszNom);
    if (a == nullptr) return 1;
    return std::strtoll(a->value, nullptr, 10);
}
constexpr int64_t kSpanMax = 1000;
bool bSpanHorsBorne(GumboNode* p) {
    for (const char* psz : {"colspan", "rowspan"}) {
        int64_t n = nSpan(p, psz);
        if (n < 0 || n > kSpanMax) return true;
    }
    return false;
}
// Tables whose grid (rows by columns) would pass this are laid out as blocks: litehtml's table
// layout grows with the grid, not with the input.
constexpr int64_t kGrilleMax = 250000;

struct stANALYSE {
    int nProfondeur = 0;
    bool bSpans = false;                    // a cell span to bound
    std::vector<GumboNode*> tablesAplaties; // sorted
    // The elements as selectors see them (those litehtml gets: no deeper than kProfondeurMax),
    // in document order, and the STYLE elements among them.
    qxweb::CElementsSelecteurs elements;
    std::vector<GumboNode*> styles;
    std::map<GumboNode*, std::string> feuilles; // STYLE elements whose selectors were bounded
    bool bAReecrire() const {
        return nProfondeur > kProfondeurMax || bSpans || !tablesAplaties.empty() || !feuilles.empty();
    }
};

// Rows by widest row of a table's own rows (those of nested tables not counted).
int64_t nGrille(GumboNode* pTable) {
    int64_t nLignes = 0, nColonnes = 0;
    auto vLigne = [&](GumboNode* pTr) {
        ++nLignes;
        int64_t n = 0;
        const GumboVector* e = pEnfants(pTr);
        for (unsigned i = 0; e && i < e->length; ++i) {
            auto* c = static_cast<GumboNode*>(e->data[i]);
            if (bElement(c, GUMBO_TAG_TD) || bElement(c, GUMBO_TAG_TH))
                n += std::clamp<int64_t>(nSpan(c, "colspan"), 1, kSpanMax);
        }
        nColonnes = std::max(nColonnes, n);
    };
    const GumboVector* e = pEnfants(pTable);
    for (unsigned i = 0; e && i < e->length; ++i) {
        auto* c = static_cast<GumboNode*>(e->data[i]);
        if (bElement(c, GUMBO_TAG_TR)) vLigne(c);
        if (bElement(c, GUMBO_TAG_TBODY) || bElement(c, GUMBO_TAG_THEAD) || bElement(c, GUMBO_TAG_TFOOT)) {
            const GumboVector* f = pEnfants(c);
            for (unsigned j = 0; f && j < f->length; ++j)
                if (bElement(static_cast<GumboNode*>(f->data[j]), GUMBO_TAG_TR))
                    vLigne(static_cast<GumboNode*>(f->data[j]));
        }
    }
    return nLignes * nColonnes;
}

// The tree's depth, the spans to bound, the tables to lay out as blocks and the elements as
// selectors see them, walked in document order without recursion.
stANALYSE analyse(GumboNode* pRacine) {
    stANALYSE r;
    struct stPAS {
        GumboNode* p;
        int nProfondeur;
        int nParent; // the nearest element ancestor's index in r.elements, or -1
    };
    std::vector<stPAS> pile{{pRacine, 0, -1}};
    while (!pile.empty()) {
        const stPAS x = pile.back();
        pile.pop_back();
        GumboNode* p = x.p;
        r.nProfondeur = std::max(r.nProfondeur, x.nProfondeur);
        if (bElement(p, GUMBO_TAG_TD) || bElement(p, GUMBO_TAG_TH)) r.bSpans = r.bSpans || bSpanHorsBorne(p);
        if (bElement(p, GUMBO_TAG_TABLE) && nGrille(p) > kGrilleMax) r.tablesAplaties.push_back(p);
        int nIndice = x.nParent;
        if ((p->type == GUMBO_NODE_ELEMENT || p->type == GUMBO_NODE_TEMPLATE) && x.nProfondeur <= kProfondeurMax) {
            const GumboElement& el = p->v.element;
            std::string sBalise;
            if (const char* psz = gumbo_normalized_tagname(el.tag); psz != nullptr && *psz != 0) {
                sBalise = psz;
            } else {
                GumboStringPiece piece = el.original_tag;
                gumbo_tag_from_original_text(&piece);
                if (piece.data != nullptr) sBalise.assign(piece.data, piece.length);
            }
            const GumboAttribute* pId = gumbo_get_attribute(&el.attributes, "id");
            const GumboAttribute* pClasses = gumbo_get_attribute(&el.attributes, "class");
            nIndice = int(r.elements.nTaille());
            r.elements.vAjoute(x.nParent, sBalise, pId ? pId->value : "", pClasses ? pClasses->value : "");
            if (el.tag == GUMBO_TAG_STYLE) r.styles.push_back(p);
        }
        if (const GumboVector* e = pEnfants(p))
            for (unsigned i = e->length; i-- > 0;)
                pile.push_back({static_cast<GumboNode*>(e->data[i]), x.nProfondeur + 1, nIndice});
    }
    std::sort(r.tablesAplaties.begin(), r.tablesAplaties.end());
    return r;
}

bool bStructureTable(GumboTag t) {
    switch (t) {
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_TH:
    case GUMBO_TAG_TBODY:
    case GUMBO_TAG_THEAD:
    case GUMBO_TAG_TFOOT:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_COL:
    case GUMBO_TAG_COLGROUP: return true;
    default: return false;
    }
}

// The elements whose text the HTML parser reads raw, in HTML (in SVG or MathML, a STYLE's
// text has its entities read).
bool bTexteBrut(GumboNode* p) {
    if (p->type != GUMBO_NODE_ELEMENT || p->v.element.tag_namespace != GUMBO_NAMESPACE_HTML) return false;
    switch (p->v.element.tag) {
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_XMP:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_NOEMBED:
    case GUMBO_TAG_NOFRAMES: return true;
    default: return false;
    }
}

// A bounded style sheet as a STYLE element's text: raw text cannot hold "</", which a comment
// taken out may have made.
void vEcritFeuille(std::string& s, GumboNode* pStyle, const std::string& sFeuille) {
    if (!bTexteBrut(pStyle)) {
        vEchappe(s, sFeuille.data(), sFeuille.size(), false);
        return;
    }
    for (size_t i = 0; i < sFeuille.size(); ++i) {
        s += sFeuille[i];
        if (sFeuille[i] == '<' && i + 1 < sFeuille.size() && sFeuille[i + 1] == '/') s += ' ';
    }
}

// A STYLE element's sheet, as litehtml takes it: its text children one after the other.
std::string sTexteFeuille(GumboNode* pStyle) {
    std::string r;
    const GumboVector* e = pEnfants(pStyle);
    for (unsigned i = 0; e && i < e->length; ++i) {
        auto* c = static_cast<GumboNode*>(e->data[i]);
        if (c->type == GUMBO_NODE_TEXT || c->type == GUMBO_NODE_WHITESPACE || c->type == GUMBO_NODE_CDATA) r += c->v.text.text;
    }
    return r;
}

// The bound on the page's selectors, through which its STYLE elements have gone.
std::unique_ptr<qxweb::CBorneSelecteurs> pBorneFeuilles(stANALYSE& a) {
    auto pBorne = std::make_unique<qxweb::CBorneSelecteurs>(std::move(a.elements));
    for (GumboNode* p : a.styles) {
        std::string sBornee;
        if (pBorne->bBorne(sTexteFeuille(p), sBornee)) a.feuilles.emplace(p, std::move(sBornee));
    }
    return pBorne;
}

// Writes the tree again: elements below kProfondeurMax reduced to their text, cell spans
// bounded, the structure of the tables set aside written as blocks. Iterative: the input's
// depth never reaches the stack.
std::string sReecrit(GumboNode* pRacine, const stANALYSE& a) {
    std::string s;
    struct stCADRE {
        GumboNode* p;
        unsigned i;
        int nProfondeur;
        bool bEcrit;
        bool bAplatie; // inside a table set aside (and not in a table nested in it)
        std::string sNom;
    };
    std::vector<stCADRE> pile;
    pile.push_back({pRacine, 0, 0, false, false, std::string()});
    while (!pile.empty()) {
        stCADRE& c = pile.back();
        GumboNode* p = c.p;
        if (p->type == GUMBO_NODE_TEXT || p->type == GUMBO_NODE_WHITESPACE || p->type == GUMBO_NODE_CDATA) {
            // The text of an element the parser reads raw (a style sheet, a script) goes as
            // it is: entities would stay in it as written.
            const stCADRE* pParent = pile.size() >= 2 ? &pile[pile.size() - 2] : nullptr;
            if (pParent != nullptr && pParent->nProfondeur <= kProfondeurMax && bTexteBrut(pParent->p))
                s += p->v.text.text;
            else
                vEchappe(s, p->v.text.text, std::strlen(p->v.text.text), false);
            pile.pop_back();
            continue;
        }
        const GumboVector* enfants = pEnfants(p);
        if (enfants == nullptr) {
            pile.pop_back();
            continue;
        }
        bool bBalise = p->type != GUMBO_NODE_DOCUMENT && c.nProfondeur <= kProfondeurMax;
        if (!c.bEcrit) {
            c.bEcrit = true;
            if (bBalise) {
                GumboTag t = p->v.element.tag;
                if (t == GUMBO_TAG_TABLE)
                    c.bAplatie = std::binary_search(a.tablesAplaties.begin(), a.tablesAplaties.end(), p);
                bool bBloc = c.bAplatie && bStructureTable(t);
                const char* psz = gumbo_normalized_tagname(t);
                if (bBloc) {
                    c.sNom = "div";
                } else if (psz != nullptr && *psz != 0) {
                    c.sNom = psz;
                } else {
                    GumboStringPiece piece = p->v.element.original_tag;
                    gumbo_tag_from_original_text(&piece);
                    c.sNom = piece.data ? std::string(piece.data, piece.length) : std::string();
                }
                for (char& ch : c.sNom)
                    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-') ch = 'x';
                if (c.sNom.empty()) c.sNom = "span";
                s += '<';
                s += c.sNom;
                for (unsigned k = 0; k < p->v.element.attributes.length; ++k) {
                    auto* at = static_cast<GumboAttribute*>(p->v.element.attributes.data[k]);
                    std::string sA = at->name;
                    bool bBon = !sA.empty();
                    for (char ch : sA)
                        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '-' && ch != '_') bBon = false;
                    if (!bBon) continue;
                    std::string sV = at->value;
                    if ((t == GUMBO_TAG_TD || t == GUMBO_TAG_TH) && (sA == "colspan" || sA == "rowspan")) {
                        if (bBloc) continue;
                        sV = std::to_string(std::clamp<int64_t>(std::strtoll(at->value, nullptr, 10), 0, kSpanMax));
                    }
                    s += ' ';
                    s += sA;
                    s += "=\"";
                    vEchappe(s, sV.data(), sV.size(), true);
                    s += '"';
                }
                s += '>';
                if (auto it = a.feuilles.find(p); it != a.feuilles.end()) {
                    vEcritFeuille(s, p, it->second);
                    c.i = enfants->length;
                }
            }
        }
        if (c.i < enfants->length) {
            auto* pEnfant = static_cast<GumboNode*>(enfants->data[c.i++]);
            bool bAplatie = c.bAplatie && !bElement(pEnfant, GUMBO_TAG_TABLE);
            int nP = c.nProfondeur + 1;
            pile.push_back({pEnfant, 0, nP, false, bAplatie, std::string()});
            continue;
        }
        if (bBalise) {
            s += "</";
            s += c.sNom;
            s += '>';
        }
        pile.pop_back();
    }
    return s;
}

// Layouts that grow faster than the page, bounded on the document as the engine made it (the
// displays and floats it computed, whether from elements, styles or style sheets):
// - litehtml lays a table's cells out about three times (least width, widest, final), so a node
//   inside t tables is laid out about 3^t times. The layouts a page may cost are bounded, and
//   past the bound the tables nested deepest are made blocks. Every node may sit four tables
//   deep whatever the page's size, unless it also sits deep in blocks (below).
// - Placing a node on its line asks each block above it for the line's edges, up to the block
//   that holds its floats (a cell, the body, a float...): a node's layout costs as many steps as
//   it sits blocks below that one. Those steps are bounded too, the same way, so that blocks
//   nested deep inside a few tables do not multiply their depth by the tables' layouts (100,000
//   words 168 blocks deep inside four tables took 81 s): every node may sit four tables deep
//   and kMarchesLibres blocks below its holder, which no ordinary page passes on the whole.
// - litehtml places each float against the floats before it, at every layout: past a number,
//   the page's later floats are laid out in the flow.
constexpr int kNiveauxTables = 40; // deeper nodes are counted at this level
constexpr int64_t kFacteurTable = 3;
constexpr int kNiveauxLibres = 4;
constexpr int64_t kMisesEnPageMax = 1000000;
constexpr int64_t kMarchesLibres = 16;
constexpr size_t kFlottantsMax = 2000;

// The layouts of the nodes (an estimate, in floating point: it passes any integer) when the
// tables inside K tables or more are made blocks; nNoeuds[t] nodes sit inside t tables.
double fMisesEnPage(const std::array<int64_t, kNiveauxTables + 1>& nNoeuds, int K) {
    double f = 0, fFacteur = 1;
    for (int t = 0; t <= kNiveauxTables; ++t) {
        f += double(nNoeuds[size_t(t)]) * fFacteur;
        if (t < K) fFacteur *= double(kFacteurTable);
    }
    return f;
}

// The level from which tables are made blocks, past the deepest when all stay tables;
// nMarches[t]: the steps of one layout of the nodes inside t tables.
int nNiveauPermis(const std::array<int64_t, kNiveauxTables + 1>& nNoeuds,
                  const std::array<int64_t, kNiveauxTables + 1>& nMarches) {
    int64_t nTotal = 0, nLibre = 1;
    for (int64_t k : nNoeuds) nTotal += k;
    for (int i = 0; i < kNiveauxLibres; ++i) nLibre *= kFacteurTable;
    const int64_t nPermises = std::max(kMisesEnPageMax, nTotal * nLibre);
    int K = kNiveauxTables + 1;
    while (K > kNiveauxLibres && fMisesEnPage(nNoeuds, K) > double(nPermises)) --K;
    const double fMarchesPermises = double(nPermises) * double(kMarchesLibres);
    while (K > 0 && fMisesEnPage(nMarches, K) > fMarchesPermises) --K;
    return K;
}

bool bAffichageTable(litehtml::style_display d) {
    return d == litehtml::display_inline_table || (d >= litehtml::display_table && d <= litehtml::display_table_row_group);
}
bool bBoiteTable(litehtml::style_display d) {
    return d == litehtml::display_table || d == litehtml::display_inline_table;
}

// An element set aside gets a last declaration in its style attribute, which wins over the
// page's when the element reads its styles again.
void vDeclare(const litehtml::element::ptr& p, const char* pszDeclaration) {
    const char* psz = p->get_attr("style");
    std::string s = psz != nullptr ? psz : "";
    s += ';';
    s += pszDeclaration;
    p->set_attr("style", s.c_str());
}

void vBorneMiseEnPage(const litehtml::element::ptr& pRacine) {
    if (!pRacine) return;
    std::array<int64_t, kNiveauxTables + 1> nNoeuds{}, nMarches{};
    // A node, the tables it sits in and the blocks between it and its floats' holder.
    struct stNOEUD {
        litehtml::element::ptr p;
        int t;
        int64_t nSous;
    };
    std::vector<stNOEUD> pile{{pRacine, 0, 0}};
    std::vector<std::pair<litehtml::element::ptr, int>> tables;
    std::vector<litehtml::element::ptr> flottants; // in document order
    while (!pile.empty()) {
        auto [p, t, nSous] = std::move(pile.back());
        pile.pop_back();
        ++nNoeuds[size_t(std::min(t, kNiveauxTables))];
        nMarches[size_t(std::min(t, kNiveauxTables))] += nSous + 1;
        const litehtml::style_display d = p->get_display();
        const bool bTable = bBoiteTable(d);
        if (bAffichageTable(d)) tables.push_back({p, t});
        if (p->get_float() != litehtml::float_none) flottants.push_back(p);
        const int64_t nSousEnfant = p->is_floats_holder() ? 0 : nSous + 1;
        for (size_t i = p->get_children_count(); i-- > 0;)
            pile.push_back({p->get_child(int(i)), t + (bTable ? 1 : 0), nSousEnfant});
    }
    std::vector<litehtml::element::ptr> aReprendre;
    const int K = nNiveauPermis(nNoeuds, nMarches);
    // A table part is inside as many tables as its own table box is, and goes with it.
    for (const auto& [p, t] : tables)
        if (K <= kNiveauxTables && t >= K + (bBoiteTable(p->get_display()) ? 0 : 1)) {
            vDeclare(p, "display:block !important");
            aReprendre.push_back(p);
        }
    for (size_t i = kFlottantsMax; i < flottants.size(); ++i) {
        vDeclare(flottants[i], "float:none !important");
        aReprendre.push_back(flottants[i]);
    }
    for (const auto& p : aReprendre) p->parse_styles(true);
}

// The HTML as litehtml gets it: unchanged when its tree is within bounds, else written again;
// and the bound that the page's other sheets go through.
std::string sBorneProfondeur(const std::string& sHTML, std::unique_ptr<qxweb::CBorneSelecteurs>& pBorne) {
    GumboOptions options = kGumboDefaultOptions;
    options.max_errors = 0;
    GumboOutput* pSortie = gumbo_parse_with_options(&options, sHTML.data(), sHTML.size());
    if (pSortie == nullptr) return std::string();
    stANALYSE a = analyse(pSortie->document);
    pBorne = pBorneFeuilles(a);
    std::string r = a.bAReecrire() ? sReecrit(pSortie->document, a) : sHTML;
    gumbo_destroy_output(&options, pSortie);
    return r;
}

// A font as the container keeps it.
struct stPOLICE {
    ITVRPolice* pPolice = nullptr; // null: synthetic measures
    LOGFONTW lf{};
    int nTaille = 16;
    int nAscendante = 13;
    int nDescendante = 3;
    int nHauteur = 16;
    int nHauteurX = 8;
    unsigned nDecoration = 0;
    std::map<std::string, std::vector<float>> avances; // per word, as measured
};

// A text run waiting to be merged with the next one on its baseline.
struct stRUN {
    stPOLICE* pPolice = nullptr;
    DWORD clr = 0;
    int x = 0, xFin = 0, yBase = 0;
    std::u16string sTexte;
    std::vector<float> avances;
};

// A list item, numbered as litehtml numbers one (its list's start plus the items before it),
// the whole list at once: litehtml counts the items before each item again when it is first
// laid out, which grows as the square of the list (50,000 items: 17.7 s).
class CElementLi final : public litehtml::html_tag {
public:
    explicit CElementLi(const std::shared_ptr<litehtml::document>& doc) : html_tag(doc) {}
    int render(int x, int y, int max_width, bool second_pass) override {
        if (bNumerote() && !m_bIndexe) vIndexeListe();
        return html_tag::render(x, y, max_width, second_pass);
    }

private:
    bool bNumerote() const { return m_list_style_type >= litehtml::list_style_type_armenian; }
    void vIndexeListe() {
        m_bIndexe = true;
        const litehtml::element::ptr p = parent();
        if (!p) return;
        const char* pszDebut = p->get_attr("start");
        int n = pszDebut != nullptr ? std::atoi(pszDebut) : 1;
        for (int i = 0, k = int(p->get_children_count()); i < k; ++i) {
            const litehtml::element::ptr c = p->get_child(i);
            if (auto* pLi = dynamic_cast<CElementLi*>(c.get()); pLi != nullptr && pLi->bNumerote() && (pLi == this || !pLi->m_bIndexe)) {
                pLi->set_attr("list_index", std::to_string(n).c_str());
                pLi->m_bIndexe = true;
            }
            if (std::strcmp(c->get_tagName(), "li") == 0) ++n;
        }
    }
    bool m_bIndexe = false;
};

class CVueLitehtml;

class CConteneur final : public litehtml::document_container {
public:
    CConteneur(ITVRInterface* pInterface, std::string sDossier, int nLargeur, int nHauteur)
        : m_pInterface(pInterface), m_sDossier(std::move(sDossier)), m_nLargeur(nLargeur), m_nHauteur(nHauteur) {}
    ~CConteneur() {
        for (auto& [s, p] : m_images)
            if (p) p->vRelease();
    }

    void vSetPainter(ITVRPainter* p) { m_pPainter = p; }
    void vSetTaille(int nL, int nH) {
        m_nLargeur = nL;
        m_nHauteur = nH;
    }
    void vVide() { vFlush(); }

    IServicesUnicode* pUnicode() {
        IServicesUnicode* p = m_pInterface ? m_pInterface->pGetUnicodeManager() : nullptr;
        return p ? p : pServicesRuntime();
    }

    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto p = std::make_unique<stPOLICE>();
        p->nTaille = std::clamp(size, 1, 2000);
        p->nDecoration = decoration;
        LOGFONTW& lf = p->lf;
        lf.lfHeight = -p->nTaille;
        lf.lfWeight = std::clamp(weight, 1, 1000);
        lf.lfItalic = italic == litehtml::fontStyleItalic ? 1 : 0;
        lf.lfUnderline = (decoration & litehtml::font_decoration_underline) ? 1 : 0;
        lf.lfStrikeOut = (decoration & litehtml::font_decoration_linethrough) ? 1 : 0;
        lf.lfCharSet = 1;
        std::string sFace = sPremiereFace(faceName ? faceName : "");
        std::u16string wFace = sUtf16(pUnicode(), sFace.data(), sFace.size());
        for (size_t i = 0; i < wFace.size() && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = wFace[i];
        p->nAscendante = p->nTaille * 4 / 5;
        p->nDescendante = p->nTaille - p->nAscendante;
        p->nHauteur = p->nTaille;
        if (m_pInterface) p->pPolice = m_pInterface->pCreePolice();
        if (p->pPolice) {
            p->pPolice->vSetLogFont(&lf);
            TEXTMETRICW tm{};
            if (p->pPolice->bGetMetriques(m_pInterface->pGetPainterPartage(), &tm) && tm.tmHeight > 0) {
                p->nAscendante = tm.tmAscent;
                p->nDescendante = tm.tmDescent;
                p->nHauteur = tm.tmHeight;
            }
        }
        p->nHauteurX = std::max(1, p->nAscendante / 2);
        if (fm) {
            fm->ascent = p->nAscendante;
            fm->descent = p->nDescendante;
            fm->height = p->nHauteur;
            fm->x_height = p->nHauteurX;
            fm->draw_spaces = true;
        }
        return reinterpret_cast<litehtml::uint_ptr>(p.release());
    }

    void delete_font(litehtml::uint_ptr hFont) override {
        auto* p = reinterpret_cast<stPOLICE*>(hFont);
        if (p == nullptr) return;
        if (m_run.pPolice == p) vFlush();
        if (p->pPolice) p->pPolice->vRelease();
        delete p;
    }

    // Advances of the units of a text: each the difference of the rounded running sums, so
    // that they are whole pixels and add up to the text's width.
    const std::vector<float>& avances(stPOLICE* p, const std::string& sTexte, std::u16string* pwTexte = nullptr) {
        std::u16string w = sUtf16(pUnicode(), sTexte.data(), sTexte.size());
        if (pwTexte) *pwTexte = w;
        auto it = p->avances.find(sTexte);
        if (it != p->avances.end()) return it->second;
        if (p->avances.size() > 4096) p->avances.clear();
        std::vector<double> d(w.size(), double(p->nTaille) / 2);
        if (p->pPolice && !w.empty())
            p->pPolice->bMesureAvances(m_pInterface->pGetPainterPartage(), w.data(), int(w.size()), d.data());
        std::vector<float> r(w.size());
        double dSomme = 0;
        int64_t nAvant = 0;
        for (size_t i = 0; i < w.size(); ++i) {
            dSomme += std::isfinite(d[i]) ? std::clamp(d[i], 0.0, 1e6) : 0.0;
            int64_t n = std::llround(dSomme);
            r[i] = float(n - nAvant);
            nAvant = n;
        }
        return p->avances.emplace(sTexte, std::move(r)).first->second;
    }

    int text_width(const char* text, litehtml::uint_ptr hFont) override {
        auto* p = reinterpret_cast<stPOLICE*>(hFont);
        if (p == nullptr || text == nullptr) return 0;
        double d = 0;
        for (float f : avances(p, text)) d += f;
        return int(std::min(d, 1e9));
    }

    void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr hFont, litehtml::web_color color,
                   const litehtml::position& pos) override {
        auto* p = reinterpret_cast<stPOLICE*>(hFont);
        if (p == nullptr || text == nullptr || *text == 0) return;
        std::u16string w;
        const std::vector<float>& av = avances(p, text, &w);
        if (w.empty()) return;
        int yBase = pos.y + p->nAscendante;
        DWORD clr = dwCouleur(color);
        if (m_run.pPolice == p && m_run.clr == clr && m_run.yBase == yBase && m_run.xFin == pos.x) {
            m_run.sTexte += w;
            m_run.avances.insert(m_run.avances.end(), av.begin(), av.end());
        } else {
            vFlush();
            m_run.pPolice = p;
            m_run.clr = clr;
            m_run.x = pos.x;
            m_run.yBase = yBase;
            m_run.sTexte = w;
            m_run.avances = av;
        }
        int64_t nL = 0;
        for (float f : av) nL += int64_t(f);
        m_run.xFin = int(std::clamp<int64_t>(int64_t(pos.x) + nL, INT32_MIN, INT32_MAX));
    }

    int pt_to_px(int pt) const override {
        return int(std::clamp<int64_t>((int64_t(pt) * 96 + 36) / 72, -1000000, 1000000));
    }
    int get_default_font_size() const override { return 16; }
    const char* get_default_font_name() const override { return "Times New Roman"; }

    void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
        vFlush();
        if (m_pPainter == nullptr) return;
        const auto& r = marker.pos;
        DWORD clr = dwCouleur(marker.color);
        switch (marker.marker_type) {
        case litehtml::list_style_type_none: return;
        case litehtml::list_style_type_circle:
            m_pPainter->vForme(float(r.x), float(r.y), float(r.width), float(r.height), eTRAIT_PLEIN, clr, 0, 0);
            return;
        case litehtml::list_style_type_disc:
            m_pPainter->vForme(float(r.x), float(r.y), float(r.width), float(r.height), eTRAIT_PLEIN, clr, 0, clr);
            return;
        case litehtml::list_style_type_square:
            m_pPainter->vRemplitRectangleCouleur(float(r.x), float(r.y), float(r.width), float(r.height), clr);
            return;
        default: break;
        }
        // Numbered kinds: the number and a full stop, right-aligned before the item.
        auto* p = reinterpret_cast<stPOLICE*>(marker.font);
        if (p == nullptr) return;
        std::string s = sNumero(marker.index, marker.marker_type) + ".";
        int nL = text_width(s.c_str(), marker.font);
        int x = r.x + r.width - nL;
        int y = r.y + r.height - p->nAscendante; // the marker box sits on the item's baseline
        draw_text(0, s.c_str(), marker.font, marker.color, litehtml::position(x, y, nL, p->nHauteur));
        vFlush();
    }

    void load_image(const char* src, const char* baseurl, bool) override { pImage(src, baseurl); }

    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        ITVRImage* p = pImage(src, baseurl);
        sz.width = p ? std::clamp(p->nGetLargeur(), 0, 100000) : 0;
        sz.height = p ? std::clamp(p->nGetHauteur(), 0, 100000) : 0;
    }

    void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
        vFlush();
        if (m_pPainter == nullptr) return;
        const auto& c = bg.clip_box;
        if (bg.color.alpha != 0 && c.width > 0 && c.height > 0)
            m_pPainter->vRemplitRectangleCouleur(float(c.x), float(c.y), float(c.width), float(c.height),
                                                 dwCouleur(bg.color));
        if (bg.image.empty()) return;
        ITVRImage* pImg = pImage(bg.image.c_str(), bg.baseurl.c_str());
        if (pImg == nullptr || bg.image_size.width <= 0 || bg.image_size.height <= 0) return;
        int nL = bg.image_size.width, nH = bg.image_size.height;
        float fLs = float(pImg->nGetLargeur()), fHs = float(pImg->nGetHauteur());
        // Tiles inside the clip box, bounded in number.
        int x0 = bg.position_x, y0 = bg.position_y;
        bool bRepX =
            bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_x;
        bool bRepY =
            bg.repeat == litehtml::background_repeat_repeat || bg.repeat == litehtml::background_repeat_repeat_y;
        // A repeated axis starts at the last tile position at or before the clip box.
        auto nCale = [](int64_t v, int64_t nDebut, int64_t nPas) {
            int64_t d = v - nDebut;
            int64_t k = d >= 0 ? d / nPas : -((-d + nPas - 1) / nPas);
            return v - k * nPas;
        };
        if (bRepX) x0 = int(nCale(x0, c.x, nL));
        if (bRepY) y0 = int(nCale(y0, c.y, nH));
        m_pPainter->vSauve();
        m_pPainter->vSetClip(float(c.x), float(c.y), float(c.width), float(c.height));
        int nTuiles = 0;
        for (int64_t y = y0; y < int64_t(c.y) + c.height && nTuiles < 4096; y += nH) {
            for (int64_t x = x0; x < int64_t(c.x) + c.width && nTuiles < 4096; x += nL) {
                m_pPainter->vDessineImage(pImg, float(x), float(y), float(nL), float(nH), 0, 0, fLs, fHs);
                ++nTuiles;
                if (!bRepX) break;
            }
            if (!bRepY) break;
        }
        m_pPainter->vRestaure();
    }

    void draw_borders(litehtml::uint_ptr, const litehtml::borders& b, const litehtml::position& r, bool) override {
        vFlush();
        if (m_pPainter == nullptr) return;
        auto nStyle = [](litehtml::border_style s) {
            switch (s) {
            case litehtml::border_style_none:
            case litehtml::border_style_hidden: return int(eTRAIT_AUCUN);
            case litehtml::border_style_dotted: return int(eTRAIT_POINTILLE);
            case litehtml::border_style_dashed: return int(eTRAIT_TIRETS);
            default: return int(eTRAIT_PLEIN);
            }
        };
        auto vCote = [&](const litehtml::border& c, float x1, float y1, float x2, float y2) {
            int n = nStyle(c.style);
            if (c.width <= 0 || n == eTRAIT_AUCUN || c.color.alpha == 0) return;
            m_pPainter->vLigne(x1, y1, x2, y2, n, float(c.width), dwCouleur(c.color), 0);
        };
        float l = float(r.x), t = float(r.y), rr = float(r.right()), bb = float(r.bottom());
        vCote(b.top, l, t, rr, t);
        vCote(b.bottom, l, bb - float(b.bottom.width), rr, bb - float(b.bottom.width));
        vCote(b.left, l, t, l, bb);
        vCote(b.right, rr - float(b.right.width), t, rr - float(b.right.width), bb);
    }

    void set_caption(const char*) override {}
    void set_base_url(const char*) override {} // a <base> never widens where files are read
    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}

    void transform_text(std::string& text, litehtml::text_transform tt) override {
        IServicesUnicode* pU = pUnicode();
        if (pU == nullptr || tt == litehtml::text_transform_none) return;
        std::u16string w = sUtf16(pU, text.data(), text.size());
        bool bDebutMot = true;
        for (char16_t& c : w) {
            bool bLettre = c > 0x7F || std::isalnum(int(c));
            if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && bDebutMot))
                c = pU->wcMajuscule(c);
            else if (tt == litehtml::text_transform_lowercase)
                c = pU->wcMinuscule(c);
            bDebutMot = !bLettre;
        }
        text = sUtf8(pU, w.data(), int(w.size()));
    }

    void import_css(std::string& text, const std::string& url, std::string&) override {
        text.clear();
        std::string s;
        if (!bRessource(url, s, size_t(1) << 20)) return;
        std::string sBornee;
        text = m_pBorne && m_pBorne->bBorne(s, sBornee) ? std::move(sBornee) : std::move(s);
    }
    void vSetBorne(std::unique_ptr<qxweb::CBorneSelecteurs> p) { m_pBorne = std::move(p); }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool, bool) override {
        vFlush();
        if (m_pPainter == nullptr) return;
        m_pPainter->vSauve();
        m_pPainter->vSetClip(float(pos.x), float(pos.y), float(pos.width), float(pos.height));
        ++m_nClips;
    }
    void del_clip() override {
        vFlush();
        if (m_pPainter == nullptr || m_nClips == 0) return;
        m_pPainter->vRestaure();
        --m_nClips;
    }
    void vFermeClips() {
        while (m_nClips > 0) del_clip();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, m_nLargeur, m_nHauteur);
    }

    std::shared_ptr<litehtml::element> create_element(const char* pszBalise, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        if (pszBalise != nullptr && std::strcmp(pszBalise, "li") == 0) return std::make_shared<CElementLi>(doc);
        return nullptr;
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = m_nLargeur;
        media.height = m_nHauteur;
        media.device_width = m_nLargeur;
        media.device_height = m_nHauteur;
        media.color = 8;
        media.monochrome = 0;
        media.color_index = 256;
        media.resolution = 96;
    }
    void get_language(std::string& language, std::string& culture) const override {
        language = "en";
        culture.clear();
    }

    // The pending run goes to the painter: colour, then the text on its baseline, then its lines.
    void vFlush() {
        stRUN r = std::move(m_run);
        m_run = stRUN();
        if (r.pPolice == nullptr || r.sTexte.empty() || m_pPainter == nullptr) return;
        m_pPainter->vSetCouleurRemplissage(r.clr);
        m_pPainter->vDessineTexte(r.pPolice->pPolice, 0, 0, r.avances.data(), int(r.avances.size()), float(r.x),
                                  float(r.yBase), r.sTexte.data(), int(r.sTexte.size()));
        float fL = float(r.xFin - r.x);
        float fE = std::max(1.0f, float(r.pPolice->nTaille) / 16.0f);
        if (r.pPolice->nDecoration & litehtml::font_decoration_underline)
            m_pPainter->vTraitHorizontal(float(r.x), float(r.yBase + 1), fL, fE, r.clr);
        if (r.pPolice->nDecoration & litehtml::font_decoration_linethrough)
            m_pPainter->vTraitHorizontal(float(r.x), float(r.yBase - r.pPolice->nHauteurX / 2 - 1), fL, fE, r.clr);
        if (r.pPolice->nDecoration & litehtml::font_decoration_overline)
            m_pPainter->vTraitHorizontal(float(r.x), float(r.yBase - r.pPolice->nAscendante), fL, fE, r.clr);
    }

private:
    static std::string sPremiereFace(const std::string& s) {
        std::string r;
        size_t n = s.find(',');
        r = s.substr(0, n);
        r.erase(std::remove_if(r.begin(), r.end(), [](char c) { return c == '"' || c == '\''; }), r.end());
        size_t a = r.find_first_not_of(" \t"), b = r.find_last_not_of(" \t");
        r = a == std::string::npos ? std::string() : r.substr(a, b - a + 1);
        if (r == "serif")
            r = "Times New Roman";
        else if (r == "sans-serif")
            r = "Arial";
        else if (r == "monospace")
            r = "Courier New";
        if (r.empty()) r = "Times New Roman";
        return r;
    }

    static std::string sNumero(int n, litehtml::list_style_type e) {
        if (n <= 0) n = 1;
        switch (e) {
        case litehtml::list_style_type_lower_alpha:
        case litehtml::list_style_type_lower_latin:
        case litehtml::list_style_type_upper_alpha:
        case litehtml::list_style_type_upper_latin: {
            bool bMaj = e == litehtml::list_style_type_upper_alpha || e == litehtml::list_style_type_upper_latin;
            std::string s;
            for (int64_t k = n; k > 0; k = (k - 1) / 26) s.insert(s.begin(), char((bMaj ? 'A' : 'a') + (k - 1) % 26));
            return s;
        }
        case litehtml::list_style_type_lower_roman:
        case litehtml::list_style_type_upper_roman: {
            if (n >= 4000) return std::to_string(n);
            static const int v[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
            static const char* r[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
            std::string s;
            for (int i = 0; i < 13; ++i)
                while (n >= v[i]) {
                    s += r[i];
                    n -= v[i];
                }
            if (e == litehtml::list_style_type_upper_roman)
                for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
            return s;
        }
        case litehtml::list_style_type_decimal_leading_zero: return (n < 10 ? "0" : "") + std::to_string(n);
        default: return std::to_string(n);
        }
    }

    // A resource: the host resolves it first, else a file below the base folder.
    bool bRessource(const std::string& sNom, std::string& sOctets, size_t nMax) {
        sOctets.clear();
        if (sNom.empty()) return false;
        if (m_pInterface) {
            std::u16string w = sUtf16(pUnicode(), sNom.data(), sNom.size());
            const void* p = nullptr;
            DWORD n = 0;
            if (m_pInterface->bResoutRessource(w.c_str(), &p, &n) && p != nullptr && n <= nMax) {
                sOctets.assign(static_cast<const char*>(p), n);
                return true;
            }
        }
        return qxweb::bLitRessource(m_sDossier, sNom, sOctets, nMax);
    }

    ITVRImage* pImage(const char* src, const char*) {
        if (src == nullptr || *src == 0 || m_pInterface == nullptr) return nullptr;
        std::string sNom = src;
        auto it = m_images.find(sNom);
        if (it != m_images.end()) return it->second;
        if (m_images.size() >= 1024) return nullptr;
        ITVRImage* p = nullptr;
        std::string sOctets;
        if (bRessource(sNom, sOctets, size_t(32) << 20) && !sOctets.empty()) {
            std::u16string w = sUtf16(pUnicode(), sNom.data(), sNom.size());
            p = m_pInterface->pChargeImageMemoire(sOctets.data(), DWORD(sOctets.size()), w.c_str());
        }
        m_images.emplace(sNom, p);
        return p;
    }

    ITVRInterface* m_pInterface;
    ITVRPainter* m_pPainter = nullptr;
    std::string m_sDossier;
    std::unique_ptr<qxweb::CBorneSelecteurs> m_pBorne; // the page's linked sheets go through it
    int m_nLargeur, m_nHauteur;
    int m_nClips = 0;
    stRUN m_run;
    std::map<std::string, ITVRImage*> m_images;
};

class CMoteurLitehtml;
CMoteurLitehtml& moteur();

class CVueLitehtml final : public ITVRVue {
public:
    explicit CVueLitehtml(ITVRInterface* pInterface) : m_pInterface(pInterface) {
        if (m_pInterface) m_pInterface->vAddRef();
        m_contexte.load_master_stylesheet(kFeuilleAgent);
    }
    ~CVueLitehtml() {
        vOublie();
        if (m_pInterface) m_pInterface->vRelease();
    }
    int nGetVersion() override { return 1; }
    LONG vAddRef() override { return ++m_nCompteur; }
    LONG vRelease() override {
        LONG n = --m_nCompteur;
        if (n == 0) delete this;
        return n;
    }

    void vSetTaille(int nLargeur, int nHauteur) override {
        nLargeur = std::clamp(nLargeur, 1, 1000000);
        nHauteur = std::max(nHauteur, 0);
        if (nLargeur != m_nLargeur) m_bRendu = false;
        m_nLargeur = nLargeur;
        m_nHauteur = nHauteur;
        if (m_pConteneur) m_pConteneur->vSetTaille(m_nLargeur, m_nHauteur);
    }

    BOOL bChargeHTML(const WCHAR* pszTexte, int n, const WCHAR* pszURLBase) override {
        vOublie();
        IServicesUnicode* pU = m_pInterface && m_pInterface->pGetUnicodeManager() ? m_pInterface->pGetUnicodeManager()
                                                                                  : pServicesRuntime();
        if (pszTexte == nullptr || pU == nullptr) return FALSE;
        if (n < 0) {
            n = 0;
            while (pszTexte[n] != 0 && n < 0x7FFFFFFF) ++n;
        }
        if (size_t(n) > kTexteMax) return FALSE;
        std::unique_ptr<qxweb::CBorneSelecteurs> pBorne;
        std::string sHTML = sUtf8(pU, pszTexte, n);
        if (std::string sBorne; qxweb::bBorneHTMLBrut(sHTML, sBorne)) sHTML = std::move(sBorne);
        sHTML = sBorneProfondeur(sHTML, pBorne);
        std::string sBase = pszURLBase ? sUtf8(pU, pszURLBase, -1) : std::string();
        m_pConteneur = std::make_unique<CConteneur>(m_pInterface, qxweb::sDossierBase(sBase), m_nLargeur, m_nHauteur);
        m_pConteneur->vSetBorne(std::move(pBorne));
        m_document = litehtml::document::createFromUTF8(sHTML.c_str(), m_pConteneur.get(), &m_contexte);
        if (m_document) vBorneMiseEnPage(m_document->root());
        m_bRendu = false;
        return m_document ? TRUE : FALSE;
    }

    void vPeint(ITVRPainter* pPainter, LONG nGauche, LONG nHaut, LONG nDroite, LONG nBas) override {
        if (!m_document || pPainter == nullptr) return;
        if (!m_bRendu) {
            m_document->render(m_nLargeur);
            m_bRendu = true;
        }
        litehtml::position clip(nGauche, nHaut, int(std::clamp<int64_t>(int64_t(nDroite) - nGauche, 0, INT32_MAX)),
                                int(std::clamp<int64_t>(int64_t(nBas) - nHaut, 0, INT32_MAX)));
        m_pConteneur->vSetPainter(pPainter);
        m_document->draw(reinterpret_cast<litehtml::uint_ptr>(pPainter), 0, 0, &clip);
        m_pConteneur->vFlush();
        m_pConteneur->vFermeClips();
        m_pConteneur->vSetPainter(nullptr);
    }

    // The stand-in fetches nothing: the address is kept and the view shows an empty page.
    BOOL bChargeURL(const WCHAR*) override {
        vOublie();
        return FALSE;
    }

    int nHauteurDocument() { return m_document ? m_document->height() : 0; }

private:
    void vOublie() {
        m_document.reset();
        m_pConteneur.reset();
        m_bRendu = false;
    }

    std::atomic<LONG> m_nCompteur{1};
    ITVRInterface* m_pInterface;
    int m_nLargeur = 800, m_nHauteur = 600;
    litehtml::context m_contexte;
    std::unique_ptr<CConteneur> m_pConteneur;
    litehtml::document::ptr m_document;
    bool m_bRendu = false;
};

class CMoteurLitehtml final : public ITVRMoteur {
public:
    int nGetVersion() override { return 4; }
    // The runtime adds the reference it hands out (a counted registration).
    LONG vAddRef() override { return ++m_nReferences; }
    LONG vRelease() override {
        LONG n = --m_nReferences;
        if (n <= 0) {
            std::lock_guard<std::mutex> verrou(m_mutex);
            if (m_pInterface) m_pInterface->vRelease();
            m_pInterface = nullptr;
        }
        return n;
    }
    void vSetInterface(ITVRInterface* pInterface) override {
        std::lock_guard<std::mutex> verrou(m_mutex);
        if (pInterface) pInterface->vAddRef();
        if (m_pInterface) m_pInterface->vRelease();
        m_pInterface = pInterface;
    }
    ITVRVue* pCreeVue() override {
        std::lock_guard<std::mutex> verrou(m_mutex);
        return new CVueLitehtml(m_pInterface);
    }
    int nReserve6() override { return 0; }
    void vNettoie() override {}
    void vNettoie2() override {}

    int nReferences() const { return m_nReferences.load(); }

private:
    std::atomic<LONG> m_nReferences{0};
    std::mutex m_mutex;
    ITVRInterface* m_pInterface = nullptr;
};

CMoteurLitehtml& moteur() {
    static auto* p = new CMoteurLitehtml; // for the process, as a component the runtime keeps
    return *p;
}

} // namespace

extern "C" QXWEB_API ITVRMoteur* qxweb_MoteurLitehtml() { return &moteur(); }

namespace qxweb {
QXWEB_API int nReferencesMoteurLitehtml() { return moteur().nReferences(); }
} // namespace qxweb
