// The emitted HTML tree of the older HTML producer. Pieces of markup and text are added as
// they come and build a tree of elements; at the end the tree is tidied (elements left
// empty are removed, neighbouring elements of the same kind with compatible attributes are
// merged) and written with a closing tag for every element. So the producer never has to
// balance its tags: a closing tag that does not close the element being filled is dropped,
// and every element still open at the end is closed by the writer.
//
//   CDocHTML clDoc;
//   clDoc.vAjoute(u"<b>"); clDoc.vAjoute(u"x"); clDoc.vAjoute(u"</b>");
//   clDoc.vAjoute(u"<b>"); clDoc.vAjoute(u"y"); clDoc.vAjoute(u"</b>");
//   clDoc.bEcrit(&clFichier);                  // "<b>xy</b>"
//
// Every walk is iterative: depth comes from input.
#pragma once
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/tstring.h"
#include "foundation/types.h"
#include "foundation/xystring.h"

class CXFile;

class CDocHTML {
public:
    enum eGENRE { GENRE_RACINE = 0, GENRE_ELEMENT = 1, GENRE_AUTONOME = 2, GENRE_TEXTE = 3 };

    struct stNOEUD {
        // Own copy in the tree's blocks, NUL-terminated. A text of units below 0x100 alone is
        // kept as bytes (bOctets; read it through psOctets).
        char16_t* pszTexte;
        int nLongueur;
        int nCapacite; // units the block holds, terminator included; 0: a shared text, never written
        int nNom;      // units of the tag name (sNomBalise's), 0 for a text
        uint8_t nGenre;
        bool bOctets;
        stNOEUD* pParent;
        stNOEUD* pPremier;
        stNOEUD* pSuivant;
    };

    static const char* psOctets(const stNOEUD* p) { return reinterpret_cast<const char*>(p->pszTexte); }

    CDocHTML();
    CDocHTML(const CDocHTML&) = delete;
    CDocHTML& operator=(const CDocHTML&) = delete;
    virtual ~CDocHTML();

    // One piece: an opening tag (ending with "/>": self-contained), a closing tag or text.
    // A piece that cannot be stored (no memory) is dropped.
    void vAjoute(const char16_t* pszPiece);
    // A text piece of n units known to hold no '<' (vAjoute's text case, without its scan).
    void vAjouteTexte(const char16_t* p, int n);
    // vAjoute of a piece of n units, already cut where vAjoute cuts it (at its first '<' past
    // its first unit).
    void vAjouteCoupe(const char16_t* pszPiece, int n);
    // Index of the first unit c among the n units at p, -1 when none.
    static int nChercheUnite(const char16_t* p, int n, char16_t c) {
        int i = 0;
#if defined(__SSE2__)
        const __m128i v = _mm_set1_epi16(short(c));
        for (; i + 8 <= n; i += 8) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int nMasque = _mm_movemask_epi8(_mm_cmpeq_epi16(x, v));
            if (nMasque != 0) return i + __builtin_ctz(unsigned(nMasque)) / 2;
        }
#endif
        for (; i < n; i++)
            if (p[i] == c) return i;
        return -1;
    }
    // Tidies the tree, then writes it into the file; the file's answer.
    BOOL bEcrit(CXFile* pFichier);
    // Tidies the tree, then writes it into a text.
    void vEcritTexte(CTString& clSortie);
    // The same into a runtime string (empty when it cannot hold the text).
    void vEcritTexte(CXYStringW& clSortie);

    // Tidying alone (bEcrit and vEcritTexte start with it).
    void vNormalise();

    const stNOEUD* pGetRacine() const { return m_pRacine; }
    const stNOEUD* pGetCourant() const { return m_pCourant; }

    // Tag name of a markup text: from the second unit to the first blank, or, without a
    // blank past the first unit, to the unit before the last.
    static CTString sNomBalise(const char16_t* pszTexte, int nLongueur);
    // The merge test of two opening tags; when they merge, the merged tag goes to clFusion.
    static bool bFusionnables(const char16_t* pszA, int nA, const char16_t* pszB, int nB, CTString& clFusion);

