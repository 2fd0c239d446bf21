#include "host/window/window_sound.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ms = lineout_rate / 1000.0;  // samples a millisecond

// One sample in this many dropped or doubled, for the queue's average this
// far from the lead; 0: none. Within 5 ms none; then a share that grows
// with the distance, to 2 % at 40 ms and beyond.
unsigned steerevery(double off)
{
    const double share = std::min((std::fabs(off) - 5 * ms) / (35 * ms), 1.0) * 0.02;
    return share <= 0 ? 0 : (unsigned)std::clamp(std::lround(1 / std::max(share, 1e-6)), 50L, 1000000L);
}

}  // namespace

uint32_t sound_lead(uint32_t chunk)
{
    // Before a take the queue holds its average less half a take and half a
    // frame; twice a chunk and a frame keep 12 ms or more there.
    const uint64_t need = 2 * (uint64_t)chunk + lineout_rate / 70;
    return (uint32_t)std::min<uint64_t>(std::max<uint64_t>(soundlead, need), lineout_rate);
}

soundstep sound_step(winsound& w, uint32_t queued, const std::vector<int16_t>& s)
{
    soundstep st;
    if (w.started) {
        w.minqueued = std::min(w.minqueued, queued);
        w.maxqueued = std::max(w.maxqueued, queued);
    }
    if (queued > w.lead + soundover) {
        st.clear = true;
        ++w.cleared;
        queued = 0;
    }
    if (queued == 0) {
        w.gaps += w.started;
        w.started = true;
        st.queue.assign(w.lead, 0);
        w.level = w.lead;
    } else {
        w.level += ((double)queued - w.level) / 32;
    }
    const size_t lead = st.queue.size();
    const double off = w.level - w.lead;
    const unsigned every = steerevery(off);  // none after a gap: the level is the lead
    st.queue.reserve(st.queue.size() + s.size() + (every ? s.size() / every + 1 : 0));
    for (int16_t v : s) {
        if (every && ++w.phase % every == 0) {
            ++w.steered;
            if (off > 0)
                continue;  // dropped
            st.queue.push_back(v);  // doubled
        }
        st.queue.push_back(v);
    }
    w.queued += st.queue.size() - lead;
    return st;
}
