// Windows system error codes: the thread's last error and the system's text of a code.
#pragma once
#include "foundation/types.h"

DWORD GetLastError();
void SetLastError(DWORD dwCode);

// The system's text of a code, ending with CR LF as the system writes it; null for a code
// this layer has no text for.
const char16_t* pszTexteErreurSysteme(DWORD dwCode);
