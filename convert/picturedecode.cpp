/*
 * Turns a whole picture file held in memory into rows of RGB bytes from the top, whichever of five
 * formats it is in. The entry point at the end looks at the leading bytes and hands the data to
 * one decoder, which checks the size before it allocates pixels, fills the caller's picture and
 * names the format. A failing decoder leaves a reason in why and returns false, and the entry
 * point then empties the picture, so a half-filled one never gets out. PNG, JPEG and GIF go
 * through their libraries, while BMP and PCX are parsed here by hand.
 */
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include "convert/picture.h"

namespace {

// The result is false in every case, so that a decoder can set the reason and fail in one return
// statement.
bool refuse(std::string& why, const std::string& s)
{
    why = s;
    return false;
}

bool sizeok(long w, long h, const char* format, std::string& why)
{
    if (w <= 0 || h <= 0)
        return refuse(why, std::string("a ") + format + " picture of no pixels");
    // The limit is 100 << 20 = 104857600 pixels: 10240x10240 just passes, 10241x10240 is refused.
    if (w > 65535 || h > 65535 || w * h > picturemaxpixels)
        return refuse(why, std::string("a ") + format + " picture of " + std::to_string(w) + "x" +
                               std::to_string(h) + " pixels: too large (100 megapixels at most)");
    return true;
}

uint16_t le16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
// Built from single bytes, so neither the alignment of p nor the machine's byte order matters. The
// top byte is widened first because shifting it as an int could reach the sign bit.
uint32_t le32(const uint8_t* p) { return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24); }

// PNG through libpng's simplified reader: any depth and colour type, alpha
// composed onto black.
bool png(const uint8_t* data, size_t n, rgbpicture& p, std::string& why)
{
    png_image img;
    std::memset(&img, 0, sizeof img);
    // libpng's simplified reader wants the structure zeroed and the version set before the first
    // call, or it rejects the image.
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&img, data, n))
        return refuse(why, std::string("a damaged PNG (") + img.message + ")");
    if (!sizeok(img.width, img.height, "PNG", why)) {
        // Only this way out has to free the image: libpng releases its own state when a read call
        // fails and when the finishing call is done.
        png_image_free(&img);
        return false;
    }
    // Set between the two calls: the first has filled in the file's own format, and the second
    // converts to whatever stands here. PNG_IMAGE_SIZE below depends on it too.
    img.format = PNG_FORMAT_RGB;
    p.w = (int)img.width, p.h = (int)img.height;
    p.rgb.assign(PNG_IMAGE_SIZE(img), 0);
    png_color black = {0, 0, 0};
    if (!png_image_finish_read(&img, &black, p.rgb.data(), 0, nullptr))
        return refuse(why, std::string("a damaged PNG (") + img.message + ")");
    p.format = "PNG";
    return true;
}

