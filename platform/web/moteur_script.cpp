// The scripted engine for unit tests: every paint replays one list of painter calls, whatever
// was loaded; the views record what they were asked.
#include <atomic>
#include <mutex>

#include "platform/web/qxweb.h"

using namespace TVRWebKit;

namespace qxweb {

namespace {

struct stETAT {
    std::mutex mutex;
    std::vector<stAPPEL> script;
    stJOURNALSCRIPT journal;
};
stETAT& etat() {
    static auto* p = new stETAT; // for the process
    return *p;
}

void vJoue(const stAPPEL& a, ITVRPainter* pP, ITVRInterface* pI) {
    switch (a.eGenre) {
    case stAPPEL::eTEXTE: {
        std::vector<float> av = a.avances;
        if (av.size() != a.sTexte.size()) av.assign(a.sTexte.size(), 8.0f);
        LOGFONTW lf = a.lf;
        if (lf.lfHeight == 0) {
            lf.lfHeight = -16;
            lf.lfWeight = 400;
            const char16_t* psz = u"Arial";
            for (int i = 0; psz[i]; ++i) lf.lfFaceName[i] = psz[i];
        }
        ITVRPolice* pPolice = pI ? pI->pCreePolice() : nullptr;
        if (pPolice) pPolice->vSetLogFont(&lf);
        pP->vSetCouleurRemplissage(a.clr[0]);
        pP->vDessineTexte(pPolice, 0, 0, av.data(), int(av.size()), a.a[0], a.a[1], a.sTexte.data(),
                          int(a.sTexte.size()));
        if (pPolice) pPolice->vRelease();
        break;
    }
    case stAPPEL::eREMPLIT: pP->vRemplitRectangleCouleur(a.a[0], a.a[1], a.a[2], a.a[3], a.clr[0]); break;
    case stAPPEL::eRECTANGLE: pP->vRectangle(a.a[0], a.a[1], a.a[2], a.a[3], a.n[0], a.clr[0], 0, a.clr[1]); break;
    case stAPPEL::eLIGNE: pP->vLigne(a.a[0], a.a[1], a.a[2], a.a[3], a.n[0], a.a[4], a.clr[0], 0); break;
    case stAPPEL::eTRAIT: pP->vTraitHorizontal(a.a[0], a.a[1], a.a[2], a.a[3], a.clr[0]); break;
    case stAPPEL::ePOLYGONE:
        pP->vPolygone(int(a.points.size() / 2), a.points.data(), 0, a.n[0], a.clr[0], 0, a.clr[1]);
        break;
    case stAPPEL::eFORME: pP->vForme(a.a[0], a.a[1], a.a[2], a.a[3], a.n[0], a.clr[0], 0, a.clr[1]); break;
    case stAPPEL::eIMAGE: {
        if (pI == nullptr) break;
        ITVRImage* pImg = pI->pChargeImageMemoire(a.octets.data(), DWORD(a.octets.size()), a.sTexte.c_str());
        if (pImg == nullptr) break;
        pP->vDessineImage(pImg, a.a[0], a.a[1], a.a[2], a.a[3], 0, 0, float(pImg->nGetLargeur()),
                          float(pImg->nGetHauteur()));
        pImg->vRelease();
        break;
    }
    case stAPPEL::eFONCTION:
        if (a.fonction) a.fonction(pP, pI);
        break;
    }
}

class CVueScript final : public ITVRVue {
public:
    explicit CVueScript(ITVRInterface* pI) : m_pInterface(pI) {
        if (m_pInterface) m_pInterface->vAddRef();
        std::lock_guard<std::mutex> v(etat().mutex);
        ++etat().journal.nVues;
        ++etat().journal.nVuesVivantes;
    }
    ~CVueScript() {
        if (m_pInterface) m_pInterface->vRelease();
        std::lock_guard<std::mutex> v(etat().mutex);
        --etat().journal.nVuesVivantes;
    }
    int nGetVersion() override { return 1; }
    LONG vAddRef() override { return ++m_nCompteur; }
    LONG vRelease() override {
        LONG n = --m_nCompteur;
        if (n == 0) delete this;
        return n;
    }
    void vSetTaille(int nLargeur, int nHauteur) override {
        std::lock_guard<std::mutex> v(etat().mutex);
        etat().journal.nLargeur = nLargeur;
        etat().journal.nHauteur = nHauteur;
    }
    BOOL bChargeHTML(const WCHAR* psz, int n, const WCHAR* pszBase) override {
        std::lock_guard<std::mutex> v(etat().mutex);
        if (psz == nullptr) psz = u"";
        etat().journal.sHTML = n < 0 ? std::u16string(psz) : std::u16string(psz, size_t(n));
        etat().journal.sURLBase = pszBase ? pszBase : u"";
        return TRUE;
    }
    void vPeint(ITVRPainter* pP, LONG l, LONG t, LONG r, LONG b) override {
        std::vector<stAPPEL> script;
        {
            std::lock_guard<std::mutex> v(etat().mutex);
            ++etat().journal.nPeintures;
            LONG rc[4] = {l, t, r, b};
            for (int i = 0; i < 4; ++i) etat().journal.rcPeint[i] = rc[i];
            script = etat().script;
        }
        if (pP == nullptr) return;
        for (const auto& a : script) vJoue(a, pP, m_pInterface);
    }
    BOOL bChargeURL(const WCHAR* psz) override {
        std::lock_guard<std::mutex> v(etat().mutex);
        etat().journal.sURL = psz ? psz : u"";
        return TRUE;
    }

private:
    std::atomic<LONG> m_nCompteur{1};
    ITVRInterface* m_pInterface;
};

class CMoteurScript final : public ITVRMoteur {
public:
    int nGetVersion() override { return 4; }
    LONG vAddRef() override { return ++m_nReferences; }
    LONG vRelease() override {
        LONG n = --m_nReferences;
        if (n <= 0) vSetInterface(nullptr);
        return n;
    }
    void vSetInterface(ITVRInterface* p) override {
        std::lock_guard<std::mutex> v(m_mutex);
        if (p) p->vAddRef();
        if (m_pInterface) m_pInterface->vRelease();
        m_pInterface = p;
    }
    ITVRVue* pCreeVue() override {
        std::lock_guard<std::mutex> v(m_mutex);
        return new CVueScript(m_pInterface);
    }
    int nReserve6() override { return 0; }
    void vNettoie() override {
        std::lock_guard<std::mutex> v(etat().mutex);
        ++etat().journal.nNettoyages;
    }
    void vNettoie2() override {
        std::lock_guard<std::mutex> v(etat().mutex);
        ++etat().journal.nNettoyages2;
    }
    int nReferences() const { return m_nReferences.load(); }

private:
    std::atomic<LONG> m_nReferences{0};
    std::mutex m_mutex;
    ITVRInterface* m_pInterface = nullptr;
};

CMoteurScript& moteurScript() {
    static auto* p = new CMoteurScript; // for the process
    return *p;
}

} // namespace

QXWEB_API ITVRMoteur* pMoteurScript() { return &moteurScript(); }
QXWEB_API int nReferencesMoteurScript() { return moteurScript().nReferences(); }

QXWEB_API void vFixeScript(std::vector<stAPPEL> script) {
    std::lock_guard<std::mutex> v(etat().mutex);
    etat().script = std::move(script);
}

QXWEB_API stJOURNALSCRIPT journalScript() {
    std::lock_guard<std::mutex> v(etat().mutex);
    return etat().journal;
}

QXWEB_API void vRazScript() {
    std::lock_guard<std::mutex> v(etat().mutex);
    etat().script.clear();
    int nVivantes = etat().journal.nVuesVivantes;
    etat().journal = stJOURNALSCRIPT();
    etat().journal.nVuesVivantes = nVivantes;
}

} // namespace qxweb
