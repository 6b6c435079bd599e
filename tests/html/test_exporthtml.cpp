// The HTML5 writer over documents of the in-memory word-processing document.
#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <png.h>

#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/heap.h"
#include "foundation/memstream.h"
#include "foundation/xerror.h"
#include "foundation/xfile.h"
#include "html/exporthtml.h"
#include "html/exportrtfhtml.h"
#include "module/any.h"
#include "platform/docmodel/docmemoire.h"
#include "platform/pagehtml/qxpagehtml.h"
#include "platform/runtime/qxruntime.h"
#include "tests/common/test_support.h"

namespace {

// What the RTF road gives the writer: a reader that delivers every format, no "off" values,
// and the picture style attribute.
class CExportDoc : public CExportHtml {
public:
    using CExportHtml::CExportHtml;
    // Returning a reader here is what makes runs come out in styled spans. A writer built as plain
    // CExportHtml writes the same runs as bare escaped text.
    CImplRecupFormatTexteExportHtml* pCreeRecupFormatTexte(IDocFormatTexteMDL* p) override {
        return new CRecupFormatTexteDoc(p);
    }
    // With FALSE, a run's style lists only what is set: an italic run gives
    // "font-size:10pt;font-style:italic" and no "font-weight:normal" beside it.
    BOOL bEcritValeursImplicites() override { return FALSE; }
    // The text goes straight into the img tag behind alt="Image1", so the leading blank is needed
    // to part the two attributes. The doubled %% comes out of nFormate as one %. The returned
    // pointer belongs to the caller's string and lasts no longer than its content.
    const char* psGetStyleImage(CXYString<char>* ps) override {
        ps->nFormate(" style=\"max-width:100%%;\"");
        return ps->psz();
    }
};

// A writer into a memory stream, over its own in-memory document.
struct CBanc {
    // The writer is given the addresses of this file and of clErreur, so both are declared before
    // pEcrivain: members are destroyed in reverse order, and the writer has to go first.
    CXFileEx clFichier{new CMemoryStream};
    _CXErrorModule5 clErreur;
    std::unique_ptr<CExportHtml> pEcrivain;
    // Held by a counted reference, not by a smart pointer: the vRelease in the destructor gives it
    // back.
    CDocTexteMemoire* pDoc = new CDocTexteMemoire;

    // The checks are EXPECT and not ASSERT because ASSERT returns from the function, which a
    // constructor does not allow. bBase picks the plain CExportHtml, without the overrides of
    // CExportDoc.
    explicit CBanc(bool bBase = false) {
        EXPECT_TRUE(clFichier.bOuvre(u"m", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        if (bBase)
            pEcrivain = std::make_unique<CExportHtml>(0, 0, &clFichier, &clErreur);
        else
            pEcrivain = std::make_unique<CExportDoc>(0, 0, &clFichier, &clErreur);
        pEcrivain->vSetNiveauTitre(-1);
    }
    // The order matters: the writer is destroyed first, so whatever it holds until its own end is
    // given back before the data references are counted. Zero is then the proof that neither
    // writer nor test kept one. The document goes last, since the count is read from it.
    ~CBanc() {
        pEcrivain.reset();
        EXPECT_EQ(pDoc->nReferencesDonnees(), 0);
        pDoc->vRelease();
    }
    // Reads the stream while the writer is still alive, so it sees what has reached the stream so
    // far. The cast holds because clFichier was built on a CMemoryStream.
    std::string sTexte() {
        auto* p = static_cast<CMemoryStream*>(clFichier.pGetFlux());
        // A stream without a block means that nothing was written, and a std::string must not be
        // built from a null pointer. The picture tests that expect "" come through here.
        if (p->pGetBloc() == nullptr) return {};
        return std::string(reinterpret_cast<const char*>(p->pGetBloc()), size_t(p->nGetTaille()));
    }
    // Tests reuse this one paragraph: they change its format between calls and pass it to the
    // writer again, so a format set earlier stays until it is set back.
    IDocParagrapheMDL* pParagraphe() { return pDoc->pPremierParagraphe(); }
    // A run at the end of the first paragraph.
    IDocElementFluxTexteMDL* pRun(const char16_t* psz, IDocElementFluxBase* pApres = nullptr) {
        IDocElementFluxTexteMDL* p = nullptr;
        // pApres is the element to insert after; tests with several runs pass the run before. The
        // output order comes from the order of the vElementTexte calls the test makes, not from
        // this flow.
        EXPECT_TRUE(pParagraphe()->pGetFlux()->bInsereTexte(pApres, &p));
        CXYString<char16_t> s(psz);
        // pSetTexte answers an object that the caller has to release, which is done at once as
        // nothing more is wanted from it.
        p->pGetContenuTexte()->pSetTexte(&s)->vRelease();
        return p;
    }
    // Takes the insert method as a pointer to member, so that line breaks and tabs, whose insert
    // methods share a signature, go through one helper.
    IDocElementFluxBase* pElement(BOOL (IDocFluxMDL::*pfn)(IDocElementFluxBase*, IDocElementFluxBase**)) {
        IDocElementFluxBase* p = nullptr;
        // The parentheses around the ->* expression are required: the call operator binds tighter
        // than ->*.
        EXPECT_TRUE((pParagraphe()->pGetFlux()->*pfn)(nullptr, &p));
        return p;
    }
    // Columns come before rows in the arguments. The table is inserted in the document's body, and
    // the pointer handed out is used by the tests until the bench ends.
    IDocTableauMDL* pTableau(LONG nColonnes, LONG nLignes) {
        IDocTableauMDL* p = nullptr;
        // As in pRun, the returned object is released on the spot; the table itself is reached
        // through p.
        pDoc->pGetEdition()->pInsereTableau(nullptr, nColonnes, nLignes, &p)->vRelease();
        return p;
    }
};

// Rows and cells of a table, through its walk.
struct CCollecte final : IVisiteurDocTexteMDL {
    // Filled in the order of the walk. The pointers are borrowed, so they must not be used once
    // the bench has released the document.
    std::vector<IDocLigneTableauMDL*> tabLignes;
    std::vector<IDocCelluleTableauMDL*> tabCellules;
    // Continuing lets the walk go down from the row into its cells; without it tabCellules would
    // stay empty.
    LONG nVisiteLigneTableau(IDocLigneTableauMDL* p) override {
        tabLignes.push_back(p);
        return VISITE_CONTINUE;
    }
    // The cell is recorded but its content is skipped, as the tests look at rows and cells alone.
    LONG nVisiteCelluleTableau(IDocCelluleTableauMDL* p) override {
        tabCellules.push_back(p);
        return VISITE_SAUTE;
    }
};

// Decoder independent of the encoder under test. Each character adds 6 bits to v, and four of them
// make 24 bits, or three bytes. The input may hold the alphabet, line ends and '=' and nothing
// else, since the result of find is not checked.
std::string sDecodeBase64(const std::string& s) {
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string r;
    uint32_t v = 0;
    int n = 0;
    for (char c : s) {
        // Padding can be dropped because the number of characters left in the last group already
        // tells how many bytes it holds.
        if (c == '\r' || c == '\n' || c == '=') continue;
        v = v << 6 | uint32_t(kAlphabet.find(c));
        // v has to be cleared with the count, or bits of this group would be mixed into the next
        // one.
        if (++n == 4) {
            r += char(v >> 16);
            r += char(v >> 8);
            r += char(v);
            n = 0;
            v = 0;
        }
    }
    // Three characters left are 18 bits: two bytes and two spare bits. "TWE=" gives v = 79236; v
    // >> 10 is 77, 'M', and the low byte of v >> 2 is 97, 'a'.
    if (n == 3) {
        r += char(v >> 10);
        r += char(v >> 2);
    } else if (n == 2) {
        // Two characters left are 12 bits, one byte and four spare bits: "TQ==" gives 'M' again.
        r += char(v >> 4);
    }
    return r;
}

// Turns the encoder's C buffer into a string and checks its contract on the way: a text that ends
// with a NUL exactly at the length it reports.
std::string sBase64(const std::string& s) {
    char* psz = nullptr;
    // Starts at -1 so that an encoder that leaves the length unset is noticed.
    int n = -1;
    vEncodeBase64(reinterpret_cast<const BYTE*>(s.data()), int(s.size()), &psz, &n);
    // A null result becomes the text "(null)", so the test can tell it from an empty but allocated
    // result, which is what empty input has to give.
    std::string r = psz != nullptr ? std::string(psz, size_t(n)) : std::string("(null)");
    EXPECT_EQ(psz != nullptr ? std::strlen(psz) : 0, size_t(n));
    // The buffer was allocated by vEncodeBase64 and belongs to the caller; it is freed after the
    // copy into r.
    vLibereTas(psz);
    return r;
}

// RGBA pixels as PNG, and back.
std::string sPNG(int nLargeur, int nHauteur, const std::vector<uint8_t>& tabRGBA) {
    // libpng's simplified interface wants the structure zeroed and its version set before the
    // first call.
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    im.width = png_uint_32(nLargeur);
    im.height = png_uint_32(nHauteur);
    im.format = PNG_FORMAT_RGBA;
    png_alloc_size_t n = 0;
    // With a null buffer this call only measures: it leaves in n the number of bytes the picture
    // needs. The row stride of 0 lets libpng work it out from the width.
    EXPECT_TRUE(png_image_write_to_memory(&im, nullptr, &n, 0, tabRGBA.data(), 0, nullptr));
    std::string s(n, '\0');
    EXPECT_TRUE(png_image_write_to_memory(&im, s.data(), &n, 0, tabRGBA.data(), 0, nullptr));
    // The second call sets n to the bytes really written, so the string is cut to that.
    s.resize(n);
    return s;
}
// Gives an empty vector when the data is no readable PNG, and leaves the two sizes as they were.
// Callers start them at 0, so a failed read shows in the sizes as well.
std::vector<uint8_t> tabPixels(const std::string& sPng, int* pnLargeur, int* pnHauteur) {
    png_image im{};
    im.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&im, sPng.data(), sPng.size())) return {};
    // Set after the header has been read, because that call fills in the format of the file.
    // Asking for RGBA makes pictures without alpha come back with 255 there, and PNG_IMAGE_SIZE
    // below depends on it.
    im.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> tab(PNG_IMAGE_SIZE(im));
    if (!png_image_finish_read(&im, nullptr, tab.data(), 0, nullptr)) return {};
    *pnLargeur = int(im.width);
    *pnHauteur = int(im.height);
    return tab;
}

// A 24-bit bottom-up BMP file of 2 x 1 pixels.
std::string sBMP2x1(uint32_t rgbGauche, uint32_t rgbDroite) {
    std::string s;
    // Appends the n low bytes of v, lowest first, as BMP headers want them: mot(54, 4) gives the
    // bytes 54, 0, 0, 0.
    auto mot = [&s](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    };
    s += "BM";
    // File size: 14 bytes of file header, 40 of picture header and 8 of pixels, 62 in all. This
    // field and the ones after it must stay in this order, as the format finds them by position.
    mot(14 + 40 + 8, 4);
    mot(0, 4);
    // Offset of the pixels from the start of the file, 14 + 40.
    mot(54, 4);
    mot(40, 4);
    mot(2, 4);
    // A positive height is what marks the rows as stored from the bottom up; with a single row the
    // order makes no difference.
    mot(1, 4);
    mot(1, 2);
    mot(24, 2);
    mot(0, 4);
    // Bytes of pixel data: two pixels of 3 bytes are 6, rounded up to 8 because a row fills whole
    // groups of 4.
    mot(8, 4);
    mot(2835, 4);
    mot(2835, 4);
    mot(0, 4);
    mot(0, 4);
    // Arguments are 0x00RRGGBB, but the file stores blue first: 0x00FF0000 is written as 0, 0,
    // 255.
    for (uint32_t rgb : {rgbGauche, rgbDroite}) {
        s += char(rgb & 0xFF); // blue
        s += char((rgb >> 8) & 0xFF);
        s += char((rgb >> 16) & 0xFF);
    }
    s += std::string(2, '\0'); // row padding to 4 bytes
    return s;
}

// A drawing not inserted in any flow: its holder owns it.
struct CDessinLibre {
    // An owned reference. The drawing reached through it is borrowed and must not outlive the
    // holder.
    IDocPorteDessinMDL* pPorte;
    // The flow is asked to create the drawing but it is not inserted there, so the release below
    // is what frees it. Width and height are in micrometres and have nothing to do with the pixel
    // size of the bytes given. Tests declare it after the bench, so it is gone before the document
    // is released.
    explicit CDessinLibre(CDocTexteMemoire* pDoc, LONG nLargeur, LONG nHauteur, const std::string& sOctets) {
        pPorte = pDoc->pPremierParagraphe()->pGetFlux()->pCreeDessin();
        IDocDessinMDL* p = pPorte->pGetDessin();
        p->vSetLargeur(nLargeur);
        p->vSetHauteur(nHauteur);
        // The bytes are passed on unchecked, so a test can give a picture, plain text or nothing
        // at all.
        CXYBuffer cl(sOctets.data(), int(sOctets.size()));
        p->vSetDonnees(&cl);
    }
    ~CDessinLibre() { pPorte->vRelease(); }
    IDocDessinMDL* p() const { return pPorte->pGetDessin(); }
};

} // namespace

