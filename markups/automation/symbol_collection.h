// The creator and the collection surface shared by the symbol annotations that are placed by
// their start: feature control frames, datum frames and targets, weld symbols and balloons (and,
// through the creator alone, surface-finish symbols).
#pragma once

#include "automation/auto_wrapper.h"

using SymbolCreatorKind = CreatorClasses;

// CreateSymbolAnnotation (kind, parent, default style, placement parent, element or null,
//                         position, key point or null, out)
//   E_INVALIDARG for a null out pointer or position.  Runs the creator protocol (RunCreator):
//   the native object of the kind's class (a failed creation reported with RCfatalerr and the
//   kind's source name and line), its wrapper, the document, the parent, the style (the default
//   style when given, else the document's), then the kind's own steps in this order: the native
//   object's IAnnotationAttach, a non-null placement parent to its slot 7, with an element its
//   slot 3 (element, key point, position), without one IAnnotationGraphic slot 3 (position); then
//   the announcement and commit.  On success out holds the wrapper's IDispatch (the caller's
//   reference); on failure it is left as it was.
HRESULT CreateSymbolAnnotation(const SymbolCreatorKind& kind, IUnknown* parent, IUnknown* style,
                               IUnknown* placementParent, IUnknown* element, const tagGPosition* position,
                               const LONG* keyPoint, IDispatch** out);

// A kind's creator as the collections call it.
using SymbolCreator = HRESULT (*)(IUnknown* parent, IUnknown* style, IUnknown* placementParent, IUnknown* element,
                                  const tagGPosition* position, const LONG* keyPoint, IDispatch** out);

// The collection surface of these kinds, slots 3 to 15.
struct ISymbolCollectionAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) = 0;               // 8
    virtual HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) = 0;                // 9
    virtual HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) = 0;                         // 10
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;                          // 11
    virtual HRESULT STDMETHODCALLTYPE Add(DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE AddAttached(IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z, SHORT keyPoint,
                                                  IDispatch** out) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE ClearPlacementParent() = 0;        // 14
    virtual HRESULT STDMETHODCALLTYPE ClearStyle() = 0;                  // 15
};

// SymbolAdd (wrapper, creator, x, y, z, out)
//   E_INVALIDARG for a null out pointer; else the creator (owner, default style, placement
//   parent, no element, the position, no key point, out).
// SymbolAddAttached (wrapper, creator, element, x, y, z, key point, out)
//   E_INVALIDARG for a null out pointer or element; an element of no geometry kind fails with
//   GetElementKind's HRESULT before anything is created; else the creator with the element and
//   the key point widened with its sign.
HRESULT SymbolAdd(CAutoWrapper& wrapper, SymbolCreator create, DOUBLE x, DOUBLE y, DOUBLE z, IDispatch** out);
HRESULT SymbolAddAttached(CAutoWrapper& wrapper, SymbolCreator create, IUnknown* element, DOUBLE x, DOUBLE y, DOUBLE z,
                          SHORT keyPoint, IDispatch** out);

// The collection face of a kind: `Add` goes to the creator, or answers E_NOTIMPL (creating
// nothing) when `withAdd` is false.  E_OUTOFMEMORY.
HRESULT MakeSymbolCollectionFace(CAutoWrapper& wrapper, SymbolCreator create, bool withAdd, ClassFace* out);
