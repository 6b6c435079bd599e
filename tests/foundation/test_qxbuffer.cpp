#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/crypt.h"
#include "foundation/heap.h"
#include "foundation/lzw.h"
#include "foundation/memstream.h"
#include "foundation/qxbuffer.h"
#include "foundation/xfile.h"
#include "tests/foundation/foundation_support.h"

namespace {

using Octets = std::vector<BYTE>;

const BYTE gabyCle[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 1, 2, 3, 4, 5, 6, 7, 8};

Octets tabTexte(size_t n, uint32_t x) {
    static const char* const tabMots[8] = {"{\\rtf1 ", "\\par ", "text ", "font ", "}", "cell ", "12", "\r\n"};
    Octets tab;
    while (tab.size() < n) {
        x = x * 1103515245u + 12345u;
        const char* psz = tabMots[(x >> 16) & 7];
        tab.insert(tab.end(), psz, psz + std::strlen(psz));
    }
    tab.resize(n);
    return tab;
}

Octets tabBruit(size_t n, uint32_t x) {
    Octets tab(n);
    for (auto& b : tab) x = x * 1103515245u + 12345u, b = BYTE(x >> 16);
    return tab;
}

Octets tabContenu(const CQXBuffer& cl) {
    return cl.nGetTaille() == 0 ? Octets{} : Octets(cl.pbyGetDonnees(), cl.pbyGetDonnees() + cl.nGetTaille());
}

void vEcrit(CQXBuffer& cl, const Octets& tab) { ASSERT_TRUE(cl.bEcrit(tab.data(), tab.size())); }

// The sealed form built independently: the frame of the codec, enciphered under the key.
Octets tabScelle(const Octets& tab, const BYTE* pbyCle) {
    Octets tabTrame(size_t(CZLWCompresseur::nTailleMax(int64_t(tab.size()))));
    CCompresseur clPacker;
    clPacker.vSetEntree(tab.data(), tab.size());
    clPacker.vSetSortie(tabTrame.data(), tabTrame.size());
    int64_t n = clPacker.nCompresse();
    EXPECT_GT(n, 0);
    tabTrame.resize(size_t(n));
    if (pbyCle != nullptr) CCryptHomeMade().vCrypte(tabTrame.data(), tabTrame.size(), pbyCle);
    return tabTrame;
}

// Exposes the field offsets of the layout shared with the runtime.
struct CSondeDisposition : CQXBuffer {
    size_t nDecalage(const void* p) const {
        return size_t(static_cast<const BYTE*>(p) - reinterpret_cast<const BYTE*>(this));
    }
    std::vector<size_t> tabDecalages() const {
        return {nDecalage(&m_nCompteur),      nDecalage(&m_nModeCrypt), nDecalage(&m_nModeCompression),
                nDecalage(&m_bCrypte),        nDecalage(&m_bCompresse), nDecalage(&m_bScelle),
                nDecalage(&m_nCapacite),      nDecalage(&m_nTaille),    nDecalage(&m_nDebutScelle),
                nDecalage(&m_nPas),           nDecalage(&m_pbyDonnees), nDecalage(&m_pbyEcriture),
                nDecalage(&m_pbyTravail),     nDecalage(&m_pCompresseur), nDecalage(&m_pReserve),
                nDecalage(&m_pCrypt),         nDecalage(m_abyCle)};
    }
};

// 9-bit LSB-first codes behind an LZW header, for hand-made frames.
Octets tabTrameLZW(const std::vector<uint32_t>& tabCodes, uint32_t nTotal) {
    std::vector<std::pair<uint32_t, int>> tab;
    for (uint32_t nCode : tabCodes) tab.emplace_back(nCode, 9);
    return qxtest::tabTrameLZW(tab, nTotal);
}

} // namespace

TEST(QXBuffer, FieldsKeepTheSharedOrderAtNativeWidth) {
    CSondeDisposition cl;
    if (sizeof(void*) == 8) {
        EXPECT_EQ(sizeof(CQXBuffer), 112u);
        EXPECT_EQ(cl.tabDecalages(),
                  (std::vector<size_t>{8, 12, 16, 20, 24, 28, 32, 36, 40, 44, 48, 56, 64, 72, 80, 88, 96}));
    }
    EXPECT_EQ(cl.nGetCompteur(), 0);
    EXPECT_EQ(cl.nGetPas(), 4096u);
    EXPECT_EQ(cl.nGetCapacite(), 0u);
    EXPECT_EQ(cl.pbyGetDonnees(), nullptr);
}

