/*
 * Compares two texts word by word and describes what is missing. sCompareMots first takes the
 * file's listed differences out of the expected text, then cuts both texts with tabMots and looks
 * for the expected words in the obtained ones, moving only forward. Defects are gathered into one
 * string rather than stopping at the first.
 */
#include "tests/common/mots_support.h"

#include <cstdint>

#include "platform/utf.h"
#include "tests/common/test_support.h"

namespace qxtest {

std::u16string sDepuisUtf8(const std::string& s) { return qxutf::sDepuisUtf8(s.data(), s.size()); }

// Converts unit by unit, so a surrogate pair gives two separate sequences.
std::string sVersUtf8(const std::u16string& s) {
    std::string r;
    for (char16_t c : s) vAjouteUtf8(r, c);
    return r;
}

namespace {

bool bEspace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == 0xA0 ||
           c == 0x3000 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F;
}

} // namespace

std::vector<std::u16string> tabMots(const std::u16string& s) {
    std::vector<std::u16string> tab;
    std::u16string m;
    for (char16_t c : s) {
        // Folding comes before the tests below, so both texts are cut and compared in the same
        // ASCII forms.
        if (c == 0x2018 || c == 0x2019 || c == 0x201A) c = u'\'';
        if (c == 0x201C || c == 0x201D || c == 0x201E) c = u'"';
        if (c == 0x2011) c = u'-';
        // Skipped without ending the word: "ab", a soft hyphen and "cd" give the one word "abcd".
        if (c == 0xAD || c == 0x200B || c == 0x200C || c == 0x200D || c == 0xFEFF) continue;
        if (bEspace(c)) {
            if (!m.empty()) tab.push_back(m);
            m.clear();
        } else {
            m += c;
        }
    }
    if (!m.empty()) tab.push_back(m);
    return tab;
}

std::string sCompareMots(const std::string& sFichier, std::u16string sAttendu, const std::u16string& sObtenu,
                         const std::vector<stECART>& tabEcarts) {
    std::string sDefauts;
    for (const stECART& e : tabEcarts) {
        if (sFichier != e.pszFichier) continue;
        const std::u16string t = sDepuisUtf8(e.pszTexte);
        size_t k = sAttendu.find(t);
        // An empty text is refused too, since the replacement loop would match it without ever
        // advancing.
        if (t.empty() || k == std::u16string::npos) {
            sDefauts += " listed text not in the expected text: [" + std::string(e.pszTexte) + "];";
            continue;
        }
        if (e.bJusquALaFin) {
            sAttendu.resize(k);
            continue;
        }
        std::u16string r;
        size_t nDebut = 0;
        for (; k != std::u16string::npos; k = sAttendu.find(t, nDebut)) {
            r.append(sAttendu, nDebut, k - nDebut);
            // The blank keeps the neighbours apart: taking "b" out of "abc" leaves "a c", not
            // "ac".
            r += u' ';
            nDebut = k + t.size();
        }
        r.append(sAttendu, nDebut, std::u16string::npos);
        sAttendu.swap(r);
    }
    // The obtained words as one run of their characters, with the places where words begin: an
    // expected word matches from a word's beginning, or right where the previous one ended
    // (the other side wrote them as one word), and may run over into the next obtained words
    // (the other side wrote them as one).
    const std::vector<std::u16string> a = tabMots(sAttendu);
    std::u16string o;
    std::vector<bool> tabDebut;
    for (const std::u16string& m : tabMots(sObtenu)) {
        tabDebut.push_back(true);
        // One flag per character of o, true where a word begins: "ab" and "cde" give 1 0 1 0 0.
        // The resize relies on tabMots returning no empty word.
        tabDebut.resize(o.size() + m.size(), false);
        o += m;
    }
    size_t p = 0, nManquants = 0;
    std::string sManquants;
    for (const std::u16string& m : a) {
        if (o.compare(p, m.size(), m) == 0) {
            p += m.size();
            continue;
        }
        // When the word does not follow directly, only a match at a word's beginning counts, so
        // "art" is not found inside "part".
        size_t q = o.find(m, p);
        while (q != std::u16string::npos && !tabDebut[q]) q = o.find(m, q + 1);
        if (q != std::u16string::npos) {
            p = q + m.size();
            continue;
        }
        // A missing word leaves p where it is, so the next words are still searched from there.
        // All are counted, but only the first 12 are quoted.
        if (nManquants++ < 12) sManquants += " [" + sVersUtf8(m) + "]";
    }
    if (nManquants > 0)
        sDefauts += " " + std::to_string(nManquants) + " of " + std::to_string(a.size()) + " words missing:" + sManquants;
    return sDefauts;
}

} // namespace qxtest
