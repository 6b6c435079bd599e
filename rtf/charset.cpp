#include "rtf/charset.h"

#include <iterator>

namespace {

struct stCHARSETCP {
    int nCharset;
    int nCodePage;
};

constexpr stCHARSETCP gtabCharsets[] = {
    {0, 1252},     {255, 1252},   {2, 42},     {128, 932},  {129, 949},  {130, 1361},
    {134, 936},    {136, 950},    {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
    {178, 1256},   {186, 1257},   {204, 1251}, {222, 874},  {238, 1250}, {65001, 65001},
};
static_assert(std::size(gtabCharsets) == 18);
static_assert(gtabCharsets[2].nCharset == 2 && gtabCharsets[2].nCodePage == 42);
static_assert(gtabCharsets[14].nCharset == 204 && gtabCharsets[14].nCodePage == 1251);

} // namespace

int nCodePageFromCharset(int nCharset) {
    for (const stCHARSETCP& e : gtabCharsets)
        if (e.nCharset == nCharset) return e.nCodePage;
    return 0;
}
