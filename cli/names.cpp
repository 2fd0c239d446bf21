/*
 * Checks the names and numbers the commands are given and does their file reading and writing.
 * Names pass through batchname, which returns either a complete DOS file name or an empty string
 * with its message already printed, so a caller can just stop on empty. A converter has to call
 * readinput before writedosfile: the first refuses an output that is the input, the second doesn't
 * look for that.
 */
#include "cli/names.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "cli/batch.h"
#include "compiler/introcheck.h"
#include "project/projfile.h"
#include "project/qzrec.h"
#include "shell/printable.h"

// Only a to z change, by the 32 between the ASCII cases; other bytes stay as they are, whatever
// the locale.
std::string upcase(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    return s;
}

// The search starts at 1, so a leading dot belongs to the base: A.B.C gives A, .QZ stays whole.
std::string namebase(const std::string& name) { return name.substr(0, name.find('.', 1)); }

bool loadproject(const std::string& project, FILE* err, long* size)
{
    // Must come before projload, which for a short file leaves the rest at these values.
    resetintro();
    if (!projload(project.c_str(), size)) {
        std::fprintf(err, "qz: can't open %s\n", printable(project).c_str());
        return false;
    }
    return true;
}

bool isintro(const std::string& name)
{
    FILE* f = dos_fopen(name.c_str(), "rb");
    if (!f)
        return false;
    introlayout l;
    std::string why;
    bool ok = introread(f, l, why);
    std::fclose(f);
    return ok;
}

std::string batchname(const char* arg, const char* ext, FILE* err)
{
    std::string name = arg;
    if (name.find_first_of("/\\:") != std::string::npos || dos_resolve(name.c_str()).empty()) {
        std::fprintf(err, "qz: %s: give a file name of the current directory\n", printable(arg).c_str());
        return "";
    }
    size_t dot = name.find('.', 1);
    std::string base = name.substr(0, dot), x = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.size() > 8) {
        std::fprintf(err, "qz: %s: a base name has at most 8 characters, as the editor's fields take them\n",
                     printable(arg).c_str());
        return "";
    }
    // A.B.C splits into A and B.C, which has only 3 characters, so the dot needs its own test.
    if (x.size() > 3 || x.find('.') != std::string::npos) {
        std::fprintf(err, "qz: %s: an extension has at most 3 characters\n", printable(arg).c_str());
        return "";
    }
    std::string full = dot == std::string::npos ? name + ext : name;
    if (!dos_validname(full.c_str())) {
        std::fprintf(err, "qz: %s: not a name DOS can hold (letters, digits and !#$%%&'()-@^_`{}~ only)\n",
                     printable(arg).c_str());
        return "";
    }
    return full;
}

bool readhostfile(const std::string& path, std::vector<uint8_t>& data, FILE* err, size_t limit)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::fprintf(err, "qz: can't open %s\n", printable(path).c_str());
        return false;
    }
    data.clear();
    uint8_t buf[65536];
    size_t n;
    // Reading stops once the limit is passed, so data holds at most one buffer more than limit.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && data.size() <= limit)
        data.insert(data.end(), buf, buf + n);
    bool readerr = std::ferror(f);
    std::fclose(f);
    if (readerr)
        std::fprintf(err, "qz: can't read %s\n", printable(path).c_str());
    else if (data.size() > limit)
        std::fprintf(err, "qz: %s: more than %zu bytes, too large for an input\n", printable(path).c_str(), limit);
    return !readerr && data.size() <= limit;
}

bool readinput(const std::string& in, const std::string& output, const char* what, std::vector<uint8_t>& data,
               size_t limit, FILE* err)
{
    if (!readhostfile(in, data, err, limit))
        return false;
    // The input has been read but nothing written yet, so refusing here leaves it intact.
    if (dos_isfile(output.c_str(), in.c_str())) {
        std::fprintf(err, "qz: %s is the %s itself: give another output name\n", output.c_str(), what);
        return false;
    }
    return true;
}

bool writedosfile(const std::string& name, const uint8_t* data, size_t n, FILE* err)
{
    dos_newfile nf;
    bool ok = dos_create(nf, name.c_str());
    // A short write discards the new file; the commit runs only after a full one.
    if (ok && std::fwrite(data, 1, n, nf.f) != n) {
        dos_discard(nf);
        ok = false;
    } else if (ok)
        ok = dos_commit(nf);
    if (!ok)
        std::fprintf(err, "qz: can't write %s\n", name.c_str());
    return ok;
}

bool parsenumber(const char* arg, int lo, int hi, int& v, const char* what, FILE* err)
{
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(arg, &end, 10);
    // The digit test refuses the leading spaces and signs that strtol would take, such as +5. v
    // keeps its value on failure.
    if (end == arg || *end || errno || n < lo || n > hi || !std::isdigit((unsigned char)arg[0])) {
        std::fprintf(err, "qz: %s: %s is a number from %d to %d\n", printable(arg).c_str(), what, lo, hi);
        return false;
    }
    v = (int)n;
    return true;
}

bool parsepair(const char* arg, int& x, int& y, const char* what, FILE* err)
{
    std::string a = arg;
    size_t comma = a.find(',');
    if (comma == std::string::npos) {
        std::fprintf(err, "qz: %s: %s is X,Y\n", printable(arg).c_str(), what);
        return false;
    }
    std::string xs = a.substr(0, comma), ys = a.substr(comma + 1);
    // 160,100 gives 160 and 100; in 1,2,3 the second part is 2,3 and fails. x may already be set
    // when y fails.
    return parsenumber(xs.c_str(), 0, 319, x, what, err) && parsenumber(ys.c_str(), 0, 199, y, what, err);
}

std::string intronamed(const char* name, FILE* err)
{
    return name ? batchname(name, ".EXE", err)
                : onlyfile("*.EXE", "intro", [](const char* n) { return upcase(n) != "QZ.EXE" && isintro(n); }, err);
}