TEST(QXBuffer, GrowsByTheStepAndShrinksPastIt) {
    CQXBuffer cl;
    vEcrit(cl, Octets(5000, 'a'));
    EXPECT_EQ(cl.nGetCapacite(), 5000u);
    vEcrit(cl, Octets(1, 'b'));
    EXPECT_EQ(cl.nGetCapacite(), 9096u);
    EXPECT_EQ(cl.nGetTaille(), 5001u);
    EXPECT_EQ(cl.nGetPositionEcriture(), 5001u);

    CQXBuffer clGrand;
    clGrand.vRedimensionne(10000);
    EXPECT_EQ(clGrand.nGetCapacite(), 10000u);
    EXPECT_EQ(tabContenu(clGrand), Octets(10000, 0)); // grown bytes are zero, never left as they were
    clGrand.vRedimensionne(9000);                     // less than a step below the block: it stays
    EXPECT_EQ(clGrand.nGetCapacite(), 10000u);
    EXPECT_EQ(clGrand.nGetTaille(), 9000u);
    clGrand.vRedimensionne(100);
    EXPECT_EQ(clGrand.nGetCapacite(), 100u);
    clGrand.vRedimensionne(0);
    EXPECT_EQ(clGrand.nGetCapacite(), 0u);
    EXPECT_EQ(clGrand.pbyGetDonnees(), nullptr);

    // A write pointer at or past a size cut within the block goes back to the start.
    CQXBuffer clCoupe;
    vEcrit(clCoupe, tabTexte(300, 1));
    clCoupe.vRedimensionne(200);
    EXPECT_EQ(clCoupe.nGetPositionEcriture(), 0u);
    vEcrit(clCoupe, Octets{'X'});
    EXPECT_EQ(clCoupe.pbyGetDonnees()[0], 'X');
    EXPECT_EQ(clCoupe.nGetTaille(), 200u);

    // A size set below the write pointer: the next write leaves zeros between, not old bytes.
    CQXBuffer clTaille;
    vEcrit(clTaille, Octets(100, 'a'));
    clTaille.vSetTaille(10);
    vEcrit(clTaille, Octets{'b'});
    Octets tabAttendu(101, 0);
    std::fill(tabAttendu.begin(), tabAttendu.begin() + 10, 'a');
    tabAttendu[100] = 'b';
    EXPECT_EQ(tabContenu(clTaille), tabAttendu);
}

TEST(QXBuffer, RefusedBlockLeavesNothingAndWritesNothing) {
    CQXBuffer cl;
    vEcrit(cl, Octets(100, 'a'));
    {
        CEchecTasApres clEchec(0);
        EXPECT_FALSE(cl.bEcrit(Octets(5000, 'b').data(), 5000));
    }
    EXPECT_EQ(cl.pbyGetDonnees(), nullptr);
    EXPECT_EQ(cl.nGetCapacite(), 0u);
    EXPECT_EQ(cl.nGetTaille(), 0u);
    vEcrit(cl, Octets(3, 'c'));
    EXPECT_EQ(tabContenu(cl), Octets(3, 'c'));
}

TEST(QXBuffer, ModuleBufferSealsByItsFlagAlone) {
    CQXBuffer cl;
    Octets tab = tabTexte(3000, 2);
    vEcrit(cl, tab);
    ASSERT_TRUE(cl.bScelle());
    EXPECT_TRUE(cl.bEstScelle());
    EXPECT_FALSE(cl.bEstCompresse());
    EXPECT_FALSE(cl.bEstCrypte());
    EXPECT_EQ(tabContenu(cl), tab);
    // Any write unseals first: the sealed region starts at 0.
    cl.vRembobine();
    vEcrit(cl, Octets{'#'});
    EXPECT_FALSE(cl.bEstScelle());
    tab[0] = '#';
    EXPECT_EQ(tabContenu(cl), tab);
    ASSERT_TRUE(cl.bScelle());
    ASSERT_TRUE(cl.bDescelle());
    EXPECT_EQ(tabContenu(cl), tab);
}

