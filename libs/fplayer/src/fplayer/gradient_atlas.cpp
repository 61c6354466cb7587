/*
 * Packs sampled gradients as bands of shared textures, so that gradients with the same key share
 * one place. find_or_add samples a new key into the current atlas and starts another when that one
 * refuses it. The first call to bitmap builds the texture and closes that atlas to new bands.
 */
#include "fplayer/src/fplayer/gradient_atlas.h"

#include "fplayer/src/base/image.h"

#include <memory>

namespace fplayer {

int gradient_atlas::add(const std::vector<rgba>& colours)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_drawn || m_bands >= k_capacity || (int)colours.size() != k_width)
        return -1;
    m_texels.insert(m_texels.end(), colours.begin(), colours.end());
    return m_bands++;
}

int gradient_atlas::band_count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bands;
}

bitmap_info* gradient_atlas::bitmap()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_drawn)
        return m_bitmap.get_ptr();
    m_drawn = true;
    // A power of two high, as the gradients' own images were.
    int height = k_band_rows;
    // Five bands get the height of eight; the spare rows are cleared below.
    while (height < m_bands * k_band_rows)
        height *= 2;
    std::unique_ptr<image_rgba> im(create_rgba(k_width, height));
    for (int band = 0; band < m_bands; ++band) {
        for (int r = 0; r < k_band_rows; ++r) {
            for (int x = 0; x < k_width; ++x) {
                const rgba& c = m_texels[(size_t)band * k_width + x];
                im->set_pixel(x, band * k_band_rows + r, c.m_r, c.m_g, c.m_b, c.m_a);
            }
        }
    }
    for (int y = m_bands * k_band_rows; y < height; ++y)
        for (int x = 0; x < k_width; ++x)
            im->set_pixel(x, y, 0, 0, 0, 0);
    // No longer needed, as m_drawn now makes add refuse.
    m_texels = {};
    m_bitmap = render::create_bitmap_info_rgba(im.get());
    return m_bitmap.get_ptr();
}

gradient_atlases::place gradient_atlases::find_or_add(const std::string& key,
                                                      const std::function<std::vector<rgba>()>& sample)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const auto it = m_places.find(key); it != m_places.end())
        return it->second;
    // Runs with the lock held, so sample must not call back into find_or_add.
    const std::vector<rgba> colours = sample();
    place p;
    p.band = m_current ? m_current->add(colours) : -1;
    if (p.band < 0) {
        m_current = new gradient_atlas();
        p.band = m_current->add(colours);
    }
    // Even a fresh atlas refuses a wrong colour count; nothing is stored for the key then.
    if (p.band < 0)
        return {};
    p.page = m_current;
    m_places[key] = p;
    return p;
}

} // namespace fplayer
