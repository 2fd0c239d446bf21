/*
 * Creates a test directory from the template; mkdtemp rewrites tmpl in place.
 */
#include "tests/fixture.h"

#include <stdlib.h>

std::string pcfixture::mkdtemp_dir(char* tmpl)
{
    char* d = ::mkdtemp(tmpl);
    if (!d)
        throw std::runtime_error("can't make a test directory");
    return d;
}
