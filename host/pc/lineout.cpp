#include "host/pc/lineout.h"

#include <cstddef>

lineoutstate lineout;

namespace {

// At most a few seconds wait untaken; what is older goes.
constexpr size_t maxkept = lineout_rate * 4;

// The moment of sample k.
uint64_t sampletime(uint64_t k) { return (uint64_t)((unsigned __int128)k * 1000000000u / lineout_rate); }

}  // namespace

void lineout_poweron() { lineout = lineoutstate{}; }

void lineout_until(uint64_t ns)
{
    // A long time at one level: only the samples that will be kept are made.
    const uint64_t upto = (uint64_t)(((unsigned __int128)ns * lineout_rate + 999999999) / 1000000000);
    if (upto > lineout.emitted && upto - lineout.emitted >= maxkept) {
        lineout.dropped += lineout.samples.size() + (upto - lineout.emitted) - maxkept;
        lineout.samples.assign(maxkept, lineout.level);
        lineout.emitted = upto;
        return;
    }
    while (sampletime(lineout.emitted) < ns) {
        lineout.samples.push_back(lineout.level);
        ++lineout.emitted;
    }
    if (lineout.samples.size() > maxkept) {
        size_t n = lineout.samples.size() - maxkept;
        lineout.samples.erase(lineout.samples.begin(), lineout.samples.begin() + (long)n);
        lineout.dropped += n;
    }
}

void lineout_set(uint64_t ns, int16_t level)
{
    lineout_until(ns);
    lineout.level = level;
}

std::vector<int16_t> lineout_take()
{
    std::vector<int16_t> out;
    out.swap(lineout.samples);
    return out;
}
