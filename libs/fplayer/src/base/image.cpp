/*
 * Allocates pixel blocks for three image kinds and hands out row pointers into them. Each kind
 * only picks its row pitch; the base class clamps the dimensions, sizes the block as pitch times
 * height and frees it in the destructor.
 */
#include "fplayer/src/base/image.h"

#include <cstring>
#include <limits>

namespace fplayer {

namespace {
size_t block_size(int pitch, int height)
{
    if (pitch <= 0 || height <= 0)
        return 0;
    // Widened before multiplying: 100000 * 100000 does not fit an int.
    const unsigned long long n = (unsigned long long)pitch * (unsigned long long)height;
    // An overflowing request asks for the largest block; the allocator refuses it.
    if (n > std::numeric_limits<unsigned long>::max())
        return std::numeric_limits<size_t>::max();
    return (size_t)n;
}

int clamp_dim(int v)
{
    return v < 0 ? 0 : v;
}
} // namespace

image_base::image_base(id_image type, int width, int height, int pitch)
    : m_type(type), m_width(clamp_dim(width)), m_height(clamp_dim(height)), m_pitch(pitch)
{
    const size_t n = block_size(m_pitch, m_height);
    // An image with no pixels still asks for one byte.
    m_data = static_cast<uint8_t*>(operator new[](n ? n : 1, swf::MEMHINT_DEFAULT));
}

image_base::~image_base()
{
    free_internal(m_data, 0);
    m_data = nullptr;
}

// Rounds each row up to a multiple of 4 bytes: width 5 needs 15, and (15 + 3) & ~3 gives 16. The
// cap is the largest multiple of 4 that an int holds.
static int rgb_pitch(int w)
{
    const long long p = ((long long)clamp_dim(w) * 3 + 3) & ~3LL;
    return p > 0x7fffffffLL ? 0x7ffffffc : (int)p;
}

// Rows are packed without padding: width 5 at 4 bytes gives 20.
static int scaled_pitch(int w, int bytes)
{
    const long long p = (long long)clamp_dim(w) * bytes;
    return p > 0x7fffffffLL ? 0x7fffffff : (int)p;
}

image_rgb::image_rgb(int width, int height) : image_base(RGB, width, height, rgb_pitch(width)) {}

image_rgba::image_rgba(int width, int height) : image_base(RGBA, width, height, scaled_pitch(width, 4)) {}

void image_rgba::set_pixel(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    fplayer_assert(x >= 0 && x < m_width && y >= 0 && y < m_height);
    // The offset is computed in size_t, as it can exceed an int. With pitch 20, pixel (2, 3)
    // starts at 60 + 8 = 68.
    uint8_t* p = m_data + (size_t)y * (size_t)m_pitch + (size_t)x * 4;
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = a;
}

image_alpha::image_alpha(int width, int height) : image_base(ALPHA, width, height, scaled_pitch(width, 1)) {}

// The caller owns the result and ends it with delete, which also frees the pixels.
image_rgb* create_rgb(int width, int height)
{
    return new image_rgb(width, height);
}

image_rgba* create_rgba(int width, int height)
{
    return new image_rgba(width, height);
}

image_alpha* create_alpha(int width, int height)
{
    return new image_alpha(width, height);
}

// Steps by pitch, not by width, so it suits each image kind, including rows with padding.
uint8_t* scanline(image_base* image, int y)
{
    fplayer_assert(image && y >= 0 && y < image->m_height);
    return image->m_data + (size_t)y * (size_t)image->m_pitch;
}

const uint8_t* scanline(const image_base* image, int y)
{
    fplayer_assert(image && y >= 0 && y < image->m_height);
    return image->m_data + (size_t)y * (size_t)image->m_pitch;
}

} // namespace fplayer
