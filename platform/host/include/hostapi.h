// The application's object model as the annotation server reaches it: the host libraries'
// functions (objcore, aidlib, viewhook, relmgr, storekit, tabkit, diagkit, objfactory, memberkit,
// holderlib, wstrutil), the application's interfaces slot by slot, its native class ids and the
// records its native objects exchange.
//
// This layer is a working host that lives in memory: an application with one active document,
// the document's root and default groups, a relationship manager that journals what it is told
// and applies it on commit, a style manager with real styles, and native annotation objects with
// their data records, created by class id.  Every host object is reference counted and tracked
// (host::LiveHostObjects); every call the server makes is written to an ordered journal
// (host::Journal) and any of them can be made to fail (host::FailCall, host::FailNthCall).
// Slots the server does not call answer E_NOTIMPL.
#pragma once

#include "comapi.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>
#include <utility>

#if defined(_WIN32)
#  if defined(PLATFORM_HOST_BUILDING)
#    define HOSTAPI __declspec(dllexport)
#  else
#    define HOSTAPI __declspec(dllimport)
#  endif
#else
#  define HOSTAPI __attribute__((visibility("default")))
#endif

// The application's identifiers: interface ids of its object model and native class ids.
#define HOST_DEFINE_ID(name, n)                                                                                        \
  inline constexpr GUID name = {0x7A4D0000u + (n), 0x51C3, 0x4E0B, {0x9A, 0x41, 0x2D, 0x6F, 0x00, 0x48, 0x4F, 0x53}}

HOST_DEFINE_ID(IID_IApplication, 1);
HOST_DEFINE_ID(IID_IDocument, 2);
HOST_DEFINE_ID(IID_IObjectGroup, 3);
HOST_DEFINE_ID(IID_IClassIdSource, 4);
HOST_DEFINE_ID(IID_IStyleManager, 5);
HOST_DEFINE_ID(IID_IStyleData, 6);
HOST_DEFINE_ID(IID_IStyleApply, 7);
HOST_DEFINE_ID(IID_IRelations, 8);
HOST_DEFINE_ID(IID_IPlacementGroup, 9);
HOST_DEFINE_ID(IID_IDimensionData, 10);
HOST_DEFINE_ID(IID_IDimensionAttach, 11);
HOST_DEFINE_ID(IID_IDimensionReference, 12);
HOST_DEFINE_ID(IID_IAnnotationAttach, 13);
HOST_DEFINE_ID(IID_IAnnotationGraphic, 14);
HOST_DEFINE_ID(IID_ITextBoxData, 15);
HOST_DEFINE_ID(IID_IMemberReference, 16);
// The link every automation wrapper gives the application's automation framework.
HOST_DEFINE_ID(IID_IAutoLink, 17);
HOST_DEFINE_ID(IID_IStyledObject, 18);
// The relation kind under which a style names the style related to it.
HOST_DEFINE_ID(GUID_StyleRelation, 19);
HOST_DEFINE_ID(IID_IDimensionValue, 20);
HOST_DEFINE_ID(IID_IConstraintParameter, 21);
HOST_DEFINE_ID(IID_IDimensionConstraint, 22);
// The enumerator of attachment records a new dimension reads the elements it measures from.
HOST_DEFINE_ID(IID_IEnumAttachment, 23);
// The element kinds of the application's geometry classes, in the order the server tries them.
HOST_DEFINE_ID(IID_PlanarKind0, 32);
HOST_DEFINE_ID(IID_PlanarLine, 33);
HOST_DEFINE_ID(IID_PlanarArc, 34);
HOST_DEFINE_ID(IID_PlanarEllipse, 35);
HOST_DEFINE_ID(IID_PlanarCurveA, 36);
HOST_DEFINE_ID(IID_PlanarCurveB, 37);
HOST_DEFINE_ID(IID_SpatialKind0, 38);
HOST_DEFINE_ID(IID_SpatialLine, 39);
HOST_DEFINE_ID(IID_SpatialArc, 40);
HOST_DEFINE_ID(IID_SpatialEllipse, 41);
HOST_DEFINE_ID(IID_SpatialCurveB, 42);
// Graphic objects: range, object service, the document's automation face, forwarding and the
// announcement of a change of drawing order.
HOST_DEFINE_ID(IID_IRangeBox, 200);
HOST_DEFINE_ID(IID_IObjectSink, 201);
HOST_DEFINE_ID(IID_IDocumentAuto, 202);
HOST_DEFINE_ID(IID_IForwardTarget, 203);
HOST_DEFINE_ID(IID_IDisplayOrder, 204);
// A native class whose objects carry a vertex list.
HOST_DEFINE_ID(CLSID_Polyline, 205);
// Native classes.
HOST_DEFINE_ID(CLSID_Dimension, 64);
HOST_DEFINE_ID(CLSID_Style, 65);
HOST_DEFINE_ID(CLSID_Leader, 66);
HOST_DEFINE_ID(CLSID_DatumFrame, 67);
HOST_DEFINE_ID(CLSID_DatumTarget, 68);
HOST_DEFINE_ID(CLSID_FeatureControlFrame, 69);
HOST_DEFINE_ID(CLSID_SurfaceFinish, 70);
HOST_DEFINE_ID(CLSID_WeldSymbol, 71);
HOST_DEFINE_ID(CLSID_Balloon, 72);
HOST_DEFINE_ID(CLSID_CenterLine, 73);
HOST_DEFINE_ID(CLSID_CenterMark, 74);
HOST_DEFINE_ID(CLSID_TextBox, 75);
HOST_DEFINE_ID(CLSID_ObjectGroup, 76);
HOST_DEFINE_ID(CLSID_StyleManager, 77);
// Data interfaces of the symbol annotations.
HOST_DEFINE_ID(IID_IFeatureControlFrameData, 160);
HOST_DEFINE_ID(IID_ISurfaceFinishData, 161);
HOST_DEFINE_ID(IID_IWeldSymbolData, 162);
HOST_DEFINE_ID(IID_IBalloonData, 163);
// The server's type library as the application knows it.
HOST_DEFINE_ID(LIBID_MarkupsTypeLibrary, 96);

// Records the native objects hand over, byte by byte (little-endian fields at fixed offsets).
struct StyleRecord {
    BYTE bytes[776];
};
struct DimensionRecord {
    BYTE bytes[68];
};

