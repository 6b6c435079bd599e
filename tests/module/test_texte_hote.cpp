// The host's text forms: a wide result written in blocks, on one thread or several, gives the
// bytes of one whole pass, surrogate pairs at a block's edge included; decoded input ends
// where its bytes do.
#include <gtest/gtest.h>

#include <random>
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

// Blocks made on several threads and handed out in order give the one-pass bytes, with
// surrogate pairs, lone surrogates and non-ASCII units on and around every block edge; a
// writer that stops is not called again.
TEST(TexteHote, EnParalleleCommeUnePasse) {
    std::mt19937 gen(11);
    const std::u16string tabPieces[] = {u"a", u"plain ", u"\xE9", u"\x4E2D", u"\xD83D\xDE00", u"\xD83D", u"\xDE00", u"\r\n"};
    for (size_t nBloc : {2, 3, 7, 64, 1000}) {
        for (int nCas = 0; nCas < 6; nCas++) {
            std::u16string w;
            const size_t nTaille = nBloc * (8 + gen() % 40) + gen() % nBloc;
            while (w.size() < nTaille) w += nCas == 0 ? u"a" : tabPieces[gen() % 8];
            qxhote::stUTF8 r;
            ASSERT_TRUE(qxhote::bVersUTF8(w.data(), w.size(), r));
            std::string s;
            size_t nAppels = 0;
            unsigned nFils = 0;
            EXPECT_TRUE(qxhote::bVersUTF8EnParallele(
                w.data(), w.size(),
                [&](const qxhote::stBLOCUTF8* p, size_t n) {
                    EXPECT_GE(n, 1u);
                    for (size_t i = 0; i < n; i++) s.append(p[i].p, p[i].n);
                    nAppels++;
                    return true;
                },
                nBloc, 0, &nFils));
            EXPECT_TRUE(s == std::string(r.p, r.n)) << nBloc << " " << nCas;
            if (std::thread::hardware_concurrency() > 1) {
                EXPECT_GE(nFils, 1u);
            }
            // Stopped at the first call: no call after it.
            nAppels = 0;
            EXPECT_FALSE(qxhote::bVersUTF8EnParallele(
                w.data(), w.size(),
                [&](const qxhote::stBLOCUTF8*, size_t) {
                    nAppels++;
                    return false;
                },
                nBloc, 0));
            EXPECT_EQ(nAppels, 1u);
        }
    }
    // Below the threshold: the one-thread blocks.
    unsigned nFils = 7;
    const std::u16string w(5000, u'x');
    std::string s;
    EXPECT_TRUE(qxhote::bVersUTF8EnParallele(
        w.data(), w.size(),
        [&](const qxhote::stBLOCUTF8* p, size_t n) {
            for (size_t i = 0; i < n; i++) s.append(p[i].p, p[i].n);
            return true;
        },
        64, 1 << 20, &nFils));
    EXPECT_EQ(nFils, 0u);
    EXPECT_EQ(s, std::string(5000, 'x'));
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

// Slices decoded side by side give the one-thread decode's units; bytes that are not UTF-8, in
// any slice, send the whole to it (and so to Windows-1252).
TEST(TexteHote, DecodeParTranches) {
    std::mt19937 gen(7);
    const char* const tabPieces[] = {"a", "plain text ", "\xC3\xA9", "\xE4\xB8\xAD", "\xF0\x9F\x98\x80", "\r\n"};
    std::string sValide;
    while (sValide.size() < 300000) sValide += tabPieces[gen() % 6];
    struct {
        const char* pszCas;
        std::string sOctets;
        bool bTranches;
    } tab[] = {
        {"valid", sValide, true},
        {"stray continuation", sValide.substr(0, 150000) + "\x80" + sValide.substr(150000), false},
        {"stray continuations first", "\xA3\x80" + sValide, false},
        {"cut four-byte form", sValide + "\xF0\x9F", false},
        {"byte-order mark", "\xEF\xBB\xBF" + sValide, false},
        {"Windows-1252", std::string(200000, 'x') + "\xE9" + std::string(200000, 'y'), false},
        // Lead bytes of four-byte forms with nothing after them: counted as two units each,
        // they placed the later slices past the buffer.
        {"lone lead bytes", [] {
             std::string r;
             while (r.size() < 300000) r += "\xFF\xFE\xF5";
             return r;
         }(),
         false},
    };
    // Every slice edge on each byte of a four-byte form at some point.
    for (size_t nDecale = 0; nDecale < 4; nDecale++) {
        for (auto& c : tab) {
            const std::string s = std::string(nDecale, 'z') + c.sOctets;
            std::u16string wAttendu(s.size(), u'\0'), w(s.size(), u'\0');
            wAttendu.resize(qxhote::nDecodeTexte(s.data(), s.size(), wAttendu.data()));
            bool bTranches = false;
            w.resize(qxhote::nDecodeTexteParTranches(s.data(), s.size(), w.data(), 4096, &bTranches));
            EXPECT_TRUE(w == wAttendu) << c.pszCas << " " << nDecale;
            // A mark not at the start is a character like any other.
            const bool bAttendu = c.bTranches || (nDecale > 0 && c.sOctets[0] == '\xEF');
            if (std::thread::hardware_concurrency() > 1) {
                EXPECT_EQ(bTranches, bAttendu) << c.pszCas << " " << nDecale;
            }
        }
    }
}

} // namespace
