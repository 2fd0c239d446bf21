/*
 * Writes an endlessly looping GIF through giflib, one frame at a time. gif_open makes the file and
 * its header, gif_frame adds the part of the picture that changed, and gif_close finishes the file
 * and frees the writer. The writer keeps the colours last shown, so frames must come in display
 * order and at the size given to gif_open.
 */
#include "host/video/gif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/video/video.h"

struct gifwriter {
    GifFileType* f = nullptr;
    FILE* out = nullptr;
    bool failed = false;  // a write failed (errno says why)
    int error = 0;
    int w = 0, h = 0;
    // Empty until the first frame, which is how gif_frame knows to write the whole picture.
    std::vector<uint32_t> shown;  // the colours on the screen after the last frame
    std::vector<GifPixelType> line;
};

namespace {

std::string giferror(int e)
{
    const char* s = GifErrorString(e);
    return s ? s : "GIF error " + std::to_string(e);
}

// The file is written through stdio: made as any other output (its
// permissions from the umask), its write errors known.
int put(GifFileType* f, const GifByteType* bytes, int n)
{
    auto* g = (gifwriter*)f->UserData;
    // Only the first failure is kept, as later ones could overwrite errno. giflib is told that all
    // went well; the failure shows in the failed flag, which gif_frame and gif_close check.
    if (std::fwrite(bytes, 1, (size_t)n, g->out) != (size_t)n && !g->failed) {
        g->failed = true;
        g->error = errno;
    }
    return n;
}

// A stdio error is the real cause, so it goes before giflib's own code.
std::string whyfailed(gifwriter* g, int e) { return g->failed ? std::strerror(g->error) : giferror(e); }

}  // namespace

gifwriter* gif_open(const std::string& path, int w, int h, std::string& why)
{
    auto* g = new gifwriter;
    g->w = w;
    g->h = h;
    g->line.resize((size_t)w);
    if (!(g->out = std::fopen(path.c_str(), "wb"))) {
        why = std::strerror(errno);
        delete g;
        return nullptr;
    }
    int e = 0;
    g->f = EGifOpen(g, put, &e);
    if (g->f) {
        // Extension blocks, used here for the loop and the delays, belong to GIF89a.
        EGifSetGifVersion(g->f, true);
        // No global palette: each frame brings its own. Then the loop for ever.
        static const unsigned char app[] = "NETSCAPE2.0", loop[] = {1, 0, 0};
        if (EGifPutScreenDesc(g->f, w, h, 8, 0, nullptr) != GIF_ERROR &&
            EGifPutExtensionLeader(g->f, APPLICATION_EXT_FUNC_CODE) != GIF_ERROR &&
            EGifPutExtensionBlock(g->f, 11, app) != GIF_ERROR && EGifPutExtensionBlock(g->f, 3, loop) != GIF_ERROR &&
            EGifPutExtensionTrailer(g->f) != GIF_ERROR)
            return g;
        e = g->f->Error;
    }
    // Taken before gif_close, which deletes g. The unfinished file is removed once it is closed.
    why = whyfailed(g, e);
    std::string ignored;
    gif_close(g, ignored);
    dropfile(path);
    return nullptr;
}

bool gif_frame(gifwriter* g, const uint8_t* pixels, const uint32_t* pal, int delay, std::string& why)
{
    // The rectangle whose colours changed (the first frame whole; a frame
    // with no change one pixel, for its delay).
    int x0 = 0, y0 = 0, x1 = g->w, y1 = g->h;
    const size_t n = (size_t)g->w * g->h;
    if (!g->shown.empty()) {
        // An inside-out rectangle that the first changed row replaces. Changes at (10, 5) and (20,
        // 8) give x0 = 10, x1 = 21, y0 = 5, y1 = 9: 11 by 4 pixels, the right and bottom edges
        // exclusive.
        x0 = g->w, y0 = g->h, x1 = 0, y1 = 0;
        for (int y = 0; y < g->h; ++y) {
            const uint8_t* p = pixels + (size_t)y * g->w;
            const uint32_t* s = g->shown.data() + (size_t)y * g->w;
            int first = 0;
            // Colours are compared, not indices, since the palette may differ from frame to frame.
            while (first < g->w && pal[p[first]] == s[first])
                ++first;
            if (first == g->w)
                continue;
            int last = g->w - 1;
            // Needs no bound: it stops at first at the latest, which is known to differ.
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
    // In hundredths of a second, the unit of the GIF format.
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
        // Copied because giflib wants a line it may write to, and pixels is const.
        std::memcpy(g->line.data(), pixels + (size_t)y * g->w + x0, (size_t)(x1 - x0));
        ok = EGifPutLine(g->f, g->line.data(), x1 - x0) != GIF_ERROR;
    }
    if (!ok || g->failed)
        why = whyfailed(g, g->f->Error);
    return ok && !g->failed;
}

bool gif_close(gifwriter* g, std::string& why)
{
    int e = 0;
    bool ok = !g->f || EGifCloseFile(g->f, &e) != GIF_ERROR;
    if (!ok || g->failed)
        why = whyfailed(g, e);
    ok = ok && !g->failed;
    // fclose writes out what stdio still buffers, so a full disk may show only here. It runs in
    // any case, but an earlier reason is not overwritten.
    if (std::fclose(g->out) != 0 && ok) {
        why = std::strerror(errno);
        ok = false;
    }
    delete g;
    return ok;
}
