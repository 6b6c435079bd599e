/*
 * File access for the tests: where the corpus and fixtures lie, reading and listing files, and
 * writing outputs for inspection. File system failures are not thrown; they show as an empty text
 * or a shorter list.
 */
#include "tests/common/test_support.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/runtime/qxruntime.h"

namespace qxtest {

std::string sCorpus() {
    const char* psz = std::getenv("QX_CORPUS");
    // A variable that is set but empty counts as unset.
    return psz != nullptr && *psz != 0 ? std::string(psz) : std::string(QX_CORPUS_DIR);
}

std::string sDonnees() { return QX_TEST_DATA; }

std::string sLitFichier(const std::string& sChemin) {
    std::ifstream f(sChemin, std::ios::binary);
    std::ostringstream os;
    os << f.rdbuf();
    return os.str();
}

std::vector<std::string> tabFichiers(const std::string& sDossier, const std::string& sSuffixe) {
    std::vector<std::string> tab;
    std::error_code ec;
    // A missing folder gives an empty list, not an exception.
    if (!std::filesystem::is_directory(sDossier, ec)) return tab;
    for (auto it = std::filesystem::recursive_directory_iterator(sDossier, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (ec) break;
        if (!it->is_regular_file(ec)) continue;
        std::string s = it->path().string();
        if (s.size() >= sSuffixe.size() && s.compare(s.size() - sSuffixe.size(), sSuffixe.size(), sSuffixe) == 0)
            tab.push_back(s);
    }
    // Directory iteration has no specified order; sorting keeps the list, and case names built
    // from an index, stable between runs.
    std::sort(tab.begin(), tab.end());
    return tab;
}

std::string sEcritSortie(const std::string& sNom, const std::string& sContenu) {
    std::filesystem::path p = std::filesystem::path(QX_BIN_DIR) / ".." / "test-output" / sNom;
    std::error_code ec;
    // Created here because opening the stream does not create missing folders.
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream f(p, std::ios::binary);
    f << sContenu;
    return p.lexically_normal().string();
}

int64_t nBlocsVivants() { return qxrt_BlocsVivants(); }

} // namespace qxtest
