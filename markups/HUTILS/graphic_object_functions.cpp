// The functions behind the generic graphic object: parent, index, position, name, type name, range and the
// moves in the drawing order.
#include "HUTILS/graphic_objects.h"

#include "automation/com_holder.h"

#include "vectorbase.h"

#include <string>

namespace {

// Works out where an object stands among its group's members, what it is called and how large it
// is, and moves it in the drawing order. Index, position and the overlap search run on
// WalkMembers, which feeds a callback one member at a time. Names take an object id from the
// document and give it back, and a qualified name asks the owner through IGraphicAuto, which can
// lead back here for the owner's own name. Order moves announce first, move, then commit. Objects
// are matched by raw pointer, so the IUnknown passed in has to be the one the enumerator yields.
HRESULT ClassIdOf(IUnknown* object, CLSID* out)
{
    ComHolder<IClassIdSource> source;
    const HRESULT hr = object->QueryInterface(IID_IClassIdSource, source.put_void());
    if (FAILED(hr))
        return hr;
    return source->GetClassId(out);
}

HRESULT OwningGroup(IUnknown* object, ComHolder<IObjectGroup>& group)
{
    return GetOwnerOrGroup(object, 1, &IID_IObjectGroup, group.put_void());
}

HRESULT RangeOf(IUnknown* object, tagGBox* box)
{
    ComHolder<IRangeBox> range;
    HRESULT hr = object->QueryInterface(IID_IRangeBox, range.put_void());
    if (FAILED(hr))
        return hr;
    // GetRange fills two boxes; the second only gives it somewhere to write and is dropped.
    tagGBox second = BuildBox(0, 0, 0);
    return range->GetRange(box, &second);
}

// Hands the members of a group, in order, to `visit` (member, &stop) until it stops the walk or
// fails; a failing enumerator is the result.  A group without an enumerator has no members.
template <typename Visit>
HRESULT WalkMembers(IObjectGroup* group, Visit visit)
{
    ComHolder<IEnumUnknown> members;
    HRESULT hr = group->EnumMembers(members.put());
    if (FAILED(hr) || !members)
        return hr;
    for (;;) {
        // A fresh holder for each pass releases the member at the end of the pass, unless the
        // callback detaches it to keep it.
        ComHolder<IUnknown> member;
        ULONG fetched = 0;
        hr = members->Next(1, member.put(), &fetched);
        if (FAILED(hr))
            return hr;
        // An enumerator reports its end with a success code other than S_OK, so running out of
        // members is a normal result and not a failure.
        if (hr != S_OK || !member)
            return S_OK;
        bool stop = false;
        hr = visit(member, &stop);
        if (FAILED(hr) || stop)
            return hr;
    }
}

// Closed boxes overlap when they share a point on every axis.
bool Overlap(const tagGBox& a, const tagGBox& b)
{
    // One separated axis settles it. On a single axis, 0..2 and 2..5 touch and count as
    // overlapping, while 0..2 and 3..5 do not.
    for (unsigned axis = 0; axis < 3; ++axis)
        if (a.low[axis] > b.high[axis] || b.low[axis] > a.high[axis])
            return false;
    return true;
}

// Announces a change of drawing order, moves the object and commits.
HRESULT MoveInOrder(IObjectGroup* group, IUnknown* object, LONG after, IUnknown* neighbour)
{
    // The announcement has to come before the move, while the object is still in its old state; if
    // it fails, the order is left untouched.
    HRESULT hr = AnnounceModify(object, &IID_IDisplayOrder);
    if (FAILED(hr))
        return hr;
    hr = group->MoveMember(after, object, neighbour);
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}

// The neighbour that overlaps the object in the drawing order: forward, the first later member;
// backward, the last earlier one.  Null when none does.
HRESULT FindOverlapping(IObjectGroup* group, IUnknown* object, bool forward, ComHolder<IUnknown>& target)
{
    tagGBox own = BuildBox(0, 0, 0);
    HRESULT hr = RangeOf(object, &own);
    if (FAILED(hr))
        return hr;
    // Turns true once the walk has reached the object itself, which splits the members into
    // earlier and later ones.
    bool passed = false;
    return WalkMembers(group, [&](ComHolder<IUnknown>& member, bool* stop) -> HRESULT {
        if (member.get() == object) {
            // Going backward, everything of interest lies before the object, so the walk ends
            // here; going forward, it only begins here.
            passed = true;
            *stop = !forward;
            return S_OK;
        }
        // With members A, B, C, D and object B, forward skips A and tests C, then D. Backward
        // tests A and stops at B, so C and D are never seen.
        if (forward != passed)
            return S_OK;
        ComHolder<IRangeBox> range;
        // A member that has no range cannot overlap and is passed over; one that has a range but
        // fails to read it ends the search with that error.
        if (FAILED(member->QueryInterface(IID_IRangeBox, range.put_void())))
            return S_OK;
        tagGBox box = BuildBox(0, 0, 0);
        tagGBox second = BuildBox(0, 0, 0);
        const HRESULT read = range->GetRange(&box, &second);
        if (FAILED(read))
            return read;
        // Forward keeps the first hit and stops. Backward carries on and replaces each earlier
        // hit, so the one nearest the object remains. The old target is released before the
        // member's reference is moved into its place.
        if (Overlap(own, box)) {
            target.Reset();
            *target.put() = member.detach();
            *stop = forward;
        }
        return S_OK;
    });
}

HRESULT MoveByOverlap(IUnknown* object, bool forward)
{
    ComHolder<IObjectGroup> owner;
    HRESULT hr = OwningGroup(object, owner);
    if (FAILED(hr))
        return hr;
    ComHolder<IObjectGroup> group;
    hr = owner->QueryInterface(IID_IObjectGroup, group.put_void());
    if (FAILED(hr))
        return hr;
    ComHolder<IUnknown> target;
    hr = FindOverlapping(group.get(), object, forward, target);
    if (FAILED(hr))
        return hr;
    // With no overlapping neighbour a move would change nothing visible, so the call succeeds
    // without announcing or committing anything.
    if (!target)
        return S_OK;
    // Forward places the object after the neighbour found, backward before it.
    return MoveInOrder(group.get(), object, forward ? 1 : 0, target.get());
}

// Whether the qualified argument asks for a qualified name: missing counts as false.
HRESULT IsQualified(const VARIANT& qualified, bool* out)
{
    *out = false;
    // An optional argument left out by an automation caller arrives as VT_ERROR, which
    // VariantChangeType could not turn into a Boolean.
    if (qualified.vt == VT_ERROR)
        return S_OK;
    VARIANT flag;
    // VariantChangeType clears its destination before writing, so the variant has to be
    // initialised first. Numbers convert by being nonzero: 5 gives true, 0 gives false. Text that
    // is no Boolean or number makes the conversion, and so the call, fail.
    VariantInit(&flag);
    // The Windows declaration takes the source without const; it is not changed.
    const HRESULT hr = VariantChangeType(&flag, const_cast<VARIANT*>(&qualified), 0, VT_BOOL);
    if (FAILED(hr))
        return hr;
    *out = flag.boolVal != VARIANT_FALSE;
    VariantClear(&flag);
    return S_OK;
}

// The document of an object (E_FAIL when it has none) and the object's id in it, taken from the
// document: the caller gives it back with ReleaseObjectId.
HRESULT TakeObjectId(IUnknown* object, ComHolder<IDocument>& document, ULONG* id)
{
    HRESULT hr = GetObjectDocument(object, document.put());
    if (FAILED(hr))
        return hr;
    if (!document)
        return E_FAIL;
    return document->GetObjectId(object, id, 0);
}

}  // namespace

