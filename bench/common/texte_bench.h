// Mostly-ASCII text for the conversion benchmarks: French-like words with one accented
// letter (or euro sign) every nAccent characters.
#pragma once
#include <cstddef>
#include <string>

namespace qxbench {

// About 1 MiB of UTF-16; nAccent 0: pure ASCII.
inline std::u16string wTexteFrancais(int nAccent) {
    static const char16_t* const tabMots[] = {u"le", u"texte", u"des", u"paragraphes", u"tableau", u"cellule",
                                             u"police", u"taille", u"couleur", u"marge", u"style", u"page"};
    static const char16_t tabAccents[] = {u'\u00e9', u'\u00e8', u'\u00e0', u'\u00e7', u'\u00f4', u'\u20ac'};
    std::u16string w;
    size_t k = 0;
    size_t nProchain = size_t(nAccent);
    while (w.size() < (1u << 20)) {
        w += tabMots[k % 12];
        w += k % 9 == 8 ? u". " : u" ";
        // A word with its space and accent averages under 8 characters: this keeps up with
        // any density from 8 on.
        if (nAccent > 0 && w.size() >= nProchain) {
            w += tabAccents[k % 6];
            nProchain += size_t(nAccent);
        }
        ++k;
    }
    return w;
}

// Characters per non-ASCII one, as measured (0 when there are none): shows the density is real.
inline double dCaracteresParAccent(const std::u16string& w) {
    size_t n = 0;
    for (char16_t c : w) n += c >= 0x80;
    return n == 0 ? 0.0 : double(w.size()) / double(n);
}

} // namespace qxbench