TEST(QXBuffer, SealedFormIsTheEncipheredFrame) {
    const std::vector<Octets> tabCas = {{}, Octets{'z'}, tabTexte(19, 3), tabTexte(20, 3), tabTexte(70000, 4),
                                        tabBruit(5000, 5), Octets(300000, 0), tabTexte(1500000, 6)};
    for (LONG nCrypt : {0, 1}) {
        for (LONG nCompression : {4, 2}) {
            for (const Octets& tab : tabCas) {
                SCOPED_TRACE(testing::Message() << "cipher " << nCrypt << " packing " << nCompression << " length "
                                                << tab.size());
                CQXBuffer cl;
                cl.vInit(nCrypt, nCompression, 0, 4096, gabyCle);
                vEcrit(cl, tab);
                ASSERT_TRUE(cl.bScelle());
                EXPECT_TRUE(cl.bEstCompresse());
                EXPECT_EQ(cl.bEstCrypte(), nCrypt == 1);
                if (!tab.empty()) {
                    EXPECT_EQ(tabContenu(cl), tabScelle(tab, nCrypt == 1 ? gabyCle : nullptr));
                }
                ASSERT_TRUE(cl.bScelle()); // sealing a sealed buffer changes nothing
                ASSERT_TRUE(cl.bDescelle());
                EXPECT_FALSE(cl.bEstScelle() || cl.bEstCompresse() || cl.bEstCrypte());
                EXPECT_TRUE(tabContenu(cl) == tab);
            }
        }
    }
}

TEST(QXBuffer, OnlyTheRegionIsSealed) {
    CQXBuffer cl;
    cl.vInit(1, 4, 0, 4096, gabyCle);
    Octets tabTete = tabTexte(50, 7), tabRegion = tabTexte(4000, 8);
    vEcrit(cl, tabTete);
    vEcrit(cl, tabRegion);
    cl.vSetDebutScelle(50);
    ASSERT_TRUE(cl.bScelle());
    Octets tabAttendu = tabTete, tabForme = tabScelle(tabRegion, gabyCle);
    tabAttendu.insert(tabAttendu.end(), tabForme.begin(), tabForme.end());
    EXPECT_EQ(tabContenu(cl), tabAttendu);
    // A write ending before the region leaves it sealed; one reaching it unseals.
    cl.vRembobine();
    vEcrit(cl, Octets(10, 'h'));
    EXPECT_TRUE(cl.bEstScelle());
    vEcrit(cl, Octets(40, 'h'));
    EXPECT_FALSE(cl.bEstScelle());
    Octets tabPlain(50, 'h');
    tabPlain.insert(tabPlain.end(), tabRegion.begin(), tabRegion.end());
    EXPECT_EQ(tabContenu(cl), tabPlain);

    // A region starting at or past the size: flags move, no byte does.
    CQXBuffer clVide;
    clVide.vInit(1, 4, 0, 4096, gabyCle);
    vEcrit(clVide, tabTete);
    clVide.vSetDebutScelle(50);
    ASSERT_TRUE(clVide.bScelle());
    EXPECT_TRUE(clVide.bEstCompresse() && clVide.bEstCrypte());
    EXPECT_EQ(tabContenu(clVide), tabTete);
    ASSERT_TRUE(clVide.bDescelle());
    EXPECT_EQ(tabContenu(clVide), tabTete);
}

TEST(QXBuffer, KeyGivenOrDerivedFromThePassPhrase) {
    CQXBuffer clDonnee;
    clDonnee.vInit(1, 0, 0, 4096, gabyCle);
    EXPECT_EQ(0, std::memcmp(clDonnee.pbyGetCle(), gabyCle, 16));

    BYTE abyAttendue[16];
    CCryptHomeMade().vCleDepuisMotDePasseW(abyAttendue, stGetReglagesCrypt().sMotDePasseScelle.c_str());
    CQXBuffer clDerivee;
    clDerivee.vInit(1, 0, 0, 4096, nullptr);
    EXPECT_EQ(0, std::memcmp(clDerivee.pbyGetCle(), abyAttendue, 16));

    // The pass phrase is a setting.
    stREGLAGESCRYPT stAutre = stGetReglagesCrypt();
    stAutre.sMotDePasseScelle = u"another pass phrase of our own, 39 char";
    vFixeReglagesCrypt(stAutre);
    CQXBuffer clAutre;
    clAutre.vInit(1, 0, 0, 4096, nullptr);
    vFixeReglagesCrypt(stReglagesCryptDefaut());
    EXPECT_NE(0, std::memcmp(clAutre.pbyGetCle(), abyAttendue, 16));

    // Cipher only: the sealed form is the content enciphered in place.
    Octets tab = tabTexte(1000, 9), tabForme = tab;
    CCryptHomeMade().vCrypte(tabForme.data(), tabForme.size(), abyAttendue);
    vEcrit(clDerivee, tab);
    ASSERT_TRUE(clDerivee.bScelle());
    EXPECT_EQ(tabContenu(clDerivee), tabForme);
}

