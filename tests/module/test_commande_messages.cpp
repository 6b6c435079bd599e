/*
 * Runs CommandeComposante's message commands against tables of cases. Command 3 takes the address
 * of a request holding a message number, a buffer and its capacity, and must give the length
 * written both as its return value and in the request's nResultat. Command 4 takes just a message
 * number and answers 1, 0 or -1; the other commands tried answer 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/messages.h"
#include "module/entry.h"

namespace {

using std::u16string;

constexpr char16_t k5270[] = u"HTML parse error at line %1!d!: %2";

} // namespace

TEST(CommandeComposante, MessageText) {
    const u16string s5270 = k5270;
    int nLong = int(s5270.size());
    struct Cas {
        DWORD nId;
        bool bTampon;
        // Counts the closing NUL: with 5, four characters of text fit and the answer is 4. Zero or
        // less leaves the buffer untouched.
        int nCapacite;
        intptr_t nAttendu;
        const char16_t* pszTampon; // the text before its NUL; null: the buffer untouched
    } const tab[] = {
        {5270, true, 100, nLong, k5270},
        {5270, true, nLong + 1, nLong, k5270},
        {5270, true, nLong, nLong - 1, u"HTML parse error at line %1!d!: %"},
        {5270, true, 5, 4, u"HTML"},
        {5270, true, 1, 0, u""},
        {5270, true, 0, 0, nullptr},
        {5270, true, -3, 0, nullptr},
        {5270, false, 100, 0, nullptr},
        {257, true, 100, 0, nullptr},
        {4711, true, 100, 0, nullptr},
    };
    for (const auto& k : tab) {
        std::vector<char16_t> buf(128, u'#');
        // Ends the string read below inside the vector even if the command wrote no NUL.
        buf.back() = 0;
        // No case expects -99, so a nResultat left unwritten fails the check.
        stCOMMANDEMESSAGE st{0xDEADBEEF, k.nId, k.bTampon ? buf.data() : nullptr, k.nCapacite, -99};
        EXPECT_EQ(CommandeComposante(3, reinterpret_cast<intptr_t>(&st)), k.nAttendu) << k.nId << " " << k.nCapacite;
        EXPECT_EQ(st.nResultat, k.nAttendu);
        if (k.pszTampon == nullptr) {
            EXPECT_EQ(buf[0], u'#') << k.nId << " " << k.nCapacite;
            continue;
        }
        EXPECT_EQ(u16string(buf.data()), k.pszTampon) << k.nCapacite;
        EXPECT_EQ(buf[size_t(k.nCapacite)], u'#') << "written past the capacity " << k.nCapacite;
    }
    EXPECT_EQ(CommandeComposante(3, 0), 0);
}

TEST(CommandeComposante, MessageKindAndOtherCommands) {
    struct Cas {
        int nCommande;
        intptr_t nArgument, nAttendu;
    } const tab[] = {
        {4, 5270, 1}, {4, 28003, 1}, {4, 65535, 0}, {4, 257, -1}, {4, 42, -1},
        {0, 5270, 0}, {1, 5270, 0},  {5, 5270, 0},  {-1, 0, 0},
    };
    for (const auto& k : tab)
        EXPECT_EQ(CommandeComposante(k.nCommande, k.nArgument), k.nAttendu) << k.nCommande << " " << k.nArgument;
}
