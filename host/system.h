// What the program asks of the host system beyond the emulated PC: the files
// installed beside it, other programs to run, a private scratch directory.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// The file name installed with the program (share/qz/ of its prefix, found
// from where the running program lies); empty when there is none.
std::string host_installedfile(const char* name);

// The program of that name on PATH; empty when there is none.
std::string host_which(const char* program);

// Run argv (argv[0] a path), wait for it and give its exit status, 128 + the
// signal that ended it, or -1 with the reason in why when it can't start.
// Ctrl-C and Ctrl-\ go to the program alone while it runs.
int host_run(const std::vector<std::string>& argv, std::string& why);

// A fresh directory of the user's own for one run's files (empty on failure),
// and its removal with everything in it (links are removed, not followed).
std::string host_tempdir();
void host_removetree(const std::string& dir);

// A symbolic link at link to the current directory.
bool host_linkcwd(const std::string& link);

// Whether the stream goes to a terminal.
bool host_isterminal(FILE* f);
