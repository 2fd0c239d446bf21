#include "cli/batch.h"

#include <filesystem>
#include <vector>

#include "cli/names.h"
#include "convert/ansiart.h"

int batchansi(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc < 1 || argc > 2) {
        std::fprintf(err, "Usage: qz ansi FILE [OUT[.BIN]]\n");
        return 2;
    }
    // The art may come from anywhere; the screen block is a file of the
    // current directory, as the project names it.
    std::string art = argv[0];
    std::string output;
    if (argc == 2)
        output = batchname(argv[1], ".BIN", err);
    else {
        std::string stem = std::filesystem::path(art).stem().string();
        if (stem.empty() || stem.size() > 8) {
            std::fprintf(err, "qz: %s: give the screen a name of at most 8 characters: qz ansi %s NAME\n",
                         art.c_str(), art.c_str());
            return 2;
        }
        output = batchname(stem.c_str(), ".BIN", err);
    }
    if (output.empty())
        return 2;
    output = upcase(output);

    FILE* f = std::fopen(art.c_str(), "rb");
    if (!f) {
        std::fprintf(err, "qz: can't open %s\n", art.c_str());
        return 1;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    bool readerr = std::ferror(f);
    std::fclose(f);
    if (readerr) {
        std::fprintf(err, "qz: can't read %s\n", art.c_str());
        return 1;
    }
    if (dos_isfile(output.c_str(), art.c_str())) {
        std::fprintf(err, "qz: %s is the art itself: give another output name\n", output.c_str());
        return 1;
    }

    uint8_t screen[ansiscreensize];
    int rows = ansi_render(data.data(), data.size(), screen);
    dos_newfile nf;
    bool ok = dos_create(nf, output.c_str());
    if (ok && std::fwrite(screen, 1, sizeof screen, nf.f) != sizeof screen) {
        dos_discard(nf);
        ok = false;
    } else if (ok)
        ok = dos_commit(nf);
    if (!ok) {
        std::fprintf(err, "qz: can't write %s\n", output.c_str());
        return 1;
    }
    if (rows > ansirows)
        std::fprintf(err, "qz: %s draws on %d rows: the screen keeps the first 25\n", art.c_str(), rows);
    std::fprintf(out, "qz: wrote %s\n", output.c_str());
    return 0;
}
