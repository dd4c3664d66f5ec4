// The enumerators through which the host's native text box takes the runs and paragraph
// formats of a text (CCharRunEnum, CParaFormatEnum): COM objects owning a copy of the records.
// Their interface ids belong to the host's interfaces and are given when an enumerator is made.
//
// Slots in order: QueryInterface (the enumerator's own id and IID_IUnknown give the object
// with a reference; anything else ENUM_NO_INTERFACE), AddRef and Release (the count starts at 0;
// the release of the last reference destroys the object and answers 0), Next, Skip, Reset and
// Clone as below.
#pragma once

#include "char_run.h"
#include "text_array.h"

#include <cstdint>
#include <memory>
#include <new>

namespace richtext {

// The COM results of the enumerators, by name.
enum EnumStatus : int32_t {
    ENUM_OK = 0,
    ENUM_FALSE = 1,
    ENUM_NOT_IMPLEMENTED = static_cast<int32_t>(0x80004001u),
    ENUM_NO_INTERFACE = static_cast<int32_t>(0x80004002u),
    ENUM_POINTER = static_cast<int32_t>(0x80004003u),
    ENUM_FAIL = static_cast<int32_t>(0x80004005u),
    ENUM_OUT_OF_MEMORY = static_cast<int32_t>(0x8007000Eu),
};

// IID_IUnknown.
const InterfaceId& UnknownInterfaceId();
bool SameInterfaceId(const InterfaceId& a, const InterfaceId& b);

template <typename Record>
class TextRecordEnum : public IUnknown {
public:
    // A new enumerator without references, or null without memory.  `iid` must outlive it
    // (the host's interface ids are static).
    static TextRecordEnum* Create(const InterfaceId& iid) { return new (std::nothrow) TextRecordEnum(iid); }

    virtual RICHTEXT_COM_METHOD(ComResult) QueryInterface(const InterfaceId& iid, void** object)
    {
        if (object == nullptr)
            return ENUM_POINTER;
        if (!SameInterfaceId(iid, *iid_) && !SameInterfaceId(iid, UnknownInterfaceId())) {
            *object = nullptr;
            return ENUM_NO_INTERFACE;
        }
        *object = this;
        AddRef();
        return ENUM_OK;
    }
    virtual RICHTEXT_COM_METHOD(ComCount) AddRef() { return ++references_; }
    virtual RICHTEXT_COM_METHOD(ComCount) Release()
    {
        if (references_ <= 1) {
            delete this;
            return 0;
        }
        return --references_;
    }

    // One record at a time: a count other than 1 gives ENUM_NOT_IMPLEMENTED; past the end
    // ENUM_FALSE; otherwise the record is assigned into *element, *fetched (when given)
    // becomes 1 and the position advances.
    virtual RICHTEXT_COM_METHOD(ComResult) Next(ComCount count, Record* element, ComCount* fetched)
    {
        if (count != 1)
            return ENUM_NOT_IMPLEMENTED;
        if (records_ == nullptr || position_ >= static_cast<uint32_t>(records_->Count()))
            return ENUM_FALSE;
        if (element == nullptr)
            return ENUM_POINTER;
        if (fetched != nullptr)
            *fetched = 1;
        *element = (*records_)[static_cast<int32_t>(position_)];
        ++position_;
        return ENUM_OK;
    }
    // Moves on n records, past the end too (Next then answers ENUM_FALSE).
    virtual RICHTEXT_COM_METHOD(ComResult) Skip(ComCount n)
    {
        position_ += static_cast<uint32_t>(n);
        return ENUM_OK;
    }
    virtual RICHTEXT_COM_METHOD(ComResult) Reset()
    {
        position_ = 0;
        return ENUM_OK;
    }
    // A new enumerator over a copy of the records, at the same position, with one reference.
    virtual RICHTEXT_COM_METHOD(ComResult) Clone(TextRecordEnum** out)
    {
        if (out == nullptr)
            return ENUM_POINTER;
        *out = nullptr;
        TextRecordEnum* clone = Create(*iid_);
        if (clone == nullptr)
            return ENUM_OUT_OF_MEMORY;
        ComResult result = ENUM_OK;
        if (records_ != nullptr)
            result = clone->Init(records_.get());
        if (result == ENUM_OK) {
            clone->position_ = position_;
            result = clone->QueryInterface(*iid_, reinterpret_cast<void**>(out));
        }
        if (result != ENUM_OK)
            delete clone;
        return result;
    }

    // A copy of each source record, in order; ENUM_FAIL for a null source, ENUM_OUT_OF_MEMORY
    // when the copy cannot be made.  The position goes back to 0.
    ComResult Init(const GrowableArray<Record>* source)
    {
        if (source == nullptr)
            return ENUM_FAIL;
        position_ = 0;
        try {
            auto records = std::make_unique<GrowableArray<Record>>();
            for (const Record& record : *source)
                records->Append(record);
            records_ = std::move(records);
        } catch (const std::bad_alloc&) {
            return ENUM_OUT_OF_MEMORY;
        }
        return ENUM_OK;
    }

    int32_t Count() const { return records_ != nullptr ? records_->Count() : 0; }

private:
    explicit TextRecordEnum(const InterfaceId& iid) : iid_(&iid) {}
    virtual ~TextRecordEnum() = default;

    const InterfaceId* iid_;
    ComCount references_ = 0;
    uint32_t position_ = 0;
    std::unique_ptr<GrowableArray<Record>> records_;
};

using CCharRunEnum = TextRecordEnum<CharRun>;
using CParaFormatEnum = TextRecordEnum<ParagraphFormatRef>;

}  // namespace richtext
