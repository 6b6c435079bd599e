// The page body writer: tables, document settings and the body in both layouts.
#include <cstdarg>
#include <iterator>

#include "foundation/xystring.h"
#include "page/pagertf.h"

namespace {

// Brings a 64-bit result back to 32 bits by clamping, so that sums and negations of extreme
// coordinates stop at the limit instead of changing sign.
LONG nSature(int64_t n) { return n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : LONG(n); }

struct stPAPIER {
    LONG nLargeur;
    LONG nHauteur;
};

// Micrometres of the Windows paper-size codes (width, height).
constexpr stPAPIER kPapiers[] = {
    {0, 0},
    {215900, 279400},  // 1 letter
    {215900, 279400},  // letter small
    {279400, 431800},  // tabloid
    {431800, 279400},  // ledger
    {215900, 355600},  // 5 legal
    {139700, 215900},  // statement
    {184150, 266700},  // executive
    {297000, 420000},  // A3
    {210000, 297000},  // A4
    {210000, 297000},  // 10 A4 small
    {148000, 210000},  // A5
    {250000, 354000},  // B4
    {182000, 257000},  // B5
    {215900, 330200},  // folio
    {215000, 275000},  // 15 quarto
    {254000, 355600},  // 10 x 14 in
    {279400, 431800},  // 11 x 17 in
    {215900, 279400},  // note
    {98425, 225425},   // envelope #9
    {104775, 241300},  // 20 envelope #10
    {114300, 263525},  // envelope #11
    {120650, 279400},  // envelope #12
    {127000, 292100},  // envelope #14
    {431800, 558800},  // C sheet
    {558800, 863600},  // 25 D sheet
    {863600, 1117600}, // E sheet
    {110000, 220000},  // envelope DL
    {162000, 229000},  // envelope C5
    {324000, 458000},  // envelope C3
    {229000, 324000},  // 30 envelope C4
    {114000, 162000},  // envelope C6
    {114000, 229000},  // envelope C65
    {250000, 353000},  // envelope B4
    {176000, 250000},  // envelope B5
    {176000, 125000},  // 35 envelope B6
    {110000, 230000},  // envelope Italy
    {98425, 190500},   // envelope Monarch
    {92075, 165100},   // envelope 6 3/4
    {377825, 279400},  // US standard fanfold
    {215900, 304800},  // 40 German standard fanfold
    {215900, 330200},  // German legal fanfold
};
// The paper code is the index, with entry 0 as filler; 42 entries match the 1 to 41 test in
// bEcritFormatDocument. The next two checks catch a row added or lost in the middle.
static_assert(std::size(kPapiers) == 42);
static_assert(kPapiers[9].nLargeur == 210000 && kPapiers[9].nHauteur == 297000);
static_assert(kPapiers[41].nHauteur == 330200);

// Appends formatted text to a prefix being composed.
void vAjouteFormate(CTString& s, const char16_t* pszFormat, ...) {
    CXYString<char16_t> sMorceau;
    va_list args;
    va_start(args, pszFormat);
    const int nErreur = sMorceau.nFormateV(pszFormat, args);
    va_end(args);
    // The piece is composed apart, so a failed format leaves the prefix as it was.
    if (nErreur == 0) s.vAjoute(sMorceau.psz());
}

} // namespace

// Answers null for a null object, an object without a style, or an index the style list does not
// hold; the alignment getters turn that into 0.
CGenCSS_RTF* CPageRTF::pGetStyle(CObjetRTF* pObjet) {
    if (pObjet == nullptr || !pObjet->bAStyle()) return nullptr;
    CGenCSS_RTF** pp = m_lstStyles.pPositionne(pObjet->nGetIndiceStyle());
    return pp != nullptr ? *pp : nullptr;
}

LONG CPageRTF::nGetAlignement(CObjetRTF* pObjet) {
    CGenCSS_RTF* p = pGetStyle(pObjet);
    return p != nullptr ? p->nGetTextAlign() : 0;
}

LONG CPageRTF::nGetAlignementVertical(CObjetRTF* pObjet) {
    CGenCSS_RTF* p = pGetStyle(pObjet);
    return p != nullptr ? p->nGetVerticalAlign() : 0;
}

BOOL CPageRTF::bEstCentreOuDroite(CObjetRTF* pObjet) {
    if (pObjet == nullptr || !pObjet->bAStyle()) return FALSE;
    const LONG n = nGetAlignement(pObjet);
    return n == 2 || n == 3;
}

