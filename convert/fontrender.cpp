/*
 * Draws the characters 32 to 126 of a font file into one or two 320x200 pictures with a palette
 * and a coordinate table. font_render unpacks a gzip file, then chooses psf or freetype by the
 * first bytes. Both readers fill a face with glyphs placed around a common pen position and
 * baseline. From these font_render works out one cell size for all characters, colours every cell,
 * reduces all cells together to one palette and lays them out. On failure why has the reason and
 * out may be only partly filled.
 */
#include "convert/fontrender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_FONT_FORMATS_H
#include <zlib.h>

#include "convert/quantise.h"
#include "fonteditor/crdtable.h"
#include "graphics/pcx.h"

namespace {

// One character's coverage (0 to 255), placed by its pen position: left of
// the pen and above the baseline.
struct glyph {
    // top counts from the baseline up to the first row of the box, so h - top rows lie below the
    // baseline. All measures are in pixels after any scaling.
    int left = 0, top = 0, w = 0, h = 0, advance = 0;
    // Tells a blank glyph, as a space usually is, from one that the font lacks: both can have an
    // empty box.
    bool present = false;
    std::vector<uint8_t> cover;
};

// What either reader hands to font_render: g[k] is the character 32 + k.
struct face {
    glyph g[crdentries];
    int ascent = 0, descent = 0;  // beyond the glyphs' own boxes: the font's line
    // How many times a bitmap font was enlarged; outlines keep 1. The glyphs and the line are
    // already multiplied by it.
    int scale = 1;
    std::string kind, family;
};

// Returns false so that a caller can give the reason and fail in one statement.
bool refuse(std::string& why, const std::string& s)
{
    why = s;
    return false;
}

// The last byte is widened before its shift, as 0x80 or more moved up by 24 does not fit an int.
// The caller makes sure that four bytes are there.
uint32_t le32(const uint8_t* p) { return (uint32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24); }

// A whole multiple of a bitmap font's height that comes nearest size.
int multiple(int size, int height) { return std::max(1, (int)std::lround((double)size / height)); }

// A bitmap of one bit a pixel (rows of stride bytes), grown by scale.
glyph bitsglyph(const uint8_t* bits, int w, int h, size_t stride, int scale)
{
    glyph g;
    g.w = w * scale, g.h = h * scale, g.present = true;
    g.cover.assign((size_t)g.w * g.h, 0);
    for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
            // Dividing repeats each source pixel scale times both ways: at scale 3 the columns 0
            // to 2 all read source column 0.
            int sx = x / scale, sy = y / scale;
            // The leftmost pixel is the highest bit of its byte: column 9 is bit 0x40 of byte 1.
            if (bits[(size_t)sy * stride + sx / 8] & (0x80 >> sx % 8))
                g.cover[(size_t)y * g.w + x] = 255;
        }
    return g;
}

