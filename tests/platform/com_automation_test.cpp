// The COM and OLE Automation layer: BSTR, VARIANT conversions, SAFEARRAY and the UTF-8 code
// page.  On Windows the same cases run against the real oleaut32, so they show our layer
// answers as the real one does.
#include "comapi.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Checks strings with a length prefix, VARIANT conversion, clearing and copying, safe arrays,
// UTF-8 conversion and the two stream classes. Most VARIANT tests are tables: a case makes a
// source, the conversion writes to an output that starts empty, and both are cleared afterwards.
// Ownership runs through all of it, since a string in a VARIANT is freed by clearing that VARIANT,
// while one passed by reference stays with its holder. The count of live strings is tested only
// where the layer in use keeps one.
TEST(Bstr, LengthPrefixAndTerminator)
{
    // Spelled out character by character because a wide literal does not have 16-bit characters on
    // every platform.
    static const OLECHAR kText[] = {'H', 'U', 'T', 'I', 'L', 'S', 0};
    BSTR text = SysAllocString(kText);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 6u);
    EXPECT_EQ(SysStringByteLen(text), 12u);
    DWORD prefix = 0;
    // The prefix counts bytes without the terminator: 6 characters of 2 bytes give 12. Copying it
    // out avoids reading a DWORD through a pointer of another type.
    std::memcpy(&prefix, reinterpret_cast<const BYTE*>(text) - sizeof prefix, sizeof prefix);
    EXPECT_EQ(prefix, 12u) << "the 4 bytes before the text hold its byte length";
    EXPECT_EQ(text[6], 0);
    SysFreeString(text);

    // An odd number of bytes is allowed, so the length is asked for in bytes; counted in
    // characters, 3 bytes would not come out even.
    BSTR bytes = SysAllocStringByteLen("abc", 3);
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(SysStringByteLen(bytes), 3u);
    EXPECT_EQ(std::strcmp(reinterpret_cast<const char*>(bytes), "abc"), 0) << "NUL after the bytes";
    SysFreeString(bytes);
    // A null BSTR stands for an empty string: its length is 0 and freeing it does nothing.
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(Bstr, LiveCountFollowsAllocations)
{
    if (!comapi::CountsLiveObjects())
        GTEST_SKIP() << "the real oleaut32 keeps no count";
    const long before = comapi::LiveBstrCount();
    // Without source text the call only reserves the length asked for. Such a string counts as
    // live like any other and must be freed.
    BSTR a = SysAllocStringLen(nullptr, 4);
    BSTR b = SysAllocStringByteLen(nullptr, 5);
    EXPECT_EQ(comapi::LiveBstrCount(), before + 2);
    SysFreeString(a);
    SysFreeString(b);
    EXPECT_EQ(comapi::LiveBstrCount(), before);
}

// Makes a string VARIANT that the caller must clear, since it owns the BSTR. At most 63 characters
// are copied, which leaves the last element of the zeroed buffer as terminator. Each char is
// widened by itself, which is right for ASCII only.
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
        // A case holds a function and not a finished VARIANT, so each source is made when its turn
        // comes and cleared in the same pass. A plain function pointer accepts these lambdas
        // because they capture nothing.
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
             // The largest 16-bit value is 32767, so 70000 must be reported as overflow and not
             // cut to its low bits.
             v.lVal = 70000;
             return v;
         },
         DISP_E_OVERFLOW, 0, "a long out of range"},
        {[] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_R8;
             // -1.5 lies halfway between -2 and -1, and the even one is -2. By the same rule 2.5
             // gives 2 and 3.5 gives 4.
             v.dblVal = -1.5;
             return v;
         },
         S_OK, -2, "a double rounds half to even"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT source = c.make();
        VARIANT out;
        // Starting from VT_EMPTY gives the failing cases something definite to compare with, and
        // makes the clearing at the end valid whether or not the conversion worked.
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
    // Source and destination are the same VARIANT, so the number must be read before the string is
    // put in its place.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    ASSERT_EQ(SysStringLen(v.bstrVal), 3u);
    EXPECT_EQ(v.bstrVal[0], '-');
    EXPECT_EQ(v.bstrVal[1], '4');
    EXPECT_EQ(v.bstrVal[2], '2');
    EXPECT_EQ(VariantClear(&v), S_OK);
    EXPECT_EQ(v.vt, VT_EMPTY);
}

