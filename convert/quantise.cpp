#include "convert/quantise.h"

#include <libimagequant.h>

// OpenMP's, which libimagequant brings along; weak, so that a build of
// libimagequant without threads links too.
extern "C" void omp_set_num_threads(int) __attribute__((weak));

bool quantise(const std::vector<uint8_t>& rgba, int w, int h, int colours, bool fixedblack, bool dither,
              quantised& out, std::string& why)
{
    // A screen's worth of pixels is done sooner on one thread than the
    // thread pool takes to start and meet, above all on a busy machine.
    if (omp_set_num_threads)
        omp_set_num_threads(1);
    liq_attr* attr = liq_attr_create();
    liq_set_max_colors(attr, colours);
    liq_set_min_posterization(attr, 2);  // 6 bits a channel: the registers' values
    liq_image* img = liq_image_create_rgba(attr, rgba.data(), w, h, 0);
    liq_result* res = nullptr;
    liq_error e = img ? LIQ_OK : LIQ_OUT_OF_MEMORY;
    if (e == LIQ_OK && fixedblack)
        e = liq_image_add_fixed_color(img, liq_color{0, 0, 0, 255});
    if (e == LIQ_OK)
        e = liq_image_quantize(img, attr, &res);
    out.index.assign((size_t)w * h, 0);
    out.rgb.clear();
    if (e == LIQ_OK) {
        liq_set_dithering_level(res, dither ? 1.0f : 0.0f);
        e = liq_write_remapped_image(res, img, out.index.data(), out.index.size());
    }
    if (e == LIQ_OK) {
        const liq_palette* pal = liq_get_palette(res);
        for (unsigned i = 0; i < pal->count && i < 256; ++i) {
            const liq_color& c = pal->entries[i];
            for (uint8_t v : {c.r, c.g, c.b})
                out.rgb.push_back(widen((v * 63 + 127) / 255));
        }
    }
    if (res)
        liq_result_destroy(res);
    if (img)
        liq_image_destroy(img);
    liq_attr_destroy(attr);
    if (e != LIQ_OK)
        why = "the quantiser failed (error " + std::to_string((int)e) + ")";
    return e == LIQ_OK;
}
