// The PNG file of an image device context, written through libpng.
#include "gdi_objects.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace gdiimage {

// Writes the pixels of a device context as an 8-bit RGB PNG, row by row, and returns true only
// when libpng finished and the file closed without error; otherwise the partial file is removed.
bool WriteImagePng(HDC handle, const char* path)
{
    gdiimpl::DeviceContext* dc = gdiimpl::ContextOf(handle);
    if (!dc || !path)
        return false;
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool written = false;
    // Built before setjmp, so that a libpng error jumping back there does not skip the vector's
    // destructor. Such a jump lands past the writing block with written still false.
    std::vector<png_byte> row(static_cast<size_t>(dc->width) * 3);
    if (info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(dc->width), static_cast<png_uint_32>(dc->height), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < dc->height; ++y) {
            const uint32_t* source = &dc->pixels[static_cast<size_t>(y) * dc->width];
            for (int x = 0; x < dc->width; ++x) {
                row[3 * x] = static_cast<png_byte>(GetRValue(source[x]));
                row[3 * x + 1] = static_cast<png_byte>(GetGValue(source[x]));
                row[3 * x + 2] = static_cast<png_byte>(GetBValue(source[x]));
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        written = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // Closing flushes buffered data, so a full disk may show up only here.
    if (std::fclose(file) != 0)
        written = false;
    if (!written)
        std::remove(path);
    return written;
}

}  // namespace gdiimage
