/*
 * Builds, copies, moves and clears an error record that owns its texts, its typed parameters and
 * its nested errors. Raising an error resets the record, looks the identifier up in the module's
 * table, formats the row's message in front of the message text and sets the state last. Texts go
 * through helpers that take the address of a field, so they can replace or null the pointer
 * itself. Parameters are stored by family, and that family decides how a value is read, copied and
 * released. vEfface drops pointers without freeing them, while vReinitialise frees first and then
 * calls it.
 */
#include "foundation/xerror.h"

#include <cstring>
#include <new>

#include "foundation/heap.h"
#include "foundation/messages.h"
#include "foundation/texte.h"
#include "foundation/tstring.h"
#include "platform/win/syserror.h"

namespace {

constexpr const char16_t* kCRLF = u"\r\n";

// Parameter families by type code.
enum class eFamille { Jamais, Texte, Mot, DeuxMots, Objet, Interface, Pointeur };

// Decides who owns a parameter's value. Adding, copying and releasing all ask this function, so
// moving a code to another family changes all three at once: type 12 is read as two 32-bit words,
// type 29 is kept as a bare pointer.
eFamille eFamilleDe(DWORD nType) {
    switch (nType) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11:
    case 13: case 14: case 18: case 19: case 20: case 22: case 23: case 24: case 25: case 26:
    case 27: case 28: case 31: case 32: case 33: case 39: case 40:
        return eFamille::Texte;
    case 15: case 16: case 17: case 30: case 37: case 41: case 42: case 44:
        return eFamille::Mot;
    case 12: case 36:
        return eFamille::DeuxMots;
    case 21:
        return eFamille::Objet;
    case 38: case 43:
        return eFamille::Interface;
    case 29:
        return eFamille::Pointeur;
    default: // 34, 35 and unknown codes are never stored
        return eFamille::Jamais;
    }
}

// Must stay the code that eFamilleDe maps to Objet: vDeplaceDe tests this number, while
// vCopieParametre tests the family.
constexpr DWORD kTypeObjetModule = 21;

// Copies the terminator too. The block belongs to the caller and goes back through vLibereTas;
// null means the allocation was refused.
char16_t* pDuplique(const char16_t* psz) {
    size_t n = size_t(nLongueurW(psz));
    auto* p = static_cast<char16_t*>(pAlloueTas((n + 1) * sizeof(char16_t)));
    if (p != nullptr) std::memcpy(p, psz, (n + 1) * sizeof(char16_t));
    return p;
}

// True when p points into the text held by the field.
bool bDansChamp(const char16_t* pChamp, const char16_t* p) {
    if (pChamp == nullptr || p == nullptr) return false;
    // Compared as integers because ordering pointers from unrelated blocks has no defined result.
    // The end is inclusive, so the terminator counts as inside: "abc" at address 1000 covers 1000
    // to 1006.
    auto a = reinterpret_cast<uintptr_t>(p), d = reinterpret_cast<uintptr_t>(pChamp);
    return a >= d && a <= d + size_t(nLongueurW(pChamp)) * sizeof(char16_t);
}

} // namespace

// vEfface overwrites pointers without freeing them, which fits here because nothing is owned yet.
CXError::CXError(LONG nModule)
    : m_pszMessage(nullptr), m_pszDetail(nullptr), m_pszTexte3(nullptr), m_pszFichier(nullptr),
      m_pszVersion(nullptr), m_pszTexteSysteme(nullptr), m_pszTexte6(nullptr), m_ptabImbriquees(nullptr),
      m_pszTexte7(nullptr), m_nModule(nModule) {
    vEfface();
}

// Delegates first, so the transfer starts from a valid empty error that already has its own module
// number; that number decides whether a type 21 parameter comes along. The source isn't const
// because a move empties it.
CXError::CXError(LONG nModule, CXError& clSource, bool bDeplace) : CXError(nModule) {
    if (bDeplace) vDeplaceDe(clSource);
    else vCopieDe(clSource);
}

CXError::~CXError() { vReinitialise(); }

// Gives the address of a text field so that loops can free, replace or steal it. Valid indexes are
// 0 to 7; a new text field needs an entry here and a higher bound in each loop that counts to 8.
char16_t** CXError::tabTextes(int i) {
    char16_t** tab[] = {&m_pszMessage, &m_pszDetail,      &m_pszTexte3, &m_pszFichier,
                        &m_pszVersion, &m_pszTexteSysteme, &m_pszTexte6, &m_pszTexte7};
    return i < 8 ? tab[i] : nullptr;
}

