// Helpers shared by the unit tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace qxtest {

// Folder of the shared corpus (QX_CORPUS in the environment overrides the built-in path).
std::string sCorpus();
// Folder of the project's own fixtures (tests/data).
std::string sDonnees();

std::string sLitFichier(const std::string& sChemin);
// Every regular file below a folder whose name ends with the suffix, sorted.
std::vector<std::string> tabFichiers(const std::string& sDossier, const std::string& sSuffixe);
// Writes an actual output beside the build so that a failed comparison can be inspected.
std::string sEcritSortie(const std::string& sNom, const std::string& sContenu);

// Live string blocks of the runtime stand-in.
int64_t nBlocsVivants();

} // namespace qxtest
