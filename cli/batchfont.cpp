#include "cli/batch.h"

#include "cli/names.h"
#include "convert/fontgrid.h"
#include "fonteditor/crdtable.h"
#include "shell/printable.h"

namespace {

int fontusage(FILE* err)
{
    std::fprintf(err, "Usage: qz font --grid PICTURE[.PCX] W H [--origin X,Y] [--columns N]\n");
    return 2;
}

// qz font --grid: the coordinate file of a hand-drawn grid font.
int grid(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc < 3)
        return fontusage(err);
    fontgrid g{};
    if (!parsenumber(argv[1], 1, 255, g.w, "the cell width", err) ||
        !parsenumber(argv[2], 1, 255, g.h, "the cell height", err))
        return 2;
    for (int i = 3; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--origin" && i + 1 < argc) {
            if (!parsepair(argv[++i], g.x, g.y, "the origin", err))
                return 2;
        } else if (a == "--columns" && i + 1 < argc) {
            if (!parsenumber(argv[++i], 1, 320, g.columns, "the columns", err))
                return 2;
        } else
            return fontusage(err);
    }
    std::string picture = batchname(argv[0], ".PCX", err);
    if (picture.empty())
        return 2;
    picture = upcase(picture);
    std::string crdname = namebase(picture) + ".CRD";

    crdfile c;
    std::string why;
    if (!fontgrid_table(g, c, why)) {
        std::fprintf(err, "qz: %s: %s\n", picture.c_str(), why.c_str());
        return 1;
    }
    FILE* f = dos_fopen(picture.c_str(), "rb");
    if (!f) {
        std::fprintf(err, "qz: can't open %s\n", picture.c_str());
        return 1;
    }
    std::fclose(f);
    if (saveresult r = crd_save(crdname.c_str(), c); r != saveresult::ok) {
        std::fprintf(err, "qz: can't %s %s\n", r == saveresult::cantopen ? "create" : "write", crdname.c_str());
        return 1;
    }
    int cols = g.columns ? g.columns : (320 - g.x) / g.w;
    std::fprintf(out, "qz: wrote %s: cells of %d x %d from %d,%d in %d columns and %d rows\n", crdname.c_str(), g.w,
                 g.h, g.x, g.y, cols, (94 + cols) / cols);
    return 0;
}

}  // namespace

int batchfont(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc >= 1 && std::string(argv[0]) == "--grid")
        return grid(argc - 1, argv + 1, out, err);
    return fontusage(err);
}
