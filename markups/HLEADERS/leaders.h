// Leaders: CLeaderAuto, the automation object of one native leader (its style and its two ends),
// and CLeadersAuto, the leaders of an owner group with the four ways of making a new one.
#pragma once

#include "automation/auto_wrapper.h"

struct ILeaderAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                  SHORT keyPoint) = 0;             // 4
    virtual HRESULT STDMETHODCALLTYPE SetStart(DOUBLE x, DOUBLE y, DOUBLE z) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE AttachEnd(IDispatch* element, DOUBLE x, DOUBLE y, DOUBLE z,
                                                SHORT keyPoint) = 0;             // 6
    virtual HRESULT STDMETHODCALLTYPE SetEnd(DOUBLE x, DOUBLE y, DOUBLE z) = 0;  // 7
};

struct ILeadersAuto : ICollectionAuto {
    virtual HRESULT STDMETHODCALLTYPE put_PlacementParent(IUnknown* object) = 0;  // 8
    virtual HRESULT STDMETHODCALLTYPE get_PlacementParent(IDispatch** out) = 0;   // 9
    virtual HRESULT STDMETHODCALLTYPE put_Style(IUnknown* object) = 0;            // 10
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;             // 11
    virtual HRESULT STDMETHODCALLTYPE Add(DOUBLE x1, DOUBLE y1, DOUBLE z1, DOUBLE x2, DOUBLE y2, DOUBLE z2,
                                          IDispatch** out) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE AddToText(IDispatch* text, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                                DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE AddAttached(IDispatch* element, DOUBLE x1, DOUBLE y1, DOUBLE z1, SHORT keyPoint,
                                                  DOUBLE x2, DOUBLE y2, DOUBLE z2, IDispatch** out) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE AddAttachedToText(IDispatch* element, DOUBLE x1, DOUBLE y1, DOUBLE z1,
                                                        SHORT keyPoint1, IDispatch* text, DOUBLE x2, DOUBLE y2,
                                                        DOUBLE z2, SHORT keyPoint2, IDispatch** out) = 0;  // 15
    virtual HRESULT STDMETHODCALLTYPE ClearPlacementParent() = 0;                                          // 16
    virtual HRESULT STDMETHODCALLTYPE ClearStyle() = 0;                                                    // 17
};

// The main faces of the two classes, made with their wrappers (E_OUTOFMEMORY).
HRESULT MakeLeaderFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeLeadersFace(CAutoWrapper& wrapper, ClassFace* out);

// CreateLeader (owner, default style, placement parent, start element, start, start key point,
//               end element, end, end key point, out)
//   The creator of a new leader (source "HLEADERS", line 393 in the creation report): E_INVALIDARG
//   for a null out pointer or position; otherwise the creator protocol with the native class
//   CLSID_Leader and the wrapper CLSID_LeaderAuto, whose own steps hand the placement parent to
//   the leader and then place the start and the end, each attached to its element when one is
//   given and set freely otherwise.  On success the caller owns the wrapper's IDispatch; on failure
//   the out pointer is left as it was.
HRESULT CreateLeader(IUnknown* owner, IUnknown* defaultStyle, IUnknown* placementParent, IUnknown* startElement,
                     const tagGPosition* start, const LONG* startKeyPoint, IUnknown* endElement,
                     const tagGPosition* end, const LONG* endKeyPoint, IDispatch** out);

// The registry rows of the leader and the leader collection.
AutoClassRows LeaderClasses();
