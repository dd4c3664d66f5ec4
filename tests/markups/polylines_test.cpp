// Polylines: the vertex list read and written as records and as arrays of doubles, the edits of
// single vertices, the flag bits, the value, the point operations and the pick line; every list
// the graphic hands out goes back to the heap.
#include "annotation_kinds_fixture.h"

#include "polylines/polylines.h"

#include "splinecore.h"

#include <functional>

namespace {

// Holds one native polyline and its automation wrapper for every test. Tests change the native
// through the host functions or the wrapper, then compare the vertex list, the journal of calls
// and the return code. The heap count taken at the end of SetUp must be met again in TearDown, so
// a test that drops a list fails even when its own expectations pass.
class Polylines : public AnnotationKindTest {
protected:
    void SetUp() override
    {
        AnnotationKindTest::SetUp();
        native = Make(CLSID_Polyline);
        // The link is needed only to reach IPolylineAuto; it is released when SetUp returns, and
        // polyline keeps the wrapper alive from then on.
        ComHolder<IUnknown> link;
        ASSERT_EQ(GetObjectWrapper(&CLSID_PolylineAuto, native, link.put()), S_OK);
        ASSERT_EQ(link->QueryInterface(IID_IPolylineAuto, polyline.put_void()), S_OK);
        // Taken after the wrapper exists, so whatever its creation left on the heap belongs to the
        // baseline and is not counted as a leak.
        heapAtStart = BSHeapOutstanding();
        // Last, so that a test's journal counts begin at zero and creating the objects adds
        // nothing to them.
        host::ClearJournal();
    }
    void TearDown() override
    {
        // A failure still armed by a test that ended early would otherwise hit the allocations
        // made during teardown.
        BSHeapFailAt(0);
        // Compared while the wrapper is still held, the same state in which the baseline was
        // taken.
        EXPECT_EQ(BSHeapOutstanding(), heapAtStart) << "a vertex list was not given back to the heap";
        polyline.Reset();
        AnnotationKindTest::TearDown();
    }
    // Vertices a, b, c ... as (10 i + 1, 10 i + 2, 10 i + 3).
    void GiveVertices(int n)
    {
        // For n = 2 the list is 1, 2, 3, 11, 12, 13, so a value tells both its vertex and its
        // coordinate. With n = 0 the native gets an empty list, which the edits treat differently
        // from having no list at all.
        std::vector<double> xyz;
        for (int i = 0; i < n; ++i)
            for (int k = 1; k <= 3; ++k)
                xyz.push_back(10.0 * i + k);
        host::SetVertexList(native, xyz);
    }
    // Builds a VT_R8 vector holding a copy of the values; the caller destroys it. With a lower
    // bound of 1, nine values get the indexes 1 to 9, so index 0 does not exist.
    static SAFEARRAY* Doubles(const std::vector<double>& values, LONG lowerBound = 0)
    {
        SAFEARRAY* array = SafeArrayCreateVector(VT_R8, lowerBound, static_cast<ULONG>(values.size()));
        void* data = nullptr;
        SafeArrayAccessData(array, &data);
        std::copy(values.begin(), values.end(), static_cast<double*>(data));
        SafeArrayUnaccessData(array);
        return array;
    }