// True when a gap separates two table objects, that is when B starts more than one twip after A
// ends. With A ending at 1440 twips, B at 1441 still touches it and B at 1442 leaves a gap. A null
// A gives FALSE, so the first object of a line never opens a gap cell.
BOOL CPageRTF::bNouvelleCellule(CObjetRTF* pA, CObjetRTF* pB) {
    if (pA == nullptr || pB == nullptr || !pA->bEstDansTableau() || !pB->bEstDansTableau()) return FALSE;
    return int64_t(nMicronsVersTwips(pB->nGetX())) > int64_t(nMicronsVersTwips(pA->nGetDroite())) + 1;
}

// Writes the prefix once and empties it, so that vEcritLigne can call this before each object
// while only the first of its kind gets the definitions.
void CPageRTF::vEcritPrefixe(CTString& sPrefixe) {
    if (sPrefixe.bVide()) return;
    m_clFichier.nPrintfW(u"%s", sPrefixe.pszGet());
    sPrefixe.vVide();
}

BOOL CPageRTF::bEcritTablePolices() {
    m_clFichier.nPrintfW(u"{\\fonttbl");
    LONG n = 0;
    // Fonts are numbered by the position of their style, without merging duplicates, so a style's
    // index is also its font number.
    for (CGenCSS_RTF* p : m_lstStyles) p->vEcritEntreePolice(&m_clFichier, n++);
    return m_clFichier.nPrintfW(u"}");
}

// Writes one entry for each style with an RGB colour, but a single shared entry for the styles
// without one, at the place of the first. Styles RGB, none, RGB, none, RGB give four entries, for
// styles 0, 1, 2 and 4. vEcritTexte corrects its colour index for the skipped entries, so the two
// must change together.
BOOL CPageRTF::bEcritTableCouleurs() {
    m_clFichier.nPrintfW(u"{\\colortbl");
    bool bAutomatique = false;
    for (CGenCSS_RTF* p : m_lstStyles) {
        if (bEstCouleurRGB(p->dwGetColor())) {
            p->vEcritEntreeCouleur(&m_clFichier);
        } else if (!bAutomatique) {
            bAutomatique = true;
            p->vEcritEntreeCouleur(&m_clFichier);
        }
    }
    return m_clFichier.nPrintfW(u"}");
}

// Composes the page settings as one string. A height or width not given is taken from the paper
// code and stored in m_stFormat itself, so later readers find it there; a given one is kept.
BOOL CPageRTF::bEcritFormatDocument() {
    CTString s;
    stFORMATPAGE& f = m_stFormat;
    if (m_bAbsolu) s.vAjoute(u"\\viewkind1");
    const bool bPaysage = f.bOrientation != 0 && f.nOrientation == 1;
    if (bPaysage) s.vAjoute(u"\\landscape ");
    if (f.bCodePapier != 0) {
        // The code is written even when the table does not know it; only the sizes are then left
        // unfilled.
        vAjouteFormate(s, u"\\psz%u ", unsigned(f.nCodePapier));
        if (f.nCodePapier >= 1 && f.nCodePapier <= 41) {
            const stPAPIER& p = kPapiers[f.nCodePapier];
            if (f.bHauteur == 0) {
                f.bHauteur = 1;
                // The table holds upright sizes, so landscape swaps them: code 9 gives a height of
                // 210000 and a width of 297000.
                f.nHauteur = bPaysage ? p.nLargeur : p.nHauteur;
            }
            if (f.bLargeur == 0) {
                f.bLargeur = 1;
                f.nLargeur = bPaysage ? p.nHauteur : p.nLargeur;
            }
        }
    }
    // Signed: a hostile negative value must not read as four billion twips.
    const struct {
        DWORD bDefini;
        LONG nValeur;
        const char16_t* pszFormat;
    } tab[] = {
        {f.bHauteur, f.nHauteur, u"\\paperh%d "},      {f.bLargeur, f.nLargeur, u"\\paperw%d "},
        {f.bMargeHaut, f.nMargeHaut, u"\\margt%d "},   {f.bMargeBas, f.nMargeBas, u"\\margb%d "},
        {f.bMargeGauche, f.nMargeGauche, u"\\margl%d "}, {f.bMargeDroite, f.nMargeDroite, u"\\margr%d "},
    };
    // The table copied its values when it was built, which is why the paper sizes have to be
    // filled in before it.
    for (const auto& e : tab)
        if (e.bDefini != 0) vAjouteFormate(s, e.pszFormat, nMicronsVersTwips(e.nValeur));
    if (s.bVide()) return TRUE;
    return m_clFichier.nPrintfW(u"%s", s.pszGet());
}