// PSF 1 and 2, the console fonts: glyphs of one bit a pixel, found for each
// character through the font's Unicode table where it has one.
bool psf(const uint8_t* d, size_t n, int size, face& f, std::string& why)
{
    uint32_t count, height, width, glyphsat, charsize;
    size_t tableat = 0;
    // font_render has compared the signature already, so the first byte is enough to tell the two
    // versions apart.
    bool table, two = d[0] == 0x72;
    if (!two) {
        if (n < 4)
            return refuse(why, "a truncated PSF font");
        // In version 1 a glyph is always 8 pixels wide, one byte a row, so its height is also its
        // size in bytes.
        count = d[2] & 1 ? 512 : 256, height = d[3], width = 8, glyphsat = 4, charsize = height;
        table = d[2] & 6;
    } else {
        if (n < 32)
            return refuse(why, "a truncated PSF font");
        glyphsat = le32(d + 8), table = le32(d + 12) & 1, count = le32(d + 16);
        charsize = le32(d + 20), height = le32(d + 24), width = le32(d + 28);
    }
    // The limits come before the product, which they keep small, and they rule out a charsize of 0
    // for the division below.
    if (height < 1 || height > 255 || width < 1 || width > 255 || count < 1 || count > 65536 ||
        charsize != height * ((width + 7) / 8))
        return refuse(why, "a damaged PSF font (glyphs of " + std::to_string(width) + "x" + std::to_string(height) +
                               ", " + std::to_string(count) + " of them)");
    // glyphsat is compared first because n - glyphsat is unsigned and would wrap. Dividing the
    // space left avoids a product that could overflow.
    if (glyphsat > n || (n - glyphsat) / charsize < count)
        return refuse(why, "a truncated PSF font");
    tableat = glyphsat + (size_t)count * charsize;
    f.kind = two ? "PSF 2" : "PSF 1";
    // Size 24 with a height of 16 is 1.5, which rounds to 2; a size far below the height still
    // gives 1.
    f.scale = multiple(size, (int)height);

    // Which glyph shows each character 32 to 126.
    long index[crdentries];
    // Without a table the glyph's number is the character's code. With one, -1 marks what has not
    // been found yet.
    for (int k = 0; k < crdentries; ++k)
        index[k] = table ? -1 : (32 + k < (int)count ? 32 + k : -1);
    if (table) {
        // The table has one list for each glyph in glyph order, so at runs on through all lists
        // while gl counts their end marks.
        size_t at = tableat;
        for (uint32_t gl = 0; gl < count && at < n; ++gl) {
            // What follows a sequence mark stands for combinations of characters, not single ones,
            // and is passed over up to the end of this glyph's list.
            bool sequence = false;
            while (at < n) {
                uint32_t u;
                if (!two) {
                    if (at + 2 > n)
                        break;
                    u = (uint32_t)(d[at] | d[at + 1] << 8), at += 2;
                    if (u == 0xFFFF)
                        break;
                    if (u == 0xFFFE) {
                        sequence = true;
                        continue;
                    }
                } else {
                    uint8_t b = d[at++];
                    if (b == 0xFF)
                        break;
                    if (b == 0xFE) {
                        sequence = true;
                        continue;
                    }
                    u = b;  // the characters 32 to 126 are single bytes of UTF-8
                    // Bytes of longer UTF-8 characters get a value that cannot pass the range test
                    // below.
                    if (b >= 0x80)
                        u = 0xFFFFFFFF;
                }
                // The first glyph that claims a character keeps it.
                if (!sequence && u >= 32 && u <= 126 && index[u - 32] < 0)
                    index[u - 32] = gl;
            }
        }
    }
    for (int k = 0; k < crdentries; ++k)
        if (index[k] >= 0) {
            f.g[k] = bitsglyph(d + glyphsat + (size_t)index[k] * charsize, (int)width, (int)height,
                               (width + 7) / 8, f.scale);
            // The format names no baseline, so the whole box stands on it and descent stays 0.
            f.g[k].top = f.g[k].h, f.g[k].advance = f.g[k].w;
        }
    f.ascent = (int)height * f.scale;
    return true;
}

