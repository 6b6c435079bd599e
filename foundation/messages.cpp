/*
 * Looks up packed message texts by identifier, unpacks them to UTF-16 and fills in their numbered
 * inserts. A lookup searches an index of record offsets, built once, and answers a description
 * that points into the message block; nDepackeMessage turns that description into text.
 * bFormateMessage chains loading and formatting and searches through the module descriptor's
 * lookup function, whereas nCopieTexteMessage and nGetTypeMessage call bChercheMessage directly.
 */
#include "foundation/messages.h"

#include <cstring>
#include <vector>

#include "foundation/heap.h"
#include "foundation/tstring.h"
#include "foundation/xerror.h"
#include "platform/win/codepage.h"

namespace {

// Record layout as read here: total size (2 bytes), identifier (2), flags (1), packed length (2),
// then the packed bytes.
constexpr size_t kEnteteRecord = 7;

// Read byte by byte, low byte first, since a word can sit at an odd offset: bytes 34 12 give
// 0x1234.
WORD nMot(const BYTE* p) { return WORD(p[0] | (p[1] << 8)); }

// Offsets of the records from the start of the block, in order; built on first use (a
// function-local static, so two first lookups at once build it once).
const std::vector<uint32_t>& tabIndex() {
    static const std::vector<uint32_t> tab = [] {
        std::vector<uint32_t> t;
        size_t nDecalage = 0;
        while (nDecalage + 2 <= gnTailleBlocMessages) {
            const BYTE* p = gstBlocMessages + nDecalage;
            size_t nTaille = nMot(p);
            // A zero size closes the block. Stopping here or at a malformed record leaves the
            // records after it out of the index, hence not found.
            if (nTaille == 0) break;
            // A record must hold its header and its packed bytes inside the block.
            if (nTaille < kEnteteRecord || nDecalage + nTaille > gnTailleBlocMessages ||
                kEnteteRecord + nMot(p + 5) > nTaille)
                break;
            t.push_back(uint32_t(nDecalage));
            nDecalage += nTaille;
        }
        return t;
    }();
    return tab;
}

const BYTE* pRecord(uint32_t nDecalage) { return gstBlocMessages + nDecalage; }

// Work buffer of the unpacking: on the stack up to 256 bytes.
class CTamponTravail {
public:
    explicit CTamponTravail(int n) : m_p(n <= 256 ? m_tab : static_cast<BYTE*>(pAlloueTas(size_t(n)))) {}
    CTamponTravail(const CTamponTravail&) = delete;
    CTamponTravail& operator=(const CTamponTravail&) = delete;
    ~CTamponTravail() {
        if (m_p != m_tab) vLibereTas(m_p);
    }
    BYTE* p() const { return m_p; }

private:
    BYTE m_tab[256];
    BYTE* m_p;
};

// Insert types of the message formatter.
enum class eInsert : uint8_t { Aucun, TexteW, TexteA, Entier, NonSigne, Hexa, HexaMaj, Caractere };

eInsert eTypeInsert(const char16_t* p, int n) {
    // Only one-letter types are known, so a width such as !04x! is refused and nFormateMessageW
    // answers 0 for the whole text.
    if (n != 1) return eInsert::Aucun;
    switch (p[0]) {
    case u's': return eInsert::TexteW;
    case u'S': return eInsert::TexteA;
    case u'd':
    case u'i': return eInsert::Entier;
    case u'u': return eInsert::NonSigne;
    case u'x': return eInsert::Hexa;
    case u'X': return eInsert::HexaMaj;
    case u'c': return eInsert::Caractere;
    default: return eInsert::Aucun;
    }
}

// Aucun counts as a pointer because of gaps: in a text using only %1 and %3, argument 2 is still
// stepped over, as a pointer.
bool bPointeur(eInsert e) { return e == eInsert::TexteW || e == eInsert::TexteA || e == eInsert::Aucun; }

constexpr int kMaxInserts = 99;

// One insert at p ("%" already passed): its number and the length of its text; the type
// between '!' when there is one. False for a malformed type.
bool bLitInsert(const char16_t* p, int& nNumero, int& nLongueur, eInsert& eType) {
    int i = 0;
    // The callers have checked that the first character is 1 to 9. At most two digits are taken,
    // so 123 is insert 12 followed by a literal 3.
    nNumero = p[i++] - u'0';
    if (p[i] >= u'0' && p[i] <= u'9') nNumero = nNumero * 10 + (p[i++] - u'0');
    eType = eInsert::TexteW;
    if (p[i] == u'!') {
        int nDebut = ++i;
        while (p[i] != 0 && p[i] != u'!') i++;
        if (p[i] != u'!') return false;
        eType = eTypeInsert(p + nDebut, i - nDebut);
        if (eType == eInsert::Aucun) return false;
        i++;
    }
    nLongueur = i;
    return true;
}

} // namespace

