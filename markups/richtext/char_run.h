// The two records the text model exchanges with the host's native text box: the character
// run and the paragraph-format reference.  Their object fields each hold one reference of an
// interface the model never calls but to AddRef and Release.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#  include <unknwn.h>
#else
#  include "comapi.h"
#endif

namespace richtext {

// The COM shapes the model hands to and takes from the host are the platform's own, so that an
// object of the host and one of the engine are the same kind of object to either side.
using IRunObject = IUnknown;
using InterfaceId = IID;
using ComResult = HRESULT;
using ComCount = ULONG;
#define RICHTEXT_COM_METHOD(type) type STDMETHODCALLTYPE

// Toggle bits of CharRun::mask and CharRun::values.
enum CharToggle : uint16_t {
    kToggleBold = 0x01,
    kToggleItalic = 0x02,
    kToggleUnderline = 0x04,
    kToggleStrike = 0x08,
    kToggleCaps = 0x10,
    kToggleSmallCaps = 0x20,
};

// A run the caret treats as one indivisible unit.
constexpr uint16_t kRunKindUnit = 4;

// `length` characters sharing one format.  Copying copies every field but `tag` (the target
// keeps its own) and takes a reference of each object; moving relocates the whole record, tag
// and references included.  `values` counts only where `mask` is set.
struct CharRun {
    uint16_t kind = 0;
    uint16_t padding = 0;
    uint32_t data = 0;
    int32_t length = 0;
    IRunObject* object1 = nullptr;
    IRunObject* object2 = nullptr;
    uint32_t tag = 0;
    uint16_t mask = 0;
    uint16_t values = 0;

    CharRun() = default;
    CharRun(const CharRun& other);
    CharRun& operator=(const CharRun& other);
    CharRun(CharRun&& other) noexcept;
    CharRun& operator=(CharRun&& other) noexcept;
    ~CharRun();

    // Every field 0 (the references released) but `tag`.
    void Clear();
    // A copy that keeps `tag` too, for the pieces of a run cut in two.
    CharRun CopyWithTag() const;
    // The toggles that are on: values & mask.
    uint16_t ToggledOn() const { return static_cast<uint16_t>(values & mask); }
};

// One paragraph's format object and its length; copies take a reference of the object.
struct ParagraphFormatRef {
    int32_t length = 0;
    IRunObject* format = nullptr;
    uint32_t tag = 0;

    ParagraphFormatRef() = default;
    ParagraphFormatRef(const ParagraphFormatRef& other);
    ParagraphFormatRef& operator=(const ParagraphFormatRef& other);
    ParagraphFormatRef(ParagraphFormatRef&& other) noexcept;
    ParagraphFormatRef& operator=(ParagraphFormatRef&& other) noexcept;
    ~ParagraphFormatRef();

    // All three fields 0 without releasing (the reference is handed on elsewhere).
    void Clear();
};

}  // namespace richtext