// mgr has to stay the first member: libjpeg hands back only a pointer to it, which the two
// handlers cast to the whole structure.
struct jpegerror {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler never returns, and its default one ends the process. The
// message is formatted first, while the decoder's state is still there, then control goes back to
// the setjmp in jpegdecode.
void jpegfail(j_common_ptr c)
{
    jpegerror* e = reinterpret_cast<jpegerror*>(c->err);
    c->err->format_message(c, e->message);
    std::longjmp(e->jump, 1);
}

void jpegwarn(j_common_ptr c, int level)
{
    // A corrupt stream warns (and goes on with grey); it counts as damaged.
    if (level < 0 && c->err->num_warnings++ == 0) {
        // Negative levels are warnings, the others trace messages, which are not counted. Only the
        // first warning writes its text, as later ones tend to follow from it; jpegdecode reads
        // the count at the end.
        jpegerror* e = reinterpret_cast<jpegerror*>(c->err);
        c->err->format_message(c, e->message);
    }
}

// Room for the longest libjpeg message and the words put around it.
constexpr size_t jpegwhy = JMSG_LENGTH_MAX + 64;

// The orientation tag of an Exif block (APP1), 1 to 8; 1 (as stored) when
// there is none. Cameras store pictures as the sensor lay and say here how
// to turn them.
int exiforientation(const uint8_t* p, size_t n)
{
    // 14 bytes are the 6 of the signature and the 8 of the TIFF header after it. Offsets inside
    // the block count from that header, hence the step forward by 6.
    if (n < 14 || std::memcmp(p, "Exif\0\0", 6) != 0)
        return 1;
    p += 6, n -= 6;
    bool big = p[0] == 'M';
    // Both readers give 0 for anything outside the block, so a bad offset finds no tag rather than
    // reading past the end.
    auto u16 = [&](size_t at) { return at + 2 > n ? 0u : big ? (unsigned)(p[at] << 8 | p[at + 1]) : le16(p + at); };
    auto u32 = [&](size_t at) -> uint32_t {
        if (at + 4 > n)
            return 0;
        return big ? (uint32_t)p[at] << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3] : le32(p + at);
    };
    uint32_t ifd = u32(4);
    if (ifd >= n)
        return 1;
    unsigned count = u16(ifd);
    for (unsigned i = 0; i < count; ++i) {
        // A directory is a 2-byte count and then entries of 12 bytes: tag, type, number of values,
        // and the value at byte 8. Type 3 is a 16-bit number, which sits at the start of the value
        // field in either byte order.
        size_t e = ifd + 2 + (size_t)i * 12;
        if (e + 12 > n)
            break;
        if (u16(e) == 0x0112 && u16(e + 2) == 3) {
            unsigned v = u16(e + 8);
            return v >= 1 && v <= 8 ? (int)v : 1;
        }
    }
    return 1;
}

// The picture turned as its orientation says (Exif's numbering).
void orient(rgbpicture& p, int o)
{
    if (o <= 1)
        return;
    int w = p.w, h = p.h;
    // Orientations 5 to 8 exchange the axes. The loop walks the target and looks up the source of
    // each pixel: with o = 6 and a 4x3 picture the result is 3x4, and its top right pixel (2, 0)
    // comes from source (0, 0), a quarter turn clockwise.
    bool swap = o >= 5;
    int nw = swap ? h : w, nh = swap ? w : h;
    std::vector<uint8_t> out(p.rgb.size());
    for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
            int sx, sy;
            switch (o) {
            case 2: sx = w - 1 - x, sy = y; break;
            case 3: sx = w - 1 - x, sy = h - 1 - y; break;
            case 4: sx = x, sy = h - 1 - y; break;
            case 5: sx = y, sy = x; break;
            case 6: sx = y, sy = h - 1 - x; break;
            case 7: sx = w - 1 - y, sy = h - 1 - x; break;
            default: sx = w - 1 - y, sy = x; break;  // 8
            }
            std::memcpy(&out[((size_t)y * nw + x) * 3], &p.rgb[((size_t)sy * w + sx) * 3], 3);
        }
    p.rgb.swap(out);
    p.w = nw, p.h = nh;
}

