// The first six slots of the interfaces handed across the module boundary: the version
// triple, then three reserved slots.
#pragma once

class IStdVersion {
public:
    virtual int nGetVersion() = 0;
    virtual int nGetSousVersion() = 0;
    virtual int nGetVersionStd() = 0;
    virtual void vReserve1() = 0;
    virtual void vReserve2() = 0;
    virtual void vReserve3() = 0;

protected:
    ~IStdVersion() = default;
};
