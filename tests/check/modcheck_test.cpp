// The rule for the music modules that the player plays.
#include "check/modcheck.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "tests/check/modfile.h"

namespace {

// Returns modcheck's reason, empty when the module plays. The file is handed over as fwrite leaves
// it, positioned at its end, so modcheck has to find the start and the size by itself.
std::string checkbytes(const std::vector<uint8_t>& b, modinfo* info = nullptr)
{
    FILE* f = std::tmpfile();
    std::fwrite(b.data(), 1, b.size(), f);
    std::string why = modcheck(f, info);
    std::fclose(f);
    return why;
}

}  // namespace

TEST(modcheck, the_forms_the_player_plays)
{
    struct {
        const char* sig;
        int channels, samples;
    } cases[] = {{"M.K.", 4, 31}, {"M!K!", 4, 31}, {"FLT4", 4, 31}, {"4CHN", 4, 31},
                 {"6CHN", 6, 31}, {"8CHN", 8, 31}, {nullptr, 4, 15}};
    for (auto& c : cases) {
        modspec m;
        m.sig = c.sig;
        m.channels = c.channels;
        // The highest number counts, not how many are named: three orders need four patterns, and
        // pattern 2 must be in the file although no order plays it.
        m.order = {0, 3, 1};  // four patterns stored: 0 to 3
        m.orders = 3;
        modinfo info{};
        // A null signature can't be streamed as text, so the old form gets a label of its own.
        EXPECT_EQ(checkbytes(makemod(m), &info), "") << (c.sig ? c.sig : "15 samples");
        EXPECT_EQ(info.samples, c.samples);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.orders, 3);
        EXPECT_EQ(info.patterns, 4);
    }
}

// The damage is done to the finished bytes, so the header and the data behind it no longer agree.
// With 31 samples the song length is at 950, the order table at 952, the signature at 1080 and the
// patterns at 1084; two patterns of 1024 bytes thus end at 3132.
TEST(modcheck, every_count_and_length_against_the_file)
{
    using damage = std::function<void(modspec&, std::vector<uint8_t>&)>;
    struct {
        const char* what;
        damage d;
        // Only a part of the message, looked up with find. The orders damaged at entries 5 and 127
        // lie behind the song's two orders: the whole table counts, not just the part that is
        // played.
        const char* says;
    } cases[] = {
        {"one byte short of the last sample", [](modspec&, std::vector<uint8_t>& b) { b.pop_back(); },
         "sample 3 (100 bytes) ends 1 bytes past the end of the file"},
        {"cut in the patterns", [](modspec&, std::vector<uint8_t>& b) { b.resize(1084 + 1000); },
         "its 2 patterns (from the order table) need 3132 bytes with the header, and the file has 2084"},
        {"an order that names a pattern the file lacks", [](modspec&, std::vector<uint8_t>& b) { b[952 + 5] = 60; },
         "its 61 patterns"},
        {"song length 0", [](modspec&, std::vector<uint8_t>& b) { b[950] = 0; }, "a song length of 0 orders"},
        {"song length 129", [](modspec&, std::vector<uint8_t>& b) { b[950] = 129; }, "a song length of 129 orders"},
        {"an order of 128", [](modspec&, std::vector<uint8_t>& b) { b[952 + 127] = 128; },
         "order 127 names pattern 128 (below 128 play)"},
        {"an unknown signature", [](modspec&, std::vector<uint8_t>& b) { std::memcpy(&b[1080], "XM!!", 4); },
         "the signature \"XM!!\" is none of M.K., M!K!, FLT4, 4CHN, 6CHN, 8CHN"},
        {"too short for any module", [](modspec&, std::vector<uint8_t>& b) { b.resize(500); },
         "too short for a module (500 bytes)"},
        {"empty", [](modspec&, std::vector<uint8_t>& b) { b.clear(); }, "too short for a module (0 bytes)"},
    };
    for (auto& c : cases) {
        modspec m;
        std::vector<uint8_t> b = makemod(m);
        c.d(m, b);
        std::string why = checkbytes(b);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
    // A loop that ends at the sample's end plays, and one past it too (to
    // the sample's end), as the player plays them.
    for (auto loop : {std::pair<uint16_t, uint16_t>{80, 20}, {20, 100}}) {
        modspec m;
        // In words, against a first sample of 100: 80 + 20 ends exactly at its end, 20 + 100 goes
        // 20 past it.
        m.loops = {loop};
        EXPECT_EQ(checkbytes(makemod(m)), "") << loop.first << "+" << loop.second;
    }
}

// With 15 samples and no signature everything moves up: song length at 470, the tempo byte at 471,
// the order table at 472, the patterns at 600. Pairs such as 239 and 240 test both sides of a
// limit.
TEST(modcheck, the_15_sample_form_as_the_player_takes_it)
{
    struct {
        const char* what;
        int at;  // byte set to value
        uint8_t value;
        const char* says;  // "" plays
    } cases[] = {
        {"a tempo byte of 239", 471, 239, ""},
        {"a tempo byte of 240", 471, 240, "a tempo byte of 240 (below 240 play)"},
        {"a finetune", 20 + 30 + 24, 1, "sample 2 has a finetune byte of 1 (0 in this form)"},
        {"a volume of 65", 20 + 25, 65, "sample 1 has volume 65 (at most 64)"},
        {"an order of 63", 472 + 100, 63, ""},
        {"an order of 64", 472 + 100, 64, "order 100 names pattern 64 (below 64 play)"},
    };
    for (auto& c : cases) {
        modspec m;
        m.sig = nullptr;
        std::vector<uint8_t> b = makemod(m);
        // The patterns that the file holds, counted before the byte is changed: 2, from orders 0
        // and 1.
        size_t patterns = 0;
        for (int i = 472; i < 600; ++i)
            patterns = std::max<size_t>(patterns, b[i] + 1u);
        b[c.at] = c.value;
        size_t more = 0;  // the patterns a higher order needs
        for (int i = 472; i < 600; ++i)
            more = std::max<size_t>(more, b[i] + 1u);
        // Order 63 needs 64 patterns, so 62 of 1024 bytes are put in; otherwise the file would be
        // refused for its length and the order's own limit would go untested. Order 64 would need
        // 65 and gets none, as it must be refused for its number.
        if (more > patterns && more <= 64)
            b.insert(b.begin() + 600, (more - patterns) * 1024, 0);
        std::string why = checkbytes(b);
        // An empty text is found in any string, so the cases that play need an exact comparison.
        if (!*c.says)
            EXPECT_EQ(why, "") << c.what;
        else
            EXPECT_NE(why.find(c.says), std::string::npos) << c.what << ": " << why;
    }
}
