// A page through the HTML display parser over litehtml and the real painting component: its
// elements drawn as a consumer draws them, saved as PNG, and some pixels looked at.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "html/parseur_html.h"
#include "html/tvr_adaptateurs.h"
#include "platform/paint/qxpaint.h"
#include "rtf/imagebrosse.h"
#include "rtf/police.h"
#include "tests/html/parseur_html_support.h"

namespace {

// Both calls in the test go through here, so the real and the deterministic painting component are
// registered under the same number, version and name.
void vRegistrePeinture(IComposantePeinture* p) {
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, p);
}

// Frames, polygons, pictures and text runs, in list order, at (x0, y0).
void vDessine(IPeintre* pPeintre, IParseur* pParseur, int x0, int y0) {
    // pGetElement is matched by a vRelease at the end of each turn, so no path in the body may
    // leave the loop early.
    for (int i = 0; i < pParseur->nGetNbElements(); ++i) {
        IElementParseur* e = pParseur->pGetElement(i);
        RECT rc;
        e->vGetRect(&rc);
        rc.left += x0;
        rc.right += x0;
        rc.top += y0;
        rc.bottom += y0;
        stRECTANGLE r;
        r.vDepuisRECT(rc);
        if (IElementParseurCadre* c = e->pGetCadre()) {
            DWORD clrFond = c->dwGetCouleurFond();
            if (bEstCouleurPure(clrFond)) {
                CBrosse b(&clrFond);
                pPeintre->vRectanglePlein(&b, nullptr, &r);
            }
            // The corners run clockwise from the top left, so side n joins corner n to corner n +
            // 1; the modulo brings side 3 from the bottom left back to the top left.
            const POINT coins[4] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
            for (int nCote = 0; nCote < 4; ++nCote) { // 0 top, 1 right, 2 bottom, 3 left
                const int n = c->nGetLargeurBordure(nCote);
                const DWORD clr = c->dwGetCouleurBordure(nCote);
                if (n <= 0 || !bEstCouleurPure(clr)) continue;
                stDESCTRAIT t;
                t.vInit(0, n, &clr);
                const POINT a = coins[nCote], b = coins[(nCote + 1) % 4];
                pPeintre->vTraceLigne(&t, &a, &b);
            }
        } else if (IElementParseurTexte* t = e->pGetTexte()) {
            CDescPolice d;
            t->vGetPolice(&d);
            LOGFONTW lf{};
            d.vGetLogFont(&lf, 96);
            IPolice* pPolice = pPeintre->pCreePolice();
            pPolice->vSetLogFont(&lf);
            // The metrics must be read before the text is placed: the point given to vDessineTexte
            // is the left edge and the baseline, found as the top of the rectangle plus the
            // ascent.
            stMETRIQUESPOLICE m{};
            pPolice->vGetMetriques(&m, nullptr);
            const std::u16string s = t->psGetTexte();
            // One advance per UTF-16 unit. The widths come as integers and the glyph description
            // is given floats; without widths the advances stay at zero.
            std::vector<float> av(s.size(), 0.0f);
            if (const int* pn = t->pGetLargeursCaract())
                for (size_t k = 0; k < s.size(); ++k) av[k] = float(pn[k]);
            CDescGlypheTexte g(av.data(), int(av.size()), s.c_str(), int(s.size()), t->dwGetCouleurTexte());
            POINT pt{rc.left, rc.top + LONG(m.dAscendante)};
            pPeintre->vDessineTexte(pPolice, &g, &pt, 0);
            pPolice->vRelease();
        }
        e->vRelease();
    }
}

TEST(ParseurHTMLRendu, PagePNG) {
    vRegistrePeinture(qxpnt_ComposanteReelle());
    {
        qxtest::CEnvironnement env(qxweb_MoteurLitehtml());
        auto* d = new qxtest::CDestTest;
        auto* p = new CParseurHTMLWebKit(
            CXYStringW(u"<body style='font-family:Arial'><h1>Title</h1>"
                       u"<p>Hello <b>world</b>, <i>italic</i> text that runs long enough to wrap onto a "
                       u"second line at five hundred pixels.</p>"
                       u"<table border=1 style='border-collapse:collapse'><tr><td style='background:#ffe080'>"
                       u"cell one</td><td>cell two</td></tr></table>"
                       u"<ul><li>first item</li><li>second item</li></ul>"
                       u"<div style='background:#3060c0;color:white;padding:6px'>blue box</div></body>"),
            CXYStringW());
        SIZE taille{500, 0};
        ASSERT_EQ(p->bParse(d, &taille), 1);
        // 500 pixels of layout plus the offset of 10 passed to vDessine, kept free on the left and
        // on the right, make 520.
        SIZE surface{520, 420};
        IPeintre* pPeintre = qxpnt_ComposanteReelle()->pCreePeintre(&surface, 0, 0);
        ASSERT_NE(pPeintre, nullptr);
        // Painted over the whole surface first, so pixels that no element covers are light and do
        // not enter the dark count.
        DWORD blanc = 0x00FFFFFF;
        CBrosse fond(&blanc);
        stRECTANGLE r{0, 0, 520, 420};
        pPeintre->vRectanglePlein(&fond, nullptr, &r);
        vDessine(pPeintre, p, 10, 10);
        const std::string sFichier = std::string(QX_BIN_DIR) + "/parseur_html_rendu.png";
        EXPECT_TRUE(qxpnt_SauvePNG(pPeintre, sFichier.c_str()));

        // The yellow cell and the blue box are where their frames are.
        int nJaune = 0, nBleu = 0, nSombre = 0;
        for (int i = 0; i < p->nGetNbElements(); ++i) {
            IElementParseur* e = p->pGetElement(i);
            RECT rc;
            e->vGetRect(&rc);
            if (IElementParseurCadre* c = e->pGetCadre()) {
                const DWORD clr = c->dwGetCouleurFond();
                // The frame was drawn shifted by 10 both ways, so the probe is at the middle of
                // its width and one row below its top edge: a frame from x = 0 to 100 with its top
                // at 20 is read at (60, 31).
                const DWORD px = qxpnt_Pixel(pPeintre, (rc.left + rc.right) / 2 + 10, rc.top + 11);
                // The parser gives the background as 0x00BBGGRR and qxpnt_Pixel gives 0xRRGGBB, so
                // #ffe080 is 0x0080E0FF on one side and 0xFFE080 on the other. Both must match for
                // the frame to count.
                if (clr == 0x0080E0FF && px == 0xFFE080) ++nJaune;
                if (clr == 0x00C06030 && px == 0x3060C0) ++nBleu;
            }
            e->vRelease();
        }
        for (int y = 0; y < 420; ++y)
            for (int x = 0; x < 520; ++x)
                if ((qxpnt_Pixel(pPeintre, x, y) & 0xFFFFFF) < 0x404040) ++nSombre;
        EXPECT_EQ(nJaune, 1);
        EXPECT_EQ(nBleu, 1);
        EXPECT_GT(nSombre, 200); // text was drawn
        pPeintre->vRelease();
        p->vRelease();
        d->vRelease();
    }
    vRegistrePeinture(qxpnt_ComposanteDeterministe());
}

} // namespace
