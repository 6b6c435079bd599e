// The "UnicodeManager" component as its callers see it: the manager, and the Unicode services
// it lends (conversion between UTF-16 and UTF-8, simple case mapping).
#pragma once
#include "foundation/types.h"

constexpr int kNumeroGestionnaireUnicode = 76;
constexpr int kVersionGestionnaireUnicode = 59;
inline constexpr char16_t kNomGestionnaireUnicode[] = u"UnicodeManager";

// Version first, add-reference and release second and third.
struct IServicesUnicode {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    // UTF-16 (n units, -1 to its NUL) to UTF-8; unpaired surrogates become U+FFFD. Answers the
    // bytes the whole text needs; writes at most nTaille of them (no terminator), none with a
    // null buffer.
    virtual int nVersUtf8(const WCHAR* psz, int n, char* pszSortie, int nTaille) = 0;
    // UTF-8 (n bytes, -1 to its NUL) to UTF-16; invalid sequences become U+FFFD. Answers the
    // units the whole text needs; writes at most nTaille of them.
    virtual int nDepuisUtf8(const char* psz, int n, WCHAR* pszSortie, int nTaille) = 0;
    virtual WCHAR wcMajuscule(WCHAR c) = 0;
    virtual WCHAR wcMinuscule(WCHAR c) = 0;

protected:
    ~IServicesUnicode() = default;
};

// The manager as the runtime hands it out: its services are lent (no new reference), and
// vLibere gives back the reference the runtime handed out.
struct IGestionnaireUnicode {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual IServicesUnicode* pGetServices() = 0;
    virtual LONG vLibere() = 0;

protected:
    ~IGestionnaireUnicode() = default;
};