// Everything FreeType reads: outlines rendered at size pixels to the em with
// their anti-aliasing, bitmap fonts at their nearest strike, grown by a whole
// multiple.
bool freetype(const uint8_t* d, size_t n, int size, face& f, std::string& why)
{
    FT_Library lib;
    if (FT_Init_FreeType(&lib))
        return refuse(why, "FreeType would not start");
    // Frees the library on every way out, and with it the face opened from it, so no return below
    // has to do so.
    struct done {
        FT_Library lib;
        ~done() { FT_Done_FreeType(lib); }
    } end{lib};
    FT_Face ft;
    // FreeType reads from d for as long as the face lives and does not copy it, so the buffer has
    // to outlast this function's work.
    FT_Error e = FT_New_Memory_Face(lib, d, (FT_Long)n, 0, &ft);
    if (e) {
        const char* what = FT_Error_String(e);
        return refuse(why, "a damaged font (" + (what ? std::string(what) : "FreeType error " + std::to_string(e)) + ")");
    }
    f.kind = FT_Get_Font_Format(ft) ? FT_Get_Font_Format(ft) : "font";
    f.family = ft->family_name ? ft->family_name : "";
    if (ft->style_name && std::strcmp(ft->style_name, "Regular") != 0 && std::strcmp(ft->style_name, "Book") != 0)
        f.family += std::string(f.family.empty() ? "" : " ") + ft->style_name;
    bool scalable = FT_IS_SCALABLE(ft);
    if (scalable)
        e = FT_Set_Pixel_Sizes(ft, 0, (FT_UInt)size);
    else if (ft->num_fixed_sizes > 0) {
        int best = 0;
        for (int i = 1; i < ft->num_fixed_sizes; ++i) {
            int h = ft->available_sizes[i].height, b = ft->available_sizes[best].height;
            // Takes the largest strike that is not above size, or the smallest if all are above.
            // Of 20, 12 and 16 for size 14 it takes 12.
            if ((h <= size && (h > b || b > size)) || (b > size && h < b))
                best = i;
        }
        e = FT_Select_Size(ft, best);
        // The height is raised to at least 1, because multiple divides by it.
        f.scale = multiple(size, std::max<int>(1, ft->available_sizes[best].height));
    } else
        e = 1;
    if (e)
        return refuse(why, "a font without a size that FreeType can draw");
    FT_Select_Charmap(ft, FT_ENCODING_UNICODE);  // where it has one; else the font's own
    int s = f.scale;
    for (int k = 0; k < crdentries; ++k) {
        FT_UInt index = FT_Get_Char_Index(ft, (FT_ULong)(32 + k));
        // Index 0 is the font's sign for a missing character. Such a character, or one that fails
        // to load, stays not present and does not fail the font.
        if (index == 0 || FT_Load_Glyph(ft, index, FT_LOAD_RENDER | (scalable ? 0 : FT_LOAD_TARGET_MONO)))
            continue;
        FT_GlyphSlot slot = ft->glyph;
        const FT_Bitmap& b = slot->bitmap;
        // Other pixel modes, such as colour, are skipped. An empty bitmap passes whatever its
        // mode, so that a space keeps its advance.
        if (b.pixel_mode != FT_PIXEL_MODE_GRAY && b.pixel_mode != FT_PIXEL_MODE_MONO && b.width > 0)
            continue;
        if (b.width > 1024 || b.rows > 1024)
            return refuse(why, "a glyph of " + std::to_string(b.width) + "x" + std::to_string(b.rows) +
                                   " pixels: far larger than a cell holds");
        glyph& g = f.g[k];
        g.present = true;
        g.w = (int)b.width * s, g.h = (int)b.rows * s;
        g.left = slot->bitmap_left * s, g.top = slot->bitmap_top * s;
        // The advance is in 64ths of a pixel and is rounded to the nearest: 610 gives 642 >> 6 =
        // 10.
        g.advance = (int)((slot->advance.x + 32) >> 6) * s;
        g.cover.assign((size_t)g.w * g.h, 0);
        for (int y = 0; y < g.h; ++y) {
            const uint8_t* row = b.buffer + (ptrdiff_t)(y / s) * b.pitch;
            for (int x = 0; x < g.w; ++x) {
                int sx = x / s;
                // Grey levels are stretched to 0 to 255; with the usual 256 levels the value stays
                // as it is.
                g.cover[(size_t)y * g.w + x] = b.pixel_mode == FT_PIXEL_MODE_MONO
                                                   ? (row[sx / 8] & (0x80 >> sx % 8) ? 255 : 0)
                                                   : (uint8_t)std::min<unsigned>(255, row[sx] * 255u /
                                                                                          std::max(1, b.num_grays - 1));
            }
        }
    }
    // Both are rounded up, so the line is never cut: 641 64ths give 11 pixels. The descender is
    // negative below the baseline, hence the sign.
    f.ascent = (int)((ft->size->metrics.ascender + 63) >> 6) * s;
    f.descent = (int)((-ft->size->metrics.descender + 63) >> 6) * s;
    return true;
}

}  // namespace

bool font_gunzip(const uint8_t* data, size_t n, std::vector<uint8_t>& out, size_t limit)
{
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and check its trailer.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return false;
    out.clear();
    z.next_in = const_cast<Bytef*>(data);
    // avail_in is narrower than size_t on common platforms, so the length is capped before the
    // cast.
    z.avail_in = (uInt)std::min<size_t>(n, 1u << 30);
    uint8_t buf[16384];
    int r;
    // Input that ends early makes inflate return something other than Z_OK, which ends the loop.
    // The limit is tested after each buffer, so out passes it by 16384 bytes at most.
    do {
        z.next_out = buf;
        z.avail_out = sizeof buf;
        r = inflate(&z, Z_NO_FLUSH);
        out.insert(out.end(), buf, buf + (sizeof buf - z.avail_out));
    } while (r == Z_OK && out.size() <= limit);
    inflateEnd(&z);
    // Only a stream that reached its end counts; a truncated one is refused though out has data.
    return r == Z_STREAM_END && out.size() <= limit;
}

