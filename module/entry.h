// The module's exported entry points and its link with the runtime.
#pragma once
#include "foundation/types.h"

// Record handed with Execution 3985; native word widths, size word first.
struct stLIENEXECUTION {
    intptr_t nTaille;             // size of the record in bytes
    void* hModule;                // runtime module handle (as from dlopen)
    intptr_t nParam1;             // handed to vSetParametres unread
    intptr_t nParam2;
    struct IServiceComposantes* pServiceComposantes; // read only when the record holds it
};

class CInformationModule {
public:
    virtual ~CInformationModule() = default;
};

class CInformationDLL : public CInformationModule {};

using PFNEXECUTION = intptr_t (*)(intptr_t, intptr_t);

class CBaseExecutionDLL : public CInformationDLL {
public:
    void* m_hModule = nullptr;
    PFNEXECUTION m_pfnExecution = nullptr;
    int m_bLibere = 0;

    virtual BOOL bInitialise() { return TRUE; }
    virtual void vSetParametres(intptr_t, intptr_t) {}
    virtual void vTermine() {}
    virtual void vSurExecution4879() {}
    virtual void vSurExecution5684() {}
    virtual void vSurExecution5864() {}
    virtual BOOL bSurExecution4963(intptr_t) { return TRUE; }
    virtual BOOL bSurExecution5238(intptr_t) { return FALSE; }
};

// Protocol codes of Execution.
enum : intptr_t {
    EXEC_LIEN = 3985,
    EXEC_FIN_LIEN = 4875,
    EXEC_SERVICE_CARACTERES = 4878,
    EXEC_4879 = 4879,
    EXEC_VERSION = 4963,
    EXEC_5238 = 5238,
    EXEC_5684 = 5684,
    EXEC_5864 = 5864,
    EXEC_SERVICE = 3053,
    EXEC_AVIS_FIN = 3052,
};

QX_EXPORT int CheckVersion();
QX_EXPORT BOOL bExternalInitLibrary();
QX_EXPORT void ExternalTermLibrary();
QX_EXPORT intptr_t InfoComposante(int nType, int nIndex);
QX_EXPORT void* pQueryProxy(int nType);
QX_EXPORT intptr_t Execution(intptr_t nCode, intptr_t nEnregistrement);
QX_EXPORT intptr_t CommandeComposante(int nCommande, intptr_t nEnregistrement);
QX_EXPORT BOOL bInitQSConvFromVM(void* hModuleVM, int nVersion1, int nVersion2);
QX_EXPORT BOOL bInitQSCalcFromVM(void* hModuleVM, int nVersion1, int nVersion2);

// Module-wide state of the entry points, visible to tests of the static library.
int nCompteurInitialisation();
int nCompteurLien();
CBaseExecutionDLL* pGetLien();
void* pGetConfigurationWebKit();
