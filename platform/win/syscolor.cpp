/*
 * Serves system colours from a process-wide table of atomics that starts as a copy of the constant
 * defaults. Reads and writes go through one accessor, which builds the table on first use, and
 * restoring copies the defaults over it again. Relaxed ordering keeps each colour whole but does
 * not make a group of changes appear together.
 */
#include "platform/win/syscolor.h"

#include <atomic>

namespace {

// Red sits in the low byte, so nRgb(0, 120, 215) is 0x00D77800.
constexpr COLORREF nRgb(BYTE r, BYTE g, BYTE b) { return COLORREF(r) | COLORREF(g) << 8 | COLORREF(b) << 16; }

// The defaults of a fresh Windows 10 session.
constexpr COLORREF gtabDefaut[NB_COULEURS_SYSTEME] = {
    nRgb(200, 200, 200), // COLOR_SCROLLBAR
    nRgb(0, 0, 0),       // COLOR_BACKGROUND
    nRgb(153, 180, 209), // COLOR_ACTIVECAPTION
    nRgb(191, 205, 219), // COLOR_INACTIVECAPTION
    nRgb(240, 240, 240), // COLOR_MENU
    nRgb(255, 255, 255), // COLOR_WINDOW
    nRgb(100, 100, 100), // COLOR_WINDOWFRAME
    nRgb(0, 0, 0),       // COLOR_MENUTEXT
    nRgb(0, 0, 0),       // COLOR_WINDOWTEXT
    nRgb(0, 0, 0),       // COLOR_CAPTIONTEXT
    nRgb(180, 180, 180), // COLOR_ACTIVEBORDER
    nRgb(244, 247, 252), // COLOR_INACTIVEBORDER
    nRgb(171, 171, 171), // COLOR_APPWORKSPACE
    nRgb(0, 120, 215),   // COLOR_HIGHLIGHT
    nRgb(255, 255, 255), // COLOR_HIGHLIGHTTEXT
    nRgb(240, 240, 240), // COLOR_BTNFACE
    nRgb(160, 160, 160), // COLOR_BTNSHADOW
    nRgb(109, 109, 109), // COLOR_GRAYTEXT
    nRgb(0, 0, 0),       // COLOR_BTNTEXT
    nRgb(0, 0, 0),       // COLOR_INACTIVECAPTIONTEXT
    nRgb(255, 255, 255), // COLOR_BTNHIGHLIGHT
    nRgb(105, 105, 105), // COLOR_3DDKSHADOW
    nRgb(227, 227, 227), // COLOR_3DLIGHT
    nRgb(0, 0, 0),       // COLOR_INFOTEXT
    nRgb(255, 255, 225), // COLOR_INFOBK
    nRgb(0, 0, 0),       // 25, unused
    nRgb(0, 102, 204),   // COLOR_HOTLIGHT
    nRgb(185, 209, 234), // COLOR_GRADIENTACTIVECAPTION
    nRgb(215, 228, 242), // COLOR_GRADIENTINACTIVECAPTION
    nRgb(0, 120, 215),   // COLOR_MENUHILIGHT
    nRgb(240, 240, 240), // COLOR_MENUBAR
};
// The array is positional: a missing or swapped entry would shift colours to wrong indexes. These
// three spot checks also pin the byte order.
static_assert(gtabDefaut[COLOR_3DFACE] == 0x00F0F0F0 && gtabDefaut[COLOR_HIGHLIGHT] == 0x00D77800 &&
              gtabDefaut[COLOR_INFOBK] == 0x00E1FFFF);

struct CTable {
    std::atomic<COLORREF> tab[NB_COULEURS_SYSTEME];
    CTable() { vRestaure(); }
    // Entries are stored one by one, so a concurrent reader can see a mix of defaults and earlier
    // settings.
    void vRestaure() {
        for (int i = 0; i < NB_COULEURS_SYSTEME; i++) tab[i].store(gtabDefaut[i], std::memory_order_relaxed);
    }
};

// A local static is built at the first call, so even static initialisers in other sources find a
// filled table.
CTable& gTable() {
    static CTable t;
    return t;
}

} // namespace

DWORD GetSysColor(int nIndex) {
    // 0 is also black, so a caller cannot tell a bad index from a black entry.
    if (nIndex < 0 || nIndex >= NB_COULEURS_SYSTEME) return 0;
    return gTable().tab[nIndex].load(std::memory_order_relaxed);
}

// Pairs with an index out of range are skipped and the answer is still TRUE. If an index repeats,
// its last value stays. The mask clears the top byte: 0xFF112233 is kept as 0x00112233.
BOOL SetSysColors(int n, const int* pnIndex, const COLORREF* pclrValeurs) {
    for (int i = 0; i < n; i++)
        if (pnIndex[i] >= 0 && pnIndex[i] < NB_COULEURS_SYSTEME)
            gTable().tab[pnIndex[i]].store(pclrValeurs[i] & 0x00FFFFFF, std::memory_order_relaxed);
    return TRUE;
}

void vRestaureCouleursSysteme() { gTable().vRestaure(); }