// Little-endian fields of a record.
namespace records {
inline uint16_t GetU16(const BYTE* b, std::size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
inline void PutU16(BYTE* b, std::size_t at, uint16_t v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
inline uint32_t GetU32(const BYTE* b, std::size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline void PutU32(BYTE* b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}
inline uint64_t GetU64(const BYTE* b, std::size_t at)
{
    return static_cast<uint64_t>(GetU32(b, at)) | (static_cast<uint64_t>(GetU32(b, at + 4)) << 32);
}
inline void PutU64(BYTE* b, std::size_t at, uint64_t v)
{
    PutU32(b, at, static_cast<uint32_t>(v));
    PutU32(b, at + 4, static_cast<uint32_t>(v >> 32));
}
inline double GetDouble(const BYTE* b, std::size_t at)
{
    const uint64_t bits = GetU64(b, at);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline void PutDouble(BYTE* b, std::size_t at, double v)
{
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU64(b, at, bits);
}
inline float GetFloat(const BYTE* b, std::size_t at)
{
    const uint32_t bits = GetU32(b, at);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
inline void PutFloat(BYTE* b, std::size_t at, float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    PutU32(b, at, bits);
}
}  // namespace records

// A position of the geometry library (three doubles x, y, z), handed over by address only.
struct tagGPosition;

// A member path for a group lookup: the wide name and its length in bytes.
class HOSTAPI VMemberRoadmap {
public:
    VMemberRoadmap(const OLECHAR* name, ULONG byteLength);
    ~VMemberRoadmap();
    VMemberRoadmap(const VMemberRoadmap&) = delete;
    VMemberRoadmap& operator=(const VMemberRoadmap&) = delete;
    // The name, without a terminating NUL.
    const std::u16string& Name() const { return *name_; }

private:
    std::u16string* name_;
};

#define HOST_RESERVED(n)                                                                                               \
  virtual HRESULT STDMETHODCALLTYPE Reserved##n()                                                                      \
  {                                                                                                                    \
    return E_NOTIMPL;                                                                                                  \
  }

// The application's interfaces, slot by slot after the three of IUnknown.
struct IClassIdSource : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetClassId(CLSID* out) = 0;  // 3
};

struct IApplication : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    virtual HRESULT STDMETHODCALLTYPE GetActiveDocument(IUnknown** out) = 0;  // 5
    HOST_RESERVED(6)
    HOST_RESERVED(7)
    virtual HRESULT STDMETHODCALLTYPE GetObjectService(IUnknown** out) = 0;  // 8
};

struct IDocument : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    HOST_RESERVED(7)
    HOST_RESERVED(8)
    // 9: a member reference, whose slot 3 yields the member object.
    virtual HRESULT STDMETHODCALLTYPE GetMemberByName(LPCOLESTR name, IUnknown** out) = 0;
    HOST_RESERVED(10)
    HOST_RESERVED(11)
    HOST_RESERVED(12)
    HOST_RESERVED(13)
    virtual HRESULT STDMETHODCALLTYPE GetDefaultGroup(IUnknown** out) = 0;  // 14
    HOST_RESERVED(15)
    HOST_RESERVED(16)
    // 17: the group may be the number 2 instead of a pointer: no group.
    virtual HRESULT STDMETHODCALLTYPE AddObject(IUnknown* object, LONG reserved, IUnknown* group,
                                                const IID* dispatchId) = 0;
    HOST_RESERVED(18)
    virtual HRESULT STDMETHODCALLTYPE GetObjectId(IUnknown* object, ULONG* id, LONG reserved) = 0;  // 19
    virtual HRESULT STDMETHODCALLTYPE ReleaseObjectId(ULONG id, LONG reserved) = 0;                 // 20
    virtual HRESULT STDMETHODCALLTYPE GetObjectById(ULONG id, const IID* iid, void** out) = 0;      // 21
};

struct IMemberReference : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Resolve(IUnknown** out) = 0;  // 3
};

struct IObjectGroup : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetMember(const VMemberRoadmap* path, const IID* iid, void** out) = 0;  // 3
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    HOST_RESERVED(7)
    virtual HRESULT STDMETHODCALLTYPE EnumMembers(IEnumUnknown** out) = 0;  // 8
    HOST_RESERVED(9)
    HOST_RESERVED(10)
    HOST_RESERVED(11)
    HOST_RESERVED(12)
    HOST_RESERVED(13)
    // 14: moves a member after (1) or before (0) the neighbour, or to the end or front.
    virtual HRESULT STDMETHODCALLTYPE MoveMember(LONG after, IUnknown* member, IUnknown* neighbour) = 0;
};

struct IStyleData : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetData(StyleRecord* out) = 0;           // 3
    virtual HRESULT STDMETHODCALLTYPE SetData(const StyleRecord* record) = 0;  // 4
    HOST_RESERVED(5)
    virtual HRESULT STDMETHODCALLTYPE TakeRelated(const StyleRecord* record) = 0;  // 6
};

struct IStyleApply : IUnknown {
    HOST_RESERVED(3)
    virtual HRESULT STDMETHODCALLTYPE Apply(IUnknown* annotation) = 0;  // 4
};

struct IRelations : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    virtual HRESULT STDMETHODCALLTYPE GetRelated(IUnknown** out, const GUID* kind) = 0;  // 7
};

struct IStyleManager : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateStyle(const CLSID* cls, LPCOLESTR name, IUnknown* basedOn, IUnknown** out,
                                                  LONG flag) = 0;                                       // 3
    virtual HRESULT STDMETHODCALLTYPE FindStyle(LPCOLESTR name, const CLSID* cls, IUnknown** out) = 0;  // 4
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    virtual HRESULT STDMETHODCALLTYPE CopyStyle(IUnknown* style, const CLSID* cls, const IID* iid,
                                                IUnknown** out) = 0;                                       // 7
    virtual HRESULT STDMETHODCALLTYPE ResolveCopy(IUnknown* current, IUnknown* copy, IUnknown** out) = 0;  // 8
    HOST_RESERVED(9)
    HOST_RESERVED(10)
    HOST_RESERVED(11)
    HOST_RESERVED(12)
    HOST_RESERVED(13)
    virtual HRESULT STDMETHODCALLTYPE GetDefaultStyle(const CLSID* cls, IUnknown** out) = 0;   // 14
    virtual HRESULT STDMETHODCALLTYPE SetDefaultStyle(const CLSID* cls, IUnknown* style) = 0;  // 15
};

