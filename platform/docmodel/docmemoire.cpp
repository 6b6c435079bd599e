/*
 * Keeps a text document wholly in memory behind the IDoc*MDL interfaces: a page format, then a
 * body of paragraphs and tables whose cells hold further paragraphs and tables. Callers insert
 * through the edition object and the flows, read back through a visitor walk, and can get the
 * whole tree as one canonical string. The parts of one document share a CPartage with the
 * paragraph index, the refusal quotas, the bookmark numbering and the reference counters, so it
 * must be built before the body and destroyed after it. Actions and drawing holders share
 * ownership of the counters, so they can still be released once the document has gone.
 */
#include "platform/docmodel/docmemoire.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/utf.h"

namespace {

// Process-wide, unlike CCompteurs, which belongs to one document. It counts documents, actions and
// drawing holders; paragraphs, tables and flow elements are owned by their document and are not
// counted.
std::atomic<int> gnObjetsVivants{0};

// Shared with the records handed out, which may outlive the document.
struct CCompteurs {
    // Sum of three things still out: live CAction objects, live CPorteDessin objects and text
    // content references not yet given back. It returns to 0 when a caller has released all it was
    // given.
    std::atomic<int> nDonnees{0};
    // Goes up when vRelease is called on a text content that has no reference left. nDonnees stays
    // untouched in that case, so one release too many cannot hide a missing release elsewhere.
    std::atomic<int> nEnTrop{0};
};
using PCompteurs = std::shared_ptr<CCompteurs>;

// Bounds on what one request may build, so that a wrong count from a caller cannot exhaust memory.
constexpr LONG kMaxColonnes = 4096;
// Applies to the rows asked for when a table is created. Rows added later through pAjouteLigne are
// not measured against it.
constexpr LONG kMaxLignesInitiales = 4096;
// Tables inside cells inside tables: the dump and the destruction recurse on this depth.
constexpr int kMaxProfondeur = 64;

// Takes the length from the string object, so a zero character inside the text is kept. The
// overload below, for a bare pointer, stops at the first zero character. Both turn null into an
// empty string.
std::u16string sDepuis(const CXYString<char16_t>* ps) {
    if (ps == nullptr) return {};
    return std::u16string(ps->psz(), size_t(ps->nLongueur()));
}
std::u16string sDepuis(const char16_t* psz) { return psz != nullptr ? std::u16string(psz) : std::u16string(); }
// Writes into the caller's string object and does nothing when it is null, so getters can pass
// their argument straight through.
void vVers(CXYString<char16_t>* ps, const std::u16string& s) {
    if (ps == nullptr) return;
    if (s.empty())
        ps->vVide();
    else
        ps->nAffecteN(s.data(), int(s.size()));
}

// ---------------------------------------------------------------------------------------------
// Canonical text.

void vAjouteCite(std::string& s, const std::u16string& w) {
    char a[16];
    s += '"';
    for (size_t i = 0; i < w.size();) {
        // The loop header has no step of its own: this call moves i past the character it read, by
        // one unit or by two for a surrogate pair.
        const char32_t c = qxutf::cLitUtf16(w.data(), w.size(), i);
        if (c == '"' || c == '\\') {
            s += '\\';
            s += char(c);
        } else if (c == '\n') {
            s += "\\n";
        } else if (c == '\r') {
            s += "\\r";
        } else if (c == '\t') {
            s += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            std::snprintf(a, sizeof a, "\\x%02X", unsigned(c));
            s += a;
        } else if (qxutf::bSurrogate(c)) { // lone surrogate
            std::snprintf(a, sizeof a, "\\u%04X", unsigned(c));
            s += a;
        } else {
            qxutf::vAjouteUtf8(s, c);
        }
    }
    s += '"';
}

// Fixed width with leading zeros, so colours line up and compare as text: 0xFF80 gives 0000FF80.
std::string sHex8(DWORD dw) {
    char a[16];
    std::snprintf(a, sizeof a, "%08X", unsigned(dw));
    return a;
}
std::string sReel(double d) {
    char a[32];
    // %g keeps six significant digits, which hides the noise of a float widened to double: 1.15f
    // is stored as about 1.14999998 and still prints 1.15. Values that differ only beyond the
    // sixth digit print alike.
    std::snprintf(a, sizeof a, "%g", d);
    return a;
}

// Appends " name=value" pairs to a string it only refers to, so that string must outlive it. An
// empty optional writes nothing, which separates a property never set from one set to its default:
// vSetGras(0) gives " gras=0", while no call gives no text, though bGetGras returns 0 in both
// cases.
class CAttributs {
public:
    explicit CAttributs(std::string& s) : m_s(s) {}
    void vEntier(const char* pszNom, const std::optional<LONG>& n) {
        if (n) vCle(pszNom) += std::to_string(*n);
    }
    void vCouleur(const char* pszNom, const std::optional<DWORD>& dw) {
        if (dw) vCle(pszNom) += sHex8(*dw);
    }
    void vReel(const char* pszNom, const std::optional<double>& d) {
        if (d) vCle(pszNom) += sReel(*d);
    }
    void vTexte(const char* pszNom, const std::optional<std::u16string>& w) {
        if (w) vAjouteCite(vCle(pszNom), *w);
    }
    // Writes the key and returns the whole output string, not a separate value, so whatever the
    // caller appends next becomes the value. Nothing else may be written to the string in between.
    std::string& vCle(const char* pszNom) {
        m_s += ' ';
        m_s += pszNom;
        m_s += '=';
        return m_s;
    }

private:
    std::string& m_s;
};

// Two spaces per level, so level 3 gives six. The level must not be negative, since the product is
// computed as an unsigned size.
void vIndente(std::string& s, int nNiveau) { s.append(size_t(nNiveau) * 2, ' '); }

// ---------------------------------------------------------------------------------------------
// Handed-out records.

class CAction final : public CImplAddRefRelease<IDocActionMDL> {
public:
    explicit CAction(PCompteurs p) : m_p(std::move(p)) {
        ++m_p->nDonnees;
        ++gnObjetsVivants;
    }
    ~CAction() override {
        --m_p->nDonnees;
        --gnObjetsVivants;
    }

private:
    PCompteurs m_p;
};

// ---------------------------------------------------------------------------------------------
// Borders, fills and formats.

class CBordure final : public IDocBordureMDL {
public:
    LONG nGetVersion() override { return 3; }
    LONG nGetStyle() override { return m_nStyle.value_or(0); }
    void dwGetCouleur(DWORD* pdw) override {
        if (pdw != nullptr) *pdw = m_dwCouleur.value_or(COULEUR_AUCUNE_DOC);
    }
    LONG nGetEpaisseur() override { return m_nEpaisseur.value_or(0); }
    void vSetStyle(LONG n) override { m_nStyle = n; }
    void vSetCouleur(const DWORD* pdw) override {
        if (pdw != nullptr) m_dwCouleur = *pdw;
    }
    void vSetEpaisseur(LONG n) override { m_nEpaisseur = n; }

