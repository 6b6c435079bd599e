// The host's text forms on any bytes: decoded in slices side by side they give what the
// one-thread decode gives, and read as UTF-16 units, their UTF-8 made in blocks on several
// threads is the one pass's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/texte_hote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    const char* p = reinterpret_cast<const char*>(pby);
    std::u16string a(n + 1, u'\0'), b(n + 1, u'\0');
    a.resize(qxhote::nDecodeTexte(p, n, a.data()));
    b.resize(qxhote::nDecodeTexteParTranches(p, n, b.data(), 16));
    if (a != b) std::abort();

    std::u16string w(n / 2, u'\0');
    if (!w.empty()) std::memcpy(w.data(), p, w.size() * sizeof(char16_t));
    qxhote::stUTF8 r;
    if (!qxhote::bVersUTF8(w.data(), w.size(), r)) return 0;
    std::string sBlocs;
    const bool bOk = qxhote::bVersUTF8EnParallele(
        w.data(), w.size(),
        [&](const qxhote::stBLOCUTF8* pBlocs, size_t k) {
            for (size_t i = 0; i < k; i++) sBlocs.append(pBlocs[i].p, pBlocs[i].n);
            return true;
        },
        3, 8);
    if (!bOk || sBlocs != std::string(r.p, r.n)) std::abort();
    return 0;
}
