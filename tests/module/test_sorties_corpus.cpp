// Every conversion road over every corpus file, as the host runs it, compared with the
// outputs recorded in tests/data/sorties_corpus.txt: a change that alters one byte of any
// road's output on any file shows here. Each line holds the road, the file (below the
// corpus), the error state, the output's length and its 64-bit FNV-1a hash.
//
// After a deliberate change of output, record again with
//   QX_ENREGISTRE_SORTIES=1 build/release/bin/test_module --gtest_filter='SortiesCorpus.*'
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/texte_hote.h"
#include "host/vm_player.h"
#include "platform/runtime/qxruntime.h"
#include "rtf/prodhtml.h"
#include "tests/common/test_support.h"
#include "tests/module/vm_aide.h"

namespace {

using A = qxvm::stARGUMENT;

enum eENTREE { kTexte, kHTML };

struct stROUTE {
    const char* pszNom;
    int nFonction;
    eENTREE nEntree;
    int nOption; // -1: the one-argument overload
    bool bLarge;
    const char* pszSuffixe; // files it reads ("": every file)
};

// Every road: "rtf2html" is the older producer (option 1), "rtf2html5" the default road.
constexpr stROUTE gastRoutes[] = {
    {"rtf2html", 2, kTexte, 1, true, ".rtf"},   {"html2txt", 4, kHTML, -1, true, ".html"},
    {"html2rtf", 5, kHTML, -1, false, ".html"}, {"txt2html", 3, kTexte, -1, true, ""},
    {"txt2rtf", 13, kTexte, -1, false, ""},     {"rtf2html5", 2, kTexte, -1, true, ".rtf"},
    {"rtf2txt", 14, kTexte, -1, true, ".rtf"},
};

uint64_t nFNV1a(const void* p, size_t n) {
    uint64_t h = 0xcbf29ce484222325ULL;
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001b3ULL;
    return h;
}

std::string sFichierSorties() { return qxtest::sDonnees() + "/sorties_corpus.txt"; }

// One road over one file's bytes, with the state a fresh host process has.
std::string sLigne(qxvm::CJoueurVM& clJoueur, const stROUTE& r, const std::string& sRelatif,
                   const std::string& sOctets) {
    qxrt_FixeCodePage(1252);
    qxrt_FixeLangue(0);
    CProdHTML::vReinitialiseDefauts();
    clJoueur.pLibrairie()->pGetErreur()->vReinitialise();
    std::vector<A> tab;
    int nOption = r.nOption;
    if (r.nEntree == kHTML) {
        // As the host: a byte-order mark selects UTF-8, else a META charset of UTF-8 may.
        clJoueur.vFixeFlagContexte(1);
        if (sOctets.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            tab.push_back(A::valeur(kTypeVMBinaire, std::string_view(sOctets).substr(3)));
            nOption = 65001;
        } else {
            tab.push_back(sOctets.empty() ? A::valeurW(u"") : A::valeur(kTypeVMBinaire, sOctets));
        }
    } else {
        clJoueur.vFixeFlagContexte(0);
        tab.push_back(A::texteW(qxhote::sDecodeTexte(sOctets)));
    }
    if (nOption != -1) tab.push_back(A::entier(nOption));
    qxvm::stRESULTAT st = clJoueur.appelle(r.nFonction, tab);
    EXPECT_TRUE(st.bAppele) << r.pszNom << " " << sRelatif << ": " << st.sEchec;
    const void* p = r.bLarge ? static_cast<const void*>(st.sTexteW.data()) : st.sOctets.data();
    size_t n = r.bLarge ? st.sTexteW.size() * 2 : st.sOctets.size();
    char sz[64];
    std::snprintf(sz, sizeof sz, "%ld %zu %016llx", long(st.nEtat), n, static_cast<unsigned long long>(nFNV1a(p, n)));
    return std::string(r.pszNom) + "\t" + sRelatif + "\t" + sz;
}

TEST(SortiesCorpus, EveryRoadGivesTheRecordedBytesOnEveryFile) {
    qxvm::CJoueurVM clJoueur(qxtest::stEntreesModule(), qxtest::hVM());
    std::string sErreur;
    ASSERT_TRUE(clJoueur.bDemarre(&sErreur)) << sErreur;
    const std::string sCorpus = QX_CORPUS_DIR;
    std::vector<std::string> tabFichiers = qxtest::tabFichiers(sCorpus, "");
    ASSERT_FALSE(tabFichiers.empty()) << "no corpus at " << sCorpus;

    std::vector<std::string> tabLignes;
    for (const stROUTE& r : gastRoutes) {
        for (const std::string& sChemin : tabFichiers) {
            const std::string sSuffixe = r.pszSuffixe;
            if (sChemin.size() < sSuffixe.size() ||
                sChemin.compare(sChemin.size() - sSuffixe.size(), sSuffixe.size(), sSuffixe) != 0)
                continue;
            tabLignes.push_back(sLigne(clJoueur, r, sChemin.substr(sCorpus.size() + 1), qxtest::sLitFichier(sChemin)));
        }
    }
    clJoueur.vArrete();
    qxrt_FixeCodePage(1252);
    qxrt_FixeLangue(0);
    CProdHTML::vReinitialiseDefauts();

    const char* psz = std::getenv("QX_ENREGISTRE_SORTIES");
    if (psz != nullptr && std::string(psz) == "1") {
        std::ofstream f(sFichierSorties(), std::ios::binary);
        for (const std::string& s : tabLignes) f << s << "\n";
        GTEST_SKIP() << "recorded " << tabLignes.size() << " outputs in " << sFichierSorties();
    }

    // Recorded lines by road and file.
    std::map<std::string, std::string> mapEnregistre;
    std::istringstream is(qxtest::sLitFichier(sFichierSorties()));
    for (std::string s; std::getline(is, s);) {
        size_t p = s.find('\t', s.find('\t') + 1);
        if (p != std::string::npos) mapEnregistre[s.substr(0, p)] = s;
    }
    ASSERT_FALSE(mapEnregistre.empty()) << "no recorded outputs in " << sFichierSorties();
    int nEcarts = 0;
    for (const std::string& s : tabLignes) {
        const std::string sCle = s.substr(0, s.find('\t', s.find('\t') + 1));
        auto it = mapEnregistre.find(sCle);
        if (it == mapEnregistre.end()) {
            ADD_FAILURE() << "no recorded output for " << sCle;
            nEcarts++;
        } else if (it->second != s) {
            ADD_FAILURE() << "output changed: recorded " << it->second << ", now " << s;
            nEcarts++;
        }
        if (nEcarts > 20) break;
    }
    EXPECT_EQ(tabLignes.size(), mapEnregistre.size()) << "the corpus or the roads changed";
}

} // namespace
