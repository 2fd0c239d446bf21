#include "play/musicfit.h"

#include <cstring>
#include <vector>

#include "host/pc/pc.h"
#include "host/pc/x86/machine.h"

namespace {

// "QZMU", samples, channels, paragraphs, 31 states, no memory, paragraphs needed
constexpr size_t reportsize = 42;

}  // namespace

musicfit play_musicfit(const std::string& path)
{
    musicfit f;
    std::vector<uint8_t> got;
    machineopts m;
    m.program = "QZPROBE.EXE";
    m.programpath = path;
    m.tail = " /M /K:1";
    m.captured = {"QZMUSIC.BIN"};
    m.onclose = [&](const std::string&, const std::vector<uint8_t>& data) { got = data; };
    m.done = [&] { return !got.empty(); };
    m.limit_ns = 60'000'000'000ull;  // start-up reads at most a few MB
    m.timeout_ms = 60000;             // and of real time no more than a headless qz play
    pc_poweron(false, false);
    machineresult r = machine_run(m);
    if (got.size() != reportsize || std::memcmp(got.data(), "QZMU", 4) != 0) {
        f.why = r.end == machine_exited ? "the intro ended with exit code " + std::to_string(r.exitcode)
                : r.message.empty()     ? "the player gave no report of its music"
                                        : "the intro " + r.message;
        return f;
    }
    f.ran = true;
    f.samples = got[4];
    f.channels = got[5];
    f.blockbytes = 16u * (uint32_t)(got[6] | got[7] << 8);
    std::memcpy(f.state, got.data() + 8, sizeof f.state);
    f.nomem = got[39] != 0;
    f.needbytes = 16u * (uint32_t)(got[40] | got[41] << 8);
    return f;
}
