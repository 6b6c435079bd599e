/*
 * Turns events from the RTF reader into journal entries and returns the answers the test has set.
 * Entries go through vNote, which closes the open text run; bCaractere alone appends to the last
 * entry instead. With bPilote set, the symbol and word handlers also write into the reader's group
 * state, which they reach through the pointer given to vSetEtatLecteur.
 */
#include "tests/rtf/enregistreur_rtf.h"

#include <cstdio>
#include <cstring>

#include "rtf/motclertf.h"
#include "tests/common/test_support.h"

namespace qxtest {

namespace {

// Keeps the journal printable and unambiguous: a newline becomes \x0a. The unsigned parameter
// matters, since a negative char would print as eight hex digits and overflow the escape's two.
void vAjouteOctet(std::string& s, unsigned char c) {
    if (c == '"' || c == '\\') {
        s += '\\';
        s += char(c);
    } else if (c >= 0x20 && c < 0x7F) {
        s += char(c);
    } else {
        char sz[8];
        std::snprintf(sz, sizeof sz, "\\x%02x", c);
        s += sz;
    }
}

} // namespace

std::string sJournalW(const char16_t* psz) {
    std::string s;
    if (psz == nullptr) return s;
    for (; *psz != 0; psz++) {
        // A byte widened with its sign lands here: 0xE9 arrives as U+FFE9 and is written \xe9.
        if (*psz >= 0xFF80) vAjouteOctet(s, static_cast<unsigned char>(*psz & 0xFF));
        else vAjouteUtf8(s, *psz);
    }
    return s;
}

std::string CEnregistreurRTF::sJournal() const {
    std::string s;
    for (const std::string& e : tabJournal) {
        if (!s.empty()) s += ' ';
        s += e;
    }
    return s;
}

int CEnregistreurRTF::bDebut() {
    vNote("debut");
    return nDebut;
}

int CEnregistreurRTF::bCaractere(char c) {
    // An open run is stored with its closing quote, which is removed and put back around each
    // byte: "a" becomes "ab". The entry is thus complete at any moment, but tabJournal must not be
    // emptied in the middle of a run.
    if (m_bDansTexte) {
        tabJournal.back().pop_back();
    } else {
        tabJournal.push_back("\"");
        m_bDansTexte = true;
    }
    vAjouteOctet(tabJournal.back(), static_cast<unsigned char>(c));
    tabJournal.back() += '"';
    // A refused byte is in the journal yet not in sTexte.
    if (nCaractere) sTexte += c;
    return nCaractere;
}

void CEnregistreurRTF::vFinDocument() { vNote("fin"); }

int CEnregistreurRTF::bSymboleControle(char c) {
    std::string s = "\\";
    vAjouteOctet(s, static_cast<unsigned char>(c));
    vNote(s);
    // Steering needs the state pointer; without it the symbol is only recorded.
    if (bPilote && pEtat != nullptr) {
        if (c == '\'') {
            pEtat->nMode = kModeCollecteRTF;
            pEtat->nDestination = kDestinationHexaRTF;
        } else if (c == '*') {
            pEtat->bIgnorable = 1;
        }
    }
    return nSymbole;
}

// The answer comes from the first source that has one: fnMot, mapMots, the steering, then nMot.
// State changed by the steering stays changed even when fnMot or mapMots decides the answer.
int CEnregistreurRTF::nMotControle(const char* pszMot, int nParametre, int bAvecParametre) {
    std::string s = "\\";
    s += pszMot;
    if (bAvecParametre) s += std::to_string(nParametre);
    vNote(s);
    int nPilote = -1;
    if (bPilote && pEtat != nullptr) {
        switch (nIdMotCleRTF(pszMot)) {
        case kMotCle_colortbl:
            pEtat->nMode = kModeCollecteRTF;
            pEtat->nDestination = kDestinationCouleursRTF;
            break;
        case kMotCle_fonttbl:
            pEtat->nMode = kModeNormalRTF;
            pEtat->nDestination = kDestinationPolicesRTF;
            break;
        case kMotCle_pict:
            pEtat->nMode = kModeCollecteRTF;
            pEtat->nDestination = kDestinationImageRTF;
            pEtat->bImage = 1;
            break;
        case kMotCle_bkmkstart:
        case kMotCle_bkmkend:
            pEtat->nMode = kModeCollecteRTF;
            // The word's own number becomes the destination, which keeps bookmark start and end
            // apart.
            pEtat->nDestination = nIdMotCleRTF(pszMot);
            break;
        case kMotCle_field:
            pEtat->nChamp = kChampRTF;
            break;
        case kMotCle_fldinst:
            pEtat->nChamp = kChampInstructionRTF;
            pEtat->nMode = kModeCollecteRTF;
            break;
        case kMotCle_fldrslt:
            pEtat->nChamp = kChampResultatRTF;
            pEtat->nMode = kModeNormalRTF;
            break;
        // Only an unknown word in a group marked by \* gets an answer from the steering; known
        // words leave nPilote at -1.
        case -1:
            if (pEtat->bIgnorable) nPilote = kMotSauteGroupeRTF;
            break;
        default:
            // Font-table words start the entry's text.
            if (pEtat->nDestination == kDestinationPolicesRTF) pEtat->nMode = kModeCollecteRTF;
            break;
        }
    }
    if (fnMot) {
        int n = fnMot(pszMot, nParametre, bAvecParametre);
        if (n != -1) return n;
    }
    auto it = mapMots.find(pszMot);
    if (it != mapMots.end()) return it->second;
    return nPilote != -1 ? nPilote : nMot;
}

void CEnregistreurRTF::vSetEtatLecteur(stETATGROUPERTF* p) {
    // The address is kept, not a copy, so later writes act on the caller's state.
    pEtat = p;
    vNote("etat");
}

int CEnregistreurRTF::bFinGroupe(stETATGROUPERTF* pEnglobant) {
    vNote(pEnglobant != nullptr ? "}" : "}0");
    return nFinGroupe;
}

void CEnregistreurRTF::vFinEntreeCouleur() { vNote("couleur;"); }

void CEnregistreurRTF::vEntreePolice(const char16_t* pszTexte) { vNote("police:" + sJournalW(pszTexte)); }

void CEnregistreurRTF::vLienHypertexte(const char16_t* pszUrl) { vNote("lien:" + sJournalW(pszUrl)); }

void CEnregistreurRTF::vAvantCaractere() {
    // The mark closes the open run, so the next byte starts a new quoted entry.
    if (bJournalAvant) vNote("^");
}

void CEnregistreurRTF::vDonneesImage(const char* pszHexa, int nLongueur, DWORD nPositionBasse, DWORD nPositionHaute) {
    // Widening before the shift keeps the high half: high 1 and low 0 give 4294967296.
    uint64_t nPosition = (uint64_t(nPositionHaute) << 32) | nPositionBasse;
    std::string s = "image[" + std::to_string(nLongueur) + "@" + std::to_string(nPosition) + "]:";
    for (int i = 0; i < nLongueur; i++) vAjouteOctet(s, static_cast<unsigned char>(pszHexa[i]));
    // The text is terminated right after its length.
    if (pszHexa[nLongueur] != 0) s += "<no NUL>";
    vNote(s);
}

int CEnregistreurRTF::bTexteDestination(int nDest, const char16_t* pszTexte) {
    // nDest is the destination received; the value returned is the member nDestination, the test's
    // chosen answer.
    vNote("signet" + std::to_string(nDest) + ":" + sJournalW(pszTexte));
    return nDestination;
}

} // namespace qxtest
