// The RTF reader: tokens, group states, the destinations it collects, bad input.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <random>
#include <string>

#include "rtf/lecteurrtf.h"
#include "rtf/motclertf.h"
#include "foundation/heap.h"
#include "foundation/qxbuffer.h"
#include "platform/win/fichiers.h"
#include "tests/rtf/enregistreur_rtf.h"

namespace {

using qxtest::CEnregistreurRTF;

using qxtest::CLecteurParBlocs;

// nBloc 0: the bytes are read in place, as CLecteurRTFEx does.
int bLitAvec(const std::string& s, ITraiteRTF* p1, ITraiteRTF* p2 = nullptr, int nBloc = 0) {
    CLecteurRTFEx clDirect;
    CLecteurParBlocs clParBlocs(nBloc);
    CLecteurRTFEx& clLecteur = nBloc == 0 ? clDirect : clParBlocs;
    clLecteur.vAjouteTraiteRTF(p1);
    clLecteur.vAjouteTraiteRTF(p2);
    EXPECT_TRUE(clLecteur.bSetBuffer(s.data(), int(s.size())));
    return clLecteur.bLit();
}

// Journal of a lone recorder (piloted or not), "ECHEC " in front when the read failed.
std::string sLit(const std::string& s, bool bPilote = false, bool bAvant = false, int nBloc = 0) {
    CEnregistreurRTF clEnr;
    clEnr.bPilote = bPilote;
    clEnr.bJournalAvant = bAvant;
    int bOk = bLitAvec(s, &clEnr, nullptr, nBloc);
    return (bOk ? "" : "ECHEC ") + clEnr.sJournal();
}

struct stCas {
    const char* pszRTF;
    const char* pszJournal; // between "debut etat" and what follows
};

void vVerifie(const stCas* pCas, size_t n, bool bPilote) {
    for (size_t i = 0; i < n; i++) {
        std::string sAttendu = std::string("debut etat ") + pCas[i].pszJournal;
        if (std::strncmp(pCas[i].pszJournal, "ECHEC ", 6) == 0)
            sAttendu = std::string("ECHEC debut etat") + (pCas[i].pszJournal[6] != 0 ? " " : "") +
                       (pCas[i].pszJournal + 6);
        // In place, and through the file object in blocks that cut every token.
        for (int nBloc : {0, 1, 2, 3, 7})
            EXPECT_EQ(sLit(pCas[i].pszRTF, bPilote, false, nBloc), sAttendu)
                << "input: " << pCas[i].pszRTF << " blocks of " << nBloc;
    }
}

std::string s33Lettres() { return std::string(33, 'a'); }

TEST(LecteurRTF, Jetons) {
    const std::string s32(32, 'z');
    const std::string sMot32 = "{\\" + s32 + " x}";
    const std::string sMot33 = "{\\" + s33Lettres() + " x}";
    const std::string sAttendu32 = "\\" + s32 + " \"x\" } fin";
    const stCas tabCas[] = {
        {"{\\fs24 x}", "\\fs24 \"x\" } fin"},              // the blank ends the word and is consumed
        {"{\\fs24x}", "\\fs24 \"x\" } fin"},               // the letter is put back: text
        {"{\\fs24  x}", "\\fs24 \" x\" } fin"},            // only one blank is the delimiter
        {"{\\b}", "\\b } fin"},                            // a brace ends the word and closes
        {"{\\li-720 x}", "\\li-720 \"x\" } fin"},
        {"{\\li0720 x}", "\\li720 \"x\" } fin"},
        {"{\\li-x}", "\\li0 \"x\" } fin"},                 // a lone minus is 0, with a parameter
        {"{\\b0 \\b \\b1}", "\\b0 \\b \\b1 } fin"},        // flag 1 with 0; flag 0 without
        {"{\\fs24;}", "\\fs24 \";\" } fin"},
        {"{\\fs123456789012 x}", "\\fs2147483647 \"x\" } fin"},   // 12 digits, clamped
        {"{\\fs1234567890123 x}", "ECHEC "},                      // 13 digits
        {"{\\fs-12345678901 x}", "\\fs-2147483648 \"x\" } fin"}, // minus and 11 digits
        {"{\\fs-123456789012 x}", "ECHEC "},                      // minus and 12 digits
        {"{\\fs000000000024}", "\\fs24 } fin"},
        {"{\\fs2147483647\\fs2147483648\\fs-2147483648\\fs-2147483649}",
         "\\fs2147483647 \\fs2147483647 \\fs-2147483648 \\fs-2147483648 } fin"},
        {"{\\UPPER\\MiXed9}", "\\UPPER \\MiXed9 } fin"},
        {"{\\{\\}\\\\\\~\\-\\_\\:\\|}", "\\{ \\} \\\\\\ \\~ \\- \\_ \\: \\| } fin"},
        {"{\\\r\n}", "\\\\x0d \"\\x0a\" } fin"},        // a symbol of one byte: CR, then LF is text
        {"ab{x}", "\"abx\" } fin"},                      // text before the first brace is text
        {"{a}bc", "\"a\" } fin"},                        // the outermost close ends the read
        {"}abc", "}0 fin"},                              // a leading close: success
        {"{a", "\"a\" fin"},                             // the stream ends inside a group
        {"{a{b", "\"ab\" fin"},
        {"", "fin"},
        {"{\\par", "\\par fin"},                         // the end of the stream ends a word
        {"{\\fs-", "\\fs0 fin"},
        {"{\\fs12", "\\fs12 fin"},
        {"{a\\", "\"a\" fin"},                           // so does a final backslash
        {"{\\'", "\\' fin"},
    };
    vVerifie(tabCas, std::size(tabCas), false);
    EXPECT_EQ(sLit(sMot32), "debut etat " + sAttendu32);
    EXPECT_EQ(sLit(sMot33), "ECHEC debut etat");
}

TEST(LecteurRTF, DestinationsCollectees) {
    const stCas tabCas[] = {
        // Colour table: an entry ends at each ";".
        {"{\\colortbl;\\red255\\green0\\blue0;}", "\\colortbl couleur; \\red255 \\green0 \\blue0 couleur; } fin"},
        // Font table: the entry's text with its ";".
        {"{\\fonttbl{\\f0\\fnil Arial;}{\\f1 Times New Roman;}}",
         "\\fonttbl \\f0 \\fnil police:Arial; } \\f1 police:Times New Roman; } } fin"},
        // \'hh inside a collected text is decoded into it; no consumer sees the symbol.
        {"{\\fonttbl{\\f0 Caf\\'e9 Sans;}}", "\\fonttbl \\f0 police:Caf\\xe9 Sans; } } fin"},
        {"{\\fonttbl{\\f0 A\\'3bB;}}", "\\fonttbl \\f0 police:A;B; } } fin"}, // an escaped ";" ends nothing
        {"{\\fonttbl{\\f0 A\\'zzB;}}", "\\fonttbl \\f0 police:AzzB; } } fin"}, // no digits: nothing
        {"{\\fonttbl{\\f0 A\\'4zB;}}", "\\fonttbl \\f0 police:AzB; } } fin"},  // one digit: dropped
        {"{\\fonttbl{\\f0 A\\'00B;}}", "\\fonttbl \\f0 police:AB; } } fin"},
        {"{\\fonttbl{\\f0 A\\'e", "\\fonttbl \\f0 fin"},
        // \'hh in normal text goes to the consumers as one byte, then text is normal again.
        {"{caf\\'e9s}", "\"caf\" \\' \"\\xe9s\" } fin"},
        {"{\\'4", "\\' fin"},                                 // truncated
        {"{\\'zzx}", "\\' \"x\" } fin"},                      // not digits: no byte
        {"{\\'e}x}", "\\' } fin"},                            // the brace closes the group first
        // Picture data: from the first digit up to the "}", line ends and all.
        {"{\\pict 0a1b\r\n2c}", "\\pict image[8@8]:0a1b\\x0d\\x0a2c } fin"},
        {"{\\pict\r\n  \r\n0a}", "\\pict image[2@13]:0a } fin"},
        {"{\\pict 0a1b", "\\pict fin"},                       // no closing brace: nothing
        {"{\\pict 0a{\\b 1}x}", "\\pict image[7@8]:0a{\\\\b 1 } fin"}, // up to the first "}"
        // Bookmarks: the collected name at the group's end.
        {"{\\*\\bkmkstart mark1}{\\*\\bkmkend mark1}x",
         "\\* \\bkmkstart signet95:mark1 } fin"},
        {"{{\\*\\bkmkstart a\\'e9b}x}", "\\* \\bkmkstart signet95:a\\xe9b } \"x\" } fin"},
        // A HYPERLINK instruction in an inner group of \fldinst gives the target.
        {"{\\field{\\*\\fldinst{HYPERLINK \"http://x.org/a?b=1\"}}{\\fldrslt{link}}}",
         "\\field \\fldinst lien:http://x.org/a?b=1 } } \\fldrslt \"link\" } } } fin"},
        {"{\\field{\\*\\fldinst{HYPERLINK \"caf\\'e9\"}}}", "\\field \\fldinst lien:caf\\xe9 } } } fin"},
        // Directly in the instruction group the field state of the working copy is still 1.
        {"{\\field{\\*\\fldinst HYPERLINK \"http://x.org/\"}}", "\\field \\fldinst } } fin"},
        {"{\\field{\\*\\fldinst{hyperlink \"http://x.org/\"}}}", "\\field \\fldinst } } } fin"},
        {"{\\field{\\*\\fldinst{HYPERLINK \\\\l \"x\"}}}", "\\field \\fldinst } } } fin"},
        // An unknown word after \* skips the group, nested groups included.
        {"{\\rtf1{\\*\\foo {nested \\b x\\'e9} y\\{}z}", "\\rtf1 \\* \\foo } } \"z\" } fin"},
    };
    vVerifie(tabCas, std::size(tabCas), true);
}

TEST(LecteurRTF, Binaire) {
    const stCas tabCas[] = {
        // In a picture the bytes become hexadecimal text; braces and backslashes are data.
        {"{\\pict\\bin4 }\\{\x01}", "\\pict image[8@13]:7d5c7b01 } fin"},
        {"{\\pict\\bin3 ABC 0a}", "\\pict image[6@13]:414243 image[2@17]:0a } fin"},
        // Elsewhere they are skipped, in every mode.
        {"{\\bin2 }}x}", "\"x\" } fin"},
        {"{\\*\\foo\\bin2 }}}x", "\\* \\foo } fin"},
        {"{\\fonttbl{\\f0 A\\bin1 ;B;}}", "\\fonttbl \\f0 police:B; } } fin"},
        {"{\\bin0 x}", "\"x\" } fin"},
        {"{\\bin x}", "\"x\" } fin"},
        {"{\\bin-5 x}", "\"x\" } fin"},
        // At most what is left; a cut picture delivers nothing.
        {"{\\pict\\bin10 AB", "\\pict fin"},
        {"{\\bin2147483647 AB", "fin"},
        {"{\\bin99999999999 AB", "fin"},
    };
    vVerifie(tabCas, std::size(tabCas), true);
}

TEST(LecteurRTF, AvantCaractere) {
    // Before every text byte but CR and LF, and before a byte of \'hh.
    EXPECT_EQ(sLit("{a\r\nb\\'e9}", true, true), "debut etat ^ \"a\\x0d\\x0a\" ^ \"b\" \\' ^ \"\\xe9\" } fin");
}

// Answers steer the read.
TEST(LecteurRTF, Reponses) {
    struct stReponse {
        const char* pszRTF;
        const char* pszMot; // the word answered
        int nReponse;
        const char* pszJournal;
    };
    const stReponse tabCas[] = {
        {"{\\b x}", "b", kMotEchecRTF, "ECHEC debut etat \\b"},
        {"{\\b x}", "b", kMotPasPourMoiRTF, "ECHEC debut etat \\b"},
        {"{\\b x{\\i y}z}w", "b", kMotSauteGroupeRTF, "debut etat \\b } } fin"},
        {"{\\b x}", "b", 17, "debut etat \\b \"x\" } fin"},
        // 0 saves the state once more: one "}" more is needed to close the document.
        {"{\\b x}y}z", "b", kMotTraiteEmpileRTF, "debut etat \\b \"x\" } \"y\" } fin"},
    };
    for (const stReponse& c : tabCas) {
        CEnregistreurRTF clEnr;
        clEnr.mapMots[c.pszMot] = c.nReponse;
        int bOk = bLitAvec(c.pszRTF, &clEnr);
        EXPECT_EQ((bOk ? "" : "ECHEC ") + clEnr.sJournal(), c.pszJournal) << c.pszRTF << " " << c.nReponse;
    }

    CEnregistreurRTF clDebut;
    clDebut.nDebut = 0;
    EXPECT_EQ(bLitAvec("{x}", &clDebut), 0);
    EXPECT_EQ(clDebut.sJournal(), "debut");

    CEnregistreurRTF clTexte;
    clTexte.nCaractere = 0;
    EXPECT_EQ(bLitAvec("{\\b x}", &clTexte), 0);
    EXPECT_EQ(clTexte.sJournal(), "debut etat \\b \"x\"");

    CEnregistreurRTF clSymbole;
    clSymbole.nSymbole = 0;
    EXPECT_EQ(bLitAvec("{\\~x}", &clSymbole), 0);
    EXPECT_EQ(clSymbole.sJournal(), "debut etat \\~");

    // A refused group end fails, also at the outermost close (nothing is popped); with no
    // group open it cannot fail.
    CEnregistreurRTF clFin;
    clFin.nFinGroupe = 0;
    EXPECT_EQ(bLitAvec("{{x}y}", &clFin), 0);
    EXPECT_EQ(clFin.sJournal(), "debut etat \"x\" }");
    CEnregistreurRTF clFin2;
    clFin2.nFinGroupe = 0;
    EXPECT_EQ(bLitAvec("{x}y", &clFin2), 0);
    EXPECT_EQ(clFin2.sJournal(), "debut etat \"x\" }");
    CEnregistreurRTF clFin3;
    clFin3.nFinGroupe = 0;
    EXPECT_EQ(bLitAvec("}y", &clFin3), 1);
    EXPECT_EQ(clFin3.sJournal(), "debut etat }0 fin");

    CEnregistreurRTF clSignet;
    clSignet.bPilote = true;
    clSignet.nDestination = 0;
    EXPECT_EQ(bLitAvec("{{\\*\\bkmkstart a}x}", &clSignet), 0);
    EXPECT_EQ(clSignet.sJournal(), "debut etat \\* \\bkmkstart signet95:a");
}

TEST(LecteurRTF, SansConsommateur) {
    for (const char* psz : {"{x}", "{\\b}"}) {
        CLecteurRTFEx clLecteur;
        EXPECT_TRUE(clLecteur.bSetBuffer(psz, int(std::strlen(psz))));
        EXPECT_EQ(clLecteur.bLit(), 0) << psz;
    }
    for (const char* psz : {"", "{}", "{\\~}", "}x"}) {
        CLecteurRTFEx clLecteur;
        EXPECT_TRUE(clLecteur.bSetBuffer(psz, int(std::strlen(psz))));
        EXPECT_EQ(clLecteur.bLit(), 1) << psz;
    }
}

// The order of the consumers and the two ways of calling them.
TEST(LecteurRTF, OrdreDesConsommateurs) {
    CEnregistreurRTF clPremier, clSecond;
    clPremier.mapMots["b"] = kMotPasPourMoiRTF;
    clPremier.fnMot = [](const char*, int nParametre, int) { return nParametre == 7 ? kMotPasPourMoiRTF : -1; };
    clPremier.nCaractere = 0;
    clPremier.bJournalAvant = clSecond.bJournalAvant = true;
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clPremier);
    clLecteur.vAjouteTraiteRTF(&clSecond);
    clLecteur.vAjouteTraiteRTF(&clPremier); // already there
    EXPECT_EQ(clLecteur.nGetNombreTraiteRTF(), 2);
    const std::string s = "{\\b\\i\\fs7 x}";
    ASSERT_TRUE(clLecteur.bSetBuffer(s.data(), int(s.size())));
    EXPECT_EQ(clLecteur.bLit(), 1);
    // Words go on while the answer is 4; bytes while refused; the rest reaches everyone.
    EXPECT_EQ(clPremier.sJournal(), "debut etat \\b \\i \\fs7 ^ \"x\" } fin");
    EXPECT_EQ(clSecond.sJournal(), "debut etat \\b \\fs7 ^ \"x\" } fin");
    EXPECT_EQ(clSecond.sTexte, "x");
    EXPECT_EQ(clPremier.sTexte, "");

