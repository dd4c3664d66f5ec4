// The catalogue queries, the lookups by name and the default units and format of a type.
#include "unit_model.h"

using namespace quant;

// Answers questions about the unit catalogue held in the shared Module() state, and changes the
// defaults that a unit type carries. Calls that take a type id resolve it through FindType first,
// calls over all types walk the catalogue itself, and names are read from the string resources.
// Results are 1 for success and 0 for failure, except in the two counting calls, where 0 also
// stands for a missing catalogue or type.
int GetNumUnitTypes()
{
    const CUnitCatalog* catalog = Module().catalog;
    return catalog ? catalog->GetCount() : 0;
}

int GetAllUnitTypes(unsigned* ids, int count)
{
    const CUnitCatalog* catalog = Module().catalog;
    if (!catalog)
        return 0;
    int total = catalog->GetCount();
    if (ids)
        for (int i = 0; i < total && i < count; ++i)
            ids[i] = catalog->TypeAt(i)->Id();
    // A short buffer is still filled as far as it goes, but the result is 0: with 5 types and
    // count 3, three ids are written and 0 comes back.
    return ids && count >= total ? 1 : 0;
}

int GetNumUnits(unsigned type)
{
    const CUnitType* found = FindType(type);
    return found ? found->Units().GetCount() : 0;
}

int GetAllUnits(unsigned type, unsigned* ids, int count)
{
    const CUnitType* found = FindType(type);
    if (!found)
        return 0;
    const CUnitList& units = found->Units();
    int total = units.GetCount();
    if (ids)
        for (int i = 0; i < total && i < count; ++i)
            ids[i] = units.IdAt(i);
    return ids && count >= total ? 1 : 0;
}

int GetUnitDimensions(unsigned type, char* out)
{
    const CUnitType* found = FindType(type);
    if (!found || !out)
        return 0;
    // Nine raw exponents with no terminator, so out needs room for nine chars.
    for (int i = 0; i < 9; ++i)
        out[i] = static_cast<char>(found->Dimensions().exponent[i]);
    return 1;
}

int GetUnitName(unsigned id, GUserText& out)
{
    out.LoadStringResource(Module().resources, id);
    return 1;
}

int GetUnitId(int caseSensitive, unsigned type, GUserText& name, unsigned* out)
{
    const CUnitType* found = FindType(type);
    if (!found)
        return 0;
    unsigned id = found->Units().FindUnitIdByName(caseSensitive, name);
    // Stores 0 when no unit matches, whereas an unknown type has already returned with out
    // untouched.
    if (out)
        *out = id;
    return id != 0 ? 1 : 0;
}

int GetUnitTypeId(int caseSensitive, GUserText& name, unsigned* out)
{
    if (out)
        *out = 0;
    const CUnitCatalog* catalog = Module().catalog;
    if (!catalog)
        return 0;
    // Lowering the case works on a copy, so the caller's name stays as it was.
    GUserText searched(name);
    if (!caseSensitive)
        searched.ToLower(-1);
    for (int i = 0; i < catalog->GetCount(); ++i) {
        GUserText candidate;
        candidate.LoadStringResource(Module().resources, catalog->TypeAt(i)->Id());
        if (!caseSensitive)
            candidate.ToLower(-1);
        // The first match in catalogue order wins.
        if (candidate == searched) {
            if (out)
                *out = catalog->TypeAt(i)->Id();
            return 1;
        }
    }
    return 0;
}

int GetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary, unsigned* tertiary)
{
    const CUnitType* found = FindType(type);
    if (!found)
        return 0;
    found->GetTypeDefaultUnits(primary, secondary, tertiary);
    return 1;
}

int SetDefaultUnits(unsigned type, unsigned* primary, unsigned* secondary, unsigned* tertiary)
{
    CUnitType* found = FindType(type);
    if (!found)
        return 0;
    return found->SetTypeDefaultUnits(primary, secondary, tertiary) ? 1 : 0;
}

int GetDefaultUnitFormat(unsigned type, tagQuantFormat* out)
{
    const CUnitType* found = FindType(type);
    if (!found || !out)
        return 0;
    *out = found->Format();
    return 1;
}

int SetDefaultUnitFormat(unsigned type, tagQuantFormat& format)
{
    CUnitType* found = FindType(type);
    if (!found)
        return 0;
    found->Format() = format;
    return 1;
}
