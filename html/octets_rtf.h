// UTF-16 RTF text as the 8-bit text of one code page, as the RTF writer hands it over: what
// the page holds as one byte stays one byte; a character it cannot hold becomes \uN? (N the
// signed 16-bit value of the unit; a character above U+FFFF gives one for each of its two
// surrogates, as does a lone surrogate); a character of two bytes or more in a double-byte
// page becomes \'hh escapes, so that no trail byte reads as "\", "{" or "}". UTF-8 bytes are
// written as they are. ASCII is the same in every page this module names.
//
//   COctetsRTF cl(1252);
//   std::string s;
//   cl.vAjoute(u"caf\u00e9 \u0416", 6, s);   // "caf\xE9 \\u1046?"
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/xystring.h"

// Where the bytes go: room at the end, then how much of it was used.
class CSortieOctets {
public:
    virtual char* pPlace(size_t n) = 0;
    virtual void vAvance(size_t n) = 0;

protected:
    ~CSortieOctets() = default;
};

// Appends to a standard string.
class CSortieOctetsChaine final : public CSortieOctets {
public:
    explicit CSortieOctetsChaine(std::string& s) : m_s(s), m_n(s.size()) {}
    ~CSortieOctetsChaine() { m_s.resize(m_n); }
    char* pPlace(size_t n) override {
        if (m_s.size() < m_n + n) m_s.resize(m_n + n);
        return &m_s[m_n];
    }
    void vAvance(size_t n) override { m_n += n; }

private:
    std::string& m_s;
    size_t m_n;
};

// Fills a runtime string's block in place (the string is emptied first); vTermine sets its
// length. A refused block throws std::bad_alloc.
class CSortieOctetsXY final : public CSortieOctets {
public:
    explicit CSortieOctetsXY(CXYStringA& s) : m_s(s) { m_s.vVide(); }
    char* pPlace(size_t n) override;
    void vAvance(size_t n) override { m_n += n; }
    void vTermine() { m_s.vFixeLongueur(int(m_n)); }

private:
    CXYStringA& m_s;
    char* m_p = nullptr;
    size_t m_n = 0;
    size_t m_nCapacite = 0;
};

class COctetsRTF {
public:
    // A resolved code page (never -1).
    explicit COctetsRTF(int nCodePage);
    void vAjoute(const char16_t* p, size_t n, CSortieOctets& clSortie) const;
    // A page of one byte a character: each unit is written on its own, whatever surrounds it.
    bool bUnOctet() const { return m_bTable; }
    void vAjoute(const char16_t* p, size_t n, std::string& s) const {
        CSortieOctetsChaine cl(s);
        vAjoute(p, n, cl);
    }

private:
    // Single-byte pages: each character the page holds above ASCII and its byte.
    bool bOctet(char16_t c, uint8_t* pb) const;
    void vAjouteParTable(const char16_t* p, size_t n, CSortieOctets& clSortie) const;
    void vAjouteParConversion(const char16_t* p, size_t n, CSortieOctets& clSortie) const;

    int m_nCodePage;
    bool m_bTable = false;
    uint8_t m_tabLatin[128] = {}; // U+0080-U+00FF, 0 when the page does not hold it
    std::vector<std::pair<char16_t, uint8_t>> m_tabAutres; // sorted by character
};