struct IPlacementGroup : IUnknown {};

// On an annotation: the style it uses now.
struct IStyledObject : IUnknown {
    HOST_RESERVED(3)
    virtual HRESULT STDMETHODCALLTYPE GetCurrentStyle(IUnknown** out) = 0;  // 4: null when it has none
};

struct IDimensionData : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetData(const DimensionRecord* record) = 0;          // 3
    virtual HRESULT STDMETHODCALLTYPE GetData(DimensionRecord* out) = 0;                   // 4
    virtual HRESULT STDMETHODCALLTYPE Initialise(SHORT recordType, DOUBLE parameter) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE SetKeyPoint(LONG which, LONG flag, LONG value,
                                                  const tagGPosition* position) = 0;                // 6
    virtual HRESULT STDMETHODCALLTYPE HitTest(const void* boreLine, LONG* out, LONG reserved) = 0;  // 7
    virtual HRESULT STDMETHODCALLTYPE SetText(LONG index, BSTR text) = 0;                           // 8
    // 9: a null buffer asks for the length in characters; otherwise *length is the buffer's
    // size in characters, its NUL included, and the text (cut to fit) is written with its NUL.
    virtual HRESULT STDMETHODCALLTYPE GetText(LONG index, OLECHAR* buffer, ULONG* length) = 0;
    // 10: a non-zero flag makes the dimension driving (bit 0 of flags C and D set, bit 1 of both
    // cleared), 0 makes it driven again (bit 0 of both cleared).  No solve is run.
    virtual HRESULT STDMETHODCALLTYPE SetDriving(LONG flag, LONG reserved) = 0;
};

// The measured value of a dimension.
struct IDimensionValue : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE PutValue(DOUBLE value) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE GetValue(DOUBLE* out) = 0;   // 4
};

// ---- Dimensions: the elements they measure, their reference and the geometry of elements ----

// One element a dimension is attached to: 88 bytes where a pointer takes 4, the element first.
struct AttachmentRecord {
    IUnknown* element;  // AddRef'd by whoever hands the record out; released with the record
    CLSID kind;         // the element kind: the first id of the server's kind table it answers
    ULONG flags;        // bit 0: the record of a one-element add; bit 1: bit 0 of the caller's flag
    DOUBLE position[3];
    BYTE unused[32];  // not written by the server
    ULONG reserved80;
    ULONG reserved84;
};

// An enumerator of attachment records, in the slot order of IEnumVARIANT.  Next copies records
// out, each with a reference to its element that the receiver releases.
struct IEnumAttachment : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, AttachmentRecord* records, ULONG* fetched) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;                                             // 4
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                                                       // 5
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumAttachment** out) = 0;                                  // 6
};

struct IDimensionAttach : IUnknown {
    // 3: the dimension takes the records the enumerator gives (from its current position) in
    // place of its attachments; on a failing Next it keeps the ones it had.
    virtual HRESULT STDMETHODCALLTYPE SetAttachments(IEnumAttachment* records) = 0;
    // 4: a new enumerator over the dimension's attachments, from the first.
    virtual HRESULT STDMETHODCALLTYPE GetAttachments(IEnumAttachment** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetPlacementParent(IUnknown* parent) = 0;  // 5
    HOST_RESERVED(6)
    // 7: the line a dimension measures along (held; null: none).
    virtual HRESULT STDMETHODCALLTYPE SetReferenceLine(IUnknown* line) = 0;
};

// The reference record of a dimension; bytes 48 to 71 hold its reference axis, a spatial unit
// vector (three doubles).  The other bytes are the application's.
struct DimensionReferenceRecord {
    BYTE bytes[72];
};
struct IDimensionReference : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    virtual HRESULT STDMETHODCALLTYPE GetReference(DimensionReferenceRecord* out) = 0;  // 5
};

// A spatial line as its element interface hands it out: root position, unit direction and the
// parameter range along it.
struct SpatialLineRecord {
    DOUBLE root[3];
    DOUBLE direction[3];
    DOUBLE t0;
    DOUBLE t1;
};
// What an element answers under its geometry kinds (IID_PlanarLine, IID_PlanarArc,
// IID_PlanarEllipse, IID_SpatialLine): slot 5 fills the record of the kind (the planar library's
// GLine2d, GArc2d and GEllipse2d, or a SpatialLineRecord).
struct IElementGeometry : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    virtual HRESULT STDMETHODCALLTYPE GetGeometry(void* record) = 0;  // 5
};

// What the constraint library answers for a constraint it can not solve.
inline constexpr HRESULT HOST_E_CONSTRAINT_UNSOLVABLE = static_cast<HRESULT>(0x80040210L);

struct IAnnotationAttach : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE AttachStart(IUnknown* element, const LONG* keyPoint,
                                                  const tagGPosition* position) = 0;  // 3
    HOST_RESERVED(4)
    virtual HRESULT STDMETHODCALLTYPE AttachEnd(IUnknown* element, const LONG* keyPoint,
                                                const tagGPosition* position) = 0;  // 5
    HOST_RESERVED(6)
    virtual HRESULT STDMETHODCALLTYPE SetPlacementParent(IUnknown* parent) = 0;  // 7
    HOST_RESERVED(8)
    // 9: the line a center mark is drawn against (null: none).
    virtual HRESULT STDMETHODCALLTYPE SetReferenceElement(IUnknown* element) = 0;
};

// ---- Graphics of the annotation kinds: ends, vertex lists, flags and picks ----

// A vertex list of the spatial geometry library, handed over by address only: the graphic copies
// what it takes from a list it is given, and a list it hands out (record and points from the
// spline library's heap) belongs to the caller.
struct GLineString;
// A pick line of the geometry library, by address only.
struct tagGBoreLine;
// A spatial box (low then high corner, three doubles each), by address only.
struct tagGBox;

// The flags of a graphic: the second 32-bit word is the flag word; the rest is the graphic's.
struct GraphicFlagRecord {
    BYTE bytes[32];
};

