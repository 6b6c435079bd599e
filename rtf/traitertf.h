// The RTF reader's event interface and the group state it shares with its consumers.
//
// The reader (rtf/lecteurrtf.h) knows only RTF syntax. It hands each event to an ordered
// list of consumers (ITraiteRTF) and gives them, once per read, the address of its current
// group state; consumers steer the reader by writing that record (mode, destination) and by
// their answers. Word identifiers and destination codes are rows of gstMotCleRTF
// (rtf/motclertf.h).
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/types.h"

// Group state: signed 32-bit words only, saved on "{" and restored on "}".
// Fields are only ever appended at the end.
struct stETATGROUPERTF {
    LONG bGroupeOuvert;         // 1 right after "{", 0 after the next token (reader)
    LONG bIgnorable;            // "\*" seen in this group
    LONG nMode;                 // kModeRTF*
    LONG nDestination;          // -1, or a word id of gstMotCleRTF, or kDestinationHexaRTF
    LONG bGras;
    LONG bItalique;
    LONG bSouligne;
    LONG clrTexte;              // 0x00RRGGBB as the colour table holds it, -1 none
    LONG nPosition;             // 0 normal, 1 superscript, 2 subscript
    LONG clrSurlignage;         // 0x00RRGGBB, -1 none
    LONG nTaille;               // half-points of \fs
    LONG nProfondeur;           // saved states below this one (reader)
    LONG bBarre;
    LONG nChamp;                // kChampRTF*
    LONG nCharset;              // \fcharset of the current font
    LONG bImage;                // a picture group is being read
    LONG nAlignement;           // 0 none, 1 right, 2 left, 3 centred, 4 justified
    LONG nRetraitGauche;        // twips of \li
    LONG nRetraitPremiereLigne; // twips of \fi
    LONG nPolice;               // \f number, -1 none
    LONG nSautUnicode;          // \ucN: fallback bytes or symbols skipped after each \uN
};
static_assert(sizeof(stETATGROUPERTF) == 21 * sizeof(LONG));
static_assert(offsetof(stETATGROUPERTF, nProfondeur) == 44 && offsetof(stETATGROUPERTF, nPolice) == 76);

// A control word as the reader hands it to nMotControleCle: one argument, not seven.
struct stMOTLURTF {
    const char* pszMot; // NUL-terminated
    uint64_t nBas;      // bytes 0-7 of the word, zeros past its letters
    uint64_t nHaut;     // bytes 8-15, the same
    int nMot;           // its letters
    int nParametre;
    int bAvecParametre;
};

// Modes of a group.
constexpr LONG kModeNormalRTF = 0;   // text bytes go to bCaractere
constexpr LONG kModeSautRTF = 1;     // everything up to the group's end is dropped
constexpr LONG kModeCollecteRTF = 2; // bytes go to the collected text and the destination rules

// Destinations the reader itself serves (the first five are word ids of gstMotCleRTF).
constexpr LONG kDestinationAucuneRTF = -1;
constexpr LONG kDestinationCouleursRTF = 1;   // \colortbl
constexpr LONG kDestinationPolicesRTF = 5;    // \fonttbl
constexpr LONG kDestinationImageRTF = 83;     // \pict
constexpr LONG kDestinationSignetDebutRTF = 95; // \bkmkstart
constexpr LONG kDestinationSignetFinRTF = 96;   // \bkmkend
constexpr LONG kDestinationHexaRTF = 97;      // the two digits of \'hh

// Field states.
constexpr LONG kChampAucunRTF = 0;
constexpr LONG kChampRTF = 1;         // inside \field
constexpr LONG kChampInstructionRTF = 2; // inside \fldinst
constexpr LONG kChampResultatRTF = 3;    // inside \fldrslt

// The state every read starts from.
inline constexpr stETATGROUPERTF kEtatInitialRTF = {
    .bGroupeOuvert = 0, .bIgnorable = 0, .nMode = kModeNormalRTF, .nDestination = kDestinationAucuneRTF,
    .bGras = 0, .bItalique = 0, .bSouligne = 0, .clrTexte = -1, .nPosition = 0, .clrSurlignage = -1,
    .nTaille = 0, .nProfondeur = 0, .bBarre = 0, .nChamp = kChampAucunRTF, .nCharset = 0, .bImage = 0,
    .nAlignement = 0, .nRetraitGauche = 0, .nRetraitPremiereLigne = 0, .nPolice = -1, .nSautUnicode = 1};

// Answers to nMotControle.
constexpr int kMotTraiteEmpileRTF = 0; // handled; the group state is saved as at "{"
constexpr int kMotTraiteRTF = 1;       // handled
constexpr int kMotSauteGroupeRTF = 2;  // skip the rest of the group
constexpr int kMotEchecRTF = 3;        // the read fails
constexpr int kMotPasPourMoiRTF = 4;   // ask the next consumer

