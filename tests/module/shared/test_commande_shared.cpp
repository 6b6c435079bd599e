// The runtime reading the module's messages through the shared library's export.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/messages.h"

namespace {

// Each test gets its own load of the module and reaches it only through the pointer found by name,
// so state such as the message index starts anew if the previous handle was the last one.
class CommandeShared : public ::testing::Test {
protected:
    void SetUp() override {
        m_hModule = dlopen(QX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_hModule, nullptr) << dlerror();
        pfnCommande = reinterpret_cast<intptr_t (*)(int, intptr_t)>(dlsym(m_hModule, "CommandeComposante"));
        ASSERT_NE(pfnCommande, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when the handle may still be null.
        if (m_hModule != nullptr) dlclose(m_hModule);
    }
    void* m_hModule = nullptr;
    intptr_t (*pfnCommande)(int, intptr_t) = nullptr;
};

TEST_F(CommandeShared, MessageText) {
    char16_t buf[200];
    stCOMMANDEMESSAGE st{0, 5270, buf, 200, 0};
    const std::u16string sAttendu = u"HTML parse error at line %1!d!: %2";
    EXPECT_EQ(pfnCommande(3, reinterpret_cast<intptr_t>(&st)), intptr_t(sAttendu.size()));
    EXPECT_EQ(st.nResultat, int(sAttendu.size()));
    EXPECT_EQ(std::u16string(buf), sAttendu);
    // Command 4 takes the message number itself where command 3 takes the address of a record:
    // 5270 gives 1 and 257 gives -1.
    EXPECT_EQ(pfnCommande(4, 5270), 1);
    EXPECT_EQ(pfnCommande(4, 257), -1);
}

TEST_F(CommandeShared, FirstLookupsFromManyThreads) {
    // A freshly loaded module: the index is built by whichever thread comes first.
    std::vector<intptr_t> tab(8, -2);
    std::vector<std::thread> tabFils;
    for (size_t i = 0; i < tab.size(); i++) tabFils.emplace_back([&, i] {
        char16_t buf[64];
        stCOMMANDEMESSAGE st{0, 28003, buf, 64, 0};
        // Both answers are folded into one number: the text has 31 characters and command 4 must
        // give 0 for 65535, since an answer of 1 would make the sum 1031. Each thread writes only
        // its own element, so no lock is needed.
        tab[i] = pfnCommande(3, reinterpret_cast<intptr_t>(&st)) + 1000 * pfnCommande(4, 65535);
    });
    for (auto& t : tabFils) t.join();
    for (intptr_t n : tab) EXPECT_EQ(n, intptr_t(std::u16string(u"Cannot read from the file \"%1\".").size()));
}

} // namespace
