// Conversions between a type's database unit and its units.
#include "unit_model.h"

namespace quant {

bool DbuToUnit(unsigned type, double value, const unsigned* unit, double& out)
{
    const CUnitType* found = FindType(type);
    if (!found) {
        // FindType answers null both for a missing catalogue and for an unlisted type, so the
        // catalogue is tested again here: only the unlisted type succeeds with 0.0, and then the
        // given unit is not looked at. A null unit fails, as there is no type to supply a primary.
        if (!unit || !Module().catalog)
            return false;
        out = 0.0;
        return true;
    }
    return found->Units().FromBase(value, unit ? *unit : found->Primary(), out);
}

bool UnitToDbu(unsigned type, double value, const unsigned* unit, double& out)
{
    const CUnitType* found = FindType(type);
    if (!found) {
        if (!unit || !Module().catalog)
            return false;
        out = 0.0;
        return true;
    }
    return found->Units().ToBase(value, unit ? *unit : found->Primary(), out);
}

}  // namespace quant

using namespace quant;

int ConvertDbuToUnit(unsigned type, double value, double* out, unsigned* unit)
{
    double result = 0.0;
    // The conversion goes into a local first, so a failed call leaves *out as the caller had it.
    if (!out || !DbuToUnit(type, value, unit, result))
        return 0;
    *out = result;
    return 1;
}

int ConvertUnitToDbu(unsigned type, double value, double* out, unsigned* unit)
{
    double result = 0.0;
    if (!out || !UnitToDbu(type, value, unit, result))
        return 0;
    *out = result;
    return 1;
}

int ConvertUnitToUnit(unsigned type, double value, double* out, unsigned from, unsigned to)
{
    if (!out)
        return 0;
    const CUnitType* found = FindType(type);
    if (!found) {
        // With an unlisted type neither `from` nor `to` is checked; both are plain values, so no
        // primary stands in for them.
        if (!Module().catalog)
            return 0;
        *out = 0.0;
        return 1;
    }
    double result = 0.0;
    if (!found->Units().ConvertBetweenUnits(value, from, to, result))
        return 0;
    *out = result;
    return 1;
}
