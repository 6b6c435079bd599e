// The conversions behind the six language functions. Until their readers and writers are
// wired in, each answers an empty result and raises nothing.
#include "module/library.h"

CXYStringW CRTF::sRTFVersHTML(const char16_t*, int) { return CXYStringW(); }

CXYStringW CRTF::sTexteVersHTML(const char16_t*, int) { return CXYStringW(); }

CXYStringW CRTF::sHTMLVersTexte(const stVALEURVM*, int, int) { return CXYStringW(); }

CXYStringA CRTF::sHTMLVersRTF(const stVALEURVM*, int) { return CXYStringA(); }

CXYStringA CRTF::sTexteVersRTF(const char16_t*) { return CXYStringA(); }

// The text comes back as a wide string holder (type 16).
CAny CRTF::sRTFVersTexte(const char16_t*) {
    CAny cl;
    cl.vSetType(kTypeAnyChaineW);
    cl.pIntern()->vEffaceFlags(kAnyFlagsCopies);
    return cl;
}
