// What the tests of the annotation kinds share: elements of a geometry kind, text boxes, and the
// collection and item faces of the server's classes.
#pragma once

#include "markups_fixture.h"

#include <cmath>

// A native class whose objects are planar lines, and one that answers no geometry kind.
inline constexpr CLSID kLineElementClass = {0x0E1E0E1E, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr CLSID kPlainObjectClass = {0x0E1E0E1E, 2, 2, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr CLSID kArcElementClass = {0x0E1E0E1E, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8}};
inline constexpr CLSID kSpatialLineClass = {0x0E1E0E1E, 2, 4, {1, 2, 3, 4, 5, 6, 7, 8}};

// UTF-16 text as the platform's wide characters, and back.
inline const OLECHAR* WideText(const char16_t* text)
{
    return reinterpret_cast<const OLECHAR*>(text);
}
inline std::u16string TextOf(BSTR text)
{
    return text == nullptr ? std::u16string()
                           : std::u16string(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

class AnnotationKindTest : public MarkupsTest {
protected:
    void SetUp() override
    {
        MarkupsTest::SetUp();
        host::RegisterNativeClass(kLineElementClass, "LineElement", {IID_PlanarLine}, 0);
        host::RegisterNativeClass(kPlainObjectClass, "PlainObject", {}, 0);
        host::RegisterNativeClass(kArcElementClass, "ArcElement", {IID_PlanarArc}, 0);
        host::RegisterNativeClass(kSpatialLineClass, "SpatialLineElement", {IID_SpatialLine}, 0);
    }
    void TearDown() override
    {
        for (IUnknown* object : held_)
            object->Release();
        held_.clear();
        MarkupsTest::TearDown();
    }
    // A native object of a class, released at the end of the test (before the leak check).
    IUnknown* Make(const CLSID& cls)
    {
        IUnknown* object = host::NewNative(cls);
        held_.push_back(object);
        return object;
    }
    IDispatch* LineElement() { return AsDispatch(Make(kLineElementClass)); }
    IDispatch* TextBox() { return AsDispatch(Make(CLSID_TextBox)); }
    IDispatch* PlainObject() { return AsDispatch(Make(kPlainObjectClass)); }
    // The server only calls IUnknown's slots of the objects handed in as IDispatch.
    static IDispatch* AsDispatch(IUnknown* object) { return reinterpret_cast<IDispatch*>(object); }

    // A collection of a class over an owner group, as its main interface.
    template <typename Face>
    HRESULT MakeCollection(REFCLSID cls, REFIID iid, IUnknown* owner, ComHolder<Face>& face)
    {
        ComHolder<IUnknown> object;
        HRESULT hr = MakeObject(cls, owner, object.put());
        if (FAILED(hr))
            return hr;
        return object->QueryInterface(iid, face.put_void());
    }
    // The native object behind a wrapper's dispatch interface (not AddRef'd; the document
    // holds it).
    static IUnknown* NativeOf(IDispatch* wrapper)
    {
        ComHolder<IUnknown> native;
        if (FAILED(wrapper->QueryInterface(IID_IUnknown, native.put_void())))
            return nullptr;
        return native.get();
    }
    static void ExpectEnd(const host::GraphicEnd& end, bool attached, IUnknown* element, LONG keyPoint, double x,
                          double y, double z)
    {
        EXPECT_TRUE(end.placed);
        EXPECT_EQ(end.attached, attached);
        if (attached) {
            EXPECT_EQ(host::SerialOf(end.element), host::SerialOf(element));
            EXPECT_EQ(end.keyPoint, keyPoint);
        }
        EXPECT_EQ(end.x, x);
        EXPECT_EQ(end.y, y);
        EXPECT_EQ(end.z, z);
    }

private:
    std::vector<IUnknown*> held_;
};
