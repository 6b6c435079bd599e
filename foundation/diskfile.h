// CDiskFile: the IXStream over a file descriptor, and the file-system helpers.
//
//   CDiskFile* p = new CDiskFile;  p->nAddRef();
//   if (!p->bOuvre(u"out.rtf", GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS, 0, nullptr))
//       p->pGetErreur()->pszGetMessage();   // "Cannot create the file "/.../out.rtf"."
//
// Names are UTF-16 and go to the system as UTF-8; the stored path is the full path
// (platform/win/fichiers.h), inline up to MAX_PATH - 1 units, in a heap string beyond.
// Every operation that reports resets the stream's error object first and records a
// failure there: state 3, the module, the system error (errno) with its text, the
// diagnostic lines, the operation's message with the display name (or the path) as its
// first insert, and that name as the file-name parameter. Reads and writes are retried on
// EINTR and a short write is continued; range locks and the whole-file lock are
// open-file-description locks (advisory, held per opening, not per process).
#pragma once
#include "foundation/xstream.h"
#include "foundation/xystring.h"

// A path: MAX_PATH units inline, or the heap string when it is longer.
struct stCHEMINLONG {
    char16_t szChemin[MAX_PATH] = {};
    CXYString<char16_t> sLong;

    const char16_t* psz() const { return sLong.bVide() ? szChemin : sLong.psz(); }
    bool bLong() const { return !sLong.bVide(); }
};

class CDiskFile : public IXStream {
public:
    // Line buffer of psLitLigneSeparateur: 65,537 units; refills of 65,536 bytes.
    static constexpr int kUnitesLigne = 65537;
    static constexpr DWORD kOctetsRemplissage = 65536;
    static constexpr DWORD kMorceauCopie = 65536;

    // Message identifiers.
    static constexpr DWORD kMsgVidage = 28001;
    static constexpr DWORD kMsgOuvreOuCree = 28002;
    static constexpr DWORD kMsgLecture = 28003;
    static constexpr DWORD kMsgTaille = 28004;
    static constexpr DWORD kMsgPosition = 28005;
    static constexpr DWORD kMsgEcriture = 28008;
    static constexpr DWORD kMsgSuppression = 28123;
    static constexpr DWORD kMsgRepertoire = 28126;
    static constexpr DWORD kMsgAttributs = 28130;
    static constexpr DWORD kMsgOuverture = 28139;
    static constexpr DWORD kMsgCreation = 28140;
    static constexpr DWORD kMsgVerrou = 28145;
    static constexpr DWORD kMsgDeverrou = 28146;
    // The file-name parameter of a failure.
    static constexpr DWORD kParametreFichier = 1;

    CDiskFile();
    ~CDiskFile() override;

