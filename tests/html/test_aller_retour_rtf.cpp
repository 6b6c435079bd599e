// The RTF written from HTML reads back through the module's RTF reader: a consumer that
// decodes the text bytes and \'hh by \ansicpg and \uN as UTF-16 units finds every character
// of the source, in order, and the outermost group closes at the last byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/xystring.h"
#include "html/analyseur.h"
#include "platform/runtime/qxruntime.h"
#include "platform/win/codepage.h"
#include "rtf/lecteurrtf.h"
#include "tests/common/test_support.h"
#include "tests/html/arbre_support.h"

namespace {

// Plain text of an RTF document: the text of the body and of link results; tables,
// generator and link instructions skipped.
class CTexteRTF : public CTraiteRTFNeutre {
public:
    std::u16string sTexte;
    int nCodePage = 1252;

    int bCaractere(char c) override {
        if (m_nSauter > 0) {
            m_nSauter--;
            return 1;
        }
        m_sOctets += c;
        return 1;
    }
    int bSymboleControle(char c) override {
        if (c == '\'' && m_pEtat != nullptr) {
            m_pEtat->nMode = kModeCollecteRTF;
            m_pEtat->nDestination = kDestinationHexaRTF;
        } else if (c == '*' && m_pEtat != nullptr) {
            m_pEtat->bIgnorable = 1;
        } else if (c == '\\' || c == '{' || c == '}') {
            bCaractere(c);
        }
        return 1;
    }
    int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) override {
        const std::string s = pszMot;
        if (s == "ansicpg" && bAvecParametre) {
            nCodePage = nParametre;
        } else if (s == "fonttbl" || s == "colortbl") {
            return kMotSauteGroupeRTF;
        } else if (s == "field") {
            m_pEtat->nChamp = kChampRTF;
        } else if (s == "fldinst") {
            return kMotSauteGroupeRTF;
        } else if (s == "fldrslt") {
            m_pEtat->nChamp = kChampResultatRTF;
        } else if (s == "u" && bAvecParametre) {
            vVide();
            sTexte += char16_t(nParametre & 0xFFFF);
            m_nSauter = m_nUc;
        } else if (s == "uc" && bAvecParametre) {
            m_nUc = nParametre;
        } else if (s == "par" || s == "line" || s == "tab") {
            vVide();
            sTexte += s == "tab" ? u'\t' : u'\n';
        } else if (m_pEtat != nullptr && m_pEtat->bIgnorable) {
            return kMotSauteGroupeRTF;
        }
        return kMotTraiteRTF;
    }
    void vSetEtatLecteur(stETATGROUPERTF* p) override { m_pEtat = p; }
    int bFinGroupe(stETATGROUPERTF*) override {
        vVide();
        return 1;
    }
    void vFinDocument() override { vVide(); }

private:
    void vVide() {
        m_nSauter = 0;
        if (m_sOctets.empty()) return;
        std::u16string s(m_sOctets.size() * 2 + 2, u'\0');
        const int n = MultiByteToWideChar(UINT(nCodePage), 0, m_sOctets.data(), int(m_sOctets.size()), s.data(),
                                          int(s.size()));
        s.resize(n > 0 ? size_t(n) : 0);
        sTexte += s;
        m_sOctets.clear();
    }
    stETATGROUPERTF* m_pEtat = nullptr;
    std::string m_sOctets;
    int m_nSauter = 0;
    int m_nUc = 1;
};

// Characters other than white space, in order.
std::u16string sSansBlancs(const std::u16string& s) {
    std::u16string r;
    for (char16_t c : s)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && c != 0xA0) r += c;
    return r;
}

std::u16string sDepuisUtf8(const std::string& s) {
    CXYStringW w(s.c_str(), int(s.size()));
    return std::u16string(w.psz(), size_t(w.nLongueur()));
}

using qxtest::sDefautStructure;

struct stRESULTAT {
    std::string sRTF;
    std::u16string sTexte;
    bool bLu;
};

stRESULTAT stRelit(const std::string& sHTML, int nCodePageDocument, DWORD dwOptions = 0) {
    CAnalyseurHTML cl(nullptr, dwOptions);
    EXPECT_TRUE(cl.bAnalyse(sHTML.data(), int(sHTML.size()), nCodePageDocument));
    CXYStringA s;
    cl.vGenereRTF(&s, -1);
    stRESULTAT r;
    r.sRTF.assign(s.psz(), size_t(s.nLongueur()));
    CTexteRTF clTexte;
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clTexte);
    clLecteur.bSetBuffer(r.sRTF.data(), int(r.sRTF.size()));
    r.bLu = clLecteur.bLit() != 0;
    r.sTexte = clTexte.sTexte;
    return r;
}

