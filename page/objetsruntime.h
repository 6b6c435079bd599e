// The runtime's objects that the page generator only reads: an object's container (its frame or
// cell) and the style behind it. Only the operations the generator calls have names, at the
// positions the runtime gives them; the other slots are the runtime's and never called here.
#pragma once
#include "foundation/refcount.h"
#include "foundation/types.h"

#define QX_EMPLACEMENT_RUNTIME(n) \
    virtual void vEmplacement##n() {}

// The style of a container: its border records (the colour is the 32-bit word at byte 16 of
// each) and its background colour. Handed out with a reference.
class IStyleConteneur : public IInterfaceAddRefRelease {
public:
    QX_EMPLACEMENT_RUNTIME(2)
    virtual const void* pGetBordHaut() { return nullptr; } // 3
    QX_EMPLACEMENT_RUNTIME(4)
    virtual const void* pGetBordGauche() { return nullptr; } // 5
    QX_EMPLACEMENT_RUNTIME(6)
    virtual const void* pGetBordBas() { return nullptr; } // 7
    QX_EMPLACEMENT_RUNTIME(8)
    virtual const void* pGetBordDroit() { return nullptr; } // 9
    QX_EMPLACEMENT_RUNTIME(10)
    QX_EMPLACEMENT_RUNTIME(11)
    QX_EMPLACEMENT_RUNTIME(12)
    QX_EMPLACEMENT_RUNTIME(13)
    QX_EMPLACEMENT_RUNTIME(14)
    QX_EMPLACEMENT_RUNTIME(15)
    QX_EMPLACEMENT_RUNTIME(16)
    QX_EMPLACEMENT_RUNTIME(17)
    QX_EMPLACEMENT_RUNTIME(18)
    QX_EMPLACEMENT_RUNTIME(19)
    QX_EMPLACEMENT_RUNTIME(20)
    QX_EMPLACEMENT_RUNTIME(21)
    QX_EMPLACEMENT_RUNTIME(22)
    QX_EMPLACEMENT_RUNTIME(23)
    QX_EMPLACEMENT_RUNTIME(24)
    QX_EMPLACEMENT_RUNTIME(25)
    QX_EMPLACEMENT_RUNTIME(26)
    QX_EMPLACEMENT_RUNTIME(27)
    QX_EMPLACEMENT_RUNTIME(28)
    QX_EMPLACEMENT_RUNTIME(29)
    QX_EMPLACEMENT_RUNTIME(30)
    QX_EMPLACEMENT_RUNTIME(31)
    virtual const DWORD* pGetCouleurFond() { return nullptr; } // 32

protected:
    ~IStyleConteneur() = default;
};

// What a container holds at its position 14; its position 3 hands out the style.
class IElementConteneur {
public:
    QX_EMPLACEMENT_RUNTIME(0)
    QX_EMPLACEMENT_RUNTIME(1)
    QX_EMPLACEMENT_RUNTIME(2)
    virtual IStyleConteneur* pGetStyle() { return nullptr; } // 3

protected:
    ~IElementConteneur() = default;
};

class IObjetConteneur {
public:
    QX_EMPLACEMENT_RUNTIME(0)
    QX_EMPLACEMENT_RUNTIME(1)
    QX_EMPLACEMENT_RUNTIME(2)
    virtual LONG nGetType() { return 0; } // 3: the container's object kind (28: a frame)
    QX_EMPLACEMENT_RUNTIME(4)
    QX_EMPLACEMENT_RUNTIME(5)
    QX_EMPLACEMENT_RUNTIME(6)
    QX_EMPLACEMENT_RUNTIME(7)
    QX_EMPLACEMENT_RUNTIME(8)
    QX_EMPLACEMENT_RUNTIME(9)
    QX_EMPLACEMENT_RUNTIME(10)
    QX_EMPLACEMENT_RUNTIME(11)
    QX_EMPLACEMENT_RUNTIME(12)
    QX_EMPLACEMENT_RUNTIME(13)
    virtual IElementConteneur* pGetElement() { return nullptr; } // 14

protected:
    ~IObjetConteneur() = default;
};

#undef QX_EMPLACEMENT_RUNTIME
