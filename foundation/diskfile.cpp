#include "foundation/diskfile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/heap.h"
#include "foundation/texte.h"
#include "foundation/tstring.h"
#include "foundation/xerror.h"

namespace {

constexpr char16_t kDetailHandle[] = u"##(IXStream)-Handle=<%p>##";

void* pHandle(int nFd) { return reinterpret_cast<void*>(intptr_t(nFd)); }

bool bSeparateur(char16_t c) { return c == u'/' || c == u'\\'; }

int nOrigineSysteme(DWORD nOrigine) {
    switch (nOrigine) {
    case FILE_BEGIN: return SEEK_SET;
    case FILE_CURRENT: return SEEK_CUR;
    case FILE_END: return SEEK_END;
    default: return -1;
    }
}

// State 3, the system error and its text, the message with the name, the name as the
// file-name parameter: the failure of a file-system helper.
void vEchecNom(CXError* pclErreur, int nErreur, DWORD nMessage, const char16_t* pszNom) {
    if (pclErreur == nullptr) return;
    pclErreur->vSetEtat(kEtatErreurGrave);
    pclErreur->vSetErreurSysteme(DWORD(nErreur), sTexteErreurSysteme(nErreur).c_str());
    pclErreur->vAjouteMessageEnTete(&gstDescripteurModule, nMessage, pszNom);
    pclErreur->vAjouteParametre(CDiskFile::kParametreFichier, pszNom);
}

// mkdir through the seam, an existing entry counting as made.
bool bMkdir(const std::u16string& s) {
    std::string sSysteme = sNomSysteme(s.c_str());
    if (gstSystemeFichiers.pMkdir(sSysteme.c_str(), 0777) == 0) return true;
    return errno == kErreurDejaExistant;
}

bool bStat(const char16_t* pszNom, struct stat* pEtat) {
    if (pszNom == nullptr || pszNom[0] == 0) {
        errno = ENOENT;
        return false;
    }
    std::string s = sNomSysteme(pszNom);
    return gstSystemeFichiers.pStat(s.c_str(), pEtat) == 0;
}

} // namespace

CDiskFile::CDiskFile() = default;

CDiskFile::~CDiskFile() {
    if (m_nFd != -1) gstSystemeFichiers.pClose(m_nFd);
    vLibereTas(m_pLigne);
    vLibereMemoire(m_pszNomAffiche);
}

// ---------------------------------------------------------------------------------------
// Error protocol.

void CDiskFile::vReinitialiseErreur() {
    if (m_pclErreur != nullptr) m_pclErreur->vSetEtat(kEtatSansErreur);
}

void CDiskFile::vDebutEchec(int nErreurSysteme) {
    if (m_pclErreur == nullptr) return;
    m_pclErreur->vSetEtat(kEtatErreurGrave);
    m_pclErreur->vSetModule(&gstDescripteurModule, true);
    m_pclErreur->vSetErreurSysteme(DWORD(nErreurSysteme),
                                   nErreurSysteme != 0 ? sTexteErreurSysteme(nErreurSysteme).c_str() : nullptr);
    m_pclErreur->vAjouteDetail(kDetailHandle, pHandle(m_nFd));
}

void CDiskFile::vFinEchec(DWORD nMessage) {
    if (m_pclErreur == nullptr) return;
    if (nMessage != 0) m_pclErreur->vAjouteMessageEnTete(&gstDescripteurModule, nMessage, pszNomMessage());
    m_pclErreur->vAjouteParametre(kParametreFichier, pszNomMessage());
}

void CDiskFile::vFinEchecVerrou(DWORD nMessage, int64_t nDebut, int64_t nLongueur) {
    if (m_pclErreur == nullptr) return;
    m_pclErreur->vAjouteMessageEnTete(&gstDescripteurModule, nMessage, pszNomMessage(), DWORD(uint64_t(nDebut)),
                                      DWORD(uint64_t(nLongueur)));
    m_pclErreur->vAjouteParametre(kParametreFichier, pszNomMessage());
}

// ---------------------------------------------------------------------------------------
// Opening and closing.

