// The generic graphic object and the forwarding object.  CGraphicAuto gives an annotation's
// native object the application's generic graphic-object interface: its place among its siblings,
// its name, parent, document and range, its deletion and its place in the drawing order.
// CForwardingAuto passes each call of its interface on to the object it is aggregated into.
#pragma once

#include "automation/auto_wrapper.h"

struct IGraphicAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Application(IDispatch** out) = 0;                                  // 3
    virtual HRESULT STDMETHODCALLTYPE get_Index(LONG* out) = 0;                                              // 4
    virtual HRESULT STDMETHODCALLTYPE get_TypeName(VARIANT qualified, LONG locale, BSTR* out) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE get_Parent(IDispatch** out) = 0;                                       // 6
    virtual HRESULT STDMETHODCALLTYPE get_ClassCode(LONG* out) = 0;                                          // 7
    virtual HRESULT STDMETHODCALLTYPE get_FixedFlag(SHORT* out) = 0;                                         // 8
    virtual HRESULT STDMETHODCALLTYPE Reserved9(LONG) = 0;                                                   // 9
    virtual HRESULT STDMETHODCALLTYPE get_Position(LONG* out) = 0;                                           // 10
    virtual HRESULT STDMETHODCALLTYPE get_Name(VARIANT qualified, BSTR* out) = 0;                            // 11
    virtual HRESULT STDMETHODCALLTYPE get_Document(IDispatch** out) = 0;                                     // 12
    virtual HRESULT STDMETHODCALLTYPE Reserved13() = 0;                                                      // 13
    virtual HRESULT STDMETHODCALLTYPE Reserved14() = 0;                                                      // 14
    virtual HRESULT STDMETHODCALLTYPE Delete() = 0;                                                          // 15
    virtual HRESULT STDMETHODCALLTYPE Reserved16(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) = 0;        // 16
    virtual HRESULT STDMETHODCALLTYPE Reserved17(LONG, LONG) = 0;                                            // 17
    virtual HRESULT STDMETHODCALLTYPE Reserved18(LONG, LONG, LONG, LONG, LONG, LONG) = 0;                    // 18
    virtual HRESULT STDMETHODCALLTYPE Reserved19(LONG) = 0;                                                  // 19
    virtual HRESULT STDMETHODCALLTYPE Range(DOUBLE* xLow, DOUBLE* yLow, DOUBLE* xHigh, DOUBLE* yHigh) = 0;   // 20
    virtual HRESULT STDMETHODCALLTYPE Reserved21(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG) = 0;  // 21
    virtual HRESULT STDMETHODCALLTYPE Reserved22(LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG, LONG,
                                                 LONG) = 0;   // 22
    virtual HRESULT STDMETHODCALLTYPE BringToFront() = 0;     // 23
    virtual HRESULT STDMETHODCALLTYPE BringForward() = 0;     // 24
    virtual HRESULT STDMETHODCALLTYPE SendBackward() = 0;     // 25
    virtual HRESULT STDMETHODCALLTYPE SendBackwardToo() = 0;  // 26: the same as 25
    virtual HRESULT STDMETHODCALLTYPE Submit() = 0;           // 27
};

struct IForwardingAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Forward3(LONG value) = 0;                                                   // 3
    virtual HRESULT STDMETHODCALLTYPE Forward4(LONG value, DOUBLE* x, DOUBLE* y, DOUBLE* z, LONG b, LONG c) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE Forward5(LONG value, DOUBLE x, DOUBLE y, DOUBLE z) = 0;                     // 5
    virtual HRESULT STDMETHODCALLTYPE Forward6(IUnknown* object) = 0;                                             // 6
    virtual HRESULT STDMETHODCALLTYPE Forward7(IUnknown* object) = 0;                                             // 7
};

// The main faces of the two classes, made with their wrappers (E_OUTOFMEMORY).
HRESULT MakeGraphicFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeForwardingFace(CAutoWrapper& wrapper, ClassFace* out);

// ---- What the generic graphic object answers, for any object of a document ----
//
// GetObjectParent (object, out)
//   out is set to null first.  The group that owns the object (GetOwnerOrGroup) as IDispatch, or,
//   when there is none or it gives no IDispatch, the application's active document as IDispatch
//   (E_POINTER without an application).  The caller owns the reference.
// GetObjectIndex (object, out)
//   The object's place among the members of its parent that have its class id, counting from 1
//   (the number of such members when the object is not among them).  out is -1 until the walk
//   ends; any failing call is the result.
// GetObjectPosition (object, out)
//   The object's place among all members of its owning group, from 1 (their number when the
//   object is not met).
// GetObjectName (object, qualified, out)
//   The object's id in its document as unsigned decimal, or, qualified (the VARIANT converted to a
//   boolean; missing, VT_ERROR, counts as false) and with an owner that names itself, the owner's
//   name, a blank and the id: the chain of ids from the outermost owner down.  The caller's string
//   is freed and replaced (in-out); E_OUTOFMEMORY when the new one cannot be had.  The result is
//   that of ending the use of the id.
// GetObjectTypeName (object, qualified, locale, out)
//   The name of the type that the object's dispatch type information gives (in `locale`), a blank
//   and the object's id in its document ("Dimension 17"); qualified (as for GetObjectName) and
//   with an owner that gives a type name, the owner's type name and a backslash in front
//   ("Group\Dimension 17").  out is set to null first and holds a new string, the caller's, only
//   on success.  E_POINTER for a null object or out pointer; any failing call is the result
//   (an object without IDispatch: E_NOINTERFACE; a failing GetTypeInfo: its result);
//   E_OUTOFMEMORY when the string cannot be had.
// GetObjectRange (object, x low, y low, x high, y high)
//   The planar corners of the object's range box; E_POINTER for a null out pointer; the failure of
//   asking for IRangeBox or of reading it.
// BringForward (object) / SendBackward (object)
//   Moves the object just after the first later sibling (or before the last earlier one) whose
//   range box overlaps its own (closed boxes: touching counts); none: S_OK and nothing changes.  A
//   sibling without a range box is passed over.  The change of drawing order is announced
//   (IID_IDisplayOrder) before the move and committed after it.
// BringToFront (object)
//   Moves the object to the end of its group's drawing order, announced and committed the same way.
HRESULT GetObjectParent(IUnknown* object, IDispatch** out);
HRESULT GetObjectIndex(IUnknown* object, LONG* out);
HRESULT GetObjectPosition(IUnknown* object, LONG* out);
HRESULT GetObjectName(IUnknown* object, VARIANT qualified, BSTR* out);
HRESULT GetObjectTypeName(IUnknown* object, VARIANT qualified, LONG locale, BSTR* out);
HRESULT GetObjectRange(IUnknown* object, DOUBLE* xLow, DOUBLE* yLow, DOUBLE* xHigh, DOUBLE* yHigh);
HRESULT BringForward(IUnknown* object);
HRESULT SendBackward(IUnknown* object);
HRESULT BringToFront(IUnknown* object);

// The registry rows of the generic graphic object and the forwarding object (the third table's one class).
AutoClassRows GraphicClasses();
