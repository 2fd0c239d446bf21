// The check of a project's inputs, as the compile will use them: each problem
// one line for a person. An error is what stops the compile; a warning is
// what the compile takes as it is although the intro then shows it wrong (or
// plays no music).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

struct checkline {
    bool error;
    std::string text;  // "NAME: what is wrong"
};

// Every input of qz and misc in the current directory, in the order the
// compile takes them, then the music module.
std::vector<checkline> checkintro();

// The lines on out as "error: ..." or "warning: ...", control characters and
// bytes from 128 up written as \xNN; with warningsonly, the errors are left
// out (the compile reports its own stop).
void printcheck(const std::vector<checkline>& lines, FILE* out, bool warningsonly = false);
