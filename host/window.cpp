// Placeholder until the window frontend lands.
#include "host/window.h"

frontend* window_open(const char** why)
{
    if (why)
        *why = "the window frontend is not built";
    return nullptr;
}

frontend* window_graphics_open(const char** why)
{
    if (why)
        *why = "the window frontend is not built";
    return nullptr;
}
