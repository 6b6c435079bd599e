// The VM stand-in's libraries as the module tests load them.
#pragma once
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/vm_player.h"
#include "module/entry.h"
#include "platform/runtime/qxruntime.h"
#include "platform/vm/qxvm.h"

namespace qxtest {

// The full VM, linked to every test binary.
inline void* hVM() {
    static void* h = [] {
        Dl_info info{};
        if (dladdr(reinterpret_cast<void*>(&qxvm_NouveauContexte), &info) == 0 || info.dli_fname == nullptr)
            return static_cast<void*>(nullptr);
        return dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    }();
    return h;
}

// A VM without nConversionDepassementExt and with only the first six calculation entries.
inline void* hVMIncomplet() {
    static void* h = dlopen((std::string(QX_BIN_DIR) + "/libqxvm_incomplet.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    return h;
}

// The module's exports as the VM finds them, here from the static library.
inline qxvm::stENTREESMODULE stEntreesModule() {
    qxvm::stENTREESMODULE st;
    st.pfnInfoComposante = InfoComposante;
    st.pfnQueryProxy = pQueryProxy;
    st.pfnInitConversions = bInitQSConvFromVM;
    st.pfnInitCalculs = bInitQSCalcFromVM;
    return st;
}

// A fixture with a started player over the full VM; the runtime's code page and language go
// back to their defaults after each test.
class CAvecJoueur : public ::testing::Test {
protected:
    void SetUp() override {
        std::string sErreur;
        ASSERT_TRUE(m_clJoueur.bDemarre(&sErreur)) << sErreur;
    }
    void TearDown() override {
        m_clJoueur.vArrete();
        qxrt_FixeCodePage(1252);
        qxrt_FixeLangue(0);
    }
    // One call with a fresh error object, as after a successful call.
    qxvm::stRESULTAT appelle(int nNumero, const std::vector<qxvm::stARGUMENT>& tabArguments) {
        m_clJoueur.pLibrairie()->pGetErreur()->vReinitialise();
        qxvm::stRESULTAT st = m_clJoueur.appelle(nNumero, tabArguments);
        EXPECT_TRUE(st.bAppele) << st.sEchec;
        return st;
    }

    qxvm::CJoueurVM m_clJoueur{stEntreesModule(), hVM()};
};

} // namespace qxtest
