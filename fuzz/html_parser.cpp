// The HTML parser on hostile bytes: parse, walk the tree asking what the writers ask of each
// node (breaks, block ends, font size, text with its references decoded), then destroy it.
#include <cstdlib>
#include <cstring>

#include "foundation/tstring.h"
#include "fuzz/common/lien.h"
#include "html/analyseur.h"
#include "html/arbre.h"
#include "html/couleurs.h"

namespace {

// Walks the tree through nAccepte. bSaut carries the break state from one node to the next and a
// text node clears it; s is reused by successive conversions, so each one starts from a string
// that may already hold a block.
struct CVisiteur : CHtmlVisiteurParcours {
    int nCodePageSource;
    BOOL bSaut = FALSE;
    int64_t nProfondeur = 0;
    CTString s;

    int nVisiteCommentaire(CHtmlCommentaire*) override { return 0; }
    int nVisiteTexte(CHtmlTexte* p) override {
        bSaut = FALSE;
        for (int nCible : {1252, 65001}) {
            p->vConvertitTexte(s, TRUE, nCodePageSource, nCible);
            p->vConvertitTexte(s, FALSE, nCodePageSource, nCible);
        }
        return p->nGetTailleHTML();
    }
    int nVisiteDoctype(CHtmlBaliseDoctype* p) override { return p->vGetTypeSaut(&bSaut, 0); }
    int nVisiteBaliseSolitaire(CHtmlBaliseSolitaire* p) override {
        return p->vGetTypeSaut(&bSaut, 1) + p->bSautRedondant() + p->bFinDeBloc();
    }
    int nVisiteBaliseFermante(CHtmlBaliseFermante* p) override {
        return p->vGetTypeSaut(&bSaut, 0) + p->bFinDeBloc() + p->bSautRedondant();
    }
    void vPrepareTexte(CTString&) override {}
    void vEcritSauts(int, BOOL) override {}
    BOOL bEntreBalise(CHtmlBaliseOuvrante* p) override {
        nProfondeur++;
        p->vGetTypeSaut(&bSaut, 0);
        if (const char16_t* psz = p->psGetValeurAttribut(u"COLOR")) (void)dwCouleurHTMLParNom(psz);
        // Rewrites the size while the walk is under way: a size of 3 becomes 4 and 7 becomes 1, so
        // a non-negative size lands in 1 to 7.
        if (p->pGetAttribut(u"SIZE") != nullptr) p->vSetTailleHTML(p->nGetTailleHTML() % 7 + 1);
        return TRUE;
    }
    void vQuitteBalise(CHtmlBaliseOuvrante*) override { nProfondeur--; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    qxfuzz::vLieModule();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pby, size_t n) {
    if (n > (1u << 24)) return 0;
    static const int kCodePages[] = {-1, 65001, 1251, 932};
    // The length picks the code page, so the same bytes always replay the same way: 6 bytes give 6
    // % 4 = 2, hence 1251.
    const int nCodePage = kCodePages[n % 4];
    CAnalyseurHTML cl(nullptr, 0);
    const bool b = cl.bAnalyse(pby, int(n), nCodePage);
    // Inputs with no text before the first NUL, with or without a UTF-8 byte order mark: EF BB BF
    // 00 counts as empty. Only these may fail without a message and a line number.
    const bool bVide = n == 0 || pby[0] == 0 || (n == 3 && std::memcmp(pby, "\xEF\xBB\xBF", 3) == 0) ||
                       (n > 3 && std::memcmp(pby, "\xEF\xBB\xBF", 3) == 0 && pby[3] == 0);
    if (cl.bMemoireEpuisee()) std::abort();
    if (!b && !bVide && (cl.sGetErreur().bVide() || cl.nGetLigneErreur() < 0)) std::abort();
    if (b && (!cl.sGetErreur().bVide() || cl.nGetLigneErreur() != -1)) std::abort();
    // The root must exist even after a failed parse, since the walk below runs in both cases.
    if (cl.pGetRacine() == nullptr) std::abort();
    CVisiteur v;
    v.nCodePageSource = cl.nGetCodePage();
    cl.pGetRacine()->nAccepte(&v);
    // Each tag entered must have been left, otherwise the count does not return to zero.
    if (v.nProfondeur != 0) std::abort();
    return 0;
}