    // A consumer refusing the start stops the others' starts.
    CEnregistreurRTF clRefus, clApres;
    clRefus.nDebut = 0;
    EXPECT_EQ(bLitAvec("{x}", &clRefus, &clApres), 0);
    EXPECT_EQ(clApres.sJournal(), "");
    // A refused symbol is not offered further.
    CEnregistreurRTF clSym1, clSym2;
    clSym1.nSymbole = 0;
    EXPECT_EQ(bLitAvec("{\\~}", &clSym1, &clSym2), 0);
    EXPECT_EQ(clSym2.sJournal(), "debut etat");
}

// A consumer that checks the group state the reader shares.
class CTemoinEtat : public CEnregistreurRTF {
public:
    std::vector<stETATGROUPERTF> tabEnglobants;
    std::vector<stETATGROUPERTF> tabAuMot;
    int bFinGroupe(stETATGROUPERTF* p) override {
        if (p != nullptr) tabEnglobants.push_back(*p);
        return CEnregistreurRTF::bFinGroupe(p);
    }
    int nMotControle(const char* psz, int n, int b) override {
        tabAuMot.push_back(*pEtat);
        if (std::strcmp(psz, "fs") == 0) pEtat->nTaille = n;
        return CEnregistreurRTF::nMotControle(psz, n, b);
    }
};

