// Names and bytes that come from files, made safe to print on a terminal.
#pragma once
#include <string>
#include <string_view>

// s with every control character and every byte from 7Fh up written as \xNN,
// so that nothing of it reaches a terminal as a command.
std::string printable(std::string_view s);
