/*
 * Carries object properties from the runtime's parameter object to the generator's copy, and
 * manages the references and reuse of the object the runtime fills. Between two page objects
 * pRecycle hands the kept object out again after vReinitialise has cleared it, unless someone
 * still holds it.
 */
#include "page/paramobjet.h"

// Reads through the getters, because the source may return null from pGetStructure. Pointers are
// copied as they are, so both objects then refer to the same text, fonts and picture. The copy
// keeps its own size and version words, and a null source leaves it unchanged.
void CParamObjet::vCopieDe(IParamObjet* pSource) {
    if (pSource == nullptr) return;
    vSetType(pSource->nGetType());
    vSetConteneur(pSource->pGetConteneur());
    vSetX(pSource->nGetX());
    vSetY(pSource->nGetY());
    vSetMot88(pSource->nGetMot88());
    vSetDroite(pSource->nGetDroite());
    vSetBas(pSource->nGetBas());
    vSetTailleMini(pSource->nGetTailleMini());
    vSetMot80(pSource->nGetMot80());
    vSetMot104(pSource->nGetMot104());
    vSetMot180(pSource->nGetMot180());
    vSetMot184(pSource->nGetMot184());
    vSetMot172(pSource->nGetMot172());
    vSetMot48(pSource->nGetMot48());
    vSetMot52(pSource->nGetMot52());
    vSetMot56(pSource->nGetMot56());
    vSetMot60(pSource->nGetMot60());
    vSetPolice(pSource->pGetPolice());
    vSetPolice2(pSource->pGetPolice2());
    vSetMot252(pSource->nGetMot252());
    vSetEpaisseurBord(pSource->nGetEpaisseurBord());
    vSetMot100(pSource->nGetMot100());
    vSetMot152(pSource->nGetMot152());
    vSetMot244(pSource->nGetMot244());
    vSetTexte(pSource->psGetTexte());
    vSetMot108(pSource->nGetMot108());
    vSetLargeur(pSource->nGetLargeur());
    vSetHauteur(pSource->nGetHauteur());
    vSetMot156(pSource->nGetMot156());
    vSetMot256(pSource->nGetMot256());
    vSetMot84(pSource->nGetMot84());
    vSetMot112(pSource->nGetMot112());
    vSetMot188(pSource->nGetMot188());
    vSetTableau(pSource->nGetTableau());
    vSetCelluleTableau(pSource->nGetCelluleTableau());
    vSetMot144(pSource->nGetMot144());
    vSetMot148(pSource->nGetMot148());
    vSetImage(pSource->pGetImage());
    vSetTexte2(pSource->psGetTexte2());
    vSetMot72(pSource->nGetMot72());
    vSetMot76(pSource->nGetMot76());
    vSetMot64(pSource->nGetMot64());
    vSetMot68(pSource->nGetMot68());
    vSetMot140(pSource->nGetMot140());
    vSetContenuRTF(pSource->pGetContenuRTF());
    vSetDebutPlageRTF(pSource->nGetDebutPlageRTF());
    vSetMot132(pSource->nGetPlageRTF());
    vSetMot176(pSource->nGetMot176());
    vSetMot248(pSource->nGetMot248());
    vSetMot164(pSource->nGetMot164());
    vSetMot168(pSource->nGetMot168());
    vSetMot204(pSource->nGetMot204());
    vSetMot200(pSource->nGetMot200());
    vSetMot260(pSource->nGetMot260());
    vSetLongueurRTF(pSource->nGetLongueurRTF());
    vSetMot240(pSource->nGetMot240());
}

CParamObjetRTF::CParamObjetRTF() { vReinitialise(); }

CParamObjetRTF::~CParamObjetRTF() {
    if (m_pObjetHTML != nullptr) m_pObjetHTML->vRelease();
    m_pObjetHTML = nullptr;
}

void CParamObjetRTF::vReinitialise() {
    vZero();
    m_anMotsHTMLA[0] = m_anMotsHTMLA[1] = 0;
    m_anMotsHTMLB[0] = m_anMotsHTMLB[1] = 0;
    m_anPaire1[0] = m_anPaire1[1] = 0;
    if (m_pObjetHTML != nullptr) m_pObjetHTML->vRelease();
    m_pObjetHTML = nullptr;
}

CParamObjetRTF* CParamObjetRTF::pRecycle(CParamObjetRTF* pGarde) {
    // The runtime may release its reference on another thread: the count is read atomically,
    // and once below 2 nobody but the keeper can raise it again.
    if (pGarde != nullptr && pGarde->nGetCompteur() < 2) {
        // This reference is the caller's: the count goes from 1 to 2, so another request before
        // the caller's release gets a new object.
        pGarde->vAddRef();
        pGarde->vReinitialise();
        return pGarde;
    }
    return new CParamObjetRTF;
}

void CParamObjetRTF::vAjouteStyleCSS(IStyleCSS* pStyle) {
    if (pStyle == nullptr) return;
    const int nAvant = m_tabStylesCSS.nGetNombre();
    m_tabStylesCSS.vAjoute(pStyle);
    // The list holds a reference only on what it could store.
    if (m_tabStylesCSS.nGetNombre() > nAvant) pStyle->vAddRef();
}

void CParamObjetRTF::vSetObjetHTML(IInterfaceAddRefRelease* p) {
    // The new reference is taken before the old one is dropped; setting the object already held
    // could otherwise destroy it in between.
    if (p != nullptr) p->vAddRef();
    if (m_pObjetHTML != nullptr) m_pObjetHTML->vRelease();
    m_pObjetHTML = p;
}

CParamPage::CParamPage() {
    // The braces run the default constructor, which puts 128 in nMot428. The next line clears it,
    // so the record handed out is all 0 apart from its size, 468, and its version, 56.
    m_stPage = stPARAMPAGE{};
    m_stPage.nMot428 = 0;
    m_stPage.nTaille = DWORD(sizeof(stPARAMPAGE));
    m_stPage.nVersion = kVersionParamPage;
}
