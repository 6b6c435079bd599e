// Packs a message text into the symbols of foundation/msgpack.h: runs of one set are locked,
// a lone character of another set takes that set for itself, and bytes of no set are copied
// behind an escape of set 3.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/msgpack.h"

namespace msgpack {

// Place of the byte in a set, -1 when absent (set 3 only up to its escapes).
inline int nPlace(int nJeu, uint8_t b) {
    int nFin = nJeu == 3 ? kUtilesJeu3 : kTailleJeuMessage;
    for (int i = 0; i < nFin; i++)
        if (gtabJeuxMessage[nJeu][i] == b && !(nJeu == 3 && b == 0)) return i;
    return -1;
}

inline int nJeuDe(uint8_t b) {
    for (int k = 0; k < kNombreJeuxMessage; k++)
        if (nPlace(k, b) >= 0) return k;
    return -1;
}

inline std::vector<uint8_t> tabPacke(const std::string& sTexte) {
    std::vector<uint8_t> tabSortie;
    int tabSymboles[3];
    int nSymboles = 0;
    auto videPaire = [&] {
        int g = tabSymboles[0] * 1600 + tabSymboles[1] * 40 + tabSymboles[2];
        tabSortie.push_back(uint8_t(g / 255 + 1));
        tabSortie.push_back(uint8_t(g % 255 + 1));
        nSymboles = 0;
    };
    auto symbole = [&](int s) {
        tabSymboles[nSymboles++] = s;
        if (nSymboles == 3) videPaire();
    };

    int nVerrou = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(sTexte.data());
    size_t n = sTexte.size();
    for (size_t i = 0; i < n;) {
        uint8_t b = p[i];
        int nPlaceVerrou = nPlace(nVerrou, b);
        if (nPlaceVerrou >= 0) {
            symbole(8 + nPlaceVerrou);
            i++;
            continue;
        }
        int nJeu = nJeuDe(b);
        if (nJeu >= 0) {
            // Lock for a run of two or more, else take the set for one character.
            bool bSuite = i + 1 < n && nPlace(nJeu, p[i + 1]) >= 0 && nPlace(nVerrou, p[i + 1]) < 0;
            if (bSuite) {
                symbole(4 + nJeu);
                nVerrou = nJeu;
            } else {
                symbole(nJeu);
            }
            symbole(8 + nPlace(nJeu, b));
            i++;
            continue;
        }
        // Bytes of no set: an escape under set 3, then the bytes as they are.
        if (nVerrou != 3) {
            symbole(7);
            nVerrou = 3;
        }
        size_t nRun = 0;
        while (i + nRun < n && nRun < 255 && nJeuDe(p[i + nRun]) < 0) nRun++;
        symbole(nRun == 1 ? 38 : 39);
        while (nSymboles != 0) symbole(0); // the rest of an escape's pair is never read
        if (nRun != 1) tabSortie.push_back(uint8_t(nRun));
        tabSortie.insert(tabSortie.end(), p + i, p + i + nRun);
        i += nRun;
    }
    if (nSymboles == 1) {
        tabSortie.push_back(uint8_t(tabSymboles[0] + 1));
    } else if (nSymboles == 2) {
        symbole(4 + nVerrou); // locking the set in use again changes nothing
    }
    return tabSortie;
}

// True when the packed bytes unpack to the text.
inline bool bVerifie(const std::vector<uint8_t>& tabPacke, const std::string& sTexte) {
    std::vector<uint8_t> tab(sTexte.size() + 2);
    int nTaille = int(tab.size());
    int r = nDepackeOctets(tabPacke.data(), int(tabPacke.size()), tab.data(), &nTaille);
    return r == kDepackeOk && size_t(nTaille) == sTexte.size() &&
           std::string(reinterpret_cast<const char*>(tab.data()), size_t(nTaille)) == sTexte;
}

} // namespace msgpack
