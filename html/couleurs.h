// The 140 colour names of HTML.
#pragma once
#include "foundation/types.h"

struct stCOULEURHTML {
    const char16_t* pszNom;
    COLORREF clr; // 0x00BBGGRR
};

constexpr int kNombreCouleursHTML = 140;
extern const stCOULEURHTML gstCouleurHTML[kNombreCouleursHTML];

// The colour of a name compared without regard to ASCII case, first match in table order;
// 0xFFFFFFFF for a null or unknown name.
COLORREF dwCouleurHTMLParNom(const char16_t* pszNom);
