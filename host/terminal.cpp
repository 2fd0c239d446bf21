// Placeholder until the terminal frontend lands.
#include "host/terminal.h"

frontend* terminal_open(const char** why)
{
    if (why)
        *why = "the terminal frontend is not built";
    return nullptr;
}

void terminal_close() {}