    bool bModifiee() const { return m_nStyle || m_dwCouleur || m_nEpaisseur; }
    // Joins the set properties with commas under one key: style 1 and thickness 8 without a colour
    // give " bordure-haut=style:1,epaisseur:8". An untouched border leaves no trace, not even its
    // key.
    void vDump(std::string& s, const char* pszNom) const {
        if (!bModifiee()) return;
        std::string sVal;
        // The comma depends on whether sVal already holds something, so the first part never gets
        // one, whichever property it is.
        auto vPart = [&sVal](const char* psz, const std::string& v) {
            if (!sVal.empty()) sVal += ',';
            sVal += psz;
            sVal += ':';
            sVal += v;
        };
        if (m_nStyle) vPart("style", std::to_string(*m_nStyle));
        if (m_dwCouleur) vPart("couleur", sHex8(*m_dwCouleur));
        if (m_nEpaisseur) vPart("epaisseur", std::to_string(*m_nEpaisseur));
        CAttributs(s).vCle(pszNom) += sVal;
    }

private:
    std::optional<LONG> m_nStyle;
    std::optional<DWORD> m_dwCouleur;
    std::optional<LONG> m_nEpaisseur;
};

class CRemplissage final : public IDocRemplissageMDL {
public:
    LONG nGetVersion() override { return 3; }
    LONG nGetType() override { return m_nType.value_or(0); }
    // No setter stores a pattern colour, so the answer is the "none" value whatever the fill type
    // is.
    void dwGetCouleurMotif(DWORD* pdw) override {
        if (pdw != nullptr) *pdw = COULEUR_AUCUNE_DOC;
    }
    void dwGetCouleur(DWORD* pdw) override {
        if (pdw != nullptr) *pdw = m_dwCouleur.value_or(COULEUR_AUCUNE_DOC);
    }
    void vSetCouleur(const DWORD* pdw) override {
        if (pdw != nullptr) m_dwCouleur = *pdw;
    }
    void vSetType(LONG n) override { m_nType = n; }

    void vDump(std::string& s) const {
        if (!m_nType && !m_dwCouleur) return;
        // r is the output string itself, so the key is already written here. That is why the case
        // with neither property set has to return before this line.
        std::string& r = CAttributs(s).vCle("remplissage");
        if (m_nType) r += "type:" + std::to_string(*m_nType);
        if (m_nType && m_dwCouleur) r += ',';
        if (m_dwCouleur) r += "couleur:" + sHex8(*m_dwCouleur);
    }

private:
    std::optional<LONG> m_nType;
    std::optional<DWORD> m_dwCouleur;
};

// Borders and fill of a paragraph, table or cell: always there, dumped once changed.
struct CBorduresEtFond {
    // Index 0 is top, 1 bottom, 2 left and 3 right, the order of kNoms in vDump. Another order in
    // one of the two places would dump a border under the wrong side.
    CBordure tabBordures[4];
    CRemplissage clRemplissage;

    // Gives null for a side outside 0 to 3. The pointer goes into this object and stays valid as
    // long as the format that holds it.
    IDocBordureMDL* pBordure(LONG nCote) { return nCote >= 0 && nCote < 4 ? &tabBordures[nCote] : nullptr; }
    void vDump(std::string& s) const {
        static const char* const kNoms[4] = {"bordure-haut", "bordure-bas", "bordure-gauche", "bordure-droite"};
        for (int i = 0; i < 4; ++i) tabBordures[i].vDump(s, kNoms[i]);
        clRemplissage.vDump(s);
    }
};

// Character format of one flow element. Setters act at once on the stored optionals; there is no
// pending state for pAppliqueFormat to commit. A null colour pointer leaves the colour as it was,
// whereas a null font or style name stores an empty string.
class CFormatTexte final : public IDocFormatTexteMDL {
public:
    LONG nGetVersion() override { return 4; }
    void sGetNomPolice(CXYString<char16_t>* ps) override { vVers(ps, m_sPolice.value_or(std::u16string())); }
    void vSetNomPolice(const char16_t* psz) override { m_sPolice = sDepuis(psz); }
    // An unset size reads as 10, but the dump shows "taille" only after a call to vSetTaille, even
    // one that sets 10.
    double dGetTaille() override { return m_dTaille.value_or(10.0); }
    void vSetTaille(double d) override { m_dTaille = d; }
    BOOL bGetGras() override { return m_bGras.value_or(0); }
    void vSetGras(BOOL b) override { m_bGras = b; }
    BOOL bGetItalique() override { return m_bItalique.value_or(0); }
    void vSetItalique(BOOL b) override { m_bItalique = b; }
    LONG nGetSoulignement() override { return m_nSoulignement.value_or(SOULIGNEMENT_AUCUN_DOC); }
    void vSetSoulignement(LONG n) override { m_nSoulignement = n; }
    void dwGetCouleur(DWORD* pdw) override { vLit(pdw, m_dwCouleur, COULEUR_AUTO_DOC); }
    void vSetCouleur(const DWORD* pdw) override { vEcrit(pdw, m_dwCouleur); }
    // This colour is kept apart from m_dwCouleur: writing one neither changes nor clears the
    // other, and the dump shows them under separate keys.
    void dwGetCouleurOuAuto(DWORD* pdw) override { vLit(pdw, m_dwCouleurOuAuto, COULEUR_AUTO_DOC); }
    void vSetCouleurOuAuto(const DWORD* pdw) override { vEcrit(pdw, m_dwCouleurOuAuto); }
    void dwGetCouleurFond(DWORD* pdw) override { vLit(pdw, m_dwCouleurFond, COULEUR_AUCUNE_DOC); }
    void vSetCouleurFond(const DWORD* pdw) override { vEcrit(pdw, m_dwCouleurFond); }
    LONG nGetPositionVerticale() override { return m_nPosition.value_or(0); }
    void vSetPositionVerticale(LONG n) override { m_nPosition = n; }
    BOOL bGetBarre() override { return m_bBarre.value_or(0); }
    void vSetBarre(BOOL b) override { m_bBarre = b; }
    void sGetNomStyle(CXYString<char16_t>* ps, LONG) override { vVers(ps, m_sStyle.value_or(std::u16string())); }
    void vSetNomStyle(const char16_t* psz) override { m_sStyle = sDepuis(psz); }
    // An empty name counts as no font here, although the dump still shows police="" because the
    // setter was called.
    BOOL bAvecNomPolice() override { return m_sPolice && !m_sPolice->empty() ? TRUE : FALSE; }

    void vDump(std::string& s) const {
        CAttributs a(s);
        a.vTexte("police", m_sPolice);
        a.vReel("taille", m_dTaille);
        a.vEntier("gras", m_bGras);
        a.vEntier("italique", m_bItalique);
        a.vEntier("soulignement", m_nSoulignement);
        a.vEntier("barre", m_bBarre);
        a.vCouleur("couleur", m_dwCouleur);
        a.vCouleur("couleur-auto", m_dwCouleurOuAuto);
        a.vCouleur("couleur-fond", m_dwCouleurFond);
        a.vEntier("position", m_nPosition);
        a.vTexte("style", m_sStyle);
    }

private:
    static void vLit(DWORD* pdw, const std::optional<DWORD>& o, DWORD dwDefaut) {
        if (pdw != nullptr) *pdw = o.value_or(dwDefaut);
    }
    static void vEcrit(const DWORD* pdw, std::optional<DWORD>& o) {
        if (pdw != nullptr) o = *pdw;
    }

