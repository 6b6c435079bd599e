// The runtime's page-generator parameter objects, implemented here so that the runtime can fill
// them and the RTF page generator read them back:
//   CParamObjetRTF  the object handed to the runtime for each page object (IParamObjet, with the
//                   HTML side IParamObjetHTML, whose extras are stored and never used here);
//   CParamObjet     the generator's own copy of an object's properties (vCopieDe);
//   CParamPage      the page parameters (IParamPage).
// Every record begins with its size and a version word, so that a reader accepts older,
// shorter records. Texts, fonts, pictures, containers and the RTF content are the runtime's:
// the records hold their pointers and own none of them.
//
//   auto* p = new CParamObjetRTF;    // count 1
//   p->vSetX(1000); p->vSetTexte(u"abc");
//   auto* pCopie = new CParamObjet;
//   pCopie->vCopieDe(p);
//   p->vRelease(); pCopie->vRelease();
#pragma once
#include <cstddef>

#include "foundation/hash.h"
#include "foundation/refcount.h"
#include "foundation/tableau.h"
#include "foundation/types.h"
#include "foundation/xystring.h"
#include "rtf/gestcss.h"

// Declarations are enough for these types, since the records and accessors only pass their
// pointers along.
class CQXBuffer;
struct IImage;
class IObjetConteneur;
class IParamObjetHTML;

// Written into the version word of each object record by vZero. It numbers the record's layout and
// is separate from the interface versions 4 and 28 that the nGetVersion methods return.
constexpr DWORD kVersionParamObjet = 110;
// Written by the constructor of CParamPage into the record it hands out; the interface version of
// the page parameters is 2.
constexpr DWORD kVersionParamPage = 56;

// The object properties, in the order of the runtime's record (the comments give each word's
// offset there); pointers take their native width, so the size word is sizeof.
struct stPARAMEXPORT {
    // Size of the whole record this part belongs to: in a stPARAMOBJET it covers the HTML words as
    // well.
    DWORD nTaille; // 0
    DWORD nVersion; // 4
    // Decides the path in CPageRTF::bAjouteObjet: ignored, kept apart as the current frame, split
    // in two when it is a text with a container, or simply added to the page.
    LONG nType; // 8
    // The characters stay where the runtime put them, and a copied record points to the same ones,
    // so they have to live as long as any record that is still read.
    const char16_t* pszTexte; // 12
    // With 8-byte pointers pszTexte is aligned to 16 and this field falls at 24, not 16. The
    // offsets in the comments therefore identify words and must not be used to compute addresses
    // in this structure.
    LONG nX; // 16
    LONG nY; // 20
    LONG nDroite; // 24
    LONG nBas; // 28
    LONG nLargeur; // 32
    LONG nHauteur; // 36
    LONG nTailleMini; // 40
    // No accessor reaches this word: it is 0 unless written through the record itself, and
    // vCopieDe does not carry it over.
    LONG nMot44; // 44
    LONG nMot48; // 48
    LONG nMot52; // 52
    LONG nMot56; // 56
    LONG nMot60; // 60
    // For a text in a container, bAjouteObjet subtracts this word from the width to get the shift,
    // then uses it as the X of the second object.
    LONG nMot64; // 64
    // Plays the same part vertically: it is subtracted from the height and becomes the Y of the
    // second object.
    LONG nMot68; // 68
    LONG nMot72; // 72
    LONG nMot76; // 76
    LONG nMot80; // 80
    LONG nMot84; // 84
    LONG nMot88; // 88
    const char16_t* pszTexte2; // 92
    LONG nEpaisseurBord; // 96
    LONG nMot100; // 100
    LONG nMot104; // 104
    LONG nMot108; // 108
    LONG nMot112; // 112
    // Being non-null is the whole test behind bAContenuRTF; the size beside it is not consulted.
    CQXBuffer* pContenuRTF; // 116
    LONG nMot120; // 120
    // Has a getter but no setter, so it can only be filled through the record.
    LONG nTailleContenuRTF; // 124
    LONG nDebutPlageRTF; // 128
    LONG nMot132; // 132
    // Written by vSetLongueurRTF and read by both nGetPlageRTF and nGetLongueurRTF.
    LONG nPlageRTF; // 136
    LONG nMot140; // 140
    LONG nMot144; // 144
    LONG nMot148; // 148
    LONG nMot152; // 152
    LONG nMot156; // 156
    // Stored without taking a reference, as the setter is a plain assignment; whoever supplies the
    // picture keeps it alive.
    IImage* pImage; // 160
    LONG nMot164; // 164
    LONG nMot168; // 168
    LONG nMot172; // 172
    LONG nMot176; // 176
    LONG nMot180; // 180
    LONG nMot184; // 184
    LONG nMot188; // 188
    LONG nTableau; // 192
    LONG nCelluleTableau; // 196
    LONG nMot200; // 200
    LONG nMot204; // 204
    LONG nMot208; // 208
    // The font whose style bAjouteObjet registers for the object.
    IStyleCSS* pPolice; // 212
    // Takes the place of pPolice when bAjouteObjet adds the second part of a text in a container.
    IStyleCSS* pPolice2; // 216
    // This word and the three after it have no accessor either, so vCopieDe leaves them at 0 in
    // the copy.
    LONG nMot220; // 220
    LONG nMot224; // 224
    LONG nMot228; // 228
    LONG nMot232; // 232
    // Non-null on a text object makes bAjouteObjet split it. The method sets it to null before
    // adding the second part.
    IObjetConteneur* pConteneur; // 236
    LONG nMot240; // 240
    LONG nMot244; // 244
    LONG nMot248; // 248
    LONG nMot252; // 252
    LONG nMot256; // 256
    LONG nMot260; // 260
};

// The object properties followed by the HTML page properties (32-bit words only).
struct stPARAMOBJET {
    // 332 words, for the record offsets 264 to 1588. 264 is where the object properties end when
    // pointers take 4 bytes: the last of them, nMot260, starts at 260.
    static constexpr int kMotsPage = (1592 - 264) / 4;
    stPARAMEXPORT stExport;
    // Indexed from record offset 264 and not from the start of the structure, so the lookup does
    // not depend on the pointer width: offset 304 is word (304 - 264) / 4 = 10. The offset has to
    // be a multiple of 4 from 264 to 1588; nMotPage does not check it.
    LONG anMotsPage[kMotsPage];
    // The HTML word at its offset in the runtime's record (264 and beyond).
    LONG& nMotPage(int nDecalage) { return anMotsPage[(nDecalage - 264) / 4]; }
};