TEST(LecteurRTF, EtatDeGroupe) {
    CTemoinEtat cl;
    EXPECT_EQ(bLitAvec("{\\fs24{\\fs30 x}y\\fs10}", &cl), 1);
    ASSERT_EQ(cl.tabAuMot.size(), 3u);
    EXPECT_EQ(cl.tabAuMot[0].bGroupeOuvert, 1); // right after "{"
    EXPECT_EQ(cl.tabAuMot[0].nProfondeur, 1);
    EXPECT_EQ(cl.tabAuMot[1].nProfondeur, 2);
    EXPECT_EQ(cl.tabAuMot[1].nTaille, 24); // inherited
    EXPECT_EQ(cl.tabAuMot[2].bGroupeOuvert, 0);
    EXPECT_EQ(cl.tabAuMot[2].nTaille, 24); // the inner group's 30 is gone
    EXPECT_EQ(cl.tabAuMot[2].nProfondeur, 1);
    ASSERT_EQ(cl.tabEnglobants.size(), 2u);
    EXPECT_EQ(cl.tabEnglobants[0].nTaille, 24);
    EXPECT_EQ(cl.tabEnglobants[1].nTaille, 0);
    EXPECT_EQ(cl.tabEnglobants[1].nProfondeur, 0);
    // Reset values of every read.
    const stETATGROUPERTF& e = kEtatInitialRTF;
    EXPECT_EQ(e.nMode, 0);
    EXPECT_EQ(e.nDestination, -1);
    EXPECT_EQ(e.clrTexte, -1);
    EXPECT_EQ(e.clrSurlignage, -1);
    EXPECT_EQ(e.nPolice, -1);
}

