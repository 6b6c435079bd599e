// The web engine as the module reaches it: the shared configuration, the web view, and the
// adapters the engine paints, measures and loads through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "foundation/xerror.h"
#include "html/tvr_adaptateurs.h"
#include "html/webkit_vue.h"
#include "module/entry.h"
#include "module/webkit_config.h"
#include "platform/paint/qxpaint.h"
#include "platform/runtime/qxruntime.h"
#include "platform/vm/qxvm.h"
#include "platform/web/qxweb.h"
#include "rtf/imagebrosse.h"

using namespace TVRWebKit;

namespace {

// Reads the journal in two calls. The first, with no buffer, only asks for the length n. The
// second gets n + 1 bytes because it also writes a terminating NUL, which the final resize drops
// so that exact comparisons work.
std::string sJournal() {
    int n = qxpnt_LitJournal(nullptr, 0);
    std::string s(size_t(n) + 1, '\0');
    qxpnt_LitJournal(s.data(), n + 1);
    s.resize(size_t(n));
    return s;
}

// Puts p under the number, version and name by which a configuration finds its engine. The
// registration outlives the test that makes it, so a test that swaps the engine, or registers
// null, has to register the scripted one again before it ends.
void vEnregistreMoteur(ITVRMoteur* p) {
    qxrt_EnregistreComposanteComptee(kNumeroMoteur, kVersionMoteur, kNomMoteur, p);
}

// A notification object that counts its references and answers one name.
class CNotification final : public INotificationWebKit {
public:
    // The count is only watched and reaching zero deletes nothing, because the tests keep this
    // object on the stack.
    LONG vAddRef() override { return ++nCompteur; }
    LONG vRelease() override { return --nCompteur; }
    BOOL bResoutRessource(const WCHAR* pszNom, const void** pp, DWORD* pn) override {
        // A refused name leaves both outputs untouched. An accepted one writes them without a null
        // check, so whoever asks for "logo" must pass real pointers.
        if (std::u16string(pszNom) != u"logo") return FALSE;
        *pp = "LOGO";
        *pn = 4;
        return TRUE;
    }
    // Starts at 1 for the test's own reference, so 2 means that a configuration holds the object
    // too and 1 that it has let go.
    int nCompteur = 1;
};

TEST(CouleurMoteur, VersCOLORREF) {
    // The engine's colours are 0xAARRGGBB and COLORREF is 0x00BBGGRR, so red and blue change
    // places: 0xFF112233 becomes 0x00332211. Alpha 0 gives the marker 0xFF000000 whatever the
    // other bytes are.
    struct {
        DWORD dwMoteur, dwAttendu;
    } cas[] = {
        {0xFF112233, 0x00332211}, {0x80112233, 0x00332211}, // other alpha values are ignored
        {0x00112233, 0xFF000000},                           // fully transparent: no colour
        {0x00000000, 0xFF000000}, {0xFFFFFFFF, 0x00FFFFFF},
    };
    for (const auto& c : cas) EXPECT_EQ(dwCouleurMoteurVersCOLORREF(c.dwMoteur), c.dwAttendu) << std::hex << c.dwMoteur;
    // The engine's line styles are mapped one by one, not passed through: 0 (no line) becomes 6, 1
    // becomes 0 and 3 becomes 1. A value outside the known ones, such as 9, falls back to 0, the
    // same pen as style 1.
    EXPECT_EQ(nStyleTraitMoteur(0), 6);
    EXPECT_EQ(nStyleTraitMoteur(1), 0);
    EXPECT_EQ(nStyleTraitMoteur(2), 2);
    EXPECT_EQ(nStyleTraitMoteur(3), 1);
    EXPECT_EQ(nStyleTraitMoteur(9), 0);
}

TEST(GlyphesTexte, LuParLesPeintres) {
    // The record keeps the pointer to these advances, as the comparison with af below shows, so
    // the array must live as long as the record is read.
    const float af[2] = {3, 4};
    CDescGlypheTexte g(af, 2, u"ab", 2, 0x00112233);
    const stGLYPHES* p = pLitGlyphes(&g);
    EXPECT_EQ(p->dwTaille, 36u);
    EXPECT_EQ(p->adwMots[1], 2u);
    EXPECT_EQ(p->adwMots[3], 2u);
    EXPECT_EQ(p->clrCouleur, 0x00112233u);
    EXPECT_EQ(pLitTexteGlyphes(&g)->pfAvances, af);
    EXPECT_EQ(std::u16string(pLitTexteGlyphes(&g)->pszTexte, 2), u"ab");
    CDescGlyphe vide;
    EXPECT_EQ(pLitGlyphes(&vide)->adwMots[3], 0u); // a record without a run
}

TEST(ConfigurationWebKit, MoteurPartageEtNotification) {
    qxweb::vRazScript();
    // The scripted engine is shared by the whole test program, so its reference count is compared
    // with this starting value and not with a fixed number.
    const int nAvant = qxweb::nReferencesMoteurScript();
    {
        auto* pConfig = new CWebKitConfiguration;
        _CXErrorModule5 clErreur;
        ITVRMoteur* p1 = pConfig->pGetMoteur(&clErreur);
        ASSERT_EQ(p1, qxweb::pMoteurScript());
        // Taken while p1 is held, so that the next check sees exactly what one more request costs:
        // one reference, which the caller must give back.
        const int n1 = qxweb::nReferencesMoteurScript();
        ITVRMoteur* p2 = pConfig->pGetMoteur(&clErreur);
        EXPECT_EQ(p2, p1);
        EXPECT_EQ(qxweb::nReferencesMoteurScript(), n1 + 1);
        p2->vRelease();
        p1->vRelease();

        CNotification notif;
        pConfig->vSetNotification(&notif);
        EXPECT_EQ(notif.nCompteur, 2);
        // Setting the object already in place must leave the count at 2. A reference added here
        // without one being dropped would never be returned.
        pConfig->vSetNotification(&notif);
        EXPECT_EQ(notif.nCompteur, 2);
        pConfig->vSetNotification(nullptr);
        EXPECT_EQ(notif.nCompteur, 1);
        // Set again on purpose just before the release, so that the configuration is destroyed
        // while it still holds a notification.
        pConfig->vSetNotification(&notif);
        pConfig->vRelease();
        EXPECT_EQ(notif.nCompteur, 1); // the destructor let it go
    }
    // Back to the starting count: the two references handed out and whatever the configuration
    // held for itself have all been returned.
    EXPECT_EQ(qxweb::nReferencesMoteurScript(), nAvant);
}

TEST(ConfigurationWebKit, SansMoteurNiVM) {
    _CXErrorModule5 clErreur;
    // With a null engine registered, the request must give null and not fail in some other way.
    vEnregistreMoteur(nullptr);
    auto* pConfig = new CWebKitConfiguration;
    EXPECT_EQ(pConfig->pGetMoteur(&clErreur), nullptr);
    // The engine comes back before "VM" is taken away, so the next null can only be due to the
    // missing "VM".
    vEnregistreMoteur(qxweb::pMoteurScript());
    qxrt_EnregistreComposante(kNumeroComposanteVM, kVersionComposanteVM, kNomComposanteVM, nullptr);
    EXPECT_EQ(pConfig->pGetMoteur(&clErreur), nullptr); // "VM" is required
    qxrt_EnregistreComposanteComptee(kNumeroComposanteVM, kVersionComposanteVM, kNomComposanteVM, qxvm_ComposanteVM());
    // The same configuration succeeds once both components are back, so an earlier failure is not
    // remembered.
    ITVRMoteur* p = pConfig->pGetMoteur(&clErreur);
    EXPECT_NE(p, nullptr);
    // EXPECT_NE lets the test go on after a failure, hence the guard before the release.
    if (p) p->vRelease();
    pConfig->vRelease();
}

TEST(VueWebKit, ChargeUrlOuHTML) {
    qxweb::vRazScript();
    _CXErrorModule5 clErreur;
    CWebKitView* pVue = CWebKitView::pCree(&clErreur);
    ASSERT_NE(pVue, nullptr); // through the runtime: object 42, then the engine, then a view
    EXPECT_EQ(qxweb::journalScript().nVuesVivantes, 1);
    struct {
        const char16_t* psz;
        bool bURL;
    } cas[] = {
        {u"   HTTPS://x", true}, {u"http://a.b/c", true}, {u"\thttp://", true},        {u"http:/", false},
        {u"https:/", false},     {u"http://", true},      {u"<p>http://x</p>", false}, {u"", false},
    };
    for (const auto& c : cas) {
        EXPECT_EQ(CWebKitView::bEstURL(c.psz, -1), c.bURL)
            << std::string(c.psz, c.psz + std::char_traits<char16_t>::length(c.psz));
        // Cleared for each case, otherwise the address or HTML recorded by the previous one could
        // satisfy the checks below.
        qxweb::vRazScript();
        pVue->bCharge(CXYStringW(), c.psz, -1);
        auto j = qxweb::journalScript();
        EXPECT_EQ(j.sURL, c.bURL ? std::u16string(c.psz) : u"");
        EXPECT_EQ(j.sHTML, c.bURL ? u"" : std::u16string(c.psz));
    }
    pVue->vSetTaille({640, 480});
    EXPECT_EQ(qxweb::journalScript().nLargeur, 640);
    ITVRMoteur* pMoteur = pVue->pGetMoteur();
    EXPECT_EQ(pMoteur, qxweb::pMoteurScript());
    // pGetMoteur hands out a counted reference, even when asked through the view.
    pMoteur->vRelease();
    pVue->vRelease();
    EXPECT_EQ(qxweb::journalScript().nVuesVivantes, 0);
}

TEST(VueWebKit, AdresseDeBase) {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char sz[] = "/tmp/qxvue_XXXXXX";
    ASSERT_NE(mkdtemp(sz), nullptr);
    // A blank and a '#' in the folder name: left as they are, the '#' would start a fragment and
    // cut the address short.
    std::string sDossier = std::string(sz) + "/a b#c";
    std::filesystem::create_directory(sDossier);
    std::u16string w;
    // Widening char by char is right only for ASCII, which this path is.
    for (char c : sDossier) w += char16_t(c);
    CXYStringW sChemin(w.c_str());
    CXYStringW sURL = CWebKitView::sURLBase(sChemin);
    std::u16string sAttendu = u"file://";
    for (char c : std::string(sz)) sAttendu += char16_t(c);
    sAttendu += u"/a%20b%23c";
    EXPECT_EQ(std::u16string(sURL.psz()), sAttendu);
    // A folder that does not exist gives an empty address, as an empty path does. This is why the
    // test creates its folder before asking.
    EXPECT_TRUE(CWebKitView::sURLBase(CXYStringW(u"/tmp/qx_absent_zz")).bVide());
    EXPECT_TRUE(CWebKitView::sURLBase(CXYStringW()).bVide());

    qxweb::vRazScript();
    _CXErrorModule5 clErreur;
    CWebKitView* pVue = CWebKitView::pCree(&clErreur);
    ASSERT_NE(pVue, nullptr);
    pVue->bCharge(sChemin, u"<p>x</p>", -1);
    // bCharge is given the plain path and does the conversion itself, so the engine sees the
    // escaped form.
    EXPECT_EQ(qxweb::journalScript().sURLBase, sAttendu);
    pVue->vRelease();
    std::filesystem::remove_all(sz);
}

TEST(VueWebKit, PeintAvecOrigine) {
    qxweb::vRazScript();
    qxweb::stAPPEL r;
    r.eGenre = qxweb::stAPPEL::eREMPLIT;
    // Fractions chosen to tell truncation from rounding: 1.9 becomes 1 and, with the origin's 10,
    // lands at 11, where rounding would give 12. Likewise 2.2 becomes 2 and then 22.
    r.a[0] = 1.9f;
    r.a[1] = 2.2f;
    r.a[2] = 10;
    r.a[3] = 5;
    r.clr[0] = 0xFF112233;
    qxweb::stAPPEL t;
    t.eGenre = qxweb::stAPPEL::eTEXTE;
    t.a[0] = 0;
    // With the origin's 20 this gives the 32 looked for in the journal.
    t.a[1] = 12;
    t.sTexte = u"ab";
    qxweb::stAPPEL l;
    l.eGenre = qxweb::stAPPEL::eLIGNE;
    l.a[2] = 50;
    l.n[0] = 0; // no line: still handed on, with pen style 6
    l.a[4] = 1;
    qxweb::stAPPEL i;
    // Called while the view paints, with the adapters the engine receives. A failing ASSERT in
    // here leaves only the lambda, and the rest of the test still runs.
    i.fonction = [](ITVRPainter* pP, ITVRInterface* pI) {
        // The engine got the host's services.
        ASSERT_NE(pI, nullptr);
        EXPECT_EQ(pI->nGetVersion(), 5);
        EXPECT_NE(pI->pGetUnicodeManager(), nullptr);
        EXPECT_EQ(pI->pGetProxyZLib()->nGetVersion(), 1);
        EXPECT_EQ(pI->pGetProxyLibXML()->nGetVersion(), 1);
        // Names that are not found, the empty one included, are refused without the outputs being
        // written, so null pointers are accepted here.
        EXPECT_FALSE(pI->bResoutRessource(u"", nullptr, nullptr));
        EXPECT_FALSE(pI->bResoutRessource(u"absent", nullptr, nullptr));
        ITVRPath* pChemin = pI->pCreeChemin();
        pChemin->vAjouteRectangle(0, 0, 4, 4);
        // Line style 1 with an opaque black gives the stroke. The last colour has alpha 0, so no
        // fill may follow.
        pP->vDessineChemin(pChemin, 0, 1.0f, 1, 0xFF000000, 0, 0x00FFFFFF);
        pChemin->vRelease();
    };
    i.eGenre = qxweb::stAPPEL::eFONCTION;
    qxweb::vFixeScript({r, t, l, i});
    _CXErrorModule5 clErreur;
    CWebKitView* pVue = CWebKitView::pCree(&clErreur);
    ASSERT_NE(pVue, nullptr);
    SIZE taille{100, 100};
    IPeintre* pPeintre = pCreePeintre(&taille, 0);
    // Cleared just before painting, so that what is found below comes from vPeint alone.
    qxpnt_RazJournal();
    pVue->vPeint(pPeintre, RECT{0, 0, 100, 100}, POINT{10, 20}, nullptr);
    std::string s = sJournal();
    EXPECT_NE(s.find("rectangle_plein"), std::string::npos) << s;
    EXPECT_NE(s.find("11,22"), std::string::npos) << s;  // truncated, then moved by the origin
    EXPECT_NE(s.find("332211"), std::string::npos) << s; // the colour as COLORREF
    EXPECT_NE(s.find("texte_glyphes"), std::string::npos) << s;
    EXPECT_NE(s.find("10,32"), std::string::npos) << s;
    EXPECT_NE(s.find("ligne"), std::string::npos) << s;
    EXPECT_NE(s.find("trace_chemin"), std::string::npos) << s; // stroked only: the fill has alpha 0
    EXPECT_EQ(s.find("peint_chemin"), std::string::npos) << s;
    // The engine gets the rectangle as it was passed, 100 and not 110: the origin is applied to
    // what is drawn, not to the area asked for.
    EXPECT_EQ(qxweb::journalScript().rcPeint[2], 100);
    pPeintre->vRelease();
    pVue->vRelease();
    // The script is shared with the other tests and would otherwise be played by the next view
    // that paints.
    qxweb::vRazScript();
}

TEST(InterfaceTVR, RessourcesEtPolices) {
    qxvm_Reinitialise();
    {
        auto* pI = new CTVRInterface;
        EXPECT_FALSE(pI->bResoutRessource(u"logo", nullptr, nullptr)); // neither notification nor "VM"
        _CXErrorModule5 clErreur;
        ASSERT_TRUE(pI->bInitialise(&clErreur));
        // Added after bInitialise, yet found below: resources are looked up at the time of the
        // request.
        qxvm_FixeRessource(u"img", "PNGDATA", 7);
        const void* p = nullptr;
        DWORD n = 0;
        EXPECT_TRUE(pI->bResoutRessource(u"img", &p, &n));
        EXPECT_EQ(std::string(static_cast<const char*>(p), n), "PNGDATA");
        // "logo" is still unknown here, which shows that the later success comes from the
        // notification object.
        EXPECT_FALSE(pI->bResoutRessource(u"logo", &p, &n));

        // The shared configuration's notification object answers first.
        auto* pConfig = static_cast<CWebKitConfiguration*>(pGetConfigurationWebKit());
        ASSERT_NE(pConfig, nullptr);
        CNotification notif;
        pConfig->vSetNotification(&notif);
        EXPECT_TRUE(pI->bResoutRessource(u"logo", &p, &n));
        EXPECT_EQ(n, 4u);
        // "img" is still in "VM" and was found a moment ago. Once a notification object is set,
        // its refusal is final and "VM" is not asked.
        EXPECT_FALSE(pI->bResoutRessource(u"img", &p, &n));
        // The notification lives on this stack frame while the shared configuration goes on, so it
        // must be taken out before the block ends.
        pConfig->vSetNotification(nullptr);

        // Fonts measure on the shared painter's device (the deterministic metrics).
        ITVRPolice* pPolice = pI->pCreePolice();
        LOGFONTW lf{};
        // A negative height asks for the character height without internal leading, as in GDI.
        // Here 20 comes back as 16 above the baseline plus 4 below.
        lf.lfHeight = -20;
        pPolice->vSetLogFont(&lf);
        TEXTMETRICW tm{};
        ASSERT_TRUE(pPolice->bGetMetriques(pI->pGetPainterPartage(), &tm));
        EXPECT_EQ(tm.tmHeight, 20);
        EXPECT_EQ(tm.tmAscent, 16);
        EXPECT_EQ(tm.tmDescent, 4);
        double ad[3] = {0, 0, 0};
        EXPECT_TRUE(pPolice->bMesureAvances(pI->pGetPainterPartage(), u"abc", 3, ad));
        EXPECT_EQ(ad[2], 10.0);
        pPolice->vRelease();
        // A font without an interface behind it, measured without a painter, must report failure
        // and leave the caller to cope.
        CTVRPolice vide(nullptr);
        EXPECT_FALSE(vide.bGetMetriques(nullptr, &tm));

        // Pictures: a picture that cannot be loaded still gives an image object.
        ITVRImage* pImg = pI->pChargeImageMemoire("xx", 2, u"nom");
        ASSERT_NE(pImg, nullptr);
        EXPECT_EQ(pImg->nGetVersion(), 2);
        EXPECT_EQ(std::u16string(pImg->pszGetNom()), u"nom");
        // A failed load shows as a width of 0, not as a null pointer, so a caller has to look at
        // the size.
        EXPECT_EQ(pImg->nGetLargeur(), 0);
        pImg->vRelease();
        pI->vRelease();
    }
    // Drops the "img" resource, which later tests would otherwise still find.
    qxvm_Reinitialise();
}

// The litehtml engine through the module's view and adapters, on the deterministic painter.
TEST(VueWebKit, MoteurLitehtml) {
    vEnregistreMoteur(qxweb_MoteurLitehtml());
    {
        // A configuration of its own, so that the engine is the one registered now.
        auto* pConfig = new CWebKitConfiguration;
        _CXErrorModule5 clErreur;
        ITVRMoteur* pMoteur = pConfig->pGetMoteur(&clErreur);
        ASSERT_EQ(pMoteur, qxweb_MoteurLitehtml());
        ITVRVue* pVue = pMoteur->pCreeVue();
        // Far taller than the 400-pixel surface, so that no part of the page falls outside the
        // area painted.
        pVue->vSetTaille(600, 10000);
        pVue->bChargeHTML(u"<p>Hello <b>world</b></p><table border=1><tr><td>x</td></tr></table>", -1, u"");
        SIZE taille{600, 400};
        IPeintre* pPeintre = pCreePeintre(&taille, 0);
        CTVRPainterLocal clPainter(pPeintre, nullptr, 0, 0);
        qxpnt_RazJournal();
        pVue->vPeint(&clPainter, 0, 0, 600, 10000);
        std::string s = sJournal();
        size_t n = 0;
        // Counts occurrences by starting each search one character after the last hit. The final
        // find gives npos, which ends the loop.
        for (size_t k = s.find("texte_glyphes"); k != std::string::npos; k = s.find("texte_glyphes", k + 1)) ++n;
        EXPECT_EQ(n, 3u) << s; // "Hello ", "world", "x"
        n = 0;
        // A plain substring search, which "polyligne" would match as well. The count of 8, four
        // sides for the table and four for its cell, therefore also relies on no polyline being
        // drawn.
        for (size_t k = s.find("ligne"); k != std::string::npos; k = s.find("ligne", k + 1)) ++n;
        EXPECT_EQ(n, 8u) << s; // the table's and the cell's sides
        pPeintre->vRelease();
        pVue->vRelease();
        pMoteur->vRelease();
        pConfig->vRelease();
    }
    // An absolute zero can be checked here: with the view, the engine reference and the
    // configuration released, nobody holds this engine, and its registration does not count as a
    // holder.
    EXPECT_EQ(qxweb::nReferencesMoteurLitehtml(), 0);
    vEnregistreMoteur(qxweb::pMoteurScript());
}

} // namespace

