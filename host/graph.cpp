// Placeholder until the graphics library lands: only the mode queries.
#include "host/graph.h"

#include "host/pc.h"

int getgraphmode() { return biosvideomode() == mode_vga256 ? 0 : -1; }
int getmaxx() { return 319; }
int getmaxy() { return 199; }
