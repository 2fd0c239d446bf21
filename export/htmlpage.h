// The intro as one web page: the machine as WebAssembly with its loader,
// the page's own script, the intro and the files it reads, all in one HTML
// file that needs nothing else.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct pagefile {
    std::string name;  // its DOS name in the intro's directory
    std::vector<uint8_t> data;
};

// The page that plays program (one of files) with the machine's loader
// script and its WebAssembly.
std::string html_page(const std::string& program, const std::vector<pagefile>& files, const std::string& loader,
                      const std::vector<uint8_t>& wasm);

// RFC 4648 base64, with padding.
std::string base64(const std::vector<uint8_t>& data);
