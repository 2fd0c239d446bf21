/*
 * Converts the offset table to and from its file bytes; both directions share one walk, so their
 * entry order can't differ.
 */
#include "compiler/offrec.h"

namespace {

// Every entry in file order.
template <class table, class fn>
void eachentry(table& t, fn f)
{
    for (auto& v : t.bin)
        f(v);
    for (auto& v : t.sprite)
        f(v);
    f(t.text);
    f(t.font);
    for (auto& v : t.cycle)
        f(v);
    f(t.ansi);
    f(t.misc);
}

}  // namespace

void offrec_pack(const offrec& t, uint8_t* out)
{
    // out is captured by reference and moves on across entries; 0x12345678 becomes 78 56 34 12.
    eachentry(t, [&out](uint32_t v) {
        for (int b = 0; b < 4; ++b)
            *out++ = (uint8_t)(v >> (8 * b));
    });
}

void offrec_unpack(const uint8_t* in, offrec& t)
{
    eachentry(t, [&in](uint32_t& v) {
        v = (uint32_t)in[0] | (uint32_t)in[1] << 8 | (uint32_t)in[2] << 16 | (uint32_t)in[3] << 24;
        in += 4;
    });
}