// Page parameters: 32-bit words only, so the runtime's layout holds as it is.
struct stPARAMPAGE {
    DWORD nTaille;
    DWORD nVersion;
    LONG bPositionAbsolue;        // non-zero: objects at their coordinates
    // The arrays keep the named words in place: 94 words from offset 12 end at 388, 9 from 392 end
    // at 428, and 9 from 432 end at 468. Naming a word inside one of them means splitting the
    // array without changing the total.
    LONG anMots12[94];
    LONG nSensLecture;            // 2: right to left
    LONG anMots392[9];
    LONG nMot428;
    LONG anMots432[9];

    // The runtime's default record: every word 0 but the one at offset 428.
    stPARAMPAGE() : nTaille(0), nVersion(0), bPositionAbsolue(0), anMots12{}, nSensLecture(0), anMots392{},
                    nMot428(128), anMots432{} {}
};
// There is no pointer in the record, so these figures hold in 32-bit and 64-bit builds alike, and
// a field of the wrong size stops the compilation.
static_assert(sizeof(stPARAMPAGE) == 468);
static_assert(offsetof(stPARAMPAGE, bPositionAbsolue) == 8 && offsetof(stPARAMPAGE, nSensLecture) == 388 &&
              offsetof(stPARAMPAGE, nMot428) == 428);
// CPageRTF::bOuvre compares nSensLecture with this value; every other value, 0 included, leaves
// the text left to right.
constexpr LONG kSensDroiteAGauche = 2;

// Event codes of the runtime's JavaScript handlers.
enum _eEVENTJS : LONG {};

// The interfaces, in the runtime's slot order (the comments give each operation's slot).
// Words whose meaning belongs to the runtime are named by their record offset.
class IParamObjet : public IInterfaceAddRefRelease {
public:
    // Numbering starts at 2 because vAddRef and vRelease come first. The runtime calls by slot, so
    // an operation inserted, removed or moved here would shift all those after it.
    virtual LONG nGetVersion() = 0; // 2: 4
    // 3: the property record (CParamObjet), null (CParamObjetRTF).
    virtual stPARAMEXPORT* pGetStructure() = 0;
    // 4: the object itself (CParamObjet), null (CParamObjetRTF).
    virtual void* pGetObjet() = 0;
    // 5: the HTML side with a reference added for the caller, or null.
    virtual IParamObjetHTML* pGetParamObjetHTML() = 0;
    virtual void vSetType(LONG x) = 0; // 6
    virtual LONG nGetType() = 0; // 7
    // Takes no reference, and null means that the object stands alone.
    virtual void vSetConteneur(IObjetConteneur* x) = 0; // 8
    virtual IObjetConteneur* pGetConteneur() = 0; // 9
    // The first of the position setters. bAjouteObjet also calls them on the runtime's own object
    // to turn it into the second part of a split text, so the values set here may differ after
    // that call.
    virtual void vSetX(LONG x) = 0; // 10
    virtual LONG nGetX() = 0; // 11
    virtual void vSetY(LONG x) = 0; // 12
    virtual LONG nGetY() = 0; // 13
    virtual void vSetMot88(LONG x) = 0; // 14
    virtual LONG nGetMot88() = 0; // 15
    virtual void vSetDroite(LONG x) = 0; // 16
    virtual LONG nGetDroite() = 0; // 17
    virtual void vSetBas(LONG x) = 0; // 18
    virtual LONG nGetBas() = 0; // 19
    virtual void vSetTailleMini(LONG x) = 0; // 20
    virtual LONG nGetTailleMini() = 0; // 21
    virtual void vSetMot80(LONG x) = 0; // 22
    virtual LONG nGetMot80() = 0; // 23
    virtual void vSetMot104(LONG x) = 0; // 24
    virtual LONG nGetMot104() = 0; // 25
    virtual void vSetMot180(LONG x) = 0; // 26
    virtual LONG nGetMot180() = 0; // 27
    virtual void vSetMot184(LONG x) = 0; // 28
    virtual LONG nGetMot184() = 0; // 29
    virtual void vSetMot172(LONG x) = 0; // 30
    virtual LONG nGetMot172() = 0; // 31
    virtual void vSetMot48(LONG x) = 0; // 32
    virtual LONG nGetMot48() = 0; // 33
    virtual void vSetMot52(LONG x) = 0; // 34
    virtual LONG nGetMot52() = 0; // 35
    virtual void vSetMot56(LONG x) = 0; // 36
    virtual LONG nGetMot56() = 0; // 37
    virtual void vSetMot60(LONG x) = 0; // 38
    virtual LONG nGetMot60() = 0; // 39
    // Like the other pointer setters of the record it keeps the address alone; nothing is released
    // when the pointer is replaced or the object destroyed.
    virtual void vSetPolice(IStyleCSS* x) = 0; // 40
    virtual IStyleCSS* pGetPolice() = 0; // 41
    virtual void vSetPolice2(IStyleCSS* x) = 0; // 42
    virtual IStyleCSS* pGetPolice2() = 0; // 43
    virtual void vSetMot252(LONG x) = 0; // 44
    virtual LONG nGetMot252() = 0; // 45
    virtual void vSetEpaisseurBord(LONG x) = 0; // 46
    virtual LONG nGetEpaisseurBord() = 0; // 47
    virtual void vSetMot100(LONG x) = 0; // 48
    virtual LONG nGetMot100() = 0; // 49
    virtual void vSetMot152(LONG x) = 0; // 50
    virtual LONG nGetMot152() = 0; // 51
    virtual void vSetMot244(LONG x) = 0; // 52
    virtual LONG nGetMot244() = 0; // 53
    // Null is stored like any other value, and bAjouteObjet itself passes null when the container
    // has no text object.
    virtual void vSetTexte(const char16_t* x) = 0; // 54
    virtual const char16_t* psGetTexte() = 0; // 55
    virtual void vSetMot108(LONG x) = 0; // 56
    virtual LONG nGetMot108() = 0; // 57
    virtual void vSetLargeur(LONG x) = 0; // 58
    virtual LONG nGetLargeur() = 0; // 59
    virtual void vSetHauteur(LONG x) = 0; // 60
    virtual LONG nGetHauteur() = 0; // 61
    virtual void vSetMot156(LONG x) = 0; // 62
    virtual LONG nGetMot156() = 0; // 63
    virtual void vSetMot256(LONG x) = 0; // 64
    virtual LONG nGetMot256() = 0; // 65
    virtual void vSetMot84(LONG x) = 0; // 66
    virtual LONG nGetMot84() = 0; // 67
    virtual void vSetMot112(LONG x) = 0; // 68
    virtual LONG nGetMot112() = 0; // 69
    virtual void vSetMot188(LONG x) = 0; // 70
    virtual LONG nGetMot188() = 0; // 71
    virtual void vSetTableau(LONG x) = 0; // 72
    virtual LONG nGetTableau() = 0; // 73
    virtual void vSetCelluleTableau(LONG x) = 0; // 74
    virtual LONG nGetCelluleTableau() = 0; // 75
    virtual void vSetMot144(LONG x) = 0; // 76
    virtual LONG nGetMot144() = 0; // 77
    virtual void vSetMot148(LONG x) = 0; // 78
    virtual LONG nGetMot148() = 0; // 79
    virtual void vSetImage(IImage* x) = 0; // 80
    virtual IImage* pGetImage() = 0; // 81
    virtual void vSetTexte2(const char16_t* x) = 0; // 82
    virtual const char16_t* psGetTexte2() = 0; // 83
    virtual void vSetMot72(LONG x) = 0; // 84
    virtual LONG nGetMot72() = 0; // 85
    virtual void vSetMot76(LONG x) = 0; // 86
    virtual LONG nGetMot76() = 0; // 87
    virtual void vSetMot64(LONG x) = 0; // 88
    virtual LONG nGetMot64() = 0; // 89
    virtual void vSetMot68(LONG x) = 0; // 90
    virtual LONG nGetMot68() = 0; // 91
    virtual void vSetMot140(LONG x) = 0; // 92
    virtual LONG nGetMot140() = 0; // 93
    virtual void vSetContenuRTF(CQXBuffer* x) = 0; // 94
    virtual CQXBuffer* pGetContenuRTF() = 0; // 95
    virtual BOOL bAContenuRTF() = 0; // 96
    virtual void vSetDebutPlageRTF(LONG x) = 0; // 97
    virtual LONG nGetDebutPlageRTF() = 0; // 98
    // Writes the word at offset 132, while the getter in the next slot reads the one at 136.
    virtual void vSetMot132(LONG x) = 0; // 99
    virtual LONG nGetPlageRTF() = 0; // 100
    virtual void vSetMot176(LONG x) = 0; // 101
    virtual LONG nGetMot176() = 0; // 102
    virtual void vSetMot248(LONG x) = 0; // 103
    virtual LONG nGetMot248() = 0; // 104
    virtual void vSetMot164(LONG x) = 0; // 105
    virtual LONG nGetMot164() = 0; // 106
    virtual void vSetMot168(LONG x) = 0; // 107
    virtual LONG nGetMot168() = 0; // 108
    virtual void vSetMot204(LONG x) = 0; // 109
    virtual LONG nGetMot204() = 0; // 110
    virtual void vSetMot200(LONG x) = 0; // 111
    virtual LONG nGetMot200() = 0; // 112
    virtual void vSetMot260(LONG x) = 0; // 113
    virtual LONG nGetMot260() = 0; // 114
    // Gives the same word as nGetPlageRTF in slot 100.
    virtual LONG nGetLongueurRTF() = 0; // 115
    virtual LONG nGetTailleContenuRTF() = 0; // 116
    virtual void vSetLongueurRTF(LONG x) = 0; // 117
    virtual void vSetMot240(LONG x) = 0; // 118
    virtual LONG nGetMot240() = 0; // 119
    virtual LONG nReserve120() = 0; // 120: 0
    // Kept beside the record, so it does not appear in pGetStructure and clearing the record
    // leaves it as it was.
    virtual LONG nGetMotSupplementaire() = 0; // 121
    virtual void vSetMotSupplementaire(LONG n) = 0; // 122
    // Lends the held object without adding a reference; a caller that keeps it has to add its own.
    virtual IInterfaceAddRefRelease* pGetObjetAttache() = 0; // 123
    // 124: releases the previous object and keeps this one without adding a reference.
    virtual void vSetObjetAttache(IInterfaceAddRefRelease* p) = 0;

protected:
    // Protected and not virtual: an object cannot be deleted through this interface, it has to go
    // through vRelease.
    ~IParamObjet() = default;
};

