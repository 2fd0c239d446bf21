#include "host/video/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

struct gifwriter {
    GifFileType* f = nullptr;
    int w = 0, h = 0;
    std::vector<uint32_t> shown;  // the colours on the screen after the last frame
    std::vector<GifPixelType> line;
};

namespace {

std::string giferror(int e)
{
    const char* s = GifErrorString(e);
    return s ? s : "GIF error " + std::to_string(e);
}

}  // namespace

gifwriter* gif_open(const std::string& path, int w, int h, std::string& why)
{
    int e = 0;
    GifFileType* f = EGifOpenFileName(path.c_str(), false, &e);
    if (!f) {
        why = giferror(e);
        return nullptr;
    }
    EGifSetGifVersion(f, true);
    // No global palette: each frame brings its own. Then the loop for ever.
    static const unsigned char app[] = "NETSCAPE2.0", loop[] = {1, 0, 0};
    if (EGifPutScreenDesc(f, w, h, 8, 0, nullptr) == GIF_ERROR ||
        EGifPutExtensionLeader(f, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(f, 11, app) == GIF_ERROR || EGifPutExtensionBlock(f, 3, loop) == GIF_ERROR ||
        EGifPutExtensionTrailer(f) == GIF_ERROR) {
        why = giferror(f->Error);
        EGifCloseFile(f, &e);
        std::remove(path.c_str());
        return nullptr;
    }
    auto* g = new gifwriter;
    g->f = f;
    g->w = w;
    g->h = h;
    g->line.resize((size_t)w);
    return g;
}

bool gif_frame(gifwriter* g, const uint8_t* pixels, const uint32_t* pal, int delay, std::string& why)
{
    // The rectangle whose colours changed (the first frame whole; a frame
    // with no change one pixel, for its delay).
    int x0 = 0, y0 = 0, x1 = g->w, y1 = g->h;
    const size_t n = (size_t)g->w * g->h;
    if (!g->shown.empty()) {
        x0 = g->w, y0 = g->h, x1 = 0, y1 = 0;
        for (int y = 0; y < g->h; ++y) {
            const uint8_t* p = pixels + (size_t)y * g->w;
            const uint32_t* s = g->shown.data() + (size_t)y * g->w;
            int first = 0;
            while (first < g->w && pal[p[first]] == s[first])
                ++first;
            if (first == g->w)
                continue;
            int last = g->w - 1;
            while (pal[p[last]] == s[last])
                --last;
            x0 = std::min(x0, first);
            x1 = std::max(x1, last + 1);
            y0 = std::min(y0, y);
            y1 = y + 1;
        }
        if (x1 <= x0)
            x0 = y0 = 0, x1 = y1 = 1;
    } else
        g->shown.resize(n);
    for (size_t i = 0; i < n; ++i)
        g->shown[i] = pal[pixels[i]];

    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSE_DO_NOT;  // the next frame draws over this one
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {(GifByteType)(pal[i] >> 16), (GifByteType)(pal[i] >> 8), (GifByteType)pal[i]};
    ColorMapObject* map = GifMakeMapObject(256, colours);
    bool ok = map && EGifPutExtension(g->f, GRAPHICS_EXT_FUNC_CODE, 4, ext) != GIF_ERROR &&
              EGifPutImageDesc(g->f, x0, y0, x1 - x0, y1 - y0, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    for (int y = y0; ok && y < y1; ++y) {
        std::memcpy(g->line.data(), pixels + (size_t)y * g->w + x0, (size_t)(x1 - x0));
        ok = EGifPutLine(g->f, g->line.data(), x1 - x0) != GIF_ERROR;
    }
    if (!ok)
        why = giferror(g->f->Error);
    return ok;
}

bool gif_close(gifwriter* g, std::string& why)
{
    int e = 0;
    bool ok = EGifCloseFile(g->f, &e) != GIF_ERROR;
    if (!ok)
        why = giferror(e);
    delete g;
    return ok;
}
