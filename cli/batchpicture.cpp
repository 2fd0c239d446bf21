/*
 * Turns a picture file into a PCX in a fixed order: parse the options, settle the output name,
 * read and decode the input, make the indexed image, encode and write it. Each step runs only if
 * the one before it succeeded. Status 2 means bad arguments or a bad output name, 1 a failure
 * while reading, converting or writing. The report comes last, so it describes a file that has
 * been written.
 */
#include "cli/batch.h"

#include <cstring>
#include <vector>

#include "cli/names.h"
#include "convert/picture.h"
#include "graphics/pcx.h"
#include "shell/printable.h"

namespace {

int pictureusage(FILE* err)
{
    std::fprintf(err, "Usage: qz picture IN OUT[.PCX] [--fill|--fit|--stretch] [--colors N] [--no-dither]\n");
    return 2;
}

const char* fitname(picturefit f) { return f == fit_fill ? "--fill" : f == fit_fit ? "--fit" : "--stretch"; }

}  // namespace

int batchpicture(int argc, char** argv, FILE* out, FILE* err)
{
    pictureoptions o;
    std::vector<std::string> names;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--fill")
            o.fit = fit_fill;
        else if (a == "--fit")
            o.fit = fit_fit;
        else if (a == "--stretch")
            o.fit = fit_stretch;
        else if (a == "--no-dither")
            o.dither = false;
        else if (a == "--colors" && i + 1 < argc) {
            // As the last argument, --colors has no value to take, so it falls to the dash test
            // below and ends in the usage message. A lone - counts as a file name.
            if (!parsenumber(argv[++i], 2, 256, o.colours, "--colors", err))
                return 2;
        } else if (a.size() > 1 && a[0] == '-')
            return pictureusage(err);
        else
            names.push_back(a);
    }
    if (names.size() != 2)
        return pictureusage(err);
    const std::string& in = names[0];
    std::string output = batchname(names[1].c_str(), ".PCX", err);
    if (output.empty())
        return 2;
    output = upcase(output);

    std::vector<uint8_t> data;
    if (!readinput(in, output, "picture", data, 256u << 20, err))
        return 1;
    rgbpicture src;
    std::string why;
    if (!picture_decode(data.data(), data.size(), src, why)) {
        std::fprintf(err, "qz: %s: %s\n", printable(in).c_str(), why.c_str());
        return 1;
    }
    data = {};
    introimage img;
    if (!picture_make(src, o, img, why)) {
        std::fprintf(err, "qz: %s: %s\n", printable(in).c_str(), why.c_str());
        return 1;
    }
    std::vector<uint8_t> file = pcx_encode(img.pixels.data(), img.pal);
    if (!writedosfile(output, file.data(), file.size(), err))
        return 1;

    std::fprintf(out, "qz: wrote %s from a %dx%d %s\n", output.c_str(), src.w, src.h, src.format.c_str());
    // Cropping is reported first; bars matter only if nothing was cut. An area of 320x200 is the
    // full screen, so another size leaves black around it.
    if (img.cropw != src.w || img.croph != src.h)
        std::fprintf(out, "  %s: cropped to %dx%d at %d,%d (4:3)\n", fitname(o.fit), img.cropw, img.croph,
                     img.cropx, img.cropy);
    else if (img.areaw != 320 || img.areah != 200)
        std::fprintf(out, "  %s: %dx%d at %d,%d on black (the screen is 4:3)\n", fitname(o.fit), img.areaw,
                     img.areah, img.areax, img.areay);
    else
        std::fprintf(out, "  %s: the whole picture on the screen\n", fitname(o.fit));
    // With --colors 16 the index range reads 0 to 15.
    std::fprintf(out, "  %d colours (indices 0 to %d), %s; PSNR %.1f dB after a slight blur\n", img.used,
                 o.colours - 1, o.dither ? "dithered" : "not dithered", img.psnr);
    return 0;
}
