#include "cli/batch.h"

#include <filesystem>
#include <vector>

#include "cli/names.h"
#include "convert/ansiart.h"
#include "convert/cp437text.h"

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

    std::vector<uint8_t> data;
    if (!readinput(art, output, "art", data, 64u << 20, err))
        return 1;

    // UTF-8 art (as today's editors save it) becomes the code page's bytes;
    // the SAUCE record stays as it is.
    size_t body = ansi_withoutsauce(data.data(), data.size());
    cp437text cp = art_tocp437(data.data(), body);
    if (cp.utf8) {
        std::vector<uint8_t> bytes(cp.bytes.begin(), cp.bytes.end());
        bytes.insert(bytes.end(), data.begin() + (long)body, data.end());
        data.swap(bytes);
    }

    uint8_t screen[ansiscreensize];
    int rows = ansi_render(data.data(), data.size(), screen);
    if (!writedosfile(output, screen, sizeof screen, err))
        return 1;
    if (cp.utf8)
        std::fprintf(out, "qz: %s is UTF-8: taken character by character into code page 437\n", art.c_str());
    for (auto& c : cp.changes)
        std::fprintf(out, "  %s\n", textchange_line(c).c_str());
    if (rows > ansirows)
        std::fprintf(err, "qz: %s draws on %d rows: the screen keeps the first 25\n", art.c_str(), rows);
    std::fprintf(out, "qz: wrote %s\n", output.c_str());
    return 0;
}