HRESULT GetObjectParent(IUnknown* object, IDispatch** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    ComHolder<IObjectGroup> group;
    // A missing group, or one without IDispatch, is not reported as an error: the active document
    // then stands in as the parent.
    if (SUCCEEDED(OwningGroup(object, group)) && group &&
        SUCCEEDED(group->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out))))
        return S_OK;
    ComHolder<IApplication> application(static_cast<IApplication*>(GetApplicationObject(&IID_IApplication)));
    if (!application)
        return E_POINTER;
    ComHolder<IUnknown> document;
    HRESULT hr = application->GetActiveDocument(document.put());
    if (FAILED(hr) || !document)
        return hr;
    return document->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(out));
}

// Gives the object's 1-based rank among the members of its own class. When the group holds classes
// P, Q, P and the object is the third member, the index is 2, while GetObjectPosition gives 3.
// After the pointer checks, a failure leaves -1 in the out value.
HRESULT GetObjectIndex(IUnknown* object, LONG* out)
{
    if (object == nullptr || out == nullptr)
        return E_POINTER;
    *out = -1;
    CLSID cls = CLSID_NULL;
    HRESULT hr = ClassIdOf(object, &cls);
    if (FAILED(hr))
        return hr;
    ComHolder<IDispatch> parent;
    hr = GetObjectParent(object, parent.put());
    if (FAILED(hr))
        return hr;
    ComHolder<IObjectGroup> group;
    // The parent may be the active document from the fallback above, so it has to prove that it
    // can enumerate members.
    hr = parent->QueryInterface(IID_IObjectGroup, group.put_void());
    if (FAILED(hr))
        return hr;
    LONG count = 0;
    // The count is raised before the stop test, so the object itself is included. A member whose
    // class id cannot be read fails the whole call, since the rank would then be uncertain.
    hr = WalkMembers(group.get(), [&](ComHolder<IUnknown>& member, bool* stop) -> HRESULT {
        CLSID memberClass = CLSID_NULL;
        const HRESULT read = ClassIdOf(member.get(), &memberClass);
        if (FAILED(read))
            return read;
        if (IsEqualCLSID(memberClass, cls))
            ++count;
        *stop = member.get() == object;
        return S_OK;
    });
    if (FAILED(hr))
        return hr;
    *out = count;
    return S_OK;
}

