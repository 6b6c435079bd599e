// The screen's resolution, as GetDeviceCaps answers it on the screen device context. The
// setting lives in the GDI layer, one copy for the module and the painting stand-in.
#pragma once
#include "platform/gdi/gdi.h"
