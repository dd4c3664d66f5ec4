// VARIANT: clearing, copying and the conversions between the empty, numeric, boolean and
// string types.
#include "comapi.h"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Clears, copies and converts VARIANT values while keeping track of who owns the strings, objects
// and arrays inside them. VariantChangeType picks a route by source and target type: numbers pass
// through a double and are range-checked on the way out, strings are parsed into that double, and
// by-reference sources are first read into a borrowed value. Copy and change build their result in
// a local and replace the destination last, so a failure leaves the destination as it was. A
// destination must already hold a valid VARIANT, since its old content is released; VariantInit
// prepares raw memory for that.
bool IsNumeric(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY:
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_R4:
    case VT_R8:
    case VT_BOOL:
        return true;
    default:
        return false;
    }
}

// The types below VT_VOID (24) that hold no resource: numbers, dates, currency, error codes and
// the like, which a clear simply forgets.  15 is no type.
bool IsPlainType(VARTYPE type)
{
    return type < 24 && type != 15 && type != VT_BSTR && type != VT_DISPATCH && type != VT_UNKNOWN;
}

// A double holds every 32-bit integer exactly, so this common form loses nothing. True becomes -1,
// the value of VARIANT_TRUE, and VT_EMPTY falls to the default and counts as 0.
double NumberOf(const VARIANT& value)
{
    switch (value.vt) {
    case VT_I1:
        return value.cVal;
    case VT_I2:
        return value.iVal;
    case VT_I4:
        return value.lVal;
    case VT_INT:
        return value.intVal;
    case VT_UI1:
        return value.bVal;
    case VT_UI2:
        return value.uiVal;
    case VT_UI4:
        return value.ulVal;
    case VT_UINT:
        return value.uintVal;
    case VT_R4:
        return value.fltVal;
    case VT_R8:
        return value.dblVal;
    case VT_BOOL:
        return value.boolVal != 0 ? -1.0 : 0.0;
    default:
        return 0.0;
    }
}

// The whole string, blanks around it allowed, as one decimal number.
HRESULT ParseNumber(BSTR text, double* number)
{
    std::string narrow;
    const UINT length = SysStringLen(text);
    for (UINT i = 0; i < length; ++i) {
        // Rejecting non-ASCII first keeps the narrowing cast from turning some wide character into
        // a digit.
        if (text[i] > 0x7F)
            return DISP_E_TYPEMISMATCH;
        narrow.push_back(static_cast<char>(text[i]));
    }
    const std::size_t first = narrow.find_first_not_of(" \t");
    if (first == std::string::npos)
        return DISP_E_TYPEMISMATCH;
    const std::size_t last = narrow.find_last_not_of(" \t");
    narrow = narrow.substr(first, last - first + 1);
    // strtod alone would also take hexadecimal, "inf" and "nan"; this filter lets only decimal
    // notation through. Blanks inside the text and embedded null characters fail here as well.
    for (char c : narrow) {
        const bool allowed = (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
        if (!allowed)
            return DISP_E_TYPEMISMATCH;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(narrow.c_str(), &end);
    // The whole text must be used up: "1-2" passes the character filter, but strtod stops at the
    // minus, so it is a type mismatch.
    if (end == narrow.c_str() || *end != '\0')
        return DISP_E_TYPEMISMATCH;
    // Needs errno cleared before the call, since strtod sets it on a range error but does not
    // reset it on success. "1e400" ends here.
    if (errno == ERANGE)
        return DISP_E_OVERFLOW;
    *number = value;
    return S_OK;
}

// The words True and False, in any case and with blanks around them, as a boolean.
bool BooleanWord(BSTR text, VARIANT_BOOL* value)
{
    std::string word;
    const UINT length = SysStringLen(text);
    for (UINT i = 0; i < length; ++i) {
        if (text[i] > 0x7F)
            return false;
        word.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(text[i]))));
    }
    const std::size_t first = word.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    word = word.substr(first, word.find_last_not_of(" \t") - first + 1);
    // The value is written only on a match, so VariantChangeType can go on to parse the same text
    // as a number after a false result.
    if (word != "true" && word != "false")
        return false;
    *value = word == "true" ? VARIANT_TRUE : VARIANT_FALSE;
    return true;
}

// Whole numbers round half to even, as the automation conversions do.
HRESULT ToWhole(double value, double low, double high, double* whole)
{
    const double rounded = std::nearbyint(value);
    // Written as a negated condition so that NaN, for which both comparisons are false, is
    // reported as overflow too.
    if (!(rounded >= low && rounded <= high))
        return DISP_E_OVERFLOW;
    *whole = rounded;
    return S_OK;
}

