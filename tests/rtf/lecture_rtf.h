// Runs the RTF reader over bytes with one consumer (kept apart from the consumers' own
// headers).
#pragma once
#include <string>

class ITraiteRTF;

namespace qxtest {
// The reader's answer to bLit.
int nLitRTF(ITraiteRTF* pTraite, const std::string& sOctets);
} // namespace qxtest
