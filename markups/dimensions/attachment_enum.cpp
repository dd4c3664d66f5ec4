// CAttachmentEnum and the builders of its records.
//
// The enumerator owns its array of records; each record holds a reference to its element, taken
// when the record is copied in and released when the enumerator goes.  Next hands out copies
// with their own reference (the caller releases them); Reset starts again from the first record;
// Clone copies the records and the position, after which the two walk independently.  An
// enumerator does not keep the server loaded.
#include "dimensions/attachment_enum.h"

#include "automation/com_holder.h"
#include "com_enumerator.h"

#include <cstring>
#include <new>

namespace {

// The callbacks the enumerator is driven by.
using NextRecord = HRESULT (*)(AttachmentRecord* destination, const AttachmentRecord* records, ULONG count,
                               ULONG* cursor);
using CopyRecord = HRESULT (*)(AttachmentRecord* destination, const AttachmentRecord* source);
using FreeRecord = void (*)(AttachmentRecord* record);

// The raw copy duplicates the element pointer without counting it, so the AddRef is what makes the
// copy an owner. The destination is overwritten without a release and must not hold a reference
// beforehand.
HRESULT CopyAttachment(AttachmentRecord* destination, const AttachmentRecord* source)
{
    std::memcpy(destination, source, sizeof(AttachmentRecord));
    if (destination->element != nullptr)
        destination->element->AddRef();
    return S_OK;
}

// Hands out the record at the cursor and moves on by one. At the end it returns S_FALSE and leaves
// cursor and destination alone: with 3 records and the cursor at 2, this call copies the third and
// the next one gives S_FALSE. A null destination skips a record without taking a reference.
HRESULT NextAttachment(AttachmentRecord* destination, const AttachmentRecord* records, ULONG count, ULONG* cursor)
{
    if (*cursor >= count)
        return S_FALSE;
    if (destination != nullptr)
        CopyAttachment(destination, &records[*cursor]);
    ++*cursor;
    return S_OK;
}

// Clearing the pointer after the release makes a second call on the same record do nothing.
void FreeAttachment(AttachmentRecord* record)
{
    if (record->element != nullptr)
        record->element->Release();
    record->element = nullptr;
}

// Walks a private array of records through three callbacks, which a clone inherits. The array is
// filled once after construction and not changed afterwards; only the cursor moves.
class CAttachmentEnum final
    : public CountedEnumerator<CAttachmentEnum, IEnumAttachment, AttachmentRecord, IID_IEnumAttachment> {
public:
    CAttachmentEnum(IUnknown* owner, NextRecord next, CopyRecord copy, FreeRecord free)
        : owner_(owner), next_(next), copy_(copy), free_(free)
    {
        // The optional owner is kept alive as long as the enumerator; the destructor gives this
        // reference back.
        if (owner_ != nullptr)
            owner_->AddRef();
    }
    ~CAttachmentEnum()
    {
        // count_ covers just the records that were really copied, so an enumerator whose Fill
        // failed is destroyed without touching unset entries.
        for (ULONG i = 0; i < count_; ++i)
            free_(&records_[i]);
        delete[] records_;
        if (owner_ != nullptr)
            owner_->Release();
    }
    CAttachmentEnum(const CAttachmentEnum&) = delete;
    CAttachmentEnum& operator=(const CAttachmentEnum&) = delete;

    // Takes copies of the records through the copy callback; false when out of memory.
    bool Fill(const AttachmentRecord* records, ULONG count)
    {
        // An empty enumerator is valid: it has no array, and its first step already reports the
        // end.
        if (count == 0)
            return true;
        if (!markups::AllocationAllowed())
            return false;
        records_ = new (std::nothrow) AttachmentRecord[count];
        if (records_ == nullptr)
            return false;
        for (ULONG i = 0; i < count; ++i) {
            copy_(&records_[i], &records[i]);
            // Counted one by one from zero, which is why Fill is meant for a fresh object; a
            // second call would replace the array pointer and count on from the old total.
            ++count_;
        }
        return true;
    }

    HRESULT Step(AttachmentRecord* record) { return next_(record, records_, count_, &cursor_); }
    HRESULT STDMETHODCALLTYPE Reset() override
    {
        // Only the position changes; the records keep their references.
        cursor_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumAttachment** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // An empty enumerator can not be cloned, although it can be created and stepped through.
        if (count_ == 0)
            return E_INVALIDARG;
        if (!markups::AllocationAllowed())
            return E_OUTOFMEMORY;
        CAttachmentEnum* copy = new (std::nothrow) CAttachmentEnum(owner_, next_, copy_, free_);
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        // This reference becomes the caller's on success. It also lets the failure path below
        // dispose of the half-made copy through Release.
        copy->AddRef();
        if (!copy->Fill(records_, count_)) {
            copy->Release();
            return E_OUTOFMEMORY;
        }
        // Set after the copying, so the clone continues where this one stands: with the cursor at
        // 1, both hand out the second record next.
        copy->cursor_ = cursor_;
        *out = copy;
        return S_OK;
    }

private:
    ULONG cursor_ = 0;
    IUnknown* owner_;
    AttachmentRecord* records_ = nullptr;
    // Number of valid entries in records_ and the upper limit of the cursor.
    ULONG count_ = 0;
    NextRecord next_;
    CopyRecord copy_;
    FreeRecord free_;
};

// A record for one element: its kind and IUnknown (both borrowed until the enumerator copies the
// record), flags and position.
HRESULT FillRecord(IUnknown* element, ULONG flags, const DOUBLE* position, AttachmentRecord* record)
{
    if (element == nullptr)
        return E_POINTER;
    // Clears the whole record first, so bytes that are not set below are zero instead of stack
    // contents.
    std::memset(record, 0, sizeof(AttachmentRecord));
    HRESULT hr = GetElementKind(element, &record->kind);
    if (FAILED(hr))
        return hr;
    ComHolder<IUnknown> unknown;
    hr = element->QueryInterface(IID_IUnknown, unknown.put_void());
    if (FAILED(hr))
        return hr;
    record->element = unknown.get();  // the element keeps it alive; the copy takes its own
    record->flags = flags;
    for (int i = 0; i < 3; ++i)
        record->position[i] = position[i];
    return S_OK;
}

// Shared by the three public builders. The three arrays run in parallel with count entries each,
// and count may not exceed 3, the size of the local array. The first element that fails ends the
// build with no enumerator made.
HRESULT BuildFrom(IUnknown* const* elements, const DOUBLE* const* positions, const ULONG* flags, ULONG count,
                  IEnumAttachment** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    AttachmentRecord records[3];
    for (ULONG i = 0; i < count; ++i) {
        const HRESULT hr = FillRecord(elements[i], flags[i], positions[i], &records[i]);
        // Nothing has to be released here, because the records filled so far only borrow their
        // elements.
        if (FAILED(hr))
            return hr;
    }
    return NewAttachmentEnum(records, count, out);
}

// Looks at the lowest bit only: VARIANT_TRUE (-1) and 1 give the flag, while 2 gives none.
ULONG CallerFlag(SHORT flag)
{
    return (flag & 1) != 0 ? kAttachCallerFlag : 0u;
}

}  // namespace

