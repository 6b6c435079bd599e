#include "rtf/prodhtml.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string_view>
#include <typeinfo>

#include "foundation/diskfile.h"
#include "foundation/memstream.h"
#include "foundation/texte.h"
#include "platform/win/codepage.h"
#include "platform/win/fichiers.h"
#include "platform/win/muldiv.h"
#include "platform/win/screen.h"
#include "rtf/charset.h"
#include "rtf/clesmotrtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/motclertf.h"

namespace {

constexpr const char16_t* kTabulation = u"&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;";
constexpr const char16_t* kSautLigne = u"<br />";

// Name longest kept from an entry's bytes (names are cut to 33 units anyway).
constexpr size_t kMaxOctetsEntree = 1024;

struct stDEFAUTS {
    char16_t szFace[32] = {0};
    LONG nCharset = 0;
};
stDEFAUTS& gstDefauts() {
    static stDEFAUTS s;
    return s;
}
std::mutex& gVerrouDefauts() {
    static std::mutex m;
    return m;
}

// Size class of a size in half-points: 1 + the first of {7, 10, 12, 14, 18, 24} not below
// the points, 7 past them all.
LONG nClasseTaille(LONG nDemiPoints) {
    static constexpr LONG tab[] = {7, 10, 12, 14, 18, 24};
    const LONG nPoints = nDemiPoints / 2;
    for (int i = 0; i < 6; i++)
        if (tab[i] >= nPoints) return i + 1;
    return 7;
}

// The markup of a text byte other than a blank, CR, LF and NUL: null when the byte is
// written as itself (below 0x80) or as "&#N;" (from 0x80).
const char16_t* pszMarqueOctet(BYTE b) {
    switch (b) {
    case 0x22: return u"&quot;";
    case 0x26: return u"&amp;";
    case 0x3C: return u"&lt;";
    case 0x3E: return u"&gt;";
    case 0x81:
    case 0x99: return u"&trade;";
    case 0x92: return u"&rsquo;";
    case 0xB0: return u"&deg;";
    case 0xE0: return u"&agrave;";
    case 0xE7: return u"&ccedil;";
    case 0xE8: return u"&egrave;";
    case 0xE9: return u"&eacute;";
    case 0xEA: return u"&ecirc;";
    case 0xF9: return u"&ugrave;";
    default: return nullptr;
    }
}

// Bytes of a run written as themselves: ASCII but NUL, CR, LF, the blank and the escaped.
constexpr auto kOctetsSimples = [] {
    struct {
        bool t[256] = {};
    } s;
    for (int b = 1; b < 0x80; b++) s.t[b] = true;
    for (int b : {0x0A, 0x0D, 0x20, 0x22, 0x26, 0x3C, 0x3E}) s.t[b] = false;
    return s;
}();

CTString sFormat(const char16_t* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    CTString s;
    s.vFormateV(pszFormat, args);
    va_end(args);
    return s;
}

} // namespace

// 8-bit text in a code page to UTF-16; Windows-1252 when the code page cannot decode it,
// so that no byte is lost.
std::u16string sDecodeOctetsRTF(int nCodePage, const std::string& s) {
    std::u16string r;
    if (s.empty()) return r;
    const int nOctets = s.size() > 0x7FFFFFFF ? 0x7FFFFFFF : int(s.size());
    int n = MultiByteToWideChar(UINT(nCodePage), 0, s.data(), nOctets, nullptr, 0);
    if (n <= 0) {
        nCodePage = 1252;
        n = MultiByteToWideChar(1252, 0, s.data(), nOctets, nullptr, 0);
    }
    if (n <= 0) return r;
    r.resize(size_t(n));
    n = MultiByteToWideChar(UINT(nCodePage), 0, s.data(), nOctets, r.data(), n);
    r.resize(size_t(n > 0 ? n : 0));
    return r;
}

// ---- Process-wide defaults

void CProdHTML::vLitDefauts(char16_t (&szFace)[32], LONG& nCharset) {
    std::lock_guard<std::mutex> verrou(gVerrouDefauts());
    std::memcpy(szFace, gstDefauts().szFace, sizeof(szFace));
    nCharset = gstDefauts().nCharset;
}

void CProdHTML::vEcritDefauts(const char16_t* pszFace, LONG nCharset) {
    std::lock_guard<std::mutex> verrou(gVerrouDefauts());
    nCopieW(gstDefauts().szFace, 32, pszFace);
    gstDefauts().nCharset = nCharset;
}

namespace {

// The text escaped for a double-quoted attribute, appended to s.
void vAjouteEchappe(std::u16string& s, const char16_t* psz) {
    if (psz != nullptr)
        for (; *psz != 0; psz++) switch (*psz) {
            case u'&': s += u"&amp;"; break;
            case u'<': s += u"&lt;"; break;
            case u'>': s += u"&gt;"; break;
            case u'"': s += u"&quot;"; break;
            default: s += *psz; break;
            }
}

// "%06X" of n below 0x1000000, appended.
void vAjouteHexa6(std::u16string& s, unsigned n) {
    for (int i = 5; i >= 0; i--) s += char16_t(u"0123456789ABCDEF"[(n >> (4 * i)) & 0xF]);
}

// "%d", appended.
void vAjouteEntier(std::u16string& s, int n) {
    char sz[16];
    const auto r = std::to_chars(sz, sz + sizeof(sz), n);
    for (const char* p = sz; p != r.ptr; p++) s += char16_t(*p);
}

} // namespace

CTString CProdHTML::sEchappeAttribut(const char16_t* psz) {
    std::u16string s;
    vAjouteEchappe(s, psz);
    CTString cl;
    cl.vCopieN(s.data(), int(s.size()));
    return cl;
}

// ---- CProdHTML

CProdHTML::CProdHTML() : m_nResolution(GetScreenDeviceCaps(LOGPIXELSX)) {}

CProdHTML::~CProdHTML() = default;

