// The module's control-word table: a word's id is its 0-based row, and ids double as
// destination codes in the group state (rtf/traitertf.h). Consumers look words up here; the
// defaults stand for a word written without its parameter. The table of table, cell and
// border words is separate.
#pragma once

#include "foundation/types.h"

// Turns a control word into a number, and that number into a fallback parameter, using
// compile-time data alone. The name scan returns a row index, and the same index read back into
// the array gives the row's default. A row does not store its own id, so the enum values, the
// order of the rows and the row count must change together; the assertions at the end stop the
// build when the rows they sample drift apart. Nothing here is modified at run time, so lookups
// need no set-up and can run in any order.
struct stMOTCLERTF {
    char szNom[36]; // NUL-padded
    LONG nDefaut;
};
// 36 name bytes plus a 4-byte LONG leave no padding. A longer name buffer or a wider LONG fails
// here.
static_assert(sizeof(stMOTCLERTF) == 40);

// Bounds both the name scan and the id range check, so a new word needs this count, an enum value
// and a table row changed together.
constexpr int kNombreMotsCleRTF = 97;

// Word ids (rows of gstMotCleRTF).
enum eMOTCLERTF : int {
    kMotCle_rtf = 0,
    kMotCle_colortbl = 1,
    kMotCle_red = 2,
    kMotCle_green = 3,
    kMotCle_blue = 4,
    kMotCle_fonttbl = 5,
    kMotCle_f = 6,
    kMotCle_fcharset = 7,
    kMotCle_fprq = 8,
    kMotCle_fswiss = 9,
    kMotCle_froman = 10,
    kMotCle_fmodern = 11,
    kMotCle_fnil = 12,
    kMotCle_fscript = 13,
    kMotCle_fdecor = 14,
    kMotCle_ftech = 15,
    kMotCle_fbidi = 16,
    kMotCle_b = 17,
    kMotCle_i = 18,
    kMotCle_ul = 19,
    kMotCle_uld = 20,
    kMotCle_uldash = 21,
    kMotCle_uldashd = 22,
    kMotCle_uldashdd = 23,
    kMotCle_uldb = 24,
    kMotCle_ulhwave = 25,
    kMotCle_ulldash = 26,
    kMotCle_ulth = 27,
    kMotCle_ulthd = 28,
    kMotCle_ullthdash = 29,
    kMotCle_ullthdashd = 30,
    kMotCle_ullthdashdd = 31,
    kMotCle_ulthldash = 32,
    kMotCle_ululdbwave = 33,
    kMotCle_ulw = 34,
    kMotCle_ulwave = 35,
    kMotCle_ulnone = 36,
    kMotCle_cf = 37,
    kMotCle_qc = 38,
    kMotCle_qj = 39,
    kMotCle_ql = 40,
    kMotCle_qr = 41,
    kMotCle_fs = 42,
    kMotCle_plain = 43,
    kMotCle_super = 44,
    kMotCle_sub = 45,
    kMotCle_nosupersub = 46,
    kMotCle_tab = 47,
    kMotCle_emdash = 48,
    kMotCle_endash = 49,
    kMotCle_par = 50,
    kMotCle_pard = 51,
    kMotCle_page = 52,
    kMotCle_rquote = 53,
    kMotCle_pntext = 54,
    kMotCle_fi = 55,
    kMotCle_ri = 56,
    kMotCle_li = 57,
    kMotCle_generator = 58,
    kMotCle_sb = 59,
    kMotCle_sa = 60,
    kMotCle_tx = 61,
    kMotCle_deftab = 62,
    kMotCle_sl = 63,
    kMotCle_slmult = 64,
    // The rows behind this id and the next two have an underscore at both ends of the name, so
    // looking up "sub" gives 45 and "_sub_" gives 65.
    kMotCle_sub_ = 65,
    kMotCle_super_ = 66,
    kMotCle_nosupersub_ = 67,
    kMotCle_line = 68,
    // The row's text is a lone asterisk, which cannot appear in an identifier.
    kMotCle_etoile = 69,
    kMotCle_nowidctlpar = 70,
    kMotCle_widctlpar = 71,
    kMotCle_lang = 72,
    kMotCle_rtlch = 73,
    kMotCle_ltrch = 74,
    kMotCle_ansicpg = 75,
    kMotCle_uc = 76,
    kMotCle_u = 77,
    kMotCle_strike = 78,
    kMotCle_highlight = 79,
    kMotCle_field = 80,
    kMotCle_fldinst = 81,
    kMotCle_fldrslt = 82,
    kMotCle_pict = 83,
    kMotCle_tqdec = 84,
    kMotCle_cbpat = 85,
    kMotCle_pn = 86,
    // The names cell and row also exist in the table handler's table, with ids 14 and 5 instead of
    // 87 and 88. An id means nothing without knowing which table it came from.
    kMotCle_cell = 87,
    kMotCle_row = 88,
    kMotCle_paperh = 89,
    kMotCle_paperw = 90,
    kMotCle_margl = 91,
    kMotCle_margr = 92,
    kMotCle_margt = 93,
    kMotCle_margb = 94,
    kMotCle_bkmkstart = 95,
    kMotCle_bkmkend = 96,
};