void CDiskFile::vSetChemin(const char16_t* pszNom) {
    // The name may be this path's own text: the full path is computed into a copy first.
    std::u16string sComplet = sCheminCompletSysteme(pszNom);
    if (sComplet.empty()) sComplet = pszNom;
    if (sComplet.size() < size_t(MAX_PATH)) {
        std::memcpy(m_stChemin.szChemin, sComplet.c_str(), (sComplet.size() + 1) * sizeof(char16_t));
        m_stChemin.sLong.vVide();
    } else {
        if (m_stChemin.sLong.nAffecteN(sComplet.c_str(), int(sComplet.size())) != 0) {
            // No room for the long path: none is stored, so the open fails on the empty name.
            m_stChemin.sLong.vVide();
            m_stChemin.szChemin[0] = 0;
            return;
        }
        m_stChemin.szChemin[0] = 0;
    }
}

int CDiskFile::nOuvreSysteme(DWORD dwAcces, DWORD dwDisposition, DWORD dwFlags) {
    int nFlags = O_CLOEXEC;
    const bool bEcriture = (dwAcces & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    const bool bLecture = (dwAcces & (GENERIC_READ | GENERIC_ALL)) != 0;
    nFlags |= bEcriture ? (bLecture ? O_RDWR : O_WRONLY) : O_RDONLY;
    switch (dwDisposition) {
    case CREATE_NEW: nFlags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: nFlags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: nFlags |= O_CREAT; break;
    case TRUNCATE_EXISTING:
        if (!bEcriture) {
            errno = EACCES;
            return -1;
        }
        nFlags |= O_TRUNC;
        break;
    default: errno = EINVAL; return -1;
    }
    if ((dwFlags & FILE_FLAG_WRITE_THROUGH) != 0) nFlags |= O_DSYNC;
    const char16_t* pszNom = m_stChemin.psz();
    if (pszNom[0] == 0) {
        errno = ENOENT;
        return -1;
    }
    std::string sSysteme = sNomSysteme(pszNom);
    int nFd;
    do nFd = gstSystemeFichiers.pOpen(sSysteme.c_str(), nFlags, 0666);
    while (nFd < 0 && errno == kErreurInterrompu);
    if (nFd < 0) return -1;
    // A folder is not a file stream.
    struct stat stEtat;
    if (gstSystemeFichiers.pFstat(nFd, &stEtat) == 0 && S_ISDIR(stEtat.st_mode)) {
        gstSystemeFichiers.pClose(nFd);
        errno = EISDIR;
        return -1;
    }
    return nFd;
}

BOOL CDiskFile::bOuvre(const char16_t* pszNom, DWORD dwAcces, DWORD, DWORD dwDisposition, DWORD dwFlags,
                       BOOL* pbCree) {
    vReinitialiseErreur();
    if (pbCree != nullptr) *pbCree = FALSE;
    if (m_nFd != -1) bFerme(); // a second opening never leaks the first descriptor
    if (pszNom != nullptr && pszNom[0] != 0 && pszNom != m_stChemin.psz()) vSetChemin(pszNom);
    m_dwAcces = dwAcces;
    int nFd;
    if (dwDisposition == OPEN_ALWAYS) {
        nFd = nOuvreSysteme(dwAcces, OPEN_EXISTING, dwFlags);
        if (nFd < 0) {
            nFd = nOuvreSysteme(dwAcces, OPEN_ALWAYS, dwFlags);
            if (nFd >= 0 && pbCree != nullptr) *pbCree = TRUE;
        } else {
            vSetDerniereErreur(kErreurDejaExistant);
        }
    } else {
        nFd = nOuvreSysteme(dwAcces, dwDisposition, dwFlags);
        if (nFd >= 0 && dwDisposition == CREATE_ALWAYS && pbCree != nullptr) *pbCree = TRUE;
    }
    if (nFd < 0) {
        int nErreur = nDerniereErreur();
        vDebutEchec(nErreur);
        DWORD nMessage = dwDisposition == CREATE_ALWAYS   ? kMsgCreation
                         : dwDisposition == OPEN_EXISTING ? kMsgOuverture
                         : dwDisposition == OPEN_ALWAYS   ? kMsgOuvreOuCree
                                                          : 0;
        vFinEchec(nMessage);
        return FALSE;
    }
    m_nFd = nFd;
    m_nPosition = 0;
    m_nLigneCurseur = m_nLigneFin = 0;
    m_nOctetReste = -1;
    return TRUE;
}

BOOL CDiskFile::bFerme() {
    if (m_nFd == -1) return FALSE;
    // The descriptor is gone after close whatever it answers (even EINTR on Linux).
    int nResultat = gstSystemeFichiers.pClose(m_nFd);
    m_nFd = -1;
    m_nPosition = 0;
    m_dwAcces = 0;
    vLibereMemoire(m_pszNomAffiche);
    m_pszNomAffiche = nullptr;
    return nResultat == 0 ? TRUE : FALSE;
}

BOOL CDiskFile::bRouvre(DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags) {
    bFerme();
    return bOuvre(m_stChemin.psz(), dwAcces, dwPartage, dwDisposition, dwFlags, nullptr);
}

// ---------------------------------------------------------------------------------------
// Reading and writing.

BOOL CDiskFile::bEcrit(const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) {
    vReinitialiseErreur();
    if (pnEcrit != nullptr) *pnEcrit = 0;
    if (nOctets == 0) return TRUE;
    const BYTE* p = static_cast<const BYTE*>(pDonnees);
    size_t nFait = 0;
    int nErreur = 0;
    while (nFait < nOctets) {
        ssize_t n = gstSystemeFichiers.pWrite(m_nFd, p + nFait, nOctets - nFait);
        if (n < 0) {
            if (errno == kErreurInterrompu) continue;
            nErreur = errno;
            break;
        }
        if (n == 0) {
            nErreur = ENOSPC;
            break;
        }
        nFait += size_t(n);
    }
    m_nPosition += int64_t(nFait);
    if (pnEcrit != nullptr) *pnEcrit = DWORD(nFait);
    if (nFait == nOctets) return TRUE;
    vDebutEchec(nErreur);
    if (m_pclErreur != nullptr) m_pclErreur->vAjouteDetail(u"##(IXStream)-Access=<%x>##", m_dwAcces);
    vFinEchec(kMsgEcriture);
    return FALSE;
}

BOOL CDiskFile::bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu) {
    vReinitialiseErreur();
    BYTE* p = static_cast<BYTE*>(pBuffer);
    size_t nFait = 0;
    int nErreur = 0;
    bool bEchecSysteme = false;
    while (nFait < nOctets) {
        ssize_t n = gstSystemeFichiers.pRead(m_nFd, p + nFait, nOctets - nFait);
        if (n < 0) {
            if (errno == kErreurInterrompu) continue;
            nErreur = errno;
            bEchecSysteme = true;
            break;
        }
        if (n == 0) break; // end of file
        nFait += size_t(n);
    }
    m_nPosition += int64_t(nFait);
    if (pnLu != nullptr) *pnLu = DWORD(nFait);
    const bool bExact = pnLu == nullptr;
    if (!bEchecSysteme && (!bExact || nFait == nOctets)) return TRUE;
    vDebutEchec(nErreur); // 0 when only the exact count was missed
    if (m_pclErreur != nullptr) {
        m_pclErreur->vAjouteDetail(u"##(IXStream)-bExact=<%d>##", bExact ? 1 : 0);
        m_pclErreur->vAjouteDetail(u"##(IXStream)-A lire=<%u>, lu=<%u>##", nOctets, DWORD(nFait));
    }
    vFinEchec(kMsgLecture);
    return FALSE;
}

