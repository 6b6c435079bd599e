// Where a model builder places the many small objects of one document (elements, cells): in
// large blocks, one after the other, instead of one heap block each. Freeing a model is then
// a walk of its destructors and a few block frees, not hundreds of thousands of heap frees.
//
// Each object keeps, just before itself, the block it lies in (null for a heap object). A block
// counts its live objects, plus one while the arena still places objects in it; the last one
// out frees it. So an object may outlive the arena and the document, and be released on any
// thread: the block goes when its last object does.
//
//   class CX { public: RTF_OBJET_ARENE };       // the class's new and delete know the arena
//   CAreneRTF clArene;
//   CX* p = new (&clArene, std::nothrow) CX;    // placed in a block (null arena: the heap)
//   delete p;                                   // counted out of its block
//
// Placing is for one thread at a time; freeing is from any thread.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

class CAreneRTF {
public:
    CAreneRTF() = default;
    CAreneRTF(const CAreneRTF&) = delete;
    CAreneRTF& operator=(const CAreneRTF&) = delete;
    ~CAreneRTF() { vFerme(); }

    // Room for an object of n bytes, 8-aligned, in the current block or a new one; a large
    // object, and any object when no block can be had, goes to the heap. Null when no memory.
    void* pAlloue(size_t n) noexcept {
        // Most objects fit in the current block: placed inline.
        const size_t nPlace = sizeof(void*) + ((n == 0 ? 1 : n) + 7) / 8 * 8;
        if (n <= kTailleMaxObjet && m_pBloc != nullptr && size_t(m_pFin - m_pLibre) >= nPlace) [[likely]] {
            std::byte* p = m_pLibre;
            m_pLibre += nPlace;
            *reinterpret_cast<stBLOC**>(p) = m_pBloc;
            m_pBloc->nVivants.fetch_add(1, std::memory_order_relaxed);
            return p + sizeof(void*);
        }
        return pAlloueBloc(n);
    }
    // Lets go of the current block: the next object starts a new one, of the first size, and
    // the current one goes with its last object.
    void vFerme() noexcept;

    // The heap's version of pAlloue, for objects made outside any arena.
    static void* pAlloueTas(size_t n) noexcept;
    // Frees an object of pAlloue or pAlloueTas (null is ignored).
    static void vLibere(void* p) noexcept;
    // A block of pAlloue or pAlloueTas (or null) made nApres bytes long (longer or shorter), its
    // first nAvant bytes kept (at most nApres): a heap block is grown in place where the heap
    // can, a placed one is copied into a new place (in pArene, or the heap without one) and
    // counted out. Null when no memory; the old block is then left as it was.
    static void* pAgrandit(void* p, size_t nAvant, size_t nApres, CAreneRTF* pArene) noexcept;

    // Blocks grow from the first size to the last, doubling: a small document takes little,
    // a large one few blocks. Blocks from kTailleMappee on are mapped on their own, never
    // mixed into the heap: once freed they are given back at once. The last sizes are whole
    // large pages (2 MB), which the system is asked for.
    static constexpr size_t kPremierBloc = size_t(8) << 10;
    static constexpr size_t kDernierBloc = size_t(4) << 20;
    static constexpr size_t kTailleMappee = size_t(256) << 10;
    // Objects above this size go to the heap.
    static constexpr size_t kTailleMaxObjet = kPremierBloc / 4;

private:
    struct stBLOC {
        std::atomic<int64_t> nVivants;
        size_t nTaille;
    };
    static_assert(sizeof(stBLOC) % 8 == 0);
    static stBLOC* pNouveauBloc(size_t nTaille) noexcept;
    // pAlloue past the current block: a new block, or the heap.
    void* pAlloueBloc(size_t n) noexcept;
    static void vLibereBloc(stBLOC* p) noexcept;
    void vQuitteBloc() noexcept;

    stBLOC* m_pBloc = nullptr;
    std::byte* m_pLibre = nullptr;
    std::byte* m_pFin = nullptr;
    size_t m_nTailleSuivante = kPremierBloc;
};

// The operators of a class whose objects the arena may place. Its objects must not need more
// than 8-byte alignment (checked by static_assert where the class is defined).
#define RTF_OBJET_ARENE                                                                                    \
    static void* operator new(size_t n) {                                                                  \
        void* p = CAreneRTF::pAlloueTas(n);                                                                \
        if (p == nullptr) throw std::bad_alloc();                                                          \
        return p;                                                                                          \
    }                                                                                                      \
    static void* operator new(size_t n, const std::nothrow_t&) noexcept { return CAreneRTF::pAlloueTas(n); } \
    static void* operator new(size_t n, CAreneRTF* pArene, const std::nothrow_t&) noexcept {               \
        return pArene != nullptr ? pArene->pAlloue(n) : CAreneRTF::pAlloueTas(n);                          \
    }                                                                                                      \
    static void operator delete(void* p) noexcept { CAreneRTF::vLibere(p); }                               \
    static void operator delete(void* p, const std::nothrow_t&) noexcept { CAreneRTF::vLibere(p); }        \
    static void operator delete(void* p, CAreneRTF*, const std::nothrow_t&) noexcept { CAreneRTF::vLibere(p); }
