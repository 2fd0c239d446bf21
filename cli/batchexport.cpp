/*
 * Packs an intro, its module if it can be read, and the web machine's two files into one HTML
 * page. The arguments and the installed machine are settled first, then the intro is read whole
 * and its settings give the module's name. These inputs gather in one list, which is compared with
 * the output path before anything is written. The page then goes to a temporary file that replaces
 * the target only after a complete write and close.
 */
#include <cerrno>
#include <cstring>

#include "cli/batch.h"
#include "cli/names.h"
#include "compiler/introcheck.h"
#include "export/htmlpage.h"
#include "host/system.h"
#include "project/qzrec.h"
#include "shell/printable.h"

namespace {

// Appends blocks of up to 64 KB until fread gives nothing, then asks ferror whether that was the
// end or a failure. An empty file is a success with empty data; a file that can't be opened leaves
// data as it was.
bool readhost(const std::string& path, std::vector<uint8_t>& data)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    data.clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// The module the intro's settings name, as the player opens it: the name up
// to its first zero byte with ".MOD"; empty for none, or a name the player
// would not open.
std::string modulename(const std::vector<uint8_t>& exe, const introlayout& l)
{
    // An offset of 0 means no settings. The sum is made in 64 bits so that a large offset can't
    // wrap round and pass the test.
    if (!l.t.misc || (uint64_t)l.t.misc + settingssize > exe.size())
        return "";
    // The bound ends the name after namelen - 1 characters even when the field holds no zero byte.
    const char* mod = (const char*)exe.data() + l.t.misc + offsetof(miscrec, mod);
    std::string name(mod, strnlen(mod, namelen - 1));
    if (name.empty() || name.find_first_of("\\/:") != std::string::npos)
        return "";
    return upcase(name) + ".MOD";
}

}  // namespace

int batchexport(int argc, char** argv, FILE* out, FILE* err)
{
    const char* usage = "Usage: qz export --html OUT.html [INTRO[.EXE]]\n";
    const char* outpath = nullptr;
    const char* name = nullptr;
    // A second output, a second intro name, an empty argument, an unknown option or an --html with
    // nothing after it all end in the usage message.
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--html" && i + 1 < argc && !outpath)
            outpath = argv[++i];
        else if (!a.empty() && a[0] != '-' && !name)
            name = argv[i];
        else {
            std::fprintf(err, "%s", usage);
            return 2;
        }
    }
    if (!outpath || !*outpath) {
        std::fprintf(err, "%s", usage);
        return 2;
    }
    // Installed in share/qz/, or beside the program in its build directory.
    const std::string loaderpath = host_installedfile("qzweb.js"), wasmpath = host_installedfile("qzweb.wasm");
    if (loaderpath.empty() || wasmpath.empty()) {
        std::fprintf(err, "qz: export --html needs the machine built for the web (qzweb.js and qzweb.wasm), "
                          "which this qz lacks: it was built without Emscripten or libx86emu's source\n");
        return 2;
    }
    std::string intro = intronamed(name, err);
    if (intro.empty())
        return 2;
    std::string file = dos_resolve(intro.c_str());
    std::vector<uint8_t> exe;
    FILE* f = dos_fopen(file.c_str(), "rb");
    if (!f) {
        std::fprintf(err, "qz: can't open %s\n", printable(intro).c_str());
        return 1;
    }
    introlayout l;
    std::string why;
    bool ok = introread(f, l, why);
    // The layout check has moved the file position, so the file is read again from its start. A
    // short read leaves why empty, which selects the general message below.
    if (ok) {
        std::rewind(f);
        exe.resize(l.filesize);
        ok = std::fread(exe.data(), 1, exe.size(), f) == exe.size();
    }
    std::fclose(f);
    if (!ok) {
        std::fprintf(err, "qz: %s is no intro: %s\n", printable(file).c_str(),
                     why.empty() ? "it can't be read" : why.c_str());
        return 1;
    }
    const std::string program = upcase(file);
    std::vector<pagefile> files{{program, exe}};
    // A module that can't be read costs only a message. When present it is the second entry, which
    // the closing line relies on as files[1].
    if (std::string mod = modulename(exe, l); !mod.empty()) {
        std::vector<uint8_t> data;
        if (dos::access(mod.c_str(), 0) != 0 || !readhost(dos_resolve(mod.c_str()), data)) {
            std::fprintf(err, "qz: %s: can't read its module %s: the page plays it silent\n", program.c_str(),
                         mod.c_str());
        } else
            files.push_back({mod, data});
    }
    // The rename at the end would replace the intro or module if outpath led to either, under
    // whatever host path.
    for (auto& in : files)
        if (dos_isfile(in.name.c_str(), outpath)) {
            std::fprintf(err, "qz: %s is %s, which the page is made of: name another file\n",
                         printable(outpath).c_str(), in.name.c_str());
            return 2;
        }
    std::vector<uint8_t> loader, wasm;
    if (!readhost(loaderpath, loader) || !readhost(wasmpath, wasm)) {
        std::fprintf(err, "qz: can't read %s: %s\n", (loader.empty() ? loaderpath : wasmpath).c_str(),
                     std::strerror(errno));
        return 1;
    }
    const std::string page = html_page(program, files, std::string(loader.begin(), loader.end()), wasm);
    // Written beside the target and moved over it when whole.
    const std::string temp = std::string(outpath) + ".part";
    FILE* o = std::fopen(temp.c_str(), "wb");
    // errno is kept at once because fclose and remove may change it. Buffered bytes can fail as
    // late as fclose, so its result counts too, but it doesn't replace the error of an earlier
    // failed write.
    ok = o && std::fwrite(page.data(), 1, page.size(), o) == page.size();
    int saved = errno;
    if (o && std::fclose(o) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    // Until this step a page already at outpath is untouched, so a failed write leaves it whole.
    if (ok && std::rename(temp.c_str(), outpath) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        std::remove(temp.c_str());
        std::fprintf(err, "qz: can't write %s: %s\n", printable(outpath).c_str(), std::strerror(saved));
        return 1;
    }
    std::fprintf(out, "%s: %s with %s, %zu bytes\n", printable(outpath).c_str(), program.c_str(),
                 files.size() > 1 ? files[1].name.c_str() : "no module", page.size());
    return 0;
}