BOOL CDiskFile::bSeek(int64_t nDeplacement, DWORD nOrigine, int64_t* pnResultat) {
    int nOrigineSys = nOrigineSysteme(nOrigine);
    if (nOrigineSys < 0) {
        errno = EINVAL;
        return FALSE;
    }
    errno = 0;
    off_t n = gstSystemeFichiers.pLseek(m_nFd, off_t(nDeplacement), nOrigineSys);
    if (n == off_t(-1) && errno != 0) return FALSE;
    *pnResultat = int64_t(n);
    return TRUE;
}

BOOL CDiskFile::bPositionne(int64_t nDeplacement, DWORD nOrigine) {
    vReinitialiseErreur();
    int64_t n;
    if (!bSeek(nDeplacement, nOrigine, &n)) {
        vDebutEchec(nDerniereErreur());
        vFinEchec(kMsgPosition);
        return FALSE;
    }
    m_nPosition = n;
    return TRUE;
}

int64_t CDiskFile::nGetTaille() {
    int64_t nAvant = m_nPosition;
    if (!bPositionne(0, FILE_END)) return -1;
    int64_t nTaille = m_nPosition;
    if (!bPositionne(nAvant, FILE_BEGIN)) return -1;
    return nTaille;
}

int64_t CDiskFile::nVaALaFin() { return bPositionne(0, FILE_END) ? m_nPosition : -1; }

