// Picture decoders and encoders. Every byte is hostile: sizes are bounded before anything is
// allocated, arithmetic on them is 64-bit, reads are checked against the end of the data.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include <jpeglib.h>
#include <png.h>

#include "platform/paint/interne.h"

namespace qxpnt {

namespace {

// Packs straight 8-bit channels into premultiplied ARGB. Adding 127 before dividing by 255 rounds
// to nearest: r = 200 with a = 128 gives (25600 + 127) / 255 = 100. A channel up to 255 cannot
// come out above the alpha, and bEncodeBMP counts on that when it adds the white background.
uint32_t nPremultiplie(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    if (a == 255) return 0xFF000000u | (r << 16) | (g << 8) | b;
    if (a == 0) return 0;
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Sets the size only once it has been admitted, so a refusal leaves px as it was. The zero fill is
// transparent black, which is what remains wherever a decoder writes no pixel.
bool bAlloue(stPIXELS& px, int nL, int nH) {
    if (!bTailleAdmise(nL, nH)) return false;
    px.nLargeur = nL;
    px.nHauteur = nH;
    px.pixels.assign(size_t(nL) * size_t(nH), 0);
    return true;
}

// clear() alone keeps the capacity; shrink_to_fit() asks for the memory of a large picture to be
// given back.
void vVide(stPIXELS& px) {
    px.nLargeur = px.nHauteur = 0;
    px.pixels.clear();
    px.pixels.shrink_to_fit();
}

// Builds the value byte by byte, low byte first, so p needs no alignment and the host byte order
// does not matter: 0x34, 0x12 gives 0x1234. Neither reader knows where the data ends; callers
// check the bounds first.
uint32_t nLit16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t nLit32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t nLit32s(const uint8_t* p) { return int32_t(nLit32(p)); }

// ---- PNG ----

struct stLECTUREPNG {
    const uint8_t* p;
    size_t n;
    size_t nPos;
};

void vLitPNG(png_structp png, png_bytep pDest, png_size_t nOctets) {
    auto* l = static_cast<stLECTUREPNG*>(png_get_io_ptr(png));
    // nPos never exceeds n, so the subtraction cannot wrap, whereas nPos + nOctets could.
    // png_error does not return, so the copy below runs only when the bytes are there.
    if (nOctets > l->n - l->nPos) png_error(png, "truncated");
    std::memcpy(pDest, l->p + l->nPos, nOctets);
    l->nPos += nOctets;
}

// libpng requires that its error handler not return. This one jumps to the setjmp made in bLitPNG
// or bEcritLignes, which then returns false; the message text is dropped.
void vErreurPNG(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void vAvisPNG(png_structp, png_const_charp) {}

// ---- JPEG ----

struct stERREURJPEG {
    // Must stay the first member: libjpeg hands back a jpeg_error_mgr pointer, and the handlers
    // cast it to the whole structure to reach saut.
    jpeg_error_mgr mgr;
    std::jmp_buf saut;
};

void vErreurJPEG(j_common_ptr c) { std::longjmp(reinterpret_cast<stERREURJPEG*>(c->err)->saut, 1); }
void vMessageJPEG(j_common_ptr) {}
// Warnings (damaged data that libjpeg fills in) are counted: past a bound the read stops.
void vAvisJPEG(j_common_ptr c, int nNiveau) {
    // Negative levels are warnings; the others are trace messages and are ignored. The 1001st
    // warning jumps out, and the decode counts as failed.
    if (nNiveau < 0 && ++c->err->num_warnings > 1000) std::longjmp(reinterpret_cast<stERREURJPEG*>(c->err)->saut, 1);
}

// Progressive files can ask for an unbounded number of scans; more than this is refused.
constexpr int kBalayagesMax = 500;
void vProgresJPEG(j_common_ptr c) {
    auto* d = reinterpret_cast<j_decompress_ptr>(c);
    // libjpeg calls this monitor during its long passes, so a file with too many scans is stopped
    // while they are being read. is_decompressor is tested first because input_scan_number exists
    // only in the decompression structure.
    if (c->is_decompressor && d->input_scan_number > kBalayagesMax)
        std::longjmp(reinterpret_cast<stERREURJPEG*>(c->err)->saut, 1);
}

} // namespace

const WCHAR* pszNomFormat(eFORMAT e) {
    switch (e) {
    case eFORMAT::PNG: return u"PNG";
    case eFORMAT::JPEG: return u"JPEG";
    case eFORMAT::BMP: return u"BMP";
    case eFORMAT::DIB: return u"DIB";
    default: return u"";
    }
}

eFORMAT eDetecteFormat(const uint8_t* p, size_t n) {
    static const uint8_t kPNG[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Each length test comes before the bytes it protects, as && stops at the first false. p
    // itself must not be null; bDecode checks that before calling.
    if (n >= 8 && std::memcmp(p, kPNG, 8) == 0) return eFORMAT::PNG;
    if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF) return eFORMAT::JPEG;
    if (n >= 14 && p[0] == 'B' && p[1] == 'M') return eFORMAT::BMP;
    if (n >= 12) {
        // A bare DIB has no signature, only its header size in the first four bytes, so this
        // weaker test comes after the real signatures.
        uint32_t nEntete = nLit32(p);
        if (nEntete == 12 || nEntete == 40 || nEntete == 52 || nEntete == 56 || nEntete == 64 || nEntete == 108 ||
            nEntete == 124)
            return eFORMAT::DIB;
    }
    return eFORMAT::Aucun;
}

bool bDecode(const uint8_t* p, size_t n, stPIXELS& px, eFORMAT& eFormat) {
    // Emptied before anything is read, so p must not point into px.pixels.
    vVide(px);
    eFormat = p ? eDetecteFormat(p, n) : eFORMAT::Aucun;
    bool bOk = false;
    switch (eFormat) {
    case eFORMAT::PNG: bOk = bDecodePNG(p, n, px); break;
    case eFORMAT::JPEG: bOk = bDecodeJPEG(p, n, px); break;
    case eFORMAT::BMP: bOk = bDecodeBMP(p, n, px, true); break;
    case eFORMAT::DIB: bOk = bDecodeBMP(p, n, px, false); break;
    default: break;
    }
    if (!bOk) {
        // A decoder can fail after it has allocated or partly filled px, for instance on a JPEG
        // error halfway down. Clearing here means the caller gets either a picture with its format
        // or nothing with Aucun.
        vVide(px);
        eFormat = eFORMAT::Aucun;
    }
    return bOk;
}

namespace {

// The jump point lives here, with no object of its own: everything it fills is reached
// through pointers, so a longjmp out of libpng leaves nothing stale.
bool bLitPNG(png_structp png, png_infop info, stLECTUREPNG* pLecture, std::vector<uint8_t>* pRgba,
             std::vector<png_bytep>* pLignes, png_uint_32* pnL, png_uint_32* pnH) {
    // Has to come before the libpng calls below, since vErreurPNG lands here from any of them. The
    // caller frees the structures on both outcomes.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, pLecture, vLitPNG);
    // With these limits libpng itself rejects an oversized header inside png_read_info, before
    // bTailleAdmise is reached. The next two calls bound the number of ancillary chunks kept and
    // the memory one chunk may take.
    png_set_user_limits(png, kCoteMax, kCoteMax);
    png_set_chunk_cache_max(png, 1000);
    png_set_chunk_malloc_max(png, 8 * 1024 * 1024);
    png_read_info(png, info);
    int nProfondeur = 0, nType = 0, nEntrelace = 0;
    png_get_IHDR(png, info, pnL, pnH, &nProfondeur, &nType, &nEntrelace, nullptr, nullptr);
    if (!bTailleAdmise(*pnL, *pnH)) return false;
    // These transforms bring every PNG kind to 8-bit RGBA: palettes, low bit depths and
    // transparency chunks are expanded, 16-bit samples cut to 8, grey copied to three channels,
    // and an opaque alpha byte added where there is none.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must follow the transforms and precede the row size check, because it recomputes the row
    // layout they produce. Anything other than four bytes per pixel would not fit the buffer sized
    // below.
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(*pnL) * 4) return false;
    pRgba->resize(size_t(*pnL) * 4 * *pnH);
    pLignes->resize(*pnH);
    // The row pointers aim into pRgba, so that vector must not be resized between here and the end
    // of the read.
    for (png_uint_32 y = 0; y < *pnH; ++y) (*pLignes)[y] = pRgba->data() + size_t(y) * *pnL * 4;
    png_read_image(png, pLignes->data());
    return true;
}

// Holds all the state libjpeg points at. d keeps pointers to err and progres inside the same
// object, so it must stay at one address; bDecodeJPEG keeps it on the heap for the whole decode.
struct stJPEG {
    jpeg_decompress_struct d;
    stERREURJPEG err;
    jpeg_progress_mgr progres;
};

bool bLitJPEG(stJPEG* j, const uint8_t* p, size_t n, stPIXELS* px, std::vector<uint8_t>* pLigne) {
    // Set before jpeg_create_decompress, since that call can already report an error through saut.
    if (setjmp(j->err.saut)) return false;
    jpeg_create_decompress(&j->d);
    // Set after creation, because jpeg_create_decompress zeroes the structure apart from a few
    // fields such as err.
    j->progres.progress_monitor = vProgresJPEG;
    j->d.progress = &j->progres;
    j->d.mem->max_memory_to_use = 256L * 1024 * 1024;
    jpeg_mem_src(&j->d, p, static_cast<unsigned long>(n));
    if (jpeg_read_header(&j->d, TRUE) != JPEG_HEADER_OK || !bTailleAdmise(j->d.image_width, j->d.image_height))
        return false;
    // libjpeg turns YCCK into CMYK but does not turn CMYK into RGB, so these files are read as
    // four channels and converted in the loop below. Other files are requested as RGB.
    bool bCMJN = j->d.jpeg_color_space == JCS_CMYK || j->d.jpeg_color_space == JCS_YCCK;
    j->d.out_color_space = bCMJN ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&j->d);
    const int nComposantes = j->d.output_components;
    if ((nComposantes != 3 && nComposantes != 4) || !bAlloue(*px, int(j->d.output_width), int(j->d.output_height)))
        return false;
    pLigne->resize(size_t(j->d.output_width) * size_t(nComposantes));
    // Adobe files store CMYK inverted.
    const bool bInverse = bCMJN && j->d.saw_Adobe_marker;
    while (j->d.output_scanline < j->d.output_height) {
        JSAMPROW pL = pLigne->data();
        // Read before jpeg_read_scanlines, which advances output_scanline.
        size_t y = j->d.output_scanline;
        if (jpeg_read_scanlines(&j->d, &pL, 1) != 1) break;
        uint32_t* pDest = px->pixels.data() + y * size_t(px->nLargeur);
        for (int x = 0; x < px->nLargeur; ++x) {
            const uint8_t* q = pLigne->data() + size_t(x) * nComposantes;
            if (nComposantes == 3) {
                pDest[x] = nPremultiplie(q[0], q[1], q[2], 255);
            } else {
                uint32_t c = q[0], m = q[1], jj = q[2], k = q[3];
                // After this step the four values measure light rather than ink, so a colour is
                // its channel scaled by k: c = 255 with k = 128 gives red 255 * 128 / 255 = 128.
                if (!bInverse) {
                    c = 255 - c;
                    m = 255 - m;
                    jj = 255 - jj;
                    k = 255 - k;
                }
                pDest[x] = nPremultiplie(c * k / 255, m * k / 255, jj * k / 255, 255);
            }
        }
    }
    jpeg_finish_decompress(&j->d);
    return true;
}

} // namespace

bool bDecodePNG(const uint8_t* p, size_t n, stPIXELS& px) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, vErreurPNG, vAvisPNG);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    stLECTUREPNG l{p, n, 0};
    // The vectors belong to this function and not to bLitPNG, so a longjmp skips no destructor and
    // they are released normally on failure.
    std::vector<png_bytep> lignes;
    std::vector<uint8_t> rgba;
    png_uint_32 nL = 0, nH = 0;
    bool bOk = bLitPNG(png, info, &l, &rgba, &lignes, &nL, &nH);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!bOk || !bAlloue(px, int(nL), int(nH))) return false;
    for (size_t i = 0; i < px.pixels.size(); ++i) {
        const uint8_t* q = rgba.data() + i * 4;
        px.pixels[i] = nPremultiplie(q[0], q[1], q[2], q[3]);
    }
    return true;
}

