// The module's standard heap (every buffer that is not a runtime string block), behind one
// seam so that tests can make a request fail without exhausting memory.
#pragma once
#include <cstddef>

// malloc, realloc and free; a refused request answers null and leaves the old block alone.
// A size of 0 is served as 1 byte, so null always means failure.
void* pAlloueTas(size_t nOctets);
void* pRealloueTas(void* p, size_t nOctets);
void vLibereTas(void* p);

// Tests: every request after nSucces more successful ones fails; -1 (the default) never.
void vEchecTasApres(int nSucces);

// Arms the seam for a scope and disarms it on leaving.
class CEchecTasApres {
public:
    explicit CEchecTasApres(int nSucces) { vEchecTasApres(nSucces); }
    CEchecTasApres(const CEchecTasApres&) = delete;
    CEchecTasApres& operator=(const CEchecTasApres&) = delete;
    ~CEchecTasApres() { vEchecTasApres(-1); }
};
