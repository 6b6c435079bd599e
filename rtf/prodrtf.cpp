/*
 * Turns the reader's callbacks into RTF text appended to m_sTexte. Control words, symbols and
 * characters arrive one by one and are tested against the state set by vSetEtatLecteur, the range
 * and the depths of the written groups. Colour and font entries fill two maps from source position
 * to style-list index, which nMotControle consults to renumber later references, so the tables
 * must be read before the words that use them. An opening brace is held back until the group's
 * first content shows whether the group is kept.
 */
#include "rtf/prodrtf.h"

#include <cstring>


namespace {

// Codes of the words the re-emitter acts on (rows of the reader's word table).
constexpr int kCodeEnTete = 0;
constexpr int kCodeCouleurs = 1;
constexpr int kCodeRouge = 2;
constexpr int kCodeVert = 3;
constexpr int kCodeBleu = 4;
constexpr int kCodePolices = 5;
constexpr int kCodePolice = 6;
constexpr int kCodeCouleurTexte = 37;
constexpr int kCodeSurlignage = 79;
constexpr int kCodeAutre = 97;

// Entries of one table that join the style list; finding an entry walks the list, so a
// hostile table of many thousands would cost its square. Later entries have no number.
constexpr int kMaxEntreesTable = 4096;

int nCodeMot(const char* psz) {
    static const struct {
        const char* pszMot;
        int nCode;
    } tab[] = {
        {"rtf", kCodeEnTete},          {"viewkind", kCodeEnTete}, {"colortbl", kCodeCouleurs},
        {"red", kCodeRouge},           {"green", kCodeVert},      {"blue", kCodeBleu},
        {"fonttbl", kCodePolices},     {"f", kCodePolice},        {"cf", kCodeCouleurTexte},
        {"highlight", kCodeSurlignage},
    };
    for (const auto& e : tab)
        if (std::strcmp(psz, e.pszMot) == 0) return e.nCode;
    return kCodeAutre;
}

// Words that stand for one character of the text.
bool bCompteCaractere(const char* psz) {
    for (const char* pszMot : {"tab", "par", "emdash", "endash", "cell", "rquote"})
        if (std::strcmp(psz, pszMot) == 0) return true;
    return false;
}

bool bSauteGroupe(const char* psz) {
    return std::strcmp(psz, "stylesheet") == 0 || std::strcmp(psz, "info") == 0 || std::strcmp(psz, "pict") == 0;
}

// Writes one byte as a four-character escape, high half first: 0xE9 gives \'e9.
void vAjouteHexa(std::u16string& s, BYTE b) {
    static const char kHex[] = "0123456789abcdef";
    s += u"\\'";
    s += char16_t(kHex[b >> 4]);
    s += char16_t(kHex[b & 15]);
}

} // namespace

CProdRTF::CProdRTF() { vReinitialise(); }

CProdRTF::~CProdRTF() = default;

// Drops the list, the state and the range as well as the output, so vSetListeStyles and vSetPlage
// must be called after it or their values are lost.
void CProdRTF::vReinitialise() {
    m_sTexte.clear();
    m_pEtat = nullptr;
    m_pListeStyles = nullptr;
    m_tabCouleurs.vLibere();
    m_tabPolices.vLibere();
    m_bSansCouleur = 1;
    m_byRouge = m_byVert = m_byBleu = 0;
    m_tabProfondeursEcrites.vLibere();
    m_nPosition = 0;
    m_nDebutPlage = 0;
    m_bPlage = FALSE;
    m_nLongueurPlage = 0;
}

bool CProdRTF::bDansTable() const {
    return m_pEtat != nullptr &&
           (m_pEtat->nDestination == kDestinationCouleursRTF || m_pEtat->nDestination == kDestinationPolicesRTF);
}

// Records the depth along with the brace, because bFinGroupe decides from these depths whether a
// closing brace is due.
void CProdRTF::vOuvreGroupe() {
    m_sTexte += u'{';
    m_tabProfondeursEcrites.vAjoute(m_pEtat != nullptr ? m_pEtat->nProfondeur : 0);
}

int CProdRTF::bDansPlage() {
    if (m_nPosition < m_nDebutPlage) return 0;
    // The sum is made in 64 bits, since a 32-bit start plus length could wrap. With start 5 and
    // length 3, positions 5, 6 and 7 pass and 8 does not; a negative length keeps nothing.
    return !m_bPlage || int64_t(m_nPosition) < int64_t(m_nDebutPlage) + m_nLongueurPlage;
}