struct IAnnotationGraphic : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetStart(const tagGPosition* position) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE GetStart(tagGPosition* out) = 0;             // 4
    virtual HRESULT STDMETHODCALLTYPE SetEnd(const tagGPosition* position) = 0;    // 5
    virtual HRESULT STDMETHODCALLTYPE GetEnd(tagGPosition* out) = 0;               // 6
    virtual HRESULT STDMETHODCALLTYPE SetVertices(const GLineString* list) = 0;    // 7
    // 8: S_FALSE with a null list when the graphic has none.
    virtual HRESULT STDMETHODCALLTYPE GetVertices(GLineString** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetFlags(const GraphicFlagRecord* record) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE GetFlags(GraphicFlagRecord* out) = 0;           // 10
    virtual HRESULT STDMETHODCALLTYPE PutGraphicValue(DOUBLE value) = 0;              // 11
    virtual HRESULT STDMETHODCALLTYPE GetGraphicValue(DOUBLE* out) = 0;               // 12
    virtual HRESULT STDMETHODCALLTYPE PointOperation(LONG kind, SHORT number, LONG value,
                                                     const tagGPosition* position) = 0;                  // 13
    virtual HRESULT STDMETHODCALLTYPE PickTest(const tagGBoreLine* line, LONG* hit, LONG reserved) = 0;  // 14
    // 15 / 16: the numbered texts of an annotation (datum frames and targets, balloons).  A null
    // buffer asks for the length in characters without the NUL; a buffer of *length + 1
    // characters receives the text (cut to *length) and its NUL.
    virtual HRESULT STDMETHODCALLTYPE SetGraphicText(LONG index, BSTR text) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGraphicText(LONG index, OLECHAR* buffer, ULONG* length) = 0;
};

// The range of a drawn object.
struct IRangeBox : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    // 6: the spatial box and a second record of the same size the caller does not read.
    virtual HRESULT STDMETHODCALLTYPE GetRange(tagGBox* box, tagGBox* second) = 0;
};

// The application's object service takes objects handed to it.
struct IObjectSink : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Submit(IUnknown* object) = 0;  // 3
};

// The automation face of a document.
struct IDocumentAuto : IUnknown {};

// What an aggregated forwarding object passes its calls on to.
struct IForwardTarget : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Forward3(LONG value) = 0;                                     // 3
    virtual HRESULT STDMETHODCALLTYPE Forward4(LONG value, tagGPosition* out, LONG b, LONG c) = 0;  // 4
    virtual HRESULT STDMETHODCALLTYPE Forward5(LONG value, const tagGPosition* position) = 0;       // 5
    virtual HRESULT STDMETHODCALLTYPE Forward6(IForwardTarget* other) = 0;                          // 6
};

// ---- Data interfaces of the symbol annotations: feature control frames, surface-finish
// symbols, weld symbols and balloons.  A text get slot takes a buffer or null and the length in
// characters without the NUL: with a null buffer it writes the length only; with a buffer of
// *length + 1 characters it writes the text (cut to *length) and its NUL.  A row is 0 or 1. ----

struct IFeatureControlFrameData : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    virtual HRESULT STDMETHODCALLTYPE SetFlag1(LONG value) = 0;                                   // 7
    virtual HRESULT STDMETHODCALLTYPE GetFlag1(SHORT* out) = 0;                                   // 8
    virtual HRESULT STDMETHODCALLTYPE SetCharacteristic(LONG code) = 0;                           // 9
    virtual HRESULT STDMETHODCALLTYPE GetCharacteristic(LONG* out) = 0;                           // 10
    virtual HRESULT STDMETHODCALLTYPE SetRowFlag(LONG row, LONG value) = 0;                       // 11
    virtual HRESULT STDMETHODCALLTYPE GetRowFlag(LONG row, SHORT* out) = 0;                       // 12
    virtual HRESULT STDMETHODCALLTYPE SetRowText1(LONG row, BSTR text) = 0;                       // 13
    virtual HRESULT STDMETHODCALLTYPE GetRowText1(LONG row, OLECHAR* buffer, ULONG* length) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE SetRowModifier1(LONG row, LONG code) = 0;                   // 15
    virtual HRESULT STDMETHODCALLTYPE GetRowModifier1(LONG row, LONG* out) = 0;                   // 16
    virtual HRESULT STDMETHODCALLTYPE SetRowText2(LONG row, BSTR text) = 0;                       // 17
    virtual HRESULT STDMETHODCALLTYPE GetRowText2(LONG row, OLECHAR* buffer, ULONG* length) = 0;  // 18
    virtual HRESULT STDMETHODCALLTYPE SetRowModifier2(LONG row, LONG code) = 0;                   // 19
    virtual HRESULT STDMETHODCALLTYPE GetRowModifier2(LONG row, LONG* out) = 0;                   // 20
    virtual HRESULT STDMETHODCALLTYPE SetText3(BSTR text) = 0;                                    // 21
    virtual HRESULT STDMETHODCALLTYPE GetText3(OLECHAR* buffer, ULONG* length) = 0;               // 22
    virtual HRESULT STDMETHODCALLTYPE SetModifier3(LONG code) = 0;                                // 23
    virtual HRESULT STDMETHODCALLTYPE GetModifier3(LONG* out) = 0;                                // 24
    virtual HRESULT STDMETHODCALLTYPE SetText4(BSTR text) = 0;                                    // 25
    virtual HRESULT STDMETHODCALLTYPE GetText4(OLECHAR* buffer, ULONG* length) = 0;               // 26
    virtual HRESULT STDMETHODCALLTYPE SetModifier4(LONG code) = 0;                                // 27
    virtual HRESULT STDMETHODCALLTYPE GetModifier4(LONG* out) = 0;                                // 28
    virtual HRESULT STDMETHODCALLTYPE SetText5(BSTR text) = 0;                                    // 29
    virtual HRESULT STDMETHODCALLTYPE GetText5(OLECHAR* buffer, ULONG* length) = 0;               // 30
    virtual HRESULT STDMETHODCALLTYPE SetFlag2(LONG value) = 0;                                   // 31
    virtual HRESULT STDMETHODCALLTYPE GetFlag2(SHORT* out) = 0;                                   // 32
};