    std::optional<std::u16string> m_sPolice;
    std::optional<double> m_dTaille;
    std::optional<BOOL> m_bGras, m_bItalique, m_bBarre;
    std::optional<LONG> m_nSoulignement, m_nPosition;
    std::optional<DWORD> m_dwCouleur, m_dwCouleurOuAuto, m_dwCouleurFond;
    std::optional<std::u16string> m_sStyle;
};

class CFormatParagraphe final : public IDocFormatParagrapheMDL {
public:
    IDocBordureMDL* pGetBordure(LONG nCote) override { return m_bf.pBordure(nCote); }
    IDocRemplissageMDL* pGetRemplissage() override { return &m_bf.clRemplissage; }
    // The "Finale" getters return the same objects as the plain ones. Nothing is inherited from
    // styles in this model, so what was set is also the final value, and a write through either
    // getter is seen by both.
    IDocBordureMDL* pGetBordureFinale(LONG nCote) override { return m_bf.pBordure(nCote); }
    IDocRemplissageMDL* pGetRemplissageFinal() override { return &m_bf.clRemplissage; }
    LONG nGetAlignement() override { return m_nAlignement.value_or(ALIGNEMENT_GAUCHE_DOC); }
    void vSetAlignement(LONG n) override { m_nAlignement = n; }
    LONG nGetRetraitGauche() override { return m_nRetraitGauche.value_or(0); }
    void vSetRetraitGauche(LONG n) override { m_nRetraitGauche = n; }
    LONG nGetTypeFormat() override { return TYPE_FORMAT_PARAGRAPHE_DOC; }
    LONG nGetRetraitPremiereLigne() override { return m_nPremiere.value_or(0); }
    void vSetRetraitPremiereLigne(LONG n) override { m_nPremiere = n; }
    LONG nGetRetraitDroit() override { return m_nRetraitDroit.value_or(0); }
    void vSetRetraitDroit(LONG n) override { m_nRetraitDroit = n; }
    LONG nGetEspaceAvant() override { return m_nAvant.value_or(0); }
    void vSetEspaceAvant(LONG n) override { m_nAvant = n; }
    LONG nGetEspaceApres() override { return m_nApres.value_or(0); }
    void vSetEspaceApres(LONG n) override { m_nApres = n; }
    LONG nGetTypeInterligne() override { return m_nTypeInterligne.value_or(INTERLIGNE_AUCUN_DOC); }
    void vSetTypeInterligne(LONG n) override { m_nTypeInterligne = n; }
    LONG nGetInterligne() override { return m_nInterligne.value_or(0); }
    void vSetInterligne(LONG n) override { m_nInterligne = n; }
    float dGetInterligneMultiple() override { return float(m_dMultiple.value_or(0.0)); }
    // Kept as a double so that the dump can share vReel with the font size. The getter narrows it
    // back to the float that was given.
    void vSetInterligneMultiple(float d) override { m_dMultiple = double(d); }
    LONG nGetNumerotation() override { return 0; }
    void sGetNomStyle(CXYString<char16_t>* ps) override { vVers(ps, m_sStyle.value_or(std::u16string())); }
    void vSetNomStyle(const char16_t* psz) override { m_sStyle = sDepuis(psz); }

    void vDump(std::string& s) const {
        CAttributs a(s);
        a.vEntier("alignement", m_nAlignement);
        a.vEntier("retrait-gauche", m_nRetraitGauche);
        a.vEntier("retrait-premiere", m_nPremiere);
        a.vEntier("retrait-droit", m_nRetraitDroit);
        a.vEntier("espace-avant", m_nAvant);
        a.vEntier("espace-apres", m_nApres);
        a.vEntier("interligne-type", m_nTypeInterligne);
        a.vEntier("interligne", m_nInterligne);
        a.vReel("interligne-multiple", m_dMultiple);
        a.vTexte("style", m_sStyle);
        m_bf.vDump(s);
    }

private:
    CBorduresEtFond m_bf;
    std::optional<LONG> m_nAlignement, m_nRetraitGauche, m_nPremiere, m_nRetraitDroit, m_nAvant, m_nApres;
    std::optional<LONG> m_nTypeInterligne, m_nInterligne;
    std::optional<double> m_dMultiple;
    std::optional<std::u16string> m_sStyle;
};

class CFormatTableau final : public IDocFormatTableauMDL {
public:
    IDocBordureMDL* pGetBordure(LONG nCote) override { return m_bf.pBordure(nCote); }
    IDocRemplissageMDL* pGetRemplissage() override { return &m_bf.clRemplissage; }
    IDocBordureMDL* pGetBordureFinale(LONG nCote) override { return m_bf.pBordure(nCote); }
    IDocRemplissageMDL* pGetRemplissageFinal() override { return &m_bf.clRemplissage; }
    LONG nGetAlignement() override { return m_nAlignement.value_or(ALIGNEMENT_GAUCHE_DOC); }
    void vSetAlignement(LONG n) override { m_nAlignement = n; }
    LONG nGetRetraitGauche() override { return m_nRetraitGauche.value_or(0); }
    void vSetRetraitGauche(LONG n) override { m_nRetraitGauche = n; }
    LONG nGetTypeFormat() override { return TYPE_FORMAT_TABLEAU_DOC; }
    void sGetNomStyle(CXYString<char16_t>* ps) override { vVers(ps, m_sStyle.value_or(std::u16string())); }
    void vSetNomStyle(const char16_t* psz) override { m_sStyle = sDepuis(psz); }
    void vSetLargeurColonne(LONG nColonne, LONG nLargeur) override {
        // A column outside the table is ignored without a trace. With 3 columns, indexes 0 to 2
        // are stored and 3 is dropped; setting the same column twice keeps the last width.
        if (nColonne >= 0 && nColonne < m_nColonnes) m_mapLargeurs[nColonne] = nLargeur;
    }

    explicit CFormatTableau(LONG nColonnes) : m_nColonnes(nColonnes) {}
    void vDump(std::string& s) const {
        CAttributs a(s);
        if (!m_mapLargeurs.empty()) {
            std::string& r = a.vCle("largeurs");
            bool bPremier = true;
            // The map is ordered by column, so the text does not depend on the order of the calls:
            // setting column 2 to 3000 and then column 0 to 5000 gives largeurs=0:5000,2:3000.
            for (const auto& [n, l] : m_mapLargeurs) {
                if (!bPremier) r += ',';
                bPremier = false;
                r += std::to_string(n) + ':' + std::to_string(l);
            }
        }
        a.vEntier("alignement", m_nAlignement);
        a.vEntier("retrait-gauche", m_nRetraitGauche);
        a.vTexte("style", m_sStyle);
        m_bf.vDump(s);
    }

private:
    LONG m_nColonnes;
    CBorduresEtFond m_bf;
    std::map<LONG, LONG> m_mapLargeurs;
    std::optional<LONG> m_nAlignement, m_nRetraitGauche;
    std::optional<std::u16string> m_sStyle;
};

class CFormatLigne final : public IDocFormatLigneTableauMDL {
public:
    LONG nGetVersion() override { return 1; }
    LONG nGetRegleHauteur() override { return m_nRegle.value_or(HAUTEUR_AUTO_DOC); }
    void vSetRegleHauteur(LONG n) override { m_nRegle = n; }
    LONG nGetHauteur() override { return m_nHauteur.value_or(0); }
    void vSetHauteur(LONG n) override { m_nHauteur = n; }

