/*
 * Defines the four module-wide service pointers, null until assigned elsewhere.
 */
#include "foundation/services.h"

IVersionHote* gpVersionHote = nullptr;
IServiceCaracteres* gpServiceCaracteres = nullptr;
IAllocateurChaine* gpAllocateurChaine = nullptr;
IServiceComposantes* gpServiceComposantes = nullptr;
