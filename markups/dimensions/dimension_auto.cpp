// CDimensionAuto: the numbered properties, texts, value and float pairs of one native dimension.
#include "dimensions/dimension_auto.h"

#include "automation/com_holder.h"
#include "automation/property_protocol.h"
#include "dimensions/dimension_methods.h"


// Forwards calls on a dimension's automation object to the native dimension behind it.
// DimensionFace declares no data of its own: each method hands self->Controlling() to a function
// or interface that does the work, so the state lives in the native object. The measured value
// goes through IDimensionValue, while the float pairs are picked out of or placed into a
// DimensionRecord by small callbacks. LogFailure returns the HRESULT it was given, which lets it
// wrap a result directly in a return statement.
HRESULT LogFailure(HRESULT hr)
{
    // FAILED is true only for negative codes, so a success code such as S_FALSE passes through
    // without touching the log flags.
    if (FAILED(hr)) {
        HRSetLogErrFlags(4);
        HRSetLogErrFlags(0);
    }
    return hr;
}

HRESULT GetDimensionValue(IUnknown* object, DOUBLE* out)
{
    // This return bypasses LogFailure, so a null argument is reported to the caller but not
    // logged.
    if (object == nullptr || out == nullptr)
        return E_POINTER;
    ComHolder<IDimensionValue> value;
    HRESULT hr = object->QueryInterface(IID_IDimensionValue, value.put_void());
    // If the query failed, out is not touched and keeps whatever the caller had in it.
    if (SUCCEEDED(hr))
        hr = value->GetValue(out);
    return LogFailure(hr);
}

// Runs as a chain in which the first failure skips all later steps. If the second announcement
// fails, for example, neither PutValue nor CommitModifications is called, and the announcement's
// code is what the caller gets.
HRESULT PutDimensionValue(IUnknown* object, DOUBLE v)
{
    if (object == nullptr)
        return E_POINTER;
    ComHolder<IDimensionValue> value;
    // The interface is fetched before anything is announced, so an object without IDimensionValue
    // fails with no modification begun.
    HRESULT hr = object->QueryInterface(IID_IDimensionValue, value.put_void());
    if (SUCCEEDED(hr))
        hr = AnnounceModify(object, &IID_IDimensionValue);
    // The value is also a parameter of the application's constraints.
    if (SUCCEEDED(hr))
        hr = AnnounceModify(object, &IID_IConstraintParameter);
    // The write has to stay behind both announcements, which tell of a change about to happen.
    if (SUCCEEDED(hr))
        hr = value->PutValue(v);
    // Only a successful write is committed; the commit's own result then becomes the result of the
    // call.
    if (SUCCEEDED(hr))
        hr = CommitModifications();
    return LogFailure(hr);
}

HRESULT GetDimensionPair(IUnknown* object, unsigned at, DOUBLE* first, DOUBLE* second)
{
    // Only the out pointers are checked here; object goes on to ReadRecordProperty as it is.
    if (first == nullptr || second == nullptr)
        return E_POINTER;
    // The floats land in this local first, so the caller's two variables change together on
    // success and stay untouched on failure.
    DOUBLE pair[2] = {};
    const HRESULT hr = ReadRecordProperty<IDimensionData, DimensionRecord>(
        object, IID_IDimensionData, pair, [at](const DimensionRecord& record, void* out) {
            auto* values = static_cast<DOUBLE*>(out);
            values[0] = records::GetFloat(record.bytes, at);
            // The offset counts bytes and a float takes four, so the second value starts right
            // behind the first.
            values[1] = records::GetFloat(record.bytes, at + 4);
            return S_OK;
        });
    if (SUCCEEDED(hr)) {
        *first = pair[0];
        *second = pair[1];
    }
    return hr;
}

// Both values travel in one array and one record write, so the pair is never stored half changed
// by two separate modifications. The callback must read the array in the order it is filled here.
HRESULT PutDimensionPair(IUnknown* object, unsigned at, DOUBLE first, DOUBLE second)
{
    const DOUBLE pair[2] = {first, second};
    return WriteRecordProperty<IDimensionData, DimensionRecord>(
        object, IID_IDimensionData, pair, [at](DimensionRecord& record, const void* value) {
            const auto* values = static_cast<const DOUBLE*>(value);
            // Narrowing loses precision: 0.1 is stored as the nearest float and reads back through
            // GetDimensionPair as about 0.100000001, so callers should not compare for exact
            // equality.
            records::PutFloat(record.bytes, at, static_cast<float>(values[0]));
            records::PutFloat(record.bytes, at + 4, static_cast<float>(values[1]));
            return S_OK;
        });
}

namespace {

// Type must match the interface's declaration for property n, because override makes a mismatch a
// compile error. The property number is passed on as an ordinary argument.
#define DIMENSION_GET(n, Type)                                                                                         \
  HRESULT STDMETHODCALLTYPE get_Property##n(Type* out) override                                                        \
  {                                                                                                                    \
    return GetDimensionProperty(self->Controlling(), n, out);                                                          \
  }
// The value arrives by copy and is passed on by address, so that pointer is good only until the
// method returns.
#define DIMENSION_PUT(n, Type)                                                                                         \
  HRESULT STDMETHODCALLTYPE put_Property##n(Type value) override                                                       \
  {                                                                                                                    \
    return PutDimensionProperty(self->Controlling(), n, &value);                                                       \
  }
#define DIMENSION_BOTH(n, Type) DIMENSION_PUT(n, Type) DIMENSION_GET(n, Type)

// The order of the overrides here is free, since the vtable order comes from IDimensionAuto.
// Adding a method means declaring it there and overriding it here, or the class stays abstract and
// cannot be created.
struct DimensionFace final : WrapperFace<IDimensionAuto> {
    using WrapperFace::WrapperFace;

