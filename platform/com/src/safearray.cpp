// SAFEARRAY of fixed-size elements, with the release of BSTR, VARIANT and interface elements.
#include "comapi.h"

#include <atomic>
#include <cstdlib>

namespace {

// Builds, locks, describes and frees arrays whose element type sits in a private header just
// before the descriptor that callers hold. SafeArrayCreate allocates descriptor and data zeroed,
// the query calls read the descriptor, and SafeArrayDestroy steps back to the header to learn how
// to release the elements. Each SafeArrayAccessData must be paired with SafeArrayUnaccessData
// before destruction, which refuses a locked array. The counter here goes up once a creation has
// fully succeeded and down once an array is freed.
std::atomic<long> g_liveArrays{0};

// The element type is kept in the reserved feature bits' neighbour: a small header before the
// descriptor, so the descriptor itself has the standard layout.
struct ArrayBlock {
    VARTYPE type;
    SAFEARRAY array;  // rgsabound grows past the block's end for more dimensions
};

// Zero means the type cannot be an array element; SafeArrayCreate turns that into a null result.
UINT ElementSize(VARTYPE type)
{
    switch (type) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_INT:
    case VT_UINT:
    case VT_R4:
    case VT_ERROR:
        return 4;
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
        return sizeof(VARIANT);
    default:
        return 0;
    }
}

// Valid only for a descriptor that SafeArrayCreate made: the subtraction lands on the header in
// front of it, and any other descriptor has none.
ArrayBlock* BlockOf(SAFEARRAY* array)
{
    return reinterpret_cast<ArrayBlock*>(reinterpret_cast<unsigned char*>(array) - offsetof(ArrayBlock, array));
}

// The product over all dimensions, so bounds of 3 and 4 elements give 12, and one empty dimension
// makes the whole array empty.
std::size_t ElementCount(const SAFEARRAY* array)
{
    std::size_t count = 1;
    for (USHORT d = 0; d < array->cDims; ++d)
        count *= array->rgsabound[d].cElements;
    return count;
}

}  // namespace

namespace comapi {
long LiveSafeArrayCount()
{
    return g_liveArrays.load();
}
}  // namespace comapi

extern "C" {

SAFEARRAY* STDAPICALLTYPE SafeArrayCreate(VARTYPE type, UINT dimensions, SAFEARRAYBOUND* bounds)
{
    const UINT size = ElementSize(type);
    if (size == 0 || dimensions == 0 || dimensions > 64 || bounds == nullptr)
        return nullptr;
    // ArrayBlock already has room for one bound, so only the further ones are added: three
    // dimensions add two bounds.
    const std::size_t blockSize = sizeof(ArrayBlock) + (dimensions - 1) * sizeof(SAFEARRAYBOUND);
    ArrayBlock* block = static_cast<ArrayBlock*>(std::calloc(1, blockSize));
    if (block == nullptr)
        return nullptr;
    block->type = type;
    SAFEARRAY* array = &block->array;
    array->cDims = static_cast<USHORT>(dimensions);
    array->cbElements = size;
    // The descriptor lists the dimensions last to first, as the standard layout does.
    for (UINT d = 0; d < dimensions; ++d)
        array->rgsabound[d] = bounds[dimensions - 1 - d];
    const std::size_t count = ElementCount(array);
    if (count != 0) {
        // Zeroed storage matters to SafeArrayDestroy: elements never filled in read as null
        // pointers or VT_EMPTY variants, which it can walk over. An array without elements keeps
        // pvData null.
        array->pvData = std::calloc(count, size);
        if (array->pvData == nullptr) {
            std::free(block);
            return nullptr;
        }
    }
    ++g_liveArrays;
    return array;
}

SAFEARRAY* STDAPICALLTYPE SafeArrayCreateVector(VARTYPE type, LONG lowerBound, ULONG count)
{
    SAFEARRAYBOUND bound = {count, lowerBound};
    return SafeArrayCreate(type, 1, &bound);
}

HRESULT STDAPICALLTYPE SafeArrayDestroy(SAFEARRAY* array)
{
    if (array == nullptr)
        return S_OK;
    // Someone still holds the pointer from SafeArrayAccessData; nothing has been released yet, so
    // the caller can unlock and try again.
    if (array->cLocks != 0)
        return DISP_E_ARRAYISLOCKED;
    ArrayBlock* block = BlockOf(array);
    const std::size_t count = ElementCount(array);
    if (array->pvData != nullptr) {
        for (std::size_t i = 0; i < count; ++i) {
            if (block->type == VT_BSTR)
                SysFreeString(static_cast<BSTR*>(array->pvData)[i]);
            else if (block->type == VT_VARIANT)
                VariantClear(static_cast<VARIANT*>(array->pvData) + i);
            else if ((block->type == VT_UNKNOWN || block->type == VT_DISPATCH) &&
                     static_cast<IUnknown**>(array->pvData)[i] != nullptr)
                static_cast<IUnknown**>(array->pvData)[i]->Release();
        }
    }
    std::free(array->pvData);
    std::free(block);
    --g_liveArrays;
    return S_OK;
}

HRESULT STDAPICALLTYPE SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (array == nullptr || data == nullptr)
        return E_INVALIDARG;
    // The lock count goes up even for an empty array, whose data pointer is null, so the matching
    // unaccess is needed there too.
    ++array->cLocks;
    *data = array->pvData;
    return S_OK;
}

HRESULT STDAPICALLTYPE SafeArrayUnaccessData(SAFEARRAY* array)
{
    if (array == nullptr)
        return E_INVALIDARG;
    // Guards the unsigned count against wrapping below zero, which would leave the array locked
    // for good.
    if (array->cLocks == 0)
        return E_UNEXPECTED;
    --array->cLocks;
    return S_OK;
}

HRESULT STDAPICALLTYPE SafeArrayGetLBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    // Dimensions count from 1 in the caller's order, while the descriptor stores them reversed.
    // With two dimensions, dimension 1 reads index 1, which holds the caller's bounds[0].
    if (dimension == 0 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    *bound = array->rgsabound[array->cDims - dimension].lLbound;
    return S_OK;
}

HRESULT STDAPICALLTYPE SafeArrayGetUBound(SAFEARRAY* array, UINT dimension, LONG* bound)
{
    if (array == nullptr || bound == nullptr)
        return E_INVALIDARG;
    if (dimension == 0 || dimension > array->cDims)
        return DISP_E_BADINDEX;
    // The upper bound is inclusive: lower bound 1 with 3 elements gives 3, and lower bound 0 with
    // no elements gives -1.
    const SAFEARRAYBOUND& b = array->rgsabound[array->cDims - dimension];
    *bound = b.lLbound + static_cast<LONG>(b.cElements) - 1;
    return S_OK;
}

UINT STDAPICALLTYPE SafeArrayGetDim(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cDims;
}

UINT STDAPICALLTYPE SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT STDAPICALLTYPE SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* type)
{
    if (array == nullptr || type == nullptr)
        return E_INVALIDARG;
    *type = BlockOf(array)->type;
    return S_OK;
}

}  // extern "C"
