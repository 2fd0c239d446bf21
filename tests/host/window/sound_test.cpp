// The line out's way to the audio device: one frame at a time against a
// device that plays at its own clock, taking its buffer's worth at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <numeric>

#include "host/window/window_sound.h"

namespace {

std::vector<int16_t> ramp(int n, int from = 1)
{
    std::vector<int16_t> s((size_t)n);
    std::iota(s.begin(), s.end(), (int16_t)from);
    return s;
}

TEST(soundpath, a_frame_at_the_lead_goes_as_it_is_and_the_first_gets_the_lead_of_silence)
{
    winsound w;
    soundstep first = sound_step(w, 0, ramp(630));
    ASSERT_EQ(first.queue.size(), soundlead + 630);
    EXPECT_TRUE(std::all_of(first.queue.begin(), first.queue.begin() + soundlead, [](int16_t v) { return v == 0; }));
    EXPECT_EQ(first.queue[soundlead], 1);
    EXPECT_EQ(w.gaps, 0);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(sound_step(w, soundlead, ramp(630)).queue, ramp(630));
    EXPECT_EQ(w.steered, 0u);
    EXPECT_EQ(w.queued, 201u * 630);
    // Dry again once begun: a gap, and the lead again.
    EXPECT_EQ(sound_step(w, 0, ramp(630)).queue.size(), soundlead + 630);
    EXPECT_EQ(w.gaps, 1);
}

TEST(soundpath, a_queue_off_its_lead_has_samples_doubled_or_dropped_more_often_the_further_it_is)
{
    struct row {
        double ms;     // the queue's length, held there
        int changed;   // samples more (doubled) or fewer (dropped) in 100 frames of 630
    };
    const row rows[] = {
        {62, 0}, {70, 0}, {55, 0},                     // within 12 ms of the lead
        {80, -126}, {45, 126},                         // up to 25 ms off: one in 500
        {95, -630}, {30, 630},                         // up to 40 ms: one in 100
        {110, -1260}, {15, 1260}, {1, 1260},           // further: one in 50
    };
    for (const row& r : rows) {
        winsound w;
        sound_step(w, 0, ramp(630));
        const uint32_t queued = (uint32_t)std::lround(r.ms * lineout_rate / 1000);
        for (int i = 0; i < 400; ++i)  // the average settles
            sound_step(w, queued, ramp(630));
        w.phase = 0;
        long total = 0;
        for (int i = 0; i < 100; ++i) {
            soundstep st = sound_step(w, queued, ramp(630));
            EXPECT_FALSE(st.clear);
            total += (long)st.queue.size() - 630;
            // Order kept: each sample is its predecessor, the next one or the one after.
            for (size_t k = 1; k < st.queue.size(); ++k)
                ASSERT_TRUE(st.queue[k] - st.queue[k - 1] >= 0 && st.queue[k] - st.queue[k - 1] <= 2) << r.ms;
            ASSERT_GE(st.queue.front(), 1);
        }
        EXPECT_EQ(total, r.changed) << r.ms << " ms";
    }
}

TEST(soundpath, a_queue_that_lags_too_far_is_let_go)
{
    winsound w;
    sound_step(w, 0, ramp(630));
    soundstep st = sound_step(w, soundmax + 1, ramp(630));
    EXPECT_TRUE(st.clear);
    EXPECT_EQ(st.queue.size(), soundlead + 630);
    EXPECT_EQ(w.cleared, 1);
}

// The host queues 630 samples 70 times a second (each wake up to jitter_ms
// late); the device takes chunk samples each time its buffer has played,
// at speed times the host's clock. Underruns: takes that found fewer.
struct run {
    int underruns = 0, cleared = 0;
    double steered = 0;  // of the samples queued
    double lowest_ms = 1e9, highest_ms = 0;
};

run play(double seconds, double speed, unsigned chunk, double jitter_ms)
{
    winsound w;
    run r;
    size_t queue = 0;
    double nexttake = 0;
    uint32_t seed = 12345;
    const int frames = (int)(seconds * 70);
    for (int f = 0; f < frames; ++f) {
        seed = seed * 1103515245 + 12345;
        const double wake = f / 70.0 + jitter_ms * 1e-3 * (double)(seed >> 16 & 0x7FFF) / 32768.0;
        for (; nexttake <= wake; nexttake += chunk / (lineout_rate * speed)) {
            if (w.started && queue < chunk && nexttake > 1.0)
                ++r.underruns;
            queue -= std::min<size_t>(queue, chunk);
        }
        if (f > 70) {
            r.lowest_ms = std::min(r.lowest_ms, queue * 1000.0 / lineout_rate);
            r.highest_ms = std::max(r.highest_ms, queue * 1000.0 / lineout_rate);
        }
        soundstep st = sound_step(w, (uint32_t)queue, std::vector<int16_t>(630, 7));
        if (st.clear)
            queue = 0;
        queue += st.queue.size();
    }
    r.cleared = w.cleared;
    r.steered = (double)w.steered / (double)w.queued;
    return r;
}

TEST(soundpath, a_device_up_to_two_percent_off_the_hosts_clock_plays_without_a_gap)
{
    for (double speed : {0.98, 0.99, 0.995, 0.999, 1.0, 1.001, 1.005, 1.01, 1.02})
        for (unsigned chunk : {256u, 512u, 1024u})
            for (double jitter : {0.0, 4.0}) {
                run r = play(180, speed, chunk, jitter);
                SCOPED_TRACE(testing::Message() << "speed " << speed << ", " << chunk << " samples a take, jitter "
                                                << jitter << " ms");
                EXPECT_EQ(r.underruns, 0);
                EXPECT_EQ(r.cleared, 0);
                // It follows the device, and steers no more than the drift asks.
                EXPECT_NEAR(r.steered, std::fabs(1 - speed), 0.001);
                EXPECT_LT(r.highest_ms, 250);
            }
}

}  // namespace