struct ISurfaceFinishData : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    virtual HRESULT STDMETHODCALLTYPE SetCodeA(LONG code) = 0;                       // 7
    virtual HRESULT STDMETHODCALLTYPE GetCodeA(LONG* out) = 0;                       // 8
    virtual HRESULT STDMETHODCALLTYPE SetText1(BSTR text) = 0;                       // 9
    virtual HRESULT STDMETHODCALLTYPE GetText1(OLECHAR* buffer, ULONG* length) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE SetText2(BSTR text) = 0;                       // 11
    virtual HRESULT STDMETHODCALLTYPE GetText2(OLECHAR* buffer, ULONG* length) = 0;  // 12
    virtual HRESULT STDMETHODCALLTYPE SetText3(BSTR text) = 0;                       // 13
    virtual HRESULT STDMETHODCALLTYPE GetText3(OLECHAR* buffer, ULONG* length) = 0;  // 14
    virtual HRESULT STDMETHODCALLTYPE SetText4(BSTR text) = 0;                       // 15
    virtual HRESULT STDMETHODCALLTYPE GetText4(OLECHAR* buffer, ULONG* length) = 0;  // 16
    virtual HRESULT STDMETHODCALLTYPE SetText5(BSTR text) = 0;                       // 17
    virtual HRESULT STDMETHODCALLTYPE GetText5(OLECHAR* buffer, ULONG* length) = 0;  // 18
    virtual HRESULT STDMETHODCALLTYPE SetText6(BSTR text) = 0;                       // 19
    virtual HRESULT STDMETHODCALLTYPE GetText6(OLECHAR* buffer, ULONG* length) = 0;  // 20
    virtual HRESULT STDMETHODCALLTYPE SetCodeB(LONG code) = 0;                       // 21
    virtual HRESULT STDMETHODCALLTYPE GetCodeB(LONG* out) = 0;                       // 22
};

struct IWeldSymbolData : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    virtual HRESULT STDMETHODCALLTYPE SetFlag1(LONG value) = 0;   // 7
    virtual HRESULT STDMETHODCALLTYPE GetFlag1(SHORT* out) = 0;   // 8
    virtual HRESULT STDMETHODCALLTYPE SetValue1(LONG value) = 0;  // 9
    virtual HRESULT STDMETHODCALLTYPE GetValue1(LONG* out) = 0;   // 10
    virtual HRESULT STDMETHODCALLTYPE SetValue2(LONG value) = 0;  // 11
    HOST_RESERVED(12)
    HOST_RESERVED(13)
    HOST_RESERVED(14)
    virtual HRESULT STDMETHODCALLTYPE SetFlag2(LONG value) = 0;  // 15
    HOST_RESERVED(16)
    virtual HRESULT STDMETHODCALLTYPE SetFlag3(LONG value) = 0;  // 17
    HOST_RESERVED(18)
    virtual HRESULT STDMETHODCALLTYPE SetText1(BSTR text) = 0;                       // 19
    virtual HRESULT STDMETHODCALLTYPE GetText1(OLECHAR* buffer, ULONG* length) = 0;  // 20
    virtual HRESULT STDMETHODCALLTYPE SetText2(BSTR text) = 0;                       // 21
    virtual HRESULT STDMETHODCALLTYPE GetText2(OLECHAR* buffer, ULONG* length) = 0;  // 22
    HOST_RESERVED(23)
    HOST_RESERVED(24)
    HOST_RESERVED(25)
    HOST_RESERVED(26)
    virtual HRESULT STDMETHODCALLTYPE SetText3(BSTR text) = 0;                       // 27
    virtual HRESULT STDMETHODCALLTYPE GetText3(OLECHAR* buffer, ULONG* length) = 0;  // 28
    virtual HRESULT STDMETHODCALLTYPE SetText4(BSTR text) = 0;                       // 29
    virtual HRESULT STDMETHODCALLTYPE GetText4(OLECHAR* buffer, ULONG* length) = 0;  // 30
    virtual HRESULT STDMETHODCALLTYPE SetText5(BSTR text) = 0;                       // 31
    virtual HRESULT STDMETHODCALLTYPE GetText5(OLECHAR* buffer, ULONG* length) = 0;  // 32
    HOST_RESERVED(33)
    HOST_RESERVED(34)
    virtual HRESULT STDMETHODCALLTYPE SetText6(BSTR text) = 0;                       // 35
    virtual HRESULT STDMETHODCALLTYPE GetText6(OLECHAR* buffer, ULONG* length) = 0;  // 36
    virtual HRESULT STDMETHODCALLTYPE SetText7(BSTR text) = 0;                       // 37
    virtual HRESULT STDMETHODCALLTYPE GetText7(OLECHAR* buffer, ULONG* length) = 0;  // 38
    HOST_RESERVED(39)
    HOST_RESERVED(40)
    HOST_RESERVED(41)
    HOST_RESERVED(42)
    virtual HRESULT STDMETHODCALLTYPE SetText8(BSTR text) = 0;                       // 43
    virtual HRESULT STDMETHODCALLTYPE GetText8(OLECHAR* buffer, ULONG* length) = 0;  // 44
    virtual HRESULT STDMETHODCALLTYPE SetText9(BSTR text) = 0;                       // 45
    virtual HRESULT STDMETHODCALLTYPE GetText9(OLECHAR* buffer, ULONG* length) = 0;  // 46
};

struct IBalloonData : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    virtual HRESULT STDMETHODCALLTYPE SetValue1(LONG value) = 0;    // 7
    virtual HRESULT STDMETHODCALLTYPE GetValue1(LONG* out) = 0;     // 8
    virtual HRESULT STDMETHODCALLTYPE SetValue2(LONG value) = 0;    // 9
    virtual HRESULT STDMETHODCALLTYPE GetValue2(LONG* out) = 0;     // 10
    virtual HRESULT STDMETHODCALLTYPE SetValue3(LONG value) = 0;    // 11
    virtual HRESULT STDMETHODCALLTYPE GetValue3(LONG* out) = 0;     // 12
    virtual HRESULT STDMETHODCALLTYPE SetValue4(DOUBLE value) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE GetValue4(DOUBLE* out) = 0;   // 14
};

// Implemented by every automation wrapper of the server.
struct IAutoLink : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Attach(IUnknown* target) = 0;     // 3
    virtual HRESULT STDMETHODCALLTYPE Detach(IUnknown* target) = 0;     // 4
    virtual HRESULT STDMETHODCALLTYPE SetParent(IUnknown* parent) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE GetClassID(CLSID* out) = 0;       // 6
};

