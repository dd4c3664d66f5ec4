// The 87 style parameters as the style interfaces lay them out, and calls through raw slots, for
// the tests of both style classes.
#pragma once

#include "comapi.h"

namespace style_table {

// A wide literal as the platform's wide characters.
inline const OLECHAR* W(const char16_t* text)
{
    // Nothing is copied: the result points at the literal itself. The cast relies on OLECHAR being
    // 16 bits wide.
    return reinterpret_cast<const OLECHAR*>(text);
}


// The kind decides both the C++ type that passes through the slot and the width of the stored
// field, and the two can differ. A kLong travels as a LONG but is stored in one byte, while a
// kInteger travels as a LONG and keeps its four bytes.
enum Kind {
    kLong,
    kBoolean,
    kText,
    // Put takes a BYTE, but get hands back a LONG.
    kByte,
    kDouble,
    kInteger,
    // The slots exist but have no field behind them; put and get both return E_NOTIMPL.
    kNone
};

// Every parameter: its number, its put and get slots, its type, its field's offset and, for a
// text, the field's width in wide characters.
struct Parameter {
    LONG number;
    // Zero-based indexes into the vtable, where 0 to 2 belong to IUnknown. They do not follow the
    // parameter numbers: 31 sits at 109, between 68 and 69.
    unsigned putSlot, getSlot;
    Kind kind;
    // The offset is in bytes, the capacity in characters with the terminator included, so 9 leaves
    // room for 8.
    unsigned offset, capacity;
};
// Some fields touch, so a write that is too wide lands in the next one: text 12 covers bytes 14 to
// 31 and text 13 starts at 32.
inline constexpr Parameter kParameters[] = {
    {1, 5, 6, kLong, 8, 0},           {2, 7, 8, kLong, 2, 0},           {3, 9, 10, kLong, 3, 0},
    {4, 11, 12, kLong, 10, 0},        {5, 13, 14, kLong, 11, 0},        {6, 15, 16, kLong, 92, 0},
    {7, 17, 18, kLong, 93, 0},        {8, 19, 20, kLong, 94, 0},        {9, 21, 22, kLong, 95, 0},
    {10, 23, 24, kBoolean, 12, 0},    {11, 25, 26, kBoolean, 13, 0},    {12, 27, 28, kText, 14, 9},
    {13, 29, 30, kText, 32, 9},       {14, 31, 32, kByte, 4, 0},        {15, 33, 34, kBoolean, 5, 0},
    {16, 35, 36, kLong, 50, 0},       {17, 37, 38, kLong, 51, 0},       {18, 39, 40, kLong, 52, 0},
    {19, 41, 42, kLong, 53, 0},       {20, 43, 44, kBoolean, 54, 0},    {21, 45, 46, kBoolean, 55, 0},
    {22, 47, 48, kText, 56, 9},       {23, 49, 50, kText, 74, 9},       {24, 51, 52, kDouble, 96, 0},
    {25, 53, 54, kDouble, 104, 0},    {26, 55, 56, kDouble, 112, 0},    {27, 57, 58, kText, 136, 128},
    {28, 59, 60, kLong, 392, 0},      {29, 61, 62, kLong, 393, 0},      {30, 63, 64, kLong, 394, 0},
    {31, 109, 110, kLong, 505, 0},    {32, 65, 66, kLong, 395, 0},      {33, 67, 68, kDouble, 120, 0},
    {34, 69, 70, kDouble, 128, 0},    {35, 131, 132, kDouble, 568, 0},  {36, 133, 134, kDouble, 592, 0},
    {37, 135, 136, kDouble, 544, 0},  {38, 137, 138, kDouble, 552, 0},  {39, 139, 140, kDouble, 560, 0},
    {40, 141, 142, kDouble, 584, 0},  {41, 143, 144, kDouble, 576, 0},  {42, 145, 146, kDouble, 608, 0},
    {43, 147, 148, kDouble, 632, 0},  {44, 149, 150, kDouble, 624, 0},  {45, 151, 152, kDouble, 600, 0},
    {46, 153, 154, kDouble, 616, 0},  {47, 71, 72, kLong, 6, 0},        {48, 73, 74, kLong, 397, 0},
    {49, 75, 76, kLong, 398, 0},      {50, 77, 78, kLong, 399, 0},      {51, 79, 80, kLong, 400, 0},
    {52, 81, 82, kLong, 401, 0},      {53, 83, 84, kDouble, 416, 0},    {54, 85, 86, kDouble, 424, 0},
    {55, 87, 88, kDouble, 440, 0},    {56, 89, 90, kDouble, 456, 0},    {57, 91, 92, kDouble, 448, 0},
    {58, 93, 94, kBoolean, 488, 0},   {59, 95, 96, kDouble, 464, 0},    {60, 97, 98, kBoolean, 489, 0},
    {61, 99, 100, kDouble, 472, 0},   {62, 101, 102, kDouble, 480, 0},  {63, 129, 130, kLong, 493, 0},
    {64, 125, 126, kBoolean, 491, 0}, {65, 127, 128, kBoolean, 492, 0}, {66, 103, 104, kBoolean, 504, 0},
    {67, 105, 106, kDouble, 496, 0},  {68, 107, 108, kLong, 506, 0},    {69, 111, 112, kLong, 513, 0},
    {70, 113, 114, kBoolean, 512, 0}, {71, 115, 116, kLong, 528, 0},    {72, 117, 118, kDouble, 520, 0},
    {73, 121, 122, kInteger, 536, 0}, {74, 123, 124, kInteger, 540, 0}, {75, 119, 120, kInteger, 532, 0},
    {76, 155, 156, kDouble, 640, 0},  {77, 157, 158, kLong, 649, 0},    {78, 159, 160, kBoolean, 648, 0},
    {79, 161, 162, kDouble, 656, 0},  {80, 163, 164, kDouble, 664, 0},  {81, 165, 166, kDouble, 672, 0},
    {82, 167, 168, kNone, 0, 0},      {83, 169, 170, kLong, 681, 0},    {84, 171, 172, kLong, 682, 0},
    {85, 175, 176, kBoolean, 7, 0},   {86, 173, 174, kLong, 396, 0},    {87, 177, 178, kNone, 0, 0},
};

// The width of a field in bytes.
inline unsigned FieldBytes(const Parameter& p)
{
    switch (p.kind) {
    case kText:
        return 2 * p.capacity;
    case kDouble:
        return 8;
    case kInteger:
        return 4;
    case kNone:
        return 0;
    default:
        // kLong, kBoolean and kByte are stored in a single byte.
        return 1;
    }
}

// Calls through a slot of an interface, as a client of its layout does.
inline void* Slot(IUnknown* face, unsigned slot)
{
    // An interface pointer points to an object whose first member is the vtable pointer, so one
    // dereference yields the table.
    return (*reinterpret_cast<void***>(face))[slot];
}
inline HRESULT CallGet(IUnknown* face, unsigned slot, void* out)
{
    // The interface is passed again as the explicit first argument, the method's "this". Output
    // pointers of different types share one calling form, so void* serves them here.
    return reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, void*)>(Slot(face, slot))(face, out);
}
template <typename T>
HRESULT CallPut(IUnknown* face, unsigned slot, T value)
{
    // T must be the exact parameter type, because it decides how the argument is passed: a double
    // and an integer may travel in different registers. Callers therefore name T instead of
    // leaving it to deduction.
    return reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)(IUnknown*, T)>(Slot(face, slot))(face, value);
}

}  // namespace style_table