    IUnknown* native = nullptr;
    ComHolder<IPolylineAuto> polyline;
    long heapAtStart = 0;
};

// S_FALSE passes a SUCCEEDED check, so a caller must compare the code itself to tell "no list"
// from a real result.
TEST_F(Polylines, AGraphicWithoutAListHasNoVertices)
{
    // A start value other than 0 shows that the count is really written on the S_FALSE path.
    LONG count = 7;
    EXPECT_EQ(polyline->get_VertexCount(&count), S_FALSE);
    EXPECT_EQ(count, 0);
    // A made-up address that is only compared, never followed: it shows that GetVertices leaves
    // the caller's pointer alone when there is nothing to hand out.
    SAFEARRAY* array = reinterpret_cast<SAFEARRAY*>(static_cast<ULONG_PTR>(0x40));
    EXPECT_EQ(polyline->GetVertices(&count, &array), S_FALSE);
    EXPECT_EQ(array, reinterpret_cast<SAFEARRAY*>(static_cast<ULONG_PTR>(0x40))) << "array pointer untouched";
    double x = 5;
    EXPECT_EQ(polyline->GetVertex(0, &x, &x, &x), S_FALSE);
    EXPECT_EQ(polyline->SetVertex(0, 1, 2, 3), S_FALSE);
    EXPECT_EQ(polyline->InsertVertex(0, 1, 2, 3), S_FALSE);
    EXPECT_EQ(polyline->RemoveVertex(0), S_FALSE);
    // None of the three edits above may create a list as a side effect; AppendVertex is the one
    // that starts a list.
    EXPECT_FALSE(host::HasVertexList(native));
    // The graphic still has no list here, so E_POINTER instead of S_FALSE shows that null outputs
    // are refused before the list is considered.
    EXPECT_EQ(polyline->get_VertexCount(nullptr), E_POINTER);
    EXPECT_EQ(polyline->GetVertices(nullptr, &array), E_POINTER);
    EXPECT_EQ(polyline->GetVertices(&count, nullptr), E_POINTER);
    EXPECT_EQ(polyline->GetVertex(0, nullptr, &x, &x), E_POINTER);
}

// The two counts differ in unit: get_VertexCount counts vertices, while the count from GetVertices
// is the number of doubles, here 3 * 3 = 9.
TEST_F(Polylines, GetVerticesGivesThreeDoublesPerVertexFromIndexZero)
{
    GiveVertices(3);
    LONG count = 0;
    EXPECT_EQ(polyline->get_VertexCount(&count), S_OK);
    EXPECT_EQ(count, 3);
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(polyline->GetVertices(&count, &array), S_OK);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    VARTYPE type = VT_EMPTY;
    SafeArrayGetVartype(array, &type);
    EXPECT_EQ(type, VT_R8);
    // Started at -1 so that a bound which was never written cannot pass for the expected 0.
    LONG low = -1, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 8);
    void* data = nullptr;
    SafeArrayAccessData(array, &data);
    const auto* values = static_cast<const double*>(data);
    // Coordinate k of vertex i, both from 0, sits at 3 * i + k: the y of the third vertex is
    // element 3 * 2 + 1 = 7, which is 22.
    const double expected[9] = {1, 2, 3, 11, 12, 13, 21, 22, 23};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    SafeArrayUnaccessData(array);
    SafeArrayDestroy(array);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0) << "reads announce nothing";
}

