// The RTF display parser: parse and model, numbering, range copies and range parsers, the
// element list, counts, heights, search and selection, drawing, and the render of every
// corpus RTF with the real painter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/paint/qxpaint.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/parseurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "tests/common/mots_support.h"
#include "tests/common/test_support.h"

namespace {

CParseurRTF* pParseur(const std::string& sRTF) {
    CProdHTML::vReinitialiseDefauts();
    auto* p = new CParseurRTF(sRTF.data(), int(sRTF.size()));
    p->vAddRef();
    return p;
}

// A painter of either component and a destination over it; both released together.
struct stSURFACE {
    IPeintre* pPeintre = nullptr;
    CDestinationDC* pDestination = nullptr;

    stSURFACE(IComposantePeinture* pComposante, int nLargeur, int nHauteur) {
        const SIZE taille{nLargeur, nHauteur};
        pPeintre = pComposante->pCreePeintre(&taille, 0, 0);
        if (pPeintre != nullptr) pDestination = new CDestinationDC(pPeintre);
    }
    ~stSURFACE() {
        if (pDestination != nullptr) pDestination->vRelease();
        if (pPeintre != nullptr) pPeintre->vRelease();
    }
    stSURFACE(const stSURFACE&) = delete;
    stSURFACE& operator=(const stSURFACE&) = delete;
};

std::u16string sTexte(CElemLogiqueRTF* p) {
    CTString s;
    return p != nullptr ? std::u16string(p->sGetTexteBrut(&s)) : u"<null>";
}

std::vector<std::u16string> tabTextes(CDocumentRTF& clDoc) {
    std::vector<std::u16string> r;
    for (int i = 0; i < clDoc.nGetNombre(); i++) r.push_back(sTexte(clDoc.pElement(i)));
    return r;
}

// The texts the deterministic painter drew, in order.
std::u16string sTexteDessine() {
    const int n = qxpnt_LitJournal(nullptr, 0);
    std::string s(size_t(n) + 1, '\0');
    qxpnt_LitJournal(s.data(), n + 1);
    s.resize(size_t(n));
    std::u16string r;
    size_t i = 0;
    while (i < s.size()) {
        size_t f = s.find('\n', i);
        if (f == std::string::npos) f = s.size();
        const std::string l = s.substr(i, f - i);
        if (l.rfind("remplit_chemin \"", 0) == 0 || l.rfind("chemin_texte \"", 0) == 0 || l.rfind("chaine \"", 0) == 0) {
            const size_t d = l.find('"') + 1;
            const size_t e = l.find('"', d);
            r += qxtest::sDepuisUtf8(l.substr(d, e == std::string::npos ? std::string::npos : e - d));
            r += u' ';
        }
        i = f + 1;
    }
    return r;
}

TEST(ParseurRTF, ModeleVide) {
    stSURFACE s(qxpnt_ComposanteDeterministe(), 400, 400);
    for (const char* psz : {"", "{\\rtf1}"}) {
        CParseurRTF* p = pParseur(psz);
        SIZE taille{400, 0};
        p->bParse(s.pDestination, &taille);
        EXPECT_EQ(p->nGetNbElements(), 0);
        EXPECT_EQ(p->pGetElement(0), nullptr);
        EXPECT_EQ(p->nGetHauteur(s.pDestination, 400), 0);
        EXPECT_EQ(p->nGetHauteurPremiereLigne(), 0);
        stRECHERCHETEXTE r;
        r.sTexte = u"a";
        CTTableau<RECT> tab;
        EXPECT_EQ(p->bRechercheTexte(s.pDestination, &taille, &r, &tab), 0);
        EXPECT_EQ(p->nGetVersion(), 1);
        EXPECT_EQ(p->pGetErreur(), nullptr);
        EXPECT_EQ(p->vRelease(), 0);
    }
}

TEST(ParseurRTF, TexteBrutEtNumerotation) {
    CXYString<char16_t> s;
    CParseurRTF* pPar = pParseur("{\\rtf1 a\\par b}");
    ASSERT_EQ(pPar->bGetTexteBrut(&s), 1);
    EXPECT_EQ(std::u16string(s.psz()), u"a\r\nb");
    pPar->vRelease();
    CParseurRTF* p = pParseur("{\\rtf1 a\\par b\\tab c}");
    ASSERT_EQ(p->bGetTexteBrut(&s), 1);
    EXPECT_EQ(std::u16string(s.psz()), u"a\r\nb\tc");
    // A second whole parse gives the same model.
    for (int k = 0; k < 2; k++) {
        ASSERT_EQ(p->bParse(nullptr, nullptr), 1);
        ASSERT_EQ(p->clGetModele().nGetNombre(), 4);
    }
    const int tabPositions[] = {0, 2, 3, 4};
    for (int i = 0; i < 4; i++) EXPECT_EQ(p->clGetModele().pElement(i)->nGetPosition(), tabPositions[i]) << i;
    p->vRelease();

    // A word longer than any fails the read.
    CParseurRTF* q = pParseur("{\\rtf1 a\\abcdefghijklmnopqrstuvwxyzabcdefghij b}");
    s.nAffecte(u"garde");
    EXPECT_EQ(q->bGetTexteBrut(&s), 0);
    EXPECT_EQ(std::u16string(s.psz()), u"garde");
    q->vRelease();
}

// Ranges over two runs of 8 characters (0-7 and 8-15).
TEST(ParseurRTF, CopieDePlage) {
    const struct {
        int f, l;
        std::vector<std::u16string> tabAttendu;
    } tab[] = {
        {5, 9, {u"fgh", u"ij"}},
        {4, 4, {u"e"}},
        {2, 5, {u"cdef"}},          // strictly inside one run: that part of it
        {8, -1, {u"ijklmnop"}},
        {0, -1, {u"abcdefgh", u"ijklmnop"}},
        {16, 20, {}},
    };
    CParseurRTF* p = pParseur("{\\rtf1 abcdefgh{\\b ijklmnop}}");
    ASSERT_EQ(p->bParse(nullptr, nullptr), 1);
    for (const auto& c : tab) {
        IParseur* q = p->pCreeSousParseur(c.f, c.l);
        ASSERT_NE(q, nullptr);
        CDocumentRTF& clModele = static_cast<CParseurRTF*>(q)->clGetModele();
        EXPECT_EQ(tabTextes(clModele), c.tabAttendu) << c.f << "," << c.l;
        // Whole elements are shared; slices are new and keep their place in the source text.
        if (c.f == 0 && c.l == -1) {
            for (int i = 0; i < 2; i++) EXPECT_EQ(clModele.pElement(i), p->clGetModele().pElement(i));
        }
        if (c.f == 5) {
            EXPECT_EQ(clModele.pElement(0)->nGetPosition(), 5);
            EXPECT_EQ(clModele.pElement(1)->nGetPosition(), 8);
            EXPECT_NE(clModele.pElement(1)->pGetTexte()->stGetFormatCaractere().dwMask & CFM_BOLD, 0u);
        }
        q->vRelease();
    }
    p->vRelease();

    // The same range of a parser made over the whole text.
    CParseurRTF* r = pParseur("{\\rtf1 abcdefgh{\\b ijklmnop}}");
    r->vSetPlage(5, 9);
    ASSERT_EQ(r->bParse(nullptr, nullptr), 1);
    EXPECT_EQ(tabTextes(r->clGetModele()), (std::vector<std::u16string>{u"fgh", u"ij"}));
    r->vRelease();
}

TEST(ParseurRTF, ElementsEtDestination) {
    stSURFACE s(qxpnt_ComposanteDeterministe(), 400, 400);
    CParseurRTF* p = pParseur("{\\rtf1 un\\par deux\\par trois\\par quatre}");
    SIZE taille{400, 0};
    ASSERT_EQ(p->bParse(s.pDestination, &taille), 1);
    const int n = p->nGetNbElements();
    EXPECT_GE(n, 4);
    IElementParseur* e = p->pGetElement(0);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(p->pGetElement(n), nullptr);
    RECT rc0{};
    e->vGetRect(&rc0);
    // Elements outlive the list.
    SIZE autre{300, 0};
    p->vSetDestination(s.pDestination, &autre);
    e->vRelease();
    // Only what lies above the cached height is listed.
    const int nLigne = p->nGetHauteurPremiereLigne();
    ASSERT_GT(nLigne, 0);
    SIZE courte{300, nLigne};
    p->vSetDestination(s.pDestination, &courte);
    const int nCourt = p->nGetNbElements();
    EXPECT_GE(nCourt, 1);
    EXPECT_LT(nCourt, n);
    // The same size and an equal destination keep the list.
    IElementParseur* e1 = p->pGetElement(0);
    p->vSetDestination(s.pDestination, &courte);
    IElementParseur* e2 = p->pGetElement(0);
    EXPECT_EQ(e1, e2);
    e1->vRelease();
    e2->vRelease();
    // Another width does not change the cached layout.
    const int nHauteur = p->nGetHauteur(s.pDestination, 300);
    EXPECT_GT(p->nGetHauteur(s.pDestination, 20), nHauteur);
    EXPECT_EQ(p->nGetHauteur(s.pDestination, 300), nHauteur);
    p->vRelease();
}

// Counting above a height, and text search with selection rectangles over two pages.
TEST(ParseurRTF, ComptageEtRecherche) {
    stSURFACE s(qxpnt_ComposanteDeterministe(), 400, 400);
    CParseurRTF* p = pParseur("{\\rtf1 premier mot\\par second\\page troisieme mot\\par fin}");
    SIZE taille{400, 0};
    ASSERT_EQ(p->bParse(s.pDestination, &taille), 1);
    const int nLigne = p->nGetHauteurPremiereLigne();
    ASSERT_GT(nLigne, 0);
    SIZE haut{400, nLigne + nLigne / 2};
    EXPECT_EQ(p->vnGetNbCaractRTF(s.pDestination, &haut), 12); // "premier mot\n"
    SIZE tout{400, 100000};
    EXPECT_EQ(p->vnGetNbCaractRTF(s.pDestination, &tout), 12 + 6 + 1 + 14 + 3);

    stRECHERCHETEXTE r;
    r.sTexte = u"mot";
    CTTableau<RECT> tab;
    ASSERT_EQ(p->bRechercheTexte(s.pDestination, &taille, &r, &tab), 1);
    ASSERT_EQ(tab.nGetNombre(), 1);
    const RECT rc1 = tab[0];
    r.nOccurrence = 2;
    ASSERT_EQ(p->bRechercheTexte(s.pDestination, &taille, &r, &tab), 1);
    ASSERT_EQ(tab.nGetNombre(), 1);
    const RECT rc2 = tab[0];
    EXPECT_GT(rc2.top, rc1.bottom - 1);
    EXPECT_GT(rc1.right, rc1.left);
    EXPECT_GT(rc2.right, rc2.left);
    // Beyond the last occurrence: 0, the array untouched.
    r.nOccurrence = 3;
    EXPECT_EQ(p->bRechercheTexte(s.pDestination, &taille, &r, &tab), 0);
    EXPECT_EQ(tab.nGetNombre(), 1);
    p->vRelease();

    // No search before a parse with a destination.
    CParseurRTF* q = pParseur("{\\rtf1 mot}");
    ASSERT_EQ(q->bParse(nullptr, nullptr), 1);
    r.nOccurrence = 1;
    EXPECT_EQ(q->bRechercheTexte(s.pDestination, &taille, &r, &tab), 0);
    q->vRelease();
}

// A range parser lives on after the parser it came from, tables included.
TEST(ParseurRTF, SousParseurApresSaSource) {
    stSURFACE s(qxpnt_ComposanteDeterministe(), 400, 400);
    CParseurRTF* p = pParseur("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 avant mot\\par\\trowd\\cellx2000\\cellx4000\\intbl "
                              "a mot\\cell b\\cell\\row\\pard apres mot}");
    SIZE taille{400, 0};
    ASSERT_EQ(p->bParse(s.pDestination, &taille), 1);
    IParseur* q = p->pCreeSousParseur(3, -1);
    IParseur* q2 = q->pCreeSousParseur(0, -1);
    p->vRelease();
    for (IParseur* r : {q, q2}) {
        // Its model is the range copy: a parse only lays it out.
        ASSERT_EQ(r->bParse(nullptr, nullptr), 1);
        EXPECT_EQ(static_cast<CParseurRTF*>(r)->clGetModele().nGetNombre(), 3);
        r->vSetDestination(s.pDestination, &taille);
        EXPECT_GT(r->nGetHauteur(s.pDestination, 400), 0);
        EXPECT_GT(r->nGetHauteur(s.pDestination, 200), 0);
        RECT rc{0, 0, 400, 400};
        qxpnt_RazJournal();
        r->vDessine(s.pDestination, &rc);
        EXPECT_NE(sTexteDessine().find(u"apres"), std::u16string::npos);
        stRECHERCHETEXTE rech;
        rech.sTexte = u"mot";
        rech.nOccurrence = 2;
        CTTableau<RECT> tab;
        EXPECT_EQ(r->bRechercheTexte(s.pDestination, &taille, &rech, &tab), 1);
        EXPECT_GT(r->nGetNbElements(), 0);
    }
    q->vRelease();
    q2->vRelease();
}

// Two parsers share a row whose cells keep one layout: each draws the cells as laid out for
// its own cached destination, here of another resolution.
TEST(ParseurRTF, LignePartagee) {
    stSURFACE s(qxpnt_ComposanteDeterministe(), 400, 400);
    HDC hdc = GetDC(nullptr);
    auto* pFine = new CDestinationDC(hdc, 192, 192, nullptr);
    ReleaseDC(nullptr, hdc);
    CParseurRTF* p = pParseur("{\\rtf1\\trowd\\cellx2000\\cellx4000\\intbl gauche\\cell droite\\cell\\row}");
    SIZE taille{400, 0};
    ASSERT_EQ(p->bParse(s.pDestination, &taille), 1);
    IParseur* q = p->pCreeSousParseur(0, -1);
    q->vSetDestination(pFine, &taille);
    for (IParseur* r : {static_cast<IParseur*>(p), q, static_cast<IParseur*>(p)}) {
        RECT rc{0, 0, 400, 400};
        qxpnt_RazJournal();
        r->vDessine(r == q ? static_cast<IDestinationParseur*>(pFine) : s.pDestination, &rc);
        const std::u16string sDessine = sTexteDessine();
        EXPECT_NE(sDessine.find(u"gauche"), std::u16string::npos) << (r == q ? "range parser" : "source");
        EXPECT_NE(sDessine.find(u"droite"), std::u16string::npos) << (r == q ? "range parser" : "source");
    }
    q->vRelease();
    p->vRelease();
    pFine->vRelease();
}

// What the deterministic painter draws for rtf.js's sample holds the words of its rendering.
TEST(ParseurRTF, TexteDessineDuSample) {
    const std::string sDossier = qxtest::sCorpus() + "/rtf/rtfjs/sample/";
    stSURFACE s(qxpnt_ComposanteDeterministe(), 800, 100);
    CParseurRTF* p = pParseur(qxtest::sLitFichier(sDossier + "source.rtf"));
    SIZE taille{800, 0};
    ASSERT_EQ(p->bParse(s.pDestination, &taille), 1);
    const int nHauteur = p->nGetHauteur(s.pDestination, 800);
    ASSERT_GT(nHauteur, 0);
    qxpnt_RazJournal();
    RECT rc{0, 0, 800, nHauteur};
    p->vDessine(s.pDestination, &rc);
    const std::u16string sDessine = sTexteDessine();
    std::string sAttendu = qxtest::sLitFichier(sDossier + "expected.html");
    // rtf.js's HTML: tags out, the few entities it writes decoded.
    std::u16string sTexteAttendu;
    bool bBalise = false;
    for (char16_t c : qxtest::sDepuisUtf8(sAttendu)) {
        if (c == u'<') bBalise = true;
        if (!bBalise) sTexteAttendu += c;
        if (c == u'>') {
            bBalise = false;
            sTexteAttendu += u' ';
        }
    }
    for (const auto& [pszEntite, pszTexte] : {std::pair{u"&nbsp;", u" "}, {u"&amp;", u"&"}, {u"&lt;", u"<"},
                                               {u"&gt;", u">"}, {u"&quot;", u"\""}}) {
        for (size_t k; (k = sTexteAttendu.find(pszEntite)) != std::u16string::npos;)
            sTexteAttendu.replace(k, std::char_traits<char16_t>::length(pszEntite), pszTexte);
    }
    const std::vector<qxtest::stECART> tabEcarts = {
        {"sample", "·", "list bullets stand in \\pntext groups, which the builder skips"},
    };
    const std::string sDefauts = qxtest::sCompareMots("sample", sTexteAttendu, sDessine, tabEcarts);
    if (!sDefauts.empty()) qxtest::sEcritSortie("parseurrtf/sample.txt", qxtest::sVersUtf8(sDessine));
    EXPECT_EQ(sDefauts, "");
    p->vRelease();
}

// Every corpus RTF laid out and drawn by the real painter into a PNG.
class CorpusRenduRTF : public testing::TestWithParam<std::string> {};

TEST_P(CorpusRenduRTF, DessineUnPNG) {
    const std::string& sFichier = GetParam();
    constexpr int kLargeur = 800;
    // A destination over a painter needs the painter: both surfaces outlive the parser.
    stSURFACE clMesure(qxpnt_ComposanteReelle(), kLargeur, 1);
    CParseurRTF* p = pParseur(qxtest::sLitFichier(sFichier));
    SIZE taille{kLargeur, 0};
    p->bParse(clMesure.pDestination, &taille);
    const int nHauteur = std::clamp(p->nGetHauteur(clMesure.pDestination, kLargeur), 1, 6000);
    stSURFACE s(qxpnt_ComposanteReelle(), kLargeur, nHauteur);
    ASSERT_NE(s.pDestination, nullptr);
    // A white page first, as a window would have.
    stDESCBROSSESOLIDE b{};
    b.dwTaille = kTailleBrosseSolide;
    b.nStyle = 6;
    b.clrCouleur = 0x00FFFFFF;
    b.byOpacite = 255;
    stRECTANGLE rcFond{0, 0, kLargeur, nHauteur};
    s.pPeintre->vRectanglePlein(&b, nullptr, &rcFond);
    RECT rc{0, 0, kLargeur, nHauteur};
    p->vDessine(s.pDestination, &rc);
    std::string sNom = sFichier.substr(qxtest::sCorpus().size() + 1);
    for (char& c : sNom)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    const std::string sPNG = std::string(QX_BIN_DIR) + "/rendu_rtf_" + sNom + ".png";
    ASSERT_TRUE(qxpnt_SauvePNG(s.pPeintre, sPNG.c_str()));
    if (sFichier.find("/rtfjs/sample/") != std::string::npos) {
        ASSERT_GT(nHauteur, 100);
        int nSombres = 0;
        for (int y = 0; y < nHauteur; y += 2)
            for (int x = 0; x < kLargeur; x += 2) {
                const DWORD c = qxpnt_Pixel(s.pPeintre, x, y);
                if (((c >> 16) & 0xFF) < 128 && ((c >> 8) & 0xFF) < 128 && (c & 0xFF) < 128) nSombres++;
            }
        EXPECT_GT(nSombres, 100);
    }
    EXPECT_EQ(p->vRelease(), 0);
}

std::string sNomCorpus(const testing::TestParamInfo<std::string>& info) {
    std::string s = info.param.substr(qxtest::sCorpus().size() + 1);
    for (char& c : s)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return s;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusRenduRTF,
                         testing::ValuesIn(qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf")), sNomCorpus);

} // namespace
