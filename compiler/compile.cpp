// Placeholder until the compiler lands.
#include "compiler/compile.h"

void compileintro() {}
