// The table handler's control-word table: table, row, cell and border words. A word's id is
// its 1-based row; its kind says which part of a table it defines. The module's other words
// are in rtf/motclertf.h.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>

#include "foundation/types.h"

// Resolves a table word to its full row, so one lookup gives both the id to switch on and the kind
// that tells which part of the table it affects. The rows stay in id order, and a separate array
// of row numbers, sorted by name while compiling, lets a binary search find them. The search is
// correct only if that sorted array and the comparison function agree, so both use the same one.
// The assertions then prove that names are distinct, that ids match positions and that the kinds
// have the expected counts, so a bad edit to the table fails the build.
struct stMOTCLETABLEAURTF {
    char szNom[36]; // NUL-padded
    LONG nDefaut;   // 0 in every row
    LONG nId;       // the 1-based row
    LONG nGenre;    // kGenre*RTF
};
// 36 name bytes and three 4-byte LONGs, with no padding between them.
static_assert(sizeof(stMOTCLETABLEAURTF) == 48);

// Sizes the sorted index and bounds the search as well as describing the table. Row numbers are
// kept in a BYTE, so the table cannot grow past 256 rows without widening that type.
constexpr int kNombreMotsCleTableauRTF = 200;

// Kinds of the table words.
constexpr LONG kGenreLigneRTF = 0;   // row words
// The kind is a column of the table and cannot be worked out from the spelling: cellx has this
// kind, but nestcell is a row word and cell is a table word.
constexpr LONG kGenreCelluleRTF = 1; // cell words: they start a cell definition
// Names containing brdr are not all of this kind. The words that pick a side, such as clbrdrt and
// trbrdrt, are cell and row words; those that describe the line itself, such as brdrs and brdrw,
// are border words, and so is brsp.
constexpr LONG kGenreBordureRTF = 2; // border words: they act on the border being defined
// The word row is not in this group: it has the row kind, although it closes a row much as cell
// closes a cell.
constexpr LONG kGenreTableauRTF = 3; // intbl and cell

