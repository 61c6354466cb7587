#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/base/ut_string.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/texture_cache.h"

#include <cstdint>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace fplayer {

// First code point the preloaded face is not asked for (CJK and beyond).
const unsigned CJK_START = 0x2E80;

class bitmap_info;
class glyph_provider;
struct device_glyph;

// Measurements of one glyph at one size: advance in 1024ths of the font size, bounds as
// fractions of its cache region (or own image).
struct glyph_entity {
    smart_ptr<bitmap_info> m_image; // null when the glyph lives in the texture cache
    float m_advance = 0;
    rect m_bounds;
};

// One opened font file; every name and style the game maps to that file shares it.
class face_entity : public ref_counted {
public:
    face_entity(const ut_string& file_name, FT_FaceRec_* face, std::vector<uint8_t> font_data);
    ~face_entity() override;
    face_entity(const face_entity&) = delete;
    face_entity& operator=(const face_entity&) = delete;

    ut_string m_file_name;
    std::vector<uint8_t> m_font_data; // kept alive for a face opened from memory
    FT_FaceRec_* m_face;
    hash<int, glyph_entity*> m_glyphs; // code | size << 16
};

// Device-font glyphs rasterised on demand into one shared alpha texture.
class glyph_texture_cache : public texture_cache {
public:
    // Glow size, blur x, blur y in unscaled pixels; all zero is a plain glyph.
    struct filter_info {
        uint8_t m_glow = 0;
        uint8_t m_blur_x = 0;
        uint8_t m_blur_y = 0;
    };

    glyph_texture_cache(int width, int height, glyph_provider* owner);

    // The glyph's rectangle in texels, rasterising it the first time; false (out untouched) when
    // it has no image or fits nowhere even after a flush, a reuse and a reset.
    bool get_glyph_region(unsigned short code, void* font_key, int size, filter_info& filter, rect& out);
    bool add_glyph_region(unsigned short code, void* font_key, int size, filter_info& filter, bool take_used);

    static key make_key(unsigned short code, const void* font_key, int size, const filter_info& filter);

private:
    std::vector<uint8_t> m_scratch;
    glyph_provider* m_owner;
};

class glyph_provider {
public:
    glyph_provider(int texture_width, int texture_height, bool load_to_memory, float scale, bool device_rasteriser,
                   FT_FaceRec_* preloaded_face);
    ~glyph_provider();
    glyph_provider(const glyph_provider&) = delete;
    glyph_provider& operator=(const glyph_provider&) = delete;

    // Not adding a reference; null when the font cannot be had.
    face_entity* get_face_entity(const ut_string& name, bool bold, bool italic);
    // Fills bounds and advance; answers the cache texture (or the glyph's own image without a
    // cache), not adding a reference; null when there is no glyph.
    bitmap_info* get_char_image(unsigned short code, const ut_string& name, bool bold, bool italic, int size,
                                rect* bounds, float* advance);

    glyph_texture_cache* get_texture_cache() const { return m_cache; }
    float get_scale() const { return m_scale; }
    FT_FaceRec_* get_preloaded_face() const { return m_preloaded_face; }
    bool uses_device_rasteriser() const { return m_device_rasteriser; }

private:
    face_entity* open_face(const ut_string& path);
    glyph_entity* measure(unsigned short code, face_entity* entity, int size);
    glyph_entity* measure_device(const device_glyph& device, int pixels, int size) const;

    FT_LibraryRec_* m_library = nullptr;
    float m_scale;
    bool m_load_to_memory;
    bool m_device_rasteriser;
    FT_FaceRec_* m_preloaded_face;
    string_hash<smart_ptr<face_entity>> m_faces;
    glyph_texture_cache* m_cache = nullptr;
};

// The game's font-file hook, then the "Times New Roman" fallback; false for an unknown name.
bool get_fontfile(const char* name, ut_string& path, bool bold, bool italic);

typedef bool (*fontfile_callback)(const char* name, bool bold, bool italic, char* out, int out_size);
void register_fontfile_callback(fontfile_callback cb);

// One character from the platform's own text rasteriser: its layout box in pixels and, unless only
// measured, 4-byte pixels (row pitch in pixels) whose first byte is the coverage. The pixels
// belong to the rasteriser and stay valid until its next call.
struct device_glyph {
    int m_width = 0;
    int m_height = 0;
    int m_pitch = 0;
    const uint8_t* m_pixels = nullptr;
};
typedef device_glyph (*device_glyph_callback)(unsigned short code, int pixel_size, bool measure_only);
// The game's rasteriser, used by providers made with the device-rasteriser flag; null for none.
void register_device_glyph_callback(device_glyph_callback cb);
// The registered rasteriser's glyph; false (out untouched) without a rasteriser or a glyph.
bool get_device_glyph(unsigned short code, int pixel_size, bool measure_only, device_glyph& out);

} // namespace fplayer
