// Placeholder component descriptor: only its size and chain words are set until the
// language function table exists.
#pragma once
#include <cstdint>

struct stDESCRIPTEURCOMPOSANTE {
    intptr_t nTaille;
    stDESCRIPTEURCOMPOSANTE* pSuivant;
    intptr_t anMots[28];
};