// Position is what gives a row its id: a row inserted in the middle shifts the ids after it, and
// the numbers at the line ends are plain comments that the compiler does not check. Toggles such
// as b, i and strike default to 1, so a bare b reads as switched on, while a bare deftab reads as
// 720.
inline constexpr stMOTCLERTF gstMotCleRTF[] = {
    {"rtf", 1}, // 0
    {"colortbl", 0}, // 1
    {"red", 0}, // 2
    {"green", 0}, // 3
    {"blue", 0}, // 4
    {"fonttbl", 0}, // 5
    {"f", 0}, // 6
    {"fcharset", 0}, // 7
    {"fprq", 0}, // 8
    {"fswiss", 0}, // 9
    {"froman", 0}, // 10
    {"fmodern", 0}, // 11
    {"fnil", 0}, // 12
    {"fscript", 0}, // 13
    {"fdecor", 0}, // 14
    {"ftech", 0}, // 15
    {"fbidi", 0}, // 16
    {"b", 1}, // 17
    {"i", 1}, // 18
    {"ul", 1}, // 19
    {"uld", 1}, // 20
    {"uldash", 1}, // 21
    {"uldashd", 1}, // 22
    {"uldashdd", 1}, // 23
    {"uldb", 1}, // 24
    {"ulhwave", 1}, // 25
    {"ulldash", 1}, // 26
    {"ulth", 1}, // 27
    {"ulthd", 1}, // 28
    {"ullthdash", 1}, // 29
    {"ullthdashd", 1}, // 30
    {"ullthdashdd", 1}, // 31
    {"ulthldash", 1}, // 32
    {"ululdbwave", 1}, // 33
    {"ulw", 1}, // 34
    {"ulwave", 1}, // 35
    {"ulnone", 1}, // 36
    {"cf", 0}, // 37
    {"qc", 0}, // 38
    {"qj", 0}, // 39
    {"ql", 0}, // 40
    {"qr", 0}, // 41
    {"fs", 0}, // 42
    {"plain", 0}, // 43
    {"super", 0}, // 44
    {"sub", 0}, // 45
    {"nosupersub", 0}, // 46
    {"tab", 0}, // 47
    {"emdash", 0}, // 48
    {"endash", 0}, // 49
    {"par", 0}, // 50
    {"pard", 0}, // 51
    {"page", 0}, // 52
    {"rquote", 0}, // 53
    {"pntext", 0}, // 54
    {"fi", 0}, // 55
    {"ri", 0}, // 56
    {"li", 0}, // 57
    {"generator", 0}, // 58
    {"sb", 0}, // 59
    {"sa", 0}, // 60
    {"tx", 0}, // 61
    {"deftab", 720}, // 62
    {"sl", 0}, // 63
    {"slmult", 0}, // 64
    {"_sub_", 0}, // 65
    {"_super_", 0}, // 66
    {"_nosupersub_", 0}, // 67
    {"line", 0}, // 68
    {"*", 0}, // 69
    {"nowidctlpar", 0}, // 70
    {"widctlpar", 0}, // 71
    {"lang", 0}, // 72
    {"rtlch", 0}, // 73
    {"ltrch", 0}, // 74
    {"ansicpg", 0}, // 75
    {"uc", 0}, // 76
    {"u", 0}, // 77
    {"strike", 1}, // 78
    {"highlight", 0}, // 79
    {"field", 0}, // 80
    {"fldinst", 0}, // 81
    {"fldrslt", 0}, // 82
    {"pict", 0}, // 83
    {"tqdec", 0}, // 84
    {"cbpat", 0}, // 85
    {"pn", 0}, // 86
    {"cell", 0}, // 87
    {"row", 0}, // 88
    {"paperh", 15840}, // 89
    {"paperw", 12240}, // 90
    {"margl", 1800}, // 91
    {"margr", 1800}, // 92
    {"margt", 1440}, // 93
    {"margb", 144}, // 94
    {"bkmkstart", 0}, // 95
    {"bkmkend", 0}, // 96
};