// The HTML side of the same object, reached from IParamObjet through pGetParamObjetHTML. It gives
// access to the words that follow the object properties and to data kept outside the record:
// JavaScript code, CSS styles, strings and a held object.
class IParamObjetHTML : public IInterfaceAddRefRelease {
public:
    virtual LONG nGetVersion() = 0; // 2: 28
    // The live record, object properties included. Writing here is the only way to fill the words
    // below that have a getter and no setter.
    virtual stPARAMOBJET* pGetStructure() = 0; // 3
    // 4: adds a reference to the style and appends it to the object's CSS list.
    virtual void vAjouteStyleCSS(IStyleCSS* pStyle) = 0;
    // Adds no reference, unlike pGetParamObjetHTML in the other direction, so the result must not
    // be released on its account.
    virtual IParamObjet* pGetParamObjet() = 0; // 5
    virtual void vSetMotHTML304(LONG n) = 0; // 6
    virtual LONG nGetMotHTML304() = 0; // 7
    virtual void vSetMotHTML404(LONG n) = 0; // 8
    virtual LONG nGetMotHTML404() = 0; // 9
    // From here to slot 51 the words are read-only through the interface; each getter takes its
    // word at the record offset in its name.
    virtual LONG nGetMotHTML296() = 0; // 10
    virtual LONG nGetMotHTML300() = 0; // 11
    virtual LONG nGetMotHTML280() = 0; // 12
    virtual LONG nGetMotHTML592() = 0; // 13
    virtual LONG nGetMotHTML588() = 0; // 14
    virtual LONG nGetMotHTML648() = 0; // 15
    virtual LONG nGetMotHTML652() = 0; // 16
    virtual LONG nGetMotHTML656() = 0; // 17
    virtual LONG nGetMotHTML660() = 0; // 18
    virtual LONG nGetMotHTML664() = 0; // 19
    virtual LONG nGetMotHTML668() = 0; // 20
    virtual LONG nGetMotHTML672() = 0; // 21
    virtual LONG nGetMotHTML676() = 0; // 22
    virtual LONG nGetMotHTML632() = 0; // 23
    virtual LONG nGetMotHTML600() = 0; // 24
    virtual LONG nGetMotHTML312() = 0; // 25
    virtual LONG nGetMotHTML864() = 0; // 26
    virtual LONG nGetMotHTML868() = 0; // 27
    virtual LONG nGetMotHTML948() = 0; // 28
    virtual LONG nGetMotHTML952() = 0; // 29
    virtual LONG nGetMotHTML472() = 0; // 30
    virtual LONG nGetMotHTML476() = 0; // 31
    virtual LONG nGetMotHTML732() = 0; // 32
    virtual LONG nGetMotHTML816() = 0; // 33
    virtual LONG nGetMotHTML680() = 0; // 34
    virtual LONG nGetMotHTML684() = 0; // 35
    virtual LONG nGetMotHTML688() = 0; // 36
    virtual LONG nGetMotHTML700() = 0; // 37
    virtual LONG nGetMotHTML692() = 0; // 38
    virtual LONG nGetMotHTML696() = 0; // 39
    virtual LONG nGetMotHTML464() = 0; // 40
    virtual LONG nGetMotHTML748() = 0; // 41
    virtual LONG nGetMotHTML752() = 0; // 42
    virtual LONG nGetMotHTML716() = 0; // 43
    virtual LONG nGetMotHTML284() = 0; // 44
    virtual LONG nGetMotHTML452() = 0; // 45
    virtual LONG nGetMotHTML532() = 0; // 46
    virtual LONG nGetMotHTML456() = 0; // 47
    virtual LONG nGetMotHTML460() = 0; // 48
    virtual LONG nGetMotHTML1116() = 0; // 49
    virtual LONG nGetMotHTML636() = 0; // 50
    virtual LONG nGetMotHTML764() = 0; // 51
    // The A and B words are not part of the record: pGetStructure does not show them.
    virtual void vSetMotHTMLA0(LONG n) = 0; // 52
    virtual LONG nGetMotHTMLA0() = 0; // 53
    virtual void vSetMotHTMLA1(LONG n) = 0; // 54
    virtual LONG nGetMotHTMLA1() = 0; // 55
    // 56: the newest code stored for the event, null when none.
    virtual const char16_t* psGetCodeJS(_eEVENTJS eEvenement) = 0;
    // Code stored again for an event is found before the earlier one.
    virtual void vSetCodeJS(_eEVENTJS eEvenement, const char16_t* pszCode) = 0; // 57
    virtual void vSetMotHTMLB0(LONG n) = 0; // 58
    virtual LONG nGetMotHTMLB0() = 0; // 59
    virtual void vSetMotHTMLB1(LONG n) = 0; // 60
    virtual LONG nGetMotHTMLB1() = 0; // 61
    virtual void vSetMotHTMLB2(LONG n) = 0; // 62
    virtual LONG nGetMotHTMLB2() = 0; // 63
    // 64: releases the previous object and references the new one.
    virtual void vSetObjetHTML(IInterfaceAddRefRelease* p) = 0;
    // Borrowed as well: it stays valid until vSetObjetHTML replaces it or the parameter object is
    // reset, unless the caller adds a reference.
    virtual IInterfaceAddRefRelease* pGetObjetHTML() = 0; // 65
    // Points to the object's own string, which the caller can read or change in place but must not
    // free.
    virtual CXYStringW* pGetChaine1() = 0; // 66
    // The address of two consecutive LONG values inside the object, open to writing.
    virtual LONG* pGetPaire1() = 0; // 67
    // The reserved operations keep the slots occupied, so that pGetPaire2 stays at 79 and
    // pGetChaine2 at 95. They answer 0 and have no effect.
    virtual LONG nReserveHTML68() = 0; // 68: 0
    virtual LONG nReserveHTML69() = 0; // 69: 0
    virtual LONG nReserveHTML70() = 0; // 70: 0
    virtual LONG nReserveHTML71() = 0; // 71: 0
    virtual LONG nReserveHTML72() = 0; // 72: 0
    virtual LONG nReserveHTML73() = 0; // 73: 0
    virtual LONG nReserveHTML74() = 0; // 74: 0
    virtual LONG nReserveHTML75() = 0; // 75: 0
    virtual LONG nReserveHTML76() = 0; // 76: 0
    virtual LONG nReserveHTML77() = 0; // 77: 0
    virtual LONG nReserveHTML78() = 0; // 78: 0
    virtual LONG* pGetPaire2() = 0; // 79
    virtual LONG nReserveHTML80() = 0; // 80: 0
    virtual LONG nReserveHTML81() = 0; // 81: 0
    virtual LONG nReserveHTML82() = 0; // 82: 0
    virtual LONG nReserveHTML83() = 0; // 83: 0
    virtual LONG nReserveHTML84() = 0; // 84: 0
    virtual LONG nReserveHTML85() = 0; // 85: 0
    virtual LONG nReserveHTML86() = 0; // 86: 0
    virtual LONG nReserveHTML87() = 0; // 87: 0
    virtual LONG nReserveHTML88() = 0; // 88: 0
    virtual LONG nReserveHTML89() = 0; // 89: 0
    virtual LONG nReserveHTML90() = 0; // 90: 0
    virtual LONG nReserveHTML91() = 0; // 91: 0
    virtual LONG nReserveHTML92() = 0; // 92: 0
    virtual LONG nReserveHTML93() = 0; // 93: 0
    virtual LONG nReserveHTML94() = 0; // 94: 0
    virtual CXYStringW* pGetChaine2() = 0; // 95
    virtual LONG nReserveHTML96() = 0; // 96: 0
    virtual LONG nReserveHTML97() = 0; // 97: 0
    virtual LONG nReserveHTML98() = 0; // 98: 0
    virtual LONG nReserveHTML99() = 0; // 99: 0
    virtual LONG nReserveHTML100() = 0; // 100: 0
    virtual LONG nReserveHTML101() = 0; // 101: 0
    virtual LONG nReserveHTML102() = 0; // 102: 0
    virtual LONG nReserveHTML103() = 0; // 103: 0
    virtual LONG nReserveHTML104() = 0; // 104: 0
    virtual LONG nReserveHTML105() = 0; // 105: 0
    virtual LONG nReserveHTML106() = 0; // 106: 0
    virtual LONG nReserveHTML107() = 0; // 107: 0

protected:
    ~IParamObjetHTML() = default;
};

