/*
 * Exercises the typed value holders and the entries they borrow from a VM library. A CAny wraps an
 * inner object chosen by type code; tests select the type, then read and write through pIntern(),
 * whose calls answer with a status and fill an output. Text comes out as 8-bit directly where the
 * holder has it, and through the VM's conversion entry otherwise. Those entries are state shared
 * by the whole process, so the fixture takes them from the full VM before and after each test, and
 * tests that switch to the incomplete VM rely on this.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "module/any.h"
#include "module/entry.h"
#include "module/vm.h"
#include "tests/module/vm_aide.h"

namespace {

class Any : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(qxtest::hVM(), nullptr);
        ASSERT_EQ(bInitQSConvFromVM(qxtest::hVM(), 2, 2), TRUE);
        // Clears what the VM recorded for earlier tests, so a count of zero conversions can be
        // checked later.
        qxvm_Reinitialise();
    }
    // A test may have left the entries of the incomplete VM in place, so the full set is taken
    // again for whatever runs next.
    void TearDown() override { bInitQSConvFromVM(qxtest::hVM(), 2, 2); }
};

// A holder that refuses wide text gives a visible marker, so a comparison fails with a readable
// message and no string is built from a null pointer.
std::u16string sTexteW(CAny& cl) {
    const char16_t* psz = nullptr;
    if (cl.pIntern()->nGetTexteW(&psz) != kAnyOK || psz == nullptr) return u"<none>";
    return psz;
}

TEST_F(Any, FreshHolderIsEmptyTypeZero) {
    CAny cl;
    EXPECT_EQ(cl.wGetTypeMot(), 0);
    int n = -1;
    EXPECT_EQ(cl.pIntern()->nGetTaille(&n), kAnySansRepresentation);
    // The output started at -1, so 0 shows that the size is written even when the status is an
    // error.
    EXPECT_EQ(n, 0);
    EXPECT_EQ(cl.pIntern()->nGetTexteW(nullptr), kAnyForme);
    EXPECT_EQ(cl.pIntern()->nIncremente(), kAnyForme);
    EXPECT_TRUE(cl.pIntern()->bEstPositif());
}

// Initial value, stored size and text of a holder just built from its type code.
TEST_F(Any, HoldersBuiltFromTheirTypeCode) {
    // Sizes are those of the stored form, not of the text. Types 16, 18 and 19 store a pointer,
    // while 24 stores 16 bytes for eight UTF-16 characters and 25 stores 18 bytes for nine, with
    // no room counted for a terminator.
    struct Cas {
        int nType;
        int nTaille;
        const char16_t* pszTexteW; // null: no wide text
        const char* pszTexteA;     // null: no 8-bit text
    } const tab[] = {
        {1, 4, nullptr, nullptr},          {2, 1, nullptr, nullptr},   {5, 8, nullptr, nullptr},
        {8, 4, nullptr, nullptr},          {15, 4, nullptr, nullptr},  {10, 10, nullptr, nullptr},
        {12, 8, nullptr, nullptr},         {16, int(sizeof(void*)), u"", nullptr},
        {17, 1, nullptr, ""},              {18, int(sizeof(void*)), nullptr, ""},
        {19, int(sizeof(void*)), nullptr, ""}, {24, 16, u"", nullptr}, {25, 18, u"000000000", nullptr},
        {81, 2, u"", nullptr},             {110, int(sizeof(void*)), u"", nullptr},
        {128, 8, nullptr, ""},             {129, 9, nullptr, "000000000"}, {148, int(sizeof(void*)), u"", nullptr},
        {150, 8, nullptr, nullptr},        {151, 16, nullptr, nullptr},
    };
    for (const auto& c : tab) {
        // A new holder for each row, because a type change on a shared one would test the
        // replacement of the previous value as well.
        CAny cl;
        cl.vSetType(c.nType);
        EXPECT_EQ(cl.wGetTypeMot(), c.nType) << c.nType;
        int n = -1;
        EXPECT_EQ(cl.pIntern()->nGetTaille(&n), kAnyOK) << c.nType;
        EXPECT_EQ(n, c.nTaille) << c.nType;
        const char16_t* pszW = nullptr;
        const char* pszA = nullptr;
        if (c.pszTexteW != nullptr) {
            ASSERT_EQ(cl.pIntern()->nGetTexteW(&pszW), kAnyOK) << c.nType;
            EXPECT_EQ(std::u16string(pszW), c.pszTexteW) << c.nType;
        } else {
            EXPECT_EQ(cl.pIntern()->nGetTexteW(&pszW), kAnyForme) << c.nType;
        }
        if (c.pszTexteA != nullptr) {
            ASSERT_EQ(cl.pIntern()->nGetTexteA(&pszA), kAnyOK) << c.nType;
            EXPECT_STREQ(pszA, c.pszTexteA) << c.nType;
        } else {
            EXPECT_EQ(cl.pIntern()->nGetTexteA(&pszA), kAnyForme) << c.nType;
        }
    }
}

TEST_F(Any, UnknownCodeBuildsTheEmptyHolder) {
    CAny cl;
    cl.vSetType(16);
    // The unknown code does not leave the string holder in place: the type falls back to 0, and
    // the size query gives the same status as on a fresh holder, even with a null output.
    cl.vSetType(200);
    EXPECT_EQ(cl.wGetTypeMot(), 0);
    EXPECT_EQ(cl.pIntern()->nGetTaille(nullptr), kAnySansRepresentation);
}

TEST_F(Any, SameTypeKeepsTheValueAnotherTypeResetsIt) {
    CAny cl;
    cl.vSetType(16);
    cl.pIntern()->nSetDepuisChaineW(u"abc");
    // Asking for the type already held must not rebuild the holder, otherwise "abc" would be lost
    // here.
    cl.vSetType(16);
    EXPECT_EQ(sTexteW(cl), u"abc");
    cl.vSetType(19);
    const char* psz = nullptr;
    ASSERT_EQ(cl.pIntern()->nGetTexteA(&psz), kAnyOK);
    EXPECT_STREQ(psz, "");
}

TEST_F(Any, WideStringHolder) {
    CAny cl;
    cl.vSetType(16);
    auto* p = cl.pIntern();
    // The length is in bytes, so 6 covers three UTF-16 characters.
    EXPECT_EQ(p->nSetDepuisTampon(u"hello", 6), kAnyOK); // three characters
    EXPECT_EQ(sTexteW(cl), u"hel");
    int n = 0;
    p->nGetTailleOctets(&n);
    // For "hel" the size counts the terminator, (3 + 1) * 2 = 8 bytes, while the length in bytes
    // leaves it out and gives 6.
    EXPECT_EQ(n, 8);
    p->nGetLongueurOctets(&n);
    EXPECT_EQ(n, 6);
    p->nGetLongueurTexte(&n);
    EXPECT_EQ(n, 3);
    // Filled with x so that the fourth element shows whether the terminator is copied too; without
    // it the string built below would run past the array.
    char16_t ac[4] = {u'x', u'x', u'x', u'x'};
    p->nCopieDonnees(ac);
    EXPECT_EQ(std::u16string(ac), u"hel");
    EXPECT_EQ(p->nGetTexteA(nullptr), kAnyForme);
    // 8-bit text from the current ANSI code page (1252) or from a given one.
    p->nSetDepuisChaineA("caf\xe9");
    EXPECT_EQ(sTexteW(cl), u"caf\u00e9");
    // The same letter takes one byte in code page 1252 and two in UTF-8, which is 65001, so the
    // given code page must be the one applied.
    p->nSetDepuisChaineACP(65001, "caf\xc3\xa9");
    EXPECT_EQ(sTexteW(cl), u"caf\u00e9");
    CXYStringW s;
    p->nGetValeur(&s);
    // The holder and s share one block, hence a count of 2.
    EXPECT_EQ(s.nCompteur(), 2);
}

TEST_F(Any, CopyOfAWideStringSharesTheBlockAndCarriesTheFlags) {
    CAny clSource;
    clSource.vSetType(148);
    clSource.pIntern()->nSetDepuisChaineW(u"shared");
    clSource.pIntern()->vAjouteFlags(kAnyFlag100 | 0x200);
    CAny clCopie;
    clCopie.vSetType(1);
    EXPECT_EQ(clSource.pIntern()->nCopieVers(&clCopie), kAnyOK);
    // The copy does not keep the source's code: a holder of type 148 copies as type 16, replacing
    // the type 1 set just above.
    EXPECT_EQ(clCopie.nGetType(), 16);
    // Flag 0x200 was set on the source too, but under the mask of copied flags only kAnyFlag100
    // may appear.
    EXPECT_EQ(clCopie.wGetTypeMot() & kAnyFlagsCopies, kAnyFlag100);
    const auto* pSource = static_cast<const CAny_QSDSTRW*>(clSource.pIntern());
    const auto* pCopie = static_cast<const CAny_QSDSTRW*>(clCopie.pIntern());
    // Equal addresses show that no characters were copied; both holders count as owners of the
    // block.
    EXPECT_EQ(pCopie->chaine().pszBloc(), pSource->chaine().pszBloc());
    EXPECT_EQ(pSource->chaine().nCompteur(), 2);
    EXPECT_EQ(clSource.pIntern()->nCopieVers(&clSource), kAnyOK); // onto itself: nothing
    EXPECT_EQ(sTexteW(clSource), u"shared");
}

TEST_F(Any, DefaultCopyRebuildsTheTypeAndCopiesTheValue) {
    CAny clSource;
    clSource.vSetI4(-7);
    clSource.pIntern()->vAjouteFlags(kAnyFlag400);
    CAny clCopie(clSource);
    // The type word combines the code in its low part with the flags, so the copy of a type 8
    // holder reads 8 | kAnyFlag400.
    EXPECT_EQ(clCopie.wGetTypeMot(), 8 | kAnyFlag400);
    int32_t n = 0;
    clCopie.pIntern()->nGetValeur(&n);
    EXPECT_EQ(n, -7);
    EXPECT_FALSE(clCopie.pIntern()->bEstPositif());
    // The typed setters clear the flags.
    clCopie.vSetI4(3);
    EXPECT_EQ(clCopie.wGetTypeMot(), 8);
}

TEST_F(Any, IncrementsAndTheirLimits) {
    CAny cl;
    cl.vSetI4(INT32_MAX);
    // At the limit the 32-bit holder reports the overflow and keeps its value, so INT32_MAX is
    // read back and not a wrapped number.
    EXPECT_EQ(cl.pIntern()->nIncremente(), kAnyDepassement);
    int32_t n = 0;
    cl.pIntern()->nGetValeur(&n);
    EXPECT_EQ(n, INT32_MAX);
    cl.vSetI4(INT32_MIN);
    EXPECT_EQ(cl.pIntern()->nDecremente(), kAnyDepassement);
    EXPECT_EQ(cl.pIntern()->nIncremente(), kAnyOK);
    cl.pIntern()->nGetValeur(&n);
    EXPECT_EQ(n, INT32_MIN + 1);

    cl.vSetType(2);
    uint8_t b = 255;
    cl.pIntern()->nSetValeur(&b);
    // The one-byte type behaves differently from the 32-bit one: 255 wraps to 0 and the status
    // stays kAnyOK.
    EXPECT_EQ(cl.pIntern()->nIncremente(), kAnyOK);
    cl.pIntern()->nGetValeur(&b);
    EXPECT_EQ(b, 0);

    cl.vSetR8(-0.5);
    EXPECT_FALSE(cl.pIntern()->bEstPositif());
    cl.pIntern()->nIncremente();
    double d = 0;
    cl.pIntern()->nGetValeur(&d);
    EXPECT_EQ(d, 0.5);
}

// Two steps cross zero: -1.5 becomes -0.5, then 0.5, so the sign test must change its answer as
// well.
TEST_F(Any, DecimalIncrementsByOne) {
    CAny cl;
    cl.vSetType(10);
    stDECIMAL st{};
    ASSERT_TRUE(st.bDepuisChaine(u"-1.5"));
    cl.pIntern()->nSetValeur(&st);
    EXPECT_FALSE(cl.pIntern()->bEstPositif());
    EXPECT_EQ(cl.pIntern()->nIncremente(), kAnyOK);
    EXPECT_EQ(cl.pIntern()->nIncremente(), kAnyOK);
    cl.pIntern()->nGetValeur(&st);
    char16_t sz[kTailleChaineDecimal];
    EXPECT_EQ(std::u16string(st.sVersChaine(sz)), u"0.5");
    EXPECT_TRUE(cl.pIntern()->bEstPositif());
}

TEST_F(Any, ShortTextsAreBoundedAndConvertedThrough1252) {
    CAny cl;
    cl.vSetType(24);
    // Type 24 has room for eight characters, so the last two of these ten are dropped without an
    // error being expected.
    cl.pIntern()->nSetDepuisChaineW(u"2024010199");
    EXPECT_EQ(sTexteW(cl), u"20240101");
    cl.vSetType(25);
    cl.pIntern()->nSetDepuisChaineA("12\xe9");
    EXPECT_EQ(sTexteW(cl), u"12\u00e9");
    // As with the string holder, the count is in bytes: 4 bytes give two characters.
    cl.pIntern()->nSetDepuisTamponW(u"123456789012", 4); // two characters
    EXPECT_EQ(sTexteW(cl), u"12");
    cl.vSetType(129);
    cl.pIntern()->nSetDepuisChaineA("1234567890");
    const char* psz = nullptr;
    cl.pIntern()->nGetTexteA(&psz);
    EXPECT_STREQ(psz, "123456789");
    cl.vSetType(81);
    cl.pIntern()->nSetDepuisChaineA("\x80");
    // Byte 0x80 is the euro sign in code page 1252, so a plain widening to U+0080 would fail here.
    // With 1251 given below, 0xC0 becomes the Cyrillic letter U+0410.
    EXPECT_EQ(sTexteW(cl), u"\u20ac");
    cl.pIntern()->nSetDepuisChaineACP(1251, "\xc0");
    EXPECT_EQ(sTexteW(cl), u"\u0410");
    cl.vSetType(17);
    // Type 17 stores a single byte, so only the first of the three letters remains, converted to
    // 0xE9.
    cl.pIntern()->nSetDepuisChaineW(u"\u00e9t\u00e9");
    cl.pIntern()->nGetTexteA(&psz);
    EXPECT_STREQ(psz, "\xe9");
}

TEST_F(Any, OwnedTextsAreCopies) {
    CAny cl;
    cl.vSetType(18);
    char sz[] = "abc";
    const char* p = sz;
    // The value passed is the address of the pointer, not the text itself. Changing the array
    // afterwards must not reach the holder, which has its own copy.
    cl.pIntern()->nSetValeur(&p);
    sz[0] = 'z';
    const char* psz = nullptr;
    cl.pIntern()->nGetTexteA(&psz);
    EXPECT_STREQ(psz, "abc");
    auto* pTexte = static_cast<CAny_QSPSTRA*>(cl.pIntern());
    pTexte->nAffecteTexte("hello", 2);
    cl.pIntern()->nGetTexteA(&psz);
    EXPECT_STREQ(psz, "he");
    // After its text is freed the holder still answers with an empty string, not with a null
    // pointer.
    pTexte->vLibereTexte();
    cl.pIntern()->nGetTexteA(&psz);
    EXPECT_STREQ(psz, "");
    cl.vSetType(110);
    cl.pIntern()->nSetDepuisChaineA("caf\xe9");
    EXPECT_EQ(sTexteW(cl), u"caf\u00e9");
}

TEST_F(Any, BuffersShareOrPointAtTheirBytes) {
    CXYBuffer buf("\x01\x02\x03", 3);
    CAny cl;
    cl.vSetBIN(buf);
    EXPECT_EQ(buf.nCompteur(), 2);
    int n = 0;
    cl.pIntern()->nGetTailleOctets(&n);
    EXPECT_EQ(n, 3);
    // Changing the type drops the share in the block, so the count falls from 2 back to 1.
    cl.vSetType(29);
    EXPECT_EQ(buf.nCompteur(), 1);
    static const char ac[] = "data";
    // Type 29 keeps only the address, as the pointer comparison below shows, so the bytes must
    // outlive the holder; the static array does.
    cl.pIntern()->nSetDepuisTampon(ac, 4);
    const void* p = nullptr;
    cl.pIntern()->nGetDonnees(&p);
    EXPECT_EQ(p, ac);
    cl.pIntern()->nGetTailleOctets(&n);
    EXPECT_EQ(n, 4);
}

class CObjetCompte : public CQXUnknown {};

TEST_F(Any, ObjectHoldersKeepOneReference) {
    auto* pA = new CObjetCompte;
    auto* pB = new CObjetCompte;
    // A new object starts with a count of 0. This reference belongs to the test and keeps the
    // object alive once the holder lets go, so its count can still be read.
    pA->nAddRef();
    pB->nAddRef();
    {
        CAny cl;
        cl.vSetType(30);
        CQXUnknown* p = pA;
        cl.pIntern()->nSetValeur(&p);
        EXPECT_EQ(pA->nGetCompteur(), 2);
        p = pB; // the reference on the first object goes with it
        cl.pIntern()->nSetValeur(&p);
        EXPECT_EQ(pA->nGetCompteur(), 1);
        EXPECT_EQ(pB->nGetCompteur(), 2);
    }
    // The end of the block destroyed the holder and took its reference along, leaving only the
    // test's own.
    EXPECT_EQ(pB->nGetCompteur(), 1);
    pA->dwRelease();
    pB->dwRelease();
}

TEST_F(Any, AsEightBitText) {
    CXYStringA s;
    CAny cl;
    cl.vSetType(19);
    cl.pIntern()->nSetDepuisChaineA("bytes");
    EXPECT_EQ(cl.nVersChaineA(s, 0), 0);
    EXPECT_EQ(s, "bytes");
    EXPECT_EQ(s.nCompteur(), 2); // shared, not copied
    cl.vSetType(129);
    EXPECT_EQ(cl.nVersChaineA(s, 0), 0);
    EXPECT_EQ(s, "000000000");
    // Types 19 and 129 already hold 8-bit text, so neither of the two calls above may reach the
    // VM.
    EXPECT_EQ(qxvm_NbConversions(), 0);
    // Anything else goes through the VM.
    cl.vSetI4(-42);
    EXPECT_EQ(cl.nVersChaineA(s, 7), 0);
    EXPECT_EQ(s, "-42");
    int nType = 0, nOptions = 0;
    qxvm_DerniereConversion(&nType, &nOptions);
    EXPECT_EQ(nType, 8);
    // The option value given to nVersChaineA must arrive at the VM unchanged, here 7.
    EXPECT_EQ(nOptions, 7);
    cl.vSetType(16);
    cl.pIntern()->nSetDepuisChaineW(u"wide \u00e9");
    EXPECT_EQ(cl.nVersChaineA(s, 0), 0);
    EXPECT_EQ(s, "wide \xe9");
    // A failed conversion leaves the output as it was.
    cl.vSetType(30);
    // A status of 100 or more means failure; type 30 holds an object, which has no text form here.
    EXPECT_GE(cl.nVersChaineA(s, 0), 100);
    EXPECT_EQ(s, "wide \xe9");
}

TEST_F(Any, WithoutTheVMConversionAnErrorNeverACall) {
    ASSERT_NE(qxtest::hVMIncomplet(), nullptr);
    EXPECT_EQ(bInitQSConvFromVM(qxtest::hVMIncomplet(), 2, 2), FALSE);
    // The failed call still replaces the entries: the conversion pointer becomes null although the
    // full VM had set it, while the closing entry is found and kept.
    EXPECT_EQ(pGetConversionVM(), nullptr);
    EXPECT_NE(pGetFinConversionVM(), nullptr);
    CAny cl;
    cl.vSetUI4(5);
    CXYStringA s("kept");
    EXPECT_GE(cl.nVersChaineA(s, 0), 100);
    EXPECT_EQ(s, "kept");
    // Holders with 8-bit text still answer without the VM.
    cl.vSetType(128);
    EXPECT_EQ(cl.nVersChaineA(s, 0), 0);
    EXPECT_EQ(s, "");
}

TEST_F(Any, ConversionEntriesTakenOnlyForAcceptedVersions) {
    void* pConversion = dlsym(qxtest::hVM(), "nConversionDepassementExt");
    ASSERT_NE(pConversion, nullptr);
    EXPECT_EQ(pGetConversionVM(), pConversion);
    // Refused versions look nothing up: what was taken stays.
    struct Cas {
        // Together with the accepted pairs (2, 2) and (5, 1), these fit a first number of at least
        // 2 and a second of at most 2.
        int n1, n2;
    } const tabRefus[] = {{1, 2}, {2, 3}, {0, 0}, {1, 1}};
    for (const auto& c : tabRefus) {
        // The incomplete VM is passed on purpose: a lookup in it would set the conversion pointer
        // to null, so an unchanged pointer shows that the version test comes first.
        EXPECT_EQ(bInitQSConvFromVM(qxtest::hVMIncomplet(), c.n1, c.n2), FALSE) << c.n1 << "," << c.n2;
        EXPECT_EQ(pGetConversionVM(), pConversion);
    }
    EXPECT_EQ(bInitQSConvFromVM(qxtest::hVM(), 2, 2), TRUE);
    EXPECT_EQ(bInitQSConvFromVM(qxtest::hVM(), 5, 1), TRUE);
    EXPECT_EQ(bInitQSConvFromVM(nullptr, 2, 2), FALSE);
}

TEST_F(Any, CalculationEntriesInOrderUntilTheFirstMissing) {
    EXPECT_EQ(bInitQSCalcFromVM(qxtest::hVM(), 1, 2), FALSE);
    EXPECT_EQ(bInitQSCalcFromVM(qxtest::hVM(), 2, 2), TRUE);
    // Slot i must hold the entry named at position i, since callers pick a calculation by index
    // alone.
    for (int i = 0; i < kNbCalculsVM; i++) {
        EXPECT_EQ(pGetCalculVM(i), dlsym(qxtest::hVM(), gapszCalculsVM[i])) << gapszCalculsVM[i];
        EXPECT_NE(pGetCalculVM(i), nullptr);
    }
    // The incomplete VM stops at "nComparaisonEx", the seventh name.
    EXPECT_EQ(bInitQSCalcFromVM(qxtest::hVMIncomplet(), 2, 2), FALSE);
    EXPECT_EQ(pGetCalculVM(5), dlsym(qxtest::hVMIncomplet(), "wModuloEx"));
    // Slots 0 to 5 now come from the incomplete VM, and slot 6 is null even though the full VM had
    // filled it just before.
    EXPECT_EQ(pGetCalculVM(6), nullptr);
    // TearDown takes back only the conversion entries, so the calculation entries must be restored
    // here.
    EXPECT_EQ(bInitQSCalcFromVM(qxtest::hVM(), 2, 2), TRUE);
}

} // namespace
