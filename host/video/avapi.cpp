/*
 * Opens the five FFmpeg libraries at run time and collects the addresses of their functions in av.
 * The file names carry the major versions of the headers compiled against. Calls through av are
 * valid only after av_load has returned true; until then its pointers are null.
 */
#include "host/video/avapi.h"

#include <dlfcn.h>

#include <cstring>

avapi av;

namespace {

// Two steps, so that the version macro is expanded to its number before # makes a string of it.
#define QZ_STR2(x) #x
#define QZ_STR(x) QZ_STR2(x)

struct avlibrary {
    const char* file;     // the soname
    const char* package;  // Debian's package of it
};
const avlibrary libraries[] = {
    {"libavutil.so." QZ_STR(LIBAVUTIL_VERSION_MAJOR), "libavutil" QZ_STR(LIBAVUTIL_VERSION_MAJOR)},
    {"libavcodec.so." QZ_STR(LIBAVCODEC_VERSION_MAJOR), "libavcodec" QZ_STR(LIBAVCODEC_VERSION_MAJOR)},
    {"libavformat.so." QZ_STR(LIBAVFORMAT_VERSION_MAJOR), "libavformat" QZ_STR(LIBAVFORMAT_VERSION_MAJOR)},
    {"libswscale.so." QZ_STR(LIBSWSCALE_VERSION_MAJOR), "libswscale" QZ_STR(LIBSWSCALE_VERSION_MAJOR)},
    {"libswresample.so." QZ_STR(LIBSWRESAMPLE_VERSION_MAJOR), "libswresample" QZ_STR(LIBSWRESAMPLE_VERSION_MAJOR)},
};

bool loaded = false;

}  // namespace

std::string av_packages()
{
    std::string s;
    for (auto& l : libraries)
        s += (s.empty() ? "" : " ") + std::string(l.package);
    return s;
}

bool av_load(std::string& why)
{
    if (loaded)
        return true;
    // Null at first, so fail closes just the libraries opened so far.
    void* libs[5] = {};
    auto fail = [&](std::string msg) {
        for (void* l : libs)
            if (l)
                dlclose(l);
        why = std::move(msg);
        return false;
    };
    for (int i = 0; i < 5; ++i) {
        // Every symbol bound now: a library that doesn't fit fails here, not at a later call.
        libs[i] = dlopen(libraries[i].file, RTLD_NOW | RTLD_LOCAL);
        if (!libs[i]) {
            const char* err = dlerror();
            if (!err || std::strstr(err, "No such file"))
                return fail(std::string(libraries[i].file) + " not found (install " + av_packages() + ")");
            return fail(std::string(libraries[i].file) + " can't be loaded (reinstall " + av_packages() +
                        "): " + err);
        }
    }
    // Filled apart from av, which stays untouched when a function is missing.
    avapi got;
    const char* missing = nullptr;
// Asks each library in turn until one has the name, so the lists needn't say which library a
// function is in. The first missing name is kept for the message.
#define QZ_AV_RESOLVE(name)                                                     \
    for (void* l : libs)                                                        \
        if (!got.name)                                                          \
            got.name = reinterpret_cast<decltype(got.name)>(dlsym(l, #name));   \
    if (!got.name && !missing)                                                  \
        missing = #name;
    QZ_AV_FUNCTIONS(QZ_AV_RESOLVE)
#undef QZ_AV_RESOLVE
    if (missing)
        return fail(std::string("the FFmpeg libraries have no ") + missing + " (update " + av_packages() + ")");
    av = got;
    // The handles are left open on purpose: the pointers in av lead into these libraries.
    loaded = true;
    return true;
}
