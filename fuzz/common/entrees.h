// How the fuzz targets hand their bytes on.
#pragma once
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "rtf/lecteurrtf.h"

namespace qxfuzz {

// A copy of exactly n bytes (no terminator, nothing past them), so that the sanitizer sees
// any read beyond the input.
class CCopieExacte {
public:
    CCopieExacte(const void* p, size_t n) : m_p(static_cast<unsigned char*>(std::malloc(n > 0 ? n : 1))) {
        if (m_p == nullptr) std::abort();
        if (n > 0) std::memcpy(m_p, p, n);
    }
    CCopieExacte(const CCopieExacte&) = delete;
    CCopieExacte& operator=(const CCopieExacte&) = delete;
    ~CCopieExacte() { std::free(m_p); }
    unsigned char* pby() const { return m_p; }
    char* psz() const { return reinterpret_cast<char*>(m_p); }

private:
    unsigned char* m_p;
};

// The RTF bytes through a reader whose only consumer is pTraite.
inline void vLitRTF(ITraiteRTF* pTraite, const void* p, size_t n) {
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(pTraite);
    clLecteur.bSetBuffer(p, int(n));
    clLecteur.bLit();
}

} // namespace qxfuzz