namespace {

// A page through litehtml, the module's painter adapter and the real painter, saved as PNG.
TEST(VueWebKit, RenduPNG) {
    // The real component replaces the deterministic one in the registry as well, so that code
    // which finds the painting component by its number gets the same one that creates the surface
    // below.
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture,
                              qxpnt_ComposanteReelle());
    vEnregistreMoteur(qxweb_MoteurLitehtml());
    {
        auto* pConfig = new CWebKitConfiguration;
        _CXErrorModule5 clErreur;
        ITVRMoteur* pMoteur = pConfig->pGetMoteur(&clErreur);
        ASSERT_NE(pMoteur, nullptr);
        ITVRVue* pVue = pMoteur->pCreeVue();
        pVue->vSetTaille(600, 400);
        pVue->bChargeHTML(u"<body style='font-family:Arial'><h1>Title</h1>"
                          u"<p>Hello <b>world</b>, <i>italic</i> and <u>underlined</u> text that runs long enough "
                          u"to wrap onto a second line at six hundred pixels.</p>"
                          u"<div style='background:#ffe0a0;padding:4px'>On a background</div>"
                          u"<ul><li>first</li><li>second</li></ul><ol><li>one</li><li>two</li></ol>"
                          u"<table border=1><tr><td>x</td><td style='color:#c00000'>red</td></tr>"
                          u"<tr><td colspan=2>both</td></tr></table></body>",
                          -1, u"");
        SIZE taille{600, 400};
        IPeintre* pPeintre = qxpnt_ComposanteReelle()->pCreePeintre(&taille, 0, 0);
        ASSERT_NE(pPeintre, nullptr);
        CTVRPainterLocal clPainter(pPeintre, nullptr, 0, 0);
        // White goes down before the page, because the page paints only its own boxes and text.
        // Pixels it leaves alone would otherwise keep whatever the new surface holds and could
        // upset the dark count.
        clPainter.vRemplitRectangleCouleur(0, 0, 600, 400, 0xFFFFFFFF);
        pVue->vPeint(&clPainter, 0, 0, 600, 400);
        // Saved in a folder beside the binaries, so that the result can be looked at.
        // create_directories accepts a folder that is already there.
        std::filesystem::path p = std::filesystem::path(QX_BIN_DIR) / ".." / "test-output";
        std::filesystem::create_directories(p);
        EXPECT_TRUE(qxpnt_SauvePNG(pPeintre, (p / "webkit_rendu.png").string().c_str()));
        // Something dark was drawn (text, borders) and the background box is there.
        int nSombres = 0, nFond = 0;
        // One pixel in four is read, 300 by 200 samples, which is plenty for the loose limits
        // below.
        for (int y = 0; y < 400; y += 2)
            for (int x = 0; x < 600; x += 2) {
                DWORD c = qxpnt_Pixel(pPeintre, x, y);
                // Only the two low bytes, blue and green, are compared. The red cell text,
                // 0xC00000, has both at 0 and so counts as dark along with the black text, while
                // the white ground and the coloured box do not.
                if ((c & 0xFF) < 0x60 && ((c >> 8) & 0xFF) < 0x60) ++nSombres;
                // qxpnt_Pixel gives 0xRRGGBB, the order of the style's #ffe0a0, not that of
                // COLORREF. Equality is enough because the box is a flat colour.
                if (c == 0xFFE0A0) ++nFond;
            }
        // Low limits on purpose: the exact numbers depend on the fonts and on the smoothing of
        // their edges.
        EXPECT_GT(nSombres, 100);
        EXPECT_GT(nFond, 100);
        pPeintre->vRelease();
        pVue->vRelease();
        pMoteur->vRelease();
        pConfig->vRelease();
    }
    vEnregistreMoteur(qxweb::pMoteurScript());
    // The deterministic component must come back too, since the other tests compare exact journal
    // text and metrics.
    qxrt_EnregistreComposante(kNumeroComposantePeinture, kVersionComposantePeinture, kNomComposantePeinture,
                              qxpnt_ComposanteDeterministe());
}

} // namespace

