#include "convert/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "convert/quantise.h"
#include "graphics/pcx.h"

namespace {

// The weights of the source samples for each output sample of one axis: a
// tent as wide as the scale (one source pixel at the least), so that
// shrinking averages every pixel it covers and enlarging interpolates.
struct taps {
    std::vector<int> first, count;
    std::vector<float> weight;  // count[i] weights from first[i], summing to 1
};

taps axis(double from, double length, int size, int outsize)
{
    taps t;
    double scale = length / outsize, radius = std::max(scale, 1.0);
    int first = std::clamp((int)std::floor(from), 0, size - 1);
    int last = std::clamp((int)std::ceil(from + length) - 1, first, size - 1);
    size_t at = 0;
    for (int i = 0; i < outsize; ++i) {
        double centre = from + (i + 0.5) * scale - 0.5;  // in source pixel centres
        // Only pixels of the crop count: what it cuts off must not bleed in.
        int lo = std::max(first, (int)std::floor(centre - radius) + 1);
        int hi = std::min(last, (int)std::ceil(centre + radius) - 1);
        if (hi < lo)
            lo = hi = std::clamp((int)std::lround(centre), first, last);
        double sum = 0;
        for (int s = lo; s <= hi; ++s) {
            double w = std::max(0.0, 1 - std::abs(s - centre) / radius);
            t.weight.push_back((float)w);
            sum += w;
        }
        for (size_t k = at; k < t.weight.size(); ++k)
            t.weight[k] = sum > 0 ? (float)(t.weight[k] / sum) : 1.0f / (float)(hi - lo + 1);
        t.first.push_back(lo);
        t.count.push_back(hi - lo + 1);
        at = t.weight.size();
    }
    return t;
}

// The crop (x, y, w, h) of src scaled to ow x oh, placed at (ox, oy) of the
// 320x200 RGB screen out.
void scale(const rgbpicture& src, double cx, double cy, double cw, double ch, int ox, int oy, int ow, int oh,
           uint8_t* out)
{
    taps tx = axis(cx, cw, src.w, ow), ty = axis(cy, ch, src.h, oh);
    int y0 = ty.first.front(), y1 = ty.first.back() + ty.count.back();
    // Across first: every source row the output needs, at the output width.
    std::vector<float> rows((size_t)(y1 - y0) * ow * 3);
    for (int y = y0; y < y1; ++y) {
        const uint8_t* row = &src.rgb[(size_t)y * src.w * 3];
        float* o = &rows[(size_t)(y - y0) * ow * 3];
        const float* w = tx.weight.data();
        for (int i = 0; i < ow; ++i, o += 3) {
            float r = 0, g = 0, b = 0;
            const uint8_t* s = row + (size_t)tx.first[i] * 3;
            for (int k = 0; k < tx.count[i]; ++k, s += 3, ++w)
                r += *w * s[0], g += *w * s[1], b += *w * s[2];
            o[0] = r, o[1] = g, o[2] = b;
        }
    }
    const float* w = ty.weight.data();
    for (int j = 0; j < oh; ++j) {
        uint8_t* o = out + ((size_t)(oy + j) * pcxwidth + ox) * 3;
        for (int i = 0; i < ow * 3; ++i) {
            float v = 0;
            for (int k = 0; k < ty.count[j]; ++k)
                v += w[k] * rows[(size_t)(ty.first[j] - y0 + k) * ow * 3 + i];
            o[i] = (uint8_t)std::clamp(std::lround(v), 0L, 255L);
        }
        w += ty.count[j];
    }
}

// 1-2-1 each way, the edges repeated.
std::vector<float> blur(const std::vector<float>& in, int w, int h)
{
    std::vector<float> a(in.size()), b(in.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int xx) { return in[((size_t)y * w + std::clamp(xx, 0, w - 1)) * 3 + c]; };
                a[((size_t)y * w + x) * 3 + c] = (at(x - 1) + 2 * at(x) + at(x + 1)) / 4;
            }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int yy) { return a[((size_t)std::clamp(yy, 0, h - 1) * w + x) * 3 + c]; };
                b[((size_t)y * w + x) * 3 + c] = (at(y - 1) + 2 * at(y) + at(y + 1)) / 4;
            }
    return b;
}

}  // namespace

double picture_psnr(const uint8_t* refrgb, const uint8_t* pixels, const uint8_t* pal, int w, int h)
{
    size_t n = (size_t)w * h;
    std::vector<float> ref(n * 3), got(n * 3);
    for (size_t i = 0; i < n * 3; ++i)
        ref[i] = refrgb[i];
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c)
            got[i * 3 + c] = widen(pal[pixels[i] * 3 + c] / 4);  // as the registers show it
    ref = blur(ref, w, h);
    got = blur(got, w, h);
    double mse = 0;
    for (size_t i = 0; i < n * 3; ++i)
        mse += (ref[i] - got[i]) * (double)(ref[i] - got[i]);
    mse /= (double)(n * 3);
    return mse < 1e-10 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

bool picture_make(const rgbpicture& src, const pictureoptions& o, introimage& out, std::string& why)
{
    // The screen shows 320x200 pixels on a 4:3 face: a source of aspect a
    // (width over height) fills it unchanged in shape at a = 4/3.
    const double screen = 4.0 / 3.0, a = (double)src.w / src.h;
    double cx = 0, cy = 0, cw = src.w, ch = src.h;
    int ax = 0, ay = 0, aw = pcxwidth, ah = pcxheight;
    if (o.fit == fit_fill) {
        if (a > screen)
            cw = src.h * screen, cx = (src.w - cw) / 2;
        else
            ch = src.w / screen, cy = (src.h - ch) / 2;
    } else if (o.fit == fit_fit) {
        if (a > screen)
            ah = std::max(1, (int)std::lround(pcxheight * screen / a)), ay = (pcxheight - ah) / 2;
        else
            aw = std::max(1, (int)std::lround(pcxwidth * a / screen)), ax = (pcxwidth - aw) / 2;
    }
    out.cropx = (int)std::lround(cx), out.cropy = (int)std::lround(cy);
    out.cropw = (int)std::lround(cw), out.croph = (int)std::lround(ch);
    out.areax = ax, out.areay = ay, out.areaw = aw, out.areah = ah;

    std::vector<uint8_t> rgb((size_t)pcxpixels * 3, 0);  // black where --fit leaves the screen free
    scale(src, cx, cy, cw, ch, ax, ay, aw, ah, rgb.data());

    std::vector<uint8_t> rgba((size_t)pcxpixels * 4);
    for (int i = 0; i < pcxpixels; ++i) {
        std::memcpy(&rgba[(size_t)i * 4], &rgb[(size_t)i * 3], 3);
        rgba[(size_t)i * 4 + 3] = 255;
    }
    quantised q;
    if (!quantise(rgba, pcxwidth, pcxheight, o.colours, false, o.dither, q, why))
        return false;
    out.pixels = q.index;
    std::memset(out.pal, 0, sizeof out.pal);
    std::copy(q.rgb.begin(), q.rgb.end(), out.pal);
    bool used[256] = {};
    for (uint8_t p : out.pixels)
        used[p] = true;
    out.used = (int)std::count(used, used + 256, true);
    out.psnr = picture_psnr(rgb.data(), out.pixels.data(), out.pal, pcxwidth, pcxheight);
    return true;
}