// ---- Text boxes: the native text box's frame, origin and content ----
HOST_DEFINE_ID(IID_ITextBoxOrigin, 170);
HOST_DEFINE_ID(IID_ITextContent, 171);
// The edit view a text box is edited in, its window, and the client id stored beside its device.
HOST_DEFINE_ID(IID_IEditView, 172);
HOST_DEFINE_ID(IID_IViewWindow, 173);
HOST_DEFINE_ID(IID_IViewClient, 174);
// The enumerators of character runs and paragraph formats a text box's content travels with.
HOST_DEFINE_ID(IID_IEnumCharRun, 175);
HOST_DEFINE_ID(IID_IEnumParaFormat, 176);

// A planar position of the geometry library (two doubles x, y), handed over by address only.
struct tagGPosition2d;

// The frame of a native text box.  Sizes in model units, the angle in radians; the anchor flags
// (0x08 bottom, 0x01 centre) and the frame byte are kept for the server, the option is kept
// and never read back.
struct ITextBoxData : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetWidth(const DOUBLE* value) = 0;   // 3
    virtual HRESULT STDMETHODCALLTYPE GetWidth(DOUBLE* out) = 0;           // 4
    virtual HRESULT STDMETHODCALLTYPE SetHeight(const DOUBLE* value) = 0;  // 5
    virtual HRESULT STDMETHODCALLTYPE GetHeight(DOUBLE* out) = 0;          // 6
    virtual HRESULT STDMETHODCALLTYPE SetAngle(const DOUBLE* value) = 0;   // 7
    virtual HRESULT STDMETHODCALLTYPE GetAngle(DOUBLE* out) = 0;           // 8
    virtual HRESULT STDMETHODCALLTYPE SetOption(BYTE value) = 0;           // 9
    HOST_RESERVED(10)
    virtual HRESULT STDMETHODCALLTYPE SetAnchor(BYTE value) = 0;     // 11
    virtual HRESULT STDMETHODCALLTYPE GetAnchor(BYTE* out) = 0;      // 12
    virtual HRESULT STDMETHODCALLTYPE SetFrameByte(BYTE value) = 0;  // 13
    virtual HRESULT STDMETHODCALLTYPE GetFrameByte(BYTE* out) = 0;   // 14
};

// The top-left corner of a text box's text.
struct ITextBoxOrigin : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE SetOrigin(const tagGPosition2d* origin) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE GetOrigin(tagGPosition2d* out) = 0;           // 4
};

// The enumerators of a text's records (28-byte character runs, 12-byte paragraph-format
// references): one record per Next.
struct IEnumTextRecords : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG count, void* record, ULONG* fetched) = 0;  // 3
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG count) = 0;                                // 4
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;                                          // 5
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumTextRecords** out) = 0;                    // 6
};

// The formatted text of a text box.  Slot 10 stores the text (NUL-terminated) and holds the two
// enumerators; slot 11 with a null buffer gives the length in characters, with a buffer (at
// least length + 1 characters) the text and a NUL, and hands out a fresh enumerator of each kind
// (null when none was stored).
struct ITextContent : IUnknown {
    HOST_RESERVED(3)
    HOST_RESERVED(4)
    HOST_RESERVED(5)
    HOST_RESERVED(6)
    HOST_RESERVED(7)
    HOST_RESERVED(8)
    HOST_RESERVED(9)
    virtual HRESULT STDMETHODCALLTYPE SetContent(LPCOLESTR text, IEnumTextRecords* runs,
                                                 IEnumTextRecords* formats) = 0;  // 10
    virtual HRESULT STDMETHODCALLTYPE GetContent(OLECHAR* buffer, ULONG* length, IEnumTextRecords** runs,
                                                 IEnumTextRecords** formats) = 0;  // 11
};

#undef HOST_RESERVED

// The server's class objects, as DllGetClassObject hands them out.
typedef HRESULT(STDAPICALLTYPE* HostGetClassObject)(REFCLSID clsid, REFIID riid, void** out);

// A type library as the application's dispatch support reads it: for each dispatch interface id,
// its members with their dispatch ids, the slot of the interface the dispatch object calls, the
// kind of call (DISPATCH_PROPERTYGET, DISPATCH_PROPERTYPUT, DISPATCH_METHOD), the type of the one
// argument (VT_EMPTY: none; VT_VARIANT: a VARIANT by value) and of the result (VT_EMPTY: none;
// otherwise the slot's last argument is an out pointer of that type: VT_I2, VT_I4, VT_R8,
// VT_BSTR, VT_DISPATCH or VT_UNKNOWN).
struct HostDispatchMember {
    const char* name;
    DISPID id;
    unsigned slot;
    WORD kind;
    VARTYPE argument;
    VARTYPE result;
};
struct HostDispatchInterface {
    const IID* id;
    const HostDispatchMember* members;
    std::size_t count;
};
struct HostTypeLibrary {
    const GUID* id;
    const HostDispatchInterface* interfaces;
    std::size_t count;
};

// ---- The host libraries' functions, as the server calls them. ----

// objcore
HOSTAPI HRESULT GetTypeLibraryId(GUID* out);
// The application as the interface asked, AddRef'd; null when there is none or it does not answer.
HOSTAPI void* GetApplicationObject(const IID* iid);
HOSTAPI HRESULT GetDocumentRoot(IUnknown* document, const IID* iid, void** out);
HOSTAPI HRESULT GetOwnerDispatch(IUnknown* owner, IDispatch** out);
HOSTAPI HRESULT SetObjectParent(IUnknown* parent, IUnknown* controllingUnknown);
HOSTAPI HRESULT SetOwnerReference(IUnknown* parent, IUnknown** ownerField);

// aidlib.  A native object keeps one wrapper per class: GetObjectWrapper hands out the wrapper's
// link (an interface whose QueryInterface, AddRef and Release reach the native object), making the
// wrapper through the registered server when it is missing.  AutoAddRef and AutoRelease count a
// linked wrapper's references on its native object, an unlinked one's on itself.
HOSTAPI HRESULT GetObjectWrapper(const CLSID* cls, IUnknown* native, IUnknown** out);
HOSTAPI HRESULT WrapObjectAs(const CLSID* cls, IUnknown* native, IUnknown** out);
HOSTAPI HRESULT AttachAggregatedWrapper(IUnknown* target, IUnknown* wrapper, IUnknown** controllingField);
HOSTAPI HRESULT DetachWrapper(IUnknown** linkField, IUnknown* wrapper, IUnknown* target);
HOSTAPI ULONG AutoAddRef(IUnknown* wrapper, IUnknown* controllingUnknown);
HOSTAPI ULONG AutoRelease(IUnknown* wrapper, IUnknown* controllingUnknown);

