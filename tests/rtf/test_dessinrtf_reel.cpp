// A laid-out model drawn with the real painter: text in its colours and background, a
// justified paragraph, a bulleted one, a table row with a coloured cell and a picture. The
// drawing is saved as a PNG in the build folder and its pixels are checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "rtf/destinationrtf.h"
#include "rtf/documentrtf.h"
#include "rtf/imagebrosse.h"
#include "rtf/miseenpagertf.h"
#include "rtf/tablelogiquertf.h"
#include "rtf/visiteursrtf.h"

namespace {

// The real and the deterministic painter are both registered through here under the same number,
// version and name.
void vEnregistre(IComposantePeinture* p) {
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture, p);
}

// Builds a run but does not add it: the caller still has to pass it to vAjouteElement or
// vAjouteElementCellule. Alignment 4 gives the justified paragraph.
CElemLogiqueRTF_Texte* pRun(CDocumentRTF& clDoc, const char16_t* psz, int nAlignement = 0) {
    auto* p = new CElemLogiqueRTF_Texte(&clDoc);
    p->vSetTexte(psz);
    p->vSetPolice(u"Arial");
    p->vSetTaille(240);
    p->vSetAlignement(nAlignement);
    return p;
}

// A 2 x 1 BMP (red, blue) as the hexadecimal text of a picture.
std::string sHexaBMP() {
    // Pixels start at byte 54. Two pixels of 3 bytes make 6, padded to a row of 8, hence the file
    // size of 62. Bytes go blue, green, red, so 00 00 FF is the red pixel.
    const unsigned char v[] = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                               1, 0, 24, 0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               0, 0, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};
    std::string s;
    // Two digits and the terminating NUL.
    char sz[3];
    for (unsigned char c : v) {
        std::snprintf(sz, sizeof sz, "%02x", c);
        s += sz;
    }
    return s;
}