TEST(LecteurRTF, HexaRevientAuModeNormal) {
    // After \'e9 the mode and destination are normal in the current state.
    CTemoinEtat cl;
    cl.bPilote = true;
    EXPECT_EQ(bLitAvec("{\\'e9\\b}", &cl), 1);
    ASSERT_EQ(cl.tabAuMot.size(), 1u);
    EXPECT_EQ(cl.tabAuMot[0].nMode, kModeNormalRTF);
    EXPECT_EQ(cl.tabAuMot[0].nDestination, kDestinationAucuneRTF);
}

TEST(LecteurRTF, Texte) {
    // Converted to the ANSI code page; the terminating zero byte is part of the stream.
    CEnregistreurRTF cl;
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&cl);
    ASSERT_TRUE(clLecteur.bSetTexte(u"caf\u00e9"));
    EXPECT_EQ(clLecteur.bLit(), 1);
    EXPECT_EQ(cl.sJournal(), "debut etat \"caf\\xe9\\x00\" fin");

    CEnregistreurRTF cl2;
    CLecteurRTFEx clLecteur2;
    clLecteur2.vAjouteTraiteRTF(&cl2);
    ASSERT_TRUE(clLecteur2.bSetTexte(u"{x}"));
    EXPECT_EQ(clLecteur2.bLit(), 1);
    EXPECT_EQ(cl2.sJournal(), "debut etat \"x\" } fin"); // the zero after the close is not read
}

