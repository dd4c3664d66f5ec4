// CPolylineAuto: the automation object of a native graphic that carries a vertex list.  It reads
// and edits the vertices one by one or as an array of doubles, three flag bits and a value of the
// graphic, runs its two point operations and hit-tests it at a point of the drawing plane.
//
// Every method asks the controlling unknown for IAnnotationGraphic after its argument tests; a
// write reads what it needs, announces the change (AnnounceModify for IAnnotationGraphic), writes
// and commits, the first failure being the result.  Every vertex method reads the whole list
// afresh and hands back a whole new list: nothing is cached.
//
// Vertex lists.  A list the graphic hands out (slot 8) is the server's: its points are freed with
// ZKGLineStringFreeMem and the record with ZKFree on every path.  A list the server builds comes
// from ZKGLineStringAllocMem and is freed as soon as the graphic has taken it; a list it cannot
// allocate gives E_FAIL.  A graphic without a list (slot 8 answers S_FALSE or a null list) makes
// the reads, SetVertex, InsertVertex and RemoveVertex answer S_FALSE; AppendVertex starts one.
//
// Arrays.  GetVertices hands out a new one-dimensional VT_R8 array with lower bound 0 holding x, y
// and z of each vertex in order (the count receives the number of doubles) and E_OUTOFMEMORY when
// the array or its buffer cannot be had.  SetVertices takes count / 3 vertices (a remainder is
// ignored) from a one-dimensional array of doubles, or of VARIANTs each converted to a double,
// read at indexes 0 to count - 1 of the array's own numbering: an array that does not reach them
// (one with lower bound 1, or shorter than the count) answers DISP_E_BADINDEX, an element that is
// no number DISP_E_TYPEMISMATCH, an array of any other element type DISP_E_BADVARTYPE, and a
// missing or many-dimensional array or a negative count E_INVALIDARG; nothing is changed then.
//
// Indexes count from 0.  GetVertex, InsertVertex and RemoveVertex with an index outside the list
// answer DISP_E_BADINDEX and SetVertex E_FAIL, writing nothing.  InsertVertex puts the new vertex
// before the one at the index.
//
// The flag properties read the graphic's flag record (slot 10) and give the bit (1, 2 or 4) or 0;
// their puts set the bit for any non-zero value and write the whole record back (slot 9) with
// every other bit and byte as read.  PointOperation1/2, HitTest log a failure (the host's error
// flags raised and lowered).  HitTest picks along the line through (x, y, 0) perpendicular to the
// drawing plane (front 0.5, back -0.5, radius 5); z is not used; a null hit pointer is E_POINTER.
#pragma once

#include "automation/auto_wrapper.h"

struct IPolylineAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Value(DOUBLE* out) = 0;                                       // 3
    virtual HRESULT STDMETHODCALLTYPE put_Value(DOUBLE value) = 0;                                      // 4
    virtual HRESULT STDMETHODCALLTYPE get_FlagBit2(SHORT* out) = 0;                                     // 5
    virtual HRESULT STDMETHODCALLTYPE put_FlagBit2(SHORT value) = 0;                                    // 6
    virtual HRESULT STDMETHODCALLTYPE get_FlagBit4(SHORT* out) = 0;                                     // 7
    virtual HRESULT STDMETHODCALLTYPE put_FlagBit4(SHORT value) = 0;                                    // 8
    virtual HRESULT STDMETHODCALLTYPE get_FlagBit1(SHORT* out) = 0;                                     // 9
    virtual HRESULT STDMETHODCALLTYPE put_FlagBit1(SHORT value) = 0;                                    // 10
    virtual HRESULT STDMETHODCALLTYPE get_VertexCount(LONG* out) = 0;                                   // 11
    virtual HRESULT STDMETHODCALLTYPE GetVertices(LONG* count, SAFEARRAY** array) = 0;                  // 12
    virtual HRESULT STDMETHODCALLTYPE SetVertices(LONG count, SAFEARRAY* array) = 0;                    // 13
    virtual HRESULT STDMETHODCALLTYPE GetVertex(LONG index, DOUBLE* x, DOUBLE* y, DOUBLE* z) = 0;       // 14
    virtual HRESULT STDMETHODCALLTYPE SetVertex(LONG index, DOUBLE x, DOUBLE y, DOUBLE z) = 0;          // 15
    virtual HRESULT STDMETHODCALLTYPE InsertVertex(LONG index, DOUBLE x, DOUBLE y, DOUBLE z) = 0;       // 16
    virtual HRESULT STDMETHODCALLTYPE AppendVertex(DOUBLE x, DOUBLE y, DOUBLE z) = 0;                   // 17
    virtual HRESULT STDMETHODCALLTYPE RemoveVertex(LONG index) = 0;                                     // 18
    virtual HRESULT STDMETHODCALLTYPE PointOperation1(DOUBLE x, DOUBLE y, DOUBLE z, SHORT number) = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE PointOperation2(DOUBLE x, DOUBLE y, DOUBLE z, LONG value,
                                                      SHORT number) = 0;                     // 20
    virtual HRESULT STDMETHODCALLTYPE HitTest(DOUBLE x, DOUBLE y, DOUBLE z, LONG* hit) = 0;  // 21
};

// The main face of the class, made with its wrapper (E_OUTOFMEMORY).
HRESULT MakePolylineFace(CAutoWrapper& wrapper, ClassFace* out);

// The registry rows of the polyline.
AutoClassRows PolylineClasses();