// ---- Conversions

TEST(ExportHtml, LengthsInPointsAndPixels) {
    char sz[32];
    std::snprintf(sz, sizeof sz, "%.1fpt", dMicrometresVersPoints(10000));
    EXPECT_STREQ(sz, "28.3pt");
    // 10000 micrometres at 72 points to 25.4 mm would be 28.3465. The tight tolerance pins the
    // writer's own slightly larger factor, which later expected texts depend on: 5000 gives 14.175
    // and prints as 14.2, where the other value would give 14.1732.
    EXPECT_NEAR(dMicrometresVersPoints(10000), 28.349999, 1e-6);
    // Pixels are n * 96 / 25400 rounded to the nearest: 6482 gives 24.499, so 24, and 6483 gives
    // 24.503, so 25. Negative lengths become 0. For INT32_MAX the product is about 206 thousand
    // million, so it has to be computed in more than 32 bits.
    struct {
        LONG n, nPixels;
    } const kCas[] = {{25400, 96}, {12700, 48}, {6482, 24}, {6483, 25}, {0, 0}, {-25400, 0}, {INT32_MAX, 8116474}};
    for (const auto& c : kCas) EXPECT_EQ(nMicrometresVersPixels(c.n), c.nPixels) << c.n;
}

TEST(ExportHtml, Base64) {
    // Passes only if the encoder allocates a buffer for empty input, because sBase64 turns a null
    // one into "(null)".
    EXPECT_EQ(sBase64(""), "");
    EXPECT_EQ(sBase64("M"), "TQ==");
    EXPECT_EQ(sBase64("Ma"), "TWE=");
    EXPECT_EQ(sBase64("Man"), "TWFu");
    // Data with a zero byte: the length decides where the input ends, not a NUL. The high bytes
    // also bring out '/' in the alphabet.
    EXPECT_EQ(sBase64(std::string("\xff\xfe\x00", 3)), "//4A");
    const std::string s54(54, 'x'), s55(55, 'x');
    // 54 bytes make 18 groups, 72 characters, a full line that gets its line end too: 74. One byte
    // more adds a group of 4 without a line end: 78.
    EXPECT_EQ(nLongueurBase64(54), 74);
    EXPECT_EQ(nLongueurBase64(55), 78);
    const std::string e54 = sBase64(s54), e55 = sBase64(s55);
    ASSERT_EQ(e54.size(), 74u);
    EXPECT_EQ(e54.substr(72), "\r\n");
    ASSERT_EQ(e55.size(), 78u);
    EXPECT_EQ(e55.substr(0, 74), e54);
    // Position 76 is 74 for the first line and its end, then the two characters that carry the
    // 55th byte.
    EXPECT_EQ(e55.substr(76), "==");
    EXPECT_EQ(sDecodeBase64(e55), s55);
    // Every 72 characters a line end, and the text decodes back.
    std::string sLong;
    // The cast keeps the low 8 bits. As 7 is odd, the first 256 steps already go through every
    // byte value.
    for (int i = 0; i < 1000; ++i) sLong += char(i * 7);
    const std::string e = sBase64(sLong);
    // 1000 bytes make 334 groups, so 1336 characters; 18 full lines add 36 characters of line
    // ends, 1372 in all.
    EXPECT_EQ(int64_t(e.size()), nLongueurBase64(1000));
    for (size_t i = 72; i < e.size(); i += 74) EXPECT_EQ(e.substr(i, 2), "\r\n") << i;
    EXPECT_EQ(sDecodeBase64(e), sLong);
    // Both outputs start with values that cannot be a result, so the checks below fail if null
    // input makes the encoder return without setting them. The length of 5 must not make it read.
    char* psz = reinterpret_cast<char*>(1);
    int n = 7;
    vEncodeBase64(nullptr, 5, &psz, &n);
    EXPECT_EQ(psz, nullptr);
    EXPECT_EQ(n, 0);
}

