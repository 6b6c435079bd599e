// Bounds on the HTML text before the HTML5 parser reads it. The parser checks each new
// attribute against the tag's others and each tag against the open elements, so a tag of many
// attributes or a tree nested very deep costs the square of it (100,000 attributes on one
// tag: 87 s; 100,000 nested blocks: 33 s). Its tree is bounded afterwards; this keeps it from
// being built at that cost.
#pragma once

#include <string>
#include <string_view>

#include "platform/web/qxweb.h"

namespace qxweb {

constexpr size_t kAttributsMax = 256;     // a tag's later attributes are dropped
constexpr size_t kProfondeurBrute = 1024; // start tags opened deeper are dropped, with their end

// The text with those attributes and tags taken out; false (nothing written) when it has none.
// Tags are found as the HTML tokenizer finds them, outside comments and the raw text of
// scripts and style sheets; how deep a tag opens follows the end tags and the usual implied
// ends (a cell, a row, a list item, a paragraph), a count that only a crafted page passes.
QXWEB_API bool bBorneHTMLBrut(std::string_view s, std::string& r);

} // namespace qxweb