TEST(LecteurRTF, EntreeHostile) {
    // Deep nesting costs one saved state per group and no recursion.
    {
        CEnregistreurRTF cl;
        EXPECT_EQ(bLitAvec(std::string(100000, '{'), &cl), 1);
        EXPECT_EQ(cl.sJournal(), "debut etat fin");
    }
    {
        CEnregistreurRTF cl;
        EXPECT_EQ(bLitAvec(std::string(100000, '{') + "x" + std::string(100000, '}'), &cl), 1);
        EXPECT_EQ(cl.tabJournal.size(), 100004u);
    }
    // A picture that never closes.
    {
        CEnregistreurRTF cl;
        cl.bPilote = true;
        EXPECT_EQ(bLitAvec("{\\pict " + std::string(300000, 'a'), &cl), 1);
        EXPECT_EQ(cl.sJournal(), "debut etat \\pict fin");
    }
    // Random bytes, and random RTF-ish tokens: whatever the answer, the reader stays inside.
    std::mt19937 alea(12345);
    const char* tabMorceaux[] = {"{", "}", "\\", "\\'", "\\pict ", "\\bin", "\\fonttbl", "\\colortbl",
                                 "\\*", "\\bkmkstart ", "\\field", "\\fldinst", "{HYPERLINK \"", "\"",
                                 ";", "0a", "e9", "-", "12345", " ", "\r\n", "x", "\\fs"};
    for (int n = 0; n < 3000; n++) {
        std::string s;
        int nLongueur = int(alea() % 200);
        if (n % 2 == 0) {
            for (int i = 0; i < nLongueur; i++) s += char(alea() & 0xFF);
        } else {
            for (int i = 0; i < nLongueur; i++) s += tabMorceaux[alea() % std::size(tabMorceaux)];
        }
        CEnregistreurRTF cl;
        cl.bPilote = n % 3 != 0;
        bLitAvec(s, &cl, nullptr, (n / 2) % 3 == 0 ? 3 : 0);
    }
}

} // namespace

