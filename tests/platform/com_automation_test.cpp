// The COM and OLE Automation layer: BSTR, VARIANT conversions, SAFEARRAY and the UTF-8 code
// page.  On Windows the same cases run against the real oleaut32, so they show our layer
// answers as the real one does.
#include "comapi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Bstr, LengthPrefixAndTerminator)
{
    static const OLECHAR kText[] = {'H', 'U', 'T', 'I', 'L', 'S', 0};
    BSTR text = SysAllocString(kText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 6u);
    EXPECT_EQ(SysStringByteLen(text), 12u);
    DWORD prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const BYTE*>(text) - sizeof prefix, sizeof prefix);
    EXPECT_EQ(prefix, 12u) << "the 4 bytes before the text hold its byte length";
    EXPECT_EQ(text[6], 0);
    SysFreeString(text);

    BSTR bytes = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(bytes), "abc"), 0) << "NUL after the bytes";
    SysFreeString(bytes);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, LiveCountFollowsAllocations)
{
    if (!comapi::CountsLiveObjects())
        GTEST_SKIP() << "the real oleaut32 keeps no count";
    const long before = comapi::LiveBstrCount();
    BSTR a = SysAllocStringLen(nullptr, 4);
    BSTR b = SysAllocStringByteLen(nullptr, 5);
    EXPECT_EQ(comapi::LiveBstrCount(), before + 2);
    SysFreeString(a);
    SysFreeString(b);
    EXPECT_EQ(comapi::LiveBstrCount(), before);
}

VARIANT Text(const char* ascii)
{
    OLECHAR wide[64] = {};
    for (int i = 0; ascii[i] != '\0' && i < 63; ++i)
        wide[i] = static_cast<OLECHAR>(ascii[i]);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(wide);
    return v;
}

TEST(Variant, ChangeTypeToShort)
{
    struct Case {
        VARIANT (*make)();
        HRESULT expected;
        SHORT value;
        const char* why;
    };
    const Case cases[] = {
        {[] { return Text("3"); }, S_OK, 3, "a digit"},
        {[] { return Text(" 12 "); }, S_OK, 12, "blanks around the number"},
        {[] { return Text("-7"); }, S_OK, -7, "a sign"},
        {[] { return Text("2.5"); }, S_OK, 2, "halves round to even (down)"},
        {[] { return Text("3.5"); }, S_OK, 4, "halves round to even (up)"},
        {[] { return Text("Leader 7"); }, DISP_E_TYPEMISMATCH, 0, "words are no number"},
        {[] { return Text("40000"); }, DISP_E_OVERFLOW, 0, "out of the 16-bit range"},
        {[] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_I4;
             v.lVal = 70000;
             return v;
         },
         DISP_E_OVERFLOW, 0, "a long out of range"},
        {[] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_R8;
             v.dblVal = -1.5;
             return v;
         },
         S_OK, -2, "a double rounds half to even"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT source = c.make();
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &source, 0, VT_I2), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(out.vt, VT_I2);
            EXPECT_EQ(out.iVal, c.value);
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << "left as it was";
        }
        VariantClear(&out);
        VariantClear(&source);
    }
}

TEST(Variant, ChangeTypeToStringAndInPlace)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = -42;
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    ASSERT_EQ(SysStringLen(v.bstrVal), 3u);
    EXPECT_EQ(v.bstrVal[0], '-');
    EXPECT_EQ(v.bstrVal[1], '4');
    EXPECT_EQ(v.bstrVal[2], '2');
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(Variant, CopyIsDeep)
{
    VARIANT source = Text("abc");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
    VariantClear(&copy);
    VariantClear(&source);
}

TEST(SafeArray, VectorBoundsAndData)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 1, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array), 8u);
    LONG low = 0, high = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &low), DISP_E_BADINDEX);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    static_cast<double*>(data)[2] = 7.5;
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED) << "locked while its data is used";
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(CodePage, Utf8RoundTripSizesByBytes)
{
    // "Ø12" in UTF-8: the first character takes two bytes.
    const char text[] = "\xC3\x98"
                        "12";
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    EXPECT_EQ(wide, 4) << "three characters and the NUL";
    OLECHAR buffer[8] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, 8), 4);
    EXPECT_EQ(buffer[0], 0x00D8);
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, buffer, 3, nullptr, 0, nullptr, nullptr), 4);
    char back[8] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, buffer, 3, back, 3, nullptr, nullptr), 0) << "too small";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, buffer, -1, back, 8, nullptr, nullptr), 5);
    EXPECT_STREQ(back, text);
}

}  // namespace
