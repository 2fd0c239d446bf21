// The compile command: the intro project into an intro executable.
#pragma once

void compileintro();
