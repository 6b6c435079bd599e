// The frame of the generated benchmark documents.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace qxbench {

// The head, then sections numbered from 1 (fnSection(d, n) appends one to d) until the
// document holds at least nCible bytes, then the tail.
template <class F>
std::string sDocumentEnSections(size_t nCible, std::string_view sTete, F&& fnSection, std::string_view sFin) {
    std::string d;
    d.reserve(nCible + 65536);
    d += sTete;
    for (unsigned n = 1; d.size() < nCible; n++) fnSection(d, n);
    d += sFin;
    return d;
}

} // namespace qxbench
