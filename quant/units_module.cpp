// The life of the library: the catalogue is built when the library is loaded (the module's
// start) and freed when it is unloaded (its stop).  Starts and stops nest: only the stop that
// matches the first start frees anything.
#include "unit_model.h"

namespace quant {

ModuleState& Module()
{
    static ModuleState state;
    return state;
}

namespace {

class CUnitsModule : public COleControlModule {
public:
    CUnitsModule() : COleControlModule("quant") {}

    BOOL InitInstance() override
    {
        BOOL result = COleControlModule::InitInstance();
        if (!result)
            return result;
        ModuleState& state = Module();
        ++state.startCount;
        if (!state.instance)
            state.instance = m_hInstance;
        if (!state.resources)
            state.resources = AttachLocaleResDLL(state.instance, "quant.rsx", 3, 0, 1);
        // Built only when none exists: without quant.rsx every start would find no resource
        // library attached and would otherwise build a second catalogue over the first.
        if (!state.catalog)
            state.catalog = BuildUnitCatalog().release();
        return result;
    }

    int ExitInstance() override
    {
        ModuleState& state = Module();
        // More stops than starts must not leave the count below zero, or the next start's
        // stop would never free the catalogue.
        if (state.startCount > 0 && --state.startCount == 0) {
            delete state.catalog;
            state.catalog = nullptr;
            if (state.resources)
                FreeLibrary(state.resources);
            state.resources = nullptr;
        }
        return COleControlModule::ExitInstance();
    }
};

CUnitsModule theUnitsModule;

}  // namespace
}  // namespace quant

CLASSLIB_MODULE_LIFE(quant::theUnitsModule)
