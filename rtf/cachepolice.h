// The font cache of a logical RTF document: one font object of the painting component per
// distinct logical font. Keys are heap copies of LOGFONTW records owned by the table; each
// value holds one reference that the table releases.
#pragma once
#include "foundation/hash.h"
#include "foundation/refcount.h"
#include "foundation/types.h"
#include "platform/paint/peinture.h"

class CHashTableFont : public CTHashTable<IPolice*, LOGFONTW*> {
public:
    static constexpr UINT kNbAlveoles = 31;

    CHashTableFont() : CTHashTable(kNbAlveoles) {}
    // Releases every font object and frees every key copy.
    ~CHashTableFont() override;

    // h = (h + b) XOR i over the 28 bytes before the face, then the face's UTF-16 bytes
    // (little-endian, no terminator), unsigned 32-bit.
    DWORD dwHash(LOGFONTW* pCle) const override;
    // The 28 bytes before the face are equal and so are the faces (length and units).
    BOOL bEgal(LOGFONTW* pCle1, LOGFONTW* pCle2) const override;

    // The font object for that logical font, null when absent; the table keeps its reference.
    IPolice* pCherche(const LOGFONTW* pCle);
    // Stores a heap copy of the key with the font object, whose reference the table takes.
    // FALSE (nothing stored, the reference left with the caller) when memory is short.
    BOOL bAjouteCopie(const LOGFONTW* pCle, IPolice* pPolice);
};