// ---------------------------------------------------------------------------------------
// Text operations. A refused allocation leaves the field null and answers null.

char16_t* CXError::pCopieChaine(char16_t** ppszChamp, const char16_t* psz) {
    *ppszChamp = psz != nullptr ? pDuplique(psz) : nullptr;
    // The previous pointer was overwritten without being freed, so the callers here come only when
    // the field is null.
    return *ppszChamp;
}

// Sizes the block to exactly nCaracteres units plus a terminator: 5 characters take 12 bytes.
// Existing text is kept up to that length. On refusal the old block is freed as well, so callers
// must test the field again afterwards.
void CXError::vReserveChaine(char16_t** ppszChamp, int nCaracteres) {
    if (nCaracteres < 0) nCaracteres = 0;
    bool bNeuf = *ppszChamp == nullptr;
    size_t nOctets = (size_t(nCaracteres) + 1) * sizeof(char16_t);
    void* p = bNeuf ? pAlloueTas(nOctets) : pRealloueTas(*ppszChamp, nOctets);
    if (p == nullptr) {
        vLibereChaine(ppszChamp);
        return;
    }
    *ppszChamp = static_cast<char16_t*>(p);
    // A new block has undefined content; a zero in the first unit makes it an empty text that can
    // be measured.
    if (bNeuf) (*ppszChamp)[0] = 0;
    (*ppszChamp)[nCaracteres] = 0;
}

char16_t* CXError::pAffecteChaine(char16_t** ppszChamp, const char16_t* psz) {
    // Assigning a field to itself must stop here, before any path that frees or resizes the block
    // being read. Null onto null ends here too.
    if (*ppszChamp == psz) return psz == nullptr ? nullptr : *ppszChamp;
    if (psz == nullptr) {
        vLibereChaine(ppszChamp);
        return nullptr;
    }
    if (*ppszChamp == nullptr) return pCopieChaine(ppszChamp, psz);
    if (bDansChamp(*ppszChamp, psz)) {
        // A tail of the field's own text: copied before the field changes.
        char16_t* p = pDuplique(psz);
        // Freed only once the copy exists, since psz points into this block. If the copy was
        // refused, the field ends up null.
        vLibereChaine(ppszChamp);
        *ppszChamp = p;
        return p;
    }
    int n = nLongueurW(psz);
    vReserveChaine(ppszChamp, n);
    if (*ppszChamp == nullptr) return nullptr;
    std::memcpy(*ppszChamp, psz, (size_t(n) + 1) * sizeof(char16_t));
    return *ppszChamp;
}

// Returns the field's current pointer, which may be null, when there is nothing to add. Otherwise
// the result replaces any pointer the caller held, since the block can move.
char16_t* CXError::pAjouteChaine(char16_t** ppszChamp, const char16_t* psz) {
    if (psz == nullptr || psz[0] == 0) return *ppszChamp;
    if (*ppszChamp == nullptr) return pCopieChaine(ppszChamp, psz);
    int nAvant = nLongueurW(*ppszChamp);
    int n = nLongueurW(psz);
    // The field's own text moves with its block: found again by its offset.
    int64_t nDecalage = bDansChamp(*ppszChamp, psz) ? psz - *ppszChamp : -1;
    vReserveChaine(ppszChamp, nAvant + n);
    if (*ppszChamp == nullptr) return nullptr;
    // After the reallocation psz may point at freed memory, so it is rebuilt from the offset. With
    // "abc" and psz at "bc", the offset is 1, n is 2, the room is 5 and the result is "abcbc".
    if (nDecalage >= 0) psz = *ppszChamp + nDecalage;
    std::memmove(*ppszChamp + nAvant, psz, size_t(n) * sizeof(char16_t));
    (*ppszChamp)[nAvant + n] = 0;
    return *ppszChamp;
}

void CXError::vLibereChaine(char16_t** ppszChamp) {
    vLibereTas(*ppszChamp);
    *ppszChamp = nullptr;
}

