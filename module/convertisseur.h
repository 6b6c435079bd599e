// The conversion service that sibling modules get from pQueryProxy 1: HTML to RTF and to
// text, RTF to older HTML and to text, and PNG pictures inside RTF rewritten as Windows
// metafiles for readers that know only metafiles. It keeps no state; the caller gives it back
// by deleting it through the interface.
//
//   IConvertisseurHtmlRtf* c = static_cast<IConvertisseurHtmlRtf*>(pQueryProxy(1));
//   CXYStringA sRTF;
//   c->vConvertitImagesPNG(pszRTF, sRTF);
//   delete c;
#pragma once
#include <string>

#include "foundation/types.h"
#include "foundation/xystring.h"
#include "platform/paint/peinture.h"

// Every operation first empties its output; a null text counts as empty.
class IConvertisseurHtmlRtf {
public:
    virtual ~IConvertisseurHtmlRtf() = default;
    // The HTML read in the code page (-1: the runtime's current one) written as RTF for the
    // current code page; empty when the HTML cannot be parsed.
    virtual void vHTMLVersRTF(const char16_t* pszHTML, int nCodePage, int nInutilise, CXYStringW& sSortie) = 0;
    // Older HTML, wrapped in a body element.
    virtual void vRTFVersHTML(const char16_t* pszRTF, int nInutilise, CXYStringW& sSortie) = 0;
    virtual void vHTMLVersTexte(const char16_t* pszHTML, int nCodePage, int nMode, CXYStringW& sSortie) = 0;
    // Plain text, lines ended by CR LF.
    virtual void vRTFVersTexte(const char16_t* pszRTF, CXYStringW& sSortie) = 0;
    // The NUL-terminated RTF with each PNG picture whose bytes the painting component can read
    // rewritten in place as a metafile (its \pngblip becoming \wmetafile8); everything else,
    // other pictures included, is left as it was.
    virtual void vConvertitImagesPNG(const char* pszRTF, CXYStringA& sSortie) = 0;
};

class CConvertisseurHtmlRtf final : public IConvertisseurHtmlRtf {
public:
    void vHTMLVersRTF(const char16_t* pszHTML, int nCodePage, int nInutilise, CXYStringW& sSortie) override;
    void vRTFVersHTML(const char16_t* pszRTF, int nInutilise, CXYStringW& sSortie) override;
    void vHTMLVersTexte(const char16_t* pszHTML, int nCodePage, int nMode, CXYStringW& sSortie) override;
    void vRTFVersTexte(const char16_t* pszRTF, CXYStringW& sSortie) override;
    void vConvertitImagesPNG(const char* pszRTF, CXYStringA& sSortie) override;
};

// The metafile text of one picture: its BMP image in one StretchDIB record, as upper-case
// hexadecimal of 40 bytes a line. False, nothing written, when the picture cannot be saved as
// BMP or a side does not fit the metafile's 16-bit words.
bool bTexteMetafichier(IImage* pImage, std::string& sTexte);

// pQueryProxy 1: a new service, null when it cannot be made.
IConvertisseurHtmlRtf* pCreeConvertisseurHtmlRtf();