    void vDump(std::string& s) const {
        CAttributs a(s);
        a.vEntier("regle-hauteur", m_nRegle);
        a.vEntier("hauteur", m_nHauteur);
    }

private:
    std::optional<LONG> m_nRegle, m_nHauteur;
};

class CFormatCellule final : public IDocFormatCelluleTableauMDL {
public:
    // The version is fixed when the cell is created, from CPartage::nVersionCellule. Changing that
    // value later affects new cells only.
    explicit CFormatCellule(LONG nVersion) : m_nVersion(nVersion) {}
    IDocBordureMDL* pGetBordure(LONG nCote) override { return m_bf.pBordure(nCote); }
    IDocRemplissageMDL* pGetRemplissage() override { return &m_bf.clRemplissage; }
    IDocBordureMDL* pGetBordureFinale(LONG nCote) override { return m_bf.pBordure(nCote); }
    IDocRemplissageMDL* pGetRemplissageFinal() override { return &m_bf.clRemplissage; }
    LONG nGetVersion() override { return m_nVersion; }
    LONG nGetTypeLargeur() override { return m_nTypeLargeur.value_or(0); }
    void vSetTypeLargeur(LONG n) override { m_nTypeLargeur = n; }
    LONG nGetLargeur() override { return m_nLargeur.value_or(0); }
    void vSetLargeur(LONG n) override { m_nLargeur = n; }
    double dGetLargeurRelative() override { return 0.0; }
    // Margins are indexed left, right, top, bottom. This is not the order of the borders, which
    // starts with top and bottom, so the two index sets must not be mixed.
    LONG nGetMargeGauche() override { return m_nMarges[0].value_or(0); }
    LONG nGetMargeDroite() override { return m_nMarges[1].value_or(0); }
    LONG nGetMargeHaut() override { return m_nMarges[2].value_or(0); }
    LONG nGetMargeBas() override { return m_nMarges[3].value_or(0); }
    LONG nGetAlignementVertical() override { return m_nAlignement.value_or(0); }
    void vSetMargeGauche(LONG n) override { m_nMarges[0] = n; }
    void vSetMargeDroite(LONG n) override { m_nMarges[1] = n; }
    void vSetMargeHaut(LONG n) override { m_nMarges[2] = n; }
    void vSetMargeBas(LONG n) override { m_nMarges[3] = n; }
    void vSetAlignementVertical(LONG n) override { m_nAlignement = n; }

    void vDump(std::string& s) const {
        CAttributs a(s);
        a.vEntier("type-largeur", m_nTypeLargeur);
        a.vEntier("largeur", m_nLargeur);
        a.vEntier("marge-gauche", m_nMarges[0]);
        a.vEntier("marge-droite", m_nMarges[1]);
        a.vEntier("marge-haut", m_nMarges[2]);
        a.vEntier("marge-bas", m_nMarges[3]);
        a.vEntier("alignement-vertical", m_nAlignement);
        m_bf.vDump(s);
    }

private:
    LONG m_nVersion;
    CBorduresEtFond m_bf;
    std::optional<LONG> m_nTypeLargeur, m_nLargeur, m_nMarges[4], m_nAlignement;
};

// Unlike the other formats, it always has concrete values, so the page line is written in full in
// each dump, changed or not.
class CFormatPage final : public IDocFormatPageMDL {
public:
    LONG nGetVersion() override { return 1; }
    void vGetTaillePapier(SIZE* p) override {
        if (p != nullptr) *p = m_stTaille;
    }
    void vSetTaillePapier(const SIZE* p) override {
        if (p != nullptr) m_stTaille = *p;
    }
    void vGetMarges(RECT* p) override {
        if (p != nullptr) *p = m_stMarges;
    }
    void vSetMarges(const RECT* p) override {
        if (p != nullptr) m_stMarges = *p;
    }

    void vDump(std::string& s) const {
        s += "page largeur=" + std::to_string(m_stTaille.cx) + " hauteur=" + std::to_string(m_stTaille.cy) +
             " gauche=" + std::to_string(m_stMarges.left) + " haut=" + std::to_string(m_stMarges.top) +
             " droite=" + std::to_string(m_stMarges.right) + " bas=" + std::to_string(m_stMarges.bottom) + "\n";
    }

private:
    // A4 with 2.5 cm margins until told otherwise.
    SIZE m_stTaille{210000, 297000};
    // The unit is a thousandth of a millimetre: 25000 is 25 mm, and the 210000 above is the 210 mm
    // width of A4. The order is left, top, right, bottom.
    RECT m_stMarges{25000, 25000, 25000, 25000};
};

// ---------------------------------------------------------------------------------------------
// Flow elements.

enum class eGenre { Texte, Tabulation, SautLigne, SautPage, DebutSignet, FinSignet };

// One node of a flow: text, tab, break or bookmark end point. Which kind it is never changes after
// construction. m_clContenu keeps a pointer back to the element, so an element must stay at one
// address; CFlux holds it by unique_ptr, and its vector moves only the pointers.
class CElement final : public IDocElementFluxTexteMDL {
public:
    CElement(eGenre e, PCompteurs p) : m_eGenre(e), m_clContenu(this, std::move(p)) {}

    LONG nGetVersion() override { return 1; }
    // Bookmark marks answer null, so a reader that goes through this method skips them instead of
    // taking the bookmark's name for text.
    IDocElementFluxTexteMDL* pGetElementTexte() override { return bSigne() ? nullptr : this; }
    IDocDessinMDL* pGetDessin() override { return nullptr; }
    IDocFormatTexteMDL* pGetFormat() override { return &m_clFormat; }
    LONG nGetTypeTexte() override {
        switch (m_eGenre) {
        case eGenre::Tabulation: return TYPE_TEXTE_TABULATION;
        case eGenre::SautLigne: return TYPE_TEXTE_SAUT_LIGNE;
        case eGenre::SautPage: return TYPE_TEXTE_SAUT_PAGE;
        // Reached for plain text and also for the two bookmark kinds, which have no text type of
        // their own.
        default: return TYPE_TEXTE_RUN;
        }
    }
    void sGetTexte(CXYString<char16_t>* ps) override { vVers(ps, m_sTexte); }
    // Only plain text has content that can be replaced. Tabs, breaks and bookmarks return null.
    IDocContenuTexteMDL* pGetContenuTexte() override { return m_eGenre == eGenre::Texte ? &m_clContenu : nullptr; }
    WCHAR nGetCaractereSymbole() override { return 0; }
    void sGetPoliceSymbole(CXYString<char16_t>* ps) override { vVers(ps, {}); }

    bool bSigne() const { return m_eGenre == eGenre::DebutSignet || m_eGenre == eGenre::FinSignet; }
    void vSetSigne(LONG nId, std::u16string sNom) {
        m_nSigne = nId;
        m_sTexte = std::move(sNom);
    }

    void vDump(std::string& s) const {
        switch (m_eGenre) {
        case eGenre::Texte:
            s += "texte ";
            vAjouteCite(s, m_sTexte);
            break;
        case eGenre::Tabulation: s += "tab"; break;
        case eGenre::SautLigne: s += "saut-ligne"; break;
        case eGenre::SautPage: s += "saut-page"; break;
        case eGenre::DebutSignet:
            s += "signet-debut " + std::to_string(m_nSigne) + " ";
            vAjouteCite(s, m_sTexte);
            // Bookmark marks return before the format is written: their format object exists but
            // never appears in the dump. A start shows its name, an end only its number.
            return;
        case eGenre::FinSignet: s += "signet-fin " + std::to_string(m_nSigne); return;
        }
        m_clFormat.vDump(s);
    }

private:
    // Counted access to the text of one element. It is a member of that element, so releasing the
    // last reference frees nothing; the count only serves to check that callers give back what
    // they take. References still held when the element is destroyed stay in nDonnees.
    class CContenu final : public IDocContenuTexteMDL {
    public:
        CContenu(CElement* p, PCompteurs pc) : m_pElement(p), m_pCompteurs(std::move(pc)) {}
        IDocContenuTexteMDL* pAjouteReference() override {
            ++m_nReferences;
            ++m_pCompteurs->nDonnees;
            return this;
        }
        LONG vRelease() override {
            // Taking two references and releasing three times returns 1, 0 and 0, with the third
            // release counted in nEnTrop. The early return keeps m_nReferences from going below
            // zero.
            if (m_nReferences == 0) {
                ++m_pCompteurs->nEnTrop;
                return 0;
            }
            --m_pCompteurs->nDonnees;
            return --m_nReferences;
        }
        // Replaces the whole text at once; null empties it. It does not require a reference to be
        // held. The returned action is counted in nDonnees until it is destroyed.
        IDocActionMDL* pSetTexte(const CXYString<char16_t>* ps) override {
            m_pElement->m_sTexte = sDepuis(ps);
            return new CAction(m_pCompteurs);
        }