// Page parameters as the runtime fills them. CPageRTF::bOuvre reads the layout and the reading
// direction from the record during the call, so they have to be set before it; changing them
// afterwards has no effect on the open document.
class IParamPage : public IInterfaceAddRefRelease {
public:
    virtual LONG nGetVersion() = 0;             // 2: 2
    // The record itself and not a copy: the runtime sets its choices by writing into it, as there
    // is no setter for single words.
    virtual stPARAMPAGE* pGetStructure() = 0;   // 3
    virtual void* pGetObjet() = 0;              // 4: the object itself
    virtual void vSetChaine(const char16_t* pszChaine) = 0; // 5: keeps a copy
    // The address belongs to the kept copy, so a later vSetChaine can make it invalid.
    virtual const char16_t* psGetChaine() = 0;  // 6: null when none
    virtual LONG nReserve7() = 0;               // 7: 0
    virtual LONG nReserve8() = 0;               // 8: 0

protected:
    ~IParamPage() = default;
};

// IParamObjet over a record R (stPARAMEXPORT, or stPARAMOBJET whose first part it is), with the
// extra word and the held object.
template <class R> class TParamObjet : public IParamObjet {
public:
    // Gives the record its size and version at once, so a reader never meets one with a size of 0.
    TParamObjet() { vZero(); }
    // A copied object would hold the attached object without a reference of its own, and both
    // destructors would release it. vCopieDe is the way to copy properties.
    TParamObjet(const TParamObjet&) = delete;
    TParamObjet& operator=(const TParamObjet&) = delete;

    LONG nGetVersion() override { return 4; }
    // Null unless a derived class opens its record: CParamObjet overrides this, while
    // CParamObjetRTF keeps the null and shows its record through the HTML side.
    stPARAMEXPORT* pGetStructure() override { return nullptr; }
    void* pGetObjet() override { return nullptr; }
    // Null tells the caller that the object has no HTML side; this holds for CParamObjet.
    IParamObjetHTML* pGetParamObjetHTML() override { return nullptr; }
    // All the accessors go through rExport, so the same code serves a bare stPARAMEXPORT and the
    // one at the head of a stPARAMOBJET. They store what they are given without checking it.
    void vSetType(LONG x) override { rExport().nType = x; }
    LONG nGetType() override { return rExport().nType; }
    void vSetConteneur(IObjetConteneur* x) override { rExport().pConteneur = x; }
    IObjetConteneur* pGetConteneur() override { return rExport().pConteneur; }
    void vSetX(LONG x) override { rExport().nX = x; }
    LONG nGetX() override { return rExport().nX; }
    void vSetY(LONG x) override { rExport().nY = x; }
    LONG nGetY() override { return rExport().nY; }
    void vSetMot88(LONG x) override { rExport().nMot88 = x; }
    LONG nGetMot88() override { return rExport().nMot88; }
    void vSetDroite(LONG x) override { rExport().nDroite = x; }
    LONG nGetDroite() override { return rExport().nDroite; }
    void vSetBas(LONG x) override { rExport().nBas = x; }
    LONG nGetBas() override { return rExport().nBas; }
    void vSetTailleMini(LONG x) override { rExport().nTailleMini = x; }
    LONG nGetTailleMini() override { return rExport().nTailleMini; }
    void vSetMot80(LONG x) override { rExport().nMot80 = x; }
    LONG nGetMot80() override { return rExport().nMot80; }
    void vSetMot104(LONG x) override { rExport().nMot104 = x; }
    LONG nGetMot104() override { return rExport().nMot104; }
    void vSetMot180(LONG x) override { rExport().nMot180 = x; }
    LONG nGetMot180() override { return rExport().nMot180; }
    void vSetMot184(LONG x) override { rExport().nMot184 = x; }
    LONG nGetMot184() override { return rExport().nMot184; }
    void vSetMot172(LONG x) override { rExport().nMot172 = x; }
    LONG nGetMot172() override { return rExport().nMot172; }
    void vSetMot48(LONG x) override { rExport().nMot48 = x; }
    LONG nGetMot48() override { return rExport().nMot48; }
    void vSetMot52(LONG x) override { rExport().nMot52 = x; }
    LONG nGetMot52() override { return rExport().nMot52; }
    void vSetMot56(LONG x) override { rExport().nMot56 = x; }
    LONG nGetMot56() override { return rExport().nMot56; }
    void vSetMot60(LONG x) override { rExport().nMot60 = x; }
    LONG nGetMot60() override { return rExport().nMot60; }
    void vSetPolice(IStyleCSS* x) override { rExport().pPolice = x; }
    IStyleCSS* pGetPolice() override { return rExport().pPolice; }
    void vSetPolice2(IStyleCSS* x) override { rExport().pPolice2 = x; }
    IStyleCSS* pGetPolice2() override { return rExport().pPolice2; }
    void vSetMot252(LONG x) override { rExport().nMot252 = x; }
    LONG nGetMot252() override { return rExport().nMot252; }
    void vSetEpaisseurBord(LONG x) override { rExport().nEpaisseurBord = x; }
    LONG nGetEpaisseurBord() override { return rExport().nEpaisseurBord; }
    void vSetMot100(LONG x) override { rExport().nMot100 = x; }
    LONG nGetMot100() override { return rExport().nMot100; }
    void vSetMot152(LONG x) override { rExport().nMot152 = x; }
    LONG nGetMot152() override { return rExport().nMot152; }
    void vSetMot244(LONG x) override { rExport().nMot244 = x; }
    LONG nGetMot244() override { return rExport().nMot244; }
    void vSetTexte(const char16_t* x) override { rExport().pszTexte = x; }
    const char16_t* psGetTexte() override { return rExport().pszTexte; }
    void vSetMot108(LONG x) override { rExport().nMot108 = x; }
    LONG nGetMot108() override { return rExport().nMot108; }
    void vSetLargeur(LONG x) override { rExport().nLargeur = x; }
    LONG nGetLargeur() override { return rExport().nLargeur; }
    void vSetHauteur(LONG x) override { rExport().nHauteur = x; }
    LONG nGetHauteur() override { return rExport().nHauteur; }
    void vSetMot156(LONG x) override { rExport().nMot156 = x; }
    LONG nGetMot156() override { return rExport().nMot156; }
    void vSetMot256(LONG x) override { rExport().nMot256 = x; }
    LONG nGetMot256() override { return rExport().nMot256; }
    void vSetMot84(LONG x) override { rExport().nMot84 = x; }
    LONG nGetMot84() override { return rExport().nMot84; }
    void vSetMot112(LONG x) override { rExport().nMot112 = x; }
    LONG nGetMot112() override { return rExport().nMot112; }
    void vSetMot188(LONG x) override { rExport().nMot188 = x; }
    LONG nGetMot188() override { return rExport().nMot188; }
    void vSetTableau(LONG x) override { rExport().nTableau = x; }
    LONG nGetTableau() override { return rExport().nTableau; }
    void vSetCelluleTableau(LONG x) override { rExport().nCelluleTableau = x; }
    LONG nGetCelluleTableau() override { return rExport().nCelluleTableau; }
    void vSetMot144(LONG x) override { rExport().nMot144 = x; }
    LONG nGetMot144() override { return rExport().nMot144; }
    void vSetMot148(LONG x) override { rExport().nMot148 = x; }
    LONG nGetMot148() override { return rExport().nMot148; }
    void vSetImage(IImage* x) override { rExport().pImage = x; }
    IImage* pGetImage() override { return rExport().pImage; }
    void vSetTexte2(const char16_t* x) override { rExport().pszTexte2 = x; }
    const char16_t* psGetTexte2() override { return rExport().pszTexte2; }
    void vSetMot72(LONG x) override { rExport().nMot72 = x; }
    LONG nGetMot72() override { return rExport().nMot72; }
    void vSetMot76(LONG x) override { rExport().nMot76 = x; }
    LONG nGetMot76() override { return rExport().nMot76; }
    void vSetMot64(LONG x) override { rExport().nMot64 = x; }
    LONG nGetMot64() override { return rExport().nMot64; }
    void vSetMot68(LONG x) override { rExport().nMot68 = x; }
    LONG nGetMot68() override { return rExport().nMot68; }
    void vSetMot140(LONG x) override { rExport().nMot140 = x; }
    LONG nGetMot140() override { return rExport().nMot140; }
    void vSetContenuRTF(CQXBuffer* x) override { rExport().pContenuRTF = x; }
    CQXBuffer* pGetContenuRTF() override { return rExport().pContenuRTF; }
    BOOL bAContenuRTF() override { return rExport().pContenuRTF != nullptr; }
    void vSetDebutPlageRTF(LONG x) override { rExport().nDebutPlageRTF = x; }
    LONG nGetDebutPlageRTF() override { return rExport().nDebutPlageRTF; }
    void vSetMot132(LONG x) override { rExport().nMot132 = x; }
    LONG nGetPlageRTF() override { return rExport().nPlageRTF; }
    void vSetMot176(LONG x) override { rExport().nMot176 = x; }
    LONG nGetMot176() override { return rExport().nMot176; }
    void vSetMot248(LONG x) override { rExport().nMot248 = x; }
    LONG nGetMot248() override { return rExport().nMot248; }
    void vSetMot164(LONG x) override { rExport().nMot164 = x; }
    LONG nGetMot164() override { return rExport().nMot164; }
    void vSetMot168(LONG x) override { rExport().nMot168 = x; }
    LONG nGetMot168() override { return rExport().nMot168; }
    void vSetMot204(LONG x) override { rExport().nMot204 = x; }
    LONG nGetMot204() override { return rExport().nMot204; }
    void vSetMot200(LONG x) override { rExport().nMot200 = x; }
    LONG nGetMot200() override { return rExport().nMot200; }
    void vSetMot260(LONG x) override { rExport().nMot260 = x; }
    LONG nGetMot260() override { return rExport().nMot260; }
    // nPlageRTF under a second name, paired with vSetLongueurRTF.
    LONG nGetLongueurRTF() override { return rExport().nPlageRTF; }
    LONG nGetTailleContenuRTF() override { return rExport().nTailleContenuRTF; }
    void vSetLongueurRTF(LONG x) override { rExport().nPlageRTF = x; }
    void vSetMot240(LONG x) override { rExport().nMot240 = x; }
    LONG nGetMot240() override { return rExport().nMot240; }
    LONG nReserve120() override { return 0; }
    LONG nGetMotSupplementaire() override { return m_nMotSupplementaire; }
    void vSetMotSupplementaire(LONG n) override { m_nMotSupplementaire = n; }
    IInterfaceAddRefRelease* pGetObjetAttache() override { return m_pObjetAttache; }
    void vSetObjetAttache(IInterfaceAddRefRelease* p) override {
        // The caller hands its reference over, so even the same object gives one back.
        IInterfaceAddRefRelease* pAncien = m_pObjetAttache;
        // The new object is in place before the old one is released, so a destructor that runs
        // during the release does not find the old pointer here.
        m_pObjetAttache = p;
        if (pAncien != nullptr) pAncien->vRelease();
    }

protected:
    // Not virtual, because destruction is left to the final classes that carry the reference
    // count. Of all the pointers only the attached object is released; those in the record are not
    // owned.
    ~TParamObjet() {
        if (m_pObjetAttache != nullptr) m_pObjetAttache->vRelease();
    }
    // The two overloads pick the object properties by the type of m_st at compile time, so no cast
    // depends on where they lie in the record.
    static stPARAMEXPORT& rExportDe(stPARAMEXPORT& st) { return st; }
    static stPARAMEXPORT& rExportDe(stPARAMOBJET& st) { return st.stExport; }
    stPARAMEXPORT& rExport() { return rExportDe(m_st); }
    // Zeroed, then its size and version.
    void vZero() {
        // Pointers in the record become null without a release, which is right because the record
        // owns none of them.
        m_st = R{};
        // The size comes after the clearing, which would erase it. It is the size of R, so the two
        // kinds of record announce different sizes under the same version.
        rExport().nTaille = DWORD(sizeof(R));
        rExport().nVersion = kVersionParamObjet;
    }

    // Declared without an initial value; the constructor fills it through vZero before anyone can
    // read it.
    R m_st;
    // Outside the record on purpose of access alone: vZero does not touch it, so it survives when
    // CParamObjetRTF is recycled.
    LONG m_nMotSupplementaire = 0;
    // Holds the one reference the caller of vSetObjetAttache handed over, given back on
    // replacement or destruction.
    IInterfaceAddRefRelease* m_pObjetAttache = nullptr;
};

