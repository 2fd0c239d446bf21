#include "cli/names.h"

#include "cli/batch.h"
#include "compiler/introcheck.h"
#include "project/projfile.h"
#include "project/qzrec.h"
#include "shell/printable.h"

std::string upcase(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 32);
    return s;
}

std::string namebase(const std::string& name) { return name.substr(0, name.find('.', 1)); }

bool loadproject(const std::string& project, FILE* err, long* size)
{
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