    // Share modes have no POSIX counterpart and are ignored. OPEN_ALWAYS tries the file as
    // it exists first and leaves EEXIST as the last error when it was there.
    BOOL bOuvre(const char16_t* pszNom, DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags,
                BOOL* pbCree) override;
    BOOL bFerme() override;
    BOOL bRouvre(DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags) override;
    BOOL bEcrit(const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) override;
    BOOL bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu) override;
    BOOL bPositionne(int64_t nDeplacement, DWORD nOrigine) override;
    int64_t nGetTaille() override;
    int64_t nVaALaFin() override;
    BOOL bVideTampons() override;
    BOOL bSetTaille(int64_t nPosition, DWORD nOrigine) override;
    BOOL bAgrandit(int64_t nOctets) override;
    BOOL bCopieVers(IXStream* pCible, int64_t nOctets) override;
    BOOL bVerrouille(int64_t nDebut, int64_t nLongueur) override;
    BOOL bDeverrouille(int64_t nDebut, int64_t nLongueur) override;
    // Exclusive locks need a descriptor opened for writing (the system refuses otherwise).
    BOOL bVerrouillePlage(int64_t nDebut, int64_t nLongueur) override;
    BOOL bDeverrouillePlage(int64_t nDebut, int64_t nLongueur) override;
    const char16_t* psGetNom() override { return m_stChemin.psz(); }
    int64_t nGetPosition() override { return m_nPosition; }
    BOOL bEstOuvert() override { return m_nFd != -1; }
    BOOL vSetNomAffiche(const char16_t* pszNom) override;
    DWORD nGetAcces() override { return m_dwAcces; }
    BOOL bGetCheminVolume(char16_t* pszSortie, int nCapacite) override;
    // Exclusive: bytes 0 and 1 locked for writing; shared: byte 0 for reading. Waits.
    BOOL bVerrouilleTout(BOOL bVerrouille, BOOL bExclusif) override;
    const char16_t* psLitLigneSeparateur(char16_t* pszBuffer, int nCapacite, CTString* pclLong,
                                         const char16_t* pszSeparateur) override;
    BOOL bSetTailleValide(int64_t nTaille) override;
    CDiskFile* pGetDiskFile() override { return this; }

    // Copies nLongueur bytes from nPosition into a new file (deleted when the copy fails).
    virtual BOOL bExtraitVers(const char16_t* pszCible, int64_t nPosition, int64_t nLongueur);
    // Appends nLongueur bytes of another file, from nPosition, at the end of this one.
    virtual BOOL bAjouteDepuis(const char16_t* pszSource, int64_t nPosition, int64_t nLongueur);

    int nGetDescripteur() const { return m_nFd; }

    // File system. The error object is optional; it receives state 3, the system error,
    // the message with the name and the file-name parameter.
    static BOOL bExiste(const char16_t* pszNom);
    static BOOL bSupprime(const char16_t* pszNom, CXError* pclErreur);
    // The folder and every missing parent; one that exists already counts as created.
    static BOOL bCreeRepertoire(const char16_t* pszChemin, CXError* pclErreur);
    static BOOL bLitAttributs(const char16_t* pszNom, DWORD* pdwAttributs, CXError* pclErreur);
    static BOOL bEstRepertoire(const char16_t* pszNom);
    // The full path's length, or the capacity it needs (terminator counted) when the
    // buffer is too small; 0 on failure.
    static int sCheminComplet(const char16_t* pszNom, int nCapacite, char16_t* pszBuffer);
    static BOOL bEstCheminRelatif(const char16_t* pszChemin);
    static BOOL bEstCheminUNC(const char16_t* pszChemin);
    // DRIVE_FIXED for a folder that exists, DRIVE_NO_ROOT_DIR otherwise.
    static UINT nGetTypeLecteur(const char16_t* pszRacine);
    static void vAjouteSeparateurFin(CTString& clChemin);
    static void vSupprimeSeparateursFin(CTString& clChemin);
    // Folder, base name and ".png" joined.
    static void sNomAvecExtension(CTString& clSortie, const char16_t* pszDossier, const char16_t* pszBase);

private:
    stCHEMINLONG m_stChemin;
    int m_nFd = -1;
    int64_t m_nPosition = 0;
    char16_t* m_pLigne = nullptr; // line buffer of psLitLigneSeparateur
    int m_nLigneCurseur = 0;
    int m_nLigneFin = 0;
    int m_nLigneCapacite = 0;
    int m_nOctetReste = -1; // a byte read without its pair, or -1
    DWORD m_dwAcces = 0;
    char16_t* m_pszNomAffiche = nullptr;

    void vSetChemin(const char16_t* pszNom);
    int nOuvreSysteme(DWORD dwAcces, DWORD dwDisposition, DWORD dwFlags);
    void vReinitialiseErreur();
    const char16_t* pszNomMessage() const {
        return m_pszNomAffiche != nullptr ? m_pszNomAffiche : m_stChemin.psz();
    }
    // The protocol, in two halves around the operation's own diagnostic lines.
    void vDebutEchec(int nErreurSysteme);
    void vFinEchec(DWORD nMessage);
    void vFinEchecVerrou(DWORD nMessage, int64_t nDebut, int64_t nLongueur);
    BOOL bSeek(int64_t nDeplacement, DWORD nOrigine, int64_t* pnResultat);
    BOOL bVerrouSysteme(short nType, int64_t nDebut, int64_t nLongueur, bool bAttend);
    // Reads the next piece of the line buffer after what is kept; false when the read fails.
    bool bRemplitLigne(int nGarde, DWORD* pnUnites);
};
