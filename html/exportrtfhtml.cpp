#include "html/exportrtfhtml.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "foundation/heap.h"
#include "foundation/memstream.h"
#include "foundation/texte.h"
#include "foundation/xfile.h"
#include "platform/win/codepage.h"

namespace {

constexpr DWORD kPFMRetraitDroit = 0x00000002;
constexpr DWORD kPFMRetraitRelatif = 0x80000000; // the start indent adds to the previous one's

// Cells inside cells: the walk goes no deeper (the model builder bounds it too).
constexpr int kProfondeurMaxCellules = 64;

CElemLogiqueRTF_Texte* pRunDe(CElemLogiqueRTF* p) { return p != nullptr ? p->pGetTexte() : nullptr; }

// What a cell's format reads: its record and its width (no padding between them).
struct STCleCellule {
    CRTFCell clCellule;
    LONG nLargeur;
};
static_assert(sizeof(STCleCellule) == sizeof(CRTFCell) + sizeof(LONG));

// The first line end or NUL from p on; the loads stay within aligned blocks, so never past
// the block that holds the NUL.
__attribute__((no_sanitize("address"))) const char16_t* pFinMorceau(const char16_t* p) {
#if defined(__SSE2__)
    while ((reinterpret_cast<uintptr_t>(p) & 15) != 0) {
        if (*p == u'\n' || *p == 0) return p;
        ++p;
    }
    const __m128i vLigne = _mm_set1_epi16(short(u'\n'));
    const __m128i vZero = _mm_setzero_si128();
    for (;; p += 8) {
        const __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
        const int nMasque = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi16(v, vLigne), _mm_cmpeq_epi16(v, vZero)));
        if (nMasque != 0) return p + __builtin_ctz(unsigned(nMasque)) / 2;
    }
#else
    while (*p != u'\n' && *p != 0) ++p;
    return p;
#endif
}

// A hash of a character record's bytes, for the table of known formats.
size_t nHacheFormat(const CHARFORMAT2W& st) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&st);
    uint64_t h = 0;
    for (size_t i = 0; i + 8 <= sizeof st; i += 8) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    }
    uint32_t v;
    std::memcpy(&v, p + sizeof st - 4, 4);
    h = (h ^ v) * 0x9E3779B97F4A7C15ull;
    return size_t(h >> 32);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Paragraph format.

CExportRTFVersHTML::CDocFormatParagraphe::CDocFormatParagraphe(CElemLogiqueRTF_Paragraphe* pMarque,
                                                               CElemLogiqueRTF_Paragraphe* pPrecedente,
                                                               CElemLogiqueRTF_Texte* pRun)
    : m_pRun(pRun) {
    // Formats are only read, through the element's read accessors.
    if (pMarque != nullptr) m_pPF = &std::as_const(*pMarque).stGetFormatParagraphe();
    if (pPrecedente != nullptr) m_pPFPrecedent = &std::as_const(*pPrecedente).stGetFormatParagraphe();
    if (m_pPF != nullptr && (m_pPF->dwMask & PFM_LINESPACING) != 0) {
        m_nRegle = m_pPF->bLineSpacingRule;
        if (m_pPF->dyLineSpacing < 0 || (m_pPF->dyLineSpacing == 0 && m_nRegle >= 3 && m_nRegle <= 5)) m_nRegle = 0;
    }
}

LONG CExportRTFVersHTML::CDocFormatParagraphe::nChamp(DWORD dwBit, LONG nTwips) const {
    if (m_pPF == nullptr || (m_pPF->dwMask & dwBit) == 0) return 0;
    return nTwipsVersMicrometresRTF(nTwips);
}

LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetAlignement() {
    WORD w = PFA_LEFT;
    if (m_pPF != nullptr)
        w = (m_pPF->dwMask & PFM_ALIGNMENT) != 0 ? m_pPF->wAlignment : PFA_LEFT;
    else if (m_pRun != nullptr)
        w = WORD(m_pRun->nGetAlignement() & 0xFFFF);
    switch (w) {
    case 0: // never set
    case PFA_LEFT: return ALIGNEMENT_GAUCHE_DOC;
    case PFA_RIGHT: return ALIGNEMENT_DROITE_DOC;
    case PFA_CENTER: return ALIGNEMENT_CENTRE_DOC;
    default: return ALIGNEMENT_JUSTIFIE_DOC;
    }
}

LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetRetraitGauche() {
    return m_pPF != nullptr ? nChamp(PFM_OFFSET, m_pPF->dxOffset) : 0;
}

LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetRetraitPremiereLigne() {
    if (m_pPF == nullptr) return 0;
    if ((m_pPF->dwMask & kPFMRetraitRelatif) != 0 && m_pPFPrecedent != nullptr)
        return nTwipsVersMicrometres(double(m_pPF->dxStartIndent) + double(m_pPFPrecedent->dxStartIndent));
    return nChamp(PFM_STARTINDENT, m_pPF->dxStartIndent);
}

LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetRetraitDroit() {
    return m_pPF != nullptr ? nChamp(kPFMRetraitDroit, m_pPF->dxRightIndent) : 0;
}
LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetEspaceAvant() {
    return m_pPF != nullptr ? nChamp(PFM_SPACEBEFORE, m_pPF->dySpaceBefore) : 0;
}
LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetEspaceApres() {
    return m_pPF != nullptr ? nChamp(PFM_SPACEAFTER, m_pPF->dySpaceAfter) : 0;
}

LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetTypeInterligne() {
    switch (m_nRegle) {
    case 0:
    case 1:
    case 2:
    case 5: return INTERLIGNE_MULTIPLE_DOC;
    case 3: return INTERLIGNE_AU_MOINS_DOC;
    case 4: return INTERLIGNE_EXACT_DOC;
    default: return INTERLIGNE_AUCUN_DOC;
    }
}

LONG CExportRTFVersHTML::CDocFormatParagraphe::nGetInterligne() {
    if (m_pPF == nullptr || (m_nRegle != 3 && m_nRegle != 4)) return 0;
    return nTwipsVersMicrometresRTF(m_pPF->dyLineSpacing);
}

float CExportRTFVersHTML::CDocFormatParagraphe::dGetInterligneMultiple() {
    if (m_pPF == nullptr) return 0.0f;
    switch (m_nRegle) {
    case 0: return 1.0f;
    case 1: return 1.5f;
    case 2: return 2.0f;
    case 5: return float(double(m_pPF->dyLineSpacing) / 20.0);
    default: return 0.0f;
    }
}

// ---------------------------------------------------------------------------------------------
// Runs.

CExportRTFVersHTML::CDocFormatTexte::CDocFormatTexte(CElemLogiqueRTF_Texte* pRun) : m_pRun(pRun) {
    m_stCF = pRun != nullptr ? std::as_const(*pRun).stGetFormatCaractere() : CHARFORMAT2W{};
}

const CDescPolice& CExportRTFVersHTML::CDocFormatTexte::clPolice() {
    if (!m_oPolice) {
        m_oPolice.emplace();
        if (m_pRun != nullptr) CElemLogiqueRTF_Texte::vPoliceDe(m_stCF, &*m_oPolice);
    }
    return *m_oPolice;
}

void CExportRTFVersHTML::CDocFormatTexte::sGetNomPolice(CXYString<char16_t>* ps) {
    if (ps == nullptr) return;
    char16_t sz[33];
    const CDescPolice& clPolice = this->clPolice();
    for (int i = 0; i < 32; i++) sz[i] = clPolice.m_szNom[i];
    sz[32] = 0;
    ps->nAffecte(sz);
}

double CExportRTFVersHTML::CDocFormatTexte::dGetTaille() {
    const double d = double(m_stCF.yHeight) / 20.0;
    return d > 0.0 ? d : 10.0;
}

void CExportRTFVersHTML::CDocFormatTexte::dwGetCouleur(DWORD* pdw) {
    if (pdw != nullptr) *pdw = m_pRun != nullptr ? DWORD(m_pRun->dwGetCouleurTexte()) : DWORD(-1);
}

void CExportRTFVersHTML::CDocFormatTexte::dwGetCouleurOuAuto(DWORD* pdw) {
    if (pdw == nullptr) return;
    if ((m_stCF.dwMask & CFM_COLOR) == 0)
        *pdw = COULEUR_AUTO_DOC;
    else
        dwGetCouleur(pdw);
}

void CExportRTFVersHTML::CDocFormatTexte::dwGetCouleurFond(DWORD* pdw) {
    if (pdw != nullptr) *pdw = m_pRun != nullptr ? DWORD(m_pRun->dwGetCouleurFond()) : DWORD(-1);
}

CExportRTFVersHTML::CDocElementFluxTexte::CDocElementFluxTexte(CElemLogiqueRTF_Texte* pRun)
    : m_pRun(pRun), m_clFormat(pRun), m_nType(TYPE_TEXTE_RUN) {
    if (pRun != nullptr && pRun->sTexte().bEgal(u"\n")) m_nType = TYPE_TEXTE_SAUT_LIGNE;
}