// Puts psz and a line break in front of the existing text, so the latest heading reads first: "B"
// before "A" gives "B\r\nA", 5 units with the terminator. An empty field just takes psz, with no
// line break.
void CXError::vPrefixeTexte(char16_t** ppszChamp, const char16_t* psz) {
    if (psz == nullptr || psz[0] == 0) return;
    if (*ppszChamp == nullptr || (*ppszChamp)[0] == 0) {
        pAffecteChaine(ppszChamp, psz);
        return;
    }
    int n = nLongueurW(psz), nAvant = nLongueurW(*ppszChamp);
    auto* p = static_cast<char16_t*>(pAlloueTas((size_t(n) + 2 + nAvant + 1) * sizeof(char16_t)));
    if (p == nullptr) {
        vLibereChaine(ppszChamp);
        return;
    }
    std::memcpy(p, psz, size_t(n) * sizeof(char16_t));
    p[n] = u'\r';
    p[n + 1] = u'\n';
    std::memcpy(p + n + 2, *ppszChamp, (size_t(nAvant) + 1) * sizeof(char16_t));
    // The old block goes only after both parts are copied, so psz may lie inside it.
    vLibereTas(*ppszChamp);
    *ppszChamp = p;
}

// ---------------------------------------------------------------------------------------
// Nested errors and copies.

void CXError::vAjouteErreurImbriquee(CXError* pclSource, bool bDeplace, bool bSilencieux) {
    if (pclSource == nullptr) return;
    // The nested error is built with this error's module number, not the source's, so a type 21
    // parameter from another module is dropped on the way in.
    auto* pclImbriquee = new (std::nothrow) CXError(m_nModule, *pclSource, bDeplace);
    if (pclImbriquee == nullptr) return;
    if (m_ptabImbriquees == nullptr) m_ptabImbriquees = new (std::nothrow) CTTableau<CXError*>(10);
    int nAvant = m_ptabImbriquees != nullptr ? m_ptabImbriquees->nGetNombre() : 0;
    if (m_ptabImbriquees != nullptr) m_ptabImbriquees->vAjoute(pclImbriquee);
    // A refused append shows only as an unchanged count. The new error then has no owner and must
    // be deleted here.
    if (m_ptabImbriquees == nullptr || m_ptabImbriquees->nGetNombre() == nAvant) {
        delete pclImbriquee;
        return;
    }
    // Only the first nested error adds its message to this one's text; later ones are just stored.
    // bSilencieux turns this off for copies, whose message text has already been copied whole.
    if (!bSilencieux && m_ptabImbriquees->nGetNombre() == 1 && pclImbriquee->pszGetMessage()[0] != 0) {
        if (m_pszMessage != nullptr && m_pszMessage[0] != 0) pAjouteChaine(&m_pszMessage, kCRLF);
        pAjouteChaine(&m_pszMessage, pclImbriquee->pszGetMessage());
    }
}

// The member is cleared before the deletions, so this error never shows a list whose entries are
// being destroyed. The array holds plain pointers, so each error is deleted before the array.
void CXError::vSupprimeErreursImbriquees() {
    CTTableau<CXError*>* ptab = m_ptabImbriquees;
    m_ptabImbriquees = nullptr;
    if (ptab == nullptr) return;
    for (CXError* p : *ptab) delete p;
    delete ptab;
}

CXError* CXError::pGetImbriquee(int i) const {
    if (m_ptabImbriquees == nullptr) return nullptr;
    CXError* const* pp = m_ptabImbriquees->pGet(i);
    return pp != nullptr ? *pp : nullptr;
}

void CXError::vCopieTextes(const CXError& clAutre) {
    // The cast is there only because tabTextes isn't const; the other error is just read.
    auto& autre = const_cast<CXError&>(clAutre);
    for (int i = 0; i < 8; i++) {
        const char16_t* psz = *autre.tabTextes(i);
        // Null and empty texts both become null here, so a copy never holds an allocated empty
        // string from its source.
        if (psz == nullptr || psz[0] == 0) vLibereChaine(tabTextes(i));
        else pAffecteChaine(tabTextes(i), psz);
    }
}

