// CGraphicAuto: the generic graphic-object interface of an annotation's native object, and
// CForwardingAuto, which passes its calls on to the object it is aggregated into.
#include "HUTILS/graphic_objects.h"

#include "automation/com_holder.h"

#include "vectorbase.h"


namespace {

// Presents an annotation's native object to automation callers through two thin faces, each
// reaching the native side with self->Controlling(). The graphic face answers a few questions
// itself and hands index, position, names, parent, range and order moves to free functions that
// take the native object. The forwarding face looks up IForwardTarget afresh in each call and
// converts between loose coordinates and a position structure. Neither face declares fields of its
// own, so calls depend on the native object's state alone. The factories and the row table at the
// end connect both faces to the wrapper machinery.
struct GraphicFace final : WrapperFace<IGraphicAuto> {
    using WrapperFace::WrapperFace;

    IUnknown* Object() const { return self->Controlling(); }

    // The lookup result is cast without a check, so the interface id asked for and the cast type
    // have to name the same interface.
    HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = static_cast<IDispatch*>(GetApplicationObject(&IID_IDispatch));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Index(LONG* out) override { return GetObjectIndex(Object(), out); }
    HRESULT STDMETHODCALLTYPE get_TypeName(VARIANT qualified, LONG locale, BSTR* out) override
    {
        return GetObjectTypeName(Object(), qualified, locale, out);
    }
    HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) override { return GetObjectParent(Object(), out); }
    // Reads the native object's class id and returns just its first 32 bits as a signed number: a
    // Data1 of 0x00000105 gives 261, and one with the top bit set comes out negative. The out
    // value is written only on success.
    HRESULT STDMETHODCALLTYPE get_ClassCode(LONG* out) override
    {
        if (out == nullptr)
            return E_POINTER;
        ComHolder<IClassIdSource> source;
        HRESULT hr = Object()->QueryInterface(IID_IClassIdSource, source.put_void());
        if (FAILED(hr))
            return hr;
        CLSID cls = CLSID_NULL;
        hr = source->GetClassId(&cls);
        if (FAILED(hr))
            return hr;
        *out = static_cast<LONG>(cls.Data1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_FixedFlag(SHORT* out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reserved9(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_Position(LONG* out) override { return GetObjectPosition(Object(), out); }
    HRESULT STDMETHODCALLTYPE get_Name(VARIANT qualified, BSTR* out) override
    {
        return GetObjectName(Object(), qualified, out);
    }
    // The caller's out pointer holds nothing of ours: it is overwritten, never released.
    HRESULT STDMETHODCALLTYPE get_Document(IDispatch** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        ComHolder<IDocument> document;
        HRESULT hr = GetObjectDocument(Object(), document.put());
        if (FAILED(hr))
            return hr;
        // The lookup can succeed and still leave no document, so that case is turned into a
        // failure here before the pointer is used.
        if (!document)
            return E_FAIL;
        ComHolder<IDocumentAuto> automation;
        hr = document->QueryInterface(IID_IDocumentAuto, automation.put_void());
        if (FAILED(hr))
            return hr;
        return automation->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
    }
    HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reserved14() override { return E_NOTIMPL; }
    // Announcing the deletion is the whole operation; nothing is committed here, unlike the order
    // moves, which end in CommitModifications.
    HRESULT STDMETHODCALLTYPE Delete() override { return AnnounceDeleted(Object()); }
    // These four slots accept the call and do nothing, while the other reserved slots answer
    // E_NOTIMPL. A caller can tell the two apart, so keep each slot's result and its place in the
    // order.
    HRESULT STDMETHODCALLTYPE Reserved16(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved17(LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved18(LONG, LONG, LONG, LONG, LONG, LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Reserved19(LONG) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Range(DOUBLE* xLow, DOUBLE* yLow, DOUBLE* xHigh, DOUBLE* yHigh) override
    {
        return GetObjectRange(Object(), xLow, yLow, xHigh, yHigh);
    }
    HRESULT STDMETHODCALLTYPE Reserved21(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Reserved22(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                         LONG) override
    {
        return E_NOTIMPL;
    }
    // The leading :: is required: inside the struct the plain name finds the member, which takes
    // no argument and hides the free function.
    HRESULT STDMETHODCALLTYPE BringToFront() override { return ::BringToFront(Object()); }
    HRESULT STDMETHODCALLTYPE BringForward() override { return ::BringForward(Object()); }
    HRESULT STDMETHODCALLTYPE SendBackward() override { return ::SendBackward(Object()); }
    // A second slot with the same effect as SendBackward; both have to stay because each occupies
    // its own place in the interface.
    HRESULT STDMETHODCALLTYPE SendBackwardToo() override { return ::SendBackward(Object()); }
    // Goes from the application to its object service and from there to the sink, which receives
    // the native object. A missing application or service gives E_FAIL; a failing step returns its
    // own HRESULT, and the sink's answer is the final result.
    HRESULT STDMETHODCALLTYPE Submit() override
    {
        ComHolder<IApplication> application(static_cast<IApplication*>(GetApplicationObject(&IID_IApplication)));
        if (!application)
            return E_FAIL;
        ComHolder<IUnknown> service;
        HRESULT hr = application->GetObjectService(service.put());
        if (FAILED(hr))
            return hr;
        if (!service)
            return E_FAIL;
        ComHolder<IObjectSink> sink;
        hr = service->QueryInterface(IID_IObjectSink, sink.put_void());
        if (FAILED(hr))
            return hr;
        return sink->Submit(Object());
    }
};

struct ForwardingFace final : WrapperFace<IForwardingAuto> {
    using WrapperFace::WrapperFace;

    // The reference lives in the caller's holder and ends with that one call, so no pointer to the
    // target is kept between calls.
    HRESULT Target(ComHolder<IForwardTarget>& target) const
    {
        return self->Controlling()->QueryInterface(IID_IForwardTarget, target.put_void());
    }
    HRESULT STDMETHODCALLTYPE Forward3(LONG value) override
    {
        ComHolder<IForwardTarget> target;
        const HRESULT hr = Target(target);
        return FAILED(hr) ? hr : target->Forward3(value);
    }
    // The target is looked up before the pointers are checked, so an object without IForwardTarget
    // reports that failure even when x or y is null. x and y are required and z is optional.
    HRESULT STDMETHODCALLTYPE Forward4(LONG value, DOUBLE* x, DOUBLE* y, DOUBLE* z, LONG b, LONG c) override
    {
        ComHolder<IForwardTarget> target;
        HRESULT hr = Target(target);
        if (FAILED(hr))
            return hr;
        if (x == nullptr || y == nullptr)
            return E_POINTER;
        // Starting from the origin gives the outputs defined values: they are copied back whatever
        // the target returns, so a target that writes nothing yields 0, 0, 0.
        tagGPosition position = BuildPosition(0, 0, 0);
        hr = target->Forward4(value, &position, b, c);
        *x = position.x;
        *y = position.y;
        if (z != nullptr)
            *z = position.z;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Forward5(LONG value, DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        ComHolder<IForwardTarget> target;
        const HRESULT hr = Target(target);
        if (FAILED(hr))
            return hr;
        const tagGPosition position = BuildPosition(x, y, z);
        return target->Forward5(value, &position);
    }
    // Shared by Forward6 and Forward7, which differ only for a null object: the first refuses it
    // with E_POINTER, the second passes null on. Both end in the target's Forward6.
    HRESULT ForwardObject(IUnknown* object, bool nullAllowed)
    {
        ComHolder<IForwardTarget> target;
        HRESULT hr = Target(target);
        if (FAILED(hr))
            return hr;
        if (object == nullptr)
            return nullAllowed ? target->Forward6(nullptr) : E_POINTER;
        // The argument has to offer IForwardTarget as well, since the target receives that
        // interface and not the caller's IUnknown. The reference is released on return, after the
        // target has finished with the call.
        ComHolder<IForwardTarget> other;
        hr = object->QueryInterface(IID_IForwardTarget, other.put_void());
        if (FAILED(hr))
            return hr;
        return target->Forward6(other.get());
    }
    HRESULT STDMETHODCALLTYPE Forward6(IUnknown* object) override { return ForwardObject(object, false); }
    HRESULT STDMETHODCALLTYPE Forward7(IUnknown* object) override { return ForwardObject(object, true); }
};

}  // namespace

HRESULT MakeGraphicFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<GraphicFace>(wrapper, out);
}

HRESULT MakeForwardingFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<ForwardingFace>(wrapper, out);
}

AutoClassRows GraphicClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    // Static storage keeps the rows alive after the function returns. The forwarding row has a
    // null dispatch id and the ItemBare layout, whereas the graphic row names a dispatch
    // interface; the two columns are to be changed together.
    static const AutoClass kRows[] = {
        {&CLSID_GraphicAuto, &IID_IGraphicAuto, &DIID_GraphicAuto, L::ItemHidden, nullptr, T::Annotation,
         MakeGraphicFace},
        {&CLSID_ForwardingAuto, &IID_IForwardingAuto, nullptr, L::ItemBare, nullptr, T::Forwarding, MakeForwardingFace},
    };
    return RowsOf(kRows);
}