// Word ids (1-based rows of gstMotCleTableauRTF).
enum eMOTCLETABLEAURTF : int {
    // Ids start at 1, so the row of an id is at index id - 1, and neither 0 nor the -1 of a failed
    // lookup is ever a valid id.
    kMotTab_intbl = 1,
    kMotTab_trowd = 2,
    kMotTab_irow = 3,
    kMotTab_irowband = 4,
    // Known to the general word table too, with id 88 there.
    kMotTab_row = 5,
    kMotTab_lastrow = 6,
    kMotTab_tcelld = 7,
    kMotTab_nestcell = 8,
    kMotTab_nestrow = 9,
    kMotTab_nesttableprops = 10,
    kMotTab_nonesttables = 11,
    kMotTab_trgaph = 12,
    kMotTab_cellx = 13,
    // Known to the general word table too, with id 87 there.
    kMotTab_cell = 14,
    kMotTab_clmgf = 15,
    kMotTab_clmrg = 16,
    kMotTab_clvmgf = 17,
    kMotTab_clvmrg = 18,
    kMotTab_trauth = 19,
    kMotTab_trdate = 20,
    kMotTab_tbllkborder = 21,
    kMotTab_tbllkshading = 22,
    kMotTab_tbllkfont = 23,
    kMotTab_tbllkcolor = 24,
    kMotTab_tbllkbestfit = 25,
    kMotTab_tbllkhdrrows = 26,
    kMotTab_tbllklastrow = 27,
    kMotTab_tbllkhdrcols = 28,
    kMotTab_tbllklastcol = 29,
    kMotTab_taprtl = 30,
    kMotTab_trautofit = 31,
    kMotTab_trhdr = 32,
    kMotTab_trkeep = 33,
    kMotTab_trkeepfollow = 34,
    kMotTab_trleft = 35,
    kMotTab_trqc = 36,
    kMotTab_trql = 37,
    kMotTab_trqr = 38,
    kMotTab_trrh = 39,
    kMotTab_trpaddb = 40,
    kMotTab_trpaddl = 41,
    kMotTab_trpaddr = 42,
    kMotTab_trpaddt = 43,
    kMotTab_trpaddfb = 44,
    kMotTab_trpaddfl = 45,
    kMotTab_trpaddfr = 46,
    kMotTab_trpaddft = 47,
    kMotTab_trspdl = 48,
    kMotTab_trspdt = 49,
    kMotTab_trspdb = 50,
    kMotTab_trspdr = 51,
    kMotTab_trspdfl = 52,
    kMotTab_trspdft = 53,
    kMotTab_trspdfb = 54,
    kMotTab_trspdfr = 55,
    kMotTab_trwWidth = 56,
    kMotTab_trftsWidth = 57,
    kMotTab_trwWidthB = 58,
    kMotTab_trftsWidthB = 59,
    kMotTab_trwWidthA = 60,
    kMotTab_trftsWidthA = 61,
    kMotTab_trcbpat = 62,
    kMotTab_trcfpat = 63,
    kMotTab_trpat = 64,
    kMotTab_trshdng = 65,
    kMotTab_trbgbdiag = 66,
    kMotTab_trbgcross = 67,
    kMotTab_trbgdcross = 68,
    kMotTab_trbgdkbdiag = 69,
    kMotTab_trbgdkcross = 70,
    kMotTab_trbgdkdcross = 71,
    kMotTab_trbgdkfdiag = 72,
    kMotTab_trbgdkhor = 73,
    kMotTab_trbgdkvert = 74,
    kMotTab_trbgfdiag = 75,
    kMotTab_trbghoriz = 76,
    kMotTab_trbgvert = 77,
    // Capitals count in the lookup, so "clfittext" is not found. In byte order they also come
    // before lowercase letters, which puts clFitText and clNoWrap ahead of clbgbdiag in the sorted
    // index.
    kMotTab_clFitText = 78,
    kMotTab_clNoWrap = 79,
    kMotTab_clpadl = 80,
    kMotTab_clpadt = 81,
    kMotTab_clpadb = 82,
    kMotTab_clpadr = 83,
    kMotTab_clpadfl = 84,
    kMotTab_clpadft = 85,
    kMotTab_clpadfb = 86,
    kMotTab_clpadfr = 87,
    kMotTab_clwWidth = 88,
    kMotTab_clftsWidth = 89,
    kMotTab_tdfrmtxtLeft = 90,
    kMotTab_tdfrmtxtRight = 91,
    kMotTab_tdfrmtxtTop = 92,
    kMotTab_tdfrmtxtBottom = 93,
    kMotTab_tabsnoovrlp = 94,
    kMotTab_tphcol = 95,
    kMotTab_tphmrg = 96,
    kMotTab_tphpg = 97,
    kMotTab_tposnegx = 98,
    kMotTab_tposnegy = 99,
    kMotTab_tposx = 100,
    kMotTab_tposxc = 101,
    kMotTab_tposxi = 102,
    kMotTab_tposxl = 103,
    kMotTab_tposxo = 104,
    kMotTab_tposxr = 105,
    kMotTab_tposy = 106,
    kMotTab_tposyb = 107,
    kMotTab_tposyc = 108,
    kMotTab_tposyil = 109,
    kMotTab_tposyin = 110,
    kMotTab_tposyout = 111,
    kMotTab_tposyt = 112,
    kMotTab_tpvmrg = 113,
    kMotTab_tpvpara = 114,
    kMotTab_tpvpg = 115,
    kMotTab_rtlrow = 116,
    kMotTab_ltrrow = 117,
    kMotTab_trbrdrt = 118,
    kMotTab_trbrdrl = 119,
    kMotTab_trbrdrb = 120,
    kMotTab_trbrdrr = 121,
    kMotTab_trbrdrh = 122,
    kMotTab_trbrdrv = 123,
    // A border word standing apart from the others, which run from 170 to 200. A test for border
    // words must therefore read the kind, since an id range from 170 up would miss this one.
    kMotTab_brdrnil = 124,
    kMotTab_clbrdrb = 125,
    kMotTab_clbrdrt = 126,
    kMotTab_clbrdrl = 127,
    kMotTab_clbrdrr = 128,
    kMotTab_cldglu = 129,
    kMotTab_cldgll = 130,
    kMotTab_clshdrawnil = 131,
    kMotTab_clshdng = 132,
    kMotTab_clshdngraw = 133,
    kMotTab_clbghoriz = 134,
    // The raw variants are not spelled in one way: the background patterns put raw in front, while
    // clshdngraw, clcfpatraw and clcbpatraw put it at the end. The exact spelling is what the
    // lookup needs.
    kMotTab_rawclbghoriz = 135,
    kMotTab_clbgvert = 136,
    kMotTab_rawclbgvert = 137,
    kMotTab_clbgfdiag = 138,
    kMotTab_rawclbgfdiag = 139,
    kMotTab_clbgbdiag = 140,
    kMotTab_rawclbgbdiag = 141,
    kMotTab_clbgcross = 142,
    kMotTab_rawclbgcross = 143,
    kMotTab_clbgdcross = 144,
    kMotTab_rawclbgdcross = 145,
    kMotTab_clbgdkhor = 146,
    kMotTab_rawclbgdkhor = 147,
    kMotTab_clbgdkvert = 148,
    kMotTab_rawclbgdkvert = 149,
    kMotTab_clbgdkfdiag = 150,
    kMotTab_rawclbgdkfdiag = 151,
    kMotTab_clbgdkbdiag = 152,
    kMotTab_rawclbgdkbdiag = 153,
    kMotTab_clbgdkcross = 154,
    kMotTab_rawclbgdkcross = 155,
    kMotTab_clbgdkdcross = 156,
    kMotTab_rawclbgdkdcross = 157,
    kMotTab_clcfpat = 158,
    kMotTab_clcfpatraw = 159,
    kMotTab_clcbpat = 160,
    kMotTab_clcbpatraw = 161,
    kMotTab_clvertalt = 162,
    kMotTab_clvertalc = 163,
    kMotTab_clvertalb = 164,
    kMotTab_cltxlrtb = 165,
    kMotTab_cltxtbrl = 166,
    kMotTab_cltxbtlr = 167,
    kMotTab_cltxlrtbv = 168,
    kMotTab_cltxtbrlv = 169,
    // Start of the unbroken run of border words that goes on to the last id; the 45 ids before it,
    // 125 to 169, are cell words.
    kMotTab_brdrs = 170,
    kMotTab_brdrth = 171,
    kMotTab_brdrsh = 172,
    kMotTab_brdrdb = 173,
    kMotTab_brdrdot = 174,
    kMotTab_brdrdash = 175,
    kMotTab_brdrhair = 176,
    kMotTab_brdrinset = 177,
    kMotTab_brdrdashsm = 178,
    kMotTab_brdrdashd = 179,
    kMotTab_brdrdashdd = 180,
    kMotTab_brdrtriple = 181,
    kMotTab_brdrtnthsg = 182,
    kMotTab_brdrthtnsg = 183,
    kMotTab_brdrtnthtnsg = 184,
    kMotTab_brdrtnthmg = 185,
    kMotTab_brdrthtnmg = 186,
    kMotTab_brdrtnthtnmg = 187,
    kMotTab_brdrtnthlg = 188,
    kMotTab_brdrthtnlg = 189,
    kMotTab_brdrtnthtnlg = 190,
    kMotTab_brdrwavy = 191,
    kMotTab_brdrwavydb = 192,
    kMotTab_brdrdashdotstr = 193,
    kMotTab_brdremboss = 194,
    kMotTab_brdrengrave = 195,
    kMotTab_brdroutset = 196,
    kMotTab_brdrtbl = 197,
    kMotTab_brdrw = 198,
    kMotTab_brdrcf = 199,
    // The highest id, equal to the row count. A new word added after it must raise both.
    kMotTab_brsp = 200,
};