// Plain values only. m_nModule is left out on purpose of the rule that an error keeps its own
// module through copies and moves.
void CXError::vCopieValeurs(const CXError& clAutre) {
    m_nEtat = clAutre.m_nEtat;
    m_nIdentifiant = clAutre.m_nIdentifiant;
    m_nCode = clAutre.m_nCode;
    m_nErreurSysteme = clAutre.m_nErreurSysteme;
    m_nOctet = clAutre.m_nOctet;
    m_nMot1 = clAutre.m_nMot1;
    m_nMot2 = clAutre.m_nMot2;
    m_nMot125 = clAutre.m_nMot125;
}

void CXError::vCopieDe(const CXError& clAutre) {
    // Copying onto itself would empty the message list below before reading it.
    if (&clAutre == this) return;
    vCopieValeurs(clAutre);
    vCopieTextes(clAutre);

    m_tabMessages.vRetireFin(m_tabMessages.nGetNombre());
    for (unsigned n : clAutre.m_tabMessages) m_tabMessages.vAjoute(n);

    // Parameters are replaced, whereas nested errors already held here stay and the copies are
    // appended after them.
    vVideParametres();
    bool bMemeModule = clAutre.m_nModule == m_nModule;
    for (const _stERRORINFO& st : clAutre.m_tabParametres) vCopieParametre(st, bMemeModule);

    // The count first: the other may hold this error among its nested ones.
    int n = clAutre.nNombreImbriquees();
    for (int i = 0; i < n; i++) vAjouteErreurImbriquee(clAutre.pGetImbriquee(i), false, true);
}

// Takes over the source's blocks and references instead of duplicating them, and leaves the source
// as an empty error that can be used again.
void CXError::vDeplaceDe(CXError& clSource) {
    if (&clSource == this) return;
    // Must come before the transfers: the loop below overwrites the text pointers, and anything
    // still owned would be lost.
    vReinitialise();
    vCopieValeurs(clSource);
    for (int i = 0; i < 8; i++) {
        *tabTextes(i) = *clSource.tabTextes(i);
        *clSource.tabTextes(i) = nullptr;
    }
    m_tabMessages.vTransfere(clSource.m_tabMessages);
    m_tabParametres.vTransfere(clSource.m_tabParametres);
    if (clSource.m_nModule != m_nModule) {
        // Another module's object is not carried over.
        for (int i = m_tabParametres.nGetNombre() - 1; i >= 0; i--) {
            if (m_tabParametres[i].nType != kTypeObjetModule) continue;
            vLibereParametre(m_tabParametres[i]);
            m_tabParametres.vSupprime(i);
        }
    }
    m_ptabImbriquees = clSource.m_ptabImbriquees;
    clSource.m_ptabImbriquees = nullptr;
    // vEfface and not vReinitialise: what the source owned now belongs to this error and must not
    // be freed through the source.
    clSource.vEfface();
}

// ---------------------------------------------------------------------------------------
// State.

void CXError::vEfface() {
    // Forgets without freeing. Call it only when the owned blocks have been released or handed
    // over; otherwise use vReinitialise.
    m_nEtat = kEtatSansErreur;
    m_nIdentifiant = 0;
    for (int i = 0; i < 8; i++) *tabTextes(i) = nullptr;
    m_nOctet = 0;
    m_nCode = 0;
    m_tabMessages.vRetireFin(m_tabMessages.nGetNombre());
    m_tabParametres.vRetireFin(m_tabParametres.nGetNombre());
    m_nErreurSysteme = 0;
    m_nMot1 = 0;
    m_nMot2 = 0;
    m_ptabImbriquees = nullptr;
    m_nMot125 = 0;
}

void CXError::vReinitialise() {
    // Everything owned is freed before vEfface, which would drop the pointers. The module number
    // is the one value that survives a reset.
    for (int i = 0; i < 8; i++) vLibereChaine(tabTextes(i));
    m_tabMessages.vRetireFin(m_tabMessages.nGetNombre());
    vVideParametres();
    vSupprimeErreursImbriquees();
    vEfface();
}

LONG CXError::vSetEtat(LONG nEtat) {
    // An unchanged state returns at once, so asking for kEtatSansErreur on an error already in
    // that state doesn't clear its texts or parameters.
    if (nEtat == m_nEtat) return m_nEtat;
    // Leaving an error state wipes the whole record, not just the state.
    if (nEtat == kEtatSansErreur) vReinitialise();
    else m_nEtat = nEtat;
    return m_nEtat;
}

