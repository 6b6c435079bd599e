// A word and its near misses, for the look-up tests: cut, lengthened (by one letter and, if
// asked, past sixteen), one letter changed, one letter upper-cased.
#pragma once
#include <cctype>
#include <string>
#include <vector>

inline void vAjouteVoisins(std::vector<std::string>& tab, const std::string& s, bool bLong) {
    tab.push_back(s);
    tab.push_back(s.substr(0, s.size() - 1));
    tab.push_back(s + "x");
    if (bLong) tab.push_back(s + "abcdefghijklmnop");
    for (size_t i = 0; i < s.size(); i++) {
        std::string t = s;
        t[i] = char(t[i] == 'z' ? 'a' : t[i] + 1);
        tab.push_back(t);
        t = s;
        t[i] = char(std::toupper(static_cast<unsigned char>(t[i])));
        tab.push_back(t);
    }
}
