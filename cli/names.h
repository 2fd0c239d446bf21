// What the commands share: the names they take, the one file of a kind in
// the current directory, the project they load.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "host/pc/dos.h"

std::string upcase(std::string s);

// The base name of a DOS file name (up to its extension's dot).
std::string namebase(const std::string& name);

// The one file of the current directory that matches mask and passes test;
// empty, with a message, when there is none or more than one.
template <class testfn>
std::string onlyfile(const char* mask, const char* what, testfn test, FILE* err)
{
    std::vector<std::string> found;
    ffblk ff;
    for (int r = findfirst(mask, &ff, 0); r == 0; r = findnext(&ff))
        if (test(ff.ff_name))
            found.push_back(ff.ff_name);
    if (found.size() == 1)
        return found[0];
    if (found.empty())
        std::fprintf(err, "qz: no %s in this directory: name one\n", what);
    else {
        std::string list;
        for (auto& n : found)
            list += (list.empty() ? "" : ", ") + n;
        std::fprintf(err, "qz: %zu %ss in this directory (%s): name one\n", found.size(), what, list.c_str());
    }
    return "";
}

// The project file: loaded over the start-up values, as a short file in
// the editor's load; size (when given) gets the file's size.
bool loadproject(const std::string& project, FILE* err, long* size = nullptr);

// Whether name is an intro executable with a valid offset table.
bool isintro(const std::string& name);

// The intro a command names (".EXE" added), or without a name the one intro
// of the current directory (a .EXE with a valid table other than QZ.EXE);
// empty, with a message on err, when there is none.
std::string intronamed(const char* name, FILE* err);

// A file of the host (any path) read whole into data, at most limit bytes;
// false, with one line on err, when it can't be read or is longer.
bool readhostfile(const std::string& path, std::vector<uint8_t>& data, FILE* err, size_t limit = 64u << 20);

// The input of a converter read whole from any host path, for an output of
// the current directory that must not be the input itself (what: "text",
// "picture"); false, with one line on err, when it can't be.
bool readinput(const std::string& in, const std::string& output, const char* what, std::vector<uint8_t>& data,
               size_t limit, FILE* err);

// data written as the DOS file name in the current directory, whole or not
// at all; false, with one line on err, when it can't be.
bool writedosfile(const std::string& name, const uint8_t* data, size_t n, FILE* err);

// A whole decimal number from lo to hi in arg; false, with a line on err
// naming what, when it isn't one.
bool parsenumber(const char* arg, int lo, int hi, int& v, const char* what, FILE* err);
// "X,Y": a point of the 320x200 picture.
bool parsepair(const char* arg, int& x, int& y, const char* what, FILE* err);
