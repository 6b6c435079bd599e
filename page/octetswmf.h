// The bytes of a Windows metafile holding one bitmap: little-endian words written byte by
// byte, and the records a one-picture metafile is made of. The page generator writes them into
// its RTF files and the conversion service into rewritten pictures.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/types.h"

class COctetsWMF {
public:
    void vMot(uint32_t n) {
        m_tab.push_back(BYTE(n));
        m_tab.push_back(BYTE(n >> 8));
    }
    void vDouble(uint32_t n) {
        vMot(n & 0xFFFF);
        vMot(n >> 16);
    }
    // The 18-byte header: total size and largest record in 16-bit words, no objects.
    void vEnTete(uint32_t nTotalMots, uint32_t nPlusGrand) {
        vMot(1);
        vMot(9);
        vMot(0x0300);
        vDouble(nTotalMots);
        vMot(0);
        vDouble(nPlusGrand);
        vMot(0);
    }
    void vOrigineFenetre() {
        vDouble(5);
        vMot(0x020B);
        vMot(0);
        vMot(0);
    }
    // Sides are 16-bit words.
    void vEtendueFenetre(uint32_t nHauteur, uint32_t nLargeur) {
        vDouble(5);
        vMot(0x020C);
        vMot(nHauteur);
        vMot(nLargeur);
    }
    // The fixed part of a StretchDIB record of nTailleMots words, source and destination of
    // the same size, copied as they are; the bitmap follows it.
    void vStretchDIB(uint32_t nTailleMots, uint32_t nHauteur, uint32_t nLargeur) {
        vDouble(nTailleMots);
        vMot(0x0F43);
        vDouble(0x00CC0020);
        vMot(0); // colour use
        vMot(nHauteur);
        vMot(nLargeur);
        vMot(0);
        vMot(0);
        vMot(nHauteur);
        vMot(nLargeur);
        vMot(0);
        vMot(0);
    }
    void vFin() {
        vDouble(3);
        vMot(0);
    }

    std::vector<BYTE> m_tab;
};