HRESULT GetObjectPosition(IUnknown* object, LONG* out)
{
    if (object == nullptr || out == nullptr)
        return E_POINTER;
    ComHolder<IObjectGroup> group;
    HRESULT hr = OwningGroup(object, group);
    if (FAILED(hr))
        return hr;
    LONG position = 0;
    // Counts every member, whatever its class, up to and including the object, so the first member
    // has position 1.
    hr = WalkMembers(group.get(), [&](ComHolder<IUnknown>& member, bool* stop) -> HRESULT {
        ++position;
        *stop = member.get() == object;
        return S_OK;
    });
    if (FAILED(hr))
        return hr;
    *out = position;
    return S_OK;
}

HRESULT GetObjectName(IUnknown* object, VARIANT qualified, BSTR* out)
{
    // The name is handed out as a new string: whatever the caller's out value holds is never
    // read or freed, and a failure leaves it null.
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (object == nullptr)
        return E_POINTER;
    bool wantQualified = false;
    HRESULT hr = IsQualified(qualified, &wantQualified);
    if (FAILED(hr))
        return hr;
    // The owner's own name, when it names itself, heads a qualified name.
    std::string ownerName;
    // The qualified flag is passed on, so an owner that builds its name the same way puts its own
    // owner in front: ids 3, 7 and 12 from the outside in give "3 7 12". Having no owner is fine
    // and leaves the bare id, but an owner that fails to give its name fails the call.
    if (wantQualified) {
        ComHolder<IGraphicAuto> owner;
        if (SUCCEEDED(GetOwnerOrGroup(object, 1, &IID_IGraphicAuto, owner.put_void())) && owner) {
            BSTR name = nullptr;
            hr = owner->get_Name(qualified, &name);
            if (SUCCEEDED(hr) && name != nullptr && SysStringLen(name) != 0) {
                char* text = nullptr;
                hr = BstrToAnsi(name, &text);
                if (SUCCEEDED(hr) && text != nullptr)
                    ownerName = text;
                // The converted text is released as a BSTR although it holds narrow characters,
                // hence the cast. Null is allowed, so this also covers a failed conversion.
                SysFreeString(reinterpret_cast<BSTR>(text));
            }
            SysFreeString(name);
            if (FAILED(hr))
                return hr;
        }
    }
    ComHolder<IDocument> document;
    ULONG id = 0;
    hr = TakeObjectId(object, document, &id);
    if (FAILED(hr))
        return hr;
    std::string text = ownerName.empty() ? std::to_string(id) : ownerName + " " + std::to_string(id);
    BSTR name = VSysAllocStringA(text.c_str());
    // The id has been taken by now, so it has to be given back on this path too; the memory error
    // outranks whatever the release returns.
    if (name == nullptr) {
        document->ReleaseObjectId(id, 0);
        return E_OUTOFMEMORY;
    }
    hr = document->ReleaseObjectId(id, 0);
    // A failure hands out no string: the caller would never free it.
    if (FAILED(hr)) {
        SysFreeString(name);
        return hr;
    }
    *out = name;
    return hr;
}

