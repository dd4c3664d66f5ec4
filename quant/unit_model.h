// The object model of the units library: units, unit lists, unit types, the catalogue and the
// module state that every operation reads.  Private to the library.
#pragma once

#include "classlib.h"
#include "quant.h"
#include "strobj.h"

#include <memory>

namespace quant {

// The nine dimension exponents of a type.
struct UnitDimensions {
    signed char exponent[9];
};

// One unit: `factor` database units per unit.  Its name is loaded from quant.rsx when it is
// made.
class CUnit : public CObject {
public:
    CUnit(unsigned id, double factor);
    virtual double GetOffset() const { return 0.0; }

    unsigned Id() const { return id_; }
    double Factor() const { return factor_; }
    const GUserText& Name() const { return name_; }

    double ToBase(double value) const { return value * factor_ + GetOffset(); }
    double FromBase(double value) const { return (value - GetOffset()) / factor_; }

private:
    GUserText name_;
    unsigned id_;
    double factor_;
};

// A unit whose zero is not the database unit's zero (degF, degC).
class COffsetUnit : public CUnit {
public:
    COffsetUnit(unsigned id, double factor, double offset) : CUnit(id, factor), offset_(offset) {}
    double GetOffset() const override { return offset_; }

private:
    double offset_;
};

// The units of one type in their fixed order; the list owns them.
class CUnitList : public CObject {
public:
    CUnitList() = default;
    ~CUnitList() override;

    int GetCount() const { return units_.GetSize(); }
    unsigned IdAt(int index) const { return units_[index]->Id(); }
    const CUnit* UnitAt(int index) const { return units_[index]; }

    int IndexOfUnit(unsigned id) const;  // -1 when absent
    const CUnit* FindUnit(unsigned id) const;
    // The id of the first unit whose name equals `name` (lower-cased unless caseSensitive),
    // 0 when none.
    unsigned FindUnitIdByName(int caseSensitive, const GUserText& name) const;
    // Appends a copy of the unit (an offset unit stays one); may throw std::bad_alloc.
    void AddUnit(const CUnit& unit);

    // The conversions of one value; false when a unit is not in the list.
    bool ToBase(double value, unsigned id, double& out) const;
    bool FromBase(double value, unsigned id, double& out) const;
    bool ConvertBetweenUnits(double value, unsigned from, unsigned to, double& out) const;

private:
    CTypedPtrArray<CUnit> units_;
};

// One unit type: its units, default units, dimensions and default format.
class CUnitType : public CObject {
public:
    CUnitType(std::unique_ptr<CUnitList> units, unsigned id, unsigned primary, const UnitDimensions& dimensions,
              const tagQuantFormat& format);

    const CUnitList& Units() const { return *units_; }
    unsigned Id() const { return id_; }
    const UnitDimensions& Dimensions() const { return dimensions_; }
    tagQuantFormat& Format() { return format_; }
    const tagQuantFormat& Format() const { return format_; }

    unsigned Primary() const { return primary_; }
    unsigned Secondary() const { return secondary_; }
    unsigned Tertiary() const { return tertiary_; }

    // 0 and nothing written when `primary` is null, else 1.
    int GetTypeDefaultUnits(unsigned* primary, unsigned* secondary, unsigned* tertiary) const;
    // The seven steps of the default units; false and nothing changed when a unit the steps
    // would look at is not in the list.
    bool SetTypeDefaultUnits(const unsigned* primary, const unsigned* secondary, const unsigned* tertiary);

private:
    std::unique_ptr<CUnitList> units_;
    unsigned id_;
    unsigned primary_;
    unsigned secondary_;
    unsigned tertiary_;
    UnitDimensions dimensions_;
    tagQuantFormat format_;
};

// All types in registration order; the catalogue owns them.
class CUnitCatalog : public CObject {
public:
    CUnitCatalog() = default;
    ~CUnitCatalog() override;

    int GetCount() const { return types_.GetSize(); }
    const CUnitType* TypeAt(int index) const { return types_[index]; }
    int IndexOfType(unsigned id) const;  // -1 when absent
    CUnitType* FindType(unsigned id) const;
    // Takes the type; may throw std::bad_alloc (the type is then destroyed).
    void AddType(std::unique_ptr<CUnitType> type);

private:
    CTypedPtrArray<CUnitType> types_;
};

// Makes the catalogue of the 58 types from the user's locale; null when memory runs out.
std::unique_ptr<CUnitCatalog> BuildUnitCatalog();

// The process-wide module state.
struct ModuleState {
    CUnitCatalog* catalog = nullptr;
    HINSTANCE resources = nullptr;  // quant.rsx
    HINSTANCE instance = nullptr;   // this library, kept once set
    int startCount = 0;
};
ModuleState& Module();

// The type of an id in the built catalogue, or null (no catalogue, unlisted type).
CUnitType* FindType(unsigned type);

// Conversions that follow the exported contract: the unit given or the type's primary.
// Answers false for a unit not in the type's list; an unlisted type with a given unit yields
// 0.0 and true.
bool DbuToUnit(unsigned type, double value, const unsigned* unit, double& out);
bool UnitToDbu(unsigned type, double value, const unsigned* unit, double& out);

// The user's decimal separator: the first character of LOCALE_SDECIMAL, '.' when the locale
// names none or one the number texts cannot carry (a digit, sign, letter or blank).
char16_t UserDecimalSeparator();

}  // namespace quant
