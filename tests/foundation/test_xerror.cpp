/*
 * Drives CXError through errors raised from a module descriptor, message and detail texts, typed
 * parameters, nested errors, copies and moves. Two descriptors feed it: gstDescripteurModule, and
 * gstTest, whose small lookup can provoke an empty, a missing or a plain message. Ownership is
 * watched from outside, through a destruction counter and a reference count. Steps within a test
 * build on what earlier steps left in the error, so their order matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/heap.h"
#include "foundation/messages.h"
#include "foundation/xerror.h"
#include "platform/win/syserror.h"
#include "tools/msgpack/packer.h"

namespace {

using std::u16string;

u16string s(const char16_t* psz) { return psz; }

// The two iterators come from separate calls, so tabGetMessages() must lead to the same array both
// times.
std::vector<unsigned> messages(const CXError& e) { return {e.tabGetMessages().begin(), e.tabGetMessages().end()}; }

// A module object whose life the test watches.
class CObjet : public CQXUnknown {
public:
    explicit CObjet(int* pnDetruits) : m_pnDetruits(pnDetruits) {}
    // Two objects may share one counter, so a value of 2 proves both died. The counter must
    // outlive the objects, as the destructor writes through the pointer.
    ~CObjet() override { ++*m_pnDetruits; }

private:
    int* m_pnDetruits;
};

// Counts references but doesn't delete itself at 0, so it can live on the stack and be read at any
// time. The initial 1 stands for the test's own reference; whatever exceeds it is held by errors.
class CInterface : public IInterfaceVersionAddRefRelease {
public:
    int nGetVersion() override { return 1; }
    LONG vAddRef() override { return ++m_n; }
    LONG vRelease() override { return --m_n; }
    LONG m_n = 1;
};

// A descriptor whose lookup serves test texts: 100 formats to nothing, 101 says "%1".
std::vector<uint8_t> gtabVide = msgpack::tabPacke("%1");
// Both identifiers get the same bytes, so 100 and 101 differ just by the argument given: u""
// formats to nothing, u"grave" gives "grave". A refusal, as for message 5 of row 30, makes the
// message count as not loaded.
bool bChercheTest(stINFOMESSAGE* pst) {
    if (pst->nIdentifiant != 100 && pst->nIdentifiant != 101) return false;
    // The pointer is lent, not copied here, so gtabVide must not be resized while an error is
    // formatting.
    pst->pOctets = gtabVide.data();
    pst->nLongueur = DWORD(gtabVide.size());
    pst->nTailleCaractere = 1;
    pst->nType = 0;
    return true;
}
// A row reads as identifier, message, code, state: raising 10 gives message 100, code 7 and state
// 2.
const stERRORDEF gtabDefTest[] = {{10, 100, 7, 2}, {20, 101, 8, 3}, {30, 5, 9, 2}};
// The 3 restates the row count of gtabDefTest by hand; adding a row means changing both.
const stDESCRIPTEURMODULE gstTest = {gtabDefTest, 3,       7,       u"test.dll", u"1.0", bChercheTest, nullptr,
                                     nullptr,     1,       nullptr, 0,          nullptr, nullptr};

// vNouvelleErreur takes a va_list, hence this wrapper. The arguments must match the inserts of the
// message: "%1" takes one char16_t text.
void vLeve(CXError& e, const stDESCRIPTEURMODULE* pst, DWORD n, ...) {
    va_list args;
    va_start(args, n);
    e.vNouvelleErreur(pst, n, args);
    va_end(args);
}

} // namespace

TEST(XError, ModuleDescriptorAndTable) {
    EXPECT_EQ(gstDescripteurModule.pstErreurs, gstErrorDef);
    EXPECT_EQ(gstDescripteurModule.nNombreErreurs, gnNombreErrorDef);
    EXPECT_EQ(gstDescripteurModule.nModule, 5);
    EXPECT_EQ(s(gstDescripteurModule.pszFichier), u"qx230rtf.dll");
    EXPECT_EQ(s(gstDescripteurModule.pszVersion), u"23.0.18.0");
    EXPECT_EQ(gstDescripteurModule.pfnChercheMessage, &bChercheMessage);
    EXPECT_EQ(gstDescripteurModule.nUn, 1);
    EXPECT_EQ(gstDescripteurModule.nZero, 0);
    EXPECT_NE(gstDescripteurModule.pfnExecution, nullptr);
    // The comparison is strict, so a duplicate identifier fails as well as a misplaced one.
    for (int i = 1; i < gnNombreErrorDef; i++) EXPECT_LT(gstErrorDef[i - 1].nIdentifiant, gstErrorDef[i].nIdentifiant);
    // Every row names a message the table has.
    for (int i = 0; i < gnNombreErrorDef; i++) EXPECT_NE(nGetTypeMessage(gstErrorDef[i].nMessage), -1);
}

TEST(XError, RaiseModuleError) {
    _CXErrorModule5 e;
    EXPECT_EQ(e.nGetEtat(), 1);
    EXPECT_EQ(e.nGetCompteur(), 0);
    // The identifier selects a row, which supplies code 1 and message 5270; the line number and
    // the text then fill that message's inserts.
    vLeveErreurModule(&e, &gstDescripteurModule, 50001, 7, u"unexpected </td>");
    EXPECT_EQ(e.nGetEtat(), 2);
    EXPECT_EQ(e.nGetIdentifiant(), 50001u);
    EXPECT_EQ(e.nGetCode(), 1u);
    EXPECT_EQ(messages(e), (std::vector<unsigned>{5270}));
    EXPECT_EQ(s(e.pszGetFichier()), u"qx230rtf.dll");
    EXPECT_EQ(s(e.pszGetVersion()), u"23.0.18.0");
    EXPECT_EQ(s(e.pszGetMessage()), u"HTML parse error at line 7: unexpected </td>");
    EXPECT_EQ(s(e.pszGetDetail()), u"");
    EXPECT_EQ(e.nGetModule(), 5);
    // A second raise holds only the last error.
    e.vAjouteDetail(u"##(Test)-old##");
    // The message is replaced rather than appended, the list is back to one entry, and the detail
    // added just before is gone.
    vLeveErreurModule(&e, &gstDescripteurModule, 50001, 9, u"x");
    EXPECT_EQ(s(e.pszGetMessage()), u"HTML parse error at line 9: x");
    EXPECT_EQ(messages(e), (std::vector<unsigned>{5270}));
    EXPECT_EQ(s(e.pszGetDetail()), u"");
}

TEST(XError, UndefinedIdentifierAndUnloadableMessages) {
    CXError e;
    // With no row to use, the state becomes 3 and the identifier reads 0; 4242 survives in the
    // detail text. The file name still comes from the descriptor.
    vLeveErreurModule(&e, &gstDescripteurModule, 4242);
    EXPECT_EQ(e.nGetEtat(), 3);
    EXPECT_EQ(e.nGetIdentifiant(), 0u);
    EXPECT_EQ(s(e.pszGetDetail()), u"##(CXError)-Pas de definition d'erreur dans gstErrorDef pour l'identifiant <4242>##");
    EXPECT_EQ(s(e.pszGetMessage()), u"");
    EXPECT_EQ(s(e.pszGetFichier()), u"qx230rtf.dll");

    // A row whose message formats to nothing, one whose message is missing.
    SetLastError(87);
    // The detail quotes the thread's last error, so 87 has to be set right before the raise, with
    // no call between that could change it.
    vLeve(e, &gstTest, 10, u"");
    EXPECT_EQ(e.nGetEtat(), 2);
    EXPECT_EQ(e.nGetCode(), 7u);
    EXPECT_EQ(messages(e), (std::vector<unsigned>{100}));
    EXPECT_EQ(s(e.pszGetDetail()), u"##(CXError)-Ressource <100> vide. LastError = <87>##");
    EXPECT_EQ(s(e.pszGetFichier()), u"test.dll");
    // The identifier enters the message list even though no text could be loaded for it.
    vLeve(e, &gstTest, 30);
    EXPECT_EQ(messages(e), (std::vector<unsigned>{5}));
    EXPECT_EQ(s(e.pszGetDetail()), u"##(CXError)-Ressource <5> non charg\u00e9e##");
    // State 3 here against 2 for row 10 shows that the state comes from the row.
    vLeve(e, &gstTest, 20, u"grave");
    EXPECT_EQ(e.nGetEtat(), 3);
    EXPECT_EQ(s(e.pszGetMessage()), u"grave");
    // Stops the 87 from leaking into later tests on this thread.
    SetLastError(0);
}

TEST(XError, MessagesAndDetails) {
    CXError e;
    e.vAjouteMessage(&gstTest, 101, u"second");
    e.vAjouteMessageEnTete(&gstTest, 101, u"first");
    e.vAjouteMessage(&gstTest, 101, u"third");
    EXPECT_EQ(s(e.pszGetMessage()), u"first\r\nsecond\r\nthird");
    EXPECT_EQ(messages(e), (std::vector<unsigned>{101, 101, 101}));
    EXPECT_EQ(s(e.pszGetFichier()), u"test.dll");
    e.vAjouteMessageEnTete(&gstDescripteurModule, 28003, u"in.rtf");
    EXPECT_EQ(s(e.pszGetFichier()), u"test.dll"); // set once without replacement
    EXPECT_EQ(messages(e), (std::vector<unsigned>{28003, 101, 101, 101}));
    EXPECT_EQ(s(e.pszGetMessage()), u"Cannot read from the file \"in.rtf\".\r\nfirst\r\nsecond\r\nthird");

    // The pointer prints as 16 upper-case hexadecimal digits without a prefix.
    e.vAjouteDetail(u"##(IXStream)-Handle=<%p>##", reinterpret_cast<void*>(0x1F));
    // A detail that formats to nothing adds no separator either: its two neighbours end up one CR
    // LF apart.
    e.vAjouteDetail(u"%s", u"");
    e.vAjouteDetail(u"##(IXStream)-A lire=<%u>, lu=<%u>##", 100u, 50u);
    EXPECT_EQ(s(e.pszGetDetail()),
              u"##(IXStream)-Handle=<000000000000001F>##\r\n##(IXStream)-A lire=<100>, lu=<50>##");
    EXPECT_EQ(e.nGetEtat(), 1); // messages and details leave the state alone

    e.vSetEtat(3);
    e.vSetErreurSysteme(2);
    EXPECT_EQ(s(e.pszGetTexteSysteme()), u"The system cannot find the file specified.\r\n");
    // An unknown number is kept, but the text left by error 2 must go.
    e.vSetErreurSysteme(99999);
    EXPECT_EQ(e.nGetErreurSysteme(), 99999u);
    EXPECT_EQ(s(e.pszGetTexteSysteme()), u"");
    // Gives the reset below a system text to clear; after 99999 it was already empty.
    e.vSetErreurSysteme(5);
    EXPECT_EQ(e.vSetEtat(3), 3);
    // Entering state 1 is what clears the texts, the message list and the system error, while the
    // module number stays.
    EXPECT_EQ(e.vSetEtat(1), 1);
    EXPECT_EQ(s(e.pszGetMessage()), u"");
    EXPECT_EQ(s(e.pszGetDetail()), u"");
    EXPECT_EQ(s(e.pszGetFichier()), u"");
    EXPECT_EQ(s(e.pszGetTexteSysteme()), u"");
    EXPECT_EQ(e.nGetErreurSysteme(), 0u);
    EXPECT_EQ(e.tabGetMessages().nGetNombre(), 0);
    EXPECT_EQ(e.nGetModule(), 5);
}

TEST(XError, TextOperations) {
    CXError e;
    char16_t* p = nullptr;
    EXPECT_EQ(s(e.pAjouteChaine(&p, u"ab")), u"ab");
    EXPECT_EQ(s(e.pAjouteChaine(&p, p)), u"abab"); // its own text
    // p + 3 is computed before the call and points into the old text, which the append may move:
    // "abab" from 3 is "b".
    EXPECT_EQ(s(e.pAjouteChaine(&p, p + 3)), u"ababb");
    EXPECT_EQ(s(e.pAffecteChaine(&p, p + 2)), u"abb");
    EXPECT_EQ(e.pAffecteChaine(&p, p), p);
    EXPECT_EQ(s(e.pAffecteChaine(&p, u"longer text")), u"longer text");
    // CR LF goes between the prefix and an existing text; on a null text, as further down, the
    // prefix stands alone.
    e.vPrefixeTexte(&p, u"head");
    EXPECT_EQ(s(p), u"head\r\nlonger text");
    // Reserving less than the current length cuts the text, here to 2 units.
    e.vReserveChaine(&p, 2);
    EXPECT_EQ(s(p), u"he");
    e.vLibereChaine(&p);
    EXPECT_EQ(p, nullptr);
    e.vPrefixeTexte(&p, u"only");
    EXPECT_EQ(s(p), u"only");
    e.vLibereChaine(&p);
    {
        CEchecTasApres echec(0);
        char16_t* q = nullptr;
        // With memory refused the copy answers null, and raising an error must still record its
        // state.
        EXPECT_EQ(e.pCopieChaine(&q, u"x"), nullptr);
        vLeveErreurModule(&e, &gstDescripteurModule, 50001, 1, u"y"); // no text can be made: no crash
        EXPECT_EQ(e.nGetEtat(), 2);
    }
}

TEST(XError, Parameters) {
    CXError e;
    e.vAjouteParametre(1, u"a.rtf");
    // Parameters are keyed by type, so a second value of type 1 replaces the first.
    e.vAjouteParametre(1, u"b.rtf");
    ASSERT_EQ(e.tabGetParametres().nGetNombre(), 1);
    EXPECT_EQ(s(reinterpret_cast<const char16_t*>(e.pGetParametre(1)->nValeur)), u"b.rtf");
    uint32_t n = 42, tab2[2] = {7, 8};
    // The type decides how the pointer is read: 15 takes one 32-bit number, 12 takes two, into
    // nValeur and nValeur2.
    e.vAjouteParametre(15, &n);
    e.vAjouteParametre(12, tab2);
    e.vAjouteParametre(34, u"never");
    e.vAjouteParametre(99, u"never");
    e.vAjouteParametre(2, nullptr);
    // Types 34 and 99 and the null value were refused, leaving types 1, 15 and 12.
    EXPECT_EQ(e.tabGetParametres().nGetNombre(), 3);
    EXPECT_EQ(e.pGetParametre(15)->nValeur, 42);
    EXPECT_EQ(e.pGetParametre(12)->nValeur, 7);
    EXPECT_EQ(e.pGetParametre(12)->nValeur2, 8);
    EXPECT_EQ(e.pGetParametre(34), nullptr);

    int nDetruits = 0;
    auto* pA = new CObjet(&nDetruits);
    auto* pB = new CObjet(&nDetruits);
    // A new object starts at 0. Without this reference, replacing pA by pB would destroy pA while
    // the test still reads its count.
    pA->nAddRef();
    pB->nAddRef();
    e.vAjouteParametre(21, pA);
    EXPECT_EQ(pA->nGetCompteur(), 2);
    e.vAjouteParametre(21, pA); // the same object: one reference still
    EXPECT_EQ(pA->nGetCompteur(), 2);
    e.vAjouteParametre(21, pB);
    EXPECT_EQ(pA->nGetCompteur(), 1);
    EXPECT_EQ(pB->nGetCompteur(), 2);
    // i is destroyed before e, which was declared earlier, so e must drop its reference before the
    // test ends; the return to state 1 does that.
    CInterface i;
    e.vAjouteParametre(38, &i);
    EXPECT_EQ(i.m_n, 2);
    int nPointe = 0;
    e.vAjouteParametre(29, &nPointe);

    // Copies: type 21 only into an error of the same module.
    CXError meme(5), autre(6);
    meme.vCopieDe(e);
    autre.vCopieDe(e);
    // One reference each for the test, e and meme; autre took none. Type 38 does cross modules, so
    // i has four: its own, e, meme and autre.
    EXPECT_EQ(pB->nGetCompteur(), 3);
    EXPECT_EQ(i.m_n, 4);
    EXPECT_NE(meme.pGetParametre(21), nullptr);
    EXPECT_EQ(autre.pGetParametre(21), nullptr);
    EXPECT_NE(autre.pGetParametre(1)->nValeur, e.pGetParametre(1)->nValeur); // texts are copied
    EXPECT_EQ(autre.pGetParametre(29)->nValeur, reinterpret_cast<intptr_t>(&nPointe));
    meme.vReinitialise();
    autre.vReinitialise();
    EXPECT_EQ(pB->nGetCompteur(), 2);
    EXPECT_EQ(i.m_n, 2);

    // Passing through 2 makes the next call a real change of state.
    e.vSetEtat(2);
    e.vSetEtat(1); // frees what the parameters own
    EXPECT_EQ(e.tabGetParametres().nGetNombre(), 0);
    EXPECT_EQ(pB->nGetCompteur(), 1);
    EXPECT_EQ(i.m_n, 1);
    pA->dwRelease();
    pB->dwRelease();
    EXPECT_EQ(nDetruits, 2);
}

TEST(XError, NestedErrorsAndCopies) {
    CXError e;
    e.vAjouteDetail(u"##(Test)-self##");
    CXError avant(5);
    // Keeps a copy with a detail but no message and no nested error, used later as an empty
    // source.
    avant.vCopieDe(e);
    e.vCopieDe(e); // itself: nothing
    EXPECT_EQ(s(e.pszGetDetail()), u"##(Test)-self##");

    CXError source;
    vLeveErreurModule(&source, &gstDescripteurModule, 50001, 3, u"bad");
    // The second argument moves the source instead of copying it; the third leaves the parent's
    // message alone.
    e.vAjouteErreurImbriquee(&source, false, false);
    EXPECT_EQ(s(e.pszGetMessage()), u"HTML parse error at line 3: bad"); // no CR LF before: the message was empty
    EXPECT_EQ(source.nGetEtat(), 2);                                        // copied
    e.vAjouteErreurImbriquee(&source, false, false);                       // only the first nested message is added
    EXPECT_EQ(s(e.pszGetMessage()), u"HTML parse error at line 3: bad");
    EXPECT_EQ(e.nNombreImbriquees(), 2);
    EXPECT_EQ(e.pGetImbriquee(1)->nGetIdentifiant(), 50001u);
    EXPECT_EQ(e.pGetImbriquee(2), nullptr);

    CXError f;
    f.vAjouteMessage(&gstTest, 101, u"own");
    f.vAjouteErreurImbriquee(&source, true, false); // moved
    EXPECT_EQ(s(f.pszGetMessage()), u"own\r\nHTML parse error at line 3: bad");
    // The moved source returns to state 1, emptied, while the nested error now holds its content.
    EXPECT_EQ(source.nGetEtat(), 1);
    EXPECT_EQ(s(source.pszGetMessage()), u"");
    EXPECT_EQ(source.tabGetMessages().nGetNombre(), 0);
    EXPECT_EQ(f.pGetImbriquee(0)->nGetModule(), 5);
    EXPECT_EQ(messages(*f.pGetImbriquee(0)), (std::vector<unsigned>{5270}));

    CXError g;
    g.vAjouteErreurImbriquee(&f, false, true); // quiet
    EXPECT_EQ(s(g.pszGetMessage()), u"");
    EXPECT_EQ(g.pGetImbriquee(0)->nNombreImbriquees(), 1); // nested errors are copied deeply

    // A copy takes everything and appends copies of the nested errors.
    CXError h;
    h.vCopieDe(e);
    EXPECT_EQ(h.nGetEtat(), e.nGetEtat());
    EXPECT_EQ(s(h.pszGetMessage()), s(e.pszGetMessage()));
    EXPECT_EQ(s(h.pszGetDetail()), u"##(Test)-self##");
    EXPECT_EQ(h.nNombreImbriquees(), 2);
    h.vCopieDe(avant); // an empty source text clears the field; nested errors add up
    EXPECT_EQ(s(h.pszGetMessage()), u"");
    EXPECT_EQ(h.nNombreImbriquees(), 2);
    h.vSupprimeErreursImbriquees();
    EXPECT_EQ(h.nNombreImbriquees(), 0);

    // Copy and move construction.
    CXError copie(5, e, false);
    // The copy has to come before the move, which empties e.
    EXPECT_EQ(copie.nNombreImbriquees(), 2);
    CXError deplace(5, e, true);
    EXPECT_EQ(deplace.nNombreImbriquees(), 2);
    EXPECT_EQ(s(deplace.pszGetMessage()), u"HTML parse error at line 3: bad");
    EXPECT_EQ(e.nNombreImbriquees(), 0);
    EXPECT_EQ(e.nGetEtat(), 1);
    EXPECT_EQ(s(e.pszGetDetail()), u"");

    // A nested copy of itself.
    deplace.vAjouteErreurImbriquee(&deplace, false, true);
    // The copy is taken before it is linked in: it holds 2 nested errors, its parent 3.
    EXPECT_EQ(deplace.nNombreImbriquees(), 3);
    EXPECT_EQ(deplace.pGetImbriquee(2)->nNombreImbriquees(), 2);

    // Counted like every module object: released at 0.
    auto* p = new CXError;
    p->nAddRef();
    p->vAjouteErreurImbriquee(&copie, false, false);
    // At 0 the object is gone, so p must not be used after this.
    EXPECT_EQ(p->dwRelease(), 0);
}

TEST(XError, MoveDropsAnotherModulesObject) {
    int nDetruits = 0;
    auto* pA = new CObjet(&nDetruits);
    CXError e(6);
    // No reference is taken by the test, so the parameter holds the sole one. Type 21 can't pass
    // from module 6 to module 5, and the move must release it rather than just forget it.
    e.vAjouteParametre(21, pA);
    e.vAjouteParametre(1, u"name");
    CXError d(5, e, true);
    EXPECT_EQ(nDetruits, 1); // its one reference went with the move
    EXPECT_EQ(d.pGetParametre(21), nullptr);
    EXPECT_NE(d.pGetParametre(1), nullptr);
    EXPECT_EQ(e.tabGetParametres().nGetNombre(), 0);
}