// Copies the caller's records, each with a reference of its own, so the caller's array may go away
// afterwards. A null array is accepted only with a count of zero.
HRESULT NewAttachmentEnum(const AttachmentRecord* records, ULONG count, IEnumAttachment** out)
{
    if (out == nullptr || (records == nullptr && count != 0))
        return E_POINTER;
    *out = nullptr;
    if (!markups::AllocationAllowed())
        return E_OUTOFMEMORY;
    CAttachmentEnum* made = new (std::nothrow) CAttachmentEnum(nullptr, NextAttachment, CopyAttachment, FreeAttachment);
    if (made == nullptr)
        return E_OUTOFMEMORY;
    // Held during construction, so that a failed Fill or a refused interface destroys the object
    // through Release.
    made->AddRef();
    if (!made->Fill(records, count)) {
        made->Release();
        return E_OUTOFMEMORY;
    }
    // A successful query takes the caller's reference, and the Release then drops the builder's.
    // If the query fails, that Release is the last one and frees the enumerator.
    const HRESULT hr = made->QueryInterface(IID_IEnumAttachment, reinterpret_cast<void**>(out));
    made->Release();
    return hr;
}

// One element at the origin, marked with kAttachSingle in place of a caller's flag.
HRESULT BuildAttachmentEnum(IUnknown* element, IEnumAttachment** out)
{
    static const DOUBLE origin[3] = {0.0, 0.0, 0.0};
    IUnknown* const elements[1] = {element};
    const DOUBLE* const positions[1] = {origin};
    const ULONG flags[1] = {kAttachSingle};
    return BuildFrom(elements, positions, flags, 1, out);
}

// Each position and flag belongs to the element with the same number, and the records come out in
// argument order. A null element fails the call with E_POINTER; the same element given twice
// yields two records.
HRESULT BuildAttachmentEnum(IUnknown* element1, IUnknown* element2, const DOUBLE (&position1)[3],
                            const DOUBLE (&position2)[3], SHORT flag1, SHORT flag2, IEnumAttachment** out)
{
    IUnknown* const elements[2] = {element1, element2};
    const DOUBLE* const positions[2] = {position1, position2};
    const ULONG flags[2] = {CallerFlag(flag1), CallerFlag(flag2)};
    return BuildFrom(elements, positions, flags, 2, out);
}

// The same for three elements, which fills BuildFrom's local array completely; a fourth would need
// that array enlarged.
HRESULT BuildAttachmentEnum(IUnknown* element1, IUnknown* element2, IUnknown* element3, const DOUBLE (&position1)[3],
                            const DOUBLE (&position2)[3], const DOUBLE (&position3)[3], SHORT flag1, SHORT flag2,
                            SHORT flag3, IEnumAttachment** out)
{
    IUnknown* const elements[3] = {element1, element2, element3};
    const DOUBLE* const positions[3] = {position1, position2, position3};
    const ULONG flags[3] = {CallerFlag(flag1), CallerFlag(flag2), CallerFlag(flag3)};
    return BuildFrom(elements, positions, flags, 3, out);
}