// The generator's copy of an object's properties.
class CParamObjet final : public CImplInterfaceAddRefRelease<TParamObjet<stPARAMEXPORT>, CAddRefRelease> {
public:
    // The base constructor has already cleared the record and set its size and version.
    CParamObjet() = default;
    // Direct access to the copied properties, including words for which the interface has no
    // getter.
    stPARAMEXPORT* pGetStructure() override { return &m_st; }
    void* pGetObjet() override { return this; }
    // Every property of the source, through its getters; the RTF content's length, the extra
    // word and the held object are not copied.
    void vCopieDe(IParamObjet* pSource);
};

// JavaScript code per event, newest first.
class CCodeJSParEvenement : public CTemplateHashTableKey32<_eEVENTJS, CXYStringW> {
public:
    CCodeJSParEvenement() : CTemplateHashTableKey32<_eEVENTJS, CXYStringW>(7) {}
    const char16_t* psGetCode(_eEVENTJS eEvenement) const {
        // No entry for the event gives null, which differs from an entry whose string is empty.
        // The address returned points into the table's string and must not be freed.
        const CXYStringW* ps = pCherche(eEvenement);
        return ps != nullptr ? ps->psz() : nullptr;
    }
    void vSetCode(_eEVENTJS eEvenement, const char16_t* pszCode) { bAjoute(eEvenement, CXYStringW(pszCode)); }
};

