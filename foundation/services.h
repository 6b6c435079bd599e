// Services the runtime hands to the module when it links; one module-wide pointer each.
#pragma once
#include "foundation/types.h"

class CXError;

// Version object of the hosting runtime.
struct IVersionHote {
    virtual int nGetVersion() = 0;
};

// Character and code-page service; replaceable by the runtime at any time.
struct IServiceCaracteres {
    virtual int nGetLangue() = 0;
    virtual int nGetCodePage() = 0;
    virtual int nCompare(DWORD dwFlags, const char16_t* psz1, int n1, const char16_t* psz2, int n2) = 0;
    virtual int nCompareLocale(DWORD dwLocale, DWORD dwFlags, const char16_t* psz1, int n1,
                               const char16_t* psz2, int n2) = 0;
    virtual int nConvertit(DWORD dwMode, char16_t* pszDest, int nTailleDest, const char16_t* pszSource,
                           int nSource) = 0;
    virtual int nConvertitLocale(DWORD dwLocale, DWORD dwMode, char16_t* pszDest, int nTailleDest,
                                 const char16_t* pszSource, int nSource) = 0;
};

// Owner of every string and buffer block. The string object is one pointer to the text,
// which follows a 16-byte header (flags, count, capacity, length).
struct IAllocateurChaine {
    virtual void vLibere(void* pTexte) = 0;
    virtual int nAlloue(void** ppChaine, int nOctets, int nReserve) = 0;
    virtual int nRealloue(void** ppChaine, int nOctets, int nReserve) = 0;
};

// Components of sibling modules.
struct IServiceComposantes {
    virtual void* pGetComposante(int nNumero, int nVersion, const char16_t* pszNom, CXError* pclErreur) = 0;
    virtual void* pGetObjetComposante(int nType, int nVersion, intptr_t nMot1, intptr_t nMot2,
                                      const char16_t* pszNom, intptr_t nMot5, CXError* pclErreur) = 0;
};

extern IVersionHote* gpVersionHote;
extern IServiceCaracteres* gpServiceCaracteres;
extern IAllocateurChaine* gpAllocateurChaine;
extern IServiceComposantes* gpServiceComposantes;