// Stores the number in the field for the target type and sets vt last. On failure vt keeps the
// value the caller gave it, so a caller that started with VT_EMPTY has nothing to release.
HRESULT FromNumber(double value, VARTYPE type, VARIANT* out)
{
    double whole = 0;
    HRESULT hr = S_OK;
    switch (type) {
    case VT_EMPTY:
        break;
    case VT_I1:
        // On overflow whole stays 0, so the cast that follows has a value in range; the error is
        // returned after the switch. The other integer cases work the same way.
        hr = ToWhole(value, -128, 127, &whole);
        out->cVal = static_cast<CHAR>(whole);
        break;
    case VT_I2:
        hr = ToWhole(value, -32768, 32767, &whole);
        out->iVal = static_cast<SHORT>(whole);
        break;
    case VT_I4:
    case VT_INT:
        hr = ToWhole(value, -2147483648.0, 2147483647.0, &whole);
        out->lVal = static_cast<LONG>(whole);
        break;
    case VT_UI1:
        hr = ToWhole(value, 0, 255, &whole);
        out->bVal = static_cast<BYTE>(whole);
        break;
    case VT_UI2:
        hr = ToWhole(value, 0, 65535, &whole);
        out->uiVal = static_cast<USHORT>(whole);
        break;
    case VT_UI4:
    case VT_UINT:
        hr = ToWhole(value, 0, 4294967295.0, &whole);
        out->ulVal = static_cast<ULONG>(whole);
        break;
    case VT_R4:
        // Only finite values too large for a float are refused; an infinity passes through as an
        // infinity.
        if (std::fabs(value) > static_cast<double>(FLT_MAX) && std::isfinite(value))
            return DISP_E_OVERFLOW;
        out->fltVal = static_cast<FLOAT>(value);
        break;
    case VT_R8:
        out->dblVal = value;
        break;
    case VT_BOOL:
        // Any non-zero number is true, without rounding first: 0.25 gives VARIANT_TRUE although it
        // would round to 0.
        out->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    out->vt = type;
    return S_OK;
}

// Formats into a narrow buffer and widens it character by character, which is enough because the
// formats yield plain ASCII. VT_EMPTY gives an allocated string of length 0, and a true VT_BOOL
// gives "-1".
HRESULT NumberToText(const VARIANT& value, VARIANT* out)
{
    char text[64];
    switch (value.vt) {
    case VT_EMPTY:
        text[0] = '\0';
        break;
    // The digits each type holds, the exponent with a capital E, as the automation texts are.
    case VT_R4:
        // Seven digits hide the noise of widening a float: 0.1f is about 0.100000001 as a double
        // but prints as 0.1.
        std::snprintf(text, sizeof text, "%.7G", NumberOf(value));
        break;
    case VT_R8:
        std::snprintf(text, sizeof text, "%.15G", NumberOf(value));
        break;
    case VT_UI4:
    case VT_UINT:
        std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(NumberOf(value)));
        break;
    default:
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(NumberOf(value)));
        break;
    }
    OLECHAR wide[64];
    UINT n = 0;
    for (; text[n] != '\0'; ++n)
        wide[n] = static_cast<OLECHAR>(text[n]);
    // n leaves out the terminator, which SysAllocStringLen adds itself.
    out->bstrVal = SysAllocStringLen(wide, n);
    if (out->bstrVal == nullptr)
        return E_OUTOFMEMORY;
    out->vt = VT_BSTR;
    return S_OK;
}

// The value a by-reference VARIANT points at, as a by-value VARIANT that shares (does not own)
// what it holds: the conversions read it as they read a value.  A VARIANT by reference gives the
// VARIANT it points at, which must not be a reference to a VARIANT again.
HRESULT Dereferenced(const VARIANT& source, VARIANT* value)
{
    // Zeroes the whole value first, so the bytes that the short copy at the end does not reach are
    // 0.
    VariantInit(value);
    if (source.byref == nullptr)
        return E_INVALIDARG;
    const VARTYPE type = static_cast<VARTYPE>(source.vt & ~VT_BYREF);
    if (type == VT_VARIANT) {
        const VARIANT& pointed = *static_cast<const VARIANT*>(source.byref);
        // Refusing this one case also ends the recursion in VariantChangeType: a pointed-at
        // VARIANT may still refer to a plain value, but not to another VARIANT.
        if (pointed.vt == (VT_BYREF | VT_VARIANT))
            return E_INVALIDARG;
        *value = pointed;
        return S_OK;
    }
    std::size_t size = 0;
    switch (type) {
    case VT_I1:
    case VT_UI1:
        size = 1;
        break;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        size = 2;
        break;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        size = 4;
        break;
    case VT_R8:
        size = 8;
        break;
    case VT_BSTR:
    case VT_UNKNOWN:
    case VT_DISPATCH:
        size = sizeof(void*);
        break;
    default:
        return DISP_E_TYPEMISMATCH;
    }
    // The value fields share storage, so copying the right number of bytes to its start fills the
    // field that vt names. For strings and objects only the pointer is copied, without a new
    // reference, so the result must not be cleared.
    std::memcpy(&value->llVal, source.byref, size);
    value->vt = type;
    return S_OK;
}

}  // namespace