void CPageRTF::vEcritTexte(CObjetRTF* pObjet) {
    if (!pObjet->bATexte()) return;
    pObjet->vPrepareTexte(bEstCentreOuDroite(pObjet) ? 1 : 0);
    if (CGenCSS_RTF* pStyle = pGetStyle(pObjet); pStyle != nullptr) {
        const LONG nIndice = pObjet->nGetIndiceStyle();
        pStyle->vEcritFormatCaractere(&m_clFichier, nIndice);
        LONG nSansCouleur = 0, i = 0;
        // Counts the styles without an RGB colour that come before this one, the number needed to
        // turn a style index into a colour table index.
        for (CGenCSS_RTF* p : m_lstStyles) {
            if (i++ >= nIndice) break;
            if (!bEstCouleurRGB(p->dwGetColor())) nSansCouleur++;
        }
        pStyle->vEcritCouleurTexte(&m_clFichier, CGenCSS_RTF::nAjusteIndiceCouleur(nIndice, nSansCouleur));
    }
    // The text itself serves as the format string below, so its percent signs must be doubled
    // first; otherwise the sign in "50% off" would start a conversion.
    pObjet->vDoublePourcent();
    m_clFichier.nPrintfW(pObjet->psGetTexte());
}

void CPageRTF::vEcritRTF(CObjetRTF* pObjet) {
    if (CQXBuffer* p = pObjet->pGetContenuRTF(); p != nullptr) p->bEcritVers(&m_clFichier);
}

void CPageRTF::vEcritObjet(CObjetRTF* pObjet) {
    const LONG nType = pObjet->nGetType();
    if (nType >= kTypeObjetTexte && nType <= kTypeObjetTexteMax) {
        vEcritTexte(pObjet);
    } else if (nType == kTypeObjetImage) {
        vEcritImage(pObjet);
        // The picture is released as soon as it is written, so pictures do not pile up in memory
        // over a long document.
        pObjet->vLibereImage();
    } else if (nType == kTypeObjetRTF) {
        vEcritRTF(pObjet);
    }
    // An object of an unhandled type writes no content but still closes its cell, which keeps the
    // cell count equal to the row's definition. The end-of-row flag was set by vEcritLigne.
    if (pObjet->bEstDansTableau()) {
        m_clFichier.nPrintfW(u"\\cell");
        if (pObjet->bFinLigneTableau()) m_clFichier.nPrintfW(u"\\row\\pard");
    }
}

