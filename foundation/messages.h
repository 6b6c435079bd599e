// The module's message texts: a packed table inside the module (generated at build time from
// foundation/messages.txt, where every text is written and changed), its lookup by 16-bit
// identifier, the unpacking, the insert formatter and the answers of CommandeComposante.
//
//   CTString s;
//   bFormateMessage(&gstDescripteurModule, 5270, s, args);   // args: line (int), text (char16_t*)
//
// Insert formatter (the Windows message formatter's conventions): %1..%99 take the inserts
// in the order of their numbers, each optionally followed by a type !s! (wide text, the
// default), !S! (8-bit text), !d! / !i! (int32), !u! / !x! / !X! (uint32), !c! (a wide
// character); %% is '%', %n a CR LF, %r a CR, %t a tab, %0 ends the text; % followed by any
// other character writes that character. Each insert is read once, with the type of its
// first use (numbers the text skips are read as pointers); a later use of the same kind
// (number or text) shows it with its own type.
#pragma once
#include <cstdarg>
#include <cstddef>

#include "foundation/msgpack.h"
#include "foundation/types.h"

class CTString;
struct stDESCRIPTEURMODULE;

// The generated table: records one after another, sorted by identifier, ended by a size 0.
extern const BYTE gstBlocMessages[];
extern const size_t gnTailleBlocMessages;
extern const int gnNombreMessages; // records, the two markers included

constexpr WORD kMessageAnalyseHTML = 5270;

// Lookup request and answer.
struct stINFOMESSAGE {
    DWORD nIdentifiant;      // in; 16 bits used
    DWORD nReserve;          // 0
    const BYTE* pOctets;     // out: the packed bytes
    DWORD nLongueur;         // out: their number
    DWORD nTailleCaractere;  // out: 1 UTF-8, 2 UTF-16
    int32_t nType;           // out: the record's kind (flags bits 0-1), -1 before the lookup
};

// Command 3 of CommandeComposante.
struct stCOMMANDEMESSAGE {
    DWORD nInutilise;
    DWORD nIdentifiant;
    char16_t* pszTampon;
    int32_t nCapacite; // characters, terminator included
    int32_t nResultat;
};

// Record flags.
constexpr BYTE kFlagTypeMessage = 0x03;
constexpr BYTE kFlagUTF16 = 0x40;

// The descriptor's lookup: binary search among every record but the first. The index of the
// records is built once, on the first call, whichever thread makes it.
bool bChercheMessage(stINFOMESSAGE* pstInfo);
// Unpacks into a wide buffer of *pnTaille characters; *pnTaille becomes the characters
// written (-1 when none). Answers kDepackeOk, kDepackeCoupe, kDepackeInvalide or
// kDepackeDebordement (foundation/msgpack.h).
int nDepackeMessage(char16_t* pszTampon, int* pnTaille, const stINFOMESSAGE* pstInfo);
// A new heap text (vLibereTas) holding the whole message, or null.
char16_t* pLitMessagePacke(const stINFOMESSAGE* pstInfo);
// Looks the identifier up through the descriptor and assigns its text; false when absent.
bool bChargeMessage(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, CTString& clSortie);
// Formats a message text with its inserts; answers the characters written, 0 on failure
// (no text, an unknown insert type) or for an empty result.
int nFormateMessageW(const char16_t* pszFormat, CTString& clSortie, va_list args);
bool bFormateMessage(const stDESCRIPTEURMODULE* pstModule, DWORD nIdentifiant, CTString& clSortie, va_list args);

// CommandeComposante's answers. Command 3: the characters written, capacity - 1 when cut,
// 0 when the message is absent, cannot be unpacked, or there is no buffer or room.
int nCopieTexteMessage(stCOMMANDEMESSAGE* pstCommande);
// Command 4: the message's kind, -1 when absent.
int nGetTypeMessage(DWORD nIdentifiant);
