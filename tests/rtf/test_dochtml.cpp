#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/memstream.h"
#include "foundation/xfile.h"
#include "platform/win/fichiers.h"
#include "rtf/dochtml.h"

namespace {

std::u16string sProduit(std::initializer_list<const char16_t*> pieces) {
    CDocHTML d;
    for (const char16_t* p : pieces) d.vAjoute(p);
    CTString s;
    d.vEcritTexte(s);
    return s.pszGet();
}

std::string sUtf8(const std::u16string& s) { return std::string(s.begin(), s.end()); } // ASCII cases

} // namespace

TEST(DocHTML, Tidying) {
    const struct {
        std::initializer_list<const char16_t*> pieces;
        const char16_t* pszAttendu;
    } tab[] = {
        // Same kind, no attributes: merged.
        {{u"<b>", u"x", u"</b>", u"<b>", u"y", u"</b>"}, u"<b>xy</b>"},
        // A run of mergeable siblings becomes one element.
        {{u"<i>", u"1", u"</i>", u"<i>", u"2", u"</i>", u"<i>", u"3", u"</i>"}, u"<i>123</i>"},
        // The second has no attributes, the first one: apart.
        {{u"<font color=\"000000\">", u"a", u"</font>", u"<font>", u"b", u"</font>"},
         u"<font color=\"000000\">a</font><font>b</font>"},
        // The second's attributes are among the first's: one element with the first's.
        {{u"<font face=\"Arial\" color=\"000000\" >", u"a", u"</font>", u"<font color=\"000000\">", u"b", u"</font>"},
         u"<font face=\"Arial\" color=\"000000\">ab</font>"},
        // Values compare without regard to case, names exactly.
        {{u"<font color=\"ABCDEF\">", u"a", u"</font>", u"<font color=\"abcdef\">", u"b", u"</font>"},
         u"<font color=\"ABCDEF\">ab</font>"},
        {{u"<font color=\"ABCDEF\">", u"a", u"</font>", u"<font Color=\"ABCDEF\">", u"b", u"</font>"},
         u"<font color=\"ABCDEF\">a</font><font Color=\"ABCDEF\">b</font>"},
        // Divs are never merged; their texts are tidied instead.
        {{u"<div >", u"a", u"</div>", u"<div>", u"b", u"</div>"}, u"<div>a</div><div>b</div>"},
        {{u"<div  align=\"left\" >", u"a", u"</div>", u"<div align=\"left\">", u"b", u"</div>"},
         u"<div align=\"left\">a</div><div align=\"left\">b</div>"},
        // Li elements are never merged.
        {{u"<li>", u"a", u"</li>", u"<li>", u"b", u"</li>"}, u"<li>a</li><li>b</li>"},
        // Empty elements go, also those emptied in turn.
        {{u"<i>", u"</i>", u"x"}, u"x"},
        {{u"<div>", u"<font face=\"A\">", u"<b>", u"</b>", u"</font>", u"</div>", u"y"}, u"y"},
        // A closing tag that does not close the current element is dropped; the writer
        // closes what stays open.
        {{u"<div>", u"<font color=\"1\">", u"a", u"</div>", u"b"}, u"<div><font color=\"1\">ab</font></div>"},
        {{u"<B>", u"x", u"</b>", u"y"}, u"<B>x</B>y"},
        // Self-contained elements never hold content.
        {{u"<div>", u"a", u"<br />", u"b", u"</div>"}, u"<div>a<br />b</div>"},
        // Merged children may merge in turn.
        {{u"<font color=\"1\">", u"<b>", u"x", u"</b>", u"</font>", u"<font color=\"1\">", u"<b>", u"y", u"</b>",
          u"</font>"},
         u"<font color=\"1\"><b>xy</b></font>"},
        // Everything before a '<' past the first unit is dropped.
        {{u"ab<b>", u"c"}, u"<b>c</b>"},
        // A closing tag at the root is dropped.
        {{u"</font>", u"z"}, u"z"},
        // An unmatched quote does not make the reader walk past the tag.
        {{u"<font face=\"Ar>", u"a", u"</font>", u"<font face=\"Ar>", u"b", u"</font>"}, u"<font face=\"Ar\">ab</font>"},
        {{u"<font x>", u"a", u"</font>", u"<font x=>", u"b", u"</font>"}, u"<font x>a</font><font x=>b</font>"},
    };
    for (const auto& e : tab) EXPECT_EQ(sUtf8(sProduit(e.pieces)), sUtf8(e.pszAttendu));
}

TEST(DocHTML, TagNames) {
    const struct {
        const char16_t* psz;
        const char16_t* pszNom;
    } tab[] = {
        {u"<div>", u"div"},
        {u"<font face=\"x\">", u"font"},
        {u"<br />", u"br"},
        {u"<A HREF=\"u\"  Style=\"\">", u"A"},
        {u"< x>", u""},
        {u" x>", u"x"}, // a blank only at the start
        {u"<", u""},
        {u"<>", u""},
    };
    for (const auto& e : tab) {
        std::u16string s(e.psz);
        EXPECT_EQ(std::u16string(CDocHTML::sNomBalise(s.data(), int(s.size())).pszGet()), e.pszNom) << sUtf8(s);
    }
}

