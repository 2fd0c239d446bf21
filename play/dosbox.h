// Running an intro in DOSBox, with a configuration of our own.
#pragma once
#include <cstdio>
#include <string>

// Whether DOSBox's configuration and its start-up batch take s as it is:
// letters, digits and the marks only (no quotes, no %, no separators), not empty.
bool dosboxplain(const std::string& s, const char* marks);

// The DOSBox configuration for running program (a DOS file name) from the
// directory mountpath as C:: a Sound Blaster 16, cycles that keep up with
// the player's every frame, and DOSBox closing when the program ends.
std::string dosboxconf(const std::string& mountpath, const std::string& program);

// Run intro, a file of the current directory, in DOSBox and wait for it.
// Returns DOSBox's exit status; 1 with a message on err when DOSBox is not
// installed or can't be started.
int playdosbox(const std::string& intro, FILE* err);