// IParamObjetHTML under other names for the two operations whose names IParamObjet also uses
// with other answers (the version and the record).
class CCoteParamObjetHTML : public IParamObjetHTML {
public:
    // Two bases of CParamObjetRTF declare nGetVersion with the same signature, and one override
    // there would answer for both. Fixing the answer here keeps 28 for callers of the HTML side
    // and 4 for callers of IParamObjet.
    LONG nGetVersion() final { return 28; }
    // The two pGetStructure differ only in their return type, so a single class could not declare
    // both. This one forwards to a name of its own, which CParamObjetRTF can override.
    stPARAMOBJET* pGetStructure() final { return pGetStructureHTML(); }
    virtual stPARAMOBJET* pGetStructureHTML() = 0;

protected:
    ~CCoteParamObjetHTML() = default;
};

// The object handed to the runtime for each page object.
class CParamObjetRTF final : public CImplInterfaceAddRefRelease<TParamObjet<stPARAMOBJET>, CAddRefRelease>,
                             public CCoteParamObjetHTML {
public:
    CParamObjetRTF();
    ~CParamObjetRTF() override;

    // Both interfaces share the one count.
    LONG vAddRef() override { return CAddRefRelease::vAddRef(); }
    // One override serves both inherited interfaces, so a reference taken through one pointer may
    // be given back through the other.
    LONG vRelease() override { return CAddRefRelease::vRelease(); }
    // The caller has to release what it receives. Until it does, the count stays at 2 or more
    // while the generator keeps the object, and pRecycle makes a new one instead.
    IParamObjetHTML* pGetParamObjetHTML() override {
        CAddRefRelease::vAddRef();
        // The conversion to the return type moves the address to the HTML base, so the two
        // interface pointers of one object differ. They must not be compared or exchanged through
        // void*.
        return this;
    }

    // Record zeroed with its size and version; the two HTML words, the first two of the three
    // and the first pair 0, the held HTML object released. The JavaScript table, the CSS list,
    // the strings, the second pair, the third HTML word, the extra word and the held object stay.
    void vReinitialise();

    // The object to hand the runtime for its next page object: the kept one, given a reference
    // and reset, when only its keeper holds it; else a new one (count 1, not kept).
    static CParamObjetRTF* pRecycle(CParamObjetRTF* pGarde);

    // ---- IParamObjetHTML
    stPARAMOBJET* pGetStructureHTML() override { return &m_st; }
    // Null is ignored. The reference is added only when the list has really grown, so a failed
    // insertion leaves the style's count as it was.
    void vAjouteStyleCSS(IStyleCSS* pStyle) override;
    IParamObjet* pGetParamObjet() override { return this; }
    // Offset 304 is word 10 of anMotsPage and offset 404 word 35; both are cleared with the record
    // by vReinitialise.
    void vSetMotHTML304(LONG n) override { m_st.nMotPage(304) = n; }
    LONG nGetMotHTML304() override { return m_st.nMotPage(304); }
    void vSetMotHTML404(LONG n) override { m_st.nMotPage(404) = n; }
    LONG nGetMotHTML404() override { return m_st.nMotPage(404); }
    // The getters down to offset 764 below have no setter: they return 0 after a reset until the
    // runtime writes the words through pGetStructureHTML.
    LONG nGetMotHTML296() override { return m_st.nMotPage(296); }
    LONG nGetMotHTML300() override { return m_st.nMotPage(300); }
    LONG nGetMotHTML280() override { return m_st.nMotPage(280); }
    LONG nGetMotHTML592() override { return m_st.nMotPage(592); }
    LONG nGetMotHTML588() override { return m_st.nMotPage(588); }
    LONG nGetMotHTML648() override { return m_st.nMotPage(648); }
    LONG nGetMotHTML652() override { return m_st.nMotPage(652); }
    LONG nGetMotHTML656() override { return m_st.nMotPage(656); }
    LONG nGetMotHTML660() override { return m_st.nMotPage(660); }
    LONG nGetMotHTML664() override { return m_st.nMotPage(664); }
    LONG nGetMotHTML668() override { return m_st.nMotPage(668); }
    LONG nGetMotHTML672() override { return m_st.nMotPage(672); }
    LONG nGetMotHTML676() override { return m_st.nMotPage(676); }
    LONG nGetMotHTML632() override { return m_st.nMotPage(632); }
    LONG nGetMotHTML600() override { return m_st.nMotPage(600); }
    LONG nGetMotHTML312() override { return m_st.nMotPage(312); }
    LONG nGetMotHTML864() override { return m_st.nMotPage(864); }
    LONG nGetMotHTML868() override { return m_st.nMotPage(868); }
    LONG nGetMotHTML948() override { return m_st.nMotPage(948); }
    LONG nGetMotHTML952() override { return m_st.nMotPage(952); }
    LONG nGetMotHTML472() override { return m_st.nMotPage(472); }
    LONG nGetMotHTML476() override { return m_st.nMotPage(476); }
    LONG nGetMotHTML732() override { return m_st.nMotPage(732); }
    LONG nGetMotHTML816() override { return m_st.nMotPage(816); }
    LONG nGetMotHTML680() override { return m_st.nMotPage(680); }
    LONG nGetMotHTML684() override { return m_st.nMotPage(684); }
    LONG nGetMotHTML688() override { return m_st.nMotPage(688); }
    LONG nGetMotHTML700() override { return m_st.nMotPage(700); }
    LONG nGetMotHTML692() override { return m_st.nMotPage(692); }
    LONG nGetMotHTML696() override { return m_st.nMotPage(696); }
    LONG nGetMotHTML464() override { return m_st.nMotPage(464); }
    LONG nGetMotHTML748() override { return m_st.nMotPage(748); }
    LONG nGetMotHTML752() override { return m_st.nMotPage(752); }
    LONG nGetMotHTML716() override { return m_st.nMotPage(716); }
    LONG nGetMotHTML284() override { return m_st.nMotPage(284); }
    LONG nGetMotHTML452() override { return m_st.nMotPage(452); }
    LONG nGetMotHTML532() override { return m_st.nMotPage(532); }
    LONG nGetMotHTML456() override { return m_st.nMotPage(456); }
    LONG nGetMotHTML460() override { return m_st.nMotPage(460); }
    // The highest offset read here: (1116 - 264) / 4 = 213, well inside the 332 words.
    LONG nGetMotHTML1116() override { return m_st.nMotPage(1116); }
    LONG nGetMotHTML636() override { return m_st.nMotPage(636); }
    LONG nGetMotHTML764() override { return m_st.nMotPage(764); }
    // Stored beside the record, which is why vReinitialise clears these words separately from
    // vZero.
    void vSetMotHTMLA0(LONG n) override { m_anMotsHTMLA[0] = n; }
    LONG nGetMotHTMLA0() override { return m_anMotsHTMLA[0]; }
    void vSetMotHTMLA1(LONG n) override { m_anMotsHTMLA[1] = n; }
    LONG nGetMotHTMLA1() override { return m_anMotsHTMLA[1]; }
    const char16_t* psGetCodeJS(_eEVENTJS eEvenement) override { return m_clCodeJS.psGetCode(eEvenement); }
    void vSetCodeJS(_eEVENTJS eEvenement, const char16_t* pszCode) override { m_clCodeJS.vSetCode(eEvenement, pszCode); }
    void vSetMotHTMLB0(LONG n) override { m_anMotsHTMLB[0] = n; }
    LONG nGetMotHTMLB0() override { return m_anMotsHTMLB[0]; }
    void vSetMotHTMLB1(LONG n) override { m_anMotsHTMLB[1] = n; }
    LONG nGetMotHTMLB1() override { return m_anMotsHTMLB[1]; }
    // A value set here is still there after pRecycle, so it has to be set again for each object
    // that needs another one.
    void vSetMotHTMLB2(LONG n) override { m_anMotsHTMLB[2] = n; }
    LONG nGetMotHTMLB2() override { return m_anMotsHTMLB[2]; }
    void vSetObjetHTML(IInterfaceAddRefRelease* p) override;
    // Null after a reset, because vReinitialise releases the object and forgets it.
    IInterfaceAddRefRelease* pGetObjetHTML() override { return m_pObjetHTML; }
    CXYStringW* pGetChaine1() override { return &m_sChaine1; }
    // The array decays to the address of its first element, so the caller may use indexes 0 and 1
    // and no more.
    LONG* pGetPaire1() override { return m_anPaire1; }
    // Unlike the first pair, its two values are carried over when the object is recycled.
    LONG* pGetPaire2() override { return m_anPaire2; }
    CXYStringW* pGetChaine2() override { return &m_sChaine2; }
    LONG nReserveHTML68() override { return 0; }
    LONG nReserveHTML69() override { return 0; }
    LONG nReserveHTML70() override { return 0; }
    LONG nReserveHTML71() override { return 0; }
    LONG nReserveHTML72() override { return 0; }
    LONG nReserveHTML73() override { return 0; }
    LONG nReserveHTML74() override { return 0; }
    LONG nReserveHTML75() override { return 0; }
    LONG nReserveHTML76() override { return 0; }
    LONG nReserveHTML77() override { return 0; }
    LONG nReserveHTML78() override { return 0; }
    LONG nReserveHTML80() override { return 0; }
    LONG nReserveHTML81() override { return 0; }
    LONG nReserveHTML82() override { return 0; }
    LONG nReserveHTML83() override { return 0; }
    LONG nReserveHTML84() override { return 0; }
    LONG nReserveHTML85() override { return 0; }
    LONG nReserveHTML86() override { return 0; }
    LONG nReserveHTML87() override { return 0; }
    LONG nReserveHTML88() override { return 0; }
    LONG nReserveHTML89() override { return 0; }
    LONG nReserveHTML90() override { return 0; }
    LONG nReserveHTML91() override { return 0; }
    LONG nReserveHTML92() override { return 0; }
    LONG nReserveHTML93() override { return 0; }
    LONG nReserveHTML94() override { return 0; }
    LONG nReserveHTML96() override { return 0; }
    LONG nReserveHTML97() override { return 0; }
    LONG nReserveHTML98() override { return 0; }
    LONG nReserveHTML99() override { return 0; }
    LONG nReserveHTML100() override { return 0; }
    LONG nReserveHTML101() override { return 0; }
    LONG nReserveHTML102() override { return 0; }
    LONG nReserveHTML103() override { return 0; }
    LONG nReserveHTML104() override { return 0; }
    LONG nReserveHTML105() override { return 0; }
    LONG nReserveHTML106() override { return 0; }
    LONG nReserveHTML107() override { return 0; }

    int nGetNombreStylesCSS() const { return m_tabStylesCSS.nGetNombre(); }
    // Lends the style without a reference. An index is expected to be below nGetNombreStylesCSS.
    IStyleCSS* pGetStyleCSS(int i) const { return m_tabStylesCSS.pElement(i); }

private:
    // Cleared by vReinitialise in full, both words.
    LONG m_anMotsHTMLA[2] = {};
    // Keeps its entries when the object is recycled, so code stored for one page object can still
    // be found for the next.
    CCodeJSParEvenement m_clCodeJS;
    // Holds one reference per stored style, added by vAjouteStyleCSS. Recycling does not empty it,
    // so the styles of successive page objects accumulate.
    CTTableauPtr_vRelease<IStyleCSS> m_tabStylesCSS{20};
    // Three words, of which vReinitialise clears indexes 0 and 1.
    LONG m_anMotsHTMLB[3] = {};
    // A counted reference, given back by the destructor, by vReinitialise or when vSetObjetHTML
    // replaces it. It has to start as null because the constructor calls vReinitialise, which
    // releases whatever is here.
    IInterfaceAddRefRelease* m_pObjetHTML = nullptr;
    CXYStringW m_sChaine1;
    // The start of the pair returned by pGetPaire1; a reset writes 0 through to the address a
    // caller may still hold.
    LONG m_anPaire1[2] = {};
    LONG m_anPaire2[2] = {};
    CXYStringW m_sChaine2;
};

// The page parameters. The inherited record is the runtime's default one and nothing reads it;
// the member record is the one handed out.
class CParamPage final : public stPARAMPAGE, public CImplInterfaceAddRefRelease<IParamPage, CAddRefRelease> {
public:
    CParamPage();
    LONG nGetVersion() override { return 2; }
    // Gives the member record. The inherited one has fields of the same names, so code in this
    // class has to write m_stPage.bPositionAbsolue; the bare name would reach the inherited field,
    // which the generator does not read.
    stPARAMPAGE* pGetStructure() override { return &m_stPage; }
    void* pGetObjet() override { return this; }
    // The string is taken into m_sChaine, apart from the record, so neither its address nor its
    // length shows in stPARAMPAGE.
    void vSetChaine(const char16_t* pszChaine) override { m_sChaine.nAffecte(pszChaine); }
    const char16_t* psGetChaine() override { return m_sChaine.pszBloc(); }
    LONG nReserve7() override { return 0; }
    LONG nReserve8() override { return 0; }

private:
    // Starts with the default values of stPARAMPAGE, which the constructor then completes with
    // size and version.
    stPARAMPAGE m_stPage;
    CXYStringW m_sChaine;
};