TEST(ExportHtml, TextEscaping) {
    // In a series of blanks every second one becomes &nbsp;, so the widths survive while lines can
    // still break at the plain ones. A text that is one blank alone becomes &nbsp; as a whole. A
    // <wbr> goes before '<', '(' and '[', and quotes stay as they are. An '&' is escaped even
    // where it looks like the start of an entity.
    struct {
        const char* pszTexte;
        const char* pszAttendu;
    } const kCas[] = {
        {" ", "&nbsp;"},
        {"a  b", "a &nbsp;b"},
        {"a   b", "a &nbsp; b"},
        {"a    b", "a &nbsp; &nbsp;b"},
        {"  ", " &nbsp;"},
        {"a < b", "a <wbr>&lt; b"},
        {"a>b", "a&gt;b"},
        {"f(x) [1]", "f<wbr>(x) <wbr>[1]"},
        {"R&D", "R&amp;D"},
        {"&lt;", "&amp;lt;"},
        {"\"q\" 'r'", "\"q\" 'r'"},
        {"", ""},
    };
    for (const auto& c : kCas) {
        CXYString<char> s;
        vEchappeTexte(c.pszTexte, int(std::strlen(c.pszTexte)), s);
        EXPECT_STREQ(s.psz(), c.pszAttendu) << c.pszTexte;
    }
    CXYString<char> s;
    // Attribute rules differ from text: the double quote is escaped, because values are written
    // between double quotes. The apostrophe stays, and no &nbsp; or <wbr> is put in.
    vEchappeAttribut("a\"b<c>&d'e", s);
    EXPECT_STREQ(s.psz(), "a&quot;b&lt;c&gt;&amp;d'e");
}

// The writer escapes text and attribute values on the way out: the same bytes as the string
// escapers, over generated texts of the characters they treat (texts with their NULs,
// attribute values up to the first).
TEST(ExportHtml, EscapingOnTheWayOutIsTheStringEscaping) {
    // The using declarations make the inherited members public in this class, so that the test can
    // call them directly.
    class CEcrivain : public CExportDoc {
    public:
        using CExportDoc::CExportDoc;
        using CExportHtml::vEcritAttribut;
        using CExportHtml::vEcritTexteEchappe;
    };
    // Runs f on a fresh writer and stream and gives back the bytes. The inner block ends the
    // writer before the stream is read, so anything it writes on destruction is included.
    const auto sEcrit = [](const std::function<void(CEcrivain&)>& f) {
        CXFileEx clFichier{new CMemoryStream};
        EXPECT_TRUE(clFichier.bOuvre(u"m", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        _CXErrorModule5 clErreur;
        {
            CEcrivain cl(0, 0, &clFichier, &clErreur);
            f(cl);
        }
        auto* p = static_cast<CMemoryStream*>(clFichier.pGetFlux());
        // Written as std::string() and not {}, because the lambda's return type is deduced and
        // both returns must agree.
        if (p->pGetBloc() == nullptr) return std::string();
        return std::string(reinterpret_cast<const char*>(p->pGetBloc()), size_t(p->nGetTaille()));
    };
    // A list of characters and not a string literal, so sizeof is exactly the number of entries
    // and the '\0' counts as one to draw.
    const char kAlphabet[] = {'a', ' ', '&', '<', '>', '[', '(', '"', '\'', ';', '\0', 'z'};
    // A fixed seed: the same 2000 texts come on each run, so a failure can be repeated.
    uint32_t nGraine = 12345;
    for (int nCas = 0; nCas < 2000; nCas++) {
        std::string sTexte;
        // Some texts long, some of them mostly letters: the scans that pass plain bytes in blocks.
        const int nLongueur = nCas % 13 + (nCas % 4 == 0 ? 16 + nCas % 40 : 0);
        // Three cases in four have 0 to 12 characters. Cases divisible by four get 16 to 64, so
        // case 0 has 16 and case 5 has 5.
        for (int i = 0; i < nLongueur; i++) {
            nGraine = nGraine * 1103515245u + 12345u;
            // The high bits are taken because the low bits of such a generator repeat after a
            // short period. The unsigned multiplication above wraps around by definition.
            const uint32_t n = nGraine >> 16;
            // In every eighth case five draws out of six are replaced by 'a', which gives long
            // plain stretches with a special character here and there.
            sTexte += nCas % 8 == 0 && n % 6 != 0 ? 'a' : kAlphabet[n % sizeof(kAlphabet)];
        }
        CXYString<char> sAttendu;
        vEchappeTexte(sTexte.data(), int(sTexte.size()), sAttendu);
        // Both strings are built with their lengths, so the bytes after a NUL are compared as
        // well.
        EXPECT_EQ(sEcrit([&](CEcrivain& cl) { cl.vEcritTexteEchappe(sTexte.data(), int(sTexte.size())); }),
                  std::string(sAttendu.psz(), size_t(sAttendu.nLongueur())))
            << sTexte;
        // Here the text goes in as a C string, so both sides stop at its first NUL. sAttendu is
        // used again, and the escaper is expected to replace the old content, not to add to it.
        vEchappeAttribut(sTexte.c_str(), sAttendu);
        EXPECT_EQ(sEcrit([&](CEcrivain& cl) { cl.vEcritAttribut(sTexte.c_str()); }),
                  std::string(sAttendu.psz(), size_t(sAttendu.nLongueur())))
            << sTexte;
    }
}

// A run's units converted and escaped in one pass give what their UTF-8, escaped, gives:
// generated texts of markup, blank pairs, NULs, units from U+0080 up (those that pack to
// 0xFF or 0 too), surrogate pairs and lone halves, against every place of the blocks.
TEST(ExportHtml, RunTextInOnePassIsTheEscapedUTF8) {
    class CEcrivain : public CExportDoc {
    public:
        using CExportDoc::CExportDoc;
        using CExportHtml::vActiveTampon;
        using CExportHtml::vEcritTexteConnu;
        using CExportHtml::vEcritTexteEchappe;
        using CExportHtml::vVersUTF8;
    };
    const auto sEcrit = [](const std::function<void(CEcrivain&)>& f) {
        CXFileEx clFichier{new CMemoryStream};
        EXPECT_TRUE(clFichier.bOuvre(u"m", GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
        _CXErrorModule5 clErreur;
        {
            CEcrivain cl(0, 0, &clFichier, &clErreur);
            // The buffer is switched on for both sides of the comparison. The bytes then have to
            // reach the stream by the end of the inner block at the latest, as the stream is read
            // right after it.
            cl.vActiveTampon();
            f(cl);
        }
        auto* p = static_cast<CMemoryStream*>(clFichier.pGetFlux());
        if (p->pGetBloc() == nullptr) return std::string();
        return std::string(reinterpret_cast<const char*>(p->pGetBloc()), size_t(p->nGetTaille()));
    };
    const char16_t kAlphabet[] = {u'a', u' ', u' ', u'&', u'<', u'>', u'[', u'(', u'"', u'\0', u'\u00e9', u'\u00ff',
                                  u'\u0100', u'\u0120', u'\u0820', u'\u8000', u'\u8020', u'\uffff', u'\xd83d', u'\xde00'};
    uint32_t nGraine = 2468;
    for (int nCas = 0; nCas < 3000; nCas++) {
        std::u16string sTexte;
        const int nLongueur = 1 + nCas % 70;
        // nLongueur is a minimum from 1 to 70. The last stretch may run over it by up to 35 units,
        // so the real length is taken from the string afterwards.
        while (int(sTexte.size()) < nLongueur) {
            nGraine = nGraine * 1103515245u + 12345u;
            const uint32_t n = nGraine >> 12;
            // n % 37 can be 0, in which case nothing is added and the loop draws again.
            if (n % 3 == 0) sTexte.append(size_t(n % 37), u'x'); // plain stretches of every length
            else sTexte += kAlphabet[(n >> 6) % std::size(kAlphabet)];
        }
        const int n = int(sTexte.size());
        // The reference result takes two steps: conversion to UTF-8, then escaping of those bytes.
        // sLong is handed to the conversion and stays in scope until the write is done, so p8 may
        // point into it.
        const std::string sAttendu = sEcrit([&](CEcrivain& cl) {
            CXYString<char> sLong;
            const char* p8 = "";
            int n8 = 0;
            cl.vVersUTF8(sTexte.data(), n, nullptr, p8, n8, sLong);
            cl.vEcritTexteEchappe(p8, n8);
        });
        EXPECT_EQ(sEcrit([&](CEcrivain& cl) { cl.vEcritTexteConnu(sTexte.data(), n, nullptr); }), sAttendu) << nCas;
    }
}

// ---- Paragraphs and runs

TEST(ExportHtml, AnEmptyParagraph) {
    CBanc b;
    b.pEcrivain->vDebutParagraphe(b.pParagraphe());
    // TRUE as the last argument is what writes the &nbsp; that gives an empty paragraph its
    // height. The writer relies on the caller for this: with FALSE and no run the paragraph comes
    // out as a bare <p></p>.
    b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, TRUE);
    EXPECT_EQ(b.sTexte(), "<p style=\"margin:0;\">&nbsp;</p>\r\n");
}

TEST(ExportHtml, RunsShareASpanUntilTheirFormatChanges) {
    CBanc b;
    IDocElementFluxTexteMDL* p1 = b.pRun(u"Un ");
    IDocElementFluxTexteMDL* p2 = b.pRun(u"deux ", p1);
    IDocElementFluxTexteMDL* p3 = b.pRun(u"trois", p2);
    IDocElementFluxTexteMDL* p4 = b.pRun(u" ", p3);
    // Formats are set before the first vElementTexte, since the writer compares them when a run
    // arrives. Run 2 matches run 1 and stays in its span; run 3 closes it and opens another.
    p3->pGetFormat()->vSetGras(TRUE);
    p3->pGetFormat()->vSetNomPolice(u"Arial");
    b.pEcrivain->vDebutParagraphe(b.pParagraphe());
    for (auto* p : {p1, p2, p3, p4}) b.pEcrivain->vElementTexte(p);
    // Also closes the span left open by the last run. That run is a single blank, so it becomes
    // &nbsp;, while the blank at the end of "Un deux " stays plain.
    b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, FALSE);
    EXPECT_EQ(b.sTexte(), "<p style=\"margin:0;\"><span style=\"font-size:10pt\">Un deux </span>"
                          "<span style=\"font-family:Arial;font-size:10pt;font-weight:bold\">trois</span>"
                          "<span style=\"font-size:10pt\">&nbsp;</span></p>\r\n");
}

TEST(ExportHtml, RunFormats) {
    struct stCAS {
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*pfnFixe)(IDocFormatTexteMDL*);
        const char* pszSpan;
    };
    // Size 10 is what the in-memory document gives a run that sets none, so font-size:10pt shows
    // in the cases that leave the size alone.
    const stCAS kCas[] = {
        {[](IDocFormatTexteMDL* p) { p->vSetItalique(TRUE); }, "font-size:10pt;font-style:italic"},
        {[](IDocFormatTexteMDL* p) { p->vSetSoulignement(SOULIGNEMENT_SIMPLE_DOC); },
         "font-size:10pt;text-decoration:underline"},
        // Underlined and struck out: the strikeout wins.
        {[](IDocFormatTexteMDL* p) {
             p->vSetSoulignement(SOULIGNEMENT_SIMPLE_DOC);
             p->vSetBarre(TRUE);
         },
         "font-size:10pt;text-decoration:line-through"},
        {[](IDocFormatTexteMDL* p) {
             // Colours hold red in the low byte: here red is 0x00, green 0x80 and blue 0xFF,
             // written as #0080ff.
             const DWORD dw = 0x00FF8000;
             p->vSetCouleurOuAuto(&dw);
         },
         "font-size:10pt;color:#0080ff"},
        {[](IDocFormatTexteMDL* p) {
             const DWORD dw = 0x000000FF;
             p->vSetCouleurFond(&dw);
         },
         "font-size:10pt;background-color:#ff0000"},
        {[](IDocFormatTexteMDL* p) { p->vSetPositionVerticale(1); }, "font-size:10pt;vertical-align:super"},
        {[](IDocFormatTexteMDL* p) { p->vSetPositionVerticale(2); }, "font-size:10pt;vertical-align:sub"},
        {[](IDocFormatTexteMDL* p) { p->vSetTaille(12.5); }, "font-size:12.5pt"},
        // Quotes and markup in a face name stay out of the attribute.
        {[](IDocFormatTexteMDL* p) { p->vSetNomPolice(u"A\"><script>"); }, "font-family:Ascript;font-size:10pt"},
    };
    for (const stCAS& c : kCas) {
        // A new bench for each case, so that neither an open span nor a format from the case
        // before has a part in the result.
        CBanc b;
        IDocElementFluxTexteMDL* p = b.pRun(u"x");
        c.pfnFixe(p->pGetFormat());
        b.pEcrivain->vDebutParagraphe(b.pParagraphe());
        b.pEcrivain->vElementTexte(p);
        b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, FALSE);
        EXPECT_EQ(b.sTexte(), std::string("<p style=\"margin:0;\"><span style=\"") + c.pszSpan + "\">x</span></p>\r\n")
            << "case " << (&c - kCas);
    }
}

