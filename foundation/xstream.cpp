#include "foundation/xstream.h"

#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/format.h"
#include "foundation/heap.h"
#include "foundation/xerror.h"

namespace {

// The error object of a stream: made with the stream (one reference), released with it.
CXError* pCreeErreurFlux() {
    CXError* p = new (std::nothrow) _CXErrorModule5;
    if (p != nullptr) p->nAddRef();
    return p;
}
void vLibereErreurFlux(CXError* p) {
    if (p != nullptr) p->dwRelease();
}

// One formatted text in one write; the formatter sizes it exactly, so nothing is cut.
template <class T> BOOL bEcritFormate(IXStream& clFlux, const T* pszFormat, va_list args) {
    if (pszFormat == nullptr) return FALSE;
    // One pass into the local buffer, which holds nearly every line; a second only when it is too short.
    T tabLocal[1024];
    T* p = tabLocal;
    va_list ap;
    va_copy(ap, args);
    int64_t n;
    if constexpr (sizeof(T) == 1) n = nFormateA(p, std::size(tabLocal), pszFormat, ap);
    else n = nFormateW(p, std::size(tabLocal), pszFormat, ap);
    va_end(ap);
    if (n < 0 || (n + 1) * int64_t(sizeof(T)) > int64_t(0x7FFFFFFF)) return FALSE;
    std::unique_ptr<void, void (*)(void*)> pTas(nullptr, vLibereTas);
    if (n + 1 > int64_t(std::size(tabLocal))) {
        pTas.reset(pAlloueTas(size_t(n + 1) * sizeof(T)));
        if (pTas == nullptr) return FALSE;
        p = static_cast<T*>(pTas.get());
        va_copy(ap, args);
        if constexpr (sizeof(T) == 1) nFormateA(p, size_t(n + 1), pszFormat, ap);
        else nFormateW(p, size_t(n + 1), pszFormat, ap);
        va_end(ap);
    }
    // The text up to its first terminator (a %c of 0 ends it).
    int64_t nUnites = 0;
    while (nUnites < n && p[nUnites] != 0) nUnites++;
    if constexpr (sizeof(T) == 2 && std::endian::native != std::endian::little) {
        for (int64_t i = 0; i < nUnites; i++) p[i] = char16_t((p[i] >> 8) | (p[i] << 8));
    }
    return clFlux.bEcrit(p, DWORD(nUnites * int64_t(sizeof(T))), nullptr);
}

template <class T> T nUnite(const BYTE* p) {
    if constexpr (sizeof(T) == 1) return T(p[0]);
    else return T(p[0] | (p[1] << 8));
}

// One line: chunks of 80 units, moved back over what was read past the line.
template <class T> BOOL bLitLigne(IXStream& clFlux, T* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags) {
    constexpr DWORD kUnites = 80;
    constexpr DWORD kOctets = kUnites * sizeof(T);
    if (pbCoupe != nullptr) *pbCoupe = FALSE;
    if (pszBuffer == nullptr || nCapacite <= 0) return FALSE;
    pszBuffer[0] = 0;
    const bool bCRLFSeul = (dwFlags & 1) != 0;
    auto bVa = [&clFlux](int64_t nPosition) {
        return clFlux.nGetPosition() == nPosition || clFlux.bPositionne(nPosition, FILE_BEGIN);
    };
    int nLongueur = 0;
    bool bLuQuelqueChose = false;
    for (;;) {
        const int64_t nDebut = clFlux.nGetPosition();
        BYTE tabOctets[kOctets];
        DWORD nLu = 0;
        if (!clFlux.bLit(tabOctets, kOctets, &nLu)) return FALSE;
        // An empty read ends the stream; a last line without its end was still read.
        if (nLu == 0) return bLuQuelqueChose ? TRUE : FALSE;
        bLuQuelqueChose = true;
        const int nUnites = int(nLu / sizeof(T));
        const bool bCourt = nLu < kOctets;
        T tab[kUnites];
        for (int i = 0; i < nUnites; i++) tab[i] = nUnite<T>(tabOctets + i * sizeof(T));

        int nTexte = nUnites; // units of text before the line end
        int nFin = -1;        // units of the line end, -1 when none is in this chunk
        bool bSuite = false;  // a CR closes a full chunk: the next chunk starts with it
        int64_t nApresFin = -1;
        for (int i = 0; i < nUnites && nFin < 0 && !bSuite; i++) {
            if (!bCRLFSeul) {
                if (tab[i] == T('\n')) {
                    nTexte = i;
                    nFin = 1;
                } else if (tab[i] == T('\r')) {
                    nTexte = i;
                    if (i + 1 < nUnites) nFin = tab[i + 1] == T('\n') ? 2 : 1;
                    else if (bCourt) nFin = 1;
                    else bSuite = true;
                }
            } else if (tab[i] == T('\r')) {
                if (i + 1 < nUnites) {
                    if (tab[i + 1] == T('\n')) {
                        nTexte = i;
                        nFin = 2;
                    }
                } else if (!bCourt) {
                    // One more unit tells whether LF follows.
                    BYTE tabSuivant[sizeof(T)];
                    DWORD nLuSuivant = 0;
                    if (!clFlux.bLit(tabSuivant, sizeof(T), &nLuSuivant)) return FALSE;
                    if (nLuSuivant == sizeof(T) && nUnite<T>(tabSuivant) == T('\n')) {
                        nTexte = i;
                        nFin = 2;
                    }
                }
            }
        }
        if (nFin >= 0) nApresFin = nDebut + int64_t(nTexte + nFin) * int64_t(sizeof(T));

        if (int64_t(nLongueur) + nTexte > int64_t(nCapacite) - 1) {
            int nPris = nCapacite - 1 - nLongueur;
            std::memcpy(pszBuffer + nLongueur, tab, size_t(nPris) * sizeof(T));
            pszBuffer[nCapacite - 1] = 0;
            if (pbCoupe != nullptr) *pbCoupe = TRUE;
            return bVa(nDebut + int64_t(nPris) * int64_t(sizeof(T))) ? TRUE : FALSE;
        }
        std::memcpy(pszBuffer + nLongueur, tab, size_t(nTexte) * sizeof(T));
        nLongueur += nTexte;
        pszBuffer[nLongueur] = 0;

        if (nFin >= 0) return bVa(nApresFin) ? TRUE : FALSE;
        if (bSuite) {
            if (!bVa(nDebut + int64_t(nTexte) * int64_t(sizeof(T)))) return FALSE;
            continue;
        }
        if (bCourt) return TRUE;
        if (!bVa(nDebut + kOctets)) return FALSE;
    }
}

} // namespace

