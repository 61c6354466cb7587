#pragma once
// Linear gradients of a movie share one texture, so shapes filled with different gradients draw in
// one group. A linear gradient's image is 256 texels wide and constant down its height, so each
// gradient takes a band of identical rows and is sampled at its band's middle: the texels it reads
// (and the clamping at its two ends) are the ones its own image would give.
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/render_handler.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace fplayer {

// One texture of bands. Gradients join it until it is first drawn; its pixels then become the
// texture and later gradients go to a new page.
class gradient_atlas : public ref_counted {
public:
    static constexpr int k_width = 256;
    static constexpr int k_band_rows = 2;
    static constexpr int k_capacity = 128;

    // The band given to these k_width colours (r, g, b, a each); -1 when the page is full or drawn.
    int add(const std::vector<rgba>& colours);
    // The page's bitmap, made from its bands on the first call.
    bitmap_info* bitmap();
    // The texel row a band is sampled at: between its two rows, both the same.
    static float sample_row(int band) { return float(band * k_band_rows + k_band_rows / 2); }
    int band_count() const;

private:
    mutable std::mutex m_mutex;
    std::vector<rgba> m_texels; // k_width per band, until the bitmap is made
    int m_bands = 0;
    bool m_drawn = false;
    smart_ptr<bitmap_info> m_bitmap;
};

// A movie's pages, with equal gradients placed once.
class gradient_atlases {
public:
    struct place {
        smart_ptr<gradient_atlas> page;
        int band = -1;
    };
    // The band of a gradient with this key; a new key takes the k_width colours that colours() gives
    // (equal gradients are common, so they are sampled only once).
    place find_or_add(const std::string& key, const std::function<std::vector<rgba>()>& colours);

private:
    std::mutex m_mutex;
    smart_ptr<gradient_atlas> m_current;
    std::unordered_map<std::string, place> m_places;
};

} // namespace fplayer