TEST(ExportHtml, BreaksTabsAndSymbols) {
    CBanc b;
    IDocElementFluxBase* pSaut = b.pElement(&IDocFluxMDL::bInsereSautLigne);
    IDocElementFluxBase* pTab = b.pElement(&IDocFluxMDL::bInsereTabulation);
    b.pEcrivain->vDebutParagraphe(b.pParagraphe());
    // Breaks and tabs are written outside any span: no font-size style appears around them, unlike
    // text runs.
    b.pEcrivain->vElementTexte(pSaut->pGetElementTexte());
    b.pEcrivain->vElementTexte(pTab->pGetElementTexte());
    // A symbol without a run format: pGetFormat answers null, and the writer takes the face from
    // sGetPoliceSymbole. Each symbol gets a span of its own, even when the next has the same face.
    struct CSymbole final : IDocElementFluxTexteMDL {
        LONG nGetVersion() override { return 1; }
        IDocElementFluxTexteMDL* pGetElementTexte() override { return this; }
        IDocDessinMDL* pGetDessin() override { return nullptr; }
        IDocFormatTexteMDL* pGetFormat() override { return nullptr; }
        LONG nGetTypeTexte() override { return TYPE_TEXTE_SYMBOLE; }
        void sGetTexte(CXYString<char16_t>* ps) override { ps->vVide(); }
        IDocContenuTexteMDL* pGetContenuTexte() override { return nullptr; }
        WCHAR nGetCaractereSymbole() override { return c; }
        // The quote in the name must not reach the style attribute; the expected text has
        // Wingdings.
        void sGetPoliceSymbole(CXYString<char16_t>* ps) override { ps->nAffecte(u"Wing\"dings"); }
        // Can be changed, so one object serves both symbols. U+F0E0 is EF 83 A0 in UTF-8; the
        // second value, '<', shows that symbols are escaped like text.
        char16_t c = 0xF0E0;
    } clSymbole;
    b.pEcrivain->vElementTexte(&clSymbole);
    clSymbole.c = u'<';
    b.pEcrivain->vElementTexte(&clSymbole);
    b.pEcrivain->vElementTexte(nullptr);
    b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, FALSE);
    EXPECT_EQ(b.sTexte(), "<p style=\"margin:0;\"><br /><span class=\"xtab\"></span>"
                          "<span style=\"font-family:Wingdings\">\xEF\x83\xA0</span>"
                          "<span style=\"font-family:Wingdings\">&lt;</span></p>\r\n");
}

TEST(ExportHtml, ParagraphAlignmentIndentsAndBlocks) {
    CBanc b;
    IDocFormatParagrapheMDL* pFormat = b.pParagraphe()->pGetFormat();
    pFormat->vSetAlignement(ALIGNEMENT_CENTRE_DOC);
    pFormat->vSetRetraitGauche(10000);
    // A negative first line indent is kept with its sign: -5000 gives -14.175, printed as -14.2pt.
    pFormat->vSetRetraitPremiereLigne(-5000);
    b.pEcrivain->vDebutParagraphe(b.pParagraphe());
    b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, TRUE);
    // A border makes a block around the paragraphs that share it.
    pFormat->vSetAlignement(ALIGNEMENT_GAUCHE_DOC);
    // The same paragraph is used again below, so its indents have to be put back to zero or they
    // would show in the expected text.
    pFormat->vSetRetraitGauche(0);
    pFormat->vSetRetraitPremiereLigne(0);
    // Style 2 is written as "solid". No width is set, and the border still comes out as 1pt.
    pFormat->pGetBordure(COTE_HAUT_DOC)->vSetStyle(2);
    const DWORD dw = 0x000000FF;
    pFormat->pGetBordure(COTE_HAUT_DOC)->vSetCouleur(&dw);
    for (int i = 0; i < 2; ++i) {
        b.pEcrivain->vDebutParagraphe(b.pParagraphe());
        b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, TRUE);
    }
    // No later paragraph comes to end the block, so the end of the document has to close the div
    // before the body.
    b.pEcrivain->vFinDocument();
    EXPECT_EQ(b.sTexte(),
              "<p style=\"margin:0;text-align:center;margin-left:28.3pt;text-indent:-14.2pt;\">&nbsp;</p>\r\n"
              "<div style=\"border-top:1pt solid #ff0000\">\r\n"
              "<p style=\"margin:0;\">&nbsp;</p>\r\n"
              "<p style=\"margin:0;\">&nbsp;</p>\r\n"
              "</div>\r\n"
              "</body>\r\n\r\n</html>\r\n\r\n");
}

