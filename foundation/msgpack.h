// The packing of the module's message texts: the four character sets and the unpacker.
// Self-contained (standard headers only) because the build-time packer (tools/msgpack)
// includes it too, to check that every text it packs comes back unchanged.
//
// A pair of packed bytes e, f (1..255 each) holds three symbols of 0..39:
// g = (e-1)*255 + (f-1); symbols g/1600, (g%1600)/40, g%40. Symbols 0-3 take a set for the
// next character only, 4-7 lock a set, 8-39 emit byte (symbol-8) of the current set. Under
// set 3, symbols 38 and 39 are escapes: 38 copies the next packed byte, 39 copies the n bytes
// after a count byte n; an escape ends its pair. A lone last byte holds one symbol + 1.
#pragma once
#include <cstddef>
#include <cstdint>

// Answers of the unpacker.
constexpr int kDepackeOk = 0;
constexpr int kDepackeCoupe = 2;      // output cut to the capacity
constexpr int kDepackeInvalide = 4;   // a zero byte in a pair, or a symbol outside the sets
constexpr int kDepackeDebordement = 5; // an escape runs past the end

constexpr int kNombreJeuxMessage = 4;
constexpr int kTailleJeuMessage = 32;
// Set 3 keeps its last two places for the escapes.
constexpr int kUtilesJeu3 = 30;

// Lower case and the commonest signs; upper case; digits, controls and signs; UTF-8 bytes
// of the accented letters and typographic marks of French texts.
inline constexpr uint8_t gtabJeuxMessage[kNombreJeuxMessage][kTailleJeuMessage] = {
    {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p',
     'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', ' ', '.', ',', '%', '!', '\''},
    {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
     'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', '-', ':', ';', '(', ')', '/'},
    {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '\r', '\n', '\t', '"', '#', '$',
     '&', '*', '+', '<', '=', '>', '?', '@', '[', '\\', ']', '^', '_', '`', '{', '}'},
    {0x01, '|', '~', 0xC3, 0xA0, 0xA2, 0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAE, 0xAF, 0xB4, 0xB9, 0xBB,
     0xBC, 0x80, 0x89, 0x88, 0x87, 0xE2, 0x99, 0x9C, 0x9D, 0xA6, 0x94, 0x93, 0xC2, 0xB0, 0, 0},
};

// Unpacks nOctets packed bytes into pSortie, which has room for *pnTaille bytes with the
// terminator. Every produced byte is counted; only those that fit are stored, and the
// output is always terminated when the capacity is at least 1. *pnTaille becomes the
// count produced. Answers kDepackeOk, kDepackeCoupe (count >= capacity), kDepackeInvalide
// or kDepackeDebordement; never reads past nOctets nor writes past the capacity.
inline int nDepackeOctets(const uint8_t* pOctets, int nOctets, uint8_t* pSortie, int* pnTaille) {
    int nCapacite = *pnTaille;
    int nCompte = 0;
    auto emet = [&](uint8_t b) {
        if (nCompte < nCapacite - 1) pSortie[nCompte] = b;
        nCompte++;
    };
    int nVerrou = 0;
    int nUnique = -1; // one-shot set, -1 when none is pending
    int nReponse = kDepackeOk;
    // One symbol; answers 38 or 39 for an escape, -1 for a symbol outside the sets, else 0.
    auto traite = [&](int s) -> int {
        if (s < 0 || s > 39) return -1;
        if (s >= 38 && ((nVerrou == 3 && nUnique < 0) || (nUnique == 3 && nVerrou != 3))) return s;
        if (s < 4) {
            nUnique = s;
        } else if (s < 8) {
            nVerrou = s - 4;
            nUnique = -1;
        } else {
            int nJeu = nUnique >= 0 ? nUnique : nVerrou;
            nUnique = -1;
            emet(gtabJeuxMessage[nJeu][s - 8]);
        }
        return 0;
    };
    // Copies what an escape asks for from position i; false when it runs past the end.
    auto echappe = [&](int nEchap, int& i) -> bool {
        if (i >= nOctets) return false;
        if (nEchap == 38) {
            emet(pOctets[i]);
            i += 1;
            return true;
        }
        int n = pOctets[i];
        if (int64_t(i) + n >= nOctets) return false;
        for (int k = 1; k <= n; k++) emet(pOctets[i + k]);
        i += n + 1;
        return true;
    };

    int i = 0;
    while (nReponse == kDepackeOk && i < nOctets - 1) {
        int e = pOctets[i], f = pOctets[i + 1];
        if (e == 0 || f == 0) {
            nReponse = kDepackeInvalide;
            break;
        }
        int g = (e - 1) * 255 + (f - 1);
        int tab[3] = {g / 1600, (g % 1600) / 40, g % 40};
        int nEchap = 0;
        for (int s : tab) {
            int r = traite(s);
            if (r < 0) {
                nReponse = kDepackeInvalide;
                break;
            }
            if (r > 0) {
                nEchap = r;
                break;
            }
        }
        i += 2;
        if (nReponse == kDepackeOk && nEchap != 0 && !echappe(nEchap, i)) nReponse = kDepackeDebordement;
    }
    if (nReponse == kDepackeOk && i == nOctets - 1) {
        i++;
        int r = traite(int(pOctets[nOctets - 1]) - 1);
        if (r < 0) nReponse = kDepackeInvalide;
        else if (r > 0) nReponse = kDepackeDebordement; // an escape with nothing after it
    }

    *pnTaille = nCompte;
    if (nCapacite <= 0) return nReponse == kDepackeOk ? kDepackeCoupe : nReponse;
    if (nCompte < nCapacite) {
        pSortie[nCompte] = 0;
        return nReponse;
    }
    pSortie[nCapacite - 1] = 0;
    return nReponse == kDepackeOk ? kDepackeCoupe : nReponse;
}