// What the decoder needs outside the jump's reach: nothing with a destructor
// lives between setjmp and longjmp.
bool jpegdecode(const uint8_t* data, size_t n, uint8_t*& rgb, int& w, int& h, int& orientation, char* why)
{
    jpeg_decompress_struct c;
    jpegerror e;
    c.err = jpeg_std_error(&e.mgr);
    e.mgr.error_exit = jpegfail;
    e.mgr.emit_message = jpegwarn;
    e.message[0] = 0;
    // rgb refers to the caller's variable. A plain local changed after setjmp would have an
    // indeterminate value after the jump, and the free below depends on it. It starts as null so
    // that a failure before the allocation frees nothing.
    rgb = nullptr;
    if (setjmp(e.jump)) {
        std::snprintf(why, jpegwhy, "a damaged JPEG (%s)", e.message);
        jpeg_destroy_decompress(&c);
        std::free(rgb);
        rgb = nullptr;
        return false;
    }
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, data, (unsigned long)n);
    // Must come before the header is read, since libjpeg drops application markers it wasn't told
    // to keep. 0xFFFF covers the longest segment there can be.
    jpeg_save_markers(&c, JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(&c, TRUE);
    orientation = 1;
    // APP1 segments also carry other data than Exif. Those give 1, so the search goes on until a
    // block asks for a turn.
    for (jpeg_saved_marker_ptr m = c.marker_list; m; m = m->next)
        if (m->marker == JPEG_APP0 + 1 && orientation == 1)
            orientation = exiforientation(m->data, m->data_length);
    if (c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK) {
        std::snprintf(why, jpegwhy, "a CMYK JPEG: not supported (save it as RGB)");
        jpeg_destroy_decompress(&c);
        return false;
    }
    w = (int)c.image_width, h = (int)c.image_height;
    // The same limits as sizeok, written out with snprintf because that function works with
    // std::string, which has a destructor.
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || (long)w * h > picturemaxpixels) {
        std::snprintf(why, jpegwhy, "a JPEG picture of %dx%d pixels: too large (100 megapixels at most)", w, h);
        jpeg_destroy_decompress(&c);
        return false;
    }
    // Takes effect only between reading the header and starting the decoder; grey and YCbCr files
    // then come out as three bytes a pixel too.
    c.out_color_space = JCS_RGB;
    jpeg_start_decompress(&c);
    rgb = (uint8_t*)std::malloc((size_t)w * h * 3);
    if (!rgb) {
        std::snprintf(why, jpegwhy, "a JPEG picture of %dx%d pixels: not enough memory", w, h);
        jpeg_destroy_decompress(&c);
        return false;
    }
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = rgb + (size_t)c.output_scanline * w * 3;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    // Read after finishing, which runs on to the end marker and may still warn. A file cut short
    // ends up here as well: the memory source supplies an end marker of its own and warns.
    bool damaged = e.mgr.num_warnings > 0;
    if (damaged)
        std::snprintf(why, jpegwhy, "a damaged JPEG (%s)", e.message);
    jpeg_destroy_decompress(&c);
    if (damaged) {
        std::free(rgb);
        rgb = nullptr;
    }
    return !damaged;
}

bool jpeg(const uint8_t* data, size_t n, rgbpicture& p, std::string& why)
{
    uint8_t* rgb;
    int orientation;
    char message[jpegwhy] = {};
    if (!jpegdecode(data, n, rgb, p.w, p.h, orientation, message))
        return refuse(why, message);
    // On success the malloc'd block belongs to this function, which copies and frees it; on
    // failure jpegdecode has left nothing to free. The copy uses the stored width and height, so
    // orient, which may exchange them, comes after it.
    p.rgb.assign(rgb, rgb + (size_t)p.w * p.h * 3);
    std::free(rgb);
    orient(p, orientation);
    p.format = "JPEG";
    return true;
}

struct gifsource {
    const uint8_t* p;
    size_t left;
};

// Moves the cursor in gifsource along. At the end of the data it returns fewer bytes than asked
// for, which giflib takes as a read error.
int gifread(GifFileType* g, GifByteType* buf, int n)
{
    auto* s = static_cast<gifsource*>(g->UserData);
    size_t k = std::min<size_t>((size_t)n, s->left);
    std::memcpy(buf, s->p, k);
    s->p += k, s->left -= k;
    return (int)k;
}

// giflib's words for an error; it has none for some codes.
std::string gifmessage(int e)
{
    const char* s = GifErrorString(e);
    return s ? s : "error " + std::to_string(e);
}

