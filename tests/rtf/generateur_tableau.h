// A table generator for tests: it writes what the RTF table handler reports into a journal
// and answers a position that the test sets, so that the pen arithmetic shows.
//
//   qxtest::CGenerateurTableau clGen;
//   CRTFTableHandler clTable;
//   clTable.vSetGenerateur(&clGen);
//   ... read ...
//   clGen.sJournal();   // "debut(1,2) dans vide vide cellule(1) ... fin[3]"
//
// Entries: debut(start,word), cellule(i), dans, vide (vVideTexte), centre, nouvelle,
// avance(dx) (only with bJournalAvance), fin[n] (vFinLigne with n cells; the definition is
// copied into tabLignes).
#pragma once
#include <string>
#include <vector>

#include "rtf/tablertf.h"

namespace qxtest {

class CGenerateurTableau : public IRTFTableGenerator {
public:
    struct stLigne {
        stFORMATLIGNERTF stFormat;
        LONG nHauteurMesuree;
        std::vector<CRTFCell> tabCellules;
    };

    std::vector<std::string> tabJournal;
    std::vector<stLigne> tabLignes;
    stPOSITIONXYRTF stPosition{0, 0}; // what vGetPosition answers
    bool bJournalAvance = false;

    void vAvance(stPOSITIONXYRTF* pPlume, int dx) override {
        if (bJournalAvance)
            tabJournal.push_back("avance(" + std::to_string(pPlume->x) + "," + std::to_string(dx) + ")");
    }
    stPOSITIONXYRTF* vGetPosition(stPOSITIONXYRTF* pSortie) override {
        *pSortie = stPosition;
        return pSortie;
    }
    void vVideTexte() override { tabJournal.push_back("vide"); }
    void vNouvelleLigne() override { tabJournal.push_back("nouvelle"); }
    void vFinLigne(CDefLigneRTF* p) override {
        stLigne st{p->stFormat, p->nHauteurMesuree, {}};
        for (int i = 0; i < p->nGetNbCellules(); i++) st.tabCellules.push_back(*p->pGetCellule(i));
        tabLignes.push_back(st);
        tabJournal.push_back("fin[" + std::to_string(p->nGetNbCellules()) + "]");
    }
    void vDebutLigne(int bDebut, int nMot) override {
        tabJournal.push_back("debut(" + std::to_string(bDebut) + "," + std::to_string(nMot) + ")");
    }
    void vCellule(int nIndex) override { tabJournal.push_back("cellule(" + std::to_string(nIndex) + ")"); }
    void vDansTableau() override { tabJournal.push_back("dans"); }
    void vCentreTableau() override { tabJournal.push_back("centre"); }

    std::string sJournal() const {
        std::string s;
        for (const std::string& e : tabJournal) s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

} // namespace qxtest
