// The RTF table handler on hostile bytes, first in the consumer table as the display parser
// puts it, with a generator that moves its position as the pen moves and checks every row
// definition it is handed; picture data of the same input goes through the picture element.
#include <cstdint>
#include <cstdlib>

#include "fuzz/common/entrees.h"
#include "fuzz/common/lien.h"
#include "rtf/documentrtf.h"
#include "rtf/elemlogiquertf.h"
#include "rtf/lecteurrtf.h"
#include "rtf/tablertf.h"

namespace {

class CGenerateur : public IRTFTableGenerator {
public:
    stPOSITIONXYRTF m_st{0, 0};
    void vAvance(stPOSITIONXYRTF* p, int dx) override {
        m_st.x = LONG(uint32_t(p->x) + uint32_t(dx));
        m_st.y = LONG(uint32_t(m_st.y) + 97u);
    }
    stPOSITIONXYRTF* vGetPosition(stPOSITIONXYRTF* p) override {
        *p = m_st;
        return p;
    }
    void vVideTexte() override {}
    void vNouvelleLigne() override {}
    void vFinLigne(CDefLigneRTF* p) override {
        if (p->nGetNbCellules() > CRTFTableHandler::kNbMaxCellulesRTF) std::abort();
        for (int i = 0; i < p->nGetNbCellules(); i++)
            if (p->pGetCellule(i) == nullptr) std::abort();
    }
    void vDebutLigne(int, int) override {}
    void vCellule(int nIndex) override {
        if (nIndex < 1) std::abort();
    }
    void vDansTableau() override {}
    void vCentreTableau() override {}
};

// Takes every byte; keeps the pictures' hexadecimal text for the picture element.
class CReste : public CTraiteRTFNeutre {
public:
    CDocumentRTF* m_pDoc;
    explicit CReste(CDocumentRTF* pDoc) : m_pDoc(pDoc) {}
    int bCaractere(char) override { return 1; }
    int nMotControle(const char*, int, int) override { return 1; }
    void vDonneesImage(const char* psz, int n, DWORD nBas, DWORD nHaut) override {
        auto* p = new CElemLogiqueRTF_Image(m_pDoc);
        {
            // Exactly the delivered bytes, no terminator: the length alone bounds the decoding.
            const qxfuzz::CCopieExacte clCopie(psz, n > 0 ? size_t(n) : 0);
            p->vSetImage(1440, 1440, clCopie.psz(), n, nBas, nHaut);
        }
        if (p->clGetDonnees().nGetTaille() > n / 2) std::abort();
        m_pDoc->vAjouteElement(p);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 20)) return 0;
    const qxfuzz::CCopieExacte clCopie(pby, n);
    CDocumentRTF clDoc;
    CGenerateur clGen;
    CRTFTableHandler clTable;
    clTable.vSetGenerateur(&clGen);
    CReste clReste(&clDoc);
    CLecteurRTFEx clLecteur;
    clLecteur.vAjouteTraiteRTF(&clTable);
    clLecteur.vAjouteTraiteRTF(&clReste);
    if (!clLecteur.bSetBuffer(clCopie.pby(), int(n))) std::abort();
    clLecteur.bLit();
    return 0;
}