HRESULT GetObjectTypeName(IUnknown* object, VARIANT qualified, LONG locale, BSTR* out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (object == nullptr)
        return E_POINTER;
    bool wantQualified = false;
    HRESULT hr = IsQualified(qualified, &wantQualified);
    if (FAILED(hr))
        return hr;
    // The owner's type name, when it gives one, heads a qualified type name.
    std::basic_string<OLECHAR> ownerType;
    // As with names, no owner means no prefix, but an owner that fails to give its type name ends
    // the call. The HRESULT is checked only after the string is freed, so neither outcome leaks
    // it.
    if (wantQualified) {
        ComHolder<IGraphicAuto> owner;
        if (SUCCEEDED(GetOwnerOrGroup(object, 1, &IID_IGraphicAuto, owner.put_void())) && owner) {
            BSTR name = nullptr;
            hr = owner->get_TypeName(qualified, locale, &name);
            if (SUCCEEDED(hr) && name != nullptr)
                ownerType.assign(name, SysStringLen(name));
            SysFreeString(name);
            if (FAILED(hr))
                return hr;
        }
    }
    ComHolder<IDocument> document;
    ULONG id = 0;
    hr = TakeObjectId(object, document, &id);
    if (FAILED(hr))
        return hr;
    // Only the number is needed for the text, so the id is given back at once and none of the
    // later failure paths has to release it.
    hr = document->ReleaseObjectId(id, 0);
    if (FAILED(hr))
        return hr;

    ComHolder<IDispatch> dispatch;
    hr = object->QueryInterface(IID_IDispatch, dispatch.put_void());
    if (FAILED(hr))
        return hr;
    ComHolder<ITypeInfo> info;
    // The name comes from the type information of the object's own dispatch interface;
    // MEMBERID_NIL asks for the documentation of the type itself and not of a member.
    hr = dispatch->GetTypeInfo(0, static_cast<LCID>(locale), info.put());
    if (FAILED(hr))
        return hr;
    if (!info)
        return E_FAIL;
    BSTR typeName = nullptr;
    hr = info->GetDocumentation(MEMBERID_NIL, &typeName, nullptr, nullptr, nullptr);
    if (FAILED(hr))
        return hr;

    std::basic_string<OLECHAR> text;
    // An owner type "Group 7" and an object of type "Text" with id 12 give "Group 7\Text 12";
    // without an owner the result is "Text 12".
    if (!ownerType.empty()) {
        text = ownerType;
        text.push_back(static_cast<OLECHAR>('\\'));
    }
    if (typeName != nullptr)
        text.append(typeName, SysStringLen(typeName));
    SysFreeString(typeName);
    text.push_back(static_cast<OLECHAR>(' '));
    for (char digit : std::to_string(static_cast<LONG>(id)))
        text.push_back(static_cast<OLECHAR>(digit));
    // The length is passed explicitly, so the copy does not depend on a terminator in the text.
    BSTR result = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (result == nullptr)
        return E_OUTOFMEMORY;
    *out = result;
    return S_OK;
}

HRESULT GetObjectRange(IUnknown* object, DOUBLE* xLow, DOUBLE* yLow, DOUBLE* xHigh, DOUBLE* yHigh)
{
    if (object == nullptr || xLow == nullptr || yLow == nullptr || xHigh == nullptr || yHigh == nullptr)
        return E_POINTER;
    tagGBox box = BuildBox(0, 0, 0);
    const HRESULT hr = RangeOf(object, &box);
    if (FAILED(hr))
        return hr;
    // Depth is dropped here. The four outputs are written together after the range was read, so a
    // failure leaves them all as they were.
    const tagGBox2d planar = box.Convert2d();
    *xLow = planar.low.x;
    *yLow = planar.low.y;
    *xHigh = planar.high.x;
    *yHigh = planar.high.y;
    return S_OK;
}

HRESULT BringForward(IUnknown* object)
{
    if (object == nullptr)
        return E_POINTER;
    return MoveByOverlap(object, true);
}

HRESULT SendBackward(IUnknown* object)
{
    if (object == nullptr)
        return E_POINTER;
    return MoveByOverlap(object, false);
}

HRESULT BringToFront(IUnknown* object)
{
    if (object == nullptr)
        return E_POINTER;
    ComHolder<IObjectGroup> group;
    const HRESULT hr = OwningGroup(object, group);
    if (FAILED(hr))
        return hr;
    // Takes the same announced and committed path as the overlap moves, but names no neighbour and
    // does not look at ranges, so it acts even when nothing overlaps the object.
    return MoveInOrder(group.get(), object, 1, nullptr);
}