// The columns are name, default, id and kind. The id column repeats what the position already
// says, which lets a caller holding a row pointer read the id without computing an index. A word
// inserted in the middle means renumbering the enum from there on, as the build checks that each
// id is its index plus one.
inline constexpr stMOTCLETABLEAURTF gstMotCleTableauRTF[] = {
    {"intbl", 0, kMotTab_intbl, kGenreTableauRTF},
    {"trowd", 0, kMotTab_trowd, kGenreLigneRTF},
    {"irow", 0, kMotTab_irow, kGenreLigneRTF},
    {"irowband", 0, kMotTab_irowband, kGenreLigneRTF},
    {"row", 0, kMotTab_row, kGenreLigneRTF},
    {"lastrow", 0, kMotTab_lastrow, kGenreLigneRTF},
    {"tcelld", 0, kMotTab_tcelld, kGenreCelluleRTF},
    {"nestcell", 0, kMotTab_nestcell, kGenreLigneRTF},
    {"nestrow", 0, kMotTab_nestrow, kGenreLigneRTF},
    {"nesttableprops", 0, kMotTab_nesttableprops, kGenreLigneRTF},
    {"nonesttables", 0, kMotTab_nonesttables, kGenreLigneRTF},
    {"trgaph", 0, kMotTab_trgaph, kGenreLigneRTF},
    {"cellx", 0, kMotTab_cellx, kGenreCelluleRTF},
    {"cell", 0, kMotTab_cell, kGenreTableauRTF},
    {"clmgf", 0, kMotTab_clmgf, kGenreCelluleRTF},
    {"clmrg", 0, kMotTab_clmrg, kGenreCelluleRTF},
    {"clvmgf", 0, kMotTab_clvmgf, kGenreCelluleRTF},
    {"clvmrg", 0, kMotTab_clvmrg, kGenreCelluleRTF},
    {"trauth", 0, kMotTab_trauth, kGenreLigneRTF},
    {"trdate", 0, kMotTab_trdate, kGenreLigneRTF},
    {"tbllkborder", 0, kMotTab_tbllkborder, kGenreLigneRTF},
    {"tbllkshading", 0, kMotTab_tbllkshading, kGenreLigneRTF},
    {"tbllkfont", 0, kMotTab_tbllkfont, kGenreLigneRTF},
    {"tbllkcolor", 0, kMotTab_tbllkcolor, kGenreLigneRTF},
    {"tbllkbestfit", 0, kMotTab_tbllkbestfit, kGenreLigneRTF},
    {"tbllkhdrrows", 0, kMotTab_tbllkhdrrows, kGenreLigneRTF},
    {"tbllklastrow", 0, kMotTab_tbllklastrow, kGenreLigneRTF},
    {"tbllkhdrcols", 0, kMotTab_tbllkhdrcols, kGenreLigneRTF},
    {"tbllklastcol", 0, kMotTab_tbllklastcol, kGenreLigneRTF},
    {"taprtl", 0, kMotTab_taprtl, kGenreLigneRTF},
    {"trautofit", 0, kMotTab_trautofit, kGenreLigneRTF},
    {"trhdr", 0, kMotTab_trhdr, kGenreLigneRTF},
    {"trkeep", 0, kMotTab_trkeep, kGenreLigneRTF},
    {"trkeepfollow", 0, kMotTab_trkeepfollow, kGenreLigneRTF},
    {"trleft", 0, kMotTab_trleft, kGenreLigneRTF},
    {"trqc", 0, kMotTab_trqc, kGenreLigneRTF},
    {"trql", 0, kMotTab_trql, kGenreLigneRTF},
    {"trqr", 0, kMotTab_trqr, kGenreLigneRTF},
    {"trrh", 0, kMotTab_trrh, kGenreLigneRTF},
    {"trpaddb", 0, kMotTab_trpaddb, kGenreLigneRTF},
    {"trpaddl", 0, kMotTab_trpaddl, kGenreLigneRTF},
    {"trpaddr", 0, kMotTab_trpaddr, kGenreLigneRTF},
    {"trpaddt", 0, kMotTab_trpaddt, kGenreLigneRTF},
    {"trpaddfb", 0, kMotTab_trpaddfb, kGenreLigneRTF},
    {"trpaddfl", 0, kMotTab_trpaddfl, kGenreLigneRTF},
    {"trpaddfr", 0, kMotTab_trpaddfr, kGenreLigneRTF},
    {"trpaddft", 0, kMotTab_trpaddft, kGenreLigneRTF},
    {"trspdl", 0, kMotTab_trspdl, kGenreLigneRTF},
    {"trspdt", 0, kMotTab_trspdt, kGenreLigneRTF},
    {"trspdb", 0, kMotTab_trspdb, kGenreLigneRTF},
    {"trspdr", 0, kMotTab_trspdr, kGenreLigneRTF},
    {"trspdfl", 0, kMotTab_trspdfl, kGenreLigneRTF},
    {"trspdft", 0, kMotTab_trspdft, kGenreLigneRTF},
    {"trspdfb", 0, kMotTab_trspdfb, kGenreLigneRTF},
    {"trspdfr", 0, kMotTab_trspdfr, kGenreLigneRTF},
    {"trwWidth", 0, kMotTab_trwWidth, kGenreLigneRTF},
    {"trftsWidth", 0, kMotTab_trftsWidth, kGenreLigneRTF},
    {"trwWidthB", 0, kMotTab_trwWidthB, kGenreLigneRTF},
    {"trftsWidthB", 0, kMotTab_trftsWidthB, kGenreLigneRTF},
    {"trwWidthA", 0, kMotTab_trwWidthA, kGenreLigneRTF},
    {"trftsWidthA", 0, kMotTab_trftsWidthA, kGenreLigneRTF},
    {"trcbpat", 0, kMotTab_trcbpat, kGenreLigneRTF},
    {"trcfpat", 0, kMotTab_trcfpat, kGenreLigneRTF},
    {"trpat", 0, kMotTab_trpat, kGenreLigneRTF},
    {"trshdng", 0, kMotTab_trshdng, kGenreLigneRTF},
    {"trbgbdiag", 0, kMotTab_trbgbdiag, kGenreLigneRTF},
    {"trbgcross", 0, kMotTab_trbgcross, kGenreLigneRTF},
    {"trbgdcross", 0, kMotTab_trbgdcross, kGenreLigneRTF},
    {"trbgdkbdiag", 0, kMotTab_trbgdkbdiag, kGenreLigneRTF},
    {"trbgdkcross", 0, kMotTab_trbgdkcross, kGenreLigneRTF},
    {"trbgdkdcross", 0, kMotTab_trbgdkdcross, kGenreLigneRTF},
    {"trbgdkfdiag", 0, kMotTab_trbgdkfdiag, kGenreLigneRTF},
    {"trbgdkhor", 0, kMotTab_trbgdkhor, kGenreLigneRTF},
    {"trbgdkvert", 0, kMotTab_trbgdkvert, kGenreLigneRTF},
    {"trbgfdiag", 0, kMotTab_trbgfdiag, kGenreLigneRTF},
    {"trbghoriz", 0, kMotTab_trbghoriz, kGenreLigneRTF},
    {"trbgvert", 0, kMotTab_trbgvert, kGenreLigneRTF},
    {"clFitText", 0, kMotTab_clFitText, kGenreCelluleRTF},
    {"clNoWrap", 0, kMotTab_clNoWrap, kGenreCelluleRTF},
    {"clpadl", 0, kMotTab_clpadl, kGenreCelluleRTF},
    {"clpadt", 0, kMotTab_clpadt, kGenreCelluleRTF},
    {"clpadb", 0, kMotTab_clpadb, kGenreCelluleRTF},
    {"clpadr", 0, kMotTab_clpadr, kGenreCelluleRTF},
    {"clpadfl", 0, kMotTab_clpadfl, kGenreCelluleRTF},
    {"clpadft", 0, kMotTab_clpadft, kGenreCelluleRTF},
    {"clpadfb", 0, kMotTab_clpadfb, kGenreCelluleRTF},
    {"clpadfr", 0, kMotTab_clpadfr, kGenreCelluleRTF},
    {"clwWidth", 0, kMotTab_clwWidth, kGenreCelluleRTF},
    {"clftsWidth", 0, kMotTab_clftsWidth, kGenreCelluleRTF},
    {"tdfrmtxtLeft", 0, kMotTab_tdfrmtxtLeft, kGenreLigneRTF},
    {"tdfrmtxtRight", 0, kMotTab_tdfrmtxtRight, kGenreLigneRTF},
    {"tdfrmtxtTop", 0, kMotTab_tdfrmtxtTop, kGenreLigneRTF},
    {"tdfrmtxtBottom", 0, kMotTab_tdfrmtxtBottom, kGenreLigneRTF},
    {"tabsnoovrlp", 0, kMotTab_tabsnoovrlp, kGenreLigneRTF},
    {"tphcol", 0, kMotTab_tphcol, kGenreLigneRTF},
    {"tphmrg", 0, kMotTab_tphmrg, kGenreLigneRTF},
    {"tphpg", 0, kMotTab_tphpg, kGenreLigneRTF},
    {"tposnegx", 0, kMotTab_tposnegx, kGenreLigneRTF},
    {"tposnegy", 0, kMotTab_tposnegy, kGenreLigneRTF},
    {"tposx", 0, kMotTab_tposx, kGenreLigneRTF},
    {"tposxc", 0, kMotTab_tposxc, kGenreLigneRTF},
    {"tposxi", 0, kMotTab_tposxi, kGenreLigneRTF},
    {"tposxl", 0, kMotTab_tposxl, kGenreLigneRTF},
    {"tposxo", 0, kMotTab_tposxo, kGenreLigneRTF},
    {"tposxr", 0, kMotTab_tposxr, kGenreLigneRTF},
    {"tposy", 0, kMotTab_tposy, kGenreLigneRTF},
    {"tposyb", 0, kMotTab_tposyb, kGenreLigneRTF},
    {"tposyc", 0, kMotTab_tposyc, kGenreLigneRTF},
    {"tposyil", 0, kMotTab_tposyil, kGenreLigneRTF},
    {"tposyin", 0, kMotTab_tposyin, kGenreLigneRTF},
    {"tposyout", 0, kMotTab_tposyout, kGenreLigneRTF},
    {"tposyt", 0, kMotTab_tposyt, kGenreLigneRTF},
    {"tpvmrg", 0, kMotTab_tpvmrg, kGenreLigneRTF},
    {"tpvpara", 0, kMotTab_tpvpara, kGenreLigneRTF},
    {"tpvpg", 0, kMotTab_tpvpg, kGenreLigneRTF},
    {"rtlrow", 0, kMotTab_rtlrow, kGenreLigneRTF},
    {"ltrrow", 0, kMotTab_ltrrow, kGenreLigneRTF},
    {"trbrdrt", 0, kMotTab_trbrdrt, kGenreLigneRTF},
    {"trbrdrl", 0, kMotTab_trbrdrl, kGenreLigneRTF},
    {"trbrdrb", 0, kMotTab_trbrdrb, kGenreLigneRTF},
    {"trbrdrr", 0, kMotTab_trbrdrr, kGenreLigneRTF},
    {"trbrdrh", 0, kMotTab_trbrdrh, kGenreLigneRTF},
    {"trbrdrv", 0, kMotTab_trbrdrv, kGenreLigneRTF},
    {"brdrnil", 0, kMotTab_brdrnil, kGenreBordureRTF},
    {"clbrdrb", 0, kMotTab_clbrdrb, kGenreCelluleRTF},
    {"clbrdrt", 0, kMotTab_clbrdrt, kGenreCelluleRTF},
    {"clbrdrl", 0, kMotTab_clbrdrl, kGenreCelluleRTF},
    {"clbrdrr", 0, kMotTab_clbrdrr, kGenreCelluleRTF},
    {"cldglu", 0, kMotTab_cldglu, kGenreCelluleRTF},
    {"cldgll", 0, kMotTab_cldgll, kGenreCelluleRTF},
    {"clshdrawnil", 0, kMotTab_clshdrawnil, kGenreCelluleRTF},
    {"clshdng", 0, kMotTab_clshdng, kGenreCelluleRTF},
    {"clshdngraw", 0, kMotTab_clshdngraw, kGenreCelluleRTF},
    {"clbghoriz", 0, kMotTab_clbghoriz, kGenreCelluleRTF},
    {"rawclbghoriz", 0, kMotTab_rawclbghoriz, kGenreCelluleRTF},
    {"clbgvert", 0, kMotTab_clbgvert, kGenreCelluleRTF},
    {"rawclbgvert", 0, kMotTab_rawclbgvert, kGenreCelluleRTF},
    {"clbgfdiag", 0, kMotTab_clbgfdiag, kGenreCelluleRTF},
    {"rawclbgfdiag", 0, kMotTab_rawclbgfdiag, kGenreCelluleRTF},
    {"clbgbdiag", 0, kMotTab_clbgbdiag, kGenreCelluleRTF},
    {"rawclbgbdiag", 0, kMotTab_rawclbgbdiag, kGenreCelluleRTF},
    {"clbgcross", 0, kMotTab_clbgcross, kGenreCelluleRTF},
    {"rawclbgcross", 0, kMotTab_rawclbgcross, kGenreCelluleRTF},
    {"clbgdcross", 0, kMotTab_clbgdcross, kGenreCelluleRTF},
    {"rawclbgdcross", 0, kMotTab_rawclbgdcross, kGenreCelluleRTF},
    {"clbgdkhor", 0, kMotTab_clbgdkhor, kGenreCelluleRTF},
    {"rawclbgdkhor", 0, kMotTab_rawclbgdkhor, kGenreCelluleRTF},
    {"clbgdkvert", 0, kMotTab_clbgdkvert, kGenreCelluleRTF},
    {"rawclbgdkvert", 0, kMotTab_rawclbgdkvert, kGenreCelluleRTF},
    {"clbgdkfdiag", 0, kMotTab_clbgdkfdiag, kGenreCelluleRTF},
    {"rawclbgdkfdiag", 0, kMotTab_rawclbgdkfdiag, kGenreCelluleRTF},
    {"clbgdkbdiag", 0, kMotTab_clbgdkbdiag, kGenreCelluleRTF},
    {"rawclbgdkbdiag", 0, kMotTab_rawclbgdkbdiag, kGenreCelluleRTF},
    {"clbgdkcross", 0, kMotTab_clbgdkcross, kGenreCelluleRTF},
    {"rawclbgdkcross", 0, kMotTab_rawclbgdkcross, kGenreCelluleRTF},
    {"clbgdkdcross", 0, kMotTab_clbgdkdcross, kGenreCelluleRTF},
    {"rawclbgdkdcross", 0, kMotTab_rawclbgdkdcross, kGenreCelluleRTF},
    {"clcfpat", 0, kMotTab_clcfpat, kGenreCelluleRTF},
    {"clcfpatraw", 0, kMotTab_clcfpatraw, kGenreCelluleRTF},
    {"clcbpat", 0, kMotTab_clcbpat, kGenreCelluleRTF},
    {"clcbpatraw", 0, kMotTab_clcbpatraw, kGenreCelluleRTF},
    {"clvertalt", 0, kMotTab_clvertalt, kGenreCelluleRTF},
    {"clvertalc", 0, kMotTab_clvertalc, kGenreCelluleRTF},
    {"clvertalb", 0, kMotTab_clvertalb, kGenreCelluleRTF},
    {"cltxlrtb", 0, kMotTab_cltxlrtb, kGenreCelluleRTF},
    {"cltxtbrl", 0, kMotTab_cltxtbrl, kGenreCelluleRTF},
    {"cltxbtlr", 0, kMotTab_cltxbtlr, kGenreCelluleRTF},
    {"cltxlrtbv", 0, kMotTab_cltxlrtbv, kGenreCelluleRTF},
    {"cltxtbrlv", 0, kMotTab_cltxtbrlv, kGenreCelluleRTF},
    {"brdrs", 0, kMotTab_brdrs, kGenreBordureRTF},
    {"brdrth", 0, kMotTab_brdrth, kGenreBordureRTF},
    {"brdrsh", 0, kMotTab_brdrsh, kGenreBordureRTF},
    {"brdrdb", 0, kMotTab_brdrdb, kGenreBordureRTF},
    {"brdrdot", 0, kMotTab_brdrdot, kGenreBordureRTF},
    {"brdrdash", 0, kMotTab_brdrdash, kGenreBordureRTF},
    {"brdrhair", 0, kMotTab_brdrhair, kGenreBordureRTF},
    {"brdrinset", 0, kMotTab_brdrinset, kGenreBordureRTF},
    {"brdrdashsm", 0, kMotTab_brdrdashsm, kGenreBordureRTF},
    {"brdrdashd", 0, kMotTab_brdrdashd, kGenreBordureRTF},
    {"brdrdashdd", 0, kMotTab_brdrdashdd, kGenreBordureRTF},
    {"brdrtriple", 0, kMotTab_brdrtriple, kGenreBordureRTF},
    {"brdrtnthsg", 0, kMotTab_brdrtnthsg, kGenreBordureRTF},
    {"brdrthtnsg", 0, kMotTab_brdrthtnsg, kGenreBordureRTF},
    {"brdrtnthtnsg", 0, kMotTab_brdrtnthtnsg, kGenreBordureRTF},
    {"brdrtnthmg", 0, kMotTab_brdrtnthmg, kGenreBordureRTF},
    {"brdrthtnmg", 0, kMotTab_brdrthtnmg, kGenreBordureRTF},
    {"brdrtnthtnmg", 0, kMotTab_brdrtnthtnmg, kGenreBordureRTF},
    {"brdrtnthlg", 0, kMotTab_brdrtnthlg, kGenreBordureRTF},
    {"brdrthtnlg", 0, kMotTab_brdrthtnlg, kGenreBordureRTF},
    {"brdrtnthtnlg", 0, kMotTab_brdrtnthtnlg, kGenreBordureRTF},
    {"brdrwavy", 0, kMotTab_brdrwavy, kGenreBordureRTF},
    {"brdrwavydb", 0, kMotTab_brdrwavydb, kGenreBordureRTF},
    {"brdrdashdotstr", 0, kMotTab_brdrdashdotstr, kGenreBordureRTF},
    {"brdremboss", 0, kMotTab_brdremboss, kGenreBordureRTF},
    {"brdrengrave", 0, kMotTab_brdrengrave, kGenreBordureRTF},
    {"brdroutset", 0, kMotTab_brdroutset, kGenreBordureRTF},
    {"brdrtbl", 0, kMotTab_brdrtbl, kGenreBordureRTF},
    {"brdrw", 0, kMotTab_brdrw, kGenreBordureRTF},
    {"brdrcf", 0, kMotTab_brdrcf, kGenreBordureRTF},
    {"brsp", 0, kMotTab_brsp, kGenreBordureRTF},
};

