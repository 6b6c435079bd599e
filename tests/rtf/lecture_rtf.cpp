/*
 * Feeds the bytes to a fresh reader with one consumer attached, and returns 0 if the buffer is
 * refused.
 */
#include "tests/rtf/lecture_rtf.h"

#include "rtf/lecteurrtf.h"

namespace qxtest {

int nLitRTF(ITraiteRTF* pTraite, const std::string& sOctets) {
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(pTraite);
    if (!clLecteur.bSetBuffer(sOctets.data(), int(sOctets.size()))) return 0;
    return clLecteur.bLit();
}

} // namespace qxtest
