// A plain record that the objects holding equal copies of it share: one block with a count
// of holders, copied by the first holder that changes it. A holder starts on the record's
// initial value (T::stInitial()), one block for the process that is never freed or changed.
//
//   CEnregistrementPartage<stX> a, b;
//   a.stModifie().n = 3;   // a gets a block of its own
//   b = a;                 // b shares it
//   b.stModifie().n = 4;   // b copies it first: a still reads 3
#pragma once
#include <atomic>
#include <cstring>
#include <type_traits>

template <class T> class CEnregistrementPartage {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    CEnregistrementPartage() : m_p(&s_stInitial) {}
    CEnregistrementPartage(const CEnregistrementPartage& cl) : m_p(cl.m_p) { vPrend(m_p); }
    CEnregistrementPartage(CEnregistrementPartage&& cl) noexcept : m_p(cl.m_p) { cl.m_p = &s_stInitial; }
    CEnregistrementPartage& operator=(const CEnregistrementPartage& cl) {
        stBLOC* p = cl.m_p;
        vPrend(p);
        vRend(m_p);
        m_p = p;
        return *this;
    }
    CEnregistrementPartage& operator=(CEnregistrementPartage&& cl) noexcept {
        if (&cl != this) {
            vRend(m_p);
            m_p = cl.m_p;
            cl.m_p = &s_stInitial;
        }
        return *this;
    }
    ~CEnregistrementPartage() { vRend(m_p); }

    const T& st() const { return m_p->st; }
    T& stModifie() {
        if (!bSeul()) vCopie();
        return m_p->st;
    }
    // The record, copied byte for byte.
    void vAffecte(const T& st) { std::memcpy(&stModifie(), &st, sizeof(T)); }
    // Back to the initial value; a block of its own is kept and overwritten rather than freed.
    void vVide() {
        if (!bSeul()) {
            vRend(m_p);
            m_p = &s_stInitial;
            return;
        }
        std::memcpy(&m_p->st, &s_stInitial.st, sizeof(T));
    }
    // Still on the initial block.
    bool bInitial() const { return m_p == &s_stInitial; }
    // The same block, or records of the same bytes.
    bool bEgal(const CEnregistrementPartage& cl) const {
        return m_p == cl.m_p || std::memcmp(&m_p->st, &cl.m_p->st, sizeof(T)) == 0;
    }
    bool bEgal(const T& st) const { return std::memcmp(&m_p->st, &st, sizeof(T)) == 0; }

private:
    struct stBLOC {
        std::atomic<int> nReferences;
        T st;
    };
    static inline stBLOC s_stInitial{{1}, T::stInitial()};

    static void vPrend(stBLOC* p) {
        if (p != &s_stInitial) p->nReferences.fetch_add(1, std::memory_order_relaxed);
    }
    static void vRend(stBLOC* p) {
        if (p != &s_stInitial && p->nReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete p;
    }
    bool bSeul() const { return m_p != &s_stInitial && m_p->nReferences.load(std::memory_order_acquire) == 1; }
    void vCopie() {
        // Byte for byte, padding included: equal records compare equal as bytes.
        auto* p = new stBLOC;
        std::memcpy(&p->st, &m_p->st, sizeof(T));
        p->nReferences.store(1, std::memory_order_relaxed);
        vRend(m_p);
        m_p = p;
    }

    stBLOC* m_p;
};
