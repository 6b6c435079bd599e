// The library object through which the language VM drives the module: the VM makes it
// (component descriptor's factory or pQueryProxy 60), sets the current call context before
// each language call, reads the error object afterwards and gives the object back at the end.
// It is also the second argument of every language entry, so the conversions reach the error
// object and the call context through it.
#pragma once
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "module/any.h"
#include "module/stdversion.h"
#include "module/vm.h"

class CAnalyseurHTML;
class CXError;
class _CXErrorModule5;

// The VM's library interface; the destructor's slot sits after vReserve5.
class IQSLibrary : public IStdVersion {
public:
    virtual int vLibere() = 0;
    virtual int nRequete(intptr_t nMot) = 0;
    virtual CXError* pGetErreur() = 0;
    virtual BOOL bInit() = 0;
    virtual void vTerm() = 0;
    virtual BOOL bSetParametre(int nType, intptr_t nValeur) = 0;
    virtual stCONTEXTEAPPEL* pSetContexteAppel(stCONTEXTEAPPEL* pstContexte) = 0;
    virtual int nAppelleCrochet1(stCONTEXTEAPPEL* pstContexte) = 0;
    virtual BOOL bAppelleCrochet2(stCONTEXTEAPPEL* pstContexte) = 0;
    virtual void vAppelleCrochet3(intptr_t nMot) = 0;
    virtual void vReserve4() = 0;
    virtual void vReserve5() = 0;
    virtual ~IQSLibrary() = default;
    virtual BOOL bInitLibrairie() = 0;
    virtual void vTermLibrairie() = 0;
    virtual int nCrochet1(intptr_t nMot) = 0;
    virtual void vCrochet2(intptr_t nMot1, intptr_t nMot2) = 0;
    virtual void vCrochet3(intptr_t nMot) = 0;
};

// Takes no lock: the VM owns the object and calls it from one thread at a time. Thread ids
// are recorded, never compared.
class CQSLibrary : public IQSLibrary {
public:
    CQSLibrary();
    CQSLibrary(const CQSLibrary&) = delete;
    CQSLibrary& operator=(const CQSLibrary&) = delete;

    int nGetVersion() override { return 7; }
    int nGetSousVersion() override { return 2; }
    int nGetVersionStd() override { return 5; }
    void vReserve1() override {}
    void vReserve2() override {}
    void vReserve3() override {}
    int vLibere() override;
    int nRequete(intptr_t) override { return 0; }
    CXError* pGetErreur() override;
    BOOL bInit() override { return bInitLibrairie(); }
    void vTerm() override { vTermLibrairie(); }
    BOOL bSetParametre(int nType, intptr_t nValeur) override;
    stCONTEXTEAPPEL* pSetContexteAppel(stCONTEXTEAPPEL* pstContexte) override;
    int nAppelleCrochet1(stCONTEXTEAPPEL* pstContexte) override;
    BOOL bAppelleCrochet2(stCONTEXTEAPPEL* pstContexte) override;
    void vAppelleCrochet3(intptr_t nMot) override { vCrochet3(nMot); }
    void vReserve4() override {}
    void vReserve5() override {}
    ~CQSLibrary() override;
    BOOL bInitLibrairie() override { return TRUE; }
    void vTermLibrairie() override {}
    int nCrochet1(intptr_t) override { return 0; }
    void vCrochet2(intptr_t, intptr_t) override {}
    void vCrochet3(intptr_t) override {}

    stCONTEXTEAPPEL* pGetContexteAppel() const { return m_pstContexte; }
    DWORD dwGetThreadProprietaire() const { return m_dwThreadProprietaire; }
    DWORD dwGetThreadAppel() const { return m_dwThreadAppel; }
    // What the current call context's object answers; 0 without a context.
    int nGetModeTexte() const;
    int nGetFlagContexte() const;

protected:
    stCONTEXTEAPPEL* m_pstContexte = nullptr;
    _CXErrorModule5* m_pclErreur = nullptr; // one reference held by the library
    DWORD m_dwThreadProprietaire = 0;
    DWORD m_dwThreadAppel = 0;
};

// This module's library object.
class CRTF final : public CQSLibrary {
public:
    void vTermLibrairie() override;

    // The code page in which a text argument's bytes are read: the character set's (-1: the
    // runtime's current one), or UTF-8 for a wide string when the set was -1 and the text
    // mode is neither 1 nor 2. The second code page, when asked for, is -1 (UTF-8 likewise).
    virtual int nGetCodePageTexte(const stVALEURVM* pstValeur, int nCharset, int* pnCodePage, int* pnCodePage2);

    // The six conversions behind the language functions (module/conversions.cpp). Each
    // answers its result, empty when nothing could be converted; a raised error stays in the
    // error object.
    CXYStringW sRTFVersHTML(const char16_t* pszRTF, int nOption);
    CXYStringW sTexteVersHTML(const char16_t* pszTexte, int nCharset);
    CXYStringW sHTMLVersTexte(const stVALEURVM* pstValeur, int nCharset, int nFlag);
    CXYStringA sHTMLVersRTF(const stVALEURVM* pstValeur, int nCharset);
    CXYStringA sTexteVersRTF(const char16_t* pszTexte);
    CAny sRTFVersTexte(const char16_t* pszRTF);

    // The HTML of a value parsed with that code page; null when the value holds nothing to
    // parse, or when parsing failed (error 50001 raised). The caller deletes the parser.
    CAnalyseurHTML* pAnalyseHTML(const stVALEURVM* pstValeur, int nCodePage);
    // The same over bytes of that code page.
    CAnalyseurHTML* pAnalyseOctetsHTML(const char* pOctets, int nOctets, int nCodePage);
    // The bytes of a value: a wide string (16) converted into *psTampon in the code page, an
    // 8-bit string (19) as it is, both only when not empty; a binary buffer (28) whenever its
    // block exists, even empty. False for any other value.
    bool bGetOctetsValeur(const stVALEURVM* pstValeur, const char** ppOctets, int* pnOctets, CXYStringA* psTampon,
                          int nCodePage);
};

// The descriptor's factory (and pQueryProxy 60): a new CRTF, or null when it cannot be made.
IQSLibrary* pCreeLibrairie();

// The calling thread's id, as recorded by the library object.
DWORD dwThreadCourant();
