// CDimensionAuto: the automation object of one native dimension, and its main interface.
#pragma once

#include "automation/auto_wrapper.h"
#include "dimensions/dimension_properties.h"

// Fixes the binary layout through which clients drive one dimension: its value, style, numbered
// properties, float pairs, key points and hit test. Clients call by vtable position, so the order
// of declarations is the contract, and the trailing numbers give each slot. They start at 3
// because IUnknown takes slots 0 to 2. Inserting, removing or reordering a method shifts all the
// later ones and breaks callers already built. The free functions below the interface do the value
// and pair work on a native object and can be called without a wrapper.
struct IDimensionAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE PutValue(DOUBLE value) = 0;        // 3
    virtual HRESULT STDMETHODCALLTYPE GetValue(DOUBLE* out) = 0;         // 4
    // Hands out a counted reference that the caller releases, or null when the query fails.
    virtual HRESULT STDMETHODCALLTYPE get_Style(IDispatch** out) = 0;    // 5
    // Property 1 has no put slot in this interface.
    virtual HRESULT STDMETHODCALLTYPE get_Property1(LONG* out) = 0;      // 6
    // The driving state is set by this named method, and property 2, which follows, has only a
    // getter.
    virtual HRESULT STDMETHODCALLTYPE PutDriving(SHORT flag) = 0;        // 7
    virtual HRESULT STDMETHODCALLTYPE get_Property2(SHORT* out) = 0;     // 8
    // Where a property has both accessors, put comes first and get takes the next slot.
    virtual HRESULT STDMETHODCALLTYPE put_Property3(SHORT value) = 0;    // 9
    virtual HRESULT STDMETHODCALLTYPE get_Property3(SHORT* out) = 0;     // 10
    virtual HRESULT STDMETHODCALLTYPE get_Property4(SHORT* out) = 0;     // 11
    // Takes the place of a put_Property5 and is implemented by a function of its own.
    virtual HRESULT STDMETHODCALLTYPE PutProperty5(SHORT flag) = 0;      // 12
    virtual HRESULT STDMETHODCALLTYPE get_Property5(SHORT* out) = 0;     // 13
    virtual HRESULT STDMETHODCALLTYPE put_Property6(SHORT value) = 0;    // 14
    virtual HRESULT STDMETHODCALLTYPE get_Property6(SHORT* out) = 0;     // 15
    virtual HRESULT STDMETHODCALLTYPE get_Property7(SHORT* out) = 0;     // 16
    virtual HRESULT STDMETHODCALLTYPE put_Property8(LONG value) = 0;     // 17
    virtual HRESULT STDMETHODCALLTYPE get_Property8(LONG* out) = 0;      // 18
    virtual HRESULT STDMETHODCALLTYPE put_Property9(DOUBLE value) = 0;   // 19
    virtual HRESULT STDMETHODCALLTYPE get_Property9(DOUBLE* out) = 0;    // 20
    virtual HRESULT STDMETHODCALLTYPE put_Property10(SHORT value) = 0;   // 21
    virtual HRESULT STDMETHODCALLTYPE get_Property10(SHORT* out) = 0;    // 22
    virtual HRESULT STDMETHODCALLTYPE put_Property11(SHORT value) = 0;   // 23
    virtual HRESULT STDMETHODCALLTYPE get_Property11(SHORT* out) = 0;    // 24
    virtual HRESULT STDMETHODCALLTYPE put_Property12(SHORT value) = 0;   // 25
    // Property 13 is next and is read-only, so it takes one slot and the put slots turn from odd
    // to even numbers: 25 for property 12, 28 for property 14.
    virtual HRESULT STDMETHODCALLTYPE get_Property12(SHORT* out) = 0;    // 26
    virtual HRESULT STDMETHODCALLTYPE get_Property13(SHORT* out) = 0;    // 27
    virtual HRESULT STDMETHODCALLTYPE put_Property14(SHORT value) = 0;   // 28
    virtual HRESULT STDMETHODCALLTYPE get_Property14(SHORT* out) = 0;    // 29
    virtual HRESULT STDMETHODCALLTYPE put_Property15(SHORT value) = 0;   // 30
    virtual HRESULT STDMETHODCALLTYPE get_Property15(SHORT* out) = 0;    // 31
    virtual HRESULT STDMETHODCALLTYPE put_Property16(SHORT value) = 0;   // 32
    virtual HRESULT STDMETHODCALLTYPE get_Property16(SHORT* out) = 0;    // 33
    virtual HRESULT STDMETHODCALLTYPE put_Property17(DOUBLE value) = 0;  // 34
    virtual HRESULT STDMETHODCALLTYPE get_Property17(DOUBLE* out) = 0;   // 35
    virtual HRESULT STDMETHODCALLTYPE put_Property18(DOUBLE value) = 0;  // 36
    virtual HRESULT STDMETHODCALLTYPE get_Property18(DOUBLE* out) = 0;   // 37
