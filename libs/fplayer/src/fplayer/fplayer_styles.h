#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/base/smart_ptr.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/geometry.h"
#include "fplayer/src/fplayer/gradient_atlas.h"
#include "fplayer/src/fplayer/render_handler.h"

#include <cstdint>
#include <string>

namespace fplayer {

class movie_definition_sub;
class stream;
struct image_rgba;

struct gradient_record {
    uint8_t m_ratio = 0; // position along the gradient, 0..255
    rgba m_color;
    void read(stream* in, int tag_type);
};

// One FILLSTYLE: solid, linear or radial gradient (as a small image), or bitmap.
class fill_style {
public:
    enum { SOLID = 0x00, LINEAR_GRADIENT = 0x10, RADIAL_GRADIENT = 0x12, FOCAL_GRADIENT = 0x13, BITMAP_REPEAT = 0x42 };

    fill_style() {}
    virtual ~fill_style() {}
    fill_style(const fill_style&) = default;
    fill_style& operator=(const fill_style&) = default;

    // Hands the fill to the render handler; the ratio is not used.
    virtual void apply(int fill_side, float ratio) const;

    void read(stream* in, int tag_type, movie_definition_sub* m);
    // This style between a (t = 0) and b (t = 1); the gradient records must be sized by the caller.
    void set_lerp(const fill_style& a, const fill_style& b, float t);
    bitmap_info* create_gradient_bitmap() const;
    // The gradient's image: 256 x 8 for linear, 64 x 64 for radial, null for other types.
    image_rgba* make_gradient_image() const;
    // The colour of a ratio 0..255 sampled from the records; transparent black with none.
    rgba sample_gradient(int ratio) const;

    bool is_gradient() const { return m_type == LINEAR_GRADIENT || m_type == RADIAL_GRADIENT; }

    int m_type = SOLID;
    rgba m_color;
    matrix m_gradient_matrix;
    // No inline room: most fills are solid, and every shape's fill and line style carried room for
    // eight records.
    array<gradient_record, 0> m_gradients;
    mutable smart_ptr<bitmap_info> m_gradient_bitmap_info;
    // A linear gradient of a movie: the page holding its band (its matrix then gives the band's row).
    smart_ptr<gradient_atlas> m_gradient_atlas;
    smart_ptr<bitmap_character> m_bitmap_character;
    matrix m_bitmap_matrix;

private:
    void read_gradient(stream* in, int tag_type, movie_definition_sub* m);
    // A linear gradient into its movie's atlas; false when the movie keeps none.
    bool place_in_atlas(const std::string& key, movie_definition_sub* m);
};

// One LINESTYLE or LINESTYLE2; lines draw with their colour and width only.
class line_style {
public:
    line_style() {}
    virtual ~line_style() {}
    line_style(const line_style&) = default;
    line_style& operator=(const line_style&) = default;

    virtual void apply(float ratio) const;
    void read(stream* in, int tag_type, movie_definition_sub* m);

    uint16_t m_width = 0; // twips
    rgba m_color;
    fill_style m_fill;
    uint8_t m_start_capstyle = 0;
    uint8_t m_joinstyle = 0;
    uint8_t m_has_fill = 0;
    uint8_t m_no_hscale = 0;
    uint8_t m_no_vscale = 0;
    uint8_t m_pixelhinting = 0;
    uint8_t m_noclose = 0;
    uint8_t m_end_capstyle = 0;
    uint16_t m_miter_limit_factor = 0; // 8.8
};

// The fixed map from the gradient square (-16384..16384 twips) to the gradient image's texels,
// after the inverse of the placement read from the file.
matrix gradient_texel_matrix(int fill_type, const matrix& placement);

} // namespace fplayer