void CXError::vSetModule(const stDESCRIPTEURMODULE* pstModule, bool bRemplace) {
    if (pstModule == nullptr) return;
    // Without bRemplace the first module named stays. File and version are guarded by the file
    // alone, so the pair always comes from one module.
    if (!bRemplace && m_pszFichier != nullptr) return;
    pAffecteChaine(&m_pszFichier, pstModule->pszFichier);
    pAffecteChaine(&m_pszVersion, pstModule->pszVersion);
}

void CXError::vNouvelleErreur(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, va_list args) {
    // Frees the texts before args are read, so the arguments must not point into this error's own
    // texts.
    vReinitialise();
    vSetErreur(pstModule, nIdentifiant, args);
}

// Doesn't reset: the row's message goes in front of any text already present. vNouvelleErreur is
// the entry that starts from an empty error.
void CXError::vSetErreur(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, va_list args) {
    vSetModule(pstModule, true);
    const stERRORDEF* pstLigne = nullptr;
    if (pstModule != nullptr && pstModule->pstErreurs != nullptr) {
        // Binary search over the half-open range [nBas, nHaut), so the table must be sorted by
        // ascending nIdentifiant. With 10, 20, 30, 40 and a search for 10, the middles are 2, 1,
        // then 0, where it matches. An unsorted table would make existing identifiers look
        // undefined.
        intptr_t nBas = 0, nHaut = pstModule->nNombreErreurs;
        while (nBas < nHaut) {
            intptr_t nMilieu = nBas + (nHaut - nBas) / 2;
            const stERRORDEF& st = pstModule->pstErreurs[nMilieu];
            if (st.nIdentifiant == nIdentifiant) {
                pstLigne = &st;
                break;
            }
            if (st.nIdentifiant < nIdentifiant) nBas = nMilieu + 1;
            else nHaut = nMilieu;
        }
    }
    // An identifier without a row still leaves a visible error: the gravest state used here and a
    // detail line naming it. m_nIdentifiant and m_nCode are not touched.
    if (pstLigne == nullptr) {
        vSetEtat(kEtatErreurGrave);
        vAjouteDetail(u"##(CXError)-Pas de definition d'erreur dans gstErrorDef pour l'identifiant <%u>##",
                      nIdentifiant);
        return;
    }
    m_nIdentifiant = nIdentifiant;
    vAjouteMessageEnTeteV(pstModule, pstLigne->nMessage, args);
    m_nCode = pstLigne->nCode;
    // Set last because a change to kEtatSansErreur resets everything, including the message just
    // added. On a freshly reset error that state is already in force, so the message stays.
    vSetEtat(LONG(pstLigne->nEtat));
}

// ---------------------------------------------------------------------------------------
// Messages and diagnostic lines.

bool CXError::bChargeTexte(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, va_list args, CTString& clTexte) {
    CTString clFormat;
    // Failures are written to the detail text, not to the message, and the false result tells
    // callers to add nothing.
    if (!bChargeMessage(pstModule, nMessage, clFormat)) {
        vAjouteDetail(u"##(CXError)-Ressource <%u> non charg\u00e9e##", nMessage);
        return false;
    }
    va_list copie;
    // Formatting consumes a va_list, so it works on a copy and the caller's list remains usable.
    va_copy(copie, args);
    int n = nFormateMessageW(clFormat.pszGet(), clTexte, copie);
    va_end(copie);
    if (n == 0) {
        // GetLastError is evaluated before vAjouteDetail runs, so the allocations made there can't
        // change the value reported.
        vAjouteDetail(u"##(CXError)-Ressource <%u> vide. LastError = <%u>##", nMessage, GetLastError());
        return false;
    }
    return true;
}

void CXError::vAjouteMessageEnTeteV(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, va_list args) {
    vSetModule(pstModule, false);
    // Recorded before the text is loaded, so the identifier is kept even when loading fails.
    // Inserting at 0 matches the text, which also goes in front.
    m_tabMessages.vInsere(nMessage, 0);
    CTString clTexte;
    if (bChargeTexte(pstModule, nMessage, args, clTexte)) vPrefixeTexte(&m_pszMessage, clTexte.pszGet());
}

void CXError::vAjouteMessageEnTete(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, ...) {
    va_list args;
    va_start(args, nMessage);
    vAjouteMessageEnTeteV(pstModule, nMessage, args);
    va_end(args);
}

