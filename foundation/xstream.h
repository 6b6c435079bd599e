// IXStream: the module's byte stream (open, close, read, write with 64-bit positions,
// formatted text, line input, copies, locks). Two implementations: CDiskFile
// (foundation/diskfile.h) over a file descriptor, CMemoryStream (foundation/memstream.h).
// Streams are normally used through a CXFile (foundation/xfile.h).
//
//   CMemoryStream* p = new CMemoryStream;             // count 0: the first holder adds one
//   CXFile clFichier(p);                              // holds the stream
//   clFichier.bOuvre(u"", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
//   clFichier.nPrintfA("%d;%s\r\n", 12, "abc");       // the whole text, one write
//   clFichier.bPositionne(0, FILE_BEGIN);
//   char sz[100]; BOOL bCoupe;
//   clFichier.bLitLigneA(sz, 100, &bCoupe, 0);        // "12;abc"
//
// Answers are 1 (true) or 0 (false). Only CDiskFile records failures in its error object;
// the memory stream never touches its own.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "foundation/refcount.h"
#include "foundation/types.h"
#include "platform/win/fichiers.h"

class CXError;
class CTString;
class CDiskFile;

class IXStream : public CQXUnknown {
public:
    // Creates the stream's error object (module 5) and holds one reference on it.
    IXStream();
    ~IXStream() override;

    // The values are those of the Windows file-opening call (platform/win/fichiers.h).
    virtual BOOL bOuvre(const char16_t* pszNom, DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags,
                        BOOL* pbCree) = 0;
    virtual BOOL bFerme() = 0;
    virtual BOOL bRouvre(DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags) = 0;
    // Writes at the position and advances it; *pnEcrit (may be null) receives the count.
    virtual BOOL bEcrit(const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) = 0;
    // Moves to nPosition first when it is not the current position.
    virtual BOOL bEcritA(int64_t nPosition, const void* pDonnees, DWORD nOctets, DWORD* pnEcrit);
    // Without pnLu only an exact read succeeds; with it a read cut by the end succeeds.
    virtual BOOL bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu) = 0;
    virtual BOOL bLitA(int64_t nPosition, void* pBuffer, DWORD nOctets, DWORD* pnLu);
    // Origin FILE_BEGIN, FILE_CURRENT or FILE_END.
    virtual BOOL bPositionne(int64_t nDeplacement, DWORD nOrigine) = 0;
    virtual int64_t nGetTaille() = 0;
    virtual int64_t nVaALaFin() = 0;
    virtual BOOL bVideTampons() = 0;
    // Origin 0 from the start, 1 from the end.
    virtual BOOL bSetTaille(int64_t nPosition, DWORD nOrigine) = 0;
    virtual BOOL bAgrandit(int64_t nOctets) = 0;

    // Formatted writes (foundation/format.h), the whole text in one write; the wide forms
    // write 2 bytes per unit, little-endian, without a byte-order mark. Answer the write's
    // result (1 or 0), not a count; a null format answers 0.
    virtual BOOL nPrintfW(const char16_t* pszFormat, ...);
    virtual BOOL nPrintfA(const char* pszFormat, ...);
    virtual BOOL nVPrintfW(const char16_t* pszFormat, va_list args);
    virtual BOOL nVPrintfA(const char* pszFormat, va_list args);

    // One line without its end, terminated, into a buffer of nCapacite units. Flags bit 0
    // clear: CR, LF and CR LF end a line; set: only CR LF. A line longer than the buffer
    // gives its first nCapacite - 1 units and *pbCoupe = 1 (may be null); the next call
    // goes on with the rest. 0 at the end of the stream or on a failed read.
    virtual BOOL bLitLigneW(char16_t* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags);
    virtual BOOL bLitLigneA(char* pszBuffer, int nCapacite, BOOL* pbCoupe, DWORD dwFlags);

    // Copies nOctets bytes (negative: up to the end) from the position into the target.
    virtual BOOL bCopieVers(IXStream* pCible, int64_t nOctets) = 0;

    virtual BOOL bVerrouille(int64_t nDebut, int64_t nLongueur) = 0;
    virtual BOOL bDeverrouille(int64_t nDebut, int64_t nLongueur) = 0;
    virtual BOOL bVerrouillePlage(int64_t nDebut, int64_t nLongueur) = 0;
    virtual BOOL bDeverrouillePlage(int64_t nDebut, int64_t nLongueur) = 0;

    virtual const char16_t* psGetNom() = 0; // never null
    virtual int64_t nGetPosition() = 0;
    virtual BOOL bEstOuvert() = 0;
    virtual CXError* pGetErreur() { return m_pclErreur; }
    virtual CXError* pGetObjetErreur() { return m_pclErreur; }
    // The name that failure messages show instead of the path (null clears it).
    virtual BOOL vSetNomAffiche(const char16_t* pszNom) = 0;
    virtual DWORD nGetAcces() = 0;
    // The open file's full path into a buffer of nCapacite units.
    virtual BOOL bGetCheminVolume(char16_t* pszSortie, int nCapacite) = 0;
    // Takes (bVerrouille) or gives back the whole-file lock, exclusive or shared.
    virtual BOOL bVerrouilleTout(BOOL bVerrouille, BOOL bExclusif) = 0;
    // The next UTF-16 line: in the buffer while it fits, else in *pclLong (when given).
    // Without a separator CR, LF and CR LF end a line. Null at the end or on failure.
    virtual const char16_t* psLitLigneSeparateur(char16_t* pszBuffer, int nCapacite, CTString* pclLong,
                                                 const char16_t* pszSeparateur) = 0;
    virtual BOOL bSetTailleValide(int64_t nTaille) = 0;
    virtual CDiskFile* pGetDiskFile() { return nullptr; }

protected:
    CXError* m_pclErreur = nullptr;
};

// The copy loop shared by the streams and the file object: pieces of up to nMorceau bytes
// read with a count from the source's position; a piece that goes past the count moves the
// source back over the excess; a short piece ends the copy. nOctets < 0: size - position.
template <class Source, class Cible>
BOOL bCopieParMorceaux(Source& clSource, Cible& clCible, int64_t nOctets, BYTE* pMorceau, DWORD nMorceau) {
    if (nOctets < 0) nOctets = clSource.nGetTaille() - clSource.nGetPosition();
    int64_t nReste = nOctets;
    while (nReste > 0) {
        DWORD nLu = 0;
        if (!clSource.bLit(pMorceau, nMorceau, &nLu)) return FALSE;
        DWORD nGarde = nLu;
        if (int64_t(nLu) > nReste) {
            if (!clSource.bPositionne(nReste - int64_t(nLu), FILE_CURRENT)) return FALSE;
            nGarde = DWORD(nReste);
        }
        if (nGarde > 0 && !clCible.bEcrit(pMorceau, nGarde, nullptr)) return FALSE;
        nReste -= nGarde;
        if (nLu < nMorceau) break;
    }
    return TRUE;
}
