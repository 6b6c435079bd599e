// A web-engine painter that records what it is asked to draw, for the engine's tests.
#pragma once
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/web/tvrwebkit.h"

namespace qxtest {

using namespace TVRWebKit;

// Records every call as a line; texts with their advances.
class CPainterEnregistreur final : public ITVRPainter {
public:
    // One drawn text. clr is the fill colour in force at the call, since vDessineTexte is not
    // given one.
    struct stTEXTE {
        std::u16string s;
        std::vector<float> avances;
        float x, y;
        DWORD clr;
    };
    // Call names in order. Setters, clips, paths and partial images leave no entry.
    std::vector<std::string> appels;
    std::vector<stTEXTE> textes;
    std::vector<std::array<float, 4>> lignes;
    DWORD clrRemplissage = 0;
    // Largest y reached so far, starting from 0. Images, polygons and remplit0 do not move it.
    float fBasMax = 0;

    int nGetVersion() override { return 8; }
    // Constant counts: the recorder's lifetime belongs to the test, and no release deletes it.
    LONG vAddRef() override { return 1; }
    LONG vRelease() override { return 1; }
    void vDessineTexte(ITVRPolice*, int, int, const float* pf, int n, float x, float y, const WCHAR* psz,
                       int nL) override {
        // Copies both arrays, so the record stays valid once the caller's buffers are gone. The
        // text is taken by its length nL and the advances by their own count n.
        textes.push_back({std::u16string(psz, size_t(nL)), std::vector<float>(pf, pf + n), x, y, clrRemplissage});
        appels.push_back("texte");
        vBas(y);
    }
    void vSetCouleurRemplissage(DWORD c) override { clrRemplissage = c; }
    void vSetCouleurTrait(DWORD) override {}
    void vSetEpaisseurTrait(float) override {}
    void vTraitHorizontal(float, float y, float, float, DWORD) override {
        appels.push_back("trait");
        vBas(y);
    }
    void vLigne(float x1, float y1, float x2, float y2, int, float, DWORD, int) override {
        appels.push_back("ligne");
        lignes.push_back({x1, y1, x2, y2});
        vBas(y2);
    }
    void vRectangle(float, float y, float, float h, int, DWORD, int, DWORD) override {
        appels.push_back("rectangle");
        vBas(y + h);
    }
    void vRemplitRectangleCouleur(float, float y, float, float h, DWORD) override {
        appels.push_back("remplit");
        // The bottom edge counts: y 10 with height 5 gives 15.
        vBas(y + h);
    }
    // A name of its own keeps fills without a colour argument apart from remplit.
    void vRemplitRectangle(float, float, float, float) override { appels.push_back("remplit0"); }
    void vDessineImage(ITVRImage*, float, float, float, float, float, float, float, float) override {
        appels.push_back("image");
    }
    void vPolygone(int, const double*, int, int, DWORD, int, DWORD) override { appels.push_back("polygone"); }
    void vForme(float, float y, float, float h, int, DWORD, int, DWORD) override {
        appels.push_back("forme");
        vBas(y + h);
    }
    void vClipChemin(ITVRPath*) override {}
    void vDessineChemin(ITVRPath*, int, float, int, DWORD, int, DWORD) override {}
    void vDessineImagePartielle(ITVRImage*, float, float, float, float, float, float, float, float, double, double, int,
                                int, int) override {}
    // Nothing real lies behind the recorder, so drawing code that asks for a context or a target
    // gets null.
    IContexteDessin* hGetDC() override { return nullptr; }
    void vSauve() override { appels.push_back("sauve"); }
    void vRestaure() override { appels.push_back("restaure"); }
    void vSetClip(float, float, float, float) override {}
    IPeintre* pGetCible() override { return nullptr; }

    // Joins the texts in drawing order without separators: ab then c gives abc.
    std::u16string sTextes() const {
        std::u16string r;
        for (const auto& t : textes) r += t.s;
        return r;
    }
    // Compares whole names, so counting remplit leaves out remplit0.
    int nAppels(const std::string& s) const { return int(std::count(appels.begin(), appels.end(), s)); }

private:
    void vBas(float f) { fBasMax = std::max(fBasMax, f); }
};

} // namespace qxtest
