/*
 * Finds the code page of a charset number by scanning a constant table of pairs.
 */
#include "rtf/charset.h"

namespace {

struct stCHARSETCODEPAGE {
    int nCharset;
    int nCodePage;
};

constexpr stCHARSETCODEPAGE gastCharsets[] = {
    {0, 1252},    {2, 42},      {128, 932},   {129, 949},  {130, 1361}, {134, 936},
    {136, 950},   {161, 1253},  {162, 1254},  {163, 1258}, {177, 1255}, {178, 1256},
    {186, 1257},  {204, 1251},  {222, 874},   {238, 1250}, {255, 1252}, {65001, 65001},
};
static_assert(sizeof(gastCharsets) / sizeof(gastCharsets[0]) == 18);

} // namespace

int nCodePageFromCharset(int nCharset) {
    for (const auto& st : gastCharsets)
        if (st.nCharset == nCharset) return st.nCodePage;
    // No pair has code page 0, so 0 can only mean an unlisted charset, such as 1.
    return 0;
}
