// A consumer of the RTF reader for tests: it writes every event it receives into a journal
// and answers as it is told, so that a test can compare what the reader delivered.
//
//   qxtest::CEnregistreurRTF clEnr;          // takes every byte and word
//   clEnr.bPilote = true;                    // steers destinations as the HTML producer does
//   CLecteurRTFEx clLecteur;
//   clLecteur.vAjouteTraiteRTF(&clEnr);
//   clLecteur.bSetBuffer(s.data(), int(s.size()));
//   clLecteur.bLit();
//   clEnr.sJournal();    // "debut etat \rtf1 \fs24 "x" } fin"
//
// Journal entries, separated by one blank in sJournal():
//   debut, etat, fin                  bDebut, vSetEtatLecteur, vFinDocument
//   "text"                            bytes offered to bCaractere in a row (\xHH for bytes
//                                     outside 0x20-0x7E, \" and \\ for those two)
//   ^                                 vAvantCaractere (only with bJournalAvant)
//   \word \word24 \word-1             nMotControle, with the parameter when it has one
//   \' \* \~                          bSymboleControle
//   } or }0                           bFinGroupe (}0: no enclosing state)
//   couleur;  police:TEXT  lien:URL   vFinEntreeCouleur, vEntreePolice, vLienHypertexte
//   image[LEN@POS]:HEX                vDonneesImage (bytes escaped as for text)
//   signet95:NAME signet96:NAME       bTexteDestination
// Wide texts are written as UTF-8; units U+FF80 to U+FFFF (bytes of the collected text) as \xHH.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "rtf/lecteurrtf.h"
#include "rtf/traitertf.h"

namespace qxtest {

class CEnregistreurRTF : public CTraiteRTFNeutre {
public:
    std::vector<std::string> tabJournal;
    std::string sTexte;               // every byte this consumer took, in order
    stETATGROUPERTF* pEtat = nullptr; // the address given by vSetEtatLecteur

    // Answers. The defaults take every byte and word, so a lone recorder reads anything.
    int nDebut = 1;
    int nCaractere = 1;
    int nSymbole = 1;
    int nMot = kMotTraiteRTF;
    int nFinGroupe = 1;
    int nDestination = 1;
    std::map<std::string, int> mapMots; // answer for a word, before nMot
    // Decides the answer to a word after it was recorded (and after the steering); -1 falls
    // back to mapMots and nMot.
    std::function<int(const char* pszMot, int nParametre, int bAvecParametre)> fnMot;
    // Steers the reader as the older HTML producer does for the destinations: colortbl,
    // fonttbl and its entries, pict, bkmkstart, bkmkend, field, fldinst, fldrslt, \' and \*
    // (an unknown word after \* answers 2).
    bool bPilote = false;
    bool bJournalAvant = false;

    // Takes nothing and answers "not mine": placed first, it watches what the others get.
    void vObservateur() {
        nCaractere = 0;
        nMot = kMotPasPourMoiRTF;
    }

    std::string sJournal() const;

    int bDebut() override;
    int bCaractere(char c) override;
    void vFinDocument() override;
    int bSymboleControle(char c) override;
    int nMotControle(const char* pszMot, int nParametre, int bAvecParametre) override;
    // A word whose length or keys are not its letters' is noted as "!cle" before it.
    int nMotControleCle(const stMOTLURTF& stMot) override {
        char tab[16] = {};
        int n = 0;
        while (stMot.pszMot[n] != 0) n++;
        std::memcpy(tab, stMot.pszMot, size_t(n < 16 ? n : 16));
        uint64_t nBas, nHaut;
        std::memcpy(&nBas, tab, 8);
        std::memcpy(&nHaut, tab + 8, 8);
        if (n != stMot.nMot || nBas != stMot.nBas || nHaut != stMot.nHaut) vNote("!cle");
        return nMotControle(stMot.pszMot, stMot.nParametre, stMot.bAvecParametre);
    }
    void vSetEtatLecteur(stETATGROUPERTF* p) override;
    int bFinGroupe(stETATGROUPERTF* pEnglobant) override;
    void vFinEntreeCouleur() override;
    void vEntreePolice(const char16_t* pszTexte) override;
    void vLienHypertexte(const char16_t* pszUrl) override;
    void vAvantCaractere() override;
    void vDonneesImage(const char* pszHexa, int nLongueur, DWORD nPositionBasse, DWORD nPositionHaute) override;
    int bTexteDestination(int nDestination, const char16_t* pszTexte) override;

private:
    bool m_bDansTexte = false; // the last entry is a text run still open
    void vNote(std::string s) {
        m_bDansTexte = false;
        tabJournal.push_back(std::move(s));
    }
};

// A reader that goes through its file object in blocks of a few bytes instead of reading
// its memory in place, so that tokens are cut at block ends.
class CLecteurParBlocs : public CLecteurRTFEx {
public:
    explicit CLecteurParBlocs(int nBloc) { vSetTailleBloc(nBloc); }
    int bOuvreSource() override {
        int bOk = CLecteurRTFEx::bOuvreSource();
        vSetBlocDirect(nullptr);
        return bOk;
    }
};

// UTF-16 to UTF-8, with units U+FF80..U+FFFF (sign-extended bytes) as \xHH.
std::string sJournalW(const char16_t* psz);

} // namespace qxtest
