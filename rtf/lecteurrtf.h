// The module's RTF tokenizer: braces, backslashes, control words with their parameter,
// control symbols, and the destination texts it collects for its consumers (colour and font
// table entries, picture data, \'hh, bookmark names, the HYPERLINK target). Everything else
// is the consumers' affair (rtf/traitertf.h).
//
//   CLecteurRTFEx clLecteur;               // one reader per read, on the stack
//   clLecteur.vAjouteTraiteRTF(&clTable);  // consumers, in the order they are to be asked
//   clLecteur.vAjouteTraiteRTF(&clModele);
//   clLecteur.bSetBuffer(pRTF, nOctets);   // or bSetTexte(u"{\\rtf1 ...}"), or vCopieBuffer
//   if (!clLecteur.bLit()) ...             // 1: read through; consumers keep what they got
//
//   CLecteurRTF clFichier;                 // the same over a file
//   clFichier.vSetNomSource(u"/tmp/a.rtf");
//
// Input is hostile: the reader is iterative (depth costs one saved state per open group),
// never reads past the stream's size and bounds every token.
#pragma once
#include <cstdint>

#include "foundation/liste.h"
#include "foundation/memstream.h"
#include "foundation/tableau.h"
#include "foundation/tstring.h"
#include "foundation/xfile.h"
#include "foundation/xystring.h"
#include "rtf/traitertf.h"

class CQXBuffer;

namespace lecteurrtf_detail {

// A growable NUL-terminated array that doubles its room; a refused growth drops the append.
template <class T> class CTampon {
public:
    CTampon() = default;
    CTampon(const CTampon&) = delete;
    CTampon& operator=(const CTampon&) = delete;
    ~CTampon();
    void vVide() {
        m_n = 0;
        if (m_p != nullptr) m_p[0] = 0;
    }
    bool bAjoute(T x) {
        if (m_n + 1 >= m_nCapacite && !bReserve(m_n + 2)) return false;
        m_p[m_n++] = x;
        m_p[m_n] = 0;
        return true;
    }
    bool bAjouteN(const T* p, int64_t n);
    // Room for n elements and the terminator in all.
    bool bReserve(int64_t n);
    void vLibere();
    const T* pDonnees() const { return m_p != nullptr ? m_p : kVide; }
    T* pEcriture() { return m_p; }
    int64_t nLongueur() const { return m_n; }
    void vFixeLongueur(int64_t n) {
        m_n = n;
        m_p[n] = 0;
    }

private:
    static constexpr T kVide[1] = {0};
    T* m_p = nullptr;
    int64_t m_n = 0;
    int64_t m_nCapacite = 0;
};

// The saved group states: one block that doubles (a state per open group), not a node each.
class CPileEtats {
public:
    CPileEtats() = default;
    CPileEtats(const CPileEtats&) = delete;
    CPileEtats& operator=(const CPileEtats&) = delete;
    ~CPileEtats() { vLibere(); }
    // The stored copy, null when the block could not grow.
    stETATGROUPERTF* pEmpile(const stETATGROUPERTF& x) {
        if (m_n == m_nCapacite && !bGrandit()) return nullptr;
        m_p[m_n] = x;
        return &m_p[m_n++];
    }
    // The top state, null when empty; valid until the next push.
    stETATGROUPERTF* pSommet() const { return m_n > 0 ? &m_p[m_n - 1] : nullptr; }
    bool bDepile(stETATGROUPERTF& x) {
        if (m_n == 0) return false;
        x = m_p[--m_n];
        return true;
    }
    bool bVide() const { return m_n == 0; }
    void vLibere();

private:
    bool bGrandit();
    stETATGROUPERTF* m_p = nullptr;
    int64_t m_n = 0;
    int64_t m_nCapacite = 0;
};

} // namespace lecteurrtf_detail

class CLecteurRTF {
public:
    CLecteurRTF();
    CLecteurRTF(const CLecteurRTF&) = delete;
    CLecteurRTF& operator=(const CLecteurRTF&) = delete;
    virtual ~CLecteurRTF();

    // The file named by the source name exists.
    virtual int bExisteSource();
    // Opens the source name for reading (sharing for reading and writing, existing only).
    virtual int bOuvreSource();

    // Appends a consumer unless it is already there (null and calls during a read are
    // ignored). Consumers are not owned and must outlive the read.
    void vAjouteTraiteRTF(ITraiteRTF* pTraite);
    int nGetNombreTraiteRTF() const { return m_tabTraite.nGetNombre(); }
    // The file a CLecteurRTF reads (a CLecteurRTFEx keeps it as its memory stream's name).
    void vSetNomSource(const char16_t* pszNom) { m_sNomSource.vAffecte(pszNom); }
    const char16_t* pszGetNomSource() const { return m_sNomSource.pszGet(); }