// One consumer of the reader. Answers: see each operation; "all while non-zero" means the
// reader stops at the first consumer answering 0 and the step fails.
class ITraiteRTF {
public:
    // Start of a read (all while non-zero); 0 fails the read before any byte.
    virtual int bDebut() = 0;
    // Never called by the reader: the output name of consumers that write a file.
    virtual void vSetNomSortie(const char16_t* pszNom) = 0;
    // A text byte in normal mode, offered consumer after consumer until one answers non-zero
    // (none: the read fails). A byte of \'hh reaches every consumer, answers ignored.
    virtual int bCaractere(char c) = 0;
    // Never called by the reader: one UTF-16 unit (consumers call their own for \u).
    virtual int bCaractereW(char16_t c) = 0;
    // After a successful read, every consumer.
    virtual void vFinDocument() = 0;
    // A backslash and a non-letter (all while non-zero).
    virtual int bSymboleControle(char c) = 0;
    // A control word, consumer after consumer while the answer is kMotPasPourMoiRTF.
    virtual int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) = 0;
    // Once per read, after bDebut: the reader's current state, valid until the read ends.
    virtual void vSetEtatLecteur(stETATGROUPERTF* pEtat) = 0;
    // At each "}" (all while non-zero), before the state is restored: the saved state of
    // the enclosing group, null when no group is open.
    virtual int bFinGroupe(stETATGROUPERTF* pEnglobant) = 0;
    // At each ";" collected in the colour table.
    virtual void vFinEntreeCouleur() = 0;
    // At each ";" collected in the font table: the entry's text, ";" included.
    virtual void vEntreePolice(const char16_t* pszTexte) = 0;
    // Never called by the reader: page background for consumers that write a page.
    virtual void vSetCouleurFond(DWORD clr) = 0;
    // The target of a HYPERLINK field instruction.
    virtual void vLienHypertexte(const char16_t* pszUrl) = 0;
    // Before every normal-mode text byte except CR and LF, and before a byte of \'hh.
    virtual void vAvantCaractere() = 0;
    // Never called by the reader: text for the consumer's output.
    virtual int bEcritTexte(const char16_t* pszTexte) = 0;
    // A picture's hexadecimal text (NUL-terminated, nLongueur bytes) and the 64-bit stream
    // position just after its first digit.
    virtual void vDonneesImage(const char* pszHexa, int nLongueur, DWORD nPositionBasse, DWORD nPositionHaute) = 0;
    // At the "}" of a bookmark group (95 or 96): its collected name (all while non-zero).
    virtual int bTexteDestination(int nDestination, const char16_t* pszTexte) = 0;
    // True for a consumer that never takes normal-mode text: its vAvantCaractere does nothing and
    // its bCaractere answers 0, so that the reader may leave it out of the text's road (bytes
    // of \'hh included).
    virtual bool bSansTexte() const { return false; }
    // A control word whose nMot letters the reader has measured (pszMot is NUL-terminated all
    // the same): the same as nMotControle, which a consumer may override this to spare.
    virtual int nMotControleN(const char* pszMot, int nMot, int nParametre, int bAvecParametre) {
        static_cast<void>(nMot);
        return nMotControle(pszMot, nParametre, bAvecParametre);
    }
    // The same again, the word with its first sixteen bytes as two little-endian keys (the bytes
    // past its letters zero): a consumer may override this to find its words by the keys.
    virtual int nMotControleCle(const stMOTLURTF& stMot) {
        return nMotControleN(stMot.pszMot, stMot.nMot, stMot.nParametre, stMot.bAvecParametre);
    }
    // A run of n normal-mode text bytes (none of them "\\", "{" or "}", the group not just
    // opened), handed to a lone consumer: the same as vAvantCaractere (except before CR and
    // LF) and bCaractere byte after byte, the run ending once the group's mode stops being
    // normal. Answers the bytes taken, -1 when bCaractere refused one. (With consumers that
    // take no text besides it, the lone one that does is the one handed runs.)
    virtual int nTexte(const char* p, int n, const stETATGROUPERTF& stEtat) {
        for (int i = 0; i < n; i++) {
            const char c = p[i];
            if (c != '\r' && c != '\n') vAvantCaractere();
            if (!bCaractere(c)) return -1;
            if (stEtat.nMode != kModeNormalRTF) return i + 1;
        }
        return n;
    }

protected:
    ~ITraiteRTF() = default;
};

// A consumer that takes no interest in anything: derive and override what matters.
class CTraiteRTFNeutre : public ITraiteRTF {
public:
    int bDebut() override { return 1; }
    void vSetNomSortie(const char16_t*) override {}
    int bCaractere(char) override { return 0; }
    int bCaractereW(char16_t) override { return 1; }
    void vFinDocument() override {}
    int bSymboleControle(char) override { return 1; }
    int nMotControle(const char*, int, int) override { return kMotPasPourMoiRTF; }
    void vSetEtatLecteur(stETATGROUPERTF*) override {}
    int bFinGroupe(stETATGROUPERTF*) override { return 1; }
    void vFinEntreeCouleur() override {}
    void vEntreePolice(const char16_t*) override {}
    void vSetCouleurFond(DWORD) override {}
    void vLienHypertexte(const char16_t*) override {}
    void vAvantCaractere() override {}
    int bEcritTexte(const char16_t*) override { return 1; }
    void vDonneesImage(const char*, int, DWORD, DWORD) override {}
    int bTexteDestination(int, const char16_t*) override { return 1; }
    virtual ~CTraiteRTFNeutre() = default;
};