namespace motcletableaurtf_detail {

// A string comparison usable in constant expressions, which the library strcmp is not. The result
// is negative, zero or positive like strcmp's. The loop ends at the NUL of a or at the first
// difference, so it never reads beyond either terminator.
constexpr int nCompare(const char* a, const char* b) {
    while (*a != 0 && *a == *b) a++, b++;
    // Bytes are compared as unsigned, so the order does not depend on whether char is signed and a
    // byte above 127 sorts after ASCII letters. A shorter name sorts before its extensions:
    // "brdrs" against "brdrsh" gives 0 - 104 = -104.
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

// Rows in the byte order of their names, for a binary search; the names are all different,
// so it finds what a scan from the first row finds.
constexpr std::array<BYTE, kNombreMotsCleTableauRTF> tabOrdre() {
    // Filled with the row numbers 0 to 199 and then permuted; the table itself never moves,
    // because its positions are the ids.
    std::array<BYTE, kNombreMotsCleTableauRTF> tab{};
    // The cast is exact up to row 255. A row 256 would wrap to 0 and appear twice in the index,
    // which the check for distinct names would then reject.
    for (int i = 0; i < kNombreMotsCleTableauRTF; i++) tab[i] = static_cast<BYTE>(i);
    // Sorts row numbers by the names they point to. std::sort may reorder equal items, but with
    // distinct names there is a single possible result. Running it in a constant expression needs
    // C++20.
    std::sort(tab.begin(), tab.end(), [](BYTE a, BYTE b) {
        return nCompare(gstMotCleTableauRTF[a].szNom, gstMotCleTableauRTF[b].szNom) < 0;
    });
    return tab;
}
// Built during compilation, so no start-up code runs and a lookup made from another static
// initialiser already finds it ready. Being inline, it is one object shared by the whole program.
inline constexpr std::array<BYTE, kNombreMotsCleTableauRTF> gtabOrdre = tabOrdre();

// Compares neighbours in the sorted index. If each name is strictly less than the next, no two
// names anywhere are equal, so 199 comparisons replace a check of every pair. It also confirms
// that the index really is in ascending order, as the binary search requires.
constexpr bool bNomsDistincts() {
    for (int i = 1; i < kNombreMotsCleTableauRTF; i++)
        if (nCompare(gstMotCleTableauRTF[gtabOrdre[i - 1]].szNom, gstMotCleTableauRTF[gtabOrdre[i]].szNom) >= 0)
            return false;
    return true;
}

} // namespace motcletableaurtf_detail

// The row of a word by exact, case-sensitive name; null when the word is not a table word.
constexpr const stMOTCLETABLEAURTF* pMotCleTableauRTF(const char* pszMot) {
    // Tested first because the comparison reads the first character without a check of its own.
    if (pszMot == nullptr) return nullptr;
    // Both bounds are inclusive and signed: for a word that sorts before every name, nHaut ends at
    // -1.
    int nBas = 0;
    int nHaut = kNombreMotsCleTableauRTF - 1;
    // The range at least halves at every turn, so 200 rows need at most 8 comparisons.
    while (nBas <= nHaut) {
        // The first probe is (0 + 199) / 2 = 99. The sum stays below 400, so it cannot overflow.
        const int nMilieu = (nBas + nHaut) / 2;
        // nMilieu is a place in name order, not a row number; the index translates it into the
        // row.
        const stMOTCLETABLEAURTF& st = gstMotCleTableauRTF[motcletableaurtf_detail::gtabOrdre[nMilieu]];
        const int n = motcletableaurtf_detail::nCompare(pszMot, st.szNom);
        // The pointer leads into the constant table, so it stays valid for the whole program and
        // the caller must not free it.
        if (n == 0) return &st;
        // The probed row is left out of the next range on either side. Keeping it would make a
        // range of one row repeat for ever when the word is absent.
        if (n < 0)
            nHaut = nMilieu - 1;
        else
            nBas = nMilieu + 1;
    }
    // Reached when the bounds cross. An empty string sorts before every name and probes 99, 49,
    // 24, 11, 5, 2 and 0 before ending here.
    return nullptr;
}
// The word's id, -1 when it is not a table word.
constexpr int nIdMotCleTableauRTF(const char* pszMot) {
    // A null word passes through as a null row, so it also answers -1.
    const stMOTCLETABLEAURTF* p = pMotCleTableauRTF(pszMot);
    return p != nullptr ? p->nId : -1;
}

namespace motcletableaurtf_detail {
// nId must lie between 1 and 200. Inside a static_assert, an index outside the table is a compile
// error instead of a stray read.
constexpr bool bLigne(int nId, const char* psz, LONG nGenre) {
    const stMOTCLETABLEAURTF& st = gstMotCleTableauRTF[nId - 1];
    // The first test goes through the binary search and the others read the row directly, so a row
    // in the right place that the search cannot reach still fails.
    return nIdMotCleTableauRTF(psz) == nId && st.nId == nId && st.nGenre == nGenre && st.nDefaut == 0;
}
// Proves for the whole table what the position rule needs: index 0 holds id 1, index 199 holds id
// 200. It also holds the default column at 0 throughout.
constexpr bool bIdsEnOrdre() {
    for (int i = 0; i < kNombreMotsCleTableauRTF; i++)
        if (gstMotCleTableauRTF[i].nId != i + 1 || gstMotCleTableauRTF[i].nDefaut != 0) return false;
    return true;
}
constexpr int nNombreGenre(LONG nGenre) {
    int n = 0;
    // The comparison gives 0 or 1, which is added to the count.
    for (const stMOTCLETABLEAURTF& st : gstMotCleTableauRTF) n += st.nGenre == nGenre;
    return n;
}
} // namespace motcletableaurtf_detail

// A row missing from the table or added without raising the count fails here. Extra rows would
// otherwise be left out of the sorted index and never found.
static_assert(sizeof(gstMotCleTableauRTF) / sizeof(gstMotCleTableauRTF[0]) == kNombreMotsCleTableauRTF);
// These two checks cover every row, while the ones below sample chosen rows together with their
// kinds.
static_assert(motcletableaurtf_detail::bNomsDistincts() && motcletableaurtf_detail::bIdsEnOrdre());
// The three counts make 97, which leaves 103 row words. Giving a word a different kind moves at
// least one of these counts, even when its row is not sampled below.
static_assert(motcletableaurtf_detail::nNombreGenre(kGenreTableauRTF) == 2 &&
              motcletableaurtf_detail::nNombreGenre(kGenreCelluleRTF) == 63 &&
              motcletableaurtf_detail::nNombreGenre(kGenreBordureRTF) == 32);
// The rows the handler and the logical tables act on, and the ends of each kind's ranges.
static_assert(motcletableaurtf_detail::bLigne(1, "intbl", kGenreTableauRTF) &&
              motcletableaurtf_detail::bLigne(2, "trowd", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(5, "row", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(7, "tcelld", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(12, "trgaph", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(13, "cellx", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(14, "cell", kGenreTableauRTF));
// Ids 15 to 18 are a short run of cell words; row words start again at 19 and go on to 77.
static_assert(motcletableaurtf_detail::bLigne(15, "clmgf", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(18, "clvmrg", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(19, "trauth", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(35, "trleft", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(36, "trqc", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(39, "trrh", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(62, "trcbpat", kGenreLigneRTF));
// Checks both sides of the changes of kind: 77 to 78 goes from row to cell, 89 to 90 back to row,
// and 123 to 124 from row to border.
static_assert(motcletableaurtf_detail::bLigne(77, "trbgvert", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(78, "clFitText", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(89, "clftsWidth", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(90, "tdfrmtxtLeft", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(118, "trbrdrt", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(123, "trbrdrv", kGenreLigneRTF) &&
              motcletableaurtf_detail::bLigne(124, "brdrnil", kGenreBordureRTF));
// Ids 125 and 169 are the two ends of the long run of cell words, and 170 and 200 the ends of the
// border run.
static_assert(motcletableaurtf_detail::bLigne(125, "clbrdrb", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(129, "cldglu", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(132, "clshdng", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(160, "clcbpat", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(169, "cltxtbrlv", kGenreCelluleRTF) &&
              motcletableaurtf_detail::bLigne(170, "brdrs", kGenreBordureRTF) &&
              motcletableaurtf_detail::bLigne(197, "brdrtbl", kGenreBordureRTF) &&
              motcletableaurtf_detail::bLigne(200, "brsp", kGenreBordureRTF));
// Near misses must fail: a wrong capital, a beginning shared by several names ("brdrt", "trbrdr"),
// a known word with a letter too many ("brdrsx") and the empty string.
static_assert(nIdMotCleTableauRTF("Intbl") == -1 && nIdMotCleTableauRTF("brdrt") == -1 &&
              nIdMotCleTableauRTF("") == -1 && nIdMotCleTableauRTF("brdrsx") == -1 &&
              nIdMotCleTableauRTF("trbrdr") == -1);