TEST(QXBuffer, CopyOfASealedBufferIsPlain) {
    Octets tab = tabTexte(20000, 10);
    CQXBuffer clSource;
    clSource.vInit(1, 4, 0, 1000, gabyCle);
    ASSERT_TRUE(clSource.bChargeFormeScellee(tabScelle(tab, gabyCle).data(), tabScelle(tab, gabyCle).size()));
    CQXBuffer clCopie;
    vEcrit(clCopie, Octets(10, 'x'));
    clCopie.vAffecte(&clSource);
    EXPECT_EQ(clCopie.nGetModeCrypt(), 1);
    EXPECT_EQ(clCopie.nGetModeCompression(), 4);
    EXPECT_EQ(clCopie.nGetPas(), 1000u);
    EXPECT_EQ(0, std::memcmp(clCopie.pbyGetCle(), gabyCle, 16));
    EXPECT_FALSE(clCopie.bEstScelle());
    EXPECT_FALSE(clSource.bEstScelle());
    EXPECT_TRUE(tabContenu(clCopie) == tab);
    EXPECT_TRUE(tabContenu(clSource) == tab);
    EXPECT_EQ(clCopie.nGetPositionEcriture(), 0u);
    EXPECT_EQ(clSource.nGetPositionEcriture(), 0u);
    // The copy seals to the same form again.
    ASSERT_TRUE(clCopie.bScelle());
    EXPECT_EQ(tabContenu(clCopie), tabScelle(tab, gabyCle));
}