// Tables, nested lists, links, colours, fonts, headings, escapes and several scripts.
const char kDocument[] =
    "<html><head><title>Not in the text</title>"
    "<style>p { color: red }</style></head><body>"
    "<h1 style=\"color: #336699\">Rapport {annuel} \\ 2024</h1>"
    "<p align=justify>Le caf&eacute; co&ucirc;te 3&nbsp;&euro; &amp; plus.</p>"
    "<p><font face=\"Arial\" color=red size=+1>Rouge</font> <span style=\"background-color: yellow; "
    "font-family: 'Courier New', monospace\">surligné</span> <b>gras</b> <i>italique</i> <u>souligné</u></p>"
    "<ul><li>Один</li><li>Два<ol><li>Три</li></ol></li></ul>"
    "<table border=1><tr><th>Ελληνικά</th><td>日本語のテキスト</td></tr>"
    "<tr><td><a href=\"http://example.com/a?b=1&amp;c=2\">lien ici</a></td><td>😀 emoji</td></tr></table>"
    "<pre>brut {\r\n  gardé}</pre>"
    "<dl><dt>terme<dd>définition</dl>"
    "<script>var pas_ici = 1;</script><button>non</button>fin"
    "</body></html>";

const char kAttendu[] = "Rapport{annuel}\\2024"
                        "Lecaféco\xC3\xBBte3€&plus."
                        "Rougesurlignégrasitaliquesouligné"
                        "ОдинДваТри"
                        "Ελληνικά日本語のテキスト"
                        "lienici😀emoji"
                        "brut{gardé}"
                        "termedéfinition"
                        "fin";

} // namespace

TEST(AllerRetourRTF, DocumentVarieEnUtf8) {
    const stRESULTAT r = stRelit(kDocument, 65001);
    EXPECT_TRUE(r.bLu);
    EXPECT_EQ(sDefautStructure(r.sRTF), "");
    const std::u16string sAttendu = sDepuisUtf8(kAttendu);
    if (sSansBlancs(r.sTexte) != sAttendu) qxtest::sEcritSortie("aller_retour_utf8.rtf", r.sRTF);
    EXPECT_EQ(qxtest::sUtf8(sSansBlancs(r.sTexte).c_str()), qxtest::sUtf8(sAttendu.c_str()));
    // Outside 1252, as \uN? (the emoji as its two surrogates).
    EXPECT_NE(r.sRTF.find("\\u1054?"), std::string::npos);
    EXPECT_NE(r.sRTF.find("\\u-10179?\\u-8704?"), std::string::npos);
}

TEST(AllerRetourRTF, CyrilliqueEn1251) {
    // The same Cyrillic as 1251 bytes: the document's code page given to the parser, then
    // by a META charset.
    const std::string sCyrillique = "<p>\xCE\xE4\xE8\xED <b>\xC4\xE2\xE0</b></p><ul><li>\xD2\xF0\xE8</ul>";
    const std::u16string sAttendu = u"\u041E\u0434\u0438\u043D\u0414\u0432\u0430\u0422\u0440\u0438";
    for (int nCas = 0; nCas < 2; nCas++) {
        const std::string sHTML =
            nCas == 0 ? sCyrillique
                      : "<head><meta http-equiv=Content-Type content=\"text/html; charset=KOI8-R\"></head>" + sCyrillique;
        const stRESULTAT r = stRelit(sHTML, nCas == 0 ? 1251 : -1);
        EXPECT_TRUE(r.bLu);
        EXPECT_EQ(sDefautStructure(r.sRTF), "");
        EXPECT_EQ(qxtest::sUtf8(sSansBlancs(r.sTexte).c_str()), qxtest::sUtf8(sAttendu.c_str())) << nCas;
    }
    // With 1251 as the runtime's code page the bytes stay bytes and \ansicpg says so.
    qxrt_FixeCodePage(1251);
    const stRESULTAT r = stRelit(sCyrillique, -1);
    qxrt_FixeCodePage(1252);
    EXPECT_NE(r.sRTF.find("\\ansicpg1251"), std::string::npos);
    EXPECT_NE(r.sRTF.find("\xCE\xE4\xE8\xED"), std::string::npos);
    EXPECT_EQ(qxtest::sUtf8(sSansBlancs(r.sTexte).c_str()), qxtest::sUtf8(sAttendu.c_str()));
}

TEST(AllerRetourRTF, PageDoubleOctet) {
    // Shift_JIS as the runtime's page: two-byte characters as \'hh pairs, so that a trail
    // byte 0x5C ("表") never reads as a backslash.
    if (!bCodePageConnu(932)) GTEST_SKIP() << "no 932 on this system";
    const std::string sHTML = "<p>\x95\x5C\x8E\xA6 {x} \x83\x65\x83\x58\x83\x67</p>";
    qxrt_FixeCodePage(932);
    const stRESULTAT r = stRelit(sHTML, -1);
    qxrt_FixeCodePage(1252);
    EXPECT_TRUE(r.bLu);
    EXPECT_EQ(sDefautStructure(r.sRTF), "");
    EXPECT_NE(r.sRTF.find("\\'95\\'5c"), std::string::npos) << r.sRTF;
    EXPECT_EQ(qxtest::sUtf8(sSansBlancs(r.sTexte).c_str()), "表示{x}テスト");
}
