#include "export/htmlpage.h"

#include <cstdio>
#include <utility>

extern const char html_template[];

namespace {

// A string as a JavaScript string literal that is safe inside a script
// element (no "</script", no line ends).
std::string jsstring(const std::string& s)
{
    std::string o = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\')
            o += {'\\', (char)c};
        else if (c < 0x20 || c == '<' || c == '>' || c == '&' || c >= 0x7F) {
            char u[8];
            std::snprintf(u, sizeof u, "\\u%04x", c);
            o += u;
        } else
            o += (char)c;
    }
    return o + "\"";
}

// Text for an HTML element's content.
std::string htmltext(const std::string& s)
{
    std::string o;
    for (char c : s)
        o += c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '&' ? "&amp;" : std::string(1, c);
    return o;
}

// The loader inside a script element: a "</script" in it (in a string or a
// comment) would end the element early, "<\/script" means the same in both.
std::string scripttext(std::string s)
{
    for (size_t at = 0; (at = s.find("</", at)) != std::string::npos; at += 3)
        s.replace(at, 2, "<\\/");
    return s;
}

// The template with each of its marks ("@NAME@") replaced; what is put in
// is never looked at for marks again.
std::string fill(const std::string& t, const std::vector<std::pair<std::string, std::string>>& marks)
{
    std::string o;
    size_t at = 0;
    for (;;) {
        size_t best = std::string::npos;
        const std::pair<std::string, std::string>* which = nullptr;
        for (auto& m : marks)
            if (size_t p = t.find(m.first, at); p < best) {
                best = p;
                which = &m;
            }
        if (!which)
            return o + t.substr(at);
        o += t.substr(at, best - at) + which->second;
        at = best + which->first.size();
    }
}

}  // namespace

std::string base64(const std::vector<uint8_t>& data)
{
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string o;
    o.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < data.size(); i += 3) {
        uint32_t v = (uint32_t)data[i] << 16 | (uint32_t)data[i + 1] << 8 | data[i + 2];
        o += {digits[v >> 18], digits[v >> 12 & 63], digits[v >> 6 & 63], digits[v & 63]};
    }
    if (i + 1 == data.size()) {
        uint32_t v = (uint32_t)data[i] << 16;
        o += {digits[v >> 18], digits[v >> 12 & 63], '=', '='};
    } else if (i + 2 == data.size()) {
        uint32_t v = (uint32_t)data[i] << 16 | (uint32_t)data[i + 1] << 8;
        o += {digits[v >> 18], digits[v >> 12 & 63], digits[v >> 6 & 63], '='};
    }
    return o;
}

std::string html_page(const std::string& program, const std::vector<pagefile>& files, const std::string& loader,
                      const std::vector<uint8_t>& wasm)
{
    std::string intro = "{\n    program: " + jsstring(program) + ",\n    files: [";
    for (auto& f : files)
        intro += "\n      { name: " + jsstring(f.name) + ", data: \"" + base64(f.data) + "\" },";
    intro += "\n    ],\n    wasm: \"" + base64(wasm) + "\",\n  }";
    return fill(html_template, {{"@TITLE@", htmltext(program)}, {"@INTRO@", intro}, {"@LOADER@", scripttext(loader)}});
}