bool bDecodeJPEG(const uint8_t* p, size_t n, stPIXELS& px) {
    auto j = std::make_unique<stJPEG>();
    // Zeroed so that jpeg_destroy_decompress below has nothing to free if creation fails before
    // the memory manager is set up.
    std::memset(&j->d, 0, sizeof j->d);
    // jpeg_std_error fills the whole table of handlers, so the three replacements must come after
    // it.
    j->d.err = jpeg_std_error(&j->err.mgr);
    j->err.mgr.error_exit = vErreurJPEG;
    j->err.mgr.output_message = vMessageJPEG;
    j->err.mgr.emit_message = vAvisJPEG;
    std::vector<uint8_t> ligne;
    bool bOk = bLitJPEG(j.get(), p, n, &px, &ligne);
    jpeg_destroy_decompress(&j->d);
    return bOk;
}

// BMP file (14-byte file header first) or a bare DIB: core, info and later headers; 1, 4, 8
// bits with a palette, 16 and 32 with masks or the defaults, 24; uncompressed, bit fields or
// run lengths (RLE4, RLE8); bottom-up or top-down.
bool bDecodeBMP(const uint8_t* p, size_t n, stPIXELS& px, bool bFichier) {
    // Header offsets are taken from h, past the file header if there is one, while the table and
    // pixel positions computed later count from p.
    size_t nBase = bFichier ? 14 : 0;
    if (n < nBase + 12) return false;
    const uint8_t* h = p + nBase;
    const uint32_t nEntete = nLit32(h);
    if (nEntete != 12 && (nEntete < 40 || nEntete > 124)) return false;
    if (uint64_t(nBase) + nEntete > n) return false;
    int64_t nL = 0, nH = 0;
    uint32_t nBits = 0, nCompression = 0, nCouleurs = 0;
    // The 12-byte header has 16-bit sizes and no compression or colour count. Those stay 0, which
    // reads below as uncompressed with a full palette.
    bool bCore = nEntete == 12;
    if (bCore) {
        nL = nLit16(h + 4);
        nH = int16_t(nLit16(h + 6));
        nBits = nLit16(h + 10);
    } else {
        nL = nLit32s(h + 4);
        nH = nLit32s(h + 8);
        nBits = nLit16(h + 14);
        nCompression = nLit32(h + 16);
        nCouleurs = nLit32(h + 32);
    }
    const bool bDescendant = nH < 0;
    // A negative height marks rows stored top-down. In 64 bits even -2147483648 can be negated
    // without overflow.
    if (bDescendant) nH = -nH;
    if (!bTailleAdmise(nL, nH)) return false;
    // Masks: in the header from 52 bytes on, else after a 40-byte header for bit fields.
    uint32_t aMasques[4] = {0, 0, 0, 0};
    size_t nApresEntete = nBase + nEntete;
    const bool bChamps = nCompression == 3 || nCompression == 6;
    if (bChamps) {
        int nMasques = nCompression == 6 ? 4 : 3;
        if (nEntete >= 52) {
            for (int i = 0; i < 3; ++i) aMasques[i] = nLit32(h + 40 + 4 * i);
            // Headers of 52 to 55 bytes have no alpha mask; it stays 0 and the picture is treated
            // as opaque.
            if (nEntete >= 56) aMasques[3] = nLit32(h + 52);
        } else {
            if (uint64_t(nApresEntete) + 4 * nMasques > n) return false;
            for (int i = 0; i < nMasques; ++i) aMasques[i] = nLit32(p + nApresEntete + 4 * i);
            nApresEntete += 4 * size_t(nMasques);
        }
    } else if (nCompression != 0 && nCompression != 1 && nCompression != 2) {
        return false; // JPEG or PNG inside, or unknown
    }
    if (nCompression == 1 && nBits != 8) return false;
    if (nCompression == 2 && nBits != 4) return false;
    if (bChamps && nBits != 16 && nBits != 32) return false;
    if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 16 && nBits != 24 && nBits != 32) return false;
    if ((nCompression == 1 || nCompression == 2) && bDescendant) return false;

    // Palette.
    uint32_t aPalette[256];
    std::memset(aPalette, 0, sizeof aPalette);
    size_t nPalette = 0;
    if (nBits <= 8) {
        nPalette = nCouleurs == 0 ? (size_t(1) << nBits) : nCouleurs;
        // Caps the count at what the depth can index, 16 entries for 4 bits, so the loop below
        // cannot run past aPalette.
        if (nPalette > (size_t(1) << nBits)) nPalette = size_t(1) << nBits;
        const size_t nTailleEntree = bCore ? 3 : 4;
        if (uint64_t(nApresEntete) + uint64_t(nPalette) * nTailleEntree > n) return false;
        for (size_t i = 0; i < nPalette; ++i) {
            const uint8_t* q = p + nApresEntete + i * nTailleEntree;
            // Entries are stored blue, green, red. The fourth byte of the longer entries is
            // ignored and each colour is made opaque.
            aPalette[i] = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
        }
        nApresEntete += nPalette * nTailleEntree;
    } else if (!bCore && nCouleurs > 0 && nCouleurs <= 256 && !bChamps) {
        // A palette may precede true-colour pixels; it is skipped when present.
        if (uint64_t(nApresEntete) + uint64_t(nCouleurs) * 4 <= n) nApresEntete += size_t(nCouleurs) * 4;
    }
    // Pixels: the file header's offset when it is sound, else right after the tables.
    size_t nDonnees = nApresEntete;
    if (bFichier) {
        uint32_t nDecalage = nLit32(p + 10);
        // An offset pointing into the headers or past the data is ignored. With a 40-byte header,
        // anything below 14 + 40 = 54 falls back to the position after the tables.
        if (nDecalage >= nBase + nEntete && nDecalage < n) nDonnees = nDecalage;
    }
    if (nDonnees > n) return false;
    const uint8_t* pPix = p + nDonnees;
    const size_t nReste = n - nDonnees;

    if (!bAlloue(px, int(nL), int(nH))) return false;
    // Takes rows in stored order and flips them for bottom-up pictures: with nH = 10, stored row 0
    // lands on row 9. The bounds test matters for run lengths, where x and y come from the data.
    auto vPose = [&](int64_t x, int64_t yFichier, uint32_t argb) {
        int64_t y = bDescendant ? yFichier : nH - 1 - yFichier;
        if (x < 0 || x >= nL || y < 0 || y >= nH) return;
        px.pixels[size_t(y) * size_t(nL) + size_t(x)] = argb;
    };

    if (nCompression == 1 || nCompression == 2) {
        // Run lengths: bounded by the data; positions outside the picture are dropped.
        size_t i = 0;
        int64_t x = 0, y = 0;
        const bool b4 = nCompression == 2;
        while (i + 1 < nReste && y < nH) {
            uint32_t a = pPix[i], b = pPix[i + 1];
            i += 2;
            // An encoded run: a pixels from one byte b. RLE4 alternates its two halves, so a = 5
            // with b = 0x12 gives indices 1, 2, 1, 2, 1. An index beyond the palette is drawn
            // opaque black.
            if (a > 0) {
                for (uint32_t k = 0; k < a; ++k, ++x) {
                    uint32_t nIndex = b4 ? ((k & 1) ? (b & 0x0F) : (b >> 4)) : b;
                    vPose(x, y, nIndex < nPalette ? aPalette[nIndex] : 0xFF000000u);
                }
            } else if (b == 0) {
                x = 0;
                ++y;
            } else if (b == 1) {
                break;
            } else if (b == 2) {
                // A move needs two more bytes. The pixels it jumps over are not written and stay
                // transparent.
                if (i + 1 >= nReste) break;
                x += pPix[i];
                y += pPix[i + 1];
                i += 2;
            } else {
                // A literal run of b pixels, padded to an even number of bytes. In RLE8, b = 3
                // reads 3 bytes and advances 4; in RLE4 it reads 2 and advances 2.
                size_t nOctets = b4 ? (size_t(b) + 1) / 2 : size_t(b);
                if (i + nOctets > nReste) break;
                for (uint32_t k = 0; k < b; ++k, ++x) {
                    uint32_t nIndex = b4 ? ((k & 1) ? (pPix[i + k / 2] & 0x0F) : (pPix[i + k / 2] >> 4)) : pPix[i + k];
                    vPose(x, y, nIndex < nPalette ? aPalette[nIndex] : 0xFF000000u);
                }
                i += (nOctets + 1) & ~size_t(1);
            }
        }
        // A stream that stops early still succeeds and keeps what was drawn.
        return true;
    }

    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, and (72 + 31) /
    // 32 * 4 gives 12.
    const uint64_t nLigne = ((uint64_t(nL) * nBits + 31) / 32) * 4;
    // Pictures cut short keep the rows that are there (the rest stays transparent), as long as
    // one row is complete.
    if (nLigne == 0 || nReste < nLigne) return false;
    const uint64_t nLignes = std::min<uint64_t>(uint64_t(nH), nReste / nLigne);
    // Masks of 16 and 32 bits; the defaults are 5-5-5 and 8-8-8.
    if (!bChamps) {
        if (nBits == 16) {
            aMasques[0] = 0x7C00;
            aMasques[1] = 0x03E0;
            aMasques[2] = 0x001F;
        } else if (nBits == 32) {
            aMasques[0] = 0x00FF0000;
            aMasques[1] = 0x0000FF00;
            aMasques[2] = 0x000000FF;
        }
    }
    // Extracts the bits under mask m and scales them to 0..255 with rounding. For a 5-bit mask, 16
    // gives (16 * 255 + 15) / 31 = 132 and 31 gives 255. The zero test is required: with no bit
    // set, the shift loop would find nothing to stop on and the division would be by zero.
    auto nCanal = [](uint32_t v, uint32_t m) -> uint32_t {
        if (m == 0) return 0;
        int nDec = 0;
        while (!((m >> nDec) & 1)) ++nDec;
        uint32_t mm = m >> nDec;
        uint64_t vv = (v & m) >> nDec;
        return uint32_t((vv * 255 + mm / 2) / mm);
    };
    // The default masks leave the alpha one at 0, so the fourth byte of plain 32-bit pixels is
    // ignored and they come out opaque.
    const bool bAlpha = aMasques[3] != 0;
    for (uint64_t yf = 0; yf < nLignes; ++yf) {
        const uint8_t* r = pPix + yf * nLigne;
        for (int64_t x = 0; x < nL; ++x) {
            uint32_t argb = 0xFF000000u;
            switch (nBits) {
            case 1:
            case 4:
            case 8: {
                uint64_t nBit = uint64_t(x) * nBits;
                uint32_t octet = r[nBit / 8];
                // The leftmost pixel sits in the high bits. With 4 bits, x = 2 starts at bit 8 and
                // shifts byte 1 right by 4, while x = 3 starts at bit 12 and shifts it by 0.
                uint32_t nIndex = (octet >> (8 - nBits - (nBit % 8))) & ((1u << nBits) - 1);
                argb = nIndex < nPalette ? aPalette[nIndex] : 0xFF000000u;
                break;
            }
            case 24: {
                const uint8_t* q = r + x * 3;
                argb = 0xFF000000u | (uint32_t(q[2]) << 16) | (uint32_t(q[1]) << 8) | q[0];
                break;
            }
            default: {
                uint32_t v = nBits == 16 ? nLit16(r + x * 2) : nLit32(r + x * 4);
                uint32_t a = bAlpha ? nCanal(v, aMasques[3]) : 255;
                argb = nPremultiplie(nCanal(v, aMasques[0]), nCanal(v, aMasques[1]), nCanal(v, aMasques[2]), a);
                break;
            }
            }
            vPose(x, int64_t(yf), argb);
        }
    }
    return true;
}