namespace {

std::string sFichierTemporaire(const std::string& sNom, const std::string& sContenu) {
    std::string sChemin = testing::TempDir() + sNom;
    FILE* f = std::fopen(sChemin.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
        std::fwrite(sContenu.data(), 1, sContenu.size(), f);
        std::fclose(f);
    }
    return sChemin;
}

std::u16string sLarge(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// From a file: the same events as from memory, across block ends.
TEST(LecteurRTF, Fichier) {
    std::string s = "{\\rtf1{\\fonttbl{\\f0 Arial;}}";
    while (s.size() < 200000) s += "{\\b gras}\\par caf\\'e9 {\\pict 0a1b2c}";
    s += "}";
    const std::string sChemin = sFichierTemporaire("lecteur_rtf.rtf", s);

    CEnregistreurRTF clMemoire, clFichier;
    clMemoire.bPilote = clFichier.bPilote = true;
    EXPECT_EQ(bLitAvec(s, &clMemoire), 1);
    CLecteurRTF clLecteur;
    clLecteur.vAjouteTraiteRTF(&clFichier);
    clLecteur.vSetNomSource(sLarge(sChemin).c_str());
    EXPECT_EQ(clLecteur.bLit(), 1);
    EXPECT_EQ(clFichier.tabJournal.size(), clMemoire.tabJournal.size());
    EXPECT_TRUE(clFichier.tabJournal == clMemoire.tabJournal);
    std::remove(sChemin.c_str());
}

TEST(LecteurRTF, FichierAbsent) {
    CEnregistreurRTF cl;
    CLecteurRTF clLecteur;
    clLecteur.vAjouteTraiteRTF(&cl);
    clLecteur.vSetNomSource(sLarge(testing::TempDir() + "absent_lecteur_rtf.rtf").c_str());
    EXPECT_EQ(clLecteur.bLit(), 0);
    EXPECT_TRUE(cl.tabJournal.empty()); // nothing started
    CLecteurRTF clSansNom;
    clSansNom.vAjouteTraiteRTF(&cl);
    EXPECT_EQ(clSansNom.bLit(), 0);
}

TEST(LecteurRTF, LectureQuiEchoue) {
    // A read that fails in the middle fails the read; nothing ends the document.
    std::string s = "{\\rtf1 " + std::string(100000, 'x') + "}";
    const std::string sChemin = sFichierTemporaire("lecteur_rtf_echec.rtf", s);
    static int nLectures;
    nLectures = 0;
    {
        CSystemeFichiersTest clSysteme;
        clSysteme->pRead = [](int nFd, void* p, size_t n) -> ssize_t {
            if (++nLectures > 1) {
                errno = EIO;
                return -1;
            }
            return stSystemeFichiersPosix().pRead(nFd, p, n);
        };
        CEnregistreurRTF cl;
        CLecteurRTF clLecteur;
        clLecteur.vAjouteTraiteRTF(&cl);
        clLecteur.vSetNomSource(sLarge(sChemin).c_str());
        EXPECT_EQ(clLecteur.bLit(), 0);
        EXPECT_NE(cl.tabJournal.back(), "fin");
        EXPECT_EQ(cl.sTexte.size(), 64u * 1024 - 7);
    }
    std::remove(sChemin.c_str());
}

} // namespace

namespace {

// A consumer that adds another while the read goes on: the table stays as it was.
class CAjouteEnCours : public CEnregistreurRTF {
public:
    CLecteurRTF* pLecteur = nullptr;
    CEnregistreurRTF clAutre;
    int bDebut() override {
        pLecteur->vAjouteTraiteRTF(&clAutre);
        return CEnregistreurRTF::bDebut();
    }
};

TEST(LecteurRTF, TableFixePendantLaLecture) {
    CAjouteEnCours cl;
    CLecteurRTFEx clLecteur;
    cl.pLecteur = &clLecteur;
    clLecteur.vAjouteTraiteRTF(&cl);
    const std::string s = "{x}";
    ASSERT_TRUE(clLecteur.bSetBuffer(s.data(), int(s.size())));
    EXPECT_EQ(clLecteur.bLit(), 1);
    EXPECT_EQ(clLecteur.nGetNombreTraiteRTF(), 1);
    EXPECT_TRUE(cl.clAutre.tabJournal.empty());
}

// Heap requests refused one after another: the read fails, or succeeds with every event.
TEST(LecteurRTF, TasRefuse) {
    const std::string s = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{{{x}}}{\\pict 0a0b}{\\pict\\bin2 ab}{\\*\\bkmkstart a}}";
    CEnregistreurRTF clReference;
    clReference.bPilote = true;
    ASSERT_EQ(bLitAvec(s, &clReference), 1);
    int nEchecs = 0;
    for (int n = 0; n < 40; n++) {
        CEnregistreurRTF cl;
        cl.bPilote = true;
        int bOk;
        {
            CEchecTasApres clEchec(n);
            bOk = bLitAvec(s, &cl, nullptr, n % 2 == 0 ? 0 : 5);
        }
        if (bOk) {
            EXPECT_EQ(cl.sJournal(), clReference.sJournal()) << n;
        }
        nEchecs += !bOk;
    }
    EXPECT_GT(nEchecs, 0);
    EXPECT_LT(nEchecs, 40);
}

} // namespace

