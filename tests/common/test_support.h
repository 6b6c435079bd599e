// Helpers shared by the unit tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/utf.h"

namespace qxtest {

// Folder of the test corpus (QX_CORPUS in the environment overrides the built-in path).
std::string sCorpus();
// Folder of the project's own fixtures (tests/data).
std::string sDonnees();

std::string sLitFichier(const std::string& sChemin);
// Every regular file below a folder whose name ends with the suffix, sorted.
std::vector<std::string> tabFichiers(const std::string& sDossier, const std::string& sSuffixe);
// Writes an actual output beside the build so that a failed comparison can be inspected.
std::string sEcritSortie(const std::string& sNom, const std::string& sContenu);

// One UTF-16 unit as UTF-8; a surrogate is written alone, as three bytes, so that a dump
// shows every unit as it stands.
inline void vAjouteUtf8(std::string& s, char16_t w) { qxutf::vAjouteUtf8(s, w); }
// A NUL-terminated text (none for a null pointer) so, unit by unit.
inline std::string sUtf8(const char16_t* psz) {
    std::string s;
    for (; psz != nullptr && *psz != 0; psz++) vAjouteUtf8(s, *psz);
    return s;
}

// Each UTF-16 unit as four hex digits and a blank, for comparisons that show the units.
inline std::string sHex(const std::u16string& w) {
    std::string r;
    char a[8];
    for (char16_t c : w) {
        std::snprintf(a, sizeof a, "%04X ", unsigned(c));
        r += a;
    }
    return r;
}

// RTF group check: "" when the groups balance and the outermost one closes at the last byte.
inline std::string sDefautStructure(const std::string& s) {
    int nProfondeur = 0;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\') {
            i++;
            continue;
        }
        if (s[i] == '{') nProfondeur++;
        if (s[i] == '}' && --nProfondeur == 0 && i + 1 != s.size()) return "closed at byte " + std::to_string(i);
    }
    return nProfondeur == 0 ? "" : "unbalanced";
}

// Live string blocks of the runtime stand-in.
int64_t nBlocsVivants();

} // namespace qxtest