// Writes the objects gathered in m_lstLigne, then empties it; pSuivant is the object that starts
// the next line, null at the end. It takes two passes because RTF wants row definitions and tab
// stops ahead of the content: the first pass composes them from the positions, the second writes
// them and the objects.
void CPageRTF::vEcritLigne(CObjetRTF* pSuivant) {
    if (m_lstLigne.bVide()) {
        m_clFichier.nPrintfW(u"\\par \\pard%s", pszSens());
        return;
    }
    CTString sRangee, sTabs;
    CObjetRTF* pPrecedent = nullptr;
    for (CObjetRTF* o : m_lstLigne) {
        LONG nTab = o->nGetX();
        const char16_t* pszGenreTab = u"";
        const LONG nAlignement = nGetAlignement(o);
        if (nAlignement == 2) {
            // A centred object is anchored at its middle: edges at 1000 and 5000 give a centre tab
            // at 3000. The difference is taken in 64 bits so that far-apart edges cannot overflow.
            nTab = nSature(int64_t(o->nGetX()) + (int64_t(o->nGetDroite()) - o->nGetX()) / 2);
            pszGenreTab = u"\\tqc";
        } else if (nAlignement == 3) {
            nTab = o->nGetDroite();
            pszGenreTab = u"\\tqr";
        }
        // A row definition opens only where the object before is not in a table. The height is
        // negated because RTF reads a negative row height as exact and a positive one as a
        // minimum.
        if (o->bEstDansTableau() && (pPrecedent == nullptr || !pPrecedent->bEstDansTableau()))
            vAjouteFormate(sRangee, u"\\trowd\\trleft%d\\trrh%d", nMicronsVersTwips(o->nGetX()),
                           nSature(-int64_t(nMicronsVersTwips(o->nGetHauteur()))));
        o->vDetecteTableau(pPrecedent);
        if (o->bEstDansTableau()) {
            // The end-of-row flag moves along the line: each table object takes it and clears it
            // on its predecessor, so the last one of a run keeps it.
            o->vSetFinLigneTableau(TRUE);
            if (pPrecedent != nullptr) pPrecedent->vSetFinLigneTableau(FALSE);
            // A gap becomes an empty cell ending at this object's left edge. The second pass must
            // write a matching cell mark under the same test, or content would slip into the wrong
            // column.
            if (bNouvelleCellule(pPrecedent, o)) vAjouteFormate(sRangee, u"\\cellx%d", nMicronsVersTwips(o->nGetX()));
            const struct {
                DWORD dwCouleur;
                const char16_t* pszFormat;
            } tab[] = {
                {o->nGetCouleurFond(), u"\\clcbpat%d"},
                {o->nGetCouleurBordHaut(), u"\\clbrdrt\\brdrs\\brdrcf%d"},
                {o->nGetCouleurBordBas(), u"\\clbrdrb\\brdrs\\brdrcf%d"},
                {o->nGetCouleurBordGauche(), u"\\clbrdrl\\brdrs\\brdrcf%d"},
                {o->nGetCouleurBordDroit(), u"\\clbrdrr\\brdrs\\brdrcf%d"},
            };
            for (const auto& e : tab) {
                if (e.dwCouleur == kCouleurAucune) continue;
                // A colour without a table number (a system colour) has no word to write.
                const LONG n = nGetIndiceCouleur(e.dwCouleur);
                if (n >= 0) vAjouteFormate(sRangee, e.pszFormat, n);
            }
            const LONG nVertical = nGetAlignementVertical(o);
            if (nVertical == 6) sRangee.vAjoute(u"\\clvertalc");
            else if (nVertical == 7) sRangee.vAjoute(u"\\clvertalb");
            // This word ends the cell's definition, so shading, borders and vertical alignment
            // have to come before it. Objects spanning 0 to 2000 and 2500 to 4000 twips yield
            // cells ending at 2000, 2500 and 4000.
            vAjouteFormate(sRangee, u"\\cellx%d", nMicronsVersTwips(o->nGetDroite()));
        } else if (o->bADroiteDe(pPrecedent) || pszGenreTab[0] != 0) {
            // The condition equals the one that writes a tab in the second pass, so that stops and
            // tabs stay paired.
            vAjouteFormate(sTabs, u"%s\\tx%d", pszGenreTab, nMicronsVersTwips(nTab));
        }
        pPrecedent = o;
    }

    pPrecedent = nullptr;
    for (CObjetRTF* o : m_lstLigne) {
        vEcritPrefixe(o->bEstDansTableau() ? sRangee : sTabs);
        m_clFichier.nPrintfW(u"\\plain ");
        if (o->bEstDansTableau()) {
            // Closes the empty cell that the first pass defined for the gap.
            if (bNouvelleCellule(pPrecedent, o)) m_clFichier.nPrintfW(u"\\cell ");
            m_clFichier.nPrintfW(u"\\pard\\intbl ");
            const LONG nAlignement = nGetAlignement(o);
            if (nAlignement == 2) {
                m_clFichier.nPrintfW(u"\\qc ");
            } else if (nAlignement == 3) {
                // Right-aligned text with a right indent goes to a right tab at the width less the
                // indent: 5000 wide with an indent of 1000 puts the stop at 4000 micrometres.
                // Without a usable stop, plain right alignment is written.
                const LONG n = o->bATexte() && o->nGetRetraitDroit() > 0
                                   ? nMicronsVersTwips(nSature(int64_t(o->nGetLargeur()) - o->nGetRetraitDroit()))
                                   : 0;
                if (n > 1) m_clFichier.nPrintfW(u"\\tqr\\tx%d\\tab ", n);
                else m_clFichier.nPrintfW(u"\\qr ");
            } else if (o->bATexte()) {
                const LONG n = nMicronsVersTwips(o->nGetRetraitGauche());
                if (n > 1) m_clFichier.nPrintfW(u"\\tx%d\\tab ", n);
            }
        } else if (o->bADroiteDe(pPrecedent) || bEstCentreOuDroite(o)) {
            m_clFichier.nPrintfW(u"\\tab ");
            // Marked before vEcritObjet, so the mark is already there when the object's text is
            // prepared.
            o->vSetMarqueTabulation(TRUE);
        }
        pPrecedent = o;
        vEcritObjet(o);
    }
    // Emptying the list must not destroy the objects, since the last one is still read below. That
    // pointer is not null, because an empty line returned at the top.
    m_lstLigne.vVide();
    // Between two table lines, or after a final one, no paragraph is written, as it would split
    // the rows or follow the table needlessly.
    const bool bRangeeSuit = pPrecedent->bEstDansTableau() && (pSuivant == nullptr || pSuivant->bEstDansTableau());
    if (!bRangeeSuit) m_clFichier.nPrintfW(u"\\par \\pard%s", pszSens());
}