TEST(DessinRTFReel, ModeleDessineEtSauve) {
    vEnregistre(qxpnt_ComposanteReelle());
    SIZE sz{420, 320};
    IPeintre* pPeintre = pCreePeintre(&sz, 0);
    ASSERT_NE(pPeintre, nullptr);
    auto* pDest = new CDestinationDC(pPeintre);
    {
        CDocumentRTF clDoc;
        CElemLogiqueRTF_Texte* pTitre = pRun(clDoc, u"Titre en gras\n");
        pTitre->vSetGras(1);
        pTitre->vSetTaille(320);
        clDoc.vAjouteElement(pTitre);
        CElemLogiqueRTF_Texte* pCouleur = pRun(clDoc, u"Texte rouge sur jaune");
        // Colours go in with red in the low byte, but qxpnt_Pixel answers with red in the high
        // byte: the background 0x00FFFF set here is read back as 0xFFFF00.
        pCouleur->vSetCouleurTexte(0x0000FF);
        pCouleur->vSetCouleurFond(0x00FFFF);
        clDoc.vAjouteElement(pCouleur);
        clDoc.vAjouteElement(pRun(clDoc, u" puis noir.\n"));
        clDoc.vAjouteElement(pRun(clDoc,
                                  u"Un paragraphe justifi\u00e9 assez long pour tenir sur plusieurs lignes, dont "
                                  u"toutes sauf la derni\u00e8re touchent les deux bords.\n",
                                  4));
        CElemLogiqueRTF_Texte* pPuce = pRun(clDoc, u"Un point de liste\n");
        pPuce->vSetRetraitGauche(360);
        // The negative first-line indent hangs the bullet: 360 - 180 puts it at 180, left of the
        // text at 360.
        pPuce->vSetRetraitPremiereLigne(-180);
        pPuce->vSetPuce();
        clDoc.vAjouteElement(pPuce);
        auto* pLigne = new CElemLogiqueRTF_Table(&clDoc);
        pLigne->vAjouteElementCellule(pRun(clDoc, u"Cellule A"));
        pLigne->vCelluleSuivante();
        pLigne->vAjouteElementCellule(pRun(clDoc, u"Cellule B"));
        CDefLigneRTF d;
        for (LONG nBord : {2400, 4800}) {
            auto* pDef = new CRTFCell;
            pDef->vInitialise();
            // An edge counted from the row's start, not a width: 2400 then 4800 make two columns
            // of 2400.
            pDef->nBordDroit = nBord;
            d.tabCellules.vAjoute(pDef);
        }
        // An index into the colour list given to vFixeFormatLigne, so 1 picks 0xC0E0FF.
        d.pGetCellule(1)->nFond = 1;
        d.stFormat.nEcart = 108;
        pLigne->vFixeFormatLigne(&d, std::vector<LONG>{0, 0xC0E0FF});
        clDoc.vAjouteElement(pLigne);
        auto* pImage = new CElemLogiqueRTF_Image(&clDoc);
        const std::string sHexa = sHexaBMP();
        // The length includes the NUL: 62 bytes give 124 digits, so 125 is passed.
        pImage->vSetImage(600, 300, sHexa.c_str(), int(sHexa.size()) + 1, 0, 0);
        IImage* pObjet = pImage->pGetObjetImage();
        ASSERT_NE(pObjet, nullptr);
        // pGetObjetImage hands over a reference; the object was only needed to show that the
        // picture loads.
        pObjet->vRelease();
        clDoc.vAjouteElement(pImage);

        CMiseEnPageRtf cl;
        cl.vMiseEnPage(&clDoc, pDest, 400);
        // The model is drawn 10 pixels in from the left and top, while the layout's rectangles do
        // not include that shift. Hence the + 10 in the pixel reads below. The clip is 400 wide,
        // like the layout.
        CVisitDessinRTF clDessin(pDest, 10, 10, RECT{10, 10, 410, 310});
        cl.bVisite(&clDessin, 0);
        const std::string sFichier = std::string(QX_BIN_DIR) + "/dessin_modele_rtf.png";
        EXPECT_TRUE(qxpnt_SauvePNG(pPeintre, sFichier.c_str()));

        // The yellow background of the coloured run, on its line.
        const CLigneRtfRendu& l1 = *cl.pGetLigne(1);
        ASSERT_EQ(l1[1].pElement, pCouleur);
        RECT rc;
        l1.vGetRectPortion(l1.pGet(1), &rc, 1);
        int nJaune = 0, nRouge = 0;
        for (int x = rc.left + 10; x < rc.right + 10; x++)
            for (int y = rc.top + 10; y < rc.bottom + 10; y++) {
                const DWORD p = qxpnt_Pixel(pPeintre, x, y);
                nJaune += p == 0xFFFF00;
                // Smoothed glyph edges mix red with the yellow behind, so near-reds count too.
                // Pure yellow has 0xFF00 in its low 16 bits and stays out.
                nRouge += (p >> 16) > 0xC0 && (p & 0xFFFF) < 0x6060;
            }
        EXPECT_GT(nJaune, 100);
        EXPECT_GT(nRouge, 10);
        // The picture: its left half red, its right half blue.
        const CLigneRtfRendu& lImage = *cl.pGetLigne(cl.nGetNombre() - 1);
        lImage.vGetRectPortion(lImage.pGet(0), &rc, 1);
        ASSERT_EQ(lImage[0].pElement, pImage);
        // Both samples lie one pixel inside the picture, as rc.right is exclusive, far from the
        // middle where stretching could blend the two colours.
        EXPECT_EQ(qxpnt_Pixel(pPeintre, rc.left + 10 + 1, rc.top + 10 + 5), 0xFF0000u);
        EXPECT_EQ(qxpnt_Pixel(pPeintre, rc.right + 10 - 2, rc.top + 10 + 5), 0x0000FFu);
    }
    // The document, layout and drawing visitor have ended with the block above, before the
    // destination and painter they used are released.
    pDest->vRelease();
    pPeintre->vRelease();
    // The registration outlives this test, so the deterministic painter is registered again for
    // the tests that follow.
    vEnregistre(qxpnt_ComposanteDeterministe());
}

} // namespace