void CProdRTF::vAjouteMot(const char* pszMot) {
    m_sTexte += u'\\';
    for (const char* p = pszMot; *p != 0; p++) m_sTexte += char16_t(BYTE(*p));
}

void CProdRTF::vAjouteNombre(int64_t n) {
    char sz[24];
    int i = int(sizeof sz);
    // Negating in unsigned arithmetic also works for the lowest int64_t, which has no positive
    // counterpart. Digits are then stored from the end of the buffer: -360 puts down 0, 6, 3 and
    // last the sign.
    uint64_t u = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    do {
        sz[--i] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (n < 0) sz[--i] = '-';
    for (; i < int(sizeof sz); i++) m_sTexte += char16_t(sz[i]);
}

LONG CProdRTF::nIndiceDe(const CTTableau<LONG>& tab, int n) {
    const LONG* p = tab.pGet(n);
    return p != nullptr ? *p : -1;
}

int CProdRTF::nMotControle(const char* pszMot, int nParametre, int bAvecParametre) {
    if (pszMot == nullptr) return kMotTraiteRTF;
    // Leaves before vOuvreGroupe, so no depth is recorded for a skipped group and bFinGroupe
    // writes no brace for it.
    if (bSauteGroupe(pszMot)) return kMotSauteGroupeRTF;
    if (m_pEtat == nullptr) return kMotTraiteRTF;
    const int nCode = nCodeMot(pszMot);
    // The destination must be set before the brace test below: bDansTable is then already true for
    // the table's own group, and its brace stays out of the output.
    if (nCode == kCodeCouleurs) m_pEtat->nDestination = kDestinationCouleursRTF;
    else if (nCode == kCodePolices) m_pEtat->nDestination = kDestinationPolicesRTF;
    if (m_pEtat->bGroupeOuvert) {
        // A table is collected, not copied.
        if (bDansTable()) m_pEtat->nMode = kModeCollecteRTF;
        else vOuvreGroupe();
    }
    // \rtf and \viewkind leave only after the brace step, so the group that \rtf opens keeps its
    // braces and loses just the word.
    switch (nCode) {
    case kCodeEnTete: return kMotTraiteRTF;
    // Clearing m_bSansCouleur even for a zero value keeps an explicit black apart from an entry
    // that names no colour.
    case kCodeRouge: m_byRouge = BYTE(nParametre), m_bSansCouleur = 0; return kMotTraiteRTF;
    case kCodeVert: m_byVert = BYTE(nParametre), m_bSansCouleur = 0; return kMotTraiteRTF;
    case kCodeBleu: m_byBleu = BYTE(nParametre), m_bSansCouleur = 0; return kMotTraiteRTF;
    default: break;
    }
    if (bDansTable()) return kMotTraiteRTF;
    const bool bCompte = bCompteCaractere(pszMot);
    // Words that are not characters are also written before the range, so that the formatting in
    // force at its start is carried over. With the range 5 to 7, \b at position 2 is written, \tab
    // there is only counted, and \b at position 8 is dropped.
    const bool bEcrit = bDansPlage() || (!bCompte && m_nPosition < m_nDebutPlage);
    if (bCompte) m_nPosition++;
    if (!bEcrit) return kMotTraiteRTF;
    int64_t nValeur = nParametre;
    if (bAvecParametre) {
        // A number outside its table has no entry to stand for: the word goes.
        if (nCode == kCodePolice) nValeur = nIndiceDe(m_tabPolices, nParametre);
        else if (nCode == kCodeCouleurTexte || nCode == kCodeSurlignage) nValeur = nIndiceDe(m_tabCouleurs, nParametre);
        // Other words may carry a negative number of their own, so \li-360 passes, while a \cf
        // mapped to -1 is dropped.
        if (nValeur < 0 && nCode != kCodeAutre) return kMotTraiteRTF;
    }
    vAjouteMot(pszMot);
    if (bAvecParametre) vAjouteNombre(nValeur);
    // The space ends the control word; without it, a letter or digit that follows would be read as
    // part of it.
    m_sTexte += u' ';
    return kMotTraiteRTF;
}

int CProdRTF::bCaractere(char c) {
    if (c == 0 || bDansTable()) return 1;
    // The brace is written even when the character itself is out of range, so the nesting around
    // the kept text stays whole.
    if (m_pEtat != nullptr && m_pEtat->bGroupeOuvert) vOuvreGroupe();
    const BYTE b = BYTE(c);
    if (bDansPlage()) {
        const bool bHexa = m_pEtat != nullptr && m_pEtat->nDestination == kDestinationHexaRTF &&
                           m_pEtat->nMode == kModeCollecteRTF;
        // A byte that came as an escape is escaped again even when it is ASCII: \'7b written
        // plainly would be a brace and open a group.
        if (bHexa || b > 0x7F) vAjouteHexa(m_sTexte, b);
        else m_sTexte += char16_t(b);
    }
    // Line ends in RTF source are not text, so they do not move the position.
    if (b != '\n' && b != '\r') m_nPosition++;
    return 1;
}

int CProdRTF::bSymboleControle(char c) {
    // Inside a table nothing is written, and no escape may change its destination.
    if (bDansTable()) return 1;
    if (m_pEtat != nullptr && m_pEtat->bGroupeOuvert) vOuvreGroupe();
    // Nothing is written yet: this state makes bCaractere write the whole escape when the byte
    // arrives.
    if (c == '\'') {
        if (m_pEtat != nullptr) {
            m_pEtat->nDestination = kDestinationHexaRTF;
            m_pEtat->nMode = kModeCollecteRTF;
        }
        return 1;
    }
    // A backslash before a byte beyond ASCII or a NUL means nothing in RTF.
    const BYTE b = BYTE(c);
    if (b == 0 || b > 0x7F) return 1;
    m_sTexte += u'\\';
    m_sTexte += char16_t(b);
    return 1;
}

// Closes the written groups down to the depth being left. With depths 1, 2, 3 recorded, leaving
// depth 2 writes two braces and keeps 1; with 1, 2 recorded, leaving depth 3 writes none.
int CProdRTF::bFinGroupe(stETATGROUPERTF*) {
    const LONG nProfondeur = m_pEtat != nullptr ? m_pEtat->nProfondeur : 0;
    // Only a group whose "{" was written gets its "}".
    while (!m_tabProfondeursEcrites.bVide()) {
        const LONG nDerniere = m_tabProfondeursEcrites[m_tabProfondeursEcrites.nGetNombre() - 1];
        if (nDerniere < nProfondeur) break;
        m_sTexte += u'}';
        m_tabProfondeursEcrites.vRetireFin(1);
        if (nDerniere == nProfondeur) break;
    }
    return 1;
}

void CProdRTF::vFermeGroupes() {
    for (int i = m_tabProfondeursEcrites.nGetNombre(); i > 0; i--) m_sTexte += u'}';
    m_tabProfondeursEcrites.vLibere();
}

// Call it once the read is over: closing the groups empties the depth list, so a second call adds
// no brace. The pointer belongs to m_sTexte and holds until that string next changes.
const char16_t* CProdRTF::psGetTexte() {
    vFermeGroupes();
    return m_sTexte.c_str();
}

// Adds an entry even without a list or past the limit, as -1, so that later entries keep their
// position in the map. Red 255, green 128, blue 0 are packed as 0x0080FF, red in the low byte.
void CProdRTF::vFinEntreeCouleur() {
    LONG nIndice = -1;
    if (m_pListeStyles != nullptr && m_tabCouleurs.nGetNombre() < kMaxEntreesTable) {
        CGestCSS clStyle;
        if (!m_bSansCouleur) clStyle.vSetColor(COLORREF(m_byRouge) | COLORREF(m_byVert) << 8 | COLORREF(m_byBleu) << 16);
        nIndice = CGenCSS_RTF::nRechercheOuAjoute(*m_pListeStyles, &clStyle, CGenCSS_RTF::kModeCouleur);
    }
    // The components are cleared so that the next entry does not inherit them.
    m_byRouge = m_byVert = m_byBleu = 0;
    m_bSansCouleur = 1;
    m_tabCouleurs.vAjoute(nIndice);
}

void CProdRTF::vEntreePolice(const char16_t* pszTexte) {
    LONG nIndice = -1;
    if (m_pListeStyles != nullptr && m_tabPolices.nGetNombre() < kMaxEntreesTable) {
        CGestCSS clStyle;
        clStyle.vSetFontFamily(pszTexte != nullptr ? pszTexte : u"");
        nIndice = CGenCSS_RTF::nRechercheOuAjoute(*m_pListeStyles, &clStyle, CGenCSS_RTF::kModeStyle);
    }
    m_tabPolices.vAjoute(nIndice);
}