namespace {

TEST(LecteurRTF, CopieBuffer) {
    // A buffer of the module's own: its sealed form is its bytes.
    CQXBuffer clBuffer;
    const std::string s = "{\\b x}{y}";
    ASSERT_TRUE(clBuffer.bEcrit(s.data(), s.size()));
    CEnregistreurRTF cl;
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&cl);
    clLecteur.vCopieBuffer(&clBuffer);
    EXPECT_EQ(clLecteur.bLit(), 1);
    EXPECT_EQ(cl.sJournal(), "debut etat \\b \"x\" } fin");

    // Through the file object in blocks, and an empty buffer.
    CEnregistreurRTF cl2;
    CLecteurParBlocs clParBlocs(2);
    clParBlocs.vAjouteTraiteRTF(&cl2);
    clParBlocs.vCopieBuffer(&clBuffer);
    EXPECT_EQ(clParBlocs.bLit(), 1);
    EXPECT_EQ(cl2.sJournal(), cl.sJournal());
    CQXBuffer clVide;
    CEnregistreurRTF cl3;
    CLecteurRTFEx clLecteur3;
    clLecteur3.vAjouteTraiteRTF(&cl3);
    clLecteur3.vCopieBuffer(&clVide);
    EXPECT_EQ(clLecteur3.bLit(), 1);
    EXPECT_EQ(cl3.sJournal(), "debut etat fin");
}

} // namespace

namespace {

// Control words of every length up to past the limit, followed by every kind of byte that
// may end a word (read eight letters at a time in place, one at a time in blocks of a byte).
TEST(LecteurRTF, WordsReadAlikeInPlaceAndByteByByte) {
    static const char* const tabSuites[] = {" ", "12 x", "-5x", "x", "Z", "@", "[", "`", "{", "}", "\\", "\xC1", "\xE1",
                                            "\r\n", "0", "a", "\x7B", "\x40", "123456789012 x", "-123456789012",
                                            "1234567890123 ", "2147483648 ", "-2147483649", "--1", "-"};
    std::string sDoc = "{\\rtf1 ";
    for (int nLongueur = 1; nLongueur <= 34; nLongueur++)
        for (const char* pszSuite : tabSuites) {
            std::string sMot;
            for (int i = 0; i < nLongueur; i++) sMot += char((i % 2 == 0 ? 'a' : 'A') + (i * 7 + nLongueur) % 26);
            // Each case alone too, so that an over-long word fails its own read; and followed by
            // enough text for the longest word to lie in the buffer after it.
            for (const char* pszFin : {" t}", " t                                                 }"}) {
                const std::string sCas = "{\\rtf1 \\" + sMot + pszSuite + pszFin;
                const std::string sDirect = sLit(sCas, true);
                for (int nBloc : {1, 7})
                    EXPECT_EQ(sLit(sCas, true, false, nBloc), sDirect) << sCas << " blocks of " << nBloc;
            }
            const bool bLettre = std::isalpha(static_cast<unsigned char>(pszSuite[0])) != 0;
            // Thirteen characters of parameter, the sign included, fail the read.
            const bool bTropDeChiffres =
                std::strcmp(pszSuite, "1234567890123 ") == 0 || std::strcmp(pszSuite, "-123456789012") == 0;
            if (nLongueur + (bLettre ? 1 : 0) <= 32 && pszSuite[0] != '{' && pszSuite[0] != '}' && pszSuite[0] != '\\' &&
                !bTropDeChiffres)
                sDoc += "\\" + sMot + pszSuite;
        }
    sDoc += "}";
    const std::string sDirect = sLit(sDoc, true);
    EXPECT_EQ(sLit(sDoc, true, false, 1), sDirect);
    EXPECT_EQ(sDirect.rfind("ECHEC", 0), std::string::npos);
}

} // namespace