// GIF through giflib: the first frame on the logical screen, black around it
// and where it is transparent. Record by record, so that nothing past the
// first frame is read or held.
bool gif(const uint8_t* data, size_t n, rgbpicture& p, std::string& why)
{
    gifsource src{data, n};
    int error = 0;
    GifFileType* g = DGifOpen(&src, gifread, &error);
    if (!g)
        return refuse(why, "a damaged GIF (" + gifmessage(error) + ")");
    // Closes the file on every return below. It is declared after src, so it is destroyed first,
    // while the source giflib points to still exists.
    struct closer {
        GifFileType* g;
        ~closer() { DGifCloseFile(g, nullptr); }
    } close{g};
    auto damaged = [&] { return refuse(why, "a damaged GIF (" + gifmessage(g->Error) + ")"); };
    if (!sizeok(g->SWidth, g->SHeight, "GIF", why))
        return false;
    int transparent = NO_TRANSPARENT_COLOR;
    GifRecordType type;
    do {
        if (DGifGetRecordType(g, &type) != GIF_OK)
            return damaged();
        if (type == EXTENSION_RECORD_TYPE) {
            int code;
            GifByteType* ext;
            if (DGifGetExtension(g, &code, &ext) != GIF_OK)
                return damaged();
            GraphicsControlBlock gcb;
            // ext[0] is the block's length and the data starts at ext + 1. Without the
            // transparency flag giflib gives NO_TRANSPARENT_COLOR, so a later control block also
            // cancels an earlier one.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext && DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                transparent = gcb.TransparentColor;
            // The remaining sub-blocks have to be read to the end, or the next record type would
            // be taken from the middle of this extension.
            while (ext)
                if (DGifGetExtensionNext(g, &ext) != GIF_OK)
                    return damaged();
        }
    } while (type != IMAGE_DESC_RECORD_TYPE && type != TERMINATE_RECORD_TYPE);
    if (type == TERMINATE_RECORD_TYPE)
        return refuse(why, "a GIF without a picture");
    if (DGifGetImageDesc(g) != GIF_OK)
        return damaged();
    const GifImageDesc& d = g->Image;
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : g->SColorMap;
    if (!map)
        return refuse(why, "a damaged GIF (no colour table)");
    // The frame has its own size, apart from the logical screen's checked above, and the buffer
    // below is allocated from it.
    if (!sizeok(d.Width, d.Height, "GIF", why))
        return false;
    std::vector<GifPixelType> frame((size_t)d.Width * d.Height);
    // Interlaced rows arrive in four passes. At a height of 10 they are 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9; each is stored at its final place.
    static const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < (d.Interlace ? 4 : 1); ++pass)
        for (int y = d.Interlace ? start[pass] : 0; y < d.Height; y += d.Interlace ? step[pass] : 1)
            if (DGifGetLine(g, &frame[(size_t)y * d.Width], d.Width) != GIF_OK)
                return damaged();
    p.w = g->SWidth, p.h = g->SHeight;
    p.rgb.assign((size_t)p.w * p.h * 3, 0);
    for (int y = 0; y < d.Height; ++y)
        for (int x = 0; x < d.Width; ++x) {
            long sx = (long)d.Left + x, sy = (long)d.Top + y;
            int i = frame[(size_t)y * d.Width + x];
            // Skipped pixels keep the black that p.rgb was filled with: those beyond the screen,
            // the transparent ones and indices the colour table doesn't have.
            if (sx >= p.w || sy >= p.h || i == transparent || i >= map->ColorCount)
                continue;
            uint8_t* o = &p.rgb[((size_t)sy * p.w + sx) * 3];
            o[0] = map->Colors[i].Red, o[1] = map->Colors[i].Green, o[2] = map->Colors[i].Blue;
        }
    p.format = "GIF";
    return true;
}

