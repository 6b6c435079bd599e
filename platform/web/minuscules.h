// Names as HTML and CSS compare them: ASCII letters lowercase, any other byte as it is.
#pragma once

#include <string>
#include <string_view>

namespace qxweb {

inline std::string sMinuscules(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

} // namespace qxweb
