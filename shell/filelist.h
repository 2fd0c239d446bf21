// The file list: the names that match a mask, in six columns.
#pragma once

void showfiles(const char* filemask);
