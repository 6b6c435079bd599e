// Control surface of the "PageHTML" stand-in, for the host and the tests.
#pragma once
#include "platform/pagehtml/pagehtml.h"

#define QXPHTML_API extern "C" __attribute__((visibility("default")))

// The page object as the runtime registers it (number 0, version 29, "PageHTML"); it lives
// for the process and its release operation only counts.
QXPHTML_API IObjetPageHTML* qxphtml_Composante();
// Releases of the page object (operation 6) and CSS texts made (operation 5), since start.
QXPHTML_API int qxphtml_NbLiberations();
QXPHTML_API int qxphtml_NbGenerations();
