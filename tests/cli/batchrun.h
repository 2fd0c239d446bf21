// A command of qz run as the shell runs it: its arguments, its status and
// what it wrote to standard output and standard error.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct ran {
    int status;
    std::string out, err;
};

inline std::string readback(FILE* f)
{
    std::string s;
    std::rewind(f);
    int c;
    while ((c = std::fgetc(f)) != EOF)
        s += (char)c;
    std::fclose(f);
    return s;
}

inline ran run(int (*cmd)(int, char**, FILE*, FILE*), std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    int status = cmd((int)argv.size(), argv.data(), out, err);
    return {status, readback(out), readback(err)};
}