bool font_render(const uint8_t* data, size_t n, int size, const fontstyle& style, fontsheet& out, std::string& why)
{
    out = fontsheet{};
    std::vector<uint8_t> unpacked;
    if (n >= 2 && data[0] == 0x1F && data[1] == 0x8B) {
        if (!font_gunzip(data, n, unpacked, 64u << 20))
            return refuse(why, "a damaged gzip file");
        // From here data points into unpacked, which therefore has to live until the glyphs are
        // read.
        data = unpacked.data(), n = unpacked.size();
    }
    // The signatures of the kinds FreeType reads: what has none is no font.
    static const char* const signatures[] = {"\x00\x01\x00\x00", "true", "typ1", "OTTO", "ttcf", "wOFF", "wOF2",
                                             ("\x01" "fcp"), "STARTFONT", "%!", "\x80\x01"};
    bool known = false;
    for (const char* sig : signatures) {
        // Measured from the second byte, because the first signature begins with a zero that would
        // end strlen at once.
        size_t len = std::strlen(sig + 1) + 1;
        known = known || (n >= len && std::memcmp(data, sig, len) == 0);
    }
    face f;
    bool psf1 = n >= 2 && data[0] == 0x36 && data[1] == 0x04;
    bool psf2 = n >= 4 && std::memcmp(data, "\x72\xb5\x4a\x86", 4) == 0;
    if (!psf1 && !psf2 && !known)
        return refuse(why, n == 0 ? "an empty file" : "not a font that qz reads (TrueType, OpenType, PCF, BDF, PSF)");
    if (!(psf1 || psf2 ? psf(data, n, size, f, why) : freetype(data, n, size, f, why)))
        return false;

    // Starts at 1: a space alone does not make a usable font.
    if (std::none_of(f.g + 1, f.g + crdentries, [](const glyph& g) { return g.present; }))
        return refuse(why, "the font has a glyph for none of the characters 33 to 126");

    // The cell: every glyph's box and the font's line, from the same pen
    // position and baseline in each, and room for the outline and shadow.
    int minleft = 0, maxright = 1, ascent = f.ascent, descent = f.descent;
    for (auto& g : f.g) {
        if (!g.present)
            continue;
        // minleft never rises above 0, so the pen position always lies within the cell and glyphs
        // reaching left of it widen the cell.
        minleft = std::min(minleft, g.left);
        maxright = std::max({maxright, g.advance, g.left + g.w});
        if (g.w > 0 && g.h > 0)
            ascent = std::max(ascent, g.top), descent = std::max(descent, g.h - g.top);
    }
    // Keeps ascent + descent at 1 or more, so that the cell has at least one row.
    ascent = std::max(ascent, 1 - descent);
    // Both grow with the size: 48 gives an outline of 2 pixels and a shadow of 3.
    int r = style.outline ? std::max(1, size / 24) : 0, sh = style.shadow ? std::max(1, size / 16) : 0;
    // The outline needs room on both sides, the shadow only to the right and below.
    int w = maxright - minleft + 2 * r + sh, h = ascent + descent + 2 * r + sh;
    if (w > 255 || h > 200)
        return refuse(why, "cells of " + std::to_string(w) + "x" + std::to_string(h) +
                               " pixels at this size: at most 255x200 (a smaller size fits)");
    // The limits above keep cols and rowsper at 1 or more. Cells of 20x30 go 16 by 6, 96 to a
    // picture, so one picture holds all 95.
    int cols = pcxwidth / w, rowsper = pcxheight / h, per = cols * rowsper;
    int pictures = (crdentries + per - 1) / per;
    if (pictures > 2)
        return refuse(why, "the 95 cells of " + std::to_string(w) + "x" + std::to_string(h) +
                               " need " + std::to_string(pictures) + " pictures: two at most (a smaller size fits)");
    // Moves the leftmost pixel of all glyphs to column r and the highest row to row r, inside the
    // outline's margin.
    out.originx = r - minleft, out.baseline = r + ascent;

    // Each cell drawn over black: the glyph in its gradient, over the
    // outline, over the shadow; coverage is the colour's strength.
    std::vector<uint8_t> rgba((size_t)w * h * crdentries * 4, 0);
    std::vector<float> a((size_t)w * h), o((size_t)w * h);
    int span = std::max(1, ascent + descent - 1);
    float dark[3], darker[3];
    for (int c = 0; c < 3; ++c)
        dark[c] = style.bottom[c] * 0.45f, darker[c] = style.bottom[c] * 0.25f;
    for (int k = 0; k < crdentries; ++k) {
        const glyph& g = f.g[k];
        std::fill(a.begin(), a.end(), 0.0f);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                int cx = out.originx + g.left + x, cy = out.baseline - g.top + y;
                if (cx >= 0 && cx < w && cy >= 0 && cy < h)
                    a[(size_t)cy * w + cx] = g.cover[(size_t)y * g.w + x] / 255.0f;
            }
        // The outline: the glyph's coverage spread by r each way.
        std::fill(o.begin(), o.end(), 0.0f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        int sx = x + dx, sy = y + dy;
                        // The limit r * r + r is a little wider than a circle: r = 1 takes in the
                        // diagonals, r = 2 takes (1, 2) but leaves out the corner (2, 2).
                        if (sx >= 0 && sx < w && sy >= 0 && sy < h && dx * dx + dy * dy <= r * r + r)
                            o[(size_t)y * w + x] = std::max(o[(size_t)y * w + x], a[(size_t)sy * w + sx]);
                    }
        uint8_t* cell = &rgba[(size_t)k * w * h * 4];
        for (int y = 0; y < h; ++y) {
            // The gradient runs over the rows between the outline's margins, from 0 at row r to 1
            // at row r + span.
            float t = std::clamp((float)(y - r) / (float)span, 0.0f, 1.0f);
            for (int x = 0; x < w; ++x) {
                size_t i = (size_t)y * w + x;
                float sa = 0;
                // The shadow has the shape of the outline where there is one, else of the glyph.
                // The first sh rows and columns have none, as their source would lie outside the
                // cell.
                if (sh && x >= sh && y >= sh)
                    sa = (r ? o : a)[(size_t)(y - sh) * w + (x - sh)];
                float oa = r ? o[i] : 0.0f, ga = a[i];
                for (int c = 0; c < 3; ++c) {
                    // Built from back to front; each layer covers what lies behind it in
                    // proportion to its coverage.
                    float v = darker[c] * sa;
                    v = dark[c] * oa + v * (1 - oa);
                    float top = style.top[c] + (style.bottom[c] - style.top[c]) * t;
                    v = top * ga + v * (1 - ga);
                    cell[i * 4 + c] = (uint8_t)std::clamp(std::lround(v), 0L, 255L);
                }
                cell[i * 4 + 3] = 255;
            }
        }
    }

    // Fifteen colours and black for all cells at once, without dithering.
    quantised q;
    // The cells are stacked as one picture w wide, so cell k starts at row k * h and all share one
    // palette.
    if (!quantise(rgba, w, h * crdentries, 16, true, false, q, why))
        return false;
    const std::vector<uint8_t>& idx = q.index;
    // Colours without an entry, black among them, stay at 0, the background of the pictures.
    uint8_t map[256] = {};
    std::memset(out.pal, 0, sizeof out.pal);
    std::vector<std::pair<int, int>> bylight;  // the colours but black, the darkest first: 241
    for (size_t i = 0; i < q.rgb.size() / 3; ++i) {
        const uint8_t* c = &q.rgb[i * 3];
        // The weights add up to 1000 and follow the eye, to which green looks brightest and blue
        // darkest.
        if (c[0] || c[1] || c[2])
            bylight.push_back({c[0] * 299 + c[1] * 587 + c[2] * 114, (int)i});
    }
    std::sort(bylight.begin(), bylight.end());
    for (size_t j = 0; j < bylight.size() && j < 15; ++j) {
        int to = fontfirstcolour + (int)j;
        map[bylight[j].second] = (uint8_t)to;
        std::memcpy(out.pal + to * 3, &q.rgb[(size_t)bylight[j].second * 3], 3);
    }

    crd_fresh(out.crd);
    out.crd.charx = (uint8_t)w, out.crd.chary = (uint8_t)h;
    out.crd.crds[crdtablesize - 1] = 0;
    out.pictures.assign((size_t)pictures, std::vector<uint8_t>(pcxpixels, 0));
    for (int k = 0; k < crdentries; ++k) {
        // A missing character gets no cell drawn and is reported. The space is let through, as its
        // empty cell is right even if the font lacks it.
        if (!f.g[k].present && k != 0) {
            out.missing.push_back(32 + k);
            continue;
        }
        // With 16 columns, slot 17 is column 1 of row 1. In the table the second picture's x
        // values go on from 320, which is how the two are told apart.
        int p = k / per, slot = k % per, x = slot % cols * w, y = slot / cols * h;
        crd_set(out.crd.crds, k, (uint16_t)(x + p * pcxwidth), (uint8_t)y);
        for (int cy = 0; cy < h; ++cy)
            for (int cx = 0; cx < w; ++cx)
                out.pictures[(size_t)p][(size_t)(y + cy) * pcxwidth + x + cx] =
                    map[idx[((size_t)k * h + cy) * w + cx]];
    }
    out.kind = f.kind, out.family = f.family, out.scale = f.scale;
    return true;
}