bool bChercheMessage(stINFOMESSAGE* pstInfo) {
    if (pstInfo == nullptr) return false;
    pstInfo->pOctets = nullptr;
    pstInfo->nLongueur = 0;
    pstInfo->nTailleCaractere = 0;
    pstInfo->nType = -1;
    const std::vector<uint32_t>& tab = tabIndex();
    // Only the low 16 bits are searched: 0x80010005 finds the record with identifier 5.
    WORD nCherche = WORD(pstInfo->nIdentifiant);
    // The first record (the start marker) is never searched.
    size_t nBas = 1, nHaut = tab.size();
    // Halving the range works only if the block lists its records by ascending identifier. With an
    // empty index nBas starts above nHaut and the loop is skipped.
    while (nBas < nHaut) {
        size_t nMilieu = nBas + (nHaut - nBas) / 2;
        const BYTE* p = pRecord(tab[nMilieu]);
        WORD nId = nMot(p + 2);
        if (nId == nCherche) {
            pstInfo->pOctets = p + kEnteteRecord;
            pstInfo->nLongueur = nMot(p + 5);
            pstInfo->nTailleCaractere = (p[4] & kFlagUTF16) != 0 ? 2 : 1;
            pstInfo->nType = p[4] & kFlagTypeMessage;
            return true;
        }
        if (nId < nCherche) nBas = nMilieu + 1;
        else nHaut = nMilieu;
    }
    return false;
}

int nDepackeMessage(char16_t* pszTampon, int* pnTaille, const stINFOMESSAGE* pstInfo) {
    // On entry *pnTaille is the room in UTF-16 units, terminator included; on return the units
    // written without it, or -1 on failure.
    int nCapacite = *pnTaille;
    *pnTaille = -1;
    if (pstInfo == nullptr || (pstInfo->pOctets == nullptr && pstInfo->nLongueur != 0) || pstInfo->nLongueur > 0xFFFF)
        return kDepackeInvalide;
    if (pstInfo->nTailleCaractere != 1 && pstInfo->nTailleCaractere != 2) return kDepackeInvalide;
    int nPacke = int(pstInfo->nLongueur);
    // 100 packed bytes get 152 bytes of work room; up to 169 packed bytes (255 of room) the buffer
    // stays on the stack.
    int nTravail = int(1.5 * nPacke) + 2;
    CTamponTravail clTravail(nTravail);
    if (clTravail.p() == nullptr) return kDepackeInvalide;
    int nProduit = nTravail;
    int r = nDepackeOctets(pstInfo->pOctets, nPacke, clTravail.p(), &nProduit);
    if (r != kDepackeOk && r != kDepackeCoupe) return r;
    int nOctets = r == kDepackeOk ? nProduit : nTravail - 1;
    const BYTE* pOctets = clTravail.p();

    if (nCapacite <= 0) {
        *pnTaille = 0;
        return kDepackeCoupe;
    }
    int nEcrits = 0;
    if (pstInfo->nTailleCaractere == 2) {
        int nUnites = nOctets / 2;
        // One unit is kept for the terminator: with room for 10, a text of 12 units gives 9 and
        // kDepackeCoupe, and one of 9 just fits.
        nEcrits = nUnites < nCapacite - 1 ? nUnites : nCapacite - 1;
        for (int i = 0; i < nEcrits; i++) pszTampon[i] = char16_t(pOctets[2 * i] | (pOctets[2 * i + 1] << 8));
        if (nUnites >= nCapacite) r = kDepackeCoupe;
    } else if (nOctets > 0) {
        const char* psz = reinterpret_cast<const char*>(pOctets);
        // The length is asked for first, since MultiByteToWideChar fails on a buffer that is too
        // small instead of filling part of it.
        int nUnites = MultiByteToWideChar(CP_UTF8, 0, psz, nOctets, nullptr, 0);
        if (nUnites < nCapacite) {
            nEcrits = MultiByteToWideChar(CP_UTF8, 0, psz, nOctets, pszTampon, nCapacite);
        } else {
            // Converted aside, then cut to the room.
            auto* pTout = static_cast<char16_t*>(pAlloueTas(size_t(nUnites) * sizeof(char16_t)));
            if (pTout == nullptr) return kDepackeInvalide;
            MultiByteToWideChar(CP_UTF8, 0, psz, nOctets, pTout, nUnites);
            nEcrits = nCapacite - 1;
            std::memcpy(pszTampon, pTout, size_t(nEcrits) * sizeof(char16_t));
            vLibereTas(pTout);
            r = kDepackeCoupe;
        }
    }
    pszTampon[nEcrits] = 0;
    *pnTaille = nEcrits;
    return r;
}

