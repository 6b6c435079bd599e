#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "foundation/heap.h"
#include "foundation/messages.h"
#include "foundation/tstring.h"
#include "foundation/xerror.h"
#include "tools/msgpack/packer.h"

namespace {

using std::u16string;
using Octets = std::vector<uint8_t>;

// Two packed bytes holding three symbols.
Octets paire(int s1, int s2, int s3) {
    int g = s1 * 1600 + s2 * 40 + s3;
    return {uint8_t(g / 255 + 1), uint8_t(g % 255 + 1)};
}

Octets operator+(Octets a, const Octets& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct stDepacke {
    int nReponse;
    int nCompte;
    std::string s;
};

stDepacke depacke(const Octets& tab, int nCapacite = 64) {
    std::vector<uint8_t> out(size_t(nCapacite) + 1, 0xEE);
    int n = nCapacite;
    int r = nDepackeOctets(tab.data(), int(tab.size()), out.data(), &n);
    std::string s(reinterpret_cast<const char*>(out.data()), size_t(std::max(0, std::min(n, nCapacite - 1))));
    EXPECT_EQ(out[size_t(nCapacite)], 0xEE) << "written past the capacity";
    return {r, n, s};
}

u16string message(DWORD nId) {
    CTString cl;
    EXPECT_TRUE(bChargeMessage(&gstDescripteurModule, nId, cl)) << nId;
    return cl.pszGet();
}

int formate(const char16_t* pszFormat, u16string* ps, ...) {
    CTString cl(u"stale");
    va_list args;
    va_start(args, ps);
    int n = nFormateMessageW(pszFormat, cl, args);
    va_end(args);
    *ps = cl.pszGet();
    return n;
}

} // namespace

TEST(Messages, Lookup) {
    struct Cas {
        DWORD nId;
        bool bTrouve;
    } const tab[] = {
        {257, false}, {65535, true}, {5270, true}, {5269, false}, {5271, false}, {0, false},
        {1, false},   {65536 + 5270, true}, // 16 bits of the identifier are used
    };
    for (const auto& c : tab) {
        stINFOMESSAGE st{};
        st.nIdentifiant = c.nId;
        EXPECT_EQ(bChercheMessage(&st), c.bTrouve) << c.nId;
        if (!c.bTrouve) {
            EXPECT_EQ(st.nType, -1);
            continue;
        }
        EXPECT_NE(st.pOctets, nullptr);
        EXPECT_EQ(st.nTailleCaractere, 1u);
        EXPECT_GE(st.nType, 0);
        EXPECT_LE(st.nType, 3);
    }
    EXPECT_EQ(message(65535), u"QUORIX RES BLOC UTF16 STOP");
    // Every message the module raises has a text.
    for (DWORD n : {5270, 9225, 9284, 28001, 28002, 28003, 28004, 28005, 28008, 28123, 28126, 28130, 28139,
                    28140, 28145, 28146})
        EXPECT_FALSE(message(n).empty()) << n;
}

TEST(Messages, TableRecords) {
    // Records sorted by identifier between the two markers, ended by a size of 0.
    std::vector<unsigned> tabIds;
    size_t i = 0;
    for (; i + 2 <= gnTailleBlocMessages; ) {
        unsigned nTaille = gstBlocMessages[i] | (gstBlocMessages[i + 1] << 8);
        if (nTaille == 0) break;
        ASSERT_GE(nTaille, 7u);
        ASSERT_EQ(7u + (gstBlocMessages[i + 5] | (gstBlocMessages[i + 6] << 8)), nTaille);
        ASSERT_EQ(gstBlocMessages[i + 4] & ~0x43, 0);
        tabIds.push_back(gstBlocMessages[i + 2] | (gstBlocMessages[i + 3] << 8));
        i += nTaille;
    }
    EXPECT_EQ(i + 2, gnTailleBlocMessages);
    ASSERT_EQ(int(tabIds.size()), gnNombreMessages);
    EXPECT_EQ(tabIds.front(), 257u);
    EXPECT_EQ(tabIds.back(), 65535u);
    for (size_t k = 1; k < tabIds.size(); k++) EXPECT_LT(tabIds[k - 1], tabIds[k]);
    // The start marker's text, read straight from its record.
    Octets tabDebut(gstBlocMessages + 7, gstBlocMessages + 7 + (gstBlocMessages[5] | (gstBlocMessages[6] << 8)));
    EXPECT_EQ(depacke(tabDebut).s, std::string("QUORIX RES BLOC UTF16 START \x01"));
}

TEST(Messages, Unpacking) {
    // Set 0 is locked at the start; 8 + k emits byte k of the set in use.
    const int a = 8, b = 9, c = 10, A = 8; // 'a' 'b' 'c' in set 0, 'A' in set 1
    struct Cas {
        const char* pszNom;
        Octets tab;
        int nCapacite, nReponse, nCompte;
        std::string s;
    } const tabCas[] = {
        {"three symbols", paire(a, b, c), 64, kDepackeOk, 3, "abc"},
        {"one-shot set", paire(1, A, a), 64, kDepackeOk, 2, "Aa"},
        {"locked set", paire(5, A, A) + paire(4, a, a), 64, kDepackeOk, 4, "AAaa"},
        {"lone last byte", paire(a, b, c) + Octets{uint8_t(c + 1)}, 64, kDepackeOk, 4, "abcc"},
        {"escape 38 after one symbol", paire(7, 38, 0) + Octets{0xFF} + paire(4, a, a), 64, kDepackeOk, 3, "\xFF" "aa"},
        {"escape 39 with three bytes", paire(7, 39, 5) + Octets{3, 0x80, 0x00, 0x81} + paire(4, a, 7), 64, kDepackeOk,
         4, std::string("\x80\x00\x81" "a", 4)},
        {"escape 39 of no bytes", paire(7, 39, 0) + Octets{0}, 64, kDepackeOk, 0, ""},
        {"38 and 39 outside set 3 are bytes", paire(38, 39, a), 64, kDepackeOk, 3, "!'a"},
        {"cut off", paire(a, b, c) + paire(a, b, c), 4, kDepackeCoupe, 6, "abc"},
        {"capacity 1", paire(a, b, c), 1, kDepackeCoupe, 3, ""},
        {"exact fit", paire(a, b, c), 4, kDepackeOk, 3, "abc"},
        {"empty", Octets{}, 8, kDepackeOk, 0, ""},
        {"zero in a pair", Octets{0, 5}, 8, kDepackeInvalide, 0, ""},
        {"zero later", paire(a, a, a) + Octets{9, 0}, 8, kDepackeInvalide, 3, "aaa"},
        {"first symbol 40", Octets{252, 1}, 8, kDepackeInvalide, 0, ""},
        {"lone byte of symbol 40", Octets{41}, 8, kDepackeInvalide, 0, ""},
        {"lone zero byte", Octets{0}, 8, kDepackeInvalide, 0, ""},
        {"lone escape", paire(7, 7, 7) + Octets{39}, 8, kDepackeDebordement, 0, ""},
        {"escape 38 at the end", paire(7, 38, 0), 8, kDepackeDebordement, 0, ""},
        {"escape 39 past the end", paire(7, 39, 0) + Octets{3, 0x41, 0x42}, 8, kDepackeDebordement, 0, ""},
        {"escape 39 without count", paire(7, 39, 0), 8, kDepackeDebordement, 0, ""},
    };
    for (const auto& k : tabCas) {
        stDepacke r = depacke(k.tab, k.nCapacite);
        EXPECT_EQ(r.nReponse, k.nReponse) << k.pszNom;
        if (k.nReponse == kDepackeOk || k.nReponse == kDepackeCoupe) {
            EXPECT_EQ(r.nCompte, k.nCompte) << k.pszNom;
            EXPECT_EQ(r.s, k.s) << k.pszNom;
        }
    }
    // Not one byte is read past the packed length (ASan sees the exact-size copies).
    for (const auto& k : tabCas) {
        auto* p = new uint8_t[k.tab.size() + 1];
        std::copy(k.tab.begin(), k.tab.end(), p);
        uint8_t out[8];
        int n = 8;
        nDepackeOctets(p, int(k.tab.size()), out, &n);
        delete[] p;
    }
}

TEST(Messages, PackerRoundTrip) {
    std::mt19937 gen(7);
    std::vector<std::string> tabTextes = {"", "a", "ab", "HTML parse error at line %1!d!: %2", "caf\xc3\xa9 \xe2\x80\x99",
                                         std::string(300, '\x7f'), "MiXeD cAsE 123 \r\n\t|~"};
    for (int i = 0; i < 300; i++) {
        std::string s(size_t(gen() % 700), ' ');
        for (char& ch : s) ch = char(1 + gen() % 255);
        tabTextes.push_back(s);
    }
    for (const std::string& s : tabTextes) {
        Octets tab = msgpack::tabPacke(s);
        ASSERT_TRUE(msgpack::bVerifie(tab, s)) << s.size();
        // Every capacity keeps a terminated prefix and counts the whole text.
        for (int nCap : {1, 2, 3, int(s.size()), int(s.size()) + 1}) {
            if (nCap < 1) continue;
            stDepacke r = depacke(tab, nCap);
            EXPECT_EQ(r.nCompte, int(s.size()));
            EXPECT_EQ(r.nReponse, int(s.size()) < nCap ? kDepackeOk : kDepackeCoupe);
            EXPECT_EQ(r.s, s.substr(0, size_t(nCap - 1)));
        }
    }
    // Letters pack tighter than one byte each.
    EXPECT_LT(msgpack::tabPacke("the target document could not create a table").size(), 32u);
}

TEST(Messages, UnpackMessageWidths) {
    struct Cas {
        std::string sOctets;
        DWORD nTailleCaractere;
        int nCapacite, nReponse, nCompte;
        u16string s;
    } const tab[] = {
        {"caf\xc3\xa9", 1, 16, kDepackeOk, 4, u"caf\u00e9"},
        {"caf\xc3\xa9", 1, 4, kDepackeCoupe, 3, u"caf"},
        {"caf\xc3\xa9", 1, 5, kDepackeOk, 4, u"caf\u00e9"},
        {std::string("A\0\xe9\0", 4), 2, 16, kDepackeOk, 2, u"A\u00e9"},
        {std::string("A\0\xe9\0", 4), 2, 2, kDepackeCoupe, 1, u"A"},
        {"ab", 3, 16, kDepackeInvalide, -1, u"\u2020"},
        {"", 1, 16, kDepackeOk, 0, u""},
    };
    for (const auto& k : tab) {
        Octets packe = msgpack::tabPacke(k.sOctets);
        stINFOMESSAGE st{0, 0, packe.data(), DWORD(packe.size()), k.nTailleCaractere, 0};
        char16_t buf[17];
        std::fill(std::begin(buf), std::end(buf), u'\u2020');
        int n = k.nCapacite;
        EXPECT_EQ(nDepackeMessage(buf, &n, &st), k.nReponse) << k.nCapacite;
        EXPECT_EQ(n, k.nCompte) << k.nCapacite;
        EXPECT_EQ(u16string(buf, size_t(std::max(0, int(k.s.size())))), k.s) << k.nCapacite;
        EXPECT_EQ(buf[k.nCapacite], u'\u2020');
    }
    // A packed text that cannot be unpacked gives no text.
    Octets invalide = {0, 0};
    stINFOMESSAGE st{0, 0, invalide.data(), 2, 1, 0};
    EXPECT_EQ(pLitMessagePacke(&st), nullptr);
}

TEST(Messages, InsertFormatter) {
    u16string s;
    auto verifie = [&](int n, const u16string& sAttendu) {
        EXPECT_EQ(s, sAttendu);
        EXPECT_EQ(n, int(sAttendu.size()));
    };
    const void* z = nullptr;
    verifie(formate(u"HTML parse error at line %1!d!: %2", &s, 12, u"bad tag"), u"HTML parse error at line 12: bad tag");
    verifie(formate(u"%2 then %1", &s, u"a", u"b"), u"b then a");
    verifie(formate(u"%1!s!/%1", &s, u"x"), u"x/x");
    verifie(formate(u"100%% done%n", &s), u"100% done\r\n");
    verifie(formate(u"%1!u! %1!d!", &s, 4000000000u), u"4000000000 -294967296"); // read once, shown by each type
    verifie(formate(u"%1!d! %1!s!", &s, 5), u"5 5"); // a word is never shown as a text
    verifie(formate(u"%1!d!", &s, -7), u"-7");
    verifie(formate(u"%1!x!/%1!X!", &s, 255), u"ff/FF");
    verifie(formate(u"%1!c!%2!S!", &s, int(u'\u00e9'), "8bit"), u"\u00e98bit");
    verifie(formate(u"%3!u! at %2!u! in %1", &s, u"f.txt", 10u, 2u), u"2 at 10 in f.txt");
    verifie(formate(u"%10", &s, z, z, z, z, z, z, z, z, z, u"ten"), u"ten"); // two digits
    verifie(formate(u"a%0b", &s), u"a");
    verifie(formate(u"%r%t%.%!% %q", &s), u"\r\t.! q");
    verifie(formate(u"end %", &s), u"end %");
    verifie(formate(u"%1", &s, u""), u"");
    verifie(formate(u"", &s), u"");
    verifie(formate(nullptr, &s), u"");
    verifie(formate(u"%1!q!", &s, 1), u""); // unknown type
    verifie(formate(u"%1!d", &s, 1), u"");  // unclosed type
    verifie(formate(u"%1", &s, static_cast<const char16_t*>(nullptr)), u"(null)");
}

TEST(Messages, LoadAndFormat) {
    CTString cl;
    EXPECT_FALSE(bChargeMessage(&gstDescripteurModule, 257, cl));
    EXPECT_FALSE(bChargeMessage(&gstDescripteurModule, 4, cl));
    EXPECT_FALSE(bChargeMessage(nullptr, 5270, cl));
    auto formateMessage = [](DWORD nId, CTString* pclSortie, ...) {
        va_list args;
        va_start(args, pclSortie);
        bool b = bFormateMessage(&gstDescripteurModule, nId, *pclSortie, args);
        va_end(args);
        return b;
    };
    EXPECT_TRUE(formateMessage(5270, &cl, 3, u"unexpected </p>"));
    EXPECT_EQ(u16string(cl.pszGet()), u"HTML parse error at line 3: unexpected </p>");
    EXPECT_TRUE(formateMessage(28145, &cl, u"a.rtf", 100u, 2u));
    EXPECT_EQ(u16string(cl.pszGet()), u"Cannot lock 2 bytes at offset 100 in the file \"a.rtf\".");
    EXPECT_FALSE(formateMessage(5271, &cl));
    {
        CEchecTasApres echec(0);
        EXPECT_FALSE(bChargeMessage(&gstDescripteurModule, 5270, cl));
    }
}

