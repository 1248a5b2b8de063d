#include "stage/render/PngDecode.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>

#include "stage/render/PictureHeader.h"

namespace stage {

namespace {

struct Reader {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    std::string error;  // libpng's error
    std::vector<uint8_t>* pixels = nullptr;
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;
};

void onError(png_structp png, png_const_charp message) {
    auto* r = static_cast<Reader*>(png_get_error_ptr(png));
    if (r->error.empty()) r->error = message ? message : "unknown error";
    png_longjmp(png, 1);
}

// A warning is about something libpng can read past (an unknown chunk's CRC, a gamma out of
// range): the picture is still good, and nothing is said.
void onWarning(png_structp, png_const_charp) {}

void onRead(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<Reader*>(png_get_io_ptr(png));
    if (n > r->size - r->at) png_error(png, "the file ends early");
    std::copy(r->data + r->at, r->data + r->at + n, out);
    r->at += n;
}

// The decode proper. Everything it changes lives in the reader (outside this frame), so a
// longjmp back from libpng's error leaves nothing indeterminate.
bool readImage(png_structp png, png_infop info, Reader& r) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, PictureLimits::kMaxSide, PictureLimits::kMaxSide);
    png_set_read_fn(png, &r, onRead);
    png_read_info(png, info);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    if ((long long)r.width * r.height > PictureLimits::kMaxPixels) png_error(png, "too many pixels");
    const int type = png_get_color_type(png, info);
    png_set_strip_16(png);
    png_set_packing(png);
    if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (type == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);  // where there is no alpha yet
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(r.width) * 4) png_error(png, "unexpected pixel layout");
    r.pixels->assign(size_t(r.width) * r.height * 4, 0);
    r.rows.resize(r.height);
    for (png_uint_32 y = 0; y < r.height; ++y) r.rows[y] = r.pixels->data() + size_t(y) * r.width * 4;
    // The chunks after the pixels are not read: a file cut short after its last row is whole.
    png_read_image(png, r.rows.data());
    return true;
}

}  // namespace

bool decodePng(const unsigned char* data, size_t size, int& width, int& height, std::vector<uint8_t>& rgba,
               std::string& error) {
    width = height = 0;
    rgba.clear();
    error.clear();
    Reader reader;
    reader.data = data;
    reader.size = size;
    reader.pixels = &rgba;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool ok = info && readImage(png, info, reader);
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (!ok) {
        rgba.clear();
        error = reader.error.empty() ? "libpng could not start" : reader.error;
        return false;
    }
    width = int(reader.width);
    height = int(reader.height);
    return true;
}

}  // namespace stage