TEST(DocHTML, CurrentAfterTidying) {
    CDocHTML d;
    d.vAjoute(u"<b>");
    d.vAjoute(u"x");
    d.vAjoute(u"</b>");
    d.vAjoute(u"<b>");
    d.vAjoute(u"y");
    CTString s;
    d.vEcritTexte(s); // the open second b merges into the first
    EXPECT_EQ(d.pGetCourant(), d.pGetRacine());
    d.vAjoute(u"<i>");
    d.vAjoute(u"z"); // still safe to add
    d.vEcritTexte(s);
    EXPECT_EQ(sUtf8(s.pszGet()), "<b>xy</b><i>z</i>");
}

TEST(DocHTML, DeepNestingIsWalkedIteratively) {
    CDocHTML d;
    for (int i = 0; i < 200000; i++) d.vAjoute(i % 2 ? u"<u>" : u"<font color=\"1\">");
    d.vAjoute(u"x");
    CTString s;
    d.vEcritTexte(s);
    EXPECT_EQ(s.nLongueur(), 100000 * (3 + 4 + 16 + 7) + 1);
}

// A div's tidied text is what replacing every "  " by " ", then every " >" by ">", gives, on
// generated tags of blanks, attributes and stray '>' (two alike, so that they are tidied).
TEST(DocHTML, DivTextsTidiedAsByReplacement) {
    static const char16_t* const tabMorceaux[] = {u" ", u"  ", u"   ", u"align=\"left\"", u" >", u">", u"x"};
    unsigned x = 7;
    for (int nCas = 0; nCas < 500; nCas++) {
        std::u16string sTag = u"<div ";
        const int nMorceaux = nCas % 9;
        for (int i = 0; i < nMorceaux; i++) {
            x = x * 1103515245u + 12345u;
            sTag += tabMorceaux[(x >> 8) % (sizeof(tabMorceaux) / sizeof(tabMorceaux[0]))];
        }
        sTag += u">";
        CTString clAttendu(sTag.c_str());
        clAttendu.vRemplaceTout(u"  ", u" ");
        clAttendu.vRemplaceTout(u" >", u">");
        // The writer closes each with the name its tidied text gives.
        const std::u16string sFin =
            std::u16string(u"</") + CDocHTML::sNomBalise(clAttendu.pszGet(), clAttendu.nLongueur()).pszGet() + u">";
        const std::u16string sAttendu = clAttendu.pszGet() + (u"a" + sFin) + clAttendu.pszGet() + u"b" + sFin;
        EXPECT_EQ(sUtf8(sProduit({sTag.c_str(), u"a", u"</div>", sTag.c_str(), u"b", u"</div>"})), sUtf8(sAttendu))
            << sUtf8(sTag);
    }
}

