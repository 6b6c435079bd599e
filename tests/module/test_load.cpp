/*
 * Checks what loading the module has left behind: its journal, global pointers and counters, with
 * no load step called here.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/lzw.h"
#include "foundation/services.h"
#include "module/entry.h"
#include "module/load.h"

TEST(ModuleLoad, LoadWorkRunsInOrder) {
    // Compared whole, so a missing, repeated or reordered step fails.
    EXPECT_EQ(std::string(pszJournalChargement()), "DCWZ");
    EXPECT_NE(gpZLWCompresseur, nullptr);
    EXPECT_NE(gpTeteDescripteurs, nullptr);
    EXPECT_EQ(gpTeteDescripteurs, pGetDescripteurModule());
    EXPECT_NE(gpVerrouCacheElements, nullptr);
    EXPECT_NE(gpVerrouMoteurWeb, nullptr);
}

TEST(ModuleLoad, LinkedServices) {
    EXPECT_NE(gpAllocateurChaine, nullptr);
    EXPECT_NE(gpServiceCaracteres, nullptr);
    EXPECT_NE(gpVersionHote, nullptr);
    EXPECT_NE(gpServiceComposantes, nullptr);
    // Exactly 1: linking and initialisation must not run twice.
    EXPECT_EQ(nCompteurLien(), 1);
    EXPECT_EQ(nCompteurInitialisation(), 1);
}
