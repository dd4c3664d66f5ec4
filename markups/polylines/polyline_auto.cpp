// CPolylineAuto: the vertices, flags, value, point operations and hit test of one native graphic.
#include "polylines/polylines.h"

#include "polylines/vertex_lists.h"

#include "vectorbase.h"

#include <vector>

namespace {

// Exposes a native graphic's vertex list, flag word, value, point operations and pick test as one
// automation interface. Each call queries the controlling object afresh for its graphic, and the
// face keeps no copy of vertices or flags between calls. Vertex edits read the native list, change
// it in place or build a new one, and pass the whole list to WriteVertexList; value, flag and
// point changes announce the modification, call the graphic and then commit. An empty list travels
// as S_FALSE, a success code, so most vertex methods compare with S_OK instead of using FAILED.
constexpr std::size_t kFlagWordAt = 4;

// Hands the result back unchanged, so it can wrap a return statement. On failure the log flags are
// set to 4 and then back to 0.
HRESULT LogFailure(HRESULT hr)
{
    if (FAILED(hr)) {
        HRSetLogErrFlags(4);
        HRSetLogErrFlags(0);
    }
    return hr;
}

// A temporary buffer of doubles from the general heap; false when it cannot be had.
bool TakeBuffer(std::vector<double>& buffer, std::size_t count)
{
    if (!markups::AllocationAllowed())
        return false;
    // The allocation failure is turned into false here, so that the exception does not leave
    // through a COM method.
    try {
        buffer.assign(count, 0.0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Reads `count` doubles at indexes 0 .. count - 1 of a one-dimensional array of doubles or of
// VARIANTs that convert to doubles.
HRESULT ReadDoubles(SAFEARRAY* array, std::size_t count, std::vector<double>& out)
{
    VARTYPE type = VT_EMPTY;
    HRESULT hr = SafeArrayGetVartype(array, &type);
    if (FAILED(hr))
        return hr;
    // The type is checked first because it decides how the raw elements are cast below.
    if (type != VT_R8 && type != VT_VARIANT)
        return DISP_E_BADVARTYPE;
    LONG low = 0;
    LONG high = 0;
    hr = SafeArrayGetLBound(array, 1, &low);
    if (SUCCEEDED(hr))
        hr = SafeArrayGetUBound(array, 1, &high);
    if (FAILED(hr))
        return hr;
    // Index 0 and index count - 1 of the array's own numbering must both be inside it.
    if (count != 0 && (low > 0 || static_cast<long long>(count) - 1 > static_cast<long long>(high)))
        return DISP_E_BADINDEX;
    void* data = nullptr;
    hr = SafeArrayAccessData(array, &data);
    if (FAILED(hr))
        return hr;
    // Converts index 0 of the array's numbering into an offset from its first element. With bounds
    // -2 to 6 the offset is 2, and a count of 6 reads indexes 0 to 5, leaving out the two elements
    // before index 0.
    const std::size_t first = static_cast<std::size_t>(-static_cast<long long>(low));
    hr = S_OK;
    if (type == VT_R8) {
        const auto* values = static_cast<const double*>(data) + first;
        for (std::size_t i = 0; i < count; ++i)
            out[i] = values[i];
    } else {
        const auto* values = static_cast<const VARIANT*>(data) + first;
        // Stops at the first value that will not convert. The output may then be partly filled, so
        // callers must drop it on failure.
        for (std::size_t i = 0; i < count && SUCCEEDED(hr); ++i) {
            VARIANT converted;
            // VariantChangeType needs an initialised destination, because it clears what is there
            // before storing the result.
            VariantInit(&converted);
            // The Windows declaration takes the source without const; it is not changed.
            hr = VariantChangeType(&converted, const_cast<VARIANT*>(&values[i]), 0, VT_R8);
            if (SUCCEEDED(hr))
                out[i] = converted.dblVal;
            VariantClear(&converted);
        }
    }
    // A failed conversion also arrives here, so the lock taken by SafeArrayAccessData is released
    // on both outcomes.
    SafeArrayUnaccessData(array);
    return hr;
}

// Reads the native list: S_FALSE without a list, S_OK with the list read otherwise.
HRESULT ReadList(IAnnotationGraphic* graphic, NativeVertexList& list)
{
    const HRESULT hr = list.Read(graphic);
    if (FAILED(hr))
        return hr;
    return list.empty() ? S_FALSE : S_OK;
}

// Reads the native list for a vertex at an index: ReadList's results, and `outside` for an index
// outside the list.
HRESULT ReadListAt(IAnnotationGraphic* graphic, NativeVertexList& list, LONG index, HRESULT outside)
{
    // S_FALSE must be passed on as well as failures: for an empty list the index is not examined,
    // and the caller gets S_FALSE rather than the `outside` code.
    const HRESULT hr = ReadList(graphic, list);
    if (hr != S_OK)
        return hr;
    // The negative test comes first; the cast would turn -1 into a huge unsigned number.
    if (index < 0 || static_cast<std::uint32_t>(index) >= list.size())
        return outside;
    return S_OK;
}

// The methods share the helpers at the top: Graphic finds the native interface, ReadVertices adds
// the list and ReadVertexAt adds the index check. The caller supplies the holder and the list, so
// both live until its write is done.
struct PolylineFace final : WrapperFace<IPolylineAuto> {
    using WrapperFace::WrapperFace;

    // Queries and announcements go through the controlling unknown, which for an aggregated item
    // is the outer native object, not this wrapper.
    IUnknown* Object() const { return self->Controlling(); }
    HRESULT Graphic(ComHolder<IAnnotationGraphic>& graphic) const
    {
        return Object()->QueryInterface(IID_IAnnotationGraphic, graphic.put_void());
    }
    // The graphic and the native vertex list read through it: S_FALSE for an empty list.
    HRESULT ReadVertices(ComHolder<IAnnotationGraphic>& graphic, NativeVertexList& list) const
    {
        const HRESULT hr = Graphic(graphic);
        if (FAILED(hr))
            return hr;
        return ReadList(graphic.get(), list);
    }
    // The same for the vertex at an index, as ReadListAt answers.
    HRESULT ReadVertexAt(ComHolder<IAnnotationGraphic>& graphic, NativeVertexList& list, LONG index,
                         HRESULT outside) const
    {
        const HRESULT hr = Graphic(graphic);
        if (FAILED(hr))
            return hr;
        return ReadListAt(graphic.get(), list, index, outside);
    }

    // ---- value and flags ----

    HRESULT STDMETHODCALLTYPE get_Value(DOUBLE* out) override
    {
        ComHolder<IAnnotationGraphic> graphic;
        const HRESULT hr = Graphic(graphic);
        return FAILED(hr) ? hr : graphic->GetGraphicValue(out);
    }
    HRESULT STDMETHODCALLTYPE put_Value(DOUBLE value) override
    {
        // A chain in which each step runs only if the one before succeeded: no announcement
        // without a graphic, and no commit after a refused value.
        ComHolder<IAnnotationGraphic> graphic;
        HRESULT hr = Graphic(graphic);
        if (SUCCEEDED(hr))
            hr = AnnounceModify(Object(), &IID_IAnnotationGraphic);
        if (SUCCEEDED(hr))
            hr = graphic->PutGraphicValue(value);
        if (SUCCEEDED(hr))
            hr = CommitModifications();
        return hr;
    }
    // Writes the masked bit itself, not 0 or 1: for bit 4 a set flag comes out as 4. The output is
    // left alone on failure.
    HRESULT GetFlag(uint32_t bit, SHORT* out)
    {
        if (out == nullptr)
            return E_POINTER;
        ComHolder<IAnnotationGraphic> graphic;
        HRESULT hr = Graphic(graphic);
        if (FAILED(hr))
            return hr;
        GraphicFlagRecord record = {};
        hr = graphic->GetFlags(&record);
        if (FAILED(hr))
            return hr;
        *out = static_cast<SHORT>(records::GetU32(record.bytes, kFlagWordAt) & bit);
        return S_OK;
    }
    HRESULT PutFlag(uint32_t bit, SHORT value)
    {
        ComHolder<IAnnotationGraphic> graphic;
        HRESULT hr = Graphic(graphic);
        if (FAILED(hr))
            return hr;
        // The record is read in full and sent back with one bit changed, so its other flags and
        // bytes keep their values. Reading comes before the announcement, so a graphic that cannot
        // supply its flags is not announced as modified.
        GraphicFlagRecord record = {};
        hr = graphic->GetFlags(&record);
        if (FAILED(hr))
            return hr;
        hr = AnnounceModify(Object(), &IID_IAnnotationGraphic);
        if (FAILED(hr))
            return hr;
        uint32_t word = records::GetU32(record.bytes, kFlagWordAt);
        // Any non-zero value sets the bit. With a word of 5, putting 0 for bit 4 leaves 1.
        word = value != 0 ? (word | bit) : (word & ~bit);
        records::PutU32(record.bytes, kFlagWordAt, word);
        hr = graphic->SetFlags(&record);
        if (FAILED(hr))
            return hr;
        return CommitModifications();
    }
    HRESULT STDMETHODCALLTYPE get_FlagBit2(SHORT* out) override { return GetFlag(2, out); }
    HRESULT STDMETHODCALLTYPE put_FlagBit2(SHORT value) override { return PutFlag(2, value); }
    HRESULT STDMETHODCALLTYPE get_FlagBit4(SHORT* out) override { return GetFlag(4, out); }
    HRESULT STDMETHODCALLTYPE put_FlagBit4(SHORT value) override { return PutFlag(4, value); }
    HRESULT STDMETHODCALLTYPE get_FlagBit1(SHORT* out) override { return GetFlag(1, out); }
    HRESULT STDMETHODCALLTYPE put_FlagBit1(SHORT value) override { return PutFlag(1, value); }

    // ---- vertices ----

    HRESULT STDMETHODCALLTYPE get_VertexCount(LONG* out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = 0;
        ComHolder<IAnnotationGraphic> graphic;
        NativeVertexList list;
        HRESULT hr = ReadVertices(graphic, list);
        // An empty list returns S_FALSE with the count already set to 0.
        if (hr != S_OK)
            return hr;
        *out = static_cast<LONG>(list.size());
        return S_OK;
    }

    // Returns the coordinates flattened as x, y, z per vertex in a new array that the caller owns.
    // For an empty list or a failure the count is 0 and the array pointer is not written, so the
    // caller must not rely on it.
    HRESULT STDMETHODCALLTYPE GetVertices(LONG* count, SAFEARRAY** array) override
    {
        if (count == nullptr || array == nullptr)
            return E_POINTER;
        *count = 0;
        ComHolder<IAnnotationGraphic> graphic;
        NativeVertexList list;
        HRESULT hr = ReadVertices(graphic, list);
        if (hr != S_OK)
            return hr;
        // The count reported is of doubles, not vertices: two vertices give 6. SetVertices takes
        // its count in the same unit.
        const std::size_t doubles = static_cast<std::size_t>(list.size()) * 3;
        std::vector<double> buffer;
        if (!TakeBuffer(buffer, doubles))
            return E_OUTOFMEMORY;
        for (std::uint32_t i = 0; i < list.size(); ++i) {
            buffer[3 * i] = list[i].x;
            buffer[3 * i + 1] = list[i].y;
            buffer[3 * i + 2] = list[i].z;
        }
        // Element count first, then the lower bound of 0.
        SAFEARRAYBOUND bound = {static_cast<ULONG>(doubles), 0};
        SAFEARRAY* made = SafeArrayCreate(VT_R8, 1, &bound);
        if (made == nullptr)
            return E_OUTOFMEMORY;
        if (doubles != 0) {
            void* data = nullptr;
            hr = SafeArrayAccessData(made, &data);
            if (FAILED(hr)) {
                // The array has not been handed out yet, so it must be destroyed here.
                SafeArrayDestroy(made);
                return hr;
            }
            std::copy(buffer.begin(), buffer.end(), static_cast<double*>(data));
            SafeArrayUnaccessData(made);
        }
        *array = made;
        *count = static_cast<LONG>(doubles);
        return S_OK;
    }

    // Replaces the whole list without reading the old one. The input is fully read and converted
    // before anything is written, so a bad array leaves the graphic as it was.
    HRESULT STDMETHODCALLTYPE SetVertices(LONG count, SAFEARRAY* array) override
    {
        ComHolder<IAnnotationGraphic> graphic;
        HRESULT hr = Graphic(graphic);
        if (FAILED(hr))
            return hr;
        if (array == nullptr || SafeArrayGetDim(array) != 1 || count < 0)
            return E_INVALIDARG;
        // Whole triples only: a count of 7 gives two vertices and the seventh double is ignored,
        // while a count below 3 gives an empty list.
        const std::uint32_t n = static_cast<std::uint32_t>(count / 3);
        std::vector<double> buffer;
        if (!TakeBuffer(buffer, static_cast<std::size_t>(n) * 3))
            return E_OUTOFMEMORY;
        hr = ReadDoubles(array, static_cast<std::size_t>(n) * 3, buffer);
        if (FAILED(hr))
            return hr;
        BuiltVertexList built;
        hr = built.Allocate(n);
        if (FAILED(hr))
            return hr;
        for (std::uint32_t i = 0; i < n; ++i)
            built[i] = BuildPosition(buffer[3 * i], buffer[3 * i + 1], buffer[3 * i + 2]);
        return WriteVertexList(Object(), graphic.get(), built.get());
    }

    // All three outputs are written together once the vertex is found; on an empty list S_FALSE
    // comes back and they keep their old contents.
    HRESULT STDMETHODCALLTYPE GetVertex(LONG index, DOUBLE* x, DOUBLE* y, DOUBLE* z) override
    {
        if (x == nullptr || y == nullptr || z == nullptr)
            return E_POINTER;
        ComHolder<IAnnotationGraphic> graphic;
        NativeVertexList list;
        HRESULT hr = ReadVertexAt(graphic, list, index, DISP_E_BADINDEX);
        if (hr != S_OK)
            return hr;
        const tagGPosition& p = list[static_cast<std::uint32_t>(index)];
        *x = p.x;
        *y = p.y;
        *z = p.z;
        return S_OK;
    }

    // An index outside the list gives E_FAIL here, where the other indexed methods answer
    // DISP_E_BADINDEX.
    HRESULT STDMETHODCALLTYPE SetVertex(LONG index, DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        ComHolder<IAnnotationGraphic> graphic;
        NativeVertexList list;
        HRESULT hr = ReadVertexAt(graphic, list, index, E_FAIL);
        if (hr != S_OK)
            return hr;
        // The length does not change, so the list just read is edited in place and written back
        // without building a second one.
        list.get()->pPoints[index] = BuildPosition(x, y, z);
        return WriteVertexList(Object(), graphic.get(), list.get());
    }

    // Inserts in front of an existing vertex. An index equal to the size is refused, and an empty
    // list returns S_FALSE with nothing inserted, so adding at the end or to an empty list is the
    // work of AppendVertex.
    HRESULT STDMETHODCALLTYPE InsertVertex(LONG index, DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        ComHolder<IAnnotationGraphic> graphic;
        NativeVertexList list;
        HRESULT hr = ReadVertexAt(graphic, list, index, DISP_E_BADINDEX);
        if (hr != S_OK)
            return hr;
        const std::uint32_t at = static_cast<std::uint32_t>(index);
        BuiltVertexList built;
        hr = built.Allocate(list.size() + 1);
        if (FAILED(hr))
            return hr;
        // Copies what precedes the index, places the new vertex, then shifts the rest up by one:
        // inserting N at 1 into A, B, C gives A, N, B, C.
        for (std::uint32_t i = 0; i < at; ++i)
            built[i] = list[i];
        built[at] = BuildPosition(x, y, z);
        for (std::uint32_t i = at; i < list.size(); ++i)
            built[i + 1] = list[i];
        return WriteVertexList(Object(), graphic.get(), built.get());
    }

    HRESULT STDMETHODCALLTYPE AppendVertex(DOUBLE x, DOUBLE y, DOUBLE z) override
    {
        ComHolder<IAnnotationGraphic> graphic;
        NativeVertexList list;
        HRESULT hr = ReadVertices(graphic, list);
        // FAILED is used on purpose in place of the comparison with S_OK: S_FALSE has to pass, so
        // that the first vertex can be added to an empty list.
        if (FAILED(hr))
            return hr;
        BuiltVertexList built;
        hr = built.Allocate(list.size() + 1);
        if (FAILED(hr))
            return hr;
        for (std::uint32_t i = 0; i < list.size(); ++i)
            built[i] = list[i];
        built[list.size()] = BuildPosition(x, y, z);
        return WriteVertexList(Object(), graphic.get(), built.get());
    }

    HRESULT STDMETHODCALLTYPE RemoveVertex(LONG index) override
    {
        ComHolder<IAnnotationGraphic> graphic;
        NativeVertexList list;
        HRESULT hr = ReadVertexAt(graphic, list, index, DISP_E_BADINDEX);
        if (hr != S_OK)
            return hr;
        const std::uint32_t at = static_cast<std::uint32_t>(index);
        BuiltVertexList built;
        // The index check has shown that there is at least one vertex, so the subtraction cannot
        // wrap below zero. Removing the only vertex asks for a list of length 0.
        hr = built.Allocate(list.size() - 1);
        if (FAILED(hr))
            return hr;
        // The write index j advances only for vertices that are kept: removing 1 from A, B, C
        // stores A at 0 and C at 1.
        for (std::uint32_t i = 0, j = 0; i < list.size(); ++i)
            if (i != at)
                built[j++] = list[i];
        return WriteVertexList(Object(), graphic.get(), built.get());
    }

    // ---- point operations and picks ----

    HRESULT PointOperation(LONG kind, DOUBLE x, DOUBLE y, DOUBLE z, LONG value, SHORT number)
    {
        // Common body of the two operations below, which differ in the kind they pass and in
        // whether the caller chooses `value`. The position is a local and is passed by address, so
        // it is valid only during the call.
        const tagGPosition position = BuildPosition(x, y, z);
        ComHolder<IAnnotationGraphic> graphic;
        HRESULT hr = Graphic(graphic);
        if (SUCCEEDED(hr))
            hr = AnnounceModify(Object(), &IID_IAnnotationGraphic);
        if (SUCCEEDED(hr))
            hr = graphic->PointOperation(kind, number, value, &position);
        if (SUCCEEDED(hr))
            hr = CommitModifications();
        return LogFailure(hr);
    }
    HRESULT STDMETHODCALLTYPE PointOperation1(DOUBLE x, DOUBLE y, DOUBLE z, SHORT number) override
    {
        // This form has no value argument and passes 0.
        return PointOperation(1, x, y, z, 0, number);
    }
    HRESULT STDMETHODCALLTYPE PointOperation2(DOUBLE x, DOUBLE y, DOUBLE z, LONG value, SHORT number) override
    {
        return PointOperation(2, x, y, z, value, number);
    }
    HRESULT STDMETHODCALLTYPE HitTest(DOUBLE x, DOUBLE y, DOUBLE, LONG* hit) override
    {
        // The pick line stands on the drawing plane: the z argument plays no part.
        if (hit == nullptr)
            return E_POINTER;
        // The line runs through (x, y, 0) along the z axis.
        const tagGBoreLine line = BuildBoreLine(BuildPosition(x, y, 0), BuildUnitVector(0, 0, 1), 0.5, -0.5, 5.0);
        ComHolder<IAnnotationGraphic> graphic;
        HRESULT hr = Graphic(graphic);
        if (FAILED(hr))
            return LogFailure(hr);
        // The graphic writes to a local, so the caller's variable changes only when the pick test
        // succeeds.
        LONG h = 0;
        hr = graphic->PickTest(&line, &h, 0);
        if (SUCCEEDED(hr))
            *hit = h;
        return LogFailure(hr);
    }
};

}  // namespace

HRESULT MakePolylineFace(CAutoWrapper& wrapper, ClassFace* out)
{
    return MakeOwnFace<PolylineFace>(wrapper, out);
}

// Supplies the single table row that ties the class, interface and dispatch ids to
// MakePolylineFace. The row is static, so it outlives the call.
AutoClassRows PolylineClasses()
{
    using L = WrapperLayout;
    using T = ClassTable;
    static const AutoClass kRows[] = {
        {&CLSID_PolylineAuto, &IID_IPolylineAuto, &DIID_PolylineAuto, L::Item, nullptr, T::Annotation,
         MakePolylineFace},
    };
    return RowsOf(kRows);
}