BOOL CDiskFile::bVideTampons() {
    vReinitialiseErreur();
    if (gstSystemeFichiers.pFsync(m_nFd) == 0) return TRUE;
    vDebutEchec(nDerniereErreur());
    vFinEchec(kMsgVidage);
    return FALSE;
}

BOOL CDiskFile::bSetTaille(int64_t nPosition, DWORD nOrigine) {
    vReinitialiseErreur();
    if (nOrigine != 0 && nOrigine != 1) return FALSE;
    if (!bPositionne(nPosition, nOrigine == 0 ? FILE_BEGIN : FILE_END)) return FALSE;
    int nResultat;
    do nResultat = gstSystemeFichiers.pFtruncate(m_nFd, off_t(m_nPosition));
    while (nResultat != 0 && errno == kErreurInterrompu);
    if (nResultat == 0) return TRUE;
    vDebutEchec(nDerniereErreur());
    vFinEchec(kMsgTaille);
    return FALSE;
}

BOOL CDiskFile::bAgrandit(int64_t nOctets) {
    if (nOctets == 0) return TRUE;
    if (nOctets < 0) return FALSE; // moving back from the end would overwrite data
    static const BYTE kZero = 0;
    if (!bPositionne(nOctets - 1, FILE_END)) return FALSE;
    return bEcrit(&kZero, 1, nullptr);
}

BOOL CDiskFile::bSetTailleValide(int64_t nTaille) {
    if (!bSetTaille(nTaille, 0)) return FALSE;
    if (nTaille == 0) return FALSE;
    // No valid-data length to set here: the system fills the gap with zeros.
    static const BYTE kZero = 0;
    return bEcritA(nTaille - 1, &kZero, 1, nullptr);
}

BOOL CDiskFile::bCopieVers(IXStream* pCible, int64_t nOctets) {
    if (pCible == nullptr) return FALSE;
    if (nOctets == 0) return TRUE;
    std::unique_ptr<void, void (*)(void*)> pMorceau(pAlloueTas(kMorceauCopie), vLibereTas);
    if (pMorceau == nullptr) return FALSE;
    return bCopieParMorceaux(*this, *pCible, nOctets, static_cast<BYTE*>(pMorceau.get()), kMorceauCopie);
}

// ---------------------------------------------------------------------------------------
// Locks.

BOOL CDiskFile::bVerrouSysteme(short nType, int64_t nDebut, int64_t nLongueur, bool bAttend) {
    if (nDebut < 0 || nLongueur < 0) {
        errno = EINVAL;
        return FALSE;
    }
    // POSIX reads a length of 0 as "to the end and beyond"; here it locks nothing.
    if (nLongueur == 0) return TRUE;
    struct flock st;
    std::memset(&st, 0, sizeof(st));
    st.l_type = nType;
    st.l_whence = SEEK_SET;
    st.l_start = off_t(nDebut);
    st.l_len = off_t(nLongueur);
    int nResultat;
    do nResultat = gstSystemeFichiers.pFcntlVerrou(m_nFd, bAttend ? F_OFD_SETLKW : F_OFD_SETLK, &st);
    while (nResultat != 0 && errno == kErreurInterrompu);
    return nResultat == 0 ? TRUE : FALSE;
}

