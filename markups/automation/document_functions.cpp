// Putting new objects into a document and telling the relationship manager of new, deleted and
// changed objects; the root member group and the style manager of an object's document.
//
// AddToDocument (container or null, object, 0, group or null, dispatch id)
//   E_FAIL for a null object; S_OK and nothing done for an object already stored.  The document
//   is the container's (or the container itself as a document), else the application's active
//   document (E_POINTER without an application); the group is the one given, else the
//   document's default group, else the container's group.  The result is the document's.
// AnnounceAdded (object, commit)   null: S_OK; NotifyAdded, then CommitModifications when asked.
// AnnounceDeleted (object)         null: S_OK; NotifyDeleted, then CommitModifications.
// AnnounceModify (object, iid)     null: S_OK; NotifyBeforeModify; never commits.
// GetDocumentMembers (object, out) the document's root group as IObjectGroup.
// GetStyleManager (object, out)    the root group's member "StyleManager" as IStyleManager.
#include "automation/automation.h"

#include "automation/com_holder.h"

HRESULT AddToDocument(IUnknown* container, IUnknown* object, LONG reserved, IUnknown* group, const IID* dispatchId)
{
    if (object == nullptr)
        return E_FAIL;
    if (IsObjectStored(object) == 1)
        return S_OK;
    ComHolder<IUnknown> groupHeld;
    if (group != nullptr) {
        group->AddRef();
        *groupHeld.put() = group;
    }
    ComHolder<IDocument> document;
    HRESULT hr = S_OK;
    bool containerDocument = false;
    if (container != nullptr && SUCCEEDED(GetObjectDocument(container, document.put())) && document) {
        containerDocument = true;
    } else if (container != nullptr) {
        hr = container->QueryInterface(IID_IDocument, document.put_void());
        if (FAILED(hr))
            return hr;
    } else {
        ComHolder<IApplication> application(static_cast<IApplication*>(GetApplicationObject(&IID_IApplication)));
        if (!application)
            return E_POINTER;
        ComHolder<IUnknown> active;
        hr = application->GetActiveDocument(active.put());
        if (FAILED(hr))
            return hr;
        if (!active)
            return E_FAIL;
        hr = active->QueryInterface(IID_IDocument, document.put_void());
        if (FAILED(hr))
            return hr;
    }
    if (!groupHeld && !containerDocument) {
        hr = document->GetDefaultGroup(groupHeld.put());
        if (FAILED(hr))
            return hr;
    }
    if (!groupHeld && container != nullptr) {
        hr = GetContainingGroup(container, groupHeld.put());
        if (FAILED(hr))
            return hr;
    }
    IUnknown* noGroup = reinterpret_cast<IUnknown*>(static_cast<ULONG_PTR>(2));
    return document->AddObject(object, reserved, groupHeld ? groupHeld.get() : noGroup, dispatchId);
}

HRESULT AnnounceAdded(IUnknown* object, LONG commit)
{
    if (object == nullptr)
        return S_OK;
    const HRESULT hr = NotifyAdded(object);
    if (SUCCEEDED(hr) && commit != 0)
        return CommitModifications();
    return hr;
}

HRESULT AnnounceDeleted(IUnknown* object)
{
    if (object == nullptr)
        return S_OK;
    const HRESULT hr = NotifyDeleted(object);
    if (FAILED(hr))
        return hr;
    return CommitModifications();
}

HRESULT AnnounceModify(IUnknown* object, const IID* iid)
{
    if (object == nullptr)
        return S_OK;
    return NotifyBeforeModify(object, iid);
}

HRESULT GetDocumentMembers(IUnknown* object, IObjectGroup** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    if (object == nullptr)
        return E_POINTER;
    ComHolder<IDocument> document;
    HRESULT hr = GetObjectDocument(object, document.put());
    if (FAILED(hr)) {
        hr = object->QueryInterface(IID_IDocument, document.put_void());
        if (FAILED(hr))
            return hr;
    }
    if (!document)
        return hr;
    return GetDocumentRoot(document.get(), &IID_IObjectGroup, reinterpret_cast<void**>(out));
}

HRESULT GetStyleManager(IUnknown* object, IStyleManager** out)
{
    if (out == nullptr)
        return E_POINTER;
    *out = nullptr;
    static const OLECHAR kName[] = {'S', 't', 'y', 'l', 'e', 'M', 'a', 'n', 'a', 'g', 'e', 'r', 0};
    VMemberRoadmap path(kName, 12 * sizeof(OLECHAR));
    ComHolder<IObjectGroup> root;
    HRESULT hr = GetDocumentMembers(object, root.put());
    if (FAILED(hr))
        return hr;
    if (!root)
        return E_FAIL;
    return root->GetMember(&path, &IID_IStyleManager, reinterpret_cast<void**>(out));
}
