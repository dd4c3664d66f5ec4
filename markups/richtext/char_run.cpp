/*
 * Keeps the reference counts of the objects in both records right through copying, moving,
 * clearing and destruction. Copies go through Take, which adds a reference to a non-null object,
 * and releases through Drop, which also nulls the field. Moves leave the count of the moved object
 * as it is: they carry the pointer over and null the source, whose destructor then has nothing to
 * release.
 */
#include "char_run.h"

namespace richtext {

namespace {

void Take(IRunObject* object)
{
    if (object != nullptr)
        object->AddRef();
}

void Drop(IRunObject*& object)
{
    if (object != nullptr)
        object->Release();
    object = nullptr;
}

}  // namespace

// tag is absent from the list, so the new run starts with its default 0.
CharRun::CharRun(const CharRun& other)
    : kind(other.kind), data(other.data), length(other.length), object1(other.object1), object2(other.object2),
      mask(other.mask), values(other.values)
{
    Take(object1);
    Take(object2);
}

CharRun& CharRun::operator=(const CharRun& other)
{
    if (this == &other)
        return *this;
    // The new references are taken before the old ones go, so a release that tears down further
    // objects cannot take the incoming ones with it.
    Take(other.object1);
    Take(other.object2);
    Drop(object1);
    Drop(object2);
    kind = other.kind;
    data = other.data;
    length = other.length;
    object1 = other.object1;
    object2 = other.object2;
    mask = other.mask;
    values = other.values;
    return *this;
}

CharRun::CharRun(CharRun&& other) noexcept
    : kind(other.kind), data(other.data), length(other.length), object1(other.object1), object2(other.object2),
      tag(other.tag), mask(other.mask), values(other.values)
{
    other.object1 = nullptr;
    other.object2 = nullptr;
}

CharRun& CharRun::operator=(CharRun&& other) noexcept
{
    // Without this test a self-move would release both objects and null the pointers it is about
    // to keep.
    if (this == &other)
        return *this;
    Drop(object1);
    Drop(object2);
    kind = other.kind;
    data = other.data;
    length = other.length;
    object1 = other.object1;
    object2 = other.object2;
    tag = other.tag;
    mask = other.mask;
    values = other.values;
    other.object1 = nullptr;
    other.object2 = nullptr;
    return *this;
}

CharRun::~CharRun()
{
    Drop(object1);
    Drop(object2);
}

void CharRun::Clear()
{
    Drop(object1);
    Drop(object2);
    kind = 0;
    data = 0;
    length = 0;
    mask = 0;
    values = 0;
}

CharRun CharRun::CopyWithTag() const
{
    // The copy constructor leaves tag at 0, so it is set by hand; returning by value keeps it,
    // since the move constructor carries tag.
    CharRun copy(*this);
    copy.tag = tag;
    return copy;
}

ParagraphFormatRef::ParagraphFormatRef(const ParagraphFormatRef& other)
    : length(other.length), format(other.format), tag(other.tag)
{
    Take(format);
}

ParagraphFormatRef& ParagraphFormatRef::operator=(const ParagraphFormatRef& other)
{
    if (this == &other)
        return *this;
    Take(other.format);
    Drop(format);
    length = other.length;
    format = other.format;
    tag = other.tag;
    return *this;
}

ParagraphFormatRef::ParagraphFormatRef(ParagraphFormatRef&& other) noexcept
    : length(other.length), format(other.format), tag(other.tag)
{
    other.format = nullptr;
}

ParagraphFormatRef& ParagraphFormatRef::operator=(ParagraphFormatRef&& other) noexcept
{
    if (this == &other)
        return *this;
    Drop(format);
    length = other.length;
    format = other.format;
    tag = other.tag;
    other.format = nullptr;
    return *this;
}

ParagraphFormatRef::~ParagraphFormatRef()
{
    Drop(format);
}

// The pointer must have been passed on before this call: the destructor afterwards sees null and
// releases nothing.
void ParagraphFormatRef::Clear()
{
    length = 0;
    format = nullptr;
    tag = 0;
}

}  // namespace richtext
