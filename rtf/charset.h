// RTF and Windows charset numbers (\fcharset, LOGFONTW::lfCharSet) to Windows code pages.
#pragma once

// The code page of a charset; 0 when the charset is unknown (callers decide what 0 means:
// the code-page layer reads it as the runtime's ANSI code page). Charset 2 (symbol) gives
// code page 42.
int nCodePageFromCharset(int nCharset);