// Conversions to a float or a boolean: a double past the float's range overflows; the words
// True and False (in any case) are booleans as well as numbers are.
TEST(Variant, ChangeTypeToFloatAndBoolean)
{
    struct Case {
        VARIANT (*make)();
        VARTYPE type;
        HRESULT expected;
        double value;  // the float, or the boolean as -1 and 0
        const char* why;
    };
    const Case cases[] = {
        {[] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_R8;
             // The largest float is about 3.4e38, so 1e39 fits a double but no float.
             v.dblVal = 1e39;
             return v;
         },
         VT_R4, DISP_E_OVERFLOW, 0, "past the largest float"},
        {[] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_R8;
             v.dblVal = -1e39;
             return v;
         },
         VT_R4, DISP_E_OVERFLOW, 0, "past the most negative float"},
        {[] {
             VARIANT v;
             VariantInit(&v);
             v.vt = VT_R8;
             v.dblVal = 0.5;
             return v;
         },
         VT_R4, S_OK, 0.5, "within the range"},
        {[] { return Text("True"); }, VT_BOOL, S_OK, -1, "the word True"},
        {[] { return Text("false"); }, VT_BOOL, S_OK, 0, "the word False in small letters"},
        {[] { return Text("2"); }, VT_BOOL, S_OK, -1, "a number other than 0"},
        {[] { return Text("yes"); }, VT_BOOL, DISP_E_TYPEMISMATCH, 0, "another word"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT source = c.make();
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &source, 0, c.type), c.expected);
        if (c.expected == S_OK) {
            EXPECT_EQ(out.vt, c.type);
            if (c.type == VT_R4) {
                EXPECT_EQ(out.fltVal, static_cast<FLOAT>(c.value));
            } else {
                // VARIANT_TRUE is -1, not 1, so the text 2 must come out as -1 and not keep its
                // own value. The table's number only says whether true or false is meant.
                EXPECT_EQ(out.boolVal, c.value != 0 ? VARIANT_TRUE : VARIANT_FALSE);
            }
        } else {
            EXPECT_EQ(out.vt, VT_EMPTY) << "left as it was";
        }
        VariantClear(&out);
        VariantClear(&source);
    }
}

// Numbers become text with the digits their type holds: 7 for a float, 15 for a double, an
// exponent written with a capital E.
TEST(Variant, ChangeTypeOfARealToString)
{
    struct Case {
        VARTYPE type;
        double value;
        const char* text;
        const char* why;
    };
    // The float nearest to 0.1 is about 0.100000001 when widened to a double, so converting it
    // with a double's digits would not give 0.1. The exponent has a sign and at least two digits,
    // as in E-07.
    const Case cases[] = {
        {VT_R4, 0.1, "0.1", "a float shows the digits a float holds"},
        {VT_R4, 2.5, "2.5", "a float that is exact"},
        {VT_R8, 0.1, "0.1", "a double"},
        {VT_R8, 1e20, "1E+20", "a large double with its exponent"},
        {VT_R8, -1.25e-7, "-1.25E-07", "a small one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT v;
        VariantInit(&v);
        v.vt = c.type;
        // The value has to go into the union member that belongs to the type, because the
        // conversion reads only that one.
        if (c.type == VT_R4)
            v.fltVal = static_cast<FLOAT>(c.value);
        else
            v.dblVal = c.value;
        ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_BSTR), S_OK);
        ASSERT_EQ(v.vt, VT_BSTR);
        std::string text;
        // The narrowing is harmless here because digits, signs, the point and E are all ASCII.
        for (UINT i = 0; i < SysStringLen(v.bstrVal); ++i)
            text.push_back(static_cast<char>(v.bstrVal[i]));
        EXPECT_EQ(text, c.text);
        VariantClear(&v);
    }
}

