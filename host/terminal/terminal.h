// The terminal frontend: the text screens in a real terminal.
#pragma once
#include "host/frontend.h"

// The terminal on standard input and output; nullptr with a message in why
// when there is no terminal.
frontend* terminal_open(const char** why);
// Give the terminal back as it was (also called on every exit path).
void terminal_close();
