#include "host/window/window_sound.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double ms = lineout_rate / 1000.0;  // samples a millisecond

// One sample in this many dropped or doubled, for the queue's average this
// far from the lead; 0: none.
unsigned steerevery(double off)
{
    off = std::fabs(off);
    return off < 12 * ms ? 0 : off < 25 * ms ? 500 : off < 40 * ms ? 100 : 50;
}

}  // namespace

soundstep sound_step(winsound& w, uint32_t queued, const std::vector<int16_t>& s)
{
    soundstep st;
    if (w.started) {
        w.minqueued = std::min(w.minqueued, queued);
        w.maxqueued = std::max(w.maxqueued, queued);
    }
    if (queued > soundmax) {
        st.clear = true;
        ++w.cleared;
        queued = 0;
    }
    if (queued == 0) {
        w.gaps += w.started;
        w.started = true;
        st.queue.assign(soundlead, 0);
        w.level = soundlead;
    } else {
        w.level += ((double)queued - w.level) / 32;
    }
    const size_t lead = st.queue.size();
    const double off = w.level - soundlead;
    const unsigned every = queued == 0 ? 0 : steerevery(off);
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
