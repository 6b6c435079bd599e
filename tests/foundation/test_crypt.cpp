#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/crypt.h"

namespace {

using Octets = std::vector<BYTE>;

std::string sHex(const BYTE* p, size_t n) {
    std::string s;
    char sz[3];
    for (size_t i = 0; i < n; i++) std::snprintf(sz, sizeof(sz), "%02x", p[i]), s += sz;
    return s;
}
std::string sHex(const Octets& tab) { return sHex(tab.data(), tab.size()); }

Octets tabOctets(const char* psz) { return Octets(psz, psz + std::strlen(psz)); }

const BYTE gabyCle0a15[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

std::string sCleW(const char16_t* psz, DWORD dwMode = 0) {
    CCryptHomeMade cl(dwMode);
    BYTE aby[16];
    cl.vCleDepuisMotDePasseW(aby, psz);
    return sHex(aby, 16);
}
std::string sCleA(const char* psz, DWORD dwMode = 0) {
    CCryptHomeMade cl(dwMode);
    BYTE aby[16];
    cl.vCleDepuisMotDePasseA(aby, psz);
    return sHex(aby, 16);
}

} // namespace

TEST(Crypt, DecipheringUndoesEnciphering) {
    Octets tabAleatoire(16);
    uint32_t x = 99;
    for (auto& b : tabAleatoire) x = x * 1103515245u + 12345u, b = BYTE(x >> 16);
    const Octets tabCles[] = {Octets(16, 0), Octets(16, 0xFF), Octets(gabyCle0a15, gabyCle0a15 + 16), tabAleatoire};
    for (const auto& tabCle : tabCles) {
        for (size_t n : {1u, 2u, 3u, 16u, 17u, 1000u}) {
            Octets tab(n);
            for (size_t i = 0; i < n; i++) tab[i] = BYTE(i * 31 + 7);
            Octets tabClair = tab;
            CCryptHomeMade cl;
            cl.vCrypte(tab.data(), n, tabCle.data());
            EXPECT_NE(tab, tabClair) << n;
            cl.vDecrypte(tab.data(), n, tabCle.data());
            EXPECT_EQ(tab, tabClair) << "length " << n << " key " << sHex(tabCle);
        }
    }
    // One-byte blocks: every value comes back, and no two values meet.
    CCryptHomeMade cl;
    bool abyVu[256] = {};
    for (int v = 0; v < 256; v++) {
        BYTE b = BYTE(v);
        cl.vCrypte(&b, 1, tabAleatoire.data());
        EXPECT_FALSE(abyVu[b]);
        abyVu[b] = true;
        cl.vDecrypte(&b, 1, tabAleatoire.data());
        EXPECT_EQ(b, v);
    }
    BYTE b = 0x42;
    cl.vCrypte(&b, 0, nullptr); // nothing to do, nothing read
    EXPECT_EQ(b, 0x42);
}

TEST(Crypt, KnownBlocks) {
    // Values from an independent reference of the scrambling.
    struct Cas {
        const char* pszClair;
        const char* pszChiffre;
    } const tab[] = {
        {"Hello, sealed world!", "2e659c26e7adc75ea59b896ed62c4b2e50a644c6"},
        {"abc", "c9c5fd"},
        {"x", "26"},
    };
    CCryptHomeMade cl;
    for (const auto& k : tab) {
        Octets tabBloc = tabOctets(k.pszClair);
        cl.vCrypte(tabBloc.data(), tabBloc.size(), gabyCle0a15);
        EXPECT_EQ(sHex(tabBloc), k.pszChiffre) << k.pszClair;
    }
    // A null key is the object's own.
    Octets tabBloc = tabOctets("abc");
    cl.bSetCle(gabyCle0a15);
    cl.vCrypte(tabBloc.data(), tabBloc.size(), nullptr);
    EXPECT_EQ(sHex(tabBloc), "c9c5fd");
}

TEST(Crypt, SettingKeys) {
    CCryptHomeMade cl;
    EXPECT_EQ(sHex(cl.pbyGetCle(), 16), std::string(32, '0'));
    const BYTE aby20[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
    EXPECT_EQ(cl.bSetCleN(aby20, 20), TRUE);
    EXPECT_EQ(sHex(cl.pbyGetCle(), 16), "0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(cl.bSetCleN(aby20, 5), TRUE);
    EXPECT_EQ(sHex(cl.pbyGetCle(), 16), "01020304050000000000000000000000");
    EXPECT_EQ(cl.bSetMotDePasseA("password"), TRUE);
    EXPECT_EQ(sHex(cl.pbyGetCle(), 16), sCleA("password"));
    EXPECT_EQ(cl.bSetMotDePasseW(u"password"), TRUE);
    EXPECT_EQ(sHex(cl.pbyGetCle(), 16), sCleA("password"));
}

TEST(Crypt, KeyDerivation) {
    const std::string sDepart = sHex(stReglagesCryptDefaut().abyValeurDepart, 16);
    EXPECT_EQ(sCleA(""), sDepart);
    EXPECT_EQ(sCleA(nullptr), sDepart);
    EXPECT_EQ(sCleW(u""), sDepart);
    EXPECT_EQ(sCleW(nullptr), sDepart);
    CCryptHomeMade cl;
    BYTE aby[16];
    cl.vDeriveCle(aby, nullptr, 0);
    EXPECT_EQ(sHex(aby, 16), sDepart);

    // Values from an independent reference of the derivation.
    EXPECT_EQ(sCleA("password"), "b09b0e99566b7e0062c7658814876d41");
    EXPECT_EQ(sCleA("password", 1), "1bb436fe6e4b28c7cde00ded2ce75793");
    Octets tab40(40);
    for (size_t i = 0; i < tab40.size(); i++) tab40[i] = BYTE(i);
    cl.vDeriveCle(aby, tab40.data(), tab40.size());
    EXPECT_EQ(sHex(aby, 16), "6a2584f153731fd0eb1eb600c1ee4b4f");

    // A wide password all in code page 1252 derives from its 1252 bytes (0x80 is the euro sign).
    EXPECT_EQ(sCleW(u"\u00e9t\u00e9 \u20ac"), "299c3e99870026f60a329611e24b1f31");
    EXPECT_EQ(sCleW(u"\u00e9t\u00e9 \u20ac"), sCleA("\xe9t\xe9 \x80"));
    // Otherwise from its UTF-16 bytes, low byte first.
    const BYTE abyUtf16[] = {0xA9, 0x03, 'm', 0, 'e', 0, 'g', 0, 'a', 0};
    cl.vDeriveCle(aby, abyUtf16, sizeof(abyUtf16));
    EXPECT_EQ(sCleW(u"\u03a9mega"), sHex(aby, 16));
    EXPECT_NE(sCleW(u"\u03a9mega"), sCleA("?mega"));
}

TEST(Crypt, BuiltInValuesAreASetting) {
    const stREGLAGESCRYPT stDefaut = stReglagesCryptDefaut();
    EXPECT_EQ(stDefaut.sMotDePasseScelle.size(), 39u);
    EXPECT_EQ(sCleW(stGetReglagesCrypt().sMotDePasseScelle.c_str()), "55e3d7e12d916ec72b3a34be8512d33a");

    stREGLAGESCRYPT st = stDefaut;
    for (int i = 0; i < 16; i++) st.abyValeurDepart[i] = BYTE(0xA0 + i), st.abyCleDerivation[i] = BYTE(i);
    st.sMotDePasseScelle = u"another phrase";
    vFixeReglagesCrypt(st);
    EXPECT_EQ(sCleA(""), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    EXPECT_NE(sCleA("password"), "b09b0e99566b7e0062c7658814876d41");
    EXPECT_EQ(stGetReglagesCrypt().sMotDePasseScelle, u"another phrase");
    vFixeReglagesCrypt(stDefaut);
    EXPECT_EQ(sCleA("password"), "b09b0e99566b7e0062c7658814876d41");
}
