// UTF-16 and UTF-8, one character at a time, for the stand-ins, the host and the tests.
// Callers choose what a lone surrogate or an ill-formed byte becomes; the whole-text forms
// below make both U+FFFD. Header only: nothing here needs a library of its own.
#pragma once
#include <cstddef>
#include <string>

namespace qxutf {

constexpr char32_t kRemplacement = 0xFFFD;

constexpr bool bSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The character at s[i] (a surrogate pair is one; a lone surrogate stands as itself), and i
// past it. i < n.
inline char32_t cLitUtf16(const char16_t* s, size_t n, size_t& i) {
    char32_t c = s[i++];
    if (c >= 0xD800 && c <= 0xDBFF && i < n && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i++]) - 0xDC00);
    return c;
}

// c (up to U+10FFFF; a surrogate value as three bytes) into p; answers the bytes, 1 to 4.
inline size_t nEcritUtf8(char32_t c, char* p) {
    if (c < 0x80) {
        p[0] = char(c);
        return 1;
    }
    if (c < 0x800) {
        p[0] = char(0xC0 | (c >> 6));
        p[1] = char(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        p[0] = char(0xE0 | (c >> 12));
        p[1] = char(0x80 | ((c >> 6) & 0x3F));
        p[2] = char(0x80 | (c & 0x3F));
        return 3;
    }
    p[0] = char(0xF0 | (c >> 18));
    p[1] = char(0x80 | ((c >> 12) & 0x3F));
    p[2] = char(0x80 | ((c >> 6) & 0x3F));
    p[3] = char(0x80 | (c & 0x3F));
    return 4;
}

inline void vAjouteUtf8(std::string& s, char32_t c) {
    char a[4];
    s.append(a, nEcritUtf8(c, a));
}

// One strict UTF-8 character at p[i] (no overlong forms, surrogates or values past
// U+10FFFF) into c, and i past it; false, i unmoved, when the bytes there are not one. i < n.
inline bool bLitUtf8(const unsigned char* p, size_t n, size_t& i, char32_t& c) {
    const unsigned b = p[i];
    size_t nSuite;
    char32_t v;
    if (b < 0x80) {
        c = b;
        ++i;
        return true;
    } else if (b >= 0xC2 && b <= 0xDF) {
        nSuite = 1;
        v = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        nSuite = 2;
        v = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        nSuite = 3;
        v = b & 0x07;
    } else {
        return false;
    }
    if (i + nSuite >= n) return false; // cut short
    for (size_t k = 1; k <= nSuite; ++k) {
        const unsigned d = p[i + k];
        if ((d & 0xC0) != 0x80) return false;
        v = (v << 6) | (d & 0x3F);
    }
    if ((nSuite == 2 && (v < 0x800 || bSurrogate(v))) || (nSuite == 3 && (v < 0x10000 || v > 0x10FFFF)))
        return false;
    c = v;
    i += nSuite + 1;
    return true;
}

// c (up to U+10FFFF) into p as one unit or a surrogate pair; answers the units.
inline size_t nEcritUtf16(char32_t c, char16_t* p) {
    if (c < 0x10000) {
        p[0] = char16_t(c);
        return 1;
    }
    c -= 0x10000;
    p[0] = char16_t(0xD800 + (c >> 10));
    p[1] = char16_t(0xDC00 + (c & 0x3FF));
    return 2;
}

// Whole texts: a lone surrogate, or a byte that starts no UTF-8 character, as U+FFFD.
inline std::string sVersUtf8(const char16_t* s, size_t n) {
    std::string r;
    for (size_t i = 0; i < n;) {
        char32_t c = cLitUtf16(s, n, i);
        vAjouteUtf8(r, bSurrogate(c) ? kRemplacement : c);
    }
    return r;
}
inline std::u16string sDepuisUtf8(const char* psz, size_t n) {
    const auto* p = reinterpret_cast<const unsigned char*>(psz);
    std::u16string r;
    char16_t a[2];
    for (size_t i = 0; i < n;) {
        char32_t c;
        if (!bLitUtf8(p, n, i, c)) {
            c = kRemplacement;
            ++i;
        }
        r.append(a, nEcritUtf16(c, a));
    }
    return r;
}

} // namespace qxutf