namespace {

void vEcritPNG(png_structp png, png_bytep p, png_size_t n) {
    auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    v->insert(v->end(), p, p + n);
}
// Nothing to flush for a vector, but a function must be given: with a null one libpng falls back
// to its own, which expects a FILE.
void vVidePNG(png_structp) {}

// The jump point has no object of its own; the rows are laid out before it.
bool bEcritLignes(png_structp png, png_infop info, std::vector<uint8_t>* pSortie, int nL, int nH, png_bytep* pLignes) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, pSortie, vEcritPNG, vVidePNG);
    png_set_IHDR(png, info, png_uint_32(nL), png_uint_32(nH), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, pLignes);
    png_write_end(png, nullptr);
    return true;
}

bool bEncodeRGBA(int nL, int nH, const std::vector<uint8_t>& rgba, std::vector<uint8_t>& sortie) {
    sortie.clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, vErreurPNG, vAvisPNG);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    std::vector<png_bytep> lignes(static_cast<size_t>(nH));
    // libpng wants non-const row pointers but only reads them when writing. rgba must hold nL * nH
    // * 4 bytes.
    for (int y = 0; y < nH; ++y) lignes[size_t(y)] = const_cast<png_bytep>(rgba.data() + size_t(y) * nL * 4);
    bool bOk = bEcritLignes(png, info, &sortie, nL, nH, lignes.data());
    png_destroy_write_struct(&png, &info);
    // An error may come after some chunks have been appended, so the partial output is dropped.
    if (!bOk) sortie.clear();
    return bOk;
}

