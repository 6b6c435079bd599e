// Written page files as another reader sees them: LibreOffice converts them to text, which
// must hold every text of the page. Skipped where LibreOffice is not installed.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/qxbuffer.h"
#include "platform/paint/qxpaint.h"
#include "tests/page/pilote_page.h"

using qxtest::CPilotePage;
using qxtest::stOBJETPAGE;

namespace {

bool bLibreOffice() { return std::system("command -v soffice >/dev/null 2>&1") == 0; }

// Runs of blanks as one blank; markup dropped when the text is HTML.
std::string sNormalise(const std::string& sBrut, bool bHTML) {
    std::string s = sBrut;
    // The byte-order mark of the text export is no word.
    for (size_t i; (i = s.find("\xEF\xBB\xBF")) != std::string::npos;) s.replace(i, 3, " ");
    // Nor are the other spaces (no-break, U+2000 to U+200A) part of one: LibreOffice may read
    // a run of blanks as them.
    for (size_t i; (i = s.find("\xC2\xA0")) != std::string::npos;) s.replace(i, 2, " ");
    for (size_t i = 0; (i = s.find("\xE2\x80", i)) != std::string::npos && i + 2 < s.size();) {
        if (static_cast<unsigned char>(s[i + 2]) <= 0x8A) s.replace(i, 3, " ");
        else i += 2;
    }
    std::string r;
    bool bBalise = false;
    for (char c : s) {
        if (bHTML && c == '<') bBalise = true;
        if (bBalise) {
            if (c == '>') bBalise = false;
            c = ' ';
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!r.empty() && r.back() != ' ') r += ' ';
        } else {
            r += c;
        }
    }
    return r;
}

// Converts the files in one run of LibreOffice (to "txt" or "html"); their texts in the same
// order ("" where none came out).
std::vector<std::string> tabEnTexte(const std::vector<std::string>& tabFichiers, const std::string& sFormat) {
    const bool bHTML = sFormat == "html";
    const std::filesystem::path dossier = std::filesystem::path(tabFichiers.front()).parent_path() / sFormat;
    std::filesystem::create_directories(dossier);
    // A profile of its own, so that a running LibreOffice or a parallel test does not interfere.
    std::string sCommande = "soffice -env:UserInstallation=file://" + (dossier / "profil").string() +
                            " --headless --convert-to " + (bHTML ? "html" : "txt:Text") + " --outdir '" + dossier.string() + "'";
    for (const std::string& s : tabFichiers) sCommande += " '" + s + "'";
    sCommande += " >/dev/null 2>&1";
    EXPECT_EQ(std::system(sCommande.c_str()), 0) << sCommande;
    std::vector<std::string> tab;
    for (const std::string& s : tabFichiers) {
        std::filesystem::path p = dossier / std::filesystem::path(s).filename();
        p.replace_extension(bHTML ? ".html" : ".txt");
        tab.push_back(std::filesystem::exists(p) ? sNormalise(qxtest::sLitFichier(p.string()), bHTML) : std::string());
    }
    return tab;
}

// One page of each kind of object, in either layout.
std::string sEcritPage(const std::string& sNom, bool bAbsolu, IImage* pImage) {
    CStyleCSSLight& clGras = *new CStyleCSSLight;
    clGras.clCSS().vSetFontFamily(u"Liberation Serif");
    clGras.clCSS().vSetFontWeight(2);
    clGras.clCSS().vSetColor(0x000000C0);
    CStyleCSSLight& clCentre = *new CStyleCSSLight;
    clCentre.clCSS().vSetTextAlign(2);
    const std::string sFragment =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green128\\blue0;}\\f0\\cf1 Fragment vert\\par}";
    CQXBuffer clFragment;
    clFragment.bEcrit(sFragment.data(), sFragment.size());
    std::string sChemin;
    {
        CPilotePage pilote(sNom, bAbsolu);
        pilote.bTexte({20000, 20000, 80000, 8000}, u"Titre en gras", &clGras);
        pilote.bTexte({20000, 35000, 150000, 8000}, u"Ligne centr\u00e9e \u00e0 100%", &clCentre);
        pilote.bTexte({20000, 50000, 40000, 8000}, u"Cellule un", nullptr, true);
        pilote.bTexte({70000, 50000, 40000, 8000}, u"Cellule deux", nullptr, true);
        stOBJETPAGE o;
        o.nType = kTypeObjetRTF;
        o.boite = {20000, 65000, 100000, 10000};
        o.pContenu = &clFragment;
        pilote.bAjoute(o);
        o = stOBJETPAGE{};
        o.nType = kTypeObjetImage;
        o.boite = {20000, 80000, 40000, 20000};
        o.pImage = pImage;
        pilote.bAjoute(o);
        pilote.page().bNouvellePage();
        pilote.bTexte({20000, 20000, 80000, 8000}, u"Seconde page");
        pilote.sFerme();
        sChemin = pilote.sChemin();
    }
    clGras.vRelease();
    clCentre.vRelease();
    return sChemin;
}

} // namespace

