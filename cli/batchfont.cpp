/*
 * Makes the coordinate file of a font in one of two ways. render draws a font file into one or two
 * pictures and saves them with their table, while grid works out the table for a picture that is
 * already drawn. Both read their arguments completely and build the table in memory before they
 * write, and both put their results in the current directory under names passed through batchname.
 */
#include "cli/batch.h"

#include <vector>

#include "cli/names.h"
#include "convert/fontgrid.h"
#include "convert/fontrender.h"
#include "graphics/pcx.h"
#include "fonteditor/crdtable.h"
#include "shell/printable.h"

namespace {

// Hands back the usage status so that a caller can print and leave in one statement.
int fontusage(FILE* err)
{
    std::fprintf(err, "Usage: qz font FILE SIZE NAME [--gradient TOP,BOTTOM] [--outline] [--shadow]\n"
                      "       qz font --grid PICTURE[.PCX] W H [--origin X,Y] [--columns N]\n");
    return 2;
}

// "#ffe63c" or "ffe63c".
bool parsecolour(const std::string& s, uint8_t* rgb)
{
    // The length and digits are tested before stoi, which would accept signs and spaces and throw
    // on text that is no number. "#ffe63c" splits into ff, e6 and 3c, giving 255, 230 and 60.
    std::string h = !s.empty() && s[0] == '#' ? s.substr(1) : s;
    if (h.size() != 6 || h.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    for (int i = 0; i < 3; ++i)
        rgb[i] = (uint8_t)std::stoi(h.substr((size_t)i * 2, 2), nullptr, 16);
    return true;
}

// qz font FILE SIZE NAME: a font drawn into NAME.PCX (and NAMEY.PCX) with
// NAME.CRD.
int render(int argc, char** argv, FILE* out, FILE* err)
{
    // Options may stand before, between or after the three plain arguments, which are counted only
    // once the loop ends. A lone "-" counts as a plain argument.
    std::vector<std::string> args;
    fontstyle style;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--outline")
            style.outline = true;
        else if (a == "--shadow")
            style.shadow = true;
        else if (a == "--gradient" && i + 1 < argc) {
            std::string g = argv[++i];
            // Splits at the first comma; a further comma falls into the bottom colour and fails
            // its digit test.
            size_t comma = g.find(',');
            if (comma == std::string::npos || !parsecolour(g.substr(0, comma), style.top) ||
                !parsecolour(g.substr(comma + 1), style.bottom)) {
                std::fprintf(err, "qz: %s: the gradient is TOP,BOTTOM, each a colour as #rrggbb\n",
                             printable(g).c_str());
                return 2;
            }
        } else if (a.size() > 1 && a[0] == '-')
            return fontusage(err);
        else
            args.push_back(a);
    }
    if (args.size() != 3)
        return fontusage(err);
    int size;
    if (!parsenumber(args[1].c_str(), 1, 255, size, "the size", err))
        return 2;
    std::string crdname = batchname(args[2].c_str(), ".CRD", err);
    if (crdname.empty())
        return 2;
    // An extension typed with the name is dropped: title.abc gives TITLE.CRD and TITLE.PCX.
    std::string base = upcase(namebase(crdname));
    crdname = base + ".CRD";

    std::vector<uint8_t> data;
    if (!readhostfile(args[0], data, err))
        return 1;
    fontsheet sheet;
    std::string why;
    if (!font_render(data.data(), data.size(), size, style, sheet, why)) {
        std::fprintf(err, "qz: %s: %s\n", printable(args[0]).c_str(), why.c_str());
        return 1;
    }
    std::vector<std::string> names = {base + ".PCX"};
    if (sheet.pictures.size() == 2) {
        // The second picture's name is one letter longer, so a base of 8 characters would become
        // 9, too long for a DOS name.
        if (base.size() > 7) {
            std::fprintf(err, "qz: %s: the cells take two pictures, %s.PCX and another: give a name of at most 7 "
                              "characters, for the second to end in Y\n", base.c_str(), base.c_str());
            return 2;
        }
        names.push_back(base + "Y.PCX");
    }
    // The font may lie in the current directory under a picture's name, and writing that picture
    // would destroy it.
    for (auto& n : names)
        if (dos_isfile(n.c_str(), args[0].c_str())) {
            std::fprintf(err, "qz: %s is the font itself: give another name\n", n.c_str());
            return 1;
        }
    // Both pictures share one palette. The table is saved after them, so a failed picture write
    // ends the command before the .CRD is touched.
    for (size_t i = 0; i < names.size(); ++i) {
        std::vector<uint8_t> file = pcx_encode(sheet.pictures[i].data(), sheet.pal);
        if (!writedosfile(names[i], file.data(), file.size(), err))
            return 1;
    }
    if (saveresult r = crd_save(crdname.c_str(), sheet.crd); r != saveresult::ok) {
        std::fprintf(err, "qz: can't %s %s\n", r == saveresult::cantopen ? "create" : "write", crdname.c_str());
        return 1;
    }
    std::string family = sheet.family.empty() ? "" : " \"" + printable(sheet.family) + "\"";
    // The text joined for two pictures is a temporary that lives until fprintf returns, so its
    // c_str() must stay inside this call.
    std::fprintf(out, "qz: wrote %s%s%s from the %s font%s: cells of %d x %d", names[0].c_str(),
                 names.size() == 2 ? (" (font picture X), " + names[1] + " (font picture Y) and ").c_str() : " and ",
                 crdname.c_str(), sheet.kind.c_str(), family.c_str(), sheet.crd.charx, sheet.crd.chary);
    if (sheet.scale > 1)
        std::fprintf(out, ", its pixels drawn %d times as large", sheet.scale);
    std::fprintf(out, "\n");
    if (!sheet.missing.empty()) {
        std::string list;
        for (int c : sheet.missing)
            list += (list.empty() ? "" : " ") + std::string(1, (char)c);
        std::fprintf(out, "  the font has no glyph for %zu characters, which have no cell: %s\n",
                     sheet.missing.size(), list.c_str());
    }
    return 0;
}

// qz font --grid: the coordinate file of a hand-drawn grid font.
int grid(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc < 3)
        return fontusage(err);
    // Zeroed so that the origin defaults to 0,0 and columns to 0. As --columns takes 1 at least, 0
    // can only mean that it was not given.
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
    // Opened only to see that the picture is there; nothing is read from it, so the cells are not
    // compared with what is drawn.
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
    // Without --columns, as many whole cells as fit between the origin and 320: a width of 32 from
    // x 0 gives 10. The rows are 95 cells divided by the columns and rounded up, so 20 columns
    // give 114 / 20 = 5.
    int cols = g.columns ? g.columns : (320 - g.x) / g.w;
    std::fprintf(out, "qz: wrote %s: cells of %d x %d from %d,%d in %d columns and %d rows\n", crdname.c_str(), g.w,
                 g.h, g.x, g.y, cols, (94 + cols) / cols);
    return 0;
}

}  // namespace

int batchfont(int argc, char** argv, FILE* out, FILE* err)
{
    // --grid counts only as the first word; anywhere later render takes it for an unknown option
    // and prints the usage. Skipping it puts the picture at argv[0] for grid.
    if (argc >= 1 && std::string(argv[0]) == "--grid")
        return grid(argc - 1, argv + 1, out, err);
    return render(argc, argv, out, err);
}