char16_t* pLitMessagePacke(const stINFOMESSAGE* pstInfo) {
    if (pstInfo == nullptr) return nullptr;
    // UTF-8 never gives more UTF-16 units than bytes, so the room matches the work buffer of
    // nDepackeMessage: 100 packed bytes get 152 units, enough for 151 and the terminator.
    int nTaille = int(1.5 * pstInfo->nLongueur + 2);
    auto* psz = static_cast<char16_t*>(pAlloueTas(size_t(nTaille) * sizeof(char16_t)));
    if (psz == nullptr) return nullptr;
    // A cut text counts as a failure here. On success the caller owns the block and frees it with
    // vLibereTas.
    if (nDepackeMessage(psz, &nTaille, pstInfo) != kDepackeOk) {
        vLibereTas(psz);
        return nullptr;
    }
    return psz;
}

bool bChargeMessage(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, CTString& clSortie) {
    if (pstModule == nullptr || pstModule->pfnChercheMessage == nullptr) return false;
    stINFOMESSAGE stInfo{};
    stInfo.nIdentifiant = nIdentifiant;
    stInfo.nType = -1;
    if (!pstModule->pfnChercheMessage(&stInfo)) return false;
    char16_t* psz = pLitMessagePacke(&stInfo);
    if (psz == nullptr) return false;
    clSortie.vAffecte(psz);
    vLibereTas(psz);
    return true;
}