BOOL CDiskFile::bVerrouillePlage(int64_t nDebut, int64_t nLongueur) {
    return bVerrouSysteme(F_WRLCK, nDebut, nLongueur, false);
}

BOOL CDiskFile::bDeverrouillePlage(int64_t nDebut, int64_t nLongueur) {
    return bVerrouSysteme(F_UNLCK, nDebut, nLongueur, false);
}

BOOL CDiskFile::bVerrouille(int64_t nDebut, int64_t nLongueur) {
    vReinitialiseErreur();
    if (bVerrouillePlage(nDebut, nLongueur)) return TRUE;
    vDebutEchec(nDerniereErreur());
    vFinEchecVerrou(kMsgVerrou, nDebut, nLongueur);
    return FALSE;
}

BOOL CDiskFile::bDeverrouille(int64_t nDebut, int64_t nLongueur) {
    vReinitialiseErreur();
    if (bDeverrouillePlage(nDebut, nLongueur)) return TRUE;
    vDebutEchec(nDerniereErreur());
    vFinEchecVerrou(kMsgDeverrou, nDebut, nLongueur);
    return FALSE;
}

BOOL CDiskFile::bVerrouilleTout(BOOL bVerrouille, BOOL bExclusif) {
    const int64_t nLongueur = bExclusif ? 2 : 1;
    if (!bVerrouille) {
        bVerrouSysteme(F_UNLCK, 0, nLongueur, false);
        return TRUE;
    }
    if (bVerrouSysteme(bExclusif ? F_WRLCK : F_RDLCK, 0, nLongueur, true)) return TRUE;
    vDebutEchec(nDerniereErreur());
    vFinEchecVerrou(kMsgVerrou, 0, 1);
    return FALSE;
}

// ---------------------------------------------------------------------------------------
// Names.

BOOL CDiskFile::vSetNomAffiche(const char16_t* pszNom) {
    vLibereMemoire(m_pszNomAffiche);
    m_pszNomAffiche = nullptr;
    if (pszNom == nullptr) return TRUE;
    m_pszNomAffiche = pwszDuplique(pszNom);
    return m_pszNomAffiche != nullptr ? TRUE : FALSE;
}

BOOL CDiskFile::bGetCheminVolume(char16_t* pszSortie, int nCapacite) {
    if (pszSortie == nullptr || nCapacite <= 0 || m_nFd == -1) return FALSE;
    if (bEstCheminUNC(m_stChemin.psz())) return FALSE;
    char szLien[64];
    std::snprintf(szLien, sizeof(szLien), "/proc/self/fd/%d", m_nFd);
    std::string s(4096, '\0');
    ssize_t n = gstSystemeFichiers.pReadlink(szLien, s.data(), s.size());
    if (n <= 0 || size_t(n) >= s.size()) return FALSE;
    std::u16string sChemin = sNomModule(s.data(), size_t(n));
    if (sChemin.empty() || sChemin.size() + 1 > size_t(nCapacite)) return FALSE;
    std::memcpy(pszSortie, sChemin.c_str(), (sChemin.size() + 1) * sizeof(char16_t));
    return TRUE;
}

// ---------------------------------------------------------------------------------------
// Lines with a separator.

bool CDiskFile::bRemplitLigne(int nGarde, DWORD* pnUnites) {
    *pnUnites = 0;
    const int nBesoin = nGarde + int(kOctetsRemplissage / 2) + 1;
    if (m_pLigne == nullptr || m_nLigneCapacite < nBesoin) {
        int nCapacite = nBesoin > kUnitesLigne ? nBesoin : kUnitesLigne;
        auto* p = static_cast<char16_t*>(pRealloueTas(m_pLigne, size_t(nCapacite) * sizeof(char16_t)));
        if (p == nullptr) return false;
        m_pLigne = p;
        m_nLigneCapacite = nCapacite;
    }
    BYTE* q = reinterpret_cast<BYTE*>(m_pLigne + nGarde);
    size_t nOctets = 0;
    if (m_nOctetReste >= 0) q[nOctets++] = BYTE(m_nOctetReste);
    DWORD nLu = 0;
    if (!bLit(q + nOctets, kOctetsRemplissage, &nLu)) return false;
    nOctets += nLu;
    m_nOctetReste = (nOctets & 1) != 0 ? q[nOctets - 1] : -1;
    DWORD nUnites = DWORD(nOctets / 2);
    if constexpr (std::endian::native != std::endian::little) {
        for (DWORD i = 0; i < nUnites; i++) {
            char16_t c = m_pLigne[nGarde + int(i)];
            m_pLigne[nGarde + int(i)] = char16_t((c >> 8) | (c << 8));
        }
    }
    m_nLigneFin = nGarde + int(nUnites);
    *pnUnites = nUnites;
    return true;
}