TEST(ExportHtml, AStyleLongerThanAFormattedWriteIsWrittenWhole) {
    CBanc b;
    std::u16string sFace(1500, u'F');
    IDocElementFluxTexteMDL* p = b.pRun(u"x");
    p->pGetFormat()->vSetNomPolice(sFace.c_str());
    b.pEcrivain->vDebutParagraphe(b.pParagraphe());
    b.pEcrivain->vElementTexte(p);
    b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, FALSE);
    EXPECT_EQ(b.sTexte(), "<p style=\"margin:0;\"><span style=\"font-family:" + std::string(1500, 'F') +
                              ";font-size:10pt\">x</span></p>\r\n");
}

TEST(ExportHtml, TheBaseWriterReadsNoRunFormat) {
    CBanc b(true);
    IDocElementFluxTexteMDL* p = b.pRun(u"a&b");
    // Bold is set on purpose: if the base writer did read formats, a span would appear. Escaping
    // still takes place.
    p->pGetFormat()->vSetGras(TRUE);
    b.pEcrivain->vDebutParagraphe(b.pParagraphe());
    b.pEcrivain->vElementTexte(p);
    b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, FALSE);
    EXPECT_EQ(b.sTexte(), "<p style=\"margin:0;\">a&amp;b</p>\r\n");
}

TEST(ExportHtml, EveryWriterGivesThePageObjectBack) {
    // The count is shared by the whole process and other tests add to it, so the difference is
    // what is checked. Each bench lives in its own braces, which destroy its writer before the
    // count is read again.
    const int n = qxphtml_NbLiberations();
    { CBanc b; }
    { CBanc b(true); }
    EXPECT_EQ(qxphtml_NbLiberations(), n + 2);
}

// ---- Links and bookmarks

TEST(ExportHtml, LinksAndBookmarks) {
    // Keeps the pointer it is given without copying, which is enough for the string literals used
    // here.
    struct CLien final : IDocObjetLienMDL {
        explicit CLien(const char16_t* psz) : s(psz) {}
        LONG nGetVersion() override { return 1; }
        void sGetTexte(CXYString<char16_t>* ps) override { ps->nAffecte(s); }
        const char16_t* s;
    };
    CBanc b;
    CLien clLien(u"http://x.org/?a=1&b=\"2\""), clSignet(u"ici"), clVide(u"");
    b.pEcrivain->vDebutLien(&clLien);
    b.pEcrivain->vFinLien(&clLien);
    b.pEcrivain->vSignet(&clSignet);
    // An empty address writes no tag at all. vFinLien has to come to the same answer as
    // vDebutLien, or a lone </a> would be left in the page. A null bookmark writes nothing either.
    b.pEcrivain->vDebutLien(&clVide);
    b.pEcrivain->vFinLien(&clVide);
    b.pEcrivain->vSignet(nullptr);
    EXPECT_EQ(b.sTexte(), "<a href=\"http://x.org/?a=1&amp;b=&quot;2&quot;\"></a><a name=\"ici\"></a>");
}

// ---- Tables

TEST(ExportHtml, TablesRowsAndCells) {
    CBanc b;
    IDocTableauMDL* pTableau = b.pTableau(2, 2);
    CCollecte clCollecte;
    pTableau->nAccepte(&clCollecte);
    // ASSERT, because the lines below index both vectors and must not run on shorter ones.
    ASSERT_EQ(clCollecte.tabLignes.size(), 2u);
    ASSERT_EQ(clCollecte.tabCellules.size(), 4u);
    IDocFormatLigneTableauMDL* pLigne2 = clCollecte.tabLignes[1]->pGetFormat();
    pLigne2->vSetRegleHauteur(HAUTEUR_EXPLICITE_DOC);
    pLigne2->vSetHauteur(10000);
    IDocFormatCelluleTableauMDL* c0 = clCollecte.tabCellules[0]->pGetFormat();
    c0->vSetTypeLargeur(LARGEUR_ABSOLUE_DOC);
    c0->vSetLargeur(10000);
    // 2 is written as "middle". In the third cell 9 is no known value and gives valign="", so the
    // attribute itself stays.
    c0->vSetAlignementVertical(2);
    IDocFormatCelluleTableauMDL* c1 = clCollecte.tabCellules[1]->pGetFormat();
    c1->vSetTypeLargeur(LARGEUR_ABSOLUE_DOC);
    c1->vSetLargeur(-10000); // a negative width is no huge unsigned one
    // Padding is written as top, right, bottom, left: 1000 gives 2.8pt for the top, and -1 on the
    // left becomes 0.0pt.
    c1->vSetMargeHaut(1000);
    c1->vSetMargeGauche(-1);
    c1->pGetBordure(COTE_GAUCHE_DOC)->vSetStyle(4);
    // Red in the low byte once more: 0x00010203 is written as #030201, for the border as well as
    // for the background.
    const DWORD dw = 0x00010203;
    c1->pGetBordure(COTE_GAUCHE_DOC)->vSetCouleur(&dw);
    c1->pGetRemplissage()->vSetCouleur(&dw);
    IDocFormatCelluleTableauMDL* c2 = clCollecte.tabCellules[2]->pGetFormat();
    c2->vSetAlignementVertical(9);
    // Pattern 26 (50 %) of black under the pattern colour, which is none here: white.
    const DWORD dwNoir = 0x00000000;
    c2->pGetRemplissage()->vSetCouleur(&dwNoir);
    // Half black and half white gives 127 for each channel, written as #7f7f7f.
    c2->pGetRemplissage()->vSetType(26);

    // The writer puts out tags as the calls come, so the calls must nest as the tags do: table,
    // row, cell, then the ends in reverse.
    b.pEcrivain->vDebutTableau(pTableau);
    for (int l = 0; l < 2; ++l) {
        b.pEcrivain->vDebutLigne(clCollecte.tabLignes[size_t(l)]);
        for (int c = 0; c < 2; ++c) {
            // Index 2 * l + c relies on the walk giving the cells row by row.
            b.pEcrivain->vDebutCellule(clCollecte.tabCellules[size_t(2 * l + c)]);
            b.pEcrivain->vFinCellule(clCollecte.tabCellules[size_t(2 * l + c)]);
        }
        b.pEcrivain->vFinLigne(clCollecte.tabLignes[size_t(l)]);
    }
    b.pEcrivain->vFinTableau(pTableau);
    EXPECT_EQ(b.sTexte(),
              "<table cellspacing=\"0\" cellpadding=\"0\" width=\"auto\"><tbody>\r\n"
              "<tr style=\"height:auto\">\r\n"
              "<td valign=\"middle\" style=\"width:28.3pt\">\r\n</td>\r\n"
              "<td valign=\"top\" style=\"background-color:#030201;border-left:1pt double #030201;"
              "width:0.0pt;padding:2.8pt 0.0pt 0.0pt 0.0pt\">\r\n</td>\r\n"
              "</tr>\r\n"
              "<tr style=\"height:28.3pt\">\r\n"
              "<td valign=\"\" style=\"background-color:#7f7f7f;width:auto\">\r\n</td>\r\n"
              "<td valign=\"top\" style=\"width:auto\">\r\n</td>\r\n"
              "</tr>\r\n"
              "</tbody>\r\n</table>\r\n");
}

