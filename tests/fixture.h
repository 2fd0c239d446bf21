// Shared test fixture: a powered-on PC on the memory frontend, run in a fresh
// empty directory that is removed afterwards.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/memfront/memfront.h"
#include "host/pc/pc.h"
#include "shell/screen.h"

// A DOS program of n bytes (at least 32) as a player stub: an MZ header of
// two paragraphs without relocations whose load image is the whole file,
// then bytes that vary with seed.
inline std::vector<uint8_t> dosprogram(size_t n, int seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = (uint8_t)(i * 31 + seed);
    const uint8_t head[28] = {'M', 'Z', (uint8_t)(n % 512), (uint8_t)(n % 512 >> 8), (uint8_t)((n + 511) / 512),
                              (uint8_t)((n + 511) / 512 >> 8), 0, 0, 2, 0};
    std::copy(head, head + 28, b.begin());
    return b;
}

struct pcfixture : ::testing::Test {
    memfront fe;
    std::filesystem::path olddir, dir;

    void SetUp() override
    {
        olddir = std::filesystem::current_path();
        std::string tmpl = (std::filesystem::temp_directory_path() / "qztest-XXXXXX").string();
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        dir = mkdtemp_dir(buf.data());
        std::filesystem::current_path(dir);
        memfront_start(fe);
        scrn = MK_FP(0xB800, 0);
    }
    void TearDown() override
    {
        std::filesystem::current_path(olddir);
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(dir, ec);
        pc.fe = nullptr;
    }

    static std::string mkdtemp_dir(char* tmpl);

    static void writefile(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static void writefile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    static std::vector<uint8_t> readfile(const std::string& name)
    {
        std::ifstream f(name, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
};