// Premultiplied ARGB to straight RGBA bytes.
void vVersRGBA(const uint32_t* pSource, size_t nPas, int nL, int nH, std::vector<uint8_t>& rgba) {
    rgba.resize(size_t(nL) * nH * 4);
    for (int y = 0; y < nH; ++y) {
        // nPas is in bytes and may exceed nL * 4, hence the step through a byte pointer.
        const uint32_t* l = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(pSource) + y * nPas);
        for (int x = 0; x < nL; ++x) {
            uint32_t v = l[x], a = v >> 24;
            uint8_t* q = rgba.data() + (size_t(y) * nL + x) * 4;
            uint32_t r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
            // Alpha 0 would divide by zero and 255 needs no change. Otherwise the colour is
            // divided back: 100 at alpha 128 gives (25500 + 64) / 128 = 199. The cap at 255 covers
            // a channel larger than its alpha.
            if (a != 0 && a != 255) {
                r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
            }
            q[0] = uint8_t(r);
            q[1] = uint8_t(g);
            q[2] = uint8_t(b);
            q[3] = uint8_t(a);
        }
    }
}

} // namespace

bool bEncodePNG(const stPIXELS& px, std::vector<uint8_t>& sortie) {
    if (px.pixels.empty()) return false;
    std::vector<uint8_t> rgba;
    vVersRGBA(px.pixels.data(), size_t(px.nLargeur) * 4, px.nLargeur, px.nHauteur, rgba);
    return bEncodeRGBA(px.nLargeur, px.nHauteur, rgba, sortie);
}

