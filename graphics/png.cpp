/*
 * Writes one 320x200 paletted frame through libpng. The write call owns the file and the libpng
 * structs, and a libpng error jumps back into it through onerror, which first stores the message
 * in the caller's string. Success and failure meet in one cleanup path that closes everything.
 */
#include "graphics/png.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace {

void onerror(png_structp p, png_const_charp msg)
{
    auto* why = static_cast<std::string*>(png_get_error_ptr(p));
    *why = msg;
    // libpng requires that an error handler never return.
    std::longjmp(png_jmpbuf(p), 1);
}

void onwarning(png_structp, png_const_charp) {}

}  // namespace

bool png_writeframe(const std::string& path, const uint8_t* pixels, const uint8_t* dac, std::string& why)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        why = std::strerror(errno);
        return false;
    }
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, onerror, onwarning);
    png_infop info = p ? png_create_info_struct(p) : nullptr;
    if (!info) {
        png_destroy_write_struct(&p, nullptr);
        std::fclose(f);
        why = "out of memory";
        return false;
    }
    png_color palette[256];
    // Integer scaling keeps both ends exact: 0 stays 0, 63 becomes 255, and 32 becomes 8160 / 63 =
    // 129.
    for (int i = 0; i < 256; ++i)
        palette[i] = {(png_byte)(dac[3 * i] * 255 / 63), (png_byte)(dac[3 * i + 1] * 255 / 63),
                      (png_byte)(dac[3 * i + 2] * 255 / 63)};
    // Volatile, so that its value can be relied on after a longjmp.
    volatile bool ok = false;
    if (!setjmp(png_jmpbuf(p))) {
        png_init_io(p, f);
        png_set_IHDR(p, info, 320, 200, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(p, info, palette, 256);
        png_write_info(p, info);
        for (int y = 0; y < 200; ++y)
            png_write_row(p, pixels + y * 320);
        png_write_end(p, info);
        ok = true;
    }
    png_destroy_write_struct(&p, &info);
    // Buffered data may fail only here; an earlier libpng message is kept.
    if (std::fclose(f) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(path.c_str());
    return ok;
}