namespace {

// A consumer that declares it takes no text is left out of the text's road: the consumer of
// text reads as it reads alone (runs included), and the other still gets every other event.
TEST(LecteurRTF, ConsumersWithoutTextAreLeftOutOfIt) {
    class CSansTexte : public CEnregistreurRTF {
    public:
        bool bSansTexte() const override { return true; }
    };
    const std::string s = "{\\rtf1{\\fonttbl{\\f0 A;}}\\f0 Le caf\\'e9, {\\b gras} \\u8364?\r\nfin\\par x}";
    CEnregistreurRTF clSeul;
    clSeul.bPilote = true;
    clSeul.bJournalAvant = true;
    ASSERT_EQ(bLitAvec(s, &clSeul), 1);
    CSansTexte clAutre;
    clAutre.nCaractere = 0;
    clAutre.fnMot = [](const char*, int, int) { return kMotPasPourMoiRTF; };
    CEnregistreurRTF clTexte;
    clTexte.bPilote = true;
    clTexte.bJournalAvant = true;
    ASSERT_EQ(bLitAvec(s, &clAutre, &clTexte), 1);
    EXPECT_EQ(clTexte.sJournal(), clSeul.sJournal());
    EXPECT_EQ(clAutre.sJournal().find("\"L"), std::string::npos) << clAutre.sJournal();
    EXPECT_NE(clAutre.sJournal().find("\\b"), std::string::npos);
}

} // namespace

namespace {

// Runs of text of every length around the sixteen bytes the reader looks at together, ended by
// each token and by the end of the stream, read alike in place and byte by byte.
// The piloted journal with the group state each byte of text finds (just opened, mode,
// destination), as a consumer that writes groups sees it.
std::string sLitEtats(const std::string& s, int nBloc) {
    struct CEnregistreurEtats : CEnregistreurRTF {
        int bCaractere(char c) override {
            if (pEtat != nullptr)
                tabJournal.push_back("g" + std::to_string(pEtat->bGroupeOuvert) + "m" + std::to_string(pEtat->nMode) + "d" +
                                     std::to_string(pEtat->nDestination));
            return CEnregistreurRTF::bCaractere(c);
        }
    } clEnr;
    clEnr.bPilote = true;
    const int bOk = bLitAvec(s, &clEnr, nullptr, nBloc);
    return (bOk ? "" : "ECHEC ") + clEnr.sJournal();
}

// Random RTF-ish tokens (escapes, collected names and fields with quotes, tables of fonts and
// colours): the same events in place, where the reader takes its shortcuts, as byte by byte.
TEST(LecteurRTF, RandomTokensReadAlikeInPlaceAndByteByByte) {
    std::mt19937 alea(2718);
    const char* tabMorceaux[] = {"{",        "}",      "\\",          "\\'",         "\\'e9",        "\\'4",
                                 "\\'zz",     "\\*",     "\\bkmkstart ", "\\bkmkend ", "\\field",     "\\fldinst ",
                                 "\\fldrslt ", "{HYPERLINK \"", "\"",    ";",          "0a",         "e9",
                                 "Fg",       " ",      "\r\n",        "x y",        "\\fonttbl ",   "\\f0 ",
                                 "\\colortbl ", "\\red255", "\\b",         "" /* a NUL */, "\\pict ", "ab"};
    for (int n = 0; n < 2000; n++) {
        std::string s = "{\\rtf1 ";
        const int nMorceaux = int(alea() % 60);
        for (int i = 0; i < nMorceaux; i++) {
            const char* psz = tabMorceaux[alea() % std::size(tabMorceaux)];
            s += psz[0] != 0 ? std::string(psz) : std::string(1, '\0');
        }
        // Enough text after them for the reader's shortcuts to find their bytes in place.
        s += std::string(size_t(alea() % 2) * 60, 'z') + "}";
        const std::string sDirect = sLitEtats(s, 0);
        for (int nBloc : {1, 5}) EXPECT_EQ(sLitEtats(s, nBloc), sDirect) << "document " << n << " blocks of " << nBloc;
    }
}

TEST(LecteurRTF, TextRunsEndAlikeInPlaceAndByteByByte) {
    for (int nLongueur = 0; nLongueur <= 40; nLongueur++)
        for (const char* pszFin : {"\\par ", "{x}", "}", "\\'e9", ""}) {
            std::string sTexte;
            for (int i = 0; i < nLongueur; i++) sTexte += char(i % 7 == 3 ? '\r' : 'a' + (i * 5) % 26);
            const std::string sCas = "{\\rtf1 " + sTexte + pszFin + (pszFin[0] != 0 ? " t\xE9}" : "");
            const std::string sDirect = sLit(sCas, true);
            EXPECT_EQ(sLit(sCas, true, false, 1), sDirect) << sCas;
            EXPECT_EQ(sLit(sCas, true, false, 7), sDirect) << sCas;
        }
}

} // namespace