    private:
        CElement* m_pElement;
        PCompteurs m_pCompteurs;
        LONG m_nReferences = 0;
    };

    eGenre m_eGenre;
    std::u16string m_sTexte; // the text, or a bookmark's name
    LONG m_nSigne = 0;
    CFormatTexte m_clFormat;
    CContenu m_clContenu;
};

class CImage final : public IDocImageMDL {
public:
    explicit CImage(const std::vector<BYTE>& tab) : m_tab(tab) {}
    LONG nGetVersion() override { return 4; }
    void vGetDonnees(CXYBuffer* p) override {
        if (p == nullptr) return;
        if (m_tab.empty())
            p->vVide();
        else
            p->nAffecte(m_tab.data(), int(m_tab.size()));
    }

private:
    // Refers to the drawing's bytes without copying them. The image is built on the stack for one
    // visitor call, so the visitor must take the data during the call and not keep the image
    // pointer.
    const std::vector<BYTE>& m_tab;
};

class CDessin final : public IDocDessinMDL {
public:
    LONG nGetVersion() override { return 1; }
    IDocElementFluxTexteMDL* pGetElementTexte() override { return nullptr; }
    IDocDessinMDL* pGetDessin() override { return this; }
    LONG nGetLargeur() override { return m_nLargeur.value_or(0); }
    LONG nGetHauteur() override { return m_nHauteur.value_or(0); }
    LONG nGetTypeDessin() override { return 0; }
    LONG nGetAlignementHorizontal() override { return 0; }
    LONG nAccepteVisiteurDessin(IVisiteurDessinMDL* pVisiteur) override {
        if (pVisiteur == nullptr) return 0;
        CImage clImage(m_tabDonnees);
        return pVisiteur->nVisiteImage(&clImage);
    }
    void vSetLargeur(LONG n) override { m_nLargeur = n; }
    void vSetHauteur(LONG n) override { m_nHauteur = n; }
    void vSetDonnees(const CXYBuffer* p) override {
        m_tabDonnees.clear();
        if (p != nullptr && p->pDonnees() != nullptr) m_tabDonnees.assign(p->pDonnees(), p->pDonnees() + p->nTaille());
    }

    // A copy of any drawing, read through its interface.
    void vCopie(IDocDessinMDL* p) {
        // Sizes are read through getters, so a size never set in the source becomes an explicit 0
        // in the copy. The dump prints 0 in both cases.
        m_nLargeur = p->nGetLargeur();
        m_nHauteur = p->nGetHauteur();
        struct CCollecte final : IVisiteurDessinMDL {
            std::vector<BYTE>* pTab;
            LONG nVisiteImage(IDocImageMDL* pImage) override {
                CXYBuffer cl;
                if (pImage != nullptr) pImage->vGetDonnees(&cl);
                if (cl.pDonnees() != nullptr) pTab->assign(cl.pDonnees(), cl.pDonnees() + cl.nTaille());
                // One image is enough, so the walk is told to stop. If the source offers no image
                // or no data, the byte vector stays as it was, which for the fresh drawing made by
                // bInsereDessin means empty.
                return VISITE_ARRETE;
            }
        } clCollecte;
        clCollecte.pTab = &m_tabDonnees;
        p->nAccepteVisiteurDessin(&clCollecte);
    }
    void vDump(std::string& s) const {
        s += "dessin largeur=" + std::to_string(m_nLargeur.value_or(0)) +
             " hauteur=" + std::to_string(m_nHauteur.value_or(0)) + " octets=" + std::to_string(m_tabDonnees.size());
    }

private:
    std::optional<LONG> m_nLargeur, m_nHauteur;
    std::vector<BYTE> m_tabDonnees;
};

// Owns a drawing while the caller fills it in, before it is placed in a flow. pGetDessin points
// inside this object, so that pointer dies with it. bInsereDessin takes a copy, so the holder can
// be released right after the insertion.
class CPorteDessin final : public CImplAddRefRelease<IDocPorteDessinMDL> {
public:
    explicit CPorteDessin(PCompteurs p) : m_p(std::move(p)) {
        ++m_p->nDonnees;
        ++gnObjetsVivants;
    }
    ~CPorteDessin() override {
        --m_p->nDonnees;
        --gnObjetsVivants;
    }
    LONG nGetVersion() override { return 1; }
    IDocDessinMDL* pGetDessin() override { return &m_clDessin; }

private:
    PCompteurs m_p;
    CDessin m_clDessin;
};

// ---------------------------------------------------------------------------------------------
// Paragraphs, tables and the document.

class CParagraphe;
class CTableau;

// What every part of one document shares.
struct CPartage {
    PCompteurs pCompteurs = std::make_shared<CCompteurs>();
    // -1 means no limit; 0 or more is the number of requests still granted.
    int nParagraphesPermis = -1;
    int nTableauxPermis = -1;
    LONG nVersionCellule = 3;
    // Numbering starts at 1 because bInsereDebutSignet reports 0 when it fails. It is shared by
    // the whole document, so two flows never hand out the same number.
    LONG nProchainSigne = 1;
    // Registers each paragraph of the body and of all cells. Lookup compares addresses and never
    // reads through the pointer it is given, so a paragraph of another document is simply not
    // found. CConteneur adds and removes the entries.
    std::unordered_map<const IDocParagrapheMDL*, CParagraphe*> mapParagraphes;

    // One more request of a kind that can be refused.
    static bool bPermis(int& n) {
        // Starting from 2, two calls succeed and bring n to 0, and later calls fail without
        // changing it. A negative n is never decremented, so "no limit" stays so.
        if (n < 0) return true;
        if (n == 0) return false;
        --n;
        return true;
    }
};

// A sequence of paragraphs and tables: the body, or a cell.
class CConteneur {
public:
    // Exactly one of the two pointers is set. The walk and the dump test pParagraphe and otherwise
    // use pTableau without a check, so an empty block must never be inserted.
    struct stBloc {
        std::unique_ptr<CParagraphe> pParagraphe;
        std::unique_ptr<CTableau> pTableau;
    };
    CConteneur(CPartage* p, int nProfondeur) : m_pEtat(p), m_nProfondeur(nProfondeur) {}
    // Defined further down, where CParagraphe and CTableau are complete, because destroying the
    // blocks needs their full definitions.
    ~CConteneur();

    CParagraphe* pInsereParagraphe(size_t nPosition);
    CTableau* pInsereTableau(size_t nPosition, LONG nColonnes, LONG nLignes);
    // Position of a block, the end for null; the last blocks are the likeliest, so the search
    // starts there.
    size_t nPosition(const void* pBloc) const;
    size_t nFin() const { return m_tabBlocs.size(); }
    LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur);
    void vDump(std::string& s, int nNiveau) const;
    CParagraphe* pPremierParagraphe() const;
    int nProfondeur() const { return m_nProfondeur; }

private:
    CPartage* m_pEtat;
    int m_nProfondeur;
    std::vector<stBloc> m_tabBlocs;
};

// The content of one paragraph as a flat list of nodes. All insertions take the element to insert
// after and find their place through nPlace; null means the start. An anchor that is not in this
// flow makes the insertion fail with nothing changed.
class CFlux final : public IDocFluxMDL {
public:
    explicit CFlux(CPartage* p) : m_pEtat(p) {}