// Id of a word by exact, case-sensitive name, first row first; -1 when absent or null.
constexpr int nIdMotCleRTF(const char* pszMot) {
    if (pszMot == nullptr) return -1;
    for (int i = 0; i < kNombreMotsCleRTF; i++) {
        const char* p = gstMotCleRTF[i].szNom;
        const char* q = pszMot;
        // Stops at the end of the table name or at the first difference. The table name's NUL ends
        // the loop, so neither string is read past its terminator.
        while (*p != 0 && *p == *q) {
            p++;
            q++;
        }
        // The two characters are equal here only when both are the NUL, which rules out prefixes:
        // "u" against "ul" stops on NUL and 'l', and "uld" against "ul" stops on 'd' and NUL.
        if (*p == *q) return i;
    }
    return -1;
}

// The row's default parameter, 0 for an id outside the table.
constexpr LONG nDefautMotCleRTF(int nId) {
    // The -1 of a failed name lookup can be passed straight in and gives 0. That 0 looks the same
    // as a real default of 0, so it does not tell whether the word exists.
    return nId >= 0 && nId < kNombreMotsCleRTF ? gstMotCleRTF[nId].nDefaut : 0;
}

namespace motclertf_detail {
// Goes through the scan, so it also fails when an earlier row already has the same name.
constexpr bool bNom(int nId, const char* psz) { return nIdMotCleRTF(psz) == nId; }
} // namespace motclertf_detail

// The array takes its size from its initialiser. With too few rows the scan would run past the
// end, and with too many the last ones would never be found.
static_assert(sizeof(gstMotCleRTF) / sizeof(gstMotCleRTF[0]) == kNombreMotsCleRTF);
// Rows that other parts of the module name by number, and rows spread over the table so
// that a word added or dropped anywhere shows.
static_assert(motclertf_detail::bNom(0, "rtf") && motclertf_detail::bNom(1, "colortbl"));
static_assert(motclertf_detail::bNom(5, "fonttbl") && motclertf_detail::bNom(17, "b"));
static_assert(motclertf_detail::bNom(19, "ul") && motclertf_detail::bNom(36, "ulnone"));
static_assert(motclertf_detail::bNom(42, "fs") && motclertf_detail::bNom(47, "tab"));
static_assert(motclertf_detail::bNom(48, "emdash") && motclertf_detail::bNom(49, "endash"));
static_assert(motclertf_detail::bNom(50, "par") && motclertf_detail::bNom(51, "pard"));
static_assert(motclertf_detail::bNom(53, "rquote") && motclertf_detail::bNom(62, "deftab"));
static_assert(motclertf_detail::bNom(68, "line") && motclertf_detail::bNom(69, "*"));
static_assert(motclertf_detail::bNom(77, "u") && motclertf_detail::bNom(83, "pict"));
static_assert(motclertf_detail::bNom(88, "row") && motclertf_detail::bNom(94, "margb"));
static_assert(motclertf_detail::bNom(95, "bkmkstart") && motclertf_detail::bNom(96, "bkmkend"));
// The name checks above compare with plain numbers; this one ties enum constants to the same rows.
static_assert(kMotCle_pict == 83 && kMotCle_bkmkend == 96 && kMotCle_etoile == 69);
static_assert(nDefautMotCleRTF(kMotCle_margb) == 144 && nDefautMotCleRTF(kMotCle_deftab) == 720);
static_assert(nDefautMotCleRTF(kMotCle_ulnone) == 1 && nDefautMotCleRTF(kMotCle_cf) == 0);
// Covers a wrong case, an absent word that begins like the row "b", and the empty string, which
// equals no row's name.
static_assert(nIdMotCleRTF("Pict") == -1 && nIdMotCleRTF("bin") == -1 && nIdMotCleRTF("") == -1);