namespace {

// Pictures come from below the base folder (or from the host's resources), never from elsewhere.
TEST(VueWebKit, ImagesSousLaBase) {
    char sz[] = "/tmp/qximg_XXXXXX";
    ASSERT_NE(mkdtemp(sz), nullptr);
    const std::string sRacine = sz;
    std::filesystem::create_directory(sRacine + "/base");
    const unsigned char bmp[] = {'B', 'M', 62, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0,    0,    40,   0,    0,    0,    2, 0, 0,
                                 0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0,    8,    0,    0,    0,    0,    0, 0, 0,
                                 0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0};
    // The same picture is written below the base folder and beside it. Since the bytes are
    // identical, a refusal can only be due to the place.
    for (const std::string& s : {sRacine + "/base/p.bmp", sRacine + "/dehors.bmp"})
        std::ofstream(s, std::ios::binary).write(reinterpret_cast<const char*>(bmp), sizeof bmp);
    // No file has this name, so the case that uses it can succeed only through the host's
    // resources.
    qxvm_FixeRessource(u"res.bmp", bmp, int(sizeof bmp));
    vEnregistreMoteur(qxweb_MoteurLitehtml());
    {
        auto* pConfig = new CWebKitConfiguration;
        _CXErrorModule5 clErreur;
        ITVRMoteur* pMoteur = pConfig->pGetMoteur(&clErreur);
        ASSERT_NE(pMoteur, nullptr);
        SIZE taille{300, 300};
        IPeintre* pPeintre = pCreePeintre(&taille, 0);
        std::u16string wBase;
        for (char c : sRacine + "/base") wBase += char16_t(c);
        struct {
            const char16_t* pszHTML;
            // Null means that no image operation at all may appear. The size in the expected text
            // is the picture's own: "image 2x1" also holds for the case that asks for 20 by 10.
            const char* pszAttendu;
        } cas[] = {
            {u"<img src=p.bmp width=20 height=10>", "image 2x1"},
            {u"<img src=res.bmp>", "image 2x1"},
            {u"<img src=../dehors.bmp>", nullptr},
            {u"<img src=http://example.org/p.bmp>", nullptr},
            {u"<div style='background-image:url(p.bmp);width:8px;height:2px'></div>", "image 2x1"},
        };
        for (const auto& c : cas) {
            ITVRVue* pVue = pMoteur->pCreeVue();
            pVue->vSetTaille(300, 300);
            // The final slash matters: with it "p.bmp" resolves inside base and "../dehors.bmp"
            // just outside. Without it, the usual rules for relative addresses would replace
            // "base" itself.
            std::u16string wURL = u"file://" + wBase + u"/";
            pVue->bChargeHTML(c.pszHTML, -1, wURL.c_str());
            CTVRPainterLocal clPainter(pPeintre, nullptr, 0, 0);
            qxpnt_RazJournal();
            pVue->vPeint(&clPainter, 0, 0, 300, 300);
            std::string s = sJournal();
            if (c.pszAttendu)
                EXPECT_NE(s.find(c.pszAttendu), std::string::npos) << s;
            else
                EXPECT_EQ(s.find("image"), std::string::npos) << s;
            pVue->vRelease();
        }
        pPeintre->vRelease();
        pMoteur->vRelease();
        pConfig->vRelease();
    }
    vEnregistreMoteur(qxweb::pMoteurScript());
    qxvm_Reinitialise();
    std::filesystem::remove_all(sRacine);
}

} // namespace