bool bEcritPNG(cairo_surface_t* pSurface, std::vector<uint8_t>& sortie) {
    if (!pSurface || cairo_surface_get_type(pSurface) != CAIRO_SURFACE_TYPE_IMAGE) return false;
    // Makes cairo finish pending drawing so that the memory read below is up to date.
    cairo_surface_flush(pSurface);
    int nL = cairo_image_surface_get_width(pSurface), nH = cairo_image_surface_get_height(pSurface);
    const bool bOpaque = cairo_image_surface_get_format(pSurface) == CAIRO_FORMAT_RGB24;
    std::vector<uint8_t> rgba;
    vVersRGBA(reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(pSurface)),
              size_t(cairo_image_surface_get_stride(pSurface)), nL, nH, rgba);
    if (bOpaque)
        for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return bEncodeRGBA(nL, nH, rgba, sortie);
}

bool bEncodeBMP(const stPIXELS& px, std::vector<uint8_t>& sortie) {
    if (px.pixels.empty()) return false;
    const uint64_t nLigne = ((uint64_t(px.nLargeur) * 24 + 31) / 32) * 4;
    const uint64_t nImage = nLigne * uint64_t(px.nHauteur);
    const uint64_t nTotal = 14 + 40 + nImage;
    // Checked before allocating; it also keeps the sizes within the 32-bit header fields they are
    // written to.
    if (nTotal > 0x7FFFFFFF) return false;
    // The zero fill already sets the row padding and the header fields not written below,
    // including compression, where 0 means uncompressed.
    sortie.assign(size_t(nTotal), 0);
    uint8_t* q = sortie.data();
    auto vEcrit16 = [](uint8_t* d, uint32_t v) {
        d[0] = uint8_t(v);
        d[1] = uint8_t(v >> 8);
    };
    auto vEcrit32 = [](uint8_t* d, uint32_t v) {
        for (int i = 0; i < 4; ++i) d[i] = uint8_t(v >> (8 * i));
    };
    q[0] = 'B';
    q[1] = 'M';
    vEcrit32(q + 2, uint32_t(nTotal));
    // Pixel offset: 14 bytes of file header plus 40 of info header.
    vEcrit32(q + 10, 54);
    vEcrit32(q + 14, 40);
    vEcrit32(q + 18, uint32_t(px.nLargeur));
    vEcrit32(q + 22, uint32_t(px.nHauteur));
    vEcrit16(q + 26, 1);
    vEcrit16(q + 28, 24);
    vEcrit32(q + 34, uint32_t(nImage));
    // Bottom-up rows, composited over white.
    for (int y = 0; y < px.nHauteur; ++y) {
        const uint32_t* l = px.pixels.data() + size_t(px.nHauteur - 1 - y) * px.nLargeur;
        uint8_t* d = q + 54 + uint64_t(y) * nLigne;
        for (int x = 0; x < px.nLargeur; ++x) {
            // The colours are premultiplied, so white adds just 255 - a to each channel.
            // Half-transparent black, 0x80000000, has a = 128 and becomes grey 127. The sum stays
            // within a byte as long as no channel exceeds its alpha.
            uint32_t v = l[x], a = v >> 24, fond = 255 - a;
            d[x * 3 + 0] = uint8_t((v & 0xFF) + fond);
            d[x * 3 + 1] = uint8_t(((v >> 8) & 0xFF) + fond);
            d[x * 3 + 2] = uint8_t(((v >> 16) & 0xFF) + fond);
        }
    }
    return true;
}

// The surface uses the memory of px without copying it: px must outlive it and its vector must not
// be resized meanwhile. Drawing on the surface would change px despite the const. The caller
// destroys the surface; null comes back only for an empty picture, as cairo reports its own
// failures through the surface status.
cairo_surface_t* pSurfacePixels(const stPIXELS& px) {
    if (px.pixels.empty()) return nullptr;
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(px.pixels.data())), CAIRO_FORMAT_ARGB32, px.nLargeur,
        px.nHauteur, px.nLargeur * 4);
}

} // namespace qxpnt