// Random piece sequences: a tree that is tidied once before the pieces come (so that empty
// elements wait for the full walk) writes the same text as a fresh one, and the text written
// at its measured size is the one the file writer streams.
TEST(DocHTML, EmptyElementsLeaveAsTheFullWalkTakesThem) {
    static const char16_t* const tabPieces[] = {u"<b>", u"</b>", u"<i>", u"</i>", u"<font color=\"1\">", u"</font>",
                                                u"<font  color=\"1\" >", u"<div>", u"<div >", u"</div>", u"<br />",
                                                u"x", u"yz", u"<li>", u"</li>", u"a<b>", u"</B>", u"</font>"};
    unsigned x = 11;
    for (int nCas = 0; nCas < 400; nCas++) {
        CDocHTML clFrais, clTardif;
        clTardif.vNormalise();
        const int nPieces = nCas % 40;
        for (int i = 0; i < nPieces; i++) {
            x = x * 1103515245u + 12345u;
            const char16_t* p = tabPieces[(x >> 8) % (sizeof(tabPieces) / sizeof(tabPieces[0]))];
            clFrais.vAjoute(p);
            clTardif.vAjoute(p);
        }
        CTString sFrais, sTardif;
        clFrais.vEcritTexte(sFrais);
        clTardif.vEcritTexte(sTardif);
        ASSERT_EQ(sUtf8(sFrais.pszGet()), sUtf8(sTardif.pszGet())) << nCas;
        // The file writer walks the tidied tree again, without a measure.
        CXFile clFichier;
        auto* pFlux = new CMemoryStream;
        clFichier.vAttache(pFlux);
        ASSERT_TRUE(clFichier.bOuvre(u"t", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(clFrais.bEcrit(&clFichier));
        std::u16string sFlux;
        for (int64_t i = 0; i + 1 < pFlux->nGetTaille(); i += 2)
            sFlux += char16_t(pFlux->pGetBloc()[i] | (pFlux->pGetBloc()[i + 1] << 8));
        ASSERT_EQ(sUtf8(sFrais.pszGet()), sUtf8(sFlux)) << nCas;
    }
}

// Texts are kept as bytes while their units stay below 0x100 and go over to units when one
// does not: on random sequences of tags and texts of both kinds (appended to one another and
// of every length around the vector widths), the written text holds every text in order
// once its tags are taken out, its tags are those of the same sequence with ASCII texts of
// the same lengths, and the file writer writes the same units.
TEST(DocHTML, TextsOfBytesAndOfUnits) {
    static const char16_t* const tabBalises[] = {u"<b>",   u"</b>", u"<font color=\"1\">", u"</font>",
                                                 u"<div>", u"</div>", u"<br />",           u"<i>", u"</i>"};
    static const char16_t* const tabTextes[] = {u"x", u"yz", u"\u00E9t\u00E9", u"\u20AC", u"\u0416abc", u"\u00FF",
                                                u"abcdefghijklmnopqrstuvwxyz0123456789", u"\uFFFF", u"  "};
    unsigned x = 7;
    for (int nCas = 0; nCas < 2000; nCas++) {
        CDocHTML clDoc, clAscii;
        std::u16string sTextes;
        const int nPieces = nCas % 60;
        for (int i = 0; i < nPieces; i++) {
            x = x * 1103515245u + 12345u;
            if ((x >> 16) % 2 == 0) {
                const char16_t* p = tabBalises[(x >> 8) % (sizeof(tabBalises) / sizeof(tabBalises[0]))];
                clDoc.vAjoute(p);
                clAscii.vAjoute(p);
                continue;
            }
            std::u16string s = tabTextes[(x >> 8) % (sizeof(tabTextes) / sizeof(tabTextes[0]))];
            // Lengths past 16 units, so that the vector loops meet their tails.
            for (unsigned k = (x >> 20) % 4; k > 0; k--) s += s;
            sTextes += s;
            clDoc.vAjoute(s.c_str());
            clAscii.vAjoute(std::u16string(s.size(), u'q').c_str());
        }
        CTString sDoc, sAscii;
        clDoc.vEcritTexte(sDoc);
        clAscii.vEcritTexte(sAscii);
        const std::u16string sEcrit = sDoc.pszGet();
        std::u16string sSansBalises, sMasque;
        bool bBalise = false;
        for (char16_t c : sEcrit) {
            if (c == u'<') bBalise = true;
            if (!bBalise) sSansBalises += c;
            sMasque += bBalise ? c : u'q';
            if (c == u'>') bBalise = false;
        }
        ASSERT_TRUE(sSansBalises == sTextes) << nCas;
        ASSERT_EQ(sUtf8(sMasque), sUtf8(sAscii.pszGet())) << nCas;
        CXFile clFichier;
        auto* pFlux = new CMemoryStream;
        clFichier.vAttache(pFlux);
        ASSERT_TRUE(clFichier.bOuvre(u"t", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(clDoc.bEcrit(&clFichier));
        std::u16string sFlux;
        for (int64_t i = 0; i + 1 < pFlux->nGetTaille(); i += 2)
            sFlux += char16_t(pFlux->pGetBloc()[i] | (pFlux->pGetBloc()[i + 1] << 8));
        ASSERT_TRUE(sFlux == sEcrit) << nCas;
    }
}

// Tags beyond the last few stored are shared through their hash: on random sequences of many
// distinct tags, closed empty or not, a tree that shares them writes what one that never
// shares (tidied once before the pieces came) writes.
TEST(DocHTML, ManyTagsSharedAsNeverShared) {
    std::vector<std::u16string> tabPieces;
    for (int k = 0; k < 40; k++) {
        const std::u16string sK(size_t(1 + k % 7), char16_t(u'a' + k));
        tabPieces.push_back(u"<font color=\"" + sK + u"\">");
        tabPieces.push_back(u"</font>");
        tabPieces.push_back(k % 2 ? u"<div style=\"" + sK + u"\">" : u"<div  style=\"" + sK + u"\" >");
        tabPieces.push_back(u"</div>");
    }
    tabPieces.push_back(u"x");
    tabPieces.push_back(u"yz");
    unsigned x = 3;
    for (int nCas = 0; nCas < 1000; nCas++) {
        CDocHTML clPartage, clSansPartage;
        clSansPartage.vNormalise();
        const int nPieces = nCas % 300;
        for (int i = 0; i < nPieces; i++) {
            x = x * 1103515245u + 12345u;
            const std::u16string& s = tabPieces[(x >> 8) % tabPieces.size()];
            clPartage.vAjoute(s.c_str());
            clSansPartage.vAjoute(s.c_str());
        }
        CTString sPartage, sSansPartage;
        clPartage.vEcritTexte(sPartage);
        clSansPartage.vEcritTexte(sSansPartage);
        ASSERT_EQ(sUtf8(sPartage.pszGet()), sUtf8(sSansPartage.pszGet())) << nCas;
    }
}