namespace {

// What each painter operation hands the painting component, one journal line each.
TEST(PainterTVR, Operations) {
    SIZE taille{50, 50};
    IPeintre* pPeintre = pCreePeintre(&taille, 0);
    ASSERT_NE(pPeintre, nullptr);
    // The origin (3, 4) is added to positions and never to sizes, so a rectangle at 0,0 of 5 by 6
    // appears as 3,4,5,6.
    CTVRPainter* p = new CTVRPainter(pPeintre, nullptr, 3, 4);
    EXPECT_EQ(p->nGetVersion(), 8);
    // Some results worth working out. The horizontal stroke at y 10 lies at 10 + 4 = 14 with
    // thickness 1, but at 15 with thickness 3, because half the thickness (3 / 2 = 1) is added to
    // centre it. vLigne takes an extent, so 0,9 from the origin ends at 3,13. The alpha of a fill
    // is handed on beside the colour: 0x80112233 gives 00332211/128.
    struct {
        std::function<void(CTVRPainter*)> fn;
        const char* pszJournal;
    } cas[] = {
        {[](CTVRPainter* q) { q->vTraitHorizontal(1.5f, 10, 20, 1.0f, 0xFF102030); },
         "ligne 0/1/00302010 4,14 24,14\n"},
        {[](CTVRPainter* q) { q->vTraitHorizontal(1, 10, 20, 3.0f, 0xFF102030); }, "ligne 0/3/00302010 4,15 24,15\n"},
        {[](CTVRPainter* q) { q->vLigne(0, 0, 0, 9, 3, 2.0f, 0xFF0000FF, 0); }, "ligne 1/2/00FF0000 3,4 3,13\n"},
        {[](CTVRPainter* q) { q->vLigne(0, 0, 9, 0, 0, 2.0f, 0xFF0000FF, 0); }, "ligne 6/2/00FF0000 3,4 12,4\n"},
        {[](CTVRPainter* q) { q->vRectangle(0, 0, 5, 6, 1, 0xFF00FF00, 0, 0x00FFFFFF); },
         "rectangle 0/1/0000FF00 3,4,5,6\n"},
        {[](CTVRPainter* q) { q->vRectangle(0, 0, 5, 6, 0, 0xFF00FF00, 0, 0xFFFFFFFF); },
         "rectangle_plein 00FFFFFF/255 - 3,4,5,6\n"},
        {[](CTVRPainter* q) { q->vRemplitRectangleCouleur(0, 0, 5, 6, 0x80112233); },
         "rectangle_plein 00332211/128 - 3,4,5,6\n"},
        {[](CTVRPainter* q) { q->vRemplitRectangleCouleur(0, 0, 5, 6, 0x00112233); },
         "rectangle_plein FF000000/255 - 3,4,5,6\n"},
        {[](CTVRPainter* q) {
             // The fill colour belongs to the saved state. After vRestaure the rectangle is drawn
             // in 0xFF445566, written 00665544, and not in the black set in between.
             q->vSetCouleurRemplissage(0xFF445566);
             q->vSauve();
             q->vSetCouleurRemplissage(0xFF000000);
             q->vRestaure();
             q->vRemplitRectangle(0, 0, 1, 1);
         },
         "sauve\nrestaure\nrectangle_plein 00665544/255 - 3,4,1,1\n"},
        {[](CTVRPainter* q) {
             // Pairs of x and y. 4.7 is truncated to 4 and then moved by 3, hence the 7 in the
             // journal.
             const double ad[] = {0, 0, 4.7, 0, 4, 4};
             q->vPolygone(3, ad, 0, 1, 0xFF000000, 0, 0x00FFFFFF);
             q->vPolygone(3, ad, 0, 0, 0xFF000000, 0, 0xFFFFFFFF);
             // Neither line nor fill: this call must write nothing, which is why three calls give
             // two journal lines.
             q->vPolygone(3, ad, 0, 0, 0xFF000000, 0, 0x00FFFFFF);
         },
         "polyligne 0/1/00000000 3 3,4 7,4 7,8\npolygone 00FFFFFF/255 - 3 3,4 7,4 7,8\n"},
        {[](CTVRPainter* q) {
             q->vForme(0, 0, 4, 4, 1, 0xFF000000, 0, 0);
             // Again nothing to draw and no journal line. The next call has both a line and a fill
             // and gives one operation that carries the two.
             q->vForme(0, 0, 4, 4, 0, 0xFF000000, 0, 0);
             q->vForme(0, 0, 4, 4, 1, 0xFF000000, 0, 0xFF00FF00);
         },
         "forme_contour 0/1/00000000 3,4,4,4\nforme_pleine 0000FF00/255 0/1/00000000 3,4,4,4\n"},
        {[](CTVRPainter* q) { q->vSetClip(1, 2, 3, 4); }, "zone_clip 4,6,3,4 2\n"},
    };
    for (const auto& c : cas) {
        // The whole journal is compared, so it must start empty for each case. The painter itself
        // is shared by the cases, and state such as the fill colour carries over from one to the
        // next.
        qxpnt_RazJournal();
        c.fn(p);
        EXPECT_EQ(sJournal(), c.pszJournal);
    }
    IContexteDessin* pDC = p->hGetDC();
    EXPECT_NE(pDC, nullptr);
    EXPECT_EQ(p->hGetDC(), pDC); // fetched once
    EXPECT_EQ(p->pGetCible(), pPeintre);
    // The adapter goes first, while the painter it draws on is still held by the test.
    p->vRelease();
    pPeintre->vRelease();
}

} // namespace
