// The style classes: CStyleAuto (one style), CStylesAuto (the styles of an owner) and
// CObjectStyleAuto (the style of one annotation, copy on write), and the class methods behind
// their stubs.
#pragma once

#include "automation/auto_wrapper.h"
#include "styles/style_interfaces.h"
#include "styles/style_parameters.h"

// The main faces of the three classes, made with their wrappers (E_OUTOFMEMORY).
HRESULT MakeStyleFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeStylesFace(CAutoWrapper& wrapper, ClassFace* out);
HRESULT MakeObjectStyleFace(CAutoWrapper& wrapper, ClassFace* out);

// GetStyleProperty (object, number, out): E_POINTER for a null object or out; the object's
// IStyleData failure unchanged; otherwise GetStyleParameter.
HRESULT GetStyleProperty(IUnknown* object, LONG number, void* out);

// PutStyleProperty (object, number, value): reads the style's record and changes the parameter
// (a refusal, an unknown number or 82 and 87 end it before anything is announced), then reads
// the record of the related style (GUID_StyleRelation), when the style names one, so that a
// failing read also ends it before the announcement.  Then AnnounceModify, SetData, the related
// record to IStyleData slot 6, and CommitModifications.  A style without IRelations has no
// related style.  Once SetData has taken the record the change is always committed: a failure of
// slot 6 is the result after the commit.  A failing announcement or SetData commits nothing.
// E_POINTER for a null object or value; every other failure is the host's HRESULT unchanged.
HRESULT PutStyleProperty(IUnknown* object, LONG number, const void* value);

// GetStyleParent (wrapper, out): the dispatch interface of the group that holds the style, or
// null with the group lookup's success.  E_POINTER for a null out pointer.
HRESULT GetStyleParent(CAutoWrapper& wrapper, IDispatch** out);

// AddStyle (collection, name, basedOn, out): a new style named `name` in the owner document's
// style manager ("_StdStyleManager"), based on the style named `basedOn` when that is neither
// null nor empty (no such style: the manager's failure, nothing made), wrapped as a CStyleAuto
// and handed out as its IDispatch (the caller's reference).  E_POINTER for a null out pointer or
// a collection without owner; on any failure the out pointer is null.
HRESULT AddStyle(CAutoWrapper& collection, BSTR name, BSTR basedOn, IDispatch** out);

// GetObjectStyleProperty (wrapper, number, out): the parameter of the annotation's current
// style.  E_FAIL for a null wrapper or out; E_UNEXPECTED when the annotation has no style.
HRESULT GetObjectStyleProperty(CAutoWrapper* wrapper, LONG number, void* out);

// PutObjectStyleProperty (wrapper, number, value): copy on write.  The style manager copies the
// current style, the copy takes the change, the manager resolves the copy into the style the
// annotation uses from now on; the change is announced, the resolved style applied when it is
// not the current one, and committed.  The current style is never written.  Nothing is
// announced before the resolve: a refusal (E_FAIL), an unknown number (E_INVALIDARG), 82 and 87
// (E_NOTIMPL) and every failure up to the resolve end it with no announcement and no commit.
// E_FAIL for a null wrapper or value; E_UNEXPECTED when the annotation has no style.
HRESULT PutObjectStyleProperty(CAutoWrapper* wrapper, LONG number, const void* value);

// The registry rows of the style, the style collection and the style of an annotation.
AutoClassRows StyleClasses();
