// The web engine's path interface: the engine builds vector shapes through it and its host
// records them. Version first, add-reference and release second and third.
#pragma once
#include "foundation/types.h"

namespace TVRWebKit {

struct ITVRPath {
    virtual int nGetVersion() = 0;
    virtual LONG vAddRef() = 0;
    virtual LONG vRelease() = 0;
    virtual void vAjouteRectangle(float x, float y, float fLargeur, float fHauteur) = 0;
    virtual void vLigneVers(float x, float y) = 0;
    virtual void vDeplaceVers(float x, float y) = 0;
    virtual void vReserve7(float a, float b) = 0;
    virtual bool bEstVide() = 0;
    virtual void vReserve9(float a, float b, float c, float d) = 0;
    virtual void vReserve10(float a, float b, float c, float d) = 0;
    virtual void vBezierVers(float x1, float y1, float x2, float y2, float x, float y) = 0;
    virtual void vReserve12(float a, float b, float c, float d, float e) = 0;
    virtual void vArc(float cx, float cy, float fRayon, float fDebut, float fFin, bool bAntihoraire) = 0;
    virtual void vFerme() = 0;
    virtual void vGetPointCourant(float* px, float* py) = 0;

protected:
    ~ITVRPath() = default;
};

} // namespace TVRWebKit