// The count is in doubles and is cut down to whole vertices before the array is read. A refused
// call must leave the old list in place and must not reach the native's SetVertices.
TEST_F(Polylines, SetVerticesReadsWholeVerticesFromADoubleArray)
{
    GiveVertices(2);
    const std::vector<double> before = host::VertexListOf(native);
    const std::vector<double> nine = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    struct Case {
        LONG count;
        LONG lowerBound;
        std::size_t length;
        HRESULT hr;
        std::size_t vertices;  // after the call; 0: unchanged
        const char* why;
    };
    // A count of 10 gives 10 / 3 = 3 vertices and reads elements 0 to 8, so nine doubles are
    // enough. A count of 12 needs element 11 and fails. With lower bound 1, element 0 is missing
    // and the read fails although nine doubles are there.
    const Case cases[] = {
        {9, 0, 9, S_OK, 3, "three whole vertices"},
        {10, 0, 9, S_OK, 3, "a tenth double is ignored"},
        {12, 0, 9, DISP_E_BADINDEX, 0, "the array is shorter than the count"},
        {9, 1, 9, DISP_E_BADINDEX, 0, "indexes count from 0 whatever the lower bound"},
        {-3, 0, 9, E_INVALIDARG, 0, "a negative count"},
        {3, 0, 3, S_OK, 1, "one vertex"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from the same two vertices; otherwise a refused case would be compared
        // with the list an earlier case had written.
        host::SetVertexList(native, before);
        std::vector<double> values(nine.begin(), nine.begin() + static_cast<long>(c.length));
        SAFEARRAY* array = Doubles(values, c.lowerBound);
        // Cleared after the list is put back, so the order checked below comes from this one call.
        host::ClearJournal();
        EXPECT_EQ(polyline->SetVertices(c.count, array), c.hr);
        SafeArrayDestroy(array);
        const std::vector<double> now = host::VertexListOf(native);
        if (c.vertices == 0) {
            EXPECT_EQ(now, before);
            EXPECT_EQ(JournalCount("IAnnotationGraphic::SetVertices"), 0);
        } else {
            EXPECT_EQ(now, std::vector<double>(nine.begin(), nine.begin() + static_cast<long>(3 * c.vertices)));
            // The change must be announced before the native is touched and committed only after
            // it has been written.
            EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IAnnotationGraphic::SetVertices"));
            EXPECT_LT(JournalIndex("IAnnotationGraphic::SetVertices"), JournalIndex("CommitModifications"));
        }
    }
}

// Only one-dimensional arrays of doubles or VARIANTs are accepted. A VARIANT is converted by its
// own type, while an array of plain longs is refused even though a long inside a VARIANT is fine.
TEST_F(Polylines, SetVerticesConvertsVariantElementsAndRefusesOtherArrays)
{
    GiveVertices(1);
    const std::vector<double> before = host::VertexListOf(native);
    // VARIANTs: numbers of several types and a numeric text, each converted to a double.
    SAFEARRAY* variants = SafeArrayCreateVector(VT_VARIANT, 0, 3);
    void* data = nullptr;
    SafeArrayAccessData(variants, &data);
    auto* v = static_cast<VARIANT*>(data);
    // SafeArrayCreateVector zeroes its elements, so setting the type and the value is enough to
    // make each VARIANT valid.
    v[0].vt = VT_I4;
    v[0].lVal = 4;
    v[1].vt = VT_R8;
    v[1].dblVal = 2.5;
    v[2].vt = VT_BSTR;
    // The array owns this string from here on: destroying a VARIANT array clears its elements,
    // which frees the text.
    v[2].bstrVal = SysAllocString(WideText(u"-7.25"));
    SafeArrayUnaccessData(variants);
    ASSERT_EQ(polyline->SetVertices(3, variants), S_OK);
    EXPECT_EQ(host::VertexListOf(native), (std::vector<double>{4, 2.5, -7.25}));

    // A text that is no number is refused, and nothing changes.
    host::SetVertexList(native, before);
    SafeArrayAccessData(variants, &data);
    v = static_cast<VARIANT*>(data);
    // The slot is about to be overwritten, so the old text has to be freed by hand; the array
    // would later free only the new one.
    SysFreeString(v[2].bstrVal);
    v[2].bstrVal = SysAllocString(WideText(u"north"));
    SafeArrayUnaccessData(variants);
    // The first two elements still convert, and the third fails. The unchanged list shows that all
    // elements are converted before anything is written.
    EXPECT_EQ(polyline->SetVertices(3, variants), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(host::VertexListOf(native), before);
    SafeArrayDestroy(variants);

    SAFEARRAY* longs = SafeArrayCreateVector(VT_I4, 0, 3);
    EXPECT_EQ(polyline->SetVertices(3, longs), DISP_E_BADVARTYPE);
    SafeArrayDestroy(longs);

    // Three by three gives nine doubles, which matches the count passed, so only the number of
    // dimensions can be the reason for the refusal.
    SAFEARRAYBOUND bounds[2] = {{3, 0}, {3, 0}};
    SAFEARRAY* square = SafeArrayCreate(VT_R8, 2, bounds);
    EXPECT_EQ(polyline->SetVertices(9, square), E_INVALIDARG) << "a two-dimensional array is refused";
    SafeArrayDestroy(square);
    EXPECT_EQ(polyline->SetVertices(3, nullptr), E_INVALIDARG);
    // One comparison covers the three refusals since the text case, as none of them may have
    // touched the list.
    EXPECT_EQ(host::VertexListOf(native), before);
}

// Valid indexes run from 0 to the vertex count less one. An index outside them gives
// DISP_E_BADINDEX when reading but E_FAIL when writing, so callers cannot test for one code in
// both directions.
TEST_F(Polylines, SingleVertexReadsAndWritesStayInsideTheList)
{
    GiveVertices(2);
    double x = -1, y = -1, z = -1;
    ASSERT_EQ(polyline->GetVertex(1, &x, &y, &z), S_OK);
    EXPECT_EQ(x, 11);
    EXPECT_EQ(y, 12);
    EXPECT_EQ(z, 13);
    // Reset so that values left from the good read cannot hide a write by the failing ones.
    x = y = z = -1;
    EXPECT_EQ(polyline->GetVertex(2, &x, &y, &z), DISP_E_BADINDEX);
    EXPECT_EQ(polyline->GetVertex(-1, &x, &y, &z), DISP_E_BADINDEX);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
    EXPECT_EQ(z, -1);

    EXPECT_EQ(polyline->SetVertex(2, 0, 0, 0), E_FAIL);
    EXPECT_EQ(polyline->SetVertex(-1, 0, 0, 0), E_FAIL);
    ASSERT_EQ(polyline->SetVertex(0, 7, 8, 9), S_OK);
    // Only the first three doubles change; the second vertex stays as it was, and the refused
    // writes left no trace.
    EXPECT_EQ(host::VertexListOf(native), (std::vector<double>{7, 8, 9, 11, 12, 13}));
}

// Each row gives a starting list, one edit, the expected code and the full list afterwards. An
// index must name an existing vertex, so inserting at the count is refused and only AppendVertex
// can add at the end. A missing list gives S_FALSE to insert and remove, an empty one
// DISP_E_BADINDEX.
TEST_F(Polylines, InsertAppendAndRemoveRebuildTheList)
{
    struct Case {
        int vertices;  // -1: no list
        int op;        // 0 insert, 1 append, 2 remove
        LONG index;
        HRESULT hr;
        std::vector<double> after;
        const char* why;
    };
    // a, b and c are what GiveVertices produces for vertices 0 to 2, and p is the vertex that the
    // insert and append calls below pass.
    const std::vector<double> a = {1, 2, 3}, b = {11, 12, 13}, c = {21, 22, 23}, p = {-1, -2, -3};
    auto join = [](std::initializer_list<std::vector<double>> parts) {
        std::vector<double> out;
        for (const auto& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // The index of the append rows is not used. Removing index 1 from a, b, c leaves a, c: the
    // vertices behind the gap move down by one.
    const Case cases[] = {
        {2, 0, 0, S_OK, join({p, a, b}), "insert before the first vertex"},
        {2, 0, 1, S_OK, join({a, p, b}), "insert before the last vertex"},
        {2, 0, 2, DISP_E_BADINDEX, join({a, b}), "insert past the list is no append"},
        {2, 0, -1, DISP_E_BADINDEX, join({a, b}), "insert before the list"},
        {0, 0, 0, DISP_E_BADINDEX, {}, "insert into an empty list"},
        {-1, 0, 0, S_FALSE, {}, "insert without a list"},
        {2, 1, 0, S_OK, join({a, b, p}), "append after the last vertex"},
        {-1, 1, 0, S_OK, p, "append without a list starts one"},
        {3, 2, 1, S_OK, join({a, c}), "remove the middle vertex"},
        {3, 2, 3, DISP_E_BADINDEX, join({a, b, c}), "remove past the list"},
        {3, 2, -1, DISP_E_BADINDEX, join({a, b, c}), "remove before the list"},
        {0, 2, 0, DISP_E_BADINDEX, {}, "remove from an empty list"},
        {-1, 2, 0, S_FALSE, {}, "remove without a list"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        if (k.vertices < 0)
            host::ClearVertexList(native);
        else
            GiveVertices(k.vertices);
        host::ClearJournal();
        HRESULT hr = E_UNEXPECTED;
        if (k.op == 0)
            hr = polyline->InsertVertex(k.index, -1, -2, -3);
        else if (k.op == 1)
            hr = polyline->AppendVertex(-1, -2, -3);
        else
            hr = polyline->RemoveVertex(k.index);
        EXPECT_EQ(hr, k.hr);
        // A graphic without a list reads back as an empty vector, so the S_FALSE rows expect no
        // values.
        EXPECT_EQ(host::VertexListOf(native), k.after);
        // Compared with S_OK and not with SUCCEEDED, because S_FALSE is a success code and yet
        // must commit nothing.
        EXPECT_EQ(JournalCount("CommitModifications"), hr == S_OK ? 1 : 0);
    }
}

// The result depends on whether the heap grants an allocation for zero vertices, so both outcomes
// are accepted. Either the list exists and is empty, or the call fails and the single vertex
// remains; a list that vanished would fail the test.
TEST_F(Polylines, RemovingTheLastVertexLeavesAnEmptyListOrFails)
{
    GiveVertices(1);
    const HRESULT hr = polyline->RemoveVertex(0);
    if (hr == S_OK) {
        EXPECT_TRUE(host::HasVertexList(native));
        EXPECT_TRUE(host::VertexListOf(native).empty());
    } else {
        EXPECT_EQ(hr, E_FAIL) << "the allocator refused an array of no vertices";
        EXPECT_EQ(host::VertexListOf(native).size(), 3u);
    }
}

// Runs each edit again and again, failing its first allocation, then its second and so on, until a
// run finishes without reaching the armed one. An edit with two allocations fails at k = 1 and k =
// 2 and succeeds at k = 3.
TEST_F(Polylines, HeapFailuresAreReportedAndLeakNothing)
{
    GiveVertices(3);
    const std::vector<double> before = host::VertexListOf(native);
    using Edit = std::function<HRESULT()>;
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"insert", [&] { return polyline->InsertVertex(1, 0, 0, 0); }},
        {"append", [&] { return polyline->AppendVertex(0, 0, 0); }},
        {"remove", [&] { return polyline->RemoveVertex(1); }},
        {"set one", [&] { return polyline->SetVertex(1, 0, 0, 0); }},
        {"set all",
         [&] {
             // Created and destroyed inside the edit, so the array itself leaves nothing
             // outstanding when the counts are compared.
             SAFEARRAY* array = Doubles({1, 2, 3});
             const HRESULT hr = polyline->SetVertices(3, array);
             SafeArrayDestroy(array);
             return hr;
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.first);
        for (long k = 1;; ++k) {
            host::SetVertexList(native, before);
            // Counted after the list is restored, so the native's own list is part of the
            // baseline.
            const long outstanding = BSHeapOutstanding();
            BSHeapFailAt(k);
            const HRESULT hr = edit.second();
            // Must be read before the next line disarms the failure: zero pending means that
            // allocation k was really asked for and refused.
            const bool reached = BSHeapFailPending() == 0;
            BSHeapFailAt(0);
            EXPECT_EQ(BSHeapOutstanding(), outstanding) << "allocation " << k;
            if (!reached) {
                // With the failure never reached, the edit ran undisturbed and has to succeed;
                // this is also the only way out of the loop.
                EXPECT_EQ(hr, S_OK);
                EXPECT_GT(k, 1) << "every edit builds its list on the heap";
                break;
            }
            EXPECT_TRUE(FAILED(hr)) << "allocation " << k;
            EXPECT_EQ(host::VertexListOf(native), before) << "allocation " << k;
        }
    }
}

// Uses the allocation switch of the markups code, separate from the heap switch used for vertex
// lists, to reach the buffers between a list and a SAFEARRAY.
TEST_F(Polylines, TheArrayBuffersFailAsOutOfMemory)
{
    GiveVertices(2);
    LONG count = -1;
    SAFEARRAY* array = nullptr;
    markups::FailAllocation(1);
    EXPECT_EQ(polyline->GetVertices(&count, &array), E_OUTOFMEMORY);
    // Disarmed at once, so that later calls and the array built below are not hit.
    markups::FailAllocation(0);
    EXPECT_EQ(array, nullptr);
    // The count is reset on failure, so a caller that ignores the code does not read a stale
    // number of doubles.
    EXPECT_EQ(count, 0);
    // Built before arming, so the failure falls on SetVertices and not on the test's own array.
    SAFEARRAY* values = Doubles({1, 2, 3});
    markups::FailAllocation(1);
    EXPECT_EQ(polyline->SetVertices(3, values), E_OUTOFMEMORY);
    markups::FailAllocation(0);
    SafeArrayDestroy(values);
    EXPECT_EQ(host::VertexListOf(native).size(), 6u);
}

// A getter returns the bit's own value, 1, 2 or 4, when it is set and 0 when it is clear. A setter
// takes any nonzero number as "set" and must carry the rest of the record through unchanged.
TEST_F(Polylines, FlagBitsChangeOnlyTheirOwnBit)
{
    GraphicFlagRecord record = {};
    // Every byte gets a different value, 0xA0 to 0xBF, so a shifted or swapped byte would show.
    for (int i = 0; i < 32; ++i)
        record.bytes[i] = static_cast<BYTE>(0xA0 + i);
    records::PutU32(record.bytes, 4, 0xF0F0F0F3u);  // bits 1 and 2 set, bit 4 clear
    host::SetFlagsOf(native, record);
    SHORT value = -1;
    ASSERT_EQ(polyline->get_FlagBit4(&value), S_OK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(polyline->get_FlagBit2(&value), S_OK);
    EXPECT_EQ(value, 2);
    ASSERT_EQ(polyline->get_FlagBit1(&value), S_OK);
    EXPECT_EQ(value, 1);

    // -1 has all bits set, yet only bit 4 may change: 0xF0F0F0F3 becomes 0xF0F0F0F7, and the
    // getter then gives 4, not -1.
    ASSERT_EQ(polyline->put_FlagBit4(-1), S_OK);
    ASSERT_EQ(polyline->get_FlagBit4(&value), S_OK);
    EXPECT_EQ(value, 4);
    GraphicFlagRecord now = host::FlagsOf(native);
    EXPECT_EQ(records::GetU32(now.bytes, 4), 0xF0F0F0F7u);
    ASSERT_EQ(polyline->put_FlagBit4(0), S_OK);
    ASSERT_EQ(polyline->put_FlagBit1(0), S_OK);
    now = host::FlagsOf(native);
    // Clearing bit 4 gives back ...F3, and clearing bit 1 leaves ...F2, with bit 2 still set.
    EXPECT_EQ(records::GetU32(now.bytes, 4), 0xF0F0F0F2u);
    for (int i = 0; i < 32; ++i) {
        // Bytes 4 to 7 hold the flag word, which was changed on purpose and has been compared
        // above.
        if (i >= 4 && i < 8)
            continue;
        EXPECT_EQ(now.bytes[i], record.bytes[i]) << "byte " << i << " goes back as it was read";
    }
    EXPECT_EQ(polyline->get_FlagBit2(nullptr), E_POINTER);

    host::ClearJournal();
    host::FailCall("NotifyBeforeModify", 1, E_ACCESSDENIED);
    // Bit 2 is set at this point, so the call asks for a real change; SetFlags is missing only
    // because the announcement was refused.
    EXPECT_EQ(polyline->put_FlagBit2(0), E_ACCESSDENIED);
    EXPECT_EQ(JournalCount("IAnnotationGraphic::SetFlags"), 0);
}

TEST_F(Polylines, TheValueIsAnnouncedWrittenAndCommitted)
{
    // 2.75 is exact in binary, so it can be compared for equality after the trip through the
    // native.
    ASSERT_EQ(polyline->put_Value(2.75), S_OK);
    EXPECT_EQ(host::GraphicValueOf(native), 2.75);
    EXPECT_LT(JournalIndex("NotifyBeforeModify"), JournalIndex("IAnnotationGraphic::PutGraphicValue"));
    EXPECT_LT(JournalIndex("IAnnotationGraphic::PutGraphicValue"), JournalIndex("CommitModifications"));
    DOUBLE value = 0;
    ASSERT_EQ(polyline->get_Value(&value), S_OK);
    EXPECT_EQ(value, 2.75);
}

TEST_F(Polylines, PointOperationsAndTheirFailuresAreLogged)
{
    // The log is compared by its growth, so entries made before this test's calls do not matter.
    const std::size_t before = host::LogFlags().size();
    ASSERT_EQ(polyline->PointOperation1(1, 2, 3, 4), S_OK);
    ASSERT_EQ(polyline->PointOperation2(5, 6, 7, 8, 9), S_OK);
    EXPECT_EQ(host::LogFlags().size(), before) << "success logs nothing";
    const auto operations = host::PointOperationsOf(native);
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_EQ(operations[0].kind, 1);
    EXPECT_EQ(operations[0].number, 4);
    // The first operation takes a point and a number but no value, so 0 is recorded. The second
    // takes its value before its number: 8 is the value and 9 the number.
    EXPECT_EQ(operations[0].value, 0);
    EXPECT_EQ(operations[0].z, 3);
    EXPECT_EQ(operations[1].kind, 2);
    EXPECT_EQ(operations[1].number, 9);
    EXPECT_EQ(operations[1].value, 8);
    EXPECT_EQ(operations[1].x, 5);
    const std::size_t logged = host::LogFlags().size();
    host::FailCall("IAnnotationGraphic::PointOperation", 1, E_ABORT);
    EXPECT_EQ(polyline->PointOperation1(1, 2, 3, 4), E_ABORT);
    const auto flags = host::LogFlags();
    // One failed call adds exactly two log entries, flagged 4 and then 0, and the native's own
    // error code still reaches the caller.
    ASSERT_EQ(flags.size(), logged + 2);
    EXPECT_EQ(flags[logged], 4);
    EXPECT_EQ(flags[logged + 1], 0);
}

// The native decides what was hit, and its answer comes back unchanged. What is tested is the line
// handed to it: it starts at (x, y, 0) and runs along (0, 0, 1) whatever z the caller gives.
TEST_F(Polylines, HitTestPicksAlongTheLinePerpendicularToTheDrawingPlane)
{
    host::SetPickHit(native, 3);
    LONG hit = -1;
    ASSERT_EQ(polyline->HitTest(4, 5, 1000, &hit), S_OK);
    EXPECT_EQ(hit, 3);
    const std::vector<double> high = host::LastPickOf(native);
    // The first three numbers are the start point and the next three the direction. The z of 1000
    // appears nowhere; the start lies at 0.
    EXPECT_EQ(high, (std::vector<double>{4, 5, 0, 0, 0, 1, 0.5, -0.5, 5.0}));
    ASSERT_EQ(polyline->HitTest(4, 5, 0, &hit), S_OK);
    EXPECT_EQ(host::LastPickOf(native), high) << "z plays no part";
    EXPECT_EQ(polyline->HitTest(4, 5, 0, nullptr), E_POINTER);
    EXPECT_EQ(JournalCount("NotifyBeforeModify"), 0);
}

}  // namespace