IXStream::IXStream() : m_pclErreur(pCreeErreurFlux()) {}

IXStream::~IXStream() { vLibereErreurFlux(m_pclErreur); }

BOOL IXStream::bEcritA(int64_t nPosition, const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) {
    if (nPosition != nGetPosition() && !bPositionne(nPosition, FILE_BEGIN)) return FALSE;
    return bEcrit(pDonnees, nOctets, pnEcrit);
}

BOOL IXStream::bLitA(int64_t nPosition, void* pBuffer, DWORD nOctets, DWORD* pnLu) {
    if (nPosition != nGetPosition() && !bPositionne(nPosition, FILE_BEGIN)) return FALSE;
    return bLit(pBuffer, nOctets, pnLu);
}

BOOL IXStream::nPrintfW(const char16_t* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    BOOL b = nVPrintfW(pszFormat, args);
    va_end(args);
    return b;
}

BOOL IXStream::nPrintfA(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    BOOL b = nVPrintfA(pszFormat, args);
    va_end(args);
    return b;
}

BOOL IXStream::nVPrintfW(const char16_t* pszFormat, va_list args) { return bEcritFormate(*this, pszFormat, args); }
BOOL IXStream::nVPrintfA(const char* pszFormat, va_list args) { return bEcritFormate(*this, pszFormat, args); }

BOOL IXStream::bLitLigneW(char16_t* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags) {
    return bLitLigne(*this, pszBuffer, nCapacite, pbCoupe, dwFlags);
}

BOOL IXStream::bLitLigneA(char* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags) {
    return bLitLigne(*this, pszBuffer, nCapacite, pbCoupe, dwFlags);
}
