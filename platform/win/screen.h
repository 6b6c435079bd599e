// The screen's resolution, as GetDeviceCaps answers it on the screen device context:
// 96 dots per inch on both axes unless a test sets another.
#pragma once

constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;

// Dots per inch for LOGPIXELSX or LOGPIXELSY; 0 for any other index.
int GetScreenDeviceCaps(int nIndex);
// Tests: sets the resolution; vFixeResolutionEcran(96, 96) restores the default.
void vFixeResolutionEcran(int nHorizontal, int nVertical);