// Each use declares two slots, put and then get, so text n starts at 38 + 2 * (n - 23): property
// 27 has its put at 46 and its get at 47. By COM convention the caller frees a BSTR it receives
// and keeps ownership of one it passes in.
#define MARKUPS_DIMENSION_TEXT(n)                                                                                      \
  virtual HRESULT STDMETHODCALLTYPE put_Property##n(BSTR value) = 0;                                                   \
  virtual HRESULT STDMETHODCALLTYPE get_Property##n(BSTR* out) = 0;
    // 38 to 59: the texts, properties 23 to 33.
    MARKUPS_DIMENSION_TEXT(23)
    MARKUPS_DIMENSION_TEXT(24)
    MARKUPS_DIMENSION_TEXT(25)
    MARKUPS_DIMENSION_TEXT(26)
    MARKUPS_DIMENSION_TEXT(27)
    MARKUPS_DIMENSION_TEXT(28)
    MARKUPS_DIMENSION_TEXT(29)
    MARKUPS_DIMENSION_TEXT(30)
    MARKUPS_DIMENSION_TEXT(31)
    MARKUPS_DIMENSION_TEXT(32)
    MARKUPS_DIMENSION_TEXT(33)
#undef MARKUPS_DIMENSION_TEXT
    virtual HRESULT STDMETHODCALLTYPE put_Property22(LONG value) = 0;                                          // 60
    virtual HRESULT STDMETHODCALLTYPE get_Property22(LONG* out) = 0;                                           // 61
    // Property 21 comes after property 22. The slots do not follow the property numbers here, and
    // sorting them would change the layout.
    virtual HRESULT STDMETHODCALLTYPE put_Property21(SHORT value) = 0;                                         // 62
    virtual HRESULT STDMETHODCALLTYPE get_Property21(SHORT* out) = 0;                                          // 63
    // Property 36 likewise stands before 34, while 35 comes only after the first pair, at slot 70.
    virtual HRESULT STDMETHODCALLTYPE put_Property36(DOUBLE value) = 0;                                        // 64
    virtual HRESULT STDMETHODCALLTYPE get_Property36(DOUBLE* out) = 0;                                         // 65
    virtual HRESULT STDMETHODCALLTYPE put_Property34(DOUBLE value) = 0;                                        // 66
    virtual HRESULT STDMETHODCALLTYPE get_Property34(DOUBLE* out) = 0;                                         // 67
    // Takes doubles, but the record holds floats, so a value read back may differ slightly from
    // the one put.
    virtual HRESULT STDMETHODCALLTYPE PutPair1(DOUBLE first, DOUBLE second) = 0;                               // 68
    virtual HRESULT STDMETHODCALLTYPE GetPair1(DOUBLE* first, DOUBLE* second) = 0;                             // 69
    virtual HRESULT STDMETHODCALLTYPE put_Property35(DOUBLE value) = 0;                                        // 70
    virtual HRESULT STDMETHODCALLTYPE get_Property35(DOUBLE* out) = 0;                                         // 71
    virtual HRESULT STDMETHODCALLTYPE PutPair2(DOUBLE first, DOUBLE second) = 0;                               // 72
    // Both pointers are required; a caller that wants one half must still supply room for the
    // other.
    virtual HRESULT STDMETHODCALLTYPE GetPair2(DOUBLE* first, DOUBLE* second) = 0;                             // 73
    // The key point methods are declared in the order 1, 3, 4, 2, so a slot cannot be worked out
    // from the point number.
    virtual HRESULT STDMETHODCALLTYPE SetKeyPoint1(DOUBLE x, DOUBLE y, DOUBLE z, SHORT flag) = 0;              // 74
    virtual HRESULT STDMETHODCALLTYPE SetKeyPoint3(DOUBLE x, DOUBLE y, DOUBLE z, SHORT flag) = 0;              // 75
    virtual HRESULT STDMETHODCALLTYPE SetKeyPoint4(DOUBLE x, DOUBLE y, DOUBLE z, SHORT flag) = 0;              // 76
    // The only key point method with an extra LONG, which stands before the flag.
    virtual HRESULT STDMETHODCALLTYPE SetKeyPoint2(DOUBLE x, DOUBLE y, DOUBLE z, LONG value, SHORT flag) = 0;  // 77
    virtual HRESULT STDMETHODCALLTYPE HitTest(DOUBLE x, DOUBLE y, DOUBLE z, LONG* out) = 0;                    // 78
    // The untyped pointer gives no compile-time check, so the caller must pass the kind of record
    // that GetDimensionReference works on.
    virtual HRESULT STDMETHODCALLTYPE GetReference(void* record) = 0;                                          // 79
};

// The main face of the class, made with its wrapper (E_OUTOFMEMORY).
HRESULT MakeDimensionFace(CAutoWrapper& wrapper, ClassFace* out);

// The measured value: GetDimensionValue reads IDimensionValue slot 4; PutDimensionValue announces
// the change for IID_IDimensionValue and then IID_IConstraintParameter, writes through slot 3
// and commits.  E_POINTER for a null object or out pointer; a failure is logged and returned.
HRESULT GetDimensionValue(IUnknown* object, DOUBLE* out);
// A null object is refused before anything is announced, and that E_POINTER is not logged.
HRESULT PutDimensionValue(IUnknown* object, DOUBLE value);

// The two float pairs of the record (40 and 44, or 56 and 60), read widened to doubles and
// written as floats with AnnounceModify, SetData and CommitModifications.  E_POINTER for a null
// object or out pointer.
HRESULT GetDimensionPair(IUnknown* object, unsigned at, DOUBLE* first, DOUBLE* second);
// Pass the byte offset of the first float of a pair. The function does not check it: 44 would
// write bytes 44 to 51, overlapping the second half of the pair at 40 and whatever follows it.
HRESULT PutDimensionPair(IUnknown* object, unsigned at, DOUBLE first, DOUBLE second);

// After a failure, the methods that log raise the host's error logging and lower it again.
HRESULT LogFailure(HRESULT hr);
