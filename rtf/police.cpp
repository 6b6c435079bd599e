/*
 * Converts a font description to and from the Windows logical font, with points on one side and
 * pixel heights on the other; construction and reset share one routine, so both give the same
 * starting values.
 */
#include "rtf/police.h"

#include <cstring>

#include "foundation/texte.h"
#include "platform/win/muldiv.h"

namespace {

// -n without overflow on INT32_MIN (which stays itself).
LONG nOppose(int n) { return static_cast<LONG>(static_cast<uint32_t>(0) - static_cast<uint32_t>(n)); }

} // namespace

CDescPolice::CDescPolice() { vInitialise(); }

void CDescPolice::vInitialise() {
    // The value 1 is none of the four POLICE_ bits, so vGetLogFont gives a plain font of weight
    // 400.
    m_dwStyle = 1;
    m_nTaille = 12;
    m_nAngle = 0;
    m_clrCouleur = COULEUR_AUTO_POLICE;
    m_nCharset = CHARSET_DEFAUT;
    vSetNom(u"Arial");
}

void CDescPolice::vSetNom(const char16_t* pszNom) { nCopieW(m_szNom, 32, pszNom); }

void CDescPolice::vGetLogFont(LOGFONTW* pFont, int nDpi) const {
    std::memset(pFont, 0, sizeof(LOGFONTW));
    // Negative, so Windows takes it as character height, not cell height: 12 points at 96 dpi
    // gives -16.
    pFont->lfHeight = nOppose(MulDiv(m_nTaille, nDpi, 72));
    pFont->lfWidth = 0;
    pFont->lfEscapement = pFont->lfOrientation = static_cast<LONG>(static_cast<int64_t>(m_nAngle) * 10);
    pFont->lfWeight = (m_dwStyle & POLICE_GRAS) != 0 ? 700 : 400;
    pFont->lfItalic = (m_dwStyle & POLICE_ITALIQUE) != 0 ? 1 : 0;
    pFont->lfUnderline = (m_dwStyle & POLICE_SOULIGNE) != 0 ? 1 : 0;
    pFont->lfStrikeOut = (m_dwStyle & POLICE_BARRE) != 0 ? 1 : 0;
    pFont->lfCharSet = static_cast<BYTE>(m_nCharset != CHARSET_DEFAUT ? m_nCharset : CHARSET_DEFAUT);
    nCopieW(pFont->lfFaceName, 32, m_szNom);
}

void CDescPolice::vSetLogFont(const LOGFONTW* pFont) {
    nCopieW(m_szNom, 32, pFont->lfFaceName);
    // Rebuilt from zero, so the initial style value 1 does not survive this call.
    DWORD dwStyle = 0;
    if (pFont->lfStrikeOut != 0) dwStyle |= POLICE_BARRE;
    if (pFont->lfUnderline != 0) dwStyle |= POLICE_SOULIGNE;
    if (pFont->lfItalic != 0) dwStyle |= POLICE_ITALIQUE;
    if (pFont->lfWeight >= 700) dwStyle |= POLICE_GRAS;
    m_dwStyle = dwStyle;
    m_nTaille = nOppose(MulDiv(pFont->lfHeight, 72, 96));
    m_clrCouleur = 0;
    m_nCharset = pFont->lfCharSet;
    // Tenths of a degree are cut off: 905 becomes 90.
    m_nAngle = pFont->lfOrientation / 10;
}