// Every plain type clears to VT_EMPTY, the date and the currency among them; a type that is
// none is refused and the VARIANT left as it was.
TEST(Variant, ClearTakesEveryPlainType)
{
    struct Case {
        VARTYPE type;
        HRESULT expected;
        const char* why;
    };
    const Case cases[] = {
        {VT_EMPTY, S_OK, "empty"},
        {VT_NULL, S_OK, "null"},
        {VT_I2, S_OK, "a short"},
        {VT_R8, S_OK, "a double"},
        {VT_CY, S_OK, "a currency"},
        {VT_DATE, S_OK, "a date"},
        {VT_ERROR, S_OK, "an error code"},
        {VT_BOOL, S_OK, "a boolean"},
        {static_cast<VARTYPE>(15), DISP_E_BADVARTYPE, "15 is no type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT v;
        VariantInit(&v);
        v.vt = c.type;
        // The same bits stand behind every type in the table, which works because none of them
        // owns anything. A string or object type must not be added here: VariantClear would take
        // these bits for a pointer to release.
        v.dblVal = 45000.5;
        EXPECT_EQ(VariantClear(&v), c.expected);
        EXPECT_EQ(v.vt, c.expected == S_OK ? static_cast<VARTYPE>(VT_EMPTY) : c.type);
    }
}

// A source passed by reference converts as the value it points at; the referenced value stays
// where it is and a cleared reference does not free it.
TEST(Variant, ChangeTypeReadsThroughAReference)
{
    SHORT shortValue = 3;
    LONG longValue = -70;
    double doubleValue = 2.5;
    // The string is taken out of a temporary VARIANT. VARIANT has no destructor, so the string
    // lives on, and this test has to free it at the end.
    BSTR textValue = Text("12").bstrVal;
    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_I4;
    inner.lVal = 9;
    struct Case {
        VARTYPE type;
        void* target;
        SHORT value;
        const char* why;
    };
    const Case cases[] = {
        {VT_I2, &shortValue, 3, "a short by reference"},
        {VT_I4, &longValue, -70, "a long by reference"},
        {VT_R8, &doubleValue, 2, "a double by reference rounds half to even"},
        {VT_BSTR, &textValue, 12, "a string by reference is read as a number"},
        {VT_VARIANT, &inner, 9, "a variant by reference gives its own value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        VARIANT source;
        VariantInit(&source);
        // VT_BYREF is a flag added to the type of the target, and byref then holds the target's
        // address instead of a value.
        source.vt = static_cast<VARTYPE>(VT_BYREF | c.type);
        source.byref = c.target;
        VARIANT out;
        VariantInit(&out);
        ASSERT_EQ(VariantChangeType(&out, &source, 0, VT_I2), S_OK);
        EXPECT_EQ(out.vt, VT_I2);
        EXPECT_EQ(out.iVal, c.value);
        EXPECT_EQ(source.vt, static_cast<VARTYPE>(VT_BYREF | c.type)) << "the source is left as it was";
        EXPECT_EQ(source.byref, c.target);
        VariantClear(&out);
        // Clearing a reference resets only the VARIANT itself. The string case depends on this,
        // since textValue is converted again after the loop.
        EXPECT_EQ(VariantClear(&source), S_OK);
        EXPECT_EQ(source.vt, VT_EMPTY);
    }
    // The string by reference also converts to a string of its own.
    VARIANT source;
    VariantInit(&source);
    source.vt = static_cast<VARTYPE>(VT_BYREF | VT_BSTR);
    source.byref = &textValue;
    VARIANT out;
    VariantInit(&out);
    ASSERT_EQ(VariantChangeType(&out, &source, 0, VT_BSTR), S_OK);
    ASSERT_EQ(out.vt, VT_BSTR);
    // The output owns what it holds and is cleared below. Had it shared the referenced string,
    // that clear would have freed textValue too early.
    EXPECT_NE(out.bstrVal, textValue) << "a copy, not the referenced string";
    EXPECT_EQ(SysStringLen(out.bstrVal), 2u);
    VariantClear(&out);
    EXPECT_EQ(SysStringLen(textValue), 2u) << "the referenced string is still alive";
    // This is the only release of the string. source merely refers to it and needs no clearing.
    SysFreeString(textValue);
}

TEST(Variant, CopyIsDeep)
{
    VARIANT source = Text("abc");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    // Both VARIANTs are cleared below, so a shared pointer would be freed twice.
    EXPECT_NE(copy.bstrVal, source.bstrVal);
    EXPECT_EQ(SysStringLen(copy.bstrVal), 3u);
    VariantClear(&copy);
    VariantClear(&source);
}

TEST(SafeArray, VectorBoundsAndData)
{
    // The arguments after the type are the lower bound and the number of elements, so the upper
    // bound is 1 + 3 - 1 = 3.
    SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 1, 3);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    EXPECT_EQ(SafeArrayGetElemsize(array), 8u);
    LONG low = 0, high = 0;
    EXPECT_EQ(SafeArrayGetLBound(array, 1, &low), S_OK);
    EXPECT_EQ(SafeArrayGetUBound(array, 1, &high), S_OK);
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 3);
    // Dimensions are counted from 1, so for a vector 2 is already out of range.
    EXPECT_EQ(SafeArrayGetLBound(array, 2, &low), DISP_E_BADINDEX);
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    // The raw data is counted from 0 whatever the lower bound, so [2] is the element with index 3,
    // the last one.
    static_cast<double*>(data)[2] = 7.5;
    // SafeArrayAccessData holds a lock until SafeArrayUnaccessData, and the array cannot be
    // destroyed in between. The refused call leaves it whole, so the second destroy is the one
    // that frees it.
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED) << "locked while its data is used";
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayDestroy(array), S_OK);
}

