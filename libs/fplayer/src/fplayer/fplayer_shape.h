#pragma once
#include "fplayer/src/base/container.h"
#include "fplayer/src/fplayer/character_def.h"
#include "fplayer/src/fplayer/fplayer_styles.h"
#include "fplayer/src/fplayer/fplayer_tesselate.h"

#include <cstdint>

namespace fplayer {

class movie_definition_sub;
class stream;
class ut_file;

// One straight (control == anchor) or quadratic edge; non-finite coordinates are stored as 0.
struct edge {
    edge() {}
    edge(float cx, float cy, float ax, float ay);
    bool is_straight() const { return m_cx == m_ax && m_cy == m_ay; }

    float m_cx = 0, m_cy = 0; // control point
    float m_ax = 0, m_ay = 0; // anchor
};

// A run of connected edges, kept in its shape's one edge list. Styles are 1-based (0 none); the
// new-shape flag marks the empty path where a new-styles record began.
struct path {
    path() {}
    path(float ax, float ay, int fill0, int fill1, int line);
    // Even-odd crossings of a ray from (x, y) to the right with this path's edges.
    bool point_test(const array<edge>& edges, float x, float y) const;
    bool is_empty() const { return m_edge_count == 0; }

    int m_fill0 = 0; // left
    int m_fill1 = 0; // right
    int m_line = 0;
    float m_ax = 0, m_ay = 0; // start point
    int m_first_edge = 0;     // into the shape's edges
    int m_edge_count = 0;
    bool m_new_shape = false;
};

// Triangles of one fill style: a strip from tesselation, or a list from the mesh cache file.
struct mesh {
    // False when the record lies or runs past the file.
    bool input_cached_data(ut_file* in);
    array<float> m_triangle_strip;
    array<float> m_triangle_list;
    array<uint16_t> m_triangle_list_indices;
};

struct line_strip {
    line_strip() {}
    line_strip(int style, const point coords[], int coord_count);
    bool input_cached_data(ut_file* in);
    int m_style = -1; // 0-based
    array<float> m_coords;
};

// One tesselation of a shape at one error tolerance (twips), ready to draw.
class mesh_set {
public:
    struct layer {
        layer() {}
        layer(const layer&) = delete;
        layer& operator=(const layer&) = delete;
        ~layer();
        array<mesh*> m_meshes; // by 0-based fill style, null when the style has no triangles
        array<line_strip*> m_line_strips;
    };

    mesh_set() {}
    mesh_set(const tesselate::tesselating_shape* sh, float error_tolerance);
    mesh_set(const mesh_set&) = delete;
    mesh_set& operator=(const mesh_set&) = delete;
    ~mesh_set();

    float get_error_tolerance() const { return m_error_tolerance; }
    void display(const matrix& m, const cxform& cx, const array<fill_style>& fills,
                 const array<line_style>& line_styles) const;
    // The last layer's mesh of a style, made when missing.
    mesh* expand_styles_to_include(int style);
    void new_layer();
    layer& last_layer() { return *m_layers[m_layers.size() - 1]; }
    int layer_count() const { return m_layers.size(); }
    const layer& get_layer(int i) const { return *m_layers[i]; }

    void output_cached_data(ut_file* out) const;
    // False (with a logged error) on a record that lies or runs past the file; the set is then unusable.
    bool input_cached_data(ut_file* in);

private:
    float m_error_tolerance = 0;
    array<layer*> m_layers;
};

// A vector shape: styles and outline, with its tesselations cached by tolerance (coarsest first).
class shape_character_def : public character_def, public tesselate::tesselating_shape {
public:
    explicit shape_character_def(player* p);
    ~shape_character_def() override;
    shape_character_def& operator=(const shape_character_def& o);

    void read(stream* in, int tag_type, bool with_style, movie_definition_sub* m);

    void display(character* instance) override;
    void display(const matrix& m, const cxform& cx, float pixel_scale, const array<fill_style>& fills,
                 const array<line_style>& line_styles) const;
    bool point_test_local(float x, float y) override;
    void get_bound(rect* r) override { *r = m_bound; }
    void output_cached_data(ut_file* out) override;
    bool input_cached_data(ut_file* in) override;

    void tesselate(float error_tolerance, tesselate::trapezoid_accepter* accepter) const override;
    void tesselate_new(float error_tolerance, tesselate_new::mesh_accepter* accepter) const override;

    void flush_cache();
    int cached_mesh_count() const { return m_cached_meshes.size(); }
    const mesh_set* cached_mesh(int i) const { return m_cached_meshes[i]; }

    const array<fill_style>& get_fill_styles() const { return m_fill_styles; }
    const array<line_style>& get_line_styles() const { return m_line_styles; }
    const array<path>& get_paths() const { return m_paths; }
    const array<edge>& get_edges() const { return m_edges; }
    const edge& edge_of(const path& p, int i) const { return m_edges[p.m_first_edge + i]; }
    const rect& get_bound_local() const { return m_bound; }

protected:
    friend class morph2_character_def;

    // Walks the outline through one tesselator's calls; styles become 0-based, none = -1.
    template <class CALLS, class ACCEPTER>
    void feed(float error_tolerance, ACCEPTER* accepter) const;

    array<fill_style> m_fill_styles;
    array<line_style> m_line_styles;
    // One list for all paths' edges: a block per path cost more in allocations than in edges.
    array<path> m_paths;
    array<edge> m_edges;
    rect m_bound;
    rect m_edge_bound;
    bool m_uses_nonscaling_strokes = false;
    bool m_uses_scaling_strokes = false;

private:
    // Appends a style array as DefineShape* stores it; false when the count runs past the tag.
    bool read_styles(stream* in, int tag_type, movie_definition_sub* m);
    void clear_cache();
    void sort_cache() const;

    mutable array<mesh_set*> m_cached_meshes;
};

// The on-screen scale of a world matrix: the longer of its two rows.
float max_scale(const matrix& m);

// The pixel scale an instance draws at; false when its parent is gone (nothing to draw).
bool instance_pixel_scale(character* instance, float* pixel_scale);

// Reads DefineShape, DefineShape2, DefineShape3 and DefineShape4 (tags 2, 22, 32, 83).
void define_shape_loader(stream* in, int tag_type, movie_definition_sub* m);

} // namespace fplayer
