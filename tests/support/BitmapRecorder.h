#pragma once
#include "fplayer/src/base/image.h"
#include "fplayer/src/base/membuf.h"
#include "support/RecordingRenderHandler.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Render handler that keeps what each bitmap factory was given: the kind ("alpha", "rgb", "rgba",
// "native"), the size and the bytes (image rows without padding, or the native data).
class BitmapRecorder : public RecordingRenderHandler {
public:
    struct Made {
        std::string kind;
        int width = 0, height = 0;
        std::vector<uint8_t> bytes;
    };
    std::vector<Made> made;

    // The player's empty bitmap is a 2x2 alpha one.
    fplayer::bitmap_info* create_bitmap_info_alpha(int w, int h, const unsigned char* data) override
    {
        Made m{"alpha", w, h, {}};
        if (data)
            m.bytes.assign(data, data + (size_t)w * h);
        return keep(m);
    }
    fplayer::bitmap_info* create_bitmap_info_rgb(fplayer::image_rgb* im) override { return image("rgb", im, 3); }
    fplayer::bitmap_info* create_bitmap_info_rgba(fplayer::image_rgba* im) override { return image("rgba", im, 4); }
    fplayer::bitmap_info* create_bitmap_info_native(int w, int h, fplayer::membuf* data) override
    {
        Made m{"native", w, h, std::vector<uint8_t>(data->data(), data->data() + data->size())};
        delete data;
        return keep(m);
    }

private:
    fplayer::bitmap_info* image(const char* kind, fplayer::image_base* im, int bpp)
    {
        Made m{kind, im->m_width, im->m_height, {}};
        for (int y = 0; y < im->m_height; y++) {
            const uint8_t* row = fplayer::scanline(im, y);
            m.bytes.insert(m.bytes.end(), row, row + (size_t)im->m_width * bpp);
        }
        return keep(m);
    }
    fplayer::bitmap_info* keep(const Made& m)
    {
        made.push_back(m);
        return new fplayer::bitmap_info(m.width, m.height);
    }
};

} // namespace testkit
