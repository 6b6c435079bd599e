#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/diskfile.h"
#include "foundation/memstream.h"
#include "foundation/texte.h"
#include "foundation/tstring.h"
#include "foundation/xerror.h"
#include "foundation/xfile.h"
#include "platform/win/fichiers.h"
#include "tests/foundation/foundation_support.h"

namespace {

namespace fs = std::filesystem;

std::u16string W(const std::string& s) { return sNomModule(s.data(), s.size()); }
std::string U8(const char16_t* psz) { return sNomSysteme(psz); }

// A fresh folder under $TMPDIR (or /tmp) for each test, removed after it.
class DiskFile : public ::testing::Test {
protected:
    std::string m_sDossier;

    void SetUp() override {
        const char* pszTmp = std::getenv("TMPDIR");
        std::string sModele = std::string(pszTmp != nullptr && pszTmp[0] != 0 ? pszTmp : "/tmp") + "/qxfileXXXXXX";
        std::vector<char> tab(sModele.begin(), sModele.end());
        tab.push_back(0);
        ASSERT_NE(mkdtemp(tab.data()), nullptr);
        m_sDossier = tab.data();
    }
    void TearDown() override {
        std::error_code e;
        fs::remove_all(m_sDossier, e);
    }

    std::string sChemin(const std::string& sNom) const { return m_sDossier + "/" + sNom; }
    std::u16string wChemin(const std::string& sNom) const { return W(sChemin(sNom)); }
    void vEcritFichier(const std::string& sNom, const std::string& sContenu) const {
        std::ofstream(sChemin(sNom), std::ios::binary) << sContenu;
    }
    std::string sLitFichier(const std::string& sNom) const {
        std::ifstream f(sChemin(sNom), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
};

// One stream reference for a test.
struct CFichier {
    CTPtr_dwRelease<CDiskFile> p{new CDiskFile};
    CFichier() { p->nAddRef(); }
    CDiskFile* operator->() const { return p.get(); }
    CXError& e() const { return *p->pGetErreur(); }
};

std::u16string sMessage(const CXError& e) { return e.pszGetMessage(); }
std::u16string sParametreFichier(const CXError& e) {
    const CXError::_stERRORINFO* p = e.pGetParametre(CDiskFile::kParametreFichier);
    return p != nullptr ? reinterpret_cast<const char16_t*>(p->nValeur) : u"";
}
unsigned nPremierMessage(const CXError& e) { return e.tabGetMessages().nGetNombre() > 0 ? e.tabGetMessages()[0] : 0; }

TEST_F(DiskFile, OpenDispositions) {
    struct Cas {
        bool bExiste;
        DWORD dwAcces, dwDisposition;
        bool bReussi;
        BOOL bCree;
        unsigned nMessage; // of a failure
        int nErreur;       // system error of a failure (or after OPEN_ALWAYS on an existing file)
        int64_t nTaille;   // after a success
    } const tabCas[] = {
        {true, GENERIC_READ, OPEN_EXISTING, true, FALSE, 0, 0, 3},
        {false, GENERIC_READ, OPEN_EXISTING, false, FALSE, 28139, ENOENT, 0},
        {true, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true, FALSE, 0, EEXIST, 3},
        {false, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, true, TRUE, 0, 0, 0},
        {true, GENERIC_WRITE, CREATE_ALWAYS, true, TRUE, 0, 0, 0},
        {false, GENERIC_WRITE, CREATE_ALWAYS, true, TRUE, 0, 0, 0},
        {true, GENERIC_WRITE, CREATE_NEW, false, FALSE, 0, EEXIST, 0}, // no message, still the name
        {false, GENERIC_WRITE, CREATE_NEW, true, FALSE, 0, 0, 0},
        {true, GENERIC_WRITE, TRUNCATE_EXISTING, true, FALSE, 0, 0, 0},
        {false, GENERIC_WRITE, TRUNCATE_EXISTING, false, FALSE, 0, ENOENT, 0},
        {true, GENERIC_READ, 9, false, FALSE, 0, EINVAL, 0},
    };
    int i = 0;
    for (const Cas& c : tabCas) {
        std::string sNom = "f" + std::to_string(i++);
        if (c.bExiste) vEcritFichier(sNom, "abc");
        CFichier cl;
        BOOL bCree = 7;
        vSetDerniereErreur(0);
        BOOL b = cl->bOuvre(wChemin(sNom).c_str(), c.dwAcces, FILE_SHARE_READ, c.dwDisposition, 0, &bCree);
        ASSERT_EQ(bool(b), c.bReussi) << sNom;
        EXPECT_EQ(bCree, c.bCree) << sNom;
        if (c.bReussi) {
            if (c.nErreur != 0) {
                EXPECT_EQ(nDerniereErreur(), c.nErreur);
            }
            EXPECT_TRUE(cl->bEstOuvert());
            EXPECT_EQ(cl->nGetTaille(), c.nTaille) << sNom;
            EXPECT_EQ(cl->nGetAcces(), c.dwAcces);
            EXPECT_EQ(cl.e().nGetEtat(), kEtatSansErreur);
        } else {
            EXPECT_FALSE(cl->bEstOuvert());
            EXPECT_EQ(cl.e().nGetEtat(), kEtatErreurGrave) << sNom;
            EXPECT_EQ(nPremierMessage(cl.e()), c.nMessage) << sNom;
            EXPECT_EQ(cl.e().nGetErreurSysteme(), DWORD(c.nErreur)) << sNom;
            EXPECT_EQ(std::u16string(cl.e().pszGetTexteSysteme()), sTexteErreurSysteme(c.nErreur));
            EXPECT_EQ(sParametreFichier(cl.e()), wChemin(sNom));
            EXPECT_EQ(std::u16string(cl.e().pszGetDetail()), u"##(IXStream)-Handle=<FFFFFFFFFFFFFFFF>##");
            EXPECT_EQ(std::u16string(cl.e().pszGetFichier()), u"qx230rtf.dll");
        }
    }
    // The message names the file; a display name replaces the path.
    CFichier cl;
    EXPECT_FALSE(cl->bOuvre(wChemin("absent").c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_NE(sMessage(cl.e()).find(wChemin("absent")), std::u16string::npos);
    ASSERT_TRUE(cl->vSetNomAffiche(u"shown"));
    EXPECT_FALSE(cl->bOuvre(nullptr, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_NE(sMessage(cl.e()).find(u"\"shown\""), std::u16string::npos);
    EXPECT_EQ(sMessage(cl.e()).find(wChemin("absent")), std::u16string::npos);
    EXPECT_EQ(sParametreFichier(cl.e()), u"shown");
    // A folder is not a file stream.
    EXPECT_FALSE(cl->bOuvre(W(m_sDossier).c_str(), GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(cl.e().nGetErreurSysteme(), DWORD(EISDIR));
}

TEST_F(DiskFile, ReadsWritesAndSizes) {
    CFichier cl;
    ASSERT_TRUE(cl->bOuvre(wChemin("rw").c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    std::string s(150, 0);
    for (size_t i = 0; i < s.size(); i++) s[i] = char('a' + i % 26);
    DWORD n = 0;
    ASSERT_TRUE(cl->bEcrit(s.data(), DWORD(s.size()), &n));
    EXPECT_EQ(n, 150u);
    EXPECT_TRUE(cl->bEcrit("", 0, &n));
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(cl->bPositionne(100, FILE_BEGIN));
    EXPECT_EQ(cl->nGetTaille(), 150);
    EXPECT_EQ(cl->nGetPosition(), 100); // the size query moves back
    // An exact read of 100 bytes 50 before the end.
    char tab[100];
    EXPECT_FALSE(cl->bLit(tab, 100, nullptr));
    EXPECT_EQ(cl->nGetPosition(), 150);
    EXPECT_EQ(cl.e().nGetEtat(), kEtatErreurGrave);
    EXPECT_EQ(nPremierMessage(cl.e()), 28003u);
    EXPECT_EQ(cl.e().nGetErreurSysteme(), 0u);
    const std::u16string sDetail = cl.e().pszGetDetail();
    EXPECT_NE(sDetail.find(u"##(IXStream)-bExact=<1>##\r\n##(IXStream)-A lire=<100>, lu=<50>##"), std::u16string::npos)
        << U8(sDetail.c_str());
    EXPECT_EQ(sDetail.find(u"##(IXStream)-Handle=<"), 0u);
    EXPECT_EQ(std::count(sDetail.begin(), sDetail.end(), u'\n'), 2);
    // The next operation starts clean; a read with a count is cut by the end.
    ASSERT_TRUE(cl->bLitA(140, tab, 100, &n));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(cl.e().nGetEtat(), kEtatSansErreur);
    EXPECT_EQ(std::string(tab, 10), s.substr(140));
    ASSERT_TRUE(cl->bEcritA(0, "XY", 2, nullptr));
    EXPECT_EQ(cl->nGetPosition(), 2);
    EXPECT_EQ(cl->nVaALaFin(), 150);
    EXPECT_EQ(cl->nGetPosition(), 150);
    // Sizes: cut from the start or the end; no other origin.
    ASSERT_TRUE(cl->bSetTaille(120, 0));
    EXPECT_EQ(cl->nGetTaille(), 120);
    ASSERT_TRUE(cl->bSetTaille(-20, 1));
    EXPECT_EQ(cl->nGetTaille(), 100);
    EXPECT_FALSE(cl->bSetTaille(10, 2));
    EXPECT_EQ(cl.e().nGetEtat(), kEtatSansErreur);
    EXPECT_TRUE(cl->bVideTampons());
    // A seek before the start fails and keeps the position.
    ASSERT_TRUE(cl->bPositionne(10, FILE_BEGIN));
    EXPECT_FALSE(cl->bPositionne(-11, FILE_CURRENT));
    EXPECT_EQ(nPremierMessage(cl.e()), 28005u);
    EXPECT_EQ(cl.e().nGetErreurSysteme(), DWORD(EINVAL));
    EXPECT_EQ(cl->nGetPosition(), 10);
    cl->bFerme();
    EXPECT_EQ(sLitFichier("rw"), "XY" + s.substr(2, 98));
    // Growth: 10 zero bytes after 5.
    vEcritFichier("g", "12345");
    CFichier clG;
    ASSERT_TRUE(clG->bOuvre(wChemin("g").c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_TRUE(clG->bAgrandit(0));
    EXPECT_EQ(clG->nGetTaille(), 5);
    ASSERT_TRUE(clG->bAgrandit(10));
    EXPECT_EQ(clG->nGetTaille(), 15);
    EXPECT_FALSE(clG->bAgrandit(-1));
    clG->bFerme();
    EXPECT_EQ(sLitFichier("g"), std::string("12345") + std::string(10, '\0'));
    // The valid data length: cut, then the last byte written as zero.
    CFichier clV;
    ASSERT_TRUE(clV->bOuvre(wChemin("g").c_str(), GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING, 0, nullptr));
    EXPECT_FALSE(clV->bSetTailleValide(0));
    ASSERT_TRUE(clV->bSetTailleValide(8));
    EXPECT_EQ(clV->nGetTaille(), 8);
}

TEST_F(DiskFile, LongPathsLiveInTheHeapString) {
    std::string sDossier = m_sDossier;
    while (sDossier.size() < 290) sDossier += "/dddddddddddddddddddddddddddddd";
    ASSERT_TRUE(CDiskFile::bCreeRepertoire(W(sDossier).c_str(), nullptr));
    ASSERT_TRUE(fs::is_directory(sDossier));
    std::string sNom = sDossier + "/f.txt";
    CFichier cl;
    ASSERT_TRUE(cl->bOuvre(W(sNom).c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    EXPECT_EQ(std::u16string(cl->psGetNom()), W(sNom));
    ASSERT_TRUE(cl->nPrintfA("%s", "long"));
    cl->bFerme();
    std::ifstream f(sNom);
    std::string sLu;
    f >> sLu;
    EXPECT_EQ(sLu, "long");
    // Reopening takes the stored path.
    ASSERT_TRUE(cl->bRouvre(GENERIC_READ, 0, OPEN_EXISTING, 0));
    EXPECT_EQ(cl->nGetTaille(), 4);
    char16_t sz[1024];
    ASSERT_TRUE(cl->bGetCheminVolume(sz, 1024));
    EXPECT_EQ(std::u16string(sz), W(fs::canonical(sNom).string()));
    EXPECT_FALSE(cl->bGetCheminVolume(sz, 10));
    // A relative name becomes the full path.
    std::string sAvant = fs::current_path().string();
    fs::current_path(m_sDossier);
    CFichier clR;
    ASSERT_TRUE(clR->bOuvre(u"./x/../r.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    EXPECT_EQ(std::u16string(clR->psGetNom()), W(fs::current_path().string() + "/r.txt"));
    fs::current_path(sAvant);
}

TEST_F(DiskFile, LocksHeldByTwoDescriptors) {
    vEcritFichier("l", std::string(100, 'x'));
    CFichier clA, clB;
    ASSERT_TRUE(clA->bOuvre(wChemin("l").c_str(), GENERIC_READ | GENERIC_WRITE, 3, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(clB->bOuvre(wChemin("l").c_str(), GENERIC_READ | GENERIC_WRITE, 3, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(clA->bVerrouille(10, 20));
    EXPECT_FALSE(clB->bVerrouille(25, 10));
    EXPECT_EQ(nPremierMessage(clB.e()), 28145u);
    EXPECT_TRUE(clB->bVerrouille(30, 10)); // next to it
    ASSERT_TRUE(clA->bDeverrouille(10, 20));
    EXPECT_TRUE(clB->bVerrouillePlage(25, 5));
    EXPECT_FALSE(clA->bVerrouillePlage(29, 1));
    EXPECT_TRUE(clA->bVerrouillePlage(29, 0)); // nothing to lock
    // The whole-file lock: exclusive on bytes 0 and 1, shared on byte 0.
    ASSERT_TRUE(clA->bVerrouilleTout(TRUE, TRUE));
    EXPECT_FALSE(clB->bVerrouillePlage(1, 1));
    EXPECT_TRUE(clA->bVerrouilleTout(FALSE, TRUE));
    EXPECT_TRUE(clB->bVerrouillePlage(1, 1));
    EXPECT_TRUE(clB->bDeverrouillePlage(1, 1));
    ASSERT_TRUE(clA->bVerrouilleTout(TRUE, FALSE));
    ASSERT_TRUE(clB->bVerrouilleTout(TRUE, FALSE));
    EXPECT_FALSE(clB->bVerrouillePlage(0, 1));
    EXPECT_TRUE(clB->bVerrouillePlage(1, 1));
    // The message's inserts: the name, the offset and the length.
    clB->bVerrouilleTout(FALSE, FALSE);
    EXPECT_FALSE(clB->bVerrouille(0, 1));
    EXPECT_NE(sMessage(clB.e()).find(u"1 bytes at offset 0"), std::u16string::npos) << U8(clB.e().pszGetMessage());
    // Closing lets the locks go.
    clA->bFerme();
    EXPECT_TRUE(clB->bVerrouille(0, 1));
}

TEST_F(DiskFile, DirectoryTrees) {
    fs::create_directory(sChemin("a"));
    const std::u16string sArbre = wChemin("a/b/c");
    ASSERT_TRUE(CDiskFile::bCreeRepertoire(sArbre.c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(sChemin("a/b/c")));
    EXPECT_TRUE(CDiskFile::bCreeRepertoire(sArbre.c_str(), nullptr)); // again
    EXPECT_TRUE(CDiskFile::bCreeRepertoire((wChemin("d//e/")).c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(sChemin("d/e")));
    EXPECT_TRUE(CDiskFile::bEstRepertoire(wChemin("d/e").c_str()));
    // Longer than the classic limit: the real path or nothing.
    std::string sLong = "t";
    while (sLong.size() < 400) sLong += "/0123456789abcdefghij";
    const std::u16string wLong = wChemin(sLong);
    ASSERT_GT(wLong.size(), size_t(MAX_PATH));
    ASSERT_TRUE(CDiskFile::bCreeRepertoire(wLong.c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(sChemin(sLong)));
    EXPECT_TRUE(CDiskFile::bCreeRepertoire(wLong.c_str(), nullptr));
    // Under a file: fails, with the message and the name.
    vEcritFichier("file", "x");
    CXError e;
    EXPECT_FALSE(CDiskFile::bCreeRepertoire(wChemin("file/sub").c_str(), &e));
    EXPECT_EQ(e.nGetEtat(), kEtatErreurGrave);
    EXPECT_EQ(nPremierMessage(e), 28126u);
    EXPECT_EQ(e.nGetErreurSysteme(), DWORD(ENOTDIR));
    EXPECT_EQ(sParametreFichier(e), wChemin("file/sub"));
    // A relative tree is made below the working directory.
    std::string sAvant = fs::current_path().string();
    fs::current_path(m_sDossier);
    EXPECT_TRUE(CDiskFile::bCreeRepertoire(u"r1/r2", nullptr));
    EXPECT_TRUE(CDiskFile::bCreeRepertoire(u"r3", nullptr));
    fs::current_path(sAvant);
    EXPECT_TRUE(fs::is_directory(sChemin("r1/r2")));
    EXPECT_TRUE(fs::is_directory(sChemin("r3")));
    EXPECT_FALSE(CDiskFile::bCreeRepertoire(u"", nullptr));
    EXPECT_FALSE(CDiskFile::bCreeRepertoire(nullptr, nullptr));
}

TEST_F(DiskFile, FileSystemHelpers) {
    vEcritFichier("h", "x");
    EXPECT_TRUE(CDiskFile::bExiste(wChemin("h").c_str()));
    EXPECT_TRUE(CDiskFile::bExiste(W(m_sDossier).c_str()));
    EXPECT_FALSE(CDiskFile::bExiste(wChemin("nope").c_str()));
    EXPECT_FALSE(CDiskFile::bExiste(u""));
    DWORD dw = 0;
    ASSERT_TRUE(CDiskFile::bLitAttributs(wChemin("h").c_str(), &dw, nullptr));
    EXPECT_EQ(dw, FILE_ATTRIBUTE_NORMAL);
    ASSERT_TRUE(CDiskFile::bLitAttributs(W(m_sDossier).c_str(), &dw, nullptr));
    EXPECT_TRUE(dw & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_FALSE(CDiskFile::bEstRepertoire(wChemin("h").c_str()));
    CXError e;
    EXPECT_FALSE(CDiskFile::bLitAttributs(wChemin("nope").c_str(), &dw, &e));
    EXPECT_EQ(nPremierMessage(e), 28130u);
    EXPECT_EQ(dw, INVALID_FILE_ATTRIBUTES);
    ASSERT_TRUE(CDiskFile::bSupprime(wChemin("h").c_str(), &e));
    EXPECT_FALSE(CDiskFile::bExiste(wChemin("h").c_str()));
    e.vSetEtat(kEtatSansErreur);
    EXPECT_FALSE(CDiskFile::bSupprime(wChemin("h").c_str(), &e));
    EXPECT_EQ(nPremierMessage(e), 28123u);
    EXPECT_EQ(e.nGetErreurSysteme(), DWORD(ENOENT));
    EXPECT_EQ(sParametreFichier(e), wChemin("h"));
    EXPECT_FALSE(CDiskFile::bSupprime(W(m_sDossier).c_str(), nullptr)); // a folder

    struct CasRelatif {
        const char16_t* psz;
        bool bRelatif;
    } const tabRelatifs[] = {{u"", true},     {u"a", true},  {u"a\\b", true}, {u"a/b", true}, {u"\\a", false},
                             {u"/a", false},  {u"D:a", false}, {u"X:", false}, {u"ab:", false}};
    for (const auto& c : tabRelatifs) EXPECT_EQ(bool(CDiskFile::bEstCheminRelatif(c.psz)), c.bRelatif) << U8(c.psz);
    EXPECT_TRUE(CDiskFile::bEstCheminRelatif(nullptr));
    struct CasUNC {
        const char16_t* psz;
        bool bUNC;
    } const tabUNC[] = {{u"\\\\srv\\share", true}, {u"\\\\srv", false}, {u"\\\\\\x", false}, {u"\\a\\b", false},
                        {u"//srv/share", false}};
    for (const auto& c : tabUNC) EXPECT_EQ(bool(CDiskFile::bEstCheminUNC(c.psz)), c.bUNC) << U8(c.psz);

    struct CasComplet {
        const char16_t* psz;
        const char16_t* pszAttendu;
    } const tabComplets[] = {{u"/a/b/../c", u"/a/c"}, {u"/a/./b//c", u"/a/b/c"}, {u"/../..", u"/"},
                             {u"/a/b/", u"/a/b/"}, {u"/a\\b", u"/a/b"}};
    for (const auto& c : tabComplets) {
        char16_t sz[MAX_PATH];
        int n = CDiskFile::sCheminComplet(c.psz, MAX_PATH, sz);
        EXPECT_EQ(std::u16string(sz), c.pszAttendu) << U8(c.psz);
        EXPECT_EQ(n, nLongueurW(c.pszAttendu));
    }
    char16_t szCourt[3];
    EXPECT_EQ(CDiskFile::sCheminComplet(u"/abc", 3, szCourt), 5);
    EXPECT_EQ(CDiskFile::sCheminComplet(u"", 3, szCourt), 0);
    char16_t szCwd[4096];
    ASSERT_GT(CDiskFile::sCheminComplet(u"rel", 4096, szCwd), 0);
    EXPECT_EQ(std::u16string(szCwd), W(fs::current_path().string() + "/rel"));

    EXPECT_EQ(CDiskFile::nGetTypeLecteur(W(m_sDossier + "  ").c_str()), DRIVE_FIXED);
    EXPECT_EQ(CDiskFile::nGetTypeLecteur(u"/"), DRIVE_FIXED);
    EXPECT_EQ(CDiskFile::nGetTypeLecteur(wChemin("nope").c_str()), DRIVE_NO_ROOT_DIR);

    CTString s(u"/a/b//\\");
    CDiskFile::vSupprimeSeparateursFin(s);
    EXPECT_TRUE(s.bEgal(u"/a/b"));
    CDiskFile::vAjouteSeparateurFin(s);
    EXPECT_TRUE(s.bEgal(u"/a/b/"));
    CDiskFile::vAjouteSeparateurFin(s);
    EXPECT_TRUE(s.bEgal(u"/a/b/"));
    CDiskFile::sNomAvecExtension(s, u"/out", u"Image1");
    EXPECT_TRUE(s.bEgal(u"/out/Image1.png"));
    CDiskFile::sNomAvecExtension(s, u"/out/", u"Image2");
    EXPECT_TRUE(s.bEgal(u"/out/Image2.png"));
    CDiskFile::sNomAvecExtension(s, u"", u"Image3");
    EXPECT_TRUE(s.bEgal(u"Image3.png"));
}

using qxtest::CFluxTrace;

TEST_F(DiskFile, CopiesInPiecesOf64KiB) {
    std::string s(150000, 0);
    for (size_t i = 0; i < s.size(); i++) s[i] = char(i * 7 + i / 251);
    vEcritFichier("src", s);
    for (bool bParFichier : {true, false}) {
        CXFile clSource;
        ASSERT_TRUE(clSource.bOuvre(wChemin("src").c_str(), GENERIC_READ, 1, OPEN_EXISTING, 0, nullptr));
        auto* pTrace = new CFluxTrace;
        CXFile clCible(pTrace);
        ASSERT_TRUE(clCible.bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        if (bParFichier) ASSERT_TRUE(clSource.bCopieVers(&clCible, 100000));
        else ASSERT_TRUE(clSource.pGetFlux()->bCopieVers(pTrace, 100000));
        EXPECT_EQ(pTrace->tabEcritures, (std::vector<DWORD>{65536, 34464}));
        EXPECT_EQ(clSource.nGetPosition(), 100000);
        ASSERT_EQ(pTrace->nGetTaille(), 100000);
        EXPECT_EQ(std::memcmp(pTrace->pGetBloc(), s.data(), 100000), 0);
        // The rest, with a negative count; the piece comes back short.
        pTrace->tabEcritures.clear();
        ASSERT_TRUE(clSource.bCopieVers(&clCible, -1));
        EXPECT_EQ(pTrace->tabEcritures, (std::vector<DWORD>{50000}));
        EXPECT_EQ(clSource.nGetPosition(), 150000);
        EXPECT_TRUE(clSource.bCopieVers(&clCible, 0));
        EXPECT_FALSE(clSource.bCopieVers(nullptr, 1));
    }
    // Range transfers between files.
    CFichier cl;
    ASSERT_TRUE(cl->bOuvre(wChemin("src").c_str(), GENERIC_READ | GENERIC_WRITE, 3, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(cl->bExtraitVers(wChemin("part").c_str(), 1000, 70000));
    EXPECT_EQ(sLitFichier("part"), s.substr(1000, 70000));
    ASSERT_TRUE(cl->bAjouteDepuis(wChemin("part").c_str(), 69990, 10));
    EXPECT_EQ(cl->nGetTaille(), 150010);
    cl->bFerme();
    EXPECT_EQ(sLitFichier("src"), s + s.substr(70990, 10));
    EXPECT_FALSE(cl->bAjouteDepuis(wChemin("nope").c_str(), 0, 10)); // closed, and no source
}

TEST_F(DiskFile, FailingSystemCalls) {
    CSystemeFichiersTest clSysteme;
    CFichier cl;
    ASSERT_TRUE(cl->bOuvre(wChemin("s").c_str(), GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    // Short writes are continued until every byte is written.
    static int gnAppels;
    gnAppels = 0;
    clSysteme->pWrite = [](int nFd, const void* p, size_t n) -> ssize_t {
        gnAppels++;
        if (gnAppels == 2) {
            errno = EINTR;
            return -1;
        }
        return ::write(nFd, p, n < 3 ? n : 3);
    };
    DWORD n = 0;
    ASSERT_TRUE(cl->bEcrit("0123456789", 10, &n));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(gnAppels, 5);
    EXPECT_EQ(cl->nGetPosition(), 10);
    // A failing write after some bytes: those count, the failure is recorded.
    gnAppels = 0;
    clSysteme->pWrite = [](int nFd, const void* p, size_t n) -> ssize_t {
        if (++gnAppels > 1) {
            errno = ENOSPC;
            return -1;
        }
        return ::write(nFd, p, n < 4 ? n : 4);
    };
    EXPECT_FALSE(cl->bEcrit("abcdefgh", 8, &n));
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(cl->nGetPosition(), 14);
    EXPECT_EQ(nPremierMessage(cl.e()), 28008u);
    EXPECT_EQ(cl.e().nGetErreurSysteme(), DWORD(ENOSPC));
    EXPECT_EQ(std::u16string(cl.e().pszGetTexteSysteme()), sTexteErreurSysteme(ENOSPC));
    EXPECT_NE(std::u16string(cl.e().pszGetDetail()).find(u"\r\n##(IXStream)-Access=<c0000000>##"),
              std::u16string::npos);
    clSysteme->pWrite = stSystemeFichiersPosix().pWrite;
    // Interrupted reads go on after what already came.
    ASSERT_TRUE(cl->bPositionne(0, FILE_BEGIN));
    gnAppels = 0;
    clSysteme->pRead = [](int nFd, void* p, size_t n) -> ssize_t {
        if (++gnAppels % 2 == 0) {
            errno = EINTR;
            return -1;
        }
        return ::read(nFd, p, n < 5 ? n : 5);
    };
    char tab[14];
    ASSERT_TRUE(cl->bLit(tab, 14, nullptr));
    EXPECT_EQ(std::string(tab, 14), "0123456789abcd");
    clSysteme->pRead = [](int, void*, size_t) -> ssize_t {
        errno = EIO;
        return -1;
    };
    ASSERT_TRUE(cl->bPositionne(0, FILE_BEGIN));
    EXPECT_FALSE(cl->bLit(tab, 4, &n));
    EXPECT_EQ(cl.e().nGetErreurSysteme(), DWORD(EIO));
    EXPECT_NE(std::u16string(cl.e().pszGetDetail()).find(u"bExact=<0>"), std::u16string::npos);
    clSysteme->pRead = stSystemeFichiersPosix().pRead;
    // Flushing, cutting and seeking.
    clSysteme->pFsync = [](int) {
        errno = EIO;
        return -1;
    };
    EXPECT_FALSE(cl->bVideTampons());
    EXPECT_EQ(nPremierMessage(cl.e()), 28001u);
    clSysteme->pFtruncate = [](int, off_t) {
        errno = EFBIG;
        return -1;
    };
    EXPECT_FALSE(cl->bSetTaille(3, 0));
    EXPECT_EQ(nPremierMessage(cl.e()), 28004u);
    EXPECT_EQ(cl.e().nGetErreurSysteme(), DWORD(EFBIG));
    clSysteme->pLseek = [](int, off_t, int) -> off_t {
        errno = ESPIPE;
        return -1;
    };
    EXPECT_EQ(cl->nGetTaille(), -1);
    EXPECT_EQ(cl->nVaALaFin(), -1);
    EXPECT_EQ(nPremierMessage(cl.e()), 28005u);
    EXPECT_FALSE(cl->bAgrandit(3));
    clSysteme->pMkdir = [](const char*, mode_t) {
        errno = EACCES;
        return -1;
    };
    CXError e;
    EXPECT_FALSE(CDiskFile::bCreeRepertoire(wChemin("m/n").c_str(), &e));
    EXPECT_EQ(e.nGetErreurSysteme(), DWORD(EACCES));
    EXPECT_FALSE(fs::exists(sChemin("m")));
}

TEST_F(DiskFile, LinesWithASeparator) {
    // UTF-16 lines; one CR LF split by the 65,536-byte refill.
    std::u16string sTexte = u"caf\u00e9\r\nb\nc\rd\r\n\r\n";
    sTexte += std::u16string(32768 - sTexte.size() - 1, u'x') + u"\r\nafter\n";
    sTexte += std::u16string(70000, u'y') + u"\n";
    sTexte += u"one;two;;three";
    std::string sOctets;
    for (char16_t c : sTexte) {
        sOctets += char(c & 0xFF);
        sOctets += char(c >> 8);
    }
    vEcritFichier("lines", sOctets);
    CFichier cl;
    ASSERT_TRUE(cl->bOuvre(wChemin("lines").c_str(), GENERIC_READ, 1, OPEN_EXISTING, 0, nullptr));
    char16_t sz[100];
    CTString sLong;
    std::vector<std::u16string> tab;
    for (int i = 0; i < 7; i++) {
        const char16_t* psz = cl->psLitLigneSeparateur(sz, 100, &sLong, nullptr);
        ASSERT_NE(psz, nullptr) << i;
        tab.push_back(psz);
    }
    EXPECT_EQ(tab[0], u"caf\u00e9");
    EXPECT_EQ(tab[1], u"b");
    EXPECT_EQ(tab[2], u"c");
    EXPECT_EQ(tab[3], u"d");
    EXPECT_EQ(tab[4], u"");
    EXPECT_TRUE(tab[5] == std::u16string(32768 - 16, u'x')) << tab[5].size();
    EXPECT_EQ(tab[6], u"after");
    const char16_t* psz = cl->psLitLigneSeparateur(sz, 100, &sLong, nullptr);
    ASSERT_EQ(psz, sLong.pszGet());
    EXPECT_TRUE(std::u16string(psz) == std::u16string(70000, u'y'));
    // A separator of our own for the rest.
    std::vector<std::u16string> tabParties;
    while ((psz = cl->psLitLigneSeparateur(sz, 100, &sLong, u";")) != nullptr) tabParties.push_back(psz);
    EXPECT_EQ(tabParties, (std::vector<std::u16string>{u"one", u"two", u"", u"three"}));
    EXPECT_EQ(cl->psLitLigneSeparateur(sz, 100, &sLong, nullptr), nullptr);
    // Without a long-line string the line is given in buffer-sized pieces.
    vEcritFichier("short", std::string("a\0b\0c\0d\0\n\0", 10));
    CFichier clC;
    ASSERT_TRUE(clC->bOuvre(wChemin("short").c_str(), GENERIC_READ, 1, OPEN_EXISTING, 0, nullptr));
    std::vector<std::u16string> tabMorceaux;
    while ((psz = clC->psLitLigneSeparateur(sz, 3, nullptr, nullptr)) != nullptr) tabMorceaux.push_back(psz);
    EXPECT_EQ(tabMorceaux, (std::vector<std::u16string>{u"ab", u"cd"}));
    // A multi-unit separator split by the refill; an empty file.
    std::u16string sSep = std::u16string(32767, u'p') + u"<>q";
    std::string sOctetsSep;
    for (char16_t c : sSep) {
        sOctetsSep += char(c & 0xFF);
        sOctetsSep += char(c >> 8);
    }
    vEcritFichier("sep", sOctetsSep);
    CFichier clS;
    ASSERT_TRUE(clS->bOuvre(wChemin("sep").c_str(), GENERIC_READ, 1, OPEN_EXISTING, 0, nullptr));
    psz = clS->psLitLigneSeparateur(sz, 100, &sLong, u"<>");
    ASSERT_NE(psz, nullptr);
    EXPECT_TRUE(std::u16string(psz) == std::u16string(32767, u'p'));
    psz = clS->psLitLigneSeparateur(sz, 100, &sLong, u"<>");
    ASSERT_NE(psz, nullptr);
    EXPECT_EQ(std::u16string(psz), u"q");
    vEcritFichier("empty", "");
    CFichier clV;
    ASSERT_TRUE(clV->bOuvre(wChemin("empty").c_str(), GENERIC_READ, 1, OPEN_EXISTING, 0, nullptr));
    EXPECT_EQ(clV->psLitLigneSeparateur(sz, 100, &sLong, nullptr), nullptr);
}

TEST_F(DiskFile, FileObjectOwnsOrSharesItsStream) {
    int nFd;
    {
        CXFile cl;
        ASSERT_TRUE(cl.bOuvre(wChemin("o").c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(cl.bFluxPropre());
        ASSERT_NE(cl.pGetFlux()->pGetDiskFile(), nullptr);
        EXPECT_EQ(cl.pGetFlux()->nGetCompteur(), 1);
        nFd = cl.pGetFlux()->pGetDiskFile()->nGetDescripteur();
        EXPECT_NE(fcntl(nFd, F_GETFD), -1);
        EXPECT_TRUE(cl.nPrintfW(u"%s", u"wide"));
        EXPECT_EQ(cl.nGetAcces(), GENERIC_WRITE);
        cl.bFerme();
        EXPECT_NE(cl.pGetFlux(), nullptr); // kept after closing
        ASSERT_TRUE(cl.bRouvre(GENERIC_WRITE, 0, OPEN_EXISTING, 0));
        nFd = cl.pGetFlux()->pGetDiskFile()->nGetDescripteur();
    }
    errno = 0;
    EXPECT_EQ(fcntl(nFd, F_GETFD), -1); // destroying the file object closed it
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(sLitFichier("o"), std::string("w\0i\0d\0e\0", 8));

    CTPtr_dwRelease<CMemoryStream> pFlux(new CMemoryStream);
    pFlux->nAddRef();
    {
        CXFile cl(pFlux.get());
        EXPECT_EQ(pFlux->nGetCompteur(), 2);
        EXPECT_FALSE(cl.bFluxPropre());
        CXFile clAutre;
        clAutre.vAttache(pFlux.get());
        EXPECT_EQ(pFlux->nGetCompteur(), 3);
        clAutre.vAttache(pFlux.get()); // the same stream again
        EXPECT_EQ(pFlux->nGetCompteur(), 3);
    }
    EXPECT_EQ(pFlux->nGetCompteur(), 1);

    CXFile clVide;
    EXPECT_EQ(clVide.psGetNom(), nullptr);
    EXPECT_FALSE(clVide.bEstOuvert());
    EXPECT_EQ(clVide.pGetErreur(), nullptr);
    EXPECT_EQ(clVide.nGetAcces(), 0u);
    EXPECT_FALSE(clVide.bFerme());
    EXPECT_FALSE(clVide.nPrintfA("x"));
    char c;
    EXPECT_FALSE(clVide.bLit(&c, 1, nullptr));
}

TEST_F(DiskFile, FormattedWritesThroughTheFileObject) {
    {
        CXFileEx cl;
        ASSERT_TRUE(cl.bOuvre(wChemin("ex").c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(cl.nPrintfW(u"%s", u"\u00e9"));
        EXPECT_TRUE(cl.nPrintfW(u"{\\f%d %s}", 2, u"caf\u00e9 \u20ac \u4e2d"));
        EXPECT_TRUE(cl.nPrintfW(u"%s", u""));
        // The whole text, far past the old cut.
        EXPECT_TRUE(cl.nPrintfW(u"%s", std::u16string(12000, u'z').c_str()));
        EXPECT_TRUE(cl.nPrintfA("%s", std::string(5000, 'a').c_str()));
    }
    EXPECT_EQ(sLitFichier("ex"), "\xe9{\\f2 caf\xe9 \x80 ?}" + std::string(12000, 'z') + std::string(5000, 'a'));
    {
        CXFile cl;
        ASSERT_TRUE(cl.bOuvre(wChemin("a").c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        EXPECT_TRUE(cl.nPrintfA("%s", std::string(5000, 'b').c_str()));
        EXPECT_EQ(cl.nGetTaille(), 5000);
        EXPECT_TRUE(cl.nPrintfW(u"%s", u"\u00e9")); // the plain file writes UTF-16 units
        EXPECT_EQ(cl.nGetTaille(), 5002);
    }
    // Line reads on a file move back over each chunk with the system's seeks.
    vEcritFichier("lines", std::string(100, 'l') + "\r\nsecond\rthird\n\nlast");
    CXFile cl;
    ASSERT_TRUE(cl.bOuvre(wChemin("lines").c_str(), GENERIC_READ, 1, OPEN_EXISTING, 0, nullptr));
    std::vector<std::string> tab;
    char sz[200];
    BOOL bCoupe;
    while (cl.bLitLigneA(sz, 200, &bCoupe, 0)) tab.push_back(sz);
    EXPECT_EQ(tab, (std::vector<std::string>{std::string(100, 'l'), "second", "third", "", "last"}));
    EXPECT_EQ(cl.nGetPosition(), cl.nGetTaille());
    EXPECT_EQ(cl.pGetErreur()->nGetEtat(), kEtatSansErreur);
}

} // namespace
