/*
 * Loads a project and prints what the check finds in its inputs, turning error lines, but not
 * warnings, into exit status 1.
 */
#include "cli/batch.h"

#include <vector>

#include "check/check.h"
#include "cli/names.h"
#include "project/projfile.h"

int batchcheck(int argc, char** argv, FILE* out, FILE* err)
{
    if (argc > 1) {
        std::fprintf(err, "Usage: qz check [PROJECT[.QZ]]\n");
        return 2;
    }
    std::string project = argc == 1 ? batchname(argv[0], ".QZ", err)
                                    : onlyfile("*.QZ", "project file", [](const char*) { return true; }, err);
    if (project.empty())
        return 2;
    // Starts at projsize so that the size line below appears only when loadproject stores another
    // count.
    long n = projsize;
    if (!loadproject(project, err, &n))
        return 1;
    std::vector<checkline> lines;
    // A warning: a file of 1000 bytes is reported, yet by itself leaves the status at 0.
    if (n != projsize)
        lines.push_back({false, project + ": " + std::to_string(n) + " bytes, not 1125: " +
                                    (n < projsize ? "what it lacks keeps the start-up values"
                                                  : "only the first 1125 are read")});
    std::vector<checkline> rest = checkintro();
    lines.insert(lines.end(), rest.begin(), rest.end());
    printcheck(lines, err);
    bool errors = false;
    for (auto& l : lines)
        errors = errors || l.error;
    // Warnings alone suppress this line too, though the status is still 0.
    if (lines.empty())
        std::fprintf(out, "qz: %s: every input is as the compile and the player take it\n", project.c_str());
    return errors ? 1 : 0;
}
