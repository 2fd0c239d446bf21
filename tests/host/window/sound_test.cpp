// The line out's way to the audio device: one frame at a time against a
// device that plays at its own clock, taking its buffer's worth at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "host/window/window_sound.h"

namespace {

// 1, 2, ... n
std::vector<int16_t> ramp(int n)
{
    std::vector<int16_t> s((size_t)n);
    std::iota(s.begin(), s.end(), (int16_t)1);
    return s;
}

TEST(soundpath, a_frame_at_the_lead_goes_as_it_is_and_an_empty_queue_gets_the_lead_of_silence_first)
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
    // Within 5 ms of the lead none; then 2 % * (off - 5 ms) / 35 ms, one in
    // 50 at most: 17.5 ms off one in 140, 32.5 ms one in 64.
    const row rows[] = {
        {62, 0}, {66, 0}, {58, 0},
        {80, -450}, {45, 450},
        {95, -984},
        {110, -1260}, {15, 1260}, {1, 1260},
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
        EXPECT_NEAR(total, r.changed, 1) << r.ms << " ms";
    }
}

TEST(soundpath, a_device_that_stops_taking_has_its_queue_let_go)
{
    winsound w;
    uint32_t queued = 0;
    int frames = 0, clears = 0;
    for (; frames < 400; ++frames) {
        soundstep st = sound_step(w, queued, ramp(630));
        if (st.clear) {
            ++clears;
            queued = 0;
            if (clears == 1) {
                EXPECT_EQ(st.queue.size(), soundlead + 630) << "silence, then the frame";
            }
        }
        queued += (uint32_t)st.queue.size();  // the device takes nothing
        ASSERT_LE(queued, lineout_rate + 2 * (soundlead + 630));
    }
    EXPECT_GE(clears, 2);
    EXPECT_EQ(w.cleared, clears);
}

// The host queues 630 samples 70 times a second (each wake up to jitter_ms
// late), the first time first samples (more: the program's start ran ahead
// of the clock, which the next frame waits for); the device takes
// nothing for idle seconds, then takes burst samples at a time for bursty
// seconds, then chunk samples each time its buffer has played, all at speed
// times the host's clock. Underruns: takes that found fewer samples queued.
struct device {
    double speed = 1;
    unsigned chunk = 1024;
    double jitter_ms = 0;
    unsigned first = 630;
    double idle = 0, bursty = 0;
    unsigned burst = 4410;
};

struct run {
    int underruns = 0, cleared = 0;
    double steered = 0;  // of the samples queued
    double highest_ms = 0;
    int underruns_after_start = 0;  // past 5 s
    double highest_ms_after_start = 0;
};

run play(double seconds, const device& d)
{
    winsound w;
    w.lead = sound_lead(d.chunk);
    run r;
    size_t queue = 0;
    double nexttake = d.idle;
    uint32_t seed = 12345;
    const int frames = (int)(seconds * 70);
    for (int f = 0; f < frames; ++f) {
        seed = seed * 1103515245 + 12345;
        // The frames after a first batch of more than a frame come when the
        // clock has caught up with it.
        const double start = f == 0 ? 0 : d.first / (double)lineout_rate - 1 / 70.0;
        const double wake = start + f / 70.0 + d.jitter_ms * 1e-3 * (double)(seed >> 16 & 0x7FFF) / 32768.0;
        while (nexttake <= wake) {
            const unsigned take = nexttake < d.idle + d.bursty ? d.burst : d.chunk;
            if (w.started && queue < take) {
                ++r.underruns;
                r.underruns_after_start += nexttake > 5;
            }
            queue -= std::min<size_t>(queue, take);
            nexttake += take / (lineout_rate * d.speed);
        }
        r.highest_ms = std::max(r.highest_ms, queue * 1000.0 / lineout_rate);
        if (wake > 5)
            r.highest_ms_after_start = std::max(r.highest_ms_after_start, queue * 1000.0 / lineout_rate);
        soundstep st = sound_step(w, (uint32_t)queue, std::vector<int16_t>(f == 0 ? d.first : 630, 7));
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
    // The usual device (1024 samples a take) and smaller ones keep the lead of 62 ms.
    EXPECT_EQ(sound_lead(256), soundlead);
    EXPECT_EQ(sound_lead(1024), soundlead);
    for (double speed : {0.98, 0.99, 0.995, 0.999, 1.0, 1.001, 1.005, 1.01, 1.02})
        for (unsigned chunk : {256u, 512u, 1024u, 2048u, 4096u})
            for (double jitter : {0.0, 4.0}) {
                device d;
                d.speed = speed;
                d.chunk = chunk;
                d.jitter_ms = jitter;
                run r = play(180, d);
                SCOPED_TRACE(testing::Message() << "speed " << speed << ", " << chunk << " samples a take, jitter "
                                                << jitter << " ms");
                EXPECT_EQ(r.underruns, 0);
                EXPECT_EQ(r.cleared, 0);
                // It follows the device, and steers no more than the drift asks.
                EXPECT_NEAR(r.steered, std::fabs(1 - speed), 0.001);
                EXPECT_LT(r.highest_ms, (sound_lead(chunk) + soundover) * 1000.0 / lineout_rate);
            }
}

TEST(soundpath, a_device_that_starts_late_has_the_sound_let_go_once_and_then_keeps_its_lead)
{
    // As a sound server may: nothing for a quarter of a second, then 100 ms
    // at a time for a second, while the program's start had run 223 ms
    // ahead. The queue stays far behind its lead: let go once, not again.
    for (double speed : {0.995, 1.0, 1.005}) {
        device d;
        d.speed = speed;
        d.first = 9844;
        d.idle = 0.25;
        d.bursty = 1.0;
        run r = play(30, d);
        SCOPED_TRACE(testing::Message() << "speed " << speed);
        EXPECT_LE(r.cleared, 1);
        EXPECT_EQ(r.underruns_after_start, 0);
        EXPECT_LT(r.highest_ms_after_start, soundlead * 1000.0 / lineout_rate + 50);
    }
}

}  // namespace