int nFormateMessageW(const char16_t* pszFormat, CTString& clSortie, va_list args) {
    // Emptied before anything is read, so neither pszFormat nor an argument may point into
    // clSortie's own text.
    clSortie.vVide();
    if (pszFormat == nullptr) return 0;

    // First pass: the type of each numbered insert, so that the arguments are read in order.
    eInsert tabTypes[kMaxInserts + 1] = {};
    int nMax = 0;
    for (const char16_t* p = pszFormat; *p != 0; p++) {
        if (*p != u'%') continue;
        if (p[1] < u'1' || p[1] > u'9') {
            // Skipped as a pair, or the second sign of %%1 would start insert 1. A lone sign at
            // the end isn't, or the loop would step past the terminator.
            if (p[1] != 0) p++;
            continue;
        }
        int nNumero, nLongueur;
        eInsert eType;
        if (!bLitInsert(p + 1, nNumero, nLongueur, eType)) return 0;
        if (tabTypes[nNumero] == eInsert::Aucun) tabTypes[nNumero] = eType;
        if (nNumero > nMax) nMax = nNumero;
        p += nLongueur;
    }
    union uValeur {
        const void* p;
        int32_t n;
    } tabValeurs[kMaxInserts + 1] = {};
    va_list copie;
    // Reading from a copy leaves the caller's va_list where it was.
    va_copy(copie, args);
    for (int i = 1; i <= nMax; i++) {
        if (bPointeur(tabTypes[i])) tabValeurs[i].p = va_arg(copie, const void*);
        else tabValeurs[i].n = va_arg(copie, int32_t);
    }
    va_end(copie);

    // Second pass: the text with its inserts.
    CTString cl;
    for (const char16_t* p = pszFormat; *p != 0;) {
        const char16_t* q = p;
        while (*q != 0 && *q != u'%') q++;
        cl.vAjouteN(p, int(q - p));
        if (*q == 0) break;
        char16_t c = q[1];
        if (c == 0) {
            cl.vAjouteCaractere(u'%');
            break;
        }
        if (c == u'0') break;
        // %n, %r and %t give line breaks and a tab; any other character stands for itself, so %%
        // gives one percent sign.
        if (c < u'1' || c > u'9') {
            if (c == u'n') cl.vAjoute(u"\r\n");
            else if (c == u'r') cl.vAjouteCaractere(u'\r');
            else if (c == u't') cl.vAjouteCaractere(u'\t');
            else cl.vAjouteCaractere(c);
            p = q + 2;
            continue;
        }
        int nNumero, nLongueur;
        eInsert eType;
        // The result can be ignored: the first pass walked the same inserts and returned on a
        // malformed one.
        bLitInsert(q + 1, nNumero, nLongueur, eType);
        // With 255 as argument 1, %1!d! %1!x! gives 255 ff, while a later plain %1 falls back to
        // the first use's decimal type.
        const uValeur& v = tabValeurs[nNumero];
        // Each use formats with its own type, unless the value was read as the other kind.
        if (bPointeur(eType) != bPointeur(tabTypes[nNumero])) eType = tabTypes[nNumero];
        CTString clInsert;
        switch (eType) {
        case eInsert::TexteW: clInsert.vFormate(u"%s", static_cast<const char16_t*>(v.p)); break;
        case eInsert::TexteA: clInsert.vFormate(u"%S", static_cast<const char*>(v.p)); break;
        case eInsert::Entier: clInsert.vFormate(u"%d", v.n); break;
        case eInsert::NonSigne: clInsert.vFormate(u"%u", uint32_t(v.n)); break;
        case eInsert::Hexa: clInsert.vFormate(u"%x", uint32_t(v.n)); break;
        case eInsert::HexaMaj: clInsert.vFormate(u"%X", uint32_t(v.n)); break;
        case eInsert::Caractere: clInsert.vAffecteCaractere(char16_t(v.n)); break;
        case eInsert::Aucun: break;
        }
        cl.vAjouteChaine(clInsert);
        p = q + 1 + nLongueur;
    }
    clSortie.vTransfere(cl);
    return clSortie.nLongueur();
}

bool bFormateMessage(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, CTString& clSortie, va_list args) {
    CTString clTexte;
    if (!bChargeMessage(pstModule, nIdentifiant, clTexte)) return false;
    // An empty result counts as failure too, as nFormateMessageW answers 0 both for it and for a
    // malformed insert.
    return nFormateMessageW(clTexte.pszGet(), clSortie, args) > 0;
}

int nCopieTexteMessage(stCOMMANDEMESSAGE* pstCommande) {
    if (pstCommande == nullptr) return 0;
    // 0 covers an unknown identifier, unreadable bytes and an empty text alike.
    pstCommande->nResultat = 0;
    if (pstCommande->pszTampon == nullptr || pstCommande->nCapacite < 1) return 0;
    stINFOMESSAGE stInfo{};
    stInfo.nIdentifiant = pstCommande->nIdentifiant;
    if (!bChercheMessage(&stInfo)) return 0;
    int n = pstCommande->nCapacite;
    int r = nDepackeMessage(pstCommande->pszTampon, &n, &stInfo);
    if (r == kDepackeOk) pstCommande->nResultat = n;
    else if (r == kDepackeCoupe) pstCommande->nResultat = pstCommande->nCapacite - 1;
    return pstCommande->nResultat;
}

int nGetTypeMessage(DWORD nIdentifiant) {
    stINFOMESSAGE stInfo{};
    stInfo.nIdentifiant = nIdentifiant;
    if (!bChercheMessage(&stInfo)) return -1;
    return stInfo.nType;
}