TEST(ExportHtml, TableBordersJoinTheCellsThatSetNone) {
    // A cell whose format has no border objects at all (as the RTF adapters answer for sides
    // the cell record lacks).
    struct CCellule final : IDocCelluleTableauMDL, IDocFormatCelluleTableauMDL {
        // One object plays both the cell and its format, since pGetFormat answers this. The single
        // nGetVersion serves both interfaces.
        LONG nGetVersion() override { return 1; }
        LONG nAccepte(IVisiteurDocTexteMDL*) override { return VISITE_ARRETE; }
        IDocFormatCelluleTableauMDL* pGetFormat() override { return this; }
        // Null here, and not a border object without style, is what lets the table's own borders
        // through.
        IDocBordureMDL* pGetBordure(LONG) override { return nullptr; }
        IDocRemplissageMDL* pGetRemplissage() override { return nullptr; }
        IDocBordureMDL* pGetBordureFinale(LONG) override { return nullptr; }
        IDocRemplissageMDL* pGetRemplissageFinal() override { return nullptr; }
        LONG nGetTypeLargeur() override { return LARGEUR_ABSOLUE_DOC; }
        void vSetTypeLargeur(LONG) override {}
        LONG nGetLargeur() override { return 10000; }
        void vSetLargeur(LONG) override {}
        double dGetLargeurRelative() override { return 0.0; }
        LONG nGetMargeGauche() override { return 0; }
        LONG nGetMargeDroite() override { return 0; }
        LONG nGetMargeHaut() override { return 0; }
        LONG nGetMargeBas() override { return 0; }
        LONG nGetAlignementVertical() override { return 1; }
        void vSetMargeGauche(LONG) override {}
        void vSetMargeDroite(LONG) override {}
        void vSetMargeHaut(LONG) override {}
        void vSetMargeBas(LONG) override {}
        void vSetAlignementVertical(LONG) override {}
    } clCellule;
    CBanc b;
    IDocTableauMDL* pTableau = b.pTableau(1, 1);
    IDocFormatTableauMDL* pFormat = pTableau->pGetFormat();
    pFormat->vSetAlignement(ALIGNEMENT_DROITE_DOC);
    pFormat->pGetBordure(COTE_BAS_DOC)->vSetStyle(2);
    const DWORD dw = 0x00000080;
    pFormat->pGetBordure(COTE_BAS_DOC)->vSetCouleur(&dw);
    // Style 5 is written as "dashed". No colour is set for this side, so none is written: "1pt
    // dashed".
    pFormat->pGetBordure(COTE_GAUCHE_DOC)->vSetStyle(5);
    CCollecte clCollecte;
    pTableau->nAccepte(&clCollecte);
    b.pEcrivain->vDebutTableau(pTableau);
    b.pEcrivain->vDebutLigne(clCollecte.tabLignes[0]);
    // The format answers null for all sides, so the td takes the left and bottom borders that were
    // set on the table.
    b.pEcrivain->vDebutCellule(&clCellule);
    b.pEcrivain->vFinCellule(&clCellule);
    // A cell whose format answers its own (empty) borders replaces the table's.
    b.pEcrivain->vDebutCellule(clCollecte.tabCellules[0]);
    b.pEcrivain->vFinCellule(clCollecte.tabCellules[0]);
    b.pEcrivain->vFinLigne(clCollecte.tabLignes[0]);
    b.pEcrivain->vFinTableau(pTableau);
    EXPECT_EQ(b.sTexte(), "<table cellspacing=\"0\" cellpadding=\"0\" width=\"auto\" style=\"text-align:right\">\r\n"
                          "<tbody>\r\n<tr style=\"height:auto\">\r\n"
                          "<td valign=\"top\" style=\"border-left:1pt dashed;border-bottom:1pt solid #800000;"
                          "width:28.3pt\">\r\n</td>\r\n"
                          "<td valign=\"top\" style=\"width:auto\">\r\n</td>\r\n"
                          "</tr>\r\n</tbody>\r\n</table>\r\n");
}

// ---- Pictures

TEST(ExportHtml, APictureIsAnImgWithItsPNGData) {
    CBanc b;
    const std::vector<uint8_t> tabRGBA = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 255, 255, 255, 255};
    const std::string sPng = sPNG(2, 2, tabRGBA);
    // The img tag takes its size from the drawing, 96 by 48 pixels, and not from the picture,
    // which is 2 by 2.
    CDessinLibre d(b.pDoc, 25400, 12700, sPng);
    EXPECT_TRUE(b.pEcrivain->bDessin(d.p()));
    // The same drawing a second time: its data is written again and it gets the next number, so
    // the two ids differ.
    EXPECT_TRUE(b.pEcrivain->bDessin(d.p()));
    const std::string s = b.sTexte();
    // The class includes \r and \n because the encoder breaks its lines. regex_match has to cover
    // the whole output, so nothing else may stand before, between or after the tags.
    const std::regex re("<img width=96 height=48 id=\"Image1\" src=\"data:image/png;base64,([A-Za-z0-9+/=\r\n]+)\" "
                        "alt=\"Image1\" style=\"max-width:100%;\">"
                        "<img width=96 height=48 id=\"Image2\" src=\"data:image/png;base64,[A-Za-z0-9+/=\r\n]+\" "
                        "alt=\"Image2\" style=\"max-width:100%;\">");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(s, m, re)) << s.substr(0, 200);
    int nL = 0, nH = 0;
    // Pixels are compared and not file bytes, so the check holds whether the PNG is copied or
    // encoded again.
    EXPECT_EQ(tabPixels(sDecodeBase64(m[1].str()), &nL, &nH), tabRGBA);
    EXPECT_EQ(nL, 2);
    EXPECT_EQ(nH, 2);
    EXPECT_FALSE(b.clErreur.bErreur());
}

TEST(ExportHtml, OtherPicturesBecomePNG) {
    CBanc b;
    // sBMP2x1 takes 0x00RRGGBB, the reverse of the document's colours, so the left pixel is red
    // and the right one green. 2000 micrometres are 7.56 pixels, written as 8, and 1000 are 3.78,
    // written as 4.
    CDessinLibre d(b.pDoc, 2000, 1000, sBMP2x1(0x00FF0000, 0x0000FF00));
    EXPECT_TRUE(b.pEcrivain->bDessin(d.p()));
    const std::string s = b.sTexte();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(s, m, std::regex("<img width=8 height=4 id=\"Image1\" "
                                                  "src=\"data:image/png;base64,([^\"]+)\" alt=\"Image1\".*")));
    int nL = 0, nH = 0;
    const std::vector<uint8_t> tab = tabPixels(sDecodeBase64(m[1].str()), &nL, &nH);
    // The BMP has no alpha; the PNG has to read back as fully opaque.
    EXPECT_EQ(tab, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}));
}

TEST(ExportHtml, APictureThatDoesNotLoadWritesNothing) {
    CBanc b;
    CDessinLibre dMauvais(b.pDoc, 2000, 1000, "not a picture");
    CDessinLibre dVide(b.pDoc, 2000, 1000, "");
    // A picture that cannot be loaded does not stop the export: the answer is still TRUE and the
    // error object stays empty.
    EXPECT_TRUE(b.pEcrivain->bDessin(dMauvais.p()));
    EXPECT_TRUE(b.pEcrivain->bDessin(dVide.p()));
    // A null drawing takes no number, unlike the two before it: the count below is 2 and not 3.
    EXPECT_TRUE(b.pEcrivain->bDessin(nullptr));
    EXPECT_EQ(b.sTexte(), "");
    EXPECT_FALSE(b.clErreur.bErreur());
    // Failed pictures still use their numbers: identifiers stay unique.
    EXPECT_EQ(b.pEcrivain->nGetNbImages(), 2);
}

TEST(ExportHtml, AnchoredPicturesTakeTheirAlignmentClass) {
    struct CAncre final : IDocDessinMDL {
        // Borrowed from the free drawing, which outlives the anchored one built in the loop.
        IDocDessinMDL* pSource;
        LONG nAlignement;
        LONG nGetVersion() override { return 1; }
        IDocElementFluxTexteMDL* pGetElementTexte() override { return nullptr; }
        IDocDessinMDL* pGetDessin() override { return this; }
        LONG nGetLargeur() override { return 25400; }
        LONG nGetHauteur() override { return 25400; }
        LONG nGetTypeDessin() override { return 3; }
        LONG nGetAlignementHorizontal() override { return nAlignement; }
        // Only the picture data comes from the source. Sizes and alignment are this object's own,
        // so the 1 by 1 size of the source has no effect and the tags say 96 by 96.
        LONG nAccepteVisiteurDessin(IVisiteurDessinMDL* p) override { return pSource->nAccepteVisiteurDessin(p); }
        void vSetLargeur(LONG) override {}
        void vSetHauteur(LONG) override {}
        void vSetDonnees(const CXYBuffer*) override {}
    };
    CBanc b;
    CDessinLibre d(b.pDoc, 1, 1, sPNG(1, 1, {1, 2, 3, 255}));
    // 0 gives xleft, 1 xright and 2 xcenter; 7 stands for an unknown value and falls back to
    // xleft. These tags carry a class and not the style from psGetStyleImage.
    for (LONG n : {0, 1, 2, 7}) {
        CAncre a;
        a.pSource = d.p();
        a.nAlignement = n;
        b.pEcrivain->bDessin(&a);
    }
    const std::string s = b.sTexte();
    // The data is replaced by X before comparing, so the expected text does not depend on how the
    // PNG is compressed.
    EXPECT_EQ(std::regex_replace(s, std::regex("base64,[^\"]+"), "base64,X"),
              "<img class=\"xleft\" width=96 height=96 id=\"Image1\" src=\"data:image/png;base64,X\" alt=\"Image1\">"
              "<img class=\"xright\" width=96 height=96 id=\"Image2\" src=\"data:image/png;base64,X\" alt=\"Image2\">"
              "<img class=\"xcenter\" width=96 height=96 id=\"Image3\" src=\"data:image/png;base64,X\" alt=\"Image3\">"
              "<img class=\"xleft\" width=96 height=96 id=\"Image4\" src=\"data:image/png;base64,X\" alt=\"Image4\">");
}

