/*
 * Converts a text file to code page 437 and writes it under an upper-case DOS name. The output
 * name is settled before the input is read, and the size check stands before the write, so text
 * that is too long leaves no new file.
 */
#include "cli/batch.h"

#include <vector>

#include "cli/names.h"
#include "convert/cp437text.h"
#include "shell/printable.h"

namespace {

constexpr size_t maxtext = 65535;  // the intro's text count is 16 bits

}  // namespace

int batchtext(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc != 2) {
        std::fprintf(err, "Usage: qz text IN OUT[.TXT]\n");
        return 2;
    }
    std::string in = argv[0];
    std::string output = batchname(argv[1], ".TXT", err);
    if (output.empty())
        return 2;
    output = upcase(output);

    std::vector<uint8_t> data;
    if (!readinput(in, output, "text", data, 16u << 20, err))
        return 1;
    cp437text t = text_tocp437(data.data(), data.size());
    // The limit applies to the converted bytes: an accented letter that takes two bytes in UTF-8
    // counts as one here.
    if (t.bytes.size() > maxtext) {
        std::fprintf(err, "qz: %s: %zu bytes in code page 437, more than the %zu an intro's text holds\n",
                     printable(in).c_str(), t.bytes.size(), maxtext);
        return 1;
    }
    if (!writedosfile(output, (const uint8_t*)t.bytes.data(), t.bytes.size(), err))
        return 1;
    std::fprintf(out, "qz: wrote %s: %zu bytes from %s%s\n", output.c_str(), t.bytes.size(),
                 t.utf8 ? "UTF-8" : "code page 437", t.changes.empty() ? "" : "; what the code page lacks:");
    for (auto& c : t.changes)
        std::fprintf(out, "  %s\n", textchange_line(c).c_str());
    return 0;
}
