// CAnnotationCollectionsAuto: aggregated into a host object whose members are annotations (an
// object group), it hands out that object's typed annotation collections.
//
// Each getter: E_POINTER for a null out pointer; otherwise the wrapper of its collection class
// for the host object (GetObjectWrapper: made through this server on first use, the same one
// afterwards, so two calls give the same collection), whose IDispatch goes to the caller (the
// caller owns that reference).  A failure of either step is the result.  The collections list the
// members of the host object.  The object itself answers no IDispatch: it has no inner dispatch
// object, and through its main interface the question goes to the host object.
#pragma once

#include "automation/auto_wrapper.h"

struct IAnnotationCollectionsAuto : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE get_Dimensions(IDispatch** out) = 0;            // 3
    virtual HRESULT STDMETHODCALLTYPE get_Leaders(IDispatch** out) = 0;               // 4
    virtual HRESULT STDMETHODCALLTYPE get_DatumFrames(IDispatch** out) = 0;           // 5
    virtual HRESULT STDMETHODCALLTYPE get_DatumTargets(IDispatch** out) = 0;          // 6
    virtual HRESULT STDMETHODCALLTYPE get_FeatureControlFrames(IDispatch** out) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE get_SurfaceFinishes(IDispatch** out) = 0;       // 8
};

// The main face of the class, made with its wrapper (E_OUTOFMEMORY).
HRESULT MakeAnnotationCollectionsFace(CAutoWrapper& wrapper, ClassFace* out);

// The registry rows of the collection of annotation collections.
AutoClassRows AnnotationCollectionClasses();
