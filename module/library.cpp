/*
 * Carries the library object's life and the frame around each call from the VM. pCreeLibrairie
 * hands out an object only if its error object exists. pSetContexteAppel installs a call context,
 * from which the text mode and the context flag are answered, and the mode in turn helps choose a
 * text argument's code page. The two hook calls install a context for their own duration and put
 * the earlier one back. The element cache is shared with the parser factory through a global
 * pointer and its lock.
 */
#include "module/library.h"

#include <unistd.h>

#include <mutex>
#include <new>

#include "foundation/texte.h"
#include "foundation/xerror.h"
#include "html/cache_elements.h"
#include "module/load.h"
#include "rtf/charset.h"

DWORD dwThreadCourant() { return DWORD(gettid()); }

CQSLibrary::CQSLibrary() : m_dwThreadProprietaire(dwThreadCourant()) {
    // The allocation can fail without throwing; the error object then stays null, which
    // pCreeLibrairie turns into a null library.
    m_pclErreur = new (std::nothrow) _CXErrorModule5;
    if (m_pclErreur != nullptr) m_pclErreur->nAddRef();
}

CQSLibrary::~CQSLibrary() {
    if (m_pclErreur != nullptr) m_pclErreur->dwRelease();
    m_pclErreur = nullptr;
}

int CQSLibrary::vLibere() {
    delete this;
    return 0;
}

CXError* CQSLibrary::pGetErreur() { return m_pclErreur; }

BOOL CQSLibrary::bSetParametre(int nType, intptr_t nValeur) {
    if (nType != 1) return FALSE;
    m_dwThreadProprietaire = DWORD(nValeur);
    return TRUE;
}

stCONTEXTEAPPEL* CQSLibrary::pSetContexteAppel(stCONTEXTEAPPEL* pstContexte) {
    m_dwThreadAppel = dwThreadCourant();
    stCONTEXTEAPPEL* pstAvant = m_pstContexte;
    m_pstContexte = pstContexte;
    return pstAvant;
}

int CQSLibrary::nAppelleCrochet1(stCONTEXTEAPPEL* pstContexte) {
    // The swap nests: the hook sees its own context, and the one installed before it comes back
    // afterwards.
    stCONTEXTEAPPEL* pstAvant = pSetContexteAppel(pstContexte);
    int n = nCrochet1(pstContexte != nullptr ? pstContexte->nMot2 : 0);
    m_dwThreadAppel = dwThreadCourant();
    m_pstContexte = pstAvant;
    return n;
}

BOOL CQSLibrary::bAppelleCrochet2(stCONTEXTEAPPEL* pstContexte) {
    stCONTEXTEAPPEL* pstAvant = pSetContexteAppel(pstContexte);
    if (pstContexte != nullptr)
        vCrochet2(pstContexte->nMot2, pstContexte->nMot3);
    else
        vCrochet2(0, 0);
    m_dwThreadAppel = dwThreadCourant();
    m_pstContexte = pstAvant;
    // The answer is the error object's state, not a result of the hook, so an error raised earlier
    // and still standing gives FALSE too.
    return m_pclErreur != nullptr && m_pclErreur->nGetEtat() == kEtatSansErreur;
}

int CQSLibrary::nGetModeTexte() const {
    if (m_pstContexte == nullptr || m_pstContexte->pContexte == nullptr) return 0;
    return m_pstContexte->pContexte->nGetModeTexte();
}

int CQSLibrary::nGetFlagContexte() const {
    if (m_pstContexte == nullptr || m_pstContexte->pContexte == nullptr) return 0;
    return m_pstContexte->pContexte->nGetFlagContexte();
}

// The display-element cache is deleted here once display parsers can make it; until then it
// never exists.
void CRTF::vTermLibrairie() {
    // The pointer is cleared under the cache lock, so that a late reference release finds no cache.
    CElementParseurCache* p = nullptr;
    {
        std::unique_lock<std::recursive_mutex> verrou;
        // The exit routine in module/load.cpp deletes this lock and nulls its pointer; with no
        // lock the clearing goes on unlocked.
        if (gpVerrouCacheElements) verrou = std::unique_lock<std::recursive_mutex>(*gpVerrouCacheElements);
        p = gpCacheElements;
        gpCacheElements = nullptr;
    }
    delete p;
}

int CRTF::nGetCodePageTexte(const stVALEURVM* pstValeur, int nCharset, int* pnCodePage, int* pnCodePage2) {
    int nJeu = nCharset == -1 ? nGetLangueCourante() : nCharset;
    int nCodePage = nCodePageFromCharset(nJeu);
    int nCodePage2 = -1;
    if (nCharset == -1 && pstValeur != nullptr && pstValeur->wType == kTypeVMChaineW) {
        // With charset -1, a wide string and mode 0, both outputs are kCodePageUTF8; with mode 1
        // the runtime's code page stays and the second output is -1.
        int nMode = nGetModeTexte();
        if (nMode != 1 && nMode != 2) nCodePage = nCodePage2 = kCodePageUTF8;
    }
    if (pnCodePage != nullptr) *pnCodePage = nCodePage;
    if (pnCodePage2 != nullptr) *pnCodePage2 = nCodePage2;
    return nCodePage;
}

IQSLibrary* pCreeLibrairie() {
    auto* p = new (std::nothrow) CRTF;
    if (p != nullptr && p->pGetErreur() == nullptr) {
        // No error object, no library: the VM reads it after every call.
        p->vLibere();
        return nullptr;
    }
    return p;
}