void CXError::vAjouteMessageV(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, va_list args) {
    vSetModule(pstModule, false);
    // Counterpart of the heading version: identifier and text both go at the end.
    m_tabMessages.vAjoute(nMessage);
    CTString clTexte;
    if (!bChargeTexte(pstModule, nMessage, args, clTexte)) return;
    // The line break is added only between two texts, so the message never starts with one.
    if (m_pszMessage != nullptr && m_pszMessage[0] != 0) pAjouteChaine(&m_pszMessage, kCRLF);
    pAjouteChaine(&m_pszMessage, clTexte.pszGet());
}

void CXError::vAjouteMessage(const stDESCRIPTEURMODULE* pstModule, DWORD nMessage, ...) {
    va_list args;
    va_start(args, nMessage);
    vAjouteMessageV(pstModule, nMessage, args);
    va_end(args);
}

void CXError::vAjouteDetailV(const char16_t* pszFormat, va_list args) {
    CTString clLigne;
    clLigne.vFormateV(pszFormat, args);
    // The finished line is passed on as plain text, so a '%' that came from an argument isn't
    // interpreted again.
    vAjouteLigneDetail(clLigne.pszGet());
}

void CXError::vAjouteDetail(const char16_t* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    vAjouteDetailV(pszFormat, args);
    va_end(args);
}

void CXError::vAjouteLigneDetail(const char16_t* psz) {
    // Empty lines are dropped, which keeps stray line breaks out of the detail text.
    if (psz == nullptr || psz[0] == 0) return;
    if (m_pszDetail != nullptr && m_pszDetail[0] != 0) pAjouteChaine(&m_pszDetail, kCRLF);
    // psz must not lie inside m_pszDetail, since adding the line break above may move that block.
    pAjouteChaine(&m_pszDetail, psz);
}

void CXError::vSetErreurSysteme(DWORD nCode) {
    m_nErreurSysteme = nCode;
    // Code 0, or a code with no known text, clears the previous system text so it can't remain
    // beside a different code.
    const char16_t* psz = nCode != 0 ? pszTexteErreurSysteme(nCode) : nullptr;
    if (psz != nullptr) pAffecteChaine(&m_pszTexteSysteme, psz);
    else vLibereChaine(&m_pszTexteSysteme);
}

// For a caller that has its own wording. The code is stored even when the text is missing; with
// code 0 the text is ignored.
void CXError::vSetErreurSysteme(DWORD nCode, const char16_t* pszTexte) {
    m_nErreurSysteme = nCode;
    if (nCode != 0 && pszTexte != nullptr && pszTexte[0] != 0) pAffecteChaine(&m_pszTexteSysteme, pszTexte);
    else vLibereChaine(&m_pszTexteSysteme);
}

// ---------------------------------------------------------------------------------------
// Parameters.

const CXError::_stERRORINFO* CXError::pGetParametre(DWORD nType) const {
    // vAjouteParametre replaces an entry of the same type, so the first match is the only one.
    for (const _stERRORINFO& st : m_tabParametres)
        if (st.nType == nType) return &st;
    return nullptr;
}