extern "C" {

// Releases nothing and does not look at the old content, which makes it right for raw memory and
// wrong for a value that still owns a string or object.
void STDAPICALLTYPE VariantInit(VARIANTARG* value)
{
    if (value == nullptr)
        return;
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
}

HRESULT STDAPICALLTYPE VariantClear(VARIANTARG* value)
{
    if (value == nullptr)
        return E_INVALIDARG;
    // A by-reference value points at storage owned by someone else, so it is only forgotten, never
    // released.
    if ((value->vt & VT_BYREF) == 0) {
        if ((value->vt & VT_ARRAY) != 0) {
            // A locked array makes this fail; returning before the memset leaves the VARIANT still
            // owning its array, so the clear can be repeated after unlocking.
            const HRESULT hr = SafeArrayDestroy(value->parray);
            if (FAILED(hr))
                return hr;
        } else if (value->vt == VT_BSTR) {
            SysFreeString(value->bstrVal);
        } else if (value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH) {
            if (value->punkVal != nullptr)
                value->punkVal->Release();
        } else if (!IsPlainType(value->vt)) {
            return DISP_E_BADVARTYPE;
        }
    }
    std::memset(value, 0, sizeof *value);
    value->vt = VT_EMPTY;
    return S_OK;
}

HRESULT STDAPICALLTYPE VariantCopy(VARIANTARG* destination, const VARIANTARG* source)
{
    if (destination == nullptr || source == nullptr)
        return E_INVALIDARG;
    // Without this, clearing the destination would destroy the source as well.
    if (destination == source)
        return S_OK;
    // Starts as a plain copy of all fields, which is already complete for numbers and for
    // by-reference values; strings and objects get their own ownership below.
    VARIANT copy = *source;
    if ((source->vt & (VT_ARRAY | VT_BYREF)) == VT_ARRAY)
        return E_NOTIMPL;  // no deep copy of arrays is needed by this layer's users
    if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
        // Copying by byte length keeps embedded null characters and an odd trailing byte, which a
        // copy up to the first null would lose.
        copy.bstrVal =
            SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source->bstrVal), SysStringByteLen(source->bstrVal));
        if (copy.bstrVal == nullptr)
            return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal != nullptr) {
        // The new reference is taken before the destination is cleared, because both may hold the
        // same object and the clear could otherwise drop its last reference.
        source->punkVal->AddRef();
    }
    const HRESULT hr = VariantClear(destination);
    if (FAILED(hr)) {
        // The destination could not be cleared, so the string or reference just acquired is given
        // back.
        VariantClear(&copy);
        return hr;
    }
    *destination = copy;
    return S_OK;
}

// Tries the routes in order, and the order matters: references are resolved first, equal types are
// copied, and a string going to VT_BOOL is tried as a word before it is parsed as a number. So
// "True" gives VARIANT_TRUE, and "12" gives it too, through the number route.
HRESULT STDAPICALLTYPE VariantChangeType(VARIANTARG* destination, const VARIANTARG* source, USHORT, VARTYPE type)
{
    if (destination == nullptr || source == nullptr)
        return E_INVALIDARG;
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = S_OK;
    VARIANT referenced;
    // Asking for the very type the reference already has skips this branch and copies the
    // reference itself.
    if ((source->vt & VT_BYREF) != 0 && (source->vt & VT_ARRAY) == 0 && type != source->vt) {
        hr = Dereferenced(*source, &referenced);
        if (FAILED(hr))
            return hr;
        // referenced only borrows what it holds, so it is not cleared afterwards; result receives
        // copies of its own.
        hr = VariantChangeType(&result, &referenced, 0, type);
    } else if (source->vt == type) {
        hr = VariantCopy(&result, source);
    } else if (IsNumeric(source->vt) && IsNumeric(type)) {
        hr = FromNumber(NumberOf(*source), type, &result);
    } else if (IsNumeric(source->vt) && type == VT_BSTR) {
        hr = NumberToText(*source, &result);
    } else if (source->vt == VT_BSTR && type == VT_BOOL && BooleanWord(source->bstrVal, &result.boolVal)) {
        // BooleanWord has already filled boolVal, so only the type is missing.
        result.vt = VT_BOOL;
    } else if (source->vt == VT_BSTR && IsNumeric(type) && type != VT_EMPTY) {
        double number = 0;
        hr = ParseNumber(source->bstrVal, &number);
        if (SUCCEEDED(hr))
            hr = FromNumber(number, type, &result);
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && (type == VT_UNKNOWN || type == VT_DISPATCH)) {
        IUnknown* object = source->punkVal;
        if (object == nullptr) {
            result.vt = type;
        } else {
            void* asked = nullptr;
            // A successful QueryInterface hands over a counted reference, which result then owns;
            // no further AddRef is needed.
            hr = object->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &asked);
            if (SUCCEEDED(hr)) {
                result.vt = type;
                result.punkVal = static_cast<IUnknown*>(asked);
            } else {
                hr = DISP_E_TYPEMISMATCH;
            }
        }
    } else {
        hr = DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    // In-place conversion: the old value moves to a local and is released only after the new one
    // is stored, so code run by that release already finds the converted value.
    if (destination == source) {
        VARIANT old = *destination;
        *destination = result;
        VariantClear(&old);
        return S_OK;
    }
    // This can fail on a locked array in the destination; the finished result is then released and
    // the destination stays unchanged.
    hr = VariantClear(destination);
    if (FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *destination = result;
    return S_OK;
}

}  // extern "C"
