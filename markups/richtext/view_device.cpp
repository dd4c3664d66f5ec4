// The view device interface id and the image-backed view device.
#include "view_device.h"

#include "text_enumerators.h"

#include <new>

namespace richtext {

// The id is a function-local static, so the returned reference stays valid for the life of the
// program and can be kept.
const InterfaceId& ViewDeviceInterfaceId()
{
    static const InterfaceId kViewDevice = {
        0x6C1F0A52, 0x3D2B, 0x4E61, {0x9A, 0x47, 0x1B, 0x52, 0xC8, 0x0E, 0x73, 0xD4}};
    return kViewDevice;
}

ImageViewDevice* ImageViewDevice::Create(int width, int height, double left, double top, double pixelsPerUnit)
{
    // Written as a negated comparison so that NaN is refused along with zero and negative scales,
    // before the divisions below and before there is an image to free.
    if (!(pixelsPerUnit > 0.0))
        return nullptr;
    HDC dc = gdiimage::CreateImageDC(width, height);
    if (!dc)
        return nullptr;
    ImageViewDevice* device = new (std::nothrow) ImageViewDevice();
    if (!device) {
        // The object does not hold the device context yet, so its destructor cannot free it and it
        // is deleted by hand here.
        gdiimage::DeleteImageDC(dc);
        return nullptr;
    }
    device->dc_ = dc;
    device->modelPerDevice_ = 1.0 / pixelsPerUnit;
    // Columns act on positions: d[4c + r] is row r, column c; the translation is d12..d14.
    double* m = device->modelToDevice_.d;
    m[0] = pixelsPerUnit;
    // The sign flip turns model y, growing upwards, into device y, growing downwards. With left
    // 10, top 20 and 4 pixels per unit, model (12, 15) gives x = 12 * 4 - 40 = 8 and y = -15 * 4 +
    // 80 = 20. The inverse below leads back: 8 / 4 + 10 = 12 and -20 / 4 + 20 = 15.
    m[5] = -pixelsPerUnit;
    m[10] = 1.0;
    m[12] = -left * pixelsPerUnit;
    m[13] = top * pixelsPerUnit;
    m[15] = 1.0;
    double* i = device->deviceToModel_.d;
    i[0] = 1.0 / pixelsPerUnit;
    i[5] = -1.0 / pixelsPerUnit;
    i[10] = 1.0;
    i[12] = left;
    i[13] = top;
    i[15] = 1.0;
    return device;
}

ImageViewDevice::~ImageViewDevice()
{
    gdiimage::DeleteImageDC(dc_);
}

RICHTEXT_COM_METHOD(ComResult) ImageViewDevice::QueryInterface(const InterfaceId& iid, void** object)
{
    if (!object)
        return ENUM_POINTER;
    if (SameInterfaceId(iid, UnknownInterfaceId()) || SameInterfaceId(iid, ViewDeviceInterfaceId())) {
        *object = static_cast<IViewDevice*>(this);
        AddRef();
        return ENUM_OK;
    }
    *object = nullptr;
    return ENUM_NO_INTERFACE;
}

RICHTEXT_COM_METHOD(ComCount) ImageViewDevice::AddRef()
{
    return ++references_;
}

RICHTEXT_COM_METHOD(ComCount) ImageViewDevice::Release()
{
    // The count is copied first because the member no longer exists once the object has deleted
    // itself.
    const ComCount left = --references_;
    if (left == 0)
        delete this;
    return left;
}

RICHTEXT_COM_METHOD(ComResult) ImageViewDevice::GetDeviceContext(HDC* dc)
{
    if (!dc)
        return ENUM_POINTER;
    *dc = dc_;
    // Each call lends the same handle and only the count grows, so every successful call needs its
    // own ReleaseDeviceContext.
    ++lent_;
    return ENUM_OK;
}

RICHTEXT_COM_METHOD(ComResult) ImageViewDevice::ReleaseDeviceContext()
{
    // A return without a matching loan is refused, which keeps the count from going below zero.
    if (lent_ == 0)
        return ENUM_FAIL;
    --lent_;
    return ENUM_OK;
}

RICHTEXT_COM_METHOD(ComResult) ImageViewDevice::GetModelScale(double* modelPerDevice)
{
    if (!modelPerDevice)
        return ENUM_POINTER;
    *modelPerDevice = modelPerDevice_;
    return ENUM_OK;
}

RICHTEXT_COM_METHOD(ComResult) ImageViewDevice::GetViewMatrices(tagG4x4* modelToDevice, tagG4x4* deviceToModel)
{
    if (modelToDevice)
        *modelToDevice = modelToDevice_;
    if (deviceToModel)
        *deviceToModel = deviceToModel_;
    return ENUM_OK;
}

}  // namespace richtext