// BMP: the uncompressed kinds (1, 4, 8 bits with a colour table; 16, 24, 32
// bits, with or without bit fields), bottom-up or top-down.
bool bmp(const uint8_t* data, size_t n, rgbpicture& p, std::string& why)
{
    // 14 bytes of file header and the 12 of the smallest information header.
    if (n < 26)
        return refuse(why, "a truncated BMP");
    uint32_t offset = le32(data + 10), hsize = le32(data + 14);
    long w, h;
    int bpp, compression = 0;
    if (hsize == 12) {
        w = le16(data + 18), h = le16(data + 20), bpp = le16(data + 24);
    } else if (hsize >= 40 && n >= 14 + 40) {
        // Sizes are signed here, and a negative height marks rows stored from the top. The 12-byte
        // header has unsigned 16-bit sizes, so its pictures are always bottom-up.
        w = (int32_t)le32(data + 18), h = (int32_t)le32(data + 22), bpp = le16(data + 28);
        compression = (int)le32(data + 30);
    } else
        return refuse(why, "a damaged BMP (header of " + std::to_string(hsize) + " bytes)");
    bool topdown = h < 0;
    h = h < 0 ? -h : h;
    if (!sizeok(w, h, "BMP", why))
        return false;
    // The layouts without bit fields: 5 bits a channel at 16 bits a pixel, 8 at 32. Red comes
    // first, in the order of the output bytes.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bpp == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == 3 && (bpp == 16 || bpp == 32)) {
        if (n < 14 + 40 + 12)
            return refuse(why, "a truncated BMP");
        for (int i = 0; i < 3; ++i)
            masks[i] = le32(data + 54 + 4 * i);
    } else if (compression == 1 || compression == 2)
        return refuse(why, "a run-length compressed BMP: not supported (save it uncompressed)");
    else if (compression != 0)
        return refuse(why, "a compressed BMP (kind " + std::to_string(compression) + "): not supported");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return refuse(why, "a BMP of " + std::to_string(bpp) + " bits a pixel: not supported");

    // The colour table follows the header: 3 bytes an entry in the old
    // header, 4 in the others.
    uint8_t table[256][3] = {};
    if (bpp <= 8) {
        size_t entry = hsize == 12 ? 3 : 4, at = 14 + hsize;
        // A count of 0 stands for the full table of 2^bpp entries. Entries that would lie past the
        // end of the file are left black, and the bytes are stored blue, green, red.
        uint32_t count = hsize >= 40 ? le32(data + 46) : 0;
        if (count == 0 || count > (1u << bpp))
            count = 1u << bpp;
        for (uint32_t i = 0; i < count && at + entry * (i + 1) <= n; ++i) {
            const uint8_t* e = data + at + entry * i;
            table[i][0] = e[2], table[i][1] = e[1], table[i][2] = e[0];
        }
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words, so
    // 16 bytes for 15 used. The check below divides rather than multiplies, so that a large height
    // can't overflow it.
    size_t stride = (((size_t)w * bpp + 31) / 32) * 4;
    if (offset > n || (n - offset) / stride < (size_t)h)
        return refuse(why, "a truncated BMP");
    // Stretches a field of any width to 0 to 255: mask 0x7C00 gives shift 10 and max 31, so a
    // field of 16 becomes 16 * 255 / 31 = 131. An empty mask has to leave early, as the shift loop
    // would find no bit to stop at.
    auto channel = [](uint32_t v, uint32_t mask) -> uint8_t {
        if (!mask)
            return 0;
        int shift = 0;
        while (!(mask >> shift & 1))
            ++shift;
        uint64_t max = mask >> shift;
        return (uint8_t)((uint64_t)((v & mask) >> shift) * 255 / max);
    };
    p.w = (int)w, p.h = (int)h;
    p.rgb.assign((size_t)w * h * 3, 0);
    for (long y = 0; y < h; ++y) {
        const uint8_t* row = data + offset + stride * (size_t)(topdown ? y : h - 1 - y);
        uint8_t* o = &p.rgb[(size_t)y * w * 3];
        for (long x = 0; x < w; ++x, o += 3) {
            if (bpp <= 8) {
                int bit = (int)(x * bpp);
                // The leftmost pixel is in the highest bits. At 4 bits, x = 2 starts at bit 8 and
                // takes byte 1 shifted by 4, x = 3 starts at bit 12 and takes the same byte
                // unshifted.
                int i = row[bit / 8] >> (8 - bpp - bit % 8) & ((1 << bpp) - 1);
                std::memcpy(o, table[i], 3);
            } else if (bpp == 24) {
                const uint8_t* s = row + x * 3;
                o[0] = s[2], o[1] = s[1], o[2] = s[0];
            } else {
                uint32_t v = bpp == 16 ? le16(row + x * 2) : le32(row + x * 4);
                for (int c = 0; c < 3; ++c)
                    o[c] = channel(v, masks[c]);
            }
        }
    }
    p.format = "BMP";
    return true;
}