TEST(CodePage, Utf8RoundTripSizesByBytes)
{
    // "Ø12" in UTF-8: the first character takes two bytes.
    const char text[] = "\xC3\x98"
                        "12";
    // The literal is in two parts because a hex escape takes in every hex digit after it, so the 1
    // and 2 would otherwise join \x98. A length of -1 means up to and including the NUL, and a
    // size of 0 asks only for the room needed.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    EXPECT_EQ(wide, 4) << "three characters and the NUL";
    OLECHAR buffer[8] = {};
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, text, -1, buffer, 8), 4);
    EXPECT_EQ(buffer[0], 0x00D8);
    // With an explicit length of 3 no NUL is converted or counted: 2 + 1 + 1 = 4 bytes. The call
    // with -1 further down counts the NUL as well and gives 5.
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, buffer, 3, nullptr, 0, nullptr, nullptr), 4);
    char back[8] = {};
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, buffer, 3, back, 3, nullptr, nullptr), 0) << "too small";
    // Read straight after the failing call, before another call can replace the error code.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, buffer, -1, back, 8, nullptr, nullptr), 5);
    EXPECT_STREQ(back, text);
}

// The streams tell a reader what is left after its position, and leave the position where it
// was; a stream that cannot tell answers so.
TEST(Stream, BytesLeftAfterThePosition)
{
    // Each byte is its position plus 1, so a single byte read tells where the stream stands. After
    // 4 bytes, 6 are left and the next one read is 5.
    const unsigned char bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    unsigned char got[4] = {};
    ULONG read = 0;
    unsigned long long left = 99;

    comapi::MemoryStream memory(bytes, sizeof bytes);
    ASSERT_EQ(memory.Read(got, 4, &read), S_OK);
    ASSERT_TRUE(comapi::BytesLeft(&memory, &left));
    EXPECT_EQ(left, 6u);
    LARGE_INTEGER past;
    // The end of the 10 bytes is position 10, so 11 is the first one to be refused. The failed
    // seek must not move the stream either, which the next read shows.
    past.QuadPart = 11;
    EXPECT_NE(memory.Seek(past, STREAM_SEEK_SET, nullptr), S_OK) << "no position beyond the end";
    ASSERT_EQ(memory.Read(got, 1, &read), S_OK);
    EXPECT_EQ(got[0], 5) << "the position stayed";

    const std::string path = ::testing::TempDir() + "bytes_left_test.bin";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes, 1, sizeof bytes, f), sizeof bytes);
    std::fclose(f);
    {
        // The inner block ends the stream's life before the file is removed, since Windows does
        // not normally delete a file that is still open.
        comapi::FileStream file(path.c_str(), "rb");
        ASSERT_EQ(file.Read(got, 3, &read), S_OK);
        ASSERT_TRUE(comapi::BytesLeft(&file, &left));
        EXPECT_EQ(left, 7u);
        ASSERT_EQ(file.Read(got, 1, &read), S_OK);
        EXPECT_EQ(got[0], 4) << "the position stayed";
    }
    std::remove(path.c_str());

    // No file of this name was made, so the stream has nothing open and must answer false, as a
    // null stream does, instead of reporting 0 bytes left.
    comapi::FileStream missing((path + ".absent").c_str(), "rb");
    EXPECT_FALSE(comapi::BytesLeft(&missing, &left));
    EXPECT_FALSE(comapi::BytesLeft(nullptr, &left));
}

}  // namespace
