#pragma once
// A headless context's whole frame read back as RGBA bytes, and the count of bytes two frames differ
// in: the proof that two ways of drawing give the same pixels.
#include "Game/platform/linux/GLContext.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace testkit {

inline std::vector<uint8_t> FrameBytes(const platform::GLContext& context, platform::GLApi api, int width, int height)
{
    std::vector<uint8_t> px((size_t)width * height * 4);
    if (api == platform::GLApi::ES1)
        context.GLES1()->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    else
        context.GLES2()->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

// GL's rows run bottom up; these rows run top down.
inline std::vector<uint8_t> TopDown(const std::vector<uint8_t>& px, int width, int height)
{
    std::vector<uint8_t> rows(px.size());
    const size_t row = (size_t)width * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(px.data() + (size_t)(height - 1 - y) * row, row, rows.data() + (size_t)y * row);
    return rows;
}

// A size mismatch counts as every byte of the longer one.
inline size_t DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return std::max(a.size(), b.size());
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); i++)
        differing += a[i] != b[i];
    return differing;
}

} // namespace testkit
