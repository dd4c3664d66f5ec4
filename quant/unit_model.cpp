// Units, unit lists, unit types and the catalogue.
#include "unit_model.h"

#include <utility>

namespace quant {

CUnit::CUnit(unsigned id, double factor) : id_(id), factor_(factor)
{
    // The unit's id is also the id of its name string, and the resource handle is read at this
    // moment, so Module().resources has to be set before units are made.
    name_.LoadStringResource(Module().resources, id);
}

CUnitList::~CUnitList()
{
    for (int i = 0; i < units_.GetSize(); ++i)
        delete units_[i];
    units_.SetSize(0);
}

int CUnitList::IndexOfUnit(unsigned id) const
{
    for (int i = 0; i < units_.GetSize(); ++i)
        if (units_[i]->Id() == id)
            return i;
    return -1;
}

const CUnit* CUnitList::FindUnit(unsigned id) const
{
    int index = IndexOfUnit(id);
    return index < 0 ? nullptr : units_[index];
}

unsigned CUnitList::FindUnitIdByName(int caseSensitive, const GUserText& name) const
{
    // Lower-casing works in place, so it is done on copies and the stored names keep their case.
    GUserText searched(name);
    if (!caseSensitive)
        searched.ToLower(-1);
    // When two units share a name, the one added earlier wins, so list order matters.
    for (int i = 0; i < units_.GetSize(); ++i) {
        GUserText candidate(units_[i]->Name());
        if (!caseSensitive)
            candidate.ToLower(-1);
        if (candidate == searched)
            return units_[i]->Id();
    }
    return 0;
}

void CUnitList::AddUnit(const CUnit& unit)
{
    // The copy is rebuilt from id, factor and offset, which loads its name again. A plain CUnit
    // would lose a nonzero offset.
    std::unique_ptr<CUnit> copy;
    if (unit.GetOffset() != 0.0)
        copy.reset(new COffsetUnit(unit.Id(), unit.Factor(), unit.GetOffset()));
    else
        copy.reset(new CUnit(unit.Id(), unit.Factor()));
    units_.Add(copy.get());
    // Ownership is given up only after Add has returned; if Add throws, the unique_ptr still frees
    // the copy.
    copy.release();
}

bool CUnitList::ToBase(double value, unsigned id, double& out) const
{
    const CUnit* unit = FindUnit(id);
    if (!unit)
        return false;
    out = unit->ToBase(value);
    return true;
}

bool CUnitList::FromBase(double value, unsigned id, double& out) const
{
    const CUnit* unit = FindUnit(id);
    if (!unit)
        return false;
    out = unit->FromBase(value);
    return true;
}

bool CUnitList::ConvertBetweenUnits(double value, unsigned from, unsigned to, double& out) const
{
    const CUnit* source = FindUnit(from);
    const CUnit* target = FindUnit(to);
    if (!source || !target)
        return false;
    // Units of one size (in and its symbol) give the value back to the last bit, which the
    // way through the database unit would not always do.
    if (source->Factor() == target->Factor() && source->GetOffset() == target->GetOffset()) {
        out = value;
        return true;
    }
    // With factors 12 and 3 and no offsets, a value of 2 becomes 24 database units and then 8.
    out = target->FromBase(source->ToBase(value));
    return true;
}

CUnitType::CUnitType(std::unique_ptr<CUnitList> units, unsigned id, unsigned primary, const UnitDimensions& dimensions,
                     const tagQuantFormat& format)
    : units_(std::move(units)), id_(id), primary_(primary), secondary_(NoUnitId), tertiary_(NoUnitId),
      dimensions_(dimensions), format_(format)
{}

int CUnitType::GetTypeDefaultUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) const
{
    if (!primary)
        return 0;
    *primary = primary_;
    if (secondary)
        *secondary = secondary_;
    if (tertiary)
        *tertiary = tertiary_;
    return 1;
}

// All lookups come before the first assignment, so a false answer leaves the old defaults whole.
// Each further unit must be smaller than the one before: sizes 12, 3 and 1 set all three, while 3
// followed by 12 sets just the primary.
bool CUnitType::SetTypeDefaultUnits(const unsigned* primary, const unsigned* secondary, const unsigned* tertiary)
{
    if (!primary)
        return true;
    // A unit's size is one of it in database units.
    double primarySize = 0.0, secondarySize = 0.0, tertiarySize = 0.0;
    if (!units_->ToBase(1.0, *primary, primarySize))
        return false;
    bool hasSecondary = secondary && *secondary != NoUnitId;
    if (hasSecondary && !units_->ToBase(1.0, *secondary, secondarySize))
        return false;
    bool secondaryFits = hasSecondary && secondarySize < primarySize;
    // A tertiary is looked up only behind a secondary that fits, so an unlisted one is otherwise
    // ignored rather than failing the call.
    bool hasTertiary = secondaryFits && tertiary && *tertiary != NoUnitId;
    if (hasTertiary && !units_->ToBase(1.0, *tertiary, tertiarySize))
        return false;

    primary_ = *primary;
    if (!hasSecondary) {
        // tertiary_ keeps its value here; FormatUnit disregards a tertiary when there is no
        // secondary.
        secondary_ = NoUnitId;
        return true;
    }
    // A secondary that is not smaller is no error: the new primary stands and the other two
    // defaults stay as they were.
    if (!secondaryFits)
        return true;
    secondary_ = *secondary;
    if (!hasTertiary) {
        tertiary_ = NoUnitId;
        return true;
    }
    if (tertiarySize < secondarySize)
        tertiary_ = *tertiary;
    return true;
}

CUnitCatalog::~CUnitCatalog()
{
    for (int i = 0; i < types_.GetSize(); ++i)
        delete types_[i];
    types_.SetSize(0);
}

int CUnitCatalog::IndexOfType(unsigned id) const
{
    // Ids are not checked for duplicates when types are added; the type registered first is the
    // one found.
    for (int i = 0; i < types_.GetSize(); ++i)
        if (types_[i]->Id() == id)
            return i;
    return -1;
}

CUnitType* CUnitCatalog::FindType(unsigned id) const
{
    int index = IndexOfType(id);
    return index < 0 ? nullptr : types_[index];
}

void CUnitCatalog::AddType(std::unique_ptr<CUnitType> type)
{
    types_.Add(type.get());
    // As in AddUnit, releasing after Add keeps the type owned if Add throws.
    type.release();
}

CUnitType* FindType(unsigned type)
{
    CUnitCatalog* catalog = Module().catalog;
    return catalog ? catalog->FindType(type) : nullptr;
}

}  // namespace quant
