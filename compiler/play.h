// Running a compiled intro on a DOS machine: DOSBox with a configuration of
// our own. (A built-in machine will sit beside it.)
#pragma once
#include <cstdio>
#include <string>

// The DOSBox configuration for running program (a DOS file name) from the
// directory mountpath as C:: a Sound Blaster 16, cycles that keep up with
// the player's every frame, and DOSBox closing when the program ends.
std::string dosboxconf(const std::string& mountpath, const std::string& program);

// Run intro, a file of the current directory, in DOSBox and wait for it.
// Returns DOSBox's exit status; 1 with a message on err when DOSBox is not
// installed or can't be started.
int playdosbox(const std::string& intro, FILE* err);