// PCX of any size: 256 colours (one plane of 8 bits, the palette at the
// end) or true colour (three planes of 8 bits).
bool pcx(const uint8_t* data, size_t n, rgbpicture& p, std::string& why)
{
    if (n < 128)
        return refuse(why, "a truncated PCX");
    int bits = data[3], planes = data[65];
    // The corners are inclusive: 0 to 319 is 320 pixels. Corners in the wrong order give zero or
    // less, which sizeok refuses.
    long w = (long)le16(data + 8) - le16(data + 4) + 1, h = (long)le16(data + 10) - le16(data + 6) + 1;
    size_t line = le16(data + 66);
    if (data[2] != 1)
        return refuse(why, "a PCX without run-length codes: not supported");
    if (bits != 8 || (planes != 1 && planes != 3))
        return refuse(why, "a PCX of " + std::to_string(planes) + " plane" + (planes == 1 ? "" : "s") + " of " +
                               std::to_string(bits) + " bits: not supported (256 colours or 24-bit only)");
    if (!sizeok(w, h, "PCX", why))
        return false;
    // line is the bytes of one plane in a row. It may exceed the width by padding, which is
    // decoded but not shown.
    if (line < (size_t)w)
        return refuse(why, "a damaged PCX (rows of " + std::to_string(line) + " bytes for " + std::to_string(w) +
                               " pixels)");
    size_t end = n;
    if (planes == 1) {
        // The palette is a marker byte of 12 and 256 RGB triples, 769 bytes in all. Moving end in
        // front of it keeps the run decoder from taking palette bytes for pixels.
        if (n < 128 + 769 || data[n - 769] != 12)
            return refuse(why, "a damaged PCX (no 256-colour palette at its end)");
        end = n - 769;
    }
    // One row holds planes x line bytes; runs may cross planes.
    size_t rowbytes = line * planes;
    std::vector<uint8_t> row(rowbytes);
    p.w = (int)w, p.h = (int)h;
    p.rgb.assign((size_t)w * h * 3, 0);
    const uint8_t* pal = data + n - 768;
    size_t at = 128;
    for (long y = 0; y < h; ++y) {
        for (size_t k = 0; k < rowbytes;) {
            if (at >= end)
                return refuse(why, "a truncated PCX (its pixels end in row " + std::to_string(y) + ")");
            uint8_t b = data[at++], count = 1;
            if (b >= 192) {
                if (at >= end)
                    return refuse(why, "a truncated PCX (its pixels end in row " + std::to_string(y) + ")");
                // A byte from 192 up is a run of its low 6 bits, with the value in the next byte:
                // 0xC5 0x07 is five sevens. A run longer than the row is cut there; the rest isn't
                // carried into the next row.
                count = b - 192;
                b = data[at++];
            }
            for (; count > 0 && k < rowbytes; --count)
                row[k++] = b;
        }
        uint8_t* o = &p.rgb[(size_t)y * w * 3];
        for (long x = 0; x < w; ++x, o += 3)
            if (planes == 1)
                std::memcpy(o, pal + row[x] * 3, 3);
            else
                o[0] = row[x], o[1] = row[line + x], o[2] = row[2 * line + x];
    }
    p.format = "PCX";
    return true;
}

}  // namespace

bool picture_decode(const uint8_t* d, size_t n, rgbpicture& p, std::string& why)
{
    p = rgbpicture{};
    bool ok;
    // Each length test comes before the bytes it protects. PCX has the weakest signature and is
    // tried last; it lets encoding 0 through so that pcx can name that as the reason.
    if (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0)
        ok = png(d, n, p, why);
    else if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        ok = jpeg(d, n, p, why);
    else if (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0))
        ok = gif(d, n, p, why);
    else if (n >= 2 && d[0] == 'B' && d[1] == 'M')
        ok = bmp(d, n, p, why);
    else if (n >= 4 && d[0] == 10 && d[1] <= 5 && d[2] <= 1)
        ok = pcx(d, n, p, why);
    else
        return refuse(why, n == 0 ? "an empty file" : "not a picture that qz reads (PNG, JPEG, GIF, BMP, PCX)");
    // Decoders set the size, and some of them pixels, before they can still fail, so the picture
    // is emptied again.
    if (!ok)
        p = rgbpicture{};
    return ok;
}
