#include "fplayer/src/fplayer/effect.h"

#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/stream.h"

namespace fplayer {

const effect effect::identity;

namespace {

// Bytes of each filter type that follow its id byte; the convolution and gradient
// filters carry counts and are sized by them.
int fixed_filter_size(int id)
{
    switch (id) {
    case 0: return 23; // drop shadow
    case 1: return 9;  // blur
    case 2: return 15; // glow
    case 3: return 27; // bevel
    case 6: return 80; // colour matrix
    default: return -1;
    }
}

bool read_bytes(stream* in, int n, filter* f)
{
    for (int i = 0; i < n; i++)
        f->m_data.push_back(in->read_u8());
    return !in->has_error();
}

bool read_filter(stream* in, filter* f)
{
    const int fixed = fixed_filter_size(f->m_id);
    if (fixed >= 0)
        return read_bytes(in, fixed, f);
    if (f->m_id == 4 || f->m_id == 7) {
        // gradient glow / gradient bevel: a colour count, then 5 bytes per colour and 19 more
        const int count = in->read_u8();
        f->m_data.push_back((uint8_t)count);
        return read_bytes(in, count * 5 + 19, f);
    }
    if (f->m_id == 5) {
        // convolution: matrix x, y, then 4-byte divisor and bias, x*y floats, colour, flags
        const int x = in->read_u8(), y = in->read_u8();
        f->m_data.push_back((uint8_t)x);
        f->m_data.push_back((uint8_t)y);
        return read_bytes(in, 8 + x * y * 4 + 5, f);
    }
    return false;
}

} // namespace

bool read_filter_list(stream* in, effect& e)
{
    const int count = in->read_u8();
    for (int i = 0; i < count; i++) {
        filter f;
        f.m_id = in->read_u8();
        if (!read_filter(in, &f)) {
            log_error("read_filter_list: bad filter %d (type %d)\n", i, f.m_id);
            return false;
        }
        e.m_filters.push_back(f);
    }
    return true;
}

} // namespace fplayer
