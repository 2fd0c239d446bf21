#include "check/modcheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint32_t words(const uint8_t (&be)[2]) { return (uint32_t)(be[0] << 8 | be[1]); }

struct form {
    const char* sig;
    int channels;
};
constexpr form forms[] = {{"M.K.", 4}, {"M!K!", 4}, {"FLT4", 4}, {"4CHN", 4}, {"6CHN", 6}, {"8CHN", 8}};

// Header size of the form with this many samples: title, samples, song
// length, restart byte, order table, and the signature of the 31-sample form.
long headersize(int samples) { return modtitlesize + samples * modsamplesize + 2 + modorders + (samples == 31 ? 4 : 0); }

std::string num(uint64_t v) { return std::to_string(v); }

// The sample headers, song length and order table of one form, against the
// file's size; empty when everything fits.
std::string checkform(const uint8_t* h, long size, int samples, int channels, modinfo& info)
{
    const uint8_t* songlen = h + modtitlesize + samples * modsamplesize;
    const uint8_t* order = songlen + 2;
    info = modinfo{samples, channels, songlen[0], 0};
    if (info.orders < 1 || info.orders > modorders)
        return "a song length of " + num(info.orders) + " orders (1 to 128 play)";
    // Every entry of the table, also past the song length, names a pattern
    // stored: below 128 (64 in the 15-sample form).
    const int most = samples == 31 ? 128 : 64;
    for (int i = 0; i < modorders; ++i) {
        if (order[i] >= most)
            return "order " + num(i) + " names pattern " + num(order[i]) + " (below " + num(most) + " play)";
        info.patterns = std::max(info.patterns, order[i] + 1);
    }

    uint64_t need = (uint64_t)headersize(samples);
    uint64_t patternbytes = (uint64_t)info.patterns * modrows * channels * modnotesize;
    if (need + patternbytes > (uint64_t)size)
        return "its " + num(info.patterns) + " patterns (from the order table) need " + num(need + patternbytes) +
               " bytes with the header, and the file has " + num((uint64_t)size);
    need += patternbytes;
    for (int s = 0; s < samples; ++s) {
        modsample smp;
        std::memcpy(&smp, h + modtitlesize + s * modsamplesize, sizeof smp);
        uint64_t len = 2ull * words(smp.length);
        if (need + len > (uint64_t)size)
            return "sample " + num(s + 1) + " (" + num(len) + " bytes) ends " + num(need + len - (uint64_t)size) +
                   " bytes past the end of the file";
        need += len;
        // A loop past the sample's end plays to the end: nothing to say.
    }
    return "";
}

// The 15-sample form has no signature: its header must look like one, as
// the player takes it: every sample's volume at most 64 and its finetune
// 0, the tempo byte below 240. Empty when it does.
std::string looks15(const uint8_t* h)
{
    for (int s = 0; s < 15; ++s) {
        const uint8_t* smp = h + modtitlesize + s * modsamplesize;
        if (smp[25] > 64)
            return "sample " + num(s + 1) + " has volume " + num(smp[25]) + " (at most 64)";
        if (smp[24] != 0)
            return "sample " + num(s + 1) + " has a finetune byte of " + num(smp[24]) + " (0 in this form)";
    }
    uint8_t tempo = h[modtitlesize + 15 * modsamplesize + 1];
    if (tempo >= 240)
        return "a tempo byte of " + num(tempo) + " (below 240 play)";
    return "";
}

}  // namespace

std::string modcheck(FILE* f, modinfo* out)
{
    modinfo info{};
    if (std::fseek(f, 0, SEEK_END) != 0)
        return "can't be read";
    long size = std::ftell(f);
    std::rewind(f);
    uint8_t h[1084] = {};
    size_t got = std::fread(h, 1, sizeof h, f);
    if (size < 0 || (long)got < std::min<long>(size, (long)sizeof h))
        return "can't be read";
    if (size < headersize(15))
        return "too short for a module (" + num((uint64_t)size) + " bytes)";

    std::string why;
    bool known = false;
    if (size >= headersize(31))
        for (auto& fm : forms)
            if (std::memcmp(h + 1080, fm.sig, 4) == 0) {
                known = true;
                why = checkform(h, size, 31, fm.channels, info);
            }
    if (!known) {
        // No signature the player knows: a 15-sample module, or nothing it plays.
        why = looks15(h);
        if (why.empty())
            why = checkform(h, size, 15, 4, info);
        if (!why.empty() && size >= headersize(31)) {
            std::string sig;
            for (int i = 1080; i < 1084; ++i)
                sig += h[i] >= 32 && h[i] < 127 ? std::string(1, (char)h[i]) : "?";
            return "not a module the player knows: the signature \"" + sig +
                   "\" is none of M.K., M!K!, FLT4, 4CHN, 6CHN, 8CHN, and as a 15-sample module: " + why;
        }
        if (!why.empty())
            return "not a module the player knows: as a 15-sample module: " + why;
    }
    if (why.empty() && out)
        *out = info;
    return why;
}
