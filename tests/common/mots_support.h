// Word-order comparison of an output with another converter's rendering of the same document:
// the words of the expected text must appear in the output in order. Differences that come from
// our own rules are listed per file with their reason and taken out of the expected text first,
// so that a change that loses text fails.
#pragma once
#include <string>
#include <vector>

namespace qxtest {

// UTF-8 to UTF-16; a byte that starts no valid sequence gives U+FFFD.
std::u16string sDepuisUtf8(const std::string& s);
std::string sVersUtf8(const std::u16string& s);

// The words of a text: runs between white space (no-break spaces included). Typographic quotes
// and the non-breaking hyphen compare equal to their ASCII forms; soft hyphens and zero-width
// characters are dropped.
std::vector<std::u16string> tabMots(const std::u16string& s);

// A listed difference: in the expected text of the file (its name without folder and
// extension), every occurrence of the text is taken out before the comparison (or, with
// bJusquALaFin, the rest of the text from its first occurrence).
struct stECART {
    const char* pszFichier;
    const char* pszTexte; // UTF-8
    const char* pszRaison;
    bool bJusquALaFin = false; // the text and everything after its first occurrence
};

// "" when, once the file's listed differences are taken out, every expected word appears in the
// obtained words in order (words run together on one side match the same words apart on the
// other); otherwise the count and the first missing words. A listed text that the expected
// text does not hold is reported too, so that the list stays true.
std::string sCompareMots(const std::string& sFichier, std::u16string sAttendu, const std::u16string& sObtenu,
                         const std::vector<stECART>& tabEcarts);

} // namespace qxtest