// viewhook.  An inner dispatch object can be built only while some module's type information is
// attached.
HOSTAPI HRESULT AttachModuleTypeInfo(const GUID* libraryId, WORD major, WORD minor, HMODULE module, LONG reserved1,
                                     LONG reserved2);
HOSTAPI HRESULT DetachModuleTypeInfo(HMODULE module);
HOSTAPI HRESULT CreateAggregatedDispatch(IUnknown* controllingUnknown, const IID* dispatchId, void* mainInterface,
                                         LONG reserved, IUnknown** out);

// relmgr.  Announcements are pending until the next commit applies them: an added object becomes
// announced, a deleted one leaves its document.
HOSTAPI HRESULT NotifyAdded(IUnknown* object);
HOSTAPI HRESULT NotifyDeleted(IUnknown* object);
HOSTAPI HRESULT NotifyBeforeModify(IUnknown* object, const IID* iid);
HOSTAPI HRESULT CommitModifications();

// storekit
HOSTAPI HRESULT GetObjectDocument(IUnknown* object, IDocument** out);
HOSTAPI HRESULT GetContainingGroup(IUnknown* object, IUnknown** out);
HOSTAPI LONG IsObjectStored(IUnknown* object);

// tabkit
HOSTAPI HRESULT SolveConstraint(IUnknown* constraint);

// diagkit
HOSTAPI void HRSetLogErrFlags(LONG flags);
HOSTAPI LONG RCfatalerr(CLSID cls, LONG kind, HRESULT hr, const char* file, LONG line);

// objfactory
HOSTAPI HRESULT VCoCreateInstance(const CLSID* cls, IUnknown* outer, DWORD context, const IID& iid, void** out,
                                  LONG flags);

// holderlib
HOSTAPI HRESULT GetOwnerOrGroup(IUnknown* object, LONG kind, const IID* iid, void** out);

// wstrutil
HOSTAPI BSTR VSysAllocStringA(const char* text);

