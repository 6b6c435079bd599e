// The byte cipher of sealed buffers: an in-place, length-preserving scrambling of a block under a
// 16-byte key, its exact inverse, and the derivation of a key from a password or byte string.
// It is shared with the runtime's sealed buffers. It is obfuscation, not protection: anyone who
// has the module has its built-in values and can unscramble the data.
#pragma once
#include <cstddef>
#include <string>

#include "foundation/refcount.h"
#include "foundation/types.h"

constexpr size_t TAILLE_CLE_CRYPT = 16;

// Built-in values of the cipher, held in one place. Data exchanged with the runtime needs the
// runtime's values; a caller that has them replaces the defaults with vFixeReglagesCrypt.
struct stREGLAGESCRYPT {
    BYTE abyValeurDepart[TAILLE_CLE_CRYPT];  // key of an empty derivation, start of every one
    BYTE abyCleDerivation[TAILLE_CLE_CRYPT]; // key the derivation scrambles under (mode word 0)
    std::u16string sMotDePasseScelle;        // from which a sealed buffer given no key derives one
};

const stREGLAGESCRYPT& stReglagesCryptDefaut();
stREGLAGESCRYPT stGetReglagesCrypt();
void vFixeReglagesCrypt(const stREGLAGESCRYPT& stReglages);

class CCrypt : public CQXUnknown {
public:
    // The mode word chooses the derivation key: 0 the derivation key, any other the start value.
    explicit CCrypt(DWORD dwMode = 0) : m_dwMode(dwMode) {}

    virtual BOOL bSetCle(const BYTE* pbyCle) = 0;
    virtual BOOL bSetCleN(const BYTE* pbyCle, size_t nOctets) = 0;
    virtual void vCleDepuisMotDePasseW(BYTE* pbyCleSortie, const char16_t* pszMotDePasse) = 0;
    virtual void vCleDepuisMotDePasseA(BYTE* pbyCleSortie, const char* pszMotDePasse) = 0;
    virtual BOOL bSetMotDePasseW(const char16_t* pszMotDePasse) = 0;
    virtual BOOL bSetMotDePasseA(const char* pszMotDePasse) = 0;
    // pbyCle null: the object's own key.
    virtual void vCrypte(BYTE* pby, size_t n, const BYTE* pbyCle) = 0;
    virtual void vDecrypte(BYTE* pby, size_t n, const BYTE* pbyCle) = 0;
    virtual void vDeriveCle(BYTE* pbyCleSortie, const BYTE* pby, size_t n) = 0;

    const BYTE* pbyGetCle() const { return m_abyCle; }
    DWORD dwGetMode() const { return m_dwMode; }

protected:
    BYTE m_abyCle[TAILLE_CLE_CRYPT] = {};
    DWORD m_dwMode;
};

class CCryptHomeMade : public CCrypt {
public:
    explicit CCryptHomeMade(DWORD dwMode = 0) : CCrypt(dwMode) {}

    BOOL bSetCle(const BYTE* pbyCle) override;
    BOOL bSetCleN(const BYTE* pbyCle, size_t nOctets) override;
    // The text's code page 1252 bytes when they convert back to the same text, else its
    // UTF-16 bytes (little-endian); no bytes for a null text.
    void vCleDepuisMotDePasseW(BYTE* pbyCleSortie, const char16_t* pszMotDePasse) override;
    void vCleDepuisMotDePasseA(BYTE* pbyCleSortie, const char* pszMotDePasse) override;
    BOOL bSetMotDePasseW(const char16_t* pszMotDePasse) override;
    BOOL bSetMotDePasseA(const char* pszMotDePasse) override;
    void vCrypte(BYTE* pby, size_t n, const BYTE* pbyCle) override;
    void vDecrypte(BYTE* pby, size_t n, const BYTE* pbyCle) override;
    void vDeriveCle(BYTE* pbyCleSortie, const BYTE* pby, size_t n) override;
};