TEST(PageLibreOffice, TextOfTheWrittenPages) {
    if (!bLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the text check is skipped";
    IImage* pImage = qxtest::pImageBMP(60, 30);
    ASSERT_NE(pImage, nullptr);
    const std::string sFlux = sEcritPage("lo_flux.rtf", false, pImage);
    const std::string sAbsolu = sEcritPage("lo_absolu.rtf", true, pImage);
    pImage->vRelease();
    // The text export leaves frames out, and every object of an absolute page is a frame:
    // those pages are read through the HTML export.
    const std::string sTexteFlux = tabEnTexte({sFlux}, "txt").front();
    const std::string sTexteAbsolu = tabEnTexte({sAbsolu}, "html").front();
    for (const std::string* ps : {&sTexteFlux, &sTexteAbsolu}) {
        for (const char* psz : {"Titre en gras", "Ligne centr\xc3\xa9" "e \xc3\xa0 100%", "Cellule un", "Cellule deux",
                                "Fragment vert", "Seconde page"})
            EXPECT_NE(ps->find(psz), std::string::npos) << psz << "\n" << *ps;
    }
}

// Every corpus file written as a fragment of a flowing page keeps the words LibreOffice reads
// in the file itself.
TEST(PageLibreOffice, CorpusPagesKeepTheirText) {
    if (!bLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the text check is skipped";
    const std::vector<std::string> tabCorpus = qxtest::tabFichiers(qxtest::sCorpus() + "/rtf", ".rtf");
    ASSERT_FALSE(tabCorpus.empty());
    std::vector<std::string> tabPages, tabOriginaux;
    for (size_t i = 0; i < tabCorpus.size(); i++) {
        const std::string sRTF = qxtest::sLitFichier(tabCorpus[i]);
        const std::string sNom = "c" + std::to_string(i) + ".rtf";
        tabOriginaux.push_back(qxtest::sEcritSortie("page/lo_corpus_originaux/" + sNom, sRTF));
        CQXBuffer clContenu;
        clContenu.bEcrit(sRTF.data(), sRTF.size());
        CPilotePage pilote("lo_corpus/" + sNom, false);
        stOBJETPAGE o;
        o.nType = kTypeObjetRTF;
        o.boite = {10000, 10000, 150000, 200000};
        o.pContenu = &clContenu;
        pilote.bAjoute(o);
        pilote.sFerme();
        tabPages.push_back(pilote.sChemin());
    }
    const std::vector<std::string> tabTextesPages = tabEnTexte(tabPages, "txt");
    const std::vector<std::string> tabTextesOriginaux = tabEnTexte(tabOriginaux, "txt");
    for (size_t i = 0; i < tabCorpus.size(); i++) {
        // Words: letters, digits and every byte beyond ASCII; punctuation may sit apart.
        auto tabMots = [](const std::string& sTexte) {
            std::vector<std::string> tab(1);
            for (char c : sTexte) {
                if (std::isalnum(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) tab.back() += c;
                else if (!tab.back().empty()) tab.emplace_back();
            }
            return tab;
        };
        const std::vector<std::string> tabPage = tabMots(tabTextesPages[i]);
        const std::set<std::string> setMots(tabPage.begin(), tabPage.end());
        int nManquants = 0, nMots = 0;
        std::string sManquants;
        for (const std::string& s : tabMots(tabTextesOriginaux[i])) {
            if (s.empty()) continue;
            nMots++;
            if (setMots.count(s) != 0) continue;
            nManquants++;
            sManquants += " " + s;
        }
        // A font whose character set is ANSI carries no \fcharset in the page's table, so under a
        // fragment that sets another ANSI code page a few bytes read otherwise: one word in a
        // hundred may be missing, never more.
        EXPECT_LE(nManquants * 100, nMots) << tabCorpus[i] << " (" << tabPages[i] << "), missing:" << sManquants;
        if (nManquants != 0) std::printf("%s: %d of %d words read otherwise:%s\n", tabCorpus[i].c_str(), nManquants, nMots, sManquants.c_str());
    }
}