    LONG nGetVersion() override { return 1; }
    BOOL bInsereTexte(IDocElementFluxBase* pApres, IDocElementFluxTexteMDL** pp) override {
        if (pp != nullptr) *pp = nullptr;
        CElement* p = pInsere(pApres, eGenre::Texte);
        if (pp != nullptr) *pp = p;
        return p != nullptr;
    }
    BOOL bInsereTabulation(IDocElementFluxBase* pApres, IDocElementFluxBase** pp) override {
        return bRend(pInsere(pApres, eGenre::Tabulation), pp);
    }
    // Formats are written directly into the elements, so nothing is left to apply. The call only
    // hands out a counted action to be released.
    IDocActionMDL* pAppliqueFormat() override { return new CAction(m_pEtat->pCompteurs); }
    BOOL bInsereSautLigne(IDocElementFluxBase* pApres, IDocElementFluxBase** pp) override {
        return bRend(pInsere(pApres, eGenre::SautLigne), pp);
    }
    BOOL bInsereSautPage(IDocElementFluxBase* pApres, IDocElementFluxBase** pp) override {
        return bRend(pInsere(pApres, eGenre::SautPage), pp);
    }
    BOOL bInsereDessin(IDocElementFluxBase* pApres, IDocDessinMDL* pDessin) override {
        if (pDessin == nullptr) return FALSE;
        // The place is found before the copy is made, so an unknown anchor costs nothing. As
        // nPlace skips drawings already there, two drawings inserted after the same element keep
        // the order of the calls.
        const size_t n = nPlace(pApres);
        if (n == kAbsent) return FALSE;
        stNoeud st;
        st.pDessin = std::make_unique<CDessin>();
        st.pDessin->vCopie(pDessin);
        m_tabNoeuds.insert(m_tabNoeuds.begin() + std::ptrdiff_t(n), std::move(st));
        return TRUE;
    }
    IDocPorteDessinMDL* pCreeDessin() override { return new CPorteDessin(m_pEtat->pCompteurs); }
    BOOL bInsereDebutSignet(IDocTexteMDL*, IDocElementFluxBase* pApres, const CXYString<char16_t>* psNom,
                            LONG* pnIdentifiant, IDocElementFluxBase** pp) override {
        if (pnIdentifiant != nullptr) *pnIdentifiant = 0;
        CElement* p = pInsere(pApres, eGenre::DebutSignet);
        if (p == nullptr) return bRend(nullptr, pp);
        // The number is taken only after the insertion succeeded, so a refused bookmark leaves no
        // gap in the numbering.
        const LONG nId = m_pEtat->nProchainSigne++;
        p->vSetSigne(nId, sDepuis(psNom));
        if (pnIdentifiant != nullptr) *pnIdentifiant = nId;
        return bRend(p, pp);
    }
    BOOL bInsereFinSignet(IDocElementFluxBase* pApres, LONG nIdentifiant, IDocElementFluxBase** pp) override {
        CElement* p = pInsere(pApres, eGenre::FinSignet);
        // The number is stored as given; it is what links this mark to its start. The name is left
        // empty because only the start carries it.
        if (p != nullptr) p->vSetSigne(nIdentifiant, {});
        return bRend(p, pp);
    }

    void vDump(std::string& s, int nNiveau) const {
        for (const stNoeud& st : m_tabNoeuds) {
            vIndente(s, nNiveau);
            if (st.pDessin)
                st.pDessin->vDump(s);
            else
                st.pElement->vDump(s);
            s += '\n';
        }
    }

private:
    struct stNoeud {
        std::unique_ptr<CElement> pElement;
        std::unique_ptr<CDessin> pDessin;
        // Gives the address a caller would know this node by, whichever of the two pointers is
        // set, so that nPlace can compare it with the anchor.
        const IDocElementFluxBase* pBase() const {
            return pDessin ? static_cast<const IDocElementFluxBase*>(pDessin.get()) : pElement.get();
        }
    };
    static constexpr size_t kAbsent = size_t(-1);

    static BOOL bRend(CElement* p, IDocElementFluxBase** pp) {
        if (pp != nullptr) *pp = p;
        return p != nullptr;
    }
    // Where an element inserted after pApres goes: past pApres and the drawings attached to it.
    size_t nPlace(const IDocElementFluxBase* pApres) const {
        size_t n = 0;
        if (pApres != nullptr) {
            // Searches from the end, since text is mostly appended. n ends as the index just past
            // the match, or 0 when nothing matched; index 0 itself matches with n equal to 1, so 0
            // is free to mean "not found".
            n = m_tabNoeuds.size();
            while (n > 0 && m_tabNoeuds[n - 1].pBase() != pApres) --n;
            if (n == 0) return kAbsent; // not an element of this flow
        }
        while (n < m_tabNoeuds.size() && m_tabNoeuds[n].pDessin) ++n;
        return n;
    }
    CElement* pInsere(IDocElementFluxBase* pApres, eGenre e) {
        const size_t n = nPlace(pApres);
        if (n == kAbsent) return nullptr;
        stNoeud st;
        st.pElement = std::make_unique<CElement>(e, m_pEtat->pCompteurs);
        // Taken before the move, which empties st. The address stays valid because only the
        // unique_ptr moves, even when the vector grows.
        CElement* p = st.pElement.get();
        m_tabNoeuds.insert(m_tabNoeuds.begin() + std::ptrdiff_t(n), std::move(st));
        return p;
    }

    CPartage* m_pEtat;
    std::vector<stNoeud> m_tabNoeuds;
};

class CParagraphe final : public IDocParagrapheMDL {
public:
    CParagraphe(CPartage* p, CConteneur* pConteneur) : m_pConteneur(pConteneur), m_clFlux(p) {}

    LONG nGetVersion() override { return 1; }
    LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) override {
        // Only a stop is passed upwards. A paragraph has no children to walk here, so "continue"
        // and "skip" both come back as 0; the visitor reads the content itself through pGetFlux.
        return pVisiteur != nullptr && pVisiteur->nVisiteParagraphe(this) == VISITE_ARRETE ? VISITE_ARRETE : 0;
    }
    IDocFluxMDL* pGetFlux() override { return &m_clFlux; }
    IDocFormatParagrapheMDL* pGetFormat() override { return &m_clFormat; }

    CConteneur* pConteneur() const { return m_pConteneur; }
    void vDump(std::string& s, int nNiveau) const {
        vIndente(s, nNiveau);
        s += "paragraphe";
        m_clFormat.vDump(s);
        s += '\n';
        m_clFlux.vDump(s, nNiveau + 1);
    }

private:
    CConteneur* m_pConteneur;
    CFlux m_clFlux;
    CFormatParagraphe m_clFormat;
};

class CCellule final : public IDocCelluleTableauMDL {
public:
    CCellule(CPartage* p, int nProfondeur) : m_clFormat(p->nVersionCellule), m_clContenu(p, nProfondeur) {
        // A cell starts with one paragraph, which gives callers an anchor for inserting into it.
        // It goes straight to the container and so does not use up the paragraph quota kept by
        // CEdition.
        m_clContenu.pInsereParagraphe(0);
    }
    LONG nGetVersion() override { return 1; }
    LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) override {
        if (pVisiteur == nullptr) return 0;
        const LONG n = pVisiteur->nVisiteCelluleTableau(this);
        if (n == VISITE_ARRETE) return VISITE_ARRETE;
        // Three outcomes: stop ends the whole walk, continue enters the cell, and any other answer
        // skips the content but lets the walk go on with the next cell. Rows and tables follow the
        // same rule.
        return n == VISITE_CONTINUE ? m_clContenu.nAccepte(pVisiteur) : 0;
    }
    IDocFormatCelluleTableauMDL* pGetFormat() override { return &m_clFormat; }

    void vDump(std::string& s, int nNiveau) const {
        vIndente(s, nNiveau);
        s += "cellule";
        m_clFormat.vDump(s);
        s += '\n';
        m_clContenu.vDump(s, nNiveau + 1);
    }

