// Wide strings that the host hands to the module by value, as a sibling module of the runtime
// would: blocks of the runtime's string allocator, whose holders count in the block's header.
// The host has no string library of its own; it makes a block and gives its hold back.
#pragma once
#include <atomic>
#include <cstring>
#include <string>

#include "foundation/services.h"
#include "foundation/xystring.h"

namespace qxhote {
inline IAllocateurChaine* gpAllocateurHote = nullptr;
} // namespace qxhote

// A holder gives its block back; the last one frees it through the runtime's allocator.
template <> inline void CXYString<char16_t>::vVide() {
    char16_t* p = m_psz;
    m_psz = nullptr;
    if (p == nullptr) return;
    auto* pEntete = reinterpret_cast<stENTETECHAINE*>(reinterpret_cast<char*>(p) - sizeof(stENTETECHAINE));
    if (std::atomic_ref<LONG>(pEntete->nCompteur).fetch_sub(1) == 1 && qxhote::gpAllocateurHote != nullptr)
        qxhote::gpAllocateurHote->vLibere(p);
}

namespace qxhote {

// A string of one holder over a copy of the text; empty when the runtime refuses the block.
inline CXYStringW sChaineRuntime(const std::u16string& s) {
    CXYStringW sChaine;
    if (s.empty() || gpAllocateurHote == nullptr || s.size() >= size_t(CXYStringW::kMaxUnites)) return sChaine;
    void* p = nullptr;
    const int nOctets = int(s.size() * sizeof(char16_t));
    if (gpAllocateurHote->nAlloue(&p, nOctets, 0) != 0 || p == nullptr) return sChaine;
    std::memcpy(p, s.data(), size_t(nOctets));
    auto* pEntete = reinterpret_cast<stENTETECHAINE*>(static_cast<char*>(p) - sizeof(stENTETECHAINE));
    pEntete->nLongueur = DWORD(nOctets);
    static_cast<char*>(p)[nOctets] = 0;
    static_cast<char*>(p)[nOctets + 1] = 0;
    // The string object is its block pointer.
    static_assert(sizeof(CXYStringW) == sizeof(void*));
    std::memcpy(static_cast<void*>(&sChaine), &p, sizeof(p));
    return sChaine;
}

} // namespace qxhote