// What pValeur points to depends on the family: a terminated text, one or two 32-bit words to
// read, or the object itself. A null value is ignored and doesn't remove an existing entry.
void CXError::vAjouteParametre(DWORD nType, const void* pValeur) {
    if (pValeur == nullptr) return;
    eFamille e = eFamilleDe(nType);
    if (e == eFamille::Jamais) return;
    auto* pExistant = const_cast<_stERRORINFO*>(pGetParametre(nType));

    // The new value is complete before the existing entry is touched. A refused text copy
    // therefore leaves the old value in place, and a parameter's own text can be passed back in.
    _stERRORINFO st{nType, 0, 0};
    switch (e) {
    case eFamille::Texte: {
        char16_t* psz = pDuplique(static_cast<const char16_t*>(pValeur));
        if (psz == nullptr) return;
        st.nValeur = reinterpret_cast<intptr_t>(psz);
        break;
    }
    case eFamille::Mot: {
        uint32_t n;
        // memcpy reads exactly four bytes and puts no alignment demand on the caller's pointer.
        std::memcpy(&n, pValeur, sizeof(n));
        st.nValeur = intptr_t(n);
        break;
    }
    case eFamille::DeuxMots: {
        uint32_t tab[2];
        std::memcpy(tab, pValeur, sizeof(tab));
        st.nValeur = intptr_t(tab[0]);
        st.nValeur2 = intptr_t(tab[1]);
        break;
    }
    case eFamille::Objet: {
        auto* p = static_cast<CQXUnknown*>(const_cast<void*>(pValeur));
        // The same object again keeps its one reference.
        if (pExistant != nullptr && pExistant->nValeur == reinterpret_cast<intptr_t>(p)) return;
        p->nAddRef();
        st.nValeur = reinterpret_cast<intptr_t>(p);
        break;
    }
    case eFamille::Interface: {
        auto* p = static_cast<IInterfaceVersionAddRefRelease*>(const_cast<void*>(pValeur));
        // Taken before the old reference is released below, so passing the same interface again
        // never lets its count reach zero in between.
        p->vAddRef();
        st.nValeur = reinterpret_cast<intptr_t>(p);
        break;
    }
    case eFamille::Pointeur:
        // Only the address is kept: nothing is copied, counted or freed, so its target must
        // outlive any use of this parameter.
        st.nValeur = reinterpret_cast<intptr_t>(pValeur);
        break;
    case eFamille::Jamais:
        return;
    }
    if (pExistant != nullptr) {
        // pExistant is still valid because nothing has been added to the array since the search.
        // The old value is released under the same type, then overwritten.
        vLibereParametre(*pExistant);
        *pExistant = st;
        return;
    }
    int nAvant = m_tabParametres.nGetNombre();
    m_tabParametres.vAjoute(st);
    if (m_tabParametres.nGetNombre() == nAvant) vLibereParametre(st); // no room: nothing is kept
}

// Turns a stored value back into the form vAjouteParametre reads. Words are held in the record
// itself, so they need the address of a local: a stored 7 is passed as &n, not as the address 7.
void CXError::vCopieParametre(const _stERRORINFO& st, bool bMemeModule) {
    switch (eFamilleDe(st.nType)) {
    case eFamille::Mot: {
        uint32_t n = uint32_t(st.nValeur);
        vAjouteParametre(st.nType, &n);
        break;
    }
    case eFamille::DeuxMots: {
        uint32_t tab[2] = {uint32_t(st.nValeur), uint32_t(st.nValeur2)};
        vAjouteParametre(st.nType, tab);
        break;
    }
    case eFamille::Objet:
        // An object of another module is skipped, the same rule that vDeplaceDe applies.
        if (bMemeModule) vAjouteParametre(st.nType, reinterpret_cast<const void*>(st.nValeur));
        break;
    default:
        // Texts, interfaces and bare pointers already hold the address to pass. The add duplicates
        // the text or takes a new reference, so the two errors share no ownership.
        vAjouteParametre(st.nType, reinterpret_cast<const void*>(st.nValeur));
        break;
    }
}

void CXError::vLibereParametre(_stERRORINFO& st) {
    switch (eFamilleDe(st.nType)) {
    case eFamille::Texte:
        vLibereTas(reinterpret_cast<char16_t*>(st.nValeur));
        break;
    case eFamille::Objet:
        if (st.nValeur != 0) reinterpret_cast<CQXUnknown*>(st.nValeur)->dwRelease();
        break;
    case eFamille::Interface:
        if (st.nValeur != 0) reinterpret_cast<IInterfaceVersionAddRefRelease*>(st.nValeur)->vRelease();
        break;
    default:
        break;
    }
    // Zeroed so that a second call finds no object or interface to release. The type stays, since
    // the record may be about to be overwritten or removed.
    st.nValeur = 0;
    st.nValeur2 = 0;
}

void CXError::vVideParametres() {
    // Values are released while their records still exist; vRetireFin then drops the records.
    for (int i = m_tabParametres.nGetNombre() - 1; i >= 0; i--) vLibereParametre(m_tabParametres[i]);
    m_tabParametres.vRetireFin(m_tabParametres.nGetNombre());
}

// Accepts a null error, so callers that want no report can pass null. The variable arguments must
// match the message's format, which is loaded at run time, so the compiler can't check them.
void vLeveErreurModule(CXError* pclErreur, const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, ...) {
    if (pclErreur == nullptr) return;
    va_list args;
    va_start(args, nIdentifiant);
    pclErreur->vNouvelleErreur(pstModule, nIdentifiant, args);
    va_end(args);
}
