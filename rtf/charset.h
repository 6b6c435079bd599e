// RTF and Windows character-set numbers to Windows code pages.
#pragma once

// 0 and 255 give 1252, 204 gives 1251, 65001 stays 65001; a set outside the map gives 0.
int nCodePageFromCharset(int nCharset);
