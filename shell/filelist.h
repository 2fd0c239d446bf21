// The file list: the names that match a mask, in six columns.
#pragma once

void showfiles(const char* filemask);

// The prompt screen of the file commands: the desktop shade, the list of the
// files matching filemask, the prompt at column 2 of row 1, a base name of at
// most 8 characters typed from cursor column fieldx of row 2 into name (room
// for 13 bytes), the cursor back at the top-left, then ext appended.
void askfile(const char* filemask, const char* prompt, int fieldx, char* name, const char* ext);