// ---- The page

namespace {

// A named style of the page, with name, kind, parent and outline level fixed at construction. The
// two formats are null until the test sets them. It keeps bare pointers, so names, parents and
// formats must live as long as it does.
class CStylePage final : public IStyleNommePage {
public:
    CStylePage(const char* pszNom, LONG nGenre, IStyleNommePage* pParent, LONG nNiveau)
        : m_pszNom(pszNom), m_nGenre(nGenre), m_pParent(pParent), m_nNiveau(nNiveau) {}
    LONG nGetVersion() override { return 1; }
    const char* pszGetNom() override { return m_pszNom; }
    LONG nGetGenre() override { return m_nGenre; }
    IStyleNommePage* pGetParent() override { return m_pParent; }
    IDocFormatParagrapheMDL* pGetFormatParagraphe() override { return m_pParagraphe; }
    IDocFormatTableauMDL* pGetFormatTableau() override { return m_pTableau; }
    LONG nGetNiveauPlan() override { return m_nNiveau; }
    IDocFormatParagrapheMDL* m_pParagraphe = nullptr;
    IDocFormatTableauMDL* m_pTableau = nullptr;

private:
    const char* m_pszNom;
    LONG m_nGenre;
    IStyleNommePage* m_pParent;
    LONG m_nNiveau;
};

// A page that is also its own style list: pGetListeStyles answers the same object. Title and
// styles are public fields, to be filled in before vDebutDocument is called.
class CDocumentPage final : public IDocumentPage, public IListeStylesPage {
public:
    LONG nGetVersion() override { return 1; }
    void vGetPropriete(LONG n, CAny* p) override {
        // For other properties, or when there is no title, the value is left as the caller passed
        // it.
        if (n != PROPRIETE_PAGE_TITRE || m_pszTitre == nullptr) return;
        // The type is set before the text, so that the value is already a wide string when it is
        // filled.
        p->vSetType(kTypeAnyChaineW);
        p->pIntern()->nSetDepuisChaineW(m_pszTitre);
    }
    IListeStylesPage* pGetListeStyles() override { return this; }
    IIterateurStylesPage* pCreeIterateur() override {
        struct CIterateur final : IIterateurStylesPage {
            std::vector<IStyleNommePage*> tab;
            size_t i = 0;
            LONG nGetVersion() override { return 1; }
            // Null marks the end, and further calls go on giving null because i no longer moves.
            IStyleNommePage* pSuivant() override { return i < tab.size() ? tab[i++] : nullptr; }
        };
        auto* p = new CIterateur;
        // The iterator works on its own copy of the list, so later changes to m_tabStyles do not
        // touch a walk under way.
        p->tab = m_tabStyles;
        return p;
    }
    const char16_t* m_pszTitre = nullptr;
    std::vector<IStyleNommePage*> m_tabStyles;
};

} // namespace

TEST(ExportHtml, PageHeadStyleSheetAndBodyEnd) {
    CBanc b;
    CDocumentPage clPage;
    clPage.m_pszTitre = u"A & <b>";
    // The paragraph's own format doubles as the format of both paragraph styles. That is why the
    // two rules in the sheet are alike, and why the space before, 28.3pt, appears in each of them.
    IDocFormatParagrapheMDL* pFormatStyle = b.pParagraphe()->pGetFormat();
    pFormatStyle->vSetEspaceAvant(10000);
    IDocTableauMDL* pTableau = b.pTableau(1, 1);
    pTableau->pGetFormat()->pGetBordure(COTE_BAS_DOC)->vSetStyle(2);
    CStylePage clNormal("Normal", GENRE_STYLE_PARAGRAPHE, nullptr, -1);
    // Outline level 0 makes paragraphs of this style h1. The parent leads to class="Normal
    // Titre_1", with the parent's class first.
    CStylePage clTitre("Titre 1", GENRE_STYLE_PARAGRAPHE, &clNormal, 0);
    CStylePage clTableau("Tableau", GENRE_STYLE_TABLEAU, nullptr, -1);
    CStylePage clCaractere("Car", GENRE_STYLE_CARACTERE, nullptr, -1);
    clNormal.m_pParagraphe = clTitre.m_pParagraphe = pFormatStyle;
    clTableau.m_pTableau = pTableau->pGetFormat();
    // Normal is listed twice and has to give one rule. The character style gives none.
    clPage.m_tabStyles = {&clNormal, &clTitre, &clTableau, &clCaractere, &clNormal};
    b.pEcrivain->vDebutDocument(&clPage);

    // The paragraph names the heading style; then one that names none takes the first
    // paragraph style.
    IDocParagrapheMDL* pPara = b.pParagraphe();
    // The name is given in its class form: the style "Titre 1" becomes Titre_1 in the sheet, as a
    // blank would split it into two classes.
    pPara->pGetFormat()->vSetNomStyle(u"Titre_1");
    b.pEcrivain->vDebutParagraphe(pPara);
    b.pEcrivain->vFinParagraphe(pPara, 0, TRUE);
    // The name has to be emptied because it is the same paragraph as before.
    pPara->pGetFormat()->vSetNomStyle(u"");
    b.pEcrivain->vDebutParagraphe(pPara);
    b.pEcrivain->vFinParagraphe(pPara, 0, TRUE);
    b.pEcrivain->vFinDocument();

    // The text shared by the two style rules, from the margins to the closing brace.
    const std::string sMarges = "\tmargin-top:28.3pt;\r\n\tmargin-right:0.0pt;\r\n\tmargin-bottom:0.0pt;\r\n"
                                "\tmargin-left:0.0pt;\r\n\ttext-indent:0.0pt;\r\n}\r\n\r\n";
    EXPECT_EQ(b.sTexte(),
              "<!DOCTYPE html>\r\n<html lang=\"fr\">\r\n\r\n"
              "<head>\r\n<meta charset=\"UTF-8\">\r\n<meta name=\"generator\" content=\"Talvora\">\r\n"
              "<title>A &amp; &lt;b&gt;</title>\r\n"
              "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n\r\n"
              "<style type=\"text/css\">\r\nimg{max-width:100%;;height:auto;}\r\n\r\n"
              ".Normal {\r\n" + sMarges + ".Titre_1 {\r\n" + sMarges +
              ".Tableau {\r\n\tborder-bottom:1pt solid;\r\n}\r\n\r\n"
              ".xtab {padding-left: 1em;}\r\n.xcenter {margin:0 auto; display:block;}\r\n"
              ".xleft {display:block;}\r\n.xright {margin:0px auto; margin-right:0; display:block;}\r\n"
              "</style>\r\n\r\n</head>\r\n\r\n<body>\r\n"
              "<h1 class=\"Normal Titre_1\">&nbsp;</h1>\r\n"
              "<p class=\"Normal\">&nbsp;</p>\r\n"
              "</body>\r\n\r\n</html>\r\n\r\n");
}

TEST(ExportHtml, TheWriterTitleAfterItsLastBackslash) {
    // A title without a backslash is kept whole, and one that ends with a backslash leaves an
    // empty title element. What remains is escaped like other text.
    struct {
        const char16_t* pszTitre;
        const char* pszAttendu;
    } const kCas[] = {
        {u"C:\\pages\\accueil.html", "<title>accueil.html</title>"},
        {u"sans", "<title>sans</title>"},
        {u"fin\\", "<title></title>"},
        {u"\\a&b", "<title>a&amp;b</title>"},
    };
    for (const auto& c : kCas) {
        CBanc b;
        // Has to come before vDebutDocument, which writes the head and the title with it.
        b.pEcrivain->vSetTitre(c.pszTitre);
        b.pEcrivain->vDebutDocument(nullptr);
        EXPECT_NE(b.sTexte().find(c.pszAttendu), std::string::npos) << c.pszAttendu;
        // Without a page there are no style rules: .xtab follows directly after the img rule.
        EXPECT_NE(b.sTexte().find("<style type=\"text/css\">\r\nimg{max-width:100%;;height:auto;}\r\n\r\n.xtab "),
                  std::string::npos);
    }
}

// ---- Without a document or without the runtime's generator

TEST(ExportHtml, NullObjectsWriteTheirPlainForms) {
    CBanc b;
    b.pEcrivain->vDebutParagraphe(nullptr);
    // Null elements and null drawings write nothing, while null paragraphs, tables, rows and cells
    // still write their tags with default attributes, so the page stays balanced.
    b.pEcrivain->vElementTexte(nullptr);
    b.pEcrivain->vFinParagraphe(nullptr, 0, FALSE);
    b.pEcrivain->vDebutTableau(nullptr);
    b.pEcrivain->vDebutLigne(nullptr);
    b.pEcrivain->vDebutCellule(nullptr);
    b.pEcrivain->vFinCellule(nullptr);
    b.pEcrivain->vFinLigne(nullptr);
    b.pEcrivain->vFinTableau(nullptr);
    EXPECT_TRUE(b.pEcrivain->bDessin(nullptr));
    EXPECT_EQ(b.sTexte(), "<p style=\"margin:0;\"></p>\r\n"
                          "<table cellspacing=\"0\" cellpadding=\"0\" width=\"auto\"><tbody>\r\n"
                          "<tr style=\"height:auto\">\r\n<td valign=\"top\" style=\"width:auto\">\r\n</td>\r\n"
                          "</tr>\r\n</tbody>\r\n</table>\r\n");
}

