// The view device: the host's object that lends the text editor and the layout the device
// context of an edit view and the two view matrices.  Slots in order after the IUnknown three:
//   3 GetDeviceContext(out HDC)      the device context to draw into and measure with;
//   4 ReleaseDeviceContext()         gives back the device context of slot 3;
//   5 GetModelScale(out double)      model units per device unit (the layout derives the same
//                                    value from the device-to-model matrix and never calls it);
//   6 GetViewMatrices(out model-to-device, out device-to-model), either may be null.
// The matrices map positions (z = 0) as vectorbase's tagG4x4 does (D * p).
#pragma once

#include "char_run.h"
#include "gdiapi.h"
#include "vectorbase.h"

namespace richtext {

// IID_IViewDevice.
const InterfaceId& ViewDeviceInterfaceId();

struct IViewDevice : public IRunObject {
    virtual RICHTEXT_COM_METHOD(ComResult) GetDeviceContext(HDC* dc) = 0;
    virtual RICHTEXT_COM_METHOD(ComResult) ReleaseDeviceContext() = 0;
    virtual RICHTEXT_COM_METHOD(ComResult) GetModelScale(double* modelPerDevice) = 0;
    virtual RICHTEXT_COM_METHOD(ComResult) GetViewMatrices(tagG4x4* modelToDevice, tagG4x4* deviceToModel) = 0;

protected:
    ~IViewDevice() = default;
};

// A view device drawing into an image device context of its own: model position (x, y) lands
// on device pixel ((x - left) * pixelsPerUnit, (top - y) * pixelsPerUnit), y growing
// downwards as on a screen.  For rendering text boxes off-screen (previews, tests).  Made with
// Create (null when the image cannot be made), a COM object starting with one reference that
// Release drops; the image lives as long as the object.
class ImageViewDevice final : public IViewDevice {
public:
    static ImageViewDevice* Create(int width, int height, double left, double top, double pixelsPerUnit);

    RICHTEXT_COM_METHOD(ComResult) QueryInterface(const InterfaceId& iid, void** object) override;
    RICHTEXT_COM_METHOD(ComCount) AddRef() override;
    RICHTEXT_COM_METHOD(ComCount) Release() override;
    RICHTEXT_COM_METHOD(ComResult) GetDeviceContext(HDC* dc) override;
    RICHTEXT_COM_METHOD(ComResult) ReleaseDeviceContext() override;
    RICHTEXT_COM_METHOD(ComResult) GetModelScale(double* modelPerDevice) override;
    RICHTEXT_COM_METHOD(ComResult) GetViewMatrices(tagG4x4* modelToDevice, tagG4x4* deviceToModel) override;

    // The image, for reading pixels and writing it out.
    HDC Image() const { return dc_; }
    // Device contexts handed out by slot 3 and not yet given back by slot 4.
    int LentContexts() const { return lent_; }

private:
    ImageViewDevice() = default;
    ~ImageViewDevice();

    ComCount references_ = 1;
    HDC dc_ = nullptr;
    int lent_ = 0;
    tagG4x4 modelToDevice_{};
    tagG4x4 deviceToModel_{};
    double modelPerDevice_ = 1.0;
};

}  // namespace richtext
