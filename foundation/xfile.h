// CXFile: the file handle the module holds. It keeps one reference on a stream and
// forwards to it; opened by name without a stream, it makes a CDiskFile itself.
// CXFileEx: the same whose nPrintfW writes 8-bit text in the runtime's ANSI code page.
//
//   CXFile clFichier;                          // no stream yet
//   clFichier.bOuvre(u"a.rtf", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0, nullptr);
//   ...                                        // the CDiskFile closes with the last reference
//   CXFile clMemoire(new CMemoryStream);       // shares the stream with whoever else holds it
//
// Operations that need a stream answer FALSE (or -1, null, 0) without one.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "foundation/xstream.h"

class CXFile {
public:
    static constexpr DWORD kMorceauCopie = 65536;

    CXFile() = default;
    // Holds the stream (one more reference).
    explicit CXFile(IXStream* pFlux);
    CXFile(const CXFile&) = delete;
    CXFile& operator=(const CXFile&) = delete;
    virtual ~CXFile();

    virtual BOOL bOuvre(const char16_t* pszNom, DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags,
                        BOOL* pbCree);
    // Closes the file; the stream stays held (vLibereFlux lets it go).
    virtual BOOL bFerme();
    virtual BOOL bRouvre(DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags);
    virtual BOOL bEcrit(const void* pDonnees, DWORD nOctets, DWORD* pnEcrit);
    virtual BOOL bEcritA(int64_t nPosition, const void* pDonnees, DWORD nOctets, DWORD* pnEcrit);
    virtual BOOL bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu);
    virtual BOOL bLitA(int64_t nPosition, void* pBuffer, DWORD nOctets, DWORD* pnLu);
    virtual BOOL bPositionne(int64_t nDeplacement, DWORD nOrigine);
    virtual int64_t nGetTaille();
    virtual int64_t nVaALaFin();
    virtual BOOL bVideTampons();
    virtual BOOL bSetTaille(int64_t nPosition, DWORD nOrigine);
    virtual BOOL bAgrandit(int64_t nOctets);
    virtual BOOL nPrintfW(const char16_t* pszFormat, ...);
    virtual BOOL nPrintfA(const char* pszFormat, ...);
    virtual BOOL nVPrintfW(const char16_t* pszFormat, va_list args);
    virtual BOOL nVPrintfA(const char* pszFormat, va_list args);
    virtual BOOL bLitLigneW(char16_t* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags);
    virtual BOOL bLitLigneA(char* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags);
    // Copies in 64 KiB pieces into the target file (nOctets < 0: up to the end).
    virtual BOOL bCopieVers(CXFile* pCible, int64_t nOctets);
    virtual BOOL bVerrouille(int64_t nDebut, int64_t nLongueur);
    virtual BOOL bDeverrouille(int64_t nDebut, int64_t nLongueur);
    virtual BOOL bVerrouillePlage(int64_t nDebut, int64_t nLongueur);
    virtual BOOL bDeverrouillePlage(int64_t nDebut, int64_t nLongueur);
    virtual const char16_t* psGetNom();
    virtual int64_t nGetPosition();
    virtual BOOL bEstOuvert();
    virtual CXError* pGetErreur();
    // Releases the stream and forgets it.
    virtual void vLibereFlux();
    // The default stream: a new CDiskFile (count 0), null when none can be made.
    virtual IXStream* pCreeFluxDefaut();
    virtual CXError* pGetObjetErreur();
    // A UTF-16 line, CR, LF and CR LF ending it.
    virtual BOOL bLitLigne(char16_t* pszBuffer, int nCapacite, BOOL* pbCoupe);
    virtual DWORD nGetAcces();

    // Lets the current stream go and holds the new one (null: none).
    void vAttache(IXStream* pFlux);
    IXStream* pGetFlux() const { return m_pFlux; }
    bool bFluxPropre() const { return m_bFluxPropre != 0; }

protected:
    IXStream* m_pFlux = nullptr;
    BOOL m_bFluxPropre = FALSE;
};

class CXFileEx : public CXFile {
public:
    using CXFile::CXFile;
    // The whole formatted text in the runtime's ANSI code page, one write.
    BOOL nPrintfW(const char16_t* pszFormat, ...) override;
};
