// CMemoryStream: the IXStream over a block of memory, either its own (created by opening
// with CREATE_ALWAYS, grown by writes, kept after closing until vLibereBloc) or the
// caller's (bAttacheBloc, then opening with OPEN_EXISTING; never freed or grown).
//
//   CMemoryStream* p = new CMemoryStream;
//   p->bAttacheBloc(pOctets, nOctets);                            // state 1
//   p->bOuvre(u"rtf", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr); // reads the caller's bytes
//
// The stream records nothing in its error object.
#pragma once
#include "foundation/xstream.h"

class CMemoryStream : public IXStream {
public:
    // States.
    static constexpr BYTE kFerme = 0;
    static constexpr BYTE kAttache = 1;
    static constexpr BYTE kOuvertPropre = 2;
    static constexpr BYTE kOuvertAttache = 3;
    // Mode bits.
    static constexpr BYTE kModeLecture = 0x1;
    static constexpr BYTE kModeEcriture = 0x2;
    static constexpr BYTE kModeAttache = 0x4;
    static constexpr BYTE kModeBlocPropre = 0x8;

    CMemoryStream();
    ~CMemoryStream() override;

    BOOL bOuvre(const char16_t* pszNom, DWORD dwAcces, DWORD dwPartage, DWORD dwDisposition, DWORD dwFlags,
                BOOL* pbCree) override;
    BOOL bFerme() override;
    BOOL bRouvre(DWORD, DWORD, DWORD, DWORD) override { return TRUE; }
    BOOL bEcrit(const void* pDonnees, DWORD nOctets, DWORD* pnEcrit) override;
    BOOL bLit(void* pBuffer, DWORD nOctets, DWORD* pnLu) override;
    BOOL bPositionne(int64_t nDeplacement, DWORD nOrigine) override;
    int64_t nGetTaille() override { return int64_t(m_nTaille); }
    int64_t nVaALaFin() override { return int64_t(m_nTaille); }
    BOOL bVideTampons() override { return TRUE; }
    BOOL bSetTaille(int64_t, DWORD) override { return TRUE; }
    BOOL bAgrandit(int64_t) override { return TRUE; }
    BOOL bCopieVers(IXStream* pCible, int64_t nOctets) override;
    BOOL bVerrouille(int64_t, int64_t) override { return TRUE; }
    BOOL bDeverrouille(int64_t, int64_t) override { return TRUE; }
    BOOL bVerrouillePlage(int64_t, int64_t) override { return TRUE; }
    BOOL bDeverrouillePlage(int64_t, int64_t) override { return TRUE; }
    const char16_t* psGetNom() override;
    int64_t nGetPosition() override { return int64_t(m_pCourant - m_pDebut); }
    BOOL bEstOuvert() override { return m_nEtat == kOuvertPropre || m_nEtat == kOuvertAttache; }
    BOOL vSetNomAffiche(const char16_t*) override { return TRUE; }
    DWORD nGetAcces() override;
    BOOL bGetCheminVolume(char16_t*, int) override { return FALSE; }
    BOOL bVerrouilleTout(BOOL, BOOL) override { return TRUE; }
    const char16_t* psLitLigneSeparateur(char16_t*, int, CTString*, const char16_t*) override { return nullptr; }
    BOOL bSetTailleValide(int64_t) override { return TRUE; }

    // Attaches the caller's block (only while closed without a block: state 0); the
    // stream's own block, if any, is freed first.
    virtual BOOL bAttacheBloc(const void* pOctets, int64_t nOctets);
    // The block's start: with an own block the written bytes (nGetTaille of them), null
    // when there is none.
    virtual BYTE* pGetBloc() { return m_pDebut; }
    // Frees an own block and clears the pointers; an attached block is left alone.
    virtual void vLibereBloc();
    // Room for nOctets bytes of an own open block, so that writes up to there move nothing;
    // a large room asks for large pages. False (the block as it was) when refused.
    bool bReserve(size_t nOctets);

    // Room for nOctets more bytes past the end of an own block open for writing, whose
    // position is its end: the caller writes there, then vAvanceFin. The block grows as writes
    // grow it. Null when refused or not so.
    BYTE* pPlaceFin(size_t nOctets);
    // The nOctets bytes written at pPlaceFin's answer join the block.
    void vAvanceFin(size_t nOctets) {
        m_pCourant += nOctets;
        m_nTaille += nOctets;
    }

    BYTE nGetEtat() const { return m_nEtat; }
    BYTE nGetMode() const { return m_nMode; }

private:
    BYTE m_nEtat = kFerme;
    BYTE m_nMode = 0;
    BYTE* m_pDebut = nullptr;
    BYTE* m_pCourant = nullptr;
    size_t m_nTaille = 0;
    char16_t* m_pszNom = nullptr;
    // Room of an own block; the size stays exactly what was written, the room grows by
    // half so that many small writes stay linear.
    size_t m_nCapacite = 0;

    bool bAgranditBloc(size_t nTaille);
};