// ---- The host's own controls, for tests and example programs. ----
namespace host {

// One application session: the application object, its active document with a root group, a
// default group and a style manager (member "StyleManager" of the root group and
// "_StdStyleManager" of the document).  Only one session is current at a time; its end releases
// everything the host holds, so that what stays alive afterwards is a leak.
class HOSTAPI Session {
public:
    explicit Session(bool withApplication = true);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

// The server the application asks for class objects (the wrappers of GetObjectWrapper).
HOSTAPI void RegisterServer(HostGetClassObject getClassObject);
// A type library the application has installed; the inner dispatch objects of a module whose
// type information is attached under its id call the members it describes.  The description
// must outlive its use.
HOSTAPI void RegisterTypeLibrary(const HostTypeLibrary& library);

// A native class: the interfaces its objects answer (IUnknown and IClassIdSource always) and the
// size of its data record.
HOSTAPI void RegisterNativeClass(const CLSID& cls, const char* name, const std::vector<IID>& interfaces,
                                 std::size_t recordSize);

// The journal: one line per call the server made in the current session, in order, "Name" or
// "Name(#serial)" with the serial numbers of the host objects involved.  A new session starts
// with an empty journal; ClearJournal empties it within one.
HOSTAPI std::vector<std::string> Journal();
HOSTAPI void ClearJournal();
// The serial of a host object ("#n" in the journal), 0 for an object of no host.
HOSTAPI long SerialOf(IUnknown* object);

// Failure injection: the occurrence-th call (from 1, counted from now) of the named call, or the
// k-th journalled call of any name, answers `hr` (a null object or string for the calls that
// return one) and does nothing else.  Fired() tells how many armed failures have fired.
HOSTAPI void FailCall(const std::string& name, int occurrence, HRESULT hr);
HOSTAPI void FailNthCall(long k, HRESULT hr);
HOSTAPI void ClearFailures();
HOSTAPI long Fired();
HOSTAPI long CallsJournalled();

// Leak tracking: host objects alive, with their class names for a report.
HOSTAPI long LiveHostObjects();
HOSTAPI std::string LiveHostObjectReport();
// The reference count of a host object (its controlling count), -1 for an object of no host.
HOSTAPI long RefCount(IUnknown* object);

// The document and its groups.
HOSTAPI IUnknown* ActiveDocument();  // not AddRef'd; null without a session
HOSTAPI IUnknown* RootGroup();
HOSTAPI IUnknown* DefaultGroup();
HOSTAPI IUnknown* StyleManager();
// A new group, member of the root group; not AddRef'd (the document holds it).
HOSTAPI IUnknown* NewGroup(const char* name);
// Puts an object into a group of the active document (and the document), holding a reference.
HOSTAPI void AddMember(IUnknown* group, IUnknown* object);
HOSTAPI std::size_t DocumentObjectCount();
HOSTAPI bool InDocument(IUnknown* object);
HOSTAPI ULONG DocumentIdOf(IUnknown* object);  // 0 when not stored
HOSTAPI std::vector<IUnknown*> GroupMembers(IUnknown* group);

// Native objects.  NewNative makes one as VCoCreateInstance does, AddRef'd for the caller, without
// a journal line.
HOSTAPI IUnknown* NewNative(const CLSID& cls);
HOSTAPI std::vector<BYTE> RecordOf(IUnknown* native);
HOSTAPI void SetRecord(IUnknown* native, const std::vector<BYTE>& bytes);
HOSTAPI IUnknown* StyleOf(IUnknown* native);            // the applied style, not AddRef'd
HOSTAPI IUnknown* PlacementParentOf(IUnknown* native);  // not AddRef'd
HOSTAPI bool Announced(IUnknown* native);               // added and committed
HOSTAPI std::u16string StyleName(IUnknown* style);
HOSTAPI IUnknown* WrapperOf(IUnknown* native, const CLSID& cls);  // not AddRef'd; null when none
HOSTAPI const IID* DispatchIdOf(IUnknown* native);                // the id it was added under
// Styles: the style that IRelations names under GUID_StyleRelation (held; null clears it), and
// the last record the style took as its related record (empty when none).
HOSTAPI void SetRelatedStyle(IUnknown* style, IUnknown* related);
HOSTAPI std::vector<BYTE> TakenRelatedRecord(IUnknown* style);
// Makes an annotation use a style (held), as IStyleApply does, without a journal line.
HOSTAPI void UseStyle(IUnknown* annotation, IUnknown* style);

// The values a symbol annotation's data interface holds (feature control frames, surface-finish
// symbols, weld symbols, balloons), by the number of their set slot and their row (-1 for the
// slots without one): 0, 0.0 or an empty text when never set.  Writing them journals nothing.
HOSTAPI LONG SlotLong(IUnknown* native, const IID& data, unsigned setSlot, LONG row = -1);
HOSTAPI void SetSlotLong(IUnknown* native, const IID& data, unsigned setSlot, LONG value, LONG row = -1);
HOSTAPI DOUBLE SlotDouble(IUnknown* native, const IID& data, unsigned setSlot);
HOSTAPI void SetSlotDouble(IUnknown* native, const IID& data, unsigned setSlot, DOUBLE value);
HOSTAPI std::u16string SlotText(IUnknown* native, const IID& data, unsigned setSlot, LONG row = -1);
HOSTAPI void SetSlotText(IUnknown* native, const IID& data, unsigned setSlot, const std::u16string& text,
                         LONG row = -1);
// Whether the set slot was ever called (by the server or SetSlot*).
HOSTAPI bool SlotWritten(IUnknown* native, const IID& data, unsigned setSlot, LONG row = -1);
// The interface ids of the modifications announced (NotifyBeforeModify) since the journal was
// last cleared, in order.
HOSTAPI std::vector<IID> ModifiedInterfaces();
// The numbered texts of IAnnotationGraphic slots 15 and 16.
HOSTAPI std::u16string GraphicText(IUnknown* native, LONG index);
HOSTAPI void SetGraphicText(IUnknown* native, LONG index, const std::u16string& text);

// The module type information attached and the diagnostics reported.
HOSTAPI long AttachedModules();
HOSTAPI std::vector<std::string> FatalReports();  // "file:line hr"
HOSTAPI std::vector<LONG> LogFlags();
// Forgets the diagnostics reported so far (the fatal reports and the log flags): they outlive a
// session, so a test that reads them starts from a clean slate.
HOSTAPI void ClearDiagnostics();

// ---- Graphics of the annotation kinds (ends, vertex lists, flags, picks, ranges, naming) ----

// One end of an annotation as its graphic was last told: placed freely or attached to an
// element (not held) at a key point.
struct GraphicEnd {
    bool placed;
    bool attached;
    IUnknown* element;
    LONG keyPoint;
    double x, y, z;
};
HOSTAPI GraphicEnd EndOf(IUnknown* native, int which);  // 0 start, 1 end
HOSTAPI void SetEnd(IUnknown* native, int which, double x, double y, double z);
HOSTAPI IUnknown* ReferenceElementOf(IUnknown* native);  // not AddRef'd
// The vertex list (x, y, z per vertex); a graphic starts without one.
HOSTAPI bool HasVertexList(IUnknown* native);
HOSTAPI std::vector<double> VertexListOf(IUnknown* native);
HOSTAPI void SetVertexList(IUnknown* native, const std::vector<double>& xyz);
HOSTAPI void ClearVertexList(IUnknown* native);
HOSTAPI GraphicFlagRecord FlagsOf(IUnknown* native);
HOSTAPI void SetFlagsOf(IUnknown* native, const GraphicFlagRecord& record);
HOSTAPI DOUBLE GraphicValueOf(IUnknown* native);
struct GraphicPointOperation {
    LONG kind;
    SHORT number;
    LONG value;
    double x, y, z;
};
HOSTAPI std::vector<GraphicPointOperation> PointOperationsOf(IUnknown* native);
// The nine doubles (point, direction, front, back, radius) of the last pick line, and the hit
// the graphic answers.
HOSTAPI std::vector<double> LastPickOf(IUnknown* native);
HOSTAPI void SetPickHit(IUnknown* native, LONG hit);
// The range box a graphic gives (low then high corner).
HOSTAPI void SetRangeOf(IUnknown* native, double lx, double ly, double lz, double hx, double hy, double hz);
// Makes a group answer `iid` with `face` (held until replaced or the group goes; null clears it):
// the face the application's generic graphic object gives the group.
HOSTAPI void SetGroupFace(IUnknown* group, const IID& iid, IUnknown* face);
// The objects the application's object service was handed, in order (not AddRef'd).
HOSTAPI std::vector<IUnknown*> SubmittedObjects();

// ---- Dimensions: the constraint solver, attachments, reference line, key points, geometry ----

// What SolveConstraint answers for the rest of the session: S_OK (solved, the default),
// HOST_E_CONSTRAINT_UNSOLVABLE or any other failure.  Solves() counts the solves that succeeded.
HOSTAPI void SetSolverAnswer(HRESULT answer);
HOSTAPI long Solves();
// The elements a dimension is attached to, in order (records as stored, elements not AddRef'd),
// and a way to attach it without the server (each element held, its kind as given).
HOSTAPI std::vector<AttachmentRecord> AttachmentsOf(IUnknown* native);
HOSTAPI void SetAttachments(IUnknown* native, const std::vector<std::pair<IUnknown*, IID>>& elements);
HOSTAPI IUnknown* ReferenceLineOf(IUnknown* native);  // not AddRef'd
// The key points a dimension was given (IDimensionData slot 6), in order.
struct DimensionKeyPoint {
    LONG which;
    LONG flag;
    LONG value;
    double x, y, z;
};
HOSTAPI std::vector<DimensionKeyPoint> KeyPointsOf(IUnknown* native);
// The record an element's geometry face hands out for a kind (copied as given), and the reference
// record of a dimension (a dimension starts with zeros and the axis (1, 0, 0)).
HOSTAPI void SetElementGeometry(IUnknown* native, const IID& kind, const void* record, std::size_t size);
HOSTAPI void SetReferenceRecord(IUnknown* native, const DimensionReferenceRecord& record);

}  // namespace host
