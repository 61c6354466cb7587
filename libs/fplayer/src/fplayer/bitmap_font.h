#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/glyph_provider.h"
#include "fplayer/src/fplayer/texture_cache.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace fplayer {

class bitmap_glyph_provider;

// A decoded glyph image: 32-bit pixels, row by row.
struct bitmap_glyph_data {
    int pitch = 0; // bytes, width x 4
    int width = 0;
    int height = 0;
    const uint32_t* pixels = nullptr;
};

struct bitmap_glyph_metrics {
    int origin_x = 0;
    int baseline_y = 0;
    int width = 0;
    int height = 0;
    int advance = 0;
};

// Pre-rendered glyphs of one font file, drawn with their own colours from the RGBA cache.
class bitmap_font_entity : public ref_counted {
public:
    bitmap_font_entity(bitmap_glyph_provider* provider, const ut_string& file_name);
    ~bitmap_font_entity() override;
    bitmap_font_entity(const bitmap_font_entity&) = delete;
    bitmap_font_entity& operator=(const bitmap_font_entity&) = delete;

    // Decodes a glyph: 1 when it exists; either out record may be null.
    virtual int get_char_image(bitmap_glyph_data* data, unsigned short code, int size,
                               bitmap_glyph_metrics* metrics) = 0;
    // Bounds and advance (1024ths of the size) of a glyph; the cache texture, or null.
    bitmap_info* get_char_image(unsigned short code, int size, rect* bounds, float* advance);

    const ut_string& get_file_name() const { return m_file_name; }

protected:
    bitmap_glyph_provider* m_provider;
    ut_string m_file_name;
    hash<int, glyph_entity*> m_glyphs; // code | size << 16
};

// The ".fnt" reader: a big-endian header with one offset per code, run-length-encoded pixels.
class default_bitmap_font_entity : public bitmap_font_entity {
public:
    default_bitmap_font_entity(bitmap_glyph_provider* provider, const ut_string& path);
    using bitmap_font_entity::get_char_image;
    int get_char_image(bitmap_glyph_data* data, unsigned short code, int size, bitmap_glyph_metrics* metrics) override;

private:
    struct file_closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    uint32_t header_u32(int offset) const;
    bool read_glyph(uint32_t start, uint32_t end);
    bool decode(const uint8_t* packets, size_t size, int width, int height);

    std::vector<uint32_t> m_pixels;
    std::vector<uint8_t> m_glyph;      // the last glyph read
    std::vector<uint8_t> m_header;     // 44 + 4 N bytes
    std::vector<uint8_t> m_glyph_data; // the rest of the file when preloaded
    std::unique_ptr<std::FILE, file_closer> m_file;
    uint64_t m_file_size = 0;
    uint32_t m_count = 0; // N
};

class bitmap_glyph_texture_cache : public texture_cache {
public:
    bitmap_glyph_texture_cache(int width, int height);
    bool add_glyph_region(unsigned short code, void* entity, int size);
    // False (out untouched) when the glyph has no image or fits nowhere even after a reset.
    bool get_glyph_region(unsigned short code, void* entity, int size, rect& out);

    static key make_key(unsigned short code, const void* entity, int size);
};

// Maps font names to ".fnt" files through the game's font-file hook.
class bitmap_glyph_provider {
public:
    bitmap_glyph_provider(bool preload, int cache_width, int cache_height);
    virtual ~bitmap_glyph_provider();
    bitmap_glyph_provider(const bitmap_glyph_provider&) = delete;
    bitmap_glyph_provider& operator=(const bitmap_glyph_provider&) = delete;

    // Not adding a reference; null when there is no bitmap font for the name.
    bitmap_font_entity* get_font_entity(const ut_string& name, bool bold, bool italic);
    virtual bitmap_font_entity* get_font_entity_impl(const ut_string& path) = 0;

    bool get_preload() const { return m_preload; }
    bitmap_glyph_texture_cache* get_texture_cache() const { return m_cache.get(); }

private:
    stringi_hash<smart_ptr<bitmap_font_entity>> m_entities;
    bool m_preload;
    std::unique_ptr<bitmap_glyph_texture_cache> m_cache;
};

// The player context's provider: entities read ".fnt" files.
class default_bitmap_glyph_provider : public bitmap_glyph_provider {
public:
    using bitmap_glyph_provider::bitmap_glyph_provider;
    bitmap_font_entity* get_font_entity_impl(const ut_string& path) override
    {
        return new default_bitmap_font_entity(this, path);
    }
};

} // namespace fplayer
