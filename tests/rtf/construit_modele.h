// Reads an RTF text into a document as the display parser does: the table handler first.
#pragma once
#include <string>

#include "rtf/documentrtf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/parseurvisiteur.h"
#include "rtf/tablertf.h"

inline int nConstruit(CDocumentRTF& clDoc, const std::string& sRTF) {
    CProdHTML::vReinitialiseDefauts();
    CParseurRtfVisteur clVisiteur(&clDoc);
    CRTFTableHandler clTable;
    clTable.vSetGenerateur(&clVisiteur);
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clTable);
    clLecteur.vAjouteTraiteRTF(&clVisiteur);
    if (!clLecteur.bSetBuffer(sRTF.data(), int(sRTF.size()))) return 0;
    return clLecteur.bLit();
}