TEST(ExportHtml, WithoutThePageServicesEveryStyleIsEmpty) {
    // Replaces the page component in the runtime's registry, which the whole process shares, by a
    // null one. The writer must then do without styles: neither the bold nor the right alignment
    // appears.
    qxrt_EnregistreComposante(kNumeroComposantePageHTML, kVersionComposantePageHTML, kNomComposantePageHTML, nullptr);
    {
        CBanc b;
        IDocElementFluxTexteMDL* p = b.pRun(u"gras");
        p->pGetFormat()->vSetGras(TRUE);
        b.pParagraphe()->pGetFormat()->vSetAlignement(ALIGNEMENT_DROITE_DOC);
        b.pEcrivain->vDebutParagraphe(b.pParagraphe());
        b.pEcrivain->vElementTexte(p);
        b.pEcrivain->vFinParagraphe(b.pParagraphe(), 0, FALSE);
        // EXPECT matters here: a failing ASSERT would leave the function before the component is
        // registered again, and later tests in the same process would run without it.
        EXPECT_EQ(b.sTexte(), "<p style=\"margin:0;\">gras</p>\r\n");
    }
    // Puts the real component back, after the bench and its writer are gone.
    qxrt_EnregistreComposante(kNumeroComposantePageHTML, kVersionComposantePageHTML, kNomComposantePageHTML,
                              qxphtml_Composante());
}

TEST(ExportHtml, RunTextIsTheUTF8OfTheCodePageConversion) {
    // Covers two and three byte characters, a surrogate pair and lone halves in the middle, alone
    // and at the end. The literal "a\xD800" "b" is split because the b would otherwise be read as
    // another hexadecimal digit.
    const char16_t* const kTextes[] = {
        u"caf\u00e9 \u20ac", u"\U0001F600 x", (u"a\xD800" u"b"), u"\xDC00", u"z\xD83D",
    };
    for (const char16_t* psz : kTextes) {
        CBanc b(true);
        IDocElementFluxTexteMDL* p = b.pRun(psz);
        b.pEcrivain->vElementTexte(p);
        // The expected bytes come from the string class's own conversion, so lone halves must give
        // whatever it gives. The texts hold no markup and no double blanks, so escaping changes
        // nothing and the two can be compared directly.
        const CXYString<char> sAttendu(CXYString<char16_t>{psz});
        EXPECT_EQ(b.sTexte(), std::string(sAttendu.psz())) << qxtest::sHex(psz);
    }
}

TEST(ExportHtml, ATablesBordersDoNotOutliveIt) {
    // A paragraph whose format gives no border objects, as the RTF adapters do.
    struct CParagraphe final : IDocParagrapheMDL, IDocFormatParagrapheMDL {
        LONG nGetVersion() override { return 1; }
        LONG nAccepte(IVisiteurDocTexteMDL*) override { return VISITE_ARRETE; }
        IDocFluxMDL* pGetFlux() override { return nullptr; }
        IDocFormatParagrapheMDL* pGetFormat() override { return this; }
        // With null here the paragraph has no border of its own to set against one still kept from
        // the table, so a leftover would show.
        IDocBordureMDL* pGetBordure(LONG) override { return nullptr; }
        IDocRemplissageMDL* pGetRemplissage() override { return nullptr; }
        IDocBordureMDL* pGetBordureFinale(LONG) override { return nullptr; }
        IDocRemplissageMDL* pGetRemplissageFinal() override { return nullptr; }
        LONG nGetAlignement() override { return ALIGNEMENT_GAUCHE_DOC; }
        void vSetAlignement(LONG) override {}
        LONG nGetRetraitGauche() override { return 0; }
        void vSetRetraitGauche(LONG) override {}
        LONG nGetTypeFormat() override { return TYPE_FORMAT_PARAGRAPHE_DOC; }
        LONG nGetRetraitPremiereLigne() override { return 0; }
        void vSetRetraitPremiereLigne(LONG) override {}
        LONG nGetRetraitDroit() override { return 0; }
        void vSetRetraitDroit(LONG) override {}
        LONG nGetEspaceAvant() override { return 0; }
        void vSetEspaceAvant(LONG) override {}
        LONG nGetEspaceApres() override { return 0; }
        void vSetEspaceApres(LONG) override {}
        LONG nGetTypeInterligne() override { return INTERLIGNE_AUCUN_DOC; }
        void vSetTypeInterligne(LONG) override {}
        LONG nGetInterligne() override { return 0; }
        void vSetInterligne(LONG) override {}
        float dGetInterligneMultiple() override { return 0.0f; }
        void vSetInterligneMultiple(float) override {}
        LONG nGetNumerotation() override { return 0; }
        void sGetNomStyle(CXYString<char16_t>* ps) override { ps->vVide(); }
        void vSetNomStyle(const char16_t*) override {}
    } clParagraphe;
    CBanc b;
    IDocTableauMDL* pTableau = b.pTableau(1, 1);
    // The border goes on the table alone, and no row or cell is written, so nothing between start
    // and end can replace it.
    pTableau->pGetFormat()->pGetBordure(COTE_HAUT_DOC)->vSetStyle(2);
    b.pEcrivain->vDebutTableau(pTableau);
    b.pEcrivain->vFinTableau(pTableau);
    // If the table's border were still in force, a div with border-top would appear around this
    // paragraph.
    b.pEcrivain->vDebutParagraphe(&clParagraphe);
    b.pEcrivain->vFinParagraphe(&clParagraphe, 0, TRUE);
    EXPECT_EQ(b.sTexte(), "<table cellspacing=\"0\" cellpadding=\"0\" width=\"auto\"><tbody>\r\n"
                          "</tbody>\r\n</table>\r\n<p style=\"margin:0;\">&nbsp;</p>\r\n");
}

namespace {

// A PNG picture of the RTF road: goal size in twips, data address of the picture's own bytes.
TEST(ExportRTFVersHTMLImage, PngGoalSize) {
    const std::vector<uint8_t> tabRGBA = {255, 0, 0, 255, 0, 0, 255, 255, 0, 255, 0, 255, 10, 20, 30, 255};
    const std::string sPng = sPNG(2, 2, tabRGBA);
    std::string sHexa;
    // Unsigned, because a plain char may be signed: the first byte of a PNG, 0x89, would then
    // print as ffffff89 and not as 89.
    for (unsigned char c : sPng) {
        char a[3];
        std::snprintf(a, sizeof a, "%02x", c);
        sHexa += a;
    }
    // The goal size is in twips, 1440 to the inch: 1440 gives 96 pixels and 720 gives 48. picw and
    // pich are the 2 by 2 pixels of the picture and do not set the size of the tag.
    const std::string sRTF = "{\\rtf1 {\\pict\\pngblip\\picw2\\pich2\\picwgoal1440\\pichgoal720 " + sHexa + "}}";
    _CXErrorModule5 clErreur;
    // The parser is given the address and length of the text, so sRTF is kept in a variable that
    // outlives it.
    CParseurRTFVersHTML cl(sRTF.data(), int(sRTF.size()));
    ASSERT_TRUE(cl.bConvertit(&clErreur));
    EXPECT_FALSE(clErreur.bErreur());
    std::string s;
    // The result is copied unit by unit into chars. That is enough for the pattern, which looks
    // for nothing beyond ASCII.
    for (int i = 0; i < cl.psGetResultat()->nLongueur(); i++) s += char(cl.psGetResultat()->psz()[i]);
    const std::regex re("<img width=96 height=48 id=\"Image1\" src=\"data:image/png;base64,([A-Za-z0-9+/=\r\n]+)\" "
                        "alt=\"Image1\" style=\"max-width:100%;\">");
    std::smatch m;
    // A search and not a full match, because the tag stands inside a larger converted text.
    ASSERT_TRUE(std::regex_search(s, m, re)) << s;
    int nLargeur = 0, nHauteur = 0;
    EXPECT_EQ(tabPixels(sDecodeBase64(m[1].str()), &nLargeur, &nHauteur), tabRGBA);
    EXPECT_EQ(nLargeur, 2);
    EXPECT_EQ(nHauteur, 2);
}

} // namespace