// Turns a vertical gap into empty paragraphs. For 50 half points, 50 / 20.8 gives two lines of
// size 20, and 50 % 20 leaves a last one of size 10; for 15 only the last one is written.
void CPageRTF::vEcritEspacement(LONG nDemiPoints) {
    // Lines of 20 half points, counted against 20.8, then the rest of 20.
    const LONG k = LONG(double(nDemiPoints) / 20.8);
    for (LONG i = 0; i < k; i++) m_clFichier.nPrintfW(u"\\fs%d\\par \\pard%s", 20, pszSens());
    m_clFichier.nPrintfW(u"\\fs%d\\par \\pard%s", nDemiPoints % 20, pszSens());
}

// Writes the whole body in one of two layouts. The absolute one gives each object its own
// positioned paragraph; the other gathers objects into m_lstLigne until one falls off the current
// line, then has vEcritLigne write the line and adds the vertical gap.
void CPageRTF::vEcritCorps() {
    CObjetRTF* pPrecedent = nullptr;
    if (m_bAbsolu) {
        static const char16_t* const kAlignements[] = {u"", u"\\ql", u"\\qc", u"\\qr", u"\\qj"};
        for (CObjetRTF* o : m_lstDocument) {
            if (o->bEstSautDePage()) {
                m_clFichier.nPrintfW(u"\\par \\pard\\page%s", pszSens());
                // The first object of the new page must not be compared with the last one of the
                // page before.
                pPrecedent = nullptr;
                continue;
            }
            // RTF joins neighbouring paragraphs that share a frame position, so an unpositioned
            // paragraph keeps two objects at the same place apart.
            if (pPrecedent != nullptr && pPrecedent->nGetX() == o->nGetX() && pPrecedent->nGetY() == o->nGetY())
                m_clFichier.nPrintfW(u"\\par \\pard%s", pszSens());
            const LONG nAlignement = nGetAlignement(o);
            // "\absh-" takes a size: a negative height would write a second sign.
            const LONG nHauteur = nMicronsVersTwips(o->nGetHauteur());
            m_clFichier.nPrintfW(u"\\par \\pard\\plain%s\\posx%d\\posy%d\\absw%d\\absh-%d%s ", pszSens(),
                                 nMicronsVersTwips(o->nGetX()), nMicronsVersTwips(o->nGetY()),
                                 nSature(int64_t(nMicronsVersTwips(o->nGetLargeur())) + 1), nHauteur > 0 ? nHauteur : 0,
                                 nAlignement >= 1 && nAlignement <= 4 ? kAlignements[nAlignement] : u"");
            vEcritObjet(o);
            pPrecedent = o;
        }
        return;
    }

    for (CListeObjets::iterator it = m_lstDocument.begin(); it != m_lstDocument.end(); ++it) {
        CObjetRTF* o = *it;
        // With no object before it, the gap is the object's own distance from the top.
        LONG nEcart = pPrecedent == nullptr ? o->nGetY() : 0;
        o->vDetecteTexteDansCadre(pPrecedent);
        if (!o->bMemeLigne(pPrecedent)) {
            vEcritLigne(o);
            if (o->bEstSautDePage()) m_clFichier.nPrintfW(u"\\page");
            else nEcart = pPrecedent->nGetEcart(o);
        }
        // Table rows up to 1000 micrometres apart get no spacing, since a paragraph between them
        // would cut the table in two; from 1001 the gap is written.
        const bool bEntreRangees =
            pPrecedent != nullptr && pPrecedent->bEstDansTableau() && o->bEstDansTableau() && nEcart <= 1000;
        if (nEcart > 0 && !bEntreRangees) {
            vEcritEspacement(nMicronsVersDemiPointsLigne(nEcart));
        }
        if (o->bEstSautDePage()) {
            // The next object then counts as the first of its page, with its gap measured from the
            // top.
            pPrecedent = nullptr;
        } else {
            pPrecedent = o;
            const int nAvant = m_lstLigne.nGetNombre();
            m_lstLigne.vAjouteFin(o);
            // An unchanged count means the object was not added to the line, so it cannot serve as
            // predecessor for the next one.
            if (m_lstLigne.nGetNombre() == nAvant) pPrecedent = nullptr;
        }
    }
    // The last line is still waiting in the list. An empty document gets a single empty paragraph
    // here.
    vEcritLigne(nullptr);
}
