// The host's text forms: a wide result written in blocks gives the bytes of one whole pass,
// surrogate pairs at a block's edge included; decoded input ends where its bytes do.
#include <gtest/gtest.h>

#include <string>

#include "host/texte_hote.h"

namespace {

std::string sParBlocs(const std::u16string& w) {
    std::string s;
    EXPECT_TRUE(qxhote::bVersUTF8ParBlocs(w.data(), w.size(), [&](const char* p, size_t n) {
        s.append(p, n);
        return true;
    }));
    return s;
}

TEST(TexteHote, BlocsCommeUnePasse) {
    constexpr size_t kBloc = size_t(1) << 20;
    struct {
        size_t nAvant; // ASCII units before the pair, so that it straddles the edge or not
        std::u16string sFin;
    } const tab[] = {
        {kBloc - 1, u"\xD83D\xDE00tail"}, // the pair across the first edge
        {kBloc - 2, u"\xD83D\xDE00"},     // the pair ends the first block
        {kBloc - 1, u"\xD83D"},           // a lone high surrogate at the edge, then nothing
        {kBloc, u"\xDE00\xE9"},           // a lone low surrogate starts the second block
        {2 * kBloc - 1, u"\xD83D\xDE00"}, // across the second edge
        {10, u"\xE9\x4E2D"},
        {0, u""},
    };
    for (const auto& c : tab) {
        std::u16string w(c.nAvant, u'a');
        w += c.sFin;
        qxhote::stUTF8 r;
        ASSERT_TRUE(qxhote::bVersUTF8(w.data(), w.size(), r));
        EXPECT_EQ(sParBlocs(w), std::string(r.p, r.n)) << c.nAvant;
    }
}

TEST(TexteHote, DecodeTexte) {
    struct {
        std::string sOctets;
        std::u16string sAttendu;
    } const tab[] = {
        {"\xEF\xBB\xBFplain", u"plain"},
        {"caf\xC3\xA9", u"caf\xE9"},
        {"caf\xE9 \x80", u"caf\xE9 \x20AC"}, // not UTF-8: Windows-1252
        {"\xEF\xBB", u"\xEF\xBB"},
        {"", u""},
    };
    for (const auto& c : tab) EXPECT_EQ(qxhote::sDecodeTexte(c.sOctets), c.sAttendu) << c.sOctets;
}

} // namespace
