/*
 * Turns a picture's RGBA pixels into a PNG held in a byte vector. encodePng owns the libpng
 * structs and the vector, and writeImage makes the calls that can fail, so an error jump lands
 * there and comes back as false. The exception is thrown only after the structs are freed.
 */
#include "cabinetgen/PngWriter.h"

#include <png.h>

#include <csetjmp>
#include <stdexcept>

namespace cabinetgen
{
namespace
{
    void appendToVector (png_structp png, png_bytep data, png_size_t length)
    {
        auto* out = static_cast<std::vector<uint8_t>*> (png_get_io_ptr (png));
        out->insert (out->end(), data, data + length);
    }

    void flushNothing (png_structp) {}

    void ignoreWarning (png_structp, png_const_charp) {}

    // libpng reports errors by jumping back to its jump buffer; nothing with
    // a destructor lives in this frame.
    bool writeImage (png_structp png, png_infop info, const Picture& picture, std::vector<uint8_t>* out)
    {
        if (setjmp (png_jmpbuf (png)))
            return false;
        png_set_write_fn (png, out, appendToVector, flushNothing);
        png_set_compression_level (png, 9);
        png_set_IHDR (png, info, (png_uint_32)picture.iWidth, (png_uint_32)picture.iHeight, 8, PNG_COLOR_TYPE_RGBA,
                      PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info (png, info);
        // Rows lie end to end at four bytes a pixel: at width 341, row 2 starts at byte 2 * 341 *
        // 4 = 2728.
        for (int y = 0; y < picture.iHeight; ++y)
            png_write_row (png, picture.rgba.data() + (size_t)y * (size_t)picture.iWidth * 4);
        png_write_end (png, nullptr);
        return true;
    }
} // namespace

std::vector<uint8_t> encodePng (const Picture& picture)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct (png) : nullptr;
    const bool bWritten = info != nullptr && writeImage (png, info, picture, &out);
    // libpng accepts null structs here, so this also serves when creating either one failed.
    png_destroy_write_struct (&png, &info);
    if (!bWritten)
        throw std::runtime_error ("PNG encoding failed");
    return out;
}
} // namespace cabinetgen