const char16_t* CDiskFile::psLitLigneSeparateur(char16_t* pszBuffer, int nCapacite, CTString* pclLong,
                                                const char16_t* pszSeparateur) {
    if (pszBuffer == nullptr) nCapacite = 0;
    if (nCapacite > 0) pszBuffer[0] = 0;
    if (nCapacite <= 0 && pclLong == nullptr) return nullptr;
    if (pclLong != nullptr) pclLong->vVide();
    const int nSeparateur = pszSeparateur != nullptr ? nLongueurW(pszSeparateur) : 0;
    int nLongueur = 0;     // units in the caller's buffer
    bool bLong = false;    // the line went on in *pclLong
    bool bConsomme = false; // this call took units from the stream

    // Appends n units; false when the caller's buffer is full and there is no long string:
    // *pnPris units were taken and the rest stays for the next call.
    auto bAjoute = [&](const char16_t* p, int n, int* pnPris) {
        *pnPris = n;
        if (n == 0) return true;
        if (!bLong && nLongueur + n <= nCapacite - 1) {
            std::memcpy(pszBuffer + nLongueur, p, size_t(n) * sizeof(char16_t));
            nLongueur += n;
            pszBuffer[nLongueur] = 0;
            return true;
        }
        if (pclLong != nullptr) {
            if (!bLong) {
                pclLong->vCopieN(nCapacite > 0 ? pszBuffer : u"", nLongueur);
                bLong = true;
            }
            pclLong->vAjouteN(p, n);
            return true;
        }
        int nPris = nCapacite - 1 - nLongueur;
        std::memcpy(pszBuffer + nLongueur, p, size_t(nPris) * sizeof(char16_t));
        nLongueur += nPris;
        pszBuffer[nLongueur] = 0;
        *pnPris = nPris;
        return false;
    };
    auto psResultat = [&]() -> const char16_t* { return bLong ? pclLong->pszGet() : pszBuffer; };

    for (;;) {
        if (m_pLigne == nullptr || m_nLigneCurseur >= m_nLigneFin) {
            DWORD n;
            if (!bRemplitLigne(0, &n)) return nullptr;
            m_nLigneCurseur = 0;
            if (n == 0) return bConsomme ? psResultat() : nullptr;
        }
        const char16_t* p = m_pLigne + m_nLigneCurseur;
        const int nDispo = m_nLigneFin - m_nLigneCurseur;
        int nTexte = nDispo; // units before the line end
        int nFin = 0;        // units of the line end, 0 when none was found
        int nGarde = 0;      // units at the end that may begin a line end cut by the refill
        if (nSeparateur == 0) {
            for (int i = 0; i < nDispo; i++) {
                if (p[i] == u'\n') {
                    nTexte = i;
                    nFin = 1;
                    break;
                }
                if (p[i] == u'\r') {
                    nTexte = i;
                    if (i + 1 < nDispo) nFin = p[i + 1] == u'\n' ? 2 : 1;
                    else nGarde = 1;
                    break;
                }
            }
        } else {
            // The buffer may hold NUL units: a bounded search, not a text one.
            size_t nTrouve = std::u16string_view(p, size_t(nDispo)).find(std::u16string_view(pszSeparateur));
            if (nTrouve != std::u16string_view::npos) {
                nTexte = int(nTrouve);
                nFin = nSeparateur;
            } else {
                nGarde = nSeparateur - 1 < nDispo ? nSeparateur - 1 : nDispo;
                nTexte = nDispo - nGarde;
            }
        }
        int nPris;
        bConsomme = true;
        if (!bAjoute(p, nTexte, &nPris)) {
            m_nLigneCurseur += nPris;
            return pszBuffer;
        }
        if (nFin > 0) {
            m_nLigneCurseur += nTexte + nFin;
            return psResultat();
        }
        // The kept units go to the start of the buffer and the next piece follows them.
        std::memmove(m_pLigne, p + nTexte, size_t(nGarde) * sizeof(char16_t));
        m_nLigneCurseur = 0;
        m_nLigneFin = nGarde;
        DWORD n;
        if (!bRemplitLigne(nGarde, &n)) return nullptr;
        if (n == 0) {
            // The end of the stream: a last CR ends the line, a separator's beginning is text.
            m_nLigneCurseur = m_nLigneFin;
            if (nSeparateur != 0 && !bAjoute(m_pLigne, nGarde, &nPris)) m_nLigneCurseur = nPris;
            return psResultat();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Range transfers.

BOOL CDiskFile::bExtraitVers(const char16_t* pszCible, int64_t nPosition, int64_t nLongueur) {
    if (!bPositionne(nPosition, FILE_BEGIN)) return FALSE;
    CTPtr_dwRelease<CDiskFile> pCible(new (std::nothrow) CDiskFile);
    if (!pCible) return FALSE;
    pCible->nAddRef();
    if (!pCible->bOuvre(pszCible, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
                        FILE_FLAG_RANDOM_ACCESS, nullptr))
        return FALSE;
    BOOL b = bCopieVers(pCible.get(), nLongueur);
    if (!b) {
        pCible->bFerme();
        bSupprime(pCible->psGetNom(), nullptr);
    }
    return b;
}

BOOL CDiskFile::bAjouteDepuis(const char16_t* pszSource, int64_t nPosition, int64_t nLongueur) {
    if (nVaALaFin() < 0) return FALSE;
    CTPtr_dwRelease<CDiskFile> pSource(new (std::nothrow) CDiskFile);
    if (!pSource) return FALSE;
    pSource->nAddRef();
    if (!pSource->bOuvre(pszSource, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                         FILE_FLAG_RANDOM_ACCESS, nullptr))
        return FALSE;
    if (!pSource->bPositionne(nPosition, FILE_BEGIN)) return FALSE;
    return pSource->bCopieVers(this, nLongueur);
}

// ---------------------------------------------------------------------------------------
// File system.

BOOL CDiskFile::bExiste(const char16_t* pszNom) {
    struct stat st;
    return bStat(pszNom, &st) ? TRUE : FALSE;
}

BOOL CDiskFile::bSupprime(const char16_t* pszNom, CXError* pclErreur) {
    std::string s = sNomSysteme(pszNom);
    if (!s.empty() && gstSystemeFichiers.pUnlink(s.c_str()) == 0) return TRUE;
    vEchecNom(pclErreur, s.empty() ? ENOENT : errno, kMsgSuppression, pszNom != nullptr ? pszNom : u"");
    return FALSE;
}

BOOL CDiskFile::bCreeRepertoire(const char16_t* pszChemin, CXError* pclErreur) {
    const char16_t* pszNom = pszChemin != nullptr ? pszChemin : u"";
    // The whole path, however long: a cut copy would create the wrong folder.
    std::u16string s = pszNom;
    while (!s.empty() && bSeparateur(s.back())) s.pop_back();
    bool bReussi;
    if (pszNom[0] == 0) {
        errno = ENOENT;
        bReussi = false;
    } else if (s.empty()) {
        bReussi = true; // the root
    } else {
        bReussi = true;
        size_t i = s.find(u'/', s[0] == u'/' ? 1 : 0);
        while (bReussi && i != std::u16string::npos) {
            // Repeated separators give no new prefix.
            if (s[i - 1] != u'/') {
                std::u16string sPrefixe = s.substr(0, i);
                if (!bExiste(sPrefixe.c_str())) bReussi = bMkdir(sPrefixe);
            }
            i = s.find(u'/', i + 1);
        }
        if (bReussi) bReussi = bMkdir(s);
    }
    if (bReussi) return TRUE;
    vEchecNom(pclErreur, errno, kMsgRepertoire, pszNom);
    return FALSE;
}

BOOL CDiskFile::bLitAttributs(const char16_t* pszNom, DWORD* pdwAttributs, CXError* pclErreur) {
    struct stat st;
    if (!bStat(pszNom, &st)) {
        if (pdwAttributs != nullptr) *pdwAttributs = INVALID_FILE_ATTRIBUTES;
        vEchecNom(pclErreur, errno, kMsgAttributs, pszNom != nullptr ? pszNom : u"");
        return FALSE;
    }
    DWORD dw = 0;
    if (S_ISDIR(st.st_mode)) dw |= FILE_ATTRIBUTE_DIRECTORY;
    if ((st.st_mode & 0222) == 0) dw |= FILE_ATTRIBUTE_READONLY;
    if (dw == 0) dw = FILE_ATTRIBUTE_NORMAL;
    if (pdwAttributs != nullptr) *pdwAttributs = dw;
    return TRUE;
}

BOOL CDiskFile::bEstRepertoire(const char16_t* pszNom) {
    DWORD dw;
    return bLitAttributs(pszNom, &dw, nullptr) && (dw & FILE_ATTRIBUTE_DIRECTORY) != 0 ? TRUE : FALSE;
}

int CDiskFile::sCheminComplet(const char16_t* pszNom, int nCapacite, char16_t* pszBuffer) {
    std::u16string s = sCheminCompletSysteme(pszNom);
    if (s.empty() || s.size() >= 0x7FFFFFFF) return 0;
    if (pszBuffer == nullptr || int64_t(s.size()) + 1 > nCapacite) return int(s.size()) + 1;
    std::memcpy(pszBuffer, s.c_str(), (s.size() + 1) * sizeof(char16_t));
    return int(s.size());
}

BOOL CDiskFile::bEstCheminRelatif(const char16_t* pszChemin) {
    if (pszChemin == nullptr || pszChemin[0] == 0) return TRUE;
    if (bSeparateur(pszChemin[0])) return FALSE;
    char16_t c = pszChemin[0];
    if (((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) && pszChemin[1] == u':') return FALSE;
    return pszChemin[nLongueurW(pszChemin) - 1] == u':' ? FALSE : TRUE;
}

BOOL CDiskFile::bEstCheminUNC(const char16_t* pszChemin) {
    if (pszChemin == nullptr || pszChemin[0] != u'\\' || pszChemin[1] != u'\\') return FALSE;
    const char16_t* p = pszChemin + 2;
    while (*p != 0 && *p != u'\\') p++;
    return *p == u'\\' && p > pszChemin + 2 ? TRUE : FALSE;
}

UINT CDiskFile::nGetTypeLecteur(const char16_t* pszRacine) {
    std::u16string s = pszRacine != nullptr ? pszRacine : u"";
    while (!s.empty() && bEstEspaceW(s.back())) s.pop_back();
    if (s.empty()) s = u".";
    if (!bSeparateur(s.back())) s += u'/';
    return bEstRepertoire(s.c_str()) ? DRIVE_FIXED : DRIVE_NO_ROOT_DIR;
}

void CDiskFile::vAjouteSeparateurFin(CTString& clChemin) {
    int n = clChemin.nLongueur();
    if (n > 0 && clChemin.wcCaractere(n - 1) != u'/') clChemin.vAjouteCaractere(u'/');
}

void CDiskFile::vSupprimeSeparateursFin(CTString& clChemin) {
    int n = clChemin.nLongueur();
    while (n > 0 && bSeparateur(clChemin.wcCaractere(n - 1))) n--;
    clChemin.vTronque(n);
}

void CDiskFile::sNomAvecExtension(CTString& clSortie, const char16_t* pszDossier, const char16_t* pszBase) {
    clSortie.vAffecte(pszDossier);
    int n = clSortie.nLongueur();
    if (n > 0 && !bSeparateur(clSortie.wcCaractere(n - 1))) clSortie.vAjouteCaractere(u'/');
    clSortie.vAjoute(pszBase);
    clSortie.vAjoute(u".png");
}