void CExportRTFVersHTML::CDocElementFluxTexte::sGetTexte(CXYString<char16_t>* ps) {
    if (ps == nullptr) return;
    ps->vVide();
    if (m_pTexte != nullptr) {
        ps->nAffecteN(m_pTexte, m_nTexte);
        return;
    }
    if (m_pRun == nullptr) return;
    ps->nAffecte(m_pRun->sGetTexteBrut(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Cells.

CExportRTFVersHTML::CDocBordure::CDocBordure(const CRTFCell& clCellule, int nCote)
    : m_pBordure(clCellule.pGetBordure(nCote)) {
    int bSansTrait = 0;
    const LONG clr = clCellule.nGetCouleurBordure(nCote, &bSansTrait);
    m_dwCouleur = DWORD(clr);
    m_bPresent = clr != -1 ? 1 : 0;
}

LONG CExportRTFVersHTML::CDocBordure::nGetStyle() {
    if (!m_bPresent) return 0;
    switch (m_pBordure != nullptr ? m_pBordure->nStyle : 2) {
    case 3: return 5;
    case 4: return 7;
    default: return 2;
    }
}

void CExportRTFVersHTML::CDocBordure::dwGetCouleur(DWORD* pdw) {
    if (pdw != nullptr) *pdw = m_bPresent ? m_dwCouleur : COULEUR_AUCUNE_DOC;
}

CExportRTFVersHTML::CDocFormatCelluleTableau::CDocFormatCelluleTableau(CCellLogiqueRTF* pCellule)
    : m_pCellule(pCellule), m_pRecord(&pCellule->clCellule()),
      m_tabBordures{{pCellule->clCellule(), kCoteHautRTF},
                    {pCellule->clCellule(), kCoteBasRTF},
                    {pCellule->clCellule(), kCoteGaucheRTF},
                    {pCellule->clCellule(), kCoteDroitRTF}},
      m_clFond(pCellule->clCellule().nGetCouleurFond()) {}

IDocBordureMDL* CExportRTFVersHTML::CDocFormatCelluleTableau::pGetBordure(LONG nCote) {
    if (nCote < COTE_HAUT_DOC || nCote > COTE_DROIT_DOC) return nullptr;
    return &m_tabBordures[nCote];
}

LONG CExportRTFVersHTML::CDocFormatCelluleTableau::nMarge(int nCoteRTF) const {
    const stBORDURERTF* p = m_pRecord->pGetBordure(nCoteRTF);
    if (p == nullptr || p->nEspacement < 0) return 0;
    return nTwipsVersMicrometresRTF(p->nEspacement);
}

LONG CExportRTFVersHTML::CDocFormatCelluleTableau::nGetAlignementVertical() {
    switch (m_pRecord->nAlignementVertical) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 3;
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Pictures.

void CExportRTFVersHTML::CDocImage::vGetDonnees(CXYBuffer* pDonnees) {
    if (pDonnees == nullptr) return;
    CSimpleBuffer cl;
    m_pImage->vGetDonnees(&cl);
    if (pDonnees->nAffecte(cl.pGetDonnees(), cl.nGetTaille()) != 0) pDonnees->vVide();
}

LONG CExportRTFVersHTML::CDocDessin::nAccepteVisiteurDessin(IVisiteurDessinMDL* pVisiteur) {
    if (pVisiteur == nullptr) return 0;
    CDocImage cl(m_pImage);
    return pVisiteur->nVisiteImage(&cl);
}

// ---------------------------------------------------------------------------------------------
// The writer.

CExportRTFVersHTML::CExportRTFVersHTML(CXFile* pSortie, CXError* pErreur) : CExportHtml(0, 0, pSortie, pErreur) {
    vSetNiveauTitre(-1);
    // Its owner reads the file once the writer is gone.
    vActiveTampon();
}

CExportRTFVersHTML::~CExportRTFVersHTML() {
    if (m_pCopieRun != nullptr) m_pCopieRun->dwRelease();
}

CExportHtml::CImplRecupFormatTexteExportHtml* CExportRTFVersHTML::pCreeRecupFormatTexte(IDocFormatTexteMDL* pFormat) {
    return new (std::nothrow) CImplRecupFormatTexteRTFVersHTML(pFormat);
}

const char* CExportRTFVersHTML::psGetStyleImage(CXYString<char>* psSortie) {
    psSortie->nFormate(" style=\"max-width:100%%;\"");
    return psSortie->psz();
}

bool CExportRTFVersHTML::bCleFormatTexte(IDocFormatTexteMDL* pFormat, std::string& s) {
    const auto* p = dynamic_cast<const CDocFormatTexte*>(pFormat);
    if (p == nullptr) return false;
    s.assign(reinterpret_cast<const char*>(&p->stGetFormat()), sizeof(CHARFORMAT2W));
    return true;
}

void CExportRTFVersHTML::vEcritTabulation() { vEcritBrut("<span style=\"padding-left: 1em;\"></span>", 40); }

void CExportRTFVersHTML::vEcritDessin(CElemLogiqueRTF_Image* pImage) {
    if (pImage == nullptr) return;
    CDocDessin cl(pImage);
    bDessin(&cl);
}

void CExportRTFVersHTML::vEcritTexteElement(CElemLogiqueRTF_Texte* pRun) {
    if (pRun == nullptr) return;
    // The run's own text: it stays while the run is written.
    const char16_t* psz = pRun->sGetTexteBrut(nullptr);
    if (psz == nullptr) psz = u"";
    const CHARFORMAT2W& stCF = std::as_const(*pRun).stGetFormatCaractere();
    // Two places per hash: two formats of one hash that alternate both stay known.
    STFormatConnu* pConnu = nullptr;
    bool bConnu = false;
    if (CExportHtml::bCachesActives()) {
        STFormatConnu* pPaire = &m_tabFormatsConnus[(nHacheFormat(stCF) % (kFormatsConnus / 2)) * 2];
        const auto bEgal = [&stCF](const STFormatConnu& st) {
            return st.bValide && std::memcmp(&st.stCF, &stCF, sizeof stCF) == 0;
        };
        if (bEgal(pPaire[0]) || bEgal(pPaire[1])) {
            pConnu = bEgal(pPaire[0]) ? &pPaire[0] : &pPaire[1];
            bConnu = true;
        } else {
            // The place to learn it into: a free one, else the one not learnt last.
            pConnu = !pPaire[0].bValide ? &pPaire[0] : !pPaire[1].bValide ? &pPaire[1] : &pPaire[pPaire[0].bDernier ? 1 : 0];
            pPaire[0].bDernier = pConnu == &pPaire[0];
        }
    }
    if (bConnu) {
        // Pieces as below, each with the CSS the known format gives.
        for (const char16_t* p = psz;;) {
            const char16_t* q = pFinMorceau(p);
            vEcritTexteConnu(p, int(q - p), pConnu->pCSS);
            if (*q == 0) break;
            vEcritBrut("<br />", 6);
            m_nEcrits = 0;
            p = q + 1;
        }
        return;
    }
    // One copy carries each piece in turn, with the run's format: the run's own sub-element
    // answers nothing for a run that is only a line end.
    // One copy serves every run of a document: it holds nothing of a run but what is set here.
    if (m_pCopieRun == nullptr || m_pCopieRun->pGetDocument() != pRun->pGetDocument()) {
        if (m_pCopieRun != nullptr) m_pCopieRun->dwRelease();
        m_pCopieRun = new (std::nothrow) CElemLogiqueRTF_Texte(pRun->pGetDocument());
        if (m_pCopieRun == nullptr) return;
    }
    CElemLogiqueRTF_Texte* pCopie = m_pCopieRun;
    pCopie->vCopieFormats(*pRun);
    // A piece holds no NUL (pieces end at one or at a line end): read where it stands, the
    // copy carrying only the format.
    const auto vEcrit = [&](const char16_t* p, int n, LONG nType) {
        CDocElementFluxTexte cl(pCopie, nType, p, n);
        vElementTexte(&cl);
    };
    bool bAppris = pConnu == nullptr;
    for (const char16_t* p = psz;;) {
        const char16_t* q = pFinMorceau(p);
        vEcrit(p, int(q - p), TYPE_TEXTE_RUN);
        if (!bAppris) {
            // The key vEcritTexte looked the format up by, and what it found.
            bAppris = true;
            if (m_bFormatLuConnu && m_sCleFormat.size() == sizeof(CHARFORMAT2W)) {
                std::memcpy(&pConnu->stCF, m_sCleFormat.data(), sizeof(CHARFORMAT2W));
                pConnu->pCSS = m_pFormatLu;
                pConnu->bValide = true;
            }
        }
        if (*q == 0) break;
        vEcrit(u"\n", 1, TYPE_TEXTE_SAUT_LIGNE);
        p = q + 1;
    }
}

CExportRTFVersHTML::CDocParagraphe* CExportRTFVersHTML::pParagrapheSuivant(int nMarque,
                                                                          const CTTableauPtr<CElemLogiqueRTF>& E,
                                                                          const CMarques& M, BOOL bVide) {
    if (nMarque < 0 || size_t(nMarque) >= M.size()) return nullptr;
    const STMarque& m = M[size_t(nMarque)];
    const int nElements = E.nGetNombre();
    const STMarque* pSuivante = size_t(nMarque) + 1 < M.size() ? &M[size_t(nMarque) + 1] : nullptr;
    if (pSuivante == nullptr) {
        CElemLogiqueRTF* pDernier = nElements > 0 ? E.pElement(nElements - 1) : nullptr;
        if (pDernier != nullptr && pDernier->pGetParagraphe() != nullptr) return nullptr;
        pSuivante = &m;
    }
    {
        CDocParagraphe cl(m.pMarque, nMarque > 0 ? M[size_t(nMarque) - 1].pMarque : nullptr, nullptr);
        vFinParagraphe(&cl, 0, bVide);
    }
    const int nAvant = pSuivante->nElement - 1;
    CElemLogiqueRTF_Texte* pRun = nAvant >= 0 ? pRunDe(E.pElement(nAvant)) : nullptr;
    CElemLogiqueRTF* pApres = m.nElement + 1 < nElements ? E.pElement(m.nElement + 1) : nullptr;
    if (pApres != nullptr && pApres->pGetTable() != nullptr)
        return new (std::nothrow) CDocParagraphe(pSuivante->pMarque, m.pMarque, pRun);
    CDocParagraphe cl(pSuivante->pMarque, m.pMarque, pRun);
    vOuvreParagraphe(&cl);
    return nullptr;
}

void CExportRTFVersHTML::vOuvreParagraphe(CDocParagraphe* pParagraphe) {
    if (pParagraphe == nullptr) {
        vDebutParagraphe(pParagraphe);
        return;
    }
    // What the opening reads of the format besides its constant answers (no name, borders,
    // background or numbering).
    CDocFormatParagraphe& clFormat = pParagraphe->clFormat();
    const LONG tabCle[3] = {clFormat.nGetAlignement(), clFormat.nGetRetraitGauche(),
                            clFormat.nGetRetraitPremiereLigne()};
    vDebutParagrapheCle(pParagraphe, tabCle, sizeof tabCle);
}

void CExportRTFVersHTML::vEcritLigneTableau(CElemLogiqueRTF_Table* pLigne) {
    if (pLigne == nullptr) return;
    const int nCellules = pLigne->nGetNbCellules();
    if (nCellules <= 0) return;
    bool bContenu = false;
    for (int i = 0; i < nCellules && !bContenu; i++) {
        CCellLogiqueRTF* p = pLigne->pGetCellule(i);
        if (p != nullptr && p->m_tabContenu.nGetNombre() > 0) bContenu = true;
    }
    if (!bContenu) return;
    CDocFormatLigneTableau clFormat;
    CDocLigneTableau clLigne(&clFormat);
    vDebutLigne(&clLigne);
    for (int i = 0; i < nCellules; i++) {
        CCellLogiqueRTF* p = pLigne->pGetCellule(i);
        if (p == nullptr) continue;
        // Every answer of a cell's format follows from its record and width.
        const STCleCellule stCle{p->clCellule(), p->m_nLargeur};
        std::optional<CDocCelluleTableau> oCellule;
        const bool bConnue = size_t(i) < std::size(m_tabDernieresCellules)
                                 ? bDebutCelluleConnue(&stCle, sizeof stCle, m_tabDernieresCellules[i])
                                 : bDebutCelluleConnue(&stCle, sizeof stCle);
        if (!bConnue) {
            oCellule.emplace(p);
            vDebutCelluleCle(&*oCellule, &stCle, sizeof stCle);
        }
        if (m_nProfondeur < kProfondeurMaxCellules) {
            m_nProfondeur++;
            bExporteDocument(&p->m_tabContenu);
            m_nProfondeur--;
        }
        vFinCellule(oCellule ? &*oCellule : nullptr);
    }
    vFinLigne(&clLigne);
}

BOOL CExportRTFVersHTML::bExporteDocument(const CTTableauPtr<CElemLogiqueRTF>* pElements) {
    if (pElements == nullptr) return FALSE;
    const CTTableauPtr<CElemLogiqueRTF>& E = *pElements;
    const int nElements = E.nGetNombre();
    // One list of marks per depth of cells, kept from walk to walk; made all at once, before
    // any walk holds one.
    if (m_tabMarques.empty()) m_tabMarques.resize(size_t(kProfondeurMaxCellules) + 1);
    const size_t nProfondeur = size_t(m_nProfondeur < 0 ? 0 : m_nProfondeur);
    CMarques MHors;
    CMarques& M = nProfondeur < m_tabMarques.size() ? m_tabMarques[nProfondeur] : MHors;
    M.clear();
    for (int i = 0; i < nElements; i++) {
        CElemLogiqueRTF* e = E.pElement(i);
        CElemLogiqueRTF_Paragraphe* p = e != nullptr ? e->pGetParagraphe() : nullptr;
        if (p != nullptr) M.push_back({p, i});
    }

    CElemLogiqueRTF* pPremier = nElements > 0 ? E.pElement(0) : nullptr;
    std::unique_ptr<CDocParagraphe> pEnAttente;
    if (pPremier != nullptr && pPremier->pGetTable() != nullptr) {
        pEnAttente.reset(new (std::nothrow) CDocParagraphe(M.empty() ? nullptr : M[0].pMarque, nullptr, pRunDe(pPremier)));
    } else {
        CDocParagraphe cl(M.empty() ? nullptr : M[0].pMarque, nullptr, pRunDe(pPremier));
        vOuvreParagraphe(&cl);
    }

    std::unique_ptr<CDocTableau> pT;
    BOOL bVide = TRUE;
    size_t nMarque = 0; // the next mark of M
    // A table followed at once by another keeps the pending paragraph for after the last one:
    // opened between them, it would hold the next table.
    const auto vFermeTableau = [&](bool bOuvreEnAttente) {
        vFinTableau(pT.get());
        if (bOuvreEnAttente && pEnAttente != nullptr) {
            vOuvreParagraphe(pEnAttente.get());
            pEnAttente.reset();
        }
    };
    for (int i = 0; i < nElements; i++) {
        CElemLogiqueRTF* e = E.pElement(i);
        if (e == nullptr) continue;
        CElemLogiqueRTF_Table* r = e->pGetTable();
        const bool bNouvelle = r != nullptr && (pT == nullptr || r->nGetNbCellules() != pT->nGetNbColonnes());
        if (pT != nullptr && (r == nullptr || bNouvelle)) vFermeTableau(r == nullptr);
        if (bNouvelle) {
            pT.reset(new (std::nothrow) CDocTableau(r));
            // The table format's answers are constants.
            vDebutTableauCle(pT.get(), "", 0);
        }
        if (r != nullptr) {
            vEcritLigneTableau(r);
            bVide = FALSE;
        } else {
            pT.reset();
        }
        if (e->pGetTabulation() != nullptr) {
            vEcritTabulation();
            bVide = FALSE;
        } else if (CElemLogiqueRTF_Texte* t = e->pGetTexte(); t != nullptr) {
            vEcritTexteElement(t);
            bVide = FALSE;
        }
        if (e->pGetParagraphe() != nullptr) {
            // The marks are in element order: this one is the next of M.
            CDocParagraphe* p = pParagrapheSuivant(int(nMarque), E, M, bVide);
            nMarque++;
            pEnAttente.reset(p);
            bVide = TRUE;
        }
        if (CElemLogiqueRTF_Image* pImage = e->pGetImage(); pImage != nullptr) {
            vEcritDessin(pImage);
            bVide = FALSE;
        }
    }
    if (pT != nullptr) vFermeTableau(true);
    {
        const size_t n = M.size();
        CDocParagraphe cl(n > 0 ? M[n - 1].pMarque : nullptr, n > 1 ? M[n - 2].pMarque : nullptr, nullptr);
        vFinParagraphe(&cl, 0, FALSE);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// The parse and the conversion.

void CParseurRTFVersHTMLVisiteur::vOnFinParagraphe() {
    vCreeElementTexte();
    CDocumentRTF* pDocument = pGetDocument();
    auto* p = new (pDocument->pGetArene(), std::nothrow) CElemLogiqueRTF_Paragraphe(pDocument, int(m_nParagraphes));
    if (p == nullptr) return;
    if (m_nParagraphes < 0x7FFFFFFF) m_nParagraphes++;
    // No paragraph list here: only the model's reference stays.
    p->dwRelease();
    vAppliqueFormatParagraphe(p);
    vAjouteElement(p);
}

CParseurRTFVersHTML::~CParseurRTFVersHTML() {
    vAttendModele();
    m_sResultat.vVide();
    delete m_pExport;
    vLiberePage();
}

CParseurRtfVisteur* CParseurRTFVersHTML::CreeVisiteur(CDocumentRTF* pDocument) {
    return new (std::nothrow) CParseurRTFVersHTMLVisiteur(pDocument);
}

void CParseurRTFVersHTML::vLiberePage() {
    if (m_pPage != nullptr) m_pPage->dwRelease();
    m_pPage = nullptr;
}

const BYTE* CParseurRTFVersHTML::pGetPageUTF8() const { return m_pPage != nullptr ? m_pPage->pGetBloc() : nullptr; }

int64_t CParseurRTFVersHTML::nGetPageUTF8() const { return m_pPage != nullptr ? m_pPage->nGetTaille() : 0; }

BOOL CParseurRTFVersHTML::bConvertitUTF8(CXError* pErreur, CXYString<char>* psSource) {
    if (!bEcritPage(pErreur, psSource)) return FALSE;
    vLibereModele();
    return TRUE;
}

namespace {
// Below this the thread costs more than it saves.
constexpr int64_t kPageLiberationParallele = 1 << 20;
} // namespace

BOOL CParseurRTFVersHTML::bConvertitUTF8AuLarge(CXError* pErreur, CXYString<char>* psSource) {
    if (!bEcritPage(pErreur, psSource)) return FALSE;
    if (nGetPageUTF8() >= kPageLiberationParallele) {
        try {
            m_clLiberation = std::thread([this] { vLibereModele(); });
            return TRUE;
        } catch (const std::system_error&) {
        }
    }
    vLibereModele();
    return TRUE;
}

void CParseurRTFVersHTML::vAttendModele() {
    if (m_clLiberation.joinable()) m_clLiberation.join();
}

void CParseurRTFVersHTML::vLibereModele() {
    // The model's many small blocks, once freed, would stay resident under the page's next
    // copies: they go back to the system.
    clGetModele().vVideElements();
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

BOOL CParseurRTFVersHTML::bEcritPage(CXError* pErreur, CXYString<char>* psSource) {
    vAttendModele();
    vLiberePage();
    // A second conversion reads into an empty model, not after the first one's elements.
    clGetModele().vVideElements();
    const bool bLu = bParseDocument(&clGetModele());
    if (psSource != nullptr) {
        if (psSource->pszBloc() != nullptr && psSource->pszBloc() == sGetRTF().pszBloc()) vLibereRTF();
        psSource->vVide();
#ifdef __GLIBC__
        // Once a large block has been freed, the allocator serves blocks of that size from its
        // heap and keeps them when freed: the RTF's copy would stay resident under the page.
        if (m_nOctetsSource >= (int64_t(1) << 20)) malloc_trim(0);
#endif
    }
    if (!bLu) return FALSE;
    m_sResultat.vVide();
    auto* pFlux = new (std::nothrow) CMemoryStream;
    if (pFlux == nullptr) return FALSE;
    CXFile clFichier(pFlux);
    if (!clFichier.bOuvre(u"html", 0xC0000000, 3, 2, 0x10000000, nullptr)) return FALSE;
    // A page is about one and a half to two times its RTF: room for twice it, so that the page
    // is not copied as it grows. Room never written is never resident.
    if (m_nOctetsSource > 0) pFlux->bReserve(size_t(m_nOctetsSource) * 2 + 65536);
    delete m_pExport;
    m_pExport = new (std::nothrow) CExportRTFVersHTML(&clFichier, pErreur);
    if (m_pExport == nullptr) return FALSE;
    m_pExport->vSetNiveauTitre(-1);
    m_pExport->bExporteDocument(&clGetModele());
    // The writer holds the file: it must not outlive it.
    delete m_pExport;
    m_pExport = nullptr;
    pFlux->nAddRef();
    m_pPage = pFlux;
    return TRUE;
}

bool CParseurRTFVersHTML::bPageUTF8BienFormee() const { return bUTF8BienForme(pGetPageUTF8(), nGetPageUTF8()); }

bool bUTF8BienForme(const BYTE* p, int64_t n) {
    if (p == nullptr) return n == 0;
    // No high bit and no zero byte among the eight.
    const auto bHuitASCII = [p](int64_t i) {
        uint64_t v;
        std::memcpy(&v, p + i, 8);
        return (v & 0x8080808080808080ull) == 0 && ((v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull) == 0;
    };
    int64_t i = 0;
    while (i < n) {
#if defined(__SSE2__)
        // ASCII 32 bytes at a time: no high bit and no zero byte. Otherwise straight to the
        // first byte that is not plain ASCII, below.
        if (i + 32 <= n) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
            const __m128i zero = _mm_setzero_si128();
            const unsigned nA = unsigned(_mm_movemask_epi8(_mm_or_si128(a, _mm_cmpeq_epi8(a, zero))));
            const unsigned nB = unsigned(_mm_movemask_epi8(_mm_or_si128(b, _mm_cmpeq_epi8(b, zero))));
            const uint32_t nMasque = nA | (nB << 16);
            if (nMasque == 0) {
                i += 32;
                continue;
            }
            i += __builtin_ctz(nMasque);
        } else if (i + 8 <= n && bHuitASCII(i)) {
            i += 8;
            continue;
        }
#else
        // ASCII eight bytes at a time.
        if (i + 8 <= n && bHuitASCII(i)) {
            i += 8;
            continue;
        }
#endif
        const BYTE b = p[i];
        if (b == 0) return false;
        if (b < 0x80) {
            i++;
            continue;
        }
        const stTETEUTF8 st = stTeteUTF8(b);
        if (st.nLongueur < 2) return false;
        const int nSuite = int(st.nLongueur) - 1;
        if (n - i <= nSuite) return false;
        if (p[i + 1] < st.nMin || p[i + 1] > st.nMax) return false;
        for (int k = 2; k <= nSuite; k++)
            if ((p[i + k] & 0xC0) != 0x80) return false;
        i += nSuite + 1;
    }
    return true;
}

BOOL CParseurRTFVersHTML::bConvertit(CXError* pErreur) { return bConvertit(pErreur, nullptr); }

BOOL CParseurRTFVersHTML::bConvertit(CXError* pErreur, CXYString<char>* psSource) {
    if (!bEcritPage(pErreur, psSource)) return FALSE;
    // The model's release and the page's widening touch different memory: on a large page
    // they run side by side, and the conversion waits for both.
    std::thread clLiberation;
    if (nGetPageUTF8() >= kPageLiberationParallele) {
        try {
            clLiberation = std::thread([this] { vLibereModele(); });
        } catch (const std::system_error&) {
        }
    }
    if (!clLiberation.joinable()) vLibereModele();
    const BYTE* p = pGetPageUTF8();
    const int64_t n = nGetPageUTF8();
    // A page too long for a string, or no memory for it, is a failure, not an empty page.
    const bool bEchec = p != nullptr && n > 0 &&
                        (n >= 0x7FFFFFFF || nPageVersResultat(reinterpret_cast<const char*>(p), int(n)) != 0);
    if (bEchec) m_sResultat.vVide();
    if (clLiberation.joinable()) clLiberation.join();
    vLiberePage();
    return bEchec ? FALSE : TRUE;
}

int CParseurRTFVersHTML::nPageVersResultat(const char* p, int n) {
    // A small page as the string converts it.
    if (size_t(n) * sizeof(char16_t) < 4 * kGrandePage) return m_sResultat.nAffecteCodePage(p, n, 0, 65001);
    // A large one the same way, in a block written once page after page: large pages where
    // they fit in it.
    const UINT nCp = UINT(nCodePageReel(65001));
    m_sResultat.vVide();
    // No more units than bytes: room for n, of which only what is written becomes resident.
    // Past what a string holds, the exact size is measured first.
    const int nTaille = int64_t(n) + 1 < CXYString<char16_t>::kMaxUnites ? n : nPlaceUtf16(nCp, p, n);
    if (nTaille <= 0) return m_sResultat.nAffecteCodePage(p, n, 0, 65001);
    if (const int nErreur = m_sResultat.nAssureCapacite(nTaille + 1); nErreur != 0) return nErreur;
    char16_t* q = m_sResultat.pszBloc();
    if (q == nullptr) return m_sResultat.nAffecteCodePage(p, n, 0, 65001);
    vConseilleGrandesPagesDans(q, size_t(nTaille) * sizeof(char16_t));
    int nEcrit = MultiByteToWideChar(nCp, 0, p, n, q, nTaille);
    if (nEcrit < 0) nEcrit = 0;
    if (nEcrit > nTaille) nEcrit = nTaille;
    m_sResultat.vFixeLongueur(nEcrit);
    return nEcrit == 0 ? 1 : 0;
}