int CProdHTML::bDebut() {
    if (!bPeutOuvrirSortie()) return 0;
    if (!m_clFichier.bOuvre(m_sNomSortie.pszGet(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            DWORD(nGetGenre()), FILE_FLAG_RANDOM_ACCESS, nullptr))
        return 0;
    return vEcritEntete() ? 1 : 0;
}

int CProdHTML::bPeutOuvrirSortie() {
    if (CDiskFile::bExiste(m_sNomSortie.pszGet()) && !CDiskFile::bSupprime(m_sNomSortie.pszGet(), nullptr)) return 0;
    return 1;
}

int CProdHTML::nGetGenre() { return int(OPEN_ALWAYS); }

int CProdHTML::bEcrit(const char16_t* pszTexte) {
    vVideTampon8Bits();
    if (pszTexte == nullptr || pszTexte[0] == 0) return 1;
    size_t n = 0;
    while (pszTexte[n] != 0) n++;
    std::string s;
    s.reserve(2 * n);
    for (size_t i = 0; i < n; i++) {
        s += char(pszTexte[i] & 0xFF);
        s += char(pszTexte[i] >> 8);
    }
    return m_clFichier.bEcrit(s.data(), DWORD(s.size()), nullptr) ? 1 : 0;
}

int CProdHTML::bEcritN(const char16_t* pszTexte, int) { return bEcrit(pszTexte); }

int CProdHTML::vEcritEntete() {
    const CTString sFond = sFormat(u"<body bgcolor=\"%06X\" background=\"%s\">", unsigned(m_clrFond),
                                   sEchappeAttribut(m_sImageFond.pszGet()).pszGet());
    const char16_t* tab[] = {
        u"<html>",
        u"<head>",
        (m_nOptionsEntete & 1) != 0 ? u"<script type=\"text/javascript\" language=\"JavaScript1.2\" src=\"DynPopup.js\" "
                                      u"x-save-method=\"compute-relative\"></script>"
                                    : nullptr,
        (m_nOptionsEntete & 2) != 0 ? u"<head><meta charset=\"ISO-8859-1\"></head>" : nullptr,
        u"<title>",
        m_sTitre.pszGet(),
        u"</title>",
        u"</head>",
        sFond.pszGet(),
    };
    for (const char16_t* psz : tab)
        if (psz != nullptr && !bEcrit(psz)) return 0;
    return 1;
}

void CProdHTML::vEcritPied() {
    bEcrit(u"</div>");
    bEcrit(u"</body>");
    bEcrit(u"</html>");
}

void CProdHTML::vFinDocument() {
    vEcritPied();
    m_clFichier.bFerme();
}

int CProdHTML::nEcritTexte(const char16_t* pszTexte) {
    m_nBlancs = 0;
    return bEcrit(pszTexte) ? 1 : 3;
}

void CProdHTML::vEcritTabulations() {
    for (; m_nTabulations > 0; m_nTabulations--) nEcritTexte(kTabulation);
}

void CProdHTML::vMarqueParagraphe(int) { m_bParagrapheEnAttente = 1; }

int CProdHTML::nCodePageCourant() const {
    if (m_bCodePage1252) return 1252;
    return bCharsetDocument() ? nCodePageDocument() : nCodePageFromCharset(m_nCharset);
}

bool CProdHTML::bOctetEnAttente() const {
    if (m_nCharset != 0) return true;
    // ANSI text in another code page than 1252 is decoded too; the flush writes its own
    // units through the ANSI table.
    return !m_bEcritureInterne && !m_bCodePage1252 && bCharsetDocument() && nCodePageDocument() != 1252;
}

void CProdHTML::vVideTampon8Bits() {
    if (m_sTampon8Bits.empty()) return;
    std::string s;
    s.swap(m_sTampon8Bits);
    const std::u16string sUnites = sDecodeOctetsRTF(nCodePageCourant(), s);
    const LONG nCharset = m_nCharset;
    const bool bInterne = m_bEcritureInterne;
    m_nCharset = 0;
    m_bEcritureInterne = true;
    std::u16string sSuite; // units from 0x80 on, written as they are
    for (char16_t c : sUnites) {
        if (c == 0) continue;
        if (c < 0x80) {
            if (!sSuite.empty()) {
                m_nBlancs = 0;
                bEcrit(sSuite.c_str());
                sSuite.clear();
            }
            bCaractere(char(c));
        } else {
            sSuite += c;
        }
    }
    if (!sSuite.empty()) {
        m_nBlancs = 0;
        bEcrit(sSuite.c_str());
    }
    m_bEcritureInterne = bInterne;
    m_nCharset = nCharset;
}

void CProdHTML::vEcritUnite(char16_t c) {
    if (c == 0) return;
    if (c < 0x80) {
        const LONG nCharset = m_nCharset;
        const bool bInterne = m_bEcritureInterne;
        m_nCharset = 0;
        m_bEcritureInterne = true;
        bCaractere(char(c));
        m_bEcritureInterne = bInterne;
        m_nCharset = nCharset;
        return;
    }
    const char16_t sz[2] = {c, 0};
    m_nBlancs = 0; // a character: the run of blanks ends
    bEcrit(sz);
}

int CProdHTML::bCaractere(char c) {
    const BYTE b = BYTE(c);
    if (!m_bEcritureInterne) {
        if (m_nSautUnicode > 0 && b != '\r' && b != '\n') {
            m_nSautUnicode--;
            return 1;
        }
        if (bDansTablePolices()) {
            vAjouteOctetEntree(c);
            return 1;
        }
    }
    if (bOctetEnAttente()) {
        m_sTampon8Bits += c;
        return 1;
    }
    if (b == ' ') {
        const char16_t* psz = (m_nBlancs & 1) != 0 ? u"&nbsp;" : u" ";
        m_nBlancs++;
        return bEcrit(psz);
    }
    m_nBlancs = 0;
    if (b == 0x0A || b == 0x0D) return 1;
    if (const char16_t* psz = pszMarqueOctet(b)) return bEcrit(psz);
    if (b >= 0x80) {
        const CTString s = sFormat(u"&#%u;", unsigned(b));
        return bEcrit(s.pszGet());
    }
    // Below 0x80 every ANSI code page is ASCII.
    const char16_t sz[2] = {char16_t(b), 0};
    return bEcrit(sz);
}

int CProdHTML::bCaractereW(char16_t c) {
    if (bDansTablePolices() && !m_bEcritureInterne) {
        vDecodeOctetsEntree();
        if (m_sNomEntree.size() < kMaxOctetsEntree) m_sNomEntree += c;
        return 1;
    }
    // Collected destinations (field instructions, the generator...) keep their own text.
    if (m_pEtat != nullptr && m_pEtat->nMode != kModeNormalRTF) return 1;
    vAvantCaractere();
    vVideTampon8Bits();
    vEcritUnite(c);
    return 1;
}

// ---- Character state

void CProdHTML::vCopieCourantVersEmis() {
    stETATCARACTEREHTML& e = m_stCar;
    e.bSouligneEmis = e.bSouligne;
    e.bItaliqueEmis = e.bItalique;
    e.bGrasEmis = e.bGras;
    e.bBarreEmis = e.bBarre;
    e.nClasseTailleEmise = e.nClasseTaille;
    e.nDemiPointsEmis = e.nDemiPoints;
    e.clrTexteEmis = e.clrTexte;
    e.clrFondEmis = e.clrFond;
    std::memcpy(e.szFaceEmise, e.szFace, sizeof(e.szFace));
    e.nPositionEmise = e.nPosition;
    e.nInterligneEmis = e.nInterligne;
    e.bInterligneMultipleEmis = e.bInterligneMultiple;
    e.nEspaceAvantEmis = e.nEspaceAvant;
    e.nEspaceApresEmis = e.nEspaceApres;
    e.bLienEmis = e.bLien;
    e.nCharsetEmis = e.nCharset;
}

void CProdHTML::vOuvreStyles() {
    const stETATCARACTEREHTML& e = m_stCar;
    if (e.bGrasEmis) bEcritLitteral(u"<b>");
    if (e.bSouligneEmis) bEcritLitteral(u"<u>");
    if (e.bItaliqueEmis) bEcritLitteral(u"<i>");
    if (e.bBarreEmis) bEcritLitteral(u"<s>");
    if (e.nPositionEmise == 1)
        bEcritLitteral(u"<sup>");
    else if (e.nPositionEmise == 2)
        bEcritLitteral(u"<sub>");
}

void CProdHTML::vFermeStyles() {
    const stETATCARACTEREHTML& e = m_stCar;
    if (e.nPositionEmise == 1)
        bEcritLitteral(u"</sup>");
    else if (e.nPositionEmise == 2)
        bEcritLitteral(u"</sub>");
    if (e.bBarreEmis) bEcritLitteral(u"</s>");
    if (e.bItaliqueEmis) bEcritLitteral(u"</i>");
    if (e.bSouligneEmis) bEcritLitteral(u"</u>");
    if (e.bGrasEmis) bEcritLitteral(u"</b>");
}

template <class F>
const std::u16string& CProdHTML::sRecent(stRECENT (&tab)[kRecents], int& nProchain,
                                         std::unordered_map<std::u16string, std::u16string>& map,
                                         const std::u16string& sCle, F&& fnValeur) {
    for (stRECENT& r : tab)
        if (r.sCle.size() == sCle.size() &&
            std::memcmp(r.sCle.data(), sCle.data(), sCle.size() * sizeof(char16_t)) == 0)
            return r.sValeur;
    auto it = map.find(sCle);
    if (it == map.end()) {
        if (map.size() >= 256) map.clear();
        it = map.emplace(sCle, fnValeur()).first;
    }
    stRECENT& r = tab[nProchain];
    nProchain = (nProchain + 1) % kRecents;
    r.sCle = sCle;
    r.sValeur = it->second;
    return r.sValeur;
}

void CProdHTML::vOuvrePolice() {
    stETATCARACTEREHTML& e = m_stCar;
    // Made, looked up in the caches and dropped by a producer that writes none.
    if (!bSansMarquage() || !bVoiesMesurees()) {
        char16_t szDefaut[32];
        LONG nCharsetDefaut;
        const char16_t* pszFace = e.szFace;
        if (pszFace[0] == 0) {
            vLitDefauts(szDefaut, nCharsetDefaut);
            pszFace = szDefaut;
        }
        const bool bLien = e.nDemiPoints != 0 && e.bLien;
        vEcritElementPolice(pszFace, bLien);
    }
    vCopieCourantVersEmis();
    vOuvreStyles();
}

namespace {

template <class K, class C> C* pCherche(C (&tab)[16], uint32_t nHache, const K& stCle) {
    for (C& c : tab)
        if (c.nHache == nHache && c.bPleine && std::memcmp(&c.stCle, &stCle, sizeof(K)) == 0) return &c;
    return nullptr;
}

} // namespace

void CProdHTML::vEcritElementPolice(const char16_t* pszFace, bool bLien) {
    stETATCARACTEREHTML& e = m_stCar;
    stCLEPOLICE stCle;
    uint32_t nHache = 0;
    int nFace = 0;
    while (nFace < kTailleNomPoliceHTML && pszFace[nFace] != 0) nFace++;
    const bool bCase = !bLien && nFace < kTailleNomPoliceHTML;
    if (bCase) {
        std::memset(&stCle, 0, sizeof(stCle));
        stCle.nDemiPoints = e.nDemiPoints;
        stCle.clrTexte = e.clrTexte;
        stCle.clrFond = e.clrFond;
        std::memcpy(stCle.szFace, pszFace, size_t(nFace) * sizeof(char16_t));
        nHache = uint32_t(e.nDemiPoints) * 0x9E3779B1u ^ uint32_t(e.clrTexte) * 0x85EBCA77u ^
                 uint32_t(e.clrFond) * 0xC2B2AE3Du ^ uint32_t(nFace) ^ (uint32_t(pszFace[0]) << 8);
        if (const auto* pCase = pCherche(m_tabCasesPolice, nHache, stCle)) {
            bEcritN(pCase->sValeur.c_str(), int(pCase->sValeur.size()));
            return;
        }
    }
    // The same few elements come back run after run: each is formatted once.
    std::u16string& sCle = m_sClePolice;
    sCle.clear();
    for (LONG n : {e.nDemiPoints, LONG(bLien), e.clrTexte, e.clrFond}) {
        sCle += char16_t(uint32_t(n) & 0xFFFF);
        sCle += char16_t(uint32_t(n) >> 16);
    }
    sCle += pszFace;
    if (bLien) {
        sCle += char16_t(0);
        sCle += e.sCible.pszGet();
    }
    const std::u16string& sElement = sRecent(m_tabPolicesRecentes, m_nPoliceRecente, m_mapElementsPolice, sCle, [&] {
        // Written piece by piece as the formats below would write them.
        const unsigned nCouleur = e.clrTexte == -1 ? 0u : unsigned(e.clrTexte) & 0xFFFFFF;
        std::u16string s;
        if (e.nDemiPoints == 0) {
            s = u"<font face=\"";
            vAjouteEchappe(s, pszFace);
            s += u"\" color=\"";
            vAjouteHexa6(s, nCouleur);
            s += u"\"  >";
        } else {
            if (bLien) {
                s = u"<A HREF=\"";
                vAjouteEchappe(s, e.sCible.pszGet());
                s += u"\"  Style=\"";
            } else {
                s = u"<font Style=\"";
            }
            s += u"Font: ";
            vAjouteEntier(s, MulDiv(e.nDemiPoints / 2, 96, 72));
            s += u"px ";
            vAjouteEchappe(s, pszFace);
            s += u"; color:#";
            vAjouteHexa6(s, nCouleur);
            s += u";";
            if (e.clrFond != -1) {
                s += u" background-color :#";
                vAjouteHexa6(s, unsigned(e.clrFond) & 0xFFFFFF);
                s += u";";
            }
            s += u"\">";
        }
        return s;
    });
    if (bCase) {
        auto& c = m_tabCasesPolice[m_nCasePolice];
        m_nCasePolice = (m_nCasePolice + 1) % kCases;
        c.nHache = nHache;
        c.bPleine = true;
        c.stCle = stCle;
        c.sValeur = sElement;
    }
    bEcritN(sElement.c_str(), int(sElement.size()));
}

void CProdHTML::vFermePolice() {
    vFermeStyles();
    // What closes is what was opened: the sized form with a link is an A element.
    if (m_stCar.nDemiPointsEmis != 0 && m_stCar.bLienEmis)
        bEcritLitteral(u"</A>");
    else
        bEcritLitteral(u"</font>");
}

namespace {

// bEgalW over two faces, four units at a time: it runs before every character.
bool bFacesEgales(const char16_t (&a)[kTailleNomPoliceHTML], const char16_t (&b)[kTailleNomPoliceHTML]) {
    constexpr uint64_t kUn = 0x0001000100010001ULL, kHaut = 0x8000800080008000ULL;
    int i = 0;
    for (; i + 4 <= kTailleNomPoliceHTML; i += 4) {
        uint64_t x, y;
        std::memcpy(&x, a + i, sizeof(x));
        std::memcpy(&y, b + i, sizeof(y));
        // The lowest marked unit is the first 0 unit of a (higher marks may be false).
        const uint64_t nZeros = (x - kUn) & ~x & kHaut;
        if (x != y) {
            // Equal only when a's text ends before the first unit that differs.
            return nZeros != 0 && __builtin_ctzll(nZeros) / 16 < __builtin_ctzll(x ^ y) / 16;
        }
        if (nZeros != 0) return true;
    }
    return bEgalW(a + i, b + i);
}

} // namespace

static_assert(offsetof(stETATCARACTEREHTML, clrFondEmis) - offsetof(stETATCARACTEREHTML, nClasseTailleEmise) == 12 &&
              offsetof(stETATCARACTEREHTML, clrFond) - offsetof(stETATCARACTEREHTML, nClasseTaille) == 12 &&
              offsetof(stETATCARACTEREHTML, nEspaceAvantEmis) - offsetof(stETATCARACTEREHTML, bSouligneEmis) == 24 &&
              offsetof(stETATCARACTEREHTML, nEspaceAvant) - offsetof(stETATCARACTEREHTML, bSouligne) == 24);

int CProdHTML::nEcartEtat() const {
    const stETATCARACTEREHTML& e = m_stCar;
    // Size class, size, colour and background; then underline, italic, bold, strike, position,
    // line spacing and space before.
    const bool bPolice = std::memcmp(&e.nClasseTailleEmise, &e.nClasseTaille, 4 * sizeof(LONG)) == 0;
    // The faces are copied whole: the same units past the end mean the same face.
    if (!bPolice || e.bLien != e.bLienEmis ||
        (std::memcmp(e.szFace, e.szFaceEmise, sizeof(e.szFace)) != 0 && !bFacesEgales(e.szFace, e.szFaceEmise)))
        return 1;
    if (std::memcmp(&e.bSouligneEmis, &e.bSouligne, 7 * sizeof(LONG)) != 0) return 2;
    return 0;
}

void CProdHTML::vMetAJourEtat() {
    const int nEcart = nEcartEtat();
    if (nEcart == 0) return;
    // Closing and opening elements only write, besides the copy to the emitted state.
    if (bSansMarquage() && bVoiesMesurees()) {
        vCopieCourantVersEmis();
        return;
    }
    if (nEcart == 1) {
        vFermePolice();
        vOuvrePolice();
    } else if (nEcart == 2) {
        vFermeStyles();
        vCopieCourantVersEmis();
        vOuvreStyles();
    }
}

void CProdHTML::vAppliqueTaille(LONG nDemiPoints) {
    m_stCar.nDemiPoints = nDemiPoints;
    m_stCar.nClasseTaille = nClasseTaille(nDemiPoints);
}

void CProdHTML::vPlain() {
    stETATCARACTEREHTML& e = m_stCar;
    e.bSouligne = e.bItalique = e.bGras = e.bBarre = e.nPosition = 0;
    e.clrTexte = e.clrFond = -1;
    char16_t szDefaut[32];
    LONG nCharsetDefaut;
    vLitDefauts(szDefaut, nCharsetDefaut);
    // The default face ends within its 32 units: copied whole.
    std::memcpy(e.szFace, szDefaut, sizeof(szDefaut));
    e.nCharset = nCharsetDefaut;
    e.nClasseTaille = 3;
    e.nDemiPoints = 0;
    e.nInterligne = e.bInterligneMultiple = e.nEspaceAvant = e.nEspaceApres = 0;
    e.bLien = 0;
}

// ---- Paragraphs

// No indent, the usual case at every group end, is no pixel.
LONG CProdHTML::nPixels(LONG nTwips) const { return nTwips == 0 ? 0 : MulDiv(nTwips, m_nResolution, 1440); }

void CProdHTML::vOuvreParagraphe() {
    const stPARAGRAPHEHTML& p = m_stParagraphe;
    if (p.bListe) bEcritLitteral(u"<li>");
    // The same few openings come back paragraph after paragraph: each is formatted once.
    const stCLEPARAGRAPHE stCleP = {
        {p.nAlignement, p.bMargeGauche, p.bMargeDroite, p.bRetrait, p.nMargeGauche, p.nMargeDroite, p.nRetrait}};
    uint32_t nHache = 0;
    for (LONG n : stCleP.an) nHache = (nHache ^ uint32_t(n)) * 0x9E3779B1u;
    if (const auto* pCase = pCherche(m_tabCasesParagraphe, nHache, stCleP)) {
        bEcritN(pCase->sValeur.c_str(), int(pCase->sValeur.size()));
        vOuvrePolice();
        return;
    }
    std::u16string& sCle = m_sCleParagraphe;
    sCle.clear();
    for (LONG n : {p.nAlignement, p.bMargeGauche, p.bMargeDroite, p.bRetrait, p.nMargeGauche, p.nMargeDroite,
                   p.nRetrait}) {
        sCle += char16_t(uint32_t(n) & 0xFFFF);
        sCle += char16_t(uint32_t(n) >> 16);
    }
    const std::u16string& sOuverture = sRecent(m_tabParagraphesRecents, m_nParagrapheRecent, m_mapOuverturesParagraphe,
                                               sCle, [this] { return sOuvertureParagraphe(); });
    auto& c = m_tabCasesParagraphe[m_nCaseParagraphe];
    m_nCaseParagraphe = (m_nCaseParagraphe + 1) % kCases;
    c.nHache = nHache;
    c.bPleine = true;
    c.stCle = stCleP;
    c.sValeur = sOuverture;
    bEcritN(sOuverture.c_str(), int(sOuverture.size()));
    vOuvrePolice();
}

std::u16string CProdHTML::sOuvertureParagraphe() const {
    const stPARAGRAPHEHTML& p = m_stParagraphe;
    CTString s(u"<div ");
    switch (p.nAlignement) {
    case 1: s.vAjoute(u"align=\"right\" "); break;
    case 2: s.vAjoute(u"align=\"left\" "); break;
    case 3: s.vAjoute(u"align=\"center\" "); break;
    case 4: s.vAjoute(u"align=\"justify\" "); break;
    default: break;
    }
    if (p.bMargeGauche || p.bMargeDroite || p.bRetrait) {
        CTString sStyle;
        if (p.bMargeGauche) sStyle.vAjouteChaine(sFormat(u"margin-left:%dpx;", p.nMargeGauche));
        if (p.bMargeDroite) sStyle.vAjouteChaine(sFormat(u"margin-right:%dpx;", p.nMargeDroite));
        if (p.bRetrait) sStyle.vAjouteChaine(sFormat(u"text-indent:%dpx;", p.nRetrait));
        s.vAjouteChaine(sFormat(u" style=\"%s\" ", sStyle.pszGet()));
    }
    s.vAjoute(u">");
    return s.bEgal(u"<div >") ? u"<div>" : s.pszGet();
}

void CProdHTML::vFinParagraphe() {
    vFermePolice();
    bEcritLitteral(u"</div>");
    if (m_stParagraphe.bListe) bEcritLitteral(u"</li>");
    m_stParagraphe.bListe = m_stParagraphe.bListeSuivant;
}

void CProdHTML::vAvantCaractere() {
    if (bDansTablePolices()) return;
    if (!m_bParagrapheEnAttente) {
        vEcritTabulations();
        vMetAJourEtat();
        return;
    }
    vFinParagraphe();
    vOuvreParagraphe();
    stETATCARACTEREHTML& e = m_stCar;
    e.nInterligne = e.nInterligneEmis = 0;
    e.nEspaceAvant = e.nEspaceAvantEmis = 0;
    e.nEspaceApres = e.nEspaceApresEmis = 0;
    e.bInterligneMultiple = 0;
    m_nPoliceCourante = -1;
    vEcritTabulations();
    m_stParagraphe.nAlignement = 0;
    if (m_pEtat != nullptr) m_pEtat->nAlignement = 0;
    m_bParagrapheEnAttente = 0;
}

// ---- Fonts and colours

void CProdHTML::vSelectionnePolice(int n) {
    if (n == m_nPoliceCourante) return;
    m_nPoliceCourante = n;
    if (m_pEtat != nullptr) m_pEtat->nPolice = n;
    vVideTampon8Bits();
    const auto it = m_mapPolices.find(n);
    if (it == m_mapPolices.end()) return;
    const stPOLICEHTML& p = m_tabPolices[it->second];
    // A table entry's name ends within its units (zeros follow it): copied whole.
    std::memcpy(m_stCar.szFace, p.szNom, sizeof(p.szNom));
    m_stCar.nCharset = p.nCharset;
    if (m_pEtat != nullptr) m_pEtat->nCharset = p.nCharset;
    m_nCharset = p.nCharset;
    m_bCharsetAnsi = p.bCharsetEcrit != 0;
}

void CProdHTML::vFinEntreeCouleur() {
    m_tabCouleurs.push_back(LONG(((m_nRouge & 0xFF) << 16) | ((m_nVert & 0xFF) << 8) | (m_nBleu & 0xFF)));
    m_nRouge = m_nVert = m_nBleu = 0;
}

bool CProdHTML::bDansTablePolices() const {
    return m_nProfondeurTablePolices >= 0 && m_pEtat != nullptr && m_pEtat->nProfondeur >= m_nProfondeurTablePolices;
}

void CProdHTML::vAjouteOctetEntree(char c) {
    if (c == ';') {
        vTermineEntreePolice();
        return;
    }
    if (c == '\r' || c == '\n' || c == 0) return;
    if (m_sOctetsEntree.size() + m_sNomEntree.size() < kMaxOctetsEntree) m_sOctetsEntree += c;
}

void CProdHTML::vDecodeOctetsEntree() {
    if (m_sOctetsEntree.empty()) return;
    // A symbol font's name is plain ANSI text, not symbol characters; a name without its
    // \fcharset is in the document's code page.
    int nCodePage = (!m_bCharsetEntree && m_nCharset == 0) || m_nCharset == 1 ? nCodePageDocument()
                                                                                : nCodePageFromCharset(m_nCharset);
    if (nCodePage == int(CP_SYMBOL)) nCodePage = 1252;
    m_sNomEntree += sDecodeOctetsRTF(nCodePage, m_sOctetsEntree);
    m_sOctetsEntree.clear();
}

void CProdHTML::vTermineEntreePolice() {
    vDecodeOctetsEntree();
    size_t nDebut = 0, nFin = m_sNomEntree.size();
    while (nDebut < nFin && m_sNomEntree[nDebut] == u' ') nDebut++;
    while (nFin > nDebut && m_sNomEntree[nFin - 1] == u' ') nFin--;
    vEnregistrePolice(m_sNomEntree.data() + nDebut, int(nFin - nDebut));
    m_sNomEntree.clear();
    m_nCharset = 0;
    m_bCharsetEntree = false;
}

void CProdHTML::vEnregistrePolice(const char16_t* pszNom, int nLongueur) {
    stPOLICEHTML p;
    std::memset(&p, 0, sizeof(p));
    const int n = nLongueur < kTailleNomPoliceHTML - 1 ? nLongueur : kTailleNomPoliceHTML - 1;
    for (int i = 0; i < n && pszNom[i] != 0; i++) p.szNom[i] = pszNom[i];
    p.nNumero = m_nPoliceDefinie;
    p.nCharset = m_nCharset;
    p.bCharsetEcrit = m_bCharsetEntree ? 1 : 0;
    m_tabPolices.push_back(p);
    m_mapPolices.emplace(p.nNumero, m_tabPolices.size() - 1); // the first of a number is the one found
    if (m_tabPolices.size() != 1) return;
    bEcrit(u"<div>");
    char16_t szFace[32];
    nCopieW(szFace, 32, p.szNom);
    vEcritDefauts(szFace, p.nCharset);
    const CTString sFace = sFormat(u"face=\"%s\" ", sEchappeAttribut(szFace).pszGet());
    bEcrit(sFormat(u"<font %s>", sFace.pszGet()).pszGet());
}

void CProdHTML::vEntreePolice(const char16_t* pszTexte) {
    // The reader hands each byte over as one unit, sign-extended: the low byte is the byte.
    if (pszTexte == nullptr) return;
    size_t n = 0;
    while (pszTexte[n] != 0) n++;
    if (n > 0) n--; // the ";"
    for (size_t i = 0; i < n; i++)
        if (m_sOctetsEntree.size() + m_sNomEntree.size() < kMaxOctetsEntree)
            m_sOctetsEntree += char(pszTexte[i] & 0xFF);
    vTermineEntreePolice();
}

void CProdHTML::vLienHypertexte(const char16_t* pszUrl) {
    m_stCar.bLien = 1;
    // The reader collects the target's bytes as sign-extended units: the low byte is the byte,
    // in the current font's code page (a symbol font's target is plain ANSI text).
    std::string sOctets;
    if (pszUrl != nullptr)
        for (; *pszUrl != 0; pszUrl++) sOctets += char(*pszUrl & 0xFF);
    int nCodePage = nCodePageCourant();
    if (nCodePage == int(CP_SYMBOL)) nCodePage = 1252;
    const std::u16string sCible = sDecodeOctetsRTF(nCodePage, sOctets);
    m_stCar.sCible.vCopieN(sCible.data(), int(sCible.size()));
}

// ---- Control words, symbols and groups

int CProdHTML::nCaractereSpecial(int nId) {
    switch (nId) {
    case kMotCle_emdash: return nEcritTexte(u"&#151;");
    case kMotCle_endash: return nEcritTexte(u"&#150;");
    case kMotCle_rquote: return nEcritTexte(u"&#39;");
    default: return 3;
    }
}

namespace {

// The row of a word, as nIdMotCleRTF finds it: the rows are indexed once by first letter and
// length, so a word is compared with the few rows that share both (the first row wins).
[[gnu::always_inline]] inline int nIdMot(const char* pszMot, size_t n) {
    constexpr int kLettres = 26, kLongueurs = 33;
    struct stINDEX {
        short anDebut[kLettres * kLongueurs + 1];
        short anRangs[kNombreMotsCleRTF];
    };
    static const stINDEX gIndex = [] {
        stINDEX t{};
        auto nCase = [](const char* psz) {
            const size_t n = std::strlen(psz);
            const int nLettre = (psz[0] | 0x20) - 'a';
            return n == 0 || n >= size_t(kLongueurs) || nLettre < 0 || nLettre >= kLettres
                       ? -1
                       : nLettre * kLongueurs + int(n);
        };
        int anCompte[kLettres * kLongueurs] = {};
        for (int i = 0; i < kNombreMotsCleRTF; i++)
            if (int k = nCase(gstMotCleRTF[i].szNom); k >= 0) anCompte[k]++;
        int nPlace = 0;
        for (int k = 0; k < kLettres * kLongueurs; k++) {
            t.anDebut[k] = short(nPlace);
            nPlace += anCompte[k];
        }
        t.anDebut[kLettres * kLongueurs] = short(nPlace);
        int anRempli[kLettres * kLongueurs] = {};
        for (int i = 0; i < kNombreMotsCleRTF; i++) // in row order: the first row comes first
            if (int k = nCase(gstMotCleRTF[i].szNom); k >= 0) t.anRangs[t.anDebut[k] + anRempli[k]++] = short(i);
        return t;
    }();
    const int nLettre = (pszMot[0] | 0x20) - 'a';
    if (n == 0 || n >= size_t(kLongueurs) || nLettre < 0 || nLettre >= kLettres) return -1;
    const int k = nLettre * kLongueurs + int(n);
    for (int j = gIndex.anDebut[k]; j < gIndex.anDebut[k + 1]; j++) {
        const char* pszNom = gstMotCleRTF[gIndex.anRangs[j]].szNom;
        size_t m = 0;
        while (m < n && pszNom[m] == pszMot[m]) m++;
        if (m == n) return gIndex.anRangs[j];
    }
    return -1;
}

// Words with no row of their own that the producer still knows by name (quotes and bullets
// are characters, rows are identifiers): ranks from kNombreMotsCleRTF on.
constexpr const char* kMotsSansLigne[] = {"stylesheet", "info", "lquote", "bullet", "ldblquote", "rdblquote", "mac"};
enum : int {
    kSansLigne_stylesheet = kNombreMotsCleRTF,
    kSansLigne_info,
    kSansLigne_lquote,
    kSansLigne_bullet,
    kSansLigne_ldblquote,
    kSansLigne_rdblquote,
    kSansLigne_mac,
    kNombreRangsProd
};
static_assert(kNombreRangsProd - kNombreMotsCleRTF == int(std::size(kMotsSansLigne)));

// The rank of a word with no row: most such words are none of these, and the length picks
// the one name to compare.
[[gnu::always_inline]] inline int nRangSansLigne(const char* pszMot, size_t nMot) {
    auto bEst = [pszMot](const char* psz, size_t n) { return std::memcmp(pszMot, psz, n) == 0; };
    switch (nMot) {
    case 10: return bEst("stylesheet", 10) ? kSansLigne_stylesheet : -1;
    case 4: return bEst("info", 4) ? kSansLigne_info : -1;
    case 6: return bEst("lquote", 6) ? kSansLigne_lquote : bEst("bullet", 6) ? kSansLigne_bullet : -1;
    case 9: return bEst("ldblquote", 9) ? kSansLigne_ldblquote : bEst("rdblquote", 9) ? kSansLigne_rdblquote : -1;
    case 3: return bEst("mac", 3) ? kSansLigne_mac : -1;
    default: return -1;
    }
}

[[gnu::always_inline]] inline int nRangMot(const char* pszMot, size_t nMot) {
    const int nId = nIdMot(pszMot, nMot);
    return nId >= 0 ? nId : nRangSansLigne(pszMot, nMot);
}

// Every rank by its keys: the rows first, so that a name met twice keeps its first row.
constexpr CTableClesMotsRTF<size_t(kNombreRangsProd)> gtabClesProd([](int i) {
    return i < kNombreMotsCleRTF ? gstMotCleRTF[i].szNom : kMotsSansLigne[i - kNombreMotsCleRTF];
});
static_assert(gtabClesProd.bValide());

} // namespace

int nRangMotProdRTF(const char* pszMot, size_t n) { return nRangMot(pszMot, n); }
int nRangMotProdRTFCle(uint64_t nBas, uint64_t nHaut) { return gtabClesProd.nRang(nBas, nHaut); }

int nIdMotMesureRTF(const char* pszMot, size_t n) { return nIdMot(pszMot, n); }

int CProdHTML::nMotControle(const char* pszMot, int nParametre, int bAvecParametre) {
    if (pszMot == nullptr) return kMotTraiteRTF;
    // Byte by byte: the reader has just stored the word, and wide loads over fresh stores stall.
    size_t nMot = 0; // the word's length, up to 33
    while (nMot < 33 && pszMot[nMot] != 0) nMot++;
    return nMotMesure(pszMot, nMot, nParametre, bAvecParametre);
}

int CProdHTML::nMotControleMesure(const char* pszMot, size_t nMot, int nParametre, int bAvecParametre) {
    if (pszMot == nullptr) return kMotTraiteRTF;
    // The word the reader handed to nMotControleCle: its keys find it.
    if (const stMOTLURTF* pMot = m_pMotLu; pMot != nullptr && pszMot == pMot->pszMot && nMot == size_t(pMot->nMot))
        return nMotRang(gtabClesProd.nRang(pMot->nBas, pMot->nHaut), nParametre, bAvecParametre);
    return nMotMesure(pszMot, nMot, nParametre, bAvecParametre);
}

int CProdHTML::nMotControleRang(int nRang, int nParametre, int bAvecParametre) {
    return nMotRang(nRang, nParametre, bAvecParametre);
}

void CProdHTML::vActiveVoiesMesurees(bool bActif) { s_bVoiesMesurees.store(bActif, std::memory_order_relaxed); }

int CProdHTML::nMotControleN(const char* pszMot, int nMot, int nParametre, int bAvecParametre) {
    if (m_nMotDirect < 0)
        m_nMotDirect = typeid(*this) == typeid(CProdHTMLEx) || typeid(*this) == typeid(CProdHTML) ? 1 : 0;
    // A derived producer's own nMotControle is the one to ask.
    if (m_nMotDirect == 0 || pszMot == nullptr || nMot < 0 || nMot > 32)
        return nMotControle(pszMot, nParametre, bAvecParametre);
    return nMotMesure(pszMot, size_t(nMot), nParametre, bAvecParametre);
}

int CProdHTML::nMotControleCle(const stMOTLURTF& stMot) {
    if (m_nMotDirect < 0)
        m_nMotDirect = typeid(*this) == typeid(CProdHTMLEx) || typeid(*this) == typeid(CProdHTML) ? 1 : 0;
    // A derived producer's own nMotControle is the one to ask (the model builder hands the
    // keys on itself).
    if (m_nMotDirect == 0 || stMot.pszMot == nullptr || !bVoiesMesurees())
        return nMotControleN(stMot.pszMot, stMot.nMot, stMot.nParametre, stMot.bAvecParametre);
    return nMotRang(gtabClesProd.nRang(stMot.nBas, stMot.nHaut), stMot.nParametre, stMot.bAvecParametre);
}

int CProdHTML::nMotMesure(const char* pszMot, size_t nMot, int nParametre, int bAvecParametre) {
    return nMotRang(nRangMot(pszMot, nMot), nParametre, bAvecParametre);
}

int CProdHTML::nMotRang(int nRang, int nParametre, int bAvecParametre) {
    const int nId = nRang < kNombreMotsCleRTF ? nRang : -1;
    const LONG nValeur = bAvecParametre ? nParametre : nDefautMotCleRTF(nId);
    const bool bActive = !(bAvecParametre && nParametre == 0);
    stETATGROUPERTF& e = m_pEtat != nullptr ? *m_pEtat : (m_stSansLecteur = kEtatInitialRTF);
    stETATCARACTEREHTML& c = m_stCar;
    stPARAGRAPHEHTML& p = m_stParagraphe;

    if (nId < 0) {
        if (e.bIgnorable) return kMotSauteGroupeRTF;
        char16_t w = 0;
        switch (nRang) {
        case kSansLigne_stylesheet:
        case kSansLigne_info: return kMotSauteGroupeRTF;
        case kSansLigne_lquote: w = 0x2018; break;
        case kSansLigne_bullet: w = 0x2022; break;
        case kSansLigne_ldblquote: w = 0x201C; break;
        case kSansLigne_rdblquote: w = 0x201D; break;
        case kSansLigne_mac:
            if (!m_bAnsicpg) m_nCodePageAnsi = 10000;
            break;
        default: break;
        }
        if (w != 0) bCaractereW(w);
        return kMotTraiteRTF;
    }

    switch (nId) {
    case kMotCle_pict: return kMotSauteGroupeRTF;
    case kMotCle_colortbl:
        e.nMode = kModeCollecteRTF;
        e.nDestination = kDestinationCouleursRTF;
        m_nRouge = m_nVert = m_nBleu = 0;
        break;
    case kMotCle_red: m_nRouge = bAvecParametre ? nParametre : 0; break;
    case kMotCle_green: m_nVert = bAvecParametre ? nParametre : 0; break;
    case kMotCle_blue: m_nBleu = bAvecParametre ? nParametre : 0; break;
    case kMotCle_fonttbl:
        // The producer reads each entry's name itself, bytes, escapes and \u alike, so that a
        // name split by {\*\panose} or {\*\falt} groups or written in hexadecimal stays whole.
        e.nMode = kModeNormalRTF;
        e.nDestination = kDestinationPolicesRTF;
        m_nProfondeurTablePolices = e.nProfondeur;
        m_sOctetsEntree.clear();
        m_sNomEntree.clear();
        m_bCharsetEntree = false;
        break;
    case kMotCle_f:
        if (bDansTablePolices()) {
            if (!m_sOctetsEntree.empty() || !m_sNomEntree.empty()) vTermineEntreePolice();
            m_nPoliceDefinie = nValeur;
        } else {
            vSelectionnePolice(nValeur);
        }
        break;
    case kMotCle_fcharset:
        m_nCharset = nValeur;
        if (bDansTablePolices())
            m_bCharsetEntree = true;
        else
            e.nMode = kModeCollecteRTF;
        break;
    case kMotCle_fprq:
    case kMotCle_fswiss:
    case kMotCle_froman:
    case kMotCle_fmodern:
    case kMotCle_fnil:
    case kMotCle_fscript:
    case kMotCle_fdecor:
    case kMotCle_ftech:
    case kMotCle_fbidi:
        if (!bDansTablePolices()) e.nMode = kModeCollecteRTF;
        break;
    case kMotCle_generator: e.nMode = kModeCollecteRTF; break;
    case kMotCle_fs:
        e.nTaille = nValeur;
        vAppliqueTaille(nValeur);
        break;
    case kMotCle_b: c.bGras = e.bGras = bActive; break;
    case kMotCle_i: c.bItalique = e.bItalique = bActive; break;
    case kMotCle_strike: c.bBarre = e.bBarre = bActive; break;
    case kMotCle_super: c.nPosition = e.nPosition = bActive ? 1 : 0; break;
    case kMotCle_sub: c.nPosition = e.nPosition = bActive ? 2 : 0; break;
    case kMotCle_nosupersub: c.nPosition = e.nPosition = 0; break;
    case kMotCle_ul:
    case kMotCle_uldash:
    case kMotCle_uldashd:
    case kMotCle_uldashdd:
    case kMotCle_uldb:
    case kMotCle_ulhwave:
    case kMotCle_ulldash:
    case kMotCle_ulth:
    case kMotCle_ulthd:
    case kMotCle_ullthdash:
    case kMotCle_ullthdashd:
    case kMotCle_ullthdashdd:
    case kMotCle_ulthldash:
    case kMotCle_ululdbwave:
    case kMotCle_ulwave: c.bSouligne = e.bSouligne = 1; break;
    case kMotCle_uld:
    case kMotCle_ulw:
    case kMotCle_ulnone: c.bSouligne = e.bSouligne = 0; break;
    case kMotCle_plain:
        vPlain();
        e.bGras = e.bItalique = e.bSouligne = e.bBarre = e.clrTexte = e.nPosition = 0;
        // No size and no font, as a fresh state has: the enclosing heading's size and face
        // must not come back at the next group end, and the next \f selects again.
        e.nTaille = 0;
        e.nPolice = -1;
        m_nPoliceCourante = -1;
        break;
    case kMotCle_cf:
        // Only entries of the table select a colour.
        if (nValeur >= 0 && size_t(nValeur) < m_tabCouleurs.size()) c.clrTexte = e.clrTexte = m_tabCouleurs[size_t(nValeur)];
        break;
    case kMotCle_highlight:
        if (m_tabCouleurs.empty()) break;
        if (nValeur == 0)
            c.clrFond = e.clrSurlignage = -1;
        else if (nValeur > 0 && size_t(nValeur) < m_tabCouleurs.size())
            c.clrFond = e.clrSurlignage = m_tabCouleurs[size_t(nValeur)];
        break;
    case kMotCle_field: e.nChamp = kChampRTF; break;
    case kMotCle_fldinst:
        e.nChamp = kChampInstructionRTF;
        e.nMode = kModeCollecteRTF;
        break;
    case kMotCle_fldrslt:
        e.nChamp = kChampResultatRTF;
        e.nMode = kModeNormalRTF;
        break;
    case kMotCle_qr: p.nAlignement = e.nAlignement = 1; break;
    case kMotCle_ql: p.nAlignement = e.nAlignement = 2; break;
    case kMotCle_qc: p.nAlignement = e.nAlignement = 3; break;
    case kMotCle_qj: p.nAlignement = e.nAlignement = 4; break;
    case kMotCle_li:
        p.nMargeGauche = nPixels(nValeur);
        p.bMargeGauche = 1;
        e.nRetraitGauche = nValeur;
        break;
    case kMotCle_ri:
        p.nMargeDroite = nPixels(nValeur);
        p.bMargeDroite = 1;
        break;
    case kMotCle_fi:
        p.nRetrait = nPixels(nValeur);
        p.bRetrait = 1;
        e.nRetraitPremiereLigne = nValeur;
        break;
    case kMotCle_tab:
    case kMotCle_cell: m_nTabulations++; break;
    case kMotCle_emdash:
    case kMotCle_endash:
    case kMotCle_rquote:
        // Characters of the body: written where they stand, with the formatting in force.
        if (e.nMode != kModeNormalRTF || bDansTablePolices()) break;
        vAvantCaractere();
        return nCaractereSpecial(nId);
    case kMotCle_par:
    case kMotCle_line:
    case kMotCle_row:
        vAvantCaractere();
        nEcritTexte(kSautLigne);
        vMarqueParagraphe(nId);
        break;
    case kMotCle_pard:
        p.nAlignement = 0;
        p.bListeSuivant = 0;
        p.bMargeGauche = p.bMargeDroite = p.bRetrait = 0;
        p.tabTabulations.vLibere();
        p.bDansTableau = 0;
        c.nInterligne = c.nInterligneEmis = c.nEspaceAvant = c.nEspaceAvantEmis = 0;
        c.nEspaceApres = c.nEspaceApresEmis = 0;
        m_nPoliceCourante = -1;
        e.nAlignement = e.nRetraitGauche = e.nRetraitPremiereLigne = 0;
        vMarqueParagraphe(nId);
        break;
    case kMotCle_page: return nEcritTexte(u"<div>");
    case kMotCle_pntext:
        p.bListeSuivant = 1;
        return kMotSauteGroupeRTF;
    case kMotCle_sl: c.nInterligne = nValeur; break;
    case kMotCle_sb: c.nEspaceAvant = nValeur; break;
    case kMotCle_sa: c.nEspaceApres = nValeur; break;
    case kMotCle_slmult:
        if (bAvecParametre && nParametre == 1) c.bInterligneMultiple = 1;
        break;
    case kMotCle_deftab: m_nTabDefaut = nValeur; break;
    case kMotCle_tx: p.tabTabulations.vAjoute(int(nValeur)); break;
    case kMotCle_tqdec: m_bTabDecimale = 1; break;
    case kMotCle_u:
        if (e.nMode != kModeNormalRTF && !bDansTablePolices()) break;
        // N wraps to 16 bits: \u-4064 is U+F020.
        bCaractereW(char16_t(uint32_t(nValeur) & 0xFFFF));
        m_nSautUnicode = e.nSautUnicode > 0 ? e.nSautUnicode : 0;
        break;
    case kMotCle_uc: e.nSautUnicode = nValeur > 0 ? nValeur : 0; break;
    case kMotCle_ansicpg:
        m_nCodePageAnsi = nValeur;
        m_bAnsicpg = true;
        break;
    case kMotCle_bkmkstart:
        e.nMode = kModeCollecteRTF;
        e.nDestination = kDestinationSignetDebutRTF;
        break;
    case kMotCle_bkmkend:
        e.nMode = kModeCollecteRTF;
        e.nDestination = kDestinationSignetFinRTF;
        break;
    default: break;
    }
    return kMotTraiteRTF;
}

int CProdHTML::nSymboleLecteur(char c) {
    switch (c) {
    case '\'':
        if (m_pEtat != nullptr) {
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationHexaRTF;
        }
        return 1;
    case '*':
        if (m_pEtat != nullptr) m_pEtat->bIgnorable = 1;
        return 1;
    case '\r':
    case '\n':
        // A backslash before a line end is a paragraph mark.
        if (!bModeTexte()) return 1;
        return nMotControle("par", 0, 0) != kMotEchecRTF ? 1 : 0;
    default: return -1;
    }
}

int CProdHTML::bSymboleControle(char c) {
    m_nBlancs = 0;
    if (const int n = nSymboleLecteur(c); n != -1) return n;
    const char16_t* psz = nullptr;
    switch (c) {
    case '_': psz = u"-"; break;
    case '-': psz = u"<wbr />"; break;
    case '~': psz = u"&nbsp;"; break;
    case '\\': psz = u"\\"; break;
    case '{': psz = u"{"; break;
    case '}': psz = u"}"; break;
    default: return 1;
    }
    // Text symbols belong to the body only; a pending \u fallback takes them first.
    if (!bModeTexte()) return 1;
    if (m_nSautUnicode > 0) {
        m_nSautUnicode--;
        return 1;
    }
    vAvantCaractere();
    return bEcrit(psz);
}

int CProdHTML::bFinGroupe(stETATGROUPERTF* pEnglobant) {
    // A \u fallback never reaches past its group.
    m_nSautUnicode = 0;
    m_nBlancs = 0;
    if (pEnglobant == nullptr) return 0;

    if (m_nProfondeurTablePolices >= 0) {
        // An entry (or the table) ends: an entry without its ";" is kept all the same.
        if (pEnglobant->nProfondeur <= m_nProfondeurTablePolices && (!m_sOctetsEntree.empty() || !m_sNomEntree.empty()))
            vTermineEntreePolice();
        if (pEnglobant->nProfondeur >= m_nProfondeurTablePolices) return 1;
        m_nProfondeurTablePolices = -1;
    }

    stETATCARACTEREHTML& c = m_stCar;
    c.bGras = pEnglobant->bGras;
    c.bItalique = pEnglobant->bItalique;
    c.bSouligne = pEnglobant->bSouligne;
    c.bBarre = pEnglobant->bBarre;
    c.nPosition = pEnglobant->nPosition;
    c.clrTexte = pEnglobant->clrTexte;
    c.clrFond = pEnglobant->clrSurlignage;
    c.nCharset = pEnglobant->nCharset;
    if (pEnglobant->nTaille != 0) {
        vAppliqueTaille(pEnglobant->nTaille);
    } else {
        c.nDemiPoints = 0;
        c.nClasseTaille = 3;
    }
    if (pEnglobant->nPolice == -1) {
        // No font in the enclosing group: no face of a font left inside, and its charset.
        m_nPoliceCourante = -1;
        vVideTampon8Bits();
        c.szFace[0] = 0;
        m_nCharset = pEnglobant->nCharset;
        m_bCharsetAnsi = false;
    } else {
        vSelectionnePolice(pEnglobant->nPolice);
    }
    // The link ends with the field result: inside it, at its own end, or at
    // the end of a field that had no result.
    const LONG nChampQuitte = m_pEtat != nullptr ? m_pEtat->nChamp : kChampAucunRTF;
    if (pEnglobant->nChamp == kChampResultatRTF || nChampQuitte == kChampResultatRTF ||
        (pEnglobant->nChamp == kChampAucunRTF && nChampQuitte != kChampAucunRTF)) {
        c.bLien = 0;
        c.sCible.vVide();
    }
    vMetAJourEtat();
    m_nBlancs = 0;
    stPARAGRAPHEHTML& p = m_stParagraphe;
    p.nAlignement = pEnglobant->nAlignement;
    p.nMargeGauche = nPixels(pEnglobant->nRetraitGauche);
    p.bMargeGauche = 1;
    p.nRetrait = nPixels(pEnglobant->nRetraitPremiereLigne);
    p.bRetrait = 1;
    return 1;
}

// ---- CProdHTMLEx

CProdHTMLEx::CProdHTMLEx() { vInitFlux(); }

CProdHTMLEx::~CProdHTMLEx() = default;

void CProdHTMLEx::vInitFlux() {
    m_pFlux = new CMemoryStream;
    m_clFichier.vAttache(m_pFlux);
    m_nCaracteres = 0;
    m_nDebutPlage = 0;
    m_bPlage = 0;
    m_nLongueurPlage = 0;
}

int CProdHTMLEx::nGetGenre() { return int(CREATE_ALWAYS); }

int CProdHTMLEx::bDansPlage() {
    if (m_nCaracteres < m_nDebutPlage) return 0;
    if (m_bPlage && int64_t(m_nCaracteres) >= int64_t(m_nDebutPlage) + m_nLongueurPlage) return 0;
    return 1;
}

int CProdHTMLEx::bCaractere(char c) {
    const bool bDans = bDansPlage() != 0;
    if (c != '\r' && c != '\n') m_nCaracteres++;
    return bDans ? CProdHTML::bCaractere(c) : 1;
}

int CProdHTMLEx::bEcrit(const char16_t* pszTexte) {
    if (pszTexte == nullptr || pszTexte[0] == 0) {
        vVideTampon8Bits();
        return 1;
    }
    return bEcritTexteN(pszTexte, nLongueurW(pszTexte));
}

int CProdHTMLEx::bEcritN(const char16_t* pszTexte, int n) {
    if (m_nVoieDirecte < 0) m_nVoieDirecte = typeid(*this) == typeid(CProdHTMLEx) ? 1 : 0;
    // A derived producer may write otherwise.
    if (m_nVoieDirecte == 0) return bEcrit(pszTexte);
    return bEcritTexteN(pszTexte, n);
}

int CProdHTMLEx::bEcritTexteN(const char16_t* pszTexte, int n) {
    if (m_nVoieDirecte < 0) m_nVoieDirecte = typeid(*this) == typeid(CProdHTMLEx) ? 1 : 0;
    // This class's own flush has nothing to do without pending bytes.
    if (m_nVoieDirecte == 0 || !m_sTampon8Bits.empty()) vVideTampon8Bits();
    if (pszTexte == nullptr || n <= 0) return 1;
    if (pszTexte[0] == u'<') {
        // Markup (the producer's tags): cut at its next '<', as below.
        vVideTexteEnAttente();
        const int i = n > 1 ? CDocHTML::nChercheUnite(pszTexte + 1, n - 1, u'<') : -1;
        const int iCoupe = i >= 0 ? i + 1 : 0;
        m_clDoc.vAjouteCoupe(pszTexte + iCoupe, n - iCoupe);
        return 1;
    }
    // Text without markup waits and joins the tree as one piece: the tree appends text to
    // text, so the result is the same as piece by piece.
    const int iBalise = CDocHTML::nChercheUnite(pszTexte, n, u'<');
    if (iBalise < 0) {
        m_sTexteEnAttente.append(pszTexte, size_t(n));
        return 1;
    }
    vVideTexteEnAttente();
    // The tree keeps a piece from its first '<' past the first unit.
    int iCoupe = iBalise;
    if (iCoupe == 0 && n > 1) {
        const int i = CDocHTML::nChercheUnite(pszTexte + 1, n - 1, u'<');
        iCoupe = i >= 0 ? i + 1 : 0;
    }
    m_clDoc.vAjouteCoupe(pszTexte + iCoupe, n - iCoupe);
    return 1;
}

bool CProdHTMLEx::bTexteDirect() const {
    return !m_bParagrapheEnAttente && m_nTabulations <= 0 && m_nSautUnicode <= 0 && !m_bEcritureInterne &&
           m_sTampon8Bits.empty() && !m_bPlage && m_nCaracteres >= m_nDebutPlage && !bDansTablePolices() &&
           !bOctetEnAttente() && nEcartEtat() == 0;
}

void CProdHTMLEx::vTexteDirect(const char* p, int n) {
    // What bCaractere and bEcrit make of each byte, appended to the pending text: a slice of
    // bytes at a time is written into a block with room for the longest markup of each (8
    // units), then appended.
    if (n > kTranche) {
        for (int i = 0; i < n; i += kTranche) vTexteDirect(p + i, n - i < kTranche ? n - i : kTranche);
        return;
    }
    if (m_pTranche == nullptr) m_pTranche = std::make_unique<char16_t[]>(size_t(8) * kTranche);
    char16_t* const pDebut = m_pTranche.get();
    char16_t* q = pDebut;
    LONG nCaracteres = 0;
    LONG nBlancs = m_nBlancs;
    auto vCopie = [&q](const char16_t* psz) {
        for (; *psz != 0; psz++) *q++ = *psz;
    };
    for (int i = 0; i < n; i++) {
        const BYTE b = BYTE(p[i]);
        if (kOctetsSimples.t[b]) {
            *q++ = char16_t(b);
            nCaracteres++;
            nBlancs = 0;
            continue;
        }
        if (b == ' ') {
            if ((nBlancs & 1) != 0) {
                std::memcpy(q, u"&nbsp;", 6 * sizeof(char16_t));
                q += 6;
            } else {
                *q++ = u' ';
            }
            nBlancs++;
            nCaracteres++;
            continue;
        }
        nBlancs = 0;
        if (b == 0x0A || b == 0x0D) continue;
        nCaracteres++;
        if (const char16_t* psz = pszMarqueOctet(b)) {
            vCopie(psz);
        } else if (b >= 0x80) {
            const char16_t sz[7] = {u'&', u'#', char16_t(u'0' + b / 100), char16_t(u'0' + b / 10 % 10),
                                    char16_t(u'0' + b % 10), u';', 0};
            vCopie(sz);
        }
        // A NUL byte writes nothing.
    }
    m_sTexteEnAttente.append(pDebut, size_t(q - pDebut));
    m_nBlancs = nBlancs;
    m_nCaracteres += nCaracteres;
}

int CProdHTMLEx::nTexte(const char* p, int n, const stETATGROUPERTF& stEtat) {
    if (m_nVoieDirecte < 0) m_nVoieDirecte = typeid(*this) == typeid(CProdHTMLEx) ? 1 : 0;
    if (m_nVoieDirecte == 0) return CProdHTML::nTexte(p, n, stEtat);
    // Byte after byte until nothing is left to do around a byte; the rest at once (writing
    // text changes neither the state nor the mode).
    for (int i = 0; i < n;) {
        if (bTexteDirect()) {
            vTexteDirect(p + i, n - i);
            return n;
        }
        const char c = p[i++];
        if (c != '\r' && c != '\n') vAvantCaractere();
        if (!bCaractere(c)) return -1;
        if (stEtat.nMode != kModeNormalRTF) return i;
    }
    return n;
}

void CProdHTMLEx::vVideTexteEnAttente() {
    if (m_sTexteEnAttente.empty()) return;
    // Pieces with a '<' never wait: no scan is needed.
    m_clDoc.vAjouteTexte(m_sTexteEnAttente.data(), int(std::min<size_t>(m_sTexteEnAttente.size(), INT32_MAX)));
    m_sTexteEnAttente.clear();
}

int CProdHTMLEx::vEcritEntete() {
    if (!m_bCorps) return 1;
    return bEcrit(u"<body topmargin=1 leftmargin=1 marginwidth=1 marginheight=1>");
}

int CProdHTMLEx::nEcritTexte(const char16_t* pszTexte) {
    // The producer's own texts are known by their address first.
    if (pszTexte != nullptr && (pszTexte == kSautLigne || pszTexte == kTabulation || bEgalW(pszTexte, kTabulation) ||
                                bEgalW(pszTexte, u"&#151;") || bEgalW(pszTexte, u"&#150;") ||
                                bEgalW(pszTexte, kSautLigne))) {
        m_nCaracteres++;
        if (!bDansPlage()) return 1;
    }
    return CProdHTML::nEcritTexte(pszTexte);
}

void CProdHTMLEx::vFinalise() {
    const int64_t nTaille = m_pFlux != nullptr ? m_pFlux->nGetTaille() : 0;
    const BYTE* p = m_pFlux != nullptr ? m_pFlux->pGetBloc() : nullptr;
    if (p == nullptr || nTaille < 2 || p[nTaille - 2] != 0 || p[nTaille - 1] != 0) {
        const BYTE tabZero[2] = {0, 0};
        m_clFichier.bEcrit(tabZero, 2, nullptr);
    }
    const int64_t n = m_pFlux != nullptr ? m_pFlux->nGetTaille() / 2 : 0;
    p = m_pFlux != nullptr ? m_pFlux->pGetBloc() : nullptr;
    int64_t nUnites = 0;
    if (p != nullptr)
        while (nUnites < n && (p[2 * nUnites] | p[2 * nUnites + 1]) != 0) nUnites++;
    m_sResultat.vVide();
    if (nUnites == 0 || nUnites > 0x3FFFFFFF) return;
    m_sResultat.vReserve(int(nUnites));
    char16_t* psz = m_sResultat.pszBuffer();
    if (psz == nullptr) return;
    for (int64_t i = 0; i < nUnites; i++) psz[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
    psz[nUnites] = 0;
}

void CProdHTMLEx::vFinDocument() {
    vFinParagraphe();
    // The tree goes straight into the result: what vFinalise would make of its stream.
    vVideTexteEnAttente();
    if (m_psSortieW != nullptr)
        m_clDoc.vEcritTexte(*m_psSortieW);
    else
        m_clDoc.vEcritTexte(m_sResultat);
    m_clFichier.bFerme();
    // The page end no longer reaches the result.
    vEcritPied();
}

namespace {

// A UTF-16 text read as its bytes in a single-byte code page, converted a slice at a time as
// the reader asks: a large text's whole 8-bit copy is never made (it would be fresh memory,
// written once and read once). The bytes are those of the whole conversion, its terminating
// zero included: each unit gives one byte, a surrogate pair one, and no slice ends inside a
// pair.
class CFluxTexteAnsi : public CMemoryStream {
public:
    CFluxTexteAnsi(const char16_t* psz, int nUnites, UINT nCodePage, int64_t nOctets)
        : m_psz(psz), m_nUnites(nUnites), m_nCodePage(nCodePage), m_nTaille(nOctets) {}
    BOOL bFerme() override { return TRUE; }
    BOOL bEstOuvert() override { return TRUE; }
    int64_t nGetTaille() override { return m_nTaille; }
    int64_t nGetPosition() override { return m_nPosition; }
    BOOL bPositionne(int64_t, DWORD) override { return FALSE; }
    BOOL bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu) override {
        if (pnLu != nullptr) *pnLu = 0;
        if (pBuffer == nullptr || pnLu == nullptr) return FALSE;
        auto* p = static_cast<char*>(pBuffer);
        DWORD nLu = 0;
        int64_t nUnites = std::min<int64_t>(nOctets, m_nUnites - m_iUnite);
        if (nUnites > 0) {
            // A pair is converted whole: one unit less, or one more when the slice is one unit.
            const int64_t iDernier = m_iUnite + nUnites - 1;
            if (m_psz[iDernier] >= 0xD800 && m_psz[iDernier] <= 0xDBFF && iDernier + 1 < m_nUnites &&
                m_psz[iDernier + 1] >= 0xDC00 && m_psz[iDernier + 1] <= 0xDFFF)
                nUnites += nUnites > 1 ? -1 : 1;
            const int n = WideCharToMultiByte(m_nCodePage, 0, m_psz + m_iUnite, int(nUnites), p, int(nOctets), nullptr,
                                              nullptr);
            if (n <= 0) return FALSE;
            m_iUnite += nUnites;
            nLu = DWORD(n);
        }
        // The terminating zero, once the units are read.
        if (m_iUnite >= m_nUnites && nLu < nOctets && m_nPosition + nLu + 1 == m_nTaille) p[nLu++] = 0;
        m_nPosition += nLu;
        if (m_nPosition > m_nTaille) return FALSE;
        *pnLu = nLu;
        return TRUE;
    }

private:
    const char16_t* m_psz;
    int64_t m_nUnites;
    UINT m_nCodePage;
    int64_t m_nTaille;
    int64_t m_iUnite = 0;
    int64_t m_nPosition = 0;
};

// The reader over such a stream.
class CLecteurRTFAnsi : public CLecteurRTF {
public:
    explicit CLecteurRTFAnsi(CFluxTexteAnsi* pFlux, int nTranche) {
        clGetFichier().vAttache(pFlux);
        if (nTranche > 0) vSetTailleBloc(nTranche);
    }
    int bExisteSource() override { return 1; }
    int bOuvreSource() override { return 1; }
};

bool bCodePageMonoOctet(UINT nCp) {
    switch (nCp) {
    case 932: case 936: case 949: case 950: case 1361: case CP_UTF8: return false;
    default: return bCodePageConnu(nCp);
    }
}

// The read of nConvertitRTFEnHTMLAncien: a large text in a single-byte code page through the
// slices (nTranche bytes at a time, 0: the reader's own size), another through the reader's
// whole copy. nTranche < 0: always the whole copy.
int nLitRTFAncien(const char16_t* pszRTF, CProdHTMLEx& clProd, int nTranche) {
    if (pszRTF == nullptr) pszRTF = u"";
    constexpr int kGrandTexte = 4 << 20;
    if (nTranche >= 0) {
        const int nUnites = nLongueurW(pszRTF);
        const UINT nCp = UINT(nCodePageReel(kCodePageAnsi));
        if ((nUnites >= kGrandTexte || nTranche > 0) && nUnites > 0 && bCodePageMonoOctet(nCp)) {
            // The whole conversion's size, refused where it would be.
            const int nOctets = WideCharToMultiByte(nCp, 0, pszRTF, nUnites, nullptr, 0, nullptr, nullptr);
            if (nOctets <= 0 || int64_t(nOctets) + 1 >= CXYString<char>::kMaxUnites) return 0;
            CLecteurRTFAnsi clLecteur(new CFluxTexteAnsi(pszRTF, nUnites, nCp, int64_t(nOctets) + 1), nTranche);
            clLecteur.vAjouteTraiteRTF(&clProd);
            return clLecteur.bLit();
        }
    }
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clProd);
    return clLecteur.bSetTexte(pszRTF) ? clLecteur.bLit() : 0;
}

} // namespace

int nConvertitRTFEnHTMLAncien(const char16_t* pszRTF, CTString& clHTML, int bCorps, int bCodePage1252) {
    CProdHTMLEx clProd;
    clProd.vSetCorps(bCorps);
    clProd.vSetCodePage1252(bCodePage1252);
    int nLu = nLitRTFAncien(pszRTF, clProd, 0);
    clProd.vTransfereResultat(clHTML);
    return nLu;
}

int nConvertitRTFEnHTMLAncienTranches(const char16_t* pszRTF, CXYStringW& sHTML, int bCorps, int bCodePage1252,
                                      int nTranche) {
    sHTML.vVide();
    CProdHTMLEx clProd;
    clProd.vSetCorps(bCorps);
    clProd.vSetCodePage1252(bCodePage1252);
    clProd.vSetSortieW(&sHTML);
    // Written at the document's end only: empty when the read failed.
    return nLitRTFAncien(pszRTF, clProd, nTranche);
}

int nConvertitRTFEnHTMLAncien(const char16_t* pszRTF, CXYStringW& sHTML, int bCorps, int bCodePage1252) {
    return nConvertitRTFEnHTMLAncienTranches(pszRTF, sHTML, bCorps, bCodePage1252, 0);
}
