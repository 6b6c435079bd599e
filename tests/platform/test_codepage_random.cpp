// The block paths of the conversions against plain reference codecs written here, over
// random text: mostly-ASCII runs, accents, every length of UTF-8 sequence, and invalid or
// truncated sequences, lone and reversed surrogates, at every offset from a block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/utf.h"
#include "platform/win/codepage.h"
#include "tests/common/test_support.h"

namespace {

// Each UTF-8 direction runs this many cases. The single-byte test gives a quarter of it to each of
// its four pages, so it costs about as much.
constexpr int kCas = 50000;

// Each octet becomes two digits and a space, which with the terminating zero fills the four chars
// of the buffer. The trailing space lets the callers append their next word directly.
std::string sHex(const void* p, size_t nOctets) {
    std::string r;
    char a[4];
    for (size_t k = 0; k < nOctets; ++k) {
        std::snprintf(a, sizeof a, "%02X ", unsigned(static_cast<const uint8_t*>(p)[k]));
        r += a;
    }
    return r;
}
std::string sHex(const std::string& s) { return sHex(s.data(), s.size()); }
using qxtest::sHex;

// ---- Reference codecs, one character at a time

void vAjoute(std::u16string& w, uint32_t cp) {
    // Units below 0x10000 go in as they are, so callers must not pass a surrogate. Above that the
    // value is split in two: U+1F600 less 0x10000 is 0xF600, whose high bits 0x3D give D83D and
    // low ten bits 0x200 give DE00.
    if (cp < 0x10000) {
        w += char16_t(cp);
    } else {
        w += char16_t(0xD800 + ((cp - 0x10000) >> 10));
        w += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
}

// UTF-8 as the Unicode standard's table of well-formed sequences gives it, one U+FFFD for
// each maximal subpart of an ill-formed one.
std::u16string wRefUtf8(const std::string& s, bool& bInvalide) {
    // One row per range of first bytes: the total length, then the bounds of the second byte.
    // Later bytes need no columns, since they take 80 to BF whatever the first one was.
    struct stForme {
        uint8_t nPremier, nDernier;
        int nLong;
        uint8_t nMin2, nMax2;
    };
    // The narrowed second bytes carry the exclusions. E0 from A0 and F0 from 90 refuse overlong
    // forms, ED up to 9F refuses the surrogates, and F4 up to 8F refuses values above U+10FFFF.
    // First bytes 80 to C1 and F5 to FF match no row.
    static const stForme tab[] = {
        {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
        {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
        {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
    };
    std::u16string w;
    bInvalide = false;
    size_t i = 0;
    while (i < s.size()) {
        uint8_t b = uint8_t(s[i]);
        if (b < 0x80) {
            w += char16_t(b);
            ++i;
            continue;
        }
        const stForme* f = nullptr;
        // The ranges do not overlap, so at most one row matches and the loop needs no early exit.
        for (const auto& k : tab)
            if (b >= k.nPremier && b <= k.nDernier) f = &k;
        if (f == nullptr) {
            w += u'\uFFFD';
            bInvalide = true;
            ++i;
            continue;
        }
        // Keeps the payload bits of the first byte: five, four or three by length. For E2 82 AC
        // this gives 2, then 0x82, then 0x20AC as each continuation byte adds six bits.
        uint32_t cp = b & (f->nLong == 2 ? 0x1F : f->nLong == 3 ? 0x0F : 0x07);
        int k = 1;
        // Stops at the end of the input or at the first byte that cannot continue. Either way k is
        // then the number of bytes accepted, the first one included.
        for (; k < f->nLong && i + size_t(k) < s.size(); ++k) {
            uint8_t c = uint8_t(s[i + size_t(k)]);
            uint8_t nMin = k == 1 ? f->nMin2 : 0x80, nMax = k == 1 ? f->nMax2 : 0xBF;
            if (c < nMin || c > nMax) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (k == f->nLong) {
            vAjoute(w, cp);
        } else {
            w += u'\uFFFD';
            bInvalide = true;
        }
        // The byte that broke the sequence is not consumed; it is decoded afresh as a possible
        // start. E2 82 41 gives one U+FFFD and then 'A', while ED A0 80 gives three U+FFFD, since
        // A0 is refused after ED and neither A0 nor 80 can start a character.
        i += size_t(k);
    }
    return w;
}

// UTF-16 to UTF-8: a lone surrogate is EF BF BD.
std::string sRefUtf8(const std::u16string& w, bool& bInvalide) {
    std::string s;
    bInvalide = false;
    for (size_t i = 0; i < w.size();) {
        // The loop has no step of its own: cLitUtf16 moves i past the unit or the pair it read. A
        // surrogate that comes back here had no partner, because a proper pair comes back as one
        // character.
        char32_t c = qxutf::cLitUtf16(w.data(), w.size(), i);
        if (qxutf::bSurrogate(c)) {
            c = qxutf::kRemplacement;
            bInvalide = true;
        }
        qxutf::vAjouteUtf8(s, c);
    }
    return s;
}

// A single-byte page as 256 decodings, valid or not, and the lowest byte that decodes to
// each character (-1: none).
struct stPage {
    // Both arrays are indexed by the byte. Fill them completely before calling vConstruitInverse,
    // which reads all 256 entries and is not run again when they change.
    char16_t a[256];
    bool ab[256];
    std::vector<int> vInverse;
    void vConstruitInverse() {
        // One entry for each possible char16_t, so sRefPage can index with any unit, surrogates
        // included, without a range check.
        vInverse.assign(0x10000, -1);
        // Goes downwards so that when two bytes decode to the same character the lower one is
        // written last and wins.
        for (int b = 255; b >= 0; --b)
            if (ab[b]) vInverse[a[b]] = b;
    }
};

stPage stPage1252() {
    // Covers bytes 80 to 9F, the part of the page that differs from Latin-1. The five positions
    // 81, 8D, 8F, 90 and 9D keep the control character of the same value, which is why every byte
    // is marked valid below.
    static const char16_t tabHaut[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                         0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    stPage p;
    for (int b = 0; b < 256; ++b) {
        p.a[b] = b >= 0x80 && b < 0xA0 ? tabHaut[b - 0x80] : char16_t(b);
        p.ab[b] = true;
    }
    p.vConstruitInverse();
    return p;
}

// Any other page, byte by byte through the conversion (one byte never reaches a block).
stPage stPageOctetParOctet(UINT nCp) {
    stPage p;
    for (int b = 0; b < 256; ++b) {
        char c = char(b);
        char16_t w = 0;
        // The strict flag separates the two cases: a byte with a character answers 1, one without
        // answers 0 and leaves w of no use.
        p.ab[b] = MultiByteToWideChar(nCp, MB_ERR_INVALID_CHARS, &c, 1, &w, 1) == 1;
        // A byte that does not decode is expected to come out as '?' when the conversion is not
        // strict. The ab entry still remembers that it was invalid.
        p.a[b] = p.ab[b] ? w : u'?';
    }
    p.vConstruitInverse();
    return p;
}

std::u16string wRefPage(const stPage& p, const std::string& s, bool& bInvalide) {
    std::u16string w;
    bInvalide = false;
    for (char c : s) {
        // One unit per byte, so the result has the length of the input even where bytes are
        // invalid.
        w += p.a[uint8_t(c)];
        bInvalide |= !p.ab[uint8_t(c)];
    }
    return w;
}

// The lowest byte that decodes to each character; '?' for the others, one for a pair.
std::string sRefPage(const stPage& p, const std::u16string& w, bool& bDefaut, bool& bInvalide) {
    std::string s;
    bDefaut = bInvalide = false;
    for (size_t i = 0; i < w.size(); ++i) {
        // A real '?' in the text is found here as byte 3F and leaves bDefaut false. The
        // substitution below is the one that sets it.
        int b = p.vInverse[w[i]];
        if (b >= 0) {
            s += char(b);
            continue;
        }
        s += '?';
        bDefaut = true;
        if (w[i] >= 0xD800 && w[i] <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) ++i;
        else if (w[i] >= 0xD800 && w[i] <= 0xDFFF) bInvalide = true;
    }
    return s;
}

// ---- Random text

struct CHasard {
    // The fixed seed makes a reported case number reproducible with the same standard library.
    // Another library may map the same generator to other values. Adding or reordering a draw
    // changes every later case.
    std::mt19937 g{20240611};
    // The upper bound is included: n(3) draws among four values. Hence the "size - 1" wherever a
    // table is indexed.
    uint32_t n(uint32_t nMax) { return std::uniform_int_distribution<uint32_t>(0, nMax)(g); }
    uint8_t suite() { return uint8_t(0x80 + n(0x3F)); }

    void vAscii(std::string& s) {
        for (uint32_t k = n(40); k > 0; --k) s += char(0x20 + n(0x5E));
    }
    // A valid character of nLong bytes.
    void vValide(std::string& s, int nLong) {
        // Draws a code point from the range that needs nLong bytes and encodes it with the
        // reference functions, so the generator has no encoder of its own.
        uint32_t cp;
        switch (nLong) {
        case 2: cp = 0x80 + n(0x7FF - 0x80); break;
        case 3:
            // Surrogates are drawn again; encoded, they would all turn into U+FFFD.
            do cp = 0x800 + n(0xFFFF - 0x800);
            while (cp >= 0xD800 && cp <= 0xDFFF);
            break;
        default: cp = 0x10000 + n(0x10FFFF - 0x10000); break;
        }
        std::u16string w;
        vAjoute(w, cp);
        bool b;
        s += sRefUtf8(w, b);
    }
    std::string sUtf8() {
        std::string s;
        // Can be zero. The resulting empty text is passed over by the comparison functions.
        uint32_t nMorceaux = n(24);
        for (uint32_t m = 0; m < nMorceaux; ++m) {
            // Sixteen values for fifteen labels and a default, so the default is the single value
            // 15.
            switch (n(15)) {
            case 0: case 1: case 2: vAscii(s); break;
            case 3: case 4: case 5: vValide(s, 2); break; // accents, most often
            case 6: vValide(s, 3); break;
            case 7: s += "\xE2\x82\xAC"; break;
            case 8: vValide(s, 4); break;
            case 9: { // a valid sequence cut short
                std::string t;
                vValide(t, 2 + int(n(2)));
                // Keeps from one byte up to all but the last. For a three-byte character n(1)
                // gives a length of 1 or 2.
                s += t.substr(0, 1 + n(uint32_t(t.size()) - 2));
                break;
            }
            case 10: s += char(0x80 + n(0x7F)); break;
            case 11: s += char(n(0xFF)); break;
            case 12: { // the edges of the table
                // Overlong forms, surrogates, values past U+10FFFF and cut sequences, next to the
                // valid neighbours of those limits: U+D7FF, U+E000, U+FFFF and U+10FFFF.
                static const char* const tab[] = {"\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xED\xA0\x80",
                                                  "\xED\xBF\xBF", "\xF0\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80",
                                                  "\xFF", "\xC2", "\xE0\xA0", "\xF0\x90\x80", "\xED\x9F\xBF",
                                                  "\xEE\x80\x80", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF"};
                s += tab[n(std::size(tab) - 1)];
                break;
            }
            case 13: s += char(0xC2 + n(0x1D)); s += char(n(0xFF)); break; // a lead byte, then anything
            case 14: for (uint32_t k = n(6); k > 0; --k) s += char(suite()); break;
            default: s += char(0xE0 + n(0x0F)); s += char(suite()); s += char(n(0xFF)); break;
            }
        }
        return s;
    }
    // Mostly ASCII with an accent every few letters, as text has it.
    std::string sProse() {
        std::string s;
        // An accent comes on average once in nDensite + 1 draws. Three times in four that is
        // between 3 and 33; otherwise it may reach 203, which gives ASCII runs long enough to
        // cover several blocks.
        uint32_t nLong = n(300), nDensite = 2 + n(n(3) == 0 ? 200 : 30);
        // The last character may carry the text up to two bytes past nLong, so lengths are not
        // aligned on anything.
        while (s.size() < nLong) {
            if (n(nDensite) == 0) vValide(s, n(5) == 0 ? 3 : 2);
            else s += char(0x20 + n(0x5E));
        }
        return s;
    }

    std::u16string wUtf16() {
        std::u16string w;
        uint32_t nMorceaux = n(24);
        for (uint32_t m = 0; m < nMorceaux; ++m) {
            switch (n(13)) {
            case 0: case 1: case 2: for (uint32_t k = n(40); k > 0; --k) w += char16_t(0x20 + n(0x5E)); break;
            case 3: case 4: w += char16_t(0xA0 + n(0x5F)); break; // Latin-1 letters
            case 5: w += char16_t(0x80 + n(0x1F)); break;         // C1 controls
            case 6: w += char16_t(0x100 + n(0x6FF)); break;       // the rest of two bytes
            case 7: {
                static const char16_t tab[] = {0x20AC, 0x2019, 0x0152, 0x2122, 0x0178, 0xFFFD, 0xFFFF, 0xFEFF, 0x0800, 0x4E00};
                w += tab[n(std::size(tab) - 1)];
                break;
            }
            case 8: {
                char16_t c;
                do c = char16_t(0x800 + n(0xFFFF - 0x800));
                while (c >= 0xD800 && c <= 0xDFFF);
                w += c;
                break;
            }
            case 9: w += char16_t(0xD800 + n(0x3FF)); w += char16_t(0xDC00 + n(0x3FF)); break; // a pair
            // Drawn from D800 to DFFF. Next to another such unit it may form a pair by chance, and
            // the reference then decides what it is.
            case 10: w += char16_t(0xD800 + n(0x7FF)); break;                                   // any surrogate
            case 11: w += char16_t(0xDC00 + n(0x3FF)); w += char16_t(0xD800 + n(0x3FF)); break; // reversed
            // A zero is ordinary data here, since the conversions are given explicit lengths.
            case 12: w += char16_t(0); break;
            default: w += char16_t(n(0xFFFF)); break;
            }
        }
        return w;
    }
    std::u16string wProse() {
        std::u16string w;
        uint32_t nLong = n(300), nDensite = 2 + n(n(3) == 0 ? 200 : 30);
        // D83D and DE00 are drawn separately, so they mostly stand alone between letters and now
        // and then meet as a pair.
        static const char16_t tab[] = {0xE9, 0xE8, 0xE0, 0xE7, 0xF4, 0x20AC, 0x2019, 0x0416,
                                       0x00A0, 0x0080, 0x0081, 0x009F, 0xD83D, 0xDE00, 0x4E00};
        while (w.size() < nLong) w += n(nDensite) == 0 ? tab[n(std::size(tab) - 1)] : char16_t(0x20 + n(0x5E));
        return w;
    }
};

// ---- One input against its reference: size query, exact room, too little room, ample
// room, strict flag, and the room the string conversions take. Answers what differs, or "".

std::string sVersUtf16(UINT nCp, const std::string& s, const std::u16string& wRef, bool bRefInvalide) {
    // The conversion treats a length of zero as an error and answers 0, so there is nothing to
    // compare.
    if (s.empty()) return "";
    auto p = std::make_unique<char[]>(s.size()); // exactly the input: a read past it shows under ASan
    std::memcpy(p.get(), s.data(), s.size());
    const int n = int(s.size()), nRef = int(wRef.size());
    std::string sEcart;
    auto vEcart = [&](const char* psz, int nObtenu, int nAttendu) {
        sEcart += std::string(psz) + ": " + std::to_string(nObtenu) + " for " + std::to_string(nAttendu) + "; ";
    };
    int r = MultiByteToWideChar(nCp, 0, p.get(), n, nullptr, 0);
    if (r != nRef) vEcart("size query", r, nRef);
    std::u16string w(static_cast<size_t>(nRef), u'\0');
    r = MultiByteToWideChar(nCp, 0, p.get(), n, w.data(), nRef);
    if (r != nRef || w != wRef) vEcart(("exact room gives " + sHex(w)).c_str(), r, nRef);
    // With nRef at 1 the room would be 0, which asks for the size and does not test a short
    // buffer. From 2 on, one unit too few must answer 0.
    if (nRef > 1 && (r = MultiByteToWideChar(nCp, 0, p.get(), n, w.data(), nRef - 1)) != 0)
        vEcart("room too small", r, 0);
    // A byte gives at most one unit, so at least 40 '#' remain after the result. A block stored
    // past the end of the result would overwrite some of them.
    std::u16string wLarge(static_cast<size_t>(n) + 40, u'#');
    r = MultiByteToWideChar(nCp, 0, p.get(), n, wLarge.data(), int(wLarge.size()));
    if (r != nRef || wLarge.compare(0, size_t(nRef), wRef) != 0)
        vEcart(("ample room gives " + sHex(wLarge.substr(0, size_t(r > 0 ? r : 0)))).c_str(), r, nRef);
    else if (wLarge.find_first_not_of(u'#', size_t(nRef)) != std::u16string::npos)
        vEcart("written past the result", int(wLarge.find_first_not_of(u'#', size_t(nRef))), nRef);
    r = MultiByteToWideChar(nCp, MB_ERR_INVALID_CHARS, p.get(), n, wLarge.data(), int(wLarge.size()));
    if (r != (bRefInvalide ? 0 : nRef)) vEcart("strict", r, bRefInvalide ? 0 : nRef);
    // The estimate must hold the result without exceeding it by more than a quarter: for 100 units
    // 125 passes and 126 does not, and below four units it must be exact. The products are taken
    // in 64 bits so they cannot overflow.
    r = nPlaceUtf16(nCp, p.get(), n);
    if (r < nRef || int64_t(r) * 4 > int64_t(nRef) * 5) vEcart("room of the strings", r, nRef);
    if (sEcart.empty()) return sEcart;
    return sEcart + "expected " + sHex(wRef) + "from " + sHex(s);
}

std::string sDepuisUtf16(UINT nCp, const std::u16string& w, const std::string& sRef, bool bRefDefaut,
                         bool bRefInvalide) {
    if (w.empty()) return "";
    auto p = std::make_unique<char16_t[]>(w.size());
    std::memcpy(p.get(), w.data(), w.size() * sizeof(char16_t));
    const int n = int(w.size()), nRef = int(sRef.size());
    std::string sEcart;
    auto vEcart = [&](const char* psz, int nObtenu, int nAttendu) {
        sEcart += std::string(psz) + ": " + std::to_string(nObtenu) + " for " + std::to_string(nAttendu) + "; ";
    };
    // Starts at the opposite of the expected answer, so a call that leaves the flag unwritten
    // shows up as a difference.
    BOOL bDefaut = !bRefDefaut;
    int r = WideCharToMultiByte(nCp, 0, p.get(), n, nullptr, 0, nullptr, &bDefaut);
    if (r != nRef || bool(bDefaut) != bRefDefaut) vEcart("size query (or its default flag)", r, nRef);
    std::string s(static_cast<size_t>(nRef), '\0');
    bDefaut = !bRefDefaut;
    r = WideCharToMultiByte(nCp, 0, p.get(), n, s.data(), nRef, nullptr, &bDefaut);
    if (r != nRef || s != sRef || bool(bDefaut) != bRefDefaut)
        vEcart(("exact room gives " + sHex(s)).c_str(), r, nRef);
    if (nRef > 1 && (r = WideCharToMultiByte(nCp, 0, p.get(), n, s.data(), nRef - 1, nullptr, nullptr)) != 0)
        vEcart("room too small", r, 0);
    // One UTF-16 unit gives at most three bytes of UTF-8, and a pair gives four for its two units.
    // At least 80 '#' therefore remain to reveal a write past the result.
    std::string sLarge(static_cast<size_t>(n) * 3 + 80, '#');
    r = WideCharToMultiByte(nCp, 0, p.get(), n, sLarge.data(), int(sLarge.size()), nullptr, nullptr);
    if (r != nRef || sLarge.compare(0, size_t(nRef), sRef) != 0)
        vEcart(("ample room gives " + sHex(sLarge.substr(0, size_t(r > 0 ? r : 0)))).c_str(), r, nRef);
    else if (sLarge.find_first_not_of('#', size_t(nRef)) != std::string::npos)
        vEcart("written past the result", int(sLarge.find_first_not_of('#', size_t(nRef))), nRef);
    // Strict refuses lone surrogates. A character the page merely lacks still converts to '?', so
    // bRefDefaut plays no part here.
    r = WideCharToMultiByte(nCp, WC_ERR_INVALID_CHARS, p.get(), n, sLarge.data(), int(sLarge.size()), nullptr,
                            nullptr);
    if (r != (bRefInvalide ? 0 : nRef)) vEcart("strict", r, bRefInvalide ? 0 : nRef);
    // Unlike the other direction, this estimate is held to a lower bound alone.
    if ((r = nPlaceMultiOctet(nCp, p.get(), n)) < nRef) vEcart("room of the strings", r, nRef);
    if (sEcart.empty()) return sEcart;
    return sEcart + "expected " + sHex(sRef) + "from " + sHex(w);
}

} // namespace

TEST(CodePageRandom, Utf8ToUtf16) {
    CHasard h;
    for (int k = 0; k < kCas; ++k) {
        std::string s = k % 2 == 0 ? h.sUtf8() : h.sProse();
        bool bInvalide;
        std::u16string wRef = wRefUtf8(s, bInvalide);
        // An empty string means no difference. The first failing case ends the test, and its
        // message carries both the expected and the source bytes.
        ASSERT_EQ(sVersUtf16(CP_UTF8, s, wRef, bInvalide), "") << "case " << k;
    }
}

TEST(CodePageRandom, Utf16ToUtf8) {
    CHasard h;
    for (int k = 0; k < kCas; ++k) {
        std::u16string w = k % 2 == 0 ? h.wUtf16() : h.wProse();
        bool bInvalide;
        std::string sRef = sRefUtf8(w, bInvalide);
        // UTF-8 can write every character, so the default flag is expected to be false even where
        // a lone surrogate was replaced.
        ASSERT_EQ(sDepuisUtf16(CP_UTF8, w, sRef, false, bInvalide), "") << "case " << k;
    }
}

TEST(CodePageRandom, SingleBytePages) {
    // 1252 and 28591 keep Latin-1 letters in blocks; 1251 only ASCII.
    struct {
        UINT nCp;
        stPage p;
    } const tab[] = {{1252, stPage1252()}, {28591, stPageOctetParOctet(28591)}, {1251, stPageOctetParOctet(1251)},
                     {1253, stPageOctetParOctet(1253)}};
    // One generator serves all the pages in turn, so each page sees different text, and reordering
    // the table changes what each one gets.
    CHasard h;
    for (const auto& t : tab) {
        SCOPED_TRACE(t.nCp);
        for (int k = 0; k < kCas / 4; ++k) {
            std::string s = h.sUtf8(); // here only bytes
            bool bInvalide;
            std::u16string wRef = wRefPage(t.p, s, bInvalide);
            ASSERT_EQ(sVersUtf16(t.nCp, s, wRef, bInvalide), "") << "case " << k;
            std::u16string w = k % 2 == 0 ? h.wUtf16() : h.wProse();
            bool bDefaut;
            std::string sRef = sRefPage(t.p, w, bDefaut, bInvalide);
            ASSERT_EQ(sDepuisUtf16(t.nCp, w, sRef, bDefaut, bInvalide), "") << "case " << k;
        }
    }
}

// Long texts: the counting lanes and the runs of whole blocks.
TEST(CodePageRandom, LongTexts) {
    const stPage p1252 = stPage1252();
    CHasard h;
    for (int k = 0; k < 20; ++k) {
        std::u16string w;
        while (w.size() < 100000) w += k % 2 == 0 ? h.wProse() : h.wUtf16();
        bool bInvalide;
        std::string sRef = sRefUtf8(w, bInvalide);
        ASSERT_EQ(sDepuisUtf16(CP_UTF8, w, sRef, false, bInvalide), "");
        // The input is now the output of the reference encoder, so it is well formed. It may not
        // give w back, since lone surrogates have become U+FFFD.
        std::u16string wRef = wRefUtf8(sRef, bInvalide);
        ASSERT_EQ(sVersUtf16(CP_UTF8, sRef, wRef, bInvalide), "");
        bool bDefaut;
        std::string s1252 = sRefPage(p1252, w, bDefaut, bInvalide);
        ASSERT_EQ(sDepuisUtf16(1252, w, s1252, bDefaut, bInvalide), "");
        wRef = wRefPage(p1252, s1252, bInvalide);
        ASSERT_EQ(sVersUtf16(1252, s1252, wRef, bInvalide), "");
    }
}