private:
    CFormatCellule m_clFormat;
    CConteneur m_clContenu;
};

class CLigne final : public IDocLigneTableauMDL {
public:
    CLigne(CPartage* p, LONG nColonnes, int nProfondeur) {
        for (LONG i = 0; i < nColonnes; ++i) m_tabCellules.push_back(std::make_unique<CCellule>(p, nProfondeur));
    }
    LONG nGetVersion() override { return 1; }
    LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) override {
        if (pVisiteur == nullptr) return 0;
        const LONG n = pVisiteur->nVisiteLigneTableau(this);
        if (n == VISITE_ARRETE) return VISITE_ARRETE;
        if (n != VISITE_CONTINUE) return 0;
        for (auto& p : m_tabCellules)
            if (p->nAccepte(pVisiteur) == VISITE_ARRETE) return VISITE_ARRETE;
        return 0;
    }
    IDocFormatLigneTableauMDL* pGetFormat() override { return &m_clFormat; }

    void vDump(std::string& s, int nNiveau) const {
        vIndente(s, nNiveau);
        s += "ligne";
        m_clFormat.vDump(s);
        s += '\n';
        for (const auto& p : m_tabCellules) p->vDump(s, nNiveau + 1);
    }

private:
    CFormatLigne m_clFormat;
    std::vector<std::unique_ptr<CCellule>> m_tabCellules;
};

// Owns its rows; the column count is fixed at creation, so each row, first or added later, gets
// the same number of cells.
class CTableau final : public IDocTableauMDL {
public:
    CTableau(CPartage* p, CConteneur* pConteneur, LONG nColonnes, LONG nLignes)
        : m_pEtat(p), m_pConteneur(pConteneur), m_nColonnes(nColonnes), m_clFormat(nColonnes), m_clLignes(this) {
        // Rows are added in the body, once all members exist, because pAjoute uses the column
        // count, the container and the row list.
        for (LONG i = 0; i < nLignes; ++i) pAjoute();
    }
    LONG nGetVersion() override { return 1; }
    LONG nAccepte(IVisiteurDocTexteMDL* pVisiteur) override {
        if (pVisiteur == nullptr) return 0;
        const LONG n = pVisiteur->nVisiteTableau(this);
        if (n == VISITE_ARRETE) return VISITE_ARRETE;
        if (n != VISITE_CONTINUE) return 0;
        for (auto& p : m_tabLignes)
            if (p->nAccepte(pVisiteur) == VISITE_ARRETE) return VISITE_ARRETE;
        return 0;
    }
    IDocFormatTableauMDL* pGetFormat() override { return &m_clFormat; }
    IDocLignesTableauMDL* pGetLignes() override { return &m_clLignes; }
    LONG nGetNbColonnes() override { return m_nColonnes; }

    CConteneur* pConteneur() const { return m_pConteneur; }
    void vDump(std::string& s, int nNiveau) const {
        vIndente(s, nNiveau);
        s += "tableau colonnes=" + std::to_string(m_nColonnes);
        m_clFormat.vDump(s);
        s += '\n';
        for (const auto& p : m_tabLignes) p->vDump(s, nNiveau + 1);
    }

private:
    class CLignes final : public IDocLignesTableauMDL {
    public:
        explicit CLignes(CTableau* p) : m_pTableau(p) {}
        IDocActionMDL* pAjouteLigne(IDocLigneTableauMDL** pp) override {
            // Appends at the end and takes nothing from the table or paragraph quotas. The row
            // pointer stays valid when more rows follow, as the list holds unique_ptrs.
            CLigne* p = m_pTableau->pAjoute();
            if (pp != nullptr) *pp = p;
            return new CAction(m_pTableau->m_pEtat->pCompteurs);
        }

    private:
        CTableau* m_pTableau;
    };

    CLigne* pAjoute() {
        // Cells lie one level below the container of the table: a table in the body, at depth 0,
        // has cells at depth 1. CEdition checks this depth before it allows a nested table.
        m_tabLignes.push_back(std::make_unique<CLigne>(m_pEtat, m_nColonnes, m_pConteneur->nProfondeur() + 1));
        return m_tabLignes.back().get();
    }

    CPartage* m_pEtat;
    CConteneur* m_pConteneur;
    LONG m_nColonnes;
    CFormatTableau m_clFormat;
    CLignes m_clLignes;
    std::vector<std::unique_ptr<CLigne>> m_tabLignes;
};

CConteneur::~CConteneur() {
    // Takes this container's paragraphs out of the shared index before they are destroyed. Tables
    // need no step here: their cells have containers of their own, which do the same when the
    // block list is destroyed. CPartage must still be alive at that point.
    for (const stBloc& st : m_tabBlocs)
        if (st.pParagraphe) m_pEtat->mapParagraphes.erase(st.pParagraphe.get());
}

CParagraphe* CConteneur::pInsereParagraphe(size_t nPosition) {
    stBloc st;
    st.pParagraphe = std::make_unique<CParagraphe>(m_pEtat, this);
    CParagraphe* p = st.pParagraphe.get();
    // nPosition may equal nFin(), which appends, but must not exceed it. Existing paragraphs keep
    // their addresses, so pointers already handed out and the index entries stay valid.
    m_tabBlocs.insert(m_tabBlocs.begin() + std::ptrdiff_t(nPosition), std::move(st));
    // The key is the interface pointer that callers hold, the value the concrete class. Without
    // this entry the paragraph could not serve as an anchor.
    m_pEtat->mapParagraphes[p] = p;
    return p;
}

CTableau* CConteneur::pInsereTableau(size_t nPosition, LONG nColonnes, LONG nLignes) {
    stBloc st;
    // The rows, cells and first paragraphs are built before the table joins the list, and those
    // paragraphs register themselves in the index on the way.
    st.pTableau = std::make_unique<CTableau>(m_pEtat, this, nColonnes, nLignes);
    CTableau* p = st.pTableau.get();
    m_tabBlocs.insert(m_tabBlocs.begin() + std::ptrdiff_t(nPosition), std::move(st));
    return p;
}

size_t CConteneur::nPosition(const void* pBloc) const {
    if (pBloc == nullptr) return m_tabBlocs.size();
    for (size_t n = m_tabBlocs.size(); n > 0; --n) {
        const stBloc& st = m_tabBlocs[n - 1];
        if (st.pParagraphe.get() == pBloc || st.pTableau.get() == pBloc) return n - 1;
    }
    // An unknown block gives the end, just like null, so the result does not tell whether it was
    // found. CEdition therefore looks the paragraph up in the index before it asks for a position.
    return m_tabBlocs.size();
}

LONG CConteneur::nAccepte(IVisiteurDocTexteMDL* pVisiteur) {
    // Indexed: a visitor may insert while it walks.
    for (size_t i = 0; i < m_tabBlocs.size(); ++i) {
        const stBloc& st = m_tabBlocs[i];
        const LONG n = st.pParagraphe ? st.pParagraphe->nAccepte(pVisiteur) : st.pTableau->nAccepte(pVisiteur);
        if (n == VISITE_ARRETE) return VISITE_ARRETE;
    }
    return 0;
}