    // bOuvre, bAnalyse and bFerme, each only after the previous succeeded.
    int bLit();
    // Source opened, consumers started (bDebut), state reset, state address handed out.
    int bOuvre();
    // Reads the stream to its end or to the close of the outermost group.
    int bAnalyse();
    // Closes the source and ends the document for every consumer.
    int bFerme();

protected:
    CXFile& clGetFichier() { return m_clFichier; }
    // The source's bytes lie in memory, from its position 0 to its size: they are read in
    // place rather than copied through the file object.
    void vSetBlocDirect(const BYTE* p) { m_pbyDirect = p; }
    // Bytes read from the file object at a time (tests make it small to cut tokens).
    void vSetTailleBloc(int n) { m_nTailleBloc = n > 0 ? n : 1; }

private:
    using CTexte = lecteurrtf_detail::CTampon<char16_t>;
    using COctets = lecteurrtf_detail::CTampon<char>;

    // Input, buffered: a byte read can be put back once.
    // nLitOctet: 1 a byte, 0 the stream ended, -1 a read failed.
    int nLitOctet(BYTE& c) {
        if (m_pbyCourant == m_pbyFin) {
            int n = nRemplit();
            if (n <= 0) return n;
        }
        c = *m_pbyCourant++;
        return 1;
    }
    void vRemet() { m_pbyCourant--; }
    int nRemplit();
    int64_t nPosition() const { return m_nPositionTampon + (m_pbyCourant - m_pbyTampon); }
    bool bPrepareLecture();

    // The steps of bAnalyse; 0 fails the read.
    [[gnu::always_inline]] inline int bSequenceControle(bool& bGardeTexte);
    [[gnu::always_inline]] inline int bMotControle(BYTE c);
    // Any word, also near the buffer's end or of sixteen letters or more.
    [[gnu::noinline]] int bMotControleComplet(BYTE c);
    // A word read whole: \bin, or the consumers.
    [[gnu::always_inline]] inline int bAppliqueMot(const char* szMot, int nMot, uint64_t nBas, uint64_t nHaut,
                                                     int64_t nParametre, int bAvecParametre);
    [[gnu::always_inline]] inline int bFinGroupe();
    [[gnu::always_inline]] inline int bSauveEtat();
    [[gnu::always_inline]] inline void vDestination(BYTE c);
    void vAjouteTexte(BYTE c);
    int bCaractereTous(BYTE c);
    void vVideTexte();
    void vFinHexa();
    // The byte of two digits (none unless both are digits), then the group back to normal text.
    void vFinHexaOctets(BYTE c1, BYTE c2);
    // After a byte of a collected text that needs no event of its own: the bytes after it
    // that need none either.
    void vAjouteTexteSimple();
    void vHyperlien();
    void vImageHexa(BYTE c);
    int bBinaire(int64_t nOctets);
    void vHexaCollecte();

    CTTableau<ITraiteRTF*> m_tabTraite;
    CTString m_sNomSource;
    CXFile m_clFichier;
    lecteurrtf_detail::CPileEtats m_pileEtats;
    stETATGROUPERTF m_stCopie;
    stETATGROUPERTF m_stCourant;
    CTexte m_clTexte;
    int m_nGuillemets = 0; // double quotes in the collected text

    // Read state.
    bool m_bEnLecture = false;
    bool m_bFinFlux = false;     // an unterminated picture ran to the end
    bool m_bEchecMemoire = false; // collected text or picture data could not grow: the read fails
    ITraiteRTF* const* m_ppTraite = nullptr;
    ITraiteRTF* m_pTexteSeul = nullptr; // the lone consumer of text, when there is one
    int m_nTraite = 0;
    const BYTE* m_pbyDirect = nullptr;
    BYTE* m_pbyAlloue = nullptr;
    BYTE* m_pbyTampon = nullptr;
    BYTE* m_pbyCourant = nullptr;
    BYTE* m_pbyFin = nullptr;
    int64_t m_nCapaciteTampon = 0;
    int64_t m_nTailleBloc = 64 * 1024;
    int64_t m_nPositionTampon = 0; // stream position of m_pbyTampon[0]
    int64_t m_nTaille = 0;
    COctets m_clImage;
};

class CLecteurRTFEx : public CLecteurRTF {
public:
    CLecteurRTFEx();
    ~CLecteurRTFEx() override;

    // Always 1: the source is in memory.
    int bExisteSource() override;
    // Opens the memory stream on the given bytes, once; answers that open's result.
    int bOuvreSource() override;

    // Reads a sealed buffer's content: the reader's stream opens afresh on a block of its own
    // under the source name, the buffer writes itself into it (foundation/qxbuffer.h), and
    // the read starts at 0.
    virtual void vCopieBuffer(CQXBuffer* pBuffer);
    // Reads the caller's bytes in place (they must stay valid until the read ends).
    virtual int bSetBuffer(const void* pOctets, int nOctets);
    // Reads a text converted to the runtime's ANSI code page, its terminating zero included.
    virtual int bSetTexte(const char16_t* pszTexte);

private:
    CMemoryStream* m_pFlux;      // held by the file object
    int m_nResultatOuverture = 0;
    CXYString<char> m_sTexte8;
    // A large text's bytes, in a block of the reader's own that starts on a large page.
    void* m_pTexte8 = nullptr;
};
