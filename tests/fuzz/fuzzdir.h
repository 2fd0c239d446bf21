// What the fuzz targets share: a private working directory, emptied between
// inputs, files written and read back, a check that stops the run.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;

// A failed property: the message, then abort, which libFuzzer reports with
// the input that did it.
#define FUZZ_CHECK(cond, ...)                                        \
    do {                                                             \
        if (!(cond)) {                                               \
            std::fprintf(stderr, "fuzz check failed: %s: ", #cond);  \
            std::fprintf(stderr, __VA_ARGS__);                       \
            std::fputc('\n', stderr);                                \
            std::abort();                                            \
        }                                                            \
    } while (0)

// Into a fresh directory of this process (below $QZ_FUZZ_TMP, or on
// /dev/shm where there is one), removed at exit. The paths among libFuzzer's arguments (corpora, inputs,
// the artifact prefix) are made absolute first, so that they still name
// what they named.
inline void fuzz_enterdir(int* argc, char*** argv)
{
    namespace fs = std::filesystem;
    static std::vector<std::string> args;
    static std::vector<char*> ptrs;
    for (int i = 0; i < *argc; ++i) {
        std::string a = (*argv)[i];
        for (const char* opt : {"-artifact_prefix=", "-exact_artifact_path=", "-dict="})
            if (a.rfind(opt, 0) == 0 && a.size() > std::strlen(opt) && a[std::strlen(opt)] != '/')
                a = opt + (fs::current_path() / a.substr(std::strlen(opt))).string();
        if (i > 0 && !a.empty() && a[0] != '-' && a[0] != '/')
            a = (fs::current_path() / a).string();
        args.push_back(a);
    }
    for (auto& a : args)
        ptrs.push_back(a.data());
    ptrs.push_back(nullptr);
    *argv = ptrs.data();

    std::error_code ec;
    const char* given = std::getenv("QZ_FUZZ_TMP");  // scripts/fuzz.sh gives one and removes it afterwards
    fs::path base = given && *given                                                       ? fs::path(given)
                    : fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                          : fs::temp_directory_path();
    std::string tmpl = (base / "qzfuzz-XXXXXX").string();
    if (!::mkdtemp(tmpl.data()))
        std::abort();
    fs::current_path(tmpl);
    static std::string dir;
    dir = tmpl;
    std::atexit([] {
        std::error_code e;
        std::filesystem::remove_all(dir, e);
    });
}

inline std::vector<std::string> fuzz_files()
{
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator("."))
        names.push_back(e.path().filename().string());
    return names;
}

inline void fuzz_cleardir()
{
    std::error_code ec;
    for (auto& name : fuzz_files())
        std::filesystem::remove_all(name, ec);
}

// A pending new file of the DOS file layer left in the directory.
inline bool fuzz_hastemp()
{
    for (auto& name : fuzz_files())
        if (name.rfind(".qznew-", 0) == 0)
            return true;
    return false;
}

inline void fuzz_write(const std::string& name, const uint8_t* p, size_t n)
{
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(p), (std::streamsize)n);
}
inline void fuzz_write(const std::string& name, const bytes& b) { fuzz_write(name, b.data(), b.size()); }

inline bytes fuzz_read(const std::string& name)
{
    bytes b;
    if (FILE* f = std::fopen(name.c_str(), "rb")) {
        if (std::fseek(f, 0, SEEK_END) == 0) {
            long n = std::ftell(f);
            std::rewind(f);
            b.resize(n > 0 ? (size_t)n : 0);
            b.resize(std::fread(b.data(), 1, b.size(), f));
        }
        std::fclose(f);
    }
    return b;
}

inline bool fuzz_exists(const std::string& name)
{
    std::error_code ec;
    return std::filesystem::exists(name, ec);
}

// A DOS program as a player stub: an MZ header of two paragraphs, the load
// image the whole file.
inline bytes fuzz_stub(size_t n = 2048)
{
    bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (uint8_t)(i * 13 + 7);
    const uint8_t head[28] = {'M', 'Z', (uint8_t)(n % 512), (uint8_t)(n % 512 >> 8), (uint8_t)((n + 511) / 512),
                              (uint8_t)((n + 511) / 512 >> 8), 0, 0, 2, 0};
    std::memcpy(b.data(), head, sizeof head);
    return b;
}

// Reads the input front to back; past its end every read gives 0.
struct fuzzinput {
    const uint8_t* p;
    size_t n;
    uint8_t byte() { return n ? (--n, *p++) : 0; }
    uint16_t word() { return (uint16_t)(byte() | byte() << 8); }
    bool empty() const { return n == 0; }
    bytes take(size_t k)
    {
        k = k < n ? k : n;
        bytes b(p, p + k);
        p += k;
        n -= k;
        return b;
    }
};