// A copy of a runtime buffer set to plain modes writes its bytes as they are; the modes of a
// sealed buffer stay, and modes set back on re-seal the same way.
TEST(QXBuffer, ModesSetOnAnUnsealedBufferOnly) {
    Octets tab = tabTexte(5000, 12);
    CQXBuffer clSource;
    clSource.vInit(1, 4, 0, 4096, gabyCle);
    ASSERT_TRUE(clSource.bChargeFormeScellee(tabScelle(tab, gabyCle).data(), tabScelle(tab, gabyCle).size()));
    CQXBuffer clCopie;
    clCopie.vAffecte(&clSource);
    clCopie.vSetModes(0, 0);
    EXPECT_EQ(clCopie.nGetModeCrypt(), 0);
    EXPECT_EQ(clCopie.nGetModeCompression(), 0);
    auto* pFlux = new CMemoryStream;
    CXFile clFichier(pFlux);
    ASSERT_TRUE(pFlux->bOuvre(u"m", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(clCopie.bEcritVers(&clFichier));
    EXPECT_EQ(Octets(pFlux->pGetBloc(), pFlux->pGetBloc() + pFlux->nGetTaille()), tab);
    // Sealed now: the modes cannot change under its bytes.
    clCopie.vSetModes(1, 4);
    EXPECT_EQ(clCopie.nGetModeCrypt(), 0);
    EXPECT_EQ(clCopie.nGetModeCompression(), 0);
    // Back on for an unsealed buffer: the same sealed form as the runtime's.
    ASSERT_TRUE(clCopie.bDescelle());
    clCopie.vSetModes(1, 4);
    ASSERT_TRUE(clCopie.bScelle());
    EXPECT_EQ(tabContenu(clCopie), tabScelle(tab, gabyCle));
}

TEST(QXBuffer, WritesItsSealedFormToAFile) {
    for (LONG nCrypt : {0, 1}) {
        for (LONG nCompression : {0, 4}) {
            Octets tab = tabTexte(9000, 11);
            CQXBuffer cl;
            cl.vInit(nCrypt, nCompression, 0, 4096, gabyCle);
            vEcrit(cl, tab);
            auto* pFlux = new CMemoryStream;
            CXFile clFichier(pFlux);
            ASSERT_TRUE(pFlux->bOuvre(u"m", GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr));
            ASSERT_TRUE(cl.bEcritVers(&clFichier));
            EXPECT_TRUE(cl.bEstScelle());
            Octets tabEcrit(pFlux->pGetBloc(), pFlux->pGetBloc() + pFlux->nGetTaille());
            Octets tabAttendu = tab;
            if (nCompression != 0) tabAttendu = tabScelle(tab, nCrypt == 1 ? gabyCle : nullptr);
            else if (nCrypt == 1) CCryptHomeMade().vCrypte(tabAttendu.data(), tabAttendu.size(), gabyCle);
            EXPECT_EQ(tabEcrit, tabAttendu) << nCrypt << " " << nCompression;
            // Written again: still the same sealed form, not sealed twice.
            ASSERT_TRUE(cl.bEcritVers(&clFichier));
            EXPECT_EQ(pFlux->nGetTaille(), int64_t(2 * tabAttendu.size()));
        }
    }
    CQXBuffer cl;
    CXFile clSansFlux;
    EXPECT_FALSE(cl.bEcritVers(&clSansFlux));
    EXPECT_FALSE(cl.bEcritVers(nullptr));
}

// Sealed forms as a runtime buffer could hand them over: each fails to unseal, leaves the
// region as it was (deciphered) with the flag set, and a copy of it empty.
TEST(QXBuffer, MalformedSealedFormsFailCleanly) {
    Octets tabBon = tabTrameLZW({98, 99, 258, 257}, 4); // "abab"
    Octets tabMenteur = tabBon;
    tabMenteur[1] = BYTE(tabMenteur[1] + 1);
    Octets tabCoupe = tabBon;
    tabCoupe.resize(tabCoupe.size() - 2);
    Octets tabAvecFin = tabScelle(tabTexte(500, 12), nullptr);
    tabAvecFin.resize(tabAvecFin.size() - 1);
    struct Cas {
        const char* pszNom;
        Octets tabForme;
    };
    const Cas tab[] = {
        {"one byte", {4}},
        {"unknown method", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}},
        {"stored header cut short", {0, 3, 0}},
        {"stored length past the region", {0, 10, 0, 0, 0, 1, 2, 3}},
        {"stored length near 4 GB", {0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2}},
        {"LZW header cut short", {4, 0, 0, 0, 0, 4, 0, 0, 0, 0}},
        {"packed length past the region", tabMenteur},
        {"unpacked length near 4 GB", tabTrameLZW({98, 99, 258, 257}, 0xFFFFFFFFu)},
        {"unpacked length the codes cannot give", tabTrameLZW({98, 99, 258, 257}, 100)},
        {"code stream cut short", tabCoupe},
        {"real frame missing its last byte", tabAvecFin},
        {"first code clears", tabTrameLZW({0, 98, 257}, 1)},
        {"first code names a string", tabTrameLZW({300, 257}, 2)},
        {"code above the next code", tabTrameLZW({98, 259, 257}, 3)},
        {"code beyond the dictionary after a clear", tabTrameLZW({98, 0, 258}, 3)},
    };
    for (LONG nCrypt : {0, 1}) {
        for (LONG nCompression : {4, 2}) {
            for (const auto& k : tab) {
                SCOPED_TRACE(testing::Message() << k.pszNom << ", cipher " << nCrypt << ", packing " << nCompression);
                Octets tabForme = k.tabForme;
                if (nCrypt == 1) CCryptHomeMade().vCrypte(tabForme.data(), tabForme.size(), gabyCle);
                CQXBuffer cl;
                cl.vInit(nCrypt, nCompression, 0, 4096, gabyCle);
                ASSERT_TRUE(cl.bChargeFormeScellee(tabForme.data(), tabForme.size()));
                EXPECT_FALSE(cl.bDescelle());
                EXPECT_TRUE(cl.bEstScelle());
                EXPECT_TRUE(cl.bEstCompresse());
                EXPECT_FALSE(cl.bEstCrypte());
                EXPECT_EQ(tabContenu(cl), k.tabForme);
                // Not unsealed twice: the deciphered frame is not deciphered again.
                EXPECT_FALSE(cl.bDescelle());
                EXPECT_EQ(tabContenu(cl), k.tabForme);
                // A write cannot go into the packed bytes.
                EXPECT_FALSE(cl.bEcrit("x", 1));
                EXPECT_EQ(tabContenu(cl), k.tabForme);

                CQXBuffer clSource, clCopie;
                clSource.vInit(nCrypt, nCompression, 0, 4096, gabyCle);
                ASSERT_TRUE(clSource.bChargeFormeScellee(tabForme.data(), tabForme.size()));
                vEcrit(clCopie, Octets(10, 'x'));
                clCopie.vAffecte(&clSource);
                EXPECT_EQ(clCopie.nGetTaille(), 0u);
                EXPECT_FALSE(clCopie.bEstScelle());
            }
        }
    }

    // A method-2 frame unpacks to nothing, whatever its header says.
    Octets tab2 = tabTrameLZW({98, 99, 258, 257}, 0xFFFFFF00u);
    tab2[0] = 2;
    CQXBuffer cl2;
    cl2.vInit(0, 4, 0, 4096, nullptr);
    ASSERT_TRUE(cl2.bChargeFormeScellee(tab2.data(), tab2.size()));
    EXPECT_TRUE(cl2.bDescelle());
    EXPECT_EQ(cl2.nGetTaille(), 0u);
    // Bytes after the frame in the region are not read as codes.
    Octets tabSuivi = tabTrameLZW({98, 99, 258}, 4);
    Octets tabSuiviPlus = tabSuivi;
    tabSuiviPlus[1] = BYTE(tabSuiviPlus[1] - 1); // the last code byte outside the frame
    CQXBuffer clSuivi;
    clSuivi.vInit(0, 4, 0, 4096, nullptr);
    ASSERT_TRUE(clSuivi.bChargeFormeScellee(tabSuiviPlus.data(), tabSuiviPlus.size()));
    EXPECT_FALSE(clSuivi.bDescelle());
    ASSERT_TRUE(clSuivi.bChargeFormeScellee(tabSuivi.data(), tabSuivi.size()));
    EXPECT_TRUE(clSuivi.bDescelle());
    EXPECT_EQ(tabContenu(clSuivi), (Octets{'a', 'b', 'a', 'b'}));
}

// Seams that throw from inside sealing and unsealing.
namespace {

struct CCryptPiege : CCryptHomeMade {
    int* pnAvantEchec;
    explicit CCryptPiege(int* pn) : pnAvantEchec(pn) {}
    void vPiege() {
        if ((*pnAvantEchec)-- == 0) throw std::runtime_error("cipher");
    }
    void vCrypte(BYTE* pby, size_t n, const BYTE* pbyCle) override {
        vPiege();
        CCryptHomeMade::vCrypte(pby, n, pbyCle);
    }
    void vDecrypte(BYTE* pby, size_t n, const BYTE* pbyCle) override {
        vPiege();
        CCryptHomeMade::vDecrypte(pby, n, pbyCle);
    }
};

struct CBufferPiege : CQXBuffer {
    int nCryptAvantEchec = -1;
    int nRealloueAvantEchec = -1;
    CBufferPiege() { vInit(1, 4, 0, 4096, gabyCle); }
    void vCreeCrypt() override {
        if (m_pCrypt == nullptr && bCryptActif()) {
            m_pCrypt = new CCryptPiege(&nCryptAvantEchec);
            m_pCrypt->nAddRef();
        }
    }
    void vRealloue(DWORD n) override {
        if (nRealloueAvantEchec-- == 0) throw std::runtime_error("resize");
        CQXBuffer::vRealloue(n);
    }
};

} // namespace

TEST(QXBuffer, ExceptionsUndoSealingAndUnsealing) {
    Octets tab = tabTexte(30000, 13);
    {
        // Enciphering throws after packing: the region is unpacked again.
        CBufferPiege cl;
        vEcrit(cl, tab);
        cl.nCryptAvantEchec = 0;
        EXPECT_THROW(cl.bScelle(), std::runtime_error);
        EXPECT_FALSE(cl.bEstScelle() || cl.bEstCompresse() || cl.bEstCrypte());
        EXPECT_TRUE(tabContenu(cl) == tab);
    }
    {
        // Unpacking throws after deciphering: the region is enciphered again.
        CBufferPiege cl;
        Octets tabForme = tabScelle(tab, gabyCle);
        ASSERT_TRUE(cl.bChargeFormeScellee(tabForme.data(), tabForme.size()));
        cl.nRealloueAvantEchec = 0;
        EXPECT_THROW(cl.bDescelle(), std::runtime_error);
        EXPECT_TRUE(cl.bEstScelle() && cl.bEstCompresse() && cl.bEstCrypte());
        EXPECT_EQ(tabContenu(cl), tabForme);
        ASSERT_TRUE(cl.bDescelle());
        EXPECT_TRUE(tabContenu(cl) == tab);
    }
}