void CConteneur::vDump(std::string& s, int nNiveau) const {
    for (const stBloc& st : m_tabBlocs) {
        if (st.pParagraphe)
            st.pParagraphe->vDump(s, nNiveau);
        else
            st.pTableau->vDump(s, nNiveau);
    }
}

CParagraphe* CConteneur::pPremierParagraphe() const {
    // Null when the container is empty or begins with a table; it does not look for a paragraph
    // further on.
    return !m_tabBlocs.empty() && m_tabBlocs[0].pParagraphe ? m_tabBlocs[0].pParagraphe.get() : nullptr;
}

// The entry point for changes to the block structure. Anchors may lie in the body or in a cell:
// the paragraph found in the index names its container, and the new block goes there. Checks come
// first and the quota last, so an invalid request changes nothing and uses up no permit.
class CEdition final : public IDocEditionMDL {
public:
    CEdition(CPartage* p, CConteneur* pCorps) : m_pEtat(p), m_pCorps(pCorps) {}

    LONG nGetVersion() override { return 1; }
    IDocActionMDL* pInsereParagraphe(IDocParagrapheMDL* pApres, IDocParagrapheMDL** pp) override {
        if (pp != nullptr) *pp = nullptr;
        CConteneur* pConteneur = m_pCorps;
        // Without an anchor the paragraph goes to the start of the body. This differs from
        // pInsereTableau, where no anchor means the end.
        size_t n = 0;
        if (pApres != nullptr) {
            CParagraphe* pPara = pTrouve(pApres);
            if (pPara == nullptr) return nullptr;
            pConteneur = pPara->pConteneur();
            // With blocks P0 and P1, inserting after P0 gives position 1 and the order P0, new,
            // P1.
            n = pConteneur->nPosition(pPara) + 1;
        }
        if (!CPartage::bPermis(m_pEtat->nParagraphesPermis)) return nullptr;
        CParagraphe* p = pConteneur->pInsereParagraphe(n);
        if (pp != nullptr) *pp = p;
        return new CAction(m_pEtat->pCompteurs);
    }
    IDocActionMDL* pInsereTableau(IDocParagrapheMDL* pAncre, LONG nColonnes, LONG nLignes,
                                  IDocTableauMDL** pp) override {
        if (pp != nullptr) *pp = nullptr;
        if (nColonnes < 1 || nColonnes > kMaxColonnes || nLignes < 0 || nLignes > kMaxLignesInitiales) return nullptr;
        CConteneur* pConteneur = m_pCorps;
        // Stands for "at the end" until the container is known and the request is accepted; it is
        // replaced by nFin() before use.
        size_t n = size_t(-1);
        if (pAncre != nullptr) {
            CParagraphe* pPara = pTrouve(pAncre);
            if (pPara == nullptr) return nullptr;
            pConteneur = pPara->pConteneur();
            // The table takes the place of the anchor and pushes it down: P0 and P1 with anchor P1
            // become P0, table, P1. Paragraphs, in contrast, go after their anchor.
            n = pConteneur->nPosition(pPara);
        }
        // The body has depth 0 and each nested cell adds 1. A cell at depth 63 still accepts a
        // table, whose cells at depth 64 accept none, so at most 64 tables lie inside one another.
        if (pConteneur->nProfondeur() >= kMaxProfondeur) return nullptr;
        if (!CPartage::bPermis(m_pEtat->nTableauxPermis)) return nullptr;
        if (n == size_t(-1)) n = pConteneur->nFin();
        CTableau* p = pConteneur->pInsereTableau(n, nColonnes, nLignes);
        if (pp != nullptr) *pp = p;
        return new CAction(m_pEtat->pCompteurs);
    }

private:
    CParagraphe* pTrouve(const IDocParagrapheMDL* p) const {
        auto it = m_pEtat->mapParagraphes.find(p);
        return it != m_pEtat->mapParagraphes.end() ? it->second : nullptr;
    }

    CPartage* m_pEtat;
    CConteneur* m_pCorps;
};

} // namespace

// Held through a unique_ptr, so its address never changes. The body and the edition object rely on
// that, because they keep plain pointers to members declared above them.
struct CDocTexteMemoire::CEtat {
    CPartage clPartage;
    bool bRefuseEcriture = false;
    int nAppelsPrepare = 0;
    CFormatPage clPage;
    // After the shared part, whose paragraph index it updates when it goes.
    CConteneur clCorps{&clPartage, 0};
    CEdition clEdition{&clPartage, &clCorps};
};

CDocTexteMemoire::CDocTexteMemoire(bool bAvecParagraphe) : m_p(std::make_unique<CEtat>()) {
    ++gnObjetsVivants;
    // Bypasses the edition object, so this first paragraph is not charged to any quota. Without it
    // the body is empty and pPremierParagraphe returns null.
    if (bAvecParagraphe) m_p->clCorps.pInsereParagraphe(0);
}

CDocTexteMemoire::~CDocTexteMemoire() { --gnObjetsVivants; }

LONG CDocTexteMemoire::nAccepte(IVisiteurDocTexteMDL* pVisiteur) {
    if (pVisiteur == nullptr) return 0;
    // The page format comes before the body, and a stop there ends the walk before any block is
    // seen. Other answers do not skip the body.
    if (pVisiteur->nVisiteFormatPage(&m_p->clPage) == VISITE_ARRETE) return VISITE_ARRETE;
    return m_p->clCorps.nAccepte(pVisiteur);
}

IDocEditionMDL* CDocTexteMemoire::pGetEdition() { return &m_p->clEdition; }

BOOL CDocTexteMemoire::bPrepareEcriture(CXError*) {
    // Counted before the decision, so refused calls are included. The error object is left
    // untouched on refusal.
    ++m_p->nAppelsPrepare;
    return m_p->bRefuseEcriture ? FALSE : TRUE;
}

void CDocTexteMemoire::vRefuseEcriture(bool bRefuse) { m_p->bRefuseEcriture = bRefuse; }
// n is the number of paragraph insertions still granted from now on: 0 refuses the next one, and
// any negative value lifts the limit. Paragraphs that come with new cells do not count.
void CDocTexteMemoire::vRefuseParagraphesApres(int n) { m_p->clPartage.nParagraphesPermis = n < 0 ? -1 : n; }
void CDocTexteMemoire::vRefuseTableauxApres(int n) { m_p->clPartage.nTableauxPermis = n < 0 ? -1 : n; }
void CDocTexteMemoire::vFixeVersionFormatCellule(LONG nVersion) { m_p->clPartage.nVersionCellule = nVersion; }

std::string CDocTexteMemoire::sDump() const {
    std::string s;
    m_p->clPage.vDump(s);
    // The page line comes first, then the blocks at level 0, with flows, rows, cells and their
    // content indented below. The order follows the document, not the history of edits, and only
    // properties that were set appear in the formats other than the page's.
    m_p->clCorps.vDump(s, 0);
    return s;
}

int CDocTexteMemoire::nReferencesDonnees() const { return m_p->clPartage.pCompteurs->nDonnees.load(); }
int CDocTexteMemoire::nLiberationsEnTrop() const { return m_p->clPartage.pCompteurs->nEnTrop.load(); }
int CDocTexteMemoire::nAppelsPrepareEcriture() const { return m_p->nAppelsPrepare; }
int CDocTexteMemoire::nObjetsVivants() { return gnObjetsVivants.load(); }

IDocParagrapheMDL* CDocTexteMemoire::pPremierParagraphe() const { return m_p->clCorps.pPremierParagraphe(); }
IDocFormatPageMDL* CDocTexteMemoire::pGetFormatPage() const { return &m_p->clPage; }