    HRESULT STDMETHODCALLTYPE PutValue(DOUBLE value) override { return PutDimensionValue(self->Controlling(), value); }
    HRESULT STDMETHODCALLTYPE GetValue(DOUBLE* out) override { return GetDimensionValue(self->Controlling(), out); }
    HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) override
    {
        // Clearing the out pointer before the query means a failed call cannot leave a stale
        // pointer for the caller to release.
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        // The style object is obtained as another interface of the controlling object.
        // QueryInterface adds a reference, which the caller must release.
        return self->Controlling()->QueryInterface(DIID_ObjectStyleAuto, reinterpret_cast<void**>(out));
    }
    DIMENSION_GET(1, LONG)
    HRESULT STDMETHODCALLTYPE PutDriving(SHORT flag) override { return PutDimensionDriving(self->Controlling(), flag); }
    DIMENSION_GET(2, SHORT)
    DIMENSION_BOTH(3, SHORT)
    DIMENSION_GET(4, SHORT)
    HRESULT STDMETHODCALLTYPE PutProperty5(SHORT flag) override
    {
        // Property 5 is written through its own function but read through the common getter below,
        // so DIMENSION_BOTH does not fit it.
        return PutDimensionProperty5(self->Controlling(), flag);
    }
    DIMENSION_GET(5, SHORT)
    DIMENSION_BOTH(6, SHORT)
    DIMENSION_GET(7, SHORT)
    DIMENSION_BOTH(8, LONG)
    DIMENSION_BOTH(9, DOUBLE)
    DIMENSION_BOTH(10, SHORT)
    DIMENSION_BOTH(11, SHORT)
    DIMENSION_BOTH(12, SHORT)
    DIMENSION_GET(13, SHORT)
    DIMENSION_BOTH(14, SHORT)
    DIMENSION_BOTH(15, SHORT)
    DIMENSION_BOTH(16, SHORT)
    DIMENSION_BOTH(17, DOUBLE)
    DIMENSION_BOTH(18, DOUBLE)
    DIMENSION_BOTH(23, BSTR)
    DIMENSION_BOTH(24, BSTR)
    DIMENSION_BOTH(25, BSTR)
    DIMENSION_BOTH(26, BSTR)
    DIMENSION_BOTH(27, BSTR)
    DIMENSION_BOTH(28, BSTR)
    DIMENSION_BOTH(29, BSTR)
    DIMENSION_BOTH(30, BSTR)
    DIMENSION_BOTH(31, BSTR)
    DIMENSION_BOTH(32, BSTR)
    DIMENSION_BOTH(33, BSTR)
    DIMENSION_BOTH(22, LONG)
    DIMENSION_BOTH(21, SHORT)
    DIMENSION_BOTH(36, DOUBLE)
    DIMENSION_BOTH(34, DOUBLE)
    HRESULT STDMETHODCALLTYPE PutPair1(DOUBLE first, DOUBLE second) override
    {
        // The first pair returns its result without LogFailure, unlike the second pair.
        return PutDimensionPair(self->Controlling(), dimensions::kPair1, first, second);
    }
    HRESULT STDMETHODCALLTYPE GetPair1(DOUBLE* first, DOUBLE* second) override
    {
        return GetDimensionPair(self->Controlling(), dimensions::kPair1, first, second);
    }
    DIMENSION_BOTH(35, DOUBLE)
    HRESULT STDMETHODCALLTYPE PutPair2(DOUBLE first, DOUBLE second) override
    {
        // Failures of the second pair are logged on writing and on reading; the returned code is
        // the same either way.
        return LogFailure(PutDimensionPair(self->Controlling(), dimensions::kPair2, first, second));
    }
    HRESULT STDMETHODCALLTYPE GetPair2(DOUBLE* first, DOUBLE* second) override
    {
        return LogFailure(GetDimensionPair(self->Controlling(), dimensions::kPair2, first, second));
    }
    HRESULT STDMETHODCALLTYPE SetKeyPoint1(DOUBLE x, DOUBLE y, DOUBLE z, SHORT flag) override
    {
        // The arguments after the object are the key point number, the flag and an extra LONG.
        // Points 1, 3 and 4 have no such value and pass 0.
        return SetDimensionKeyPoint(self->Controlling(), 1, flag, 0, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE SetKeyPoint3(DOUBLE x, DOUBLE y, DOUBLE z, SHORT flag) override
    {
        return SetDimensionKeyPoint(self->Controlling(), 3, flag, 0, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE SetKeyPoint4(DOUBLE x, DOUBLE y, DOUBLE z, SHORT flag) override
    {
        return SetDimensionKeyPoint(self->Controlling(), 4, flag, 0, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE SetKeyPoint2(DOUBLE x, DOUBLE y, DOUBLE z, LONG value, SHORT flag) override
    {
        // The flag and the value swap places on the way: SetKeyPoint2(x, y, z, 7, 1) becomes point
        // 2, flag 1, value 7. Both are integers, so the compiler would not catch a mix-up.
        return SetDimensionKeyPoint(self->Controlling(), 2, flag, value, x, y, z);
    }
    HRESULT STDMETHODCALLTYPE HitTest(DOUBLE x, DOUBLE y, DOUBLE z, LONG* out) override
    {
        return DimensionHitTest(self->Controlling(), x, y, z, out);
    }
    HRESULT STDMETHODCALLTYPE GetReference(void* record) override
    {
        return GetDimensionReference(self->Controlling(), record);
    }
};

#undef DIMENSION_BOTH
#undef DIMENSION_PUT
#undef DIMENSION_GET

}  // namespace

// DimensionFace is local to this source file, so other code obtains the face through this
// function.
HRESULT MakeDimensionFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<DimensionFace>(wrapper, out);
}