private:
    // Nodes and their texts come from blocks of the heap freed all at once with the tree:
    // no allocation per piece. Nodes have blocks of their own, so that the walks over the
    // tree read them densely. The last allocation can grow in place (text that follows text
    // usually extends the piece just added).
    class CArene {
    public:
        CArene() = default;
        CArene(const CArene&) = delete;
        CArene& operator=(const CArene&) = delete;
        ~CArene() { vLibere(); }
        void* pAlloue(size_t nOctets);
        // Grows the last allocation p from nAncien to nNouveau bytes in place; false when p
        // is not the last allocation or its block lacks the room.
        bool bEtendDernier(void* p, size_t nAncien, size_t nNouveau);
        // Gives the last allocation p back, for the next one to reuse; false when p is not it.
        bool bRendDernier(void* p) {
            if (p == nullptr || p != m_pDernier) return false;
            m_pHaut = m_pDernier;
            m_pDernier = nullptr;
            return true;
        }
        void vLibere();

    private:
        struct stBLOC {
            stBLOC* pPrecedent;
        };
        stBLOC* m_pBlocs = nullptr;
        char* m_pHaut = nullptr;
        char* m_pFinBloc = nullptr;
        char* m_pDernier = nullptr;
        size_t m_nTotal = 0; // bytes of the blocks
    };
    CArene m_clNoeuds;
    CArene m_clTextes;

    [[gnu::always_inline]] inline stNOEUD* pNouveau(const char16_t* psz, int n, int nGenre);
    // Links pEnfant as pParent's child after pDernier, its last one (null: it has none).
    static void vAjouteEnfant(stNOEUD* pParent, stNOEUD* pDernier, stNOEUD* pEnfant);
    // Text that follows text is appended to it: the output is the same, with far fewer nodes.
    bool bAjouteTexte(stNOEUD* p, const char16_t* psz, int n);
    // Nodes live as long as the tree: one taken out is only unlinked.
    static void vLibereNoeud(stNOEUD*) {}
    // An element closed empty as soon as it was opened: its node and its own text go back to
    // their arenas when nothing was stored after them.
    void vRendVide(stNOEUD* p);
    void vSupprimeVides();
    // Merges, and answers the units the written tree then has.
    int64_t nFusionne();
    // The tidying; the units the written tree then has.
    int64_t nNormalise();
    // Takes pParent's last child out, pPrecedent (null: none) before it.
    static void vDetacheDernier(stNOEUD* pParent, stNOEUD* pPrecedent);
    // Writes through sinks, of units and of a byte text's bytes; false stops the walk.
    template <class F, class G> bool bParcourt(F&& fnEcrit, G&& fnEcritOctets) const;
    // Writes the tree into q, which holds nMax units and a terminator (never more); the units
    // written.
    int64_t nRemplit(char16_t* q, int64_t nMax) const;

    stNOEUD* m_pRacine;
    stNOEUD* m_pCourant;
    // The current node's last child, so that appending stays constant-time without a link of
    // its own in every node.
    stNOEUD* m_pDernierCourant = nullptr;
    // Tag texts lately stored, which nodes with the same tag share; their owner's text becomes
    // shared too. The tidying ends the sharing of new texts.
    struct stPARTAGE {
        stNOEUD* pProprietaire = nullptr;
        const char16_t* p = nullptr;
        int n = 0;
    };
    static constexpr int kPartages = 8;
    stPARTAGE m_tabPartages[kPartages];
    int m_nPartageSuivant = 0;
    // Past the last few, every tag text lately stored, by a hash of its units: a document's
    // distinct tags are far fewer than its elements.
    static constexpr int kPartagesHaches = 1024;
    stPARTAGE m_tabPartagesHaches[kPartagesHaches];
    static uint32_t nCasePartage(const char16_t* p, int n);
    // Div texts tidied lately: a shared text's tidied copy, shared in turn.
    struct stNETTOYAGE {
        const char16_t* pSource = nullptr;
        char16_t* pResultat = nullptr;
        int nResultat = 0;
    };
    static constexpr int kNettoyages = 4;
    stNETTOYAGE m_tabNettoyages[kNettoyages];
    int m_nNettoyageSuivant = 0;
    void vNettoieDiv(stNOEUD* p);

    // The open elements below the root, outermost first: the sibling each came after. An
    // element closed without content leaves the tree at once (the tidying would take it out),
    // so that while this record holds only open elements can be empty. The tidying ends it.
    std::vector<stNOEUD*> m_tabPrecedentsOuverts;
    bool m_bSuiviOuverts = true;
};
